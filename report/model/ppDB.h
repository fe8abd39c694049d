#pragma once
// Data pipelines: the abstract data source of reports and its companions.
//
// - TppDataPipeline walks a record set in a range (RangeBegin .. RangeEnd)
//   and direction (the sign of MoveBy), keeps the FirstRecord, LastRecord and
//   NoRecords flags, announces every move as an event, links a detail
//   pipeline to a master pipeline and gives fields by name. The data access
//   itself (opening, moving, bookmarks, field values, links) is left to
//   descendants: the base implements each such operation by raising
//   EAbstractError, so that the base itself can be created and streamed.
// - TppField describes one field of a pipeline and reads its value through
//   the pipeline; TppMasterFieldLink is one master/detail field pair of a
//   detail pipeline. Both are children of their pipeline and stream with it.
// - TppLinkRangeIndex maps a master record to the range of detail records
//   belonging to it; a concrete pipeline fills it, the base only reads it.
// - TppDataPipelineList collects the pipelines a report can reach.
//
// Events go to the handler first, then to the listeners as the event id.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Variant.h"
#include "platform/graphics/Bitmaps.h"
#include "platform/rtti/StringLists.h"
#include "report/model/scripting/ppCommRTTI.h"
#include "report/model/ppFieldProperties.h"
#include "report/model/ppRelatv.h"

class TppDataPipeline;
class TppField;
class TppMasterFieldLink;
class TppDataPipelineList;

// A published property was given a value its object cannot take.
FOLIAN_DECLARE_EXCEPTION(EInvalidPropertyError, EFolianError)

// A position in a pipeline's data, handed out by GetBookmark and given back
// with FreeBookmark; 0 is no bookmark.
using TppBookmark = std::intptr_t;

// The traversal state flags of a pipeline.
enum class TppPipelineFlag { FirstRecord, LastRecord, NoRecords };
using TppPipelineFlags = TSet<TppPipelineFlag>;

// Options of Locate.
enum class TppLocateOption { CaseInsensitive, PartialKey };
using TppLocateOptions = TSet<TppLocateOption>;

// OnGotoBookmark(Sender, Bookmark)
using TppGotoBookmarkEvent = TEventOf<void(TObject* Sender, TppBookmark aBookmark)>;

// ---- TppLinkRangeIndex --------------------------------------------------------------

// For master record numbers, the first and last index of the detail records
// that belong to them (-1: not known).
class TppLinkRangeIndex {
 public:
  TppLinkRangeIndex() = default;
  TppLinkRangeIndex(const TppLinkRangeIndex&) = delete;
  TppLinkRangeIndex& operator=(const TppLinkRangeIndex&) = delete;

  Integer GetCount() const { return static_cast<Integer>(masters_.size()); }
  void Clear();
  // Records (or replaces) the detail range of aMasterRecord.
  void SetRange(Integer aMasterRecord, Integer aFirst, Integer aLast);
  // The first (last) detail index known for aMasterRecord; False when the
  // master record is not listed or that end is not set.
  bool RangeBegin(Integer aMasterRecord, Integer& aIndex) const;
  bool RangeEnd(Integer aMasterRecord, Integer& aIndex) const;

 private:
  struct Range {
    Integer First = -1;
    Integer Last = -1;
  };
  Integer IndexOfMaster(Integer aMasterRecord) const;
  std::vector<Range> ranges_;
  std::vector<Integer> masters_;  // parallel to ranges_
};

// ---- TppDataPipeline ----------------------------------------------------------------

class TppDataPipeline : public TppRelative {
  FOLIAN_CLASS(TppDataPipeline, TppRelative)

 public:
  explicit TppDataPipeline(TComponent* aOwner);
  ~TppDataPipeline() override;
  // Being freed: the linked partners hear of it now, while the pipeline is
  // whole, so that what they still do with it (their bookmarks given back)
  // reaches the data set's own class. When its owner marks it first, it
  // tells them as it is freed itself, still whole.
  void Destroying() override;

