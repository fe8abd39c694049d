// The page break: a detail band with a page break in its middle prints what
// is above it on one page and what is below it at the top of the next, for
// every record; an invisible one breaks nothing; one at the end of a band
// starts a new page for the bands that follow.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/generation/core/ppBands.h"
#include "report/generation/core/ppCtrls.h"
#include "report/generation/printables/ppMemo.h"
#include "report/generation/printables/ppPageBreak.h"
#include "report/generation/report/ppReport.h"
#include "report/model/types/ppUtilsUnits.h"
#include "tests/report/generation/LayoutPagesTest.h"

namespace {

// A label of the layout.
std::string Label(const std::string& aName, Integer aTop) {
  return "    object pp" + aName + ": TppLabel\n      UserName = '" + aName + "'\n      AutoSize = False\n"
         "      Caption = '" + aName + "'\n      Font.Name = 'Arial'\n      Font.Size = 10\n      Transparent = True\n"
         "      mmHeight = 5000\n      mmLeft = 0\n      mmTop = " + std::to_string(aTop) + "\n      mmWidth = 40000\n    end\n";
}

std::string PageBreak(Integer aTop, bool aVisible = true) {
  return std::string("    object ppPageBreak1: TppPageBreak\n      UserName = 'PageBreak1'\n") +
         (aVisible ? "" : "      Visible = False\n") + "      mmTop = " + std::to_string(aTop) + "\n    end\n";
}

// A report over three records: a title band of 10 mm, then a detail band of
// 60 mm holding aDetail, then a summary band with a label.
std::string Layout(const std::string& aDetail) {
  return "object ppReport1: TppReport\n  AutoStop = False\n  DataPipeline = plRows\n"
         "  PrinterSetup.mmMarginBottom = 10000\n  PrinterSetup.mmMarginLeft = 10000\n"
         "  PrinterSetup.mmMarginRight = 10000\n  PrinterSetup.mmMarginTop = 10000\n"
         "  PrinterSetup.mmPaperHeight = 297000\n  PrinterSetup.mmPaperWidth = 210000\n"
         "  Units = utMillimeters\n  Version = '10.09'\n"
         "  object ppTitleBand1: TppTitleBand\n    mmHeight = 10000\n" + Label("TitleText", 0) + "  end\n"
         "  object ppDetailBand1: TppDetailBand\n    mmHeight = 60000\n" + aDetail + "  end\n"
         "  object ppSummaryBand1: TppSummaryBand\n    mmHeight = 10000\n" + Label("SummaryText", 0) + "  end\n"
         "end\n";
}

class PageBreakTest : public TLayoutPagesTest {
 protected:
  void SetUp() override {
    TLayoutPagesTest::SetUp();
    for (TClass c : {TppReport::StaticClass(), TppLabel::StaticClass(), TppPageBreak::StaticClass(),
                     TppDetailBand::StaticClass(), TppTitleBand::StaticClass(), TppSummaryBand::StaticClass()})
      (void)c;
  }
  // The pages of the layout over three records.
  const std::vector<TReceivedPage>& Generate(const std::string& aDetail) {
    return TLayoutPagesTest::Generate(Layout(aDetail), {{"Name"}}, {{Variant("a")}, {Variant("b")}, {Variant("c")}});
  }
};

// Page tops: the margin (10 mm); the title takes 10 mm on the first page.
// A record's upper part ends its page at the break; its lower part goes on
// at the top of the next page, shifted up by the break's top (30 mm): the
// label 40 mm into the band prints 10 mm below the margin. The band keeps
// its fixed height of 60 mm there, so the next record starts 70 mm down.
TEST_F(PageBreakTest, TheLowerPartOfEveryRecordPrintsAtTheTopOfTheNextPage) {
  const std::vector<TReceivedPage>& pages =
      Generate(Label("Upper", 5000) + PageBreak(30000) + Label("Lower", 40000));
  ASSERT_EQ(pages.size(), 4u);
  using Tops = std::vector<std::vector<Integer>>;
  EXPECT_EQ(this->Tops(pages, "Upper"), (Tops{{25000}, {75000}, {75000}, {}}));
  EXPECT_EQ(this->Tops(pages, "Lower"), (Tops{{}, {20000}, {20000}, {20000}}));
  EXPECT_EQ(this->Tops(pages, "SummaryText"), (Tops{{}, {}, {}, {70000}}));
  EXPECT_TRUE(pages.back().lastPage);
  for (const TReceivedPage& page : pages) EXPECT_TRUE(page.Of("PageBreak1").empty()) << "it draws nothing";
  report->Free();
  report = nullptr;
  EXPECT_TRUE(NoBookmarkLeft({rows}));
}

TEST_F(PageBreakTest, AnInvisiblePageBreakBreaksNothing) {
  const std::vector<TReceivedPage>& pages =
      Generate(Label("Upper", 5000) + PageBreak(30000, false) + Label("Lower", 40000));
  ASSERT_EQ(pages.size(), 1u);
  using Tops = std::vector<std::vector<Integer>>;
  EXPECT_EQ(this->Tops(pages, "Upper"), (Tops{{25000, 85000, 145000}}));
  EXPECT_EQ(this->Tops(pages, "Lower"), (Tops{{60000, 120000, 180000}}));
  auto* pageBreak = dynamic_cast<TppPageBreak*>(owner->FindComponent("ppPageBreak1"));
  ASSERT_NE(pageBreak, nullptr);
  EXPECT_FALSE(pageBreak->GetOverFlow());
}

// At the band's end the break starts a new page for what follows: every
// record on a page of its own, the summary after the last.
TEST_F(PageBreakTest, AtTheEndOfTheBandItStartsANewPageForWhatFollows) {
  const std::vector<TReceivedPage>& pages = Generate(Label("Upper", 5000) + PageBreak(59000));
  using Tops = std::vector<std::vector<Integer>>;
  ASSERT_EQ(pages.size(), 4u);
  EXPECT_EQ(this->Tops(pages, "Upper"), (Tops{{25000}, {75000}, {75000}, {}}));
  EXPECT_EQ(this->Tops(pages, "SummaryText"), (Tops{{}, {}, {}, {70000}}));
}

TEST_F(PageBreakTest, ItsSettings) {
  TppPageBreak pageBreak(nullptr);
  EXPECT_TRUE(pageBreak.GetParentWidth());
  EXPECT_FALSE(pageBreak.GetStretch());
  EXPECT_FALSE(pageBreak.HasColor());
  EXPECT_FALSE(pageBreak.HasFont());
  EXPECT_EQ(pageBreak.GetmmHeight(), ppToMMThousandths(utScreenPixels, true, nullptr, 13));
  TppMemo memo(nullptr);
  pageBreak.SetShiftRelativeTo(&memo);
  EXPECT_TRUE(pageBreak.GetStretch());
  pageBreak.SetShiftRelativeTo(nullptr);
  EXPECT_FALSE(pageBreak.GetStretch());
  TppPageBreak other(nullptr);
  pageBreak.SetRegion(&other);
  EXPECT_EQ(pageBreak.GetRegion(), nullptr);
  for (const char* name : {"ShiftRelativeTo", "UserName", "Visible", "Top", "OnPrint"})
    EXPECT_TRUE(IsPublishedProp(&pageBreak, name)) << name;
}

}  // namespace
