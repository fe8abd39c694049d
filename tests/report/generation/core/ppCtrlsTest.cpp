// Placed controls and text components: placement on the page from the band's
// generation state, the page record, auto-sizing by measuring on the printer,
// wrapping, rotation, the export settings, OnGetText, the draw text they fill
// and the wizard's road (captions written before printing).
//
// Measuring happens on the shared printer at the screen's resolution (96 dpi
// here) with "Arial" 10 pt (Liberation Sans).
#include "report/generation/core/ppCtrls.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Bitmaps.h"
#include "platform/rtti/Filer.h"
#include "platform/rtti/ObjectText.h"
#include "report/generation/core/ppBands.h"
#include "report/generation/core/ppStrtch.h"
#include "report/model/scripting/ppRTTI.h"
#include "report/output/pages/ppDrwCmd.h"
#include "report/output/pages/ppPage.h"
#include "tests/report/generation/GenerationTestSupport.h"

namespace {

// Pixels at the screen's resolution become thousandths of a millimetre, the unit of the mm
// properties and print rectangles in these tests. The flag is false for horizontal distances and
// true in PxV for vertical ones, so widths belong with PxH and heights with PxV.
Integer PxH(Integer aPixels) { return ppToMMThousandths(utScreenPixels, false, nullptr, static_cast<Single>(aPixels)); }
Integer PxV(Integer aPixels) { return ppToMMThousandths(utScreenPixels, true, nullptr, static_cast<Single>(aPixels)); }

// One line of the font at 96 dpi (cell height plus the external leading).
Integer LineHeight(TFont* aFont) {
  // The font is measured on a bitmap canvas and not through the label under test, which makes the
  // expected height independent of the label's own measuring. The resolution is set before the
  // font is copied in, so the metrics come out in 96 dpi pixels, which PxV then converts.
  TBitmap b;
  b.GetCanvas()->GetFont()->SetPixelsPerInch(96);
  b.GetCanvas()->GetFont()->Assign(aFont);
  TTextMetric tm;
  b.GetCanvas()->GetTextMetrics(tm);
  return PxV(tm.tmHeight + tm.tmExternalLeading);
}

// An engine that counts its resets.
class TCountingEngine : public TTestEngine {
 public:
  explicit TCountingEngine(TComponent* aOwner) : TTestEngine(aOwner) {}
  // Counts the call and still runs the base reset, so the engine keeps behaving like the plain
  // test engine while a test compares the counter before and after an action.
  void Reset() override {
    ++resets;
    TTestEngine::Reset();
  }
  int resets = 0;
};

// Each test starts with one title band and a counting engine whose print position begins at 10000,
// 10000. Tests that generate the whole band rely on that origin; those that place a single
// component set the band's state themselves through PlaceState.
class ppCtrlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    band = f.AddBand<TppTitleBand>();
    engine = new TCountingEngine(nullptr);
    f.report->SetEngine(engine);
    // The fixture's own pointer has to follow the replacement, otherwise its helpers would go on
    // using the engine that the report no longer has.
    f.engine = engine;
    engine->pageBottom = 280000;
    engine->SetPrintPosition(10000, 10000, 200000, 10000);
  }

  // The caption is set last on purpose. A new label sizes itself, so the final measurement is made
  // with the font and alignment already in place and the returned label has the true size of its
  // text.
  TppLabel* AddLabel(TppBand* aBand, const std::string& aCaption, TAlignment aAlignment = taLeftJustify) {
    auto* label = f.AddComponent<TppLabel>(aBand);
    label->GetFont()->SetName("Arial");
    label->GetFont()->SetSize(10);
    label->SetAlignment(aAlignment);
    label->SetCaption(aCaption);
    return label;
  }

  // Band state for placing components: the band's print rectangle starts at
  // aTop; positions are page positions.
  TppCustomBand* PlaceState(TppPrintHeightType aHeight, Integer aTop, Integer aCurrent, Integer aBottom) {
    // Everything that placement reads from the band is written here, including the values that are
    // merely cleared, so that nothing leaks from one table case into the next. A test that needs
    // partial generation, an adjustment or a stretchable must set it after this call. The left
    // edge is 10000, so a component at 7000 prints at 17000.
    band->SetPrintHeight(aHeight);
    band->SetPrintRect(TRect{10000, aTop, 200000, aBottom});
    band->SetCurrentPosition(aCurrent);
    band->SetPageBottom(aBottom);
    band->SetPartialGeneration(false);
    band->SetPartialAdjustment(0);
    band->SetSpaceUsed(0);
    band->SetMaxStretchable(nullptr);
    return band;
  }

  TGenerationFixture f;
  TppTitleBand* band = nullptr;
  TCountingEngine* engine = nullptr;
};

// The text form of aComponent's stream.
std::string ComponentToText(TComponent* aComponent) {
  TMemoryStream binary;
  WriteComponent(binary, aComponent);
  // Writing leaves the stream at its end; without the rewind the conversion to text would find
  // nothing to read.
  binary.SetPosition(0);
  TStringStream text;
  ObjectBinaryToText(binary, text);
  return text.GetDataString();
}

// Draw commands of other kinds and of other components are skipped, and the page order is kept.
// The result is empty when the component drew no text, so callers check the size before they index
// into it.
std::vector<TppDrawText*> TextsOf(TppPage* aPage, TComponent* aSource) {
  std::vector<TppDrawText*> out;
  for (Integer i = 0; i < aPage->DrawCommandCount(); ++i)
    if (auto* t = dynamic_cast<TppDrawText*>(aPage->DrawCommands(i)); t && t->GetSourceComponent() == aSource)
      out.push_back(t);
  return out;
}

}  // namespace

// ---- automatic size -----------------------------------------------------------------------