  // ---- data access of descendants (the base raises EAbstractError) -----------------
  virtual bool IsDataSetBOF();
  virtual bool IsDataSetEOF();
  virtual void CloseDataSet();
  virtual bool GetActive();
  virtual void OpenDataSet();
  // Moves the data set by aCount records (negative: backwards); answers the
  // number of records actually moved.
  virtual Integer MoveDataSetBy(Integer aCount);
  virtual TppField* GetCurrentField();
  virtual bool DataChangesDisabled();
  virtual Integer GetFieldCount();
  virtual TppField* GetField(Integer aIndex);
  virtual Integer GetLinkCount();
  virtual TppMasterFieldLink* GetLink(Integer aIndex);
  virtual bool IsFieldNull(const std::string& aFieldName);
  virtual void FreeBookmark(TppBookmark aBookmark);
  // A new bookmark of the current record; the caller frees it.
  virtual TppBookmark GetBookmark();
  // Fills aList with the field names; False when the pipeline cannot tell.
  virtual bool GetFieldNames(TStrings* aList);
  virtual Double GetFieldAsDouble(const std::string& aFieldName);
  // The picture stays the pipeline's.
  virtual TPicture* GetFieldAsPicture(const std::string& aFieldName);
  virtual std::string GetFieldAsString(const std::string& aFieldName);
  virtual TppDataType GetFieldDataType(const std::string& aFieldName);
  virtual void GetFieldValue(const std::string& aFieldName, Variant& aValue);
  virtual std::string GetFieldNameForAlias(const std::string& aFieldAlias);
  virtual TppField* GetFieldForAlias(const std::string& aFieldAlias);
  virtual bool IsDataTypeSupported(TppDataType aDataType);
  virtual TppMasterFieldLink* AddLink(TppDataPipeline* aMasterPipeline, const std::string& aMasterFieldAlias,
                                      const std::string& aDetailFieldAlias);
  virtual bool IsLinked();
  virtual void FreeLinks();
  // Where the current record lies against the master's current record: < 0
  // before, 0 inside, > 0 after the master's range.
  virtual Integer CompareLinkValues();
  virtual void LinkedFirst();
  virtual void LinkedLast();
  // Moves within the master's range; answers the number of records moved.
  virtual Integer LinkedMoveBy(Integer aCount);

  // ---- operations with a default ------------------------------------------------------
  // Send the record-position notice; descendants move first.
  virtual void GotoFirstRecord();
  virtual void GotoLastRecord();
  // OnGotoBookmark, event 40, then the record-position notice.
  virtual void GotoBookmark(TppBookmark aBookmark);
  // -1, 0 or 1 by the bookmarks' integer order.
  virtual Integer CompareBookmarks(TppBookmark aBookmark1, TppBookmark aBookmark2);
  // The "SQL" object of the pipeline's data view (through the script
  // bridge); nullptr without one.
  virtual TObject* GetSQL();
  // Record editing: nothing in the base.
  virtual void Edit() {}
  virtual void GetFieldAsStream(const std::string&, TStream*) {}
  virtual void Insert() {}
  virtual bool Locate(const std::string&, const Variant&, TppLocateOptions) { return false; }
  virtual void Post() {}
  virtual void SetFieldFromStream(const std::string&, TStream*) {}
  virtual void SetFieldValue(const std::string&, const Variant&) {}

  // ---- open and close -----------------------------------------------------------------
  // BeforeOpen, OpenDataSet, flag update, AfterOpen.
  void Open();
  // BeforeClose, CloseDataSet, flags emptied, data-change notice, AfterClose.
  void Close();
  bool Active() { return GetActive(); }

  // ---- traversal ----------------------------------------------------------------------
  void First();
  void Last();
  void Next();
  void Prior();
  // Moves the data set by aCount records and keeps RecordIndex in traversal
  // order; then the data-change and record-position notices. Answers the
  // number of records moved.
  Integer MoveBy(Integer aCount);
  // BOF and EOF: at the beginning (end) of the range being traversed. EOF
  // also fixes RecordCount the first time it answers True on an unlinked
  // pipeline. (Named Get... because EOF is a macro of the C library.)
  bool GetBOF();
  bool GetEOF();
  // Empties the flags and sets NoRecords (both ends), FirstRecord (at the
  // beginning) or LastRecord (at the end); nothing more while the pipeline is
  // destroyed or not active.
  void UpdateFlags();

