// Laying out ranges of a rich-text document into rectangles: what fits,
// where the ink lands, and the cache of laid-out paragraphs.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <algorithm>
#include <iostream>
#include <malloc.h>
#include <memory>
#include <string>

#include "platform/graphics/Bitmaps.h"
#include "platform/graphics/GuiSystem.h"
#include "platform/internal/CanvasQt.h"
#include "platform/richtext/RichText.h"
#include "tests/platform/AllocationCount.h"

namespace {

// A white page of a given resolution with a canvas over it.
class TPage {
 public:
  TPage(int aDpi, int aWidth, int aHeight) : image_(aWidth, aHeight, QImage::Format_RGB32) {
    const int dotsPerMeter = qRound(aDpi / 0.0254);
    image_.setDotsPerMeterX(dotsPerMeter);
    image_.setDotsPerMeterY(dotsPerMeter);
    image_.fill(Qt::white);
    SetCanvasTarget(canvas_, MakeDeviceTarget(&image_));
  }
  ~TPage() { SetCanvasTarget(canvas_, nullptr); }
  TCanvas* Canvas() { return &canvas_; }
  const QImage& Image() const { return image_; }

 private:
  QImage image_;
  TCanvas canvas_;
};

// A white bitmap, at the screen's resolution.
std::unique_ptr<TBitmap> ScreenBitmap(int aWidth, int aHeight) {
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetPixelFormat(pf24bit);
  bitmap->SetSize(aWidth, aHeight);
  return bitmap;
}

bool IsInk(const QColor& aColor) { return std::min({aColor.red(), aColor.green(), aColor.blue()}) < 160; }
bool IsRed(const QColor& aColor) { return aColor.red() > 200 && aColor.green() < 80 && aColor.blue() < 80; }

// The box of the pixels darker than light grey (or red ones, when asked),
// empty when there are none.
QRect InkBox(const QImage& aImage, bool aRed = false) {
  QRect box;
  for (int y = 0; y < aImage.height(); ++y)
    for (int x = 0; x < aImage.width(); ++x) {
      const QColor c = aImage.pixelColor(x, y);
      if (aRed ? IsRed(c) : IsInk(c)) box |= QRect(x, y, 1, 1);
    }
  return box;
}

int InkCount(const QImage& aImage) {
  int n = 0;
  for (int y = 0; y < aImage.height(); ++y)
    for (int x = 0; x < aImage.width(); ++x) n += IsInk(aImage.pixelColor(x, y));
  return n;
}

// One paragraph per '\r' of aText, each one run of aFormat.
TRichModel TextModel(const std::u16string& aText, const TRichCharFormat& aFormat = {},
                     const TRichParaFormat& aPara = {}) {
  TRichModel model;
  model.Paragraphs.clear();
  size_t start = 0;
  for (;;) {
    const size_t end = aText.find(RichParagraphBreak, start);
    TRichParagraph paragraph;
    paragraph.Format = aPara;
    paragraph.MarkFormat = aFormat;
    const std::u16string part = aText.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
    if (!part.empty()) paragraph.Runs.push_back(TRichRun{part, aFormat, nullptr});
    model.Paragraphs.push_back(paragraph);
    if (end == std::u16string::npos) break;
    start = end + 1;
  }
  return model;
}

TRichTextDocument Document(const TRichModel& aModel) {
  TRichTextDocument document;
  document.SetModel(aModel);
  return document;
}

// Words of five characters ("word " and so on), aCount of them.
std::u16string Words(int aCount) {
  static const char16_t* const kWords[] = {u"able ", u"bold ", u"cold ", u"dark ", u"even ", u"fine ", u"gold "};
  std::u16string text;
  for (int i = 0; i < aCount; ++i) text += kWords[i % 7];
  return text;
}

// An inch is 1440 twips.
constexpr Integer kInch = 1440;

class RichTextLayout : public ::testing::Test {
 protected:
  void SetUp() override { EnsureGuiSystem(); }
  // The 600 dpi device text is measured for.
  TPage printer_{600, 8, 8};
};

TEST_F(RichTextLayout, PagesCoverEveryCharacterOnceEachEndingAtALineEnd) {
  std::u16string text;
  for (int i = 0; i < 30; ++i) text += Words(5 + i % 11) + u"\r";
  text += Words(12);
  const TRichTextDocument document = Document(TextModel(text));
  const Integer length = document.GetTextLength();
  const TRect page = Rect(0, 0, 3 * kInch, 2 * kInch);
  std::vector<Integer> starts;
  for (Integer first = 0; first < length;) {
    starts.push_back(first);
    ASSERT_LT(starts.size(), 50u);
    const Integer next = document.FormatRange(nullptr, false, first, -1, page, printer_.Canvas());
    ASSERT_GT(next, first);
    ASSERT_LE(next, length);
    // A page ends after a blank of the wrap or a paragraph break.
    if (next < length) {
      EXPECT_TRUE(text[next - 1] == u' ' || text[next - 1] == u'\r') << next;
    }
    // The page's range alone fits the page whole.
    EXPECT_EQ(document.FormatRange(nullptr, false, first, next - 1, page, printer_.Canvas()), next);
    first = next;
  }
  EXPECT_GE(starts.size(), 3u);
}

TEST_F(RichTextLayout, ARangeDrawsTheLinesOfItsCharactersOnly) {
  // Two words a line: the first ten characters are the first line.
  const TRichTextDocument document = Document(TextModel(Words(20)));
  ASSERT_EQ(document.GetTextLength(), 100);
  const TRect box = Rect(0, 0, 1100, 4 * kInch);
  // Drawn on screen bitmaps (96 dpi), measured for the printer.
  const auto whole = ScreenBitmap(200, 400), first = ScreenBitmap(200, 400);
  EXPECT_EQ(document.FormatRange(whole->GetCanvas(), true, 0, -1, box, printer_.Canvas()), 100);
  EXPECT_EQ(document.FormatRange(first->GetCanvas(), true, 0, 9, box, printer_.Canvas()), 10);
  const QRect all = InkBox(BitmapImage(*whole)), line = InkBox(BitmapImage(*first));
  ASSERT_FALSE(line.isEmpty());
  // 10 lines of 10-point text against one: under 20 px at 96 dpi.
  EXPECT_GT(all.height(), 120);
  EXPECT_LT(line.bottom(), 20);
  EXPECT_EQ(line.top(), all.top());
}

TEST_F(RichTextLayout, TheRectanglesLeftEdgeInTwipsPlacesTheInkExactly) {
  const TRichTextDocument document = Document(TextModel(u"Left edge"));
  TPage atZero(600, 2400, 200), atInch(600, 2400, 200);
  document.FormatRange(atZero.Canvas(), true, 0, -1, Rect(0, 0, 2 * kInch, 300), printer_.Canvas());
  document.FormatRange(atInch.Canvas(), true, 0, -1, Rect(kInch, 0, 3 * kInch, 300), printer_.Canvas());
  const QRect a = InkBox(atZero.Image()), b = InkBox(atInch.Image());
  ASSERT_FALSE(a.isEmpty());
  EXPECT_EQ(b.left() - a.left(), 600);
  EXPECT_EQ(b.top(), a.top());
}

TEST_F(RichTextLayout, BiggerFontsFitFewerCharacters) {
  Integer previous = 1 << 30;
  for (Integer halfPoints : {16, 20, 28, 40, 72}) {
    TRichCharFormat format;
    format.HalfPoints = halfPoints;
    const TRichTextDocument document = Document(TextModel(Words(200), format));
    const Integer fitted =
        document.FormatRange(nullptr, false, 0, -1, Rect(0, 0, 2 * kInch, kInch), printer_.Canvas());
    EXPECT_GT(fitted, 0) << halfPoints;
    EXPECT_LT(fitted, previous) << halfPoints;
    previous = fitted;
  }
}

TEST_F(RichTextLayout, AlignmentPlacesTheInk) {
  // At 600 dpi a 2-inch rectangle is 1200 px wide.
  struct Case {
    TRichAlignment alignment;
    int left;   // where the ink starts, within 40 px
    int right;  // where it ends
  };
  const std::vector<Case> cases = {
      {TRichAlignment::Left, 0, -1}, {TRichAlignment::Right, -1, 1200}, {TRichAlignment::Center, -2, -2}};
  for (const Case& c : cases) {
    TRichParaFormat para;
    para.Alignment = c.alignment;
    const TRichTextDocument document = Document(TextModel(u"Mid", {}, para));
    TPage page(600, 1300, 200);
    document.FormatRange(page.Canvas(), true, 0, -1, Rect(0, 0, 2 * kInch, 300), printer_.Canvas());
    const QRect ink = InkBox(page.Image());
    ASSERT_FALSE(ink.isEmpty());
    if (c.left >= 0) {
      EXPECT_NEAR(ink.left(), c.left, 40) << int(c.alignment);
    }
    if (c.right >= 0) {
      EXPECT_NEAR(ink.right(), c.right, 40) << int(c.alignment);
    }
    if (c.left == -2) {
      EXPECT_NEAR((ink.left() + ink.right()) / 2, 600, 20);
    }
  }
  // Justified: a wrapped line spans the width, the paragraph's last does not.
  TRichParaFormat para;
  para.Alignment = TRichAlignment::Justify;
  const TRichTextDocument document = Document(TextModel(Words(7), {}, para));
  TPage page(600, 1300, 600);
  document.FormatRange(page.Canvas(), true, 0, -1, Rect(0, 0, 2 * kInch, kInch), printer_.Canvas());
  const QRect all = InkBox(page.Image());
  const QRect firstLine = InkBox(page.Image().copy(0, 0, 1300, all.top() + 60));
  EXPECT_NEAR(firstLine.right(), 1199, 15);
  EXPECT_LT(all.height(), 300);  // two lines
  const QRect lastLine = InkBox(page.Image().copy(0, all.bottom() - 40, 1300, 41));
  EXPECT_LT(lastLine.right(), 1000);
}

TEST_F(RichTextLayout, ParagraphFormatsMoveTheInk) {
  struct Case {
    const char* what;
    TRichParaFormat para;
    int dx;  // ink's left and top against plain text, in 600 dpi pixels
    int dy;
  };
  TRichParaFormat indent, spaceBefore, tab;
  indent.LeftIndent = 720;
  spaceBefore.SpaceBefore = kInch;
  const std::vector<Case> cases = {{"left indent", indent, 300, 0}, {"space before", spaceBefore, 0, 600}};
  TPage plain(600, 1300, 1000);
  const TRect box = Rect(0, 0, 2 * kInch, 2 * kInch);
  Document(TextModel(u"Text")).FormatRange(plain.Canvas(), true, 0, -1, box, printer_.Canvas());
  const QRect base = InkBox(plain.Image());
  for (const Case& c : cases) {
    TPage page(600, 1300, 1000);
    Document(TextModel(u"Text", {}, c.para)).FormatRange(page.Canvas(), true, 0, -1, box, printer_.Canvas());
    const QRect ink = InkBox(page.Image());
    EXPECT_EQ(ink.left() - base.left(), c.dx) << c.what;
    EXPECT_EQ(ink.top() - base.top(), c.dy) << c.what;
  }
}

TEST_F(RichTextLayout, TabsStopAtTheirPositionsFromTheMargin) {
  struct Case {
    const char* what;
    std::vector<Integer> tabs;
    Integer leftIndent;
    Integer firstIndent;
    int x;  // where "T" after the tab starts, 600 dpi pixels
  };
  const std::vector<Case> cases = {
      {"explicit", {1440}, 0, 0, 600},
      {"default every half inch", {}, 0, 0, 300},
      {"hanging indent to the left indent", {720}, 720, -720, 300},
  };
  for (const Case& c : cases) {
    TRichParaFormat para;
    para.Tabs = c.tabs;
    para.LeftIndent = c.leftIndent;
    para.FirstIndent = c.firstIndent;
    const TRichTextDocument document = Document(TextModel(u".\tT", {}, para));
    TPage page(600, 1300, 200);
    document.FormatRange(page.Canvas(), true, 2, -1, Rect(0, 0, 2 * kInch, 300), printer_.Canvas());
    const QRect ink = InkBox(page.Image());
    ASSERT_FALSE(ink.isEmpty()) << c.what;
    EXPECT_NEAR(ink.left(), c.x, 8) << c.what;
  }
}

TEST_F(RichTextLayout, LineSpacingSetsTheDistanceOfLines) {
  // "a", a line break, "b": the second line's top against the first's.
  struct Case {
    Integer spacing;
    bool multiple;
    double step;  // twips from line to line; 0: the font's own
  };
  const std::vector<Case> cases = {{-720, false, 720}, {1440, false, 1440}, {480, true, 0}};
  const std::u16string text = u"H\vH";
  const Integer single = Document(TextModel(text)).FormatRange(nullptr, false, 0, -1, Rect(0, 0, kInch, 240),
                                                               printer_.Canvas());
  EXPECT_EQ(single, 2);  // one 10-point line fits into 240 twips, the line break with it
  for (const Case& c : cases) {
    TRichParaFormat para;
    para.LineSpacing = c.spacing;
    para.LineSpacingMultiple = c.multiple;
    const TRichTextDocument document = Document(TextModel(text, {}, para));
    TPage page(600, 700, 1300);
    document.FormatRange(page.Canvas(), true, 0, -1, Rect(0, 0, kInch, 2 * kInch), printer_.Canvas());
    TPage firstOnly(600, 700, 1300);
    document.FormatRange(firstOnly.Canvas(), true, 0, 0, Rect(0, 0, kInch, 2 * kInch), printer_.Canvas());
    const int distance = InkBox(page.Image()).bottom() - InkBox(firstOnly.Image()).bottom();
    // Double spacing of 10-point Arial: twice its 223-twip line.
    const double step = c.step > 0 ? c.step : 2 * 223.4;
    EXPECT_NEAR(distance, step * 600 / 1440, 2) << c.spacing;
  }
}

TEST_F(RichTextLayout, CharacterFormatsShowInTheInk) {
  const TRect box = Rect(0, 0, 2 * kInch, kInch);
  auto draw = [&](const TRichCharFormat& aFormat) {
    auto page = std::make_unique<TPage>(600, 1300, 700);
    Document(TextModel(u"HiH iH", aFormat)).FormatRange(page->Canvas(), true, 0, -1, box, printer_.Canvas());
    return page;
  };
  const auto plain = draw({});
  const QRect base = InkBox(plain->Image());
  const int baseCount = InkCount(plain->Image());
  ASSERT_FALSE(base.isEmpty());

  TRichCharFormat red;
  red.TextColor = 0x0000FF;
  const QRect redBox = InkBox(draw(red)->Image(), true);
  EXPECT_NEAR(redBox.left(), base.left(), 1);
  EXPECT_NEAR(redBox.right(), base.right(), 1);
  EXPECT_NEAR(redBox.top(), base.top(), 1);
  EXPECT_NEAR(redBox.bottom(), base.bottom(), 1);

  TRichCharFormat back;
  back.BackColor = 0xFF0000;
  const auto onBlue = draw(back);
  QRect blue;
  for (int y = 0; y < 700; ++y)
    for (int x = 0; x < 1300; ++x)
      if (onBlue->Image().pixelColor(x, y) == QColor(Qt::blue)) blue |= QRect(x, y, 1, 1);
  // The line's box: 10-point Arial is 223 twips high, 93 px at 600 dpi.
  EXPECT_LE(blue.top(), base.top() - 5);
  EXPECT_GE(blue.bottom(), base.bottom() + 5);
  EXPECT_NEAR(blue.height(), 93, 1);
  EXPECT_LE(blue.left(), base.left());

  TRichCharFormat underline;
  underline.Underline = true;
  const auto underlined = draw(underline);
  EXPECT_GT(InkBox(underlined->Image()).bottom(), base.bottom() + 2);

  TRichCharFormat strike;
  strike.StrikeOut = true;
  const auto struck = draw(strike);
  EXPECT_EQ(InkBox(struck->Image()).bottom(), base.bottom());
  EXPECT_GT(InkCount(struck->Image()), baseCount + 200);

  TRichCharFormat bold;
  bold.Bold = true;
  EXPECT_GT(InkCount(draw(bold)->Image()), baseCount * 5 / 4);
}

TEST_F(RichTextLayout, APictureTakesItsBox) {
  QImage red(4, 4, QImage::Format_RGB32);
  red.fill(Qt::red);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  red.save(&buffer, "PNG");
  auto picture = std::make_shared<TRichPicture>();
  picture->Data = png.toStdString();
  picture->PixelWidth = picture->PixelHeight = 4;
  picture->GoalWidth = 2 * kInch;
  picture->GoalHeight = kInch;
  picture->ScaleX = 50;  // shown one inch square
  TRichModel model = TextModel(u"a");
  model.Paragraphs[0].Runs.push_back(TRichRun{std::u16string(1, RichObjectCharacter), {}, picture});
  model.Paragraphs[0].Runs.push_back(TRichRun{u"b", {}, nullptr});
  const TRichTextDocument document = Document(model);
  TPage page(600, 1300, 1000);
  EXPECT_EQ(document.FormatRange(page.Canvas(), true, 0, -1, Rect(0, 0, 2 * kInch, 2 * kInch), printer_.Canvas()),
            3);
  const QRect box = InkBox(page.Image(), true);
  EXPECT_NEAR(box.width(), 600, 2);
  EXPECT_NEAR(box.height(), 600, 2);
  EXPECT_NEAR(box.top(), 0, 2);
  // Text stands on the picture's bottom line; "b" follows it.
  const QRect all = InkBox(page.Image());
  EXPECT_GT(all.right(), box.right() + 10);
  EXPECT_NEAR(all.bottom(), box.bottom() + 1, 2);
  // A rectangle lower than the picture takes nothing.
  EXPECT_EQ(document.FormatRange(nullptr, false, 0, -1, Rect(0, 0, 2 * kInch, kInch - 10), printer_.Canvas()), 0);
}

TEST_F(RichTextLayout, TheAnswerNeverPassesTheRangeOrTheText) {
  const TRichTextDocument document = Document(TextModel(u"ab\rcd\ref"));
  const Integer length = document.GetTextLength();
  ASSERT_EQ(length, 8);
  struct Case {
    Integer first, last, answer;
  };
  const std::vector<Case> cases = {{0, -1, 8}, {0, 8, 8},   {0, 100, 8}, {3, -1, 8},  {0, 1, 2},
                                   {0, 2, 3},  {0, 3, 4},   {8, -1, 8},  {20, -1, 8}, {-5, 1, 2},
                                   {5, 3, 5},  {7, 7, 8}};
  for (const Case& c : cases)
    EXPECT_EQ(document.FormatRange(nullptr, false, c.first, c.last, Rect(0, 0, kInch, kInch), printer_.Canvas()),
              c.answer)
        << c.first << ".." << c.last;
}

TEST_F(RichTextLayout, ALastCharacterInsideALineEndsTheDrawing) {
  const TRichTextDocument document = Document(TextModel(u"hello world"));
  TPage whole(600, 1300, 200), part(600, 1300, 200);
  const TRect box = Rect(0, 0, 2 * kInch, 300);
  EXPECT_EQ(document.FormatRange(whole.Canvas(), true, 0, -1, box, printer_.Canvas()), 11);
  EXPECT_EQ(document.FormatRange(part.Canvas(), true, 0, 4, box, printer_.Canvas()), 5);
  const QRect all = InkBox(whole.Image()), hello = InkBox(part.Image());
  EXPECT_EQ(hello.left(), all.left());
  EXPECT_LT(hello.right(), all.left() + all.width() / 2);
}

TEST_F(RichTextLayout, AnEmptyDocumentPlacesNothing) {
  const TRichTextDocument document;
  TPage page(600, 200, 200);
  EXPECT_EQ(document.FormatRange(page.Canvas(), true, 0, -1, Rect(0, 0, kInch, kInch), printer_.Canvas()), 0);
  EXPECT_TRUE(InkBox(page.Image()).isEmpty());
}

TEST_F(RichTextLayout, ARectangleLowerThanALineTakesItOnlyWhenAtLeastOneLineIsAsked) {
  const TRichTextDocument document = Document(TextModel(Words(40)));
  const TRect low = Rect(0, 0, 2 * kInch, 100);
  EXPECT_EQ(document.FormatRange(nullptr, false, 0, -1, low, printer_.Canvas()), 0);
  EXPECT_EQ(document.FormatRange(nullptr, false, 15, -1, low, printer_.Canvas()), 15);
  const Integer oneLine = document.FormatRange(nullptr, false, 0, -1, low, printer_.Canvas(), true);
  // The first line's end: what a rectangle one line high takes.
  EXPECT_EQ(oneLine, document.FormatRange(nullptr, false, 0, -1, Rect(0, 0, 2 * kInch, 240), printer_.Canvas()));
  EXPECT_GT(oneLine, 0);
  EXPECT_LT(oneLine, document.GetTextLength());
}

TEST_F(RichTextLayout, MeasuringAgainAnswersTheSameAndAChangedDocumentIsSeen) {
  TRichTextDocument document = Document(TextModel(Words(300)));
  const TRect page = Rect(0, 0, 2 * kInch, kInch);
  const Integer first = document.FormatRange(nullptr, false, 0, -1, page, printer_.Canvas());
  // Another width in between, then the first one again.
  document.FormatRange(nullptr, false, 0, -1, Rect(0, 0, 3 * kInch, kInch), printer_.Canvas());
  EXPECT_EQ(document.FormatRange(nullptr, false, 0, -1, page, printer_.Canvas()), first);
  TRichCharFormat big;
  big.HalfPoints = 40;
  document.SetModel(TextModel(Words(300), big));
  EXPECT_LT(document.FormatRange(nullptr, false, 0, -1, page, printer_.Canvas()), first);
}

TEST_F(RichTextLayout, ARangeRecordedIntoAMetafileShowsScaledOnTheScreen) {
  const TRichTextDocument document = Document(TextModel(Words(12)));
  const TRect box = Rect(0, 0, 2 * kInch, kInch);
  TPage direct(600, 1200, 600);
  document.FormatRange(direct.Canvas(), true, 0, -1, box, printer_.Canvas());
  TMetafile metafile;
  {
    TMetafileCanvas recorder(&metafile, 600, 600);
    document.FormatRange(&recorder, true, 0, -1, box, printer_.Canvas());
  }
  metafile.SetWidth(192);
  metafile.SetHeight(96);
  const auto screen = ScreenBitmap(192, 96);
  screen->GetCanvas()->StretchDraw(Rect(0, 0, 192, 96), &metafile);
  const QRect big = InkBox(direct.Image()), small = InkBox(BitmapImage(*screen));
  ASSERT_FALSE(small.isEmpty());
  EXPECT_NEAR(small.left(), big.left() * 96 / 600, 2);
  EXPECT_NEAR(small.top(), big.top() * 96 / 600, 2);
  EXPECT_NEAR(small.right(), big.right() * 96 / 600, 2);
  EXPECT_NEAR(small.bottom(), big.bottom() * 96 / 600, 2);
}

// Measuring a later page costs no more than an earlier one: each call lays
// out the paragraphs of its page, found by position, never walking from the
// start of the text; a second run takes them from the cache. Work is counted
// as blocks allocated (laying out a paragraph allocates its lines).
// bench/RichTextScalingBench compares the time with Qt's document.
TEST_F(RichTextLayout, AHundredPagesMeasurePageAfterPageInLinearWork) {
  std::u16string text;
  // 25 lines of 3 inches a page, over 100 pages.
  for (int i = 0; i < 1600; ++i) text += Words(8 + i % 9) + u"\r";
  const TRichTextDocument document = Document(TextModel(text));
  const TRect page = Rect(0, 0, 3 * kInch, 4 * kInch);
  std::vector<unsigned long long> work;
  for (Integer first = 0; first < document.GetTextLength();) {
    work.push_back(testalloc::During(
        [&] { first = document.FormatRange(nullptr, false, first, -1, page, printer_.Canvas()); }).Blocks);
    ASSERT_LT(work.size(), 1000u);
  }
  // Once more, from the paragraphs laid out the first time.
  Integer pages = 0;
  const unsigned long long again = testalloc::During([&] {
    for (Integer first = 0; first < document.GetTextLength(); ++pages)
      first = document.FormatRange(nullptr, false, first, -1, page, printer_.Canvas());
  }).Blocks;
  EXPECT_EQ(pages, static_cast<Integer>(work.size()));
  ASSERT_GE(work.size(), 100u);
  unsigned long long early = 0, late = 0, total = 0;
  for (size_t i = 5; i < 25; ++i) early += work[i];
  for (size_t i = work.size() - 21; i < work.size() - 1; ++i) late += work[i];
  for (const auto w : work) total += w;
  std::cout << work.size() << " pages measured with " << total << " blocks allocated, again with " << again << "\n";
  EXPECT_LT(late, 2 * early) << "blocks allocated measuring pages 6 to 25: " << early;
  EXPECT_LT(again, total / 10) << "the paragraphs laid out the first time are laid out again";
}

// Measured to its end, a long document keeps its paragraphs' lines, not
// the layouts of every page before (the heap the measuring leaves in use,
// per paragraph, is far below one paragraph's layout); and a page drawn
// again after that, its layouts made anew, looks as it did.
TEST_F(RichTextLayout, MeasuringALongDocumentHoldsItsLinesNotEveryPagesLayouts) {
  std::u16string text;
  for (int i = 0; i < 2000; ++i) text += Words(8 + i % 9) + u"\r";
  const TRichTextDocument document = Document(TextModel(text));
  const TRect page = Rect(0, 0, 3 * kInch, 4 * kInch);
  TPage before(600, 3 * 600, 4 * 600);
  document.FormatRange(before.Canvas(), true, 0, -1, page, printer_.Canvas());
  // The first page drawn again at once takes its layouts from the cache.
  TPage cached(600, 3 * 600, 4 * 600);
  const unsigned long long fromCache = testalloc::During([&] {
    document.FormatRange(cached.Canvas(), true, 0, -1, page, printer_.Canvas());
  }).Blocks;
  const size_t held = mallinfo2().uordblks;
  Integer pages = 0;
  for (Integer first = 0; first < document.GetTextLength(); ++pages)
    first = document.FormatRange(nullptr, false, first, -1, page, printer_.Canvas());
  ASSERT_GE(pages, 100);
  const size_t grown = mallinfo2().uordblks - std::min<size_t>(held, mallinfo2().uordblks);
  EXPECT_LT(grown / 2000, 1000u) << grown << " bytes more in use after measuring 2,000 paragraphs";
  // After the whole document its layouts are made anew (the heap check above
  // measures nothing where a sanitizer keeps the heap: this count does).
  TPage after(600, 3 * 600, 4 * 600);
  const unsigned long long remade = testalloc::During([&] {
    document.FormatRange(after.Canvas(), true, 0, -1, page, printer_.Canvas());
  }).Blocks;
  EXPECT_GT(remade, fromCache * 3 / 2) << "drawn from the cache with " << fromCache << " blocks";
  EXPECT_EQ(after.Image(), before.Image());
}

}  // namespace
