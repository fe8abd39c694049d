// Binary object streams to text (ObjectBinaryToText).
#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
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

// Longest string of text written on one line; longer ones are split.
constexpr size_t kPieceLength = 64;
// Bytes per line of binary data (64 hex digits).
constexpr size_t kHexLineBytes = 32;

// A name: identifier parts separated by single dots ("Font.Name").
bool IsIdentifier(std::string_view s) { return IsValidIdent(s, true); }

// These are the words Value writes for vaTrue, vaFalse, vaNil and vaNull; a new constant word
// there must be added here too.
bool IsValueKeyword(std::string_view s) {
  return SameText(s, "True") || SameText(s, "False") || SameText(s, "nil") || SameText(s, "Null");
}

// ---- Unicode --------------------------------------------------------------------------

// UTF-16 code units from little-endian byte pairs.
std::u16string Utf16Units(std::string_view bytes) {
  // An odd last byte would be dropped by the division; the vaWString case passes twice its unit
  // count, so the length is even there.
  std::u16string units(bytes.size() / 2, u'\0');
  for (size_t k = 0; k < units.size(); ++k) units[k] = static_cast<char16_t>(LoadLE16(bytes.data() + 2 * k));
  return units;
}

// Bytes of a value that carry it (the 80-bit extended uses 10 of its 16).
template <typename T>
constexpr size_t ValueBytes() {
  // Padding bytes hold no defined value, so comparing all of sizeof(long double) could report a
  // difference between equal numbers.
  return std::is_same_v<T, long double> ? 10 : sizeof(T);
}

// "1.5e-05" -> "1.5E-5", "1e+300" -> "1E300".
std::string NormalizeExponent(std::string s) {
  const size_t e = s.find('e');
  if (e == std::string::npos) return s;
  size_t i = e + 1;
  const bool negative = s[i] == '-';
  // The plus sign is skipped and leading zeros after it are dropped, but the last digit stays:
  // "1e+05" becomes "1E5" and an exponent of only zeros keeps one.
  if (s[i] == '+' || s[i] == '-') ++i;
  while (i + 1 < s.size() && s[i] == '0') ++i;
  return s.substr(0, e) + (negative ? "E-" : "E") + s.substr(i);
}

// The first text of minDigits..maxDigits significant digits that reads back
// to the very same bits.
template <typename T>
std::string ShortestFloatText(T v, int minDigits, int maxDigits) {
  // The general format drops trailing zeros, so starting at 15 digits still gives short text: a
  // double 0.1 ends at once as "0.1", while 0.1 + 0.2 fails at 15 and 16 digits and gives
  // "0.30000000000000004" at 17.
  for (int digits = minDigits; digits <= maxDigits; ++digits) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, digits);
    if (r.ec != std::errc()) break;
    std::string text = NormalizeExponent(std::string(buf, r.ptr));
    T back;
    // Comparing bytes instead of using == keeps -0.0 apart from 0.0.
    if (ParseFloat(text, back) && std::memcmp(&back, &v, ValueBytes<T>()) == 0) return text;
  }
  InvalidFormat();  // only non-canonical encodings get here
}

// The value is a count of ten-thousandths, handled in integers so that no digit is rounded: -12345
// gives 1 and 2345, hence "-1.2345".
std::string CurrencyText(Int64 scaled) {
  const bool negative = scaled < 0;
  // Negating in unsigned arithmetic also works for the lowest Int64, whose magnitude does not fit
  // in an Int64.
  const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(scaled) : static_cast<uint64_t>(scaled);
  std::string s = negative ? "-" : "";
  s += std::to_string(magnitude / 10000);
  uint64_t frac = magnitude % 10000;
  if (frac != 0) {
    std::string digits = std::to_string(frac);
    // Leading zeros must be restored before trailing ones are cut: 50 has the fraction 50, padded
    // to "0050" and trimmed to "005", so the text is "0.005".
    digits.insert(0, 4 - digits.size(), '0');
    while (digits.back() == '0') digits.pop_back();
    s += '.';
    s += digits;
  }
  return s;
}

