/*
 * Draws and lays out a set of form controls over Qt: panels, radio groups, images, paint boxes,
 * shapes, bevels, headers and splitters, plus a timer component. Property setters store the value,
 * clamp it where a range matters, and ask for a repaint, a new layout or a timer restart; Paint
 * later draws from the stored fields, so drawing keeps no state of its own. While a form is being
 * read, events, button building and timer starts are held back, and the Loaded overrides catch up.
 * A static initialiser at the very end registers the component classes before the program's main
 * code runs.
 */
#include "platform/gui/ExtCtrls.h"

#include <QFrame>
#include <QGroupBox>
#include <QPointer>
#include <QRadioButton>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <climits>
#include <vector>

#include "platform/graphics/GuiSystem.h"
#include "platform/internal/CanvasQt.h"
#include "platform/internal/ControlImpl.h"

namespace {

// Either flag counts as loading. Code that asks this must not raise events or rely on other
// properties, which may still be unread.
bool Loading(const TComponent* c) {
  return c->ComponentState().Contains(csLoading) || c->ComponentState().Contains(csReading);
}

// Values other than right and centre fall through to left.
Cardinal AlignmentFlag(TAlignment a) {
  return a == taRightJustify ? DT_RIGHT : a == taCenter ? DT_CENTER : DT_LEFT;
}

// A radio button of a radio group: only the group checks and unchecks it. A
// click anywhere inside the button's bounds counts.
class GroupRadio : public QRadioButton {
 public:
  // With Qt's auto-exclusion on, the checked button could not be unchecked by code, so an
  // ItemIndex of -1 could not be shown, and Qt would also change sibling buttons by itself.
  explicit GroupRadio(QWidget* parent) : QRadioButton(parent) { setAutoExclusive(false); }

