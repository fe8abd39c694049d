// Data pipelines: traversal, events, master/detail, fields, links, the
// pipeline list, streaming and the script bridge, driven through an
// in-memory pipeline (MemoryPipeline.h).
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/gui/Forms.h"
#include "platform/core/ScopeGuard.h"
#include "platform/io/Streams.h"
#include "platform/rtti/Filer.h"
#include "tests/report/model/MemoryPipeline.h"
#include "report/forms/ppWindowUserInterface.h"
#include "report/model/ppDB.h"
#include "report/model/types/ppUtils.h"
#include "tests/TestSupport.h"

FOLIAN_IMPLEMENT_CLASS(TMemoryPipeline, TppDataPipeline, [](TClassBuilder<TMemoryPipeline>& b) {
  // Publishing the properties lets the streaming code store and restore them. Visible is true by
  // default, so it is written only when false.
  b.Property("UserName", &TMemoryPipeline::GetUserName, &TMemoryPipeline::SetUserName);
  b.Property("Visible", &TMemoryPipeline::GetVisible, &TMemoryPipeline::SetVisible).Default(true);
})

namespace {

// A stream root that writes the components it owns and has a handler a
// stream can name.
class TPipelineHost : public TComponent {
  FOLIAN_CLASS(TPipelineHost, TComponent)

 public:
  explicit TPipelineHost(TComponent* aOwner) : TComponent(aOwner) {}
  // A component with a parent is left to that parent to write. A field owned by the host but
  // placed in a pipeline would otherwise be written twice.
  void GetChildren(const TGetChildProc& aProc, TComponent*) override {
    for (Integer i = 0; i < ComponentCount(); ++i)
      if (!Components(i)->HasParent()) aProc(Components(i));
  }
  // Bound to the open and the close handler alike in the stream test, so one counter shows how
  // often either ran.
  void PipelineClosed(TObject*) { ++closedCalls; }
  Integer closedCalls = 0;
};

}  // namespace

FOLIAN_IMPLEMENT_CLASS(TPipelineHost, TComponent, [](TClassBuilder<TPipelineHost>& b) {
  // The stream holds just the name of a handler; publishing the method under that name is what
  // lets the reader bind it.
  b.Method("PipelineClosed", &TPipelineHost::PipelineClosed);
})

namespace {

// Each test that reads a stream calls this itself, so it does not depend on another test having
// run. The static keeps the registration to one time.
void RegisterTestClasses() {
  static const bool done = [] {
    RegisterClasses({TMemoryPipeline::StaticClass(), TPipelineHost::StaticClass()});
    return true;
  }();
  (void)done;
}

// Row i holds one letter counted from 'a', so three rows are "a", "b", "c". The owner frees the
// pipeline.
TMemoryPipeline* NewPipeline(TComponent* aOwner, const std::string& aName, Integer aRows) {
  auto* p = new TMemoryPipeline(aOwner);
  p->SetName(aName);
  p->AddColumn("Name");
  for (Integer i = 0; i < aRows; ++i) p->AddRow({Variant(std::string(1, static_cast<char>('a' + i)))});
  return p;
}

// Records every handler call and every event id the pipeline sends, in order.
class TTrace {
 public:
  // Handlers and events write into the same log, so a trace proves their order relative to each
  // other: in the expected traces each handler name stands just before the id of its event.
  explicit TTrace(TppDataPipeline* p) {
    TppEventSet ids;
    // The ids lie in two separate ranges, the record events and the open and close events. An id
    // left out of the set would never reach the log.
    for (Integer id = evRecordPositionChange; id <= evLast; ++id) ids.Include(id);
    for (Integer id = evBeforeOpen; id <= evAfterClose; ++id) ids.Include(id);
    listener_.SetEventSet(ids);
    listener_.SetOnEventNotify([this](TObject*, TppCommunicator*, Integer id, TraParamList*) {
      log.push_back(std::to_string(id));
    });
    p->AddEventNotify(&listener_);
    // Builds a handler that logs its own name. It keeps just the pointer, which is enough because
    // the names are string literals.
    auto h = [this](const char* name) { return TNotifyEvent([this, name](TObject*) { log.push_back(name); }); };
    p->SetBeforeOpen(h("BeforeOpen"));
    p->SetAfterOpen(h("AfterOpen"));
    p->SetBeforeClose(h("BeforeClose"));
    p->SetAfterClose(h("AfterClose"));
    p->SetOnDataChange(h("OnDataChange"));
    p->SetOnFirst(h("OnFirst"));
    p->SetOnLast(h("OnLast"));
    p->SetOnNext(h("OnNext"));
    p->SetOnPrior(h("OnPrior"));
    p->SetOnRecordPositionChange(h("OnRecordPositionChange"));
    p->SetOnMasterRecordPositionChange(h("OnMasterRecordPositionChange"));
    p->SetOnTraversal(h("OnTraversal"));
    // This handler also takes a bookmark, so it does not fit the helper used for the others.
    p->SetOnGotoBookmark([this](TObject*, TppBookmark) { log.push_back("OnGotoBookmark"); });
  }
  // Empties the log while returning it, so every step is compared with its own entries only.
  std::vector<std::string> Take() { return std::exchange(log, {}); }
  std::vector<std::string> log;

