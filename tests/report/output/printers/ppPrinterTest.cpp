// The printer: the "Screen" printer and the fall-back to it, the canvas font
// kept at the printer's resolution, printer changes refused during a job, the
// page life cycle, and the exchange between the printer setup and the
// device mode in both directions.
//
// The printer list of this program is built from the "Office" spooler of
// the printer setup tests (Default, Screen, Office; Default is Screen).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Types.h"
#include "platform/gui/Dialogs.h"
#include "platform/printing/Spooler.h"
#include "report/model/ppUserInterface.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/printers/ppPrinter.h"
#include "report/output/printers/ppPrinterList.h"
#include "report/output/printers/ppPrinterSetup.h"

namespace {

// Answers for "Office" as the setup tests' spooler does (so the list's
// cached capabilities are the same whoever builds them), with a copy limit
// of its own; `known` off makes the printer unreachable.
class TOfficeSpooler : public TSpooler {
 public:
  explicit TOfficeSpooler(std::shared_ptr<bool> aKnown) : known_(std::move(aKnown)) {}
  std::vector<TSpoolerPrinter> Printers() override { return {{"Office", "Office", "ipp://office", true}}; }
  std::string DefaultPrinter() override { return {}; }
  bool Capabilities(const std::string& aPrinter, TSpoolerCapabilities& aCaps) override {
    if (aPrinter != "Office" || !*known_) return false;
    aCaps.Papers = {{"iso_a4_210x297mm", "A4", 2100, 2970}, {"na_letter_8.5x11in", "US Letter", 2159, 2794}};
    aCaps.Bins = {{"Tray 1", "tray-9"}, {"Manual", "manual"}};
    aCaps.MaxCopies = 99;
    return true;
  }

 private:
  std::shared_ptr<bool> known_;
};

class PrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ppSetScreenResolutionProvider([this] { return screenDpi; });
    ppSetPrinterResolutionProvider(nullptr);
    SetSpooler(std::make_unique<TOfficeSpooler>(known));
    office = ppGetPrinterList()->GetPrinterInfo("Office");
    ASSERT_TRUE(office && office->GetPrinterName() == "Office")
        << "the printer list was built without the Office spooler";
    office->GetCapabilities();
  }
  void TearDown() override {
    if (office) office->SetIsValid(true);
    SetSpooler(nullptr);
    ppSetScreenResolutionProvider(nullptr);
  }

  Integer screenDpi = 96;
  std::shared_ptr<bool> known = std::make_shared<bool>(true);
  TppPrinterInfo* office = nullptr;
};

std::string Caught(const std::function<void()>& aCall) {
  try {
    aCall();
  } catch (const EPrintError& e) {
    return e.Message();
  }
  return "(nothing raised)";
}

}  // namespace

// ---- the "Screen" printer and the fall-back ---------------------------------------------------------

TEST_F(PrinterTest, ScreenMeasuresAtTheScreenResolutionAndCannotPrint) {
  screenDpi = 120;
  TppPrinter printer;
  printer.SetPrinterName("Screen");
  EXPECT_EQ(printer.GetPrinterName(), "Screen");
  EXPECT_EQ(printer.GetPixelsPerInch(), (TPoint{120, 120}));
  EXPECT_EQ(printer.GetDevMode(), nullptr);
  TCanvas* canvas = printer.GetCanvas();
  EXPECT_EQ(canvas->GetFont()->GetPixelsPerInch(), 120);
  EXPECT_EQ(canvas->GetFont()->GetSize(), 8);
  EXPECT_GT(canvas->TextWidth("Quote"), 0);

  EXPECT_EQ(Caught([&] { printer.StartDoc(); }), "Screen printer does not support printing.");
  // The refused job leaves the printer idle and free to change.
  EXPECT_FALSE(printer.GetPrinting());
  printer.SetPrinterName("Office");
  EXPECT_EQ(printer.GetPrinterName(), "Office");
}

