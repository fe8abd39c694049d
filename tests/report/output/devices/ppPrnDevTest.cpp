// The printer device: the page sequence of a job (copies, collated passes,
// the duplex blank sheet, cancel), the device rectangle of a command and the
// drawing of lines, shapes, text and images, on a bitmap instead of a
// printer (the "Screen" printer at 96 pixels per inch gives the resolution).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/report/output/DeviceTestSupport.h"
#include "platform/graphics/Bitmaps.h"
#include "report/model/types/ppUtilsStrings.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/pages/ppDrwCmd.h"
#include "report/output/text/ppPlainText.h"
#include "report/output/printers/ppPrinter.h"
#include "report/output/printers/ppPrinterSetup.h"
#include "report/output/devices/ppPrnDev.h"

namespace {

// Prints onto a bitmap and logs the job: "doc", one page number per printed
// page (0 for a blank sheet), "end" or "abort".
class TBitmapPrinterDevice : public TppPrinterDevice {
 public:
  // The size must be set before Clear, which fills the same 600 x 600 area. The tests draw up to
  // pixel 500, so their samples stay on the bitmap.
  TBitmapPrinterDevice() : TppPrinterDevice(nullptr) {
    bitmap.SetSize(600, 600);
    Clear();
  }
  // Tests that print several cases on the one bitmap call this first; ink left by an earlier case
  // would otherwise be read as part of the next one.
  void Clear() {
    bitmap.GetCanvas()->GetBrush()->SetColor(clWhite);
    bitmap.GetCanvas()->FillRect(Rect(0, 0, 600, 600));
  }
  // The page number is held in current just while the base class handles the page, because
  // PrinterStartPage gets no page to ask. A sheet started outside this call therefore logs 0,
  // which is how a blank back shows up in the log.
  void ReceivePage(TppPage* aPage) override {
    current = aPage->GetAbsolutePageNo();
    TppPrinterDevice::ReceivePage(aPage);
    current = 0;
  }
  bool RenderCommand(TppDrawCommand* aCommand) override {
    const bool drawn = TppPrinterDevice::RenderCommand(aCommand);
    // Taken after the base class has rendered, so the list holds the rectangle as rendering left
    // it, for instance the frame an auto-sized text ended up with. It is recorded whether or not
    // the command was drawn.
    rects.push_back(aCommand->GetDrawRect());
    return drawn;
  }
  void UpdateStatus(const std::string& aText) override {
    statuses.push_back(aText);
    TppPrinterDevice::UpdateStatus(aText);
  }

  TBitmap bitmap;
  // Handed to the base class through PrinterPageOffset. Left and Top are subtracted from a
  // command's pixel position, so an offset of (10, 20) moves the drawing 10 pixels left and 20 up.
  TRect offset = Rect(0, 0, 0, 0);
  Integer current = 0;
  bool failEnd = false;
  std::string log;
  // One entry per rendered command, in drawing order. Nothing here empties it between runs, so a
  // test that prints in a loop clears it before calling PrintOne.
  std::vector<TRect> rects;
  std::vector<std::string> statuses;

 protected:
  void PrinterStartDoc() override { Log("doc"); }
  void PrinterEndDoc() override {
    // Logged before the possible throw, so a refused job still shows that the device got as far as
    // ending the document.
    Log("end");
    if (failEnd) throw EPrintError("The spooler refused the job.");
  }
  void PrinterAbortDoc() override { Log("abort"); }
  void PrinterStartPage() override { Log(std::to_string(current)); }
  void PrinterEndPage() override {}
  TCanvas* PrinterCanvas() override { return bitmap.GetCanvas(); }
  TRect PrinterPageOffset() override { return offset; }

