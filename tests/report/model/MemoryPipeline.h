#pragma once
// An in-memory data pipeline for tests: rows of Variants under named, typed
// columns, moved with the semantics of a data set:
// - Open and GotoFirstRecord stand on the first row with the beginning flag
//   set; GotoLastRecord stands on the last row with the end flag set; both
//   flags are set while there are no rows;
// - a move clears both flags and sets the end (beginning) flag only when it
//   was asked to go past the last (first) row, staying on that row.
// Bookmarks are tracked: freeing one twice (or one never handed out) and
// destroying the pipeline while bookmarks are still out fail the test.
//
// Linked to a master through one key column (AddLink), the pipeline shows
// only the rows whose key equals the master's current key, as a data set
// filtered by its master does; it refilters (and announces a data change)
// when the master moves, also when the master is itself linked. The linked
// moves announce a data change too.
//
// For data-driven reports: CreateFields gives every column a TppField (the
// data-aware components look their field up among them); FailOpen,
// StayClosedOnOpen and FailMoveOnto make the data set fail as a broken
// database would; SetEndless makes its rows repeat for ever (never at the end).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/core/TextUtils.h"
#include "report/model/ppDB.h"

class TMemoryPipeline : public TppDataPipeline {
  FOLIAN_CLASS(TMemoryPipeline, TppDataPipeline)

 public:
  explicit TMemoryPipeline(TComponent* aOwner) : TppDataPipeline(aOwner) {}
  ~TMemoryPipeline() override {
    if (!bookmarks_.empty()) ADD_FAILURE() << GetName() << ": " << bookmarks_.size() << " bookmark(s) never freed";
  }

  // ---- test set-up ------------------------------------------------------------------------
  void AddColumn(const std::string& aName, TppDataType aType = dtString) {
    columns_.push_back(aName);
    types_.push_back(aType);
  }
  void AddRow(std::vector<Variant> aValues) {
    rows_.push_back(std::move(aValues));
    if (!active_) Refilter();
  }
  void Unsupport(TppDataType aType) { unsupported_.insert(aType); }
  // Gives every column without a field of its name a TppField child (field
  // name = column name, data type = the column's), owned as the links are.
  void CreateFields() {
    for (size_t c = 0; c < columns_.size(); ++c) {
      bool found = false;
      for (TppField* f : Children<TppField>()) found = found || SameText(f->GetFieldName(), columns_[c]);
      if (found) continue;
      auto* field = new TppField(Owner());
      field->SetFieldName(columns_[c]);
      field->SetDataType(types_[c]);
      field->SetParent(this);
    }
  }
  // Open raises Exception(aMessage) and the data set stays closed.
  void FailOpen(const std::string& aMessage) { openFailure_ = aMessage; }
  // Open raises nothing but the data set stays closed.
  void StayClosedOnOpen() { stayClosed_ = true; }
  // A move onto shown record aRecord (0-based) raises Exception(aMessage)
  // and leaves the data set where it was.
  void FailMoveOnto(Integer aRecord, const std::string& aMessage) {
    failRecord_ = aRecord;
    moveFailure_ = aMessage;
  }
  // The shown rows repeat for ever: record n shows row n mod the row count,
  // a forward move never sets the end flag and there is no last record.
  void SetEndless() { endless_ = true; }
  // A tracked bookmark of row aRow (an index into all rows).
  TppBookmark BookmarkOfRow(Integer aRow) { return NewBookmark(aRow, -1); }
  // The row the data set stands on (an index into all rows), -1 when none.
  Integer CurrentRow() const {
    const Integer count = static_cast<Integer>(visible_.size());
    if (endless_ && count > 0 && cursor_ >= 0) return visible_[static_cast<size_t>(cursor_ % count)];
    return cursor_ >= 0 && cursor_ < count ? visible_[static_cast<size_t>(cursor_)] : -1;
  }
  Integer OutstandingBookmarks() const { return static_cast<Integer>(bookmarks_.size()); }

  // Only rows aFilter accepts are shown from the next open (nullptr: all).
  void SetRowFilter(std::function<bool(const std::vector<Variant>&)> aFilter) { rowFilter_ = std::move(aFilter); }
  // The value of column aName in row aRow (an index into all rows).
  Variant RowValue(Integer aRow, const std::string& aName) const {
    const Integer c = Column(aName);
    if (aRow < 0 || static_cast<size_t>(aRow) >= rows_.size() || c < 0) return Null();
    const auto& values = rows_[static_cast<size_t>(aRow)];
    return static_cast<size_t>(c) < values.size() ? values[static_cast<size_t>(c)] : Variant();
  }
  Integer RowCount() const { return static_cast<Integer>(rows_.size()); }
  // Calls of Edit, Insert and Post so far; the state of the change under way.
  Integer editCalls = 0, insertCalls = 0, postCalls = 0;
  bool Editing() const { return editing_; }

