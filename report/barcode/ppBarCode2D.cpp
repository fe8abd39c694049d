/*
 * Implements report controls that size themselves by trial. The settings are copied into a draw
 * command, the command is measured, and the result becomes the component's bounds. Setters go
 * through one shared routine that stores the new value, measures, and puts the old value back when
 * the symbol refuses it; while a layout is read, values are stored unmeasured. The same copying
 * fills the commands put on pages, so a design-time size and a printed symbol come from the same
 * settings. The data-aware class feeds its field's value into this path through the virtual
 * GetData, refreshed by notices in the designer.
 */
#include "report/barcode/ppBarCode2D.h"

#include <cstdint>

#include "platform/rtti/Filer.h"
#include "report/barcode/ppBarCod.h"
#include "report/barcode/ppBarCodeProperties.h"
#include "report/model/ppDB.h"
#include "report/model/ppRegComp.h"
#include "report/model/ppUserInterface.h"

// ---- streaming classes ------------------------------------------------------------------

namespace {
// The published properties both 2D barcodes share, in the order they stream.
template <class T>
void Describe2DBarCode(TClassBuilder<T>& b) {
  // Properties stream in the order they are added here, which is why the shared ones are described
  // in several small groups further down instead of in one call. The setters only store while a
  // layout is read, so no property depends on another having been read first.
  b.Property("BarCodeType", &T::GetBarCodeType, [](T* t, const Tpp2DBarCodeType& v) { t->SetBarCodeType(v); });
  // The defaults in this list must agree with the member initialisers in the class (here true,
  // below 8 for BarHeight and 2 for BarWidth). A value equal to its default is left out of the
  // stream, so a component read back keeps whatever its constructor gave it.
  b.Property("AutoScale", &T::GetAutoScale, [](T* t, const bool& v) { t->SetAutoScale(v); }).Default(1);
  b.Property("BackgroundColor", &T::GetBackgroundColor, [](T* t, const TColor& v) { t->SetBackgroundColor(v); })
      .Type(ColorTypeInfo())
      .Default(0xFFFFFF);
  b.Property("BarHeight", &T::GetBarHeight, [](T* t, const Integer& v) { t->SetBarHeight(v); }).Default(8);
  b.Property("BarWidth", &T::GetBarWidth, [](T* t, const Integer& v) { t->SetBarWidth(v); }).Default(2);
  b.Property("CaptionLayout", &T::GetCaptionLayout, [](T* t, const TTextLayout& v) { t->SetCaptionLayout(v); })
      .Default(tlBottom);
  b.Property("CarrierCountryCode", &T::GetCarrierCountryCode,
             [](T* t, const Integer& v) { t->SetCarrierCountryCode(v); })
      .Default(0);
  b.Property("CarrierPostalCode", &T::GetCarrierPostalCode,
             [](T* t, const std::string& v) { t->SetCarrierPostalCode(v); });
  b.Property("CarrierServiceClass", &T::GetCarrierServiceClass,
             [](T* t, const Integer& v) { t->SetCarrierServiceClass(v); })
      .Default(0);
  b.Property("ECCLevel", &T::GetECCLevel, [](T* t, const TQvPDF417ECCLevels& v) { t->SetECCLevel(v); })
      .Default(ecAuto);
  b.Property("ExtendedSyntax", &T::GetExtendedSyntax, [](T* t, const bool& v) { t->SetExtendedSyntax(v); })
      .Default(1);
  b.Property("HorPixelsPerMM", &T::GetHorPixelsPerMM, [](T* t, const Extended& v) { t->SetHorPixelsPerMM(v); });
  b.Property("Mode", &T::GetMode, [](T* t, const TQvMaxiCodeMode& v) { t->SetMode(v); }).Default(cmMode4);
  b.Property("NumColumns", &T::GetNumColumns, [](T* t, const Integer& v) { t->SetNumColumns(v); }).Default(0);
  b.Property("NumRows", &T::GetNumRows, [](T* t, const Integer& v) { t->SetNumRows(v); }).Default(0);
  ppDescribeBarCodeProperties(b, {TppBarCodeProperty::PrintHumanReadable});
  b.Property("QuietZone", &T::GetQuietZone, [](T* t, const Integer& v) { t->SetQuietZone(v); }).Default(8);
  b.Property("RelativeBarHeight", &T::GetRelativeBarHeight, [](T* t, const bool& v) { t->SetRelativeBarHeight(v); })
      .Default(0);
  b.Property("Truncated", &T::GetTruncated, [](T* t, const bool& v) { t->SetTruncated(v); }).Default(0);
  b.Property("VerPixelsPerMM", &T::GetVerPixelsPerMM, [](T* t, const Extended& v) { t->SetVerPixelsPerMM(v); });
  // The bars' colour.
  b.Property("Color", &T::GetColor, [](T* t, const TColor& v) { t->SetColor(v); }).Type(ColorTypeInfo()).Default(0);
  using P = TppBarCodeProperty;
  ppDescribeBarCodeProperties(b, {P::Alignment});
  b.Property("AutoSize", &T::GetAutoSize, [](T* t, const bool& v) { t->SetAutoSize(v); }).Default(0);
  ppDescribeBarCodeProperties(b, {P::Border, P::Font, P::Transparent, P::Visible, P::ReprintOnOverFlow, P::UserName,
                                  P::Anchors, P::Events, P::Bounds});
}
}  // namespace