 private:
  // Puts one space between entries and none at the start, so a log can be compared with a plain
  // literal such as "doc 1 2 end".
  void Log(const std::string& aWhat) { log += (log.empty() ? "" : " ") + aWhat; }
};

// Joins a producer of pages, a publisher and the bitmap device. RequestPages on the device goes
// through the publisher to the producer, whose onPage hook finishes a page before the device
// receives it. Tests steer a run through pageCount, setup, pageSetup and addCommand.
class PrinterDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    // Pins the resolution, so the pixel numbers expected below do not depend on the machine's
    // screen.
    ppSetScreenResolutionProvider([] { return 96; });
    device->SetPublisher(publisher.get());
    device->GetPageRequest()->SetPageSetting(psAll);
    device->GetPrinter()->SetPrinterSetup(setup.get());
    // The hook reads pageSetup and addCommand when a page is made, so a test can set them after
    // SetUp. A page without a setup of its own gets the printer's, and with addCommand empty the
    // page carries no commands. The function is called anew for each page, so pages do not share a
    // command.
    producer.onPage = [this](TppPage* aPage) {
      aPage->SetPrinterSetup(pageSetup ? pageSetup.get() : setup.get());
      if (addCommand) aPage->AddDrawCommand(addCommand());
    };
  }
  void TearDown() override {
    // The link is cut while both ends are alive. The members then go in reverse order of
    // declaration: the setups first, then the device, the producer and the publisher.
    device->SetPublisher(nullptr);
    // The provider is held outside the fixture, so it is taken out here rather than left in force
    // for later tests.
    ppSetScreenResolutionProvider(nullptr);
  }

  // Prints one page holding the command addCommand makes; answers the
  // command's device rectangle.
  TRect PrintOne(std::function<TppDrawCommand*()> aMake) {
    producer.pageCount = 1;
    addCommand = std::move(aMake);
    device->RequestPages();
    // One page with one command must give one rectangle. A second call needs rects cleared, the
    // device reset and the page setting put back to psAll beforehand, none of which happens here.
    // The check does not stop the test, hence the guard against calling back() on an empty list
    // below.
    EXPECT_EQ(device->rects.size(), 1u);
    return device->rects.empty() ? TRect() : device->rects.back();
  }
  // Masks off the top byte, so the result compares equal to plain colour constants such as clRed
  // whatever the canvas returns there.
  TColor Pixel(Integer x, Integer y) { return device->bitmap.GetCanvas()->GetPixels(x, y) & 0xFFFFFF; }

  TComponentPtr<TppPublisher> publisher{new TppPublisher(nullptr)};
  // Built from the publisher's pointer, so it must stay declared after publisher.
  TFakeProducer producer{publisher.get(), 5};
  TComponentPtr<TBitmapPrinterDevice> device{new TBitmapPrinterDevice()};
  std::unique_ptr<TppPrinterSetup> setup = std::make_unique<TppPrinterSetup>(nullptr);
  std::unique_ptr<TppPrinterSetup> pageSetup;
  std::function<TppDrawCommand*()> addCommand;
};

// ---- job and copies -------------------------------------------------------------------