  // Before a report traverses: initialises the links, forgets the record
  // count and collects the pipelines of aPipelines whose master is this one
  // as details. Master records without detail records are skipped only when
  // every detail has SkipWhenNoRecords set.
  void InitializeTraversal(const std::vector<TppDataPipeline*>& aPipelines);
  // Forgets the key values and the range markers; positions a linked
  // pipeline on its first record without announcing it.
  void InitializeLinks();
  // Takes the master named by a stream (after loading) from aList.
  void ResolveMasterDataPipeline(TppDataPipelineList* aList);

  // ---- notices ----------------------------------------------------------------------------
  // Flags recomputed, partners told (noDataChange), OnDataChange, event 41;
  // skipped while reading, loading, destroying, freeing children, moving or
  // when DataChangesDisabled.
  void DataChange();
  // OnRecordPositionChange and event 37; nothing on a linked pipeline whose
  // links are not initialised.
  void RecordPositionChange();
  // OnTraversal and event 39.
  void DoOnTraversal();

  // ---- fields -------------------------------------------------------------------------------
  // The value of the field of that alias; an empty or Null value becomes
  // False, 0 or "" by the field's data type.
  Variant GetFieldValues(const std::string& aFieldAlias);
  TppField* GetFieldObjects(const std::string& aFieldAlias) { return GetFieldForAlias(aFieldAlias); }
  // Index in GetFieldNames; -1 when the name is not there.
  Integer IndexOfFieldName(const std::string& aFieldName);

  // ---- properties -----------------------------------------------------------------------------
  TppRangeBeginType GetRangeBegin() const { return rangeBegin_; }
  void SetRangeBegin(TppRangeBeginType aValue) { rangeBegin_ = aValue; }
  TppRangeEndType GetRangeEnd() const { return rangeEnd_; }
  void SetRangeEnd(TppRangeEndType aValue) { rangeEnd_ = aValue; }
  Integer GetRangeEndCount() const { return rangeEndCount_; }
  void SetRangeEndCount(Integer aValue) { rangeEndCount_ = aValue; }
  Integer GetMoveBy() const { return moveBy_; }
  void SetMoveBy(Integer aValue) { moveBy_ = aValue; }
  // The bookmark rbCurrentRecord and reCurrentRecord refer to (0: none); it
  // stays its giver's.
  TppBookmark GetCurrentBookmark() const { return currentBookmark_; }
  void SetCurrentBookmark(TppBookmark aValue) { currentBookmark_ = aValue; }
  // While a bookmark list is set, traversal visits exactly its bookmarks,
  // which stay their giver's.
  bool HasBookmarkList() const { return hasBookmarkList_; }
  const std::vector<TppBookmark>& GetBookmarkList() const { return bookmarkList_; }
  void SetBookmarkList(std::vector<TppBookmark> aList);
  void ClearBookmarkList();

  Integer GetTraversalCount() const { return traversalCount_; }
  void SetTraversalCount(Integer aValue) { traversalCount_ = aValue; }
  Integer GetRecordIndex() const { return recordIndex_; }
  // Ignored on a linked pipeline whose LastRecord flag is set.
  void SetRecordIndex(Integer aValue);
  Integer GetRecordCount() const { return recordCount_; }
  bool GetDataTraversed() const { return dataTraversed_; }
  TppPipelineFlags GetFlags() const { return flags_; }
  void SetFlags(TppPipelineFlags aValue) { flags_ = aValue; }
  bool GetFirstRecord() const { return flags_.Contains(TppPipelineFlag::FirstRecord); }
  bool GetLastRecord() const { return flags_.Contains(TppPipelineFlag::LastRecord); }
  bool GetNoRecords() const { return flags_.Contains(TppPipelineFlag::NoRecords); }
  bool GetSkipWhenNoRecords() const { return skipWhenNoRecords_; }
  // Stores, then the data-change notice.
  void SetSkipWhenNoRecords(bool aValue);
  bool GetVisible() const { return visible_; }
  void SetVisible(bool aValue) { visible_ = aValue; }

