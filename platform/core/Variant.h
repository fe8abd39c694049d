#pragma once
// Variant: a typed dynamic value (empty, null, the integer and float kinds,
// currency, date, Boolean and string) with the conversions and comparisons
// that parameter, field and variable values rely on.
//
// Conversions never truncate silently: a value outside the target type raises
// EVariantError "Overflow while converting variant of type (%s) into type (%s)",
// Null raises EVariantError "Could not convert variant of type (Null) into
// type (%s)", and a text that is not a number raises EConvertError.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "platform/core/Types.h"

using TVarType = uint16_t;

inline constexpr TVarType varEmpty = 0x0000;
inline constexpr TVarType varNull = 0x0001;
inline constexpr TVarType varSmallint = 0x0002;
inline constexpr TVarType varInteger = 0x0003;
inline constexpr TVarType varSingle = 0x0004;
inline constexpr TVarType varDouble = 0x0005;
inline constexpr TVarType varCurrency = 0x0006;
inline constexpr TVarType varDate = 0x0007;
inline constexpr TVarType varOleStr = 0x0008;  // held as UTF-8 like varString
inline constexpr TVarType varBoolean = 0x000B;
// varUnknown and varStrArg are codes only: no Variant here holds them, and
// converting to them raises. Code that maps type codes names them.
inline constexpr TVarType varUnknown = 0x000D;
inline constexpr TVarType varShortInt = 0x0010;
inline constexpr TVarType varByte = 0x0011;
inline constexpr TVarType varWord = 0x0012;
inline constexpr TVarType varLongWord = 0x0013;
inline constexpr TVarType varInt64 = 0x0014;
inline constexpr TVarType varStrArg = 0x0048;
inline constexpr TVarType varString = 0x0100;

enum TVariantRelationship { vrEqual, vrLessThan, vrGreaterThan, vrNotEqual };

class Variant {
 public:
  Variant() = default;  // Empty
  Variant(const Variant&) = default;
  Variant& operator=(const Variant&) = default;
  // A moved-from Variant is Empty.
  Variant(Variant&& other) noexcept;
  Variant& operator=(Variant&& other) noexcept;

  Variant(bool v) : type_(varBoolean), int_(v ? 1 : 0) {}
  Variant(signed char v) : type_(varShortInt), int_(v) {}
  Variant(short v) : type_(varSmallint), int_(v) {}
  Variant(int v) : type_(varInteger), int_(v) {}
  Variant(long v) : type_(sizeof(long) == 4 ? varInteger : varInt64), int_(v) {}
  Variant(long long v) : type_(varInt64), int_(v) {}
  Variant(unsigned char v) : type_(varByte), int_(v) {}
  Variant(unsigned short v) : type_(varWord), int_(v) {}
  Variant(unsigned int v) : type_(varLongWord), int_(v) {}
  // No unsigned 64-bit kind exists: values up to the Int64 maximum become
  // varInt64, larger ones raise the overflow error.
  Variant(unsigned long v);
  Variant(unsigned long long v);
  Variant(float v) : type_(varSingle), dbl_(v) {}
  Variant(double v) : type_(varDouble), dbl_(v) {}
  // Stored as a double; a finite value beyond the double range raises
  // EOverflow "Floating point overflow".
  Variant(long double v);
  Variant(Currency v) : type_(varCurrency), int_(v.Value) {}
  Variant(char c) : type_(varString), str_(1, c) {}  // a character is a one-character string
  Variant(const char* s) : type_(varString), str_(s ? s : "") {}
  Variant(std::string s) : type_(varString), str_(std::move(s)) {}
  Variant(std::string_view s) : type_(varString), str_(s) {}
  // Other pointers would silently become Booleans.
  Variant(const void*) = delete;

  TVarType VType() const { return type_; }

  // Conversions of the value; see the header comment for the errors.
  Integer AsInteger() const;
  Int64 AsInt64() const;
  Single AsSingle() const;
  Double AsDouble() const;
  Extended AsExtended() const;
  Currency AsCurrency() const;
  bool AsBoolean() const;
  std::string AsString() const;
  TDateTime AsDateTime() const;

 private:
  friend struct VariantImpl;  // conversions and comparisons in Variant.cpp

  TVarType type_ = varEmpty;
  // The ordinal kinds, Boolean (0 or 1) and Currency (scaled) use int_; the
  // float kinds and Date use dbl_; the string kinds use str_.
  Int64 int_ = 0;
  double dbl_ = 0;
  std::string str_;
};

Variant VarFromDateTime(TDateTime v);
Variant Null();
Variant Unassigned();

TVarType VarType(const Variant& v);
bool VarIsEmpty(const Variant& v);
bool VarIsNull(const Variant& v);
bool VarIsClear(const Variant& v);  // Empty
// Ordinal: the integer kinds and Boolean. Float: Single, Double, Currency.
// Numeric: ordinal or float (a Date is neither).
bool VarIsOrdinal(const Variant& v);
bool VarIsFloat(const Variant& v);
bool VarIsNumeric(const Variant& v);
bool VarIsStr(const Variant& v);
// The type's name ("Integer", "Double", "String", ...); "$XXXX" for a code
// this library does not know.
std::string VarTypeAsText(TVarType type);

// The value converted to `type` (varEmpty and varNull give Empty and Null);
// an unknown type raises EVariantError "Invalid variant type conversion".
Variant VarAsType(const Variant& v, TVarType type);
// The value as text; Null gives the empty text.
std::string VarToStr(const Variant& v);

// Compares two values. Null equals only Null (vrNotEqual against anything
// else); Empty counts as 0, "" or False against the other side; numbers, dates
// and Booleans (True is -1) compare by value across kinds; two texts compare
// case-sensitively by their characters; a text against a number is read as a
// number (EConvertError when it is not one), against a Boolean as a Boolean,
// against a date as a date and time. NaN is vrNotEqual to everything.
TVariantRelationship VarCompareValue(const Variant& a, const Variant& b);
// True when both hold the same kind and the same stored value: texts
// character for character, float kinds bit for bit (0 and -0 differ, a NaN
// equals only the same NaN). For caches keyed on a value, where two values
// that compare equal may still convert differently.
bool VarIsIdentical(const Variant& a, const Variant& b);

// Operators follow VarCompareValue; every ordering comparison involving Null
// is false.
bool operator==(const Variant& a, const Variant& b);
bool operator!=(const Variant& a, const Variant& b);
bool operator<(const Variant& a, const Variant& b);
bool operator<=(const Variant& a, const Variant& b);
bool operator>(const Variant& a, const Variant& b);
bool operator>=(const Variant& a, const Variant& b);
