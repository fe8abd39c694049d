// Buttons, check boxes and radio buttons, and the dialog keys (Enter, Escape) of forms.
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>

#include "platform/gui/Forms.h"
#include "platform/gui/StdCtrls.h"
#include "platform/internal/ControlImpl.h"
#include "platform/internal/StdCtrlsPrivate.h"

namespace {

// A check box whose state the control moves on (unchecked, grayed, checked).
// A click anywhere inside its bounds counts, not only on the box or the text.
class CheckWidget : public QCheckBox {
 protected:
  // Qt calls this on a click before it emits clicked. Doing nothing leaves the box as it was, and
  // TCustomCheckBox::Toggle then picks the new state.
  void nextCheckState() override {}
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

// A radio button that only its control checks and unchecks; a click anywhere
// inside its bounds counts.
class RadioWidget : public QRadioButton {
 public:
  // Qt would otherwise uncheck sibling buttons by itself, without their controls noticing;
  // TRadioButton::SetChecked does this instead.
  RadioWidget() { setAutoExclusive(false); }

 protected:
  void nextCheckState() override {}
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

// Enter and Escape that no control used reach the form's window: Enter
// clicks the focused button, else the Default button; Escape the Cancel
// button (the first that can take the focus).
class DialogKeyFilter : public QObject {
 public:
  using QObject::QObject;
  // The filter sits on the application and sees the events of all its objects, so the cheap tests
  // come first. Returning true ends the key press here, false lets it go on.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    auto* window = qobject_cast<QWidget*>(watched);
    if (!window || !window->isWindow()) return false;
    auto* form = dynamic_cast<TCustomForm*>(ControlOfWidget(window));
    if (!form) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Enter on the numeric keypad carries KeypadModifier, so that one is disregarded. Combinations
    // such as Ctrl+Enter or Shift+Escape are left alone.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (!enter && key->key() != Qt::Key_Escape) return false;
    TButton* button = nullptr;
    if (enter) {
      // The focus may be on an inner widget, so this climbs to the nearest one that belongs to a
      // control and stops there. If that control is no button, the form's Default button is looked
      // for.
      for (QWidget* f = QApplication::focusWidget(); f && !button; f = f->parentWidget()) {
        TControl* c = ControlOfWidget(f);
        if (c) {
          button = dynamic_cast<TButton*>(c);
          break;
        }
      }
    }
    if (!button) button = Find(form, enter);
    // The focused button has not been through the test in Find, so CanFocus is checked here as
    // well.
    if (!button || !button->CanFocus()) return false;
    RunHandler([button] { button->Click(); });
    return true;
  }

