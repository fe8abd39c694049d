// The screen device: the page rectangle and zoom of each zoom setting,
// zoom clamping, the commands drawn into its bitmap at two zooms, and
// redraws into a kept bitmap against a new device's picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/graphics/Bitmaps.h"
#include "platform/graphics/Jpeg.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/pages/ppDrwCmd.h"
#include "report/output/pages/ppPage.h"
#include "report/output/printers/ppPrinterSetup.h"
#include "report/output/producer/ppProd.h"
#include "report/output/text/ppPlainText.h"
#include "report/output/devices/ppPublisher.h"
#include "report/preview/viewer/ppScreenDevice.h"
#include "tests/report/preview/viewer/PreviewTestSupport.h"
#include "tests/report/preview/viewer/SamplePage.h"
#include "platform/io/Streams.h"
#include "tests/TestData.h"

namespace {

std::string DataPath(const std::string& aName) { return std::string(FOLIAN_TEST_DATA) + "/" + aName; }

std::string ReadFileBytes(const std::string& aPath) {
  std::ifstream in(aPath, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

constexpr Integer A4Width = 210000;
constexpr Integer A4Height = 297000;

class ScreenDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    ppSetScreenResolutionProvider([] { return 96; });
    setup->SetUnits(utMMThousandths);
    setup->SetPaperWidth(A4Width);
    setup->SetPaperHeight(A4Height);
    page->SetPrinterSetup(setup.get());
    page->SetAbsolutePageNo(1);
    page->SetFirstPage(true);
    page->SetFinal(true);
  }
  void TearDown() override { ppSetScreenResolutionProvider(nullptr); }

  // Hands the page to the device as the publisher does; the device copies
  // and renders it.
  void Show() { device->ReceivePage(page.get()); }
  TColor Pixel(Integer x, Integer y) { return device->GetCanvas()->GetPixels(x, y) & 0xFFFFFF; }
  // The device's copy of the i-th command (its rectangle is set by drawing).
  TppDrawCommand* Shown(Integer i) { return device->GetPage()->DrawCommands(i); }

  std::unique_ptr<TppPrinterSetup> setup = std::make_unique<TppPrinterSetup>(nullptr);
  TComponentPtr<TppPage> page{new TppPage(nullptr)};
  TComponentPtr<TppScreenDevice> device{new TppScreenDevice(nullptr)};
};

// ---- geometry -----------------------------------------------------------------------------

TEST_F(ScreenDevice, ZoomSettingsGiveThePageRectangle) {
  struct Case {
    const char* name;
    Integer boxWidth, boxHeight;  // 0: no view
    TppZoomSettingType setting;
    Integer percentage;
    Integer zoom;
    TRect page;  // left, top, width, height
    Integer bitmapWidth, bitmapHeight;
  };
  const Case cases[] = {
      {"whole page", 1000, 700, zsWholePage, 0, 58, Rect(269, 24, 461, 651), 1000, 700},
      {"page width", 1000, 700, zsPageWidth, 0, 121, Rect(19, 12, 961, 1359), 1000, 1383},
      {"100 %", 1000, 700, zs100Percent, 0, 100, Rect(103, 12, 794, 1123), 1000, 1147},
      {"50 %", 1000, 700, zsPercentage, 50, 50, Rect(301, 69, 397, 562), 1000, 700},
      // A narrow box: the page shrinks by quarter inches until it fits.
      {"whole page, narrow", 200, 700, zsWholePage, 0, 24, Rect(12, 215, 191, 270), 215, 700},
      // No room for the surround: no shrinking, and still a page.
      {"whole page, tiny", 40, 40, zsWholePage, 0, 1, Rect(16, 14, 8, 11), 40, 40},
      // Without a view: 100 % with an eighth of an inch around.
      {"no view", 0, 0, zsWholePage, 0, 100, Rect(12, 12, 794, 1123), 818, 1147},
  };
  ASSERT_EQ(page->GetPageDef()->GetspWidth(), 794);
  ASSERT_EQ(page->GetPageDef()->GetspHeight(), 1123);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    device.reset(new TppScreenDevice(nullptr));
    if (c.boxWidth) device->SetViewBox(c.boxWidth, c.boxHeight);
    device->SetZoomSetting(c.setting);
    if (c.setting == zsPercentage) device->SetZoomPercentage(c.percentage);
    Show();
    EXPECT_EQ(device->GetCalculatedZoom(), c.zoom);
    EXPECT_EQ(Rect(device->GetOffsetX(), device->GetOffsetY(), device->GetPageWidthPx(), device->GetPageHeightPx()),
              c.page);
    EXPECT_EQ(device->GetBitmap()->GetWidth(), c.bitmapWidth);
    EXPECT_EQ(device->GetBitmap()->GetHeight(), c.bitmapHeight);
    EXPECT_DOUBLE_EQ(device->GetHScale(), c.page.Right / 794.0);
    EXPECT_DOUBLE_EQ(device->GetVScale(), c.page.Bottom / 1123.0);
  }
}

