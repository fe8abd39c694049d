// Text, page-list, version, system-variable, file, property and stream
// routines of ppUtils. The border, font, canvases and bitmap routines are in
// ppUtilsGraphics.cpp.
#include "report/model/types/ppUtils.h"

#include <algorithm>
#include <atomic>
#include <utility>
#include <vector>

#include "platform/core/Conversions.h"
#include "platform/core/DateTime.h"
#include "platform/core/Messages.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TextUtils.h"
#include "platform/core/Threads.h"
#include "platform/io/Files.h"
#include "report/model/types/ppDisplayFormat.h"
#include "report/model/types/ppUtilsStrings.h"

// ---- text routines ----------------------------------------------------------------------

bool ppEqualText(const std::string& a, const std::string& b) { return SameText(a, b); }

std::string ppStripChar(char aChar, const std::string& aText) {
  std::string result;
  result.reserve(aText.size());
  for (char c : aText)
    if (c != aChar) result += c;
  return result;
}

// Only the backslash separates folders, and the last one stays in the result: "C:\a\b.txt" gives
// "C:\a\". A path without one gives an empty text.
std::string ppExtractPath(const std::string& aPath) {
  const size_t p = aPath.rfind('\\');
  return p == std::string::npos ? std::string() : aPath.substr(0, p + 1);
}

// Cuts or pads to aLength characters. Alignment 0 puts the spaces after the text, 1 before it and
// 2 on both sides; another value gives an empty text, but only when padding is needed. Centring
// puts the odd space on the right: "abc" to 6 gets one space before and two after.
std::string ppPadText(const std::string& aText, Integer aLength, Integer aAlignment) {
  if (aLength < 0) return {};
  // Lengths count characters (code points), and a cut never splits one.
  const size_t length = static_cast<size_t>(aLength);
  size_t count = 0;
  size_t end = 0;
  while (end < aText.size() && count < length) {
    NextCodePoint(aText, end);
    ++count;
  }
  // Text is left over only when the count stopped the loop, so this is the cut. It has to come
  // before the equality test, which also holds for a text that is too long.
  if (end < aText.size()) return aText.substr(0, end);
  if (count == length) return aText;
  const size_t n = length - count;
  switch (aAlignment) {
    case 0: return aText + std::string(n, ' ');
    case 1: return std::string(n, ' ') + aText;
    case 2: return std::string(n / 2, ' ') + aText + std::string(n - n / 2, ' ');
    default: return {};
  }
}

// Splits at the commas alone, without trimming or quote handling. Empty items in between are kept
// but one after a last comma is not: "a,,b," gives "a", "" and "b".
void ppParseCommaText(const std::string& aText, TStrings* aList) {
  if (!aList) return;
  TStringsUpdate update(*aList);
  aList->Clear();
  size_t start = 0;
  for (size_t comma = aText.find(','); comma != std::string::npos; comma = aText.find(',', start)) {
    aList->Add(aText.substr(start, comma - start));
    start = comma + 1;
  }
  if (start < aText.size()) aList->Add(aText.substr(start));
}

// Replaces just the first point of a line, so with "," as separator "1.2.3" becomes "1,2.3". Lines
// without a point are not written back.
void ppLocalizeDecimalSeparators(TStrings* aList) {
  if (!aList) return;
  const std::string separator = FormatSettings()->DecimalSeparator;
  for (Integer i = 0; i < aList->GetCount(); ++i) {
    std::string line = aList->Get(i);
    const size_t p = line.find('.');
    if (p == std::string::npos) continue;
    line.replace(p, 1, separator);
    aList->Put(i, line);
  }
}

void ppStringsToStream(TStrings* aList, TStream* aStream) {
  if (!aList || !aStream) return;
  // Emptying the stream first keeps the tail of a longer earlier content from surviving behind the
  // new text.
  aStream->SetSize(0);
  aStream->SetPosition(0);
  const std::string text = aList->GetText();
  aStream->WriteBuffer(text.data(), static_cast<Int64>(text.size()));
}

TDateTime ppStrToDateTime(const std::string& aText) { return StrToDateTime(aText); }

