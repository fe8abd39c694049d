#pragma once
// What the programs under X share: the report layout they read, and what
// they share with the scripts that drive them: the log the script reads
// while the program runs (one line each, flushed at once), texts as one
// word for it, where a control lies on the screen, and real message boxes
// whose opening and end the log tells.
#include <fstream>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <utility>

#include "platform/gui/Controls.h"
#include "platform/gui/Dialogs.h"
#include "platform/testkit/WindowTestKit.h"
#include "report/generation/core/ppBands.h"
#include "report/generation/core/ppCtrls.h"
#include "report/generation/report/ppReport.h"
#include "report/preview/dialogs/ppPDlg.h"
#include "report/preview/toolbars/ppToolbarVexa.h"
#include "tests/TestSupport.h"
#include "toolbar/views/ppTBView.h"

namespace underx {

inline std::ofstream& LogFile() {
  static std::ofstream file;
  return file;
}

inline void Log(const std::string& aLine) {
  LogFile() << aLine << std::endl;  // flushed: the script reads it while we run
}

// aText with "_" for each blank and line break.
inline std::string Underscored(std::string aText) {
  for (char& c : aText)
    if (c == ' ' || c == '\r' || c == '\n') c = '_';
  return aText;
}

// Log lines by subject, each written again only when it changed since it
// was last written.
class TChangedLines {
 public:
  void Put(const std::string& aKey, const std::string& aLine) {
    std::string& last = written_[aKey];
    if (last == aLine) return;
    last = aLine;
    Log(aLine);
  }
  // The subjects whose keys begin with aPrefix (all for "") are written
  // afresh next time.
  void Forget(const std::string& aPrefix = "") {
    for (auto it = written_.begin(); it != written_.end();)
      it = it->first.starts_with(aPrefix) ? written_.erase(it) : std::next(it);
  }

 private:
  std::map<std::string, std::string> written_;
};

// "<left> <top> <right> <bottom>".
inline std::string Box(TPoint aTopLeft, TPoint aBottomRight) {
  return std::to_string(aTopLeft.X) + " " + std::to_string(aTopLeft.Y) + " " + std::to_string(aBottomRight.X) + " " +
         std::to_string(aBottomRight.Y);
}

// Where aRect of aControl (in its coordinates) lies on the screen.
inline std::string ScreenBox(TControl* aControl, TRect aRect) {
  return Box(aControl->ClientToScreen(TPoint{aRect.Left, aRect.Top}),
             aControl->ClientToScreen(TPoint{aRect.Right, aRect.Bottom}));
}

// Where aControl lies on the screen.
inline std::string ScreenBox(TControl* aControl) {
  return ScreenBox(aControl, TRect{0, 0, aControl->GetWidth(), aControl->GetHeight()});
}

// Where a toolbar item lies on the screen; empty when it has no viewer.
inline std::string ItemBox(TppToolbar* aToolbar, TppTBCustomItem* aItem) {
  TppTBItemViewer* viewer = aToolbar->View() ? aToolbar->View()->Find(aItem) : nullptr;
  if (!viewer) return {};
  const TRect r = viewer->BoundsRect();
  return Box(aToolbar->ClientToScreen(TPoint{r.Left, r.Top}), aToolbar->ClientToScreen(TPoint{r.Right, r.Bottom}));
}

// Tells what the script needs of a report's print dialog: its opening
// ("dialog shown", once the caller has written its lines) and closing
// ("dialog closed"; the lines keyed "dialog." are forgotten then), the
// controls to aim at and the printers offered.
class TPrintDialogWatch {
 public:
  explicit TPrintDialogWatch(TChangedLines& aLines) : lines_(aLines) {}

  // The print dialog of aReport while it is shown and set up; nullptr
  // otherwise.
  TppPrintDialog* Find(TppProducer* aReport) {
    auto* dialog = dynamic_cast<TppPrintDialog*>(aReport->GetPrintDialog());
    if (dialog && dialog->Showing() && dialog->GetInitialized()) return dialog;
    if (shown_) {
      shown_ = false;
      Log("dialog closed");
      lines_.Forget("dialog.");
    }
    return nullptr;
  }

  // "control <name> <left> <top> <right> <bottom>" for each of aControls
  // that shows, and "value cbxPrinters <index> <entry>|<entry>...".
  void PutControls(TppPrintDialog& aDialog, std::initializer_list<std::pair<const char*, TControl*>> aControls) {
    for (const auto& [name, control] : aControls)
      if (control && control->Showing())
        lines_.Put(std::string("dialog.control.") + name, std::string("control ") + name + " " + ScreenBox(control));
    TComboBox* printers = aDialog.GetPrinterCombo();
    std::string entries;
    for (Integer i = 0; i < printers->GetItems()->GetCount(); ++i)
      entries += (i ? "|" : "") + Underscored(printers->GetItems()->Get(i));
    lines_.Put("dialog.value.printers", "value cbxPrinters " + std::to_string(printers->GetItemIndex()) + " " + entries);
    // The printer box's list is the one pop-up the dialog opens.
    lines_.Put("dialog.list.printers", std::string("list cbxPrinters ") + (testkit::PopupOpen() ? "1" : "0"));
  }

  // "dialog shown", once each time the dialog opens.
  void Opened() {
    if (shown_) return;
    shown_ = true;
    Log("dialog shown");
  }

 private:
  TChangedLines& lines_;
  bool shown_ = false;
};

// A message box hook: shows the real message box, logging "message <text>"
// when it opens and "message closed" when it ends. A plain function: the
// hook it is called through is replaced while it runs.
inline TModalResult LoggedMessageBox(const TMessageBoxRequest& aRequest) {
  Log("message " + Underscored(aRequest.Text));
  SetMessageBoxHook(nullptr);
  const TModalResult result = ShowMessageBox(aRequest);
  SetMessageBoxHook(LoggedMessageBox);
  Log("message closed");
  return result;
}

// The report that the text form in file aPath holds (the caller owns it),
// or nullptr when it holds none.
inline TppReport* ReadReportLayout(const std::string& aPath) {
  // The classes the layouts name.
  for (TClass c : {TppReport::StaticClass(), TppLabel::StaticClass(), TppHeaderBand::StaticClass(),
                   TppDetailBand::StaticClass()})
    (void)c;
  std::ifstream in(aPath, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  TComponentPtr<TComponent> read(ReadBinary(TextToBinary(text.str()), nullptr));
  auto* report = dynamic_cast<TppReport*>(read.get());
  if (report) read.release();
  return report;
}

}  // namespace underx
