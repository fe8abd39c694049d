#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/TextUtils.h"
#include "report/barcode/ppBarCodeTexts.h"
#include "report/barcode/ppQv2DBarC.h"
#include "report/barcode/ppQvPDF417Tables.h"

FOLIAN_IMPLEMENT_CLASS(TppQvPDF417Barcode, TppQvCustom2DBarcode, nullptr)

namespace {

constexpr Integer kGF = 929;
constexpr Integer kTextLatch = 900;
constexpr Integer kByteLatch = 901;
constexpr Integer kNumericLatch = 902;
constexpr Integer kByteLatch6 = 924;
constexpr Integer kPad = 900;
constexpr Integer kMaxColumns = 30;
constexpr Integer kMinRows = 3;
constexpr Integer kMaxRows = 90;

// The widest or tallest symbol that is measured as it is; larger sizes
// (from absurd module sizes) measure as this.
constexpr Int64 kMaxSymbolPixels = Int64{1} << 30;

Integer ClampPixels(Int64 aValue) {
  return static_cast<Integer>(std::clamp<Int64>(aValue, -kMaxSymbolPixels, kMaxSymbolPixels));
}

TppPDF417TextEntry TextEntry(char aChar) { return ppPDF417TextEntry(static_cast<unsigned char>(aChar)); }

bool IsText(char aChar) { return TextEntry(aChar).value >= 0; }

// The codewords of one encoding, refused past what a symbol holds.
class TCodewordWriter {
 public:
  explicit TCodewordWriter(std::vector<Integer>& aCodewords) : codewords_(aCodewords) {}

  void Put(Integer aCodeword) {
    if (static_cast<Integer>(codewords_.size()) >= TppQvPDF417Barcode::MaxCodewords)
      throw E2DBarcodeError(ppBarCode2DText::CodeTooLarge);
    codewords_.push_back(aCodeword);
  }

 private:
  std::vector<Integer>& codewords_;
};

// The data being compacted: a working copy of Code, into which the
// character escapes are decoded as they are read.
class TPDF417Compactor {
 public:
  TPDF417Compactor(std::string aData, TCodewordWriter& aWriter) : data_(std::move(aData)), out_(aWriter) {}

  void Run() {
    bool first = true;
    size_t p = 0;
    while (p < data_.size()) {
      const size_t before = p;
      const size_t length = data_.size();
      if (NumericRunAt(p)) {
        p = Numeric(p);
      } else if (TextRunAt(p)) {
        if (!first) out_.Put(kTextLatch);
        p = Text(p);
      } else {
        p = Bytes(p, ByteCount(p));
      }
      // Every segment takes a character or decodes an escape in place;
      // should one do neither, its character goes as a byte.
      if (p == before && data_.size() == length) p = Bytes(p, 1);
      first = false;
    }
  }

 private:
  // 14 or more digits from aPos, counted up to (not including) the last
  // character.
  bool NumericRunAt(size_t aPos) const {
    size_t n = 0;
    for (size_t i = aPos; i + 1 < data_.size() && IsDigit(data_[i]); ++i) ++n;
    return n >= 14;
  }

  // 6 or more text characters from aPos, counted up to (not including) the
  // last character, or at least one reaching that limit.
  bool TextRunAt(size_t aPos) const {
    if (data_.empty()) return false;
    const size_t limit = data_.size() - 1;
    size_t n = 0;
    for (size_t i = aPos; i < limit && IsText(data_[i]); ++i) ++n;
    return n >= 6 || (n >= 1 && aPos + n == limit);
  }

  // The bytes from aPos up to where a numeric or text run begins, the last
  // character not counted; at least one.
  size_t ByteCount(size_t aPos) const {
    size_t i = aPos;
    while (i + 1 < data_.size()) {
      if (i > aPos && (NumericRunAt(i) || TextRunAt(i))) break;
      ++i;
    }
    return std::max<size_t>(i - aPos, 1);
  }

