/*
 * Exercises the pointer list, its locked thread variant, the string list and the embedded resource
 * stream through their public calls. Most tests are table driven: a row holds an operation or
 * input with its expected result, and the loop builds a fresh list per row so that no row depends
 * on another. Small integers cast to pointers stand in for objects, and helper functions turn a
 * list back into a plain vector so that whole contents are compared at once. The string tests rely
 * on the difference between adding lines one by one, which keeps a line break inside a line, and
 * setting text, which splits on it.
 */
#include "platform/rtti/StringLists.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Exceptions.h"
#include "tests/TestSupport.h"
#include "platform/io/Resources.h"
#include "platform/io/Streams.h"

namespace {


// The result is only a tag to store and compare, and must not be dereferenced. P(0) is the null
// pointer, which the lists treat as an empty slot when packing.
void* P(std::intptr_t v) { return reinterpret_cast<void*>(v); }

// Reads the list through Get, so nil slots show up as 0 in the result, as the "SetCount grows with
// nil" row expects.
std::vector<std::intptr_t> Items(const TList& list) {
  std::vector<std::intptr_t> r;
  for (Integer i = 0; i < list.GetCount(); ++i) r.push_back(reinterpret_cast<std::intptr_t>(list.Get(i)));
  return r;
}

std::vector<std::string> Lines(const TStrings& list) {
  std::vector<std::string> r;
  for (Integer i = 0; i < list.GetCount(); ++i) r.push_back(list.Get(i));
  return r;
}

// Adds line by line instead of using SetText, so a string such as "line\r\nbreak" stays one line.
// On a sorted list the order and the duplicate rule of that list would apply.
void SetLines(TStrings& list, const std::vector<std::string>& lines) {
  list.Clear();
  for (const auto& s : lines) list.Add(s);
}

using Strs = std::vector<std::string>;

// Copies by explicit size, so zero bytes survive. An empty stream returns early, without relying
// on what GetMemory gives when nothing is stored.
std::string Contents(TMemoryStream& s) {
  if (s.GetSize() == 0) return std::string();
  return std::string(static_cast<const char*>(s.GetMemory()), static_cast<std::size_t>(s.GetSize()));
}

// ---- TList ----------------------------------------------------------------------

TEST(TListTest, IndexErrorsNameTheBadIndex) {
  struct Case {
    const char* what;
    std::function<void(TList&)> op;
    const char* message;
  };
  // With three items the valid indexes are 0 to 2, so 3 is the first bad one. Insert also accepts
  // Count itself, which is why its row uses 4. SetCapacity(2) fails because the capacity may not
  // drop below the three items held.
  const Case cases[] = {
      {"Get -1", [](TList& l) { l.Get(-1); }, "List index out of bounds (-1)"},
      {"Get Count", [](TList& l) { l.Get(3); }, "List index out of bounds (3)"},
      {"Put Count", [](TList& l) { l.Put(3, nullptr); }, "List index out of bounds (3)"},
      {"Delete Count", [](TList& l) { l.Delete(3); }, "List index out of bounds (3)"},
      {"Insert beyond Count", [](TList& l) { l.Insert(4, nullptr); }, "List index out of bounds (4)"},
      {"Insert -1", [](TList& l) { l.Insert(-1, nullptr); }, "List index out of bounds (-1)"},
      {"Exchange", [](TList& l) { l.Exchange(0, 3); }, "List index out of bounds (3)"},
      {"Move from", [](TList& l) { l.Move(5, 0); }, "List index out of bounds (5)"},
      {"Move to", [](TList& l) { l.Move(0, 3); }, "List index out of bounds (3)"},
      {"SetCount", [](TList& l) { l.SetCount(-1); }, "List count out of bounds (-1)"},
      {"SetCapacity", [](TList& l) { l.SetCapacity(2); }, "List capacity out of bounds (2)"},
      {"SetCapacity huge", [](TList& l) { l.SetCapacity(0x7FFFFFFF); },
       "List capacity out of bounds (2147483647)"},
  };
  for (const auto& c : cases) {
    TList list;
    for (int i = 1; i <= 3; ++i) list.Add(P(i));
    EXPECT_EQ(MessageOf<EListError>([&] { c.op(list); }), c.message) << c.what;
    // A refused operation must leave the items as they were, so the bounds check has to come
    // before any shifting or resizing.
    EXPECT_EQ(Items(list), (std::vector<std::intptr_t>{1, 2, 3})) << c.what << " changed the list";
  }
  // On an empty list First asks for index 0 and Last for Count - 1, which is -1, and the messages
  // show those numbers.
  TList empty;
  EXPECT_EQ(MessageOf<EListError>([&] { empty.First(); }), "List index out of bounds (0)");
  EXPECT_EQ(MessageOf<EListError>([&] { empty.Last(); }), "List index out of bounds (-1)");
}

TEST(TListTest, EditingOperations) {
  // Move takes the item out before putting it back, so the target index counts in the shortened
  // list: Move(0, 3) on 1 2 3 2 leaves 2 3 2, then places 1 at index 3, giving 2 3 2 1. The Pack
  // row first becomes 1 0 3 2 0 0, so it covers a gap in the middle as well as nils at the end.
  struct Case {
    const char* what;
    std::function<void(TList&)> op;
    std::vector<std::intptr_t> expected;
  };
  // Every case starts from 1 2 3 2.
  const Case cases[] = {
      {"Insert at end", [](TList& l) { l.Insert(4, P(9)); }, {1, 2, 3, 2, 9}},
      {"Insert at front", [](TList& l) { l.Insert(0, P(9)); }, {9, 1, 2, 3, 2}},
      {"Remove first occurrence", [](TList& l) { EXPECT_EQ(l.Remove(P(2)), 1); }, {1, 3, 2}},
      {"Remove absent", [](TList& l) { EXPECT_EQ(l.Remove(P(7)), -1); }, {1, 2, 3, 2}},
      {"Extract", [](TList& l) { EXPECT_EQ(l.Extract(P(3)), P(3)); }, {1, 2, 2}},
      {"Extract absent", [](TList& l) { EXPECT_EQ(l.Extract(P(7)), nullptr); }, {1, 2, 3, 2}},
      {"Exchange", [](TList& l) { l.Exchange(0, 2); }, {3, 2, 1, 2}},
      {"Move forward", [](TList& l) { l.Move(0, 3); }, {2, 3, 2, 1}},
      {"Move back", [](TList& l) { l.Move(3, 0); }, {2, 1, 2, 3}},
      {"Pack", [](TList& l) { l.Put(1, nullptr); l.SetCount(6); l.Pack(); }, {1, 3, 2}},
      {"SetCount shrinks", [](TList& l) { l.SetCount(2); }, {1, 2}},
      {"SetCount grows with nil", [](TList& l) { l.SetCount(5); }, {1, 2, 3, 2, 0}},
      {"Clear", [](TList& l) { l.Clear(); }, {}},
  };
  for (const auto& c : cases) {
    TList list;
    for (int v : {1, 2, 3, 2}) list.Add(P(v));
    c.op(list);
    EXPECT_EQ(Items(list), c.expected) << c.what;
  }
  TList list;
  for (int v : {1, 2, 3, 2}) list.Add(P(v));
  EXPECT_EQ(list.IndexOf(P(2)), 1);
  EXPECT_EQ(list.IndexOf(P(8)), -1);
  EXPECT_EQ(list.First(), P(1));
  EXPECT_EQ(list.Last(), P(2));
  // Capacity may be rounded up, hence the "at least" check. Going back to 4 equals Count, the
  // tightest capacity allowed, and must not lose an item.
  list.SetCapacity(100);
  EXPECT_GE(list.GetCapacity(), 100);
  list.SetCapacity(4);
  EXPECT_EQ(Items(list), (std::vector<std::intptr_t>{1, 2, 3, 2}));
}

TEST(TListTest, SortOrdersAndSurvivesInconsistentComparisons) {
  // Compares instead of subtracting, since a pointer-sized difference would have to be narrowed to
  // int and could change sign.
  auto ascending = [](void* a, void* b) {
    auto x = reinterpret_cast<std::intptr_t>(a), y = reinterpret_cast<std::intptr_t>(b);
    return x < y ? -1 : (x > y ? 1 : 0);
  };
  // The fixed seed gives the same values on each run, so a failure can be repeated. The random
  // comparison further down draws from the same generator, so adding a draw here changes its
  // answers too.
  std::mt19937 rng(7);
  for (int n : {0, 1, 2, 3, 10, 1000}) {
    TList list;
    std::vector<std::intptr_t> values;
    for (int i = 0; i < n; ++i) values.push_back(static_cast<std::intptr_t>(rng() % 50));  // many equal
    for (auto v : values) list.Add(P(v));
    list.Sort(ascending);
    std::sort(values.begin(), values.end());
    EXPECT_EQ(Items(list), values) << n << " items";
  }
  // A comparison that answers at random must neither crash nor lose items.
  TList list;
  std::vector<std::intptr_t> values;
  for (int i = 0; i < 2000; ++i) values.push_back(i);
  for (auto v : values) list.Add(P(v));
  // The cast comes before the subtraction because the generator's result is unsigned: 0 - 1 would
  // wrap around instead of giving -1. The answers are -1, 0 or 1.
  list.Sort([&rng](void*, void*) { return static_cast<int>(rng() % 3) - 1; });
  auto got = Items(list);
  // The order after a random comparison means nothing, so the result is sorted again and only
  // checked for lost or repeated items.
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, values);
}