TEST_F(ppCtrlsTest, AutoSizeKeepsTheEdgeItsAlignmentHolds) {
  // The centre alignment runs with two longer captions that differ by one character, so the
  // halving of the width difference is tried on two different widths.
  struct Case {
    TAlignment alignment;
    const char* longer;
  };
  const Case cases[] = {{taLeftJustify, "Quote number and date:"},
                        {taRightJustify, "Quote number and date:"},
                        {taCenter, "Quote number and date:"},
                        {taCenter, "Quote number and date:x"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.longer) + " alignment " + std::to_string(c.alignment));
    TppLabel* label = AddLabel(band, "Racun od:", c.alignment);
    // The label moves to 20000, 5000 but keeps its measured size, so any later change of the
    // bounds comes from the new caption alone.
    label->SetBounds(20000, 5000, label->GetmmWidth(), label->GetmmHeight());
    const Integer left = label->GetmmLeft();
    const Integer width = label->GetmmWidth();
    // "Racun od:" in Arial 10 is 59.19 px wide.
    EXPECT_GE(width, PxH(59));
    // The measured 59.19 px may be rounded down or up to whole pixels, so both 59 and 60 are
    // accepted.
    EXPECT_LE(width, PxH(60));
    EXPECT_EQ(label->GetmmHeight(), LineHeight(label->GetFont()));

    label->SetCaption(c.longer);
    const Integer grown = label->GetmmWidth();
    EXPECT_GT(grown, width);
    EXPECT_EQ(label->GetmmTop(), 5000);
    // For the centre case the difference is negative because the text grew, and C++ division
    // truncates: a difference of -5 gives -2, so the left edge moves out by 2 and the right edge
    // by 3.
    switch (c.alignment) {
      case taLeftJustify: EXPECT_EQ(label->GetmmLeft(), left); break;
      case taRightJustify: EXPECT_EQ(label->GetmmLeft() + grown, left + width); break;
      default:
        // The centre stays; an odd difference loses its half toward zero.
        EXPECT_EQ(label->GetmmLeft(), left + (width - grown) / 2);
        break;
    }
    label->Free();
  }
}

TEST_F(ppCtrlsTest, FixedSizeLabelTakesOneLineUnlessItHasAVisibleBorder) {
  // Without AutoSize, WordWrap and a visible border the height follows the
  // measured text; a visible border keeps the height.
  struct Case {
    bool border;
    bool expectOneLine;
  };
  for (const Case c : {Case{false, true}, Case{true, false}}) {
    SCOPED_TRACE(c.border);
    TppLabel* label = AddLabel(band, "Total");
    label->SetAutoSize(false);
    label->SetBounds(1000, 2000, 50000, 30000);
    if (c.border) {
      label->GetBorder()->SetBorderPositions({bpLeft, bpTop, bpRight, bpBottom});
      // The bounds are given again because changing the border may itself resize the label; the
      // check below needs a box that is 30000 high at the moment the font changes.
      label->SetBounds(1000, 2000, 50000, 30000);
    }
    // The font change is what triggers the new measurement. The expected line height is read
    // afterwards, so it belongs to the 14 point font and not to the 10 point one.
    label->GetFont()->SetSize(14);
    EXPECT_EQ(label->GetmmWidth(), 50000);
    EXPECT_EQ(label->GetmmLeft(), 1000);
    EXPECT_EQ(label->GetmmHeight(), c.expectOneLine ? LineHeight(label->GetFont()) : 30000);
    label->Free();
  }
}

TEST_F(ppCtrlsTest, CaptionChangeWithoutAutoSizeKeepsTheBounds) {
  TppLabel* label = AddLabel(band, "Short");
  label->SetAutoSize(false);
  label->SetBounds(3000, 4000, 25000, LineHeight(label->GetFont()));
  label->SetCaption("A much longer caption than the box");
  EXPECT_EQ(label->GetmmLeft(), 3000);
  EXPECT_EQ(label->GetmmTop(), 4000);
  EXPECT_EQ(label->GetmmWidth(), 25000);
  EXPECT_EQ(label->GetmmHeight(), LineHeight(label->GetFont()));
}

TEST_F(ppCtrlsTest, AutoSizeGrowsByTheVisibleBorderSides) {
  TppLabel* plain = AddLabel(band, "Stove");
  TppLabel* framed = AddLabel(band, "Stove");
  framed->GetBorder()->SetWeight(2.0f);  // 2 points
  framed->GetBorder()->SetBorderPositions({bpLeft, bpTop, bpBottom});
  // The caption goes away and comes back to force a measurement with the finished border, because
  // setting an equal caption does nothing. Afterwards both labels hold the same text and differ
  // just by their frames.
  framed->SetCaption("Stove ");
  framed->SetCaption("Stove");
  const Integer b = framed->GetBorder()->GetmmWeight();
  ASSERT_GT(b, 0);
  // Top and bottom each add one border weight to the height, while the left side alone adds one to
  // the width. The missing right side adds nothing.
  EXPECT_EQ(framed->GetmmHeight(), plain->GetmmHeight() + 2 * b);
  EXPECT_EQ(framed->GetmmWidth(), plain->GetmmWidth() + b);
}

