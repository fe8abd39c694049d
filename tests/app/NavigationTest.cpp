// Moving between the steps, the closing step's totals, the restart, and the
// error boxes of text that is no number.
#include "platform/core/Conversions.h"
#include "platform/core/FormatSettings.h"
#include "tests/app/WizardTesting.h"

namespace {

using wiz::Wizard;

class Closing : public Wizard {
 protected:
  // Step 1 with no tiles: a typed size that is no list item opens the model
  // choice and leaves the tile count as it is ("0" at start).
  void NoTiles() {
    wiz::WidgetOf<QComboBox>(F().dimenzije_peci)->lineEdit()->selectAll();
    Type(F().dimenzije_peci, "x");
    ClickItem(F().RadioGroup1, 0);
    ClickItem(F().RadioGroup2, 0);
  }

  // Drives the wizard to the closing step with the materials' quantities
  // typed on step 4 (rows 46..52) and the installation accepted or not.
  void Close(const std::vector<std::pair<int, std::string>>& materials, bool declined) {
    NoTiles();
    if (declined) ClickItem(F().RadioGroup6, 1);
    GoToStep(3);
    for (const auto& [row, text] : materials) Retype(Kol(row), text);
    Click(F().Button1);
    ASSERT_EQ(F().PageControl1->GetActivePageIndex(), 4);
  }
};

// The example of the price list: 48 tiles at 475, door 1, a glazed pipe of
// 30 cm, installation accepted.
TEST_F(Closing, ExampleQuote) {
  CompleteStep1(0, 0, 0);
  Click(F().Button1);
  Click(F().CheckBox1);
  Click(F().Button1);
  Click(F().Button1);
  ClickItem(F().RadioGroup3, 0);
  ClickItem(F().RadioGroup4, 0);
  Click(F().Button1);
  struct Value { TEdit* e; const char* text; };
  const Value expected[] = {
      {F().dimenzija, "2 x 2 x 4"}, {F().kaljevi, "22800"}, {F().vrata, "9000"}, {F().samot, "0"},
      {F().dimne_cevi, "1100"}, {F().materijal, "0"}, {F().montaza, "19200"},
      {F().Edit100, "27881.3559322034"}, {F().Edit89, "5018.64406779661"}, {F().Edit94, "52100"},
  };
  for (const Value& v : expected) EXPECT_EQ(v.e->GetText(), v.text) << v.e->GetName();
  EXPECT_TRUE(F().Label58->GetVisible());
  EXPECT_FALSE(F().Label62->GetVisible());

  // Back and Next again give the same values; a quantity changed on step 3
  // in between changes the firebrick total and the totals.
  Click(F().Button3);
  Click(F().Button1);
  for (const Value& v : expected) EXPECT_EQ(v.e->GetText(), v.text) << v.e->GetName();
  Click(F().Button3);
  Click(F().Button3);
  Retype(F().kol1, "3");
  Retype(F().kol36, "2");
  Click(F().Button1);
  Click(F().Button1);
  EXPECT_EQ(F().samot->GetText(), "2258");
  EXPECT_EQ(F().Edit100->GetText(), "29794.9152542373");
  EXPECT_EQ(F().Edit89->GetText(), "5363.08474576271");
  EXPECT_EQ(F().Edit94->GetText(), "54358");
}

// The VAT split and the grand total, which adds the texts as shown and so
// can differ from the sum in its last shown digit.
TEST_F(Closing, VatSplitAndGrandTotal) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, std::string>> materials;
    const char* sum;
    const char* net;
    const char* vat;
    const char* total;
  };
  const Case cases[] = {
      {"S=1000", {{52, "1"}, {51, "1"}, {50, "1"}, {49, "2"}}, "1000", "847.457627118644", "152.542372881356", "1000"},
      {"S=20100", {{52, "28"}, {51, "2"}, {50, "1"}, {49, "2"}}, "20100", "17033.8983050847", "3066.10169491525",
       "20099.9999999999"},
      {"S=21200", {{52, "30"}, {51, "1"}}, "21200", "17966.1016949153", "3233.89830508475", "21200.0000000001"},
      {"S=0", {}, "0", "0", "0", "0"},
      // The divisor is the extended value nearest 1.18: with the double
      // nearest it the VAT would end in ...779.
      {"S=50", {{46, "2"}}, "50", "42.3728813559322", "7.6271186440678", "50"},
  };
  for (const Case& c : cases) {
    Recreate();
    Close(c.materials, /*declined=*/true);
    EXPECT_EQ(F().materijal->GetText(), c.sum) << c.name;
    EXPECT_EQ(F().montaza->GetText(), "0") << c.name;
    EXPECT_EQ(F().Edit100->GetText(), c.net) << c.name;
    EXPECT_EQ(F().Edit89->GetText(), c.vat) << c.name;
    EXPECT_EQ(F().Edit94->GetText(), c.total) << c.name;
    EXPECT_FALSE(F().Label58->GetVisible()) << c.name;
    EXPECT_TRUE(F().Label62->GetVisible()) << c.name;
    EXPECT_EQ(F().Button1->GetCaption(), "Pocetak");
    EXPECT_TRUE(F().Button3->GetEnabled());
  }
  // With an installation amount of 400 the grand total of S = 1000 is
  // 1400. No size has one tile, so the count is set directly: one tile at
  // 475 and 21 x 25 of wire make S = 1000, and the fee is 400 x 1.
  Recreate();
  F().Edit1->SetText("1");
  Close({{46, "21"}}, false);
  EXPECT_EQ(F().kaljevi->GetText(), "475");
  EXPECT_EQ(F().montaza->GetText(), "400");
  EXPECT_EQ(F().Edit100->GetText(), "847.457627118644");
  EXPECT_EQ(F().Edit94->GetText(), "1400");
}

