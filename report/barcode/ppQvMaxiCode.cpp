// MaxiCode: the message in code sets A to E, the structured carrier message
// of modes 2 and 3, Reed-Solomon check words over GF(64), and the symbol
// painted as 33 rows of hexagons around the finder's rings.
#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/core/Conversions.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/TextUtils.h"
#include "platform/graphics/Bitmaps.h"
#include "report/barcode/ppBarCodeTexts.h"
#include "report/barcode/ppQv2DBarC.h"
#include "report/barcode/ppQvMaxiCodeTables.h"

FOLIAN_IMPLEMENT_CLASS(TppQvMaxiCodeBarcode, TppQvCustom2DBarcode, [](TClassBuilder<TppQvMaxiCodeBarcode>& b) {
  using T = TppQvMaxiCodeBarcode;
  b.Property("AutoScale", &T::GetAutoScale, &T::SetAutoScale).Default(1);
  b.Property("CarrierCountryCode", &T::GetCarrierCountryCode, &T::SetCarrierCountryCode).Default(0);
  b.Property("CarrierPostalCode", &T::GetCarrierPostalCode, &T::SetCarrierPostalCode);
  b.Property("CarrierServiceClass", &T::GetCarrierServiceClass, &T::SetCarrierServiceClass).Default(0);
  b.Property("HorPixelsPerMM", &T::GetHorPixelsPerMM, &T::SetHorPixelsPerMM);
  b.Property("Mode", &T::GetMode, &T::SetMode).Default(cmMode4);
  b.Property("VerPixelsPerMM", &T::GetVerPixelsPerMM, &T::SetVerPixelsPerMM);
})

