/*
 * Converts, compares and names the values a Variant holds. The public members and free functions
 * are thin wrappers over VariantImpl, the friend struct that reads the private storage and picks a
 * route by type code, while the helpers before it do the rounding, range checks and error raising.
 * Numeric results pass through Int64 or Extended and are narrowed after a range check, so a value
 * that does not fit raises instead of wrapping. Comparison finds common ground for its two sides
 * (exact integers, Extended or text), and the relational operators are all built on that one
 * function.
 */
#include "platform/core/Variant.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "platform/core/Conversions.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Messages.h"

namespace {

// Both ends belong to the range.
struct IntRange {
  Int64 lo, hi;
};

bool IsStrType(TVarType t) { return t == varString || t == varOleStr; }

bool IsIntType(TVarType t) {
  switch (t) {
    case varSmallint: case varInteger: case varShortInt: case varByte:
    case varWord: case varLongWord: case varInt64:
      return true;
    default:
      return false;
  }
}

// Kinds held as a binary float.
bool IsFloatStored(TVarType t) { return t == varSingle || t == varDouble || t == varDate; }

// The kinds accepted as a conversion target. varUnknown and varStrArg are missing here on purpose
// of the check in AsType, which rejects such a target before it looks at the value.
bool IsKnownType(TVarType t) {
  return t == varEmpty || t == varNull || IsIntType(t) || IsFloatStored(t) ||
         t == varCurrency || t == varBoolean || IsStrType(t);
}

// varInt64 takes the default, the full range, so for that target the final test in ToOrdinal
// cannot fail.
IntRange RangeOf(TVarType t) {
  switch (t) {
    case varShortInt: return {INT8_MIN, INT8_MAX};
    case varSmallint: return {INT16_MIN, INT16_MAX};
    case varInteger: return {INT32_MIN, INT32_MAX};
    case varByte: return {0, UINT8_MAX};
    case varWord: return {0, UINT16_MAX};
    case varLongWord: return {0, UINT32_MAX};
    default: return {INT64_MIN, INT64_MAX};
  }
}

[[noreturn]] void RaiseOverflow(TVarType from, TVarType to) {
  throw EVariantError(Format(msg::VarOverflow, {VarTypeAsText(from), VarTypeAsText(to)}));
}

// Null ends here in the conversions: it is no integer kind, so the default branches that test
// IsIntType raise for it.
[[noreturn]] void RaiseCannotConvert(TVarType from, TVarType to) {
  throw EVariantError(
      Format(msg::VarTypeCouldNotConvert, {VarTypeAsText(from), VarTypeAsText(to)}));
}

// Rounds to the nearest integer, ties to even, independent of the FPU's
// rounding mode. False for NaN, infinities and results outside [lo, hi]; the
// range is checked before any cast.
bool RoundToRange(Extended x, IntRange r, Int64& out) {
  // The bounds lie a little outside the Int64 range (about 9.22e18). The test is written as a
  // negation because each comparison with NaN is false, which makes NaN fail here too.
  if (!(x > -9.3e18L && x < 9.3e18L)) return false;
  Extended f = std::floor(x);
  const Extended frac = x - f;  // exact: x and f share the exponent range
  // 2.5 gives f = 2 and stays, as 2 is even; 3.5 gives f = 3 and becomes 4. For -2.5 floor gives
  // -3, which is odd, so the result is -2.
  if (frac > 0.5L || (frac == 0.5L && std::fmod(f, 2.0L) != 0)) f += 1;
  // Tested after rounding: 255.4 still fits a Byte, while 255.5 rounds to 256 and fails. The
  // 64-bit mantissa holds both Int64 limits exactly.
  if (f < static_cast<Extended>(r.lo) || f > static_cast<Extended>(r.hi)) return false;
  out = static_cast<Int64>(f);
  return true;
}

// Scaled currency to a whole number, ties to even, in exact integer arithmetic.
Int64 RoundScaled(Int64 scaled) {
  Int64 q = scaled / Currency::Scale;
  const Int64 rem = scaled % Currency::Scale;  // same sign as scaled
  const Int64 half = Currency::Scale / 2;
  const Int64 step = scaled < 0 ? -1 : 1;
  const Int64 absRem = rem < 0 ? -rem : rem;
  // Division truncates towards zero, so a round-up moves away from zero by step. -25000 gives q =
  // -2 with a tie and stays at -2; -35000 gives -3, which is odd, and becomes -4.
  if (absRem > half || (absRem == half && q % 2 != 0)) q += step;
  return q;
}

// A finite value beyond the target float's range is an overflow; NaN and
// infinities pass unchanged.
template <class F>
F NarrowFloat(Extended x, TVarType from, TVarType to) {
  // Tested on the wide value, because casting a value outside the target's range is undefined in
  // C++.
  if (std::isfinite(x) && std::fabs(x) > static_cast<Extended>(std::numeric_limits<F>::max()))
    RaiseOverflow(from, to);
  return static_cast<F>(x);
}

// As NarrowFloat, saturating to an infinity instead of raising; used where a
// value is only compared.
template <class F>
F SaturateFloat(Extended x) {
  const Extended max = std::numeric_limits<F>::max();
  // A text "1e39" compared with a Single becomes infinity here, so it ranks above each finite
  // Single and no error is raised.
  if (std::isfinite(x) && std::fabs(x) > max)
    return x > 0 ? std::numeric_limits<F>::infinity() : -std::numeric_limits<F>::infinity();
  return static_cast<F>(x);
}

// A NaN on either side fails all three tests. The resulting vrNotEqual leaves <, <=, > and >=
// false and makes != true.
TVariantRelationship CompareExtended(Extended a, Extended b) {
  if (a < b) return vrLessThan;
  if (a > b) return vrGreaterThan;
  if (a == b) return vrEqual;
  return vrNotEqual;  // NaN
}

template <class T>
TVariantRelationship CompareExact(T a, T b) {
  return a < b ? vrLessThan : (a > b ? vrGreaterThan : vrEqual);
}

}  // namespace