// A printer given a stand-in resolution measures at it where it has no
// printer to measure on, and a printer at its own.
TEST_F(PrinterTest, StandInResolutionServesWhereThereIsNoPrinter) {
  TppPrinter printer;
  printer.SetPrinterName("Screen");
  const Integer screenWidth = printer.GetCanvas()->TextWidth("Quote");
  struct Case {
    const char* printerName;
    Integer standIn;
    Integer expected;
  };
  const Case cases[] = {
      {"Screen", 300, 300},
      {"Screen", 0, 96},
      // The queue of the spooler's printer cannot be asked: the resolution of
      // a printer whose queue states none.
      {"Office", 300, 600},
      {"Screen", 300, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.printerName) + " " + std::to_string(c.standIn));
    printer.SetPrinterName(c.printerName);
    printer.SetStandInPixelsPerInch(c.standIn);
    EXPECT_EQ(printer.GetPrinterName(), c.printerName);
    EXPECT_EQ(printer.GetPixelsPerInch(), (TPoint{c.expected, c.expected}));
    TCanvas* canvas = printer.GetCanvas();
    EXPECT_EQ(canvas->GetFont()->GetPixelsPerInch(), c.expected);
    EXPECT_EQ(canvas->GetFont()->GetSize(), 8);
    EXPECT_NEAR(canvas->TextWidth("Quote"), screenWidth * c.expected / 96.0, screenWidth * c.expected / 96.0 * 0.1);
  }
}

TEST_F(PrinterTest, PrinterWithoutContextFallsBackToScreenOutsideAJob) {
  TppPrinter printer;
  printer.SetPrinterName("Office");
  *known = false;  // the spooler no longer answers for it
  EXPECT_FALSE(printer.GetCanvas() == nullptr);
  EXPECT_EQ(printer.GetPrinterName(), "Screen");
  EXPECT_FALSE(office->GetIsValid());
  EXPECT_EQ(printer.GetPixelsPerInch(), (TPoint{96, 96}));
  // An invalid printer is not taken again.
  printer.SetPrinterName("Office");
  EXPECT_EQ(printer.GetPrinterName(), "Screen");
}

TEST_F(PrinterTest, UnreachablePrinterFailsTheJobNamingIt) {
  TppPrinter printer;
  printer.SetPrinterName("Office");
  *known = false;
  const std::string message = Caught([&] { printer.StartDoc(); });
  EXPECT_EQ(message.rfind("Office: ", 0), 0u) << message;
  EXPECT_FALSE(printer.GetPrinting());
  EXPECT_EQ(printer.GetPrinterName(), "Office");
}

TEST(PrinterNames, TableOfResolutions) {
  struct Case {
    std::string name, expected;
  };
  SetSpooler(nullptr);
  const std::vector<Case> cases = {
      {"Default", "Screen"}, {"default", "Screen"}, {"Screen", "Screen"}, {"No such printer", "Screen"}};
  for (const Case& c : cases) {
    TppCustomPrinter printer;
    printer.SetPrinterName(c.name);
    EXPECT_EQ(printer.GetPrinterName(), c.expected) << c.name;
  }
}

// ---- the canvas font --------------------------------------------------------------------------------

TEST_F(PrinterTest, CanvasFontFollowsThePrinterResolutionKeepingItsPointSize) {
  TppPrinter printer;
  printer.SetPrinterName("Office");
  TCanvas* canvas = printer.GetCanvas();
  const Integer dpi = printer.GetPixelsPerInch().Y;
  ASSERT_NE(dpi, 96) << "the test needs a printer resolution other than the screen's";
  EXPECT_EQ(canvas->GetFont()->GetPixelsPerInch(), dpi);

  // A screen font given to the canvas keeps its size on paper.
  TFont screenFont;
  screenFont.SetName("Arial");
  screenFont.SetSize(10);
  canvas->SetFont(&screenFont);
  EXPECT_EQ(canvas->GetFont()->GetSize(), 10);
  EXPECT_EQ(canvas->GetFont()->GetHeight(), -MulDiv(10, dpi, 72));

  // A font put to another resolution is brought back before the next
  // drawing, with the point size it had.
  canvas->GetFont()->SetPixelsPerInch(72);
  const Integer size = canvas->GetFont()->GetSize();
  canvas->MoveTo(0, 0);
  canvas->LineTo(10, 10);
  EXPECT_EQ(canvas->GetFont()->GetPixelsPerInch(), dpi);
  EXPECT_EQ(canvas->GetFont()->GetSize(), size);
}

