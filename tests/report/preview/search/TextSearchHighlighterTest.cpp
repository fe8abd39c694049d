// The search's highlighters: the registry that finds one for a command's
// class, the argument checks, and the text highlighter's box over a hit in
// commands the screen device drew at several zooms: placed by the command's
// alignment, on its memo line, over a whole rotated text or spread line, and
// on the letters' ink.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/graphics/Bitmaps.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/pages/ppDrwCmd.h"
#include "report/output/pages/ppPage.h"
#include "report/output/printers/ppPrinterSetup.h"
#include "report/output/richtext/ppRichTxDrwCmd.h"
#include "report/output/text/ppPlainText.h"
#include "report/preview/viewer/ppScreenDevice.h"
#include "report/preview/search/ppTextSearchErrors.h"
#include "report/preview/search/ppTextSearchHighlighter.h"
#include "report/preview/search/ppTextSearchOccurrence.h"
#include "report/preview/search/ppTextSearchRegistration.h"
#include "report/preview/search/ppTextSearchRichTextHighlighter.h"
#include "tests/report/preview/search/RichTextSample.h"
#include "tests/report/preview/search/SearchTestSupport.h"

namespace {

// ---- registry ----------------------------------------------------------------------------------

// Command classes of their own, so that pairs other units register do not
// take part.
class TTestCommand : public TppDrawCommand {
  FOLIAN_CLASS(TTestCommand, TppDrawCommand)

 public:
  explicit TTestCommand(TComponent* aOwner) : TppDrawCommand(aOwner) {}
};
class TTestSubCommand : public TTestCommand {
  FOLIAN_CLASS(TTestSubCommand, TTestCommand)

 public:
  using TTestCommand::TTestCommand;
};
class TTestSubSubCommand : public TTestSubCommand {
  FOLIAN_CLASS(TTestSubSubCommand, TTestSubCommand)

