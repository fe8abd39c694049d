// Replays the kept inputs of the stream and image fuzz targets (their seeds
// and the reproducers of faults found, in tests/data/fuzz): the stream inputs
// through both stream bodies, every image input through its target's body.
// Bad input may only raise Exception-derived errors, nothing may leak, and
// what one converter accepts the others must take back unchanged; images
// that load must save and load again alike. Every seed of an image file
// is a valid file that loads.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/graphics/GuiSystem.h"
#include "tests/fuzz/FuzzBodies.h"
#include "tests/fuzz/ImageFuzzBodies.h"
#include "tests/fuzz/KeptInputs.h"

namespace {

using Body = std::string (*)(const uint8_t*, size_t);
using fuzz::FaultOf;

TEST(FuzzReplay, KeptInputsRaiseOnlyStreamErrorsAndLeakNothing) {
  RegisterTestComponents();
  const int live = LiveTestComponents();
  const std::vector<fuzz::TKeptInput> inputs = fuzz::KeptInputs({"binary", "text"});
  ASSERT_GE(inputs.size(), 10u) << "the kept fuzz inputs are missing";

  const std::pair<const char*, Body> bodies[] = {{"binary", fuzz::FuzzBinary}, {"text", fuzz::FuzzText}};
  for (const fuzz::TKeptInput& input : inputs) {
    for (const auto& [kind, body] : bodies)
      EXPECT_EQ(FaultOf(body, input.bytes), "") << input.Label() << " read as " << kind;
  }
  EXPECT_EQ(LiveTestComponents(), live) << "components leaked";
}

// Whether a seed loads as what its folder holds.
template <class G>
bool Loads(const std::string& bytes) {
  G g;
  TStringStream s(bytes);
  g.LoadFromStream(s);
  return !g.GetEmpty();
}

TEST(FuzzReplay, KeptImageInputsLoadSaveAndLoadAgainAlike) {
  EnsureGuiSystem();
  const struct {
    const char* folder;
    Body body;
    bool (*seedLoads)(const std::string&);
  } targets[] = {
      {"bitmap", fuzz::FuzzBitmap, Loads<TBitmap>},
      {"icon", fuzz::FuzzIcon, Loads<TIcon>},
      {"jpeg", fuzz::FuzzJpeg, Loads<TJPEGImage>},
      {"picture-data", fuzz::FuzzPictureData, nullptr},
  };
  for (const auto& target : targets) {
    const std::vector<fuzz::TKeptInput> inputs = fuzz::KeptInputs({target.folder});
    EXPECT_GE(inputs.size(), 3u) << "the kept inputs of " << target.folder << " are missing";
    for (const fuzz::TKeptInput& input : inputs) {
      SCOPED_TRACE(input.Label());
      EXPECT_EQ(FaultOf(target.body, input.bytes), "");
      if (target.seedLoads && input.IsSeed()) {
        bool loads = false;
        EXPECT_NO_THROW(loads = target.seedLoads(input.bytes));
        EXPECT_TRUE(loads) << "a seed is empty";
      }
    }
  }
}

}  // namespace
