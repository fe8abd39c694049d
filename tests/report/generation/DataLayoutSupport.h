#pragma once
// Support for tests of data-driven reports: in-memory pipelines whose columns
// have fields, a layout in text form read into a report whose owner already
// owns the pipelines the layout names (so that its DataPipeline names
// resolve), and a check that no pipeline has a bookmark out.
//
//   TComponent owner(nullptr);
//   TMemoryPipeline* rows = NewDataPipeline(&owner, "plRows", {{"Name"}}, {{Variant("a")}, {Variant("b")}});
//   TppReport* report = ReadLayoutWithPipelines(text, {rows});
//   ... generate ...
//   report->Free();
//   EXPECT_TRUE(NoBookmarkLeft({rows}));
//
// A layout that walks its data must say `AutoStop = False`: reading keeps
// the default True, which ends the report after one record.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/graphics/GuiSystem.h"
#include "report/generation/report/ppReport.h"
#include "report/model/types/ppUtilsUnits.h"
#include "tests/TestSupport.h"
#include "tests/report/model/MemoryPipeline.h"

// A column of a test pipeline.
struct TDataColumn {
  std::string name;
  TppDataType type = dtString;
};

// A named in-memory pipeline owned by aOwner, with its columns, their fields
// and its rows.
inline TMemoryPipeline* NewDataPipeline(TComponent* aOwner, const std::string& aName,
                                        const std::vector<TDataColumn>& aColumns,
                                        const std::vector<std::vector<Variant>>& aRows = {}) {
  auto* pipeline = new TMemoryPipeline(aOwner);
  pipeline->SetName(aName);
  for (const TDataColumn& c : aColumns) pipeline->AddColumn(c.name, c.type);
  for (const std::vector<Variant>& row : aRows) pipeline->AddRow(row);
  pipeline->CreateFields();
  return pipeline;
}

// Reads the layout aLayoutText (text form) into a new TppReport owned by the
// owner of aPipelines, as the form file of that owner would: the form is the
// root of the read, so the layout's references to the pipelines and between
// its own components (a calculation's reset group, say) resolve. The
// pipelines must be named and share one owner. A layout that cannot be read
// raises its read error and leaves no report behind.
inline TppReport* ReadLayoutWithPipelines(const std::string& aLayoutText,
                                          const std::vector<TppDataPipeline*>& aPipelines) {
  if (aPipelines.empty()) throw Exception("ReadLayoutWithPipelines: no pipeline given");
  TComponent* owner = aPipelines.front()->Owner();
  for (TppDataPipeline* p : aPipelines)
    if (!p->Owner() || p->Owner() != owner || p->GetName().empty())
      throw Exception("ReadLayoutWithPipelines: the pipelines need names and one owner");
  // The layout as the one component of its form (an unnamed form is named
  // while it is read).
  const std::string ownerName = owner->GetName();
  std::string form = "object " + (ownerName.empty() ? std::string("LayoutForm") : ownerName) + ": TComponent\n";
  std::istringstream lines(aLayoutText);
  for (std::string line; std::getline(lines, line);) form += "  " + line + "\n";
  form += "end\n";
  std::vector<TComponent*> before;
  for (Integer i = 0; i < owner->ComponentCount(); ++i) before.push_back(owner->Components(i));
  TStringStream stream(TextToBinary(form));
  try {
    ReadComponent(stream, owner);
  } catch (...) {
    owner->SetName(ownerName);
    throw;
  }
  owner->SetName(ownerName);
  for (Integer i = 0; i < owner->ComponentCount(); ++i)
    if (auto* report = dynamic_cast<TppReport*>(owner->Components(i));
        report && std::find(before.begin(), before.end(), report) == before.end())
      return report;
  throw Exception("ReadLayoutWithPipelines: the layout holds no report");
}

// Succeeds when none of aPipelines has a bookmark out; else names those that
// have and how many.
inline ::testing::AssertionResult NoBookmarkLeft(std::initializer_list<const TMemoryPipeline*> aPipelines) {
  std::string left;
  for (const TMemoryPipeline* p : aPipelines)
    if (p->OutstandingBookmarks() != 0)
      left += (left.empty() ? "" : ", ") + p->GetName() + ": " + std::to_string(p->OutstandingBookmarks());
  if (left.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "bookmarks left (" << left << ")";
}

