// The themed toolbar layer under a real X server, for screenshots: the
// gallery's scene (ThemeGalleryScene.h) and, when the test opens them, the
// popup menu and its submenu. The system
// colours and metrics are the fixed classic ones (TFixedSystemLook), so the
// checker knows every colour. Besides the registered themes the gallery
// registers "Probe", the Default theme with its own view colour, so that a
// switch at run time can be seen in every window.
//
// It writes, line by line, to the log file named on the command line:
//   "themes <name> ..."                              the registered themes
//   "bar <name> <left> <top> <right> <bottom>"       a toolbar's screen rectangle
//   "viewer <bar> <caption> <l> <t> <r> <b>"         each entry's screen rectangle
//   "popup <level> <l> <t> <r> <b>"                  an open popup (level 1, 2), or
//   "popup <level> closed"
//   "pselected <level> <caption|->"                 an open popup's selected line, once painted
//   "pviewer <level> <caption> <l> <t> <r> <b>"      the entries of an open popup
//   "current <name>"                                 after a theme switch has repainted
//   "selected <caption|-> over=<0|1> capture=<0|1>"  the toolbar's selected entry, once painted
//   "ready"                                          once everything shows
// Spaces in captions are written as '_'. It reads commands from <log>.cmd,
// one per line, each run once: "theme <name>" switches the current theme.
// "palette <name>" sets the system colours of a palette (SetPalette) and
// sends the colour-change notice; "depth <bits>" fixes the screen's colour
// depth and sends the display-change notice. Each is answered by a line
// "palette <name>" or "depth <bits>" once repainted.
// It runs until it is killed.
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/window/MessageQueue.h"
#include "platform/window/SysColors.h"
#include "platform/window/SystemNotices.h"
#include "platform/window/Window.h"
#include "tests/toolbar/themes/controls/ThemeGalleryScene.h"
#include "toolbar/themes/controls/ppVexaPopups.h"
#include "toolbar/themes/ppVexaDefaultTheme.h"
#include "toolbar/themes/ppVexaNexus.h"
#include "toolbar/themes/ppVexaThemes.h"
#include "toolbar/views/ppTBPopup.h"
#include "toolbar/views/ppTBView.h"

namespace {

std::ofstream logFile;

void Log(const std::string& line) {
  logFile << line << std::endl;  // flushed: the test reads it while we run
}

std::string RectText(const TRect& r) {
  return std::to_string(r.Left) + " " + std::to_string(r.Top) + " " + std::to_string(r.Right) + " " +
         std::to_string(r.Bottom);
}

std::string CaptionWord(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '&') continue;
    out += c == ' ' ? '_' : c;
  }
  return out.empty() ? "-" : out;
}

// The Default theme with a view colour of its own.
class TProbeTheme : public TppVexaDefaultTheme {
 public:
  explicit TProbeTheme(std::string name) : TppVexaDefaultTheme(std::move(name)) {}
  TColor ViewColor(Cardinal viewFlags) override {
    if ((viewFlags & vkToolbar) == vkToolbar || (viewFlags & vkPopup) == vkPopup) return 0x00408020;
    return TppVexaDefaultTheme::ViewColor(viewFlags);
  }
};

// Sets the system colours of a palette over the classic look:
// "black-on-white" or "white-on-black" (every text colour on every
// background colour of its pair; the greys of shadows and disabled text stay
// as in the classic look). False for an unknown name.
bool SetPalette(const std::string& name) {
  static const TColor backgrounds[] = {clWindow, clBtnFace, clMenu, clMenuBar, clHighlight, clInfoBk,
                                       clActiveCaption, clInactiveCaption, cl3DLight, clBtnHighlight,
                                       clMenuHighlight};
  static const TColor texts[] = {clWindowText, clBtnText, clMenuText, clHighlightText, clInfoText,
                                 clCaptionText, clInactiveCaptionText, clWindowFrame};
  Integer back, text;
  if (name == "black-on-white") {
    back = RGB(255, 255, 255), text = RGB(0, 0, 0);
  } else if (name == "white-on-black") {
    back = RGB(0, 0, 0), text = RGB(255, 255, 255);
  } else {
    return false;
  }
  for (TColor c : backgrounds) SetSysColor(c & 0xFF, back);
  for (TColor c : texts) SetSysColor(c & 0xFF, text);
  return true;
}

