#pragma once
// TppDevice: anything that consumes pages (the preview's screen device, the
// printer device, the file devices, the PDF writer). The base keeps what all
// of them share: the device's own page request, the job state (busy,
// cancelled, waiting for pages), the link to a publisher, exclusive device
// groups, a status text and hooks for the device's owner, and the operations
// the publisher broadcasts. TppRasterDevice is the parent of the screen and
// printer devices.
//
// The device registry maps the names a report's DeviceType holds ("Screen",
// "Printer" ...) to device classes. A device class states its name with a
// static DeviceName(); a class that declares none inherits its parent's, and
// the base's empty answer stands for the class name.
#include <memory>
#include <string>
#include <type_traits>

#include "platform/graphics/Graphics.h"
#include "platform/rtti/StringLists.h"
#include "report/model/ppComm.h"
#include "report/output/pages/ppDrawCommand.h"

class TppPage;
class TppPageRequest;
class TppPublisher;

// OnPageReceive(Sender, aPage)
using TppPageEvent = TEventOf<void(TObject* Sender, TppPage* aPage)>;

class TppDevice : public TppCommunicator, public IppDrawTarget {
  FOLIAN_CLASS(TppDevice, TppCommunicator)

 public:
  explicit TppDevice(TComponent* aOwner);
  // Frees the page request; the communicator's destruction then tells the
  // publisher, which drops the device.
  ~TppDevice() override;

  // The registry key of the class (a class operation). Empty here: the
  // registry then files the class under its class name.
  static std::string DeviceName() { return {}; }

  // ---- virtual operations -------------------------------------------------------------
  // Stored only while the device has no publisher and is not busy.
  virtual void SetExclusive(bool aValue);
  virtual void SetExclusiveGroup(const std::string& aName);
  virtual void UpdateStatus(const std::string& aText) { status_ = aText; }
  // Busy False, Cancelled True, then OnCancelJob.
  virtual void CancelJob();
  // Draws one command; the base draws nothing and answers False.
  bool RenderCommand(TppDrawCommand* aCommand) override;
  // Redraws a command whose text changed; nothing here.
  void RedrawCommand(TppDrawCommand* aCommand) override;
  // Only while busy: Busy False, WaitingForPage True, then OnEndJob.
  virtual void EndJob();
  // True: pages that are not Final are only preliminary for this device.
  virtual bool FinalPagesOnly() const { return true; }
  // Whether the device shows pages on screen (the preview's device).
  virtual bool ShowsOnScreen() const { return false; }
  // Records whether aPage is requested and whether it is preliminary, tells
  // OnPageReceive and the listeners of event 98, and stops waiting once the
  // page completes the device's request. Kinds draw or write the page when it
  // is requested and not preliminary.
  virtual void ReceivePage(TppPage* aPage);
  // Resets the page request; Cancelled False, WaitingForPage True.
  virtual void Reset();
  // Only while idle: Busy True, Cancelled False, then OnStartJob.
  virtual void StartJob();

  // ---- operations -----------------------------------------------------------------------
  // Leaves the current publisher, joins aPublisher (when not nullptr), then
  // calls OnSetPublisher. The same publisher again moves the device to the end
  // of the publisher's list.
  void SetPublisher(TppPublisher* aPublisher);
  TppPublisher* GetPublisher() const { return publisher_; }
  // Starts the job on all the publisher's devices and has the publisher
  // collect and serve the requests; afterwards (also when an exception
  // passes) ends the job on all devices once this device stopped waiting.
  // Nothing without a publisher.
  void RequestPages();
  // Draws every command of aPage that starts on the paper (Left within the
  // page definition's width, Top within its height), in order.
  void DrawPage(TppPage* aPage);
  // The device's request copies aRequest.
  void AssignPageRequest(const TppPageRequest* aRequest);
  // Forgets a publisher that is being freed (then OnSetPublisher).
  void Notify(TppCommunicator* aCommunicator, TppNotifyOperation aOperation) override;
  // Forgets a cancel dialog that is being freed.
  void Notification(TComponent* aComponent, TOperation aOperation) override;

  // ---- state --------------------------------------------------------------------------------
  bool GetActive() const { return active_; }
  // Ignored while the device is busy.
  void SetActive(bool aValue);
  bool GetBusy() const { return busy_; }
  bool GetCancelled() const { return cancelled_; }
  // The job's cancel dialog (set and cleared by the producer; never
  // dereferenced here). Forgotten when the dialog is freed.
  TComponent* GetCancelDialog() const { return cancelDialog_; }
  void SetCancelDialog(TComponent* aDialog);
  // The page last received is only preliminary for this device.
  bool GetPageIsPreliminary() const { return preliminary_; }
  // The page last received is one the device's request asks for.
  bool GetPageIsRequested() const { return requested_; }
  Integer GetLanguageIndex() const { return languageIndex_; }
  void SetLanguageIndex(Integer aValue) { languageIndex_ = aValue; }
  TppPageRequest* GetPageRequest() const { return pageRequest_.get(); }
  bool GetExclusive() const { return exclusive_; }
  const std::string& GetExclusiveGroup() const { return exclusiveGroup_; }
  const std::string& GetStatus() const { return status_; }
  bool GetWaitingForPage() const { return waitingForPage_; }
  void SetWaitingForPage(bool aValue) { waitingForPage_ = aValue; }

