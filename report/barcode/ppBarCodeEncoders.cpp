#include "report/barcode/ppBarCodeEncoders.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "platform/core/Conversions.h"
#include "platform/core/Exceptions.h"
#include "platform/core/TextUtils.h"
#include "report/barcode/ppBarCodeTexts.h"
#include "report/output/pages/ppDrwCmd.h"

namespace {

// ---- elements -----------------------------------------------------------------------------
//
// An encoder writes elements: a module character and a width class. The
// classes' pixel counts are worked out once for the resolution, so the
// symbol's length is known before a pixel is written, and a symbol past the
// bound is refused before it is allocated.

enum TWidthClass : std::uint8_t {
  wcNarrow,         // Round(s), s = w x r as Single
  wcWide,           // Round(s x WideBarRatio)
  wcGap,            // Round(w x r): the Codabar gap
  wcDoubleGap,      // Round(w x 2r): the Code 39 gap
  wcPostnetBar,     // b = Round(w x r)
  wcPostnetSpace,   // Round(b x 1.375)
  wcClassCount
};

using TWidths = std::array<size_t, wcClassCount>;

// The pixel count of a width: nothing for 0 or less (and for a value that is
// no number), and one past the bound for a width beyond it, so that the
// symbol is refused.
size_t PixelCount(Extended aValue) {
  if (std::isnan(aValue) || aValue <= 0) return 0;
  if (aValue >= static_cast<Extended>(ppMaxModulePixels) + 1) return ppMaxModulePixels + 1;
  const Int64 n = Round(aValue);
  return n <= 0 ? 0 : static_cast<size_t>(n);
}

TWidths WidthsAt(Integer aBarWidth, Single aWideBarRatio, Integer aResolution) {
  const Single w = ppMMThousandthsToInches(aBarWidth);
  const Single s = w * static_cast<Single>(aResolution);
  const Extended wr = static_cast<Extended>(w) * aResolution;
  TWidths widths{};
  widths[wcNarrow] = PixelCount(s);
  widths[wcWide] = PixelCount(static_cast<Extended>(s) * aWideBarRatio);
  widths[wcGap] = PixelCount(wr);
  widths[wcDoubleGap] = PixelCount(static_cast<Extended>(w) * (2 * static_cast<Extended>(aResolution)));
  widths[wcPostnetBar] = PixelCount(wr);
  widths[wcPostnetSpace] = PixelCount(static_cast<Extended>(widths[wcPostnetBar]) * 1.375L);
  return widths;
}

class TElementWriter {
 public:
  explicit TElementWriter(const TWidths& aWidths) : widths_(aWidths) {}

  void Put(char aModule, TWidthClass aWidth) {
    const size_t n = widths_[aWidth];
    if (n == 0 || overflow_) return;
    if (n > ppMaxModulePixels - length_) {
      overflow_ = true;
      return;
    }
    length_ += n;
    elements_.push_back({aModule, aWidth});
  }
  // Every character a narrow element.
  void Modules(std::string_view aModules) {
    for (char c : aModules) Put(c, wcNarrow);
  }
  // An N/W pattern ('1' wide): bar, space, bar ... alternating.
  void BarsAndSpaces(std::string_view aPattern) {
    char module = '1';
    for (char c : aPattern) {
      Put(module, c == '1' ? wcWide : wcNarrow);
      module = module == '1' ? '0' : '1';
    }
  }

  // Past the bound: the rest is not written.
  bool Overflowed() const { return overflow_; }

  // The module string; false when the symbol is past the bound.
  bool Finish(std::string& aModules) const {
    aModules.clear();
    if (overflow_) return false;
    aModules.reserve(length_);
    for (const TElement& e : elements_) aModules.append(widths_[e.Width], e.Module);
    return true;
  }

 private:
  struct TElement {
    char Module;
    TWidthClass Width;
  };

  TWidths widths_;
  std::vector<TElement> elements_;  // those of a width
  size_t length_ = 0;
  bool overflow_ = false;
};

char DigitChar(Integer aValue) { return static_cast<char>('0' + aValue); }

Integer DigitValue(char c) { return IsDigit(c) ? c - '0' : 0; }

// The check digit that brings aSum to a multiple of ten.
char TenComplement(Integer aSum) { return DigitChar((10 - aSum % 10) % 10); }

// ---- pattern tables -----------------------------------------------------------------------

// EAN/UPC digits, seven modules each: L (odd parity, left), G (even parity,
// left), R (right).
constexpr std::array<std::string_view, 10> cEANSetL = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                                        "0110001", "0101111", "0111011", "0110111", "0001011"};
constexpr std::array<std::string_view, 10> cEANSetG = {"0100111", "0110011", "0011011", "0100001", "0011101",
                                                        "0111001", "0000101", "0010001", "0001001", "0010111"};
