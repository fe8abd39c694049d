// The quote e-mailed from its preview on a real X server, for a script that
// drives the preview and the e-mail windows with real pointer and key
// events.
//
//   EmailUnderX quote <log file>   the wizard's quote, e-mail enabled
//   EmailUnderX login <log file>   the login window alone
//
// "quote" makes the wizard's form from its resource, turns the quote
// report's e-mail on with the compose window shown, two recipients, one
// copy and a body preset, and prints the quote to its preview (modal). The
// preview's e-mail button then runs the e-mail object, which shows the
// compose window and, on Send, hands the exported quote to the desktop's
// mail client. "login" shows the login window with a host and a user name.
// While the windows are open, a timer writes to the log, one line each and
// flushed at once, whatever the script needs to aim and to check:
//   "item email|close email|close <left> <top> <right> <bottom>"
//                                          the preview's buttons
//   "ready"                                the preview shows the first page
//   "dialog email|login shown" / "dialog email|login closed"
//   "caption <text>"                       the shown window's caption
//   "control <name> <left> <top> <right> <bottom>"   its controls and the
//                                          compose window's Send and menus
//   "value <name> <text>"                  the compose window's fields and
//                                          rows shown ("row <name> 0|1")
//   "menu open|closed"                     a menu of the compose window's
//                                          menu bar open (and painted)
//   "message <text>" / "message closed"    a real message box and its end
//   "preview closed" / "done"              the program ends (exit 0)
// A line is written again only when it changes; texts have "_" for blanks.
#include <cstdio>
#include <string>

#include "app/Unit1.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FormatSettings.h"
#include "platform/graphics/GuiSystem.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"
#include "platform/window/Window.h"
#include "report/model/ppUserInterface.h"
#include "report/output/files/ppFilDev.h"
#include "report/output/pdf/ppPDFDevice.h"
#include "report/preview/email/ppEmailDlg.h"
#include "report/preview/email/ppEmailLoginDlg.h"
#include "report/preview/window/ppPreview.h"
#include "report/preview/ppPreviewStartup.h"
#include "report/preview/window/ppPrvDlg.h"
#include "report/preview/viewer/ppViewer.h"
#include "tests/preview_x/UnderXSupport.h"
#include "toolbar/themes/ppVexaNexus.h"
#include "toolbar/views/ppTBPopup.h"
#include "toolbar/views/ppTBView.h"

namespace {

using underx::ItemBox;
using underx::Log;
using underx::LoggedMessageBox;
using underx::ScreenBox;
using underx::Underscored;

class TWatch {
 public:
  explicit TWatch(TppReport* aReport) : report_(aReport) {}

  void Tick() {
    TppEmailDialog* email = nullptr;
    TppEmailLoginDialog* login = nullptr;
    for (TComponent* form : ppUserInterface().ScreenForms()) {
      auto* f = dynamic_cast<TCustomForm*>(form);
      if (!f || !f->Showing()) continue;
      if (auto* d = dynamic_cast<TppEmailDialog*>(f)) email = d;
      if (auto* d = dynamic_cast<TppEmailLoginDialog*>(f)) login = d;
    }
    if (email) WatchEmail(*email);
    else Closed("email", emailShown_);
    if (login) WatchLogin(*login);
    else Closed("login", loginShown_);
    if (report_) WatchPreview();
  }

 private:
  void Put(const std::string& aKey, const std::string& aLine) { lines_.Put(aKey, aLine); }

  void Closed(const std::string& aWhich, bool& aShown) {
    if (!aShown) return;
    aShown = false;
    Log("dialog " + aWhich + " closed");
    lines_.Forget();
  }

  void WatchPreview() {
    auto* form = dynamic_cast<TppPrintPreview*>(report_->GetPreviewForm());
    auto* preview = form ? dynamic_cast<TppPreview*>(form->GetPlugIn()) : nullptr;
    if (!preview || !form->Showing()) return;
    for (auto [name, item] : {std::pair<const char*, TppVexaItem*>{"email", preview->GetEmailButton()},
                              {"close", preview->GetCancelButton()}}) {
      if (!item || !item->GetVisible()) continue;
      const std::string where = ItemBox(preview->GetToolbar(), item);
      if (!where.empty()) Put(std::string("item.") + name, std::string("item ") + name + " " + name + " " + where);
    }
    TppViewer* viewer = preview->GetViewer();
    if (!ready_ && !viewer->GetBusy() && viewer->AbsolutePageNo() == 1) {
      ready_ = true;
      Log("ready");
    }
  }

