// The kept inputs of the engine's fuzz targets (tests/data/fuzz/engine and
// tests/data/fuzz/report-stream), which fuzz_engine_replay and
// fuzz_report_stream_replay run through the targets: every layout seed
// reads, and every stream seed reads as a report or a page. The kept
// layouts also go through the template reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fuzz/EngineFuzzBodies.h"
#include "tests/fuzz/KeptInputs.h"

namespace {

// A layout reads; a template seed loads into a report.
bool LayoutReads(const std::string& aBytes) {
  fuzz::TEngineFuzzForm form;
  if (!aBytes.empty() && (aBytes[0] == fuzz::kTemplateInput || aBytes[0] == fuzz::kTemplateAfterHeader)) {
    auto* report = new TppReport(form.owner.get());
    std::string bytes = aBytes.substr(1);
    if (aBytes[0] == fuzz::kTemplateAfterHeader) bytes.insert(0, std::string(1, '\x10') + std::string(15, '\0'));
    TStringStream in(bytes);
    report->GetTemplate()->LoadFromStream(&in);
    const bool loaded = report->GetBandCount() > 0;
    report->Free();
    return loaded;
  }
  ReadLayoutWithPipelines(aBytes, form.pipelines)->Free();
  return true;
}

bool StreamReads(const std::string& aBytes) {
  std::string error;
  TComponentPtr<TComponent> root = fuzz::ReadStreamed(aBytes, error);
  if (!root) ADD_FAILURE() << error;
  return dynamic_cast<TppReport*>(root.get()) || dynamic_cast<TppPage*>(root.get());
}

TEST(EngineFuzzReplay, KeptSeedsReadAsWhatTheirFolderHolds) {
  const struct {
    const char* folder;
    bool (*seedReads)(const std::string&);
  } targets[] = {
      {"engine", LayoutReads},
      {"report-stream", StreamReads},
  };
  fuzz::PrepareEngine();
  for (const auto& target : targets) {
    const std::vector<fuzz::TKeptInput> seeds = fuzz::KeptSeeds({target.folder});
    EXPECT_GE(seeds.size(), 5u) << "the seeds of " << target.folder << " are missing";
    for (const fuzz::TKeptInput& seed : seeds) {
      SCOPED_TRACE(seed.Label());
      bool reads = false;
      EXPECT_NO_THROW(reads = target.seedReads(seed.bytes));
      EXPECT_TRUE(reads) << "a seed is not what its folder holds";
    }
  }
}

// Every kept layout, good or hostile, loaded as a template (as it is and
// behind a header): it loads and prints, or it fails and leaves the report
// as it was; the seeds load.
TEST(EngineFuzzReplay, KeptLayoutsLoadAsTemplatesOrFailCleanly) {
  for (const fuzz::TKeptInput& input : fuzz::KeptInputs({"engine"})) {
    const std::string& bytes = input.bytes;
    if (!bytes.empty() && (bytes[0] == fuzz::kTemplateInput || bytes[0] == fuzz::kTemplateAfterHeader)) continue;
    SCOPED_TRACE(input.Label());
    for (const uint8_t selector : {fuzz::kTemplateInput, fuzz::kTemplateAfterHeader}) {
      const std::string asTemplate = std::string(1, static_cast<char>(selector)) + bytes;
      EXPECT_EQ(fuzz::FaultOf(fuzz::FuzzEngine, asTemplate), "");
      // A seed is a good layout: as a template it loads.
      if (input.IsSeed()) {
        bool loads = false;
        EXPECT_NO_THROW(loads = LayoutReads(asTemplate));
        EXPECT_TRUE(loads);
      }
    }
  }
}

}  // namespace
