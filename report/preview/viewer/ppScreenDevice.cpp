/*
 * Draws one report page at a time into a bitmap for the screen. A requested page is copied into
 * page_ by ReceivePage, and RenderPage then sizes the bitmap for the view box and zoom, paints
 * surround and paper, and sets the scale and offset by which draw commands are placed. Navigation
 * only fills in the page request; the picture changes when the page arrives. StartJob empties
 * page_ but keeps a copy, from which CancelJob can bring the old page back. Redrawing one command
 * and finding the clicked one rely on the scale, offset and rectangles left by the last rendering.
 */
#include "report/preview/viewer/ppScreenDevice.h"

#include <algorithm>

#include "platform/core/Conversions.h"
#include "platform/graphics/Bitmaps.h"
#include "report/model/types/ppUtils.h"
#include "report/model/types/ppUtilsStrings.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/pages/ppDrawCommand.h"
#include "report/output/pages/ppDrwCmd.h"
#include "report/output/pages/ppPage.h"
#include "report/output/printers/ppPrinterSetup.h"
#include "report/output/producer/ppProd.h"
#include "report/output/devices/ppPublisher.h"
#include "report/output/devices/ppRasterRender.h"

FOLIAN_IMPLEMENT_CLASS(TppScreenDevice, TppRasterDevice, nullptr)

namespace {

// Lists the class in the device registry for the life of the program.
struct TppScreenDeviceRegistration {
  TppScreenDeviceRegistration() { ppRegisterDevice<TppScreenDevice>(); }
  ~TppScreenDeviceRegistration() { ppUnRegisterDevice(TppScreenDevice::StaticClass()); }
} screenDeviceRegistration;

// Thousandths of a millimetre in screen pixels at 100 %, truncated.
Integer ScreenPixels(Integer aMMThousandths, bool aVertical) {
  // At 96 pixels per inch, 10000 (10 mm) is 37.8 pixels and gives 37.
  return static_cast<Integer>(Trunc(ppFromMMThousandths(aMMThousandths, utScreenPixels, aVertical, nullptr)));
}

Integer RoundInt(double aValue) { return static_cast<Integer>(Round(aValue)); }

// The surround of the page: an eighth and a quarter of an inch.
Integer Margin8() { return RoundInt(ppScreenPixelsPerInch() * 0.125); }
// At 96 pixels per inch the two margins are 12 and 24 pixels.
Integer Margin4() { return RoundInt(ppScreenPixelsPerInch() * 0.25); }

}  // namespace

TppScreenDevice::TppScreenDevice(TComponent* aOwner)
    : TppRasterDevice(aOwner), page_(std::make_unique<TppPage>(nullptr)) {
  NewBitmap();
  GetPageRequest()->SetPageSetting(psFirstPage);
  GetPageRequest()->SetPageRequested(1);
  // Asks for the no-data event that EventNotify answers by rendering.
  SetEventSet(GetEventSet() + TppEventSet{evNoData});
}

TppScreenDevice::~TppScreenDevice() = default;

void TppScreenDevice::EventNotify(TppCommunicator* aCommunicator, Integer aEventID, TraParamList* aParams) {
  TppRasterDevice::EventNotify(aCommunicator, aEventID, aParams);
  if (aEventID == evNoData && aCommunicator && aCommunicator == report_) RenderPage();
}

void TppScreenDevice::NewBitmap() {
  bitmap_ = std::make_unique<TBitmap>();
  // The canvas belongs to the bitmap, so both pointers must change together; the old canvas goes
  // with the old bitmap.
  canvas_ = bitmap_->GetCanvas();
}

// Gives a reused canvas the settings of a fresh one. Otherwise the pen, font or clipping left by
// the last page would carry over, for instance into the outline of the paper.
void TppScreenDevice::ResetCanvas() {
  const TCanvas fresh;
  canvas_->GetFont()->Assign(fresh.GetFont());
  canvas_->GetPen()->Assign(fresh.GetPen());
  canvas_->GetBrush()->Assign(fresh.GetBrush());
  canvas_->SetPenPos(fresh.GetPenPos());
  canvas_->SetCopyMode(fresh.GetCopyMode());
  canvas_->ResetClipRect();
}