TEST_F(ScreenDevice, ZoomPercentageIsClampedAndSelectsPercentage) {
  struct Case {
    Integer asked, kept;
  };
  for (const Case& c : {Case{10, 25}, Case{24, 25}, Case{25, 25}, Case{130, 130}, Case{250, 250}, Case{300, 250},
                        Case{-5, 25}}) {
    SCOPED_TRACE(c.asked);
    device->SetZoomSetting(zsWholePage);
    device->SetViewBox(1000, 700);
    device->SetZoomPercentage(c.asked);
    EXPECT_EQ(device->GetZoomPercentage(), c.kept);
    EXPECT_EQ(device->GetZoomSetting(), zsPercentage);
    Show();
    EXPECT_EQ(device->GetCalculatedZoom(), c.kept);
  }
}

TEST_F(ScreenDevice, EmptyPageDefinitionKeepsThePreviousPicture) {
  device->SetViewBox(1000, 700);
  Show();
  TBitmap* before = device->GetBitmap();
  page->GetPageDef()->SetmmHeight(0);
  Show();
  EXPECT_EQ(device->GetBitmap(), before);
  EXPECT_EQ(device->GetCalculatedZoom(), 58);
}

TEST(ScreenDeviceRegistry, RegisteredAsScreen) {
  EXPECT_EQ(ppGetDeviceClass("screen"), TppScreenDevice::StaticClass());
}

TEST(ScreenDeviceReport, CancelReportCancelsTheReportsRunOnly) {
  TComponentPtr<TppProducer> report{new TppProducer(nullptr)};
  TComponentPtr<TppCommunicator> other{new TppCommunicator(nullptr)};
  TComponentPtr<TppScreenDevice> device{new TppScreenDevice(nullptr)};
  // Without a report, or with one that runs nothing, nothing happens.
  device->CancelReport();
  device->SetReport(other.get());
  device->CancelReport();
  device->SetReport(report.get());
  EXPECT_FALSE(report->GetCancelled());
  device->CancelReport();
  EXPECT_TRUE(report->GetCancelled());
}

// ---- drawing ------------------------------------------------------------------------------

using samplepage::Microns;

