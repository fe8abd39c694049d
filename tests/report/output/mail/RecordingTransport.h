#pragma once
// A mail transport for tests: it offers connection settings and keeps, in
// the log a test sets, what it was asked to send ("send <host> <user>
// preview|direct <attachment file names>") and each disconnect.
#include <string>
#include <vector>

#include "report/output/mail/ppSMTPCustom.h"

class TRecordingTransport : public TppSMTPCustom {
 public:
  static TppSMTPClass StaticSMTPClass() {
    static const TppSMTPClassInfo info{"TRecordingTransport", []() -> std::unique_ptr<TppSMTPCustom> {
                                         return std::make_unique<TRecordingTransport>();
                                       }};
    return &info;
  }
  TppSMTPClass SMTPClass() const override { return StaticSMTPClass(); }
  bool IsConnected() const override { return false; }
  bool ShowConnectionMenu() const override { return true; }
  bool Connect() override { return true; }
  bool Disconnect() override {
    if (log) log->push_back("disconnect");
    return true;
  }
  bool SendMail(TppEmailMessage* aMessage) override {
    std::string line = "send " + GetHost() + " " + GetUserID() + " " + (GetPreviewEmail() ? "preview" : "direct");
    for (Integer i = 0; i < aMessage->GetAttachments()->GetCount(); ++i) {
      const std::string file = aMessage->GetAttachments()->Get(i);
      line += " " + file.substr(file.rfind('/') + 1);
    }
    if (log) log->push_back(line);
    return true;
  }

  // Where every transport of this class records (nullptr: nowhere).
  static inline std::vector<std::string>* log = nullptr;
};
