#pragma once
// Left-to-right detail columns. The horizontal band engine fills the columns
// of a row one after the other and starts the next row below when the last
// column of a row is used; it prints each column's header before the
// column's first instance on a page and each column's footer when no further
// row fits (or at the page end). The page engine does not move between
// columns itself then.
//
// ppColumnLeft is the column position both column modes share.
//
// Positions are page coordinates in thousandths of a millimetre.
#include "platform/core/Types.h"
#include "report/generation/core/ppBandEngine.h"

class TppCustomReport;

// Left edge (thousandths of a mm, page coordinates) of 0-based column
// aColumnIndex of aReport: the ColumnPositions entry aColumnIndex, a length
// in the report's Units, converted to thousandths on the report's printer;
// without positions: left margin + mmColumnWidth * aColumnIndex.
// An index outside the entries raises localized string 43, an entry that is
// not a number localized string 42 (each with aColumnIndex + 1 for its tag,
// then "."), as EPrintError through the report's HandleGenerationError.
Integer ppColumnLeft(TppCustomReport* aReport, Integer aColumnIndex);

class TppHorizontalBandEngine : public TppDetailBandEngine {
 public:
  explicit TppHorizontalBandEngine(TppBand* aBand) : TppDetailBandEngine(aBand) {}

  void Initialize() override;
  // Prints the footer of every column that has none on the page yet
  // (not for a page that the title or summary filled before any instance).
  void PageEnded() override;

  void SavePrintPosition() override;
  // Below the last instance, at the Left the call started with.
  void RestorePrintPosition() override;
  // The detail step, then the next column (a new row after the last one);
  // a column without its header on the page gets it now.
  void BeforePrintPhase() override;
  void CheckSpace() override;
  // Only the first column of a row takes space: the row counts once.
  void AdvancePrintPosition() override;
  // The column is in use; its footer prints when no further row fits.
  void AfterGeneratePhase() override;

  // The 0-based column being filled (the engine's CurrentColumn).
  Integer GetColumn() const;

 protected:
  bool InstanceMovedOn() const override;

 private:
  void PrintColumnHeader(Integer aColumn);
  void PrintColumnFooter(Integer aColumn);
  // Generates the bands of one of the engine's sections with the print
  // position at aColumn's left; the position and MaxBottom come back after.
  void PrintColumnBands(Integer aSection, Word aKind, Integer aColumn, bool aHeader);

  // The print position's Left when Generate started.
  Integer savedLeft_ = 0;
  // The top of the last instance started on the page (the current row).
  Integer rowTop_ = 0;
  // The space the column header took above this instance (0 when it was printed before).
  Integer headerSpace_ = 0;
};
