#include "platform/printing/PrinterDC.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/ScopeGuard.h"
#include "platform/graphics/Graphics.h"
#include "platform/printing/Spooler.h"
#include "tests/printing/PrivateCups.h"

namespace {

// A few codes of the engine's paper table, upright, in tenths of a millimetre.
bool TestPaperSize(int aCode, Integer& aWidth, Integer& aHeight) {
  switch (aCode) {
    case 1: aWidth = 2159, aHeight = 2794; return true;  // Letter
    case 9: aWidth = 2100, aHeight = 2970; return true;  // A4
    case 11: aWidth = 1480, aHeight = 2100; return true; // A5
    default: return false;
  }
}

TDevMode A4(int16_t aOrientation = 1) {
  TDevMode mode;
  mode.Fields = dmfPaperSize | dmfOrientation;
  mode.PaperSize = 9;
  mode.Orientation = aOrientation;
  return mode;
}

// Our job files waiting in the temporary folder.
size_t JobTempFiles() {
  size_t n = 0;
  for (const auto& f : FilesIn(fs::temp_directory_path()))
    if (f.filename().string().starts_with("folian-print-")) ++n;
  return n;
}

// A spooler with one printer that offers A4 (its first medium), Letter and
// a size without a paper code, two trays, one- and two-sided printing (and a
// way of its own), 300 and 600 dpi and at most 5 copies.
class TFakeSpooler final : public TSpooler {
 public:
  std::vector<TSpoolerPrinter> Printers() override { return {{"Fake", "Fake", "", true}}; }
  std::string DefaultPrinter() override { return "Fake"; }
  bool Capabilities(const std::string& aPrinter, TSpoolerCapabilities& aCaps) override {
    if (aPrinter != "Fake") return false;
    aCaps.Papers = {{"iso_a4_210x297mm", "A4", 2100, 2970},
                    {"na_letter_8.5x11in", "Letter", 2159, 2794},
                    {"oe_photo_4x6in", "4 x 6", 1016, 1524}};
    aCaps.Bins = {{"Tray 1", "tray-1"}, {"Manual", "manual"}};
    aCaps.Sides = {{"Off", "one-sided"}, {"Long Edge", "two-sided-long-edge"}, {"Booklet", "booklet"}};
    aCaps.Resolutions = {{300, 300}, {600, 600}};
    aCaps.MaxCopies = 5;
    return true;
  }
};

// libcups takes its language once per process, from the first thread that
// asks the spooler anything: every test here asks in the language of the
// spooler tests, whichever runs first.
class SpoolerLanguage : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* lang = std::getenv("LANG")) fLang = lang;
    ::setenv("LANG", "en_US.UTF-8", 1);
  }
  void TearDown() override {
    if (fLang.empty()) ::unsetenv("LANG");
    else ::setenv("LANG", fLang.c_str(), 1);
  }
  std::string fLang;
};

class FakePrinter : public SpoolerLanguage {
 protected:
  void SetUp() override {
    SpoolerLanguage::SetUp();
    SetSpooler(std::make_unique<TFakeSpooler>());
  }
  void TearDown() override {
    SetSpooler(nullptr);
    SpoolerLanguage::TearDown();
  }
};

TEST_F(FakePrinter, DefaultsAreThePrintersFirstMediumUprightOnceSimplexAutomatic) {
  TDevMode mode;
  mode.Copies = 9;
  ASSERT_TRUE(PrinterDocumentDefaults("Fake", TestPaperSize, mode));
  EXPECT_EQ(mode.PaperSize, 9);
  EXPECT_EQ(mode.PaperWidth, 2100);
  EXPECT_EQ(mode.PaperLength, 2970);
  EXPECT_EQ(mode.MediaKeyword, "iso_a4_210x297mm");
  EXPECT_EQ(mode.FormName, "A4");
  EXPECT_EQ(mode.Orientation, 1);
  EXPECT_EQ(mode.Copies, 1);
  EXPECT_EQ(mode.Duplex, 1);
  EXPECT_EQ(mode.DefaultSource, kAutoSelectBin);
  EXPECT_TRUE(mode.TrayKeyword.empty());
  EXPECT_FALSE(PrinterDocumentDefaults("Screen", TestPaperSize, mode));
  EXPECT_FALSE(PrinterMergeDocument("Screen", TestPaperSize, mode));
}