 public:
  using TTestSubCommand::TTestSubCommand;
};
FOLIAN_IMPLEMENT_CLASS(TTestCommand, TppDrawCommand, nullptr)
FOLIAN_IMPLEMENT_CLASS(TTestSubCommand, TTestCommand, nullptr)
FOLIAN_IMPLEMENT_CLASS(TTestSubSubCommand, TTestSubCommand, nullptr)

class THighlighterA : public TppTextSearchDrawCommandHighlighter {
  FOLIAN_CLASS(THighlighterA, TppTextSearchDrawCommandHighlighter)
};
class THighlighterB : public TppTextSearchDrawCommandHighlighter {
  FOLIAN_CLASS(THighlighterB, TppTextSearchDrawCommandHighlighter)
};
class THighlighterC : public THighlighterB {
  FOLIAN_CLASS(THighlighterC, THighlighterB)
};
FOLIAN_IMPLEMENT_CLASS(THighlighterA, TppTextSearchDrawCommandHighlighter, nullptr)
FOLIAN_IMPLEMENT_CLASS(THighlighterB, TppTextSearchDrawCommandHighlighter, nullptr)
FOLIAN_IMPLEMENT_CLASS(THighlighterC, THighlighterB, nullptr)

using Registry = TppTextSearchDrawCommandHighlightRegistry;

// The highlighter class found for a command of aClass; nullptr when none.
TClass Found(TClass aClass) {
  if (!Registry::IsRegistered(aClass)) return nullptr;
  std::unique_ptr<TPersistent> command(aClass->Create(nullptr));
  return Registry::GetHighlighterForDrawCommand(static_cast<TppDrawCommand*>(command.get()));
}

TEST(TextSearchHighlightRegistry, TheMostGeneralRegisteredAncestorWins) {
  const TClass base = TTestCommand::StaticClass(), sub = TTestSubCommand::StaticClass(),
               subSub = TTestSubSubCommand::StaticClass();
  const TClass a = THighlighterA::StaticClass(), b = THighlighterB::StaticClass(), c = THighlighterC::StaticClass();
  struct Step {
    const char* what;
    std::function<void()> change;
    TClass forBase, forSub, forSubSub;
  };
  const Step steps[] = {
      {"nothing registered", [] {}, nullptr, nullptr, nullptr},
      {"a class and its descendants", [&] { Registry::Register(sub, a); }, nullptr, a, a},
      {"an ancestor registered later wins", [&] { Registry::Register(base, b); }, b, b, b},
      {"of equal classes the later wins", [&] { Registry::Register(base, c); }, c, c, c},
      {"a descendant registered later loses", [&] { Registry::Register(subSub, a); }, c, c, c},
      {"unregistering the entry found", [&] { Registry::UnRegister(sub, c); }, b, b, b},
      // The entry found for the class names another highlighter: the search
      // goes on behind it, where no entry for the class is left.
      {"unregistering behind the entry found", [&] { Registry::UnRegister(sub, a); }, b, b, b},
      {"unregistering a pair never made", [&] { Registry::UnRegister(base, a); }, b, b, b},
      {"the ancestor gone", [&] { Registry::UnRegister(base, b); }, nullptr, a, a},
      {"the class gone", [&] { Registry::UnRegister(sub, a); }, nullptr, nullptr, a},
      {"the last pair gone", [&] { Registry::UnRegister(subSub, a); }, nullptr, nullptr, nullptr},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.change();
    EXPECT_EQ(Found(base), s.forBase);
    EXPECT_EQ(Found(sub), s.forSub);
    EXPECT_EQ(Found(subSub), s.forSubSub);
  }
  EXPECT_EQ(Registry::FindDrawCommandIndex(base, 0), -1);
}

TEST(TextSearchHighlightRegistry, OneSharedInstanceOfExactlyTheClass) {
  Registry::Register(TTestCommand::StaticClass(), THighlighterC::StaticClass());
  Registry::Register(TTestSubSubCommand::StaticClass(), THighlighterB::StaticClass());
  TTestCommand command(nullptr);
  TTestSubCommand sub(nullptr);
  TppTextSearchDrawCommandHighlighter* shared = Registry::HighlighterForDrawCommand(&command);
  EXPECT_EQ(shared->ClassType(), THighlighterC::StaticClass());
  EXPECT_EQ(Registry::HighlighterForDrawCommand(&command), shared);
  EXPECT_EQ(Registry::HighlighterForDrawCommand(&sub), shared);
  // Of the base class of C, an instance of its own.
  Registry::UnRegister(TTestCommand::StaticClass(), THighlighterC::StaticClass());
  TTestSubSubCommand subSub(nullptr);
  TppTextSearchDrawCommandHighlighter* other = Registry::HighlighterForDrawCommand(&subSub);
  EXPECT_EQ(other->ClassType(), THighlighterB::StaticClass());
  EXPECT_NE(other, shared);
  Registry::UnRegister(TTestSubSubCommand::StaticClass(), THighlighterB::StaticClass());
}

TEST(TextSearchHighlightRegistry, NoHighlighterForAnUnknownClass) {
  TTestCommand command(nullptr);
  try {
    Registry::GetHighlighterForDrawCommand(&command);
    FAIL() << "found one";
  } catch (const ESearchError& e) {
    EXPECT_EQ(e.Message(),
              "TppTextSearchHighlightRegistry.GetHighlighterForDrawCommand: Unable to find highlighter class for: "
              "TTestCommand.");
  }
  EXPECT_THROW(Registry::HighlighterForDrawCommand(&command), ESearchError);
  EXPECT_FALSE(Registry::IsRegistered(TTestCommand::StaticClass()));
}

// ---- argument checks ---------------------------------------------------------------------------

std::string ErrorOf(const std::function<void()>& aCall) {
  try {
    aCall();
  } catch (const ESearchHighlightError& e) {
    return e.Message();
  }
  return "no error";
}

TEST(TextSearchHighlighter, RefusesWhatItCannotHighlight) {
  TppTextSearchSelectionHighlighter highlighter;
  TppTextSearchOccurrence occurrence(nullptr);
  occurrence.SetLineOccurrenceNo(1);
  TBitmap bitmap;
  bitmap.SetSize(10, 10);
  TCanvas* canvas = bitmap.GetCanvas();
  TppDrawText text(nullptr);
  text.SetText("cat");
  TppDrawShape shape(nullptr);
  TppTextSearchDrawCommandHighlighter base;
  const std::string prefix = "TppTextSearchDrawCommandHighlighter.CreateHighlight: ";
  struct Case {
    const char* what;
    std::function<void()> call;
    std::string message;
  };
  const Case cases[] = {
      {"no command", [&] { highlighter.CreateHighlight(nullptr, &occurrence, canvas, "cat"); },
       prefix + "Must pass a non nil draw command object."},
      {"no hit", [&] { highlighter.CreateHighlight(&text, nullptr, canvas, "cat"); },
       prefix + "Must pass a non nil draw command search Artifact object."},
      {"no canvas", [&] { highlighter.CreateHighlight(&text, &occurrence, nullptr, "cat"); },
       prefix + "Must pass a non nil TCanvas object."},
      {"erasing without a command", [&] { base.EraseHighlight(nullptr, &occurrence, canvas, "cat"); },
       prefix + "Must pass a non nil draw command object."},
      {"erasing without a hit", [&] { base.EraseHighlight(&text, nullptr, nullptr, "cat"); },
       prefix + "Must pass a non nil draw command search Artifact object."},
      {"erasing needs no canvas", [&] { base.EraseHighlight(&text, &occurrence, nullptr, "cat"); }, "no error"},
      {"the base makes no highlight",
       [&] { EXPECT_EQ(base.CreateHighlight(&text, &occurrence, canvas, "cat"), nullptr); },
       "no error"},
      {"not a text", [&] { highlighter.CreateHighlight(&shape, &occurrence, canvas, "cat"); },
       "TppTextSearchHighlighter.HighlightText: Must pass a TppDrawText object."},
      {"never drawn on the screen", [&] { highlighter.CreateHighlight(&text, &occurrence, canvas, "cat"); },
       "TppTextSearchHighlighter.CreateHighlight: Must use a screen device to generate highlights. TppDrawText"},
      {"drawn without a line height",
       [&] {
         text.SetScreenFontHeight(-16);
         highlighter.CreateHighlight(&text, &occurrence, canvas, "cat");
       },
       "TppTextSearchHighlighter.CalculateSize: Must use a screen device to generate highlights."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ErrorOf(c.call), c.message);
  }
}

TEST(TextSearchHighlighter, SelectionColours) {
  TppTextSearchSelectionHighlighter highlighter;
  EXPECT_EQ(highlighter.GetColor(), clHighlight);
  EXPECT_EQ(highlighter.GetTextColor(), clHighlightText);
  EXPECT_FALSE(highlighter.GetTransparent());
  EXPECT_DOUBLE_EQ(highlighter.GetHorizontalScale(), 1.0);
  EXPECT_DOUBLE_EQ(highlighter.GetVerticalScale(), 1.0);
}

// ---- highlights on drawn pages -----------------------------------------------------------------

// Microns that give exactly aPixels at 96 dpi and 100 %.
Integer Microns(Integer aPixels) { return static_cast<Integer>(aPixels * 25400 / 96) + 1; }
Integer ScreenMicrons(Integer aPixels, bool aVertical) {
  return ppToMMThousandths(utScreenPixels, aVertical, nullptr, static_cast<Single>(aPixels));
}

// Noticeably darker than the white page: a letter's ink, its smoothed edge
// included where it is a third dark or more.
// Dark: at least half covered (another letter's smoothed edge may reach a
// pixel into the match's place).
bool Dark(TColor aColor) {
  const Integer c = ColorToRGB(aColor);
  return (c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF) < 3 * 128;
}
bool Inked(TColor aColor) {
  const Integer c = ColorToRGB(aColor);
  return (c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF) < 3 * 170;
}
bool Red(TColor aColor) {
  const Integer c = ColorToRGB(aColor);
  const Integer r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
  return r > g + 60 && r > b + 60;
}

// What of a command is drawn: the page's command itself, or the two
// commands whose difference is the ink of the match alone (the text with and
// without the matched letters: blanked in a fixed-pitch font, or the line cut
// behind and in front of the match in a left-justified one).
enum class Drawn { kPage, kWithMatch, kWithoutMatch };

// A hit to highlight: the command as drawn, what to search.
struct Hit {
  const char* what;
  std::function<TppDrawText*(Drawn)> make;
  std::string sought;
  Integer lineNo, lineOccurrenceNo;
};

// The page's command, and the match blanked for kWithoutMatch.
std::function<TppDrawText*(Drawn)> Blanking(const std::function<TppDrawText*(bool aBlanked)>& aMake) {
  return [aMake](Drawn aDrawn) { return aMake(aDrawn == Drawn::kWithoutMatch); };
}

// The device's copy of the page's one command.
TppDrawText* Shown(const TppScreenDevice& aDevice) {
  return static_cast<TppDrawText*>(aDevice.GetPage()->DrawCommands(0));
}

class TextSearchHighlight : public ::testing::Test {
 protected:
  void SetUp() override {
    ppSetScreenResolutionProvider([] { return 96; });
    setup->SetUnits(utMMThousandths);
    setup->SetPaperWidth(200000);
    setup->SetPaperHeight(135000);
  }
  void TearDown() override { ppSetScreenResolutionProvider(nullptr); }

