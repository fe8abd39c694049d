// libFuzzer target: untrusted bytes as a binary component stream read with
// the engine's report, band, printable and page classes registered.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "tests/fuzz/EngineFuzzBodies.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string fault = fuzz::FuzzReportStream(data, size);
  // The in-memory pipelines report a misuse (a bookmark freed twice, one
  // gone to after it was freed) to the test framework, outside any test.
  if (fault.empty() && ::testing::UnitTest::GetInstance()->ad_hoc_test_result().Failed())
    fault = "an in-memory pipeline reported a misuse (above)";
  if (!fault.empty()) {
    std::fprintf(stderr, "FAULT: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
