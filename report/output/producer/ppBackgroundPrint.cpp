/*
 * Prints reports on a worker thread, one job at a time. The manager checks a report and freezes it
 * into a request: layout stream, printer setup, page request, search values, and the names and
 * classes needed to build it again. The queue owns requests and workers, starts a worker when its
 * first request arrives, and starts the next one when a worker's end is handled. The worker
 * rebuilds the report through a generator and an adapter while the caller's thread waits, pumping
 * messages, until that container exists, the worker finishes or a timeout passes. Errors climb
 * from adapter to generator, worker and queue, and the manager tells them. Worker ends are handled
 * through CheckSynchronize when the queue is drained, which is why draining belongs to the main
 * thread.
 */
#include "report/output/producer/ppBackgroundPrint.h"

#include <algorithm>
#include <map>
#include <set>

#include "platform/core/ScopeGuard.h"
#include "platform/io/Streams.h"
#include "report/model/ppASField.h"
#include "report/model/ppDB.h"
#include "report/model/ppUserInterface.h"
#include "report/model/settings/ppBackgroundPrintSettings.h"
#include "report/model/types/ppUtils.h"
#include "report/output/producer/ppBackgroundRTTI.h"
#include "report/output/devices/ppDevice.h"
#include "report/output/devices/ppPublisher.h"
#include "report/output/pages/ppPage.h"
#include "report/output/printers/ppPrinterSetup.h"

namespace {

constexpr const char* cScreenDeviceName = "Screen";

// aClass or one of its ancestors is named aName (for the window classes,
// which the engine does not include).
bool ClassDescendsFrom(TClass aClass, const char* aName) {
  // Starts with the class itself, so a class named aName counts as its own descendant; a null
  // class skips the loop and answers false.
  for (TClass c = aClass; c; c = c->ClassParent())
    if (c->ClassName() == aName) return true;
  return false;
}

// aObject is a report the background printer can print.
bool PrintsInBackground(const TObject* aObject) {
  // The cast of nullptr is nullptr, so a null object answers false without a check of its own.
  const auto* producer = dynamic_cast<const TppProducer*>(aObject);
  return producer && producer->CanPrintInBackground();
}

// The process-wide events by name, alive while an instance holds them.
std::shared_ptr<TEvent> OpenNamedEvent(const std::string& aName) {
  // The map holds weak references: the last TppThreadSync that lets go destroys the event, and the
  // next one to open the name gets a fresh event instead of an old signal.
  static std::mutex lock;
  static std::map<std::string, std::weak_ptr<TEvent>> events;
  std::lock_guard guard(lock);
  // For a name not seen before, operator[] inserts an empty weak_ptr, so a new name and an expired
  // event both arrive at the creation below.
  std::shared_ptr<TEvent> event = events[aName].lock();
  if (!event) {
    event = std::make_shared<TEvent>(false, false);
    events[aName] = event;
  }
  return event;
}

// aComponent and every component it writes into a stream with it, down
// its children.
void CollectLayout(TComponent* aComponent, TComponent* aRoot, std::set<const TObject*>& aLayout) {
  // The insertion doubles as the visited test: a component reached twice is not walked again,
  // which also ends the recursion if children form a cycle.
  if (!aLayout.insert(aComponent).second) return;
  aComponent->GetChildren([&](TComponent* aChild) { CollectLayout(aChild, aRoot, aLayout); }, aRoot);
}

// The first component of aOwner outside aLayout that aObject (a component of
// the layout, or an object it holds) refers to through a published
// property; nullptr when there is none.
TComponent* ReferenceOutside(const TObject* aObject, const TComponent* aOwner, const std::set<const TObject*>& aLayout,
                             int aDepth = 0) {
  // Held objects are followed down to depth 4, counting the starting component as 0. No visited
  // set is kept here, so this limit is what ends the search when held objects refer to each other.
  if (!aObject || aDepth > 4) return nullptr;
  // The pipelines a report and its components read are linked to them (and
  // streamed by name).
  if (const auto* communicator = dynamic_cast<const TppCommunicator*>(aObject)) {
    for (Integer i = 0; i < communicator->GetNotifyLinkCount(); ++i) {
      TppCommunicator* link = communicator->GetNotifyLink(i);
      // A linked component counts when it has the report's owner; a data pipeline counts whoever
      // owns it.
      if (link && !aLayout.count(link) &&
          (link->Owner() == aOwner || dynamic_cast<TppDataPipeline*>(link)))
        return link;
    }
  }
  for (const TPropInfo* prop : aObject->ClassType()->Properties()) {
    // Properties without type information, of a non-class kind or without an object getter cannot
    // hold a reference that could be read here.
    if (!prop->PropType || prop->PropType->Kind != tkClass || !prop->GetObj) continue;
    TObject* value = prop->GetObj(aObject);
    // What lies in the layout travels in the template stream, so a reference to it still resolves
    // on the worker.
    if (!value || aLayout.count(value)) continue;
    if (auto* component = dynamic_cast<TComponent*>(value)) {
      // A component with another owner is neither reported nor searched further; pipelines with
      // other owners are caught through the notify links above.
      if (component->Owner() == aOwner) return component;
      continue;
    }
    // A value that is no component is a part of its holder, so its own published properties are
    // searched one level deeper.
    if (TComponent* found = ReferenceOutside(value, aOwner, aLayout, aDepth + 1)) return found;
  }
  return nullptr;
}

// Adds aMessage to aErrors on a line of its own, unless a line of aErrors
// already says it.
void AddErrorLine(std::string& aErrors, const std::string& aMessage) {
  if (aMessage.empty()) return;
  if (aErrors.empty()) {
    aErrors = aMessage;
    return;
  }
  // Compares whole lines, not substrings. With aErrors "ab\r\nc" and aMessage "b", the lines "ab"
  // and "c" both differ and "b" is appended; with aMessage "c", the second pass starts at 4,
  // matches and returns.
  for (size_t start = 0;;) {
    const size_t end = aErrors.find("\r\n", start);
    const size_t stop = end == std::string::npos ? aErrors.size() : end;
    if (aErrors.compare(start, stop - start, aMessage) == 0) return;
    if (end == std::string::npos) break;
    // Steps over both characters of the line break.
    start = end + 2;
  }
  aErrors += "\r\n" + aMessage;
}

// Rethrows the stored exception to pick its text by type, which lets a catch (...) block turn
// whatever it caught into a message.
std::string ExceptionText(const std::exception_ptr& aFailure) {
  try {
    std::rethrow_exception(aFailure);
  } catch (const Exception& e) {
    return e.Message();
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "Unknown error";
  }
}

}  // namespace

