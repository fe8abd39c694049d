// The producer's print cycle: device types by name, the job to the printer
// device with and without the print and cancel dialogs of the dialog
// registry, the events in order, cancelling, generation and printing
// failures, the printer setup restored after a job, the preview path, the
// page cache kept primed between jobs, the conversion notice of old layouts
// and the measuring printer's thread rule.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tests/report/output/DeviceTestSupport.h"
#include "tests/TestSupport.h"
#include "tests/report/output/FileDeviceTesting.h"
#include "platform/core/ScopeGuard.h"
#include "platform/graphics/Bitmaps.h"
#include "platform/graphics/GuiSystem.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/io/Streams.h"
#include "platform/rtti/Filer.h"
#include "platform/rtti/ObjectText.h"
#include "report/model/ppUserInterface.h"
#include "report/model/settings/ppBackgroundPrintSettings.h"
#include "report/forms/ppForms.h"
#include "report/model/settings/ppPreviewFormSettings.h"
#include "report/model/types/ppUtilsStrings.h"
#include "report/output/devices/ppDevice.h"
#include "report/output/pages/ppDrwCmd.h"
#include "report/output/files/ppFilDev.h"
#include "report/output/pages/ppPage.h"
#include "report/output/printers/ppPrinter.h"
#include "report/output/printers/ppPrinterSetup.h"
#include "report/output/devices/ppPrnDev.h"
#include "report/output/producer/ppProd.h"

namespace {

using TLog = std::vector<std::string>;

std::string Join(const TLog& aLog) {
  std::string s;
  for (const std::string& line : aLog) s += (s.empty() ? "" : ", ") + line;
  return s;
}

// A report stand-in: answers the publisher's requests by "generating"
// pageCount pages, in order, into one lent page, as the engine does; a
// generation failure goes to HandleGenerationError.
class TPageSource : public TppProducer {
 public:
  explicit TPageSource(TLog* aLog) : TppProducer(nullptr), log(aLog) {}

  void ProcessPageRequest(TObject* aPublisher, TppPageRequest* aRequest) override {
    TppProducer::ProcessPageRequest(aPublisher, aRequest);
    log->push_back(aRequest->GetPageSetting() == psAll ? "generate all" : "generate some");
    try {
      BroadcastBeforePrint();
      for (Integer n = 1; n <= pageCount; ++n) {
        if (n == failAtPage) throw EConvertError("Division by zero");
        if (n == cancelAtPage) Cancel();
        if (GetCancelled()) return;
        page->Clear();
        page->SetAbsolutePageNo(n);
        page->SetAbsolutePageCount(n);
        page->SetPageNo(n);
        page->SetPageCount(n);
        page->SetFirstPage(n == 1);
        page->SetLastPage(n == pageCount);
        page->SetFinal(true);
        if (onPage) onPage(n);
        GetPublisher()->PublishPage(page.get());
      }
    } catch (const EConvertError& e) {
      HandleGenerationError(e);
    }
  }

  TLog* log;
  Integer pageCount = 2;
  Integer failAtPage = 0;
  Integer cancelAtPage = 0;
  bool printerUsable = true;
  bool failStart = false;
  bool failEnd = false;
  // The report's reset (of its engine) fails.
  bool failReset = false;
  std::function<void(Integer)> onPage;
  TComponentPtr<TppPage> page{new TppPage(nullptr)};

  void Reset() override {
    if (failReset) throw EFolianError("The reset failed.");
    TppProducer::Reset();
  }

 protected:
  TppPrinterDevice* CreatePrinterDevice() override {
    auto* device = new TLoggingPrinterDevice(this, log);
    device->failStart = failStart;
    device->failEnd = failEnd;
    return device;
  }
  bool PrinterDeviceCanPrint(TppPrinterDevice* aDevice) override {
    // The printers of the machine running the tests are not used.
    return printerUsable || TppProducer::PrinterDeviceCanPrint(aDevice);
  }
};

// What the fake dialogs and the preview were asked; shared by a test.
struct TFormLog {
  TLog calls;
  TModalResult printDialogResult = mrOk;
  // Applied to the print dialog's printer setup before it closes (the
  // user's choice of paper or orientation).
  std::function<void(TppPrinterSetup*)> choose;
  // The file format chosen in the print dialog (print to file), or the
  // archive; nothing chosen when empty.
  std::string printToFile;
  bool printToArchive = false;
  // The modal cancel dialog is closed before its loop starts the job.
  bool cancelDialogClosedAtOnce = false;
};
TFormLog* formLog = nullptr;

class TFakePrintDialog : public TppCustomPrintDialog {
  FOLIAN_CLASS(TFakePrintDialog, TppCustomPrintDialog)

