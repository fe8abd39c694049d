#pragma once
// TppTextSearchHighlighter marks a hit in a text command (TppDrawText) with
// a small text command of its own, drawn over the hit in the highlight
// colours after the page: the matched letters as printed, at the place and
// in the font size the screen device drew the command with (the command's
// ScreenFontHeight, ScreenLineHeight and ScreenTextWidth, and its DrawRect),
// so a command never drawn on the screen cannot be highlighted. Its page
// position (thousandths of mm) places it on any device; the screen it was
// measured on draws it where it measured it, in whole pixels of its zoom
// (TppDrawText's ScreenBounds), and its letters in the same font height.
//
// The hit is found again in its line as the engine found it: the line's
// LineOccurrenceNo-th match. Its place follows the command's alignment;
// the box is the matched text's width and 0.1 mm (0.75 mm for italic
// letters, which lean out of their advance), one line high; on the screen
// the margin covers only blanks behind the match (all of it at the line's
// end), and the box ends where a later text that is not see-through hides
// the hit, so that it never paints over another letter. A rotated
// command is covered whole, as the same text at the same place; a line of a
// full-justified memo is covered whole too, spread as the device spreads it
// (a paragraph's last line stays unjustified).
//
// TppTextSearchSelectionHighlighter is the class the text commands are
// registered with: the selection colours.
#include <string>
#include <utility>

#include "report/preview/search/ppTextSearchDrawCommandHighlighter.h"

class TFont;
class TppDrawText;

class TppTextSearchHighlighter : public TppTextSearchDrawCommandHighlighter {
  FOLIAN_CLASS(TppTextSearchHighlighter, TppTextSearchDrawCommandHighlighter)

 public:
  TppTextSearchHighlighter();

  // A new TppDrawText over the hit, for the caller to own.
  TppDrawCommand* CreateHighlight(TppDrawCommand* aDrawCommand, TppTextSearchOccurrence* aOccurrence,
                                  TCanvas* aCanvas, const std::string& aSearchString) override;

  // The highlight command for the hit located last (without owner).
  virtual TppDrawText* NewHighlightDrawText();
  // The next match in aRest: on a match at character aRest[p] (1-based),
  // everything up to the match's end moves from aRest to aConsumed and
  // aPosition grows by that many characters. Answers p, 0 when none
  // (nothing changes then). aSearchLength counts characters.
  virtual Integer AdvanceToMatch(const std::string& aSearchString, std::string& aRest, Integer& aPosition,
                                 Integer aSearchLength, std::string& aConsumed);

 private:
  // The match's 1-based last character in the line, 0 when the line holds
  // fewer matches than asked for.
  Integer LocateMatch(TppTextSearchOccurrence* aOccurrence, const std::string& aSearchString);
  void PlaceMatch(Integer aPosition, Integer aSearchLength);
  void CalculateSize();
  void MeasureOnScreen(Integer aLineNo);
  void CutAtLaterTexts(Integer aDrawCommandIndex);
  void ToPageScale();

  // The hit located last: its line, the command, and the box in thousandths
  // of mm relative to the command (at screen scale until ToPageScale).
  std::string lineText_;
  TppDrawText* drawText_ = nullptr;
  Integer top_ = 0;
  Integer height_ = 0;
  Integer width_ = 0;
  Integer left_ = 0;
  // The same box in the screen's pixels: the match's place in the line and
  // its width, then the box from the top left corner of the page (empty
  // when no match was measured).
  Integer screenLeft_ = 0;
  Integer screenWidth_ = 0;
  TRect screenBounds_{};
  bool screenMeasured_ = false;
  // The width of the blanks behind the match; whether the line ends there.
  std::pair<Integer, bool> blanksAfter_{0, true};
  std::string matchedText_;
  // The match's width as the screen drew it (pixels); where the match
  // starts (bytes) in a line the screen drew narrower than its letters
  // measure (-1 for any other line), and the width it drew the line with.
  Integer matchedWidth_ = 0;
  Integer lineStart_ = -1;
  Integer lineWidth_ = 0;
  TCanvas* canvas_ = nullptr;
  TFont* font_ = nullptr;
};

class TppTextSearchSelectionHighlighter : public TppTextSearchHighlighter {
  FOLIAN_CLASS(TppTextSearchSelectionHighlighter, TppTextSearchHighlighter)

 public:
  TppTextSearchSelectionHighlighter();
};
