#pragma once
// TppSMTPMapi: the transport that hands a message to the desktop's mail
// client (platform/mail). With PreviewEmail the message opens in the user's
// composer (xdg-email) for the user to review and send; without it, it is
// sent at once through the local sendmail, and where there is none the send
// answers "Not Supported". The client keeps its own connection settings, so
// connecting is only bookkeeping.
#include <string>

#include "report/output/mail/ppSMTPCustom.h"

struct TMailMessage;

// The result codes of a send and their texts.
inline constexpr Integer ppMailSuccess = 0;
inline constexpr Integer ppMailUserAbort = 1;
inline constexpr Integer ppMailFailure = 2;
inline constexpr Integer ppMailAttachmentNotFound = 11;
inline constexpr Integer ppMailInvalidRecips = 25;
inline constexpr Integer ppMailNotSupported = 26;
// The text of a result code: "Success", "User Abort", "Undefined Falure" ...;
// empty for a code without a text (7 among them).
std::string ppMailResultText(Integer aCode);

class TppSMTPMapi : public TppSMTPCustom {
 public:
  TppSMTPMapi() = default;
  static TppSMTPClass StaticSMTPClass();
  TppSMTPClass SMTPClass() const override { return StaticSMTPClass(); }

  bool IsConnected() const override { return connected_; }
  // False: the mail client keeps its own connection settings.
  bool ShowConnectionMenu() const override { return false; }
  // Status "Connected"; True.
  bool Connect() override;
  // Not connected afterwards; status "Disconnected"; True.
  bool Disconnect() override;
  // Connects first when not connected. The message is prepared (a failure
  // there sends nothing and is told as "Undefined Falure" with its reason),
  // then composed or sent. Success: status "Success" and True. Otherwise
  // SetEmailError with the code's text, ": " and what the client said (the
  // missing file or program), and False.
  bool SendMail(TppEmailMessage* aMessage) override;
  // The code of the last send (0 before any).
  Integer GetLastResult() const { return lastResult_; }

 private:
  bool connected_ = false;
  Integer lastResult_ = ppMailSuccess;
};