TEST_F(ScreenDevice, LabelLineAndShapeScaleWithTheZoom) {
  auto* label = new TppDrawText(nullptr);
  label->SetLeft(Microns(100));
  label->SetTop(Microns(100));
  label->SetWidth(Microns(200));
  label->SetHeight(Microns(30));
  label->SetText("Stove quote");
  label->SetColor(clYellow);
  label->GetFont()->SetColor(clBlack);
  label->GetFont()->SetSize(12);
  page->AddDrawCommand(label);
  auto* line = new TppDrawLine(nullptr);
  line->SetLeft(Microns(100));
  line->SetTop(Microns(200));
  line->SetWidth(Microns(300));
  line->SetHeight(Microns(20));
  line->SetLinePosition(lpTop);
  line->SetWeight(3);  // Round(96 x 3 / 72 x zoom) pixel lines
  line->GetPen()->SetColor(clBlue);
  page->AddDrawCommand(line);
  auto* shape = new TppDrawShape(nullptr);
  shape->SetLeft(Microns(100));
  shape->SetTop(Microns(300));
  shape->SetWidth(Microns(100));
  shape->SetHeight(Microns(50));
  shape->SetShapeType(stRectangle);
  shape->GetBrush()->SetColor(clRed);
  shape->GetPen()->SetColor(clBlack);
  page->AddDrawCommand(shape);

  struct Case {
    Integer zoom;
    Integer lineThickness;
  };
  Integer inkAt100 = 0;
  for (const Case& c : {Case{100, 4}, Case{200, 8}}) {
    SCOPED_TRACE(c.zoom);
    device->SetViewBox(1000, 700);
    device->SetZoomPercentage(c.zoom);
    Show();
    const double z = c.zoom / 100.0;
    const Integer ox = device->GetOffsetX();
    const Integer oy = device->GetOffsetY();
    // Each command sits at its place at the zoom.
    const TRect s = Shown(2)->GetDrawRect();
    EXPECT_EQ(s, Rect(ox + Integer(100 * z), oy + Integer(300 * z), ox + Integer(200 * z), oy + Integer(350 * z)));
    EXPECT_EQ(Pixel((s.Left + s.Right) / 2, (s.Top + s.Bottom) / 2), clRed);
    EXPECT_EQ(Pixel(s.Left, (s.Top + s.Bottom) / 2), clBlack);
    EXPECT_EQ(Pixel(s.Right + 1, (s.Top + s.Bottom) / 2), clWhite);
    // The line: its thickness follows the zoom.
    const TRect l = Shown(1)->GetDrawRect();
    const Integer mid = (l.Left + l.Right) / 2;
    for (Integer k = 0; k < c.lineThickness; ++k) EXPECT_EQ(Pixel(mid, l.Top + k), clBlue) << k;
    EXPECT_EQ(Pixel(mid, l.Top + c.lineThickness), clWhite);
    // The label: its box is filled and holds text in a scaled font.
    const TRect t = Shown(0)->GetDrawRect();
    EXPECT_EQ(t.Left, ox + Integer(100 * z));
    EXPECT_EQ(Pixel(t.Right - 2, t.Top + 1), clYellow);
    Integer ink = 0;
    for (Integer x = t.Left; x < t.Right; ++x)
      for (Integer y = t.Top; y < t.Bottom; ++y) ink += Pixel(x, y) == clBlack;
    EXPECT_GT(ink, 20);
    if (c.zoom == 100)
      inkAt100 = ink;
    else
      EXPECT_GT(ink, 3 * inkAt100);  // four times the area, give or take hinting
    // The paper and the surround.
    EXPECT_EQ(Pixel(ox + 5, oy + 5), clWhite);
    EXPECT_NE(Pixel(ox - 3, oy + 5), clWhite);
    // The label keeps the font height, line height and width it was drawn
    // with, at the zoom (12 points are 16 pixels at 100 %).
    const auto* shown = static_cast<TppDrawText*>(Shown(0));
    EXPECT_EQ(shown->GetScreenFontHeight(), -16 * c.zoom / 100);
    EXPECT_NEAR(shown->GetScreenTextWidth(), 200 * 25400 / 96 * z, 300);
    EXPECT_GT(shown->GetScreenLineHeight(), 16 * 25400 / 96 * z);
    EXPECT_LT(shown->GetScreenLineHeight(), 24 * 25400 / 96 * z);
  }
}