 protected:
  // Left empty so that a click emits clicked() without changing the check mark; the group's
  // SetItemIndex then moves the mark, which keeps itemIndex_ and the buttons in step.
  void nextCheckState() override {}
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

// Bevel colours: a lowered bevel is dark at the top left, a raised one light.
void BevelColors(TBevelCut bevel, TColor& top, TColor& bottom) {
  // Whatever is not bvLowered is coloured as raised, so callers test for bvNone before they come
  // here.
  top = bevel == bvLowered ? clBtnShadow : clBtnHighlight;
  bottom = bevel == bvLowered ? clBtnHighlight : clBtnShadow;
}

}  // namespace

// Draws width nested one-pixel frames and leaves rect shrunk to the area inside them, so calls can
// be chained from the outside in. With width 1, a rect of (0, 0, 185, 41) comes back as (1, 1,
// 184, 40). A width of zero or less draws nothing and leaves rect as it was.
void Frame3D(TCanvas* canvas, TRect& rect, TColor topColor, TColor bottomColor, Integer width) {
  canvas->GetPen()->SetWidth(1);
  // Right and Bottom lie one past the last pixel; they are pulled in here so the lines fall on the
  // edge pixels, and pushed out again after the loop so the caller gets the same convention back.
  --rect.Bottom;
  --rect.Right;
  for (; width > 0; --width) {
    const TPoint topLeft = Point(rect.Left, rect.Top), topRight = Point(rect.Right, rect.Top);
    const TPoint bottomRight = Point(rect.Right, rect.Bottom);
    canvas->GetPen()->SetColor(topColor);
    canvas->Polyline({Point(rect.Left, rect.Bottom), topLeft, topRight});
    canvas->GetPen()->SetColor(bottomColor);
    canvas->Polyline({topRight, bottomRight, Point(rect.Left - 1, rect.Bottom)});
    InflateRect(rect, -1, -1);
  }
  ++rect.Bottom;
  ++rect.Right;
}

// ---- TCustomPanel ------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TCustomPanel, TCustomControl, nullptr)
FOLIAN_IMPLEMENT_CLASS(TPanel, TCustomPanel, [](TClassBuilder<TPanel>& b) {
  b.Property("Alignment", &TPanel::GetAlignment, &TPanel::SetAlignment).Default(taCenter);
  b.Property("BevelInner", &TPanel::GetBevelInner, &TPanel::SetBevelInner).Default(bvNone);
  b.Property("BevelOuter", &TPanel::GetBevelOuter, &TPanel::SetBevelOuter).Default(bvRaised);
  b.Property("BevelWidth", &TPanel::GetBevelWidth, &TPanel::SetBevelWidth).Default(1);
  b.Property("BorderStyle", &TPanel::GetBorderStyle, &TPanel::SetBorderStyle).Default(bsNone);
  b.Property("BorderWidth", &TPanel::GetBorderWidth, &TPanel::SetBorderWidth).Default(0);
  b.Property("Caption", &TPanel::GetCaption, &TPanel::SetCaption);
  // The default must stay equal to the colour the constructor sets.
  b.Property("Color", &TPanel::GetColor, &TPanel::SetColor)
      .Type(ColorTypeInfo()).Default(clBtnFace).Stored(&TCustomPanel::IsColorStored);
  b.Property("OnResize", &TPanel::GetOnResize, &TPanel::SetOnResize);
})

TCustomPanel::TCustomPanel(TComponent* owner) : TCustomControl(owner) {
  // The widget made by the base class is swapped for a QFrame. The old one is remembered first and
  // deleted after Attach, so Impl() is not left holding a deleted widget.
  QWidget* plain = Impl()->Widget();
  auto* frame = new QFrame();
  frame->setFrameShape(QFrame::NoFrame);
  Impl()->Attach(frame);
  delete plain;
  // Children live in the client area, inside the border. Mouse input the
  // area does not use goes on to the panel.
  auto* client = new QWidget(frame);
  Impl()->ChildContainer = [client]() -> QWidget* { return client; };
  // Replaces the plain geometry step: once the frame is placed, BoundsApplied goes on to the
  // client area, the aligned children and the resize event.
  Impl()->ApplyBounds = [this, frame] {
    frame->setGeometry(GetLeft(), GetTop(), GetWidth(), GetHeight());
    BoundsApplied();
  };
  SetColor(clBtnFace);
  SetBounds(0, 0, 185, 41);
}

TCustomPanel::~TCustomPanel() = default;

// The 2 matches the two one-pixel frames that Paint draws for bsSingle; change both together or
// children will cover the border.
Integer TCustomPanel::EdgeWidth() const { return borderStyle_ == bsSingle ? 2 : 0; }

// Bevels and BorderWidth are not taken off, just the border's edge. A panel 185 wide with bsSingle
// has a client width of 181; one narrower than 4 gets 0 instead of a negative width.
Integer TCustomPanel::GetClientWidth() const { return std::max(0, GetWidth() - 2 * EdgeWidth()); }
Integer TCustomPanel::GetClientHeight() const { return std::max(0, GetHeight() - 2 * EdgeWidth()); }

// If the container is missing or is the panel's own widget there is no separate client area, and
// setting its geometry would move the panel itself.
void TCustomPanel::PlaceClientArea() {
  if (QWidget* client = Impl()->Container(); client && client != Impl()->Widget())
    client->setGeometry(EdgeWidth(), EdgeWidth(), GetClientWidth(), GetClientHeight());
}

// Runs after any change of bounds, but a mere move stops at the size comparison. The new size is
// recorded before AlignControls and Resize, so a nested call with the same size does not align or
// raise the event again.
void TCustomPanel::BoundsApplied() {
  PlaceClientArea();
  if (GetWidth() == appliedWidth_ && GetHeight() == appliedHeight_) return;
  appliedWidth_ = GetWidth();
  appliedHeight_ = GetHeight();
  AlignControls();
  // The size was already recorded above, so one that arrives during loading does not raise
  // OnResize later unless it changes again.
  if (!Loading(this)) RunHandler([this] { Resize(); });
}

void TCustomPanel::Resize() {
  if (onResize_) onResize_(this);
}

void TCustomPanel::SetAlignment(TAlignment v) {
  alignment_ = v;
  Invalidate();
}

void TCustomPanel::SetBevelInner(TPanelBevel v) {
  bevelInner_ = v;
  Invalidate();
}

void TCustomPanel::SetBevelOuter(TPanelBevel v) {
  bevelOuter_ = v;
  Invalidate();
}

// At least 1, so a bevel that is switched on shows; hiding it is done with bvNone, not with a zero
// width.
void TCustomPanel::SetBevelWidth(Integer v) {
  bevelWidth_ = std::max<Integer>(v, 1);
  Invalidate();
}

void TCustomPanel::SetBorderWidth(Integer v) {
  borderWidth_ = std::max<Integer>(v, 0);
  Invalidate();
}

// Any style but bsNone is stored as bsSingle. The border changes EdgeWidth, so the client area has
// to be placed again before the children are aligned to it.
void TCustomPanel::SetBorderStyle(TBorderStyle v) {
  borderStyle_ = v == bsNone ? bsNone : bsSingle;
  PlaceClientArea();
  AlignControls();
  Invalidate();
}

void TCustomPanel::TextChanged() { Invalidate(); }

void TCustomPanel::FontChanged() {
  TCustomControl::FontChanged();
  Invalidate();
}

void TCustomPanel::ColorChanged() {
  TCustomControl::ColorChanged();
  Invalidate();
}

// Works from the outside in, with Frame3D shrinking r at each layer: border, outer bevel,
// BorderWidth, inner bevel, then the fill. A 185 by 41 panel without a border, with both bevels 1
// wide and a BorderWidth of 2, loses 1 + 2 + 1 = 4 pixels a side and fills (4, 4, 181, 37).
void TCustomPanel::Paint() {
  TCanvas* canvas = GetCanvas();
  TRect r = Rect(0, 0, GetWidth(), GetHeight());
  if (borderStyle_ == bsSingle) {
    Frame3D(canvas, r, clBtnShadow, clBtnHighlight, 1);
    Frame3D(canvas, r, cl3DDkShadow, cl3DLight, 1);
  }
  TColor top, bottom;
  if (bevelOuter_ != bvNone) {
    BevelColors(bevelOuter_, top, bottom);
    Frame3D(canvas, r, top, bottom, bevelWidth_);
  }
  // Drawn in the panel's own colour, this is the gap between the two bevels; the later FillRect
  // does not reach it because r has shrunk past it.
  Frame3D(canvas, r, GetColor(), GetColor(), borderWidth_);
  if (bevelInner_ != bvNone) {
    BevelColors(bevelInner_, top, bottom);
    Frame3D(canvas, r, top, bottom, bevelWidth_);
  }
  canvas->GetBrush()->SetColor(GetColor());
  canvas->GetBrush()->SetStyle(bsSolid);
  canvas->FillRect(r);
  canvas->GetBrush()->SetStyle(bsClear);
  // The caption: one text line high, centred vertically.
  const Integer fontHeight = canvas->TextHeight("W");
  // Top must be computed before Bottom, since it needs the old Bottom. With r from 1 to 40 and a
  // text height of 13, Top becomes (40 + 1 - 13) / 2 = 14 and Bottom 27.
  r.Top = (r.Bottom + r.Top - fontHeight) / 2;
  r.Bottom = r.Top + fontHeight;
  canvas->DrawText(GetText(), r, DT_EXPANDTABS | DT_VCENTER | AlignmentFlag(alignment_));
}

// ---- TCustomRadioGroup -----------------------------------------------------------------------

class TCustomRadioGroup::Buttons {
 public:
  // The button at position i belongs to item i. Qt's parent widget owns the buttons, and a
  // QPointer turns null when its button is destroyed, which is why users of the list test the
  // entry first.
  std::vector<QPointer<QRadioButton>> List;
};

FOLIAN_IMPLEMENT_CLASS(TCustomRadioGroup, TCustomGroupBox, nullptr)
FOLIAN_IMPLEMENT_CLASS(TRadioGroup, TCustomRadioGroup, [](TClassBuilder<TRadioGroup>& b) {
  b.Property("Caption", &TRadioGroup::GetCaption, &TRadioGroup::SetCaption);
  b.Property("Color", &TRadioGroup::GetColor, &TRadioGroup::SetColor)
      .Type(ColorTypeInfo()).Stored(&TCustomGroupBox::IsColorStored);
  b.Property("Columns", &TRadioGroup::GetColumns, &TRadioGroup::SetColumns).Default(1);
  b.Property("ItemIndex", &TRadioGroup::GetItemIndex, &TRadioGroup::SetItemIndex).Default(-1);
  b.Property("Items", &TRadioGroup::GetItems, &TRadioGroup::SetItems);
  b.Property("ParentColor", &TRadioGroup::GetParentColor, &TRadioGroup::SetParentColor).Default(1);
})

TCustomRadioGroup::TCustomRadioGroup(TComponent* owner)
    : TCustomGroupBox(owner), items_(std::make_unique<TStringList>()), buttons_(std::make_unique<Buttons>()) {
  // Edits made directly to the string list reach the buttons through this handler, without going
  // through SetItems.
  items_->SetOnChange([this](TStringList&) { ItemsChanged(); });
  // Its clicks are its buttons' clicks; a click on the group's own area is
  // not one.
  Impl()->NativeClicks = true;
  // The buttons' positions depend on the group's size, so they are laid out again whenever the
  // bounds are applied.
  Impl()->ApplyBounds = [this] {
    if (QWidget* w = Impl()->Widget()) w->setGeometry(GetLeft(), GetTop(), GetWidth(), GetHeight());
    ArrangeButtons();
  };
}

TCustomRadioGroup::~TCustomRadioGroup() {
  // The handler captures this, so it is removed before the members are torn down; otherwise a late
  // change in the list would call into a group that is partly destroyed.
  items_->SetOnChange(nullptr);
}

// The one path for changing the selection, whether from a mouse click or from code, so both raise
// Click. Setting the current index again does nothing, and clearing the selection with -1 raises
// no Click.
void TCustomRadioGroup::SetItemIndex(Integer v) {
  // Clamping now would lose the value if the items come later: with no items yet, an index of 2
  // would be cut to -1. Loaded does the clamping instead.
  if (Loading(this)) {
    itemIndex_ = v;  // checked once the items are read
    return;
  }
  // With three items, 7 becomes 2 and -5 becomes -1. With none, both limits are -1, so the range
  // stays valid.
  v = std::clamp<Integer>(v, -1, items_->GetCount() - 1);
  if (v == itemIndex_) return;
  auto& list = buttons_->List;
  if (itemIndex_ >= 0 && itemIndex_ < static_cast<Integer>(list.size()) && list[static_cast<size_t>(itemIndex_)])
    list[static_cast<size_t>(itemIndex_)]->setChecked(false);
  // Stored before Click, so that a handler reading ItemIndex sees the new choice.
  itemIndex_ = v;
  if (v < 0) return;
  if (v < static_cast<Integer>(list.size()) && list[static_cast<size_t>(v)]) list[static_cast<size_t>(v)]->setChecked(true);
  Click();
}

// The lower limit matters beyond looks: ArrangeButtons divides by columns_.
void TCustomRadioGroup::SetColumns(Integer v) {
  v = std::clamp<Integer>(v, 1, 16);
  if (v == columns_) return;
  columns_ = v;
  ArrangeButtons();
}

void TCustomRadioGroup::ButtonClicked(Integer index) { SetItemIndex(index); }

// Null for an index outside the list or for a button Qt has already destroyed.
QWidget* TCustomRadioGroup::ButtonWidget(Integer index) const {
  const auto& list = buttons_->List;
  if (index < 0 || index >= static_cast<Integer>(list.size())) return nullptr;
  return list[static_cast<size_t>(index)].data();
}

// When the list gets shorter than the selection, the last item is taken: index 4 with three items
// left becomes 2, and an emptied list gives -1. The index is set directly, so this raises no
// Click.
void TCustomRadioGroup::ItemsChanged() {
  if (Loading(this)) return;
  if (itemIndex_ >= items_->GetCount()) itemIndex_ = items_->GetCount() - 1;
  UpdateButtons();
}

// Checks the index that SetItemIndex stored unchecked and builds the buttons that ItemsChanged
// skipped. Assigning the field rather than calling SetItemIndex keeps a loaded selection from
// raising Click.
void TCustomRadioGroup::Loaded() {
  TCustomGroupBox::Loaded();
  itemIndex_ = std::clamp<Integer>(itemIndex_, -1, items_->GetCount() - 1);
  UpdateButtons();
}

// Adds or removes buttons at the end until there is one per item, then refreshes text and check
// mark on all of them. Existing buttons are reused, so a changed caption does not destroy the
// button being clicked.
void TCustomRadioGroup::UpdateButtons() {
  auto* box = qobject_cast<QGroupBox*>(Impl()->Widget());
  if (!box) return;
  auto& list = buttons_->List;
  const Integer count = items_->GetCount();
  while (static_cast<Integer>(list.size()) > count) {
    // The button may be the one whose click is being handled: let it go later.
    if (QRadioButton* b = list.back()) {
      // deleteLater leaves the button alive until the event loop gets to it, so it is hidden and
      // disconnected now to keep it from being seen or answering clicks meanwhile.
      b->hide();
      b->disconnect();
      b->deleteLater();
    }
    list.pop_back();
  }
  while (static_cast<Integer>(list.size()) < count) {
    // Safe to capture by value below: buttons leave the list from the end, so a button's position
    // does not change during its life.
    const Integer index = static_cast<Integer>(list.size());
    auto* b = new GroupRadio(box);
    // Its round box stays in the window colour, not the group's.
    QPalette pal = b->palette();
    pal.setColor(QPalette::Base, ToQColor(clWindow));
    b->setPalette(pal);
    QObject::connect(b, &QAbstractButton::clicked, b, [this, index] { RunHandler([this, index] { ButtonClicked(index); }); });
    // Qt keeps a child hidden when it is added to a parent that is already visible, until it is
    // shown explicitly.
    b->show();
    list.emplace_back(b);
  }
  for (Integer i = 0; i < count; ++i) {
    if (QRadioButton* b = list[static_cast<size_t>(i)]) {
      b->setText(QString::fromStdString(items_->Get(i)));
      // setChecked emits toggled() but not clicked(), so this does not come back through
      // ButtonClicked.
      b->setChecked(i == itemIndex_);
    }
  }
  ArrangeButtons();
}

// Fills column by column, below the caption line. With five buttons, two columns, a size of 185 by
// 101 and a text height of 13: three rows per column, buttons 87 wide, 83 pixels of space giving a
// height of 27, and a top margin of 15. Button 3 then starts the second column at x = 95. An empty
// list returns early, so perColumn is at least 1 and the divisions are sound.
void TCustomRadioGroup::ArrangeButtons() {
  const auto& list = buttons_->List;
  if (list.empty() || Loading(this)) return;
  const TFontMetricsQt metrics = FontMetricsOf(ToQFont(*GetFont()));
  const Integer textHeight = metrics.Ascent + metrics.Descent;
  const Integer count = static_cast<Integer>(list.size());
  // Rounded up, so a remainder lengthens the columns rather than needing an extra one: five
  // buttons in two columns give (5 + 1) / 2 = 3.
  const Integer perColumn = (count + columns_ - 1) / columns_;
  const Integer buttonWidth = std::max(0, (GetWidth() - 10) / columns_);
  const Integer space = std::max(0, GetHeight() - textHeight - 5);
  const Integer buttonHeight = space / perColumn;
  // Starts under the caption and puts half of the pixels lost in the division above the first row:
  // 83 over three rows leaves 2, so 1 is added.
  const Integer topMargin = textHeight + 1 + (space % perColumn) / 2;
  for (Integer i = 0; i < count; ++i) {
    if (QRadioButton* b = list[static_cast<size_t>(i)])
      b->setGeometry((i / perColumn) * buttonWidth + 8, (i % perColumn) * buttonHeight + topMargin, buttonWidth,
                     buttonHeight);
  }
}

// The text height sets the room for the caption and so the height and position of the buttons.
void TCustomRadioGroup::FontChanged() {
  TCustomGroupBox::FontChanged();
  ArrangeButtons();
}

// ---- TImage -------------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TImage, TGraphicControl, [](TClassBuilder<TImage>& b) {
  b.Property("AutoSize", &TImage::GetAutoSize, &TImage::SetAutoSize).Default(0);
  b.Property("Center", &TImage::GetCenter, &TImage::SetCenter).Default(0);
  b.Property("Picture", &TImage::GetPicture, &TImage::SetPicture);
  b.Property("Proportional", &TImage::GetProportional, &TImage::SetProportional).Default(0);
  b.Property("Stretch", &TImage::GetStretch, &TImage::SetStretch).Default(0);
  b.Property("Transparent", &TImage::GetTransparent, &TImage::SetTransparent).Default(0);
})

