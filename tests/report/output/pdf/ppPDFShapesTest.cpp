// Lines, shapes and borders as PDF operators: the operator text of each case,
// and a whole page of them checked by qpdf and rendered by poppler.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "tests/report/output/DeviceTestSupport.h"
#include "tests/report/output/FileDeviceTesting.h"
#include "tests/TestSupport.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/GuiSystem.h"
#include "platform/io/Streams.h"
#include "report/output/pages/ppDrwCmd.h"
#include "report/output/pdf/ppPDFDevice.h"
#include "report/output/pdf/ppPDFImage.h"
#include "report/output/pdf/ppPDFShapes.h"
#include "report/output/pdf/ppPDFUtils.h"
#include "report/output/pages/ppPage.h"
#include "report/output/printers/ppPrinterSetup.h"
#include "report/output/devices/ppPublisher.h"

namespace {

// 25400 microns (one inch) is 72.00004 points with the writer's inch factor.
constexpr Integer kInch = 25400;

// Takes the bytes by address and size, so the stream's current position after writing does not
// matter.
std::string Text(TMemoryStream& aStream) {
  return std::string(static_cast<const char*>(aStream.GetMemory()), static_cast<size_t>(aStream.GetSize()));
}

// Joins operator lines, each ended by CR LF.
std::string Lines(std::initializer_list<const char*> aLines) {
  std::string text;
  for (const char* line : aLines) text += std::string(line) + "\r\n";
  return text;
}

// The operators aRenderer writes for aCommand on a page aPageHeight points high.
std::string Render(TppPDFRenderer& aRenderer, TppDrawCommand* aCommand, double aPageHeight) {
  // The stream lives only for this call, so a renderer shared by several cases must be given a new
  // one, as here, before it renders again. The fresh stream also keeps one case's operators out of
  // the next comparison.
  TMemoryStream stream;
  aRenderer.SetContentStream(&stream);
  aRenderer.SetPageHeight(aPageHeight);
  aRenderer.SetDrawCommand(aCommand);
  aRenderer.Render();
  return Text(stream);
}

// Positions and sizes are in microns with the top counted down from the page's upper edge, while
// PDF counts y up from the lower edge. Top 0 and height 25400 on a page 700 points high therefore
// give y from 627.99996 to 700.
void Place(TppDrawCommand* aCommand, Integer aLeft, Integer aTop, Integer aWidth, Integer aHeight) {
  aCommand->SetLeft(aLeft);
  aCommand->SetTop(aTop);
  aCommand->SetWidth(aWidth);
  aCommand->SetHeight(aHeight);
}

}  // namespace

TEST(PDFShapes, DashLinesOfEveryPenStyle) {
  const struct {
    TPenStyle style;
    const char* dash;
  } cases[] = {
      {psSolid, "[] 0 d"},           {psDash, "[ 10 4 ] 0 d"}, {psDot, "[ 2 2 ] 0 d"},
      {psDashDot, "[ 8 3 2 3 ] 0 d"}, {psDashDotDot, "[ 8 3 2 2 2 3 ] 0 d"},
      {psClear, ""},                 {psInsideFrame, ""},
  };
  // A solid pen must write an explicit empty pattern, which resets any dash set earlier. The clear
  // and inside-frame styles answer an empty string instead, so callers get no dash operator from
  // them.
  for (const auto& c : cases) EXPECT_EQ(ppPDFPenStyleToDash(c.style), c.dash) << static_cast<int>(c.style);
}