constexpr std::array<std::string_view, 10> cEANSetR = {"1110010", "1100110", "1101100", "1000010", "1011100",
                                                        "1001110", "1010000", "1000100", "1001000", "1110100"};

// The number sets of EAN-13's digits 2-7 by the first digit.
constexpr std::array<std::string_view, 10> cEAN13Parity = {"AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB",
                                                            "ABBAAB", "ABBBAA", "ABABAB", "ABABBA", "ABBABA"};
// The number sets of UPC-E's six digits by the check digit.
constexpr std::array<std::string_view, 10> cUPCEParity = {"BBBAAA", "BBABAA", "BBAABA", "BBAAAB", "BABBAA",
                                                           "BAABBA", "BAAABB", "BABABA", "BABAAB", "BAABAB"};
// The number sets of the 2-digit add-on by its value mod 4, and of the
// 5-digit add-on by the last digit of its checksum.
constexpr std::array<std::string_view, 4> cAddOn2Parity = {"AA", "AB", "BA", "BB"};
constexpr std::array<std::string_view, 10> cAddOn5Parity = {"BBAAA", "BABAA", "BAABA", "BAAAB", "ABBAA",
                                                             "AABBA", "AAABB", "ABABA", "ABAAB", "AABAB"};

// Interleaved 2 of 5: five elements per digit, '1' wide.
constexpr std::array<std::string_view, 10> cInt2of5 = {"00110", "10001", "01001", "11000", "00101",
                                                        "10100", "01100", "00011", "10010", "01010"};

// Code 39: nine elements (bar, space, ... bar), '1' wide.
struct TPatternEntry {
  char Character;
  std::string_view Pattern;
};

constexpr TPatternEntry cCode39[] = {
    {'0', "000110100"}, {'1', "100100001"}, {'2', "001100001"}, {'3', "101100000"}, {'4', "000110001"},
    {'5', "100110000"}, {'6', "001110000"}, {'7', "000100101"}, {'8', "100100100"}, {'9', "001100100"},
    {'A', "100001001"}, {'B', "001001001"}, {'C', "101001000"}, {'D', "000011001"}, {'E', "100011000"},
    {'F', "001011000"}, {'G', "000001101"}, {'H', "100001100"}, {'I', "001001100"}, {'J', "000011100"},
    {'K', "100000011"}, {'L', "001000011"}, {'M', "101000010"}, {'N', "000010011"}, {'O', "100010010"},
    {'P', "001010010"}, {'Q', "000000111"}, {'R', "100000110"}, {'S', "001000110"}, {'T', "000010110"},
    {'U', "110000001"}, {'V', "011000001"}, {'W', "111000000"}, {'X', "010010001"}, {'Y', "110010000"},
    {'Z', "011010000"}, {'-', "010000101"}, {'.', "110000100"}, {' ', "011000100"}, {'$', "010101000"},
    {'/', "010100010"}, {'+', "010001010"}, {'%', "000101010"}, {'*', "010010100"},
};

// Codabar: seven elements (bar, space, ... bar), '1' wide.
constexpr TPatternEntry cCodabar[] = {
    {'0', "0000011"}, {'1', "0000110"}, {'2', "0001001"}, {'3', "1100000"}, {'4', "0010010"},
    {'5', "1000010"}, {'6', "0100001"}, {'7', "0100100"}, {'8', "0110000"}, {'9', "1001000"},
    {'-', "0001100"}, {'$', "0011000"}, {':', "1000101"}, {'/', "1010001"}, {'.', "1010100"},
    {'+', "0010101"}, {'A', "0011010"}, {'B', "0101001"}, {'C', "0001011"}, {'D', "0001110"},
};

template <size_t N>
std::string_view FindPattern(const TPatternEntry (&aTable)[N], char aCharacter) {
  for (const TPatternEntry& e : aTable)
    if (e.Character == aCharacter) return e.Pattern;
  return {};
}

