/*
 * Writes the wrapped lines of a memo or word-wrapped text as one PDF text object, then draws their
 * underline and strike-out. Render has BeginText select the font and open the object, finds the
 * tab stops and the first baseline, and hands the lines to one path per alignment. Each path
 * places its lines by relative moves and writes "ET" itself, since the decorations belong outside
 * the text object; EndText then restores the graphics state. Tabbed, aligned and justified lines
 * share offset_, and a move written without updating it would displace everything after it.
 */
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
    // A byte of the form 10xxxxxx continues the character before it: "é" is C3 A9, and A9 joins
    // C3. A stray continuation byte at the very start becomes a character of its own.
    if (characters.empty() || (static_cast<unsigned char>(c) & 0xC0) != 0x80)
      characters.emplace_back(1, c);
    else
      characters.back() += c;
  }
  return characters;
}

}  // namespace

// Words are numbered from 1. A line without words gives no units, so callers must not assume a
// first or last one.
std::vector<std::string> TppPDFRendererWrappedText::JustifyUnits(const std::string& aLine) {
  const Integer count = TppPlainText::WordCount(aLine);
  if (count == 1) return Characters(TppPlainText::ExtractWord(1, aLine));
  std::vector<std::string> words;
  for (Integer i = 1; i <= count; ++i) words.push_back(TppPlainText::ExtractWord(i, aLine));
  return words;
}