 private:
  // Destroyed together with the trace, and by that it leaves the pipeline's listener list.
  TppCommunicator listener_{nullptr};
};

// One letter per flag in the fixed order F, L, N; an empty string means that none is set.
std::string Flags(const TppDataPipeline* p) {
  std::string s;
  if (p->GetFirstRecord()) s += "F";
  if (p->GetLastRecord()) s += "L";
  if (p->GetNoRecords()) s += "N";
  return s;
}

// The rows a traversal visits as the report engine walks them: flags
// cleared, First, then Next while not at the end.
std::string Visit(TMemoryPipeline* p, std::vector<Integer>* indexes = nullptr) {
  std::string rows;
  // Flags of an earlier traversal would otherwise take part in this one.
  p->SetFlags({});
  p->First();
  // The limit turns a traversal that never reports its end into a wrong result instead of a
  // hanging test.
  for (int guard = 0; !p->GetEOF() && guard < 100; ++guard) {
    // Each row adds its number, so the text can be read digit by digit only while there are at
    // most ten rows.
    rows += std::to_string(p->CurrentRow());
    // Taken before Next, so the index belongs to the row just added.
    if (indexes) indexes->push_back(p->GetRecordIndex());
    p->Next();
  }
  return rows;
}

using Trace = std::vector<std::string>;

// ---- event sequences ----------------------------------------------------------------------------

TEST(DataPipeline, EventSequencesOfOpenTraversalAndClose) {
  struct Step {
    const char* op;
    Trace trace;
    const char* flags;
    Integer recordIndex;
  };
  struct Case {
    Integer rows;
    bool currentRange;  // both range ends at a saved bookmark of row 1
    std::vector<Step> steps;
  };
  // These traces are shared by the cases below. Closing also reports a data change, between the
  // before and after notices, even for an empty pipeline.
  const Trace open = {"BeforeOpen", "130", "AfterOpen", "131"};
  const Trace close = {"BeforeClose", "132", "OnDataChange", "41", "AfterClose", "133"};
  const Trace move = {"OnDataChange", "41", "OnRecordPositionChange", "37", "OnNext", "43"};
  // What Next sends when no move is made: on an empty pipeline, when the end is already reached,
  // or when both range ends are the current record.
  const Trace onlyNext = {"OnNext", "43"};
  // With three rows the third Next finds nothing more: L is set and the index stays at 2, but the
  // full move trace is still sent, and only the fourth Next is silent about a move. Close clears
  // the flags and leaves the index. With no rows, Open already sets N, and First and Last send
  // nothing.
  const Case cases[] = {
      {0, false, {{"Open", open, "N", 0}, {"First", {}, "N", 0}, {"Next", onlyNext, "N", 0},
                  {"Last", {}, "N", 0}, {"Close", close, "", 0}}},
      {1, false, {{"Open", open, "F", 0},
                  {"First", {"OnRecordPositionChange", "37", "OnFirst", "42"}, "F", 0},
                  {"Next", move, "L", 0},
                  {"Last", {"OnRecordPositionChange", "37", "OnLast", "45"}, "L", 0},
                  {"Close", close, "", 0}}},
      {3, false, {{"Open", open, "F", 0},
                  {"First", {"OnRecordPositionChange", "37", "OnFirst", "42"}, "F", 0},
                  {"Next", move, "", 1},
                  {"Next", move, "", 2},
                  {"Next", move, "L", 2},
                  {"Next", onlyNext, "L", 2},
                  {"Last", {"OnRecordPositionChange", "37", "OnLast", "45"}, "L", 2},
                  {"Close", close, "", 2}}},
      {3, true, {{"Open", open, "F", 0},
                 {"First", {"OnGotoBookmark", "40", "OnRecordPositionChange", "37", "OnFirst", "42"}, "F", 0},
                 {"Next", onlyNext, "L", 0},
                 {"Close", close, "", 0}}},
  };
  for (const Case& c : cases) {
    TComponent root(nullptr);
    TMemoryPipeline* p = NewPipeline(&root, "plData", c.rows);
    TppBookmark saved = 0;
    // The range is set before the trace is attached, so whatever the setters send is not part of
    // the first step.
    if (c.currentRange) {
      saved = p->BookmarkOfRow(1);
      p->SetCurrentBookmark(saved);
      p->SetRangeBegin(rbCurrentRecord);
      p->SetRangeEnd(reCurrentRecord);
    }
    TTrace trace(p);
    for (const Step& s : c.steps) {
      const std::string op = s.op;
      if (op == "Open") p->Open();
      else if (op == "First") p->First();
      else if (op == "Next") p->Next();
      else if (op == "Last") p->Last();
      else p->Close();
      SCOPED_TRACE(std::to_string(c.rows) + " rows, " + op);
      EXPECT_EQ(trace.Take(), s.trace);
      EXPECT_EQ(Flags(p), s.flags);
      EXPECT_EQ(p->GetRecordIndex(), s.recordIndex);
    }
    // The bookmark was made for the test, which has to give it back itself.
    if (saved) p->FreeBookmark(saved);
  }
}

TEST(DataPipeline, TraversalNoticeAndSkipWhenNoRecordsAnnounceThemselves) {
  TComponent root(nullptr);
  TMemoryPipeline* p = NewPipeline(&root, "plData", 2);
  p->Open();
  // Attached after Open, so the log starts without the opening events.
  TTrace trace(p);
  p->DoOnTraversal();
  EXPECT_EQ(trace.Take(), (Trace{"OnTraversal", "39"}));
  // The flag is true by default; turning it off changes which records a traversal visits, so it is
  // reported as a data change.
  p->SetSkipWhenNoRecords(false);
  EXPECT_EQ(trace.Take(), (Trace{"OnDataChange", "41"}));
}

// ---- ranges and directions ------------------------------------------------------------------------

TEST(DataPipeline, EmptyPipelineHasNoRecordsAndBothEnds) {
  TComponent root(nullptr);
  TMemoryPipeline* p = NewPipeline(&root, "plData", 0);
  p->Open();
  p->First();
  // Both ends are reported at once, so a loop that runs until EOF never enters its body.
  EXPECT_TRUE(p->GetNoRecords());
  EXPECT_TRUE(p->GetBOF());
  EXPECT_TRUE(p->GetEOF());
  EXPECT_EQ(Visit(p), "");
}

TEST(DataPipeline, NegativeMoveByTraversesBackwardsWithGrowingRecordIndex) {
  TComponent root(nullptr);
  TMemoryPipeline* p = NewPipeline(&root, "plData", 3);
  // Going backwards, the range has to be turned round as well: it begins at the last record and
  // ends at the first.
  p->SetRangeBegin(rbLastRecord);
  p->SetRangeEnd(reFirstRecord);
  p->SetMoveBy(-1);
  p->Open();
  std::vector<Integer> indexes;
  EXPECT_EQ(Visit(p, &indexes), "210");
  // The index counts steps of the traversal, not rows: row 2 has index 0 and row 0 has index 2.
  EXPECT_EQ(indexes, (std::vector<Integer>{0, 1, 2}));
  // Prior goes back against the traversal: towards row 1, index down to 1.
  p->Prior();
  EXPECT_EQ(p->CurrentRow(), 1);
  EXPECT_EQ(p->GetRecordIndex(), 1);
}

TEST(DataPipeline, RangesEndWhereTheyShould) {
  struct Case {
    TppRangeBeginType begin;
    TppRangeEndType end;
    Integer endCount;
    Integer moveBy;
    Integer savedRow;  // -1: no saved bookmark
    const char* rows;
  };
  // The seven rows are numbered 0 to 6. Both ends belong to the range: first to saved row 2 gives
  // "012". A count includes the starting record, so count 2 from row 1 gives "12", and a count of
  // 9 simply ends with the data.
  const Case cases[] = {
      {rbFirstRecord, reLastRecord, 0, 1, -1, "0123456"},
      {rbFirstRecord, reCount, 5, 1, -1, "01234"},  // ends after five of seven
      {rbFirstRecord, reCount, 9, 1, -1, "0123456"},
      {rbCurrentRecord, reCurrentRecord, 0, 1, 3, "3"},
      {rbFirstRecord, reCurrentRecord, 0, 1, 2, "012"},
      {rbCurrentRecord, reLastRecord, 0, 1, 4, "456"},
      {rbCurrentRecord, reCount, 2, 1, 1, "12"},
      // Backwards the bookmark comparison turns round.
      {rbLastRecord, reCurrentRecord, 0, -1, 4, "654"},
      {rbCurrentRecord, reFirstRecord, 0, -1, 2, "210"},
  };
  for (const Case& c : cases) {
    TComponent root(nullptr);
    TMemoryPipeline* p = NewPipeline(&root, "plData", 7);
    // A bookmark value of 0 stands for none, here and in the check before it is freed.
    TppBookmark saved = c.savedRow >= 0 ? p->BookmarkOfRow(c.savedRow) : 0;
    p->SetCurrentBookmark(saved);
    p->SetRangeBegin(c.begin);
    p->SetRangeEnd(c.end);
    p->SetRangeEndCount(c.endCount);
    p->SetMoveBy(c.moveBy);
    p->Open();
    EXPECT_EQ(Visit(p), c.rows) << c.begin << "/" << c.end << " count " << c.endCount << " by " << c.moveBy;
    // Last must find the end of the range too, whichever way the range is limited and whichever
    // way it runs.
    p->Last();
    EXPECT_TRUE(p->GetLastRecord());
    if (saved) p->FreeBookmark(saved);
    // Checked after the test has freed its own bookmark, so anything left over would be one the
    // pipeline took during the traversal and did not return.
    EXPECT_EQ(p->OutstandingBookmarks(), 0);
  }
}

TEST(DataPipeline, LastWithACountBeyondTheRecordsStopsAtTheEndOfTheData) {
  TComponent root(nullptr);
  TMemoryPipeline* p = NewPipeline(&root, "plData", 3);
  p->SetRangeEnd(reCount);
  // Far more than the three records. Last has to stop when the data ends, at row 2 with a
  // traversal count of 3, instead of making a step for each number of the count.
  p->SetRangeEndCount(2000000000);
  p->Open();
  p->Last();
  EXPECT_EQ(p->CurrentRow(), 2);
  EXPECT_EQ(p->GetTraversalCount(), 3);
  EXPECT_TRUE(p->GetLastRecord());
}

TEST(DataPipeline, BothEndsCurrentNeverMoveTheDataSet) {
  TComponent root(nullptr);
  TMemoryPipeline* p = NewPipeline(&root, "plData", 4);
  const TppBookmark saved = p->BookmarkOfRow(2);
  p->SetCurrentBookmark(saved);
  p->SetRangeBegin(rbCurrentRecord);
  p->SetRangeEnd(reCurrentRecord);
  p->Open();
  p->First();
  EXPECT_FALSE(p->GetEOF());
  // Next makes no move here; it only marks the single record as done, which is why EOF changes
  // while the row stays 2.
  p->Next();
  EXPECT_EQ(p->CurrentRow(), 2);
  EXPECT_TRUE(p->GetEOF());
  p->Prior();
  EXPECT_EQ(p->CurrentRow(), 2);
  p->FreeBookmark(saved);
}

TEST(DataPipeline, RecordCountIsFixedWhenTheEndIsFirstSeen) {
  TComponent root(nullptr);
  TMemoryPipeline* p = NewPipeline(&root, "plData", 3);
  p->InitializeTraversal({p});
  p->Open();
  // The count is unknown, shown as -1, until a traversal has reached the end once.
  EXPECT_EQ(p->GetRecordCount(), -1);
  Visit(p);
  EXPECT_EQ(p->GetRecordCount(), 2);  // the record index the end was reached at
  p->First();
  // Going straight to the last record must give the same index that a walk record by record
  // arrives at.
  p->Last();
  EXPECT_EQ(p->GetRecordIndex(), 2);
}

TEST(DataPipeline, BookmarkListIsTraversedInItsOwnOrder) {
  TComponent root(nullptr);
  TMemoryPipeline* p = NewPipeline(&root, "plData", 5);
  const std::vector<TppBookmark> list = {p->BookmarkOfRow(3), p->BookmarkOfRow(0), p->BookmarkOfRow(4)};
  p->SetBookmarkList(list);
  p->Open();
  // The list alone decides the order: row 3, then row 0, then row 4, without regard to their
  // places in the data.
  EXPECT_EQ(Visit(p), "304");
  // The walk has run past the end of the list, so Prior comes back to the last entry and not to
  // the one before it.
  p->Prior();
  EXPECT_EQ(p->CurrentRow(), 4);
  p->Last();
  EXPECT_EQ(p->CurrentRow(), 4);
  // The list is taken from the pipeline before its bookmarks are freed, so the pipeline never
  // holds freed ones.
  p->ClearBookmarkList();
  for (TppBookmark b : list) p->FreeBookmark(b);
}

// ---- master and detail -------------------------------------------------------------------------------

struct MasterDetail {
  // Master 1 has two details, master 2 has none and master 3 has one, so record 2 shows whether
  // skipping works. AddLink is also what gives the detail its master, since the master is not set
  // separately.
  explicit MasterDetail(bool skipWhenNoRecords) {
    master = new TMemoryPipeline(&root);
    master->SetName("plMaster");
    master->AddColumn("Id", dtInteger);
    for (int id : {1, 2, 3}) master->AddRow({Variant(id)});
    detail = new TMemoryPipeline(&root);
    detail->SetName("plDetail");
    detail->AddColumn("MasterId", dtInteger);
    detail->AddColumn("Name");
    detail->AddRow({Variant(1), Variant("a")});
    detail->AddRow({Variant(1), Variant("b")});
    detail->AddRow({Variant(3), Variant("c")});
    detail->AddLink(master, "Id", "MasterId");
    detail->SetSkipWhenNoRecords(skipWhenNoRecords);
    const std::vector<TppDataPipeline*> all = {master, detail};
    master->InitializeTraversal(all);
    // Both pipelines get the full list, links and skip setting are in place beforehand, and
    // opening comes last.
    detail->InitializeTraversal(all);
    master->Open();
    detail->Open();
  }
  // Owns both pipelines; the two pointers below do not.
  TComponent root{nullptr};
  TMemoryPipeline* master;
  TMemoryPipeline* detail;
};

TEST(DataPipeline, MasterRecordsWithoutDetailsAreSkippedOnlyWhenTheDetailSaysSo) {
  struct Case {
    bool skip;
    const char* visited;  // master id: detail names
  };
  for (const Case& c : {Case{true, "1:ab 3:c "}, Case{false, "1:ab 2: 3:c "}}) {
    MasterDetail md(c.skip);
    // The master counts just those details that want it to skip, so a detail that does not skip
    // leaves it with nothing to ask.
    EXPECT_EQ(md.master->GetDetailCount(), c.skip ? 1 : 0);
    std::string visited;
    md.master->First();
    while (!md.master->GetEOF()) {
      visited += VarToStr(md.master->GetFieldValues("Id")) + ":";
      // The detail has to be started anew for each master record; its own end from the previous
      // round would otherwise stop the inner loop at once.
      md.detail->First();
      while (!md.detail->GetEOF()) {
        visited += md.detail->GetFieldAsString("Name");
        md.detail->Next();
      }
      visited += " ";
      md.master->Next();
    }
    EXPECT_EQ(visited, c.visited) << "SkipWhenNoRecords " << c.skip;
  }
}

TEST(DataPipeline, SkippingThroughABookmarkListStopsAtItsLastEntry) {
  MasterDetail md(true);
  // Rows 0 and 1 are the masters with Id 1 and 2. Row 2 does have a detail but is not in the list,
  // so skipping must not go on to it.
  const std::vector<TppBookmark> list = {md.master->BookmarkOfRow(0), md.master->BookmarkOfRow(1)};
  md.master->SetBookmarkList(list);
  md.master->SetFlags({});
  md.master->First();
  EXPECT_EQ(md.master->CurrentRow(), 0);
  md.master->Next();  // row 1 has no details and nothing follows it in the list
  EXPECT_EQ(md.master->CurrentRow(), 1);
  EXPECT_TRUE(md.master->GetDataTraversed());
  md.master->ClearBookmarkList();
  for (TppBookmark b : list) md.master->FreeBookmark(b);
}

TEST(DataPipeline, DetailHearsTheMasterMoveAfterFollowingIt) {
  MasterDetail md(true);
  // Listens to the detail alone, so what the master sends about its own move does not appear in
  // the trace.
  TTrace trace(md.detail);
  md.master->First();
  EXPECT_EQ(trace.Take(), (Trace{"OnDataChange", "41", "OnMasterRecordPositionChange", "38"}));
}

TEST(DataPipeline, MasterCyclesAreRefused) {
  TComponent root(nullptr);
  TMemoryPipeline* a = NewPipeline(&root, "plA", 0);
  TMemoryPipeline* b = NewPipeline(&root, "plB", 0);
  TMemoryPipeline* c = NewPipeline(&root, "plC", 0);
  // Builds the chain a, b, c, with a at the top.
  b->SetMasterDataPipeline(a);
  c->SetMasterDataPipeline(b);
  struct Case {
    TMemoryPipeline* pipeline;
    TMemoryPipeline* master;
    TMemoryPipeline* expected;
  };
  // A refused master leaves the old one in place: b stays under a when c is offered. For a, null
  // is simply what it had before.
  const Case cases[] = {
      {a, a, nullptr},  // itself
      {a, b, nullptr},  // its own detail
      {a, c, nullptr},  // a detail further down the chain
      {b, c, a},
  };
  for (const Case& k : cases) {
    k.pipeline->SetMasterDataPipeline(k.master);
    EXPECT_EQ(k.pipeline->GetMasterDataPipeline(), k.expected)
        << k.pipeline->GetName() << " <- " << k.master->GetName();
  }
}

TEST(DataPipeline, LeavingOrLosingTheMasterFreesTheLinks) {
  MasterDetail md(true);
  TMemoryPipeline* other = NewPipeline(&md.root, "plOther", 1);
  EXPECT_EQ(md.detail->GetLinkCount(), 1);
  // Links belong to one pair of pipelines, so changing the master frees them. The detail must also
  // leave the old master's detail list and its event listeners.
  md.detail->SetMasterDataPipeline(other);
  EXPECT_EQ(md.detail->GetLinkCount(), 0);
  EXPECT_EQ(md.master->GetDetailCount(), 0);  // the old master forgets it
  EXPECT_EQ(md.master->GetEventListenerCount(), 0);

  md.detail->AddLink(other, "Name", "Name");
  // The detail learns of the end of its master and drops both the pointer and the links that refer
  // to it.
  other->Free();
  EXPECT_EQ(md.detail->GetMasterDataPipeline(), nullptr);
  EXPECT_EQ(md.detail->GetLinkCount(), 0);
}

TEST(DataPipeline, FreedDetailLeavesTheMastersDetailList) {
  MasterDetail md(true);
  ASSERT_EQ(md.master->GetDetailCount(), 1);
  // Goes before the master does. A stale entry would make the following First ask an object that
  // is gone.
  md.detail->Free();
  EXPECT_EQ(md.master->GetDetailCount(), 0);
  md.master->First();  // no detail left to ask
  EXPECT_TRUE(md.master->GetFirstRecord());
}

// ---- fields ----------------------------------------------------------------------------------------------

TEST(DataPipeline, FieldValuesStandInForMissingValuesByDataType) {
  struct Case {
    TppDataType type;
    Variant stored;
    TVarType expectedType;
    std::string expectedText;
  };
  // Null and unset values are replaced according to the field's type: False for booleans, integer
  // 0 for numbers and dates, empty text for strings and memos. BLOB and graphic fields pass the
  // stored value through, so null stays null and unset stays unset. The last row shows that a real
  // value is not replaced.
  const Case cases[] = {
      {dtBoolean, Null(), varBoolean, "False"},     {dtDate, Variant(), varInteger, "0"},
      {dtCurrency, Null(), varInteger, "0"},        {dtInteger, Null(), varInteger, "0"},
      {dtLongint, Variant(), varInteger, "0"},      {dtString, Null(), varString, ""},
      {dtChar, Variant(), varString, ""},           {dtMemo, Null(), varString, ""},
      {dtBLOB, Null(), varNull, ""},                {dtGraphic, Variant(), varEmpty, ""},
      {dtInteger, Variant(7), varInteger, "7"},
  };
  for (const Case& c : cases) {
    TComponent root(nullptr);
    auto* p = new TMemoryPipeline(&root);
    p->AddColumn("Value", c.type);
    p->AddRow({c.stored});
    auto* field = new TppField(&root);
    field->SetFieldName("Value");
    // The column is called "Value" but is read as "Shown", so the value must be found by way of
    // the alias.
    field->SetFieldAlias("Shown");
    field->SetParent(p);
    p->Open();
    const Variant v = p->GetFieldValues("Shown");
    EXPECT_EQ(VarType(v), c.expectedType) << c.type;
    EXPECT_EQ(VarToStr(v), c.expectedText) << c.type;
  }
}

TEST(DataPipeline, IndexOfFieldNameIgnoresCase) {
  TComponent root(nullptr);
  auto* p = new TMemoryPipeline(&root);
  p->AddColumn("Id");
  p->AddColumn("Name");
  // Answers the position of the column, counted from 0, and -1 for a name that is not there.
  EXPECT_EQ(p->IndexOfFieldName("NAME"), 1);
  EXPECT_EQ(p->IndexOfFieldName("Price"), -1);
}

TEST(Field, WithoutPipelineAnswersEmptyValues) {
  TppField field(nullptr);
  // With no pipeline to ask, each getter answers the neutral value of its type, and the value
  // counts as null.
  EXPECT_EQ(field.GetAsDouble(), 0);
  EXPECT_EQ(field.GetAsPicture(), nullptr);
  EXPECT_EQ(field.GetAsString(), "");
  EXPECT_TRUE(field.GetIsNull());
  EXPECT_TRUE(VarIsEmpty(field.GetValue()));
  EXPECT_EQ(field.GetDataPipeline(), nullptr);
}

TEST(Field, ReadsItsValueThroughThePipeline) {
  TComponent root(nullptr);
  auto* p = new TMemoryPipeline(&root);
  p->AddColumn("Price", dtDouble);
  p->AddRow({Variant(2.5)});
  auto* field = new TppField(&root);
  field->SetFieldName("Price");
  // The parent is the pipeline the field reads from. No alias was set, so it is the same as the
  // field name.
  field->SetParent(p);
  p->Open();
  EXPECT_EQ(field->GetDataPipeline(), p);
  // 2.5 has an exact binary form, so the comparison needs no tolerance.
  EXPECT_EQ(field->GetAsDouble(), 2.5);
  EXPECT_EQ(field->GetAsString(), "2.5");
  EXPECT_FALSE(field->GetIsNull());
  EXPECT_EQ(field->GetValue().AsDouble(), 2.5);
}

TEST(Field, DataTypeTheOwningPipelineDoesNotSupportIsRefused) {
  TComponent root(nullptr);
  auto* p = new TMemoryPipeline(&root);
  // Makes the pipeline answer no for this one type; the field has to ask it before accepting the
  // value.
  p->Unsupport(dtGraphic);
  auto* field = new TppField(&root);
  field->SetParent(p);
  try {
    field->SetDataType(dtGraphic);
    FAIL() << "no error";
  } catch (const EInvalidPropertyError& e) {
    // The message names the actual class of the pipeline, not its base class.
    EXPECT_EQ(e.Message(), "DataType not supported by TMemoryPipeline");
  }
  // The error comes before the value is stored, so the field keeps its initial type.
  EXPECT_EQ(field->GetDataType(), dtString);
  field->SetDataType(dtMemo);
  EXPECT_EQ(field->GetDataType(), dtMemo);
  TppField loose(nullptr);
  loose.SetDataType(dtGraphic);  // no pipeline to ask
  EXPECT_EQ(loose.GetDataType(), dtGraphic);
}

TEST(Field, AliasFollowsTheNameOnlyWhileTheyAreEqual) {
  struct Case {
    const char* alias;
    const char* name;
    const char* newName;
    const char* expectedAlias;
  };
  const Case cases[] = {
      {"", "", "Price", "Price"},
      {"Price", "Price", "Cost", "Cost"},
      {"Shown", "Price", "Cost", "Shown"},
  };
  for (const Case& c : cases) {
    TppField f(nullptr);
    f.SetFieldAlias(c.alias);
    f.SetFieldName(c.name);
    // Setting the name may have moved the alias along, so the alias is set once more to make the
    // starting pair certain.
    f.SetFieldAlias(c.alias);
    // Now the rule applies: "Price" with alias "Price" carries the alias to "Cost", while the
    // alias "Shown" stays.
    f.SetFieldName(c.newName);
    EXPECT_EQ(f.GetFieldAlias(), c.expectedAlias) << c.alias << "/" << c.name;
    EXPECT_EQ(f.GetFieldName(), c.newName);
  }
}

TEST(Field, MandatoryAndShowAllValuesAreNeverBothSet) {
  struct Case {
    bool mandatoryFirst;
    bool mandatory, showAll;       // set in that order
    bool expMandatory, expShowAll;
  };
  // Setting one flag to true clears the other, so the later one wins; setting a flag to false
  // leaves the other alone. The first two rows differ in order only and end the opposite way.
  const Case cases[] = {
      {true, true, true, false, true},   {false, true, true, true, false},
      {true, true, false, true, false},  {false, false, true, false, true},
  };
  for (const Case& c : cases) {
    TppField f(nullptr);
    if (c.mandatoryFirst) {
      f.SetMandatory(c.mandatory);
      f.SetShowAllValues(c.showAll);
    } else {
      f.SetShowAllValues(c.showAll);
      f.SetMandatory(c.mandatory);
    }
    EXPECT_EQ(f.GetMandatory(), c.expMandatory);
    EXPECT_EQ(f.GetShowAllValues(), c.expShowAll);
  }
}

TEST(Field, AssignCopiesEveryPublishedValueAndIsEqualComparesThem) {
  TComponent root(nullptr);
  auto* p = new TMemoryPipeline(&root);
  auto* q = new TMemoryPipeline(&root);
  auto* source = new TppField(&root);
  source->SetParent(p);
  source->SetFieldName("Price");
  source->SetFieldAlias("Cost");
  source->SetDataType(dtCurrency);
  source->SetSortType(soDescending);
  source->SetSearchOrder(3);
  source->SetTableName("Parts");
  source->SetShowAllValues(true);
  source->SetAlignment(taCenter);
  auto* other = new TppField(&root);
  // Joins q before the copy does, so it starts at position 0 and the copy at 1. The comparisons
  // below depend on this order.
  other->SetParent(q);
  auto* copy = new TppField(&root);
  copy->SetParent(q);

  EXPECT_FALSE(copy->IsEqual(source));
  // The source is at position 0 in its own pipeline. Taking that over moves the copy to the front
  // of q and pushes the other field back.
  copy->Assign(source);
  EXPECT_EQ(copy->GetPosition(), 0);  // Position is copied too
  EXPECT_TRUE(copy->IsEqual(source));
  EXPECT_EQ(copy->GetFieldAlias(), "Cost");
  EXPECT_EQ(copy->GetDataType(), dtCurrency);
  EXPECT_FALSE(other->IsEqual(source));
  other->Assign(source);  // takes position 0 from the copy
  EXPECT_TRUE(other->IsEqual(source));
  EXPECT_FALSE(copy->IsEqual(source));  // the same values at another position
  // One differing value, here the table alias, is enough to make the fields unequal.
  source->SetTableAlias("P");
  EXPECT_FALSE(other->IsEqual(source));
}

// ---- abstract operations ------------------------------------------------------------------------------

TEST(DataPipeline, BaseRaisesAbstractErrorForDataAccessOnly) {
  TComponentPtr<TppDataPipeline> base(new TppDataPipeline(nullptr));
  EXPECT_THROW(base->First(), EAbstractError);
  EXPECT_THROW(base->Open(), EAbstractError);
  EXPECT_THROW(base->GetBookmark(), EAbstractError);
  EXPECT_THROW(base->IsDataTypeSupported(dtString), EAbstractError);
  EXPECT_THROW(base->LinkedMoveBy(1), EAbstractError);
  // The base class compares bookmarks as plain numbers: 5 comes before 9, so the answer is -1.
  EXPECT_EQ(base->CompareBookmarks(5, 9), -1);
  EXPECT_EQ(base->CompareBookmarks(9, 9), 0);
  // The remaining operations have harmless defaults: Locate finds nothing, there is no SQL object,
  // and Edit and Post return without an error.
  EXPECT_FALSE(base->Locate("Id", Variant(1), {}));
  EXPECT_EQ(base->GetSQL(), nullptr);
  base->Edit();
  base->Post();
  // It streams.
  TMemoryStream s;
  // Writing must not reach any of the data access methods, which would raise here.
  EXPECT_NO_THROW(WriteComponent(s, base.get()));
}

// ---- streaming ----------------------------------------------------------------------------------------

TEST(DataPipeline, StreamsFieldsLinksAndTheMastersName) {
  RegisterTestClasses();
  std::string binary;
  {
    // This host ends with the block, so what is read later can come from the binary data alone.
    TPipelineHost host(nullptr);
    host.SetName("Host");
    TMemoryPipeline* master = NewPipeline(&host, "plMaster", 0);
    TMemoryPipeline* detail = NewPipeline(&host, "plDetail", 0);
    auto* field = new TppField(&host);
    field->SetName("fldName");
    field->SetFieldName("Name");
    field->SetDataType(dtMemo);
    // Owned by the host but placed in the pipeline, so the pipeline writes the field and reading
    // has to put it back there.
    field->SetParent(detail);
    TppMasterFieldLink* link = detail->AddLink(master, "Id", "MasterId");
    link->SetName("lnkId");
    binary = BinaryOf(&host);
  }
  const std::string text = BinaryToCrLfText(binary);
  // The master is stored as a component name in a text property, which is why a separate step has
  // to resolve it after reading.
  EXPECT_NE(text.find("MasterDataPipelineName = 'plMaster'"), std::string::npos) << text;
  EXPECT_NE(text.find("object fldName: TppField"), std::string::npos) << text;
  EXPECT_NE(text.find("DataType = dtMemo"), std::string::npos) << text;
  // Only other values than the defaults are written, except the two
  // collation settings of a link that always are.
  EXPECT_EQ(text.find("FieldLength"), std::string::npos) << text;
  EXPECT_NE(text.find("GuidCollationType = gcString"), std::string::npos) << text;
  EXPECT_NE(text.find("DetailSortOrder = soAscending"), std::string::npos) << text;
  // The value is part of the search text because "CollationType" alone also occurs within
  // "GuidCollationType", which is written.
  EXPECT_EQ(text.find("CollationType = ctANSI"), std::string::npos) << text;

  TPipelineHost host(nullptr);
  ReadBinary(binary, &host);
  auto* master = dynamic_cast<TMemoryPipeline*>(host.FindComponent("plMaster"));
  auto* detail = dynamic_cast<TMemoryPipeline*>(host.FindComponent("plDetail"));
  ASSERT_TRUE(master && detail);
  ASSERT_EQ(detail->GetFieldCount(), 1);
  EXPECT_EQ(detail->GetField(0)->GetFieldName(), "Name");
  EXPECT_EQ(detail->GetField(0)->GetDataType(), dtMemo);
  ASSERT_EQ(detail->GetLinkCount(), 1);
  EXPECT_EQ(detail->GetLink(0)->GetMasterFieldName(), "Id");
  EXPECT_EQ(detail->GetLink(0)->GetDetailFieldName(), "MasterId");
  // The master is taken by name after loading.
  EXPECT_EQ(detail->GetMasterDataPipeline(), nullptr);
  EXPECT_EQ(detail->GetMasterDataPipelineName(), "plMaster");
  // Owned by the host, so the list built for it finds the host's pipelines, the master among them.
  auto* report = new TComponent(&host);
  TppDataPipelineList list(report);
  // Looks the stored name up in the list and sets the pipeline found as master.
  detail->ResolveMasterDataPipeline(&list);
  EXPECT_EQ(detail->GetMasterDataPipeline(), master);
}

TEST(DataPipeline, LegacyOnCloseAndOnOpenBecomeTheAfterHandlers) {
  RegisterTestClasses();
  const std::string text =
      "object Host: TPipelineHost\n"
      "  object plData: TMemoryPipeline\n"
      "    OnClose = PipelineClosed\n"
      "    OnOpen = PipelineClosed\n"
      "  end\n"
      "end\n";
  TPipelineHost host(nullptr);
  ReadBinary(TextToBinary(text), &host);
  auto* p = dynamic_cast<TMemoryPipeline*>(host.FindComponent("plData"));
  ASSERT_NE(p, nullptr);
  p->Open();
  // One call for one opening: the old handler is bound to one notice, not to both the one before
  // and the one after.
  EXPECT_EQ(host.closedCalls, 1);
  p->Close();
  EXPECT_EQ(host.closedCalls, 2);
}

TEST(Field, LegacyVisibleIsReadAndDropped) {
  RegisterTestClasses();
  const std::string text =
      "object Host: TPipelineHost\n"
      "  object plData: TMemoryPipeline\n"
      "    object fldId: TppField\n"
      "      FieldName = 'Id'\n"
      "      Visible = False\n"
      "    end\n"
      "  end\n"
      "end\n";
  TPipelineHost host(nullptr);
  ReadBinary(TextToBinary(text), &host);
  auto* p = dynamic_cast<TMemoryPipeline*>(host.FindComponent("plData"));
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->GetFieldCount(), 1);
  // The name before the dropped property is kept, and reading goes on to the end of both objects.
  EXPECT_EQ(p->GetField(0)->GetFieldName(), "Id");
}

