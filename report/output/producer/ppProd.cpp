/*
 * Runs a report's print jobs, from the request to print until the last dialog and device are
 * freed. A print goes either to a preview window or to the printer path, which sets up a printer
 * device, asks the print dialog, picks the job's device and shows the cancel dialog. Both ways
 * meet in PrintToDevices, which starts the job, requests the pages from the publisher and ends the
 * job. The steps share producing_, cancelled_, primed_ and the raw job pointers; CleanUpJob clears
 * the pointers, and savedSetup_ being set marks a job that still needs that cleanup. Generation
 * locks postpone freeing the producer while its own code is on the stack.
 */
#include "report/output/producer/ppProd.h"

#include <exception>
#include <utility>

#include "platform/core/ScopeGuard.h"
#include "platform/core/TextUtils.h"
#include "platform/core/Threads.h"
#include "platform/graphics/Bitmaps.h"
#include "platform/rtti/Filer.h"
#include "report/model/settings/ppBackgroundPrintSettings.h"
#include "report/model/settings/ppEmailSettings.h"
#include "report/model/settings/ppPDFSettings.h"
#include "report/model/settings/ppPreviewFormSettings.h"
#include "report/model/scripting/ppRTTI.h"
#include "report/model/settings/ppTextSearchSettings.h"
#include "report/model/types/ppUtils.h"
#include "report/model/ppUserInterface.h"
#include "report/model/types/ppUtilsStrings.h"
#include "report/output/producer/ppBackgroundPrint.h"
#include "report/output/devices/ppDevice.h"
#include "report/output/files/ppFilDev.h"
#include "report/output/files/ppFilDevArchive.h"
#include "report/output/producer/ppEmail.h"
#include "report/output/pdf/ppPDFDevice.h"
#include "report/output/pages/ppPage.h"
#include "report/output/printers/ppPrinter.h"
#include "report/output/printers/ppPrinterSetup.h"
#include "report/output/devices/ppPrnDev.h"

FOLIAN_IMPLEMENT_CLASS(TppProducer, TppRelative, nullptr)

namespace {

const char* const cScreenDevice = "Screen";
const char* const cTwoLineBreaks = "\n\n";
// How long the conversion notice lets window messages run before printing.
constexpr Cardinal kConversionWaitMs = 1000;

// Whether aClass is or descends from T.
template <class T>
bool DescendsFrom(TClass aClass) {
  // A null class descends from nothing here, so callers may pass the result of a device name
  // lookup without testing it first.
  return aClass && aClass->InheritsFrom(T::StaticClass());
}

// "Cannot generate report.", two line breaks and aCause's message; a cause
// already worded so keeps its message.
std::string GenerationFailureText(const Exception& aCause) {
  const std::string prefix = ppLoadStr(kStrCannotGenerateReport) + cTwoLineBreaks;
  // rfind with start position 0 can match only at the very beginning, so this is a starts-with
  // test. It keeps the prefix from piling up when a failure is wrapped at more than one level.
  // Only an EPrintError is passed through; another exception that happens to carry the same words
  // still gets the prefix.
  if (dynamic_cast<const EPrintError*>(&aCause) && aCause.Message().rfind(prefix, 0) == 0) return aCause.Message();
  return prefix + aCause.Message();
}

// Sets a published property of aObject when its class has one by that name.
void SetStrIfPublished(TObject* aObject, const char* aName, const std::string& aValue) {
  if (aObject->ClassType()->FindProperty(aName)) SetStrProp(aObject, aName, aValue);
}

// The producer's class is known to layout streams, and its language module
// base name to the resource manager, for the life of the program.
struct TppProducerRegistration {
  // Runs during static initialisation, before main, so the class and the module name are
  // registered before ordinary program code needs them.
  TppProducerRegistration() {
    TppResourceManager::RegisterModule("foPrint");
    RegisterClass(TppProducer::StaticClass());
  }
  // Undoes the constructor's two registrations in reverse order when static objects are destroyed
  // at exit.
  ~TppProducerRegistration() {
    UnRegisterClass(TppProducer::StaticClass());
    TppResourceManager::UnregisterModule("foPrint");
  }
} producerRegistration;

}  // namespace

// ---- construction -------------------------------------------------------------------------

TppProducer::TppProducer(TComponent* aOwner)
    : TppRelative(aOwner),
      backgroundPrintSettings_(std::make_unique<TppBackgroundPrintSettings>()),
      emailSettings_(std::make_unique<TppEmailSettings>()),
      email_(std::make_unique<TppEmail>()),
      icon_(std::make_unique<TIcon>()),
      pdfSettings_(std::make_unique<TppPDFSettings>()),
      previewFormSettings_(std::make_unique<TppPreviewFormSettings>()),
      printerSetup_(std::make_unique<TppPrinterSetup>(this)),
      textSearchSettings_(std::make_unique<TppTextSearchSettings>()) {
  // The setup gets its printer through this callback, so the answer is whichever printer
  // GetPrinter picks at the moment of the call: the private one, the job device's or the shared
  // one.
  printerSetup_->SetOnGetPrinter([this](TObject*) -> TObject* { return GetPrinter(); });
  printerSetup_->SetOnPageDefChange([this](TObject* aSetup, TppPageDef* aPageDef, bool& aAccept) {
    ApprovePageDefChange(aSetup, aPageDef, aAccept);
  });
  printerSetup_->SetOnPageDefChanged([this](TObject*) { SetupGeometryChanged(); });
  printerSetup_->SetOnSetupChanged([this](TObject*) { SetupSettingsChanged(); });
  previewFormSettings_->SetOnChange([this](TObject* aSender) { PreviewFormSettingsChanged(aSender); });
  // The file devices (the PDF writer among them) are known by name only;
  // registering them here keeps them in every program that prints.
  ppFileDevicesStartup();
  ppPDFStartup();
  // Owned by this component, hence the raw pointer and no delete in the destructor. Page requests
  // raised by the publisher come back through ProcessPageRequest and end in the OnPageRequest
  // event.
  publisher_ = new TppPublisher(this);
  publisher_->SetOnPageRequest(
      [this](TObject* aPublisher, TppPageRequest* aRequest) { ProcessPageRequest(aPublisher, aRequest); });
}

