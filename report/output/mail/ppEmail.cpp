/*
 * Sends a set of reports by e-mail: each report is exported to a file, the files are attached to
 * one message, and a replaceable transport sends it. Send() takes the settings of the first
 * report, lets the user edit them in a dialog when they ask for one, and passes on to
 * SendReports(), which connects the settings to the transport and calls ExportReport() per report.
 * Failures travel as exceptions up to Send(), which shows their text. The report list, the current
 * report and the list of written files last for one send only.
 */
#include "report/output/mail/ppEmail.h"

#include <filesystem>

#include "platform/core/ScopeGuard.h"
#include "report/model/ppUserInterface.h"
#include "report/model/settings/ppEmailSettings.h"
#include "report/model/types/ppUtils.h"
#include "report/output/devices/ppDevice.h"
#include "report/output/devices/ppProd.h"
#include "report/output/devices/ppPublisher.h"
#include "report/output/files/ppFilDev.h"
#include "report/output/mail/ppSMTPCustom.h"
#include "report/output/mail/ppSMTPMapi.h"
#include "report/output/printers/ppPrinterSetup.h"

namespace fs = std::filesystem;

TppEmail::TppEmail()
    : emailSettings_(std::make_unique<TppEmailSettings>()), transport_(ppCreateDefaultMailTransport()) {}

TppEmail::~TppEmail() = default;

// The report is kept by pointer and must live until Send() has returned. Files are attached in the
// order of these calls.
void TppEmail::AddReport(TppProducer* aReport) { reports_.push_back(aReport); }

// Runs for each send, because Send() may have made a new transport and the dialog may have changed
// the settings.
void TppEmail::ApplyConnectionSettings() {
  transport_->SetHost(emailSettings_->GetHostAddress());
  transport_->SetUserID(emailSettings_->GetUserName());
  transport_->SetPassword(emailSettings_->GetPassword());
  transport_->SetPreviewEmail(emailSettings_->GetPreviewInEmailClient());
}

std::unique_ptr<TppEmailMessage> TppEmail::CreateMessage() {
  auto message = std::make_unique<TppEmailMessage>();
  message->GetRecipients()->Assign(*emailSettings_->GetRecipients());
  message->GetCarbonCopy()->Assign(*emailSettings_->GetCarbonCopy());
  message->GetBlindCarbonCopy()->Assign(*emailSettings_->GetBlindCarbonCopy());
  message->GetAttachments()->Assign(*emailSettings_->GetAttachments());
  message->GetBody()->Assign(*emailSettings_->GetBody());
  message->Subject = emailSettings_->GetSubject();
  message->FromName = emailSettings_->GetFromName();
  message->FromAddress = emailSettings_->GetFromAddress();
  message->ReplyTo = emailSettings_->GetReplyTo();
  return message;
}

// The class is checked before anything is created, so a format with a device of another kind gives
// nullptr. The caller frees the device.
TppDevice* TppEmail::CreateFileDevice(TClass aDeviceClass, TppProducer* aReport) const {
  if (!aDeviceClass || !aDeviceClass->InheritsFrom(TppFileDevice::StaticClass())) return nullptr;
  return dynamic_cast<TppDevice*>(aDeviceClass->Create(aReport));
}

TppDevice* TppEmail::GetScreenDevice(TppProducer* aReport) const {
  TClass screen = ppGetDeviceClass("Screen");
  TppPublisher* publisher = aReport->GetPublisher();
  if (!screen || !publisher) return nullptr;
  for (Integer i = 0; i < publisher->GetDeviceCount(); ++i)
    if (publisher->GetDevice(i)->InheritsFrom(screen)) return publisher->GetDevice(i);
  return nullptr;
}

// With the extension "pdf" and the temporary path "/tmp/", "Invoice" becomes "/tmp/Invoice.pdf"
// and "/tmp/Invoice.txt" becomes "/tmp/Invoice.pdf". In "/out.d/Invoice" the last dot (4) lies
// before the last slash (6), so it belongs to the directory and the extension is appended.
std::string TppEmail::BuildFileName(TppProducer* aReport, TppFileDevice* aDevice) const {
  std::string name = aReport->GetEmailSettings()->GetFileName();
  if (name.empty()) name = aReport->GetPrinterSetup()->GetDocumentName();
  // A name without a slash goes to the temporary directory. The two are joined as they are, so the
  // path has to end in a slash.
  if (name.find('/') == std::string::npos) name = ppGetTempPath() + name;
  const std::string extension = aDevice->DefaultExt();
  if (extension.empty()) return name;
  const size_t slash = name.rfind('/');
  const size_t dot = name.rfind('.');
  // The extension is what follows the last dot of the file's own name.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name + "." + extension;
  if (name.compare(dot + 1, std::string::npos, extension) != 0) name = name.substr(0, dot + 1) + extension;
  return name;
}

bool TppEmail::Send() {
  // Picks up a transport class registered since the last send. With an empty slot this leaves
  // nullptr, which is reported below as "Not Supported".
  if (!transport_ || transport_->SMTPClass() != TppSMTPPlugIn::GetClass()) transport_ = ppCreateDefaultMailTransport();
  sent_ = false;
  std::string error;
  try {
    // Declared inside the try block, so the list is emptied before a handler runs and a failed
    // send leaves no reports behind for the next one.
    const auto done = ScopeExit([this] {
      reports_.clear();
      current_ = nullptr;
    });
    if (reports_.empty()) throw EEmailError("Report Not Found");
    if (!transport_) throw EEmailError(ppMailResultText(ppMailNotSupported));
    current_ = reports_.front();
    emailSettings_->Assign(current_->GetEmailSettings());
    if (emailSettings_->GetShowEmailDialog()) ShowEmailDialog();
    else SendReports();
  } catch (const Exception& e) {
    error = e.Message();
  } catch (const std::exception& e) {
    error = e.what();
  }
  // A cancelled dialog leaves sent_ false and the error empty, so nothing is shown. An error
  // raised after the message went out is not shown either.
  if (!sent_ && !error.empty()) ppUserInterface().ShowMessage(error, mtError);
  return sent_;
}

