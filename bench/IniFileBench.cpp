// How the settings files scale with their size, beside Qt's own settings
// class doing the same work on the same files, in one run.
//
//   build/bench/IniFileBench                       1x = 10 kB (10 kB, 100 kB, 1 MB)
//   build/bench/IniFileBench --benchmark_filter=/1000/   1x = 1 kB
//
// IniReadScaling/<bytes>: a file of many small sections ("[A section of
// junk N]" with one value each), of <bytes>, ten and a hundred times as many
// bytes (1 MB is near the largest file the settings reader takes), read
// whole and one value looked up: TMemIniFile against QSettings (IniFormat).
// IniEraseScaling/<bytes>: a keyed store of as many subkeys
// ("[Folian\A subkey of junk\N]") of those sizes, the key "A subkey of
// junk" erased with every subkey below it and the file written:
// TRegistryIniFile::EraseSection against QSettings::remove and sync.
//
// Counters as bench/ScalingSupport.h says: the time at 1x and the times at
// 10x and 100x as multiples of it, ours and qt's side by side (the unit
// tests count the work itself: blocks allocated). Each run checks its
// result, timed with it (a value compared; the few bytes erasing leaves read
// back).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>

#include "bench/BenchSupport.h"
#include "bench/ScalingSupport.h"
#include "platform/io/IniFiles.h"

namespace qtpeer {
// bench/qt/SettingsPeer.cpp
std::string SettingsRead(const std::string& aPath, const std::string& aGroup, const std::string& aKey);
void SettingsRemoveGroup(const std::string& aPath, const std::string& aGroup);
}  // namespace qtpeer

namespace {

void Put(const std::string& aPath, const std::string& aText) {
  std::ofstream out(aPath, std::ios::binary | std::ios::trunc);
  out << aText;
}

std::string ManySections(size_t aBytes) {
  std::string text;
  for (int i = 0; text.size() < aBytes; ++i)
    text += "[A section of junk " + std::to_string(i) + "]\nv=" + std::to_string(i) + "\n";
  return text;
}

std::string ManySubkeys(size_t aBytes) {
  std::string text = "[Other]\nX=1\n";
  for (int i = 0; text.size() < aBytes; ++i) text += "[Folian\\A subkey of junk\\" + std::to_string(i) + "]\nv=1\n";
  return text;
}

// Times aWork(path, qt) on a file of aText(bytes) at each scale, ours and
// Qt's; aWork answers false for a wrong result. Each run gets its file under
// a name not used before: Qt keeps the files it has read and would not read
// one again whose size and time have not changed.
void RunScaling(benchmark::State& aState, const std::function<std::string(size_t)>& aText,
                const std::function<bool(const std::string&, bool)>& aWork) {
  benchsupport::TScratchFolder folder("ini-bench-");
  if (folder.path.empty()) {
    aState.SkipWithError("no scratch folder");
    return;
  }
  int files = 0;
  std::string path;
  bool right = true;
  benchsupport::ReportScaling(aState, [&](int64_t aBytes, bool aQt) {
    const std::string text = aText(static_cast<size_t>(aBytes));
    return benchsupport::BestOfThreeMs([&] { Put(path = folder.path + "/" + std::to_string(++files) + ".ini", text); },
                                       [&] { right = aWork(path, aQt) && right; });
  });
  if (!right) aState.SkipWithError("a result came out wrong");
}

void IniReadScaling(benchmark::State& aState) {
  RunScaling(aState, ManySections, [](const std::string& aPath, bool aQt) {
    return (aQt ? qtpeer::SettingsRead(aPath, "A section of junk 1", "v")
                : TMemIniFile(aPath).ReadString("A section of junk 1", "v", "")) == "1";
  });
}

void IniEraseScaling(benchmark::State& aState) {
  RunScaling(aState, ManySubkeys, [](const std::string& aPath, bool aQt) {
    if (aQt)
      qtpeer::SettingsRemoveGroup(aPath, "Folian/A subkey of junk");
    else
      TRegistryIniFile("Folian", aPath).EraseSection("A subkey of junk");
    return TMemIniFile(aPath).SectionNames().size() == 1;
  });
}

BENCHMARK(IniReadScaling)->Arg(10000)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(IniEraseScaling)->Arg(10000)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return benchsupport::RunBenchmarks(argc, argv); }