void TppScreenDevice::SetStatus(const std::string& aText) {
  // An unchanged text stops here, so the handler runs only on a real change.
  if (aText == GetStatus()) return;
  UpdateStatus(aText);
  if (onStatusChange_) onStatusChange_(this);
}

// ---- job and pages -----------------------------------------------------------------------

void TppScreenDevice::StartJob() {
  // Read before the base call, which may itself make the device busy. A second start during a job
  // must not go on: page_ is already cleared by then, and the copy of the page shown before would
  // be lost.
  const bool starting = !GetBusy();
  TppRasterDevice::StartJob();
  SetStatus(ppLoadStr(kStrAccessingData));
  if (!starting) return;
  if (page_->GetAbsolutePageNo() > 0) {
    if (!shownBeforeJob_) shownBeforeJob_ = std::make_unique<TppPage>(nullptr);
    shownBeforeJob_->Assign(page_.get());
  } else {
    shownBeforeJob_.reset();
  }
  page_->Clear();
}

std::string TppScreenDevice::IdleStatus() const {
  if (page_->GetAbsolutePageNo() <= 0) return {};
  const bool complete = GetPublisher() && GetPublisher()->GetReportCompleted();
  return complete ? page_->GetPageNoDesc() : page_->GetPageCaption();
}

void TppScreenDevice::EndJob() {
  shownBeforeJob_.reset();
  SetStatus(IdleStatus());
  TppRasterDevice::EndJob();
}

void TppScreenDevice::CancelJob() {
  // Moved into a local, so that the member is empty and the copy is freed on return, yet lives
  // long enough to be assigned below.
  std::unique_ptr<TppPage> before = std::move(shownBeforeJob_);
  // Only a job that delivered no page needs the old one back. If page 3 was on show and the job is
  // cancelled before a page arrives, page_ has no page number and page 3 is copied back and drawn.
  // Without a kept copy, the publisher's first cached page serves, provided it is page 1.
  if (page_->GetAbsolutePageNo() <= 0 && !ComponentState().Contains(csDesigning)) {
    const TppPublisher* publisher = GetPublisher();
    const TppPage* shown = before.get();
    if (!shown && publisher && publisher->GetCachedPageCount() > 0 &&
        publisher->GetCachedPage(0)->GetAbsolutePageNo() == 1)
      shown = publisher->GetCachedPage(0);
    if (shown) {
      page_->Assign(shown);
      RenderPage();
    }
  }
  SetStatus(IdleStatus());
  TppRasterDevice::CancelJob();
}

void TppScreenDevice::Reset() {
  TppRasterDevice::Reset();
  if (hasView_) ClearPage();
  GetPageRequest()->SetPageSetting(psFirstPage);
  GetPageRequest()->SetPageRequested(1);
}

// Sorts pages three ways: a requested final page is shown, a requested preliminary one only
// changes the status, and any other counts only while the report is being calculated.
void TppScreenDevice::ReceivePage(TppPage* aPage) {
  TppRasterDevice::ReceivePage(aPage);
  if (ComponentState().Contains(csDesigning)) return;
  const bool complete = GetPublisher() && GetPublisher()->GetReportCompleted();
  const std::string pageNo = std::to_string(aPage->GetAbsolutePageNo());
  if (GetPageIsRequested()) {
    if (GetPageIsPreliminary()) {
      SetStatus(complete ? ppLoadStrFormat(kStrDrawingPage, {pageNo, std::to_string(aPage->GetAbsolutePageCount()),
                                                             aPage->GetDocumentName()})
                         : ppLoadStrFormat(kStrCalculatingPage, {pageNo, aPage->GetDocumentName()}));
      return;
    }
    // The copy comes first because RenderPage draws from page_. The handler runs last, when bitmap
    // and status both match the new page.
    page_->Assign(aPage);
    RenderPage();
    SetStatus(complete ? aPage->GetPageNoDesc() : aPage->GetPageCaption());
    if (onPageShown_) onPageShown_(this);
    return;
  }
  if (!aPage->GetCalculation()) return;
  // A first pass runs toward the requested page: the page shown learns the
  // page count as soon as it is known.
  SetStatus(ppLoadStrFormat(kStrCalculatingPage, {pageNo, aPage->GetDocumentName()}));
  // Compared first, so that a running pass does not recalculate the dependent commands for each
  // page that brings the same count.
  if (aPage->GetAbsolutePageCount() != page_->GetAbsolutePageCount()) {
    page_->SetAbsolutePageCount(aPage->GetAbsolutePageCount());
    // The count within a group applies only when both pages belong to the same group.
    if (aPage->GetControlGroupBreakNo() == page_->GetControlGroupBreakNo())
      page_->SetPageCount(aPage->GetPageCount());
    if (page_->HasDependentCommands()) page_->RecalcDependentCommands(this);
  }
}