// Code 128: the eleven modules of symbol values 0..105, and the stop
// symbol with its final bar.
constexpr std::array<std::string_view, 106> cCode128 = {
    "11011001100", "11001101100", "11001100110", "10010011000", "10010001100", "10001001100", "10011001000",
    "10011000100", "10001100100", "11001001000", "11001000100", "11000100100", "10110011100", "10011011100",
    "10011001110", "10111001100", "10011101100", "10011100110", "11001110010", "11001011100", "11001001110",
    "11011100100", "11001110100", "11101101110", "11101001100", "11100101100", "11100100110", "11101100100",
    "11100110100", "11100110010", "11011011000", "11011000110", "11000110110", "10100011000", "10001011000",
    "10001000110", "10110001000", "10001101000", "10001100010", "11010001000", "11000101000", "11000100010",
    "10110111000", "10110001110", "10001101110", "10111011000", "10111000110", "10001110110", "11101110110",
    "11010001110", "11000101110", "11011101000", "11011100010", "11011101110", "11101011000", "11101000110",
    "11100010110", "11101101000", "11101100010", "11100011010", "11101111010", "11001000010", "11110001010",
    "10100110000", "10100001100", "10010110000", "10010000110", "10000101100", "10000100110", "10110010000",
    "10110000100", "10011010000", "10011000010", "10000110100", "10000110010", "11000010010", "11001010000",
    "11110111010", "11000010100", "10001111010", "10100111100", "10010111100", "10010011110", "10111100100",
    "10011110100", "10011110010", "11110100100", "11110010100", "11110010010", "11011011110", "11011110110",
    "11110110110", "10101111000", "10100011110", "10001011110", "10111101000", "10111100010", "11110101000",
    "11110100010", "10111011110", "10111101110", "11101011110", "11110101110", "11010000100", "11010010000",
    "11010011100",
};
constexpr std::string_view cCode128Stop = "1100011101011";

// ---- the encoders -------------------------------------------------------------------------


void PutUPCEANDigit(TElementWriter& aOut, char aDigit, char aSet) { aOut.Modules(ppUPCEANDigitPattern(aDigit, aSet)); }

// UPC/EAN data with CalcCheckDigit: a full-length Data loses its check
// digit, which is computed again (a rebuild starts from completed data);
// without CalcCheckDigit Data must be complete. False for anything else:
// such data would be drawn short or as other digits.
bool CompleteUPCEANData(TppBarCodeSymbol& aSymbol, size_t aLength, char (*aCheckDigit)(const std::string&)) {
  std::string data = aSymbol.Data;
  if (aSymbol.CalcCheckDigit) {
    if (data.size() == aLength) data.resize(aLength - 1);
    if (data.size() != aLength - 1 || !AllDigits(data)) return false;
    data += aCheckDigit(data);
  } else if (data.size() != aLength || !AllDigits(data)) {
    return false;
  }
  aSymbol.Data = data;
  return true;
}

bool EncodeUPCA(TppBarCodeSymbol& aSymbol, TElementWriter& aOut) {
  if (!CompleteUPCEANData(aSymbol, 12, ppCalcMod10CheckDigit)) return false;
  const std::string& d = aSymbol.Data;
  aOut.Modules("101");
  for (size_t i = 0; i < 6; ++i) PutUPCEANDigit(aOut, d[i], 'A');
  aOut.Modules("01010");
  for (size_t i = 6; i < 12; ++i) PutUPCEANDigit(aOut, d[i], 'C');
  aOut.Modules("101");
  return true;
}

bool EncodeUPCE(TppBarCodeSymbol& aSymbol, TElementWriter& aOut) {
  std::string data = aSymbol.Data;
  if (aSymbol.CalcCheckDigit) {
    if (data.size() != 6 && data.size() != 7) return false;
    data.resize(6);
    if (!AllDigits(data)) return false;
    data += ppCalcMod10CheckDigit(ppExpandUPCE(data));
  } else if (data.size() != 7 || !AllDigits(data)) {
    return false;
  }
  aSymbol.Data = data;
  const std::string_view parity = cUPCEParity[static_cast<size_t>(data[6] - '0')];
  aOut.Modules("101");
  for (size_t i = 0; i < 6; ++i) PutUPCEANDigit(aOut, data[i], parity[i]);
  aOut.Modules("010101");
  return true;
}