TEST_F(ScreenDevice, LinesLieInsideTheirBoxOnEverySide) {
  struct Case {
    TppLinePositionType position;
    TppLineStyleType style;
    const char* inked;  // offsets 0..7 inward from the box's edge pixel
  };
  // At 200 %: weight 0.75 gives Round(1 x 2) = 2 pixel lines, a double line
  // starts its second pass 2 x 2 pixels further in.
  const Case cases[] = {
      {lpTop, lsSingle, "XX......"},    {lpLeft, lsSingle, "XX......"},
      {lpBottom, lsSingle, "XX......"}, {lpRight, lsSingle, "XX......"},
      {lpBottom, lsDouble, "XX..XX.."}, {lpLeft, lsDouble, "XX..XX.."},
  };
  device->SetViewBox(1000, 700);
  device->SetZoomPercentage(200);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.position)) + " " + c.inked);
    page->FreeDrawCommands();
    auto* line = new TppDrawLine(nullptr);
    line->SetLeft(Microns(100));
    line->SetTop(Microns(100));
    line->SetWidth(Microns(40));
    line->SetHeight(Microns(40));
    line->SetLinePosition(c.position);
    line->SetLineStyle(c.style);
    line->SetWeight(0.75);
    line->GetPen()->SetColor(clBlack);
    page->AddDrawCommand(line);
    Show();
    // The box as the command's geometry gives it; its right and bottom
    // edges are exclusive.
    const TRect r = device->CalcDrawCommandBounds(Shown(0));
    const Integer midX = (r.Left + r.Right) / 2;
    const Integer midY = (r.Top + r.Bottom) / 2;
    std::string inked;
    for (Integer k = 0; k < 8; ++k) {
      TPoint p;
      switch (c.position) {
        case lpTop: p = TPoint{midX, r.Top + k}; break;
        case lpBottom: p = TPoint{midX, r.Bottom - 1 - k}; break;
        case lpLeft: p = TPoint{r.Left + k, midY}; break;
        case lpRight: p = TPoint{r.Right - 1 - k, midY}; break;
      }
      inked += Pixel(p.X, p.Y) == clBlack ? 'X' : '.';
    }
    EXPECT_EQ(inked, c.inked);
    // Nothing outside the box.
    EXPECT_EQ(Pixel(midX, r.Bottom), clWhite);
    EXPECT_EQ(Pixel(r.Right, midY), clWhite);
  }
}

TEST_F(ScreenDevice, ClickableCommandIsHitOnAllFourEdges) {
  auto* shape = new TppDrawShape(nullptr);
  shape->SetLeft(Microns(100));
  shape->SetTop(Microns(100));
  shape->SetWidth(Microns(50));
  shape->SetHeight(Microns(30));
  shape->SetClickable(true);
  page->AddDrawCommand(shape);
  auto* other = new TppDrawShape(nullptr);
  other->SetLeft(Microns(300));
  other->SetTop(Microns(300));
  other->SetWidth(Microns(50));
  other->SetHeight(Microns(30));
  page->AddDrawCommand(other);
  device->SetViewBox(1000, 700);
  device->SetZoomPercentage(150);
  Show();
  const TRect r = Shown(0)->GetDrawRect();
  const TRect o = Shown(1)->GetDrawRect();
  struct Case {
    Integer x, y;
    bool hit;
  };
  const Case cases[] = {
      {r.Left, r.Top, true},       {r.Right, r.Bottom, true},   {r.Right, r.Top, true},
      {r.Left - 1, r.Top, false},  {r.Right + 1, r.Top, false}, {r.Left, r.Bottom + 1, false},
      {o.Left + 5, o.Top + 5, false},  // not clickable
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    TppDrawCommand* found = nullptr;
    EXPECT_EQ(device->FindClickableCommand(c.x, c.y, found), c.hit);
    EXPECT_EQ(found, c.hit ? Shown(0) : nullptr);
  }
}

