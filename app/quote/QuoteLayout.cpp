#include "app/quote/QuoteLayout.h"

#include <algorithm>
#include <string>
#include <utility>

#include "app/Unit1.h"
#include "platform/core/Exceptions.h"
#include "platform/graphics/Graphics.h"
#include "report/output/text/ppPlainText.h"

namespace {

std::string LabelName(int n) { return "ppLabel" + std::to_string(n); }

[[noreturn]] void Lacks(const std::string& name) {
  throw EComponentError("The quote layout lacks " + name);
}

// The component of the detail band named `name`; raises when the form's
// resource has no such component or holds it in another band.
template <class T>
T* Need(T* component, const std::string& name, const TppBand* detail) {
  if (!component) Lacks(name);
  if (component->GetBand() != detail)
    throw EComponentError("The quote layout has " + name + " outside the detail band");
  return component;
}

// Labels that stand below the grid but never move with it: the unused
// stove-size summary over the signature block.
bool NeverMoves(const TppPrintable* c, const TForm1& form) {
  for (int n = 240; n <= 245; ++n)
    if (c == form.ppLabel[n]) return true;
  return false;
}

}  // namespace

TQuoteLayout::TQuoteLayout(TForm1& form) {
  if (!form.ppReport1) Lacks("ppReport1");
  if (!form.ppDetailBand1) Lacks("ppDetailBand1");
  const TppBand* detail = form.ppDetailBand1;
  // Every label must be there, wherever it stands; the footer's own label
  // is the only one outside the detail band.
  for (int n = 1; n <= TForm1::kQuoteLabels; ++n)
    if (!form.ppLabel[n]) Lacks(LabelName(n));
  for (const auto& [line, name] : {std::pair{form.ppLine1, "ppLine1"}, std::pair{form.ppLine2, "ppLine2"},
                                   std::pair{form.ppLine3, "ppLine3"}, std::pair{form.ppLine4, "ppLine4"}})
    Need(line, name, detail);

  for (int r = 1; r <= kRows; ++r) {
    TQuoteRow& row = rows_[r];
    row.name = Need(form.ppLabel[4 * r + 2], LabelName(4 * r + 2), detail);
    row.size = Need(form.ppLabel[4 * r + 3], LabelName(4 * r + 3), detail);
    row.price = Need(form.ppLabel[4 * r + 4], LabelName(4 * r + 4), detail);
    row.quantity = Need(form.ppLabel[4 * r + 5], LabelName(4 * r + 5), detail);
    row.total = Need(form.ppLabel[261 + r], LabelName(261 + r), detail);
    row.door = r <= kDoorRows;
  }

  // The restore set: rows 2..58, then the installation line, summary and
  // signature block, each at its Top as read from the resource.
  const auto keep = [&](TppPrintable* c) { restore_.emplace_back(c, c->GetTop()); };
  for (int r = 2; r <= kRows; ++r) {
    const TQuoteRow& row = rows_[r];
    for (TppPrintable* c : {row.name, row.size, row.price, row.quantity, row.total}) keep(c);
  }
  const auto label = [&](int n) { return Need(form.ppLabel[n], LabelName(n), detail); };
  keep(form.ppLine3);
  for (int n : {238, 239, 246, 247, 248, 249, 250, 251, 252, 253, 254, 320}) keep(label(n));
  keep(form.ppLine4);
  for (int n : {321, 322, 323}) keep(label(n));
  for (const auto& [amount, unit] : {std::pair{250, 251}, std::pair{253, 254}})
    units_.push_back({label(amount), label(unit), label(unit)->GetmmLeft()});

  // Close-up sets: everything of the detail band below the row by design,
  // except the never-moving labels and the door rows' unused size labels.
  // Built once here, while every component stands at its design Top.
  for (int r = 1; r <= kRows; ++r) {
    const Integer rowTop = rows_[r].name->GetmmTop();
    for (Integer i = 0; i < detail->GetObjectCount(); ++i) {
      TppPrintable* c = detail->GetObject(i);
      if (c->GetmmTop() <= rowTop || NeverMoves(c, form)) continue;
      bool doorSize = false;
      for (int d = 2; d <= kDoorRows; ++d) doorSize = doorSize || c == rows_[d].size;
      if (!doorSize) closeUp_[r].push_back(c);
    }
  }
}

const TQuoteRow& TQuoteLayout::Row(int row) const {
  if (row < 1 || row > kRows)
    throw ERangeError("Item row " + std::to_string(row) + " is not a row of the quote (1 to 58)");
  return rows_[row];
}

const std::vector<TppPrintable*>& TQuoteLayout::CloseUpSet(int row) const {
  Row(row);
  return closeUp_[row];
}

void TQuoteLayout::CloseUp(int row) const {
  const TQuoteRow& r = Row(row);
  r.name->SetVisible(false);
  if (!r.door) r.size->SetVisible(false);
  r.price->SetVisible(false);
  r.quantity->SetVisible(false);
  r.total->SetVisible(false);
  for (TppPrintable* c : closeUp_[row]) c->SetTop(c->GetTop() - kRowPitch);
}

void TQuoteLayout::Restore() const {
  for (const auto& [c, top] : restore_) c->SetTop(top);
  for (const TAmountUnit& u : units_) u.unit->SetmmLeft(u.unitLeft);
}

void TQuoteLayout::PlaceUnits() const {
  for (const TAmountUnit& u : units_) {
    // The amount's box is as wide as its caption measures on the report's
    // printer (it sizes itself). Measured on the screen, for want of a
    // printer, each glyph's advance is rounded to whole pixels and the PDF's
    // glyphs run past the box: the end is whichever of the two lies further
    // right, the box or the text at its exact width.
    const Integer width =
        std::max(u.amount->GetmmWidth(), TppPlainText::GetExactTextWidth(u.amount->GetCaption(), u.amount->GetFont()));
    const Integer end = u.amount->GetmmLeft() + width;
    u.unit->SetmmLeft(std::max(u.unitLeft, end + TppPlainText::GetExactTextWidth(" ", u.unit->GetFont())));
  }
}
