/*
 * The panel shows one page of a report at a time, using a bitmap that its screen device renders.
 * SetReport connects the device to the report's publisher. From then on the device drives the
 * panel through notices: a job start reopens drawing, the notice before rendering shows the scroll
 * box and reports its size, and the page-shown notice sizes the paint box and repaints it.
 * Painting itself only copies the bitmap. The scroll box and paint box are made late, and most
 * drawing paths pass through CanDraw, which makes them on demand. Printing borrows the report from
 * the preview and gives it back when the job ends.
 */
#include "report/preview/viewer/ppViewer.h"

#include <algorithm>

#include "platform/core/ScopeGuard.h"
#include "platform/graphics/Bitmaps.h"
#include "report/model/ppComm.h"
#include "report/output/pages/ppDrawCommand.h"
#include "report/output/pages/ppPage.h"
#include "report/output/printers/ppPrinterSetup.h"
#include "report/output/devices/ppPrnDev.h"
#include "report/output/producer/ppProd.h"
#include "report/output/devices/ppPublisher.h"
#include "report/preview/viewer/ppScreenDevice.h"

// Writing the zoom percentage selects zsPercentage, so the setting is always
// written, after the percentage, and read last.
FOLIAN_IMPLEMENT_CLASS(TppViewer, TCustomPanel, [](TClassBuilder<TppViewer>& b) {
  b.Property("Alignment", &TppViewer::GetAlignment, &TppViewer::SetAlignment).Default(taCenter);
  b.Property("BevelInner", &TppViewer::GetBevelInner, &TppViewer::SetBevelInner).Default(bvNone);
  b.Property("BevelOuter", &TppViewer::GetBevelOuter, &TppViewer::SetBevelOuter).Default(bvNone);
  b.Property("BevelWidth", &TppViewer::GetBevelWidth, &TppViewer::SetBevelWidth).Default(1);
  b.Property("BorderStyle", &TppViewer::GetBorderStyle, &TppViewer::SetBorderStyle).Default(bsNone);
  b.Property("BorderWidth", &TppViewer::GetBorderWidth, &TppViewer::SetBorderWidth).Default(0);
  b.Property("Color", &TppViewer::GetColor, &TppViewer::SetColor)
      .Type(ColorTypeInfo()).Default(clBtnShadow).Stored(&TCustomPanel::IsColorStored);
  b.Property("Report", &TppViewer::GetReport, &TppViewer::SetReport);
  b.Property("PageColor", &TppViewer::GetPageColor, &TppViewer::SetPageColor)
      .Type(ColorTypeInfo()).Default(clWindow);
  b.Property("ZoomPercentage", &TppViewer::GetZoomPercentage, &TppViewer::SetZoomPercentage).Default(100);
  b.Property("ZoomSetting", &TppViewer::GetZoomSetting, &TppViewer::SetZoomSetting).NoDefault();
  b.Property("OnPageChange", &TppViewer::GetOnPageChange, &TppViewer::SetOnPageChange);
  b.Property("OnPrintStateChange", &TppViewer::GetOnPrintStateChange, &TppViewer::SetOnPrintStateChange);
  b.Property("OnResize", &TppViewer::GetOnResize, &TppViewer::SetOnResize);
  b.Property("OnStatusChange", &TppViewer::GetOnStatusChange, &TppViewer::SetOnStatusChange);
})

namespace {
// The comma expression makes RegisterClasses run during static initialisation; the constant exists
// only to give that call a place to run.
const bool viewerRegistered = (RegisterClasses({TppViewer::StaticClass()}), true);
}  // namespace

