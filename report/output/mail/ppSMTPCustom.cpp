/*
 * Holds what mail transports share: status and error texts with their events, and the locked slot
 * naming the class that new transports are made from.
 */
#include "report/output/mail/ppSMTPCustom.h"

#include <mutex>

#include "platform/core/DateTime.h"
#include "report/output/mail/ppSMTPMapi.h"

TppEmailMessage::TppEmailMessage()
    : recipients_(std::make_unique<TStringList>()),
      carbonCopy_(std::make_unique<TStringList>()),
      blindCarbonCopy_(std::make_unique<TStringList>()),
      attachments_(std::make_unique<TStringList>()),
      body_(std::make_unique<TStringList>()) {
  Date = DateToStr(Now());
}

TppEmailMessage::~TppEmailMessage() = default;

void TppSMTPCustom::DoStatusChange() {
  if (onStatusChange_) onStatusChange_(this);
}

void TppSMTPCustom::DoEmailError(const std::string& aMessage) {
  if (onEmailError_) onEmailError_(this, aMessage);
}

void TppSMTPCustom::ChangeStatus(const std::string& aText) {
  // Stored before the event, so a handler asking for the status gets the new text.
  status_ = aText;
  DoStatusChange();
}

void TppSMTPCustom::SetEmailError(const std::string& aText) {
  emailError_ = aText;
  DoEmailError(aText);
}

namespace {
std::mutex slotLock;
// The desktop's mail client is the transport from the start.
TppSMTPClass& Slot() {
  static TppSMTPClass slot = TppSMTPMapi::StaticSMTPClass();
  return slot;
}
}  // namespace

void TppSMTPPlugIn::RegisterClass(TppSMTPClass aClass) {
  std::lock_guard<std::mutex> lock(slotLock);
  Slot() = aClass;
}

// Until another class is registered, ppCreateDefaultMailTransport() answers nullptr.
void TppSMTPPlugIn::UnRegisterClass(TppSMTPClass /*aClass*/) {
  std::lock_guard<std::mutex> lock(slotLock);
  Slot() = nullptr;
}

TppSMTPClass TppSMTPPlugIn::GetClass() {
  std::lock_guard<std::mutex> lock(slotLock);
  return Slot();
}

std::unique_ptr<TppSMTPCustom> ppCreateDefaultMailTransport() {
  // GetClass() releases the lock before Create runs, so a transport's constructor may itself use
  // TppSMTPPlugIn without deadlock.
  const TppSMTPClass c = TppSMTPPlugIn::GetClass();
  return c && c->Create ? c->Create() : nullptr;
}