TEST_F(ppCtrlsTest, FramedRightJustifiedLabelKeepsItsRightEdge) {
  TppLabel* label = AddLabel(band, "Amount", taRightJustify);
  label->SetBounds(50000, 0, label->GetmmWidth(), label->GetmmHeight());
  // The unframed width is kept as the base: one right border side must add exactly one weight to
  // it, now and after the captions below have changed back and forth.
  const Integer measured = label->GetmmWidth();
  label->GetBorder()->SetWeight(2.0f);
  // Right after the border's sides change the box keeps its left edge and
  // grows to the right; the change is then remembered.
  label->GetBorder()->SetBorderPositions({bpRight});
  const Integer b = label->GetBorder()->GetmmWeight();
  ASSERT_GT(b, 0);
  EXPECT_EQ(label->GetmmLeft(), 50000);
  EXPECT_EQ(label->GetmmWidth(), measured + b);
  EXPECT_EQ(label->GetBorder()->GetPreviousPositions(), label->GetBorder()->GetBorderPositions());
  // From then on the right edge holds whatever the caption.
  const Integer right = label->GetmmLeft() + label->GetmmWidth();
  // The captions alternate between longer and shorter, so the right edge is tested while the box
  // grows and while it shrinks. The list ends with the original text, which lets the last check
  // compare the width with the measured one.
  for (const char* caption : {"Amount due", "Amount", "Amount due", "Amount"}) {
    SCOPED_TRACE(caption);
    label->SetCaption(caption);
    EXPECT_EQ(label->GetmmLeft() + label->GetmmWidth(), right);
  }
  EXPECT_EQ(label->GetmmWidth(), measured + b);
}

TEST_F(ppCtrlsTest, NothingResizesWhileThePrintingFlagIsSet) {
  TppLabel* label = AddLabel(band, "Before");
  const Integer width = label->GetmmWidth();
  f.report->SetPrinting(true);
  label->SetCaption("A caption that is much longer");
  EXPECT_EQ(label->GetmmWidth(), width);
  f.report->SetPrinting(false);
  // The exclamation mark matters: it makes this a different caption from the one set while
  // printing, and an equal caption would not cause a new measurement.
  label->SetCaption("A caption that is much longer!");
  EXPECT_GT(label->GetmmWidth(), width);
}

TEST_F(ppCtrlsTest, CaptionChangeOfAnAutoSizedLabelResetsTheReport) {
  TppLabel* label = AddLabel(band, "Kupac");
  // The counter is read after the label was built, since creating it and setting its font may
  // already have reset the engine. Just an increase is required, not an exact number of resets.
  const int before = engine->resets;
  label->SetCaption("Kupac: Ivan Horvat");
  EXPECT_GT(engine->resets, before);
  // The same caption again changes nothing.
  const int after = engine->resets;
  label->SetCaption("Kupac: Ivan Horvat");
  EXPECT_EQ(engine->resets, after);
}

// ---- rotation ----------------------------------------------------------------------------------

TEST_F(ppCtrlsTest, AngleIsKeptInRangeAndExcludesWordWrap) {
  struct Case {
    Integer start;
    Integer value;
    Integer stored;
  };
  // A negative angle has 360 added: -90 becomes 270 and -359 becomes 1. A value beyond the range
  // is ignored and the old angle stays, as 400 leaves 0 and 360 leaves 90. The cases that start at
  // 90 tell an ignored value apart from one stored as 0.
  const Case cases[] = {{0, -90, 270}, {0, 90, 90}, {0, -359, 1}, {0, 400, 0}, {0, -360, 0}, {90, 0, 0}, {90, 360, 90}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    TppLabel* label = AddLabel(band, "Rotated");
    label->SetWordWrap(true);
    label->SetAngle(c.start);
    label->SetAngle(c.value);
    EXPECT_EQ(label->GetAngle(), c.stored);
    // A rotated text never wraps, and cannot be made to.
    if (c.stored != 0) {
      EXPECT_FALSE(label->GetWordWrap());
    }
    // Wrapping is requested again after the angle is set. It is accepted at angle 0, also when the
    // label was turned to 90 and back, and refused at any other stored angle.
    label->SetWordWrap(true);
    EXPECT_EQ(label->GetWordWrap(), c.stored == 0);
    label->Free();
  }
}

TEST_F(ppCtrlsTest, IgnoredAngleStillRemeasures) {
  TppLabel* label = AddLabel(band, "Measured");
  const Integer width = label->GetmmWidth();
  // The width is set to a wrong value by hand. The angle 400 is refused, yet the width returns to
  // the measured one, which shows that the measurement does not depend on the angle being
  // accepted.
  label->SetmmWidth(99000);
  label->SetAngle(400);
  EXPECT_EQ(label->GetAngle(), 0);
  EXPECT_EQ(label->GetmmWidth(), width);
}

TEST_F(ppCtrlsTest, RotatedFixedSizeLabelKeepsItsPosition) {
  // Without AutoSize the rotated bounds are the box itself at its own left
  // and top (not with left and top exchanged).
  TppLabel* label = AddLabel(band, "Sideways");
  label->SetAutoSize(false);
  // The four numbers all differ, so an exchange of left with top or of width with height would
  // show in the checks.
  label->SetBounds(4000, 9000, 20000, 30000);
  label->SetAngle(90);
  EXPECT_EQ(label->GetmmLeft(), 4000);
  EXPECT_EQ(label->GetmmTop(), 9000);
  EXPECT_EQ(label->GetmmWidth(), 20000);
  EXPECT_EQ(label->GetmmHeight(), 30000);
}

TEST_F(ppCtrlsTest, RotatedLabelWithoutTextTakesAFiveMillimetreBox) {
  // With an empty caption there is nothing to measure, so a rotated label falls back to a box of
  // 5000 by 5000 at its old position, whatever size it had before.
  TppLabel* label = AddLabel(band, "");
  label->SetBounds(4000, 9000, 20000, 30000);
  label->SetAngle(45);
  EXPECT_EQ(label->GetmmLeft(), 4000);
  EXPECT_EQ(label->GetmmTop(), 9000);
  EXPECT_EQ(label->GetmmWidth(), 5000);
  EXPECT_EQ(label->GetmmHeight(), 5000);
}

// ---- placement ------------------------------------------------------------------------------------

