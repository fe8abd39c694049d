// Replays the kept inputs of the rich-text fuzz target (its seeds and the
// reproducers of faults found, in tests/data/fuzz/rich-text): each loads or
// is refused with ERichTextError, and what loads writes back as RTF that
// reads as the same document. The seeds load: RTF with formats, code pages,
// pictures and skipped destinations, and plain text.
#include <gtest/gtest.h>

#include "tests/fuzz/KeptInputs.h"
#include "tests/fuzz/RichTextFuzzBody.h"

namespace {

TEST(RichTextFuzzReplay, KeptInputsReadWriteAndReadAlike) {
  const std::vector<fuzz::TKeptInput> inputs = fuzz::KeptInputs({"rich-text"});
  ASSERT_GE(inputs.size(), 5u) << "the kept fuzz inputs are missing";
  for (const fuzz::TKeptInput& input : inputs) {
    SCOPED_TRACE(input.Label());
    EXPECT_EQ(fuzz::FaultOf(fuzz::FuzzRichText, input.bytes), "");
    if (input.IsSeed()) {
      TRichTextDocument document;
      EXPECT_NO_THROW(document.LoadFromBytes(input.bytes)) << "a seed that does not load";
      EXPECT_GT(document.GetTextLength(), 0) << "a seed without text";
    }
  }
}

}  // namespace