TEST(DataPipeline, UserNameTakenWhileReadingIsKeptAsPending) {
  TComponent owner(nullptr);
  TMemoryPipeline* first = NewPipeline(&owner, "plFirst", 0);
  first->SetUserName("Orders");
  TMemoryPipeline* second = NewPipeline(&owner, "plSecond", 0);
  // While reading, a taken name is still made unique, but the name that was wanted is remembered
  // as well: "Orders1" in use, "Orders" pending.
  second->SetReadingState(true);
  second->SetUserName("Orders");
  second->SetReadingState(false);
  EXPECT_EQ(second->GetUserName(), "Orders1");
  EXPECT_EQ(second->GetPendingUserName(), "Orders");
  second->SetUserName("Invoices");  // outside reading the pending name stays
  EXPECT_EQ(second->GetPendingUserName(), "Orders");
}

// ---- pipeline lists ----------------------------------------------------------------------------------

TEST(DataPipelineList, ListsVisiblePipelinesAndFindsThemByComponentName) {
  TComponent owner(nullptr);
  TMemoryPipeline* orders = NewPipeline(&owner, "plOrders", 0);
  orders->SetUserName("Customers");  // listed under this, found by its Name
  TMemoryPipeline* hidden = NewPipeline(&owner, "plHidden", 0);
  hidden->SetVisible(false);
  // The list is made for a component and looks through that component's owner, so the report must
  // be owned beside the pipelines.
  auto* report = new TComponent(&owner);
  TppDataPipelineList list(report);
  ASSERT_EQ(list.GetCount(), 1);
  EXPECT_EQ(list.Get(0), "Customers");
  EXPECT_EQ(list.GetItems(0), orders);
  // Component names are matched without regard to case; the user name, though shown in the list,
  // is not searched.
  EXPECT_EQ(list.FindByName("PLORDERS"), orders);
  EXPECT_EQ(list.FindByName("Customers"), nullptr);
  EXPECT_EQ(list.FindByName("plHidden"), nullptr);
  // Add leaves out a pipeline that is not visible and one that is already listed, so the count
  // stays 1.
  list.Add(hidden);
  list.Add(orders);
  EXPECT_EQ(list.GetCount(), 1);

  // Without a component there is no owner to look through, and the list is simply empty.
  TppDataPipelineList none(nullptr);
  EXPECT_EQ(none.GetCount(), 0);
}

