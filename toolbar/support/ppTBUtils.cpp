// Caption text, integer and list helpers of the toolbar framework.
#include "toolbar/support/ppTBUtils.h"

#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TextUtils.h"
#include "platform/graphics/Graphics.h"

// ---- caption text -----------------------------------------------------------------

std::string ppRemoveAmpersands(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      // Drop this one; the next character (a second ampersand too) is kept.
      ++i;
      // A trailing ampersand has nothing after it to keep, so "Save&" gives "Save"; without this
      // stop the append below would index past the text.
      if (i >= text.size()) break;
    }
    out += text[i];
  }
  return out;
}

std::string ppDoubleAmpersands(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 4);
  for (char c : text) {
    out += c;
    if (c == '&') out += '&';
  }
  return out;
}

std::string ppTrimHintSuffix(std::string_view text) {
  // ':' and '.' are single bytes in UTF-8 and never the tail of a longer
  // character, so the byte length decides as the character count would.
  if (text.size() >= 2 && text.back() == ':') return std::string(text.substr(0, text.size() - 1));
  // Four bytes are the minimum, so a caption that is only "..." stays whole. Just one suffix goes
  // per call: "Find...:" loses its colon and keeps the dots.
  if (text.size() >= 4 && text.substr(text.size() - 3) == "...")
    return std::string(text.substr(0, text.size() - 3));
  return std::string(text);
}

char32_t ppFoldAccelChar(char32_t c) {
  if (c < 0x80) return c >= U'a' && c <= U'z' ? c - 32 : c;
  std::string one;
  AppendUtf8(one, c);
  const std::string upper = AnsiUpperCase(one);
  size_t i = 0;
  const char32_t folded = NextCodePoint(upper, i);
  // The index reaches the end only if the upper-case text was a single code point; a longer
  // expansion could not match one typed key, so the original character is returned.
  return i == upper.size() ? folded : c;
}

char32_t ppAccelCharOf(std::string_view caption) {
  char32_t result = 0;
  size_t i = 0;
  while (i < caption.size()) {
    if (caption[i] != '&') {
      NextCodePoint(caption, i);
      continue;
    }
    ++i;
    if (i >= caption.size()) break;
    if (caption[i] == '&') {
      ++i;  // a literal ampersand
      continue;
    }
    // A later mark overwrites an earlier one, so "&Save &As" answers 'A'.
    result = NextCodePoint(caption, i);
  }
  return result;
}

// ---- integer helpers --------------------------------------------------------------

Integer ppMulDiv(Integer a, Integer b, Integer c) { return MulDiv(a, b, c); }

Integer ppDivAwayFromZero(Integer a, Integer b) {
  if (b == 0) throw EDivByZero(msg::DivByZero);
  // Dividing in 64 bits lets MinInt / -1 yield 2147483648, which the range check below then
  // rejects.
  const Int64 q = static_cast<Int64>(a) / b;
  Int64 r = q;
  // The direction comes from the operands because the truncated quotient may be 0 and carry no
  // sign: (-1, 3) gives 0, then -1.
  if (static_cast<Int64>(a) % b != 0) r += ((a < 0) != (b < 0)) ? -1 : 1;
  if (r > INT32_MAX || r < INT32_MIN) throw EIntOverflow(msg::IntOverflow);
  return static_cast<Integer>(r);
}

// ---- lists ------------------------------------------------------------------------

bool ppListAppendCreate(std::unique_ptr<TList>& list, void* item) {
  if (!list) list = std::make_unique<TList>();
  if (list->IndexOf(item) >= 0) return false;
  list->Add(item);
  return true;
}

bool ppListPrependCreate(std::unique_ptr<TList>& list, void* item) {
  if (!list) list = std::make_unique<TList>();
  if (list->IndexOf(item) >= 0) return false;
  list->Insert(0, item);
  return true;
}

void ppListRemoveFree(std::unique_ptr<TList>& list, void* item) {
  if (!list) return;
  list->Remove(item);
  // Resetting the caller's pointer invalidates any raw pointer to the list held elsewhere; the
  // append and prepend helpers create a new one when needed.
  if (list->GetCount() == 0) list.reset();
}

void ppQuickSortList(TList* list, TppListSortCompare compare, void* extra) {
  if (!list || list->GetCount() <= 1) return;
  // Sorting works on a copy, so an exception from compare leaves the list in its old order.
  // Compare must not change the list's count, which bounds the write-back.
  std::vector<void*> items(static_cast<size_t>(list->GetCount()));
  for (Integer i = 0; i < list->GetCount(); ++i) items[static_cast<size_t>(i)] = list->Get(i);
  ListQuickSort(items, 0, static_cast<std::ptrdiff_t>(items.size()) - 1,
                [&](void* x, void* y) { return compare(x, y, extra); });
  for (Integer i = 0; i < list->GetCount(); ++i) list->Put(i, items[static_cast<size_t>(i)]);
}
