#include "platform/gui/StdCtrls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QValidator>
#include <algorithm>
#include <climits>
#include <vector>

#include "platform/graphics/Bitmaps.h"
#include "platform/core/Conversions.h"
#include "platform/gui/Forms.h"
#include "platform/core/Messages.h"
#include "platform/internal/ControlImpl.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// Memo text: the widget separates lines with LF, the control's Text with CR LF.
QString FromCrLf(const std::string& s) {
  QString q = Q(s);
  q.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  q.replace(QChar('\r'), QChar('\n'));
  return q;
}
std::string ToCrLf(QString q) {
  q.replace(QChar(0x2029), QChar('\n'));  // paragraph separators of selections
  q.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  return S(q);
}

bool Loading(const TComponent* c) {
  return c->ComponentState().Contains(csLoading) || c->ComponentState().Contains(csReading);
}

// A canvas to measure text on outside painting (at the screen's resolution).
TCanvas* MeasureCanvas() {
  static TBitmap bitmap;
  if (bitmap.GetWidth() == 0) bitmap.SetSize(1, 1);
  return bitmap.GetCanvas();
}

Cardinal AlignmentFlag(TAlignment a) {
  return a == taRightJustify ? DT_RIGHT : a == taCenter ? DT_CENTER : DT_LEFT;
}

// Sorted position for `s`: after the lines that sort before it or equal it.
Integer SortedPosition(const TStrings& list, const std::string& s) {
  Integer i = list.GetCount();
  while (i > 0 && list.CompareStrings(list.Get(i - 1), s) > 0) --i;
  return i;
}

// ---- widgets ---------------------------------------------------------------------------

class CaseValidator : public QValidator {
 public:
  CaseValidator(TEditCharCase mode, QObject* parent) : QValidator(parent), mode_(mode) {}
  State validate(QString& input, int&) const override {
    if (mode_ == ecUpperCase) input = input.toUpper();
    else if (mode_ == ecLowerCase) input = input.toLower();
    return Acceptable;
  }

 private:
  TEditCharCase mode_;
};

class EditWidget : public QLineEdit {
 public:
  explicit EditWidget(TCustomEdit* owner) : owner_(owner) {}

 protected:
  // AutoSelect: the whole text is selected when the focus arrives other
  // than by a mouse click.
  void focusInEvent(QFocusEvent* e) override {
    QLineEdit::focusInEvent(e);
    const Qt::FocusReason r = e->reason();
    if (owner_->GetAutoSelect()) {
      if (r != Qt::MouseFocusReason && r != Qt::PopupFocusReason) selectAll();
    } else if (r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::ShortcutFocusReason) {
      deselect();
    }
  }

 private:
  TCustomEdit* owner_;
};

class MemoWidget : public QPlainTextEdit {
 public:
  explicit MemoWidget(TCustomMemo* owner) : owner_(owner) {}

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if (enter && !owner_->GetWantReturns() && !(e->modifiers() & Qt::ControlModifier)) {
      e->ignore();  // the form's Default button takes it
      return;
    }
    if (enter && (e->modifiers() & Qt::ControlModifier)) {
      QKeyEvent plain(e->type(), e->key(), e->modifiers() & ~Qt::ControlModifier, e->text());
      if (Room() > 0 || textCursor().hasSelection()) QPlainTextEdit::keyPressEvent(&plain);
      return;
    }
    if (!e->text().isEmpty() && e->text().at(0).isPrint() && Room() <= 0 && !textCursor().hasSelection()) {
      e->accept();
      return;
    }
    QPlainTextEdit::keyPressEvent(e);
  }
  void insertFromMimeData(const QMimeData* source) override {
    if (owner_->GetMaxLength() <= 0 || !source->hasText()) {
      QPlainTextEdit::insertFromMimeData(source);
      return;
    }
    const int room = Room() + static_cast<int>(textCursor().selectedText().size());
    if (room > 0) textCursor().insertText(source->text().left(room));
  }

 private:
  // Characters that may still be typed under MaxLength (INT_MAX without one).
  int Room() const {
    if (owner_->GetMaxLength() <= 0) return INT_MAX;
    return owner_->GetMaxLength() - (document()->characterCount() - 1);
  }
  TCustomMemo* owner_;
};

// A check box whose state the control moves on (unchecked, grayed, checked).
class CheckWidget : public QCheckBox {
 protected:
  void nextCheckState() override {}
};

// A radio button that only its control checks and unchecks.
class RadioWidget : public QRadioButton {
 public:
  RadioWidget() { setAutoExclusive(false); }

 protected:
  void nextCheckState() override {}
};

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
    const QRect frame = rect().adjusted(0, fm.height() / 2, -1, -1);
    p.setPen(pal.color(QPalette::Mid));
    p.drawRect(frame.adjusted(0, 0, -1, -1));
    p.setPen(pal.color(QPalette::Light));
    p.drawRect(frame.adjusted(1, 1, 0, 0));
    const QString text = title();
    if (text.isEmpty()) return;
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic | Qt::TextSingleLine;
    const QRect caption = fm.boundingRect(QRect(8, 0, width(), fm.height()), flags, text);
    p.fillRect(caption, pal.color(QPalette::Window));
    p.setPen(pal.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    p.drawText(caption, flags, text);
  }
};

class ComboWidget : public QComboBox {
 public:
  explicit ComboWidget(TCustomComboBox* owner) : owner_(owner) {}
  void showPopup() override {
    owner_->DroppingDown();
    QComboBox::showPopup();
  }

 private:
  TCustomComboBox* owner_;
};

