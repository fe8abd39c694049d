#include "platform/rtti/ObjectText.h"

#include <locale.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Conversions.h"
#include "platform/core/Exceptions.h"
#include "platform/rtti/Filer.h"
#include "platform/core/Messages.h"
#include "platform/core/TextCodec.h"
#include "platform/core/Types.h"

namespace {

// Objects, lists and collections together never nest deeper than this, in
// either direction; both converters recurse once per level.
constexpr int kMaxDepth = 256;
constexpr char kSignature[4] = {'T', 'P', 'F', '0'};
// Longest string of text written on one line; longer ones are split.
constexpr size_t kPieceLength = 64;
// Bytes per line of binary data (64 hex digits).
constexpr size_t kHexLineBytes = 32;

constexpr char32_t kReplacement = 0xFFFD;

[[noreturn]] void InvalidFormat() { throw EReadError(msg::InvalidStreamFormat); }
[[noreturn]] void Truncated() { throw EReadError(msg::ReadError); }

// ---- names ----------------------------------------------------------------------------

bool IsIdentStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || IsDigit(c); }

// A name: identifier parts separated by single dots ("Font.Name").
bool IsIdentifier(std::string_view s) {
  bool partStart = true;
  for (char c : s) {
    if (partStart) {
      if (!IsIdentStart(c)) return false;
      partStart = false;
    } else if (c == '.') {
      partStart = true;
    } else if (!IsIdentChar(c)) {
      return false;
    }
  }
  return !partStart;
}

bool IsObjectKeyword(std::string_view s) {
  return SameText(s, "object") || SameText(s, "inherited") || SameText(s, "inline");
}
bool IsEndKeyword(std::string_view s) { return SameText(s, "end"); }
bool IsValueKeyword(std::string_view s) {
  return SameText(s, "True") || SameText(s, "False") || SameText(s, "nil") || SameText(s, "Null");
}

// ---- Unicode --------------------------------------------------------------------------

// UTF-16 code units from little-endian byte pairs.
std::u16string Utf16Units(std::string_view bytes) {
  std::u16string units(bytes.size() / 2, u'\0');
  for (size_t k = 0; k < units.size(); ++k)
    units[k] = static_cast<char16_t>(static_cast<Byte>(bytes[2 * k]) |
                                     (static_cast<Byte>(bytes[2 * k + 1]) << 8));
  return units;
}

// ---- number text ------------------------------------------------------------------------
// The text form always uses "." and never the process locale: floats are
// printed with std::to_chars and read with the C library under the "C" locale.

locale_t CLocale() {
  static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return loc;
}

// True when the mantissa (the part before any exponent) has a non-zero digit.
bool MantissaNonZero(std::string_view s) {
  for (char c : s) {
    if (c == 'E' || c == 'e') break;
    if (c >= '1' && c <= '9') return true;
  }
  return false;
}

// Reads a decimal float already checked by the lexer ("-1.5E-3"). Values
// beyond the type's range and non-zero values that underflow to zero fail.
template <typename T>
bool ParseFloat(const std::string& s, T& value) {
  char* end = nullptr;
  T v;
  if constexpr (std::is_same_v<T, float>) {
    v = strtof_l(s.c_str(), &end, CLocale());
  } else if constexpr (std::is_same_v<T, double>) {
    v = strtod_l(s.c_str(), &end, CLocale());
  } else {
    v = strtold_l(s.c_str(), &end, CLocale());
  }
  if (end != s.c_str() + s.size() || std::isinf(v) || std::isnan(v)) return false;
  if (v == 0 && MantissaNonZero(s)) return false;
  value = v;
  return true;
}

// Bytes of a value that carry it (the 80-bit extended uses 10 of its 16).
template <typename T>
constexpr size_t ValueBytes() {
  return std::is_same_v<T, long double> ? 10 : sizeof(T);
}

// "1.5e-05" -> "1.5E-5", "1e+300" -> "1E300".
std::string NormalizeExponent(std::string s) {
  const size_t e = s.find('e');
  if (e == std::string::npos) return s;
  size_t i = e + 1;
  const bool negative = s[i] == '-';
  if (s[i] == '+' || s[i] == '-') ++i;
  while (i + 1 < s.size() && s[i] == '0') ++i;
  return s.substr(0, e) + (negative ? "E-" : "E") + s.substr(i);
}

// The first text of minDigits..maxDigits significant digits that reads back
// to the very same bits.
template <typename T>
std::string ShortestFloatText(T v, int minDigits, int maxDigits) {
  for (int digits = minDigits; digits <= maxDigits; ++digits) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, digits);
    if (r.ec != std::errc()) break;
    std::string text = NormalizeExponent(std::string(buf, r.ptr));
    T back;
    if (ParseFloat(text, back) && std::memcmp(&back, &v, ValueBytes<T>()) == 0) return text;
  }
  InvalidFormat();  // only non-canonical encodings get here
}

std::string CurrencyText(Int64 scaled) {
  const bool negative = scaled < 0;
  const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(scaled) : static_cast<uint64_t>(scaled);
  std::string s = negative ? "-" : "";
  s += std::to_string(magnitude / 10000);
  uint64_t frac = magnitude % 10000;
  if (frac != 0) {
    std::string digits = std::to_string(frac);
    digits.insert(0, 4 - digits.size(), '0');
    while (digits.back() == '0') digits.pop_back();
    s += '.';
    s += digits;
  }
  return s;
}