  size_t Numeric(size_t aPos) {
    out_.Put(kNumericLatch);
    size_t end = aPos;
    while (end < data_.size() && IsDigit(data_[end])) ++end;
    for (size_t p = aPos; p < end;) {
      const size_t n = std::min<size_t>(44, end - p);
      // "1" and the digits as a number in base 900, most significant first.
      std::vector<int> digits{1};
      for (size_t i = 0; i < n; ++i) digits.push_back(data_[p + i] - '0');
      std::vector<Integer> group;
      while (!(digits.size() == 1 && digits[0] == 0)) {
        std::vector<int> quotient;
        int rest = 0;
        for (int d : digits) {
          rest = rest * 10 + d;
          if (!quotient.empty() || rest / 900 > 0) quotient.push_back(rest / 900);
          rest %= 900;
        }
        group.push_back(rest);
        digits = quotient.empty() ? std::vector<int>{0} : quotient;
      }
      for (auto it = group.rbegin(); it != group.rend(); ++it) out_.Put(*it);
      p += n;
    }
    return end;
  }

  size_t Bytes(size_t aPos, size_t aCount) {
    aCount = std::min(aCount, data_.size() - aPos);
    out_.Put(aCount % 6 == 0 ? kByteLatch6 : kByteLatch);
    size_t p = aPos;
    const size_t end = aPos + aCount;
    for (; p + 6 <= end; p += 6) {
      unsigned long long value = 0;
      for (size_t i = 0; i < 6; ++i) value = (value << 8) | static_cast<unsigned char>(data_[p + i]);
      Integer group[5];
      for (int i = 4; i >= 0; --i) {
        group[i] = static_cast<Integer>(value % 900);
        value /= 900;
      }
      for (Integer cw : group) out_.Put(cw);
    }
    for (; p < end; ++p) out_.Put(static_cast<unsigned char>(data_[p]));
    return end;
  }

  // Text values in pairs.
  void PutValue(Integer aValue) {
    if (half_ < 0) {
      half_ = aValue;
    } else {
      out_.Put(30 * half_ + aValue);
      half_ = -1;
    }
  }
  void CompletePair() {
    if (half_ >= 0) PutValue(29);
  }
  void PutRaw(Integer aCodeword) {
    CompletePair();
    out_.Put(aCodeword);
  }

  // The number of aCount digits (aHex: hexadecimal) at aPos, -1 when they
  // are not all there or not all digits.
  Integer NumberAt(size_t aPos, size_t aCount, bool aHex) const {
    if (aPos + aCount > data_.size()) return -1;
    Integer value = 0;
    for (size_t i = 0; i < aCount; ++i) {
      const char c = data_[aPos + i];
      const Integer d = aHex ? HexValue(c) : IsDigit(c) ? c - '0' : -1;
      if (d < 0) return -1;
      value = value * (aHex ? 16 : 10) + d;
    }
    return value;
  }

  // Puts the character aCode in place of the aLength characters of an
  // escape at aPos; it is then read as it stands.
  void Decode(size_t aPos, size_t aLength, Integer aCode) {
    aLength = std::min(aLength, data_.size() - aPos);
    data_.replace(aPos, aLength, 1, static_cast<char>(aCode));
  }

  void WriteGLI(Integer aValue) {
    CompletePair();
    if (aValue >= 0 && aValue <= 899) {
      out_.Put(927);
      out_.Put(aValue);
    } else if (aValue >= 900 && aValue <= 810899) {
      out_.Put(926);
      out_.Put(aValue / 900 - 1);
      out_.Put(aValue % 900);
    } else if (aValue >= 810900 && aValue <= 811799) {
      out_.Put(925);
      out_.Put(aValue - 810900);
    } else {
      throw E2DBarcodeError(ppBarCode2DText::GLIOutOfRange);
    }
  }