// The user interface of the worker: no window, no input, no dialog. What the
// job would have shown becomes the job's error, reported when it ends; a
// flush asks the job to stop through it.
class TppBackgroundUserInterface : public TppUserInterface {
 public:
  explicit TppBackgroundUserInterface(TppBackgroundPrintThread* aThread) : thread_(aThread) {}
  // Set after construction because the interface must be in place before the generator is built.
  // Execute sets it back to nullptr before the generator is freed.
  void SetGenerator(TppBackgroundReportGenerator* aGenerator) { generator_ = aGenerator; }

  bool CancelRequested() override { return thread_->GetCancelRequested(); }
  void ShowMessage(const std::string& aText, TMsgDlgType) override {
    if (generator_) generator_->RecordError(aText);
  }

 private:
  TppBackgroundPrintThread* thread_;
  TppBackgroundReportGenerator* generator_ = nullptr;
};

// ---- TppThreadSync ------------------------------------------------------------------------------

TppThreadSync::TppThreadSync() : event_(OpenNamedEvent(EventName())) {}
TppThreadSync::~TppThreadSync() = default;
// Instances that open the same event name share one event, so a signal set through one of them can
// be seen by a wait on another.
void TppThreadSync::SetEvent() { event_->SetEvent(); }
void TppThreadSync::ResetEvent() { event_->ResetEvent(); }
TWaitResult TppThreadSync::WaitFor(Cardinal aTimeoutMs) { return event_->WaitFor(aTimeoutMs); }

// ---- TppBackgroundPrintRequest -------------------------------------------------------------------

TppBackgroundPrintRequest::TppBackgroundPrintRequest(TObject* aProducer, const std::string& aTextFileName,
                                                     const std::string& aArchiveFileName,
                                                     const std::string& aDeviceType,
                                                     const TppPageRequest* aPageRequest) {
  // The checks come before anything is captured, so a refused producer leaves no half-filled
  // request behind.
  if (!aProducer)
    throw EBackgroundPrintError("TppBackgroundPrintRequest.Create: Producer cannot be nil for background printing.");
  auto* producer = dynamic_cast<TppProducer*>(aProducer);
  if (!producer)
    throw EBackgroundPrintError(
        "TppBackgroundPrintRequest.Create: Object passed as producer is not a TppProducer but rather a " +
        aProducer->ClassName());
  TComponent* owner = producer->GetOwner();
  if (!owner)
    throw EBackgroundPrintError(
        "TppBackgroundPrintRequest.Create: Owner of producer cannot be nil for background printing.");
  if (aDeviceType == cScreenDeviceName)
    throw EBackgroundPrintError(
        "TppBackgroundPrintRequest.Create: The producer's device cannot be a screen device for background "
        "printing.");
  // The manager has already asked this for its own jobs; asking again covers a request that is
  // constructed directly.
  CheckReachable(producer);
  ProducerName = producer->GetName();
  ProducerClass = producer->ClassType();
  DeviceType = aDeviceType;
  OwnerClass = owner->ClassType();
  OwnerName = owner->GetName();
  // A page request exists even when the caller passed none, so the adapter can assign from it
  // without a null check.
  pageRequest_ = std::make_unique<TppPageRequest>();
  if (aPageRequest) pageRequest_->Assign(aPageRequest);
  printerSetup_ = std::make_unique<TppPrinterSetup>();
  // The job works on its own copy of the settings: a later change to the report's setup does not
  // reach a job that is still queued.
  printerSetup_->Assign(producer->GetPrinterSetup());
  ArchiveFileName = aArchiveFileName;
  TextFileName = aTextFileName;
  templateStream_ = std::make_unique<TMemoryStream>();
  // The layout is written out now, on the caller's thread, so the worker reads this stream and
  // does not touch the live report.
  TppReportTemplateRTTI::SaveToStream(producer, templateStream_.get());
  autoSearchGroups_ = std::make_unique<TppAutoSearchGroups>(nullptr);
  TppAutoSearchRTTI::GetAutoSearchFields(producer, autoSearchGroups_.get());
}