TppProducer::~TppProducer() {
  if (previewForm_) {
    IppPreviewer* form = previewForm_;
    // The pointer and both callbacks are cleared before the window goes. The closing callback
    // would otherwise run DoAfterPrint and the close event on a producer that is already being
    // destroyed.
    previewForm_ = nullptr;
    form->SetOnDestroying(nullptr);
    form->SetOnClosing(nullptr);
    if (GetDestroyRequested()) {
      // Freed by a handler the window's own code called (a page it asked
      // for, its close): that code is still on the stack, so the window
      // forgets this producer and goes with the next messages.
      form->SetReport(nullptr);
      form->Release();
    } else {
      form->FormComponent()->Free();
    }
  }
  if (cancelDialog_) {
    IppCancelDialog* dialog = cancelDialog_;
    cancelDialog_ = nullptr;
    cancelDialogForm_ = nullptr;
    // Without this the dialog's closing would raise the report's cancel dialog events in the
    // middle of the destructor.
    dialog->SetOnClosing(nullptr);
    dialog->FormComponent()->Free();
  }
  if (printDialog_) {
    printDialog_->FormComponent()->Free();
    printDialog_ = nullptr;
  }
  // The job's devices and the publisher are owned components; they go with
  // the owned components, the publisher told of each device that leaves.
  // When freed through Free they are gone already, so they are not touched
  // here.
  previewFormSettings_->SetOnChange(nullptr);
}

// ---- freeing while in use ----------------------------------------------------------------

void TppProducer::ReleaseGenerationLock() {
  // Locks nest: Print holds one, and the preview's closing handler takes another. With a count of
  // 2 the first release goes to 1 and returns; the second reaches 0 and carries out the free that
  // DeferFree or DeferOwnerFree put off. The object may be gone after that, so nothing may touch a
  // member below the free.
  if (generationLocks_ > 0) --generationLocks_;
  if (generationLocks_ > 0) return;
  // The owner takes this producer with it.
  if (ownerFreeRequested_ && Owner()) Owner()->Free();
  else if (GetDestroyRequested()) Free();
}

// True tells the caller that the free has been noted and the object must stay alive for now; false
// means no lock is held and it can go at once. GenerationAbandoned runs on the first request only,
// so repeated frees during one print do not repeat it.
bool TppProducer::DeferFree() {
  if (generationLocks_ == 0) return false;
  if (!destroyRequested_) {
    destroyRequested_ = true;
    GenerationAbandoned();
  }
  return true;
}

// The same postponement for the owner. When both were asked for, ReleaseGenerationLock frees the
// owner, which takes this producer along, so the two requests do not free it twice.
bool TppProducer::DeferOwnerFree() {
  if (generationLocks_ == 0) return false;
  if (!ownerFreeRequested_) {
    ownerFreeRequested_ = true;
    GenerationAbandoned();
  }
  return true;
}

// While this holds, SetDeviceType, SetLanguage and SetPrinterSetup relax their checks or keep
// quiet, because the component is only partly read.
bool TppProducer::IsReadingOrLoading() const {
  const TComponentState s = ComponentState();
  return s.Contains(csReading) || s.Contains(csLoading);
}

// ---- setters -----------------------------------------------------------------------------------

void TppProducer::SetAllowPrintToArchive(bool aValue) {
  // While printing_ is set the new value is dropped silently, without an error. The other setters
  // with this guard behave the same way, so a running job keeps the settings it started with.
  if (!printing_) allowPrintToArchive_ = aValue;
}

void TppProducer::SetAllowPrintToFile(bool aValue) {
  if (!printing_) allowPrintToFile_ = aValue;
}

void TppProducer::SetArchiveFileName(const std::string& aValue) {
  if (printing_) return;
  archiveFileName_ = aValue;
  // Reset clears primed_, which makes the next ContinueStartJob reset the publisher before its
  // jobs start.
  Reset();
  publisher_->ResetDevices();
}

void TppProducer::SetIcon(TIcon* aValue) {
  if (printing_) return;
  // The icon is copied, so the caller keeps its own object. Null installs an empty icon, which
  // keeps icon_ usable without a test, as Transfer relies on.
  if (aValue) icon_->Assign(aValue);
  else icon_ = std::make_unique<TIcon>();
}

void TppProducer::SetModalCancelDialog(bool aValue) {
  if (!printing_) modalCancelDialog_ = aValue;
}

void TppProducer::SetModalPreview(bool aValue) {
  if (!printing_) modalPreview_ = aValue;
}

void TppProducer::SetShowCancelDialog(bool aValue) {
  if (!printing_) showCancelDialog_ = aValue;
}

void TppProducer::SetShowPrintDialog(bool aValue) {
  if (!printing_) showPrintDialog_ = aValue;
}

void TppProducer::SetTextFileName(const std::string& aValue) {
  if (!printing_) textFileName_ = aValue;
}

void TppProducer::SetTextFileType(TppFileType aValue) {
  if (!printing_) textFileType_ = aValue;
}

void TppProducer::SetBackgroundPrintSettings(TppBackgroundPrintSettings* aValue) {
  // Settings objects are copied by value and null is ignored, so the owned object stays the same
  // one and pointers to it remain valid.
  if (aValue) backgroundPrintSettings_->Assign(aValue);
}

void TppProducer::SetEmailSettings(TppEmailSettings* aValue) {
  if (aValue) emailSettings_->Assign(aValue);
}

void TppProducer::SetPDFSettings(TppPDFSettings* aValue) {
  if (aValue) pdfSettings_->Assign(aValue);
}

void TppProducer::SetPreviewFormSettings(TppPreviewFormSettings* aValue) {
  if (!aValue) return;
  previewFormSettings_->CopyValues(aValue);
  // Brings the new window state to a preview that is already open; with no preview open this does
  // nothing.
  PreviewFormSettingsChanged(previewFormSettings_.get());
}

void TppProducer::SetTextSearchSettings(TppTextSearchSettings* aValue) {
  if (aValue) textSearchSettings_->Assign(aValue);
}

void TppProducer::SetDeviceType(const std::string& aValue) {
  // While streaming, a name is stored even if no device class is registered for it; at other times
  // an unknown name leaves the current type in place. PrintToPrinter therefore still has to cope
  // with a type that has no class.
  if (!IsReadingOrLoading() && !ppGetDeviceClass(aValue)) return;
  deviceType_ = aValue;
}

void TppProducer::SetLegacyDeviceType(Integer aNumber) {
  // The number is an index into this table, so the order of the names must stay: 0 gives "Printer"
  // and 2 gives "TextFile". Numbers outside 0 to 3 are ignored.
  static const char* const names[] = {"Printer", "Screen", "TextFile", "ArchiveFile"};
  if (aNumber >= 0 && aNumber < 4) SetDeviceType(names[aNumber]);
}

