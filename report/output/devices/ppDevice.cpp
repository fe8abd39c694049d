/*
 * Keeps the job state shared by the devices that consume pages, and a process-wide list of device
 * classes. RequestPages drives a run: it starts the jobs through the publisher, pages come back
 * through ReceivePage, and once that clears waitingForPage_ the jobs are ended through the
 * publisher. Event handlers and pumped messages can cancel the job or drop the publisher in the
 * middle, so the link is tested again after such calls. The registry is separate from the job
 * state and is reached under its own mutex.
 */
#include "report/output/devices/ppDevice.h"

#include <algorithm>
#include <mutex>

#include "platform/core/Conversions.h"
#include "platform/core/TextUtils.h"
#include "report/model/scripting/ppRTTI.h"
#include "report/model/ppUserInterface.h"
#include "report/model/types/ppUtilsStrings.h"
#include "report/output/pages/ppDrawCommand.h"
#include "report/output/pages/ppPage.h"
#include "report/output/printers/ppPrinterSetup.h"
#include "report/output/devices/ppPublisher.h"

FOLIAN_IMPLEMENT_CLASS(TppDevice, TppCommunicator, nullptr)
FOLIAN_IMPLEMENT_CLASS(TppRasterDevice, TppDevice, nullptr)

TppDevice::TppDevice(TComponent* aOwner)
    : TppCommunicator(aOwner), pageRequest_(std::make_unique<TppPageRequest>()) {}

// Defined here because the header only declares TppPageRequest, and unique_ptr needs the complete
// type to delete it.
TppDevice::~TppDevice() = default;

// A call made after the device joined a publisher is dropped without an error, so this and the
// group have to be set before SetPublisher.
void TppDevice::SetExclusive(bool aValue) {
  if (publisher_ || busy_) return;
  exclusive_ = aValue;
}

void TppDevice::SetExclusiveGroup(const std::string& aName) {
  if (publisher_ || busy_) return;
  exclusiveGroup_ = aName;
}

void TppDevice::SetActive(bool aValue) {
  if (busy_) return;
  active_ = aValue;
}

// There is no test for busy, so an idle device is marked cancelled and notified too. With busy_
// cleared, a following EndJob returns at once and OnEndJob does not fire for the cancelled job.
void TppDevice::CancelJob() {
  busy_ = false;
  cancelled_ = true;
  if (onCancelJob_) onCancelJob_(this);
}

bool TppDevice::RenderCommand(TppDrawCommand*) { return false; }

void TppDevice::RedrawCommand(TppDrawCommand*) {}

void TppDevice::EndJob() {
  if (!busy_) return;
  busy_ = false;
  waitingForPage_ = true;
  if (onEndJob_) onEndJob_(this);
}

// Both flags are set before the event and the listeners run, so handlers can read
// GetPageIsRequested and GetPageIsPreliminary for this page.
void TppDevice::ReceivePage(TppPage* aPage) {
  preliminary_ = false;
  requested_ = pageRequest_->IsRequested(aPage);
  // A calculation page is preliminary for every device; a page that is not final is so only where
  // FinalPagesOnly answers True.
  if (aPage->GetCalculation() || (!aPage->GetFinal() && FinalPagesOnly())) preliminary_ = true;
  if (onPageReceive_) onPageReceive_(this, aPage);

  TraParamList params;
  params.DeclareParam("Page", rkObjectRef);
  params.BindParamObject(0, aPage);
  SendEventNotify(this, evDeviceReceivePage, &params);

  // Waiting can only be switched off here, never on, and only by a final page that is not a
  // calculation page. It happens after the handlers, so they still see the device waiting.
  if (waitingForPage_ && aPage->GetFinal() && !aPage->GetCalculation())
    waitingForPage_ = !pageRequest_->IsLastRequested(aPage);
}

void TppDevice::Reset() {
  pageRequest_->Reset();
  cancelled_ = false;
  waitingForPage_ = true;
}

void TppDevice::StartJob() {
  if (busy_) return;
  busy_ = true;
  cancelled_ = false;
  if (onStartJob_) onStartJob_(this);
}

