#pragma once
// Platform-private: what the two directions of the object text conversion share.
#include <string>
#include <string_view>

#include "platform/core/Conversions.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Messages.h"
#include "platform/core/TextUtils.h"
#include "platform/rtti/ObjectText.h"

namespace object_text {

// Objects, lists and collections together never nest deeper than this, in
// either direction; both converters recurse once per level.
constexpr int kMaxDepth = 256;
constexpr char kSignature[4] = {'T', 'P', 'F', '0'};

[[noreturn]] inline void InvalidFormat() { throw EReadError(msg::InvalidStreamFormat); }
[[noreturn]] inline void Truncated() { throw EReadError(msg::ReadError); }

// ---- names ----------------------------------------------------------------------------
// Identifier characters are IsIdentStart/IsIdentChar, digits IsDigit, of
// platform/core/TextUtils.h.

inline bool IsObjectKeyword(std::string_view s) {
  return SameText(s, "object") || SameText(s, "inherited") || SameText(s, "inline");
}
inline bool IsEndKeyword(std::string_view s) { return SameText(s, "end"); }

// ---- number text ------------------------------------------------------------------------

// Reads a decimal float already checked by the lexer ("-1.5E-3"). Values
// beyond the type's range and non-zero values that underflow to zero fail.
// Defined (for float, double and long double) in ObjectTextToBinary.cpp.
template <typename T>
bool ParseFloat(const std::string& s, T& value);

struct ParsedText {
  std::string binary;
  std::string rootClass;
};

// Runs the text parser over the rest of `input` and leaves the input after
// the object's "end" and the line break that follows it.
ParsedText ParseText(TStream& input);

}  // namespace object_text
