// The main form as read from its resource: window, start state, layout,
// catalogues and the wiring of every control to its field and handler.
#include <QTabBar>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>

#include "platform/io/Resources.h"
#include "platform/io/Streams.h"
#include "platform/rtti/ObjectText.h"
#include "tests/TestData.h"
#include "tests/app/WizardTesting.h"

namespace {

using wiz::Wizard;

// Reads the form before this test clicks or types anything, so the values below are the start
// state that the form resource and the start-up code leave together. Most checks are EXPECT, so
// one run reports several differences at once.
TEST_F(Wizard, OpensAsTheUserFindsIt) {
  EXPECT_EQ(F().GetCaption(), "Izracunajte ukupnu cenu kaljeve peci!");
  // The end-to-end test expects its saved pictures to be 668 by 643 as well, so a change of the
  // client size has to be made in both places.
  EXPECT_EQ(F().GetClientWidth(), 668);
  EXPECT_EQ(F().GetClientHeight(), 643);
  EXPECT_EQ(F().GetLeft(), 305);
  EXPECT_EQ(F().GetTop(), 64);
  EXPECT_EQ(F().GetBorderStyle(), bsSingle);
  // The set is compared whole, so an extra icon such as a maximize button fails too. The
  // parentheses around the braced set keep its comma from splitting the macro's argument in two.
  EXPECT_TRUE(F().GetBorderIcons() == (TBorderIcons{biSystemMenu, biMinimize}));
  EXPECT_EQ(F().GetColor(), clMoneyGreen);
  EXPECT_EQ(F().GetFont()->GetName(), "MS Sans Serif");
  // A negative height follows the Windows convention: it measures the characters alone, without
  // the internal leading. The same number with a plus sign would be a smaller font.
  EXPECT_EQ(F().GetFont()->GetHeight(), -11);

  // Step 1 with both navigation buttons disabled; the tab strip holds one
  // button, "KORAK 1".
  EXPECT_EQ(F().PageControl1->GetActivePage(), F().TabSheet1);
  EXPECT_FALSE(F().Button1->GetEnabled());
  EXPECT_FALSE(F().Button3->GetEnabled());
  // This caption belongs to the start state only; at the closing step the end-to-end test finds
  // "Pocetak" on the same button.
  EXPECT_EQ(F().Button1->GetCaption(), "Dalje >>>");
  EXPECT_EQ(F().Button3->GetCaption(), "<<< Nazad");
  // They look disabled too: grey text, not the font's colour.
  for (TButton* b : {F().Button1, F().Button3}) {
    // Both colours come from the palette of the Qt widget behind the button, and they are compared
    // with each other rather than with a fixed grey, so the check holds under any desktop theme
    // that tells the two states apart. It fails when one text colour has been set for all states.
    const QPalette pal = b->Impl()->Widget()->palette();
    EXPECT_NE(pal.color(QPalette::Disabled, QPalette::ButtonText), pal.color(QPalette::Active, QPalette::ButtonText));
  }
  QTabBar* bar = TabBar();
  // A missing bar has to end the test here, because the next lines call through the pointer.
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->count(), 1);
  EXPECT_EQ(bar->tabText(0).toStdString(), "KORAK 1");
  // The page control owns five sheets, but four of them start with their tabs hidden, so the count
  // is 1 here. It must agree with the number of buttons on the Qt bar checked above.
  EXPECT_EQ(F().PageControl1->TabCount(), 1);

  // The step-1 values and choices at start.
  EXPECT_EQ(F().dimenzije_peci->GetText(), "Izaberite dimenziju kaljeve peci");
  // No size is chosen yet, although the box shows a prompt: the text and the index are
  // independent, and code that needs a choice has to look at the index.
  EXPECT_EQ(F().dimenzije_peci->GetItemIndex(), -1);
  for (TEdit* e : {F().Edit1, F().Edit2, F().Edit3, F().montaza}) EXPECT_EQ(e->GetText(), "0") << e->GetName();
  // The labels beside this field call it the installation price for one tile. With the 48 tiles of
  // the smallest stove it gives 48 x 400 = 19200, the amount the end-to-end test finds in montaza
  // at the closing step.
  EXPECT_EQ(F().Edit37->GetText(), "400");
  // The three groups are disabled while no size is chosen; the end-to-end run picks a size first
  // and only then clicks a model and a colour.
  EXPECT_FALSE(F().RadioGroup1->GetEnabled());
  EXPECT_FALSE(F().RadioGroup2->GetEnabled());
  EXPECT_FALSE(F().RadioGroup6->GetEnabled());
  EXPECT_EQ(F().RadioGroup1->GetItemIndex(), -1);
  EXPECT_EQ(F().RadioGroup2->GetItemIndex(), -1);
  // Unlike the model and the colour, installation starts with a choice already made: item 0
  // accepts it, even while the group is disabled. A quote in which the user never touches this
  // group therefore includes installation.
  EXPECT_EQ(F().RadioGroup6->GetItemIndex(), 0);
  // The group's index and the mark on the Qt button are two separate states, so the button is
  // asked as well; an index set while loading must also reach the screen.
  EXPECT_TRUE(qobject_cast<QAbstractButton*>(F().RadioGroup6->ButtonWidget(0))->isChecked());
  // The element type is written out because labels and an edit have different pointer types, from
  // which the compiler could not deduce one list type.
  for (TControl* c : std::initializer_list<TControl*>{F().Label36, F().Label37, F().Label55, F().Edit37})
    EXPECT_TRUE(c->GetEnabled()) << c->GetName();
}

