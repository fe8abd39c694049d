// How fast a long rich text generates into pages, beside the same text as a
// plain memo, and how the time per page and the memory hold as the document
// grows.
//
// Both reports hold one stretching component in a detail band printed once
// (no data pipeline) on A4 with 10 mm margins: a TppRichText whose document
// is N paragraphs of Arial 10 pt with a bold and an italic word in each
// (13 paragraphs fill about a page), or a TppMemo whose lines are the
// same paragraphs as plain text in Arial 10 pt. Generation runs to the last
// page, in two passes so that the page count is known, as a report of this
// length would print, to a device that drops the pages.
//
// Pages count the report's distinct pages: the first pass delivers every
// page once more, which is no page of the report.
//
// RichText and Memo: pages, and the mean seconds of the whole generation and
// milliseconds per page over three runs. Compare the two kinds' ms_per_page
// at the same N.
//
// RichTextPages/N: a rich text of about N pages, generated once (after an
// untimed report of one paragraph that loads the fonts), the page cache off
// (pages are dropped as they are made); RichTextPagesCached/N the same with
// the page cache on, as a preview keeps them. Counters (one size
// per process, bench/feature_speed.sh): units (pages), per_unit_us,
// VmHWM_MiB.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "bench/BenchSupport.h"
#include "bench/ScalingSupport.h"
#include "platform/graphics/GuiSystem.h"
#include "platform/io/Streams.h"
#include "platform/rtti/Filer.h"
#include "platform/rtti/ObjectText.h"
#include "platform/rtti/StringLists.h"
#include "report/generation/core/ppBands.h"
#include "report/generation/printables/ppMemo.h"
#include "report/generation/printables/ppRichTx.h"
#include "report/generation/report/ppReport.h"
#include "report/output/devices/ppDevice.h"
#include "report/output/pages/ppPage.h"

namespace {

// Paragraph n of the text: five sentences of ordinary words, the third word
// marked (bold in the rich text) and the seventh too (italic).
std::string Paragraph(int aNumber, std::string* aRtf) {
  static const char* const kWords[] = {"stove", "tile", "glaze", "chimney", "door", "firebrick", "mortar",
                                       "price", "quote", "heat", "clay", "corner", "bench", "oven"};
  std::string plain;
  std::string rtf;
  for (int w = 0; w < 70; ++w) {
    const std::string word = kWords[(aNumber * 7 + w * 3) % 14];
    const std::string sep = w == 0 ? "" : (w % 14 == 0 ? ". " : " ");
    plain += sep + word;
    if (w == 2)
      rtf += sep + "{\\b " + word + "}";
    else if (w == 6)
      rtf += sep + "{\\i " + word + "}";
    else
      rtf += sep + word;
  }
  plain += ".";
  rtf += ".";
  if (aRtf) *aRtf = rtf;
  return plain;
}

std::string RichDocument(int aParagraphs) {
  std::string rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\\pard\\sa120\\fs20 ";
  for (int n = 0; n < aParagraphs; ++n) {
    std::string paragraph;
    Paragraph(n, &paragraph);
    rtf += paragraph;
    rtf += n + 1 < aParagraphs ? "\\par\n" : "}";
  }
  return rtf;
}

std::string PlainLines(int aParagraphs) {
  std::string text;
  for (int n = 0; n < aParagraphs; ++n) text += Paragraph(n, nullptr) + "\r\n";
  return text;
}

std::string Layout(const std::string& aComponent) {
  return "object Form1: TComponent\n"
         "object ppReport1: TppReport\n"
         "  DeviceType = 'Printer'\n"
         "  PassSetting = psTwoPass\n"
         "  ShowCancelDialog = False\n"
         "  ShowPrintDialog = False\n"
         "  PrinterSetup.mmMarginBottom = 10000\n"
         "  PrinterSetup.mmMarginLeft = 10000\n"
         "  PrinterSetup.mmMarginRight = 10000\n"
         "  PrinterSetup.mmMarginTop = 10000\n"
         "  PrinterSetup.mmPaperHeight = 297000\n"
         "  PrinterSetup.mmPaperWidth = 210000\n"
         "  Units = utMillimeters\n"
         "  Version = '10.09'\n"
         "  object ppDetailBand1: TppDetailBand\n"
         "    PrintHeight = phDynamic\n"
         "    mmHeight = 20000\n"
         "    object ppText1: " + aComponent + "\n"
         "      Font.Name = 'Arial'\n"
         "      Font.Size = 10\n"
         "      Stretch = True\n"
         "      mmHeight = 10000\n"
         "      mmLeft = 0\n"
         "      mmTop = 0\n"
         "      mmWidth = 190000\n"
         "    end\n"
         "  end\n"
         "end\n"
         "end\n";
}

TppReport* ReadReport(TComponent& aForm, const std::string& aComponent) {
  for (TClass c : {TppReport::StaticClass(), TppDetailBand::StaticClass(), TppMemo::StaticClass(),
                   TppRichText::StaticClass()})
    (void)c;
  aForm.SetName("Form1");
  TStringStream text(Layout(aComponent));
  TMemoryStream binary;
  ObjectTextToBinary(text, binary);
  binary.SetPosition(0);
  ReadComponent(binary, &aForm);
  return dynamic_cast<TppReport*>(aForm.FindComponent("ppReport1"));
}

// Counts the distinct pages the publisher hands it (the highest page
// number: a page delivered again, by the first of two passes or from the
// cache, is no new page), and drops them.
class TPageCounter : public TppDevice {
  FOLIAN_CLASS(TPageCounter, TppDevice)