TppViewer::TppViewer(TComponent* aOwner)
    : TCustomPanel(aOwner), eventCommunicator_(std::make_unique<TppCommunicator>(nullptr)) {
  GetFont()->SetName("MS Sans Serif");
  GetFont()->SetSize(8);
  GetFont()->SetStyle({});
  GetFont()->SetColor(clBtnShadow);
  SetBevelOuter(bvNone);
  // The device does not exist yet, so ColorChanged cannot pass this colour on; the constructor
  // hands it over itself once the device is made.
  SetColor(clBtnShadow);
  // Only event 89 (a print job ended) concerns the viewer's own listener.
  eventCommunicator_->SetEventSet(TppEventSet{evPreviewJobEnded});
  eventCommunicator_->SetOnEventNotify([this](TObject*, TppCommunicator* aSender, Integer aEventID, TraParamList*) {
    if (aEventID == evPreviewJobEnded && aSender && aSender == report_) PrintJobEnded();
  });

  // Held (and freed) by the viewer itself, not through component ownership:
  // the viewer's own clean-up still talks to the device.
  screenDevice_.reset(new TppScreenDevice(nullptr));
  screenDevice_->SetColor(GetColor());
  screenDevice_->SetPageColor(clWindow);
  // The same size as the bounds given to the panel at the end of the constructor, so there is a
  // bitmap to copy from before the first page is rendered.
  screenDevice_->GetBitmap()->SetSize(320, 120);
  screenDevice_->SetOnStartJob([this](TObject* s) { DeviceStartJob(s); });
  screenDevice_->SetOnEndJob([this](TObject* s) { DevicePrintStateChange(s); });
  screenDevice_->SetOnCancelJob([this](TObject* s) { DevicePrintStateChange(s); });
  screenDevice_->SetOnPageShown([this](TObject* s) { DevicePageShown(s); });
  screenDevice_->SetOnBeforeRender([this](TObject*) { ShowScrollBox(); });
  // The user may navigate or cancel while pages are made.
  screenDevice_->SetOnStatusChange([this](TObject*) {
    // ProcessMessages dispatches user input from inside the running job, so the viewer's methods
    // can be entered while pages are being made. That is why RegenerateReport, Print and
    // DisplayAutoSearchDialog return at once when GetBusy() is true.
    DoStatusChange();
    Application()->ProcessMessages();
  });
  // A publisher freed under the device takes the report with it. The device
  // also leaves it on purpose: during a print from the preview, and while a
  // text search lends the publisher to its own device.
  screenDevice_->SetOnSetPublisher([this](TObject*) {
    // All four conditions are needed: savedSetup_ is set only during a print from the preview, and
    // ReportPublisherGoing tells a publisher being destroyed from one that is merely lent out.
    if (report_ && !screenDevice_->GetPublisher() && !savedSetup_ && ReportPublisherGoing()) {
      // Cleared before Reset, so that AssignPageSize finds no report and does not reach into one
      // that is going away.
      report_ = nullptr;
      screenDevice_->SetReport(nullptr);
      if (!ComponentState().Contains(csDestroying)) Reset();
    }
  });
  SetBounds(GetLeft(), GetTop(), 320, 120);
}

TppViewer::~TppViewer() {
  // With the listener gone, DoStatusChange may no longer run, because it sends through
  // eventCommunicator_. The status and publisher handlers are therefore removed before the device
  // lets go of its publisher.
  eventCommunicator_.reset();
  if (screenDevice_) {
    screenDevice_->SetOnSetPublisher(nullptr);
    screenDevice_->SetOnStatusChange(nullptr);
    screenDevice_->SetPublisher(nullptr);
  }
  screenDevice_.reset();
}

// ---- properties --------------------------------------------------------------------------

void TppViewer::SetReport(TppProducer* aReport) {
  // Setting the same report again keeps its free notification; only a report that is being
  // replaced is told to forget the viewer.
  if (report_ && report_ != aReport) report_->RemoveFreeNotification(this);
  // Replaced before the device's publisher changes: when the report is set to null, the
  // OnSetPublisher handler then finds no report_ and does not start a Reset.
  report_ = aReport;
  screenDevice_->SetReport(aReport);
  if (aReport) {
    // Asks for the opRemove call with which Notification clears report_ when the report is freed
    // first.
    aReport->FreeNotification(this);
    screenDevice_->SetPublisher(aReport->GetPublisher());
    aReport->AddEventNotify(screenDevice_.get());
  } else {
    screenDevice_->SetPublisher(nullptr);
  }
  AssignPageSize();
}

// True also without a report and for a report that has no publisher, not just for a publisher
// under destruction.
bool TppViewer::ReportPublisherGoing() const {
  const TppPublisher* publisher = report_ ? report_->GetPublisher() : nullptr;
  return !publisher || publisher->ComponentState().Contains(csDestroying);
}

TppZoomSettingType TppViewer::GetZoomSetting() const { return screenDevice_->GetZoomSetting(); }