// ---- jobs and pages ------------------------------------------------------------------------------

TEST_F(PrinterTest, PrinterNameCannotChangeDuringAJob) {
  TppPrinter printer;
  printer.SetPrinterName("Office");
  printer.StartDoc();
  ASSERT_TRUE(printer.GetPrinting());
  printer.SetPrinterName("Screen");
  EXPECT_EQ(printer.GetPrinterName(), "Office");
  printer.AbortDoc();
  EXPECT_FALSE(printer.GetPrinting());
  printer.SetPrinterName("Screen");
  EXPECT_EQ(printer.GetPrinterName(), "Screen");
}

TEST_F(PrinterTest, PagesOpenOnceAndOnlyDuringAJob) {
  TppPrinter printer;
  printer.SetPrinterName("Office");
  printer.StartPage();  // no job: nothing
  EXPECT_EQ(printer.GetPageNumber(), 0);
  printer.StartDoc();
  printer.StartDoc();  // already printing: nothing
  printer.StartPage();
  printer.StartPage();
  EXPECT_EQ(printer.GetPageNumber(), 1);
  EXPECT_TRUE(printer.GetPageOpen());
  printer.EndPage();
  printer.EndPage();
  EXPECT_FALSE(printer.GetPageOpen());
  printer.StartPage();
  EXPECT_EQ(printer.GetPageNumber(), 2);
  printer.AbortDoc();
  EXPECT_FALSE(printer.GetPrinting());
  EXPECT_FALSE(printer.GetPageOpen());
  EXPECT_EQ(printer.GetPageNumber(), 0);
}

TEST_F(PrinterTest, DeviceModeChangedDuringAJobAppliesFromTheNextPage) {
  TppPrinter printer;
  printer.SetPrinterName("Office");
  printer.StartDoc();
  printer.StartPage();
  TCanvas* canvas = printer.GetCanvas();
  const Integer width = canvas->GetDeviceCaps(PHYSICALWIDTH);
  const Integer height = canvas->GetDeviceCaps(PHYSICALHEIGHT);
  ASSERT_LT(width, height);
  TDevMode landscape = *printer.GetDevMode();
  landscape.Fields |= dmfOrientation;
  landscape.Orientation = 2;
  printer.SetDevMode(landscape);
  EXPECT_EQ(canvas->GetDeviceCaps(PHYSICALWIDTH), width);
  printer.EndPage();
  printer.StartPage();
  EXPECT_EQ(canvas->GetDeviceCaps(PHYSICALWIDTH), height);
  EXPECT_EQ(canvas->GetDeviceCaps(PHYSICALHEIGHT), width);
  printer.AbortDoc();
}

TEST_F(PrinterTest, EndDocWithAPageOpenLeavesThePrinterIdleEvenWhenTheSpoolerFails) {
  TppPrinter printer;
  printer.SetPrinterName("Office");
  printer.StartDoc();
  printer.StartPage();
  // No spooler answers for the test printer, so handing over the job fails.
  const std::string message = Caught([&] { printer.EndDoc(); });
  EXPECT_EQ(message.rfind("Office: ", 0), 0u) << message;
  EXPECT_FALSE(printer.GetPrinting());
  EXPECT_FALSE(printer.GetPageOpen());
}