TEST_F(PrinterDevice, CopiesCollationAndDuplexGiveThePageSequence) {
  struct Case {
    Integer copies;
    bool collation;
    bool delegate;
    TppDuplexType duplex;
    Integer pages;
    const char* log;
  };
  // Uncollated copies repeat a page in place, collated ones repeat the whole run, and delegated
  // copies are sent once. Three duplex copies of 5 pages need two blanks, not three, since nothing
  // follows the last copy. With 4 pages a copy already ends on a back side and no blank is added.
  const Case cases[] = {
      {1, false, false, dpNone, 3, "doc 1 2 3 end"},
      {3, false, false, dpNone, 2, "doc 1 1 1 2 2 2 end"},
      {3, false, true, dpNone, 2, "doc 1 2 end"},
      {3, true, false, dpNone, 2, "doc 1 2 1 2 1 2 end"},
      // A copy ending on a front side gets a blank back before the next one.
      {3, true, false, dpVertical, 5, "doc 1 2 3 4 5 0 1 2 3 4 5 0 1 2 3 4 5 end"},
      {2, true, false, dpHorizontal, 4, "doc 1 2 3 4 1 2 3 4 end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.log);
    setup->SetCopies(c.copies);
    setup->SetCollation(c.collation);
    setup->SetDelegateCopies(c.delegate);
    setup->SetDuplex(c.duplex);
    // Handed over again after the changes, so the case does not depend on whether the printer
    // notices later edits to a setup it was given before.
    device->GetPrinter()->SetPrinterSetup(setup.get());
    producer.pageCount = c.pages;
    device->log.clear();
    device->Reset();
    // Set after Reset, so the run asks for all pages whatever Reset leaves in the request.
    device->GetPageRequest()->SetPageSetting(psAll);
    device->RequestPages();
    EXPECT_EQ(device->log, c.log);
    EXPECT_FALSE(device->GetBusy());
  }
}

TEST_F(PrinterDevice, UncollatedCopiesComeFromThePagesSetup) {
  // The two setups disagree on purpose: 3 copies for the printer, 2 for the page. A log with each
  // page twice shows that the page's number was taken.
  setup->SetCopies(3);
  setup->SetCollation(false);
  device->GetPrinter()->SetPrinterSetup(setup.get());
  pageSetup = std::make_unique<TppPrinterSetup>(nullptr);
  pageSetup->SetCopies(2);
  pageSetup->SetCollation(false);
  producer.pageCount = 2;
  device->RequestPages();
  EXPECT_EQ(device->log, "doc 1 1 2 2 end");
}

TEST_F(PrinterDevice, CancelDiscardsTheJobAndIgnoresLaterPages) {
  producer.pageCount = 3;
  // Replaces the fixture's hook, so it has to assign the printer setup itself. The cancel arrives
  // while page 2 is being prepared: page 1 is already out, pages 2 and 3 start no sheet, and the
  // document closes with "abort" in place of "end".
  producer.onPage = [this](TppPage* aPage) {
    aPage->SetPrinterSetup(setup.get());
    if (aPage->GetAbsolutePageNo() == 2) device->CancelJob();
  };
  device->RequestPages();
  EXPECT_EQ(device->log, "doc 1 abort");
  EXPECT_TRUE(device->GetCancelled());
  EXPECT_FALSE(device->GetBusy());
}

TEST_F(PrinterDevice, RefusedJobIsReportedAndLeavesTheDeviceIdle) {
  producer.pageCount = 2;
  device->failEnd = true;
  Integer ended = 0;
  device->SetOnEndJob([&ended](TObject*) { ++ended; });
  // The exception has to reach the caller, yet the device must still finish its own job: it is no
  // longer busy and OnEndJob has fired exactly once.
  EXPECT_THROW(device->RequestPages(), EPrintError);
  EXPECT_EQ(device->log, "doc 1 2 end");
  EXPECT_FALSE(device->GetBusy());
  EXPECT_EQ(ended, 1);
}

TEST_F(PrinterDevice, ProgressTextNamesPageDocumentAndPrinter) {
  // The first run generates the report; the second is served complete from
  // the cache and so knows the page count.
  publisher->SetCachePages(true);
  producer.pageCount = 2;
  device->GetPrinter()->SetDocumentName("Quote");
  const std::string printer = device->GetPrinter()->GetPrinterName();
  for (bool complete : {false, true}) {
    SCOPED_TRACE(complete ? "complete" : "generating");
    device->statuses.clear();
    device->Reset();
    device->GetPageRequest()->SetPageSetting(psAll);
    device->RequestPages();
    // One text for fetching the data and one per page, so the text for page 1 is at index 1 and
    // for page 2 at index 2. The assertion stops the test before a missing entry could be indexed.
    ASSERT_EQ(device->statuses.size(), 3u);
    EXPECT_EQ(device->statuses[0], ppLoadStr(kStrAccessingData));
    for (Integer page : {1, 2}) {
      const std::string expected =
          complete ? ppLoadStrFormat(28, {std::to_string(page), std::string("2"), std::string("Quote"), printer})
                   : ppLoadStrFormat(27, {std::to_string(page), std::string("Quote"), printer});
      EXPECT_EQ(device->statuses[page], expected);
    }
  }
  // The expected texts above come from the string table themselves, so a wrong wording there would
  // go unnoticed. This line spells out the result of the second run.
  EXPECT_EQ(device->statuses[2], "Printing page 2 of 2 for report Quote on the " + printer);
}

// ---- device rectangle -------------------------------------------------------------------

TEST_F(PrinterDevice, DrawRectConvertsEdgesAsWholesAndAddsThePageOffset) {
  // At 96 dpi 6000 microns are 22.68 px (23) and 12000 are 45.35 px (45):
  // the right edge is not left + width.
  device->offset = Rect(10, 20, 0, 0);
  const TRect r = PrintOne([] {
    auto* line = new TppDrawLine(nullptr);
    line->SetLeft(6000);
    line->SetTop(12000);
    line->SetWidth(6000);
    line->SetHeight(6000);
    return line;
  });
  // The bottom edge is 12000 + 6000 = 18000 microns, or 68.03 pixels, rounded to 68. Horizontally
  // the frame becomes 45 - 23 = 22 pixels wide, although 6000 microns alone round to 23. The
  // offset is subtracted from both edges of an axis, so it moves the frame without resizing it.
  EXPECT_EQ(r.Left, 23 - 10);
  EXPECT_EQ(r.Top, 45 - 20);
  EXPECT_EQ(r.Right, 45 - 10);
  EXPECT_EQ(r.Bottom, 68 - 20);
}

// ---- lines --------------------------------------------------------------------------------

// Microns that give exactly aPixels at 96 dpi.
Integer Microns(Integer aPixels) { return static_cast<Integer>(aPixels * 25400 / 96) + 1; }

TEST_F(PrinterDevice, LinesAreLoopsOfOnePixelLines) {
  struct Case {
    TppLinePositionType position;
    TppLineStyleType style;
    Single weight;
    Integer penWidth;
    const char* inked;  // offsets 0..11 inward from the line's side
  };
  // The weight is in points: 1.5 points are 96 x 1.5 / 72 = 2 pixels, so a double line inks
  // offsets 0 and 1, then 4 and 5. At 3 points the second pass ends at offset 11, which is why 12
  // pixels are sampled. A weight of 0 still gives a line one pixel thick.
  const Case cases[] = {
      {lpTop, lsSingle, 0, 1, "X..........."},
      {lpTop, lsSingle, 3, 1, "XXXX........"},          // Round(96 x 3 / 72) = 4
      {lpTop, lsDouble, 3, 1, "XXXX....XXXX"},          // second pass at 2 x thickness
      {lpTop, lsDouble, 0, 0, "X.X........."},          // 2 screen pixels with a zero pen
      {lpBottom, lsDouble, 1.5, 1, "XX..XX......"},
      {lpLeft, lsSingle, 3, 1, "XXXX........"},
      {lpRight, lsDouble, 0, 1, "X.X........."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.position)) + " " + c.inked);
    device->Clear();
    device->rects.clear();
    const TRect r = PrintOne([&c] {
      auto* line = new TppDrawLine(nullptr);
      // Microns(100) is 26458 + 1 = 26459, which converts back to 100.002 pixels. The added micron
      // makes up for the truncated division, and the sum with Microns(200) still rounds to 300.
      line->SetLeft(Microns(100));
      line->SetTop(Microns(100));
      line->SetWidth(Microns(200));
      line->SetHeight(Microns(200));
      line->SetLinePosition(c.position);
      line->SetLineStyle(c.style);
      line->SetWeight(c.weight);
      line->GetPen()->SetWidth(c.penWidth);
      line->GetPen()->SetColor(clBlack);
      return line;
    });
    std::string inked;
    // Walks inward from the line's own side, halfway along it so that the line's ends play no
    // part. Offset 0 is the edge coordinate itself, also for Bottom and Right: those lines are
    // inked on the edge, not one pixel before it.
    for (Integer k = 0; k < 12; ++k) {
      TPoint p;
      switch (c.position) {
        case lpTop: p = TPoint{(r.Left + r.Right) / 2, r.Top + k}; break;
        case lpBottom: p = TPoint{(r.Left + r.Right) / 2, r.Bottom - k}; break;
        case lpLeft: p = TPoint{r.Left + k, (r.Top + r.Bottom) / 2}; break;
        case lpRight: p = TPoint{r.Right - k, (r.Top + r.Bottom) / 2}; break;
      }
      inked += Pixel(p.X, p.Y) == clBlack ? 'X' : '.';
    }
    EXPECT_EQ(inked, c.inked);
    device->Reset();
    device->GetPageRequest()->SetPageSetting(psAll);
  }
}

