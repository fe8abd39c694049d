// Laying out and drawing ranges of a rich-text document (FormatRange), and
// the cache of laid-out paragraphs that lets a long document be measured
// page after page without laying it out again each time.
#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <QTextCharFormat>
#include <QTextLayout>
#include <QTextLine>
#include <QTextOption>
#include <algorithm>
#include <limits>
#include <cmath>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/GuiSystem.h"
#include "platform/internal/CanvasQt.h"
#include "platform/richtext/RichText.h"
#include "platform/richtext/RichTextLayoutCache.h"
#include "platform/richtext/RichTextModel.h"
#include "platform/richtext/RichTextPositions.h"

// Text is laid out in twips: the layout's fonts are selected at 1440 dpi,
// where every size in half points is a whole number of pixels (a half point
// is 10 twips), unhinted and with design metrics. So a paragraph breaks into
// the same lines on every device, the printer, the screen and a metafile
// recorded at the printer's resolution alike, and a device only scales what
// was laid out.

namespace {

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
  // The steps of the constructor. A run's text, format and span join the
  // paragraph's; true when the run holds a tab.
  bool AddRun(const TRichRun& aRun, QString& aText, QList<QTextLayout::FormatRange>& aFormats);
  // The run's pictures stand in the text as characters stretched to their width.
  void AddPictures(const std::shared_ptr<const TRichPicture>& aPicture, Integer aStart, QString& aPart, QFont& aFont);
  // The alignment, and tab stops when the paragraph has tabs.
  void ChooseOptions(const TRichParaFormat& aFormat, qreal aWidth, bool aHasTab);
  // The paragraph broken into lines at aWidth, inside its indents.
  void BreakLines(const TRichParaFormat& aFormat, qreal aWidth);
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

}  // namespace

struct TRichTextLayoutCache::TImpl {
  // Where each paragraph starts in the text, and the text's length.
  std::vector<Integer> Starts;
  Integer Length = 0;
  // A paragraph's lines and spacing: all that measuring needs.
  struct TMetrics {
    std::vector<TRichLine> Lines;
    qreal SpaceBefore = 0;
    qreal SpaceAfter = 0;
    // The line holding aOffset (the last line for the paragraph's end).
    Integer LineAt(Integer aOffset) const;
  };
  // The paragraphs laid out at one width (twips), those laid out so far;
  // the most recently used width last. The metrics of every paragraph laid
  // out are kept; the layouts themselves (glyphs, for drawing) only of the
  // last MaxParagraphs laid out, oldest first in Kept: an older one is made
  // again when drawn. So measuring a long document page after page holds
  // small metrics for the pages before and layouts for the pages at hand.
  struct TWidth {
    Integer Width = 0;
    std::vector<std::shared_ptr<const TMetrics>> Metrics;
    std::vector<std::shared_ptr<const TRichParagraphLayout>> Paragraphs;
    std::deque<Integer> Kept;
  };
  std::vector<TWidth> Widths;

  static constexpr size_t MaxWidths = 4;
  static constexpr size_t MaxParagraphs = 64;

  void Prepare(const TRichModel& aModel);
  // The paragraph of position aPos (aPos within 0..length).
  Integer ParagraphAt(Integer aPos) const;
  // The width's entry, made the most recently used.
  TWidth& WidthOf(const TRichModel& aModel, Integer aWidth);
  std::shared_ptr<const TRichParagraphLayout> Paragraph(const TRichModel& aModel, Integer aWidth, Integer aIndex);
  const TMetrics& Metrics(const TRichModel& aModel, Integer aWidth, Integer aIndex);
};

