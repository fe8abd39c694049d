#pragma once
// The process-wide format settings: separators, currency and date/time
// formats, month and day names. Every conversion reads the global record
// unless it is handed one of its own. The defaults are English; at start the
// application reads the user's locale into the record, and reads it again when
// the system reports a locale change.
#include <array>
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

// The global record that conversions use by default.
TFormatSettings& FormatSettings();

// Reads separators, currency, date and time formats and names from the
// user's locale into the global record (English names where the locale gives
// none). Called at start and again when the system's locale changes.
void GetLocaleFormatSettings();
// Fills `settings` from the user's locale without touching the global record.
void GetLocaleFormatSettings(TFormatSettings& settings);
