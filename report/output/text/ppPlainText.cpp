// Plain text layout: the parser, the wrapper, tabbed measuring and writing,
// justification and the word functions.
#include "report/output/text/ppPlainText.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/core/Conversions.h"
#include "platform/core/ScopeGuard.h"
#include "platform/graphics/Bitmaps.h"
#include "report/model/types/ppUtilsUnits.h"

// ---- the printer's measuring canvas ----------------------------------------------------

namespace {

// The provider is asked with every text measured and set a handful of times:
// it is read without a lock. Every provider ever set stays alive (a reader
// may still be calling the one it read), so setting one is the only locked
// step.
struct TCanvasProviders {
  std::mutex lock;
  std::vector<std::unique_ptr<const TppPrinterCanvasFunc>> kept;
  // Points into an element of kept, or is null when no provider is set. Each function sits in its
  // own heap allocation, so the address stays good when the vector grows.
  std::atomic<const TppPrinterCanvasFunc*> current{nullptr};
};

TCanvasProviders& CanvasProviders() {
  static TCanvasProviders providers;
  return providers;
}

}  // namespace

// An empty function switches printer measuring off: current becomes null, while the functions set
// earlier stay in kept for readers still inside them.
void ppSetPrinterCanvasProvider(TppPrinterCanvasFunc aFunc) {
  TCanvasProviders& providers = CanvasProviders();
  std::lock_guard<std::mutex> g(providers.lock);
  const TppPrinterCanvasFunc* provider = nullptr;
  if (aFunc) {
    providers.kept.push_back(std::make_unique<const TppPrinterCanvasFunc>(std::move(aFunc)));
    provider = providers.kept.back().get();
  }
  // The release store pairs with the acquire load in ppPrinterCanvas, so a thread that sees the
  // new pointer also sees the finished function behind it.
  providers.current.store(provider, std::memory_order_release);
}

// Answers nullptr without a printer or without a provider; TppMeasuringCanvas then measures on a
// bitmap at screen resolution.
TCanvas* ppPrinterCanvas(TObject* aPrinter) {
  if (!aPrinter) return nullptr;
  const TppPrinterCanvasFunc* provider = CanvasProviders().current.load(std::memory_order_acquire);
  return provider ? (*provider)(aPrinter) : nullptr;
}

// Takes one of two paths. With a printer canvas it locks the canvas, keeps a copy of its font and
// puts aFont on it until the destructor runs; otherwise it owns a private bitmap that needs
// neither lock nor restoring.
TppMeasuringCanvas::TppMeasuringCanvas(TObject* aPrinter, TFont* aFont) {
  canvas_ = ppPrinterCanvas(aPrinter);
  if (!canvas_) {
    bitmap_ = std::make_unique<TBitmap>();
    canvas_ = bitmap_->GetCanvas();
    canvas_->GetFont()->SetPixelsPerInch(ppScreenPixelsPerInch());
    if (aFont) canvas_->GetFont()->Assign(aFont);
    return;
  }
  // The shared measuring printer serves the main thread and a background
  // run at once: its canvas is held while this font is on it, and let go
  // again should taking it fail.
  canvas_->Lock();
  // Tells the handler whether savedFont_ holds the canvas's font yet. If making the copy fails,
  // the canvas font is still untouched and unlocking is enough.
  bool saved = false;
  try {
    savedFont_ = std::make_unique<TFont>();
    savedFont_->SetPixelsPerInch(canvas_->GetFont()->GetPixelsPerInch());
    savedFont_->Assign(canvas_->GetFont());
    saved = true;
    if (aFont) canvas_->GetFont()->Assign(aFont);
  } catch (...) {
    if (saved) canvas_->GetFont()->Assign(savedFont_.get());
    canvas_->Unlock();
    throw;
  }
  // Marks the printer path for the destructor. An exception in the constructor means the
  // destructor does not run, which is why the handler above restores and unlocks by itself.
  printer_ = aPrinter;
}

TppMeasuringCanvas::~TppMeasuringCanvas() {
  if (!printer_) return;
  // The font goes back before the lock is released, or a thread waiting for the canvas could save
  // this font as the canvas's own.
  canvas_->GetFont()->Assign(savedFont_.get());
  canvas_->Unlock();
}

Integer TppMeasuringCanvas::ToMM(Single aPixels, bool aVertical) const {
  return ppToMMThousandths(PixelUnits(), aVertical, printer_, aPixels);
}