// ---- shapes ---------------------------------------------------------------------------------

TEST_F(PrinterDevice, ShapesFillWithTheirBrushOrOnlyOutline) {
  struct Case {
    TShapeType type;
    TBrushStyle brush;
    TColor centre;
  };
  const Case cases[] = {
      {stRectangle, bsSolid, clRed}, {stRectangle, bsClear, clWhite}, {stEllipse, bsSolid, clRed},
      {stRoundRect, bsSolid, clRed}};
  for (const Case& c : cases) {
    device->Clear();
    device->rects.clear();
    const TRect r = PrintOne([&c] {
      auto* shape = new TppDrawShape(nullptr);
      shape->SetLeft(Microns(100));
      shape->SetTop(Microns(100));
      shape->SetWidth(Microns(100));
      shape->SetHeight(Microns(100));
      shape->SetShapeType(c.type);
      shape->SetXCornerRound(Microns(20));
      shape->SetYCornerRound(Microns(20));
      shape->GetBrush()->SetColor(clRed);
      shape->GetBrush()->SetStyle(c.brush);
      shape->GetPen()->SetColor(clBlack);
      return shape;
    });
    // The frame spans 100 to 200 both ways. The outline is sampled at (100, 150), where the
    // ellipse and the rounded rectangle touch the frame too. The corner sample (101, 101) lies
    // outside both curves but inside a rectangle's fill; a clear brush leaves it white as well.
    const Integer midY = (r.Top + r.Bottom) / 2;
    EXPECT_EQ(Pixel((r.Left + r.Right) / 2, midY), c.centre) << static_cast<int>(c.type);
    EXPECT_EQ(Pixel(r.Left, midY), clBlack) << static_cast<int>(c.type);
    // Corners stay white for the round shapes only.
    EXPECT_EQ(Pixel(r.Left + 1, r.Top + 1) == clWhite, c.type != stRectangle || c.brush == bsClear) << static_cast<int>(c.type);
    device->Reset();
    device->GetPageRequest()->SetPageSetting(psAll);
  }
}

