// Shows a three-page report in the page viewer on a real X server so that a
// script can take screenshots of the X screen and check their pixels.
//
//   ViewerShots <folder>
//
// The form (1000 x 700 client pixels) holds a viewer aligned to its client
// area. The first page is shown, then the viewer moves to page 2, and for
// each zoom (whole page, page width, 100 %) the program
//   - writes <folder>/<shot>.probes: where on the screen each probe lies and
//     what it expects there (see check_viewer_shots.py), computed from the
//     page layout below and the page rectangle the zoom gives;
//   - creates <folder>/<shot>.ready and keeps the window painted until the
//     script creates <folder>/<shot>.taken (it has taken the screenshot).
// Exits 1 when the viewer does not show what it should (page, geometry) or
// a wait runs out.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/graphics/Bitmaps.h"
#include "platform/graphics/Jpeg.h"
#include "platform/gui/Forms.h"
#include "platform/io/Streams.h"
#include "platform/testkit/WindowTestKit.h"
#include "platform/window/Window.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/pages/ppDrwCmd.h"
#include "report/output/pages/ppPage.h"
#include "report/output/printers/ppPrinterSetup.h"
#include "report/output/producer/ppProd.h"
#include "report/output/devices/ppPublisher.h"
#include "report/preview/viewer/ppScreenDevice.h"
#include "report/preview/viewer/ppViewer.h"
#include "tests/report/output/DeviceTestSupport.h"
#include "tests/report/preview/viewer/SamplePage.h"

namespace {

namespace fs = std::filesystem;

using namespace samplepage;

// Each page fills its ellipse with its own colour, so a picture shows which
// page is on screen.
TColor EllipseColor(Integer aPageNo) { return aPageNo == 1 ? clLime : aPageNo == 2 ? clRed : clBlue; }

// ---- probes --------------------------------------------------------------------------------

struct Rgb {
  Integer r, g, b;
};
Rgb RgbOf(TColor aColor) {
  const Integer c = ColorToRGB(aColor);
  return Rgb{c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF};
}

// The page on the screen at one zoom: where the page rectangle lies and how
// page pixels at 100 % map to screen pixels.
class TScreenPage {
 public:
  TScreenPage(TPoint aOrigin, TRect aPage) : origin_(aOrigin), page_(aPage) {}
  Integer X(Integer aPx) const { return origin_.X + page_.Left + static_cast<Integer>(std::lround(aPx * Sx())); }
  Integer Y(Integer aPy) const { return origin_.Y + page_.Top + static_cast<Integer>(std::lround(aPy * Sy())); }
  // The box on the screen as "x y w h".
  std::string At(const Box& aBox) const {
    const Integer x = X(aBox.x), y = Y(aBox.y);
    return std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(X(aBox.x + aBox.w) - x) + " " +
           std::to_string(Y(aBox.y + aBox.h) - y);
  }
  std::string Point(Integer aScreenX, Integer aScreenY) const {
    return std::to_string(aScreenX) + " " + std::to_string(aScreenY);
  }
  Integer Left() const { return origin_.X + page_.Left; }
  Integer Top() const { return origin_.Y + page_.Top; }
  Integer Right() const { return Left() + page_.Right; }  // page_ holds left, top, width, height

 private:
  double Sx() const { return page_.Right / 794.0; }
  double Sy() const { return page_.Bottom / 1123.0; }
  TPoint origin_;
  TRect page_;
};

std::string Colour(const Rgb& c) {
  return std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b);
}