// Reads "[-]digits[.digits][E[+-]digits]" exactly as a value scaled by 10000,
// rounding any further decimals to nearest, ties to even.
bool ParseCurrency(std::string_view s, Int64& value) {
  size_t i = 0;
  const bool negative = !s.empty() && s[0] == '-';
  if (negative) ++i;
  std::string digits;
  long long scale = 4;  // power of ten the digits are multiplied by
  bool inFraction = false;
  for (; i < s.size() && s[i] != 'E' && s[i] != 'e'; ++i) {
    if (s[i] == '.') {
      inFraction = true;
      continue;
    }
    if (!(digits.empty() && s[i] == '0')) digits += s[i];
    if (inFraction) --scale;
  }
  if (i < s.size()) {
    ++i;
    bool expNegative = false;
    if (s[i] == '+' || s[i] == '-') expNegative = s[i++] == '-';
    long long e = 0;
    for (; i < s.size(); ++i) e = std::min(e * 10 + (s[i] - '0'), 100000LL);
    scale += expNegative ? -e : e;
  }
  const uint64_t limit = negative ? 9223372036854775808ULL : 9223372036854775807ULL;
  uint64_t m = 0;
  const auto push = [&](int d) {
    if (m > (limit - static_cast<uint64_t>(d)) / 10) return false;
    m = m * 10 + static_cast<uint64_t>(d);
    return true;
  };
  if (scale >= 0) {
    if (!digits.empty()) {
      if (scale > 19) return false;
      for (char c : digits)
        if (!push(c - '0')) return false;
      for (long long k = 0; k < scale; ++k)
        if (!push(0)) return false;
    }
  } else {
    const long long kept = static_cast<long long>(digits.size()) + scale;
    if (kept > 0) {
      for (long long k = 0; k < kept; ++k)
        if (!push(digits[static_cast<size_t>(k)] - '0')) return false;
    }
    // Round on the dropped digits.
    const size_t first = kept > 0 ? static_cast<size_t>(kept) : 0;
    if (kept >= 0 && first < digits.size()) {
      const char d = digits[first];
      const bool restNonZero = digits.find_first_not_of('0', first + 1) != std::string::npos;
      const bool up = d > '5' || (d == '5' && (restNonZero || (m & 1) != 0));
      if (up) {
        if (m == limit) return false;
        ++m;
      }
    }
  }
  value = negative ? static_cast<Int64>(0 - m) : static_cast<Int64>(m);
  return true;
}

// ---- binary reader ---------------------------------------------------------------------

// Buffered reading from a stream that never trusts a length beyond the bytes
// the stream still holds. Finish() gives back what was read ahead.
class BinReader {
 public:
  explicit BinReader(TStream& stream) : stream_(stream) {
    const Int64 position = stream.GetPosition();
    const Int64 size = stream.GetSize();
    streamLeft_ = size > position ? size - position : 0;
  }

  uint64_t Remaining() const { return static_cast<uint64_t>(streamLeft_) + (buf_.size() - pos_); }

  Byte ReadByte() {
    if (pos_ == buf_.size()) Fill();
    return buf_[pos_++];
  }

  void Read(void* dest, size_t count) {
    if (count > Remaining()) Truncated();
    Byte* d = static_cast<Byte*>(dest);
    while (count > 0) {
      if (pos_ == buf_.size()) Fill();
      const size_t k = std::min(count, buf_.size() - pos_);
      std::memcpy(d, buf_.data() + pos_, k);
      pos_ += k;
      d += k;
      count -= k;
    }
  }

  std::string ReadString(uint64_t count) {
    if (count > Remaining()) Truncated();
    std::string s(static_cast<size_t>(count), '\0');
    Read(s.data(), s.size());
    return s;
  }

  // Little-endian integer of `bytes` bytes.
  uint64_t ReadUnsigned(int bytes) {
    Byte b[8];
    Read(b, static_cast<size_t>(bytes));
    uint64_t v = 0;
    for (int k = bytes - 1; k >= 0; --k) v = (v << 8) | b[k];
    return v;
  }

  Int64 ReadSigned(int bytes) {
    const uint64_t v = ReadUnsigned(bytes);
    const int shift = 64 - 8 * bytes;
    // Sign-extend through the top bits.
    return static_cast<Int64>(v << shift) >> shift;
  }

  void Finish() {
    const size_t unread = buf_.size() - pos_;
    if (unread > 0) stream_.Seek(-static_cast<Int64>(unread), soCurrent);
    buf_.clear();
    pos_ = 0;
  }

 private:
  void Fill() {
    if (streamLeft_ <= 0) Truncated();
    const size_t n = static_cast<size_t>(std::min<Int64>(streamLeft_, 65536));
    buf_.resize(n);
    if (stream_.Read(buf_.data(), static_cast<Int64>(n)) != static_cast<Int64>(n)) Truncated();
    streamLeft_ -= static_cast<Int64>(n);
    pos_ = 0;
  }

  TStream& stream_;
  Int64 streamLeft_ = 0;
  std::vector<Byte> buf_;
  size_t pos_ = 0;
};

// ---- binary -> text ----------------------------------------------------------------------