// The program carries its form as the binary stream the form's text makes
// (written at build time), so that it reads the same components without
// converting the text at every start.
TEST(WizardResource, TheFormIsTheBinaryStreamOfItsText) {
  // The form is looked up by its class name in capitals and the resource type DFM. Without a
  // result there is nothing to compare, hence the ASSERT.
  const TResourceData* resource = FindResource("TFORM1", "DFM");
  ASSERT_NE(resource, nullptr);
  // The path climbs two levels from the test data folder to the source text of the form, so the
  // test depends on that folder layout.
  TFileStream text(std::string(FOLIAN_TEST_DATA) + "/../../resources/TForm1.dfm", fmOpenRead);
  TMemoryStream binary;
  // The text is converted again here with the platform's own converter, and the result must match
  // the carried stream byte for byte. After an edit of the form text the resource has to be built
  // anew, or this test fails.
  ObjectTextToBinary(text, binary);
  // The length is passed explicitly because a binary form stream contains zero bytes, at which a
  // plain C string would end.
  const std::string carried(reinterpret_cast<const char*>(resource->Data), resource->Size);
  // Comparing inside EXPECT_TRUE keeps a failure readable: the message shows at most the first 12
  // bytes of the carried stream instead of printing two whole binary streams.
  EXPECT_TRUE(carried == std::string(static_cast<const char*>(binary.GetMemory()), binary.GetSize()))
      << "the form resource starts with \"" << carried.substr(0, 12) << "\"";
}

// Every component of the form is a field of TForm1 under its name, and the
// reader set each field (a missing one would leave a handler without its
// control).
TEST_F(Wizard, EveryComponentIsAFieldOfTheForm) {
  // The check runs in both directions. The first loop takes the published fields and looks for a
  // component of each name; the second takes the components and looks for a field of each name.
  // Either one alone would miss half of the possible mismatches.
  const auto& fields = TForm1::StaticClass()->MutableFields();
  std::set<std::string> names;
  for (const auto& f : fields) {
    names.insert(f.Name);
    TComponent* c = F().FindComponent(f.Name);
    ASSERT_NE(c, nullptr) << f.Name;
    // InheritsFrom also accepts a descendant, so a field may be declared with a base class of the
    // component that the form really holds.
    EXPECT_TRUE(c->InheritsFrom(f.FieldClass)) << f.Name;
  }
  // This is the way back: a component added to the form without a matching field passes the first
  // loop and is caught here.
  for (Integer i = 0; i < F().ComponentCount(); ++i)
    EXPECT_TRUE(names.count(F().Components(i)->GetName())) << F().Components(i)->GetName();
  // 339 wizard components and the quote layout's 334: the report, its
  // parameter list, two bands and 330 printable components.
  EXPECT_EQ(F().ComponentCount(), 339 + 334);
  // Spot checks that the typed fields point at the components.
  EXPECT_EQ(static_cast<TComponent*>(F().kol52), F().FindComponent("kol52"));
  // Both sides are brought to TComponent* so that the same kind of pointer is compared. Equal
  // pointers show that the typed member was really set, which the name lookup above does not
  // prove.
  EXPECT_EQ(static_cast<TComponent*>(F().Edit192), F().FindComponent("Edit192"));
  EXPECT_EQ(static_cast<TComponent*>(F().XPManifest1), F().FindComponent("XPManifest1"));
  EXPECT_EQ(static_cast<TComponent*>(F().ppReport1), F().FindComponent("ppReport1"));
  // The array is used from index 1 so that an index equals the number in the component's name:
  // ppLabel[1] is "ppLabel1". The upper bound is therefore included in the loop.
  for (int n = 1; n <= TForm1::kQuoteLabels; ++n)
    ASSERT_EQ(static_cast<TComponent*>(F().ppLabel[n]), F().FindComponent("ppLabel" + std::to_string(n))) << n;
}

