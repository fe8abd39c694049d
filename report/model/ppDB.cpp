/*
 * Drives the walk through the records of one data source, while descendants supply the actual data
 * access. A bookmark list decides where the walk begins and ends; without one a link to a master
 * does, and otherwise the configured range. First resets the counters, Next and Prior move them,
 * GetBOF and GetEOF judge the position from them, and UpdateFlags turns both answers into flags.
 * Master and details are joined by communicator links, so a detail hears its master move and a
 * freed partner is forgotten. InitializeTraversal prepares links, record count and skippable
 * details, so it belongs before First.
 */
#include "report/model/ppDB.h"

#include <algorithm>
#include <cstdlib>

#include "platform/core/Conversions.h"
#include "platform/core/Messages.h"
#include "platform/core/ScopeGuard.h"
#include "platform/rtti/Filer.h"
#include "report/model/types/ppUtils.h"

FOLIAN_IMPLEMENT_CLASS(TppDataPipeline, TppRelative, nullptr)

namespace {
// Being noreturn, it lets the value-returning stubs below end without a return statement.
[[noreturn]] void Abstract() { throw EAbstractError(msg::AbstractError); }
}  // namespace

TppDataPipeline::TppDataPipeline(TComponent* aOwner) : TppRelative(aOwner) {
  // The one event a pipeline listens to by default; without it EventNotify would not hear the
  // master move.
  SetEventSet({evRecordPositionChange});
}

// The master and the details hear of this pipeline's end through the
// communicator's notice (both are linked with it).
TppDataPipeline::~TppDataPipeline() = default;

void TppDataPipeline::Destroying() {
  // Taken before the inherited call, so that it reflects the flags on entry. When the owner is
  // itself being destroyed the early notice is skipped, and partners hear from the communicator's
  // destructor instead.
  const bool markedByOwner = !ComponentState().Contains(csDestroying) && Owner() &&
                             Owner()->ComponentState().Contains(csDestroying);
  TppRelative::Destroying();
  if (markedByOwner) return;
  try {
    // Sent while the object is still a whole pipeline. A partner that handles noRemove drops its
    // link and so does not hear again from the destructor. An exception ends this loop early, and
    // the partners not yet reached keep their links for that later send.
    SendNotify(this, noRemove);
  } catch (...) {
    // A partner that failed here hears again as the pipeline goes.
  }
}

// ---- data access of descendants ------------------------------------------------------

bool TppDataPipeline::IsDataSetBOF() { Abstract(); }
bool TppDataPipeline::IsDataSetEOF() { Abstract(); }
void TppDataPipeline::CloseDataSet() { Abstract(); }
bool TppDataPipeline::GetActive() { Abstract(); }
void TppDataPipeline::OpenDataSet() { Abstract(); }
Integer TppDataPipeline::MoveDataSetBy(Integer) { Abstract(); }
TppField* TppDataPipeline::GetCurrentField() { Abstract(); }
bool TppDataPipeline::DataChangesDisabled() { Abstract(); }
Integer TppDataPipeline::GetFieldCount() { Abstract(); }
TppField* TppDataPipeline::GetField(Integer) { Abstract(); }
Integer TppDataPipeline::GetLinkCount() { Abstract(); }
TppMasterFieldLink* TppDataPipeline::GetLink(Integer) { Abstract(); }
bool TppDataPipeline::IsFieldNull(const std::string&) { Abstract(); }
void TppDataPipeline::FreeBookmark(TppBookmark) { Abstract(); }
TppBookmark TppDataPipeline::GetBookmark() { Abstract(); }
bool TppDataPipeline::GetFieldNames(TStrings*) { Abstract(); }
Double TppDataPipeline::GetFieldAsDouble(const std::string&) { Abstract(); }
TPicture* TppDataPipeline::GetFieldAsPicture(const std::string&) { Abstract(); }
std::string TppDataPipeline::GetFieldAsString(const std::string&) { Abstract(); }
TppDataType TppDataPipeline::GetFieldDataType(const std::string&) { Abstract(); }
void TppDataPipeline::GetFieldValue(const std::string&, Variant&) { Abstract(); }
std::string TppDataPipeline::GetFieldNameForAlias(const std::string&) { Abstract(); }
TppField* TppDataPipeline::GetFieldForAlias(const std::string&) { Abstract(); }
bool TppDataPipeline::IsDataTypeSupported(TppDataType) { Abstract(); }
TppMasterFieldLink* TppDataPipeline::AddLink(TppDataPipeline*, const std::string&, const std::string&) {
  Abstract();
}
bool TppDataPipeline::IsLinked() { Abstract(); }
void TppDataPipeline::FreeLinks() { Abstract(); }
Integer TppDataPipeline::CompareLinkValues() { Abstract(); }
void TppDataPipeline::LinkedFirst() { Abstract(); }
void TppDataPipeline::LinkedLast() { Abstract(); }
Integer TppDataPipeline::LinkedMoveBy(Integer) { Abstract(); }