// The properties dialog offers the printer's papers and trays with the
// current ones chosen; confirmed, the choice is the device mode and OnChange
// fires; cancelled, or without windows, nothing changes.
TEST_F(PrinterTest, PropertiesDialogAppliesWhatIsConfirmed) {
  const struct {
    const char* What;
    bool Windowless;
    bool Confirm;
    int16_t Paper;
    int Changes;
  } cases[] = {
      {"confirmed", false, true, 1, 1},
      {"cancelled", false, false, 9, 0},
      {"without windows", true, true, 9, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TppPrinter printer;
    printer.SetPrinterName("Office");
    ASSERT_EQ(printer.GetDevMode()->PaperSize, 9);
    int changes = 0;
    printer.SetOnChange([&](TObject*) { ++changes; });
    std::vector<std::string> asked;
    const TChoiceDialogHook previous = SetChoiceDialogHook([&](const std::string& aTitle, std::vector<TChoiceSetting>& s) {
      asked.push_back(aTitle);
      EXPECT_EQ(s.size(), 2u);
      if (s.size() != 2) return false;
      EXPECT_EQ(s[0].Choices, (std::vector<std::string>{"A4", "US Letter"}));
      EXPECT_EQ(s[0].Index, 0);
      EXPECT_EQ(s[1].Choices, (std::vector<std::string>{"Automatic", "Tray 1", "Manual"}));
      s[0].Index = 1;
      return c.Confirm;
    });
    std::optional<TppUserInterfaceScope> windowless;
    if (c.Windowless) windowless.emplace(ppWindowlessUserInterface());
    EXPECT_EQ(printer.ShowPropertiesDialog(), c.Confirm && !c.Windowless);
    SetChoiceDialogHook(previous);
    EXPECT_EQ(asked, c.Windowless ? std::vector<std::string>{} : std::vector<std::string>{"Office Properties"});
    EXPECT_EQ(printer.GetDevMode()->PaperSize, c.Paper);
    EXPECT_EQ(changes, c.Changes);
  }
}

// ---- setup into device mode ------------------------------------------------------------------------

namespace {

// A printer on "Office" whose device mode is installed by hand and kept as
// written (the spooler cannot be asked, so nothing merges it).
class DevModeTest : public PrinterTest {
 protected:
  void SetUp() override {
    PrinterTest::SetUp();
    if (HasFatalFailure()) return;
    setup = printer.GetPrinterSetup();
    setup->SetUnits(utMillimeters);
    setup->SetPrinterName("Office");
    *known = false;
    printer.SetDevMode(TDevMode{});
  }
  const TDevMode& Mode() { return *printer.GetDevMode(); }

  TppPrinter printer;
  TppPrinterSetup* setup = nullptr;
};

}  // namespace

TEST_F(DevModeTest, CopiesGoToTheDeviceModeOnlyWhenDelegatedAndNotCollated) {
  struct Case {
    bool delegate, collation;
    int16_t expected;
  };
  const std::vector<Case> cases = {{true, false, 3}, {true, true, 1}, {false, false, 1}, {false, true, 1}};
  for (const Case& c : cases) {
    setup->SetCopies(1);
    setup->SetDelegateCopies(c.delegate);
    setup->SetCollation(c.collation);
    setup->SetCopies(3);
    EXPECT_EQ(Mode().Copies, c.expected) << c.delegate << c.collation;
    EXPECT_EQ(Mode().Fields & 0x1103u, 0x1103u);
  }
}

TEST_F(DevModeTest, OrientationDuplexAndPaperAreWrittenOneUp) {
  struct Case {
    TPrinterOrientation orientation;
    TppDuplexType duplex;
    int16_t orientationCode, duplexCode;
  };
  const std::vector<Case> cases = {{poPortrait, dpNone, 1, 1},
                                   {poLandscape, dpVertical, 2, 2},
                                   {poPortrait, dpHorizontal, 1, 3}};
  setup->SetPaperName("A4");
  for (const Case& c : cases) {
    setup->SetOrientation(c.orientation);
    setup->SetDuplex(c.duplex);
    EXPECT_EQ(Mode().Orientation, c.orientationCode);
    EXPECT_EQ(Mode().Duplex, c.duplexCode);
    EXPECT_EQ(Mode().PaperSize, 9);
    EXPECT_EQ(Mode().Fields, 0x1103u | 0x200u);
  }
}

TEST_F(DevModeTest, CustomSizeIsWrittenInPortraitTenths) {
  struct Case {
    TPrinterOrientation orientation;
    Single width, height;  // as the setup shows them, in millimetres
  };
  // A size the printer does not list stays "Custom".
  const std::vector<Case> cases = {{poPortrait, 150, 200}, {poLandscape, 200, 150}};
  for (const Case& c : cases) {
    setup->SetOrientation(c.orientation);
    setup->SetPaperWidth(c.width);
    setup->SetPaperHeight(c.height);
    setup->SetPaperName("Custom");  // stored without a notice
    printer.UpdateDevMode();
    EXPECT_EQ(Mode().Orientation, c.orientation == poPortrait ? 1 : 2);
    EXPECT_EQ(Mode().PaperSize, 256);
    EXPECT_EQ(Mode().PaperWidth, 1500);
    EXPECT_EQ(Mode().PaperLength, 2000);
    EXPECT_EQ(Mode().Fields & 0xCu, 0xCu);
    EXPECT_EQ(Mode().FormName, "Custom");
  }
}

TEST_F(DevModeTest, BinsAreWrittenByCodeAndDefaultAsThePrintersOwnTray) {
  struct Case {
    std::string bin;
    int16_t expected;
  };
  const std::vector<Case> cases = {{"Manual", 4}, {"Tray 1", 256}, {"Default", 7}};
  for (const Case& c : cases) {
    setup->SetBinName(c.bin);
    EXPECT_EQ(Mode().DefaultSource, c.expected) << c.bin;
    EXPECT_TRUE(Mode().Fields & 0x200u);
  }
}

TEST_F(DevModeTest, SettingsAreMergedByTheSpoolerWhenItAnswers) {
  *known = true;
  setup->SetDelegateCopies(true);
  setup->SetCollation(false);
  setup->SetCopies(4);
  setup->SetPaperName("US Letter");
  EXPECT_EQ(Mode().Copies, 4);
  EXPECT_EQ(Mode().MediaKeyword, "na_letter_8.5x11in");
}

// ---- device mode into setup ------------------------------------------------------------------------

TEST_F(DevModeTest, DeviceModeReadsBackIntoTheSetup) {
  struct Case {
    TDevMode mode;
    TPrinterOrientation orientation;
    TppDuplexType duplex;
    std::string paper, bin;
    Single width, height;
  };
  auto mode = [](uint32_t fields, int16_t orientation, int16_t duplex, int16_t paper, int16_t width,
                 int16_t length, int16_t source) {
    TDevMode m;
    m.Fields = fields;
    m.Orientation = orientation;
    m.Duplex = duplex;
    m.PaperSize = paper;
    m.PaperWidth = width;
    m.PaperLength = length;
    m.DefaultSource = source;
    return m;
  };
  const std::vector<Case> cases = {
      {mode(0x1203, 1, 2, 9, 0, 0, 4), poPortrait, dpVertical, "A4", "Manual", 210, 297},
      {mode(0x1203, 2, 3, 9, 0, 0, 7), poLandscape, dpHorizontal, "A4", "Default", 297, 210},
      {mode(0x120F, 1, 1, 256, 1500, 2000, 256), poPortrait, dpNone, "Custom", "Tray 1", 150, 200},
      {mode(0x120F, 2, 1, 256, 1500, 2000, 7), poLandscape, dpNone, "Custom", "Default", 200, 150},
  };
  for (const Case& c : cases) {
    printer.SetDevMode(c.mode);
    TppPrinterSetup* s = printer.GetPrinterSetup();
    EXPECT_EQ(s->GetOrientation(), c.orientation);
    EXPECT_EQ(s->GetDuplex(), c.duplex);
    EXPECT_EQ(s->GetPaperName(), c.paper);
    EXPECT_EQ(s->GetBinName(), c.bin);
    EXPECT_FLOAT_EQ(s->GetPaperWidth(), c.width);
    EXPECT_FLOAT_EQ(s->GetPaperHeight(), c.height);
    EXPECT_TRUE(s->GetActive());
  }
}

TEST_F(DevModeTest, FieldsNotSetLeaveTheSetupAlone) {
  setup->SetOrientation(poLandscape);
  setup->SetBinName("Manual");
  TDevMode m;
  m.Fields = 0;
  m.Orientation = 1;
  m.DefaultSource = 7;
  printer.SetDevMode(m);
  TppPrinterSetup* s = printer.GetPrinterSetup();
  EXPECT_EQ(s->GetOrientation(), poLandscape);
  EXPECT_EQ(s->GetBinName(), "Manual");
}

// ---- the shared printer ----------------------------------------------------------------------------

TEST_F(PrinterTest, SharedPrinterIsMadeOnceAndAgainWhenAListIsBuilt) {
  TppPrinter* shared = ppGetPrinter();
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(ppGetPrinter(), shared);
  shared->SetDocumentName("marked");
  { TppPrinterList rebuilt; }  // building a list frees the shared printer
  TppPrinter* again = ppGetPrinter();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetDocumentName(), "");
  EXPECT_EQ(again->GetPrinterName(), "Screen");
}

