#include "platform/core/FormatSettings.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include <QLocale>
#include <QString>

namespace {

// The published record. A reader copies the pointer under a lock held only
// for that copy; a writer builds the new record first and swaps it in under
// the same lock. Never destroyed: threads may still read it while the
// program exits.
struct Published {
  std::mutex pointerLock;
  TFormatSettingsSnapshot current = std::make_shared<const TFormatSettings>();
  std::mutex writerLock;  // serialises read-change-publish so no change is lost
};

Published& State() {
  static auto* state = new Published;
  return *state;
}

void Publish(Published& state, TFormatSettings settings) {
  TFormatSettingsSnapshot next = std::make_shared<const TFormatSettings>(std::move(settings));
  std::lock_guard lock(state.pointerLock);
  state.current.swap(next);  // the old record is released after the lock, by its last holder
}

}  // namespace

TFormatSettingsSnapshot FormatSettings() {
  Published& state = State();
  std::lock_guard lock(state.pointerLock);
  return state.current;
}

void SetFormatSettings(TFormatSettings settings) {
  Published& state = State();
  std::lock_guard lock(state.writerLock);
  Publish(state, std::move(settings));
}

void ChangeFormatSettings(const std::function<void(TFormatSettings&)>& change) {
  Published& state = State();
  std::lock_guard lock(state.writerLock);
  TFormatSettings copy = *FormatSettings();
  change(copy);
  Publish(state, std::move(copy));
}