// A one-inch box whose bottom edge lies on the page's bottom; weight 2, so
// half the weight is 1 point.
TEST(PDFShapes, BorderCapsAndInsetsOnlyWhereTwoSidesMeet) {
  // q saves the graphics state and the Q after the stroke restores it, so the border's width, dash
  // and colour do not leak into what follows on the page.
  const std::string head = Lines({"q", "/GS1 gs", "2.0 w", "[ 2 2 ] 0 d", "1.0 0.0 0.0 RG"});
  const struct {
    TppBorderPositionSet sides;
    // Strokes run half the weight inside the box, here at 72.00004 - 1 = 71.00004. A side that
    // meets no other keeps the box's full length. Where sides meet, 2 J selects projecting caps,
    // which lengthen each end by half the width, so the ends are pulled in by 1 point to reach the
    // corner without passing it. Sides come out clockwise from the left one, whatever order the
    // set names them in.
    std::string body;
  } cases[] = {
      {{bpTop}, Lines({"0.0 71.00004 m", "72.00004 71.00004 l"})},
      {{bpLeft, bpRight}, Lines({"1.0 0.0 m", "1.0 72.00004 l", "71.00004 72.00004 m", "71.00004 0.0 l"})},
      {{bpTop, bpBottom}, Lines({"0.0 71.00004 m", "72.00004 71.00004 l", "72.00004 1.0 m", "0.0 1.0 l"})},
      {{bpLeft, bpTop},
       Lines({"2 J", "1.0 1.0 m", "1.0 71.00004 l", "1.0 71.00004 m", "71.00004 71.00004 l"})},
      {{bpBottom, bpRight, bpTop, bpLeft},
       Lines({"2 J", "1.0 1.0 m", "1.0 71.00004 l", "1.0 71.00004 m", "71.00004 71.00004 l", "71.00004 71.00004 m",
              "71.00004 1.0 l", "71.00004 1.0 m", "1.0 1.0 l"})},
  };
  // The command is never placed: the box comes from the arguments of ppPDFDrawBorder, and the
  // command only carries the border.
  TComponentPtr<TppDrawText> command{new TppDrawText(nullptr)};
  TppBorder border;
  border.SetWeight(2);
  border.SetStyle(psDot);
  border.SetColor(clRed);
  for (const auto& c : cases) {
    border.SetBorderPositions(c.sides);
    // Handed over again after each change of sides, so the case does not depend on whether the
    // command copies the border or refers to it.
    command->SetBorder(&border);
    TMemoryStream stream;
    // The page is exactly as high as the box, so the box covers y from 0 to 72.00004 and the
    // expected numbers can be read as distances from its own edges.
    ppPDFDrawBorder(stream, command.get(), 0, kInch, kInch, kInch, TppPDFUtils::MicronsToPoints(kInch));
    EXPECT_EQ(Text(stream), head + c.body + Lines({"S", "Q"})) << c.sides.Bits();
  }
}

// A line box whose top edge is at y = 700 (Top 0 on a page 700 points high).
TEST(PDFShapes, LineAtEachPositionSingleAndDouble) {
  // Unlike a border, a line is written without q and Q. The comparison below is exact, so adding
  // them to the renderer would fail every case.
  const std::string head = Lines({"2.0 w", "[] 0 d", "0.0 0.0 1.0 RG"});
  // The box spans x 0 .. 72.00004 and y 627.99996 .. 700.
  const struct {
    TppLinePositionType position;
    TppLineStyleType style;
    // The first stroke lies half the weight inside the named edge: 700 - 1 = 699 at the top,
    // 627.99996 + 1 = 628.99996 at the bottom. The second stroke of a double line is 4 points
    // further in, 695 and 632.99996, which leaves a gap of 2 points between two strokes 2 points
    // wide.
    std::string body;
  } cases[] = {
      {lpTop, lsSingle, Lines({"0.0 699.0 m", "72.00004 699.0 l"})},
      {lpBottom, lsSingle, Lines({"0.0 628.99996 m", "72.00004 628.99996 l"})},
      {lpLeft, lsSingle, Lines({"1.0 627.99996 m", "1.0 700.0 l"})},
      {lpRight, lsSingle, Lines({"71.00004 627.99996 m", "71.00004 700.0 l"})},
      {lpTop, lsDouble, Lines({"0.0 699.0 m", "72.00004 699.0 l", "0.0 695.0 m", "72.00004 695.0 l"})},
      {lpBottom, lsDouble,
       Lines({"0.0 628.99996 m", "72.00004 628.99996 l", "0.0 632.99996 m", "72.00004 632.99996 l"})},
      {lpLeft, lsDouble, Lines({"1.0 627.99996 m", "1.0 700.0 l", "5.0 627.99996 m", "5.0 700.0 l"})},
      {lpRight, lsDouble,
       Lines({"71.00004 627.99996 m", "71.00004 700.0 l", "67.00004 627.99996 m", "67.00004 700.0 l"})},
  };
  TComponentPtr<TppDrawLine> line{new TppDrawLine(nullptr)};
  Place(line.get(), 0, 0, kInch, kInch);
  line->SetWeight(2);
  line->GetPen()->SetColor(clBlue);
  TppPDFRendererLine renderer;
  for (const auto& c : cases) {
    line->SetLinePosition(c.position);
    line->SetLineStyle(c.style);
    EXPECT_EQ(Render(renderer, line.get(), 700), head + c.body + "S\r\n")
        << static_cast<int>(c.position) << " " << static_cast<int>(c.style);
  }
}