  // A screen device showing a page with aText at aZoom.
  std::unique_ptr<TppScreenDevice> Show(TppDrawText* aText, Integer aZoom) {
    return Show(std::vector<TppDrawText*>{aText}, aZoom);
  }
  // The texts in this order.
  std::unique_ptr<TppScreenDevice> Show(const std::vector<TppDrawText*>& aTexts, Integer aZoom) {
    TComponentPtr<TppPage> page{new TppPage(nullptr)};
    page->SetPrinterSetup(setup.get());
    page->SetAbsolutePageNo(1);
    page->SetFirstPage(true);
    page->SetFinal(true);
    for (TppDrawText* text : aTexts) page->AddDrawCommand(text);
    auto device = std::make_unique<TppScreenDevice>(nullptr);
    device->SetViewBox(1000, 700);
    device->SetZoomPercentage(aZoom);
    device->ReceivePage(page.get());
    return device;
  }
  // The highlight of a hit in the command aDevice shows.
  std::unique_ptr<TppDrawText> Highlight(TppScreenDevice& aDevice, const Hit& aHit) {
    highlighter.SetHorizontalScale(aDevice.GetHScale());
    highlighter.SetVerticalScale(aDevice.GetVScale());
    highlighter.SetPageOrigin(TPoint{aDevice.GetOffsetX(), aDevice.GetOffsetY()});
    occurrence.SetLineNo(aHit.lineNo);
    occurrence.SetLineOccurrenceNo(aHit.lineOccurrenceNo);
    TppDrawCommand* made = highlighter.CreateHighlight(Shown(aDevice), &occurrence, aDevice.GetCanvas(), aHit.sought);
    EXPECT_NE(dynamic_cast<TppDrawText*>(made), nullptr);
    return std::unique_ptr<TppDrawText>(static_cast<TppDrawText*>(made));
  }

