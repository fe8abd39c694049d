// How fast the PDF device writes a 200-page report, and how much of that is
// deflating the page contents.
//
// ExportPdf: a small producer publishes 200 A4 pages, each with 40 labels,
// 20 lines and one picture drawn under the same image name on every page (so
// the document holds one image object), to TppPDFDevice writing a file in a
// private temporary folder. Counters: pages per second, the wall time of one
// whole document, the file size, the process's peak resident memory
// (VmHWM) and how far the export raised it, and how texts were served
// (0 = skipped, no renderer; 1 = a text renderer; 2 = rasterised by the
// renderer of every command).
//
// DeflateContents: the platform deflater alone compressing the same 200
// content streams at the device's default level. The streams are captured
// once, before timing, by exporting the same document through a device that
// copies each page's content when the page's last command has been rendered
// (the content is still uncompressed then; the device compresses it when the
// page ends). This keeps the captured bytes exactly what the renderers wrote,
// without a second decoder.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "platform/graphics/Bitmaps.h"
#include "platform/graphics/GuiSystem.h"
#include "platform/io/Deflate.h"
#include "platform/io/Streams.h"
#include "report/model/settings/ppPDFSettings.h"
#include "report/output/pages/ppDrwCmd.h"
#include "report/output/pdf/ppPDFDevice.h"
#include "report/output/pdf/ppPDFObjects.h"
#include "report/output/pdf/ppPDFRenderer.h"
#include "report/output/pages/ppPage.h"
#include "report/output/printers/ppPrinterSetup.h"
#include "report/output/devices/ppPublisher.h"

namespace {

using benchsupport::ProcStatusKiB;
using benchsupport::TScratchFolder;

constexpr Integer kPageCount = 200;
constexpr Integer kTextsPerPage = 40;
constexpr Integer kLinesPerPage = 20;
// Each row is a description, an amount and a rule; a heading, a footer rule
// and a page number complete the page.
constexpr Integer kRowsPerPage = kLinesPerPage - 1;
static_assert(2 * kRowsPerPage + 2 == kTextsPerPage);

// The process's peak resident memory (KiB) before the first export.
double gHwmBeforeKiB = 0;

// ---- the report ------------------------------------------------------------------------

// A 160 x 80 picture: orange with a blue corner.
void MakeLogo(TBitmap& aBitmap) {
  aBitmap.SetPixelFormat(pf24bit);
  aBitmap.SetSize(160, 80);
  aBitmap.GetCanvas()->GetBrush()->SetStyle(bsSolid);
  aBitmap.GetCanvas()->GetBrush()->SetColor(0x0080FF);
  aBitmap.GetCanvas()->FillRect(Rect(0, 0, 160, 80));
  aBitmap.GetCanvas()->GetBrush()->SetColor(clBlue);
  aBitmap.GetCanvas()->FillRect(Rect(0, 0, 40, 20));
}

void Place(TppDrawCommand* aCommand, Integer aLeft, Integer aTop, Integer aWidth, Integer aHeight) {
  aCommand->SetLeft(aLeft);
  aCommand->SetTop(aTop);
  aCommand->SetWidth(aWidth);
  aCommand->SetHeight(aHeight);
}

// One page of a price list (microns): a logo, a heading, 19 rows of a
// description and an amount with a rule under each, and a footer.
void FillPage(TppPage* aPage, TBitmap* aLogo) {
  const Integer pageNo = aPage->GetAbsolutePageNo();
  auto* logo = new TppDrawImage(nullptr);
  Place(logo, 15000, 10000, 40000, 20000);
  logo->SetStretch(true);
  logo->GetPicture()->SetGraphic(aLogo);
  logo->SetImageName("Logo");
  logo->SetPage(aPage);

  const auto text = [&](const std::string& aText, Integer aLeft, Integer aTop, Integer aWidth, bool aBold,
                        TAlignment aAlignment) {
    auto* label = new TppDrawText(nullptr);
    label->SetTransparent(true);
    label->GetFont()->SetName(aBold ? "Liberation Serif" : "Liberation Sans");
    label->GetFont()->SetSize(aBold ? 12 : 10);
    label->GetFont()->SetColor(clBlack);
    if (aBold) label->GetFont()->SetStyle(TFontStyles{fsBold});
    label->SetAlignment(aAlignment);
    label->SetText(aText);
    Place(label, aLeft, aTop, aWidth, 5000);
    label->SetPage(aPage);
  };
  text("Stove price list", 70000, 12000, 80000, true, taLeftJustify);
  for (Integer row = 0; row < kRowsPerPage; ++row) {
    const Integer top = 40000 + row * 12000;
    const Integer item = (pageNo - 1) * kRowsPerPage + row + 1;
    text("Item " + std::to_string(item) + ": wood stove, steel, 8 kW, with flue set", 15000, top, 120000, false,
         taLeftJustify);
    text(std::to_string(1000 + item * 37 % 9000) + "." + std::to_string(10 + item % 90) + " EUR", 140000, top,
         55000, false, taRightJustify);
    auto* rule = new TppDrawLine(nullptr);
    Place(rule, 15000, top + 6000, 180000, 1000);
    rule->SetLinePosition(lpTop);
    rule->SetWeight(row % 5 == 4 ? 1.5f : 0.5f);
    rule->GetPen()->SetColor(row % 5 == 4 ? clBlack : clGray);
    rule->SetPage(aPage);
  }
  auto* footerRule = new TppDrawLine(nullptr);
  Place(footerRule, 15000, 275000, 180000, 1000);
  footerRule->SetLinePosition(lpTop);
  footerRule->SetWeight(1);
  footerRule->SetPage(aPage);
  text("Page " + std::to_string(pageNo) + " of " + std::to_string(kPageCount), 140000, 278000, 55000, false,
       taRightJustify);
}

// Answers the device's request with all pages, filling one page object again
// and again as the report engine does.
class TPriceListProducer {
 public:
  explicit TPriceListProducer(TppPublisher* aPublisher) : publisher_(aPublisher) {
    MakeLogo(logo_);
    TppPrinterSetup* setup = page_->GetPrinterSetup();
    setup->SetUnits(utMillimeters);
    setup->SetOrientation(poPortrait);
    setup->SetPaperWidth(210);
    setup->SetPaperHeight(297);
    publisher_->SetOnPageRequest([this](TObject*, TppPageRequest*) { PublishAll(); });
  }
  ~TPriceListProducer() { publisher_->SetOnPageRequest(nullptr); }
  TPriceListProducer(const TPriceListProducer&) = delete;
  TPriceListProducer& operator=(const TPriceListProducer&) = delete;

