// The replay program of a fuzz target: the target's own source (its
// LLVMFuzzerTestOneInput, and LLVMFuzzerInitialize where it has one) linked
// with this entry instead of libFuzzer's, so that every build makes it and
// CTest runs it over the target's kept inputs.
//
//   fuzz_<target>_replay FOLDER_OR_FILE...
//
// Every regular file of each folder (sorted by name) and every file named
// is one input. A fault the target sees ends the program as it ends the
// fuzzer (the target aborts, naming the fault); an exception that escapes
// the target fails it as well. A folder without inputs fails too: the kept
// inputs are missing.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// Defined only by the targets that set something up before the first input.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

namespace fs = std::filesystem;

// The inputs a command-line argument names; empty when it names none.
std::vector<fs::path> InputsOf(const fs::path& aArgument) {
  std::vector<fs::path> files;
  std::error_code error;
  if (fs::is_directory(aArgument, error)) {
    for (const fs::directory_entry& entry : fs::directory_iterator(aArgument, error))
      if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
  } else if (fs::is_regular_file(aArgument, error)) {
    files.push_back(aArgument);
  }
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FOLDER_OR_FILE...\n", argv[0]);
    return 2;
  }
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
  size_t replayed = 0;
  for (int i = 1; i < argc; ++i) {
    const std::vector<fs::path> inputs = InputsOf(argv[i]);
    if (inputs.empty()) {
      std::fprintf(stderr, "FAULT: no kept inputs in %s\n", argv[i]);
      return 1;
    }
    for (const fs::path& input : inputs) {
      std::ifstream in(input, std::ios::binary);
      const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      if (!in.good() && !in.eof()) {
        std::fprintf(stderr, "FAULT: %s does not read\n", input.c_str());
        return 1;
      }
      // Named before it runs: a target that aborts leaves this as the last line.
      std::fprintf(stderr, "replaying %s (%zu bytes)\n", input.c_str(), bytes.size());
      try {
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
      } catch (const std::exception& e) {
        std::fprintf(stderr, "FAULT: %s: an exception escaped the target: %s\n", input.c_str(), e.what());
        return 1;
      } catch (...) {
        std::fprintf(stderr, "FAULT: %s: an exception escaped the target\n", input.c_str());
        return 1;
      }
      ++replayed;
    }
  }
  std::fprintf(stderr, "%zu kept inputs replayed\n", replayed);
  return 0;
}