  // Reads the escape at aPos (a backslash with a character after it).
  // Codewords are written and the position after them answered; a
  // character escape is decoded in place and aPos answered, with aLiteral
  // set, so that the character is read as it stands.
  size_t Escape(size_t aPos, bool& aLiteral) {
    const char kind = data_[aPos + 1];
    aLiteral = true;
    if (IsDigit(kind)) {
      const Integer code = NumberAt(aPos + 1, 3, false);
      Decode(aPos, 4, code >= 0 && code <= 255 ? code : 0);
      return aPos;
    }
    if (kind == 'X' || kind == 'x') {
      const Integer code = NumberAt(aPos + 2, 2, true);
      Decode(aPos, 4, code >= 0 ? code : 0);
      return aPos;
    }
    if (kind == '\\') {
      Decode(aPos, 2, '\\');
      return aPos;
    }
    aLiteral = false;
    if (kind == 'C' || kind == 'c') {
      const Integer value = NumberAt(aPos + 2, 3, false);
      PutRaw(value >= 0 ? value : 0);
      return std::min(aPos + 5, data_.size());
    }
    if (kind == 'G' || kind == 'g') {
      const Integer value = NumberAt(aPos + 2, 6, false);
      WriteGLI(value >= 0 ? value : 0);
      return std::min(aPos + 8, data_.size());
    }
    // A backslash before anything else stands for itself.
    aLiteral = true;
    return aPos;
  }

  size_t Text(size_t aPos) {
    Integer mode = smAlpha;
    half_ = -1;
    size_t p = aPos;
    while (p < data_.size()) {
      if (data_[p] == '\\' && p + 1 < data_.size()) {
        bool literal = false;
        const size_t next = Escape(p, literal);
        if (!literal) {
          p = next;
          continue;
        }
      }
      // The character at p, read as it stands.
      const TppPDF417TextEntry entry = TextEntry(data_[p]);
      if (entry.value < 0) break;
      if (NumericRunAt(p)) break;
      if ((entry.subModes & mode) == 0) {
        const Integer target = (entry.subModes & smAlpha)   ? smAlpha
                               : (entry.subModes & smLower) ? smLower
                               : (entry.subModes & smMixed) ? smMixed
                                                            : smPunctuation;
        const bool shift = p + 2 >= data_.size() || (TextEntry(data_[p + 2]).subModes & mode) != 0;
        mode = Switch(mode, target, shift);
      }
      PutValue(entry.value);
      ++p;
    }
    CompletePair();
    return p;
  }

  // Writes the switch from sub-mode aFrom to aTo (a shift when aShift and
  // the pair has one) and answers the sub-mode in force afterwards.
  Integer Switch(Integer aFrom, Integer aTo, bool aShift) {
    switch (aFrom) {
      case smAlpha:
        if (aTo == smLower) return PutValue(27), smLower;
        if (aTo == smMixed) return PutValue(28), smMixed;
        if (aShift) return PutValue(29), smAlpha;
        return PutValue(28), PutValue(25), smPunctuation;
      case smLower:
        if (aTo == smAlpha) {
          if (aShift) return PutValue(27), smLower;
          return PutValue(28), PutValue(28), smAlpha;
        }
        if (aTo == smMixed) return PutValue(28), smMixed;
        if (aShift) return PutValue(29), smLower;
        return PutValue(28), PutValue(25), smPunctuation;
      case smMixed:
        if (aTo == smAlpha) return PutValue(28), smAlpha;
        if (aTo == smLower) return PutValue(27), smLower;
        if (aShift) return PutValue(29), smMixed;
        return PutValue(25), smPunctuation;
      default:  // punctuation
        if (aTo == smAlpha) return PutValue(29), smAlpha;
        if (aTo == smLower) return PutValue(29), PutValue(27), smLower;
        return PutValue(29), PutValue(28), smMixed;
    }
  }

  std::string data_;
  TCodewordWriter& out_;
  Integer half_ = -1;
};

// Multiplication and powers in GF(929).
Integer Mul(Integer a, Integer b) { return static_cast<Integer>((static_cast<Int64>(a) * b) % kGF); }

// The generator polynomial with the roots 3^1 .. 3^aCount, its
// coefficients lowest order first (the highest, 1, left out).
std::vector<Integer> Generator(Integer aCount) {
  std::vector<Integer> g{1};
  Integer root = 1;
  for (Integer i = 1; i <= aCount; ++i) {
    root = Mul(root, 3);
    // g := g x (x - root)
    std::vector<Integer> next(g.size() + 1, 0);
    for (size_t j = 0; j < g.size(); ++j) {
      next[j + 1] = (next[j + 1] + g[j]) % kGF;
      next[j] = (next[j] + kGF - Mul(g[j], root)) % kGF;
    }
    g = std::move(next);
  }
  g.pop_back();
  return g;
}

// Draws the element widths aWidths (bar first) from aX; answers the x
// after them.
Integer DrawWidths(TCanvas* aCanvas, const char* aWidths, Integer aX, Integer aTop, Integer aBottom,
                   Integer aModule) {
  bool bar = true;
  for (const char* w = aWidths; *w != '\0'; ++w) {
    const Integer width = (*w - '0') * aModule;
    if (bar) aCanvas->FillRect(Rect(aX, aTop, aX + width, aBottom));
    aX += width;
    bar = !bar;
  }
  return aX;
}

}  // namespace