TppBackgroundPrintRequest::~TppBackgroundPrintRequest() = default;

// Returns quietly when the report can be printed apart from its owner and raises
// EBackgroundPrintError naming the first outside component found. A null producer, a missing owner
// or an owner without windows passes at once.
void TppBackgroundPrintRequest::CheckReachable(TppProducer* aProducer) {
  TComponent* owner = aProducer ? aProducer->GetOwner() : nullptr;
  // An owner with windows is not made again on the worker, only the report
  // is: what the report uses of its owner besides would be missing there,
  // and the job would print something else than asked.
  if (!owner || !ppIsWindowedClass(owner->ClassType())) return;
  std::set<const TObject*> layout;
  CollectLayout(aProducer, owner, layout);
  for (const TObject* part : layout)
    if (TComponent* outside = ReferenceOutside(part, owner, layout)) {
      // A pipeline found through a link may have no owner; the message then names the report's
      // owner instead.
      const TComponent* holder = outside->Owner() ? outside->Owner() : owner;
      throw EBackgroundPrintError("TppBackgroundPrintRequest.Create: " + aProducer->GetName() + " uses " +
                                  outside->GetName() + " of " + holder->GetName() +
                                  ", which cannot be printed in the background.");
    }
}

// ---- TppBackgroundContainer ----------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TppBackgroundContainer, TComponent, nullptr)

TppBackgroundContainer::TppBackgroundContainer(TComponent* aOwner) : TComponent(aOwner) {}

// Decides in CheckReachable whether outside references matter, and in CreateContainer whether the
// owner is built again. Both must use the same test, or a report could pass the check and then
// lack what it uses.
bool ppIsWindowedClass(TClass aClass) { return ClassDescendsFrom(aClass, "TControl"); }

// ---- TppBackgroundContainerAdapter ---------------------------------------------------------------

// Hears the re-created producer's events for the adapter.
class TppBackgroundContainerAdapter::TListener : public TppCommunicator {
 public:
  explicit TListener(TppBackgroundContainerAdapter* aAdapter) : TppCommunicator(nullptr), adapter_(aAdapter) {
    // Subscribes to just the two events that ProducerEvent acts on.
    SetEventSet(TppEventSet{evBeforePrint, evBackgroundContainer});
  }
  void EventNotify(TppCommunicator* aCommunicator, Integer aEventID, TraParamList* aParams) override {
    TppCommunicator::EventNotify(aCommunicator, aEventID, aParams);
    adapter_->ProducerEvent(aCommunicator, aEventID);
  }

 private:
  TppBackgroundContainerAdapter* adapter_;
};

// Does not raise for a report that cannot be built or prepared: the reason is recorded and
// GetProducer answers nullptr, so the caller has to look at GetErrorOccurred.
TppBackgroundContainerAdapter::TppBackgroundContainerAdapter(TppBackgroundPrintRequest* aRequest)
    : printerSetup_(std::make_unique<TppPrinterSetup>()), pageRequest_(std::make_unique<TppPageRequest>()) {
  // Held while the container is created, named and loaded. The failure path calls
  // FreeOwnerInstance, which takes the lock again on this thread, so it has to be re-entrant.
  TNameSpaceWriteLock nameSpace;
  CreateContainer(aRequest);
  if (!producer_) return;
  try {
    PrepareProducer(aRequest);
  } catch (...) {
    // A report that cannot take the job does not print it; why is told.
    RecordError(ExceptionText(std::current_exception()));
    // The listener goes before the report it listens to, the same order as in the destructor.
    listener_.reset();
    FreeOwnerInstance();
  }
}

TppBackgroundContainerAdapter::~TppBackgroundContainerAdapter() {
  listener_.reset();
  FreeOwnerInstance();
}

void TppBackgroundContainerAdapter::RecordError(const std::string& aMessage) {
  // Keeps the first error only, because what fails afterwards is usually a consequence of it. The
  // generator, worker and queue collect several lines instead.
  if (errorMessage_.empty()) errorMessage_ = aMessage;
}

