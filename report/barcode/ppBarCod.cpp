/*
 * Turns a report control's barcode settings and text into a measured symbol and a draw command.
 * Setters pass a changed setting to AdjustSize, which fills a private TppDrawBarCode, measures it
 * on the printer's canvas and gives the control the symbol's size; printing fills its command
 * through the same FillDrawCommand. DataError holds the rules of the symbologies, and its result
 * decides both the user's message and the validity flag the command carries. While a layout is
 * read, the setters store values with little or no checking, because the settings they depend on
 * may not have arrived yet. updateCount_ above zero holds back measuring during construction and a
 * change of type. The data-aware class takes its text from a pipeline field and otherwise shares
 * this path.
 */
#include "report/barcode/ppBarCod.h"

#include <cmath>

#include "platform/core/Conversions.h"
#include "platform/core/Exceptions.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TextUtils.h"
#include "platform/core/Variant.h"
#include "platform/graphics/ControlEnums.h"
#include "platform/rtti/Filer.h"
#include "report/barcode/ppBarCode2D.h"
#include "report/barcode/ppBarCodeProperties.h"
#include "report/barcode/ppBarCodeTexts.h"
#include "report/model/ppDB.h"
#include "report/model/ppRegComp.h"
#include "report/model/ppUserInterface.h"
#include "report/model/scripting/ppRTTI.h"
#include "report/model/types/ppUtils.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/text/ppPlainText.h"

// ---- streaming classes ------------------------------------------------------------------

namespace {
// The published properties both barcodes share, in the order they stream.
template <class T>
void DescribeBarCode(TClassBuilder<T>& b) {
  // Reading a layout runs these same setters in this order. AddOnCode arrives before BarCodeType,
  // so at that moment the control still has its initial type; setters that judge a value by the
  // type must therefore let it through while loading.
  b.Property("AddOnCode", &T::GetAddOnCode, [](T* t, const std::string& v) { t->SetAddOnCode(v); });
  b.Property("AutoEncode", &T::GetAutoEncode, [](T* t, const bool& v) { t->SetAutoEncode(v); }).Default(0);
  b.Property("AutoSizeFont", &T::GetAutoSizeFont, [](T* t, const bool& v) { t->SetAutoSizeFont(v); })
      .Default(1);
  b.Property("BarCodeType", &T::GetBarCodeType,
             [](T* t, const TppBarCodeType& v) { t->SetBarCodeType(v); });
  b.Property("BarColor", &T::GetBarColor, [](T* t, const TColor& v) { t->SetBarColor(v); })
      .Type(ColorTypeInfo());
  // Streams as "mmBarWidth" (DefineProperties).
  b.Property("BarWidth", &T::GetBarWidth, [](T* t, const Single& v) { t->SetBarWidth(v); }).NotStored();
  b.Property("BearerBars", &T::GetBearerBars, [](T* t, const bool& v) { t->SetBearerBars(v); }).Default(0);
  b.Property("CalcCheckDigit", &T::GetCalcCheckDigit, [](T* t, const bool& v) { t->SetCalcCheckDigit(v); })
      .Default(1);
  b.Property("Orientation", &T::GetOrientation,
             [](T* t, const TppBarCodeOrientation& v) { t->SetOrientation(v); })
      .Default(orLeftToRight);
  // The shared descriptions are requested in several small groups, not one, because the position
  // of each call fixes where those properties fall in the stream.
  ppDescribeBarCodeProperties(b, {TppBarCodeProperty::PrintHumanReadable});
  // Streams as "mmWideBarRatio" (DefineProperties).
  b.Property("WideBarRatio", &T::GetWideBarRatio, [](T* t, const Single& v) { t->SetWideBarRatio(v); })
      .NotStored();
  using P = TppBarCodeProperty;
  ppDescribeBarCodeProperties(b, {P::Alignment});
  b.Property("AutoSize", &T::GetAutoSize, [](T* t, const bool& v) { t->SetAutoSize(v); }).Default(1);
  b.Property("Color", &T::GetColor, [](T* t, const TColor& v) { t->SetColor(v); })
      .Type(ColorTypeInfo())
      .Default(0xFFFFFF);
  ppDescribeBarCodeProperties(b, {P::Font, P::Border, P::UserName, P::Anchors, P::ReprintOnOverFlow, P::Transparent,
                                  P::Visible, P::Events, P::Bounds});
}
}  // namespace

FOLIAN_IMPLEMENT_CLASS(TppCustomBarCode, TppCustomComponent, nullptr)