// A hatched shape printed over black shows its hatch on white.
TEST_F(PrinterDevice, HatchedShapePrintsOnWhite) {
  for (TShapeType type : {stRectangle, stEllipse}) {
    SCOPED_TRACE(static_cast<int>(type));
    // On a black page, gaps in the hatch that were left unpainted would show up as black. The blue
    // pen likewise keeps the outline apart from the hatch.
    device->bitmap.GetCanvas()->GetBrush()->SetColor(clBlack);
    device->bitmap.GetCanvas()->FillRect(Rect(0, 0, 600, 600));
    device->rects.clear();
    const TRect r = PrintOne([type] {
      auto* shape = new TppDrawShape(nullptr);
      shape->SetLeft(Microns(100));
      shape->SetTop(Microns(100));
      shape->SetWidth(Microns(200));
      shape->SetHeight(Microns(200));
      shape->SetShapeType(type);
      shape->GetBrush()->SetColor(clRed);
      shape->GetBrush()->SetStyle(bsCross);
      shape->GetPen()->SetColor(clBlue);
      return shape;
    });
    std::map<TColor, int> seen;
    // The inset of 40 leaves a 120 x 120 window in the 200 x 200 frame. Its corners are about 85
    // pixels from the centre, inside the ellipse's radius of 100, so the same window suits both
    // shapes and misses the outline.
    for (Integer y = r.Top + 40; y < r.Bottom - 40; ++y)
      for (Integer x = r.Left + 40; x < r.Right - 40; ++x) ++seen[Pixel(x, y)];
    EXPECT_GT(seen[clRed], 0);
    EXPECT_GT(seen[clWhite], seen[clRed]);
    EXPECT_EQ(seen[clRed] + seen[clWhite], (r.Width() - 80) * (r.Height() - 80)) << "nothing else shows through";
    // Outside the shape the page is untouched.
    EXPECT_EQ(Pixel(r.Right + 5, r.Bottom + 5), clBlack);
    device->Reset();
    device->GetPageRequest()->SetPageSetting(psAll);
  }
}