  // ---- changing rows ----------------------------------------------------------------------------
  bool Locate(const std::string& aFieldName, const Variant& aValue, TppLocateOptions aOptions) override {
    const Integer c = Column(aFieldName);
    if (!active_ || c < 0) return false;
    const std::string wanted = VarToStr(aValue);
    for (size_t i = 0; i < visible_.size(); ++i) {
      const std::string have = VarToStr(RowValue(visible_[i], aFieldName));
      const bool same = aOptions.Contains(TppLocateOption::CaseInsensitive) ? SameText(have, wanted) : have == wanted;
      if (!same) continue;
      cursor_ = static_cast<Integer>(i);
      bof_ = eof_ = false;
      return true;
    }
    return false;
  }
  void Edit() override {
    ++editCalls;
    if (CurrentRow() < 0) throw Exception(GetName() + ": no record to edit");
    editing_ = true;
  }
  void Insert() override {
    ++insertCalls;
    rows_.emplace_back(columns_.size());
    visible_.push_back(static_cast<Integer>(rows_.size()) - 1);
    cursor_ = static_cast<Integer>(visible_.size()) - 1;
    bof_ = eof_ = false;
    editing_ = true;
  }
  void Post() override {
    ++postCalls;
    if (!editing_) throw Exception(GetName() + ": Post without Edit or Insert");
    editing_ = false;
  }
  void SetFieldValue(const std::string& aFieldName, const Variant& aValue) override { Store(aFieldName, aValue); }
  void SetFieldFromStream(const std::string& aFieldName, TStream* aStream) override {
    std::string bytes(static_cast<size_t>(aStream->GetSize() - aStream->GetPosition()), '\0');
    if (!bytes.empty()) aStream->ReadBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
    Store(aFieldName, Variant(bytes));
  }
  void GetFieldAsStream(const std::string& aFieldName, TStream* aStream) override {
    const std::string bytes = VarToStr(Value(aFieldName));
    if (!bytes.empty()) aStream->WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
  }