class BinaryToText {
 public:
  BinaryToText(BinReader& reader, std::string& out) : r_(reader), out_(out) {}

  void Run() {
    char signature[4];
    r_.Read(signature, 4);
    if (std::memcmp(signature, kSignature, 4) != 0) InvalidFormat();
    Object(r_.ReadByte(), 0);
  }

 private:
  void Enter() {
    if (++depth_ > kMaxDepth) throw EReadError(msg::NestingTooDeep);
  }
  void Leave() { --depth_; }
  void Indent(int n) { out_.append(static_cast<size_t>(n), ' '); }
  void NewLine() { out_ += "\r\n"; }

  std::string ShortString() { return r_.ReadString(r_.ReadByte()); }

  Int64 TaggedInteger(Byte tag) {
    switch (tag) {
      case vaInt8: return r_.ReadSigned(1);
      case vaInt16: return r_.ReadSigned(2);
      case vaInt32: return r_.ReadSigned(4);
      default: InvalidFormat();
    }
  }

  // `first` is the object's first byte, already read: a flags prefix or the
  // length of the class name.
  void Object(Byte first, int indent) {
    Enter();
    Byte flags = 0;
    Int64 position = 0;
    Byte classLength = first;
    if ((first & 0xF0) == 0xF0) {
      flags = first & 0x0F;
      if (flags & 0x08) InvalidFormat();
      if (flags & ffChildPos) position = TaggedInteger(r_.ReadByte());
      classLength = r_.ReadByte();
    }
    const std::string className = r_.ReadString(classLength);
    const std::string name = ShortString();
    if (!IsIdentifier(className) || (!name.empty() && !IsIdentifier(name))) InvalidFormat();

    Indent(indent);
    out_ += (flags & ffInline) ? "inline " : (flags & ffInherited) ? "inherited " : "object ";
    if (!name.empty()) {
      out_ += name;
      out_ += ": ";
    }
    out_ += className;
    if (flags & ffChildPos) {
      out_ += " [";
      out_ += std::to_string(position);
      out_ += ']';
    }
    NewLine();
    Properties(indent + 2);
    for (Byte b = r_.ReadByte(); b != 0; b = r_.ReadByte()) Object(b, indent + 2);
    Indent(indent);
    out_ += "end";
    NewLine();
    Leave();
  }

  // "Name = value" lines up to the ending 0 byte. Names the text form would
  // read as keywords are refused.
  void Properties(int indent) {
    for (Byte n = r_.ReadByte(); n != 0; n = r_.ReadByte()) {
      const std::string name = r_.ReadString(n);
      if (!IsIdentifier(name) || IsObjectKeyword(name) || IsEndKeyword(name)) InvalidFormat();
      Indent(indent);
      out_ += name;
      out_ += " = ";
      Value(r_.ReadByte(), indent);
      NewLine();
    }
  }

  // Writes the value that `tag` starts; `indent` is that of the line it starts on.
  void Value(Byte tag, int indent) {
    switch (tag) {
      case vaNull: out_ += "Null"; break;
      case vaList:
        Enter();
        out_ += '(';
        for (Byte t = r_.ReadByte(); t != vaNull; t = r_.ReadByte()) {
          NewLine();
          Indent(indent + 2);
          Value(t, indent + 2);
        }
        out_ += ')';
        Leave();
        break;
      case vaInt8: out_ += std::to_string(r_.ReadSigned(1)); break;
      case vaInt16: out_ += std::to_string(r_.ReadSigned(2)); break;
      case vaInt32: out_ += std::to_string(r_.ReadSigned(4)); break;
      case vaInt64: out_ += std::to_string(r_.ReadSigned(8)); break;
      case vaExtended: {
        std::string s = ShortestFloatText(ReadExtended(), 15, 21);
        if (s.find_first_of(".E") == std::string::npos) s += ".0";
        out_ += s;
        break;
      }
      case vaSingle: {
        const uint32_t bits = static_cast<uint32_t>(r_.ReadUnsigned(4));
        float f;
        std::memcpy(&f, &bits, 4);
        if (!std::isfinite(f)) InvalidFormat();
        out_ += ShortestFloatText(f, 15, 17);
        out_ += 'S';
        break;
      }
      case vaDate: {
        const uint64_t bits = r_.ReadUnsigned(8);
        double d;
        std::memcpy(&d, &bits, 8);
        if (!std::isfinite(d)) InvalidFormat();
        out_ += ShortestFloatText(d, 15, 17);
        out_ += 'D';
        break;
      }
      case vaCurrency:
        out_ += CurrencyText(r_.ReadSigned(8));
        out_ += 'C';
        break;
      case vaString: Text(Cp1252ToUtf8(ShortString()), indent); break;
      case vaLString: Text(Cp1252ToUtf8(r_.ReadString(r_.ReadUnsigned(4))), indent); break;
      case vaUTF8String: Text(r_.ReadString(r_.ReadUnsigned(4)), indent); break;
      case vaWString:
        Text(Utf16ToUtf8(Utf16Units(r_.ReadString(2 * r_.ReadUnsigned(4)))), indent);
        break;
      case vaIdent: {
        // An identifier spelled like a constant would read back as that constant.
        const std::string s = ShortString();
        if (!IsIdentifier(s) || IsValueKeyword(s)) InvalidFormat();
        out_ += s;
        break;
      }
      case vaFalse: out_ += "False"; break;
      case vaTrue: out_ += "True"; break;
      case vaNil: out_ += "nil"; break;
      case vaBinary: Binary(r_.ReadUnsigned(4), indent); break;
      case vaSet: {
        out_ += '[';
        bool first = true;
        for (Byte n = r_.ReadByte(); n != 0; n = r_.ReadByte()) {
          const std::string element = r_.ReadString(n);
          if (!IsIdentifier(element)) InvalidFormat();
          if (!first) out_ += ", ";
          out_ += element;
          first = false;
        }
        out_ += ']';
        break;
      }
      case vaCollection: Collection(indent); break;
      default: InvalidFormat();
    }
  }