void TppBackgroundContainerAdapter::FreeOwnerInstance() {
  // Cleared before the instance that owns the report is freed; ProducerEvent tests this pointer
  // and ignores events once it is null.
  producer_ = nullptr;
  if (!ownerInstance_) return;
  TNameSpaceWriteLock nameSpace;
  TComponent* instance = ownerInstance_;
  // Cleared before Free, so a second call finds nothing left to free.
  ownerInstance_ = nullptr;
  instance->Free();
}

// Leaves producer_ set only on full success. On failure it records the reason and returns, and the
// constructor then skips the preparation.
void TppBackgroundContainerAdapter::CreateContainer(TppBackgroundPrintRequest* aRequest) {
  static const std::string where = "TppBackgroundContainerAdapter.CreateContainer: ";
  if (!aRequest) {
    RecordError(where + "Request cannot be nil.");
    return;
  }
  if (!aRequest->OwnerClass) {
    RecordError(where + "Request.OwnerClass cannot be nil.");
    return;
  }
  TComponent* instance = nullptr;
  std::string failure;
  try {
    if (ppIsWindowedClass(aRequest->OwnerClass)) {
      // Windows belong to the main thread: a container without one holds a
      // fresh report of the producer's class and name instead.
      auto container = std::make_unique<TppBackgroundContainer>(nullptr);
      // The container takes the owner's name in place of the window that is not built.
      container->SetName(aRequest->OwnerName);
      if (aRequest->ProducerClass) {
        // The container is passed as owner, so the report is freed with it and FindComponent can
        // find it there once it is named.
        TPersistent* created = aRequest->ProducerClass->Create(container.get());
        if (auto* component = dynamic_cast<TComponent*>(created))
          component->SetName(aRequest->ProducerName);
        else
          delete created;
      }
      instance = container.release();
    } else {
      // An owner without windows is built whole by its own class, so its constructor has to bring
      // along a component with the producer's name for the lookup below.
      TPersistent* created = aRequest->OwnerClass->Create(nullptr);
      instance = dynamic_cast<TComponent*>(created);
      if (!instance) delete created;
    }
  } catch (const Exception& e) {
    failure = std::string(e.ClassName()) + ": " + e.Message();
  } catch (const std::exception& e) {
    failure = std::string("Exception: ") + e.what();
  }
  if (!failure.empty()) {
    RecordError(failure);
    if (instance) instance->Free();
    return;
  }
  if (!instance) {
    RecordError(where + "Cannot create container: " + aRequest->OwnerClass->ClassName());
    return;
  }
  // Stored before the lookups, so the destructor frees the instance even when the producer is not
  // found in it.
  ownerInstance_ = instance;
  TComponent* found = instance->FindComponent(aRequest->ProducerName);
  if (!found) {
    RecordError(where + "Cannot find producer in owner: " + aRequest->ProducerName);
    return;
  }
  auto* producer = dynamic_cast<TppProducer*>(found);
  if (!producer) {
    RecordError(where + "Component found for " + aRequest->ProducerName + " is not a TppProducer: " +
                found->ClassName());
    return;
  }
  producer_ = producer;
}

void TppBackgroundContainerAdapter::PrepareProducer(TppBackgroundPrintRequest* aRequest) {
  // Loading comes first: whatever the layout sets for file names, device or dialogs is then
  // replaced by the values of this job.
  TppReportTemplateRTTI::LoadFromStream(producer_, aRequest->GetTemplateStream());
  TppAutoSearchRTTI::SetAutoSearchFields(producer_, aRequest->GetAutoSearchGroups());
  pageRequest_->Assign(aRequest->GetPageRequest());
  printerSetup_->Assign(aRequest->GetPrinterSetup());
  listener_ = std::make_unique<TListener>(this);
  // Registered before printing starts, because the page request reaches the devices only through
  // the events heard here.
  producer_->AddEventNotify(listener_.get());
  producer_->SetArchiveFileName(aRequest->ArchiveFileName);
  producer_->SetDeviceType(aRequest->DeviceType);
  producer_->SetEnableProcessMessages(false);
  producer_->SetPrinterSetup(printerSetup_.get());
  // The three dialogs are switched off because nobody can answer them on the worker.
  producer_->SetShowAutoSearchDialog(false);
  producer_->SetShowCancelDialog(false);
  producer_->SetShowPrintDialog(false);
  producer_->SetTextFileName(aRequest->TextFileName);
}

// Does nothing without a producer or publisher. It runs from the events rather than from
// PrepareProducer, so it acts on the devices the publisher has at that moment.
void TppBackgroundContainerAdapter::AssignPageRequestToDevices() {
  TppPublisher* publisher = producer_ ? producer_->GetPublisher() : nullptr;
  if (!publisher) return;
  for (Integer i = 0; i < publisher->GetDeviceCount(); ++i)
    if (TppDevice* device = publisher->GetDevice(i)) device->AssignPageRequest(pageRequest_.get());
}

