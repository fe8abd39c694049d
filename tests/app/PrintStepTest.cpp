// The print button of the closing step, driven through the real form: the
// captions it writes, the modal preview, the layout put back after every
// print, the installation line, prints that fail half-way and clicks that
// arrive while the quote is generated.

#include <algorithm>

#include "platform/core/Exceptions.h"
#include "platform/core/Messages.h"
#include "platform/core/ScopeGuard.h"
#include "platform/gui/Dialogs.h"
#include "platform/printing/Spooler.h"
#include "platform/testkit/InputInjection.h"
#include "report/output/printers/ppPrinterList.h"
#include "report/output/printers/ppPrinterSetup.h"
#include "report/output/devices/ppPublisher.h"
#include "report/preview/dialogs/ppPDlg.h"
#include "report/preview/window/ppOutlineViewer.h"
#include "tests/app/QuoteTesting.h"

namespace {

using quotetest::QuoteWizard;
using quotetest::Tops;
using quotetest::TPrintRun;

constexpr int kInstallationLine[] = {246, 247, 321, 322, 323};

// How often a draw command with exactly this text stands in the pages.
int TextCount(const TPrintRun& run, const std::string& text) {
  int n = 0;
  const std::string quoted = " '" + text + "'\n";
  for (const std::string& page : run.pages)
    for (size_t at = page.find(quoted); at != std::string::npos; at = page.find(quoted, at + 1)) ++n;
  return n;
}

class PrintStep : public QuoteWizard {
 protected:
  // Visible of the five installation-line labels as "11111".
  std::string LineVisible() {
    std::string s;
    for (int n : kInstallationLine) s += F().ppLabel[n]->GetVisible() ? '1' : '0';
    return s;
  }
  // A click at the middle of a control, delivered as window-system input.
  static void InjectClick(TControl* c) {
    wm::inject::Click(c->ClientToScreen(TPoint{c->GetWidth() / 2, c->GetHeight() / 2}));
    wm::inject::Flush();
    Application()->ProcessMessages();
  }
};

// Each caption is the text of its edit, copied as it stands; the number of
// tiles stands twice, in the tile line and the installation line.
TEST_F(PrintStep, WritesTheNineCaptionsFromTheEdits) {
  EnterExampleQuote();
  struct Case { int label; TEdit* edit; const char* text; };
  const Case cases[] = {
      {259, F().Edit1, "48"},   {260, F().Edit3, "475"},  {261, F().Edit2, "22800"},
      {322, F().Edit1, "48"},   {323, F().Edit37, "400"}, {239, F().dimenzija, "2 x 2 x 4"},
      {247, F().montaza, "19200"}, {250, F().Edit89, "5018.64406779661"}, {253, F().Edit94, "52100"},
  };
  const TPrintRun run = Print();
  ASSERT_TRUE(run.previewOpened);
  EXPECT_TRUE(Boxes().Shown().empty());
  EXPECT_TRUE(run.modal);
  EXPECT_EQ(run.pageShown, 1);
  EXPECT_EQ(run.pages.size(), 1u) << "the example quote fills one page";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.edit->GetText(), c.text);
    EXPECT_EQ(F().ppLabel[c.label]->GetCaption(), c.text);
  }
  EXPECT_EQ(TextCount(run, "48"), 2) << "tile line and installation line";
  for (const char* text : {"475", "22800", "400", "2 x 2 x 4", "19200", "5018.64406779661", "52100"})
    EXPECT_EQ(TextCount(run, text), 1) << text;
  EXPECT_EQ(F().PageControl1->GetActivePageIndex(), 4) << "the closing step stays";
}

// The layout is prepared while the preview is open and back at its design
// positions after it; a second print starts from there and gives the same
// quote.
TEST_F(PrintStep, TwoPrintsInARowGiveTheSameQuote) {
  const quotetest::TTops design = Tops(F());
  EnterExampleQuote();
  const TPrintRun first = Print();
  ASSERT_TRUE(first.previewOpened);
  EXPECT_NE(first.topsWhileOpen, design) << "unchosen rows closed up while the preview is open";
  EXPECT_EQ(Tops(F()), design);
  const TPrintRun second = Print();
  ASSERT_TRUE(second.previewOpened);
  EXPECT_EQ(second.pages, first.pages);
  EXPECT_EQ(second.topsWhileOpen, first.topsWhileOpen);
  EXPECT_EQ(Tops(F()), design);
  EXPECT_TRUE(Boxes().Shown().empty());
}

