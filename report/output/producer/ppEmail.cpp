#include "report/output/producer/ppEmail.h"

#include <algorithm>
#include <filesystem>

#include "platform/core/ScopeGuard.h"
#include "platform/io/Files.h"
#include "report/model/ppUserInterface.h"
#include "report/model/settings/ppEmailSettings.h"
#include "report/model/types/ppUtils.h"
#include "report/model/types/ppUtilsStrings.h"
#include "report/output/devices/ppDevice.h"
#include "report/output/producer/ppProd.h"
#include "report/output/devices/ppPublisher.h"
#include "report/output/files/ppFilDev.h"
#include "report/output/mail/ppSMTPCustom.h"
#include "report/output/mail/ppSMTPMapi.h"
#include "report/output/printers/ppPrinterSetup.h"

namespace {
// The attachment's name when the report's document has none.
constexpr const char* kUntitled = "Report";
}  // namespace

namespace fs = std::filesystem;

TppEmail::TppEmail()
    : emailSettings_(std::make_unique<TppEmailSettings>()), transport_(ppCreateDefaultMailTransport()) {}

TppEmail::~TppEmail() = default;

void TppEmail::AddReport(TppProducer* aReport) { reports_.push_back(aReport); }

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

std::string TppEmail::BuildFileName(TppProducer* aReport, TppFileDevice* aDevice) const {
  std::string name = aReport->GetEmailSettings()->GetFileName();
  if (name.empty()) {
    // A document name is a title, not a path: its slashes are no folders.
    name = aReport->GetPrinterSetup()->GetDocumentName();
    std::replace(name.begin(), name.end(), '/', '_');
    if (name.empty()) name = kUntitled;
  }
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
  if (!transport_ || transport_->SMTPClass() != TppSMTPPlugIn::GetClass()) transport_ = ppCreateDefaultMailTransport();
  sent_ = false;
  std::string error;
  try {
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
  } catch (const EAbort&) {
    // The user cancelled: nothing to tell.
  } catch (const Exception& e) {
    error = e.Message();
  } catch (const std::exception& e) {
    error = e.what();
  }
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
    result = dialog->ShowModal();
  } catch (const std::exception&) {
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
  exportFolders_.clear();
  const auto done = ScopeExit([&] {
    const auto rest = ScopeExit([&] {
      message.reset();
      // A message waiting in the user's composer still needs its files: the
      // composer reads them when the user sends it.
      const bool keep = sent_ && transport_->AttachmentsStillNeeded();
      for (const TExportFolder& folder : exportFolders_)
        if (!keep || !folder.attached) RemoveFolderTree(folder.path);
      exportFolders_.clear();
      if (!directory.empty()) { std::error_code ignored; fs::current_path(directory, ignored); }
    });
    transport_->Disconnect();
  });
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
  TppDevice* screen = nullptr;
  TppDevice* device = nullptr;
  // Hears of the user cancelling the export (the report's own handler still
  // runs).
  bool cancelled = false;
  const TNotifyEvent onCancel = aReport->GetOnCancel();
  aReport->SetOnCancel(TNotifyEvent([&cancelled, onCancel](TObject* aSender) {
    cancelled = true;
    if (onCancel) onCancel(aSender);
  }));
  // Whatever happens below, the report is given back as it was.
  const auto restore = ScopeExit([&] {
    aReport->SetOnCancel(onCancel);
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
  if (screen) screen->SetPublisher(nullptr);
  auto* fileDevice = dynamic_cast<TppFileDevice*>(device);
  if (!fileDevice) throw EEmailError("Invalid Device");
  // The name the user sees; the export is written under its last part into
  // a folder of this send's own, so no file of that name is touched while
  // it is written (a file kept after the send replaces it only at the end).
  const std::string fileName = BuildFileName(aReport, fileDevice);
  const size_t slash = fileName.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string(".") : fileName.substr(0, slash + 1);
  std::string exportName;
  try {
    exportName = CreateTempFolder(folder, ".mail-");
  } catch (const EStreamError& e) {
    throw EEmailError(MessageWithReason(ppLoadStrFormat(kStrUnableToOpenFile, {fileName}), e.Reason()));
  }
  exportFolders_.push_back({exportName, false});
  exportName += fileName.substr(slash + 1);
  aReport->SetTextFileName(exportName);
  try {
    if (producing) aReport->PrintNoConversion();
    else aReport->Print();
  } catch (Exception& e) {
    // The user chose the name; the folder it was written in is this send's.
    std::string text = e.Message();
    for (size_t at = text.find(exportName); at != std::string::npos; at = text.find(exportName, at + fileName.size()))
      text.replace(at, exportName.size(), fileName);
    e.SetMessage(text);
    throw;
  }
  // A job the user cancelled sends nothing and needs no message.
  if (cancelled || aReport->GetCancelled()) throw EAbort("The report was cancelled.");
  std::error_code error;
  if (!fs::exists(exportName, error)) throw EEmailError("The report was not written to \"" + fileName + "\".");
  if (aReport->GetEmailSettings()->GetDeleteFileAfterSend()) {
    exportFolders_.back().attached = true;
    aMessage.GetAttachments()->Add(exportName);
    return;
  }
  // The file stays after the send under the name the user chose, which it
  // takes as an export to that name would: written beside it, then moved
  // over a file of that name.
  MoveFileOver(exportName, fileName);
  aMessage.GetAttachments()->Add(fileName);
}