 private:
  void PublishAll() {
    for (Integer pageNo = 1; pageNo <= kPageCount; ++pageNo) {
      page_->Clear();
      page_->SetAbsolutePageNo(pageNo);
      page_->SetAbsolutePageCount(kPageCount);
      page_->SetPageNo(pageNo);
      page_->SetPageCount(kPageCount);
      page_->SetFirstPage(pageNo == 1);
      page_->SetLastPage(pageNo == kPageCount);
      page_->SetFinal(true);
      FillPage(page_.get(), &logo_);
      publisher_->PublishPage(page_.get());
    }
  }

  TppPublisher* publisher_;
  TBitmap logo_;
  TComponentPtr<TppPage> page_{new TppPage(nullptr)};
};

// ---- helpers ---------------------------------------------------------------------------

// How texts reach the PDF: 0 skipped, 1 own renderer, 2 the renderer every
// command falls back to.
double TextRendering() {
  const TppPDFRendererClass text = TppPDFRendererManager::GetRendererClass(TppDrawText::StaticClass());
  if (!text) return 0;
  return text == TppPDFRendererManager::GetRendererClass(TppDrawCommand::StaticClass()) ? 2 : 1;
}

// Exports the price list to aDevice (file or stream already set); answers
// an error message, empty on success.
std::string Export(TppPDFDevice* aDevice) {
  TComponentPtr<TppPublisher> publisher(new TppPublisher(nullptr));
  TPriceListProducer producer(publisher.get());
  aDevice->SetPublisher(publisher.get());
  std::string error;
  try {
    aDevice->RequestPages();
  } catch (const std::exception& e) {
    error = e.what();
  }
  aDevice->SetPublisher(nullptr);
  return error;
}

// ---- the export ------------------------------------------------------------------------

void ExportPdf(benchmark::State& aState) {
  TScratchFolder folder("pdfbench-");
  if (folder.path.empty()) {
    aState.SkipWithError("no temporary folder");
    return;
  }
  const std::string path = folder.path + "/pricelist.pdf";
  double seconds = 0;
  for (auto _ : aState) {
    std::filesystem::remove(path);
    const auto start = std::chrono::steady_clock::now();
    TComponentPtr<TppPDFDevice> device(new TppPDFDevice(nullptr));
    device->SetFileName(path);
    const std::string error = Export(device.get());
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!error.empty() || !std::filesystem::exists(path)) {
      aState.SkipWithError(("the PDF was not written: " + error).c_str());
      return;
    }
  }
  const double iterations = static_cast<double>(aState.iterations());
  aState.counters["pages_per_s"] = benchmark::Counter(kPageCount * iterations, benchmark::Counter::kIsRate);
  aState.counters["total_s"] = seconds / iterations;
  aState.counters["file_KiB"] = static_cast<double>(std::filesystem::file_size(path)) / 1024;
  aState.counters["VmHWM_MiB"] = ProcStatusKiB("VmHWM") / 1024;
  aState.counters["VmHWM_rise_MiB"] = (ProcStatusKiB("VmHWM") - gHwmBeforeKiB) / 1024;
  aState.counters["texts"] = TextRendering();
}