// Enter and Escape that no control used reach the form's window: Enter
// clicks the focused button, else the Default button; Escape the Cancel
// button (the first that can take the focus).
class DialogKeyFilter : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    auto* window = qobject_cast<QWidget*>(watched);
    if (!window || !window->isWindow()) return false;
    auto* form = dynamic_cast<TCustomForm*>(ControlOfWidget(window));
    if (!form) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (!enter && key->key() != Qt::Key_Escape) return false;
    TButton* button = nullptr;
    if (enter) {
      for (QWidget* f = QApplication::focusWidget(); f && !button; f = f->parentWidget()) {
        TControl* c = ControlOfWidget(f);
        if (c) {
          button = dynamic_cast<TButton*>(c);
          break;
        }
      }
    }
    if (!button) button = Find(form, enter);
    if (!button || !button->CanFocus()) return false;
    RunHandler([button] { button->Click(); });
    return true;
  }

 private:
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

void InstallDialogKeys() {
  static const bool installed = [] {
    qApp->installEventFilter(new DialogKeyFilter(qApp));  // lives with the application
    return true;
  }();
  (void)installed;
}

// Item objects ride along in the items' user data.
QVariant ObjectData(void* object) { return QVariant::fromValue(reinterpret_cast<quintptr>(object)); }
void* DataObject(const QVariant& v) { return reinterpret_cast<void*>(v.value<quintptr>()); }

}  // namespace

// ---- graphic controls ------------------------------------------------------------------

void StackGraphicControl(TControl* control) {
  QWidget* w = control ? control->Impl()->Widget() : nullptr;
  QWidget* container = w ? w->parentWidget() : nullptr;
  if (!container) return;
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
  label->setTextFormat(Qt::PlainText);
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
  if (focusControl_) focusControl_->RemoveFreeNotification(this);
  focusControl_ = v;
  if (v) v->FreeNotification(this);
  if (auto* label = qobject_cast<QLabel*>(Impl()->Widget())) label->setBuddy(v ? v->Impl()->Widget() : nullptr);
}

void TCustomLabel::Notification(TComponent* component, TOperation operation) {
  TGraphicControl::Notification(component, operation);
  if (operation == opRemove && component == focusControl_) {
    focusControl_ = nullptr;
    if (auto* label = qobject_cast<QLabel*>(Impl()->Widget())) label->setBuddy(nullptr);
  }
}

void TCustomLabel::SetParent(TWinControl* parent) {
  TGraphicControl::SetParent(parent);
  StackGraphicControl(this);
}

void TCustomLabel::Loaded() {
  TGraphicControl::Loaded();
  AdjustBounds();
}

void TCustomLabel::UpdateWidgetText() {
  auto* label = qobject_cast<QLabel*>(Impl()->Widget());
  if (!label) return;
  QString text = Q(GetText());
  if (!showAccelChar_) text.replace(QStringLiteral("&"), QStringLiteral("&&"));
  label->setText(text);
}

void TCustomLabel::TextChanged() {
  UpdateWidgetText();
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
  if ((flags & DT_CALCRECT) && (text.empty() || (showAccel && text == "&"))) text += ' ';
  if (!showAccel) flags |= DT_NOPREFIX;
  canvas->DrawText(text, r, flags);
}

}  // namespace

void TCustomLabel::AdjustBounds() {
  if (!autoSize_ || Loading(this)) return;
  TCanvas* canvas = MeasureCanvas();
  canvas->GetFont()->Assign(GetFont());
  TRect r = ClientRect();
  DrawLabelText(canvas, GetText(), r, DT_EXPANDTABS | DT_CALCRECT | (wordWrap_ ? DT_WORDBREAK : 0), showAccelChar_);
  Integer x = GetLeft();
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
    TRect calc = r;
    DrawLabelText(canvas, GetText(), calc, flags | DT_CALCRECT, showAccelChar_);
    const Integer dy = layout_ == tlBottom ? GetHeight() - calc.Bottom : (GetHeight() - calc.Bottom) / 2;
    OffsetRect(r, 0, dy);
  }
  DrawLabelText(canvas, GetText(), r, flags, showAccelChar_);
}

// ---- TCustomEdit ----------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TCustomEdit, TWinControl, nullptr)
FOLIAN_IMPLEMENT_CLASS(TEdit, TCustomEdit, [](TClassBuilder<TEdit>& b) {
  b.Property("AutoSelect", &TEdit::GetAutoSelect, &TEdit::SetAutoSelect).Default(1);
  b.Property("AutoSize", &TEdit::GetAutoSize, &TEdit::SetAutoSize).Default(1);
  b.Property("BorderStyle", &TEdit::GetBorderStyle, &TEdit::SetBorderStyle).Default(bsSingle);
  b.Property("CharCase", &TEdit::GetCharCase, &TEdit::SetCharCase).Default(ecNormal);
  b.Property("Color", &TEdit::GetColor, &TEdit::SetColor)
      .Type(ColorTypeInfo()).Default(clWindow).Stored(&TCustomEdit::IsColorStored);
  b.Property("MaxLength", &TEdit::GetMaxLength, &TEdit::SetMaxLength).Default(0);
  b.Property("PasswordChar", &TEdit::GetPasswordChar, &TEdit::SetPasswordChar).Default(0);
  b.Property("ReadOnly", &TEdit::GetReadOnly, &TEdit::SetReadOnly).Default(0);
  b.Property("TabStop", &TEdit::GetTabStop, &TEdit::SetTabStop).Default(1);
  b.Property("Text", &TEdit::GetText, &TEdit::SetText);
  b.Property("OnChange", &TEdit::GetOnChange, &TEdit::SetOnChange);
})

