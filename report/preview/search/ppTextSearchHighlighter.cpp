#include "report/preview/search/ppTextSearchHighlighter.h"

#include <memory>

#include "platform/core/Conversions.h"
#include "platform/core/TextCodec.h"
#include "platform/graphics/Graphics.h"
#include "report/model/types/ppUtilsUnits.h"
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

  const TppTextSearchToolbox& toolbox = TppTextSearchToolboxRegistry::GetToolbox();
  const Integer widthBefore = toolbox.TextWidth(before, canvas_);
  const Integer widthMatched = toolbox.TextWidth(matchedText_, canvas_);
  const Integer widthAfter = toolbox.TextWidth(after, canvas_);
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
}

// The box's width (the matched text's, or the whole line's when the line is
// spread) with room for the letters' overhang, and one line's height: at
// screen scale, in thousandths of mm.
void TppTextSearchHighlighter::CalculateSize() {
  if (drawText_->GetTextAlignment() == taFullJustified)
    width_ = drawText_->GetScreenTextWidth();
  else
    width_ = ScreenMicrons(canvas_->TextWidth(matchedText_), false);
  const bool italic = drawText_->GetFont()->GetStyle().Contains(fsItalic);
  width_ += RoundToInteger(GetHorizontalScale() * static_cast<Extended>(italic ? 750 : 100));
  height_ = drawText_->GetScreenLineHeight();
  if (height_ == 0)
    throw ESearchHighlightError(
        "TppTextSearchHighlighter.CalculateSize: Must use a screen device to generate highlights.");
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
  // At page scale: the screen device scales it again as it draws.
  highlight->GetFont()->SetHeight(
      static_cast<Integer>(Trunc(drawText_->GetScreenFontHeight() / static_cast<Extended>(GetVerticalScale()))));
  return highlight.release();
}

// ---- TppTextSearchSelectionHighlighter ----------------------------------------------------------

TppTextSearchSelectionHighlighter::TppTextSearchSelectionHighlighter() {
  SetColor(clHighlight);
  SetTextColor(clHighlightText);
}
