// Replays the kept inputs of the settings file fuzz target (its seeds and
// the reproducers of faults found, in tests/data/fuzz/settings-file): each
// reads as an ini file, by the settings storage and by the keyed store, and
// what is read writes back and reads again alike. The seeds are settings
// files as the program writes them, with values in every section.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "tests/TestData.h"
#include "tests/fuzz/SettingsFuzzBody.h"
#include "tests/report/preview/SettingsTestSupport.h"

namespace {

namespace fs = std::filesystem;

class SettingsFileFuzzReplay : public settingstest::ConfigFolderTest {};

TEST_F(SettingsFileFuzzReplay, KeptInputsReadAndWriteBackAlike) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(fs::path(FOLIAN_TEST_DATA) / "fuzz" / "settings-file"))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  ASSERT_GE(files.size(), 3u) << "the kept fuzz inputs are missing";
  fs::create_directories(ConfigDir());
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    const std::string bytes = Read(file.string());
    std::string fault;
    try {
      fault = fuzz::FuzzSettingsFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), ConfigDir());
    } catch (...) {
      fault = "exception outside the Exception hierarchy";
    }
    EXPECT_EQ(fault, "");
    if (file.filename().string().rfind("seed-", 0) == 0) {
      EXPECT_FALSE(fuzz::WrittenValues(TMemIniFile(ConfigDir() + "fuzz.ini").GetText()).empty()) << "a seed without values";
    }
  }
}

}  // namespace
