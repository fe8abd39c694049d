#include "report/preview/search/ppTextSearchHighlighter.h"

#include <cstdlib>
#include <memory>
#include <utility>

#include "platform/core/Conversions.h"
#include "platform/core/TextCodec.h"
#include "platform/graphics/Graphics.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/devices/ppRasterRender.h"
#include "report/output/pages/ppDrwCmd.h"
#include "report/output/pages/ppPage.h"
#include "report/output/text/ppPlainText.h"
#include "report/preview/search/ppTextSearchErrors.h"
#include "report/preview/search/ppTextSearchOccurrence.h"
#include "report/preview/search/ppTextSearchToolbox.h"

FOLIAN_IMPLEMENT_CLASS(TppTextSearchHighlighter, TppTextSearchDrawCommandHighlighter, nullptr)
FOLIAN_IMPLEMENT_CLASS(TppTextSearchSelectionHighlighter, TppTextSearchHighlighter, nullptr)

namespace {

Integer CharCount(const std::string& aText) { return static_cast<Integer>(Utf8ToCodePoints(aText).size()); }

// Thousandths of mm and screen pixels at 100 %.
Integer ScreenMicrons(Integer aPixels, bool aVertical) {
  return ppToMMThousandths(utScreenPixels, aVertical, nullptr, static_cast<Single>(aPixels));
}
Single ScreenPixels(Integer aMicrons, bool aVertical) {
  return ppFromMMThousandths(aMicrons, utScreenPixels, aVertical, nullptr);
}

Integer RoundToInteger(Extended aValue) { return static_cast<Integer>(Round(aValue)); }

bool IsRotated(const TppDrawText* aText) { return aText->GetAngle() != 0; }

// The font height at page scale that the screen device, which scales a
// height by aScale as it draws (rounded, 0 becoming -1), turns into
// aScreenHeight: the command's own height when the screen drew that (a memo
// fitted into its box was drawn smaller), else the nearest height that
// gives it, else (a zoom above 100 % skips heights) the nearest one.
Integer PageFontHeight(Integer aScreenHeight, Integer aOwnHeight, Extended aScale) {
  const auto drawn = [aScale](Integer aHeight) {
    const Integer height = RoundToInteger(aHeight * aScale);
    return height == 0 ? -1 : height;
  };
  if (drawn(aOwnHeight) == aScreenHeight) return aOwnHeight;
  const Extended ideal = aScreenHeight / aScale;
  const Integer middle = RoundToInteger(ideal);
  Integer best = middle;
  for (Integer height = middle - 2; height <= middle + 2; ++height) {
    const auto miss = [&](Integer aHeight) {
      return std::pair{std::abs(drawn(aHeight) - aScreenHeight), std::abs(static_cast<Extended>(aHeight) - ideal)};
    };
    if (height != 0 && miss(height) < miss(best)) best = height;
  }
  return best;
}

}  // namespace

// ---- TppTextSearchHighlighter -----------------------------------------------------------------

TppTextSearchHighlighter::TppTextSearchHighlighter() = default;

