// The four input steps, driven through the real form: stove size, tiles and
// installation; doors; firebrick; chimney pipe and other materials.
#include "tests/app/WizardTesting.h"

namespace {

using wiz::Wizard;

// ---- step 1 ---------------------------------------------------------------------------------

TEST_F(Wizard, Step1OpensItsChoicesOneAfterAnother) {
  ChooseSize(0);  // "2 x 2 x 4"
  EXPECT_EQ(F().Edit1->GetText(), "48");
  EXPECT_EQ(F().Edit2->GetText(), "0");
  EXPECT_TRUE(F().RadioGroup1->GetEnabled());
  EXPECT_TRUE(F().RadioGroup6->GetEnabled());
  EXPECT_FALSE(F().RadioGroup2->GetEnabled());
  EXPECT_EQ(F().montaza->GetText(), "0") << "choosing a size leaves the installation amount";

  ClickItem(F().RadioGroup2, 0);  // still disabled: nothing happens
  EXPECT_EQ(F().RadioGroup2->GetItemIndex(), -1);
  testkit::Click(F().RadioGroup2);  // nor on the group's own area
  EXPECT_FALSE(F().Button1->GetEnabled());

  ClickItem(F().RadioGroup1, 0);  // STANDARD
  EXPECT_TRUE(F().RadioGroup2->GetEnabled());
  EXPECT_EQ(F().Edit3->GetText(), "0");
  EXPECT_EQ(F().Edit2->GetText(), "0");
  EXPECT_FALSE(F().Button1->GetEnabled());

  ClickItem(F().RadioGroup2, 0);  // Orah
  EXPECT_EQ(F().Edit3->GetText(), "475");
  EXPECT_EQ(F().Edit2->GetText(), "22800");
  EXPECT_TRUE(F().Button1->GetEnabled());

  ClickItem(F().RadioGroup1, 1);  // TOP MODEL
  EXPECT_EQ(F().Edit3->GetText(), "950");
  EXPECT_EQ(F().Edit2->GetText(), "45600");
  ChooseSize(167);  // "6 x 6 x 10"
  EXPECT_EQ(F().Edit1->GetText(), "304");
  EXPECT_EQ(F().Edit2->GetText(), "288800");
}

// Every model and colour: the price per tile, and the tiles total at the
// largest size (TOP MODEL in "Bordo, Tamno Plava" gives the largest total).
TEST_F(Wizard, TilePriceByModelAndColour) {
  struct Case { int model, colour; const char* price; const char* total; };
  const Case cases[] = {
      {0, 0, "475", "144400"}, {0, 1, "495", "150480"}, {0, 2, "545", "165680"}, {0, 3, "595", "180880"},
      {1, 0, "950", "288800"}, {1, 1, "990", "300960"}, {1, 2, "1090", "331360"}, {1, 3, "1190", "361760"},
  };
  ChooseSize(167);
  for (const Case& c : cases) {
    ClickItem(F().RadioGroup1, c.model);
    ClickItem(F().RadioGroup2, c.colour);
    EXPECT_EQ(F().Edit3->GetText(), c.price) << c.model << "/" << c.colour;
    EXPECT_EQ(F().Edit2->GetText(), c.total) << c.model << "/" << c.colour;
  }
}

// A typed text that is no item: the tile count stays, yet the model and
// installation choices open and the tiles total is computed again.
TEST_F(Wizard, TypedSizeThatIsNoItem) {
  CompleteStep1(0);  // 48 tiles at 475
  F().Edit3->SetText("500");  // a probe: only a recomputation changes the total now
  auto* box = wiz::WidgetOf<QComboBox>(F().dimenzije_peci);
  box->lineEdit()->selectAll();
  Type(F().dimenzije_peci, "9 x 9");
  EXPECT_EQ(F().dimenzije_peci->GetText(), "9 x 9");
  EXPECT_EQ(F().dimenzije_peci->GetItemIndex(), -1);
  EXPECT_EQ(F().Edit1->GetText(), "48");
  EXPECT_EQ(F().Edit2->GetText(), "24000");

  Recreate();
  wiz::WidgetOf<QComboBox>(F().dimenzije_peci)->lineEdit()->selectAll();
  Type(F().dimenzije_peci, "x");
  EXPECT_EQ(F().Edit1->GetText(), "0");
  EXPECT_EQ(F().Edit2->GetText(), "0");
  EXPECT_TRUE(F().RadioGroup1->GetEnabled());
  EXPECT_TRUE(F().RadioGroup6->GetEnabled());
}

TEST_F(Wizard, InstallationChoice) {
  ChooseSize(0);  // 48 tiles
  ClickItem(F().RadioGroup6, 1);  // declined
  EXPECT_EQ(F().montaza->GetText(), "0");
  for (TControl* c : std::initializer_list<TControl*>{F().Label36, F().Label37, F().Label55, F().Edit37})
    EXPECT_FALSE(c->GetEnabled()) << c->GetName();
  ClickItem(F().RadioGroup6, 0);  // accepted again
  EXPECT_EQ(F().montaza->GetText(), "19200");
  for (TControl* c : std::initializer_list<TControl*>{F().Label36, F().Label37, F().Label55, F().Edit37})
    EXPECT_TRUE(c->GetEnabled()) << c->GetName();
  ChooseSize(167);  // 304 tiles: the amount waits for the next installation choice
  EXPECT_EQ(F().montaza->GetText(), "19200");
  ClickItem(F().RadioGroup6, 0);  // the chosen item again: no handler runs
  EXPECT_EQ(F().montaza->GetText(), "19200");
}

TEST_F(Wizard, Step1Reset) {
  struct Case {
    bool decline;
    const char* montaza;  // after the reset
  };
  // After a decline the reset accepts again, which runs the installation
  // handler with the tile count just cleared; after an accept nothing runs.
  const Case cases[] = {{true, "0"}, {false, "19200"}};
  for (const Case& c : cases) {
    Recreate();
    CompleteStep1(0);
    ClickItem(F().RadioGroup6, 1);
    if (!c.decline) ClickItem(F().RadioGroup6, 0);
    Click(F().Button2);
    EXPECT_EQ(F().dimenzije_peci->GetText(), "Izaberite dimenziju kaljeve peci");
    for (TEdit* e : {F().Edit1, F().Edit2, F().Edit3}) EXPECT_EQ(e->GetText(), "0") << e->GetName();
    EXPECT_FALSE(F().RadioGroup1->GetEnabled());
    EXPECT_FALSE(F().RadioGroup2->GetEnabled());
    EXPECT_FALSE(F().RadioGroup6->GetEnabled());
    EXPECT_FALSE(F().Button1->GetEnabled());
    EXPECT_EQ(F().RadioGroup1->GetItemIndex(), -1);
    EXPECT_EQ(F().RadioGroup2->GetItemIndex(), -1);
    EXPECT_EQ(F().RadioGroup6->GetItemIndex(), 0);
    EXPECT_EQ(F().montaza->GetText(), c.montaza) << c.decline;
    for (TControl* x : std::initializer_list<TControl*>{F().Label36, F().Label37, F().Label55, F().Edit37})
      EXPECT_TRUE(x->GetEnabled()) << x->GetName();
    EXPECT_EQ(F().Edit37->GetText(), "400");
    // The choices stay closed until the combo changes again.
    ClickItem(F().RadioGroup1, 0);
    EXPECT_EQ(F().RadioGroup1->GetItemIndex(), -1);
  }
}

// ---- step 2 --------------------------------------------------------------------------------------

TEST_F(Wizard, DoorsTickedAndUnticked) {
  const char* priceText[] = {"9000", "3300", "4700", "3600", "2250"};
  struct Case {
    std::vector<int> clicks;  // doors clicked in order (1-based)
    const char* total;
  };
  const Case cases[] = {
      {{1}, "9000"},
      {{1, 2, 3, 4, 5}, "22850"},
      {{2, 5}, "5550"},
      {{2, 5, 3, 3}, "5550"},  // door 3 ticked and unticked again
      {{}, "0"},
  };
  for (const Case& c : cases) {
    Recreate();
    GoToStep(1);
    TCheckBox* boxes[] = {F().CheckBox1, F().CheckBox2, F().CheckBox3, F().CheckBox4, F().CheckBox5};
    TEdit* prices[] = {F().Edit4, F().Edit5, F().Edit6, F().Edit7, F().Edit8};
    TEdit* chosen[] = {F().Edit9, F().Edit10, F().Edit11, F().Edit12, F().Edit13};
    bool clicked[5] = {};
    for (int d : c.clicks) {
      Click(boxes[d - 1]);
      clicked[d - 1] = true;
    }
    for (int i = 0; i < 5; ++i) {
      const bool ticked = boxes[i]->GetChecked();
      EXPECT_EQ(chosen[i]->GetText(), ticked ? priceText[i] : "0") << i + 1;
      EXPECT_EQ(prices[i]->GetText(), priceText[i]) << "the price text never changes";
      // Red while ticked, white once unticked, the edit's own colour before.
      EXPECT_EQ(prices[i]->GetColor(), ticked ? clRed : clicked[i] ? clWhite : clWindow) << i + 1;
    }
    EXPECT_EQ(F().Edit14->GetText(), c.total);
  }
}

// ---- step 3 ----------------------------------------------------------------------------------------

TEST_F(Wizard, FirebrickTotal) {
  struct Case {
    std::vector<std::pair<int, std::string>> quantities;  // row, typed text ("" empties it)
    const char* total;
  };
  const Case cases[] = {
      {{}, "0"},
      {{{1, "3"}, {36, "2"}}, "2258"},
      {{{1, ""}}, "0"},
      {{{2, "007"}}, "455"},
      {{{45, "00"}}, "0"},
      {{{12, "10"}, {24, "1"}, {44, "3"}}, "6630"},
  };
  GoToStep(2);
  for (const Case& c : cases) {
    Click(F().Button5);
    for (const auto& [row, text] : c.quantities) Retype(Kol(row), text);
    Click(F().Button4);
    EXPECT_TRUE(F().Label26->GetVisible());
    EXPECT_TRUE(F().Label27->GetVisible());
    EXPECT_TRUE(F().cena->GetVisible());
    EXPECT_EQ(F().cena->GetText(), c.total);
    for (const auto& [row, text] : c.quantities)
      EXPECT_EQ(Kol(row)->GetText(), text.empty() ? "0" : text) << "an empty field reads 0, others keep theirs";
  }
  // The total does not follow typing until the next click.
  Retype(F().kol1, "5");
  EXPECT_EQ(F().cena->GetText(), "6630");
  // The reset hides the line and clears every quantity; the total stays
  // until it is computed again.
  Click(F().Button5);
  EXPECT_FALSE(F().Label26->GetVisible());
  EXPECT_FALSE(F().Label27->GetVisible());
  EXPECT_FALSE(F().cena->GetVisible());
  for (int row = 1; row <= 45; ++row) EXPECT_EQ(Kol(row)->GetText(), "0") << row;
  EXPECT_EQ(F().cena->GetText(), "6630");
  Click(F().Button4);
  EXPECT_EQ(F().cena->GetText(), "0");
}

// ---- step 4 ----------------------------------------------------------------------------------------

TEST_F(Wizard, ChimneyPipeKindAndLength) {
  GoToStep(3);
  EXPECT_FALSE(F().RadioGroup4->GetEnabled());
  EXPECT_FALSE(F().RadioGroup5->GetEnabled());
  ClickItem(F().RadioGroup4, 0);  // disabled: takes no selection
  EXPECT_EQ(F().cenaDC->GetText(), "0");

  struct Step {
    TRadioGroup* group;
    int item;
    const char* cenaDC;
    bool glazedEnabled, unglazedEnabled;
    int glazedIndex, unglazedIndex;
  };
  TRadioGroup* kind = F().RadioGroup3;
  TRadioGroup* glazed = F().RadioGroup4;
  TRadioGroup* unglazed = F().RadioGroup5;
  // A change of kind takes the price of the length the enabled group shows,
  // "0" while it shows none.
  const Step steps[] = {
      {kind, 0, "0", true, false, -1, -1},
      {glazed, 1, "1300", true, false, 1, -1},
      {glazed, 2, "1500", true, false, 2, -1},
      {kind, 1, "0", false, true, 2, -1},  // the glazed choice stays, greyed, and costs nothing
      {unglazed, 0, "550", false, true, 2, 0},
      {unglazed, 1, "650", false, true, 2, 1},
      {unglazed, 2, "750", false, true, 2, 2},
      {unglazed, 0, "550", false, true, 2, 0},
      {kind, 0, "1500", true, false, 2, 0},  // the glazed 50 cm shown again, at its price
      {glazed, 2, "1500", true, false, 2, 0},  // the chosen length again: nothing runs
      {glazed, 0, "1100", true, false, 0, 0},
      {kind, 1, "550", false, true, 0, 0},
      {kind, 1, "550", false, true, 0, 0},  // the chosen kind again: nothing runs
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    const Step& s = steps[i];
    ClickItem(s.group, s.item);
    EXPECT_EQ(F().cenaDC->GetText(), s.cenaDC) << "step " << i;
    EXPECT_EQ(glazed->GetEnabled(), s.glazedEnabled) << "step " << i;
    EXPECT_EQ(unglazed->GetEnabled(), s.unglazedEnabled) << "step " << i;
    EXPECT_EQ(glazed->GetItemIndex(), s.glazedIndex) << "step " << i;
    EXPECT_EQ(unglazed->GetItemIndex(), s.unglazedIndex) << "step " << i;
  }
}

TEST_F(Wizard, MaterialsTotal) {
  struct Case {
    std::vector<std::pair<int, std::string>> quantities;
    const char* total;
  };
  const Case cases[] = {
      {{}, "0"},
      {{{46, ""}, {52, "2"}}, "1400"},
      {{{46, "1"}, {47, "1"}, {48, "1"}, {49, "1"}, {50, "1"}, {51, "1"}, {52, "1"}}, "1055"},
      {{{49, "00"}}, "0"},
      {{{51, "05"}, {48, "12"}}, "1300"},
  };
  GoToStep(3);
  for (const Case& c : cases) {
    Click(F().Button7);
    for (const auto& [row, text] : c.quantities) Retype(Kol(row), text);
    Click(F().Button6);
    EXPECT_TRUE(F().Label33->GetVisible());
    EXPECT_TRUE(F().Label34->GetVisible());
    EXPECT_TRUE(F().cena_2->GetVisible());
    EXPECT_EQ(F().cena_2->GetText(), c.total);
    for (const auto& [row, text] : c.quantities) EXPECT_EQ(Kol(row)->GetText(), text.empty() ? "0" : text);
  }
  ClickItem(F().RadioGroup3, 1);
  ClickItem(F().RadioGroup5, 2);
  Click(F().Button7);
  EXPECT_FALSE(F().Label33->GetVisible());
  EXPECT_FALSE(F().Label34->GetVisible());
  EXPECT_FALSE(F().cena_2->GetVisible());
  for (int row = 46; row <= 52; ++row) EXPECT_EQ(Kol(row)->GetText(), "0") << row;
  EXPECT_EQ(F().cena_2->GetText(), "1300") << "kept while hidden";
  EXPECT_EQ(F().cenaDC->GetText(), "750") << "the reset leaves the chimney pipe";
  EXPECT_EQ(F().RadioGroup5->GetItemIndex(), 2);
  Click(F().Button6);
  EXPECT_EQ(F().cena_2->GetText(), "0");
}

}  // namespace
