#pragma once
// TppProducer: the part of every report that runs a print job. It owns the
// report's print settings, its printer setup and its publisher, picks the
// device of the job (the preview's screen device, the printer device, a file
// device), shows the print, preview and cancel dialogs that the dialog
// registry supplies, runs the job over the publisher's devices, cleans up
// and fires the print events.
//
// Page generation is the report's: the publisher asks the producer for pages
// through ProcessPageRequest, which a report overrides to generate and hand
// its pages to the publisher (PublishPage); Reset and HandleGenerationError
// are extended there as well. Here ProcessPageRequest only fires
// OnPageRequest.
//
// A job to the printer or a file:
//   Print -> PrintToPrinter: printer device, print dialog, file device or
//   printer, cancel dialog -> PrintToDevices: StartJob, RequestPages, EndJob
//   -> CleanUpJob: dialogs and devices freed, the printer setup of before
//   the job restored (unless SavePrinterSetup), event evPreviewJobEnded.
// A failure anywhere in the job passes on to the caller, never as success:
// the job is still ended on the devices and cleaned up, and OnPrintingComplete
// does not fire.
#include <memory>
#include <string>

#include "platform/core/Threads.h"
#include "report/model/ppMessagePump.h"
#include "report/model/ppRelatv.h"
#include "report/model/types/ppTypes.h"
#include "report/output/devices/ppPublisher.h"

class TIcon;
class TppBackgroundPrintSettings;
class IppCancelDialog;
class IppPreviewer;
class IppPrintDialog;
class TppDevice;
class TppEmail;
class TppEmailSettings;
class TppPage;
class TppPageDef;
class TppPageRequest;
class TppPDFSettings;
class TppPreviewFormSettings;
class TppPrinter;
class TppPrinterDevice;
class TppPrinterSetup;
class TppTextSearchSettings;
class TTimer;

// A job for the background that cannot run there.
FOLIAN_DECLARE_EXCEPTION(EBackgroundPrintError, EFolianError)

// OnSaveText(Sender, var Text)
using TppSaveTextEvent = TEventOf<void(TObject* Sender, std::string& aText)>;

// The layout version this program writes, and the version notice of layouts
// older than 4.0.
inline constexpr const char* ppProducerVersion = "10.09";
inline constexpr const char* ppConversionNotice = "This report will be converted to 4.0 format before printing.";

// TppGenerationLock (ppPublisher.h) holds a producer's generation lock for a
// scope (see TppProducer::AcquireGenerationLock).
class TppProducer : public TppRelative, public IppPrintJobOwner {
  FOLIAN_CLASS(TppProducer, TppRelative)

 public:
  explicit TppProducer(TComponent* aOwner);
  // Frees an open preview form and the cancel dialog, then the owned objects.
  ~TppProducer() override;
  // Forgets a cancel dialog that is being freed (by application code while
  // the job runs, too).
  void Notification(TComponent* aComponent, TOperation aOperation) override;