// The installation choice alone shows or hides the quote's line, also when
// the step-1 reset sets it back to "accepted"; item -1 changes nothing.
TEST_F(PrintStep, InstallationChoiceShowsOrHidesTheLine) {
  EXPECT_EQ(LineVisible(), "11111") << "as loaded";
  ChooseSize(0);
  ClickItem(F().RadioGroup6, 1);
  EXPECT_EQ(LineVisible(), "00000");
  ClickItem(F().RadioGroup6, 0);
  EXPECT_EQ(LineVisible(), "11111");

  ClickItem(F().RadioGroup6, 1);
  Click(F().Button2);  // reset of step 1: the group goes back to "accepted"
  EXPECT_EQ(F().RadioGroup6->GetItemIndex(), 0);
  EXPECT_EQ(LineVisible(), "11111");
  Click(F().Button2);  // already accepted: stays shown
  EXPECT_EQ(LineVisible(), "11111");

  // With no item chosen the handler leaves the line as it is, either way.
  for (int held : {1, 0}) {
    ChooseSize(0);
    ClickItem(F().RadioGroup6, held);
    F().RadioGroup6->SetItemIndex(-1);
    F().RadioGroup6Click(nullptr);
    EXPECT_EQ(LineVisible(), held == 0 ? "11111" : "00000") << held;
  }
}

// Declined: the line stays hidden, yet its captions are written and it moves
// with the close-ups and back; the restart shows it again.
TEST_F(PrintStep, DeclinedInstallationLineIsCaptionedAndMovedButHidden) {
  const quotetest::TTops design = Tops(F());
  EnterExampleQuote(false);
  ASSERT_EQ(F().montaza->GetText(), "0");

  std::string visibleWhileOpen;
  const TPrintRun run = Print([&](TppPrintPreview&) { visibleWhileOpen = LineVisible(); });
  ASSERT_TRUE(run.previewOpened);
  EXPECT_EQ(visibleWhileOpen, "00000");
  EXPECT_EQ(F().ppLabel[247]->GetCaption(), "0");
  EXPECT_EQ(F().ppLabel[322]->GetCaption(), "48");
  EXPECT_EQ(F().ppLabel[323]->GetCaption(), "400");
  EXPECT_LT(run.topsWhileOpen.at("ppLabel246"), design.at("ppLabel246")) << "moved up with the close-ups";
  EXPECT_EQ(TextCount(run, "Montaza po kalju"), 0);
  EXPECT_EQ(TextCount(run, "48"), 1) << "only the tile line prints the tile count";
  EXPECT_EQ(LineVisible(), "00000") << "the restore leaves it hidden";
  EXPECT_EQ(Tops(F()), design);

  Click(F().Button1);  // restart: installation accepted again
  EXPECT_EQ(LineVisible(), "11111");

  // Hiding the line closes nothing up: the same rows accepted stand alike.
  Recreate();
  EnterExampleQuote();
  const TPrintRun accepted = Print();
  ASSERT_TRUE(accepted.previewOpened);
  EXPECT_EQ(run.topsWhileOpen, accepted.topsWhileOpen);
}

// A pasted quantity that does not parse stops the print in the row totals:
// the standard error box, no preview; the doors and the pipe are decided and
// closed up until the user leaves the closing step, back or by restart.
TEST_F(PrintStep, LeavingTheClosingStepAfterAFailedPrintRestoresPositions) {
  const quotetest::TTops design = Tops(F());
  for (TButton* TForm1::*leave : {&TForm1::Button3, &TForm1::Button1}) {
    SCOPED_TRACE(leave == &TForm1::Button3 ? "back" : "restart");
    Recreate();
    CompleteStep1();
    Click(F().Button1);
    Click(F().CheckBox1);
    Click(F().Button1);
    Paste(Kol(5), "1a");
    Click(F().Button1);  // the firebrick total fails on the way to step 4
    ClickItem(F().RadioGroup3, 0);
    ClickItem(F().RadioGroup4, 0);
    Click(F().Button1);
    ASSERT_EQ(F().PageControl1->GetActivePageIndex(), 4);
    Boxes().Clear();

    const TPrintRun run = Print();
    EXPECT_FALSE(run.previewOpened);
    EXPECT_EQ(F().ppReport1->GetPreviewForm(), nullptr);
    ASSERT_EQ(Boxes().Shown().size(), 1u);
    EXPECT_EQ(Boxes().Shown()[0].Text, "'1a' is not a valid floating point value.");
    EXPECT_TRUE(F().ppLabel[6]->GetVisible()) << "door 1 shown";
    EXPECT_FALSE(F().ppLabel[10]->GetVisible()) << "door 2 hidden";
    EXPECT_EQ(F().ppLabel[26]->GetCaption(), "Glazirana dimna cev");
    // The tile and installation lines are written before the rows, the
    // summary only after them: it keeps the captions of the layout.
    const std::pair<int, TEdit*> before[] = {
        {259, F().Edit1}, {260, F().Edit3}, {261, F().Edit2}, {322, F().Edit1}, {323, F().Edit37}};
    for (const auto& [label, edit] : before) EXPECT_EQ(F().ppLabel[label]->GetCaption(), edit->GetText()) << label;
    for (int label : {239, 247, 250, 253})
      EXPECT_EQ(F().ppLabel[label]->GetCaption(), "Label" + std::to_string(label - 1)) << label;
    // Doors 2..5 closed up: everything under the grid 24 mm higher.
    EXPECT_EQ(F().ppLine3->GetmmTop(), design.at("ppLine3") - 24000);

    Click(F().*leave);
    EXPECT_EQ(Tops(F()), design);
  }
}