// The common base publishes nothing itself; each concrete class below calls Describe2DBarCode and
// then adds its own source of data.
FOLIAN_IMPLEMENT_CLASS(TppCustom2DBarCode, TppCustomComponent, nullptr)

FOLIAN_IMPLEMENT_CLASS(Tpp2DBarCode, TppCustom2DBarCode, [](TClassBuilder<Tpp2DBarCode>& b) {
  using T = Tpp2DBarCode;
  Describe2DBarCode(b);
  b.Property("Data", [](const T* t) { return t->GetData(); }, [](T* t, const std::string& v) { t->SetData(v); });
})

FOLIAN_IMPLEMENT_CLASS(TppDB2DBarCode, TppCustom2DBarCode, [](TClassBuilder<TppDB2DBarCode>& b) {
  using T = TppDB2DBarCode;
  Describe2DBarCode(b);
  b.Property("DataField", &T::GetDataField, [](T* t, const std::string& v) { t->SetDataField(v); });
  b.Property("DataPipeline", [](const T* t) { return t->GetDataPipeline(); },
             [](T* t, TppDataPipeline* v) { t->SetDataPipeline(v); });
})

// ---- TppCustom2DBarCode ----------------------------------------------------------------------

TppCustom2DBarCode::TppCustom2DBarCode(TComponent* aOwner) : TppCustomComponent(aOwner) {
  // The bars' colour.
  SetColor(clBlack);
  // PropertiesToDrawCommand fills only commands of this class. The size is not measured here:
  // during this constructor virtual calls still reach the base versions, so each descendant calls
  // AdjustSize from its own constructor, where its GetData and IsDataAware are in force.
  SetDrawCommandClass(TppDraw2DBarCode::StaticClass());
}

TppCustom2DBarCode::~TppCustom2DBarCode() = default;

std::string TppCustom2DBarCode::GetDefaultData() const { return IsDataAware() ? "DB2DBarCode" : "2DBarCode"; }

// Goes through the virtual GetData, so the caption of a data-aware barcode is the field's value
// and not the stored data_.
std::string TppCustom2DBarCode::GetCaption() const { return printHumanReadable_ ? GetData() : std::string(); }

void TppCustom2DBarCode::ShowMessage(const std::string& aText) {
  if (IsReadingOrLoading() || IsPrinting()) return;
  try {
    ppUserInterface().ShowMessage(aText, mtInformation);
  } catch (...) {
    // A message that cannot be shown is not the caller's failure.
  }
}

// ---- size -------------------------------------------------------------------------------------

void TppCustom2DBarCode::FillDrawCommand(TppDraw2DBarCode* aCommand) {
  // A new setting must be copied here as well: both the measuring in MeasureSymbol and the printed
  // command depend on this list, and a setting missing from it would change neither the size nor
  // the symbol.
  aCommand->SetPrinting(IsPrinting());
  aCommand->SetAlignment(GetAlignment());
  aCommand->SetAutoScale(autoScale_);
  aCommand->SetAutoSize(GetAutoSize());
  aCommand->SetBackgroundColor(backgroundColor_);
  aCommand->SetBarCodeType(barCodeType_);
  aCommand->SetBarHeight(barHeight_);
  aCommand->SetBarWidth(barWidth_);
  aCommand->SetCaption(GetCaption());
  aCommand->SetCaptionLayout(captionLayout_);
  aCommand->SetCarrierCountryCode(carrierCountryCode_);
  aCommand->SetCarrierPostalCode(carrierPostalCode_);
  aCommand->SetCarrierServiceClass(carrierServiceClass_);
  aCommand->SetColor(GetColor());
  // The encoder takes bytes: a character of the Windows code page is its
  // byte there.
  aCommand->SetData(ppBarCodeDataBytes(GetData()));
  aCommand->SetECCLevel(eccLevel_);
  aCommand->SetExtendedSyntax(extendedSyntax_);
  aCommand->SetFont(GetFont());
  aCommand->SetHorPixelsPerMM(horPixelsPerMM_);
  aCommand->SetMode(mode_);
  aCommand->SetNumColumns(numColumns_);
  aCommand->SetNumRows(numRows_);
  aCommand->SetQuietZone(quietZone_);
  aCommand->SetRelativeBarHeight(relativeBarHeight_);
  aCommand->SetTransparent(GetTransparent());
  aCommand->SetTruncated(truncated_);
  aCommand->SetVerPixelsPerMM(verPixelsPerMM_);
  // The print rectangle holds edges, the command wants a corner and a size: Left 1000 and Right
  // 6000 give Left 1000 and Width 5000.
  const TRect& r = GetPrintRect();
  aCommand->SetLeft(r.Left);
  aCommand->SetTop(r.Top);
  aCommand->SetWidth(r.Right - r.Left);
  aCommand->SetHeight(r.Bottom - r.Top);
}

