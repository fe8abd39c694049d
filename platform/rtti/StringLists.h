#pragma once
// String lists. TStrings is the abstract list of text lines (each with an
// untyped object pointer) that list boxes, memos and other controls expose;
// TStringList is the stand-alone implementation, optionally kept sorted.
// TStrings is persistent: component streams carry its lines as the defined
// property "Strings" (a list of strings), so string-list properties of
// components stream with them. Text is UTF-8. Comparisons that ignore letter
// case fold the ASCII letters A-Z only; other bytes compare by value, so the
// order is the order of the code points.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Lists.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/Types.h"
#include "platform/rtti/Component.h"

class TStream;
class TFiler;
class TReader;
class TWriter;

// ---- TStrings -----------------------------------------------------------------
// The abstract string list. Descendants provide Get, GetCount, Insert,
// Delete and Clear (and the object slots when they keep objects); everything
// else is built on those.
class TStrings : public TPersistent {
  FOLIAN_CLASS(TStrings, TPersistent)

 public:
  TStrings() = default;
  TStrings(const TStrings&) = delete;
  TStrings& operator=(const TStrings&) = delete;
  virtual ~TStrings() = default;

  // ---- primitives
  virtual Integer GetCount() const = 0;
  virtual std::string Get(Integer index) const = 0;
  // Default: delete the line and insert the new text with its object.
  virtual void Put(Integer index, const std::string& s);
  // Default: lists without objects answer nullptr and ignore PutObject.
  virtual void* GetObject(Integer index) const;
  virtual void PutObject(Integer index, void* object);
  virtual void Insert(Integer index, const std::string& s) = 0;
  virtual void InsertObject(Integer index, const std::string& s, void* object);
  virtual void Delete(Integer index) = 0;
  virtual void Clear() = 0;

  // ---- lines
  // Add and AddObject answer the new line's index.
  virtual Integer Add(const std::string& s);
  virtual Integer AddObject(const std::string& s, void* object);
  virtual void Exchange(Integer index1, Integer index2);
  virtual void Move(Integer curIndex, Integer newIndex);
  // Index of the first line equal to s under CompareStrings, or -1.
  virtual Integer IndexOf(const std::string& s) const;
  // Index of the first line "name=..." whose name equals `name` under
  // CompareStrings, or -1.
  Integer IndexOfName(const std::string& name) const;
  Integer IndexOfObject(const void* object) const;

  std::string GetStrings(Integer index) const { return Get(index); }
  void SetStrings(Integer index, const std::string& s) { Put(index, s); }
  void* GetObjects(Integer index) const { return GetObject(index); }
  void SetObjects(Integer index, void* object) { PutObject(index, object); }

  // ---- name=value lines
  // The text before the first separator; "" when the line has none.
  std::string GetNames(Integer index) const;
  // The text after the first separator of the named line; "" when absent.
  std::string GetValues(const std::string& name) const;
  // Replaces the named line's value, or adds "name=value"; an empty value
  // deletes the named line.
  void SetValues(const std::string& name, const std::string& value);
  // The text after the first separator of line `index`; "" without one.
  std::string GetValueFromIndex(Integer index) const;
  // Replaces line `index` by "name=value" (appending a line for index -1);
  // an empty value deletes the line.
  void SetValueFromIndex(Integer index, const std::string& value);
  char GetNameValueSeparator() const { return nameValueSeparator_; }
  void SetNameValueSeparator(char c) { nameValueSeparator_ = c; }

  // ---- whole text
  // Every line followed by CR LF.
  std::string GetText() const;
  // Replaces the lines; lines end at CR LF, LF or CR. A break at the very end
  // adds no empty line.
  void SetText(const std::string& text);
  // Delimited form: lines joined by Delimiter; a line holding the delimiter,
  // the quote character or a byte up to the space (blank and control
  // characters) is written quoted, inner quotes doubled. A list of one
  // empty line gives two quote characters.
  std::string GetDelimitedText() const;
  // Parses the delimited form: items are separated by the delimiter and by
  // unquoted blanks and control characters; quoted items are unquoted (a
  // doubled quote stands for one; an unclosed quote runs to the end); a
  // delimiter at the very end adds an empty item.
  void SetDelimitedText(const std::string& text);
  // DelimitedText with ',' and '"' whatever Delimiter and QuoteChar hold.
  std::string GetCommaText() const;
  void SetCommaText(const std::string& text);
  char GetDelimiter() const { return delimiter_; }
  void SetDelimiter(char c) { delimiter_ = c; }
  char GetQuoteChar() const { return quoteChar_; }
  void SetQuoteChar(char c) { quoteChar_ = c; }

  // ---- copying and comparing
  // Copies the lines, objects, delimiter, quote character and separator.
  virtual void Assign(const TStrings& source);
  // The same from any string list; other sources raise EConvertError.
  void Assign(const TPersistent* source) override;
  // The lines as the defined property "Strings" (written when there are any).
  void DefineProperties(TFiler& filer) override;
  void AddStrings(const TStrings& source);
  // Same count and byte-for-byte equal lines.
  bool Equals(const TStrings& other) const;