bool EncodeEAN13(TppBarCodeSymbol& aSymbol, TElementWriter& aOut) {
  if (!CompleteUPCEANData(aSymbol, 13, ppCalcEAN13CheckDigit)) return false;
  const std::string& d = aSymbol.Data;
  const std::string_view parity = cEAN13Parity[static_cast<size_t>(d[0] - '0')];
  aOut.Modules("101");
  for (size_t i = 1; i < 7; ++i) PutUPCEANDigit(aOut, d[i], parity[i - 1]);
  aOut.Modules("01010");
  for (size_t i = 7; i < 13; ++i) PutUPCEANDigit(aOut, d[i], 'C');
  aOut.Modules("101");
  return true;
}

bool EncodeEAN8(TppBarCodeSymbol& aSymbol, TElementWriter& aOut) {
  if (!CompleteUPCEANData(aSymbol, 8, ppCalcMod10CheckDigit)) return false;
  const std::string& d = aSymbol.Data;
  aOut.Modules("101");
  for (size_t i = 0; i < 4; ++i) PutUPCEANDigit(aOut, d[i], 'A');
  aOut.Modules("01010");
  for (size_t i = 4; i < 8; ++i) PutUPCEANDigit(aOut, d[i], 'C');
  aOut.Modules("101");
  return true;
}

bool EncodeInt2of5(TppBarCodeSymbol& aSymbol, TElementWriter& aOut) {
  std::string data = aSymbol.Data;
  if (!AllDigits(data)) return false;
  if (aSymbol.CalcCheckDigit && data.size() % 2 == 1) data += ppCalcInt2of5CheckDigit(data);
  // Digits go in pairs: an odd one left over would not be drawn.
  if (data.size() % 2 == 1) return false;
  aSymbol.Data = data;
  aOut.Modules("1010");
  for (size_t i = 0; i < data.size() && !aOut.Overflowed(); i += 2) {
    const std::string_view bars = cInt2of5[static_cast<size_t>(data[i] - '0')];
    const std::string_view spaces = cInt2of5[static_cast<size_t>(data[i + 1] - '0')];
    for (size_t k = 0; k < 5; ++k) {
      aOut.Put('1', bars[k] == '1' ? wcWide : wcNarrow);
      aOut.Put('0', spaces[k] == '1' ? wcWide : wcNarrow);
    }
  }
  aOut.Put('1', wcWide);
  aOut.Put('0', wcNarrow);
  aOut.Put('1', wcNarrow);
  return true;
}

bool EncodeCode128(TppBarCodeSymbol& aSymbol, TElementWriter& aOut, const TppBarCodeErrorEvent& aOnError) {
  if (aSymbol.AutoEncode) {
    aSymbol.Data = ppCode128AutoEncode(aSymbol.Data);
    // Nothing but start and switch characters: no symbol, as for no data.
    if (aSymbol.Data.empty()) return false;
  }
  Integer error = 0;
  std::string text;
  const std::vector<Integer> values = ppCode128SymbolValues(aSymbol.Data, error, &text);
  if (error != 0) {
    if (aOnError) aOnError(text);
    return false;
  }
  for (size_t i = 0; i < values.size() && !aOut.Overflowed(); ++i)
    aOut.Modules(cCode128[static_cast<size_t>(values[i])]);
  aOut.Modules(cCode128Stop);
  return true;
}


bool EncodeCode39(const TppBarCodeSymbol& aSymbol, TElementWriter& aOut) {
  std::string data = aSymbol.Data;
  if (data.empty() || data.front() != '*') data.insert(data.begin(), '*');
  if (data.back() != '*') data += '*';
  // "*" starts and stops the symbol: inside the data it would end it early.
  for (size_t i = 0; i < data.size(); ++i) {
    const bool end = i == 0 || i + 1 == data.size();
    if (!ppIsCode39Char(data[i]) && !(end && data[i] == '*')) return false;
  }
  for (size_t i = 0; i < data.size() && !aOut.Overflowed(); ++i) {
    aOut.BarsAndSpaces(FindPattern(cCode39, UpCase(data[i])));
    aOut.Put('0', wcDoubleGap);
  }
  return true;
}