void TppScreenDevice::CancelReport() {
  // The cast gives null for a missing report or one that is no producer, and nothing happens.
  if (auto* producer = dynamic_cast<TppProducer*>(report_)) producer->Cancel();
}

// ---- navigation --------------------------------------------------------------------------

Integer TppScreenDevice::GetAbsolutePageNo() const { return page_->GetAbsolutePageNo(); }

void TppScreenDevice::FirstPage() {
  if (GetBusy() || page_->GetAbsolutePageNo() == 1) return;
  GetPageRequest()->SetPageSetting(psFirstPage);
  RequestPages();
}

void TppScreenDevice::LastPage() {
  if (GetBusy() || page_->GetLastPage()) return;
  GetPageRequest()->SetPageSetting(psLastPage);
  RequestPages();
}

void TppScreenDevice::GotoPage(Integer aPageNo) {
  if (GetBusy() || aPageNo == page_->GetAbsolutePageNo()) return;
  GetPageRequest()->SetPageSetting(psSinglePage);
  GetPageRequest()->SetPageRequested(aPageNo);
  RequestPages();
}

// ---- view --------------------------------------------------------------------------------

void TppScreenDevice::SetViewBox(Integer aWidth, Integer aHeight) {
  // From here on the box, zoom setting and view colours apply. Nothing is redrawn; that takes a
  // RenderPage.
  hasView_ = true;
  box_ = TSize{std::max<Integer>(0, aWidth), std::max<Integer>(0, aHeight)};
}

void TppScreenDevice::SetZoomPercentage(Integer aValue) {
  // The value is clamped, and the setting switches to percentage so that CalcZoomPercentage uses
  // it. Redrawing is left to the caller.
  zoomPercentage_ = std::clamp(aValue, MinZoomPercentage, MaxZoomPercentage);
  zoomSetting_ = zsPercentage;
}

// ---- rendering ---------------------------------------------------------------------------

TSize TppScreenDevice::PageSize100() const {
  const TppPageDef* pageDef = page_->GetPageDef();
  // A zero size means there is nothing to draw; RenderPage returns on it.
  if (!pageDef) return TSize{0, 0};
  return TSize{pageDef->GetspWidth(), pageDef->GetspHeight()};
}

// Returns the zoom as a whole percentage. The pixel sizes it stores on the way are working values,
// which SizePageBitmap replaces with sizes computed from the rounded result.
Integer TppScreenDevice::CalcZoomPercentage() {
  if (!hasView_ || zoomSetting_ == zs100Percent) return 100;
  if (zoomSetting_ == zsPercentage) return zoomPercentage_;
  const TSize page = PageSize100();
  if (page.cx <= 0 || page.cy <= 0) return 100;
  const double ppi = ppScreenPixelsPerInch();
  const Integer m8 = Margin8();
  const Integer m4 = Margin4();
  const double ratio = static_cast<double>(page.cx) / page.cy;
  if (zoomSetting_ == zsWholePage) {
    pageHeightPx_ = box_.cy - 2 * m4;
    pageWidthPx_ = RoundInt(pageHeightPx_ * ratio);
    // A box too small for the surround keeps the first guess.
    if (box_.cx > 2 * m4 && box_.cy > 2 * m4) {
      // Shrinks the page a margin at a time until its width fits. For an 816 x 1056 page in a 500
      // x 800 box at 96 pixels per inch, the height goes from 752 to 632 in five steps, the width
      // becomes 488, and the zoom is 60.
      while (box_.cx <= pageWidthPx_) {
        pageHeightPx_ -= m4;
        pageWidthPx_ = RoundInt(pageHeightPx_ * ratio);
      }
    }
  } else {
    // For the same page in a box 1000 wide: 1000 - 24 - 14 = 962 wide, 1245 high, zoom 118.
    pageWidthPx_ = box_.cx - 2 * m8 - RoundInt(ppi * 0.1458);
    pageHeightPx_ = RoundInt(pageWidthPx_ / ratio);
  }
  return RoundInt(static_cast<double>(pageHeightPx_) / page.cy * 100);
}

