// A window built with the toolbar framework alone, for tests under a real X
// server: a toolbar view holding two buttons, a split button whose arrow
// opens a submenu, and an edit item. It writes, line by line, to the log
// file named on the command line:
//   "viewer <caption> <left> <top> <right> <bottom>"  each entry's screen rectangle
//   "ready"                                            once the window shows
//   "click <caption>"                                  each OnClick
//   "accept <text>"                                    each text the edit accepts
//   "popup <caption>"                                  each submenu opening
//   "editing Page"                                     the edit item's editing
//                                                      begins (its box takes the keys)
// and runs until it is killed.
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/gui/Forms.h"
#include "platform/window/DC.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/Window.h"
#include "toolbar/items/ppTBItem.h"
#include "toolbar/views/ppTBEditItem.h"
#include "toolbar/views/ppTBItemViewer.h"
#include "toolbar/views/ppTBView.h"

namespace {

std::ofstream logFile;

void Log(const std::string& line) {
  logFile << line << std::endl;  // flushed: the test reads it while we run
}

class TDemoItem : public TppTBCustomItem {
 public:
  TDemoItem(const std::string& caption, TppTBItemBehaviour style) : TppTBCustomItem(nullptr) {
    SetItemStyle(ItemStyle() + style);
    SetCaption(caption);
    SetOnClick([caption](TObject*) { Log("click " + caption); });
  }
};

// The toolbar's window: paints the view and starts the toolbar's menu loop
// when the left button goes down on an entry, as a toolbar does.
class TDemoToolbar : public TWindow {
 public:
  TDemoToolbar() : TWindow(nullptr) {}
  TppTBView* View = nullptr;

 protected:
  void CreateParams(TCreateParams& p) override {
    TWindow::CreateParams(p);
    p.Kind = wkPopup;
    p.X = 100;
    p.Y = 100;
    p.Width = 420;
    p.Height = 30;
    p.Visible = true;
    p.NoActivate = false;
  }
  void Paint(TDC& dc) override {
    if (View) View->DrawViewers(dc);
  }
  void WndProc(TMessage& m) override {
    if (View && (m.Msg == WM_MOUSEMOVE || m.Msg == WM_LBUTTONDOWN)) {
      const TPoint screen = ClientToScreen(PointFromLParam(m.LParam));
      View->TrackMouseSelection(&screen, true);
      if (m.Msg == WM_LBUTTONDOWN && View->Selected() &&
          !View->Selected()->Item()->ItemStyle().Contains(ibPassClicks)) {
        View->RunToolbarLoop(tbloBeganWithMouseDown);
        return;
      }
    }
    TWindow::WndProc(m);
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <log file>\n", argv[0]);
    return 2;
  }
  logFile.open(argv[1]);
  Application()->Initialize();

  auto* root = new TppTBRootItem(nullptr);
  root->Add(new TDemoItem("Print", {}));
  root->Add(new TDemoItem("Close", {}));
  auto* zoom = new TDemoItem("Zoom", {ibOpensSubmenu, ibSplitButton});
  zoom->SetOnPopup([](TppTBCustomItem*, bool) { Log("popup Zoom"); });
  for (const char* caption : {"Whole page", "Page width", "100 %"}) zoom->Add(new TDemoItem(caption, {}));
  root->Add(zoom);
  auto* edit = new TppTBEditItem(nullptr);
  edit->SetCaption("Page");
  edit->SetEditCaption("Page");
  edit->SetEditWidth(80);
  edit->SetOnAcceptText([](TObject*, std::string& text, bool& accept) {
    Log("accept " + text);
    accept = true;
  });
  edit->SetOnBeginEdit([](TppTBEditItem*, TppTBEditItemViewer*, TEdit*) { Log("editing Page"); });
  root->Add(edit);

  auto* toolbar = new TDemoToolbar();
  toolbar->HandleNeeded();
  toolbar->View = new TppTBView(toolbar, nullptr, root, toolbar, true, false, false);
  toolbar->View->EnsureLayout();
  toolbar->Invalidate();
  for (Integer i = 0; i < toolbar->View->ViewerCount(); ++i) {
    TppTBItemViewer* v = toolbar->View->Viewers(i);
    const TRect r = v->BoundsRect();
    const TPoint tl = toolbar->ClientToScreen(TPoint{r.Left, r.Top});
    const TPoint br = toolbar->ClientToScreen(TPoint{r.Right, r.Bottom});
    std::string caption = v->Item()->GetCaption();
    for (char& c : caption)
      if (c == ' ') c = '_';
    Log("viewer " + caption + " " + std::to_string(tl.X) + " " + std::to_string(tl.Y) + " " +
        std::to_string(br.X) + " " + std::to_string(br.Y));
  }
  Log("ready");

  TMsg msg;
  while (wm::Get(msg)) {
    wm::Translate(msg);
    wm::Dispatch(msg);
  }
  return 0;
}