  TppDataPipeline* GetMasterDataPipeline() const { return master_; }
  // Ignored when aValue is this pipeline or has it in its master chain.
  // Leaving another master frees the links and leaves its listeners.
  void SetMasterDataPipeline(TppDataPipeline* aValue);
  // The master's name read from a stream, until it is resolved.
  const std::string& GetMasterDataPipelineName() const { return masterName_; }
  Integer GetDetailCount() const { return static_cast<Integer>(details_.size()); }
  TppDataPipeline* GetDetail(Integer aIndex) const;
  bool GetLinksInitialized() const { return linksInitialized_; }
  bool GetNoDetailRecords() const { return noDetail_; }
  // Created on first use; owned by the pipeline.
  TppLinkRangeIndex* GetLinkRangeIndex();
  // The data view the pipeline belongs to; this system has no data views.
  TComponent* GetDataView() const { return nullptr; }
  // The user name a stream asked for when the unique-name rules changed it.
  const std::string& GetPendingUserName() const { return pendingUserName_; }

  // ---- events -------------------------------------------------------------------------------
  const TNotifyEvent& GetAfterClose() const { return afterClose_; }
  void SetAfterClose(const TNotifyEvent& v) { afterClose_ = v; }
  const TNotifyEvent& GetAfterOpen() const { return afterOpen_; }
  void SetAfterOpen(const TNotifyEvent& v) { afterOpen_ = v; }
  const TNotifyEvent& GetBeforeClose() const { return beforeClose_; }
  void SetBeforeClose(const TNotifyEvent& v) { beforeClose_ = v; }
  const TNotifyEvent& GetBeforeOpen() const { return beforeOpen_; }
  void SetBeforeOpen(const TNotifyEvent& v) { beforeOpen_ = v; }
  const TNotifyEvent& GetOnDataChange() const { return onDataChange_; }
  void SetOnDataChange(const TNotifyEvent& v) { onDataChange_ = v; }
  const TNotifyEvent& GetOnFirst() const { return onFirst_; }
  void SetOnFirst(const TNotifyEvent& v) { onFirst_ = v; }
  const TppGotoBookmarkEvent& GetOnGotoBookmark() const { return onGotoBookmark_; }
  void SetOnGotoBookmark(const TppGotoBookmarkEvent& v) { onGotoBookmark_ = v; }
  const TNotifyEvent& GetOnLast() const { return onLast_; }
  void SetOnLast(const TNotifyEvent& v) { onLast_ = v; }
  const TNotifyEvent& GetOnMasterRecordPositionChange() const { return onMasterRecordPositionChange_; }
  void SetOnMasterRecordPositionChange(const TNotifyEvent& v) { onMasterRecordPositionChange_ = v; }
  const TNotifyEvent& GetOnNext() const { return onNext_; }
  void SetOnNext(const TNotifyEvent& v) { onNext_ = v; }
  const TNotifyEvent& GetOnPrior() const { return onPrior_; }
  void SetOnPrior(const TNotifyEvent& v) { onPrior_ = v; }
  const TNotifyEvent& GetOnRecordPositionChange() const { return onRecordPositionChange_; }
  void SetOnRecordPositionChange(const TNotifyEvent& v) { onRecordPositionChange_ = v; }
  const TNotifyEvent& GetOnTraversal() const { return onTraversal_; }
  void SetOnTraversal(const TNotifyEvent& v) { onTraversal_ = v; }

