// libFuzzer target: untrusted bytes as an icon (.ico) file.
#include <cstdio>
#include <cstdlib>

#include "tests/fuzz/ImageFuzzBodies.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string fault = fuzz::FuzzIcon(data, size);
  if (!fault.empty()) {
    std::fprintf(stderr, "FAULT: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