 private:
  // Searches depth first in the order of Controls: a matching button inside a panel is found
  // before one that follows the panel.
  static TButton* Find(TWinControl* parent, bool isDefault) {
    for (Integer i = 0; i < parent->ControlCount(); ++i) {
      TControl* c = parent->Controls(i);
      if (auto* b = dynamic_cast<TButton*>(c)) {
        if ((isDefault ? b->GetDefault() : b->GetCancel()) && b->CanFocus()) return b;
      } else if (auto* w = dynamic_cast<TWinControl*>(c)) {
        if (TButton* found = Find(w, isDefault)) return found;
      }
    }
    return nullptr;
  }
};

// The static local is initialized once, so any number of buttons share a single filter. The
// application object must exist before the first button is created.
void InstallDialogKeys() {
  static const bool installed = [] {
    qApp->installEventFilter(new DialogKeyFilter(qApp));  // lives with the application
    return true;
  }();
  (void)installed;
}

}  // namespace

// ---- buttons ---------------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TButtonControl, TWinControl, nullptr)

TButtonControl::TButtonControl(TComponent* owner) : TWinControl(owner) {}

void TButtonControl::TextChanged() {
  if (auto* b = qobject_cast<QAbstractButton*>(Impl()->Widget())) b->setText(ToQt(GetText()));
}

FOLIAN_IMPLEMENT_CLASS(TButton, TButtonControl, [](TClassBuilder<TButton>& b) {
  b.Property("Cancel", &TButton::GetCancel, &TButton::SetCancel).Default(0);
  b.Property("Caption", &TButton::GetCaption, &TButton::SetCaption);
  b.Property("Default", &TButton::GetDefault, &TButton::SetDefault).Default(0);
  b.Property("ModalResult", &TButton::GetModalResult, &TButton::SetModalResult).Default(0);
  b.Property("TabStop", &TButton::GetTabStop, &TButton::SetTabStop).Default(1);
})

TButton::TButton(TComponent* owner) : TButtonControl(owner) {
  auto* button = new QPushButton();
  // In a dialog Qt would let such a button react to Enter by itself; here that is up to
  // DialogKeyFilter and the Default property.
  button->setAutoDefault(false);
  Impl()->Attach(button);
  Impl()->NativeClicks = true;
  // The widget is also the context object, so the connection ends with it.
  QObject::connect(button, &QAbstractButton::clicked, button, [this] { RunHandler([this] { Click(); }); });
  SetColor(clBtnFace);
  SetBounds(0, 0, 75, 25);
  SetTabStop(true);
  InstallDialogKeys();
}

// Other buttons keep their own setting. If several have it, Find takes the first that can take the
// focus.
void TButton::SetDefault(bool v) {
  default_ = v;
  if (auto* b = qobject_cast<QPushButton*>(Impl()->Widget())) b->setDefault(v);
}

void TButton::Click() {
  // The form gets its modal result before the inherited Click, so code run by that call can still
  // change it.
  if (modalResult_ != mrNone) {
    if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(modalResult_);
  }
  TButtonControl::Click();
}

FOLIAN_IMPLEMENT_CLASS(TCustomCheckBox, TButtonControl, nullptr)
FOLIAN_IMPLEMENT_CLASS(TCheckBox, TCustomCheckBox, [](TClassBuilder<TCheckBox>& b) {
  b.Property("Alignment", &TCheckBox::GetAlignment, &TCheckBox::SetAlignment).Default(taRightJustify);
  b.Property("AllowGrayed", &TCheckBox::GetAllowGrayed, &TCheckBox::SetAllowGrayed).Default(0);
  b.Property("Caption", &TCheckBox::GetCaption, &TCheckBox::SetCaption);
  b.Property("Checked", &TCheckBox::GetChecked, &TCheckBox::SetChecked).Default(0);
  b.Property("Color", &TCheckBox::GetColor, &TCheckBox::SetColor)
      .Type(ColorTypeInfo()).Stored(&TButtonControl::IsColorStored);
  b.Property("ParentColor", &TCheckBox::GetParentColor, &TCheckBox::SetParentColor).Default(1);
  b.Property("State", &TCheckBox::GetState, &TCheckBox::SetState).Default(cbUnchecked);
  b.Property("TabStop", &TCheckBox::GetTabStop, &TCheckBox::SetTabStop).Default(1);
})

TCustomCheckBox::TCustomCheckBox(TComponent* owner) : TButtonControl(owner) {
  auto* box = new CheckWidget();
  Impl()->Attach(box);
  Impl()->NativeClicks = true;
  QObject::connect(box, &QAbstractButton::clicked, box, [this] { RunHandler([this] { Toggle(); }); });
  SetParentColor(true);
  SetBounds(0, 0, 97, 17);
  SetTabStop(true);
}

void TCustomCheckBox::SetState(TCheckBoxState v) {
  // Assigning the current state again does not count as a click.
  if (v == state_) return;
  state_ = v;
  // setCheckState does not emit clicked, so this does not lead back into Toggle.
  if (auto* box = qobject_cast<QCheckBox*>(Impl()->Widget()))
    box->setCheckState(v == cbChecked ? Qt::Checked : v == cbGrayed ? Qt::PartiallyChecked : Qt::Unchecked);
  // A change made in code clicks as well, which is why Toggle has no Click of its own. While a
  // form is loading, the stored state is applied silently.
  if (!Loading(this)) Click();
}

void TCustomCheckBox::Toggle() {
  // With AllowGrayed the order is unchecked, grayed, checked and back to unchecked. Without it
  // grayed is skipped, but a box set to grayed in code still moves on to checked.
  switch (state_) {
    case cbUnchecked: SetState(allowGrayed_ ? cbGrayed : cbChecked); break;
    case cbChecked: SetState(cbUnchecked); break;
    case cbGrayed: SetState(cbChecked); break;
  }
}

void TCustomCheckBox::SetAlignment(TAlignment v) {
  alignment_ = v;
  // The caption goes to the left of the box by mirroring the layout direction.
  if (QWidget* w = Impl()->Widget()) w->setLayoutDirection(v == taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
}

FOLIAN_IMPLEMENT_CLASS(TRadioButton, TButtonControl, [](TClassBuilder<TRadioButton>& b) {
  b.Property("Alignment", &TRadioButton::GetAlignment, &TRadioButton::SetAlignment).Default(taRightJustify);
  b.Property("Caption", &TRadioButton::GetCaption, &TRadioButton::SetCaption);
  b.Property("Checked", &TRadioButton::GetChecked, &TRadioButton::SetChecked).Default(0);
  b.Property("Color", &TRadioButton::GetColor, &TRadioButton::SetColor)
      .Type(ColorTypeInfo()).Stored(&TButtonControl::IsColorStored);
  b.Property("ParentColor", &TRadioButton::GetParentColor, &TRadioButton::SetParentColor).Default(1);
})

TRadioButton::TRadioButton(TComponent* owner) : TButtonControl(owner) {
  auto* radio = new RadioWidget();
  Impl()->Attach(radio);
  Impl()->NativeClicks = true;
  // Clicking a button that is already checked changes nothing, as SetChecked returns early and
  // Click is not called.
  QObject::connect(radio, &QAbstractButton::clicked, radio, [this] { RunHandler([this] { SetChecked(true); }); });
  SetParentColor(true);
  SetBounds(0, 0, 113, 17);
}

void TRadioButton::SetChecked(bool v) {
  if (v == checked_) return;
  checked_ = v;
  // The tab stop follows the check mark, so within a group the Tab key stops at the chosen button.
  SetTabStop(v);
  if (auto* radio = qobject_cast<QRadioButton*>(Impl()->Widget())) radio->setChecked(v);
  // Unchecking ends here, without Click and without touching the siblings, so the calls made below
  // do not recurse any further.
  if (!v) return;
  if (TWinControl* parent = GetParent()) {
    // A group consists of the radio buttons directly on the same parent; those inside a nested
    // container form their own.
    for (Integer i = 0; i < parent->ControlCount(); ++i)
      if (auto* sibling = dynamic_cast<TRadioButton*>(parent->Controls(i)); sibling && sibling != this)
        sibling->SetChecked(false);
  }
  // Comes after the siblings are unchecked, so code run by Click already finds the group settled.
  if (!Loading(this)) Click();
}

void TRadioButton::SetAlignment(TAlignment v) {
  alignment_ = v;
  if (QWidget* w = Impl()->Widget()) w->setLayoutDirection(v == taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
}