Integer TppMeasuringCanvas::ToPixels(Integer aMicrons, bool aVertical) const {
  // Fractions of a pixel are cut off, so 12.9 pixels become 12.
  return static_cast<Integer>(Trunc(ppFromMMThousandths(aMicrons, PixelUnits(), aVertical, printer_)));
}

namespace {

// The length of the UTF-8 character starting at aText[aIndex] (a stray
// continuation byte counts as one character).
size_t CharLength(const std::string& aText, size_t aIndex) {
  // The first byte is stepped over without a look, so the answer is at least 1 and loops that
  // advance by it come to an end. The three bytes E2 82 AC give 3.
  size_t i = aIndex + 1;
  while (i < aText.size() && (static_cast<unsigned char>(aText[i]) & 0xC0) == 0x80) ++i;
  return i - aIndex;
}

bool IsParagraphMarkerAt(const std::string& aText, Integer aLength, Integer aIndex) {
  static const std::string marker = TppTextMarkups::ParagraphMarker();
  const Integer n = static_cast<Integer>(marker.size());
  // The marker must end within aLength, which may be shorter than the string itself.
  return aIndex + n <= aLength && aText.compare(static_cast<size_t>(aIndex), marker.size(), marker) == 0;
}

// The next tab stop beyond aX (pixels from the tab origin).
Integer NextTabStop(Integer aX, const std::vector<Integer>& aTabStops, Integer aDefaultWidth) {
  // A single stop is an interval that repeats: with 50, position 0 goes to 50, 50 to 100 and 120
  // to 150. A position exactly on a stop moves on to the next one.
  if (aTabStops.size() == 1 && aTabStops[0] > 0) return (aX / aTabStops[0] + 1) * aTabStops[0];
  // With several stops the first one in list order beyond aX wins, so they need to be in ascending
  // order. Past the last one the default width takes over.
  if (aTabStops.size() > 1)
    for (Integer stop : aTabStops)
      if (stop > aX) return stop;
  return (aX / aDefaultWidth + 1) * aDefaultWidth;
}

Integer DefaultTabWidth(TCanvas* aCanvas) {
  TTextMetric tm;
  aCanvas->GetTextMetrics(tm);
  // At least 1, because NextTabStop divides by it.
  return std::max<Integer>(1, 8 * tm.tmAveCharWidth);
}

// Walks a tabbed text from aX: pieces between tabs are measured (and drawn
// when aDraw), tabs jump to the next stop counted from aTabOrigin, blanks
// take their share of the justification. Answers the end position.
Integer WalkTabbedText(TCanvas* aCanvas, Integer aX, Integer aY, const std::string& aText,
                       const std::vector<Integer>& aTabStops, Integer aTabOrigin,
                       const TppTextJustification& aJustification, bool aDraw) {
  const bool justify = aJustification.BreakCount > 0;
  // The extra pixels are shared in whole numbers and the remainder goes one pixel at a time to the
  // first blanks: 10 over 3 blanks gives 4, 3, 3. A negative extra works the same way, as division
  // and remainder both take its sign: -10 gives -4, -3, -3.
  const Integer share = justify ? aJustification.BreakExtra / aJustification.BreakCount : 0;
  Integer rest = justify ? aJustification.BreakExtra % aJustification.BreakCount : 0;
  // The metrics are asked for just when there is a tab; without one the width is not used and 1
  // stands in.
  const Integer defaultWidth = aText.find('\t') == std::string::npos ? 1 : DefaultTabWidth(aCanvas);
  Integer x = aX;
  size_t start = 0;
  while (true) {
    const size_t tab = aText.find('\t', start);
    const std::string piece = aText.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
    // Without justification the piece goes out whole; with it, in runs that
    // end after each blank.
    size_t runStart = 0;
    while (runStart < piece.size()) {
      // Cutting after each blank lets the next word be drawn at an x that already includes the
      // blank's share.
      size_t runEnd = justify ? piece.find(' ', runStart) : std::string::npos;
      runEnd = runEnd == std::string::npos ? piece.size() : runEnd + 1;
      const std::string run = piece.substr(runStart, runEnd - runStart);
      if (aDraw) aCanvas->TextOut(x, aY, run);
      x += aCanvas->TextWidth(run);
      if (justify && run.back() == ' ') {
        x += share;
        if (rest > 0) {
          ++x;
          --rest;
        } else if (rest < 0) {
          --x;
          ++rest;
        }
      }
      runStart = runEnd;
    }
    if (tab == std::string::npos) break;
    // Stops count from the origin, so x is made relative and back again: origin 100, x 130 and a
    // stop every 50 give 150.
    x = aTabOrigin + NextTabStop(x - aTabOrigin, aTabStops, defaultWidth);
    start = tab + 1;
  }
  return x;
}

}  // namespace