TEST(TListTest, ThreadListDuplicatesAndConcurrentUse) {
  TThreadList tl;
  tl.Add(P(1));
  tl.Add(P(1));  // dupIgnore by default
  // LockList hands out the inner list and keeps the lock held, so each call needs its own
  // UnlockList, even when the list is used just for a count.
  EXPECT_EQ(tl.LockList()->GetCount(), 1);
  tl.UnlockList();
  tl.SetDuplicates(dupError);
  EXPECT_THROW(tl.Add(P(1)), EListError);
  tl.SetDuplicates(dupAccept);
  tl.Add(P(1));
  // Two equal items are present after dupAccept let the second one in. Remove takes out one of
  // them, which leaves a count of 1.
  tl.Remove(P(1));
  EXPECT_EQ(tl.LockList()->GetCount(), 1);
  tl.UnlockList();
  tl.UnlockList();  // unbalanced: ignored
  // Empties the list so that the final count covers only what the threads add.
  tl.Clear();

  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // The thread number is captured by value because the loop variable changes while the threads
    // run. The list is captured by reference, as it is what they share.
    threads.emplace_back([&tl, t] {
      for (int i = 0; i < 500; ++i) {
        TList* l = tl.LockList();
        tl.LockList();  // re-entrant
        // Each thread has its own range, 1 to 500 for thread 0 and 3001 to 3500 for thread 3, so
        // the values are distinct and none is null. This Add goes to the inner list, so only the
        // lock held here protects it.
        l->Add(P(t * 1000 + i + 1));
        tl.UnlockList();
        tl.UnlockList();
      }
    });
  }
  // The threads must finish before the count is taken: 4 threads times 500 items gives 2000.
  for (auto& th : threads) th.join();
  EXPECT_EQ(tl.LockList()->GetCount(), 2000);
  tl.UnlockList();
}

