/*
 * Converts between a TDateTime (days since 1899-12-30, time of day in the fraction), calendar
 * parts and text. Decoding and formatting go through Split, which gets rounded milliseconds from
 * ToStamp and breaks the day number down; encoding rests on TryEncodeDateWide and TryEncodeTime,
 * which hold the range checks. Parsing moves one Scanner through ScanDate and ScanTime, and the
 * callers then insist that the whole text was consumed. Out-of-range values decode to all zeros,
 * whereas failed encoding or parsing returns false or raises EConvertError.
 */
#include "platform/core/DateTime.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

#include "platform/core/Conversions.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Messages.h"

namespace {

constexpr Int64 kMSecsPerDay = 86400000;
constexpr Int64 kMinDay = -693593;  // 0001-01-01
constexpr Int64 kMaxDay = 2958465;  // 9999-12-31
constexpr Int64 kDaysBeforeZero = 693593;  // 0001-01-01 .. 1899-12-30

constexpr int kDaysPerMonth[2][12] = {
    {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};

// 1900 fails the century test and 2000 passes the 400 test. Year 0 also counts as leap, which is
// why DecodeDateFully tests for it separately.
bool Leap(Int64 y) { return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0); }

// Checked encoding on wide integers, so callers that compute parts (two-digit
// year windows, month arithmetic) cannot wrap around a Word.
bool TryEncodeDateWide(Int64 y, Int64 m, Int64 d, TDateTime& date) {
  // The month has to be checked before the table lookup below, which indexes with m - 1. `date`
  // stays untouched on failure.
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
  const int* days = kDaysPerMonth[Leap(y)];
  if (d > days[m - 1]) return false;
  // Turns d into the day of the year: 1 March in a common year becomes 1 + 31 + 28 = 60.
  for (int i = 0; i < m - 1; ++i) d += days[i];
  const Int64 p = y - 1;
  // Days in the p full years before y, leap days included, shifted to the 1899-12-30 origin. For
  // 1900-01-01, p is 1899: 693135 + 474 - 18 + 4 + 1 - 1 - 693593 = 2.
  date = static_cast<double>(p * 365 + p / 4 - p / 100 + p / 400 + d - 1 - kDaysBeforeZero);
  return true;
}

// A TDateTime split into whole days since 1899-12-30 and milliseconds into
// the day, after rounding to the nearest millisecond.
struct Stamp {
  bool valid = false;
  Int64 day = 0;
  Int64 msec = 0;
};

Stamp ToStamp(TDateTime dt) {
  Stamp st;
  // Checked before the multiplication so the rounding stays in range; NaN
  // fails both comparisons.
  if (!(dt > kMinDay - 1.0 && dt < kMaxDay + 1.0)) return st;
  const Int64 total = std::llround(dt * static_cast<double>(kMSecsPerDay));
  // The division truncates toward zero and the remainder comes from the absolute value, so the
  // fraction of a negative date counts forward: -1.25 gives day -1 and 21600000 ms, which is
  // 1899-12-29 06:00.
  st.day = total / kMSecsPerDay;
  st.msec = (total < 0 ? -total : total) % kMSecsPerDay;
  // Checked again because rounding can carry a value just inside the limits into the day beyond
  // them.
  st.valid = st.day >= kMinDay && st.day <= kMaxDay;
  return st;
}

struct Parts {
  Word year = 0, month = 0, day = 0, dow = 0;
  Word hour = 0, min = 0, sec = 0, msec = 0;
};

// Peels 400-, 100-, 4- and 1-year blocks off a zero-based day count, then whole months, and last
// splits the milliseconds.
Parts Split(TDateTime dt) {
  Parts p;
  const Stamp st = ToStamp(dt);
  if (!st.valid) return p;
  Int64 t = st.day + kDaysBeforeZero;  // days since 0001-01-01
  // Numbers the days from 1 for Sunday to 7 for Saturday, leaving 0 for an invalid value.
  // 1899-12-30 has t = 693593, and 693594 % 7 + 1 = 7, a Saturday.
  p.dow = static_cast<Word>((t + 1) % 7 + 1);  // 0001-01-01 was a Monday
  Int64 y = 1 + t / 146097 * 400;
  t %= 146097;
  // The last century of a cycle is one day longer than the others. On 2000-12-31 t is 146096, so
  // the quotient is 4 with remainder 0; the correction below turns that into century 3, day 36524.
  Int64 n = t / 36524;
  t %= 36524;
  if (n == 4) {  // last day of a 400-year cycle
    n = 3;
    t += 36524;
  }
  y += n * 100;
  y += t / 1461 * 4;
  t %= 1461;
  // The same happens in a four-year block: its day 1460 yields 4 and is turned back into year 3,
  // day 365.
  n = t / 365;
  t %= 365;
  if (n == 4) {  // last day of a leap year
    n = 3;
    t += 365;
  }
  y += n;
  const int* days = kDaysPerMonth[Leap(y)];
  int m = 0;
  while (t >= days[m]) t -= days[m++];
  p.year = static_cast<Word>(y);
  p.month = static_cast<Word>(m + 1);
  p.day = static_cast<Word>(t + 1);
  Int64 ms = st.msec;
  p.msec = static_cast<Word>(ms % 1000);
  ms /= 1000;
  p.sec = static_cast<Word>(ms % 60);
  ms /= 60;
  p.min = static_cast<Word>(ms % 60);
  p.hour = static_cast<Word>(ms / 60);
  return p;
}

// Joins a date and a time of day the way TDateTime counts: the time runs
// forward from the date's midnight also for dates before 1899-12-30.
TDateTime Combine(TDateTime date, TDateTime time) {
  // Date -1 with time 0.25 gives -1.25, which ToStamp reads back as day -1, 06:00.
  return date >= 0 ? date + time : date - time;
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool StartsWithNoCase(std::string_view s, size_t pos, std::string_view what) {
  return pos <= s.size() && StartsText(what, s.substr(pos));
}

// ---- formatting -----------------------------------------------------------

class DateFormatter {
 public:
  // The value is decoded once here; `fs` is held by reference and must outlive the formatter.
  DateFormatter(TDateTime dt, const TFormatSettings& fs) : dt_(Split(dt)), fs_(fs) {}

  // Formats `f` into the output. The short/long date and time formats may be
  // nested from one level down (c, ddddd, dddddd, t, tt); a settings format
  // that names itself stops there instead of recursing without end.
  void Append(std::string_view f) {
    if (f.empty() || level_ >= kMaxLevel) return;
    ++level_;
    char lastToken = ' ';
    bool use12Hour = false;
    size_t i = 0;
    while (i < f.size()) {
      const char starter = f[i++];
      char token = UpCase(starter);
      if (IsLetter(token)) {
        // An M after an hour means minutes. Separators and quoted text leave lastToken alone, so
        // "hh:mm" qualifies; the token is then remembered as N, so a further M is the month again.
        if (token == 'M' && lastToken == 'H') token = 'N';
        lastToken = token;
      }
      // The run length of the specifier (same character, same case).
      auto count = [&]() {
        size_t n = 1;
        while (i < f.size() && f[i] == starter) ++i, ++n;
        return n;
      };
      switch (token) {
        case 'Y':
          if (count() <= 2)
            Number(dt_.year % 100, 2);
          else
            Number(dt_.year, 4);
          break;
        case 'G':  // era name: none in the Gregorian calendar
          count();
          break;
        case 'E': {  // year within the era, the Gregorian year here
          const size_t n = count();
          if (n == 1)
            Number(dt_.year % 100, 1);
          else if (n == 2)
            Number(dt_.year % 100, 2);
          else
            Number(dt_.year, 4);
          break;
        }
        case 'M': {
          const size_t n = count();
          if (n <= 2)
            Number(dt_.month, static_cast<int>(n));
          else
            Name(n == 3 ? fs_.ShortMonthNames.data() : fs_.LongMonthNames.data(), 12,
                 dt_.month);
          break;
        }
        case 'D': {
          const size_t n = count();
          if (n <= 2)
            Number(dt_.day, static_cast<int>(n));
          else if (n == 3)
            Name(fs_.ShortDayNames.data(), 7, dt_.dow);
          else if (n == 4)
            Name(fs_.LongDayNames.data(), 7, dt_.dow);
          else if (n == 5)
            Append(fs_.ShortDateFormat);
          else
            Append(fs_.LongDateFormat);
          break;
        }
        case 'H': {
          const size_t n = count();
          // Once set, the flag also holds for later hours in this call. It makes 0 print as 12 and
          // 15 as 3, while 12 stays 12.
          if (AmPmFollows(f, i)) use12Hour = true;
          int h = dt_.hour;
          if (use12Hour) {
            if (h == 0)
              h = 12;
            else if (h > 12)
              h -= 12;
          }
          Number(h, n > 2 ? 2 : static_cast<int>(n));
          break;
        }
        case 'N': {
          const size_t n = count();
          Number(dt_.min, n > 2 ? 2 : static_cast<int>(n));
          break;
        }
        case 'S': {
          const size_t n = count();
          Number(dt_.sec, n > 2 ? 2 : static_cast<int>(n));
          break;
        }
        case 'Z':
          Number(dt_.msec, count() == 1 ? 1 : 3);
          break;
        case 'T':
          Append(count() == 1 ? fs_.ShortTimeFormat : fs_.LongTimeFormat);
          break;
        case 'A': {
          const size_t p = i - 1;
          const bool pm = dt_.hour >= 12;
          if (StartsWithNoCase(f, p, "AM/PM")) {
            // Offset 3 picks the second half of "am/pm" from 12:00 on.
            out_.append(f.substr(p + (pm ? 3 : 0), 2));  // keeps the format's case
            i = p + 5;
            use12Hour = true;
          } else if (StartsWithNoCase(f, p, "A/P")) {
            out_.append(f.substr(p + (pm ? 2 : 0), 1));
            i = p + 3;
            use12Hour = true;
          } else if (StartsWithNoCase(f, p, "AMPM")) {
            out_ += pm ? fs_.TimePMString : fs_.TimeAMString;
            i = p + 4;
            use12Hour = true;
          } else {
            out_ += starter;
          }
          break;
        }
        case 'C':
          count();
          Append(fs_.ShortDateFormat);
          // Milliseconds are not tested, so half a second past midnight still prints the date
          // alone.
          if (dt_.hour != 0 || dt_.min != 0 || dt_.sec != 0) {
            out_ += ' ';
            Append(fs_.LongTimeFormat);
          }
          break;
        case '/':
          out_ += fs_.DateSeparator;
          break;
        case ':':
          out_ += fs_.TimeSeparator;
          break;
        case '\'':
        case '"': {
          const size_t close = f.find(starter, i);
          // An unclosed quote makes the rest of the format literal.
          const size_t end = close == std::string_view::npos ? f.size() : close;
          out_.append(f.substr(i, end - i));
          i = close == std::string_view::npos ? f.size() : close + 1;
          break;
        }
        default:
          out_ += starter;
          break;
      }
    }
    --level_;
  }

  std::string Result() && { return std::move(out_); }

 private:
  // The caller's format is level 1 and a settings format it names is level 2; a third level writes
  // nothing.
  static constexpr int kMaxLevel = 2;

  // Whether an hour written at `pos` is on the 12-hour clock: the next
  // unquoted "a" decides, unless another hour comes first.
  static bool AmPmFollows(std::string_view f, size_t pos) {
    bool quoted = false;
    for (size_t p = pos; p < f.size(); ++p) {
      const char c = f[p];
      if (c == '\'' || c == '"') {
        quoted = !quoted;
      } else if ((c == 'a' || c == 'A') && !quoted) {
        return StartsWithNoCase(f, p, "AM/PM") || StartsWithNoCase(f, p, "A/P") ||
               StartsWithNoCase(f, p, "AMPM");
      } else if (c == 'h' || c == 'H') {
        return false;
      }
    }
    return false;
  }

  // Pads with zeros on the left but never cuts: Number(5, 2) writes "05" and Number(123, 1) writes
  // "123".
  void Number(int value, int digits) {
    std::string s = std::to_string(value);
    if (static_cast<int>(s.size()) < digits) out_.append(digits - s.size(), '0');
    out_ += s;
  }

  // Out-of-range values (all-zero decode) write no name.
  void Name(const std::string* names, int n, int index) {
    if (index >= 1 && index <= n) out_ += names[index - 1];
  }

  Parts dt_;
  const TFormatSettings& fs_;
  std::string out_;
  int level_ = 0;
};

// ---- parsing ----------------------------------------------------------------

int CurrentYear() {
  const std::time_t t = std::time(nullptr);
  std::tm lt{};
  localtime_r(&t, &lt);
  return lt.tm_year + 1900;
}

// Cursor over the text being parsed. A failed match may have skipped blanks but nothing else, so
// callers can try alternatives in turn. The text is viewed, not copied, and must outlive the
// scanner.
class Scanner {
 public:
  explicit Scanner(std::string_view s) : s_(s) {}
  bool AtEnd() const { return pos_ >= s_.size(); }

  void Blanks() {
    while (pos_ < s_.size() && s_[pos_] == ' ') ++pos_;
  }

  // Up to four digits after blanks; `len` is how many were read.
  bool Number(int& value, int& len) {
    Blanks();
    size_t p = pos_;
    // The n < 1000 test caps the value at 9999, so "12345" leaves the 5 unread. Leading zeros
    // count in `len`, which lets ScanDate tell "0005" from "05".
    int n = 0;
    while (p < s_.size() && s_[p] >= '0' && s_[p] <= '9' && n < 1000) n = n * 10 + (s_[p++] - '0');
    if (p == pos_) return false;
    len = static_cast<int>(p - pos_);
    pos_ = p;
    value = n;
    return true;
  }

  // A separator, exactly as written. A separator of blanks is matched by the
  // blanks themselves, since they are skipped before every part.
  bool Separator(std::string_view sep) {
    const size_t start = pos_;
    Blanks();
    if (sep.empty()) return false;
    if (s_.substr(pos_).starts_with(sep)) {
      pos_ += sep.size();
      return true;
    }
    // Covers a separator made of blanks, which Blanks has already consumed; at least one blank
    // must have been there.
    return pos_ > start && sep.find_first_not_of(' ') == std::string_view::npos;
  }

  // A word such as AM or PM, in any letter case.
  bool Keyword(std::string_view w) {
    Blanks();
    if (w.empty() || !StartsWithNoCase(s_, pos_, w)) return false;
    pos_ += w.size();
    return true;
  }

 private:
  std::string_view s_;
  size_t pos_ = 0;
};

enum class DateOrder { MDY, DMY, YMD };

// The order of day, month and year: the first of them the short date format
// names.
DateOrder GetDateOrder(std::string_view format) {
  for (char c : format) {
    switch (UpCase(c)) {
      case 'E':
      case 'Y':
        return DateOrder::YMD;
      case 'M':
        return DateOrder::MDY;
      case 'D':
        return DateOrder::DMY;
      default:
        break;
    }
  }
  return DateOrder::MDY;
}

// Reads two or three numbers; with only two, the year is the current one. Range checks are left to
// TryEncodeDateWide, which also rejects 30 February.
bool ScanDate(Scanner& sc, TDateTime& date, const TFormatSettings& fs) {
  const DateOrder order = GetDateOrder(fs.ShortDateFormat);
  int n1 = 0, n2 = 0, n3 = 0, l1 = 0, l2 = 0, l3 = 0;
  if (!(sc.Number(n1, l1) && sc.Separator(fs.DateSeparator) && sc.Number(n2, l2))) return false;
  Int64 y = 0, m = 0, d = 0;
  if (sc.Separator(fs.DateSeparator)) {
    if (!sc.Number(n3, l3)) return false;
    int yearLen = l3;
    switch (order) {
      case DateOrder::MDY:
        y = n3, m = n1, d = n2;
        break;
      case DateOrder::DMY:
        y = n3, m = n2, d = n1;
        break;
      case DateOrder::YMD:
        y = n1, m = n2, d = n3, yearLen = l1;
        break;
    }
    // The typed length decides, not the value: "0085" stays year 85.
    if (yearLen <= 2) {
      // Two-digit years fall in the window that starts `window` years before now.
      const int window = fs.TwoDigitYearCenturyWindow;
      const Int64 base = CurrentYear() - window;
      // Puts the year in the century of `base`, then moves it up if it falls before `base`. With
      // 2024 as the current year and a window of 50, base is 1974: 85 becomes 1985, and 30 becomes
      // 1930, then 2030. A window of 0 keeps the current century.
      y += base / 100 * 100;
      if (window > 0 && y < base) y += 100;
    }
  } else {
    y = CurrentYear();
    if (order == DateOrder::DMY)
      d = n1, m = n2;
    else
      m = n1, d = n2;
  }
  sc.Separator(fs.DateSeparator);  // a trailing separator is allowed
  sc.Blanks();
  return TryEncodeDateWide(y, m, d, date);
}

bool ScanAmPm(Scanner& sc, const TFormatSettings& fs, int& baseHour) {
  // The configured string is tried before the fixed "AM", so either is accepted; baseHour is left
  // alone when nothing matches.
  if (sc.Keyword(fs.TimeAMString) || sc.Keyword("AM")) {
    baseHour = 0;
    return true;
  }
  if (sc.Keyword(fs.TimePMString) || sc.Keyword("PM")) {
    baseHour = 12;
    return true;
  }
  return false;
}

bool ScanTime(Scanner& sc, TDateTime& time, const TFormatSettings& fs) {
  // -1 means no marker seen yet. The marker may stand before the hour or after the time; the end
  // is searched only if the start had none.
  int baseHour = -1;
  ScanAmPm(sc, fs, baseHour);
  int hour = 0, min = 0, sec = 0, msec = 0, len = 0;
  if (!sc.Number(hour, len)) return false;
  if (sc.Separator(fs.TimeSeparator)) {
    if (!sc.Number(min, len)) return false;
    if (sc.Separator(fs.TimeSeparator)) {
      if (!sc.Number(sec, len)) return false;
      // Digits after the decimal separator are a count of milliseconds, not a fraction: "5" means
      // 5 ms.
      if (sc.Separator(fs.DecimalSeparator) && !sc.Number(msec, len)) return false;
    }
  }
  if (baseHour < 0) ScanAmPm(sc, fs, baseHour);
  if (baseHour >= 0) {
    // With a marker the hour must be 1 to 12. Since 12 counts as 0 before the offset is added, 12
    // AM gives 0, 12 PM gives 12 and 3 PM gives 15.
    if (hour == 0 || hour > 12) return false;
    if (hour == 12) hour = 0;
    hour += baseHour;
  }
  sc.Blanks();
  // Every part has at most four digits, so it fits a Word.
  return TryEncodeTime(static_cast<Word>(hour), static_cast<Word>(min), static_cast<Word>(sec),
                       static_cast<Word>(msec), time);
}

[[noreturn]] void RaiseConvert(const char* fmt, std::string_view s) {
  throw EConvertError(Format(fmt, {s}));
}

}  // namespace

bool IsLeapYear(Word year) { return Leap(year); }

bool TryEncodeDate(Word year, Word month, Word day, TDateTime& date) {
  return TryEncodeDateWide(year, month, day, date);
}

TDateTime EncodeDate(Word year, Word month, Word day) {
  TDateTime d = 0;
  if (!TryEncodeDate(year, month, day, d)) throw EConvertError(msg::DateEncodeError);
  return d;
}

bool TryEncodeTime(Word hour, Word min, Word sec, Word msec, TDateTime& time) {
  if (hour >= 24 || min >= 60 || sec >= 60 || msec >= 1000) return false;
  // The largest input, 23:59:59.999, is 86399999 ms, so the result stays below 1; 12:00 gives
  // 43200000 / 86400000 = 0.5.
  time = ((hour * 60 + min) * 60 + sec) * 1000.0 + msec;
  time /= static_cast<double>(kMSecsPerDay);
  return true;
}

TDateTime EncodeTime(Word hour, Word min, Word sec, Word msec) {
  TDateTime t = 0;
  if (!TryEncodeTime(hour, min, sec, msec, t)) throw EConvertError(msg::TimeEncodeError);
  return t;
}

// Rounding to the millisecond comes first, so a time within half a millisecond of midnight can
// move to the neighbouring date. DecodeTime rounds the same way, so the two agree.
void DecodeDate(TDateTime dt, Word& year, Word& month, Word& day) {
  const Parts p = Split(dt);
  year = p.year;
  month = p.month;
  day = p.day;
}

void DecodeTime(TDateTime dt, Word& hour, Word& min, Word& sec, Word& msec) {
  const Parts p = Split(dt);
  hour = p.hour;
  min = p.min;
  sec = p.sec;
  msec = p.msec;
}

bool DecodeDateFully(TDateTime dt, Word& year, Word& month, Word& day, Word& dow) {
  const Parts p = Split(dt);
  year = p.year;
  month = p.month;
  day = p.day;
  dow = p.dow;
  // Tells whether the year is a leap year, not whether decoding worked. The zero test is needed
  // because Leap(0) is true.
  return p.year != 0 && Leap(p.year);
}

Word DayOfWeek(TDateTime dt) { return Split(dt).dow; }

TDateTime Now() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm lt{};
  localtime_r(&t, &lt);
  // tm_sec may report a leap second (60).
  return EncodeDate(static_cast<Word>(lt.tm_year + 1900), static_cast<Word>(lt.tm_mon + 1),
                    static_cast<Word>(lt.tm_mday)) +
         EncodeTime(static_cast<Word>(lt.tm_hour), static_cast<Word>(lt.tm_min),
                    static_cast<Word>(std::min(lt.tm_sec, 59)), static_cast<Word>(ms < 0 ? 0 : ms));
}

