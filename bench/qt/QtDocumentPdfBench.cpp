// The comparison for the report engine's speed: the same rows laid out with
// Qt's own rich-text document and printed to PDF with Qt's PDF writer.
//
// This folder is the one place outside the platform that includes Qt: it is
// a yardstick for the engine, so it uses Qt directly and none of the
// project's headers.
//
// QtDocumentPdf/<rows>: builds a QTextDocument with a QTextCursor inside one
// edit block (Qt's advice for bulk edits: the document is laid out once,
// when the block ends), one block per row (the usual way to put many rows
// into a QTextDocument; a
// QTextTable of the same rows, paginated and printed by
// QTextDocument::print, finishes too, but took about 20 s for 10,000 rows
// here against about 2 s as blocks):
//   - a row is "id, name, date, quantity, price, amount", generated from
//     the row number, set on tab stops (left tabs for the texts, right tabs
//     for the numbers) in Liberation Sans 9 pt, 5 mm high, with a
//     horizontal rule under it (the block's trailing ruler, as <hr> makes);
//   - every 50 rows (and after the last) a bold block "Total" with the
//     group's sum of the amounts;
//   - the document is paginated to the A4 page less 6.35 mm margins and an
//     8 mm page footer, and each page is drawn by the document's layout
//     with "Page N of M" in the footer (QTextDocument::print numbers pages
//     only with "N", so the pages are drawn here as it draws them).
// The PDF goes to a file in a private temporary folder. One iteration is
// the whole job: building, laying out and printing the document; every row
// count runs exactly one, as the engine's benchmark does.
// Counters: pages, pages per second, the wall time of the job, the file
// size and the process's peak resident memory (VmHWM).
//
// Each row is drawn once: the pages' text (pdftotext) holds every row id
// once and every group total once, 10,000 rows as 1,000.
//
// What still differs from the engine's file: Qt embeds its fonts (subsets
// of the font files, as font programs in the PDF; its job includes the
// subsetting), the engine names them (a TrueType font by name and metrics,
// no font program). The page contents are each writer's own, so the file
// sizes differ too (1,000 rows: about 90 KiB here, the engine's about
// 160 KiB). Qt breaks pages by its own layout (186 pages for 10,000 rows),
// the engine by its bands; the rule under a row is a block's ruler here, a
// line of its own in the engine's band.
//
// VmHWM is the high-water mark of the whole process: measure each row count
// in its own process, e.g. --benchmark_filter=QtDocumentPdf/100000/.
#include <benchmark/benchmark.h>

#include <QDate>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QList>
#include <QLocale>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFormat>
#include <QTextLength>
#include <QTextOption>
#include <QAbstractTextDocumentLayout>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

constexpr int kGroupRows = 50;
constexpr qreal kMarginMm = 6.35;
constexpr qreal kFooterMm = 8.0;
constexpr qreal kRowMm = 5.0;
constexpr int kResolution = 1200;  // QPdfWriter's default

// A "Vm...:" line of /proc/self/status in KiB (0 when missing).
double ProcStatusKiB(const std::string& aKey) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(aKey + ":", 0) == 0) return std::atof(line.c_str() + aKey.size() + 1);
  }
  return 0;
}

// Tab positions and line heights are in 96-dpi pixels whatever the layout's
// device.
qreal LogicalPx(qreal aMm) { return aMm / 25.4 * 96.0; }

// The page and footer sizes are in the writer's device pixels.
qreal DevicePx(qreal aMm) { return aMm / 25.4 * kResolution; }

// The content of one row, generated from its number (0-based).
struct TRow {
  int id;
  QString name;
  QString date;
  int quantity;
  double price;
  double amount;
};

TRow MakeRow(int aIndex) {
  static const QDate kFirstDay(2024, 1, 1);
  TRow row;
  row.id = aIndex + 1;
  row.name = QStringLiteral("Item %1").arg(aIndex % 997 + 1);
  row.date = kFirstDay.addDays(aIndex % 366).toString(QStringLiteral("dd.MM.yyyy"));
  row.quantity = aIndex % 7 + 1;
  row.price = aIndex % 100 + 0.5;
  row.amount = row.quantity * row.price;
  return row;
}

// Columns 30 mm wide, 32 mm apart: id, name and date from the left,
// quantity, price and amount to the right.
QList<QTextOption::Tab> RowTabs() {
  return {QTextOption::Tab(LogicalPx(32), QTextOption::LeftTab), QTextOption::Tab(LogicalPx(64), QTextOption::LeftTab),
          QTextOption::Tab(LogicalPx(126), QTextOption::RightTab), QTextOption::Tab(LogicalPx(158), QTextOption::RightTab),
          QTextOption::Tab(LogicalPx(190), QTextOption::RightTab)};
}

