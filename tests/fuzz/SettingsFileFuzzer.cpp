// libFuzzer target: untrusted bytes as a settings file, read as an ini file,
// by the settings storage and by the keyed store.
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/fuzz/SettingsFuzzBody.h"

namespace {

// A configuration folder of this run's own, in memory where the machine has
// such a folder: every input is written and saved there.
std::string& Folder() {
  static std::string folder;
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path().string();
  std::string pattern = base + "/settings-fuzz-XXXXXX";
  if (!::mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    std::abort();
  }
  Folder() = pattern + "/";
  std::atexit([] { std::filesystem::remove_all(Folder()); });
  ::setenv("XDG_CONFIG_HOME", pattern.c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string fault = fuzz::FuzzSettingsFile(data, size, Folder());
  if (!fault.empty()) {
    std::fprintf(stderr, "FAULT: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