void TppProducer::SetLanguage(TppLanguageType aValue) {
  if (printing_) return;
  TppResourceManager* manager = ppGetResourceManager();
  // A language the manager refuses is ignored when set by code, and the property keeps its value.
  // During loading it falls back to lgDefault instead, so the layout can still be read. Without a
  // manager the value is stored as it is.
  if (manager && !manager->SetLanguage(aValue)) {
    if (!IsReadingOrLoading()) return;
    manager->SetLanguage(lgDefault);
    aValue = lgDefault;
  }
  language_ = aValue;
}

void TppProducer::LanguageChanged() { textSearchSettings_->LanguageChanged(); }

void TppProducer::SetPrinterSetup(TppPrinterSetup* aSetup) {
  if (!aSetup) return;
  const bool watch = !IsReadingOrLoading();
  // Assign overwrites the setup in place, so the old page definition and orientation are copied
  // first for the comparison below. Turning the page from portrait to landscape ends in
  // PageLayoutChanged even if the page definitions compare equal; a change that touches neither
  // ends in PrinterSetupChanged. While streaming, neither is called.
  TppPageDef before;
  const TPrinterOrientation orientation = printerSetup_->GetOrientation();
  before.Assign(printerSetup_->GetPageDef());
  printerSetup_->Assign(aSetup);
  if (!watch) return;
  if (before.IsEqual(printerSetup_->GetPageDef()) && orientation == printerSetup_->GetOrientation())
    PrinterSetupChanged();
  else
    PageLayoutChanged();
}

// ---- events --------------------------------------------------------------------------------------

void TppProducer::SaveText(std::string& aText, TppPage* aPage) { DoOnSaveText(aText, aPage); }

void TppProducer::DoAfterPrint() {
  BroadcastAfterPrint();
  if (afterPrint_) afterPrint_(this);
}

void TppProducer::DoBeforePrint() {
  if (beforePrint_) beforePrint_(this);
}

void TppProducer::DoOnCancel() {
  // Done before the listeners run, so that they find the producer ready for a new run. As Reset
  // also clears cancelled_, code that has to learn of the cancellation afterwards should listen to
  // OnCancel, as TppEmail::ExportReport does.
  Reset();
  SendEventNotify(this, evCancel, nullptr);
  if (onCancel_) onCancel_(this);
}

void TppProducer::DoOnCancelDialogCreate() {
  if (onCancelDialogCreate_) onCancelDialogCreate_(this);
  SendEventNotify(this, evCancelDialogCreate, nullptr);
}

void TppProducer::DoOnCancelDialogClose() {
  if (onCancelDialogClose_) onCancelDialogClose_(this);
  SendEventNotify(this, evCancelDialogClose, nullptr);
}

void TppProducer::DoOnPageRequest(TObject* aPublisher, TppPageRequest* aPageRequest) {
  if (onPageRequest_) onPageRequest_(aPublisher, aPageRequest);
  SendEventNotify(this, evPageRequest, nullptr);
}

void TppProducer::DoOnAssignPreviewFormSettings() {
  if (onAssignPreviewFormSettings_) onAssignPreviewFormSettings_(this);
  SendEventNotify(this, evAssignPreviewFormSettings, nullptr);
}

void TppProducer::DoOnPreviewFormCreate() {
  // Set before the event, so a handler already finds the window in the report's language.
  if (previewForm_) previewForm_->SetLanguageIndex(GetLanguageIndex());
  if (onPreviewFormCreate_) onPreviewFormCreate_(this);
  SendEventNotify(this, evPreviewFormCreate, nullptr);
}

void TppProducer::DoOnPreviewFormClose() {
  // Closing the preview while pages are still being made stops the job before the close events are
  // raised.
  if (printing_) Cancel();
  if (onPreviewFormClose_) onPreviewFormClose_(this);
  SendEventNotify(this, evPreviewFormClose, nullptr);
}

void TppProducer::DoOnPrintDialogCreate() {
  if (onPrintDialogCreate_) onPrintDialogCreate_(this);
  SendEventNotify(this, evPrintDialogCreate, nullptr);
}

void TppProducer::DoOnPrintDialogClose() {
  if (onPrintDialogClose_) onPrintDialogClose_(this);
  SendEventNotify(this, evPrintDialogClose, nullptr);
}

void TppProducer::DoOnPrintingComplete() {
  if (onPrintingComplete_) onPrintingComplete_(this);
}

void TppProducer::AssignOnSaveTextByName(const std::string& aMethodName) {
  if (!Owner()) return;
  // The method is looked up in the owner by name. A name the owner does not have leaves the
  // present handler in place.
  const TMethod method = MethodByName(Owner(), aMethodName);
  if (method.Code) onSaveText_ = TppSaveTextEvent::FromMethod(method);
}

void TppProducer::DoOnSaveText(std::string& aText, TppPage*) {
  if (onSaveText_) onSaveText_(this, aText);
  TraParamList params;
  params.DeclareParam("Text", rkString, nullptr, {}, false, true);
  // The parameter is bound to the caller's own string, not to a copy, so a listener can change the
  // text that gets saved. The OnSaveText handler has run by now, so listeners start from its
  // result.
  params.BindParam(0, &aText);
  SendEventNotify(this, evSaveText, &params);
}

void TppProducer::BroadcastBeforePrint() {
  // beforePrintPending_ pairs the two notifications: however often this is called, evBeforePrint
  // goes out once until BroadcastAfterPrint clears the flag, and evAfterPrint goes out only after
  // an evBeforePrint. The flag is set before sending, so a listener that leads back here does not
  // send it again.
  if (beforePrintPending_) return;
  beforePrintPending_ = true;
  SendEventNotify(this, evBeforePrint, nullptr);
}

void TppProducer::BroadcastAfterPrint() {
  if (!beforePrintPending_) return;
  beforePrintPending_ = false;
  SendEventNotify(this, evAfterPrint, nullptr);
}

void TppProducer::BroadcastPrintStarting() {
  // Listeners see the producer as producing for the length of this event; the former value returns
  // even when one of them raises.
  const auto restore = RestoreOnExit(producing_);
  producing_ = true;
  SendEventNotify(this, evPrintStarting, nullptr);
}

void TppProducer::BroadcastDestroying() { SendEventNotify(this, evProducerDestroying, nullptr); }