// Fills aDocument with aRows rows and their group totals.
void BuildDocument(QTextDocument& aDocument, int aRows) {
  const QLocale numbers(QLocale::English);  // "#,0.00"
  QTextBlockFormat rowFormat;
  rowFormat.setTabPositions(RowTabs());
  rowFormat.setLineHeight(LogicalPx(kRowMm), QTextBlockFormat::FixedHeight);
  rowFormat.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth, QTextLength(QTextLength::PercentageLength, 100));
  QTextBlockFormat totalFormat;
  totalFormat.setTabPositions({QTextOption::Tab(LogicalPx(190), QTextOption::RightTab)});
  totalFormat.setLineHeight(LogicalPx(kRowMm), QTextBlockFormat::FixedHeight);
  QTextCharFormat rowChars;
  QTextCharFormat totalChars;
  totalChars.setFontWeight(QFont::Bold);

  // One edit block for the whole build, as Qt advises for bulk edits: the
  // layout runs once at the end instead of after every insertion.
  QTextCursor cursor(&aDocument);
  cursor.beginEditBlock();
  bool first = true;
  const auto newBlock = [&](const QTextBlockFormat& aFormat, const QTextCharFormat& aChars) {
    if (first) {
      cursor.setBlockFormat(aFormat);
      cursor.setBlockCharFormat(aChars);
      first = false;
    } else {
      cursor.insertBlock(aFormat, aChars);
    }
  };
  double groupSum = 0;
  for (int i = 0; i < aRows; ++i) {
    const TRow row = MakeRow(i);
    groupSum += row.amount;
    newBlock(rowFormat, rowChars);
    cursor.insertText(QString::number(row.id) + u'\t' + row.name + u'\t' + row.date + u'\t' +
                      QString::number(row.quantity) + u'\t' + numbers.toString(row.price, 'f', 2) + u'\t' +
                      numbers.toString(row.amount, 'f', 2));
    if ((i + 1) % kGroupRows == 0 || i + 1 == aRows) {
      newBlock(totalFormat, totalChars);
      cursor.insertText(QStringLiteral("Total\t") + numbers.toString(groupSum, 'f', 2));
      groupSum = 0;
    }
  }
  cursor.endEditBlock();
}

// Lays out the document on A4 pages and prints it to aPath; answers the
// page count, 0 when the file could not be written.
int PrintDocument(int aRows, const QString& aPath) {
  QPdfWriter writer(aPath);
  writer.setResolution(kResolution);
  writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                   QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter));
  const QRectF paper = writer.pageLayout().paintRectPixels(kResolution);
  const qreal footer = DevicePx(kFooterMm);
  const QSizeF body(paper.width(), paper.height() - footer);

  QTextDocument document;
  document.documentLayout()->setPaintDevice(&writer);
  document.setDocumentMargin(0);
  QFont font(QStringLiteral("Liberation Sans"));
  font.setPointSizeF(9);
  document.setDefaultFont(font);
  document.setPageSize(body);
  BuildDocument(document, aRows);

  const int pageCount = document.pageCount();
  QPainter painter;
  if (!painter.begin(&writer)) return 0;
  painter.setFont(font);
  QAbstractTextDocumentLayout::PaintContext context;
  for (int page = 0; page < pageCount; ++page) {
    if (page > 0) writer.newPage();
    const QRectF view(QPointF(0, page * body.height()), body);
    painter.save();
    painter.translate(0, -view.top());
    painter.setClipRect(view);
    context.clip = view;
    document.documentLayout()->draw(&painter, context);
    painter.restore();
    painter.drawText(QRectF(0, body.height(), body.width(), footer), Qt::AlignRight | Qt::AlignBottom,
                     QStringLiteral("Page %1 of %2").arg(page + 1).arg(pageCount));
  }
  return painter.end() ? pageCount : 0;
}

void QtDocumentPdf(benchmark::State& aState) {
  const int rows = static_cast<int>(aState.range(0));
  QTemporaryDir folder;
  if (!folder.isValid()) {
    aState.SkipWithError("no temporary folder");
    return;
  }
  const QString path = folder.filePath(QStringLiteral("rows.pdf"));
  double seconds = 0;
  int pages = 0;
  for (auto _ : aState) {
    const auto start = std::chrono::steady_clock::now();
    pages = PrintDocument(rows, path);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (pages == 0 || QFileInfo(path).size() == 0) {
      aState.SkipWithError("the PDF was not written");
      return;
    }
  }
  const double iterations = static_cast<double>(aState.iterations());
  aState.counters["pages"] = pages;
  aState.counters["pages_per_s"] = benchmark::Counter(pages * iterations, benchmark::Counter::kIsRate);
  aState.counters["total_s"] = seconds / iterations;
  aState.counters["file_KiB"] = static_cast<double>(QFileInfo(path).size()) / 1024;
  aState.counters["VmHWM_MiB"] = ProcStatusKiB("VmHWM") / 1024;
}

BENCHMARK(QtDocumentPdf)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  // Fonts come from the GUI application, whatever display the caller has.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
