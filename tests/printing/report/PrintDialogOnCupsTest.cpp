// The print dialog over the private CUPS server of tests/printing/
// private_cups.sh: it lists the queues the server has each time it opens, a
// queue without a driver is a printer it accepts, a printer that cannot be
// used keeps it open with the cause, and Properties shows the queue's own
// settings and applies the chosen ones to the printer's setup.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/ScopeGuard.h"
#include "platform/graphics/GuiSystem.h"
#include "platform/gui/Dialogs.h"
#include "platform/printing/Spooler.h"
#include "report/forms/ppForms.h"
#include "report/output/printers/ppPrinter.h"
#include "report/output/printers/ppPrinterList.h"
#include "report/output/printers/ppPrinterSetup.h"
#include "report/preview/dialogs/ppPDlg.h"
#include "tests/TestData.h"
#include "tests/printing/PrivateCups.h"

namespace {

// How lpadmin adds a queue like the PDF one.
const char* const cLikePdf = "-v cups-pdf:/ -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";

// Adds a queue for the life of the object.
class TQueue {
 public:
  TQueue(std::string aName, const std::string& aAdd) : fName(std::move(aName)) {
    CommandOutput("lpadmin -p " + fName + " " + aAdd + " -E 2>/dev/null");
  }
  ~TQueue() { Remove(); }
  void Remove() { CommandOutput("lpadmin -x " + fName + " 2>/dev/null"); }

 private:
  std::string fName;
};

class PrintDialogOnCups : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(UnderPrivateCups());
    EnsureGuiSystem();
    previousMessageHook = SetMessageBoxHook([this](const TMessageBoxRequest& r) {
      messages.push_back(r.Text);
      return mrOk;
    });
    previousChoiceHook = SetChoiceDialogHook([this](const std::string& aTitle, std::vector<TChoiceSetting>& s) {
      titles.push_back(aTitle);
      return choose ? choose(s) : false;
    });
  }
  void TearDown() override {
    dialog.reset();
    if (!PrivateCupsDir()) return;
    SetMessageBoxHook(previousMessageHook);
    SetChoiceDialogHook(previousChoiceHook);
  }

  // A new dialog over `printer`, set up as the producer sets it up, opened.
  TppPrintDialog& Open() {
    dialog = std::make_unique<TppPrintDialog>(nullptr);
    dialog->SetPrinter(&printer);
    dialog->SetDeviceType("Printer");
    dialog->SetLanguageIndex(0);
    dialog->SetBackgroundPrintSettings(&background);
    dialog->Activate();
    return *dialog;
  }
  std::vector<std::string> Listed() const {
    std::vector<std::string> names;
    TStrings* items = dialog->GetPrinterCombo()->GetItems();
    for (Integer i = 0; i < items->GetCount(); ++i) names.push_back(items->Get(i));
    return names;
  }
  bool IsListed(const std::string& aName) const {
    const auto names = Listed();
    return std::find(names.begin(), names.end(), aName) != names.end();
  }
  void Choose(const std::string& aName) {
    TComboBox* combo = dialog->GetPrinterCombo();
    combo->SetItemIndex(combo->GetItems()->IndexOf(aName));
    combo->UserChoseItem();
  }
  TModalResult OK() {
    dialog->GetOKButton()->Click();
    return dialog->GetModalResult();
  }

  TppPrinter printer;
  TppBackgroundPrintSettings background;
  std::unique_ptr<TppPrintDialog> dialog;
  std::vector<std::string> messages;
  std::vector<std::string> titles;
  std::function<bool(std::vector<TChoiceSetting>&)> choose;
  TMessageBoxHook previousMessageHook;
  TChoiceDialogHook previousChoiceHook;
};

// The raw queue of the test program: listed, accepted and printed to, on the
// locale's paper; it describes no settings, so Properties is off.
TEST_F(PrintDialogOnCups, AQueueWithoutADriverIsAPrinter) {
  Open();
  ASSERT_TRUE(IsListed("Raw"));
  Choose("Raw");
  EXPECT_FALSE(dialog->GetPropertiesButton()->GetEnabled());
  Choose("PDF");
  EXPECT_TRUE(dialog->GetPropertiesButton()->GetEnabled());
  Choose("Raw");
  ASSERT_EQ(OK(), mrOk);
  EXPECT_EQ(messages, std::vector<std::string>{});
  EXPECT_EQ(printer.GetPrinterName(), "Raw");
  const TStrings* papers = printer.GetCapabilities()->GetPaperNames();
  EXPECT_GE(papers->IndexOf(LocalePaper().DisplayName), 0);
  EXPECT_EQ(printer.GetPixelsPerInch().X, 600);
}