  std::unique_ptr<TppPrinterSetup> setup = std::make_unique<TppPrinterSetup>(nullptr);
  TppTextSearchSelectionHighlighter highlighter;
  TppTextSearchOccurrence occurrence{nullptr};
};

// A text in a box (pixels at 100 %), black on white.
TppDrawText* Text(Integer x, Integer y, Integer w, Integer h, const char* aFont, Integer aSize,
                  const std::string& aText) {
  auto* text = new TppDrawText(nullptr);
  text->SetLeft(Microns(x));
  text->SetTop(Microns(y));
  text->SetWidth(Microns(w));
  text->SetHeight(Microns(h));
  text->SetTransparent(true);
  text->GetFont()->SetName(aFont);
  text->GetFont()->SetSize(aSize);
  text->GetFont()->SetColor(clBlack);
  text->SetText(aText);
  return text;
}

TppDrawText* Memo(Integer x, Integer y, Integer w, Integer h, const char* aFont, Integer aSize,
                  const std::vector<std::string>& aLines) {
  TppDrawText* memo = Text(x, y, w, h, aFont, aSize, "");
  memo->SetIsMemo(true);
  memo->SetWordWrap(true);
  for (const std::string& line : aLines) memo->GetWrappedText()->Add(line);
  return memo;
}

std::string Blank(std::string aText, const std::string& aWord) {
  const size_t at = aText.find(aWord);
  return at == std::string::npos ? aText : aText.replace(at, aWord.size(), std::string(aWord.size(), ' '));
}

TEST_F(TextSearchHighlight, PlacedByTheAlignmentAtFullSize) {
  // At 100 % the page and screen scales are 1: the box is the screen's
  // measure of the text around the hit, converted to microns.
  TBitmap probe;
  probe.SetSize(10, 10);
  TCanvas* measure = probe.GetCanvas();
  const auto width = [&](const TppDrawText* aText, const std::string& aPart) {
    measure->GetFont()->Assign(aText->GetFont());
    measure->GetFont()->SetName(TppDeviceSubstitutions::SubstituteFontName(aText->GetFont()->GetName()));
    measure->GetFont()->SetHeight(aText->GetScreenFontHeight());
    return measure->TextWidth(aPart);
  };
  struct Case {
    const char* what;
    TppDrawText* text;
    std::string sought;
    Integer lineNo, lineOccurrenceNo;
    // Expected, from the command as drawn.
    std::function<Integer(const TppDrawText*)> left, top, width;
    std::string shownText;
  };
  const std::string line = "Stove and stove pipe";
  const Case cases[] = {
      {"left, first hit", Text(60, 50, 420, 30, "Arial", 14, line), "stove", 1, 1,
       [](const TppDrawText* t) { return t->GetLeft(); }, [](const TppDrawText* t) { return t->GetTop(); },
       [&](const TppDrawText* t) { return ScreenMicrons(width(t, "Stove"), false) + 100; }, "Stove"},
      {"left, second hit", Text(60, 50, 420, 30, "Arial", 14, line), "stove", 1, 2,
       [&](const TppDrawText* t) { return t->GetLeft() + ScreenMicrons(width(t, "Stove and "), false); },
       [](const TppDrawText* t) { return t->GetTop(); },
       [&](const TppDrawText* t) { return ScreenMicrons(width(t, "stove"), false) + 100; }, "stove"},
      {"right", Text(60, 50, 420, 30, "Arial", 14, line), "and", 1, 1,
       [&](const TppDrawText* t) {
         return t->GetLeft() + ScreenMicrons(420 - width(t, "and") - width(t, " stove pipe"), false);
       },
       [](const TppDrawText* t) { return t->GetTop(); },
       [&](const TppDrawText* t) { return ScreenMicrons(width(t, "and"), false) + 100; }, "and"},
      {"italic", Text(60, 50, 420, 30, "Times New Roman", 14, line), "pipe", 1, 1,
       [&](const TppDrawText* t) { return t->GetLeft() + ScreenMicrons(width(t, "Stove and stove "), false); },
       [](const TppDrawText* t) { return t->GetTop(); },
       [&](const TppDrawText* t) { return ScreenMicrons(width(t, "pipe"), false) + 750; }, "pipe"},
      {"memo line 3",
       Memo(60, 170, 300, 110, "Arial", 11, {"The stove is", "on a pallet", "by two fitters", "in a day."}),
       "two", 3, 1, [&](const TppDrawText* t) { return t->GetLeft() + ScreenMicrons(width(t, "by "), false); },
       [](const TppDrawText* t) { return t->GetTop() + 2 * t->GetScreenLineHeight(); },
       [&](const TppDrawText* t) { return ScreenMicrons(width(t, "two"), false) + 100; }, "two"},
  };
  cases[2].text->SetTextAlignment(taRightJustified);
  cases[3].text->GetFont()->SetStyle(TFontStyles{fsItalic});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto device = Show(c.text, 100);
    EXPECT_DOUBLE_EQ(device->GetHScale(), 1.0);
    const TppDrawText* shown = Shown(*device);
    auto highlight = Highlight(*device, Hit{c.what, nullptr, c.sought, c.lineNo, c.lineOccurrenceNo});
    EXPECT_EQ(highlight->GetLeft(), c.left(shown));
    EXPECT_EQ(highlight->GetTop(), c.top(shown));
    EXPECT_EQ(highlight->GetWidth(), c.width(shown));
    EXPECT_EQ(highlight->GetHeight(), shown->GetScreenLineHeight());
    EXPECT_EQ(highlight->GetText(), c.shownText);
    EXPECT_EQ(highlight->GetColor(), clHighlight);
    EXPECT_EQ(highlight->GetFont()->GetColor(), clHighlightText);
    EXPECT_EQ(highlight->GetFont()->GetHeight(), shown->GetScreenFontHeight());
    EXPECT_TRUE(highlight->GetRedrawPage());
    EXPECT_FALSE(highlight->GetTransparent());
    // The hit keeps the colours it had.
    EXPECT_EQ(occurrence.GetSavedBackColor(), shown->GetColor());
    EXPECT_EQ(occurrence.GetSavedTextColor(), clBlack);
  }
}