bool EncodeCodabar(const TppBarCodeSymbol& aSymbol, TElementWriter& aOut) {
  const std::string& data = aSymbol.Data;
  // The data's own first and last characters start and stop the symbol;
  // one of them inside would end it early.
  if (data.size() < 2) return false;
  for (size_t i = 0; i < data.size(); ++i) {
    const char c = UpCase(data[i]);
    const bool end = i == 0 || i + 1 == data.size();
    if (FindPattern(cCodabar, c).empty() || ppIsCodabarStartStop(c) != end) return false;
  }
  for (size_t i = 0; i < data.size() && !aOut.Overflowed(); ++i) {
    aOut.BarsAndSpaces(FindPattern(cCodabar, UpCase(data[i])));
    aOut.Put('0', wcGap);
  }
  return true;
}

bool EncodeMSI(const TppBarCodeSymbol& aSymbol, TElementWriter& aOut) {
  std::string data = aSymbol.Data;
  if (!AllDigits(data)) return false;
  if (aSymbol.CalcCheckDigit) data += ppCalcMSICheckDigit(data);
  aOut.Modules("110");
  for (size_t i = 0; i < data.size() && !aOut.Overflowed(); ++i) {
    const Integer value = data[i] - '0';
    for (Integer bit = 3; bit >= 0; --bit) aOut.Modules((value >> bit) & 1 ? "110" : "100");
  }
  aOut.Modules("100100");
  return true;
}

constexpr std::array<std::string_view, 10> cPostnet = {"22111", "11122", "11212", "11221", "12112",
                                                        "12121", "12211", "21112", "21121", "21211"};

bool EncodePostnet(const TppBarCodeSymbol& aSymbol, TElementWriter& aOut) {
  std::string digits;
  for (char c : aSymbol.Data) {
    if (c == '-') continue;
    if (!IsDigit(c)) return false;
    digits += c;
  }
  digits += ppCalcPostnetCheckDigit(digits);
  aOut.Put('2', wcPostnetBar);
  aOut.Put('0', wcPostnetSpace);
  for (size_t i = 0; i < digits.size() && !aOut.Overflowed(); ++i) {
    for (char bar : cPostnet[static_cast<size_t>(digits[i] - '0')]) {
      aOut.Put(bar, wcPostnetBar);
      aOut.Put('0', wcPostnetSpace);
    }
  }
  aOut.Put('2', wcPostnetBar);
  return true;
}

bool EncodeFIM(const TppBarCodeSymbol& aSymbol, TElementWriter& aOut) {
  std::string_view pattern;
  switch (aSymbol.Data.empty() ? '\0' : UpCase(aSymbol.Data.front())) {
    case 'A': pattern = "110010011"; break;
    case 'B': pattern = "101101101"; break;
    case 'C': pattern = "110101011"; break;
    default: return false;
  }
  for (char c : pattern) {
    aOut.Put(c, wcNarrow);
    aOut.Put('0', wcNarrow);
  }
  return true;
}

// ---- Code 128 -----------------------------------------------------------------------------

namespace c128 = TppCode128Char;

enum TCode128Set { csA, csB, csC };

bool InRange(unsigned char c, unsigned char aLow, unsigned char aHigh) { return c >= aLow && c <= aHigh; }

// How a byte that no code set encodes is named in a message: itself when it
// can be read, else its number.
std::string CharacterName(unsigned char c) {
  if (c > 0x20 && c < 0x7F) return std::string(1, static_cast<char>(c));
  return "#" + std::to_string(c);
}

// A message never fails the build: a language's text whose tags do not fit
// is shown as it stands.
std::string ErrorText(Integer aNumber, const std::string& aCharacter = {}) {
  if (aNumber != kStrCode128NotInSet) return ppBarCodeText(aNumber);
  try {
    return ppBarCodeTextFormat(aNumber, {aCharacter});
  } catch (const Exception&) {
    return ppBarCodeText(aNumber);
  }
}

struct TAutoFlags {
  bool AAble = false;
  bool BAble = false;
  bool OpensPair = false;
  bool InPair = false;  // opens a pair or closes one
};

bool IsFNC1(unsigned char c) { return c == c128::FNC1; }

