#pragma once
// The process-wide format settings: separators, currency and date/time
// formats, month and day names. Every conversion reads the global record
// unless it is handed one of its own. The defaults are English; at start the
// application reads the user's locale into the record, and reads it again when
// the system reports a locale change.
//
// Any thread may read the global record while the main thread reads the
// locale again, so a published record is never changed: a change builds a new
// record and swaps it in at once, and a reader holds a snapshot that stays
// whole and alive for as long as it keeps it.
#include <array>
#include <functional>
#include <memory>
#include <string>

struct TFormatSettings {
  std::string CurrencyString = "$";
  int CurrencyFormat = 0;   // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
  int NegCurrFormat = 0;    // 0 "($1)" .. 15 "(1 $)", as the Windows locale numbers them
  std::string ThousandSeparator = ",";
  std::string DecimalSeparator = ".";
  int CurrencyDecimals = 2;
  std::string DateSeparator = "/";
  std::string TimeSeparator = ":";
  std::string ListSeparator = ",";
  std::string ShortDateFormat = "m/d/yyyy";
  std::string LongDateFormat = "dddd, mmmm d, yyyy";
  std::string TimeAMString = "AM";
  std::string TimePMString = "PM";
  std::string ShortTimeFormat = "h:mm AMPM";
  std::string LongTimeFormat = "h:mm:ss AMPM";
  std::array<std::string, 12> ShortMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::array<std::string, 12> LongMonthNames{"January", "February", "March",     "April",
                                             "May",     "June",     "July",      "August",
                                             "September", "October", "November", "December"};
  std::array<std::string, 7> ShortDayNames{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  std::array<std::string, 7> LongDayNames{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                          "Thursday", "Friday", "Saturday"};
  int TwoDigitYearCenturyWindow = 50;

  // The English defaults, independent of the user's locale.
  static TFormatSettings English() { return TFormatSettings{}; }
};

// A snapshot of the global record: immutable, valid while it is held.
using TFormatSettingsSnapshot = std::shared_ptr<const TFormatSettings>;

// The global record in force now. Conversions take it as a default argument
// (`*FormatSettings()`), which holds the snapshot until the call returns; code
// that reads several fields, or keeps a reference, holds the snapshot itself.
TFormatSettingsSnapshot FormatSettings();
// Publishes `settings` as the global record.
void SetFormatSettings(TFormatSettings settings);
// Publishes a copy of the global record as `change` alters it. Concurrent
// changes apply one after the other, so none is lost.
void ChangeFormatSettings(const std::function<void(TFormatSettings&)>& change);

// Reads separators, currency, date and time formats and names from the
// user's locale, in the script its name chooses (Latin for "sr_RS@latin",
// Cyrillic for "sr_RS"), and publishes them as the global record (English
// names where the locale gives none). Called at start and again when the
// system's locale changes.
void GetLocaleFormatSettings();
// Fills `settings` from the user's locale without touching the global record.
void GetLocaleFormatSettings(TFormatSettings& settings);

// The name of the user's locale for one category ("de_AT.UTF-8"), read from
// the environment on every call: LC_ALL, then the category ("LC_PAPER"),
// then LANG; empty when none of them is set.
std::string UserLocaleName(const char* category);