void TppViewer::SetZoomSetting(TppZoomSettingType aValue) {
  screenDevice_->SetZoomSetting(aValue);
  // The setting is stored even when nothing can be drawn; a later rendering picks it up from the
  // device.
  if (ComponentState().Contains(csReading) || !CanDraw()) return;
  if (Showing()) {
    // The paint box stays hidden while the bitmap and the scroll range change, so the new picture
    // is not seen at the old size or position.
    paintBox_->SetVisible(false);
    RenderPage();
    // Must be set before AdjustScrollBars, which uses it up: a new zoom starts at the top left
    // corner, while a resize, which does not set it, leaves the position alone.
    scrollResetPending_ = true;
    AdjustScrollBars();
    PaintPage();
    paintBox_->SetVisible(true);
  } else {
    Invalidate();
  }
}

Integer TppViewer::GetZoomPercentage() const { return screenDevice_->GetZoomPercentage(); }

void TppViewer::SetZoomPercentage(Integer aValue) {
  screenDevice_->SetZoomPercentage(aValue);
  // Called for the redraw as much as for the setting, since the device's own setter changes values
  // without drawing.
  SetZoomSetting(zsPercentage);
}

TColor TppViewer::GetPageColor() const { return screenDevice_->GetPageColor(); }

void TppViewer::SetPageColor(TColor aValue) {
  screenDevice_->SetPageColor(aValue);
  // This repaints the window but does not render the page again, so the bitmap keeps its old paper
  // until the device next draws.
  Invalidate();
}

// ---- operations --------------------------------------------------------------------------

void TppViewer::AssignPageSize() {
  // Copies the paper size in millimetres into the page the device holds, so that zoom and page
  // rectangle can be worked out from it. If either side has no page definition, the size stays as
  // it was.
  if (!report_) return;
  TppPageDef* source = report_->GetPrinterSetup()->GetPageDef();
  TppPageDef* target = CurrentPage()->GetPageDef();
  if (!source || !target) return;
  target->SetmmHeight(source->GetmmHeight());
  target->SetmmWidth(source->GetmmWidth());
}

void TppViewer::Reset() {
  // The size goes in before the device is reset, and the listeners are told last, when both steps
  // are done.
  AssignPageSize();
  screenDevice_->Reset();
  DoReset();
}

void TppViewer::RegenerateReport() {
  if (GetBusy()) return;
  // Closes CanDraw while the publisher and the device are reset, so that nothing paints a
  // half-reset state. The catch block opens it again before passing the exception on.
  drawingEnabled_ = false;
  try {
    if (TppPublisher* publisher = screenDevice_->GetPublisher()) publisher->Reset();
    Reset();
  } catch (...) {
    drawingEnabled_ = true;
    throw;
  }
  // Must come before RequestPages: DevicePageShown returns early while CanDraw is false, and the
  // new page would not be put on the screen.
  drawingEnabled_ = true;
  screenDevice_->RequestPages();
}

void TppViewer::DisplayAutoSearchDialog() {
  if (GetBusy() || !report_) return;
  // The report is made again only when the dialog call returns true; otherwise the pages shown
  // stay.
  if (report_->DisplayAutoSearchDialog()) RegenerateReport();
}

void TppViewer::Cancel() {
  if (report_) report_->Cancel();
}

void TppViewer::Print() {
  // A filled savedSetup_ doubles as the mark that a print from the preview is under way, so a
  // second call returns here even if the screen device itself is idle.
  if (GetBusy() || !report_ || savedSetup_) return;
  savedDeviceType_ = report_->GetDeviceType();
  savedSetup_ = std::make_unique<TppPrinterSetup>(nullptr);
  savedSetup_->Assign(report_->GetPrinterSetup());
  savedAutoSearch_ = report_->GetShowAutoSearchDialog();
  const TppPublisher* publisher = screenDevice_->GetPublisher();
  // Read while the device still has its publisher, which is taken away below; PrintJobEnded uses
  // it to decide whether to make all pages again.
  knewPagesBeforeJob_ = publisher && publisher->GetReportCompleted();
  // A job that fails before it ends still gives the preview back.
  const ScopeExit restore([this] { PrintJobEnded(); });
  // The print job's pages are not for the preview.
  screenDevice_->SetPublisher(nullptr);
  // A page number of 0, when no page has been shown, becomes 1.
  report_->SetCurrentPage(AbsolutePageNo() > 0 ? AbsolutePageNo() : 1);
  // Lets the end-of-job event call PrintJobEnded as well. Whichever of the event and the scope
  // guard comes second finds savedSetup_ empty and does nothing.
  report_->AddEventNotify(eventCommunicator_.get());
  report_->SetShowAutoSearchDialog(false);
  report_->SetDeviceType(TppPrinterDevice::DeviceName());
  report_->PrintNoConversion();
}