 public:
  explicit TPageCounter(TComponent* aOwner) : TppDevice(aOwner) {}
  void ReceivePage(TppPage* aPage) override {
    TppDevice::ReceivePage(aPage);
    if (aPage) pages = std::max(pages, static_cast<int>(aPage->GetAbsolutePageNo()));
  }
  int pages = 0;
};

FOLIAN_IMPLEMENT_CLASS(TPageCounter, TppDevice, nullptr)

// Generates the report once, timed; the pages in aPages.
double Generate(bool aRichText, int aParagraphs, int& aPages, bool aCachePages = false) {
  TComponentPtr<TComponent> form(new TComponent(nullptr));
  TppReport* report = ReadReport(*form, aRichText ? "TppRichText" : "TppMemo");
  if (!report) return -1;
  report->SetCachePages(aCachePages);
  TComponent* text = form->FindComponent("ppText1");
  if (auto* rich = dynamic_cast<TppRichText*>(text))
    rich->SetRichText(RichDocument(aParagraphs));
  else if (auto* memo = dynamic_cast<TppMemo*>(text))
    memo->GetLines()->SetText(PlainLines(aParagraphs));
  TComponentPtr<TPageCounter> counter(new TPageCounter(nullptr));
  counter->SetPublisher(report->GetPublisher());
  counter->GetPageRequest()->SetPageSetting(psAll);
  const auto start = std::chrono::steady_clock::now();
  report->PrintToDevices();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  aPages = counter->pages;
  counter->SetPublisher(nullptr);
  return seconds;
}

void Run(benchmark::State& aState, bool aRichText) {
  int pages = 0;
  double total = 0;
  int runs = 0;
  for (auto _ : aState) {
    const double seconds = Generate(aRichText, static_cast<int>(aState.range(0)), pages);
    if (seconds < 0) {
      aState.SkipWithError("the layout holds no report");
      return;
    }
    aState.SetIterationTime(seconds);
    total += seconds;
    ++runs;
  }
  const double seconds = runs > 0 ? total / runs : 0;
  aState.counters["pages"] = pages;
  aState.counters["seconds"] = seconds;
  aState.counters["ms_per_page"] = pages > 0 ? seconds * 1000 / pages : 0;
}

void RichText(benchmark::State& aState) { Run(aState, true); }
void Memo(benchmark::State& aState) { Run(aState, false); }

// Paragraphs of the document for about a page each (13 of them fill one).
constexpr int kParagraphsPerPage = 13;

void RunPages(benchmark::State& aState, bool aCachePages) {
  const int paragraphs = static_cast<int>(aState.range(0)) * kParagraphsPerPage;
  int pages = 0;
  double seconds = 0;
  // The process's first report also loads the fonts and sets the printer
  // up, which is no page's work: a one-paragraph report does that first,
  // untimed.
  Generate(true, 1, pages, false);
  for (auto _ : aState) {
    seconds = Generate(true, paragraphs, pages, aCachePages);
    if (seconds < 0) {
      aState.SkipWithError("the layout holds no report");
      return;
    }
  }
  benchsupport::ReportOneSize(aState, pages, seconds);
}

void RichTextPages(benchmark::State& aState) { RunPages(aState, false); }
void RichTextPagesCached(benchmark::State& aState) { RunPages(aState, true); }

}  // namespace

BENCHMARK(RichText)->Arg(40)->Arg(400)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Memo)->Arg(40)->Arg(400)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(RichTextPages)->Arg(10)->Arg(100)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(RichTextPagesCached)->Arg(10)->Arg(100)->Arg(300)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  // Off-screen, whatever display the caller has; before the GUI system makes
  // its application object.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  EnsureGuiSystem();
  return benchsupport::RunBenchmarks(argc, argv);
}
