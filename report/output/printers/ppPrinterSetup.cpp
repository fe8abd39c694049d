/*
 * Keeps the page size, margins and print options of one report and ties them to the printer list.
 * Lengths live in a page definition in thousandths of a millimetre and are converted to the
 * current unit when read or set. The margin, paper and orientation setters build a proposal first,
 * offer it to a handler that may refuse it, then copy it into the page definition and announce the
 * change. Paper names, codes and sizes come from the printer information found for the printer
 * name, so that must be current before a paper is looked up. Locked methods call one another and
 * run handlers while holding the lock, so the lock must be re-entrant.
 */
#include "report/output/printers/ppPrinterSetup.h"

#include <algorithm>
#include <utility>

#include "platform/core/Conversions.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/Messages.h"
#include "platform/rtti/Filer.h"
#include "report/model/ppRelatv.h"
#include "report/model/types/ppUtils.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/printers/ppPrinterList.h"

namespace {

// Registers both classes when the program's static objects are built and takes them out in the
// opposite order when they are destroyed.
struct TppPrinterSetupRegistration {
  TppPrinterSetupRegistration() { RegisterClasses({TppPageDef::StaticClass(), TppPrinterSetup::StaticClass()}); }
  ~TppPrinterSetupRegistration() {
    UnRegisterClass(TppPrinterSetup::StaticClass());
    UnRegisterClass(TppPageDef::StaticClass());
  }
} printerSetupRegistration;
const TraRegistration<TraTppPrinterSetupRTTI> printerSetupRTTIRegistration;

// Differences of stored lengths wrap around as 32-bit arithmetic does
// instead of overflowing.
Integer Difference(Integer aValue, Integer aLess1, Integer aLess2 = 0) {
  // The subtraction runs in 64 bits and is then cut to 32. With 0, 2147483647 and 2 the wide
  // result is -2147483649, which comes back as 2147483647.
  return static_cast<Integer>(static_cast<Int64>(aValue) - aLess1 - aLess2);
}

// "Default" is kept as a word and resolved to a real printer when needed. "Current" is accepted by
// the printer and bin setters as another way to say "Default". "Custom" stands for a size that
// matches no listed paper.
const char* const cDefault = "Default";
const char* const cCurrent = "Current";
const char* const cCustom = "Custom";
const Integer cDefaultMargin = 6350;  // a quarter inch
// GetPaperSize answers this when neither the name nor the size leads to a listed paper that has a
// code.
const Integer cCustomPaperCode = 256;
// Papers within this many tenths of a millimetre of a size are that size.
const Integer cPaperTolerance = 10;

// Line aIndex of a list of decimal numbers; 0 when the list is shorter or
// the line is not a number.
Integer NumberAt(const TStrings* aList, Integer aIndex) {
  if (aIndex < 0 || aIndex >= aList->GetCount()) return 0;
  return StrToIntDef(aList->Get(aIndex), 0);
}

}  // namespace

// ---- TppPageDef --------------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TppPageDef, TPersistent, [](TClassBuilder<TppPageDef>& b) {
  using T = TppPageDef;
  b.Property("mmHeight", &T::GetmmHeight, &T::SetmmHeight);
  b.Property("mmWidth", &T::GetmmWidth, &T::SetmmWidth);
  b.Property("mmMarginLeft", &T::GetmmMarginLeft, &T::SetmmMarginLeft);
  b.Property("mmMarginRight", &T::GetmmMarginRight, &T::SetmmMarginRight);
  b.Property("mmMarginTop", &T::GetmmMarginTop, &T::SetmmMarginTop);
  b.Property("mmMarginBottom", &T::GetmmMarginBottom, &T::SetmmMarginBottom);
})