// ---- parser ----------------------------------------------------------------------------

void TppPlainTextParser::SetText(const std::string& aText, Integer aLength) {
  text_ = aText;
  // Lengths and positions count bytes, and the clamp keeps every later index inside text_.
  length_ = std::clamp<Integer>(aLength, 0, static_cast<Integer>(aText.size()));
  position_ = 0;
  tokenStart_ = 0;
  endOfText_ = false;
}

void TppPlainTextParser::SetPosition(Integer aPosition) {
  // Compared before the clamp, so a position past the end is still noticed. A position equal to
  // the length is left for NextToken to find.
  endOfText_ = length_ < aPosition;
  position_ = std::clamp<Integer>(aPosition, 0, length_);
  tokenStart_ = position_;
}

// Answers a word, a single blank or tab, or a line break; an empty string means the end. A
// separator met after a word stays unread for the next call: "ab cd" followed by CR LF gives "ab",
// " ", "cd", a line break, then empty.
std::string TppPlainTextParser::NextToken() {
  std::string token;
  tokenStart_ = position_;
  while (!endOfText_) {
    if (position_ >= length_) {
      endOfText_ = true;
      break;
    }
    const char c = text_[static_cast<size_t>(position_)];
    if (c == '\0') {
      // Nothing after a character 0 counts as text: the position goes to the
      // end, so a continuation never starts inside the ignored part.
      endOfText_ = true;
      position_ = length_;
      break;
    }
    if (c == ' ' || c == '\t') {
      if (token.empty()) {
        ++position_;
        token = c;
      }
      break;
    }
    const bool paragraph = c == '$' && IsParagraphMarkerAt(text_, length_, position_);
    // CR LF, a lone CR, a lone LF and the paragraph marker all come out as the same LineBreak
    // token, so the wrapper has one value to compare with. CR LF is taken as a pair, or it would
    // end two lines.
    if (c == '\r' || c == '\n' || paragraph) {
      if (token.empty()) {
        if (paragraph) position_ += static_cast<Integer>(TppTextMarkups::ParagraphMarker().size());
        else if (c == '\r' && position_ + 1 < length_ && text_[static_cast<size_t>(position_) + 1] == '\n')
          position_ += 2;
        else ++position_;
        token = TppTextMarkups::LineBreak();
      }
      break;
    }
    // Collecting byte by byte keeps UTF-8 characters whole, since the separators are ASCII and no
    // byte of a multi-byte character equals one of them.
    token += c;
    ++position_;
  }
  return token;
}

// ---- wrapper ---------------------------------------------------------------------------

TppTextWrapper::TppTextWrapper()
    : lines_(std::make_unique<TStringList>()), parser_(std::make_unique<TppPlainTextParser>()) {}

TppTextWrapper::~TppTextWrapper() = default;

void TppTextWrapper::SetTabStops(TStrings* aTabStops) {
  if (aTabStops && aTabStops->GetCount() > 0) {
    tabStops_ = std::make_unique<TStringList>();
    tabStops_->Assign(*aTabStops);
  } else {
    tabStops_.reset();
  }
}

// Answers thousandths of a millimetre, the unit of Box. It needs canvas_, which is set for the
// length of Wrap.
Integer TppTextWrapper::TextWidth(const std::string& aText) {
  const Integer pixels = aText.find('\t') != std::string::npos
                             ? TppPlainText::GetTabbedTextWidth(canvas_, aText, tabPixels_)
                             : canvas_->TextWidth(aText);
  return ppToMMThousandths(onPrinter_ ? utPrinterPixels : utScreenPixels, false, onPrinter_ ? Printer : nullptr,
                           static_cast<Single>(pixels));
}

