// How the preview's text search keeps up with the preview itself, on a
// report of generated rows (tests/report/generation/RowsReport.h) that nothing has cached
// yet: 50 rows a page in a detail band, and a page footer whose label holds
// the word searched for, once per page.
//
//   build/bench/TextSearchBench --benchmark_filter='SearchVersusPaging/1000/'
//
// SearchVersusPaging/<pages>, each part on a fresh report shown in a viewer
// at page 1, with the page cache on (as in the preview):
//   (a) paging: the viewer asks for pages 2 .. <pages> one by one, as the
//       user paging through the preview does (each page made and drawn);
//   (b) searching: "Full Search" searches the word from page 1 and then
//       walks forward to the end, as the search pane's Last does (each page
//       made and searched; the search's own device draws nothing).
// Counters: paging_ms and search_ms, the wall times of (a) and (b); ratio,
// search_ms / paging_ms (what searching costs beyond paging; the target is
// at most 1.5); max_gap_ms, the longest time during (b) in which pending
// input could not run (between two yields through the engine's user
// interface, generation's yields included; the target is at most 50 ms),
// and paging_max_gap_ms, the same during (a) (paging asks for no yield of
// its own between pages: the gaps of generation alone); yields during (b);
// hits found and pages made.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "bench/BenchSupport.h"
#include "tests/report/generation/RowsReport.h"
#include "platform/graphics/GuiSystem.h"
#include "platform/gui/Forms.h"
#include "platform/io/Streams.h"
#include "platform/rtti/Filer.h"
#include "platform/rtti/ObjectText.h"
#include "report/generation/bands/ppBands.h"
#include "report/generation/data/ppCtrlsDB.h"
#include "report/generation/printables/ppCtrls.h"
#include "report/generation/report/ppReport.h"
#include "report/model/ppUserInterface.h"
#include "report/model/settings/ppTextSearchSettings.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/devices/ppPublisher.h"
#include "report/output/pages/ppDrwCmd.h"
#include "report/preview/ppScreenDevice.h"
#include "report/preview/ppViewer.h"
#include "report/preview/search/ppTextSearchDrawCommandHighlighter.h"
#include "report/preview/search/ppTextSearchHighlighter.h"
#include "report/preview/search/ppTextSearchRichTextEngine.h"

namespace {

using TClock = std::chrono::steady_clock;

constexpr int kRowsPerPage = 50;
const char* const kWord = "zephyr";

double Milliseconds(TClock::duration aDuration) {
  return std::chrono::duration<double, std::milli>(aDuration).count();
}

// The longest time between two yields to pending input.
class TYieldClock : public TppUserInterface {
 public:
  void ProcessMessages() override {
    const TClock::time_point now = TClock::now();
    maxGap = std::max(maxGap, now - last);
    last = now;
    ++yields;
  }
  void Start() {
    last = TClock::now();
    maxGap = {};
    yields = 0;
  }
  // The gap up to the end of the timed part counts too.
  void Stop() { ProcessMessages(); }

  TClock::time_point last;
  TClock::duration maxGap{};
  long yields = 0;
};

std::string Layout() {
  // 6.35 mm margins leave 276.3 mm of an A4 page above an 8 mm footer: 50
  // rows of 5.5 mm.
  return "object Form1: TComponent\n"
         "object ppReport1: TppReport\n"
         "  AutoStop = False\n"
         "  CachePages = True\n"
         "  DataPipeline = plRows\n"
         "  DeviceType = 'Screen'\n"
         "  ShowCancelDialog = False\n"
         "  ShowPrintDialog = False\n"
         "  PrinterSetup.DocumentName = 'Rows'\n"
         "  PrinterSetup.mmMarginBottom = 6350\n"
         "  PrinterSetup.mmMarginLeft = 6350\n"
         "  PrinterSetup.mmMarginRight = 6350\n"
         "  PrinterSetup.mmMarginTop = 6350\n"
         "  PrinterSetup.mmPaperHeight = 297000\n"
         "  PrinterSetup.mmPaperWidth = 210000\n"
         "  Units = utMillimeters\n"
         "  Version = '10.09'\n"
         "  object ppDetailBand1: TppDetailBand\n"
         "    mmHeight = 5500\n"
         "    object ppId: TppDBText\n"
         "      DataField = 'Id'\n      DataPipeline = plRows\n"
         "      Font.Name = 'Arial'\n      Font.Size = 9\n      Transparent = True\n"
         "      mmHeight = 4000\n      mmLeft = 0\n      mmTop = 0\n      mmWidth = 30000\n"
         "    end\n"
         "    object ppName: TppDBText\n"
         "      DataField = 'Name'\n      DataPipeline = plRows\n"
         "      Font.Name = 'Arial'\n      Font.Size = 9\n      Transparent = True\n"
         "      mmHeight = 4000\n      mmLeft = 32000\n      mmTop = 0\n      mmWidth = 60000\n"
         "    end\n"
         "    object ppDate: TppDBText\n"
         "      DataField = 'Date'\n      DataPipeline = plRows\n"
         "      Font.Name = 'Arial'\n      Font.Size = 9\n      Transparent = True\n"
         "      mmHeight = 4000\n      mmLeft = 96000\n      mmTop = 0\n      mmWidth = 30000\n"
         "    end\n"
         "  end\n"
         "  object ppFooterBand1: TppFooterBand\n"
         "    mmHeight = 8000\n"
         "    object ppMarker: TppLabel\n"
         "      Caption = 'Printed by zephyr'\n"
         "      Font.Name = 'Arial'\n      Font.Size = 9\n      Transparent = True\n"
         "      mmHeight = 4000\n      mmLeft = 0\n      mmTop = 0\n      mmWidth = 60000\n"
         "    end\n"
         "  end\n"
         "end\n"
         "end\n";
}

// A report of aPages pages shown in a viewer at page 1.
class TShownReport {
 public:
  explicit TShownReport(int aPages) {
    owner_->SetName("Form1");
    auto* pipeline = new TRowsPipeline(owner_.get());
    pipeline->SetName("plRows");
    pipeline->SetRowCount(aPages * kRowsPerPage);
    pipeline->CreateFields();
    TStringStream text(Layout());
    TMemoryStream binary;
    ObjectTextToBinary(text, binary);
    binary.SetPosition(0);
    ReadComponent(binary, owner_.get());
    report = dynamic_cast<TppReport*>(owner_->FindComponent("ppReport1"));
    form_->SetBorderStyle(bsNone);
    form_->SetClientWidth(1000);
    form_->SetClientHeight(700);
    viewer = new TppViewer(form_.get());
    viewer->SetParent(form_.get());
    viewer->SetAlign(alClient);
    viewer->SetReport(report);
    form_->Show();
    report->PrintToDevices();
  }
  ~TShownReport() {
    form_.reset();
    owner_.reset();
  }