void TppCustom2DBarCode::PropertiesToDrawCommand(TppDrawCommand* aDrawCommand) {
  TppCustomComponent::PropertiesToDrawCommand(aDrawCommand);
  auto* command = dynamic_cast<TppDraw2DBarCode*>(aDrawCommand);
  // A command of another class keeps what the base class gave it.
  if (!command) return;
  FillDrawCommand(command);
  // Measuring comes last because it needs the complete settings, and because the print bounds set
  // by FillDrawCommand are what remains when the symbol cannot be built.
  command->Measure();
}

bool TppCustom2DBarCode::MeasureSymbol(Integer& aWidth, Integer& aHeight, std::string& aError) {
  // A temporary command does the measuring, so a refusal leaves the component's bounds untouched.
  // The width and height arguments are written only on success; callers must look at the result
  // before using them.
  TppDraw2DBarCode command(nullptr);
  FillDrawCommand(&command);
  try {
    command.CalcSize();
  } catch (const Exception& e) {
    // The symbol's refusal, or a picture too large for its sizes.
    aError = e.Message();
    return false;
  }
  aWidth = command.GetWidth();
  aHeight = command.GetHeight();
  return true;
}

// The top left corner stays where it is and only width and height follow the symbol. Unlike
// Change, this has no earlier value to put back: on failure the settings stay as they are and the
// error is told.
void TppCustom2DBarCode::AdjustSize() {
  if (IsReadingOrLoading()) return;
  Integer width = 0;
  Integer height = 0;
  std::string error;
  if (MeasureSymbol(width, height, error))
    SetBounds(mmLeft_, mmTop_, width, height);
  else
    ShowMessage(error);
  DesignRepaint();
}

template <class V>
void TppCustom2DBarCode::Change(const char* aName, V& aField, const V& aValue, bool aDesignChanged) {
  // An equal value ends here without a designer notice, measurement or repaint. RefreshData relies
  // on this when the field's value has not changed.
  if (aValue == aField) return;
  // A half-read layout may hold combinations the symbol would refuse, such as a new Mode before
  // its postal code, so nothing is measured or rejected yet.
  if (IsReadingOrLoading()) {
    aField = aValue;
    return;
  }
  // The designer is told before the field changes, and therefore also for a value that is refused
  // afterwards.
  NotifyDesignerProperty(aName);
  // MeasureSymbol reads the settings from the component, so the new value has to be in its field
  // before it can be tried. With BarWidth 2 set to 3, old holds 2, the symbol is measured with 3,
  // and a refusal makes the field 2 again.
  const V old = aField;
  aField = aValue;
  Integer width = 0;
  Integer height = 0;
  std::string error;
  if (!MeasureSymbol(width, height, error)) {
    // The symbol refuses the value: the component keeps the one it had.
    aField = old;
    ShowMessage(error);
    return;
  }
  // Reached only with a symbol that could be built; the size just measured is used directly,
  // without a second measurement through AdjustSize.
  SetBounds(mmLeft_, mmTop_, width, height);
  DesignRepaint();
  if (aDesignChanged) DesignChanged();
}

// ---- setters ---------------------------------------------------------------------------------