TEST_F(ScreenDevice, MemoLinesAreFittedIntoTheirBox) {
  // The line height of the memo's font at 200 %.
  TppDrawText probe(nullptr);
  probe.GetFont()->SetSize(12);
  TBitmap scratch;
  scratch.SetSize(10, 10);
  TFont* font = scratch.GetCanvas()->GetFont();
  font->Assign(probe.GetFont());
  font->SetHeight(probe.GetFont()->GetHeight() * 2);
  TTextMetric tm;
  scratch.GetCanvas()->GetTextMetrics(tm);
  const Integer lineHeight = tm.tmHeight;

  struct Case {
    double share;      // box height / (3 x line height)
    Integer bands;     // separate rows of text drawn
  };
  // 9 % short: the lines close up and all three fit; half the room: the
  // font shrinks until the lines fit.
  for (const Case& c : {Case{0.91, 3}, Case{0.5, 3}}) {
    SCOPED_TRACE(c.share);
    page->FreeDrawCommands();
    auto* memo = new TppDrawText(nullptr);
    memo->SetIsMemo(true);
    memo->SetWordWrap(true);
    memo->SetTransparent(true);
    memo->GetFont()->SetSize(12);
    memo->GetFont()->SetColor(clBlack);
    for (const char* line : {"HEATING", "HEATING", "HEATING"}) memo->GetWrappedText()->Add(line);
    memo->SetLeft(Microns(100));
    memo->SetTop(Microns(100));
    memo->SetWidth(Microns(300));
    memo->SetHeight(Microns(static_cast<Integer>(3 * lineHeight * c.share / 2)));
    page->AddDrawCommand(memo);
    device->SetViewBox(1000, 700);
    device->SetZoomPercentage(200);
    Show();
    const TRect r = Shown(0)->GetDrawRect();
    // Nothing is written below the box; the rows with ink form the bands.
    Integer bands = 0;
    bool inBand = false;
    for (Integer y = r.Top; y < r.Bottom + 2 * lineHeight; ++y) {
      bool ink = false;
      for (Integer x = r.Left; x < r.Right && !ink; ++x) ink = Pixel(x, y) == clBlack;
      if (ink && y >= r.Bottom) ADD_FAILURE() << "ink below the box at row " << y - r.Top << " of " << r.Height();
      if (ink && !inBand) ++bands;
      inBand = ink;
      if (ink && y >= r.Bottom) break;
    }
    EXPECT_EQ(bands, c.bands);
  }
}

// A zoom draws a text in a font of whole pixels whose glyphs advance by
// whole pixels, which can make it wider than on paper. An amount and its
// unit laid out as on paper, a blank apart, keep bare paper between them at
// every zoom, whether the amount grows to the right (left-aligned) or the
// unit to the left (right-aligned); neither frame reaches into the other.
TEST_F(ScreenDevice, TextsLaidOutAsOnPaperKeepTheirBlankAtEveryZoom) {
  const std::string amountText = "5018.64406779661";
  const std::string unitText = "dinara";
  TFont font;
  font.SetName("Arial");
  font.SetSize(10);
  const Integer amountWidth = TppPlainText::GetExactTextWidth(amountText, &font);
  const Integer blank = TppPlainText::GetExactTextWidth(" ", &font);
  const Integer unitWidth = TppPlainText::GetExactTextWidth(unitText, &font);
  const auto text = [&](const std::string& aText, Integer aLeft, Integer aWidth, TColor aColor,
                        TppTextAlignment aAlignment) {
    auto* t = new TppDrawText(nullptr);
    t->SetLeft(aLeft);
    t->SetTop(Microns(100));
    t->SetWidth(aWidth);
    t->SetHeight(Microns(16));
    t->SetText(aText);
    t->SetAutoSize(true);
    t->SetTransparent(true);
    t->SetTextAlignment(aAlignment);
    t->GetFont()->Assign(&font);
    t->GetFont()->SetColor(aColor);
    return t;
  };
  for (TppTextAlignment alignment : {taLeftJustified, taRightJustified}) {
    page->FreeDrawCommands();
    // The amount black, the unit red, to tell their ink apart.
    page->AddDrawCommand(text(amountText, Microns(100), amountWidth, clBlack, alignment));
    page->AddDrawCommand(text(unitText, Microns(100) + amountWidth + blank, unitWidth, clRed, alignment));
    for (Integer zoom : {50, 75, 90, 100, 125, 150, 200, 250}) {
      SCOPED_TRACE(std::to_string(alignment) + " at " + std::to_string(zoom) + " %");
      device->SetViewBox(1000, 700);
      device->SetZoomPercentage(zoom);
      Show();
      const TRect amount = Shown(0)->GetDrawRect();
      const TRect unit = Shown(1)->GetDrawRect();
      EXPECT_LE(amount.Right, unit.Left);
      EXPECT_GE(BarePaperBetweenBlackAndRed(device->GetCanvas(), Rect(amount.Left - 2, amount.Top, unit.Right + 2,
                                                                      amount.Bottom)),
                1);
    }
  }
}