// Shapes in a 144 x 72 point box at the top left of a page 200 points high:
// x 0 .. 144.00008, y 127.99996 .. 200.
TEST(PDFShapes, ShapeOperatorsForEachShapeType) {
  // Pen widths are in screen pixels, so the expected width is computed from the resolution in
  // force instead of being written out. At 96 pixels per inch one pixel is about 0.75 points.
  const std::string penWidth = TppPDFUtils::FormatNumber(TppPDFUtils::PixelsToPoints(1, ScreenPixelsPerInch()));
  const std::string style = penWidth + " w\r\n[] 0 d\r\n0.0 0.0 1.0 RG\r\n1.0 1.0 0.0 rg\r\n";
  const std::string rectangle = style + Lines({"0.0 127.99996 144.00008 72.00004 re", "B"});
  // Each corner begins 9 points from the box's corner, an eighth of its height: 200 - 9 = 191 at
  // the top. The v operator takes the current point as its first control point, and the second is
  // the box's corner itself. The last curve ends where the path began, so no closing operator is
  // needed.
  const std::string roundRect =
      style + Lines({"9.0 127.99996 m", "135.00007 127.99996 l", "144.00008 127.99996 144.00008 136.99997 v",
                     "144.00008 191.0 l", "144.00008 200.0 135.00007 200.0 v", "9.0 200.0 l",
                     "0.0 200.0 0.0 191.0 v", "0.0 136.99997 l", "0.0 127.99996 9.0 127.99996 v", "B"});
  // Four curves run counter-clockwise from the middle of the bottom edge. Their control points lie
  // about 0.552 of the radius from each end, the usual factor for a quarter ellipse: 72.00004 +
  // 39.76 = 111.76004 across, and half that offset, 19.88, upwards.
  const std::string ellipse =
      style + Lines({"72.00004 127.99996 m",
                     "111.76004 127.99996 144.00008 144.11998 144.00008 163.99998 c",
                     "144.00008 183.87998 111.76004 200.0 72.00004 200.0 c",
                     "32.24004 200.0 0.0 183.87998 0.0 163.99998 c",
                     "0.0 144.11998 32.24004 127.99996 72.00004 127.99996 c", "B"});
  // A circle is made round (radius 36.00002 round the box's centre); a
  // square is not made square.
  const std::string circle =
      style + Lines({"72.00004 127.99996 m",
                     "91.88004 127.99996 108.00006 144.11998 108.00006 163.99998 c",
                     "108.00006 183.87998 91.88004 200.0 72.00004 200.0 c",
                     "52.12004 200.0 36.00002 183.87998 36.00002 163.99998 c",
                     "36.00002 144.11998 52.12004 127.99996 72.00004 127.99996 c", "B"});
  const struct {
    TShapeType type;
    // Refers to the strings above, which must outlive the table. The square types share the text
    // of their oblong counterparts.
    const std::string& text;
  } cases[] = {
      {stRectangle, rectangle}, {stSquare, rectangle}, {stRoundRect, roundRect},
      {stRoundSquare, roundRect}, {stEllipse, ellipse}, {stCircle, circle},
  };
  TComponentPtr<TppDrawShape> shape{new TppDrawShape(nullptr)};
  Place(shape.get(), 0, 0, 2 * kInch, kInch);
  shape->GetPen()->SetColor(clBlue);
  shape->GetPen()->SetWidth(1);
  shape->GetBrush()->SetColor(clYellow);
  shape->SetXCornerRound(5000);
  shape->SetYCornerRound(5000);
  TppPDFRendererShape renderer;
  for (const auto& c : cases) {
    shape->SetShapeType(c.type);
    EXPECT_EQ(Render(renderer, shape.get(), 200), c.text) << static_cast<int>(c.type);
  }
}

