// libFuzzer target: untrusted bytes as a bitmap (.bmp) file.
#include <cstdio>
#include <cstdlib>

#include "tests/fuzz/ImageFuzzBodies.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string fault = fuzz::FuzzBitmap(data, size);
  if (!fault.empty()) {
    std::fprintf(stderr, "FAULT: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
