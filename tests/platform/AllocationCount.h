#pragma once
// What the calling thread has taken from the free store, for tests that show
// the work an operation does grows with its input as it should: counts at
// two sizes ten times apart show linear work where the clock would show only
// how busy the machine was. Blocks count the pieces made, bytes the copying
// (text copied over and over grows the bytes, not the blocks). The program's
// own operator new keeps the counts (tests/platform/AllocationCount.cpp), per
// thread, so that other threads' work never enters them.
#include <gtest/gtest.h>

#include <functional>

namespace testalloc {

struct TCount {
  unsigned long long Blocks = 0;
  unsigned long long Bytes = 0;
};

// What the calling thread has allocated so far.
TCount ThisThread();

// What the calling thread allocates while `work` runs.
inline TCount During(const std::function<void()>& work) {
  const TCount before = ThisThread();
  work();
  const TCount after = ThisThread();
  return {after.Blocks - before.Blocks, after.Bytes - before.Bytes};
}

// Whether `large`, what the same work allocated at ten times the size of
// `small`, is at most 15 times it, in blocks and in bytes: linear work comes
// to about 10, work that grows with the square to about 100.
inline ::testing::AssertionResult TenfoldIsLinear(const TCount& small, const TCount& large) {
  if (large.Blocks < 15 * small.Blocks && large.Bytes < 15 * small.Bytes) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "at the tenfold size " << large.Blocks << " blocks of " << large.Bytes
                                       << " bytes against " << small.Blocks << " blocks of " << small.Bytes;
}

}  // namespace testalloc
