/*
 * Works out the text of system facts such as dates, page numbers and the document name, both for
 * system variables and for the older calc component. GetValueText gathers the facts of the run
 * through RunFactsOf, turns the chosen kind into a Variant, formats it by data type and lets
 * OnFormat have the last word. PropertiesToDrawCommand then passes the kind or data type on, so
 * that the draw command can recalculate later. A calc also owns typed value slots: Compute fills
 * them through OnCalc, page records save and restore them, and ReplaceLegacyCalc finally turns the
 * calc into a variable and frees it.
 */
#include "report/generation/data/ppVar.h"

#include "platform/core/DateTime.h"
#include "platform/rtti/Filer.h"
#include "report/generation/core/ppCustomEngine.h"
#include "report/generation/core/ppCustomReport.h"
#include "report/generation/data/ppVarVariable.h"
#include "report/model/types/ppUtilsStrings.h"
#include "report/output/pages/ppDrwCmd.h"
#include "report/output/printers/ppPrinterSetup.h"

// ---- kinds and their data types -----------------------------------------------------

TppDataType ppVarTypeToDataType(TppVarType aVarType) {
  // There is no default label, and a value outside the listed kinds falls through to the string
  // type below.
  switch (aVarType) {
    case vtDate: return dtDate;
    case vtDateTime: case vtPrintDateTime: return dtDateTime;
    case vtPageCount: case vtPageNo: return dtInteger;
    case vtTime: return dtTime;
    case vtDocumentName: case vtPageSet: case vtPageSetDesc: case vtPageNoDesc: return dtString;
  }
  return dtString;
}

// A calc kind has the data type of the system-variable kind of its name; a
// custom calc holds text until its CustomType says otherwise.
TppDataType ppCalcTypeToDataType(TppCalcType aCalcType) {
  // Custom is answered first, so the conversion to a system kind is asked only for the other calc
  // kinds.
  if (aCalcType == ctCustom) return dtString;
  return ppVarTypeToDataType(ppConvertCalcTypeToVarType(aCalcType));
}

bool ppVarTypeIgnoresDisplayFormat(TppVarType aVarType) {
  // The plain page number and page count are not in this list: they are integers and do go through
  // DisplayFormat.
  return aVarType == vtDocumentName || aVarType == vtPageSet || aVarType == vtPageSetDesc ||
         aVarType == vtPageNoDesc;
}

namespace {

// Both GetDescription methods take their kind names from here, so a variable and a calc of the
// same kind read alike. A value outside the enum gives an empty caption.
std::string VarTypeCaption(TppVarType aVarType) {
  switch (aVarType) {
    case vtDate: return ppLoadStrOr(kStrDate, "Date");
    case vtDateTime: return ppLoadStrOr(kStrDateAndTime, "Date and Time");
    case vtPrintDateTime: return ppLoadStrOr(kStrPrintDateAndTime, "Print Date and Time");
    case vtPageCount: return ppLoadStrOr(kStrPageCount, "Page Count");
    case vtPageSet: return ppLoadStrOr(kStrPageSet, "Page Set");
    case vtPageSetDesc: return ppLoadStrOr(kStrPageSetDescription, "Page Set Description");
    case vtPageNo: return ppLoadStrOr(kStrPageNumber, "Page Number");
    case vtPageNoDesc: return ppLoadStrOr(kStrPageNumberDescription, "Page Number Description");
    case vtTime: return ppLoadStrOr(kStrTime, "Time");
    case vtDocumentName: return ppLoadStrOr(kStrDocumentName, "Document Name");
  }
  return {};
}

// What a system text needs of the print run: the page number and count of
// the report's engine, its print time, the language and whether these are
// known (only while printing; otherwise page 1 of 1 and now).
struct TppRunFacts {
  // These defaults are the answer outside a print run: page 1 of 1, marked as not known.
  bool Known = false;
  Integer PageNo = 1;
  Integer PageCount = 1;
  TDateTime PrintDateTime = 0;
  Integer LanguageIndex = 0;
};

// Reads everything at one moment, so that the page number, count and print time used for one text
// belong together.
TppRunFacts RunFactsOf(const TppComponent* aComponent) {
  TppRunFacts facts;
  facts.LanguageIndex = aComponent->GetLanguageIndex();
  TppCustomReport* report = aComponent->GetReport();
  TppCustomEngine* engine = report ? report->GetEngine() : nullptr;
  // Both conditions are needed: the engine is dereferenced below, and an engine of a report that
  // is not printing must not replace the defaults. A component without a report therefore also
  // gets page 1 of 1 and the current time.
  if (aComponent->IsPrinting() && engine) {
    facts.Known = true;
    facts.PageNo = engine->GetPageNo();
    facts.PageCount = engine->GetPageCount();
    facts.PrintDateTime = engine->GetPrintDateTime();
  } else {
    facts.PrintDateTime = Now();
  }
  return facts;
}

// The texts of the page-text kinds (and the document name, which is passed
// in and kept).
std::string SystemText(TppVarType aVarType, const TppRunFacts& aFacts, std::string aText = {}) {
  // The routine writes its result into aText, which is this function's own copy, so the caller's
  // string stays as it was.
  ppGetSystemVariableText(aVarType, aFacts.PageNo, aFacts.PageCount, aText, aFacts.Known,
                          aFacts.LanguageIndex, aFacts.PrintDateTime);
  return aText;
}

}  // namespace

