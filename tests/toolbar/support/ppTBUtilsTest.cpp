// The toolbar framework's small helpers: caption text, integer arithmetic
// and lists.
#include <gtest/gtest.h>

#include <climits>

#include "platform/core/Exceptions.h"
#include "platform/rtti/Component.h"
#include "toolbar/support/ppTBUtils.h"

namespace {

// Runs the text, arithmetic and list helpers over small tables and short sequences of calls. The
// table loops stream the input into each check, so a failure names its row. The list tests store
// addresses of local variables, and the on-demand helpers take the owning unique_ptr by reference,
// so they can create the list or reset the pointer to null.
struct TextCase {
  const char* in;
  const char* out;
};

// Works from left to right: a pair leaves one ampersand and a single one is dropped. In "&&&x" the
// first two give "&" and the third goes, leaving "&x".
TEST(ppTBUtilsText, RemoveAmpersands) {
  const TextCase cases[] = {
      {"", ""},
      {"&File", "File"},
      {"Save &As...", "Save As..."},
      {"Fish && Chips", "Fish & Chips"},
      {"&&&x", "&x"},
      {"a&", "a"},
      {"&", ""},
      {"&&", "&"},
      {"&&&&", "&&"},
      {"&\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},  // "&été"
  };
  for (const auto& c : cases) EXPECT_EQ(ppRemoveAmpersands(c.in), c.out) << c.in;
}

TEST(ppTBUtilsText, DoubleAmpersands) {
  const TextCase cases[] = {
      {"", ""}, {"More Buttons", "More Buttons"}, {"A&B", "A&&B"}, {"&&", "&&&&"}, {"\xC3\xA9&", "\xC3\xA9&&"}};
  for (const auto& c : cases) {
    EXPECT_EQ(ppDoubleAmpersands(c.in), c.out) << c.in;
    // Removing the ampersands again gives the text back.
    EXPECT_EQ(ppRemoveAmpersands(ppDoubleAmpersands(c.in)), c.in) << c.in;
  }
}

// At most one suffix goes, and only if some text remains before it: "x...:" loses just the colon,
// while ":" and "..." alone stay whole.
TEST(ppTBUtilsText, TrimHintSuffix) {
  const TextCase cases[] = {
      {":", ":"},          {"...", "..."},       {"Name:", "Name"},   {"Open...", "Open"},
      {"a:", "a"},         {"a...", "a"},        {"a::", "a:"},       {"Open....", "Open."},
      {"..", ".."},        {"Print", "Print"},   {"", ""},            {"x...:", "x..."},
      {"\xC3\xA9...", "\xC3\xA9"},  // "é..."
  };
  for (const auto& c : cases) EXPECT_EQ(ppTrimHintSuffix(c.in), c.out) << c.in;
}

TEST(ppTBUtilsText, AccelCharOf) {
  struct Case {
    const char* caption;
    // A full code point, since the marked character may take several bytes in the caption; 0 means
    // there is none. The last single ampersand wins, so "&One &Two" gives T, and doubled ones are
    // skipped.
    char32_t accel;
  } const cases[] = {
      {"", 0},
      {"File", 0},
      {"&File", U'F'},
      {"Fish && Chips", 0},
      {"&&Only doubled&&", 0},
      {"&One &Two", U'T'},
      {"&a&&b", U'a'},
      {"&&&x", U'x'},
      {"Trailing&", 0},
      {"&\xC3\xA9t\xC3\xA9", U'\u00E9'},  // "&été": the whole character
      {"x&\xE2\x82\xAC", U'\u20AC'},      // euro sign
  };
  for (const auto& c : cases) EXPECT_EQ(ppAccelCharOf(c.caption), c.accel) << c.caption;
}

TEST(ppTBUtilsArithmetic, DivAwayFromZero) {
  struct Case {
    Integer a, b, q;
  } const cases[] = {
      {7, 3, 3},   {-7, 3, -3}, {6, 3, 2},   {-6, 3, -2}, {7, -3, -3}, {-7, -3, 3},
      {1, 4, 1},   {-1, 4, -1}, {0, 5, 0},   {5, 4, 2},   {4, 4, 1},   {INT_MIN, 1, INT_MIN},
      {INT_MAX, 2, 1073741824},
  };
  for (const auto& c : cases) EXPECT_EQ(ppDivAwayFromZero(c.a, c.b), c.q) << c.a << " / " << c.b;
  EXPECT_THROW(ppDivAwayFromZero(1, 0), EDivByZero);
  // The quotient would be 2147483648, one more than INT_MAX. This helper throws, where ppMulDiv
  // answers -1.
  EXPECT_THROW(ppDivAwayFromZero(INT_MIN, -1), EIntOverflow);
}

// The -1 for a zero divisor or an overflow is also an ordinary result, as for -1 * 1 / 1, so
// callers can't tell them apart by the answer alone.
TEST(ppTBUtilsArithmetic, MulDivRoundsHalvesAwayFromZeroAndGuardsZero) {
  struct Case {
    Integer a, b, c, r;
  } const cases[] = {
      {255, 50, 100, 128},   // 127.5 -> 128
      {-255, 50, 100, -128}, // -127.5 -> -128
      {10, 1, 4, 3},         // 2.5 -> 3
      {10, 1, -4, -3},
      {7, 1, 3, 2},          // 2.33 -> 2
      {8, 1, 3, 3},          // 2.67 -> 3
      {255, 0, 200, 0},
      {INT_MAX, INT_MAX, INT_MAX, INT_MAX},  // needs the 64-bit product
      {255, 10, 0, -1},      // a zero divisor answers -1
      {0, 0, 0, -1},
      {INT_MAX, 4, 1, -1},   // does not fit
  };
  for (const auto& c : cases) EXPECT_EQ(ppMulDiv(c.a, c.b, c.c), c.r) << c.a << "*" << c.b << "/" << c.c;
}

TEST(ppTBUtilsArithmetic, MinIntAndSameMethod) {
  EXPECT_EQ(ppMinInt(3, -2), -2);
  EXPECT_EQ(ppMinInt(-2, 3), -2);
  TMethodEntry e1{"A", typeid(void()), {}};
  TMethodEntry e2{"B", typeid(void()), {}};
  TObject o1, o2;
  // Both the entry and the object must match; two empty methods count as equal.
  EXPECT_TRUE(ppSameMethod(TMethod{&e1, &o1}, TMethod{&e1, &o1}));
  EXPECT_FALSE(ppSameMethod(TMethod{&e1, &o1}, TMethod{&e2, &o1}));
  EXPECT_FALSE(ppSameMethod(TMethod{&e1, &o1}, TMethod{&e1, &o2}));
  EXPECT_TRUE(ppSameMethod(TMethod{}, TMethod{}));
}

// ---- lists ------------------------------------------------------------------------

TEST(ppTBUtilsLists, CreateOnDemandAndFreeWhenEmpty) {
  int a = 1, b = 2, c = 3;
  std::unique_ptr<TList> list;
  ppListRemoveFree(list, &a);  // nothing to remove from an absent list
  EXPECT_EQ(list, nullptr);
  EXPECT_TRUE(ppListAppendCreate(list, &a));
  ASSERT_NE(list, nullptr);
  // False means the item was already in the list, which then stays as it was.
  EXPECT_FALSE(ppListAppendCreate(list, &a));
  EXPECT_TRUE(ppListAppendCreate(list, &b));
  EXPECT_TRUE(ppListPrependCreate(list, &c));
  // A refused prepend doesn't move the item either: b is still last below.
  EXPECT_FALSE(ppListPrependCreate(list, &b));
  ASSERT_EQ(list->GetCount(), 3);
  EXPECT_EQ(list->Get(0), &c);
  EXPECT_EQ(list->Get(1), &a);
  EXPECT_EQ(list->Get(2), &b);
  ppListRemoveFree(list, &a);
  ppListRemoveFree(list, &a);  // absent item: left alone
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetCount(), 2);
  ppListRemoveFree(list, &b);
  ppListRemoveFree(list, &c);
  // Removing the last item frees the list and nulls the pointer, so a raw pointer kept to it would
  // dangle.
  EXPECT_EQ(list, nullptr);
  std::unique_ptr<TList> fresh;
  EXPECT_TRUE(ppListPrependCreate(fresh, &a));
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->GetCount(), 1);
}

