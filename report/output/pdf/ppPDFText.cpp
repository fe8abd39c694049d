/*
 * Writes text draw commands as PDF text objects, measuring with the device's printer canvas.
 * TppPDFRendererText hands each command and its own state to a wrapped or a standard renderer.
 * BeginText must come first: it stores the canvas, metrics, font names and box that the other
 * methods read, and opens the graphics state and the text object. The standard renderer then
 * writes the baseline position and what ShowText returns, closes the text object, draws the rules
 * and calls EndText, which restores the state and draws the border. TppPDFTextExtents remembers
 * measured sizes by font and text.
 */
#include "report/output/pdf/ppPDFText.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>

#include "platform/core/Conversions.h"
#include "platform/core/TextCodec.h"
#include "report/model/settings/ppPDFSettings.h"
#include "report/model/types/ppUtils.h"
#include "report/output/pages/ppDrwCmd.h"
#include "report/output/pdf/ppPDFFont.h"
#include "report/output/pdf/ppPDFObjects.h"
#include "report/output/pdf/ppPDFShapes.h"
#include "report/output/pdf/ppPDFTextWrapped.h"
#include "report/output/pdf/ppPDFUtils.h"
#include "report/output/printers/ppPrinter.h"
#include "report/output/pages/ppRotatedText.h"

namespace {

// Printer pixels in microns (the inverse of MicronsToPoints' inch factor, so
// that the width converts back to the same points).
double PixelsToMicrons(double aPixels, double aPixelsPerInch) {
  return aPixels / aPixelsPerInch / 0.0000393701;
}

double RoundTo2(double aValue) { return TppPDFUtils::RoundTo(aValue, -2); }

}  // namespace

// ---- TppPDFTextExtents ------------------------------------------------------------------

struct TppPDFTextExtents::TFontTexts {
  // Copies the attributes rather than keeping the font, so the entry still holds when the canvas's
  // font is changed. Colour is left out because it does not alter a text's size.
  explicit TFontTexts(const TFont& aFont)
      : Name(aFont.GetName()),
        Height(aFont.GetHeight()),
        PixelsPerInch(aFont.GetPixelsPerInch()),
        Charset(aFont.GetCharset()),
        Pitch(aFont.GetPitch()),
        Style(aFont.GetStyle().Bits()) {}

  bool Is(const TFont& aFont) const {
    return Height == aFont.GetHeight() && PixelsPerInch == aFont.GetPixelsPerInch() &&
           Charset == aFont.GetCharset() && Pitch == aFont.GetPitch() && Style == aFont.GetStyle().Bits() &&
           Name == aFont.GetName();
  }

  std::string Name;
  Integer Height;
  Integer PixelsPerInch;
  TFontCharset Charset;
  TFontPitch Pitch;
  decltype(TFontStyles().Bits()) Style;
  std::unordered_map<std::string, TSize> Texts;
};

TppPDFTextExtents::TppPDFTextExtents() = default;
TppPDFTextExtents::~TppPDFTextExtents() = default;

// Looks for the canvas's font first in the entry used last, then in the list, and adds an entry
// when neither has it; the canvas measures only a text not yet held for that font.
TSize TppPDFTextExtents::Extent(TCanvas& aCanvas, const std::string& aText) {
  const TFont& font = *aCanvas.GetFont();
  if (!last_ || !last_->Is(font)) {
    const auto found =
        std::find_if(fonts_.begin(), fonts_.end(), [&font](const auto& aTexts) { return aTexts->Is(font); });
    if (found != fonts_.end()) {
      last_ = found->get();
    } else {
      // Entries are held by pointer, so last_ stays valid when the list grows.
      fonts_.push_back(std::make_unique<TFontTexts>(font));
      last_ = fonts_.back().get();
    }
  }
  if (const auto found = last_->Texts.find(aText); found != last_->Texts.end()) return found->second;
  const TSize extent = aCanvas.TextExtent(aText);
  // The limit counts the texts of all fonts together. Reaching it drops the texts but keeps the
  // font entries, so last_ still points at a live entry for the insertion below.
  if (count_ >= kMaxTexts) {
    for (const auto& texts : fonts_) texts->Texts.clear();
    count_ = 0;
  }
  last_->Texts.emplace(aText, extent);
  ++count_;
  return extent;
}