// ---- TStringList: lines and text --------------------------------------------------

TEST(TStringListTest, TextSplitsOnEveryLineBreakAndJoinsWithCrLf) {
  struct Case {
    std::string text;
    Strs lines;
  };
  // A break ends a line and does not open a new one, so "a\r\n" is one line and "a\r\n\r\n" is
  // two. Only CR followed by LF counts as one break: "\n\r" is two, which puts an empty line
  // between a and b. The row with a zero byte passes its length, as the constructor would
  // otherwise stop at that byte.
  const Case cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\n", {"a"}},
      {"a\r\nb", {"a", "b"}},
      {"a\nb\rc\r\nd", {"a", "b", "c", "d"}},
      {"a\r\n\r\n", {"a", ""}},
      {"\r\n", {""}},
      {"a\n\rb", {"a", "", "b"}},
      {"a\r\r\nb", {"a", "", "b"}},
      {std::string("x\0y\n", 4), {std::string("x\0y", 3)}},
      {"  spaced  \n\xC5\xA1k", {"  spaced  ", "\xC5\xA1k"}},
  };
  for (const auto& c : cases) {
    TStringList list;
    list.SetText(c.text);
    EXPECT_EQ(Lines(list), c.lines) << c.text;
    // GetText puts CR LF after the last line too, so "a" comes back as "a\r\n" and the original
    // breaks are not kept.
    std::string joined;
    for (const auto& s : c.lines) joined += s + "\r\n";
    EXPECT_EQ(list.GetText(), joined);
  }
}

TEST(TStringListTest, CommaTextQuotesOnlyWhatNeedsIt) {
  struct Case {
    Strs lines;
    std::string text;
  };
  // A single empty line has to be written as a pair of quotes, because empty text already means no
  // lines; two empty lines need only the comma. Spaces, control characters, commas and double
  // quotes force quoting, and an inner quote is doubled. The literal for the last row is split
  // because "aba" would otherwise be read as more hex digits of the escape.
  const Case cases[] = {
      {{}, ""},
      {{""}, "\"\""},
      {{"", ""}, ","},
      {{"a", "", "b"}, "a,,b"},
      {{"a", "b c", "d"}, "a,\"b c\",d"},
      {{"x,y"}, "\"x,y\""},
      {{"say \"hi\""}, "\"say \"\"hi\"\"\""},
      {{"a\"b"}, "\"a\"\"b\""},
      {{"tab\there"}, "\"tab\there\""},
      {{"line\r\nbreak"}, "\"line\r\nbreak\""},
      {{"semi;colon", "'q'"}, "semi;colon,'q'"},
      {{"\xC5\xBE" "aba"}, "\xC5\xBE" "aba"},
  };
  for (const auto& c : cases) {
    TStringList list;
    SetLines(list, c.lines);
    EXPECT_EQ(list.GetCommaText(), c.text);
    TStringList back;
    back.SetCommaText(c.text);
    EXPECT_EQ(Lines(back), c.lines) << "round trip of " << c.text;
  }
}

