// libFuzzer target: untrusted bytes as a language module file.
#include <cstdio>
#include <cstdlib>

#include "tests/fuzz/LanguageModuleFuzzBody.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string fault = fuzz::FuzzLanguageModule(data, size);
  if (!fault.empty()) {
    std::fprintf(stderr, "FAULT: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