// ---- TppPDFRendererCustomText -----------------------------------------------------------

TppDrawText* TppPDFRendererCustomText::GetDrawText() const { return static_cast<TppDrawText*>(GetDrawCommand()); }

TFont* TppPDFRendererCustomText::GetFont() const { return GetDrawText()->GetFont(); }

double TppPDFRendererCustomText::Pts(double aMicrons) { return TppPDFUtils::MicronsToPoints(aMicrons); }

double TppPDFRendererCustomText::Microns(double aPoints) { return PixelsToMicrons(aPoints, 72); }

// This and the three methods below read metrics_, which BeginText fills, and convert with the
// vertical resolution; TextWidth uses the horizontal one, as the two may differ.
double TppPDFRendererCustomText::GetAscent() const {
  return TppPDFUtils::PixelsToPoints(metrics_.tmAscent, pixelsPerInch_.Y);
}

double TppPDFRendererCustomText::GetDescent() const {
  return TppPDFUtils::PixelsToPoints(metrics_.tmDescent, pixelsPerInch_.Y);
}

double TppPDFRendererCustomText::GetFontHeight() const {
  return TppPDFUtils::PixelsToPoints(metrics_.tmHeight, pixelsPerInch_.Y);
}

double TppPDFRendererCustomText::GetExternalLeading() const {
  return TppPDFUtils::PixelsToPoints(metrics_.tmExternalLeading, pixelsPerInch_.Y);
}

double TppPDFRendererCustomText::LineHeight() const {
  const TppDrawText* text = GetDrawText();
  return GetFontHeight() + (text->GetIsMemo() ? Pts(text->GetLeading()) : GetExternalLeading());
}

double TppPDFRendererCustomText::TextWidth(const std::string& aText) const {
  return TppPDFUtils::PixelsToPoints(canvas_->TextWidth(aText), pixelsPerInch_.X);
}

double TppPDFRendererCustomText::TextHeight(const std::string& aText) const {
  return TppPDFUtils::PixelsToPoints(canvas_->TextHeight(aText), pixelsPerInch_.Y);
}

// Splits the text into runs. Characters with a Windows-1252 code gather in bytes, the others as
// hex digits in codes; adding to one ends the other first, so at most one is pending and the order
// is kept. With command font F1 at size 12, an A followed by a glyph coded 1F in font G1 gives (A)
// Tj, then /G1 12 Tf, the hex string 1F with its own Tj, and /F1 12 Tf.
std::string TppPDFRendererCustomText::ShowText(const std::string& aText) {
  std::string shown;
  std::string bytes;      // a run in the command's font
  std::string glyphFont;  // a run in a glyph font: its name and codes
  std::string codes;
  const auto append = [&shown](const std::string& aOperators) {
    if (!shown.empty()) shown += ' ';
    shown += aOperators;
  };
  const auto endBytes = [&] {
    if (!bytes.empty()) append("(" + TppPDFUtils::EscapeText(bytes) + ") Tj");
    bytes.clear();
  };
  // Selects the command's font again after the glyph run, since later byte runs name no font of
  // their own.
  const auto endCodes = [&] {
    if (!codes.empty())
      append("/" + glyphFont + " " + fontSize_ + " Tf <" + codes + "> Tj /" + fontName_ + " " + fontSize_ + " Tf");
    codes.clear();
  };
  for (size_t i = 0; i < aText.size();) {
    const size_t start = i;
    const char32_t c = NextCodePoint(aText, i);
    const int code = UnicodeToCp1252Code(c);
    // An invalid byte is a '?', as it always was.
    const bool invalid = c == 0xFFFD && i - start == 1;
    // A real U+FFFD takes three bytes in UTF-8, so the length of one tells a broken byte from it.
    if (code >= 0 || invalid) {
      endCodes();
      bytes += invalid ? '?' : static_cast<char>(code);
      continue;
    }
    endBytes();
    const TppPDFGlyphCode glyph = GetXref()->GetFontManager().GetGlyphCode(
        *GetXref(), *font_, c, GetSettings() ? GetSettings()->GetCompressionLevel() : TppCompressionLevel::clDefault);
    // The pending run must be written before glyphFont changes, because endCodes names the font
    // from it.
    if (glyph.FontName != glyphFont) endCodes();
    glyphFont = glyph.FontName;
    static constexpr char kHex[] = "0123456789ABCDEF";
    // Each code becomes two hex digits, so it must fit in one byte: 31 is written as 1F.
    codes += kHex[glyph.Code >> 4];
    codes += kHex[glyph.Code & 0x0F];
  }
  endBytes();
  endCodes();
  return shown.empty() ? "() Tj" : shown;
}

