// Labels, group boxes and the registration of the standard controls.
#include "platform/gui/StdCtrls.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>

#include "platform/graphics/Bitmaps.h"
#include "platform/internal/ControlImpl.h"
#include "platform/internal/StdCtrlsPrivate.h"

namespace {

// A canvas to measure text on outside painting (at the screen's resolution).
TCanvas* MeasureCanvas() {
  // One bitmap is made on the first call and shared by every later one, so the canvas keeps the
  // font of the last caller. Set the font before measuring.
  static TBitmap bitmap;
  if (bitmap.GetWidth() == 0) bitmap.SetSize(1, 1);
  return bitmap.GetCanvas();
}

Cardinal AlignmentFlag(TAlignment a) {
  return a == taRightJustify ? DT_RIGHT : a == taCenter ? DT_CENTER : DT_LEFT;
}

// A group box drawn the class library's way: the etched frame starts at the
// middle of the caption line and the caption sits on it. (The Qt styles draw
// the title above a frame that starts a whole line lower, where children
// placed just below the caption would cover the frame.)
class GroupBoxWidget : public QGroupBox {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QFontMetrics fm(font());
    const QPalette& pal = palette();
    // Both rectangles must fit the widget, since a one pixel pen draws a rectangle one pixel wider
    // and higher than its size. At 185 by 105 with a font height of 16, the dark one covers x 0 to
    // 183 and y 8 to 103, the light one x 1 to 184 and y 9 to 104.
    const QRect frame = rect().adjusted(0, fm.height() / 2, -1, -1);
    p.setPen(pal.color(QPalette::Mid));
    p.drawRect(frame.adjusted(0, 0, -1, -1));
    p.setPen(pal.color(QPalette::Light));
    p.drawRect(frame.adjusted(1, 1, 0, 0));
    const QString text = title();
    if (text.isEmpty()) return;
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic | Qt::TextSingleLine;
    const QRect caption = fm.boundingRect(QRect(8, 0, width(), fm.height()), flags, text);
    // Erases the frame lines behind the caption, so it has to come after the frame and before the
    // text.
    p.fillRect(caption, pal.color(QPalette::Window));
    p.setPen(pal.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    p.drawText(caption, flags, text);
  }
};

}  // namespace

// ---- graphic controls ------------------------------------------------------------------

void StackGraphicControl(TControl* control) {
  QWidget* w = control ? control->Impl()->Widget() : nullptr;
  QWidget* container = w ? w->parentWidget() : nullptr;
  if (!container) return;
  // The first windowed sibling found is the lowest one, so going just under it puts the widget
  // below all of them but above the graphic controls already there: label, edit, button, new
  // becomes label, new, edit, button. Restacking reorders this child list, so the loop must end
  // right after it. With no windowed sibling the order stays as it is.
  for (QObject* o : container->children()) {  // bottom to top
    auto* sibling = qobject_cast<QWidget*>(o);
    if (!sibling || sibling == w) continue;
    if (dynamic_cast<TWinControl*>(ControlOfWidget(sibling))) {
      w->stackUnder(sibling);
      return;
    }
  }
}

// ---- TCustomLabel ------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TCustomLabel, TGraphicControl, nullptr)
FOLIAN_IMPLEMENT_CLASS(TLabel, TCustomLabel, [](TClassBuilder<TLabel>& b) {
  // The Default values match what a new label holds, from the member initializers and, for
  // ParentColor, from the constructor. Change both sides together.
  b.Property("Alignment", &TLabel::GetAlignment, &TLabel::SetAlignment).Default(taLeftJustify);
  b.Property("AutoSize", &TLabel::GetAutoSize, &TLabel::SetAutoSize).Default(1);
  b.Property("Caption", &TLabel::GetCaption, &TLabel::SetCaption);
  b.Property("Color", &TLabel::GetColor, &TLabel::SetColor).Type(ColorTypeInfo()).Stored(&TCustomLabel::IsColorStored);
  b.Property("FocusControl", &TLabel::GetFocusControl, &TLabel::SetFocusControl);
  b.Property("Layout", &TLabel::GetLayout, &TLabel::SetLayout).Default(tlTop);
  b.Property("ParentColor", &TLabel::GetParentColor, &TLabel::SetParentColor).Default(1);
  b.Property("ShowAccelChar", &TLabel::GetShowAccelChar, &TLabel::SetShowAccelChar).Default(1);
  b.Property("Transparent", &TLabel::GetTransparent, &TLabel::SetTransparent).Default(0);
  b.Property("WordWrap", &TLabel::GetWordWrap, &TLabel::SetWordWrap).Default(0);
})