// ---- operations with a default --------------------------------------------------------

void TppDataPipeline::GotoFirstRecord() { RecordPositionChange(); }

void TppDataPipeline::GotoLastRecord() { RecordPositionChange(); }

// Moves no data itself: the handler and the listeners get their chance to position it before the
// change is announced. recordIndex_ is left alone, so callers adjust it themselves.
void TppDataPipeline::GotoBookmark(TppBookmark aBookmark) {
  if (onGotoBookmark_) onGotoBookmark_(this, aBookmark);
  SendEventNotify(this, evGotoBookmark, nullptr);
  RecordPositionChange();
}

// Compares the raw values, so the answer means record order only where bookmark values grow with
// the records. GetBOF and GetEOF depend on that order when a range starts or stops at a saved
// bookmark.
Integer TppDataPipeline::CompareBookmarks(TppBookmark aBookmark1, TppBookmark aBookmark2) {
  if (aBookmark1 < aBookmark2) return -1;
  return aBookmark1 > aBookmark2 ? 1 : 0;
}

// Reads the data view's "SQL" property through the type registry, so no particular view class is
// needed here. The result is nullptr without a view, a registered wrapper or such a property, or
// when its value is not an object.
TObject* TppDataPipeline::GetSQL() {
  TComponent* view = GetDataView();
  if (!view) return nullptr;
  const TraRTTI* wrapper = TraRTTIClassRegistry::FindRTTIClass(view->ClassType());
  TraValue value;
  if (!wrapper || !wrapper->ReadPropertyValue(view, "SQL", value)) return nullptr;
  const auto* object = std::get_if<TObject*>(&value);
  return object ? *object : nullptr;
}

// ---- notices ------------------------------------------------------------------------------

bool TppDataPipeline::IsDestroying() const { return ComponentState().Contains(csDestroying); }

// The object's own handler runs before the listeners, and an exception from it keeps the event
// from being sent.
void TppDataPipeline::DoNotify(const TNotifyEvent& aHandler, Integer aEventID) {
  if (aHandler) aHandler(this);
  SendEventNotify(this, aEventID, nullptr);
}

void TppDataPipeline::DataChange() {
  const TComponentState cs = ComponentState();
  if (cs.Contains(csReading) || cs.Contains(csLoading) || cs.Contains(csDestroying)) return;
  // MoveBy sets moving_ while the data set moves and calls here again afterwards, so that one move
  // gives one notice instead of one for every intermediate change.
  if (GetFreeingChildren() || moving_ || DataChangesDisabled()) return;
  // Refreshed before anyone is told, so that partners asking for the flags get the new state.
  UpdateFlags();
  SendNotify(this, noDataChange);
  DoNotify(onDataChange_, evDataChange);
}

void TppDataPipeline::RecordPositionChange() {
  // A linked pipeline stays silent until InitializeLinks has finished, because that routine itself
  // goes to the first record.
  if (!linksInitialized_ && IsLinked()) return;
  DoNotify(onRecordPositionChange_, evRecordPositionChange);
}

void TppDataPipeline::DoOnTraversal() { DoNotify(onTraversal_, evTraversal); }

// ---- open and close ------------------------------------------------------------------------

void TppDataPipeline::Open() {
  DoNotify(beforeOpen_, evBeforeOpen);
  OpenDataSet();
  UpdateFlags();
  DoNotify(afterOpen_, evAfterOpen);
}

