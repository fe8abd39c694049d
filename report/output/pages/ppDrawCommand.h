#pragma once
// TppDrawCommand: one entry of a page's display list - a self-contained record
// of something to put on paper at a position in thousandths of a millimetre.
// Printables create commands while a page is generated, devices render them,
// and page archives stream them as the page's children, so the published
// properties are exactly what an archived command holds. The kinds (text,
// line, shape, image ...) descend from this base.
//
// A command belongs to at most one page: SetPage leaves the old page and joins
// the new one, which becomes its parent and owner.
#include <string>

#include "platform/graphics/Graphics.h"
#include "report/model/scripting/ppCommRTTI.h"
#include "report/model/ppRelatv.h"
#include "report/model/types/ppUtils.h"

class TppDrawCommand;
class TppPage;

// What commands are drawn on: the devices implement it, so that pages and
// their commands need no device class.
class IppDrawTarget {
 public:
  virtual ~IppDrawTarget() = default;
  // Draws one command; True when it was drawn.
  virtual bool RenderCommand(TppDrawCommand* aCommand) = 0;
  // Redraws a command whose text changed.
  virtual void RedrawCommand(TppDrawCommand* aCommand) = 0;
};

class TppDrawCommand : public TppRelative {
  FOLIAN_CLASS(TppDrawCommand, TppRelative)

 public:
  explicit TppDrawCommand(TComponent* aOwner);
  // Leaves the page (SetPage(nullptr)), then frees the border.
  ~TppDrawCommand() override;

  // ---- virtual operations ---------------------------------------------------------
  // Asks aDevice to render this command (its RenderCommand).
  virtual void Draw(IppDrawTarget* aDevice);
  // True when aCommand has the same Left, Height, Top and Width; the kinds
  // compare their own properties on top.
  virtual bool IsEqual(const TppDrawCommand* aCommand) const;
  // True when the command's text is completed after the page was made (page
  // numbers, page counts, look-ahead values). False here.
  virtual bool IsDependent() const { return false; }
  // Recomputes a dependent command from its page; True when a device showing
  // it should redraw it. False here.
  virtual bool Recalculate() { return false; }
  // The resolution (pixels per inch) a device that turns the command into a
  // picture should draw it at to keep the detail it was measured with; 0,
  // here, for the device's own.
  virtual Integer GetPicturePixelsPerInch() const { return 0; }

  // Copies band, Clickable, DataType, device rectangle, expansion key, Height,
  // Left, the click handler with its printable, Tag, Top, Width and the border
  // (by value). The page printable area, the page and RedrawPage stay. A
  // source that is not a draw command raises the assignment error.
  void Assign(const TPersistent* aSource) override;
  // A freed band or click component is forgotten (with the click handler,
  // which belongs to the component), so pages outliving them stay safe.
  void Notification(TComponent* aComponent, TOperation aOperation) override;

  // Leaves the old page (its RemoveDrawCommand), stores aPage and joins it
  // (TppPage::AddDrawCommand) when it is not nullptr.
  void SetPage(TppPage* aPage);
  TppPage* GetPage() const { return page_; }
  // A page as the parent goes through SetPage, so that the page's lists stay
  // in step (streams set the parent this way).
  void SetParent(TppRelative* aParent) override;

  // Calls the click handler with this command; nothing without one.
  void Click();
  // The rectangle the device that last drew the command covered (pixels).
  TRect GetDrawRect() const { return Rect(drawLeft_, drawTop_, drawRight_, drawBottom_); }
  void SetDrawRect(const TRect& aRect);

  // ---- published -------------------------------------------------------------------
  TppBorder* GetBorder() const { return border_; }
  // Copies aBorder (nothing for nullptr).
  void SetBorder(TppBorder* aBorder);
  bool GetClickable() const { return clickable_; }
  void SetClickable(bool aValue) { clickable_ = aValue; }
  TppDataType GetDataType() const { return dataType_; }
  void SetDataType(TppDataType aValue) { dataType_ = aValue; }
  Integer GetLeft() const { return left_; }
  void SetLeft(Integer aValue) { left_ = aValue; }
  Integer GetHeight() const { return height_; }
  void SetHeight(Integer aValue) { height_ = aValue; }
  Integer GetTop() const { return top_; }
  void SetTop(Integer aValue) { top_ = aValue; }
  Integer GetWidth() const { return width_; }
  void SetWidth(Integer aValue) { width_ = aValue; }

