// Up-down controls and the registration of the common controls.
#include "platform/gui/ComCtrls.h"

#include <QFrame>
#include <QKeyEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QToolButton>
#include <algorithm>

#include "platform/core/Conversions.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/Messages.h"
#include "platform/core/TextUtils.h"
#include "platform/internal/CanvasQt.h"
#include "platform/internal/ControlImpl.h"

// ---- TUpDown -----------------------------------------------------------------------------------

// Steps the up-down from the associated control's arrow keys.
class TUpDownKeys : public QObject {
 public:
  explicit TUpDownKeys(TUpDown* owner) : owner_(owner) {}
  // Returning True consumes the arrow key, so the associate does not act on it as well; returning
  // False lets the event go on to the associate. ArrowKeys is read at each key press, so changing
  // it needs no new filter installation.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || !owner_->arrowKeys_) return false;
    auto* e = static_cast<QKeyEvent*>(event);
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
    if (e->key() == Qt::Key_Up) owner_->ArrowClicked(btNext);
    else if (e->key() == Qt::Key_Down) owner_->ArrowClicked(btPrev);
    else return false;
    return true;
  }

 private:
  // Not owned: the up-down holds this filter in keys_.
  TUpDown* owner_;
};

// A transparent layer over the up-down's buttons on which the control's
// PaintOver draws; mouse input passes through to the buttons.
class TUpDownOverlay : public QWidget {
 public:
  explicit TUpDownOverlay(QWidget* parent) : QWidget(parent) {
    // Without this attribute the overlay, which covers both buttons, would take their clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
  }
  // Set by TUpDown's constructor and emptied by its destructor; while empty, nothing is drawn.
  std::function<void(QPainter&)> paint;

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!paint) return;
    QPainter painter(this);
    paint(painter);
  }
};

// The native side of TUpDown: two tool buttons that share the area, with the overlay on top. It
// only arranges and paints; stepping is left to the control through the buttons' clicked signals.
class TUpDownWidget : public QWidget {
 public:
  TUpDownWidget() {
    next = new QToolButton(this);
    prev = new QToolButton(this);
    for (QToolButton* b : {next, prev}) {
      // A button held down keeps sending clicked, so the position goes on stepping. Without focus
      // of their own, the buttons leave the keyboard focus where it is, for instance in the edit.
      b->setAutoRepeat(true);
      b->setFocusPolicy(Qt::NoFocus);
    }
    // The buttons show only an arrow and no text, so assistive tools need a name for them.
    next->setAccessibleName("Up");
    prev->setAccessibleName("Down");
    overlay = new TUpDownOverlay(this);
  }
  QToolButton* next;
  QToolButton* prev;
  // Lies over the buttons and paints what the control draws after them.
  class TUpDownOverlay* overlay;
  bool horizontal = false;

  // Splits the area between the buttons; the second one takes the odd pixel. At 17 by 25,
  // vertical, next gets a height of 12 and prev 13; horizontal, prev gets a width of 8 and next 9.
  void Layout() {
    const int w = width(), h = height();
    if (horizontal) {
      prev->setArrowType(Qt::LeftArrow);
      next->setArrowType(Qt::RightArrow);
      prev->setGeometry(0, 0, w / 2, h);
      next->setGeometry(w / 2, 0, w - w / 2, h);
    } else {
      next->setArrowType(Qt::UpArrow);
      prev->setArrowType(Qt::DownArrow);
      next->setGeometry(0, 0, w, h / 2);
      prev->setGeometry(0, h / 2, w, h - h / 2);
    }
    overlay->setGeometry(0, 0, w, h);
    overlay->raise();
  }

 protected:
  void resizeEvent(QResizeEvent* e) override {
    QWidget::resizeEvent(e);
    Layout();
  }
};

// The defaults repeat the initial values of the fields in the header and the colour set in the
// constructor, so a change to one needs the same change in the other.
FOLIAN_IMPLEMENT_CLASS(TUpDown, TWinControl, [](TClassBuilder<TUpDown>& b) {
  b.Property("AlignButton", &TUpDown::GetAlignButton, &TUpDown::SetAlignButton).Default(udRight);
  b.Property("Associate", &TUpDown::GetAssociate, &TUpDown::SetAssociate);
  b.Property("ArrowKeys", &TUpDown::GetArrowKeys, &TUpDown::SetArrowKeys).Default(1);
  b.Property("Color", &TControl::GetColor, &TControl::SetColor).Type(ColorTypeInfo()).Default(clBtnFace);
  b.Property("Min", &TUpDown::GetMin, &TUpDown::SetMin).Default(0);
  b.Property("Max", &TUpDown::GetMax, &TUpDown::SetMax).Default(100);
  b.Property("Increment", &TUpDown::GetIncrement, &TUpDown::SetIncrement).Default(1);
  b.Property("Orientation", &TUpDown::GetOrientation, &TUpDown::SetOrientation).Default(udVertical);
  b.Property("Position", &TUpDown::GetPosition, &TUpDown::SetPosition).Default(0);
  b.Property("Thousands", &TUpDown::GetThousands, &TUpDown::SetThousands).Default(1);
  b.Property("Wrap", &TUpDown::GetWrap, &TUpDown::SetWrap).Default(0);
  b.Property("OnChanging", &TUpDown::GetOnChanging, &TUpDown::SetOnChanging);
  b.Property("OnClick", &TUpDown::GetOnClick, &TUpDown::SetOnClick);
})

