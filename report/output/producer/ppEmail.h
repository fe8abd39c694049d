#pragma once
// TppEmail: mails one or more reports. Each report is exported with the file
// device its e-mail settings' ReportFormat names ("PDF" by default) into a
// file, the files are attached to one message built from the settings, and
// the message goes out through the registered mail transport. Every producer
// owns one; the producer's SendMail adds itself and sends. With
// ShowEmailDialog the user edits the settings in the e-mail dialog first
// (without a registered dialog the reports are sent at once).
#include <memory>
#include <string>
#include <vector>

#include "platform/rtti/Component.h"
#include "report/model/types/ppTypes.h"

class TppDevice;
class TppEmailMessage;
class TppEmailSettings;
class TppFileDevice;
class TppProducer;
class TppSMTPCustom;

FOLIAN_DECLARE_EXCEPTION(EEmailError, EFolianError)

class TppEmail {
 public:
  TppEmail();
  virtual ~TppEmail();
  TppEmail(const TppEmail&) = delete;
  TppEmail& operator=(const TppEmail&) = delete;

  // Appends aReport to the reports of the next send (not owned).
  void AddReport(TppProducer* aReport);
  // Mails the reports added since the last send; the list is emptied in
  // every case. True when the message went out (or is in the user's
  // composer). Every failure ("Report Not Found", "No file device found for
  // ReportFormat, <format>", "Invalid Device", a failed export, the
  // transport's error) is shown to the user once as an error and answers
  // False; a dialog the user cancels answers False and shows nothing.
  bool Send();

  // ---- virtual operations -------------------------------------------------------------
  // The transport's Host, UserID, Password and PreviewEmail from the working
  // settings.
  virtual void ApplyConnectionSettings();
  // A message with the working settings' addresses, extra attachments, body,
  // subject, sender and reply address.
  virtual std::unique_ptr<TppEmailMessage> CreateMessage();

  // ---- helpers of a send --------------------------------------------------------------
  // nullptr unless aDeviceClass is a file device class; else a new device
  // of that class owned by aReport.
  TppDevice* CreateFileDevice(TClass aDeviceClass, TppProducer* aReport) const;
  // The first screen device (an open preview) of aReport's publisher.
  TppDevice* GetScreenDevice(TppProducer* aReport) const;
  // The attachment's file name: aReport's EmailSettings.FileName, else its
  // document name; a name without "/" goes into the temporary-files folder;
  // the device's default extension is appended when the name has none and
  // replaces the last one when it differs. The export is written under this
  // name's last part into a fresh folder of the send's own beside it (see
  // SendReports); a file the name already names is never touched.
  std::string BuildFileName(TppProducer* aReport, TppFileDevice* aDevice) const;

  TppEmailSettings* GetEmailSettings() const { return emailSettings_.get(); }
  const std::vector<TppProducer*>& GetReports() const { return reports_; }
  TppSMTPCustom* GetTransport() const { return transport_.get(); }

 protected:
  // Exports every report, attaches the files and hands the message to the
  // transport; afterwards in every case: the transport disconnects and the
  // files this send made are deleted with their folders. Each report is
  // exported into a new private folder in the folder of its BuildFileName,
  // under that name's last part, and attached from there. Where the report's
  // settings keep the file after the send (DeleteFileAfterSend off), the
  // export is given the BuildFileName itself before the message goes, and
  // attached under it; a file already there is not replaced: the send stops
  // with the error. The files stay while the user's composer holds the
  // message (it reads them when the user sends it). Raises on failure.
  void SendReports();

 private:
  void ShowEmailDialog();
  void ExportReport(TppProducer* aReport, TppEmailMessage& aMessage);

  std::unique_ptr<TppEmailSettings> emailSettings_;
  std::vector<TppProducer*> reports_;
  TppProducer* current_ = nullptr;
  std::unique_ptr<TppSMTPCustom> transport_;
  // The folders this send made for its exports, and whether the message
  // attaches the export from there (else it went out under the user's name
  // and its folder is only scaffolding).
  struct TExportFolder {
    std::string path;
    bool attached = false;
  };
  std::vector<TExportFolder> exportFolders_;
  bool sent_ = false;
};