TppDrawCommand* TppTextSearchHighlighter::CreateHighlight(TppDrawCommand* aDrawCommand,
                                                          TppTextSearchOccurrence* aOccurrence, TCanvas* aCanvas,
                                                          const std::string& aSearchString) {
  CheckArguments(aDrawCommand, aOccurrence, aCanvas, true);
  auto* text = dynamic_cast<TppDrawText*>(aDrawCommand);
  if (!text) throw ESearchHighlightError("TppTextSearchHighlighter.HighlightText: Must pass a TppDrawText object.");

  drawText_ = text;
  canvas_ = aCanvas;
  font_ = aCanvas->GetFont();
  lineText_.clear();
  matchedText_.clear();
  left_ = top_ = width_ = height_ = 0;
  screenLeft_ = screenWidth_ = 0;
  screenBounds_ = TRect{};
  screenMeasured_ = false;
  lineStart_ = -1;

  aOccurrence->SetSavedBackColor(text->GetColor());
  aOccurrence->SetSavedTextColor(text->GetFont()->GetColor());

  // Every width below is measured in the font the screen drew the command
  // with, at its zoom.
  font_->Assign(text->GetFont());
  font_->SetName(TppDeviceSubstitutions::SubstituteFontName(text->GetFont()->GetName()));
  if (text->GetScreenFontHeight() == 0)
    throw ESearchHighlightError(
        "TppTextSearchHighlighter.CreateHighlight: Must use a screen device to generate highlights. " +
        text->ClassName());
  font_->SetHeight(text->GetScreenFontHeight());

  if (IsRotated(text)) {
    // The whole text, as the same rotated text in the same box.
    if (text->GetScreenLineHeight() == 0)
      throw ESearchHighlightError(
          "TppTextSearchHighlighter.CalculateSize: Must use a screen device to generate highlights.");
    lineText_ = text->GetText();
    width_ = text->GetWidth();
    height_ = text->GetHeight();
  } else {
    const Integer position = LocateMatch(aOccurrence, aSearchString);
    if (position > 0) {
      PlaceMatch(position, CharCount(aSearchString));
      CalculateSize();
      MeasureOnScreen(aOccurrence->GetLineNo());
      CutAtLaterTexts(aOccurrence->GetDrawCommandIndex());
      ToPageScale();
      if (text->GetIsMemo()) top_ = aOccurrence->GetLineNo() * height_ - height_;
    }
  }

  std::unique_ptr<TppDrawText> highlight(NewHighlightDrawText());
  if (!highlight)
    throw ESearchHighlightError(
        "TppTextSearchHighlighter.Highlight: Cannot create a draw command to highligh the text.");
  if (IsRotated(text)) {
    highlight->SetLeft(text->GetLeft());
    highlight->SetTop(text->GetTop());
    highlight->SetText(text->GetText());
    // Placed in its box as the command is.
    highlight->SetTextAlignment(text->GetTextAlignment());
    highlight->SetAutoSize(text->GetAutoSize());
  } else {
    highlight->SetLeft(text->GetLeft() + left_);
    highlight->SetTop(text->GetTop() + top_);
  }
  highlight->SetWidth(width_);
  highlight->SetHeight(height_);
  if (screenMeasured_) {
    highlight->SetScreenBounds(screenBounds_, GetHorizontalScale(), GetVerticalScale());
    if (lineStart_ >= 0) highlight->SetScreenLine(lineText_, lineStart_, lineWidth_);
  }
  if (text->GetTextAlignment() == taFullJustified && !IsRotated(text)) {
    // The whole line, spread as the device spreads it: not a paragraph's
    // last line unless that is forced.
    const std::string marker = TppTextMarkups::ParagraphMarker();
    highlight->SetText(TppPlainText::RemoveAll(lineText_, marker));
    highlight->SetTextAlignment(TppPlainText::JustifiesLine(lineText_, text->GetForceJustifyLastLine())
                                    ? taFullJustified
                                    : taLeftJustified);
  }
  return highlight.release();
}

Integer TppTextSearchHighlighter::LocateMatch(TppTextSearchOccurrence* aOccurrence,
                                              const std::string& aSearchString) {
  const Integer searchLength = CharCount(aSearchString);
  const Integer wanted = aOccurrence->GetLineOccurrenceNo();
  if (drawText_->GetIsMemo()) {
    TStrings* lines = drawText_->GetWrappedText();
    const Integer index = aOccurrence->GetLineNo() - 1;
    lineText_ = lines && index >= 0 && index < lines->GetCount() ? lines->Get(index) : std::string();
  } else {
    lineText_ = drawText_->GetText();
  }
  std::string rest = lineText_;
  std::string consumed;
  Integer position = 0;
  Integer found = 0;
  while (found < wanted && AdvanceToMatch(aSearchString, rest, position, searchLength, consumed) > 0) ++found;
  return found > 0 && found == wanted ? position : 0;
}

Integer TppTextSearchHighlighter::AdvanceToMatch(const std::string& aSearchString, std::string& aRest,
                                                 Integer& aPosition, Integer aSearchLength, std::string& aConsumed) {
  Integer match = 0;
  TppTextSearchToolboxRegistry::GetToolbox().FindPosition(aRest, aSearchString, GetCaseSensitive(), GetWholeWord(),
                                                          match);
  if (match <= 0) return 0;
  const std::u32string rest = Utf8ToCodePoints(aRest);
  const size_t count = std::min(rest.size(), static_cast<size_t>(aSearchLength + match - 1));
  aConsumed += CodePointsToUtf8(std::u32string_view(rest).substr(0, count));
  aRest = CodePointsToUtf8(std::u32string_view(rest).substr(count));
  aPosition += static_cast<Integer>(count);
  return match;
}