// ---- pages from the publisher -------------------------------------------------------------

TEST_F(ScreenDevice, NavigationAsksOnlyForPagesItDoesNotShow) {
  // A three-page report: it publishes the pages a request asks for.
  TComponentPtr<TppPublisher> publisher{new TppPublisher(nullptr)};
  std::vector<std::string> requests;
  publisher->SetOnPageRequest([&](TObject*, TppPageRequest* aRequest) {
    const Integer pageNo = ThreePageReportAnswer(aRequest, requests);
    page->SetAbsolutePageNo(pageNo);
    page->SetAbsolutePageCount(3);
    page->SetFirstPage(pageNo == 1);
    page->SetLastPage(pageNo == 3);
    publisher->PublishPage(page.get());
  });
  device->SetPublisher(publisher.get());
  device->SetViewBox(1000, 700);

  struct Step {
    const char* action;
    Integer argument;
    const char* request;  // "" when none is sent
    Integer shown;
  };
  const Step steps[] = {
      {"request", 0, "first", 1}, {"first", 0, "", 1},         {"goto", 1, "", 1},
      {"goto", 2, "single 2", 2}, {"last", 0, "last", 3},       {"last", 0, "", 3},
      {"goto", 9, "single 9", 3},  // beyond the report: the last page stays
      {"first", 0, "first", 1},   {"busy goto", 2, "", 0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.action) + " " + std::to_string(step.argument));
    requests.clear();
    const std::string action = step.action;
    if (action == "request") device->RequestPages();
    if (action == "first") device->FirstPage();
    if (action == "last") device->LastPage();
    if (action == "goto") device->GotoPage(step.argument);
    if (action == "busy goto") {
      device->StartJob();
      device->GotoPage(step.argument);
      EXPECT_EQ(device->GetStatus(), "Accessing data...");
      device->EndJob();
    }
    EXPECT_EQ(requests.empty() ? std::string() : requests.back(), step.request);
    EXPECT_LE(requests.size(), 1u);
    EXPECT_EQ(device->GetAbsolutePageNo(), step.shown);
    if (step.shown == 3) {
      EXPECT_EQ(device->GetStatus(), device->GetPage()->GetPageNoDesc());
    }
  }
  device->SetPublisher(nullptr);
}

// Whether two bitmaps hold the same pixels, row by row as stored.
::testing::AssertionResult SamePixels(TBitmap* aShown, TBitmap* aFresh) {
  if (aShown->GetWidth() != aFresh->GetWidth() || aShown->GetHeight() != aFresh->GetHeight() ||
      aShown->GetPixelFormat() != aFresh->GetPixelFormat())
    return ::testing::AssertionFailure() << "another size or pixel format";
  const size_t rowBytes = static_cast<size_t>(aShown->GetWidth()) * 4;
  for (Integer y = 0; y < aShown->GetHeight(); ++y) {
    const auto* shown = static_cast<const unsigned char*>(aShown->ScanLine(y));
    const auto* fresh = static_cast<const unsigned char*>(aFresh->ScanLine(y));
    const auto [a, b] = std::mismatch(shown, shown + rowBytes, fresh);
    if (a != shown + rowBytes) return ::testing::AssertionFailure() << "pixels differ at " << (a - shown) / 4 << ", " << y;
  }
  return ::testing::AssertionSuccess();
}