// Controls: parent, class, bounds, tab order and the state the form shows.
TEST_F(Wizard, ControlsStandWhereTheLayoutPutsThem) {
  struct Row {
    const char* name;
    const char* parent;
    int left, top, width, height;  // width/height -1: sized by its text
    // A third value, -2, stands in the closing-step rows for windowed controls whose tab order is
    // not compared; the loop looks only at orders of zero or more.
    int tabOrder;                  // -1: not a windowed control
  };
  // Positions are relative to the parent named in the row: Label36 at 3, 28 inside GroupBox2,
  // which itself stands at 16, 368, appears at 19, 396 on the sheet. The table is a selection,
  // with CheckBox1, 3 and 5 but not 2 and 4, so a new or moved control is noticed only if it has a
  // row.
  const Row rows[] = {
      {"PageControl1", "Form1", 16, 16, 633, 521, 0},
      {"Button1", "Form1", 568, 544, 75, 25, 1},
      {"Button3", "Form1", 456, 544, 75, 25, 2},
      {"Label52", "Form1", 128, 552, -1, -1, -1},
      {"Label53", "Form1", 48, 576, -1, -1, -1},
      {"Label54", "Form1", 104, 600, -1, -1, -1},
      {"Label60", "Form1", 456, 616, -1, -1, -1},
      // step 1
      {"Label61", "TabSheet1", 16, 16, -1, -1, -1},
      {"dimenzije_peci", "TabSheet1", 24, 56, 193, 21, 0},
      {"Label1", "TabSheet1", 248, 64, -1, -1, -1},
      {"Edit1", "TabSheet1", 464, 56, 81, 21, 1},
      {"Label2", "TabSheet1", 551, 64, -1, -1, -1},
      {"RadioGroup1", "TabSheet1", 16, 96, 401, 129, 2},
      {"Label6", "TabSheet1", 448, 176, -1, -1, -1},
      {"Edit3", "TabSheet1", 464, 200, 81, 21, 5},
      {"Label7", "TabSheet1", 552, 208, -1, -1, -1},
      {"RadioGroup2", "TabSheet1", 16, 232, 401, 129, 3},
      {"Label3", "TabSheet1", 424, 296, -1, -1, -1},
      {"Label4", "TabSheet1", 448, 312, -1, -1, -1},
      {"Edit2", "TabSheet1", 464, 336, 81, 21, 4},
      {"Label5", "TabSheet1", 552, 344, -1, -1, -1},
      {"GroupBox2", "TabSheet1", 16, 368, 401, 89, 7},
      {"Label36", "GroupBox2", 3, 28, -1, -1, -1},
      {"Label55", "GroupBox2", 8, 52, -1, -1, -1},
      {"Edit37", "GroupBox2", 48, 44, 41, 21, 0},
      {"Label37", "GroupBox2", 100, 52, -1, -1, -1},
      {"RadioGroup6", "GroupBox2", 197, 7, 209, 89, 1},
      {"Button2", "TabSheet1", 8, 464, 75, 25, 6},
      // step 2
      {"Label18", "TabSheet2", 16, 16, -1, -1, -1},
      {"Label19", "TabSheet2", 376, 24, -1, -1, -1},
      {"Edit14", "TabSheet2", 480, 16, 65, 21, 15},
      {"Label20", "TabSheet2", 552, 24, -1, -1, -1},
      {"CheckBox1", "TabSheet2", 40, 88, -1, -1, 0},
      {"CheckBox3", "TabSheet2", 40, 240, -1, -1, 2},
      {"CheckBox5", "TabSheet2", 40, 408, -1, -1, 4},
      {"Image1", "TabSheet2", 272, 24, 81, 105, -1},
      {"Image2", "TabSheet2", 272, 144, 81, 49, -1},
      {"Image3", "TabSheet2", 272, 208, 81, 81, -1},
      {"Image4", "TabSheet2", 272, 304, 81, 81, -1},
      {"Image5", "TabSheet2", 272, 392, 81, 49, -1},
      {"Label8", "TabSheet2", 368, 88, -1, -1, -1},
      {"Label12", "TabSheet2", 368, 408, -1, -1, -1},
      {"Edit4", "TabSheet2", 408, 80, 73, 21, 5},
      {"Edit6", "TabSheet2", 408, 232, 73, 21, 7},
      {"Edit8", "TabSheet2", 408, 400, 73, 21, 9},
      {"Label13", "TabSheet2", 488, 88, -1, -1, -1},
      {"Label17", "TabSheet2", 488, 408, -1, -1, -1},
      {"Edit9", "TabSheet2", 528, 80, 65, 21, 10},
      {"Edit11", "TabSheet2", 528, 232, 65, 21, 12},
      {"Edit13", "TabSheet2", 528, 400, 65, 21, 14},
      // step 3
      {"Label25", "TabSheet3", 16, 16, -1, -1, -1},
      {"Label21", "TabSheet3", 96, 40, -1, -1, -1},
      {"Label22", "TabSheet3", 280, 40, -1, -1, -1},
      {"Label23", "TabSheet3", 400, 40, -1, -1, -1},
      {"Label24", "TabSheet3", 504, 40, -1, -1, -1},
      {"ScrollBox1", "TabSheet3", 24, 56, 577, 337, 0},
      {"Button4", "TabSheet3", 8, 408, 169, 25, 1},
      {"Label26", "TabSheet3", 200, 416, -1, -1, -1},
      {"cena", "TabSheet3", 384, 408, 97, 21, 2},
      {"Label27", "TabSheet3", 488, 416, -1, -1, -1},
      {"Button5", "TabSheet3", 544, 408, 75, 25, 3},
      {"Label49", "TabSheet3", 0, 440, -1, -1, -1},
      {"Label50", "TabSheet3", 48, 456, -1, -1, -1},
      {"Label51", "TabSheet3", 88, 472, -1, -1, -1},
      // step 4
      {"Label28", "TabSheet4", 16, 16, -1, -1, -1},
      {"RadioGroup3", "TabSheet4", 32, 48, 185, 105, 0},
      {"RadioGroup4", "TabSheet4", 32, 176, 185, 105, 1},
      {"RadioGroup5", "TabSheet4", 32, 304, 185, 105, 2},
      {"cenaDC", "TabSheet4", 64, 416, 121, 21, 3},
      {"Label35", "TabSheet4", 248, 424, -1, -1, -1},
      {"GroupBox1", "TabSheet4", 240, 24, 377, 385, 4},
      {"Label29", "GroupBox1", 16, 64, -1, -1, -1},
      {"Label30", "GroupBox1", 152, 64, -1, -1, -1},
      {"Label31", "GroupBox1", 232, 64, -1, -1, -1},
      {"Label32", "GroupBox1", 304, 64, -1, -1, -1},
      {"Edit17", "GroupBox1", 16, 88, 121, 21, 0},
      {"Edit25", "GroupBox1", 16, 184, 121, 21, 4},
      {"Edit26", "GroupBox1", 152, 88, 65, 21, 5},
      {"cena46", "GroupBox1", 232, 88, 57, 21, 10},
      {"kol46", "GroupBox1", 304, 88, 57, 21, 15},
      {"kol50", "GroupBox1", 304, 184, 57, 21, 19},
      {"Edit91", "GroupBox1", 16, 208, 121, 21, 20},
      {"Edit92", "GroupBox1", 152, 208, 65, 21, 21},
      {"cena51", "GroupBox1", 232, 208, 57, 21, 22},
      {"kol51", "GroupBox1", 304, 208, 57, 21, 23},
      {"Button6", "GroupBox1", 8, 280, 129, 25, 24},
      {"Label33", "GroupBox1", 152, 288, -1, -1, -1},
      {"cena_2", "GroupBox1", 256, 280, 65, 21, 25},
      {"Label34", "GroupBox1", 328, 288, -1, -1, -1},
      {"Button7", "GroupBox1", 8, 312, 75, 25, 26},
      {"Edit86", "GroupBox1", 16, 232, 121, 21, 27},
      {"Edit88", "GroupBox1", 152, 232, 65, 21, 28},
      {"cena52", "GroupBox1", 232, 232, 57, 21, 29},
      {"kol52", "GroupBox1", 304, 232, 57, 21, 30},
      // closing step
      {"Label44", "TabSheet5", 40, 16, -1, -1, -1},
      {"dimenzija", "TabSheet5", 256, 8, 121, 21, 0},
      {"Label45", "TabSheet5", 64, 56, -1, -1, -1},
      {"Edit38", "TabSheet5", 112, 88, 209, 21, -2},
      {"kaljevi", "TabSheet5", 328, 88, 97, 21, -2},
      {"Label38", "TabSheet5", 432, 96, -1, -1, -1},
      {"Edit41", "TabSheet5", 112, 120, 209, 21, -2},
      {"vrata", "TabSheet5", 328, 120, 97, 21, -2},
      {"Edit42", "TabSheet5", 112, 152, 209, 21, -2},
      {"samot", "TabSheet5", 328, 152, 97, 21, -2},
      {"Edit45", "TabSheet5", 112, 184, 209, 21, -2},
      {"dimne_cevi", "TabSheet5", 328, 184, 97, 21, -2},
      {"Edit46", "TabSheet5", 112, 216, 209, 21, -2},
      {"materijal", "TabSheet5", 328, 216, 97, 21, -2},
      {"Edit85", "TabSheet5", 112, 248, 209, 21, -2},
      {"montaza", "TabSheet5", 328, 248, 97, 21, -2},
      {"Label43", "TabSheet5", 432, 256, -1, -1, -1},
      {"Label46", "TabSheet5", 64, 296, -1, -1, -1},
      {"Label47", "TabSheet5", 8, 312, -1, -1, -1},
      {"Edit100", "TabSheet5", 424, 312, 121, 24, -2},
      {"Label48", "TabSheet5", 552, 320, -1, -1, -1},
      {"Label56", "TabSheet5", 248, 344, -1, -1, -1},
      {"Edit89", "TabSheet5", 424, 344, 89, 21, -2},
      {"Label57", "TabSheet5", 520, 352, -1, -1, -1},
      {"Label58", "TabSheet5", 0, 392, -1, -1, -1},
      {"Label62", "TabSheet5", 0, 416, -1, -1, -1},
      {"Edit94", "TabSheet5", 376, 416, 121, 21, -2},
      {"Label59", "TabSheet5", 512, 416, -1, -1, -1},
      {"stampaj", "TabSheet5", 280, 456, 75, 25, -2},
  };
  for (const Row& r : rows) {
    auto* c = dynamic_cast<TControl*>(F().FindComponent(r.name));
    // The cast gives null both when no component has the name and when the component is not a
    // control. Either case ends the whole test at this row, while wrong positions below are
    // reported and the loop goes on.
    ASSERT_NE(c, nullptr) << r.name;
    ASSERT_NE(c->GetParent(), nullptr) << r.name;
    EXPECT_EQ(c->GetParent()->GetName(), r.parent) << r.name;
    EXPECT_EQ(c->GetLeft(), r.left) << r.name;
    EXPECT_EQ(c->GetTop(), r.top) << r.name;
    // Controls with -1 take their size from their text, which depends on the fonts of the machine,
    // so no fixed number can be expected of them.
    if (r.width >= 0) {
      EXPECT_EQ(c->GetWidth(), r.width) << r.name;
    }
    if (r.height >= 0) {
      EXPECT_EQ(c->GetHeight(), r.height) << r.name;
    }
    // The cast to TWinControl comes only after this test, because labels and images are not
    // windowed and would fail it.
    if (r.tabOrder >= 0) {
      auto* w = dynamic_cast<TWinControl*>(c);
      ASSERT_NE(w, nullptr) << r.name;
      EXPECT_EQ(w->GetTabOrder(), r.tabOrder) << r.name;
    }
  }
}