// ---- text -------------------------------------------------------------------------------------

// "Stove" in black, auto-sized from a frame 300 pixels wide and 10 high at
// (100, 100).
TppDrawText* AutoSizedWord(TppTextAlignment aAlignment) {
  // The frame is wider than the word and very low, so auto-sizing has to narrow it, and the
  // alignment decides which edge stays put. The caller hands the command to a page.
  auto* text = new TppDrawText(nullptr);
  text->SetLeft(Microns(100));
  text->SetTop(Microns(100));
  text->SetWidth(Microns(300));
  text->SetHeight(Microns(10));
  text->SetText("Stove");
  text->SetAutoSize(true);
  text->SetTextAlignment(aAlignment);
  text->GetFont()->SetColor(clBlack);
  return text;
}

TEST_F(PrinterDevice, AutoSizedTextReanchorsItsFrameByAlignment) {
  for (TppTextAlignment alignment : {taLeftJustified, taRightJustified, taCentered}) {
    device->Clear();
    device->rects.clear();
    const TRect r = PrintOne([alignment] {
      TppDrawText* text = AutoSizedWord(alignment);
      text->SetColor(clYellow);
      return text;
    });
    const Integer width = r.Right - r.Left;
    EXPECT_GT(width, 10);
    EXPECT_LT(width, 150);
    switch (alignment) {
      case taLeftJustified: EXPECT_EQ(r.Left, 100); break;
      case taRightJustified: EXPECT_EQ(r.Right, 400); break;
      // The space left over may be an odd number of pixels, so the two margins can differ by one.
      default: EXPECT_NEAR(r.Left - 100, 400 - r.Right, 1); break;
    }
    // The frame is filled and holds the text; outside it stays white.
    Integer ink = 0;
    for (Integer x = r.Left; x < r.Right; ++x)
      for (Integer y = r.Top; y < r.Bottom; ++y) ink += Pixel(x, y) != clYellow;
    EXPECT_GT(ink, 10);
    EXPECT_EQ(Pixel(r.Left + 1, r.Top), clYellow);
    EXPECT_EQ(Pixel(r.Left - 2, r.Top + 2), clWhite);
    EXPECT_GE(r.Bottom - r.Top, 10);
    device->Reset();
    device->GetPageRequest()->SetPageSetting(psAll);
  }
}

// Paper takes a text as wide as the printer's canvas draws it, to the
// pixel, also where its whole-pixel advances make it wider than its exact
// width (full stops advance a rounded-up 4 pixels at 96 pixels per inch).
TEST_F(PrinterDevice, AutoSizedTextIsAsWideAsThePrinterDrawsIt) {
  // Each stop adds a fraction of a pixel by rounding. Twenty of them add up to a gap that cannot
  // be mistaken for a rounding error in the total.
  const std::string stops(20, '.');
  const TRect r = PrintOne([&] {
    TppDrawText* text = AutoSizedWord(taLeftJustified);
    text->SetText(stops);
    return text;
  });
  const TppDrawText probe(nullptr);  // the command's font
  TCanvas* canvas = device->bitmap.GetCanvas();
  canvas->GetFont()->Assign(probe.GetFont());
  const Integer drawn = canvas->TextWidth(stops);
  const double exact = TppPlainText::GetExactTextWidth(stops, probe.GetFont()) * 96 / 25400.0;
  // Without a clear gap between the two widths, the check below would pass for either way of
  // measuring.
  ASSERT_GT(drawn, exact + 2);
  EXPECT_EQ(r.Right - r.Left, drawn);
}

