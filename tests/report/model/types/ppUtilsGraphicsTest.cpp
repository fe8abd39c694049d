// The border, the streamed font, the off-screen and metafile canvases and the
// routines that put bitmaps on devices.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/rtti/Filer.h"
#include "platform/graphics/GuiSystem.h"
#include "platform/rtti/ObjectText.h"
#include "platform/io/Resources.h"
#include "report/model/types/ppUtils.h"
#include "tests/TestSupport.h"
#include "tests/report/model/ModelTestSupport.h"

// A component with a border and a font, to stream them.
class TBorderHolder : public TComponent {
  // Works together with FOLIAN_IMPLEMENT_CLASS below, which names the two properties that the
  // streaming test writes and reads.
  FOLIAN_CLASS(TBorderHolder, TComponent)

 public:
  explicit TBorderHolder(TComponent* aOwner) : TComponent(aOwner) {}
  TppBorder* GetBorder() const { return border_.get(); }
  // Copies the content of v into the holder's own border. The caller keeps v, and the pointer
  // GetBorder returned earlier stays valid.
  void SetBorder(TppBorder* v) { border_->Assign(v); }
  TppFont* GetFont() const { return font_.get(); }
  void SetFont(TppFont* v) { font_->Assign(v); }

 private:
  // Member initializers run after the TComponent base is built, so the border can be given the
  // holder as its owner here.
  std::unique_ptr<TppBorder> border_ = std::make_unique<TppBorder>(this);
  std::unique_ptr<TppFont> font_ = std::make_unique<TppFont>();
};

// The names given here become the prefixes of the streamed text, as in "Border.Color" and
// "Font.Size", which the streaming test searches for.
FOLIAN_IMPLEMENT_CLASS(TBorderHolder, TComponent, [](TClassBuilder<TBorderHolder>& b) {
  b.Property("Border", &TBorderHolder::GetBorder, &TBorderHolder::SetBorder);
  b.Property("Font", &TBorderHolder::GetFont, &TBorderHolder::SetFont);
})