void TppViewer::PrintJobEnded() {
  if (!savedSetup_) return;
  // Moved out before anything else happens, so that a nested or second call returns at the test
  // above. The local copy keeps the old layout for the comparison at the end.
  std::unique_ptr<TppPrinterSetup> saved = std::move(savedSetup_);
  // The report may have been freed during the job; then there is nothing to restore and only the
  // saved setup is dropped.
  if (!report_) return;
  report_->SetDeviceType(savedDeviceType_);
  report_->SetShowAutoSearchDialog(savedAutoSearch_);
  screenDevice_->SetPublisher(report_->GetPublisher());
  const TppPublisher* publisher = screenDevice_->GetPublisher();
  // A job on another paper makes the report anew. A preview that knew all
  // its pages before the job knows them again: it makes them to the end,
  // then shows the page it showed.
  if (knewPagesBeforeJob_ && publisher && !publisher->GetReportCompleted()) {
    // Read before the request, which changes the page shown. With page 3 of 10 on display,
    // psLastPage makes the report run through page 10, and GotoPage(3) then returns to the old
    // place.
    const Integer shown = std::max<Integer>(1, AbsolutePageNo());
    TppPageRequest* request = screenDevice_->GetPageRequest();
    request->SetPageSetting(psLastPage);
    screenDevice_->RequestPages();
    // If the run did not reach the end, for instance because the user cancelled it, the preview
    // stays on whatever page it has.
    if (publisher->GetReportCompleted()) GotoPage(shown);
    return;
  }
  // Another printer, paper or margins: the preview follows the new layout.
  if (!saved->IsEqual(report_->GetPrinterSetup())) screenDevice_->RequestPages();
}

void TppViewer::GotoPage(Integer aPageNo) {
  // A page the report does not have is ignored.
  const TppPublisher* publisher = screenDevice_->GetPublisher();
  // The upper limit holds only once the report is complete, because the page count is not final
  // before that. Page 12 of a finished 10-page report is ignored, but while the report is
  // unfinished the request goes through to the device.
  if (aPageNo < 1 || (publisher && publisher->GetReportCompleted() && aPageNo > publisher->GetAbsolutePageCount()))
    return;
  screenDevice_->GotoPage(aPageNo);
}
void TppViewer::FirstPage() { screenDevice_->FirstPage(); }
void TppViewer::LastPage() { screenDevice_->LastPage(); }

void TppViewer::NextPage() {
  // The page's own last-page flag decides here, so this works without knowing the page count.
  if (CurrentPage()->GetLastPage()) return;
  GotoPage(AbsolutePageNo() + 1);
}

void TppViewer::PriorPage() {
  // With no page the number can be 0; the request is then for page -1, which GotoPage ignores.
  if (AbsolutePageNo() == 1) return;
  GotoPage(AbsolutePageNo() - 1);
}

void TppViewer::Scroll(TppScrollKind aKind) {
  // There is no scroll box until CreateControls has run. Each step is the full height or width of
  // the box: from position 600 in a box 400 high, skPageDown asks for 1000.
  if (!scrollBox_) return;
  TControlScrollBar* vertical = scrollBox_->GetVertScrollBar();
  TControlScrollBar* horizontal = scrollBox_->GetHorzScrollBar();
  switch (aKind) {
    case skPageUp: vertical->SetPosition(vertical->GetPosition() - scrollBox_->GetHeight()); break;
    case skPageDown: vertical->SetPosition(vertical->GetPosition() + scrollBox_->GetHeight()); break;
    case skPageLeft: horizontal->SetPosition(horizontal->GetPosition() - scrollBox_->GetWidth()); break;
    case skPageRight: horizontal->SetPosition(horizontal->GetPosition() + scrollBox_->GetWidth()); break;
  }
}

TppPage* TppViewer::CurrentPage() const { return screenDevice_->GetPage(); }
Integer TppViewer::AbsolutePageNo() const { return screenDevice_->GetAbsolutePageNo(); }
Integer TppViewer::GetCalculatedZoom() const { return screenDevice_->GetCalculatedZoom(); }
std::string TppViewer::GetStatus() const { return screenDevice_->GetStatus(); }
bool TppViewer::GetBusy() const { return screenDevice_->GetBusy(); }

