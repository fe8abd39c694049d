#pragma once
// Date and time routines over TDateTime: whole days since 1899-12-30, the
// time of day as the fraction. A negative value counts days before
// 1899-12-30 while its fraction still counts forward as the time of day, so
// -1.25 is 1899-12-29 06:00. Years 1..9999.
#include <string>
#include <string_view>

#include "platform/core/FormatSettings.h"
#include "platform/core/Types.h"

bool IsLeapYear(Word year);

// Invalid parts (year outside 1..9999, month outside 1..12, day outside the
// month) make the Try forms return false and the others raise EConvertError
// "Invalid argument to date encode".
bool TryEncodeDate(Word year, Word month, Word day, TDateTime& date);
TDateTime EncodeDate(Word year, Word month, Word day);
// hour < 24, min < 60, sec < 60, msec < 1000, else EConvertError
// "Invalid argument to time encode".
bool TryEncodeTime(Word hour, Word min, Word sec, Word msec, TDateTime& time);
TDateTime EncodeTime(Word hour, Word min, Word sec, Word msec);

// The value is rounded to the nearest millisecond first, so a time a hair
// before midnight becomes midnight of the next day. A value outside
// 0001-01-01 .. 9999-12-31 (or not a number) decodes to all zeros.
void DecodeDate(TDateTime dt, Word& year, Word& month, Word& day);
void DecodeTime(TDateTime dt, Word& hour, Word& min, Word& sec, Word& msec);
// As DecodeDate, also giving the day of the week (1 = Sunday .. 7 = Saturday,
// 0 when out of range); returns whether the year is a leap year.
bool DecodeDateFully(TDateTime dt, Word& year, Word& month, Word& day, Word& dow);
// 1 = Sunday .. 7 = Saturday; 0 for a value out of range.
Word DayOfWeek(TDateTime dt);

// The local date and time, the local date alone, the local time alone.
TDateTime Now();
TDateTime Date();
TDateTime Time();

// Moves the date by whole months, keeping the time of day; a day beyond the
// end of the target month becomes its last day. Raises EConvertError
// "Invalid argument to date encode" when the result leaves years 1..9999.
TDateTime IncMonth(TDateTime dt, Integer numberOfMonths = 1);

// Formats with the specifiers c d dd ddd dddd ddddd dddddd e ee g gg m mm mmm
// mmmm yy yyyy h hh n nn s ss z zzz t tt am/pm a/p ampm / : and 'quoted' or
// "quoted" literals; everything else is copied. An empty format means "c".
std::string FormatDateTime(std::string_view format, TDateTime dt,
                           const TFormatSettings& fs = *FormatSettings());
// Short date, then a blank and the long time unless the time is midnight.
std::string DateTimeToStr(TDateTime dt, const TFormatSettings& fs = *FormatSettings());
std::string DateToStr(TDateTime dt, const TFormatSettings& fs = *FormatSettings());
std::string TimeToStr(TDateTime dt, const TFormatSettings& fs = *FormatSettings());

// Parse a date ("number sep number [sep number]" in the order the short date
// format gives), a time ("h[:n[:s[.z]]]" with an optional AM/PM before or
// after), or a date optionally followed by a time. Blanks around the parts
// are allowed. Two-digit years fall in the window of TwoDigitYearCenturyWindow
// years before the current year; a date of two parts takes the current year.
// Bad text makes the Try forms return false and the others raise
// EConvertError "'%s' is not a valid date" / "... time" / "... date and time".
bool TryStrToDate(std::string_view s, TDateTime& value,
                  const TFormatSettings& fs = *FormatSettings());
bool TryStrToTime(std::string_view s, TDateTime& value,
                  const TFormatSettings& fs = *FormatSettings());
bool TryStrToDateTime(std::string_view s, TDateTime& value,
                      const TFormatSettings& fs = *FormatSettings());
TDateTime StrToDate(std::string_view s, const TFormatSettings& fs = *FormatSettings());
TDateTime StrToTime(std::string_view s, const TFormatSettings& fs = *FormatSettings());
TDateTime StrToDateTime(std::string_view s, const TFormatSettings& fs = *FormatSettings());
