#pragma once
// Printing a report on a worker thread while the user goes on working.
//
// The producer hands a job to the process-wide TppBackgroundPrintManager,
// which snapshots it into a TppBackgroundPrintRequest: the report's layout
// as a template stream, its printer setup, page request, criteria, device
// and file names. The queue runs one worker (TppBackgroundPrintThread) at a
// time. On the worker, a TppBackgroundReportGenerator has a
// TppBackgroundContainerAdapter re-create the report: the owner class when
// it has no windows, otherwise a TppBackgroundContainer (windows live on the
// main thread only) holding a fresh report of the producer's class and
// name. The report is loaded from the snapshot and printed with every
// dialog off. The worker touches no window: it has a user interface of its
// own that records what would have been shown. Errors are recorded as
// messages and reported on the main thread when the worker ends.
//
// Lifetimes: the queue owns its requests and its threads. A request is freed
// when its thread has ended (a flush frees only the requests not yet
// started); a thread is freed by the queue once its end has been handled on
// the main thread and no wait for it is on the stack.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/Threads.h"
#include "platform/rtti/Component.h"
#include "report/model/ppComm.h"
#include "report/output/producer/ppProd.h"

class TMemoryStream;
class TppAutoSearchGroups;
class TppBackgroundReportGenerator;
class TppPageRequest;
class TppPrinterSetup;

FOLIAN_DECLARE_EXCEPTION(EBackgroundPrintTimeoutError, EBackgroundPrintError)

// The main thread waits for a worker's report container at most this long,
// in steps of cWaitStep milliseconds, handling messages between them.
inline constexpr Cardinal cBackgroundContainerTimeout = 10;  // seconds
inline constexpr Cardinal cBackgroundWaitStep = 250;         // milliseconds

// The event a worker signals once its report container exists: auto-reset,
// initially not signalled. Every instance opens the one process-wide event
// of the name "ppThreadSync".
class TppThreadSync {
 public:
  TppThreadSync();
  ~TppThreadSync();
  TppThreadSync(const TppThreadSync&) = delete;
  TppThreadSync& operator=(const TppThreadSync&) = delete;

  void SetEvent();
  void ResetEvent();
  TWaitResult WaitFor(Cardinal aTimeoutMs);
  static const char* EventName() { return "ppThreadSync"; }

 private:
  std::shared_ptr<TEvent> event_;
};

// The snapshot of one job, taken on the main thread when it is queued.
class TppBackgroundPrintRequest : public TObject {
 public:
  // Raises EBackgroundPrintError for a missing producer, an object that is
  // not a producer, a producer without an owner, and the device "Screen".
  TppBackgroundPrintRequest(TObject* aProducer, const std::string& aTextFileName,
                            const std::string& aArchiveFileName, const std::string& aDeviceType,
                            const TppPageRequest* aPageRequest);
  ~TppBackgroundPrintRequest() override;
  // Raises EBackgroundPrintError when aProducer's owner has windows (it is
  // not made again on the worker) and the report uses other components of
  // it, such as its pipelines.
  static void CheckReachable(TppProducer* aProducer);

  std::string ProducerName;
  // The class of the producer itself: a container standing in for an owner
  // with windows holds a fresh report of this class.
  TClass ProducerClass = nullptr;
  TClass OwnerClass = nullptr;
  std::string OwnerName;
  std::string DeviceType;
  std::string ArchiveFileName;
  std::string TextFileName;
  TppPageRequest* GetPageRequest() const { return pageRequest_.get(); }
  TppPrinterSetup* GetPrinterSetup() const { return printerSetup_.get(); }
  TMemoryStream* GetTemplateStream() const { return templateStream_.get(); }
  TppAutoSearchGroups* GetAutoSearchGroups() const { return autoSearchGroups_.get(); }

 private:
  std::unique_ptr<TppPageRequest> pageRequest_;
  std::unique_ptr<TppPrinterSetup> printerSetup_;
  std::unique_ptr<TMemoryStream> templateStream_;
  std::unique_ptr<TppAutoSearchGroups> autoSearchGroups_;
};

// What stands in on the worker for a report owner that has windows: a root
// component with no window, holding the re-created report.
class TppBackgroundContainer : public TComponent {
  FOLIAN_CLASS(TppBackgroundContainer, TComponent)

 public:
  explicit TppBackgroundContainer(TComponent* aOwner);
};

// True when aClass is a control (a form among them): such an owner is never
// created on a worker.
bool ppIsWindowedClass(TClass aClass);

