#pragma once
// The extra controls: panel, radio group, image, paint box, shape, bevel,
// header, the timer and the manifest component.
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Bitmaps.h"
#include "platform/gui/Controls.h"
#include "platform/rtti/StringLists.h"
#include "platform/gui/StdCtrls.h"

class QTimer;
class QWidget;

FOLIAN_ENUM(TBevelShape, bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer)
FOLIAN_ENUM(TBevelStyle, bsLowered, bsRaised)
FOLIAN_ENUM(TResizeStyle, rsNone, rsLine, rsUpdate, rsPattern)
using TPanelBevel = TBevelCut;

// Draws `width` nested frames inside `rect`: top and left edges in topColor,
// bottom and right edges in bottomColor; `rect` shrinks by each frame.
void Frame3D(TCanvas* canvas, TRect& rect, TColor topColor, TColor bottomColor, Integer width);

// ---- TPanel ---------------------------------------------------------------------------

// A panel paints its bevels and its caption (centred vertically, aligned by
// Alignment). With BorderStyle bsSingle a sunken edge surrounds the client
// area, in which its children are placed.
class TCustomPanel : public TCustomControl {
  FOLIAN_CLASS(TCustomPanel, TCustomControl)

 public:
  explicit TCustomPanel(TComponent* owner);
  ~TCustomPanel() override;

  TAlignment GetAlignment() const { return alignment_; }
  void SetAlignment(TAlignment v);
  TPanelBevel GetBevelInner() const { return bevelInner_; }
  void SetBevelInner(TPanelBevel v);
  TPanelBevel GetBevelOuter() const { return bevelOuter_; }
  void SetBevelOuter(TPanelBevel v);
  // Values below 1 count as 1.
  Integer GetBevelWidth() const { return bevelWidth_; }
  void SetBevelWidth(Integer v);
  // Space between the outer and the inner bevel, in the panel's colour.
  Integer GetBorderWidth() const { return borderWidth_; }
  void SetBorderWidth(Integer v);
  TBorderStyle GetBorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle v);
  bool IsColorStored() const { return !GetParentColor(); }

  Integer GetClientWidth() const override;
  Integer GetClientHeight() const override;

  // Runs after the panel's size changed (not while it is read).
  const TNotifyEvent& GetOnResize() const { return onResize_; }
  void SetOnResize(const TNotifyEvent& e) { onResize_ = e; }

 protected:
  void Paint() override;
  void TextChanged() override;
  void FontChanged() override;
  void ColorChanged() override;
  virtual void Resize();

 private:
  Integer EdgeWidth() const;
  void PlaceClientArea();
  void BoundsApplied();
  TAlignment alignment_ = taCenter;
  TPanelBevel bevelInner_ = bvNone;
  TPanelBevel bevelOuter_ = bvRaised;
  Integer bevelWidth_ = 1;
  Integer borderWidth_ = 0;
  TBorderStyle borderStyle_ = bsNone;
  TNotifyEvent onResize_;
  Integer appliedWidth_ = -1, appliedHeight_ = -1;
};

class TPanel : public TCustomPanel {
  FOLIAN_CLASS(TPanel, TCustomPanel)

 public:
  explicit TPanel(TComponent* owner) : TCustomPanel(owner) {}
};

// ---- TRadioGroup ----------------------------------------------------------------------

// A group box with one radio button per item, laid out in Columns: the items
// run down the columns in order (as many per column as needed), the columns
// share the width and the rows share the height below the caption.
class TCustomRadioGroup : public TCustomGroupBox {
  FOLIAN_CLASS(TCustomRadioGroup, TCustomGroupBox)

 public:
  explicit TCustomRadioGroup(TComponent* owner);
  ~TCustomRadioGroup() override;

  // Changing the items rebuilds the buttons; ItemIndex stays when still an
  // item, else becomes the last item (-1 when there is none).
  TStrings* GetItems() const { return items_.get(); }
  void SetItems(TStrings* v) { items_->Assign(v); }
  // -1: no button checked. Setting another item (>= 0) checks its button
  // and runs OnClick before the setter returns; setting -1 only unchecks.
  // Values beyond the items are clamped to -1 .. Count - 1. A user's click
  // on another button sets it and runs OnClick once.
  Integer GetItemIndex() const { return itemIndex_; }
  void SetItemIndex(Integer v);
  // 1 .. 16.
  Integer GetColumns() const { return columns_; }
  void SetColumns(Integer v);

  void Loaded() override;