 public:
  explicit TFakePrintDialog(TComponent* aOwner) : TppCustomPrintDialog(aOwner) { SetPageRequest(&request); }
  ~TFakePrintDialog() override { formLog->calls.push_back("print dialog freed"); }
  TppBackgroundPrintSettings* GetBackgroundPrintSettings() override { return &background; }
  void SetBackgroundPrintActive(bool aValue) override { background.SetActive(aValue); }
  void SetBackgroundPrintSettings(TppBackgroundPrintSettings* aValue) override { background.Assign(aValue); }
  void SettingsAssigned() override {
    formLog->calls.push_back("settings: " + GetDeviceType() + " page " +
                             std::to_string(GetPageRequest()->GetPageRequested()) + " file " + GetTextFileName() +
                             (GetAllowPrintToFile() ? " allow" : ""));
  }
  TModalResult ShowModal() override {
    formLog->calls.push_back("print dialog shown");
    if (formLog->choose) formLog->choose(GetPrinter()->GetPrinterSetup());
    if (!formLog->printToFile.empty()) {
      SetPrintToFile(true);
      SetDeviceType(formLog->printToFile);
    }
    SetPrintToArchive(formLog->printToArchive);
    return formLog->printDialogResult;
  }
  TppPageRequest request;
  TppBackgroundPrintSettings background;
};

class TFakeCancelDialog : public TppCustomCancelDialog {
  FOLIAN_CLASS(TFakeCancelDialog, TppCustomCancelDialog)

 public:
  explicit TFakeCancelDialog(TComponent* aOwner) : TppCustomCancelDialog(aOwner) {}
  ~TFakeCancelDialog() override { formLog->calls.push_back("cancel dialog freed"); }
  TModalResult ShowModal() override {
    if (formLog->cancelDialogClosedAtOnce) return mrCancel;
    return TppCustomCancelDialog::ShowModal();
  }
};

// Stands in for the preview form: shown modally, it activates (which starts
// the job) and is closed by the user at once, freeing itself.
class TFakePreview : public TppCustomPreviewer {
  FOLIAN_CLASS(TFakePreview, TppCustomPreviewer)

 public:
  explicit TFakePreview(TComponent* aOwner) : TppCustomPreviewer(aOwner) {}
  ~TFakePreview() override { formLog->calls.push_back("preview freed"); }
  void Init() override {
    formLog->calls.push_back(std::string("preview init") + (GetWindowState() == wsMaximized ? " maximized" : "") +
                             (GetPosition() == poDefaultPosOnly ? " default position" : ""));
  }
  TModalResult ShowModal() override {
    formLog->calls.push_back("preview shown modally");
    if (GetAfterActivate()) GetAfterActivate()(this);
    CloseQuery();
    Release();
    return mrOk;
  }
};

// The preview's device class, entered in the device registry as "Screen".
class TFakeScreenDevice : public TppDevice {
  FOLIAN_CLASS(TFakeScreenDevice, TppDevice)

 public:
  using TppDevice::TppDevice;
};

// A file device whose disk is full as its job starts or as it ends.
class TFullDiskDevice : public TppTextFileDevice {
  FOLIAN_CLASS(TFullDiskDevice, TppTextFileDevice)

 public:
  using TppTextFileDevice::TppTextFileDevice;
  void StartJob() override {
    TppTextFileDevice::StartJob();
    if (failAtEnd) return;
    FailJob();
    TppTextFileDevice::EndJob();
    throw EWriteError("Stream write error. No space left on device");
  }
  void EndJob() override {
    const bool refuse = GetBusy() && !GetJobFailed();
    if (refuse) FailJob();
    TppTextFileDevice::EndJob();
    if (refuse) throw EWriteError("Stream write error. No space left on device");
  }
  static inline bool failAtEnd = false;
};

// A device class that a layout named but that is no longer registered.
class TFakeGoneDevice : public TppDevice {
  FOLIAN_CLASS(TFakeGoneDevice, TppDevice)

 public:
  using TppDevice::TppDevice;
};

}  // namespace

FOLIAN_IMPLEMENT_CLASS(TFakePrintDialog, TppCustomPrintDialog, nullptr)
FOLIAN_IMPLEMENT_CLASS(TFakeCancelDialog, TppCustomCancelDialog, nullptr)
FOLIAN_IMPLEMENT_CLASS(TFakePreview, TppCustomPreviewer, nullptr)
FOLIAN_IMPLEMENT_CLASS(TFakeScreenDevice, TppDevice, nullptr)
FOLIAN_IMPLEMENT_CLASS(TFakeGoneDevice, TppDevice, nullptr)
FOLIAN_IMPLEMENT_CLASS(TFullDiskDevice, TppTextFileDevice, nullptr)