// Drops the first character without checking that it is a "T"; a one-character name gives an empty
// text.
std::string ppClassNameWithoutT(const TObject* aObject) {
  if (!aObject) return {};
  const std::string& name = aObject->ClassName();
  return name.size() > 1 ? name.substr(1) : std::string();
}

// Drops three characters whatever they are, so "TppLabel" gives "Label" and a name of three or
// fewer gives an empty text.
std::string ppClassNameWithoutPrefix(const TObject* aObject) {
  if (!aObject) return {};
  const std::string& name = aObject->ClassName();
  return name.size() > 3 ? name.substr(3) : std::string();
}

// ---- page lists ---------------------------------------------------------------------------

namespace {

// The caller passes digits only, so a failed conversion means that the number does not fit an
// Integer.
Integer ParsePageNumber(const std::string& digits) {
  Integer value = 0;
  if (!TryStrToInt(digits, value)) throw EConvertError(Format(msg::InvalidInteger, {digits}));
  return value;
}

}  // namespace

// Reads each run of digits as a page and "-" directly after one as the start of a range; other
// characters merely separate. "5-8" stores 5, then 8, then 6 to 7, which merge into 5 to 8. "8-5"
// gives only pages 5 and 8, and "5-" just page 5. The list comes out ascending without duplicates.
// It is cleared before parsing, so an error leaves it empty.
void ppTextToPageList(const std::string& aText, TStrings* aList, bool aTrim) {
  if (!aList) return;
  aList->Clear();

  // Pages are gathered as intervals first (a single page is a one-page
  // interval), then sorted and merged, so that long or overlapping ranges
  // cost nothing until the count is known to be within the limit.
  using TInterval = std::pair<Integer, Integer>;
  std::vector<TInterval> intervals;
  auto tooLong = [] {
    throw EConvertError(Format(msg::PageListTooLong, {ppMaxPageListCount}));
  };
  // Sorts and merges the intervals (touching ones too); answers the page count.
  auto merge = [&intervals]() -> Int64 {
    // Sorting by first page means that an interval can only join the last one kept. The result is
    // packed into the front of the same vector; out never passes k, so no unread interval is
    // overwritten.
    std::sort(intervals.begin(), intervals.end());
    size_t out = 0;
    Int64 count = 0;
    for (size_t k = 0; k < intervals.size(); ++k) {
      // The sum is taken in Int64 because an interval may end at the largest Integer, where adding
      // 1 would overflow.
      if (out > 0 && Int64{intervals[k].first} <= Int64{intervals[out - 1].second} + 1) {
        // Only the pages beyond the kept end are new: 4 to 9 after 1 to 6 adds 3 to the count. An
        // interval lying wholly inside adds nothing.
        if (intervals[k].second > intervals[out - 1].second) {
          count += Int64{intervals[k].second} - intervals[out - 1].second;
          intervals[out - 1].second = intervals[k].second;
        }
      } else {
        intervals[out++] = intervals[k];
        count += Int64{intervals[k].second} - intervals[k].first + 1;
      }
    }
    intervals.resize(out);
    return count;
  };
  auto add = [&](Integer first, Integer last) {
    // Bounds the memory used by a long text. Each merged interval holds at least one page, so a
    // merge that passes the limit leaves at most ppMaxPageListCount intervals, and at least as
    // many can follow before the next merge.
    if (static_cast<Int64>(intervals.size()) >= Int64{ppMaxPageListCount} * 2) {
      // Many ranges or repeats: merge them before going on.
      if (merge() > ppMaxPageListCount) tooLong();
    }
    intervals.emplace_back(first, last);
  };

  bool rangeOpen = false;
  Integer rangeStart = 0;
  size_t i = 0;
  while (i < aText.size()) {
    if (!IsDigit(aText[i])) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < aText.size() && IsDigit(aText[end])) ++end;
    const Integer number = ParsePageNumber(aText.substr(i, end - i));
    add(number, number);
    if (rangeOpen) {
      rangeOpen = false;
      // Counts the pages strictly between the two ends, which are stored already. It is zero for
      // neighbours and negative for a descending or repeated pair, and then nothing is added.
      const Int64 inner = Int64{number} - rangeStart - 1;
      if (inner > ppMaxPageListCount) tooLong();
      if (inner > 0) add(rangeStart + 1, number - 1);
    }
    // The "-" must follow the digits at once, but the range then stays open across other
    // characters: "5- 8" is a range, "5 -8" two single pages. The end of one range can start
    // another, as in "1-3-5".
    if (end < aText.size() && aText[end] == '-') {
      rangeOpen = true;
      rangeStart = number;
    }
    i = end;
  }
  if (merge() > ppMaxPageListCount) tooLong();

  TStringsUpdate update(*aList);
  for (const auto& [first, last] : intervals)
    for (Int64 page = first; page <= last; ++page) {
      // The loop counts in Int64 so that it can step past a last page equal to the largest Integer
      // and end.
      const Integer p = static_cast<Integer>(page);
      aList->Add(aTrim ? IntToStr(p) : Format("%8d", {p}));
    }
}

