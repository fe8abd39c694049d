#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "platform/rtti/PointerList.h"

namespace {

using TList = TPointerList<int>;

// The list against a plain vector doing the same, through additions and
// removals in a random order that grow it past its index, shrink it to a
// few entries and grow it again.
TEST(PointerList, KeepsOrderAndMembershipOfAPlainList) {
  std::vector<int> values(300);
  std::vector<int*> model;
  TList list;
  std::mt19937 random(66);
  auto check = [&](int aStep) {
    ASSERT_EQ(list.Count(), model.size()) << aStep;
    ASSERT_EQ(list.Back(), model.empty() ? nullptr : model.back()) << aStep;
    ASSERT_EQ(list.Items(), model) << aStep;
  };
  int step = 0;
  for (const size_t target : {200u, 3u, 120u, 0u, 40u}) {
    while (model.size() != target) {
      int* value = &values[random() % values.size()];
      const bool listed = std::find(model.begin(), model.end(), value) != model.end();
      ASSERT_EQ(list.Contains(value), listed) << step;
      if (model.size() < target) {
        ASSERT_EQ(list.Add(value), !listed) << step;
        if (!listed) model.push_back(value);
      } else {
        ASSERT_EQ(list.Remove(value), listed) << step;
        std::erase(model, value);
      }
      if (++step % 37 == 0) check(step);
      if (step % 101 == 0 && !model.empty()) ASSERT_EQ(list.At(model.size() / 2), model[model.size() / 2]);
    }
    check(step);
  }
  EXPECT_FALSE(list.Add(nullptr));
  EXPECT_FALSE(list.Remove(nullptr));
  std::vector<int*> reversed(model.rbegin(), model.rend());
  list.Reorder(reversed);
  EXPECT_EQ(list.Items(), reversed);
  EXPECT_TRUE(list.Contains(reversed.front()));
  list.Clear();
  EXPECT_TRUE(list.Empty());
  EXPECT_FALSE(list.Contains(reversed.front()));
}

// Entries looked at per entry while a list of n entries is filled, searched
// and emptied (last added first removed, and in the order added).
TEST(PointerList, LooksAtAboutOneEntryPerOperationHoweverLongTheList) {
  auto perEntry = [](int aEntries, bool aFirstOut) {
    std::vector<int> values(static_cast<size_t>(aEntries));
    TList list;
    const uint64_t before = TList::Visits();
    for (int& value : values) list.Add(&value);
    for (int& value : values) EXPECT_TRUE(list.Contains(&value));
    if (aFirstOut)
      for (int& value : values) list.Remove(&value);
    else
      while (!list.Empty()) list.Remove(list.Back());
    return static_cast<double>(TList::Visits() - before) / aEntries;
  };
  for (bool firstOut : {false, true}) {
    const double small = perEntry(100, firstOut), large = perEntry(1000, firstOut);
    EXPECT_LT(large, 1.2 * small) << "first out " << firstOut << ": " << large << " against " << small;
  }
}

}  // namespace