// The entries of a view as "<prefix> <caption> <rect>" lines.
std::vector<std::string> ViewerLines(TppTBView* view, const std::string& prefix) {
  std::vector<std::string> lines;
  TWindow* w = view->Window();
  if (!w) return lines;
  for (Integer i = 0; i < view->ViewerCount(); ++i) {
    TppTBItemViewer* v = view->Viewers(i);
    const TRect r = v->BoundsRect();
    const TPoint tl = w->ClientToScreen(TPoint{r.Left, r.Top});
    const TPoint br = w->ClientToScreen(TPoint{r.Right, r.Bottom});
    lines.push_back(prefix + " " + CaptionWord(v->Item()->GetCaption()) + " " + RectText(TRect{tl.X, tl.Y, br.X, br.Y}));
  }
  return lines;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <log file>\n", argv[0]);
    return 2;
  }
  logFile.open(argv[1]);
  const std::string commandFile = std::string(argv[1]) + ".cmd";
  Application()->Initialize();
  TFixedSystemLook look;
  ppVexaStartup();
  ppRegisterTheme("Probe", ppVexaThemeClassOf<TProbeTheme>());
  ppSetCurrentTheme("Default");
  std::string names = "themes";
  for (const std::string& n : ppRegisteredThemeNames()) names += " " + CaptionWord(n);
  Log(names);

  const themetest::TThemeGalleryScene scene = themetest::BuildThemeGallery();
  TppVexaToolbar* bar = scene.Bar;
  TppVexaToolbar* floating = scene.Floating;

  std::map<std::string, std::string> last;
  auto logOnce = [&](const std::string& key, const std::string& line) {
    if (last[key] == line) return;
    last[key] = line;
    Log(line);
  };
  auto report = [&] {
    for (TppVexaToolbar* b : {bar, floating}) {
      TWindow* w = b->View()->Window();
      TRect r = wm::GetWindowRect(b->Handle());
      if (w) {
        const TRect c = w->ClientRect();
        const TPoint tl = w->ClientToScreen(TPoint{0, 0});
        r = TRect{tl.X, tl.Y, tl.X + c.Right, tl.Y + c.Bottom};
      }
      logOnce("bar " + b->GetName(), "bar " + b->GetName() + " " + RectText(r));
      for (const std::string& l : ViewerLines(b->View(), "viewer " + b->GetName()))
        logOnce(l.substr(0, l.find(' ', l.find(' ', 7) + 1)), l);
    }
    TppTBView* v = bar->View();
    for (int level = 1; level <= 2; ++level) {
      TppTBPopupWindow* w = v ? v->OpenWindow() : nullptr;
      const std::string key = "popup " + std::to_string(level);
      if (!w || !w->Visible()) {
        logOnce(key, key + " closed");
        logOnce("pselected " + std::to_string(level), "pselected " + std::to_string(level) + " -");
        v = nullptr;
        continue;
      }
      std::string block = key + " " + RectText(wm::GetWindowRect(w->Handle()));
      for (const std::string& l : ViewerLines(w->View(), "pviewer " + std::to_string(level)))
        block += "\n" + l;
      logOnce(key, block);
      v = w->View();
      // The popup's selected line, logged once its look is painted.
      TppTBItemViewer* line = v ? v->Selected() : nullptr;
      const std::string picked =
          "pselected " + std::to_string(level) + " " + (line ? CaptionWord(line->Item()->GetCaption()) : "-");
      if (last["pselected " + std::to_string(level)] != picked) {
        wm::FlushPaints();
        logOnce("pselected " + std::to_string(level), picked);
      }
    }
    // The toolbar's selected entry (hot under the pointer, pressed while the
    // view holds the capture), logged once its look is painted: the test
    // waits for this line rather than sleeping before a screenshot.
    TppTBView* view = bar->View();
    TppTBItemViewer* selected = view ? view->Selected() : nullptr;
    const std::string selection =
        "selected " + (selected ? CaptionWord(selected->Item()->GetCaption()) : std::string("-")) +
        " over=" + (view && view->MouseOverSelected() ? "1" : "0") +
        " capture=" + (view && view->IsCapturing() ? "1" : "0");
    if (last["selected"] != selection) {
      wm::FlushPaints();
      logOnce("selected", selection);
    }
  };

  size_t commandsDone = 0;
  auto runCommands = [&] {
    std::ifstream in(commandFile);
    std::string line;
    size_t n = 0;
    while (std::getline(in, line)) {
      if (n++ < commandsDone) continue;
      ++commandsDone;
      if (line.rfind("theme ", 0) == 0) {
        std::string name = line.substr(6);
        ppSetCurrentTheme(name);
        wm::FlushPaints();
        Log("current " + ppGetCurrentThemeName());
      } else if (line.rfind("palette ", 0) == 0) {
        const std::string name = line.substr(8);
        if (SetPalette(name)) wm::SendSystemNotice(WM_SYSCOLORCHANGE);
        wm::FlushPaints();
        Log("palette " + name);
      } else if (line.rfind("depth ", 0) == 0) {
        wm::SetScreenColorBits(std::stoi(line.substr(6)));
        wm::SendSystemNotice(WM_DISPLAYCHANGE);
        wm::FlushPaints();
        Log("depth " + line.substr(6));
      }
    }
  };

  TMessageWindow ticker;
  wm::SetTimer(ticker.Handle(), 1, 100, [&](TWndHandle, Cardinal) {
    runCommands();
    report();
  });
  TMsg msg;
  for (int i = 0; i < 50 && wm::Peek(msg, NoWindow, 0, 0, wm::PM_REMOVE); ++i) {
    wm::Translate(msg);
    wm::Dispatch(msg);
  }
  wm::FlushPaints();
  report();
  Log("ready");

  while (wm::Get(msg)) {
    wm::Translate(msg);
    wm::Dispatch(msg);
  }
  return 0;
}
