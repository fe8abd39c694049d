/*
 * Keeps a report's bands in print order and ties them to the engine that generates the pages.
 * Adding or removing a band re-sorts the list, announces the change from the band and ends in
 * Reset, as do changes to the columns, the pipeline and the pass setting. Reset passes on to the
 * engine, so that the next print starts from the current layout. Page numbers and counts are asked
 * of the engine and not stored here. The rest names and finds objects across the bands and streams
 * the bands with a few values that need their own readers.
 */
#include "report/generation/ppCustomReport.h"

#include <algorithm>

#include "platform/core/Conversions.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Messages.h"
#include "platform/core/TextUtils.h"
#include "platform/rtti/Filer.h"
#include "report/generation/ppBand.h"
#include "report/generation/ppCustomEngine.h"
#include "report/generation/ppEngine.h"
#include "report/model/ppDB.h"
#include "report/model/ppUtils.h"
#include "report/model/ppUtilsStrings.h"
#include "report/output/ppPrinter.h"
#include "report/output/ppPrinterSetup.h"

namespace {

// GetBand and GetGroup check their index and fail here, because operator[] on a vector does no
// check of its own.
[[noreturn]] void RaiseListIndex(Integer aIndex) {
  throw EListError(Format(msg::ListIndexError, {aIndex}));
}

// The class names of the band kinds by band type (0..9); group bands (3, 5)
// come with groups. The kinds are found by name: they live above this file.
const char* const kBandClassNames[10] = {"TppHeaderBand",       "TppTitleBand", "TppColumnHeaderBand",
                                         nullptr,               "TppDetailBand", nullptr,
                                         "TppColumnFooterBand", "TppSummaryBand", "TppFooterBand",
                                         "TppPageStyle"};

// Compares the object's own class name, so a descendant of a band class does not match. A null
// object gives false.
bool HasClassName(const TObject* aObject, const char* aClassName) {
  return aObject && aObject->ClassName() == aClassName;
}

// Starts at the object's own class and climbs through the parents, so both the named class and its
// descendants match. The name is used because the class itself is not included here.
bool InheritsFromName(const TObject* aObject, const char* aClassName) {
  if (!aObject) return false;
  for (TClass c = aObject->ClassType(); c; c = c->ClassParent())
    if (c->ClassName() == aClassName) return true;
  return false;
}

}  // namespace

FOLIAN_IMPLEMENT_CLASS(TppCustomReport, TppProducer, [](TClassBuilder<TppCustomReport>& b) {
  // The defaults equal the values a new report starts with: one column, one pass, inches. Change a
  // field's initial value and its default together.
  b.Property("Columns", &TppCustomReport::GetColumns, &TppCustomReport::SetColumns).Default(1);
  b.Property("PassSetting", &TppCustomReport::GetPassSetting, &TppCustomReport::SetPassSetting)
      .Default(psOnePass);
  b.Property("PrinterSetup", &TppCustomReport::GetPrinterSetup, &TppCustomReport::SetPrinterSetup);
  b.Property("Units", &TppCustomReport::GetUnits, &TppCustomReport::SetUnits).Default(utInches);
})

TppCustomReport::TppCustomReport(TComponent* aOwner)
    : TppProducer(aOwner) {
  GetPrinterSetup()->SetDocumentName("Report");
  // The engine is the report's own and freed by it, not by the component
  // ownership, so that it outlives the bands leaving the report.
  engine_ = new TppEngine(nullptr);
  // The engine is created without an owner, so this call is its link to the report.
  engine_->SetReport(this);
}

TppCustomReport::~TppCustomReport() {
  // The bands go with their owner or by hand; none may reach back here.
  for (TppBand* band : std::vector<TppBand*>(bands_)) band->SetReport(nullptr);
  bands_.clear();
  if (engine_) {
    TppCustomEngine* engine = engine_;
    // The pointer is cleared before the engine is freed. Whatever runs during the teardown then
    // sees a report without an engine: the page getters answer 0 and Reset skips the engine step.
    engine_ = nullptr;
    engine->Free();
  }
}

// ---- engine ---------------------------------------------------------------------------------------

void TppCustomReport::SetEngine(TppCustomEngine* aEngine) {
  // Setting the same engine again must stop here, or the engine in use would be freed below.
  if (aEngine == engine_) return;
  TppCustomEngine* old = engine_;
  engine_ = aEngine;
  if (engine_) engine_->SetReport(this);
  // The old engine goes last, when engine_ already points to the new one. A null aEngine is
  // accepted and leaves the report without an engine.
  if (old) old->Free();
}