uint64_t ppNextSetupRevision() {
  // One counter serves the whole process: the first call yields 1, the next 2, so a later number
  // is larger than an earlier one even across objects. Relaxed order suffices because the number
  // itself guards no other data.
  static std::atomic<uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

// Copies the lengths of another page definition. A null source or an object of another class fails
// the cast and is left to the base class.
void TppPageDef::Assign(const TPersistent* aSource) {
  const auto* source = dynamic_cast<const TppPageDef*>(aSource);
  if (!source) {
    TPersistent::Assign(aSource);
    return;
  }
  Store(mmHeight_, source->mmHeight_);
  Store(mmWidth_, source->mmWidth_);
  Store(mmMarginLeft_, source->mmMarginLeft_);
  Store(mmMarginRight_, source->mmMarginRight_);
  Store(mmMarginTop_, source->mmMarginTop_);
  Store(mmMarginBottom_, source->mmMarginBottom_);
}

// Right and bottom are positions measured from the paper's left and top edge, not margins. A
// 210000 by 297000 page with margins of 6350 gives 6350, 6350, 203650, 290650.
TRect TppPageDef::GetmmPrintableRect() const {
  return TRect{mmMarginLeft_, mmMarginTop_, Difference(mmWidth_, mmMarginRight_),
               Difference(mmHeight_, mmMarginBottom_)};
}

// Takes both vertical margins off the height: 297000 with two margins of 6350 leaves 284300. The
// result is not clamped, so margins larger than the page give a negative height.
Integer TppPageDef::GetmmPrintableHeight() const {
  return Difference(mmHeight_, mmMarginTop_, mmMarginBottom_);
}

Integer TppPageDef::GetmmPrintableWidth() const {
  return Difference(mmWidth_, mmMarginLeft_, mmMarginRight_);
}

// Screen pixels need no printer to measure against, hence the null. The fraction is cut off, not
// rounded: 1122.9 pixels become 1122.
Integer TppPageDef::GetspHeight() const {
  return static_cast<Integer>(Trunc(ppFromMMThousandths(mmHeight_, utScreenPixels, true, nullptr)));
}

Integer TppPageDef::GetspWidth() const {
  return static_cast<Integer>(Trunc(ppFromMMThousandths(mmWidth_, utScreenPixels, false, nullptr)));
}

// Two definitions are equal only when the size and the four margins match exactly, without
// tolerance; null equals nothing.
bool TppPageDef::IsEqual(const TppPageDef* aPageDef) const {
  return aPageDef && mmHeight_ == aPageDef->mmHeight_ && mmWidth_ == aPageDef->mmWidth_ &&
         mmMarginLeft_ == aPageDef->mmMarginLeft_ && mmMarginRight_ == aPageDef->mmMarginRight_ &&
         mmMarginTop_ == aPageDef->mmMarginTop_ && mmMarginBottom_ == aPageDef->mmMarginBottom_;
}

// ---- TppPrinterSetup: construction, state ------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TppPrinterSetup, TPersistent, [](TClassBuilder<TppPrinterSetup>& b) {
  using T = TppPrinterSetup;
  b.Property("BinName", &T::GetBinName, &T::SetBinName);
  b.Property("Collation", &T::GetCollation, &T::SetCollation).Default(1);
  b.Property("Copies", &T::GetCopies, &T::SetCopies).Default(1);
  b.Property("DocumentName", &T::GetDocumentName, &T::SetDocumentName);
  b.Property("Duplex", &T::GetDuplex, &T::SetDuplex).Default(dpNone);
  // Margins and paper sizes are expressed in the current unit here, so they are not stored under
  // these names. DefineProperties writes the same lengths as whole thousandths of a millimetre
  // instead.
  b.Property("MarginBottom", &T::GetMarginBottom, &T::SetMarginBottom).NotStored();
  b.Property("MarginLeft", &T::GetMarginLeft, &T::SetMarginLeft).NotStored();
  b.Property("MarginRight", &T::GetMarginRight, &T::SetMarginRight).NotStored();
  b.Property("MarginTop", &T::GetMarginTop, &T::SetMarginTop).NotStored();
  b.Property("Orientation", &T::GetOrientation, &T::SetOrientation).Default(poPortrait);
  // Still readable from a stream that carries it: SetPaperDimension then sets the value aside for
  // ConvertLegacyPaperSize.
  b.Property("PaperHeight", &T::GetPaperHeight, &T::SetPaperHeight).NotStored();
  b.Property("PaperName", &T::GetPaperName, &T::SetPaperName);
  b.Property("PaperWidth", &T::GetPaperWidth, &T::SetPaperWidth).NotStored();
  b.Property("PrinterName", &T::GetPrinterName, &T::SetPrinterName);
})

TppPrinterSetup::TppPrinterSetup(TppRelative* aOwner)
    : owner_(aOwner),
      pageDef_(std::make_unique<TppPageDef>()),
      proposal_(std::make_unique<TppPageDef>()) {
  // Letter where numbers are written with a decimal point, A4 elsewhere.
  if (FormatSettings()->DecimalSeparator == ".") {
    // Thousandths of a millimetre: 215900 is 215.9 mm.
    pageDef_->SetmmWidth(215900);
    pageDef_->SetmmHeight(279401);
  } else {
    pageDef_->SetmmWidth(210000);
    pageDef_->SetmmHeight(297000);
  }
  pageDef_->SetmmMarginLeft(cDefaultMargin);
  pageDef_->SetmmMarginRight(cDefaultMargin);
  pageDef_->SetmmMarginTop(cDefaultMargin);
  pageDef_->SetmmMarginBottom(cDefaultMargin);
  // The result can be null. The methods below then work without a paper list and leave names and
  // sizes as they are.
  printerInfo_ = ppGetPrinterList()->GetPrinterInfo(printerName_);
}

TppPrinterSetup::~TppPrinterSetup() = default;

// While the owner is being read, properties arrive one at a time and the setup is incomplete, so
// notices, proposals and derived paper names are held back. A setup without an owner never counts
// as reading.
bool TppPrinterSetup::IsOwnerReading() const {
  if (!owner_) return false;
  const TComponentState state = owner_->ComponentState();
  return state.Contains(csLoading) || state.Contains(csReading);
}

// Takes no lock itself; the methods here call it with the lock held, and GetActive is the locked
// form. The flag may be set during loading, but it has no effect until the owner has finished
// reading.
bool TppPrinterSetup::IsActive() const { return active_ && !IsOwnerReading(); }

bool TppPrinterSetup::GetActive() const {
  TCriticalSectionGuard guard(lock_);
  return IsActive();
}

// Only sets the flag. Nothing skipped while the setup was inactive is made up for here: no paper
// name is derived and no handler is called.
void TppPrinterSetup::SetActive(bool aValue) {
  TCriticalSectionGuard guard(lock_);
  active_ = aValue;
}

bool TppPrinterSetup::GetDelegateCopies() const {
  TCriticalSectionGuard guard(lock_);
  return delegateCopies_;
}

// Renews the revision even when the value is unchanged, and calls no handler.
void TppPrinterSetup::SetDelegateCopies(bool aValue) {
  TCriticalSectionGuard guard(lock_);
  delegateCopies_ = aValue;
  Touch();
}

TppPrinterInfo* TppPrinterSetup::GetPrinterInfo() const {
  TCriticalSectionGuard guard(lock_);
  return printerInfo_;
}

// Turns the word "Default" into the name of the printer it stands for now, so that both spellings
// can be compared as equal. When the list has no default printer, the word itself comes back.
std::string TppPrinterSetup::DescriptionOf(const std::string& aPrinterName) {
  if (aPrinterName != cDefault) return aPrinterName;
  // The list's entry for "Default" is its default printer's.
  TppPrinterInfo* info = ppGetPrinterList()->GetPrinterInfo(cDefault);
  return info ? info->GetPrinterName() : aPrinterName;
}

std::string TppPrinterSetup::GetPrinterDescription() const {
  TCriticalSectionGuard guard(lock_);
  return DescriptionOf(printerName_);
}

// Needs no lock, because it reads nothing from the setup itself.
TStrings* TppPrinterSetup::GetPrinterNames() const { return ppGetPrinterList()->GetPrinterNames(); }