TEST_F(ppCtrlsTest, PlacementFollowsTheBandState) {
  struct Case {
    const char* name;
    TppPrintHeightType height;
    Integer mmTop;
    Integer mmHeight;
    // During partial generation the adjustment is taken off the designed top: 50000 + 30000 -
    // 25000 gives the expected 55000.
    bool partial;
    Integer adjustment;
    // A stretched component ends at the band's current position, so 70000 - 53000 gives a height
    // of 17000. If that position lies past the page bottom, the bottom is used: with 90000 and
    // 60000 the height is 60000 - 53000 = 7000.
    bool stretchWithParent;
    Integer current;
    // The component would end at 53000 + 5000 = 58000. A bottom of 58000 fits, 57999 is still
    // accepted because one thousandth over is tolerated, and 57998 is out of space in a dynamic
    // band. A static band places the component there all the same.
    Integer bottom;
    bool outOfSpace;
    Integer top;       // expected print top
    Integer spaceUsed;  // expected height
  };
  // Band print rectangle top 50000; a plain placed component (no content to
  // measure, so it keeps the height placement gives it).
  const Case cases[] = {
      {"static", phStatic, 3000, 5000, false, 0, false, 50000, 200000, false, 53000, 5000},
      {"partial", phDynamic, 30000, 5000, true, 25000, false, 50000, 200000, false, 55000, 5000},
      {"stretch to current", phDynamic, 3000, 5000, false, 0, true, 70000, 200000, false, 53000, 17000},
      {"stretch clamped", phDynamic, 3000, 5000, false, 0, true, 90000, 60000, false, 53000, 7000},
      {"fits exactly", phDynamic, 3000, 5000, false, 0, false, 50000, 58000, false, 53000, 5000},
      {"one over", phDynamic, 3000, 5000, false, 0, false, 50000, 57999, false, 53000, 5000},
      {"two over", phDynamic, 3000, 5000, false, 0, false, 50000, 57998, true, 0, 0},
      {"static two over", phStatic, 3000, 5000, false, 0, false, 50000, 57998, false, 53000, 5000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* label = f.AddComponent<TppCustomComponent>(band);
    label->SetBounds(7000, c.mmTop, 30000, c.mmHeight);
    label->SetStretchWithParent(c.stretchWithParent);
    PlaceState(c.height, 50000, c.current, c.bottom);
    // These two come after PlaceState because it clears both of them.
    band->SetPartialGeneration(c.partial);
    band->SetPartialAdjustment(c.adjustment);
    // The component is prepared for the band first, then drawing is switched on, and only then is
    // it placed; GenerateOnPage works from the drawing flag set in the step before.
    label->BandPrintStarting();
    label->EnableDrawing();
    label->GenerateOnPage();
    EXPECT_EQ(label->GetOutOfSpace(), c.outOfSpace);
    EXPECT_EQ(label->GetGenerationComplete(), !c.outOfSpace);
    // A component that ran out of space has no position worth checking, so the zeros in that
    // case's expected columns are not compared.
    if (!c.outOfSpace) {
      EXPECT_EQ(label->GetPrintRect(), (TRect{17000, c.top, 47000, c.top + c.spaceUsed}));
      EXPECT_EQ(label->GetSpaceUsed(), c.spaceUsed);
    }
    label->Free();
  }
}

TEST_F(ppCtrlsTest, BottomAnchoredLabelMovesDownWithTheGrownStretchable) {
  PlaceState(phDynamic, 50000, 50000, 250000);
  auto* memo = f.AddComponent<TppStretchable>(band);
  memo->SetBounds(0, 10000, 100000, 20000);
  // The memo grew by 20 mm on this page.
  memo->SetPrintRect(TRect{10000, 60000, 110000, 100000});
  memo->SetSpaceUsed(40000);
  band->SetMaxStretchable(memo);
  // The band's used space runs to the bottom of the grown memo: its top of 10000 plus the printed
  // height of 40000.
  band->SetSpaceUsed(50000);

  TppLabel* anchored = AddLabel(band, "Below");
  anchored->SetAutoSize(false);
  anchored->SetBounds(0, 35000, 30000, 5000);
  // Both labels share the same bounds and differ in this one setting. Anchored to the bottom, the
  // label prints at 50000 + 35000 + 20000 = 105000, while the plain one stays at 85000.
  anchored->SetAnchors({atLeft, atBottom});
  TppLabel* plain = AddLabel(band, "Below");
  plain->SetAutoSize(false);
  plain->SetBounds(0, 35000, 30000, 5000);
  for (TppLabel* l : {anchored, plain}) {
    l->EnableDrawing();
    l->GenerateOnPage();
  }
  EXPECT_EQ(plain->GetPrintRect().Top, 50000 + 35000);
  EXPECT_EQ(anchored->GetPrintRect().Top, 50000 + 35000 + 20000);
}

TEST_F(ppCtrlsTest, OnPrintMaySwitchAnInvisibleLabelOn) {
  PlaceState(phStatic, 50000, 50000, 250000);
  TppLabel* label = AddLabel(band, "Hidden");
  label->SetVisible(false);
  int calls = 0;
  label->SetOnPrint(TNotifyEvent([&](TObject*) {
    ++calls;
    label->SetVisible(true);
  }));
  label->BandPrintStarting();
  label->EnableDrawing();
  // Enabling drawing has no effect on an invisible label, so the flag is still false here. It is
  // GenerateOnPage that runs OnPrint and then looks at the visibility again, which is how the
  // handler can still get the label onto the page.
  EXPECT_FALSE(label->GetDrawComponent());
  label->GenerateOnPage();
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(label->GetDrawComponent());
  EXPECT_TRUE(label->GetGenerationComplete());
  EXPECT_EQ(label->GetPrintRect().Top, 50000 + label->GetmmTop());

  // A label that stays invisible runs OnPrint, is not placed, yet completes.
  TppLabel* other = AddLabel(band, "Hidden");
  other->SetVisible(false);
  bool printed = false;
  other->SetOnPrint(TNotifyEvent([&](TObject*) { printed = true; }));
  other->GenerateOnPage();
  EXPECT_TRUE(printed);
  EXPECT_FALSE(other->GetDrawComponent());
  // Completion has to be reported even though nothing was placed; a band waiting for this label
  // could otherwise not finish.
  EXPECT_TRUE(other->GetGenerationComplete());
  EXPECT_EQ(other->GetSpaceUsed(), 0);
}

TEST_F(ppCtrlsTest, ReprintOnOverFlowDrawsAgainOnAnOverflowPage) {
  PlaceState(phDynamic, 50000, 50000, 250000);
  for (bool reprint : {false, true}) {
    SCOPED_TRACE(reprint);
    TppLabel* label = AddLabel(band, "Header text");
    label->SetReprintOnOverFlow(reprint);
    band->SetOverFlow(true);
    // A cleared drawing flag stands for a label that was already drawn on an earlier page. On the
    // overflow page just the reprint setting brings it back; without it the flag stays false and
    // no space is used.
    label->SetDrawComponent(false);
    label->GenerateOnPage();
    EXPECT_EQ(label->GetDrawComponent(), reprint);
    EXPECT_EQ(label->GetSpaceUsed() > 0, reprint);
    label->Free();
  }
}

TEST_F(ppCtrlsTest, WrappedAutoSizedLabelUsesOneLineHeightPerLine) {
  struct Case {
    bool autoSize;
    Integer expectedLines;
  };
  for (const Case c : {Case{true, 3}, Case{false, 0}}) {
    SCOPED_TRACE(c.autoSize);
    PlaceState(phDynamic, 50000, 50000, 250000);
    TppLabel* label = AddLabel(band, "");
    label->SetWordWrap(true);
    // AutoSize is off while the bounds and the caption are set, so the 70 pixel width survives and
    // forces the text to wrap. It is switched to the case's value afterwards.
    label->SetAutoSize(false);
    label->SetBounds(0, 0, PxH(70), 20000);
    label->SetCaption("first line second line third line");
    label->SetAutoSize(c.autoSize);
    label->EnableDrawing();
    label->GenerateOnPage();
    const Integer line = LineHeight(label->GetFont());
    ASSERT_NE(label->GetWrappedLines(), nullptr);
    if (c.autoSize) {
      EXPECT_EQ(label->GetWrappedLines()->GetCount(), 3);
      // With AutoSize the height comes from the wrapped lines, three times one line height, and
      // not from the 20000 given above. Without it the label uses its own height.
      EXPECT_EQ(label->GetSpaceUsed(), 3 * line);
    } else {
      EXPECT_EQ(label->GetSpaceUsed(), label->GetmmHeight());
    }
    EXPECT_EQ(label->GetPrintRect().Bottom - label->GetPrintRect().Top, label->GetSpaceUsed());
    label->Free();
  }
}

// ---- page record ------------------------------------------------------------------------------------

TEST_F(ppCtrlsTest, PageRecordIsOneByteDrawComponent) {
  TppLabel* label = AddLabel(band, "Cached");
  EXPECT_EQ(label->GetCacheRecordSize(), 1);
  TMemoryStream stream;
  label->SetCacheStream(&stream);
  // The count starts at one record, yet page 1 is saved as well, so saving must extend the stream.
  // Each record is one byte and the position is 0, which puts page 0 at offset 0 and page 1 at
  // offset 1.
  label->SetCacheCount(1);
  label->SetCachePosition(0);
  label->SetDrawComponent(true);
  label->SaveToCache(0);
  label->SetDrawComponent(false);
  label->SaveToCache(1);
  ASSERT_EQ(stream.GetSize(), 2);
  const Byte* bytes = static_cast<const Byte*>(stream.GetMemory());
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(bytes[1], 0);
  label->RestoreFromCache(0);
  EXPECT_TRUE(label->GetDrawComponent());
  label->RestoreFromCache(1);
  EXPECT_FALSE(label->GetDrawComponent());
  // A page never saved leaves the value.
  label->RestoreFromCache(5);
  EXPECT_FALSE(label->GetDrawComponent());
  // The stream is a local object while the label lives on in the fixture, so the label must let go
  // of it before the test ends.
  label->SetCacheStream(nullptr);
}

// ---- export settings ------------------------------------------------------------------------------------

TEST_F(ppCtrlsTest, SaveOrderMovesWithinTheBandSaveList) {
  struct Case {
    Integer moved;  // which of the four
    Integer order;
    std::vector<Integer> expected;  // the labels in save order
  };
  // The labels start in the order 0, 1, 2, 3. An order below zero goes to the front and one past
  // the end goes to the back. Moving label 3 to place 1 pushes 1 and 2 back, giving 0, 3, 1, 2.
  const Case cases[] = {
      {2, -5, {2, 0, 1, 3}}, {0, 99, {1, 2, 3, 0}}, {3, 1, {0, 3, 1, 2}},
      {1, 1, {0, 1, 2, 3}},  {1, 65536 + 3, {0, 2, 3, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    std::vector<TppLabel*> labels;
    for (int i = 0; i < 4; ++i) {
      labels.push_back(AddLabel(band, "Saved"));
      // Each label joins at the end of the band's list when it is marked as saved, so creation
      // order is the starting save order.
      labels.back()->SetSave(true);
    }
    labels[c.moved]->SetSaveOrder(c.order);
    ASSERT_EQ(band->GetSaveCount(), 4);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(band->GetSaveText(i), labels[c.expected[i]]);
      EXPECT_EQ(labels[c.expected[i]]->GetSaveOrder(), i);
    }
    // Freeing the labels also empties the band's save list, without which the next case would not
    // count exactly four entries.
    for (TppLabel* l : labels) l->Free();
  }
}

TEST_F(ppCtrlsTest, SaveJoinsAndLeavesTheSaveList) {
  TppLabel* label = AddLabel(band, "Export");
  // An order of -1 means that the label is not in a band's save list. The order is derived from
  // the list, so setting it before the label has joined has no effect.
  EXPECT_EQ(label->GetSaveOrder(), -1);
  label->SetSaveOrder(0);  // not saved: nothing
  EXPECT_EQ(band->GetSaveCount(), 0);
  label->SetSave(true);
  EXPECT_EQ(label->GetSaveOrder(), 0);
  label->SetSave(false);
  EXPECT_EQ(band->GetSaveCount(), 0);
  EXPECT_EQ(label->GetSaveOrder(), -1);
  // Without a band the value is only stored.
  auto* loose = f.AddComponent<TppLabel>(nullptr);
  loose->SetSave(true);
  EXPECT_TRUE(loose->GetSave());
  EXPECT_EQ(loose->GetSaveOrder(), -1);
}

// ---- text ------------------------------------------------------------------------------------------------

TEST_F(ppCtrlsTest, GetTextPassesThroughTheHandlerAndTheListeners) {
  TppLabel* label = AddLabel(band, "Value");
  label->SetOnGetText(TppGetTextEvent([](TObject*, std::string& aText) { aText += " by handler"; }));
  TppCommunicator listener(nullptr);
  // The listener is told about the events in this set, so GetText reaches it without other
  // notifications overwriting the seen text.
  listener.SetEventSet({evGetText});
  std::string seen;
  listener.SetOnEventNotify(TppEventNotifyEvent([&](TObject*, TppCommunicator*, Integer, TraParamList* aParams) {
    ASSERT_NE(aParams, nullptr);
    seen = std::get<std::string>(aParams->FetchParamValue("Text"));
    // The parameter list works in both directions: the listener reads the text as the handler left
    // it, and the value stored back becomes the result of GetText. This fixes the order as
    // caption, then handler, then listeners.
    aParams->StoreParamValue("Text", TraValue(seen + " and listener"));
  }));
  label->AddEventNotify(&listener);
  EXPECT_EQ(label->GetText(), "Value by handler and listener");
  EXPECT_EQ(seen, "Value by handler");
  // The caption itself is unchanged.
  EXPECT_EQ(label->GetCaption(), "Value");
  // In a designer (state flag 1) the text is shown as it is, unless printing.
  label->AddState(pstDesigning);
  // Clearing the recorded text lets the empty value below prove that the listener was not called
  // in the designer.
  seen.clear();
  EXPECT_EQ(label->GetText(), "Value");
  EXPECT_EQ(seen, "");
  f.report->SetPrinting(true);
  EXPECT_EQ(label->GetText(), "Value by handler and listener");
  f.report->SetPrinting(false);
  label->RemoveState(pstDesigning);
  // The listener is a local object and the label outlives it, so it is detached here; otherwise
  // the label would be left with a pointer to a destroyed listener.
  label->RemoveEventNotify(&listener);
}

TEST_F(ppCtrlsTest, NewLabelShowsItsNameUntilItGetsACaption) {
  auto* label = f.AddComponent<TppLabel>(nullptr);
  label->SetUserName("Label7");
  EXPECT_EQ(label->GetCaption(), "Label7");
  // The caption follows the user name a second time, so it is not just copied once. After an
  // explicit caption the two part, and renaming changes only the description, which joins both as
  // name, colon, caption.
  label->SetUserName("Customer");
  EXPECT_EQ(label->GetCaption(), "Customer");
  label->SetCaption("Kupac:");
  label->SetUserName("Buyer");
  EXPECT_EQ(label->GetCaption(), "Kupac:");
  EXPECT_EQ(label->GetDescription(), "Buyer: Kupac:");
}

// ---- the draw text ----------------------------------------------------------------------------------------

TEST_F(ppCtrlsTest, CaptionSetBeforePrintingReachesThePage) {
  TppLabel* label = AddLabel(band, "Ponuda br. 1");
  label->SetSave(true);
  band->SetSave(true);
  // The wizard writes the caption before printing.
  label->SetCaption("Ponuda br. 2026-117");
  // The width is taken before printing because labels do not resize while the printing flag is
  // set. The draw text must carry this same width.
  const Integer width = label->GetmmWidth();

  f.report->SetPrinting(true);
  engine->IncludePrintState(bfTitle);
  // The generation state is reset before the page is enabled and the band generated, so the band
  // starts as it would on a new report rather than with leftovers.
  band->ResetGenerationState();
  band->SetDrawPage(true);
  band->Generate();
  f.report->SetPrinting(false);

  const std::vector<TppDrawText*> texts = TextsOf(engine->GetPage(), label);
  ASSERT_EQ(texts.size(), 1u);
  TppDrawText* t = texts[0];
  EXPECT_EQ(t->GetText(), "Ponuda br. 2026-117");
  // The band has no offset of its own here, so the position is the engine's print position from
  // SetUp, 10000 in both directions, plus the label's place in the band.
  EXPECT_EQ(t->GetLeft(), 10000 + label->GetmmLeft());
  EXPECT_EQ(t->GetTop(), 10000 + label->GetmmTop());
  EXPECT_EQ(t->GetWidth(), width);
  EXPECT_EQ(t->GetHeight(), LineHeight(label->GetFont()));
  EXPECT_TRUE(t->GetAutoSize());
  EXPECT_EQ(t->GetFont()->GetName(), "Arial");
  EXPECT_TRUE(t->GetBandSave());
  // The band's save number is 1 here, while the component's number is its place in the band's save
  // list and so begins at 0.
  EXPECT_EQ(t->GetBandSaveNo(), 1);
  EXPECT_TRUE(t->GetComponentSave());
  EXPECT_EQ(t->GetComponentSaveNo(), 0);
  EXPECT_EQ(t->GetBand(), band);
}

TEST_F(ppCtrlsTest, WrappedLinesGoIntoTheDrawText) {
  PlaceState(phDynamic, 50000, 50000, 250000);
  TppLabel* label = AddLabel(band, "");
  label->SetWordWrap(true);
  label->SetBounds(0, 0, PxH(70), 20000);
  label->SetCaption("first line second line third line");
  label->EnableDrawing();
  label->GenerateOnPage();
  TppPage page(nullptr);
  // The label is printed to a separate page without running the band. GenerateOnPage has to come
  // first, because it builds the wrapped lines that end up in the draw text, joined there by line
  // breaks.
  label->PrintToPage(&page);
  const std::vector<TppDrawText*> texts = TextsOf(&page, label);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0]->GetText(), "first line\r\nsecond line\r\nthird line");
  EXPECT_EQ(texts[0]->GetWrappedText()->GetCount(), 3);
  EXPECT_TRUE(texts[0]->GetWordWrap());
}