TppPDFTextBox TppPDFRendererCustomText::CalcTextBox() {
  TppDrawText* text = GetDrawText();
  TppPDFTextBox box{static_cast<double>(text->GetLeft()), static_cast<double>(text->GetTop()),
                    static_cast<double>(text->GetWidth()), static_cast<double>(text->GetHeight())};
  if (!text->GetAutoSize()) return box;

  if (text->GetAngle() != 0) {
    const Integer alignment = TppRotatedText::AlignmentOf(text->GetTextAlignment());
    TRect bounds = TppRotatedText::CalcBounds(nullptr, text->GetText(), text->GetBorder(), alignment, true,
                                              text->GetAngle(), text->GetHeight(), text->GetWidth(), text->GetLeft(),
                                              text->GetTop(), text->GetFont());
    if (bounds.Width() != text->GetWidth() || bounds.Height() != text->GetHeight())
      bounds = TppRotatedText::CalcAutoSizeRect(text, text->GetLeft(), text->GetTop(), text->GetWidth(),
                                                text->GetHeight(), bounds.Width(), bounds.Height());
    return TppPDFTextBox{static_cast<double>(bounds.Left), static_cast<double>(bounds.Top),
                         static_cast<double>(bounds.Width()), static_cast<double>(bounds.Height())};
  }

  // The height is left as the command has it; only the width follows the text, and the alignment
  // decides which edge stays put. Left 1000, Width 5000 and a text of 3000 give Left 3000 when
  // right-justified and 2500 + 1000 - 1500 = 2000 when centred.
  const double textWidth = static_cast<double>(Round(AutoSizedWidth()));
  box.Width = textWidth;
  switch (text->GetAlignment()) {
    case taRightJustify:
      box.Left = static_cast<double>(text->GetLeft()) + text->GetWidth() - textWidth;
      break;
    case taCenter:
      box.Left = static_cast<double>(Round(text->GetWidth() / 2.0L)) + text->GetLeft() -
                 static_cast<double>(Round(textWidth / 2.0L));
      break;
    default:
      break;
  }
  return box;
}

double TppPDFRendererCustomText::AutoSizedWidth() {
  return PixelsToMicrons(MeasuredExtent(GetDrawText()->GetText()).cx, pixelsPerInch_.X);
}