// A print that failed half-way does not make the next one close rows up
// twice: it gives the quote of a print that follows a completed one.
TEST_F(PrintStep, PrintAfterAFailedOneGivesTheSameQuote) {
  const quotetest::TTops design = Tops(F());
  enum Failure { kQuantity, kGeneration };
  for (Failure failure : {kQuantity, kGeneration}) {
    SCOPED_TRACE(failure == kQuantity ? "quantity" : "generation");
    Recreate();
    EnterExampleQuote();
    const TPrintRun reference = Print();
    ASSERT_TRUE(reference.previewOpened);
    Boxes().Clear();

    // The quantity edit lives on step 3; it is set directly so that the
    // closing step is not left in between (leaving it restores the layout).
    if (failure == kQuantity) Kol(5)->SetText("x");
    else F().ppReport1->SetOnStartPage([](TObject*) { throw Exception("No room left on the device"); });
    const TPrintRun failed = Print();
    EXPECT_FALSE(failed.previewOpened);
    ASSERT_EQ(Boxes().Shown().size(), 1u);
    if (failure == kQuantity) EXPECT_EQ(Boxes().Shown()[0].Text, "'x' is not a valid floating point value.");
    else EXPECT_NE(Boxes().Shown()[0].Text.find("No room left on the device."), std::string::npos);
    EXPECT_NE(Tops(F()), design) << "left closed up";
    Kol(5)->SetText("0");
    F().ppReport1->SetOnStartPage(nullptr);

    const TPrintRun again = Print();
    ASSERT_TRUE(again.previewOpened);
    EXPECT_EQ(again.pages, reference.pages);
    EXPECT_EQ(again.topsWhileOpen, reference.topsWhileOpen);
    EXPECT_EQ(Tops(F()), design);
  }
}

// The engine lets window messages through while it generates: a click on
// STAMPAJ, "Pocetak" or Back arriving then is ignored, and the quote comes
// out as without it.
TEST_F(PrintStep, ClicksWhileTheQuoteGeneratesChangeNothing) {
  const quotetest::TTops design = Tops(F());
  for (TButton* TForm1::*button : {&TForm1::stampaj, &TForm1::Button1, &TForm1::Button3}) {
    Recreate();
    SCOPED_TRACE((F().*button)->GetName());
    EnterExampleQuote();
    const TPrintRun reference = Print();
    ASSERT_TRUE(reference.previewOpened);
    const std::vector<std::string> texts = AllEditTexts();

    int pagesStarted = 0;
    int previews = 0;
    F().ppReport1->SetOnStartPage([&](TObject*) {
      ++pagesStarted;
      Click(F().*button);
    });
    F().ppReport1->SetOnPreviewFormCreate([&](TObject*) { ++previews; });
    const TPrintRun run = Print();
    F().ppReport1->SetOnStartPage(nullptr);
    F().ppReport1->SetOnPreviewFormCreate(nullptr);

    EXPECT_GE(pagesStarted, 1);
    EXPECT_EQ(previews, 1);
    ASSERT_TRUE(run.previewOpened);
    EXPECT_EQ(run.pages, reference.pages);
    EXPECT_EQ(F().PageControl1->GetActivePageIndex(), 4);
    EXPECT_EQ(F().Button1->GetCaption(), "Pocetak");
    EXPECT_EQ(AllEditTexts(), texts);
    EXPECT_EQ(Tops(F()), design);
    EXPECT_TRUE(Boxes().Shown().empty());
    // Once the print is over the buttons work again.
    Click(F().Button3);
    EXPECT_EQ(F().PageControl1->GetActivePageIndex(), 3);
  }
}