void TppDataPipeline::Close() {
  DoNotify(beforeClose_, evBeforeClose);
  CloseDataSet();
  // Cleared by hand because DataChange can return early, for instance while loading, and would
  // then leave the flags of the closed data in place.
  flags_ = {};
  DataChange();
  DoNotify(afterClose_, evAfterClose);
}

// ---- beginning and end -------------------------------------------------------------------------

Integer TppDataPipeline::CompareWithCurrentBookmark() {
  const TppBookmark here = GetBookmark();
  // The guard frees the temporary bookmark even when the comparison throws. The result is negative
  // when the current record lies before the saved one.
  const ScopeExit release([this, here] { FreeBookmark(here); });
  return CompareBookmarks(here, currentBookmark_);
}

bool TppDataPipeline::LinkedAtBegin() {
  if (master_ && master_->GetNoRecords()) return true;
  Integer first = -1;
  // A known range answers without comparing key values; otherwise the link values decide. The
  // position counts as the beginning only before the range: with first = 4, index 4 gives false
  // and index 3 gives true.
  if (master_ && rangeIndex_ && rangeIndex_->RangeBegin(master_->GetRecordIndex(), first))
    return IsDataSetBOF() || noDetail_ || recordIndex_ < first;
  return IsDataSetBOF() || noDetail_ || CompareLinkValues() < 0;
}

bool TppDataPipeline::LinkedAtEnd() {
  if (master_ && master_->GetNoRecords()) return true;
  Integer last = -1;
  // Mirror of LinkedAtBegin: with last = 6, index 6 is still inside the range and index 7 is past
  // it.
  if (master_ && rangeIndex_ && rangeIndex_->RangeEnd(master_->GetRecordIndex(), last))
    return IsDataSetEOF() || noDetail_ || recordIndex_ > last;
  return IsDataSetEOF() || noDetail_ || CompareLinkValues() > 0;
}

bool TppDataPipeline::GetBOF() {
  // An empty list is at its beginning and its end at once, which UpdateFlags reports as NoRecords.
  if (hasBookmarkList_) return bookmarkList_.empty() || traversalCount_ == 0;
  if (IsLinked()) {
    if (noDetail_) return true;
    switch (rangeBegin_) {
      case rbFirstRecord: return LinkedAtBegin();
      // A range that begins at the last record runs backwards, so its beginning is the end of the
      // master's range.
      case rbLastRecord: return LinkedAtEnd();
      case rbCurrentRecord: return !dataTraversed_;
    }
    return false;
  }
  switch (rangeBegin_) {
    case rbFirstRecord: return IsDataSetBOF();
    case rbLastRecord: return IsDataSetEOF();
    case rbCurrentRecord: {
      // Without a saved bookmark there is nothing to compare with: the
      // beginning is where the traversal started.
      if (dataTraversed_ || rangeEnd_ == reCurrentRecord || IsDataSetBOF() || currentBookmark_ == 0)
        return !dataTraversed_;
      // Reached only before the first step. Moving forward, any place at or before the saved
      // bookmark is the beginning: saved 5 and current 5 give c = 0 and true, current 7 gives 1
      // and false. Moving backward the test is reversed.
      const Integer c = CompareWithCurrentBookmark();
      return moveBy_ <= 0 ? c >= 0 : c <= 0;
    }
  }
  return false;
}

