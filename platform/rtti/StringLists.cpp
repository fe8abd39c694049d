/*
 * Keeps ordered lists of text lines, each with an optional untyped pointer, and converts them to
 * and from plain text, delimited text and streams. TStrings builds its searches, name and value
 * access and conversions on basic calls such as Get, Insert and Delete, which TStringList supplies
 * over a vector. TStringList puts each edit between Changing and Changed, and BeginUpdate and
 * EndUpdate reduce a series of edits to one notification of each kind. In a sorted list Find gives
 * the place for a new line, and calls that set a line at a given index throw. Attached pointers
 * are copied and dropped, not freed.
 */
#include "platform/rtti/StringLists.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/core/Conversions.h"
#include "platform/core/Exceptions.h"
#include "platform/rtti/Filer.h"
#include "platform/core/Messages.h"
#include "platform/core/ScopeGuard.h"
#include "platform/io/Streams.h"

namespace {

// The cast keeps UTF-8 bytes from 0x80 up from comparing as negative, which would quote them as if
// they were control characters.
bool NeedsQuoting(const std::string& s, char delimiter, char quote) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) <= ' ' || c == quote || c == delimiter) return true;
  }
  return false;
}

// Quotes inside are doubled, so a"b becomes "a""b"; ParseDelimitedText undoes this.
std::string QuotedString(const std::string& s, char quote) {
  std::string r;
  r.reserve(s.size() + 2);
  r += quote;
  for (char c : s) {
    if (c == quote) r += quote;
    r += c;
  }
  r += quote;
  return r;
}

std::string DelimitedTextOf(const TStrings& list, char delimiter, char quote) {
  const Integer count = list.GetCount();
  // One empty line is written as a pair of quotes, since an empty result already stands for a list
  // without lines.
  if (count == 1 && list.Get(0).empty()) return std::string(2, quote);
  std::string result;
  for (Integer i = 0; i < count; ++i) {
    if (i > 0) result += delimiter;
    std::string s = list.Get(i);
    result += NeedsQuoting(s, delimiter, quote) ? QuotedString(s, quote) : s;
  }
  return result;
}

// Blanks separate items just as the delimiter does, so "a b,c" gives three lines. Each pass of the
// loop adds one item and then steps over the blanks and at most one delimiter behind it.
void ParseDelimitedText(TStrings& list, const std::string& text, char delimiter, char quote) {
  TStringsUpdate guard(list);
  list.Clear();
  const std::size_t n = text.size();
  auto blank = [&text](std::size_t p) { return static_cast<unsigned char>(text[p]) <= ' '; };
  std::size_t p = 0;
  while (p < n && blank(p)) ++p;
  while (p < n) {
    std::string item;
    // A doubled quote stands for one quote character and a single one closes the item. Without a
    // closing quote the item runs to the end of the text.
    if (text[p] == quote) {
      ++p;
      while (p < n) {
        if (text[p] == quote) {
          if (p + 1 < n && text[p + 1] == quote) {
            item += quote;
            p += 2;
          } else {
            ++p;
            break;
          }
        } else {
          item += text[p++];
        }
      }
    } else {
      const std::size_t start = p;
      while (p < n && !blank(p) && text[p] != delimiter) ++p;
      item.assign(text, start, p - start);
    }
    list.Add(item);
    while (p < n && blank(p)) ++p;
    if (p < n && text[p] == delimiter) {
      // A delimiter at the very end has one more, empty item behind it: "a," gives "a" and an
      // empty line. The loop would stop before adding it.
      if (p + 1 == n) list.Add(std::string());
      do {
        ++p;
      } while (p < n && blank(p));
    }
  }
}

template <typename Handler, typename Sender>
void Fire(const Handler& handler, Sender& sender) {
  if (handler) {
    Handler copy = handler;  // the handler may replace itself while it runs
    copy(sender);
  }
}

}  // namespace

// ---- TStrings -------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TStrings, TPersistent, nullptr)
FOLIAN_IMPLEMENT_CLASS(TStringList, TStrings, nullptr)

void TStrings::IndexError(Integer index) {
  throw EStringListError(Format(msg::ListIndexError, {index}));
}