TEST_F(PrinterTest, PrinterPixelsAreMeasuredOnThePrinter) {
  TppPrinter printer;
  printer.SetPrinterName("Office");
  const TPoint ppi = printer.GetPixelsPerInch();
  ASSERT_NE(ppi.Y, 96);
  ppUsePrinterResolutions();
  EXPECT_EQ(ppUnitPixelsPerInch(utPrinterPixels, true, &printer), ppi.Y);
  EXPECT_EQ(ppUnitPixelsPerInch(utPrinterPixels, false, &printer), ppi.X);
  TObject other;
  EXPECT_EQ(ppUnitPixelsPerInch(utPrinterPixels, true, &other), 96);
  ppSetPrinterResolutionProvider(nullptr);
}

// ---- taking a setup ----------------------------------------------------------------------------------

TEST_F(PrinterTest, TakesASetupWithItsPrinterButKeepsThePrinterDuringAJob) {
  TppPrinter printer;
  TppPrinterSetup given;
  given.SetPrinterName("Office");
  given.SetUnits(utMillimeters);
  given.SetPaperName("A4");
  given.SetOrientation(poLandscape);
  given.SetDelegateCopies(true);
  given.SetCollation(false);
  given.SetCopies(2);
  printer.SetPrinterSetup(&given);
  EXPECT_EQ(printer.GetPrinterName(), "Office");
  EXPECT_TRUE(printer.GetPrinterSetup()->IsEqual(&given));
  ASSERT_NE(printer.GetDevMode(), nullptr);
  EXPECT_EQ(printer.GetDevMode()->Orientation, 2);
  EXPECT_EQ(printer.GetDevMode()->Copies, 2);
  EXPECT_EQ(printer.GetDevMode()->PaperSize, 9);

  printer.StartDoc();
  TppPrinterSetup screen;
  screen.SetPrinterName("Screen");
  printer.SetPrinterSetup(&screen);
  EXPECT_EQ(printer.GetPrinterName(), "Office");
  printer.AbortDoc();
}