// Where the automatic encoding stands: the data (start and switch characters
// removed) and every character's flags.
class TCode128AutoEncoder {
 public:
  explicit TCode128AutoEncoder(const std::string& aData) {
    for (char ch : aData) {
      const auto c = static_cast<unsigned char>(ch);
      if (InRange(c, c128::Shift, c128::CodeA) || InRange(c, c128::StartA, c128::StartC)) continue;
      data_ += ch;
    }
    flags_.resize(data_.size());
    for (size_t i = 0; i < data_.size(); ++i) {
      const auto c = Byte(i);
      TAutoFlags& f = flags_[i];
      f.AAble = InRange(c, 0x20, 0x5F) || c == c128::FNC3 || c == c128::FNC2 || c == c128::FNC1 ||
                InRange(c, c128::FirstControl, c128::LastControl);
      f.BAble = InRange(c, 0x20, 0x7F) || c == c128::FNC3 || c == c128::FNC2 || c == c128::FNC1;
      // Digits pair greedily from the left. FNC1 is a symbol of its own in
      // every set (set C included), so it neither opens nor closes a pair.
      if (i > 0 && flags_[i - 1].OpensPair) {
        f.InPair = true;
      } else if (i + 1 < data_.size() && IsDigit(data_[i]) && IsDigit(data_[i + 1])) {
        f.OpensPair = true;
        f.InPair = true;
      }
    }
  }

  std::string Encode() {
    if (data_.empty()) return {};
    TCode128Set set = SelectCodeSet(0);
    std::string out(1, static_cast<char>(set == csC ? c128::StartC : set == csA ? c128::StartA : c128::StartB));
    const size_t n = data_.size();
    size_t i = 0;
    while (i < n) {
      const TAutoFlags& f = flags_[i];
      if (f.OpensPair) {
        if (set != csC && (i + 2 == n || flags_[i + 2].OpensPair)) {
          out += static_cast<char>(c128::CodeC);
          set = csC;
        }
        out.append(data_, i, 2);
        i += 2;
        continue;
      }
      if (IsFNC1(Byte(i))) {
        // Valid in every set: no switch for it.
      } else if (set == csC) {
        set = SelectCodeSet(i);
        out += static_cast<char>(set == csA ? c128::CodeA : c128::CodeB);
      } else if (set == csA && !f.AAble) {
        if (i + 1 == n || flags_[i + 1].BAble) {
          out += static_cast<char>(c128::CodeB);
          set = csB;
        } else {
          out += static_cast<char>(c128::Shift);
        }
      } else if (set == csB && !f.BAble) {
        if (i + 1 == n || flags_[i + 1].AAble) {
          out += static_cast<char>(c128::CodeA);
          set = csA;
        } else {
          out += static_cast<char>(c128::Shift);
        }
      }
      out += data_[i];
      ++i;
    }
    return out;
  }

 private:
  unsigned char Byte(size_t i) const { return static_cast<unsigned char>(data_[i]); }

  // The set for the data from aPosition on: the candidates narrow character
  // by character until one is left or the data ends; C is taken as soon as
  // it is still possible. FNC1 fits every set and is looked past.
  TCode128Set SelectCodeSet(size_t aPosition) const {
    bool a = true, b = true, c = true;
    size_t first = data_.size();
    for (size_t j = aPosition; j < data_.size(); ++j) {
      if (IsFNC1(Byte(j))) continue;
      if (first == data_.size()) first = j;
      a = a && flags_[j].AAble;
      b = b && flags_[j].BAble;
      c = c && flags_[j].InPair;
      if (c) return csC;
      if (a + b == 1) return a ? csA : csB;
      if (!a && !b) break;
    }
    if (first == data_.size()) return csC;  // nothing but FNC1
    if (a && b) {
      // Both to the end: the first character's own flags decide.
      a = flags_[first].AAble;
      b = flags_[first].BAble;
    }
    return a ? csA : csB;
  }

  std::string data_;
  std::vector<TAutoFlags> flags_;
};

}  // namespace

// ---- what the symbologies hold ----------------------------------------------------------

bool ppIsUPCEANType(TppBarCodeType aType) {
  return aType == bcUPC_A || aType == bcUPC_E || aType == bcEAN_13 || aType == bcEAN_8;
}

bool ppIsCode39Char(char aChar) { return aChar != '*' && !FindPattern(cCode39, UpCase(aChar)).empty(); }

bool ppIsCodabarChar(char aChar) { return !FindPattern(cCodabar, UpCase(aChar)).empty(); }

bool ppIsCodabarStartStop(char aChar) {
  const char c = UpCase(aChar);
  return c >= 'A' && c <= 'D';
}