// The closing values use the locale's decimal separator, and what one
// handler wrote parses in the next.
TEST_F(Closing, DecimalCommaLocale) {
  const TFormatSettings saved = *FormatSettings();
  ChangeFormatSettings([](TFormatSettings& fs) {
    fs.DecimalSeparator = ",";
    fs.ThousandSeparator = ".";
  });
  Close({{52, "1"}, {51, "1"}, {50, "1"}, {49, "2"}}, true);
  EXPECT_EQ(F().Edit100->GetText(), "847,457627118644");
  EXPECT_EQ(F().Edit89->GetText(), "152,542372881356");
  EXPECT_EQ(F().Edit94->GetText(), "1000");
  SetFormatSettings(saved);
}

TEST_F(Wizard, StepsAndTabs) {
  QTabBar* bar = TabBar();
  ASSERT_NE(bar, nullptr);
  struct Expect { int step; const char* tab; const char* next; bool back; };
  auto check = [&](const Expect& e) {
    EXPECT_EQ(F().PageControl1->GetActivePageIndex(), e.step);
    ASSERT_EQ(bar->count(), 1) << e.step;
    EXPECT_EQ(bar->tabText(0).toStdString(), e.tab);
    TTabSheet* sheets[] = {F().TabSheet1, F().TabSheet2, F().TabSheet3, F().TabSheet4, F().TabSheet5};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(sheets[i]->GetTabVisible(), i == e.step) << e.step;
    EXPECT_EQ(F().Button1->GetCaption(), e.next);
    EXPECT_EQ(F().Button3->GetEnabled(), e.back) << e.step;
    EXPECT_TRUE(F().Button1->GetEnabled()) << e.step;
  };
  const Expect forward[] = {{1, "KORAK 2", "Dalje >>>", true}, {2, "KORAK 3", "Dalje >>>", true},
                            {3, "KORAK 4", "Dalje >>>", true}, {4, "Cena kaljeve peci", "Pocetak", true}};
  const Expect backward[] = {{3, "KORAK 4", "Dalje >>>", true}, {2, "KORAK 3", "Dalje >>>", true},
                             {1, "KORAK 2", "Dalje >>>", true}, {0, "KORAK 1", "Dalje >>>", false}};
  CompleteStep1();
  for (const Expect& e : forward) {
    Click(F().Button1);
    check(e);
  }
  for (const Expect& e : backward) {
    Click(F().Button3);
    check(e);
  }
  // Clicking the only tab changes nothing.
  const QPoint at = bar->tabRect(0).center();
  QMouseEvent press(QEvent::MouseButtonPress, at, bar->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(bar, &press);
  check({0, "KORAK 1", "Dalje >>>", false});
}

// Going back keeps every value; leaving steps 3 and 4 forward fills empty
// quantities with "0" and computes the totals without showing them.
TEST_F(Wizard, LeavingStepsForwardComputesTheirTotals) {
  GoToStep(2);
  Retype(F().kol1, "");
  Retype(F().kol2, "00");
  Retype(F().kol3, "2");
  Click(F().Button1);
  EXPECT_EQ(F().kol1->GetText(), "0");
  EXPECT_EQ(F().kol2->GetText(), "00");
  EXPECT_EQ(F().cena->GetText(), "280");
  EXPECT_FALSE(F().cena->GetVisible());
  EXPECT_FALSE(F().Label26->GetVisible());
  Retype(F().kol47, "");
  Retype(F().kol48, "4");
  Click(F().Button1);
  EXPECT_EQ(F().kol47->GetText(), "0");
  EXPECT_EQ(F().cena_2->GetText(), "100");
  EXPECT_EQ(F().materijal->GetText(), "100");
  EXPECT_EQ(F().samot->GetText(), "280");
  EXPECT_FALSE(F().cena_2->GetVisible());
  // Back to step 3 with the total line shown: leaving forward refreshes it.
  Click(F().Button3);
  Click(F().Button3);
  Click(F().Button4);
  Retype(F().kol3, "1");
  Click(F().Button1);
  EXPECT_TRUE(F().cena->GetVisible());
  EXPECT_EQ(F().cena->GetText(), "140");
  Click(F().Button3);
  EXPECT_EQ(F().kol3->GetText(), "1");
  EXPECT_EQ(F().kol48->GetText(), "4");
}

// "Pocetak" puts every step back to its start; ticked doors run their own
// handlers on the way; a declined installation is accepted again.
TEST_F(Wizard, RestartReturnsToTheStart) {
  CompleteStep1(30, 1, 3);
  ClickItem(F().RadioGroup6, 1);
  Click(F().Button1);
  Click(F().CheckBox2);
  Click(F().CheckBox5);
  Click(F().Button1);
  Retype(F().kol10, "4");
  Click(F().Button4);
  Click(F().Button1);
  ClickItem(F().RadioGroup3, 1);
  ClickItem(F().RadioGroup5, 2);
  Retype(F().kol50, "3");
  Click(F().Button6);
  Click(F().Button1);
  ASSERT_EQ(F().PageControl1->GetActivePageIndex(), 4);
  // 54 tiles x 1190 + doors 3300 + 2250 + firebrick 920 + pipe 750 + materials 180.
  EXPECT_EQ(F().Edit94->GetText(), "71660");

  Click(F().Button1);  // Pocetak
  EXPECT_EQ(F().PageControl1->GetActivePageIndex(), 0);
  EXPECT_EQ(TabBar()->count(), 1);
  EXPECT_EQ(TabBar()->tabText(0).toStdString(), "KORAK 1");
  EXPECT_EQ(F().Button1->GetCaption(), "Dalje >>>");
  EXPECT_FALSE(F().Button1->GetEnabled());
  EXPECT_FALSE(F().Button3->GetEnabled());
  EXPECT_EQ(F().dimenzije_peci->GetText(), "Izaberite dimenziju kaljeve peci");
  for (TEdit* e : {F().Edit1, F().Edit2, F().Edit3, F().montaza, F().Edit9, F().Edit10, F().Edit11, F().Edit12,
                   F().Edit13, F().Edit14, F().cenaDC})
    EXPECT_EQ(e->GetText(), "0") << e->GetName();
  for (TRadioGroup* g : {F().RadioGroup1, F().RadioGroup2, F().RadioGroup6, F().RadioGroup4, F().RadioGroup5})
    EXPECT_FALSE(g->GetEnabled()) << g->GetName();
  EXPECT_TRUE(F().RadioGroup3->GetEnabled());
  for (TRadioGroup* g : {F().RadioGroup1, F().RadioGroup2, F().RadioGroup3, F().RadioGroup4, F().RadioGroup5})
    EXPECT_EQ(g->GetItemIndex(), -1) << g->GetName();
  EXPECT_EQ(F().RadioGroup6->GetItemIndex(), 0);
  for (TControl* c : std::initializer_list<TControl*>{F().Label36, F().Label37, F().Label55, F().Edit37})
    EXPECT_TRUE(c->GetEnabled()) << c->GetName();
  for (TCheckBox* b : {F().CheckBox1, F().CheckBox2, F().CheckBox3, F().CheckBox4, F().CheckBox5})
    EXPECT_FALSE(b->GetChecked()) << b->GetName();
  EXPECT_EQ(F().Edit5->GetColor(), clWhite);
  EXPECT_EQ(F().Edit8->GetColor(), clWhite);
  EXPECT_EQ(F().Edit4->GetColor(), clWindow);
  for (int row = 1; row <= 52; ++row) EXPECT_EQ(Kol(row)->GetText(), "0") << row;
  for (TControl* c : std::initializer_list<TControl*>{F().Label26, F().Label27, F().cena, F().Label33, F().Label34,
                                                      F().cena_2, F().Label58, F().Label62})
    EXPECT_FALSE(c->GetVisible()) << c->GetName();
  // What the restart leaves: the summary texts and the hidden totals.
  EXPECT_EQ(F().Edit94->GetText(), "71660");
  EXPECT_EQ(F().cena->GetText(), "920");
  EXPECT_EQ(F().Edit37->GetText(), "400");

  // The wizard works again from the start.
  CompleteStep1(0, 0, 0);
  EXPECT_EQ(F().Edit2->GetText(), "22800");
}

// A pasted text that is no number stops the computation with the error box
// and the wizard goes on; a number too large for a double stops it with the
// overflow box. No edit ever shows a non-number such as "INF".
TEST_F(Wizard, BadQuantitiesShowTheErrorBox) {
  struct Case {
    int row;            // the quantity field
    std::string text;   // pasted (or typed, for digits only)
    bool typed;
    const char* message;
  };
  const std::string nines(400, '9');
  const Case cases[] = {
      {5, "abc", false, "'abc' is not a valid floating point value."},
      {5, " 12 x", false, "' 12 x' is not a valid floating point value."},
      {20, "1,5", false, "'1,5' is not a valid floating point value."},
      {45, "1e5000", false, "'1e5000' is not a valid floating point value."},
      {1, nines, true, "Floating point overflow."},
      {45, "1e4000", false, "Floating point overflow."},
      {2, "-9e4931", false, "Floating point overflow."},
      {46, "1e400", false, "Floating point overflow."},
      {52, "x", false, "'x' is not a valid floating point value."},
  };
  testkit::MessageBoxRecorder boxes;
  GoToStep(2);
  for (const Case& c : cases) {
    const bool firebrick = c.row <= 45;
    const int step = firebrick ? 2 : 3;
    TButton* total = firebrick ? F().Button4 : F().Button6;
    TEdit* result = firebrick ? F().cena : F().cena_2;
    const int first = firebrick ? 1 : 46;
    const int other = c.row == first ? first + 1 : first;        // holds a good quantity
    const int emptied = c.row == first + 2 ? first + 3 : first + 2;  // emptied by the user
    while (F().PageControl1->GetActivePageIndex() > step) Click(F().Button3);
    while (F().PageControl1->GetActivePageIndex() < step) Click(F().Button1);
    Click(firebrick ? F().Button5 : F().Button7);
    Retype(Kol(other), "2");
    Click(total);
    const std::string before = result->GetText();
    ASSERT_NE(before, "0");
    Retype(Kol(emptied), "");
    if (c.typed) Retype(Kol(c.row), c.text);
    else Paste(Kol(c.row), c.text);
    ASSERT_EQ(Kol(c.row)->GetText(), c.text);
    boxes.Clear();
    Click(total);
    ASSERT_EQ(boxes.Shown().size(), 1u) << c.text;
    EXPECT_EQ(boxes.Shown()[0].Text, c.message);
    EXPECT_EQ(boxes.Shown()[0].Caption, wiz::kTitle);
    EXPECT_EQ(boxes.Shown()[0].Icon, miError);
    EXPECT_EQ(boxes.Shown()[0].Buttons, std::vector<TModalResult>{mrOk});
    EXPECT_EQ(result->GetText(), before) << "the total keeps its text: " << c.text;
    EXPECT_TRUE(result->GetVisible());
    EXPECT_EQ(Kol(emptied)->GetText(), "0") << "filled before the failing row";
    // Leaving the step forward fails the same way, after the page changed.
    boxes.Clear();
    Click(F().Button1);
    ASSERT_EQ(boxes.Shown().size(), 1u) << c.text;
    EXPECT_EQ(boxes.Shown()[0].Text, c.message);
    EXPECT_EQ(F().PageControl1->GetActivePageIndex(), step + 1);
    EXPECT_EQ(result->GetText(), before);
    if (!firebrick) {
      EXPECT_EQ(F().Button1->GetCaption(), "Pocetak");
    }
    for (const std::string& t : AllEditTexts()) {
      EXPECT_EQ(t.find("INF"), std::string::npos) << t;
      EXPECT_EQ(t.find("NAN"), std::string::npos) << t;
    }
    Click(F().Button3);
    Retype(Kol(c.row), "1");
  }
  // The wizard goes on: with the field corrected the totals compute again.
  boxes.Clear();
  while (F().PageControl1->GetActivePageIndex() > 2) Click(F().Button3);
  Click(F().Button5);
  Click(F().Button4);
  EXPECT_EQ(F().cena->GetText(), "0");
  EXPECT_TRUE(boxes.Shown().empty());
}

// An empty text reaches no computation (the steps fill "0" first), but its
// conversion error names it between two apostrophes with nothing inside.
TEST_F(Wizard, EmptyTextErrorBox) {
  testkit::MessageBoxRecorder boxes;
  try {
    ParseNumberText("");
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    Application()->HandleException(e);
  }
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(boxes.Shown()[0].Text, "'' is not a valid floating point value.");
  EXPECT_EQ(boxes.Shown()[0].Caption, wiz::kTitle);
}

}  // namespace
