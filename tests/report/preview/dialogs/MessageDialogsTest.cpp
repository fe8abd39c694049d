// The cancel and no-data dialogs: their registration, texts and layout, the
// progress of a real print job shown in the cancel dialog, and the Cancel
// button stopping that job.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/graphics/Bitmaps.h"
#include "platform/graphics/GuiSystem.h"
#include "platform/gui/Forms.h"
#include "platform/testkit/InputInjection.h"
#include "report/forms/ppForms.h"
#include "report/model/types/ppUtilsStrings.h"
#include "report/output/pages/ppPage.h"
#include "report/output/printers/ppPrinter.h"
#include "report/output/printers/ppPrinterSetup.h"
#include "report/output/devices/ppPrnDev.h"
#include "report/output/producer/ppProd.h"
#include "report/output/devices/ppPublisher.h"
#include "report/preview/dialogs/ppCDlg.h"
#include "report/preview/dialogs/ppNoDataDlg.h"
#include "tests/report/output/DeviceTestSupport.h"

namespace {

namespace fs = std::filesystem;
using TLog = std::vector<std::string>;

// The logging printer device; a page's line also shows the cancel dialog's
// message: "print N: <message>".
class TDialogLoggingPrinterDevice : public TLoggingPrinterDevice {
 public:
  using TLoggingPrinterDevice::TLoggingPrinterDevice;

 protected:
  std::string PageLine() override {
    auto* dialog = dynamic_cast<TppCancelDialog*>(GetCancelDialog());
    return TLoggingPrinterDevice::PageLine() + ": " +
           (dialog ? dialog->GetMessageMemo()->GetText() : std::string("no dialog"));
  }
};

// A report stand-in that publishes pageCount pages with its printer setup,
// in order, one at a time; onPage runs before each page is published.
class TPageSource : public TppProducer {
 public:
  explicit TPageSource(TLog* aLog) : TppProducer(nullptr), log(aLog) {}

  void ProcessPageRequest(TObject* aPublisher, TppPageRequest* aRequest) override {
    TppProducer::ProcessPageRequest(aPublisher, aRequest);
    BroadcastBeforePrint();
    for (Integer n = 1; n <= pageCount; ++n) {
      if (onPage) onPage(n);
      if (GetCancelled()) return;
      page->Clear();
      page->SetAbsolutePageNo(n);
      page->SetAbsolutePageCount(pageCount);
      page->SetPageNo(n);
      page->SetPageCount(pageCount);
      page->SetFirstPage(n == 1);
      page->SetLastPage(n == pageCount);
      page->SetFinal(true);
      page->SetPrinterSetup(GetPrinterSetup());
      GetPublisher()->PublishPage(page.get());
    }
  }

  TLog* log;
  Integer pageCount = 3;
  std::function<void(Integer)> onPage;
  TComponentPtr<TppPage> page{new TppPage(nullptr)};

 protected:
  TppPrinterDevice* CreatePrinterDevice() override { return new TDialogLoggingPrinterDevice(this, log); }
  // The printers of the machine running the tests are not used.
  bool PrinterDeviceCanPrint(TppPrinterDevice*) override { return true; }
};

std::string Join(const TLog& aLog) {
  std::string s;
  for (const std::string& line : aLog) s += (s.empty() ? "" : " | ") + line;
  return s;
}

class MessageDialogs : public ::testing::Test {
 protected:
  void SetUp() override { EnsureGuiSystem(); }
  void TearDown() override {
    for (const std::string& name : modules) TppResourceManager::UnregisterModule(name);
    ppGetResourceManager()->SetLanguage(lgDefault);
    std::error_code ec;
    if (!dir.empty()) fs::remove_all(dir, ec);
    Application()->ProcessMessages();
  }

  // Switches to French with a language module holding aLines ("43005=...").
  void French(const std::string& aLines) {
    dir = fs::temp_directory_path() / ("ppdialogs_" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "dialogs.fra", std::ios::binary) << "FolianLanguageModule 1\n" << aLines;
    const std::string name = (dir / "dialogs").string();
    TppResourceManager::RegisterModule(name);
    modules.push_back(name);
    ASSERT_TRUE(ppGetResourceManager()->SetLanguage(lgFrench));
  }

