// How long the wizard takes to make its main form from the form resource (the
// quote layout with its logo included) and to bring the quote from the print
// step to its first page painted in the preview window. Off-screen, in a
// configuration folder of its own (the preview keeps its settings there).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "bench/BenchSupport.h"
#include "app/Unit1.h"
#include "platform/core/FormatSettings.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"
#include "report/output/files/ppFilDev.h"
#include "report/output/pdf/ppPDFDevice.h"
#include "report/preview/window/ppPreview.h"
#include "report/preview/ppPreviewStartup.h"
#include "report/preview/window/ppPrvDlg.h"
#include "report/preview/viewer/ppViewer.h"
#include "report/preview/search/ppTextSearchRegistration.h"
#include "toolbar/themes/ppVexaNexus.h"

namespace {

const char* const kTitle = "Izracunajte ukupnu cenu kaljeve peci";

void Prepare() {
  Application()->Initialize();
  Application()->SetTitle(kTitle);
}

// The form from its resource, shown, its events processed, freed.
void BM_CreateMainForm(benchmark::State& aState) {
  Prepare();
  for (auto _ : aState) {
    TComponentPtr<TForm1> form(CreateFormFromResource<TForm1>(nullptr));
    form->Show();
    Application()->ProcessMessages();
    benchmark::DoNotOptimize(form.get());
  }
}

// Reading the form resource's text into its binary form and the components
// out of it is most of the form's making; this is the reading alone.
void BM_ReadFormResource(benchmark::State& aState) {
  Prepare();
  for (auto _ : aState) {
    TComponentPtr<TForm1> form(CreateFormFromResource<TForm1>(nullptr));
    benchmark::DoNotOptimize(form.get());
  }
}

// The example quote of the closing step: size "2 x 2 x 4" with model and
// colour, doors 1 and 3, three pieces of firebrick row 1 and two of row 36,
// a glazed 30 cm pipe and one grate, installation accepted.
void EnterExampleQuote(TForm1& aForm) {
  aForm.dimenzije_peci->SetItemIndex(0);
  aForm.dimenzije_peciChange(aForm.dimenzije_peci);
  aForm.RadioGroup1->SetItemIndex(0);
  aForm.RadioGroup2->SetItemIndex(0);
  aForm.Button1->Click();
  aForm.CheckBox1->SetChecked(true);
  aForm.CheckBox3->SetChecked(true);
  aForm.Button1->Click();
  aForm.kol1->SetText("3");
  aForm.kol36->SetText("2");
  aForm.Button4->Click();
  aForm.Button1->Click();
  aForm.RadioGroup3->SetItemIndex(0);
  aForm.RadioGroup4->SetItemIndex(0);
  aForm.kol52->SetText("1");
  aForm.Button6->Click();
  aForm.Button1->Click();
  Application()->ProcessMessages();
}

// The print step as a click on STAMPAJ runs it, up to the first page on
// screen in the preview window: the captions and item rows decided, every
// page generated into the report's page cache, the modal preview form made
// and shown, page 1 drawn by its viewer's screen device and painted by the
// viewer's paint box (whose paint handler copies the page bitmap to the
// window). The time of an iteration ends when that paint handler has run
// for page 1; the preview is closed from there and the click returns.
void BM_QuoteToFirstPage(benchmark::State& aState) {
  using Clock = std::chrono::steady_clock;
  Prepare();
  TComponentPtr<TForm1> form(CreateFormFromResource<TForm1>(nullptr));
  form->Show();
  Application()->ProcessMessages();
  EnterExampleQuote(*form);
  if (form->Edit94->GetText() != "59758") {
    aState.SkipWithError(("the example quote closes at " + form->Edit94->GetText() + ", not 59758").c_str());
    return;
  }
  TppReport* report = form->ppReport1;
  Integer pagesMade = 0;
  report->SetOnStartPage([&pagesMade](TObject*) { ++pagesMade; });

  // Set when the preview's paint box has painted page 1.
  std::optional<Clock::time_point> painted;
  TppPrintPreview* preview = nullptr;
  report->SetOnPreviewFormCreate([&](TObject*) {
    preview = dynamic_cast<TppPrintPreview*>(report->GetPreviewForm());
    if (!preview || !preview->GetPlugIn()) return;
    TppViewer* viewer = preview->GetPlugIn()->GetViewer();
    TPaintBox* paintBox = viewer->GetPaintBox();
    const TNotifyEvent paint = paintBox->GetOnPaint();
    paintBox->SetOnPaint([&painted, paint, viewer](TObject* aSender) {
      if (paint) paint(aSender);
      // (What the paint handler itself asks before it copies the page.)
      if (painted || viewer->AbsolutePageNo() != 1 || !viewer->CanDraw()) return;
      painted = Clock::now();
    });
  });
  // Closes the preview once page 1 is on screen, or after 30 s without it.
  Clock::time_point clicked;
  TComponentPtr<TTimer> closer(new TTimer(nullptr));
  closer->SetInterval(1);
  closer->SetOnTimer([&](TObject*) {
    if (!preview || (!painted && Clock::now() - clicked < std::chrono::seconds(30))) return;
    // Once: the closed preview is freed before the click returns.
    closer->SetEnabled(false);
    preview->Close();
  });
  Integer runs = 0;
  for (auto _ : aState) {
    painted.reset();
    preview = nullptr;
    closer->SetEnabled(true);
    clicked = Clock::now();
    form->stampaj->Click();
    closer->SetEnabled(false);
    if (!painted) {
      aState.SkipWithError("the preview did not paint page 1 within 30 s");
      break;
    }
    aState.SetIterationTime(std::chrono::duration<double>(*painted - clicked).count());
    ++runs;
  }
  report->SetOnStartPage(nullptr);
  report->SetOnPreviewFormCreate(nullptr);
  aState.counters["pages_made_per_run"] = runs ? static_cast<double>(pagesMade) / runs : 0.0;
}

BENCHMARK(BM_CreateMainForm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadFormResource)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuoteToFirstPage)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  // Off-screen, whatever display the caller has; before the application
  // object is made. The units start as the program's entry starts them.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  std::string config = (std::filesystem::temp_directory_path() / "quote-bench-XXXXXX").string();
  if (!mkdtemp(config.data())) return 1;
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  GetLocaleFormatSettings();
  RegisterGuiClasses();
  ppVexaStartup();
  ppPreviewStartup();
  ppRegisterTextSearch();
  ppFileDevicesStartup();
  ppPDFStartup();
  const int status = benchsupport::RunBenchmarks(argc, argv);
  std::error_code ignored;
  std::filesystem::remove_all(config, ignored);
  return status;
}
