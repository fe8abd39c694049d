// The quote's item rows: each chosen door, the chimney pipe and every
// catalogue row whose quantity is not "0" gets its texts and shows; every
// other row hides and closes up, so that the shown rows stand one under the
// other from the first row's place down.
#include <initializer_list>
#include <memory>
#include <utility>

#include "app/Unit1.h"
#include "platform/core/Conversions.h"
#include "platform/core/Exceptions.h"

namespace {

constexpr int kCatalogueRows = 52;

// Name and size edits of catalogue row 1..52 (firebrick 1..45, other
// materials 46..52), as the rows stand on their steps.
struct TCatalogueEdits {
  TEdit* TForm1::*name;
  TEdit* TForm1::*size;
};

const TCatalogueEdits kCatalogue[kCatalogueRows] = {
    {&TForm1::Edit15, &TForm1::Edit16},  {&TForm1::Edit19, &TForm1::Edit20},
    {&TForm1::Edit23, &TForm1::Edit24},  {&TForm1::Edit27, &TForm1::Edit28},
    {&TForm1::Edit31, &TForm1::Edit32},  {&TForm1::Edit35, &TForm1::Edit36},
    {&TForm1::Edit39, &TForm1::Edit40},  {&TForm1::Edit43, &TForm1::Edit44},
    {&TForm1::Edit47, &TForm1::Edit84},  {&TForm1::Edit48, &TForm1::Edit87},
    {&TForm1::Edit49, &TForm1::Edit90},  {&TForm1::Edit50, &TForm1::Edit93},
    {&TForm1::Edit51, &TForm1::Edit96},  {&TForm1::Edit52, &TForm1::Edit99},
    {&TForm1::Edit53, &TForm1::Edit102}, {&TForm1::Edit54, &TForm1::Edit105},
    {&TForm1::Edit55, &TForm1::Edit108}, {&TForm1::Edit56, &TForm1::Edit111},
    {&TForm1::Edit57, &TForm1::Edit114}, {&TForm1::Edit58, &TForm1::Edit117},
    {&TForm1::Edit59, &TForm1::Edit120}, {&TForm1::Edit60, &TForm1::Edit123},
    {&TForm1::Edit61, &TForm1::Edit126}, {&TForm1::Edit62, &TForm1::Edit129},
    {&TForm1::Edit63, &TForm1::Edit131}, {&TForm1::Edit64, &TForm1::Edit135},
    {&TForm1::Edit65, &TForm1::Edit137}, {&TForm1::Edit66, &TForm1::Edit141},
    {&TForm1::Edit67, &TForm1::Edit144}, {&TForm1::Edit68, &TForm1::Edit147},
    {&TForm1::Edit69, &TForm1::Edit150}, {&TForm1::Edit70, &TForm1::Edit153},
    {&TForm1::Edit71, &TForm1::Edit156}, {&TForm1::Edit72, &TForm1::Edit159},
    {&TForm1::Edit73, &TForm1::Edit162}, {&TForm1::Edit74, &TForm1::Edit165},
    {&TForm1::Edit75, &TForm1::Edit168}, {&TForm1::Edit76, &TForm1::Edit171},
    {&TForm1::Edit77, &TForm1::Edit174}, {&TForm1::Edit78, &TForm1::Edit177},
    {&TForm1::Edit79, &TForm1::Edit180}, {&TForm1::Edit80, &TForm1::Edit183},
    {&TForm1::Edit81, &TForm1::Edit186}, {&TForm1::Edit82, &TForm1::Edit189},
    {&TForm1::Edit83, &TForm1::Edit192}, {&TForm1::Edit17, &TForm1::Edit26},
    {&TForm1::Edit18, &TForm1::Edit29},  {&TForm1::Edit21, &TForm1::Edit30},
    {&TForm1::Edit22, &TForm1::Edit33},  {&TForm1::Edit25, &TForm1::Edit34},
    {&TForm1::Edit91, &TForm1::Edit92},  {&TForm1::Edit86, &TForm1::Edit88},
};

// The chimney pipe: kind texts of the glazed and unglazed length groups and
// the length of each item.
constexpr const char* kGlazedPipe = "Glazirana dimna cev";
constexpr const char* kUnglazedPipe = "Neglazirana dimna cev";
constexpr const char* kPipeLengths[3] = {"30 cm", "40 cm", "50 cm"};

const TQuoteLayout& Layout(const std::unique_ptr<TQuoteLayout>& quote) {
  if (!quote) throw EComponentError("The quote layout lacks ppReport1");
  return *quote;
}

void ShowLabels(std::initializer_list<TppLabel*> labels) {
  for (TppLabel* l : labels) l->SetVisible(true);
}

}  // namespace