// Where the match starts in the command, by its alignment: at screen scale,
// in thousandths of mm.
void TppTextSearchHighlighter::PlaceMatch(Integer aPosition, Integer aSearchLength) {
  const std::u32string line = Utf8ToCodePoints(lineText_);
  const size_t end = std::min(line.size(), static_cast<size_t>(aPosition));
  const size_t start = static_cast<size_t>(std::max<Integer>(0, aPosition - aSearchLength));
  const std::u32string_view chars(line);
  matchedText_ = CodePointsToUtf8(chars.substr(start, end - start));
  const std::string before = CodePointsToUtf8(chars.substr(0, start));
  const std::string after = CodePointsToUtf8(chars.substr(end));
  // How wide the blanks behind the match are, and whether the line ends
  // with them.
  const size_t letter = chars.find_first_not_of(U" \t", end);
  blanksAfter_ = {TppTextSearchToolboxRegistry::GetToolbox().TextWidth(
                      CodePointsToUtf8(chars.substr(end, letter == std::u32string_view::npos ? letter : letter - end)),
                      canvas_),
                  letter == std::u32string_view::npos};

  const TppTextSearchToolbox& toolbox = TppTextSearchToolboxRegistry::GetToolbox();
  Integer widthBefore = toolbox.TextWidth(before, canvas_);
  Integer widthMatched = toolbox.TextWidth(matchedText_, canvas_);
  Integer widthAfter = toolbox.TextWidth(after, canvas_);
  // A line the screen drew narrower than its letters measure (an auto-sized
  // text no wider than on paper) has its letters closer together: the match
  // is where they stand there, and its highlight draws them so.
  TppRasterScale scale;
  scale.Units = utScreenPixels;
  scale.HScale = static_cast<double>(GetHorizontalScale());
  scale.ScaleFonts = true;
  lineWidth_ = TppRasterRenderer::DrawnLineWidth(canvas_, drawText_, lineText_, scale);
  matchedWidth_ = canvas_->TextWidth(matchedText_);
  if (lineWidth_ < TppPlainText::GetTabbedTextWidth(canvas_, lineText_, {})) {
    lineStart_ = static_cast<Integer>(before.size());
    const size_t matchEnd = before.size() + matchedText_.size();
    const size_t blanksEnd = letter == std::u32string_view::npos ? lineText_.size()
                                                                 : CodePointsToUtf8(chars.substr(0, letter)).size();
    const Integer start = canvas_->TextOffsetWithin(lineText_, lineWidth_, before.size());
    const Integer end = canvas_->TextOffsetWithin(lineText_, lineWidth_, matchEnd);
    blanksAfter_.first = canvas_->TextOffsetWithin(lineText_, lineWidth_, blanksEnd) - end;
    widthBefore = start;
    widthMatched = matchedWidth_ = end - start;
    widthAfter = lineWidth_ - end;
  } else {
    lineStart_ = -1;
  }
  Integer left = 0;
  switch (drawText_->GetTextAlignment()) {
    case taLeftJustified:
      left = widthBefore;
      break;
    case taRightJustified:
      left = RoundToInteger(Round(ScreenPixels(drawText_->GetWidth(), false)) *
                            static_cast<Extended>(GetHorizontalScale())) -
             widthMatched - widthAfter;
      break;
    case taCentered: {
      const Integer textWidth = static_cast<Integer>(Trunc(ScreenPixels(drawText_->GetScreenTextWidth(), false)));
      left = widthBefore +
             RoundToInteger((textWidth - widthBefore - widthMatched - widthAfter) / static_cast<Extended>(2) - 0.5L);
      break;
    }
    case taFullJustified:
      left = 0;
      break;
  }
  left_ = ScreenMicrons(left, false);

  // On the screen, where the device drew the line in the command's box, as
  // wide as it drew the box (an auto-sized box fitted to the letters).
  const Integer boxWidth = drawText_->GetDrawRect().Width();
  switch (drawText_->GetTextAlignment()) {
    case taLeftJustified:
      screenLeft_ = widthBefore;
      break;
    case taRightJustified:
      screenLeft_ = boxWidth - widthMatched - widthAfter;
      break;
    case taCentered:
      screenLeft_ = widthBefore + RoundToInteger((boxWidth - widthBefore - widthMatched - widthAfter) /
                                                     static_cast<Extended>(2) -
                                                 0.5L);
      break;
    case taFullJustified:
      screenLeft_ = 0;
      break;
  }
}