namespace {

constexpr Integer kRows = 33;
constexpr Integer kColumns = 30;
constexpr Extended kRowPitch = 0.8660254;  // rows are this many H apart
constexpr Extended kMaxPitch = MaxImageSide;  // the largest hexagon pitch and row height

// Message values that stand for no character.
constexpr Byte kECI = 27;
constexpr Byte kNumericShift = 31;
constexpr Byte kPadAB = 33;
constexpr Byte kPadE = 28;
constexpr Byte kShiftAB = 59;        // a shift from A to B, from B to A
constexpr Byte kLatchAB = 63;        // a latch from A to B, from B to A, from C, D or E to B
constexpr Byte kLatchA = 58;         // from C, D or E a latch to A

// The most message codewords the encoder accepts (with those placed in the
// primary message in modes 4 to 6).
constexpr Integer kLimitStandard = 84;
constexpr Integer kLimitEnhanced = 68;

[[noreturn]] void Refuse(const char* aText) { throw E2DBarcodeError(aText); }

// ---- GF(64), x^6 + x + 1 -----------------------------------------------------------------------

struct TGF64 {
  std::array<Byte, 126> exp{};
  std::array<Byte, 64> log{};
  TGF64() {
    Integer x = 1;
    for (Integer i = 0; i < 63; ++i) {
      exp[static_cast<size_t>(i)] = static_cast<Byte>(x);
      exp[static_cast<size_t>(i + 63)] = static_cast<Byte>(x);
      log[static_cast<size_t>(x)] = static_cast<Byte>(i);
      x <<= 1;
      if (x & 64) x ^= 0x43;
    }
  }
  Byte Mul(Byte a, Byte b) const {
    if (a == 0 || b == 0) return 0;
    return exp[static_cast<size_t>(log[a]) + log[b]];
  }
};

const TGF64& Field() {
  static const TGF64 field;
  return field;
}

// ---- the escape reader --------------------------------------------------------------------------

// What the reader gives: a character, or codewords written as they stand.
struct TToken {
  bool raw = false;
  Byte character = 0;
  std::vector<Byte> codewords;
};

// The digits of aText at aPos.. as a number, or nothing when a character
// there is no digit or the text ends.
std::optional<Integer> Digits(const std::string& aText, size_t aPos, size_t aCount) {
  if (aPos + aCount > aText.size()) return std::nullopt;
  Integer v = 0;
  for (size_t i = 0; i < aCount; ++i) {
    if (!IsDigit(aText[aPos + i])) return std::nullopt;
    v = v * 10 + (aText[aPos + i] - '0');
  }
  return v;
}

TToken Character(Byte aByte) { return TToken{false, aByte, {}}; }
TToken Raw(std::vector<Byte> aCodewords) { return TToken{true, 0, std::move(aCodewords)}; }

// The ECI codeword and the designator's codewords.
TToken ECI(Integer v) {
  std::vector<Byte> cw{kECI};
  auto b = [](Integer x) { return static_cast<Byte>(x); };
  if (v < 0 || v > 999999) Refuse(ppBarCode2DText::GLIOutOfRange);
  if (v <= 31) {
    cw.push_back(b(v));
  } else if (v <= 1023) {
    cw.insert(cw.end(), {b((v >> 6) | 32), b(v & 63)});
  } else if (v <= 32767) {
    cw.insert(cw.end(), {b((v >> 12) | 48), b((v >> 6) & 63), b(v & 63)});
  } else {
    cw.insert(cw.end(), {b((v >> 18) | 56), b((v >> 12) & 63), b((v >> 6) & 63), b(v & 63)});
  }
  return Raw(std::move(cw));
}

// Reads aText into characters and raw codewords. The text itself is never
// changed: escapes are read, not replaced.
std::vector<TToken> ReadTokens(const std::string& aText) {
  std::vector<TToken> tokens;
  size_t p = 0;
  const size_t n = aText.size();
  while (p < n) {
    const char c = aText[p];
    if (c != '\\' || p + 1 == n) {
      tokens.push_back(Character(static_cast<Byte>(c)));
      ++p;
      continue;
    }
    const char next = aText[p + 1];
    const char upper = static_cast<char>(UpCase(next));
    // Escapes of a fixed length take their characters whether they convert
    // or not; what does not convert is 0.
    if (IsDigit(next)) {
      const Integer v = Digits(aText, p + 1, 3).value_or(0);
      // A code beyond one byte stands for no character.
      if (v > 255) Refuse(ppBarCode2DText::InvalidCodeword);
      tokens.push_back(Character(static_cast<Byte>(v)));
      p = std::min(n, p + 4);
      continue;
    } else if (upper == 'C') {
      const Integer v = Digits(aText, p + 2, 2).value_or(0);
      // Codewords have six bits.
      if (v > 63) Refuse(ppBarCode2DText::InvalidCodeword);
      tokens.push_back(Raw({static_cast<Byte>(v)}));
      p = std::min(n, p + 4);
      continue;
    } else if (upper == 'E') {
      if (p + 4 <= n && SameText(aText.substr(p + 1, 3), "EOT")) {
        tokens.push_back(Character(0x04));
        p += 4;
        continue;
      }
      if (const auto v = Digits(aText, p + 2, 6)) {
        tokens.push_back(ECI(*v));
        p += 8;
        continue;
      }
    } else if (upper == 'F' || upper == 'G' || upper == 'N' || upper == 'R') {
      if (p + 2 < n && UpCase(aText[p + 2]) == 'S') {
        switch (upper) {
          case 'F': tokens.push_back(Character(0x1C)); break;
          case 'G': tokens.push_back(Character(0x1D)); break;
          case 'R': tokens.push_back(Character(0x1E)); break;
          default: tokens.push_back(Raw({kNumericShift})); break;
        }
        p += 3;
        continue;
      }
    } else if (upper == 'X') {
      const bool converts = p + 3 < n && HexValue(aText[p + 2]) >= 0 && HexValue(aText[p + 3]) >= 0;
      tokens.push_back(
          Character(converts ? static_cast<Byte>(HexValue(aText[p + 2]) * 16 + HexValue(aText[p + 3])) : Byte{0}));
      p = std::min(n, p + 4);
      continue;
    } else if (next == '\\') {
      tokens.push_back(Character('\\'));
      p += 2;
      continue;
    }
    // Any other backslash stands for itself.
    tokens.push_back(Character('\\'));
    ++p;
  }
  return tokens;
}

// ---- the message ---------------------------------------------------------------------------

constexpr TppMaxiCodeSet kSetOrder[] = {TppMaxiCodeSet::A, TppMaxiCodeSet::B, TppMaxiCodeSet::C, TppMaxiCodeSet::D,
                                        TppMaxiCodeSet::E};

bool InSet(const TToken& aToken, TppMaxiCodeSet aSet) {
  return !aToken.raw && ppMaxiCodeSetValue(aSet, aToken.character) >= 0;
}

// The codeword that switches to set C, D or E (a shift; twice for a latch).
Byte SwitchCDE(TppMaxiCodeSet aTarget) {
  return static_cast<Byte>(60 + (static_cast<Integer>(aTarget) - static_cast<Integer>(TppMaxiCodeSet::C)));
}

bool IsCDE(TppMaxiCodeSet aSet) {
  return aSet == TppMaxiCodeSet::C || aSet == TppMaxiCodeSet::D || aSet == TppMaxiCodeSet::E;
}

}  // namespace