// ---- TppCustomVariable ---------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TppCustomVariable, TppCustomText, nullptr)

TppCustomVariable::TppCustomVariable(TComponent* aOwner) : TppCustomText(aOwner) {}

void TppCustomVariable::PropertiesToDrawCommand(TppDrawCommand* aDrawCommand) {
  TppCustomText::PropertiesToDrawCommand(aDrawCommand);
  // GetDataType is pure virtual, so the type comes from the concrete variable. It is set after the
  // inherited copy, which must not overwrite it.
  if (aDrawCommand) aDrawCommand->SetDataType(GetDataType());
}

// ---- TppSystemVariable ---------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TppSystemVariable, TppCustomVariable, [](TClassBuilder<TppSystemVariable>& b) {
  using T = TppSystemVariable;
  b.Property("Anchors", &T::GetAnchors, &T::SetAnchors).Default(TppAnchors{atLeft, atTop}.Bits());
  b.Property("AutoSize", &T::GetAutoSize, &T::SetAutoSize).Default(1);
  b.Property("Border", &T::GetBorder, &T::SetBorder);
  b.Property("Color", &T::GetColor, &T::SetColor).Type(ColorTypeInfo()).Default(0xFFFFFF);
  b.Property("DisplayFormat", &T::GetDisplayFormat, &T::SetDisplayFormat);
  b.Property("Font", &T::GetFont, &T::SetFont);
  b.Property("OnDrawCommandClick", &T::GetOnDrawCommandClick, &T::SetOnDrawCommandClick);
  b.Property("OnDrawCommandCreate", &T::GetOnDrawCommandCreate, &T::SetOnDrawCommandCreate);
  b.Property("OnFormat", &T::GetOnFormat, &T::SetOnFormat);
  b.Property("TextAlignment", &T::GetTextAlignment, &T::SetTextAlignment).Default(taLeftJustified);
  b.Property("Transparent", &T::GetTransparent, &T::SetTransparent).Default(0);
  // This default equals the initial value of varType_; the two have to be changed together.
  b.Property("VarType", &T::GetVarType, &T::SetVarType).Default(vtDate);
  b.Property("Visible", &T::GetVisible, &T::SetVisible).Default(1);
  b.Property("WordWrap", &T::GetWordWrap, &T::SetWordWrap).Default(0);
  ppDescribePrintableViews(b);
})

TppSystemVariable::TppSystemVariable(TComponent* aOwner) : TppCustomVariable(aOwner) {
  // PropertiesToDrawCommand casts to this class before it hands over the kind, so another command
  // class would silently go without it.
  SetDrawCommandClass(TppDrawVar::StaticClass());
  SetDefaultPropName("VarType");
}

// Storing is all that happens while a layout is read; the pass setting, caption and layout are
// touched only by a later change. Choosing a page set switches the main report to two passes, but
// choosing another kind afterwards does not switch it back.
void TppSystemVariable::SetVarType(TppVarType aValue) {
  NotifyDesignerProperty("VarType");
  varType_ = aValue;
  if (IsReadingOrLoading()) return;
  // The page count of a page set is known only after a first pass; a bare
  // page count is recalculated by its draw command instead.
  if (aValue == vtPageSet || aValue == vtPageSetDesc) {
    if (TppCustomReport* main = GetMainReport()) main->SetPassSetting(psTwoPass);
  }
  if (IsDesignTime()) SetCaption(GetText());
  DesignChanged();
  LayoutChanged();
}