void TppEmail::ShowEmailDialog() {
  auto* dialog = ppCreateDialog<IppEmailDialog>(ppEmailDialogClass, TppDialogOwner::None, false);
  if (!dialog) {
    // Without a dialog the settings go as they are.
    SendReports();
    return;
  }
  // Runs after SendReports() below has returned or raised, since that still reads emailSettings_.
  const auto done = ScopeExit([this, dialog] {
    dialog->FormComponent()->Free();
    emailSettings_->Clear();
  });
  dialog->SetConnectionMenuVisible(transport_->ShowConnectionMenu());
  if (emailSettings_->GetFileName().empty())
    emailSettings_->SetFileName(current_->GetPrinterSetup()->GetDocumentName());
  dialog->SetEmailSettings(emailSettings_.get());
  TModalResult result = mrNone;
  try {
    // A first failure to show the dialog gets one more try; an exception from the second goes up
    // to Send().
    result = dialog->ShowModal();
  } catch (const Exception&) {
    result = dialog->ShowModal();
  }
  if (result != mrOk) return;
  emailSettings_->Assign(dialog->GetEmailSettings());
  SendReports();
}

void TppEmail::SendReports() {
  ApplyConnectionSettings();
  std::unique_ptr<TppEmailMessage> message = CreateMessage();
  std::error_code ec;
  const fs::path directory = fs::current_path(ec);
  generated_.clear();
  const auto done = ScopeExit([&] {
    // Declared before the disconnect so that it runs after it, and still runs when Disconnect()
    // raises, for instance from a status handler.
    const auto rest = ScopeExit([&] {
      message.reset();
      for (const auto& [report, file] : generated_) {
        std::error_code ignored;
        // Files go only after the send, as the message holds their paths and not their contents.
        // Each report's own setting decides about its file.
        if (report->GetEmailSettings()->GetDeleteFileAfterSend()) fs::remove(file, ignored);
      }
      generated_.clear();
      if (!directory.empty()) { std::error_code ignored; fs::current_path(directory, ignored); }
    });
    transport_->Disconnect();
  });
  // The first export that raises ends the loop, so no message goes out with some reports missing.
  for (TppProducer* report : reports_) ExportReport(report, *message);
  if (!transport_->SendMail(message.get())) {
    const std::string error = transport_->GetEmailError();
    throw EEmailError(error.empty() ? ppMailResultText(ppMailFailure) : error);
  }
  sent_ = true;
}

void TppEmail::ExportReport(TppProducer* aReport, TppEmailMessage& aMessage) {
  const std::string format = emailSettings_->GetReportFormat();
  const bool showPrintDialog = aReport->GetShowPrintDialog();
  const bool showCancelDialog = aReport->GetShowCancelDialog();
  const std::string deviceType = aReport->GetDeviceType();
  const std::string textFileName = aReport->GetTextFileName();
  const bool producing = aReport->GetProducing();
  // Both start as nullptr so that the restore below can tell how far the export came.
  TppDevice* screen = nullptr;
  TppDevice* device = nullptr;
  // Whatever happens below, the report is given back as it was.
  const auto restore = ScopeExit([&] {
    if (device) device->Free();
    if (screen) screen->SetPublisher(aReport->GetPublisher());
    aReport->SetTextFileName(textFileName);
    aReport->SetDeviceType(deviceType);
    aReport->SetShowCancelDialog(showCancelDialog);
    aReport->SetShowPrintDialog(showPrintDialog);
    aReport->SetProducing(producing);
  });
  aReport->SetShowPrintDialog(false);
  aReport->SetShowCancelDialog(emailSettings_->GetShowCancelDialog());
  aReport->SetDeviceType(format);
  TClass deviceClass = ppGetDeviceClass(format);
  if (!deviceClass) throw EPrintError("No file device found for ReportFormat, " + format);
  device = CreateFileDevice(deviceClass, aReport);
  screen = GetScreenDevice(aReport);
  // The screen device is taken off the publisher for the export; the restore puts it back.
  if (screen) screen->SetPublisher(nullptr);
  // Covers a nullptr device as well as a wrong one. The pointer in device stays, so the restore
  // frees it.
  auto* fileDevice = dynamic_cast<TppFileDevice*>(device);
  if (!fileDevice) throw EEmailError("Invalid Device");
  const std::string fileName = BuildFileName(aReport, fileDevice);
  aReport->SetTextFileName(fileName);
  // A file of that name from before is not this send's until the export
  // has written it.
  std::error_code ec;
  // Without an earlier file the time is the smallest possible, so a newly written file always
  // counts as changed.
  const auto before = fs::exists(fileName, ec) ? fs::last_write_time(fileName, ec) : fs::file_time_type::min();
  // Also runs when printing raises, so a partly written file is still listed for SendReports() to
  // clean up.
  const auto noteWritten = ScopeExit([&] {
    std::error_code error;
    if (fs::exists(fileName, error) && fs::last_write_time(fileName, error) != before)
      generated_.emplace_back(aReport, fileName);
  });
  if (producing) aReport->PrintNoConversion();
  else aReport->Print();
  aMessage.GetAttachments()->Add(fileName);
}