// ---- bridge and streaming ----------------------------------------------------------------------------------

TEST_F(ppCtrlsTest, BridgeDescribesTheTextMembers) {
  TppLabel* label = AddLabel(band, "Bridge");
  const TraRTTI* rtti = TraRTTIClassRegistry::FindRTTIClass(TppLabel::StaticClass());
  ASSERT_NE(rtti, nullptr);
  // The lookup for TppLabel ends at the class that describes its text members, so the described
  // class is the base class and not the one asked for.
  EXPECT_EQ(rtti->DescribedClass(), TppCustomText::StaticClass());
  TraMemberDescriptor d;
  ASSERT_TRUE(rtti->DescribeMember(TppLabel::StaticClass(), "OnGetText", d));
  EXPECT_EQ(d.EventId, 53);
  ASSERT_NE(d.Params, nullptr);
  // The text is a variable parameter, which is what allows an OnGetText handler to replace it.
  EXPECT_TRUE(d.Params->GetParamDescriptor(0).IsVar);
  ASSERT_TRUE(rtti->DescribeMember(TppLabel::StaticClass(), "AutoSize", d));
  EXPECT_TRUE(d.ReadOnly);
  // The descriptor marks AutoSize as read-only, yet writing it by name succeeds and reaches the
  // label. RotatedOriginLeft below is different: its write is refused and reported by a false
  // result.
  EXPECT_TRUE(rtti->WritePropertyValue(label, "AutoSize", TraValue(false)));
  EXPECT_FALSE(label->GetAutoSize());
  EXPECT_FALSE(rtti->WritePropertyValue(label, "RotatedOriginLeft", TraValue(Integer{5})));
  TraValue v;
  ASSERT_TRUE(rtti->ReadPropertyValue(label, "Text", v));
  EXPECT_EQ(std::get<std::string>(v), "Bridge");
  TStringList names;
  rtti->ListMemberNames(TppLabel::StaticClass(), &names);
  EXPECT_GE(names.IndexOf("RotatedOriginTop"), 0);
}

