// Regions: their objects laid out inside them, the frame drawn, growth with
// a stretching memo, keep-together moving a region whole to the next page
// (the data put back, so no record is skipped or printed twice), a region
// too tall for any page split after one move, and the settings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/generation/core/ppBands.h"
#include "report/generation/core/ppCtrls.h"
#include "report/generation/data/ppCtrlsDB.h"
#include "report/generation/printables/ppMemo.h"
#include "report/generation/printables/ppRegion.h"
#include "report/generation/report/ppReport.h"
#include "report/output/pages/ppDrwCmd.h"
#include "tests/report/generation/LayoutPagesTest.h"

namespace {

std::string Label(const std::string& aName, Integer aTop, bool aReprint = false) {
  return "      object pp" + aName + ": TppLabel\n        UserName = '" + aName + "'\n        AutoSize = False\n" +
         (aReprint ? "        ReprintOnOverFlow = True\n" : "") +
         "        Caption = '" + aName + "'\n        Font.Name = 'Arial'\n        Font.Size = 10\n"
         "        Transparent = True\n        mmHeight = 5000\n        mmLeft = 2000\n        mmTop = " +
         std::to_string(aTop) + "\n        mmWidth = 40000\n      end\n";
}

std::string DBText(Integer aTop) {
  return "      object ppName: TppDBText\n        UserName = 'Name'\n        DataField = 'Name'\n"
         "        DataPipeline = plRows\n        Font.Name = 'Arial'\n        Font.Size = 10\n"
         "        Transparent = True\n        mmHeight = 5000\n        mmLeft = 50000\n        mmTop = " +
         std::to_string(aTop) + "\n        mmWidth = 40000\n      end\n";
}

// A running sum of the records' numbers.
std::string Sum(Integer aTop) {
  return "      object ppSum: TppDBCalc\n        UserName = 'Sum'\n        DataField = 'Number'\n"
         "        DataPipeline = plRows\n        Font.Name = 'Arial'\n        Font.Size = 10\n"
         "        Transparent = True\n        mmHeight = 5000\n        mmLeft = 100000\n        mmTop = " +
         std::to_string(aTop) + "\n        mmWidth = 40000\n      end\n";
}

// A stretching memo of aLines lines of 10 pt (about 4.5 mm each).
std::string Memo(Integer aTop, int aLines) {
  std::string lines;
  for (int i = 1; i <= aLines; ++i) lines += "          'Line " + std::to_string(i) + "'\n";
  return "      object ppMemo1: TppMemo\n        UserName = 'Memo1'\n        Font.Name = 'Arial'\n"
         "        Font.Size = 10\n        Lines.Strings = (\n" + lines + "        )\n        Stretch = True\n"
         "        Transparent = True\n        mmHeight = 5000\n        mmLeft = 2000\n        mmTop = " +
         std::to_string(aTop) + "\n        mmWidth = 80000\n      end\n";
}

// A report whose dynamic detail band holds a label above a region (at 10
// mm) of aRegionContents; the objects' tops are in the band, as a layout
// stores them.
std::string Layout(const std::string& aRegionContents, bool aKeepTogether) {
  return "object ppReport1: TppReport\n  AutoStop = False\n  DataPipeline = plRows\n"
         "  PrinterSetup.mmMarginBottom = 10000\n  PrinterSetup.mmMarginLeft = 10000\n"
         "  PrinterSetup.mmMarginRight = 10000\n  PrinterSetup.mmMarginTop = 10000\n"
         "  PrinterSetup.mmPaperHeight = 297000\n  PrinterSetup.mmPaperWidth = 210000\n"
         "  Units = utMillimeters\n  Version = '10.09'\n"
         "  object ppDetailBand1: TppDetailBand\n    PrintHeight = phDynamic\n    mmHeight = 40000\n" +
         Label("Above", 0).substr(2) +
         "    object ppRegion1: TppRegion\n      UserName = 'Region1'\n" +
         (aKeepTogether ? "      KeepTogether = True\n" : "") +
         "      Stretch = True\n      mmHeight = 20000\n      mmLeft = 0\n      mmTop = 10000\n"
         "      mmWidth = 150000\n" + aRegionContents + "    end\n  end\nend\n";
}

class RegionTest : public TLayoutPagesTest {
 protected:
  void SetUp() override {
    TLayoutPagesTest::SetUp();
    for (TClass c : {TppReport::StaticClass(), TppLabel::StaticClass(), TppRegion::StaticClass(),
                     TppMemo::StaticClass(), TppDBText::StaticClass(), TppDBCalc::StaticClass(),
                     TppDetailBand::StaticClass()})
      (void)c;
  }
  // The pages of aLayout over aRecords records "R1", "R2" ... numbered 1, 2 ...
  const std::vector<TReceivedPage>& Generate(const std::string& aLayout, int aRecords) {
    std::vector<std::vector<Variant>> data;
    for (int i = 0; i < aRecords; ++i) data.push_back({Variant("R" + std::to_string(i + 1)), Variant(i + 1)});
    return TLayoutPagesTest::Generate(aLayout, {{"Name"}, {"Number", dtInteger}}, data);
  }
};

// The objects print inside the region, the region's frame around them, and
// the region grows with its memo: the next record starts below it.
TEST_F(RegionTest, ObjectsPrintInsideTheFrameThatGrowsWithItsMemo) {
  const std::vector<TReceivedPage>& pages = Generate(Layout(Label("Inside", 12000) + Memo(18000, 10), false), 2);
  ASSERT_EQ(pages.size(), 1u);
  const std::vector<TCommand> frames = pages[0].Of("Region1");
  const std::vector<TCommand> inside = pages[0].Of("Inside");
  const std::vector<TCommand> memos = pages[0].Of("Memo1");
  const std::vector<TCommand> above = pages[0].Of("Above");
  ASSERT_EQ(frames.size(), 2u);
  ASSERT_EQ(inside.size(), 2u);
  ASSERT_EQ(memos.size(), 2u);
  ASSERT_EQ(above.size(), 2u);
  // The region 10 mm into the band; its label 2 mm into it, its memo 8 mm.
  EXPECT_EQ(inside[0].top - above[0].top, 12000);
  EXPECT_EQ(memos[0].top - above[0].top, 18000);
  // The frame covers the memo, which is taller than the region's 20 mm.
  const Integer memoBottom = memos[0].top + memos[0].height;
  EXPECT_GT(memos[0].height, 20000);
  EXPECT_NEAR(frames[0].top + frames[0].height, memoBottom, 300);
  // The second record starts below the grown region.
  EXPECT_GE(above[1].top, memoBottom);
}

// A record whose region does not fit below what is printed moves whole to
// the next page; the data and what its objects computed are put back, so
// every record prints once and the running sum counts it once.
TEST_F(RegionTest, KeepTogetherMovesTheRegionWholeAndPrintsEveryRecordOnce) {
  // About 60 mm of region per record: four records fit on a page, the fifth
  // region does not.
  const std::vector<TReceivedPage>& pages =
      Generate(Layout(DBText(12000) + Sum(12000) + Memo(18000, 11), true), 6);
  ASSERT_GE(pages.size(), 2u);
  std::vector<std::string> printed;
  for (const auto& page : Texts(pages, "Name"))
    for (const std::string& text : page) printed.push_back(text);
  EXPECT_EQ(printed, (std::vector<std::string>{"R1", "R2", "R3", "R4", "R5", "R6"}));
  std::vector<std::string> sums;
  for (const auto& page : Texts(pages, "Sum"))
    for (const std::string& text : page) sums.push_back(text);
  EXPECT_EQ(sums, (std::vector<std::string>{"1", "3", "6", "10", "15", "21"}));
  // No memo of a kept region is split: each page shows whole memos, as
  // many as names.
  for (size_t p = 0; p < pages.size(); ++p) {
    SCOPED_TRACE(p);
    EXPECT_EQ(pages[p].Of("Memo1").size(), pages[p].Of("Name").size());
    for (const TCommand& memo : pages[p].Of("Memo1")) {
      EXPECT_EQ(memo.text.rfind("Line 1", 0), 0u) << memo.text;
      EXPECT_NE(memo.text.find("Line 11"), std::string::npos) << memo.text;
    }
  }
  report->Free();
  report = nullptr;
  EXPECT_TRUE(NoBookmarkLeft({rows}));
}

// A region taller than a page moves once, then splits; its static label,
// set to print again when its region overflows, prints on each page.
TEST_F(RegionTest, ARegionTallerThanAPageMovesOnceThenContinues) {
  const std::vector<TReceivedPage>& pages = Generate(Layout(Label("Inside", 10000, true) + Memo(18000, 120), true), 1);
  // The first page has only the label above: the region moved.
  ASSERT_GE(pages.size(), 3u);
  EXPECT_TRUE(pages[0].Of("Memo1").empty());
  for (size_t p = 1; p < pages.size(); ++p) {
    SCOPED_TRACE(p);
    EXPECT_EQ(pages[p].Of("Inside").size(), 1u);
    EXPECT_EQ(pages[p].Of("Memo1").size(), 1u);
  }
  std::string all;
  for (size_t p = 1; p < pages.size(); ++p) all += pages[p].Of("Memo1")[0].text + "\n";
  for (int i = 1; i <= 120; ++i) EXPECT_NE(all.find("Line " + std::to_string(i) + "\n"), std::string::npos) << i;
}

TEST_F(RegionTest, Settings) {
  TComponentPtr<TppReport> owning(new TppReport(nullptr));
  owning->CreateDefaultBands();
  TppRegion region(nullptr);
  region.SetBand(owning->GetDetailBand());
  auto* memo = new TppMemo(nullptr);
  memo->SetStretch(true);
  memo->SetRegion(&region);
  EXPECT_EQ(region.GetObjectCount(), 1);
  EXPECT_EQ(memo->GetBand(), owning->GetDetailBand());
  EXPECT_TRUE(region.GetStretch()) << "a stretching memo makes the region stretch";

  region.GetBrush()->SetStyle(bsClear);
  EXPECT_TRUE(region.GetTransparent());
  region.SetTransparent(false);
  EXPECT_EQ(region.GetBrush()->GetStyle(), bsSolid);
  EXPECT_FALSE(region.HasFont());

  TppRegion other(nullptr);
  region.SetRegion(&other);
  EXPECT_EQ(region.GetRegion(), nullptr) << "a region never lies in a region";

  // Moving the region moves its objects with it.
  const Integer memoLeft = memo->GetmmLeft();
  region.SetmmLeft(region.GetmmLeft() + 5000);
  EXPECT_EQ(memo->GetmmLeft(), memoLeft + 5000);

  // The buckets: a stretching memo in "2", a label in "1".
  auto* label = new TppLabel(nullptr);
  label->SetRegion(&region);
  region.ResetGenerationState();
  ASSERT_EQ(region.GetBuckets().size(), 2u);
  EXPECT_EQ(region.GetBuckets()[0].first, "1");
  EXPECT_EQ(region.GetBuckets()[1].first, "2");
}

TEST_F(RegionTest, FreeingTheRegionFreesItsObjects) {
  TppDetailBand band(nullptr);
  auto* region = new TppRegion(nullptr);
  region->SetBand(&band);
  auto* label = new TppLabel(nullptr);
  label->SetRegion(region);
  bool freed = false;
  struct TWatch : TComponent {
    explicit TWatch(bool& aFreed) : TComponent(nullptr), freed(aFreed) {}
    void Notification(TComponent* aComponent, TOperation aOperation) override {
      TComponent::Notification(aComponent, aOperation);
      if (aOperation == opRemove) freed = true;
    }
    bool& freed;
  } watcher(freed);
  label->FreeNotification(&watcher);
  region->Free();
  EXPECT_TRUE(freed);
  EXPECT_EQ(band.GetObjectCount(), 0);
}

}  // namespace