// Replaces the line by removing and inserting it, so the object is fetched first to be put back.
// That fetch also checks the index before anything changes.
void TStrings::Put(Integer index, const std::string& s) {
  void* object = GetObject(index);
  TStringsUpdate guard(*this);
  Delete(index);
  InsertObject(index, s, object);
}

// The plain class stores no objects: it checks the index and reports none, and PutObject drops
// what it is given.
void* TStrings::GetObject(Integer index) const {
  if (index < 0 || index >= GetCount()) IndexError(index);
  return nullptr;
}

void TStrings::PutObject(Integer, void*) {}

void TStrings::InsertObject(Integer index, const std::string& s, void* object) {
  TStringsUpdate guard(*this);
  Insert(index, s);
  PutObject(index, object);
}

Integer TStrings::Add(const std::string& s) {
  const Integer index = GetCount();
  Insert(index, s);
  return index;
}

Integer TStrings::AddObject(const std::string& s, void* object) {
  TStringsUpdate guard(*this);
  const Integer index = Add(s);
  PutObject(index, object);
  return index;
}

void TStrings::Exchange(Integer index1, Integer index2) {
  // Everything is read before the first write, because the first Put overwrites the line at
  // index1. The reads also check both indexes.
  std::string s1 = Get(index1);
  std::string s2 = Get(index2);
  void* o1 = GetObject(index1);
  void* o2 = GetObject(index2);
  TStringsUpdate guard(*this);
  Put(index1, s2);
  // Set after Put, as Put carries the old object over to the new text.
  PutObject(index1, o2);
  Put(index2, s1);
  PutObject(index2, o1);
}

void TStrings::Move(Integer curIndex, Integer newIndex) {
  // Both indexes are checked before anything is taken out.
  std::string s = Get(curIndex);
  void* object = GetObject(curIndex);
  // Called only for its index check.
  Get(newIndex);
  if (curIndex == newIndex) return;
  TStringsUpdate guard(*this);
  Delete(curIndex);
  // newIndex counts in the list without the line, so the line ends up exactly there: moving 0 to 2
  // in A B C D gives B C A D.
  InsertObject(newIndex, s, object);
}

Integer TStrings::IndexOf(const std::string& s) const {
  const Integer count = GetCount();
  for (Integer i = 0; i < count; ++i) {
    // Uses CompareStrings, so what counts as equal follows the list's own comparison, including
    // case sensitivity in TStringList.
    if (CompareStrings(Get(i), s) == 0) return i;
  }
  return -1;
}

Integer TStrings::IndexOfName(const std::string& name) const {
  const Integer count = GetCount();
  for (Integer i = 0; i < count; ++i) {
    const std::string line = Get(i);
    // The name ends at the first separator, so a value may contain more of them. Lines without a
    // separator are passed over.
    const std::size_t sep = line.find(nameValueSeparator_);
    if (sep != std::string::npos && CompareStrings(line.substr(0, sep), name) == 0) return i;
  }
  return -1;
}

Integer TStrings::IndexOfObject(const void* object) const {
  const Integer count = GetCount();
  for (Integer i = 0; i < count; ++i) {
    if (GetObject(i) == object) return i;
  }
  return -1;
}

std::string TStrings::GetNames(Integer index) const {
  const std::string line = Get(index);
  const std::size_t sep = line.find(nameValueSeparator_);
  return sep == std::string::npos ? std::string() : line.substr(0, sep);
}

std::string TStrings::GetValues(const std::string& name) const {
  const Integer index = IndexOfName(name);
  // A missing name and a name with an empty value both give an empty string; IndexOfName tells
  // them apart.
  return index < 0 ? std::string() : GetValueFromIndex(index);
}

// An empty value removes the line, or does nothing when the name is absent, so this call does not
// store a name with nothing behind it.
void TStrings::SetValues(const std::string& name, const std::string& value) {
  const Integer index = IndexOfName(name);
  if (!value.empty()) {
    std::string line = name + nameValueSeparator_ + value;
    if (index < 0) {
      Add(line);
    } else {
      Put(index, line);
    }
  } else if (index >= 0) {
    Delete(index);
  }
}

