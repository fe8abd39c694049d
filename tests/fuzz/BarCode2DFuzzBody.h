#pragma once
// The body of the 2D barcode fuzz target, shared by the libFuzzer program in
// this folder and by the replay test under ctest.
//
// The first bytes choose the symbol (PDF417 or MaxiCode) and its settings,
// out-of-range values included; the rest is the Code, escapes and all. Each
// setting is set on its own: refusing it with E2DBarcodeError is fine, and
// the refused setting keeps its old value. The symbol is laid out at a
// small size, where it measures no negative size, and rendered at a
// resolution, which gives every setting back.
// Any other exception is a fault, and so is a broken invariant of the
// encoding the symbol holds at the end:
// - PDF417: c x r codewords, c 1..30, r 3..90, c x r <= 928 (fixed columns
//   and rows kept), each 0..928; the length descriptor c x r - e; pads (900)
//   after the data; the check words those of the data, and data and check
//   words together vanish at 3^1 .. 3^e.
// - MaxiCode: 144 codewords of six bits; the mode codeword the mode's; the
//   check words of the primary message and of both halves of the secondary
//   one those of their data, vanishing at alpha^1 .. alpha^n; in modes 2
//   and 3 the postal code, country and class read back from the primary
//   message.
// The body answers an empty string when all went well, or else a
// description of the fault it saw.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/graphics/Bitmaps.h"
#include "report/barcode/ppQv2DBarC.h"

namespace fuzz {

// The settings bytes, read from the front; past the end every byte is 0.
class TSettingsReader {
 public:
  TSettingsReader(const uint8_t* aData, size_t aSize) : data_(aData), size_(aSize) {}

  uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  bool Flag() { return (Byte() & 1) != 0; }
  int8_t Signed() { return static_cast<int8_t>(Byte()); }

  // A module size, quiet zone or the like: small values mostly, and now and
  // then 0, negative or absurd ones.
  Integer Size() {
    const uint8_t b = Byte();
    switch (b) {
      case 0xFF: return std::numeric_limits<Integer>::max();
      case 0xFE: return 1 << 30;
      case 0xFD: return -1;
      case 0xFC: return std::numeric_limits<Integer>::min();
      case 0xFB: return 100000;
      default: return b % 40;
    }
  }

  // A density in pixels per millimetre.
  Extended Density() {
    const uint8_t b = Byte();
    switch (b) {
      case 0xFF: return 1e30L;
      case 0xFE: return std::numeric_limits<Extended>::quiet_NaN();
      case 0xFD: return -1;
      case 0xFC: return std::numeric_limits<Extended>::infinity();
      default: return b / 8.0L;
    }
  }

  // aCount bytes as a string (fewer at the end).
  std::string Text(size_t aCount) {
    std::string text;
    while (aCount-- > 0 && pos_ < size_) text.push_back(static_cast<char>(data_[pos_++]));
    return text;
  }