// Trimming starts just when the last character is a blank, but then takes tabs and control
// characters too: "ab" tab blank becomes "ab", while "ab" tab stays. The line is measured after
// trimming, so trailing blanks do not widen widestLine_.
void TppTextWrapper::AddLine(const std::string& aLine) {
  std::string line = aLine;
  if (!line.empty() && line.back() == ' ') {
    while (!line.empty() && static_cast<unsigned char>(line.back()) <= ' ') line.pop_back();
  }
  widestLine_ = std::max(widestLine_, TextWidth(line));
  lines_->Add(line);
  // The next line is assumed to be a continuation whose leading blanks may go; EndParagraph turns
  // this off again after its own call.
  skipLeadingBlanks_ = true;
  blankCount_ = 0;
}

// Asks whether one more line would pass the bottom: with a height of 10000 and lines of 4000, one
// stored line leaves room (8000) and two do not (12000). The sum is 64-bit so that large boxes do
// not overflow.
bool TppTextWrapper::BoxFull() const {
  return static_cast<Int64>(Box.Top) + (static_cast<Int64>(lines_->GetCount()) + 1) * lineHeight_ >
         static_cast<Int64>(Box.Bottom);
}

void TppTextWrapper::Wrap() {
  lines_->Clear();
  widestLine_ = 0;
  TppMeasuringCanvas measuring(Printer, Font);
  canvas_ = measuring.Canvas();
  // Declared after measuring and so run before it is destroyed, on the early return and on
  // exceptions too: canvas_ does not outlive the canvas it points to.
  ScopeExit forget([this] { canvas_ = nullptr; });
  onPrinter_ = measuring.OnPrinter();

  lineHeight_ = measuring.ToMM(static_cast<Single>(canvas_->TextHeight("W")), true) + Leading;
  tabPixels_.clear();
  if (tabStops_)
    TppPlainText::ConvertTabStops(measuring.PixelUnits(), tabStops_.get(), measuring.Printer(), tabPixels_);
  // An auto-sized box may take a little more than its width: a third of a
  // blank, so that a measured line does not wrap at its own width.
  const Integer allowance =
      AutoSize ? measuring.ToMM(static_cast<Single>(0.3 * canvas_->TextWidth(" ")), false) : 0;
  availableWidth_ = Box.Right - Box.Left + allowance;

  // A box lower than one line leaves no lines and StartOffset unchanged, so a caller that loops
  // over boxes must allow for no progress.
  if (static_cast<Int64>(Box.Bottom) < static_cast<Int64>(Box.Top) + lineHeight_) return;
  parser_->SetText(Text, static_cast<Integer>(Text.size()));
  parser_->SetPosition(StartOffset);
  // A start inside the text counts as the continuation of a wrapped line, whose leading blanks may
  // be dropped; at offset 0 they are kept as indentation.
  skipLeadingBlanks_ = StartOffset != 0;
  blankCount_ = 0;
  RunLineLoop();
}

// Each token meets one of three fates. OnLine and LineEnded go on to the next token, where a split
// token's remainder comes first; NextLine tries the same token again on the line just emptied. The
// line being built needs no extra room check, because BoxFull was false when it began.
void TppTextWrapper::RunLineLoop() {
  const std::string lineBreak = TppTextMarkups::LineBreak();
  TLineRun run;
  bool haveToken = NextToken(run);
  while (haveToken && !BoxFull()) {
    const TTokenFate fate = run.Token == lineBreak ? EndParagraph(run) : PlaceToken(run);
    if (fate != TTokenFate::OnLine && BoxFull()) {
      // The rest of the text begins with the token that did not fit.
      if (fate == TTokenFate::NextLine) StartOffset = run.TokenStart;
      break;
    }
    if (fate == TTokenFate::NextLine) continue;
    haveToken = NextToken(run);
    if (!haveToken) EndText(run);
  }
  // No lines here means there was no token at all, as when the start lies at the end of the text.
  if (lines_->GetCount() == 0) StartOffset = parser_->GetPosition();
}

bool TppTextWrapper::NextToken(TLineRun& aRun) {
  if (!aRun.Remainder.empty()) {
    aRun.Token = std::move(aRun.Remainder);
    aRun.TokenStart = aRun.RemainderStart;
    // A moved-from string has no guaranteed content, and the test above relies on Remainder being
    // empty once used.
    aRun.Remainder.clear();
  } else {
    aRun.Token = parser_->NextToken();
    aRun.TokenStart = parser_->GetTokenStart();
  }
  return !aRun.Token.empty();
}