// ---- binary reader ---------------------------------------------------------------------

// Buffered reading from a stream that never trusts a length beyond the bytes
// the stream still holds. Finish() gives back what was read ahead.
class BinReader {
 public:
  explicit BinReader(TStream& stream) : stream_(stream) {
    const Int64 position = stream.GetPosition();
    const Int64 size = stream.GetSize();
    // The size is taken once, here; a position at or past the end counts as an empty stream.
    streamLeft_ = size > position ? size - position : 0;
  }

  // Bytes already buffered but not yet consumed count as remaining, since Fill has taken them off
  // streamLeft_.
  uint64_t Remaining() const { return static_cast<uint64_t>(streamLeft_) + (buf_.size() - pos_); }

  Byte ReadByte() {
    if (pos_ == buf_.size()) Fill();
    return buf_[pos_++];
  }

  void Read(void* dest, size_t count) {
    // Testing the whole count first means a value that is cut short fails before any of it is
    // copied; the loop then only has to cross buffer boundaries.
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
    // This must come before the allocation: a damaged length of 4294967295 in a short stream then
    // fails here instead of reserving that much memory.
    if (count > Remaining()) Truncated();
    std::string s(static_cast<size_t>(count), '\0');
    Read(s.data(), s.size());
    return s;
  }

  // Little-endian integer of `bytes` bytes.
  uint64_t ReadUnsigned(int bytes) {
    // The buffer limits `bytes` to 8; the callers pass 1, 2, 4 or 8.
    Byte b[8];
    Read(b, static_cast<size_t>(bytes));
    return LoadLE(b, bytes);
  }

  Int64 ReadSigned(int bytes) {
    Byte b[8];
    Read(b, static_cast<size_t>(bytes));
    return LoadLESigned(b, bytes);
  }

  void Finish() {
    // With 300 bytes in the stream and an object of 100, Fill took all 300, so 200 are unread and
    // the stream moves back by 200. Clearing the buffer afterwards leaves nothing to be given back
    // twice.
    const size_t unread = buf_.size() - pos_;
    if (unread > 0) stream_.Seek(-static_cast<Int64>(unread), soCurrent);
    buf_.clear();
    pos_ = 0;
  }

 private:
  void Fill() {
    // Called only once the buffer is used up, because its contents are overwritten. It either
    // delivers at least one byte or throws, which is why ReadByte can index the buffer right after
    // it.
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
    // Object expects its first byte already read because the loop over children must look at that
    // byte to tell another object from the end of the list.
    Object(r_.ReadByte(), 0);
  }

