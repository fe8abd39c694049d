/*
 * Checks date-time values held as a count of days from 1899-12-30, with the time of day as the
 * fraction. Most tests walk a table of cases, and many expected values come from At, which adds
 * EncodeDate and EncodeTime; the encode tests pin those two to literal serials and decoded fields,
 * so the format and parse tests rest on them. Format settings are nearly always passed in
 * explicitly, which keeps results independent of the machine's locale. Failures are checked both
 * through the Try functions and through the exact exception text.
 */
#include "platform/core/DateTime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>
#include <limits>
#include <string>

#include "platform/core/Exceptions.h"

namespace {

struct Ymd {
  Word y, m, d;
};

TFormatSettings English() { return TFormatSettings::English(); }

// A day-month-year record with other separators, names and time formats.
TFormatSettings German() {
  // Only the March and Saturday names are replaced, at zero-based month index 2 and day index 6.
  // Name checks with this record therefore need a date such as 1995-03-04, a Saturday in March.
  TFormatSettings fs;
  fs.DateSeparator = ".";
  fs.TimeSeparator = ":";
  fs.ShortDateFormat = "dd/mm/yyyy";
  fs.LongDateFormat = "dddd, d. mmmm yyyy";
  fs.ShortTimeFormat = "hh:nn";
  fs.LongTimeFormat = "hh:nn:ss";
  fs.TimeAMString = "vorm.";
  fs.TimePMString = "nachm.";
  fs.ShortMonthNames[2] = "Mrz";
  fs.LongMonthNames[2] = "M\xC3\xA4rz";
  fs.ShortDayNames[6] = "Sa";
  fs.LongDayNames[6] = "Samstag";
  return fs;
}

int ThisYear() {
  const std::time_t t = std::time(nullptr);
  std::tm lt{};
  localtime_r(&t, &lt);
  return lt.tm_year + 1900;
}

// Gives the right value with a time only from 1899-12-30 on, because the time is added. At(1899,
// 12, 29, 6) would yield -1 + 0.25 = -0.75, which reads as 18:00 on 1899-12-30; tables write such
// values directly, as -1.25.
TDateTime At(Word y, Word m, Word d, Word h = 0, Word n = 0, Word s = 0, Word ms = 0) {
  return EncodeDate(y, m, d) + EncodeTime(h, n, s, ms);
}

// Passes only if f throws EConvertError with exactly this message. An exception of another type is
// not caught here and ends the calling test as a failure.
template <typename F>
void ExpectConvertError(F f, const std::string& message) {
  try {
    f();
    ADD_FAILURE() << "no exception, expected: " << message;
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), message);
  }
}

}  // namespace

TEST(DateTimeEncode, DatesRoundTripWithSerialAndWeekday) {
  struct Case {
    Ymd date;
    double serial;
    Word dow;
  };
  // Weekdays run from 1 for Sunday to 7 for Saturday. Serial 0 is a Saturday, so multiples of 7
  // give 7: 34762 = 7 * 4966. From 1900-01-01 (2) to 1900-03-01 (61) is 31 + 28 days, as 1900 has
  // no February 29.
  const Case cases[] = {
      {{1899, 12, 30}, 0, 7},       {{1899, 12, 29}, -1, 6},      {{1900, 1, 1}, 2, 2},
      {{1900, 3, 1}, 61, 5},        {{1995, 3, 4}, 34762, 7},     {{2000, 2, 29}, 36585, 3},
      {{2024, 2, 29}, 45351, 5},    {{1600, 2, 29}, -109512, 3},  {{1, 1, 1}, -693593, 2},
      {{9999, 12, 31}, 2958465, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.serial);
    EXPECT_EQ(EncodeDate(c.date.y, c.date.m, c.date.d), c.serial);
    Word y, m, d, dow;
    DecodeDateFully(c.serial, y, m, d, dow);
    EXPECT_EQ(y, c.date.y);
    EXPECT_EQ(m, c.date.m);
    EXPECT_EQ(d, c.date.d);
    EXPECT_EQ(dow, c.dow);
    // 18:00 on that day; before 1899-12-30 the time is subtracted.
    EXPECT_EQ(DayOfWeek(c.serial < 0 ? c.serial - 0.75 : c.serial + 0.75), c.dow);
  }
}