namespace {

std::string ToUtf8(const QString& s) { return s.toStdString(); }

// ---- locale patterns --------------------------------------------------------
// A locale's date/time pattern turns into the pattern language of
// FormatDateTime: months are "m", minutes "n", hours "h", the am/pm marker
// "ampm". What that language cannot say goes: direction marks (U+200E,
// U+200F, U+061C and other invisible format characters), the time zone with
// the brackets, comma and blank that join it to the rest, and ASCII letters
// that are no pattern letter. "B", a day period, stands for the am/pm marker.
//
// The short date and the time formats are read back by StrToDate and
// StrToTime, which know numbers, separators and the am/pm marker only, so
// those formats lose their words and quoted text as well; two numbers left
// with nothing but blanks between them get the separator (":" or "/").

struct PatternToken {
  enum Kind { Field, AmPm, Quoted, Text, Dropped } kind;
  char letter = 0;  // Field: the pattern letter; AmPm: 'a' or 'A' for its case
  int run = 0;      // Field: how often it is repeated
  QString text;     // Quoted, Text
};

bool IsBlank(const PatternToken& t) { return t.kind == PatternToken::Text && t.text[0].isSpace(); }
bool IsText(const PatternToken& t, const char* chars) {
  return t.kind == PatternToken::Text && t.text.size() == 1 && t.text[0].unicode() < 128 &&
         std::strchr(chars, static_cast<char>(t.text[0].unicode()));
}
// A field written as a number (not a day or month name).
bool IsNumber(const PatternToken& t) {
  return t.kind == PatternToken::Field && (std::strchr("yhHmsz", t.letter) || t.run <= 2);
}

// Splits a pattern into fields, am/pm markers, quoted text and single other
// characters, dropping direction marks, unknown letters and the time zone.
std::vector<PatternToken> Tokenize(const QString& pattern) {
  std::vector<PatternToken> out;
  const int n = static_cast<int>(pattern.size());
  for (int i = 0; i < n;) {
    const QChar c = pattern[i];
    int run = 1;
    while (i + run < n && pattern[i + run] == c) ++run;
    const char16_t u = c.unicode();
    if (u == '\'') {
      // Quoted text ("''" is a literal apostrophe, inside quotes or out).
      int j = i + 1;
      QString lit;
      while (j < n) {
        if (pattern[j] == '\'') {
          if (j + 1 < n && pattern[j + 1] == '\'') { lit += '\''; j += 2; continue; }
          break;
        }
        lit += pattern[j++];
      }
      if (j == i + 1 && j < n) lit = "'";  // "''" outside quotes
      out.push_back({PatternToken::Quoted, 0, 0, lit});
      i = j + 1;
    } else if (u == 'd' || u == 'M' || u == 'y' || u == 'h' || u == 'H' || u == 'm' ||
               u == 's' || u == 'z') {
      out.push_back({PatternToken::Field, static_cast<char>(u), run, {}});
      i += run;
    } else if (u == 'A' || u == 'a' || u == 'B' || u == 'b') {
      // "AP", "ap", "A", "a": Qt's am/pm marker; "B"/"b": a day period.
      i += (u == 'A' || u == 'a') && i + 1 < n && (pattern[i + 1] == 'P' || pattern[i + 1] == 'p')
               ? 2
               : run;
      out.push_back({PatternToken::AmPm, static_cast<char>(u == 'a' ? 'a' : 'A'), 0, {}});
    } else if (u == 't') {
      // A time zone has no specifier: drop it with the brackets around it
      // and the comma and blanks joining it to what comes before (at the
      // start, the blanks after it).
      i += run;
      if (!out.empty() && IsText(out.back(), "([") && i < n &&
          (pattern[i] == ')' || pattern[i] == ']')) {
        out.pop_back();
        ++i;
      }
      bool joined = false;
      while (!out.empty() && (IsBlank(out.back()) || IsText(out.back(), ","))) {
        out.pop_back();
        joined = true;
      }
      if (!joined && out.empty())
        while (i < n && pattern[i].isSpace()) ++i;
    } else if (u < 128 && c.isLetter()) {
      i += run;  // no pattern letter: nothing to write
    } else if (c.category() == QChar::Other_Format) {
      ++i;  // a direction mark
    } else {
      out.push_back({PatternToken::Text, 0, 0, QString(c)});
      ++i;
    }
  }
  return out;
}

// Keeps only what the parser reads: fields, the am/pm marker, separators and
// blanks. `placeholder` goes between two numbers left without a separator.
void KeepReadable(std::vector<PatternToken>& tokens, char placeholder) {
  // Quoted text and words (runs of other scripts' letters, marks and the
  // punctuation between them) become Dropped.
  std::vector<PatternToken> kept;
  for (size_t i = 0; i < tokens.size();) {
    const PatternToken& t = tokens[i];
    if (t.kind == PatternToken::Quoted) {
      kept.push_back({PatternToken::Dropped, 0, 0, {}});
      ++i;
      continue;
    }
    if (t.kind != PatternToken::Text || t.text[0].unicode() < 128 || t.text[0].isSpace()) {
      PatternToken copy = t;
      if (IsBlank(copy)) copy.text = " ";
      kept.push_back(copy);
      ++i;
      continue;
    }
    size_t j = i;
    bool word = false;
    while (j < tokens.size() && tokens[j].kind == PatternToken::Text &&
           tokens[j].text[0].unicode() >= 128 && !tokens[j].text[0].isSpace()) {
      word = word || tokens[j].text[0].isLetter() || tokens[j].text[0].isMark();
      ++j;
    }
    if (word)
      kept.push_back({PatternToken::Dropped, 0, 0, {}});
    else
      kept.insert(kept.end(), tokens.begin() + static_cast<std::ptrdiff_t>(i),
                  tokens.begin() + static_cast<std::ptrdiff_t>(j));
    i = j;
  }

  std::vector<size_t> anchors;  // fields and am/pm markers
  for (size_t i = 0; i < kept.size(); ++i)
    if (kept[i].kind == PatternToken::Field || kept[i].kind == PatternToken::AmPm) anchors.push_back(i);
  tokens.clear();
  if (anchors.empty()) return;
  auto separatorIn = [&](size_t from, size_t to) -> const PatternToken* {
    for (size_t k = from; k < to; ++k)
      if (kept[k].kind == PatternToken::Text && !IsBlank(kept[k])) return &kept[k];
    return nullptr;
  };
  for (size_t a = 0; a < anchors.size(); ++a) {
    tokens.push_back(kept[anchors[a]]);
    const size_t from = anchors[a] + 1;
    if (a + 1 == anchors.size()) {
      // After the last field only a trailing separator, as in "d.M.yy.".
      const PatternToken* sep = separatorIn(from, kept.size());
      const PatternToken* first = separatorIn(anchors[0] + 1, kept.size());
      if (sep && first && sep->text == first->text && kept.size() - from == 1) tokens.push_back(*sep);
      break;
    }
    const size_t to = anchors[a + 1];
    bool dropped = false, blank = false;
    std::vector<PatternToken> gap;
    for (size_t k = from; k < to; ++k) {
      if (kept[k].kind == PatternToken::Dropped) dropped = true;
      else if (IsBlank(kept[k])) blank = true;
      else gap.push_back(kept[k]);
    }
    if (gap.empty() && dropped && IsNumber(kept[anchors[a]]) && IsNumber(kept[to]))
      gap.push_back({PatternToken::Text, 0, 0, QString(QChar(placeholder))});
    else if (gap.empty() && (blank || dropped))
      gap.push_back({PatternToken::Text, 0, 0, " "});
    else if (blank && !gap.empty() && IsBlank(kept[to - 1]))
      gap.push_back({PatternToken::Text, 0, 0, " "});  // "yy. M. d."
    tokens.insert(tokens.end(), gap.begin(), gap.end());
  }
}

std::string Render(const std::vector<PatternToken>& tokens) {
  std::string out;
  for (const PatternToken& t : tokens) {
    switch (t.kind) {
      case PatternToken::Field: {
        const char letter = t.letter == 'M' ? 'm' : t.letter == 'm' ? 'n' : t.letter == 'H' ? 'h' : t.letter;
        out.append(static_cast<size_t>(t.run), letter);
        break;
      }
      case PatternToken::AmPm: out += t.letter == 'a' ? "ampm" : "AMPM"; break;
      case PatternToken::Quoted: {
        const char quote = t.text.contains('"') ? '\'' : '"';
        out += quote + ToUtf8(t.text) + quote;
        break;
      }
      case PatternToken::Text: out += ToUtf8(t.text); break;
      case PatternToken::Dropped: break;
    }
  }
  return out;
}

// The long date format, which is written only.
std::string ConvertPattern(const QString& pattern) { return Render(Tokenize(pattern)); }

// A format that is read back; `separator` receives the first character that
// separates its fields, when it has one.
std::string ConvertReadablePattern(const QString& pattern, char placeholder, std::string& separator) {
  std::vector<PatternToken> tokens = Tokenize(pattern);
  KeepReadable(tokens, placeholder);
  for (const PatternToken& t : tokens)
    if (t.kind == PatternToken::Text && !IsBlank(t)) {
      separator = ToUtf8(t.text);
      break;
    }
  return Render(tokens);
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

// The scripts a locale name's modifier can choose, for the languages written
// in more than one ("sr_RS@latin", "uz_UZ@cyrillic"). Other modifiers
// ("@euro", "@valencia") leave the script as the language has it.
constexpr std::pair<const char*, const char*> cScriptModifiers[] = {
    {"latin", "Latn"}, {"cyrillic", "Cyrl"}, {"devanagari", "Deva"}};

// The user's locale for one category, read from the environment on every
// call (LC_ALL, then the category, then LANG) so that a changed locale is
// seen when the settings are read again.
//
// The name is language[_territory][.codeset][@modifier]. Qt reads language
// and territory and passes over the modifier, so "sr_RS@latin" would be the
// Cyrillic "sr_RS": a modifier naming a script goes into the name Qt reads
// as its script code ("sr_Latn_RS").
QLocale UserLocale(const char* category) {
  const QString name = QString::fromLocal8Bit(UserLocaleName(category).c_str());
  if (name.isEmpty()) return QLocale::c();
  const QString modifier = name.section('@', 1).section('.', 0, 0);
  const QString base = name.section('@', 0, 0).section('.', 0, 0);
  for (const auto& [word, script] : cScriptModifiers)
    if (modifier.compare(QLatin1String(word), Qt::CaseInsensitive) == 0) {
      const QString territory = base.contains('_') ? base.section('_', -1) : QString();
      return QLocale(base.section('_', 0, 0) + '_' + QLatin1String(script) +
                     (territory.isEmpty() ? QString() : '_' + territory));
    }
  return QLocale(base);
}

}  // namespace

std::string UserLocaleName(const char* category) {
  for (const char* var : {"LC_ALL", category, "LANG"}) {
    const char* v = std::getenv(var);
    if (v && *v) return v;
  }
  return {};
}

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
  fs.ShortDateFormat = ConvertReadablePattern(time.dateFormat(QLocale::ShortFormat), '/', fs.DateSeparator);
  fs.LongDateFormat = ConvertPattern(time.dateFormat(QLocale::LongFormat));
  fs.ShortTimeFormat = ConvertReadablePattern(time.timeFormat(QLocale::ShortFormat), ':', fs.TimeSeparator);
  std::string longTimeSeparator;
  fs.LongTimeFormat = ConvertReadablePattern(time.timeFormat(QLocale::LongFormat), ':', longTimeSeparator);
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

void GetLocaleFormatSettings() {
  TFormatSettings fs;
  GetLocaleFormatSettings(fs);
  SetFormatSettings(std::move(fs));
}
