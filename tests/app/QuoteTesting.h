#pragma once
// Printing the quote from the wizard's real form in tests: the example quote
// entered by clicks, a click on STAMPAJ whose modal preview is closed from
// inside once it shows its first page, the generated pages as text, and the
// positions of every component of the quote layout.
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/ScopeGuard.h"
#include "platform/gui/ExtCtrls.h"
#include "report/output/pages/ppDrwCmd.h"
#include "report/output/pages/ppPage.h"
#include "report/output/devices/ppPublisher.h"
#include "report/preview/dialogs/ppPDlg.h"
#include "report/preview/window/ppPreview.h"
#include "report/preview/ppPreviewStartup.h"
#include "report/preview/search/ppTextSearchRegistration.h"
#include "report/preview/window/ppPrvDlg.h"
#include "report/preview/viewer/ppViewer.h"
#include "tests/app/WizardTesting.h"
#include "toolbar/themes/controls/ppVexaItems.h"
#include "toolbar/themes/ppVexaNexus.h"

namespace quotetest {

// mmTop of every printable component of the quote layout, by name.
using TTops = std::map<std::string, Integer>;

inline TTops Tops(TForm1& f) {
  TTops tops;
  for (Integer i = 0; i < f.ComponentCount(); ++i)
    if (auto* p = dynamic_cast<TppPrintable*>(f.Components(i))) tops[p->GetName()] = p->GetmmTop();
  return tops;
}

// One line per draw command of a page: kind, bounds (microns) and text.
inline std::string PageText(const TppPage& page) {
  std::ostringstream out;
  for (Integer i = 0; i < page.DrawCommandCount(); ++i) {
    const TppDrawCommand* c = page.DrawCommands(i);
    out << c->ClassName() << ' ' << c->GetLeft() << ' ' << c->GetTop() << ' ' << c->GetWidth() << ' '
        << c->GetHeight();
    if (auto* t = dynamic_cast<const TppDrawText*>(c)) out << " '" << t->GetText() << "'";
    out << '\n';
  }
  return out.str();
}

// What one click on STAMPAJ showed.
struct TPrintRun {
  bool previewOpened = false;
  bool modal = false;             // the preview was application-modal
  Integer pageShown = 0;          // the page the preview showed first
  std::vector<std::string> pages;  // the cached pages, as PageText
  TTops topsWhileOpen;             // layout positions while the preview was open
};

// The wizard with the report windows started as the program starts them,
// and a configuration folder of its own (the preview keeps its toolbar
// positions there). Every message box is answered and recorded.
class QuoteWizard : public wiz::Wizard {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "quote-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    configDir_ = pattern;
    if (const char* v = std::getenv("XDG_CONFIG_HOME")) savedConfig_ = v;
    ::setenv("XDG_CONFIG_HOME", configDir_.c_str(), 1);
    ppVexaStartup();
    ppPreviewStartup();
    ppRegisterTextSearch();
    boxes_.emplace();
    Wizard::SetUp();
  }
  void TearDown() override {
    Wizard::TearDown();
    boxes_.reset();
    if (savedConfig_) ::setenv("XDG_CONFIG_HOME", savedConfig_->c_str(), 1);
    else ::unsetenv("XDG_CONFIG_HOME");
    std::filesystem::remove_all(configDir_);
  }

  testkit::MessageBoxRecorder& Boxes() { return *boxes_; }

  // The example quote of the navigation: "2 x 2 x 4" (48 tiles) in STANDARD
  // Orah (475), door 1 (9000), glazed 30 cm pipe (1100); the closing step
  // shows 52100 with the installation (19200), 32900 without it.
  void EnterExampleQuote(bool installation = true) {
    CompleteStep1(0, 0, 0);
    if (!installation) ClickItem(F().RadioGroup6, 1);
    Click(F().Button1);
    Click(F().CheckBox1);
    Click(F().Button1);
    Click(F().Button1);
    ClickItem(F().RadioGroup3, 0);
    ClickItem(F().RadioGroup4, 0);
    Click(F().Button1);
    ASSERT_EQ(F().PageControl1->GetActivePageIndex(), 4);
    ASSERT_EQ(F().Edit94->GetText(), installation ? "52100" : "32900");
  }