// Where the ink of the match lies, and whether the highlight drawn over it
// holds all of it and no other letter's ink, with its own letters on the
// match's, at zooms from the smallest the preview offers to the largest.
void ExpectOnTheInk(const Hit& aHit,
                    const std::function<std::unique_ptr<TppScreenDevice>(TppDrawText*, Integer)>& aShow,
                    const std::function<std::unique_ptr<TppDrawText>(TppScreenDevice&, const Hit&)>& aHighlight) {
  for (const Integer zoom : {25, 50, 70, 100, 140, 200, 250}) {
    SCOPED_TRACE(std::string(aHit.what) + " at " + std::to_string(zoom) + " %");
    auto drawn = aShow(aHit.make(Drawn::kPage), zoom);
    auto with = aShow(aHit.make(Drawn::kWithMatch), zoom);
    auto without = aShow(aHit.make(Drawn::kWithoutMatch), zoom);
    TCanvas* canvas = drawn->GetCanvas();
    TRect area = drawn->CalcDrawCommandBounds(Shown(*drawn));
    area = Rect(area.Left - 10, area.Top - 10, area.Right + 10, area.Bottom + 10);
    // The match's ink: inked with the match, not without it; the rest of the
    // page's ink is other letters'.
    std::vector<TPoint> ink, others;
    for (Integer y = area.Top; y < area.Bottom; ++y)
      for (Integer x = area.Left; x < area.Right; ++x) {
        if (Inked(with->GetCanvas()->GetPixels(x, y)) && !Inked(without->GetCanvas()->GetPixels(x, y)))
          ink.push_back({x, y});
        else if (Dark(canvas->GetPixels(x, y)))
          others.push_back({x, y});
      }
    // Small letters below full size may leave no ink dark enough (a point
    // of 10 pt at half size).
    if (ink.empty()) {
      EXPECT_LT(zoom, 100) << "no ink of the match";
    }

    std::unique_ptr<TppDrawText> highlight = aHighlight(*drawn, aHit);
    // Drawn in see-through red, its letters fall on the match's.
    highlight->SetTransparent(true);
    highlight->GetFont()->SetColor(clRed);
    drawn->RenderCommand(highlight.get());
    const TRect box = highlight->GetDrawRect();
    const auto inBox = [&](const TPoint& p) {
      return p.X >= box.Left && p.X < box.Right && p.Y >= box.Top && p.Y < box.Bottom;
    };
    size_t inside = 0, covered = 0, othersCovered = 0;
    for (const TPoint& p : ink) {
      inside += inBox(p);
      covered += Red(canvas->GetPixels(p.X, p.Y));
    }
    for (const TPoint& p : others) othersCovered += inBox(p);
    const std::string where = "box " + std::to_string(box.Left) + "," + std::to_string(box.Top) + "-" +
                              std::to_string(box.Right) + "," + std::to_string(box.Bottom);
    EXPECT_EQ(inside, ink.size()) << where;
    if (!ink.empty()) {
      EXPECT_GE(covered * 10, ink.size() * 9) << covered << " of " << ink.size();
    }
    EXPECT_EQ(othersCovered, 0u) << where;
  }
}