// ---- Reed-Solomon -------------------------------------------------------------------------------

std::vector<Byte> ppMaxiCodeCheckWords(const std::vector<Byte>& aData, Integer aCount) {
  const TGF64& gf = Field();
  const size_t n = static_cast<size_t>(std::max<Integer>(aCount, 0));
  // The generator (x - a^1) .. (x - a^n), highest order first.
  std::vector<Byte> generator{1};
  for (size_t i = 1; i <= n; ++i) {
    const Byte root = gf.exp[i % 63];
    std::vector<Byte> next(generator.size() + 1, 0);
    for (size_t j = 0; j < generator.size(); ++j) {
      next[j] ^= generator[j];
      next[j + 1] ^= gf.Mul(generator[j], root);
    }
    generator = std::move(next);
  }
  // The remainder of data x^n divided by the generator.
  std::vector<Byte> remainder(n, 0);
  for (const Byte d : aData) {
    if (n == 0) break;
    const Byte factor = static_cast<Byte>((d & 63) ^ remainder[0]);
    remainder.erase(remainder.begin());
    remainder.push_back(0);
    for (size_t k = 0; k < n; ++k) remainder[k] ^= gf.Mul(factor, generator[k + 1]);
  }
  return remainder;
}

// ---- TppQvMaxiCodeBarcode --------------------------------------------------------------------------

TppQvMaxiCodeBarcode::TppQvMaxiCodeBarcode(TComponent* aOwner) : TppQvCustom2DBarcode(aOwner) {
  barWidth_ = 0;
  barHeight_ = 0;
  width_ = 121;
  height_ = 129;
  const TPoint ppi = GetOwnPixelsPerInch();
  ApplyScale(ppi.X, ppi.Y);
  Refresh(true);
}

void TppQvMaxiCodeBarcode::ApplyScale(Integer aXRes, Integer aYRes) {
  if (autoScale_) {
    hexWidth_ = aXRes * 1.003937L / 29;
    rowHeight_ = aYRes * 0.959449L / 29;
  } else {
    hexWidth_ = barWidth_ != 0 ? static_cast<Extended>(barWidth_) : horPixelsPerMM_ * 27 / 29;
    // A density too large to round gives the largest row height.
    const Extended rows = verPixelsPerMM_ * 25 < kMaxPitch * 29 ? static_cast<Extended>(Round(verPixelsPerMM_ * 25))
                                                                : kMaxPitch * 29;
    rowHeight_ = barHeight_ != 0 ? static_cast<Extended>(barHeight_) : rows / 29;
  }
  // A symbol wider or higher than any bitmap cannot be shown anyway; the
  // pitches stay where painting still counts in whole pixels.
  hexWidth_ = std::min(hexWidth_, kMaxPitch);
  rowHeight_ = std::min(rowHeight_, kMaxPitch);
}

