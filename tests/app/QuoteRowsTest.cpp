// The quote's item rows on the wizard's real form: which rows show, what
// they say, how the rows below a hidden one close up, and how the layout
// goes back to its design positions.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Exceptions.h"
#include "tests/app/WizardTesting.h"

namespace {

// Positions in thousandths of a millimetre.
constexpr Integer mm(int millimetres) { return millimetres * 1000; }
constexpr Integer RowTop(int row) { return mm(80 + 6 * (row - 1)); }

// Label numbers of item row r: name, size, price, quantity, total.
struct RowLabels {
  int name, size, price, quantity, total;
};
constexpr RowLabels LabelsOf(int r) { return {4 * r + 2, 4 * r + 3, 4 * r + 4, 4 * r + 5, 261 + r}; }

// The components below the grid with their design Tops (mm).
const std::vector<std::pair<std::string, int>> kUnderGrid = {
    {"ppLabel246", 428}, {"ppLabel247", 428}, {"ppLabel321", 428}, {"ppLabel322", 428},
    {"ppLabel323", 428}, {"ppLine3", 435},    {"ppLabel238", 440}, {"ppLabel239", 440},
    {"ppLabel248", 446}, {"ppLabel249", 452}, {"ppLabel250", 452}, {"ppLabel251", 452},
    {"ppLabel252", 465}, {"ppLabel253", 465}, {"ppLabel254", 465}, {"ppLabel320", 480},
    {"ppLine4", 495}};

struct State {
  Integer top;
  bool visible;
  std::string caption;
  bool operator==(const State&) const = default;
};
using Snapshot = std::map<std::string, State>;

class QuoteRows : public wiz::Wizard {
 protected:
  TppLabel* L(int n) { return F().ppLabel[n]; }
  TppPrintable* P(const std::string& name) {
    auto* p = dynamic_cast<TppPrintable*>(F().FindComponent(name));
    EXPECT_NE(p, nullptr) << name;
    return p;
  }
  Integer Top(int label) { return L(label)->GetmmTop(); }
  Integer Top(const std::string& name) { return P(name)->GetmmTop(); }

  // Every printable component of the layout: Top, Visible and Caption.
  Snapshot Snap() {
    Snapshot s;
    for (Integer i = 0; i < F().ComponentCount(); ++i)
      if (auto* p = dynamic_cast<TppPrintable*>(F().Components(i)))
        s[p->GetName()] = {p->GetmmTop(), p->GetVisible(), p->GetCaption()};
    return s;
  }

  // Visibility of row r's labels as "name size price quantity total" bits.
  std::string Shown(int r) {
    const RowLabels l = LabelsOf(r);
    std::string bits;
    for (int n : {l.name, l.size, l.price, l.quantity, l.total}) bits += L(n)->GetVisible() ? '1' : '0';
    return bits;
  }