TEST(TStringListTest, CommaTextParsing) {
  struct Case {
    std::string text;
    Strs lines;
  };
  // Unquoted blanks separate items just as commas do. A quote counts only at the start of an item,
  // so y="2 3" breaks at the blank into y="2 and 3". Text right after a closing quote starts a new
  // item, and an unclosed quote takes the rest, commas included. "a," ends with an empty line, but
  // "a, " does not.
  const Case cases[] = {
      {"", {}},
      {"   ", {}},
      {"a b", {"a", "b"}},
      {"  a ,  b  ", {"a", "b"}},
      {"a,", {"a", ""}},
      {"a, ", {"a"}},
      {",a", {"", "a"}},
      {",,", {"", "", ""}},
      {"\"a b\",c", {"a b", "c"}},
      {"\"a\"\"b\"", {"a\"b"}},
      {"\"\"", {""}},
      {"\"a\"b,c", {"a", "b", "c"}},
      {"\"unclosed, text", {"unclosed, text"}},
      {"\"", {""}},
      {"a\tb\nc", {"a", "b", "c"}},
      {"x=1,y=\"2 3\"", {"x=1", "y=\"2", "3\""}},
  };
  for (const auto& c : cases) {
    TStringList list;
    // Shows that parsing replaces the old lines, even when the text yields none.
    list.Add("old");
    list.SetCommaText(c.text);
    EXPECT_EQ(Lines(list), c.lines) << c.text;
  }
}

TEST(TStringListTest, DelimitedTextUsesItsDelimiterAndQuote) {
  TStringList list;
  list.SetDelimiter(';');
  list.SetQuoteChar('\'');
  // Each line tests one reason for quoting under the new settings: "c;d" holds the delimiter,
  // "it's" the quote and "e f" a blank, while the comma and the double quotes are now ordinary
  // characters.
  SetLines(list, {"a,b", "c;d", "it's", "e f", "\"g\""});
  EXPECT_EQ(list.GetDelimitedText(), "a,b;'c;d';'it''s';'e f';\"g\"");
  // CommaText keeps to comma and double quote whatever the list's settings.
  EXPECT_EQ(list.GetCommaText(), "\"a,b\",c;d,it's,\"e f\",\"\"\"g\"\"\"");
  TStringList back;
  // Delimiter and quote are not part of the text, so the reader must be given the same pair before
  // it parses.
  back.SetDelimiter(';');
  back.SetQuoteChar('\'');
  back.SetDelimitedText(list.GetDelimitedText());
  EXPECT_TRUE(back.Equals(list));
  // The doubled delimiter gives an empty line, the quotes protect the inner semicolon, and the
  // blank after the closing quote starts "w".
  back.SetDelimitedText("x;;'y;z' w");
  EXPECT_EQ(Lines(back), (Strs{"x", "", "y;z", "w"}));
}