// ---- check digits and parts ---------------------------------------------------------------

std::string ppUPCEANDigitPattern(char aDigit, char aSet) {
  if (!IsDigit(aDigit)) return {};
  const auto d = static_cast<size_t>(aDigit - '0');
  switch (aSet) {
    case 'A': return std::string(cEANSetL[d]);
    case 'B': return std::string(cEANSetG[d]);
    case 'C': return std::string(cEANSetR[d]);
    default: return {};
  }
}

char ppCalcMod10CheckDigit(const std::string& aDigits) {
  Integer sum = 0;
  for (size_t i = 0; i < aDigits.size(); ++i) sum += DigitValue(aDigits[i]) * (i % 2 == 0 ? 3 : 1);
  return TenComplement(sum);
}

char ppCalcEAN13CheckDigit(const std::string& aDigits) {
  Integer sum = 0;
  for (size_t i = 0; i < aDigits.size() && i < 12; ++i) sum += DigitValue(aDigits[i]) * (i % 2 == 1 ? 3 : 1);
  return TenComplement(sum);
}

char ppCalcInt2of5CheckDigit(const std::string& aDigits) { return ppCalcMod10CheckDigit(aDigits); }

char ppCalcMSICheckDigit(const std::string& aDigits) {
  Integer sum = 0;
  bool doubled = true;  // the rightmost digit is doubled
  for (size_t i = aDigits.size(); i-- > 0;) {
    Integer d = DigitValue(aDigits[i]);
    if (doubled) {
      d *= 2;
      if (d >= 10) d -= 9;
    }
    sum += d;
    doubled = !doubled;
  }
  return TenComplement(sum);
}

char ppCalcPostnetCheckDigit(const std::string& aDigits) {
  Integer sum = 0;
  for (char c : aDigits) sum += DigitValue(c);
  return TenComplement(sum);
}

std::string ppExpandUPCE(const std::string& aSixDigits) {
  if (aSixDigits.size() != 6 || !AllDigits(aSixDigits)) return {};
  std::string d = aSixDigits;
  switch (d[5]) {
    case '0': d.insert(2, "00000"); break;
    case '1': d.insert(2, "10000"); break;
    case '2': d.insert(2, "20000"); break;
    case '3': d.insert(3, "00000"); break;
    case '4': d.insert(4, "00000"); break;
    default: d.insert(5, "0000"); break;
  }
  return ("0" + d).substr(0, 11);
}

// ---- Code 128 -----------------------------------------------------------------------------

std::string ppCode128AutoEncode(const std::string& aData) { return TCode128AutoEncoder(aData).Encode(); }

std::vector<Integer> ppCode128SymbolValues(const std::string& aData, Integer& aError, std::string* aErrorText) {
  std::vector<Integer> values;
  aError = 0;
  auto fail = [&](Integer aNumber, const std::string& aCharacter = {}) {
    aError = aNumber;
    if (aErrorText) *aErrorText = ErrorText(aNumber, aCharacter);
    return values;
  };
  const size_t n = aData.size();
  const auto at = [&](size_t i) { return static_cast<unsigned char>(aData[i]); };
  if (n == 0 || !InRange(at(0), c128::StartA, c128::StartC)) return fail(kStrCode128NoStart);

  TCode128Set set = static_cast<TCode128Set>(at(0) - c128::StartA);
  Int64 sum = 103 + set;
  Int64 weight = 1;
  values.push_back(static_cast<Integer>(sum));
  bool shifted = false;
  const auto toggle = [&] {
    if (set == csA) set = csB;
    else if (set == csB) set = csA;
  };

  size_t i = 1;
  while (i < n) {
    const unsigned char c = at(i);
    Integer value = -1;
    size_t used = 1;
    if (InRange(c, c128::StartA, c128::StartC)) {
      return fail(kStrCode128StartInside);
    } else if (set != csC && InRange(c, 0x20, 0x5F)) {
      value = c - 32;
    } else if (InRange(c, 0x60, 0x7F)) {
      if (set != csB) return fail(kStrCode128NotInSet, CharacterName(c));
      value = c - 32;
    } else if (InRange(c, c128::FirstControl, c128::LastControl)) {
      if (set != csA) return fail(kStrCode128ControlNotA);
      value = c - 147;
    } else if (set == csC && !InRange(c, c128::FNC3, c128::FNC1)) {
      if (i + 1 >= n) return fail(kStrCode128OddDigits);
      if (!IsDigit(aData[i]) || !IsDigit(aData[i + 1])) return fail(kStrCode128NotDigit);
      value = (aData[i] - '0') * 10 + (aData[i + 1] - '0');
      used = 2;
    } else if (InRange(c, c128::FNC3, c128::FNC1)) {
      if (set == csC && InRange(c, c128::FNC3, c128::CodeC)) return fail(kStrCode128NotInC);
      switch (c) {
        case c128::FNC3: value = 96; break;
        case c128::FNC2: value = 97; break;
        case c128::Shift:
          if (shifted) return fail(kStrCode128ShiftShift);
          value = 98;
          toggle();
          break;
        case c128::CodeC: value = 99; set = csC; break;
        case c128::CodeB: value = 100; set = csB; break;
        case c128::CodeA: value = 101; set = csA; break;
        default: value = 102; break;  // FNC1
      }
    } else {
      // Control characters below 20h and bytes from 80h that are no special
      // character: no code set holds them, and leaving them out would make
      // the symbol read as other data.
      return fail(kStrCode128NotInSet, CharacterName(c));
    }
    values.push_back(value);
    sum += value * weight;
    ++weight;
    i += used;
    if (c == c128::Shift) {
      shifted = true;
    } else if (shifted) {
      toggle();
      shifted = false;
    }
  }
  values.push_back(static_cast<Integer>(sum % 103));
  return values;
}

