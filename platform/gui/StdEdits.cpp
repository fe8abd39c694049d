// Edits and memos: TCustomEdit, TEdit, TCustomMemo, TMemo.
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QValidator>
#include <algorithm>
#include <climits>

#include "platform/core/Conversions.h"
#include "platform/gui/StdCtrls.h"
#include "platform/internal/ControlImpl.h"
#include "platform/internal/StdCtrlsPrivate.h"

namespace {

// Memo text: the widget separates lines with LF, the control's Text with CR LF.
QString FromCrLf(const std::string& s) {
  // A CR LF pair has to become one LF before lone CRs are handled, or each pair would turn into
  // two breaks. "a\r\nb\rc" ends up as "a\nb\nc".
  QString q = ToQt(s);
  q.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  q.replace(QChar('\r'), QChar('\n'));
  return q;
}
std::string ToCrLf(QString q) {
  // Selections separate lines with U+2029, which must be LF before the next step adds the CRs. The
  // input is expected to hold no CR of its own, since a CR LF would come out as CR CR LF.
  q.replace(QChar(0x2029), QChar('\n'));  // paragraph separators of selections
  q.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  return FromQt(q);
}

// Converts the case of text as it is entered. It is installed as a validator because a line edit
// takes over what validate() writes back into its input.
class CaseValidator : public QValidator {
 public:
  CaseValidator(TEditCharCase mode, QObject* parent) : QValidator(parent), mode_(mode) {}
  State validate(QString& input, int&) const override {
    if (mode_ == ecUpperCase) input = input.toUpper();
    else if (mode_ == ecLowerCase) input = input.toLower();
    // Nothing is ever rejected; the validator only rewrites, so "ab" under ecUpperCase is accepted
    // as "AB".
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
    // The base class has already handled the event here and selects everything itself on Tab,
    // Backtab and shortcut focus. That is why the branch without AutoSelect has to undo a
    // selection for just those reasons.
    const Qt::FocusReason r = e->reason();
    if (owner_->GetAutoSelect()) {
      // A click places its own caret, and focus coming back from a popup must leave the earlier
      // selection as it was.
      if (r != Qt::MouseFocusReason && r != Qt::PopupFocusReason) selectAll();
    } else if (r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::ShortcutFocusReason) {
      deselect();
    }
  }

 private:
  TCustomEdit* owner_;
};

// Adds what QPlainTextEdit lacks: a length limit on typing and pasting, and the WantReturns rule.
// Both settings are read from the owner at each event, so the setters need not pass them to the
// widget.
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
    // Ctrl+Enter inserts a break whatever WantReturns says. The widget gets a copy of the event
    // without Ctrl, so that it treats the key as a plain Enter.
    if (enter && (e->modifiers() & Qt::ControlModifier)) {
      QKeyEvent plain(e->type(), e->key(), e->modifiers() & ~Qt::ControlModifier, e->text());
      if (Room() > 0 || textCursor().hasSelection()) QPlainTextEdit::keyPressEvent(&plain);
      return;
    }
    // Only printable keys are swallowed when the memo is full. Backspace, arrows and the like
    // carry no printable text and go through, and with a selection the key replaces text instead
    // of adding to it.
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
    // The selection is about to be replaced, so its characters count as free. With MaxLength 10, 8
    // characters in the memo and 3 of them selected, 2 + 3 = 5 characters of the pasted text are
    // taken.
    const int room = Room() + static_cast<int>(textCursor().selectedText().size());
    if (room > 0) textCursor().insertText(source->text().left(room));
  }

 private:
  // Characters that may still be typed under MaxLength (INT_MAX without one).
  int Room() const {
    if (owner_->GetMaxLength() <= 0) return INT_MAX;
    // characterCount() includes the final paragraph separator, so an empty document counts 1.
    // Under MaxLength 10, "ab\ncd" counts 6 and leaves 10 - 5 = 5. The result is negative when the
    // program has set a longer text, so callers compare with 0 and do not test for equality.
    return owner_->GetMaxLength() - (document()->characterCount() - 1);
  }
  TCustomMemo* owner_;
};

}  // namespace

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
  // The constructor calls SetTabStop(true) to match this default; change the two together.
  b.Property("TabStop", &TEdit::GetTabStop, &TEdit::SetTabStop).Default(1);
  b.Property("Text", &TEdit::GetText, &TEdit::SetText);
  b.Property("OnChange", &TEdit::GetOnChange, &TEdit::SetOnChange);
})

TCustomEdit::TCustomEdit(TComponent* owner) : TWinControl(owner) {}

TCustomEdit::~TCustomEdit() = default;