namespace {

class Producer : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiSystem();
    formLog = &forms;
    ppRegisterForm(TppCustomPrintDialog::StaticClass(), TFakePrintDialog::StaticClass());
    ppRegisterForm(TppCustomCancelDialog::StaticClass(), TFakeCancelDialog::StaticClass());
    ppRegisterForm(TppCustomPreviewer::StaticClass(), TFakePreview::StaticClass());
    ppRegisterDevice(TFakeScreenDevice::StaticClass(), "Screen");
    previousHook = SetMessageBoxHook([this](const TMessageBoxRequest& r) {
      boxes.push_back(r.Text);
      return mrOk;
    });
    listener->SetEventSet(TppEventSet{evAfterPrint, evBeforePrint, evCancel, evCancelDialogCreate, evCancelDialogClose,
                                      evPreviewFormCreate, evPreviewFormClose, evPrintDialogCreate, evPrintDialogClose,
                                      evPreviewJobEnded, evAssignPreviewFormSettings, evPageRequest});
    listener->SetOnEventNotify(
        [this](TObject*, TppCommunicator*, Integer aId, TraParamList*) { log.push_back("ev " + std::to_string(aId)); });
    producer->AddEventNotify(listener.get());
    producer->SetBeforePrint([this](TObject*) { log.push_back("BeforePrint"); });
    producer->SetAfterPrint([this](TObject*) { log.push_back("AfterPrint"); });
    producer->SetOnPrintingComplete([this](TObject*) { log.push_back("PrintingComplete"); });
    producer->SetOnCancel([this](TObject*) { log.push_back("OnCancel"); });
  }
  void TearDown() override {
    producer.reset();
    Application()->ProcessMessages();
    SetMessageBoxHook(previousHook);
    ppUnRegisterDevice(TFakeScreenDevice::StaticClass());
    for (TClass c : {TppCustomPrintDialog::StaticClass(), TppCustomCancelDialog::StaticClass(),
                     TppCustomPreviewer::StaticClass()})
      ppUnRegisterForm(c);
    formLog = nullptr;
  }

  // A job to the printer device without any dialog.
  void PrinterJobWithoutDialogs() {
    producer->SetDeviceType("Printer");
    producer->SetShowPrintDialog(false);
    producer->SetShowCancelDialog(false);
  }
  // The log's lines that start with aPrefix.
  std::vector<std::string> Lines(const std::string& aPrefix) const {
    std::vector<std::string> lines;
    for (const std::string& line : log)
      if (line.rfind(aPrefix, 0) == 0) lines.push_back(line);
    return lines;
  }
  // Checks that the job was cleaned up.
  void ExpectCleanedUp() {
    EXPECT_EQ(producer->GetPrinterDevice(), nullptr);
    EXPECT_EQ(producer->GetPrintDialog(), nullptr);
    EXPECT_EQ(producer->GetCancelDialog(), nullptr);
    EXPECT_FALSE(producer->GetProducing());
    EXPECT_EQ(producer->GetPublisher()->GetDeviceCount(), 0);
  }

  TFormLog forms;
  TLog log;
  TLog boxes;
  TMessageBoxHook previousHook;
  TComponentPtr<TppCommunicator> listener{new TppCommunicator(nullptr)};
  TComponentPtr<TPageSource> producer{new TPageSource(&log)};
};

// ---- device types --------------------------------------------------------------------------

TEST_F(Producer, DeviceTypesAreTakenByRegisteredNameOnly) {
  EXPECT_EQ(producer->GetDeviceType(), "Screen");
  EXPECT_FALSE(producer->HasNonScreenDevice());
  producer->SetDeviceType("Printer");
  EXPECT_EQ(producer->GetDeviceType(), "Printer");
  EXPECT_TRUE(producer->HasNonScreenDevice());
  producer->SetDeviceType("Nothing");
  EXPECT_EQ(producer->GetDeviceType(), "Printer");
  // Old layouts numbered the device; unknown numbers change nothing.
  struct Case {
    Integer number;
    const char* expected;
  };
  for (const Case& c : {Case{1, "Screen"}, Case{0, "Printer"}, Case{2, "TextFile"}, Case{3, "ArchiveFile"},
                        Case{7, "ArchiveFile"}, Case{-1, "ArchiveFile"}}) {
    producer->SetLegacyDeviceType(c.number);
    EXPECT_EQ(producer->GetDeviceType(), c.expected) << c.number;
  }
}

// A device type read from a layout whose device class is not registered
// while loading stays; printing to it does nothing, and no run is left
// under way.
TEST_F(Producer, DeviceTypeWithoutAClassStaysWhileLoadingAndPrintsNothing) {
  ppRegisterDevice(TFakeGoneDevice::StaticClass(), "Gone");
  producer->SetDeviceType("Gone");
  ppUnRegisterDevice(TFakeGoneDevice::StaticClass());
  producer->Print();
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(producer->GetPrinterDevice(), nullptr);
  EXPECT_FALSE(producer->GetProducing());

  TComponentPtr<TppProducer> p(new TppProducer(nullptr));
  p->SetLoadingState(true);
  p->SetDeviceType("Nothing");
  EXPECT_EQ(p->GetDeviceType(), "Nothing");
}

// ---- the job to the printer --------------------------------------------------------------------

TEST_F(Producer, PrinterJobWithoutDialogsPrintsThroughThePrinterDeviceWithEventsInOrder) {
  PrinterJobWithoutDialogs();
  producer->Print();
  EXPECT_EQ(Join(log),
            "ev 7, ev 3, BeforePrint, doc, ev 140, generate all, ev 1, print 1, print 2, enddoc, ev 0, AfterPrint, "
            "PrintingComplete, ev 89");
  ExpectCleanedUp();
  EXPECT_TRUE(boxes.empty());
}

