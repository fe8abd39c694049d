// A report that asks for its search criteria, on a real X server, for a
// script that types the values and clicks with real pointer and key events.
//
//   AutoSearchUnderX <one|tabs> <log file>
//
// Prints the auto-search report of the preview tests (twenty rows; the city
// "is equal to" and the quantity "between") to "Screen". "one" puts both
// criteria in one group; "tabs" puts them on two tabs, "Cities" (TabOrder -1)
// and "Quantities" (TabOrder 5), and starts the quantity at the invalid
// "lots" so that the first OK fails. While the dialog and the preview are
// open, a timer writes to the log, one line each, flushed at once, and again
// only when it changes:
//   "control <name> <left> <top> <right> <bottom>"   dialog controls on the
//       screen: value<n> and second<n> (panel n's edits), showall<n>, btnOK,
//       btnCancel, tab<n> (tab n of the strip)
//   "tab <n> <caption> image=<index> active=<0|1>"
//   "state <n> showall=<0|1> enabled=<0|1>"  panel n's show-all box and
//       whether its (first) edit is enabled
//   "error <n> <message>"  panel n's error message ("-" when none)
//   "dialog shown" / "dialog closed <modal result>"
//   "criteria <expression>|<show all>;..."  when the dialog has closed
//   "page <n> <text>|<text>..."  the texts of the page the preview shows
//   "ready"                once that page is shown and idle
//   "preview closed"       the preview is gone; the program ends
// The preview closes when the file "<log file>.close" appears. Exits 1 when
// printing raises.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/graphics/GuiSystem.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"
#include "report/output/pages/ppDrwCmd.h"
#include "report/output/pages/ppPage.h"
#include "report/preview/dialogs/ppASDlg.h"
#include "report/preview/window/ppPreview.h"
#include "report/preview/ppPreviewStartup.h"
#include "report/preview/window/ppPrvDlg.h"
#include "report/preview/toolbars/ppToolbarVexa.h"
#include "report/preview/viewer/ppViewer.h"
#include "tests/preview_x/UnderXSupport.h"
#include "tests/report/model/SearchDataView.h"
#include "tests/report/preview/dialogs/AutoSearchReport.h"
#include "toolbar/themes/ppVexaNexus.h"

namespace {

using underx::Log;
using underx::ScreenBox;

class TWatch {
 public:
  TWatch(TppReport* aReport, std::string aCloseFile) : report_(aReport), closeFile_(std::move(aCloseFile)) {}

  void Tick() {
    WatchDialog();
    WatchPreview();
  }

  void DialogClosed() {
    IppAutoSearchDialog* dialog = report_->GetAutoSearchDialog();
    auto* form = dialog ? dynamic_cast<TForm*>(dialog->FormComponent()) : nullptr;
    Log("dialog closed " + std::to_string(form ? form->GetModalResult() : 0));
    std::string criteria;
    for (Integer i = 0; i < report_->GetAutoSearchFieldCount(); ++i) {
      const TppAutoSearchField* f = report_->GetAutoSearchField(i);
      criteria += (i ? ";" : "") + f->GetSearchExpression() + "|" + (f->GetShowAllValues() ? "1" : "0");
    }
    Log("criteria " + criteria);
    dialogShown_ = false;
  }

 private:
  void Put(const std::string& aKey, const std::string& aLine) { lines_.Put(aKey, aLine); }

