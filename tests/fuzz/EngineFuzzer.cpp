// libFuzzer target: untrusted bytes as a layout in text form, printed by the
// whole engine to the PDF, text, report text and archive devices.
#include <cstdio>
#include <cstdlib>

#include "tests/fuzz/EngineFuzzBodies.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Fonts and images need the GUI system, which needs no display here.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string fault = fuzz::FuzzEngine(data, size);
  if (!fault.empty()) {
    std::fprintf(stderr, "FAULT: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