  // Prints the page source to the logging printer through the registered
  // cancel dialog; a new page source unless aAgain.
  void PrintWithCancelDialog(bool aModal, bool aAgain = false) {
    log.clear();
    if (!aAgain) producer.reset(new TPageSource(&log));
    producer->onPage = onPage;
    producer->SetDeviceType("Printer");
    producer->SetShowPrintDialog(false);
    producer->SetShowCancelDialog(true);
    producer->SetModalCancelDialog(aModal);
    producer->GetPrinterSetup()->SetDocumentName("Quote 17");
    producer->SetOnCancel([this](TObject*) { log.push_back("OnCancel"); });
    producer->SetOnCancelDialogCreate([this](TObject*) {
      dialog = dynamic_cast<TppCancelDialog*>(producer->GetCancelDialog());
      printerName = producer->GetPrinterDevice()->GetPrinter()->GetPrinterName();
      if (afterCreate) afterCreate();
    });
    producer->Print();
    Application()->ProcessMessages();
  }

  fs::path dir;
  std::vector<std::string> modules;
  TLog log;
  TppCancelDialog* dialog = nullptr;
  std::string printerName;
  std::function<void(Integer)> onPage;
  // Application code run in OnCancelDialogCreate.
  std::function<void()> afterCreate;
  TComponentPtr<TPageSource> producer{new TPageSource(&log)};
};

TEST_F(MessageDialogs, TheDialogRegistryGivesTheConcreteForms) {
  struct TCase {
    TClass Abstract;
    TClass Concrete;
  };
  for (const TCase& c : {TCase{TppCustomCancelDialog::StaticClass(), TppCancelDialog::StaticClass()},
                         TCase{TppCustomNoDataDialog::StaticClass(), TppNoDataDialog::StaticClass()}}) {
    SCOPED_TRACE(c.Concrete->ClassName());
    EXPECT_EQ(ppGetFormClass(c.Abstract), c.Concrete);
    TComponentPtr<TppForm> form(ppCreateAs<TppForm>(ppGetFormClassOrRaise(c.Abstract), nullptr));
    ASSERT_NE(form.get(), nullptr);
    EXPECT_EQ(form->ClassType(), c.Concrete);
  }
}

// Each page's progress text is in the dialog's message while the page
// prints; the page count is part of it once the report is complete (when it
// prints again).
TEST_F(MessageDialogs, TheCancelDialogShowsTheProgressOfEachPage) {
  for (bool modal : {true, false}) {
    SCOPED_TRACE(modal ? "modal" : "not modal");
    PrintWithCancelDialog(modal);
    ASSERT_NE(dialog, nullptr);
    const std::string on = " for report Quote 17 on the " + printerName;
    EXPECT_EQ(Join(log), "doc | print 1: Printing page 1" + on + " | print 2: Printing page 2" + on +
                             " | print 3: Printing page 3" + on + " | enddoc");
    EXPECT_EQ(producer->GetCancelDialog(), nullptr) << "released when the job ends";

    PrintWithCancelDialog(modal, true);
    EXPECT_EQ(Join(log), "doc | print 1: Printing page 1 of 3" + on + " | print 2: Printing page 2 of 3" + on +
                             " | print 3: Printing page 3 of 3" + on + " | enddoc");
  }
}

// The Cancel button cancels the job through the producer and closes the
// dialog; no further page prints.
TEST_F(MessageDialogs, TheCancelButtonStopsTheJob) {
  for (bool modal : {true, false}) {
    SCOPED_TRACE(modal ? "modal" : "not modal");
    bool closed = false;
    onPage = [&](Integer n) {
      if (n != 2) return;
      dialog->GetCancelButton()->Click();
      closed = modal ? dialog->GetModalResult() == mrCancel : !dialog->GetVisible();
    };
    PrintWithCancelDialog(modal);
    EXPECT_TRUE(closed);
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[1].substr(0, 8), "print 1:");
    EXPECT_EQ(Join(TLog(log.begin() + 2, log.end())), "abort | OnCancel");
  }
}

TEST_F(MessageDialogs, TheCancelButtonIsEnabledExactlyWhenCancellingIs) {
  TComponentPtr<TppCancelDialog> form(new TppCancelDialog(nullptr));
  for (bool allow : {false, true, false}) {
    form->SetAllowCancel(allow);
    form->Activate();
    EXPECT_EQ(form->GetCancelButton()->GetEnabled(), allow) << allow;
  }
}