// While the preview is open it is the application's modal window and the
// wizard's buttons do nothing; closing it returns to the closing step with
// every value as it was. (Injected input reaches a widget directly, past the
// window system's modal block, so the clicks below meet the print step's
// own guard.)
TEST_F(PrintStep, PreviewIsModalAndLeavesTheWizardAsItWas) {
  EnterExampleQuote();
  const std::vector<std::string> texts = AllEditTexts();
  const TPrintRun run = Print([&](TppPrintPreview& preview) {
    // Out of the way of the wizard's buttons.
    preview.SetLeft(F().GetLeft() + F().GetWidth() + 50);
    InjectClick(F().Button3);
    InjectClick(F().Button1);
  });
  ASSERT_TRUE(run.previewOpened);
  EXPECT_TRUE(run.modal);
  EXPECT_EQ(run.pageShown, 1);
  EXPECT_EQ(F().PageControl1->GetActivePageIndex(), 4);
  EXPECT_EQ(AllEditTexts(), texts);
  EXPECT_TRUE(F().stampaj->GetEnabled());
  // The same input reaches the wizard once the preview is closed.
  InjectClick(F().Button3);
  EXPECT_EQ(F().PageControl1->GetActivePageIndex(), 3);
}

// A printer the spooler lists as its default but which cannot take a job:
// the quote's pages are drawn for it, and handing the job over fails (the
// spooler does not know the queue, or cannot be reached at all).
constexpr const char* kJammedPrinter = "QuoteTestJammedPrinter";

class TJammedSpooler : public TSpooler {
 public:
  std::vector<TSpoolerPrinter> Printers() override {
    return {{kJammedPrinter, kJammedPrinter, "ipp://printer.invalid/jammed", true}};
  }
  std::string DefaultPrinter() override { return kJammedPrinter; }
  bool Capabilities(const std::string& aPrinter, TSpoolerCapabilities& aCaps) override {
    if (aPrinter != kJammedPrinter) return false;
    aCaps.Papers = {{"iso_a4_210x297mm", "A4", 2100, 2970}, {"na_letter_8.5x11in", "Letter", 2159, 2794}};
    aCaps.Bins = {{"Automatic", "auto"}};
    aCaps.MaxCopies = 1;
    return true;
  }
};

class PrintFromThePreview : public PrintStep {
 protected:
  void SetUp() override {
    SetSpooler(std::make_unique<TJammedSpooler>());
    // The process's printer list may have been made from another spooler.
    ppGetPrinterList()->Refresh();
    PrintStep::SetUp();
  }
  void TearDown() override {
    PrintStep::TearDown();
    SetSpooler(nullptr);
    ppGetPrinterList()->Refresh();
  }
};