namespace {
void Rescale(TppQvMaxiCodeBarcode& aSymbol) {
  const TPoint ppi = aSymbol.GetOwnPixelsPerInch();
  aSymbol.ApplyScale(ppi.X, ppi.Y);
}
}  // namespace

Integer TppQvMaxiCodeBarcode::GetSymbolWidthFor(Integer /*aAvailableWidth*/) {
  return static_cast<Integer>(Round(30 * hexWidth_ + hexWidth_ / 2));
}

// 33 rows of H less their overlap of H/6. The painted rows run about a row
// further (the last starts at 32 x H x 0.8660254 and is H high); the
// painting is not clipped to this height, so no row is lost.
Integer TppQvMaxiCodeBarcode::GetSymbolHeightFor(Integer /*aAvailableHeight*/) {
  return static_cast<Integer>(Round(kRows * rowHeight_ + kRows * (-rowHeight_ / 6)));
}

// ---- setters ---------------------------------------------------------------------------------------

void TppQvMaxiCodeBarcode::SetMode(TQvMaxiCodeMode aValue) {
  if (aValue == mode_) return;
  const TQvMaxiCodeMode old = mode_;
  Change([this, aValue] { mode_ = aValue; }, [this, old] { mode_ = old; }, true);
}

namespace {
bool CarriesCarrierData(TQvMaxiCodeMode aMode) { return aMode == cmMode2 || aMode == cmMode3; }
}  // namespace

void TppQvMaxiCodeBarcode::SetCarrierPostalCode(const std::string& aValue) {
  if (aValue == carrierPostalCode_) return;
  if (!CarriesCarrierData(mode_)) {
    carrierPostalCode_ = aValue;
    return;
  }
  const std::string old = carrierPostalCode_;
  Change([this, aValue] { carrierPostalCode_ = aValue; }, [this, old] { carrierPostalCode_ = old; }, true);
}

void TppQvMaxiCodeBarcode::SetCarrierCountryCode(Integer aValue) {
  if (aValue == carrierCountryCode_) return;
  if (!CarriesCarrierData(mode_)) {
    carrierCountryCode_ = aValue;
    return;
  }
  const Integer old = carrierCountryCode_;
  Change([this, aValue] { carrierCountryCode_ = aValue; }, [this, old] { carrierCountryCode_ = old; }, true);
}

void TppQvMaxiCodeBarcode::SetCarrierServiceClass(Integer aValue) {
  if (aValue == carrierServiceClass_) return;
  if (!CarriesCarrierData(mode_)) {
    carrierServiceClass_ = aValue;
    return;
  }
  const Integer old = carrierServiceClass_;
  Change([this, aValue] { carrierServiceClass_ = aValue; }, [this, old] { carrierServiceClass_ = old; }, true);
}

void TppQvMaxiCodeBarcode::SetAutoScale(bool aValue) {
  if (aValue == autoScale_) return;
  if (!aValue) {
    if (barWidth_ == 0 && horPixelsPerMM_ == 0) Refuse(ppBarCode2DText::HorizontalSize);
    if (barHeight_ == 0 && verPixelsPerMM_ == 0) Refuse(ppBarCode2DText::VerticalSize);
  }
  const bool old = autoScale_;
  Change([this, aValue] { autoScale_ = aValue; Rescale(*this); },
         [this, old] { autoScale_ = old; Rescale(*this); }, false);
}