TEST_F(MessageDialogs, TheCancelDialogStartsWithAnEmptyMessageAndAnEscapableCancelButton) {
  TComponentPtr<TppCancelDialog> form(new TppCancelDialog(nullptr));
  form->SetLanguageIndex(0);
  EXPECT_EQ(form->GetCaption(), "Printing");
  EXPECT_EQ(form->GetMessageMemo()->GetText(), "");
  EXPECT_TRUE(form->GetMessageMemo()->GetReadOnly());
  TButton* cancel = form->GetCancelButton();
  EXPECT_EQ(cancel->GetCaption(), "Cancel");
  EXPECT_TRUE(cancel->GetCancel());
  EXPECT_EQ(cancel->GetModalResult(), mrCancel);
  EXPECT_EQ(form->GetClientWidth(), 270);
  EXPECT_EQ(form->GetClientHeight(), 133);
  form->SetPrintProgress("Printing page 4 for report A on the B");
  EXPECT_EQ(form->GetMessageMemo()->GetText(), "Printing page 4 for report A on the B");
}

// The button takes its translated text's width + 30 and stays centred.
TEST_F(MessageDialogs, ALongTranslatedCancelCaptionWidensTheButtonAndKeepsItCentred) {
  French("43005=Interrompre l'impression de ce rapport\n43024=Impression\n");
  TComponentPtr<TppCancelDialog> form(new TppCancelDialog(nullptr));
  form->SetLanguageIndex(1);
  TButton* cancel = form->GetCancelButton();
  EXPECT_EQ(form->GetCaption(), "Impression");
  EXPECT_EQ(cancel->GetCaption(), "Interrompre l'impression de ce rapport");
  TBitmap measure;
  measure.GetCanvas()->GetFont()->Assign(cancel->GetFont());
  const Integer width = measure.GetCanvas()->TextWidth(cancel->GetCaption()) + 30;
  EXPECT_GT(width, 75 + 60);
  EXPECT_EQ(cancel->GetWidth(), width);
  const Integer rightGap = form->GetWidth() - (cancel->GetLeft() + cancel->GetWidth());
  EXPECT_LE(std::abs(rightGap - cancel->GetLeft()), 1);
  EXPECT_EQ(cancel->GetTop(), 98);
}

TEST_F(MessageDialogs, TheNoDataDialogSaysSoAndClosesWithOKOrEsc) {
  TComponentPtr<TppNoDataDialog> form(new TppNoDataDialog(nullptr));
  form->SetLanguageIndex(0);
  EXPECT_EQ(form->GetCaption(), "No Data Found");
  EXPECT_EQ(form->GetMessageMemo()->GetText(), "No data found for this report.");
  TButton* ok = form->GetOKButton();
  EXPECT_EQ(ok->GetCaption(), "OK");
  EXPECT_TRUE(ok->GetDefault());
  EXPECT_TRUE(ok->GetCancel());
  EXPECT_EQ(ok->GetModalResult(), mrOk);
  EXPECT_EQ(form->GetClientWidth(), 270);
  EXPECT_EQ(form->GetClientHeight(), 93);

  French("44034=Aucune donn\xc3\xa9" "e\n44035=Ce rapport ne contient aucune donn\xc3\xa9" "e.\n");
  form->SetLanguageIndex(1);
  EXPECT_EQ(form->GetCaption(), "Aucune donn\xc3\xa9" "e");
  EXPECT_EQ(form->GetMessageMemo()->GetText(), "Ce rapport ne contient aucune donn\xc3\xa9" "e.");
}