  // ---- data access ----------------------------------------------------------------------------
  bool IsDataSetBOF() override { return !active_ || bof_; }
  bool IsDataSetEOF() override { return !active_ || eof_; }
  void OpenDataSet() override {
    if (openFailure_) throw Exception(*openFailure_);
    if (stayClosed_) return;
    active_ = true;
    Refilter();
    StandOnFirst();
  }
  void CloseDataSet() override { active_ = false; }
  bool GetActive() override { return active_; }
  Integer MoveDataSetBy(Integer aCount) override {
    const Integer count = static_cast<Integer>(visible_.size());
    if (count == 0) {
      bof_ = eof_ = true;
      return 0;
    }
    if (aCount == 0) return 0;
    Integer target = cursor_ + aCount;
    bool eof = false, bof = false;
    if (target > count - 1 && !endless_) {
      target = count - 1;
      eof = true;
    }
    if (target < 0) {
      target = 0;
      bof = true;
    }
    if (target == failRecord_ && target != cursor_) throw Exception(moveFailure_);
    bof_ = bof;
    eof_ = eof;
    const Integer moved = target - cursor_;
    cursor_ = target;
    return moved;
  }
  void GotoFirstRecord() override {
    StandOnFirst();
    TppDataPipeline::GotoFirstRecord();
  }
  void GotoLastRecord() override {
    if (endless_) {
      ADD_FAILURE() << GetName() << ": an endless pipeline has no last record";
      return;
    }
    cursor_ = std::max<Integer>(0, static_cast<Integer>(visible_.size()) - 1);
    eof_ = true;
    bof_ = visible_.empty();
    TppDataPipeline::GotoLastRecord();
  }
  TppBookmark GetBookmark() override { return NewBookmark(CurrentRow(), endless_ ? cursor_ : -1); }
  void FreeBookmark(TppBookmark aBookmark) override {
    if (bookmarks_.erase(aBookmark) == 0) ADD_FAILURE() << GetName() << ": bookmark " << aBookmark << " freed twice";
  }
  void GotoBookmark(TppBookmark aBookmark) override {
    auto it = bookmarks_.find(aBookmark);
    if (it == bookmarks_.end()) {
      ADD_FAILURE() << GetName() << ": went to a freed bookmark";
    } else if (it->second.position >= 0) {
      cursor_ = it->second.position;
      bof_ = eof_ = false;
    } else {
      auto pos = std::find(visible_.begin(), visible_.end(), it->second.row);
      if (pos == visible_.end()) ADD_FAILURE() << GetName() << ": bookmark of a row not shown";
      else cursor_ = static_cast<Integer>(pos - visible_.begin());
      bof_ = eof_ = false;
    }
    TppDataPipeline::GotoBookmark(aBookmark);
    DetailsFollow();
  }
  Integer CompareBookmarks(TppBookmark a, TppBookmark b) override {
    const Integer ra = RowOf(a), rb = RowOf(b);
    return ra < rb ? -1 : (ra > rb ? 1 : 0);
  }
  bool DataChangesDisabled() override { return false; }
  TppField* GetCurrentField() override { return nullptr; }
  Integer GetFieldCount() override { return static_cast<Integer>(Children<TppField>().size()); }
  TppField* GetField(Integer aIndex) override { return Children<TppField>().at(static_cast<size_t>(aIndex)); }
  Integer GetLinkCount() override { return static_cast<Integer>(Children<TppMasterFieldLink>().size()); }
  TppMasterFieldLink* GetLink(Integer aIndex) override {
    return Children<TppMasterFieldLink>().at(static_cast<size_t>(aIndex));
  }
  bool GetFieldNames(TStrings* aList) override {
    for (const std::string& c : columns_) aList->Add(c);
    return true;
  }
  void GetFieldValue(const std::string& aFieldName, Variant& aValue) override { aValue = Value(aFieldName); }
  bool IsFieldNull(const std::string& aFieldName) override {
    const Variant v = Value(aFieldName);
    return VarIsNull(v) || VarIsEmpty(v);
  }
  Double GetFieldAsDouble(const std::string& aFieldName) override {
    return IsFieldNull(aFieldName) ? 0 : Value(aFieldName).AsDouble();
  }
  TPicture* GetFieldAsPicture(const std::string&) override { return nullptr; }
  std::string GetFieldAsString(const std::string& aFieldName) override { return VarToStr(Value(aFieldName)); }
  TppDataType GetFieldDataType(const std::string& aFieldName) override {
    const Integer c = Column(aFieldName);
    return c < 0 ? dtNotKnown : types_[static_cast<size_t>(c)];
  }
  std::string GetFieldNameForAlias(const std::string& aFieldAlias) override {
    TppField* f = GetFieldForAlias(aFieldAlias);
    return f ? f->GetFieldName() : aFieldAlias;
  }
  TppField* GetFieldForAlias(const std::string& aFieldAlias) override {
    for (TppField* f : Children<TppField>())
      if (SameText(f->GetFieldAlias(), aFieldAlias)) return f;
    return nullptr;
  }
  bool IsDataTypeSupported(TppDataType aDataType) override { return unsupported_.count(aDataType) == 0; }

  // ---- links -----------------------------------------------------------------------------------------
  TppMasterFieldLink* AddLink(TppDataPipeline* aMaster, const std::string& aMasterFieldAlias,
                              const std::string& aDetailFieldAlias) override {
    SetMasterDataPipeline(aMaster);
    auto* link = new TppMasterFieldLink(Owner());
    link->SetMasterFieldName(aMasterFieldAlias);
    link->SetDetailFieldName(aDetailFieldAlias);
    link->SetParent(this);
    return link;
  }
  bool IsLinked() override { return GetMasterDataPipeline() && GetLinkCount() > 0; }
  void FreeLinks() override {
    ++freeLinksCalls;
    for (TppMasterFieldLink* link : Children<TppMasterFieldLink>()) link->Free();
  }
  Integer CompareLinkValues() override {
    if (CurrentRow() < 0 || !IsLinked()) return 0;
    const TVariantRelationship r = VarCompareValue(Value(GetLink(0)->GetDetailFieldName()), MasterKey());
    return r == vrLessThan ? -1 : (r == vrGreaterThan ? 1 : 0);
  }
  void LinkedFirst() override {
    Refilter();
    StandOnFirst();
    DataChange();
    DetailsFollow();
  }
  void LinkedLast() override {
    Refilter();
    cursor_ = std::max<Integer>(0, static_cast<Integer>(visible_.size()) - 1);
    eof_ = true;
    bof_ = visible_.empty();
    DataChange();
    DetailsFollow();
  }
  Integer LinkedMoveBy(Integer aCount) override {
    const Integer moved = MoveDataSetBy(aCount);
    DataChange();
    DetailsFollow();
    return moved;
  }
  // The master moved: show its detail rows.
  void EventNotify(TppCommunicator* aSender, Integer aEventID, TraParamList* aParams) override {
    if (aEventID == evRecordPositionChange && aSender == GetMasterDataPipeline() && active_ && IsLinked())
      LinkedFirst();
    TppDataPipeline::EventNotify(aSender, aEventID, aParams);
  }