// The queues the server has when the dialog opens, not when the program
// started.
TEST_F(PrintDialogOnCups, QueuesAddedOrRemovedShowAtTheNextOpening) {
  Open();
  EXPECT_FALSE(IsListed("Added"));
  {
    TQueue added("Added", cLikePdf);
    Open();
    EXPECT_TRUE(IsListed("Added"));
    Choose("Added");
    EXPECT_EQ(OK(), mrOk);
    EXPECT_EQ(printer.GetPrinterName(), "Added");
  }
  Open();
  EXPECT_FALSE(IsListed("Added"));
  EXPECT_TRUE(IsListed("PDF"));
  EXPECT_EQ(messages, std::vector<std::string>{});
}

// A printer gone between opening and OK cannot print: the dialog stays
// open, names the cause and leaves the setup's printer as it was.
TEST_F(PrintDialogOnCups, AnUnusablePrinterKeepsTheDialogOpenAndSaysWhy) {
  printer.GetPrinterSetup()->SetPrinterName("PDF");
  TQueue leaving("Leaving", cLikePdf);
  Open();
  ASSERT_TRUE(IsListed("Leaving"));
  Choose("Leaving");
  leaving.Remove();
  EXPECT_EQ(OK(), mrNone);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind("The selected printer cannot be used.", 0), 0u) << messages[0];
  EXPECT_NE(messages[0].find("\n\nLeaving: "), std::string::npos) << messages[0];
  EXPECT_EQ(printer.GetPrinterSetup()->GetPrinterName(), "PDF");
}

// Properties offers the queue's paper, source, sides and resolution with
// the current ones chosen; confirmed, the choices are the printer's setup.
// (The names of media, trays and sides are the spooler's, in its language.)
TEST_F(PrintDialogOnCups, PropertiesApplyTheChosenSettingsToTheSetup) {
  TQueue office("Office",
                "-v file:/dev/null -P '" + std::string(FOLIAN_TEST_DATA) + "/printing/Office.ppd'");
  Open();
  Choose("Office");
  ASSERT_TRUE(dialog->GetPropertiesButton()->GetEnabled());
  std::vector<TChoiceSetting> offered;
  // A5, the manual tray (the queue's last), long-edge two-sided, 300 dpi.
  choose = [&](std::vector<TChoiceSetting>& s) {
    offered = s;
    if (s.size() != 4) return false;
    s[0].Index = static_cast<Integer>(std::find(s[0].Choices.begin(), s[0].Choices.end(), "A5") -
                                      s[0].Choices.begin());
    s[1].Index = 2;
    s[2].Index = 1;
    s[3].Index = 0;
    return true;
  };
  dialog->GetPropertiesButton()->Click();
  EXPECT_EQ(titles, std::vector<std::string>{"Office Properties"});
  ASSERT_EQ(offered.size(), 4u);
  const struct {
    const char* Caption;
    size_t Count;
    const char* Current;
  } expected[] = {
      {"Paper", 3, "A4"},
      {"Source", 3, "Automatic"},  // the queue has no automatic tray of its own
      {"Two-sided", 3, "Off"},
      {"Resolution", 2, "600 dpi"},
  };
  for (size_t i = 0; i < offered.size(); ++i) {
    SCOPED_TRACE(expected[i].Caption);
    EXPECT_EQ(offered[i].Caption, expected[i].Caption);
    ASSERT_EQ(offered[i].Choices.size(), expected[i].Count);
    ASSERT_GE(offered[i].Index, 0);
    EXPECT_EQ(offered[i].Choices[offered[i].Index], expected[i].Current);
  }
  EXPECT_EQ(offered[3].Choices, (std::vector<std::string>{"300 dpi", "600 dpi"}));
  const std::string manual = offered[1].Choices[2];
  EXPECT_TRUE(dialog->GetPrinterSetupChanged());
  TppPrinterSetup* setup = printer.GetPrinterSetup();
  EXPECT_EQ(setup->GetPrinterName(), "Office");
  EXPECT_EQ(setup->GetPaperName(), "A5");
  EXPECT_EQ(setup->GetBinName(), manual);
  EXPECT_EQ(setup->GetDuplex(), dpVertical);
  EXPECT_EQ(printer.GetPixelsPerInch().X, 300);

  // Cancelled, nothing changes.
  choose = [](std::vector<TChoiceSetting>& s) {
    for (TChoiceSetting& setting : s) setting.Index = 0;
    return false;
  };
  dialog->GetPropertiesButton()->Click();
  EXPECT_EQ(setup->GetPaperName(), "A5");
  EXPECT_EQ(setup->GetBinName(), manual);
  EXPECT_EQ(printer.GetPixelsPerInch().X, 300);
  ASSERT_EQ(OK(), mrOk);
  EXPECT_EQ(printer.GetPrinterSetup()->GetPaperName(), "A5");
  EXPECT_EQ(printer.GetPrinterSetup()->GetDuplex(), dpVertical);
}