  // ---- virtual operations -------------------------------------------------------------
  // A text-file device saves a record: DoOnSaveText.
  virtual void SaveText(std::string& aText, TppPage* aPage);
  // The three steps of a job on the publisher's devices.
  virtual void StartJob();
  virtual void RequestPages();
  virtual void EndJob();
  virtual void SetEnableProcessMessages(bool aValue) { enableProcessMessages_ = aValue; }
  // BroadcastAfterPrint, then AfterPrint.
  virtual void DoAfterPrint();
  // BeforePrint only (the generation run broadcasts evBeforePrint).
  virtual void DoBeforePrint();
  // Reset, evCancel, then OnCancel.
  virtual void DoOnCancel();
  virtual void DoOnCancelDialogCreate();
  virtual void DoOnCancelDialogClose();
  // A job device has joined the publisher.
  virtual void DeviceCreated(TppDevice* /*aDevice*/) {}
  // OnPageRequest, then evPageRequest.
  virtual void DoOnPageRequest(TObject* aPublisher, TppPageRequest* aPageRequest);
  virtual void DoOnAssignPreviewFormSettings();
  // The preview form gets LanguageIndex; OnPreviewFormCreate; evPreviewFormCreate.
  virtual void DoOnPreviewFormCreate();
  // Cancel while Printing; OnPreviewFormClose; evPreviewFormClose.
  virtual void DoOnPreviewFormClose();
  virtual void DoOnPrintDialogCreate();
  virtual void DoOnPrintDialogClose();
  virtual void DoOnPrintingComplete();
  // OnSaveText, then evSaveText with the parameter "Text" bound to aText.
  virtual void DoOnSaveText(std::string& aText, TppPage* aPage);
  // True when DeviceType names a device class other than the screen's.
  virtual bool HasNonScreenDevice() const;
  // True for a report, which the background printer re-creates from its
  // layout and prints apart (TppCustomReport); False here.
  virtual bool CanPrintInBackground() const { return false; }
  // The text-search settings reload their texts.
  virtual void LanguageChanged();
  virtual void PrinterSetupChanged() {}
  virtual void PageLayoutChanged() { PrinterSetupChanged(); }
  // 0 "Printer", 1 "Screen", 2 "TextFile", 3 "ArchiveFile"; others nothing.
  virtual void SetLegacyDeviceType(Integer aNumber);
  // Outside reading and loading a name without a registered device class
  // leaves the previous value.
  virtual void SetDeviceType(const std::string& aValue);
  // Ignored while Printing; a language whose modules do not load is
  // ignored (while reading or loading it becomes lgDefault).
  virtual void SetLanguage(TppLanguageType aValue);
  // The printer setup asks before taking a new page definition; accepted here.
  virtual void ApprovePageDefChange(TObject* /*aSetup*/, TppPageDef* /*aPageDef*/, bool& /*aAccept*/) {}
  virtual void SetupGeometryChanged() { PageLayoutChanged(); }
  virtual void SetupSettingsChanged() { PrinterSetupChanged(); }
  // Marks the run cancelled and cancels the publisher's devices.
  virtual void Cancel();
  // Brings an older layout's settings up to date.
  virtual void Convert(Integer aVersionNo);
  virtual bool DisplayAutoSearchDialog() { return false; }
  // The entry point of a print run: the preview for DeviceType "Screen",
  // PrintToPrinter for every other device type.
  virtual void Print();
  // Print without the conversion notice.
  virtual void PrintNoConversion();
  // Mails the report as its EmailSettings say (TppEmail): true when the
  // message went out; a failure has been shown to the user.
  bool SendMail();
  // Runs the job on the publisher's devices (StartJob, RequestPages,
  // EndJob; EndJob also when one of the first two raises).
  virtual void PrintToDevices();
  virtual void PrintInBackground();
  virtual void InternalPrintInBackground(TppPageRequest* aPageRequest, const std::string& aDeviceType,
                                         const std::string& aTextFileName, const std::string& aArchiveFileName);
  // The publisher's request for pages: DoOnPageRequest here; a report
  // generates the pages.
  virtual void ProcessPageRequest(TObject* aPublisher, TppPageRequest* aPageRequest);
  // A generation failure: cancels the publisher's devices and raises
  // EPrintError "Cannot generate report.", two line breaks and the cause's
  // message. A cause that already carries that text passes on unchanged.
  [[noreturn]] virtual void HandleGenerationError(const Exception& E);
  // Unless Printing: the job is no longer primed or cancelled.
  virtual void Reset();
  virtual void BroadcastAfterPrint();
  virtual void BroadcastBeforePrint();
  virtual void BroadcastPrintStarting();
  virtual void BroadcastDestroying();

