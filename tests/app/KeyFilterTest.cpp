// The digit filter of the typed number fields: digits and backspace pass,
// any other character sets the field to "0" with a beep.
#include "tests/app/WizardTesting.h"

namespace {

using wiz::Wizard;

// One action on the field: typed characters, or a key with modifiers.
struct Action {
  std::string typed;
  Word key = 0;
  TShiftState shift{};
};

TEST_F(Wizard, QuantityFieldTakesOnlyDigits) {
  struct Case {
    const char* name;
    std::string start;
    std::vector<Action> actions;
    const char* text;
    int beeps;
  };
  const Case cases[] = {
      {"digits", "", {{"1"}, {"2"}}, "12", 0},
      {"backspace down to empty", "12", {{"", VK_BACK}, {"", VK_BACK}}, "", 0},
      {"minus", "12", {{"-"}}, "0", 1},
      {"point", "12", {{"."}}, "0", 1},
      {"comma", "12", {{","}}, "0", 1},
      {"blank", "12", {{" "}}, "0", 1},
      {"letter", "12", {{"a"}}, "0", 1},
      {"Enter", "12", {{"", VK_RETURN}}, "0", 1},
      {"Escape", "12", {{"", VK_ESCAPE}}, "0", 1},
      {"Ctrl+V", "12", {{"", 'V', {ssCtrl}}}, "0", 1},
      {"Ctrl+X", "12", {{"", 'X', {ssCtrl}}}, "0", 1},
      {"Ctrl+Z", "12", {{"", 'Z', {ssCtrl}}}, "0", 1},
      {"Alt+letter types nothing", "12", {{"", 'A', {ssAlt}}}, "12", 0},
      {"then 5", "12", {{"x"}, {"5"}}, "05", 1},
      {"then 0", "12", {{"x"}, {"0"}}, "00", 1},
      {"keys without a character", "12", {{"", VK_HOME}, {"", VK_DELETE}, {"", VK_RIGHT}, {"3"}}, "23", 0},
  };
  GoToStep(2);
  for (const Case& c : cases) {
    Retype(F().kol7, c.start);
    ASSERT_EQ(F().kol7->GetText(), c.start) << c.name;
    const Integer beeps = MessageBeepCount();
    for (const Action& a : c.actions) {
      if (a.key) testkit::PressKey(F().kol7, a.key, a.shift);
      else Type(F().kol7, a.typed);
    }
    EXPECT_EQ(F().kol7->GetText(), c.text) << c.name;
    EXPECT_EQ(MessageBeepCount() - beeps, c.beeps) << c.name;
  }
}

// The copy shortcut copies nothing: it is a character like any other.
TEST_F(Wizard, CopyShortcutIsFiltered) {
  GoToStep(2);
  Retype(F().kol3, "12");
  QApplication::clipboard()->setText("before");
  wiz::WidgetOf<QLineEdit>(F().kol3)->selectAll();
  const Integer beeps = MessageBeepCount();
  testkit::PressKey(F().kol3, 'C', {ssCtrl});
  EXPECT_EQ(F().kol3->GetText(), "0");
  EXPECT_EQ(MessageBeepCount() - beeps, 1);
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "before");
}

TEST_F(Wizard, InstallationFeeFieldIsReadOnlyAndFiltered) {
  const Integer beeps = MessageBeepCount();
  Type(F().Edit37, "5");
  EXPECT_EQ(F().Edit37->GetText(), "400");
  EXPECT_EQ(MessageBeepCount(), beeps);
  Type(F().Edit37, "x");
  EXPECT_EQ(F().Edit37->GetText(), "400");
  EXPECT_EQ(F().Edit37->GetSelText(), "400");
  EXPECT_EQ(MessageBeepCount() - beeps, 1);
}

// Each of the 53 filtered fields selects its own text on a rejected key,
// never another field's.
TEST_F(Wizard, EachFieldFiltersItsOwnText) {
  std::vector<TEdit*> quantities;
  for (int row = 1; row <= 52; ++row) quantities.push_back(Kol(row));
  GoToStep(2);
  for (TEdit* q : quantities) Retype(q, "77");
  for (size_t i = 0; i < quantities.size(); ++i) {
    TEdit* q = quantities[i];
    if (i == 45) GoToStep(3);
    const Integer beeps = MessageBeepCount();
    Type(q, "x");
    EXPECT_EQ(q->GetText(), "0") << q->GetName();
    EXPECT_EQ(MessageBeepCount() - beeps, 1) << q->GetName();
    for (size_t k = i + 1; k < quantities.size(); ++k)
      ASSERT_EQ(quantities[k]->GetText(), "77") << quantities[k]->GetName() << " after " << q->GetName();
  }
  EXPECT_EQ(F().Edit37->GetSelLength(), 0);
  // Every field has its handler of its own.
  for (TEdit* q : quantities) {
    const TMethod m = q->GetOnKeyPress().Method();
    EXPECT_EQ(MethodName(m), q->GetName() + "KeyPress");
  }
  EXPECT_EQ(MethodName(F().Edit37->GetOnKeyPress().Method()), "Edit37KeyPress");
}

}  // namespace