  TppReport* report = nullptr;
  TppViewer* viewer = nullptr;

 private:
  TComponentPtr<TComponent> owner_{new TComponent(nullptr)};
  TComponentPtr<TForm> form_{new TForm(nullptr)};
};

void SearchVersusPaging(benchmark::State& aState) {
  for (TClass c : {TppReport::StaticClass(), TppDetailBand::StaticClass(), TppFooterBand::StaticClass(),
                   TppDBText::StaticClass(), TppLabel::StaticClass()})
    (void)c;
  ppSetScreenResolutionProvider([] { return 96; });
  TppTextSearchDrawCommandHighlightRegistry::Register(TppDrawText::StaticClass(),
                                                      TppTextSearchSelectionHighlighter::StaticClass());
  const int pages = static_cast<int>(aState.range(0));
  TYieldClock clock;
  const TppUserInterfaceScope scope(clock);
  double pagingMs = 0, searchMs = 0, pagingGapMs = 0;
  Integer hits = 0, made = 0;
  for (auto _ : aState) {
    {
      TShownReport shown(pages);
      clock.Start();
      const TClock::time_point start = TClock::now();
      for (int pageNo = 2; pageNo <= pages; ++pageNo) shown.viewer->GotoPage(pageNo);
      clock.Stop();
      pagingMs = Milliseconds(TClock::now() - start);
      pagingGapMs = Milliseconds(clock.maxGap);
      if (shown.viewer->AbsolutePageNo() != pages) {
        aState.SkipWithError("paging did not reach the last page");
        break;
      }
    }
    {
      TShownReport shown(pages);
      TppTextSearchSettings settings;
      TComponentPtr<TppTextSearchRichTextEngine> engine(new TppTextSearchRichTextEngine(nullptr));
      engine->SetViewer(shown.viewer);
      engine->SetTextSearchSettings(&settings);
      engine->SetStartPageNo(1);
      clock.Start();
      const TClock::time_point start = TClock::now();
      engine->Search(kWord);
      engine->NavigateForward(kWord, false);
      clock.Stop();
      searchMs = Milliseconds(TClock::now() - start);
      hits = engine->FoundCount();
      made = shown.report->GetPublisher()->GetCachedPageCount();
      if (hits != pages) {
        aState.SkipWithError("the search did not find the word once per page");
        break;
      }
    }
  }
  TppTextSearchDrawCommandHighlightRegistry::UnRegister(TppDrawText::StaticClass(),
                                                        TppTextSearchSelectionHighlighter::StaticClass());
  ppSetScreenResolutionProvider(nullptr);
  aState.counters["paging_ms"] = pagingMs;
  aState.counters["search_ms"] = searchMs;
  aState.counters["ratio"] = pagingMs > 0 ? searchMs / pagingMs : 0;
  aState.counters["max_gap_ms"] = Milliseconds(clock.maxGap);
  aState.counters["paging_max_gap_ms"] = pagingGapMs;
  aState.counters["yields"] = static_cast<double>(clock.yields);
  aState.counters["hits"] = hits;
  aState.counters["pages"] = made;
}

BENCHMARK(SearchVersusPaging)->Arg(50)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  // Off-screen, whatever display the caller has; before the GUI system makes
  // its application object.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  EnsureGuiSystem();
  return benchsupport::RunBenchmarks(argc, argv);
}
