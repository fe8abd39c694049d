// libFuzzer target: a PDF417 or MaxiCode symbol with settings and Code from
// untrusted bytes, encoded, laid out and rendered, its encoding checked.
#include <cstdio>
#include <cstdlib>

#include "tests/fuzz/BarCode2DFuzzBody.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string fault = fuzz::FuzzBarCode2D(data, size);
  if (!fault.empty()) {
    std::fprintf(stderr, "FAULT: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