TEST_F(FakePrinter, MergeTakesWhatThePrinterOffersAndFallsBackOtherwise) {
  struct Case {
    const char* What;
    TDevMode In;
    int16_t Paper, Width, Length;
    const char* Media;
    int16_t Copies, Source;
    const char* Tray;
    int16_t Orientation, Duplex;
  };
  const auto mode = [](uint32_t aFields, auto aSet) {
    TDevMode m;
    m.Fields = aFields;
    aSet(m);
    return m;
  };
  const Case cases[] = {
      {"nothing set", TDevMode(), 9, 2100, 2970, "iso_a4_210x297mm", 1, 7, "", 1, 1},
      {"offered code", mode(dmfPaperSize, [](TDevMode& m) { m.PaperSize = 1; }), 1, 2159, 2794,
       "na_letter_8.5x11in", 1, 7, "", 1, 1},
      {"custom size offered", mode(dmfPaperSize | dmfPaperWidth | dmfPaperLength, [](TDevMode& m) {
         m.PaperSize = 256, m.PaperWidth = 1016, m.PaperLength = 1524;
       }),
       256, 1016, 1524, "oe_photo_4x6in", 1, 7, "", 1, 1},
      {"landscape custom size", mode(dmfPaperSize | dmfPaperWidth | dmfPaperLength, [](TDevMode& m) {
         m.PaperSize = 256, m.PaperWidth = 1524, m.PaperLength = 1016;
       }),
       256, 1016, 1524, "oe_photo_4x6in", 1, 7, "", 1, 1},
      {"paper not offered", mode(dmfPaperSize, [](TDevMode& m) { m.PaperSize = 11; }), 9, 2100, 2970,
       "iso_a4_210x297mm", 1, 7, "", 1, 1},
      {"code without a size", mode(dmfPaperSize, [](TDevMode& m) { m.PaperSize = 77; }), 9, 2100, 2970,
       "iso_a4_210x297mm", 1, 7, "", 1, 1},
      {"copies clamped up", mode(dmfCopies, [](TDevMode& m) { m.Copies = 0; }), 9, 2100, 2970,
       "iso_a4_210x297mm", 1, 7, "", 1, 1},
      {"copies clamped down", mode(dmfCopies, [](TDevMode& m) { m.Copies = 50; }), 9, 2100, 2970,
       "iso_a4_210x297mm", 5, 7, "", 1, 1},
      {"manual feed", mode(dmfDefaultSource, [](TDevMode& m) { m.DefaultSource = 4; }), 9,
       2100, 2970, "iso_a4_210x297mm", 1, 4, "manual", 1, 1},
      {"the printer's own tray", mode(dmfDefaultSource, [](TDevMode& m) { m.DefaultSource = 256; }), 9,
       2100, 2970, "iso_a4_210x297mm", 1, 256, "tray-1", 1, 1},
      {"unknown tray", mode(dmfDefaultSource, [](TDevMode& m) { m.DefaultSource = 257; }), 9,
       2100, 2970, "iso_a4_210x297mm", 1, 7, "", 1, 1},
      {"landscape short edge", mode(dmfOrientation | dmfDuplex, [](TDevMode& m) { m.Orientation = 2, m.Duplex = 3; }),
       9, 2100, 2970, "iso_a4_210x297mm", 1, 7, "", 2, 3},
      {"values out of range", mode(dmfOrientation | dmfDuplex, [](TDevMode& m) { m.Orientation = 5, m.Duplex = 9; }),
       9, 2100, 2970, "iso_a4_210x297mm", 1, 7, "", 1, 1},
      {"fields not set are not taken", mode(0, [](TDevMode& m) { m.Copies = 3, m.Orientation = 2, m.PaperSize = 1; }),
       9, 2100, 2970, "iso_a4_210x297mm", 1, 7, "", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TDevMode m = c.In;
    ASSERT_TRUE(PrinterMergeDocument("Fake", TestPaperSize, m));
    EXPECT_EQ(m.PaperSize, c.Paper);
    EXPECT_EQ(m.PaperWidth, c.Width);
    EXPECT_EQ(m.PaperLength, c.Length);
    EXPECT_EQ(m.MediaKeyword, c.Media);
    EXPECT_EQ(m.Copies, c.Copies);
    EXPECT_EQ(m.DefaultSource, c.Source);
    EXPECT_EQ(m.TrayKeyword, c.Tray);
    EXPECT_EQ(m.Orientation, c.Orientation);
    EXPECT_EQ(m.Duplex, c.Duplex);
  }
}

// The settings a user may choose: what the printer offers with the current
// ones chosen; the choices made come back merged, and are the current ones
// of the next dialog.
TEST_F(FakePrinter, SettingChoicesShowTheCurrentSettingsAndApplyTheChosenOnes) {
  TDevMode mode;
  ASSERT_TRUE(PrinterDocumentDefaults("Fake", TestPaperSize, mode));
  std::vector<TChoiceSetting> settings = PrinterSettingChoices("Fake", mode);
  ASSERT_EQ(settings.size(), 4u);
  const struct {
    const char* Caption;
    std::vector<std::string> Choices;
    Integer Current, Chosen;
  } expected[] = {
      {"Paper", {"A4", "Letter", "4 x 6"}, 0, 1},
      {"Source", {"Automatic", "Tray 1", "Manual"}, 0, 2},
      {"Two-sided", {"Off", "Long Edge"}, 0, 1},
      // Without a queue to ask, the printer prints at 600 dpi.
      {"Resolution", {"300 dpi", "600 dpi"}, 1, 0},
  };
  for (size_t i = 0; i < settings.size(); ++i) {
    SCOPED_TRACE(expected[i].Caption);
    EXPECT_EQ(settings[i].Caption, expected[i].Caption);
    EXPECT_EQ(settings[i].Choices, expected[i].Choices);
    EXPECT_EQ(settings[i].Index, expected[i].Current);
    settings[i].Index = expected[i].Chosen;
  }
  ASSERT_TRUE(ApplyPrinterSettingChoices("Fake", TestPaperSize, settings, mode));
  EXPECT_EQ(mode.PaperSize, 1);
  EXPECT_EQ(mode.MediaKeyword, "na_letter_8.5x11in");
  EXPECT_EQ(mode.DefaultSource, 4);
  EXPECT_EQ(mode.TrayKeyword, "manual");
  EXPECT_EQ(mode.Duplex, 2);
  EXPECT_EQ(mode.PrintQuality, 300);
  EXPECT_EQ(mode.YResolution, 300);
  const std::vector<TChoiceSetting> again = PrinterSettingChoices("Fake", mode);
  ASSERT_EQ(again.size(), 4u);
  for (size_t i = 0; i < again.size(); ++i) EXPECT_EQ(again[i].Index, expected[i].Chosen) << again[i].Caption;
  // The context measures at the chosen resolution.
  const TPrinterDC dc("Fake", mode, TestPaperSize);
  EXPECT_EQ(dc.Metrics().PixelsPerInchX, 300);
  EXPECT_EQ(dc.Metrics().PhysicalWidth, 2550);
  // A resolution the printer does not offer is not taken.
  TDevMode odd = mode;
  odd.PrintQuality = odd.YResolution = 450;
  ASSERT_TRUE(PrinterMergeDocument("Fake", TestPaperSize, odd));
  EXPECT_EQ(odd.PrintQuality, 0);
  // A printer the spooler does not know has nothing to choose.
  EXPECT_TRUE(PrinterSettingChoices("Nope", mode).empty());
  EXPECT_FALSE(ApplyPrinterSettingChoices("Nope", TestPaperSize, settings, mode));
}

class PrivatePrinter : public SpoolerLanguage {
 protected:
  void SetUp() override {
    ASSERT_TRUE(UnderPrivateCups());
    SpoolerLanguage::SetUp();
  }
  void TearDown() override {
    SpoolerLanguage::TearDown();
    for (const auto& f : fPrinted) fs::remove(f);
  }
  std::vector<fs::path> fPrinted;
};

TEST_F(PrivatePrinter, PagesArriveAsOneJobInTheirOrderWithTheirSize) {
  const auto before = FilesIn(PdfFolder());
  const size_t completed = JobCount("completed");
  const std::string title = UniqueTitle("Quote");
  const size_t tempFiles = JobTempFiles();
  const std::vector<std::vector<std::string>> pages = {
      {"firstalpha", "firstbeta"}, {"secondalpha", "secondbeta"}, {"thirdalpha", "thirdbeta"}};
  {
    TPrinterDC dc("PDF", A4(), TestPaperSize);
    dc.StartDoc(title);
    for (const auto& texts : pages) {
      dc.StartPage();
      dc.Canvas()->GetFont()->SetName("Liberation Sans");
      dc.Canvas()->GetFont()->SetSize(14);
      Integer y = 300;
      for (const auto& text : texts) {
        dc.Canvas()->TextOut(300, y, text);
        y += 600;
      }
      dc.EndPage();
    }
    EXPECT_EQ(JobTempFiles(), tempFiles + 1) << "the job draws into a file of its own";
    dc.EndDoc();
    EXPECT_FALSE(dc.Printing());
    EXPECT_EQ(dc.PageCount(), 3);
  }
  EXPECT_EQ(JobTempFiles(), tempFiles);
  const fs::path pdf = WaitForPrintedPdf(before, completed);
  ASSERT_FALSE(pdf.empty()) << "no PDF arrived in " << PdfFolder();
  fPrinted.push_back(pdf);
  EXPECT_EQ(JobCount("completed"), completed + 1) << "one job for the whole document";
  const int job = LastCompletedJob("PDF");
  const auto attributes = JobAttributes("PDF", job);
  EXPECT_EQ(attributes.count("job-name") ? attributes.at("job-name") : "", title);
  EXPECT_EQ(attributes.count("sides") ? attributes.at("sides") : "", "one-sided");
  EXPECT_EQ(attributes.count("media") ? attributes.at("media") : "", "iso_a4_210x297mm");
  EXPECT_NE(PdfValue(pdf, "Title:").find(title), std::string::npos) << PdfValue(pdf, "Title:");
  EXPECT_EQ(PdfValue(pdf, "Pages:"), "3");
  // The text is checked in the document the spooler received: the PDF
  // queue's PostScript round trip keeps the glyphs but not their characters.
  const fs::path sent = SpooledDocument(job);
  ASSERT_TRUE(fs::exists(sent)) << sent;
  EXPECT_EQ(PdfValue(sent, "Pages:"), "3");
  for (int page = 1; page <= 3; ++page) {
    const std::string range = "-f " + std::to_string(page) + " -l " + std::to_string(page);
    for (const fs::path& file : {pdf, sent}) {
      double w = 0, h = 0;
      SizeOf(PdfValue(file, "Page    " + std::to_string(page) + " size:", range), w, h);
      EXPECT_NEAR(w, 595, 1) << file << " page " << page;
      EXPECT_NEAR(h, 842, 1) << file << " page " << page;
    }
    const std::string text = PageText(sent, page);
    const auto& texts = pages[page - 1];
    const auto alpha = text.find(texts[0]), beta = text.find(texts[1]);
    ASSERT_NE(alpha, std::string::npos) << "page " << page << ": " << text;
    ASSERT_NE(beta, std::string::npos) << "page " << page << ": " << text;
    EXPECT_LT(alpha, beta) << "page " << page;
    for (const auto& other : pages)
      if (&other != &texts) {
        EXPECT_EQ(text.find(other[0]), std::string::npos) << "page " << page;
      }
  }
}

// What the device's settings ask of the queue.
TEST_F(PrivatePrinter, JobCarriesCopiesSidesAndMedium) {
  struct Case {
    int16_t Copies, Duplex, Paper;
    const char* WantCopies;
    const char* WantSides;
    const char* WantMedia;
  } cases[] = {
      {1, 1, 9, "1", "one-sided", "iso_a4_210x297mm"},
      {3, 2, 1, "3", "two-sided-long-edge", "na_letter_8.5x11in"},
      // The queue's A5 is half a millimetre wider: A5 goes as a custom size.
      {2, 3, 11, "2", "two-sided-short-edge", "custom_148x210mm_148x210mm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.WantSides);
    const auto before = FilesIn(PdfFolder());
    const size_t completed = JobCount("completed");
    TDevMode mode;
    mode.Fields = dmfPaperSize | dmfCopies | dmfDuplex;
    mode.PaperSize = c.Paper;
    mode.Copies = c.Copies;
    mode.Duplex = c.Duplex;
    TPrinterDC dc("PDF", mode, TestPaperSize);
    dc.StartDoc(UniqueTitle("Options"));
    dc.StartPage();
    dc.Canvas()->TextOut(100, 100, "options");
    dc.EndDoc();
    const fs::path pdf = WaitForPrintedPdf(before, completed);
    ASSERT_FALSE(pdf.empty()) << "no PDF arrived in " << PdfFolder();
    fPrinted.push_back(pdf);
    auto attributes = JobAttributes("PDF", LastCompletedJob("PDF"));
    EXPECT_EQ(attributes["copies"], c.WantCopies);
    EXPECT_EQ(attributes["sides"], c.WantSides);
    EXPECT_EQ(attributes["media"], c.WantMedia);
  }
}

// A queue without a driver prints at 600 dpi, on the paper of the locale
// unless the settings name another size, which it takes as it is.
TEST_F(PrivatePrinter, QueueWithoutADriverPrintsAnySizeAt600Dpi) {
  CommandOutput("lpadmin -p Raw -v file:/dev/null -m raw -E 2>/dev/null");
  TDevMode defaults;
  ASSERT_TRUE(PrinterDocumentDefaults("Raw", TestPaperSize, defaults));
  EXPECT_EQ(defaults.MediaKeyword, LocalePaper().Name);
  EXPECT_TRUE(PrinterSettingChoices("Raw", defaults).empty()) << "the queue describes no settings";
  const auto paper = [](int16_t aCode) {
    TDevMode m;
    m.Fields = dmfPaperSize;
    m.PaperSize = aCode;
    return m;
  };
  struct Case {
    const char* What;
    TDevMode Mode;
    Integer Width, Height;    // pixels at 600 dpi
    double PointsW, PointsH;  // the page the queue received
  } cases[] = {
      {"A4", paper(9), 4961, 7016, 595.3, 841.9},
      {"Letter", paper(1), 5100, 6600, 612, 792},
      {"A5", paper(11), 3496, 4961, 419.5, 595.3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    const int before = LastCompletedJob("Raw");
    TPrinterDC dc("Raw", c.Mode, TestPaperSize);
    EXPECT_EQ(dc.Metrics().PixelsPerInchX, 600);
    EXPECT_EQ(dc.Metrics().PixelsPerInchY, 600);
    EXPECT_EQ(dc.Metrics().PhysicalWidth, c.Width);
    EXPECT_EQ(dc.Metrics().PhysicalHeight, c.Height);
    dc.StartDoc(UniqueTitle("Raw"));
    dc.StartPage();
    dc.Canvas()->TextOut(100, 100, "raw");
    dc.EndDoc();
    int job = 0;
    PollUntil([&] { return (job = LastCompletedJob("Raw")) != before; });
    ASSERT_NE(job, before) << "the job did not complete";
    double w = 0, h = 0;
    SizeOf(PdfValue(SpooledDocument(job), "Page size:"), w, h);
    EXPECT_NEAR(w, c.PointsW, 1);
    EXPECT_NEAR(h, c.PointsH, 1);
  }
  CommandOutput("lpadmin -x Raw 2>/dev/null");
}

TEST_F(PrivatePrinter, AbortedJobSendsNothingAndLeavesNoFile) {
  const size_t jobs = JobCount("all");
  const size_t tempFiles = JobTempFiles();
  TPrinterDC dc("PDF", A4(), TestPaperSize);
  dc.StartDoc(UniqueTitle("Aborted"));
  dc.StartPage();
  dc.Canvas()->TextOut(100, 100, "never printed");
  dc.EndPage();
  dc.StartPage();
  EXPECT_EQ(JobTempFiles(), tempFiles + 1) << "the job draws into a file of its own";
  dc.AbortDoc();
  EXPECT_FALSE(dc.Printing());
  EXPECT_EQ(JobTempFiles(), tempFiles);
  // No job shows in a span: a fixed one, as it shows that nothing comes.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(JobCount("all"), jobs);
}

// A queue removed while a job is drawn fails the job at its next step: the
// next page, which is then never started, or the end. Either way the error
// names the printer and the cause, nothing reaches the spooler and no job
// file stays.
TEST_F(PrivatePrinter, JobToAVanishedPrinterFailsAtItsNextStepNamingIt) {
  const struct {
    const char* step;
    void (*run)(TPrinterDC&);
  } cases[] = {{"next page", [](TPrinterDC& aDc) { aDc.StartPage(); }},
               {"end", [](TPrinterDC& aDc) { aDc.EndDoc(); }}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    AddPdfQueue("Vanishing");
    const size_t jobs = JobCount("all");
    const size_t tempFiles = JobTempFiles();
    TPrinterDC dc("Vanishing", A4(), TestPaperSize);
    dc.StartDoc(UniqueTitle("Lost"));
    dc.StartPage();
    dc.Canvas()->TextOut(100, 100, "lost");
    dc.EndPage();
    RemoveQueue("Vanishing");
    std::string message = "<nothing raised>";
    try {
      c.run(dc);
    } catch (const EPrinterError& e) {
      message = e.Message();
    }
    EXPECT_EQ(message.rfind("Vanishing: ", 0), 0u) << message;
    EXPECT_GT(message.size(), std::string("Vanishing: ").size()) << "the cause is missing";
    EXPECT_FALSE(dc.Printing());
    EXPECT_EQ(dc.PageCount(), 1);
    EXPECT_EQ(JobTempFiles(), tempFiles);
    EXPECT_EQ(JobCount("all"), jobs);
    // The context takes the next job again (and fails it the same way).
    dc.StartDoc("again");
    dc.AbortDoc();
  }
}

TEST_F(PrivatePrinter, UnknownPrinterRaisesAnErrorNamingIt) {
  try {
    TPrinterDC dc("NoSuchQueue", A4(), TestPaperSize);
    ADD_FAILURE() << "a context for an unknown printer";
  } catch (const EPrinterError& e) {
    EXPECT_EQ(e.Message().rfind("NoSuchQueue: ", 0), 0u) << e.Message();
  }
  TDevMode mode;
  EXPECT_FALSE(PrinterDocumentDefaults("NoSuchQueue", TestPaperSize, mode));
  EXPECT_FALSE(PrinterMergeDocument("Screen", TestPaperSize, mode));
}

// The PDF queue prints at 300 dpi (its default resolution) on the whole sheet.
TEST_F(PrivatePrinter, MetricsAreThePapersAtTheQueuesResolution) {
  struct Case {
    TDevMode Mode;
    Integer Width, Height;
  } cases[] = {
      {A4(1), 2480, 3508},  // 210 x 297 mm at 300 dpi
      {A4(2), 3508, 2480},
      {[] { TDevMode m; m.Fields = dmfPaperSize; m.PaperSize = 1; return m; }(), 2550, 3300},  // 8.5 x 11 in
  };
  for (const Case& c : cases) {
    TPrinterDC dc("PDF", c.Mode, TestPaperSize);
    const TPrinterMetrics& m = dc.Metrics();
    EXPECT_EQ(m.PixelsPerInchX, 300);
    EXPECT_EQ(m.PixelsPerInchY, 300);
    EXPECT_EQ(m.PhysicalWidth, c.Width);
    EXPECT_EQ(m.PhysicalHeight, c.Height);
    EXPECT_EQ(m.OffsetX, 0);
    EXPECT_EQ(m.OffsetY, 0);
    EXPECT_EQ(m.PrintableWidth, c.Width);
    EXPECT_EQ(m.PrintableHeight, c.Height);
  }
}

// The IPP Everywhere printer prints A4 at 600 dpi with margins of 3.4 mm
// at the sides and 6.35 mm at top and bottom.
TEST_F(PrivatePrinter, UnprintableMarginsComeFromTheMedium) {
  std::string whyNot;
  ASSERT_TRUE(PrivateCupsHasIppEve(&whyNot)) << whyNot;
  struct Case {
    int16_t Orientation;
    Integer Width, Height, Left, Top, PrintableWidth, PrintableHeight;
  } cases[] = {
      {1, 4961, 7016, 80, 150, 4801, 6716},
      {2, 7016, 4961, 150, 80, 6716, 4801},
  };
  for (const Case& c : cases) {
    TPrinterDC dc("IPPEve", A4(c.Orientation), TestPaperSize);
    const TPrinterMetrics& m = dc.Metrics();
    SCOPED_TRACE(c.Orientation);
    EXPECT_EQ(m.PixelsPerInchX, 600);
    EXPECT_EQ(m.PixelsPerInchY, 600);
    EXPECT_EQ(m.PhysicalWidth, c.Width);
    EXPECT_EQ(m.PhysicalHeight, c.Height);
    EXPECT_EQ(m.OffsetX, c.Left);
    EXPECT_EQ(m.OffsetY, c.Top);
    EXPECT_EQ(m.PrintableWidth, c.PrintableWidth);
    EXPECT_EQ(m.PrintableHeight, c.PrintableHeight);
  }
  // The context's origin is the corner of the printable area.
  const int before = LastCompletedJob("IPPEve");
  TPrinterDC dc("IPPEve", A4(), TestPaperSize);
  dc.StartDoc(UniqueTitle("Corner"));
  dc.StartPage();
  dc.Canvas()->GetFont()->SetName("Liberation Sans");
  dc.Canvas()->GetFont()->SetSize(12);
  dc.Canvas()->TextOut(0, 0, "corner");
  dc.EndDoc();
  int job = before;
  PollUntil([&] { return (job = LastCompletedJob("IPPEve")) != before; });
  ASSERT_NE(job, before) << "the job did not complete";
  const std::string boxes =
      CommandOutput("pdftotext -bbox '" + SpooledDocument(job).string() + "' - 2>/dev/null");
  double xMin = -1, yMin = -1;
  for (const std::string& line : LinesOf(boxes))
    if (line.find(">corner<") != std::string::npos)
      std::sscanf(line.c_str(), " <word xMin=\"%lf\" yMin=\"%lf\"", &xMin, &yMin);
  // 80 and 150 pixels at 600 dpi, in points; the word's box starts at the
  // glyph's side bearing and the font's ascent, a point or so inside.
  EXPECT_NEAR(xMin, 9.6, 1.5) << boxes;
  EXPECT_NEAR(yMin, 18.0, 1.5) << boxes;
}

// On a queue that prints A4 with margins and also without, the paper named
// "A4 Borderless" is the variant: no unprintable margins, and the job asks
// the queue for A4 without margins; "A4" keeps its margins and goes as A4.
TEST_F(PrivatePrinter, BorderlessVariantPrintsWithoutMargins) {
  CommandOutput("lpadmin -p Photo -v file:/dev/null -P '" + std::string(FOLIAN_TEST_DATA) +
                "/printing/Photo.ppd' -E 2>/dev/null");
  const auto removeQueue = ScopeExit([] { CommandOutput("lpadmin -x Photo 2>/dev/null"); });
  struct Case {
    const char* Paper;
    Integer Offset;  // the unprintable left and top margins, in pixels
    bool Borderless;
  } cases[] = {{"A4", 100, false}, {"A4 Borderless", 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Paper);
    TDevMode mode = A4();
    mode.Fields |= dmfFormName;
    mode.FormName = c.Paper;
    const int before = LastCompletedJob("Photo");
    TPrinterDC dc("Photo", mode, TestPaperSize);
    const Integer dpi = dc.Metrics().PixelsPerInchX;
    // 12 points of margin at the queue's resolution.
    EXPECT_EQ(dc.Metrics().OffsetX, c.Offset * dpi / 600);
    EXPECT_EQ(dc.Metrics().OffsetY, c.Offset * dpi / 600);
    dc.StartDoc(UniqueTitle("Borderless"));
    dc.StartPage();
    dc.Canvas()->TextOut(100, 100, c.Paper);
    dc.EndDoc();
    int job = before;
    PollUntil([&] { return (job = LastCompletedJob("Photo")) != before; });
    ASSERT_NE(job, before) << "the job did not complete";
    auto attributes = JobAttributes("Photo", job);
    const std::string& col = attributes["media-col"];
    if (c.Borderless) {
      for (const char* margin : {"media-bottom-margin=0", "media-left-margin=0", "media-right-margin=0",
                                 "media-top-margin=0"})
        EXPECT_NE(col.find(margin), std::string::npos) << col;
      EXPECT_NE(col.find("x-dimension=20990"), std::string::npos) << col;
    } else {
      EXPECT_EQ(attributes["media"], "iso_a4_210x297mm");
    }
  }
}

TEST_F(PrivatePrinter, NewSettingsDuringAPageTurnTheNextPage) {
  const auto before = FilesIn(PdfFolder());
  const size_t completed = JobCount("completed");
  TPrinterDC dc("PDF", A4(), TestPaperSize);
  dc.StartDoc(UniqueTitle("Turned"));
  dc.StartPage();
  dc.Canvas()->TextOut(100, 100, "upright");
  dc.ResetDC(A4(2));
  EXPECT_LT(dc.Metrics().PhysicalWidth, dc.Metrics().PhysicalHeight) << "the page being drawn keeps its size";
  dc.EndPage();
  dc.StartPage();
  EXPECT_GT(dc.Metrics().PhysicalWidth, dc.Metrics().PhysicalHeight);
  dc.Canvas()->TextOut(100, 100, "turned");
  dc.EndPage();
  dc.EndDoc();
  const fs::path pdf = WaitForPrintedPdf(before, completed);
  ASSERT_FALSE(pdf.empty()) << "no PDF arrived in " << PdfFolder();
  fPrinted.push_back(pdf);
  EXPECT_EQ(PdfValue(pdf, "Pages:"), "2");
  // The queue prints the turned page across its upright sheet; the document
  // it received has the page as drawn.
  const fs::path sent = SpooledDocument(LastCompletedJob("PDF"));
  double w = 0, h = 0;
  SizeOf(PdfValue(sent, "Page    1 size:", "-f 1 -l 1"), w, h);
  EXPECT_NEAR(w, 595, 1);
  EXPECT_NEAR(h, 842, 1);
  SizeOf(PdfValue(sent, "Page    2 size:", "-f 2 -l 2"), w, h);
  EXPECT_NEAR(w, 842, 1);
  EXPECT_NEAR(h, 595, 1);
}

}  // namespace
