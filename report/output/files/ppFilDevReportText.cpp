/*
 * Turns the texts on a report page into rows of characters and writes them to the device's file.
 * For a page, WritePage gathers sorted entries with CollectTexts, takes the cell size kept from an
 * earlier page of the job or has CalcCharacterGrid choose one, and writes the string FormatPage
 * returns. FormatPage drives a TPageWriter, which holds one row at a time and moves only
 * downwards, so it depends on the order CollectTexts sorts into. Rows and columns come from
 * dividing positions in thousandths of a millimetre by the cell size.
 */
#include "report/output/files/ppFilDevReportText.h"

#include <algorithm>
#include <memory>
#include <string_view>

#include "platform/core/Conversions.h"
#include "platform/core/TextCodec.h"
#include "platform/graphics/Bitmaps.h"
#include "platform/graphics/Graphics.h"
#include "report/model/types/ppUtils.h"
#include "report/model/types/ppUtilsStrings.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/pages/ppDrwCmd.h"
#include "report/output/pages/ppPage.h"
#include "report/output/text/ppPlainText.h"
#include "report/output/printers/ppPrinterSetup.h"

FOLIAN_IMPLEMENT_CLASS(TppReportTextFileDevice, TppFileDevice, nullptr)

namespace {

const char* const kGridFont = "Courier New";

std::u32string ToCodePoints(std::string_view aText) {
  std::u32string result;
  // The loop has no increment of its own: NextCodePoint advances i past the bytes it decodes.
  for (size_t i = 0; i < aText.size();) result.push_back(NextCodePoint(aText, i));
  return result;
}

std::string ToUtf8(const std::u32string& aText) {
  std::string result;
  for (char32_t c : aText) AppendUtf8(result, c);
  return result;
}

// The size of "0" in aFont (the canvas's default font for nullptr), in
// screen pixels.
TSize MeasureZero(TFont* aFont) {
  TBitmap bitmap;
  // The font is copied into the bitmap's canvas, so measuring leaves the caller's font unchanged.
  if (aFont) bitmap.GetCanvas()->GetFont()->Assign(aFont);
  return bitmap.GetCanvas()->TextExtent("0");
}

TSize MeasureZero(Integer aGridFontSize) {
  TFont font;
  font.SetName(kGridFont);
  font.SetSize(aGridFontSize);
  return MeasureZero(&font);
}

Integer PixelsToMicrons(Integer aPixels, bool aVertical) {
  return static_cast<Integer>(Round(ppFromScreenPixels(aPixels, utMMThousandths, aVertical, nullptr)));
}

// Builds a page's lines: a line buffer of code points that texts are placed
// into by column, emitted row by row.
class TPageWriter {
 public:
  TPageWriter(const TppCharacterGrid& aGrid, bool aLastPage) : grid_(aGrid), lastPage_(aLastPage) { ClearLine(); }

  Integer CurrentRow() const { return curRow_; }
  bool PageFull() const { return curRow_ > grid_.LinesPerPage; }

  // Trailing blanks go before the row is stored, so an empty row becomes a bare line break. On the
  // report's last page the bottom row gets no break.
  void EmitLine() {
    while (!line_.empty() && line_.back() <= U' ') line_.pop_back();
    output_ += ToUtf8(line_);
    if (!(lastPage_ && curRow_ == grid_.LinesPerPage)) output_ += "\r\n";
    ++curRow_;
    ClearLine();
  }

