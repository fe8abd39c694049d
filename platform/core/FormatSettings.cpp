#include "platform/core/FormatSettings.h"

#include <cstdlib>

#include <QLocale>
#include <QString>

TFormatSettings& FormatSettings() {
  static TFormatSettings settings;
  return settings;
}

namespace {

std::string ToUtf8(const QString& s) { return s.toStdString(); }

// Turns a locale date/time pattern into the pattern language of
// FormatDateTime: months are "m", minutes "n", hours "h", the am/pm marker
// "ampm"; time-zone letters are dropped and quoted text is kept.
std::string ConvertPattern(const QString& pattern) {
  std::string out;
  const int n = static_cast<int>(pattern.size());
  for (int i = 0; i < n; ++i) {
    const QChar c = pattern[i];
    int run = 1;
    while (i + run < n && pattern[i + run] == c) ++run;
    switch (c.unicode()) {
      case 'M': out += std::string(static_cast<size_t>(run), 'm'); break;
      case 'm': out += std::string(static_cast<size_t>(run), 'n'); break;
      case 'H': out += std::string(static_cast<size_t>(run), 'h'); break;
      case 'd': case 'y': case 'h': case 's': case 'z':
        out += std::string(static_cast<size_t>(run), static_cast<char>(c.unicode()));
        break;
      case 'A': case 'a':
        // "AP"/"ap" is Qt's am/pm marker.
        if (i + 1 < n && (pattern[i + 1] == 'P' || pattern[i + 1] == 'p')) {
          out += c.unicode() == 'A' ? "AMPM" : "ampm";
          i += 1;
          continue;
        }
        out += ToUtf8(QString(run, c));
        break;
      case 't': {
        // A time zone: no equivalent. Drop it with the brackets around it and
        // one blank beside it, so that no stray "()" or leading blank stays.
        int after = i + run;
        if (!out.empty() && out.back() == '(' && after < n && pattern[after] == ')') {
          out.pop_back();
          ++after;
        }
        if (!out.empty() && out.back() == ' ') out.pop_back();
        else if (after < n && pattern[after] == ' ') ++after;
        i = after - 1;
        continue;
      }
      case '\'': {
        // Quoted text stays quoted ("''" is a literal apostrophe).
        int j = i + 1;
        QString lit;
        while (j < n) {
          if (pattern[j] == '\'') {
            if (j + 1 < n && pattern[j + 1] == '\'') { lit += '\''; j += 2; continue; }
            break;
          }
          lit += pattern[j++];
        }
        out += '"' + ToUtf8(lit) + '"';
        i = j;
        continue;
      }
      default:
        out += ToUtf8(QString(run, c));
    }
    i += run - 1;
  }
  return out;
}

// The first character that separates the pattern's fields; direction marks
// (invisible format characters some locales put beside it) do not count.
std::string FirstSeparator(const QString& pattern, const std::string& fallback) {
  for (QChar c : pattern)
    if (!c.isLetter() && c != '\'' && !c.isSpace() && c.category() != QChar::Other_Format)
      return ToUtf8(QString(c));
  return fallback;
}

// Finds which of the numbered negative-currency patterns the locale writes.
int MatchNegCurrFormat(const QString& written, const QString& sym) {
  static const char* const patterns[16] = {"($1)", "-$1", "$-1", "$1-", "(1$)", "-1$",
                                           "1-$",  "1$-", "-1 $", "-$ 1", "1 $-", "$ 1-",
                                           "$ -1", "1- $", "($ 1)", "(1 $)"};
  QString norm = written;
  norm.replace(QChar(0x00A0), ' ').replace(QChar(0x202F), ' ').replace(QChar(0x2212), '-');
  for (int k = 0; k < 16; ++k) {
    QString p = QString::fromLatin1(patterns[k]);
    p.replace("$", sym);
    if (norm == p) return k;
  }
  return 1;
}

// The user's locale for one category, read from the environment on every
// call (LC_ALL, then the category, then LANG) so that a changed locale is
// seen when the settings are read again.
QLocale UserLocale(const char* category) {
  for (const char* var : {"LC_ALL", category, "LANG"}) {
    const char* v = std::getenv(var);
    if (v && *v) return QLocale(QString::fromLocal8Bit(v).section('.', 0, 0).section('@', 0, 0));
  }
  return QLocale::c();
}

}  // namespace

void GetLocaleFormatSettings(TFormatSettings& fs) {
  fs = TFormatSettings::English();
  // A category in the C/POSIX locale says nothing of its own and keeps the
  // English defaults.
  const QLocale num = UserLocale("LC_NUMERIC");
  if (num.language() != QLocale::C) {
    const QString dec = num.decimalPoint();
    fs.DecimalSeparator = dec.isEmpty() ? "." : ToUtf8(dec);
    fs.ThousandSeparator = ToUtf8(num.groupSeparator());
  }

  const QLocale money = UserLocale("LC_MONETARY");
  if (money.language() != QLocale::C) {
    const QString sym = money.currencySymbol(QLocale::CurrencySymbol);
    if (!sym.isEmpty()) fs.CurrencyString = ToUtf8(sym);
    // Currency placement from how the locale writes one unit.
    QString pos = money.toCurrencyString(1.0, sym, 0);
    pos.replace(QChar(0x00A0), ' ').replace(QChar(0x202F), ' ');
    if (pos.startsWith(sym)) fs.CurrencyFormat = pos.mid(sym.size()).startsWith(' ') ? 2 : 0;
    else fs.CurrencyFormat = pos.endsWith(" " + sym) ? 3 : 1;
    fs.NegCurrFormat = MatchNegCurrFormat(money.toCurrencyString(-1.0, sym, 0), sym);
  }

  const QLocale time = UserLocale("LC_TIME");
  if (time.language() == QLocale::C) return;
  const QString shortDate = time.dateFormat(QLocale::ShortFormat);
  fs.ShortDateFormat = ConvertPattern(shortDate);
  fs.LongDateFormat = ConvertPattern(time.dateFormat(QLocale::LongFormat));
  fs.DateSeparator = FirstSeparator(shortDate, fs.DateSeparator);
  const QString shortTime = time.timeFormat(QLocale::ShortFormat);
  fs.ShortTimeFormat = ConvertPattern(shortTime);
  fs.LongTimeFormat = ConvertPattern(time.timeFormat(QLocale::LongFormat));
  fs.TimeSeparator = FirstSeparator(shortTime, fs.TimeSeparator);
  if (!time.amText().isEmpty()) fs.TimeAMString = ToUtf8(time.amText());
  if (!time.pmText().isEmpty()) fs.TimePMString = ToUtf8(time.pmText());
  for (int m = 1; m <= 12; ++m) {
    const QString s = time.monthName(m, QLocale::ShortFormat);
    const QString l = time.monthName(m, QLocale::LongFormat);
    if (!s.isEmpty()) fs.ShortMonthNames[m - 1] = ToUtf8(s);
    if (!l.isEmpty()) fs.LongMonthNames[m - 1] = ToUtf8(l);
  }
  // Qt numbers the days Monday = 1 .. Sunday = 7; the record starts on Sunday.
  for (int d = 1; d <= 7; ++d) {
    const int idx = d % 7;
    const QString s = time.dayName(d, QLocale::ShortFormat);
    const QString l = time.dayName(d, QLocale::LongFormat);
    if (!s.isEmpty()) fs.ShortDayNames[idx] = ToUtf8(s);
    if (!l.isEmpty()) fs.LongDayNames[idx] = ToUtf8(l);
  }
}

void GetLocaleFormatSettings() { GetLocaleFormatSettings(FormatSettings()); }