  // Platform-internal: the user clicked button `index`.
  void ButtonClicked(Integer index);
  // The widget of button `index` (for tests and accessibility); nullptr
  // when there is none.
  QWidget* ButtonWidget(Integer index) const;

 protected:
  void FontChanged() override;

 private:
  class Buttons;
  void ItemsChanged();
  void UpdateButtons();
  void ArrangeButtons();
  std::unique_ptr<TStringList> items_;
  std::unique_ptr<Buttons> buttons_;
  Integer itemIndex_ = -1;
  Integer columns_ = 1;
};

class TRadioGroup : public TCustomRadioGroup {
  FOLIAN_CLASS(TRadioGroup, TCustomRadioGroup)

 public:
  explicit TRadioGroup(TComponent* owner) : TCustomRadioGroup(owner) {}
};

// ---- graphic controls ------------------------------------------------------------------

// Shows a picture: at its natural size from the top left, stretched to the
// control (Stretch), scaled down keeping its proportions when too large
// (Proportional; with Stretch also scaled up), centred (Center).
class TImage : public TGraphicControl {
  FOLIAN_CLASS(TImage, TGraphicControl)

 public:
  explicit TImage(TComponent* owner);
  ~TImage() override;

  TPicture* GetPicture() const { return picture_.get(); }
  void SetPicture(TPicture* v) { picture_->Assign(v); }
  bool GetStretch() const { return stretch_; }
  void SetStretch(bool v);
  bool GetCenter() const { return center_; }
  void SetCenter(bool v);
  bool GetProportional() const { return proportional_; }
  void SetProportional(bool v);
  // Passed on to the graphic (bitmaps draw their transparent colour see-through).
  bool GetTransparent() const { return transparent_; }
  void SetTransparent(bool v);
  // True: the control takes the picture's size whenever the picture changes.
  bool GetAutoSize() const { return autoSize_; }
  void SetAutoSize(bool v);
  // Where the picture is drawn in the control.
  TRect DestRect() const;

  void SetParent(TWinControl* parent) override;

 protected:
  void Paint() override;

 private:
  void PictureChanged();
  std::unique_ptr<TPicture> picture_;
  bool stretch_ = false;
  bool center_ = false;
  bool proportional_ = false;
  bool transparent_ = false;
  bool autoSize_ = false;
};

// A surface that its OnPaint handler draws on Canvas (font and brush colour
// set from the box's Font and Color first).
class TPaintBox : public TGraphicControl {
  FOLIAN_CLASS(TPaintBox, TGraphicControl)

 public:
  explicit TPaintBox(TComponent* owner);
  const TNotifyEvent& GetOnPaint() const { return onPaint_; }
  void SetOnPaint(const TNotifyEvent& e) { onPaint_ = e; }
  bool IsColorStored() const { return !GetParentColor(); }
  void SetParent(TWinControl* parent) override;

 protected:
  void Paint() override;

 private:
  TNotifyEvent onPaint_;
};

class TShape : public TGraphicControl {
  FOLIAN_CLASS(TShape, TGraphicControl)

 public:
  explicit TShape(TComponent* owner);
  ~TShape() override;

  TShapeType GetShape() const { return shape_; }
  void SetShape(TShapeType v);
  TPen* GetPen() const { return pen_.get(); }
  void SetPen(TPen* v) { pen_->Assign(v); }
  TBrush* GetBrush() const { return brush_.get(); }
  void SetBrush(TBrush* v) { brush_->Assign(v); }
  void SetParent(TWinControl* parent) override;

 protected:
  void Paint() override;

 private:
  std::unique_ptr<TPen> pen_;
  std::unique_ptr<TBrush> brush_;
  TShapeType shape_ = stRectangle;
};

class TBevel : public TGraphicControl {
  FOLIAN_CLASS(TBevel, TGraphicControl)

 public:
  explicit TBevel(TComponent* owner);
  TBevelShape GetShape() const { return shape_; }
  void SetShape(TBevelShape v);
  TBevelStyle GetStyle() const { return style_; }
  void SetStyle(TBevelStyle v);
  void SetParent(TWinControl* parent) override;

 protected:
  void Paint() override;

 private:
  TBevelShape shape_ = bsBox;
  TBevelStyle style_ = bsLowered;
};

// ---- THeader -----------------------------------------------------------------------------

// A row of captioned sections over a list: each section is drawn raised, as
// wide as its width, its text at the left, centred vertically; the room
// after the last section is drawn as one raised cell without text. The
// sections keep the widths they are given (the user does not resize them).
class THeader : public TGraphicControl {
  FOLIAN_CLASS(THeader, TGraphicControl)

