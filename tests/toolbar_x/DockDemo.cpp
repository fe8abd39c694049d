// A form with two docks (top and left) and two toolbars, for tests under a
// real X server that drag the toolbars between the docks and the screen. It
// writes, line by line, to the log file named on the command line:
//   "dock <name> <left> <top> <right> <bottom>"         each dock's screen rectangle
//   "form <left> <top> <right> <bottom>"                 the form's client area
//   "bar <name> <place> <left> <top> <right> <bottom>"   a toolbar's window rectangle
//                                                        (place: top, left, floating,
//                                                        none), whenever it changes
//   "caption <name> <x> <y>"                             a point on a floating caption
//   "ready"                                              once the form shows
// and runs until it is killed.
#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include "platform/gui/Forms.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/Window.h"
#include "toolbar/docks/ppTBDock.h"
#include "toolbar/docks/ppTBFloating.h"
#include "toolbar/items/ppTBItem.h"
#include "toolbar/toolbars/ppTBToolbar.h"

namespace {

std::ofstream logFile;

void Log(const std::string& line) {
  logFile << line << std::endl;  // flushed: the test reads it while we run
}

std::string RectText(const TRect& r) {
  return std::to_string(r.Left) + " " + std::to_string(r.Top) + " " + std::to_string(r.Right) + " " +
         std::to_string(r.Bottom);
}

class TDemoItem : public TppTBCustomItem {
 public:
  explicit TDemoItem(const std::string& caption) : TppTBCustomItem(nullptr) { SetCaption(caption); }
};

TppTBCustomToolbar* NewToolbar(TForm* form, const std::string& name, TppTBDock* dock, Integer pos) {
  auto* bar = new TppTBCustomToolbar(form);
  bar->SetName(name);
  bar->SetCaption(name);
  for (const char* caption : {"One", "Two", "Three"}) bar->Items()->Add(new TDemoItem(name + caption));
  bar->SetDockPos(pos);
  bar->SetCurrentDock(dock);
  return bar;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <log file>\n", argv[0]);
    return 2;
  }
  logFile.open(argv[1]);
  Application()->Initialize();

  auto* form = new TForm(nullptr);
  form->SetCaption("DockDemo");
  form->SetBounds(100, 100, 640, 480);
  auto* top = new TppTBDock(form);
  top->SetName("top");
  top->SetParent(form);
  auto* left = new TppTBDock(form);
  left->SetName("left");
  left->SetPosition(dpLeft);
  left->SetParent(form);
  TppTBCustomToolbar* bars[] = {NewToolbar(form, "Bar1", top, 0), NewToolbar(form, "Bar2", top, 300)};
  form->Show();

  // Reports every change of place or size of the toolbars.
  std::map<std::string, std::string> last;
  auto report = [&](bool force) {
    for (TppTBDock* dock : {top, left}) {
      const std::string line = "dock " + dock->GetName() + " " + RectText(wm::GetWindowRect(dock->Handle()));
      if (force || last[dock->GetName()] != line) Log(last[dock->GetName()] = line);
    }
    const TPoint origin = form->ClientToScreen(TPoint{0, 0});
    const std::string formLine = "form " + RectText(Bounds(origin.X, origin.Y, form->GetClientWidth(),
                                                           form->GetClientHeight()));
    if (force || last["form"] != formLine) Log(last["form"] = formLine);
    for (TppTBCustomToolbar* bar : bars) {
      std::string place = "none";
      TRect r = wm::GetWindowRect(bar->Handle());
      if (bar->Floating()) {
        place = "floating";
        r = wm::GetWindowRect(bar->FloatingParent()->Handle());
      } else if (bar->GetCurrentDock()) {
        place = bar->GetCurrentDock()->GetName();
      }
      const std::string line = "bar " + bar->GetName() + " " + place + " " + RectText(r);
      if (!force && last[bar->GetName()] == line) continue;
      if (bar->Floating()) {
        // Inside the small caption, away from the close button.
        TPoint border;
        bar->MeasureFloatingBorder(border);
        Log("caption " + bar->GetName() + " " + std::to_string(r.Left + border.X + 8) + " " +
            std::to_string(r.Top + border.Y + ppSmallCaptionHeight() / 2));
      }
      Log(last[bar->GetName()] = line);
    }
  };

  TMessageWindow ticker;
  wm::SetTimer(ticker.Handle(), 1, 100, [&](TWndHandle, Cardinal) { report(false); });
  TMsg msg;
  for (int i = 0; i < 20 && wm::Peek(msg, NoWindow, 0, 0, wm::PM_REMOVE); ++i) {
    wm::Translate(msg);
    wm::Dispatch(msg);
  }
  report(true);
  Log("ready");

  while (wm::Get(msg)) {
    wm::Translate(msg);
    wm::Dispatch(msg);
  }
  return 0;
}
