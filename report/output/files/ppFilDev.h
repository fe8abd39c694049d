#pragma once
// The file devices write a report's pages to a file instead of a printer.
//
// TppStreamDevice writes into a stream it is given or that it creates at job
// start. TppFileDevice creates that stream from its FileName and keeps the
// cancel dialog's progress text. The file appears only when the job ends
// well: the device writes into a temporary file beside the target and renames
// it over the target at the end, so a failed or cancelled job leaves no
// partial file and an existing file keeps its bytes until the new one is
// complete. TppTextFileDevice exports the pages' saved texts as delimited
// records ("TextFile"); the page-grid text file and the page archive are in
// ppFilDevReportText.h and ppFilDevArchive.h.
//
// ppFileDevicesStartup() registers the three file devices; the program calls
// it once at start, so that they are registered whether or not anything else
// refers to them.
#include <functional>
#include <memory>
#include <string>

#include "report/model/types/ppTypes.h"
#include "report/output/devices/ppDevice.h"

class TStream;
class TTempFileStream;
class TppDrawText;

class TppStreamDevice : public TppDevice {
  FOLIAN_CLASS(TppStreamDevice, TppDevice)

 public:
  explicit TppStreamDevice(TComponent* aOwner);
  // A device freed during a job discards what it wrote (see TppFileDevice).
  ~TppStreamDevice() override;

  // The inherited handling, then CloseStream when a stream is set (not
  // re-entered while it closes).
  void CancelJob() override;
  void EndJob() override;
  // The inherited start; without a stream set, the stream becomes CreateStream.
  void StartJob() override;

  virtual TStream* CreateStream() = 0;
  virtual void CloseStream() = 0;
  // Closes the current stream first, then takes aStream (not owned).
  virtual void SetStream(TStream* aStream);
  // Count 0 writes nothing; a stream that takes fewer bytes than asked
  // raises EWriteError "Stream write error".
  virtual void Write(const void* aBuffer, Integer aCount);

  TStream* GetStream() const { return stream_; }

 protected:
  // Forgets the current stream without closing it.
  void DetachStream() { stream_ = nullptr; }

 private:
  TStream* stream_ = nullptr;
  bool closing_ = false;
};

class TppFileDevice : public TppStreamDevice {
  FOLIAN_CLASS(TppFileDevice, TppStreamDevice)

 public:
  explicit TppFileDevice(TComponent* aOwner);
  ~TppFileDevice() override;

  // Commits the file: the temporary file is renamed over FileName (when that
  // fails, EPrintError "Unable to open file: <FileName>." with the system's
  // reason). A job that failed or was cancelled discards it instead.
  void EndJob() override;
  // Discards the temporary file.
  void CancelJob() override;
  // The inherited start, then UpdateStatus for no page.
  void StartJob() override;
  // The inherited handling; then, for a requested page, the progress text and,
  // unless the page is preliminary or the job was cancelled or failed
  // meanwhile, WritePage. An exception marks the job failed (FailJob), so that
  // its end discards the file, and passes on; a write error names FileName.
  void ReceivePage(TppPage* aPage) override;

  TStream* CreateStream() override;
  // Frees the owned file stream (detached first when it is the current one)
  // and deletes its temporary file: a file closed before the job commits is
  // incomplete.
  void CloseStream() override;

  // With CreateFile on, a temporary file in FileName's folder; EPrintError
  // "Unable to open file: <FileName>." followed by the system's reason
  // ("... No such file or directory") when it cannot be made. Nothing with
  // CreateFile off.
  virtual TStream* OpenFile();
  // The cancel dialog's progress text for aPage (nullptr: no page yet):
  // TppDevice::PageProgressText with the page's report name and FileName.
  virtual void UpdateStatus(TppPage* aPage);
  using TppDevice::UpdateStatus;
  // Ignored while a job runs.
  virtual void SetFileName(const std::string& aValue);
  virtual void SetCreateFile(bool aValue);
  virtual void WriteBuffer(const void* aBuffer, Integer aCount);
  virtual std::string DefaultExt() const { return {}; }
  virtual std::string FileFilter() const { return {}; }
  virtual std::string Description() const { return {}; }

  const std::string& GetFileName() const { return fileName_; }
  bool GetCreateFile() const { return createFile_; }
  // The current (or last) job failed: its output was discarded, and nothing
  // more is written for it.
  bool GetJobFailed() const { return jobFailed_; }

 protected:
  // Writes one requested, final page: each kind's own output. Nothing here.
  virtual void WritePage(TppPage* /*aPage*/) {}
  // Marks the job failed and discards the output; a kind that holds more
  // than the file (a staging file) releases it too. Called again, nothing more.
  virtual void FailJob();
  // Closes and deletes the temporary file, if any.
  void DiscardFile();
  // Raises EPrintError "Unable to open file: <aFileName>." followed by
  // aReason, the system's reason (nothing when empty).
  [[noreturn]] static void RaiseUnableToOpen(const std::string& aFileName, const std::string& aReason);
  // A stream's write error worded with the file it wrote for: "Unable to
  // write file: <aFileName>." followed by the system's reason. An error
  // already worded so, or one without a file name (a stream the device was
  // given), passes on as it is. A device names the file the user chose,
  // whichever of its files failed.
  static EWriteError NamedWriteError(const EWriteError& aError, const std::string& aFileName);

 private:
  void CommitFile();

  std::string fileName_;
  // The file the job replaces: FileName, or the file it links to.
  std::string targetName_;
  bool createFile_ = true;
  std::unique_ptr<TTempFileStream> fileStream_;
  bool jobFailed_ = false;
};

// Called with the device, the text's originating component and the field text,
// which it may change.
using TppSaveTextCallback = std::function<void(TppDevice* aDevice, TComponent* aComponent, std::string& aText)>;

class TppTextFileDevice : public TppFileDevice {
  FOLIAN_CLASS(TppTextFileDevice, TppFileDevice)

 public:
  explicit TppTextFileDevice(TComponent* aOwner);

  static std::string DeviceName() { return "TextFile"; }
  std::string DefaultExt() const override { return "txt"; }
  std::string FileFilter() const override { return "Text files|*.TXT|All files|*.*"; }
  std::string Description() const override;

  TppFileType GetTextFileType() const { return textFileType_; }
  // Ignored while a job runs.
  void SetTextFileType(TppFileType aValue);
  const TppSaveTextCallback& GetOnSaveText() const { return onSaveText_; }
  void SetOnSaveText(const TppSaveTextCallback& aCallback) { onSaveText_ = aCallback; }

 private:
  // Writes the page's saved texts as delimited records.
  void WritePage(TppPage* aPage) override;

  TppFileType textFileType_ = ftComma;
  TppSaveTextCallback onSaveText_;
};

// Registers TppTextFileDevice, TppReportTextFileDevice and TppArchiveDevice in
// the device registry (once; later calls do nothing).
void ppFileDevicesStartup();