// ---- versions ---------------------------------------------------------------------------------

Integer ppVersionToInteger(const std::string& aText) {
  std::string text;
  for (char c : aText) {
    if (text.size() >= 19 || !(IsDigit(c) || c == '.')) break;
    text += c;
  }
  // The integer part followed by three decimals.
  const size_t point = text.find('.');
  size_t minLength = 2;
  // Removing the first point and filling with zeros gives "7.04" the text "704", then "7040", so
  // 7040. Further decimals are not cut off. A second point stays in the text and makes the
  // conversion raise.
  if (point != std::string::npos) {
    text.erase(point, 1);
    minLength = point + 3;
  }
  if (text.size() < minLength) text.append(minLength - text.size(), '0');
  Integer value = 0;
  if (!TryStrToInt(text, value)) throw EConvertError(Format(msg::InvalidInteger, {text}));
  return value;
}

// ---- system variables -----------------------------------------------------------------------

void ppFormatSystemVariable(TppVarType aVarType, Integer aPageNo, Integer aPageCount,
                            std::string& aText, bool aKnown, Integer /*aLanguageIndex*/,
                            TDateTime aPrintDateTime) {
  // Until the real values are known, the text is built as page 1 of 1 with the current time. This
  // must precede the switch, since pageSet reads the same variables by reference.
  if (!aKnown) {
    aPageNo = 1;
    aPageCount = 1;
    aPrintDateTime = Now();
  }
  auto pageSet = [&] {
    return IntToStr(aPageNo) + " " + ppLoadStr(kStrOf) + " " + IntToStr(aPageCount);
  };
  switch (aVarType) {
    case vtDate: aText = DateTimeToStr(Date()); break;
    case vtDateTime: aText = DateTimeToStr(Now()); break;
    // Leaves aText as the caller passed it.
    case vtDocumentName: break;
    case vtPrintDateTime: aText = DateTimeToStr(aPrintDateTime); break;
    case vtPageCount: aText = IntToStr(aPageCount); break;
    case vtPageSet: aText = pageSet(); break;
    case vtPageSetDesc: aText = ppLoadStr(kStrPage) + " " + pageSet(); break;
    case vtPageNo: aText = IntToStr(aPageNo); break;
    case vtPageNoDesc: aText = ppLoadStr(kStrPage) + " " + IntToStr(aPageNo); break;
    case vtTime: aText = TimeToStr(Time()); break;
  }
}

void ppGetSystemVariableText(TppVarType aVarType, Integer aPageNo, Integer aPageCount,
                             std::string& aText, bool aKnown, Integer aLanguageIndex,
                             TDateTime aPrintDateTime) {
  ppFormatSystemVariable(aVarType, aPageNo, aPageCount, aText, aKnown, aLanguageIndex,
                         aPrintDateTime);
}

TppVarType ppConvertCalcTypeToVarType(Integer aCalcType) {
  // Only the low seven bits select the type; a value that matches no case gives vtDate.
  switch (aCalcType & 0x7F) {
    case ctDateTime: return vtDateTime;
    case ctPrintDateTime: return vtPrintDateTime;
    case ctPageCount: return vtPageCount;
    case ctPageSet: return vtPageSet;
    case ctPageSetDesc: return vtPageSetDesc;
    case ctPageNo: return vtPageNo;
    case ctPageNoDesc: return vtPageNoDesc;
    case ctTime: return vtTime;
    default: return vtDate;
  }
}