  // ---- operations ----------------------------------------------------------------------
  // The path for every DeviceType other than "Screen".
  void PrintToPrinter();
  // A print job of its own for a part of the run (a section that starts a
  // new job), while this producer prints to the printer: an exclusive
  // printer device with aSetup joins the publisher, setting the job's
  // device aside until it goes, and its job starts. aDevice receives the
  // device (unowned: the caller ends its job and frees it) before the job
  // starts, so a start that fails leaves it to the caller to cancel.
  // Nothing for any other device type or outside a print run.
  void StartSectionPrintJob(const TppPrinterSetup* aSetup, TppPrinterDevice*& aDevice);
  // The printer used for measuring: the private printer when made; the job's
  // printer device's printer; on the main thread or during a background run
  // the shared printer; otherwise a private printer made for this thread's
  // caller. Every answer has taken the current PrinterSetup.
  virtual TppPrinter* GetPrinter();
  // Lets the platform process pending window messages (EnableProcessMessages),
  // at most every TppMessagePump::cInterval milliseconds.
  virtual void ProcessMessages();
  // Lets pending input run now, through the thread's user interface: the
  // one place where window messages run inside a job. A handler that runs
  // here may free the report or a form; a report guards itself against that
  // here (TppCustomReport), and the producer and its devices hear of a
  // freed form through free notification.
  void PumpMessages() override;
  // The setup copies aSetup; PageLayoutChanged when page definition or
  // orientation changed, else PrinterSetupChanged.
  void SetPrinterSetup(TppPrinterSetup* aSetup);

  // ---- freeing while in use -----------------------------------------------------------------
  // A handler may free the producer, or the form that owns it, while code of
  // a job or of its preview still runs on it further up the stack. That code
  // holds a generation lock (TppGenerationLock): a free meanwhile is
  // deferred, the run is abandoned (GenerationAbandoned), and the producer
  // (or its owner, which frees it) goes when the last lock is released. An
  // open preview window is then released rather than freed, since its own
  // code may be on the stack as well.
  void AcquireGenerationLock() override { ++generationLocks_; }
  void ReleaseGenerationLock() override;
  bool GetGenerationLocked() const { return generationLocks_ > 0; }
  // The producer or its owner was freed while locked: it goes once unlocked.
  bool GetDestroyRequested() const { return destroyRequested_ || ownerFreeRequested_; }

  // ---- overrides -----------------------------------------------------------------------------
  bool WantsInheritedProperties() const override { return true; }
  // Writes "Version" (reads it back into Version and VersionNo) and reads
  // the legacy "Device" identifier.
  void DefineProperties(TFiler& aFiler) override;
  // Version checks of a read layout; older layouts are converted.
  void Loaded() override;
  // The settings, the printer setup and the handlers of another producer.
  void Transfer(TComponent* aSource) override;

  // ---- settings ----------------------------------------------------------------------------
  // The setters of these are ignored while Printing.
  bool GetAllowPrintToArchive() const { return allowPrintToArchive_; }
  void SetAllowPrintToArchive(bool aValue);
  bool GetAllowPrintToFile() const { return allowPrintToFile_; }
  void SetAllowPrintToFile(bool aValue);
  const std::string& GetArchiveFileName() const { return archiveFileName_; }
  // Also Reset and the publisher's ResetDevices.
  void SetArchiveFileName(const std::string& aValue);
  TIcon* GetIcon() const { return icon_.get(); }
  void SetIcon(TIcon* aValue);
  bool GetModalCancelDialog() const { return modalCancelDialog_; }
  void SetModalCancelDialog(bool aValue);
  bool GetModalPreview() const { return modalPreview_; }
  void SetModalPreview(bool aValue);
  bool GetShowCancelDialog() const { return showCancelDialog_; }
  void SetShowCancelDialog(bool aValue);
  bool GetShowPrintDialog() const { return showPrintDialog_; }
  void SetShowPrintDialog(bool aValue);
  const std::string& GetTextFileName() const { return textFileName_; }
  void SetTextFileName(const std::string& aValue);
  TppFileType GetTextFileType() const { return textFileType_; }
  void SetTextFileType(TppFileType aValue);

