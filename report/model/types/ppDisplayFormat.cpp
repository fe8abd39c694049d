/*
 * Offers ready-made display formats for a data type and turns a value into report text with such a
 * format. Both entry points choose by data type: one fills a list from the constant tables below,
 * the other picks the matching formatter and falls back to a default presentation when the format
 * is empty. Number types take a shared path through IsNumberType and FormatNumber. No state is
 * kept between calls, and a format need not come from the tables.
 */
#include "report/model/types/ppDisplayFormat.h"

#include <algorithm>

#include "platform/core/Conversions.h"
#include "platform/core/DateTime.h"
#include "platform/core/EditMask.h"
#include "report/model/types/ppUtils.h"

namespace {

struct Sample {
  const char* sample;
  const char* format;
};

// The text before the first semicolon stands for true, the rest for false. "OK;" therefore shows
// nothing for false, and ";Not OK" nothing for true, which is why its sample is empty.
const Sample kBooleanFormats[] = {
    {"Yes", "Yes;No"}, {"Y", "Y;N"},       {"True", "True;False"}, {"T", "T;F"},
    {"OK", "OK;"},     {"Done", "Done;"}, {"", ";Not OK"},        {"", ";Not Done"},
};

// The two samples with a trailing blank are kept as they are.
const Sample kDateFormats[] = {
    {"3/4/95", "m/d/yy"},           {"03/04/95", "mm/dd/yy"},  {"03/04/1995", "mm/dd/yyyy"},
    {"4-Mar-95 ", "d-mmm-yy"},      {"04-Mar-95 ", "dd-mmm-yy"}, {"March 4, 1995", "mmmm d, yyyy"},
    {"3/4", "m/d"},                 {"Mar-95", "mmm-yy"},      {"March-95", "mmmm-yy"},
};

// Minutes are written nn, since m is the month in the date formats.
const Sample kTimeFormats[] = {
    {"1:30 PM", "h:nn AM/PM"},
    {"13:30", "h:nn"},
    {"1:30:55 PM", "h:nn:ss AM/PM"},
    {"13:30:55", "h:nn:ss"},
};

const Sample kDateTimeFormats[] = {
    {"3/4/95 1:30:55 PM", "m/d/yy h:nn:ss AM/PM"},
    {"3/4/95 13:30:55", "m/d/yy h:nn:ss"},
};

// Entries with a "$" take the currency branch of FormatNumber; the others are handed on as whole
// patterns.
const Sample kNumberFormats[] = {
    {"-1,234", "#,0;-#,0"},
    {"-1,234.40", "#,0.00;-#,0.00"},
    {"(1,234.40)", "#,0.00;(#,0.00)"},
    {"($1,234.40)", "$#,0.00;($#,0.00)"},
    {"-$1,234.40", "$#,0.00;-$#,0.00"},
    {"-$1,234", "$#,0;-$#,0"},
    {"($1,234)", "$#,0;($#,0)"},
    {"-1234.4 %", "0 %"},
    {"-1234.40 %", "0.00 %"},
};

// Edit masks: the value without literals, blank for missing characters.
const Sample kStringFormats[] = {
    {"Phone", "!\\(999\\)\\ 000\\-0000;0; "},
    {"Extension", "!99999;0; "},
    {"Social Security", "000\\-00\\-0000;0; "},
    {"Short Zip Code", "00000;0; "},
    {"Long Zip Code", "00000\\-9999;0; "},
    {"Date", "!99/99/00;0; "},
    {"Long Time", "!90:00:00\\ >LL;0; "},
    {"Short Time", "!90:00;0; "},
};

template <size_t N>
void AddFormats(TStrings* aList, const Sample (&aFormats)[N]) {
  // Each entry is sample, character 1, format, so a reader of the list must split at that
  // character. An empty sample gives an entry that begins with it.
  for (const Sample& s : aFormats) aList->Add(std::string(s.sample) + '\x01' + s.format);
}

// Decides both whether the number formats are offered and whether FormatValue formats the value as
// a number, so the two stay in step.
bool IsNumberType(TppDataType aDataType) {
  switch (aDataType) {
    case dtInteger: case dtSingle: case dtDouble: case dtExtended: case dtCurrency: case dtLongint:
    case dtLargeInt:
      return true;
    default:
      return false;
  }
}

std::string FormatNumber(const std::string& aFormat, TppDataType aDataType, const Variant& aValue,
                         const TFormatSettings& fs) {
  // A "$" anywhere selects currency output from the format settings. Only the count of decimals is
  // taken from aFormat, not its symbol, grouping or negative section.
  if (aFormat.find('$') != std::string::npos) {
    // Currency format; the decimals are the characters after the "." of the
    // positive section.
    const std::string positive = aFormat.substr(0, aFormat.find(';'));
    const size_t point = positive.find('.');
    // "$#,0.00;($#,0.00)" has the positive section "$#,0.00": 7 characters with the point at index
    // 4, so 7 - 4 - 1 = 2 decimals. "$#,0" has no point and gives 0.
    const size_t decimals = point == std::string::npos ? 0 : positive.size() - point - 1;
    // The cap of 18 is applied before the cast, so a very long section cannot overflow the int.
    return FloatToStrF(aValue.AsExtended(), ffCurrency, 15, static_cast<int>(std::min<size_t>(decimals, 18)), fs);
  }
  if (!aFormat.empty()) {
    if (aDataType == dtCurrency) return FormatCurr(aFormat, aValue.AsCurrency(), fs);
    return FormatFloat(aFormat, aValue.AsExtended(), fs);
  }
  if (aDataType == dtCurrency) return CurrToStrF(aValue.AsCurrency(), ffCurrency, fs.CurrencyDecimals, fs);
  return FloatToStrF(aValue.AsExtended(), ffGeneral, 15, 0, fs);
}


}  // namespace