TEST_F(Producer, PrintAndCancelDialogsComeFromTheRegistryAndGetTheJobsSettings) {
  producer->SetDeviceType("Printer");
  producer->SetAllowPrintToFile(true);
  producer->SetTextFileName("quote.txt");
  producer->SetCurrentPage(3);
  producer->SetModalCancelDialog(false);
  producer->SetOnCancelDialogCreate([this](TObject*) {
    auto* dialog = dynamic_cast<TppCustomCancelDialog*>(producer->GetCancelDialog());
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->GetAllowCancel());
    EXPECT_EQ(dialog->GetReport(), producer.get());
    EXPECT_EQ(producer->GetPrinterDevice()->GetCancelDialog(), dialog);
  });
  producer->Print();
  Application()->ProcessMessages();
  EXPECT_EQ(Join(forms.calls), "settings: Printer page 3 file quote.txt allow, print dialog shown, "
                               "print dialog freed, cancel dialog freed");
  EXPECT_EQ(Join(Lines("ev")), "ev 7, ev 8, ev 3, ev 140, ev 1, ev 0, ev 4, ev 89");
  EXPECT_EQ(Lines("print").size(), 2u);
  ExpectCleanedUp();
}

TEST_F(Producer, ModalCancelDialogRunsTheJobInsideItsLoopAndIsClosedByTheJobsEnd) {
  PrinterJobWithoutDialogs();
  producer->SetShowCancelDialog(true);
  bool modalDuringJob = false;
  producer->onPage = [&](Integer) { modalDuringJob = producer->GetCancelDialog()->IsModal(); };
  producer->Print();
  Application()->ProcessMessages();
  EXPECT_TRUE(modalDuringJob);
  EXPECT_EQ(Lines("print").size(), 2u);
  EXPECT_EQ(Join(forms.calls), "cancel dialog freed");
  ExpectCleanedUp();
}

TEST_F(Producer, ModalCancelDialogClosedBeforeTheJobStartedLeavesNoJobBehind) {
  PrinterJobWithoutDialogs();
  producer->SetShowCancelDialog(true);
  forms.cancelDialogClosedAtOnce = true;
  producer->Print();
  Application()->ProcessMessages();
  EXPECT_TRUE(Lines("generate").empty());
  EXPECT_EQ(Join(forms.calls), "cancel dialog freed");
  ExpectCleanedUp();
}

TEST_F(Producer, CancelledPrintDialogPrintsNothingAndLeavesTheSetup) {
  producer->SetDeviceType("Printer");
  producer->SetShowCancelDialog(false);
  forms.printDialogResult = mrCancel;
  forms.choose = [](TppPrinterSetup* aSetup) { aSetup->SetOrientation(poLandscape); };
  producer->Print();
  EXPECT_TRUE(Lines("generate").empty());
  EXPECT_TRUE(Lines("doc").empty());
  EXPECT_EQ(producer->GetPrinterSetup()->GetOrientation(), poPortrait);
  EXPECT_EQ(Join(Lines("ev")), "ev 7, ev 8, ev 89");
  ExpectCleanedUp();
}

// The setup chosen in the print dialog prints the job; afterwards it is
// dropped unless SavePrinterSetup, and the pages cached for the other paper
// are gone.
TEST_F(Producer, SetupChosenInThePrintDialogIsRestoredAfterTheJobUnlessSaved) {
  for (bool save : {false, true}) {
    SCOPED_TRACE(save ? "saved" : "restored");
    TComponentPtr<TPageSource> p(new TPageSource(&log));
    p->SetDeviceType("Printer");
    p->SetShowCancelDialog(false);
    p->SetSavePrinterSetup(save);
    p->GetPublisher()->SetCachePages(true);
    p->PrintToDevices();  // primes the cache with portrait pages
    ASSERT_EQ(p->GetPublisher()->GetCachedPageCount(), 2);
    TPrinterOrientation during = poPortrait;
    p->onPage = [&](Integer) { during = p->GetPrinterSetup()->GetOrientation(); };
    forms.choose = [](TppPrinterSetup* aSetup) { aSetup->SetOrientation(poLandscape); };
    log.clear();
    p->Print();
    EXPECT_EQ(during, poLandscape);
    EXPECT_EQ(Lines("generate").size(), 1u) << "the portrait pages were served from the cache";
    EXPECT_EQ(p->GetPrinterSetup()->GetOrientation(), save ? poLandscape : poPortrait);
    EXPECT_EQ(p->GetPublisher()->GetCachedPageCount(), 0);
  }
}