TEST(TStringListTest, NamesAndValues) {
  TStringList list;
  // A line splits at its first separator, so "Path=a=b" has the value "a=b". A line without one
  // has no name: looking up the empty name skips "plain" at index 2 and finds "=empty name" at
  // index 3. An empty value and a missing name both read as an empty string, so IndexOfName is
  // needed to tell them apart.
  SetLines(list, {"Host=example", "port=80", "plain", "=empty name", "Path=a=b", "Flag="});
  struct Get {
    std::string name;
    std::string value;
  };
  for (const Get& g : std::vector<Get>{{"host", "example"}, {"PORT", "80"}, {"path", "a=b"},
                                       {"", "empty name"}, {"plain", ""}, {"missing", ""}, {"flag", ""}}) {
    EXPECT_EQ(list.GetValues(g.name), g.value) << g.name;
  }
  EXPECT_EQ(list.GetNames(0), "Host");
  EXPECT_EQ(list.GetNames(2), "");
  EXPECT_EQ(list.GetValueFromIndex(4), "a=b");
  EXPECT_EQ(list.GetValueFromIndex(2), "");
  EXPECT_EQ(list.IndexOfName("PATH"), 4);
  EXPECT_EQ(list.IndexOfName("plain"), -1);

  list.SetValues("PORT", "8080");    // replaces in place, keeps the given name
  list.SetValues("user", "me");      // appends
  list.SetValues("host", "");        // deletes
  list.SetValues("nothing", "");     // no line, nothing happens
  list.SetValueFromIndex(3, "b=c");  // "Path=a=b" after the deletion
  EXPECT_EQ(Lines(list), (Strs{"PORT=8080", "plain", "=empty name", "Path=b=c", "Flag=", "user=me"}));

  // The separator is applied when lines are read or written, not stored with them. The new pair is
  // therefore appended as "k:v", and the lookup of "K" finds it.
  list.SetNameValueSeparator(':');
  list.SetValues("k", "v");
  EXPECT_EQ(list.Get(list.GetCount() - 1), "k:v");
  EXPECT_EQ(list.GetValues("K"), "v");
  EXPECT_THROW(list.GetValueFromIndex(99), EStringListError);
}

TEST(TStringListTest, IndexErrorsAndSortedListRestrictions) {
  struct Case {
    const char* what;
    std::function<void(TStringList&)> op;
    const char* message;
  };
  // The sorted rows set Sorted first, and a, b, c is already in order, so the check for unchanged
  // lines holds for them too. Their indexes are valid, so the error can only come from the sorted
  // state.
  const Case cases[] = {
      {"Get", [](TStringList& l) { l.Get(3); }, "List index out of bounds (3)"},
      {"Get -1", [](TStringList& l) { l.Get(-1); }, "List index out of bounds (-1)"},
      {"Put", [](TStringList& l) { l.Put(5, "x"); }, "List index out of bounds (5)"},
      {"Objects", [](TStringList& l) { l.GetObjects(3); }, "List index out of bounds (3)"},
      {"Delete", [](TStringList& l) { l.Delete(-2); }, "List index out of bounds (-2)"},
      {"Insert", [](TStringList& l) { l.Insert(4, "x"); }, "List index out of bounds (4)"},
      {"Exchange", [](TStringList& l) { l.Exchange(1, 3); }, "List index out of bounds (3)"},
      {"Move", [](TStringList& l) { l.Move(0, 3); }, "List index out of bounds (3)"},
      {"Names", [](TStringList& l) { l.GetNames(3); }, "List index out of bounds (3)"},
      {"sorted Insert", [](TStringList& l) { l.SetSorted(true); l.Insert(0, "x"); },
       "Operation not allowed on sorted list"},
      {"sorted Put", [](TStringList& l) { l.SetSorted(true); l.Put(0, "x"); },
       "Operation not allowed on sorted list"},
      {"sorted Exchange", [](TStringList& l) { l.SetSorted(true); l.Exchange(0, 1); },
       "Operation not allowed on sorted list"},
      {"sorted Move", [](TStringList& l) { l.SetSorted(true); l.Move(0, 1); },
       "Operation not allowed on sorted list"},
  };
  for (const auto& c : cases) {
    TStringList list;
    SetLines(list, {"a", "b", "c"});
    EXPECT_EQ(MessageOf<EStringListError>([&] { c.op(list); }), c.message) << c.what;
    EXPECT_EQ(Lines(list), (Strs{"a", "b", "c"})) << c.what << " changed the list";
  }
}