// Falls back to the information for no printer, so that a caller gets a list even when the setup
// has no printer information. The lock covers the lookup only, not the later use of the returned
// list.
TStrings* TppPrinterSetup::GetPaperNames() const {
  TCriticalSectionGuard guard(lock_);
  TppPrinterInfo* info = printerInfo_ ? printerInfo_ : ppGetNoPrinterInfo();
  return info->GetCapabilities()->GetPaperNames();
}

TStrings* TppPrinterSetup::GetBinNames() const {
  TCriticalSectionGuard guard(lock_);
  TppPrinterInfo* info = printerInfo_ ? printerInfo_ : ppGetNoPrinterInfo();
  return info->GetCapabilities()->GetBinNames();
}

// Bin names and bin codes are parallel lists: the position of the name selects the code. The
// answer is -1 for "Default", for a setup without printer information, for an unknown bin and for
// a bin without a code.
Integer TppPrinterSetup::GetBin() const {
  TCriticalSectionGuard guard(lock_);
  if (binName_ == cDefault) return -1;
  const TppPrinterCapabilities* caps = PrinterCapabilities();
  if (!caps) return -1;
  const Integer index = caps->GetBinNames()->IndexOf(binName_);
  if (index < 0 || index >= caps->GetBinCodes()->GetCount()) return -1;
  return NumberAt(caps->GetBinCodes(), index);
}

// ---- conversions and notices -------------------------------------------------------------------

TObject* TppPrinterSetup::MeasuringPrinter() const {
  // Only printer pixels depend on a device, so the handler is not asked for other units. The
  // const_cast is there because the handler takes a changeable sender, while the readers that
  // convert lengths are const.
  if (units_ != utPrinterPixels) return nullptr;
  return onGetPrinter_ ? onGetPrinter_(const_cast<TppPrinterSetup*>(this)) : nullptr;
}

// The direction matters for pixel units, where a device may have different densities across and
// down. Passing the wrong flag would go unnoticed with millimetres or inches.
Single TppPrinterSetup::FromMM(Integer aValue, bool aVertical) const {
  return ppFromMMThousandths(aValue, units_, aVertical, MeasuringPrinter());
}

Integer TppPrinterSetup::ToMM(Single aValue, bool aVertical) const {
  return ppToMMThousandths(units_, aVertical, MeasuringPrinter(), aValue);
}

// An inactive setup, or one without a handler, accepts the proposal unasked. The callers copy from
// the same proposal object afterwards, so what it holds when the handler returns is what gets
// stored.
bool TppPrinterSetup::AllowProposal() {
  bool allow = true;
  if (IsActive() && onPageDefChange_) onPageDefChange_(this, proposal_.get(), allow);
  return allow;
}

void TppPrinterSetup::PageDefChanged() {
  if (IsActive() && onPageDefChanged_) onPageDefChanged_(this);
}

void TppPrinterSetup::SetupChanged() {
  if (IsActive() && onSetupChanged_) onSetupChanged_(this);
}

// ---- paper list ----------------------------------------------------------------------------------
// The paper names, codes and sizes come from the printer information; while
// a setup has none, names stay as stored and sizes as they are.

TppPrinterCapabilities* TppPrinterSetup::PrinterCapabilities() const {
  // Null tells the callers that there is no list to search. GetPaperNames and GetBinNames use a
  // substitute instead, which must not be used to rename or resize a paper.
  return printerInfo_ ? printerInfo_->GetCapabilities() : nullptr;
}

// A stream stores the paper as a code, which is kept until the name is needed and then looked up
// in the list of the printer set at that moment. 0 means that no code is waiting. An unlisted code
// leaves the stored name alone.
void TppPrinterSetup::ResolvePendingPaperCode() const {
  if (pendingPaperCode_ == 0) return;
  const uint16_t code = pendingPaperCode_;
  // Cleared before the lookup, so a code is tried once only. Otherwise a code that could not be
  // found would be looked up again later and replace a name set in the meantime.
  pendingPaperCode_ = 0;
  const TppPrinterCapabilities* caps = PrinterCapabilities();
  if (!caps) return;
  const Integer index = caps->GetPaperCodes()->IndexOf(IntToStr(code));
  if (index >= 0 && index < caps->GetPaperNames()->GetCount())
    paperName_ = caps->GetPaperNames()->Get(index);
}

// Finds the first listed paper close to the page size. No value means there is no list and the
// name should stay; "Custom" means the list was searched in vain. A page of 2159 by 2794 tenths
// matches a listed 2150 by 2790, being 9 and 4 off, but not 2148 by 2790, where the width is 11
// off.
std::optional<std::string> TppPrinterSetup::PaperNameBySize() const {
  const TppPrinterCapabilities* caps = PrinterCapabilities();
  if (!caps) return std::nullopt;
  // The paper list is portrait; a landscape page is compared turned upright.
  TObject* printer = MeasuringPrinter();
  // The size passes through the current unit on its way to tenths of a millimetre, so the
  // comparison uses the size as that unit expresses it, including its rounding.
  Integer width = ppToMMTenths(units_, false, printer, FromMM(pageDef_->GetmmWidth(), false));
  Integer height = ppToMMTenths(units_, true, printer, FromMM(pageDef_->GetmmHeight(), true));
  if (orientation_ == poLandscape) std::swap(width, height);
  const TStrings* widths = caps->GetPaperWidths();
  const TStrings* heights = caps->GetPaperHeights();
  // The shorter list sets the limit, so a paper with only one of its dimensions is not considered.
  const Integer count = std::min(widths->GetCount(), heights->GetCount());
  for (Integer i = 0; i < count; ++i) {
    // The wider type keeps the subtraction from overflowing on extreme list values.
    const Int64 dw = static_cast<Int64>(NumberAt(widths, i)) - width;
    const Int64 dh = static_cast<Int64>(NumberAt(heights, i)) - height;
    if (dw < -cPaperTolerance || dw > cPaperTolerance || dh < -cPaperTolerance || dh > cPaperTolerance)
      continue;
    // A match beyond the end of the name list has no name to give, so the search ends there and
    // the page counts as "Custom".
    if (i < caps->GetPaperNames()->GetCount()) return caps->GetPaperNames()->Get(i);
    break;
  }
  return std::string(cCustom);
}