// A clear pen outlines in the brush's colour, a clear brush only strokes,
// both clear paint nothing (as on paper); a rectangle with a clear pen has no
// width, the other shapes keep the pen's.
TEST(PDFShapes, ClearPenAndClearBrush) {
  const std::string penWidth = TppPDFUtils::FormatNumber(TppPDFUtils::PixelsToPoints(3, ScreenPixelsPerInch()));
  TComponentPtr<TppDrawShape> shape{new TppDrawShape(nullptr)};
  Place(shape.get(), 0, 0, 2 * kInch, kInch);
  shape->GetPen()->SetColor(clBlue);
  shape->GetPen()->SetWidth(3);
  shape->GetBrush()->SetColor(clLime);
  const struct {
    TShapeType type;
    TPenStyle pen;
    TBrushStyle brush;
    // The blank line is where the dash operator would stand: the clear style's empty string still
    // gets its line end. The fill colour is written even when the brush is clear, because the
    // closing operator alone decides what is painted.
    std::string head;
    // B fills and strokes, S only strokes, and n ends the path without painting it.
    const char* end;
  } cases[] = {
      {stRectangle, psClear, bsClear, "0.0 w\r\n\r\n0.0 1.0 0.0 RG\r\n0.0 1.0 0.0 rg\r\n", "n\r\n"},
      {stRectangle, psClear, bsSolid, "0.0 w\r\n\r\n0.0 1.0 0.0 RG\r\n0.0 1.0 0.0 rg\r\n", "B\r\n"},
      {stRectangle, psDash, bsClear, penWidth + " w\r\n[ 10 4 ] 0 d\r\n0.0 0.0 1.0 RG\r\n0.0 1.0 0.0 rg\r\n",
       "S\r\n"},
      {stRoundRect, psClear, bsClear, penWidth + " w\r\n\r\n0.0 1.0 0.0 RG\r\n0.0 1.0 0.0 rg\r\n", "n\r\n"},
      {stEllipse, psClear, bsSolid, penWidth + " w\r\n\r\n0.0 1.0 0.0 RG\r\n0.0 1.0 0.0 rg\r\n", "B\r\n"},
  };
  TppPDFRendererShape renderer;
  for (const auto& c : cases) {
    shape->SetShapeType(c.type);
    // Pen and brush styles are both set for every case because the shape is shared, and a style
    // left from the case before would change the result.
    shape->GetPen()->SetStyle(c.pen);
    shape->GetBrush()->SetStyle(c.brush);
    const std::string text = Render(renderer, shape.get(), 200);
    const std::string label = std::to_string(static_cast<int>(c.type)) + " " + std::to_string(static_cast<int>(c.pen));
    // Only the beginning and the end are compared, since the path between them is covered by the
    // test of the shape types.
    EXPECT_EQ(text.substr(0, c.head.size()), c.head) << label;
    EXPECT_TRUE(text.ends_with(c.end)) << label;
  }
}

// A clear pen or border style draws nothing on paper: no operators at all,
// where a stroke would come out solid for want of a dash pattern.
TEST(PDFShapes, ClearLinesAndBordersDrawNothing) {
  TComponentPtr<TppDrawLine> line{new TppDrawLine(nullptr)};
  Place(line.get(), 0, 0, kInch, kInch);
  line->GetPen()->SetStyle(psClear);
  TppPDFRendererLine renderer;
  EXPECT_EQ(Render(renderer, line.get(), 700), "");

  TppBorder border;
  // All four sides are switched on so that the clear style alone accounts for the empty result; a
  // border without sides would prove nothing.
  border.SetBorderPositions(TppBorderPositionSet{bpLeft, bpTop, bpRight, bpBottom});
  border.SetStyle(psClear);
  line->SetBorder(&border);
  TMemoryStream stream;
  ppPDFDrawBorder(stream, line.get(), 0, kInch, kInch, kInch, 700);
  // Not even the saving and restoring of the graphics state may be written.
  EXPECT_EQ(stream.GetSize(), 0);
}

TEST(PDFShapes, LinesShapesAndImagesHaveBuiltInRenderers) {
  // Nothing is registered here beforehand, so the manager must know these classes by itself.
  EXPECT_EQ(TppPDFRendererManager::GetRendererClass(TppDrawLine::StaticClass()),
            ppPDFRendererClass<TppPDFRendererLine>());
  EXPECT_EQ(TppPDFRendererManager::GetRendererClass(TppDrawShape::StaticClass()),
            ppPDFRendererClass<TppPDFRendererShape>());
  EXPECT_EQ(TppPDFRendererManager::GetRendererClass(TppDrawImage::StaticClass()),
            ppPDFRendererClass<TppPDFRendererImage>());
}

