// Layout templates kept in a template table, saved and opened through the
// template dialogs on a real X server, for a script that drives the
// dialogs with real pointer and key events.
//
//   TemplatesUnderX <layout file> <folder> <log file>
//
// The program reads the report from its text form and prints it to
// <folder>/original.pdf. The template table (a name column and a BLOB
// column) holds one template, "Invoice", to begin with. Then, one after the
// other:
//   1. the save dialog: OK saves the report's layout to the table under the
//      name chosen ("saved <name>"); the program then stores a damaged copy
//      of it as "Damaged" (one property renamed to one no label has);
//   2. the open dialog: OK loads the chosen template into a fresh report
//      and prints it to <folder>/loaded.pdf ("printed loaded.pdf");
//   3. the open dialog again: OK loads the chosen template into that same
//      report, which reports a read error in the template error dialog;
//      when the load fails the program says so ("load failed <message>")
//      and whether the report is as it was before ("unchanged 1" or 0).
// While a dialog is open, a timer writes to the log, one line each and
// flushed at once, what the script needs to aim and to check:
//   "dialog template|error shown" / "dialog template|error closed <result>"
//   "caption <text>"                         the shown dialog's caption
//   "control <name> <left> <top> <right> <bottom>"   its controls
//   "entry <name> <left> <top> <right> <bottom>"     the names listed
//   "names <name>|<name>..."                 all names listed, in order
//   "value edtTemplateName <text>"           the name typed
//   "message <text>" / "message closed"      a real message box and its end
//   "done"                                   the program ends (exit 0)
// A line is written again only when it changes; names and texts have "_"
// for blanks. Exits 1 when something that should work fails.
#include <cstdio>
#include <string>

#include "platform/core/Exceptions.h"
#include "platform/graphics/GuiSystem.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"
#include "report/generation/core/ppBands.h"
#include "report/generation/core/ppCtrls.h"
#include "report/generation/core/ppReportTemplate.h"
#include "report/generation/report/ppReport.h"
#include "report/model/ppUserInterface.h"
#include "report/model/settings/ppTmplat.h"
#include "report/output/pdf/ppPDFDevice.h"
#include "report/preview/ppPreviewStartup.h"
#include "report/preview/dialogs/ppTmDlg.h"
#include "report/preview/dialogs/ppTmEDlg.h"
#include "tests/TestSupport.h"
#include "tests/preview_x/UnderXSupport.h"
#include "tests/report/model/MemoryPipeline.h"

namespace {

using underx::Log;
using underx::LoggedMessageBox;
using underx::ScreenBox;
using underx::Underscored;

// Writes where the shown template dialogs' controls are, each line again
// only when it changed since it was last written (keyed by its subject).
class TWatch {
 public:
  void Tick() {
    TppTemplateDialog* names = nullptr;
    TppTemplateErrorDialog* error = nullptr;
    for (TComponent* form : ppUserInterface().ScreenForms()) {
      auto* f = dynamic_cast<TCustomForm*>(form);
      if (!f || !f->Showing()) continue;
      if (auto* d = dynamic_cast<TppTemplateDialog*>(f)) names = d;
      if (auto* d = dynamic_cast<TppTemplateErrorDialog*>(f)) error = d;
    }
    if (names) WatchNames(*names);
    if (error) WatchError(*error);
  }

  // A dialog closed: what is known of it is written afresh next time.
  void Forget() { lines_.Forget(); }

 private:
  void Put(const std::string& aKey, const std::string& aLine) { lines_.Put(aKey, aLine); }

  void WatchNames(TppTemplateDialog& aDialog) {
    Put("caption", "caption " + Underscored(aDialog.GetCaption()));
    for (auto [name, control] : {std::pair<const char*, TControl*>{"edtTemplateName", aDialog.GetNameEdit()},
                                 {"lbxTemplates", aDialog.GetTemplateList()},
                                 {"btnOK", aDialog.GetOKButton()},
                                 {"btnCancel", aDialog.GetCancelButton()}})
      Put(std::string("control.") + name, std::string("control ") + name + " " + ScreenBox(control));
    TListBox* list = aDialog.GetTemplateList();
    std::string all;
    for (Integer i = 0; i < list->GetItems()->GetCount(); ++i) {
      const std::string name = Underscored(list->GetItems()->Get(i));
      all += (i ? "|" : "") + name;
      Put("entry." + name, "entry " + name + " " + ScreenBox(list, list->ItemRect(i)));
    }
    Put("names", "names " + all);
    Put("value", "value edtTemplateName " + Underscored(aDialog.GetNameEdit()->GetText()));
    Put("shown", "dialog template shown");
  }

  void WatchError(TppTemplateErrorDialog& aDialog) {
    Put("caption", "caption " + Underscored(aDialog.GetCaption()));
    std::string message;
    aDialog.GetErrorMessage(message);
    Put("text", "text " + Underscored(message));
    for (auto [name, control] : {std::pair<const char*, TControl*>{"btnIgnore", aDialog.GetIgnoreButton()},
                                 {"btnCancel", aDialog.GetCancelButton()},
                                 {"btnIgnoreAll", aDialog.GetIgnoreAllButton()}})
      Put(std::string("control.") + name, std::string("control ") + name + " " + ScreenBox(control));
    Put("shown", "dialog error shown");
  }