TEST_F(ppCtrlsTest, StreamWritesRotatedOriginOnlyForRotatedText) {
  TppLabel* label = AddLabel(band, "Streamed");
  label->SetName("ppLabel9");
  std::string plain = ComponentToText(label);
  EXPECT_EQ(plain.find("RotatedOrigin"), std::string::npos) << plain;
  EXPECT_NE(plain.find("Caption = 'Streamed'"), std::string::npos) << plain;
  // A property that has its default value is left out of the stream, so the missing name also
  // shows that AutoSize is on for a new label.
  EXPECT_EQ(plain.find("AutoSize"), std::string::npos) << plain;  // the default
  label->SetAngle(90);
  std::string rotated = ComponentToText(label);
  EXPECT_NE(rotated.find("Angle = 90"), std::string::npos) << rotated;
  EXPECT_NE(rotated.find("RotatedOriginLeft"), std::string::npos) << rotated;
  EXPECT_NE(rotated.find("RotatedOriginTop"), std::string::npos) << rotated;
}


TEST_F(ppCtrlsTest, AdjustBoundsByAutoSizeWrapAndBorder) {
  // Measured text 30000 x 4000 in a box at (10000, 2000) of 50000 x 9000;
  // the border is 1 point (353 thousandths) on the sides given.
  struct Case {
    const char* name;
    bool autoSize;
    bool wordWrap;
    TppBorderPositionSet sides;
    TAlignment alignment;
    // The rectangle is used as a plain holder of four numbers: its right and bottom fields carry a
    // width and a height, not edges.
    TRect expected;  // left, top, width, height
  };
  // One point is 1/72 inch, or 0.3528 mm, which rounds to 353. Two horizontal sides therefore give
  // a height of 4000 + 706 = 4706, and one side gives 4353; a left side does not count for the
  // height.
  const Integer b = ppToMMThousandths(utInches, false, nullptr, 1.0f / 72);
  const Case cases[] = {
      {"fixed, no border: measured height", false, false, {}, taLeftJustify, {10000, 2000, 50000, 4000}},
      {"fixed, border: box height", false, false, {bpTop}, taLeftJustify, {10000, 2000, 50000, 9000}},
      {"fixed, wrap, both sides", false, true, {bpTop, bpBottom}, taLeftJustify, {10000, 2000, 50000, 4000 + 2 * b}},
      {"fixed, wrap, one side", false, true, {bpBottom, bpLeft}, taLeftJustify, {10000, 2000, 50000, 4000 + b}},
      {"auto, left", true, false, {}, taLeftJustify, {10000, 2000, 30000, 4000}},
      {"auto, right", true, false, {}, taRightJustify, {30000, 2000, 30000, 4000}},
      {"auto, centre", true, false, {}, taCenter, {20000, 2000, 30000, 4000}},
      {"auto, framed", true, false, {bpLeft, bpTop, bpRight}, taLeftJustify, {10000, 2000, 30000 + 2 * b, 4000 + b}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TppLabel* label = AddLabel(band, "x");
    label->SetAutoSize(false);
    label->GetBorder()->SetWeight(1.0f);
    label->GetBorder()->SetBorderPositions(c.sides);
    // The previous sides are made equal to the current ones, so the border does not count as just
    // changed. Otherwise the box would hold its left edge whatever the alignment.
    label->GetBorder()->SetPreviousPositions(c.sides);
    label->SetBounds(10000, 2000, 50000, 9000);
    label->SetAlignment(c.alignment);
    label->SetWordWrap(c.wordWrap);
    label->SetAutoSize(c.autoSize);
    // The setters above may have resized the label, so the box is restored before the call. The
    // right-aligned case then gives 10000 + 50000 - 30000 = 30000, and the centred one 10000 +
    // (50000 - 30000) / 2 = 20000.
    label->SetBounds(10000, 2000, 50000, 9000);
    Integer left, top, width, height;
    label->AdjustBounds(30000, 4000, left, top, width, height);
    EXPECT_EQ((TRect{left, top, width, height}), c.expected);
    label->Free();
  }
  // An odd difference loses its half toward zero.
  TppLabel* label = AddLabel(band, "x", taCenter);
  // The difference is 50001 - 30000 = 20001, half of which is cut to 10000, so the left edge comes
  // to 20000.
  label->SetBounds(10000, 2000, 50001, 9000);
  Integer left, top, width, height;
  label->AdjustBounds(30000, 4000, left, top, width, height);
  EXPECT_EQ(left, 20000);
}

TEST_F(ppCtrlsTest, FreedSavedLabelLeavesTheSaveList) {
  TppLabel* first = AddLabel(band, "One");
  TppLabel* second = AddLabel(band, "Two");
  first->SetSave(true);
  second->SetSave(true);
  // Freeing a saved label must take it out of the band's list, or the list would keep a pointer to
  // a destroyed object. The label behind it moves up to place 0.
  first->Free();
  ASSERT_EQ(band->GetSaveCount(), 1);
  EXPECT_EQ(band->GetSaveText(0), second);
  EXPECT_EQ(second->GetSaveOrder(), 0);
}

TEST_F(ppCtrlsTest, ReadsTheLegacyProperties) {
  const std::string form =
      "object ppLabel5: TppLabel\r\n"
      "  Caption = 'Old layout'\r\n"
      "  OnSave = LabelSave\r\n"
      "  ShiftWithBand = True\r\n"
      "  StretchWithBand = True\r\n"
      "  SaveOrder = 3\r\n"
      "  Angle = 90\r\n"
      "  RotatedOriginLeft = 1234\r\n"
      "  RotatedOriginTop = 567\r\n"
      "end\r\n";
  TStringStream text(form);
  TMemoryStream binary;
  ObjectTextToBinary(text, binary);
  binary.SetPosition(0);
  // The label has an owner but no band, so there is no save list to join. The save order from the
  // stream is kept apart as the streamed value, which is what the test reads back.
  auto* label = new TppLabel(f.owner);
  ReadComponent(binary, label);
  EXPECT_EQ(label->GetCaption(), "Old layout");
  EXPECT_EQ(label->GetLegacySaveHandlerName(), "LabelSave");
  // The old band names are read into the parent properties, so an old layout keeps its behaviour
  // while later writing does not use the old names.
  EXPECT_TRUE(label->GetShiftWithParent());
  EXPECT_TRUE(label->GetStretchWithParent());
  EXPECT_EQ(label->GetStreamedSaveOrder(), 3);
  EXPECT_EQ(label->GetAngle(), 90);
  EXPECT_EQ(label->GetRotatedOriginLeft(), 1234);
  EXPECT_EQ(label->GetRotatedOriginTop(), 567);
  // The legacy names are never written.
  const std::string written = ComponentToText(label);
  EXPECT_EQ(written.find("ShiftWithBand"), std::string::npos) << written;
  EXPECT_EQ(written.find("OnSave"), std::string::npos) << written;
}

// The stored save order is a 16-bit tab order: a value beyond it is refused,
// never wrapped onto a valid position.
TEST_F(ppCtrlsTest, StoredSaveOrderOutsideSixteenBitsIsRefused) {
  const struct {
    const char* name;
    const char* value;
  } cases[] = {{"ppLabel6", "65538"}, {"ppLabel7", "-40000"}};
  // Cut to sixteen bits, 65538 would turn into 2 and -40000 into 25536, both of which look like
  // ordinary orders. Reading must raise an error instead. The names differ because both labels
  // stay with the same owner, where component names have to be unique.
  for (const auto& [name, value] : cases) {
    TStringStream text(std::string("object ") + name + ": TppLabel\r\n  Save = True\r\n  SaveOrder = " + value +
                       "\r\nend\r\n");
    TMemoryStream binary;
    ObjectTextToBinary(text, binary);
    binary.SetPosition(0);
    auto* label = new TppLabel(f.owner);
    EXPECT_THROW(ReadComponent(binary, label), EReadError) << value;
  }
}