// ---- a setup is taken again only when something the comparison reads changed -----------------------

namespace {

// The Office spooler with a default printer that can be switched.
class TSwitchingDefaultSpooler : public TOfficeSpooler {
 public:
  TSwitchingDefaultSpooler(std::shared_ptr<bool> aKnown, std::shared_ptr<std::string> aDefault)
      : TOfficeSpooler(std::move(aKnown)), default_(std::move(aDefault)) {}
  std::string DefaultPrinter() override { return *default_; }

 private:
  std::shared_ptr<std::string> default_;
};

// Marks the printer's device mode by hand: taking a setup writes the device
// mode afresh, so the mark shows whether the setup was taken again.
constexpr int16_t kMarkedCopies = 77;

void MarkDevMode(TppPrinter& aPrinter) {
  TDevMode mode = aPrinter.GetDevModeCopy().value_or(TDevMode{});
  mode.Copies = kMarkedCopies;
  aPrinter.SetDevMode(mode);
}

bool StillMarked(TppPrinter& aPrinter) {
  const TDevMode* mode = aPrinter.GetDevMode();
  return mode && mode->Copies == kMarkedCopies;
}

}  // namespace

TEST_F(PrinterTest, AnUnchangedSetupIsNotTakenAgainAndEveryChangeIs) {
  struct Case {
    const char* what;
    std::function<void(TppPrinterSetup& given, TppPrinter& printer)> change;
    bool takenAgain;
  };
  const Case cases[] = {
      {"nothing", [](TppPrinterSetup&, TppPrinter&) {}, false},
      {"copies set to what they are", [](TppPrinterSetup& s, TppPrinter&) { s.SetCopies(s.GetCopies()); }, false},
      {"copies", [](TppPrinterSetup& s, TppPrinter&) { s.SetCopies(3); }, true},
      {"collation", [](TppPrinterSetup& s, TppPrinter&) { s.SetCollation(false); }, true},
      {"delegated copies", [](TppPrinterSetup& s, TppPrinter&) { s.SetDelegateCopies(true); }, true},
      {"bin", [](TppPrinterSetup& s, TppPrinter&) { s.SetBinName("Manual"); }, true},
      {"document name", [](TppPrinterSetup& s, TppPrinter&) { s.SetDocumentName("A quote of some length"); }, true},
      {"duplex", [](TppPrinterSetup& s, TppPrinter&) { s.SetDuplex(dpVertical); }, true},
      {"orientation", [](TppPrinterSetup& s, TppPrinter&) { s.SetOrientation(poLandscape); }, true},
      {"paper", [](TppPrinterSetup& s, TppPrinter&) { s.SetPaperName("US Letter"); }, true},
      {"margin", [](TppPrinterSetup& s, TppPrinter&) { s.SetMarginTop(20); }, true},
      {"geometry edited directly", [](TppPrinterSetup& s, TppPrinter&) { s.GetPageDef()->SetmmMarginLeft(1234); },
       true},
      {"printer", [](TppPrinterSetup& s, TppPrinter&) { s.SetPrinterName("Screen"); }, true},
      {"the printer's own setup",
       [](TppPrinterSetup&, TppPrinter& p) {
         // Written while the printer's setup is inactive, so that only the
         // setup changes, not the device mode.
         TppPrinterSetup* own = p.GetPrinterSetup();
         own->SetActive(false);
         own->SetDocumentName("changed behind its back");
         own->SetActive(true);
       },
       true},
  };
  for (const Case& c : cases) {
    TppPrinter printer;
    TppPrinterSetup given;
    given.SetPrinterName("Office");
    given.SetUnits(utMillimeters);
    given.SetPaperName("A4");
    printer.SetPrinterSetup(&given);
    ASSERT_EQ(printer.GetPrinterName(), "Office") << c.what;
    printer.SetPrinterSetup(&given);  // remembered as served from here on
    MarkDevMode(printer);
    const Integer compared = printer.GetSetupComparisons();
    for (int i = 0; i < 3; ++i) printer.SetPrinterSetup(&given);
    EXPECT_TRUE(StillMarked(printer)) << c.what << ": an unchanged setup was taken again";
    EXPECT_EQ(printer.GetSetupComparisons(), compared) << c.what << ": an unchanged setup was compared again";

    c.change(given, printer);
    printer.SetPrinterSetup(&given);
    EXPECT_EQ(!StillMarked(printer), c.takenAgain) << c.what;
    if (c.takenAgain) {
      EXPECT_GT(printer.GetSetupComparisons(), compared) << c.what;
    }
    EXPECT_TRUE(printer.GetPrinterSetup()->IsEqual(&given)) << c.what;
    // Taken once, it is remembered again.
    printer.SetPrinterSetup(&given);
    MarkDevMode(printer);
    printer.SetPrinterSetup(&given);
    EXPECT_TRUE(StillMarked(printer) || printer.GetDevMode() == nullptr) << c.what;
  }
}

