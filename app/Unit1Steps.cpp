// The wizard's steps: stove size, tiles and installation; doors; firebrick;
// chimney pipe and other materials; navigation with the closing step's
// totals and the restart.
//
// Arithmetic runs in extended precision with overflow and invalid
// operations as errors (as a floating-point unit with those exceptions
// unmasked raises them), never as infinities; every result that is shown is
// stored as a double (ToDouble) first.
#include <cmath>

#include "app/Unit1.h"
#include "platform/core/Conversions.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Messages.h"

namespace {

// The prices on the steps include VAT at 18 %; the divisor is the extended
// value nearest 1.18, not the double nearest it.
constexpr Extended kVatDivisor = 1.18L;

constexpr const char* kSizePrompt = "Izaberite dimenziju kaljeve peci";
constexpr const char* kNextCaption = "Dalje >>>";
constexpr const char* kRestartCaption = "Pocetak";

// Tiles needed for each stove size of the size list, by item index. Most
// follow 2(W + D)(H + 2) + (ceil W - 2)(ceil D - 2); the seller's price list
// gives other counts for a few sizes, and those are the ones kept here.
constexpr int kStoveSizeCount = 168;
constexpr const char* kTileCounts[kStoveSizeCount] = {
    "48", "56", "64", "72", "54", "63", "72", "81", "61", "71", "81", "91",
    "101", "60", "70", "80", "90", "100", "67", "78", "89", "100", "111", "73",
    "85", "97", "109", "121", "133", "145", "54", "77", "88", "99", "110", "74",
    "86", "98", "110", "122", "80", "93", "106", "119", "132", "88", "102", "116",
    "130", "144", "158", "172", "72", "84", "96", "108", "120", "132", "144", "80",
    "93", "106", "119", "131", "144", "157", "86", "100", "114", "128", "142", "156",
    "170", "94", "109", "114", "129", "144", "159", "174", "100", "116", "132", "148",
    "164", "180", "196", "84", "98", "112", "126", "140", "93", "108", "123", "138",
    "153", "99", "115", "131", "147", "163", "179", "195", "142", "159", "176", "193",
    "210", "114", "132", "150", "168", "186", "204", "222", "123", "142", "161", "180",
    "199", "218", "237", "129", "149", "169", "189", "209", "229", "249", "96", "112",
    "128", "106", "123", "140", "157", "174", "112", "130", "148", "166", "184", "122",
    "141", "160", "179", "198", "128", "148", "168", "188", "208", "138", "189", "180",
    "201", "222", "144", "166", "188", "210", "232", "208", "232", "256", "280", "304",
};

// Price of one tile by model (STANDARD, TOP MODEL) and colour.
constexpr const char* kTilePrices[2][4] = {
    {"475", "495", "545", "595"},
    {"950", "990", "1090", "1190"},
};

// Chimney pipe prices by length (30, 40, 50 cm), glazed and unglazed.
constexpr const char* kGlazedPipePrices[3] = {"1100", "1300", "1500"};
constexpr const char* kUnglazedPipePrices[3] = {"550", "650", "750"};

// The price of length `index` of a pipe kind; "0" when no length is chosen.
const char* PipePrice(const char* const (&prices)[3], Integer index) {
  return index >= 0 && index < 3 ? prices[index] : "0";
}

// An extended result as the floating-point unit delivers it with overflow
// and invalid operations unmasked.
Extended Checked(Extended v) {
  if (std::isnan(v)) throw EInvalidOp(msg::InvalidOp);
  if (std::isinf(v)) throw EOverflow(msg::Overflow);
  return v;
}

Extended Parse(const TControl* edit) { return ParseNumberText(edit->GetText()); }

// Writes a result: stored as a double, then formatted.
void WriteResult(TControl* edit, Extended value) { edit->SetText(FormatNumberText(ToDouble(value))); }

}  // namespace

int TForm1::StepIndex() const { return PageControl1->GetActivePageIndex(); }

void TForm1::ShowOnlyTabOf(TTabSheet* page) {
  for (TTabSheet* sheet : {TabSheet1, TabSheet2, TabSheet3, TabSheet4, TabSheet5}) sheet->SetTabVisible(sheet == page);
}