// Not a pure query: the first time an unlinked pipeline or a bookmark list reaches its end, the
// record count is stored as well.
bool TppDataPipeline::GetEOF() {
  bool result = false;
  bool linked = false;
  if (hasBookmarkList_) {
    result = bookmarkList_.empty() || traversalCount_ >= static_cast<Integer>(bookmarkList_.size());
  } else if ((linked = IsLinked())) {
    if (noDetail_) return true;
    switch (rangeEnd_) {
      case reFirstRecord: return LinkedAtBegin();
      case reLastRecord: return LinkedAtEnd();
      case reCurrentRecord: return traversalCount_ == 1;
      case reCount:
        // The count is of steps taken since First: with a count of 3 the end comes after the third
        // Next. Running out of records in the direction of travel ends the range sooner, and with
        // moveBy_ 0 only the count does.
        if (traversalCount_ >= rangeEndCount_) return true;
        if (moveBy_ > 0) return LinkedAtEnd();
        if (moveBy_ < 0) return LinkedAtBegin();
        return false;
    }
    return false;
  } else {
    switch (rangeEnd_) {
      case reFirstRecord: result = IsDataSetBOF(); break;
      case reLastRecord: result = IsDataSetEOF(); break;
      case reCurrentRecord:
        // Both ends at once means there are no records, so the range is over before any step.
        if (IsDataSetBOF() && IsDataSetEOF()) {
          result = true;
        } else {
          result = dataTraversed_;
          if (dataTraversed_ && rangeBegin_ != rbCurrentRecord && currentBookmark_ != 0 && !IsDataSetEOF()) {
            // The saved record still belongs to the range. Moving forward with saved 5, being on 5
            // gives c = 0 and the walk goes on, while 6 gives 1 and ends it.
            const Integer c = CompareWithCurrentBookmark();
            result = moveBy_ <= 0 ? c < 0 : c > 0;
          }
        }
        break;
      case reCount:
        if (traversalCount_ >= rangeEndCount_) result = true;
        else if (moveBy_ > 0) result = IsDataSetEOF();
        else if (moveBy_ < 0) result = IsDataSetBOF();
        break;
    }
  }
  // A negative count means not yet known. With three bookmarks, First sets the index to 0 and
  // three calls of Next raise it to 3, which becomes the count. The linked case returns earlier,
  // since its end is that of one master record.
  if (result && !linked && recordCount_ < 0) recordCount_ = recordIndex_;
  return result;
}

// Sets at most one of the three flags, and none when the pipeline is inactive or being destroyed.
// First and Last add theirs afterwards, because a position on the first or last record need not
// count as BOF or EOF.
void TppDataPipeline::UpdateFlags() {
  flags_ = {};
  if (IsDestroying() || !GetActive()) return;
  const bool bof = GetBOF();
  const bool eof = GetEOF();
  if (bof && eof) flags_.Include(TppPipelineFlag::NoRecords);
  else if (bof) flags_.Include(TppPipelineFlag::FirstRecord);
  else if (eof) flags_.Include(TppPipelineFlag::LastRecord);
}

// ---- skipping master records without details ----------------------------------------------------

bool TppDataPipeline::HasDetailRecords() {
  if (!skipMasterRecords_) return true;
  // Works on a copy, because a detail leaving during these calls would change details_ under the
  // loop.
  const std::vector<TppDataPipeline*> details = details_;
  for (TppDataPipeline* detail : details) {
    if (detail->GetNoRecords()) continue;
    // A linked detail counts only when its current record matches this master record; an unlinked
    // one counts as soon as it has records.
    if (detail->IsLinked() && detail->CompareLinkValues() != 0) continue;
    return true;
  }
  return false;
}

// A step made while skipping: unlike Next it leaves traversalCount_ alone and sends no evNext, so
// skipped records do not use up a counted range.
bool TppDataPipeline::StepForward() {
  bool moved = false;
  if (hasBookmarkList_) {
    // GetEOF looks at traversalCount_, which a step does not change, so for a list the false
    // result is what stops SkipForward. With three entries and the cursor on 2, 3 < 3 fails and
    // nothing moves.
    if (bookmarkCursor_ + 1 < static_cast<Integer>(bookmarkList_.size())) {
      ++bookmarkCursor_;
      GotoBookmark(bookmarkList_[static_cast<size_t>(bookmarkCursor_)]);
      moved = true;
    }
  } else if (!BothEndsCurrent()) {
    moved = (IsLinked() ? LinkedMoveBy(moveBy_) : MoveBy(moveBy_)) != 0;
  }
  UpdateFlags();
  return moved;
}

bool TppDataPipeline::StepBackward() {
  bool moved = false;
  if (hasBookmarkList_) {
    // The upper bound keeps the lowered cursor a valid index: with three entries a cursor of 3
    // becomes 2, the last one.
    if (bookmarkCursor_ > 0 && bookmarkCursor_ <= static_cast<Integer>(bookmarkList_.size())) {
      --bookmarkCursor_;
      GotoBookmark(bookmarkList_[static_cast<size_t>(bookmarkCursor_)]);
      moved = true;
    }
  } else if (!BothEndsCurrent()) {
    moved = (IsLinked() ? LinkedMoveBy(-moveBy_) : MoveBy(-moveBy_)) != 0;
  }
  UpdateFlags();
  return moved;
}

