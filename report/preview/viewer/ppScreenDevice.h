#pragma once
// TppScreenDevice: the device behind every on-screen page ("Screen", the
// DeviceType that previews instead of printing). It receives pages from a
// publisher like any other device, keeps its own copy of the page on
// display and renders that copy into an off-screen bitmap at the zoom of its
// view; the page viewer copies the bitmap to the window. Commands are drawn
// with the routines the printer device uses (ppRasterRender.h), converted to
// screen pixels at 100 % and multiplied by the zoom.
//
// The view is what the page viewer gives the device: the size of its scroll
// box, the zoom setting and percentage, the surround and page colours.
// Without a view (SetViewBox never called) the page is drawn at 100 % with a
// small surround, which is how other devices rasterise a command.
//
// Geometry, with PPI the screen resolution, M8 = Round(PPI / 8), M4 =
// Round(PPI / 4) and the page size at 100 % in screen pixels:
// - whole page: the page height is the box height less 2 x M4, shrunk by
//   M4 steps while the page is not narrower than the box;
// - page width: the page width is the box width less 2 x M8 and Round(PPI x
//   0.1458) (room for the vertical scroll bar);
// - the zoom found is rounded to whole percent, the page rectangle is the
//   page at that zoom, and the bitmap is at least the box and at least the
//   page plus 2 x M8; the page is centred in it (halves cut toward zero).
#include <memory>
#include <string>
#include <utility>

#include "platform/graphics/Graphics.h"
#include "report/model/types/ppTypes.h"
#include "report/output/devices/ppDevice.h"

class TBitmap;
class TppDrawCommand;
class TppPage;
class TppRasterRenderer;

class TppScreenDevice : public TppRasterDevice {
  FOLIAN_CLASS(TppScreenDevice, TppRasterDevice)

 public:
  // The zoom percentages a view accepts.
  static constexpr Integer MinZoomPercentage = 25;
  static constexpr Integer MaxZoomPercentage = 250;

  explicit TppScreenDevice(TComponent* aOwner);
  ~TppScreenDevice() override;

  static std::string DeviceName() { return "Screen"; }

  // ---- device operations ------------------------------------------------------------
  // A cancelled job leaves a page shown: the one shown before the job when
  // the job had not replaced it yet, else the first page when the report's
  // publisher still holds it. Status text: page and page count when the
  // report is complete, else the page caption (none without a page).
  void CancelJob() override;
  // Sets the command's device rectangle, then draws the standard kinds; False
  // for other kinds (they draw themselves with Canvas, CalcDrawCommandBounds
  // and DrawBorder).
  bool RenderCommand(TppDrawCommand* aCommand) override;
  // Draws a late text value again, opaque so that it covers the old one.
  void RedrawCommand(TppDrawCommand* aCommand) override;
  // Status text: page and page count when the report is complete, else the
  // page caption.
  void EndJob() override;
  // Pages that are not final are shown too.
  bool FinalPagesOnly() const override { return false; }
  bool ShowsOnScreen() const override { return true; }
  // A requested final page is copied and rendered; a calculation page only
  // changes the status text (and the page count of the page shown).
  void ReceivePage(TppPage* aPage) override;
  // Request back to the first page.
  void Reset() override;
  // The no-data notice (87) of the viewer's report draws the page again.
  void EventNotify(TppCommunicator* aCommunicator, Integer aEventID, TraParamList* aParams) override;
  // Clears the page copy, keeping the page shown until the job ends;
  // status text "Accessing data...".
  void StartJob() override;

  // ---- navigation (ignored while a job runs; after a cancelled job they
  // make what the page asked for needs) -------------------------------------------
  void FirstPage();
  void LastPage();
  // Page n; nothing for the page shown.
  void GotoPage(Integer aPageNo);

