// The support of data-driven report tests: pipelines whose columns have
// fields a data-aware component finds, pipelines that fail at opening or in
// the middle of their records, one whose records never end, a layout whose
// pipeline names resolve to the pipelines of its owner, and the check that no
// bookmark is left out.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/graphics/GuiSystem.h"
#include "report/generation/core/ppBands.h"
#include "report/generation/printables/ppMemo.h"
#include "report/generation/report/ppReport.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/devices/ppDevice.h"
#include "report/output/printers/ppPrinterSetup.h"
#include "tests/report/generation/DataLayoutSupport.h"

namespace {

std::string LayoutText(const std::string& aFile) { return TestDataText("generation/" + aFile); }

class DataLayoutSupport : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiSystem();
    ppSetScreenResolutionProvider([] { return 96; });
    for (TClass c : {TppReport::StaticClass(), TppDetailBand::StaticClass(), TppDBMemo::StaticClass()}) (void)c;
    owner = new TComponent(nullptr);
    owner->SetName("Form1");
  }
  void TearDown() override {
    // The report before the pipelines it points at, the pipelines with the
    // owner (their destructors check the bookmarks).
    if (device) device->Free();
    if (report) report->Free();
    owner->Free();
    ppSetScreenResolutionProvider(nullptr);
  }

  // Customers 1 and 2; orders of customer 1: O1 and O2.
  void MakeCustomersAndOrders() {
    customers = NewDataPipeline(owner, "plCustomers", {{"CustNo", dtInteger}, {"Name"}},
                                {{Variant(1), Variant(std::string("Alpha"))},
                                 {Variant(2), Variant(std::string("Beta"))}});
    orders = NewDataPipeline(owner, "plOrders", {{"CustNo", dtInteger}, {"OrderNo"}, {"Amount", dtCurrency}},
                             {{Variant(1), Variant(std::string("O1")), Variant(10.5)},
                              {Variant(1), Variant(std::string("O2")), Variant(20.0)}});
  }

  TComponent* owner = nullptr;
  TppReport* report = nullptr;
  TppDevice* device = nullptr;
  TMemoryPipeline* customers = nullptr;
  TMemoryPipeline* orders = nullptr;
};

// The visited values of column aColumn from the first record on, at most aMax.
std::vector<std::string> Walk(TMemoryPipeline* p, const std::string& aColumn, int aMax = 100) {
  std::vector<std::string> seen;
  p->First();
  while (!p->GetEOF() && static_cast<int>(seen.size()) < aMax) {
    seen.push_back(p->GetFieldAsString(aColumn));
    p->Next();
  }
  return seen;
}

}  // namespace

// Every column has a field of its name and type that reads the current record;
// a column that already has a field gets no second one.
TEST_F(DataLayoutSupport, PipelineColumnsHaveFieldsThatReadTheCurrentRecord) {
  MakeCustomersAndOrders();
  ASSERT_EQ(orders->GetFieldCount(), 3);
  const struct {
    const char* name;
    TppDataType type;
  } expected[] = {{"CustNo", dtInteger}, {"OrderNo", dtString}, {"Amount", dtCurrency}};
  for (Integer i = 0; i < 3; ++i) {
    EXPECT_EQ(orders->GetField(i)->GetFieldName(), expected[i].name);
    EXPECT_EQ(orders->GetField(i)->GetDataType(), expected[i].type);
    EXPECT_EQ(orders->GetField(i)->GetDataPipeline(), orders);
  }
  orders->Open();
  TppField* amount = orders->GetFieldForAlias("Amount");
  ASSERT_NE(amount, nullptr);
  EXPECT_EQ(amount->GetAsDouble(), 10.5);
  orders->Next();
  EXPECT_EQ(amount->GetAsDouble(), 20.0);
  EXPECT_EQ(orders->GetField(1)->GetAsString(), "O2");
  orders->CreateFields();
  EXPECT_EQ(orders->GetFieldCount(), 3);
}