TCustomEdit::TCustomEdit(TComponent* owner) : TWinControl(owner) {}

TCustomEdit::~TCustomEdit() = default;

std::string TCustomEdit::GetText() const {
  QWidget* w = Impl()->Widget();
  if (auto* e = qobject_cast<QLineEdit*>(w)) return S(e->text());
  if (auto* m = qobject_cast<QPlainTextEdit*>(w)) return ToCrLf(m->toPlainText());
  return TWinControl::GetText();
}

void TCustomEdit::SetText(const std::string& v) {
  QWidget* w = Impl()->Widget();
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    QString s = Q(v);
    if (charCase_ == ecUpperCase) s = s.toUpper();
    else if (charCase_ == ecLowerCase) s = s.toLower();
    if (e->text() != s) {
      // OnChange runs here, not from the widget's signal, so an exception
      // it raises reaches the code that set the text.
      settingText_ = true;
      e->setText(s);
      settingText_ = false;
      // Text set by the program leaves the caret at the start, so a long
      // text shows its beginning.
      e->setCursorPosition(0);
      if (!Loading(this)) Change();
    }
  } else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
    const QString s = FromCrLf(v);
    if (m->toPlainText() != s) {
      settingText_ = true;
      m->setPlainText(s);
      settingText_ = false;
      if (!Loading(this)) Change();
    }
  } else {
    TWinControl::SetText(v);
  }
}

void TCustomEdit::TextChangedInWidget() {
  if (Loading(this) || settingText_) return;
  RunHandler([this] { Change(); });
}

void TCustomEdit::Change() {
  if (onChange_) onChange_(this);
}

void TCustomEdit::SetReadOnly(bool v) {
  readOnly_ = v;
  QWidget* w = Impl()->Widget();
  if (auto* e = qobject_cast<QLineEdit*>(w)) e->setReadOnly(v);
  else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) m->setReadOnly(v);
}

void TCustomEdit::SetMaxLength(Integer v) {
  maxLength_ = std::max<Integer>(v, 0);
  if (auto* e = qobject_cast<QLineEdit*>(Impl()->Widget())) e->setMaxLength(maxLength_ > 0 ? maxLength_ : INT_MAX);
}

void TCustomEdit::SetCharCase(TEditCharCase v) {
  charCase_ = v;
  if (auto* e = qobject_cast<QLineEdit*>(Impl()->Widget())) {
    delete e->validator();
    e->setValidator(v == ecNormal ? nullptr : new CaseValidator(v, e));
    SetText(GetText());  // converts the text there is
  }
}

void TCustomEdit::SetPasswordChar(char v) {
  passwordChar_ = v;
  if (auto* e = qobject_cast<QLineEdit*>(Impl()->Widget()))
    e->setEchoMode(v ? QLineEdit::Password : QLineEdit::Normal);
}

void TCustomEdit::SetBorderStyle(TBorderStyle v) {
  borderStyle_ = v;
  QWidget* w = Impl()->Widget();
  if (auto* e = qobject_cast<QLineEdit*>(w)) e->setFrame(v != bsNone);
  else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) m->setFrameShape(v == bsNone ? QFrame::NoFrame : QFrame::StyledPanel);
}

void TCustomEdit::SelectAll() {
  QWidget* w = Impl()->Widget();
  if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
  else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) m->selectAll();
}

void TCustomEdit::Clear() { SetText(std::string()); }

Integer TCustomEdit::GetSelStart() const {
  QWidget* w = Impl()->Widget();
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
  if (auto* m = qobject_cast<QPlainTextEdit*>(w)) return m->textCursor().selectionStart();
  return 0;
}

void TCustomEdit::SetSelStart(Integer v) {
  QWidget* w = Impl()->Widget();
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    e->setCursorPosition(std::clamp<Integer>(v, 0, static_cast<Integer>(e->text().size())));
  } else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
    QTextCursor c = m->textCursor();
    c.setPosition(std::clamp<Integer>(v, 0, m->document()->characterCount() - 1));
    m->setTextCursor(c);
  }
}

Integer TCustomEdit::GetSelLength() const {
  QWidget* w = Impl()->Widget();
  if (auto* e = qobject_cast<QLineEdit*>(w)) return static_cast<Integer>(e->selectedText().size());
  if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
    const QTextCursor c = m->textCursor();
    return c.selectionEnd() - c.selectionStart();
  }
  return 0;
}

void TCustomEdit::SetSelLength(Integer v) {
  const Integer start = GetSelStart();
  QWidget* w = Impl()->Widget();
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    const Integer len = static_cast<Integer>(e->text().size());
    e->setSelection(start, std::clamp<Integer>(v, 0, len - start));
  } else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
    const Integer end = m->document()->characterCount() - 1;
    QTextCursor c = m->textCursor();
    c.setPosition(start);
    c.setPosition(std::clamp<Integer>(start + std::max<Integer>(v, 0), start, end), QTextCursor::KeepAnchor);
    m->setTextCursor(c);
  }
}

std::string TCustomEdit::GetSelText() const {
  QWidget* w = Impl()->Widget();
  if (auto* e = qobject_cast<QLineEdit*>(w)) return S(e->selectedText());
  if (auto* m = qobject_cast<QPlainTextEdit*>(w)) return ToCrLf(m->textCursor().selectedText());
  return std::string();
}

void TCustomEdit::SetSelText(const std::string& v) {
  QWidget* w = Impl()->Widget();
  if (auto* e = qobject_cast<QLineEdit*>(w)) e->insert(Q(v));
  else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) m->textCursor().insertText(FromCrLf(v));
}

