// Replays the kept inputs of the engine's fuzz targets (their seeds and the
// reproducers of faults found, in tests/data/fuzz/engine and
// tests/data/fuzz/report-stream): a layout prints to the four file devices or
// raises a stream error, a report or page stream reads and writes back alike
// or raises one, and no pipeline keeps a bookmark. Every layout seed reads,
// and every stream seed reads as a report or a page.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/fuzz/EngineFuzzBodies.h"
#include "tests/TestData.h"

namespace {

namespace fs = std::filesystem;

using Body = std::string (*)(const uint8_t*, size_t);

std::vector<fs::path> KeptInputs(const char* aFolder) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(fs::path(FOLIAN_TEST_DATA) / "fuzz" / aFolder))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

bool IsSeed(const fs::path& aFile) { return aFile.filename().string().rfind("seed-", 0) == 0; }

// Whether a seed is what its folder holds: a layout the form reads, or a
// stream of a report or a page.
bool LayoutReads(const std::string& aBytes) {
  fuzz::TEngineFuzzForm form;
  ReadLayoutWithPipelines(aBytes, form.pipelines)->Free();
  return true;
}

bool StreamReads(const std::string& aBytes) {
  std::string error;
  TComponentPtr<TComponent> root = fuzz::ReadStreamed(aBytes, error);
  if (!root) ADD_FAILURE() << error;
  return dynamic_cast<TppReport*>(root.get()) || dynamic_cast<TppPage*>(root.get());
}

TEST(EngineFuzzReplay, KeptInputsPrintOrRaiseStreamErrors) {
  const struct {
    const char* folder;
    Body body;
    bool (*seedReads)(const std::string&);
  } targets[] = {
      {"engine", fuzz::FuzzEngine, LayoutReads},
      {"report-stream", fuzz::FuzzReportStream, StreamReads},
  };
  for (const auto& target : targets) {
    const std::vector<fs::path> files = KeptInputs(target.folder);
    EXPECT_GE(files.size(), 5u) << "the kept inputs of " << target.folder << " are missing";
    for (const fs::path& file : files) {
      SCOPED_TRACE(std::string(target.folder) + "/" + file.filename().string());
      const std::string bytes = TestDataText("fuzz/" + std::string(target.folder) + "/" + file.filename().string());
      std::string fault;
      try {
        fault = target.body(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
      } catch (const std::exception& e) {
        fault = std::string("exception outside the Exception hierarchy: ") + e.what();
      } catch (...) {
        fault = "exception outside the Exception hierarchy";
      }
      EXPECT_EQ(fault, "");
      if (IsSeed(file)) {
        bool reads = false;
        EXPECT_NO_THROW(reads = target.seedReads(bytes));
        EXPECT_TRUE(reads) << "a seed is not what its folder holds";
      }
    }
  }
}

}  // namespace