// A negative module size is no size at all; 0 is automatic.
void TppQvMaxiCodeBarcode::SetBarWidth(Integer aValue) {
  if (aValue < 0) Refuse(ppBarCode2DText::BarWidthBelowOne);
  if (aValue == 0 && horPixelsPerMM_ == 0 && !autoScale_) Refuse(ppBarCode2DText::HorizontalSize);
  if (aValue == barWidth_) return;
  const Integer old = barWidth_;
  Change([this, aValue] { barWidth_ = aValue; Rescale(*this); }, [this, old] { barWidth_ = old; Rescale(*this); },
         false);
}

void TppQvMaxiCodeBarcode::SetBarHeight(Integer aValue) {
  if (aValue < 0) Refuse(ppBarCode2DText::BarHeightBelowOne);
  if (aValue == 0 && verPixelsPerMM_ == 0 && !autoScale_) Refuse(ppBarCode2DText::VerticalSize);
  if (aValue == barHeight_) return;
  const Integer old = barHeight_;
  Change([this, aValue] { barHeight_ = aValue; Rescale(*this); },
         [this, old] { barHeight_ = old; Rescale(*this); }, false);
}

void TppQvMaxiCodeBarcode::SetHorPixelsPerMM(Extended aValue) {
  if (!(aValue >= 0) || !std::isfinite(aValue)) Refuse(ppBarCode2DText::HorizontalSize);
  if (aValue == 0 && barWidth_ == 0 && !autoScale_) Refuse(ppBarCode2DText::HorizontalSize);
  if (aValue == horPixelsPerMM_) return;
  const Extended old = horPixelsPerMM_;
  Change([this, aValue] { horPixelsPerMM_ = aValue; Rescale(*this); },
         [this, old] { horPixelsPerMM_ = old; Rescale(*this); }, false);
}

void TppQvMaxiCodeBarcode::SetVerPixelsPerMM(Extended aValue) {
  if (!(aValue >= 0) || !std::isfinite(aValue)) Refuse(ppBarCode2DText::VerticalSize);
  if (aValue == 0 && barHeight_ == 0 && !autoScale_) Refuse(ppBarCode2DText::VerticalSize);
  if (aValue == verPixelsPerMM_) return;
  const Extended old = verPixelsPerMM_;
  Change([this, aValue] { verPixelsPerMM_ = aValue; Rescale(*this); },
         [this, old] { verPixelsPerMM_ = old; Rescale(*this); }, false);
}

// ---- encoding ---------------------------------------------------------------------------------

