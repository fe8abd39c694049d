#pragma once
// A text's wrapped lines (a memo, or a text with WordWrap) on a PDF page:
// the command's WrappedText written line under line, aligned left (with tab
// stops), right, centred or fully justified. Lines are measured on the
// measuring printer's canvas in characters of the UTF-8 text; what reaches
// the page are Windows-1252 bytes.
#include <string>
#include <vector>

#include "report/output/pdf/ppPDFText.h"

class TppPDFRendererWrappedText : public TppPDFRendererCustomText {
 public:
  void Render() override;

  // The units a justified line is spread over: its words, or, for a single
  // word, its characters (UTF-8 sequences kept whole).
  static std::vector<std::string> JustifyUnits(const std::string& aLine);

 private:
  // Left aligned: the leading, the first line's position, then each line
  // (in tab segments when any line has a tab), "ET" and the decorations.
  void RenderLeft(const std::vector<std::string>& aLines);
  // One line's tab segments, each at the next tab stop beyond the end of
  // the one before.
  void RenderTabbedLine(const std::string& aLine, const std::vector<double>& aTabStops, double aTabWidth);
  // Right aligned or centred: each line moved by the change of its offset;
  // "ET", then the decorations under each line.
  void RenderAligned(const std::vector<std::string>& aLines, bool aRight);
  // Fully justified: every line but the last spread over the box width.
  void RenderJustified(std::vector<std::string> aLines);
  void JustifyLine(const std::string& aLine);
  // The move from the previous line's last written piece to the start of
  // the next line.
  void WriteNextLineMove();
  // Underline and strike-out under each line that is not empty, aWidth wide
  // (each line's own width when aWidth is negative), each line starting
  // aOffsets[i] right of the first line's x (0 when not given).
  void DrawLineDecorations(const std::vector<std::string>& aLines, double aWidth,
                           const std::vector<double>& aOffsets = {});
  // The command's tab stops in points, ascending (lines that are not whole
  // numbers are skipped).
  std::vector<double> TabStops() const;

  bool firstLine_ = true;
  double x_ = 0;
  double y_ = 0;
  double lineHeight_ = 0;
  double descent_ = 0;
  // The start of the last segment written on the current line, from the
  // line's start (tabbed lines), or the last line's offset (right/centre).
  double offset_ = 0;
  // The width of the last unit a justified line wrote; the next line moves
  // back by it less the box width.
  double lastUnitWidth_ = 0;
};