// Without a paper list the stored name survives; with one, it becomes either a listed name or
// "Custom".
void TppPrinterSetup::DerivePaperNameBySize() {
  if (std::optional<std::string> name = PaperNameBySize()) paperName_ = *name;
}

// Looks up a paper by name and gives its size in the current unit, turned for a landscape setup: a
// listed 2100 by 2970 comes back 2970 wide and 2100 high, in tenths before conversion. When it
// returns false the two outputs are untouched, and SetUnits depends on that.
bool TppPrinterSetup::PaperSizeFromList(const std::string& aName, Single& aWidth, Single& aHeight) const {
  const TppPrinterCapabilities* caps = PrinterCapabilities();
  if (!caps) return false;
  const Integer index = caps->GetPaperNames()->IndexOf(aName);
  if (index < 0 || index >= caps->GetPaperCodes()->GetCount()) return false;
  TObject* printer = MeasuringPrinter();
  const Single width = ppFromMMTenths(NumberAt(caps->GetPaperWidths(), index), units_, false, printer);
  const Single height = ppFromMMTenths(NumberAt(caps->GetPaperHeights(), index), units_, true, printer);
  aWidth = orientation_ == poLandscape ? height : width;
  aHeight = orientation_ == poLandscape ? width : height;
  return true;
}

// Gives the code of the current paper: 0 without printer information, 256 when no listed paper
// fits. The result depends on the printer's list, so the same page can have another code on
// another printer.
Integer TppPrinterSetup::GetPaperSize() const {
  TCriticalSectionGuard guard(lock_);
  const TppPrinterCapabilities* caps = PrinterCapabilities();
  if (!caps) return 0;
  const TStrings* names = caps->GetPaperNames();
  // The first paper of the list (index 0) counts as not found: it, too, is
  // recognised by its size.
  Integer index = names->IndexOf(paperName_);
  // With a paper list present PaperNameBySize does return a name. If that name is "Custom" and the
  // list has no such entry, the index is -1 and the next line answers 256.
  if (index < 1) index = names->IndexOf(PaperNameBySize().value_or(cCustom));
  if (index < 0 || index >= caps->GetPaperCodes()->GetCount()) return cCustomPaperCode;
  return NumberAt(caps->GetPaperCodes(), index);
}

// ---- published: read ---------------------------------------------------------------------------

std::string TppPrinterSetup::GetBinName() const {
  TCriticalSectionGuard guard(lock_);
  return binName_;
}

bool TppPrinterSetup::GetCollation() const {
  TCriticalSectionGuard guard(lock_);
  return collation_;
}

Integer TppPrinterSetup::GetCopies() const {
  TCriticalSectionGuard guard(lock_);
  return copies_;
}

std::string TppPrinterSetup::GetDocumentName() const {
  TCriticalSectionGuard guard(lock_);
  return documentName_;
}

TppDuplexType TppPrinterSetup::GetDuplex() const {
  TCriticalSectionGuard guard(lock_);
  return duplex_;
}

TPrinterOrientation TppPrinterSetup::GetOrientation() const {
  TCriticalSectionGuard guard(lock_);
  return orientation_;
}

TppUnitType TppPrinterSetup::GetUnits() const {
  TCriticalSectionGuard guard(lock_);
  return units_;
}

Single TppPrinterSetup::GetMarginBottom() const {
  TCriticalSectionGuard guard(lock_);
  return FromMM(pageDef_->GetmmMarginBottom(), true);
}

Single TppPrinterSetup::GetMarginLeft() const {
  TCriticalSectionGuard guard(lock_);
  return FromMM(pageDef_->GetmmMarginLeft(), false);
}

Single TppPrinterSetup::GetMarginRight() const {
  TCriticalSectionGuard guard(lock_);
  return FromMM(pageDef_->GetmmMarginRight(), false);
}

Single TppPrinterSetup::GetMarginTop() const {
  TCriticalSectionGuard guard(lock_);
  return FromMM(pageDef_->GetmmMarginTop(), true);
}

Single TppPrinterSetup::GetPaperHeight() const {
  TCriticalSectionGuard guard(lock_);
  return FromMM(pageDef_->GetmmHeight(), true);
}

Single TppPrinterSetup::GetPaperWidth() const {
  TCriticalSectionGuard guard(lock_);
  return FromMM(pageDef_->GetmmWidth(), false);
}

// The margins are subtracted in thousandths of a millimetre and the result is converted once, so
// rounding in the current unit does not add up.
Single TppPrinterSetup::GetPrintableHeight() const {
  TCriticalSectionGuard guard(lock_);
  return FromMM(pageDef_->GetmmPrintableHeight(), true);
}

Single TppPrinterSetup::GetPrintableWidth() const {
  TCriticalSectionGuard guard(lock_);
  return FromMM(pageDef_->GetmmPrintableWidth(), false);
}

// Reading can change the stored name. A waiting paper code is resolved first, and a name that is
// still "Custom" is then matched against the list again, because the printer may have changed
// since. Neither step renews the revision or calls a handler.
std::string TppPrinterSetup::GetPaperName() const {
  TCriticalSectionGuard guard(lock_);
  ResolvePendingPaperCode();
  if (paperName_ == cCustom) const_cast<TppPrinterSetup*>(this)->DerivePaperNameBySize();
  return paperName_;
}

std::string TppPrinterSetup::GetPrinterName() const {
  TCriticalSectionGuard guard(lock_);
  return printerName_;
}

// ---- published: write --------------------------------------------------------------------------