namespace {

class ppUtilsGraphics : public ResolutionTest {};

std::unique_ptr<TBitmap> NewBitmap(Integer w, Integer h, TColor fill, TPixelFormat format = pf24bit) {
  // Filled in 24 bits first, so that a palette format takes the colour into
  // its palette.
  auto b = std::make_unique<TBitmap>();
  b->SetPixelFormat(pf24bit);
  b->SetSize(w, h);
  b->GetCanvas()->GetBrush()->SetColor(fill);
  // The right and bottom edges of a filled rectangle are exclusive, so this covers exactly the w x
  // h pixels.
  b->GetCanvas()->FillRect(Rect(0, 0, w, h));
  b->SetPixelFormat(format);
  return b;
}

// ---- TppBorder --------------------------------------------------------------------------

TEST_F(ppUtilsGraphics, BorderPositionsSetVisibility) {
  struct Case {
    TppBorderPositionSet Positions;
    bool Visible;
  };
  const std::vector<Case> cases = {
      {{}, false},
      {{bpTop}, true},
      {{bpLeft, bpRight}, true},
      {{}, false},
  };
  TppBorder border;
  Integer changes = 0;
  border.SetOnChange([&](TObject* sender) {
    EXPECT_EQ(sender, &border);
    ++changes;
  });
  TppBorderPositionSet previous;
  for (const Case& c : cases) {
    // Visible is first set to the opposite of what is expected, so the check below passes only if
    // SetBorderPositions itself sets it.
    border.SetVisible(!c.Visible);
    border.SetBorderPositions(c.Positions);
    EXPECT_EQ(border.GetVisible(), c.Visible) << c.Positions.Bits();
    // Holds the positions from before the latest SetBorderPositions: empty for the first two
    // cases, then {bpTop}, then {bpLeft, bpRight}. The SetVisible call in between does not disturb
    // it.
    EXPECT_EQ(border.GetPreviousPositions(), previous);
    previous = c.Positions;
  }
  // Four cases with two setter calls each make eight notifications. Calls that leave the value as
  // it was count too, such as SetVisible(false) in the second case, on a border the first case
  // left invisible.
  EXPECT_EQ(changes, 8);
}

TEST_F(ppUtilsGraphics, BorderAssignLetsTheSourcesVisibleWin) {
  TppBorder source;
  source.SetBorderPositions({bpTop, bpBottom});
  // Must follow SetBorderPositions, which turns Visible on for a set that is not empty. Assign has
  // the same trap: if it set the positions after Visible, the target would end up visible.
  source.SetVisible(false);
  source.SetColor(clRed);
  source.SetStyle(psDash);
  source.SetWeight(2.5f);
  TppBorder target;
  target.Assign(&source);
  EXPECT_EQ(target.GetBorderPositions(), (TppBorderPositionSet{bpTop, bpBottom}));
  EXPECT_FALSE(target.GetVisible());
  EXPECT_EQ(target.GetColor(), clRed);
  EXPECT_EQ(target.GetStyle(), psDash);
  EXPECT_EQ(target.GetWeight(), 2.5f);

  TppFont font;
  EXPECT_EQ(MessageOf<EConvertError>([&] { target.Assign(&font); }),
            "Cannot assign a TppFont to a TppBorder");
}

TEST_F(ppUtilsGraphics, BorderWeights) {
  struct Case {
    Single Weight;
    Integer ScreenDpi;
    Integer ScreenWeight;
    Integer Microns;
  };
  // The weight is in points. Screen pixels are weight * dpi / 72, truncated and at least 1;
  // microns are weight * 25400 / 72, so 3 points give 1058.33, kept as 1058. The resolution does
  // not affect the microns, as the two 72 point rows show, and a weight of 0 has no micron width
  // although it still has one pixel.
  const std::vector<Case> cases = {
      {0, 96, 1, 0},
      {0.5f, 96, 1, 176},      // Trunc(0.67) = 0, at least 1; 0.5/72 inch
      {3, 96, 4, 1058},
      {72, 96, 96, 25400},     // one inch
      {72, 120, 120, 25400},
      {1.875f, 96, 2, 661},    // 2.5 pixels, truncated
  };
  TppBorder border;
  for (const Case& c : cases) {
    screenDpi = c.ScreenDpi;
    border.SetWeight(c.Weight);
    EXPECT_EQ(border.GetScreenWeight(), c.ScreenWeight) << c.Weight << " at " << c.ScreenDpi;
    EXPECT_EQ(border.GetmmWeight(), c.Microns) << c.Weight;
  }
}

TEST_F(ppUtilsGraphics, BorderDrawsInwardsRoundedLineCounts) {
  struct Case {
    Single Weight;
    Integer Lines;
  };
  const std::vector<Case> cases = {
      {0.5f, 1},     // Round(0.67)
      {3, 4},
      {0, 1},        // at least one
      {0.375f, 1},   // Round(0.5) = 0, at least one
      {1.125f, 2},   // Round(1.5) = 2 (ties to even)
      {1.875f, 2},   // Round(2.5) = 2 (ties to even)
      {1e6f, 31},    // never more lines than the rectangle needs
  };
  for (const Case& c : cases) {
    // A new white bitmap for each weight, since lines left by a heavier border would be counted
    // for the next one.
    auto bitmap = NewBitmap(40, 40, clWhite);
    TppBorder border;
    border.SetBorderPositions({bpLeft, bpTop, bpRight, bpBottom});
    border.SetColor(clBlack);
    border.SetWeight(c.Weight);
    TCanvas* canvas = bitmap->GetCanvas();
    // The border draws on the right and bottom coordinates themselves, unlike FillRect.
    // Coordinates 5 to 35 are therefore 31 positions, which is where the count for the huge weight
    // stops.
    border.DrawOnCanvas(canvas, Rect(5, 5, 35, 35));
    // Counts black pixels from a starting point in the direction dx, dy until another colour comes
    // up. The bounds are tested before the pixel is read, so a walk that reaches the edge of the
    // bitmap ends there.
    auto countFrom = [&](Integer x, Integer y, Integer dx, Integer dy) {
      Integer n = 0;
      while (x >= 0 && y >= 0 && x < 40 && y < 40 && canvas->GetPixels(x, y) == clBlack) {
        ++n;
        x += dx;
        y += dy;
      }
      return n;
    };
    // Each walk starts in the middle of a side and goes inwards, so that the lines of the
    // neighbouring sides are not counted for the ordinary weights.
    EXPECT_EQ(countFrom(20, 5, 0, 1), c.Lines) << "top " << c.Weight;
    EXPECT_EQ(countFrom(5, 20, 1, 0), c.Lines) << "left " << c.Weight;
    EXPECT_EQ(countFrom(20, 35, 0, -1), c.Lines) << "bottom " << c.Weight;
    EXPECT_EQ(countFrom(35, 20, -1, 0), c.Lines) << "right " << c.Weight;
    EXPECT_EQ(canvas->GetPixels(20, 4), clWhite) << c.Weight;  // nothing outside
    EXPECT_EQ(canvas->GetPixels(4, 20), clWhite) << c.Weight;
  }
}

TEST_F(ppUtilsGraphics, BorderDrawsOnlyItsSidesInItsStyle) {
  auto bitmap = NewBitmap(20, 20, clWhite);
  TppBorder border;
  border.SetBorderPositions({bpBottom});
  border.SetColor(clRed);
  border.SetWeight(1);
  border.DrawOnCanvas(bitmap->GetCanvas(), Rect(2, 2, 18, 18));
  TCanvas* c = bitmap->GetCanvas();
  EXPECT_EQ(c->GetPixels(10, 18), clRed);
  EXPECT_EQ(c->GetPixels(10, 2), clWhite);
  EXPECT_EQ(c->GetPixels(2, 10), clWhite);
  // The pen keeps the border's colour and style after drawing. The style was never set in this
  // test, so psSolid is the default of a new border.
  EXPECT_EQ(c->GetPen()->GetColor(), clRed);
  EXPECT_EQ(c->GetPen()->GetStyle(), psSolid);
}

TEST_F(ppUtilsGraphics, RotatedTextOriginMovesOffTheBorder) {
  enum TDevice { dScreen, dPrinter, dOther };
  struct Case {
    Integer Angle;
    TppBorderPositionSet Sides;
    TDevice Device;
    TPoint Expected;
    // Rows that give only four values take this weight.
    Single Weight = 3;
  };
  // The angle decides which two sides matter. For 45 degrees they are left and bottom: the origin
  // moves right by the left border and up by the bottom one, so (100, 200) becomes (104, 196) on
  // the screen and (125, 188) on the printer. With only top and right drawn, the same angle moves
  // nothing. At 200 degrees the right side counts, which gives 100 - 25 = 75.
  const TppBorderPositionSet all{bpLeft, bpTop, bpRight, bpBottom};
  // Weight 3: 4 screen pixels; on the printer Round(600*3/72) = 25 across and
  // Round(300*3/72) = Round(12.5) = 12 down. Weight 3.5: Trunc(4.67) = 4
  // screen pixels.
  const std::vector<Case> cases = {
      {45, all, dScreen, {104, 196}},
      {90, all, dScreen, {104, 196}},
      {135, all, dScreen, {96, 196}},
      {180, all, dScreen, {96, 196}},
      {225, all, dScreen, {96, 204}},
      {270, all, dScreen, {96, 204}},
      {0, all, dScreen, {104, 204}},
      {300, all, dScreen, {104, 204}},
      {-30, all, dScreen, {104, 204}},
      {45, {bpTop, bpRight}, dScreen, {100, 200}},
      {45, all, dPrinter, {125, 188}},
      {200, {bpRight}, dPrinter, {75, 200}},
      {45, all, dScreen, {104, 196}, 3.5f},
      {45, all, dOther, {104, 196}, 3.5f},  // not a printer: the screen weight
  };
  TFakePrinter printer;
  TObject other;
  for (const Case& c : cases) {
    TppBorder border;
    border.SetBorderPositions(c.Sides);
    border.SetWeight(c.Weight);
    // Starts with a value no row expects, because the routine has to overwrite the origin from the
    // last two arguments and not add to it.
    TPoint origin{1, 1};
    TObject* device = c.Device == dPrinter ? &printer : c.Device == dOther ? &other : nullptr;
    TppBorder::AdjustRotatedOrigin(&border, c.Angle, origin, device, 100, 200);
    EXPECT_EQ(origin, c.Expected) << c.Angle << " device " << c.Device << " weight " << c.Weight;
  }
  // Without a border the origin is simply the given position.
  TPoint origin{1, 1};
  TppBorder::AdjustRotatedOrigin(nullptr, 45, origin, nullptr, 7, 8);
  EXPECT_EQ(origin, (TPoint{7, 8}));
}

TEST_F(ppUtilsGraphics, BorderAndFontStreamWithTheirOwner) {
  RegisterClass(TBorderHolder::StaticClass());
  TComponentPtr<TBorderHolder> holder(new TBorderHolder(nullptr));
  holder->SetName("Holder");
  // Setting the sides also turns Visible on, which is why the text below has "Border.Visible =
  // True" without a call to SetVisible.
  holder->GetBorder()->SetBorderPositions({bpLeft, bpBottom});
  holder->GetBorder()->SetColor(clRed);
  holder->GetBorder()->SetWeight(1.5f);
  holder->GetFont()->SetSize(12);
  TMemoryStream binary;
  WriteComponent(binary, holder.get());
  // Writing leaves the position at the end of the stream, so it has to go back to the start before
  // the conversion reads it. The conversion moves it again, hence the second rewind before
  // ReadComponent.
  binary.SetPosition(0);
  TStringStream text;
  ObjectBinaryToText(binary, text);
  const std::string form = text.GetDataString();
  EXPECT_NE(form.find("Border.BorderPositions = [bpLeft, bpBottom]"), std::string::npos) << form;
  EXPECT_NE(form.find("Border.Color = clRed"), std::string::npos) << form;
  EXPECT_NE(form.find("Border.Style = psSolid"), std::string::npos) << form;
  EXPECT_NE(form.find("Border.Visible = True"), std::string::npos) << form;
  EXPECT_NE(form.find("Font.Size = 12"), std::string::npos) << form;
  EXPECT_EQ(form.find("Font.Height"), std::string::npos) << form;  // the point size only

  binary.SetPosition(0);
  TComponentPtr<TBorderHolder> copy(new TBorderHolder(nullptr));
  ReadComponent(binary, copy.get());
  EXPECT_EQ(copy->GetBorder()->GetBorderPositions(), (TppBorderPositionSet{bpLeft, bpBottom}));
  EXPECT_EQ(copy->GetBorder()->GetColor(), clRed);
  EXPECT_TRUE(copy->GetBorder()->GetVisible());
  EXPECT_EQ(copy->GetBorder()->GetWeight(), 1.5f);
  EXPECT_EQ(copy->GetFont()->GetSize(), 12);
  // The test registers only TBorderHolder, so TppFont has to be known by name already.
  EXPECT_EQ(GetClass("TppFont"), TppFont::StaticClass());
  // Takes back the registration made at the start, so the test class does not stay known to later
  // tests. The failed expectations above do not leave the function, so this line is still reached
  // after them.
  UnRegisterClass(TBorderHolder::StaticClass());
}

// ---- canvases ------------------------------------------------------------------------------

TEST_F(ppUtilsGraphics, OffscreenCanvasFollowsTheReferenceResolution) {
  TMetafile metafile;
  // A metafile canvas of 600 dpi takes the place of a printer, so no device is needed.
  TMetafileCanvas printerLike(&metafile, 600, 600);
  TppDeviceCompatibleCanvas offscreen(&printerLike, 30, 20);
  TCanvas* canvas = offscreen.GetCanvas();
  EXPECT_EQ(offscreen.GetBitmap()->GetWidth(), 30);
  EXPECT_EQ(canvas->GetPixels(29, 19), clWhite);
  EXPECT_EQ(canvas->GetFont()->GetPixelsPerInch(), 600);
  EXPECT_EQ(canvas->GetFont()->GetSize(), 8);

  // A screen font assigned later keeps its point size at the reference's resolution.
  TFont screenFont;
  screenFont.SetSize(10);
  canvas->SetFont(&screenFont);
  // The font is checked after a drawing call, so the test settles its resolution for drawing and
  // not for the moment right after SetFont.
  canvas->FillRect(Rect(0, 0, 1, 1));
  EXPECT_EQ(canvas->GetFont()->GetPixelsPerInch(), 600);
  EXPECT_EQ(canvas->GetFont()->GetSize(), 10);
}

TEST_F(ppUtilsGraphics, OffscreenCanvasRendersWithTheRasterOperation) {
  struct Case {
    TCopyMode Rop;
    TColor WhereWhite;
    TColor WhereBlue;
  };
  // The surface is white except for one blue pixel, and the target is red. Per channel, white XOR
  // red leaves green and blue, which is aqua, while blue OR red and blue XOR red both give
  // fuchsia.
  const std::vector<Case> cases = {
      {SRCCOPY, clWhite, clBlue},
      {SRCAND, clRed, clBlack},     // white keeps the target, blue AND red is black
      {SRCPAINT, clWhite, clFuchsia},
      {SRCINVERT, clAqua, clFuchsia},
  };
  for (const Case& c : cases) {
    auto target = NewBitmap(20, 20, clRed);
    // None of the rows uses this mode, so the checks would show both a drawing that ignored the
    // operation passed in and a mode that was not put back.
    target->GetCanvas()->SetCopyMode(cmNotSrcCopy);
    TppDeviceCompatibleCanvas offscreen(target->GetCanvas(), 10, 10);
    offscreen.GetCanvas()->SetPixels(1, 1, clBlue);
    // Surface pixel (0, 0) lands on (5, 5), the blue one on (6, 6) and the last one, (9, 9), on
    // (14, 14). Stretching to the rectangle would have coloured (15, 15) too.
    offscreen.RenderToDevice(Rect(5, 5, 25, 25), c.Rop);  // copied unstretched, clipped to the surface
    TCanvas* t = target->GetCanvas();
    EXPECT_EQ(t->GetPixels(5, 5), c.WhereWhite) << c.Rop;
    EXPECT_EQ(t->GetPixels(6, 6), c.WhereBlue) << c.Rop;
    EXPECT_EQ(t->GetPixels(14, 14), c.WhereWhite) << c.Rop;
    EXPECT_EQ(t->GetPixels(15, 15), clRed) << c.Rop;  // beyond the 10 x 10 surface
    EXPECT_EQ(t->GetPixels(4, 4), clRed) << c.Rop;
    EXPECT_EQ(t->GetCopyMode(), cmNotSrcCopy);
  }
}

TEST_F(ppUtilsGraphics, MetafileCanvasKeepsPointSizesAtTheReferenceResolution) {
  TMetafile reference;
  TMetafileCanvas printerLike(&reference, 300, 600);
  TMetafile metafile;
  {
    // The inner scope ends this canvas before the next one is created on the same metafile.
    TppMetaFileCanvas canvas(&metafile, &printerLike);
    EXPECT_EQ(canvas.GetPixelsPerInchX(), 300);
    EXPECT_EQ(canvas.GetPixelsPerInchY(), 600);
    TFont font;
    font.SetSize(14);
    canvas.SetFont(&font);
    canvas.TextOut(0, 0, "x");
    // The two resolutions of the reference differ on purpose: the font follows the vertical one,
    // 600, not the horizontal 300.
    EXPECT_EQ(canvas.GetFont()->GetPixelsPerInch(), 600);
    EXPECT_EQ(canvas.GetFont()->GetSize(), 14);
  }
  TppMetaFileCanvas screen(&metafile, nullptr);
  // Without a reference canvas the resolution is that of the screen.
  EXPECT_EQ(screen.GetPixelsPerInchY(), ScreenPixelsPerInch());
}

// ---- bitmaps on devices -----------------------------------------------------------------

TEST_F(ppUtilsGraphics, DeviceIndependentHeaders) {
  struct Case {
    TPixelFormat Format;
    Word Bits;
    Cardinal Colors;
    Cardinal ImageSize;  // of a 3 x 5 bitmap
  };
  // Rows are padded to a multiple of 4 bytes. Three pixels take at most 3 bytes in the palette
  // formats, so 4 per row; in 24 bits they take 9, so 12 per row. The palette formats have 2 to
  // the power of Bits colours, and 24 bits have no colour table.
  const std::vector<Case> cases = {
      {pf1bit, 1, 2, 4 * 5},
      {pf4bit, 4, 16, 4 * 5},
      {pf8bit, 8, 256, 4 * 5},
      {pf15bit, 24, 0, 12 * 5},
      {pf16bit, 24, 0, 12 * 5},
      {pf24bit, 24, 0, 12 * 5},
      {pf32bit, 24, 0, 12 * 5},  // a 32-bit bitmap travels as 24-bit
      {pfDevice, 24, 0, 12 * 5},
  };
  for (const Case& c : cases) {
    auto bitmap = NewBitmap(3, 5, clWhite, c.Format);
    const TppDIBHeader h = ppGetDIBHeader(bitmap.get());
    EXPECT_EQ(h.HeaderSize, 40u);
    EXPECT_EQ(h.Width, 3);
    EXPECT_EQ(h.Height, 5);
    EXPECT_EQ(h.Planes, 1);
    EXPECT_EQ(h.BitCount, c.Bits) << c.Format;
    EXPECT_EQ(h.Compression, 0u);
    EXPECT_EQ(h.ColorCount, c.Colors) << c.Format;
    EXPECT_EQ(h.ImageSize, c.ImageSize) << c.Format;

    auto dib = ppCreateDIBCopy(bitmap.get());
    // Stops the test on an empty pointer, because the next lines dereference it.
    ASSERT_TRUE(dib);
    EXPECT_EQ(ppGetDIBHeader(dib.get()).BitCount, c.Bits) << c.Format;
    // The copy keeps a palette format and turns the others into pf24bit, so it agrees with its
    // header.
    EXPECT_EQ(dib->GetPixelFormat(), c.Bits == 24 ? pf24bit : c.Format);
  }
  // No bitmap and a bitmap without a size both give an empty pointer, so callers have to check the
  // result.
  EXPECT_FALSE(ppCreateDIBCopy(nullptr));
  TBitmap empty;
  EXPECT_FALSE(ppCreateDIBCopy(&empty));
}

TEST_F(ppUtilsGraphics, StretchDrawDIBUsesTheCopyModes) {
  struct Case {
    TPixelFormat Format;
    TCopyMode Rop;
    TColor Expected;  // a blue pixel over a red target
  };
  const std::vector<Case> cases = {
      {pf32bit, SRCCOPY, clBlue},
      {pf24bit, SRCCOPY, clBlue},
      {pf8bit, SRCCOPY, clBlue},
      {pf32bit, SRCAND, clBlack},
      {pf32bit, SRCPAINT, clFuchsia},
      {pf32bit, NOTSRCCOPY, clYellow},
  };
  for (const Case& c : cases) {
    auto graphic = NewBitmap(2, 2, clBlue, c.Format);
    auto target = NewBitmap(10, 10, clRed);
    TCanvas* canvas = target->GetCanvas();
    canvas->SetCopyMode(cmSrcPaint);
    // The 2 x 2 graphic fills 6 x 6 pixels, 3 x 3 for each of its own. The right and bottom edges
    // are exclusive, so (7, 7) is the last pixel drawn and (8, 8) stays red.
    ppStretchDrawDIB(canvas, Rect(2, 2, 8, 8), graphic.get(), c.Rop);
    EXPECT_EQ(canvas->GetPixels(2, 2), c.Expected) << c.Format << " " << c.Rop;
    EXPECT_EQ(canvas->GetPixels(7, 7), c.Expected) << c.Format << " " << c.Rop;  // stretched
    EXPECT_EQ(canvas->GetPixels(8, 8), clRed);
    EXPECT_EQ(canvas->GetCopyMode(), cmSrcPaint);  // restored
    EXPECT_EQ(graphic->GetPixelFormat(), c.Format);  // the graphic itself is untouched
  }
}

TEST_F(ppUtilsGraphics, TransparentDrawingLeavesWhiteOut) {
  auto graphic = NewBitmap(4, 4, clWhite, pf32bit);
  graphic->GetCanvas()->SetPixels(0, 0, clBlack);
  graphic->GetCanvas()->SetPixels(3, 3, clLime);
  auto target = NewBitmap(8, 8, clRed);
  TCanvas* canvas = target->GetCanvas();
  // Doubling 4 x 4 to 8 x 8 makes each source pixel 2 x 2: the black one covers (0, 0) to (1, 1),
  // the lime one (6, 6) to (7, 7). Target (3, 3) comes from source (1, 1), which is white.
  ppDrawGraphicTransparent(canvas, Rect(0, 0, 8, 8), graphic.get(), SRCCOPY);
  EXPECT_EQ(canvas->GetPixels(0, 0), clBlack);
  EXPECT_EQ(canvas->GetPixels(1, 1), clBlack);
  EXPECT_EQ(canvas->GetPixels(7, 7), clLime);
  EXPECT_EQ(canvas->GetPixels(3, 3), clRed);  // white was left out
  EXPECT_EQ(canvas->GetPixels(2, 5), clRed);
  // Drawing must not leave the transparency switched on in the caller's graphic.
  EXPECT_FALSE(graphic->GetTransparent());
}

TEST_F(ppUtilsGraphics, AspectFitScale) {
  struct Case {
    Integer W, H, FW, FH;
    Single Expected;
  };
  // The scale is the smaller of FW / W and FH / H, so the whole picture fits: 100 x 200 in 50 x 50
  // gives 0.5 and 0.25, hence 0.25. It may also enlarge, as 300 / 100 and 200 / 100 give 2. A size
  // of zero or less gives 0 instead of a division.
  const std::vector<Case> cases = {
      {200, 100, 100, 100, 0.5f},
      {100, 200, 50, 50, 0.25f},
      {100, 100, 300, 200, 2.0f},
      {3, 1, 1, 1, static_cast<Single>(1.0L / 3)},
      {0, 100, 100, 100, 0},
      {100, 0, 100, 100, 0},
      {-5, 10, 100, 100, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ppAspectFitScale(c.W, c.H, c.FW, c.FH), c.Expected) << c.W << "x" << c.H;
}

TEST_F(ppUtilsGraphics, LoadBitmapFindsProgramResources) {
  // Static, so the pointer handed to RegisterResource stays valid after the test ends. The
  // emptiness check keeps a repeated run in the same process from registering the name again.
  static std::vector<unsigned char> data;
  if (data.empty()) {
    auto bitmap = NewBitmap(3, 2, clGreen);
    TMemoryStream stream;
    bitmap->SaveToStream(stream);
    const auto* bytes = static_cast<const unsigned char*>(stream.GetMemory());
    data.assign(bytes, bytes + stream.GetSize());
    RegisterResource("PPUTILSTESTBMP", "BMP", data.data(), data.size());
  }
  // Registered in capitals and asked for in mixed case, so the lookup must ignore case.
  auto loaded = ppLoadBitmap("ppUtilsTestBmp");
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->GetWidth(), 3);
  EXPECT_EQ(loaded->GetCanvas()->GetPixels(2, 1), clGreen);
  // An unknown name gives an empty pointer, not an exception.
  EXPECT_FALSE(ppLoadBitmap("NoSuchBitmap"));
}

}  // namespace