// Re-creates the report of a request on the worker and prepares it to print
// there. Records its errors instead of raising them.
class TppBackgroundContainerAdapter : public TObject {
 public:
  explicit TppBackgroundContainerAdapter(TppBackgroundPrintRequest* aRequest);
  ~TppBackgroundContainerAdapter() override;

  bool GetErrorOccurred() const { return !errorMessage_.empty(); }
  const std::string& GetErrorMessage() const { return errorMessage_; }
  // The producer in the owner instance (not owned); nullptr without one.
  TppProducer* GetProducer() const { return producer_; }
  // The owner instance or the container standing in for it (owned).
  TComponent* GetOwnerInstance() const { return ownerInstance_; }
  TppPageRequest* GetPageRequest() const { return pageRequest_.get(); }
  TppPrinterSetup* GetPrinterSetup() const { return printerSetup_.get(); }

 protected:
  // Creates the owner instance (or the container) and finds the producer in
  // it; records what goes wrong.
  virtual void CreateContainer(TppBackgroundPrintRequest* aRequest);
  // The listener's events: BeforePrint and the container notice.
  void ProducerEvent(TppCommunicator* aSender, Integer aEventID);

 private:
  class TListener;
  void RecordError(const std::string& aMessage);
  void PrepareProducer(TppBackgroundPrintRequest* aRequest);
  void AssignPageRequestToDevices();
  void FreeOwnerInstance();

  std::string errorMessage_;
  TppProducer* producer_ = nullptr;
  TComponent* ownerInstance_ = nullptr;
  std::unique_ptr<TppPrinterSetup> printerSetup_;
  std::unique_ptr<TppPageRequest> pageRequest_;
  std::unique_ptr<TListener> listener_;
};

// Runs one request on the worker: the container, then the report's print.
class TppBackgroundReportGenerator : public TppCommunicator {
  FOLIAN_CLASS(TppBackgroundReportGenerator, TppCommunicator)

 public:
  explicit TppBackgroundReportGenerator(TComponent* aOwner = nullptr);
  // Cancels the producer's job when there is one and frees the container.
  ~TppBackgroundReportGenerator() override;

  void ProcessRequest(TppBackgroundPrintRequest* aRequest);

  bool GetErrorOccurred() const { return !errorMessage_.empty(); }
  const std::string& GetErrorMessage() const { return errorMessage_; }
  // A further error of the job: the first is kept, later ones are added on
  // their own lines, each once.
  void RecordError(const std::string& aMessage);
  TppBackgroundContainerAdapter* GetAdapter() const { return adapter_.get(); }

  // Fires once the container exists or could not be made.
  TNotifyEvent OnContainerCreated;

 private:
  std::unique_ptr<TppBackgroundContainerAdapter> adapter_;
  std::string errorMessage_;
};

class TppBackgroundPrintQueue;

// The worker. Created suspended by the queue, started by PrintInBackground
// on the main thread.
class TppBackgroundPrintThread : public TThread {
 public:
  explicit TppBackgroundPrintThread(TppBackgroundPrintQueue* aQueue);
  ~TppBackgroundPrintThread() override;

  // On the main thread: stores the request, starts the worker and waits
  // (handling messages) until its container exists, for at most
  // cBackgroundContainerTimeout seconds; a timeout is recorded as the
  // thread's error and the job goes on.
  void PrintInBackground(TppBackgroundPrintRequest* aRequest);
  // Asks a running job to stop (from the main thread).
  void CancelJob();

  // Read on the main thread once the worker has ended (or, for the timeout,
  // while it waits).
  bool GetErrorOccurred() const;
  std::string GetErrorMessage() const;
  bool GetContainerCreated() const { return containerCreated_.load(); }
  bool GetPrinting() const { return printing_.load(); }
  // A stop was asked for; the worker's producer takes it at its next look
  // for input.
  bool GetCancelRequested() const { return cancelRequested_.load(); }
  TppBackgroundPrintRequest* GetRequest() const { return request_; }
  // The main thread has handled the worker's end (its OnTerminate returned):
  // from then on the thread object may go.
  bool GetEndHandled() const { return endHandled_; }
  void SetEndHandled() { endHandled_ = true; }

 protected:
  void Execute() override;

 private:
  void ContainerCreated(TObject* aSender);
  void RecordError(const std::string& aMessage);