TImage::TImage(TComponent* owner) : TGraphicControl(owner), picture_(std::make_unique<TPicture>()) {
  // Changes made inside the picture, not just a new Picture value, come to PictureChanged this
  // way; the destructor removes the handler because it captures this.
  picture_->SetOnChange([this](TObject*) { PictureChanged(); });
  SetBounds(0, 0, 105, 105);
}

TImage::~TImage() { picture_->SetOnChange(nullptr); }

void TImage::SetStretch(bool v) {
  stretch_ = v;
  PictureChanged();
}

void TImage::SetCenter(bool v) {
  center_ = v;
  PictureChanged();
}

void TImage::SetProportional(bool v) {
  proportional_ = v;
  PictureChanged();
}

void TImage::SetTransparent(bool v) {
  transparent_ = v;
  PictureChanged();
}

void TImage::SetAutoSize(bool v) {
  autoSize_ = v;
  PictureChanged();
}

void TImage::SetParent(TWinControl* parent) {
  TGraphicControl::SetParent(parent);
  StackGraphicControl(this);
}

// Shared by the picture's change handler and the setters, so turning on AutoSize resizes at once.
// An empty picture leaves the control's size alone instead of collapsing it to nothing.
void TImage::PictureChanged() {
  if (autoSize_ && picture_->GetWidth() > 0 && picture_->GetHeight() > 0)
    SetBounds(GetLeft(), GetTop(), picture_->GetWidth(), picture_->GetHeight());
  TGraphic* g = picture_->GetGraphic();
  // The comparison is what ends the recursion: on the second pass the graphic already has the
  // wanted value. Metafiles and icons are left out and keep their own setting.
  if (g && !dynamic_cast<TMetafile*>(g) && !dynamic_cast<TIcon*>(g) && g->GetTransparent() != transparent_)
    g->SetTransparent(transparent_);  // comes back here once
  Invalidate();
}

