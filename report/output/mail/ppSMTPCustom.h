#pragma once
// Mail messages and the replaceable mail transport. TppEmailMessage is the
// plain message record; TppSMTPCustom is the abstract transport with its
// status and error notifications; TppSMTPPlugIn holds the one transport class
// the program mails with (the desktop's mail client, TppSMTPMapi, unless
// another is registered).
#include <memory>
#include <string>

#include "platform/core/Types.h"
#include "platform/rtti/StringLists.h"

// OnEmailError(Sender, Message)
using TppEmailErrorEvent = TEventOf<void(TObject* Sender, const std::string& aMessage)>;

class TppEmailMessage {
 public:
  // Every text empty; Date is today in the short date format.
  TppEmailMessage();
  ~TppEmailMessage();
  TppEmailMessage(const TppEmailMessage&) = delete;
  TppEmailMessage& operator=(const TppEmailMessage&) = delete;

  // One address (or "Name <address>") per line.
  TStrings* GetRecipients() const { return recipients_.get(); }
  TStrings* GetCarbonCopy() const { return carbonCopy_.get(); }
  TStrings* GetBlindCarbonCopy() const { return blindCarbonCopy_.get(); }
  // File paths, in order.
  TStrings* GetAttachments() const { return attachments_.get(); }
  TStrings* GetBody() const { return body_.get(); }

  std::string Subject;
  std::string FromName;
  std::string FromAddress;
  std::string ReplyTo;
  std::string Date;

 private:
  std::unique_ptr<TStringList> recipients_;
  std::unique_ptr<TStringList> carbonCopy_;
  std::unique_ptr<TStringList> blindCarbonCopy_;
  std::unique_ptr<TStringList> attachments_;
  std::unique_ptr<TStringList> body_;
};

class TppSMTPCustom;

// A transport class: its name and how to make one (the class's virtual
// constructor).
struct TppSMTPClassInfo {
  const char* Name;
  std::unique_ptr<TppSMTPCustom> (*Create)();
};
using TppSMTPClass = const TppSMTPClassInfo*;

class TppSMTPCustom : public TObject {
 public:
  TppSMTPCustom() = default;
  ~TppSMTPCustom() override = default;
  TppSMTPCustom(const TppSMTPCustom&) = delete;
  TppSMTPCustom& operator=(const TppSMTPCustom&) = delete;

  // The transport class this object is of.
  virtual TppSMTPClass SMTPClass() const = 0;

  // ---- virtual operations -------------------------------------------------------------
  // OnStatusChange, when assigned.
  virtual void DoStatusChange();
  // OnEmailError with aMessage, when assigned.
  virtual void DoEmailError(const std::string& aMessage);
  virtual bool IsConnected() const = 0;
  // Whether the e-mail dialog offers the connection's settings.
  virtual bool ShowConnectionMenu() const = 0;
  virtual bool Connect() = 0;
  virtual bool Disconnect() = 0;
  // True when the message went out (or is in the user's composer); a failure
  // is told through SetEmailError and answers False.
  virtual bool SendMail(TppEmailMessage* aMessage) = 0;

  // Status := aText, then DoStatusChange.
  void ChangeStatus(const std::string& aText);
  // EmailError := aText, then DoEmailError(aText).
  void SetEmailError(const std::string& aText);

  const std::string& GetHost() const { return host_; }
  void SetHost(const std::string& aValue) { host_ = aValue; }
  const std::string& GetUserID() const { return userID_; }
  void SetUserID(const std::string& aValue) { userID_ = aValue; }
  const std::string& GetPassword() const { return password_; }
  void SetPassword(const std::string& aValue) { password_ = aValue; }
  // True: the user reviews the message before it is sent.
  bool GetPreviewEmail() const { return previewEmail_; }
  void SetPreviewEmail(bool aValue) { previewEmail_ = aValue; }
  const std::string& GetStatus() const { return status_; }
  const std::string& GetEmailError() const { return emailError_; }

  const TNotifyEvent& GetOnStatusChange() const { return onStatusChange_; }
  void SetOnStatusChange(const TNotifyEvent& aValue) { onStatusChange_ = aValue; }
  const TppEmailErrorEvent& GetOnEmailError() const { return onEmailError_; }
  void SetOnEmailError(const TppEmailErrorEvent& aValue) { onEmailError_ = aValue; }

 private:
  std::string host_;
  std::string userID_;
  std::string password_;
  bool previewEmail_ = false;
  std::string status_;
  std::string emailError_;
  TNotifyEvent onStatusChange_;
  TppEmailErrorEvent onEmailError_;
};

// The process-wide slot of the transport class. It holds TppSMTPMapi from the
// start; UnRegisterClass empties it.
class TppSMTPPlugIn {
 public:
  static void RegisterClass(TppSMTPClass aClass);
  static void UnRegisterClass(TppSMTPClass aClass);
  static TppSMTPClass GetClass();
};

// A transport of the registered class; nullptr when the slot is empty.
std::unique_ptr<TppSMTPCustom> ppCreateDefaultMailTransport();