void TppPDFRendererCustomText::BeginText() {
  TppDrawText* text = GetDrawText();
  TppPrinter* printer = GetPrinter();
  canvas_ = printer->GetCanvas();
  pixelsPerInch_ = printer->GetPixelsPerInch();
  // The font resource selects the font on the canvas; its objects are made
  // the first time its name is met in the document.
  font_ = GetXref()->GetFontManager().GetFont(*GetXref(), *text->GetFont(), *canvas_, &metrics_);
  fontName_ = font_->GetName();
  fontColor_ = TppPDFUtils::ColorToPDF(text->GetFont()->GetColor());
  // Needs the font selected above, since an auto-sized box is measured from the text.
  textBox_ = CalcTextBox();

  // The operators up to the text object go in one write, the text object's
  // start in another (a turned text writes its transformation between).
  std::string& ops = operators_;
  ops.clear();
  const auto number = [&ops](double aValue) { TppPDFUtils::AppendNumber(ops, aValue); };
  const auto point = [&](double aX, double aY, const char* aOperator) {
    number(aX);
    ops += ' ';
    number(aY);
    ops += aOperator;
  };
  ops += "q\r\n";
  if (!text->GetTransparent()) {
    const auto whole = [](double aMicrons) { return static_cast<double>(Round(Pts(aMicrons))); };
    const double left = whole(textBox_.Left);
    const double height = whole(textBox_.Height);
    const double width = whole(textBox_.Width);
    const double y = GetPageHeight() - whole(textBox_.Bottom());
    ops += "1 w\r\n";
    ops += TppPDFUtils::ColorToPDF(text->GetColor());
    ops += " rg\r\n";
    point(left, y, " ");
    point(width, height, " re\r\nf\r\n");
  }
  // W makes the box the clip region and n ends the path without painting it. The clip is set
  // before any turning, so the box stays upright, and it lasts until EndText restores the state.
  // Auto-sized and memo texts are not clipped here.
  if (!text->GetAutoSize() && !text->GetIsMemo()) {
    const double x0 = Pts(text->GetLeft());
    const double x1 = x0 + Pts(text->GetWidth()) - 0.5;
    const double y0 = GetPageHeight() - Pts(static_cast<double>(text->GetTop()) + text->GetHeight());
    const double y1 = y0 + Pts(text->GetHeight());
    point(x0, y1, " m\r\n");
    point(x1, y1, " l\r\n");
    point(x1, y0, " l\r\n");
    point(x0, y0, " l\r\n");
    point(x0, y1, " l\r\nW\r\nn\r\n");
  }
  WriteText(ops);
  // Any earlier and the background and clip would turn with the text; any later and the cm
  // operator would stand inside a text object, which PDF forbids.
  BeginTextTransform();
  // A font of no size is drawn at the font system's default size: the page
  // takes the size the canvas measured (its em), so the text stays visible.
  Integer size = std::abs(text->GetFont()->GetSize());
  if (size == 0)
    size = static_cast<Integer>(
        Round(TppPDFUtils::PixelsToPoints(metrics_.tmHeight - metrics_.tmInternalLeading, pixelsPerInch_.Y)));
  fontSize_ = std::to_string(size);
  ops.clear();
  ops += fontColor_;
  ops += " rg\r\nBT\r\n/";
  ops += fontName_;
  ops += ' ';
  ops += fontSize_;
  ops += " Tf\r\n";
  WriteText(ops);
}

// The caller must have closed the text object. Q comes before the border because it lifts the clip
// and the turning, so the border is drawn whole and upright around textBox_.
void TppPDFRendererCustomText::EndText() {
  WriteLine("Q");
  const TppDrawText* text = GetDrawText();
  const TppBorder* border = text->GetBorder();
  if (border && border->GetVisible())
    ppPDFDrawBorder(*GetContentStream(), text, textBox_.Left, textBox_.Height, textBox_.Width, textBox_.Bottom(),
                    GetPageHeight());
}

// aY is the baseline. The underline lies 2 points below it and the strikeout a quarter of aHeight
// above it: baseline 700 and height 12 give 698 and 703. Paths may not stand inside a text object,
// so this is called after ET, but before EndText so that a turned text's rules turn with it.
void TppPDFRendererCustomText::DrawTextDecoration(double aX, double aY, double aHeight, double aWidth) {
  const TFontStyles style = GetFont()->GetStyle();
  const auto rule = [&](double aY0) {
    WriteLine("1 w");
    WriteLine(fontColor_ + " RG");
    WriteLine(Num(aX) + " " + Num(aY0) + " m");
    WriteLine(Num(aX + aWidth) + " " + Num(aY0) + " l");
    WriteLine("S");
  };
  if (style.Contains(fsUnderline)) rule(aY - 2);
  if (style.Contains(fsStrikeOut)) rule(aY + aHeight / 4);
}

// ---- TppPDFRendererStandardText ---------------------------------------------------------

