/*
 * Points the environment variable at a subfolder of a new temporary folder, so settings code that
 * looks the variable up reads and writes there. ConfigDir and SettingsFile ask for the variable on
 * every call and so follow a later SetConfigHome, while Folder keeps naming the temporary root
 * that TearDown deletes. A derived fixture calls this SetUp before its own steps and this TearDown
 * after them.
 */
#pragma once
// A fresh configuration folder ($XDG_CONFIG_HOME) for each settings test,
// removed afterwards; the variable is put back as it was.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace settingstest {

class ConfigFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "settings-test-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so folder_ can take the name only afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    if (const char* v = std::getenv("XDG_CONFIG_HOME")) saved_ = v;
    SetConfigHome(folder_ + "/config");
  }
  void TearDown() override {
    if (saved_) setenv("XDG_CONFIG_HOME", saved_->c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
    std::filesystem::remove_all(folder_);
  }

  static void SetConfigHome(const std::string& dir) { setenv("XDG_CONFIG_HOME", dir.c_str(), 1); }
  const std::string& Folder() const { return folder_; }
  // The configuration folder in force, ending in "/".
  static std::string ConfigDir() { return std::string(std::getenv("XDG_CONFIG_HOME")) + "/"; }
  static std::string SettingsFile() { return ConfigDir() + "Folian.ini"; }

  static std::string Read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void Write(const std::string& name, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(name).parent_path());
    std::ofstream(name, std::ios::binary) << text;
  }

 private:
  std::string folder_;
  std::optional<std::string> saved_;
};

}  // namespace settingstest