void TppDevice::SetPublisher(TppPublisher* aPublisher) {
  if (publisher_) publisher_->RemoveDevice(this);
  // The link already points to the new publisher when AddDevice runs. Passing nullptr just leaves
  // the old one.
  publisher_ = aPublisher;
  if (publisher_) publisher_->AddDevice(this);
  if (onSetPublisher_) onSetPublisher_(this);
}

void TppDevice::RequestPages() {
  if (!publisher_) return;
  // A handler that frees the report meanwhile (and with it the publisher)
  // is deferred until the request, the publisher's part included, is over.
  TppGenerationLock lock(dynamic_cast<IppPrintJobOwner*>(publisher_->Owner()));
  // Set again for each request, so that a flag left cleared by an earlier run cannot end this one
  // early.
  waitingForPage_ = true;
  // The job ends on every device once this one has what it asked for, also
  // when generation fails.
  auto endJobs = [this] {
    // While the device still waits, the jobs are left running. The publisher is tested again
    // because it may have been detached during the run.
    if (!waitingForPage_ && publisher_) publisher_->EndJobs();
  };
  try {
    publisher_->StartJobs();
    if (publisher_) publisher_->RequestPages();
  } catch (...) {
    endJobs();
    throw;
  }
  endJobs();
}

void TppDevice::DrawPage(TppPage* aPage) {
  // Only the starting point counts: a command at Left 210000 on paper 210000 wide is still drawn,
  // one at 210001 is not, and one that starts inside but runs over the edge is drawn. Without a
  // page definition nothing is left out.
  const TppPageDef* pageDef = aPage->GetPageDef();
  for (Integer i = 0; i < aPage->DrawCommandCount(); ++i) {
    TppDrawCommand* command = aPage->DrawCommands(i);
    // Commands that start outside the paper are left out.
    if (pageDef && (command->GetLeft() > pageDef->GetmmWidth() || command->GetTop() > pageDef->GetmmHeight()))
      continue;
    command->Draw(this);
  }
}

void TppDevice::AssignPageRequest(const TppPageRequest* aRequest) { pageRequest_->Assign(aRequest); }

void TppDevice::Notify(TppCommunicator* aCommunicator, TppNotifyOperation aOperation) {
  TppCommunicator::Notify(aCommunicator, aOperation);
  if (aOperation == noRemove && aCommunicator && aCommunicator == publisher_) {
    // The pointer is cleared directly, since SetPublisher(nullptr) would call RemoveDevice on an
    // object that is being freed.
    publisher_ = nullptr;
    if (onSetPublisher_) onSetPublisher_(this);
  }
}

void TppDevice::SetCancelDialog(TComponent* aDialog) {
  if (aDialog == cancelDialog_) return;
  // The old dialog's notification is withdrawn before the new one is asked for, so that only the
  // current dialog reports its destruction to Notification.
  if (cancelDialog_) cancelDialog_->RemoveFreeNotification(this);
  cancelDialog_ = aDialog;
  if (aDialog) aDialog->FreeNotification(this);
}

std::string TppDevice::GetProgressText() const {
  // The cast gives nullptr both when no dialog is set and when the component does not offer
  // IppCancelDialog.
  auto* dialog = dynamic_cast<IppCancelDialog*>(cancelDialog_);
  return dialog ? dialog->GetPrintProgress() : std::string();
}

Integer ppKnownPageCount(const TppPublisher* aPublisher, const TppPage& aPage) {
  if (!aPublisher) return aPage.GetAbsolutePageCount();
  if (aPublisher->GetReportCompleted()) return aPublisher->GetAbsolutePageCount();
  if (aPage.GetPassSetting() == psTwoPass && aPage.GetFinal()) return aPage.GetAbsolutePageCount();
  return 0;
}

std::string TppDevice::PageProgressText(const TppPage* aPage, const std::string& aDocumentName,
                                        const std::string& aTarget) const {
  if (!aPage) return ppLoadStr(kStrAccessingData);
  const bool complete = !publisher_ || publisher_->GetReportCompleted();
  if (GetPageIsPreliminary() && !complete) return GetProgressText();
  // The tags become %s: numbers go in as text.
  const std::string pageNo = std::to_string(aPage->GetAbsolutePageNo());
  const Integer count = ppKnownPageCount(publisher_, *aPage);
  // Arguments are matched by position, so a text for this string has to name page, count, document
  // and target in this order.
  if (count > 0) return ppLoadStrFormat(kStrPrintingPageOfCount, {pageNo, std::to_string(count), aDocumentName, aTarget});
  return ppLoadStrFormat(kStrPrintingPage, {pageNo, aDocumentName, aTarget});
}