  void WatchEmail(TppEmailDialog& aDialog) {
    Put("caption", "caption " + Underscored(aDialog.GetCaption()));
    for (auto [name, row] : {std::pair<const char*, TppEmailRow>{"edtTo", erTo},
                             {"edtCC", erCC},
                             {"edtBCC", erBCC},
                             {"edtSubject", erSubject},
                             {"edtFileName", erFileName}}) {
      TControl* edit = aDialog.GetRowControl(row);
      Put(std::string("row.") + name, std::string("row ") + name + " " + (aDialog.GetRowShown(row) ? "1" : "0"));
      if (edit->Showing()) Put(std::string("control.") + name, std::string("control ") + name + " " + ScreenBox(edit));
      Put(std::string("value.") + name, std::string("value ") + name + " " + Underscored(aDialog.GetEdit(row)->GetText()));
    }
    Put("value.body", "value memBody " + Underscored(aDialog.GetBody()->GetLines()->GetText()));
    Put("value.format", "value cbxFileType " + Underscored(aDialog.GetFileTypeBox()->GetText()));
    const std::string send = ItemBox(aDialog.GetToolbar(), aDialog.GetToolbar()->GetSendButton());
    if (!send.empty()) Put("control.send", "control btnSend " + send);
    const std::string options = ItemBox(aDialog.GetMenu(), aDialog.GetMenu()->GetOptionsMenu());
    if (!options.empty()) Put("control.options", "control mnuOptions " + options);
    Put("value.connection", std::string("value mnuConnection ") +
                                (aDialog.GetMenu()->GetConnectionMenu()->GetVisible() ? "1" : "0"));
    // A menu of the menu bar open, logged once it is painted.
    TppTBView* menuView = aDialog.GetMenu()->View();
    TppTBPopupWindow* open = menuView ? menuView->OpenWindow() : nullptr;
    const bool menuOpen = open && open->Visible();
    if (menuOpen) wm::FlushPaints();
    Put("menu", std::string("menu ") + (menuOpen ? "open" : "closed"));
    if (!emailShown_) {
      emailShown_ = true;
      Log("dialog email shown");
    }
  }

  void WatchLogin(TppEmailLoginDialog& aDialog) {
    Put("caption", "caption " + Underscored(aDialog.GetCaption()));
    for (auto [name, control] : {std::pair<const char*, TControl*>{"edtHostAddr", aDialog.GetHostEdit()},
                                 {"edtUserName", aDialog.GetUserEdit()},
                                 {"edtPass", aDialog.GetPasswordEdit()},
                                 {"btnOk", aDialog.GetOKButton()},
                                 {"btnCancel", aDialog.GetCancelButton()},
                                 {"btnTest", aDialog.GetTestButton()}})
      Put(std::string("control.") + name, std::string("control ") + name + " " + ScreenBox(control));
    if (!loginShown_) {
      loginShown_ = true;
      Log("dialog login shown");
    }
  }

  TppReport* report_;
  underx::TChangedLines lines_;
  bool ready_ = false;
  bool emailShown_ = false;
  bool loginShown_ = false;
};

int RunQuote() {
  TComponentPtr<TForm1> form(CreateFormFromResource<TForm1>(nullptr));
  form->Show();
  TppReport* report = form->ppReport1;
  TppEmailSettings* mail = report->GetEmailSettings();
  mail->SetEnabled(true);
  mail->SetShowEmailDialog(true);
  mail->SetPreviewInEmailClient(true);
  mail->SetReportFormat("PDF");
  mail->GetRecipients()->Add("kupac@example.com");
  mail->GetRecipients()->Add("Ana Kovac <ana@example.com>");
  mail->GetCarbonCopy()->Add("prodaja@example.com");
  mail->GetBody()->Add("Postovani,");
  mail->GetBody()->Add("u prilogu je ponuda.");

  TWatch watch(report);
  TComponentPtr<TTimer> timer(new TTimer(nullptr));
  timer->SetInterval(100);
  timer->SetOnTimer([&watch](TObject*) { watch.Tick(); });
  timer->SetEnabled(true);
  form->stampajClick(nullptr);
  timer->SetEnabled(false);
  Log("preview closed");
  return 0;
}

int RunLogin() {
  TWatch watch(nullptr);
  TComponentPtr<TTimer> timer(new TTimer(nullptr));
  timer->SetInterval(100);
  timer->SetOnTimer([&watch](TObject*) { watch.Tick(); });
  timer->SetEnabled(true);
  TComponentPtr<TppEmailLoginDialog> login(new TppEmailLoginDialog(nullptr));
  login->SetHostAddress("mail.example.com");
  login->SetUserName("prodaja");
  login->SetPassword("secret");
  const TModalResult result = login->ShowModal();
  watch.Tick();
  timer->SetEnabled(false);
  Log("login result " + std::to_string(result));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || (std::string(argv[1]) != "quote" && std::string(argv[1]) != "login")) {
    std::fprintf(stderr, "usage: EmailUnderX quote|login <log file>\n");
    return 2;
  }
  underx::LogFile().open(argv[2]);
  int status = 1;
  try {
    GetLocaleFormatSettings();
    RegisterGuiClasses();
    EnsureGuiSystem();
    ppVexaStartup();
    ppPreviewStartup();
    ppFileDevicesStartup();
    ppPDFStartup();
    Application()->Initialize();
    SetMessageBoxHook(LoggedMessageBox);
    status = std::string(argv[1]) == "quote" ? RunQuote() : RunLogin();
  } catch (const Exception& e) {
    std::fprintf(stderr, "EmailUnderX: %s\n", e.Message().c_str());
    return 1;
  }
  Log("done");
  return status;
}
