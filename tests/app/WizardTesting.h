#pragma once
// Driving the wizard's real form (read from its resource TFORM1) as a user
// does: clicks on buttons, radio buttons and check boxes, choosing a size
// from the combo's list, typed characters and keys, pasted text.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "platform/gui/Dialogs.h"
#include "platform/testkit/WindowTestKit.h"
#include "platform/internal/ControlImpl.h"

namespace wiz {

inline const char* const kTitle = "Izracunajte ukupnu cenu kaljeve peci";

template <class W>
W* WidgetOf(const TControl* c) {
  return c && c->Impl() ? qobject_cast<W*>(c->Impl()->Widget()) : nullptr;
}

// A fresh main form, shown off-screen, for each test.
class Wizard : public ::testing::Test {
 protected:
  void SetUp() override {
    // The off-screen platform reports that a popup list cannot grab the
    // keyboard each time the size list opens; that says nothing here.
    static const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& text) {
          if (text.startsWith(QLatin1String("This plugin does not support"))) return;
          if (previous) previous(type, context, text);
        });
    Application()->Initialize();
    Application()->SetTitle(kTitle);
    Recreate();
  }
  void TearDown() override { form_.reset(); }

  TForm1& F() { return *form_; }

  // Starts again with a fresh form.
  void Recreate() {
    form_.reset(CreateFormFromResource<TForm1>(nullptr));
    form_->Show();
    testkit::ProcessEvents();
  }

  // Catalogue row 1..52: quantity and unit price edits.
  TEdit* Kol(int row) { return dynamic_cast<TEdit*>(F().FindComponent("kol" + std::to_string(row))); }
  TEdit* Cena(int row) { return dynamic_cast<TEdit*>(F().FindComponent("cena" + std::to_string(row))); }

  void Click(TControl* c) { testkit::Click(c); }

  // A left mouse click (press and release) at `at` inside widget `w`.
  static void MouseClick(QWidget* w, QPoint at) {
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(w, &release);
    testkit::ProcessEvents();
  }

  // A user's click on the round button of item `index` of a radio group
  // (nothing happens when the group is disabled).
  void ClickItem(TRadioGroup* group, int index) {
    auto* b = qobject_cast<QAbstractButton*>(group->ButtonWidget(index));
    ASSERT_NE(b, nullptr);
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    const QRect indicator = b->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &opt, b);
    MouseClick(b, indicator.center());
  }

  // Opens the size list with a click on the combo's arrow and clicks item
  // `index`, as a user chooses a size.
  void ChooseSize(int index) {
    auto* box = WidgetOf<QComboBox>(F().dimenzije_peci);
    ASSERT_NE(box, nullptr);
    QStyleOptionComboBox opt;
    opt.initFrom(box);
    opt.editable = box->isEditable();
    opt.subControls = QStyle::SC_All;
    const QRect arrow = box->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, box);
    QMouseEvent press(QEvent::MouseButtonPress, arrow.center(), box->mapToGlobal(arrow.center()), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &press);
    testkit::ProcessEvents();
    QAbstractItemView* view = box->view();
    ASSERT_TRUE(view->isVisible()) << "a click on the arrow opens the list";
    const QModelIndex item = box->model()->index(index, 0);
    view->scrollTo(item);
    // The pointer moves onto the item, then clicks it.
    QWidget* port = view->viewport();
    const QPoint at = view->visualRect(item).center();
    QMouseEvent move(QEvent::MouseMove, at, port->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(port, &move);
    MouseClick(port, at);
    ASSERT_FALSE(view->isVisible()) << "the list closes on the click";
  }

  // Types into the focused field: each character as a key press.
  void Type(TWinControl* c, const std::string& text) { testkit::TypeText(c, text); }

  // Replaces a field's text with keys only: End, Backspace over the old
  // text, then the new characters.
  void Retype(TEdit* e, const std::string& text) {
    testkit::PressKey(e, VK_END);
    for (size_t i = e->GetText().size(); i > 0; --i) testkit::PressKey(e, VK_BACK);
    Type(e, text);
  }

  // Pastes `text` over a field's whole text from the clipboard, as the
  // field's context menu does (no key reaches the field).
  void Paste(TEdit* e, const std::string& text) {
    QApplication::clipboard()->setText(QString::fromStdString(text));
    auto* w = WidgetOf<QLineEdit>(e);
    w->selectAll();
    w->paste();
  }

  // Step 1 done as a user would: a size, a model and a colour.
  void CompleteStep1(int size = 0, int model = 0, int colour = 0) {
    ChooseSize(size);
    ClickItem(F().RadioGroup1, model);
    ClickItem(F().RadioGroup2, colour);
  }

  // Completes step 1 when needed and clicks "Dalje >>>" up to step `index`
  // (0..4) from wherever the wizard stands before it.
  void GoToStep(int index) {
    if (!F().Button1->GetEnabled()) CompleteStep1();
    while (F().PageControl1->GetActivePageIndex() < index) Click(F().Button1);
    ASSERT_EQ(F().PageControl1->GetActivePageIndex(), index);
  }

  // The texts of every edit on the form, to check that none shows a
  // non-number such as "INF" or "NAN".
  std::vector<std::string> AllEditTexts() {
    std::vector<std::string> texts;
    for (Integer i = 0; i < F().ComponentCount(); ++i)
      if (auto* e = dynamic_cast<TEdit*>(F().Components(i))) texts.push_back(e->GetText());
    return texts;
  }

  QTabBar* TabBar() {
    QWidget* w = F().PageControl1->Impl()->Widget();
    return w ? w->findChild<QTabBar*>() : nullptr;
  }

  TComponentPtr<TForm1> form_;
};

}  // namespace wiz