// ---- step 1: stove size, tiles and installation ------------------------------------------

void TForm1::RecomputeTilesTotal() {
  const Extended tiles = Parse(Edit1);
  const Extended price = Parse(Edit3);
  WriteResult(Edit2, Checked(tiles * price));
}

void TForm1::ChooseTilePrice() {
  for (int model = 0; model < 2; ++model)
    for (int colour = 0; colour < 4; ++colour)
      if (RadioGroup1->GetItemIndex() == model && RadioGroup2->GetItemIndex() == colour)
        Edit3->SetText(kTilePrices[model][colour]);
}

void TForm1::dimenzije_peciChange(TObject*) {
  const Integer index = dimenzije_peci->GetItemIndex();
  if (index >= 0 && index < kStoveSizeCount) Edit1->SetText(kTileCounts[index]);
  RadioGroup1->SetEnabled(true);
  RecomputeTilesTotal();
  RadioGroup6->SetEnabled(true);
}

void TForm1::RadioGroup1Click(TObject*) {
  RadioGroup2->SetEnabled(true);
  ChooseTilePrice();
  RecomputeTilesTotal();
}

void TForm1::RadioGroup2Click(TObject*) {
  ChooseTilePrice();
  RecomputeTilesTotal();
  Button1->SetEnabled(true);
}

void TForm1::ComputeInstallation() {
  switch (RadioGroup6->GetItemIndex()) {
    case 0: {
      const Extended fee = Parse(Edit37);
      const Extended tiles = Parse(Edit1);
      WriteResult(montaza, Checked(fee * tiles));
      for (TControl* c : {static_cast<TControl*>(Label36), static_cast<TControl*>(Label37),
                          static_cast<TControl*>(Label55), static_cast<TControl*>(Edit37)})
        c->SetEnabled(true);
      break;
    }
    case 1:
      montaza->SetText("0");
      for (TControl* c : {static_cast<TControl*>(Label36), static_cast<TControl*>(Label37),
                          static_cast<TControl*>(Label55), static_cast<TControl*>(Edit37)})
        c->SetEnabled(false);
      break;
    default:
      break;
  }
}

// The quote's installation line follows the choice: shown when the
// installation is accepted, hidden when declined.
void TForm1::RadioGroup6Click(TObject*) {
  ComputeInstallation();
  const Integer choice = RadioGroup6->GetItemIndex();
  if (choice != 0 && choice != 1) return;
  for (int n : {246, 247, 321, 322, 323}) ppLabel[n]->SetVisible(choice == 0);
}

// Setting RadioGroup6 back to "accepted" runs its click handler when it held
// "declined", so the installation amount and the fee line follow.
void TForm1::ResetStep1() {
  dimenzije_peci->SetText(kSizePrompt);
  Edit1->SetText("0");
  Edit2->SetText("0");
  Edit3->SetText("0");
  RadioGroup1->SetEnabled(false);
  RadioGroup1->SetItemIndex(-1);
  RadioGroup2->SetEnabled(false);
  RadioGroup2->SetItemIndex(-1);
  Button1->SetEnabled(false);
  RadioGroup6->SetItemIndex(0);
  RadioGroup6->SetEnabled(false);
}

void TForm1::Button2Click(TObject*) { ResetStep1(); }

// ---- step 2: doors --------------------------------------------------------------------------

void TForm1::DoorClicked(TCheckBox* box, TEdit* price, TEdit* chosen) {
  if (box->GetChecked()) {
    chosen->SetText(price->GetText());
    price->SetColor(clRed);
  } else {
    chosen->SetText("0");
    price->SetColor(clWhite);
  }
  Extended sum = Parse(Edit9);
  for (TEdit* e : {Edit10, Edit11, Edit12, Edit13}) sum = Checked(sum + Parse(e));
  WriteResult(Edit14, sum);
}

void TForm1::CheckBox1Click(TObject*) { DoorClicked(CheckBox1, Edit4, Edit9); }
void TForm1::CheckBox2Click(TObject*) { DoorClicked(CheckBox2, Edit5, Edit10); }
void TForm1::CheckBox3Click(TObject*) { DoorClicked(CheckBox3, Edit6, Edit11); }
void TForm1::CheckBox4Click(TObject*) { DoorClicked(CheckBox4, Edit7, Edit12); }
void TForm1::CheckBox5Click(TObject*) { DoorClicked(CheckBox5, Edit8, Edit13); }