std::string TStrings::GetValueFromIndex(Integer index) const {
  const std::string line = Get(index);
  const std::size_t sep = line.find(nameValueSeparator_);
  return sep == std::string::npos ? std::string() : line.substr(sep + 1);
}

void TStrings::SetValueFromIndex(Integer index, const std::string& value) {
  if (!value.empty()) {
    // A negative index appends a line with an empty name.
    if (index < 0) {
      Add(nameValueSeparator_ + value);
    } else {
      Put(index, GetNames(index) + nameValueSeparator_ + value);
    }
  } else if (index >= 0) {
    Delete(index);
  }
}

// The last line gets a line break too, which keeps an empty list (no text) apart from a list with
// one empty line (one line break).
std::string TStrings::GetText() const {
  const Integer count = GetCount();
  std::string result;
  for (Integer i = 0; i < count; ++i) {
    result += Get(i);
    result += "\r\n";
  }
  return result;
}

void TStrings::SetText(const std::string& text) {
  TStringsUpdate guard(*this);
  Clear();
  const std::size_t n = text.size();
  std::size_t p = 0;
  while (p < n) {
    const std::size_t start = p;
    while (p < n && text[p] != '\r' && text[p] != '\n') ++p;
    Add(text.substr(start, p - start));
    // Together these two steps take CR LF, a lone CR or a lone LF as one break. A break at the end
    // of the text adds no empty line, which matches what GetText writes.
    if (p < n && text[p] == '\r') ++p;
    if (p < n && text[p] == '\n') ++p;
  }
}

std::string TStrings::GetDelimitedText() const {
  return DelimitedTextOf(*this, delimiter_, quoteChar_);
}

void TStrings::SetDelimitedText(const std::string& text) {
  ParseDelimitedText(*this, text, delimiter_, quoteChar_);
}

std::string TStrings::GetCommaText() const { return DelimitedTextOf(*this, ',', '"'); }

void TStrings::SetCommaText(const std::string& text) { ParseDelimitedText(*this, text, ',', '"'); }

void TStrings::Assign(const TStrings& source) {
  // Without this test, Clear would empty the source before it is copied.
  if (&source == this) return;
  TStringsUpdate guard(*this);
  Clear();
  delimiter_ = source.delimiter_;
  quoteChar_ = source.quoteChar_;
  nameValueSeparator_ = source.nameValueSeparator_;
  AddStrings(source);
}

void TStrings::Assign(const TPersistent* source) {
  if (const auto* strings = dynamic_cast<const TStrings*>(source)) {
    Assign(*strings);
    return;
  }
  TPersistent::Assign(source);
}

void TStrings::DefineProperties(TFiler& filer) {
  // The lines are written as a list of strings without their objects, and an empty list is not
  // stored at all. Reading replaces the present lines.
  filer.DefineProperty(
      "Strings",
      [this](TReader& reader) {
        TStringsUpdate guard(*this);
        Clear();
        reader.ReadListBegin();
        while (!reader.EndOfList()) Add(reader.ReadString());
        reader.ReadListEnd();
      },
      [this](TWriter& writer) {
        writer.WriteListBegin();
        const Integer count = GetCount();
        for (Integer i = 0; i < count; ++i) writer.WriteString(Get(i));
        writer.WriteListEnd();
      },
      GetCount() > 0);
}

void TStrings::AddStrings(const TStrings& source) {
  TStringsUpdate guard(*this);
  const Integer count = source.GetCount();
  if (&source == this) {
    // Adding to itself: take a snapshot first, as a sorted list moves lines.
    std::vector<std::pair<std::string, void*>> lines;
    lines.reserve(static_cast<std::size_t>(count));
    for (Integer i = 0; i < count; ++i) lines.emplace_back(Get(i), GetObject(i));
    for (auto& line : lines) AddObject(line.first, line.second);
    return;
  }
  for (Integer i = 0; i < count; ++i) AddObject(source.Get(i), source.GetObject(i));
}

// Compares the text exactly, whatever the list's case setting, and ignores the objects.
bool TStrings::Equals(const TStrings& other) const {
  const Integer count = GetCount();
  if (count != other.GetCount()) return false;
  for (Integer i = 0; i < count; ++i) {
    if (Get(i) != other.Get(i)) return false;
  }
  return true;
}

