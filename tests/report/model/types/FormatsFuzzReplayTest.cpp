// Replays the kept inputs of the formats fuzz target (its seeds and the
// reproducers of faults found, in tests/data/fuzz/formats): the formatters
// and parsers raise only what they document, stay within their output
// bounds, and what they write to be read back reads back.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "tests/fuzz/FormatsFuzzBody.h"
#include "tests/TestData.h"

namespace {

namespace fs = std::filesystem;

TEST(FormatsFuzzReplay, KeptInputsFormatAndParseAsDocumented) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(fs::path(FOLIAN_TEST_DATA) / "fuzz" / "formats"))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  ASSERT_GE(files.size(), 8u) << "the kept fuzz inputs are missing";
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string fault;
    try {
      fault = fuzz::FuzzFormats(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    } catch (const std::exception& e) {
      fault = std::string("exception outside the Exception hierarchy: ") + e.what();
    } catch (...) {
      fault = "exception outside the Exception hierarchy";
    }
    EXPECT_EQ(fault, "");
  }
}

}  // namespace