  // The quote with door 1, the glazed pipe and catalogue rows 1, 2 ... in
  // aQuantities' pieces each (the example quote has none of them).
  void EnterCatalogueQuote(const std::vector<std::string>& aQuantities) {
    CompleteStep1(0, 0, 0);
    Click(F().Button1);
    Click(F().CheckBox1);
    Click(F().Button1);
    for (size_t n = 0; n < aQuantities.size(); ++n) Kol(static_cast<int>(n) + 1)->SetText(aQuantities[n]);
    Click(F().Button1);
    ClickItem(F().RadioGroup3, 0);
    ClickItem(F().RadioGroup4, 0);
    Click(F().Button1);
    ASSERT_EQ(F().PageControl1->GetActivePageIndex(), 4);
  }

  // The open preview of ppReport1 once it shows a page and has finished
  // generating; nullptr otherwise.
  TppPrintPreview* ReadyPreview() {
    auto* open = dynamic_cast<TppPrintPreview*>(F().ppReport1->GetPreviewForm());
    if (!open || !open->GetVisible()) return nullptr;
    auto* plugIn = dynamic_cast<TppPreview*>(open->GetPlugIn());
    if (!plugIn || plugIn->GetViewer()->AbsolutePageNo() < 1) return nullptr;
    if (plugIn->GetCancelButton()->GetCaption() != "Close") return nullptr;
    return open;
  }

  // Clicks STAMPAJ as the user does. Once the preview shows its first page,
  // records what it shows, runs `inside` (with the preview still open) and
  // closes the preview. A preview that does not get ready within a few
  // seconds is closed all the same and fails the test.
  TPrintRun Print(const std::function<void(TppPrintPreview&)>& inside = nullptr) {
    TPrintRun run;
    int ticks = 0;
    TComponentPtr<TTimer> watch(new TTimer(nullptr));
    watch->SetInterval(10);
    watch->SetOnTimer([&](TObject*) {
      auto* any = dynamic_cast<TppPrintPreview*>(F().ppReport1->GetPreviewForm());
      if (!any) return;
      TppPrintPreview* open = ReadyPreview();
      if (!open && ++ticks < 500) return;
      watch->SetEnabled(false);
      if (!open) {
        ADD_FAILURE() << "the preview did not get ready";
        any->Close();
        return;
      }
      run.previewOpened = true;
      run.modal = open->IsModal() && QApplication::activeModalWidget() == open->Impl()->Widget();
      run.pageShown = open->GetPlugIn()->GetViewer()->AbsolutePageNo();
      const TppPublisher* publisher = F().ppReport1->GetPublisher();
      for (Integer i = 0; i < publisher->GetCachedPageCount(); ++i)
        run.pages.push_back(PageText(*publisher->GetCachedPage(i)));
      run.topsWhileOpen = Tops(F());
      if (inside) inside(*open);
      open->Close();
    });
    watch->SetEnabled(true);
    Click(F().stampaj);
    watch->SetEnabled(false);
    testkit::ProcessEvents();
    return run;
  }

 private:
  std::string configDir_;
  std::optional<std::string> savedConfig_;
  std::optional<testkit::MessageBoxRecorder> boxes_;
};

// Presses the preview's Print button from the event loop, as a click on it
// runs (what escapes goes to the application's error box), and offers the
// report's print dialog to aAnswer every 10 ms while the print runs, until
// aAnswer answers it (returns true). Answers whether the print ended.
inline bool PrintFromPreview(TppPreview& aPlugIn, TppProducer& aReport,
                             const std::function<bool(TppPrintDialog& aDialog)>& aAnswer) {
  TComponentPtr<TTimer> answer(new TTimer(nullptr));
  answer->SetInterval(10);
  answer->SetOnTimer([&](TObject*) {
    auto* dialog = dynamic_cast<TppPrintDialog*>(aReport.GetPrintDialog());
    if (dialog && dialog->GetVisible() && aAnswer(*dialog)) answer->SetEnabled(false);
  });
  bool done = false;
  TComponentPtr<TTimer> press(new TTimer(nullptr));
  press->SetInterval(1);
  press->SetOnTimer([&](TObject*) {
    press->SetEnabled(false);
    const auto finished = ScopeExit([&] { done = true; });
    aPlugIn.GetPrintButton()->Click();
  });
  answer->SetEnabled(true);
  press->SetEnabled(true);
  const Cardinal start = GetTickCount();
  while (!done && GetTickCount() - start < static_cast<Cardinal>(testkit::WaitLimitMs())) testkit::ProcessEvents(10);
  answer->SetEnabled(false);
  testkit::ProcessEvents();
  return done;
}

}  // namespace quotetest
