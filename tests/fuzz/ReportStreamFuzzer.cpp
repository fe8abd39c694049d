// libFuzzer target: untrusted bytes as a binary component stream read with
// the engine's report, band, printable and page classes registered.
#include <cstdio>
#include <cstdlib>

#include "tests/fuzz/EngineFuzzBodies.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string fault = fuzz::FuzzReportStream(data, size);
  if (!fault.empty()) {
    std::fprintf(stderr, "FAULT: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