TEST_F(PrinterDevice, BorderedTextKeepsItsLineInsideTheBorder) {
  // 3 points at 96 pixels per inch: borders 4 pixels thick.
  const Integer thick = 4;
  for (TppTextAlignment alignment : {taLeftJustified, taRightJustified}) {
    SCOPED_TRACE(alignment == taLeftJustified ? "left" : "right");
    device->Clear();
    device->rects.clear();
    const TRect r = PrintOne([alignment] {
      TppDrawText* text = AutoSizedWord(alignment);
      text->SetTransparent(true);
      text->GetBorder()->SetColor(clRed);
      text->GetBorder()->SetWeight(3);
      text->GetBorder()->SetBorderPositions(TppBorderPositionSet{bpLeft, bpTop, bpRight, bpBottom});
      text->GetBorder()->SetVisible(true);
      return text;
    });
    TCanvas* canvas = device->bitmap.GetCanvas();
    TTextMetric tm;
    // Measures with the font that printing left on the canvas, so this must come after PrintOne.
    canvas->GetTextMetrics(tm);
    // The rectangle taken holds the line and the borders on every side.
    EXPECT_EQ(r.Width(), canvas->TextWidth("Stove") + 2 * thick);
    EXPECT_EQ(r.Height(), tm.tmHeight + tm.tmExternalLeading + 2 * thick);
    EXPECT_EQ(alignment == taLeftJustified ? r.Left : r.Right, alignment == taLeftJustified ? 100 : 400);
    EXPECT_EQ(Pixel(r.Left, r.Top + r.Height() / 2), clRed);
    EXPECT_EQ(Pixel(r.Right, r.Top + r.Height() / 2), clRed);
    // The text's ink starts below the top border and clear of the border
    // on its aligned side.
    TRect ink{r.Right, r.Bottom, r.Left, r.Top};
    // The ink rectangle starts inside out, so the first text pixel sets all four sides; if none is
    // found, Left stays beyond Right and the assertion below fails. The scan includes Right and
    // Bottom because the border is inked on those coordinates.
    for (Integer y = r.Top; y <= r.Bottom; ++y)
      for (Integer x = r.Left; x <= r.Right; ++x) {
        const TColor c = Pixel(x, y);
        // Skips paper and border, so what remains is text, including blended pixels at the edges
        // of the glyphs.
        if (c == clWhite || c == clRed) continue;
        ink = TRect{std::min(ink.Left, x), std::min(ink.Top, y), std::max(ink.Right, x), std::max(ink.Bottom, y)};
      }
    ASSERT_LE(ink.Left, ink.Right);
    EXPECT_GE(ink.Top, r.Top + thick);
    EXPECT_LT(ink.Bottom, r.Bottom - thick + 1);
    if (alignment == taLeftJustified) {
      EXPECT_GE(ink.Left, r.Left + thick);
      // The first column clear of the border is Left + 4. Two more pixels are allowed for the
      // blank space a glyph may have on its side; the right-aligned case allows for the same from
      // Right - 4 inward.
      EXPECT_LE(ink.Left, r.Left + thick + 2);
    } else {
      EXPECT_LE(ink.Right, r.Right - thick);
      EXPECT_GE(ink.Right, r.Right - thick - 3);
    }
    device->Reset();
    device->GetPageRequest()->SetPageSetting(psAll);
  }
}