TUpDown::TUpDown(TComponent* owner) : TWinControl(owner), keys_(std::make_unique<TUpDownKeys>(this)), canvas_(std::make_unique<TCanvas>()) {
  auto* w = new TUpDownWidget();
  Impl()->Attach(w);
  Impl()->NativeClicks = true;
  QObject::connect(w->next, &QToolButton::clicked, w, [this] { RunHandler([this] { ArrowClicked(btNext); }); });
  QObject::connect(w->prev, &QToolButton::clicked, w, [this] { RunHandler([this] { ArrowClicked(btPrev); }); });
  // The canvas has a target only for the length of PaintOver, since the painter lives no longer
  // than the paint event.
  w->overlay->paint = [this](QPainter& painter) {
    SetCanvasTarget(*canvas_, MakePainterTarget(&painter));
    RunHandler([this] { PaintOver(); });
    SetCanvasTarget(*canvas_, nullptr);
  };
  SetBounds(0, 0, 17, 25);
  SetColor(clBtnFace);
  // Qt can hold back resize events until a widget is shown, so the first arrangement is made here
  // directly.
  w->Layout();
}

// The callbacks capture this, so they are cut off first in case the widget still paints or sends
// clicks during the rest of the teardown.
TUpDown::~TUpDown() {
  if (QWidget* w = Impl()->Widget()) {
    auto* ud = static_cast<TUpDownWidget*>(w);
    ud->overlay->paint = nullptr;
    QObject::disconnect(ud->next, nullptr, ud, nullptr);
    QObject::disconnect(ud->prev, nullptr, ud, nullptr);
  }
  if (associate_) associate_->RemoveFreeNotification(this);
}

// The checks come before any change, so a refused associate leaves the old link intact. Passing
// nullptr only unlinks: the old associate keeps its text and bounds.
void TUpDown::SetAssociate(TWinControl* v) {
  if (v == associate_) return;
  if (v == this) throw EInvalidOperation(Format(msg::UDAssociated, {v->GetName(), GetName()}));
  if (v && GetParent()) {
    for (Integer i = 0; i < GetParent()->ControlCount(); ++i) {
      auto* other = dynamic_cast<TUpDown*>(GetParent()->Controls(i));
      if (other && other != this && other->associate_ == v)
        throw EInvalidOperation(Format(msg::UDAssociated, {v->GetName(), other->GetName()}));
    }
  }
  if (associate_) {
    if (QWidget* aw = associate_->Impl()->Widget()) aw->removeEventFilter(keys_.get());
    associate_->RemoveFreeNotification(this);
  }
  associate_ = v;
  if (!v) return;
  // Notification clears associate_ when the associate is removed, which keeps the pointer from
  // dangling.
  v->FreeNotification(this);
  if (QWidget* aw = v->Impl()->Widget()) aw->installEventFilter(keys_.get());
  // A stream holds the places and the text as they were left.
  if (ComponentState().Contains(csLoading)) return;
  PlaceAtAssociate();
  UpdateAssociateText();
}

void TUpDown::PlaceAtAssociate() {
  TWinControl* a = associate_;
  const Integer w = GetWidth();
  // The associate gives up the up-down's width on the side it sits.
  if (alignButton_ == udRight) {
    // The width is taken off first, because the up-down is placed at the new right edge. An
    // associate at left 10 and 100 wide, with an up-down of 17, becomes 83 wide and the up-down
    // goes to 93.
    a->SetWidth(a->GetWidth() - w);
    SetBounds(a->GetLeft() + a->GetWidth(), a->GetTop(), w, a->GetHeight());
  } else {
    // The up-down takes the associate's old left edge, so it is placed before the associate moves
    // right.
    SetBounds(a->GetLeft(), a->GetTop(), w, a->GetHeight());
    a->SetBounds(a->GetLeft() + w, a->GetTop(), a->GetWidth() - w, a->GetHeight());
  }
}

void TUpDown::SetAlignButton(TUDAlignButton v) { alignButton_ = v; }