// Captions, item lists, fonts and colours that carry meaning.
TEST_F(Wizard, TextsFontsAndColours) {
  struct Text { TControl* c; const char* text; };
  // The comparison is exact, so leading and trailing blanks and double spaces, as in " MONTAZA: "
  // or "MONTAZA  MAJSTORA:", are part of the expected text. One table serves captions and edit
  // contents, since GetText answers for both.
  const Text texts[] = {
      {F().TabSheet1, "KORAK 1"}, {F().TabSheet2, "KORAK 2"}, {F().TabSheet3, "KORAK 3"},
      {F().TabSheet4, "KORAK 4"}, {F().TabSheet5, "Cena kaljeve peci"},
      {F().GroupBox2, " MONTAZA: "}, {F().Button2, "Ponisti"},
      {F().RadioGroup1, " Izaberite model kalja za Vasu pec: "},
      {F().RadioGroup2, " Izaberite boju kalja: "},
      {F().RadioGroup4, " Glazirana dimna cev "}, {F().RadioGroup5, " Neglazirana dimna cev "},
      {F().Label1, "Za izabranu dimenziju peci, neophodno je"}, {F().Label2, "kaljeva"},
      {F().Label6, "CENA JEDNOG KALJA :"}, {F().Label36, "Montaza nasih majstora po jednom kalju"},
      {F().Label55, "iznosi:"}, {F().Label18, "Izaberite vrata za Vasu kaljevu pec :"},
      {F().Label19, "Ukupna cena vrata:"},
      {F().CheckBox1, "Vrata crna kaminska (VCK 500 Ravko)"},
      {F().CheckBox2, "Vrata crna kaminska piksla (VCKP-P)"},
      {F().CheckBox3, "Vrata crna sa staklom (VCS 300 Nevo)"},
      {F().CheckBox4, "Vrata crna puna (VCP 200 Zorin)"},
      {F().CheckBox5, "Vrata crna puna piksla (VCP-P)"},
      {F().Button4, "Prikazi ukupnu cenu samota >>>"},
      {F().Label26, "Ukupna cena samotnog materijala je:"},
      {F().Label25, "Unesite potrebnu kolicinu samotnog materijala (ploca, blokova, cigala) u naznacenim "
                    "(plavim) poljima:"},
      {F().Label21, "NAZIV  PROIZVODA :"}, {F().Label24, "KOLICINA(kom) :"},
      {F().Label28, "Izaberite dimnu cev :"}, {F().Button6, "Prikazi ukupnu cenu >>>"},
      {F().Label33, "Cena materijala je:"},
      {F().GroupBox1, " Unesite potrebnu kolicinu materijala u naznacenim (plavim) poljima: "},
      {F().Label35, "Pritisnite dugme DALJE da biste videli ukupnu cenu izabrane kaljeve peci"},
      {F().Label44, "Izabrana dimenzija kaljeve peci je:"},
      {F().Label45, "Na osnovu unetih parametara, ukupne cene artikala su sledece (PDV uracunat u cenu):"},
      {F().Edit38, "UKUPNA CENA KALJEVA:"}, {F().Edit85, "MONTAZA  MAJSTORA:"},
      {F().Edit46, "UKUPNA CENA OSTALOG MATERIJALA:"},
      {F().Label47, "ukupna cena kaljeve peci bez PDV-a i bez montaze iznosi :"},
      {F().Label56, "PDV za datu pec iznosi:"},
      {F().Label58, "Ukupna cena kaljeve peci sa PDV-om i montazom iznosi :"},
      {F().Label62, "Ukupna cena kaljeve peci sa PDV-om iznosi :"},
      {F().stampaj, "STAMPAJ"}, {F().dimenzija, "???"},
  };
  for (const Text& t : texts) EXPECT_EQ(t.c->GetText(), t.text) << t.c->GetName();
  // rfind with position 0 looks for the text at the very start only and gives 0 when it is there,
  // which makes it a "starts with" test. What follows the prefix is left open.
  EXPECT_EQ(F().Label61->GetCaption().rfind("Cene artikla u ovom programu su po cenovniku koji vazi od "
                                            "08.10.2009. godine, a koji je objavljen na sajtu ", 0),
            0u);

  struct Items { TRadioGroup* g; std::vector<std::string> items; };
  // The order of the items matters as much as their words, since choices are read and made by
  // index. Item 0 of RadioGroup4 promises 1100 din for 30 cm, and the end-to-end run finds 1100 in
  // cenaDC after clicking that item.
  const Items items[] = {
      {F().RadioGroup2, {"Orah", "Braon, Zelena", "Bez, Petrolej", "Bordo, Tamno Plava"}},
      {F().RadioGroup6, {"Prihvatam montazu vasih majstora", "NE prihvatam montazu vasih majstora"}},
      {F().RadioGroup3, {"Glazirana", "Neglazirana"}},
      {F().RadioGroup4, {"Duzine 30 cm  (cena 1100 din)", "Duzine 40 cm  (cena 1300 din)",
                         "Duzine 50 cm  (cena 1500din)"}},
      {F().RadioGroup5, {"Duzine 30 cm  (cena 550 din)", "Duzine 40 cm  (cena 650 din)",
                         "Duzine 50 cm  (cena 750 din)"}},
  };
  for (const Items& i : items) {
    // Equal counts are required before the items are read, so the index below stays within both
    // lists, and an item too many is noticed as well.
    ASSERT_EQ(i.g->GetItems()->GetCount(), static_cast<Integer>(i.items.size())) << i.g->GetName();
    for (size_t k = 0; k < i.items.size(); ++k) EXPECT_EQ(i.g->GetItems()->Get(static_cast<Integer>(k)), i.items[k]);
  }
  // The model line: seven catalogue names after "STANDARD - ", and one after "TOP  MODEL - ".
  ASSERT_EQ(F().RadioGroup1->GetItems()->GetCount(), 2);
  // The line is checked by its shape and not by its names: the prefix, the six closing characters
  // " . . .", and six commas, which separate seven names.
  const std::string standard = F().RadioGroup1->GetItems()->Get(0);
  EXPECT_EQ(standard.rfind("STANDARD - ", 0), 0u);
  EXPECT_EQ(standard.substr(standard.size() - 6), " . . .");
  EXPECT_EQ(std::count(standard.begin(), standard.end(), ','), 6);
  EXPECT_EQ(F().RadioGroup1->GetItems()->Get(1).rfind("TOP  MODEL - ", 0), 0u);

  // Heights are negative character heights in pixels. At 96 dots per inch -11 is about 8 points,
  // since 8 x 96 / 72 = 10.67, -13 is about 10 points and -16 is 12 points.
  struct Look { TControl* c; TColor color; int height; bool bold; TColor fontColor; };
  // The texts of steps 3 and 4 tell the user to fill in the blue ("plavim") fields, so the sky
  // blue of the kol edits has to stay in step with those captions. The labels that stand directly
  // on the form carry its money green, those on the sheets the button-face colour.
  const Look looks[] = {
      {F().Edit2, clSkyBlue, -11, true, clWindowText},
      {F().Edit14, clWindow, -11, true, clRed},
      {F().Edit4, clWindow, -11, true, clWindowText},
      {F().kol1, clSkyBlue, -11, true, clWindowText},
      {F().kol45, clSkyBlue, -11, true, clWindowText},
      {F().kol46, clSkyBlue, -11, true, clWindowText},
      {F().kol52, clSkyBlue, -11, true, clWindowText},
      {F().cena1, clWindow, -11, false, clWindowText},
      {F().Edit100, clSkyBlue, -13, true, clWindowText},
      {F().Edit89, clSkyBlue, -11, true, clWindowText},
      {F().Edit94, clSkyBlue, -11, true, clRed},
      {F().Label52, clMoneyGreen, -13, true, clRed},
      {F().Label53, clMoneyGreen, -13, true, clWindowText},
      {F().Label54, clMoneyGreen, -13, true, clWindowText},
      {F().Label60, clMoneyGreen, -11, false, clMenuHighlight},
      {F().Label58, clBtnFace, -16, true, clRed},
      {F().Label59, clBtnFace, -16, true, clRed},
      {F().Label18, clBtnFace, -13, false, clWindowText},
      {F().Label21, clBtnFace, -11, true, clWindowText},
  };
  for (const Look& l : looks) {
    EXPECT_EQ(l.c->GetColor(), l.color) << l.c->GetName();
    EXPECT_EQ(l.c->GetFont()->GetHeight(), l.height) << l.c->GetName();
    // The flag is compared in both directions, so a row with false also demands that the font is
    // not bold.
    EXPECT_EQ(l.c->GetFont()->GetStyle().Contains(fsBold), l.bold) << l.c->GetName();
    EXPECT_EQ(l.c->GetFont()->GetColor(), l.fontColor) << l.c->GetName();
    EXPECT_EQ(l.c->GetFont()->GetName(), "MS Sans Serif") << l.c->GetName();
  }

  // Read-only and hidden value edits.
  for (TEdit* e : {F().Edit1, F().Edit2, F().Edit3, F().Edit37, F().Edit4, F().Edit8, F().Edit14, F().cena1,
                   F().cena45, F().cena, F().cena46, F().cena_2, F().dimenzija, F().kaljevi, F().montaza,
                   F().Edit100, F().Edit89, F().Edit94, F().Edit15, F().Edit192})
    EXPECT_TRUE(e->GetReadOnly()) << e->GetName();
  // These are the first and the last quantity fields of the two catalogues. They have to accept
  // typing, unlike the price fields beside them.
  for (TEdit* e : {F().kol1, F().kol52})
    EXPECT_FALSE(e->GetReadOnly()) << e->GetName();
  // Label58 and Label62 head the same total, with and without installation, and both start hidden.
  // In the end-to-end run, where installation is accepted, the closing step shows Label58 and
  // leaves Label62 hidden.
  for (TControl* c : std::initializer_list<TControl*>{F().Edit9, F().Edit13, F().cena, F().Label26, F().Label27,
                                                      F().cenaDC, F().cena_2, F().Label33, F().Label34,
                                                      F().Label58, F().Label62})
    EXPECT_FALSE(c->GetVisible()) << c->GetName();
  // Only the tabs are hidden here, the sheets exist with all their controls. That is why the strip
  // starts with one button and why the other tests can read controls of later steps at once.
  for (TTabSheet* s : {F().TabSheet2, F().TabSheet3, F().TabSheet4, F().TabSheet5}) EXPECT_FALSE(s->GetTabVisible());

  // The door pictures: JPEG photographs about the size of their controls.
  const int heights[] = {106, 46, 74, 74, 45};
  // The order must match the heights above, since both arrays are read with the same index.
  TImage* images[] = {F().Image1, F().Image2, F().Image3, F().Image4, F().Image5};
  for (int i = 0; i < 5; ++i) {
    // This is the size of the picture itself, not of its control: the picture in Image1 is 106
    // high in a control of 105, the one in Image3 74 in a control of 81. The widths are 81 in
    // both.
    TGraphic* g = images[i]->GetPicture()->GetGraphic();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->ClassName(), "TJPEGImage");
    EXPECT_EQ(g->GetWidth(), 81);
    EXPECT_EQ(g->GetHeight(), heights[i]);
  }
}