// The case numbers follow the order of TppVarEventType, so 8 (veGroupStart) gives
// evBeforeGroupBreak. Bits above the low seven are ignored; 0 and unlisted numbers give
// evRecordTraversed.
Integer ppVarEventToEventID(Integer aEvent) {
  switch (aEvent & 0x7F) {
    case 1: return evTraversal;
    case 2: return evStartPage;
    case 3: return evEndPage;
    case 4: return evStartColumn;
    case 5: return evEndColumn;
    case 6: return evReportStart;
    case 7: return evReportEnd;
    case 8: return evBeforeGroupBreak;
    case 9: return evAfterGroupBreak;
    case 10: return evBeforeGroupHeader;
    case 11: return evBeforeGroupFooter;
    default: return evRecordTraversed;
  }
}

// ---- files and folders ------------------------------------------------------------------------

std::string ppGetTempPath() { return GetTempFolder(); }

std::string ppGetSystemDir() { return GetConfigFolder(); }

std::string ppGetTempFileName(const std::string& aFolder, const std::string& aPrefix) {
  try {
    // At most three characters of the prefix.
    TTempFileStream file(aFolder, aPrefix.substr(0, 3), ".tmp");
    // The result is built before the stream object is destroyed at the end of the block.
    return file.GetFileName();
  } catch (const EFCreateError&) {
    // An empty name tells the caller that the file could not be created; other exceptions pass
    // through.
    return {};
  }
}

// ---- published properties by name ------------------------------------------------------------

bool ppHasPublishedProp(const TObject* aComponent, const std::string& aName) {
  return aComponent && IsPublishedProp(aComponent, aName);
}

// A property that is missing or has no ordinal getter reads as 0, just like a stored 0;
// ppHasPublishedProp tells whether the name exists.
Int64 ppGetOrdPropValue(const TObject* aComponent, const std::string& aName) {
  const TPropInfo* p = GetPropInfo(aComponent, aName);
  return p && p->GetOrd ? p->GetOrd(aComponent) : 0;
}

std::string ppGetStrPropValue(const TObject* aComponent, const std::string& aName) {
  const TPropInfo* p = GetPropInfo(aComponent, aName);
  return p && p->GetStr ? p->GetStr(aComponent) : std::string();
}

// Does nothing, without an error, when the property is missing or has no ordinal setter.
void ppSetOrdPropValue(TObject* aComponent, const std::string& aName, Int64 aValue) {
  const TPropInfo* p = GetPropInfo(aComponent, aName);
  if (p && p->SetOrd) p->SetOrd(aComponent, aValue);
}

void ppSetMethodPropValue(TObject* aComponent, const std::string& aName, const TMethod& aMethod) {
  const TPropInfo* p = GetPropInfo(aComponent, aName);
  if (p && p->SetMethod) p->SetMethod(aComponent, aMethod);
}

TMethod ppGetMethodByName(TObject* aObject, const std::string& aName) {
  return aObject ? MethodByName(aObject, aName) : TMethod{};
}

std::string ppGetEnumName(const TTypeInfo* aTypeInfo, Integer aValue) {
  return aTypeInfo ? GetEnumName(aTypeInfo, aValue) : std::string();
}

// ---- streams ------------------------------------------------------------------------------------

Integer ppCheckStoredLimit(Integer aValue, Integer aMax, const char* aName) {
  // The limit itself is still accepted; only a larger value raises, naming the property.
  if (aValue > aMax) throw EReadError(Format(msg::InvalidPropertyValueFor, {aValue, aName}));
  return aValue;
}

Integer ppReadIntegerValue(TReader& aReader) {
  switch (aReader.NextValue()) {
    case vaExtended:
    case vaSingle:
    case vaCurrency:
    case vaDate: {
      const Extended v = aReader.ReadFloat();
      // Trunc rounds toward zero, so the open bounds lie one outside the Integer range:
      // 2147483647.9 still gives 2147483647. The negated test also rejects NaN, for which every
      // comparison is false.
      if (!(v > -2147483649.0L && v < 2147483648.0L)) throw EReadError(msg::InvalidPropertyValue);
      return static_cast<Integer>(Trunc(v));
    }
    default:
      return aReader.ReadInteger();
  }
}