namespace {

// The structured carrier message of mode 2: a number of up to nine digits.
void PutPostalNumber(std::array<Byte, TppQvMaxiCodeBarcode::SymbolCodewords>& cw, const std::string& aCode) {
  // Thirty bits hold nine digits; more would be cut.
  if (aCode.empty() || aCode.size() > 9) Refuse(ppBarCode2DText::InvalidPostalCode);
  const auto v = Digits(aCode, 0, aCode.size());
  if (!v) Refuse(ppBarCode2DText::InvalidPostalCode);
  const Integer n = static_cast<Integer>(aCode.size());
  const Integer value = *v;
  auto b = [](Integer x) { return static_cast<Byte>(x); };
  cw[6] = b((n >> 2) & 15);
  cw[5] = b(((n & 3) << 4) | ((value >> 26) & 15));
  cw[4] = b((value >> 20) & 63);
  cw[3] = b((value >> 14) & 63);
  cw[2] = b((value >> 8) & 63);
  cw[1] = b((value >> 2) & 63);
  cw[0] = b(cw[0] | ((value & 3) << 4));
}

// Mode 3: six characters of set A, the first in the highest place.
void PutPostalText(std::array<Byte, TppQvMaxiCodeBarcode::SymbolCodewords>& cw, const std::string& aCode) {
  const std::string code = UpperCase(aCode);
  // Six characters of set A are all the message holds.
  if (code.size() > 6) Refuse(ppBarCode2DText::InvalidPostalCode);
  for (const char c : code)
    if (ppMaxiCodeSetValue(TppMaxiCodeSet::A, static_cast<Byte>(c)) < 0) Refuse(ppBarCode2DText::InvalidPostalCode);
  const std::string padded = code + "      ";
  for (size_t i = 0; i <= 5; ++i) {
    Integer value = ppMaxiCodeSetValue(TppMaxiCodeSet::A, static_cast<Byte>(padded[5 - i]));
    if (value < 0) value = 32;
    cw[i] = static_cast<Byte>(cw[i] | ((value & 3) << 4));
    cw[i + 1] = static_cast<Byte>(cw[i + 1] | ((value >> 2) & 15));
  }
}

using TSymbolCodewords = std::array<Byte, TppQvMaxiCodeBarcode::SymbolCodewords>;
using TMessage = std::array<Byte, 145>;

// The mode codeword (2 for a numeric postal code in modes 2 and 3, 3 for
// any other) and, in modes 2 and 3, the structured carrier message.
void PutModeAndCarrier(TSymbolCodewords& cw, TQvMaxiCodeMode aMode, const std::string& aPostal, Integer aCountry,
                       Integer aService) {
  bool numericPostal = true;
  for (const char c : aPostal) numericPostal = numericPostal && IsDigit(c);
  Integer mode = 4;
  switch (aMode) {
    case cmMode2:
    case cmMode3: mode = numericPostal ? 2 : 3; break;
    case cmMode4: mode = 4; break;
    case cmMode5: mode = 5; break;
    case cmMode6: mode = 6; break;
  }
  cw[0] = static_cast<Byte>(mode);
  if (!CarriesCarrierData(aMode)) return;
  if (mode == 2)
    PutPostalNumber(cw, aPostal);
  else
    PutPostalText(cw, aPostal);
  cw[8] = static_cast<Byte>((aCountry >> 8) & 3);
  cw[7] = static_cast<Byte>((aCountry >> 2) & 63);
  cw[6] = static_cast<Byte>(cw[6] | ((aCountry & 3) << 4));
  cw[9] = static_cast<Byte>((aService >> 4) & 63);
  cw[8] = static_cast<Byte>(cw[8] | ((aService & 15) << 2));
}

// aCode's message codewords into aMessage, counted in aCount (which may
// count past what aMessage holds): each character in the current set, or
// after the shortest shift or latch to a set that has it. Answers the set
// the message ends in.
TppMaxiCodeSet PutMessage(const std::string& aCode, TMessage& aMessage, Integer& aCount) {
  auto put = [&](Byte v) {
    if (aCount < static_cast<Integer>(aMessage.size())) aMessage[static_cast<size_t>(aCount)] = v;
    ++aCount;
  };
  const std::vector<TToken> tokens = ReadTokens(aCode);
  TppMaxiCodeSet set = TppMaxiCodeSet::A;
  for (size_t i = 0; i < tokens.size(); ++i) {
    const TToken& token = tokens[i];
    if (token.raw) {
      for (const Byte cw : token.codewords) put(cw);
      continue;
    }
    if (const Integer v = ppMaxiCodeSetValue(set, token.character); v >= 0) {
      put(static_cast<Byte>(v));
      continue;
    }
    TppMaxiCodeSet target = TppMaxiCodeSet::A;
    for (const TppMaxiCodeSet s : kSetOrder)
      if (ppMaxiCodeSetValue(s, token.character) >= 0) {
        target = s;
        break;
      }
    const bool shift = i + 2 < tokens.size() && InSet(tokens[i + 2], set);
    if (!IsCDE(set)) {
      // From A or B.
      if (target == TppMaxiCodeSet::A || target == TppMaxiCodeSet::B) {
        put(shift ? kShiftAB : kLatchAB);
      } else {
        put(SwitchCDE(target));
        if (!shift) put(SwitchCDE(target));
      }
    } else if (target == TppMaxiCodeSet::A) {
      put(kLatchA);
    } else if (target == TppMaxiCodeSet::B) {
      put(kLatchAB);
    } else {
      put(SwitchCDE(target));
      if (!shift) put(SwitchCDE(target));
    }
    // From C, D or E to A or B is always a latch.
    const bool latched = !shift || (IsCDE(set) && (target == TppMaxiCodeSet::A || target == TppMaxiCodeSet::B));
    if (latched) set = target;
    put(static_cast<Byte>(ppMaxiCodeSetValue(target, token.character)));
  }
  return set;
}

// Padding after the aCount message codewords up to the end of the buffer,
// whatever the length of Code: a message codeword left at 0 would read as a
// carriage return.
void PadMessage(TMessage& aMessage, Integer aCount, TppMaxiCodeSet aSet) {
  size_t fill = static_cast<size_t>(aCount);
  if (aSet == TppMaxiCodeSet::C || aSet == TppMaxiCodeSet::D) {
    aMessage[fill++] = kLatchA;
    aSet = TppMaxiCodeSet::A;
  }
  const Byte pad = aSet == TppMaxiCodeSet::E ? kPadE : kPadAB;
  while (fill < aMessage.size()) aMessage[fill++] = pad;
}

// The message placed in the primary and the secondary message of aMode, and
// the check words: the primary message's, then the two halves of the
// secondary one, their check words interleaved after the data.
void PlaceMessage(TSymbolCodewords& cw, const TMessage& aMessage, TQvMaxiCodeMode aMode) {
  auto place = [&](size_t aFrom, size_t aTo, size_t aCount) {
    for (size_t k = 0; k < aCount; ++k) cw[aTo + k] = aMessage[aFrom + k];
  };
  Integer secondary = 84;  // data codewords of the secondary message
  Integer checks = 20;     // check words of each half
  switch (aMode) {
    case cmMode2:
    case cmMode3: place(0, 20, 84); break;
    case cmMode4:
    case cmMode6:
      place(0, 1, 9);
      place(9, 20, 84);
      break;
    case cmMode5:
      place(0, 1, 9);
      place(9, 20, 68);
      secondary = 68;
      checks = 28;
      break;
  }
  const std::vector<Byte> primary(cw.begin(), cw.begin() + 10);
  const std::vector<Byte> primaryChecks = ppMaxiCodeCheckWords(primary, 10);
  for (size_t k = 0; k < 10; ++k) cw[10 + k] = primaryChecks[k];
  for (size_t half = 0; half < 2; ++half) {
    std::vector<Byte> data;
    for (size_t k = 20 + half; k < 20 + static_cast<size_t>(secondary); k += 2) data.push_back(cw[k]);
    const std::vector<Byte> halfChecks = ppMaxiCodeCheckWords(data, checks);
    for (size_t k = 0; k < halfChecks.size(); ++k) cw[20 + static_cast<size_t>(secondary) + 2 * k + half] = halfChecks[k];
  }
}

}  // namespace

