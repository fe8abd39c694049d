#pragma once
// TppReportTextFileDevice ("ReportTextFile") writes each page as plain text
// laid out on a character grid, so that the file looks like the printed page:
// every text lands at the row and column its position maps to in a
// monospaced grid, and every page written has the grid's number of lines.
// Only texts are written; lines, shapes and images are not.
//
// The grid is worked out per page from the font of its first text: the
// smallest of Courier New 8, 10 and 12 whose "0" is at least as wide as that
// font's gives the cell size. Texts are placed by characters (code points),
// and the file is UTF-8 without a byte-order mark.
#include <string>
#include <vector>

#include "report/output/files/ppFilDev.h"

class TFont;
class TppPage;

// One text to place: a draw text, or one line of a wrapped draw text.
// Positions and sizes are in thousandths of a millimetre.
struct TppReportTextEntry {
  Integer Left = 0;
  Integer Top = 0;
  Integer Width = 0;
  bool AutoSize = false;
  // 0 left, 1 right, 2 centre (as ppPadText takes it).
  Integer Alignment = 0;
  std::string Text;
  // The draw text's font; it belongs to the page's command.
  TFont* Font = nullptr;
};

// The largest grid a page may have. Every line of a page is built and
// written, so the work grows with the product of both; a 4A0 sheet in the
// smallest cells needs under 1,300 x 1,000.
inline constexpr Integer kMaxReportTextCharsPerLine = 10000;
inline constexpr Integer kMaxReportTextLinesPerPage = 10000;

// A page's character grid: cell sizes in thousandths of a millimetre.
struct TppCharacterGrid {
  Integer CellWidth = 0;
  Integer CellHeight = 0;
  Integer CharsPerLine = 0;
  Integer LinesPerPage = 0;
};

class TppReportTextFileDevice : public TppFileDevice {
  FOLIAN_CLASS(TppReportTextFileDevice, TppFileDevice)

 public:
  explicit TppReportTextFileDevice(TComponent* aOwner);

  static std::string DeviceName() { return "ReportTextFile"; }
  std::string DefaultExt() const override { return "txt"; }
  std::string FileFilter() const override { return "Text files|*.TXT|All files|*.*"; }
  std::string Description() const override;

  // A new job chooses its cells again.
  void StartJob() override;

  // The page's texts, one entry per text or wrapped line, sorted top to
  // bottom, then left to right (texts at the same place keep draw order).
  static std::vector<TppReportTextEntry> CollectTexts(TppPage* aPage);
  // The grid for a page of aPageWidth x aPageHeight whose first text is in
  // aFont.
  static TppCharacterGrid CalcCharacterGrid(TFont* aFont, Integer aPageWidth, Integer aPageHeight);
  // The page as text: exactly LinesPerPage lines, each but the last of the
  // report's last page followed by "\r\n". Nothing when there are no
  // entries. EPrintError when a cell size is not positive or the grid is
  // larger than the limits above.
  static std::string FormatPage(const std::vector<TppReportTextEntry>& aEntries, const TppCharacterGrid& aGrid,
                                bool aLastPage);

 private:
  // Writes the page on the job's character grid.
  void WritePage(TppPage* aPage) override;

  // The cells of the job: chosen from the first text of the first page
  // written, then kept, so that every page of one size has as many lines
  // and a column means the same on every page. Zero before that page.
  Integer jobCellWidth_ = 0;
  Integer jobCellHeight_ = 0;
};