TEST(DateTimeEncode, InvalidDatesAndTimesAreRejected) {
  const Ymd badDates[] = {{2023, 2, 29}, {1900, 2, 29}, {0, 1, 1},  {10000, 1, 1},
                          {2000, 13, 1}, {2000, 0, 1},  {2000, 1, 0}, {2000, 4, 31}};
  for (const Ymd& b : badDates) {
    // The odd start value shows that a failed TryEncodeDate leaves its output untouched.
    TDateTime v = 123;
    EXPECT_FALSE(TryEncodeDate(b.y, b.m, b.d, v));
    EXPECT_EQ(v, 123);
    ExpectConvertError([&] { EncodeDate(b.y, b.m, b.d); }, "Invalid argument to date encode");
  }
  // Each row puts one field just past its largest valid value and keeps the others at zero, so
  // every limit is tested alone.
  const Word badTimes[][4] = {{24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000}};
  for (const auto& t : badTimes) {
    TDateTime v;
    EXPECT_FALSE(TryEncodeTime(t[0], t[1], t[2], t[3], v));
    ExpectConvertError([&] { EncodeTime(t[0], t[1], t[2], t[3]); },
                       "Invalid argument to time encode");
  }
  for (Word y : {1600, 2000, 2024}) EXPECT_TRUE(IsLeapYear(y)) << y;
  for (Word y : {1700, 1900, 2023}) EXPECT_FALSE(IsLeapYear(y)) << y;
}

