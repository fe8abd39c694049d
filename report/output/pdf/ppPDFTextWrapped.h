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

 protected:
  // An auto-sized text's box is as wide as its widest line as written.
  double AutoSizedWidth() override;

 private:
  // A piece of a line between tabs and where it starts, in points from the
  // line's start.
  struct TSegment {
    std::string Text;
    double Start = 0;
  };

  // Left aligned: the leading, the first line's position, then each line
  // (in tab segments when any line has a tab), "ET" and the decorations.
  void RenderLeft(const std::vector<std::string>& aLines);
  // One line's tab segments after a move back to the line's start.
  void RenderTabbedLine(const std::string& aLine);
  // Right aligned or centred: each line moved by the change of its offset
  // and written in tab segments; "ET", then the decorations under each line.
  void RenderAligned(const std::vector<std::string>& aLines, bool aRight);
  // Fully justified: every line spread over the box width but a paragraph's
  // last, which stays as written (as on paper, TppPlainText::JustifiesLine).
  void RenderJustified(std::vector<std::string> aLines);
  void JustifyLine(const std::string& aLine);
  // A line of a justified text that is not spread, at the line's start.
  void WriteUnspreadLine(const std::string& aLine);
  // The move from the previous line's last written piece to the start of
  // the next line.
  void WriteNextLineMove();
  // The line's segments: the first at the line's start, each further one at
  // the next tab stop beyond the end of the one before.
  std::vector<TSegment> Segments(const std::string& aLine) const;
  // Writes the segments of a line starting aLineStart right of the first
  // line's x, the text position standing at the line's start.
  void WriteSegments(const std::string& aLine, double aLineStart);
  // The width of a line as written, its tabs expanded (points).
  double LineWidth(const std::string& aLine) const;
  // Underline and strike-out under each line that is not empty, aWidths[i]
  // wide (each line's own width where not given or negative), each line
  // starting aOffsets[i] right of the first line's x (0 when not given).
  void DrawLineDecorations(const std::vector<std::string>& aLines, const std::vector<double>& aWidths,
                           const std::vector<double>& aOffsets = {});
  // The command's tab stops in points, ascending (lines that are not whole
  // numbers are skipped), and the default tab width.
  void MeasureTabs();

  bool firstLine_ = true;
  double x_ = 0;
  double y_ = 0;
  double lineHeight_ = 0;
  double descent_ = 0;
  std::vector<double> tabStops_;
  double tabWidth_ = 0;
  // Where the text position stands, from the first line's x: the start of
  // the last piece written, or for a justified line the box width less its
  // last unit's width.
  double offset_ = 0;
};