// One device shows page after page at changing zooms and views: each
// picture is the one a new device draws for the same page and view, whether
// the device kept its bitmap (same size) or made a new one.
TEST_F(ScreenDevice, EveryRedrawMatchesANewDevice) {
  TJPEGImage jpeg;
  samplepage::MakeJpeg(jpeg);
  struct Step {
    const char* name;
    Integer pageNo;  // 0: a page without commands (numbered 3)
    TColor ellipse;
    TppZoomSettingType zoom;
    Integer percentage;  // for zsPercentage
    Integer boxWidth, boxHeight;
    bool kept;  // the bitmap of the step before is drawn into
  };
  const Step steps[] = {
      {"page 1, whole page", 1, clRed, zsWholePage, 0, 1000, 700, false},
      {"page 2, whole page", 2, clBlue, zsWholePage, 0, 1000, 700, true},
      {"page 2 again", 2, clBlue, zsWholePage, 0, 1000, 700, true},
      // Another page rectangle in a bitmap of the same size.
      {"page 2 at 50 %", 2, clBlue, zsPercentage, 50, 1000, 700, true},
      {"page 2 at 100 %", 2, clBlue, zs100Percent, 0, 1000, 700, false},
      {"page 1 at 100 %", 1, clRed, zs100Percent, 0, 1000, 700, true},
      {"empty page at 100 %", 0, clRed, zs100Percent, 0, 1000, 700, true},
      {"page 1 at 100 %, wider view", 1, clRed, zs100Percent, 0, 1200, 700, false},
      {"page 2 at page width", 2, clBlue, zsPageWidth, 0, 1200, 700, false},
      {"page 1, whole page, smaller view", 1, clRed, zsWholePage, 0, 800, 600, false},
      {"empty page at 25 %", 0, clRed, zsPercentage, 25, 800, 600, true},
  };
  const auto show = [&](TppScreenDevice* aDevice, const Step& aStep) {
    aDevice->SetViewBox(aStep.boxWidth, aStep.boxHeight);
    aDevice->SetZoomSetting(aStep.zoom);
    if (aStep.zoom == zsPercentage) aDevice->SetZoomPercentage(aStep.percentage);
    aDevice->GetPageRequest()->SetPageSetting(psSinglePage);
    aDevice->GetPageRequest()->SetPageRequested(page->GetAbsolutePageNo());
    aDevice->ReceivePage(page.get());
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    page->FreeDrawCommands();
    page->SetAbsolutePageNo(step.pageNo ? step.pageNo : 3);
    if (step.pageNo) samplepage::AddPageContent(page.get(), &jpeg, step.ellipse);
    TBitmap* before = device->GetBitmap();
    show(device.get(), step);
    ASSERT_EQ(device->GetAbsolutePageNo(), page->GetAbsolutePageNo());
    EXPECT_EQ(device->GetBitmap() == before, step.kept);
    TComponentPtr<TppScreenDevice> fresh{new TppScreenDevice(nullptr)};
    show(fresh.get(), step);
    EXPECT_EQ(device->GetCalculatedZoom(), fresh->GetCalculatedZoom());
    EXPECT_TRUE(SamePixels(device->GetBitmap(), fresh->GetBitmap()));
  }
}

TEST_F(ScreenDevice, ImageThatCannotBeDecodedDrawsAnEmptyFrame) {
  TJPEGImage damaged;
  TStringStream bytes(ReadFileBytes(DataPath("graphics/truncated.jpg")));
  EXPECT_THROW(damaged.LoadFromStream(bytes), Exception);
  for (bool withPicture : {true, false}) {
    SCOPED_TRACE(withPicture);
    page->FreeDrawCommands();
    auto* image = new TppDrawImage(nullptr);
    image->SetLeft(Microns(100));
    image->SetTop(Microns(100));
    image->SetWidth(Microns(100));
    image->SetHeight(Microns(100));
    if (withPicture) image->GetPicture()->SetGraphic(&damaged);
    image->GetBorder()->SetVisible(true);
    image->GetBorder()->SetBorderPositions(TppBorderPositionSet{bpLeft, bpTop, bpRight, bpBottom});
    image->GetBorder()->SetColor(clGreen);
    image->GetBorder()->SetWeight(0.75);
    page->AddDrawCommand(image);
    for (Integer zoom : {100, 200}) {
      device->SetViewBox(1000, 700);
      device->SetZoomPercentage(zoom);
      Show();
      const TRect r = Shown(0)->GetDrawRect();
      EXPECT_EQ(Pixel(r.Left, (r.Top + r.Bottom) / 2), clGreen);
      EXPECT_EQ(Pixel((r.Left + r.Right) / 2, r.Top), clGreen);
      EXPECT_EQ(Pixel((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2), clWhite);
    }
  }
}

}  // namespace