// Computes where the picture goes in client coordinates. Stretch alone fills the client area and
// ignores the shape; Proportional alone shrinks a picture that is too big but does not enlarge a
// small one; both together scale either way.
TRect TImage::DestRect() const {
  Integer w = picture_->GetWidth(), h = picture_->GetHeight();
  const Integer cw = GetClientWidth(), ch = GetClientHeight();
  if (stretch_ || (proportional_ && (w > cw || h > ch))) {
    // An empty picture skips the ratio, which would divide by zero, and takes the whole client
    // area.
    if (proportional_ && w > 0 && h > 0) {
      const double aspect = static_cast<double>(w) / h;
      // Fits the longer side first and falls back to the other if the result is still too big. A
      // 200 by 150 picture in a 100 by 50 area first gives 100 by 75; that is too high, so it
      // becomes 66 by 50, fractions being cut off.
      if (w > h) {
        w = cw;
        h = static_cast<Integer>(cw / aspect);
        if (h > ch) {
          h = ch;
          w = static_cast<Integer>(ch * aspect);
        }
      } else {
        h = ch;
        w = static_cast<Integer>(ch * aspect);
        if (w > cw) {
          w = cw;
          h = static_cast<Integer>(cw / aspect);
        }
      }
    } else {
      w = cw;
      h = ch;
    }
  }
  TRect r = Rect(0, 0, w, h);
  // The offset goes negative for a picture larger than the area: 205 wide in 105 gives -50, so it
  // hangs over equally on both sides.
  if (center_) OffsetRect(r, (cw - w) / 2, (ch - h) / 2);
  return r;
}