// The firebrick and material catalogues: names, sizes, prices, quantities
// "0", and the tab order through the scroll box.
TEST_F(Wizard, CataloguesHoldTheirRowsInTabOrder) {
  // The names of the name and size edits follow no rule, so each row spells them out, while the
  // price and quantity edits are found as "cena" and "kol" plus the row number. The four tab
  // orders are given in the sequence name, size, price, quantity.
  struct Row {
    int n;
    const char* nameEdit;
    const char* name;
    const char* sizeEdit;
    const char* size;
    const char* price;
    int top;
    int tabs[4];
  };
  // Tab order does not follow the rows everywhere. Rows 1 to 8 go cell by cell, then the names of
  // rows 9 to 45 take 32 to 68, and their other cells share 69 to 179. Rows 46 to 50 go down the
  // columns: names 0 to 4, sizes 5 to 9, prices 10 to 14, quantities 15 to 19. The tops are listed
  // singly because the usual step of 24 pixels is 22 or 26 in places.
  const Row rows[] = {
      {1, "Edit15", "Samotna ploca NFC 1/2", "Edit16", "25 x 12 x 3", "86", 8, {0, 1, 2, 3}},
      {2, "Edit19", "Samotna ploca NFC 1/4", "Edit20", "25 x 12 x 1.5", "65", 32, {4, 5, 6, 7}},
      {3, "Edit23", "Samotna cigla NFC", "Edit24", "25 x 12 x 6", "140", 56, {8, 9, 10, 11}},
      {4, "Edit27", "Samotna ploca NFC 45", "Edit28", "25 x 12 x 4.5", "110", 80, {12, 13, 14, 15}},
      {5, "Edit31", "Samotna ploca NFC 1.5", "Edit32", "30 x 12 x 3", "118", 104, {16, 17, 18, 19}},
      {6, "Edit35", "Samotna ploca NFC 1.5/15", "Edit36", "30 x 12 x 1.5", "80", 128, {20, 21, 22, 23}},
      {7, "Edit39", "Samotna ploca SMT", "Edit40", "25 x 15 x 3", "109", 152, {24, 25, 26, 27}},
      {8, "Edit43", "Samotna ploca MT", "Edit44", "30 x 15 x 3", "129", 176, {28, 29, 30, 31}},
      {9, "Edit47", "Samotna ploca MT 32", "Edit84", "32 x 15 x 3", "130", 200, {32, 69, 70, 71}},
      {10, "Edit48", "Samotna cigla DMT", "Edit87", "30 x 15 x 6", "230", 224, {33, 72, 73, 74}},
      {11, "Edit49", "Samotna ploca VMT", "Edit90", "36 x 15 x 3", "160", 248, {34, 75, 76, 77}},
      {12, "Edit50", "Samotni blok DVMT", "Edit93", "36 x 15 x 6", "290", 270, {35, 78, 79, 80}},
      {13, "Edit51", "Samotna ploca PMT", "Edit96", "41 x 15 x 3", "195", 294, {36, 81, 82, 83}},
      {14, "Edit52", "Samotni blok DPMT", "Edit99", "41 x 15 x 6", "350", 318, {37, 84, 85, 86}},
      {15, "Edit53", "Samotna ploca NMT", "Edit102", "50 x 15 x 3", "240", 342, {38, 87, 88, 89}},
      {16, "Edit54", "Samotni blok DNMT", "Edit105", "50 x 15 x 6", "430", 366, {39, 90, 91, 92}},
      {17, "Edit55", "Samotna ploca SVT", "Edit108", "30 x 20 x 3", "172", 390, {40, 93, 94, 95}},
      {18, "Edit56", "Samotni blok DSVT", "Edit111", "30 x 20 x 6", "290", 414, {41, 96, 97, 98}},
      {19, "Edit57", "Samotna ploca VT", "Edit114", "36 x 20 x 3", "193", 438, {42, 99, 100, 101}},
      {20, "Edit58", "Samotni blok DVT", "Edit117", "36 x 20 x 6", "340", 462, {43, 102, 103, 104}},
      {21, "Edit59", "Samotna ploca PVT", "Edit120", "41 x 20 x 3", "230", 486, {44, 105, 106, 107}},
      {22, "Edit60", "Samotni blok DPVT", "Edit123", "41 x 20 x 6", "420", 508, {45, 108, 109, 110}},
      {23, "Edit61", "Samotna ploca  NT", "Edit126", "50 x 20 x 3", "290", 532, {46, 111, 112, 113}},
      {24, "Edit62", "Samotni blok DNT", "Edit129", "50 x 20 x 6", "490", 556, {47, 114, 115, 117}},
      {25, "Edit63", "Samotna ploca SMT 40", "Edit131", "25 x 15 x 4", "140", 580, {48, 116, 118, 119}},
      {26, "Edit64", "Samotna ploca MT 40", "Edit135", "30 x 15 x 4", "170", 604, {49, 120, 121, 124}},
      {27, "Edit65", "Samotna ploca SVT 40", "Edit137", "30 x 18 x 4", "230", 628, {50, 122, 123, 125}},
      {28, "Edit66", "Samotna ploca VMT 40", "Edit141", "36 x 15 x 4", "210", 652, {51, 126, 127, 128}},
      {29, "Edit67", "Samotna ploca VT 40", "Edit144", "36 x 18 x 4", "260", 676, {52, 129, 130, 131}},
      {30, "Edit68", "Samotna ploca PMT 40", "Edit147", "41 x 15 x 4", "260", 700, {53, 132, 133, 134}},
      {31, "Edit69", "Samotna ploca PVT 40", "Edit150", "41 x 18 x 4", "300", 724, {54, 135, 136, 137}},
      {32, "Edit70", "Samotna ploca NMT 40", "Edit153", "50 x 15 x 4", "320", 748, {55, 138, 139, 140}},
      {33, "Edit71", "Samotna ploca NT 40", "Edit156", "50 x 20 x 4", "380", 772, {56, 141, 142, 143}},
      {34, "Edit72", "Samotna ploca VT 80", "Edit159", "36 x 20 x 8", "580", 796, {57, 144, 145, 146}},
      {35, "Edit73", "Samotna ploca PVT 80", "Edit162", "41 x 20 x 8", "650", 820, {58, 147, 148, 149}},
      {36, "Edit74", "Samotna ploca NT 80", "Edit165", "50 x 20 x 8", "1000", 844, {59, 150, 151, 152}},
      {37, "Edit75", "Samotna ploca RAT 36", "Edit168", "36 x 25 x 3", "400", 868, {60, 153, 154, 155}},
      {38, "Edit76", "Samotna ploca RAT 40", "Edit171", "40 x 25 x 3", "450", 892, {61, 156, 157, 158}},
      {39, "Edit77", "Samotna ploca RAT 50", "Edit174", "50 x 25 x 3", "560", 914, {62, 159, 160, 161}},
      {40, "Edit78", "Samotna ploca RAT 36-4", "Edit177", "36 x 25 x 4", "530", 940, {63, 162, 163, 164}},
      {41, "Edit79", "Samotna ploca RAT 40-4", "Edit180", "40 x 25 x 4", "600", 964, {64, 165, 166, 167}},
      {42, "Edit80", "Samotna ploca RAT 50-4", "Edit183", "50 x 25 x 4", "750", 988, {65, 168, 169, 170}},
      {43, "Edit81", "Samotna ploca RAT 36-8", "Edit186", "36 x 25 x8", "950", 1012, {66, 171, 172, 173}},
      {44, "Edit82", "Samotna ploca RAT 40-8", "Edit189", "40 x 25 x 8", "1080", 1036, {67, 174, 175, 176}},
      {45, "Edit83", "Samotna ploca RAT 50-8", "Edit192", "50 x 25 x 8", "1350", 1060, {68, 177, 178, 179}},
      {46, "Edit17", "Polucelicna zica 2,5 mm", "Edit26", "1 m", "25", 88, {0, 5, 10, 15}},
      {47, "Edit18", "Polucelicna zica 3 mm", "Edit29", "1 m", "25", 112, {1, 6, 11, 16}},
      {48, "Edit21", "Futer", "Edit30", "komad", "25", 136, {2, 7, 12, 17}},
      {49, "Edit22", "DK masa", "Edit33", "kg", "20", 160, {3, 8, 13, 18}},
      {50, "Edit25", "Sifre", "Edit34", "kg", "60", 184, {4, 9, 14, 19}},
      {51, "Edit91", "FUG masa", "Edit92", "kg", "200", 208, {20, 21, 22, 23}},
      {52, "Edit86", "Rost za kaljevu pec", "Edit88", "komad", "700", 232, {27, 28, 29, 30}},
  };
  for (const Row& r : rows) {
    const std::string n = std::to_string(r.n);
    auto* name = dynamic_cast<TEdit*>(F().FindComponent(r.nameEdit));
    auto* size = dynamic_cast<TEdit*>(F().FindComponent(r.sizeEdit));
    auto* price = dynamic_cast<TEdit*>(F().FindComponent("cena" + n));
    auto* qty = dynamic_cast<TEdit*>(F().FindComponent("kol" + n));
    // The four casts are tested together, so the message gives the row but not which of its edits
    // is missing or of another class.
    ASSERT_TRUE(name && size && price && qty) << r.n;
    EXPECT_EQ(name->GetText(), r.name) << r.n;
    EXPECT_EQ(size->GetText(), r.size) << r.n;
    // The end-to-end run depends on these prices: 3 pieces of row 1 at 86 and 2 of row 36 at 1000
    // make its 2258, and one piece of row 52 makes its 700.
    EXPECT_EQ(price->GetText(), r.price) << r.n;
    EXPECT_EQ(qty->GetText(), "0") << r.n;
    // Rows up to 45 are the firebricks in the scroll box of step 3, the remaining seven the
    // materials in the group box of step 4. Tops and tab orders start afresh in the second parent.
    const char* parent = r.n <= 45 ? "ScrollBox1" : "GroupBox1";
    // This order is shared by r.tabs and by the position arrays below; the index k means the same
    // column in all of them.
    TEdit* row[] = {name, size, price, qty};
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(row[k]->GetParent()->GetName(), parent) << r.n;
      EXPECT_EQ(row[k]->GetTop(), r.top) << r.n;
      EXPECT_EQ(row[k]->GetHeight(), 21) << r.n;
      EXPECT_EQ(row[k]->GetTabOrder(), r.tabs[k]) << r.n << " column " << k;
      // Read-only cells are tab stops too: Edit15 and cena1 cannot be edited, yet the Tab key
      // stops at them on its way to kol1.
      EXPECT_TRUE(row[k]->GetTabStop()) << r.n;
    }
    // Each catalogue has one set of columns for all its rows. The last column ends at 488 + 57 =
    // 545 in the scroll box, which is 577 wide, and at 304 + 57 = 361 in the group box, which is
    // 377 wide.
    const int lefts45[] = {16, 248, 360, 488}, widths45[] = {217, 97, 97, 57};
    const int lefts52[] = {16, 152, 232, 304}, widths52[] = {121, 65, 57, 57};
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(row[k]->GetLeft(), r.n <= 45 ? lefts45[k] : lefts52[k]) << r.n;
      EXPECT_EQ(row[k]->GetWidth(), r.n <= 45 ? widths45[k] : widths52[k]) << r.n;
    }
  }
}