TEST(DateTimeEncode, TimesAndNegativeValuesDecode) {
  struct Case {
    TDateTime value;
    Ymd date;
    Word h, n, s, ms;
  };
  // For -1.25 the whole part -1 picks the date and the size of the fraction, 0.25, gives 06:00. In
  // the rounding case 1e-10 of a day is about 0.009 ms, less than half a millisecond, so the time
  // becomes 00:00 and the date must move on with it.
  const Case cases[] = {
      {EncodeTime(23, 59, 59, 999), {1899, 12, 30}, 23, 59, 59, 999},
      {At(2024, 2, 29, 13, 30, 55, 5), {2024, 2, 29}, 13, 30, 55, 5},
      {-1.25, {1899, 12, 29}, 6, 0, 0, 0},    // time counts forward from the date
      {-0.5, {1899, 12, 30}, 12, 0, 0, 0},
      {1.0 - 1e-10, {1899, 12, 31}, 0, 0, 0, 0},  // rounds to the next midnight
      {At(9999, 12, 31, 23, 59, 59, 999), {9999, 12, 31}, 23, 59, 59, 999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Word y, m, d, h, n, s, ms;
    // Date and time are decoded by separate calls, so both have to round the same way; otherwise a
    // value just before midnight would show the old date with time zero.
    DecodeDate(c.value, y, m, d);
    DecodeTime(c.value, h, n, s, ms);
    // The parentheses around each array keep the commas inside the braces from being taken as
    // macro argument separators.
    EXPECT_EQ((std::array<Word, 7>{y, m, d, h, n, s, ms}),
              (std::array<Word, 7>{c.date.y, c.date.m, c.date.d, c.h, c.n, c.s, c.ms}));
  }
}

TEST(DateTimeEncode, OutOfRangeValuesDecodeToZero) {
  // The first two values lie one day outside the valid range, whose ends are -693593 (0001-01-01)
  // and 2958465 (9999-12-31).
  for (double v : {-693594.0, 2958466.0, 1e300, -1e300, std::numeric_limits<double>::quiet_NaN(),
                   std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(v);
    // Starting at 1 proves that the decoders write zeros on failure instead of leaving the
    // variables alone.
    Word y = 1, m = 1, d = 1, dow = 1, h = 1, n = 1, s = 1, ms = 1;
    EXPECT_FALSE(DecodeDateFully(v, y, m, d, dow));
    DecodeTime(v, h, n, s, ms);
    EXPECT_EQ(y + m + d + dow + h + n + s + ms, 0);
    // Day and month names come out empty for a zero date, which leaves the two leading blanks; the
    // numeric fields still print as 0 and 0000.
    EXPECT_EQ(FormatDateTime("dddd mmmm d yyyy", v), "  0 0000");
    EXPECT_THROW(IncMonth(v), EConvertError);
  }
}

TEST(DateTimeEncode, IncMonthClampsDayAndKeepsTime) {
  struct Case {
    TDateTime from;
    int months;
    TDateTime to;
  };
  // Month overflow carries into the year: November 2024 plus 14 is month 25, so January 2026. For
  // -1.25 less one month, the date 1899-11-29 is serial -31 and its 06:00 is subtracted, giving
  // -31.25.
  const Case cases[] = {
      {At(2024, 1, 31, 10, 30), 1, At(2024, 2, 29, 10, 30)},
      {At(2023, 1, 31), 1, At(2023, 2, 28)},
      {At(2024, 3, 15), -3, At(2023, 12, 15)},
      {At(2024, 11, 30), 14, At(2026, 1, 30)},
      {At(1900, 1, 10), -1, At(1899, 12, 10)},
      {-1.25, 0, -1.25},  // negative value keeps its time of day
      {-1.25, -1, EncodeDate(1899, 11, 29) - 0.25},
      {At(9999, 11, 30), 1, At(9999, 12, 30)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.months);
    EXPECT_DOUBLE_EQ(IncMonth(c.from, c.months), c.to);
  }
  EXPECT_THROW(IncMonth(At(9999, 12, 1), 1), EConvertError);
  EXPECT_THROW(IncMonth(At(1, 1, 1), -1), EConvertError);
  // The smallest Integer has no positive counterpart, so a month count this extreme must end in
  // the error and not in wrapped arithmetic.
  EXPECT_THROW(IncMonth(At(2000, 1, 1), std::numeric_limits<Integer>::min()), EConvertError);
}

TEST(DateTimeFormat, SpecifiersWithEnglishSettings) {
  const TDateTime d1995 = At(1995, 3, 4);
  const TDateTime pm = At(1995, 3, 4, 13, 30, 55, 5);
  // Seven minutes past midnight covers hour 0, which the 12-hour clock writes as 12 and the
  // 24-hour clock as 0.
  const TDateTime am = At(2005, 11, 20, 0, 7, 3, 250);
  struct Case {
    const char* format;
    TDateTime value;
    const char* expected;
  };
  // "c" writes the date alone when the time is midnight, and an empty format acts like "c". Quoted
  // am/pm is plain text and leaves the 24-hour clock on, and a quote that is never closed runs to
  // the end of the format.
  const Case cases[] = {
      {"d-mmm-yyyy", At(2026, 3, 5), "5-Mar-2026"},
      {"D-MMM-YYYY", At(2026, 3, 5), "5-Mar-2026"},
      {"m/d/yy", d1995, "3/4/95"},
      {"mmmm d, yyyy", d1995, "March 4, 1995"},
      {"dd.mm.y yyy ddd dddd mmmmm", d1995, "04.03.95 1995 Sat Saturday March"},
      {"h:nn AM/PM", pm, "1:30 PM"},
      {"h:nn:ss", pm, "13:30:55"},
      {"hh:mm:ss.zzz z", pm, "13:30:55.005 5"},
      {"hh:mm mm", pm, "13:30 03"},  // m right after h is minutes, later m is month
      {"h am/pm|h a/p|h A/P|h ampm|h Am/pM", pm, "1 pm|1 p|1 P|1 PM|1 pM"},
      {"h:nn am/pm|hh AMPM|h", am, "12:07 am|12 AM|12"},  // stays on the 12-hour clock
      {"h:n", am, "0:7"},
      {"am/pm h", pm, "pm 1"},  // an earlier am/pm also switches the clock
      {"h 'am/pm' x", pm, "13 am/pm x"},
      {"ddddd|dddddd", pm, "3/4/1995|Saturday, March 4, 1995"},
      {"t|tt", pm, "1:30 PM|1:30:55 PM"},
      {"c", d1995, "3/4/1995"},
      {"c", pm, "3/4/1995 1:30:55 PM"},
      {"", pm, "3/4/1995 1:30:55 PM"},
      {"'dd' \"mm\" dd", d1995, "dd mm 04"},
      {"yyyy 'unterminated", d1995, "1995 unterminated"},
      {"e|ee|eee|gg", am, "5|05|2005|"},
      {"yyyy-mm-dd hh:nn", -1.25, "1899-12-29 06:00"},
      {"x a b # \xC3\xA9", d1995, "x a b # \xC3\xA9"},
  };
  const TFormatSettings fs = English();
  for (const Case& c : cases) {
    EXPECT_EQ(FormatDateTime(c.format, c.value, fs), c.expected) << c.format;
  }
  EXPECT_EQ(DateTimeToStr(pm, fs), "3/4/1995 1:30:55 PM");
  EXPECT_EQ(DateTimeToStr(d1995, fs), "3/4/1995");
  EXPECT_EQ(DateToStr(pm, fs), "3/4/1995");
  EXPECT_EQ(TimeToStr(pm, fs), "1:30:55 PM");
}

TEST(DateTimeFormat, OtherSettingsRecord) {
  const TFormatSettings fs = German();
  const TDateTime v = At(1995, 3, 4, 9, 5, 7);
  struct Case {
    const char* format;
    const char* expected;
  };
  // In a format, "/" and ":" stand for the separators of the settings, so "yyyy/mm/dd" comes out
  // with dots here. "ampm" takes its text from TimeAMString.
  const Case cases[] = {
      {"c", "04.03.1995 09:05:07"},
      {"dddddd", "Samstag, 4. M\xC3\xA4rz 1995"},
      {"ddd mmm t", "Sa Mrz 09:05"},
      {"yyyy/mm/dd hh:nn", "1995.03.04 09:05"},
      {"h ampm", "9 vorm."},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatDateTime(c.format, v, fs), c.expected) << c.format;
  EXPECT_EQ(DateToStr(v, fs), "04.03.1995");
  EXPECT_EQ(TimeToStr(v, fs), "09:05:07");

  // Empty separators write nothing at all; there is no fallback to a default character.
  TFormatSettings empty = fs;
  empty.DateSeparator.clear();
  empty.TimeSeparator.clear();
  EXPECT_EQ(FormatDateTime("yyyy/mm/dd hh:nn", v, empty), "19950304 0905");
}

TEST(DateTimeFormat, SelfReferringSettingsStopAtNestingLimit) {
  TFormatSettings fs;
  fs.ShortDateFormat = "<d ddddd>";
  fs.LongDateFormat = "{dddddd}";
  fs.ShortTimeFormat = "(t)";
  fs.LongTimeFormat = "[tt c h]";
  const TDateTime v = At(1995, 3, 4, 13, 0);
  // The named formats expand one level deep; references inside them write nothing.
  EXPECT_EQ(FormatDateTime("ddddd", v, fs), "<4 >");
  // Of the three blanks before 13, two stand in LongTimeFormat itself and the third comes from the
  // nested "c", whose date and time parts are both empty.
  EXPECT_EQ(FormatDateTime("dddddd|t|tt", v, fs), "{}|()|[   13]");
  EXPECT_EQ(FormatDateTime("c", v, fs), "<4 > [   13]");
  EXPECT_EQ(DateTimeToStr(v, fs), "<4 > [   13]");
}

TEST(DateTimeParse, DatesInEachOrder) {
  TFormatSettings dmy = German();
  TFormatSettings ymd;
  ymd.ShortDateFormat = "yyyy-mm-dd";
  ymd.DateSeparator = "-";
  TFormatSettings blank;
  blank.DateSeparator = " ";
  const int year = ThisYear();
  struct Case {
    const TFormatSettings* fs;
    const char* text;
    TDateTime expected;
  };
  const TFormatSettings en = English();
  // Field order follows ShortDateFormat, and a missing year means the current one. A year written
  // with four digits is taken literally, so 0095 is the year 95 and not 1995. One separator after
  // a complete date is accepted.
  const Case cases[] = {
      {&en, "3/4/1995", At(1995, 3, 4)},
      {&en, "  03 / 04 / 1995 ", At(1995, 3, 4)},
      {&en, "3/4/1995/", At(1995, 3, 4)},
      {&en, "12/29/1899", -1},
      {&en, "12/31/9999", 2958465},
      {&en, "2/29/2024", At(2024, 2, 29)},
      {&en, "3/4", At(static_cast<Word>(year), 3, 4)},
      {&en, "3/4/0095", At(95, 3, 4)},
      {&dmy, "4.3.1995", At(1995, 3, 4)},
      {&dmy, "4.3", At(static_cast<Word>(year), 3, 4)},
      {&ymd, "1995-03-04", At(1995, 3, 4)},
      {&blank, "3 4 1995", At(1995, 3, 4)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StrToDate(c.text, *c.fs), c.expected) << c.text;
    TDateTime v = 0;
    EXPECT_TRUE(TryStrToDate(c.text, v, *c.fs)) << c.text;
  }
}

TEST(DateTimeParse, TwoDigitYearsFollowTheCenturyWindow) {
  const int year = ThisYear();
  TFormatSettings fs;
  for (int window : {0, 50, 10}) {
    fs.TwoDigitYearCenturyWindow = window;
    // The window starts at base and spans 100 years. If the year were 2026 with window 50, base
    // would be 1976: 95 stays 1995, while 30 gives 1930, lies before base and moves to 2030.
    // Window 0 means the current century with no shift.
    const int base = year - window;
    for (int yy : {0, 30, 95, 99}) {
      int expected = base / 100 * 100 + yy;
      if (window > 0 && expected < base) expected += 100;
      // Zero becomes the single digit "0", so one-digit years are put through the same window
      // rule.
      const std::string text = "3/4/" + std::to_string(yy);
      EXPECT_EQ(StrToDate(text, fs), At(static_cast<Word>(expected), 3, 4))
          << text << " window " << window;
    }
  }
}

TEST(DateTimeParse, TimesWithAndWithoutAmPm) {
  TFormatSettings de = German();
  const TFormatSettings en = English();
  struct Case {
    const TFormatSettings* fs;
    const char* text;
    TDateTime expected;
  };
  // 12 AM is hour 0 and 12 PM is noon, and the marker may stand before the time. The digits after
  // the point count milliseconds, so ".5" is 5 ms, not half a second. The last case shows "am"
  // being accepted even though the settings name other markers.
  const Case cases[] = {
      {&en, "13:30", EncodeTime(13, 30, 0, 0)},
      {&en, " 1:30 PM ", EncodeTime(13, 30, 0, 0)},
      {&en, "1:30:55 pm", EncodeTime(13, 30, 55, 0)},
      {&en, "12:00 AM", 0},
      {&en, "12 PM", EncodeTime(12, 0, 0, 0)},
      {&en, "PM 2:15", EncodeTime(14, 15, 0, 0)},
      {&en, "10", EncodeTime(10, 0, 0, 0)},
      {&en, "10:20:30.5", EncodeTime(10, 20, 30, 5)},
      {&de, "9:05 nachm.", EncodeTime(21, 5, 0, 0)},
      {&de, "9:05 am", EncodeTime(9, 5, 0, 0)},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(StrToTime(c.text, *c.fs), c.expected) << c.text;
}

TEST(DateTimeParse, DateAndTimeTogether) {
  const TFormatSettings en = English();
  struct Case {
    const char* text;
    TDateTime expected;
  };
  // A time alone gets day zero. Before 1899-12-30 the parser has to subtract the time: serial -1
  // with 6:00 gives -1.25.
  const Case cases[] = {
      {"3/4/1995 13:30:55", At(1995, 3, 4, 13, 30, 55)},
      {"3/4/1995 1:30 PM", At(1995, 3, 4, 13, 30)},
      {"3/4/1995", At(1995, 3, 4)},
      {"13:30", EncodeTime(13, 30, 0, 0)},
      {"12/29/1899 6:00", -1.25},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(StrToDateTime(c.text, en), c.expected) << c.text;
  // What FormatDateTime writes reads back.
  const TDateTime v = At(2024, 2, 29, 23, 59, 58);
  // The round trip loses nothing because v has no milliseconds, which neither long time format
  // writes. Both calls need the same settings, since field order and separators come from them.
  EXPECT_DOUBLE_EQ(StrToDateTime(DateTimeToStr(v, en), en), v);
  EXPECT_DOUBLE_EQ(StrToDateTime(DateTimeToStr(v, German()), German()), v);
}

TEST(DateTimeParse, BadTextRaisesWithTheText) {
  const TFormatSettings en = English();
  // Covers wrong separators, missing or extra fields, impossible dates and leftover text.
  // StrToDate also refuses a valid date followed by a time.
  const char* badDates[] = {"",          "abc",         "13/1/2000", "2/30/2000", "3/4/1995x",
                            "3-4-1995",  "1/2/3/4",     "12345/1/1", "1/1/0000",  "3/",
                            "3/4/1995 13:30", "/3/4"};
  for (const char* s : badDates) {
    TDateTime v = 7;
    EXPECT_FALSE(TryStrToDate(s, v, en)) << s;
    EXPECT_EQ(v, 7);
    ExpectConvertError([&] { StrToDate(s, en); }, "'" + std::string(s) + "' is not a valid date");
  }
  // With a marker the hour must lie between 1 and 12, so both "13:30 PM" and "0:30 AM" fail. A
  // trailing ":" or "." with no number after it fails as well.
  const char* badTimes[] = {"", "25:00", "13:30 PM", "0:30 AM", "10:60", "abc", "10:", "10:20:",
                            "10:20:30.", "10:20:30.1000", "1:30 XM", "12:00 AM AM"};
  for (const char* s : badTimes) {
    TDateTime v;
    EXPECT_FALSE(TryStrToTime(s, v, en)) << s;
    ExpectConvertError([&] { StrToTime(s, en); }, "'" + std::string(s) + "' is not a valid time");
  }
  // One bad half is enough to reject the whole text, whichever half it is.
  const char* badDateTimes[] = {"", "x", "3/4/1995 25:00", "3/4/1995 13:30 junk", "2/30/2000 10:00"};
  for (const char* s : badDateTimes) {
    TDateTime v;
    EXPECT_FALSE(TryStrToDateTime(s, v, en)) << s;
    ExpectConvertError([&] { StrToDateTime(s, en); },
                       "'" + std::string(s) + "' is not a valid date and time");
  }
}

TEST(DateTimeNow, LocalClockAgreesWithTheSystem) {
  const TDateTime now = Now();
  const std::time_t t = std::time(nullptr);
  std::tm lt{};
  localtime_r(&t, &lt);
  // tm_mon counts from 0 and tm_year from 1900. Seconds are capped at 59 because tm_sec may be 60
  // in a leap second, which EncodeTime rejects.
  const TDateTime expected = At(static_cast<Word>(lt.tm_year + 1900), static_cast<Word>(lt.tm_mon + 1),
                                static_cast<Word>(lt.tm_mday), static_cast<Word>(lt.tm_hour),
                                static_cast<Word>(lt.tm_min), static_cast<Word>(std::min(lt.tm_sec, 59)));
  // Two seconds, as a fraction of a day, cover the dropped milliseconds and the delay between the
  // two clock readings.
  EXPECT_NEAR(now, expected, 2.0 / 86400);
  EXPECT_EQ(Date(), std::trunc(Date()));
  EXPECT_GE(Time(), 0.0);
  EXPECT_LT(Time(), 1.0);
}