// A step that moves nothing ends the loop: the details' state cannot change
// then, and the loop would never end.
void TppDataPipeline::SkipForward() {
  while (!HasDetailRecords() && !GetEOF()) {
    const bool moved = StepForward();
    // Set even when the step moved nothing, since GetBOF and GetEOF use it to tell whether a range
    // at the current record has been left.
    dataTraversed_ = true;
    if (!moved) break;
  }
}

void TppDataPipeline::SkipBackward() {
  while (!HasDetailRecords() && !GetBOF()) {
    const bool moved = StepBackward();
    dataTraversed_ = true;
    if (!moved) break;
  }
}

// ---- traversal ---------------------------------------------------------------------------------

void TppDataPipeline::First() {
  dataTraversed_ = false;
  traversalCount_ = 0;
  const bool linked = IsLinked();
  // A linked pipeline keeps its index, because LinkedAtBegin and LinkedAtEnd compare it with
  // ranges covering the details of several master records.
  if (!linked) recordIndex_ = 0;
  // Without records there is no move and no evFirst.
  if (GetNoRecords()) return;

  if (hasBookmarkList_ && !bookmarkList_.empty()) {
    bookmarkCursor_ = 0;
    GotoBookmark(bookmarkList_.front());
  } else {
    switch (rangeBegin_) {
      case rbFirstRecord:
        if (linked) LinkedFirst();
        else GotoFirstRecord();
        SkipForward();
        break;
      case rbLastRecord:
        if (linked) LinkedLast();
        else GotoLastRecord();
        SkipBackward();
        break;
      case rbCurrentRecord:
        // A bookmark of 0 means none was saved, and the walk starts wherever the data stands.
        if (currentBookmark_ != 0) GotoBookmark(currentBookmark_);
        break;
    }
  }

  if (!linked) {
    // Skipping may have run off the end without finding a master record that has details; the
    // report then sees no records at all.
    if (GetEOF()) {
      flags_.Include(TppPipelineFlag::NoRecords);
    } else {
      UpdateFlags();
      flags_.Include(TppPipelineFlag::FirstRecord);
    }
  } else if (!GetNoRecords()) {
    flags_.Include(HasDetailRecords() ? TppPipelineFlag::FirstRecord : TppPipelineFlag::NoRecords);
  }
  DoNotify(onFirst_, evFirst);
}

void TppDataPipeline::Last() {
  const bool linked = IsLinked();
  // Uses the count that GetEOF stored on an earlier pass; while it is unknown the index stays as
  // it is.
  if (!linked && recordCount_ > 0) recordIndex_ = recordCount_;
  if (GetNoRecords()) return;

  if (hasBookmarkList_ && !bookmarkList_.empty()) {
    bookmarkCursor_ = static_cast<Integer>(bookmarkList_.size()) - 1;
    GotoBookmark(bookmarkList_.back());
  } else {
    switch (rangeEnd_) {
      case reFirstRecord:
        if (linked) LinkedFirst();
        else GotoFirstRecord();
        SkipForward();
        break;
      case reLastRecord:
        if (linked) LinkedLast();
        else GotoLastRecord();
        SkipBackward();
        break;
      case reCurrentRecord:
        if (currentBookmark_ != 0) GotoBookmark(currentBookmark_);
        break;
      // Walks the range with First and Next, so their events are sent before evLast. With a count
      // of 5 but three records, GetEOF stops the loop.
      case reCount:
        // Also ends at the end of the data, so that a count far beyond the
        // records does not walk on without moving.
        First();
        while (traversalCount_ < rangeEndCount_ && !GetEOF()) Next();
        break;
    }
  }
  UpdateFlags();
  flags_.Include(TppPipelineFlag::LastRecord);
  DoNotify(onLast_, evLast);
}

void TppDataPipeline::Next() {
  if (hasBookmarkList_) {
    // The count runs one past the last entry to mark the end. In a list of three, counts 1 and 2
    // go to those entries, while 3 stays on the last one and makes GetEOF true.
    ++traversalCount_;
    ++recordIndex_;
    if (traversalCount_ < static_cast<Integer>(bookmarkList_.size())) {
      bookmarkCursor_ = traversalCount_;
      GotoBookmark(bookmarkList_[static_cast<size_t>(traversalCount_)]);
    }
  } else {
    if (!GetEOF() && !BothEndsCurrent()) {
      if (IsLinked()) LinkedMoveBy(moveBy_);
      else MoveBy(moveBy_);
    }
    // Set even when nothing moved: for a range of just the current record, this is what makes
    // GetEOF true after one Next.
    dataTraversed_ = true;
    ++traversalCount_;
  }
  SkipForward();
  UpdateFlags();
  DoNotify(onNext_, evNext);
}