// ---- devices --------------------------------------------------------------------------------------

bool TppProducer::HasNonScreenDevice() const {
  // Compares classes, not names. EndJob uses the answer to decide whether the job ends now or when
  // the preview closes.
  return ppGetDeviceClass(deviceType_) != ppGetDeviceClass(cScreenDevice);
}

TppPrinterDevice* TppProducer::CreatePrinterDevice() { return new TppPrinterDevice(this); }

bool TppProducer::PrinterDeviceCanPrint(TppPrinterDevice* aDevice) {
  TppPrinter* printer = aDevice->GetPrinter();
  return printer->GetDeviceContext() && printer->GetPrinterName() != cScreenDevice;
}

TppDevice* TppProducer::JobDevice() const {
  // The file device comes first because a file job has both: the printer device is created for it
  // as well.
  if (fileDevice_) return fileDevice_;
  return printerDevice_;
}

// ---- the print run -------------------------------------------------------------------------------

bool TppProducer::SendMail() {
  // Send empties the list of reports each time, so the producer has to add itself before each
  // send. Send then prints this same producer again with the device type taken from the e-mail
  // settings.
  email_->AddReport(this);
  return email_->Send();
}

void TppProducer::Print() {
  // The notice clears the flag, so StartJob does not show it a second time. A caller that enters
  // at PrintNoConversion still gets it from StartJob.
  if (convertedFromPre40_) RunConversionNotice();
  PrintNoConversion();
}

void TppProducer::PrintNoConversion() {
  // Dialogs, and the wait for a background worker, handle input meanwhile:
  // a producer freed by a handler then goes once the print is over.
  TppGenerationLock lock(this);
  // Stays set after this method returns when a modeless preview is open; the preview's closing
  // handler clears it then. On the printer path CleanUpJob does.
  producing_ = true;
  if (deviceType_ == cScreenDevice) PrintToScreen();
  else PrintToPrinter();
}

void TppProducer::RunConversionNotice() {
  ppUserInterface().ShowMessage(ppConversionNotice, mtInformation);
  // Pause lets window messages run, so handlers may call into the producer. With printing_ set,
  // the guarded setters and Reset ignore them; the guard below clears it even if Pause raises.
  printing_ = true;
  {
    const auto done = ScopeExit([this] { printing_ = false; });
    ppUserInterface().Pause(kConversionWaitMs);
  }
  convertedFromPre40_ = false;
}

void TppProducer::PrintToScreen() {
  // Only one preview is open at a time; a further Print leaves the open one as it is.
  if (previewForm_) return;
  auto* form = ppCreateDialog<IppPreviewer>(ppPreviewerClass, TppDialogOwner::None, false);
  if (!form) {
    // Without a preview there is no run to wait for.
    producing_ = false;
    return;
  }
  previewForm_ = form;
  form->SetOnClosing([this](TObject*) {
    // AfterPrint or OnPreviewFormClose may free the report: it goes once
    // both have run.
    TppGenerationLock lock(this);
    producing_ = false;
    DoAfterPrint();
    DoOnPreviewFormClose();
  });
  // Forgets the window once it is destroyed, which is also what lets the next Print open a new
  // one.
  form->SetOnDestroying([this](TObject*) { previewForm_ = nullptr; });
  form->SetOnCancel([this](TObject*) { Cancel(); });
  try {
    form->SetReport(this);
    // Raised before the settings are applied, so that changes made by a handler reach the window.
    // OnPreviewFormCreate comes only after Init, when the form has its report and settings.
    DoOnAssignPreviewFormSettings();
    ApplyPreviewFormSettings();
    form->Init();
    DoOnPreviewFormCreate();
  } catch (...) {
    // A preview that failed before it was shown is not left open: the next
    // Print could never open one again.
    if (previewForm_ == form) {
      previewForm_ = nullptr;
      form->SetOnDestroying(nullptr);
      form->SetOnClosing(nullptr);
      form->FormComponent()->Free();
    }
    producing_ = false;
    throw;
  }
  if (modalPreview_) {
    // ShowModal does not return until the window closes, so the pages have to be produced from
    // inside its loop, once the window is active. The device type is tested again because a
    // handler may have changed it meanwhile. A modeless window is simply shown first and then
    // filled.
    form->SetAfterActivate([this](TObject*) {
      if (deviceType_ == cScreenDevice) PrintToDevices();
    });
    form->ShowModal();
  } else {
    form->Show();
    PrintToDevices();
  }
  ProcessMessages();
}

void TppProducer::ApplyPreviewFormSettings() {
  if (!previewForm_) return;
  // The zoom belongs to the preview's viewer, which the preview form applies
  // from these settings itself; the window state is the form's.
  const TWindowState state = previewFormSettings_->GetWindowState();
  previewForm_->SetWindowState(state);
  if (state == wsMaximized) previewForm_->SetPosition(poDefaultPosOnly);
}

void TppProducer::PreviewFormSettingsChanged(TObject*) { ApplyPreviewFormSettings(); }

void TppProducer::Notification(TComponent* aComponent, TOperation aOperation) {
  TppRelative::Notification(aComponent, aOperation);
  // The removal notice carries a component pointer, which is why cancelDialogForm_ is kept beside
  // the interface pointer: both are cleared together when the dialog is freed elsewhere.
  if (aOperation == opRemove && aComponent && aComponent == cancelDialogForm_) {
    cancelDialog_ = nullptr;
    cancelDialogForm_ = nullptr;
  }
}

void TppProducer::PrintToPrinter() {
  // A print asked for while this one shows its dialogs or hands its job to
  // the background (both handle input) is not started over it.
  if (cancelDialog_ || inPrintToPrinter_) return;
  // Remembers the old value before it is changed, so that each way out, including an exception,
  // opens the method again.
  const auto active = RestoreOnExit(inPrintToPrinter_);
  inPrintToPrinter_ = true;
  TClass deviceClass = ppGetDeviceClass(deviceType_);
  if (!deviceClass) {
    // No job runs, so none is under way.
    producing_ = false;
    return;
  }
  setupChanged_ = false;
  // This snapshot has three uses: JoinJobDevice compares the paper with it, CleanUpJob restores
  // the setup from it unless savePrinterSetup_ is on, and a non-null pointer tells the handlers
  // below that the job has not been cleaned up yet.
  savedSetup_ = std::make_unique<TppPrinterSetup>();
  savedSetup_->Assign(printerSetup_.get());
  // The cancel dialog is released however the job ends.
  const auto releaseCancelDialog = ScopeExit([this] {
    if (!cancelDialog_) return;
    IppCancelDialog* dialog = cancelDialog_;
    cancelDialog_ = nullptr;
    cancelDialogForm_ = nullptr;
    dialog->Release();
  });
  try {
    // Comes before the print dialog, which is handed this device's printer.
    CreateJobPrinterDevice();
    if (!RunPrintDialog()) return;
    const bool background = backgroundPrintSettings_->GetActive();
    // A background job creates no file device here; the device type and file names are passed to
    // the background manager instead. A null device means ChooseJobDevice has already warned the
    // user and cleaned up.
    TppDevice* jobDevice = background ? printerDevice_ : ChooseJobDevice(deviceClass);
    if (!jobDevice) return;
    JoinJobDevice(jobDevice);
    RunPrintJob(background);
  } catch (...) {
    // A job that failed before it ran is still cleaned up.
    if (savedSetup_) CleanUpJob();
    throw;
  }
}

