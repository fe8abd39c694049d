#include "report/output/pdf/ppPDFTextWrapped.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Conversions.h"
#include "report/model/types/ppUtils.h"
#include "report/output/pages/ppDrwCmd.h"
#include "report/output/pdf/ppPDFUtils.h"
#include "report/output/text/ppPlainText.h"

namespace {

std::string StripMarker(const std::string& aLine) {
  return TppPlainText::RemoveAll(aLine, TppTextMarkups::ParagraphMarker());
}

// aText's characters, each a whole UTF-8 sequence.
std::vector<std::string> Characters(const std::string& aText) {
  std::vector<std::string> characters;
  for (char c : aText) {
    if (characters.empty() || (static_cast<unsigned char>(c) & 0xC0) != 0x80)
      characters.emplace_back(1, c);
    else
      characters.back() += c;
  }
  return characters;
}

}  // namespace

std::vector<std::string> TppPDFRendererWrappedText::JustifyUnits(const std::string& aLine) {
  const Integer count = TppPlainText::WordCount(aLine);
  if (count == 1) return Characters(TppPlainText::ExtractWord(1, aLine));
  std::vector<std::string> words;
  for (Integer i = 1; i <= count; ++i) words.push_back(TppPlainText::ExtractWord(i, aLine));
  return words;
}

void TppPDFRendererWrappedText::Render() {
  TppDrawText* text = GetDrawText();
  BeginText();
  firstLine_ = true;
  offset_ = 0;
  lastUnitWidth_ = 0;
  std::vector<std::string> lines;
  if (const TStrings* wrapped = text->GetWrappedText())
    for (Integer i = 0; i < wrapped->GetCount(); ++i) lines.push_back(wrapped->Get(i));
  descent_ = GetDescent();
  lineHeight_ = LineHeight();
  x_ = Pts(text->GetLeft());
  y_ = TppPDFUtils::RoundTo(GetPageHeight() - Pts(text->GetTop()) - lineHeight_ + descent_, -2);
  switch (text->GetTextAlignment()) {
    case taRightJustified:
      RenderAligned(lines, true);
      break;
    case taCentered:
      RenderAligned(lines, false);
      break;
    case taFullJustified:
      RenderJustified(lines);
      break;
    default:
      RenderLeft(lines);
      break;
  }
  EndText();
}

// ---- left ---------------------------------------------------------------------------------

void TppPDFRendererWrappedText::RenderLeft(const std::vector<std::string>& aLines) {
  const TppBorder* border = GetDrawText()->GetBorder();
  if (border && border->GetVisible()) {
    const TppBorderPositionSet sides = border->GetBorderPositions();
    if (sides.Contains(bpTop)) y_ -= border->GetWeight();
    if (sides.Contains(bpLeft)) x_ += border->GetWeight();
  }
  WriteLine(Num(lineHeight_) + " TL");
  WriteLine(Num(x_) + " " + Num(y_) + " Td");
  const bool tabbed = std::any_of(aLines.begin(), aLines.end(),
                                  [](const std::string& aLine) { return aLine.find('\t') != std::string::npos; });
  if (tabbed) {
    const std::vector<double> stops = TabStops();
    // The tab character's extent; a canvas that gives it none spaces the
    // tabs as the printer does by default, every eight average characters.
    double tabWidth = TextWidth("\t");
    if (tabWidth <= 0)
      tabWidth = TppPDFUtils::PixelsToPoints(8 * std::max<Integer>(1, GetTextMetrics().tmAveCharWidth),
                                             GetPixelsPerInch().X);
    for (const std::string& line : aLines) RenderTabbedLine(line, stops, tabWidth);
  } else {
    for (const std::string& line : aLines) WriteLine(ShowText(line) + " T*");
  }
  WriteLine("ET");
  DrawLineDecorations(aLines, -1);
}

void TppPDFRendererWrappedText::RenderTabbedLine(const std::string& aLine, const std::vector<double>& aTabStops,
                                                 double aTabWidth) {
  // Segments move the text position; a later line first returns to the
  // line's start and goes down a line.
  if (!firstLine_) WriteLine(Num(TppPDFUtils::RoundTo(-offset_, -5)) + " " + Num(-lineHeight_) + " Td");
  firstLine_ = false;
  offset_ = 0;
  double end = 0;
  size_t from = 0;
  for (bool first = true;; first = false) {
    const size_t tab = aLine.find('\t', from);
    const std::string segment = aLine.substr(from, tab == std::string::npos ? std::string::npos : tab - from);
    if (!first) {
      const auto stop = std::upper_bound(aTabStops.begin(), aTabStops.end(), end);
      const double start = stop != aTabStops.end() ? *stop : (std::floor(end / aTabWidth) + 1) * aTabWidth;
      WriteLine(Num(TppPDFUtils::RoundTo(start - offset_, -5)) + " 0.0 Td");
      offset_ = start;
    }
    WriteLine(ShowText(segment));
    end = offset_ + TextWidth(segment);
    if (tab == std::string::npos) break;
    from = tab + 1;
  }
}