FOLIAN_IMPLEMENT_CLASS(TppBarCode, TppCustomBarCode, [](TClassBuilder<TppBarCode>& b) {
  using T = TppBarCode;
  DescribeBarCode(b);
  // Data comes after the shared settings. SetData only stores it while loading, so codeOK_ is not
  // renewed then; the validity that counts for drawing is worked out when a draw command is
  // filled.
  b.Property("Data", [](const T* t) { return t->GetData(); }, [](T* t, const std::string& v) { t->SetData(v); });
})

FOLIAN_IMPLEMENT_CLASS(TppDBBarCode, TppCustomBarCode, [](TClassBuilder<TppDBBarCode>& b) {
  using T = TppDBBarCode;
  DescribeBarCode(b);
  b.Property("DataField", &T::GetDataField, [](T* t, const std::string& v) { t->SetDataField(v); });
  b.Property("DataPipeline", [](const T* t) { return t->GetDataPipeline(); },
             [](T* t, TppDataPipeline* v) { t->SetDataPipeline(v); });
})

namespace {

// The narrow bar width limits, in inches.
constexpr Single kMinBarWidthInches = 0.004f;
constexpr Single kMaxBarWidthInches = 0.1f;

// The initial size, in thousandths of a millimetre (1.53 x 0.5083 inch).
constexpr Integer kInitialWidth = 38862;
constexpr Integer kInitialHeight = 12911;

// DataError's answer for data that is invalid without a message (empty).
constexpr Integer kInvalidUntold = -2;

// The narrow width a type starts with, in thousandths of a millimetre.
Integer NarrowWidthOf(TppBarCodeType aType) {
  // The results are stored lengths: 0.015 inch becomes 381 and 0.02 inch becomes 508. The default
  // of 0.01 inch gives 254, which is also the initial mmBarWidth_ of a new control, whose type is
  // Code 39.
  Single inches = 0.01f;
  switch (aType) {
    case bcInt2of5: inches = 0.015f; break;
    case bcPostnet: inches = 0.02f; break;
    case bcFIM: inches = 0.031f; break;
    case bcUPC_A: case bcUPC_E: case bcEAN_13: case bcEAN_8: inches = 0.013f; break;
    default: inches = 0.01f; break;
  }
  return ppToMMThousandths(utInches, false, nullptr, inches);
}

// The sample data of the Code 128 type: START C, "1234", CODE B, " abcd"
// (as text: the characters of the code page bytes).
std::string Code128Sample() {
  // Built from single code page bytes, then converted, because stored data is UTF-8 text;
  // ppBarCodeDataBytes turns it back into one byte per character before checking and encoding.
  std::string s;
  s += static_cast<char>(TppCode128Char::StartC);
  s += "1234";
  s += static_cast<char>(TppCode128Char::CodeB);
  s += " abcd";
  return Cp1252ToUtf8(s);
}

}  // namespace

// ---- data -------------------------------------------------------------------------------------

std::string ppBarCodeDataBytes(const std::string& aText) {
  // Pure ASCII has the same bytes in UTF-8 and in the code page, so such text skips both the
  // validity test and the conversion.
  bool ascii = true;
  for (char c : aText) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) return aText;
  // Bytes that are no UTF-8 text are the encoder's bytes already.
  if (SanitizeUtf8(aText) != aText) return aText;
  return Utf8ToCp1252(aText);
}

std::string ppBarCodeFieldData(const TppPrintable& aComponent, const std::string& aDefault) {
  // Without a valid field the designer gets a sample to show, but a printed page must not carry
  // sample data, so printing yields an empty string, which DataError treats as invalid without a
  // message.
  if (!aComponent.IsDataValid()) return aComponent.IsPrinting() ? std::string() : aDefault;
  TppDataPipeline* pipeline = aComponent.GetDataPipeline();
  const std::string& field = aComponent.GetDataField();
  TppDataType dataType = dtString;
  try {
    // The type only guides the formatting. If it cannot be obtained, the value is still read below
    // and formatted as a string.
    dataType = pipeline->GetFieldDataType(field);
  } catch (const Exception&) {
    dataType = dtString;
  }
  try {
    Variant value;
    pipeline->GetFieldValue(field, value);
    if (VarIsNull(value)) return {};
    return ppFormatValue("", dataType, value);
  } catch (const Exception& e) {
    // Only errors about reading or converting the value count as an empty barcode. Any other
    // exception is passed on with its own type by the bare throw.
    if (dynamic_cast<const EDataError*>(&e) || dynamic_cast<const EConvertError*>(&e) ||
        dynamic_cast<const EVariantError*>(&e))
      return {};
    throw;
  }
}

// ---- TppCustomBarCode ------------------------------------------------------------------------

