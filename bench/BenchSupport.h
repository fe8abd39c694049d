#pragma once
// What the benchmarks share: a private scratch folder for the files a job
// writes, the process's memory figures and the run of a program's
// benchmarks.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace benchsupport {

// A private folder "<prefix>XXXXXX" under the system's temporary folder,
// removed with its files; Path is empty when it could not be made.
class TScratchFolder {
 public:
  explicit TScratchFolder(const std::string& aPrefix) {
    std::error_code error;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(error);
    if (error) return;
    std::string pattern = (temp / (aPrefix + "XXXXXX")).string();
    if (mkdtemp(pattern.data())) path = pattern;
  }
  ~TScratchFolder() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
  TScratchFolder(const TScratchFolder&) = delete;
  TScratchFolder& operator=(const TScratchFolder&) = delete;

  std::string path;
};

// A "Vm...:" line of /proc/self/status in KiB (0 when missing).
inline double ProcStatusKiB(const std::string& aKey) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(aKey + ":", 0) == 0) return std::atof(line.c_str() + aKey.size() + 1);
  }
  return 0;
}

// Runs the benchmarks the command line selects; the exit status of main (1
// for an argument the library does not know).
inline int RunBenchmarks(int aArgc, char** aArgv) {
  benchmark::Initialize(&aArgc, aArgv);
  if (benchmark::ReportUnrecognizedArguments(aArgc, aArgv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace benchsupport