TEST(TStringListTest, SortedListsAndDuplicates) {
  struct Case {
    TDuplicates duplicates;
    bool caseSensitive;
    Strs adds;
    Strs expected;  // empty with `raises`
    bool raises;
  };
  // With dupIgnore the spelling added first stays, so "A" wins over the later "a". Case-sensitive
  // order puts "B" (66) before "a" (97), and "b" and "B" no longer clash. Ignoring case, "[" (91)
  // and "_" (95) come before the letters, so letters compare as lower case. Blanks (32) sort
  // before digits, so numbers padded to equal width come out in numeric order.
  const Case cases[] = {
      {dupIgnore, false, {"b", "A", "c", "a", "B"}, {"A", "b", "c"}, false},
      {dupAccept, false, {"b", "a", "b", "c", "b"}, {"a", "b", "b", "b", "c"}, false},
      {dupError, false, {"b", "a", "B"}, {}, true},
      {dupError, true, {"b", "a", "B"}, {"B", "a", "b"}, false},
      {dupIgnore, false, {"      10", "       2", "     100", "       1"},
       {"       1", "       2", "      10", "     100"}, false},
      {dupIgnore, false, {"_x", "a", "Z", "[", "0"}, {"0", "[", "_x", "a", "Z"}, false},
  };
  for (const auto& c : cases) {
    TStringList list;
    list.SetSorted(true);
    list.SetDuplicates(c.duplicates);
    list.SetCaseSensitive(c.caseSensitive);
    // Kept as a callable so that the same adds can run either inside the error check or directly.
    auto addAll = [&] {
      for (const auto& s : c.adds) list.Add(s);
    };
    if (c.raises) {
      EXPECT_EQ(MessageOf<EStringListError>(addAll), "String list does not allow duplicates");
    } else {
      addAll();
      EXPECT_EQ(Lines(list), c.expected);
    }
  }
  // dupIgnore answers the index of the line already there.
  TStringList list;
  list.SetSorted(true);
  list.AddObject("m", P(1));
  list.Add("z");
  // The list was never given a duplicates setting, so this also pins dupIgnore as the default. The
  // second object is dropped along with its line: index 0 still holds P(1).
  EXPECT_EQ(list.AddObject("M", P(2)), 0);
  EXPECT_EQ(list.GetObjects(0), P(1));
  // Duplicates is a rule of sorted lists only.
  TStringList unsorted;
  unsorted.SetDuplicates(dupError);
  unsorted.Add("a");
  EXPECT_NO_THROW(unsorted.Add("a"));
}

TEST(TStringListTest, SortingFindAndCaseSensitivity) {
  TStringList list;
  // The numbers tag each line, so the loop after sorting can tell whether its object moved with
  // it.
  for (auto [s, o] : std::vector<std::pair<std::string, int>>{{"pear", 1}, {"Apple", 2}, {"fig", 3}, {"apple", 4}})
    list.AddObject(s, P(o));
  EXPECT_EQ(list.IndexOf("APPLE"), 1);  // linear, case-insensitive
  list.SetCaseSensitive(true);
  EXPECT_EQ(list.IndexOf("APPLE"), -1);
  EXPECT_EQ(list.IndexOf("apple"), 3);
  list.SetSorted(true);
  EXPECT_EQ(Lines(list), (Strs{"Apple", "apple", "fig", "pear"}));
  for (Integer i = 0; i < list.GetCount(); ++i) {  // objects travel with their lines
    const std::string& s = list.Get(i);
    const int expected = s == "pear" ? 1 : s == "Apple" ? 2 : s == "fig" ? 3 : 4;
    EXPECT_EQ(list.GetObjects(i), P(expected)) << s;
  }
  // On a miss Find still sets the index, to the place where the line would go: "grape" belongs
  // between "fig" at 2 and "pear" at 3, so it gets 3, and "zzz" gets 4, the Count.
  Integer index = -1;
  EXPECT_TRUE(list.Find("fig", index));
  EXPECT_EQ(index, 2);
  EXPECT_FALSE(list.Find("grape", index));
  EXPECT_EQ(index, 3);
  EXPECT_FALSE(list.Find("zzz", index));
  EXPECT_EQ(index, 4);
  EXPECT_EQ(list.IndexOf("FIG"), -1);
  // The lookup on a sorted list depends on its lines being in the order of the current comparison,
  // so a change of case sensitivity must leave them ordered for the new rule.
  list.SetCaseSensitive(false);
  EXPECT_EQ(list.IndexOf("FIG"), 2);
  // A mere prefix of "pear" must not match.
  EXPECT_EQ(list.IndexOf("pea"), -1);
  list.Add("Banana");
  EXPECT_EQ(list.IndexOf("banana"), 2);
  // Turning sorting off lifts the ban on Insert, and "zz" may then stand in front of smaller
  // lines.
  list.SetSorted(false);
  list.Insert(0, "zz");
  EXPECT_EQ(list.Get(0), "zz");
}

// Sorted lists order their lines as CompareText does.
TEST(TextUtils, StringListsSortInCompareTextOrder) {
  TStringList list;
  // "a0" lands before "A1" because the letters compare equal and the digit decides.
  list.SetText("b\n_c\nA1\na0\n[\nZ\n");
  list.SetSorted(true);
  std::string joined;
  for (Integer i = 0; i < list.GetCount(); ++i) joined += list.Get(i) + " ";
  EXPECT_EQ(joined, "[ _c a0 A1 b Z ");
}