// Stateless. The conversions switch on type_ and read just the storage field that kind uses, so a
// new kind needs a branch in these switches as well as a place in the classifiers above.
struct VariantImpl {
  // Compares all storage fields without asking which one is in use. That works because unused
  // fields keep their defaults, a rule that each way of building a Variant has to keep.
  static bool Identical(const Variant& a, const Variant& b) {
    return a.type_ == b.type_ && a.int_ == b.int_ &&
           std::memcmp(&a.dbl_, &b.dbl_, sizeof(double)) == 0 && a.str_ == b.str_;
  }

  static Variant Make(TVarType t, double d = 0) {
    Variant v;
    v.type_ = t;
    v.dbl_ = d;
    return v;
  }

  // The two words are tried first; other text has to read as a number, so "0" is false and "2" is
  // true.
  static bool TextToBoolean(const std::string& s) {
    if (SameText(s, "True")) return true;
    if (SameText(s, "False")) return false;
    return StrToFloat(s) != 0;
  }

  // The float and fractional text branches range-check inside RoundToRange and return at once. The
  // others leave a whole number in r for the shared check at the end.
  static Int64 ToOrdinal(const Variant& v, TVarType to) {
    const IntRange range = RangeOf(to);
    Int64 r = 0;
    switch (v.type_) {
      case varEmpty:
        return 0;
      case varBoolean:
        // True counts as -1, so converting it to Byte, Word or LongWord raises the overflow error.
        r = v.int_ ? -1 : 0;
        break;
      case varSingle: case varDouble: case varDate:
        if (!RoundToRange(v.dbl_, range, r)) RaiseOverflow(v.type_, to);
        return r;
      case varCurrency:
        r = RoundScaled(v.int_);
        break;
      case varString: case varOleStr:
        // Whole numbers are parsed as Int64 first. Text such as "2.5" falls through to the float
        // reading and is rounded, here to 2.
        if (!TryStrToInt64(v.str_, r)) {
          Extended x = 0;
          if (!TryStrToFloat(v.str_, x))
            throw EConvertError(Format(msg::InvalidInteger, {v.str_}));
          if (!RoundToRange(x, range, r)) RaiseOverflow(v.type_, to);
          return r;
        }
        break;
      default:
        if (!IsIntType(v.type_)) RaiseCannotConvert(v.type_, to);
        r = v.int_;
        break;
    }
    if (r < range.lo || r > range.hi) RaiseOverflow(v.type_, to);
    return r;
  }

  // The value as an Extended; `to` names the target in error messages.
  static Extended ToExtended(const Variant& v, TVarType to) {
    switch (v.type_) {
      case varEmpty: return 0;
      case varBoolean: return v.int_ ? -1 : 0;
      case varSingle: case varDouble: case varDate: return v.dbl_;
      case varCurrency: return Currency::FromScaled(v.int_).ToExtended();
      case varString: case varOleStr: return StrToFloat(v.str_);
      default:
        if (!IsIntType(v.type_)) RaiseCannotConvert(v.type_, to);
        // Exact for the whole Int64 range, as Extended has a 64-bit mantissa.
        return static_cast<Extended>(v.int_);
    }
  }