TEdit::TEdit(TComponent* owner) : TCustomEdit(owner) {
  auto* edit = new EditWidget(this);
  edit->setMaxLength(INT_MAX);
  Impl()->Attach(edit);
  QObject::connect(edit, &QLineEdit::textChanged, edit, [this] { TextChangedInWidget(); });
  SetBounds(0, 0, 121, 21);
  SetTabStop(true);
}

// ---- TCustomMemo -----------------------------------------------------------------------------

// A memo's lines, read from and written to its widget.
class TMemoStrings : public TStrings {
  FOLIAN_CLASS(TMemoStrings, TStrings)

 public:
  explicit TMemoStrings(TCustomMemo* memo) : memo_(memo) {}

  Integer GetCount() const override {
    const QTextDocument* doc = Doc();
    Integer n = doc->blockCount();
    if (doc->lastBlock().text().isEmpty()) --n;  // the empty line after a final break
    return n;
  }
  std::string Get(Integer index) const override {
    Check(index, GetCount());
    return S(Doc()->findBlockByNumber(index).text());
  }
  void Put(Integer index, const std::string& s) override {
    Check(index, GetCount());
    const QTextBlock b = Doc()->findBlockByNumber(index);
    QTextCursor c(Doc());
    c.setPosition(b.position());
    c.setPosition(b.position() + b.length() - 1, QTextCursor::KeepAnchor);
    c.insertText(FromCrLf(s));
  }
  void Insert(Integer index, const std::string& s) override {
    Check(index, GetCount() + 1);
    QTextDocument* doc = Doc();
    QTextCursor c(doc);
    if (index < doc->blockCount()) {
      c.setPosition(doc->findBlockByNumber(index).position());
      c.insertText(FromCrLf(s) + QChar('\n'));
    } else {
      c.movePosition(QTextCursor::End);
      c.insertText(QChar('\n') + FromCrLf(s));
    }
  }
  void Delete(Integer index) override {
    Check(index, GetCount());
    const QTextBlock b = Doc()->findBlockByNumber(index);
    QTextCursor c(Doc());
    c.setPosition(b.position());
    if (b.next().isValid()) c.setPosition(b.next().position(), QTextCursor::KeepAnchor);
    else c.setPosition(b.position() + b.length() - 1, QTextCursor::KeepAnchor);
    c.removeSelectedText();
  }
  void Clear() override {
    if (auto* m = Edit(); m && !m->document()->isEmpty()) m->clear();
  }

 private:
  static void Check(Integer index, Integer limit) {
    if (index < 0 || index >= limit) IndexError(index);
  }
  QPlainTextEdit* Edit() const { return qobject_cast<QPlainTextEdit*>(memo_->Impl()->Widget()); }
  QTextDocument* Doc() const { return Edit()->document(); }
  TCustomMemo* memo_;
};

FOLIAN_IMPLEMENT_CLASS(TMemoStrings, TStrings, nullptr)
FOLIAN_IMPLEMENT_CLASS(TCustomMemo, TCustomEdit, nullptr)
FOLIAN_IMPLEMENT_CLASS(TMemo, TCustomMemo, [](TClassBuilder<TMemo>& b) {
  b.Property("Alignment", &TMemo::GetAlignment, &TMemo::SetAlignment).Default(taLeftJustify);
  b.Property("BorderStyle", &TMemo::GetBorderStyle, &TMemo::SetBorderStyle).Default(bsSingle);
  b.Property("Color", &TMemo::GetColor, &TMemo::SetColor)
      .Type(ColorTypeInfo()).Default(clWindow).Stored(&TCustomEdit::IsColorStored);
  b.Property("Lines", &TMemo::GetLines, &TMemo::SetLines);
  b.Property("MaxLength", &TMemo::GetMaxLength, &TMemo::SetMaxLength).Default(0);
  b.Property("ReadOnly", &TMemo::GetReadOnly, &TMemo::SetReadOnly).Default(0);
  b.Property("ScrollBars", &TMemo::GetScrollBars, &TMemo::SetScrollBars).Default(ssNone);
  b.Property("TabStop", &TMemo::GetTabStop, &TMemo::SetTabStop).Default(1);
  b.Property("WantReturns", &TMemo::GetWantReturns, &TMemo::SetWantReturns).Default(1);
  b.Property("WantTabs", &TMemo::GetWantTabs, &TMemo::SetWantTabs).Default(0);
  b.Property("WordWrap", &TMemo::GetWordWrap, &TMemo::SetWordWrap).Default(1);
  b.Property("OnChange", &TMemo::GetOnChange, &TMemo::SetOnChange);
})

TCustomMemo::TCustomMemo(TComponent* owner) : TCustomEdit(owner) {
  auto* memo = new MemoWidget(this);
  memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  memo->setTabChangesFocus(true);
  memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Impl()->Attach(memo);
  QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [this] { TextChangedInWidget(); });
  lines_ = std::make_unique<TMemoStrings>(this);
  SetBounds(0, 0, 185, 89);
  SetTabStop(true);
}

TCustomMemo::~TCustomMemo() = default;

void TCustomMemo::SetAlignment(TAlignment v) {
  alignment_ = v;
  if (auto* m = qobject_cast<QPlainTextEdit*>(Impl()->Widget())) {
    QTextOption option = m->document()->defaultTextOption();
    option.setAlignment(v == taRightJustify ? Qt::AlignRight : v == taCenter ? Qt::AlignHCenter : Qt::AlignLeft);
    m->document()->setDefaultTextOption(option);
  }
}