void TImage::Paint() { GetCanvas()->StretchDraw(DestRect(), picture_->GetGraphic()); }

// ---- TPaintBox ------------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TPaintBox, TGraphicControl, [](TClassBuilder<TPaintBox>& b) {
  b.Property("Color", &TPaintBox::GetColor, &TPaintBox::SetColor)
      .Type(ColorTypeInfo()).Stored(&TPaintBox::IsColorStored);
  b.Property("ParentColor", &TPaintBox::GetParentColor, &TPaintBox::SetParentColor).Default(1);
  b.Property("OnPaint", &TPaintBox::GetOnPaint, &TPaintBox::SetOnPaint);
})

TPaintBox::TPaintBox(TComponent* owner) : TGraphicControl(owner) {
  SetParentColor(true);
  SetBounds(0, 0, 105, 105);
}

void TPaintBox::SetParent(TWinControl* parent) {
  TGraphicControl::SetParent(parent);
  StackGraphicControl(this);
}

// Sets the brush to the control's colour before the handler runs, so OnPaint can fill with it
// straight away. Nothing is painted here without a handler.
void TPaintBox::Paint() {
  GetCanvas()->GetBrush()->SetColor(GetColor());
  if (onPaint_) onPaint_(this);
}

// ---- TShape ------------------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TShape, TGraphicControl, [](TClassBuilder<TShape>& b) {
  b.Property("Brush", &TShape::GetBrush, &TShape::SetBrush);
  b.Property("Pen", &TShape::GetPen, &TShape::SetPen);
  b.Property("Shape", &TShape::GetShape, &TShape::SetShape).Default(stRectangle);
})

TShape::TShape(TComponent* owner)
    : TGraphicControl(owner), pen_(std::make_unique<TPen>()), brush_(std::make_unique<TBrush>()) {
  // Pen and brush can be altered in place by their users, so they report changes themselves to get
  // the shape redrawn.
  pen_->SetOnChange(TNotifyEvent([this](TObject*) { Invalidate(); }));
  brush_->SetOnChange(TNotifyEvent([this](TObject*) { Invalidate(); }));
  SetBounds(0, 0, 65, 65);
}

TShape::~TShape() = default;

void TShape::SetShape(TShapeType v) {
  shape_ = v;
  Invalidate();
}

void TShape::SetParent(TWinControl* parent) {
  TGraphicControl::SetParent(parent);
  StackGraphicControl(this);
}

// Insets the outline by half the pen so a thick line stays within the control. At 65 pixels wide,
// a pen of 1 gives 0 to 65 and a pen of 3 gives 1 to 64. Width 0 is corrected by one pixel, which
// makes it come out like width 1.
void TShape::Paint() {
  TCanvas* canvas = GetCanvas();
  canvas->SetPen(pen_.get());
  canvas->SetBrush(brush_.get());
  const Integer penWidth = pen_->GetWidth();
  Integer x = penWidth / 2, y = x;
  Integer w = GetWidth() - penWidth + 1, h = GetHeight() - penWidth + 1;
  if (penWidth == 0) {
    --w;
    --h;
  }
  const Integer s = std::min(w, h);
  // The equal-sided shapes use the shorter side and are centred along the longer one: 65 by 45
  // with a pen of 1 gives a side of 45 starting at x = 10.
  if (shape_ == stSquare || shape_ == stRoundSquare || shape_ == stCircle) {
    x += (w - s) / 2;
    y += (h - s) / 2;
    w = h = s;
  }
  switch (shape_) {
    case stRectangle: case stSquare: canvas->Rectangle(x, y, x + w, y + h); break;
    case stRoundRect: case stRoundSquare: canvas->RoundRect(x, y, x + w, y + h, s / 4, s / 4); break;
    case stEllipse: case stCircle: canvas->Ellipse(x, y, x + w, y + h); break;
  }
}

// ---- TBevel ------------------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TBevel, TGraphicControl, [](TClassBuilder<TBevel>& b) {
  b.Property("Shape", &TBevel::GetShape, &TBevel::SetShape).Default(bsBox);
  b.Property("Style", &TBevel::GetStyle, &TBevel::SetStyle).Default(bsLowered);
})

TBevel::TBevel(TComponent* owner) : TGraphicControl(owner) { SetBounds(0, 0, 50, 50); }

void TBevel::SetShape(TBevelShape v) {
  shape_ = v;
  Invalidate();
}

void TBevel::SetStyle(TBevelStyle v) {
  style_ = v;
  Invalidate();
}