void TppDisplayFormat::GetDisplayFormats(TppDataType aDataType, TStrings* aList) {
  if (!aList) return;
  TStringsUpdate update(*aList);
  // Cleared before the type is looked at, so a type without formats leaves the list empty rather
  // than with old entries.
  aList->Clear();
  switch (aDataType) {
    case dtBoolean: AddFormats(aList, kBooleanFormats); break;
    case dtDate: AddFormats(aList, kDateFormats); break;
    case dtTime: AddFormats(aList, kTimeFormats); break;
    case dtDateTime:
      // The combined formats come first, then the date-only ones.
      AddFormats(aList, kDateTimeFormats);
      AddFormats(aList, kDateFormats);
      break;
    case dtString: AddFormats(aList, kStringFormats); break;
    default:
      if (IsNumberType(aDataType)) AddFormats(aList, kNumberFormats);
      break;
  }
}

std::string TppDisplayFormat::FormatValue(const std::string& aDisplayFormat, TppDataType aDataType,
                                          const Variant& aValue) {
  // Null gives empty text for every type, before any conversion is tried.
  if (VarIsNull(aValue)) return {};
  const TFormatSettingsSnapshot fs = FormatSettings();
  switch (aDataType) {
    case dtBoolean: {
      // A value that is not really a Boolean is shown as its plain text, whatever the format says.
      if (aDisplayFormat.empty() || VarType(aValue) != varBoolean) return VarToStr(aValue);
      const size_t semicolon = aDisplayFormat.find(';');
      if (aValue.AsBoolean()) return aDisplayFormat.substr(0, semicolon);
      // With "Yes;No", false yields "No"; a format without a semicolon shows its whole text for
      // true and nothing for false.
      return semicolon == std::string::npos ? std::string() : aDisplayFormat.substr(semicolon + 1);
    }
    case dtDate:
      return FormatDateTime(aDisplayFormat.empty() ? fs->ShortDateFormat : aDisplayFormat,
                            aValue.AsDateTime(), *fs);
    case dtTime:
      return FormatDateTime(aDisplayFormat.empty() ? fs->LongTimeFormat : aDisplayFormat,
                            aValue.AsDateTime(), *fs);
    case dtDateTime:
      return FormatDateTime(aDisplayFormat.empty() ? std::string("c") : aDisplayFormat,
                            aValue.AsDateTime(), *fs);
    case dtChar: case dtString: case dtMemo: case dtGUID: {
      const std::string text = VarToStr(aValue);
      if (aDisplayFormat.empty()) return text;
      // A value the mask has no room for (or a character a position does not
      // take) shows as it is: one odd value must not stop the whole report.
      // A malformed mask is the layout's fault and still raises.
      try {
        // With the "Phone" mask, "5551234567" becomes "(555) 123-4567".
        return FormatMaskText(aDisplayFormat, text, *fs);
      } catch (const EEditMaskMismatch&) {
        return text;
      }
    }
    default:
      if (IsNumberType(aDataType)) return FormatNumber(aDisplayFormat, aDataType, aValue, *fs);
      // A type with no formatter here prints as empty text, even when the value is not null.
      return {};
  }
}