TppCustomBarCode::TppCustomBarCode(TComponent* aOwner) : TppCustomComponent(aOwner) {
  // updateCount_ is 1 until the end: nothing here resizes.
  SetColor(0xFFFFFF);
  // The font colour and BarColor start equal.
  GetFont()->SetColor(barColor_);
  GetFont()->SetName("Courier New");
  mmWidth_ = kInitialWidth;
  mmHeight_ = kInitialHeight;
  // Switching on never meets the refusal in this class's SetAutoSize, and updateCount_ is still 1,
  // so nothing is measured before the draw command class is set.
  SetAutoSize(true);
  SetDrawCommandClass(TppDrawBarCode::StaticClass());
  // Set directly and not through EndUpdate, so that construction ends without a measurement or a
  // change notice.
  updateCount_ = 0;
}

TppCustomBarCode::~TppCustomBarCode() = default;

bool TppCustomBarCode::IsUPCEAN() const { return ppIsUPCEANType(barCodeType_); }

void TppCustomBarCode::Resized() {
  // AdjustSize ends with a repaint even when AutoSize is off, so setters that finish here need no
  // repaint of their own.
  AdjustSize();
  DesignChanged();
}

std::string TppCustomBarCode::GetDefaultData() const {
  switch (barCodeType_) {
    // With the check digit calculated, the sample has 11 digits; otherwise it carries its own as
    // the twelfth. For 01234567890 the weighted sum is 3 x 20 + 25 = 85, so the check digit is 5.
    // The samples must agree with DataError, since SetBarCodeType marks them valid without
    // checking.
    case bcUPC_A: return calcCheckDigit_ ? "01234567890" : "012345678905";
    case bcUPC_E: return calcCheckDigit_ ? "012345" : "0123456";
    case bcEAN_13: return "0012345678905";
    case bcEAN_8: return "20123451";
    case bcInt2of5: return calcCheckDigit_ ? "0123456789" : "01234567";
    case bcCode128: return Code128Sample();
    case bcCode39: return IsDataAware() ? "DBBarCode" : "BarCode";
    case bcPostnet: return "012345678";
    case bcFIM: return "A";
    case bcCodabar: return "A01234B";
    case bcMSI: return "0139725";
  }
  return {};
}

// ---- messages and validation ---------------------------------------------------------------

void TppCustomBarCode::ShowMessage(const std::string& aText) {
  // The draw path validates again each time a command is filled, so without the printing test one
  // bad value could open a dialog for every page.
  if (IsReadingOrLoading() || IsPrinting()) return;
  try {
    ppUserInterface().ShowMessage(aText, mtInformation);
  } catch (...) {
    // A message that cannot be shown is not the caller's failure.
  }
}

Integer TppCustomBarCode::DataError(const std::string& aText) const {
  const std::string data = ppBarCodeDataBytes(aText);
  // Tested first because the branches below call front() and back(), which need at least one
  // character.
  if (data.empty()) return kInvalidUntold;
  const size_t n = data.size();
  // The UPC/EAN family: the length with and without check digit, the check
  // digit needed at the shorter length, digits only.
  auto upcEan = [&](size_t aShort, Integer aLength, Integer aCheck, Integer aNumeric) -> Integer {
    // For UPC-A, aShort is 11: 10 digits give the length message, 11 pass only while
    // calcCheckDigit_ is on, and 12 pass with either setting. Length is judged before content, so
    // "ABC" is reported as a wrong length and not as non-numeric.
    if (n != aShort && n != aShort + 1) return aLength;
    if (n == aShort && !calcCheckDigit_) return aCheck;
    if (!AllDigits(data)) return aNumeric;
    return 0;
  };
  switch (barCodeType_) {
    case bcUPC_A: return upcEan(11, kStrUPCALength, kStrUPCACheckDigit, kStrUPCANumeric);
    case bcUPC_E: return upcEan(6, kStrUPCELength, kStrUPCECheckDigit, kStrUPCENumeric);
    case bcEAN_13: return upcEan(12, kStrEAN13Length, kStrEAN13CheckDigit, kStrEAN13Numeric);
    case bcEAN_8: return upcEan(7, kStrEAN8Length, kStrEAN8CheckDigit, kStrEAN8Numeric);
    case bcInt2of5:
      if (!AllDigits(data)) return kStrInt2of5Numeric;
      // Interleaved 2 of 5 encodes digits in pairs, so "123" is refused while no check digit is to
      // be added. With calcCheckDigit_ on, this test accepts odd and even counts alike.
      if (n % 2 == 1 && !calcCheckDigit_) return kStrInt2of5Even;
      return 0;
    case bcCode128:
      return 0;
    case bcCode39: {
      // An asterisk is accepted at either end only, where Code 39 has its start and stop
      // characters: "*AB*" passes and "A*B" does not.
      auto edge = [](char c) { return c == '*' || ppIsCode39Char(c); };
      if (!edge(data.front()) || !edge(data.back())) return kStrCode39Chars;
      for (size_t i = 1; i + 1 < n; ++i)
        if (!ppIsCode39Char(data[i])) return kStrCode39Chars;
      return 0;
    }
    case bcPostnet:
      // Hyphens are allowed so that a ZIP+4 code such as 12345-6789 can be entered as written. The
      // number of digits is not tested here.
      for (char c : data)
        if (!IsDigit(c) && c != '-') return kStrPostnetNumeric;
      return 0;
    case bcFIM: {
      const char c = data.front();
      if (n != 1 || !(c == 'A' || c == 'B' || c == 'C' || c == 'a' || c == 'b' || c == 'c')) return kStrFIMChoice;
      return 0;
    }
    case bcCodabar:
      // The order of the three tests decides which message the user sees: a foreign character
      // first, then a missing start or stop character, then one inside the data. "A01234B" passes,
      // while "A01A34B" reaches the last test and fails there.
      for (char c : data)
        if (!ppIsCodabarChar(c)) return kStrCodabarChars;
      if (!ppIsCodabarStartStop(data.front()) || !ppIsCodabarStartStop(data.back())) return kStrCodabarStartStop;
      for (size_t i = 1; i + 1 < n; ++i)
        if (ppIsCodabarStartStop(data[i])) return kStrCodabarInner1;
      return 0;
    case bcMSI:
      return AllDigits(data) ? 0 : kStrMSINumeric;
  }
  return 0;
}