void TppPDFRendererStandardText::Render() {
  TppDrawText* text = GetDrawText();
  BeginText();
  // A turned text already has its origin: BeginText reached CalcRotatedOrigin through
  // BeginTextTransform.
  if (text->GetAngle() == 0) CalcOrigin();
  std::string line;
  TppPDFUtils::AppendNumber(line, x_);
  line += ' ';
  TppPDFUtils::AppendNumber(line, y_);
  line += " Td\r\n";
  line += ShowText(text->GetText());
  line += "\r\nET\r\n";
  WriteText(line);
  // An empty text has nothing to underline or strike out (the printer draws
  // no rule either).
  if (!text->GetText().empty()) DrawTextDecoration(x_, y_, textHeight_, textWidth_);
  EndText();
}

// The allowance widens the text only: 96 pixels per inch gives Round(6.72) = 7 pixels, 600 gives
// 6. CalcOrigin counts it as part of the text, so right-justified text ends that much before the
// box's edge.
void TppPDFRendererStandardText::MeasureText() {
  const TPoint ppi = GetPixelsPerInch();
  // A small allowance beyond the measured text, as the printer leaves it.
  const Integer extra = static_cast<Integer>(ppi.X > 100 ? Round(ppi.X * 0.01L) : Round(ppi.X * 0.07L));
  const TSize extent = MeasuredExtent(GetDrawText()->GetText());
  textWidth_ = TppPDFUtils::PixelsToPoints(extent.cx + extra, ppi.X);
  textHeight_ = TppPDFUtils::PixelsToPoints(extent.cy, ppi.Y);
}

void TppPDFRendererStandardText::CalcOrigin() {
  const TppDrawText* text = GetDrawText();
  MeasureText();
  x_ = Pts(text->GetLeft());
  // Td places the baseline, so the ascent comes off as well as the top.
  y_ = RoundTo2(GetPageHeight() - Pts(text->GetTop()) - GetAscent());
  const TAlignment alignment = text->GetAlignment();
  const TppBorder* border = text->GetBorder();
  if (border && border->GetVisible()) {
    const TppBorderPositionSet sides = border->GetBorderPositions();
    const double weight = border->GetWeight();
    if (sides.Contains(bpTop)) y_ -= weight;
    if (sides.Contains(bpLeft)) {
      if (alignment == taLeftJustify)
        x_ += weight;
      else if (alignment == taRightJustify)
        x_ -= weight;
    }
  }
  // The slack is negative when the text is wider than its box; right-justified text then starts
  // further left than the box and centred text sticks out on both sides. A box of 100 and a text
  // of 60 points shift by 40 or by 20.
  const double slack = Pts(text->GetWidth()) - textWidth_;
  if (alignment == taRightJustify)
    x_ += slack;
  else if (alignment == taCenter)
    x_ += slack / 2;
}

void TppPDFRendererStandardText::BeginTextTransform() {
  if (GetDrawText()->GetAngle() != 0) CalcRotatedOrigin();
}