void TBevel::SetParent(TWinControl* parent) {
  TGraphicControl::SetParent(parent);
  StackGraphicControl(this);
}

void TBevel::Paint() {
  TCanvas* canvas = GetCanvas();
  canvas->GetPen()->SetWidth(1);
  TColor c1 = style_ == bsLowered ? clBtnShadow : clBtnHighlight;
  TColor c2 = style_ == bsLowered ? clBtnHighlight : clBtnShadow;
  const Integer w = GetWidth(), h = GetHeight();
  // Captures c1 and c2 by reference; the bsFrame case relies on this when it changes them between
  // two calls.
  auto bevelRect = [&](const TRect& r) {
    canvas->GetPen()->SetColor(c1);
    canvas->Polyline({Point(r.Left, r.Bottom), Point(r.Left, r.Top), Point(r.Right, r.Top)});
    canvas->GetPen()->SetColor(c2);
    canvas->Polyline({Point(r.Right, r.Top), Point(r.Right, r.Bottom), Point(r.Left, r.Bottom)});
  };
  auto bevelLine = [&](TColor c, Integer x1, Integer y1, Integer x2, Integer y2) {
    canvas->GetPen()->SetColor(c);
    canvas->MoveTo(x1, y1);
    canvas->LineTo(x2, y2);
  };
  switch (shape_) {
    case bsBox: bevelRect(Rect(0, 0, w - 1, h - 1)); break;
    // Two single-colour rectangles, one pixel apart, make the groove or ridge. The c2 one, lower
    // and to the right, goes first, because the c1 one has to lie on top where they cross.
    case bsFrame: {
      const TColor first = c1;
      c1 = c2;
      bevelRect(Rect(1, 1, w - 1, h - 1));
      c1 = c2 = first;
      bevelRect(Rect(0, 0, w - 2, h - 2));
      break;
    }
    case bsTopLine:
      bevelLine(c1, 0, 0, w, 0);
      bevelLine(c2, 0, 1, w, 1);
      break;
    case bsBottomLine:
      bevelLine(c1, 0, h - 2, w, h - 2);
      bevelLine(c2, 0, h - 1, w, h - 1);
      break;
    case bsLeftLine:
      bevelLine(c1, 0, 0, 0, h);
      bevelLine(c2, 1, 0, 1, h);
      break;
    case bsRightLine:
      bevelLine(c1, w - 2, 0, w - 2, h);
      bevelLine(c2, w - 1, 0, w - 1, h);
      break;
    // Draws nothing; the control just takes up room.
    case bsSpacer: break;
  }
}

// ---- TTimer ------------------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TTimer, TComponent, [](TClassBuilder<TTimer>& b) {
  b.Property("Enabled", &TTimer::GetEnabled, &TTimer::SetEnabled).Default(1);
  b.Property("Interval", &TTimer::GetInterval, &TTimer::SetInterval).Default(1000);
  b.Property("OnTimer", &TTimer::GetOnTimer, &TTimer::SetOnTimer);
})

TTimer::TTimer(TComponent* owner) : TComponent(owner), alive_(std::make_shared<bool>(true)) {
  EnsureGuiSystem();
  timer_ = new QTimer();
  // Using the timer as the connection's context ties the connection to it. The timer has no Qt
  // parent, so the destructor has to dispose of it.
  QObject::connect(timer_, &QTimer::timeout, timer_, [this] { Fire(); });
}

// Clears the flag shared with Fire, which may be further up the call stack when OnTimer frees this
// component, and which must then not touch its fields.
TTimer::~TTimer() {
  *alive_ = false;
  timer_->stop();
  if (firing_) {
    // Freed by its own OnTimer: the timer object goes once its signal is done.
    timer_->disconnect();
    timer_->deleteLater();
  } else {
    delete timer_;
  }
}

void TTimer::SetEnabled(bool v) {
  enabled_ = v;
  UpdateTimer();
}

void TTimer::SetInterval(Cardinal v) {
  interval_ = v;
  UpdateTimer();
}

void TTimer::SetOnTimer(const TNotifyEvent& e) {
  onTimer_ = e;
  UpdateTimer();
}

void TTimer::Loaded() {
  TComponent::Loaded();
  UpdateTimer();
}

// Stops and starts afresh, so changing a property begins a full new interval. The timer runs only
// when enabled, with a nonzero interval and a handler; during loading it stays stopped until
// Loaded calls this again. Intervals above INT_MAX are capped, as QTimer takes an int.
void TTimer::UpdateTimer() {
  timer_->stop();
  if (enabled_ && interval_ > 0 && onTimer_ && !ComponentState().Contains(csLoading))
    timer_->start(static_cast<int>(std::min<Cardinal>(interval_, INT_MAX)));
}

void TTimer::Fire() {
  // A local copy keeps the flag itself in existence even if the handler destroys this component;
  // after that, reading firing_ or alive_ would be invalid.
  const std::shared_ptr<bool> alive = alive_;
  firing_ = true;
  RunHandler([this] { Timer(); });
  if (*alive) firing_ = false;
}

void TTimer::Timer() {
  if (onTimer_) onTimer_(this);
}

// ---- registration ------------------------------------------------------------------------------

// ---- THeader ----------------------------------------------------------------------------------

namespace {
// A section's width until it is given one.
constexpr Integer kDefaultSectionWidth = 64;
// The text's distance from a section's left edge.
constexpr Integer kSectionTextIndent = 4;
}  // namespace

FOLIAN_IMPLEMENT_CLASS(THeader, TGraphicControl, nullptr)

THeader::THeader(TComponent* owner) : TGraphicControl(owner), sections_(std::make_unique<TStringList>()) {
  SetBounds(0, 0, 250, 25);
  sections_->SetOnChange([this](TStringList&) { Invalidate(); });
}