  long double ReadExtended() {
    Byte b[10];
    r_.Read(b, 10);
    uint64_t mantissa = 0;
    for (int k = 7; k >= 0; --k) mantissa = (mantissa << 8) | b[k];
    const unsigned exponent = (b[8] | (b[9] << 8)) & 0x7FFF;
    const bool integerBit = (mantissa >> 63) != 0;
    // Infinities and NaNs have no text; unnormals and pseudo-denormals are
    // not values the processor produces.
    if (exponent == 0x7FFF || (exponent != 0 && !integerBit) || (exponent == 0 && integerBit))
      InvalidFormat();
    long double v = 0;
    std::memcpy(&v, b, 10);
    return v;
  }

  void Binary(uint64_t size, int indent) {
    if (size > r_.Remaining()) Truncated();
    static constexpr char kHex[] = "0123456789ABCDEF";
    out_ += '{';
    Byte chunk[kHexLineBytes];
    while (size > 0) {
      const size_t n = static_cast<size_t>(std::min<uint64_t>(size, kHexLineBytes));
      r_.Read(chunk, n);
      NewLine();
      Indent(indent + 2);
      for (size_t k = 0; k < n; ++k) {
        out_ += kHex[chunk[k] >> 4];
        out_ += kHex[chunk[k] & 0x0F];
      }
      size -= n;
    }
    out_ += '}';
  }

  void Collection(int indent) {
    Enter();
    out_ += '<';
    for (Byte t = r_.ReadByte(); t != vaNull; t = r_.ReadByte()) {
      bool hasOrder = false;
      Int64 order = 0;
      if (t == vaInt8 || t == vaInt16 || t == vaInt32) {
        hasOrder = true;
        order = TaggedInteger(t);
        t = r_.ReadByte();
      }
      if (t != vaList) InvalidFormat();
      NewLine();
      Indent(indent + 2);
      out_ += "item";
      if (hasOrder) {
        out_ += " [";
        out_ += std::to_string(order);
        out_ += ']';
      }
      NewLine();
      Properties(indent + 4);
      Indent(indent + 2);
      out_ += "end";
    }
    out_ += '>';
    Leave();
  }

  // UTF-8 `text` (each invalid byte taken as U+FFFD) as quoted runs of
  // printable ASCII and #nnn for every other code point; long texts go in
  // pieces of kPieceLength code points joined by "+" on the following lines.
  void Text(std::string_view text, int indent) {
    if (text.empty()) {
      out_ += "''";
      return;
    }
    bool quoted = false;
    for (size_t i = 0, count = 0; i < text.size(); ++count) {
      const char32_t c = NextCodePoint(text, i);
      if (count > 0 && count % kPieceLength == 0) {
        if (quoted) out_ += '\'';
        quoted = false;
        out_ += " +";
        NewLine();
        Indent(indent + 2);
      }
      if (c >= 32 && c <= 126) {
        if (!quoted) out_ += '\'';
        quoted = true;
        out_ += static_cast<char>(c);
        if (c == '\'') out_ += '\'';
      } else {
        if (quoted) out_ += '\'';
        quoted = false;
        out_ += '#';
        out_ += std::to_string(static_cast<uint32_t>(c));
      }
    }
    if (quoted) out_ += '\'';
  }

  BinReader& r_;
  std::string& out_;
  int depth_ = 0;
};

// ---- text -> binary ----------------------------------------------------------------------

[[noreturn]] void ParseFail(const std::string& reason, int line) {
  throw EParserError(Format(msg::ParseError, {reason, line}));
}

enum class Tk { End, Ident, Number, String, Symbol };

struct Token {
  Tk kind = Tk::End;
  std::string text;     // identifier, number without suffix, or the string as UTF-8
  char symbol = 0;      // any other single character
  char suffix = 0;      // 'S', 'C', 'D' after a number, else 0
  bool isFloat = false; // the number has a fraction or an exponent
  bool isHex = false;
  int line = 1;
  size_t end = 0;       // offset right after the token
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

class Lexer {
 public:
  explicit Lexer(std::string_view text) : t_(text) {}