// ---- tables ---------------------------------------------------------------------------------

Integer ppPDF417Pattern(Integer aCluster, Integer aCodeword) {
  Integer widths = ppPDF417PatternWidths(aCluster, aCodeword);
  if (widths == 0) return 0;
  Integer digits[8];
  for (int i = 7; i >= 0; --i) {
    digits[i] = widths % 10;
    widths /= 10;
  }
  Integer pattern = 0;
  for (int i = 0; i < 8; ++i)
    for (Integer k = 0; k < digits[i]; ++k) pattern = (pattern << 1) | (i % 2 == 0 ? 1 : 0);
  return pattern;
}

std::vector<Integer> ppPDF417CheckWords(const std::vector<Integer>& aData, Integer aCount) {
  if (aCount < 1) return {};
  const std::vector<Integer> a = Generator(aCount);
  std::vector<Integer> c(static_cast<size_t>(aCount), 0);
  for (Integer d : aData) {
    const Integer t = ((d % kGF + kGF) % kGF + c[static_cast<size_t>(aCount - 1)]) % kGF;
    for (Integer j = aCount - 1; j >= 1; --j)
      c[static_cast<size_t>(j)] = (c[static_cast<size_t>(j - 1)] + kGF - Mul(t, a[static_cast<size_t>(j)])) % kGF;
    c[0] = (kGF - Mul(t, a[0])) % kGF;
  }
  std::vector<Integer> checks;
  checks.reserve(c.size());
  for (Integer j = aCount - 1; j >= 0; --j) checks.push_back((kGF - c[static_cast<size_t>(j)]) % kGF);
  return checks;
}

// ---- TppQvPDF417Barcode ---------------------------------------------------------------------

TppQvPDF417Barcode::TppQvPDF417Barcode(TComponent* aOwner) : TppQvCustom2DBarcode(aOwner) {
  width_ = 273;
  height_ = 81;
  codewords_.assign(1, 0);
  Encode();
  Layout(width_, height_);
}

Integer TppQvPDF417Barcode::GetUsedLevel() const {
  if (eccLevel_ >= 0) return eccLevel_;
  if (count_ <= 40) return 2;
  if (count_ <= 160) return 3;
  if (count_ <= 320) return 4;
  return 5;
}

void TppQvPDF417Barcode::GetSize(Integer& aColumns, Integer& aRows) const {
  const Integer n = count_;
  const Integer e = 1 << (GetUsedLevel() + 1);
  if (numRows_ > 0 && numColumns_ > 0) {
    aColumns = numColumns_;
    aRows = numRows_;
  } else if (numRows_ > 0) {
    aRows = numRows_;
    aColumns = kMaxColumns;
    for (Integer c = 1; c <= kMaxColumns; ++c)
      if (c * aRows - e > n) {
        aColumns = c;
        break;
      }
  } else if (numColumns_ > 0) {
    aColumns = numColumns_;
    aRows = kMaxRows;
    for (Integer r = kMinRows; r <= kMaxRows; ++r)
      if (aColumns * r - e > n) {
        aRows = r;
        break;
      }
  } else {
    Integer c = 1;
    Integer r = kMinRows;
    while (c * r - e < n && !(c == kMaxColumns && r == kMaxRows)) {
      if (r < kMaxRows) ++r;
      if (c * r - e < n && c < kMaxColumns) ++c;
    }
    aColumns = c;
    aRows = r;
  }
}