// On success the reader stands before the property's value, ready to read it. The properties
// passed over are consumed, so a caller that needs them must restore the position, as
// PeekIdentProperty does.
bool TppHReaderUtils::SkipToProperty(TReader& aReader, const std::string& aName) {
  while (!aReader.EndOfList()) {
    if (aReader.ReadStr() == aName) return true;
    aReader.SkipValue();
  }
  return false;
}

bool TppHReaderUtils::PeekIdentProperty(TReader& aReader, const std::string& aName,
                                        std::string& aIdent) {
  aIdent.clear();
  TStream& stream = aReader.Stream();
  const Int64 start = stream.GetPosition();
  try {
    if (SkipToProperty(aReader, aName) && aReader.NextValue() == vaIdent) {
      aIdent = aReader.ReadIdent();
      // Keeps only what follows the last point, so a qualified "Type.Value" gives "Value".
      const size_t dot = aIdent.rfind('.');
      if (dot != std::string::npos) aIdent.erase(0, dot + 1);
    }
  } catch (...) {
    // The position is restored on failure too, so that a caller handling the error finds the
    // stream where it was.
    stream.SetPosition(start);
    throw;
  }
  stream.SetPosition(start);
  return !aIdent.empty();
}

// ---- registration list ----------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TppRegList, TStringList, nullptr)

Integer TppRegList::AddObject(const std::string& s, void* object) {
  // The base call comes first, so observers see the list with the new entry, and an exception from
  // it tells nobody.
  const Integer index = TStringList::AddObject(s, object);
  NotifyObservers();
  return index;
}

void TppRegList::Delete(Integer index) {
  TStringList::Delete(index);
  NotifyObservers();
}

// Ignores nullptr and an observer already present, so each is told once per change. The list keeps
// bare pointers and does not delete them; an observer must be removed before it is destroyed.
void TppRegList::AddObserver(IppRegListObserver* aObserver) {
  if (aObserver && std::find(observers_.begin(), observers_.end(), aObserver) == observers_.end())
    observers_.push_back(aObserver);
}

void TppRegList::RemoveObserver(IppRegListObserver* aObserver) {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), aObserver), observers_.end());
}

void TppRegList::NotifyObservers() {
  // A copy, so that an observer may leave while it is told.
  const std::vector<IppRegListObserver*> observers = observers_;
  // The second lookup skips an observer that an earlier one removed, and perhaps destroyed, during
  // this round. One added during the round is first told of the next change.
  for (IppRegListObserver* o : observers)
    if (std::find(observers_.begin(), observers_.end(), o) != observers_.end()) o->RegListChanged(this);
}

// ---- process-wide flags ------------------------------------------------------------------------------

namespace {
// Raised and lowered by the one background print worker; atomic so that the
// main thread reads a whole value.
std::atomic<Integer> backgroundPrintCount{0};
}  // namespace

void ppIncBackgroundPrintCount() { backgroundPrintCount.fetch_add(1); }

// Lowers the count but never below 0, even when called without a matching increment. A failed
// exchange reloads current, so the test against 0 is repeated with the fresh value.
void ppDecBackgroundPrintCount() {
  Integer current = backgroundPrintCount.load();
  while (current > 0 && !backgroundPrintCount.compare_exchange_weak(current, current - 1)) {
  }
}

Integer ppGetBackgroundPrintCount() { return backgroundPrintCount.load(); }

// True on the main thread at any time, and on every thread while at least one background print is
// counted.
bool ppIsSharedContext() { return backgroundPrintCount.load() > 0 || IsMainThread(); }

bool ppIsWindowsXP() { return false; }

// ---- display formats ---------------------------------------------------------------------------

std::string ppFormatValue(const std::string& aDisplayFormat, TppDataType aDataType, const Variant& aValue) {
  return TppDisplayFormat::FormatValue(aDisplayFormat, aDataType, aValue);
}