TDateTime Date() { return std::trunc(Now()); }

TDateTime Time() {
  // A single reading supplies both operands; a second call to Now could fall on the next day.
  const TDateTime n = Now();
  return n - std::trunc(n);
}

TDateTime IncMonth(TDateTime dt, Integer numberOfMonths) {
  const Stamp st = ToStamp(dt);
  if (!st.valid) throw EConvertError(msg::DateEncodeError);
  const Parts p = Split(dt);
  // Counts months from year 0 with January as 0: January 2023 plus 1 gives 2023 * 12 + 0 + 1 =
  // 24277, which splits into year 2023 and month 2.
  const Int64 months = Int64{p.year} * 12 + (p.month - 1) + numberOfMonths;
  const Int64 y = months / 12;  // months >= 0 unless the result is out of range anyway
  const Int64 m = months % 12 + 1;
  // A total below 12 means year 0 or earlier. This must run before the table lookup, where a
  // negative total would give a negative index.
  if (months < 12 || y > 9999) throw EConvertError(msg::DateEncodeError);
  // The day is clamped to the length of the target month, so 31 January 2023 plus one month is 28
  // February; going back a month then gives 28 January.
  const Int64 last = kDaysPerMonth[Leap(y)][m - 1];
  TDateTime date = 0;
  TryEncodeDateWide(y, m, std::min<Int64>(p.day, last), date);
  return Combine(date, static_cast<double>(st.msec) / static_cast<double>(kMSecsPerDay));
}