// Esc in the dialog is its Cancel button: the job stops and the dialog
// closes. Pressing Cancel a second time while the job unwinds changes
// nothing.
TEST_F(MessageDialogs, EscAndASecondCancelStopTheJobOnce) {
  struct TCase {
    const char* Name;
    bool Modal;
    bool Twice;
  };
  for (const TCase& c : {TCase{"Esc, modal", true, false}, TCase{"Esc, not modal", false, false},
                         TCase{"twice, modal", true, true}, TCase{"twice, not modal", false, true}}) {
    SCOPED_TRACE(c.Name);
    bool closed = false;
    onPage = [&](Integer n) {
      if (n != 2) return;
      if (c.Twice) {
        dialog->GetCancelButton()->Click();
        dialog->GetCancelButton()->Click();
      } else {
        wm::inject::Key(VK_ESCAPE);
        wm::inject::Flush();
        Application()->ProcessMessages();
      }
      closed = c.Modal ? dialog->GetModalResult() == mrCancel : !dialog->GetVisible();
    };
    PrintWithCancelDialog(c.Modal);
    EXPECT_TRUE(closed);
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[1].substr(0, 8), "print 1:");
    EXPECT_EQ(Join(TLog(log.begin() + 2, log.end())), "abort | OnCancel");
  }
}

// A job that fails while the dialog is up passes its error on; the dialog
// goes with the job and the next job prints.
TEST_F(MessageDialogs, AJobThatFailsTakesTheDialogWithIt) {
  for (bool modal : {true, false}) {
    SCOPED_TRACE(modal ? "modal" : "not modal");
    onPage = [&](Integer n) {
      if (n == 2) throw EFolianError("paper jam");
    };
    EXPECT_THROW(PrintWithCancelDialog(modal), EFolianError);
    Application()->ProcessMessages();
    EXPECT_EQ(producer->GetCancelDialog(), nullptr);
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[1].substr(0, 8), "print 1:");

    onPage = nullptr;
    PrintWithCancelDialog(modal, true);
    EXPECT_EQ(log.back(), "enddoc");
  }
}

// Cancel pressed before the job has started: the job never starts, not
// even once the start timer would have run.
TEST_F(MessageDialogs, CancelBeforeTheStartKeepsTheJobFromStarting) {
  TComponentPtr<TppCancelDialog> form(new TppCancelDialog(nullptr));
  form->SetAllowCancel(true);
  int started = 0;
  form->SetOnStartPrinting([&](TObject*) { ++started; });
  form->SetOnShow([&](TObject*) { form->GetCancelButton()->Click(); });
  EXPECT_EQ(form->ShowModalAndPrint(), mrCancel);
  // The job does not start in a span several times the start timer's.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(60);
  while (std::chrono::steady_clock::now() < until) Application()->ProcessMessages();
  EXPECT_EQ(started, 0);
}

// The dialogs write in bold 8-point type; only the cancel dialog's progress
// message is regular.
TEST_F(MessageDialogs, TheDialogsTextIsBoldButTheProgressMessage) {
  TComponentPtr<TppCancelDialog> cancelForm(new TppCancelDialog(nullptr));
  TComponentPtr<TppNoDataDialog> noDataForm(new TppNoDataDialog(nullptr));
  struct TCase {
    const char* Name;
    TControl* Control;
    bool Bold;
  };
  for (const TCase& c : {TCase{"progress message", cancelForm->GetMessageMemo(), false},
                         TCase{"Cancel", cancelForm->GetCancelButton(), true},
                         TCase{"no-data message", noDataForm->GetMessageMemo(), true},
                         TCase{"OK", noDataForm->GetOKButton(), true}}) {
    SCOPED_TRACE(c.Name);
    TFont* font = c.Control->GetFont();
    EXPECT_EQ(font->GetName(), "MS Sans Serif");
    EXPECT_EQ(font->GetHeight(), -11);
    EXPECT_EQ(font->GetColor(), clBlack);
    EXPECT_EQ(font->GetStyle().Contains(fsBold), c.Bold);
  }
}

// Esc and Enter close the shown no-data dialog through its OK button.
TEST_F(MessageDialogs, EscOrEnterCloseTheNoDataDialog) {
  for (Word key : {Word(VK_ESCAPE), Word(VK_RETURN)}) {
    SCOPED_TRACE(key);
    TComponentPtr<TppNoDataDialog> form(new TppNoDataDialog(nullptr));
    form->SetLanguageIndex(0);
    form->SetOnActivate([key](TObject*) { wm::inject::Key(key); });
    EXPECT_EQ(form->ShowModal(), mrOk);
  }
}

}  // namespace