  underx::TChangedLines lines_;
};

TWatch watch;

// Asks for a template name in the template dialog, as an application does:
// created through the dialog registry, shown modally, freed. Empty when
// the dialog was cancelled.
std::string AskName(TMemoryPipeline& aTable, bool aSaveMode, const std::string& aCurrentName) {
  TComponentPtr<TComponent> form(
      ppUserInterface().CreateDialog(ppTemplateDialogClass, TppDialogOwner::Application, true));
  auto& dialog = dynamic_cast<TppCustomTemplateDialog&>(*form);
  dialog.SetSaveMode(aSaveMode);
  dialog.SetNameField("Name");
  dialog.SetDataPipeline(&aTable);
  dialog.SetTemplateName(aCurrentName);
  dialog.SetLanguageIndex(0);
  const TModalResult result = dialog.ShowModal();
  std::string name;
  dialog.GetTemplateName(name);
  Log("dialog template closed " + std::to_string(result) + " " + Underscored(name));
  watch.Forget();
  return result == mrOk ? name : "";
}

// The report's template kept in aTable under aName.
void UseTable(TppReport& aReport, TMemoryPipeline& aTable, const std::string& aName) {
  TppTemplateDBSettings* settings = aReport.GetTemplate()->GetDatabaseSettings();
  settings->SetDataPipeline(&aTable);
  settings->SetNameField("Name");
  settings->SetTemplateField("Template");
  settings->SetName(aName);
}

void PrintToPdf(TppReport& aReport, const std::string& aFile) {
  aReport.SetDeviceType("PDF");
  aReport.SetShowPrintDialog(false);
  aReport.SetShowCancelDialog(false);
  aReport.SetTextFileName(aFile);
  aReport.PrintReport();
}

// The template stored in aTable under aName.
std::string StoredTemplate(TMemoryPipeline& aTable, const std::string& aName) {
  for (Integer row = 0; row < aTable.RowCount(); ++row)
    if (VarToStr(aTable.RowValue(row, "Name")) == aName) return VarToStr(aTable.RowValue(row, "Template"));
  return "";
}

// Adds a record to the open table, as a database is written.
void StoreTemplate(TMemoryPipeline& aTable, const std::string& aName, const std::string& aBytes) {
  TStringStream bytes(aBytes);
  aTable.Insert();
  aTable.SetFieldValue("Name", Variant(aName));
  aTable.SetFieldFromStream("Template", &bytes);
  aTable.Post();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: TemplatesUnderX <layout file> <folder> <log file>\n");
    return 2;
  }
  const std::string folder = argv[2];
  underx::LogFile().open(argv[3]);
  try {
    EnsureGuiSystem();
    Application()->Initialize();
    ppPreviewStartup();
    ppPDFStartup();

    TComponentPtr<TppReport> read(underx::ReadReportLayout(argv[1]));
    TppReport* report = read.get();
    if (!report) {
      std::fprintf(stderr, "TemplatesUnderX: %s holds no report\n", argv[1]);
      return 1;
    }
    PrintToPdf(*report, folder + "/original.pdf");
    Log("printed original.pdf");

    TComponentPtr<TMemoryPipeline> table(new TMemoryPipeline(nullptr));
    table->SetName("plTemplates");
    table->AddColumn("Name");
    table->AddColumn("Template", dtBLOB);
    table->Open();
    StoreTemplate(*table, "Invoice", BinaryOf(report));

    SetMessageBoxHook(LoggedMessageBox);
    TComponentPtr<TTimer> timer(new TTimer(nullptr));
    timer->SetInterval(100);
    timer->SetOnTimer([](TObject*) { watch.Tick(); });
    timer->SetEnabled(true);

    // 1. Save.
    const std::string savedName = AskName(*table, true, "Quote");
    if (savedName.empty()) throw Exception("the save dialog was cancelled");
    UseTable(*report, *table, savedName);
    report->GetTemplate()->SaveToDatabase();
    Log("saved " + Underscored(savedName));
    const std::string stored = StoredTemplate(*table, savedName);
    if (stored.empty()) throw Exception("nothing was stored under " + savedName);
    // One label's Caption renamed to a property no label has.
    std::string damaged = BinaryToCrLfText(stored);
    const size_t at = damaged.find("Caption = ");
    if (at == std::string::npos) throw Exception("the saved template holds no caption");
    damaged.replace(at, 7, "Captoin");
    StoreTemplate(*table, "Damaged", TextToBinary(damaged));

    // 2. Open into a fresh report and print.
    const std::string openName = AskName(*table, false, "");
    if (openName.empty()) throw Exception("the open dialog was cancelled");
    TComponentPtr<TComponent> owner(new TComponent(nullptr));
    auto* fresh = new TppReport(owner.get());
    UseTable(*fresh, *table, openName);
    fresh->GetTemplate()->LoadFromDatabase();
    Log("loaded " + Underscored(openName));
    PrintToPdf(*fresh, folder + "/loaded.pdf");
    Log("printed loaded.pdf");

    // 3. Open a damaged template into that report.
    const std::string damagedName = AskName(*table, false, "");
    if (damagedName.empty()) throw Exception("the open dialog was cancelled");
    const std::string before = BinaryOf(fresh);
    UseTable(*fresh, *table, damagedName);
    try {
      fresh->GetTemplate()->LoadFromDatabase();
      Log("loaded " + Underscored(damagedName));
    } catch (const Exception& e) {
      Log("load failed " + Underscored(e.Message()));
    }
    UseTable(*fresh, *table, openName);
    Log(std::string("unchanged ") + (BinaryOf(fresh) == before ? "1" : "0"));
    timer->SetEnabled(false);
    Log("done");
  } catch (const Exception& e) {
    std::fprintf(stderr, "TemplatesUnderX: %s\n", e.Message().c_str());
    Log("error " + Underscored(e.Message()));
    return 1;
  }
  return 0;
}
