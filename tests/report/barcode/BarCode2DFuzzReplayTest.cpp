// The seeds of the 2D barcode fuzz target (tests/data/fuzz/barcode-2d, whose
// kept inputs fuzz_barcode_2d_replay runs through the target) set up
// symbols whose Code is accepted: text, digits, bytes, the escapes, fixed
// columns and rows, every MaxiCode mode.
#include <gtest/gtest.h>

#include "tests/fuzz/BarCode2DFuzzBody.h"
#include "tests/fuzz/KeptInputs.h"

namespace {

TEST(BarCode2DFuzzReplay, KeptSeedsCodeIsAccepted) {
  const std::vector<fuzz::TKeptInput> seeds = fuzz::KeptSeeds({"barcode-2d"});
  ASSERT_GE(seeds.size(), 10u) << "the fuzz seeds are missing";
  for (const fuzz::TKeptInput& seed : seeds) {
    SCOPED_TRACE(seed.Label());
    bool codeKept = false;
    const auto body = [&](const uint8_t* aData, size_t aSize) { return fuzz::FuzzBarCode2D(aData, aSize, &codeKept); };
    EXPECT_EQ(fuzz::FaultOf(body, seed.bytes), "");
    EXPECT_TRUE(codeKept) << "a seed whose Code is refused";
  }
}

}  // namespace