void TppPrinterSetup::SetBinName(const std::string& aValue) {
  TCriticalSectionGuard guard(lock_);
  // The alias is replaced before the comparison, so setting "Current" on a setup that already
  // holds "Default" changes nothing.
  const std::string name = aValue == cCurrent ? std::string(cDefault) : aValue;
  if (name == binName_) return;
  binName_ = name;
  // The revision is renewed before the handler runs, so a handler that asks for it sees the new
  // one. The simple setters below keep the same order and return early when the value is
  // unchanged.
  Touch();
  SetupChanged();
}

void TppPrinterSetup::SetCollation(bool aValue) {
  TCriticalSectionGuard guard(lock_);
  if (aValue == collation_) return;
  collation_ = aValue;
  Touch();
  SetupChanged();
}

void TppPrinterSetup::SetCopies(Integer aValue) {
  TCriticalSectionGuard guard(lock_);
  // The limit applies to values from a stream only and is checked before the field is touched.
  if (IsOwnerReading()) ppCheckStoredLimit(aValue, kMaxStoredCopies, "Copies");
  // Zero and negative counts are ignored without an error, and the previous count stays.
  if (aValue < 1 || aValue == copies_) return;
  copies_ = aValue;
  Touch();
  SetupChanged();
}

void TppPrinterSetup::SetDocumentName(const std::string& aValue) {
  TCriticalSectionGuard guard(lock_);
  if (aValue == documentName_) return;
  documentName_ = aValue;
  Touch();
  SetupChanged();
}

void TppPrinterSetup::SetDuplex(TppDuplexType aValue) {
  TCriticalSectionGuard guard(lock_);
  if (aValue == duplex_) return;
  duplex_ = aValue;
  Touch();
  SetupChanged();
}

// Serves the four margin setters. A negative value is ignored. The paper name is left alone
// because margins do not affect which paper matches.
void TppPrinterSetup::SetMargin(TMargin aMargin, Single aValue) {
  TCriticalSectionGuard guard(lock_);
  if (aValue < 0) return;
  const bool vertical = aMargin == TMargin::Top || aMargin == TMargin::Bottom;
  // Converted before the proposal is touched, so a failing conversion leaves the page as it was.
  const Integer mm = ToMM(aValue, vertical);
  // The proposal must start from the current page each time, since a refused one still holds the
  // rejected values.
  proposal_->Assign(pageDef_.get());
  switch (aMargin) {
    case TMargin::Bottom: proposal_->SetmmMarginBottom(mm); break;
    case TMargin::Left: proposal_->SetmmMarginLeft(mm); break;
    case TMargin::Right: proposal_->SetmmMarginRight(mm); break;
    case TMargin::Top: proposal_->SetmmMarginTop(mm); break;
  }
  if (!AllowProposal()) return;
  // No Touch is needed for a page change: the page definition has its own revision, which
  // GetRevision takes into account.
  pageDef_->Assign(proposal_.get());
  PageDefChanged();
}

void TppPrinterSetup::SetMarginBottom(Single aValue) { SetMargin(TMargin::Bottom, aValue); }
void TppPrinterSetup::SetMarginLeft(Single aValue) { SetMargin(TMargin::Left, aValue); }
void TppPrinterSetup::SetMarginRight(Single aValue) { SetMargin(TMargin::Right, aValue); }
void TppPrinterSetup::SetMarginTop(Single aValue) { SetMargin(TMargin::Top, aValue); }

// Sets the height or the width. Outside loading, a negative value is ignored and the other
// dimension stays.
void TppPrinterSetup::SetPaperDimension(bool aVertical, Single aValue) {
  TCriticalSectionGuard guard(lock_);
  // An old stream carries the paper size in its own units, which the
  // owner's version conversion applies later (ConvertLegacyPaperSize).
  if (IsOwnerReading()) {
    (aVertical ? legacyPaperHeight_ : legacyPaperWidth_) = aValue;
    return;
  }
  if (aValue < 0) return;
  const Integer mm = ToMM(aValue, aVertical);
  proposal_->Assign(pageDef_.get());
  if (aVertical) proposal_->SetmmHeight(mm);
  else proposal_->SetmmWidth(mm);
  if (!AllowProposal()) return;
  // The page must hold the new size before the name is derived, since PaperNameBySize reads the
  // page and not the proposal. The notice comes last, so its handler sees size and name agree.
  pageDef_->Assign(proposal_.get());
  if (IsActive()) DerivePaperNameBySize();
  PageDefChanged();
}

void TppPrinterSetup::SetPaperHeight(Single aValue) { SetPaperDimension(true, aValue); }
void TppPrinterSetup::SetPaperWidth(Single aValue) { SetPaperDimension(false, aValue); }

// Converts with the unit set at the time of the call, so the unit must be right beforehand. It
// writes to the page directly: no handler is asked or told, and the paper name is not derived.
void TppPrinterSetup::ConvertLegacyPaperSize() {
  TCriticalSectionGuard guard(lock_);
  // A dimension the stream did not hold keeps its current value.
  if (legacyPaperHeight_) pageDef_->SetmmHeight(ToMM(*legacyPaperHeight_, true));
  if (legacyPaperWidth_) pageDef_->SetmmWidth(ToMM(*legacyPaperWidth_, false));
  // Once cleared, the values cannot be applied a second time over a later size.
  legacyPaperHeight_.reset();
  legacyPaperWidth_.reset();
}

// Turning the page swaps width and height, so 210000 by 297000 becomes 297000 by 210000. The
// margins keep their sides and the paper name stays.
void TppPrinterSetup::SetOrientation(TPrinterOrientation aValue) {
  TCriticalSectionGuard guard(lock_);
  if (aValue == orientation_) return;
  proposal_->Assign(pageDef_.get());
  // Both values are read from the page, not from the proposal, whose width has already been
  // overwritten when the height is set.
  proposal_->SetmmWidth(pageDef_->GetmmHeight());
  proposal_->SetmmHeight(pageDef_->GetmmWidth());
  if (!AllowProposal()) return;
  // Set only after the proposal is accepted, and together with the size: PaperNameBySize turns the
  // page back according to the orientation, so the two must agree.
  orientation_ = aValue;
  Touch();
  pageDef_->Assign(proposal_.get());
  PageDefChanged();
}