  // What is left: the Code.
  std::string Rest() {
    const std::string rest(reinterpret_cast<const char*>(data_ + pos_), size_ - pos_);
    pos_ = size_;
    return rest;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// A setting set on its own. A refusal is fine as long as the old value
// stays; a fault is noted in aFault (the first one kept).
template <class Value, class Get, class Set>
void TrySetting(std::string& aFault, const char* aName, Get&& aGet, Set&& aSet, const Value& aValue) {
  const auto old = aGet();
  try {
    aSet(aValue);
  } catch (const E2DBarcodeError&) {
    if (aFault.empty() && !(aGet() == old)) aFault = std::string("a refused ") + aName + " did not keep its old value";
  }
}

// ---- PDF417 ---------------------------------------------------------------------------------

// The codeword polynomial (highest order first) at aX over GF(929).
inline Integer PDF417Evaluate(const std::vector<Integer>& aCodewords, Integer aX) {
  int64_t value = 0;
  for (Integer c : aCodewords) value = (value * aX + c) % 929;
  return static_cast<Integer>(value);
}

inline std::string PDF417Fault(const TppQvPDF417Barcode& aSymbol) {
  Integer c = 0;
  Integer r = 0;
  aSymbol.GetSize(c, r);
  const Integer level = aSymbol.GetUsedLevel();
  if (level < 0 || level > 8) return "a level " + std::to_string(level);
  if (aSymbol.GetECCLevel() != ecAuto && level != aSymbol.GetECCLevel() - ecLevel0)
    return "the level in use is not the one set";
  const Integer e = 1 << (level + 1);
  const std::string size = std::to_string(c) + " x " + std::to_string(r);
  if (c < 1 || c > 30 || r < 3 || r > 90) return "a symbol of " + size;
  if (c * r > TppQvPDF417Barcode::MaxCodewords) return "a symbol of " + size + " holds more than 928 codewords";
  if (aSymbol.GetNumColumns() > 0 && c != aSymbol.GetNumColumns()) return "not the columns set: " + size;
  if (aSymbol.GetNumRows() > 0 && r != aSymbol.GetNumRows()) return "not the rows set: " + size;
  const std::vector<Integer>& cw = aSymbol.GetCodewords();
  if (static_cast<Integer>(cw.size()) != c * r)
    return std::to_string(cw.size()) + " codewords in a symbol of " + size;
  for (Integer v : cw)
    if (v < 0 || v > 928) return "a codeword " + std::to_string(v);
  const Integer data = c * r - e;
  if (data < 1) return "no room for data in a symbol of " + size + " with " + std::to_string(e) + " check words";
  if (cw[0] != data) return "a length descriptor " + std::to_string(cw[0]) + " in place of " + std::to_string(data);
  const Integer count = aSymbol.GetCodewordCount();
  if (count < 1 || count > data)
    return std::to_string(count) + " codewords of data for " + std::to_string(data) + " places";
  for (Integer i = count; i < data; ++i)
    if (cw[static_cast<size_t>(i)] != 900) return "a pad that is not 900 at " + std::to_string(i);
  const std::vector<Integer> head(cw.begin(), cw.begin() + data);
  const std::vector<Integer> checks = ppPDF417CheckWords(head, e);
  if (!std::equal(checks.begin(), checks.end(), cw.begin() + data, cw.end()))
    return "check words that are not those of the data";
  Integer root = 1;
  for (Integer i = 1; i <= e; ++i) {
    root = root * 3 % 929;
    if (PDF417Evaluate(cw, root) != 0) return "the codewords do not vanish at 3^" + std::to_string(i);
  }
  return {};
}

// Reads the settings, runs aBefore, then sets them.
inline void SetUpPDF417(std::string& aFault, TppQvPDF417Barcode& aSymbol, TSettingsReader& aIn,
                        const std::function<void()>& aBefore) {
  const uint8_t level = aIn.Byte();
  const Integer columns = aIn.Signed();
  const Integer rows = aIn.Signed();
  const bool truncated = aIn.Flag();
  const Integer barWidth = aIn.Size();
  const Integer barHeight = aIn.Size();
  const Integer toWidth = aIn.Size();
  const bool relative = aIn.Flag();
  aBefore();
  TppQvPDF417Barcode& s = aSymbol;
  TrySetting(aFault, "ECCLevel", [&] { return s.GetECCLevel(); }, [&](TQvPDF417ECCLevels v) { s.SetECCLevel(v); },
             static_cast<TQvPDF417ECCLevels>(level % 10));
  TrySetting(aFault, "NumColumns", [&] { return s.GetNumColumns(); }, [&](Integer v) { s.SetNumColumns(v); }, columns);
  TrySetting(aFault, "NumRows", [&] { return s.GetNumRows(); }, [&](Integer v) { s.SetNumRows(v); }, rows);
  TrySetting(aFault, "Truncated", [&] { return s.GetTruncated(); }, [&](bool v) { s.SetTruncated(v); }, truncated);
  TrySetting(aFault, "RelativeBarHeight", [&] { return s.GetRelativeBarHeight(); },
             [&](bool v) { s.SetRelativeBarHeight(v); }, relative);
  TrySetting(aFault, "BarHeightToWidth", [&] { return s.GetBarHeightToWidth(); },
             [&](Integer v) { s.SetBarHeightToWidth(v); }, toWidth);
  TrySetting(aFault, "BarWidth", [&] { return s.GetBarWidth(); }, [&](Integer v) { s.SetBarWidth(v); }, barWidth);
  TrySetting(aFault, "BarHeight", [&] { return s.GetBarHeight(); }, [&](Integer v) { s.SetBarHeight(v); }, barHeight);
}

// ---- MaxiCode -------------------------------------------------------------------------------

// Multiplication in GF(64) with x^6 + x + 1.
inline uint8_t GF64Mul(uint8_t a, uint8_t b) {
  uint8_t product = 0;
  for (int i = 0; i < 6; ++i) {
    if ((b >> i) & 1) product ^= a;
    a = static_cast<uint8_t>(a << 1);
    if (a & 64) a ^= 0x43;
  }
  return product;
}

// Data and check words (highest order first) at alpha^aPower.
inline uint8_t GF64Evaluate(const std::vector<Byte>& aCodewords, int aPower) {
  uint8_t x = 1;
  for (int i = 0; i < aPower; ++i) x = GF64Mul(x, 2);
  uint8_t value = 0;
  for (Byte c : aCodewords) value = static_cast<uint8_t>(GF64Mul(value, x) ^ c);
  return value;
}

// One Reed-Solomon block: aData then aChecks, the check words
// ppMaxiCodeCheckWords gives and vanishing at alpha^1 .. alpha^n.
inline std::string MaxiCodeBlockFault(const char* aName, const std::vector<Byte>& aData,
                                      const std::vector<Byte>& aChecks) {
  if (ppMaxiCodeCheckWords(aData, static_cast<Integer>(aChecks.size())) != aChecks)
    return std::string("check words of the ") + aName + " that are not those of its data";
  std::vector<Byte> all = aData;
  all.insert(all.end(), aChecks.begin(), aChecks.end());
  for (int i = 1; i <= static_cast<int>(aChecks.size()); ++i)
    if (GF64Evaluate(all, i) != 0)
      return std::string("the ") + aName + " does not vanish at alpha^" + std::to_string(i);
  return {};
}

inline std::string MaxiCodeFault(const TppQvMaxiCodeBarcode& aSymbol) {
  const auto& cw = aSymbol.GetSymbolCodewords();
  for (Byte v : cw)
    if (v > 63) return "a codeword " + std::to_string(v);
  const TQvMaxiCodeMode mode = aSymbol.GetMode();
  const bool carrier = mode == cmMode2 || mode == cmMode3;
  const std::string& postal = aSymbol.GetCarrierPostalCode();
  bool digits = true;
  for (char ch : postal) digits = digits && ch >= '0' && ch <= '9';
  const Integer expected = carrier ? (digits ? 2 : 3) : mode == cmMode4 ? 4 : mode == cmMode5 ? 5 : 6;
  if ((cw[0] & 15) != expected)
    return "the mode codeword says " + std::to_string(cw[0] & 15) + " for mode " + std::to_string(expected);
  if (aSymbol.GetMessageCount() > (mode == cmMode5 ? 68 : 84))
    return std::to_string(aSymbol.GetMessageCount()) + " message codewords accepted";

  const std::vector<Byte> primary(cw.begin(), cw.begin() + 10);
  if (std::string fault = MaxiCodeBlockFault("primary message", primary, {cw.begin() + 10, cw.begin() + 20});
      !fault.empty())
    return fault;
  const size_t secondary = mode == cmMode5 ? 68 : 84;
  const size_t checks = mode == cmMode5 ? 28 : 20;
  for (size_t half = 0; half < 2; ++half) {
    std::vector<Byte> data;
    std::vector<Byte> words;
    for (size_t k = 20 + half; k < 20 + secondary; k += 2) data.push_back(cw[k]);
    for (size_t k = 20 + secondary + half; k < 144; k += 2) words.push_back(cw[k]);
    if (words.size() != checks) return "a secondary half with " + std::to_string(words.size()) + " check words";
    if (std::string fault = MaxiCodeBlockFault(half == 0 ? "odd secondary half" : "even secondary half", data, words);
        !fault.empty())
      return fault;
  }

  if (carrier) {
    // Country and class: ten bits each.
    const Integer country = ((cw[8] & 3) << 8) | (cw[7] << 2) | ((cw[6] >> 4) & 3);
    const Integer service = (cw[9] << 4) | ((cw[8] >> 2) & 15);
    const Integer setCountry = aSymbol.GetCarrierCountryCode();
    const Integer setService = aSymbol.GetCarrierServiceClass();
    if (setCountry >= 0 && setCountry <= 999 && country != setCountry)
      return "country " + std::to_string(setCountry) + " reads back as " + std::to_string(country);
    if (setService >= 0 && setService <= 999 && service != setService)
      return "service class " + std::to_string(setService) + " reads back as " + std::to_string(service);
    if (expected == 2 && !postal.empty() && postal.size() <= 9) {
      const Integer length = ((cw[6] & 15) << 2) | ((cw[5] >> 4) & 3);
      const int64_t value = (static_cast<int64_t>(cw[5] & 15) << 26) | (cw[4] << 20) | (cw[3] << 14) | (cw[2] << 8) |
                            (cw[1] << 2) | ((cw[0] >> 4) & 3);
      if (length != static_cast<Integer>(postal.size()) || value != std::stoll(postal))
        return "the postal code " + postal + " reads back as " + std::to_string(value) + " of " +
               std::to_string(length) + " digits";
    }
  }
  return {};
}

inline void SetUpMaxiCode(std::string& aFault, TppQvMaxiCodeBarcode& aSymbol, TSettingsReader& aIn,
                          const std::function<void()>& aBefore) {
  const uint8_t mode = aIn.Byte();
  const std::string postal = aIn.Text(aIn.Byte() % 13);
  const Integer country = static_cast<int16_t>(aIn.Byte() | (aIn.Byte() << 8));
  const Integer service = static_cast<int16_t>(aIn.Byte() | (aIn.Byte() << 8));
  const bool autoScale = aIn.Flag();
  const Integer barWidth = aIn.Size();
  const Integer barHeight = aIn.Size();
  const Extended hor = aIn.Density();
  const Extended ver = aIn.Density();
  aBefore();
  TppQvMaxiCodeBarcode& s = aSymbol;
  TrySetting(aFault, "CarrierPostalCode", [&] { return s.GetCarrierPostalCode(); },
             [&](const std::string& v) { s.SetCarrierPostalCode(v); }, postal);
  TrySetting(aFault, "CarrierCountryCode", [&] { return s.GetCarrierCountryCode(); },
             [&](Integer v) { s.SetCarrierCountryCode(v); }, country);
  TrySetting(aFault, "CarrierServiceClass", [&] { return s.GetCarrierServiceClass(); },
             [&](Integer v) { s.SetCarrierServiceClass(v); }, service);
  TrySetting(aFault, "Mode", [&] { return s.GetMode(); }, [&](TQvMaxiCodeMode v) { s.SetMode(v); },
             static_cast<TQvMaxiCodeMode>(mode % 5));
  TrySetting(aFault, "BarWidth", [&] { return s.GetBarWidth(); }, [&](Integer v) { s.SetBarWidth(v); }, barWidth);
  TrySetting(aFault, "BarHeight", [&] { return s.GetBarHeight(); }, [&](Integer v) { s.SetBarHeight(v); }, barHeight);
  // NaN compares unequal to itself: its getter is compared bit for bit.
  const auto bits = [](Extended v) {
    std::string b(sizeof(Extended), '\0');
    std::memcpy(b.data(), &v, 10);
    return b;
  };
  TrySetting(aFault, "HorPixelsPerMM", [&] { return bits(s.GetHorPixelsPerMM()); },
             [&](Extended v) { s.SetHorPixelsPerMM(v); }, hor);
  TrySetting(aFault, "VerPixelsPerMM", [&] { return bits(s.GetVerPixelsPerMM()); },
             [&](Extended v) { s.SetVerPixelsPerMM(v); }, ver);
  TrySetting(aFault, "AutoScale", [&] { return s.GetAutoScale(); }, [&](bool v) { s.SetAutoScale(v); }, autoScale);
}

// ---- the whole ------------------------------------------------------------------------------

// The settings common to both kinds, the Code among them; then the kind's
// own, the layout at a small size and a rendering at a resolution. When
// aCodeKept is given, it tells whether the symbol took the Code.
inline std::string FuzzBarCode2D(const uint8_t* aData, size_t aSize, bool* aCodeKept = nullptr) {
  TSettingsReader in(aData, aSize);
  const uint8_t kind = in.Byte();
  const bool maxiCode = (kind & 1) != 0;
  const bool codeLast = (kind & 2) != 0;
  const bool extended = (kind & 4) == 0;
  const bool caption = (kind & 8) != 0;
  const TAlignment alignment = static_cast<TAlignment>((kind >> 4) % 3);
  const TTextLayout captionLayout = static_cast<TTextLayout>((kind >> 6) % 3);
  const Integer quietZone = in.Size();
  const Integer width = in.Byte();
  const Integer height = in.Byte();
  const uint8_t resolution = in.Byte();

  std::string fault;
  try {
    std::unique_ptr<TppQvCustom2DBarcode> symbol;
    if (maxiCode) symbol = std::make_unique<TppQvMaxiCodeBarcode>(nullptr);
    else symbol = std::make_unique<TppQvPDF417Barcode>(nullptr);
    TppQvCustom2DBarcode& s = *symbol;

    TrySetting(fault, "Alignment", [&] { return s.GetAlignment(); }, [&](TAlignment v) { s.SetAlignment(v); },
               alignment);
    TrySetting(fault, "CaptionLayout", [&] { return s.GetCaptionLayout(); },
               [&](TTextLayout v) { s.SetCaptionLayout(v); }, captionLayout);
    TrySetting(fault, "ExtendedSyntax", [&] { return s.GetExtendedSyntax(); },
               [&](bool v) { s.SetExtendedSyntax(v); }, extended);
    TrySetting(fault, "QuietZone", [&] { return s.GetQuietZone(); }, [&](Integer v) { s.SetQuietZone(v); }, quietZone);
    TrySetting(fault, "Caption", [&] { return s.GetCaption(); }, [&](const std::string& v) { s.SetCaption(v); },
               std::string(caption ? "Yg 0" : ""));

    // The Code (the bytes after the settings) before or after the
    // symbol's own settings.
    const auto setCode = [&] {
      const std::string code = in.Rest();
      TrySetting(fault, "Code", [&] { return s.GetCode(); }, [&](const std::string& v) { s.SetCode(v); }, code);
      if (aCodeKept != nullptr) *aCodeKept = s.GetCode() == code;
    };
    const std::function<void()> before = [&] {
      if (!codeLast) setCode();
    };
    if (maxiCode) SetUpMaxiCode(fault, static_cast<TppQvMaxiCodeBarcode&>(s), in, before);
    else SetUpPDF417(fault, static_cast<TppQvPDF417Barcode&>(s), in, before);
    if (codeLast) setCode();
    if (!fault.empty()) return fault;

    try {
      s.SetBounds(width, height);
    } catch (const E2DBarcodeError&) {
    }
    if (s.GetWidth() != width || s.GetHeight() != height) return "the bounds set are not kept";
    if (s.GetBarCodeWidth() < 0 || s.GetBarCodeHeight() < 0)
      return "a symbol measured " + std::to_string(s.GetBarCodeWidth()) + " x " + std::to_string(s.GetBarCodeHeight());
    const Integer pictureWidth = s.GetBitmap()->GetWidth();
    const Integer pictureHeight = s.GetBitmap()->GetHeight();

    // A rendering at a resolution gives every setting back.
    if (resolution != 0) {
      const Integer barWidth = s.GetBarWidth();
      const Integer barHeight = s.GetBarHeight();
      const Integer xRes = 24 + resolution * 2;
      const Integer yRes = 24 + (resolution * 7) % 577;
      TBitmap picture;
      try {
        s.RenderAtResolution(&picture, xRes, yRes);
      } catch (const E2DBarcodeError&) {
      }
      if (s.GetBarWidth() != barWidth || s.GetBarHeight() != barHeight || s.GetWidth() != width ||
          s.GetHeight() != height)
        return "a rendering at " + std::to_string(xRes) + " x " + std::to_string(yRes) + " dpi changed the settings";
      if (s.GetBitmap()->GetWidth() != pictureWidth || s.GetBitmap()->GetHeight() != pictureHeight)
        return "after a rendering the picture is not that of the control size";
    }

    if (maxiCode) fault = MaxiCodeFault(static_cast<TppQvMaxiCodeBarcode&>(s));
    else fault = PDF417Fault(static_cast<TppQvPDF417Barcode&>(s));
    return fault.empty() ? fault : (maxiCode ? "MaxiCode: " : "PDF417: ") + fault;
  } catch (const Exception& e) {
    return std::string("raised ") + e.ClassName() + ": " + e.Message();
  }
}

}  // namespace fuzz
