// The seeds of the settings file fuzz target (tests/data/fuzz/settings-file,
// whose kept inputs fuzz_settings_file_replay runs through the target) are
// settings files as the program writes them, with values in every section:
// read and written back, they leave values behind.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/fuzz/KeptInputs.h"
#include "tests/fuzz/SettingsFuzzBody.h"
#include "tests/report/preview/toolbars/SettingsTestSupport.h"

namespace {

class SettingsFileFuzzReplay : public settingstest::ConfigFolderTest {};

TEST_F(SettingsFileFuzzReplay, KeptSeedsHoldValues) {
  const std::vector<fuzz::TKeptInput> seeds = fuzz::KeptSeeds({"settings-file"});
  ASSERT_GE(seeds.size(), 3u) << "the fuzz seeds are missing";
  std::filesystem::create_directories(ConfigDir());
  const auto body = [this](const uint8_t* aData, size_t aSize) {
    return fuzz::FuzzSettingsFile(aData, aSize, ConfigDir());
  };
  for (const fuzz::TKeptInput& seed : seeds) {
    SCOPED_TRACE(seed.name);
    EXPECT_EQ(fuzz::FaultOf(body, seed.bytes), "");
    EXPECT_FALSE(fuzz::WrittenValues(TMemIniFile(ConfigDir() + "fuzz.ini").GetText()).empty()) << "a seed without values";
  }
}

}  // namespace