// A file or archive chosen in the print dialog whose device is not
// available is refused; the pages never go to the printer instead.
TEST_F(Producer, FileChosenInThePrintDialogWithoutItsDeviceIsRefusedNotPrinted) {
  // The archive device is always registered; it is taken out for this test
  // (and put back after it) to stand for a device that is not available.
  const TClass archiveClass = ppGetDeviceClass("ArchiveFile");
  ASSERT_NE(archiveClass, nullptr);
  ppUnRegisterDevice(archiveClass);
  const auto restore = ScopeExit([archiveClass] { ppRegisterDevice(archiveClass, "ArchiveFile"); });
  struct Case {
    const char* file;
    bool archive;
    const char* message;
  };
  for (const Case& c :
       {Case{"NoSuchFormat", false, "TppProducer.PrintToPrinter: No file device is registered for \"NoSuchFormat\"."},
        Case{"", true, "TppProducer.PrintToPrinter: No file device is registered for \"ArchiveFile\"."}}) {
    SCOPED_TRACE(c.message);
    log.clear();
    producer->SetDeviceType("Printer");
    producer->SetShowCancelDialog(false);
    forms.printToFile = c.file;
    forms.printToArchive = c.archive;
    try {
      producer->Print();
      ADD_FAILURE() << "no error";
    } catch (const EFolianError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
    EXPECT_TRUE(Lines("doc").empty());
    EXPECT_TRUE(Lines("generate").empty());
    ExpectCleanedUp();
  }
}

// Without a print dialog, the producer's DeviceType, TextFileName and
// TextFileType choose the text file device and its file; every saved field
// passes through OnSaveText (and evSaveText), which may change it.
TEST_F(Producer, TextFileDeviceTypeWritesTheSavedTextsThroughOnSaveText) {
  const TTempFolder folder;
  const std::string& dir = folder.path;
  // Page n saves one band print of two fields.
  const std::vector<std::vector<std::string>> fields = {{"a,b", "c d"}, {"x", "y"}};
  producer->onPage = [&](Integer n) {
    for (Integer i = 0; i < 2; ++i) {
      auto* text = new TppDrawText(nullptr);
      text->SetText(fields[n - 1][i]);
      text->SetBandSave(true);
      text->SetComponentSave(true);
      text->SetBandSaveNo(n);
      text->SetComponentSaveNo(i);
      text->SetPage(producer->page.get());
    }
  };
  std::vector<std::string> seen;
  producer->SetOnSaveText([&seen](TObject*, std::string& aText) {
    seen.push_back(aText);
    if (aText == "c d") aText = "C D";
  });
  TComponentPtr<TppCommunicator> saveListener(new TppCommunicator(nullptr));
  saveListener->SetEventSet(TppEventSet{evSaveText});
  Integer saveEvents = 0;
  saveListener->SetOnEventNotify([&saveEvents](TObject*, TppCommunicator*, Integer aId, TraParamList*) {
    if (aId == evSaveText) ++saveEvents;
  });
  producer->AddEventNotify(saveListener.get());
  producer->SetShowPrintDialog(false);
  producer->SetShowCancelDialog(false);
  producer->SetDeviceType("TextFile");
  ASSERT_EQ(producer->GetDeviceType(), "TextFile");
  producer->SetTextFileName(dir + "/out.txt");
  producer->SetTextFileType(ftTab);

  producer->Print();

  std::ifstream in(dir + "/out.txt", std::ios::binary);
  ASSERT_TRUE(in.is_open());
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, "a,b\tC D\r\nx\ty");
  EXPECT_EQ(seen, (std::vector<std::string>{"a,b", "c d", "x", "y"}));
  EXPECT_EQ(saveEvents, 4);
  EXPECT_TRUE(Lines("doc").empty()) << "nothing went to the printer";
  ExpectCleanedUp();
}

// A text file job replaces the file it names only when it completes: a job
// cancelled after its first page leaves the old file as it was and nothing
// else in its folder.
TEST_F(Producer, TextFileJobReplacesTheFileOnlyWhenItCompletes) {
  for (Integer cancelAt : {2, 0}) {
    SCOPED_TRACE(cancelAt);
    const TTempFolder folder;
    const std::string& dir = folder.path;
    std::ofstream(dir + "/out.txt", std::ios::binary) << "old";
    producer->onPage = [&](Integer n) {
      auto* text = new TppDrawText(nullptr);
      text->SetText("p" + std::to_string(n));
      text->SetBandSave(true);
      text->SetComponentSave(true);
      text->SetBandSaveNo(n);
      text->SetPage(producer->page.get());
    };
    producer->cancelAtPage = cancelAt;
    producer->SetShowPrintDialog(false);
    producer->SetShowCancelDialog(false);
    producer->SetDeviceType("TextFile");
    producer->SetTextFileName(dir + "/out.txt");
    producer->Print();

    std::ifstream in(dir + "/out.txt", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, cancelAt ? "old" : "p1\r\np2");
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"out.txt"});
    ExpectCleanedUp();
  }
}

// The clean-up closes the cancel dialog (its close handler runs) and, after
// a change of paper, resets the report; when either fails, the job's devices
// and dialogs are still freed and the failure passes on.
TEST_F(Producer, FailureWhileCleaningUpStillFreesTheJob) {
  for (bool closeHandlerFails : {true, false}) {
    SCOPED_TRACE(closeHandlerFails ? "cancel dialog close handler" : "report reset");
    TComponentPtr<TPageSource> p(new TPageSource(&log));
    p->SetDeviceType("Printer");
    p->SetModalCancelDialog(false);
    if (closeHandlerFails) p->SetOnCancelDialogClose([](TObject*) { throw EFolianError("The handler failed."); });
    else forms.choose = [](TppPrinterSetup* aSetup) { aSetup->SetOrientation(poLandscape); };
    p->onPage = [&p](Integer) { p->failReset = true; };
    forms.calls.clear();
    EXPECT_THROW(p->Print(), EFolianError);
    p->failReset = false;
    Application()->ProcessMessages();
    EXPECT_EQ(Join(forms.calls), "settings: Printer page 1 file , print dialog shown, print dialog freed, "
                                 "cancel dialog freed");
    EXPECT_EQ(p->GetPrinterDevice(), nullptr);
    EXPECT_EQ(p->GetPublisher()->GetDeviceCount(), 0);
    EXPECT_FALSE(p->GetProducing());
  }
}