void TppScreenDevice::SizePageBitmap() {
  // Stays -1 if making the bitmap raises, so that no outdated zoom is reported.
  calculatedZoom_ = -1;
  const TSize page = PageSize100();
  // The smallest zoom still leaves a page of at least one pixel.
  const double zoom = std::max<Integer>(1, CalcZoomPercentage()) / 100.0;
  pageHeightPx_ = RoundInt(page.cy * zoom);
  pageWidthPx_ = RoundInt(page.cx * zoom);
  const Integer m8 = Margin8();
  Integer height, width;
  if (hasView_) {
    // The bitmap fills the box at least, and grows beyond it when page and margins need more: a
    // page 1246 high needs 1270, even in a box of 800.
    height = std::max(box_.cy, pageHeightPx_ + 2 * m8);
    width = std::max(box_.cx, pageWidthPx_ + 2 * m8);
  } else {
    // Without a view the zoom is 100, so the unscaled page size is right here.
    height = page.cy + 2 * m8;
    width = page.cx + 2 * m8;
  }
  if (width != bitmap_->GetWidth() || height != bitmap_->GetHeight()) {
    // A bitmap of another size is made new rather than resized: resizing
    // would copy the old pixels into it only for the page to cover them.
    NewBitmap();
    bitmap_->SetSize(width, height);
  }
  // Worked out again from whole pixels, so it can differ slightly from the zoom asked for when the
  // page is very small.
  calculatedZoom_ = page.cy > 0 ? RoundInt(static_cast<double>(pageHeightPx_) / page.cy * 100) : 100;
}

void TppScreenDevice::CreatePageBitmap() {
  // A redraw at an unchanged size draws into the bitmap of the last page:
  // every pixel is filled again below, and a new bitmap would cost a
  // page-sized allocation and its first touch on every redraw.
  const TBitmap* last = bitmap_.get();
  SizePageBitmap();
  // A replacement is built while the old bitmap still exists, so the addresses differ whenever it
  // was replaced.
  if (bitmap_.get() == last) ResetCanvas();
  canvas_->GetBrush()->SetStyle(bsSolid);
  canvas_->GetBrush()->SetColor(hasView_ ? color_ : clBtnShadow);
  canvas_->FillRect(Rect(0, 0, bitmap_->GetWidth(), bitmap_->GetHeight()));
}

void TppScreenDevice::RenderPage() {
  const TSize page = PageSize100();
  if (page.cx <= 0 || page.cy <= 0) return;
  // Runs before the bitmap is sized, so a box or zoom set by the handler counts for this drawing.
  if (hasView_ && onBeforeRender_) onBeforeRender_(this);
  CreatePageBitmap();
  const Integer x = (bitmap_->GetWidth() - pageWidthPx_) / 2;
  const Integer y = (bitmap_->GetHeight() - pageHeightPx_) / 2;
  canvas_->GetBrush()->SetStyle(bsSolid);
  canvas_->GetBrush()->SetColor(hasView_ ? pageColor_ : clWhite);
  canvas_->Rectangle(x, y, x + pageWidthPx_, y + pageHeightPx_);
  // The scales come from the rounded pixel sizes, so that commands fit the painted paper. At 71 %
  // an 816 x 1056 page is 579 x 750 pixels, giving 0.7096 across and 0.7102 down. Scales and
  // offsets must be set before DrawPage, which places the commands by them.
  hScale_ = static_cast<double>(pageWidthPx_) / page.cx;
  vScale_ = static_cast<double>(pageHeightPx_) / page.cy;
  offsetX_ = x;
  offsetY_ = y;
  SendEventNotify(this, evBeforeScreenPageDraw, nullptr);
  DrawPage(page_.get());
  SendEventNotify(this, evAfterScreenPageDraw, nullptr);
}

