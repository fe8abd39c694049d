#pragma once
// TppDisplayFormat: formats field and variable values of a TppDataType with
// a display-format text, and lists the built-in display formats of each data
// type. ppFormatValue (ppUtils.h) formats through it.
#include <string>

#include "platform/core/Variant.h"
#include "platform/rtti/StringLists.h"
#include "report/model/types/ppTypes.h"

class TppDisplayFormat {
 public:
  TppDisplayFormat() = delete;

  // Empties aList (nothing at all for nullptr) and adds the built-in formats
  // of aDataType as lines "sample" + character 1 + "format"; types without
  // formats leave the list empty.
  static void GetDisplayFormats(TppDataType aDataType, TStrings* aList);

  // aValue as text, formatted by aDisplayFormat for aDataType:
  // - Null: empty;
  // - dtBoolean: a Boolean value with a format "true text;false text" picks
  //   its text (no ";": the false text is empty); otherwise the value's text;
  // - dtDate, dtTime, dtDateTime: date and time formatting with the format,
  //   or the short date format, the long time format, "c" when it is empty;
  // - numbers: a format with "$" gives the currency format with as many
  //   decimals as its positive section has characters after the "."; another
  //   format the pattern formatting (currency formatting for dtCurrency); no
  //   format the general format with 15 digits (dtCurrency: the currency
  //   format with the currency decimals of the format settings);
  // - dtChar, dtString, dtMemo, dtGUID: the value's text, through the format
  //   as an edit mask when there is one (a text that does not fit the mask
  //   stays as it is);
  // - every other type: empty.
  // A value that does not convert to the type, or a malformed edit mask,
  // raises the conversion's error (EConvertError, EVariantError).
  static std::string FormatValue(const std::string& aDisplayFormat, TppDataType aDataType,
                                 const Variant& aValue);
};
