#include "platform/core/EditMask.h"

#include <algorithm>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/core/TextUtils.h"

namespace {

const char* const kInvalidMask = "Invalid edit mask '";
const char* const kValueDoesNotFit = "' does not fit the edit mask '";

enum class CaseMode { Keep, Upper, Lower };

// One position of the mask: an input position of a character class, or a
// literal text.
struct MaskItem {
  bool input = false;
  char cls = 0;
  CaseMode caseMode = CaseMode::Keep;
  std::string literal;
};

struct ParsedMask {
  std::vector<MaskItem> items;
  bool reverse = false;
  bool saveLiterals = true;
};

[[noreturn]] void RaiseInvalidMask(std::string_view aMask) {
  throw EConvertError(kInvalidMask + std::string(aMask) + "'");
}

// The length of the UTF-8 character starting at s[i] (1 for a stray byte),
// never beyond the text.
size_t CharLength(std::string_view s, size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  size_t n = 1;
  if (b >= 0xC0 && b < 0xE0) n = 2;
  else if (b >= 0xE0 && b < 0xF0) n = 3;
  else if (b >= 0xF0 && b < 0xF8) n = 4;
  return std::min(n, s.size() - i);
}

std::vector<std::string> SplitChars(std::string_view s) {
  std::vector<std::string> chars;
  for (size_t i = 0; i < s.size();) {
    const size_t n = CharLength(s, i);
    chars.emplace_back(s.substr(i, n));
    i += n;
  }
  return chars;
}

bool IsInputClass(char c) {
  switch (c) {
    case '0': case '9': case '#': case 'L': case 'l': case 'A': case 'a': case 'C': case 'c':
      return true;
    default:
      return false;
  }
}

ParsedMask ParseMask(std::string_view aMask, const TFormatSettings& fs) {
  ParsedMask m;
  CaseMode caseMode = CaseMode::Keep;
  size_t i = 0;
  for (; i < aMask.size(); ++i) {
    const char c = aMask[i];
    if (c == ';') break;
    MaskItem item;
    if (c == '\\') {
      if (i + 1 >= aMask.size()) RaiseInvalidMask(aMask);
      const size_t n = CharLength(aMask, i + 1);
      item.literal = std::string(aMask.substr(i + 1, n));
      i += n;
    } else if (c == '!') {
      m.reverse = true;
      continue;
    } else if (c == '>') {
      caseMode = CaseMode::Upper;
      continue;
    } else if (c == '<') {
      if (i + 1 < aMask.size() && aMask[i + 1] == '>') {
        caseMode = CaseMode::Keep;
        ++i;
      } else {
        caseMode = CaseMode::Lower;
      }
      continue;
    } else if (IsInputClass(c)) {
      item.input = true;
      item.cls = c;
      item.caseMode = caseMode;
    } else if (c == ':') {
      item.literal = fs.TimeSeparator;
    } else if (c == '/') {
      item.literal = fs.DateSeparator;
    } else if (c == '_') {
      item.literal = " ";
    } else {
      const size_t n = CharLength(aMask, i);
      item.literal = std::string(aMask.substr(i, n));
      i += n - 1;
    }
    m.items.push_back(std::move(item));
  }
  if (i < aMask.size()) {
    // The save-literals field, then the blank character (which may itself be ";").
    const std::string_view rest = aMask.substr(i + 1);
    const size_t semicolon = rest.find(';');
    // One character: "0" leaves the literals out of the value, any other
    // keeps them in it.
    const std::string_view save = rest.substr(0, semicolon);
    if (!save.empty() && CharLength(save, 0) != save.size()) RaiseInvalidMask(aMask);
    m.saveLiterals = save != "0";
    if (semicolon != std::string_view::npos) {
      const std::string_view blank = rest.substr(semicolon + 1);
      if (!blank.empty() && CharLength(blank, 0) != blank.size()) RaiseInvalidMask(aMask);
    }
  }
  return m;
}

// The character (its UTF-8 text) is one of the digits 0-9.
bool IsDigitChar(const std::string& ch) { return ch.size() == 1 && IsDigit(ch[0]); }

bool IsLetter(const std::string& ch) {
  const auto b = static_cast<unsigned char>(ch[0]);
  return b >= 0x80 || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
}

bool Allows(char aClass, const std::string& ch) {
  if (ch == " ") return true;
  switch (aClass) {
    case '0': case '9': return IsDigitChar(ch);
    case '#': return IsDigitChar(ch) || ch == "+" || ch == "-";
    case 'L': case 'l': return IsLetter(ch);
    case 'A': case 'a': return IsLetter(ch) || IsDigitChar(ch);
    default: return true;  // C, c
  }
}

std::string Cased(const std::string& ch, CaseMode aMode) {
  if (aMode == CaseMode::Upper) return UpperCase(ch);
  if (aMode == CaseMode::Lower) return LowerCase(ch);
  return ch;
}

}  // namespace