void TppDataPipeline::Prior() {
  if (hasBookmarkList_) {
    if (traversalCount_ > 0) {
      --recordIndex_;
      // Undoes Next exactly. After the end of a three-entry list the count is 3, so the first
      // Prior returns to entry 2 and lowers the count to 2. A count far beyond the list is lowered
      // without any move until it fits.
      const Integer entry = traversalCount_ - 1;
      if (entry < static_cast<Integer>(bookmarkList_.size())) {
        bookmarkCursor_ = entry;
        GotoBookmark(bookmarkList_[static_cast<size_t>(entry)]);
      }
      --traversalCount_;
    }
  } else {
    if (!GetBOF() && !BothEndsCurrent()) {
      if (IsLinked()) LinkedMoveBy(-moveBy_);
      else MoveBy(-moveBy_);
    }
    --traversalCount_;
  }
  SkipBackward();
  UpdateFlags();
  DoNotify(onPrior_, evPrior);
}

Integer TppDataPipeline::MoveBy(Integer aCount) {
  Integer moved = 0;
  {
    // Holds back DataChange during the move. The inner block ends before the call below it, so
    // moving_ is already false there, and the guard also resets it when the move throws.
    moving_ = true;
    const ScopeExit done([this] { moving_ = false; });
    if (aCount == 0 && recordIndex_ == 0) GotoFirstRecord();
    moved = std::abs(MoveDataSetBy(aCount));
    // RecordIndex counts in traversal order: a move in the traversal's
    // direction raises it, a move against it lowers it.
    const bool withTraversal = (aCount > 0 && moveBy_ > 0) || (aCount < 0 && moveBy_ < 0);
    // Only records really moved are counted. With moveBy_ = -1, MoveBy(-1) raises the index by 1
    // and MoveBy(1) lowers it by 1.
    recordIndex_ += withTraversal ? moved : -moved;
  }
  DataChange();
  RecordPositionChange();
  return moved;
}

// ---- master and details ------------------------------------------------------------------------

void TppDataPipeline::SetMasterDataPipeline(TppDataPipeline* aValue) {
  // Refuses a master that is this pipeline or already hangs below it, because a ring of masters
  // would make this very walk endless.
  for (const TppDataPipeline* p = aValue; p; p = p->master_)
    if (p == this) return;
  if (aValue == master_) return;
  if (TppDataPipeline* old = master_) {
    // The field links pair this pipeline with its old master, so they go while that master is
    // still set.
    FreeLinks();
    old->RemoveDetail(this);
    old->RemoveEventNotify(this);
  }
  master_ = aValue;
  // Listening also links both ways, which brings the master's moves to EventNotify and its end to
  // Notify. The master's details_ is filled later, by InitializeTraversal.
  if (aValue) aValue->AddEventNotify(this);
}

TppDataPipeline* TppDataPipeline::GetDetail(Integer aIndex) const {
  if (aIndex < 0 || aIndex >= GetDetailCount()) throw EListError(Format(msg::ListIndexError, {aIndex}));
  return details_[static_cast<size_t>(aIndex)];
}

// Compares addresses only, so Notify can pass a partner that is already being destroyed.
void TppDataPipeline::RemoveDetail(const TppCommunicator* aDetail) {
  details_.erase(std::remove_if(details_.begin(), details_.end(),
                                [aDetail](const TppDataPipeline* d) { return d == aDetail; }),
                 details_.end());
  // With skipping on and no details left, HasDetailRecords would be false for every record and
  // SkipForward would run to the end.
  if (details_.empty()) skipMasterRecords_ = false;
}

// Created on first request; until then the link values alone decide where a detail range begins
// and ends.
TppLinkRangeIndex* TppDataPipeline::GetLinkRangeIndex() {
  if (!rangeIndex_) rangeIndex_ = std::make_unique<TppLinkRangeIndex>();
  return rangeIndex_.get();
}