  Token Next() {
    SkipBlanks();
    Token tok;
    tok.line = line_;
    if (p_ >= t_.size()) {
      tok.end = p_;
      return tok;
    }
    const char c = t_[p_];
    if (IsIdentStart(c)) {
      tok.kind = Tk::Ident;
      const size_t start = p_;
      for (;;) {
        while (p_ < t_.size() && IsIdentChar(t_[p_])) ++p_;
        if (p_ + 1 < t_.size() && t_[p_] == '.' && IsIdentStart(t_[p_ + 1])) {
          ++p_;
          continue;
        }
        break;
      }
      tok.text.assign(t_.substr(start, p_ - start));
    } else if (IsDigit(c) || c == '$' ||
               (c == '-' && p_ + 1 < t_.size() && (IsDigit(t_[p_ + 1]) || t_[p_ + 1] == '$'))) {
      Number(tok);
    } else if (c == '\'' || c == '#') {
      tok.kind = Tk::String;
      String(tok.text);
    } else {
      tok.kind = Tk::Symbol;
      tok.symbol = c;
      ++p_;
    }
    tok.end = p_;
    return tok;
  }

  // Hex digits up to the closing "}" (the "{" is already read); blanks and
  // line breaks may stand anywhere between them.
  std::string Binary() {
    std::string data;
    int high = -1;
    for (;;) {
      SkipBlanks();
      if (p_ >= t_.size()) Fail(msg::InvalidBinary);
      const char c = t_[p_++];
      if (c == '}') break;
      const int h = HexValue(c);
      if (h < 0) Fail(msg::InvalidBinary);
      if (high < 0) {
        high = h;
      } else {
        data += static_cast<char>((high << 4) | h);
        high = -1;
      }
    }
    if (high >= 0) Fail(msg::InvalidBinary);
    return data;
  }

 private:
  [[noreturn]] void Fail(const char* reason) { ParseFail(reason, line_); }

  void SkipBlanks() {
    while (p_ < t_.size() && IsBlank(t_[p_])) {
      if (t_[p_] == '\n' || (t_[p_] == '\r' && (p_ + 1 >= t_.size() || t_[p_ + 1] != '\n'))) ++line_;
      ++p_;
    }
  }

  bool At(size_t i, bool (*pred)(char)) const { return i < t_.size() && pred(t_[i]); }

  // "[-]digits[.digits][E[+-]digits][S|C|D]" or "[-]$hex".
  void Number(Token& tok) {
    tok.kind = Tk::Number;
    const size_t start = p_;
    if (t_[p_] == '-') ++p_;
    if (t_[p_] == '$') {
      tok.isHex = true;
      ++p_;
      if (!At(p_, [](char ch) { return HexValue(ch) >= 0; })) Fail(msg::InvalidNumber);
      while (At(p_, [](char ch) { return HexValue(ch) >= 0; })) ++p_;
    } else {
      while (At(p_, IsDigit)) ++p_;
      if (p_ < t_.size() && t_[p_] == '.') {
        tok.isFloat = true;
        ++p_;
        if (!At(p_, IsDigit)) Fail(msg::InvalidNumber);
        while (At(p_, IsDigit)) ++p_;
      }
      if (p_ < t_.size() && (t_[p_] == 'E' || t_[p_] == 'e')) {
        tok.isFloat = true;
        ++p_;
        if (p_ < t_.size() && (t_[p_] == '+' || t_[p_] == '-')) ++p_;
        if (!At(p_, IsDigit)) Fail(msg::InvalidNumber);
        while (At(p_, IsDigit)) ++p_;
      }
    }
    tok.text.assign(t_.substr(start, p_ - start));
    if (!tok.isHex && p_ < t_.size()) {
      const char s = static_cast<char>(t_[p_] & ~0x20);  // upper case
      if (s == 'S' || s == 'C' || s == 'D') {
        tok.suffix = s;
        ++p_;
      }
    }
    if (p_ < t_.size() && (IsIdentChar(t_[p_]) || t_[p_] == '.')) Fail(msg::InvalidNumber);
  }

  // Adjacent 'quoted' runs and #nnn codes form one string.
  void String(std::string& s) {
    for (;;) {
      if (p_ < t_.size() && t_[p_] == '\'') {
        ++p_;
        for (;;) {
          if (p_ >= t_.size() || t_[p_] == '\r' || t_[p_] == '\n') Fail(msg::UnterminatedString);
          const char c = t_[p_];
          if (c == '\'') {
            if (p_ + 1 < t_.size() && t_[p_ + 1] == '\'') {
              s += '\'';
              p_ += 2;
              continue;
            }
            ++p_;
            break;
          }
          // A byte that starts no well-formed sequence decodes alone to U+FFFD.
          size_t next = p_;
          if (NextCodePoint(t_, next) == kReplacement && next == p_ + 1) Fail(msg::InvalidString);
          s.append(t_.substr(p_, next - p_));
          p_ = next;
        }
      } else if (p_ < t_.size() && t_[p_] == '#') {
        ++p_;
        if (!At(p_, IsDigit)) Fail(msg::InvalidCharCode);
        uint32_t code = 0;
        bool tooBig = false;
        for (; At(p_, IsDigit); ++p_) {
          code = code * 10 + static_cast<uint32_t>(t_[p_] - '0');
          if (code > 0x10FFFF) {
            tooBig = true;
            code = 0x110000;  // stays out of range without overflowing
          }
        }
        if (tooBig || (code >= 0xD800 && code <= 0xDFFF)) Fail(msg::InvalidCharCode);
        AppendUtf8(s, code);
      } else {
        return;
      }
    }
  }