// The widget holds the only copy of the text. In a memo each line break is two characters here but
// one in SelStart and SelLength: in "ab\r\ncd" the "c" has offset 4 in the text and SelStart 3.
std::string TCustomEdit::GetText() const {
  QWidget* w = Impl()->Widget();
  if (auto* e = qobject_cast<QLineEdit*>(w)) return FromQt(e->text());
  if (auto* m = qobject_cast<QPlainTextEdit*>(w)) return ToCrLf(m->toPlainText());
  return TWinControl::GetText();
}

void TCustomEdit::SetText(const std::string& v) {
  QWidget* w = Impl()->Widget();
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    // The case is converted before the comparison, so setting "abc" over "ABC" under ecUpperCase
    // is no change and runs no OnChange.
    QString s = ToQt(v);
    if (charCase_ == ecUpperCase) s = s.toUpper();
    else if (charCase_ == ecLowerCase) s = s.toLower();
    if (e->text() != s) {
      // OnChange runs here, not from the widget's signal, so an exception
      // it raises reaches the code that set the text.
      settingText_ = true;
      e->setText(s);
      // The flag is cleared before Change(), so a handler that edits the text in turn starts with
      // it off.
      settingText_ = false;
      // Text set by the program leaves the caret at the start, so a long
      // text shows its beginning.
      e->setCursorPosition(0);
      if (!Loading(this)) Change();
    }
  } else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
    // The comparison is made in the widget's LF form; the CR LF form would differ for every text
    // of several lines.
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

// Both widgets' textChanged signals arrive here. Changes made by SetText are dropped, as it calls
// Change() itself; typing, SetSelText and edits through the memo's Lines do reach the handler this
// way.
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
  // Zero means no limit, and negative values are treated as zero. A line edit would take 0
  // literally and accept nothing, so it gets INT_MAX. It also cuts text that is already too long,
  // while a memo checks the limit only on typing and pasting.
  maxLength_ = std::max<Integer>(v, 0);
  if (auto* e = qobject_cast<QLineEdit*>(Impl()->Widget())) e->setMaxLength(maxLength_ > 0 ? maxLength_ : INT_MAX);
}

void TCustomEdit::SetCharCase(TEditCharCase v) {
  charCase_ = v;
  if (auto* e = qobject_cast<QLineEdit*>(Impl()->Widget())) {
    // The line edit does not delete a validator that is replaced, so the old one would stay until
    // the widget goes. Deleting null is fine on the first call.
    delete e->validator();
    e->setValidator(v == ecNormal ? nullptr : new CaseValidator(v, e));
    // Runs OnChange if the conversion alters the text. Going back to ecNormal leaves the text as
    // it was last converted.
    SetText(GetText());  // converts the text there is
  }
}

void TCustomEdit::SetPasswordChar(char v) {
  passwordChar_ = v;
  // Any nonzero character switches masking on; the mask drawn is the one the widget's style
  // supplies.
  if (auto* e = qobject_cast<QLineEdit*>(Impl()->Widget()))
    e->setEchoMode(v ? QLineEdit::Password : QLineEdit::Normal);
}

void TCustomEdit::SetAlignment(TAlignment v) {
  alignment_ = v;
  if (auto* e = qobject_cast<QLineEdit*>(Impl()->Widget())) {
    Qt::Alignment h = v == taRightJustify ? Qt::AlignRight : v == taCenter ? Qt::AlignHCenter : Qt::AlignLeft;
    // setAlignment replaces the vertical part as well, so centring has to be given again each
    // time.
    e->setAlignment(h | Qt::AlignVCenter);
  }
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

// Going through SetText means that OnChange runs only if there was text to clear.
void TCustomEdit::Clear() { SetText(std::string()); }

Integer TCustomEdit::GetSelStart() const {
  QWidget* w = Impl()->Widget();
  // selectionStart() is -1 without a selection, so the caret position stands in for it. A text
  // cursor already returns its position in that case.
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
  if (auto* m = qobject_cast<QPlainTextEdit*>(w)) return m->textCursor().selectionStart();
  return 0;
}

// Sets the caret and drops any selection, so SelStart has to be set before SelLength. Out-of-range
// values are clamped: 99 in "abc" becomes 3.
void TCustomEdit::SetSelStart(Integer v) {
  QWidget* w = Impl()->Widget();
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    e->setCursorPosition(std::clamp<Integer>(v, 0, static_cast<Integer>(e->text().size())));
  } else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
    QTextCursor c = m->textCursor();
    c.setPosition(std::clamp<Integer>(v, 0, m->document()->characterCount() - 1));
    // textCursor() returns a copy; moving it has no effect until it is set back.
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
  // Read before the cursor is moved, since the selection grows from its present start.
  const Integer start = GetSelStart();
  QWidget* w = Impl()->Widget();
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    const Integer len = static_cast<Integer>(e->text().size());
    // The length is cut at the end of the text: in "hello" with start 3, a length of 10 selects 5
    // - 3 = 2 characters.
    e->setSelection(start, std::clamp<Integer>(v, 0, len - start));
  } else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
    const Integer end = m->document()->characterCount() - 1;
    QTextCursor c = m->textCursor();
    c.setPosition(start);
    // KeepAnchor leaves the anchor at start and moves only the caret end, which makes the
    // selection.
    c.setPosition(std::clamp<Integer>(start + std::max<Integer>(v, 0), start, end), QTextCursor::KeepAnchor);
    m->setTextCursor(c);
  }
}

