#pragma once
// How many blocks the calling thread has taken from the free store, for tests
// that show the work an operation does grows with its input as it should: a
// count at two sizes ten times apart shows linear work where the clock would
// show only how busy the machine was. The count is kept by the program's own
// operator new (tests/platform/AllocationCount.cpp), per thread, so that
// other threads' work never enters it.
#include <functional>

namespace testalloc {

// The blocks the calling thread has allocated so far.
unsigned long long ThisThread();

// The blocks the calling thread allocates while `work` runs.
inline unsigned long long During(const std::function<void()>& work) {
  const unsigned long long before = ThisThread();
  work();
  return ThisThread() - before;
}

}  // namespace testalloc