  // ---- overrides --------------------------------------------------------------------------------
  bool HasParent() const override { return false; }
  bool WantsInheritedProperties() const override { return true; }
  // The master going away is forgotten (and the links freed); a detail
  // going away leaves the detail list.
  void Notify(TppCommunicator* aCommunicator, TppNotifyOperation aOperation) override;
  // Event 37 from the master: OnMasterRecordPositionChange and event 38.
  void EventNotify(TppCommunicator* aCommunicator, Integer aEventID, TraParamList* aParams) override;
  // While reading, a name the unique-name rules change is kept as pending.
  void SetUserName(const std::string& aValue) override;
  // "MasterDataPipelineName"; the legacy "OnClose" and "OnOpen" (read only).
  void DefineProperties(TFiler& aFiler) override;
  // Looks ahead for a "MasterDataPipeline" reference before reading.
  void ReadState(TReader& aReader) override;

 protected:
  void SetNoDetailRecords(bool aValue) { noDetail_ = aValue; }
  bool GetMoving() const { return moving_; }
  // The master's and this pipeline's key values, one per link.
  std::vector<Variant>& MasterKeyValues() { return masterKeys_; }
  std::vector<Variant>& DetailKeyValues() { return detailKeys_; }

 private:
  bool IsDestroying() const;
  bool BothEndsCurrent() const {
    return rangeBegin_ == rbCurrentRecord && rangeEnd_ == reCurrentRecord;
  }
  // Compares the current record's bookmark with the saved one.
  Integer CompareWithCurrentBookmark();
  bool LinkedAtBegin();
  bool LinkedAtEnd();
  // Whether at least one detail has records for the current record (always
  // when master records are not skipped).
  bool HasDetailRecords();
  // One step in (against) the traversal direction without counting; False
  // when nothing moved.
  bool StepForward();
  bool StepBackward();
  void SkipForward();
  void SkipBackward();
  void RemoveDetail(const TppCommunicator* aDetail);
  void ReadLegacyHandler(TReader& aReader, bool aClose);

  void DoNotify(const TNotifyEvent& aHandler, Integer aEventID);

  TppRangeBeginType rangeBegin_ = rbFirstRecord;
  TppRangeEndType rangeEnd_ = reLastRecord;
  Integer rangeEndCount_ = 0;
  Integer moveBy_ = 1;
  TppBookmark currentBookmark_ = 0;
  bool hasBookmarkList_ = false;
  std::vector<TppBookmark> bookmarkList_;
  Integer bookmarkCursor_ = 0;  // the list entry the pipeline stands on
  Integer traversalCount_ = 0;
  Integer recordIndex_ = 0;
  Integer recordCount_ = -1;
  bool dataTraversed_ = false;
  TppPipelineFlags flags_;
  bool skipWhenNoRecords_ = true;
  bool visible_ = true;

  TppDataPipeline* master_ = nullptr;
  std::string masterName_;
  std::vector<TppDataPipeline*> details_;
  bool skipMasterRecords_ = false;
  bool noDetail_ = false;
  bool linksInitialized_ = false;
  std::vector<Variant> masterKeys_;
  std::vector<Variant> detailKeys_;
  std::unique_ptr<TppLinkRangeIndex> rangeIndex_;
  Integer rangeBeginMarker_ = -1;
  Integer rangeEndMarker_ = -1;
  bool moving_ = false;
  std::string pendingUserName_;

  TNotifyEvent afterClose_;
  TNotifyEvent afterOpen_;
  TNotifyEvent beforeClose_;
  TNotifyEvent beforeOpen_;
  TNotifyEvent onDataChange_;
  TNotifyEvent onFirst_;
  TppGotoBookmarkEvent onGotoBookmark_;
  TNotifyEvent onLast_;
  TNotifyEvent onMasterRecordPositionChange_;
  TNotifyEvent onNext_;
  TNotifyEvent onPrior_;
  TNotifyEvent onRecordPositionChange_;
  TNotifyEvent onTraversal_;
};

// ---- TppField -------------------------------------------------------------------------

class TppField : public TppRelative, public TppFieldProperties {
  FOLIAN_CLASS(TppField, TppRelative)

 public:
  explicit TppField(TComponent* aOwner);

  // Every published property, Position included.
  void Assign(const TPersistent* aSource) override;
  // True when every published property and Position are equal.
  bool IsEqual(const TppField* aField) const;