// Date, date-time and time read the clock at each call, whereas the print date and time comes from
// the engine while printing. Two calls during a long run can thus differ for vtDateTime, yet
// follow the engine for vtPrintDateTime.
Variant TppSystemVariable::GetValue() {
  const TppRunFacts facts = RunFactsOf(this);
  switch (varType_) {
    case vtDate: return VarFromDateTime(Date());
    case vtDateTime: return VarFromDateTime(Now());
    case vtTime: return VarFromDateTime(Time());
    case vtPrintDateTime: return VarFromDateTime(facts.PrintDateTime);
    case vtPageCount: return Variant(facts.PageCount);
    case vtPageNo: return Variant(facts.PageNo);
    case vtDocumentName: {
      TppCustomReport* report = GetReport();
      TppPrinterSetup* setup = report ? report->GetPrinterSetup() : nullptr;
      // Without a report or printer setup the value is an empty string rather than an Empty
      // Variant, so it still matches the kind's string type.
      return Variant(setup ? setup->GetDocumentName() : std::string());
    }
    case vtPageSet: case vtPageSetDesc: case vtPageNoDesc:
      return Variant(SystemText(varType_, facts));
  }
  // Reached only for a value outside the enum, since each listed kind returns above.
  return Variant();
}

// The text is complete before OnFormat sees it, and the handler may replace it. With OnFormat set,
// a page number 7 and DisplayFormat "0000", the prepared text is made with an empty format, while
// the handler receives "0000" and the value 7 to format itself.
std::string TppSystemVariable::GetValueText() {
  const Variant value = GetValue();
  const TppDataType dataType = GetDataType();
  const TppFormatEvent& onFormat = GetOnFormat();
  std::string text;
  if (ppVarTypeIgnoresDisplayFormat(varType_))
    text = VarToStr(value);
  else
    text = ppFormatValue(onFormat ? std::string() : GetDisplayFormat(), dataType, value);
  if (onFormat) onFormat(this, GetDisplayFormat(), dataType, value, text);
  return text;
}

void TppSystemVariable::SetDisplayFormat(const std::string& aValue) {
  TppCustomVariable::SetDisplayFormat(aValue);
  // The caption holds a finished text, so it has to be made again after the format has changed.
  if (IsDesignTime()) SetCaption(GetText());
}

void TppSystemVariable::PropertiesToDrawCommand(TppDrawCommand* aDrawCommand) {
  TppCustomVariable::PropertiesToDrawCommand(aDrawCommand);
  // The cast fails for a null command and for other command classes; both are skipped without an
  // error.
  if (auto* command = dynamic_cast<TppDrawVar*>(aDrawCommand)) command->SetVarType(varType_);
}

std::string TppSystemVariable::GetDescription() const {
  // With the user name "Sys1" and the caption "Page Count" the result is "Sys1: Page Count".
  return GetUserName() + ": " + VarTypeCaption(varType_);
}

// ---- TppCalc ----------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TppCalc, TppCustomText, [](TClassBuilder<TppCalc>& b) {
  using T = TppCalc;
  b.Property("Alignment", &T::GetAlignment, &T::SetAlignment).Default(taLeftJustify);
  b.Property("AutoSize", &T::GetAutoSize, &T::SetAutoSize).Default(1);
  // While a layout is read, this setter and that of CustomType each store only their own field, so
  // the order in which the two properties arrive does not matter.
  b.Property("CalcType", &T::GetCalcType, &T::SetCalcType).Default(ctDate);
  b.Property("Color", &T::GetColor, &T::SetColor).Type(ColorTypeInfo()).Default(0xFFFFFF);
  b.Property("CustomType", &T::GetCustomType, &T::SetCustomType);
  b.Property("DisplayFormat", &T::GetDisplayFormat, &T::SetDisplayFormat);
  b.Property("Font", &T::GetFont, &T::SetFont);
  b.Property("OnCalc", &T::GetOnCalc, &T::SetOnCalc);
  b.Property("OnDrawCommandClick", &T::GetOnDrawCommandClick, &T::SetOnDrawCommandClick);
  b.Property("OnDrawCommandCreate", &T::GetOnDrawCommandCreate, &T::SetOnDrawCommandCreate);
  b.Property("OnFormat", &T::GetOnFormat, &T::SetOnFormat);
  b.Property("Transparent", &T::GetTransparent, &T::SetTransparent).Default(0);
  b.Property("Visible", &T::GetVisible, &T::SetVisible).Default(1);
  b.Property("WordWrap", &T::GetWordWrap, &T::SetWordWrap).Default(0);
  ppDescribePrintableViews(b);
})

