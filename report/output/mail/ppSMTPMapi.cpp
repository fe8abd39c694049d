/*
 * Turns a TppEmailMessage into the platform's mail message, hands it to the mail client and
 * translates the outcome into a result code with its text. SendMail() connects when needed, but
 * leaves disconnecting to its caller. Results reach the caller three ways: the return value, the
 * last result code, and the status or error event.
 */
#include "report/output/mail/ppSMTPMapi.h"

#include "report/model/types/ppTypes.h"
#include "platform/mail/MailClient.h"

std::string ppMailResultText(Integer aCode) {
  // The position is the code: 11 gives "Attachment Not Found", 26 "Not Supported". An entry put in
  // between would shift the codes after it, so the empty text at 7 has to stay.
  static const char* const texts[] = {"Success",
                                      "User Abort",
                                      "Undefined Falure",
                                      "Login Failure",
                                      "Disk Full",
                                      "Insufficient Memory",
                                      "Access Denied",
                                      "",
                                      "Too Many Sessions",
                                      "Too Many Files",
                                      "Too Many Recipients",
                                      "Attachment Not Found",
                                      "Attachment Open Failure",
                                      "Attachment Write Failure",
                                      "Unknown Recipient",
                                      "Bad Recipient Type",
                                      "No Messages",
                                      "Invalid Message",
                                      "Text To Large",
                                      "Invalid Session",
                                      "Type Not Supported",
                                      "Ambiguous Recipient",
                                      "Message In Use",
                                      "Network Failure",
                                      "Invalid Edit Fields",
                                      "Invalid Recipient(s)",
                                      "Not Supported"};
  if (aCode < 0 || aCode >= static_cast<Integer>(std::size(texts))) return {};
  return texts[aCode];
}

TppSMTPClass TppSMTPMapi::StaticSMTPClass() {
  // One object for the whole program: TppEmail::Send() compares class pointers to see whether its
  // transport is still of the registered class.
  static const TppSMTPClassInfo info{"TppSMTPMapi",
                                     []() -> std::unique_ptr<TppSMTPCustom> { return std::make_unique<TppSMTPMapi>(); }};
  return &info;
}

bool TppSMTPMapi::Connect() {
  // Set before the status event, so a handler already finds the transport connected.
  connected_ = true;
  ChangeStatus("Connected");
  return true;
}

bool TppSMTPMapi::Disconnect() {
  connected_ = false;
  ChangeStatus("Disconnected");
  return true;
}

namespace {

std::vector<std::string> Lines(const TStrings* aList) {
  std::vector<std::string> lines;
  for (Integer i = 0; i < aList->GetCount(); ++i) lines.push_back(aList->Get(i));
  return lines;
}

Integer CodeOf(TMailResult aResult) {
  switch (aResult) {
    case TMailResult::Success: return ppMailSuccess;
    case TMailResult::AttachmentNotFound: return ppMailAttachmentNotFound;
    case TMailResult::InvalidRecipient: return ppMailInvalidRecips;
    case TMailResult::NotSupported: return ppMailNotSupported;
    case TMailResult::Failed: break;
  }
  // Reached by Failed and by a result not named above.
  return ppMailFailure;
}

}  // namespace

bool TppSMTPMapi::SendMail(TppEmailMessage* aMessage) {
  if (!IsConnected()) Connect();
  TMailOutcome outcome;
  TMailMessage message;
  bool prepared = false;
  try {
    // Raised here to join the other preparation failures: the handler below turns it into an
    // outcome, and the caller gets False instead of an exception.
    if (!aMessage) throw EFolianError("No message.");
    message.To = Lines(aMessage->GetRecipients());
    message.Cc = Lines(aMessage->GetCarbonCopy());
    message.Bcc = Lines(aMessage->GetBlindCarbonCopy());
    message.Attachments = Lines(aMessage->GetAttachments());
    message.Body = aMessage->GetBody()->GetText();
    message.Subject = aMessage->Subject;
    message.FromName = aMessage->FromName;
    message.FromAddress = aMessage->FromAddress;
    message.ReplyTo = aMessage->ReplyTo;
    prepared = true;
  } catch (const Exception& e) {
    // Nothing half-prepared goes out.
    outcome = {TMailResult::Failed, e.Message()};
  } catch (const std::exception& e) {
    outcome = {TMailResult::Failed, e.what()};
  }
  // Outside the try block, so an exception from the client itself goes on to the caller.
  if (prepared) outcome = GetPreviewEmail() ? ComposeMail(message) : SendMailDirect(message);
  // Stored before either event fires, so handlers can ask GetLastResult() for this send.
  lastResult_ = CodeOf(outcome.Result);
  if (lastResult_ == ppMailSuccess) {
    ChangeStatus(ppMailResultText(lastResult_));
    return true;
  }
  const std::string text = ppMailResultText(lastResult_);
  // Code 11 with the client's message "a.pdf" gives "Attachment Not Found: a.pdf"; without a
  // message the code's text stands alone. TppEmail::SendReports() raises this text as its error.
  SetEmailError(outcome.Message.empty() ? text : text + ": " + outcome.Message);
  return false;
}
