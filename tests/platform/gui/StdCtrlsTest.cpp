/*
 * Drives the standard form controls and checks both what they report and what the Qt widgets
 * behind them show. Many tests read one form file afresh, look its controls up by name, then
 * change them through setters or through Qt events sent to their widgets; the others build a bare
 * form or a lone control in code. Handlers that count or record their runs are central, since the
 * setters differ in whether they run a handler and the user's input generally does. Modal tests
 * must queue their input before ShowModal, which returns only once the form has a result, and
 * timer tests have to run the event loop themselves.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "tests/TestSupport.h"
#include "platform/graphics/Bitmaps.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/rtti/Filer.h"
#include "platform/io/Streams.h"
#include "platform/gui/Forms.h"
#include "platform/rtti/ObjectText.h"
#include "platform/gui/StdCtrls.h"
#include "platform/internal/CanvasQt.h"
#include "platform/internal/ControlImpl.h"
#include "platform/testkit/WindowTestKit.h"
#include "tests/TestData.h"
#include "tests/platform/gui/ModalWatchdog.h"

namespace {

// Takes the form's text through the binary format, the same two steps that a form file needs, and
// fills a new TForm from it. Errors in the text come out as exceptions from either step; the
// caller owns the returned form and, with it, the controls read into it.
TComponentPtr<TForm> FormFromText(const std::string& text) {
  TComponentPtr<TForm> form(new TForm(nullptr));
  TStringStream in(text);
  TMemoryStream binary;
  ObjectTextToBinary(in, binary);
  // Writing has left the position at the end of the stream, so without this the reader would find
  // nothing to read.
  binary.SetPosition(0);
  ReadComponent(binary, form.get());
  return form;
}

// The test form: one of each control, with geometry, fonts and colours.
TComponentPtr<TForm> FormFromResource() {
  TFileStream file(std::string(FOLIAN_TEST_DATA) + "/stdctrls/StdCtrlsForm.dfm", fmOpenRead);
  // ReadBuffer fills memory that must already be there, so the string gets the file's full size
  // first.
  std::string text(static_cast<size_t>(file.GetSize()), '\0');
  file.ReadBuffer(text.data(), file.GetSize());
  return FormFromText(text);
}

// Gives null both when the name is missing and when the component is of another class. The failure
// it records does not stop the test, so a caller that cannot go on with null needs an ASSERT of
// its own.
template <class T>
T* Find(TComponent* root, const char* name) {
  auto* c = dynamic_cast<T*>(root->FindComponent(name));
  EXPECT_NE(c, nullptr) << name;
  return c;
}

// Gives null, with no failure recorded, when the control's widget is not a W. W has to be a
// QObject class for qobject_cast to work.
template <class W>
W* WidgetOf(const TControl* c) {
  return qobject_cast<W*>(c->Impl()->Widget());
}

// Sends a key press and release the way the window system delivers them.
void Key(QWidget* w, int key, const QString& text, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  // sendEvent delivers at once, so the handlers have run by the time Key returns. The widget must
  // live through the press, as the release goes to the same pointer.
  QKeyEvent press(QEvent::KeyPress, key, mods, text);
  QCoreApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, mods, text);
  QCoreApplication::sendEvent(w, &release);
}

// The handler holds n by reference, so n has to outlive the last event that can run it.
TNotifyEvent Counter(int& n) {
  return TNotifyEvent([&n](TObject*) { ++n; });
}

}  // namespace

// ---- the text form -------------------------------------------------------------------------

TEST(StdCtrlsForm, ReadsEveryControlWithBoundsFontsAndColours) {
  auto form = FormFromResource();
  // One row of expected values. Bounds takes left, top, width and height, relative to the parent:
  // Edit1 ends at 96 + 121 = 217, the same right edge as Memo1 at 8 + 209, while RadioButton1 is
  // placed within GroupBox1.
  struct Row {
    const char* name;
    const char* className;
    TRect bounds;
    TColor color;
    Integer fontHeight;
    bool bold;
  };
  const Row rows[] = {
      {"Label1", "TLabel", Bounds(8, 12, 80, 16), clMoneyGreen, -13, true},
      {"Edit1", "TEdit", Bounds(96, 8, 121, 21), clSkyBlue, -11, true},
      {"Memo1", "TMemo", Bounds(8, 40, 209, 65), clWindow, -11, false},
      {"CheckBox1", "TCheckBox", Bounds(8, 112, 97, 17), clMoneyGreen, -11, false},
      {"GroupBox1", "TGroupBox", Bounds(232, 8, 313, 97), clCream, -11, false},
      {"RadioButton1", "TRadioButton", Bounds(16, 24, 113, 17), clCream, -11, false},
      {"ComboBox1", "TComboBox", Bounds(8, 136, 193, 21), clWindow, -11, false},
      {"ComboBox2", "TComboBox", Bounds(8, 168, 145, 21), clWindow, -11, false},
      {"ListBox1", "TListBox", Bounds(8, 200, 121, 33), clWindow, -11, false},
      {"Panel1", "TPanel", Bounds(8, 240, 249, 57), clSkyBlue, -11, false},
      {"Label3", "TLabel", Bounds(8, 8, 40, 13), clSkyBlue, -11, false},
      {"RadioGroup1", "TRadioGroup", Bounds(272, 120, 273, 105), clMoneyGreen, -11, false},
      {"Button1", "TButton", Bounds(384, 384, 75, 25), clBtnFace, -11, false},
      {"Image1", "TImage", Bounds(272, 240, 81, 46), clWindow, -11, false},
      {"PaintBox1", "TPaintBox", Bounds(368, 240, 65, 41), clMoneyGreen, -11, false},
      {"Shape1", "TShape", Bounds(448, 240, 41, 41), clWindow, -11, false},
      {"Bevel1", "TBevel", Bounds(8, 312, 537, 9), clWindow, -11, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    auto* c = Find<TControl>(form.get(), r.name);
    // Find has only recorded the failure; this stops the test before the null pointer is used.
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->ClassName(), r.className);
    EXPECT_EQ(c->BoundsRect(), r.bounds);
    // The control's own bounds could be right while the widget stayed where it was, so the Qt
    // geometry is compared as well.
    const QRect g = c->Impl()->Widget()->geometry();
    // Rebuilt from width and height because QRect's right() is left + width - 1, one less than the
    // right edge of a TRect.
    EXPECT_EQ(Bounds(g.x(), g.y(), g.width(), g.height()), r.bounds);
    EXPECT_EQ(c->GetColor(), r.color);
    EXPECT_EQ(c->GetFont()->GetHeight(), r.fontHeight);
    EXPECT_EQ(c->GetFont()->GetStyle().Contains(fsBold), r.bold);
    // Goes through the same conversion as the control's font, so the whole QFont has to match, not
    // just the height and bold style checked above.
    EXPECT_EQ(c->Impl()->Widget()->font(), ToQFont(*c->GetFont()));
  }
  EXPECT_EQ(Find<TLabel>(form.get(), "Label1")->GetFont()->GetColor(), clRed);
  EXPECT_EQ(Find<TComponent>(form.get(), "XPManifest1")->ClassName(), "TXPManifest");
}

TEST(StdCtrlsForm, ReadsContentAndStateOfEachControl) {
  auto form = FormFromResource();
  auto* label = Find<TLabel>(form.get(), "Label1");
  auto* edit = Find<TEdit>(form.get(), "Edit1");
  EXPECT_EQ(label->GetFocusControl(), edit);
  // A QLabel's buddy is what makes its mnemonic key move the focus, so the link has to reach Qt
  // and not just the label's property.
  EXPECT_EQ(WidgetOf<QLabel>(label)->buddy(), edit->Impl()->Widget());
  auto* autoSized = Find<TLabel>(form.get(), "Label2");  // sized once the form is read
  // A one-pixel bitmap serves only to get a canvas for measuring. Taking the expected size from
  // the same font avoids fixed pixel numbers that would change with the fonts installed.
  TBitmap bitmap;
  bitmap.SetSize(1, 1);
  bitmap.GetCanvas()->GetFont()->Assign(autoSized->GetFont());
  EXPECT_EQ(autoSized->GetWidth(), bitmap.GetCanvas()->TextWidth("per tile"));
  EXPECT_EQ(autoSized->GetHeight(), bitmap.GetCanvas()->TextHeight("per tile"));
  EXPECT_EQ(edit->GetText(), "0");
  EXPECT_EQ(edit->GetMaxLength(), 6);
  // Comma text puts quotes around an item that contains a blank, hence the quotes here and none in
  // the list box's items further down.
  EXPECT_EQ(Find<TMemo>(form.get(), "Memo1")->GetLines()->GetCommaText(), "\"First line\",\"Second line\"");
  EXPECT_TRUE(Find<TCheckBox>(form.get(), "CheckBox1")->GetChecked());
  EXPECT_TRUE(Find<TRadioButton>(form.get(), "RadioButton1")->GetChecked());
  EXPECT_FALSE(Find<TRadioButton>(form.get(), "RadioButton2")->GetChecked());
  EXPECT_EQ(WidgetOf<QGroupBox>(Find<TGroupBox>(form.get(), "GroupBox1"))->title(), " Installation ");

  auto* editable = Find<TComboBox>(form.get(), "ComboBox1");
  EXPECT_EQ(editable->GetItems()->GetCount(), 3);
  // The text matches none of the three items, so no item is chosen, yet the text has to survive
  // the reading.
  EXPECT_EQ(editable->GetItemIndex(), -1);
  EXPECT_EQ(editable->GetText(), "Choose a size");
  // This box's ItemIndex arrives while its list is still empty. Reading must hold on to the 1
  // until the items are there, or it would be lost as out of range.
  auto* list = Find<TComboBox>(form.get(), "ComboBox2");
  EXPECT_EQ(list->GetItemIndex(), 1);  // read before its items
  EXPECT_EQ(list->GetText(), "Green");
  EXPECT_EQ(Find<TListBox>(form.get(), "ListBox1")->GetItems()->GetCommaText(), "Apple,banana,pear");

  auto* group = Find<TRadioGroup>(form.get(), "RadioGroup1");
  EXPECT_EQ(group->GetItemIndex(), 2);
  // Looks at all five buttons, so a second checked one would be noticed as well as a missing one.
  for (Integer i = 0; i < 5; ++i)
    EXPECT_EQ(qobject_cast<QRadioButton*>(group->ButtonWidget(i))->isChecked(), i == 2) << i;

  EXPECT_EQ(Find<TImage>(form.get(), "Image1")->GetPicture()->GetWidth(), 2);
  EXPECT_EQ(Find<TShape>(form.get(), "Shape1")->GetShape(), stCircle);
  EXPECT_EQ(Find<TShape>(form.get(), "Shape1")->GetBrush()->GetColor(), clRed);
  EXPECT_EQ(Find<TBevel>(form.get(), "Bevel1")->GetShape(), bsTopLine);
  auto* timer = Find<TTimer>(form.get(), "Timer1");
  EXPECT_FALSE(timer->GetEnabled());
  EXPECT_EQ(timer->GetInterval(), 250u);
  auto* ok = Find<TButton>(form.get(), "Button1");
  EXPECT_TRUE(ok->GetDefault());
  EXPECT_EQ(ok->GetModalResult(), mrOk);
}

// Makes the full round trip: form to binary, binary to text, a look at the text, then a second
// form read from it. Checking the text in between shows what was stored, which the second form
// alone could not.
TEST(StdCtrlsForm, WritesNonDefaultValuesAndReadsThemBack) {
  auto form = FormFromResource();
  TMemoryStream binary, text;
  WriteComponent(binary, form.get());
  binary.SetPosition(0);
  ObjectBinaryToText(binary, text);
  // The length comes from the stream's size, as its memory need not end in a zero.
  const std::string dfm(static_cast<const char*>(text.GetMemory()), static_cast<size_t>(text.GetSize()));
  for (const char* present : {"Items.Strings = (", "Lines.Strings = (", "Picture.Data = {", "Columns = 2",
                              "Style = csDropDownList", "Shape = stCircle", "Interval = 250"})
    EXPECT_NE(dfm.find(present), std::string::npos) << present;
  // Properties left at their default values are not written, such as a timer's interval of 1000.
  // The search covers the text of the whole form, so giving a control in the form file one of
  // these values would make the test fail.
  for (const char* absent : {"AutoSelect", "DropDownCount", "BevelWidth", "ShowAccelChar", "WantReturns",
                             "Alignment = taCenter", "Columns = 1", "Interval = 1000"})
    EXPECT_EQ(dfm.find(absent), std::string::npos) << absent;

  auto again = FormFromText(dfm);
  // The third item holds a comma of its own. The quotes show that it came back as one item and was
  // not split in two.
  EXPECT_EQ(Find<TComboBox>(again.get(), "ComboBox1")->GetItems()->GetCommaText(),
            "\"2 x 2 x 4\",\"2 x 2 x 5\",\"2,5 x 2 x 4\"");
  EXPECT_EQ(Find<TComboBox>(again.get(), "ComboBox2")->GetItemIndex(), 1);
  EXPECT_EQ(Find<TMemo>(again.get(), "Memo1")->GetLines()->GetCount(), 2);
  EXPECT_EQ(Find<TRadioGroup>(again.get(), "RadioGroup1")->GetItemIndex(), 2);
  EXPECT_EQ(Find<TImage>(again.get(), "Image1")->GetPicture()->GetHeight(), 2);
  // Both sides are looked up in the new form, so the link must point to the new edit and not to
  // the one in the first form.
  EXPECT_EQ(Find<TLabel>(again.get(), "Label1")->GetFocusControl(), Find<TEdit>(again.get(), "Edit1"));
}

TEST(StdCtrlsForm, DamagedStringListsRaiseReadErrors) {
  // Three kinds of damage: a number among the strings, a list that is never closed, and a number
  // where the list should begin.
  for (const char* strings : {"('a' 12)", "('a'", "12"}) {
    SCOPED_TRACE(strings);
    // The damaged value is set into an otherwise well-formed form, so that it alone can cause the
    // error.
    const std::string text = std::string("object F: TForm\r\n  object C: TComboBox\r\n    Items.Strings = ") +
                             strings + "\r\n  end\r\nend\r\n";
    // The conversion to binary and the reading both happen inside this call, so an error raised by
    // either one counts.
    EXPECT_THROW(FormFromText(text), Exception);
  }
}

TEST(StdCtrlsForm, GraphicControlsStackBelowWindowedSiblings) {
  auto form = FormFromResource();
  auto* group = Find<TGroupBox>(form.get(), "GroupBox1");
  auto* label = Find<TLabel>(form.get(), "Label2");  // read after the radio buttons, over the first
  auto* radio = Find<TRadioButton>(form.get(), "RadioButton1");
  // childAt gives the topmost child at a point. The point is one pixel inside the label's corner,
  // where the label and the radio button overlap, so the answer tells which of them lies on top.
  QWidget* top = group->Impl()->Widget()->childAt(label->GetLeft() + 1, label->GetTop() + 1);
  EXPECT_EQ(top, radio->Impl()->Widget());
  // Qt keeps child widgets in stacking order from bottom to top, so a smaller index means further
  // below.
  const QObjectList& order = group->Impl()->Widget()->children();
  EXPECT_LT(order.indexOf(label->Impl()->Widget()), order.indexOf(radio->Impl()->Widget()));
}

// ---- side effects the program relies on ---------------------------------------------------

TEST(StdCtrlsRadioGroup, ItemIndexRunsOnClickBeforeReturningOnlyForAnotherItem) {
  auto form = FormFromResource();
  auto* group = Find<TRadioGroup>(form.get(), "RadioGroup1");
  std::vector<Integer> seen;
  // Records the index as the handler sees it, which shows that the group has already taken the new
  // value when OnClick runs.
  group->SetOnClick([&](TObject*) { seen.push_back(group->GetItemIndex()); });
  struct Step {
    Integer set;
    Integer expected;
    std::vector<Integer> clicks;
  };
  // The steps build on each other, starting from the index 2 read with the form. With five items
  // 99 becomes 4, which differs from the 0 before it and so runs OnClick; -7 becomes -1, which
  // unchecks without a run.
  const Step steps[] = {
      {2, 2, {}},      // the same item: nothing
      {4, 4, {4}},     // another item: checked, OnClick inside the setter
      {-1, -1, {}},    // none: unchecks only
      {-1, -1, {}},    //
      {0, 0, {0}},     // from none to an item
      {99, 4, {4}},    // clamped to the last item
      {-7, -1, {}},    // clamped to -1
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.set);
    seen.clear();
    group->SetItemIndex(s.set);
    // Compared straight after the setter with no event loop in between, so a handler put off until
    // later would be missing here.
    EXPECT_EQ(seen, s.clicks);
    EXPECT_EQ(group->GetItemIndex(), s.expected);
    for (Integer i = 0; i < 5; ++i)
      EXPECT_EQ(qobject_cast<QRadioButton*>(group->ButtonWidget(i))->isChecked(), i == s.expected);
  }
}

TEST(StdCtrlsRadioGroup, UserClickSetsItemIndexAndRunsOnClickOnce) {
  auto form = FormFromResource();
  auto* group = Find<TRadioGroup>(form.get(), "RadioGroup1");
  int clicks = 0;
  group->SetOnClick(Counter(clicks));
  auto* button = qobject_cast<QAbstractButton*>(group->ButtonWidget(3));
  button->click();
  EXPECT_EQ(group->GetItemIndex(), 3);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(qobject_cast<QRadioButton*>(group->ButtonWidget(2))->isChecked());
  // Qt sends its clicked signal for this click too. The count staying at 1 shows that the group
  // tells a new choice from a repeated one.
  button->click();  // already checked
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(button->isChecked());
}

TEST(StdCtrlsRadioGroup, ItemChangesRebuildButtonsKeepingAValidIndex) {
  auto form = FormFromResource();
  auto* group = Find<TRadioGroup>(form.get(), "RadioGroup1");
  int clicks = 0;
  group->SetOnClick(Counter(clicks));
  // The sixth item gets index 5, and the item chosen before stays chosen because its index is
  // still valid.
  group->GetItems()->Add("Blue");
  EXPECT_EQ(group->GetItemIndex(), 2);
  ASSERT_NE(group->ButtonWidget(5), nullptr);
  EXPECT_EQ(qobject_cast<QRadioButton*>(group->ButtonWidget(5))->text(), "Blue");
  // Only indexes 0 and 1 are left, so the chosen 2 moves down to the last item. ButtonWidget gives
  // null for an index that has no button.
  group->GetItems()->SetCommaText("a,b");
  EXPECT_EQ(group->GetItemIndex(), 1);
  EXPECT_EQ(group->ButtonWidget(2), nullptr);
  EXPECT_TRUE(qobject_cast<QRadioButton*>(group->ButtonWidget(1))->isChecked());
  group->GetItems()->Clear();
  EXPECT_EQ(group->GetItemIndex(), -1);
  // Covers all the list changes above: a new or moved index that comes from changing the items
  // does not count as a click.
  EXPECT_EQ(clicks, 0);
}

TEST(StdCtrlsRadioGroup, ButtonsFillTheColumnsEvenly) {
  auto form = FormFromResource();
  auto* group = Find<TRadioGroup>(form.get(), "RadioGroup1");  // 5 items, 2 columns
  std::vector<QRect> g;
  // The geometry is copied for all buttons at once, before the column count is changed further
  // down.
  for (Integer i = 0; i < 5; ++i) g.push_back(group->ButtonWidget(i)->geometry());
  // 3 down the first column, 2 down the second, rows evenly spaced.
  EXPECT_EQ(g[0].x(), g[2].x());
  EXPECT_EQ(g[3].x(), g[4].x());
  // The first column's last pixel is at x + width - 1, so the second column may start right after
  // it but must not overlap it.
  EXPECT_GT(g[3].x(), g[0].x() + g[0].width() - 1);
  EXPECT_EQ(g[3].y(), g[0].y());
  EXPECT_EQ(g[1].y() - g[0].y(), g[2].y() - g[1].y());
  // The distance between two rows equals the height of a button, so the rows touch with no gap
  // between them.
  EXPECT_EQ(g[1].y() - g[0].y(), g[0].height());
  // With the form's width of 273 this is (273 - 10) / 2 = 131, the odd pixel being dropped by
  // integer division.
  EXPECT_EQ(g[0].width(), (group->GetWidth() - 10) / 2);
  EXPECT_GT(g[0].y(), 0);
  EXPECT_LE(g[2].bottom(), group->GetHeight());
  group->SetColumns(0);  // clamped to 1: every button in one column
  EXPECT_EQ(group->GetColumns(), 1);
  EXPECT_EQ(group->ButtonWidget(4)->geometry().x(), group->ButtonWidget(0)->geometry().x());
}

TEST(StdCtrlsCheckBox, CheckedRunsOnClickOnChangeAndUserClicksToggle) {
  auto form = FormFromResource();
  auto* box = Find<TCheckBox>(form.get(), "CheckBox1");  // checked
  auto* widget = WidgetOf<QCheckBox>(box);
  std::vector<bool> seen;
  box->SetOnClick([&](TObject*) { seen.push_back(box->GetChecked()); });
  // The box is already checked, so setting it again is no change and must not run OnClick.
  box->SetChecked(true);
  EXPECT_TRUE(seen.empty());
  box->SetChecked(false);
  EXPECT_EQ(seen, std::vector<bool>{false});
  EXPECT_EQ(widget->checkState(), Qt::Unchecked);
  widget->click();
  EXPECT_EQ(seen, (std::vector<bool>{false, true}));
  EXPECT_EQ(widget->checkState(), Qt::Checked);
  // With AllowGrayed the user's clicks run unchecked, grayed, checked.
  box->SetAllowGrayed(true);
  // Starts the cycle from a known state, so the three clicks below give grayed, checked and
  // unchecked again.
  box->SetChecked(false);
  std::vector<TCheckBoxState> states;
  for (int i = 0; i < 3; ++i) {
    widget->click();
    states.push_back(box->GetState());
  }
  EXPECT_EQ(states, (std::vector<TCheckBoxState>{cbGrayed, cbChecked, cbUnchecked}));
}

// A click anywhere inside a check box's or radio button's bounds toggles or
// checks it, also far to the right of its short caption.
TEST(StdCtrlsCheckBox, AClickAnywhereInsideTheBoundsCounts) {
  auto form = FormFromResource();
  form->Show();
  testkit::ProcessEvents();
  auto* box = Find<TCheckBox>(form.get(), "CheckBox1");          // "&Glass", checked, 97 wide
  auto* radio = Find<TRadioButton>(form.get(), "RadioButton2");  // "No", 113 wide
  auto* group = Find<TRadioGroup>(form.get(), "RadioGroup1");    // item 3 "Black"
  // Each case brings its own test for whether the click worked, which must be false before it and
  // true after. The check box starts checked, so for it success means that it has become
  // unchecked.
  struct Case {
    const char* what;
    QWidget* widget;
    std::function<bool()> changed;
  } cases[] = {
      {"check box", box->Impl()->Widget(), [&] { return !box->GetChecked(); }},
      {"radio button", radio->Impl()->Widget(), [&] { return radio->GetChecked(); }},
      {"radio group item", group->ButtonWidget(3), [&] { return group->GetItemIndex() == 3; }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ASSERT_NE(k.widget, nullptr);
    auto* button = qobject_cast<QAbstractButton*>(k.widget);
    ASSERT_NE(button, nullptr);
    // Two pixels from the right edge at half height; for the check box, 97 wide and 17 high, that
    // is the point (95, 8).
    const QPoint at(k.widget->width() - 2, k.widget->height() / 2);
    // Guards the test itself: if the point came within 30 pixels of the caption's width, a click
    // on the caption could pass for a click on the empty part.
    ASSERT_GT(at.x(), QFontMetrics(k.widget->font()).horizontalAdvance(button->text()) + 30);
    EXPECT_FALSE(k.changed());
    QMouseEvent press(QEvent::MouseButtonPress, at, k.widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(k.widget, &press);
    // The release names the left button as the one that changed but lists no button as held, since
    // by then it is up.
    QMouseEvent release(QEvent::MouseButtonRelease, at, k.widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(k.widget, &release);
    testkit::ProcessEvents();
    EXPECT_TRUE(k.changed());
  }
}

TEST(StdCtrlsRadioButton, CheckingOneUnchecksItsSiblings) {
  auto form = FormFromResource();
  auto* yes = Find<TRadioButton>(form.get(), "RadioButton1");
  auto* no = Find<TRadioButton>(form.get(), "RadioButton2");
  int clicks = 0;
  no->SetOnClick(Counter(clicks));
  WidgetOf<QAbstractButton>(no)->click();
  EXPECT_TRUE(no->GetChecked());
  EXPECT_FALSE(yes->GetChecked());
  EXPECT_FALSE(WidgetOf<QRadioButton>(yes)->isChecked());
  // The tab stop moves along with the check mark, so the Tab key reaches the chosen button of the
  // pair and not the other.
  EXPECT_TRUE(no->GetTabStop());
  EXPECT_FALSE(yes->GetTabStop());
  WidgetOf<QAbstractButton>(no)->click();  // already checked
  // Leaves neither button checked. The widget has to follow this too, and as neither the repeated
  // click nor this setter is a new choice, the count stays at 1.
  no->SetChecked(false);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(WidgetOf<QRadioButton>(no)->isChecked());
}

// The edit of an editable combo box is a text box of its own: assistive
// tools read it by the box's given name, else its label's text, else its
// hint; an edit made again (the style changed back) keeps it.
TEST(StdCtrlsComboBox, ItsEditCarriesTheBoxsName) {
  TComponentPtr<TForm> form(new TForm(nullptr));
  // The form given to the constructor owns the combo and frees it; SetParent is a separate step
  // that places it in the form's window.
  auto* combo = new TComboBox(form.get());
  combo->SetParent(form.get());
  // Fetches the edit anew on each call because a change of style can remove or replace it. The
  // words "no edit" tell a missing edit from one without a name.
  auto editName = [combo] {
    QLineEdit* edit = qobject_cast<QComboBox*>(combo->Impl()->Widget())->lineEdit();
    return edit ? QAccessible::queryAccessibleInterface(edit)->text(QAccessible::Name).toStdString() : "no edit";
  };
  EXPECT_EQ(editName(), "");
  // A hint has a short and a long part divided by '|', and the short one serves as the name.
  combo->SetHint("Size of the stove|Pick one of the sizes");
  EXPECT_EQ(editName(), "Size of the stove");
  auto* label = new TLabel(form.get());
  label->SetParent(form.get());
  label->SetCaption("&Size:");
  label->SetFocusControl(combo);
  EXPECT_EQ(editName(), "Size:");
  // The link is already in place here, so a later change of the caption has to reach the edit too,
  // again without its '&'.
  label->SetCaption("S&ize of the stove:");
  EXPECT_EQ(editName(), "Size of the stove:");
  combo->SetAccessibleName("Choose the size");
  EXPECT_EQ(editName(), "Choose the size");
  combo->SetStyle(csDropDownList);
  EXPECT_EQ(editName(), "no edit");
  combo->SetStyle(csDropDown);
  EXPECT_EQ(editName(), "Choose the size");
}

TEST(StdCtrlsComboBox, OnChangeRunsOnlyForTheUsersChanges) {
  auto form = FormFromResource();
  auto* combo = Find<TComboBox>(form.get(), "ComboBox1");
  QComboBox* widget = WidgetOf<QComboBox>(combo);
  int changes = 0, clicks = 0;
  combo->SetOnChange(Counter(changes));
  combo->SetOnClick(Counter(clicks));

  combo->SetItemIndex(1);  // code: the text follows, no handler
  EXPECT_EQ(combo->GetText(), "2 x 2 x 5");
  // This text belongs to no item, so the choice made just before is dropped while the text stays.
  combo->SetText("Choose a size");
  EXPECT_EQ(combo->GetItemIndex(), -1);
  combo->SetText("2 X 2 X 4");  // a text of an item (ignoring case) chooses it
  EXPECT_EQ(combo->GetItemIndex(), 0);
  combo->SetItemIndex(-1);
  EXPECT_EQ(combo->GetText(), "");
  // The last of the three items has index 2, so 5 leaves nothing chosen.
  combo->SetItemIndex(5);
  EXPECT_EQ(combo->GetItemIndex(), -1);
  // Chooses the last item before the text drops the choice, so that the Down key below has to
  // begin at the first item and not go on from where the choice had been.
  combo->SetItemIndex(2);
  combo->SetText("Choose a size");  // the arrow keys start again from the top
  // Checked once for everything above: none of those changes made by code may have run OnChange.
  EXPECT_EQ(changes, 0);

  Key(widget, Qt::Key_Down, QString());  // the user steps to the first item
  EXPECT_EQ(combo->GetItemIndex(), 0);
  EXPECT_EQ(combo->GetText(), "2 x 2 x 4");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(clicks, 1);
  // The key goes to the combo box, which hands it to its edit. The 9 lands at the end of "2 x 2 x
  // 4", and as "2 x 2 x 49" is no item the choice is dropped.
  Key(widget, Qt::Key_9, "9");  // typing
  EXPECT_EQ(combo->GetText(), "2 x 2 x 49");
  EXPECT_EQ(combo->GetItemIndex(), -1);
  EXPECT_EQ(changes, 2);

  int drops = 0;
  combo->SetOnDropDown(Counter(drops));
  // Opened and closed without choosing, which counts as one drop-down and no change.
  widget->showPopup();
  widget->hidePopup();
  EXPECT_EQ(drops, 1);
  EXPECT_EQ(changes, 2);

  int selects = 0;
  combo->SetOnSelect(Counter(selects));  // OnSelect takes the place of OnChange for choices
  Key(widget, Qt::Key_Down, QString());
  EXPECT_EQ(selects, 1);
  EXPECT_EQ(changes, 2);
}

TEST(StdCtrlsComboBox, ItemsKeepTheChosenItemAndSortWhenSorted) {
  auto form = FormFromResource();
  auto* combo = Find<TComboBox>(form.get(), "ComboBox2");  // Green chosen
  TStrings* items = combo->GetItems();
  // Green moves from index 1 to 2, and the chosen index has to move with it so that the same item
  // stays chosen.
  items->Insert(0, "Amber");
  EXPECT_EQ(combo->GetItemIndex(), 2);
  // Removes the chosen item itself. No neighbour takes its place, so nothing is chosen afterwards.
  items->Delete(2);
  EXPECT_EQ(combo->GetItemIndex(), -1);
  EXPECT_EQ(combo->GetText(), "");
  combo->SetSorted(true);
  EXPECT_EQ(items->GetCommaText(), "Amber,Blue,Red");
  // In a sorted list Add returns where the item went, here 2 between Blue and Red, and not the end
  // of the list.
  EXPECT_EQ(items->Add("Cyan"), 2);
  EXPECT_EQ(items->GetCommaText(), "Amber,Blue,Cyan,Red");
  // Only the address matters here, as a marker to be handed back. It is a local variable, so the
  // list must not try to free it.
  int object = 0;
  items->PutObject(1, &object);
  EXPECT_EQ(items->GetObject(1), &object);
  // Four items make 0 to 3 the valid indexes, so 4 is the first one past the end.
  EXPECT_EQ(MessageOf<EStringListError>([&] { items->Get(4); }), "List index out of bounds (4)");
  EXPECT_EQ(MessageOf<EStringListError>([&] { items->Insert(-1, "x"); }), "List index out of bounds (-1)");

  EXPECT_EQ(MessageOf<EConvertError>([&] { combo->SetItems(nullptr); }), "Cannot assign a nil to a TComboBoxStrings");

  // Qt's own combo box makes the first item added to an empty list its current one. The control
  // must not let that show.
  TComponentPtr<TComboBox> fresh(new TComboBox(nullptr));
  fresh->GetItems()->Add("first");  // adding to an empty combo chooses nothing
  EXPECT_EQ(fresh->GetItemIndex(), -1);
  EXPECT_EQ(fresh->GetText(), "");
}

TEST(StdCtrlsListBox, UserSelectionRunsOnClickButCodeDoesNot) {
  auto form = FormFromResource();
  auto* list = Find<TListBox>(form.get(), "ListBox1");
  int clicks = 0;
  list->SetOnClick(Counter(clicks));
  list->SetItemIndex(1);
  EXPECT_EQ(list->GetItemIndex(), 1);
  EXPECT_TRUE(list->GetSelected(1));
  // Lands at index 2, behind the chosen banana, whose index therefore stays 1. The Down key below
  // starts from there and reaches the new item.
  list->GetItems()->Add("cherry");  // sorted in
  EXPECT_EQ(list->GetItems()->GetCommaText(), "Apple,banana,cherry,pear");
  EXPECT_EQ(clicks, 0);
  Key(WidgetOf<QListWidget>(list), Qt::Key_Down, QString());
  EXPECT_EQ(list->GetItemIndex(), 2);
  EXPECT_EQ(clicks, 1);
  // Removes the chosen item. The selection must not slide to a neighbour, and the removal is not a
  // click.
  list->GetItems()->Delete(2);
  EXPECT_EQ(list->GetItemIndex(), -1);
  EXPECT_EQ(clicks, 1);
  // Three items are left at this point, so 0 and 2 are the first and the last, and 3 is out of
  // range.
  list->SetMultiSelect(true);
  list->SetSelected(0, true);
  list->SetSelected(2, true);
  EXPECT_EQ(list->SelCount(), 2);
  EXPECT_EQ(MessageOf<EListError>([&] { list->GetSelected(3); }), "List index out of bounds (3)");
  EXPECT_EQ(MessageOf<EListError>([&] { list->SetSelected(-1, true); }), "List index out of bounds (-1)");
  EXPECT_EQ(clicks, 1);
}

TEST(StdCtrlsEdit, AnOnChangeErrorReachesTheCodeThatSetTheText) {
  auto form = FormFromResource();
  auto* edit = Find<TEdit>(form.get(), "Edit1");
  // The handler runs inside SetText, so its exception has to come out of that call and not get
  // lost in the widget's change notification.
  edit->SetOnChange([](TObject*) { throw EConvertError("bad"); });
  EXPECT_THROW(edit->SetText("something else"), EConvertError);
}

TEST(StdCtrlsEdit, OnChangeRunsForCodeAndUserChanges) {
  auto form = FormFromResource();
  auto* edit = Find<TEdit>(form.get(), "Edit1");
  // Setting "0" over the same text adds nothing; "15" adds one entry, the typed 7 makes "715" a
  // second, and Clear gives the third.
  std::vector<std::string> seen;
  edit->SetOnChange([&](TObject*) { seen.push_back(edit->GetText()); });
  edit->SetText("0");  // unchanged
  edit->SetText("15");
  // Text set by code leaves the caret at the start: a typed key lands there.
  Key(edit->Impl()->Widget(), Qt::Key_7, "7");
  edit->Clear();
  EXPECT_EQ(seen, (std::vector<std::string>{"15", "715", ""}));
  // Upper case applies to text set by code as well as to typed keys. The caret is at the start
  // again after SetText, so the typed d comes first and gives "DABC".
  edit->SetCharCase(ecUpperCase);
  edit->SetText("abc");
  EXPECT_EQ(edit->GetText(), "ABC");
  Key(edit->Impl()->Widget(), Qt::Key_D, "d");
  EXPECT_EQ(edit->GetText(), "DABC");
}

TEST(StdCtrlsEdit, AlignmentReachesTheOneLineWidget) {
  auto form = FormFromResource();
  auto* edit = Find<TEdit>(form.get(), "Edit1");
  auto* line = qobject_cast<QLineEdit*>(edit->Impl()->Widget());
  ASSERT_NE(line, nullptr);
  // Left comes last so that it has to replace another alignment and is not met merely as the
  // widget's starting value.
  const struct { TAlignment set; Qt::Alignment horizontal; } cases[] = {
      {taRightJustify, Qt::AlignRight}, {taCenter, Qt::AlignHCenter}, {taLeftJustify, Qt::AlignLeft}};
  for (const auto& c : cases) {
    edit->SetAlignment(c.set);
    EXPECT_EQ(edit->GetAlignment(), c.set);
    // QLineEdit's alignment also carries a vertical part, which the mask removes before the
    // comparison.
    EXPECT_EQ(line->alignment() & Qt::AlignHorizontal_Mask, c.horizontal);
  }
}

// Assistive tools read a text box by the name of the label that is for it;
// without one, by the short part of its hint (as a tooltip names what
// nothing else names).
TEST(StdCtrlsEdit, AssistiveToolsNameABoxByItsLabelElseByItsHint) {
  TComponentPtr<TForm> form(new TForm(nullptr));
  auto* edit = new TEdit(form.get());
  edit->SetParent(form.get());
  // Asks Qt's accessibility interface anew each time, just as an assistive tool would, so each
  // later check sees the current name.
  auto name = [edit] {
    return QAccessible::queryAccessibleInterface(edit->Impl()->Widget())->text(QAccessible::Name).toStdString();
  };
  EXPECT_EQ(name(), "");
  edit->SetHint("Enter the text to find|Finds it in the report");
  EXPECT_EQ(name(), "Enter the text to find");
  auto* label = new TLabel(form.get());
  label->SetParent(form.get());
  label->SetCaption("&Search for:");
  label->SetFocusControl(edit);
  EXPECT_EQ(name(), "Search for:");
  // The hint changes while the label still names the box: the name must not follow it now, but the
  // new hint has to be there once the label is taken away.
  edit->SetHint("Another hint");
  EXPECT_EQ(name(), "Search for:");
  label->SetFocusControl(nullptr);
  EXPECT_EQ(name(), "Another hint");
}

// A name given to the control wins over its labels and its hint. Of two
// labels for one box, shown in turn (one hidden before it was given the
// box, as a form file reads it), the one showing names the box.
TEST(StdCtrlsEdit, AGivenNameWinsAndOnlyAShownLabelNamesABox) {
  TComponentPtr<TForm> form(new TForm(nullptr));
  auto* edit = new TEdit(form.get());
  edit->SetParent(form.get());
  edit->SetHint("Total");
  auto name = [edit] {
    return QAccessible::queryAccessibleInterface(edit->Impl()->Widget())->text(QAccessible::Name).toStdString();
  };
  // SetVisible comes before SetFocusControl on purpose. The other way round the hidden label would
  // first be linked while showing, and the case of a label that is hidden when it gets its box
  // would go untested.
  auto label = [&](const char* caption, bool visible) {
    auto* l = new TLabel(form.get());
    l->SetParent(form.get());
    l->SetCaption(caption);
    l->SetVisible(visible);
    l->SetFocusControl(edit);
    return l;
  };
  TLabel* withInstallation = label("Total with installation:", false);
  TLabel* without = label("Total:", true);
  EXPECT_EQ(name(), "Total:");
  without->SetVisible(false);
  withInstallation->SetVisible(true);
  EXPECT_EQ(name(), "Total with installation:");
  // Now neither label is showing, so the name falls back to the hint.
  withInstallation->SetVisible(false);
  EXPECT_EQ(name(), "Total");
  edit->SetAccessibleName("Grand total");
  // Showing a label again puts the given name up against one that would otherwise name the box.
  without->SetVisible(true);
  EXPECT_EQ(name(), "Grand total");
  edit->SetAccessibleName("");
  EXPECT_EQ(name(), "Total:");
}

// Any control takes a given name, over what Qt would read for it (here the
// caption of a check box).
TEST(StdCtrlsEdit, AnyControlTakesAGivenName) {
  TComponentPtr<TForm> form(new TForm(nullptr));
  auto* box = new TCheckBox(form.get());
  box->SetParent(form.get());
  box->SetCaption("Colla&te");
  box->SetAccessibleName("Collate");
  EXPECT_EQ(QAccessible::queryAccessibleInterface(box->Impl()->Widget())->text(QAccessible::Name).toStdString(),
            "Collate");
}

TEST(StdCtrlsMemo, LinesFollowTheWidgetBothWays) {
  auto form = FormFromResource();
  auto* memo = Find<TMemo>(form.get(), "Memo1");
  auto* widget = WidgetOf<QPlainTextEdit>(memo);
  TStrings* lines = memo->GetLines();
  EXPECT_EQ(memo->GetText(), "First line\r\nSecond line\r\n");
  // The lines go from First line, Second line to Zero, First line, Second line, Third. Put
  // replaces index 2 and Delete removes index 1, which leaves Zero, Two, Third.
  lines->Add("Third");
  lines->Insert(0, "Zero");
  lines->Put(2, "Two");
  lines->Delete(1);
  // The widget divides lines by a bare line feed, while the memo's own text uses carriage return
  // and line feed.
  EXPECT_EQ(widget->toPlainText(), "Zero\nTwo\nThird\n");
  EXPECT_EQ(lines->GetText(), memo->GetText());
  // Changes the widget behind the control's back, as typing would. The lines must be read from it
  // and not from a copy kept earlier.
  widget->setPlainText("typed\nby hand");
  EXPECT_EQ(lines->GetCommaText(), "typed,\"by hand\"");
  memo->SetText("a\r\nb");
  EXPECT_EQ(lines->GetCount(), 2);
  EXPECT_EQ(lines->Get(1), "b");
  EXPECT_EQ(MessageOf<EStringListError>([&] { lines->Get(2); }), "List index out of bounds (2)");
  EXPECT_EQ(MessageOf<EStringListError>([&] { lines->Delete(-1); }), "List index out of bounds (-1)");
  lines->Clear();
  EXPECT_EQ(lines->GetCount(), 0);
  EXPECT_EQ(memo->GetText(), "");
}

// ---- buttons and forms --------------------------------------------------------------------

TEST(StdCtrlsButton, ModalResultClosesTheModalForm) {
  TComponentPtr<TForm> form(new TForm(nullptr));
  auto* ok = new TButton(form.get());
  ok->SetParent(form.get());
  ok->SetModalResult(mrOk);
  int clicks = 0;
  ok->SetOnClick(Counter(clicks));
  EXPECT_EQ(ok->GetWidth(), 75);
  EXPECT_EQ(ok->GetHeight(), 25);
  EXPECT_TRUE(ok->GetTabStop());
  // Queued before ShowModal because that call does not return until the form closes; the click
  // runs inside its event loop.
  QTimer::singleShot(0, [ok] { WidgetOf<QAbstractButton>(ok)->click(); });
  // Should the click fail to close the form, this ends it with mrAbort, so the test fails on the
  // result and does not hang.
  guitest::TModalWatchdog neverHang([&form] { form->SetModalResult(mrAbort); });
  EXPECT_EQ(form->ShowModal(), mrOk);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(form->GetVisible());
}

TEST(StdCtrlsButton, EnterAndEscapeClickTheDefaultAndCancelButtons) {
  // The key is sent to the edit and not to a button, so the form itself has to turn Enter into a
  // click on the default button and Escape into one on the cancel button.
  struct Case {
    int key;
    QString text;
    TModalResult expected;
  };
  for (const Case& c : {Case{Qt::Key_Return, "\r", mrOk}, Case{Qt::Key_Escape, "\x1b", mrCancel}}) {
    SCOPED_TRACE(c.expected);
    auto form = FormFromResource();
    auto* edit = Find<TEdit>(form.get(), "Edit1");
    // The lambda holds locals by reference, which works because it runs inside ShowModal, while
    // they still exist.
    QTimer::singleShot(0, [&] { Key(edit->Impl()->Widget(), c.key, c.text); });
    guitest::TModalWatchdog neverHang([&form] { form->SetModalResult(mrAbort); });
    EXPECT_EQ(form->ShowModal(), c.expected);
    // The characters that come with the two keys must not end up in the edit's text.
    EXPECT_EQ(edit->GetText(), "0");
  }
}

TEST(StdCtrlsTimer, FiresFromTheEventLoopUntilDisabled) {
  TComponentPtr<TTimer> timer(new TTimer(nullptr));
  EXPECT_TRUE(timer->GetEnabled());
  EXPECT_EQ(timer->GetInterval(), 1000u);
  int fired = 0;
  timer->SetInterval(10);
  timer->SetOnTimer(Counter(fired));
  // Waiting for three runs shows that the timer repeats and is not a single shot.
  EXPECT_TRUE(testkit::WaitUntil([&] { return fired >= 3; }));
  timer->SetEnabled(false);
  // Sampled after the timer is stopped, as it may have fired more than three times by then.
  const int stopped = fired;
  testkit::ProcessEvents(60);  // six intervals in which nothing may fire
  EXPECT_EQ(fired, stopped);
  timer->SetEnabled(true);
  // The timer is still enabled here, so it is the interval alone that keeps it from firing.
  timer->SetInterval(0);  // no interval: no timer
  testkit::ProcessEvents(60);  // six former intervals in which nothing may fire
  EXPECT_EQ(fired, stopped);
}

namespace {

// A form with a published timer handler for timers read from a stream.
class TStdTimerForm : public TForm {
  FOLIAN_CLASS(TStdTimerForm, TForm)

 public:
  explicit TStdTimerForm(TComponent* owner) : TForm(owner) {}
  // Reached by name: the registration below publishes it, and the form's text links it to the
  // timer's OnTimer.
  void TimerTick(TObject*) { ++ticks; }
  int ticks = 0;
};

}  // namespace

// Publishes the method under the name that the form's text uses. Without this entry the reader
// could not resolve "OnTimer = TimerTick" to a method.
FOLIAN_IMPLEMENT_CLASS(TStdTimerForm, TForm, [](TClassBuilder<TStdTimerForm>& b) {
  b.Method("TimerTick", &TStdTimerForm::TimerTick);
})

TEST(StdCtrlsTimer, ATimerReadWithItsFormStartsOnceTheFormIsRead) {
  // Has to be this class and not a plain TForm, as the handler's name is looked up in the form
  // being read.
  TComponentPtr<TStdTimerForm> form(new TStdTimerForm(nullptr));
  // The text does not mention Enabled, so the timer keeps its default of being on and has to start
  // by itself after the reading.
  TStringStream in(
      "object F: TStdTimerForm\r\n  object T: TTimer\r\n    Interval = 10\r\n"
      "    OnTimer = TimerTick\r\n  end\r\nend\r\n");
  TMemoryStream binary;
  ObjectTextToBinary(in, binary);
  binary.SetPosition(0);
  ReadComponent(binary, form.get());
  EXPECT_TRUE(testkit::WaitUntil([&] { return form->ticks >= 2; }));
}

TEST(StdCtrlsTimer, ATimerMayFreeItselfInItsHandler) {
  // A raw pointer without an owner, since the handler frees the timer and a second owner would
  // free it again.
  TTimer* timer = new TTimer(nullptr);
  int fired = 0;
  timer->SetInterval(5);
  timer->SetOnTimer([&](TObject*) {
    // Counting comes before Free, which destroys the timer and may take this handler and what it
    // captured along with it. Nothing may follow Free here.
    ++fired;
    timer->Free();
  });
  EXPECT_TRUE(testkit::WaitUntil([&] { return fired > 0; }));
  testkit::ProcessEvents(50);  // ten intervals: a timer left alive fires again
  EXPECT_EQ(fired, 1);
}

// ---- labels -------------------------------------------------------------------------------

TEST(StdCtrlsLabel, AutoSizeFollowsTheTextInTheFont) {
  TBitmap bitmap;
  bitmap.SetSize(1, 1);
  TCanvas* canvas = bitmap.GetCanvas();
  // The caption as given and the text that should be measured for it. One '&' marks the access key
  // and takes no room, "&&" stands for a single '&' in the text, and with ShowAccelChar off the
  // '&' is an ordinary character.
  struct Case {
    const char* caption;
    bool showAccel;
    const char* measured;
  };
  const Case cases[] = {
      {"Hello", true, "Hello"}, {"&Save file", true, "Save file"}, {"A&&B", true, "A&B"},
      {"&Save", false, "&Save"}, {"", true, " "},
  };
  TComponentPtr<TForm> form(new TForm(nullptr));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    auto* label = new TLabel(form.get());
    label->SetParent(form.get());
    label->SetShowAccelChar(c.showAccel);
    label->SetCaption(c.caption);
    canvas->GetFont()->Assign(label->GetFont());
    EXPECT_EQ(label->GetWidth(), canvas->TextWidth(c.measured));
    EXPECT_EQ(label->GetHeight(), canvas->TextHeight(c.measured));
    // Only the font changes, so the label has to measure itself again without a new caption. The
    // canvas needs the font assigned once more before it can give the new expected width.
    label->GetFont()->SetSize(16);
    canvas->GetFont()->Assign(label->GetFont());
    EXPECT_EQ(label->GetWidth(), canvas->TextWidth(c.measured));
  }
  auto* right = new TLabel(form.get());
  right->SetParent(form.get());
  right->SetAlignment(taRightJustify);
  // The right edge is at 100 + 10 = 110. As the text is aligned to the right, the label has to
  // grow to the left and keep that edge.
  right->SetBounds(100, 10, 10, 13);
  right->SetCaption("A longer caption");
  EXPECT_EQ(right->GetLeft() + right->GetWidth(), 110);
  // With AutoSize off the short caption must not shrink the label, which keeps the width that the
  // long one gave it.
  right->SetAutoSize(false);
  right->SetCaption("x");
  EXPECT_EQ(right->GetLeft() + right->GetWidth(), 110);
  EXPECT_GT(right->GetWidth(), 50);
}

// ---- the key filter path ------------------------------------------------------------------

TEST(StdCtrlsEdit, KeyPressHandlerReplacesRejectedKeysByZero) {
  auto form = FormFromResource();
  auto* edit = Find<TEdit>(form.get(), "Edit1");
  std::vector<int> chars;
  // The key comes by reference, so the handler can change it. Digits and the backspace, 8, pass;
  // for anything else the whole text is selected and the key turned into '0', which then replaces
  // the selection.
  edit->SetOnKeyPress([&](TObject*, char32_t& key) {
    chars.push_back(static_cast<int>(key));
    if (key == 8 || (key >= '0' && key <= '9')) return;
    edit->SelectAll();
    key = '0';
  });
  QWidget* w = edit->Impl()->Widget();
  edit->SetText("");
  QApplication::clipboard()->setText("marker");
  struct Step {
    int key;
    QString text;
    Qt::KeyboardModifiers mods;
    const char* expected;
  };
  // The steps share one edit. After "12" the minus sign selects both digits and becomes 0, giving
  // "0", and the 5 lands behind it, giving "05". Ctrl+C and Enter arrive as the characters 3 and
  // 13, so they are turned into 0 in the same way.
  const Step steps[] = {
      {Qt::Key_1, "1", Qt::NoModifier, "1"},
      {Qt::Key_2, "2", Qt::NoModifier, "12"},
      {Qt::Key_Minus, "-", Qt::NoModifier, "0"},
      {Qt::Key_5, "5", Qt::NoModifier, "05"},
      {Qt::Key_C, QString(QChar(3)), Qt::ControlModifier, "0"},
      {Qt::Key_3, "3", Qt::NoModifier, "03"},
      {Qt::Key_Return, "\r", Qt::NoModifier, "0"},
      {Qt::Key_Backspace, "\b", Qt::NoModifier, ""},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.expected);
    Key(w, s.key, s.text, s.mods);
    EXPECT_EQ(edit->GetText(), s.expected);
  }
  // One entry for each press, control characters included, so no key skipped the handler or passed
  // through it twice.
  EXPECT_EQ(chars, (std::vector<int>{'1', '2', '-', '5', 3, '3', 13, 8}));
  // The handler had just selected the whole text, so a copy that still ran after the key was
  // replaced would have overwritten the marker.
  EXPECT_EQ(QApplication::clipboard()->text(), "marker");  // Ctrl+C copied nothing

  // A read-only edit takes no typed character: its text stays and ends selected.
  edit->SetText("400");
  edit->SetReadOnly(true);
  Key(w, Qt::Key_5, "5");
  EXPECT_EQ(edit->GetText(), "400");
  // The handler still runs on a read-only edit: x makes it select everything, but the '0' it puts
  // in place of the key is not inserted. That leaves all three characters selected.
  Key(w, Qt::Key_X, "x");
  EXPECT_EQ(edit->GetText(), "400");
  EXPECT_EQ(edit->GetSelStart(), 0);
  EXPECT_EQ(edit->GetSelLength(), 3);
  EXPECT_EQ(edit->GetSelText(), "400");
}

// A typed character reaches KeyPress whole, whatever script it belongs to
// (a pair of surrogates as its one character), and the edit takes it; a
// handler may hand the edit another such character instead.
TEST(StdCtrlsEdit, KeyPressSeesEveryCharacterWhole) {
  auto form = FormFromResource();
  auto* edit = Find<TEdit>(form.get(), "Edit1");
  std::vector<char32_t> chars;
  edit->SetOnKeyPress([&](TObject*, char32_t& key) {
    // Recorded before the replacement, so the list holds the x itself while the text ends in Ć.
    chars.push_back(key);
    if (key == U'x') key = 0x0106;  // Ć
  });
  QWidget* w = edit->Impl()->Widget();
  // The form sets a limit of 6, too few for the ten characters typed below; 0 lifts it.
  edit->SetMaxLength(0);
  edit->SetText("");
  const std::u32string typed = U"čćđČĆĐф中\U0001F600x";
  // One key event for each character. U+1F600 takes two UTF-16 units in the QString, yet has to
  // reach the handler as a single value.
  for (char32_t ch : typed) Key(w, Qt::Key_unknown, QString::fromUcs4(&ch, 1));
  EXPECT_EQ(chars, std::vector<char32_t>(typed.begin(), typed.end()));
  EXPECT_EQ(edit->GetText(), "čćđČĆĐф中\xF0\x9F\x98\x80Ć");
}

// A key-up handler may free its control: the release goes no further.
TEST(StdCtrlsEdit, AKeyUpHandlerMayFreeItsEdit) {
  auto form = FormFromResource();
  form->Show();
  auto* edit = Find<TEdit>(form.get(), "Edit1");
  int ups = 0;
  // The edit is captured by value and the count raised first, as after Free neither the edit nor
  // its handler may be used.
  edit->SetOnKeyUp([&ups, edit](TObject*, Word&, TShiftState) {
    ++ups;
    edit->Free();
  });
  testkit::PressKey(edit, 'A');
  // The wait runs the event loop, in case the release has not been delivered by the time PressKey
  // returns.
  EXPECT_TRUE(testkit::WaitUntil([&] { return ups > 0; })) << "the key's release never came";
  EXPECT_EQ(ups, 1);
  // A freed component takes itself off its owner's list, so the form no longer finds it by name.
  EXPECT_EQ(form->FindComponent("Edit1"), nullptr);
}

// ---- painting and pictures ----------------------------------------------------------------

TEST(StdCtrlsPaint, PanelsShapesAndImagesPaintTheirParts) {
  auto form = FormFromResource();
  // Grabbing paints the widget into an image, so the form need not be shown. Both sides go through
  // ColorToRGB because colours such as clBtnShadow name a system colour and not a fixed value.
  auto pixel = [](TControl* c, int x, int y) {
    const QImage img = c->Impl()->Widget()->grab().toImage();
    return ColorToRGB(FromQRgb(img.pixel(x, y)));
  };
  // The raised outer bevel is light at the top left and dark at the bottom right. The lowered
  // inner one starts dark at (1, 1), and a point three pixels in shows the panel's own colour.
  auto* panel = Find<TPanel>(form.get(), "Panel1");  // raised outer, lowered inner bevel
  EXPECT_EQ(pixel(panel, 0, 0), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(pixel(panel, panel->GetWidth() - 1, panel->GetHeight() - 1), ColorToRGB(clBtnShadow));
  EXPECT_EQ(pixel(panel, 1, 1), ColorToRGB(clBtnShadow));
  EXPECT_EQ(pixel(panel, 3, panel->GetHeight() - 3), ColorToRGB(clSkyBlue));
  auto* shape = Find<TShape>(form.get(), "Shape1");
  EXPECT_EQ(pixel(shape, 20, 20), ColorToRGB(clRed));
  auto* box = Find<TPaintBox>(form.get(), "PaintBox1");
  // The handler runs while pixel() grabs the box, so the check inside it is made then. The brush
  // has to hold the box's colour before the handler changes it.
  box->SetOnPaint([box](TObject*) {
    TCanvas* canvas = box->GetCanvas();
    EXPECT_EQ(canvas->GetBrush()->GetColor(), clMoneyGreen);  // the box's Color
    canvas->GetBrush()->SetColor(clLime);
    canvas->FillRect(Rect(0, 0, 10, 10));
  });
  EXPECT_EQ(pixel(box, 5, 5), ColorToRGB(clLime));
  auto* image = Find<TImage>(form.get(), "Image1");  // a red 2 x 2 bitmap at the top left
  EXPECT_EQ(pixel(image, 1, 1), ColorToRGB(clRed));
  // Centred in 81 by 46, the 2 by 2 picture starts at (81 - 2) / 2 = 39 and (46 - 2) / 2 = 22, so
  // the pixel at (40, 22) belongs to it.
  image->SetCenter(true);
  EXPECT_EQ(pixel(image, 40, 22), ColorToRGB(clRed));
}

TEST(StdCtrlsPanel, ClicksInTheClientAreaReachThePanel) {
  auto form = FormFromResource();
  auto* panel = Find<TPanel>(form.get(), "Panel1");
  int clicks = 0;
  TPoint down;
  panel->SetOnClick(Counter(clicks));
  panel->SetOnMouseDown([&](TObject*, TMouseButton, TShiftState, Integer x, Integer y) { down = Point(x, y); });
  // The events go to the inner widget that holds the panel's children, so the panel has to pick
  // them up from there and report the position in client coordinates.
  QWidget* client = panel->Impl()->Container();
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent e(type, QPointF(100, 30), client->mapToGlobal(QPointF(100, 30)), Qt::LeftButton,
                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(client, &e);
  }
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(down, Point(100, 30));
  // A single border puts the client area (and the children) inside a 2-pixel edge.
  panel->SetBorderStyle(bsSingle);
  // The panel is 249 by 57; two pixels on each side leave 245 by 53.
  EXPECT_EQ(panel->GetClientWidth(), 245);
  EXPECT_EQ(client->geometry(), QRect(2, 2, 245, 53));
}

TEST(StdCtrlsImage, DestRectPlacesThePicture) {
  struct Case {
    bool stretch, center, proportional;
    Integer picW, picH;
    TRect expected;
  };
  // Centring 40 by 20 in 100 by 100 leaves (100 - 40) / 2 = 30 at the left and 40 at the top.
  // Stretched in proportion it grows by 2.5, the smaller of 100 / 40 and 100 / 20, to 100 by 50. A
  // 400 by 100 picture shrinks to 100 by 25, and (100 - 25) / 2 = 37 is its top.
  const Case cases[] = {
      {false, false, false, 40, 20, Rect(0, 0, 40, 20)},
      {false, true, false, 40, 20, Rect(30, 40, 70, 60)},
      {true, false, false, 40, 20, Rect(0, 0, 100, 100)},
      {true, false, true, 40, 20, Rect(0, 0, 100, 50)},
      {false, false, true, 40, 20, Rect(0, 0, 40, 20)},     // fits: not scaled up
      {false, true, true, 400, 100, Rect(0, 37, 100, 62)},  // too large: scaled down
      {true, false, false, 0, 0, Rect(0, 0, 100, 100)},
  };
  TComponentPtr<TImage> image(new TImage(nullptr));
  image->SetBounds(0, 0, 100, 100);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picW);
    TBitmap bitmap;
    if (c.picW > 0) bitmap.SetSize(c.picW, c.picH);
    // A width of 0 in the table stands for having no picture, in which case stretching still gives
    // the whole control.
    image->GetPicture()->SetGraphic(c.picW > 0 ? &bitmap : nullptr);
    // All three switches are set in every round, so nothing carries over from the row before.
    image->SetStretch(c.stretch);
    image->SetCenter(c.center);
    image->SetProportional(c.proportional);
    EXPECT_EQ(image->DestRect(), c.expected);
  }
  TBitmap bitmap;
  bitmap.SetSize(30, 12);
  // Set before the picture changes, so it is the arrival of the new picture that has to resize the
  // control.
  image->SetAutoSize(true);
  image->GetPicture()->SetGraphic(&bitmap);
  EXPECT_EQ(image->BoundsRect(), Rect(0, 0, 30, 12));
}