bool TppCustomBarCode::ValidateData(const std::string& aData) {
  const Integer error = DataError(aData);
  if (error == 0) return true;
  // kInvalidUntold is a marker and not a text number, so it must not reach ppBarCodeText.
  if (error != kInvalidUntold) ShowMessage(ppBarCodeText(error));
  return false;
}

// ---- setters ---------------------------------------------------------------------------------

void TppCustomBarCode::SetData(const std::string& aValue) {
  if (aValue == data_) return;
  NotifyDesignerProperty("Data");
  // Invalid data is stored all the same, unlike a refused setting; only codeOK_ records that it
  // breaks a rule.
  data_ = aValue;
  if (IsReadingOrLoading()) return;
  codeOK_ = ValidateData(data_);
  AdjustSize();
  // A data-aware control's text comes from its field, so a new value there is not an edit of the
  // layout.
  if (!IsDataAware()) DesignChanged();
}

void TppCustomBarCode::SetAddOnCode(const std::string& aValue) {
  if (aValue == addOnCode_) return;
  // A layout is read as it was written.
  if (IsReadingOrLoading()) {
    addOnCode_ = aValue;
    return;
  }
  // An empty value passes for every type, so an add-on left from a UPC/EAN type can still be
  // removed after the type has changed.
  if (!aValue.empty() && !IsUPCEAN()) {
    ShowMessage(ppBarCodeText(kStrBarCodeAddOnType));
    return;
  }
  // An add-on is 2 or 5 digits: letters could not be encoded.
  const size_t n = aValue.size();
  if (n != 0 && ((n != 2 && n != 5) || !AllDigits(aValue))) {
    ShowMessage(ppBarCodeText(kStrBarCodeAddOnLength));
    return;
  }
  NotifyDesignerProperty("AddOnCode");
  addOnCode_ = aValue;
  Resized();
}

void TppCustomBarCode::SetAutoEncode(bool aValue) {
  if (aValue == autoEncode_) return;
  if (IsReadingOrLoading()) {
    autoEncode_ = aValue;
    return;
  }
  // Refused without a message, unlike the other settings tied to a type. Switching off is accepted
  // for any type.
  if (aValue && barCodeType_ != bcCode128) return;
  NotifyDesignerProperty("AutoEncode");
  autoEncode_ = aValue;
  Resized();
}

void TppCustomBarCode::SetAutoSize(bool aValue) {
  // Only a real change from on to off is refused. Switching on, repeating the current value and
  // loading a layout all go to the inherited setter.
  if (!aValue && GetAutoSize() && !IsReadingOrLoading() && (barCodeType_ == bcPostnet || barCodeType_ == bcFIM)) {
    ShowMessage(ppBarCodeText(kStrBarCodeAutoSize));
    return;
  }
  TppCustomComponent::SetAutoSize(aValue);
}