// The probe lines of one shot (format in check_viewer_shots.py).
std::vector<std::string> Probes(const TScreenPage& p, bool aRightSurroundVisible, Integer aShownPage) {
  const Rgb white{255, 255, 255};
  const Rgb surround = RgbOf(clBtnShadow);
  std::vector<std::string> out;
  // The paper in empty corners of the page, the surround just outside its
  // left and top edges (and right edge where the scroll bar leaves it).
  for (auto [x, y] : {std::pair{20, 20}, std::pair{775, 20}, std::pair{775, 520}, std::pair{20, 545}})
    out.push_back("point paper-" + std::to_string(x) + "-" + std::to_string(y) + " " + p.Point(p.X(x), p.Y(y)) + " " +
                  Colour(white));
  out.push_back("point paper-inside-left-edge " + p.Point(p.Left() + 2, p.Y(300)) + " " + Colour(white));
  out.push_back("point paper-inside-top-edge " + p.Point(p.X(300), p.Top() + 2) + " " + Colour(white));
  out.push_back("point surround-left " + p.Point(p.Left() - 3, p.Y(300)) + " " + Colour(surround));
  out.push_back("point surround-top " + p.Point(p.X(300), p.Top() - 3) + " " + Colour(surround));
  if (aRightSurroundVisible)
    out.push_back("point surround-right " + p.Point(p.Right() + 3, p.Y(300)) + " " + Colour(surround));
  // The page shown: its ellipse's fill at the centre.
  out.push_back("point ellipse-fill " +
                p.Point(p.X(Ellipse.x + Ellipse.w / 2), p.Y(Ellipse.y + Ellipse.h / 2)) + " " +
                Colour(RgbOf(EllipseColor(aShownPage))));
  // The line's colour across the top of its box.
  const Box onLine{Line.x + Line.w / 2 - 5, Line.y, 10, 2};
  out.push_back("area line " + p.At(onLine) + " " + Colour(RgbOf(LineColor)) + " 90");
  // Black ink in the title's box, maroon ink in the subtitle's.
  out.push_back("ink title " + p.At(Title) + " " + Colour(RgbOf(clBlack)) + " 60");
  out.push_back("ink subtitle " + p.At(Subtitle) + " " + Colour(RgbOf(SubtitleColor)) + " 20");
  // The memo: four separate rows of text.
  out.push_back("bands memo " + p.At(Memo) + " 4");
  // The JPEG: its colour over the middle of the image.
  const Box middle{Image.x + Image.w / 2 - 20, Image.y + Image.h / 2 - 10, 40, 20};
  out.push_back("area jpeg " + p.At(middle) + " " + Colour(RgbOf(JpegColor)) + " 90");
  // The rotated text: its ink is at least three times as tall as wide.
  out.push_back("tall rotated " + p.At(Rotated) + " 3");
  return out;
}

// Runs the event loop until aDone holds or the tests' wait limit passes.
template <class Done>
bool RunUntil(Done aDone) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(testkit::WaitLimitMs());
  while (std::chrono::steady_clock::now() < end) {
    if (aDone()) return true;
    testkit::ProcessEvents(20);
  }
  return aDone();
}