std::string FormatMaskText(std::string_view aEditMask, std::string_view aValue,
                           const TFormatSettings& aSettings) {
  const ParsedMask mask = ParseMask(aEditMask, aSettings);
  if (mask.items.empty()) return std::string(aValue);

  const std::vector<std::string> value = SplitChars(aValue);
  const auto raiseNoFit = [&] {
    throw EEditMaskMismatch("'" + std::string(aValue) + kValueDoesNotFit + std::string(aEditMask) + "'");
  };

  // Walks the mask and the value together, from the front or (with "!") from
  // the back, so that missing characters fall on the other end.
  const size_t n = value.size();
  const size_t count = mask.items.size();
  size_t used = 0;  // value characters consumed
  std::vector<std::string> pieces;
  pieces.reserve(count);
  const auto valueAt = [&](size_t k) -> const std::string& {
    return mask.reverse ? value[n - 1 - k] : value[k];
  };
  const auto itemAt = [&](size_t step) -> const MaskItem& {
    return mask.items[mask.reverse ? count - 1 - step : step];
  };
  // For each step, the first character (in walking order) of the next
  // literal; a value holding its literals ends a short section with it.
  std::vector<std::string> nextLiteral(count);
  for (size_t step = count; step-- > 0;) {
    const MaskItem& item = itemAt(step);
    if (item.input) {
      if (step + 1 < count) nextLiteral[step] = nextLiteral[step + 1];
    } else if (!item.literal.empty()) {
      const std::vector<std::string> lit = SplitChars(item.literal);
      nextLiteral[step] = mask.reverse ? lit.back() : lit.front();
    }
  }
  for (size_t step = 0; step < count; ++step) {
    const MaskItem& item = itemAt(step);
    if (!item.input) {
      if (mask.saveLiterals) {
        // A value that holds the literal here gives it up.
        std::vector<std::string> lit = SplitChars(item.literal);
        if (mask.reverse) std::reverse(lit.begin(), lit.end());
        size_t k = 0;
        while (k < lit.size() && used + k < n && valueAt(used + k) == lit[k]) ++k;
        if (k == lit.size()) used += k;
      }
      pieces.push_back(item.literal);
      continue;
    }
    if (mask.saveLiterals && used < n && !nextLiteral[step].empty() && valueAt(used) == nextLiteral[step]) {
      // The value's section is shorter than the mask's: a missing character.
      pieces.emplace_back(" ");
    } else if (used < n) {
      const std::string& ch = valueAt(used++);
      if (!Allows(item.cls, ch)) raiseNoFit();
      pieces.push_back(Cased(ch, item.caseMode));
    } else {
      pieces.emplace_back(" ");
    }
  }
  if (used < n) raiseNoFit();
  if (mask.reverse) std::reverse(pieces.begin(), pieces.end());
  std::string out;
  for (const std::string& p : pieces) out += p;
  return out;
}