// Puts the marker on the line stored last, so it must follow AddLine. JustifiesLine looks for it
// to leave a paragraph's last line unstretched. As AddLine has measured by then, the marker does
// not count in widestLine_.
void TppTextWrapper::MarkParagraphEnd() {
  if (TextAlignment != taFullJustified) return;
  const Integer last = lines_->GetCount() - 1;
  lines_->Put(last, lines_->Get(last) + TppTextMarkups::ParagraphMarker());
}

// One or two blanks after a wrap are removed, three or more are kept. The blanks are first added
// to the line and counted; when another token follows, that many are erased from the front. The
// third blank ends the skipping, so all of them stay.
void TppTextWrapper::SkipLeadingBlanks(TLineRun& aRun) {
  if (!skipLeadingBlanks_) return;
  if (aRun.Token == " ") {
    if (++blankCount_ == 3) {
      skipLeadingBlanks_ = false;
      blankCount_ = 0;
    }
    return;
  }
  aRun.Line.erase(0, std::min<size_t>(aRun.Line.size(), static_cast<size_t>(blankCount_)));
  skipLeadingBlanks_ = false;
  blankCount_ = 0;
}

TppTextWrapper::TTokenFate TppTextWrapper::PlaceToken(TLineRun& aRun) {
  SkipLeadingBlanks(aRun);
  // Line and token are measured together, because a tab's width depends on the text before it.
  if (TextWidth(aRun.Line + aRun.Token) <= availableWidth_) {
    aRun.Line += aRun.Token;
    return TTokenFate::OnLine;
  }
  if (!CharWrap && !aRun.Line.empty() && TextWidth(aRun.Token) <= availableWidth_) {
    // The token starts the next line.
    StartOffset = parser_->GetPosition();
    AddLine(aRun.Line);
    aRun.Line.clear();
    return TTokenFate::NextLine;
  }
  // Reached with CharWrap, or when the token is wider than a whole line, in which case it begins
  // in the space left on the current line.
  SplitToken(aRun);
  return TTokenFate::LineEnded;
}

// If the line holds "ab " and two more characters fit, "wxyz" ends the line as "ab wx" and leaves
// "yz" as the remainder, starting two bytes after the token. If nothing fits after existing text,
// the whole token moves on.
void TppTextWrapper::SplitToken(TLineRun& aRun) {
  // What fits after the line stays on it (at least one character on an
  // empty line), the rest goes on.
  const std::string& token = aRun.Token;
  size_t fitted = 0;
  while (fitted < token.size()) {
    const size_t next = fitted + CharLength(token, fitted);
    if (TextWidth(aRun.Line + token.substr(0, next)) > availableWidth_) break;
    fitted = next;
  }
  // Without this, a box narrower than one character would get empty lines and no text would be
  // used up.
  if (fitted == 0 && aRun.Line.empty()) fitted = CharLength(token, 0);
  aRun.Remainder = token.substr(fitted);
  aRun.RemainderStart = aRun.TokenStart + static_cast<Integer>(fitted);
  StartOffset = aRun.RemainderStart;
  AddLine(aRun.Line + token.substr(0, fitted));
  aRun.Line.clear();
}

TppTextWrapper::TTokenFate TppTextWrapper::EndParagraph(TLineRun& aRun) {
  // An empty line is stored as well, so an empty paragraph takes up its height.
  AddLine(aRun.Line);
  MarkParagraphEnd();
  StartOffset = parser_->GetPosition();
  aRun.Line.clear();
  // Must come after AddLine, which switches skipping on: blanks that open a new paragraph belong
  // to the text.
  skipLeadingBlanks_ = false;
  blankCount_ = 0;
  return TTokenFate::LineEnded;
}

// Closes the last line, which counts as a paragraph end even without a break. After a text that
// ended in a line break there is nothing left to add.
void TppTextWrapper::EndText(TLineRun& aRun) {
  if (!aRun.Line.empty()) {
    AddLine(aRun.Line);
    MarkParagraphEnd();
  }
  StartOffset = parser_->GetPosition();
}

// ---- plain text ------------------------------------------------------------------------

