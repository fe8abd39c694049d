// A report printed to "Screen" on a real X server, for a script that drives
// the preview window and its print dialog with real pointer and key events.
//
//   PreviewUnderX <layout file> <theme> <log file> [search|show-all]
//
// Reads the report from its text form, switches the toolbar theme and
// prints the report to its device (a modal preview). With "search" the
// report's text search is on (the toolbar's text-search button shows the
// find-text pane), with "show-all" also its Show All, as in the wizard's
// quote. While the preview and the print dialog are open, a timer writes to
// the log, one line each and flushed at once, whatever the script needs to
// aim and to check:
//   "item <action> <hint> <left> <top> <right> <bottom> <enabled> <checked>"
//       each toolbar button on the screen (hint with "_" for blanks)
//   "box page|zoom <left> <top> <right> <bottom> <text>"   the two edit boxes
//   "ink page|zoom <width>"     how wide the box's text is in ink, drawn alone
//                               in black on white in the toolbar's font
//   "editing page|zoom <0|1>"   whether the box is being edited (its edit
//                               control has the keyboard)
//   "button up <n>"             the n-th left-button release is taken from
//                               the queue to be handled (a click on a box
//                               begins its editing at the press, and again
//                               at the release when the release reaches the
//                               toolbar; the editing lines are written
//                               afresh after it)
//   "state page=<n> zoom=<percent> setting=<zoom setting> busy=<0|1>"
//   "nodes <text>|<text>..."      the outline tree's nodes, depth as leading "+"
//   "pane <0|1>"                  whether the find-text pane shows
//   "control edtFind|btnFind|btnDone <left> <top> <right> <bottom>"
//                                 the pane's text box and buttons
//   "found <text>"                the status bar's panel of the hits
//   "focus <name>" / "capture <name>"   the control that has the keyboard,
//                                 the one that holds the mouse (its name or
//                                 class; "-" for none, "?" for a window that
//                                 is no control)
//   "ready"                       once the first page is shown and idle
//   "control <name> <left> <top> <right> <bottom>"   print dialog controls
//   "value <name> <value>"        their state (printers: index and entries)
//   "list cbxPrinters <0|1>"      whether the printer box's list is open
//   "dialog shown" / "dialog closed"
//   "message <text>" / "message closed"   a real message box and its end
//   "request result=<modal result> setting=<page setting> pages=<list>
//            copies=<n> collation=<0|1> printer=<name>"
//       what the dialog left for the print job when it closed
//   "preview closed"              the preview window is gone; the program ends
// A line is written again only when it changes. Exits 1 when the report
// cannot be read or printing raises.
#include <cstdio>
#include <string>

#include "platform/core/Exceptions.h"
#include "platform/graphics/GuiSystem.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/Window.h"
#include "report/generation/core/ppBands.h"
#include "report/generation/core/ppCtrls.h"
#include "report/generation/report/ppReport.h"
#include "report/model/settings/ppTextSearchSettings.h"
#include "report/output/pages/ppPage.h"
#include "report/output/printers/ppPrinter.h"
#include "report/output/printers/ppPrinterSetup.h"
#include "report/preview/window/ppOutlineViewer.h"
#include "report/preview/dialogs/ppPDlg.h"
#include "report/preview/window/ppPreview.h"
#include "report/preview/ppPreviewStartup.h"
#include "report/preview/window/ppPrvDlg.h"
#include "report/preview/toolbars/ppToolbarVexa.h"
#include "report/preview/viewer/ppViewer.h"
#include "report/preview/search/ppTextSearchPreview.h"
#include "report/preview/search/ppTextSearchRegistration.h"
#include "tests/TestSupport.h"
#include "tests/preview_x/UnderXSupport.h"
#include "tests/report/preview/window/TextInk.h"
#include "toolbar/themes/ppVexaNexus.h"
#include "toolbar/views/ppTBEditItem.h"
#include "toolbar/views/ppTBView.h"

namespace {

using underx::Box;
using underx::ItemBox;
using underx::Log;
using underx::LoggedMessageBox;
using underx::ScreenBox;
using underx::Underscored;

// Writes what the script aims at and checks, each line again only when it
// changed since it was last written (keyed by the line's subject).
class TWatch {
 public:
  explicit TWatch(TppReport* aReport) : report_(aReport) {}

  void Tick() {
    WatchPreview();
    WatchDialog();
  }

  void ButtonUp() {
    Log("button up " + std::to_string(++buttonUps_));
    lines_.Forget("editing");
  }