TEST_F(Producer, NoUsablePrinterShowsTheWarningAndCleansUp) {
  PrinterJobWithoutDialogs();
  producer->printerUsable = false;
  producer->GetPrinterSetup()->SetPrinterName("Screen");
  producer->Print();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], ppLoadStr(kStrPrinterSetupProblem));
  EXPECT_FALSE(boxes[0].empty());
  EXPECT_TRUE(Lines("generate").empty());
  ExpectCleanedUp();
}

// A section's print job of its own starts only while the producer prints to
// the printer: never for the preview or a file, nor outside a run.
TEST_F(Producer, SectionPrintJobStartsOnlyWhilePrintingToThePrinter) {
  TppPrinterSetup setup;
  struct Case {
    const char* deviceType;
    bool printing;
  };
  for (const Case& c : {Case{"Screen", true}, Case{"TextFile", true}, Case{"Printer", false}}) {
    producer->SetPrinting(false);
    producer->SetDeviceType(c.deviceType);
    producer->SetPrinting(c.printing);
    TppPrinterDevice* device = nullptr;
    producer->StartSectionPrintJob(&setup, device);
    EXPECT_EQ(device, nullptr) << c.deviceType;
    EXPECT_EQ(producer->GetPublisher()->GetDeviceCount(), 0) << c.deviceType;
  }
  producer->SetPrinting(false);
}

TEST_F(Producer, CancelDuringTheJobAbortsTheDocumentAndTellsOnCancel) {
  PrinterJobWithoutDialogs();
  producer->cancelAtPage = 2;
  producer->Print();
  EXPECT_EQ(Join(log),
            "ev 7, ev 3, BeforePrint, doc, ev 140, generate all, ev 1, print 1, abort, ev 2, OnCancel, ev 0, "
            "AfterPrint, PrintingComplete, ev 89");
  EXPECT_FALSE(producer->GetCancelled()) << "DoOnCancel resets the run";
  ExpectCleanedUp();
}

// ---- failures --------------------------------------------------------------------------------------

TEST_F(Producer, GenerationErrorCancelsTheDevicesAndRaisesCannotGenerateReportOnce) {
  PrinterJobWithoutDialogs();
  producer->failAtPage = 2;
  try {
    producer->Print();
    FAIL() << "no error";
  } catch (const EPrintError& e) {
    EXPECT_EQ(e.Message(), ppLoadStr(kStrCannotGenerateReport) + "\n\nDivision by zero");
    EXPECT_EQ(ppLoadStr(kStrCannotGenerateReport), "Cannot generate report.");
  }
  EXPECT_EQ(Join(log),
            "ev 7, ev 3, BeforePrint, doc, ev 140, generate all, ev 1, print 1, abort, ev 0, AfterPrint, ev 89");
  ExpectCleanedUp();

  // An error that already carries the text is not wrapped again.
  try {
    producer->HandleGenerationError(EPrintError(ppLoadStr(kStrCannotGenerateReport) + "\n\nDivision by zero"));
    FAIL() << "no error";
  } catch (const EPrintError& e) {
    EXPECT_EQ(e.Message(), ppLoadStr(kStrCannotGenerateReport) + "\n\nDivision by zero");
  }
}

// A disk that fills as a file's job starts or ends fails the report as one
// that fills during the pages does; the job is still cleaned up and leaves
// no file.
TEST_F(Producer, FullDiskAtTheJobsStartOrEndIsAGenerationFailure) {
  ppRegisterDevice(TFullDiskDevice::StaticClass(), "FullDisk");
  const auto unregister = ScopeExit([] { ppUnRegisterDevice(TFullDiskDevice::StaticClass()); });
  for (bool atEnd : {false, true}) {
    SCOPED_TRACE(atEnd ? "end" : "start");
    const TTempFolder folder;
    TFullDiskDevice::failAtEnd = atEnd;
    producer->SetShowPrintDialog(false);
    producer->SetShowCancelDialog(false);
    producer->SetDeviceType("FullDisk");
    producer->SetTextFileName(folder.path + "/out.txt");
    EXPECT_EQ(MessageOf<EPrintError>([&] { producer->Print(); }),
              "Cannot generate report.\n\nStream write error. No space left on device");
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{});
    EXPECT_TRUE(Lines("PrintingComplete").empty());
    ExpectCleanedUp();
  }
}