  bool GetSavePrinterSetup() const { return savePrinterSetup_; }
  void SetSavePrinterSetup(bool aValue) { savePrinterSetup_ = aValue; }
  bool GetShowAutoSearchDialog() const { return showAutoSearchDialog_; }
  void SetShowAutoSearchDialog(bool aValue) { showAutoSearchDialog_ = aValue; }
  const std::string& GetDeviceType() const { return deviceType_; }
  bool GetEnableProcessMessages() const { return enableProcessMessages_; }
  TppLanguageType GetLanguage() const { return language_; }
  Integer GetLanguageIndex() const { return static_cast<Integer>(language_); }
  Integer GetCurrentPage() const { return currentPage_; }
  void SetCurrentPage(Integer aValue) { currentPage_ = aValue; }

  // The owned settings groups; the setters copy.
  TppBackgroundPrintSettings* GetBackgroundPrintSettings() const { return backgroundPrintSettings_.get(); }
  void SetBackgroundPrintSettings(TppBackgroundPrintSettings* aValue);
  TppEmailSettings* GetEmailSettings() const { return emailSettings_.get(); }
  // The e-mail object that mails this report (owned).
  TppEmail* GetEmail() const { return email_.get(); }
  void SetEmailSettings(TppEmailSettings* aValue);
  TppPDFSettings* GetPDFSettings() const { return pdfSettings_.get(); }
  void SetPDFSettings(TppPDFSettings* aValue);
  TppPreviewFormSettings* GetPreviewFormSettings() const { return previewFormSettings_.get(); }
  void SetPreviewFormSettings(TppPreviewFormSettings* aValue);
  TppTextSearchSettings* GetTextSearchSettings() const { return textSearchSettings_.get(); }
  void SetTextSearchSettings(TppTextSearchSettings* aValue);
  TppPrinterSetup* GetPrinterSetup() const { return printerSetup_.get(); }
  TppPublisher* GetPublisher() const { return publisher_; }

  // ---- run state --------------------------------------------------------------------------------
  IppCancelDialog* GetCancelDialog() const { return cancelDialog_; }
  IppPrintDialog* GetPrintDialog() const { return printDialog_; }
  IppPreviewer* GetPreviewForm() const { return previewForm_; }
  TppDevice* GetFileDevice() const { return fileDevice_; }
  TppPrinterDevice* GetPrinterDevice() const { return printerDevice_; }
  bool GetConverted() const { return converted_; }
  bool GetConvertedFromPre40() const { return convertedFromPre40_; }
  void SetConvertedFromPre40(bool aValue) { convertedFromPre40_ = aValue; }
  // True while the conversion notice runs and, in a report, while pages are
  // generated.
  bool GetPrinting() const { return printing_; }
  void SetPrinting(bool aValue) { printing_ = aValue; }
  // True from the print call until the job's clean-up.
  bool GetProducing() const { return producing_; }
  void SetProducing(bool aValue) { producing_ = aValue; }
  // Pages may be served from the publisher's cache without a reset.
  bool GetPrimed() const { return primed_; }
  bool GetCancelled() const { return cancelled_; }
  const std::string& GetVersion() const { return version_; }
  Integer GetVersionNo() const { return versionNo_; }