THeader::~THeader() = default;

// widths_ is kept apart from the section texts and may be shorter, in which case the default width
// applies; an index without a section has width 0.
Integer THeader::GetSectionWidth(Integer index) const {
  if (index < 0 || index >= sections_->GetCount()) return 0;
  return static_cast<size_t>(index) < widths_.size() ? widths_[static_cast<size_t>(index)] : kDefaultSectionWidth;
}

// A width may be set before its section exists. Skipped entries get the default: setting index 2
// to 100 on an empty list stores 64, 64, 100. Negative widths become 0.
void THeader::SetSectionWidth(Integer index, Integer width) {
  if (index < 0) return;
  const size_t i = static_cast<size_t>(index);
  if (widths_.size() <= i) widths_.resize(i + 1, kDefaultSectionWidth);
  widths_[i] = std::max<Integer>(0, width);
  Invalidate();
}

// An index equal to the section count is valid and means the rest of the bar to the right. In a
// header 250 wide with sections of 64 and 100, index 1 spans 64 to 164 and index 2 spans 164 to
// 250. Edges are cut off at the header's width, so sections beyond it come out empty.
TRect THeader::SectionRect(Integer index) const {
  const Integer count = sections_->GetCount();
  if (index < 0 || index > count) return Rect(0, 0, 0, 0);
  Integer left = 0;
  for (Integer i = 0; i < index; ++i) left += GetSectionWidth(i);
  left = std::min(left, GetWidth());
  const Integer right = index == count ? GetWidth() : std::min(left + GetSectionWidth(index), GetWidth());
  return Rect(left, 0, right, GetHeight());
}

void THeader::SetParent(TWinControl* parent) {
  TGraphicControl::SetParent(parent);
  StackGraphicControl(this);
}

void THeader::Paint() {
  TCanvas* canvas = GetCanvas();
  canvas->GetFont()->Assign(GetFont());
  const Integer count = sections_->GetCount();
  // Runs one past the last section to paint the remaining area too, which gets a frame and fill
  // but no text.
  for (Integer i = 0; i <= count; ++i) {
    TRect r = SectionRect(i);
    // Zero-width sections and those past the right edge are skipped, since Frame3D would draw
    // lines even for an empty rect.
    if (r.Right <= r.Left) continue;
    Frame3D(canvas, r, clBtnHighlight, clBtnShadow, 1);
    canvas->GetBrush()->SetColor(clBtnFace);
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->FillRect(r);
    if (i == count) continue;
    canvas->GetBrush()->SetStyle(bsClear);
    // Frame3D has already moved Left in by 1, so 3 more gives the full indent of 4.
    r.Left += kSectionTextIndent - 1;
    canvas->DrawText(sections_->Get(i), r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
}

// ---- TSplitter ---------------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TSplitter, TGraphicControl, [](TClassBuilder<TSplitter>& b) {
  b.Property("AutoSnap", &TSplitter::GetAutoSnap, &TSplitter::SetAutoSnap).Default(1);
  b.Property("Beveled", &TSplitter::GetBeveled, &TSplitter::SetBeveled).Default(0);
  b.Property("MinSize", &TSplitter::GetMinSize, &TSplitter::SetMinSize).Default(30);
  b.Property("ResizeStyle", &TSplitter::GetResizeStyle, &TSplitter::SetResizeStyle).Default(rsPattern);
  b.Property("OnMoved", &TSplitter::GetOnMoved, &TSplitter::SetOnMoved);
})

TSplitter::TSplitter(TComponent* owner) : TGraphicControl(owner) {
  SetBounds(0, 0, 3, 100);
  SetParentColor(true);
  SetCursor(crHSplit);
  SetAlign(alLeft);
}

void TSplitter::SetBeveled(bool v) {
  beveled_ = v;
  Invalidate();
}

// True when the bar stands upright and is dragged sideways. Any alignment but left or right counts
// as horizontal.
bool TSplitter::Vertical() const { return GetAlign() == alLeft || GetAlign() == alRight; }

void TSplitter::AlignChanged() {
  // Only the split cursors follow the side; a cursor of the user's own stays.
  if (GetCursor() == crHSplit || GetCursor() == crVSplit) SetCursor(Vertical() ? crHSplit : crVSplit);
  // The bar keeps its thickness when it turns across.
  const bool across = Vertical() ? GetWidth() > GetHeight() : GetHeight() > GetWidth();
  // Turning a 3 by 100 bar from alLeft to alTop makes it 100 by 3. Alignments other than the four
  // sides leave the size alone.
  if (across && (Vertical() || GetAlign() == alTop || GetAlign() == alBottom))
    SetBounds(GetLeft(), GetTop(), GetHeight(), GetWidth());
}

// Finds the control to resize: the last visible one before the splitter in the parent's control
// order that is aligned to the same side. The order in the list decides, not the position on
// screen; null means there is nothing to drag.
TControl* TSplitter::ResizedControl() const {
  TWinControl* parent = GetParent();
  const TAlign side = GetAlign();
  if (!parent || (side != alLeft && side != alRight && side != alTop && side != alBottom)) return nullptr;
  TControl* found = nullptr;
  for (Integer i = 0; i < parent->ControlCount(); ++i) {
    TControl* c = parent->Controls(i);
    if (c == this) return found;
    if (c->GetAlign() == side && c->GetVisible()) found = c;
  }
  return nullptr;
}

void TSplitter::SetParent(TWinControl* parent) {
  TGraphicControl::SetParent(parent);
  StackGraphicControl(this);
}