void TppProducer::CreateJobPrinterDevice() {
  // Created for file jobs too. While it exists, GetPrinter answers with its printer, unless the
  // producer has a private one.
  printerDevice_ = CreatePrinterDevice();
  printerDevice_->SetExclusive(true);
  printerDevice_->SetLanguageIndex(GetLanguageIndex());
  printerDevice_->GetPrinter()->SetPrinterSetup(printerSetup_.get());
}

bool TppProducer::RunPrintDialog() {
  printDialog_ = CreatePrintDialog();
  // Raised even when no dialog was created, so a handler has to allow for there being none.
  DoOnPrintDialogCreate();
  // With the dialog switched off or none registered, the job goes on with the report's own
  // settings. After mrOk the dialog object is kept, because the later steps still read the page
  // request, device type and file names from it; CleanUpJob frees it.
  if (!printDialog_) return true;
  const TModalResult result = printDialog_->ShowModal();
  DoOnPrintDialogClose();
  backgroundPrintSettings_->SetActive(printDialog_->GetBackgroundPrintSettings()->GetActive());
  if (result == mrOk) return true;
  CleanUpJob();
  return false;
}

TppDevice* TppProducer::ChooseJobDevice(TClass aDeviceClass) {
  // Null means that the job is meant for the printer, not that creation failed; a missing file
  // device class raises instead.
  TppDevice* candidate = CreateFileDevice(aDeviceClass);
  if (fileDevice_ && candidate) {
    candidate->Free();
    throw EFolianError("TppProducer.PrintToPrinter: The file device has already been created.");
  }
  if (candidate) {
    fileDevice_ = candidate;
    return candidate;
  }
  if (!PrinterDeviceCanPrint(printerDevice_)) {
    ppUserInterface().ShowMessage(ppLoadStr(kStrPrinterSetupProblem), mtWarning);
    CleanUpJob();
    return nullptr;
  }
  // The printer takes the dialog's page choice here; a file device has received it in
  // CreateFileDevice.
  if (printDialog_ && printDialog_->GetPageRequest()) printerDevice_->AssignPageRequest(printDialog_->GetPageRequest());
  return printerDevice_;
}

void TppProducer::JoinJobDevice(TppDevice* aJobDevice) {
  aJobDevice->SetPublisher(publisher_);
  DeviceCreated(aJobDevice);
  // The printer device adopts what the print dialog chose for the printer.
  if (aJobDevice == printerDevice_) SetPrinterSetup(printerDevice_->GetPrinter()->GetPrinterSetup());
  // Compares with the setup from before the dialog. If the report was laid out for A4 and the user
  // picked Letter, the cached pages no longer fit and are dropped; setupChanged_ makes CleanUpJob
  // drop the new ones as well once the job is over. This also runs for file jobs, as the dialog
  // works on the printer device's setup.
  if (!printerDevice_->GetPrinter()->GetPrinterSetup()->IsSamePaper(savedSetup_.get())) {
    setupChanged_ = true;
    ResetForNewPaper();
  }
}

void TppProducer::RunPrintJob(bool aBackground) {
  cancelDialog_ = CreateCancelDialog();
  cancelDialogForm_ = cancelDialog_ ? cancelDialog_->FormComponent() : nullptr;
  // Asks to be told when the dialog is freed, so that Notification can clear both pointers.
  // Without it the later steps could use a dialog that is gone.
  if (cancelDialogForm_) cancelDialogForm_->FreeNotification(this);
  if (TppDevice* device = JobDevice()) device->SetCancelDialog(cancelDialogForm_);
  DoOnCancelDialogCreate();
  if (cancelDialog_) {
    if (modalCancelDialog_) {
      PrintInModalCancelDialog();
    } else {
      cancelDialog_->Show();
      PrintToDevices();
    }
  } else if (aBackground) {
    // The background branch does not pass through EndJob, so the job is cleaned up here. The guard
    // runs only after the call below, which still reads its arguments from the print dialog that
    // CleanUpJob frees.
    const auto cleanUp = ScopeExit([this] { CleanUpJob(); });
    if (printDialog_)
      InternalPrintInBackground(printDialog_->GetPageRequest(), printDialog_->GetDeviceType(),
                                printDialog_->GetTextFileName(), printDialog_->GetArchiveFileName());
    else
      PrintInBackground();
  } else {
    PrintToDevices();
  }
}

void TppProducer::PrintInModalCancelDialog() {
  // The job runs inside the dialog's loop; its failure is carried out of the
  // loop to the caller instead of ending there.
  std::exception_ptr failure;
  cancelDialog_->SetOnStartPrinting([this, &failure](TObject*) {
    try {
      PrintToDevices();
    } catch (...) {
      failure = std::current_exception();
    }
  });
  cancelDialog_->ShowModalAndPrint();
  // The dialog may have been freed during its loop, in which case Notification has cleared the
  // pointer. The handler is removed because it refers to the local variable failure.
  if (cancelDialog_) cancelDialog_->SetOnStartPrinting(nullptr);
  if (failure) std::rethrow_exception(failure);
  // A dialog closed before the job started leaves a job to clean up.
  if (savedSetup_) CleanUpJob();
}