void TppPlainText::WrapText(const std::string& aText, Integer& aStartOffset, const TRect& aBox, TFont* aFont,
                            TStrings* aTabStops, Integer aLeading, bool aCharWrap, bool aAutoSize,
                            TppTextAlignment aTextAlignment, TObject* aPrinter, TStrings* aLines) {
  // aStartOffset goes in as the first byte to wrap and comes back as the first byte not placed, so
  // text flows on by passing it with the next box. It equals the text's length when everything was
  // placed.
  TppTextWrapper wrapper;
  wrapper.Box = aBox;
  wrapper.TextAlignment = aTextAlignment;
  wrapper.AutoSize = aAutoSize;
  wrapper.CharWrap = aCharWrap;
  wrapper.Font = aFont;
  wrapper.Leading = aLeading;
  wrapper.SetTabStops(aTabStops);
  wrapper.Text = aText;
  wrapper.StartOffset = aStartOffset;
  wrapper.Printer = aPrinter;
  wrapper.Wrap();
  aStartOffset = wrapper.StartOffset;
  if (aLines) aLines->Assign(*wrapper.GetLines());
}

Integer TppPlainText::CalcLinesThatFit(TFont* aFont, Integer aLeading, Integer aHeight, TObject* aPrinter,
                                       Integer& aLineHeight) {
  TppMeasuringCanvas measuring(aPrinter, aFont);
  TTextMetric tm;
  measuring.Canvas()->GetTextMetrics(tm);
  // Counting is done in whole pixels: a line of 20 in a height of 110 gives 5. aLineHeight is
  // converted back from the same rounded value.
  const Integer linePixels = tm.tmHeight + measuring.ToPixels(aLeading, true);
  const Integer heightPixels = measuring.ToPixels(aHeight, true);
  aLineHeight = measuring.ToMM(static_cast<Single>(linePixels), true);
  // A negative leading can cancel the font height; the answer is then 0 rather than a division by
  // zero.
  return linePixels > 0 ? heightPixels / linePixels : 0;
}

Integer TppPlainText::GetTabbedTextWidth(TCanvas* aCanvas, const std::string& aText,
                                         const std::vector<Integer>& aTabStops) {
  // Uses the same walk as TabbedTextOut, so measured and drawn tab positions follow the same
  // rules; the text starts at the tab origin and no justification is applied.
  return WalkTabbedText(aCanvas, 0, 0, aText, aTabStops, 0, TppTextJustification{}, false) & 0xFFFF;
}

Integer TppPlainText::TabbedTextOut(TCanvas* aCanvas, Integer aX, Integer aY, const std::string& aText,
                                    const std::vector<Integer>& aTabStops, Integer aTabOrigin,
                                    const TppTextJustification& aJustification) {
  // Answers the width advanced, not the end position.
  return WalkTabbedText(aCanvas, aX, aY, aText, aTabStops, aTabOrigin, aJustification, true) - aX;
}

Integer TppPlainText::GetExactTextWidth(const std::string& aText, const TFont* aFont) {
  // An em of about a thousand pixels, whatever the font's size.
  constexpr Integer kEmPixels = 1000;
  const Integer size = std::max<Integer>(1, std::abs(aFont->GetSize()));
  // Size 10 gives 7200 pixels per inch, so 3600 pixels come out as 12700 thousandths of a
  // millimetre, half an inch. The clamp keeps very large fonts at 96 or more. The final division
  // expects the canvas font to keep this resolution through Assign.
  const Integer pixelsPerInch = std::clamp<Integer>(kEmPixels * 72 / size, 96, kEmPixels * 72);
  TBitmap bitmap;
  TFont* font = bitmap.GetCanvas()->GetFont();
  font->SetPixelsPerInch(pixelsPerInch);
  font->Assign(aFont);
  const Integer pixels = bitmap.GetCanvas()->TextWidth(aText);
  // 64-bit, as the product passes the 32-bit range from about 84,500 pixels.
  return static_cast<Integer>(static_cast<Int64>(pixels) * 25400 / pixelsPerInch);
}

void TppPlainText::ConvertTabStops(TppUnitType aUnits, TStrings* aTabStops, TObject* aPrinter,
                                   std::vector<Integer>& aPositions) {
  // For other units aPositions keeps what it held; for pixel units it is cleared even when there
  // are no stops.
  if (aUnits != utScreenPixels && aUnits != utPrinterPixels) return;
  aPositions.clear();
  if (!aTabStops) return;
  for (Integer i = 0; i < aTabStops->GetCount() && static_cast<Integer>(aPositions.size()) < MaxTabStops; ++i) {
    Integer microns = 0;
    // Entries that are not whole numbers are skipped and do not count towards MaxTabStops. The
    // order of the rest is kept, which NextTabStop depends on.
    if (!TryStrToInt(aTabStops->Get(i), microns)) continue;
    aPositions.push_back(static_cast<Integer>(Trunc(ppFromMMThousandths(microns, aUnits, false, aPrinter))));
  }
}