void TStrings::LoadFromFile(const std::string& fileName) {
  TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(stream);
}

void TStrings::SaveToFile(const std::string& fileName) const {
  TFileStream stream(fileName, fmCreate);
  SaveToStream(stream);
}

void TStrings::LoadFromStream(TStream& stream) {
  const Int64 position = stream.GetPosition();
  const Int64 size = stream.GetSize();
  std::string text;
  // Reads from the current position to the end of the stream. The text is cut to the bytes
  // received, and a negative count is taken as none.
  if (position >= 0 && size > position) {
    text.resize(static_cast<std::size_t>(size - position));
    const Int64 got = stream.Read(text.data(), static_cast<Int64>(text.size()));
    text.resize(static_cast<std::size_t>(std::max<Int64>(got, 0)));
  }
  // Drops a UTF-8 byte order mark; SaveToStream does not write one.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  SetText(text);
}

void TStrings::SaveToStream(TStream& stream) const {
  const std::string text = GetText();
  stream.WriteBuffer(text.data(), static_cast<Int64>(text.size()));
}

// Calls may nest; only the outermost pair reaches SetUpdateState.
void TStrings::BeginUpdate() {
  if (updateCount_ == 0) SetUpdateState(true);
  ++updateCount_;
}

void TStrings::EndUpdate() {
  // A call without a matching BeginUpdate is ignored, so the count cannot go below zero. The count
  // is already 0 when SetUpdateState(false) runs, so a change made by the handler notifies at
  // once.
  if (updateCount_ == 0) return;
  if (--updateCount_ == 0) SetUpdateState(false);
}

int TStrings::CompareStrings(const std::string& s1, const std::string& s2) const {
  return CompareText(s1, s2);
}

void TStrings::SetUpdateState(bool) {}

// ---- TStringList ----------------------------------------------------------------

void TStringList::CheckIndex(Integer index) const {
  if (index < 0 || index >= GetCount()) IndexError(index);
}

void TStringList::CheckNotSorted() const {
  // Setting a line at a chosen index could break the order that Find depends on. Delete and
  // PutObject skip this check, as they cannot disturb it.
  if (sorted_) throw EStringListError(msg::SortedListError);
}

std::string TStringList::Get(Integer index) const {
  CheckIndex(index);
  return items_[static_cast<std::size_t>(index)].s;
}

void TStringList::Put(Integer index, const std::string& s) {
  CheckNotSorted();
  CheckIndex(index);
  Changing();
  items_[static_cast<std::size_t>(index)].s = s;
  Changed();
}

void* TStringList::GetObject(Integer index) const {
  CheckIndex(index);
  return items_[static_cast<std::size_t>(index)].object;
}

void TStringList::PutObject(Integer index, void* object) {
  CheckIndex(index);
  Changing();
  items_[static_cast<std::size_t>(index)].object = object;
  Changed();
}

void TStringList::Insert(Integer index, const std::string& s) { InsertObject(index, s, nullptr); }

void TStringList::InsertObject(Integer index, const std::string& s, void* object) {
  CheckNotSorted();
  // An index equal to the count is valid and appends.
  if (index < 0 || index > GetCount()) IndexError(index);
  InsertItem(index, s, object);
}

// Leaves out the sorted check because AddObject also comes here for sorted lists, with an index
// that keeps the order.
void TStringList::InsertItem(Integer index, const std::string& s, void* object) {
  Changing();
  items_.insert(items_.begin() + index, Item{s, object});
  Changed();
}

void TStringList::Delete(Integer index) {
  CheckIndex(index);
  Changing();
  items_.erase(items_.begin() + index);
  Changed();
}

void TStringList::Clear() {
  // Clearing an empty list fires no events.
  if (items_.empty()) return;
  Changing();
  items_.clear();
  items_.shrink_to_fit();
  Changed();
}

Integer TStringList::Add(const std::string& s) { return AddObject(s, nullptr); }

Integer TStringList::AddObject(const std::string& s, void* object) {
  Integer index = GetCount();
  // In a sorted list Find replaces the index with the place to insert at, even when it returns
  // false. An unsorted list is not searched, so duplicates_ has no effect there. With dupIgnore
  // the index of the present line is returned and the new object is not stored.
  if (sorted_ && Find(s, index)) {
    if (duplicates_ == dupIgnore) return index;
    if (duplicates_ == dupError) throw EStringListError(msg::DuplicateString);
  }
  InsertItem(index, s, object);
  return index;
}

