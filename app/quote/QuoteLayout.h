#pragma once
// The quote layout as the wizard sees it: 58 item rows of five labels under
// the tile line, 6 mm apart, and the components below them. A print shows the
// rows of the chosen items and closes up the others; afterwards every moved
// component goes back to its design Top. The design Tops are taken from the
// layout as read from the form resource, so that positions are restored
// exactly to the stored thousandths of a millimetre.
#include <array>
#include <utility>
#include <vector>

#include "platform/core/Types.h"

class TForm1;
class TppLabel;
class TppPrintable;

// One item row of the quote: name, size, price, quantity and total labels,
// left to right on the page name, size, quantity, price, total.
struct TQuoteRow {
  TppLabel* name = nullptr;
  TppLabel* size = nullptr;
  TppLabel* price = nullptr;
  TppLabel* quantity = nullptr;
  TppLabel* total = nullptr;
  // Door rows (1..5) never show their size label.
  bool door = false;
};

class TQuoteLayout {
 public:
  static constexpr int kRows = 58;
  static constexpr int kDoorRows = 5;
  static constexpr int kChimneyRow = 6;
  static constexpr int kFirstCatalogueRow = 7;
  // Row pitch in millimetres: a closed-up row moves everything below it up this far.
  static constexpr Single kRowPitch = 6.0f;

  // Takes the rows, the design Tops and the close-up sets from `form`'s
  // layout as loaded. Raises EComponentError naming the first component of
  // the layout that the form's resource lacks.
  explicit TQuoteLayout(TForm1& form);

  // Row 1..58.
  const TQuoteRow& Row(int row) const;

  // Hides row `row` (a door row keeps its size label as it is) and moves every
  // component of the detail band that stands below the row by design up one
  // row pitch, from where it stands now.
  void CloseUp(int row) const;

  // Puts the 302 components that a print can move back at their design Tops,
  // and the unit labels of the summary at their design Lefts. Changes no
  // visibility and no caption.
  void Restore() const;

  // The summary's amounts (VAT share, grand total) are followed by the unit
  // label "dinara". An amount wider than its designed box grows to the
  // right and would run under its unit label, which paints its background
  // over the last digits: that unit label moves to a blank's width after the
  // amount's measured end. An amount that leaves that room keeps its unit
  // label at its design Left. Called once the amounts have their captions.
  void PlaceUnits() const;

  // The components Restore assigns, in its order, with their design Tops (mm).
  const std::vector<std::pair<TppPrintable*, Single>>& RestoreSet() const { return restore_; }
  // The components CloseUp(row) moves.
  const std::vector<TppPrintable*>& CloseUpSet(int row) const;

 private:
  // An amount of the summary and the unit label after it, with the unit
  // label's design Left (thousandths of a millimetre).
  struct TAmountUnit {
    TppLabel* amount = nullptr;
    TppLabel* unit = nullptr;
    Integer unitLeft = 0;
  };

  std::array<TQuoteRow, kRows + 1> rows_{};
  std::vector<std::pair<TppPrintable*, Single>> restore_;
  std::array<std::vector<TppPrintable*>, kRows + 1> closeUp_{};
  std::vector<TAmountUnit> units_;
};