std::string FormatDateTime(std::string_view format, TDateTime dt, const TFormatSettings& fs) {
  DateFormatter f(dt, fs);
  // DateToStr and TimeToStr also end up with "c" when their settings format is empty.
  f.Append(format.empty() ? std::string_view("c") : format);
  return std::move(f).Result();
}

std::string DateTimeToStr(TDateTime dt, const TFormatSettings& fs) {
  return FormatDateTime("c", dt, fs);
}

std::string DateToStr(TDateTime dt, const TFormatSettings& fs) {
  return FormatDateTime(fs.ShortDateFormat, dt, fs);
}

std::string TimeToStr(TDateTime dt, const TFormatSettings& fs) {
  return FormatDateTime(fs.LongTimeFormat, dt, fs);
}

bool TryStrToDate(std::string_view s, TDateTime& value, const TFormatSettings& fs) {
  Scanner sc(s);
  TDateTime d = 0;
  // ScanDate has already skipped trailing blanks, so anything left over is an error. `value`
  // changes only on success.
  if (!ScanDate(sc, d, fs) || !sc.AtEnd()) return false;
  value = d;
  return true;
}

bool TryStrToTime(std::string_view s, TDateTime& value, const TFormatSettings& fs) {
  Scanner sc(s);
  TDateTime t = 0;
  if (!ScanTime(sc, t, fs) || !sc.AtEnd()) return false;
  value = t;
  return true;
}