void TppBackgroundContainerAdapter::ProducerEvent(TppCommunicator* aSender, Integer aEventID) {
  if (!producer_ || aSender != producer_) return;
  if (aEventID == evBeforePrint) {
    AssignPageRequestToDevices();
  } else if (aEventID == evBackgroundContainer && PrintsInBackground(aSender)) {
    // On this event the job's printer setup is assigned once more, followed by the page request
    // for the devices.
    producer_->SetPrinterSetup(printerSetup_.get());
    AssignPageRequestToDevices();
  }
}

// ---- TppBackgroundReportGenerator ----------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TppBackgroundReportGenerator, TppCommunicator, nullptr)

TppBackgroundReportGenerator::TppBackgroundReportGenerator(TComponent* aOwner) : TppCommunicator(aOwner) {}

TppBackgroundReportGenerator::~TppBackgroundReportGenerator() {
  // A report still printing is cancelled before the adapter frees it.
  if (adapter_ && adapter_->GetProducer() && adapter_->GetProducer()->GetPrinting()) {
    try {
      adapter_->GetProducer()->Cancel();
    } catch (...) {
      // The job goes with its report either way.
    }
  }
  adapter_.reset();
}

void TppBackgroundReportGenerator::RecordError(const std::string& aMessage) {
  AddErrorLine(errorMessage_, aMessage);
}

// Builds the container if there is none yet, lets the waiting thread go, then prints. Failures
// while printing are recorded; a failure to build is recorded or, if it is raised, passes on to
// Execute.
void TppBackgroundReportGenerator::ProcessRequest(TppBackgroundPrintRequest* aRequest) {
  {
    // The main thread stops waiting once the container exists or could not
    // be made, whatever happens on the way.
    const auto created = ScopeExit([this] {
      // Runs when the inner block is left, by success, recorded failure or exception. The block
      // closes before Print, so the waiting thread is not held for the length of the job.
      if (OnContainerCreated) OnContainerCreated(this);
    });
    if (!adapter_) {
      try {
        adapter_ = std::make_unique<TppBackgroundContainerAdapter>(aRequest);
      } catch (const EBackgroundPrintError&) {
        adapter_.reset();
        throw;
      }
      if (adapter_->GetErrorOccurred()) {
        RecordError(adapter_->GetErrorMessage());
        // Without an adapter the producer below is nullptr and the method returns, leaving the
        // recorded error as the result.
        adapter_.reset();
      }
    }
  }
  TppProducer* producer = adapter_ ? adapter_->GetProducer() : nullptr;
  if (!producer) return;
  // The job must not go to the background again.
  producer->GetBackgroundPrintSettings()->SetEnabled(false);
  producer->GetBackgroundPrintSettings()->SetActive(false);
  try {
    producer->Print();
  } catch (const EAbort&) {
    // A job that was asked to stop ends without a message.
  } catch (...) {
    // The cause follows the heading on a line of its own, for example "...Cannot Generate Report"
    // and then the exception's message.
    RecordError("TppBackgroundReportGenerator.ProcessRequest: Cannot Generate Report\r\n" +
                ExceptionText(std::current_exception()));
  }
}

// ---- TppBackgroundPrintThread --------------------------------------------------------------------

TppBackgroundPrintThread::TppBackgroundPrintThread(TppBackgroundPrintQueue* aQueue)
    : TThread(true), queue_(aQueue), threadSync_(std::make_unique<TppThreadSync>()) {}

// The thread is created suspended, so one that was never resumed has nothing to wait for and
// returns at once.
TppBackgroundPrintThread::~TppBackgroundPrintThread() {
  // A started worker is waited for: it uses this object to the end.
  if (GetSuspended()) return;
  Terminate();
  try {
    WaitFor();
  } catch (...) {
    // What the main thread ran for the worker meanwhile has been handled.
  }
}

bool TppBackgroundPrintThread::GetErrorOccurred() const {
  // The message is written by both the worker and the waiting thread, so reads take the lock too.
  std::lock_guard guard(lock_);
  return !errorMessage_.empty();
}

std::string TppBackgroundPrintThread::GetErrorMessage() const {
  std::lock_guard guard(lock_);
  return errorMessage_;
}

void TppBackgroundPrintThread::RecordError(const std::string& aMessage) {
  std::lock_guard guard(lock_);
  AddErrorLine(errorMessage_, aMessage);
}

void TppBackgroundPrintThread::CancelJob() {
  // Set before Terminate. The running job sees this flag through CancelRequested, and the queue
  // reads it to leave the job's errors unreported; Terminate stops a worker that has not begun its
  // job.
  cancelRequested_.store(true);
  Terminate();
}

void TppBackgroundPrintThread::ContainerCreated(TObject*) {
  // Runs on the worker. The flag is set before the signal, so a thread woken by the event already
  // finds it true.
  containerCreated_.store(true);
  threadSync_->SetEvent();
}