// A job the printer fails is reported as the failure it is, never as a
// completed job, and is still ended and cleaned up.
TEST_F(Producer, PrinterFailuresPassOnAndTheJobIsStillCleanedUp) {
  struct Case {
    const char* name;
    bool failStart;
    bool failEnd;
    const char* message;
  };
  enum TCancelDialogMode { cdNone, cdModal, cdModeless };
  for (const Case& c : {Case{"start", true, false, "The printer is out of reach."},
                        Case{"end", false, true, "The spooler refused the job."}})
    // With the modal cancel dialog the job runs inside the dialog's loop.
    for (TCancelDialogMode mode : {cdNone, cdModal, cdModeless}) {
      SCOPED_TRACE(std::string(c.name) + " cancel dialog mode " + std::to_string(mode));
      log.clear();
      boxes.clear();
      PrinterJobWithoutDialogs();
      producer->SetShowCancelDialog(mode != cdNone);
      producer->SetModalCancelDialog(mode == cdModal);
      producer->failStart = c.failStart;
      producer->failEnd = c.failEnd;
      try {
        producer->Print();
        ADD_FAILURE() << "no error";
      } catch (const EPrintError& e) {
        EXPECT_EQ(e.Message(), c.message);
      }
      Application()->ProcessMessages();
      EXPECT_TRUE(boxes.empty()) << "reported once, to the caller";
      EXPECT_TRUE(Lines("PrintingComplete").empty());
      EXPECT_EQ(Lines("ev 89").size(), 1u);
      ExpectCleanedUp();
    }
}

// ---- the preview ------------------------------------------------------------------------------------

TEST_F(Producer, ScreenJobOpensThePreviewWhichRunsTheJobAndEndsItWhenClosed) {
  producer->GetPreviewFormSettings()->SetWindowState(wsMaximized);
  producer->Print();
  EXPECT_EQ(Join(forms.calls), "preview init maximized default position, preview shown modally, preview freed");
  EXPECT_EQ(Join(log), "ev 105, ev 5, BeforePrint, ev 140, generate all, ev 1, ev 0, AfterPrint, ev 6");
  EXPECT_EQ(producer->GetPreviewForm(), nullptr);
  EXPECT_FALSE(producer->GetProducing());
}

TEST_F(Producer, PreviewThatFailsBeforeItIsShownIsFreedAndTheNextPrintOpensOne) {
  bool fail = true;
  producer->SetOnPreviewFormCreate([&](TObject*) {
    if (fail) throw EFolianError("The handler failed.");
  });
  EXPECT_THROW(producer->Print(), EFolianError);
  EXPECT_EQ(producer->GetPreviewForm(), nullptr);
  EXPECT_FALSE(producer->GetProducing());
  EXPECT_EQ(Join(forms.calls), "preview init, preview freed");
  fail = false;
  forms.calls.clear();
  producer->Print();
  EXPECT_EQ(Join(forms.calls), "preview init, preview shown modally, preview freed");
}

TEST_F(Producer, WithoutARegisteredPreviewNothingRunsAndTheRunEnds) {
  ppUnRegisterForm(TppCustomPreviewer::StaticClass());
  producer->Print();
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(producer->GetProducing());
}

// ---- priming ------------------------------------------------------------------------------------------

TEST_F(Producer, FirstJobPrimesTheCacheUntilReset) {
  producer->GetPublisher()->SetCachePages(true);
  producer->PrintToDevices();
  producer->PrintToDevices();
  EXPECT_EQ(Lines("generate").size(), 1u);
  EXPECT_TRUE(producer->GetPrimed());
  producer->Reset();
  EXPECT_FALSE(producer->GetPrimed());
  producer->PrintToDevices();
  EXPECT_EQ(Lines("generate").size(), 2u);
  // While printing, a reset is held back.
  producer->SetPrinting(true);
  producer->Reset();
  EXPECT_TRUE(producer->GetPrimed());
  producer->SetPrinting(false);
}

// ---- conversion notice ---------------------------------------------------------------------------------

TEST_F(Producer, OldLayoutsShowTheConversionNoticeThenWaitASecondBeforePrinting) {
  // The program's user interface, with what the producer asks of it noted.
  struct TNotingUserInterface : TppUserInterface {
    explicit TNotingUserInterface(TppUserInterface& aInner) : inner(aInner) {}
    void ProcessMessages() override { inner.ProcessMessages(); }
    bool CancelRequested() override { return inner.CancelRequested(); }
    void Pause(Cardinal aMilliseconds) override {
      asked.push_back("pause " + std::to_string(aMilliseconds));
      inner.Pause(aMilliseconds);
    }
    void ShowMessage(const std::string& aText, TMsgDlgType aKind) override {
      asked.push_back("show");
      inner.ShowMessage(aText, aKind);
    }
    std::unique_ptr<TppDelayedCall> CallLater(Cardinal aMilliseconds, std::function<void()> aCall) override {
      return inner.CallLater(aMilliseconds, std::move(aCall));
    }
    void SetBusy(bool aBusy) override { inner.SetBusy(aBusy); }
    std::vector<TComponent*> ScreenForms() override { return inner.ScreenForms(); }
    bool ChooseSettings(const std::string& aTitle, std::vector<TChoiceSetting>& aSettings) override {
      return inner.ChooseSettings(aTitle, aSettings);
    }
    TComponent* CreateDialog(const std::string& aClass, TppDialogOwner aOwner, bool aRequired) override {
      return inner.CreateDialog(aClass, aOwner, aRequired);
    }
    TppUserInterface& inner;
    TLog asked;
  } ui(ppUserInterface());
  const TppUserInterfaceScope scope(ui);
  producer->SetConvertedFromPre40(true);
  // The pause handles input: a timer due before its end fires within it.
  bool printingWhileWaiting = false;
  TComponentPtr<TTimer> probe(new TTimer(nullptr));
  probe->SetInterval(200);
  probe->SetOnTimer([&](TObject*) {
    probe->SetEnabled(false);
    printingWhileWaiting = producer->GetPrinting();
  });
  producer->PrintToDevices();
  EXPECT_EQ(ui.asked, (TLog{"show", "pause 1000"}));
  EXPECT_EQ(boxes, TLog{ppConversionNotice});
  EXPECT_TRUE(printingWhileWaiting);
  EXPECT_FALSE(producer->GetPrinting());
  EXPECT_FALSE(producer->GetConvertedFromPre40());
  EXPECT_EQ(Join(log), "BeforePrint, ev 140, generate all, ev 1");
  // Once converted, no notice again.
  producer->PrintToDevices();
  EXPECT_EQ(boxes.size(), 1u);
}