std::string TUpDown::PositionText(Integer v) const {
  // Widened before negating, since the lowest Integer has no positive counterpart.
  std::string digits = IntToStr(v < 0 ? -static_cast<Int64>(v) : static_cast<Int64>(v));
  if (thousands_) {
    const std::string sep = FormatSettings()->ThousandSeparator;
    // Works from the right so that the places still to come do not shift. With a comma, 1234567
    // becomes 1234,567 at place 4 and then 1,234,567 at place 1.
    for (Integer i = static_cast<Integer>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<size_t>(i), sep);
  }
  return v < 0 ? "-" + digits : digits;
}

void TUpDown::UpdateAssociateText() {
  if (associate_) associate_->SetText(PositionText(position_));
}

Integer TUpDown::GetPosition() const {
  if (!associate_ || ComponentState().Contains(csLoading)) return position_;
  // The number shown in the associate, when it is one within the range.
  std::string text = associate_->GetText();
  const std::string sep = FormatSettings()->ThousandSeparator;
  // An empty separator would be found at every pass and the loop would never end.
  if (!sep.empty())
    for (size_t at; (at = text.find(sep)) != std::string::npos;) text.erase(at, sep.size());
  Integer v;
  if (!TryStrToInt(Trimmed(text), v)) return position_;
  // Max may be below Min, so the bounds are put in order first. Text out of range counts for
  // nothing and the stored position stands.
  if (v < std::min(min_, max_) || v > std::max(min_, max_)) return position_;
  return v;
}

void TUpDown::SetPosition(Integer v) {
  // During loading the range may not have been read yet, so the value is kept as it is and Loaded
  // clamps it.
  if (!ComponentState().Contains(csLoading)) v = std::clamp(v, std::min(min_, max_), std::max(min_, max_));
  position_ = v;
  if (!ComponentState().Contains(csLoading)) UpdateAssociateText();
}

void TUpDown::SetOrientation(TUDOrientation v) {
  orientation_ = v;
  if (auto* w = static_cast<TUpDownWidget*>(Impl()->Widget())) {
    w->horizontal = v == udHorizontal;
    w->Layout();
  }
}

void TUpDown::SetThousands(bool v) {
  if (v == thousands_) return;
  thousands_ = v;
  if (!ComponentState().Contains(csLoading)) UpdateAssociateText();
}

// With no handler assigned the change is allowed.
bool TUpDown::CanChange() {
  bool allow = true;
  if (onChanging_) onChanging_(this, allow);
  return allow;
}

void TUpDown::Click(TUDBtnType button) {
  if (onClick_) onClick_(this, button);
}

void TUpDown::ArrowClicked(TUDBtnType button) {
  const Integer lo = std::min(min_, max_), hi = std::max(min_, max_);
  const Integer pos = GetPosition();
  // Takes over a number typed in the associate, and keeps it even if OnChanging then refuses the
  // step.
  position_ = pos;
  // The up (right) arrow moves towards Max, also when Max is below Min.
  Int64 step = static_cast<Int64>(increment_) * (min_ <= max_ ? 1 : -1) * (button == btNext ? 1 : -1);
  // The sum is made in Int64 so that a step near the ends of Integer cannot overflow before the
  // limits are applied.
  Int64 next = static_cast<Int64>(pos) + step;
  // A step past a limit lands exactly on a limit. With 0 to 100, position 90 and increment 30, 120
  // becomes 0 with Wrap and 100 without.
  if (next > hi) next = wrap_ ? lo : hi;
  if (next < lo) next = wrap_ ? hi : lo;
  // At a limit without Wrap next equals pos, so OnChanging is not asked, yet Click below still
  // runs.
  if (next != pos && CanChange()) {
    position_ = static_cast<Integer>(next);
    UpdateAssociateText();
  }
  Click(button);
}

void TUpDown::Notification(TComponent* component, TOperation operation) {
  TWinControl::Notification(component, operation);
  if (operation == opRemove && component == associate_) associate_ = nullptr;
}

void TUpDown::Loaded() {
  TWinControl::Loaded();
  // The whole range is known by now, so a position stored unchecked during loading is brought into
  // it.
  position_ = std::clamp(position_, std::min(min_, max_), std::max(min_, max_));
}

// ---- registration ------------------------------------------------------------------------------

void RegisterComCtrlsClasses() {
  RegisterClasses({TPageControl::StaticClass(), TTabSheet::StaticClass(), TStatusBar::StaticClass(),
                   TTreeView::StaticClass(), TUpDown::StaticClass()});
}

namespace {
// The comma expression runs the registration while static objects are initialised and gives the
// constant its value.
const bool registered = (RegisterComCtrlsClasses(), true);
}  // namespace