// ---- a whole page -----------------------------------------------------------------------------

// Lines of every position and style and every shape type on one A4 page:
// qpdf finds nothing wrong, and the page renders with ink where the shapes
// are.
TEST(PDFShapes, APageOfLinesAndShapesIsAValidDocument) {
  const TTempFolder temp;
  const std::string& folder = temp.path;
  const std::string path = temp.Path("shapes.pdf");
  TComponentPtr<TppPublisher> publisher{new TppPublisher(nullptr)};
  TComponentPtr<TppPDFDevice> device{new TppPDFDevice(nullptr)};
  device->SetPublisher(publisher.get());
  device->SetFileName(path);
  {
    TFakeProducer producer(publisher.get(), 1);
    producer.onPage = [](TppPage* aPage) {
      TppPrinterSetup* setup = aPage->GetPrinterSetup();
      // The units are set before the paper size, so that 210 and 297 are taken as millimetres.
      setup->SetUnits(utMillimeters);
      setup->SetOrientation(poPortrait);
      setup->SetPaperWidth(210);
      setup->SetPaperHeight(297);
      Integer top = 10000;
      for (TppLinePositionType position : {lpTop, lpBottom, lpLeft, lpRight}) {
        for (TppLineStyleType style : {lsSingle, lsDouble}) {
          auto* line = new TppDrawLine(nullptr);
          // Single lines start at 10 mm and double ones at 110 mm, so the right column ends at 190
          // mm on paper 210 mm wide. The four rows are 30 mm apart and end at 120 mm, clear of the
          // shapes at 150 mm.
          Place(line, 10000 + (style == lsDouble ? 100000 : 0), top, 80000, 20000);
          line->SetLinePosition(position);
          line->SetLineStyle(style);
          line->SetWeight(2);
          line->GetPen()->SetStyle(position == lpRight ? psDash : psSolid);
          // The line is created without an owner, so this call is what ties it to the page.
          line->SetPage(aPage);
        }
        top += 30000;
      }
      Integer left = 10000;
      for (TShapeType type : {stRectangle, stRoundRect, stEllipse, stCircle}) {
        auto* shape = new TppDrawShape(nullptr);
        Place(shape, left, 150000, 40000, 25000);
        shape->SetShapeType(type);
        shape->GetBrush()->SetColor(clRed);
        shape->GetPen()->SetWidth(2);
        shape->SetPage(aPage);
        // Steps of 48 mm leave 8 mm between shapes 40 mm wide; the fourth ends at 194 mm, still on
        // the paper.
        left += 48000;
      }
    };
    device->RequestPages();
  }
  // Detached while both objects still exist, and after the producer has gone with its block.
  device->SetPublisher(nullptr);
  std::string out;
  EXPECT_EQ(RunPdfTool("check '" + path + "'", out), 0) << out;
  ASSERT_EQ(RunCommand("pdftoppm -r 20 -gray -png '" + path + "' '" + folder + "/shapes'", out), 0);
  EXPECT_TRUE(std::filesystem::exists(folder + "/shapes-1.png"));
  // The first shape's filled interior (red, grey about 76) at 20 dpi.
  ASSERT_EQ(RunCommand("pdftoppm -r 20 -gray -x 15 -y 131 -W 1 -H 1 '" + path + "'", out), 0);
  // Without an output name pdftoppm writes the image to standard output, and a grey image of one
  // pixel ends in that pixel's byte. Pixel 15, 131 at 20 dpi is about 19 mm across and 166 mm
  // down, inside the rectangle at 10 to 50 mm and 150 to 175 mm.
  ASSERT_GE(out.size(), 1u);
  // The cast matters: where char is signed, a white pixel would read as -1 and pass as dark.
  EXPECT_LT(static_cast<unsigned char>(out.back()), 128) << "no fill where the rectangle is";
  // Paper below the shapes stays white.
  ASSERT_EQ(RunCommand("pdftoppm -r 20 -gray -x 15 -y 180 -W 1 -H 1 '" + path + "'", out), 0);
  ASSERT_GE(out.size(), 1u);
  // Row 180 is about 229 mm down, well below the shapes' lower edge at 175 mm.
  EXPECT_EQ(static_cast<unsigned char>(out.back()), 255);
}
