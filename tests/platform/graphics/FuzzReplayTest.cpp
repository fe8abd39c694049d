// Replays the kept inputs of the stream and image fuzz targets (their seeds
// and the reproducers of faults found, in tests/data/fuzz): the stream inputs
// through both stream bodies, every image input through its target's body.
// Bad input may only raise Exception-derived errors, nothing may leak, and
// what one converter accepts the others must take back unchanged; images
// that load must save and load again alike. Every seed of an image file
// is a valid file that loads.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

#include "platform/graphics/GuiSystem.h"
#include "tests/fuzz/FuzzBodies.h"
#include "tests/fuzz/ImageFuzzBodies.h"
#include "tests/TestData.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> KeptInputs(std::initializer_list<const char*> folders) {
  std::vector<fs::path> files;
  for (const char* folder : folders)
    for (const auto& entry : fs::directory_iterator(fs::path(FOLIAN_TEST_DATA) / "fuzz" / folder))
      if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

std::string Load(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

using Body = std::string (*)(const uint8_t*, size_t);

// The fault a body reports for the bytes; an exception outside the
// Exception hierarchy is one too.
std::string FaultOf(Body body, const std::string& bytes) {
  try {
    return body(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  } catch (const std::exception& e) {
    return std::string("exception outside the Exception hierarchy: ") + e.what();
  } catch (...) {
    return "exception outside the Exception hierarchy";
  }
}

TEST(FuzzReplay, KeptInputsRaiseOnlyStreamErrorsAndLeakNothing) {
  RegisterTestComponents();
  const int live = LiveTestComponents();
  const std::vector<fs::path> files = KeptInputs({"binary", "text"});
  ASSERT_GE(files.size(), 10u) << "the kept fuzz inputs are missing";

  const std::pair<const char*, Body> bodies[] = {{"binary", fuzz::FuzzBinary}, {"text", fuzz::FuzzText}};
  for (const fs::path& file : files) {
    const std::string bytes = Load(file);
    for (const auto& [kind, body] : bodies)
      EXPECT_EQ(FaultOf(body, bytes), "") << file.parent_path().filename().string() << "/" << file.filename().string()
                                      << " read as " << kind;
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
    const std::vector<fs::path> files = KeptInputs({target.folder});
    EXPECT_GE(files.size(), 3u) << "the kept inputs of " << target.folder << " are missing";
    for (const fs::path& file : files) {
      SCOPED_TRACE(std::string(target.folder) + "/" + file.filename().string());
      const std::string bytes = Load(file);
      EXPECT_EQ(FaultOf(target.body, bytes), "");
      if (target.seedLoads && file.filename().string().rfind("seed-", 0) == 0) {
        bool loads = false;
        EXPECT_NO_THROW(loads = target.seedLoads(bytes));
        EXPECT_TRUE(loads) << "a seed is empty";
      }
    }
  }
}

}  // namespace