  // The cancel dialog's current progress text (empty without a dialog).
  std::string GetProgressText() const;
  // The progress text of aPage going to aTarget (a printer's or a file's
  // name) for the report aDocumentName: "Accessing data..." without a page;
  // the cancel dialog's current text for a preliminary page while the report
  // is not complete; "Printing page X of Y ..." once the page count is
  // known for certain (ppKnownPageCount), "Printing page X ..." before.
  std::string PageProgressText(const TppPage* aPage, const std::string& aDocumentName,
                               const std::string& aTarget) const;
  // aText becomes the status and, when it differs from the cancel dialog's
  // progress text, that text; pending messages are then processed, so a
  // Cancel click may end the job before this returns.
  void ShowProgress(const std::string& aText);

  // ---- hooks for the owner ------------------------------------------------------------------
  const TNotifyEvent& GetOnCancelJob() const { return onCancelJob_; }
  void SetOnCancelJob(const TNotifyEvent& v) { onCancelJob_ = v; }
  // Called when the publisher collects requests, so that the owner can update
  // the device's page request first.
  const TNotifyEvent& GetOnPageRequest() const { return onPageRequest_; }
  void SetOnPageRequest(const TNotifyEvent& v) { onPageRequest_ = v; }
  const TppPageEvent& GetOnPageReceive() const { return onPageReceive_; }
  void SetOnPageReceive(const TppPageEvent& v) { onPageReceive_ = v; }
  const TNotifyEvent& GetOnStartJob() const { return onStartJob_; }
  void SetOnStartJob(const TNotifyEvent& v) { onStartJob_ = v; }
  const TNotifyEvent& GetOnEndJob() const { return onEndJob_; }
  void SetOnEndJob(const TNotifyEvent& v) { onEndJob_ = v; }
  // Called after the publisher link changed.
  const TNotifyEvent& GetOnSetPublisher() const { return onSetPublisher_; }
  void SetOnSetPublisher(const TNotifyEvent& v) { onSetPublisher_ = v; }

 private:
  bool active_ = true;
  bool busy_ = false;
  bool cancelled_ = false;
  TComponent* cancelDialog_ = nullptr;
  bool preliminary_ = false;
  bool requested_ = false;
  Integer languageIndex_ = 0;
  TNotifyEvent onCancelJob_;
  TNotifyEvent onPageRequest_;
  TppPageEvent onPageReceive_;
  TNotifyEvent onStartJob_;
  TNotifyEvent onEndJob_;
  TNotifyEvent onSetPublisher_;
  std::unique_ptr<TppPageRequest> pageRequest_;
  TppPublisher* publisher_ = nullptr;
  bool exclusive_ = false;
  std::string exclusiveGroup_;
  std::string status_;
  bool waitingForPage_ = true;
};

// The parent of the devices that draw pages as pixels: the printer, the
// screen and the PDF writer's rasteriser. A command of a kind the device
// does not draw (rich text, barcodes) draws itself on the canvas of a device
// that shows the page as the screen does (GetCanvas, not nullptr), within
// CalcDrawCommandBounds, with DrawBorder for its border; the printer device
// answers nullptr here and offers its own printer and canvas.
class TppRasterDevice : public TppDevice {
  FOLIAN_CLASS(TppRasterDevice, TppDevice)

 public:
  using TppDevice::TppDevice;

  virtual TCanvas* GetCanvas() const { return nullptr; }
  // The command's rectangle on GetCanvas(), in its pixels.
  virtual TRect CalcDrawCommandBounds(const TppDrawCommand* aCommand) const;
  // The command's border around aRect on GetCanvas().
  virtual void DrawBorder(const TppDrawCommand* aCommand, const TRect& aRect);
};

// The number of pages of the run when it is known for certain, else 0. It is
// known once the publisher has published the page that ends the report (the
// last page, or the one the report's page limit made last): the count is
// then the publisher's, which a page generated again without the count
// known cannot lower. It is also known for a final page of a two-pass
// report, since the second pass only runs after the first counted every
// page, whatever pages were asked for. Without a publisher pages are taken
// as complete, with the count they carry.
Integer ppKnownPageCount(const TppPublisher* aPublisher, const TppPage& aPage);

// ---- device registry ------------------------------------------------------------------
// The registered classes in registration order, each under its device name.
// Device units register their class when the program starts and remove it at
// the end. Safe from any thread.

// Lists aClass under aDeviceName (its class name when empty) and registers it
// with the platform's class registry, so that streamed devices can be created
// by name. Nothing for nullptr or a class already listed; a class that is not
// a device raises EFolianError.
void ppRegisterDevice(TClass aClass, const std::string& aDeviceName);
// Registers device class D under D::DeviceName().
template <class D>
void ppRegisterDevice() {
  static_assert(std::is_base_of_v<TppDevice, D>, "not a device class");
  ppRegisterDevice(D::StaticClass(), D::DeviceName());
}
// Takes aClass off the list and out of the platform's class registry.
// Nothing for nullptr.
void ppUnRegisterDevice(TClass aClass);
// Replaces aList's lines by one line per registered class, in registration order: the
// device name, with the class (TClass) as the line's object.
void ppGetDeviceClasses(TStrings& aList);
// The class whose device name matches aName without regard to letter case;
// nullptr when none.
TClass ppGetDeviceClass(const std::string& aName);
