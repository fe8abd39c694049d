// Replays the kept inputs of the language module fuzz target (its seeds and
// the reproducers of faults found, in tests/data/fuzz/language-module): damage
// may only raise EFolianError, and a module that parses holds clean strings
// that parse again alike when written back. Every seed is a valid module.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "tests/fuzz/LanguageModuleFuzzBody.h"
#include "tests/TestData.h"

namespace {

namespace fs = std::filesystem;

TEST(LanguageModuleFuzzReplay, KeptInputsParseCleanlyOrRaise) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(fs::path(FOLIAN_TEST_DATA) / "fuzz" / "language-module"))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  ASSERT_GE(files.size(), 3u) << "the kept fuzz inputs are missing";
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string fault;
    try {
      fault = fuzz::FuzzLanguageModule(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    } catch (...) {
      fault = "exception outside the Exception hierarchy";
    }
    EXPECT_EQ(fault, "");
    if (file.filename().string().rfind("seed-", 0) == 0) {
      std::unique_ptr<TppLanguageModule> module;
      EXPECT_NO_THROW(module = TppLanguageModule::Parse(bytes));
      ASSERT_NE(module, nullptr);
      EXPECT_GT(module->GetCount(), 0);
    }
  }
}

}  // namespace