  std::string_view t_;
  size_t p_ = 0;
  int line_ = 1;
};

class TextToBinary {
 public:
  explicit TextToBinary(std::string_view text) : lx_(text) {}

  void Run() {
    Next();
    if (!(tok_.kind == Tk::Ident && IsObjectKeyword(tok_.text))) FailExpected("object");
    out_.assign(kSignature, 4);
    Object(true);
  }

  const std::string& Output() const { return out_; }
  const std::string& RootClass() const { return rootClass_; }
  // Offset right after the closing "end" of the object.
  size_t Consumed() const { return consumed_; }

 private:
  void Next() { tok_ = lx_.Next(); }
  [[noreturn]] void Fail(const std::string& reason) { ParseFail(reason, tok_.line); }
  [[noreturn]] void FailExpected(const char* what) { Fail(Format(msg::CharExpected, {what})); }

  void Enter() {
    if (++depth_ > kMaxDepth) Fail(msg::NestingTooDeep);
  }
  void Leave() { --depth_; }

  bool IsSymbol(char c) const { return tok_.kind == Tk::Symbol && tok_.symbol == c; }
  bool IsIdent(bool (*pred)(std::string_view)) const {
    return tok_.kind == Tk::Ident && pred(tok_.text);
  }

  void Expect(char c) {
    if (!IsSymbol(c)) FailExpected(std::string(1, c).c_str());
    Next();
  }

  std::string Identifier() {
    if (tok_.kind != Tk::Ident) Fail(msg::IdentifierExpected);
    std::string s = std::move(tok_.text);
    Next();
    return s;
  }

  void Put(Byte b) { out_ += static_cast<char>(b); }
  void PutUnsigned(uint64_t v, int bytes) {
    for (int k = 0; k < bytes; ++k) Put(static_cast<Byte>(v >> (8 * k)));
  }
  void PutRaw(const void* p, size_t n) { out_.append(static_cast<const char*>(p), n); }
  void PutShortString(const std::string& s) {
    if (s.size() > 255) Fail(msg::IdentifierTooLong);
    Put(static_cast<Byte>(s.size()));
    out_ += s;
  }
  void PutInteger(Int64 v) {
    if (v >= -128 && v <= 127) {
      Put(vaInt8);
      PutUnsigned(static_cast<uint64_t>(v), 1);
    } else if (v >= -32768 && v <= 32767) {
      Put(vaInt16);
      PutUnsigned(static_cast<uint64_t>(v), 2);
    } else if (v >= INT32_MIN && v <= INT32_MAX) {
      Put(vaInt32);
      PutUnsigned(static_cast<uint64_t>(v), 4);
    } else {
      Put(vaInt64);
      PutUnsigned(static_cast<uint64_t>(v), 8);
    }
  }
  void PutString(const std::string& s) {
    const bool ascii = std::all_of(s.begin(), s.end(), [](char c) { return static_cast<Byte>(c) < 0x80; });
    if (ascii && s.size() <= 255) {
      Put(vaString);
      Put(static_cast<Byte>(s.size()));
    } else {
      if (s.size() > UINT32_MAX) Fail(msg::InvalidString);
      Put(ascii ? vaLString : vaUTF8String);
      PutUnsigned(s.size(), 4);
    }
    out_ += s;
  }

  // The integer value of the current number token.
  Int64 IntegerOf(const Token& t) {
    std::string_view s = t.text;
    const bool negative = s[0] == '-';
    if (negative) s.remove_prefix(1);
    const int base = t.isHex ? 16 : 10;
    if (t.isHex) s.remove_prefix(1);
    const uint64_t limit = negative ? 9223372036854775808ULL : 9223372036854775807ULL;
    uint64_t m = 0;
    for (char c : s) {
      const uint64_t d = static_cast<uint64_t>(HexValue(c));
      if (m > (limit - d) / static_cast<uint64_t>(base)) Fail(msg::NumberOutOfRange);
      m = m * static_cast<uint64_t>(base) + d;
    }
    return negative ? static_cast<Int64>(0 - m) : static_cast<Int64>(m);
  }

  // "[n]" contents: a plain 32-bit integer.
  Int64 SmallInteger() {
    if (tok_.kind != Tk::Number || tok_.isFloat || tok_.suffix != 0) Fail(msg::IntegerExpected);
    const Int64 v = IntegerOf(tok_);
    if (v < INT32_MIN || v > INT32_MAX) Fail(msg::NumberOutOfRange);
    Next();
    return v;
  }

  void Object(bool root) {
    Enter();
    Byte flags = SameText(tok_.text, "inline") ? ffInline : SameText(tok_.text, "inherited") ? ffInherited : 0;
    Next();
    std::string name = Identifier();
    std::string className;
    if (IsSymbol(':')) {
      Next();
      className = Identifier();
    } else {
      className = std::move(name);
      name.clear();
    }
    Int64 position = 0;
    if (IsSymbol('[')) {
      Next();
      position = SmallInteger();
      Expect(']');
      flags |= ffChildPos;
    }
    // A class name of 240 bytes or more needs the prefix to be told apart from it.
    if (flags != 0 || className.size() >= 0xF0) {
      Put(static_cast<Byte>(0xF0 | flags));
      if (flags & ffChildPos) PutInteger(position);
    }
    PutShortString(className);
    PutShortString(name);
    if (root) rootClass_ = className;

    while (tok_.kind == Tk::Ident && !IsObjectKeyword(tok_.text) && !IsEndKeyword(tok_.text)) Property();
    if (tok_.kind == Tk::End) FailExpected("end");
    if (tok_.kind != Tk::Ident) Fail(msg::IdentifierExpected);
    Put(vaNull);
    while (IsIdent(IsObjectKeyword)) Object(false);
    if (!IsIdent(IsEndKeyword)) FailExpected("end");
    Put(vaNull);
    // Nothing after the outermost "end" is read: it may be anything.
    if (root)
      consumed_ = tok_.end;
    else
      Next();
    Leave();
  }