  // ---- handlers -----------------------------------------------------------------------------------
  const TNotifyEvent& GetAfterPrint() const { return afterPrint_; }
  void SetAfterPrint(const TNotifyEvent& v) { afterPrint_ = v; }
  const TNotifyEvent& GetBeforePrint() const { return beforePrint_; }
  void SetBeforePrint(const TNotifyEvent& v) { beforePrint_ = v; }
  const TNotifyEvent& GetOnCancel() const { return onCancel_; }
  void SetOnCancel(const TNotifyEvent& v) { onCancel_ = v; }
  const TNotifyEvent& GetOnCancelDialogCreate() const { return onCancelDialogCreate_; }
  void SetOnCancelDialogCreate(const TNotifyEvent& v) { onCancelDialogCreate_ = v; }
  const TNotifyEvent& GetOnCancelDialogClose() const { return onCancelDialogClose_; }
  void SetOnCancelDialogClose(const TNotifyEvent& v) { onCancelDialogClose_ = v; }
  const TppPageRequestEvent& GetOnPageRequest() const { return onPageRequest_; }
  void SetOnPageRequest(const TppPageRequestEvent& v) { onPageRequest_ = v; }
  const TNotifyEvent& GetOnAssignPreviewFormSettings() const { return onAssignPreviewFormSettings_; }
  void SetOnAssignPreviewFormSettings(const TNotifyEvent& v) { onAssignPreviewFormSettings_ = v; }
  const TNotifyEvent& GetOnPreviewFormCreate() const { return onPreviewFormCreate_; }
  void SetOnPreviewFormCreate(const TNotifyEvent& v) { onPreviewFormCreate_ = v; }
  const TNotifyEvent& GetOnPreviewFormClose() const { return onPreviewFormClose_; }
  void SetOnPreviewFormClose(const TNotifyEvent& v) { onPreviewFormClose_ = v; }
  const TNotifyEvent& GetOnPrintDialogCreate() const { return onPrintDialogCreate_; }
  void SetOnPrintDialogCreate(const TNotifyEvent& v) { onPrintDialogCreate_ = v; }
  const TNotifyEvent& GetOnPrintDialogClose() const { return onPrintDialogClose_; }
  void SetOnPrintDialogClose(const TNotifyEvent& v) { onPrintDialogClose_ = v; }
  const TppSaveTextEvent& GetOnSaveText() const { return onSaveText_; }
  void SetOnSaveText(const TppSaveTextEvent& v) { onSaveText_ = v; }
  // Binds OnSaveText to the owner's published method aMethodName (the
  // handler an old layout's text names); nothing without an owner, or when
  // the owner publishes no method of that name.
  void AssignOnSaveTextByName(const std::string& aMethodName);
  const TNotifyEvent& GetOnPrintingComplete() const { return onPrintingComplete_; }
  void SetOnPrintingComplete(const TNotifyEvent& v) { onPrintingComplete_ = v; }

 protected:
  // True while the component is read from a stream or finishes loading.
  bool IsReadingOrLoading() const;
  // The job's printer device; a descendant may supply a kind of its own.
  virtual TppPrinterDevice* CreatePrinterDevice();
  // Whether the printer device can print: its printer has a device context
  // and is not the "Screen" printer.
  virtual bool PrinterDeviceCanPrint(TppPrinterDevice* aDevice);
  // Called when a free of the producer or of its owner is deferred by a
  // generation lock; empty here (a report stops its engine).
  virtual void GenerationAbandoned() {}
  bool DeferFree() override;
  bool DeferOwnerFree() override;

 private:
  void PrintToScreen();
  // The old-layout notice: a message box, then window messages for 1000 ms.
  void RunConversionNotice();
  // The rest of StartJob (after the notice when there is one).
  void ContinueStartJob();
  // The steps of PrintToPrinter. The job's printer device, exclusive, on the
  // producer's printer setup.
  void CreateJobPrinterDevice();
  // The print dialog when there is one; false when it was not confirmed
  // (the job is cleaned up).
  bool RunPrintDialog();
  // The device a job in the foreground prints to: the file device when the
  // job goes to a file, else the printer device; nullptr (the job cleaned
  // up, the user told) when the printer cannot print.
  TppDevice* ChooseJobDevice(TClass aDeviceClass);
  // The job's device joins the publisher; a change of paper resets the run.
  void JoinJobDevice(TppDevice* aJobDevice);
  // The cancel dialog, then the job: inside the dialog, in the background or
  // straight away.
  void RunPrintJob(bool aBackground);
  void PrintInModalCancelDialog();
  IppPrintDialog* CreatePrintDialog();
  IppCancelDialog* CreateCancelDialog();
  // The file device of the job, nullptr when the job does not go to a file.
  TppDevice* CreateFileDevice(TClass aClass);
  // The job's device for the cancel dialog: the file device, else the printer device.
  TppDevice* JobDevice() const;
  void CleanUpJob();
  // The publisher's cache and the run reset with Producing False meanwhile.
  void ResetForNewPaper();
  void ApplyPreviewFormSettings();
  void PreviewFormSettingsChanged(TObject* aSender);