void TppCustomReport::Reset() {
  inherited::Reset();
  const TComponentState s = ComponentState();
  // The producer's part of the reset has already run at this point; what is skipped while
  // streaming or producing is the engine's part. A layout change made by an event during a print
  // therefore leaves the running engine alone.
  if (s.Contains(csReading) || s.Contains(csLoading) || GetProducing()) return;
  if (engine_) engine_->Reset();
}

void TppCustomReport::HandleGenerationError(const Exception& E) {
  // The producer's handling cancels the devices and raises the wrapped
  // error; the engine stops first so that nothing generates meanwhile.
  if (engine_ && engine_->GetGenerating()) engine_->SetCancelled(true);
  inherited::HandleGenerationError(E);
}

void TppCustomReport::PrinterSetupChanged() {
  inherited::PrinterSetupChanged();
  // Applies the report's unit again, since the setup may have come with a unit of its own.
  GetPrinterSetup()->SetUnits(units_);
}

void TppCustomReport::PageLayoutChanged() {
  inherited::PageLayoutChanged();
  LayoutChanged();
}

void TppCustomReport::ResetLookAhead() {
  for (TppBand* band : bands_) band->ResetLookAhead();
}

void TppCustomReport::InitializeObjects() {
  for (TppBand* band : bands_) band->InitializeObjects();
}

void TppCustomReport::InitializeRun() {
  // A band's objects are prepared before its generation state is cleared, and one band is finished
  // before the next begins.
  for (TppBand* band : bands_) {
    band->PrepareObjects();
    band->ResetGenerationState();
  }
}

// Asks the main report's engine rather than this report's own, so a subreport follows the run it
// is printed in.
bool TppCustomReport::IsFirstGeneration() {
  TppCustomReport* main = GetMainReport();
  TppCustomEngine* engine = main ? main->GetEngine() : nullptr;
  return engine ? engine->IsFirstGeneration() : true;
}

// This getter and the five below answer 0 while there is no engine, which is the case during
// destruction.
Integer TppCustomReport::GetAbsolutePageNo() const { return engine_ ? engine_->GetAbsolutePageNo() : 0; }
Integer TppCustomReport::GetAbsolutePageCount() const { return engine_ ? engine_->GetAbsolutePageCount() : 0; }
Integer TppCustomReport::GetPageNo() const { return engine_ ? engine_->GetPageNo() : 0; }
Integer TppCustomReport::GetPageCount() const { return engine_ ? engine_->GetPageCount() : 0; }
Integer TppCustomReport::GetPageBandCount() const { return engine_ ? engine_->GetPageBandCount() : 0; }
Integer TppCustomReport::GetReportBandCount() const { return engine_ ? engine_->GetReportBandCount() : 0; }

// ---- bands --------------------------------------------------------------------------------------------

void TppCustomReport::AddBand(TppBand* aBand) {
  // A band already in the list is ignored, so adding it twice neither lists it twice nor sends a
  // second event.
  if (!aBand || IndexOfBand(aBand) >= 0) return;
  bands_.push_back(aBand);
  // An ownerless report (one read as a stream's root) leaves the band with
  // its owner rather than orphaning it.
  if (Owner() && aBand->Owner() != Owner()) aBand->ChangeOwner(Owner());
  // Sorting comes before the event, so listeners already see the band at its final index.
  SortBands();
  aBand->SendEventNotify(aBand, evBandAdd, nullptr);
  Reset();
}

void TppCustomReport::RemoveBand(TppBand* aBand) {
  auto it = std::find(bands_.begin(), bands_.end(), aBand);
  // A band that is not listed causes no event and no reset. Removal takes the band out of the list
  // but does not free it.
  if (it == bands_.end()) return;
  bands_.erase(it);
  SortBands();
  aBand->SendEventNotify(aBand, evBandRemove, nullptr);
  Reset();
}

TppBand* TppCustomReport::GetBand(Integer aIndex) const {
  if (aIndex < 0 || aIndex >= GetBandCount()) RaiseListIndex(aIndex);
  return bands_[static_cast<size_t>(aIndex)];
}

// Answers -1 for a band that is not listed; AddBand relies on this to detect duplicates.
Integer TppCustomReport::IndexOfBand(const TppBand* aBand) const {
  auto it = std::find(bands_.begin(), bands_.end(), aBand);
  return it == bands_.end() ? -1 : static_cast<Integer>(it - bands_.begin());
}

TppBand* TppCustomReport::GetBandOfType(Integer aBandType, Integer /*aGroupIndex*/) const {
  // Group header and footer bands (3, 5) belong to groups, which come later.
  if (aBandType < 0 || aBandType > 9 || !kBandClassNames[aBandType]) return nullptr;
  // The list is sorted by rank, so with several bands of one kind the first in print order is
  // returned.
  for (TppBand* band : bands_)
    if (HasClassName(band, kBandClassNames[aBandType])) return band;
  return nullptr;
}

