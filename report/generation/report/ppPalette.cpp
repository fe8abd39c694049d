/*
 * Puts the report components on their palette pages through a static object that walks one table.
 * Its constructor registers each row at program start, and its destructor takes the rows back in
 * reverse order at exit. ppPaletteStartup gives other code something to call.
 */
#include "report/generation/core/ppPalette.h"

#include <iterator>

#include "report/generation/core/ppCtrls.h"
#include "report/generation/data/ppCtrlsDB.h"
#include "report/generation/data/ppVar.h"
#include "report/generation/data/ppVarVariable.h"
#include "report/generation/printables/ppGraphics.h"
#include "report/generation/printables/ppMemo.h"
#include "report/generation/printables/ppPageBreak.h"
#include "report/generation/printables/ppRegion.h"
#include "report/generation/printables/ppRichTx.h"
#include "report/generation/report/ppSubRpt.h"
#include "report/model/ppRegComp.h"

namespace {

constexpr const char* kStandardPage = "Standard Components";
constexpr const char* kDataPage = "Data Components";
constexpr const char* kAdvancedPage = "Advanced Components";

// One palette place: the page, the position on it and the number of the
// localized hint string.
struct TppPalettePlace {
  // A function instead of a class value, so the table needs no code to set it up and the class is
  // asked for only when registration runs.
  TClass (*componentClass)();
  const char* page;
  Integer position;
  Integer hintIndex;
};

// Positions count from 0 on each page without gaps, so a new row takes the next number of its
// page.
const TppPalettePlace kPalette[] = {
    {&TppLabel::StaticClass, kStandardPage, 0, 172},
    {&TppMemo::StaticClass, kStandardPage, 1, 175},
    {&TppRichText::StaticClass, kStandardPage, 2, 351},
    {&TppSystemVariable::StaticClass, kStandardPage, 3, 491},
    {&TppVariable::StaticClass, kStandardPage, 4, 492},
    {&TppImage::StaticClass, kStandardPage, 5, 170},
    {&TppShape::StaticClass, kStandardPage, 6, 178},
    {&TppLine::StaticClass, kStandardPage, 7, 174},
    {&TppDBText::StaticClass, kDataPage, 0, 167},
    {&TppDBMemo::StaticClass, kDataPage, 1, 166},
    {&TppDBRichText::StaticClass, kDataPage, 2, 352},
    {&TppDBCalc::StaticClass, kDataPage, 3, 164},
    {&TppDBImage::StaticClass, kDataPage, 4, 165},
    {&TppRegion::StaticClass, kAdvancedPage, 0, 368},
    {&TppSubReport::StaticClass, kAdvancedPage, 1, 369},
    {&TppPageBreak::StaticClass, kAdvancedPage, 2, 1151},
};

struct TppPaletteRegistration {
  TppPaletteRegistration() {
    // The palette registry also registers the classes for streaming.
    for (const TppPalettePlace& p : kPalette)
      ppRegisterComponent(p.componentClass(), p.page, p.position, p.hintIndex, "", 0);
  }
  ~TppPaletteRegistration() {
    // Without the hook nothing is there to take the components back, so the table is not walked.
    if (!ppGetUnRegisterComponentHook()) return;
    for (auto it = std::rbegin(kPalette); it != std::rend(kPalette); ++it) ppUnRegisterComponent(it->componentClass());
  }
} gPaletteRegistration;

}  // namespace

// The call does no work; it makes the linker keep this object file, and with it the static
// registration, when linking from a library.
void ppPaletteStartup() { (void)&gPaletteRegistration; }