// A counter rather than a flag, so that nested resizes end only with the outermost one; a surplus
// call with false leaves it at 0.
void TppViewer::SetResizing(bool aUp) {
  if (aUp)
    ++resizeCount_;
  else if (resizeCount_ > 0)
    --resizeCount_;
}

// ---- drawing -----------------------------------------------------------------------------

bool TppViewer::CanDraw() {
  // The question has a side effect: the first caller to ask after loading creates the controls.
  // The result is false in the designer, while RegenerateReport resets, and while painting is
  // suppressed.
  if (!controlsCreated_) CreateControls();
  return drawingEnabled_ && !ComponentState().Contains(csDesigning) && !paintingSuppressed_;
}

void TppViewer::CreateControls() {
  // Nothing is made while the component is being read or loaded; Loaded and later CanDraw calls
  // try again.
  if (controlsCreated_ || ComponentState().Contains(csReading) || ComponentState().Contains(csLoading)) return;
  // Set before the controls are built, so that a call back into CanDraw from the steps below does
  // not create a second set.
  controlsCreated_ = true;
  scrollBox_ = new TScrollBox(this);
  paintBox_ = new TPaintBox(this);
  scrollBox_->SetParent(this);
  scrollBox_->SetBorderStyle(bsNone);
  // Both controls start hidden. ShowScrollBox reveals this one just before the first page is
  // rendered, and ShowControls reveals the paint box once that page is drawn.
  scrollBox_->SetVisible(false);
  scrollBox_->SetAlign(alClient);
  scrollBox_->GetHorzScrollBar()->SetTracking(true);
  scrollBox_->GetVertScrollBar()->SetTracking(true);
  // Gives the client-aligned scroll box its real size, which the paint box's bounds are taken from
  // below.
  AlignControls();
  paintBox_->SetParent(scrollBox_);
  paintBox_->SetVisible(false);
  paintBox_->SetColor(clBtnShadow);
  paintBox_->SetCursor(GetCursor());
  paintBox_->SetBounds(0, 0, scrollBox_->GetClientWidth(), scrollBox_->GetClientHeight());
  paintBox_->SetOnClick([this](TObject* s) { PaintBoxClick(s); });
  paintBox_->SetOnMouseDown(
      [this](TObject* s, TMouseButton b, TShiftState sh, Integer x, Integer y) { PaintBoxMouseDown(s, b, sh, x, y); });
  paintBox_->SetOnMouseMove([this](TObject* s, TShiftState sh, Integer x, Integer y) { PaintBoxMouseMove(s, sh, x, y); });
  paintBox_->SetOnPaint([this](TObject* s) { PaintBoxPaint(s); });
  paintBox_->SetOnDblClick(GetOnDblClick());
  paintBox_->SetOnMouseUp(GetOnMouseUp());
  savedCursor_ = GetCursor();
  UpdateViewBox();
  Invalidate();
}

void TppViewer::RenderPage() {
  // The device computes the zoom from the box size, so the size must be current before it renders.
  UpdateViewBox();
  screenDevice_->RenderPage();
}

void TppViewer::ShowScrollBox() {
  if (!scrollBox_ || scrollBox_->GetVisible() || ComponentState().Contains(csDesigning)) return;
  // The first page: the scroll box takes its place (and the page its size
  // from it) while the surroundings wait to repaint once.
  TWinControl* parent = GetParent();
  if (parent) parent->LockUpdates();
  {
    // The guard unlocks the parent even if showing the box throws; a parent left locked would stop
    // repainting.
    const ScopeExit unlock([parent] {
      if (parent) parent->UnlockUpdates();
    });
    scrollBox_->SetVisible(true);
    // Runs before the device sizes its bitmap, because this method is called from the notice that
    // precedes rendering.
    UpdateViewBox();
  }
  // Placed after the inner scope, when the parent is unlocked again.
  Invalidate();
}

void TppViewer::ShowControls() {
  if (!paintBox_ || paintBox_->GetVisible() || ComponentState().Contains(csDesigning)) return;
  ShowScrollBox();
  paintBox_->SetVisible(true);
}