std::string TCustomEdit::GetSelText() const {
  QWidget* w = Impl()->Widget();
  if (auto* e = qobject_cast<QLineEdit*>(w)) return FromQt(e->selectedText());
  if (auto* m = qobject_cast<QPlainTextEdit*>(w)) return ToCrLf(m->textCursor().selectedText());
  return std::string();
}

// Replaces the selection, or inserts at the caret if there is none. settingText_ stays off, so
// OnChange comes through TextChangedInWidget.
void TCustomEdit::SetSelText(const std::string& v) {
  QWidget* w = Impl()->Widget();
  if (auto* e = qobject_cast<QLineEdit*>(w)) e->insert(ToQt(v));
  else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) m->textCursor().insertText(FromCrLf(v));
}

TEdit::TEdit(TComponent* owner) : TCustomEdit(owner) {
  auto* edit = new EditWidget(this);
  // QLineEdit starts with a limit of 32767 characters, which would contradict a MaxLength of 0.
  edit->setMaxLength(INT_MAX);
  Impl()->Attach(edit);
  // The widget is the connection's context object, so the connection ends with the widget.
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
    // Lines are the document's blocks. "a\nb\n" has three blocks and counts 2; an empty memo has
    // one empty block and counts 0.
    const QTextDocument* doc = Doc();
    Integer n = doc->blockCount();
    if (doc->lastBlock().text().isEmpty()) --n;  // the empty line after a final break
    return n;
  }
  std::string Get(Integer index) const override {
    Check(index, GetCount());
    return FromQt(Doc()->findBlockByNumber(index).text());
  }
  void Put(Integer index, const std::string& s) override {
    Check(index, GetCount());
    const QTextBlock b = Doc()->findBlockByNumber(index);
    QTextCursor c(Doc());
    c.setPosition(b.position());
    // A block's length includes its separator, so the - 1 keeps the line break out of the
    // selection and the next line stays separate. "abc" has length 4, and 3 characters are
    // replaced.
    c.setPosition(b.position() + b.length() - 1, QTextCursor::KeepAnchor);
    c.insertText(FromCrLf(s));
  }
  void Insert(Integer index, const std::string& s) override {
    // An index equal to the count is allowed and appends.
    Check(index, GetCount() + 1);
    QTextDocument* doc = Doc();
    QTextCursor c(doc);
    // The test uses the block count, not GetCount(). With "a\n", Insert(1, "b") finds the empty
    // last block and gives "a\nb\n". With "a" there is no block 1, so the break goes in front and
    // gives "a\nb".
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
    // An empty memo is left alone, so that no change is signalled.
    if (auto* m = Edit(); m && !m->document()->isEmpty()) m->clear();
  }

 private:
  // The limit is exclusive. Callers use the index right after this check, so they rely on
  // IndexError not returning.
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
  // These four settings put the widget in the state of the properties' defaults: WordWrap on,
  // WantTabs off, ScrollBars ssNone. Qt's own defaults differ for tabs and scroll bars.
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
    // The option is a copy, so it is set back after the change; its other settings are kept.
    QTextOption option = m->document()->defaultTextOption();
    option.setAlignment(v == taRightJustify ? Qt::AlignRight : v == taCenter ? Qt::AlignHCenter : Qt::AlignLeft);
    m->document()->setDefaultTextOption(option);
  }
}

void TCustomMemo::SetScrollBars(TScrollStyle v) {
  scrollBars_ = v;
  if (auto* m = qobject_cast<QPlainTextEdit*>(Impl()->Widget())) {
    const bool h = v == ssHorizontal || v == ssBoth, vert = v == ssVertical || v == ssBoth;
    // The bars follow the property alone: a chosen bar shows even when the text fits, and one not
    // chosen stays hidden when it does not.
    m->setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    m->setVerticalScrollBarPolicy(vert ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  }
}

void TCustomMemo::SetWordWrap(bool v) {
  // Wrapping affects the display only. Lines counts blocks, so a long line wrapped over three rows
  // is still one line.
  wordWrap_ = v;
  if (auto* m = qobject_cast<QPlainTextEdit*>(Impl()->Widget()))
    m->setLineWrapMode(v ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void TCustomMemo::SetWantTabs(bool v) {
  wantTabs_ = v;
  // The widget's flag has the opposite sense: when Tab moves the focus, it is not typed into the
  // text.
  if (auto* m = qobject_cast<QPlainTextEdit*>(Impl()->Widget())) m->setTabChangesFocus(!v);
}