  static Currency ToCurrency(const Variant& v) {
    constexpr IntRange full{INT64_MIN, INT64_MAX};
    switch (v.type_) {
      case varEmpty:
        return {};
      case varCurrency:
        return Currency::FromScaled(v.int_);
      case varBoolean:
        return Currency::FromScaled(v.int_ ? -Currency::Scale : 0);
      case varSingle: case varDouble: case varDate: case varString: case varOleStr: {
        const Extended x = ToExtended(v, varCurrency);
        Int64 scaled = 0;
        // 0.03125 scales to 312.5, a tie, and is stored as 312. NaN and infinities fail in
        // RoundToRange and so raise the overflow error.
        if (!RoundToRange(x * Currency::Scale, full, scaled)) RaiseOverflow(v.type_, varCurrency);
        return Currency::FromScaled(scaled);
      }
      default:
        if (!IsIntType(v.type_)) RaiseCannotConvert(v.type_, varCurrency);
        // Tested before multiplying, because signed overflow is undefined. The largest whole
        // number accepted is 922337203685477.
        if (v.int_ > INT64_MAX / Currency::Scale || v.int_ < INT64_MIN / Currency::Scale)
          RaiseOverflow(v.type_, varCurrency);
        return Currency::FromScaled(v.int_ * Currency::Scale);
    }
  }

  static bool ToBoolean(const Variant& v) {
    switch (v.type_) {
      case varEmpty: return false;
      // NaN is unequal to 0 and therefore converts to True.
      case varSingle: case varDouble: case varDate: return v.dbl_ != 0;
      case varString: case varOleStr: return TextToBoolean(v.str_);
      default:
        if (!IsIntType(v.type_) && v.type_ != varBoolean && v.type_ != varCurrency)
          RaiseCannotConvert(v.type_, varBoolean);
        // Currency is tested on its scaled value, so 0.0001 (stored as 1) is True and is not
        // rounded away first.
        return v.int_ != 0;
    }
  }

  // `to` serves only the error message; both string kinds get the same text.
  static std::string ToString(const Variant& v, TVarType to) {
    switch (v.type_) {
      case varEmpty: return {};
      case varBoolean: return v.int_ ? "True" : "False";
      case varSingle: case varDouble: return FloatToStr(v.dbl_);
      case varDate: return DateTimeToStr(v.dbl_);
      case varCurrency: return CurrToStr(Currency::FromScaled(v.int_));
      case varString: case varOleStr: return v.str_;
      default:
        if (!IsIntType(v.type_)) RaiseCannotConvert(v.type_, to);
        return IntToStr(v.int_);
    }
  }

  // Numbers count as days: 1.5 is noon on 1899-12-31. Empty gives day 0.
  static TDateTime ToDateTime(const Variant& v) {
    switch (v.type_) {
      case varDate: return v.dbl_;
      case varString: case varOleStr: return StrToDateTime(v.str_);
      default: return NarrowFloat<double>(ToExtended(v, varDate), v.type_, varDate);
    }
  }

  // The order matters. Returning an equal kind first lets Null convert to Null, and the Empty and
  // Null targets are settled without reading the value; Null to another target raises in the
  // conversion called below.
  static Variant AsType(const Variant& v, TVarType to) {
    if (!IsKnownType(to)) throw EVariantError(msg::VarTypeCastError);
    if (to == v.type_) return v;
    if (to == varEmpty) return Variant();
    if (to == varNull) return Make(varNull);
    Variant r = Make(to);
    if (IsIntType(to)) {
      r.int_ = ToOrdinal(v, to);
    } else if (IsStrType(to)) {
      r.str_ = ToString(v, to);
    } else {
      switch (to) {
        // The value is rounded to float and then widened into dbl_, so it keeps the precision of a
        // Single.
        case varSingle: r.dbl_ = NarrowFloat<float>(ToExtended(v, to), v.type_, to); break;
        case varDouble: r.dbl_ = NarrowFloat<double>(ToExtended(v, to), v.type_, to); break;
        case varDate: r.dbl_ = ToDateTime(v); break;
        case varCurrency: r.int_ = ToCurrency(v).Value; break;
        case varBoolean: r.int_ = ToBoolean(v) ? 1 : 0; break;
        default: throw EVariantError(msg::VarTypeCastError);
      }
    }
    return r;
  }

  // Integers, Booleans and Currency compare exactly, scaled to currency units.
  static bool IsExact(TVarType t) { return IsIntType(t) || t == varBoolean || t == varCurrency; }