 private:
  void Enter() {
    // The count is raised before the test, so level 256 passes and 257 throws. Objects, lists and
    // collections share the counter, which bounds the recursion; each normal exit needs its Leave.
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
    // A high nibble of F marks a prefix, so a class name without one must be shorter than 240
    // bytes. 0xF2, for example, gives flags 2 (ffChildPos): a tagged integer follows, then the
    // real length byte.
    if ((first & 0xF0) == 0xF0) {
      flags = first & 0x0F;
      // Bit 8 belongs to no TFilerFlag value, so it is refused rather than lost in the text.
      if (flags & 0x08) InvalidFormat();
      if (flags & ffChildPos) position = TaggedInteger(r_.ReadByte());
      classLength = r_.ReadByte();
    }
    const std::string className = r_.ReadString(classLength);
    const std::string name = ShortString();
    // An unnamed object is allowed and is written without the "name: " part; the class name has no
    // such exception.
    if (!IsIdentifier(className) || (!name.empty() && !IsIdentifier(name))) InvalidFormat();

    Indent(indent);
    // When both bits are set, inline takes precedence over inherited.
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
    // Properties has consumed the 0 that ends its own list. Children follow up to a second 0, and
    // any other byte here is the first byte of a child.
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
        // vaNull is the 0 byte that ends the list, so a Null value cannot be an element.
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
        // A whole number needs a mark to keep it from looking like an integer: 3 becomes "3.0",
        // while "1E300" is left alone. Singles, dates and currencies have their suffix letter for
        // this.
        if (s.find_first_of(".E") == std::string::npos) s += ".0";
        out_ += s;
        break;
      }
      case vaSingle: {
        const float f = std::bit_cast<float>(static_cast<uint32_t>(r_.ReadUnsigned(4)));
        if (!std::isfinite(f)) InvalidFormat();
        out_ += ShortestFloatText(f, 15, 17);
        out_ += 'S';
        break;
      }
      case vaDate: {
        const double d = std::bit_cast<double>(r_.ReadUnsigned(8));
        if (!std::isfinite(d)) InvalidFormat();
        out_ += ShortestFloatText(d, 15, 17);
        out_ += 'D';
        break;
      }
      case vaCurrency:
        out_ += CurrencyText(r_.ReadSigned(8));
        out_ += 'C';
        break;
      // vaString and vaLString hold Windows-1252 bytes and differ only in the width of the length,
      // 1 byte or 4; both become UTF-8 because Text works on code points.
      case vaString: Text(Cp1252ToUtf8(ShortString()), indent); break;
      case vaLString: Text(Cp1252ToUtf8(r_.ReadString(r_.ReadUnsigned(4))), indent); break;
      case vaUTF8String: Text(r_.ReadString(r_.ReadUnsigned(4)), indent); break;
      case vaWString:
        // The length counts 16-bit units, not bytes. ReadUnsigned returns 64 bits, so doubling
        // even the largest 32-bit length cannot overflow before ReadString checks it.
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
        // Elements are short strings and an empty one ends the set, so a set without elements
        // comes out as "[]".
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
    // The mantissa has an explicit top bit: 1.0 is exponent 0x3FFF with mantissa
    // 0x8000000000000000. Zero has both fields 0 and passes the test below; the mask leaves the
    // sign out of it.
    const uint64_t mantissa = LoadLE64(b);
    const unsigned exponent = LoadLE16(b + 8) & 0x7FFFu;
    const bool integerBit = (mantissa >> 63) != 0;
    // Infinities and NaNs have no text; unnormals and pseudo-denormals are
    // not values the processor produces.
    if (exponent == 0x7FFF || (exponent != 0 && !integerBit) || (exponent == 0 && integerBit))
      InvalidFormat();
    return LoadLEExtended80(b);
  }

  void Binary(uint64_t size, int indent) {
    if (size > r_.Remaining()) Truncated();
    static constexpr char kHex[] = "0123456789ABCDEF";
    out_ += '{';
    Byte chunk[kHexLineBytes];
    while (size > 0) {
      // 40 bytes give one line of 32 and one of 8, with the closing brace directly after the last
      // digit; a size of 0 gives "{}".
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
      // An item may carry an integer ahead of its vaList tag. It is written as "item [n]", and the
      // tag is then read again because vaList must still follow.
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
      // Properties consumes the 0 that ends this item, so the next byte read by the loop is either
      // another item or the 0 that ends the collection.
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
      // The test runs before a code point is written, so a text of exactly 64 stays in one piece
      // and the "+" appears only when a 65th follows. An open quote is closed first, since the
      // join stands outside the quotes.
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
        // A quote inside a quoted run is doubled: it's followed by a line break comes out as
        // 'it''s'#13#10.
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

}  // namespace

void ObjectBinaryToText(TStream& input, TStream& output) {
  BinReader reader(input);
  // The text is collected in full before output is touched, so damaged input throws without
  // leaving a partial result there.
  std::string text;
  BinaryToText(reader, text).Run();
  reader.Finish();
  output.WriteBuffer(text.data(), static_cast<Int64>(text.size()));
}
