// Replays the kept inputs of the 2D barcode fuzz target (its seeds and the
// reproducers of faults found, in tests/data/fuzz/barcode-2d): each sets up
// a PDF417 or MaxiCode symbol whose encoding keeps its invariants, or is
// refused with E2DBarcodeError. The seeds' Code is accepted: text, digits,
// bytes, the escapes, fixed columns and rows, every MaxiCode mode.
#include <gtest/gtest.h>

#include "tests/fuzz/BarCode2DFuzzBody.h"
#include "tests/fuzz/KeptInputs.h"

namespace {

TEST(BarCode2DFuzzReplay, KeptInputsKeepTheEncodingsInvariants) {
  const std::vector<fuzz::TKeptInput> inputs = fuzz::KeptInputs({"barcode-2d"});
  ASSERT_GE(inputs.size(), 10u) << "the kept fuzz inputs are missing";
  for (const fuzz::TKeptInput& input : inputs) {
    SCOPED_TRACE(input.Label());
    bool codeKept = false;
    const auto body = [&](const uint8_t* aData, size_t aSize) { return fuzz::FuzzBarCode2D(aData, aSize, &codeKept); };
    EXPECT_EQ(fuzz::FaultOf(body, input.bytes), "");
    if (input.IsSeed()) {
      EXPECT_TRUE(codeKept) << "a seed whose Code is refused";
    }
  }
}

}  // namespace