// ---- catalogue rows: firebrick (1..45) and other materials (46..52) --------------------------

void TForm1::FillEmptyQuantities(int first, int last) {
  for (int row = first; row <= last; ++row)
    if (Kol(row)->GetText().empty()) Kol(row)->SetText("0");
}

double TForm1::CatalogueTotal(int first, int last) const {
  Extended sum = 0;
  for (int row = first; row <= last; ++row) {
    const Extended price = Parse(Cena(row));
    const Extended quantity = Parse(Kol(row));
    const Extended product = Checked(quantity * price);
    sum = row == first ? product : Checked(sum + product);
  }
  return ToDouble(sum);
}

void TForm1::Button4Click(TObject*) {
  Label26->SetVisible(true);
  Label27->SetVisible(true);
  cena->SetVisible(true);
  FillEmptyQuantities(1, 45);
  cena->SetText(FormatNumberText(CatalogueTotal(1, 45)));
}

void TForm1::ResetFirebrick() {
  Label26->SetVisible(false);
  Label27->SetVisible(false);
  cena->SetVisible(false);
  for (int row = 1; row <= 45; ++row) Kol(row)->SetText("0");
}

void TForm1::Button5Click(TObject*) { ResetFirebrick(); }

// ---- step 4: chimney pipe and other materials ------------------------------------------------

// A change of kind switches which length group can be used, and the pipe
// price follows the length the enabled group shows ("0" while it shows
// none), so the totals and the quote never carry the price of a greyed-out
// length of the other kind.
void TForm1::RadioGroup3Click(TObject*) {
  switch (RadioGroup3->GetItemIndex()) {
    case 0:
      RadioGroup4->SetEnabled(true);
      RadioGroup5->SetEnabled(false);
      cenaDC->SetText(PipePrice(kGlazedPipePrices, RadioGroup4->GetItemIndex()));
      break;
    case 1:
      RadioGroup5->SetEnabled(true);
      RadioGroup4->SetEnabled(false);
      cenaDC->SetText(PipePrice(kUnglazedPipePrices, RadioGroup5->GetItemIndex()));
      break;
    default:
      break;
  }
}

void TForm1::RadioGroup4Click(TObject*) {
  const Integer index = RadioGroup4->GetItemIndex();
  if (index >= 0 && index < 3) cenaDC->SetText(kGlazedPipePrices[index]);
}

void TForm1::RadioGroup5Click(TObject*) {
  const Integer index = RadioGroup5->GetItemIndex();
  if (index >= 0 && index < 3) cenaDC->SetText(kUnglazedPipePrices[index]);
}

void TForm1::Button6Click(TObject*) {
  Label33->SetVisible(true);
  Label34->SetVisible(true);
  cena_2->SetVisible(true);
  FillEmptyQuantities(46, 52);
  cena_2->SetText(FormatNumberText(CatalogueTotal(46, 52)));
}

void TForm1::ResetMaterials() {
  Label33->SetVisible(false);
  Label34->SetVisible(false);
  cena_2->SetVisible(false);
  for (int row = 46; row <= 52; ++row) Kol(row)->SetText("0");
}

void TForm1::Button7Click(TObject*) { ResetMaterials(); }

// ---- navigation ----------------------------------------------------------------------------------

