/*
 * Drives one printer through a whole print job. StartJob opens the document and takes the canvas,
 * ReceivePage draws each final page as often as the uncollated copy count asks, and EndJob closes
 * the document or, while collated passes remain, requests the pages again. A non-null canvas_
 * marks an open document: whatever ends the job clears it, and the Draw methods do nothing without
 * it. RenderCommand places commands with pageOffset_, so StartPrinterPage has to run before a page
 * is drawn.
 */
#include "report/output/devices/ppPrnDev.h"

#include <algorithm>

#include "report/model/types/ppUtils.h"
#include "report/model/types/ppUtilsStrings.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/pages/ppDrwCmd.h"
#include "report/output/pages/ppPage.h"
#include "report/output/printers/ppPrinter.h"
#include "report/output/printers/ppPrinterSetup.h"
#include "report/output/devices/ppPublisher.h"
#include "report/output/devices/ppRasterRender.h"

FOLIAN_IMPLEMENT_CLASS(TppPrinterDevice, TppRasterDevice, nullptr)

namespace {

// Lists the class in the device registry for the life of the program.
struct TppPrinterDeviceRegistration {
  TppPrinterDeviceRegistration() { ppRegisterDevice<TppPrinterDevice>(); }
  ~TppPrinterDeviceRegistration() { ppUnRegisterDevice(TppPrinterDevice::StaticClass()); }
} printerDeviceRegistration;

}  // namespace

TppPrinterDevice::TppPrinterDevice(TComponent* aOwner)
    : TppRasterDevice(aOwner), printer_(std::make_unique<TppPrinter>()) {}

TppPrinterDevice::~TppPrinterDevice() {
  // A job still open here was neither ended nor cancelled: nothing of it prints.
  if (canvas_) {
    try {
      // A virtual call in a destructor stops at this class, so a subclass's PrinterAbortDoc does
      // not run here. The exception is swallowed because one that left the destructor would end
      // the program.
      PrinterAbortDoc();
    } catch (...) {
    }
    canvas_ = nullptr;
  }
}

// ---- printer operations --------------------------------------------------------------

void TppPrinterDevice::PrinterStartDoc() { printer_->StartDoc(); }
void TppPrinterDevice::PrinterEndDoc() { printer_->EndDoc(); }
void TppPrinterDevice::PrinterAbortDoc() { printer_->AbortDoc(); }
void TppPrinterDevice::PrinterStartPage() { printer_->StartPage(); }
void TppPrinterDevice::PrinterEndPage() { printer_->EndPage(); }
TCanvas* TppPrinterDevice::PrinterCanvas() { return printer_->GetCanvas(); }
TRect TppPrinterDevice::PrinterPageOffset() { return printer_->GetPageOffset(); }

// ---- job and pages -------------------------------------------------------------------

void TppPrinterDevice::StartJob() {
  if (GetBusy()) return;
  TppRasterDevice::StartJob();
  UpdatePageStatus(nullptr);
  try {
    PrinterStartDoc();
  } catch (...) {
    // The job never started: leave the device idle again.
    TppRasterDevice::EndJob();
    throw;
  }
  canvas_ = PrinterCanvas();
  firstPage_ = true;
  collatedPass_ = 1;
  jobFailed_ = false;
}

void TppPrinterDevice::ReceivePage(TppPage* aPage) {
  TppRasterDevice::ReceivePage(aPage);
  if (!GetBusy() || !canvas_ || GetCancelled() || !GetPageIsRequested()) return;
  UpdatePageStatus(aPage);
  if (GetPageIsPreliminary()) return;
  const TppPrinterSetup* setup = printer_->GetPrinterSetup();
  Integer copies = 1;
  // With collation on, the count stays 1 and the passes counted in collatedPass_ repeat the range
  // instead; delegated copies also leave it at 1. Three uncollated copies of pages 1 and 2 print
  // as 1 1 1 2 2 2.
  if (!setup->GetCollation() && !setup->GetDelegateCopies() && aPage->GetPrinterSetup())
    copies = aPage->GetPrinterSetup()->GetCopies();
  lastPageNo_ = aPage->GetAbsolutePageNo();
  try {
    for (Integer i = 0; i < copies; ++i) {
      StartPrinterPage(aPage);
      DrawPage(aPage);
      EndPrinterPage();
    }
  } catch (...) {
    FailJob();
    throw;
  }
}

void TppPrinterDevice::FailJob() {
  // The printer can take no more of the job (its queue went, its spool file
  // cannot be written): what was drawn is discarded and the job is over for
  // the device. The failure goes on to whoever asked for the pages.
  jobFailed_ = true;
  if (canvas_) {
    // Cleared before the abort, so that neither CancelJob nor the destructor aborts the same
    // document again.
    canvas_ = nullptr;
    try {
      PrinterAbortDoc();
    } catch (...) {
    }
  }
  // The base EndJob is called directly because this class's own EndJob could start another
  // collated pass.
  TppRasterDevice::EndJob();
}

