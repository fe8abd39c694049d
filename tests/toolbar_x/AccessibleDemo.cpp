// A toolbar window and a popup menu window built with the toolbar framework
// alone, for reading them from outside the process through the window
// system's accessibility. It writes, line by line, to the log file named on
// the command line:
//   "entry <window> <name> <left> <top> <right> <bottom>"  each entry's screen rectangle
//   "window <window> <left> <top> <right> <bottom>"        each window's screen rectangle
//   "ready"                                                once both windows show
// (spaces in names are written as '_') and runs until it is killed.
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/gui/Forms.h"
#include "platform/gui/Menus.h"
#include "platform/window/DC.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/Window.h"
#include "toolbar/items/ppTBItem.h"
#include "toolbar/views/ppTBAcc.h"
#include "toolbar/views/ppTBItemViewer.h"
#include "toolbar/views/ppTBView.h"

namespace {

std::ofstream logFile;

void Log(const std::string& line) {
  logFile << line << std::endl;  // flushed: the test reads it while we run
}

std::string Underscored(std::string s) {
  for (char& c : s)
    if (c == ' ' || c == '\t') c = '_';
  return s;
}

class TDemoItem : public TppTBCustomItem {
 public:
  TDemoItem(const std::string& caption, TppTBItemBehaviour style = {}) : TppTBCustomItem(nullptr) {
    SetItemStyle(ItemStyle() + style);
    SetCaption(caption);
  }
};

// A window showing one view, answering accessibility requests through it.
class TDemoWindow : public TWindow {
 public:
  TDemoWindow(std::string caption, TRect bounds) : TWindow(nullptr), caption_(std::move(caption)), bounds_(bounds) {}
  TppTBView* View = nullptr;

 protected:
  void CreateParams(TCreateParams& p) override {
    TWindow::CreateParams(p);
    p.Kind = wkPopup;
    p.X = bounds_.Left;
    p.Y = bounds_.Top;
    p.Width = bounds_.Width();
    p.Height = bounds_.Height();
    p.Visible = true;
    p.NoActivate = false;
    p.Caption = caption_;
  }
  void Paint(TDC& dc) override {
    if (View) View->DrawViewers(dc);
  }
  void WndProc(TMessage& m) override {
    if (m.Msg == WM_GETOBJECT && View && View->AnswerGetObject(m)) return;
    TWindow::WndProc(m);
  }

 private:
  std::string caption_;
  TRect bounds_;
};

void LogWindow(const std::string& name, TDemoWindow* w) {
  const TRect wr = wm::GetWindowRect(w->Handle());
  Log("window " + name + " " + std::to_string(wr.Left) + " " + std::to_string(wr.Top) + " " +
      std::to_string(wr.Right) + " " + std::to_string(wr.Bottom));
  for (Integer i = 0; i < w->View->ViewerCount(); ++i) {
    TppTBItemViewer* v = w->View->Viewers(i);
    if (!v->GetShow()) continue;
    const TRect r = v->BoundsRect();
    const TPoint tl = w->ClientToScreen(TPoint{r.Left, r.Top});
    const TPoint br = w->ClientToScreen(TPoint{r.Right, r.Bottom});
    std::string caption = v->Item()->GetCaption();
    if (caption.empty()) caption = "-";
    Log("entry " + name + " " + Underscored(caption) + " " + std::to_string(tl.X) + " " + std::to_string(tl.Y) +
        " " + std::to_string(br.X) + " " + std::to_string(br.Y));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <log file>\n", argv[0]);
    return 2;
  }
  logFile.open(argv[1]);
  Application()->Initialize();
  if (!ppBindAccessibility()) {
    std::fprintf(stderr, "no accessibility\n");
    return 1;
  }

  // The toolbar: two buttons, a checked button and a split button.
  auto* bar = new TppTBRootItem(nullptr);
  bar->Add(new TDemoItem("&Print"));
  bar->Add(new TDemoItem("Close"));
  auto* grid = new TDemoItem("Grid");
  grid->SetChecked(true);
  bar->Add(grid);
  auto* zoom = new TDemoItem("Zoom", {ibOpensSubmenu, ibSplitButton});
  zoom->Add(new TDemoItem("Whole page"));
  bar->Add(zoom);

  // The popup menu: entries, a separator, an entry with a shortcut.
  auto* menu = new TppTBRootItem(nullptr);
  menu->Add(new TDemoItem("&Open"));
  menu->Add(new TDemoItem("Save &As..."));
  menu->Add(new TppTBSeparatorItem(nullptr));
  auto* exitItem = new TDemoItem("E&xit");
  exitItem->SetShortCut(ShortCut('Q', {ssCtrl}));
  menu->Add(exitItem);

  auto* toolbar = new TDemoWindow("Demo toolbar", TRect{100, 100, 520, 130});
  toolbar->HandleNeeded();
  toolbar->View = new TppTBView(toolbar, nullptr, bar, toolbar, true, false, false);
  toolbar->View->EnsureLayout();
  toolbar->Invalidate();

  auto* popup = new TDemoWindow("Demo menu", TRect{100, 200, 300, 300});
  popup->HandleNeeded();
  popup->View = new TppTBView(popup, nullptr, menu, popup, false, false, false);
  TPoint size;
  popup->View->Relayout(size);
  popup->SetBounds(100, 200, size.X, size.Y);
  popup->View->MarkLayoutStale();
  popup->View->EnsureLayout();
  popup->Invalidate();

  LogWindow("toolbar", toolbar);
  LogWindow("menu", popup);
  Log("ready");

  TMsg msg;
  while (wm::Get(msg)) {
    wm::Translate(msg);
    wm::Dispatch(msg);
  }
  return 0;
}
