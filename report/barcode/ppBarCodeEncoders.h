#pragma once
// The 1D symbologies: from a symbol's settings to its module string at a
// resolution. A module string holds one character per device pixel along
// the symbol: '1' bar, '0' space; Postnet alone uses '2' for a full-height
// bar and '1' for a short one. An empty string means nothing to draw.
//
// The encoders keep no state. They may rewrite Data (the UPC/EAN family and
// Interleaved 2 of 5 append their check digit, Code 128 with AutoEncode
// leaves its encoded form), and building again from what they left gives
// the same symbol. The strings grow with the symbol: any length at any
// resolution fits, up to ppMaxModulePixels, past which the symbol is
// refused.
//
// Code 128 data carries its start, switch and function characters as bytes
// (see TppCode128Char); the automatic encoding writes them.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Types.h"
#include "report/model/types/ppTypes.h"

// The bytes that stand for Code 128's special characters.
namespace TppCode128Char {
inline constexpr unsigned char FNC3 = 0xC9;
inline constexpr unsigned char FNC2 = 0xCA;
inline constexpr unsigned char Shift = 0xCB;
inline constexpr unsigned char CodeC = 0xCC;
inline constexpr unsigned char CodeB = 0xCD;  // FNC4 in set B
inline constexpr unsigned char CodeA = 0xCE;  // FNC4 in set A
inline constexpr unsigned char FNC1 = 0xCF;
inline constexpr unsigned char StartA = 0xD0;
inline constexpr unsigned char StartB = 0xD1;
inline constexpr unsigned char StartC = 0xD2;
// D3h..F2h: NUL..US of set A (symbol values 64..95).
inline constexpr unsigned char FirstControl = 0xD3;
inline constexpr unsigned char LastControl = 0xF2;
}  // namespace TppCode128Char

// The settings the encoders read, and the data they may rewrite.
struct TppBarCodeSymbol {
  TppBarCodeType BarCodeType = bcUPC_A;
  std::string Data;
  std::string AddOnCode;
  bool AutoEncode = false;
  bool CalcCheckDigit = true;
  Integer BarWidth = 0;       // the narrow module, thousandths of a millimetre
  Single WideBarRatio = 0;
  bool CodeOK = true;         // cleared by an encoding error
};

// Told the text of an encoding error (Code 128's 451..458).
using TppBarCodeErrorEvent = std::function<void(const std::string& aMessage)>;

// The longest module string built, in pixels (about 7,000 inches at 2,400
// dpi); a longer symbol is refused like an encoding error, without a text.
inline constexpr size_t ppMaxModulePixels = size_t{1} << 24;

// The module string of aSymbol at aResolution pixels per inch. Empty when
// Data is blank (nothing but characters up to 20h), when CodeOK is already
// False, or when the encoder fails; a failing encoder clears CodeOK (a
// Code 128 error tells aOnError its text first, when given).
std::string ppBuildModuleString(TppBarCodeSymbol& aSymbol, Integer aResolution,
                                const TppBarCodeErrorEvent& aOnError = nullptr);

// The add-on's module string: only for UPC-A, UPC-E, EAN-13 and EAN-8 with
// an AddOnCode of exactly 2 or 5 digits; empty otherwise (a code with other
// characters than digits is skipped, never thrown over).
std::string ppBuildAddOnModuleString(const TppBarCodeSymbol& aSymbol, Integer aResolution);

// ---- what the symbologies hold (the components check data with these) -------------------

// UPC-A, UPC-E, EAN-13 and EAN-8: the types with add-ons and quiet zones.
bool ppIsUPCEANType(TppBarCodeType aType);
// One of Code 39's 43 data characters, in either case ('*' is not one).
bool ppIsCode39Char(char aChar);
// One of Codabar's characters, in either case.
bool ppIsCodabarChar(char aChar);
// Codabar's start and stop characters: A..D in either case.
bool ppIsCodabarStartStop(char aChar);

// ---- the parts, for the components' checks and the tests ---------------------------------

// The seven modules of a digit in number set 'A' (odd left), 'B' (even left)
// or 'C' (right); empty for anything but "0".."9".
std::string ppUPCEANDigitPattern(char aDigit, char aSet);
// The UPC-A / EAN-8 modulo-10 check digit of aDigits (digits at odd
// positions from the left weigh 3).
char ppCalcMod10CheckDigit(const std::string& aDigits);
// The EAN-13 check digit of twelve digits.
char ppCalcEAN13CheckDigit(const std::string& aDigits);
// The Interleaved 2 of 5 check digit (weights 3, 1, 3 ... from the first).
char ppCalcInt2of5CheckDigit(const std::string& aDigits);
// The MSI (Luhn) check digit.
char ppCalcMSICheckDigit(const std::string& aDigits);
// The Postnet check digit.
char ppCalcPostnetCheckDigit(const std::string& aDigits);
// Six UPC-E digits expanded to the eleven-digit UPC-A form.
std::string ppExpandUPCE(const std::string& aSixDigits);

// The automatic Code 128 encoding of aData (start and switch characters
// written; those already present removed first).
std::string ppCode128AutoEncode(const std::string& aData);
// The symbol values of Code 128 data (start first, check value last, stop
// not included); on an error aError is its number (451..458) and the values
// are those read before it, else aError is 0. aErrorText, when given, gets
// the error's text.
std::vector<Integer> ppCode128SymbolValues(const std::string& aData, Integer& aError,
                                           std::string* aErrorText = nullptr);