  // Every catalogue quantity "0", as the wizard leaves the untouched ones on
  // its way to the closing step.
  void ZeroQuantities() {
    for (int n = 1; n <= 52; ++n) Kol(n)->SetText("0");
  }
  void TickDoors(std::initializer_list<int> doors) {
    TCheckBox* boxes[] = {F().CheckBox1, F().CheckBox2, F().CheckBox3, F().CheckBox4, F().CheckBox5};
    for (int d : doors) boxes[d - 1]->SetChecked(true);
  }
  // Chimney: kind 0 glazed / 1 unglazed, then the length 0..2 (-1: none).
  void ChoosePipe(int kind, int length) {
    ClickItem(F().RadioGroup3, kind);
    if (length >= 0) ClickItem(kind == 0 ? F().RadioGroup4 : F().RadioGroup5, length);
  }
  // The error that ends the pass ("" when it runs through).
  std::string FillFailure() {
    try {
      F().FillItemRows();
    } catch (const Exception& e) {
      return e.Message();
    }
    return "";
  }
  // Five doors, a pipe length and quantity 1 everywhere: every row shows.
  void ChooseEverything() {
    TickDoors({1, 2, 3, 4, 5});
    ChoosePipe(0, 0);
    for (int n = 1; n <= 52; ++n) Kol(n)->SetText("1");
  }
};

// ---- the layout's sets -----------------------------------------------------------------------

TEST_F(QuoteRows, CloseUpSetsFollowTheDesignPositions) {
  const TQuoteLayout layout(F());
  const struct { int row; size_t size; } cases[] = {
      {1, 298}, {2, 294}, {3, 290}, {5, 282}, {6, 277}, {7, 272}, {30, 157}, {57, 22}, {58, 17}};
  for (const auto& c : cases) EXPECT_EQ(layout.CloseUpSet(c.row).size(), c.size) << "row " << c.row;

  // Row 1's set: everything below it but the excepted labels.
  const std::vector<TppPrintable*>& first = layout.CloseUpSet(1);
  const std::set<TppPrintable*> members(first.begin(), first.end());
  EXPECT_EQ(members.size(), first.size()) << "each member moves once";
  for (int n : {240, 241, 242, 243, 244, 245, 11, 15, 19, 23, 6, 7, 8, 9, 262, 255, 257, 261, 1})
    EXPECT_FALSE(members.count(L(n))) << "ppLabel" << n;
  for (const auto& [name, top] : kUnderGrid) EXPECT_TRUE(members.count(P(name))) << name;
  for (int n : {10, 12, 13, 263, 26, 27, 234, 235, 236, 237, 319}) EXPECT_TRUE(members.count(L(n))) << n;

  // Row 58's set is exactly the 17 components under the grid.
  std::set<std::string> last;
  for (TppPrintable* c : layout.CloseUpSet(58)) last.insert(c->GetName());
  std::set<std::string> expected;
  for (const auto& [name, top] : kUnderGrid) expected.insert(name);
  EXPECT_EQ(last, expected);

  EXPECT_THROW(layout.CloseUpSet(0), ERangeError);
  EXPECT_THROW(F().CloseUpItemRow(59), ERangeError);
}

TEST_F(QuoteRows, RestoreSetHoldsTheDesignTopsInOrder) {
  const TQuoteLayout layout(F());
  std::vector<std::pair<std::string, Integer>> expected;
  for (int r = 2; r <= 58; ++r) {
    const RowLabels l = LabelsOf(r);
    for (int n : {l.name, l.size, l.price, l.quantity, l.total})
      expected.emplace_back("ppLabel" + std::to_string(n), RowTop(r));
  }
  const std::map<std::string, int> under(kUnderGrid.begin(), kUnderGrid.end());
  for (const char* name : {"ppLine3", "ppLabel238", "ppLabel239", "ppLabel246", "ppLabel247", "ppLabel248",
                           "ppLabel249", "ppLabel250", "ppLabel251", "ppLabel252", "ppLabel253", "ppLabel254",
                           "ppLabel320", "ppLine4", "ppLabel321", "ppLabel322", "ppLabel323"})
    expected.emplace_back(name, mm(under.at(name)));

  std::vector<std::pair<std::string, Integer>> actual;
  for (const auto& [c, top] : layout.RestoreSet())
    actual.emplace_back(c->GetName(), static_cast<Integer>(top * 1000.0f));
  ASSERT_EQ(actual.size(), 302u);
  EXPECT_EQ(actual, expected);
}

TEST_F(QuoteRows, MissingComponentIsNamed) {
  const struct { const char* message; std::function<void(TForm1&)> remove; } cases[] = {
      {"The quote layout lacks ppLabel100", [](TForm1& f) { f.ppLabel[100] = nullptr; }},
      {"The quote layout lacks ppLabel319", [](TForm1& f) { f.ppLabel[319] = nullptr; }},
      {"The quote layout lacks ppLine4", [](TForm1& f) { f.ppLine4 = nullptr; }},
      {"The quote layout lacks ppDetailBand1", [](TForm1& f) { f.ppDetailBand1 = nullptr; }},
      {"The quote layout has ppLabel250 outside the detail band",
       [](TForm1& f) { f.ppLabel[250]->SetBand(f.ppFooterBand1); }},
  };
  for (const auto& c : cases) {
    Recreate();
    c.remove(F());
    try {
      TQuoteLayout layout(F());
      ADD_FAILURE() << c.message << ": no error";
    } catch (const EComponentError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
}

// ---- close-ups and the restore ---------------------------------------------------------------

TEST_F(QuoteRows, RestoreUndoesAnyCloseUpsExactly) {
  const Snapshot loaded = Snap();
  for (int r = 2; r <= 58; ++r) {
    const RowLabels l = LabelsOf(r);
    for (int n : {l.name, l.size, l.price, l.quantity, l.total}) EXPECT_EQ(Top(n), RowTop(r)) << n;
  }
  for (const auto& [name, top] : kUnderGrid) EXPECT_EQ(Top(name), mm(top)) << name;

  for (int r : {58, 1, 6, 3, 3, 30, 7, 2, 5, 57}) F().CloseUpItemRow(r);
  EXPECT_EQ(Top("ppLine4"), mm(495 - 60));
  EXPECT_EQ(Top(LabelsOf(58).name), RowTop(58) - mm(54)) << "every close-up above row 58 but its own";
  EXPECT_EQ(Top(11), RowTop(2)) << "door sizes stay";
  EXPECT_EQ(Top(12), RowTop(2) - mm(6));

  // The restore puts back Tops only: the rows stay hidden with their captions.
  Snapshot closed = Snap();
  F().RestoreQuoteLayout();
  Snapshot restored = Snap();
  for (auto& [name, s] : closed) s.top = loaded.at(name).top;
  EXPECT_EQ(restored, closed);
  F().RestoreQuoteLayout();
  EXPECT_EQ(Snap(), restored) << "a second restore changes nothing";
}

TEST_F(QuoteRows, TheTopOfThePageAndTheFixedLabelsNeverMove) {
  const Snapshot loaded = Snap();
  ZeroQuantities();
  F().FillItemRows();  // every row closes up
  const Snapshot filled = Snap();
  for (const char* name : {"ppImage1", "ppMemo1", "ppLabel1", "ppSystemVariable1", "ppLine1", "ppLine2",
                           "ppLabel2", "ppLabel3", "ppLabel4", "ppLabel5", "ppLabel256", "ppLabel257",
                           "ppLabel258", "ppLabel259", "ppLabel260", "ppLabel261", "ppLabel6", "ppLabel7",
                           "ppLabel8", "ppLabel9", "ppLabel262", "ppLabel240", "ppLabel241", "ppLabel242",
                           "ppLabel243", "ppLabel244", "ppLabel245", "ppLabel255", "ppLabel11", "ppLabel23"})
    EXPECT_EQ(filled.at(name).top, loaded.at(name).top) << name;
  EXPECT_EQ(Top(7), 79904);
  EXPECT_EQ(Top(240), 438945);
  EXPECT_EQ(Top(245), 439738);
  EXPECT_EQ(Top(248), mm(446 - 348)) << "the never-shown label moves with the others";
  F().RestoreQuoteLayout();
  EXPECT_EQ(Top(248), mm(446));
  for (const auto& [name, s] : Snap()) EXPECT_EQ(s.top, loaded.at(name).top) << name;
}

// ---- which rows show, where they stand ------------------------------------------------------

TEST_F(QuoteRows, NothingChosenPutsTheInstallationLineUnderTheTiles) {
  ZeroQuantities();
  F().FillItemRows();
  for (int r = 1; r <= 58; ++r) EXPECT_EQ(Shown(r), "00000") << "row " << r;
  EXPECT_EQ(Top("ppLabel246"), mm(80));
  EXPECT_EQ(Top("ppLine4"), mm(495 - 348));
}

TEST_F(QuoteRows, EverythingChosenMovesNothing) {
  const Snapshot loaded = Snap();
  ChooseEverything();
  F().FillItemRows();
  for (const auto& [name, s] : Snap()) EXPECT_EQ(s.top, loaded.at(name).top) << name;
  for (int r = 1; r <= 58; ++r) EXPECT_EQ(Shown(r), r <= 5 ? "10111" : "11111") << "row " << r;
}

TEST_F(QuoteRows, UntickedFirstDoorLiftsEveryRowOnePlace) {
  ChooseEverything();
  F().CheckBox1->SetChecked(false);
  F().FillItemRows();
  EXPECT_EQ(Shown(1), "00000");
  for (int r = 2; r <= 58; ++r) {
    const RowLabels l = LabelsOf(r);
    for (int n : {l.name, l.price, l.quantity, l.total}) EXPECT_EQ(Top(n), RowTop(r - 1)) << n;
  }
  EXPECT_EQ(Top(LabelsOf(2).size), RowTop(2)) << "a door's size label stays";
  EXPECT_EQ(Top("ppLabel246"), mm(422));
}

TEST_F(QuoteRows, TwoDoorsAndOneBrickStandRowUnderRow) {
  ZeroQuantities();
  TickDoors({1, 3});
  Kol(14)->SetText("2");
  F().FillItemRows();

  // Door 1, door 3 and catalogue row 14 (item row 20), one under the other.
  const struct { int row; int top; } shown[] = {{1, 80}, {3, 86}, {20, 92}};
  for (const auto& s : shown) {
    const RowLabels l = LabelsOf(s.row);
    EXPECT_EQ(Shown(s.row), s.row <= 5 ? "10111" : "11111") << s.row;
    for (int n : {l.name, l.total}) EXPECT_EQ(Top(n), mm(s.top)) << s.row;
  }
  EXPECT_EQ(L(6)->GetCaption(), F().CheckBox1->GetCaption());
  EXPECT_EQ(L(14)->GetCaption(), F().CheckBox3->GetCaption());
  EXPECT_EQ(L(16)->GetCaption(), F().Edit6->GetText());
  const RowLabels row20 = LabelsOf(20);
  const std::pair<int, const char*> texts[] = {{row20.name, "Samotni blok DPMT"}, {row20.size, "41 x 15 x 6"},
                                               {row20.price, "350"}, {row20.quantity, "2"}, {row20.total, "700"}};
  for (const auto& [n, text] : texts) EXPECT_EQ(L(n)->GetCaption(), text) << "ppLabel" << n;
  for (int r = 1; r <= 58; ++r)
    if (r != 1 && r != 3 && r != 20) {
      EXPECT_EQ(Shown(r), "00000") << "row " << r;
    }

  const struct { const char* name; int top; } below[] = {
      {"ppLabel246", 98}, {"ppLabel247", 98}, {"ppLine3", 105}, {"ppLabel239", 110}, {"ppLabel250", 122},
      {"ppLabel253", 135}, {"ppLabel320", 150}, {"ppLine4", 165}};
  for (const auto& b : below) EXPECT_EQ(Top(b.name), mm(b.top)) << b.name;
}

TEST_F(QuoteRows, DoorRowShowsItsPriceTwiceAndQuantityOne) {
  ZeroQuantities();
  TickDoors({1, 4});
  F().Edit7->SetText("12345");
  F().FillItemRows();
  const struct { int door, name, size, price, quantity, total; TCheckBox* box; TEdit* edit; } doors[] = {
      {1, 6, 7, 8, 9, 262, F().CheckBox1, F().Edit4}, {4, 18, 19, 20, 21, 265, F().CheckBox4, F().Edit7}};
  EXPECT_EQ(F().Edit4->GetText(), "9000");
  for (const auto& d : doors) {
    EXPECT_EQ(L(d.name)->GetCaption(), d.box->GetCaption()) << d.door;
    EXPECT_EQ(L(d.price)->GetCaption(), d.edit->GetText()) << d.door;
    EXPECT_EQ(L(d.quantity)->GetCaption(), "1") << d.door;
    EXPECT_EQ(L(d.total)->GetCaption(), d.edit->GetText()) << d.door;
    EXPECT_FALSE(L(d.size)->GetVisible()) << d.door;
    EXPECT_EQ(L(d.size)->GetCaption(), "Label" + std::to_string(d.size - 1)) << "never written";
  }
}

TEST_F(QuoteRows, QuantityTextsAsTypedAndTheirTotals) {
  ZeroQuantities();
  // Catalogue row, quantity typed, price, then the total shown.
  const struct { int n; const char* quantity; const char* price; const char* total; } cases[] = {
      {1, "03", "86", "258"}, {2, "00", "65", "0"}, {3, "3", "86", "258"}, {46, "12", "25", "300"},
      {52, "1", "700", "700"}, {9, "2", "0.5", "1"},
      // The product is taken to double before the 15 digits are chosen: the
      // extended product alone would give "10000000000000.1".
      {10, "1000000000000015", "0.01", "10000000000000.2"}};
  for (const auto& c : cases) {
    Kol(c.n)->SetText(c.quantity);
    Cena(c.n)->SetText(c.price);
  }
  F().FillItemRows();
  for (const auto& c : cases) {
    const RowLabels l = LabelsOf(c.n + 6);
    EXPECT_EQ(Shown(c.n + 6), "11111") << c.n;
    EXPECT_EQ(L(l.quantity)->GetCaption(), c.quantity) << c.n;
    EXPECT_EQ(L(l.price)->GetCaption(), c.price) << c.n;
    EXPECT_EQ(L(l.total)->GetCaption(), c.total) << c.n;
  }
  EXPECT_EQ(L(LabelsOf(7).name)->GetCaption(), "Samotna ploca NFC 1/2");
  EXPECT_EQ(L(LabelsOf(15).size)->GetCaption(), "32 x 15 x 3");
  EXPECT_EQ(L(LabelsOf(52).name)->GetCaption(), "Polucelicna zica 2,5 mm");
  EXPECT_EQ(L(LabelsOf(58).size)->GetCaption(), "komad");
  // Shown in grid order: catalogue rows 1, 2, 3, 9, 10, 46, 52.
  const int order[] = {7, 8, 9, 15, 16, 52, 58};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(Top(LabelsOf(order[i]).name), RowTop(1 + i)) << order[i];
  // Totals are written for every row, the hidden ones too.
  EXPECT_EQ(L(LabelsOf(20).total)->GetCaption(), "0");
}

// Every catalogue row's name and size edits land in its row. The step holds
// each row as four edits side by side on one line (name, size, price,
// quantity), so the row's name and size edits are found on the step itself;
// each edit first gets its own name as text, so that no two can be confused.
TEST_F(QuoteRows, CatalogueRowsTakeTheirOwnNameAndSizeEdits) {
  for (int n = 1; n <= 52; ++n) Kol(n)->SetText("1");
  std::vector<std::pair<TEdit*, TEdit*>> edits(53);
  for (int n = 1; n <= 52; ++n) {
    TWinControl* step = Kol(n)->GetParent();
    std::map<Integer, TEdit*> byLeft;
    for (Integer i = 0; i < step->ControlCount(); ++i) {
      auto* e = dynamic_cast<TEdit*>(step->Controls(i));
      if (e && e != Kol(n) && e != Cena(n) && e->GetTop() == Kol(n)->GetTop()) byLeft[e->GetLeft()] = e;
    }
    ASSERT_EQ(byLeft.size(), 2u) << "catalogue row " << n;
    edits[n] = {byLeft.begin()->second, byLeft.rbegin()->second};
    ASSERT_LT(byLeft.rbegin()->first, Cena(n)->GetLeft()) << n;
    edits[n].first->SetText(edits[n].first->GetName());
    edits[n].second->SetText(edits[n].second->GetName());
  }
  F().FillItemRows();
  for (int n = 1; n <= 52; ++n) {
    const RowLabels l = LabelsOf(n + 6);
    EXPECT_EQ(L(l.name)->GetCaption(), edits[n].first->GetName()) << "catalogue row " << n;
    EXPECT_EQ(L(l.size)->GetCaption(), edits[n].second->GetName()) << "catalogue row " << n;
  }
  // Spot checks by name: the rows where the edit numbers jump.
  EXPECT_EQ(L(LabelsOf(15).size)->GetCaption(), "Edit84");
  EXPECT_EQ(L(LabelsOf(52).name)->GetCaption(), "Edit17");
  EXPECT_EQ(L(LabelsOf(58).size)->GetCaption(), "Edit88");
}

// ---- the chimney pipe ------------------------------------------------------------------------

TEST_F(QuoteRows, ChimneyRowFollowsTheEnabledLength) {
  const struct {
    const char* what;
    std::vector<std::pair<int, int>> picks;  // kind, length (-1 none)
    const char* name; const char* size; const char* price;  // nullptr: row left out
  } cases[] = {
      {"glazed 40", {{0, 1}}, "Glazirana dimna cev", "40 cm", "1300"},
      {"unglazed 50", {{1, 2}}, "Neglazirana dimna cev", "50 cm", "750"},
      {"glazed 30, then unglazed 40", {{0, 0}, {1, 1}}, "Neglazirana dimna cev", "40 cm", "650"},
      {"unglazed 30, then glazed 50", {{1, 0}, {0, 2}}, "Glazirana dimna cev", "50 cm", "1500"},
      {"no kind", {}, nullptr, nullptr, nullptr},
      {"kind without length", {{0, -1}}, nullptr, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Recreate();
    ZeroQuantities();
    Kol(1)->SetText("1");
    for (const auto& [kind, length] : c.picks) ChoosePipe(kind, length);
    F().FillItemRows();
    const RowLabels l = LabelsOf(6);
    if (c.name) {
      EXPECT_EQ(Shown(6), "11111");
      EXPECT_EQ(L(l.name)->GetCaption(), c.name);
      EXPECT_EQ(L(l.size)->GetCaption(), c.size);
      EXPECT_EQ(L(l.price)->GetCaption(), c.price);
      EXPECT_EQ(L(l.quantity)->GetCaption(), "1");
      EXPECT_EQ(L(l.total)->GetCaption(), c.price);
      EXPECT_EQ(Top(l.name), RowTop(1));
      EXPECT_EQ(Top(LabelsOf(7).name), RowTop(2));
    } else {
      EXPECT_EQ(Shown(6), "00000");
      EXPECT_EQ(Top(LabelsOf(7).name), RowTop(1)) << "the row below takes its place";
    }
  }
}

TEST_F(QuoteRows, KindWithoutLengthHidesAnEarlierPipeRow) {
  ZeroQuantities();
  ChoosePipe(0, 0);
  F().FillItemRows();
  ASSERT_EQ(Shown(6), "11111");
  F().RestoreQuoteLayout();
  // The glazed group is greyed once unglazed is chosen; no unglazed length.
  ClickItem(F().RadioGroup3, 1);
  F().FillItemRows();
  EXPECT_EQ(Shown(6), "00000");
  EXPECT_EQ(Top("ppLabel246"), mm(80));
}

// The six length tests all run, glazed before unglazed; with both groups
// enabled (the step itself never allows it) the last one that holds wins.
TEST_F(QuoteRows, EveryLengthTestRunsAndTheLastThatHoldsWins) {
  ZeroQuantities();
  ChoosePipe(0, 2);
  F().RadioGroup5->SetEnabled(true);
  F().RadioGroup5->SetItemIndex(0);
  F().cenaDC->SetText("777");
  F().FillItemRows();
  const RowLabels l = LabelsOf(6);
  EXPECT_EQ(Shown(6), "11111");
  EXPECT_EQ(L(l.name)->GetCaption(), "Neglazirana dimna cev");
  EXPECT_EQ(L(l.size)->GetCaption(), "30 cm");
  EXPECT_EQ(L(l.price)->GetCaption(), "777") << "the price is cenaDC's text, whatever the length";
  EXPECT_EQ(L(l.total)->GetCaption(), "777");
}

// ---- one pass after another ------------------------------------------------------------------

TEST_F(QuoteRows, EachPassDecidesEveryRowAgain) {
  ZeroQuantities();
  TickDoors({1});
  Kol(14)->SetText("2");
  F().FillItemRows();
  ASSERT_EQ(Shown(20), "11111");
  ASSERT_EQ(Shown(2), "00000");
  F().RestoreQuoteLayout();

  Kol(14)->SetText("0");
  F().CheckBox1->SetChecked(false);
  TickDoors({2});
  Kol(15)->SetText("1");
  F().FillItemRows();
  EXPECT_EQ(Shown(20), "00000") << "deselected after the first pass";
  EXPECT_EQ(Shown(1), "00000");
  EXPECT_EQ(Shown(2), "10111") << "chosen after the first pass";
  EXPECT_EQ(Shown(21), "11111");
  EXPECT_EQ(Top(LabelsOf(2).name), RowTop(1));
  EXPECT_EQ(Top(LabelsOf(21).name), RowTop(2));
  EXPECT_EQ(Top("ppLabel246"), mm(92));
}

TEST_F(QuoteRows, TwoPassesWithARestoreBetweenGiveTheSameLayout) {
  ZeroQuantities();
  TickDoors({2, 5});
  ChoosePipe(1, 0);
  Kol(3)->SetText("4");
  Kol(50)->SetText("7");
  F().FillItemRows();
  const Snapshot first = Snap();
  F().RestoreQuoteLayout();
  F().FillItemRows();
  EXPECT_EQ(Snap(), first);
}

// ---- a text that is no number ----------------------------------------------------------------

TEST_F(QuoteRows, UnparsableQuantityStopsAfterDoorsAndChimney) {
  ZeroQuantities();
  TickDoors({1});
  Kol(14)->SetText("2");
  Kol(20)->SetText("1a");
  EXPECT_EQ(FillFailure(), "'1a' is not a valid floating point value");
  EXPECT_EQ(Shown(1), "10111") << "door decided";
  EXPECT_EQ(Top(LabelsOf(7).name), RowTop(2)) << "doors 2-5 and the pipe closed up";
  EXPECT_EQ(Shown(20), "00000") << "no catalogue row decided";
  EXPECT_EQ(Top(LabelsOf(20).name), RowTop(20) - mm(30));
  EXPECT_EQ(L(LabelsOf(7).total)->GetCaption(), "0") << "totals before the bad row are written";
}

// The quantity is parsed before the price; a product past the double range
// fails as an overflow and writes no total.
TEST_F(QuoteRows, BadRowTotalEndsThePassWithItsError) {
  const struct { const char* quantity; const char* price; const char* error; } cases[] = {
      {"q", "p", "'q' is not a valid floating point value"},
      {"1", "p", "'p' is not a valid floating point value"},
      {"2", "1e308", "Floating point overflow"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.quantity);
    Recreate();
    ZeroQuantities();
    Kol(5)->SetText(c.quantity);
    Cena(5)->SetText(c.price);
    EXPECT_EQ(FillFailure(), c.error);
    EXPECT_EQ(L(LabelsOf(10).total)->GetCaption(), "0") << "the row before is written";
    EXPECT_EQ(L(LabelsOf(11).total)->GetCaption(), "Label272") << "the failing row is not";
  }
}

}  // namespace
