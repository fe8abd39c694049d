#pragma once
// A report of generated rows, as the engine's speed benchmark and the tests
// that pin its output use it: a pipeline whose rows are made on the fly (the
// data itself takes no memory however many rows a report walks) and the
// layout printed from it.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Variant.h"
#include "platform/rtti/StringLists.h"
#include "report/model/ppDB.h"

// Rows in one value of the "Group" field.
inline constexpr int kGroupRows = 50;

// Rows made from their number, as the Qt yardstick makes them: id, name,
// date, quantity, price, amount, and the group number (one per kGroupRows
// rows).
// Moves behave as a data set's: the end flag is set by a move past the last
// row. A bookmark is the row number itself.
class TRowsPipeline : public TppDataPipeline {
  FOLIAN_CLASS(TRowsPipeline, TppDataPipeline)

 public:
  explicit TRowsPipeline(TComponent* aOwner) : TppDataPipeline(aOwner) {}

  void SetRowCount(int aRows) { rows_ = aRows; }
  void CreateFields() {
    const struct {
      const char* name;
      TppDataType type;
    } fields[] = {{"Id", dtInteger}, {"Name", dtString},    {"Date", dtString},  {"Quantity", dtInteger},
                  {"Price", dtDouble}, {"Amount", dtDouble}, {"Group", dtInteger}};
    for (const auto& f : fields) {
      auto* field = new TppField(Owner());
      field->SetFieldName(f.name);
      field->SetDataType(f.type);
      field->SetParent(this);
      fields_.push_back(field);
    }
  }

  bool IsDataSetBOF() override { return !active_ || bof_; }
  bool IsDataSetEOF() override { return !active_ || eof_; }
  void OpenDataSet() override {
    active_ = true;
    cursor_ = 0;
    bof_ = true;
    eof_ = rows_ == 0;
  }
  void CloseDataSet() override { active_ = false; }
  bool GetActive() override { return active_; }
  Integer MoveDataSetBy(Integer aCount) override {
    if (rows_ == 0) {
      bof_ = eof_ = true;
      return 0;
    }
    Integer target = cursor_ + aCount;
    bof_ = eof_ = false;
    if (target > rows_ - 1) {
      target = rows_ - 1;
      eof_ = true;
    }
    if (target < 0) {
      target = 0;
      bof_ = true;
    }
    const Integer moved = target - cursor_;
    cursor_ = target;
    return moved;
  }
  void GotoFirstRecord() override {
    cursor_ = 0;
    bof_ = true;
    eof_ = rows_ == 0;
    TppDataPipeline::GotoFirstRecord();
  }
  void GotoLastRecord() override {
    cursor_ = rows_ > 0 ? rows_ - 1 : 0;
    eof_ = true;
    bof_ = rows_ == 0;
    TppDataPipeline::GotoLastRecord();
  }
  TppBookmark GetBookmark() override { return cursor_ + 1; }
  void FreeBookmark(TppBookmark) override {}
  void GotoBookmark(TppBookmark aBookmark) override {
    cursor_ = static_cast<Integer>(aBookmark - 1);
    bof_ = eof_ = false;
    TppDataPipeline::GotoBookmark(aBookmark);
  }
  Integer CompareBookmarks(TppBookmark a, TppBookmark b) override { return a < b ? -1 : (a > b ? 1 : 0); }
  bool DataChangesDisabled() override { return false; }
  TppField* GetCurrentField() override { return nullptr; }
  Integer GetFieldCount() override { return static_cast<Integer>(fields_.size()); }
  TppField* GetField(Integer aIndex) override { return fields_.at(static_cast<size_t>(aIndex)); }
  bool GetFieldNames(TStrings* aList) override {
    for (TppField* f : fields_) aList->Add(f->GetFieldName());
    return true;
  }
  TppField* GetFieldForAlias(const std::string& aAlias) override {
    for (TppField* f : fields_)
      if (f->GetFieldAlias() == aAlias || f->GetFieldName() == aAlias) return f;
    return nullptr;
  }
  std::string GetFieldNameForAlias(const std::string& aAlias) override {
    TppField* f = GetFieldForAlias(aAlias);
    return f ? f->GetFieldName() : aAlias;
  }
  TppDataType GetFieldDataType(const std::string& aName) override {
    TppField* f = GetFieldForAlias(aName);
    return f ? f->GetDataType() : dtNotKnown;
  }
  bool IsFieldNull(const std::string&) override { return !active_; }
  void GetFieldValue(const std::string& aName, Variant& aValue) override { aValue = Value(aName); }
  Double GetFieldAsDouble(const std::string& aName) override { return Value(aName).AsDouble(); }
  std::string GetFieldAsString(const std::string& aName) override { return VarToStr(Value(aName)); }
  TPicture* GetFieldAsPicture(const std::string&) override { return nullptr; }
  bool IsDataTypeSupported(TppDataType) override { return true; }
  Integer GetLinkCount() override { return 0; }
  TppMasterFieldLink* GetLink(Integer) override { return nullptr; }
  TppMasterFieldLink* AddLink(TppDataPipeline*, const std::string&, const std::string&) override { return nullptr; }
  bool IsLinked() override { return false; }
  void FreeLinks() override {}
  Integer CompareLinkValues() override { return 0; }
  void LinkedFirst() override { GotoFirstRecord(); }
  void LinkedLast() override { GotoLastRecord(); }
  Integer LinkedMoveBy(Integer aCount) override { return MoveDataSetBy(aCount); }