  // ---- files and streams (UTF-8, lines ending CR LF; a leading UTF-8 byte
  // order mark is skipped on loading)
  void LoadFromFile(const std::string& fileName);
  void SaveToFile(const std::string& fileName) const;
  // Reads from the stream's position to its end. A list that keeps its
  // lines in a document of its own (a rich-edit control's) reads and writes
  // that document instead.
  virtual void LoadFromStream(TStream& stream);
  virtual void SaveToStream(TStream& stream) const;

  // ---- batched changes
  // Nested BeginUpdate/EndUpdate pairs hold back change notices until the
  // outer EndUpdate. An EndUpdate without BeginUpdate is ignored.
  void BeginUpdate();
  void EndUpdate();
  Integer GetUpdateCount() const { return updateCount_; }

  // Answers < 0, 0 or > 0. The base compares ignoring ASCII letter case.
  virtual int CompareStrings(const std::string& s1, const std::string& s2) const;

 protected:
  // Called when the outer update starts (true) and ends (false).
  virtual void SetUpdateState(bool updating);
  // Raises EStringListError "List index out of bounds (%d)".
  [[noreturn]] static void IndexError(Integer index);

 private:
  Integer updateCount_ = 0;
  char delimiter_ = ',';
  char quoteChar_ = '"';
  char nameValueSeparator_ = '=';
};

// Keeps a string list in its update state for the lifetime of the guard. A
// change handler that raises at the closing EndUpdate passes its exception
// on, unless another exception is already on its way out.
class TStringsUpdate {
 public:
  explicit TStringsUpdate(TStrings& list) : end_(Begin(list)) {}

 private:
  struct EndUpdateOf {
    TStrings& list;
    void operator()() const { list.EndUpdate(); }
  };
  static EndUpdateOf Begin(TStrings& list) {
    list.BeginUpdate();
    return {list};
  }
  ScopeExit<EndUpdateOf> end_;
};

// ---- TStringList ------------------------------------------------------------------
class TStringList;
using TStringListNotify = std::function<void(TStringList& sender)>;

// Change notices: OnChanging fires before a line changes and OnChange after.
// Within BeginUpdate/EndUpdate the first change fires OnChanging once and the
// outer EndUpdate fires OnChange once, only when something changed. The list
// never frees its objects.
class TStringList : public TStrings {
  FOLIAN_CLASS(TStringList, TStrings)

 public:
  TStringList() = default;
  ~TStringList() override = default;

  Integer GetCount() const override { return static_cast<Integer>(items_.size()); }
  std::string Get(Integer index) const override;
  // Raises EStringListError "Operation not allowed on sorted list" when Sorted.
  void Put(Integer index, const std::string& s) override;
  void* GetObject(Integer index) const override;
  void PutObject(Integer index, void* object) override;
  // Insert, InsertObject, Exchange and Move raise EStringListError
  // "Operation not allowed on sorted list" when Sorted.
  void Insert(Integer index, const std::string& s) override;
  void InsertObject(Integer index, const std::string& s, void* object) override;
  void Delete(Integer index) override;
  void Clear() override;
  // On a sorted list the line goes to its place; an existing equal line is
  // handled by Duplicates: dupIgnore answers the existing index without
  // adding, dupError raises EStringListError "String list does not allow
  // duplicates", dupAccept adds before the equal lines. Unsorted lists append
  // and accept duplicates whatever Duplicates says.
  Integer Add(const std::string& s) override;
  Integer AddObject(const std::string& s, void* object) override;
  void Exchange(Integer index1, Integer index2) override;
  void Move(Integer curIndex, Integer newIndex) override;
  Integer IndexOf(const std::string& s) const override;

  // Binary search of a sorted list: answers whether s is present; `index`
  // receives the first equal line or the place where s would go.
  bool Find(const std::string& s, Integer& index) const;
  // Sorts an unsorted list (quicksort, equal lines keep no defined order);
  // a Sorted list is already in order.
  virtual void Sort();

  bool GetSorted() const { return sorted_; }
  void SetSorted(bool value);
  TDuplicates GetDuplicates() const { return duplicates_; }
  void SetDuplicates(TDuplicates value) { duplicates_ = value; }
  // Off by default. Changing it re-sorts a sorted list.
  bool GetCaseSensitive() const { return caseSensitive_; }
  void SetCaseSensitive(bool value);
  int CompareStrings(const std::string& s1, const std::string& s2) const override;

  const TStringListNotify& GetOnChange() const { return onChange_; }
  void SetOnChange(TStringListNotify handler) { onChange_ = std::move(handler); }
  const TStringListNotify& GetOnChanging() const { return onChanging_; }
  void SetOnChanging(TStringListNotify handler) { onChanging_ = std::move(handler); }

 protected:
  // Announce a change (or let the open update collect it).
  virtual void Changing();
  virtual void Changed();
  void SetUpdateState(bool updating) override;

 private:
  struct Item {
    std::string s;
    void* object = nullptr;
  };
  void CheckIndex(Integer index) const;
  void CheckNotSorted() const;
  void InsertItem(Integer index, const std::string& s, void* object);
  void SortItems();

  std::vector<Item> items_;
  bool sorted_ = false;
  bool caseSensitive_ = false;
  TDuplicates duplicates_ = dupIgnore;
  bool changedInUpdate_ = false;
  TStringListNotify onChange_;
  TStringListNotify onChanging_;
};
