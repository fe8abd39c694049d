#pragma once
// Number and text conversions: integer and float parsing, float formatting
// (general, exponent, fixed, number, currency), pattern formatting with
// sections, the printf-like Format, currency conversions and rounding.
// Every parse of untrusted text either succeeds or raises EConvertError with
// its documented message; nothing reads past the text.
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/core/FormatSettings.h"
#include "platform/core/TextUtils.h"  // SameText and the other text helpers
#include "platform/core/Types.h"

// ---- integers -------------------------------------------------------------
// Accepts blanks before the number, an optional sign, decimal digits or a
// hexadecimal number written "$FF" or "0x1F"; anything else, an empty text or
// a value outside the type raises EConvertError "'%s' is not a valid integer value".
Integer StrToInt(std::string_view s);
Int64 StrToInt64(std::string_view s);
Integer StrToIntDef(std::string_view s, Integer def);
Int64 StrToInt64Def(std::string_view s, Int64 def);
bool TryStrToInt(std::string_view s, Integer& value);
bool TryStrToInt64(std::string_view s, Int64& value);
std::string IntToStr(Int64 v);
std::string IntToHex(Int64 v, int digits);  // upper-case, zero-padded to `digits`

// ---- floats ---------------------------------------------------------------
enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };
enum TFloatValue { fvExtended, fvCurrency };

// Parses `s` as: blanks, optional sign, digits with an optional decimal
// separator and fraction, an optional exponent ("E", sign, digits; the digits
// may be empty), blanks, end of text. At least one digit or the decimal
// separator must stand before the exponent. Returns false on anything else or
// when the result lies outside the range of the target type.
bool TextToFloat(std::string_view s, Extended& value,
                 const TFormatSettings& fs = *FormatSettings());
bool TextToFloat(std::string_view s, Currency& value,
                 const TFormatSettings& fs = *FormatSettings());
// As TextToFloat, raising EConvertError "'%s' is not a valid floating point value".
Extended StrToFloat(std::string_view s, const TFormatSettings& fs = *FormatSettings());
Extended StrToFloatDef(std::string_view s, Extended def,
                       const TFormatSettings& fs = *FormatSettings());
bool TryStrToFloat(std::string_view s, Extended& value,
                   const TFormatSettings& fs = *FormatSettings());

// General format with 15 significant digits.
std::string FloatToStr(Extended v, const TFormatSettings& fs = *FormatSettings());
// `precision` is the number of significant digits (capped at 18); `digits` is
// the minimum exponent digits for ffGeneral/ffExponent (0..4) and the number
// of decimals for ffFixed, ffNumber and ffCurrency (0..18).
std::string FloatToStrF(Extended v, TFloatFormat format, int precision, int digits,
                        const TFormatSettings& fs = *FormatSettings());
// Pattern formatting: up to three sections "positive;negative;zero" of
// "0", "#", ".", ",", "E+"/"E-"/"e+"/"e-", quoted literals and other literal
// characters.
std::string FormatFloat(std::string_view format, Extended v,
                        const TFormatSettings& fs = *FormatSettings());

// ---- currency ---------------------------------------------------------------
std::string CurrToStr(Currency v, const TFormatSettings& fs = *FormatSettings());
std::string CurrToStrF(Currency v, TFloatFormat format, int digits,
                       const TFormatSettings& fs = *FormatSettings());
Currency StrToCurr(std::string_view s, const TFormatSettings& fs = *FormatSettings());
Currency StrToCurrDef(std::string_view s, Currency def,
                      const TFormatSettings& fs = *FormatSettings());
std::string FormatCurr(std::string_view format, Currency v,
                       const TFormatSettings& fs = *FormatSettings());

// ---- rounding and range checks --------------------------------------------------
// Nearest integer, ties to even. NaN, infinities and values outside Int64
// raise EInvalidOp "Invalid floating point operation".
Int64 Round(Extended v);
// Toward zero, with the same range check.
Int64 Trunc(Extended v);
// Stores an extended result into a double as the floating-point unit does
// with overflow unmasked: a finite value beyond the double range raises
// EOverflow "Floating point overflow"; NaN raises EInvalidOp.
double ToDouble(Extended v);

// ---- Format ---------------------------------------------------------------------
// One argument of Format. Built implicitly from integers, floats, currency,
// strings and pointers.
struct TVarRec {
  enum Kind { vtInteger, vtInt64, vtExtended, vtCurrency, vtString, vtPointer, vtChar };
  Kind VType;
  Int64 VInt = 0;
  Extended VExtended = 0;
  Currency VCurrency{};
  std::string VString;
  const void* VPointer = nullptr;

  TVarRec(int v) : VType(vtInteger), VInt(v) {}
  TVarRec(unsigned v) : VType(vtInt64), VInt(v) {}
  TVarRec(long v) : VType(vtInt64), VInt(v) {}
  TVarRec(long long v) : VType(vtInt64), VInt(v) {}
  TVarRec(unsigned long v) : VType(vtInt64), VInt(static_cast<Int64>(v)) {}
  TVarRec(unsigned long long v) : VType(vtInt64), VInt(static_cast<Int64>(v)) {}
  TVarRec(char c) : VType(vtChar), VString(1, c) {}
  TVarRec(float v) : VType(vtExtended), VExtended(v) {}
  TVarRec(double v) : VType(vtExtended), VExtended(v) {}
  TVarRec(long double v) : VType(vtExtended), VExtended(v) {}
  TVarRec(Currency v) : VType(vtCurrency), VCurrency(v) {}
  TVarRec(const char* s) : VType(vtString), VString(s ? s : "") {}
  TVarRec(std::string s) : VType(vtString), VString(std::move(s)) {}
  TVarRec(std::string_view s) : VType(vtString), VString(s) {}
  TVarRec(const void* p) : VType(vtPointer), VPointer(p) {}
  TVarRec(bool) = delete;  // no Boolean specifier exists; catch the mistake at compile time
};

// Specifiers "%" [index ":"] ["-"] [width] ["." precision] type, with type one
// of d u e f g n m p s x (case-insensitive); index, width and precision may be "*",
// "%%" writes "%". A specifier that does not fit its argument raises
// EConvertError "Format '%s' invalid or incompatible with argument"; a missing
// argument raises EConvertError "No argument for format '%s'".
std::string Format(std::string_view format, std::initializer_list<TVarRec> args,
                   const TFormatSettings& fs = *FormatSettings());
