// The yardstick for the rich text scaling benchmark
// (bench/RichTextScalingBench.cpp): Qt's own rich-text document doing the
// same work on the same content. Qt only, no project header; the benchmark
// declares these functions itself. A QGuiApplication must exist.
#include <QFont>
#include <QSizeF>
#include <QString>
#include <QTextDocument>

#include <string>

namespace qtpeer {

// Reads aHtml into a document and writes it out again as HTML; answers the
// document's character count.
int DocumentReadWrite(const std::string& aHtml) {
  QTextDocument document;
  document.setHtml(QString::fromStdString(aHtml));
  const std::string written = document.toHtml().toStdString();
  return document.characterCount() + (written.empty() ? -1 : 0);
}

// Lays out aText (paragraphs split at '\n') in Arial 10 pt on pages of
// aWidthInches x aHeightInches at 96 dots per inch; answers the page count.
int DocumentPages(const std::string& aText, double aWidthInches, double aHeightInches) {
  QTextDocument document;
  document.setDefaultFont(QFont("Arial", 10));
  document.setDocumentMargin(0);
  document.setPlainText(QString::fromStdString(aText));
  document.setPageSize(QSizeF(aWidthInches * 96, aHeightInches * 96));
  return document.pageCount();
}

}  // namespace qtpeer
