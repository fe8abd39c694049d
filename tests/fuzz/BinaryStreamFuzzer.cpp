// libFuzzer target: untrusted bytes as a binary component stream.
#include <cstdio>
#include <cstdlib>

#include "tests/fuzz/FuzzBodies.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string fault = fuzz::FuzzBinary(data, size);
  if (!fault.empty()) {
    std::fprintf(stderr, "FAULT: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