// The closing step: the materials total, the summary copies, the
// installation amount, the split of the VAT-inclusive sum into net price and
// VAT, and the grand total. The grand total adds the texts just shown, so
// it agrees with what the user reads, to the last shown digit.
void TForm1::EnterClosingStep() {
  FillEmptyQuantities(46, 52);
  cena_2->SetText(FormatNumberText(CatalogueTotal(46, 52)));

  dimenzija->SetText(dimenzije_peci->GetText());
  kaljevi->SetText(Edit2->GetText());
  vrata->SetText(Edit14->GetText());
  samot->SetText(cena->GetText());
  dimne_cevi->SetText(cenaDC->GetText());
  materijal->SetText(cena_2->GetText());

  ComputeInstallation();

  auto summarySum = [this] {
    Extended s = Parse(kaljevi);
    for (TEdit* e : {vrata, samot, dimne_cevi, materijal}) s = Checked(s + Parse(e));
    return s;
  };
  const double net = ToDouble(Checked(summarySum() / kVatDivisor));
  const double vat = ToDouble(Checked(summarySum() - net));
  Edit100->SetText(FormatNumberText(net));
  Edit89->SetText(FormatNumberText(vat));

  const Extended installation = Parse(montaza);
  const Extended netShown = Parse(Edit100);
  const Extended vatShown = Parse(Edit89);
  WriteResult(Edit94, Checked(Checked(installation + netShown) + vatShown));
}

// A restart or a step back while the print step generates the quote would
// move the layout's components under the engine: such clicks are ignored.
void TForm1::Button1Click(TObject*) {
  if (printing_) return;
  switch (StepIndex()) {
    case 0:
      PageControl1->SetActivePage(TabSheet2);
      Button3->SetEnabled(true);
      ShowOnlyTabOf(TabSheet2);
      // The closing step's grand-total wording follows the installation choice.
      if (RadioGroup6->GetItemIndex() == 0) {
        Label58->SetVisible(true);
        Label62->SetVisible(false);
      } else if (RadioGroup6->GetItemIndex() == 1) {
        Label58->SetVisible(false);
        Label62->SetVisible(true);
      }
      break;
    case 1:
      PageControl1->SetActivePage(TabSheet3);
      Button3->SetEnabled(true);
      ShowOnlyTabOf(TabSheet3);
      break;
    case 2:
      PageControl1->SetActivePage(TabSheet4);
      Button3->SetEnabled(true);
      ShowOnlyTabOf(TabSheet4);
      FillEmptyQuantities(1, 45);
      cena->SetText(FormatNumberText(CatalogueTotal(1, 45)));
      break;
    case 3:
      PageControl1->SetActivePage(TabSheet5);
      Button1->SetCaption(kRestartCaption);
      ShowOnlyTabOf(TabSheet5);
      EnterClosingStep();
      break;
    case 4:
      Restart();
      break;
    default:
      break;
  }
}

void TForm1::Button3Click(TObject*) {
  if (printing_) return;
  switch (StepIndex()) {
    case 1:
      PageControl1->SetActivePage(TabSheet1);
      Button3->SetEnabled(false);
      Button1->SetCaption(kNextCaption);
      ShowOnlyTabOf(TabSheet1);
      break;
    case 2:
      PageControl1->SetActivePage(TabSheet2);
      Button1->SetCaption(kNextCaption);
      ShowOnlyTabOf(TabSheet2);
      break;
    case 3:
      PageControl1->SetActivePage(TabSheet3);
      Button1->SetCaption(kNextCaption);
      ShowOnlyTabOf(TabSheet3);
      break;
    case 4:
      PageControl1->SetActivePage(TabSheet4);
      Button1->SetCaption(kNextCaption);
      ShowOnlyTabOf(TabSheet4);
      // Leaving the closing step puts back what a failed print left closed up.
      RestoreQuoteLayout();
      break;
    default:
      break;
  }
}

// Back to step 1 with every step in its start state and the quote layout
// at its design positions. Unchecking a ticked door runs its handler, which
// clears its amount and the doors total.
void TForm1::Restart() {
  Button1->SetCaption(kNextCaption);
  PageControl1->SetActivePage(TabSheet1);
  Button3->SetEnabled(false);
  ShowOnlyTabOf(TabSheet1);

  ResetStep1();

  for (TCheckBox* box : {CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox5}) box->SetChecked(false);

  ResetFirebrick();

  ResetMaterials();
  RadioGroup3->SetItemIndex(-1);
  RadioGroup4->SetEnabled(false);
  RadioGroup4->SetItemIndex(-1);
  RadioGroup5->SetEnabled(false);
  RadioGroup5->SetItemIndex(-1);
  cenaDC->SetText("0");

  Label58->SetVisible(false);
  Label62->SetVisible(false);

  RestoreQuoteLayout();
}