// Reads each band's rank once and sorts the pairs, so the keys stay fixed during the sort. Ranks
// are compared as text: "10" would come before "9", so numbers inside a rank need equal width.
void TppCustomReport::SortBands() {
  // Stable, so that bands of equal rank keep the order they joined in.
  std::vector<std::pair<std::string, TppBand*>> keyed;
  keyed.reserve(bands_.size());
  for (TppBand* band : bands_) keyed.emplace_back(band->GetRank(), band);
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 0; i < keyed.size(); ++i) bands_[i] = keyed[i].second;
}

// ---- groups -------------------------------------------------------------------------------------------

TppGroup* TppCustomReport::GetGroup(Integer aIndex) const {
  if (aIndex < 0 || aIndex >= GetGroupCount()) RaiseListIndex(aIndex);
  return groups_[static_cast<size_t>(aIndex)];
}

Integer TppCustomReport::IndexOfGroup(const TppGroup* aGroup) const {
  auto it = std::find(groups_.begin(), groups_.end(), aGroup);
  return it == groups_.end() ? -1 : static_cast<Integer>(it - groups_.begin());
}

// ---- settings -------------------------------------------------------------------------------------------

void TppCustomReport::SetUnits(TppUnitType aValue) {
  units_ = aValue;
  // The setup and the bands must share one unit, or the same number would mean different lengths
  // in them.
  GetPrinterSetup()->SetUnits(aValue);
  for (TppBand* band : bands_) band->SetUnits(aValue);
}

// Answers 0 when the setup has no page definition.
Integer TppCustomReport::PrintableWidth() const {
  TppPageDef* pageDef = GetPrinterSetup()->GetPageDef();
  return pageDef ? pageDef->GetmmPrintableWidth() : 0;
}

void TppCustomReport::SetColumns(Integer aValue) {
  columns_ = aValue < 1 ? 1 : aValue;
  const TComponentState s = ComponentState();
  if (s.Contains(csReading) || s.Contains(csLoading)) return;
  // Whole-number division drops the remainder: a printable width of 190000 in three columns gives
  // 63333. Going back to one column leaves the last width in place.
  if (columns_ >= 2) mmColumnWidth_ = PrintableWidth() / columns_;
  LayoutChanged();
}

// Loops over a copy, because a band's hook may change the band list. The single Reset at the end
// covers all the bands.
void TppCustomReport::LayoutChanged() {
  for (TppBand* band : std::vector<TppBand*>(bands_)) band->PageLayoutChanged();
  Reset();
}

// A width is never negative (streams refuse such a value): a negative write stores 0.
void TppCustomReport::SetmmColumnWidth(Integer aValue) { mmColumnWidth_ = aValue < 0 ? 0 : aValue; }

void TppCustomReport::SetDataPipeline(TppDataPipeline* aValue) {
  if (dataPipeline_ == aValue) return;
  // The report leaves the old pipeline's notify list before it joins the new one's. That
  // registration is what lets Notify clear the pointer when the pipeline goes away.
  if (dataPipeline_) RemoveNotify(dataPipeline_);
  dataPipeline_ = aValue;
  if (dataPipeline_) AddNotify(dataPipeline_);
  Reset();
}

void TppCustomReport::SetPassSetting(TppPassSettingType aValue) {
  passSetting_ = aValue;
  Reset();
}

void TppCustomReport::Notify(TppCommunicator* aCommunicator, TppNotifyOperation aOperation) {
  inherited::Notify(aCommunicator, aOperation);
  if (aOperation == noRemove && aCommunicator && aCommunicator == dataPipeline_) {
    // Without this the report would keep a pointer to a removed pipeline.
    dataPipeline_ = nullptr;
    Reset();
  }
}

// ---- naming ----------------------------------------------------------------------------------------------