  void Property() {
    PutShortString(tok_.text);
    Next();
    Expect('=');
    Value(true);
  }

  void Value(bool nullAllowed) {
    switch (tok_.kind) {
      case Tk::Number: NumberValue(); Next(); return;
      case Tk::String: {
        std::string s = std::move(tok_.text);
        Next();
        while (IsSymbol('+')) {
          Next();
          if (tok_.kind != Tk::String) Fail(msg::StringExpected);
          s += tok_.text;
          Next();
        }
        PutString(s);
        return;
      }
      case Tk::Ident:
        if (SameText(tok_.text, "True")) {
          Put(vaTrue);
        } else if (SameText(tok_.text, "False")) {
          Put(vaFalse);
        } else if (SameText(tok_.text, "nil")) {
          Put(vaNil);
        } else if (SameText(tok_.text, "Null")) {
          // In a list the Null tag would end it.
          if (!nullAllowed) Fail(msg::InvalidPropertyValue);
          Put(vaNull);
        } else {
          Put(vaIdent);
          PutShortString(tok_.text);
        }
        Next();
        return;
      case Tk::Symbol:
        switch (tok_.symbol) {
          case '(': List(); return;
          case '[': Set(); return;
          case '<': Collection(); return;
          case '{': {
            const std::string data = lx_.Binary();
            if (data.size() > UINT32_MAX) Fail(msg::InvalidBinary);
            Put(vaBinary);
            PutUnsigned(data.size(), 4);
            out_ += data;
            Next();
            return;
          }
          default: break;
        }
        break;
      case Tk::End: break;
    }
    Fail(msg::InvalidPropertyValue);
  }

  void NumberValue() {
    const Token& t = tok_;
    switch (t.suffix) {
      case 'S': {
        float v;
        if (!ParseFloat(t.text, v)) Fail(msg::NumberOutOfRange);
        Put(vaSingle);
        PutRaw(&v, 4);
        break;
      }
      case 'D': {
        double v;
        if (!ParseFloat(t.text, v)) Fail(msg::NumberOutOfRange);
        Put(vaDate);
        PutRaw(&v, 8);
        break;
      }
      case 'C': {
        Int64 v;
        if (!ParseCurrency(t.text, v)) Fail(msg::NumberOutOfRange);
        Put(vaCurrency);
        PutUnsigned(static_cast<uint64_t>(v), 8);
        break;
      }
      default:
        if (t.isFloat) {
          long double v;
          if (!ParseFloat(t.text, v)) Fail(msg::NumberOutOfRange);
          Put(vaExtended);
          PutRaw(&v, 10);
        } else {
          PutInteger(IntegerOf(t));
        }
    }
  }

  void List() {
    Enter();
    Put(vaList);
    Next();
    while (!IsSymbol(')')) {
      if (tok_.kind == Tk::End) FailExpected(")");
      Value(false);
    }
    Put(vaNull);
    Next();
    Leave();
  }

  void Set() {
    Put(vaSet);
    Next();
    if (!IsSymbol(']')) {
      for (;;) {
        if (tok_.kind != Tk::Ident) Fail(msg::IdentifierExpected);
        PutShortString(tok_.text);
        Next();
        if (IsSymbol(']')) break;
        if (!IsSymbol(',')) FailExpected("]");
        Next();
      }
    }
    Put(0);
    Next();
  }

  void Collection() {
    Enter();
    Put(vaCollection);
    Next();
    while (!IsSymbol('>')) {
      if (!(tok_.kind == Tk::Ident && SameText(tok_.text, "item"))) FailExpected(">");
      Next();
      if (IsSymbol('[')) {
        Next();
        PutInteger(SmallInteger());
        Expect(']');
      }
      Put(vaList);
      // As in an object's body, a keyword cannot name a property: the binary
      // form of such a name would have no text form.
      while (tok_.kind == Tk::Ident && !IsObjectKeyword(tok_.text) && !IsEndKeyword(tok_.text)) Property();
      if (!IsIdent(IsEndKeyword)) FailExpected("end");
      Put(vaNull);
      Next();
    }
    Put(vaNull);
    Next();
    Leave();
  }