namespace {
// The calc's page record.
constexpr Integer kCalcRecordSize = 32;
// The offsets are shared by PageRecord and TakePageRecord. The two flags take bytes 0 and 1, the
// date-time starts at 8, the integer at 16, and the double at 24 fills the record up to its end at
// 32. A new slot must not overlap these or pass that end.
constexpr Integer kCalcDrawComponentAt = 0;
constexpr Integer kCalcBooleanAt = 1;
constexpr Integer kCalcDateTimeAt = 8;
constexpr Integer kCalcIntegerAt = 16;
constexpr Integer kCalcDoubleAt = 24;
}  // namespace

// The date-time slot starts at the current time, as it does after Clear, and not at the zero of
// its field initialiser.
TppCalc::TppCalc(TComponent* aOwner) : TppCustomText(aOwner), dateTimeValue_(Now()) {
  SetDrawCommandClass(TppDrawCalc::StaticClass());
  SetDefaultPropName("CalcType");
  // Must be the size of the record that PageRecord builds, because both go to the same page cache.
  SetCacheRecordSize(kCalcRecordSize);
}

// Outside loading the data type follows each change of kind: ctPageCount makes it dtInteger,
// ctTime makes it dtTime, and ctCustom puts it back to dtString even when another custom type was
// chosen before.
void TppCalc::SetCalcType(TppCalcType aValue) {
  calcType_ = aValue;
  if (IsReadingOrLoading()) return;
  customType_ = ppCalcTypeToDataType(aValue);
  if (IsDesignTime()) {
    // The type is already updated here, which matters because GetValueText formats by it.
    SetCaption(GetText());
    DesignChanged();
  }
  LayoutChanged();
}

void TppCalc::SetCustomType(TppDataType aValue) {
  // For the other kinds a new type is ignored without an error, which keeps it in step with the
  // calc kind.
  if (IsReadingOrLoading() || calcType_ == ctCustom) customType_ = aValue;
}

// Only the slot that belongs to the current type is read; the others may hold values from an
// earlier type. A type without a slot, such as dtCurrency, gives Empty, which GetValueText shows
// as no text.
Variant TppCalc::CustomValue() const {
  switch (customType_) {
    case dtBoolean: return Variant(booleanValue_);
    case dtDate: case dtTime: case dtDateTime: return VarFromDateTime(dateTimeValue_);
    case dtInteger: return Variant(integerValue_);
    case dtDouble: return Variant(doubleValue_);
    case dtString: return Variant(stringValue_);
    default: return Variant();
  }
}

std::string TppCalc::GetValueText() {
  // Relies on ctCustom being the last kind in the enum. A larger value gives an empty text and
  // does not reach OnFormat.
  if (calcType_ > ctCustom) return {};
  const TppRunFacts facts = RunFactsOf(this);
  const TppFormatEvent& onFormat = GetOnFormat();
  const std::string format = onFormat ? std::string() : GetDisplayFormat();
  Variant value;
  std::string text;
  switch (calcType_) {
    case ctPageSet: case ctPageSetDesc: case ctPageNoDesc:
      text = SystemText(ppConvertCalcTypeToVarType(calcType_), facts);
      // The finished page text also serves as the value, so OnFormat gets the same string in both
      // arguments.
      value = Variant(text);
      break;
    case ctCustom:
      if (IsDesignTime()) {
        // OnCalc runs only while printing, so at design time there is no custom value to show and
        // this fixed word stands in its place.
        text = "Custom";
        value = Variant(text);
      } else {
        value = CustomValue();
        // An Empty value is not formatted, but OnFormat below is still called and can supply a
        // text.
        if (!VarIsEmpty(value)) text = ppFormatValue(format, customType_, value);
      }
      break;
    default:
      // The page texts and custom are already handled, so only kinds with a date-time or integer
      // value get here, and they share the formatting after this switch.
      switch (calcType_) {
        case ctDate: value = VarFromDateTime(Date()); break;
        case ctDateTime: value = VarFromDateTime(Now()); break;
        case ctTime: value = VarFromDateTime(Time()); break;
        case ctPrintDateTime: value = VarFromDateTime(facts.PrintDateTime); break;
        case ctPageCount: value = Variant(facts.PageCount); break;
        default: value = Variant(facts.PageNo); break;  // ctPageNo
      }
      text = ppFormatValue(format, customType_, value);
      break;
  }
  if (onFormat) onFormat(this, GetDisplayFormat(), customType_, value, text);
  return text;
}

