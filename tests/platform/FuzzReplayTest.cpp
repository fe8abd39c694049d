// Replays the kept inputs of the stream fuzz targets (their seeds and the
// reproducers of faults found, in tests/data/fuzz) through both target
// bodies: bad input may only raise Exception-derived errors, nothing may
// leak, and what one converter accepts the others must take back unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

#include "tests/fuzz/FuzzBodies.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> KeptInputs() {
  std::vector<fs::path> files;
  for (const char* folder : {"binary", "text"})
    for (const auto& entry : fs::directory_iterator(fs::path(FOLIAN_TEST_DATA) / "fuzz" / folder))
      if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

std::string Load(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(FuzzReplay, KeptInputsRaiseOnlyStreamErrorsAndLeakNothing) {
  RegisterTestComponents();
  const int live = LiveTestComponents();
  const std::vector<fs::path> files = KeptInputs();
  ASSERT_GE(files.size(), 10u) << "the kept fuzz inputs are missing";

  using Body = std::string (*)(const uint8_t*, size_t);
  const std::pair<const char*, Body> bodies[] = {{"binary", fuzz::FuzzBinary}, {"text", fuzz::FuzzText}};
  for (const fs::path& file : files) {
    const std::string bytes = Load(file);
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    for (const auto& [kind, body] : bodies) {
      std::string fault;
      try {
        fault = body(data, bytes.size());
      } catch (const std::exception& e) {
        fault = std::string("exception outside the Exception hierarchy: ") + e.what();
      } catch (...) {
        fault = "exception outside the Exception hierarchy";
      }
      EXPECT_EQ(fault, "") << file.parent_path().filename().string() << "/" << file.filename().string()
                           << " read as " << kind;
    }
  }
  EXPECT_EQ(LiveTestComponents(), live) << "components leaked";
}

}  // namespace
