/*
 * Keeps the settings for sending a report by e-mail and publishes most of them as properties. The
 * constructor creates the string lists once and the object owns them; setters, Assign and Clear
 * change their contents and leave the list objects in place. A new field therefore has to be added
 * to Assign and Clear by hand, and to the property table if it is to be published.
 */
#include "report/model/settings/ppEmailSettings.h"

namespace {
// The file device that produces the attachment unless the layout names another.
const char* const kDefaultReportFormat = "PDF";
}  // namespace

FOLIAN_IMPLEMENT_CLASS(TppEmailSettings, TPersistent, [](TClassBuilder<TppEmailSettings>& b) {
  using T = TppEmailSettings;
  // The attachment list and deleteFileAfterSend_ are not published here, although Assign and Clear
  // handle both.
  b.Property("ReportFormat", &T::GetReportFormat, &T::SetReportFormat);
  b.Property("BlindCarbonCopy", &T::GetBlindCarbonCopy, &T::SetBlindCarbonCopy);
  b.Property("Body", &T::GetBody, &T::SetBody);
  b.Property("CarbonCopy", &T::GetCarbonCopy, &T::SetCarbonCopy);
  b.Property("Enabled", &T::GetEnabled, &T::SetEnabled).Default(0);
  b.Property("PreviewInEmailClient", &T::GetPreviewInEmailClient, &T::SetPreviewInEmailClient).Default(1);
  b.Property("ShowEmailDialog", &T::GetShowEmailDialog, &T::SetShowEmailDialog).Default(0);
  b.Property("FileName", &T::GetFileName, &T::SetFileName);
  b.Property("FromAddress", &T::GetFromAddress, &T::SetFromAddress);
  b.Property("FromName", &T::GetFromName, &T::SetFromName);
  b.Property("HostAddress", &T::GetHostAddress, &T::SetHostAddress);
  b.Property("Password", &T::GetPassword, &T::SetPassword);
  b.Property("Recipients", &T::GetRecipients, &T::SetRecipients);
  b.Property("ReplyTo", &T::GetReplyTo, &T::SetReplyTo);
  b.Property("ShowCancelDialog", &T::GetShowCancelDialog, &T::SetShowCancelDialog).Default(0);
  b.Property("Subject", &T::GetSubject, &T::SetSubject);
  b.Property("UserName", &T::GetUserName, &T::SetUserName);
})

TppEmailSettings::TppEmailSettings()
    : reportFormat_(kDefaultReportFormat),
      blindCarbonCopy_(std::make_unique<TStringList>()),
      body_(std::make_unique<TStringList>()),
      carbonCopy_(std::make_unique<TStringList>()),
      recipients_(std::make_unique<TStringList>()),
      attachments_(std::make_unique<TStringList>()) {}

TppEmailSettings::~TppEmailSettings() = default;

// The four list setters pass the caller's list to Assign on the owned one and do not keep the
// pointer, so the caller still owns what it passed in.
void TppEmailSettings::SetBlindCarbonCopy(TStrings* aValue) { blindCarbonCopy_->Assign(aValue); }
void TppEmailSettings::SetBody(TStrings* aValue) { body_->Assign(aValue); }
void TppEmailSettings::SetCarbonCopy(TStrings* aValue) { carbonCopy_->Assign(aValue); }
void TppEmailSettings::SetRecipients(TStrings* aValue) { recipients_->Assign(aValue); }

void TppEmailSettings::Assign(const TPersistent* aSource) {
  // The cast gives null for a null source as well as for one of another class; both go to the base
  // class, and no field here has been changed by then.
  const auto* source = dynamic_cast<const TppEmailSettings*>(aSource);
  if (!source) {
    TPersistent::Assign(aSource);
    return;
  }
  reportFormat_ = source->reportFormat_;
  // The lists are assigned one by one because each object holds its own through a unique_ptr; the
  // two objects share none afterwards.
  blindCarbonCopy_->Assign(source->blindCarbonCopy_.get());
  body_->Assign(source->body_.get());
  carbonCopy_->Assign(source->carbonCopy_.get());
  enabled_ = source->enabled_;
  previewInEmailClient_ = source->previewInEmailClient_;
  showEmailDialog_ = source->showEmailDialog_;
  fileName_ = source->fileName_;
  fromAddress_ = source->fromAddress_;
  fromName_ = source->fromName_;
  hostAddress_ = source->hostAddress_;
  password_ = source->password_;
  recipients_->Assign(source->recipients_.get());
  replyTo_ = source->replyTo_;
  showCancelDialog_ = source->showCancelDialog_;
  subject_ = source->subject_;
  userName_ = source->userName_;
  // Copied along with the published settings, so the target's own attachments are replaced as
  // well.
  attachments_->Assign(source->attachments_.get());
  deleteFileAfterSend_ = source->deleteFileAfterSend_;
}

void TppEmailSettings::Clear() {
  // Goes back to the constructor's default, so after Clear the format reads "PDF" and not an empty
  // string.
  reportFormat_ = kDefaultReportFormat;
  // Emptying the lists in place keeps pointers to them valid across Clear.
  blindCarbonCopy_->Clear();
  body_->Clear();
  carbonCopy_->Clear();
  recipients_->Clear();
  attachments_->Clear();
  fileName_.clear();
  fromAddress_.clear();
  fromName_.clear();
  hostAddress_.clear();
  password_.clear();
  replyTo_.clear();
  subject_.clear();
  userName_.clear();
  // The one flag that Clear turns on; the other four go to false.
  deleteFileAfterSend_ = true;
  enabled_ = false;
  previewInEmailClient_ = false;
  showEmailDialog_ = false;
  showCancelDialog_ = false;
}