void TppBackgroundPrintThread::PrintInBackground(TppBackgroundPrintRequest* aRequest) {
  containerCreated_.store(false);
  // Must be set before Resume, because Execute reads it on the other thread.
  request_ = aRequest;
  // A signal left from an earlier worker must not end this wait.
  threadSync_->ResetEvent();
  Resume();
  // Counts the waits that make up the timeout in seconds. With a step of 50 ms and a timeout of 60
  // s this would be 60 * (1000 / 50) = 1200. The division is integral, so the step should divide
  // 1000 and must not exceed it.
  const Cardinal steps = cBackgroundContainerTimeout * (1000 / cBackgroundWaitStep);
  bool signalled = false;
  for (Cardinal i = 0; i < steps; ++i) {
    signalled = threadSync_->WaitFor(cBackgroundWaitStep) == wrSignaled;
    // The flags are checked beside the event: a worker that ends before it has made a container
    // must end this wait as well.
    if (signalled || GetContainerCreated() || GetFinished()) break;
    // Keeps the application responsive between the short waits. Handlers run here can re-enter the
    // queue, which is why StartNextRequest counts its waits.
    ppUserInterface().ProcessMessages();
    if (GetContainerCreated() || GetFinished()) break;
  }
  // Only the wait is given up; the worker runs on. The message stays with the worker, and the
  // queue passes it on when the worker ends, unless the job was cancelled.
  if (!signalled && !GetContainerCreated() && !GetFinished()) {
    threadSync_->ResetEvent();
    RecordError("TppBackgroundPrintThread.PrintInBackground: " + std::to_string(cBackgroundContainerTimeout) +
                " second timeout exceeded for background printing thread to create report container");
  }
}

void TppBackgroundPrintThread::Execute() {
  TppBackgroundUserInterface ui(this);
  TppUserInterfaceScope scope(ui);
  // A worker cancelled before it began leaves without a signal; the waiting thread notices through
  // GetFinished.
  if (GetTerminated()) return;
  try {
    auto generator = std::make_unique<TppBackgroundReportGenerator>();
    generator->OnContainerCreated = [this](TObject* aSender) { ContainerCreated(aSender); };
    ui.SetGenerator(generator.get());
    printing_.store(true);
    ppIncBackgroundPrintCount();
    // Declared right after the count goes up, so every way out of the block brings it down again.
    const auto counted = ScopeExit([this] {
      ppDecBackgroundPrintCount();
      printing_.store(false);
    });
    try {
      if (!GetTerminated()) generator->ProcessRequest(request_);
    } catch (...) {
      generator->RecordError(ExceptionText(std::current_exception()));
    }
    // Copied before the generator is freed, since its text goes with it.
    if (generator->GetErrorOccurred()) RecordError(generator->GetErrorMessage());
    // Freeing the generator can still cancel a report, and a message shown during that must not
    // reach a generator being destroyed.
    ui.SetGenerator(nullptr);
    generator.reset();
  } catch (...) {
    // Nothing leaves the worker unreported.
    RecordError(ExceptionText(std::current_exception()));
  }
  // A container that was never made still ends the main thread's wait.
  if (!GetContainerCreated()) threadSync_->SetEvent();
}

// ---- TppBackgroundPrintQueue ---------------------------------------------------------------------

TppBackgroundPrintQueue::TppBackgroundPrintQueue() = default;

TppBackgroundPrintQueue::~TppBackgroundPrintQueue() {
  // With both callbacks gone, workers that end during the drain go straight to ThreadTerminated
  // and no longer to the object that owns the queue.
  OnThreadTerminated = nullptr;
  OnTerminateThread = nullptr;
  try {
    Flush();
    WaitForIdle();
  } catch (...) {
    // Freeing goes on.
  }
  // The order matters: finished_ points into threads_, and destroying a started worker waits for
  // it while it may still read its request, so the requests go last.
  finished_.clear();
  threads_.clear();
  requests_.clear();
}

void TppBackgroundPrintQueue::RecordError(const std::string& aMessage) {
  // Add and ThreadTerminated call this while holding the lock, so it has to be re-entrant.
  TCriticalSectionGuard guard(lock_);
  AddErrorLine(errorMessage_, aMessage);
}

Integer TppBackgroundPrintQueue::GetRequestCount() const {
  TCriticalSectionGuard guard(lock_);
  return static_cast<Integer>(requests_.size());
}

void TppBackgroundPrintQueue::Add(TppBackgroundPrintRequest* aRequest) {
  TCriticalSectionGuard guard(lock_);
  if (!aRequest) {
    RecordError("TppBackgroundPrintQueue.Add: The background print request may not be nil.");
    return;
  }
  // The queue owns the request from here on.
  requests_.emplace_back(aRequest);
  FreeFinishedThreads();
  // Starts a worker only for a request that is alone in the queue. A second or third one just
  // waits, and ThreadTerminated starts it when its turn comes.
  if (requests_.size() == 1) StartNextRequestOrDrop();
}

