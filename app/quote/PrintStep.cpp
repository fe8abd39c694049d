// The print step on the closing page: the wizard's values go into the quote
// layout, the item rows are decided, the report generates the quote and shows
// it in its modal preview, and once the preview is closed every moved
// component goes back to its design Top.
#include "app/Unit1.h"
#include "platform/core/ScopeGuard.h"

void TForm1::stampajClick(TObject*) {
  // The engine processes pending window messages while it generates, so a
  // click on the print button can arrive inside this very click: it is
  // ignored rather than starting a second pass over the same layout.
  // Button1 and Button3 ignore their clicks while the flag is set too.
  if (printing_) return;
  const auto clear = RestoreOnExit(printing_);  // false again when the click ends, also by an error
  printing_ = true;

  // A print that failed half-way left its close-ups in place; the rows are
  // decided from the design positions every time.
  RestoreQuoteLayout();

  // Tile line and installation line.
  ppLabel[259]->SetCaption(Edit1->GetText());
  ppLabel[260]->SetCaption(Edit3->GetText());
  ppLabel[261]->SetCaption(Edit2->GetText());
  ppLabel[322]->SetCaption(Edit1->GetText());
  ppLabel[323]->SetCaption(Edit37->GetText());

  FillItemRows();

  // Summary: stove size, installation amount, VAT share, grand total.
  ppLabel[239]->SetCaption(dimenzija->GetText());
  ppLabel[247]->SetCaption(montaza->GetText());
  ppLabel[250]->SetCaption(Edit89->GetText());
  ppLabel[253]->SetCaption(Edit94->GetText());
  // Amounts longer than their boxes push their "dinara" to the right.
  quote_->PlaceUnits();

  // No device is attached yet: this generates every page into the page cache,
  // from which the preview then takes them. The preview is modal, so the
  // layout stays as prepared until the user closes it.
  ppReport1->PrintToDevices();
  ppReport1->PrintReport();

  RestoreQuoteLayout();
}