TEdit* TForm1::ItemName(int row) const { return this->*kCatalogue[row - 1].name; }

TEdit* TForm1::ItemSize(int row) const { return this->*kCatalogue[row - 1].size; }

void TForm1::RestoreQuoteLayout() { Layout(quote_).Restore(); }

void TForm1::CloseUpItemRow(int row) { Layout(quote_).CloseUp(row); }

void TForm1::FillRowTotals() {
  const TQuoteLayout& layout = Layout(quote_);
  for (int n = 1; n <= kCatalogueRows; ++n) {
    const Extended quantity = ParseNumberText(Kol(n)->GetText());
    const Extended price = ParseNumberText(Cena(n)->GetText());
    layout.Row(TQuoteLayout::kChimneyRow + n).total->SetCaption(FormatNumberText(ToDouble(quantity * price)));
  }
}

void TForm1::FillItemRows() {
  const TQuoteLayout& layout = Layout(quote_);

  // Doors: name, unit price, quantity 1 and the same price as the total.
  TCheckBox* const boxes[TQuoteLayout::kDoorRows] = {CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox5};
  TEdit* const prices[TQuoteLayout::kDoorRows] = {Edit4, Edit5, Edit6, Edit7, Edit8};
  for (int r = 1; r <= TQuoteLayout::kDoorRows; ++r) {
    TCheckBox* box = boxes[r - 1];
    if (!box->GetChecked()) {
      CloseUpItemRow(r);
      continue;
    }
    const TQuoteRow& row = layout.Row(r);
    row.name->SetCaption(box->GetCaption());
    row.price->SetCaption(prices[r - 1]->GetText());
    row.quantity->SetCaption("1");
    row.total->SetCaption(prices[r - 1]->GetText());
    ShowLabels({row.name, row.price, row.quantity, row.total});
  }

  // Chimney pipe: the length chosen in the enabled group counts; a greyed
  // group's selection does not.
  const TQuoteRow& pipe = layout.Row(TQuoteLayout::kChimneyRow);
  bool pipeShown = false;
  for (const auto& [group, kind] : {std::pair{RadioGroup4, kGlazedPipe}, std::pair{RadioGroup5, kUnglazedPipe}}) {
    for (int i = 0; i < 3; ++i) {
      if (group->GetItemIndex() != i || !group->GetEnabled()) continue;
      pipe.name->SetCaption(kind);
      pipe.size->SetCaption(kPipeLengths[i]);
      pipe.price->SetCaption(cenaDC->GetText());
      pipe.quantity->SetCaption("1");
      pipe.total->SetCaption(cenaDC->GetText());
      ShowLabels({pipe.name, pipe.size, pipe.price, pipe.quantity, pipe.total});
      pipeShown = true;
    }
  }
  // No kind, or a kind without a length: the row is not part of the quote.
  if (RadioGroup3->GetItemIndex() == -1 || !pipeShown) CloseUpItemRow(TQuoteLayout::kChimneyRow);

  // Every catalogue total first, so that a text that is no number fails
  // the print before any catalogue row is decided.
  FillRowTotals();

  // Catalogue rows: a quantity of exactly "0" leaves the row out; any
  // other text shows it as typed.
  for (int n = 1; n <= kCatalogueRows; ++n) {
    const int r = TQuoteLayout::kChimneyRow + n;
    if (Kol(n)->GetText() == "0") {
      CloseUpItemRow(r);
      continue;
    }
    const TQuoteRow& row = layout.Row(r);
    row.name->SetCaption(ItemName(n)->GetText());
    row.size->SetCaption(ItemSize(n)->GetText());
    row.price->SetCaption(Cena(n)->GetText());
    row.quantity->SetCaption(Kol(n)->GetText());
    ShowLabels({row.name, row.size, row.price, row.quantity, row.total});
  }
}