 public:
  explicit THeader(TComponent* owner);
  ~THeader() override;

  // One line per section.
  TStrings* GetSections() const { return sections_.get(); }
  void SetSections(TStrings* v) { sections_->Assign(v); }
  // A section's width; 0 for a section that does not exist. Widths below 0
  // count as 0.
  Integer GetSectionWidth(Integer index) const;
  void SetSectionWidth(Integer index, Integer width);
  // Where section `index` lies in the control (the room after the last
  // section for index = the section count); empty for other indexes.
  TRect SectionRect(Integer index) const;

  void SetParent(TWinControl* parent) override;

 protected:
  void Paint() override;

 private:
  std::unique_ptr<TStringList> sections_;
  std::vector<Integer> widths_;
};

// ---- TSplitter ---------------------------------------------------------------------------

// A bar aligned to a side of its parent that the user drags with the left
// button to resize the control aligned to the same side just before it (the
// previous visible sibling with the same Align). The control keeps at least
// MinSize, and the parent's remaining room at least MinSize too; with
// AutoSnap a drag to MinSize or below closes the control (size 0). With
// ResizeStyle rsUpdate the control follows the pointer; otherwise it takes
// its new size when the button is released. OnMoved runs after each change
// of size.
class TSplitter : public TGraphicControl {
  FOLIAN_CLASS(TSplitter, TGraphicControl)

 public:
  explicit TSplitter(TComponent* owner);

  bool GetAutoSnap() const { return autoSnap_; }
  void SetAutoSnap(bool v) { autoSnap_ = v; }
  bool GetBeveled() const { return beveled_; }
  void SetBeveled(bool v);
  // Values below 1 count as 1.
  Integer GetMinSize() const { return minSize_; }
  void SetMinSize(Integer v) { minSize_ = v < 1 ? 1 : v; }
  TResizeStyle GetResizeStyle() const { return resizeStyle_; }
  void SetResizeStyle(TResizeStyle v) { resizeStyle_ = v; }
  const TNotifyEvent& GetOnMoved() const { return onMoved_; }
  void SetOnMoved(const TNotifyEvent& e) { onMoved_ = e; }

  // The control a drag would resize, or nullptr.
  TControl* ResizedControl() const;
  void SetParent(TWinControl* parent) override;

 protected:
  void Paint() override;
  void AlignChanged() override;
  void MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) override;
  void MouseMove(TShiftState shift, Integer x, Integer y) override;
  void MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) override;

 private:
  bool Vertical() const;  // a bar that splits left from right
  Integer NewSizeAt(Integer x, Integer y) const;
  void ApplySize(Integer size);
  TControl* control_ = nullptr;  // resized by the drag in progress
  Integer downPos_ = 0;          // screen coordinate of the press
  Integer startSize_ = 0, maxSize_ = 0, newSize_ = 0;
  bool autoSnap_ = true;
  bool beveled_ = false;
  Integer minSize_ = 30;
  TResizeStyle resizeStyle_ = rsPattern;
  TNotifyEvent onMoved_;
};

// ---- TTimer ------------------------------------------------------------------------------

// Runs OnTimer every Interval milliseconds from the event loop while Enabled,
// Interval > 0 and OnTimer is assigned. Changing any of them starts the
// interval afresh. Nothing runs while the component is being read.
class TTimer : public TComponent {
  FOLIAN_CLASS(TTimer, TComponent)

 public:
  explicit TTimer(TComponent* owner);
  ~TTimer() override;

  bool GetEnabled() const { return enabled_; }
  void SetEnabled(bool v);
  // Milliseconds; 0 stops the timer.
  Cardinal GetInterval() const { return interval_; }
  void SetInterval(Cardinal v);
  const TNotifyEvent& GetOnTimer() const { return onTimer_; }
  void SetOnTimer(const TNotifyEvent& e);

  void Loaded() override;

 protected:
  virtual void Timer();

 private:
  void UpdateTimer();
  void Fire();
  QTimer* timer_ = nullptr;  // owned; see the destructor
  bool enabled_ = true;
  Cardinal interval_ = 1000;
  TNotifyEvent onTimer_;
  bool firing_ = false;
  std::shared_ptr<bool> alive_;
};

// Carried by forms to switch on the system's visual styles; it does nothing
// else.
class TXPManifest : public TComponent {
  FOLIAN_CLASS(TXPManifest, TComponent)

 public:
  explicit TXPManifest(TComponent* owner) : TComponent(owner) {}
};

// Registers the classes above for streaming.
void RegisterExtCtrlsClasses();
