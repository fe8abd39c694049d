#pragma once
// Whole-engine test support: a device that collects the final pages a
// report's publisher sends it, each as the list of its draw commands (the
// user name of the component that made it, its box and, for text, its lines).
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/core/Types.h"
#include "report/output/devices/ppDevice.h"

class TppPage;

// One draw command: the user name of the component that made it (the class
// name for commands of no component), its box and, for text, its lines (for
// rich text, the text of its range: '\r' between paragraphs).
struct TCommand {
  std::string name;
  Integer left = 0, top = 0, width = 0, height = 0;
  std::string text;
  // The page's printable area the command is clipped to (not compared).
  TRect area{};
  bool operator==(const TCommand& o) const {
    return name == o.name && left == o.left && top == o.top && width == o.width && height == o.height &&
           text == o.text;
  }
};

inline std::ostream& operator<<(std::ostream& aOut, const TCommand& c) {
  return aOut << c.name << " " << c.left << "," << c.top << " " << c.width << "x" << c.height << " '" << c.text
              << "'";
}

struct TReceivedPage {
  Integer absolutePageNo = 0;
  Integer absolutePageCount = 0;
  bool lastPage = false;
  // The numbering the page shows ("Page N of M").
  Integer pageNo = 0;
  Integer pageCount = 0;
  std::vector<TCommand> commands;  // in page order

  // The commands made by the component of user name aName.
  std::vector<TCommand> Of(const std::string& aName) const {
    std::vector<TCommand> found;
    for (const TCommand& c : commands)
      if (c.name == aName) found.push_back(c);
    return found;
  }
};

// Collects the final pages the device asked for.
class TWholeEngineDevice : public TppDevice {
  FOLIAN_CLASS(TWholeEngineDevice, TppDevice)

 public:
  explicit TWholeEngineDevice(TComponent* aOwner) : TppDevice(aOwner) {}

  void ReceivePage(TppPage* aPage) override;
  std::vector<TReceivedPage> pages;
};
