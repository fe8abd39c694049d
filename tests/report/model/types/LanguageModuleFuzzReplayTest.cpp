// Replays the kept inputs of the language module fuzz target (its seeds and
// the reproducers of faults found, in tests/data/fuzz/language-module): damage
// may only raise EFolianError, and a module that parses holds clean strings
// that parse again alike when written back. Every seed is a valid module.
#include <gtest/gtest.h>

#include <memory>

#include "tests/fuzz/KeptInputs.h"
#include "tests/fuzz/LanguageModuleFuzzBody.h"

namespace {

TEST(LanguageModuleFuzzReplay, KeptInputsParseCleanlyOrRaise) {
  const std::vector<fuzz::TKeptInput> inputs = fuzz::KeptInputs({"language-module"});
  ASSERT_GE(inputs.size(), 3u) << "the kept fuzz inputs are missing";
  for (const fuzz::TKeptInput& input : inputs) {
    SCOPED_TRACE(input.name);
    EXPECT_EQ(fuzz::FaultOf(fuzz::FuzzLanguageModule, input.bytes), "");
    if (input.IsSeed()) {
      std::unique_ptr<TppLanguageModule> module;
      EXPECT_NO_THROW(module = TppLanguageModule::Parse(input.bytes));
      ASSERT_NE(module, nullptr);
      EXPECT_GT(module->GetCount(), 0);
    }
  }
}

}  // namespace