void TppCalc::SetDisplayFormat(const std::string& aValue) {
  TppCustomText::SetDisplayFormat(aValue);
  if (IsDesignTime()) SetCaption(GetText());
}

void TppCalc::SetText(const std::string& aValue) {
  // The text of the other kinds is worked out from the run, so a text given to them is dropped.
  if (calcType_ != ctCustom) return;
  stringValue_ = aValue;
  customType_ = dtString;
  TppCustomText::SetText(aValue);
}

// The slots are emptied but CustomType stays, so the calc keeps its data type from one run to the
// next.
void TppCalc::Clear() {
  TppCustomText::Clear();
  booleanValue_ = false;
  integerValue_ = 0;
  doubleValue_ = 0;
  stringValue_.clear();
  dateTimeValue_ = Now();
}

// For a handler that adds 5 per record, the first record after a reset clears and gives 5, and the
// next two give 10 and 15. If the flag stayed set, each record would clear again and the result
// would remain 5.
void TppCalc::Compute() {
  if (calcType_ != ctCustom || !IsPrinting()) return;
  // The first record after a reset starts from empty slots; the flag is
  // dropped so that the handler accumulates over the following records.
  if (GetResetOnCompute()) {
    Clear();
    SetResetOnCompute(false);
  }
  if (onCalc_) onCalc_(this);
}

void TppCalc::PropertiesToDrawCommand(TppDrawCommand* aDrawCommand) {
  TppCustomText::PropertiesToDrawCommand(aDrawCommand);
  if (auto* command = dynamic_cast<TppDrawCalc*>(aDrawCommand)) {
    command->SetCalcType(calcType_);
    command->SetDataType(customType_);
  }
}

void TppCalc::ConvertVersion(Integer aVersion) {
  TppCustomText::ConvertVersion(aVersion);
  if (aVersion < 3000) customType_ = ppCalcTypeToDataType(calcType_);
}

std::string TppCalc::GetDefaultPropHint() const { return "Calc Types"; }

std::string TppCalc::GetDescription() const {
  // Custom has no system kind, so it is answered before the conversion that the caption needs.
  if (calcType_ == ctCustom) return GetName() + ": Custom";
  return GetName() + ": " + VarTypeCaption(ppConvertCalcTypeToVarType(calcType_));
}

// Serves both directions: SaveToCache writes this record, and RestoreFromCache uses it as the
// starting content before reading.
TppCacheRecord TppCalc::PageRecord() const {
  TppCacheRecord record(kCalcRecordSize);
  record.SetBoolean(kCalcDrawComponentAt, GetDrawComponent());
  record.SetBoolean(kCalcBooleanAt, booleanValue_);
  record.SetDouble(kCalcDateTimeAt, dateTimeValue_);
  record.SetInteger(kCalcIntegerAt, integerValue_);
  record.SetDouble(kCalcDoubleAt, doubleValue_);
  return record;
}

// Has to mirror PageRecord offset by offset and type by type, or a restored page would show
// another slot's bytes.
void TppCalc::TakePageRecord(const TppCacheRecord& aRecord) {
  SetDrawComponent(aRecord.GetBoolean(kCalcDrawComponentAt));
  booleanValue_ = aRecord.GetBoolean(kCalcBooleanAt);
  dateTimeValue_ = aRecord.GetDouble(kCalcDateTimeAt);
  integerValue_ = aRecord.GetInteger(kCalcIntegerAt);
  doubleValue_ = aRecord.GetDouble(kCalcDoubleAt);
}

void TppCalc::SaveToCache(Integer aPage) {
  TppCacheRecord record = PageRecord();
  WriteCacheRecord(aPage, record);
}

void TppCalc::RestoreFromCache(Integer aPage) {
  // A page that was never saved leaves the state as it is.
  TppCacheRecord record = PageRecord();
  // The record already holds the current state, so if nothing is read into it, the next step puts
  // the same values back.
  ReadCacheRecord(aPage, record);
  TakePageRecord(record);
}

