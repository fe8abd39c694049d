// Replays the kept inputs of the formats fuzz target (its seeds and the
// reproducers of faults found, in tests/data/fuzz/formats): the formatters
// and parsers raise only what they document, stay within their output
// bounds, and what they write to be read back reads back.
#include <gtest/gtest.h>

#include "tests/fuzz/FormatsFuzzBody.h"
#include "tests/fuzz/KeptInputs.h"

namespace {

TEST(FormatsFuzzReplay, KeptInputsFormatAndParseAsDocumented) {
  const std::vector<fuzz::TKeptInput> inputs = fuzz::KeptInputs({"formats"});
  ASSERT_GE(inputs.size(), 8u) << "the kept fuzz inputs are missing";
  for (const fuzz::TKeptInput& input : inputs) {
    SCOPED_TRACE(input.name);
    EXPECT_EQ(fuzz::FaultOf(fuzz::FuzzFormats, input.bytes), "");
  }
}

}  // namespace