  // 128 bits are needed because an Int64 times 10000 can exceed 64 bits. Integer 2 becomes 20000,
  // the same as Currency 2 as stored.
  static __int128 Scaled(const Variant& v) {
    if (v.type_ == varCurrency) return v.int_;
    const Int64 n = v.type_ == varBoolean ? (v.int_ ? -1 : 0) : v.int_;
    return static_cast<__int128>(n) * Currency::Scale;
  }

  // A numeric value for comparison. Currency meets a binary float at double
  // precision, so Currency 1.1 equals the Double 1.1.
  static Extended NumberFor(const Variant& v, TVarType other) {
    if (v.type_ == varCurrency && IsFloatStored(other))
      return static_cast<double>(Currency::FromScaled(v.int_).ToExtended());
    return ToExtended(v, varDouble);
  }

  // A text against a non-text, non-null value.
  static TVariantRelationship CompareTextWith(const std::string& s, const Variant& n) {
    switch (n.type_) {
      case varBoolean:
        // With True as -1, the text "True" ranks below a False value.
        return CompareExact<int>(TextToBoolean(s) ? -1 : 0, n.int_ ? -1 : 0);
      case varDate:
        return CompareExtended(StrToDateTime(s), n.dbl_);
      case varSingle:
        // The text is rounded to the same precision as the stored value; otherwise "0.1" would
        // differ from a Single made from 0.1.
        return CompareExtended(SaturateFloat<float>(StrToFloat(s)), n.dbl_);
      case varDouble:
        return CompareExtended(SaturateFloat<double>(StrToFloat(s)), n.dbl_);
      default:
        return CompareExtended(StrToFloat(s), ToExtended(n, varDouble));
    }
  }

  // Null is settled first, since converting it raises. Empty comes next, then two texts, then text
  // against a value; what remains is numeric, compared exactly if both sides allow it.
  static TVariantRelationship Compare(const Variant& a, const Variant& b) {
    if (a.type_ == varNull || b.type_ == varNull)
      return a.type_ == b.type_ ? vrEqual : vrNotEqual;
    if (a.type_ == varEmpty || b.type_ == varEmpty) {
      if (a.type_ == b.type_) return vrEqual;
      // Empty takes the other side's kind: "" against a text, 0 otherwise.
      const Variant& other = a.type_ == varEmpty ? b : a;
      const Variant zero = IsStrType(other.type_) ? Variant("") : Variant(0);
      return a.type_ == varEmpty ? Compare(zero, b) : Compare(a, zero);
    }
    const bool aStr = IsStrType(a.type_), bStr = IsStrType(b.type_);
    if (aStr && bStr) {
      // A byte comparison, which for UTF-8 gives code point order.
      const int c = a.str_.compare(b.str_);
      return c < 0 ? vrLessThan : (c > 0 ? vrGreaterThan : vrEqual);
    }
    if (aStr) return CompareTextWith(a.str_, b);
    if (bStr) {
      // The operands were passed in swapped order, so less and greater are exchanged; equal and
      // not equal read the same both ways.
      const TVariantRelationship r = CompareTextWith(b.str_, a);
      return r == vrLessThan ? vrGreaterThan : (r == vrGreaterThan ? vrLessThan : r);
    }
    if (IsExact(a.type_) && IsExact(b.type_)) return CompareExact(Scaled(a), Scaled(b));
    return CompareExtended(NumberFor(a, b.type_), NumberFor(b, a.type_));
  }
};

// ---- Variant ------------------------------------------------------------------

Variant::Variant(Variant&& other) noexcept
    : type_(std::exchange(other.type_, varEmpty)),
      int_(std::exchange(other.int_, 0)),
      dbl_(std::exchange(other.dbl_, 0)),
      str_(std::move(other.str_)) {
  // A moved-from std::string has unspecified content. Clearing it keeps the rule that an Empty
  // variant has an empty str_, which Identical relies on.
  other.str_.clear();
}

Variant& Variant::operator=(Variant&& other) noexcept {
  // On self-assignment the final clear would wipe the variant's own text.
  if (this != &other) {
    type_ = std::exchange(other.type_, varEmpty);
    int_ = std::exchange(other.int_, 0);
    dbl_ = std::exchange(other.dbl_, 0);
    str_ = std::move(other.str_);
    other.str_.clear();
  }
  return *this;
}

Variant::Variant(unsigned long v) : Variant(static_cast<unsigned long long>(v)) {}

Variant::Variant(unsigned long long v) : type_(varInt64) {
  // Checked before the cast, which would turn a larger value negative.
  if (v > static_cast<unsigned long long>(INT64_MAX))
    throw EVariantError(Format(msg::VarOverflow, {"UInt64", VarTypeAsText(varInt64)}));
  int_ = static_cast<Int64>(v);
}