void TppProducer::StartSectionPrintJob(const TppPrinterSetup* aSetup, TppPrinterDevice*& aDevice) {
  if (deviceType_ != TppPrinterDevice::DeviceName() || !printing_ || !publisher_) return;
  // The device has no owner, so it belongs to the caller once it is stored in aDevice; until then
  // the unique_ptr frees it if a setup step raises. It is handed over before StartJob, so a device
  // whose start fails can still be freed by the caller. When the test above fails, aDevice is left
  // as it was.
  auto device = std::make_unique<TppPrinterDevice>(nullptr);
  device->SetExclusive(true);
  device->GetPrinter()->SetPrinterSetup(aSetup);
  device->SetPublisher(publisher_);
  aDevice = device.release();
  aDevice->StartJob();
}

void TppProducer::ResetForNewPaper() {
  // producing_ is off only for the length of the reset and comes back on even if a step raises.
  // When CleanUpJob calls this, it switches the flag off itself afterwards.
  producing_ = false;
  const auto again = ScopeExit([this] { producing_ = true; });
  publisher_->ResetCache();
  Reset();
}

IppPrintDialog* TppProducer::CreatePrintDialog() {
  if (!showPrintDialog_) return nullptr;
  auto* dialog = ppCreateDialog<IppPrintDialog>(ppPrintDialogClass, TppDialogOwner::Application, true);
  if (!dialog) return nullptr;
  TComponent* owner = GetOwner();
  // The dialog is told when the report sits on an owner that is open in a designer.
  dialog->SetDesignState(owner && owner->ComponentState().Contains(csDesigning) ? ppdsDesigning : 0);
  dialog->SetReport(this);
  dialog->SetDeviceType(deviceType_);
  dialog->SetPrinter(printerDevice_->GetPrinter());
  dialog->SetLanguageIndex(GetLanguageIndex());
  dialog->SetAllowPrintToArchive(allowPrintToArchive_);
  dialog->SetAllowPrintToFile(allowPrintToFile_);
  dialog->SetArchiveFileName(archiveFileName_);
  dialog->SetBackgroundPrintSettings(backgroundPrintSettings_.get());
  dialog->SetTextFileName(textFileName_);
  if (dialog->GetPageRequest()) dialog->GetPageRequest()->SetPageRequested(currentPage_);
  // Comes after the setters above, because it tells the dialog that its settings are complete.
  dialog->SettingsAssigned();
  return dialog;
}

IppCancelDialog* TppProducer::CreateCancelDialog() {
  // A background job gets no cancel dialog, which is what leads RunPrintJob to its background
  // branch.
  if (!showCancelDialog_ || backgroundPrintSettings_->GetActive()) return nullptr;
  auto* dialog = ppCreateDialog<IppCancelDialog>(ppCancelDialogClass, TppDialogOwner::None, true);
  if (!dialog) return nullptr;
  dialog->SetReport(this);
  dialog->SetLanguageIndex(GetLanguageIndex());
  dialog->SetOnCancel([this](TObject*) { Cancel(); });
  dialog->SetOnClosing([this](TObject*) {
    DoOnCancelDialogClose();
    // The device must not go on using a dialog that is closing.
    if (TppDevice* device = JobDevice()) device->SetCancelDialog(nullptr);
  });
  dialog->SetAllowCancel(true);
  return dialog;
}

TppDevice* TppProducer::CreateFileDevice(TClass aClass) {
  TClass fileClass = nullptr;
  std::string fileName;
  std::string fileDeviceType;
  // With a print dialog its choice alone decides, whatever class was passed in; without one the
  // class decides. A type of "Printer" with the dialog's file option on therefore makes a file
  // device of the dialog's type, while without a dialog it ends in nullptr. Archive classes are
  // kept out here because they take their name from archiveFileName_ in the next branch.
  if (printDialog_ ? printDialog_->GetPrintToFile()
                   : DescendsFrom<TppFileDevice>(aClass) && !DescendsFrom<TppArchiveDevice>(aClass)) {
    fileDeviceType = printDialog_ ? printDialog_->GetDeviceType() : deviceType_;
    fileClass = printDialog_ ? ppGetDeviceClass(fileDeviceType) : aClass;
    fileName = printDialog_ ? printDialog_->GetTextFileName() : textFileName_;
  } else if (printDialog_ ? printDialog_->GetPrintToArchive() : DescendsFrom<TppArchiveDevice>(aClass)) {
    fileDeviceType = "ArchiveFile";
    fileClass = ppGetDeviceClass(fileDeviceType);
    // Without a dialog the report's own archive class is kept, so a descendant of TppArchiveDevice
    // is not replaced by the one registered as "ArchiveFile".
    if (!printDialog_ && DescendsFrom<TppArchiveDevice>(aClass)) fileClass = aClass;
    fileName = printDialog_ ? printDialog_->GetArchiveFileName() : archiveFileName_;
  } else {
    return nullptr;
  }
  // A job asked for a file never goes to the printer instead.
  auto* device = ppCreateAs<TppDevice>(fileClass, this);
  if (!device)
    throw EFolianError("TppProducer.PrintToPrinter: No file device is registered for \"" + fileDeviceType + "\".");
  device->SetLanguageIndex(GetLanguageIndex());
  if (auto* textDevice = dynamic_cast<TppTextFileDevice*>(device)) {
    // Each saved field passes through SaveText (OnSaveText, evSaveText).
    textDevice->SetOnSaveText(
        [this](TppDevice*, TComponent*, std::string& aText) { SaveText(aText, nullptr); });
    textDevice->SetTextFileType(textFileType_);
  } else if (device->ClassType()->FindProperty("TextFileType")) {
    // Devices that do not descend from TppTextFileDevice but publish a property of this name are
    // set through it. PDFSettings below works the same way, so this code need not know the
    // device's class.
    SetOrdProp(device, "TextFileType", static_cast<Int64>(textFileType_));
  }
  if (device->ClassType()->FindProperty("PDFSettings")) SetObjectProp(device, "PDFSettings", pdfSettings_.get());
  if (auto* fileDevice = dynamic_cast<TppFileDevice*>(device)) fileDevice->SetFileName(fileName);
  else SetStrIfPublished(device, "FileName", fileName);
  if (printDialog_ && printDialog_->GetPageRequest()) device->AssignPageRequest(printDialog_->GetPageRequest());
  return device;
}

void TppProducer::PrintToDevices() {
  if (backgroundPrintSettings_->GetActive() && deviceType_ != cScreenDevice) {
    PrintInBackground();
    return;
  }
  try {
    StartJob();
    RequestPages();
  } catch (...) {
    // The job still ends on the devices and is cleaned up; the failure passes on.
    jobFailed_ = true;
    // EndJob reads jobFailed_ and leaves out OnPrintingComplete, though AfterPrint and the cleanup
    // still run. If EndJob raises in turn, its exception leaves this method in place of the first
    // one.
    const auto clear = ScopeExit([this] { jobFailed_ = false; });
    EndJob();
    throw;
  }
  EndJob();
}