void TppCustom2DBarCode::SetAutoScale(bool aValue) { Change("AutoScale", autoScale_, aValue); }
// These setters check no ranges themselves. A bad value is found by Change when the symbol is
// measured with it, so whether a value is accepted can depend on the other settings at that
// moment.
void TppCustom2DBarCode::SetBackgroundColor(TColor aValue) { Change("BackgroundColor", backgroundColor_, aValue); }
void TppCustom2DBarCode::SetBarHeight(Integer aValue) { Change("BarHeight", barHeight_, aValue); }
void TppCustom2DBarCode::SetBarWidth(Integer aValue) { Change("BarWidth", barWidth_, aValue); }
void TppCustom2DBarCode::SetCaptionLayout(TTextLayout aValue) { Change("CaptionLayout", captionLayout_, aValue); }
void TppCustom2DBarCode::SetCarrierCountryCode(Integer aValue) {
  Change("CarrierCountryCode", carrierCountryCode_, aValue);
}
void TppCustom2DBarCode::SetCarrierPostalCode(const std::string& aValue) {
  Change("CarrierPostalCode", carrierPostalCode_, aValue);
}
void TppCustom2DBarCode::SetCarrierServiceClass(Integer aValue) {
  Change("CarrierServiceClass", carrierServiceClass_, aValue);
}
void TppCustom2DBarCode::SetECCLevel(TQvPDF417ECCLevels aValue) { Change("ECCLevel", eccLevel_, aValue); }
void TppCustom2DBarCode::SetExtendedSyntax(bool aValue) { Change("ExtendedSyntax", extendedSyntax_, aValue); }
void TppCustom2DBarCode::SetHorPixelsPerMM(Extended aValue) { Change("HorPixelsPerMM", horPixelsPerMM_, aValue); }
void TppCustom2DBarCode::SetMode(TQvMaxiCodeMode aValue) { Change("Mode", mode_, aValue); }
void TppCustom2DBarCode::SetNumColumns(Integer aValue) { Change("NumColumns", numColumns_, aValue); }
void TppCustom2DBarCode::SetNumRows(Integer aValue) { Change("NumRows", numRows_, aValue); }
void TppCustom2DBarCode::SetPrintHumanReadable(bool aValue) {
  Change("PrintHumanReadable", printHumanReadable_, aValue);
}
void TppCustom2DBarCode::SetQuietZone(Integer aValue) { Change("QuietZone", quietZone_, aValue); }
void TppCustom2DBarCode::SetRelativeBarHeight(bool aValue) {
  Change("RelativeBarHeight", relativeBarHeight_, aValue);
}
void TppCustom2DBarCode::SetTruncated(bool aValue) { Change("Truncated", truncated_, aValue); }
void TppCustom2DBarCode::SetVerPixelsPerMM(Extended aValue) { Change("VerPixelsPerMM", verPixelsPerMM_, aValue); }

void TppCustom2DBarCode::SetBarCodeType(Tpp2DBarCodeType aValue) {
  // Setting the same type again leaves the data alone; only a real change of type resets it.
  if (aValue == barCodeType_) return;
  // The data is not reset while a layout is read, since that could overwrite a Data value the
  // stream has already delivered.
  if (IsReadingOrLoading()) {
    barCodeType_ = aValue;
    return;
  }
  // The type and its default data change together, or not at all.
  const Tpp2DBarCodeType oldType = barCodeType_;
  const std::string oldData = data_;
  // The default data goes in before Change measures, so the new type is tried with it and not with
  // data that may suit only the old type. A data-aware barcode is still measured with its field's
  // value, as its GetData does not read data_.
  data_ = GetDefaultData();
  try {
    Change("BarCodeType", barCodeType_, aValue);
  } catch (...) {
    // MeasureSymbol turns only Exception into a refusal. Anything else passes through Change with
    // the new type still stored, so both fields are put back here.
    barCodeType_ = oldType;
    data_ = oldData;
    throw;
  }
  // Change returns normally on a refusal, having restored the old type; the type still differing
  // from aValue is the only sign of it, and the data then has to follow.
  if (barCodeType_ != aValue) data_ = oldData;
}

// A data-aware barcode takes its data from the pipeline, so a new value there resizes and repaints
// it but does not count as a change to the design.
void TppCustom2DBarCode::StoreData(const std::string& aValue) { Change("Data", data_, aValue, !IsDataAware()); }

// ---- streams ---------------------------------------------------------------------------------

void TppCustom2DBarCode::DefineProperties(TFiler& aFiler) {
  TppCustomComponent::DefineProperties(aFiler);
  // The published Data is left out of a stream when empty, and a barcode
  // read back would show its initial data instead: an empty Data is written
  // here (and read through the published property).
  if (!IsDataAware())
    aFiler.DefineProperty(
        "Data", [this](TReader& r) { data_ = r.ReadString(); }, [](TWriter& w) { w.WriteString(""); },
        data_.empty());
}

// ---- Tpp2DBarCode ----------------------------------------------------------------------------