void TppDevice::ShowProgress(const std::string& aText) {
  UpdateStatus(aText);
  auto* dialog = dynamic_cast<IppCancelDialog*>(cancelDialog_);
  // An unchanged text skips the message processing as well as the update.
  if (dialog && dialog->GetPrintProgress() != aText) {
    // The dialog is not touched after this call, because processing messages may free it.
    dialog->SetPrintProgress(aText);
    // The dialog shows the new text before the job goes on.
    if (auto* owner = publisher_ ? dynamic_cast<IppPrintJobOwner*>(publisher_->Owner()) : nullptr)
      owner->PumpMessages();
    else
      ppUserInterface().ProcessMessages();
  }
}

void TppDevice::Notification(TComponent* aComponent, TOperation aOperation) {
  TppCommunicator::Notification(aComponent, aOperation);
  if (aOperation == opRemove && aComponent && aComponent == cancelDialog_) cancelDialog_ = nullptr;
}

// ---- TppRasterDevice --------------------------------------------------------------------

TRect TppRasterDevice::CalcDrawCommandBounds(const TppDrawCommand*) const { return TRect{}; }

void TppRasterDevice::DrawBorder(const TppDrawCommand*, const TRect&) {}

// ---- device registry ------------------------------------------------------------------

namespace {
struct TDeviceEntry {
  TClass deviceClass;
  std::string name;
};

// The mutex guards entries, whose order is the order of registration.
struct TDeviceRegistry {
  std::mutex mutex;
  std::vector<TDeviceEntry> entries;
};

// Created on first use, so that device units may register while the program
// starts, whatever the order of their start-up.
TDeviceRegistry& Registry() {
  static TDeviceRegistry registry;
  return registry;
}

// The caller must hold the registry's mutex, also for as long as it uses the returned iterator.
std::vector<TDeviceEntry>::iterator FindEntry(std::vector<TDeviceEntry>& aEntries, TClass aClass) {
  return std::find_if(aEntries.begin(), aEntries.end(),
                      [aClass](const TDeviceEntry& e) { return e.deviceClass == aClass; });
}
}  // namespace

void ppRegisterDevice(TClass aClass, const std::string& aDeviceName) {
  if (!aClass) return;
  if (!aClass->InheritsFrom(TppDevice::StaticClass()))
    throw EFolianError(Format("ppRegisterDevice: %s is not a device class.", {aClass->ClassName()}));
  TDeviceRegistry& registry = Registry();
  std::lock_guard<std::mutex> guard(registry.mutex);
  // The first registration wins: registering the class again under another name leaves the old
  // name in place.
  if (FindEntry(registry.entries, aClass) != registry.entries.end()) return;
  RegisterClass(aClass);
  registry.entries.push_back({aClass, aDeviceName.empty() ? aClass->ClassName() : aDeviceName});
}

void ppUnRegisterDevice(TClass aClass) {
  if (!aClass) return;
  TDeviceRegistry& registry = Registry();
  std::lock_guard<std::mutex> guard(registry.mutex);
  // Runs even when the class is not in the list, so it also leaves the platform's registry if it
  // was registered there by other means.
  UnRegisterClass(aClass);
  auto it = FindEntry(registry.entries, aClass);
  if (it != registry.entries.end()) registry.entries.erase(it);
}

void ppGetDeviceClasses(TStrings& aList) {
  TDeviceRegistry& registry = Registry();
  std::lock_guard<std::mutex> guard(registry.mutex);
  aList.Clear();
  for (const TDeviceEntry& e : registry.entries) aList.AddObject(e.name, e.deviceClass);
}

TClass ppGetDeviceClass(const std::string& aName) {
  TDeviceRegistry& registry = Registry();
  std::lock_guard<std::mutex> guard(registry.mutex);
  // Names are not checked for duplicates when registering, so the class registered first answers
  // for a shared name; "printer" finds "Printer".
  for (const TDeviceEntry& e : registry.entries)
    if (SameText(e.name, aName)) return e.deviceClass;
  return nullptr;
}
