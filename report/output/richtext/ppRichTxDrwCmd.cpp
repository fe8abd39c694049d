#include "report/output/richtext/ppRichTxDrwCmd.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

#include "platform/core/ByteOrder.h"
#include "platform/core/Conversions.h"
#include "platform/core/Messages.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/TextCodec.h"
#include "platform/rtti/Filer.h"
#include "report/model/scripting/ppRTTI.h"
#include "report/model/types/ppUtils.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/devices/ppDevice.h"
#include "report/output/pages/ppPage.h"
#include "report/output/printers/ppPrinter.h"
#include "report/output/devices/ppPrnDev.h"

FOLIAN_IMPLEMENT_CLASS(TppRichEdit, TComponent, [](TClassBuilder<TppRichEdit>& b) {
  using T = TppRichEdit;
  b.Property("Color", &T::GetColor, &T::SetColor).Type(ColorTypeInfo()).Default(clWindow);
  b.Property("MaxLength", &T::GetMaxLength, &T::SetMaxLength).Default(0);
})

FOLIAN_IMPLEMENT_CLASS(TppDrawRichText, TppPictureDrawCommand, [](TClassBuilder<TppDrawRichText>& b) {
  using T = TppDrawRichText;
  b.Property("Color", &T::GetColor, &T::SetColor).Type(ColorTypeInfo()).Default(clWhite);
  b.Property("DataType", &T::GetDataType, &T::SetDataType).Default(dtBLOB);
  b.Property("EndCharPos", &T::GetEndCharPos, &T::SetEndCharPos);
  b.Property("StartCharPos", &T::GetStartCharPos, &T::SetStartCharPos);
  b.Property("Transparent", &T::GetTransparent, &T::SetTransparent).Default(0);
})

FOLIAN_IMPLEMENT_CLASS(TraTppDrawRichTextRTTI, TraTppDrawCommandRTTI, nullptr)

// ---- TppRichEdit::TLines --------------------------------------------------------------------

// The control's paragraphs as a string list. A trailing empty paragraph (the
// empty document's only one, or the one after a final break) is no line, as
// with the platform's rich-edit lines.
class TppRichEdit::TLines : public TStrings {
 public:
  explicit TLines(TppRichEdit* aEdit) : edit_(aEdit) {}

  Integer GetCount() const override {
    const auto& paragraphs = Document().Model().Paragraphs;
    Integer n = static_cast<Integer>(paragraphs.size());
    if (n > 0 && RichParagraphText(paragraphs.back()).empty()) --n;
    return n;
  }

  std::string Get(Integer aIndex) const override {
    if (aIndex < 0 || aIndex >= GetCount()) IndexError(aIndex);
    return Utf16ToUtf8(RichParagraphText(Document().Model().Paragraphs[aIndex]));
  }

