// The one device path of the commands drawn through a picture: the printer's
// page directly, every raster device with a canvas through the picture, and
// the hooks the kinds fill in, called in their order.
#include "report/output/pictures/ppPictureDrawCommand.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics/Bitmaps.h"
#include "platform/graphics/GuiSystem.h"
#include "report/output/devices/ppDevice.h"
#include "report/output/printers/ppPrinter.h"

namespace {

// Records every hook, the printer and frame the picture got, and where it
// was placed.
class TRecordingPicture : public TppPictureDrawCommand {
 public:
  TRecordingPicture() : TppPictureDrawCommand(nullptr) {}

  Integer GetPicturePixelsPerInch() const override { return pixelsPerInch; }

  std::vector<std::string> log;
  Integer pixelsPerInch = 0;
  bool holdsBorder = true;
  std::string printerName;
  TppPictureFrame frame;
  TRect placed;

 protected:
  void PaintOnPage(TppPrinterDevice*, TCanvas*, const TRect&) override { log.push_back("page"); }
  TppPictureScope BeginPicture() override {
    log.push_back("begin");
    return TppPictureScope(nullptr, [this](void*) { log.push_back("end"); });
  }
  TppPrinter* PicturePrinter(std::unique_ptr<TppPrinter>& aOwn) override {
    TppPrinter* printer = TppPictureDrawCommand::PicturePrinter(aOwn);
    printerName = printer->GetPrinterName();
    log.push_back("printer");
    return printer;
  }
  TppPictureFrame PictureFrame(TppPrinter* aPrinter, TCanvas* aReference) override {
    frame = TppPictureDrawCommand::PictureFrame(aPrinter, aReference);
    log.push_back("frame");
    return frame;
  }
  void PaintPicture(TMetafile*, TCanvas*, TppPrinter*, const TppPictureFrame&) override { log.push_back("paint"); }
  void PlacePicture(TCanvas*, const TRect& aRect, TMetafile* aPicture) override {
    placed = aRect;
    log.push_back(aPicture ? "place" : "place nothing");
  }
  bool PictureHoldsBorder() const override { return holdsBorder; }
};

// A raster device lending a bitmap's canvas (or none), the command's bounds
// fixed, its border calls counted.
class TCanvasDevice : public TppRasterDevice {
 public:
  explicit TCanvasDevice(bool aWithCanvas) : TppRasterDevice(nullptr), withCanvas_(aWithCanvas) {
    bitmap_.SetSize(200, 200);
  }
  TCanvas* GetCanvas() const override { return withCanvas_ ? bitmap_.GetCanvas() : nullptr; }
  TRect CalcDrawCommandBounds(const TppDrawCommand*) const override { return Rect(10, 20, 110, 70); }
  void DrawBorder(const TppDrawCommand*, const TRect& aRect) override { borders.push_back(aRect); }

  std::vector<TRect> borders;

 private:
  bool withCanvas_;
  mutable TBitmap bitmap_;
};

class PictureDrawCommand : public ::testing::Test {
 protected:
  void SetUp() override { EnsureGuiSystem(); }
};

}  // namespace

TEST_F(PictureDrawCommand, ARasterDeviceGetsThePictureMadeUnderItsScopeThenPlacedInTheCommandsBounds) {
  TRecordingPicture command;
  command.SetWidth(25400);  // one inch
  command.SetHeight(12700);
  command.pixelsPerInch = 300;
  const std::string shared = ppGetPrinter()->GetPrinterName();
  TCanvasDevice device(true);
  command.Draw(&device);
  EXPECT_EQ(command.log, (std::vector<std::string>{"begin", "printer", "frame", "paint", "end", "place"}));
  EXPECT_EQ(command.printerName, "Screen");
  // Laid out at the resolution the command asks for, on a printer of its own.
  EXPECT_EQ(command.frame.Width, 300);
  EXPECT_EQ(command.frame.Height, 150);
  EXPECT_EQ(ppGetPrinter()->GetPrinterName(), shared);
  EXPECT_EQ(command.placed, Rect(10, 20, 110, 70));
  EXPECT_EQ(command.GetDrawRect(), Rect(10, 20, 110, 70));
}

TEST_F(PictureDrawCommand, TheDeviceDrawsTheBorderOnlyWhenThePictureDoesNotHoldIt) {
  struct Case {
    bool holdsBorder;
    bool borderVisible;
    size_t deviceBorders;
  };
  for (const Case c : {Case{true, true, 0}, Case{false, true, 1}, Case{false, false, 0}, Case{true, false, 0}}) {
    TRecordingPicture command;
    command.holdsBorder = c.holdsBorder;
    command.GetBorder()->SetVisible(c.borderVisible);
    TCanvasDevice device(true);
    EXPECT_TRUE(command.DrawOnScreen(&device));
    EXPECT_EQ(device.borders.size(), c.deviceBorders) << c.holdsBorder << c.borderVisible;
  }
}

TEST_F(PictureDrawCommand, NothingIsDrawnWithoutACanvasOrOnAnotherDevice) {
  TRecordingPicture command;
  TCanvasDevice noCanvas(false);
  command.Draw(&noCanvas);
  EXPECT_FALSE(command.DrawOnScreen(&noCanvas));
  EXPECT_FALSE(command.DrawOnScreen(nullptr));
  EXPECT_FALSE(command.DrawOnPrinter(nullptr));
  TppDevice plain(nullptr);
  command.Draw(&plain);
  command.Draw(nullptr);
  EXPECT_TRUE(command.log.empty());
}
