#pragma once
// Platform-internal (platform/richtext sources only): the layout of one
// paragraph and the cache of them a document keeps.
//
// Text is laid out in twips: the layout's fonts are selected at 1440 dpi,
// where every size in half points is a whole number of pixels (a half point
// is 10 twips), unhinted and with design metrics. So a paragraph breaks into
// the same lines on every device, the printer, the screen and a metafile
// recorded at the printer's resolution alike, and a device only scales what
// was laid out.
#include <QColor>
#include <QFont>
#include <QGlyphRun>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QTextLayout>
#include <QTextOption>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/richtext/RichTextLayoutCache.h"
#include "platform/richtext/RichTextModel.h"

// One line of a laid-out paragraph; lengths in characters, sizes in twips.
struct TRichLine {
  Integer Start = 0;   // offset in the paragraph
  Integer Length = 0;  // up to the next line's start (trailing blanks included)
  qreal X = 0;         // left edge from the rectangle's left (indents)
  qreal Height = 0;    // the line's box, spacing included
  qreal Baseline = 0;  // from the box's top
};

// A picture of the paragraph: where it stands and the box it is drawn in.
struct TRichPictureBox {
  Integer Offset = 0;
  qreal Width = 0;
  qreal Height = 0;
  std::shared_ptr<const TRichPicture> Picture;
};

class TRichParagraphLayout {
 public:
  TRichParagraphLayout(const TRichParagraph& aParagraph, qreal aWidth);
  TRichParagraphLayout(const TRichParagraphLayout&) = delete;
  TRichParagraphLayout& operator=(const TRichParagraphLayout&) = delete;

  const std::vector<TRichLine>& Lines() const { return lines_; }
  qreal SpaceBefore() const { return spaceBefore_; }
  qreal SpaceAfter() const { return spaceAfter_; }
  // The line holding aOffset (the last line for the paragraph's end).
  Integer LineAt(Integer aOffset) const;

  // What draws the characters [aFrom, aTo) of line aLine whose box's top is
  // aTop: backgrounds, pictures and glyphs, in twips from the rectangle.
  struct TFill {
    QRectF Box;
    QColor Color;
  };
  struct TGlyphs {
    QPointF Origin;
    QGlyphRun Run;
    QColor Color;
  };
  struct TImage {
    QRectF Box;
    QImage Image;
  };
  struct TDrawList {
    std::vector<TFill> Fills;
    std::vector<TImage> Images;
    std::vector<TGlyphs> Glyphs;
  };
  void AddLine(TDrawList& aList, Integer aLine, qreal aTop, Integer aFrom, Integer aTo) const;

 private:
  struct TSpan {
    Integer Start = 0;
    Integer Length = 0;
    TColor TextColor = RichAutoColor;
    TColor BackColor = RichAutoColor;
    bool Picture = false;
  };
  // Tabs count from the left margin, where Qt counts them from the start of
  // the line: the first line and the others get options of their own.
  void SelectLineOption(Integer aLine) const;
  QImage PictureImage(const TRichPictureBox& aBox) const;

  std::unique_ptr<QTextLayout> layout_;
  QTextOption firstOption_;
  QTextOption otherOption_;
  bool optionsDiffer_ = false;
  mutable Integer optionLine_ = -1;
  std::vector<TRichLine> lines_;
  std::vector<TSpan> spans_;
  std::vector<TRichPictureBox> pictures_;
  mutable std::map<const TRichPicture*, QImage> images_;
  qreal spaceBefore_ = 0;
  qreal spaceAfter_ = 0;
};

struct TRichTextLayoutCache::TImpl {
  // Where each paragraph starts in the text.
  std::vector<Integer> Starts;
  // The paragraphs laid out at one width (twips), those laid out so far;
  // the most recently used width last.
  struct TWidth {
    Integer Width = 0;
    std::vector<std::shared_ptr<const TRichParagraphLayout>> Paragraphs;
  };
  std::vector<TWidth> Widths;

  static constexpr size_t MaxWidths = 4;

  void Prepare(const TRichModel& aModel);
  // The paragraph of position aPos (aPos within 0..length).
  Integer ParagraphAt(Integer aPos) const;
  std::shared_ptr<const TRichParagraphLayout> Paragraph(const TRichModel& aModel, Integer aWidth, Integer aIndex);
};