TEST(TStringListTest, MoveExchangeAndObjects) {
  TStringList list;
  // Gives a, b, c, d the objects 1 to 4, so after the moves "b" is found at index 3 by its object
  // P(2).
  for (int i = 0; i < 4; ++i) list.AddObject(std::string(1, static_cast<char>('a' + i)), P(i + 1));
  list.Move(0, 3);
  EXPECT_EQ(Lines(list), (Strs{"b", "c", "d", "a"}));
  list.Move(3, 1);
  EXPECT_EQ(Lines(list), (Strs{"b", "a", "c", "d"}));
  list.Exchange(0, 3);
  EXPECT_EQ(Lines(list), (Strs{"d", "a", "c", "b"}));
  EXPECT_EQ(list.GetObjects(0), P(4));
  EXPECT_EQ(list.IndexOfObject(P(2)), 3);
  EXPECT_EQ(list.IndexOfObject(P(9)), -1);
  list.SetObjects(1, P(7));
  list.Put(1, "A");  // keeps the object
  EXPECT_EQ(list.GetObjects(1), P(7));
  list.InsertObject(2, "new", P(8));
  EXPECT_EQ(list.GetObjects(2), P(8));
}

TEST(TStringListTest, ChangeNoticesAreCountedOncePerBatch) {
  struct Case {
    const char* what;
    std::function<void(TStringList&)> op;
    int changing;
    int changed;
  };
  // A batch counts once however deeply it is nested, and only if something changed inside it; an
  // unmatched EndUpdate must not push the count below zero. The last row gets one pair of notices
  // from SetSorted and one from SetText, which has to close its batch even though the second "m"
  // throws.
  const Case cases[] = {
      {"Add", [](TStringList& l) { l.Add("x"); }, 1, 1},
      {"Add three", [](TStringList& l) { l.Add("x"); l.Add("y"); l.Add("z"); }, 3, 3},
      {"batched adds",
       [](TStringList& l) {
         l.BeginUpdate();
         l.Add("x");
         l.BeginUpdate();
         l.Add("y");
         l.EndUpdate();
         l.Delete(0);
         l.EndUpdate();
       },
       1, 1},
      {"empty batch", [](TStringList& l) { l.BeginUpdate(); l.EndUpdate(); }, 0, 0},
      {"stray EndUpdate", [](TStringList& l) { l.EndUpdate(); l.Add("x"); }, 1, 1},
      {"SetText", [](TStringList& l) { l.SetText("a\nb\nc"); }, 1, 1},
      {"CommaText", [](TStringList& l) { l.SetCommaText("a,b"); }, 1, 1},
      {"Assign", [](TStringList& l) { TStringList s; s.Add("q"); s.Add("r"); l.Assign(s); }, 1, 1},
      {"Clear", [](TStringList& l) { l.Clear(); }, 1, 1},
      {"Clear empty", [](TStringList& l) { l.Clear(); l.Clear(); }, 1, 1},
      {"SetValues", [](TStringList& l) { l.SetValues("k", "v"); }, 1, 1},
      {"ignored duplicate",
       [](TStringList& l) {
         l.SetSorted(true);  // sorting announces itself; the ignored line does not
         l.Add("a");
       },
       1, 1},
      {"Sorted reorders", [](TStringList& l) { l.Exchange(0, 1); l.SetSorted(true); }, 2, 2},
      {"failing batch still closes",
       [](TStringList& l) {
         l.SetSorted(true);
         l.SetDuplicates(dupError);
         EXPECT_THROW(l.SetText("m\nm"), EStringListError);
       },
       2, 2},
  };
  for (const auto& c : cases) {
    TStringList list;
    // The two lines go in before the handlers are attached, so they are not counted. They also
    // give Delete, Clear and Exchange something to work on.
    list.Add("a");
    list.Add("b");
    int changing = 0, changed = 0;
    list.SetOnChanging([&](TStringList& sender) {
      EXPECT_EQ(&sender, &list);
      ++changing;
    });
    list.SetOnChange([&](TStringList&) { ++changed; });
    c.op(list);
    EXPECT_EQ(changing, c.changing) << c.what;
    EXPECT_EQ(changed, c.changed) << c.what;
    // An update count left above zero would hold back later notices, so it is checked after the
    // throwing row too.
    EXPECT_EQ(list.GetUpdateCount(), 0) << c.what;
  }
}

