// libFuzzer target: untrusted bytes as a rich-text document (RTF or plain
// text), written back and read again.
#include <cstdio>
#include <cstdlib>

#include "tests/fuzz/RichTextFuzzBody.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string fault = fuzz::FuzzRichText(data, size);
  if (!fault.empty()) {
    std::fprintf(stderr, "FAULT: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