// The layout's pipeline names (report, detail band, data-aware memo) resolve
// to the owner's pipelines; AutoStop is read as the layout says.
TEST_F(DataLayoutSupport, LayoutPipelineNamesResolveToTheOwnersPipelines) {
  MakeCustomersAndOrders();
  report = ReadLayoutWithPipelines(LayoutText("data-pipelines.txt"), {customers, orders});
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(report->Owner(), owner);
  EXPECT_EQ(report->GetName(), "ppReport1");
  EXPECT_FALSE(report->GetAutoStop());
  EXPECT_EQ(report->GetDataPipeline(), customers);
  ASSERT_NE(report->GetDetailBand(), nullptr);
  EXPECT_EQ(report->GetDetailBand()->GetDataPipeline(), orders);
  auto* memo = dynamic_cast<TppDBMemo*>(owner->FindComponent("ppDBMemo1"));
  ASSERT_NE(memo, nullptr);
  EXPECT_EQ(memo->GetDataPipeline(), orders);
  // While printing, a data-aware object is valid only when its pipeline has
  // a field of its data field's name.
  orders->Open();
  report->SetPrinting(true);
  EXPECT_TRUE(memo->IsDataValid());
  report->SetPrinting(false);
}

// Without fields (a bare pipeline) the same memo is not valid while printing:
// the reason the pipelines here are made with fields.
TEST_F(DataLayoutSupport, BarePipelineLeavesADataAwareObjectInvalid) {
  auto* bare = new TMemoryPipeline(owner);
  bare->SetName("plOrders");
  bare->AddColumn("OrderNo");
  bare->AddRow({Variant(std::string("O1"))});
  customers = NewDataPipeline(owner, "plCustomers", {{"CustNo", dtInteger}}, {{Variant(1)}});
  report = ReadLayoutWithPipelines(LayoutText("data-pipelines.txt"), {customers, bare});
  auto* memo = dynamic_cast<TppDBMemo*>(owner->FindComponent("ppDBMemo1"));
  ASSERT_NE(memo, nullptr);
  bare->Open();
  report->SetPrinting(true);
  EXPECT_FALSE(memo->IsDataValid());
  report->SetPrinting(false);
}

// Pipelines of no owner, of two owners or without a name, and a layout that
// cannot be read: a clear error, and no report is left in the owner.
TEST_F(DataLayoutSupport, ReadingRefusesBadPipelinesAndBadLayouts) {
  MakeCustomersAndOrders();
  TComponent other(nullptr);
  auto* foreign = NewDataPipeline(&other, "plForeign", {{"Name"}});
  auto* unnamed = NewDataPipeline(owner, "", {{"Name"}});
  const Integer before = owner->ComponentCount();
  const std::string layout = LayoutText("data-pipelines.txt");
  EXPECT_THROW(ReadLayoutWithPipelines(layout, {}), Exception);
  EXPECT_THROW(ReadLayoutWithPipelines(layout, {customers, foreign}), Exception);
  EXPECT_THROW(ReadLayoutWithPipelines(layout, {unnamed}), Exception);
  EXPECT_ANY_THROW(ReadLayoutWithPipelines("object ppReport1: TppReport\n  NoSuchProperty = 1\nend\n", {customers}));
  EXPECT_EQ(owner->ComponentCount(), before);
}

// A pipeline that fails to open: the report's generation ends with the
// engine's open error naming the pipeline and the data set's message.
TEST_F(DataLayoutSupport, FailingOpenEndsGenerationWithTheEnginesError) {
  MakeCustomersAndOrders();
  customers->SetUserName("plCustomers");
  customers->FailOpen("disk gone");
  EXPECT_THROW(customers->Open(), Exception);
  EXPECT_FALSE(customers->GetActive());
  report = ReadLayoutWithPipelines(LayoutText("data-pipelines.txt"), {customers, orders});
  device = new TppDevice(nullptr);
  device->SetPublisher(report->GetPublisher());
  try {
    report->PrintToDevices();
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Cannot generate report.\n\nplCustomers: Could not open DataSet.\n\ndisk gone");
  }
}