  // Replaces the field's characters at the entry's column by its fitted
  // text; a column beyond the line's end appends the text.
  void Place(const TppReportTextEntry& aEntry) {
    // Columns count from 1. With CellWidth 2000, a Left of 4500 gives 4500 / 2000 + 1 = column 3,
    // and a Width of 9000 gives 5 cells. A text left of the page is held at column 1.
    const Integer col = std::max<Integer>(1, aEntry.Left / grid_.CellWidth + 1);
    Integer length = aEntry.Width / grid_.CellWidth + 1;
    // Counted in code points, not bytes, so that a letter taking two bytes in UTF-8 still fills
    // one cell.
    const Integer textLength = static_cast<Integer>(ToCodePoints(aEntry.Text).size());
    if (aEntry.AutoSize && textLength > length) length = textLength;
    std::u32string fitted = ToCodePoints(ppPadText(aEntry.Text, length, aEntry.Alignment));
    // A line break or tab inside a text would break the grid: each takes one blank cell.
    std::replace_if(fitted.begin(), fitted.end(), [](char32_t c) { return c < U' '; }, U' ');
    const size_t at = static_cast<size_t>(col - 1);
    if (at >= line_.size()) {
      line_ += fitted;
      return;
    }
    // The old cells are erased before the insert so that the columns to the right keep their
    // places. The erase stops at the end of the row, so a field crossing the edge lengthens the
    // row.
    line_.erase(at, static_cast<size_t>(std::max<Integer>(0, length)));
    line_.insert(at, fitted);
  }

  std::string TakeOutput() { return std::move(output_); }

 private:
  void ClearLine() { line_.assign(static_cast<size_t>(std::max<Integer>(0, grid_.CharsPerLine)), U' '); }

  // Held by reference: the grid must outlive the writer.
  const TppCharacterGrid& grid_;
  const bool lastPage_;
  std::u32string line_;
  Integer curRow_ = 1;
  std::string output_;
};

}  // namespace

TppReportTextFileDevice::TppReportTextFileDevice(TComponent* aOwner) : TppFileDevice(aOwner) {}

std::string TppReportTextFileDevice::Description() const { return ppLoadStr(kStrReportEmulationTextFile); }

void TppReportTextFileDevice::StartJob() {
  // Tested before the inherited start, which can make the device busy; a call during a running job
  // keeps the cells.
  if (!GetBusy()) jobCellWidth_ = jobCellHeight_ = 0;
  TppFileDevice::StartJob();
}

void TppReportTextFileDevice::WritePage(TppPage* aPage) {
  const std::vector<TppReportTextEntry> entries = CollectTexts(aPage);
  // A page without texts adds no rows and leaves the choice of cells to a later page.
  if (entries.empty()) return;
  const TppPageDef* pageDef = aPage->GetPageDef();
  const Integer width = pageDef ? pageDef->GetmmWidth() : 0;
  const Integer height = pageDef ? pageDef->GetmmHeight() : 0;
  TppCharacterGrid grid;
  if (jobCellWidth_ > 0 && jobCellHeight_ > 0) {
    // The cell size stays while the counts follow this page: with cells 2000 wide, a page 210000
    // wide has 105 columns and one 297000 wide has 148.
    grid = {jobCellWidth_, jobCellHeight_, width / jobCellWidth_, height / jobCellHeight_};
  } else {
    grid = CalcCharacterGrid(entries.front().Font, width, height);
    jobCellWidth_ = grid.CellWidth;
    jobCellHeight_ = grid.CellHeight;
  }
  const std::string text = FormatPage(entries, grid, aPage->GetLastPage());
  WriteBuffer(text.data(), static_cast<Integer>(text.size()));
}

std::vector<TppReportTextEntry> TppReportTextFileDevice::CollectTexts(TppPage* aPage) {
  std::vector<TppReportTextEntry> entries;
  for (Integer i = 0; i < aPage->DrawCommandCount(); ++i) {
    auto* text = dynamic_cast<TppDrawText*>(aPage->DrawCommands(i));
    if (!text) continue;
    TppReportTextEntry entry;
    entry.Left = text->GetLeft();
    entry.Top = text->GetTop();
    entry.Width = text->GetWidth();
    entry.AutoSize = text->GetAutoSize();
    entry.Alignment = static_cast<Integer>(text->GetAlignment());
    // Borrowed from the draw command, so the entry's font must not be used once the page's
    // commands are gone.
    entry.Font = text->GetFont();
    const TStrings* lines = text->GetWrappedText();
    if (!lines || lines->GetCount() == 0) {
      entry.Text = text->GetText();
      entries.push_back(std::move(entry));
      continue;
    }
    // Each wrapped line one line height below the one before. The lines of a
    // fully justified text carry paragraph markers, which are not printed.
    const Integer lineHeight = PixelsToMicrons(MeasureZero(text->GetFont()).cy, true);
    const bool marked = text->GetTextAlignment() == taFullJustified;
    for (Integer line = 0; line < lines->GetCount(); ++line) {
      TppReportTextEntry lineEntry = entry;
      lineEntry.Top = text->GetTop() + line * lineHeight;
      lineEntry.Text = lines->Get(line);
      // A line is a text of its own, fitted to the field like any fixed-size text.
      lineEntry.AutoSize = false;
      // Removed before Place fits the line to its field, otherwise the markers would use up cells.
      if (marked) lineEntry.Text = TppPlainText::RemoveAll(lineEntry.Text, TppTextMarkups::ParagraphMarker());
      entries.push_back(std::move(lineEntry));
    }
  }
  // Top decides first because FormatPage cannot go back to a row it has emitted.
  std::stable_sort(entries.begin(), entries.end(), [](const TppReportTextEntry& a, const TppReportTextEntry& b) {
    return a.Top != b.Top ? a.Top < b.Top : a.Left < b.Left;
  });
  return entries;
}