// A report and its subreports may each bring their own setup to the shared
// printer, one after another, many times a page.
TEST_F(PrinterTest, SetupsTakenInTurnAreEachServedAndAChangeInPlaceIsTaken) {
  TppPrinter printer;
  TppPrinterSetup portrait;
  portrait.SetPrinterName("Office");
  portrait.SetUnits(utMillimeters);
  portrait.SetPaperName("A4");
  TppPrinterSetup landscape;
  landscape.Assign(&portrait);
  landscape.SetOrientation(poLandscape);
  landscape.SetCopies(2);
  for (int turn = 0; turn < 3; ++turn)
    for (TppPrinterSetup* setup : {&portrait, &landscape}) {
      printer.SetPrinterSetup(setup);
      EXPECT_TRUE(printer.GetPrinterSetup()->IsEqual(setup)) << "turn " << turn;
    }
  // Changed while the other one is served, then taken again.
  portrait.GetPageDef()->SetmmMarginTop(12345);
  printer.SetPrinterSetup(&portrait);
  EXPECT_EQ(printer.GetPrinterSetup()->GetPageDef()->GetmmMarginTop(), 12345);
  // Changed while served, without anyone asking for the printer between.
  printer.SetPrinterSetup(&portrait);
  portrait.SetCopies(5);
  printer.SetPrinterSetup(&portrait);
  EXPECT_EQ(printer.GetPrinterSetup()->GetCopies(), 5);
  // Found served once more, it is answered without a comparison from then on.
  printer.SetPrinterSetup(&portrait);
  const Integer compared = printer.GetSetupComparisons();
  for (int i = 0; i < 10; ++i) printer.SetPrinterSetup(&portrait);
  EXPECT_EQ(printer.GetSetupComparisons(), compared);
  EXPECT_TRUE(printer.GetPrinterSetup()->IsEqual(&portrait));
}