// ---- the deflater alone ----------------------------------------------------------------

// A PDF device that keeps a copy of every page's content stream as it stands
// after the page's last command (before the device compresses it).
class TContentCapturingDevice : public TppPDFDevice {
 public:
  TContentCapturingDevice() : TppPDFDevice(nullptr) {}

  void RenderDrawCommand(TppDrawCommand* aCommand) override {
    TppPDFDevice::RenderDrawCommand(aCommand);
    TppPage* page = aCommand->GetPage();
    if (!page || page->DrawCommands(page->DrawCommandCount() - 1) != aCommand) return;
    // The page's content object is the newest content object in the registry.
    for (Integer n = GetXref()->ObjectCount(); n >= 1; --n) {
      auto* content = dynamic_cast<TppPDFContent*>(GetXref()->Objects(n));
      if (!content) continue;
      if (TMemoryStream* stream = content->GetContentStream()) {
        const char* bytes = static_cast<const char*>(stream->GetMemory());
        contents.emplace_back(bytes, bytes + stream->GetSize());
      }
      return;
    }
  }

  std::vector<std::string> contents;
};

// The 200 pages' uncompressed contents, captured once.
const std::vector<std::string>& PageContents(std::string& aError) {
  static std::vector<std::string> contents;
  static std::string error;
  static bool captured = false;
  if (!captured) {
    captured = true;
    TComponentPtr<TContentCapturingDevice> device(new TContentCapturingDevice());
    TMemoryStream file;
    device->SetCreateFile(false);
    device->SetStream(&file);
    error = Export(device.get());
    device->SetStream(nullptr);
    contents = std::move(device->contents);
    if (error.empty() && contents.size() != static_cast<size_t>(kPageCount))
      error = "captured " + std::to_string(contents.size()) + " page contents";
  }
  aError = error;
  return contents;
}

void DeflateContents(benchmark::State& aState) {
  std::string error;
  const std::vector<std::string>& contents = PageContents(error);
  if (!error.empty()) {
    aState.SkipWithError(error.c_str());
    return;
  }
  // The device's default compression level is zlib's default.
  const bool defaultLevel = TppPDFSettings().GetCompressionLevel() == TppCompressionLevel::clDefault;
  if (!defaultLevel) {
    aState.SkipWithError("the device's default compression level is no longer zlib's default");
    return;
  }
  std::vector<unsigned char> window(65536);
  Int64 bytesIn = 0;
  Int64 bytesOut = 0;
  for (auto _ : aState) {
    bytesIn = 0;
    bytesOut = 0;
    for (const std::string& content : contents) {
      TDeflater deflater(TDeflater::DefaultLevel);
      deflater.SetInput(content.data(), content.size());
      deflater.SetOutput(window.data(), window.size());
      while (!deflater.Deflate(true)) {
        if (deflater.OutputLeft() == 0) deflater.SetOutput(window.data(), window.size());
      }
      bytesIn += deflater.TotalIn();
      bytesOut += deflater.TotalOut();
    }
    benchmark::DoNotOptimize(bytesOut);
  }
  const double iterations = static_cast<double>(aState.iterations());
  aState.SetBytesProcessed(static_cast<int64_t>(bytesIn * iterations));
  aState.counters["pages_per_s"] = benchmark::Counter(kPageCount * iterations, benchmark::Counter::kIsRate);
  aState.counters["content_KiB"] = static_cast<double>(bytesIn) / 1024;
  aState.counters["deflated_KiB"] = static_cast<double>(bytesOut) / 1024;
  aState.counters["texts"] = TextRendering();
}

BENCHMARK(ExportPdf)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DeflateContents)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // Text is measured through the GUI system's fonts, whatever display the
  // caller has; before the GUI system makes its application object.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  EnsureGuiSystem();
  gHwmBeforeKiB = ProcStatusKiB("VmHWM");
  return benchsupport::RunBenchmarks(argc, argv);
}