  Integer freeLinksCalls = 0;

 private:
  template <class T>
  std::vector<T*> Children() const {
    std::vector<T*> result;
    for (Integer i = 0; i < GetChildCount(); ++i)
      if (auto* c = dynamic_cast<T*>(GetChild(i))) result.push_back(c);
    return result;
  }
  Integer Column(const std::string& aName) const {
    for (size_t i = 0; i < columns_.size(); ++i)
      if (SameText(columns_[i], aName)) return static_cast<Integer>(i);
    return -1;
  }
  Variant Value(const std::string& aFieldName) const {
    const Integer row = CurrentRow(), c = Column(aFieldName);
    if (!active_ || row < 0 || c < 0) return Null();
    const auto& values = rows_[static_cast<size_t>(row)];
    return static_cast<size_t>(c) < values.size() ? values[static_cast<size_t>(c)] : Variant();
  }
  // A bookmark's order: its record when the rows repeat, else its row.
  Integer RowOf(TppBookmark b) const {
    auto it = bookmarks_.find(b);
    if (it == bookmarks_.end()) return -1;
    return it->second.position >= 0 ? it->second.position : it->second.row;
  }
  TppBookmark NewBookmark(Integer aRow, Integer aPosition) {
    const TppBookmark b = nextBookmark_++;
    bookmarks_[b] = {aRow, aPosition};
    return b;
  }
  void Store(const std::string& aFieldName, const Variant& aValue) {
    const Integer row = CurrentRow(), c = Column(aFieldName);
    if (!editing_) throw Exception(GetName() + ": a field set outside Edit or Insert");
    if (row < 0 || c < 0) throw Exception(GetName() + ": no field " + aFieldName);
    auto& values = rows_[static_cast<size_t>(row)];
    if (values.size() <= static_cast<size_t>(c)) values.resize(columns_.size());
    values[static_cast<size_t>(c)] = aValue;
  }
  Variant MasterKey() {
    auto* master = dynamic_cast<TMemoryPipeline*>(GetMasterDataPipeline());
    if (!master || GetLinkCount() == 0) return Null();
    return master->Value(GetLink(0)->GetMasterFieldName());
  }
  // A linked pipeline's own details follow its moves as data sets filtered
  // by their master do, whether or not the pipeline announces the move (a
  // linked pipeline announces nothing before its links are initialised).
  void DetailsFollow() {
    if (!IsLinked()) return;  // an unlinked master announces every move
    std::vector<TMemoryPipeline*> details;
    for (Integer i = 0; i < GetEventListenerCount(); ++i)
      if (auto* d = dynamic_cast<TMemoryPipeline*>(GetEventListener(i)); d && d->GetMasterDataPipeline() == this)
        details.push_back(d);
    for (TMemoryPipeline* d : details)
      if (d->active_ && d->IsLinked()) d->LinkedFirst();
  }
  void StandOnFirst() {
    cursor_ = 0;
    bof_ = true;
    eof_ = visible_.empty();
  }
  void Refilter() {
    visible_.clear();
    const bool linked = GetMasterDataPipeline() && GetLinkCount() > 0;
    const Variant key = linked ? MasterKey() : Variant();
    const Integer c = linked ? Column(GetLink(0)->GetDetailFieldName()) : -1;
    for (size_t r = 0; r < rows_.size(); ++r) {
      if (linked && (c < 0 || VarIsNull(key) || VarCompareValue(rows_[r][static_cast<size_t>(c)], key) != vrEqual))
        continue;
      if (rowFilter_ && !rowFilter_(rows_[r])) continue;
      visible_.push_back(static_cast<Integer>(r));
    }
  }

  std::vector<std::string> columns_;
  std::vector<TppDataType> types_;
  std::vector<std::vector<Variant>> rows_;
  std::vector<Integer> visible_;  // the rows shown, as indexes into rows_
  std::set<TppDataType> unsupported_;
  // A bookmark's row (an index into all rows) and, on an endless pipeline,
  // its record (-1 otherwise).
  struct TMark {
    Integer row = -1;
    Integer position = -1;
  };
  std::map<TppBookmark, TMark> bookmarks_;
  TppBookmark nextBookmark_ = 1000;
  Integer cursor_ = 0;
  bool active_ = false;
  bool bof_ = true;
  bool eof_ = true;
  bool endless_ = false;
  bool stayClosed_ = false;
  bool editing_ = false;
  std::function<bool(const std::vector<Variant>&)> rowFilter_;
  std::optional<std::string> openFailure_;
  Integer failRecord_ = -1;
  std::string moveFailure_;
};