TEST(TStringListTest, AssignAddStringsAndEquals) {
  TStringList source;
  source.SetDelimiter(';');
  source.AddObject("b", P(1));
  source.AddObject("a", P(2));
  TStringList target;
  target.Add("old");
  target.Assign(source);
  EXPECT_TRUE(target.Equals(source));
  EXPECT_EQ(target.GetObjects(1), P(2));
  EXPECT_EQ(target.GetDelimiter(), ';');
  // Self-assignment must not clear the lines before copying them.
  target.Assign(target);
  EXPECT_EQ(Lines(target), (Strs{"b", "a"}));

  TStringList sorted;
  sorted.SetSorted(true);
  sorted.SetDuplicates(dupAccept);
  sorted.Add("c");
  sorted.AddStrings(source);
  // Adding a list to itself must stop at the three lines it had at the start, although it grows
  // meanwhile. dupAccept lets the copies in, which gives six.
  sorted.AddStrings(sorted);
  EXPECT_EQ(Lines(sorted), (Strs{"a", "a", "b", "b", "c", "c"}));

  TStringList other;
  SetLines(other, {"b", "A"});
  // The list ignores case by default, but Equals does not, so "A" differs from "a".
  EXPECT_FALSE(other.Equals(source));  // exact comparison
  other.Put(1, "a");
  EXPECT_TRUE(other.Equals(source));
  other.Add("");
  EXPECT_FALSE(other.Equals(source));
}

TEST(TStringListTest, FilesAndStreamsHoldUtf8WithCrLf) {
  // The process id keeps test runs going on at the same time out of each other's directory.
  const auto dir = std::filesystem::temp_directory_path() /
                   ("lists-test-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "lines.txt").string();

  TStringList list;
  SetLines(list, {"\xC4\x8Dokolada", "", "end"});
  list.SaveToFile(file);
  // Binary mode shows the stored bytes without newline translation. The extra parentheses around
  // the first iterator below keep that line from being parsed as a function declaration.
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, "\xC4\x8Dokolada\r\n\r\nend\r\n");

  TStringList loaded;
  loaded.LoadFromFile(file);
  EXPECT_TRUE(loaded.Equals(list));

  // A byte order mark is skipped; loading starts at the stream's position.
  TStringStream stream("skip\xEF\xBB\xBFone\ntwo");
  // Steps past the four bytes of "skip", so the mark stands at the start of what is loaded, not at
  // the start of the stream.
  stream.SetPosition(4);
  loaded.LoadFromStream(stream);
  EXPECT_EQ(Lines(loaded), (Strs{"one", "two"}));

  EXPECT_THROW(loaded.LoadFromFile((dir / "missing" / "x.txt").string()), EFOpenError);
  std::filesystem::remove_all(dir);
}

// ---- a compiled-in resource, read as lines ---------------------------------------

// Found by name and type in any case; its stream reads the bytes in place,
// line by line or in part, and refuses to be written.
TEST(TResourceStreamTest, ReadsTheEmbeddedFixture) {
  const std::string expected = TestDataText("resources/hello.txt");
  // An empty fixture would make the comparisons below prove nothing, so the test stops here.
  ASSERT_FALSE(expected.empty());
  for (auto [name, type] : std::vector<std::pair<std::string, std::string>>{
           {"HELLO", "TXT"}, {"hello", "txt"}, {"Hello", "Txt"}}) {
    const TResourceData* r = FindResource(name, type);
    // Must be fatal, as the next line reads through the pointer.
    ASSERT_NE(r, nullptr) << name;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r->Data), r->Size), expected);
  }
  EXPECT_EQ(FindResource("HELLO", "BMP"), nullptr);
  EXPECT_EQ(FindResource("HELL", "TXT"), nullptr);

  TResourceStream s("hello", "TXT");
  EXPECT_EQ(s.GetSize(), static_cast<Int64>(expected.size()));
  EXPECT_EQ(s.GetMemory(), FindResource("HELLO", "TXT")->Data);  // no copy
  TStringList lines;
  lines.LoadFromStream(s);
  EXPECT_EQ(lines.GetCount(), 2);
  EXPECT_EQ(lines.Get(0), "Hello, resource!");
  // Loading the lines has moved the position, so it is set again: "Hello, " takes 7 bytes, and the
  // next 8 are "resource".
  s.SetPosition(7);
  TMemoryStream copy;
  copy.CopyFrom(s, 8);
  EXPECT_EQ(Contents(copy), "resource");

  const std::string readOnly = "Can't write to a read-only resource stream";
  EXPECT_EQ(MessageOf<EStreamError>([&] { s.Write("x", 1); }), readOnly);
  EXPECT_EQ(MessageOf<EStreamError>([&] { s.SetSize(0); }), readOnly);
  // The constructor itself reports the missing resource, so no stream object comes into being, and
  // the message keeps the name as it was given.
  EXPECT_EQ(MessageOf<EResNotFound>([] { TResourceStream r("NoSuchThing", "TXT"); }),
            "Resource NoSuchThing not found");
}

}  // namespace