// Properties names each paper as the queue's description does ("A4", not
// "210 x 297 mm (Borderless)"), offers a borderless variant only where the
// queue prints the size also with margins, and starts from the setup's paper;
// a variant chosen stays the setup's paper.
TEST_F(PrintDialogOnCups, PropertiesNameThePapersAsTheQueueDoesAndStartFromTheSetupsPaper) {
  TQueue photo("Photo", "-v cups-pdf:/ -P '" + std::string(FOLIAN_TEST_DATA) + "/printing/Photo.ppd'");
  Open();
  TppPrinterSetup* setup = printer.GetPrinterSetup();
  // The paper list Properties offers and the paper it starts from; nothing
  // chosen, or aChoice.
  auto papersOffered = [&](const std::string& aChoice = "") {
    std::pair<std::vector<std::string>, std::string> offered;
    choose = [&](std::vector<TChoiceSetting>& s) {
      if (s.empty() || s[0].Caption != "Paper") return false;
      offered.first = s[0].Choices;
      if (s[0].Index >= 0 && s[0].Index < static_cast<Integer>(s[0].Choices.size()))
        offered.second = s[0].Choices[s[0].Index];
      const auto chosen = std::find(s[0].Choices.begin(), s[0].Choices.end(), aChoice);
      if (chosen == s[0].Choices.end()) return false;
      s[0].Index = static_cast<Integer>(chosen - s[0].Choices.begin());
      return true;
    };
    dialog->GetPropertiesButton()->Click();
    return offered;
  };

  Choose("PDF");
  for (const char* paper : {"US Letter", "A4", "A5"}) {
    SCOPED_TRACE(paper);
    setup->SetPaperName(paper);
    const auto [papers, current] = papersOffered();
    EXPECT_EQ(current, paper);
    EXPECT_EQ(papers.size(), 59u);
    for (const char* named : {"A4", "US Letter", "A5", "Envelope DL"})
      EXPECT_NE(std::find(papers.begin(), papers.end(), named), papers.end()) << named;
    for (const std::string& p : papers) EXPECT_EQ(p.find("Borderless"), std::string::npos) << p;
    EXPECT_EQ(std::set<std::string>(papers.begin(), papers.end()).size(), papers.size()) << "a name twice";
  }

  Choose("Photo");
  setup->SetPaperName("A4");
  const auto [photoPapers, photoCurrent] = papersOffered("A4 Borderless");
  EXPECT_EQ(photoPapers, (std::vector<std::string>{"A5", "A4", "A4 Borderless"}));
  EXPECT_EQ(photoCurrent, "A4");
  EXPECT_EQ(printer.GetPrinterSetup()->GetPaperName(), "A4 Borderless");
  EXPECT_EQ(papersOffered().second, "A4 Borderless");
  setup->SetPaperName("A4");
  EXPECT_EQ(papersOffered().second, "A4");
  ASSERT_EQ(OK(), mrOk);
  EXPECT_EQ(messages, std::vector<std::string>{});
}

}  // namespace