TEST(DataPipelineList, OnlyTheMainThreadLooksIntoTheScreensForms) {
  // Installs the window user interface for this test only; the scope ends with it.
  TppUserInterfaceScope onScreen(ppWindowUserInterface());
  TComponent owner(nullptr);
  NewPipeline(&owner, "plOwn", 0);
  auto* report = new TComponent(&owner);
  // The form is not owned by the report's owner, so its pipeline can be found only by going
  // through the forms on the screen.
  TComponentPtr<TForm> form(new TForm(nullptr));
  NewPipeline(form.get(), "plOnForm", 0);

  TppDataPipelineList onMain(report);
  EXPECT_NE(onMain.FindByName("plOnForm"), nullptr);
  EXPECT_NE(onMain.FindByName("plOwn"), nullptr);

  // Filled by the worker and read after the join, so the two threads never use it at the same
  // time. The comparison is left to the main thread.
  std::vector<std::string> seen;
  // A background print run must not touch the forms either.
  std::thread worker([&] {
    ppIncBackgroundPrintCount();
    // Lowers the count again however the block is left, so an exception cannot leave later code
    // counted as background printing.
    const ScopeExit done([] { ppDecBackgroundPrintCount(); });
    TppDataPipelineList inBackground(report);
    for (Integer i = 0; i < inBackground.GetCount(); ++i) seen.push_back(inBackground.GetItems(i)->GetName());
  });
  worker.join();
  EXPECT_EQ(seen, (std::vector<std::string>{"plOwn"}));
}