namespace {

constexpr qreal kTwipsPerInch = 1440;
// The default tab stops lie every half inch from the left margin.
constexpr qreal kDefaultTab = 720;
// Where a picture stands the layout holds a character the run's font has,
// which a line may break before and after; its advance is stretched to the
// picture's width and it is never drawn.
constexpr char16_t kPictureStandIn = u'\x2014';
constexpr qreal kMaxDefaultTabs = 64;
// A line fits when its bottom is within this much of the rectangle's.
constexpr qreal kFitTolerance = 0.01;

// The device the layout measures on: 1440 dpi, one pixel a twip.
const QImage& LayoutDevice() {
  static const QImage device = [] {
    QImage image(1, 1, QImage::Format_RGB32);
    const int dotsPerMeter = qRound(kTwipsPerInch / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    return image;
  }();
  return device;
}

QFont MakeFont(const TRichCharFormat& aFormat) {
  QFont font(QString::fromStdString(aFormat.FontName));
  font.setPointSizeF(std::max(1, aFormat.HalfPoints) / 2.0);
  font.setBold(aFormat.Bold);
  font.setItalic(aFormat.Italic);
  font.setUnderline(aFormat.Underline);
  font.setStrikeOut(aFormat.StrikeOut);
  font.setKerning(false);
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

QTextOption BaseOption(TRichAlignment aAlignment) {
  QTextOption option;
  option.setUseDesignMetrics(true);
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  switch (aAlignment) {
    case TRichAlignment::Left: option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute); break;
    case TRichAlignment::Right: option.setAlignment(Qt::AlignRight | Qt::AlignAbsolute); break;
    case TRichAlignment::Center: option.setAlignment(Qt::AlignHCenter); break;
    case TRichAlignment::Justify: option.setAlignment(Qt::AlignJustify); break;
  }
  return option;
}

// The advance of one character laid out alone in aFont, as the paragraph's
// layout measures it.
qreal Advance(const QFont& aFont, QChar aChar, const QTextOption& aOption = BaseOption(TRichAlignment::Left)) {
  QTextLayout layout(QString(aChar), aFont, &LayoutDevice());
  layout.setTextOption(aOption);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  line.setLineWidth(1e6);
  layout.endLayout();
  return line.cursorToX(1) - line.cursorToX(0);
}

// Qt takes letter spacing and tab positions in pixels of its default
// resolution and scales them to the layout's: the factors, measured once.
struct TQtScales {
  qreal LetterSpacing = 1;
  qreal Tabs = 1;
};

const TQtScales& QtScales() {
  static const TQtScales scales = [] {
    TQtScales s;
    QFont font = MakeFont(TRichCharFormat{});
    const qreal plain = Advance(font, QChar(kPictureStandIn));
    font.setLetterSpacing(QFont::AbsoluteSpacing, 100);
    const qreal spaced = Advance(font, QChar(kPictureStandIn));
    if (spaced - plain > 0) s.LetterSpacing = (spaced - plain) / 100;
    QTextOption option = BaseOption(TRichAlignment::Left);
    option.setTabs({QTextOption::Tab(100, QTextOption::LeftTab)});
    const qreal tab = Advance(MakeFont(TRichCharFormat{}), QChar(u'\t'), option);
    if (tab > 0) s.Tabs = tab / 100;
    return s;
  }();
  return scales;
}

qreal PictureSide(Integer aGoal, Integer aPixels, Integer aScale) {
  const qreal side = aGoal > 0 ? aGoal : aPixels * kTwipsPerInch / 96;
  return std::max<qreal>(0, side * aScale / 100);
}

// The tab stops of a line starting aLineX twips from the left margin, up to
// aWidth: the paragraph's own, then the default ones.
QList<QTextOption::Tab> TabsFrom(const std::vector<Integer>& aTabs, qreal aLineX, qreal aWidth) {
  const qreal scale = QtScales().Tabs;
  QList<QTextOption::Tab> tabs;
  qreal last = aLineX;
  for (Integer t : aTabs) {
    if (t <= last) continue;
    tabs << QTextOption::Tab((t - aLineX) / scale, QTextOption::LeftTab);
    last = t;
  }
  // Past the rectangle's width (and past a bound, for absurd widths) Qt's own
  // stops every half inch from the line's start take over.
  const qreal until = std::min(aWidth, kMaxDefaultTabs * kDefaultTab) + kDefaultTab;
  for (qreal t = (std::floor(last / kDefaultTab) + 1) * kDefaultTab; t <= until; t += kDefaultTab)
    tabs << QTextOption::Tab((t - aLineX) / scale, QTextOption::LeftTab);
  return tabs;
}

QColor ColorOf(TColor aColor) { return aColor == RichAutoColor ? QColor(Qt::black) : ToQColor(aColor); }

// Readies a run's characters for the layout; true when the run holds a tab.
bool PrepareCharacters(QString& aPart) {
  bool hasTab = false;
  const Integer n = static_cast<Integer>(aPart.size());
  for (Integer i = 0; i < n; ++i) {
    QChar& c = aPart[i];
    // Half a character (a surrogate without its partner in this run: it
    // stands alone, or a change of format splits the pair) is laid out as
    // the replacement character, of the same length: the layout engine
    // cannot draw half a character.
    if (c.isHighSurrogate() && i + 1 < n && aPart[i + 1].isLowSurrogate()) {
      ++i;
      continue;
    }
    if (c.isSurrogate()) c = QChar(QChar::ReplacementCharacter);
    else if (c == QChar(RichLineBreak)) c = QChar(QChar::LineSeparator);
    else if (c == QChar(RichTab)) hasTab = true;
  }
  return hasTab;
}

// A line's box from its natural height (ascent and descent) and the
// paragraph's line spacing: a multiple, at least, or exactly.
qreal LineHeight(const TRichParaFormat& aFormat, qreal aNatural) {
  if (aFormat.LineSpacingMultiple) return aFormat.LineSpacing > 0 ? aNatural * aFormat.LineSpacing / 240 : aNatural;
  if (aFormat.LineSpacing > 0) return std::max<qreal>(aNatural, aFormat.LineSpacing);
  if (aFormat.LineSpacing < 0) return -static_cast<qreal>(aFormat.LineSpacing);
  return aNatural;
}

}  // namespace

// ---- one paragraph ----------------------------------------------------------------------------

TRichParagraphLayout::TRichParagraphLayout(const TRichParagraph& aParagraph, qreal aWidth) {
  const TRichParaFormat& pf = aParagraph.Format;
  QString text;
  QList<QTextLayout::FormatRange> formats;
  bool hasTab = false;
  for (const TRichRun& run : aParagraph.Runs)
    if (AddRun(run, text, formats)) hasTab = true;
  ChooseOptions(pf, aWidth, hasTab);
  spaceBefore_ = std::max(0, pf.SpaceBefore);
  spaceAfter_ = std::max(0, pf.SpaceAfter);

  // The device given here sets the resolution of every font of the layout.
  layout_ = std::make_unique<QTextLayout>(text, MakeFont(aParagraph.MarkFormat), &LayoutDevice());
  layout_->setFormats(formats);
  layout_->setCacheEnabled(true);
  layout_->setTextOption(firstOption_);
  optionLine_ = 0;
  BreakLines(pf, aWidth);
}

bool TRichParagraphLayout::AddRun(const TRichRun& aRun, QString& aText, QList<QTextLayout::FormatRange>& aFormats) {
  const Integer n = static_cast<Integer>(aRun.Text.size());
  if (n == 0) return false;
  const Integer start = static_cast<Integer>(aText.size());
  QString part = QString::fromUtf16(aRun.Text.data(), n);
  QFont font = MakeFont(aRun.Format);
  TSpan span{start, n, aRun.Format.TextColor, aRun.Format.BackColor, aRun.Picture != nullptr};
  if (aRun.Picture) AddPictures(aRun.Picture, start, part, font);
  const bool hasTab = PrepareCharacters(part);
  QTextLayout::FormatRange range;
  range.start = start;
  range.length = n;
  range.format.setFont(font);
  aFormats << range;
  spans_.push_back(span);
  aText += part;
  return hasTab;
}

void TRichParagraphLayout::AddPictures(const std::shared_ptr<const TRichPicture>& aPicture, Integer aStart,
                                       QString& aPart, QFont& aFont) {
  const qreal w = PictureSide(aPicture->GoalWidth, aPicture->PixelWidth, aPicture->ScaleX);
  const qreal h = PictureSide(aPicture->GoalHeight, aPicture->PixelHeight, aPicture->ScaleY);
  for (Integer i = 0; i < aPart.size(); ++i) {
    if (aPart[i] != QChar(RichObjectCharacter)) continue;
    aPart[i] = QChar(kPictureStandIn);
    pictures_.push_back(TRichPictureBox{aStart + i, w, h, aPicture});
  }
  const qreal advance = Advance(aFont, QChar(kPictureStandIn));
  aFont.setLetterSpacing(QFont::AbsoluteSpacing, (w - advance) / QtScales().LetterSpacing);
}

void TRichParagraphLayout::ChooseOptions(const TRichParaFormat& aFormat, qreal aWidth, bool aHasTab) {
  const qreal leftX = std::max(0, aFormat.LeftIndent);
  const qreal firstX = std::max(0, aFormat.LeftIndent + aFormat.FirstIndent);
  firstOption_ = otherOption_ = BaseOption(aFormat.Alignment);
  if (!aHasTab) return;
  firstOption_.setTabs(TabsFrom(aFormat.Tabs, firstX, aWidth));
  otherOption_.setTabs(TabsFrom(aFormat.Tabs, leftX, aWidth));
  firstOption_.setTabStopDistance(kDefaultTab / QtScales().Tabs);
  otherOption_.setTabStopDistance(kDefaultTab / QtScales().Tabs);
  optionsDiffer_ = firstX != leftX;
}

void TRichParagraphLayout::BreakLines(const TRichParaFormat& aFormat, qreal aWidth) {
  const qreal leftX = std::max(0, aFormat.LeftIndent);
  const qreal firstX = std::max(0, aFormat.LeftIndent + aFormat.FirstIndent);
  const qreal right = std::max(0, aFormat.RightIndent);
  layout_->beginLayout();
  for (Integer k = 0;; ++k) {
    SelectLineOption(k);
    QTextLine line = layout_->createLine();
    if (!line.isValid()) break;
    TRichLine info;
    info.X = k == 0 ? firstX : leftX;
    line.setLineWidth(std::max<qreal>(1, aWidth - info.X - right));
    line.setPosition(QPointF(0, 0));
    info.Start = line.textStart();
    info.Length = line.textLength();
    qreal ascent = line.ascent();
    const qreal descent = line.descent();
    for (const TRichPictureBox& box : pictures_)
      if (box.Offset >= info.Start && box.Offset < info.Start + info.Length) ascent = std::max(ascent, box.Height);
    info.Height = LineHeight(aFormat, ascent + descent);
    // Extra or missing height is taken above the text.
    info.Baseline = info.Height - descent;
    lines_.push_back(info);
  }
  layout_->endLayout();
}

void TRichParagraphLayout::SelectLineOption(Integer aLine) const {
  if (!optionsDiffer_) return;
  const Integer want = aLine == 0 ? 0 : 1;
  if (optionLine_ == want) return;
  layout_->setTextOption(want == 0 ? firstOption_ : otherOption_);
  optionLine_ = want;
}

QImage TRichParagraphLayout::PictureImage(const TRichPictureBox& aBox) const {
  const auto found = images_.find(aBox.Picture.get());
  if (found != images_.end()) return found->second;
  QImage image;
  const std::string& data = aBox.Picture->Data;
  image.loadFromData(reinterpret_cast<const uchar*>(data.data()), static_cast<int>(data.size()),
                     aBox.Picture->Kind == TRichPictureKind::Jpeg ? "JPEG" : "PNG");
  images_.emplace(aBox.Picture.get(), image);
  return image;
}

void TRichParagraphLayout::AddLine(TDrawList& aList, Integer aLine, qreal aTop, Integer aFrom, Integer aTo) const {
  const TRichLine& info = lines_[aLine];
  Integer from = std::max(aFrom, info.Start);
  Integer to = std::min(aTo, info.Start + info.Length);
  // A range never starts or ends inside a character's surrogate pair.
  const QString& text = layout_->text();
  const auto insidePair = [&text](Integer aAt) {
    return aAt > 0 && aAt < text.size() && text[aAt].isLowSurrogate() && text[aAt - 1].isHighSurrogate();
  };
  if (insidePair(from)) --from;
  if (insidePair(to)) ++to;
  if (from >= to) return;
  SelectLineOption(aLine);
  const QTextLine line = layout_->lineAt(aLine);
  const QPointF origin(info.X, aTop + info.Baseline - line.ascent());
  for (const TSpan& span : spans_) {
    const Integer s = std::max(from, span.Start);
    const Integer e = std::min(to, span.Start + span.Length);
    if (s >= e) continue;
    if (span.Picture) {
      for (const TRichPictureBox& box : pictures_) {
        if (box.Offset < s || box.Offset >= e) continue;
        const QImage image = PictureImage(box);
        if (image.isNull() || box.Width <= 0 || box.Height <= 0) continue;
        const qreal x = info.X + line.cursorToX(box.Offset);
        aList.Images.push_back({QRectF(x, aTop + info.Baseline - box.Height, box.Width, box.Height), image});
      }
      continue;
    }
    if (span.BackColor != RichAutoColor) {
      const qreal x0 = line.cursorToX(s), x1 = line.cursorToX(e);
      aList.Fills.push_back({QRectF(info.X + std::min(x0, x1), aTop, std::abs(x1 - x0), info.Height),
                             ColorOf(span.BackColor)});
    }
    const QColor color = ColorOf(span.TextColor);
    for (const QGlyphRun& run : line.glyphRuns(s, e - s)) {
      // A run without a usable font or without glyphs has nothing to draw
      // (and the painter does not expect one).
      if (!run.rawFont().isValid() || run.glyphIndexes().isEmpty() ||
          run.glyphIndexes().size() != run.positions().size())
        continue;
      aList.Glyphs.push_back({origin, run, color});
    }
  }
}

// ---- the cache --------------------------------------------------------------------------------

TRichTextLayoutCache::TRichTextLayoutCache() : impl_(std::make_unique<TImpl>()) {}

TRichTextLayoutCache::~TRichTextLayoutCache() = default;

void TRichTextLayoutCache::TImpl::Prepare(const TRichModel& aModel) {
  if (!Starts.empty()) return;
  Starts.reserve(aModel.Paragraphs.size());
  Integer start = 0;
  for (const TRichParagraph& p : aModel.Paragraphs) {
    Starts.push_back(start);
    start += RichParagraphLength(p) + 1;
  }
  Length = std::max(0, start - 1);
}

Integer TRichTextLayoutCache::TImpl::ParagraphAt(Integer aPos) const {
  const auto after = std::upper_bound(Starts.begin(), Starts.end(), aPos);
  return std::max<Integer>(0, static_cast<Integer>(after - Starts.begin()) - 1);
}

Integer TRichTextLayoutCache::TImpl::TMetrics::LineAt(Integer aOffset) const {
  const auto after = std::upper_bound(Lines.begin(), Lines.end(), aOffset,
                                      [](Integer offset, const TRichLine& line) { return offset < line.Start; });
  return std::max<Integer>(0, static_cast<Integer>(after - Lines.begin()) - 1);
}

TRichTextLayoutCache::TImpl::TWidth& TRichTextLayoutCache::TImpl::WidthOf(const TRichModel& aModel, Integer aWidth) {
  auto found = std::find_if(Widths.begin(), Widths.end(), [&](const TWidth& w) { return w.Width == aWidth; });
  if (found == Widths.end()) {
    if (Widths.size() >= MaxWidths) Widths.erase(Widths.begin());
    Widths.push_back(TWidth{aWidth, {}, {}, {}});
    Widths.back().Metrics.resize(aModel.Paragraphs.size());
    Widths.back().Paragraphs.resize(aModel.Paragraphs.size());
  } else if (found + 1 != Widths.end()) {
    std::rotate(found, found + 1, Widths.end());
  }
  return Widths.back();
}

const TRichTextLayoutCache::TImpl::TMetrics& TRichTextLayoutCache::TImpl::Metrics(const TRichModel& aModel,
                                                                                  Integer aWidth, Integer aIndex) {
  TWidth& width = WidthOf(aModel, aWidth);
  if (!width.Metrics[aIndex]) {
    const auto paragraph = Paragraph(aModel, aWidth, aIndex);
    width.Metrics[aIndex] =
        std::make_shared<const TMetrics>(TMetrics{paragraph->Lines(), paragraph->SpaceBefore(), paragraph->SpaceAfter()});
  }
  return *width.Metrics[aIndex];
}

std::shared_ptr<const TRichParagraphLayout> TRichTextLayoutCache::TImpl::Paragraph(const TRichModel& aModel,
                                                                                   Integer aWidth, Integer aIndex) {
  TWidth& width = WidthOf(aModel, aWidth);
  auto& slot = width.Paragraphs[aIndex];
  if (!slot) {
    slot = std::make_shared<const TRichParagraphLayout>(aModel.Paragraphs[aIndex], aWidth);
    width.Kept.push_back(aIndex);
    if (width.Kept.size() > MaxParagraphs) {
      width.Paragraphs[width.Kept.front()].reset();
      width.Kept.pop_front();
    }
  }
  return slot;
}

// ---- FormatRange -----------------------------------------------------------------------------

Integer TRichTextDocument::FormatRange(TCanvas* aDC, bool aRender, Integer aFirst, Integer aLast, const TRect& aRect,
                                       TCanvas* /*aTargetDC*/, bool aAtLeastOneLine) const {
  if (!layout_) layout_ = std::make_unique<TRichTextLayoutCache>();
  TRichTextLayoutCache::TImpl& cache = layout_->Impl();
  cache.Prepare(model_);
  const Integer length = cache.Length;
  const Integer end = aLast < 0 || aLast >= length ? length : aLast + 1;
  Integer pos = std::clamp(aFirst, 0, length);
  if (pos >= end) return pos;
  EnsureGuiSystem();

  const Integer width =
      static_cast<Integer>(std::clamp<Int64>(Int64{aRect.Right} - aRect.Left, 0, std::numeric_limits<Integer>::max()));
  const qreal height = qreal(Int64{aRect.Bottom} - aRect.Top);
  TRichParagraphLayout::TDrawList draw;
  const bool render = aRender && aDC;
  bool placed = false;
  qreal y = 0;
  Integer index = cache.ParagraphAt(pos);
  const Integer count = static_cast<Integer>(model_.Paragraphs.size());
  bool full = false;
  while (!full && pos < end && index < count) {
    const Integer paraStart = cache.Starts[index];
    const Integer paraLength = RichParagraphLength(model_.Paragraphs[index]);
    // Measuring needs the lines only; drawing the layout too.
    const TRichTextLayoutCache::TImpl::TMetrics& metrics = cache.Metrics(model_, width, index);
    const auto paragraph = render ? cache.Paragraph(model_, width, index) : nullptr;
    const std::vector<TRichLine>& lines = metrics.Lines;
    for (Integer k = metrics.LineAt(pos - paraStart); k < static_cast<Integer>(lines.size()); ++k) {
      const TRichLine& line = lines[k];
      const qreal top = y + (k == 0 ? metrics.SpaceBefore : 0);
      const qreal bottom = top + line.Height;
      // The lines placed so far are drawn, the rest waits for the next
      // rectangle.
      if (bottom > height + kFitTolerance && !(aAtLeastOneLine && !placed)) {
        full = true;
        break;
      }
      if (render) paragraph->AddLine(draw, k, top, pos - paraStart, end - paraStart);
      placed = true;
      y = bottom;
      const bool lastLine = k + 1 == static_cast<Integer>(lines.size());
      if (lastLine) y += metrics.SpaceAfter;
      // The last line takes the paragraph break with it.
      pos = lastLine ? paraStart + paraLength + 1 : paraStart + line.Start + line.Length;
      if (pos >= end) break;
    }
    ++index;
  }
  pos = std::min(pos, end);

  if (render && !(draw.Fills.empty() && draw.Images.empty() && draw.Glyphs.empty())) {
    // Twips to the pixels of the device drawn on.
    const qreal dpiX = aDC->GetDeviceCaps(LOGPIXELSX), dpiY = aDC->GetDeviceCaps(LOGPIXELSY);
    const qreal sx = dpiX / kTwipsPerInch, sy = dpiY / kTwipsPerInch;
    const QPointF offset(aRect.Left * sx, aRect.Top * sy);
    // A first line forced into a rectangle too short for it is cut at the
    // rectangle's bottom rather than drawn over what lies below.
    const QRectF clip(offset, QSizeF(qreal(width) * sx, std::max<qreal>(0, height) * sy));
    auto list = std::make_shared<const TRichParagraphLayout::TDrawList>(std::move(draw));
    CanvasPaint(*aDC, [list, offset, clip, sx, sy](QPainter& p) {
      p.setClipRect(clip, Qt::IntersectClip);
      p.translate(offset);
      p.scale(sx, sy);
      PrepareText(p);
      for (const auto& fill : list->Fills) p.fillRect(fill.Box, fill.Color);
      p.setRenderHint(QPainter::SmoothPixmapTransform, true);
      for (const auto& image : list->Images) p.drawImage(image.Box, image.Image);
      for (const auto& glyphs : list->Glyphs) {
        p.setPen(glyphs.Color);
        p.drawGlyphRun(glyphs.Origin, glyphs.Run);
      }
    });
  }
  return pos;
}