void TppPrinterSetup::SetPaperName(const std::string& aValue) {
  TCriticalSectionGuard guard(lock_);
  // Here only the name is stored and the size stays. This lets a stream set name and size
  // independently, and "Custom" has no listed size to take over.
  if (!IsActive() || aValue == cCustom) {
    paperName_ = aValue;
    return;
  }
  // Settles a code still waiting from a stream now; otherwise the next GetPaperName would replace
  // the new name with the paper of that code.
  ResolvePendingPaperCode();
  // Envelopes feed sideways: the orientation changes, the size stays as the
  // paper list gives it. A refused or failed proposal takes it back.
  const TPrinterOrientation previousOrientation = orientation_;
  // Must come before the size lookup, which turns the listed size by the orientation in force. An
  // envelope listed as 1100 by 2200 tenths is then proposed 2200 wide and 1100 high. Other names
  // leave the orientation alone.
  if (aValue.find("Envelope") != std::string::npos) orientation_ = poLandscape;
  // (The revision is renewed whether or not the orientation stays.)
  Touch();
  bool allowed = false;
  try {
    proposal_->Assign(pageDef_.get());
    Single width = 0;
    Single height = 0;
    // For a name missing from the list the proposal keeps the current size. The handler is still
    // asked, and the name is stored if it agrees.
    if (PaperSizeFromList(aValue, width, height)) {
      proposal_->SetmmWidth(ToMM(width, false));
      proposal_->SetmmHeight(ToMM(height, true));
    }
    allowed = AllowProposal();
  } catch (...) {
    // Both the conversions and the handler run inside the try block, so a failure in either
    // restores the orientation before it is passed on.
    orientation_ = previousOrientation;
    throw;
  }
  if (!allowed) {
    orientation_ = previousOrientation;
    return;
  }
  paperName_ = aValue;
  // Only the size is taken over, so the page keeps its own margins whatever the proposal holds for
  // them.
  pageDef_->SetmmWidth(proposal_->GetmmWidth());
  pageDef_->SetmmHeight(proposal_->GetmmHeight());
  PageDefChanged();
}

void TppPrinterSetup::SetPrinterName(const std::string& aValue) {
  TCriticalSectionGuard guard(lock_);
  std::string name = aValue == cCurrent ? std::string(cDefault) : aValue;
  // An unknown printer is the default printer.
  TppPrinterInfo* info = ppGetPrinterList()->GetPrinterInfo(name);
  // With no information at all, not even for a default printer, the setup keeps its present
  // printer.
  if (!info) return;
  // Takes the name from the entry that was found, so a name the list replaced is not kept. The
  // word "Default" stays as it is and goes on following the default printer.
  if (name != cDefault) name = info->GetPrinterName();
  // Must be read before the printer information is replaced, because the code comes from the old
  // printer's list. The 0 of an inactive setup is not used, as the method returns before the paper
  // is matched.
  const Integer paperCode = IsActive() ? GetPaperSize() : 0;
  printerName_ = name;
  Touch();
  printerInfo_ = info;
  if (!IsActive()) return;
  // The paper follows to the new printer by its code, else by its size; a
  // paper the printer lists under that code keeps its name (a size and its
  // borderless variant share one).
  const TppPrinterCapabilities* caps = PrinterCapabilities();
  Integer index = caps ? caps->GetPaperNames()->IndexOf(paperName_) : -1;
  // Without capabilities the index is -1, so the first test ends the condition before the null
  // pointer is used. Example: for "A4" with code 9, a new printer listing "A4" under 9 keeps the
  // name; one listing 9 under another name passes that name on.
  if (index < 0 || index >= caps->GetPaperCodes()->GetCount() ||
      caps->GetPaperCodes()->Get(index) != IntToStr(paperCode))
    index = caps ? caps->GetPaperCodes()->IndexOf(IntToStr(paperCode)) : -1;
  if (index >= 0 && index < caps->GetPaperNames()->GetCount()) paperName_ = caps->GetPaperNames()->Get(index);
  else DerivePaperNameBySize();
  SetupChanged();
}

// An inactive setup only takes the new unit. An active one also rewrites the page size, which is
// then announced without a proposal. The margins keep their stored lengths.
void TppPrinterSetup::SetUnits(TppUnitType aValue) {
  TCriticalSectionGuard guard(lock_);
  if (aValue == units_) return;
  const TppUnitType previous = units_;
  units_ = aValue;
  if (!IsActive()) return;
  // The size as the new unit shows it becomes the stored size, so a custom
  // size takes the precision of the new unit.
  Integer mmWidth = 0;
  Integer mmHeight = 0;
  try {
    // The page's own size is the fallback: if the named paper is not listed, PaperSizeFromList
    // leaves these values unchanged.
    Single width = FromMM(pageDef_->GetmmWidth(), false);
    Single height = FromMM(pageDef_->GetmmHeight(), true);
    // A named paper takes its size afresh from the list, so repeated changes of unit do not make
    // it drift.
    if (paperName_ != cCustom) PaperSizeFromList(paperName_, width, height);
    mmWidth = ToMM(width, false);
    mmHeight = ToMM(height, true);
  } catch (...) {
    units_ = previous;  // a size the new unit cannot hold changes nothing
    throw;
  }
  // Written only after both conversions have succeeded, so the page cannot end up with one new and
  // one old dimension.
  pageDef_->SetmmWidth(mmWidth);
  pageDef_->SetmmHeight(mmHeight);
  PageDefChanged();
}

// ---- copying and comparing ------------------------------------------------------------------------