void TppPDFRendererStandardText::CalcRotatedOrigin() {
  TppDrawText* text = GetDrawText();
  MeasureText();
  const Integer angle = text->GetAngle();
  const Integer alignment = TppRotatedText::AlignmentOf(text->GetTextAlignment());
  TPoint start = TppRotatedText::CalcOrigin(nullptr, text->GetText(), text->GetBorder(), alignment,
                                            text->GetAutoSize(), angle, text->GetHeight(), text->GetWidth(),
                                            text->GetFont());
  if (text->GetAutoSize() && alignment != 0) {
    const TRect bounds = TppRotatedText::CalcBounds(nullptr, text->GetText(), text->GetBorder(), alignment, true,
                                                    angle, text->GetHeight(), text->GetWidth(), text->GetLeft(),
                                                    text->GetTop(), text->GetFont());
    start = TppRotatedText::ShiftOrigin(start, text, bounds.Height() - text->GetHeight(),
                                        bounds.Width() - text->GetWidth());
  }
  const double startX = static_cast<double>(start.X) + text->GetLeft();
  const double startY = static_cast<double>(start.Y) + text->GetTop();

  // The start point is the turned text's top left; its baseline lies the
  // font's ascent further along the turned downward direction, where the
  // printer draws it.
  const double t = angle * std::numbers::pi / 180;
  // At 90 degrees the text's downward direction points right, so the baseline lies the ascent to
  // the right of the start; near 0 it lies below it.
  const double height = GetAscent();
  const double tx = RoundTo2(Pts(startX));
  const double ty = RoundTo2(GetPageHeight() - Pts(startY));
  const double c = RoundTo2(std::cos(t));
  const double s = RoundTo2(std::sin(t));
  const double ms = RoundTo2(-std::sin(t));
  WriteLine("1 0 0 1 " + Num(tx + RoundTo2(std::sin(t) * height)) + " " + Num(ty - RoundTo2(std::cos(t) * height)) +
            " cm");
  WriteLine(Num(c) + " " + Num(s) + " " + Num(ms) + " " + Num(c) + " 0 0 cm");
  // The matrix now carries the position; x_ and y_ hold only offsets measured along the turned
  // axes.
  x_ = 0;
  y_ = 0;

  const TppBorder* border = text->GetBorder();
  if (!border || !border->GetVisible()) return;
  // The sides that meet the text's start, by the quarter the angle falls in.
  const TppBorderPositionSet sides = border->GetBorderPositions();
  const double w = border->GetWeight();
  TppBorderPositionType side;
  TppBorderPositionType base;
  double sideY;  // the move across the baseline when only the side is present
  // Each upper bound belongs to its quarter, so 90 counts with the first. BeginTextTransform keeps
  // 0 out, and the last branch also takes angles below 0 or above 360.
  if (angle > 0 && angle <= 90) {
    side = bpLeft, base = bpBottom, sideY = -w;
  } else if (angle > 90 && angle <= 180) {
    side = bpRight, base = bpBottom, sideY = w;
  } else if (angle > 180 && angle <= 270) {
    side = bpRight, base = bpTop, sideY = -w;
  } else {
    side = bpLeft, base = bpTop, sideY = w;
  }
  const bool hasSide = sides.Contains(side);
  const bool hasBase = sides.Contains(base);
  // The moves across the baseline are opposite for side and base, so with both only the move along
  // it is left. At 45 degrees and weight 2, the side alone gives (2, -2), the base alone (2, 2)
  // and both (2, 0).
  if (hasSide && hasBase) {
    x_ += w;
  } else if (hasSide) {
    x_ += w;
    y_ += sideY;
  } else if (hasBase) {
    x_ += w;
    y_ -= sideY;
  }
}

// ---- TppPDFRendererText -----------------------------------------------------------------

TppPDFRendererText::TppPDFRendererText() = default;
TppPDFRendererText::~TppPDFRendererText() = default;

TClass TppPDFRendererText::DrawCommandClass() { return TppDrawText::StaticClass(); }

void TppPDFRendererText::Render() {
  auto* text = static_cast<TppDrawText*>(GetDrawCommand());
  // Without any of these nothing is written. Settings may be missing: ShowText then uses the
  // default compression level.
  if (!text || !GetPrinter() || !GetXref() || !GetContentStream()) return;
  std::unique_ptr<TppPDFRendererCustomText>* renderer = &standard_;
  if (text->GetWordWrap() || text->GetIsMemo()) {
    renderer = &wrapped_;
    if (!wrapped_) wrapped_ = std::make_unique<TppPDFRendererWrappedText>();
  } else if (!standard_) {
    standard_ = std::make_unique<TppPDFRendererStandardText>();
  }
  // The state is copied for every command because the renderers are kept between commands, while
  // the stream and page height may change from page to page.
  TppPDFRendererCustomText& target = **renderer;
  target.SetSettings(GetSettings());
  target.SetXref(GetXref());
  target.SetContentStream(GetContentStream());
  target.SetPageHeight(GetPageHeight());
  target.SetPrinter(GetPrinter());
  target.SetDrawCommand(text);
  target.Render();
}