// ---- building -----------------------------------------------------------------------------

std::string ppBuildModuleString(TppBarCodeSymbol& aSymbol, Integer aResolution, const TppBarCodeErrorEvent& aOnError) {
  if (!aSymbol.CodeOK) return {};
  bool blank = true;
  for (char c : aSymbol.Data)
    if (static_cast<unsigned char>(c) > 0x20) blank = false;
  if (blank) return {};

  TElementWriter out(WidthsAt(aSymbol.BarWidth, aSymbol.WideBarRatio, aResolution));
  bool ok = false;
  switch (aSymbol.BarCodeType) {
    case bcUPC_A: ok = EncodeUPCA(aSymbol, out); break;
    case bcUPC_E: ok = EncodeUPCE(aSymbol, out); break;
    case bcEAN_13: ok = EncodeEAN13(aSymbol, out); break;
    case bcEAN_8: ok = EncodeEAN8(aSymbol, out); break;
    case bcInt2of5: ok = EncodeInt2of5(aSymbol, out); break;
    case bcCode128: ok = EncodeCode128(aSymbol, out, aOnError); break;
    case bcCode39: ok = EncodeCode39(aSymbol, out); break;
    case bcPostnet: ok = EncodePostnet(aSymbol, out); break;
    case bcFIM: ok = EncodeFIM(aSymbol, out); break;
    case bcCodabar: ok = EncodeCodabar(aSymbol, out); break;
    case bcMSI: ok = EncodeMSI(aSymbol, out); break;
  }
  std::string modules;
  if (ok) ok = out.Finish(modules);
  if (!ok) {
    aSymbol.CodeOK = false;
    return {};
  }
  return modules;
}

std::string ppBuildAddOnModuleString(const TppBarCodeSymbol& aSymbol, Integer aResolution) {
  const std::string& code = aSymbol.AddOnCode;
  if (!ppIsUPCEANType(aSymbol.BarCodeType) || (code.size() != 2 && code.size() != 5) || !AllDigits(code)) return {};
  std::string_view parity;
  if (code.size() == 2) {
    parity = cAddOn2Parity[static_cast<size_t>(((code[0] - '0') * 10 + (code[1] - '0')) % 4)];
  } else {
    const Integer sum = 3 * ((code[0] - '0') + (code[2] - '0') + (code[4] - '0')) + 9 * ((code[1] - '0') + (code[3] - '0'));
    parity = cAddOn5Parity[static_cast<size_t>(sum % 10)];
  }
  TElementWriter out(WidthsAt(aSymbol.BarWidth, aSymbol.WideBarRatio, aResolution));
  out.Modules("1011");
  for (size_t i = 0; i < code.size(); ++i) {
    if (i > 0) out.Modules("01");
    PutUPCEANDigit(out, code[i], parity[i]);
  }
  std::string modules;
  if (!out.Finish(modules)) return {};
  return modules;
}