void TppCustomBarCode::SetAutoSizeFont(bool aValue) {
  if (aValue == autoSizeFont_) return;
  if (IsReadingOrLoading()) {
    autoSizeFont_ = aValue;
    return;
  }
  if (!aValue && IsUPCEAN()) {
    ShowMessage(ppBarCodeText(kStrBarCodeAutoSizeFont));
    return;
  }
  NotifyDesignerProperty("AutoSizeFont");
  autoSizeFont_ = aValue;
  Resized();
}

void TppCustomBarCode::SetBarCodeType(TppBarCodeType aValue) {
  if (aValue == barCodeType_) return;
  NotifyDesignerProperty("BarCodeType");
  // The changes below make one size recalculation, at the end.
  ++updateCount_;
  try {
    // The new type must be stored first: GetDefaultData, IsUPCEAN and SetAutoEncode below all read
    // barCodeType_, and SetAutoEncode would ignore the request if it still saw the old type.
    barCodeType_ = aValue;
    if (!IsReadingOrLoading()) {
      // Assigned directly, since SetData would validate the sample and could show a message in the
      // middle of the change.
      data_ = GetDefaultData();
      codeOK_ = true;
      if (aValue == bcPostnet || aValue == bcFIM) {
        // Both setters may ask for a new size, but updateCount_ is above zero, so those requests
        // end at once.
        SetAutoSize(true);
        SetPrintHumanReadable(false);
      }
      if (IsUPCEAN()) autoSizeFont_ = true;
      if (aValue == bcCode128) SetAutoEncode(true);
      mmBarWidth_ = NarrowWidthOf(aValue);
      AdjustSize();
    }
  } catch (...) {
    // The counter has to come down on this path too. If it stayed above zero, AdjustSize would
    // return early for the rest of the control's life.
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TppCustomBarCode::EndUpdate() {
  --updateCount_;
  if (updateCount_ == 0) {
    // AdjustSize repaints by itself, so the direct repaint is needed only when AutoSize is off.
    if (GetAutoSize()) AdjustSize();
    else DesignRepaint();
  }
  DesignChanged();
}

void TppCustomBarCode::SetBarColor(TColor aValue) {
  if (aValue == barColor_) return;
  NotifyDesignerProperty("BarColor");
  // Stored before the font is touched. If the font reports its new colour through FontChanged, the
  // colours already match there and the two methods do not call each other endlessly.
  barColor_ = aValue;
  GetFont()->SetColor(aValue);
  DesignRepaint();
  DesignChanged();
}

void TppCustomBarCode::FontChanged() {
  if (GetFont()->GetColor() != barColor_) SetBarColor(GetFont()->GetColor());
  TppCustomComponent::FontChanged();
}

void TppCustomBarCode::SetFont(TFont* aValue) {
  if ((GetState() & pstBarCodeFontLocked) != 0) return;
  TppCustomComponent::SetFont(aValue);
}

Single TppCustomBarCode::GetBarWidth() const { return FromMMThousandths(mmBarWidth_, GetUnits(), false); }

void TppCustomBarCode::SetBarWidth(Single aValue) {
  // Compared as a stored length, so an entry that converts to the same number counts as no change.
  // With Units in inches, 0.01 becomes 254, the initial width.
  const Integer value = ToMMThousandths(GetUnits(), false, aValue);
  if (value == mmBarWidth_) return;
  if (!IsReadingOrLoading()) {
    // The limits, told in the report's units; in pixels unrounded, since a
    // bar width is a fraction of a pixel.
    auto limitText = [this](Single aInches) {
      const TppUnitType units = GetUnits();
      // At 96 pixels per inch the lower limit is 0.004 x 96 = 0.384 pixels, which a rounded
      // conversion could not show.
      const Single inUnits =
          units == utScreenPixels || units == utPrinterPixels
              ? static_cast<Single>(aInches * ppUnitPixelsPerInch(units, false, GetPrinter()))
              : FromMMThousandths(ToMMThousandths(utInches, false, aInches), units, false);
      return FloatToStrF(inUnits, ffGeneral, 7, 0);
    };
    if (value < ToMMThousandths(utInches, false, kMinBarWidthInches)) {
      ShowMessage(ppBarCodeTextFormat(kStrBarCodeMinBarWidth, {limitText(kMinBarWidthInches)}));
      return;
    }
    // The limit goes through the same conversion as the entry, so 0.1 inch gives 2540 on both
    // sides and is still accepted.
    if (value > ToMMThousandths(utInches, false, kMaxBarWidthInches)) {
      ShowMessage(ppBarCodeTextFormat(kStrBarCodeMaxBarWidth, {limitText(kMaxBarWidthInches)}));
      return;
    }
  }
  NotifyDesignerProperty("BarWidth");
  mmBarWidth_ = value;
  Resized();
}

void TppCustomBarCode::SetBearerBars(bool aValue) {
  if (aValue == bearerBars_) return;
  if (IsReadingOrLoading()) {
    bearerBars_ = aValue;
    return;
  }
  if (aValue && barCodeType_ != bcInt2of5) {
    ShowMessage(ppBarCodeText(kStrBarCodeBearerBars));
    return;
  }
  NotifyDesignerProperty("BearerBars");
  bearerBars_ = aValue;
  Resized();
}

void TppCustomBarCode::SetCalcCheckDigit(bool aValue) {
  if (aValue == calcCheckDigit_) return;
  NotifyDesignerProperty("CalcCheckDigit");
  calcCheckDigit_ = aValue;
  if (IsReadingOrLoading()) return;
  // The same data can change validity here: 11 digits of UPC-A are valid with the check digit
  // calculated and invalid without it. The data is kept either way.
  codeOK_ = ValidateData(data_);
  Resized();
}

void TppCustomBarCode::SetOrientation(TppBarCodeOrientation aValue) {
  if (aValue == orientation_) return;
  NotifyDesignerProperty("Orientation");
  orientation_ = aValue;
  // Turning between horizontal and vertical exchanges the symbol's width and height, so the size
  // has to be worked out again.
  Resized();
}

void TppCustomBarCode::SetPrintHumanReadable(bool aValue) {
  if (aValue == printHumanReadable_) return;
  NotifyDesignerProperty("PrintHumanReadable");
  printHumanReadable_ = aValue;
  Resized();
}

Single TppCustomBarCode::GetWideBarRatio() const { return ppFromMMThousandths(mmWideBarRatio_, utInches, false, nullptr); }

void TppCustomBarCode::SetWideBarRatio(Single aValue) {
  // Written as a negated comparison so that NaN is refused along with zero and negative values.
  if (!(aValue > 0) || aValue == GetWideBarRatio()) return;
  NotifyDesignerProperty("WideBarRatio");
  // Always converted as inches, whatever the report's Units, because the ratio has no unit: 2.5 is
  // stored as 63500.
  mmWideBarRatio_ = ppToMMThousandths(utInches, false, nullptr, aValue);
  Resized();
}

// ---- draw commands and size ------------------------------------------------------------------

void TppCustomBarCode::PropertiesToDrawCommand(TppDrawCommand* aDrawCommand) {
  FillDrawCommand(aDrawCommand, true);
}

void TppCustomBarCode::FillDrawCommand(TppDrawCommand* aDrawCommand, bool aTell) {
  // The inherited settings are filled for any kind of command; one that is not a TppDrawBarCode
  // gets nothing more.
  TppCustomComponent::PropertiesToDrawCommand(aDrawCommand);
  auto* command = dynamic_cast<TppDrawBarCode*>(aDrawCommand);
  if (!command) return;
  // Encoding errors stay silent during a print run.
  command->SetPrinting(IsPrinting());
  command->SetAlignment(GetAlignment());
  command->SetAddOnCode(addOnCode_);
  command->SetAutoEncode(autoEncode_);
  command->SetAutoSize(GetAutoSize());
  command->SetAutoSizeFont(autoSizeFont_);
  command->SetBarCodeType(barCodeType_);
  command->SetBarColor(barColor_);
  command->SetBarWidth(mmBarWidth_);
  command->SetBearerBars(bearerBars_);
  command->SetCalcCheckDigit(calcCheckDigit_);
  command->SetColor(GetColor());
  // GetData is virtual, so a data-aware barcode reads its field at this moment and does not rely
  // on the stored copy.
  const std::string data = ppBarCodeDataBytes(GetData());
  command->SetData(data);
  // The validity goes into the command only, and codeOK_ keeps the result of the last setter. Both
  // branches apply the same rules and differ only in whether a message may be shown.
  command->SetCodeOK(aTell ? ValidateData(data) : DataError(data) == 0);
  command->SetFont(GetFont());
  command->SetOrientation(orientation_);
  command->SetPrintHumanReadable(printHumanReadable_);
  command->SetTransparent(GetTransparent());
  command->SetWideBarRatio(GetWideBarRatio());
  const TRect& r = GetPrintRect();
  command->SetLeft(r.Left);
  command->SetTop(r.Top);
  command->SetWidth(r.Right - r.Left);
  command->SetHeight(r.Bottom - r.Top);
  // Comes last because the command measures itself from the settings and bounds given above.
  command->CalcSize(GetPrinter());
}

void TppCustomBarCode::AdjustSize() {
  if (IsReadingOrLoading() || updateCount_ > 0) return;
  if (GetAutoSize()) {
    // Created at the first measurement and kept for later ones; FillDrawCommand overwrites its
    // barcode settings each time.
    if (!measuring_) measuring_ = std::make_unique<TppDrawBarCode>(nullptr);
    // The setters told the user about the data already.
    FillDrawCommand(measuring_.get(), false);
    TppMeasuringCanvas measurer(GetPrinter(), nullptr);
    measuring_->SetDrawRect(
        TRect{0, 0, measurer.ToPixels(mmWidth_, false), measurer.ToPixels(mmHeight_, true)});
    measuring_->MeasureOnCanvas(measurer.Canvas());
    // Data that cannot be encoded has no usable symbol size, so the control keeps its present
    // bounds.
    if (measuring_->GetCodeOK()) {
      const Integer length = measuring_->GetSymbolLength();
      const Integer height = measuring_->GetSymbolHeight();
      // The symbol is measured along its own length. One 200 pixels long and 60 high gives a
      // horizontal control 200 wide and 60 tall, and a vertical one 60 wide and 200 tall. The
      // exchange is made in pixels, before each side is converted with the flag of the axis it
      // ends up on.
      const bool vertical = orientation_ == orTopToBottom || orientation_ == orBottomToTop;
      const Integer width = measurer.ToMM(static_cast<Single>(vertical ? height : length), false);
      const Integer tall = measurer.ToMM(static_cast<Single>(vertical ? length : height), true);
      SetBounds(mmLeft_, mmTop_, width, tall);
    }
  }
  DesignRepaint();
}

// ---- streams ---------------------------------------------------------------------------------

void TppCustomBarCode::DefineProperties(TFiler& aFiler) {
  TppCustomComponent::DefineProperties(aFiler);
  // Null when there is no ancestor or it is another kind of component. The two lengths are then
  // written in every case; otherwise only if they differ from the ancestor's.
  const auto* ancestor = dynamic_cast<const TppCustomBarCode*>(aFiler.Ancestor);
  // Reading sets the field directly, so neither the report's Units nor the limits of SetBarWidth
  // affect a stored width.
  aFiler.DefineProperty(
      "mmBarWidth", [this](TReader& r) { mmBarWidth_ = ppReadIntegerValue(r); },
      [this](TWriter& w) { w.WriteInteger(mmBarWidth_); },
      !ancestor || ancestor->mmBarWidth_ != mmBarWidth_);
  aFiler.DefineProperty(
      "mmWideBarRatio", [this](TReader& r) { mmWideBarRatio_ = ppReadIntegerValue(r); },
      [this](TWriter& w) { w.WriteInteger(mmWideBarRatio_); },
      !ancestor || ancestor->mmWideBarRatio_ != mmWideBarRatio_);
  // The published Data is left out of a stream when empty, and a barcode
  // read back would show its initial data instead: an empty Data is written
  // here (and read through the published property).
  if (!IsDataAware())
    aFiler.DefineProperty(
        "Data", [this](TReader& r) { SetData(r.ReadString()); }, [](TWriter& w) { w.WriteString(""); },
        data_.empty());
}

// ---- TppBarCode ------------------------------------------------------------------------------

TppBarCode::TppBarCode(TComponent* aOwner) : TppCustomBarCode(aOwner) {
  SetDefaultPropName("Data");
  SetDefaultPropEditType(peDefault);
}

std::string TppBarCode::GetDefaultPropHint() const { return ppBarCodeText(kStrBarCodeHint); }

// ---- TppDBBarCode ----------------------------------------------------------------------------

TppDBBarCode::TppDBBarCode(TComponent* aOwner) : TppCustomBarCode(aOwner) {}

std::string TppDBBarCode::GetData() const { return ppBarCodeFieldData(*this, GetDefaultData()); }

// SetData compares with the stored copy and not with GetData, so a field value that has not
// changed causes no validation or resizing.
void TppDBBarCode::RefreshData() { SetData(GetData()); }

void TppDBBarCode::SetCaption(const std::string&) { RefreshData(); }

void TppDBBarCode::SetDataField(const std::string& aValue) {
  // The new field name must be in place before the notice below, which leads to reading the field.
  TppCustomBarCode::SetDataField(aValue);
  if (IsReadingOrLoading()) return;
  // The control sends itself a data change, so choosing a field takes the same route as a refresh
  // from the pipeline and has the same designer-only condition.
  Notify(this, noDataChange);
  DesignChanged();
}

void TppDBBarCode::Notify(TppCommunicator* aCommunicator, TppNotifyOperation aOperation) {
  TppCustomBarCode::Notify(aCommunicator, aOperation);
  // Once destruction has begun, the field must no longer be read nor the control resized.
  if (ComponentState().Contains(csDestroying)) return;
  // Outside the designer nothing is copied here; filling a draw command reads the field through
  // GetData. After a removal that leaves no valid field, the refresh brings back the sample.
  if ((aOperation == noRemove || aOperation == noDataChange) && IsDesignState() && !IsPrinting()) RefreshData();
}

// ---- script bridge ---------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TraTppBarCodeRTTI, TraTppComponentRTTI, nullptr)

const TraMemberTable& TraTppBarCodeRTTI::Members() {
  using M = TppBarCode;
  // A function-local static: the table is built on the first call and shared by later ones.
  static const TraMemberTable table =
      TraMembersOf<M>()
          .Property("AddOnCode", [](M& m) { return m.GetAddOnCode(); },
                    [](M& m, const std::string& v) { m.SetAddOnCode(v); })
          .Listed()
          .Property("AutoEncode", [](M& m) { return m.GetAutoEncode(); }, [](M& m, bool v) { m.SetAutoEncode(v); })
          .Listed()
          .Property("AutoSizeFont", [](M& m) { return m.GetAutoSizeFont(); },
                    [](M& m, bool v) { m.SetAutoSizeFont(v); })
          .Listed()
          .Property("BarCodeType", [](M& m) { return m.GetBarCodeType(); },
                    [](M& m, TppBarCodeType v) { m.SetBarCodeType(v); })
          .TypeName("TppBarCodeType")
          .Listed()
          .Property("BarColor", [](M& m) { return m.GetBarColor(); }, [](M& m, TColor v) { m.SetBarColor(v); })
          .Kind(rkEnum)
          .TypeName("TColor")
          .Listed()
          .Property("BarWidth", [](M& m) { return m.GetBarWidth(); }, [](M& m, Single v) { m.SetBarWidth(v); })
          .Listed()
          .Property("BearerBars", [](M& m) { return m.GetBearerBars(); }, [](M& m, bool v) { m.SetBearerBars(v); })
          .Listed()
          .Property("CalcCheckDigit", [](M& m) { return m.GetCalcCheckDigit(); },
                    [](M& m, bool v) { m.SetCalcCheckDigit(v); })
          .Listed()
          .Property("Data", [](M& m) { return m.GetData(); }, [](M& m, const std::string& v) { m.SetData(v); })
          .Listed()
          // Described here; read and written through the published property.
          .Property("Orientation", [](M& m) { return m.GetOrientation(); })
          .TypeName("TppBarCodeOrientation")
          .InheritedWrite()
          .Listed()
          .Property("PrintHumanReadable", [](M& m) { return m.GetPrintHumanReadable(); },
                    [](M& m, bool v) { m.SetPrintHumanReadable(v); })
          .Listed()
          .Property("WideBarRatio", [](M& m) { return m.GetWideBarRatio(); },
                    [](M& m, Single v) { m.SetWideBarRatio(v); })
          .Listed()
          .Table();
  return table;
}

// ---- registrations ---------------------------------------------------------------------------

namespace {
// Palette places and hint strings of the barcodes.
constexpr Integer kBarCodePalettePosition = 8;
constexpr Integer kDBBarCodePalettePosition = 5;
constexpr Integer kBarCodeHint = 460;
constexpr Integer kDBBarCodeHint = 461;

// The constructor of the global object below does the registering during static initialization,
// before main in a normally linked program.
struct TppBarCodeRegistration {
  TppBarCodeRegistration() {
    // The palette registry also registers the classes for streaming.
    ppRegisterComponent(TppBarCode::StaticClass(), "Standard Components", kBarCodePalettePosition, kBarCodeHint,
                        "", 0);
    ppRegisterComponent(TppDBBarCode::StaticClass(), "Data Components", kDBBarCodePalettePosition,
                        kDBBarCodeHint, "", 0);
  }
  ~TppBarCodeRegistration() {
    // Without an installed hook there is nothing to call at program end, so the step is skipped.
    // The classes are taken out in the reverse of the order they were added.
    if (ppGetUnRegisterComponentHook()) {
      ppUnRegisterComponent(TppDBBarCode::StaticClass());
      ppUnRegisterComponent(TppBarCode::StaticClass());
    }
  }
} gBarCodeRegistration;
const TraRegistration<TraTppBarCodeRTTI> gBarCodeRTTIRegistration;
}  // namespace

// Calling this does not register the two controls a second time, since that is the work of the
// global object's constructor.
void ppBarCodeStartup() {
  // Naming the registrations keeps this unit, and the draw command's unit
  // it uses, in the program; the 2D barcodes' unit likewise.
  (void)&gBarCodeRegistration;
  (void)TppDrawBarCode::StaticClass();
  ppBarCode2DStartup();
}