// The user prints the open preview (Print, then OK in the print dialog) to a
// printer that fails the job: the engine's error shows in the application's
// error box while the preview stays open; once it is closed the wizard holds
// every value as before, the layout is back at its design positions and the
// next print works.
TEST_F(PrintFromThePreview, APrinterThatFailsShowsItsErrorAndTheWizardLosesNothing) {
  ASSERT_EQ(ppGetPrinterList()->GetDefaultPrinterName(), kJammedPrinter);
  const quotetest::TTops design = Tops(F());
  EnterExampleQuote();
  const std::vector<std::string> texts = AllEditTexts();

  int printDialogs = 0;
  std::vector<std::string> errors;
  bool openAtError = false;
  bool openAfterError = false;
  const TPrintRun run = Print([&](TppPrintPreview& preview) {
    auto* plugIn = dynamic_cast<TppPreview*>(preview.GetPlugIn());
    ASSERT_NE(plugIn, nullptr);
    auto isOpen = [&] { return F().ppReport1->GetPreviewForm() == &preview && preview.GetVisible(); };
    testkit::MessageBoxRecorder boxes([&](const TMessageBoxRequest& r) {
      errors.push_back(r.Text);
      openAtError = isOpen();
      return mrOk;
    });
    // OK in the print dialog once it shows and has listed the printers,
    // which it does when it is first activated (how soon that comes after
    // the dialog shows depends on the machine).
    const bool done = quotetest::PrintFromPreview(*plugIn, *F().ppReport1, [&](TppPrintDialog& aDialog) {
      if (aDialog.GetPrinterCombo()->GetItems()->GetCount() == 0) return false;
      ++printDialogs;
      Click(aDialog.GetOKButton());
      return true;
    });
    EXPECT_TRUE(done) << "the print from the preview did not end";
    openAfterError = isOpen();
  });
  ASSERT_TRUE(run.previewOpened);
  EXPECT_EQ(printDialogs, 1);
  ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
  EXPECT_EQ(errors[0].rfind(std::string(kJammedPrinter) + ": ", 0), 0u) << errors[0];
  EXPECT_TRUE(openAtError) << "the error shows while the preview is open";
  EXPECT_TRUE(openAfterError) << "the preview stays open after the error";
  EXPECT_TRUE(Boxes().Shown().empty());

  EXPECT_EQ(F().ppReport1->GetPreviewForm(), nullptr);
  EXPECT_EQ(F().PageControl1->GetActivePageIndex(), 4);
  EXPECT_EQ(AllEditTexts(), texts);
  EXPECT_EQ(F().ppLabel[253]->GetCaption(), "52100");
  EXPECT_EQ(Tops(F()), design);
  const TPrintRun again = Print();
  ASSERT_TRUE(again.previewOpened);
  EXPECT_EQ(again.pages, run.pages);
  EXPECT_EQ(Tops(F()), design);
}