void TppDataPipeline::InitializeLinks() {
  // Keeps RecordPositionChange quiet for a linked pipeline while it is sent to its first record
  // below.
  linksInitialized_ = false;
  if (IsLinked()) {
    if (GetActive()) GotoFirstRecord();
    recordIndex_ = 0;
    noDetail_ = false;
    rangeBeginMarker_ = -1;
    rangeEndMarker_ = -1;
    const Integer count = std::max<Integer>(0, GetLinkCount());
    masterKeys_.assign(static_cast<size_t>(count), Variant());
    detailKeys_.assign(static_cast<size_t>(count), Variant());
    // Remembered ranges are expressed in record indexes, which have just restarted at 0.
    if (rangeIndex_) rangeIndex_->Clear();
  }
  linksInitialized_ = true;
}

void TppDataPipeline::InitializeTraversal(const std::vector<TppDataPipeline*>& aPipelines) {
  InitializeLinks();
  dataTraversed_ = false;
  recordCount_ = -1;
  skipMasterRecords_ = false;
  details_.clear();
  for (TppDataPipeline* p : aPipelines) {
    // Accepts any list of pipelines: null entries, this pipeline itself, details of other masters
    // and repeats are passed over.
    if (!p || p == this || p->master_ != this) continue;
    if (std::find(details_.begin(), details_.end(), p) != details_.end()) continue;
    details_.push_back(p);
    // The link lets Notify take a freed detail out of details_.
    AddNotify(p);
  }
  // One detail whose empty ranges must still print its master keeps every
  // master record.
  const bool keepAll = std::any_of(details_.begin(), details_.end(),
                                   [](const TppDataPipeline* d) { return !d->skipWhenNoRecords_; });
  // Clearing the list also turns skipping off on the next line. With two details, one of which
  // does not ask for skipping, every master record is kept.
  if (keepAll) details_.clear();
  skipMasterRecords_ = !details_.empty();
}

void TppDataPipeline::ResolveMasterDataPipeline(TppDataPipelineList* aList) {
  // The streamed name is used only while no master is set. When the list does not hold it, the
  // name stays for a later try.
  if (master_ || masterName_.empty() || !aList) return;
  if (TppDataPipeline* master = aList->FindByName(masterName_)) SetMasterDataPipeline(master);
}

void TppDataPipeline::Notify(TppCommunicator* aCommunicator, TppNotifyOperation aOperation) {
  if (aOperation == noRemove && aCommunicator) {
    if (aCommunicator == master_) {
      // Cleared first, so that FreeLinks runs without a master that is going away.
      master_ = nullptr;
      FreeLinks();
    }
    RemoveDetail(aCommunicator);
  }
  TppRelative::Notify(aCommunicator, aOperation);
}

void TppDataPipeline::EventNotify(TppCommunicator* aCommunicator, Integer aEventID, TraParamList* aParams) {
  TppRelative::EventNotify(aCommunicator, aEventID, aParams);
  // Passes the master's move on as an event of this pipeline, so its own listeners need not know
  // the master.
  if (aEventID == evRecordPositionChange && master_ && aCommunicator == master_)
    DoNotify(onMasterRecordPositionChange_, evMasterRecordPositionChange);
}

// ---- properties ------------------------------------------------------------------------------------

void TppDataPipeline::SetBookmarkList(std::vector<TppBookmark> aList) {
  bookmarkList_ = std::move(aList);
  // Even an empty list switches to list mode, which then means no records; ClearBookmarkList
  // returns to the range. The traversal count is not touched, so call First afterwards.
  hasBookmarkList_ = true;
  bookmarkCursor_ = 0;
}

void TppDataPipeline::ClearBookmarkList() {
  bookmarkList_.clear();
  hasBookmarkList_ = false;
  bookmarkCursor_ = 0;
}

void TppDataPipeline::SetRecordIndex(Integer aValue) {
  if (GetLastRecord() && IsLinked()) return;
  recordIndex_ = aValue;
}

void TppDataPipeline::SetSkipWhenNoRecords(bool aValue) {
  // The master reads this value in InitializeTraversal, so a change affects skipping from the next
  // one on.
  skipWhenNoRecords_ = aValue;
  DataChange();
}

