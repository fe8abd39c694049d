// The program's operator new and delete, over malloc and free as the
// library's own are, counting each thread's allocations (see
// tests/platform/AllocationCount.h). Deletion is replaced too, so that
// every block goes back the way it came (the sanitizers check that).
#include "tests/platform/AllocationCount.h"

#include <cstdlib>
#include <new>

namespace {
// Constant-initialised: safe to touch while a thread starts or ends.
thread_local unsigned long long tBlocks = 0;
thread_local unsigned long long tBytes = 0;

void* Allocate(std::size_t n) {
  ++tBlocks;
  tBytes += n;
  return std::malloc(n == 0 ? 1 : n);
}
}  // namespace

namespace testalloc {
TCount ThisThread() { return {tBlocks, tBytes}; }
}  // namespace testalloc

void* operator new(std::size_t n) {
  if (void* p = Allocate(n)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return ::operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