bool TryStrToDateTime(std::string_view s, TDateTime& value, const TFormatSettings& fs) {
  Scanner sc(s);
  TDateTime d = 0, t = 0;
  // The same scanner carries on where the date ended; a missing time leaves t at 0, midnight.
  if (ScanDate(sc, d, fs) && (sc.AtEnd() || (ScanTime(sc, t, fs) && sc.AtEnd()))) {
    value = Combine(d, t);
    return true;
  }
  // Starts over with a new scanner, as the date attempt may have consumed part of the text:
  // "12:30" loses its 12 there.
  return TryStrToTime(s, value, fs);  // a time alone
}

TDateTime StrToDate(std::string_view s, const TFormatSettings& fs) {
  TDateTime v = 0;
  if (!TryStrToDate(s, v, fs)) RaiseConvert(msg::InvalidDate, s);
  return v;
}

TDateTime StrToTime(std::string_view s, const TFormatSettings& fs) {
  TDateTime v = 0;
  if (!TryStrToTime(s, v, fs)) RaiseConvert(msg::InvalidTime, s);
  return v;
}

TDateTime StrToDateTime(std::string_view s, const TFormatSettings& fs) {
  TDateTime v = 0;
  if (!TryStrToDateTime(s, v, fs)) RaiseConvert(msg::InvalidDateTime, s);
  return v;
}