void TppDataPipeline::SetUserName(const std::string& aValue) {
  const TComponentState cs = ComponentState();
  const bool loading = cs.Contains(csReading) || cs.Contains(csLoading);
  TppRelative::SetUserName(aValue);
  // If "Total" is taken during loading, the inherited call stores "Total1" and "Total" is
  // remembered here. Outside loading the remembered name is left as it was.
  if (!loading || !IsValidIdent(aValue)) return;
  // The name taken by another object is remembered, so that the report can
  // still find this pipeline under the name its layout used.
  if (GetUserName() != aValue) pendingUserName_ = aValue;
  else pendingUserName_.clear();
}

// ---- fields --------------------------------------------------------------------------------------------

Variant TppDataPipeline::GetFieldValues(const std::string& aFieldAlias) {
  const std::string name = GetFieldNameForAlias(aFieldAlias);
  Variant value;
  GetFieldValue(name, value);
  if (!VarIsEmpty(value) && !VarIsNull(value)) return value;
  // A missing value becomes the neutral value of its type, so a null string field gives "" and a
  // null date gives 0. Other types return the empty or null value unchanged.
  switch (GetFieldDataType(name)) {
    case dtBoolean: return Variant(false);
    case dtDate: case dtTime: case dtDateTime: case dtInteger: case dtSingle: case dtDouble:
    case dtExtended: case dtCurrency: case dtLongint:
      return Variant(0);
    case dtChar: case dtString: case dtMemo: return Variant(std::string());
    default: return value;
  }
}

Integer TppDataPipeline::IndexOfFieldName(const std::string& aFieldName) {
  TStringList names;
  // A failed request for the names answers -1, just like a name that is not there.
  if (!GetFieldNames(&names)) return -1;
  return names.IndexOf(aFieldName);
}

// ---- streaming -----------------------------------------------------------------------------------------

void TppDataPipeline::ReadLegacyHandler(TReader& aReader, bool aClose) {
  const std::string name = aReader.ReadIdent();
  if (name == "nil") return;
  TMethod m = MethodByName(aReader.Root, name);
  bool error = !m.Code;
  // The reader's hook sees the result of the lookup and may supply a method or change the error,
  // so both are tested afterwards.
  if (aReader.OnFindMethod) aReader.OnFindMethod(aReader, name, m, error);
  if (error || !m.Code) throw EReadError(Format(msg::MethodNotFound, {name}));
  if (aClose) SetAfterClose(TNotifyEvent::FromMethod(m));
  else SetAfterOpen(TNotifyEvent::FromMethod(m));
}

void TppDataPipeline::DefineProperties(TFiler& aFiler) {
  TppRelative::DefineProperties(aFiler);
  bool hasData = master_ != nullptr;
  if (auto* ancestor = dynamic_cast<TppDataPipeline*>(aFiler.Ancestor)) {
    const std::string mine = master_ ? master_->GetName() : std::string();
    const std::string theirs = ancestor->master_ ? ancestor->master_->GetName() : std::string();
    // Compared by name, not by pointer, because the ancestor's master is a different object. Where
    // the ancestor has a master and this pipeline has none, an empty name is written to record
    // that.
    hasData = mine != theirs;
  }
  aFiler.DefineProperty(
      "MasterDataPipelineName", [this](TReader& r) { masterName_ = r.ReadString(); },
      [this](TWriter& w) { w.WriteString(master_ ? master_->GetName() : std::string()); }, hasData);
  // OnClose and OnOpen have no writer: they are accepted on reading, land in AfterClose and
  // AfterOpen, and are saved under those properties from then on.
  aFiler.DefineProperty("OnClose", [this](TReader& r) { ReadLegacyHandler(r, true); }, nullptr, false);
  aFiler.DefineProperty("OnOpen", [this](TReader& r) { ReadLegacyHandler(r, false); }, nullptr, false);
}

void TppDataPipeline::ReadState(TReader& aReader) {
  std::string name;
  // Kept as a name instead of a reference, for ResolveMasterDataPipeline to look up once a list of
  // pipelines is at hand.
  if (TppHReaderUtils::PeekIdentProperty(aReader, "MasterDataPipeline", name)) masterName_ = name;
  TppRelative::ReadState(aReader);
}