TEST_F(TextSearchHighlight, SitsOnTheInkOfTheMatchAtEveryZoom) {
  const std::string line = "Stove and stove pipe";
  // The word at byte aAt of the line is the one blanked.
  const auto single = [&](TppTextAlignment aAlignment, bool aItalic, size_t aAt, size_t aLength,
                          bool aAutoSize = false) {
    return Blanking([=](bool aBlanked) {
      std::string text = line;
      if (aBlanked) text.replace(aAt, aLength, std::string(aLength, ' '));
      TppDrawText* t = Text(60, 50, 420, 30, "Courier New", 14, text);
      t->SetTextAlignment(aAlignment);
      t->SetAutoSize(aAutoSize);
      if (aItalic) t->GetFont()->SetStyle(TFontStyles{fsItalic});
      return t;
    });
  };
  // Proportional letters, left-justified: the line cut behind the match and
  // in front of it.
  const auto cut = [](const char* aFont, Integer aSize, TFontStyles aStyle, const std::string& aLine, size_t aAt,
                      size_t aLength) {
    return [=](Drawn aDrawn) {
      const size_t end = aDrawn == Drawn::kPage ? aLine.size() : aDrawn == Drawn::kWithMatch ? aAt + aLength : aAt;
      TppDrawText* t = Text(60, 50, 420, 30, aFont, aSize, aLine.substr(0, end));
      t->GetFont()->SetStyle(aStyle);
      return t;
    };
  };
  const std::vector<std::string> memoLines = {"The stove is", "on a pallet", "by two fitters", "in a day."};
  // A centred memo of proportional letters: a point blanked keeps the
  // line's width (the blank is as wide as the point).
  const auto centredMemo = [](size_t aLine, size_t aAt) {
    return Blanking([=](bool aBlanked) {
      std::vector<std::string> lines = {"TOPLOKALJ", "E-mail: prodaja@toplokalj.example", "Web: www.toplokalj.example"};
      if (aBlanked) lines[aLine][aAt] = ' ';
      TppDrawText* memo = Memo(60, 170, 360, 60, "Arial", 10, lines);
      memo->SetTextAlignment(taCentered);
      return memo;
    });
  };
  const Hit hits[] = {
      {"left, second hit", single(taLeftJustified, false, 10, 5), "stove", 1, 2},
      {"right", single(taRightJustified, false, 6, 3), "and", 1, 1},
      {"centred", single(taCentered, false, 16, 4), "pipe", 1, 1},
      // The screen fits the box to the letters and centres it where the
      // command's box was.
      {"centred, auto-sized", single(taCentered, false, 16, 4, true), "pipe", 1, 1},
      {"italic", single(taLeftJustified, true, 0, 5), "Stove", 1, 1},
      {"memo line 3", Blanking([&](bool aBlanked) {
         std::vector<std::string> lines = memoLines;
         if (aBlanked) lines[2] = Blank(lines[2], "two");
         return Memo(60, 170, 300, 110, "Courier New", 11, lines);
       }),
       "two", 3, 1},
      {"a point between digits", cut("Arial", 10, {}, "2 x 1.50 m", 5, 1), ".", 1, 1},
      // A "t" has ink from the first pixel of its place.
      {"a point before a t", cut("Arial", 10, {}, "Web: www.toplokalj.example", 8, 1), ".", 1, 1},
      {"digits behind a point", cut("Times New Roman", 14, {}, "VAT 18.50 dinara", 7, 2), "50", 1, 1},
      {"a dot of a bold leader", cut("Arial", 10, TFontStyles{fsBold}, "PDV za datu pec iznosi..........", 26, 1),
       ".", 1, 5},
      {"italic, proportional", cut("Arial", 14, TFontStyles{fsItalic}, line, 6, 3), "and", 1, 1},
      // Digits of an auto-sized amount, which most zooms draw closer
      // together than their whole-pixel advances (no wider than on paper);
      // figure spaces, as wide as digits, blank them.
      {"digits of an auto-sized amount", Blanking([](bool aBlanked) {
         std::string amount = "5018.";
         for (int i = 0; i < 11; ++i) amount += aBlanked ? "\u2007" : std::string(1, "64406779661"[i]);
         TppDrawText* t = Text(60, 50, 200, 30, "Arial", 14, amount);
         t->SetAutoSize(true);
         return t;
       }),
       "64406779661", 1, 1},
      {"a point in a centred memo line", centredMemo(1, 25), ".", 2, 1},
      {"the second point of a centred memo line", centredMemo(2, 18), ".", 3, 2},
  };
  for (const Hit& hit : hits)
    ExpectOnTheInk(hit, [&](TppDrawText* t, Integer z) { return Show(t, z); },
                   [&](TppScreenDevice& d, const Hit& h) { return Highlight(d, h); });
}