void TppQvPDF417Barcode::Encode() {
  std::vector<Integer> codewords{0};
  TCodewordWriter writer(codewords);
  // Escapes are decoded in a copy: Code keeps what was entered.
  TPDF417Compactor(GetCode(), writer).Run();
  count_ = static_cast<Integer>(codewords.size());

  const Integer e = 1 << (GetUsedLevel() + 1);
  Integer c = 0;
  Integer r = 0;
  GetSize(c, r);
  const Integer cells = c * r;
  if (cells - e < 0 || cells < e + count_ || cells > MaxCodewords)
    throw E2DBarcodeError(ppBarCode2DText::CodeTooLarge);
  codewords.resize(static_cast<size_t>(cells - e), kPad);
  codewords[0] = cells - e;
  const std::vector<Integer> checks = ppPDF417CheckWords(codewords, e);
  codewords.insert(codewords.end(), checks.begin(), checks.end());
  codewords_ = std::move(codewords);
}

Integer TppQvPDF417Barcode::GetSymbolWidthFor(Integer /*aAvailableWidth*/) {
  Integer c = 0;
  Integer r = 0;
  GetSize(c, r);
  return ClampPixels(static_cast<Int64>(barWidth_) * (17 * c + (truncated_ ? 35 : 69)));
}

Integer TppQvPDF417Barcode::GetSymbolHeightFor(Integer aAvailableHeight) {
  if (relativeBarHeight_) return aAvailableHeight;
  Integer c = 0;
  Integer r = 0;
  GetSize(c, r);
  const Int64 rowHeight =
      barHeightToWidth_ != 0 ? static_cast<Int64>(barHeightToWidth_) * barWidth_ : static_cast<Int64>(barHeight_);
  return ClampPixels(r * std::clamp(rowHeight, -kMaxSymbolPixels, kMaxSymbolPixels));
}

void TppQvPDF417Barcode::PaintSymbol(TCanvas* aCanvas, const TRect& aRect) {
  const Integer level = GetUsedLevel();
  const Integer e = 1 << (level + 1);
  Integer c = 0;
  Integer r = 0;
  GetSize(c, r);
  if (c * r - e < 0 || static_cast<Integer>(codewords_.size()) != c * r)
    throw E2DBarcodeError(ppBarCode2DText::CodeTooLarge);
  for (Integer cw : codewords_)
    if (cw < 0 || cw > 928) throw E2DBarcodeError(ppBarCode2DText::InvalidCodeword);
  codewords_[0] = c * r - e;

  // A symbol placed past the largest picture (behind an absurd quiet zone)
  // shows nothing of itself; its rectangle is measured wide, as it may be
  // turned inside out.
  if (aRect.Left > MaxImageSide || aRect.Top > MaxImageSide) return;
  const Int64 rowHeight = (static_cast<Int64>(aRect.Bottom) - aRect.Top) / r;
  if (rowHeight <= 0 || barWidth_ <= 0) return;
  // Modules so wide that the symbol's pixels cannot be counted are beyond
  // any picture: nothing of them would show.
  if (static_cast<Int64>(barWidth_) * (17 * c + 69) + aRect.Left > kMaxSymbolPixels) return;
  aCanvas->GetPen()->SetColor(GetColor());
  aCanvas->GetBrush()->SetStyle(bsSolid);
  aCanvas->GetBrush()->SetColor(GetColor());
  const Integer module = barWidth_;
  for (Integer i = 0; i < r; ++i) {
    const Integer top = aRect.Top + i * rowHeight;
    const Integer bottom = top + rowHeight;
    const Integer cluster = (i % 3) * 3;
    const Integer g = 30 * (i / 3);
    Integer left = 0;
    Integer right = 0;
    switch (i % 3) {
      case 0:
        left = g + (r - 1) / 3;
        right = g + c - 1;
        break;
      case 1:
        left = g + 3 * level + (r - 1) % 3;
        right = g + (r - 1) / 3;
        break;
      default:
        left = g + c - 1;
        right = g + 3 * level + (r - 1) % 3;
        break;
    }
    std::vector<Integer> row;
    row.push_back(left);
    for (Integer k = 0; k < c; ++k) row.push_back(codewords_[static_cast<size_t>(i * c + k)]);
    if (!truncated_) row.push_back(right);

    Integer x = DrawWidths(aCanvas, "81111113", aRect.Left, top, bottom, module);
    for (Integer cw : row) {
      const Integer pattern = ppPDF417Pattern(cluster, cw);
      if (pattern == 0) throw E2DBarcodeError(ppBarCode2DText::InvalidCodeword);
      // Runs of dark modules, leftmost module first.
      Integer runStart = -1;
      for (Integer bit = 16; bit >= -1; --bit) {
        const bool dark = bit >= 0 && ((pattern >> bit) & 1) != 0;
        const Integer at = x + (16 - bit) * module;
        if (dark && runStart < 0) runStart = at;
        if (!dark && runStart >= 0) {
          aCanvas->FillRect(Rect(runStart, top, at, bottom));
          runStart = -1;
        }
      }
      x += 17 * module;
    }
    DrawWidths(aCanvas, truncated_ ? "1" : "711311121", x, top, bottom, module);
  }
}