struct Row {
  int key;
  int tag;
};

// The sign passed through extra reverses the order: keys 5 and 1 give 4 with sign 1 and -4 with
// sign -1. The difference of two keys must fit in an int.
Integer CompareRows(void* x, void* y, void* extra) {
  const int sign = *static_cast<int*>(extra);
  return sign * (static_cast<Row*>(x)->key - static_cast<Row*>(y)->key);
}

TEST(ppTBUtilsLists, QuickSortPassesExtraAndSorts) {
  std::vector<Row> rows = {{5, 0}, {1, 1}, {4, 2}, {1, 3}, {3, 4}, {9, 5}, {0, 6}, {4, 7}};
  TList list;
  // The list holds addresses of the vector's elements, so rows must not reallocate while the list
  // is in use.
  for (auto& r : rows) list.Add(&r);
  int ascending = 1;
  ppQuickSortList(&list, CompareRows, &ascending);
  // Comparing neighbours with "less or equal" leaves rows with equal keys, such as the two 4s,
  // free to come in either order.
  for (Integer i = 1; i < list.GetCount(); ++i)
    EXPECT_LE(static_cast<Row*>(list.Get(i - 1))->key, static_cast<Row*>(list.Get(i))->key);
  int descending = -1;
  ppQuickSortList(&list, CompareRows, &descending);
  for (Integer i = 1; i < list.GetCount(); ++i)
    EXPECT_GE(static_cast<Row*>(list.Get(i - 1))->key, static_cast<Row*>(list.Get(i))->key);
  EXPECT_EQ(list.GetCount(), 8);

  // Zero and one item: the comparison is never called.
  TList one;
  one.Add(&rows[0]);
  ppQuickSortList(&one, [](void*, void*, void*) -> Integer { ADD_FAILURE(); return 0; }, nullptr);
  TList none;
  ppQuickSortList(&none, [](void*, void*, void*) -> Integer { ADD_FAILURE(); return 0; }, nullptr);
  // A null list is accepted; the check is simply that the call returns.
  ppQuickSortList(nullptr, CompareRows, &ascending);
}

}  // namespace