Tpp2DBarCode::Tpp2DBarCode(TComponent* aOwner) : TppCustom2DBarCode(aOwner) {
  SetDefaultPropName("Data");
  SetDefaultPropEditType(peDefault);
  AdjustSize();
}

void Tpp2DBarCode::SetData(const std::string& aValue) { StoreData(aValue); }

std::string Tpp2DBarCode::GetDefaultUserName() const {
  const std::string& name = GetName();
  // The component name "pp2DBarCode1" loses "pp2" and gives "TwoDBarCode1"; a name of three
  // characters or fewer gives just "Two".
  const std::string result = "Two" + (name.size() > 3 ? name.substr(3) : std::string());
  if (IsUserNameAvailable(result)) return result;
  // Numbered like every default user name, on this name's own stem: the
  // class's would begin with a digit, which no identifier may.
  std::string stem = result;
  while (stem.size() > 3 && stem.back() >= '0' && stem.back() <= '9') stem.pop_back();
  // If "TwoDBarCode1" is taken, its digits are stripped to the stem "TwoDBarCode" and 1, 2, 3 and
  // so on are tried until a name is free. The stem is never cut shorter than "Two".
  for (Integer n = 1; n < INT32_MAX; ++n) {
    const std::string candidate = stem + std::to_string(n);
    if (IsUserNameAvailable(candidate)) return candidate;
  }
  return result;
}

// ---- TppDB2DBarCode --------------------------------------------------------------------------

TppDB2DBarCode::TppDB2DBarCode(TComponent* aOwner) : TppCustom2DBarCode(aOwner) { AdjustSize(); }

// Worked out at each call and not kept, so a page's command gets the value the field has when it
// is filled; data_ holds only the value last stored.
std::string TppDB2DBarCode::GetData() const { return ppBarCodeFieldData(*this, GetDefaultData()); }

// StoreData compares with data_, while the measurement inside it calls GetData again. Both see the
// field's value, so the size fits the data being stored.
void TppDB2DBarCode::RefreshData() { StoreData(GetData()); }

void TppDB2DBarCode::SetCaption(const std::string&) { RefreshData(); }

void TppDB2DBarCode::SetDataField(const std::string& aValue) {
  TppCustom2DBarCode::SetDataField(aValue);
  // While reading, the field name is only stored: the pipeline it belongs to may not be connected
  // yet.
  if (IsReadingOrLoading()) return;
  // Sends the component its own data notice, so a new field takes the same route as changed data,
  // including the designer and printing checks in Notify.
  Notify(this, noDataChange);
  DesignChanged();
}

void TppDB2DBarCode::Notify(TppCommunicator* aCommunicator, TppNotifyOperation aOperation) {
  TppCustom2DBarCode::Notify(aCommunicator, aOperation);
  // During destruction the notice goes no further than the base class; refreshing would measure
  // and resize a component that is being taken apart.
  if (ComponentState().Contains(csDestroying)) return;
  // After a removal GetData can fall back to the default data, which then becomes the stored
  // value. Outside the designer and while printing no refresh is needed, because the draw command
  // asks GetData itself.
  if ((aOperation == noRemove || aOperation == noDataChange) && IsDesignState() && !IsPrinting()) RefreshData();
}

// ---- registrations ---------------------------------------------------------------------------

namespace {
// Palette places and captions of the 2D barcodes.
constexpr Integer k2DBarCodePalettePosition = 10;
constexpr Integer kDB2DBarCodePalettePosition = 10;

// The one static instance registers both classes when the program's static objects are constructed
// and withdraws them when those are destroyed.
struct Tpp2DBarCodeRegistration {
  Tpp2DBarCodeRegistration() {
    // The palette registry also registers the classes for streaming.
    ppRegisterComponent(Tpp2DBarCode::StaticClass(), "Standard Components", k2DBarCodePalettePosition, 0,
                        "2DBarCode", 0);
    ppRegisterComponent(TppDB2DBarCode::StaticClass(), "Data Components", kDB2DBarCodePalettePosition, 0,
                        "DB2DBarCode", 0);
  }
  ~Tpp2DBarCodeRegistration() {
    // The classes are withdrawn only while an unregister hook is installed, in the reverse of the
    // order they were registered in.
    if (ppGetUnRegisterComponentHook()) {
      ppUnRegisterComponent(TppDB2DBarCode::StaticClass());
      ppUnRegisterComponent(Tpp2DBarCode::StaticClass());
    }
  }
} g2DBarCodeRegistration;
}  // namespace

void ppBarCode2DStartup() {
  // Naming the registrations keeps this unit, and the draw command's unit
  // it uses, in the program.
  (void)&g2DBarCodeRegistration;
  (void)TppDraw2DBarCode::StaticClass();
}