// ---- setters --------------------------------------------------------------------------------

void TppQvPDF417Barcode::SetBarHeight(Integer aValue) {
  if (aValue < 1 && barHeightToWidth_ == 0 && !relativeBarHeight_)
    throw E2DBarcodeError(ppBarCode2DText::HeightRequired);
  if (aValue < 0) throw E2DBarcodeError(ppBarCode2DText::BarHeightBelowOne);
  TppQvCustom2DBarcode::SetBarHeight(aValue);
}

void TppQvPDF417Barcode::SetBarHeightToWidth(Integer aValue) {
  if (aValue == 0 && barHeight_ == 0 && !relativeBarHeight_) throw E2DBarcodeError(ppBarCode2DText::HeightRequired);
  TppQvCustom2DBarcode::SetBarHeightToWidth(aValue);
}

void TppQvPDF417Barcode::SetBarWidth(Integer aValue) {
  if (aValue < 1) throw E2DBarcodeError(ppBarCode2DText::BarWidthBelowOne);
  TppQvCustom2DBarcode::SetBarWidth(aValue);
}

void TppQvPDF417Barcode::SetRelativeBarHeight(bool aValue) {
  if (!aValue && barHeight_ == 0 && barHeightToWidth_ == 0) throw E2DBarcodeError(ppBarCode2DText::HeightRequired);
  TppQvCustom2DBarcode::SetRelativeBarHeight(aValue);
}

TQvPDF417ECCLevels TppQvPDF417Barcode::GetECCLevel() const {
  return eccLevel_ < 0 ? ecAuto : static_cast<TQvPDF417ECCLevels>(ecLevel0 + eccLevel_);
}

void TppQvPDF417Barcode::SetECCLevel(TQvPDF417ECCLevels aValue) {
  const Integer level = aValue == ecAuto ? -1 : static_cast<Integer>(aValue) - static_cast<Integer>(ecLevel0);
  if (level < -1 || level > 8 || level == eccLevel_) return;
  const Integer old = eccLevel_;
  Change([&] { eccLevel_ = level; }, [&] { eccLevel_ = old; }, true);
}

void TppQvPDF417Barcode::SetNumColumns(Integer aValue) {
  if (aValue < 0 || aValue > kMaxColumns) throw E2DBarcodeError(ppBarCode2DText::InvalidColumns);
  if (aValue == numColumns_) return;
  const Integer old = numColumns_;
  Change([&] { numColumns_ = aValue; }, [&] { numColumns_ = old; }, true);
}

void TppQvPDF417Barcode::SetNumRows(Integer aValue) {
  // A symbol has at least 3 rows.
  if (aValue < 0 || aValue > kMaxRows || (aValue > 0 && aValue < kMinRows))
    throw E2DBarcodeError(ppBarCode2DText::InvalidRows);
  if (aValue == numRows_) return;
  const Integer old = numRows_;
  Change([&] { numRows_ = aValue; }, [&] { numRows_ = old; }, true);
}

void TppQvPDF417Barcode::SetTruncated(bool aValue) {
  if (aValue == truncated_) return;
  const bool old = truncated_;
  Change([&] { truncated_ = aValue; }, [&] { truncated_ = old; }, false);
}