void TppPlainText::JustifyLine(TCanvas* aCanvas, const TRect& aBox, const std::vector<Integer>& aTabStops,
                               std::string& aLine, TppTextJustification& aJustification) {
  // Reset first, so a line of blanks returns unchanged with a BreakCount of 0, which
  // WalkTabbedText treats as no justification.
  aJustification = TppTextJustification{};
  const size_t first = aLine.find_first_not_of(' ');
  if (first == std::string::npos) return;
  const size_t last = aLine.find_last_not_of(' ');
  std::string line = aLine.substr(first, last - first + 1);
  Integer blanks = static_cast<Integer>(std::count(line.begin(), line.end(), ' '));
  if (blanks == 0) {
    // One word: its characters are spread instead.
    std::string spread;
    // "abc" becomes "a b c" with two blanks. A single character gets none and stays unjustified.
    for (size_t i = 0; i < line.size();) {
      const size_t n = CharLength(line, i);
      if (i > 0) {
        spread += ' ';
        ++blanks;
      }
      spread.append(line, i, n);
      i += n;
    }
    line = std::move(spread);
  }
  const Integer width = GetTabbedTextWidth(aCanvas, line, aTabStops);
  // The extra is negative when the line is wider than the box, as a spread word can be: box 100,
  // width 110 and 4 blanks give -10, and the blanks shrink by 3, 3, 2 and 2.
  aJustification = TppTextJustification{aBox.Width() - width, blanks};
  aLine = std::move(line);
}

// Lines without the marker are stretched. A paragraph's last line is stretched just when forced,
// and then needs a blank between words, so a single word is not spread out.
bool TppPlainText::JustifiesLine(const std::string& aLine, bool aForceLastLine) {
  static const std::string marker = TppTextMarkups::ParagraphMarker();
  if (aLine.find(marker) == std::string::npos) return true;
  if (!aForceLastLine) return false;
  // A blank between two words.
  const std::string line = RemoveAll(aLine, marker);
  const size_t first = line.find_first_not_of(' ');
  if (first == std::string::npos) return false;
  // Without a blank find answers npos, the largest value, and the comparison is false; a blank
  // after the last word fails it as well.
  return line.find(' ', first) < line.find_last_not_of(' ');
}

std::string TppPlainText::RemoveAll(const std::string& aText, const std::string& aSubstring) {
  std::string result = aText;
  // An empty substring is found at 0 every time, so the loop would not end.
  if (aSubstring.empty()) return result;
  // Each search begins at the front again, so a match formed by a removal goes too: taking "ab"
  // out of "aabb" leaves nothing.
  for (size_t at = result.find(aSubstring); at != std::string::npos; at = result.find(aSubstring))
    result.erase(at, aSubstring.size());
  return result;
}

// A word starts at a non-blank that is first or follows a blank. Tabs and line breaks do not
// separate words.
Integer TppPlainText::WordCount(const std::string& aText) {
  Integer count = 0;
  for (size_t i = 0; i < aText.size(); ++i)
    if (aText[i] != ' ' && (i == 0 || aText[i - 1] == ' ')) ++count;
  return count;
}

// Index and answer both count from 1, and 0 means there is no such word: word 2 of " ab cd" is at
// 5. An index of 0 or less matches nothing, as the count is at least 1 when compared.
Integer TppPlainText::WordPosition(Integer aIndex, const std::string& aText) {
  Integer count = 0;
  for (size_t i = 0; i < aText.size(); ++i)
    if (aText[i] != ' ' && (i == 0 || aText[i - 1] == ' ') && ++count == aIndex)
      return static_cast<Integer>(i) + 1;
  return 0;
}

std::string TppPlainText::ExtractWord(Integer aIndex, const std::string& aText) {
  const Integer position = WordPosition(aIndex, aText);
  if (position == 0) return std::string();
  // Back from the 1-based position to a string index; the 0 for a missing word has to be ruled out
  // first.
  const size_t start = static_cast<size_t>(position) - 1;
  const size_t end = aText.find(' ', start);
  return aText.substr(start, end == std::string::npos ? std::string::npos : end - start);
}