TEST_F(PrinterDevice, FullJustificationSpreadsAllButTheParagraphsLastLine) {
  const std::string marker = TppTextMarkups::ParagraphMarker();
  struct Case {
    const char* last;
    bool force;
    bool lastJustified;
  };
  // A forced last line is spread when it has a gap between words to widen. "three" is a single
  // word, so forcing changes nothing and the line stays short.
  const Case cases[] = {{"three four", false, false}, {"three four", true, true}, {"three", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.last) + (c.force ? " forced" : ""));
    device->Clear();
    device->rects.clear();
    const TRect r = PrintOne([&] {
      auto* text = new TppDrawText(nullptr);
      text->SetLeft(Microns(50));
      text->SetTop(Microns(50));
      text->SetWidth(Microns(400));
      text->SetHeight(Microns(200));
      text->SetWordWrap(true);
      // The lines are given already wrapped, so the line break does not depend on font widths. The
      // first carries no paragraph marker and must be spread; the second ends the paragraph.
      text->GetWrappedText()->Add("one two");
      text->GetWrappedText()->Add(c.last + marker);
      text->SetTextAlignment(taFullJustified);
      text->SetForceJustifyLastLine(c.force);
      text->SetTransparent(true);
      text->GetFont()->SetColor(clBlack);
      return text;
    });
    TTextMetric tm;
    device->bitmap.GetCanvas()->GetTextMetrics(tm);
    const Integer lineHeight = tm.tmHeight + tm.tmExternalLeading;
    // The rightmost inked column of each line.
    auto rightmost = [&](Integer aLine) {
      // Stays at -1 for a line without ink, which then counts as not reaching the right edge.
      Integer right = -1;
      for (Integer y = r.Top + aLine * lineHeight; y < r.Top + (aLine + 1) * lineHeight; ++y)
        for (Integer x = r.Left; x < r.Right + 2; ++x)
          if (Pixel(x, y) != clWhite) right = std::max(right, x);
      return right;
    };
    // Reaching within 12 pixels of the edge counts as spread. The frame runs from 50 to 450, so
    // ink must pass column 438, far beyond where these short words end when left unspread.
    EXPECT_GT(rightmost(0), r.Right - 12);
    EXPECT_EQ(rightmost(1) > r.Right - 12, c.lastJustified) << rightmost(1) << " of " << r.Right;
    device->Reset();
    device->GetPageRequest()->SetPageSetting(psAll);
  }
}

// ---- registry -----------------------------------------------------------------------------------

TEST(PrinterDeviceRegistry, RegisteredAsPrinter) {
  // The lookup yields the class object, not a device, so this test needs no fixture.
  EXPECT_EQ(ppGetDeviceClass("printer"), TppPrinterDevice::StaticClass());
}

// ---- images ------------------------------------------------------------------------------------

TEST_F(PrinterDevice, StretchedImageKeepsItsAspectAndCentres) {
  // The picture is 2 to 1 and the frame square, so the width sets the scale: 400 / 200 = 2, giving
  // 400 x 200. The 200 pixels left over are halved, which puts the image between rows 200 and 400.
  TBitmap red;
  red.SetSize(200, 100);
  red.GetCanvas()->GetBrush()->SetColor(clRed);
  red.GetCanvas()->FillRect(Rect(0, 0, 200, 100));
  const TRect r = PrintOne([&red] {
    auto* image = new TppDrawImage(nullptr);
    image->SetLeft(Microns(100));
    image->SetTop(Microns(100));
    image->SetWidth(Microns(400));
    image->SetHeight(Microns(400));
    image->GetPicture()->Assign(&red);
    image->SetStretch(true);
    image->SetMaintainAspectRatio(true);
    image->SetCenter(true);
    return image;
  });
  // The samples below use fixed coordinates, so they mean nothing unless the frame is exactly this
  // one. They lie 2 or 3 pixels from the image's edges, which leaves room for rounding or
  // smoothing there.
  ASSERT_EQ(r, Rect(100, 100, 500, 500));
  // Drawn 400 x 200 starting 100 pixels down.
  EXPECT_EQ(Pixel(300, 197), clWhite);
  EXPECT_EQ(Pixel(300, 203), clRed);
  EXPECT_EQ(Pixel(102, 300), clRed);
  EXPECT_EQ(Pixel(497, 397), clRed);
  EXPECT_EQ(Pixel(300, 403), clWhite);
}

}  // namespace