// A pipeline that stays closed without an error.
TEST_F(DataLayoutSupport, PipelineCanStayClosedOnOpen) {
  MakeCustomersAndOrders();
  customers->StayClosedOnOpen();
  EXPECT_NO_THROW(customers->Open());
  EXPECT_FALSE(customers->GetActive());
  EXPECT_TRUE(customers->GetEOF());
}

// A move onto record k raises and leaves the data set on the record before;
// the records before k are visited as usual.
TEST_F(DataLayoutSupport, MoveOntoTheFailingRecordRaisesAndStays) {
  auto* rows = NewDataPipeline(owner, "plRows", {{"Name"}},
                               {{Variant(std::string("a"))}, {Variant(std::string("b"))},
                                {Variant(std::string("c"))}, {Variant(std::string("d"))}});
  rows->FailMoveOnto(2, "row gone");
  rows->Open();
  EXPECT_EQ(rows->GetFieldAsString("Name"), "a");
  rows->Next();
  EXPECT_EQ(rows->GetFieldAsString("Name"), "b");
  try {
    rows->Next();
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "row gone");
  }
  EXPECT_EQ(rows->CurrentRow(), 1);
  EXPECT_FALSE(rows->GetEOF());
  // Backwards and first are unaffected.
  rows->First();
  EXPECT_EQ(rows->CurrentRow(), 0);
}

// The endless pipeline: its rows repeat, the end is never reached, and a
// bookmark returns to its record, not to the first with the same row.
TEST_F(DataLayoutSupport, EndlessPipelineNeverEndsAndKeepsItsRecordsApart) {
  auto* rows = NewDataPipeline(owner, "plEndless", {{"Name"}},
                               {{Variant(std::string("x"))}, {Variant(std::string("y"))}});
  rows->SetEndless();
  rows->Open();
  const std::vector<std::string> seen = Walk(rows, "Name", 1001);
  ASSERT_EQ(seen.size(), 1001u);
  EXPECT_EQ(seen[0], "x");
  EXPECT_EQ(seen[999], "y");
  EXPECT_EQ(seen[1000], "x");
  EXPECT_FALSE(rows->GetEOF());
  const TppBookmark late = rows->GetBookmark();  // record 1001
  rows->First();
  const TppBookmark early = rows->GetBookmark();  // record 0, the same row
  EXPECT_EQ(rows->CompareBookmarks(early, late), -1);
  rows->GotoBookmark(late);
  EXPECT_EQ(rows->GetFieldAsString("Name"), "y");
  // Two records back from record 1001 is record 999, not the beginning.
  rows->Prior();
  rows->Prior();
  EXPECT_EQ(rows->GetFieldAsString("Name"), "y");
  EXPECT_FALSE(rows->GetBOF());
  rows->FreeBookmark(early);
  rows->FreeBookmark(late);
  EXPECT_TRUE(NoBookmarkLeft({rows}));
}

// The check names every pipeline with bookmarks out and how many.
TEST_F(DataLayoutSupport, NoBookmarkLeftNamesThePipelinesWithBookmarksOut) {
  MakeCustomersAndOrders();
  customers->Open();
  orders->Open();
  EXPECT_TRUE(NoBookmarkLeft({customers, orders}));
  const TppBookmark a = customers->GetBookmark();
  const TppBookmark b = orders->GetBookmark();
  const TppBookmark c = orders->GetBookmark();
  const ::testing::AssertionResult left = NoBookmarkLeft({customers, orders});
  EXPECT_FALSE(left);
  EXPECT_STREQ(left.message(), "bookmarks left (plCustomers: 1, plOrders: 2)");
  customers->FreeBookmark(a);
  orders->FreeBookmark(b);
  orders->FreeBookmark(c);
  EXPECT_TRUE(NoBookmarkLeft({customers, orders}));
}