void TppPDFRendererWrappedText::Render() {
  TppDrawText* text = GetDrawText();
  // Must come first: the tab widths, descent and line height below are all read from the font and
  // canvas it sets up.
  BeginText();
  MeasureTabs();
  // The same renderer object serves every command of the document, so the state left by the
  // previous text is reset here.
  firstLine_ = true;
  offset_ = 0;
  std::vector<std::string> lines;
  if (const TStrings* wrapped = text->GetWrappedText())
    for (Integer i = 0; i < wrapped->GetCount(); ++i) lines.push_back(wrapped->Get(i));
  descent_ = GetDescent();
  lineHeight_ = LineHeight();
  x_ = Pts(text->GetLeft());
  // PDF heights grow upwards, so the baseline is the page height less the top and one line, raised
  // by the descent: 792 - 72 - 12 + 2.5 gives 710.5.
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

double TppPDFRendererWrappedText::AutoSizedWidth() {
  // BeginText needs this width before Render reaches its own MeasureTabs, so without this call the
  // previous command's tab stops would be used.
  MeasureTabs();
  double widest = 0;
  if (const TStrings* wrapped = GetDrawText()->GetWrappedText())
    for (Integer i = 0; i < wrapped->GetCount(); ++i) widest = std::max(widest, LineWidth(StripMarker(wrapped->Get(i))));
  return Microns(widest);
}

// ---- tab segments -------------------------------------------------------------------------

void TppPDFRendererWrappedText::MeasureTabs() {
  tabStops_.clear();
  if (const TStrings* positions = GetDrawText()->GetTabStopPositions()) {
    for (Integer i = 0; i < positions->GetCount(); ++i) {
      Integer microns = 0;
      if (TryStrToInt(positions->Get(i), microns)) tabStops_.push_back(Pts(microns));
    }
  }
  // Segments searches the stops with upper_bound, which needs them in ascending order.
  std::sort(tabStops_.begin(), tabStops_.end());
  // The tab character's extent; a canvas that gives it none spaces the tabs
  // as the printer does by default, every eight average characters.
  tabWidth_ = TextWidth("\t");
  // The width must end up above zero because Segments divides by it.
  if (tabWidth_ <= 0)
    tabWidth_ = TppPDFUtils::PixelsToPoints(8 * std::max<Integer>(1, GetTextMetrics().tmAveCharWidth),
                                            GetPixelsPerInch().X);
}

// The result is never empty: a line without tabs is one segment, and a trailing tab adds an empty
// last one. LineWidth relies on this when it takes the last segment.
std::vector<TppPDFRendererWrappedText::TSegment> TppPDFRendererWrappedText::Segments(const std::string& aLine) const {
  std::vector<TSegment> segments;
  double end = 0;
  size_t from = 0;
  while (true) {
    const size_t tab = aLine.find('\t', from);
    TSegment segment{aLine.substr(from, tab == std::string::npos ? std::string::npos : tab - from), 0};
    if (!segments.empty()) {
      // A stop must lie strictly beyond the text's end, so text ending exactly on a stop goes to
      // the next. Past the last stop, multiples of the default width apply: with 36, an end at 72
      // or 80 leads to 108.
      const auto stop = std::upper_bound(tabStops_.begin(), tabStops_.end(), end);
      segment.Start = stop != tabStops_.end() ? *stop : (std::floor(end / tabWidth_) + 1) * tabWidth_;
    }
    end = segment.Start + TextWidth(segment.Text);
    segments.push_back(std::move(segment));
    if (tab == std::string::npos) break;
    from = tab + 1;
  }
  return segments;
}

double TppPDFRendererWrappedText::LineWidth(const std::string& aLine) const {
  if (aLine.find('\t') == std::string::npos) return TextWidth(aLine);
  const std::vector<TSegment> segments = Segments(aLine);
  return segments.back().Start + TextWidth(segments.back().Text);
}

// On entry offset_ must equal aLineStart. "Td" counts from the last "Td", not from the end of the
// shown text, so each move is the difference of two starts: for a line at 20 with a segment at 36,
// start is 56 and the move 36.
void TppPDFRendererWrappedText::WriteSegments(const std::string& aLine, double aLineStart) {
  const std::vector<TSegment> segments = Segments(aLine);
  for (size_t i = 0; i < segments.size(); ++i) {
    if (i > 0) {
      const double start = aLineStart + segments[i].Start;
      WriteLine(Num(TppPDFUtils::RoundTo(start - offset_, -5)) + " 0.0 Td");
      offset_ = start;
    }
    WriteLine(ShowText(segments[i].Text));
  }
}

// ---- left ---------------------------------------------------------------------------------

void TppPDFRendererWrappedText::RenderLeft(const std::vector<std::string>& aLines) {
  const TppBorder* border = GetDrawText()->GetBorder();
  if (border && border->GetVisible()) {
    const TppBorderPositionSet sides = border->GetBorderPositions();
    // x_ and y_ themselves change, so the decorations drawn later shift with the text.
    if (sides.Contains(bpTop)) y_ -= border->GetWeight();
    if (sides.Contains(bpLeft)) x_ += border->GetWeight();
  }
  WriteLine(Num(lineHeight_) + " TL");
  WriteLine(Num(x_) + " " + Num(y_) + " Td");
  // "T*" returns to the x of the last "Td", which after a tab is the tab stop and not the line's
  // start. One tab in any line therefore puts all lines on explicit moves.
  const bool tabbed = std::any_of(aLines.begin(), aLines.end(),
                                  [](const std::string& aLine) { return aLine.find('\t') != std::string::npos; });
  if (tabbed) {
    for (const std::string& line : aLines) RenderTabbedLine(line);
  } else {
    for (const std::string& line : aLines) WriteLine(ShowText(line) + " T*");
  }
  WriteLine("ET");
  DrawLineDecorations(aLines, {});
}

void TppPDFRendererWrappedText::RenderTabbedLine(const std::string& aLine) {
  // Segments move the text position; a later line first returns to the
  // line's start and goes down a line.
  if (!firstLine_) WriteLine(Num(TppPDFUtils::RoundTo(-offset_, -5)) + " " + Num(-lineHeight_) + " Td");
  // The first line makes no move because RenderLeft has already positioned it.
  firstLine_ = false;
  offset_ = 0;
  WriteSegments(aLine, 0);
}

// ---- right and centred --------------------------------------------------------------------

void TppPDFRendererWrappedText::RenderAligned(const std::vector<std::string>& aLines, bool aRight) {
  const double boxWidth = Pts(GetDrawText()->GetWidth());
  std::vector<double> offsets;
  for (size_t i = 0; i < aLines.size(); ++i) {
    // In a box of 200, a line of 150 starts at 50 when right aligned and at 25 when centred. A
    // line wider than the box gets a negative offset and starts left of it.
    const double slack = boxWidth - LineWidth(aLines[i]);
    const double offset = aRight ? slack : slack / 2;
    if (i == 0)
      WriteLine(Num(x_ + offset) + " " + Num(y_) + " Td");
    else
      WriteLine(Num(offset - offset_) + " " + Num(-lineHeight_) + " Td");
    offset_ = offset;
    WriteSegments(aLines[i], offset);
    offsets.push_back(offset);
  }
  WriteLine("ET");
  // Rules under each line where the line stands, as the printer draws them.
  DrawLineDecorations(aLines, {}, offsets);
}

// ---- fully justified ----------------------------------------------------------------------

void TppPDFRendererWrappedText::RenderJustified(std::vector<std::string> aLines) {
  // The lines are a copy: the command keeps its paragraph markers for
  // whatever draws it next.
  const bool force = GetDrawText()->GetForceJustifyLastLine();
  std::vector<bool> spread;
  // The flags are taken while the paragraph markers are still in the lines; the next step removes
  // them so that they are neither measured nor drawn.
  for (const std::string& line : aLines) spread.push_back(TppPlainText::JustifiesLine(line, force));
  for (std::string& line : aLines) line = StripMarker(line);
  // BeginText has opened the text object, so it is closed even when there is nothing to write.
  if (aLines.empty()) {
    WriteLine("ET");
    return;
  }
  // Nothing to spread: the lines are written as left-aligned ones.
  if (std::none_of(spread.begin(), spread.end(), [](bool aSpread) { return aSpread; })) {
    RenderLeft(aLines);
    return;
  }
  const double boxWidth = Pts(GetDrawText()->GetWidth());
  std::vector<double> widths;
  for (size_t i = 0; i < aLines.size(); ++i) {
    if (spread[i])
      JustifyLine(aLines[i]);
    else
      WriteUnspreadLine(aLines[i]);
    // A spread line is ruled over the whole box; -1 makes DrawLineDecorations measure the line
    // instead.
    widths.push_back(spread[i] ? boxWidth : -1);
  }
  WriteLine("ET");
  DrawLineDecorations(aLines, widths);
}

void TppPDFRendererWrappedText::JustifyLine(const std::string& aLine) {
  const double boxWidth = Pts(GetDrawText()->GetWidth());
  const double textWidth = TextWidth(TppPlainText::RemoveAll(aLine, " "));
  const std::vector<std::string> units = JustifyUnits(aLine);
  const Integer count = static_cast<Integer>(units.size());
  // Spaces are not written but replaced by moves. With a box of 100, words totalling 80 and four
  // units, the gap is 20 / 3, rounded to 6.67. One unit or none has no gap, which also avoids
  // dividing by zero.
  const double gap = count > 1 ? TppPDFUtils::RoundTo((boxWidth - textWidth) / (count - 1), -2) : 0;
  // What the rounded gaps leave over.
  const double rest = boxWidth - textWidth - (count - 1) * gap;

  if (firstLine_)
    WriteLine(Num(x_) + " " + Num(y_) + " Td");
  else
    WriteNextLineMove();
  firstLine_ = false;
  // A line without words has still made its move down, so the lines below keep their height.
  if (units.empty()) WriteLine(ShowText(""));
  for (Integer i = 0; i < count; ++i) {
    if (i > 0) {
      const double move = TextWidth(units[i - 1]) + gap + (i >= count - rest ? 1 : 0);
      WriteLine(Num(move) + " 0.0 Td");
    }
    WriteLine(ShowText(units[i]));
  }
  // Taken to stand where the last unit ends at the box's right edge; a line
  // of one unit or none leaves the text position at the line's start.
  offset_ = count > 1 ? boxWidth - TextWidth(units.back()) : 0;
}

void TppPDFRendererWrappedText::WriteUnspreadLine(const std::string& aLine) {
  if (firstLine_)
    WriteLine(Num(x_) + " " + Num(y_) + " Td");
  else
    WriteNextLineMove();
  firstLine_ = false;
  // offset_ is 0 here, as WriteSegments requires: Render cleared it for the first line and
  // WriteNextLineMove does so for later ones.
  WriteSegments(aLine, 0);
}

void TppPDFRendererWrappedText::WriteNextLineMove() {
  // Undoes the sideways moves of the line above: with offset_ at 170 and a line height of 12 it
  // writes "-170.0 -12.0 Td".
  WriteLine(Num(0 - offset_) + " " + Num(-lineHeight_) + " Td");
  offset_ = 0;
}

void TppPDFRendererWrappedText::DrawLineDecorations(const std::vector<std::string>& aLines,
                                                    const std::vector<double>& aWidths,
                                                    const std::vector<double>& aOffsets) {
  const TFontStyles style = GetFont()->GetStyle();
  if (!style.Contains(fsUnderline) && !style.Contains(fsStrikeOut)) return;
  double y = y_;
  for (size_t i = 0; i < aLines.size(); ++i) {
    const std::string& line = aLines[i];
    const double x = x_ + (i < aOffsets.size() ? aOffsets[i] : 0);
    const double width = i < aWidths.size() && aWidths[i] >= 0 ? aWidths[i] : LineWidth(line);
    // An empty line has nothing to underline or strike out.
    if (!line.empty()) DrawTextDecoration(x, y, TextHeight(line), width);
    // Steps down after empty lines too, keeping the rules level with the text.
    y -= lineHeight_;
  }
}