// The 168 stove sizes, W x D x H, and the tiles each needs: the rule
// 2(W + D)(H + 2) + (ceil W - 2)(ceil D - 2) except for twelve sizes whose
// stored counts differ. Each size is chosen from the list as a user does.
TEST_F(Wizard, EveryStoveSizeGivesItsTileCount) {
  // The key is the place in the list, counted from 0, and the text beside it guards against a
  // shifted list. For entry 63, "4 x 2,5 x 8", the rule gives 2 x 6.5 x 10 + 2 x 1 = 132, but 131
  // is stored; for entry 131, "6 x 2 x 6", it gives 128 against a stored 112.
  const std::map<int, std::pair<const char*, const char*>> stored = {
      {30, {"3,5 x 2 x 4", "54"}},   {63, {"4 x 2,5 x 8", "131"}},  {64, {"4 x 2,5 x 9", "144"}},
      {65, {"4 x 2,5 x 10", "157"}}, {75, {"4 x 3,5 x 6", "114"}},  {76, {"4 x 3,5 x 7", "129"}},
      {77, {"4 x 3,5 x 8", "144"}},  {78, {"4 x 3,5 x 9", "159"}},  {79, {"4 x 3,5 x 10", "174"}},
      {131, {"6 x 2 x 6", "112"}},   {132, {"6 x 2 x 7", "128"}},   {154, {"6 x 4,5 x 5", "189"}},
  };
  TStrings* items = F().dimenzije_peci->GetItems();
  // The loop below reads 168 entries by index, so a list of another length has to end the test
  // here.
  ASSERT_EQ(items->GetCount(), 168);
  EXPECT_EQ(items->Get(0), "2 x 2 x 4");
  EXPECT_EQ(items->Get(167), "6 x 6 x 10");
  // The list has gaps at these three sizes. Filling one would move all later entries by a place,
  // and with them the keys of the stored counts.
  const std::set<std::string> missing = {"5 x 3,5 x 4", "5 x 3,5 x 5", "6 x 2 x 5"};
  std::string previous;
  double prevW = 0, prevD = 0, prevH = 0;
  for (int i = 0; i < 168; ++i) {
    const std::string text = items->Get(i);
    EXPECT_FALSE(missing.count(text)) << text;
    // "W x D x H", halves written with a decimal comma.
    double v[3];
    size_t pos = 0;
    // For "3,5 x 2 x 4" the parts are "3,5", "2" and "4". The first two end at the next " x ", the
    // third at the end of the text, and stepping on by 3 skips the separator.
    for (int k = 0; k < 3; ++k) {
      const size_t end = k < 2 ? text.find(" x ", pos) : text.size();
      ASSERT_NE(end, std::string::npos) << text;
      std::string part = text.substr(pos, end - pos);
      // std::stod would stop at the comma where the decimal mark is a point, and read "3,5" as 3.
      for (char& c : part)
        if (c == ',') c = '.';
      v[k] = std::stod(part);
      pos = end + 3;
    }
    if (i > 0) {
      // Width decides first, then depth, then height, and each step must be strictly upward, so a
      // size listed twice fails as well. Comparing doubles with == is exact here because whole and
      // half numbers have exact binary forms.
      const bool rising = v[0] > prevW || (v[0] == prevW && (v[1] > prevD || (v[1] == prevD && v[2] > prevH)));
      EXPECT_TRUE(rising) << previous << " then " << text;
    }
    previous = text;
    prevW = v[0], prevD = v[1], prevH = v[2];
    // For "2 x 2 x 4" this is 2 x 4 x 6 + 0 x 0 = 48, the count the end-to-end test sees. Half
    // widths and depths go into the first term as they are and are rounded up in the second, so
    // 2,5 counts as 3 there. With W and D in halves and a whole H the sum is already whole, and
    // lround only turns it into an integer.
    const long rule = std::lround(2 * (v[0] + v[1]) * (v[2] + 2) + (std::ceil(v[0]) - 2) * (std::ceil(v[1]) - 2));

    ChooseSize(i);
    // If the choice had not reached this entry, Edit1 would still show the count of another size
    // and the comparison below would mislead.
    ASSERT_EQ(F().dimenzije_peci->GetItemIndex(), i) << text;
    auto it = stored.find(i);
    if (it != stored.end()) {
      // The size text is checked along with the count, so a shifted list shows up as a wrong size
      // and not just as a puzzling number.
      EXPECT_EQ(text, it->second.first);
      EXPECT_EQ(F().Edit1->GetText(), it->second.second) << text;
      // An exception has to differ from the rule. Once a stored count is changed to what the rule
      // gives, its entry must leave the table, and the other branch then covers that size.
      EXPECT_NE(F().Edit1->GetText(), std::to_string(rule)) << text;
    } else {
      EXPECT_EQ(F().Edit1->GetText(), std::to_string(rule)) << text;
    }
  }
}

}  // namespace