  // ---- not published ---------------------------------------------------------------
  // The band of the component that made the command (nullptr otherwise);
  // forgotten when the band is freed.
  TComponent* GetBand() const { return band_; }
  void SetBand(TComponent* aBand);
  // The printable rectangle (microns) of the page definition the command was
  // made for.
  const TRect& GetPagePrintableArea() const { return pagePrintableArea_; }
  void SetPagePrintableArea(const TRect& aValue) { pagePrintableArea_ = aValue; }
  // The device rectangle, side by side.
  Integer GetDrawLeft() const { return drawLeft_; }
  void SetDrawLeft(Integer aValue) { drawLeft_ = aValue; }
  Integer GetDrawRight() const { return drawRight_; }
  void SetDrawRight(Integer aValue) { drawRight_ = aValue; }
  Integer GetDrawTop() const { return drawTop_; }
  void SetDrawTop(Integer aValue) { drawTop_ = aValue; }
  Integer GetDrawBottom() const { return drawBottom_; }
  void SetDrawBottom(Integer aValue) { drawBottom_ = aValue; }
  // The drill-down key of the subreport that made the command.
  const std::string& GetExpansionKey() const { return expansionKey_; }
  void SetExpansionKey(const std::string& aValue) { expansionKey_ = aValue; }
  // The click handler (called with the command) and the printable that set
  // it; both are dropped when that printable is freed.
  const TNotifyEvent& GetOnClick() const { return onClick_; }
  TComponent* GetClickComponent() const { return clickComponent_; }
  void SetOnClick(const TNotifyEvent& aHandler, TComponent* aComponent);
  // Set by a drill-down subreport or the text search: the viewer asks for the
  // page again after a click on this command.
  bool GetRedrawPage() const { return redrawPage_; }
  void SetRedrawPage(bool aValue) { redrawPage_ = aValue; }

 protected:
  // Whether the command still refers to aComponent (and so must hear when it
  // is freed). Descendants with links of their own add them.
  virtual bool Links(const TComponent* aComponent) const {
    return aComponent && (aComponent == band_ || aComponent == clickComponent_);
  }
  // Moves the free notification from aOld to aNew; aOld keeps it while
  // another link of the command still refers to it.
  void Relink(TComponent* aOld, TComponent* aNew);

 private:
  bool IsBorderStored() const;
  // The page keeps page_ in step when a command is added or removed directly.
  friend class TppPage;

  TComponent* band_ = nullptr;
  TppBorder* border_ = nullptr;
  bool clickable_ = false;
  TRect pagePrintableArea_;
  TppDataType dataType_ = dtString;
  Integer drawLeft_ = 0;
  Integer drawRight_ = 0;
  Integer drawTop_ = 0;
  Integer drawBottom_ = 0;
  std::string expansionKey_;
  Integer left_ = 0;
  Integer height_ = 0;
  TNotifyEvent onClick_;
  TComponent* clickComponent_ = nullptr;
  TppPage* page_ = nullptr;
  bool redrawPage_ = false;
  Integer top_ = 0;
  Integer width_ = 0;
};

// Script bridge of TppDrawCommand: "Clickable" (read-only), "Page" (writing it
// calls SetPage) and "RedrawPage", then the relative's members.
class TraTppDrawCommandRTTI : public TraTableRTTI<TraTppDrawCommandRTTI, TppDrawCommand, TraTppRelativeRTTI> {
  FOLIAN_CLASS(TraTppDrawCommandRTTI, TraTppRelativeRTTI)

 public:
  static const TraMemberTable& Members();
};
