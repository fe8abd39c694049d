#pragma once
// TppEmailSettings: how a report is mailed. The report format names the file
// device that produces the attachment; the addresses, texts and transport
// settings go to the mail message. Owned by the producer and written to the
// layout as its EmailSettings; the e-mail object and its dialog work on
// private copies filled with Assign.
#include <memory>
#include <string>

#include "platform/rtti/Component.h"
#include "platform/rtti/StringLists.h"

class TppEmailSettings : public TPersistent {
  FOLIAN_CLASS(TppEmailSettings, TPersistent)

 public:
  TppEmailSettings();
  ~TppEmailSettings() override;
  TppEmailSettings(const TppEmailSettings&) = delete;
  TppEmailSettings& operator=(const TppEmailSettings&) = delete;

  // Copies every setting, the attachments and DeleteFileAfterSend included,
  // from another TppEmailSettings; any other source (or none) raises
  // EConvertError.
  void Assign(const TPersistent* aSource) override;
  // Back to an empty message: report format "PDF", lists and texts empty,
  // DeleteFileAfterSend True and every other switch False (PreviewInEmailClient
  // too, unlike a new object).
  void Clear();

  const std::string& GetReportFormat() const { return reportFormat_; }
  void SetReportFormat(const std::string& aValue) { reportFormat_ = aValue; }
  // The list setters copy the lines.
  TStrings* GetBlindCarbonCopy() const { return blindCarbonCopy_.get(); }
  void SetBlindCarbonCopy(TStrings* aValue);
  TStrings* GetBody() const { return body_.get(); }
  void SetBody(TStrings* aValue);
  TStrings* GetCarbonCopy() const { return carbonCopy_.get(); }
  void SetCarbonCopy(TStrings* aValue);
  bool GetEnabled() const { return enabled_; }
  void SetEnabled(bool aValue) { enabled_ = aValue; }
  bool GetPreviewInEmailClient() const { return previewInEmailClient_; }
  void SetPreviewInEmailClient(bool aValue) { previewInEmailClient_ = aValue; }
  bool GetShowEmailDialog() const { return showEmailDialog_; }
  void SetShowEmailDialog(bool aValue) { showEmailDialog_ = aValue; }
  const std::string& GetFileName() const { return fileName_; }
  void SetFileName(const std::string& aValue) { fileName_ = aValue; }
  const std::string& GetFromAddress() const { return fromAddress_; }
  void SetFromAddress(const std::string& aValue) { fromAddress_ = aValue; }
  const std::string& GetFromName() const { return fromName_; }
  void SetFromName(const std::string& aValue) { fromName_ = aValue; }
  const std::string& GetHostAddress() const { return hostAddress_; }
  void SetHostAddress(const std::string& aValue) { hostAddress_ = aValue; }
  const std::string& GetPassword() const { return password_; }
  void SetPassword(const std::string& aValue) { password_ = aValue; }
  TStrings* GetRecipients() const { return recipients_.get(); }
  void SetRecipients(TStrings* aValue);
  const std::string& GetReplyTo() const { return replyTo_; }
  void SetReplyTo(const std::string& aValue) { replyTo_ = aValue; }
  bool GetShowCancelDialog() const { return showCancelDialog_; }
  void SetShowCancelDialog(bool aValue) { showCancelDialog_ = aValue; }
  const std::string& GetSubject() const { return subject_; }
  void SetSubject(const std::string& aValue) { subject_ = aValue; }
  const std::string& GetUserName() const { return userName_; }
  void SetUserName(const std::string& aValue) { userName_ = aValue; }

  // Further files attached to the message (not streamed).
  TStrings* GetAttachments() const { return attachments_.get(); }
  // Whether the generated report file is deleted once the message is sent.
  bool GetDeleteFileAfterSend() const { return deleteFileAfterSend_; }
  void SetDeleteFileAfterSend(bool aValue) { deleteFileAfterSend_ = aValue; }

 private:
  std::string reportFormat_;
  std::unique_ptr<TStringList> blindCarbonCopy_;
  std::unique_ptr<TStringList> body_;
  std::unique_ptr<TStringList> carbonCopy_;
  bool enabled_ = false;
  bool previewInEmailClient_ = true;
  bool showEmailDialog_ = false;
  std::string fileName_;
  std::string fromAddress_;
  std::string fromName_;
  std::string hostAddress_;
  std::string password_;
  std::unique_ptr<TStringList> recipients_;
  std::string replyTo_;
  bool showCancelDialog_ = false;
  std::string subject_;
  std::string userName_;
  std::unique_ptr<TStringList> attachments_;
  bool deleteFileAfterSend_ = true;
};
