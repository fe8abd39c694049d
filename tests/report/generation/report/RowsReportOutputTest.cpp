// The rows report of 2,000 rows (38 pages, groups with sums, "Page N of M")
// written to each file device must keep every byte: the engine's speed work
// changes how pages are made, never what they hold. The files kept in
// tests/data/generation were written by the engine before that work; the
// date and time of the print (the PDF's creation date, each archived page's
// PrintDateTime) are the only parts that differ from run to run.
//
// A deliberate change of the output renews them:
//   FOLIAN_RENEW_GOLDEN=1 build/tests/test_report_generation --gtest_filter='RowsReportOutput.*'
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>

#include "platform/graphics/GuiSystem.h"
#include "report/generation/report/ppReport.h"
#include "report/output/pdf/ppPDFDevice.h"
#include "tests/TestData.h"
#include "tests/report/generation/RowsReport.h"
#include "tests/report/output/FileDeviceTesting.h"

namespace {

// The bytes with the PDF creation date's digits replaced by zeros (same
// length, so the cross-reference offsets stay as they are).
std::string WithoutCreationDate(const std::string& aBytes) {
  static const std::regex date(R"(/CreationDate \(D:[0-9]{14}\))");
  return std::regex_replace(aBytes, date, "/CreationDate (D:00000000000000)");
}

// The bytes with each archived page's print time (a property streamed as
// its name, a type byte and the 8 bytes of a double) zeroed.
std::string WithoutPrintTime(std::string aBytes) {
  static const std::string kName = "PrintDateTime";
  for (size_t at = aBytes.find(kName); at != std::string::npos; at = aBytes.find(kName, at + 1)) {
    const size_t value = at + kName.size() + 1;
    if (value + 8 <= aBytes.size()) aBytes.replace(value, 8, 8, '\0');
  }
  return aBytes;
}

class RowsReportOutput : public TTempFolderTest {
 protected:
  // The 2,000-row report printed to aDeviceType; its file's bytes.
  std::string Print(const std::string& aDeviceType, const std::string& aFile) {
    EnsureGuiSystem();
    ppPDFStartup();
    TComponent form(nullptr);
    TppReport* report = ReadRowsReport(form, 2000, aDeviceType);
    EXPECT_NE(report, nullptr);
    if (!report) return "";
    const std::string file = Path(aFile);
    report->SetTextFileName(file);
    report->SetArchiveFileName(file);
    report->PrintReport();
    report->Free();
    return ReadFileBytes(file);
  }

  // Compares aBytes with the kept file aName (or renews it).
  void ExpectKept(const std::string& aName, const std::string& aBytes) {
    const std::string kept = std::string(FOLIAN_TEST_DATA) + "/generation/" + aName;
    if (std::getenv("FOLIAN_RENEW_GOLDEN")) {
      WriteFileBytes(kept, aBytes);
      return;
    }
    const std::string expected = ReadFileBytes(kept);
    ASSERT_FALSE(expected.empty()) << "no kept file " << kept;
    if (aBytes == expected) return;
    size_t at = 0;
    while (at < aBytes.size() && at < expected.size() && aBytes[at] == expected[at]) ++at;
    const std::string written = Path("written-" + aName);
    WriteFileBytes(written, aBytes);
    ADD_FAILURE() << aName << ": " << aBytes.size() << " bytes written, " << expected.size()
                  << " kept; the first difference is at byte " << at << ":\n  written: "
                  << aBytes.substr(at > 40 ? at - 40 : 0, 120) << "\n  kept:    "
                  << expected.substr(at > 40 ? at - 40 : 0, 120);
  }
};

TEST_F(RowsReportOutput, PdfKeepsEveryByte) {
  ExpectKept("rows-2000.pdf", WithoutCreationDate(Print("PDF", "rows.pdf")));
}

// The archive holds every page's draw commands, and the last page's outline.
TEST_F(RowsReportOutput, ArchiveKeepsEveryByte) { ExpectKept("rows-2000.raf", WithoutPrintTime(Print("ArchiveFile", "rows.raf"))); }

TEST_F(RowsReportOutput, ReportTextKeepsEveryByte) {
  ExpectKept("rows-2000.txt", Print("ReportTextFile", "rows.txt"));
}

}  // namespace
