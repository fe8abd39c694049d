#pragma once
// The inputs a fuzz target keeps in tests/data/fuzz/<target>/ (its seeds,
// seed-*, and the reproducers of the faults it found), and a body's run over
// one input. Each target's replay program (ReplayMain.cpp) runs it over all
// of them; the tests that include this check what the seeds must be (valid
// files of their kind) and run the bodies over inputs made from the kept
// ones. The fuzzer programs do not include it.
#include <algorithm>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "tests/TestData.h"

namespace fuzz {

struct TKeptInput {
  std::string folder;  // the target's folder
  std::string name;    // the file's name in it
  std::string bytes;
  bool IsSeed() const { return name.rfind("seed-", 0) == 0; }
  std::string Label() const { return folder + "/" + name; }
};

// The kept inputs of the targets' folders, by folder and name.
inline std::vector<TKeptInput> KeptInputs(std::initializer_list<const char*> aFolders) {
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  for (const char* folder : aFolders)
    for (const auto& entry : fs::directory_iterator(fs::path(FOLIAN_TEST_DATA) / "fuzz" / folder))
      if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  std::vector<TKeptInput> inputs;
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    inputs.push_back({file.parent_path().filename().string(), file.filename().string(),
                      std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())});
  }
  return inputs;
}

// The seeds among them.
inline std::vector<TKeptInput> KeptSeeds(std::initializer_list<const char*> aFolders) {
  std::vector<TKeptInput> seeds = KeptInputs(aFolders);
  std::erase_if(seeds, [](const TKeptInput& aInput) { return !aInput.IsSeed(); });
  return seeds;
}

// The fault a body reports for aBytes; an exception that escapes it (the
// bodies let only the program's own kinds through) is a fault as well.
template <class Body>
std::string FaultOf(Body&& aBody, const std::string& aBytes) {
  try {
    return aBody(reinterpret_cast<const uint8_t*>(aBytes.data()), aBytes.size());
  } catch (const std::exception& e) {
    return std::string("exception outside the Exception hierarchy: ") + e.what();
  } catch (...) {
    return "exception outside the Exception hierarchy";
  }
}

}  // namespace fuzz
