// The seeds of the rich-text fuzz target (tests/data/fuzz/rich-text, whose
// kept inputs fuzz_rich_text_replay runs through the target) load as
// documents with text: RTF with formats, code pages, pictures and skipped
// destinations, and plain text.
#include <gtest/gtest.h>

#include "platform/richtext/RichText.h"
#include "tests/fuzz/KeptInputs.h"

namespace {

TEST(RichTextFuzzReplay, KeptSeedsLoadWithText) {
  const std::vector<fuzz::TKeptInput> seeds = fuzz::KeptSeeds({"rich-text"});
  ASSERT_GE(seeds.size(), 5u) << "the fuzz seeds are missing";
  for (const fuzz::TKeptInput& seed : seeds) {
    SCOPED_TRACE(seed.Label());
    TRichTextDocument document;
    EXPECT_NO_THROW(document.LoadFromBytes(seed.bytes)) << "a seed that does not load";
    EXPECT_GT(document.GetTextLength(), 0) << "a seed without text";
  }
}

}  // namespace