  void WatchDialog() {
    IppAutoSearchDialog* form = report_->GetAutoSearchDialog();
    auto* dialog = form ? dynamic_cast<TppAutoSearchDialog*>(form->FormComponent()) : nullptr;
    if (!dialog || !dialog->Showing() || !dialog->GetNotebook()) return;
    const std::vector<TppAutoSearchPanel*> panels = dialog->GetNotebook()->Panels();
    for (size_t i = 0; i < panels.size(); ++i) {
      const std::string n = std::to_string(i);
      if (auto* simple = dynamic_cast<TppSimpleSearchPanel*>(panels[i]); simple && simple->GetEdit()->Showing())
        Put("value" + n, "control value" + n + " " + ScreenBox(simple->GetEdit()));
      if (auto* between = dynamic_cast<TppBetweenSearchPanel*>(panels[i]); between && between->GetSecondEdit()->Showing())
        Put("second" + n, "control second" + n + " " + ScreenBox(between->GetSecondEdit()));
      if (panels[i]->GetShowAllCheckBox()->Showing())
        Put("showall" + n, "control showall" + n + " " + ScreenBox(panels[i]->GetShowAllCheckBox()));
      if (auto* simple = dynamic_cast<TppSimpleSearchPanel*>(panels[i]))
        Put("state" + n, "state " + n + " showall=" + (panels[i]->GetShowAllCheckBox()->GetChecked() ? "1" : "0") +
                             " enabled=" + (simple->GetEdit()->GetEnabled() ? "1" : "0"));
      TLabel* error = panels[i]->GetErrorLabel();
      Put("error" + n, "error " + n + " " + (error->GetVisible() ? error->GetCaption() : std::string("-")));
    }
    Put("btnOK", "control btnOK " + ScreenBox(dialog->GetOKButton()));
    Put("btnCancel", "control btnCancel " + ScreenBox(dialog->GetCancelButton()));
    if (TPageControl* pages = dialog->GetNotebook()->GetPageControl()) {
      for (Integer i = 0; i < pages->PageCount(); ++i) {
        const std::string n = std::to_string(i);
        TTabSheet* tab = pages->Pages(i);
        Put("tabbox" + n, "control tab" + n + " " + ScreenBox(pages, pages->TabRect(i)));
        Put("tab" + n, "tab " + n + " " + tab->GetCaption() + " image=" + std::to_string(tab->GetImageIndex()) +
                           " active=" + (pages->GetActivePage() == tab ? "1" : "0"));
      }
    }
    if (!dialogShown_) {
      dialogShown_ = true;
      Log("dialog shown");
    }
  }

  void WatchPreview() {
    auto* form = dynamic_cast<TppPrintPreview*>(report_->GetPreviewForm());
    auto* preview = form ? dynamic_cast<TppPreview*>(form->GetPlugIn()) : nullptr;
    if (!preview || !form->Showing()) return;
    TppViewer* viewer = preview->GetViewer();
    if (viewer->GetBusy()) return;
    if (TppPage* page = viewer->CurrentPage()) {
      std::string texts;
      for (Integer i = 0; i < page->DrawCommandCount(); ++i)
        if (auto* text = dynamic_cast<TppDrawText*>(page->DrawCommands(i)))
          texts += (texts.empty() ? "" : "|") + text->GetText();
      Put("page", "page " + std::to_string(page->GetAbsolutePageNo()) + " " + texts);
      if (!ready_) {
        ready_ = true;
        Log("ready");
      }
    }
    if (ready_ && std::filesystem::exists(closeFile_)) form->Close();
  }

  TppReport* report_;
  std::string closeFile_;
  underx::TChangedLines lines_;
  bool dialogShown_ = false;
  bool ready_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || (std::string(argv[1]) != "one" && std::string(argv[1]) != "tabs")) {
    std::fprintf(stderr, "usage: AutoSearchUnderX <one|tabs> <log file>\n");
    return 2;
  }
  const bool tabs = std::string(argv[1]) == "tabs";
  underx::LogFile().open(argv[2]);
  try {
    EnsureGuiSystem();
    Application()->Initialize();
    // The program's theme, not one saved by an earlier run.
    ppVexaStartup();
    TppThemeManager::SetThemeLoaded(true);
    ppSetCurrentTheme("Office2003");
    ppPreviewStartup();
    TComponentPtr<TComponent> owner(new TComponent(nullptr));
    owner->SetName("Form1");
    TMemoryPipeline* rows = nullptr;
    TppReport* report = NewAutoSearchReport(owner.get(), rows);
    if (tabs) {
      auto* cities = new TSearchDataView(owner.get());
      cities->description = "Cities";
      cities->tabOrder = -1;
      auto* quantities = new TSearchDataView(owner.get());
      quantities->description = "Quantities";
      quantities->tabOrder = 5;
      report->GetAutoSearchField(0)->SetDataView(cities);
      report->GetAutoSearchField(1)->SetDataView(quantities);
      report->GetAutoSearchField(1)->SetSearchExpression("lots,60");
    }
    TWatch watch(report, std::string(argv[2]) + ".close");
    report->SetOnAutoSearchDialogClose(TNotifyEvent([&watch](TObject*) { watch.DialogClosed(); }));
    TComponentPtr<TTimer> timer(new TTimer(nullptr));
    timer->SetInterval(100);
    timer->SetOnTimer([&watch](TObject*) { watch.Tick(); });
    timer->SetEnabled(true);
    report->Print();
    timer->SetEnabled(false);
    Log("preview closed");
  } catch (const Exception& e) {
    std::fprintf(stderr, "AutoSearchUnderX: %s\n", e.Message().c_str());
    return 1;
  }
  return 0;
}