  Lexer lx_;
  Token tok_;
  std::string out_;
  std::string rootClass_;
  size_t consumed_ = 0;
  int depth_ = 0;
};

struct ParsedText {
  std::string binary;
  std::string rootClass;
};

// Runs the text parser over the rest of `input` and leaves the input after
// the object's "end" and the line break that follows it.
ParsedText ParseText(TStream& input) {
  const Int64 start = input.GetPosition();
  const Int64 size = input.GetSize();
  std::string text(static_cast<size_t>(size > start ? size - start : 0), '\0');
  input.ReadBuffer(text.data(), static_cast<Int64>(text.size()));
  TextToBinary parser(text);
  parser.Run();
  size_t end = parser.Consumed();
  size_t k = end;
  while (k < text.size() && (text[k] == ' ' || text[k] == '\t')) ++k;
  if (k < text.size() && text[k] == '\r') {
    end = k + 1 + (k + 1 < text.size() && text[k + 1] == '\n' ? 1 : 0);
  } else if (k < text.size() && text[k] == '\n') {
    end = k + 1;
  }
  input.SetPosition(start + static_cast<Int64>(end));
  return {parser.Output(), parser.RootClass()};
}

// ---- resource entries ------------------------------------------------------------------

constexpr Word kRtRcData = 10;
constexpr Word kResMemoryFlags = 0x1030;
constexpr uint32_t kEmptyEntrySize = 32;

void PutLE(std::string& s, uint64_t v, int bytes) {
  for (int k = 0; k < bytes; ++k) s += static_cast<char>(static_cast<Byte>(v >> (8 * k)));
}

uint64_t GetLE(const std::string& s, size_t at, int bytes) {
  uint64_t v = 0;
  for (int k = bytes - 1; k >= 0; --k) v = (v << 8) | static_cast<Byte>(s[at + static_cast<size_t>(k)]);
  return v;
}

}  // namespace

void ObjectBinaryToText(TStream& input, TStream& output) {
  BinReader reader(input);
  std::string text;
  BinaryToText(reader, text).Run();
  reader.Finish();
  output.WriteBuffer(text.data(), static_cast<Int64>(text.size()));
}

void ObjectTextToBinary(TStream& input, TStream& output) {
  const ParsedText parsed = ParseText(input);
  output.WriteBuffer(parsed.binary.data(), static_cast<Int64>(parsed.binary.size()));
}

void ObjectTextToResource(TStream& input, TStream& output) {
  const ParsedText parsed = ParseText(input);
  const std::string& data = parsed.binary;
  if (data.size() > UINT32_MAX) throw EWriteError(msg::WriteError);

  std::string name;  // type and name fields
  PutLE(name, 0xFFFF, 2);
  PutLE(name, kRtRcData, 2);
  for (char c : parsed.rootClass) {
    const char up = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    PutLE(name, static_cast<Byte>(up), 2);
  }
  PutLE(name, 0, 2);
  while ((8 + name.size()) % 4 != 0) name += '\0';

  std::string entry;
  const size_t headerSize = 8 + name.size() + 16;
  PutLE(entry, data.size(), 4);
  PutLE(entry, headerSize, 4);
  entry += name;
  PutLE(entry, 0, 4);  // data version
  PutLE(entry, kResMemoryFlags, 2);
  PutLE(entry, 0, 2);  // language
  PutLE(entry, 0, 4);  // version
  PutLE(entry, 0, 4);  // characteristics
  entry += data;
  while (entry.size() % 4 != 0) entry += '\0';
  output.WriteBuffer(entry.data(), static_cast<Int64>(entry.size()));
}

void ObjectResourceToText(TStream& input, TStream& output) {
  const Int64 size = input.GetSize();
  const auto left = [&]() -> uint64_t {
    const Int64 p = input.GetPosition();
    return size > p ? static_cast<uint64_t>(size - p) : 0;
  };
  const auto read = [&](uint64_t count) {
    if (count > left()) Truncated();
    std::string s(static_cast<size_t>(count), '\0');
    input.ReadBuffer(s.data(), static_cast<Int64>(s.size()));
    return s;
  };

  std::string sizes = read(8);
  uint64_t dataSize = GetLE(sizes, 0, 4);
  uint64_t headerSize = GetLE(sizes, 4, 4);
  if (dataSize == 0 && headerSize == kEmptyEntrySize) {  // the marker entry of a resource file
    read(kEmptyEntrySize - 8);
    sizes = read(8);
    dataSize = GetLE(sizes, 0, 4);
    headerSize = GetLE(sizes, 4, 4);
  }
  if (headerSize < 8) InvalidFormat();
  const std::string header = read(headerSize - 8);
  // Type: must be the ordinal RT_RCDATA. Name: an ordinal or a zero-ended
  // UTF-16 string. Then alignment and four fixed fields.
  if (header.size() < 4 || GetLE(header, 0, 2) != 0xFFFF || GetLE(header, 2, 2) != kRtRcData)
    InvalidFormat();
  size_t at = 4;
  if (header.size() >= at + 2 && GetLE(header, at, 2) == 0xFFFF) {
    at += 4;
  } else {
    for (;;) {
      if (header.size() < at + 2) InvalidFormat();
      const uint64_t unit = GetLE(header, at, 2);
      at += 2;
      if (unit == 0) break;
    }
  }
  at = (8 + at + 3) / 4 * 4 - 8;
  if (header.size() < at + 16) InvalidFormat();

  TMemoryStream data;
  const std::string bytes = read(dataSize);
  data.WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
  data.SetPosition(0);
  ObjectBinaryToText(data, output);
  const uint64_t padding = (4 - dataSize % 4) % 4;
  input.Seek(static_cast<Int64>(std::min(padding, left())), soCurrent);
}
