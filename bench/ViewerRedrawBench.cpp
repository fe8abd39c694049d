// How long the screen device takes to draw one A4 page of mixed content
// (labels in two fonts, a memo, a filled ellipse, a line, a JPEG image and a
// rotated text) into its bitmap, at 100 % and at whole-page zoom in a
// 1000 x 700 view. The page is received once; each iteration draws it again,
// as the viewer does on every zoom change or repaint of the page.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "platform/graphics/Bitmaps.h"
#include "platform/graphics/GuiSystem.h"
#include "platform/graphics/Jpeg.h"
#include "platform/io/Streams.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/pages/ppDrwCmd.h"
#include "report/output/pages/ppPage.h"
#include "report/output/printers/ppPrinterSetup.h"
#include "report/preview/ppScreenDevice.h"

namespace {

// Microns that give exactly aPixels at 96 dpi and 100 %.
Integer Microns(Integer aPixels) { return static_cast<Integer>(aPixels * 25400 / 96) + 1; }

void Place(TppDrawCommand* aCommand, Integer aX, Integer aY, Integer aW, Integer aH) {
  aCommand->SetLeft(Microns(aX));
  aCommand->SetTop(Microns(aY));
  aCommand->SetWidth(Microns(aW));
  aCommand->SetHeight(Microns(aH));
}

TppDrawText* Text(const char* aFont, Integer aSize, TColor aColor, const std::string& aText) {
  auto* text = new TppDrawText(nullptr);
  text->SetTransparent(true);
  text->GetFont()->SetName(aFont);
  text->GetFont()->SetSize(aSize);
  text->GetFont()->SetColor(aColor);
  text->SetText(aText);
  return text;
}

// A 120 x 80 JPEG, orange with a blue corner.
void MakeJpeg(TJPEGImage& aJpeg) {
  TBitmap bitmap;
  bitmap.SetSize(120, 80);
  bitmap.GetCanvas()->GetBrush()->SetStyle(bsSolid);
  bitmap.GetCanvas()->GetBrush()->SetColor(0x0080FF);
  bitmap.GetCanvas()->FillRect(Rect(0, 0, 120, 80));
  bitmap.GetCanvas()->GetBrush()->SetColor(clBlue);
  bitmap.GetCanvas()->FillRect(Rect(0, 0, 30, 20));
  TJPEGImage encoder;
  encoder.Assign(&bitmap);
  TMemoryStream bytes;
  encoder.SaveToStream(bytes);
  bytes.SetPosition(0);
  aJpeg.LoadFromStream(bytes);
}

void AddPageContent(TppPage* aPage, TJPEGImage* aJpeg) {
  TppDrawText* title = Text("Liberation Sans", 20, clBlack, "Stove quote, page 1");
  title->GetFont()->SetStyle(TFontStyles{fsBold});
  Place(title, 60, 50, 420, 40);
  aPage->AddDrawCommand(title);
  TppDrawText* subtitle = Text("Liberation Serif", 14, clMaroon, "Heating and installation");
  subtitle->GetFont()->SetStyle(TFontStyles{fsItalic});
  Place(subtitle, 60, 110, 420, 30);
  aPage->AddDrawCommand(subtitle);

  TppDrawText* memo = Text("Liberation Sans", 11, clBlack, "");
  memo->SetIsMemo(true);
  memo->SetWordWrap(true);
  for (const char* line : {"The stove is delivered", "on a pallet and set up", "by two fitters within", "one working day."})
    memo->GetWrappedText()->Add(line);
  Place(memo, 60, 170, 300, 110);
  aPage->AddDrawCommand(memo);

  auto* ellipse = new TppDrawShape(nullptr);
  Place(ellipse, 450, 170, 200, 120);
  ellipse->SetShapeType(stEllipse);
  ellipse->GetBrush()->SetColor(clRed);
  ellipse->GetPen()->SetColor(clBlack);
  aPage->AddDrawCommand(ellipse);

  auto* line = new TppDrawLine(nullptr);
  Place(line, 60, 320, 600, 20);
  line->SetLinePosition(lpTop);
  line->SetWeight(3);
  line->GetPen()->SetColor(clGreen);
  aPage->AddDrawCommand(line);

  auto* image = new TppDrawImage(nullptr);
  Place(image, 60, 380, 240, 160);
  image->SetStretch(true);
  image->GetPicture()->SetGraphic(aJpeg);
  aPage->AddDrawCommand(image);

  TppDrawText* rotated = Text("Liberation Sans", 16, clBlack, "ROTATED 90");
  rotated->GetFont()->SetStyle(TFontStyles{fsBold});
  rotated->SetAngle(90);
  Place(rotated, 700, 170, 40, 320);
  aPage->AddDrawCommand(rotated);
}

void RedrawPage(benchmark::State& aState, TppZoomSettingType aZoom) {
  ppSetScreenResolutionProvider([] { return 96; });
  TppPrinterSetup setup(nullptr);
  setup.SetUnits(utMMThousandths);
  setup.SetPaperWidth(210000);
  setup.SetPaperHeight(297000);
  TComponentPtr<TppPage> page(new TppPage(nullptr));
  page->SetPrinterSetup(&setup);
  page->SetAbsolutePageNo(1);
  page->SetFirstPage(true);
  page->SetFinal(true);
  TJPEGImage jpeg;
  MakeJpeg(jpeg);
  AddPageContent(page.get(), &jpeg);

  TComponentPtr<TppScreenDevice> device(new TppScreenDevice(nullptr));
  device->SetViewBox(1000, 700);
  device->SetZoomSetting(aZoom);
  device->ReceivePage(page.get());
  if (device->GetPage()->DrawCommandCount() != 7) {
    aState.SkipWithError("the device did not take the page");
    return;
  }
  for (auto _ : aState) {
    device->RenderPage();
    benchmark::DoNotOptimize(device->GetBitmap());
  }
  aState.counters["zoom"] = static_cast<double>(device->GetCalculatedZoom());
  aState.counters["bitmap_px"] =
      static_cast<double>(device->GetBitmap()->GetWidth()) * device->GetBitmap()->GetHeight();
  ppSetScreenResolutionProvider(nullptr);
}

void RedrawPageAt100(benchmark::State& aState) { RedrawPage(aState, zs100Percent); }
void RedrawWholePage(benchmark::State& aState) { RedrawPage(aState, zsWholePage); }

BENCHMARK(RedrawPageAt100)->Unit(benchmark::kMillisecond);
BENCHMARK(RedrawWholePage)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Off-screen drawing, whatever display the caller has; before the GUI
  // system makes its application object.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  EnsureGuiSystem();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