// Application code may free the cancel dialog while the job runs (in
// OnCancelDialogCreate or a handler during the job): the producer and the
// printer device forget it and the job prints to the end.
TEST_F(MessageDialogs, ACancelDialogFreedByTheApplicationIsForgotten) {
  struct TCase {
    const char* Name;
    bool Modal;
    bool OnCreate;
    bool OtherNoticeFirst;  // the producer heard of another component before
  };
  for (const TCase& c : {TCase{"on create, modal", true, true, false}, TCase{"on create, not modal", false, true, false},
                         TCase{"during the job, modal", true, false, false},
                         TCase{"during the job, not modal", false, false, false},
                         TCase{"after another component came and went", false, false, true}}) {
    SCOPED_TRACE(c.Name);
    bool forgotten = false;
    const auto freeIt = [&] {
      if (c.OtherNoticeFirst) delete new TComponent(producer.get());
      dialog->Free();
      forgotten = producer->GetCancelDialog() == nullptr &&
                  producer->GetPrinterDevice()->GetCancelDialog() == nullptr;
    };
    afterCreate = c.OnCreate ? std::function<void()>(freeIt) : nullptr;
    onPage = [&](Integer n) {
      if (!c.OnCreate && n == 2) freeIt();
    };
    PrintWithCancelDialog(c.Modal);
    EXPECT_TRUE(forgotten);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "enddoc");
    EXPECT_EQ(log.size(), 5u) << Join(log);
  }
  afterCreate = nullptr;
}

// A modal loop that ends before the job started (a handler sets the modal
// result or closes the dialog, or the loop never runs) starts no job later.
TEST_F(MessageDialogs, AModalLoopEndedBeforeTheStartStartsNoJobLater) {
  struct TCase {
    const char* Name;
    std::function<void(TppCancelDialog*)> OnShow;
    bool ShownBefore;
  };
  for (const TCase& c : {TCase{"result set", [](TppCancelDialog* f) { f->SetModalResult(mrOk); }, false},
                         TCase{"closed", [](TppCancelDialog* f) { f->Close(); }, false},
                         TCase{"already shown", nullptr, true}}) {
    SCOPED_TRACE(c.Name);
    TComponentPtr<TppCancelDialog> form(new TppCancelDialog(nullptr));
    int started = 0;
    form->SetOnStartPrinting([&](TObject*) { ++started; });
    TppCancelDialog* f = form.get();
    if (c.OnShow) form->SetOnShow([&c, f](TObject*) { c.OnShow(f); });
    if (c.ShownBefore) {
      form->Show();
      EXPECT_ANY_THROW(form->ShowModalAndPrint());
    } else {
      form->ShowModalAndPrint();
    }
    EXPECT_FALSE(form->GetStartTimer()->GetEnabled());
    // The job does not start in a span several times the start timer's.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(60);
    while (std::chrono::steady_clock::now() < until) Application()->ProcessMessages();
    EXPECT_EQ(started, 0);
  }
}

// Closing the dialog's window (close box, Alt+F4) is its Cancel button: the
// job stops. While cancelling is not allowed the dialog stays and the job
// prints to the end.
TEST_F(MessageDialogs, ClosingTheWindowCancelsTheJob) {
  struct TCase {
    const char* Name;
    bool Modal;
    bool AllowCancel;
  };
  for (const TCase& c : {TCase{"modal", true, true}, TCase{"not modal", false, true},
                         TCase{"modal, no cancel", true, false}, TCase{"not modal, no cancel", false, false}}) {
    SCOPED_TRACE(c.Name);
    bool closed = false;
    afterCreate = [&] { dialog->SetAllowCancel(c.AllowCancel); };
    onPage = [&](Integer n) {
      if (n != 2) return;
      dialog->CloseFromWindow();
      Application()->ProcessMessages();
      closed = c.Modal ? dialog->GetModalResult() == mrCancel : !dialog->GetVisible();
    };
    PrintWithCancelDialog(c.Modal);
    EXPECT_EQ(closed, c.AllowCancel);
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[1].substr(0, 8), "print 1:");
    if (c.AllowCancel) {
      EXPECT_EQ(Join(TLog(log.begin() + 2, log.end())), "abort | OnCancel");
    } else {
      EXPECT_EQ(log.back(), "enddoc");
      EXPECT_EQ(log.size(), 5u) << Join(log);
    }
  }
  afterCreate = nullptr;
}
