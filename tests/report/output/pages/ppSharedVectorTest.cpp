// TppSharedVector: versions made by push_back and Set from a common one
// never change each other, at sizes on both sides of every block boundary.
#include "report/output/pages/ppSharedVector.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

template <class V>
std::vector<int> Items(const V& aVector) {
  std::vector<int> items;
  for (int item : aVector) items.push_back(item);
  EXPECT_EQ(items.size(), aVector.size());
  for (size_t i = 0; i < aVector.size(); ++i) EXPECT_EQ(aVector[i], items[i]) << i;
  return items;
}

TEST(SharedVector, VersionsKeepTheirElements) {
  for (size_t size : {0u, 1u, 31u, 32u, 33u, 64u, 1023u, 1024u, 1025u, 1056u, 33000u, 33825u}) {
    SCOPED_TRACE(size);
    TppSharedVector<int> vector;
    std::vector<int> expected;
    for (size_t i = 0; i < size; ++i) {
      vector.push_back(static_cast<int>(i));
      expected.push_back(static_cast<int>(i));
    }
    ASSERT_EQ(Items(vector), expected);
    // Two versions from the same one: one grows, one changes in place.
    TppSharedVector<int> grown = vector;
    for (int i = 0; i < 40; ++i) grown.push_back(-i);
    TppSharedVector<int> changed = vector;
    std::vector<int> changedItems = expected;
    for (size_t at : {size_t{0}, size / 3, size / 2, size - 1})
      if (at < size) {
        changed.Set(at, -7);
        changedItems[at] = -7;
      }
    EXPECT_EQ(Items(vector), expected) << "the common version";
    EXPECT_EQ(Items(changed), changedItems);
    std::vector<int> grownItems = expected;
    for (int i = 0; i < 40; ++i) grownItems.push_back(-i);
    EXPECT_EQ(Items(grown), grownItems);
  }
}

}  // namespace
