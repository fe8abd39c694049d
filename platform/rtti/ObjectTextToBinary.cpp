// Text to binary object streams (ObjectTextToBinary) and the text parser behind it.
#include <locale.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/ByteOrder.h"
#include "platform/core/Conversions.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Messages.h"
#include "platform/core/TextCodec.h"
#include "platform/core/Types.h"
#include "platform/rtti/Filer.h"
#include "platform/rtti/ObjectText.h"
#include "platform/rtti/ObjectTextPrivate.h"

using namespace object_text;

namespace {

// ---- number text ------------------------------------------------------------------------
// The text form always uses "." and never the process locale: floats are
// printed with std::to_chars and read with the C library under the "C" locale.

locale_t CLocale() {
  // Built on the first call, once even if several threads arrive together, and kept until the
  // process ends, so callers of CLocale borrow it and must not free it.
  static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return loc;
}

// True when the mantissa (the part before any exponent) has a non-zero digit.
bool MantissaNonZero(std::string_view s) {
  // Stopping at the exponent matters: in "0.00E5" the 5 must not count, as the value is still
  // zero. ParseFloat uses the answer to tell a written zero from a number that underflowed to
  // zero.
  for (char c : s) {
    if (c == 'E' || c == 'e') break;
    if (c >= '1' && c <= '9') return true;
  }
  return false;
}

constexpr char32_t kReplacement = 0xFFFD;

// Reads "[-]digits[.digits][E[+-]digits]" exactly as a value scaled by 10000,
// rounding any further decimals to nearest, ties to even.
bool ParseCurrency(std::string_view s, Int64& value) {
  // The text must already have the lexer's shape, as characters are turned into digits unchecked.
  // All digits go into one string and scale holds the power of ten still to apply: "12.345" gives
  // "12345" and scale 4 - 3 = 1, so the result is 123450. No floating point is involved. On false,
  // value is left as it was.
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
    // Leading zeros are not stored, but those after the point still lower scale: "0.05" keeps "5"
    // with scale 2 and yields 500.
    if (!(digits.empty() && s[i] == '0')) digits += s[i];
    if (inFraction) --scale;
  }
  if (i < s.size()) {
    ++i;
    bool expNegative = false;
    if (s[i] == '+' || s[i] == '-') expNegative = s[i++] == '-';
    long long e = 0;
    // The cap keeps a long exponent from overflowing e.
    for (; i < s.size(); ++i) e = std::min(e * 10 + (s[i] - '0'), 100000LL);
    scale += expNegative ? -e : e;
  }
  const uint64_t limit = negative ? 9223372036854775808ULL : 9223372036854775807ULL;
  uint64_t m = 0;
  const auto push = [&](int d) {
    // Tested before multiplying: m * 10 + d stays within limit exactly when m is at most (limit -
    // d) / 10, so m itself cannot wrap.
    if (m > (limit - static_cast<uint64_t>(d)) / 10) return false;
    m = m * 10 + static_cast<uint64_t>(d);
    return true;
  };
  if (scale >= 0) {
    // A zero has no stored digits and stays 0 whatever its exponent. For other values a scale
    // above 19 cannot fit, and refusing it here also bounds the loop that appends zeros.
    if (!digits.empty()) {
      if (scale > 19) return false;
      for (char c : digits)
        if (!push(c - '0')) return false;
      for (long long k = 0; k < scale; ++k)
        if (!push(0)) return false;
    }
  } else {
    // kept is how many leading digits survive. "1.23455" has scale -1 and keeps 12345; the dropped
    // 5 is a tie and 12345 is odd, so the result is 12346, while "1.23445" stays at 12344.
    const long long kept = static_cast<long long>(digits.size()) + scale;
    if (kept > 0) {
      for (long long k = 0; k < kept; ++k)
        if (!push(digits[static_cast<size_t>(k)] - '0')) return false;
    }
    // Round on the dropped digits.
    const size_t first = kept > 0 ? static_cast<size_t>(kept) : 0;
    // With kept at 0 the first digit is the tenths digit and can still round up: "0.00006" becomes
    // 1, "0.00005" ties to the even 0. With kept below 0 the value is under a tenth of a unit and
    // stays 0.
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
  // The negation is done unsigned, so a magnitude of 9223372036854775808 becomes the lowest Int64
  // without signed overflow.
  value = negative ? static_cast<Int64>(0 - m) : static_cast<Int64>(m);
  return true;
}

// ---- text -> binary ----------------------------------------------------------------------

[[noreturn]] void ParseFail(const std::string& reason, int line) {
  throw EParserError(Format(msg::ParseError, {reason, line}));
}

enum class Tk { End, Ident, Number, String, Symbol };

// One lexical unit as Lexer::Next fills it. For a number, text keeps the "-" and the "$", which
// IntegerOf strips later.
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

// Splits the text into tokens on demand and never reads past the token it returns. The parser
// relies on that when it switches to Binary() right after a "{". It holds only a view, so the text
// must outlive it.
class Lexer {
 public:
  explicit Lexer(std::string_view text) : t_(text) {}