  // ---- view ------------------------------------------------------------------------------
  // The report shown (compared with the sender of a no-data notice, and
  // cancelled by CancelReport).
  void SetReport(TppCommunicator* aReport) { report_ = aReport; }
  // Cancels the report's run when the device has a report (a producer).
  void CancelReport();
  // The viewer's scroll box (pixels); from then on the device has a view.
  void SetViewBox(Integer aWidth, Integer aHeight);
  bool HasView() const { return hasView_; }
  TppZoomSettingType GetZoomSetting() const { return zoomSetting_; }
  void SetZoomSetting(TppZoomSettingType aValue) { zoomSetting_ = aValue; }
  Integer GetZoomPercentage() const { return zoomPercentage_; }
  // Clamped to MinZoomPercentage..MaxZoomPercentage; the zoom setting becomes
  // zsPercentage.
  void SetZoomPercentage(Integer aValue);
  // The surround of the page (clBtnShadow without a view) and the paper.
  TColor GetColor() const { return color_; }
  void SetColor(TColor aValue) { color_ = aValue; }
  TColor GetPageColor() const { return pageColor_; }
  void SetPageColor(TColor aValue) { pageColor_ = aValue; }
  // The view's notices: a requested page was drawn (after its status text),
  // and the status text changed.
  const TNotifyEvent& GetOnPageShown() const { return onPageShown_; }
  void SetOnPageShown(const TNotifyEvent& v) { onPageShown_ = v; }
  // Before a page is drawn with a view: the view may still change its size
  // (the viewer shows its scroll box for the first page).
  const TNotifyEvent& GetOnBeforeRender() const { return onBeforeRender_; }
  void SetOnBeforeRender(const TNotifyEvent& v) { onBeforeRender_ = v; }
  const TNotifyEvent& GetOnStatusChange() const { return onStatusChange_; }
  void SetOnStatusChange(const TNotifyEvent& v) { onStatusChange_ = v; }

  // ---- rendering ---------------------------------------------------------------------------
  // The zoom the view's setting gives for the page shown (percent).
  Integer CalcZoomPercentage();
  // Sizes Bitmap and the page rectangle for the zoom; sets CalculatedZoom.
  // A bitmap of another size is replaced by a new one (white).
  void SizePageBitmap();
  // The bitmap at the right size filled with the surround colour: the one
  // drawn last while its size is unchanged (its canvas set back as new),
  // else a new one.
  void CreatePageBitmap();
  // Draws the page shown into the page bitmap (nothing for a page definition
  // of zero width or height: the previous picture stays).
  void RenderPage();
  // Frees the page copy's commands and draws an empty page.
  void ClearPage();
  // The command's rectangle in Bitmap: its page position at the zoom, or
  // the place a text command carries for this zoom (TppDrawText's
  // ScreenBounds: a search highlight).
  TRect CalcDrawCommandBounds(const TppDrawCommand* aCommand) const override;
  // The command's border around aRect, at the zoom.
  void DrawBorder(const TppDrawCommand* aCommand, const TRect& aRect) override;
  // The first clickable command whose rectangle holds (X, Y), edges included.
  bool FindClickableCommand(Integer aX, Integer aY, TppDrawCommand*& aCommand) const;

  // ---- state -------------------------------------------------------------------------------
  TppPage* GetPage() const { return page_.get(); }
  Integer GetAbsolutePageNo() const;
  TBitmap* GetBitmap() const { return bitmap_.get(); }
  TCanvas* GetCanvas() const override { return canvas_; }
  Integer GetOffsetX() const { return offsetX_; }
  Integer GetOffsetY() const { return offsetY_; }
  Integer GetPageWidthPx() const { return pageWidthPx_; }
  Integer GetPageHeightPx() const { return pageHeightPx_; }
  double GetHScale() const { return hScale_; }
  double GetVScale() const { return vScale_; }
  Integer GetCalculatedZoom() const { return calculatedZoom_; }

 private:
  // The page size at 100 % (screen pixels, truncated); 0, 0 without a page
  // definition.
  TSize PageSize100() const;
  void NewBitmap();
  // Font, pen, brush, pen position, copy mode and clipping of the canvas as
  // those of a new canvas.
  void ResetCanvas();
  // The drawing routines at the current canvas and scale (made again when
  // either changed).
  TppRasterRenderer& Renderer();
  void SetStatus(const std::string& aText);
  // The status of the page shown once no job runs.
  std::string IdleStatus() const;

  std::unique_ptr<TppPage> page_;
  // The page shown when the running job started, given back should the job
  // be cancelled before it showed another.
  std::unique_ptr<TppPage> shownBeforeJob_;
  std::unique_ptr<TBitmap> bitmap_;
  TCanvas* canvas_ = nullptr;
  Integer offsetX_ = 0;
  Integer offsetY_ = 0;
  Integer pageWidthPx_ = 0;
  Integer pageHeightPx_ = 0;
  double hScale_ = 1.0;
  double vScale_ = 1.0;
  Integer calculatedZoom_ = 100;

  std::unique_ptr<TppRasterRenderer> renderer_;
  TCanvas* rendererCanvas_ = nullptr;
  std::pair<double, double> rendererScale_{0.0, 0.0};
  TppCommunicator* report_ = nullptr;
  bool hasView_ = false;
  TSize box_{0, 0};
  TppZoomSettingType zoomSetting_ = zsWholePage;
  Integer zoomPercentage_ = 100;
  TColor color_ = clBtnShadow;
  TColor pageColor_ = clWhite;
  TNotifyEvent onPageShown_, onStatusChange_, onBeforeRender_;
};