 private:
  Variant Value(const std::string& aName) const {
    const int i = cursor_;
    const int quantity = i % 7 + 1;
    const double price = i % 100 + 0.5;
    if (aName == "Id") return Variant(i + 1);
    if (aName == "Name") return Variant("Item " + std::to_string(i % 997 + 1));
    if (aName == "Date") {
      // Days from 1 January 2024 within one year, as dd.mm.yyyy.
      static const int kMonthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
      int day = i % 366, month = 0;
      while (day >= kMonthDays[month]) day -= kMonthDays[month++];
      char text[32];
      std::snprintf(text, sizeof text, "%02d.%02d.2024", day + 1, month + 1);
      return Variant(std::string(text));
    }
    if (aName == "Quantity") return Variant(quantity);
    if (aName == "Price") return Variant(price);
    if (aName == "Amount") return Variant(quantity * price);
    if (aName == "Group") return Variant(i / kGroupRows);
    return Variant();
  }

  std::vector<TppField*> fields_;
  int rows_ = 0;
  Integer cursor_ = 0;
  bool active_ = false;
  bool bof_ = true;
  bool eof_ = true;
};

class TComponent;
class TppReport;

// The layout of the rows report, the same page, rows and totals as the Qt
// yardstick's (bench/qt): on A4 with 6.35 mm margins,
//   - a detail band 5 mm high per row with six data-aware texts (id, name,
//     date, quantity, price and amount, the last two as "#,0.00") in Arial
//     9 pt and a line under them;
//   - a group on every kGroupRows rows whose footer sums the amounts;
//   - "Page N of M" in the page footer (the report runs two passes).
// It prints to aDeviceType without dialogs; the page cache is off.
std::string RowsReportLayout(const std::string& aDeviceType = "PDF");

// The rows report of aRows rows read into aForm (named "Form1"), with its
// pipeline "plRows"; nullptr when the layout holds no report.
TppReport* ReadRowsReport(TComponent& aForm, int aRows, const std::string& aDeviceType = "PDF");

// Another layout over the same rows: aForm is named "Form1" and given the
// pipeline "plRows" of aRows rows, then aLayoutText (a form's text, "object
// Form1: TComponent ... end", whose report is "ppReport1") is read into it.
// The report; nullptr when the layout holds none.
TppReport* ReadRowsLayout(TComponent& aForm, int aRows, const std::string& aLayoutText);
