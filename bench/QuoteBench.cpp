// How long the wizard takes to make its main form from the form resource (the
// quote layout with its logo included) and to bring the quote to the first
// page of the preview: the rows of an example quote decided and captioned as
// the print step does it, all pages generated into the report's page cache,
// and page 1 drawn by a screen device the way the preview's viewer does.
// Off-screen; nothing modal opens.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "app/Unit1.h"
#include "platform/core/FormatSettings.h"
#include "platform/gui/Forms.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/pages/ppPage.h"
#include "report/output/devices/ppPublisher.h"
#include "report/preview/ppPreviewStartup.h"
#include "report/preview/ppScreenDevice.h"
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

// The print step up to its generation: the closing step's texts into their
// labels, the item rows decided.
void CaptionQuote(TForm1& aForm) {
  aForm.ppLabel[259]->SetCaption(aForm.Edit1->GetText());
  aForm.ppLabel[260]->SetCaption(aForm.Edit3->GetText());
  aForm.ppLabel[261]->SetCaption(aForm.Edit2->GetText());
  aForm.ppLabel[322]->SetCaption(aForm.Edit1->GetText());
  aForm.ppLabel[323]->SetCaption(aForm.Edit37->GetText());
  aForm.FillItemRows();
  aForm.ppLabel[239]->SetCaption(aForm.dimenzija->GetText());
  aForm.ppLabel[247]->SetCaption(aForm.montaza->GetText());
  aForm.ppLabel[250]->SetCaption(aForm.Edit89->GetText());
  aForm.ppLabel[253]->SetCaption(aForm.Edit94->GetText());
}

void BM_QuoteToFirstPage(benchmark::State& aState) {
  Prepare();
  ppSetScreenResolutionProvider([] { return 96; });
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

  // The preview's device: page 1 in a view of the preview's size, whole page.
  TComponentPtr<TppScreenDevice> device(new TppScreenDevice(nullptr));
  device->SetReport(report);
  device->SetViewBox(1000, 700);
  device->SetZoomSetting(zsWholePage);
  device->SetPublisher(report->GetPublisher());
  Integer runs = 0;
  for (auto _ : aState) {
    device->GetPageRequest()->SetPageSetting(psSinglePage);
    device->GetPageRequest()->SetPageRequested(1);
    CaptionQuote(*form);
    report->PrintToDevices();
    benchmark::DoNotOptimize(device->GetBitmap());
    aState.PauseTiming();
    form->RestoreQuoteLayout();
    ++runs;
    aState.ResumeTiming();
  }
  if (device->GetAbsolutePageNo() != 1 || device->GetPage()->DrawCommandCount() == 0) {
    aState.SkipWithError("the screen device shows no page 1");
    return;
  }
  aState.counters["commands_on_page_1"] = device->GetPage()->DrawCommandCount();
  aState.counters["pages_made_per_run"] = runs ? static_cast<double>(pagesMade) / runs : 0.0;
  report->SetOnStartPage(nullptr);
  device->SetPublisher(nullptr);
  device->SetReport(nullptr);
  ppSetScreenResolutionProvider(nullptr);
}

BENCHMARK(BM_CreateMainForm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadFormResource)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuoteToFirstPage)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Off-screen, whatever display the caller has; before the application
  // object is made. The units start as the program's entry starts them.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  GetLocaleFormatSettings();
  RegisterGuiClasses();
  ppVexaStartup();
  ppPreviewStartup();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