int failures = 0;
void Expect(bool aOk, const std::string& aWhat) {
  std::printf("%s %s\n", aOk ? "PASS" : "FAIL", aWhat.c_str());
  std::fflush(stdout);
  if (!aOk) ++failures;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: ViewerShots <folder>\n");
    return 2;
  }
  const fs::path folder = argv[1];
  try {
    Application()->Initialize();
    ppSetScreenResolutionProvider([] { return 96; });

    TJPEGImage jpeg;
    MakeJpeg(jpeg);

    // The report: three A4 pages, each published in a job of its own.
    TComponentPtr<TppProducer> report(new TppProducer(nullptr));
    TppPrinterSetup* setup = report->GetPrinterSetup();
    setup->SetUnits(utMMThousandths);
    setup->SetPaperWidth(210000);
    setup->SetPaperHeight(297000);
    TppPublisher* publisher = report->GetPublisher();
    TFakeProducer pages(publisher, 3);
    pages.page->SetPrinterSetup(setup);
    pages.onPage = [&jpeg](TppPage* aPage) { AddPageContent(aPage, &jpeg, EllipseColor(aPage->GetAbsolutePageNo())); };
    const auto generate = publisher->GetOnPageRequest();
    publisher->SetOnPageRequest([publisher, generate](TObject* aSender, TppPageRequest* aRequest) {
      publisher->StartJobs();
      generate(aSender, aRequest);
      publisher->EndJobs();
    });

    TComponentPtr<TForm> form(new TForm(nullptr));
    form->SetBorderStyle(bsNone);
    form->SetBounds(40, 30, 1000, 700);
    form->SetClientWidth(1000);
    form->SetClientHeight(700);
    auto* viewer = new TppViewer(form.get());
    viewer->SetParent(form.get());
    viewer->SetAlign(alClient);
    viewer->SetReport(report.get());
    form->Show();
    RunUntil([&form] { return form->Showing(); });

    viewer->GetScreenDevice()->RequestPages();
    RunUntil([viewer] { return viewer->AbsolutePageNo() == 1 && !viewer->GetBusy(); });
    Expect(viewer->AbsolutePageNo() == 1, "page 1 shown first (" + std::to_string(viewer->AbsolutePageNo()) + ")");
    viewer->NextPage();
    Expect(viewer->AbsolutePageNo() == 2, "page 2 after Next (" + std::to_string(viewer->AbsolutePageNo()) + ")");

    struct Shot {
      const char* name;
      TppZoomSettingType setting;
      Integer zoom;
      TRect page;  // left, top, width, height in the bitmap
      bool rightSurroundVisible;
    };
    const Shot shots[] = {
        {"viewer-wholepage", zsWholePage, 58, Rect(269, 24, 461, 651), true},
        {"viewer-pagewidth", zsPageWidth, 121, Rect(19, 12, 961, 1359), false},
        {"viewer-100", zs100Percent, 100, Rect(103, 12, 794, 1123), true},
    };
    for (const Shot& shot : shots) {
      viewer->SetZoomSetting(shot.setting);
      TppScreenDevice* device = viewer->GetScreenDevice();
      const auto pageNow = [device] {
        return Rect(device->GetOffsetX(), device->GetOffsetY(), device->GetPageWidthPx(), device->GetPageHeightPx());
      };
      // The zoom taken and the page laid out at it; then painted, and the
      // painting handed to the screen, before the script takes its shot.
      RunUntil([&] { return !viewer->GetBusy() && viewer->GetCalculatedZoom() == shot.zoom && pageNow() == shot.page; });
      wm::FlushPaints();
      testkit::ProcessEvents(0);
      const TRect page = pageNow();
      Expect(viewer->GetCalculatedZoom() == shot.zoom && page == shot.page,
             std::string(shot.name) + ": zoom " + std::to_string(viewer->GetCalculatedZoom()) + ", page at " +
                 std::to_string(page.Left) + "," + std::to_string(page.Top) + " " + std::to_string(page.Right) +
                 " x " + std::to_string(page.Bottom));
      const TPoint client = form->ClientToScreen(TPoint{0, 0});
      const TPoint origin = viewer->GetPaintBox()->ClientToScreen(TPoint{0, 0});
      std::printf("%s: form client at %d,%d, page bitmap at %d,%d on the screen\n", shot.name,
                  static_cast<int>(client.X), static_cast<int>(client.Y), static_cast<int>(origin.X),
                  static_cast<int>(origin.Y));
      {
        std::ofstream probes(folder / (std::string(shot.name) + ".probes"));
        for (const std::string& line : Probes(TScreenPage(origin, shot.page), shot.rightSurroundVisible, 2))
          probes << line << "\n";
      }
      std::ofstream(folder / (std::string(shot.name) + ".ready")).put('\n');
      const fs::path taken = folder / (std::string(shot.name) + ".taken");
      if (!RunUntil([&taken] { return fs::exists(taken); })) {
        std::fprintf(stderr, "ViewerShots: no screenshot of %s within %d ms\n", shot.name, testkit::WaitLimitMs());
        return 1;
      }
    }
  } catch (const Exception& e) {
    std::fprintf(stderr, "ViewerShots: %s\n", e.Message().c_str());
    return 1;
  }
  return failures ? 1 : 0;
}