// The box's width (the matched text's, or the whole line's when the line is
// spread) with room for the letters' overhang, and one line's height: at
// screen scale, in thousandths of mm.
void TppTextSearchHighlighter::CalculateSize() {
  const Integer matchedWidth = matchedWidth_;
  if (drawText_->GetTextAlignment() == taFullJustified)
    width_ = drawText_->GetScreenTextWidth();
  else
    width_ = ScreenMicrons(matchedWidth, false);
  const bool italic = drawText_->GetFont()->GetStyle().Contains(fsItalic);
  const Integer margin = RoundToInteger(GetHorizontalScale() * static_cast<Extended>(italic ? 750 : 100));
  width_ += margin;
  // The same in whole pixels, rounded once; a line of a full-justified
  // command is covered as wide as the device drew it, so that its letters
  // are spread as the page's are.
  if (drawText_->GetTextAlignment() == taFullJustified) {
    screenWidth_ = drawText_->GetDrawRect().Width();
  } else {
    // The margin reaches over the blanks behind the match, never into the
    // place of the next letter, whose ink may start at its first pixel.
    Integer room = RoundToInteger(ScreenPixels(margin, false));
    if (!blanksAfter_.second) room = std::min(room, blanksAfter_.first);
    screenWidth_ = matchedWidth + room;
  }
  height_ = drawText_->GetScreenLineHeight();
  if (height_ == 0)
    throw ESearchHighlightError(
        "TppTextSearchHighlighter.CalculateSize: Must use a screen device to generate highlights.");
}

// The box in the bitmap's pixels, from the top left corner of the page: on
// the line where the device drew the command (its DrawRect), the match's
// place and width as measured.
void TppTextSearchHighlighter::MeasureOnScreen(Integer aLineNo) {
  const TRect drawn = drawText_->GetDrawRect();
  const TPoint origin = GetPageOrigin();
  const Integer lineHeight = RoundToInteger(ScreenPixels(drawText_->GetScreenLineHeight(), true));
  const Integer left = drawn.Left - origin.X + screenLeft_;
  const Integer top = drawn.Top - origin.Y + (drawText_->GetIsMemo() ? (aLineNo - 1) * lineHeight : 0);
  screenBounds_ = Rect(left, top, left + screenWidth_, top + lineHeight);
  screenMeasured_ = true;
}

// A text drawn after the command and not see-through hides what of the hit
// lies under its box (a dotted leader running on under the amount beside
// it): the box ends where that text begins, and a hit hidden from its start
// gets an empty box, so that no highlight paints over another text.
void TppTextSearchHighlighter::CutAtLaterTexts(Integer aDrawCommandIndex) {
  const TppPage* page = drawText_->GetPage();
  if (!page) return;
  const TPoint origin = GetPageOrigin();
  TRect& box = screenBounds_;
  for (Integer i = aDrawCommandIndex + 1; i < page->DrawCommandCount(); ++i) {
    const auto* later = dynamic_cast<const TppDrawText*>(page->DrawCommands(i));
    // Only what the screen drew has its place there.
    if (!later || later->GetTransparent() || later->GetScreenFontHeight() == 0) continue;
    TRect over = later->GetDrawRect();
    OffsetRect(over, -origin.X, -origin.Y);
    if (over.Top >= box.Bottom || over.Bottom <= box.Top || over.Right <= box.Left || over.Left >= box.Right)
      continue;
    box.Right = over.Left <= box.Left ? box.Left : over.Left;
  }
}

void TppTextSearchHighlighter::ToPageScale() {
  const Extended h = GetHorizontalScale();
  const Extended v = GetVerticalScale();
  left_ = RoundToInteger(left_ / h);
  width_ = RoundToInteger(width_ / h);
  top_ = RoundToInteger(top_ / v);
  height_ = RoundToInteger(height_ / v);
}

TppDrawText* TppTextSearchHighlighter::NewHighlightDrawText() {
  auto highlight = std::make_unique<TppDrawText>(nullptr);
  highlight->SetAngle(drawText_->GetAngle());
  highlight->SetRotatedOriginLeft(drawText_->GetRotatedOriginLeft());
  highlight->SetRotatedOriginTop(drawText_->GetRotatedOriginTop());
  highlight->SetRedrawPage(true);
  highlight->SetColor(GetColor());
  highlight->SetFont(drawText_->GetFont());
  highlight->GetFont()->SetColor(GetTextColor());
  highlight->GetFont()->SetName(TppDeviceSubstitutions::SubstituteFontName(drawText_->GetFont()->GetName()));
  highlight->SetText(matchedText_);
  highlight->SetTransparent(GetTransparent());
  // At page scale: the screen device scales it again as it draws, to the
  // height it drew the command's letters with.
  highlight->GetFont()->SetHeight(PageFontHeight(drawText_->GetScreenFontHeight(), drawText_->GetFont()->GetHeight(),
                                                 static_cast<Extended>(GetVerticalScale())));
  return highlight.release();
}

// ---- TppTextSearchSelectionHighlighter ----------------------------------------------------------

TppTextSearchSelectionHighlighter::TppTextSearchSelectionHighlighter() {
  SetColor(clHighlight);
  SetTextColor(clHighlightText);
}