// ---- layouts -----------------------------------------------------------------------------------------------

// The stored version decides the conversion; the legacy device identifier
// becomes the device type; the current version is written.
TEST(ProducerLayout, StoredVersionDecidesConversionAndTheCurrentVersionIsWritten) {
  struct Case {
    const char* version;
    bool converted;
    bool pre40;
  };
  for (const Case& c : {Case{"3.5", true, true}, Case{"7.0", true, false}, Case{"10.09", false, false},
                        Case{"10.09 Beta Build 7", true, true}}) {
    SCOPED_TRACE(c.version);
    TComponentPtr<TppProducer> p(new TppProducer(nullptr));
    TStringStream text(std::string("object Producer: TppProducer\n  Version = '") + c.version +
                       "'\n  Device = dvPrinter\nend\n");
    TMemoryStream binary;
    ObjectTextToBinary(text, binary);
    binary.SetPosition(0);
    ReadComponent(binary, p.get());
    EXPECT_EQ(p->GetDeviceType(), "Printer");
    EXPECT_EQ(p->GetConverted(), c.converted);
    EXPECT_EQ(p->GetConvertedFromPre40(), c.pre40);
    EXPECT_EQ(p->GetVersion(), "10.09");
    EXPECT_EQ(p->GetVersionNo(), 10090);

    TMemoryStream written;
    WriteComponent(written, p.get());
    written.SetPosition(0);
    TStringStream back("");
    ObjectBinaryToText(written, back);
    EXPECT_NE(back.GetDataString().find("Version = '10.09'"), std::string::npos) << back.GetDataString();
  }
}

// ---- measuring printer ------------------------------------------------------------------------------------

TEST_F(Producer, GetPrinterGivesTheSharedPrinterToTheMainThreadOnly) {
  EXPECT_EQ(producer->GetPrinter(), ppGetPrinter());
  // During a job, the printer device's printer measures.
  PrinterJobWithoutDialogs();
  TppPrinter* duringJob = nullptr;
  producer->onPage = [&](Integer) { duringJob = producer->GetPrinter(); };
  producer->Print();
  EXPECT_NE(duringJob, nullptr);
  EXPECT_NE(duringJob, ppGetPrinter());
  // Another thread gets a printer of its own, which from then on serves.
  TppPrinter* other = nullptr;
  std::thread([&] { other = producer->GetPrinter(); }).join();
  EXPECT_NE(other, nullptr);
  EXPECT_NE(other, ppGetPrinter());
  EXPECT_EQ(producer->GetPrinter(), other);
}

// ---- small rules ----------------------------------------------------------------------------------------------

TEST_F(Producer, BeforeAndAfterPrintAreBroadcastOncePerRunInOrder) {
  producer->BroadcastAfterPrint();
  producer->BroadcastBeforePrint();
  producer->BroadcastBeforePrint();
  producer->BroadcastAfterPrint();
  producer->BroadcastAfterPrint();
  EXPECT_EQ(Join(log), "ev 1, ev 0");
}

// The screen is never printed in the background; any other device goes to
// the background print manager, which takes reports only.
TEST_F(Producer, BackgroundJobsAreRefusedForTheScreenAndForProducersThatAreNoReports) {
  struct Case {
    const char* deviceType;
    const char* message;
  };
  for (const Case& c :
       {Case{"Screen", "TppProducer.InternalPrintInBackground: Cannot print to the screen in the background."},
        Case{"Printer", "TppBackgroundPrintManager.Print: Background printing not supported for TppProducer"}}) {
    producer->SetDeviceType(c.deviceType);
    try {
      producer->PrintInBackground();
      ADD_FAILURE() << "no error for " << c.deviceType;
    } catch (const EBackgroundPrintError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
}

TEST_F(Producer, SettingsAreLockedWhilePrinting) {
  producer->SetPrinting(true);
  producer->SetShowPrintDialog(false);
  producer->SetTextFileName("x.txt");
  producer->SetLanguage(lgGerman);
  producer->SetPrinting(false);
  EXPECT_TRUE(producer->GetShowPrintDialog());
  EXPECT_EQ(producer->GetTextFileName(), "");
  EXPECT_EQ(producer->GetLanguage(), lgDefault);
}

}  // namespace