void TCustomMemo::SetScrollBars(TScrollStyle v) {
  scrollBars_ = v;
  if (auto* m = qobject_cast<QPlainTextEdit*>(Impl()->Widget())) {
    const bool h = v == ssHorizontal || v == ssBoth, vert = v == ssVertical || v == ssBoth;
    m->setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    m->setVerticalScrollBarPolicy(vert ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  }
}

void TCustomMemo::SetWordWrap(bool v) {
  wordWrap_ = v;
  if (auto* m = qobject_cast<QPlainTextEdit*>(Impl()->Widget()))
    m->setLineWrapMode(v ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void TCustomMemo::SetWantTabs(bool v) {
  wantTabs_ = v;
  if (auto* m = qobject_cast<QPlainTextEdit*>(Impl()->Widget())) m->setTabChangesFocus(!v);
}

// ---- buttons ---------------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TButtonControl, TWinControl, nullptr)

TButtonControl::TButtonControl(TComponent* owner) : TWinControl(owner) {}

void TButtonControl::TextChanged() {
  if (auto* b = qobject_cast<QAbstractButton*>(Impl()->Widget())) b->setText(Q(GetText()));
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
  button->setAutoDefault(false);
  Impl()->Attach(button);
  Impl()->NativeClicks = true;
  QObject::connect(button, &QAbstractButton::clicked, button, [this] { RunHandler([this] { Click(); }); });
  SetColor(clBtnFace);
  SetBounds(0, 0, 75, 25);
  SetTabStop(true);
  InstallDialogKeys();
}

void TButton::SetDefault(bool v) {
  default_ = v;
  if (auto* b = qobject_cast<QPushButton*>(Impl()->Widget())) b->setDefault(v);
}

void TButton::Click() {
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
  if (v == state_) return;
  state_ = v;
  if (auto* box = qobject_cast<QCheckBox*>(Impl()->Widget()))
    box->setCheckState(v == cbChecked ? Qt::Checked : v == cbGrayed ? Qt::PartiallyChecked : Qt::Unchecked);
  if (!Loading(this)) Click();
}

void TCustomCheckBox::Toggle() {
  switch (state_) {
    case cbUnchecked: SetState(allowGrayed_ ? cbGrayed : cbChecked); break;
    case cbChecked: SetState(cbUnchecked); break;
    case cbGrayed: SetState(cbChecked); break;
  }
}

void TCustomCheckBox::SetAlignment(TAlignment v) {
  alignment_ = v;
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
  QObject::connect(radio, &QAbstractButton::clicked, radio, [this] { RunHandler([this] { SetChecked(true); }); });
  SetParentColor(true);
  SetBounds(0, 0, 113, 17);
}

void TRadioButton::SetChecked(bool v) {
  if (v == checked_) return;
  checked_ = v;
  SetTabStop(v);
  if (auto* radio = qobject_cast<QRadioButton*>(Impl()->Widget())) radio->setChecked(v);
  if (!v) return;
  if (TWinControl* parent = GetParent()) {
    for (Integer i = 0; i < parent->ControlCount(); ++i)
      if (auto* sibling = dynamic_cast<TRadioButton*>(parent->Controls(i)); sibling && sibling != this)
        sibling->SetChecked(false);
  }
  if (!Loading(this)) Click();
}

void TRadioButton::SetAlignment(TAlignment v) {
  alignment_ = v;
  if (QWidget* w = Impl()->Widget()) w->setLayoutDirection(v == taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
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
  box->setAutoFillBackground(true);
  Impl()->Attach(box);
  SetParentColor(true);
  SetBounds(0, 0, 185, 105);
}

void TCustomGroupBox::TextChanged() {
  if (auto* box = qobject_cast<QGroupBox*>(Impl()->Widget())) box->setTitle(Q(GetText()));
}

// ---- TCustomComboBox -------------------------------------------------------------------------------

// A combo box's items, kept in its widget. Inserting and deleting keep the
// chosen item (deleting it leaves none chosen) and a typed text.
class TComboBoxStrings : public TStrings {
  FOLIAN_CLASS(TComboBoxStrings, TStrings)

 public:
  explicit TComboBoxStrings(TCustomComboBox* combo) : combo_(combo) {}

  Integer GetCount() const override { return Box()->count(); }
  std::string Get(Integer index) const override {
    Check(index, GetCount());
    return S(Box()->itemText(index));
  }
  void Put(Integer index, const std::string& s) override {
    Check(index, GetCount());
    Box()->setItemText(index, Q(s));
  }
  void* GetObject(Integer index) const override {
    Check(index, GetCount());
    return DataObject(Box()->itemData(index));
  }
  void PutObject(Integer index, void* object) override {
    Check(index, GetCount());
    Box()->setItemData(index, ObjectData(object));
  }
  void Insert(Integer index, const std::string& s) override { InsertObject(index, s, nullptr); }
  void InsertObject(Integer index, const std::string& s, void* object) override {
    Check(index, GetCount() + 1);
    QComboBox* box = Box();
    const int before = box->currentIndex();
    const QString text = box->currentText();
    box->insertItem(index, Q(s), ObjectData(object));
    Restore(before < 0 ? -1 : (index <= before ? before + 1 : before), text);
  }
  Integer Add(const std::string& s) override { return AddObject(s, nullptr); }
  Integer AddObject(const std::string& s, void* object) override {
    const Integer index = combo_->GetSorted() ? SortedPosition(*this, s) : GetCount();
    InsertObject(index, s, object);
    return index;
  }
  void Delete(Integer index) override {
    Check(index, GetCount());
    QComboBox* box = Box();
    const int before = box->currentIndex();
    const QString text = box->currentText();
    box->removeItem(index);
    Restore(index == before ? -1 : (index < before ? before - 1 : before), text);
  }
  void Clear() override { Box()->clear(); }

 private:
  static void Check(Integer index, Integer limit) {
    if (index < 0 || index >= limit) IndexError(index);
  }
  QComboBox* Box() const { return qobject_cast<QComboBox*>(combo_->Impl()->Widget()); }
  // The widget moves its current item on its own when items come and go.
  void Restore(int index, const QString& text) {
    QComboBox* box = Box();
    if (box->currentIndex() != index) box->setCurrentIndex(index);
    if (box->isEditable() && box->currentText() != text) box->setEditText(text);
  }
  TCustomComboBox* combo_;
};

FOLIAN_IMPLEMENT_CLASS(TComboBoxStrings, TStrings, nullptr)
FOLIAN_IMPLEMENT_CLASS(TCustomComboBox, TWinControl, nullptr)
FOLIAN_IMPLEMENT_CLASS(TComboBox, TCustomComboBox, [](TClassBuilder<TComboBox>& b) {
  b.Property("Style", &TComboBox::GetStyle, &TComboBox::SetStyle).Default(csDropDown);
  b.Property("Color", &TComboBox::GetColor, &TComboBox::SetColor)
      .Type(ColorTypeInfo()).Default(clWindow).Stored(&TCustomComboBox::IsColorStored);
  b.Property("DropDownCount", &TComboBox::GetDropDownCount, &TComboBox::SetDropDownCount).Default(8);
  b.Property("ItemHeight", &TComboBox::GetItemHeight, &TComboBox::SetItemHeight).Default(16);
  b.Property("ItemIndex", &TComboBox::GetItemIndex, &TComboBox::SetItemIndex).Default(-1);
  b.Property("MaxLength", &TComboBox::GetMaxLength, &TComboBox::SetMaxLength).Default(0);
  b.Property("Sorted", &TComboBox::GetSorted, &TComboBox::SetSorted).Default(0);
  b.Property("TabStop", &TComboBox::GetTabStop, &TComboBox::SetTabStop).Default(1);
  b.Property("Text", &TComboBox::GetText, &TComboBox::SetText);
  b.Property("OnChange", &TComboBox::GetOnChange, &TComboBox::SetOnChange);
  b.Property("OnDropDown", &TComboBox::GetOnDropDown, &TComboBox::SetOnDropDown);
  b.Property("OnSelect", &TComboBox::GetOnSelect, &TComboBox::SetOnSelect);
  b.Property("Items", &TComboBox::GetItems, &TComboBox::SetItems);
})

TCustomComboBox::TCustomComboBox(TComponent* owner) : TWinControl(owner) {
  auto* box = new ComboWidget(this);
  box->setInsertPolicy(QComboBox::NoInsert);
  box->setMaxVisibleItems(dropDownCount_);
  Impl()->Attach(box);
  Impl()->NativeClicks = true;
  QObject::connect(box, &QComboBox::activated, box, [this] { RunHandler([this] { UserChoseItem(); }); });
  items_ = std::make_unique<TComboBoxStrings>(this);
  style_ = csDropDownList;
  SetStyle(csDropDown);
  SetBounds(0, 0, 145, 21);
  SetTabStop(true);
}

TCustomComboBox::~TCustomComboBox() = default;

void TCustomComboBox::SetStyle(TComboBoxStyle v) {
  if (v == style_) return;
  style_ = v;
  auto* box = qobject_cast<QComboBox*>(Impl()->Widget());
  const bool editable = v == csDropDown || v == csSimple;
  if (!box || box->isEditable() == editable) return;
  box->setEditable(editable);
  if (QLineEdit* edit = box->lineEdit()) {
    edit->setMaxLength(maxLength_ > 0 ? maxLength_ : INT_MAX);
    QObject::connect(edit, &QLineEdit::textEdited, edit, [this] { RunHandler([this] { UserEditedText(); }); });
  }
}

namespace {

// The item showing `text` (ignoring case), the current one first; -1 if none.
int ItemOfText(const QComboBox* box, const QString& text) {
  const int current = box->currentIndex();
  if (current >= 0 && box->itemText(current).compare(text, Qt::CaseInsensitive) == 0) return current;
  for (int i = 0; i < box->count(); ++i)
    if (box->itemText(i).compare(text, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

}  // namespace

Integer TCustomComboBox::GetItemIndex() const {
  auto* box = qobject_cast<QComboBox*>(Impl()->Widget());
  if (!box) return -1;
  // With a text field the chosen item is the one the text shows.
  return box->isEditable() ? ItemOfText(box, box->currentText()) : box->currentIndex();
}

void TCustomComboBox::SetItemIndex(Integer v) {
  if (Loading(this)) {
    pendingIndex_ = v;
    return;
  }
  auto* box = qobject_cast<QComboBox*>(Impl()->Widget());
  if (!box) return;
  if (v < 0 || v >= box->count()) v = -1;
  box->setCurrentIndex(v);
  if (box->isEditable()) box->setEditText(v >= 0 ? box->itemText(v) : QString());
}

std::string TCustomComboBox::GetText() const {
  auto* box = qobject_cast<QComboBox*>(Impl()->Widget());
  return box ? S(box->currentText()) : std::string();
}

void TCustomComboBox::SetText(const std::string& v) {
  auto* box = qobject_cast<QComboBox*>(Impl()->Widget());
  if (!box) return;
  const QString text = Q(v);
  const int item = ItemOfText(box, text);
  if (box->isEditable()) {
    // The list's current item follows the text, so that the arrow keys
    // step on from it.
    if (box->currentIndex() != item) box->setCurrentIndex(item);
    if (box->currentText() != text) box->setEditText(text);
  } else if (item >= 0) {
    box->setCurrentIndex(item);
  }
}

void TCustomComboBox::SetDropDownCount(Integer v) {
  dropDownCount_ = v;
  if (auto* box = qobject_cast<QComboBox*>(Impl()->Widget())) box->setMaxVisibleItems(std::max<Integer>(v, 1));
}

void TCustomComboBox::SetMaxLength(Integer v) {
  maxLength_ = std::max<Integer>(v, 0);
  if (auto* box = qobject_cast<QComboBox*>(Impl()->Widget()); box && box->lineEdit())
    box->lineEdit()->setMaxLength(maxLength_ > 0 ? maxLength_ : INT_MAX);
}

void TCustomComboBox::SetSorted(bool v) {
  if (v == sorted_) return;
  sorted_ = v;
  auto* box = qobject_cast<QComboBox*>(Impl()->Widget());
  if (!v || !box || box->count() < 2) return;
  // Sort the items there are, keeping the chosen one chosen.
  struct Item {
    QString text;
    QVariant data;
    bool current;
  };
  std::vector<Item> items;
  for (int i = 0; i < box->count(); ++i) items.push_back({box->itemText(i), box->itemData(i), i == box->currentIndex()});
  std::stable_sort(items.begin(), items.end(), [this](const Item& a, const Item& b) {
    return items_->CompareStrings(S(a.text), S(b.text)) < 0;
  });
  const QString text = box->currentText();
  int current = -1;
  for (int i = 0; i < box->count(); ++i) {
    box->setItemText(i, items[static_cast<size_t>(i)].text);
    box->setItemData(i, items[static_cast<size_t>(i)].data);
    if (items[static_cast<size_t>(i)].current) current = i;
  }
  box->setCurrentIndex(current);
  if (box->isEditable()) box->setEditText(text);
}

void TCustomComboBox::Loaded() {
  TWinControl::Loaded();
  if (pendingIndex_ >= 0) SetItemIndex(pendingIndex_);
  pendingIndex_ = -1;
}

void TCustomComboBox::UserChoseItem() {
  Click();
  Select();
}

void TCustomComboBox::UserEditedText() { Change(); }

void TCustomComboBox::DroppingDown() {
  RunHandler([this] { DropDown(); });
}

void TCustomComboBox::Change() {
  if (onChange_) onChange_(this);
}

void TCustomComboBox::Select() {
  if (onSelect_) onSelect_(this);
  else Change();
}

void TCustomComboBox::DropDown() {
  if (onDropDown_) onDropDown_(this);
}

// ---- TCustomListBox ------------------------------------------------------------------------------

// A list box's items, kept in its widget; changing them runs no handler.
class TListBoxStrings : public TStrings {
  FOLIAN_CLASS(TListBoxStrings, TStrings)

 public:
  explicit TListBoxStrings(TCustomListBox* list) : list_(list) {}

  Integer GetCount() const override { return List()->count(); }
  std::string Get(Integer index) const override { return S(Item(index)->text()); }
  void Put(Integer index, const std::string& s) override { Item(index)->setText(Q(s)); }
  void* GetObject(Integer index) const override { return DataObject(Item(index)->data(Qt::UserRole)); }
  void PutObject(Integer index, void* object) override { Item(index)->setData(Qt::UserRole, ObjectData(object)); }
  void Insert(Integer index, const std::string& s) override { InsertObject(index, s, nullptr); }
  void InsertObject(Integer index, const std::string& s, void* object) override {
    if (index < 0 || index > GetCount()) IndexError(index);
    auto* item = new QListWidgetItem(Q(s));
    item->setData(Qt::UserRole, ObjectData(object));
    Quiet quiet(list_);
    List()->insertItem(index, item);  // the list takes the item
  }
  Integer Add(const std::string& s) override { return AddObject(s, nullptr); }
  Integer AddObject(const std::string& s, void* object) override {
    const Integer index = list_->GetSorted() ? SortedPosition(*this, s) : GetCount();
    InsertObject(index, s, object);
    return index;
  }
  void Delete(Integer index) override {
    const bool wasSelected = Item(index)->isSelected();
    Quiet quiet(list_);
    delete List()->takeItem(index);
    // The widget selects a neighbour; the list box is left without a selection.
    if (wasSelected && !list_->GetMultiSelect()) List()->clearSelection();
  }
  void Clear() override {
    Quiet quiet(list_);
    List()->clear();
  }

 protected:
  void SetUpdateState(bool updating) override { List()->setUpdatesEnabled(!updating); }

 private:
  struct Quiet {
    explicit Quiet(TCustomListBox* l) : list(l) { ++list->quiet_; }
    ~Quiet() { --list->quiet_; }
    TCustomListBox* list;
  };
  QListWidget* List() const { return qobject_cast<QListWidget*>(list_->Impl()->Widget()); }
  QListWidgetItem* Item(Integer index) const {
    if (index < 0 || index >= GetCount()) IndexError(index);
    return List()->item(index);
  }
  TCustomListBox* list_;
};

FOLIAN_IMPLEMENT_CLASS(TListBoxStrings, TStrings, nullptr)
FOLIAN_IMPLEMENT_CLASS(TCustomListBox, TWinControl, nullptr)
FOLIAN_IMPLEMENT_CLASS(TListBox, TCustomListBox, [](TClassBuilder<TListBox>& b) {
  b.Property("BorderStyle", &TListBox::GetBorderStyle, &TListBox::SetBorderStyle).Default(bsSingle);
  b.Property("Color", &TListBox::GetColor, &TListBox::SetColor)
      .Type(ColorTypeInfo()).Default(clWindow).Stored(&TCustomListBox::IsColorStored);
  b.Property("ItemHeight", &TListBox::GetItemHeight, &TListBox::SetItemHeight).Default(16);
  b.Property("ItemIndex", &TListBox::GetItemIndex, &TListBox::SetItemIndex).Default(-1);
  b.Property("Items", &TListBox::GetItems, &TListBox::SetItems);
  b.Property("MultiSelect", &TListBox::GetMultiSelect, &TListBox::SetMultiSelect).Default(0);
  b.Property("Sorted", &TListBox::GetSorted, &TListBox::SetSorted).Default(0);
  b.Property("TabStop", &TListBox::GetTabStop, &TListBox::SetTabStop).Default(1);
})

TCustomListBox::TCustomListBox(TComponent* owner) : TWinControl(owner) {
  auto* list = new QListWidget();
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  Impl()->Attach(list);
  Impl()->NativeClicks = true;
  QObject::connect(list, &QListWidget::itemSelectionChanged, list, [this] {
    if (quiet_ == 0 && !Loading(this)) RunHandler([this] { UserChangedSelection(); });
  });
  QObject::connect(list, &QListWidget::itemDoubleClicked, list, [this] { RunHandler([this] { DblClick(); }); });
  items_ = std::make_unique<TListBoxStrings>(this);
  SetBounds(0, 0, 121, 97);
  SetTabStop(true);
}

TCustomListBox::~TCustomListBox() = default;

Integer TCustomListBox::GetItemIndex() const {
  auto* list = qobject_cast<QListWidget*>(Impl()->Widget());
  if (!list) return -1;
  if (multiSelect_) return list->currentRow();
  const QList<QListWidgetItem*> selected = list->selectedItems();
  return selected.isEmpty() ? -1 : list->row(selected.first());
}

void TCustomListBox::SetItemIndex(Integer v) {
  if (Loading(this)) {
    pendingIndex_ = v;
    return;
  }
  auto* list = qobject_cast<QListWidget*>(Impl()->Widget());
  if (!list) return;
  ++quiet_;
  if (v < 0 || v >= list->count()) {
    if (!multiSelect_) list->clearSelection();
    list->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
  } else {
    list->setCurrentRow(v, multiSelect_ ? QItemSelectionModel::NoUpdate : QItemSelectionModel::ClearAndSelect);
  }
  --quiet_;
}

void TCustomListBox::SetMultiSelect(bool v) {
  multiSelect_ = v;
  if (auto* list = qobject_cast<QListWidget*>(Impl()->Widget())) {
    ++quiet_;
    list->setSelectionMode(v ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    --quiet_;
  }
}

bool TCustomListBox::GetSelected(Integer index) const {
  auto* list = qobject_cast<QListWidget*>(Impl()->Widget());
  if (!list || index < 0 || index >= list->count()) throw EListError(Format(msg::ListIndexError, {index}));
  return list->item(index)->isSelected();
}

void TCustomListBox::SetSelected(Integer index, bool v) {
  auto* list = qobject_cast<QListWidget*>(Impl()->Widget());
  if (!list || index < 0 || index >= list->count()) throw EListError(Format(msg::ListIndexError, {index}));
  ++quiet_;
  if (multiSelect_) list->item(index)->setSelected(v);
  else if (v) list->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
  else if (list->item(index)->isSelected()) list->clearSelection();
  --quiet_;
}

Integer TCustomListBox::SelCount() const {
  auto* list = qobject_cast<QListWidget*>(Impl()->Widget());
  if (!list || !multiSelect_) return -1;
  return static_cast<Integer>(list->selectedItems().size());
}

void TCustomListBox::SetSorted(bool v) {
  if (v == sorted_) return;
  sorted_ = v;
  auto* list = qobject_cast<QListWidget*>(Impl()->Widget());
  if (!v || !list || list->count() < 2) return;
  ++quiet_;
  std::vector<QListWidgetItem*> items;
  while (list->count() > 0) items.push_back(list->takeItem(0));
  std::stable_sort(items.begin(), items.end(), [this](QListWidgetItem* a, QListWidgetItem* b) {
    return items_->CompareStrings(S(a->text()), S(b->text())) < 0;
  });
  for (QListWidgetItem* item : items) list->addItem(item);
  --quiet_;
}

void TCustomListBox::SetBorderStyle(TBorderStyle v) {
  borderStyle_ = v;
  if (auto* list = qobject_cast<QListWidget*>(Impl()->Widget()))
    list->setFrameShape(v == bsNone ? QFrame::NoFrame : QFrame::StyledPanel);
}

void TCustomListBox::Loaded() {
  TWinControl::Loaded();
  if (pendingIndex_ >= 0) SetItemIndex(pendingIndex_);
  pendingIndex_ = -1;
}

void TCustomListBox::UserChangedSelection() { Click(); }

// ---- registration ----------------------------------------------------------------------------

void RegisterStdCtrlsClasses() {
  RegisterClasses({TLabel::StaticClass(), TEdit::StaticClass(), TMemo::StaticClass(), TButton::StaticClass(),
                   TCheckBox::StaticClass(), TRadioButton::StaticClass(), TGroupBox::StaticClass(),
                   TComboBox::StaticClass(), TListBox::StaticClass()});
}

namespace {
const bool registered = (RegisterStdCtrlsClasses(), true);
}  // namespace