TppPrinterSetup::TSettings TppPrinterSetup::Settings() const {
  // Takes a consistent copy under the lock. The copy can then be used without it, so copying or
  // comparing two setups need not hold both locks at once.
  TCriticalSectionGuard guard(lock_);
  TSettings s;
  s.Collation = collation_;
  s.Copies = copies_;
  s.DelegateCopies = delegateCopies_;
  s.DocumentName = documentName_;
  s.PrinterName = printerName_;
  // Takes the lock a second time in the same thread.
  s.PrinterDescription = GetPrinterDescription();
  s.Duplex = duplex_;
  s.Orientation = orientation_;
  // The order is height, width, left, right, top, bottom. ApplySettings, EqualityKey and
  // HasEqualityKey use the same positions, so a change here must be made in all of them.
  s.PageDef[0] = pageDef_->GetmmHeight();
  s.PageDef[1] = pageDef_->GetmmWidth();
  s.PageDef[2] = pageDef_->GetmmMarginLeft();
  s.PageDef[3] = pageDef_->GetmmMarginRight();
  s.PageDef[4] = pageDef_->GetmmMarginTop();
  s.PageDef[5] = pageDef_->GetmmMarginBottom();
  s.PaperName = paperName_;
  s.BinName = binName_;
  s.Units = units_;
  s.PendingPaperCode = pendingPaperCode_;
  return s;
}

// Writes the fields directly, so no handler is asked or told, even in an active setup. The active
// flag, the owner and the handlers are not part of the settings and stay.
void TppPrinterSetup::ApplySettings(const TSettings& aSettings, bool aWithPaperSize) {
  TCriticalSectionGuard guard(lock_);
  collation_ = aSettings.Collation;
  copies_ = aSettings.Copies;
  delegateCopies_ = aSettings.DelegateCopies;
  documentName_ = aSettings.DocumentName;
  printerName_ = aSettings.PrinterName;
  duplex_ = aSettings.Duplex;
  orientation_ = aSettings.Orientation;
  pageDef_->SetmmHeight(aSettings.PageDef[0]);
  pageDef_->SetmmWidth(aSettings.PageDef[1]);
  pageDef_->SetmmMarginLeft(aSettings.PageDef[2]);
  pageDef_->SetmmMarginRight(aSettings.PageDef[3]);
  pageDef_->SetmmMarginTop(aSettings.PageDef[4]);
  pageDef_->SetmmMarginBottom(aSettings.PageDef[5]);
  paperName_ = aSettings.PaperName;
  binName_ = aSettings.BinName;
  Touch();
  units_ = aSettings.Units;
  // A plain Assign drops a waiting code, including one this setup already had, which would
  // otherwise replace the copied paper name at the next read.
  pendingPaperCode_ = aWithPaperSize ? aSettings.PendingPaperCode : 0;
  // The information is looked up by the copied name rather than taken from the source, and may be
  // null.
  printerInfo_ = ppGetPrinterList()->GetPrinterInfo(printerName_);
}

void TppPrinterSetup::Assign(const TPersistent* aSource) {
  const auto* source = dynamic_cast<const TppPrinterSetup*>(aSource);
  if (!source) {
    TPersistent::Assign(aSource);
    return;
  }
  ApplySettings(source->Settings(), false);
}

// Differs from Assign in carrying over a paper code that the source has not yet resolved. A null
// source is left to the base class.
void TppPrinterSetup::AssignWithPaperSize(const TppPrinterSetup* aSource) {
  if (!aSource) {
    TPersistent::Assign(aSource);
    return;
  }
  ApplySettings(aSource->Settings(), true);
}

// Takes the two keys one after the other, so the two locks are not held together.
bool TppPrinterSetup::IsEqual(const TppPrinterSetup* aSetup) const {
  if (!aSetup) return false;
  const TEqualityKey other = aSetup->EqualityKey();
  return SameSettings(EqualityKey(), other);
}

// Paper name and unit do not count; the page size and margins do. "Default" equals the name of the
// printer it stands for. That comparison comes last, so the printer list is consulted only when
// all else matches.
bool TppPrinterSetup::SameSettings(const TEqualityKey& aMine, const TEqualityKey& aOther) {
  return aMine.BinName == aOther.BinName && aMine.Collation == aOther.Collation && aMine.Copies == aOther.Copies &&
         aMine.DelegateCopies == aOther.DelegateCopies && aMine.DocumentName == aOther.DocumentName &&
         aMine.Duplex == aOther.Duplex && aMine.Orientation == aOther.Orientation && aMine.PageDef == aOther.PageDef &&
         DescriptionOf(aMine.PrinterName) == DescriptionOf(aOther.PrinterName);
}

// Keeps the printer name as stored, "Default" included; SameSettings resolves it when comparing.
TppPrinterSetup::TEqualityKey TppPrinterSetup::EqualityKey() const {
  TCriticalSectionGuard guard(lock_);
  TEqualityKey key;
  key.PrinterName = printerName_;
  key.BinName = binName_;
  key.Collation = collation_;
  key.Copies = copies_;
  key.DelegateCopies = delegateCopies_;
  key.DocumentName = documentName_;
  key.Duplex = duplex_;
  key.Orientation = orientation_;
  key.PageDef = {pageDef_->GetmmHeight(),     pageDef_->GetmmWidth(),    pageDef_->GetmmMarginLeft(),
                 pageDef_->GetmmMarginRight(), pageDef_->GetmmMarginTop(), pageDef_->GetmmMarginBottom()};
  return key;
}

// Works without the lock. With 7 for the setup and 5 for the page the result is 7; a later page
// change numbered 8 makes it 8.
uint64_t TppPrinterSetup::GetRevision() const {
  // Revisions only grow: the larger of the two changes when either does.
  return std::max(revision_.load(std::memory_order_acquire), pageDef_->GetRevision());
}

