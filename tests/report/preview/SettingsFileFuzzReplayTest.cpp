// Replays the kept inputs of the settings file fuzz target (its seeds and
// the reproducers of faults found, in tests/data/fuzz/settings-file): each
// reads as an ini file, by the settings storage and by the keyed store, and
// what is read writes back and reads again alike. The seeds are settings
// files as the program writes them, with values in every section.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/fuzz/KeptInputs.h"
#include "tests/fuzz/SettingsFuzzBody.h"
#include "tests/report/preview/SettingsTestSupport.h"

namespace {

class SettingsFileFuzzReplay : public settingstest::ConfigFolderTest {};

TEST_F(SettingsFileFuzzReplay, KeptInputsReadAndWriteBackAlike) {
  const std::vector<fuzz::TKeptInput> inputs = fuzz::KeptInputs({"settings-file"});
  ASSERT_GE(inputs.size(), 3u) << "the kept fuzz inputs are missing";
  std::filesystem::create_directories(ConfigDir());
  const auto body = [this](const uint8_t* aData, size_t aSize) {
    return fuzz::FuzzSettingsFile(aData, aSize, ConfigDir());
  };
  for (const fuzz::TKeptInput& input : inputs) {
    SCOPED_TRACE(input.name);
    EXPECT_EQ(fuzz::FaultOf(body, input.bytes), "");
    if (input.IsSeed()) {
      EXPECT_FALSE(fuzz::WrittenValues(TMemIniFile(ConfigDir() + "fuzz.ini").GetText()).empty()) << "a seed without values";
    }
  }
}

}  // namespace