void TppCalc::DefineProperties(TFiler& aFiler) {
  TppCustomText::DefineProperties(aFiler);
  // Old layouts named the custom value's type by its field type; other
  // identifiers leave CustomType as it is.
  aFiler.DefineProperty(
      "DataType",
      [this](TReader& aReader) {
        const std::string ident = aReader.ReadIdent();
        // Several field types share one slot: "ftWord" and "ftSmallint" both become dtInteger, and
        // "ftCurrency" becomes dtDouble because a calc has no currency slot.
        static const struct {
          const char* name;
          TppDataType type;
        } kFieldTypes[] = {
            {"ftString", dtString},     {"ftSmallint", dtInteger}, {"ftInteger", dtInteger},
            {"ftWord", dtInteger},      {"ftBytes", dtInteger},    {"ftFloat", dtDouble},
            {"ftCurrency", dtDouble},   {"ftBoolean", dtBoolean},  {"ftDate", dtDate},
            {"ftTime", dtTime},         {"ftDateTime", dtDateTime},
        };
        for (const auto& entry : kFieldTypes)
          if (SameText(ident, entry.name)) {
            // Assigned to the field directly, so the type is taken whatever the calc kind is at
            // that moment.
            customType_ = entry.type;
            break;
          }
      },
      nullptr, false);
}

// ---- script bridge --------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TraTppSystemVariableRTTI, TraTppCustomTextRTTI, nullptr)

const TraMemberTable& TraTppSystemVariableRTTI::Members() {
  using V = TppSystemVariable;
  // Built once, on the first call, and shared afterwards. DataType is given no setter because it
  // follows from VarType.
  static const TraMemberTable table = TraMembersOf<V>()
      .Property("VarType", &V::GetVarType, &V::SetVarType)
      .Property("DataType", &V::GetDataType).Listed()
      .Table();
  return table;
}

// ---- unit registration ----------------------------------------------------------------

namespace {
// Old layouts still name the calculation, so it is registered for streaming,
// though not on the palette (the system variable streams through its palette
// registration, ppPalette); the bridge answers for system variables.
struct TppVarRegistration {
  // Registration lasts as long as the static object below: its constructor registers the class and
  // its destructor takes it back.
  TppVarRegistration() { RegisterClasses({TppCalc::StaticClass()}); }
  ~TppVarRegistration() { UnRegisterClass(TppCalc::StaticClass()); }
} varRegistration;
const TraRegistration<TraTppSystemVariableRTTI> varRTTIRegistration;
}  // namespace

// Builds the replacement under the calc's own owner, copies the settings, frees the calc and only
// then hands over its names. The contents of the value slots are not copied, so a custom variable
// starts with its own empty value.
void TppCalc::ReplaceLegacyCalc(TppBand* aBand) {
  TppCustomText* variable = nullptr;
  if (GetCalcType() == ctCustom) {
    auto* custom = new TppVariable(Owner());
    custom->SetBand(aBand);
    custom->SetDataType(GetCustomType());
    // The old handler takes only the sender, so it goes to OldOnCalc and not to OnCalc, whose
    // handler also receives the value.
    custom->SetOldOnCalc(GetOnCalc());
    custom->SetOnFormat(GetOnFormat());
    variable = custom;
  } else {
    // Custom has gone to the other branch, so the kind here has a system counterpart to convert
    // to.
    auto* system = new TppSystemVariable(Owner());
    system->SetVarType(ppConvertCalcTypeToVarType(GetCalcType()));
    system->SetBand(aBand);
    variable = system;
  }
  variable->SetBounds(GetmmLeft(), GetmmTop(), GetmmWidth(), GetmmHeight());
  variable->SetAlignment(GetAlignment());
  variable->SetAutoSize(GetAutoSize());
  variable->SetColor(GetColor());
  variable->SetDisplayFormat(GetDisplayFormat());
  variable->SetFont(GetFont());
  variable->SetTransparent(GetTransparent());
  variable->SetVisible(GetVisible());
  variable->SetWordWrap(GetWordWrap());
  variable->SetOnDrawCommandClick(GetOnDrawCommandClick());
  variable->SetOnDrawCommandCreate(GetOnDrawCommandCreate());
  variable->SetOnGetText(GetOnGetText());
  variable->SetOnPrint(GetOnPrint());
  // The names are taken once the calc is gone, so that they stay as they
  // were instead of being numbered apart from the calc's.
  const std::string name = GetName();
  const std::string userName = GetUserName();
  // Destroys this object. From here on only locals may be used, which is why both names were
  // copied first and the new component is held in a local pointer.
  Free();
  variable->SetName(name);
  variable->SetUserName(userName);
}
