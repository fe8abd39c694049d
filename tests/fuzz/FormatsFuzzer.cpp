// libFuzzer target: untrusted format and value texts for the number,
// currency, date and time formatters and parsers, edit masks and display
// formats.
#include <cstdio>
#include <cstdlib>

#include "tests/fuzz/FormatsFuzzBody.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string fault = fuzz::FuzzFormats(data, size);
  if (!fault.empty()) {
    std::fprintf(stderr, "FAULT: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