TppCharacterGrid TppReportTextFileDevice::CalcCharacterGrid(TFont* aFont, Integer aPageWidth, Integer aPageHeight) {
  // The smallest grid font whose "0" is at least as wide as the text's.
  const Integer fontWidth = MeasureZero(aFont).cx;
  // 12 also serves when even its "0" is narrower than the font's.
  Integer size = 12;
  if (MeasureZero(8).cx >= fontWidth)
    size = 8;
  else if (MeasureZero(10).cx >= fontWidth)
    size = 10;
  const TSize cell = MeasureZero(size);
  TppCharacterGrid grid;
  grid.CellWidth = PixelsToMicrons(cell.cx, false);
  grid.CellHeight = PixelsToMicrons(cell.cy, true);
  // A cell that measures zero leaves its count at 0 instead of dividing by zero; FormatPage raises
  // the error later.
  if (grid.CellWidth > 0) grid.CharsPerLine = aPageWidth / grid.CellWidth;
  if (grid.CellHeight > 0) grid.LinesPerPage = aPageHeight / grid.CellHeight;
  return grid;
}

std::string TppReportTextFileDevice::FormatPage(const std::vector<TppReportTextEntry>& aEntries,
                                                const TppCharacterGrid& aGrid, bool aLastPage) {
  if (aEntries.empty()) return {};
  // Checked before any layout, since rows divide by CellHeight and columns by CellWidth.
  if (aGrid.CellWidth <= 0 || aGrid.CellHeight <= 0)
    throw EPrintError("Cannot lay out the report text: the character grid font \"" + std::string(kGridFont) +
                      "\" measures no size (" + std::to_string(aGrid.CellWidth) + " x " +
                      std::to_string(aGrid.CellHeight) + ").");
  if (aGrid.CharsPerLine > kMaxReportTextCharsPerLine || aGrid.LinesPerPage > kMaxReportTextLinesPerPage)
    throw EPrintError("Cannot lay out the report text: the page needs a character grid of " +
                      std::to_string(aGrid.CharsPerLine) + " x " + std::to_string(aGrid.LinesPerPage) +
                      " characters, more than the " + std::to_string(kMaxReportTextCharsPerLine) + " x " +
                      std::to_string(kMaxReportTextLinesPerPage) + " a page may have.");
  TPageWriter writer(aGrid, aLastPage);
  for (const TppReportTextEntry& entry : aEntries) {
    // A page lower than one cell has LinesPerPage 0, so the writer is full from the start and the
    // result is empty.
    if (writer.PageFull()) break;
    // Rows count from 1: with CellHeight 4000, a Top of 9000 gives 9000 / 4000 + 1 = row 3. The
    // division truncates towards zero, so a Top of -100 still lands in row 1.
    const Integer row = entry.Top / aGrid.CellHeight + 1;
    // Texts below the last row or above the current one are not written.
    if (row > aGrid.LinesPerPage || row < writer.CurrentRow()) continue;
    while (row > writer.CurrentRow()) writer.EmitLine();
    writer.Place(entry);
  }
  while (!writer.PageFull()) writer.EmitLine();
  return writer.TakeOutput();
}
