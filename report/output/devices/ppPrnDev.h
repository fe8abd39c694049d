#pragma once
// TppPrinterDevice: the device that prints a publisher's pages on its own
// printer. It opens a print job, draws each requested final page on the
// printer canvas in printer pixels (through the drawing routines it shares
// with the screen device, ppRasterRender.h), makes uncollated copies by
// printing a page several times and collated copies by requesting the whole
// range again, and keeps the cancel dialog's progress text current. Text, shape,
// line and image commands are drawn here; other commands draw themselves.
//
// The printer calls go through protected virtual operations (PrinterStartDoc
// ...) so that a subclass can watch the page sequence without a spooler.
#include <memory>
#include <string>

#include "platform/graphics/Graphics.h"
#include "report/output/devices/ppDevice.h"
#include "report/output/devices/ppRasterRender.h"

class TppDrawImage;
class TppDrawLine;
class TppDrawShape;
class TppDrawText;
class TppPrinter;

class TppPrinterDevice : public TppRasterDevice {
  FOLIAN_CLASS(TppPrinterDevice, TppRasterDevice)

 public:
  explicit TppPrinterDevice(TComponent* aOwner);
  ~TppPrinterDevice() override;

  static std::string DeviceName() { return "Printer"; }

  void CancelJob() override;
  bool RenderCommand(TppDrawCommand* aCommand) override;
  // Ends the job after the last collated pass.
  void EndJob() override;
  void ReceivePage(TppPage* aPage) override;
  void StartJob() override;

  // True for the last collated pass; otherwise starts the next pass (a blank
  // page first when a duplex copy ended on a front side) and answers False.
  virtual bool IsLastCopy();

  TppPrinter* GetPrinter() const { return printer_.get(); }
  // The current (or last) job failed on the printer while a page printed:
  // nothing of it was handed to the spooler and no page follows.
  bool GetJobFailed() const { return jobFailed_; }
  // The command's position on the printer page (printer pixels, page offset
  // included).
  TRect CalcDrawRect(const TppDrawCommand* aCommand);
  // The canvas of the page being printed (nullptr outside a page), for
  // commands that draw themselves.
  TCanvas* GetPageCanvas() const { return canvas_; }
  // The command's border around aRect on the page being printed.
  void DrawBorder(const TppDrawCommand* aCommand, const TRect& aRect) override;

 protected:
  virtual void DrawShape(TppDrawShape* aShape);
  virtual void DrawLine(TppDrawLine* aLine);
  virtual void DrawImage(TppDrawImage* aImage);
  virtual void DrawText(TppDrawText* aText);

  // The printer operations of a job.
  virtual void PrinterStartDoc();
  virtual void PrinterEndDoc();
  virtual void PrinterAbortDoc();
  virtual void PrinterStartPage();
  virtual void PrinterEndPage();
  virtual TCanvas* PrinterCanvas();
  // The unprintable margins of the current page (device pixels).
  virtual TRect PrinterPageOffset();

  TCanvas* Canvas() const { return canvas_; }

 private:
  // A printer failure during a page: the document is discarded and the
  // device's job ends.
  void FailJob();
  void StartPrinterPage(TppPage* aPage);
  void EndPrinterPage();
  // TppDevice::PageProgressText with the printer's document and printer name.
  void UpdatePageStatus(TppPage* aPage);
  // The shared drawing routines at the printer's resolution.
  TppRasterRenderer Renderer();

  std::unique_ptr<TppPrinter> printer_;
  TCanvas* canvas_ = nullptr;
  Integer collatedPass_ = 1;
  bool firstPage_ = false;
  bool jobFailed_ = false;
  Integer lastPageNo_ = 0;
  TPoint pageOffset_{0, 0};
};