  // A line holding line ends becomes several paragraphs.
  void Insert(Integer aIndex, const std::string& aText) override {
    if (aIndex < 0 || aIndex > GetCount()) IndexError(aIndex);
    TRichModel model = Document().Model();
    std::vector<TRichParagraph> added;
    size_t start = 0;
    for (;;) {
      const size_t end = aText.find_first_of("\r\n", start);
      added.push_back(PlainParagraph(model, aText.substr(start, end == std::string::npos ? end : end - start)));
      if (end == std::string::npos) break;
      start = end + (aText.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    model.Paragraphs.insert(model.Paragraphs.begin() + aIndex, added.begin(), added.end());
    edit_->document_.SetModel(std::move(model));
  }

  void Delete(Integer aIndex) override {
    if (aIndex < 0 || aIndex >= GetCount()) IndexError(aIndex);
    TRichModel model = Document().Model();
    model.Paragraphs.erase(model.Paragraphs.begin() + aIndex);
    edit_->document_.SetModel(std::move(model));
  }

  void Clear() override { edit_->document_.Clear(); }

  // Another control's lines bring its whole document, formats included.
  void Assign(const TStrings& aSource) override {
    if (const auto* lines = dynamic_cast<const TLines*>(&aSource)) {
      if (lines != this) edit_->document_.SetModel(lines->Document().Model());
      return;
    }
    TStrings::Assign(aSource);
  }
  using TStrings::Assign;

  // RTF, or plain text when the bytes are no RTF.
  void LoadFromStream(TStream& aStream) override { edit_->document_.LoadFromStream(aStream); }
  void SaveToStream(TStream& aStream) const override { Document().SaveToStream(aStream); }

 private:
  const TRichTextDocument& Document() const { return edit_->document_; }

  static std::u16string RichParagraphText(const TRichParagraph& aParagraph) {
    std::u16string text;
    for (const TRichRun& run : aParagraph.Runs) text += run.Text;
    return text;
  }

  static TRichParagraph PlainParagraph(const TRichModel& aModel, const std::string& aText) {
    TRichParagraph p;
    p.MarkFormat = aModel.DefaultFormat;
    if (!aText.empty()) {
      TRichRun run;
      run.Text = Utf8ToUtf16(aText);
      run.Format = aModel.DefaultFormat;
      p.Runs.push_back(std::move(run));
    }
    return p;
  }

  TppRichEdit* edit_;
};

// ---- TppRichEdit ----------------------------------------------------------------------------

TppRichEdit::TppRichEdit(TComponent* aOwner) : TComponent(aOwner), lines_(std::make_unique<TLines>(this)) {}

TppRichEdit::~TppRichEdit() = default;

TStrings* TppRichEdit::GetLines() const { return lines_.get(); }

void TppRichEdit::SetDefAttributes(const TFont* aFont) {
  if (!aFont) return;
  TRichCharFormat format = document_.GetDefaultFormat();
  format.FontName = aFont->GetName();
  if (aFont->GetSize() != 0) format.HalfPoints = std::abs(aFont->GetSize()) * 2;
  const TFontStyles style = aFont->GetStyle();
  format.Bold = style.Contains(fsBold);
  format.Italic = style.Contains(fsItalic);
  format.Underline = style.Contains(fsUnderline);
  format.StrikeOut = style.Contains(fsStrikeOut);
  // The window text colour is the automatic one.
  const TColor color = aFont->GetColor();
  format.TextColor = (color == clWindowText || color == clDefault) ? RichAutoColor : ColorToRGB(color);
  document_.SetDefaultFormat(format);
}

std::string TppRichEdit::GetText() const { return document_.GetText(); }

Integer TppRichEdit::GetTextLength() const { return document_.GetTextLength(); }

void TppRichEdit::Clear() { document_.Clear(); }

Integer TppRichEdit::GetSelStart() const { return document_.GetSelStart(); }

// Moving the start leaves an empty selection there.
void TppRichEdit::SetSelStart(Integer aValue) { document_.SetSelection(aValue, 0); }

Integer TppRichEdit::GetSelLength() const { return document_.GetSelLength(); }

void TppRichEdit::SetSelLength(Integer aValue) { document_.SetSelection(document_.GetSelStart(), aValue); }

std::string TppRichEdit::GetSelText() const { return document_.GetSelText(); }

void TppRichEdit::SetSelText(const std::string& aValue) { document_.ReplaceSelection(aValue); }

Integer TppRichEdit::FindText(const std::string& aSearch, Integer aStart, Integer aLength,
                              TRichFindOptions aOptions) const {
  // A negative length searches to the end of the text.
  const Integer end = aLength < 0 ? -1 : static_cast<Integer>(std::min<Int64>(Int64{aStart} + aLength,
                                                                                std::numeric_limits<Integer>::max()));
  return document_.FindText(aSearch, std::max(0, aStart), end, aOptions);
}

// ---- creating controls ----------------------------------------------------------------------

namespace {

std::atomic<TClass> richEditClass{nullptr};

}  // namespace

TppRichEdit* ppCreateRichEdit(TComponent* aOwner) {
  TClass c = richEditClass.load();
  if (!c) c = TppRichEdit::StaticClass();
  std::unique_ptr<TPersistent> created(c->Create(aOwner));
  if (auto* edit = dynamic_cast<TppRichEdit*>(created.get())) {
    created.release();
    return edit;
  }
  return new TppRichEdit(aOwner);
}

TppRichEdit* ppCreateHiddenRichEdit(TComponent* aOwner) {
  // The controls have no window, so hidden is what they always are.
  return ppCreateRichEdit(aOwner);
}

TStrings* ppGetRichEditLines(TppRichEdit* aEdit) { return aEdit ? aEdit->GetLines() : nullptr; }

void ppSetRichEditClass(TClass aClass) {
  // Only descendants of the control can stand in for it.
  if (aClass && !aClass->InheritsFrom(TppRichEdit::StaticClass())) aClass = nullptr;
  richEditClass.store(aClass);
}

// ---- TppRTFEngine ---------------------------------------------------------------------------

namespace {

// The inclusive range aRange covers in aEdit's text: the last character is
// the text's last one for -1 or a position past it; the first is at least 0.
struct TClippedRange {
  Integer First = 0;
  Integer Last = -1;
};

TClippedRange ClipRange(const TppRichEdit* aEdit, const TppCharRange& aRange) {
  const Integer length = aEdit->GetTextLength();
  TClippedRange r;
  r.First = std::max(0, aRange.First);
  r.Last = (aRange.Last < 0 || aRange.Last >= length) ? length - 1 : aRange.Last;
  return r;
}

Integer PixelsPerInch(TCanvas* aDC, Integer aIndex) {
  const Integer ppi = aDC ? aDC->GetDeviceCaps(aIndex) : 0;
  return ppi > 0 ? ppi : ppScreenPixelsPerInch();
}

// Pixels as twips, plus aShift, kept within the range of an Integer.
Integer ToTwips(Integer aPixels, Integer aPixelsPerInch, Integer aShift = 0) {
  const Int64 twips = Int64{aPixels} * 1440 / aPixelsPerInch + aShift;
  return static_cast<Integer>(
      std::clamp<Int64>(twips, std::numeric_limits<Integer>::min(), std::numeric_limits<Integer>::max()));
}

// A command shows text only with a range: -1, or a last character before
// the first, is none (a page on which no character fitted).
bool ShowsText(Integer aStart, Integer aEnd) { return aEnd >= 0 && aEnd >= aStart; }

// A font size in points as pixels of a device: |size| * ppi / 72, rounded.
Integer PointsToPixels(Integer aPoints, Integer aPixelsPerInch) {
  return static_cast<Integer>(Round(static_cast<Extended>(std::abs(aPoints)) * aPixelsPerInch / 72));
}

// The size in whole points the control reports for a character.
Integer PointSize(const TRichCharFormat& aFormat) { return aFormat.HalfPoints / 2; }

// The descent of a character's font on the shared measuring printer.
Integer PrinterDescent(const TRichCharFormat& aFormat) {
  TppPrinter* printer = ppGetPrinter();
  TCanvas* canvas = printer ? printer->GetCanvas() : nullptr;
  if (!canvas) return 0;
  TFont saved;
  saved.Assign(canvas->GetFont());
  const auto restore = ScopeExit([&] { canvas->GetFont()->Assign(&saved); });
  TFont font;
  font.SetName(aFormat.FontName);
  font.SetSize(PointSize(aFormat));
  TFontStyles style;
  if (aFormat.Bold) style.Include(fsBold);
  if (aFormat.Italic) style.Include(fsItalic);
  if (aFormat.Underline) style.Include(fsUnderline);
  if (aFormat.StrikeOut) style.Include(fsStrikeOut);
  font.SetStyle(style);
  canvas->GetFont()->Assign(&font);
  TTextMetric tm;
  canvas->GetTextMetrics(tm);
  return tm.tmDescent;
}

// True when aText is exactly one line break.
bool IsLoneLineBreak(const std::string& aText) {
  return aText == "\r\n" || aText == "\n" || aText == "\r" || aText == "\v";
}

}  // namespace

std::recursive_mutex& TppRTFEngine::Lock() {
  static std::recursive_mutex lock;
  return lock;
}

Integer TppRTFEngine::FormatRange(TppRichEdit* aEdit, TCanvas* aDC, bool aRender, const TppCharRange& aRange,
                                  const TRect& aRect, TCanvas* aTargetDC, bool aAtLeastOneLine) {
  std::lock_guard<std::recursive_mutex> guard(Lock());
  if (!aEdit || !aDC) return std::max(0, aRange.First);
  const Integer ppiX = PixelsPerInch(aDC, LOGPIXELSX);
  const Integer ppiY = PixelsPerInch(aDC, LOGPIXELSY);
  // Every range starts 45 twips to the right of its rectangle's left edge.
  const TRect twips = Rect(ToTwips(aRect.Left, ppiX, 45), ToTwips(aRect.Top, ppiY), ToTwips(aRect.Right, ppiX),
                           ToTwips(aRect.Bottom, ppiY));
  return aEdit->GetDocument().FormatRange(aDC, aRender, std::max(0, aRange.First), aRange.Last, twips,
                                          aTargetDC ? aTargetDC : aDC, aAtLeastOneLine);
}

void TppRTFEngine::DrawRange(TppRichEdit* aEdit, TCanvas* aDC, const TppCharRange& aRange, const TRect& aRect,
                             TCanvas* aTargetDC) {
  std::lock_guard<std::recursive_mutex> guard(Lock());
  if (!aEdit || !aDC) return;
  // The lines that fit are drawn; the first one also when it is taller than
  // the rectangle (a line forced onto a page too short for it).
  FormatRange(aEdit, aDC, true, aRange, aRect, aTargetDC, true);
}

bool TppRTFEngine::FitRange(TppRichEdit* aEdit, TCanvas* aDC, Integer& aHeight, Integer& aLastChar,
                            const TRect& aRect, const TppCharRange& aRange, bool aAtLeastOneLine) {
  std::lock_guard<std::recursive_mutex> guard(Lock());
  aHeight = 0;
  aLastChar = -1;
  if (!aEdit || !aDC) return false;
  const TClippedRange range = ClipRange(aEdit, aRange);
  const Integer next = FormatRange(aEdit, aDC, false, aRange, aRect, aDC, aAtLeastOneLine);
  if (next > range.Last) {
    aLastChar = next;
    aHeight = GetRangeHeight(aEdit, aDC, aRect, aRange);
    return true;
  }
  aLastChar = next > range.First ? next - 1 : -1;
  aHeight = aRect.Bottom - aRect.Top;
  // All that did not fit is one line break: no page is continued for it. A
  // break is at most two characters, so a longer rest (the rest of a long
  // document) is not looked at.
  const Integer rest = range.Last - next + 1;
  return rest <= 2 && IsLoneLineBreak(aEdit->GetDocument().GetTextRange(next, rest));
}

Integer TppRTFEngine::GetRangeHeight(TppRichEdit* aEdit, TCanvas* aDC, const TRect& aRect,
                                     const TppCharRange& aRange) {
  std::lock_guard<std::recursive_mutex> guard(Lock());
  if (!aEdit || !aDC) return 0;
  const TClippedRange range = ClipRange(aEdit, aRange);
  const TRichTextDocument& document = aEdit->GetDocument();

  // The last visible character: trailing NULs and line ends do not count.
  std::string text = document.GetTextRange(range.First, range.Last - range.First + 1);
  while (!text.empty() && (text.back() == '\0' || text.back() == '\n' || text.back() == '\r')) text.pop_back();
  const Integer lastVisible = range.First + std::max(0, TRichTextDocument::TextLength(text) - 1);
  const TRichCharFormat format = document.GetCharFormat(lastVisible);
  const Integer descent = PrinterDescent(format);
  const Integer lineStep = std::max(1, PointsToPixels(PointSize(format), PixelsPerInch(aDC, LOGPIXELSY)));

  // Bisection on the height, down to one line step.
  Integer lower = 0;
  Integer upper = aRect.Bottom - aRect.Top;
  Integer height = upper;
  for (;;) {
    const Integer mid = lower + (upper - lower) / 2;
    TRect probe = aRect;
    probe.Bottom = aRect.Top + mid;
    const bool fits = FormatRange(aEdit, aDC, false, aRange, probe, aDC) > range.Last;
    if (upper - lower <= lineStep) {
      height = fits ? mid : upper;
      break;
    }
    if (fits)
      upper = mid;
    else
      lower = mid;
  }
  return height > lineStep ? height + descent : GetLineHeight(aEdit, aDC, aRect, aRange);
}

Integer TppRTFEngine::GetLineHeight(TppRichEdit* aEdit, TCanvas* aDC, const TRect&, const TppCharRange& aRange) {
  std::lock_guard<std::recursive_mutex> guard(Lock());
  if (!aEdit || !aDC) return 0;
  const TClippedRange range = ClipRange(aEdit, aRange);
  const TRichModel& model = aEdit->GetDocument().Model();

  // The largest font over the range's characters (the paragraph marks
  // included); an empty range takes its first position's.
  TRichCharFormat largest = aEdit->GetDocument().GetCharFormat(range.First);
  bool found = false;
  const auto consider = [&](const TRichCharFormat& aFormat) {
    if (!found || std::abs(PointSize(aFormat)) > std::abs(PointSize(largest))) largest = aFormat;
    found = true;
  };
  Integer pos = 0;
  for (size_t i = 0; i < model.Paragraphs.size() && pos <= range.Last; ++i) {
    const TRichParagraph& paragraph = model.Paragraphs[i];
    for (const TRichRun& run : paragraph.Runs) {
      const Integer end = pos + static_cast<Integer>(run.Text.size());
      if (end > range.First && pos <= range.Last) consider(run.Format);
      pos = end;
    }
    // The paragraph break.
    if (i + 1 < model.Paragraphs.size() && pos >= range.First && pos <= range.Last) consider(paragraph.MarkFormat);
    ++pos;
  }
  return PointsToPixels(PointSize(largest), PixelsPerInch(aDC, LOGPIXELSY)) + PrinterDescent(largest);
}

TColor TppRTFEngine::SetSelectionBackColor(TppRichEdit* aEdit, TColor aColor, bool& aIsDefault) {
  std::lock_guard<std::recursive_mutex> guard(Lock());
  aIsDefault = false;
  if (!aEdit) return clWhite;
  TRichTextDocument& document = aEdit->GetDocument();
  TColor old = document.GetSelBackColor();
  if (old == RichAutoColor) {
    // No background: what shows is the page's white, or black behind white
    // text; only text of the automatic colour counts as default.
    const TColor text = document.GetSelTextColor();
    old = (text != RichAutoColor && ColorToRGB(text) == clWhite) ? clBlack : clWhite;
    aIsDefault = text == RichAutoColor;
  }
  // A colour with no RGB value (clNone, clDefault) keeps the old one; the
  // automatic colour removes the background.
  if (aColor == RichAutoColor) {
    document.SetSelBackColor(RichAutoColor);
  } else {
    const Integer rgb = ColorToRGB(aColor);
    if ((rgb & 0xFF000000) == 0) document.SetSelBackColor(rgb);
  }
  return old;
}

// ---- TppRichTextContent ---------------------------------------------------------------------

TppRichTextContent::TppRichTextContent(std::shared_ptr<const std::string> aRtf)
    : rtf_(aRtf ? std::move(aRtf) : std::make_shared<const std::string>()) {}

namespace {

// The documents read last, the latest first (under the lock).
struct TReading {
  const TppRichTextContent* content;
  std::shared_ptr<TppRichEdit> edit;
};
constexpr size_t kKeptReadings = 4;

std::vector<TReading>& Readings() {
  // Left to the end of the process: its controls outlive any static of the
  // window system's.
  static auto* readings = new std::vector<TReading>;
  return *readings;
}

std::shared_ptr<TppRichEdit> NewRichEdit() {
  return std::shared_ptr<TppRichEdit>(ppCreateRichEdit(nullptr), TComponentFree());
}

}  // namespace

TppRichTextContent::~TppRichTextContent() {
  std::lock_guard<std::recursive_mutex> guard(TppRTFEngine::Lock());
  std::erase_if(Readings(), [this](const TReading& aReading) { return aReading.content == this; });
}

std::shared_ptr<TppRichEdit> TppRichTextContent::Edit() const {
  std::vector<TReading>& readings = Readings();
  const auto found = std::find_if(readings.begin(), readings.end(),
                                  [this](const TReading& aReading) { return aReading.content == this; });
  if (found != readings.end()) {
    std::rotate(readings.begin(), found, found + 1);
    return readings.front().edit;
  }
  std::shared_ptr<TppRichEdit> edit = NewRichEdit();
  edit->GetDocument().LoadFromBytes(*rtf_);
  readings.insert(readings.begin(), TReading{this, edit});
  if (readings.size() > kKeptReadings) readings.pop_back();
  return edit;
}

// ---- TppDrawRichText ------------------------------------------------------------------------

TppDrawRichText::TppDrawRichText(TComponent* aOwner) : TppPictureDrawCommand(aOwner) { SetDataType(dtBLOB); }

TppDrawRichText::~TppDrawRichText() = default;

const std::string& TppDrawRichText::GetRtf() const {
  static const std::string none;
  return content_ ? content_->Rtf() : none;
}

void TppDrawRichText::SetRtf(std::string aRtf) {
  content_ = aRtf.empty() ? nullptr
                          : std::make_shared<const TppRichTextContent>(
                                std::make_shared<const std::string>(std::move(aRtf)));
}

void TppDrawRichText::Assign(const TPersistent* aSource) {
  TppDrawCommand::Assign(aSource);
  const auto* source = dynamic_cast<const TppDrawRichText*>(aSource);
  if (!source || source == this) return;
  color_ = source->color_;
  endCharPos_ = source->endCharPos_;
  startCharPos_ = source->startCharPos_;
  transparent_ = source->transparent_;
  // The content never changes: the copy shares it.
  content_ = source->content_;
}

bool TppDrawRichText::IsEqual(const TppDrawCommand* aCommand) const {
  if (!TppDrawCommand::IsEqual(aCommand)) return false;
  const auto* other = dynamic_cast<const TppDrawRichText*>(aCommand);
  if (!other) return false;
  if (color_ != other->color_ || endCharPos_ != other->endCharPos_ || startCharPos_ != other->startCharPos_ ||
      transparent_ != other->transparent_)
    return false;
  if (content_ == other->content_) return true;
  if (GetRtf().size() != other->GetRtf().size()) return false;
  // The same lines of text, compared case-sensitively.
  TStringList mine, theirs;
  mine.SetText(GetRtf());
  theirs.SetText(other->GetRtf());
  return mine.Equals(theirs);
}

void TppDrawRichText::DefineProperties(TFiler& aFiler) {
  TppDrawCommand::DefineProperties(aFiler);
  aFiler.DefineBinaryProperty(
      "RTFStream",
      [this](TStream& aStream) {
        unsigned char prefix[4];
        aStream.ReadBuffer(prefix, 4);
        const Int64 count = LoadLEInt32(prefix);
        // The count comes from a file: never trust it past the block.
        if (count < 0 || count > aStream.GetSize() - aStream.GetPosition()) throw EReadError(msg::ReadError);
        if (count == 0) return;
        // Read after whatever the command holds already.
        std::string bytes = GetRtf();
        const size_t held = bytes.size();
        bytes.resize(held + static_cast<size_t>(count));
        aStream.ReadBuffer(bytes.data() + held, count);
        SetRtf(std::move(bytes));
      },
      [this](TStream& aStream) {
        const std::string& bytes = GetRtf();
        unsigned char prefix[4];
        StoreLE32(prefix, static_cast<uint32_t>(bytes.size()));
        aStream.WriteBuffer(prefix, 4);
        if (!bytes.empty()) aStream.WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
      },
      !GetRtf().empty());
}

namespace {

// The control laying out aContent's document (an empty one for a command
// without RTF). With the lock held.
std::shared_ptr<TppRichEdit> LayoutEdit(const TppRichTextContent* aContent) {
  if (aContent) return aContent->Edit();
  std::shared_ptr<TppRichEdit> empty = NewRichEdit();
  empty->GetDocument().LoadFromBytes({});
  return empty;
}

// A border's weight as pixels at a resolution.
TPoint BorderWidths(const TppBorder* aBorder, const TPoint& aPixelsPerInch) {
  if (!aBorder) return TPoint{0, 0};
  const Extended weight = aBorder->GetWeight();
  return TPoint{static_cast<Integer>(Round(aPixelsPerInch.X * weight / 72)),
                static_cast<Integer>(Round(aPixelsPerInch.Y * weight / 72))};
}

// aRect without the sides a visible border takes.
TRect InsetForBorder(const TppBorder* aBorder, TRect aRect, const TPoint& aWidths) {
  if (!aBorder || !aBorder->GetVisible()) return aRect;
  const TppBorderPositionSet sides = aBorder->GetBorderPositions();
  if (sides.Contains(bpLeft)) aRect.Left += aWidths.X;
  if (sides.Contains(bpRight)) aRect.Right -= aWidths.X;
  if (sides.Contains(bpTop)) aRect.Top += aWidths.Y;
  if (sides.Contains(bpBottom)) aRect.Bottom -= aWidths.Y;
  return aRect;
}


}  // namespace

void TppDrawRichText::PaintOnPage(TppPrinterDevice* aDevice, TCanvas* aCanvas, const TRect& aRect) {
  // The shared document is read and laid out under the one lock.
  std::lock_guard<std::recursive_mutex> guard(TppRTFEngine::Lock());
  const std::shared_ptr<const TppRichTextContent> content = content_;
  const std::shared_ptr<TppRichEdit> kept = LayoutEdit(content.get());
  const TPoint widths = BorderWidths(GetBorder(), aDevice->GetPrinter()->GetPixelsPerInch());

  TFont savedFont;
  savedFont.Assign(aCanvas->GetFont());
  TBrush savedBrush;
  savedBrush.Assign(aCanvas->GetBrush());
  const TCopyMode savedMode = aCanvas->GetCopyMode();
  const auto restore = ScopeExit([&] {
    aCanvas->GetFont()->Assign(&savedFont);
    aCanvas->GetBrush()->Assign(&savedBrush);
    aCanvas->SetCopyMode(savedMode);
  });
  if (transparent_) {
    aCanvas->SetCopyMode(SRCAND);
  } else {
    aCanvas->SetCopyMode(SRCCOPY);
    aCanvas->GetBrush()->SetStyle(bsSolid);
    aCanvas->GetBrush()->SetColor(color_);
    aCanvas->FillRect(aRect);
  }
  aCanvas->GetBrush()->SetStyle(bsClear);
  const TRect textRect = InsetForBorder(GetBorder(), aRect, widths);
  if (ShowsText(startCharPos_, endCharPos_))
    TppRTFEngine::DrawRange(kept.get(), aCanvas, TppCharRange{startCharPos_, endCharPos_}, textRect, aCanvas);
}

void TppDrawRichText::PlacePicture(TCanvas* aCanvas, const TRect& aRect, TMetafile* aPicture) {
  const TCopyMode savedMode = aCanvas->GetCopyMode();
  const auto restore = ScopeExit([&] { aCanvas->SetCopyMode(savedMode); });
  if (!transparent_) {
    aCanvas->SetCopyMode(SRCCOPY);
    aCanvas->StretchDraw(aRect, aPicture);
    return;
  }
  // Through a white bitmap ANDed onto the page: what the text leaves
  // unprinted keeps the page's pixels.
  const Integer w = std::max(0, aRect.Right - aRect.Left);
  const Integer h = std::max(0, aRect.Bottom - aRect.Top);
  if (w <= 0 || h <= 0) return;
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf24bit);
  bitmap.SetSize(w, h);
  TCanvas* b = bitmap.GetCanvas();
  b->GetBrush()->SetStyle(bsSolid);
  b->GetBrush()->SetColor(clWhite);
  b->FillRect(Rect(0, 0, w, h));
  b->StretchDraw(Rect(0, 0, w, h), aPicture);
  aCanvas->SetCopyMode(SRCAND);
  aCanvas->StretchDraw(aRect, &bitmap);
}

TppPictureScope TppDrawRichText::BeginPicture() {
  // The shared measuring printer is set up for this page and measured with
  // under the one lock, so that no other formatting changes it meanwhile.
  return std::make_shared<std::lock_guard<std::recursive_mutex>>(TppRTFEngine::Lock());
}

TppPrinter* TppDrawRichText::PicturePrinter(std::unique_ptr<TppPrinter>& /*aOwn*/) {
  // Laid out on the measuring printer with the page's setup, so that the
  // screen shows the printer's line breaks.
  TppPrinter* printer = ppGetPrinter();
  TppPage* page = GetPage();
  if (page && page->GetPrinterSetup()) printer->SetPrinterSetup(page->GetPrinterSetup());
  return printer;
}

TppPictureFrame TppDrawRichText::PictureFrame(TppPrinter* aPrinter, TCanvas* aReference) {
  const auto px = [aPrinter](Integer aValue, bool aVertical) {
    return static_cast<Integer>(Trunc(ppFromMMThousandths(aValue, utPrinterPixels, aVertical, aPrinter)));
  };
  return TppPictureFrame{std::max(0, px(GetWidth(), false)), std::max(0, px(GetHeight(), true)),
                         PixelsPerInch(aReference, LOGPIXELSY)};
}

void TppDrawRichText::PaintPicture(TMetafile* aPicture, TCanvas* aReference, TppPrinter* aPrinter,
                                   const TppPictureFrame& aFrame) {
  const std::shared_ptr<const TppRichTextContent> content = content_;
  const std::shared_ptr<TppRichEdit> kept = LayoutEdit(content.get());
  const TPoint widths = BorderWidths(GetBorder(), aPrinter->GetPixelsPerInch());
  TMetafileCanvas canvas(aPicture, aReference);
  const TRect whole = Rect(0, 0, aFrame.Width, aFrame.Height);
  if (transparent_ || color_ == clNone) {
    canvas.GetBrush()->SetStyle(bsClear);
  } else {
    canvas.GetBrush()->SetStyle(bsSolid);
    canvas.GetBrush()->SetColor(color_);
    canvas.FillRect(whole);
  }
  const TRect textRect = InsetForBorder(GetBorder(), whole, widths);
  if (ShowsText(startCharPos_, endCharPos_))
    TppRTFEngine::DrawRange(kept.get(), &canvas, TppCharRange{startCharPos_, endCharPos_}, textRect, aReference);
}

// ---- script bridge --------------------------------------------------------------------------

const TraMemberTable& TraTppDrawRichTextRTTI::Members() {
  using T = TppDrawRichText;
  static const TraMemberTable table =
      TraMembersOf<T>().Property("Color", &T::GetColor, &T::SetColor).TypeName("TColor").Listed().Table();
  return table;
}

// ---- unit registration ----------------------------------------------------------------------

namespace {

struct TppRichTxDrwCmdRegistration {
  TppRichTxDrwCmdRegistration() {
    RegisterClasses({TppDrawRichText::StaticClass()});
    ppSetRichEditClass(TppRichEdit::StaticClass());
  }
  ~TppRichTxDrwCmdRegistration() { UnRegisterClass(TppDrawRichText::StaticClass()); }
} richTextDrawCommandRegistration;
const TraRegistration<TraTppDrawRichTextRTTI> richTextDrawCommandRTTIRegistration;

}  // namespace
