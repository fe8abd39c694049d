// The quote layout kept as a template: saved from the wizard's form (binary
// and text) and loaded into a fresh report, it prints the same PDF (every
// word at the same place); the template with single bytes damaged all over
// it, or cut short, either loads or fails without changing the report it
// was loaded into.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "platform/rtti/Filer.h"
#include "report/generation/core/ppReportTemplate.h"
#include "report/generation/report/ppReport.h"
#include "report/model/ppUserInterface.h"
#include "tests/TestSupport.h"
#include "tests/app/WizardTesting.h"
#include "tests/report/output/pdf/PdfWordBoxes.h"

namespace {

class QuoteTemplate : public wiz::Wizard {
 protected:
  void SetUp() override {
    wiz::Wizard::SetUp();
    other = TComponentPtr<TComponent>(new TComponent(nullptr));
  }
  void TearDown() override {
    other.reset();
    wiz::Wizard::TearDown();
  }

  std::string Saved(TppFormatType aFormat) {
    TppReportTemplate* t = F().ppReport1->GetTemplate();
    t->SetFormat(aFormat);
    TStringStream out;
    t->SaveToStream(&out);
    t->SetFormat(ftBinary);
    return out.GetDataString();
  }
  // A new report named as the quote's, in a form of its own.
  TppReport* FreshReport() {
    auto* report = new TppReport(other.get());
    report->SetName("ppReport1");
    return report;
  }
  static void PrintToPdf(TppReport* aReport, const std::string& aFile) {
    aReport->SetDeviceType("PDF");
    aReport->SetShowPrintDialog(false);
    aReport->SetShowCancelDialog(false);
    aReport->SetTextFileName(aFile);
    aReport->PrintReport();
  }
  // The report as its form writes it.
  static std::string Layout(TppCustomReport* aReport) { return BinaryInOwner(aReport); }

  TComponentPtr<TComponent> other;
  TTempFolder temp;
};

TEST_F(QuoteTemplate, LoadedIntoAFreshReportPrintsTheSamePdf) {
  const std::string original = temp.Path("original.pdf");
  const std::string binary = Saved(ftBinary);
  const std::string text = Saved(ftASCII);
  ASSERT_EQ(text.rfind("object ppReport1: TppReport", 0), 0u);
  PrintToPdf(F().ppReport1, original);
  const std::vector<TWordBox> expected = ReadWordBoxes(original);
  ASSERT_GT(expected.size(), 50u);
  for (const auto& [name, stored] : {std::pair{"binary", binary}, std::pair{"text", text}}) {
    SCOPED_TRACE(name);
    other = TComponentPtr<TComponent>(new TComponent(nullptr));
    TppReport* fresh = FreshReport();
    TStringStream in(stored);
    fresh->GetTemplate()->LoadFromStream(&in);
    const std::string file = temp.Path(std::string(name) + ".pdf");
    PrintToPdf(fresh, file);
    const std::vector<TWordBox> words = ReadWordBoxes(file);
    ASSERT_EQ(words.size(), expected.size());
    for (size_t i = 0; i < words.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(words[i].word, expected[i].word);
      EXPECT_DOUBLE_EQ(words[i].xMin, expected[i].xMin);
      EXPECT_DOUBLE_EQ(words[i].yMin, expected[i].yMin);
      EXPECT_DOUBLE_EQ(words[i].xMax, expected[i].xMax);
      EXPECT_DOUBLE_EQ(words[i].yMax, expected[i].yMax);
    }
  }
}

// Damaged templates: one byte changed at 3,000 places spread over the whole
// stream, and cuts. A load may succeed (a changed caption or picture byte
// still reads); when it fails it raises an engine or stream error and the
// report keeps its layout and its form its components. The places are dealt
// out to four shards, which the test runner runs side by side.
template <class Shard>
class QuoteTemplateDamage : public QuoteTemplate {};
using DamageShards = ::testing::Types<std::integral_constant<size_t, 0>, std::integral_constant<size_t, 1>,
                                      std::integral_constant<size_t, 2>, std::integral_constant<size_t, 3>>;
TYPED_TEST_SUITE(QuoteTemplateDamage, DamageShards);

TYPED_TEST(QuoteTemplateDamage, DamagedTemplatesFailCleanlyOrLoad) {
  constexpr size_t kShards = 4, kFlips = 3000;
  const size_t shard = TypeParam::value;
  TppUserInterfaceScope windowless(ppWindowlessUserInterface());
  const std::string binary = this->Saved(ftBinary);
  TppReport* report = this->FreshReport();
  const std::string empty = this->Layout(report);
  const Integer components = this->other->ComponentCount();
  int loaded = 0, failed = 0;
  const auto tryLoad = [&](const std::string& aBytes, const std::string& aWhat) {
    TStringStream in(aBytes);
    try {
      report->GetTemplate()->LoadFromStream(&in);
    } catch (const Exception&) {
      ++failed;
      EXPECT_EQ(this->Layout(report), empty) << aWhat;
      EXPECT_EQ(this->other->ComponentCount(), components) << aWhat;
      EXPECT_FALSE(report->GetState() & pstLoadingTemplate) << aWhat;
      return;
    }
    ++loaded;
    // Start again from an empty report.
    this->other = TComponentPtr<TComponent>(new TComponent(nullptr));
    report = this->FreshReport();
  };
  for (size_t i = shard; i < kFlips; i += kShards) {
    const size_t at = (i * binary.size()) / kFlips + (i * 7919) % 13;
    if (at >= binary.size()) continue;
    std::string bytes = binary;
    bytes[at] = static_cast<char>(bytes[at] ^ (1 << (i % 8)) ^ (i % 3 == 0 ? 0xFF : 0));
    tryLoad(bytes, "byte " + std::to_string(at));
  }
  const size_t step = binary.size() / 100 + 1;
  for (size_t cut = shard * step; cut < binary.size(); cut += kShards * step)
    tryLoad(binary.substr(0, cut), "cut at " + std::to_string(cut));
  EXPECT_GT(failed, 50);
  EXPECT_GT(loaded, 50);
}

}  // namespace