// A dotted leader whose letters run on under the amount drawn after it
// beside it (the screen's letters are wider than the page's): the dots
// under the amount's box are hidden, and their highlights end where the
// amount begins, those of the dots before it stay whole.
TEST_F(TextSearchHighlight, EndsWhereALaterTextHidesTheHit) {
  const std::string leader = "VAT..........";
  for (const Integer zoom : {70, 100, 140, 250}) {
    SCOPED_TRACE(std::to_string(zoom) + " %");
    TppDrawText* dots = Text(60, 50, 60, 20, "Arial", 10, leader);
    dots->SetAutoSize(true);
    TppDrawText* amount = Text(100, 50, 60, 20, "Arial", 10, "18.50");
    amount->SetTransparent(false);
    auto device = Show({dots, amount}, zoom);
    const TRect hiding = device->CalcDrawCommandBounds(device->GetPage()->DrawCommands(1));
    Integer whole = 0, cut = 0;
    for (Integer n = 1; n <= 10; ++n) {
      SCOPED_TRACE(n);
      occurrence.SetDrawCommandIndex(0);
      auto highlight = Highlight(*device, Hit{"dot", nullptr, ".", 1, n});
      device->RenderCommand(highlight.get());
      const TRect box = highlight->GetDrawRect();
      EXPECT_LE(box.Right, std::max(box.Left, hiding.Left));
      if (box.Right > box.Left && box.Right < hiding.Left) ++whole;
      if (box.Right == box.Left || box.Right == hiding.Left) ++cut;
    }
    EXPECT_GT(whole, 0);
    EXPECT_GT(cut, 0);
  }
}

TEST_F(TextSearchHighlight, ARotatedTextIsCoveredWhole) {
  const auto rotated = Blanking([](bool aBlanked) {
    TppDrawText* t = Text(700, 170, 40, 320, "Arial", 16, aBlanked ? "" : "ROTATED 90");
    t->GetFont()->SetStyle(TFontStyles{fsBold});
    t->SetAngle(90);
    return t;
  });
  const Hit hit{"rotated", rotated, "TAT", 1, 1};
  ExpectOnTheInk(hit, [&](TppDrawText* t, Integer z) { return Show(t, z); },
                 [&](TppScreenDevice& d, const Hit& h) {
                   auto highlight = Highlight(d, h);
                   const TppDrawText* shown = Shown(d);
                   EXPECT_EQ(highlight->GetText(), "ROTATED 90");
                   EXPECT_EQ(highlight->GetAngle(), 90);
                   EXPECT_EQ(highlight->GetLeft(), shown->GetLeft());
                   EXPECT_EQ(highlight->GetTop(), shown->GetTop());
                   EXPECT_EQ(highlight->GetWidth(), shown->GetWidth());
                   EXPECT_EQ(highlight->GetHeight(), shown->GetHeight());
                   return highlight;
                 });
}

TEST_F(TextSearchHighlight, AFullJustifiedMemoLineIsCoveredWholeAndSpread) {
  const std::string marker = TppTextMarkups::ParagraphMarker();
  const std::vector<std::string> lines = {"one two three four", "five six" + marker, "seven eight nine ten",
                                          "eleven"};
  struct Case {
    const char* what;
    Integer lineNo;
    std::string sought, shown;
    TppTextAlignment alignment;
  };
  const Case cases[] = {
      {"a line inside a paragraph", 1, "three", "one two three four", taFullJustified},
      {"a paragraph's last line", 2, "six", "five six", taLeftJustified},
      {"a line after a paragraph", 3, "eight", "seven eight nine ten", taFullJustified},
  };
  for (const Case& c : cases) {
    const auto memo = Blanking([&](bool aBlanked) {
      std::vector<std::string> wrapped = lines;
      if (aBlanked) wrapped[static_cast<size_t>(c.lineNo - 1)] = std::string(wrapped[c.lineNo - 1].size(), ' ');
      TppDrawText* t = Memo(60, 170, 300, 110, "Arial", 11, wrapped);
      t->SetTextAlignment(taFullJustified);
      return t;
    });
    const Hit hit{c.what, memo, c.sought, c.lineNo, 1};
    ExpectOnTheInk(hit, [&](TppDrawText* t, Integer z) { return Show(t, z); },
                   [&](TppScreenDevice& d, const Hit& h) {
                     auto highlight = Highlight(d, h);
                     const TppDrawText* shown = Shown(d);
                     EXPECT_EQ(highlight->GetText(), c.shown);
                     EXPECT_EQ(highlight->GetTextAlignment(), c.alignment);
                     EXPECT_EQ(highlight->GetLeft(), shown->GetLeft());
                     return highlight;
                   });
  }
}

// ---- rich text -----------------------------------------------------------------------------------