// The user prints the open preview on Letter, chosen in the print dialog's
// printer properties: the job is made on Letter. The quote does not keep a
// setup chosen for one job, so once the job ends the report is back on A4,
// and the preview, made anew, shows what the next print prints: the A4 pages
// it showed before, and so does the next preview.
TEST_F(PrintFromThePreview, PaperChosenInThePrintDialogIsTheJobsAlone) {
  ASSERT_EQ(ppGetPrinterList()->GetDefaultPrinterName(), kJammedPrinter);
  EnterExampleQuote();
  // Every firebrick row: the quote runs over two pages.
  for (int n = 1; n <= 52; ++n) Kol(n)->SetText("1");

  // The page the preview shows: its paper and the firebrick rows on it.
  struct TShown {
    Integer pageNo = 0, width = 0, height = 0;
    int firebrickRows = 0;
    bool operator==(const TShown&) const = default;
  };
  auto shownBy = [](const TppViewer& aViewer) {
    TShown shown;
    const TppPage* page = aViewer.CurrentPage();
    if (!page) return shown;
    shown.pageNo = aViewer.AbsolutePageNo();
    shown.width = page->GetPageDef()->GetmmWidth();
    shown.height = page->GetPageDef()->GetmmHeight();
    const std::string text = quotetest::PageText(*page);
    for (size_t at = text.find(" 'Samotn"); at != std::string::npos; at = text.find(" 'Samotn", at + 1))
      ++shown.firebrickRows;
    return shown;
  };

  std::vector<std::string> papersOffered;
  const TChoiceDialogHook previousChoice =
      SetChoiceDialogHook([&](const std::string&, std::vector<TChoiceSetting>& aSettings) {
        for (TChoiceSetting& setting : aSettings) {
          if (setting.Caption != msg::PrinterPaper) continue;
          papersOffered = setting.Choices;
          const auto letter = std::find(setting.Choices.begin(), setting.Choices.end(), "Letter");
          if (letter == setting.Choices.end()) return false;
          setting.Index = static_cast<Integer>(letter - setting.Choices.begin());
        }
        return true;
      });
  const auto restoreChoice = ScopeExit([&] { SetChoiceDialogHook(previousChoice); });

  TShown before, after;
  const std::string paperBefore = F().ppReport1->GetPrinterSetup()->GetPaperName();
  std::string jobPaper;
  F().ppReport1->SetBeforePrint(
      [&](TObject*) { jobPaper = F().ppReport1->GetPrinterSetup()->GetPaperName(); });
  const auto noBeforePrint = ScopeExit([&] { F().ppReport1->SetBeforePrint({}); });
  std::vector<std::string> errors;
  const TPrintRun run = Print([&](TppPrintPreview& preview) {
    auto* plugIn = dynamic_cast<TppPreview*>(preview.GetPlugIn());
    ASSERT_NE(plugIn, nullptr);
    before = shownBy(*plugIn->GetViewer());
    // The printer cannot take the job; its error is recorded.
    testkit::MessageBoxRecorder boxes([&](const TMessageBoxRequest& r) {
      errors.push_back(r.Text);
      return mrOk;
    });
    const bool done = quotetest::PrintFromPreview(*plugIn, *F().ppReport1, [&](TppPrintDialog& aDialog) {
      if (aDialog.GetPrinterCombo()->GetItems()->GetCount() == 0) return false;
      Click(aDialog.GetPropertiesButton());
      Click(aDialog.GetOKButton());
      return true;
    });
    EXPECT_TRUE(done) << "the print from the preview did not end";
    // The job on Letter made the report anew: the preview, which knew its
    // two pages before, knows them again, in its status (also once the zoom
    // changes) and in its outline.
    const TppPublisher* publisher = F().ppReport1->GetPublisher();
    EXPECT_TRUE(publisher->GetReportCompleted());
    EXPECT_EQ(publisher->GetCachedPageCount(), 2);
    EXPECT_EQ(plugIn->GetViewer()->AbsolutePageNo(), 1);
    auto status = [&] { return preview.GetStatusBar()->GetPanels()->Items(0)->GetText(); };
    EXPECT_EQ(status(), "Page 1 of 2");
    plugIn->PerformAction(paPageWidth);
    EXPECT_EQ(status(), "Page 1 of 2");
    std::vector<std::string> outline;
    for (TTreeNode* node = plugIn->GetOutlineViewer()->GetItems()->GetFirstNode(); node; node = node->GetNext())
      outline.push_back(node->GetText());
    EXPECT_EQ(outline, (std::vector<std::string>{"Main", "Page 1", "Page 2"}));
    plugIn->GetViewer()->GotoPage(1);
    after = shownBy(*plugIn->GetViewer());

    // A second job on Letter, and a Cancel while the preview makes its pages
    // again after it: the preview stays on the page it showed, alive.
    int made = 0;
    F().ppReport1->SetOnStartPage([&](TObject*) {
      if (plugIn->GetViewer()->GetBusy() && ++made == 2) plugIn->GetCancelButton()->Click();
    });
    quotetest::PrintFromPreview(*plugIn, *F().ppReport1, [&](TppPrintDialog& aDialog) {
      if (aDialog.GetPrinterCombo()->GetItems()->GetCount() == 0) return false;
      Click(aDialog.GetPropertiesButton());
      Click(aDialog.GetOKButton());
      return true;
    });
    F().ppReport1->SetOnStartPage(nullptr);
    EXPECT_EQ(made, 2) << "the Cancel landed while the preview made its pages";
    EXPECT_FALSE(plugIn->GetViewer()->GetBusy());
    EXPECT_EQ(shownBy(*plugIn->GetViewer()), before);
    EXPECT_EQ(status(), "Page 1");
    EXPECT_TRUE(plugIn->GetNextButton()->GetEnabled());
    EXPECT_EQ(plugIn->GetCancelButton()->GetCaption(), "Close");
    plugIn->GetViewer()->NextPage();
    EXPECT_EQ(plugIn->GetViewer()->AbsolutePageNo(), 2);
    EXPECT_EQ(status(), "Page 2 of 2");
  });
  ASSERT_TRUE(run.previewOpened);
  EXPECT_EQ(papersOffered, (std::vector<std::string>{"A4", "Letter"}));
  ASSERT_EQ(errors.size(), 2u) << "each job reached the printer once: " << ::testing::PrintToString(errors);

  // The job on Letter; A4 before and after it, page 1 ending after firebrick
  // row 30 (on Letter, 17.6 mm shorter, it ends after row 27).
  EXPECT_EQ(jobPaper, "Letter");
  EXPECT_EQ(before.pageNo, 1);
  EXPECT_EQ(before.width, 210000);
  EXPECT_EQ(before.height, 297000);
  EXPECT_EQ(before.firebrickRows, 30);
  EXPECT_EQ(after, before);
  EXPECT_EQ(F().ppReport1->GetPrinterSetup()->GetPaperName(), paperBefore);

  // The next preview is the same.
  TShown again;
  const TPrintRun next = Print([&](TppPrintPreview& preview) {
    again = shownBy(*dynamic_cast<TppPreview*>(preview.GetPlugIn())->GetViewer());
  });
  ASSERT_TRUE(next.previewOpened);
  EXPECT_EQ(again, before);
}

}  // namespace