Variant::Variant(long double v) : type_(varDouble) {
  dbl_ = std::isfinite(v) ? ToDouble(v) : static_cast<double>(v);
}

Integer Variant::AsInteger() const {
  // The cast loses nothing, since ToOrdinal has already confined the result to the varInteger
  // range.
  return static_cast<Integer>(VariantImpl::ToOrdinal(*this, varInteger));
}
Int64 Variant::AsInt64() const { return VariantImpl::ToOrdinal(*this, varInt64); }
Single Variant::AsSingle() const {
  return NarrowFloat<float>(VariantImpl::ToExtended(*this, varSingle), type_, varSingle);
}
Double Variant::AsDouble() const {
  return NarrowFloat<double>(VariantImpl::ToExtended(*this, varDouble), type_, varDouble);
}
// There is no type code for Extended, so an error names Double as the target.
Extended Variant::AsExtended() const { return VariantImpl::ToExtended(*this, varDouble); }
Currency Variant::AsCurrency() const { return VariantImpl::ToCurrency(*this); }
bool Variant::AsBoolean() const { return VariantImpl::ToBoolean(*this); }
std::string Variant::AsString() const { return VariantImpl::ToString(*this, varString); }
TDateTime Variant::AsDateTime() const { return VariantImpl::ToDateTime(*this); }

// ---- free functions -----------------------------------------------------------

Variant VarFromDateTime(TDateTime v) { return VariantImpl::Make(varDate, v); }

Variant Null() { return VariantImpl::Make(varNull); }
Variant Unassigned() { return Variant(); }

TVarType VarType(const Variant& v) { return v.VType(); }
bool VarIsEmpty(const Variant& v) { return v.VType() == varEmpty; }
bool VarIsNull(const Variant& v) { return v.VType() == varNull; }
bool VarIsClear(const Variant& v) { return v.VType() == varEmpty; }
bool VarIsOrdinal(const Variant& v) { return IsIntType(v.VType()) || v.VType() == varBoolean; }
bool VarIsFloat(const Variant& v) {
  const TVarType t = v.VType();
  return t == varSingle || t == varDouble || t == varCurrency;
}
bool VarIsNumeric(const Variant& v) { return VarIsOrdinal(v) || VarIsFloat(v); }
bool VarIsStr(const Variant& v) { return IsStrType(v.VType()); }

std::string VarTypeAsText(TVarType type) {
  switch (type) {
    case varEmpty: return "Empty";
    case varNull: return "Null";
    case varSmallint: return "Smallint";
    case varInteger: return "Integer";
    case varSingle: return "Single";
    case varDouble: return "Double";
    case varCurrency: return "Currency";
    case varDate: return "Date";
    case varOleStr: return "OleStr";
    case varBoolean: return "Boolean";
    case varUnknown: return "Unknown";
    case varShortInt: return "ShortInt";
    case varByte: return "Byte";
    case varWord: return "Word";
    case varLongWord: return "LongWord";
    case varInt64: return "Int64";
    case varStrArg: return "StrArg";
    case varString: return "String";
    // Four hexadecimal digits, so code 0x0102 reads "$0102".
    default: return "$" + IntToHex(type, 4);
  }
}

Variant VarAsType(const Variant& v, TVarType type) { return VariantImpl::AsType(v, type); }

// Null is tested first because AsString raises for it.
std::string VarToStr(const Variant& v) { return VarIsNull(v) ? std::string() : v.AsString(); }

TVariantRelationship VarCompareValue(const Variant& a, const Variant& b) {
  return VariantImpl::Compare(a, b);
}

bool VarIsIdentical(const Variant& a, const Variant& b) { return VariantImpl::Identical(a, b); }

bool operator==(const Variant& a, const Variant& b) { return VarCompareValue(a, b) == vrEqual; }
bool operator!=(const Variant& a, const Variant& b) { return !(a == b); }

bool operator<(const Variant& a, const Variant& b) {
  if (VarIsNull(a) || VarIsNull(b)) return false;
  return VarCompareValue(a, b) == vrLessThan;
}
bool operator<=(const Variant& a, const Variant& b) {
  // Two Nulls compare as vrEqual, so without this test <= would be true for them.
  if (VarIsNull(a) || VarIsNull(b)) return false;
  const TVariantRelationship r = VarCompareValue(a, b);
  return r == vrLessThan || r == vrEqual;
}
// Written with swapped operands rather than as the negation of <=, which would be true for Null
// and NaN.
bool operator>(const Variant& a, const Variant& b) { return b < a; }
bool operator>=(const Variant& a, const Variant& b) { return b <= a; }