TCustomLabel::TCustomLabel(TComponent* owner) : TGraphicControl(owner) {
  // The label paints itself; the QLabel carries its text for accessibility
  // and the accelerator that focuses FocusControl.
  QWidget* plain = Impl()->Widget();
  auto* label = new QLabel();
  // With Qt's automatic format, a caption that looks like markup would be taken as rich text.
  label->setTextFormat(Qt::PlainText);
  // The old widget is fetched before this call and deleted after it, because from here on
  // Impl()->Widget() returns the QLabel.
  Impl()->Attach(label);
  delete plain;
  SetParentColor(true);
  SetBounds(0, 0, 65, 17);
}

TCustomLabel::~TCustomLabel() = default;

void TCustomLabel::SetAlignment(TAlignment v) {
  if (v == alignment_) return;
  alignment_ = v;
  Invalidate();
}

void TCustomLabel::SetAutoSize(bool v) {
  if (v == autoSize_) return;
  autoSize_ = v;
  // Switching AutoSize off leaves the current size, as AdjustBounds then returns at once.
  AdjustBounds();
}

void TCustomLabel::SetLayout(TTextLayout v) {
  if (v == layout_) return;
  layout_ = v;
  Invalidate();
}

void TCustomLabel::SetWordWrap(bool v) {
  if (v == wordWrap_) return;
  wordWrap_ = v;
  AdjustBounds();
  // Wrapping can change the drawn lines even when the bounds stay the same, so the repaint is
  // asked for separately.
  Invalidate();
}

void TCustomLabel::SetTransparent(bool v) {
  if (v == transparent_) return;
  transparent_ = v;
  Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool v) {
  if (v == showAccelChar_) return;
  showAccelChar_ = v;
  UpdateWidgetText();
  AdjustBounds();
  Invalidate();
}

void TCustomLabel::SetFocusControl(TWinControl* v) {
  if (v == focusControl_) return;
  TWinControl* old = focusControl_;
  // The notification request follows the pointer: dropped for the old control, made for the new
  // one, so that Notification can clear focusControl_ when that control is removed.
  if (focusControl_) focusControl_->RemoveFreeNotification(this);
  focusControl_ = v;
  if (v) v->FreeNotification(this);
  ApplyBuddy();
  // The label names the control it is for, no longer the one it was for.
  if (old) UpdateAccessibleName(old->Impl()->Widget());
}

void TCustomLabel::SetVisible(bool v) {
  TGraphicControl::SetVisible(v);
  // ApplyBuddy reads GetVisible, so the base class has to store the new value first.
  ApplyBuddy();
}

// The label names its FocusControl while it shows: of two labels for one
// control, shown in turn, the one shown names it.
void TCustomLabel::ApplyBuddy() {
  // Null when there is no FocusControl or the label is hidden, which takes the buddy, and with it
  // the accelerator, away from the QLabel.
  QWidget* control = focusControl_ && GetVisible() ? focusControl_->Impl()->Widget() : nullptr;
  auto* label = qobject_cast<QLabel*>(Impl()->Widget());
  if (label && label->buddy() != control) {
    QWidget* old = label->buddy();
    label->setBuddy(control);
    // The names Qt reads from the label changed: assistive tools read them again.
    for (QWidget* named : {old, control}) {
      // Either end of the change may be null: the old one on the first link, the new one when the
      // link is removed.
      if (!named || !QAccessible::isActive()) continue;
      QAccessibleEvent changed(named, QAccessible::NameChanged);
      QAccessible::updateAccessibility(&changed);
    }
  }
  if (focusControl_) UpdateAccessibleName(focusControl_->Impl()->Widget());
}

void TCustomLabel::Notification(TComponent* component, TOperation operation) {
  TGraphicControl::Notification(component, operation);
  if (operation == opRemove && component == focusControl_) {
    // Cleared directly rather than through SetFocusControl, which would go on to update the
    // accessible name of the control being removed.
    focusControl_ = nullptr;
    if (auto* label = qobject_cast<QLabel*>(Impl()->Widget())) label->setBuddy(nullptr);
  }
}

void TCustomLabel::SetParent(TWinControl* parent) {
  TGraphicControl::SetParent(parent);
  // Needs the parent widget set by the base call; without a parent it does nothing.
  StackGraphicControl(this);
}

void TCustomLabel::Loaded() {
  TGraphicControl::Loaded();
  // AdjustBounds skips its work while the label is loading, so the size is fitted here, once the
  // properties have been read.
  AdjustBounds();
}

void TCustomLabel::UpdateWidgetText() {
  auto* label = qobject_cast<QLabel*>(Impl()->Widget());
  if (!label) return;
  QString text = ToQt(GetText());
  // QLabel would take a single "&" as an accelerator mark. Doubling it shows "R&D" as written,
  // through "R&&D". Paint gets the same result from DT_NOPREFIX on the unchanged caption.
  if (!showAccelChar_) text.replace(QStringLiteral("&"), QStringLiteral("&&"));
  label->setText(text);
}

void TCustomLabel::TextChanged() {
  UpdateWidgetText();
  // Names copied from the label follow its text.
  if (focusControl_) UpdateAccessibleName(focusControl_->Impl()->Widget());
  AdjustBounds();
  Invalidate();
}

