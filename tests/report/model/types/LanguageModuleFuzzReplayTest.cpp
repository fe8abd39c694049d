// The seeds of the language module fuzz target (tests/data/fuzz/language-
// module, whose kept inputs fuzz_language_module_replay runs through the
// target) are valid modules that parse and hold strings.
#include <gtest/gtest.h>

#include <memory>

#include "report/model/types/ppUtilsStrings.h"
#include "tests/fuzz/KeptInputs.h"

namespace {

TEST(LanguageModuleFuzzReplay, KeptSeedsParse) {
  const std::vector<fuzz::TKeptInput> seeds = fuzz::KeptSeeds({"language-module"});
  ASSERT_GE(seeds.size(), 3u) << "the fuzz seeds are missing";
  for (const fuzz::TKeptInput& seed : seeds) {
    SCOPED_TRACE(seed.name);
    std::unique_ptr<TppLanguageModule> module;
    EXPECT_NO_THROW(module = TppLanguageModule::Parse(seed.bytes));
    ASSERT_NE(module, nullptr);
    EXPECT_GT(module->GetCount(), 0);
  }
}

}  // namespace