void TppBackgroundPrintQueue::StartNextRequestOrDrop() {
  try {
    StartNextRequest();
  } catch (...) {
    // A request whose worker cannot start is dropped, so that the queue
    // does not stall behind it.
    if (currentThread_ && currentThread_->GetSuspended()) {
      // A worker still suspended has never read the request, so both can go at once. A worker that
      // did start keeps its place and its request until its end is handled.
      TppBackgroundPrintThread* failed = currentThread_;
      currentThread_ = nullptr;
      threads_.erase(std::remove_if(threads_.begin(), threads_.end(),
                                    [failed](const auto& t) { return t.get() == failed; }),
                     threads_.end());
    }
    if (!currentThread_ && !requests_.empty()) requests_.erase(requests_.begin());
    // Passed on after the cleanup: the caller of Add receives it, while ThreadTerminated records
    // it.
    throw;
  }
}

void TppBackgroundPrintQueue::StartNextRequest() {
  if (requests_.empty()) {
    currentThread_ = nullptr;
    return;
  }
  auto thread = std::make_unique<TppBackgroundPrintThread>(this);
  thread->SetPriority(ThreadPriority);
  thread->SetOnTerminate([this](TThread* aThread) {
    auto* ended = dynamic_cast<TppBackgroundPrintThread*>(aThread);
    // Marks the end as handled only when the handler is left, even by an exception. Until then
    // FreeFinishedThreads keeps the worker alive.
    const auto handled = ScopeExit([ended] {
      if (ended) ended->SetEndHandled();
    });
    // A handler set here replaces the queue's own step, so it has to call ThreadTerminated itself
    // or the next request never starts.
    if (OnTerminateThread)
      OnTerminateThread(ended);
    else
      ThreadTerminated(ended);
  });
  // Set before the wait below, since the worker can end, and its end be handled, while that wait
  // pumps messages.
  currentThread_ = thread.get();
  threads_.push_back(std::move(thread));
  // A counter rather than a flag: a worker's end handled during one wait can start the next worker
  // and wait again further up the stack. Nothing is freed until the outermost wait is over.
  ++waits_;
  const auto waited = ScopeExit([this] { --waits_; });
  currentThread_->PrintInBackground(requests_.front().get());
}

void TppBackgroundPrintQueue::ThreadTerminated(TppBackgroundPrintThread* aThread) {
  TCriticalSectionGuard guard(lock_);
  if (!aThread) return;
  // Frees workers that ended earlier. This one stays, because its end is still being handled.
  FreeFinishedThreads();
  finished_.push_back(aThread);
  if (aThread == currentThread_) currentThread_ = nullptr;
  // The request of the worker goes now that nothing reads it any more.
  const auto ran = std::find_if(requests_.begin(), requests_.end(),
                                [aThread](const auto& r) { return r.get() == aThread->GetRequest(); });
  if (ran != requests_.end()) requests_.erase(ran);
  // A job that was asked to stop is not reported as failing.
  if (aThread->GetErrorOccurred() && !aThread->GetCancelRequested()) RecordError(aThread->GetErrorMessage());
  if (!currentThread_) {
    try {
      StartNextRequestOrDrop();
    } catch (...) {
      // Recorded instead of raised, because this runs inside the end handler of a worker.
      RecordError(ExceptionText(std::current_exception()));
    }
  }
  if (OnThreadTerminated) OnThreadTerminated(aThread);
}

void TppBackgroundPrintQueue::Flush() {
  TCriticalSectionGuard guard(lock_);
  // Stays nullptr when no worker is current, and then every request is dropped.
  TppBackgroundPrintRequest* running = nullptr;
  if (currentThread_) {
    running = currentThread_->GetRequest();
    if (!currentThread_->GetTerminated() && !currentThread_->GetFinished()) currentThread_->CancelJob();
  }
  // The running request stays until its worker has ended: the worker may
  // still read it.
  requests_.erase(std::remove_if(requests_.begin(), requests_.end(),
                                 [running](const auto& r) { return r.get() != running; }),
                  requests_.end());
}

void TppBackgroundPrintQueue::WaitForIdle() {
  // The loop has to run on the main thread: CheckSynchronize carries out there what workers hand
  // over, including the end handler that clears currentThread_. That handler may start a next
  // request, so the loop goes on until none is left.
  AssertMainThread("Waiting for the background print worker");
  while (currentThread_) CheckSynchronize(50);
  FreeFinishedThreads();
}

void TppBackgroundPrintQueue::FreeFinishedThreads() {
  // PrintInBackground may still be on the stack, running on a worker that has meanwhile ended;
  // freeing it now would destroy the object under that call.
  if (waits_ > 0) return;
  // Not while a worker's end is being handled further up the stack: the
  // worker waits for that handler to return.
  std::vector<TppBackgroundPrintThread*> done;
  // Pointers leave finished_ before the workers are destroyed, so the list does not keep one that
  // is gone.
  std::erase_if(finished_, [&done](TppBackgroundPrintThread* t) {
    if (!t->GetEndHandled()) return false;
    done.push_back(t);
    return true;
  });
  std::erase_if(threads_, [&done](const auto& t) {
    return std::find(done.begin(), done.end(), t.get()) != done.end();
  });
}