// Checks a key against the live fields without building a second one. The printer name is compared
// as text, so "Default" and the name of the default printer differ here, though SameSettings
// treats them as equal.
bool TppPrinterSetup::HasEqualityKey(const TEqualityKey& aKey) const {
  TCriticalSectionGuard guard(lock_);
  return printerName_ == aKey.PrinterName && binName_ == aKey.BinName && collation_ == aKey.Collation &&
         copies_ == aKey.Copies && delegateCopies_ == aKey.DelegateCopies && documentName_ == aKey.DocumentName &&
         duplex_ == aKey.Duplex && orientation_ == aKey.Orientation &&
         pageDef_->GetmmHeight() == aKey.PageDef[0] && pageDef_->GetmmWidth() == aKey.PageDef[1] &&
         pageDef_->GetmmMarginLeft() == aKey.PageDef[2] && pageDef_->GetmmMarginRight() == aKey.PageDef[3] &&
         pageDef_->GetmmMarginTop() == aKey.PageDef[4] && pageDef_->GetmmMarginBottom() == aKey.PageDef[5];
}

// Compares the resolved printer name, the orientation and the stored paper name. Page size and
// margins take no part.
bool TppPrinterSetup::IsSamePaper(const TppPrinterSetup* aSetup) const {
  if (!aSetup) return false;
  const TSettings other = aSetup->Settings();
  const TSettings mine = Settings();
  return mine.PrinterDescription == other.PrinterDescription &&
         mine.Orientation == other.Orientation && mine.PaperName == other.PaperName;
}

// ---- stream form ---------------------------------------------------------------------------------

void TppPrinterSetup::DefineProperties(TFiler& aFiler) {
  TCriticalSectionGuard guard(lock_);
  TPersistent::DefineProperties(aFiler);
  // When the filer has an ancestor of this class, only values that differ from it are marked for
  // writing. Without one, everything below is.
  const auto* ancestor = dynamic_cast<const TppPrinterSetup*>(aFiler.Ancestor);
  const TppPageDef* theirs = ancestor ? ancestor->GetPageDef() : nullptr;

  struct TStreamedLength {
    const char* Name;
    Integer (TppPageDef::*Get)() const;
    void (TppPageDef::*Set)(Integer);
  };
  // The table must be static: the read functions below keep a reference to its entries, which
  // therefore have to outlast the loop.
  static const TStreamedLength lengths[] = {
      {"mmMarginBottom", &TppPageDef::GetmmMarginBottom, &TppPageDef::SetmmMarginBottom},
      {"mmMarginLeft", &TppPageDef::GetmmMarginLeft, &TppPageDef::SetmmMarginLeft},
      {"mmMarginRight", &TppPageDef::GetmmMarginRight, &TppPageDef::SetmmMarginRight},
      {"mmMarginTop", &TppPageDef::GetmmMarginTop, &TppPageDef::SetmmMarginTop},
      {"mmPaperHeight", &TppPageDef::GetmmHeight, &TppPageDef::SetmmHeight},
      {"mmPaperWidth", &TppPageDef::GetmmWidth, &TppPageDef::SetmmWidth},
  };
  for (const TStreamedLength& length : lengths) {
    // Fetched now and captured by value, so the written number is the very one compared with the
    // ancestor.
    const Integer mine = (pageDef_.get()->*length.Get)();
    const bool hasData = !theirs || mine != (theirs->*length.Get)();
    aFiler.DefineProperty(
        length.Name,
        [this, &length](TReader& aReader) {
          // The limit is checked before the setter runs, and the length goes straight to the page
          // definition without a proposal or a notice.
          const Integer value = ppCheckStoredLimit(ppReadIntegerValue(aReader), kMaxStoredPaperLength, length.Name);
          (pageDef_.get()->*length.Set)(value);
        },
        [mine](TWriter& aWriter) { aWriter.WriteInteger(mine); }, hasData);
  }

  const Integer paperSize = GetPaperSize();
  aFiler.DefineProperty(
      "PaperSize",
      [this](TReader& aReader) {
        const Integer value = ppReadIntegerValue(aReader);
        // A paper code is 16 bits; a wider value would wrap into another paper.
        if (value < 0 || value > 0xFFFF) throw EReadError(msg::InvalidPropertyValue);
        // Only noted here; ResolvePendingPaperCode turns it into a name at the next need. The
        // range test comes first because the cast would make 65537 into 1.
        pendingPaperCode_ = static_cast<uint16_t>(value);
      },
      [paperSize](TWriter& aWriter) { aWriter.WriteInteger(paperSize); },
      !ancestor || paperSize != ancestor->GetPaperSize());
}

// ---- TraTppPrinterSetupRTTI ----------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TraTppPrinterSetupRTTI, TraTPersistentRTTI, nullptr)

// The members the published type information does not carry.
const TraMemberTable& TraTppPrinterSetupRTTI::Members() {
  using S = TppPrinterSetup;
  // Built on the first call and shared from then on. Entries given only a getter can be read but
  // not set; DelegateCopies and Units have both.
  static const TraMemberTable table =
      TraMembersOf<S>()
          .Property("Active", &S::GetActive).Listed()
          .Property("Bin", &S::GetBin).Listed()
          .Property("BinNames", &S::GetBinNames).Listed()
          .Property("DelegateCopies", &S::GetDelegateCopies, &S::SetDelegateCopies).Listed()
          .Property("PageDef", &S::GetPageDef).Listed()
          .Property("PaperNames", &S::GetPaperNames).Listed()
          // Printer information carries no class information of its own.
          .Property("PrinterInfo", [](S& s) -> TObject* { return s.GetPrinterInfo(); }).Listed()
          .Property("PrinterDescription", &S::GetPrinterDescription).Listed()
          .Property("PrinterNames", &S::GetPrinterNames).Listed()
          .Property("PrintableHeight", &S::GetPrintableHeight).Listed()
          .Property("PrintableWidth", &S::GetPrintableWidth).Listed()
          .Property("Units", &S::GetUnits, &S::SetUnits).Listed()
          .Table();
  return table;
}