// ---- script bridge -------------------------------------------------------------------------------------

TEST(DataPipelineRTTI, DescribesReadsWritesAndInvokes) {
  MasterDetail md(true);
  TMemoryPipeline* p = md.detail;
  auto* field = new TppField(&md.root);
  field->SetFieldName("Name");
  field->SetFieldAlias("Shown");
  field->SetParent(p);
  // The detail follows its master, so the master is positioned first; p then stands on the row
  // named "a".
  md.master->First();
  p->First();

  const TraRTTI* w = TraRTTIClassRegistry::FindRTTIClass(p->ClassType());
  // p is a TMemoryPipeline, which has no description of its own, so the lookup must arrive at the
  // one of its base class.
  ASSERT_EQ(w, ppRTTIInstance<TraTppDataPipelineRTTI>());

  struct Read {
    const char* name;
    TraValue value;
  };
  // Property names are matched without regard to case, hence "bof" beside "EOF". The typed
  // literals and casts matter because a TraValue compares equal only if it holds the same type. A
  // missing DataView is read successfully as a null object.
  const Read reads[] = {
      {"Active", true}, {"bof", true}, {"EOF", false}, {"NoRecords", false}, {"FirstRecord", true},
      {"TraversalCount", Integer{0}}, {"FieldCount", Integer{1}}, {"LinkCount", Integer{1}},
      {"MasterDataPipeline", static_cast<TObject*>(md.master)}, {"SkipWhenNoRecords", true},
      {"DataView", static_cast<TObject*>(nullptr)},
  };
  for (const Read& r : reads) {
    TraValue v;
    ASSERT_TRUE(w->ReadPropertyValue(p, r.name, v)) << r.name;
    EXPECT_TRUE(v == r.value) << r.name;
  }
  EXPECT_TRUE(w->WritePropertyValue(p, "Visible", TraValue(false)));
  EXPECT_FALSE(p->GetVisible());
  // A read-only property is refused by returning false, not by an exception.
  EXPECT_FALSE(w->WritePropertyValue(p, "EOF", TraValue(true)));

  TraMemberDescriptor d;
  ASSERT_TRUE(w->DescribeMember(p->ClassType(), "OnDataChange", d));
  EXPECT_EQ(d.EventId, evDataChange);
  // An empty name asks for the default indexed property, and the description gives its real name.
  ASSERT_TRUE(w->DescribeMember(p->ClassType(), "", d));
  EXPECT_TRUE(d.IsArrayProperty);
  EXPECT_EQ(d.Name, "FieldValues");
  TStringList events;
  w->ListEventNames(p->ClassType(), &events);
  // The same thirteen handlers that TTrace installs.
  EXPECT_EQ(events.GetCount(), 13);

  // The default indexed property answers FieldValues.
  std::unique_ptr<TraParamList> params = w->CreateParamList("");
  std::string name = "Shown";
  Variant result;
  // Parameters are bound by address: the argument comes first and the result after it. The
  // variables must live until the call has been made.
  params->BindParam(0, &name);
  params->BindParam(1, &result);
  ASSERT_TRUE(w->InvokeMethod(p, "", params.get()));
  EXPECT_EQ(VarToStr(result), "a");

  params = w->CreateParamList("Fields");
  Integer index = 0;
  TppField* got = nullptr;
  params->BindParam(0, &index);
  params->BindParam(1, &got);
  ASSERT_TRUE(w->InvokeMethod(p, "Fields", params.get()));
  EXPECT_EQ(got, field);

  params = w->CreateParamList("IsLinked");
  bool linked = false;
  // This method takes no argument, so its result is parameter 0.
  params->BindParam(0, &linked);
  ASSERT_TRUE(w->InvokeMethod(p, "IsLinked", params.get()));
  EXPECT_TRUE(linked);
  // With neither argument nor result there is nothing to bind, and a null list is accepted.
  ASSERT_TRUE(w->InvokeMethod(p, "FreeLinks", nullptr));
  EXPECT_EQ(p->GetLinkCount(), 0);
}