  TppBackgroundPrintQueue* queue_;
  TppBackgroundPrintRequest* request_ = nullptr;
  mutable std::mutex lock_;
  std::string errorMessage_;
  std::atomic<bool> containerCreated_{false};
  std::atomic<bool> printing_{false};
  std::atomic<bool> cancelRequested_{false};
  bool endHandled_ = false;  // main thread only
  std::unique_ptr<TppThreadSync> threadSync_;
};

using TppBackgroundThreadEvent = std::function<void(TppBackgroundPrintThread* aThread)>;

// The requests and the one worker that runs the first of them.
class TppBackgroundPrintQueue : public TObject {
 public:
  TppBackgroundPrintQueue();
  // Flushes the queue and waits for a running worker to end.
  ~TppBackgroundPrintQueue() override;

  // Appends aRequest (owned from now on) and starts it when it is the only
  // one; a nil request only records an error.
  void Add(TppBackgroundPrintRequest* aRequest);
  // Cancels the running job and frees the requests not yet started; the
  // running one is freed when its worker ends.
  void Flush();
  Integer GetRequestCount() const;
  // The running worker; nullptr when idle.
  TppBackgroundPrintThread* GetCurrentThread() const { return currentThread_; }
  // Waits (on the main thread, serving the worker's calls) until no worker
  // runs; the requests behind a flush are gone, others keep starting.
  void WaitForIdle();

  bool GetErrorOccurred() const { return !errorMessage_.empty(); }
  const std::string& GetErrorMessage() const { return errorMessage_; }
  // Forgets the error once it has been reported.
  void ClearError() { errorMessage_.clear(); }
  void RecordError(const std::string& aMessage);

  TThreadPriority ThreadPriority = tpLowest;
  // The manager's handler of a worker's end (on the main thread).
  TppBackgroundThreadEvent OnTerminateThread;
  // Fires after a worker's end has been handled here.
  TppBackgroundThreadEvent OnThreadTerminated;

  // The worker's end, on the main thread: the finished request goes, the
  // worker's error becomes the queue's, the next request starts.
  void ThreadTerminated(TppBackgroundPrintThread* aThread);

 private:
  void StartNextRequest();
  // StartNextRequest; a request whose worker cannot start is dropped and
  // the error raised again.
  void StartNextRequestOrDrop();
  // Frees the workers whose end was handled, unless a wait is on the stack.
  void FreeFinishedThreads();

  mutable TCriticalSection lock_;
  std::string errorMessage_;
  Integer waits_ = 0;
  std::vector<std::unique_ptr<TppBackgroundPrintRequest>> requests_;
  TppBackgroundPrintThread* currentThread_ = nullptr;
  std::vector<std::unique_ptr<TppBackgroundPrintThread>> threads_;
  std::vector<TppBackgroundPrintThread*> finished_;
};

using TppBackgroundExceptionEvent = std::function<void(TObject* Sender, const Exception& E)>;

// Takes jobs from producers and reports the ends of their workers.
class TppBackgroundPrintManager : public TObject {
 public:
  TppBackgroundPrintManager();
  ~TppBackgroundPrintManager() override;

  // Queues a job of aProducer (a report). Raises EBackgroundPrintError for
  // a producer that is not a report; a request that cannot be made flushes
  // the queue and is reported as an error.
  void Print(TObject* aProducer, const TppPageRequest* aPageRequest, const std::string& aTextFileName,
             const std::string& aArchiveFileName, const std::string& aDeviceType);
  void Flush();
  Integer RequestCount() const;
  TppBackgroundPrintQueue* GetQueue() const { return queue_.get(); }
  // Flushes and waits until no worker runs.
  void Shutdown();

  TThreadPriority GetThreadPriority() const { return queue_->ThreadPriority; }
  void SetThreadPriority(TThreadPriority aValue) { queue_->ThreadPriority = aValue; }

  // A worker's error; without a handler it is shown in a warning box.
  TppBackgroundExceptionEvent OnException;
  TNotifyEvent OnThreadTerminated;
  TNotifyEvent OnAllThreadsTerminated;

  // A worker's end (on the main thread).
  void PrintingThreadTerminateEvent(TThread* aSender);

 private:
  void ReportError(const std::string& aMessage);

  mutable TCriticalSection lock_;
  std::unique_ptr<TppBackgroundPrintQueue> queue_;
};

// The process's manager, made on first use (on the main thread).
TppBackgroundPrintManager* ppBackgroundPrintManagerInstance();
// Flushes and frees the manager, waiting for its worker to end; the program
// calls it before it closes.
void ppBackgroundPrintShutdown();