  // Through the owning pipeline; without one 0, nullptr, "", True and
  // Unassigned.
  Double GetAsDouble() const;
  TPicture* GetAsPicture() const;
  std::string GetAsString() const;
  bool GetIsNull() const;
  Variant GetValue() const;
  // The parent when it is a pipeline.
  TppDataPipeline* GetDataPipeline() const;

  // Setters of the field properties with a check or a notice of their own.
  // As the shared one, then a design notice.
  void SetFieldName(const std::string& aValue);
  // Raises EInvalidPropertyError when the owning pipeline does not support
  // the type.
  void SetDataType(TppDataType aValue);
  // Stores; design notice.
  void SetSearchExpression(const std::string& aValue);

  // The legacy "Visible" is read and dropped.
  void DefineProperties(TFiler& aFiler) override;
};

// ---- TppMasterFieldLink ----------------------------------------------------------------------

// One master/detail field pair; a child of the detail pipeline.
class TppMasterFieldLink : public TppRelative {
  FOLIAN_CLASS(TppMasterFieldLink, TppRelative)

 public:
  explicit TppMasterFieldLink(TComponent* aOwner) : TppRelative(aOwner) {}

  const std::string& GetMasterFieldName() const { return masterFieldName_; }
  void SetMasterFieldName(const std::string& v) { masterFieldName_ = v; }
  TppCollationType GetCollationType() const { return collationType_; }
  void SetCollationType(TppCollationType v) { collationType_ = v; }
  TppGuidCollationType GetGuidCollationType() const { return guidCollationType_; }
  void SetGuidCollationType(TppGuidCollationType v) { guidCollationType_ = v; }
  const std::string& GetDetailFieldName() const { return detailFieldName_; }
  void SetDetailFieldName(const std::string& v) { detailFieldName_ = v; }
  TppSortOrderType GetDetailSortOrder() const { return detailSortOrder_; }
  void SetDetailSortOrder(TppSortOrderType v) { detailSortOrder_ = v; }
  bool GetIsCaseSensitive() const { return isCaseSensitive_; }
  void SetIsCaseSensitive(bool v) { isCaseSensitive_ = v; }

 private:
  std::string masterFieldName_;
  TppCollationType collationType_ = ctANSI;
  TppGuidCollationType guidCollationType_ = gcString;
  std::string detailFieldName_;
  TppSortOrderType detailSortOrder_ = soAscending;
  bool isCaseSensitive_ = false;
};

// ---- TppDataPipelineList ------------------------------------------------------------------

// The visible pipelines a report can reach, listed under their user names.
// Until the report class exists the "report" is any component: the list
// holds the pipelines owned by its owner and, on the main thread only, those
// of the screen's other forms (a background thread must not touch forms).
class TppDataPipelineList : public TStringList {
 public:
  explicit TppDataPipelineList(TComponent* aReport);

  // Lists the reachable pipelines anew.
  void Refresh();
  // Adds a visible pipeline that is not listed yet.
  void Add(TppDataPipeline* aPipeline);
  using TStringList::Add;
  // The first pipeline whose component Name matches, ignoring case; nullptr
  // when none.
  TppDataPipeline* FindByName(const std::string& aName) const;
  TppDataPipeline* GetItems(Integer aIndex) const;
  TComponent* GetReport() const { return report_; }

 private:
  void AddOwnedBy(TComponent* aOwner);
  TComponent* report_;
};

// ---- script bridge -------------------------------------------------------------------------

class TraTppDataPipelineRTTI
    : public TraTableRTTI<TraTppDataPipelineRTTI, TppDataPipeline, TraTppRelativeRTTI> {
  FOLIAN_CLASS(TraTppDataPipelineRTTI, TraTppRelativeRTTI)

 public:
  static const TraMemberTable& Members();
};

class TraTppFieldRTTI : public TraTableRTTI<TraTppFieldRTTI, TppField, TraTppRelativeRTTI> {
  FOLIAN_CLASS(TraTppFieldRTTI, TraTppRelativeRTTI)

 public:
  static const TraMemberTable& Members();
};