void TppViewer::AdjustScrollBars() {
  // Reading and loading are tested as well as CanDraw, because CreateControls makes no scroll box
  // in those states.
  if (ComponentState().Contains(csReading) || ComponentState().Contains(csLoading) || !CanDraw()) return;
  TBitmap* bitmap = screenDevice_->GetBitmap();
  // In a box 600 wide, a bitmap 816 wide gives a paint box of 816 and a horizontal scroll bar; a
  // bitmap of 600 gives the panel's client width and no bar. The height follows the same rule.
  const Integer width =
      scrollBox_->GetWidth() < bitmap->GetWidth() ? bitmap->GetWidth() : GetClientWidth();
  const Integer height =
      scrollBox_->GetHeight() < bitmap->GetHeight() ? bitmap->GetHeight() : GetClientHeight();
  paintBox_->SetBounds(0, 0, width, height);
  // The range must match the new paint box before the bars are shown and positioned.
  scrollBox_->UpdateScrollRange();
  scrollBox_->GetHorzScrollBar()->SetVisible(scrollBox_->GetWidth() < bitmap->GetWidth());
  scrollBox_->GetVertScrollBar()->SetVisible(scrollBox_->GetHeight() < bitmap->GetHeight());
  if (scrollResetPending_) {
    scrollBox_->GetHorzScrollBar()->SetPosition(0);
    scrollBox_->GetVertScrollBar()->SetPosition(0);
    scrollResetPending_ = false;
  }
}

void TppViewer::PaintPage() {
  if (!CanDraw()) return;
  // Only marks the paint box for repainting; the copy from the bitmap happens in PaintBoxPaint.
  paintBox_->Invalidate();
}

void TppViewer::PaintBoxPaint(TObject*) {
  if (!CanDraw()) return;
  TBitmap* bitmap = screenDevice_->GetBitmap();
  // The same rectangle serves as source and target, so pixels are copied one to one. The zoom is
  // already in the bitmap, and scrolling simply moves the paint box inside its box.
  const TRect r = Rect(0, 0, paintBox_->GetWidth(), paintBox_->GetHeight());
  paintBox_->GetCanvas()->CopyRect(r, bitmap->GetCanvas(), r);
}

// ---- device notices ----------------------------------------------------------------------

void TppViewer::DeviceStartJob(TObject*) {
  // Any job that starts opens drawing, so its pages are shown even if drawing was closed until
  // then.
  drawingEnabled_ = true;
  UpdateViewBox();
  DoPrintStateChange();
}

void TppViewer::DevicePrintStateChange(TObject*) { DoPrintStateChange(); }

void TppViewer::DevicePageShown(TObject*) {
  if (!CanDraw()) return;
  // The order matters: the controls are shown, then sized to the new bitmap, then marked for
  // repainting, and the page-change handlers run last, when the layout is settled.
  ShowControls();
  AdjustScrollBars();
  PaintPage();
  DoPageChange();
}

void TppViewer::UpdateViewBox() {
  if (!scrollBox_) return;
  // Aligning first makes the scroll box take the panel's present size, so that the device is not
  // given an outdated one.
  AlignControls();
  screenDevice_->SetViewBox(scrollBox_->GetWidth(), scrollBox_->GetHeight());
}

void TppViewer::Resize() {
  TCustomPanel::Resize();
  // A resize can arrive before the constructor has made the device.
  if (!screenDevice_) return;
  UpdateViewBox();
  if (ComponentState().Contains(csDestroying) || ComponentState().Contains(csReading) || !CanDraw()) return;
  SetResizing(true);
  // Lowers the counter on every way out, including an exception from the rendering below.
  const ScopeExit resized([this] { SetResizing(false); });
  RenderPage();
  AdjustScrollBars();
  // Page-change handlers run on a resize too, since the calculated zoom can change with the box.
  // They must not assume that the page number is different.
  if (!ComponentState().Contains(csLoading)) DoPageChange();
  PaintPage();
}

void TppViewer::ColorChanged() {
  TCustomPanel::ColorChanged();
  // The surround of the page takes the viewer's colour at the next rendering.
  if (screenDevice_) screenDevice_->SetColor(GetColor());
}

void TppViewer::CursorChanged() {
  TCustomPanel::CursorChanged();
  if (paintBox_) paintBox_->SetCursor(GetCursor());
  // PaintBoxMouseMove itself sets the hand cursor. Without this test the hand would be saved as
  // the normal cursor and would remain after the pointer left a clickable command.
  if (!inMouseMove_) savedCursor_ = GetCursor();
}