void TStringList::Exchange(Integer index1, Integer index2) {
  CheckNotSorted();
  CheckIndex(index1);
  CheckIndex(index2);
  Changing();
  std::swap(items_[static_cast<std::size_t>(index1)], items_[static_cast<std::size_t>(index2)]);
  Changed();
}

void TStringList::Move(Integer curIndex, Integer newIndex) {
  CheckNotSorted();
  CheckIndex(curIndex);
  CheckIndex(newIndex);
  if (curIndex == newIndex) return;
  Changing();
  auto first = items_.begin();
  if (curIndex < newIndex) {
    // Rotating shifts only the lines between the two places: from A B C D, moving 0 to 2 gives B C
    // A D, and moving 2 to 0 gives C A B D.
    std::rotate(first + curIndex, first + curIndex + 1, first + newIndex + 1);
  } else {
    std::rotate(first + newIndex, first + curIndex, first + curIndex + 1);
  }
  Changed();
}

Integer TStringList::IndexOf(const std::string& s) const {
  if (sorted_) {
    Integer index = -1;
    return Find(s, index) ? index : -1;
  }
  return TStrings::IndexOf(s);
}

// A binary search that needs the lines in CompareStrings order. Lines before lo are less than s
// and lines from hi on are not, so index ends at the first equal line or, if there is none, where
// s belongs. In a, c, e a search for d returns false with index 2.
bool TStringList::Find(const std::string& s, Integer& index) const {
  std::size_t lo = 0;
  std::size_t hi = items_.size();
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (CompareStrings(items_[mid].s, s) < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  index = static_cast<Integer>(lo);
  return lo < items_.size() && CompareStrings(items_[lo].s, s) == 0;
}

void TStringList::SortItems() {
  ListQuickSort(items_, 0, static_cast<std::ptrdiff_t>(items_.size()) - 1,
            [this](const Item& a, const Item& b) { return CompareStrings(a.s, b.s); });
}

void TStringList::Sort() {
  if (sorted_ || items_.size() < 2) return;
  Changing();
  SortItems();
  Changed();
}

void TStringList::SetSorted(bool value) {
  if (value == sorted_) return;
  // Sorting comes before the flag is set, because Sort returns at once on a list marked as sorted.
  // Switching the flag off leaves the lines as they are.
  if (value) Sort();
  sorted_ = value;
}

void TStringList::SetCaseSensitive(bool value) {
  if (value == caseSensitive_) return;
  caseSensitive_ = value;
  // The new comparison can order the lines differently, and Find would then miss some. SortItems
  // is called directly, as Sort does nothing on a sorted list.
  if (sorted_ && items_.size() > 1) {
    Changing();
    SortItems();
    Changed();
  }
}

int TStringList::CompareStrings(const std::string& s1, const std::string& s2) const {
  if (!caseSensitive_) return CompareText(s1, s2);
  // Compares byte by byte, so "B" comes before "a"; the result is reduced to -1, 0 or 1.
  const int c = s1.compare(s2);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

void TStringList::Changing() {
  if (GetUpdateCount() == 0) {
    Fire(onChanging_, *this);
  } else if (!changedInUpdate_) {
    // Inside an update only the first edit fires onChanging_. The flag is set before the call, so
    // an edit made by the handler itself does not fire it again.
    changedInUpdate_ = true;
    Fire(onChanging_, *this);
  }
}

void TStringList::Changed() {
  if (GetUpdateCount() == 0) {
    Fire(onChange_, *this);
  } else {
    // Leaves the event to SetUpdateState, which fires onChange_ once when the outermost update
    // ends, and only if something was edited.
    changedInUpdate_ = true;
  }
}

void TStringList::SetUpdateState(bool updating) {
  if (updating) {
    changedInUpdate_ = false;
  } else if (changedInUpdate_) {
    // Cleared before the handler runs, so a new update begun inside it starts from a clear state.
    changedInUpdate_ = false;
    Fire(onChange_, *this);
  }
}