std::vector<double> TppPDFRendererWrappedText::TabStops() const {
  std::vector<double> stops;
  if (const TStrings* positions = GetDrawText()->GetTabStopPositions()) {
    for (Integer i = 0; i < positions->GetCount(); ++i) {
      Integer microns = 0;
      if (TryStrToInt(positions->Get(i), microns)) stops.push_back(Pts(microns));
    }
  }
  std::sort(stops.begin(), stops.end());
  return stops;
}

// ---- right and centred --------------------------------------------------------------------

void TppPDFRendererWrappedText::RenderAligned(const std::vector<std::string>& aLines, bool aRight) {
  const double boxWidth = Pts(GetDrawText()->GetWidth());
  std::vector<double> offsets;
  for (size_t i = 0; i < aLines.size(); ++i) {
    const double slack = boxWidth - TextWidth(aLines[i]);
    const double offset = aRight ? slack : slack / 2;
    if (i == 0)
      WriteLine(Num(x_ + offset) + " " + Num(y_) + " Td");
    else
      WriteLine(Num(offset - offset_) + " " + Num(-lineHeight_) + " Td");
    WriteLine(ShowText(aLines[i]));
    offset_ = offset;
    offsets.push_back(offset);
  }
  WriteLine("ET");
  // Rules under each line where the line stands, as the printer draws them.
  DrawLineDecorations(aLines, -1, offsets);
}

// ---- fully justified ----------------------------------------------------------------------

void TppPDFRendererWrappedText::RenderJustified(std::vector<std::string> aLines) {
  // The lines are a copy: the command keeps its paragraph markers for
  // whatever draws it next.
  const bool force = GetDrawText()->GetForceJustifyLastLine();
  if (aLines.size() < 2) {
    if (!force && !aLines.empty()) {
      aLines.front() = StripMarker(aLines.front());
      RenderLeft(aLines);
      return;
    }
    if (!aLines.empty()) JustifyLine(aLines.front());
  } else {
    for (size_t i = 0; i + 1 < aLines.size(); ++i) JustifyLine(aLines[i]);
    if (force) {
      JustifyLine(aLines.back());
    } else {
      WriteNextLineMove();
      WriteLine(ShowText(StripMarker(aLines.back())));
    }
  }
  WriteLine("ET");
  for (std::string& line : aLines) line = StripMarker(line);
  DrawLineDecorations(aLines, Pts(GetDrawText()->GetWidth()));
}

void TppPDFRendererWrappedText::JustifyLine(const std::string& aLine) {
  const std::string line = StripMarker(aLine);
  const double boxWidth = Pts(GetDrawText()->GetWidth());
  const double textWidth = TextWidth(TppPlainText::RemoveAll(line, " "));
  const std::vector<std::string> units = JustifyUnits(line);
  const Integer count = static_cast<Integer>(units.size());
  const double gap = count > 1 ? TppPDFUtils::RoundTo((boxWidth - textWidth) / (count - 1), -2) : 0;
  // What the rounded gaps leave over.
  const double rest = boxWidth - textWidth - (count - 1) * gap;

  if (firstLine_)
    WriteLine(Num(x_) + " " + Num(y_) + " Td");
  else
    WriteNextLineMove();
  firstLine_ = false;
  if (units.empty()) WriteLine(ShowText(""));
  for (Integer i = 0; i < count; ++i) {
    if (i > 0) {
      const double move = TextWidth(units[i - 1]) + gap + (i >= count - rest ? 1 : 0);
      WriteLine(Num(move) + " 0.0 Td");
    }
    WriteLine(ShowText(units[i]));
  }
  // A line of one unit or none leaves the text position at the line's
  // start, as if its last unit filled the box.
  lastUnitWidth_ = count > 1 ? TextWidth(units.back()) : boxWidth;
}

void TppPDFRendererWrappedText::WriteNextLineMove() {
  WriteLine(Num(lastUnitWidth_ - Pts(GetDrawText()->GetWidth())) + " " + Num(-lineHeight_) + " Td");
}

void TppPDFRendererWrappedText::DrawLineDecorations(const std::vector<std::string>& aLines, double aWidth,
                                                    const std::vector<double>& aOffsets) {
  const TFontStyles style = GetFont()->GetStyle();
  if (!style.Contains(fsUnderline) && !style.Contains(fsStrikeOut)) return;
  double y = y_;
  for (size_t i = 0; i < aLines.size(); ++i) {
    const std::string& line = aLines[i];
    const double x = x_ + (i < aOffsets.size() ? aOffsets[i] : 0);
    // An empty line has nothing to underline or strike out.
    if (!line.empty()) DrawTextDecoration(x, y, TextHeight(line), aWidth < 0 ? TextWidth(line) : aWidth);
    y -= lineHeight_;
  }
}