  void DialogClosed() {
    auto* dialog = dynamic_cast<TppCustomPrintDialog*>(report_->GetPrintDialog());
    if (!dialog) return;
    TppPageRequest* request = dialog->GetPageRequest();
    std::string pages;
    if (request)
      for (Integer i = 0; i < request->GetPageList()->GetCount(); ++i)
        pages += (i ? "," : "") + request->GetPageList()->Get(i);
    TppPrinterSetup* setup = dialog->GetPrinter() ? dialog->GetPrinter()->GetPrinterSetup() : nullptr;
    Log("request result=" + std::to_string(dialog->GetModalResult()) +
        " setting=" + std::to_string(request ? static_cast<int>(request->GetPageSetting()) : -1) +
        " pages=" + pages + " copies=" + std::to_string(setup ? setup->GetCopies() : 0) +
        " collation=" + std::to_string(setup ? setup->GetCollation() : 0) +
        " printer=" + (setup ? Underscored(setup->GetPrinterName()) : ""));
  }

 private:
  int buttonUps_ = 0;
  void Put(const std::string& aKey, const std::string& aLine) { lines_.Put(aKey, aLine); }

  void WatchPreview() {
    auto* form = dynamic_cast<TppPrintPreview*>(report_->GetPreviewForm());
    auto* preview = form ? dynamic_cast<TppPreview*>(form->GetPlugIn()) : nullptr;
    if (!preview || !form->Showing()) return;
    TppViewer* viewer = preview->GetViewer();
    TppToolbar* toolbar = preview->GetToolbar();
    const bool busy = viewer->GetBusy();

    for (TppVexaItem* item :
         {preview->GetPrintButton(), preview->GetEmailButton(), preview->GetAutoSearchButton(),
          preview->GetTextSearchButton(), preview->GetWholePageButton(), preview->GetPageWidthButton(),
          preview->GetZoom100Button(), preview->GetFirstButton(), preview->GetPriorButton(), preview->GetNextButton(),
          preview->GetLastButton(), preview->GetCancelButton()}) {
      if (!item || !item->GetVisible()) continue;
      const std::string where = ItemBox(toolbar, item);
      if (where.empty()) continue;
      const std::string name = Underscored(item->GetHint().empty() ? item->GetCaption() : item->GetHint());
      Put("item" + std::to_string(item->GetTag()), "item " + std::to_string(item->GetTag()) + " " + name + " " + where +
                                                        " " + std::to_string(item->GetEnabled()) + " " +
                                                        std::to_string(item->GetChecked()));
    }
    for (auto [key, box] : {std::pair{"page", preview->GetPageBox()}, std::pair{"zoom", preview->GetZoomBox()}}) {
      const std::string where = box ? ItemBox(toolbar, box) : "";
      if (where.empty()) continue;
      Put(std::string("box") + key, std::string("box ") + key + " " + where + " " + box->GetText());
      const Integer ink = InkWidthAlone(box->GetText(), toolbar->View()->GetFont());
      Put(std::string("ink") + key, std::string("ink ") + key + " " + std::to_string(ink));
      auto* viewer = dynamic_cast<TppTBEditItemViewer*>(toolbar->View()->Find(box));
      const bool editing = viewer && viewer->EditControl() && viewer->EditControl()->Focused();
      Put(std::string("editing") + key, std::string("editing ") + key + " " + (editing ? "1" : "0"));
    }
    Put("state", "state page=" + std::to_string(viewer->AbsolutePageNo()) +
                     " zoom=" + std::to_string(viewer->GetCalculatedZoom()) +
                     " setting=" + std::to_string(static_cast<int>(viewer->GetZoomSetting())) +
                     " busy=" + std::to_string(busy));

    TppOutlineViewer* outline = preview->GetOutlineViewer();
    std::string nodes;
    if (outline && outline->Showing())
      for (Integer i = 0; i < outline->GetItems()->Count(); ++i) {
        TTreeNode* node = outline->GetItems()->Item(i);
        nodes += (i ? "|" : "") + std::string(static_cast<size_t>(node->GetLevel()), '+') + node->GetText();
      }
    Put("nodes", "nodes " + nodes);
    if (outline && outline->Showing()) Put("outline", "outline " + ScreenBox(outline));

    WatchPane(preview);
    Put("focus", "focus " + Named(wm::GetFocus()));
    Put("capture", "capture " + Named(wm::GetCapture()));

    if (!ready_ && !busy && viewer->AbsolutePageNo() == 1) {
      ready_ = true;
      Log("ready");
    }
  }