void TSplitter::Paint() {
  TCanvas* canvas = GetCanvas();
  const TRect r = ClientRect();
  canvas->GetBrush()->SetColor(GetColor());
  canvas->FillRect(r);
  // The ridge needs two separate pixel lines, so a thinner bar is left flat.
  if (!beveled_ || r.Width() < 2 || r.Height() < 2) return;
  // A raised ridge along the bar.
  canvas->GetPen()->SetWidth(1);
  canvas->GetPen()->SetColor(clBtnHighlight);
  if (Vertical()) canvas->Polyline({Point(r.Left, r.Top), Point(r.Left, r.Bottom)});
  else canvas->Polyline({Point(r.Left, r.Top), Point(r.Right, r.Top)});
  canvas->GetPen()->SetColor(clBtnShadow);
  if (Vertical()) canvas->Polyline({Point(r.Right - 1, r.Top), Point(r.Right - 1, r.Bottom)});
  else canvas->Polyline({Point(r.Left, r.Bottom - 1), Point(r.Right, r.Bottom - 1)});
}

void TSplitter::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  TGraphicControl::MouseDown(button, shift, x, y);
  if (button != mbLeft) return;
  // A non-null control_ also marks a drag in progress; MouseMove and MouseUp test it, and
  // releasing the left button clears it.
  control_ = ResizedControl();
  if (!control_) return;
  // Screen coordinates, because the splitter itself moves as its neighbour is resized and
  // positions relative to it would shift during the drag.
  const TPoint p = ClientToScreen(Point(x, y));
  downPos_ = Vertical() ? p.X : p.Y;
  startSize_ = Vertical() ? control_->GetWidth() : control_->GetHeight();
  newSize_ = startSize_;
  // The parent's room on this axis less the other controls aligned across
  // it keeps MinSize free.
  TWinControl* parent = GetParent();
  maxSize_ = (Vertical() ? parent->GetClientWidth() : parent->GetClientHeight()) - minSize_;
  // The loop takes off the resized control and the splitter as well. With 400 pixels of room,
  // MinSize 30, a control of 100, this bar of 3 and another control of 50, 217 is left.
  for (Integer i = 0; i < parent->ControlCount(); ++i) {
    TControl* c = parent->Controls(i);
    if (!c->GetVisible()) continue;
    if (Vertical() && (c->GetAlign() == alLeft || c->GetAlign() == alRight)) maxSize_ -= c->GetWidth();
    if (!Vertical() && (c->GetAlign() == alTop || c->GetAlign() == alBottom)) maxSize_ -= c->GetHeight();
  }
  // Gives back the dragged control's own size, which the loop took off: 217 + 100 = 317, and at
  // that size 30 pixels remain free.
  maxSize_ += startSize_;
}

// Turns a mouse position into a size for the control, measured from where the drag began and held
// between MinSize and maxSize_.
Integer TSplitter::NewSizeAt(Integer x, Integer y) const {
  const TPoint p = ClientToScreen(Point(x, y));
  const Integer moved = (Vertical() ? p.X : p.Y) - downPos_;
  // A control on the right or bottom grows when the bar moves back: dragging 20 pixels left takes
  // a right-aligned one from 100 to 120.
  const bool growsForward = GetAlign() == alLeft || GetAlign() == alTop;
  Integer size = startSize_ + (growsForward ? moved : -moved);
  if (size < minSize_) size = minSize_;
  else if (size > maxSize_) size = maxSize_;
  // Reaching the minimum closes the control altogether: with MinSize 30, a result of 30 becomes 0
  // while 31 stays. Without AutoSnap it stops at 30.
  if (autoSnap_ && size <= minSize_) size = 0;
  return size;
}

// Needs control_ to be set. An unchanged size returns before OnMoved, so the event reports real
// changes.
void TSplitter::ApplySize(Integer size) {
  newSize_ = size;
  TControl* c = control_;
  const Integer old = Vertical() ? c->GetWidth() : c->GetHeight();
  if (size == old) return;
  switch (GetAlign()) {
    case alLeft: c->SetWidth(size); break;
    case alTop: c->SetHeight(size); break;
    // Right and bottom controls keep their far edge, so the near edge has to move: at left 300 and
    // width 100, a new width of 120 gives left 280 and the right edge stays at 400.
    case alRight: c->SetBounds(c->GetLeft() + old - size, c->GetTop(), size, c->GetHeight()); break;
    case alBottom: c->SetBounds(c->GetLeft(), c->GetTop() + old - size, c->GetWidth(), size); break;
    default: return;
  }
  if (onMoved_) onMoved_(this);
}

void TSplitter::MouseMove(TShiftState shift, Integer x, Integer y) {
  TGraphicControl::MouseMove(shift, x, y);
  if (!control_) return;
  const Integer size = NewSizeAt(x, y);
  // rsUpdate resizes during the drag and may raise OnMoved at many steps; the other styles note
  // the size and leave the resizing to MouseUp.
  if (resizeStyle_ == rsUpdate) ApplySize(size);
  else newSize_ = size;
}

void TSplitter::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  if (control_ && button == mbLeft) {
    // Computed again from the release point. Under rsUpdate the size is often already in place,
    // and ApplySize then does nothing.
    ApplySize(NewSizeAt(x, y));
    control_ = nullptr;
  }
  TGraphicControl::MouseUp(button, shift, x, y);
}

void RegisterExtCtrlsClasses() {
  RegisterClasses({TPanel::StaticClass(), TRadioGroup::StaticClass(), TImage::StaticClass(),
                   TPaintBox::StaticClass(), TShape::StaticClass(), TBevel::StaticClass(), TSplitter::StaticClass(),
                   TTimer::StaticClass(),
                   TXPManifest::StaticClass()});
}

FOLIAN_IMPLEMENT_CLASS(TXPManifest, TComponent, nullptr)

namespace {
// The comma expression runs the registration for its effect and yields a value to initialise with.
// Statics in one source file are initialised from top to bottom, so keeping this last means any
// that the class macros above define are ready by then.
const bool registered = (RegisterExtCtrlsClasses(), true);
}  // namespace