  bool allowPrintToArchive_ = false;
  bool allowPrintToFile_ = false;
  std::string archiveFileName_;
  std::unique_ptr<TppBackgroundPrintSettings> backgroundPrintSettings_;
  bool beforePrintPending_ = false;
  IppCancelDialog* cancelDialog_ = nullptr;
  // The cancel dialog as a component, to know it by when it is freed (the
  // dialog's own interface is not asked then).
  TComponent* cancelDialogForm_ = nullptr;
  bool converted_ = false;
  Integer currentPage_ = 1;
  std::string deviceType_ = "Screen";
  std::unique_ptr<TppEmailSettings> emailSettings_;
  std::unique_ptr<TppEmail> email_;
  bool enableProcessMessages_ = true;
  // The rate at which a job lets input run.
  TppMessagePump messagePump_;
  TppDevice* fileDevice_ = nullptr;
  std::unique_ptr<TIcon> icon_;
  bool primed_ = false;
  TppLanguageType language_ = lgDefault;
  bool modalCancelDialog_ = true;
  bool modalPreview_ = true;
  std::unique_ptr<TppPrinterSetup> savedSetup_;
  std::unique_ptr<TppPDFSettings> pdfSettings_;
  IppPreviewer* previewForm_ = nullptr;
  std::unique_ptr<TppPreviewFormSettings> previewFormSettings_;
  bool cancelled_ = false;
  bool inPrintToPrinter_ = false;
  TppPrinterDevice* printerDevice_ = nullptr;
  std::unique_ptr<TppPrinterSetup> printerSetup_;
  IppPrintDialog* printDialog_ = nullptr;
  bool printing_ = false;
  std::unique_ptr<TppPrinter> privatePrinter_;
  TCriticalSection privatePrinterLock_;
  bool producing_ = false;
  TppPublisher* publisher_ = nullptr;  // owned (component)
  bool setupChanged_ = false;
  bool savePrinterSetup_ = false;
  bool showAutoSearchDialog_ = false;
  bool showCancelDialog_ = true;
  bool showPrintDialog_ = true;
  std::string textFileName_;
  TppFileType textFileType_ = ftComma;
  std::string version_ = "1.0";
  Integer versionNo_ = 1000;
  // Set while EndJob runs after a failed StartJob or RequestPages.
  bool jobFailed_ = false;
  bool convertedFromPre40_ = false;
  std::unique_ptr<TppTextSearchSettings> textSearchSettings_;
  Integer generationLocks_ = 0;
  bool destroyRequested_ = false;
  bool ownerFreeRequested_ = false;

  TNotifyEvent afterPrint_;
  TNotifyEvent beforePrint_;
  TNotifyEvent onCancel_;
  TNotifyEvent onCancelDialogCreate_;
  TNotifyEvent onCancelDialogClose_;
  TppPageRequestEvent onPageRequest_;
  TNotifyEvent onAssignPreviewFormSettings_;
  TNotifyEvent onPreviewFormCreate_;
  TNotifyEvent onPreviewFormClose_;
  TNotifyEvent onPrintDialogCreate_;
  TNotifyEvent onPrintDialogClose_;
  TppSaveTextEvent onSaveText_;
  TNotifyEvent onPrintingComplete_;
};