void TppScreenDevice::ClearPage() {
  page_->FreeDrawCommands();
  NewBitmap();
  if (hasView_) {
    // Gives the bitmap the size of the box even when page_ has no size and RenderPage returns at
    // once.
    bitmap_->SetSize(box_.cx, box_.cy);
    RenderPage();
  }
}

TRect TppScreenDevice::CalcDrawCommandBounds(const TppDrawCommand* aCommand) const {
  // A search highlight measured on the letters as this zoom draws them.
  TRect measured;
  if (const auto* text = dynamic_cast<const TppDrawText*>(aCommand);
      text && text->GetScreenBounds(hScale_, vScale_, measured))
    return Rect(measured.Left + offsetX_, measured.Top + offsetY_, measured.Right + offsetX_,
                measured.Bottom + offsetY_);
  const Integer left = ScreenPixels(aCommand->GetLeft(), false);
  const Integer top = ScreenPixels(aCommand->GetTop(), true);
  const Integer width = ScreenPixels(aCommand->GetWidth(), false);
  const Integer height = ScreenPixels(aCommand->GetHeight(), true);
  // The far edge is scaled as a sum, not as a scaled width, so that neighbours meet. At scale
  // 0.71, left 10 and width 5 end at 11, where a command with left 15 begins.
  return Rect(RoundInt(left * hScale_) + offsetX_, RoundInt(top * vScale_) + offsetY_,
              RoundInt((left + width) * hScale_) + offsetX_, RoundInt((top + height) * vScale_) + offsetY_);
}

TppRasterRenderer& TppScreenDevice::Renderer() {
  // The renderer is bound to one canvas and scale, so a new bitmap or zoom needs a new one. A
  // reference from an earlier call is invalid after that.
  if (!renderer_ || rendererCanvas_ != canvas_ || rendererScale_ != std::make_pair(hScale_, vScale_)) {
    TppRasterScale scale;
    scale.Units = utScreenPixels;
    const Integer ppi = ppScreenPixelsPerInch();
    scale.PixelsPerInch = TPoint{ppi, ppi};
    scale.HScale = hScale_;
    scale.VScale = vScale_;
    scale.ScaleFonts = true;
    scale.FitMemos = true;
    scale.RecordTextMetrics = true;
    renderer_ = std::make_unique<TppRasterRenderer>(canvas_, scale);
    rendererCanvas_ = canvas_;
    rendererScale_ = {hScale_, vScale_};
  }
  return *renderer_;
}

bool TppScreenDevice::RenderCommand(TppDrawCommand* aCommand) {
  // The rectangle stays on the command, where FindClickableCommand later tests the mouse position
  // against it.
  aCommand->SetDrawRect(CalcDrawCommandBounds(aCommand));
  return Renderer().DrawCommand(aCommand);
}

void TppScreenDevice::RedrawCommand(TppDrawCommand* aCommand) {
  if (!canvas_ || !aCommand) return;
  auto* text = dynamic_cast<TppDrawText*>(aCommand);
  const bool transparent = text && text->GetTransparent();
  // Opaque for this once, so that the new text covers the old one.
  if (transparent) text->SetTransparent(false);
  // The flag belongs to the page's own command, so it is restored on failure too; otherwise later
  // renderings would draw the text opaque.
  try {
    RenderCommand(aCommand);
  } catch (...) {
    if (transparent) text->SetTransparent(true);
    throw;
  }
  if (transparent) text->SetTransparent(true);
}

void TppScreenDevice::DrawBorder(const TppDrawCommand* aCommand, const TRect& aRect) {
  if (!aCommand) return;
  Renderer().DrawBorder(aCommand->GetBorder(), aRect);
}

// The position is in bitmap pixels, like the stored rectangles. All four edges count as inside, so
// where two commands touch, the first in the list wins. Without a hit aCommand is null.
bool TppScreenDevice::FindClickableCommand(Integer aX, Integer aY, TppDrawCommand*& aCommand) const {
  aCommand = nullptr;
  for (Integer i = 0; i < page_->GetClickableCommandCount(); ++i) {
    TppDrawCommand* command = page_->GetClickableCommand(i);
    const TRect r = command->GetDrawRect();
    if (command->GetClickable() && aX >= r.Left && aX <= r.Right && aY >= r.Top && aY <= r.Bottom) {
      aCommand = command;
      return true;
    }
  }
  return false;
}