// ---- TppBackgroundPrintManager -------------------------------------------------------------------

TppBackgroundPrintManager::TppBackgroundPrintManager() : queue_(std::make_unique<TppBackgroundPrintQueue>()) {
  // Routes the end of a worker through the manager, which hands it on to ThreadTerminated and then
  // tells the errors.
  queue_->OnTerminateThread = [this](TppBackgroundPrintThread* aThread) { PrintingThreadTerminateEvent(aThread); };
}

TppBackgroundPrintManager::~TppBackgroundPrintManager() {
  try {
    Shutdown();
  } catch (...) {
    // Freeing goes on.
  }
  queue_.reset();
}

// An unsupported report raises an exception; one that is refused later is told through ReportError
// and the call returns normally.
void TppBackgroundPrintManager::Print(TObject* aProducer, const TppPageRequest* aPageRequest,
                                      const std::string& aTextFileName, const std::string& aArchiveFileName,
                                      const std::string& aDeviceType) {
  TCriticalSectionGuard guard(lock_);
  if (!aProducer || !PrintsInBackground(aProducer))
    throw EBackgroundPrintError("TppBackgroundPrintManager.Print: Background printing not supported for " +
                                (aProducer ? aProducer->ClassName() : std::string("nil")));
  // A report that cannot print apart from its window is refused: the user
  // hears why, and the jobs under way go on.
  try {
    // Asked ahead of the constructor, which checks it again: a refusal there would take the path
    // below that flushes the queue.
    TppBackgroundPrintRequest::CheckReachable(dynamic_cast<TppProducer*>(aProducer));
  } catch (const EBackgroundPrintError& e) {
    ReportError(e.Message());
    return;
  }
  std::unique_ptr<TppBackgroundPrintRequest> request;
  try {
    request = std::make_unique<TppBackgroundPrintRequest>(aProducer, aTextFileName, aArchiveFileName, aDeviceType,
                                                          aPageRequest);
  } catch (const EBackgroundPrintError& e) {
    // Here the waiting jobs are dropped and the running one is asked to stop, unlike the refusal
    // above.
    Flush();
    // The job is not taken; the user hears why.
    ReportError(e.Message());
    return;
  }
  // Ownership passes to the queue. The call returns after the worker's container is made or given
  // up when this job starts at once, and promptly when it has to queue.
  queue_->Add(request.release());
}

void TppBackgroundPrintManager::Flush() {
  TCriticalSectionGuard guard(lock_);
  queue_->Flush();
}

Integer TppBackgroundPrintManager::RequestCount() const { return queue_->GetRequestCount(); }

void TppBackgroundPrintManager::Shutdown() {
  if (!queue_) return;
  // Flushing first leaves at most the running job to wait for.
  Flush();
  queue_->WaitForIdle();
}

void TppBackgroundPrintManager::ReportError(const std::string& aMessage) {
  // A handler takes the place of the message box, so an error is told one way or the other and not
  // both.
  if (OnException) {
    OnException(this, EBackgroundPrintError(aMessage));
    return;
  }
  ppUserInterface().ShowMessage(aMessage, mtWarning);
}

void TppBackgroundPrintManager::PrintingThreadTerminateEvent(TThread* aSender) {
  auto* thread = dynamic_cast<TppBackgroundPrintThread*>(aSender);
  if (!thread)
    queue_->RecordError(
        "TppBackgroundPrintManager.PrintingThreadTerminateEvent: Sender of thread OnTerminate is not a "
        "TppBackgroundPrintThread");
  else
    queue_->ThreadTerminated(thread);
  if (queue_->GetErrorOccurred()) {
    // Copied and cleared before it is told, because the handler or message may let another
    // worker's end be handled, which would tell the same text again.
    const std::string message = queue_->GetErrorMessage();
    // Each error is told once.
    queue_->ClearError();
    ReportError(message);
  }
  if (OnThreadTerminated) OnThreadTerminated(this);
  // ThreadTerminated has already removed the ended worker's request and may have started the next,
  // so a count of zero means that no job is running or waiting.
  if (queue_->GetRequestCount() == 0 && OnAllThreadsTerminated) OnAllThreadsTerminated(this);
}

// ---- the process's manager -----------------------------------------------------------------------

namespace {
std::unique_ptr<TppBackgroundPrintManager>& ManagerInstance() {
  static std::unique_ptr<TppBackgroundPrintManager> instance;
  return instance;
}
}  // namespace

TppBackgroundPrintManager* ppBackgroundPrintManagerInstance() {
  auto& instance = ManagerInstance();
  // Built on first use, and built anew if it is asked for after ppBackgroundPrintShutdown.
  if (!instance) instance = std::make_unique<TppBackgroundPrintManager>();
  return instance.get();
}

// Destroying the manager flushes the queue and waits for the running worker, so this belongs on
// the main thread, while what that job uses still exists.
void ppBackgroundPrintShutdown() { ManagerInstance().reset(); }