void TppViewer::Notification(TComponent* aComponent, TOperation aOperation) {
  TCustomPanel::Notification(aComponent, aOperation);
  // The report is being freed: both the viewer and the device drop their pointers, and neither
  // calls the report again.
  if (aOperation == opRemove && aComponent && aComponent == report_) {
    report_ = nullptr;
    screenDevice_->SetReport(nullptr);
  }
}

void TppViewer::Loaded() {
  // The base class goes first because CreateControls refuses to work while csLoading is still set.
  TCustomPanel::Loaded();
  CreateControls();
}

// ---- events ------------------------------------------------------------------------------

void TppViewer::DoPageChange() {
  if (onPageChange_) onPageChange_(this);
  eventCommunicator_->SendEventNotify(eventCommunicator_.get(), evViewerPageChange, nullptr);
}

void TppViewer::DoPrintStateChange() {
  // Job starts, ends and cancellations also repaint the page, before the handlers are told.
  PaintPage();
  if (onPrintStateChange_) onPrintStateChange_(this);
  eventCommunicator_->SendEventNotify(eventCommunicator_.get(), evViewerPrintStateChange, nullptr);
}

void TppViewer::DoStatusChange() {
  if (onStatusChange_) onStatusChange_(this);
  eventCommunicator_->SendEventNotify(eventCommunicator_.get(), evViewerStatusChange, nullptr);
}

// Tells the listeners that the viewer was reset.
void TppViewer::DoReset() {
  eventCommunicator_->SendEventNotify(eventCommunicator_.get(), evViewerReset, nullptr);
}

// ---- mouse -------------------------------------------------------------------------------

void TppViewer::PaintBoxMouseDown(TObject*, TMouseButton aButton, TShiftState aShift, Integer aX, Integer aY) {
  // Kept because the click event carries no position; PaintBoxClick looks for the command at this
  // point.
  mousePoint_ = TPoint{aX, aY};
  eventCommunicator_->SendEventNotify(eventCommunicator_.get(), evViewerMouseDown, nullptr);
  if (GetOnMouseDown()) GetOnMouseDown()(this, aButton, aShift, aX, aY);
}

void TppViewer::PaintBoxClick(TObject*) {
  TppDrawCommand* command = nullptr;
  if (screenDevice_->FindClickableCommand(mousePoint_.X, mousePoint_.Y, command)) {
    command->Click();
    if (command->GetRedrawPage()) {
      // Cleared before the pages are requested, so that one change causes one redraw. The command
      // belongs to the page on display, which the request may replace, so it is not used after
      // this.
      command->SetRedrawPage(false);
      // The handler changed what the page shows: ask for it again.
      TppPageRequest* request = screenDevice_->GetPageRequest();
      // The page is requested directly because the device's GotoPage does nothing for the page
      // already shown.
      request->SetPageSetting(psSinglePage);
      request->SetPageRequested(AbsolutePageNo());
      screenDevice_->RequestPages();
      RefreshMouseCursor();
    }
  }
  if (GetOnClick()) GetOnClick()(this);
}

void TppViewer::RefreshMouseCursor() {
  // Moves the pointer one pixel away and back, handling messages after each step. The resulting
  // mouse moves make PaintBoxMouseMove choose the cursor for the redrawn page although the user
  // has not moved the mouse.
  const TPoint at = Screen()->GetCursorPos();
  Screen()->SetCursorPos(TPoint{at.X - 1, at.Y - 1});
  Application()->ProcessMessages();
  Screen()->SetCursorPos(at);
  Application()->ProcessMessages();
}

void TppViewer::PaintBoxMouseMove(TObject*, TShiftState aShift, Integer aX, Integer aY) {
  // Tells CursorChanged that the cursor set below is temporary. The inner scope ends the mark
  // before the user's handler runs, so a cursor set by that handler is saved as the normal one.
  inMouseMove_ = true;
  {
    const ScopeExit done([this] { inMouseMove_ = false; });
    TppDrawCommand* command = nullptr;
    const bool overClickable = screenDevice_->FindClickableCommand(aX, aY, command);
    SetCursor(overClickable ? crHandPoint : savedCursor_);
  }
  if (GetOnMouseMove()) GetOnMouseMove()(this, aShift, aX, aY);
}