void TCustomLabel::FontChanged() {
  AdjustBounds();
  Invalidate();
}

namespace {

// Draws (or with DT_CALCRECT measures) a label's text on `canvas`.
void DrawLabelText(TCanvas* canvas, std::string text, TRect& r, Cardinal flags, bool showAccel) {
  // An empty text, or a lone "&" that only marks an accelerator, has nothing to measure; the added
  // space gives the label the height of one line. The text is a copy, so the caption is not
  // changed.
  if ((flags & DT_CALCRECT) && (text.empty() || (showAccel && text == "&"))) text += ' ';
  if (!showAccel) flags |= DT_NOPREFIX;
  canvas->DrawText(text, r, flags);
}

}  // namespace

void TCustomLabel::AdjustBounds() {
  if (!autoSize_ || Loading(this)) return;
  TCanvas* canvas = MeasureCanvas();
  canvas->GetFont()->Assign(GetFont());
  // The current client width is the wrapping width when WordWrap is on; measuring then replaces
  // Right and Bottom with the size of the text.
  TRect r = ClientRect();
  DrawLabelText(canvas, GetText(), r, DT_EXPANDTABS | DT_CALCRECT | (wordWrap_ ? DT_WORDBREAK : 0), showAccelChar_);
  Integer x = GetLeft();
  // Keeps the right edge in place: at Left 100 and Width 65, a text 40 wide moves Left to 125, and
  // the edge stays at 165.
  if (alignment_ == taRightJustify) x += GetWidth() - r.Right;
  SetBounds(x, GetTop(), r.Right, r.Bottom);
}

void TCustomLabel::Paint() {
  TCanvas* canvas = GetCanvas();
  TRect r = ClientRect();
  if (!transparent_) {
    canvas->GetBrush()->SetColor(GetColor());
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->FillRect(r);
  }
  canvas->GetBrush()->SetStyle(bsClear);
  if (!GetEnabled()) canvas->GetFont()->SetColor(clGrayText);
  const Cardinal flags = DT_EXPANDTABS | (wordWrap_ ? DT_WORDBREAK : 0) | AlignmentFlag(alignment_);
  if (layout_ != tlTop) {
    // Measured on a copy with the same wrapping flags, so that r keeps the full width that centred
    // and right-aligned text needs.
    TRect calc = r;
    DrawLabelText(canvas, GetText(), calc, flags | DT_CALCRECT, showAccelChar_);
    // With a height of 50 and text 17 high, the text moves down 33 for tlBottom and 16 for the
    // centred layout. Text higher than the label gives a negative offset and starts above its top.
    const Integer dy = layout_ == tlBottom ? GetHeight() - calc.Bottom : (GetHeight() - calc.Bottom) / 2;
    OffsetRect(r, 0, dy);
  }
  DrawLabelText(canvas, GetText(), r, flags, showAccelChar_);
}

// ---- TCustomGroupBox -----------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TCustomGroupBox, TWinControl, nullptr)
FOLIAN_IMPLEMENT_CLASS(TGroupBox, TCustomGroupBox, [](TClassBuilder<TGroupBox>& b) {
  b.Property("Caption", &TGroupBox::GetCaption, &TGroupBox::SetCaption);
  b.Property("Color", &TGroupBox::GetColor, &TGroupBox::SetColor)
      .Type(ColorTypeInfo()).Stored(&TCustomGroupBox::IsColorStored);
  b.Property("ParentColor", &TGroupBox::GetParentColor, &TGroupBox::SetParentColor).Default(1);
})

TCustomGroupBox::TCustomGroupBox(TComponent* owner) : TWinControl(owner) {
  auto* box = new GroupBoxWidget();
  // paintEvent fills only the strip behind the caption, so Qt has to paint the rest of the
  // background.
  box->setAutoFillBackground(true);
  Impl()->Attach(box);
  SetParentColor(true);
  SetBounds(0, 0, 185, 105);
}

void TCustomGroupBox::TextChanged() {
  // The title is where paintEvent reads the caption from, and setting it also makes Qt repaint the
  // box.
  if (auto* box = qobject_cast<QGroupBox*>(Impl()->Widget())) box->setTitle(ToQt(GetText()));
}

// ---- registration ----------------------------------------------------------------------------

void RegisterStdCtrlsClasses() {
  RegisterClasses({TLabel::StaticClass(), TEdit::StaticClass(), TMemo::StaticClass(), TButton::StaticClass(),
                   TCheckBox::StaticClass(), TRadioButton::StaticClass(), TGroupBox::StaticClass(),
                   TComboBox::StaticClass(), TListBox::StaticClass()});
}

namespace {
// The comma expression runs the registration during static initialization; the constant exists
// only to trigger it.
const bool registered = (RegisterStdCtrlsClasses(), true);
}  // namespace