  // The find-text pane's controls and the hits the status bar tells.
  void WatchPane(TppPreview* aPreview) {
    auto* pane = dynamic_cast<TppTextSearchPreview*>(aPreview->GetSearchPreview());
    if (!pane) return;
    Put("pane", std::string("pane ") + (pane->GetToolbarVisible() ? "1" : "0"));
    for (auto [name, control] : {std::pair<const char*, TControl*>{"edtFind", pane->GetTextBox()},
                                 {"btnFind", pane->GetFindButton()},
                                 {"btnDone", pane->GetDoneButton()}})
      if (control && control->Showing())
        Put(std::string("pane.control.") + name, std::string("control ") + name + " " + ScreenBox(control));
    TStatusBar* bar = aPreview->GetStatusBar();
    if (bar && bar->GetPanels()->Count() > 1) Put("found", "found " + bar->GetPanels()->Items(1)->GetText());
  }

  // A window as the log names it.
  static std::string Named(TWndHandle aWindow) {
    if (aWindow == NoWindow) return "-";
    TControl* control = wm::ControlOfHandle(aWindow);
    if (!control) return "?";
    return control->GetName().empty() ? control->ClassName() : control->GetName();
  }

  void WatchDialog() {
    TppPrintDialog* dialog = dialogWatch_.Find(report_);
    if (!dialog) return;
    dialogWatch_.PutControls(
        *dialog, {{"cbxPrinters", dialog->GetPrinterCombo()}, {"rdbAll", dialog->GetAllButton()},
                  {"rdbPages", dialog->GetPagesButton()},     {"edtPageRange", dialog->GetPageRangeEdit()},
                  {"edtCopies", dialog->GetCopiesEdit()},     {"cbxCollate", dialog->GetCollateBox()},
                  {"btnOK", dialog->GetOKButton()},           {"btnCancel", dialog->GetCancelButton()}});
    Put("dialog.value.pages", std::string("value rdbPages ") + (dialog->GetPagesButton()->GetChecked() ? "1" : "0"));
    Put("dialog.value.range", "value edtPageRange " + dialog->GetPageRangeEdit()->GetText());
    Put("dialog.value.copies", "value edtCopies " + dialog->GetCopiesEdit()->GetText());
    Put("dialog.value.collate", std::string("value cbxCollate ") + (dialog->GetCollateBox()->GetChecked() ? "1" : "0"));
    dialogWatch_.Opened();
  }

  TppReport* report_;
  underx::TChangedLines lines_;
  underx::TPrintDialogWatch dialogWatch_{lines_};
  bool ready_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  const std::string search = argc == 5 ? argv[4] : "";
  if ((argc != 4 && argc != 5) || (argc == 5 && search != "search" && search != "show-all")) {
    std::fprintf(stderr, "usage: PreviewUnderX <layout file> <theme> <log file> [search|show-all]\n");
    return 2;
  }
  underx::LogFile().open(argv[3]);
  try {
    EnsureGuiSystem();
    Application()->Initialize();
    // The theme asked for, not one saved by an earlier run.
    ppVexaStartup();
    TppThemeManager::SetThemeLoaded(true);
    ppSetCurrentTheme(argv[2]);
    ppPreviewStartup();
    Log("theme " + ppGetCurrentThemeName());

    TComponentPtr<TppReport> read(underx::ReadReportLayout(argv[1]));
    TppReport* report = read.get();
    if (!report) {
      std::fprintf(stderr, "PreviewUnderX: %s holds no report\n", argv[1]);
      return 1;
    }

    if (!search.empty()) {
      ppRegisterTextSearch();
      report->GetTextSearchSettings()->SetEnabled(true);
      report->GetTextSearchSettings()->SetShowAll(search == "show-all");
    }

    TWatch watch(report);
    report->SetOnPrintDialogClose([&watch](TObject*) { watch.DialogClosed(); });
    SetMessageBoxHook(LoggedMessageBox);
    wm::AddFetchObserver([&watch](bool aRemoved, TMsg& aMsg) {
      if (aRemoved && aMsg.Message == WM_LBUTTONUP) watch.ButtonUp();
    });

    TComponentPtr<TTimer> timer(new TTimer(nullptr));
    timer->SetInterval(100);
    timer->SetOnTimer([&watch](TObject*) { watch.Tick(); });
    timer->SetEnabled(true);

    report->PrintReport();
    timer->SetEnabled(false);
    Log("preview closed");
  } catch (const Exception& e) {
    std::fprintf(stderr, "PreviewUnderX: %s\n", e.Message().c_str());
    return 1;
  }
  return 0;
}