void TppProducer::StartJob() {
  if (convertedFromPre40_) RunConversionNotice();
  ContinueStartJob();
}

void TppProducer::ContinueStartJob() {
  // Runs before the test of primed_, so a handler that calls Reset gets the publisher reset for
  // this very job. While primed_ stays set, a further job skips that reset.
  DoBeforePrint();
  if (!primed_ && !cancelled_) publisher_->Reset();
  primed_ = true;
  cancelled_ = false;
  // A device's file that fills up as its job starts (or ends, EndJob) fails
  // the report as one that fills up during the pages does.
  try {
    publisher_->StartJobs();
  } catch (const EWriteError& e) {
    throw EPrintError(GenerationFailureText(e));
  }
}

void TppProducer::RequestPages() { publisher_->RequestPages(); }

void TppProducer::EndJob() {
  // Read before the events run, so a handler that changes the device type cannot alter how this
  // job ends.
  const bool nonScreen = HasNonScreenDevice();
  std::exception_ptr failure;
  try {
    // A cancelled job raises the cancel event in place of ending the devices' jobs, which Cancel
    // has already stopped.
    if (cancelled_) DoOnCancel();
    else publisher_->EndJobs();
  } catch (const EWriteError& e) {
    failure = std::make_exception_ptr(EPrintError(GenerationFailureText(e)));
  } catch (...) {
    failure = std::current_exception();
  }
  // The screen's job ends when the preview closes.
  if (nonScreen) {
    // Each stage has its own try block, so a failing handler cannot keep the later stages from
    // running. Only the first failure is kept and raised at the end, since that one tells the
    // caller what went wrong.
    try {
      DoAfterPrint();
      // A failed job is never reported complete.
      if (!failure && !jobFailed_) DoOnPrintingComplete();
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
    try {
      CleanUpJob();
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
}

void TppProducer::CleanUpJob() {
  // The job's dialogs and devices are freed even when one of these steps
  // (which call into the report) raises; the failure passes on afterwards.
  std::exception_ptr failure;
  try {
    if (cancelDialog_) {
      // A dialog in its modal loop is ended through its result, which lets ShowModalAndPrint
      // return; a modeless one is just closed.
      if (cancelDialog_->GetModal() && cancelDialog_->IsModal()) cancelDialog_->SetModalResult(mrOk);
      else if (cancelDialog_->GetVisible()) cancelDialog_->Close();
    }
    if (setupChanged_) ResetForNewPaper();
    // With savePrinterSetup_ off, what the print dialog changed holds for this job only.
    if (!savePrinterSetup_ && savedSetup_) printerSetup_->Assign(savedSetup_.get());
  } catch (...) {
    failure = std::current_exception();
  }
  {
    TNameSpaceWriteLock lock;
    // The pointers are emptied before anything is freed, so code called during the frees finds no
    // job, and GetPrinter does not hand out the printer of a device that is going.
    IppPrintDialog* dialog = std::exchange(printDialog_, nullptr);
    std::unique_ptr<TppPrinterSetup> saved = std::move(savedSetup_);
    TppDevice* file = std::exchange(fileDevice_, nullptr);
    TppPrinterDevice* printer = std::exchange(printerDevice_, nullptr);
    if (cancelDialog_) {
      if (file) file->SetCancelDialog(nullptr);
      if (printer) printer->SetCancelDialog(nullptr);
    }
    // Each is freed even when freeing another raises.
    const auto freePrinter = ScopeExit([printer] { if (printer) printer->Free(); });
    const auto freeFile = ScopeExit([file] { if (file) file->Free(); });
    // The dialog goes first; the guards above then run in reverse order, the file device before
    // the printer device. The printer goes last because the dialog was given it.
    if (dialog) dialog->FormComponent()->Free();
  }
  producing_ = false;
  setupChanged_ = false;
  // Sent after the flags are cleared, so listeners see a producer that is no longer busy.
  SendEventNotify(this, evPreviewJobEnded, nullptr);
  if (failure) std::rethrow_exception(failure);
}

void TppProducer::Cancel() {
  // Only marks the run and tells the devices to stop. The job still runs through EndJob, which
  // sees the flag and raises the cancel event.
  cancelled_ = true;
  publisher_->CancelJobs();
}

void TppProducer::Reset() {
  // Ignored while printing_ is set, so a running job cannot lose its state halfway.
  if (printing_) return;
  primed_ = false;
  cancelled_ = false;
}

void TppProducer::PrintInBackground() {
  // No print dialog is involved here, so there is no page request and the report's own device type
  // and file names are used.
  InternalPrintInBackground(nullptr, deviceType_, textFileName_, archiveFileName_);
}

void TppProducer::InternalPrintInBackground(TppPageRequest* aPageRequest, const std::string& aDeviceType,
                                            const std::string& aTextFileName, const std::string& aArchiveFileName) {
  if (aDeviceType == cScreenDevice)
    throw EBackgroundPrintError("TppProducer.InternalPrintInBackground: Cannot print to the screen in the background.");
  ppBackgroundPrintManagerInstance()->Print(this, aPageRequest, aTextFileName, aArchiveFileName, aDeviceType);
}

void TppProducer::ProcessPageRequest(TObject* aPublisher, TppPageRequest* aPageRequest) {
  DoOnPageRequest(aPublisher, aPageRequest);
}

// Does not return normally: the devices' jobs are cancelled first, then the failure is raised as
// an EPrintError.
void TppProducer::HandleGenerationError(const Exception& E) {
  publisher_->CancelJobs();
  // A failure already wrapped further down passes on as it is.
  throw EPrintError(GenerationFailureText(E));
}

void TppProducer::ProcessMessages() {
  // A job with no input to handle (on a background worker) may still be
  // asked to stop.
  if (!cancelled_ && ppUserInterface().CancelRequested()) Cancel();
  // Stands after the cancel test, so a run with message handling switched off can still be
  // stopped.
  if (!enableProcessMessages_) return;
  // Through PumpMessages, which a report guards itself around.
  if (messagePump_.Due()) PumpMessages();
}

void TppProducer::PumpMessages() { ppUserInterface().ProcessMessages(); }

// ---- printer -----------------------------------------------------------------------------------------

TppPrinter* TppProducer::GetPrinter() {
  {
    // Once a private printer exists it is used ahead of the job device's and the shared one, on
    // whichever thread asks. The inner block gives the lock back before the other cases are tried.
    TCriticalSectionGuard guard(privatePrinterLock_);
    if (privatePrinter_) {
      privatePrinter_->SetPrinterSetup(printerSetup_.get());
      return privatePrinter_.get();
    }
  }
  if (printerDevice_) {
    TppPrinter* printer = printerDevice_->GetPrinter();
    // The setup is passed on at each request, so the printer follows changes made to printerSetup_
    // since the last call.
    printer->SetPrinterSetup(printerSetup_.get());
    return printer;
  }
  // The shared printer serves the main thread and background runs only;
  // any other thread measures on a printer of its own.
  if (ppIsSharedContext()) {
    TppPrinter* printer = ppGetPrinter();
    printer->SetPrinterSetup(printerSetup_.get());
    return printer;
  }
  TCriticalSectionGuard guard(privatePrinterLock_);
  // Tested again because the lock was released in between, and another thread may have made the
  // printer by now.
  if (!privatePrinter_) privatePrinter_ = std::make_unique<TppPrinter>();
  privatePrinter_->SetPrinterSetup(printerSetup_.get());
  return privatePrinter_.get();
}

// ---- streaming and versions ----------------------------------------------------------------------------

void TppProducer::DefineProperties(TFiler& aFiler) {
  TppRelative::DefineProperties(aFiler);
  // A producer that inherits from another one in an ancestor form does not write its version
  // again.
  const bool inherited = dynamic_cast<TppProducer*>(aFiler.Ancestor) != nullptr;
  aFiler.DefineProperty(
      "Version",
      [this](TReader& r) {
        version_ = r.ReadString();
        versionNo_ = ppVersionToInteger(version_);
      },
      [](TWriter& w) { w.WriteString(ppProducerVersion); }, !inherited);
  // Read only: without a writer the entry vanishes when the layout is saved next. An old
  // identifier is translated into a device name, dvArchive into "ArchiveFile" for example,
  // ignoring case; an unknown one leaves deviceType_ alone.
  aFiler.DefineProperty(
      "Device",
      [this](TReader& r) {
        const std::string id = r.ReadIdent();
        static const char* const ids[][2] = {
            {"dvScreen", "Screen"}, {"dvPrinter", "Printer"}, {"dvFile", "TextFile"}, {"dvArchive", "ArchiveFile"}};
        for (const auto& entry : ids)
          if (SameText(id, entry[0])) deviceType_ = entry[1];
      },
      nullptr, false);
}

void TppProducer::Loaded() {
  const Integer current = ppVersionToInteger(ppProducerVersion);
  if (versionNo_ >= current) {
    const size_t beta = version_.find("Beta Build");
    // "Beta Build" has 10 characters, so an offset of 11 skips them and the blank and lands on the
    // first digit of the build number. "Beta Build 7" gives 3999 and "Beta Build 3" gives 3998;
    // only the first digit counts, so "Beta Build 12" is read as 1. Both results count as before
    // 4.0 below.
    if (beta != std::string::npos && beta + 11 < version_.size()) {
      const char c = version_[beta + 11];
      const Integer digit = (c >= '0' && c <= '9') ? c - '0' : 0;
      versionNo_ = digit > 6 ? 3999 : 3998;
    }
  }
  convertedFromPre40_ = versionNo_ <= 3999;
  if (versionNo_ < current) {
    // Convert needs the version the layout was stored with, so it runs before versionNo_ is raised
    // to the current one.
    Convert(versionNo_);
    converted_ = true;
  }
  version_ = ppProducerVersion;
  versionNo_ = current;
  TppRelative::Loaded();
}

void TppProducer::Convert(Integer aVersionNo) {
  // The limit is inclusive: a Spanish layout of version 4210 switches to lgSpanishMexico, one of
  // 4211 stays as it is.
  if (aVersionNo <= 4210 && language_ == lgSpanish) SetLanguage(lgSpanishMexico);
  // Layouts below 7010 load with text search off; one stored as 7010 keeps its own setting.
  if (aVersionNo < 7010) textSearchSettings_->SetEnabled(false);
}

void TppProducer::Transfer(TComponent* aSource) {
  TppRelative::Transfer(aSource);
  auto* source = dynamic_cast<TppProducer*>(aSource);
  if (!source) return;
  // The fields are copied directly, not through the setters, so neither the printing_ guard nor
  // the device type and language checks apply.
  allowPrintToFile_ = source->allowPrintToFile_;
  allowPrintToArchive_ = source->allowPrintToArchive_;
  archiveFileName_ = source->archiveFileName_;
  converted_ = source->converted_;
  convertedFromPre40_ = source->convertedFromPre40_;
  deviceType_ = source->deviceType_;
  icon_->Assign(source->icon_.get());
  language_ = source->language_;
  modalCancelDialog_ = source->modalCancelDialog_;
  showCancelDialog_ = source->showCancelDialog_;
  showPrintDialog_ = source->showPrintDialog_;
  SetTag(source->GetTag());
  textFileName_ = source->textFileName_;
  textFileType_ = source->textFileType_;
  version_ = source->version_;
  versionNo_ = source->versionNo_;
  printerSetup_->AssignWithPaperSize(source->printerSetup_.get());
  textSearchSettings_->Assign(source->textSearchSettings_.get());
  backgroundPrintSettings_->Assign(source->backgroundPrintSettings_.get());
  // The handlers are copied as they are, so from here on both producers call the same code, with
  // themselves as the sender in most events.
  afterPrint_ = source->afterPrint_;
  beforePrint_ = source->beforePrint_;
  onCancel_ = source->onCancel_;
  onCancelDialogCreate_ = source->onCancelDialogCreate_;
  onCancelDialogClose_ = source->onCancelDialogClose_;
  onPageRequest_ = source->onPageRequest_;
  onAssignPreviewFormSettings_ = source->onAssignPreviewFormSettings_;
  onPreviewFormCreate_ = source->onPreviewFormCreate_;
  onPreviewFormClose_ = source->onPreviewFormClose_;
  onPrintDialogCreate_ = source->onPrintDialogCreate_;
  onPrintDialogClose_ = source->onPrintDialogClose_;
  onSaveText_ = source->onSaveText_;
  onPrintingComplete_ = source->onPrintingComplete_;
}