void TppCustomReport::MakeUniqueUserName(TComponent* aComponent, std::string& aName) const {
  if (auto* band = dynamic_cast<TppBand*>(aComponent)) {
    aName = band->GetUserName();
    return;
  }
  if (!aComponent) return;
  const std::string& className = aComponent->ClassName();
  const std::string prefix = className.size() > 3 ? className.substr(3) : std::string();
  TStringList numbers;
  for (TppBand* band : bands_) {
    for (Integer i = 0; i < band->GetObjectCount(); ++i) {
      TppCommunicator* c = band->GetObjectCommunicator(i);
      if (!c || c == aComponent || c->ClassType() != aComponent->ClassType()) continue;
      const std::string name = c->GetUserName();
      // The name must be longer than the prefix, so digits is not empty and std::stol has
      // something to read.
      if (name.size() <= prefix.size() || !SameText(name.substr(0, prefix.size()), prefix)) continue;
      const std::string digits = name.substr(prefix.size());
      if (!std::all_of(digits.begin(), digits.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
        continue;
      // Nine digits at most keep the number within the Integer range.
      if (digits.size() > 9) continue;
      const Integer n = static_cast<Integer>(std::stol(digits));
      // Padding to eight places makes the text order of numbers up to eight digits the same as
      // their numeric order: "       2" sorts before "      10".
      if (n > 0) numbers.Add(Format("%8d", {n}));
    }
  }
  aName = prefix + std::to_string(ppFirstUnusedNumber(numbers));
}

// The search runs from the report through the bands in print order, and the first match wins. A
// band's own name is tested before the names of its objects.
TppCommunicator* TppCustomReport::FindUserName(const std::string& aName) const {
  if (SameText(GetUserName(), aName)) return const_cast<TppCustomReport*>(this);
  for (TppBand* band : bands_) {
    if (SameText(band->GetUserName(), aName)) return band;
    for (Integer i = 0; i < band->GetObjectCount(); ++i) {
      TppCommunicator* c = band->GetObjectCommunicator(i);
      if (c && SameText(c->GetUserName(), aName)) return c;
    }
  }
  // Groups come with the group classes; none can be listed yet.
  TppCommunicator* found = inherited::FindUserName(aName);
  if (!found) return nullptr;
  // This report's bands and their objects were searched above, so one found by the inherited
  // search is not in this report's list and is refused.
  if (dynamic_cast<TppBand*>(found) || InheritsFromName(found, "TppComponent") ||
      InheritsFromName(found, "TppGroup"))
    return nullptr;
  return found;
}

bool TppCustomReport::LocateObject(const std::string& aName, Integer& aBandIndex, Integer& aObjectIndex) const {
  for (Integer b = 0; b < GetBandCount(); ++b) {
    Integer index = -1;
    if (bands_[static_cast<size_t>(b)]->FindObjectByName(aName, index)) {
      aBandIndex = b;
      aObjectIndex = index;
      return true;
    }
  }
  // A failed search gives 0 and 0, which is also a valid position, so callers must look at the
  // result.
  aBandIndex = 0;
  aObjectIndex = 0;
  return false;
}

// ---- streaming --------------------------------------------------------------------------------------------

void TppCustomReport::GetChildren(const TGetChildProc& aProc, TComponent* aRoot) {
  inherited::GetChildren(aProc, aRoot);
  for (TppBand* band : bands_) aProc(band);
}

void TppCustomReport::DefineProperties(TFiler& aFiler) {
  inherited::DefineProperties(aFiler);
  const auto* ancestor = dynamic_cast<const TppCustomReport*>(aFiler.Ancestor);
  const Integer width = mmColumnWidth_;
  aFiler.DefineProperty(
      "mmColumnWidth",
      [this](TReader& aReader) {
        const Integer value = ppReadIntegerValue(aReader);
        // A negative width in a stream is an error here, while SetmmColumnWidth turns it into 0.
        if (value < 0) throw EReadError(Format(msg::InvalidPropertyValueFor, {value, "mmColumnWidth"}));
        mmColumnWidth_ = value;
      },
      [width](TWriter& aWriter) { aWriter.WriteInteger(width); },
      !ancestor || ancestor->mmColumnWidth_ != width);
  // Legacy values, read and never written: an old UserName (the report's is
  // fixed) and the old ruler unit, which becomes Units when it names one.
  aFiler.DefineProperty("UserName", [](TReader& aReader) { aReader.ReadString(); }, nullptr, false);
  aFiler.DefineProperty(
      "RulerUnits",
      [this](TReader& aReader) {
        // The identifier is read even when it matches none of the three names, so that the reader
        // moves past the value.
        const std::string unit = aReader.ReadIdent();
        if (SameText(unit, "utPixels")) SetUnits(utScreenPixels);
        else if (SameText(unit, "utInches")) SetUnits(utInches);
        else if (SameText(unit, "utMillimeters")) SetUnits(utMillimeters);
      },
      nullptr, false);
}

// ---- unit registration ----------------------------------------------------------------------------------

namespace {
// The static object below registers the class at program start and withdraws it at program end, so
// that streams can create a report by its class name.
struct TppCustomReportRegistration {
  TppCustomReportRegistration() { RegisterClasses({TppCustomReport::StaticClass()}); }
  ~TppCustomReportRegistration() { UnRegisterClass(TppCustomReport::StaticClass()); }
} customReportRegistration;
}  // namespace
