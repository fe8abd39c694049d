#pragma once
// A user interface that remembers the messages the engine shows: install it
// for a test with TppUserInterfaceScope.
//
//   TRecordingUserInterface ui;
//   TppUserInterfaceScope scope(ui);
//   ...
//   EXPECT_EQ(ui.messages, std::vector<std::string>{"..."});
#include <string>
#include <vector>

#include "report/model/ppUserInterface.h"

class TRecordingUserInterface : public TppUserInterface {
 public:
  void ShowMessage(const std::string& aText, TMsgDlgType aKind) override {
    messages.push_back(aText);
    kinds.push_back(aKind);
  }
  // Forgets what was shown.
  void Clear() {
    messages.clear();
    kinds.clear();
  }
  // The texts and the kinds of the messages, in the order shown.
  std::vector<std::string> messages;
  std::vector<TMsgDlgType> kinds;
};