void TppPrinterDevice::StartPrinterPage(TppPage* aPage) {
  if (firstPage_) {
    const TppPrinterSetup* setup = printer_->GetPrinterSetup();
    // Read once per job, on its first page. Later passes come through here too, and reading the
    // count again would refill collatedPass_ so that the job never ended. The max turns a count of
    // 0 or less into one pass.
    if (setup->GetCollation()) collatedPass_ = std::max<Integer>(1, setup->GetCopies());
    firstPage_ = false;
  }
  if (aPage->GetPrinterSetup()) printer_->SetPrinterSetup(aPage->GetPrinterSetup());
  PrinterStartPage();
  const TRect offset = PrinterPageOffset();
  // The margins are negated to shift drawing back: with Left 120 and Top 90, a command at pixel
  // 600, 400 lands at 480, 310.
  pageOffset_ = TPoint{-offset.Left, -offset.Top};
}

void TppPrinterDevice::EndPrinterPage() { PrinterEndPage(); }

void TppPrinterDevice::EndJob() {
  if (!GetBusy() || !IsLastCopy()) return;
  // Cleared first, so that a failing PrinterEndDoc leaves the destructor nothing to abort.
  canvas_ = nullptr;
  try {
    PrinterEndDoc();
  } catch (...) {
    TppRasterDevice::EndJob();
    throw;
  }
  TppRasterDevice::EndJob();
}

bool TppPrinterDevice::IsLastCopy() {
  if (collatedPass_ <= 1) return true;
  // From 3, two calls lower the counter to 2 and 1 and request the pages again, and the third call
  // answers true: three passes in all. It is lowered before RequestPages so that an EndJob reached
  // during the request sees the passes left.
  --collatedPass_;
  // The next copy begins on a new sheet.
  if (printer_->GetPrinterSetup()->GetDuplex() != dpNone && lastPageNo_ % 2 == 1) {
    PrinterStartPage();
    PrinterEndPage();
  }
  RequestPages();
  return false;
}

void TppPrinterDevice::CancelJob() {
  // Whatever was drawn so far is discarded, never handed to the spooler.
  if (canvas_) {
    canvas_ = nullptr;
    PrinterAbortDoc();
  }
  TppRasterDevice::CancelJob();
}

void TppPrinterDevice::UpdatePageStatus(TppPage* aPage) {
  ShowProgress(PageProgressText(aPage, printer_->GetDocumentName(), printer_->GetPrinterName()));
}

// ---- rendering -----------------------------------------------------------------------

TRect TppPrinterDevice::CalcDrawRect(const TppDrawCommand* aCommand) {
  TObject* printer = printer_.get();
  auto px = [printer](Integer aValue, bool aVertical) {
    return static_cast<Integer>(Trunc(ppFromMMThousandths(aValue, utPrinterPixels, aVertical, printer)));
  };
  // Right and bottom are converted from the summed position, not from the size, so that neighbours
  // meet without a gap. At half a pixel per unit, left 3 and width 3 give edges 1 and 3; a width
  // truncated on its own would end at 2.
  return Rect(px(aCommand->GetLeft(), false) + pageOffset_.X, px(aCommand->GetTop(), true) + pageOffset_.Y,
              px(aCommand->GetLeft() + aCommand->GetWidth(), false) + pageOffset_.X,
              px(aCommand->GetTop() + aCommand->GetHeight(), true) + pageOffset_.Y);
}

bool TppPrinterDevice::RenderCommand(TppDrawCommand* aCommand) {
  // Set before the type is tested, so a command that gets false here and draws itself also finds
  // its rectangle ready.
  aCommand->SetDrawRect(CalcDrawRect(aCommand));
  if (auto* text = dynamic_cast<TppDrawText*>(aCommand))
    DrawText(text);
  else if (auto* shape = dynamic_cast<TppDrawShape*>(aCommand))
    DrawShape(shape);
  else if (auto* line = dynamic_cast<TppDrawLine*>(aCommand))
    DrawLine(line);
  else if (auto* image = dynamic_cast<TppDrawImage*>(aCommand))
    DrawImage(image);
  else
    return false;
  return true;
}

TppRasterRenderer TppPrinterDevice::Renderer() {
  TppRasterScale scale;
  scale.Units = utPrinterPixels;
  scale.Printer = printer_.get();
  scale.PixelsPerInch = printer_->GetPixelsPerInch();
  return TppRasterRenderer(canvas_, scale);
}

void TppPrinterDevice::DrawBorder(const TppDrawCommand* aCommand, const TRect& aRect) {
  if (canvas_ && aCommand) Renderer().DrawBorder(aCommand->GetBorder(), aRect);
}

void TppPrinterDevice::DrawLine(TppDrawLine* aLine) {
  if (canvas_) Renderer().DrawLine(aLine);
}

void TppPrinterDevice::DrawShape(TppDrawShape* aShape) {
  if (canvas_) Renderer().DrawShape(aShape);
}

void TppPrinterDevice::DrawImage(TppDrawImage* aImage) {
  if (canvas_) Renderer().DrawImage(aImage);
}

void TppPrinterDevice::DrawText(TppDrawText* aText) {
  if (canvas_) Renderer().DrawText(aText);
}