// Each hit of "stove" in the sample, recoloured inside the command: its
// characters cream on dark blue, every other character as before, the
// colours it had kept in the hit; erased, the rich text is the one before to
// the byte, and erasing again changes nothing.
TEST(RichTextHighlight, RecoloursTheHitInsideTheCommandAndErasesItBack) {
  using Highlighter = TppTextSearchRichTextHighlighter;
  const std::string original = searchtest::SampleRichText();
  const TRichTextDocument before = searchtest::ReadRichText(original);
  struct Case {
    Integer position;
    TColor text, back;
  };
  const Case cases[] = {{4, RichAutoColor, RichAutoColor},
                        {35, RichAutoColor, RichAutoColor},
                        {searchtest::SampleColouredStove, clRed, clYellow},
                        {68, RichAutoColor, RichAutoColor}};  // after the emoji
  TBitmap bitmap;
  bitmap.SetSize(10, 10);
  Highlighter highlighter;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    TComponentPtr<TppDrawRichText> command{searchtest::RichTextCommand(original, 0, searchtest::SampleLength)};
    // Another page of the same rich text, sharing its document: it stays
    // unlit.
    TComponentPtr<TppDrawRichText> sharing{new TppDrawRichText(nullptr)};
    sharing->Assign(command.get());
    TppTextSearchOccurrence hit;
    hit.SetTextPosition(c.position);
    EXPECT_EQ(highlighter.CreateHighlight(command.get(), &hit, bitmap.GetCanvas(), "stove"), nullptr);
    EXPECT_EQ(searchtest::RichTextBytes(sharing.get()), original);
    EXPECT_EQ(hit.GetSavedTextColor(), c.text);
    EXPECT_EQ(hit.GetSavedBackColor(), c.back);
    const TRichTextDocument lit = searchtest::ReadRichText(searchtest::RichTextBytes(command.get()));
    ASSERT_EQ(lit.GetText(), before.GetText());
    for (Integer p = 0; p < before.GetTextLength(); ++p) {
      TRichCharFormat expected = before.GetCharFormat(p);
      if (p >= c.position && p < c.position + 5) {
        expected.TextColor = Highlighter::RichTextColor;
        expected.BackColor = Highlighter::RichBackColor;
      }
      EXPECT_EQ(lit.GetCharFormat(p), expected) << "at " << p;
    }
    for (int erase = 0; erase < 2; ++erase) {
      highlighter.EraseHighlight(command.get(), &hit, nullptr, "stove");
      EXPECT_EQ(searchtest::ReadRichText(searchtest::RichTextBytes(command.get())).Model(), before.Model());
      EXPECT_EQ(searchtest::RichTextBytes(command.get()), original);
      EXPECT_EQ(hit.GetSavedBackColor(), -1);
    }
  }
}

TEST(RichTextHighlight, TakesRichTextCommandsOnly) {
  TppTextSearchRichTextHighlighter highlighter;
  TBitmap bitmap;
  TComponentPtr<TppDrawText> text{new TppDrawText(nullptr)};
  TppTextSearchOccurrence hit;
  const std::string notRichText =
      "TppTextSearchRichTextHighlighter.CreateHighlight: Must pass a TppDrawRichText object to highlight, not a "
      "TppDrawText";
  EXPECT_TRUE(searchtest::RaisesMessage<ESearchHighlightError>(
      [&] { highlighter.CreateHighlight(text.get(), &hit, bitmap.GetCanvas(), "x"); }, notRichText));
  EXPECT_TRUE(searchtest::RaisesMessage<ESearchHighlightError>(
      [&] { highlighter.EraseHighlight(text.get(), &hit, nullptr, "x"); }, notRichText));
  TComponentPtr<TppDrawRichText> richText{searchtest::RichTextCommand(searchtest::SampleRichText(), 0, 5)};
  EXPECT_TRUE(searchtest::RaisesMessage<ESearchHighlightError>(
      [&] { highlighter.CreateHighlight(richText.get(), &hit, nullptr, "x"); },
      "TppTextSearchDrawCommandHighlighter.CreateHighlight: Must pass a non nil TCanvas object."));
}

// Rich text is no text command: were it one, the registry would answer the
// text highlighter for it (the most general registered class wins).
TEST(RichTextHighlight, TheRegistryGivesRichTextItsOwnHighlighter) {
  static_assert(!std::is_base_of_v<TppDrawText, TppDrawRichText>);
  ppRegisterTextSearch();
  TComponentPtr<TppDrawRichText> richText{new TppDrawRichText(nullptr)};
  TComponentPtr<TppDrawText> text{new TppDrawText(nullptr)};
  EXPECT_EQ(TppTextSearchDrawCommandHighlightRegistry::GetHighlighterForDrawCommand(richText.get()),
            TppTextSearchRichTextHighlighter::StaticClass());
  EXPECT_NE(dynamic_cast<TppTextSearchRichTextHighlighter*>(
                TppTextSearchDrawCommandHighlightRegistry::HighlighterForDrawCommand(richText.get())),
            nullptr);
  EXPECT_EQ(TppTextSearchDrawCommandHighlightRegistry::GetHighlighterForDrawCommand(text.get()),
            TppTextSearchSelectionHighlighter::StaticClass());
  ppUnRegisterTextSearch();
  EXPECT_FALSE(TppTextSearchDrawCommandHighlightRegistry::IsRegistered(TppDrawRichText::StaticClass()));
}

}  // namespace