TEST(FieldRTTI, ReadsValuesThroughThePipelineAndWritesNone) {
  TComponent root(nullptr);
  auto* p = new TMemoryPipeline(&root);
  p->AddColumn("Price", dtDouble);
  p->AddRow({Variant(4.0)});
  auto* field = new TppField(&root);
  field->SetFieldName("Price");
  field->SetParent(p);
  p->Open();
  const TraRTTI* w = TraRTTIClassRegistry::FindRTTIClass(field->ClassType());
  ASSERT_EQ(w, ppRTTIInstance<TraTppFieldRTTI>());
  TraValue v;
  ASSERT_TRUE(w->ReadPropertyValue(field, "AsDouble", v));
  // std::get throws if the value holds another type, so this checks the type of the answer along
  // with the number.
  EXPECT_EQ(std::get<Double>(v), 4.0);
  ASSERT_TRUE(w->ReadPropertyValue(field, "AsString", v));
  EXPECT_EQ(std::get<std::string>(v), "4");
  ASSERT_TRUE(w->ReadPropertyValue(field, "IsNull", v));
  EXPECT_FALSE(std::get<bool>(v));
  ASSERT_TRUE(w->ReadPropertyValue(field, "DataPipeline", v));
  // The pipeline comes back as a plain TObject pointer, the form in which object properties are
  // passed.
  EXPECT_EQ(std::get<TObject*>(v), p);
  // AsString can be read but not written; the attempt returns false.
  EXPECT_FALSE(w->WritePropertyValue(field, "AsString", TraValue(std::string("x"))));
  TraMemberDescriptor d;
  ASSERT_TRUE(w->DescribeMember(field->ClassType(), "AsPicture", d));
  EXPECT_EQ(d.DataType, rkObject);
  EXPECT_TRUE(d.ReadOnly);
}

}  // namespace
