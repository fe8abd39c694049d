// The seeds of the image fuzz targets (tests/data/fuzz/bitmap, icon and
// jpeg, whose kept inputs the targets' replay programs run through the
// targets) are valid files that load as what their folder holds.
#include <gtest/gtest.h>

#include <string>

#include "platform/graphics/Bitmaps.h"
#include "platform/graphics/GuiSystem.h"
#include "platform/graphics/Jpeg.h"
#include "platform/io/Streams.h"
#include "tests/fuzz/KeptInputs.h"

namespace {

// Whether a seed loads as what its folder holds.
template <class G>
bool Loads(const std::string& bytes) {
  G g;
  TStringStream s(bytes);
  g.LoadFromStream(s);
  return !g.GetEmpty();
}

TEST(FuzzReplay, KeptImageSeedsLoad) {
  EnsureGuiSystem();
  const struct {
    const char* folder;
    bool (*loads)(const std::string&);
  } targets[] = {
      {"bitmap", Loads<TBitmap>},
      {"icon", Loads<TIcon>},
      {"jpeg", Loads<TJPEGImage>},
  };
  for (const auto& target : targets) {
    const std::vector<fuzz::TKeptInput> seeds = fuzz::KeptSeeds({target.folder});
    EXPECT_GE(seeds.size(), 1u) << "the seeds of " << target.folder << " are missing";
    for (const fuzz::TKeptInput& seed : seeds) {
      SCOPED_TRACE(seed.Label());
      bool loads = false;
      EXPECT_NO_THROW(loads = target.loads(seed.bytes));
      EXPECT_TRUE(loads) << "a seed is empty";
    }
  }
}

}  // namespace
