#pragma once
// TppViewer: the panel that shows one page of a report. It owns a screen
// device that renders the page into a bitmap, a scroll box holding a paint
// box that copies that bitmap to the window, and an event communicator
// through which preview plug-ins follow what happens (events 94 page change,
// 95 print state change, 96 status change, 97 reset, 129 mouse down on the
// page). It chooses the zoom, navigates between pages through the device
// (which asks the publisher only for a page it does not show) and turns
// clicks on clickable draw commands into their click actions.
//
// The scroll range is the paint box: as large as the bitmap when that is
// larger than the scroll box, else the scroll box's client area.
#include <memory>
#include <string>

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"
#include "report/model/types/ppTypes.h"

FOLIAN_ENUM(TppScrollKind, skPageUp, skPageDown, skPageLeft, skPageRight)

class TppCommunicator;
class TppPage;
class TppPrinterSetup;
class TppProducer;
class TppScreenDevice;

class TppViewer : public TCustomPanel {
  FOLIAN_CLASS(TppViewer, TCustomPanel)

 public:
  explicit TppViewer(TComponent* aOwner);
  ~TppViewer() override;

  // ---- properties ------------------------------------------------------------------------
  TppProducer* GetReport() const { return report_; }
  // The device joins the report's publisher and event listeners (nil: leaves
  // its publisher); then AssignPageSize.
  void SetReport(TppProducer* aReport);
  TppZoomSettingType GetZoomSetting() const;
  // Re-renders the page at the new zoom when the viewer can draw and is
  // shown; an invisible viewer is only invalidated.
  void SetZoomSetting(TppZoomSettingType aValue);
  Integer GetZoomPercentage() const;
  // Clamped to 25..250; the zoom setting becomes zsPercentage.
  void SetZoomPercentage(Integer aValue);
  TColor GetPageColor() const;
  // Used from the next rendering on.
  void SetPageColor(TColor aValue);
  const TNotifyEvent& GetOnPageChange() const { return onPageChange_; }
  void SetOnPageChange(const TNotifyEvent& v) { onPageChange_ = v; }
  const TNotifyEvent& GetOnPrintStateChange() const { return onPrintStateChange_; }
  void SetOnPrintStateChange(const TNotifyEvent& v) { onPrintStateChange_ = v; }
  const TNotifyEvent& GetOnStatusChange() const { return onStatusChange_; }
  void SetOnStatusChange(const TNotifyEvent& v) { onStatusChange_ = v; }

  TppScreenDevice* GetScreenDevice() const { return screenDevice_.get(); }
  TppCommunicator* GetEventCommunicator() const { return eventCommunicator_.get(); }
  // nullptr until CreateControls ran.
  TScrollBox* GetScrollBox() const { return scrollBox_; }
  TPaintBox* GetPaintBox() const { return paintBox_; }

  // ---- operations --------------------------------------------------------------------------
  // The empty page takes the report's paper size.
  void AssignPageSize();
  // AssignPageSize, the device's Reset, then event 97.
  void Reset();
  // Resets publisher and viewer and requests the pages again (not while busy).
  void RegenerateReport();
  // The report's auto-search dialog; regenerates when it answers True.
  void DisplayAutoSearchDialog();
  void Cancel();
  // Prints the report from the preview (not while busy, nothing without a
  // report): the device leaves the publisher for the job; the report's
  // device type, printer setup and auto-search flag are put back when the
  // job ends (event 89) or fails, and a changed printer setup makes the
  // preview ask for its pages again.
  void Print();
  // Ignored for a page below 1 or beyond a report whose page count is known.
  void GotoPage(Integer aPageNo);
  void FirstPage();
  void LastPage();
  // Nothing on the last page.
  void NextPage();
  // Nothing on page 1.
  void PriorPage();
  // One screen up, down, left or right (the scroll bar clamps).
  void Scroll(TppScrollKind aKind);

  TppPage* CurrentPage() const;
  Integer AbsolutePageNo() const;
  Integer GetCalculatedZoom() const;
  std::string GetStatus() const;
  bool GetBusy() const;
  bool IsResizing() const { return resizeCount_ > 0; }
  // Counts up (True) or down (False, never below 0).
  void SetResizing(bool aUp);

  // Drawing enabled (a job started), not designing, painting not
  // suppressed; creates the controls on first use.
  bool CanDraw();
  // Once: the scroll box and, inside it, the paint box (both hidden until
  // the first page is drawn).
  void CreateControls();
  // Sizes the scroll range to the bitmap (the paint box's size) and shows a
  // bar only where the bitmap is larger than the scroll box; after a zoom
  // change both positions go back to 0.
  void AdjustScrollBars();
  void PaintPage();
  // True while the device copies a redrawn command itself.
  void SetPaintingSuppressed(bool aValue) { paintingSuppressed_ = aValue; }

  void DoPageChange();
  void DoPrintStateChange();
  void DoStatusChange();
  void DoReset();

  void Loaded() override;
  // The scroll box and paint box are the viewer's own: never streamed.
  void GetChildren(const TGetChildProc&, TComponent*) override {}

 protected:
  void Resize() override;
  void ColorChanged() override;
  // The paint box takes the viewer's cursor; outside a hover change it is
  // also the cursor shown away from clickable commands.
  void CursorChanged() override;
  void Notification(TComponent* aComponent, TOperation aOperation) override;

 private:
  // The device's notices.
  void DeviceStartJob(TObject* aSender);
  void DevicePrintStateChange(TObject* aSender);
  void DevicePageShown(TObject* aSender);
  // Puts back what Print changed on the report (once per print).
  void PrintJobEnded();
  // The report's publisher is being freed (or there is none).
  bool ReportPublisherGoing() const;
  // Tells the device the scroll box's size.
  void UpdateViewBox();
  // The same, and draws the page again.
  void RenderPage();
  // The scroll box before the first page is drawn, the paint box after.
  void ShowScrollBox();
  void ShowControls();
  // Moves the mouse pointer one pixel up-left and back, so the cursor shape
  // follows a page that changed under it.
  void RefreshMouseCursor();

  void PaintBoxClick(TObject* aSender);
  void PaintBoxMouseDown(TObject* aSender, TMouseButton aButton, TShiftState aShift, Integer aX, Integer aY);
  void PaintBoxMouseMove(TObject* aSender, TShiftState aShift, Integer aX, Integer aY);
  void PaintBoxPaint(TObject* aSender);

  TppProducer* report_ = nullptr;
  std::unique_ptr<TppCommunicator> eventCommunicator_;
  TComponentPtr<TppScreenDevice> screenDevice_;
  TScrollBox* scrollBox_ = nullptr;  // owned by the viewer
  TPaintBox* paintBox_ = nullptr;    // owned by the viewer
  bool controlsCreated_ = false;
  bool drawingEnabled_ = false;
  bool paintingSuppressed_ = false;
  bool scrollResetPending_ = true;
  TCursor savedCursor_ = crDefault;
  bool inMouseMove_ = false;
  Integer resizeCount_ = 0;
  // What Print changed on the report; savedSetup_ is set while a print runs.
  std::string savedDeviceType_;
  std::unique_ptr<TppPrinterSetup> savedSetup_;
  bool savedAutoSearch_ = false;
  // Whether the preview knew all its pages when the print started.
  bool knewPagesBeforeJob_ = false;
  // Where the last button went down on the page (the click's position).
  TPoint mousePoint_{-1, -1};
  TNotifyEvent onPageChange_, onPrintStateChange_, onStatusChange_;
};