void TppQvMaxiCodeBarcode::Encode() {
  codewords_.fill(0);
  message_.fill(0);
  messageCount_ = 0;
  PutModeAndCarrier(codewords_, mode_, carrierPostalCode_, carrierCountryCode_, carrierServiceClass_);
  const TppMaxiCodeSet set = PutMessage(GetCode(), message_, messageCount_);
  const Integer limit = mode_ == cmMode5 ? kLimitEnhanced : kLimitStandard;
  if (messageCount_ > limit) Refuse(ppBarCode2DText::CodeTooLarge);
  PadMessage(message_, messageCount_, set);
  PlaceMessage(codewords_, message_, mode_);
}

// ---- painting -------------------------------------------------------------------------------------

void TppQvMaxiCodeBarcode::PaintSymbol(TCanvas* aCanvas, const TRect& aRect) {
  // A symbol placed past the largest picture (behind an absurd quiet zone)
  // shows nothing of itself, and its pixels could not be counted.
  if (aRect.Left > MaxImageSide || aRect.Top > MaxImageSide) return;
  const Extended w = hexWidth_;
  const Extended h = rowHeight_;
  aCanvas->GetBrush()->SetColor(GetColor());
  aCanvas->GetBrush()->SetStyle(bsSolid);
  aCanvas->GetPen()->SetColor(GetColor());
  aCanvas->GetPen()->SetWidth(1);
  Extended offset = 0;
  for (Integer i = 0; i < kRows; ++i) {
    const Extended y = static_cast<Extended>(Round(i * h * kRowPitch));
    for (Integer j = 0; j < kColumns; ++j) {
      const Integer p = ppMaxiCodeGrid(i, j);
      bool dark = p < 0;
      if (p > 0) {
        const Byte cw = codewords_[static_cast<size_t>((p - 1) / 6)];
        dark = ((cw >> (5 - (p - 1) % 6)) & 1) != 0;
      }
      if (!dark) continue;
      const Extended x = static_cast<Extended>(Round(offset + j * w));
      Integer bx, by, d, bh;
      if (w >= 4) {
        const Extended e = (w + 1) / 8 + 1;
        d = static_cast<Integer>(Round(w - e));
        bh = static_cast<Integer>(Round(h - e));
        bx = static_cast<Integer>(Round(x + e));
        by = static_cast<Integer>(Round(y + e));
      } else {
        d = static_cast<Integer>(Round(w));
        bh = static_cast<Integer>(Round(h));
        bx = static_cast<Integer>(x);
        by = static_cast<Integer>(y);
      }
      bx += aRect.Left;
      by += aRect.Top;
      if (d < 4 || bh < 4) {
        aCanvas->Ellipse(bx, by, bx + d, by + bh);
      } else {
        aCanvas->Polygon({TPoint{bx + d / 2, by}, TPoint{bx + d, by + bh / 4}, TPoint{bx + d, by + bh - bh / 4},
                          TPoint{bx + d / 2, by + bh}, TPoint{bx, by + bh - bh / 4}, TPoint{bx, by + bh / 4}});
      }
    }
    offset = w / 2 - offset;
  }

  // The finder: three dark rings.
  const Integer cx = static_cast<Integer>(Round(14.5 * w)) + aRect.Left;
  const Integer cy = aRect.Top + static_cast<Integer>(Round(16.5 * h * kRowPitch));
  aCanvas->GetBrush()->SetColor(GetBackgroundColor());
  aCanvas->GetPen()->SetWidth(static_cast<Integer>(Round(w - h / 6)));
  const Integer rw = static_cast<Integer>(Round(w));
  const Integer rh = static_cast<Integer>(Round(h));
  const Integer radii[3][2] = {{4 * rw, 4 * rh},
                               {static_cast<Integer>(Round(2.5 * w)), static_cast<Integer>(Round(2.5 * h))},
                               {rw, rh}};
  for (const auto& r : radii) aCanvas->Ellipse(cx - r[0], cy - r[1], cx + r[0], cy + r[1]);
  aCanvas->GetPen()->SetWidth(1);
  aCanvas->GetBrush()->SetColor(GetColor());
}

// ---- rendering at a resolution ----------------------------------------------------------------------

std::function<void()> TppQvMaxiCodeBarcode::KeepMeasures() {
  return [this, restoreBars = inherited::KeepMeasures(), hor = horPixelsPerMM_, ver = verPixelsPerMM_] {
    restoreBars();
    horPixelsPerMM_ = hor;
    verPixelsPerMM_ = ver;
    Rescale(*this);
  };
}

void TppQvMaxiCodeBarcode::ScaleMeasures(Extended aScaleX, Extended aScaleY, Integer aXRes, Integer aYRes) {
  inherited::ScaleMeasures(aScaleX, aScaleY, aXRes, aYRes);
  horPixelsPerMM_ *= aScaleX;
  verPixelsPerMM_ *= aScaleY;
  ApplyScale(aXRes, aYRes);
}