TEST_F(PrinterTest, ASetupOnTheDefaultPrinterFollowsTheListsDefault) {
  auto defaultPrinter = std::make_shared<std::string>();
  SetSpooler(std::make_unique<TSwitchingDefaultSpooler>(known, defaultPrinter));
  TppPrinterList* list = ppGetPrinterList();
  list->Refresh();
  ASSERT_EQ(list->GetDefaultPrinterName(), "Screen");
  TppPrinterSetup given;  // on "Default"

  // A printer that was never given another one keeps the name "Default" and
  // asks the spooler for it each time.
  {
    TppPrinter printer;
    printer.SetPrinterSetup(&given);
    printer.SetPrinterSetup(&given);
    EXPECT_EQ(printer.GetPrinterName(), "Screen");
    *defaultPrinter = "Office";
    printer.SetPrinterSetup(&given);
    EXPECT_EQ(printer.GetPrinterName(), "Office");
    *defaultPrinter = "";
    printer.SetPrinterSetup(&given);
    EXPECT_EQ(printer.GetPrinterName(), "Screen");
  }

  // One that was given a printer by name follows the default the list knows,
  // which the list learns when it asks the spooler again.
  TppPrinter printer;
  TppPrinterSetup office;
  office.SetPrinterName("Office");
  printer.SetPrinterSetup(&office);
  ASSERT_EQ(printer.GetPrinterName(), "Office");
  printer.SetPrinterSetup(&given);
  printer.SetPrinterSetup(&given);
  EXPECT_EQ(printer.GetPrinterName(), "Screen");

  *defaultPrinter = "Office";
  printer.SetPrinterSetup(&given);
  EXPECT_EQ(printer.GetPrinterName(), "Screen") << "the list has not asked the spooler yet";
  const uint64_t before = list->GetStamp();
  EXPECT_EQ(list->GetDefaultPrinterName(), "Office");
  EXPECT_NE(list->GetStamp(), before);
  printer.SetPrinterSetup(&given);
  EXPECT_EQ(printer.GetPrinterName(), "Office");

  // Asking again without a change, the list stays as it was.
  const uint64_t unchanged = list->GetStamp();
  EXPECT_EQ(list->GetDefaultPrinterName(), "Office");
  EXPECT_EQ(list->GetStamp(), unchanged);
  // A refresh, or lines changed through the names the list hands out,
  // count as changes.
  list->Refresh();
  EXPECT_NE(list->GetStamp(), unchanged);
  const uint64_t refreshed = list->GetStamp();
  list->GetPrinterNames()->Put(0, "Default");
  EXPECT_NE(list->GetStamp(), refreshed);

  *defaultPrinter = "";
  list->Refresh();
  EXPECT_EQ(list->GetDefaultPrinterName(), "Screen");
  printer.SetPrinterSetup(&given);
  EXPECT_EQ(printer.GetPrinterName(), "Screen");
}