  Token Next() {
    SkipBlanks();
    Token tok;
    // Taken after the blanks are skipped, so an error names the line where the token starts.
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
        // A dotted name such as Font.Name is one token. The dot is taken only when a name can
        // start after it, so in "end." it stays a separate symbol.
        if (p_ + 1 < t_.size() && t_[p_] == '.' && IsIdentStart(t_[p_ + 1])) {
          ++p_;
          continue;
        }
        break;
      }
      tok.text.assign(t_.substr(start, p_ - start));
    } else if (IsDigit(c) || c == '$' ||
               (c == '-' && p_ + 1 < t_.size() && (IsDigit(t_[p_ + 1]) || t_[p_ + 1] == '$'))) {
      // A "-" with no digit or "$" behind it does not come here; it becomes a symbol.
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
    // high holds the first digit of a pair, or -1 between pairs, so "4 1" gives the single byte
    // 0x41. A digit left over at the "}" is an error.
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
      // A CR LF pair is counted once, at its LF; a CR alone counts as a line break of its own.
      if (t_[p_] == '\n' || (t_[p_] == '\r' && (p_ + 1 >= t_.size() || t_[p_ + 1] != '\n'))) ++line_;
      ++p_;
    }
  }

  bool At(size_t i, bool (*pred)(char)) const { return i < t_.size() && pred(t_[i]); }

  // "[-]digits[.digits][E[+-]digits][S|C|D]" or "[-]$hex".
  void Number(Token& tok) {
    tok.kind = Tk::Number;
    const size_t start = p_;
    // Next has already checked that a digit or "$" follows the sign, so the next read stays inside
    // the text.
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
    // Hex numbers take no suffix, because C and D are hex digits there: "$1D" is 29.
    if (!tok.isHex && p_ < t_.size()) {
      const char s = UpCase(t_[p_]);
      if (s == 'S' || s == 'C' || s == 'D') {
        tok.suffix = s;
        ++p_;
      }
    }
    // Rejects "12ab" and "1.2.3", which would otherwise split silently into two tokens.
    if (p_ < t_.size() && (IsIdentChar(t_[p_]) || t_[p_] == '.')) Fail(msg::InvalidNumber);
  }

  // Adjacent 'quoted' runs and #nnn codes form one string.
  void String(std::string& s) {
    // Pieces must touch to be joined: 'a'#66'c' is the one string aBc, while a blank between two
    // quoted runs ends the first token, so a list can hold both as separate values.
    for (;;) {
      if (p_ < t_.size() && t_[p_] == '\'') {
        ++p_;
        for (;;) {
          // A quoted run must close on its own line; longer strings are written in parts joined by
          // "+", which Value handles.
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
          // The length test lets a real U+FFFD through, as that takes three bytes in UTF-8.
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
        // Surrogates are refused, so a character above U+FFFF is written as one code, such as
        // #128512, and not as two halves.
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

// A recursive descent parser with one current token, tok_, that appends to out_ while it reads.
// Each parsing method starts on the first token of its construct and leaves tok_ on the token
// after it, except for the root object and NumberValue. An error throws, and the parser with its
// partial output is then of no further use.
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

  // Object, List and Collection are the constructs that can nest, and each counts here, which
  // bounds the recursion by kMaxDepth. An exception skips Leave, which does no harm as parsing
  // does not resume.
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
    // The text is moved out first, because Next overwrites tok_.
    std::string s = std::move(tok_.text);
    Next();
    return s;
  }

  void Put(Byte b) { out_ += static_cast<char>(b); }
  void PutUnsigned(uint64_t v, int bytes) { AppendLE(out_, bytes, v); }
  // The length takes one byte and counts bytes, not characters, hence the limit of 255.
  void PutShortString(const std::string& s) {
    if (s.size() > 255) Fail(msg::IdentifierTooLong);
    Put(static_cast<Byte>(s.size()));
    out_ += s;
  }
  // Picks the narrowest signed form that holds the value: 127 takes one byte, 128 already takes
  // two. The casts keep the two's complement bits, so -2 is written as FE.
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
  // Short ASCII text gets a one-byte length and longer ASCII text a four-byte one. Text with any
  // byte from 0x80 up is tagged as UTF-8 and has the four-byte length even when short.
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
    // For tokens without fraction or exponent. The sign goes first, then the "$", so "-$80" is
    // -128. Hex text is a magnitude and not a bit pattern: "$FFFFFFFFFFFFFFFF" is out of range,
    // not -1.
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
    // The keyword must be looked at before Next replaces it; a plain "object" sets no flag.
    Byte flags = SameText(tok_.text, "inline") ? ffInline : SameText(tok_.text, "inherited") ? ffInherited : 0;
    Next();
    std::string name = Identifier();
    std::string className;
    if (IsSymbol(':')) {
      Next();
      className = Identifier();
    } else {
      // A single name is the class, as in "object TPanel", and the object name is then written
      // empty.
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
    // The binary form has the class first, although the text puts the name first.
    PutShortString(className);
    PutShortString(name);
    if (root) rootClass_ = className;

    while (tok_.kind == Tk::Ident && !IsObjectKeyword(tok_.text) && !IsEndKeyword(tok_.text)) Property();
    if (tok_.kind == Tk::End) FailExpected("end");
    if (tok_.kind != Tk::Ident) Fail(msg::IdentifierExpected);
    // This ends the properties; the second vaNull, after the children, ends the object. Both are
    // written even when a part is empty.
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

  // Writes a tag byte and then the data the tag calls for. nullAllowed is true for a property and
  // false inside a list.
  void Value(bool nullAllowed) {
    switch (tok_.kind) {
      case Tk::Number: NumberValue(); Next(); return;
      case Tk::String: {
        std::string s = std::move(tok_.text);
        Next();
        // Parts joined by "+", on one line or several, become one string value, so the choice of
        // its binary form is made on the whole text.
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
            // The lexer stands right after the "{" because no further token has been fetched, so
            // the hex digits are read raw. The Next below then fetches the token behind the "}".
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

  // The suffix picks the type, and without one the spelling does: "1" becomes a small integer,
  // "1.0" and "1E0" an extended value, "1S" a single. The caller moves on to the next token.
  void NumberValue() {
    const Token& t = tok_;
    switch (t.suffix) {
      case 'S': {
        float v;
        if (!ParseFloat(t.text, v)) Fail(msg::NumberOutOfRange);
        Put(vaSingle);
        PutUnsigned(std::bit_cast<uint32_t>(v), 4);
        break;
      }
      case 'D': {
        double v;
        if (!ParseFloat(t.text, v)) Fail(msg::NumberOutOfRange);
        Put(vaDate);
        PutUnsigned(std::bit_cast<uint64_t>(v), 8);
        break;
      }
      case 'C': {
        Int64 v;
        // Read straight from the text, so the amount does not pass through a binary float.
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
          char b[10];
          StoreLEExtended80(b, v);
          out_.append(b, 10);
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
        // Also reached after a comma, so "[a,]" is refused.
        if (tok_.kind != Tk::Ident) Fail(msg::IdentifierExpected);
        PutShortString(tok_.text);
        Next();
        if (IsSymbol(']')) break;
        if (!IsSymbol(',')) FailExpected("]");
        Next();
      }
    }
    // An empty name ends the set. It cannot be confused with an element, as identifier tokens have
    // at least one character.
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
        // The optional index stands before the item's own vaList tag.
        PutInteger(SmallInteger());
        Expect(']');
      }
      Put(vaList);
      // As in an object's body, a keyword cannot name a property: the binary
      // form of such a name would have no text form.
      while (tok_.kind == Tk::Ident && !IsObjectKeyword(tok_.text) && !IsEndKeyword(tok_.text)) Property();
      if (!IsIdent(IsEndKeyword)) FailExpected("end");
      // Ends this item; the vaNull after the loop ends the collection.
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

}  // namespace

namespace object_text {

// Reads a decimal float already checked by the lexer ("-1.5E-3"). Values
// beyond the type's range and non-zero values that underflow to zero fail.
template <typename T>
bool ParseFloat(const std::string& s, T& value) {
  // Each type has its own C function, so the text is rounded once, straight to the target
  // precision.
  char* end = nullptr;
  T v;
  if constexpr (std::is_same_v<T, float>) {
    v = strtof_l(s.c_str(), &end, CLocale());
  } else if constexpr (std::is_same_v<T, double>) {
    v = strtod_l(s.c_str(), &end, CLocale());
  } else {
    v = strtold_l(s.c_str(), &end, CLocale());
  }
  // Text left over or an overflow to infinity fails. Next, a zero result passes only if the
  // mantissa is zero: "0E5" is accepted, "1E-400" as a double is not.
  if (end != s.c_str() + s.size() || std::isinf(v) || std::isnan(v)) return false;
  if (v == 0 && MantissaNonZero(s)) return false;
  value = v;
  return true;
}

// The template body is in this source file, so the three types used are instantiated here for
// callers elsewhere.
template bool ParseFloat(const std::string&, float&);
template bool ParseFloat(const std::string&, double&);
template bool ParseFloat(const std::string&, long double&);

// Runs the text parser over the rest of `input` and leaves the input after
// the object's "end" and the line break that follows it.
ParsedText ParseText(TStream& input) {
  const Int64 start = input.GetPosition();
  const Int64 size = input.GetSize();
  // The whole rest of the stream is read at once; a position at or past the end gives empty text,
  // which then fails for want of an object.
  std::string text(static_cast<size_t>(size > start ? size - start : 0), '\0');
  input.ReadBuffer(text.data(), static_cast<Int64>(text.size()));
  TextToBinary parser(text);
  parser.Run();
  size_t end = parser.Consumed();
  // Blanks are taken only together with a line break behind them. After "end  X" the input is left
  // at the first blank, after "end  " and CR LF at the start of the next line.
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

}  // namespace object_text

void ObjectTextToBinary(TStream& input, TStream& output) {
  // Parsing finishes before anything is written, so a syntax error leaves the output untouched.
  const ParsedText parsed = ParseText(input);
  output.WriteBuffer(parsed.binary.data(), static_cast<Int64>(parsed.binary.size()));
}
