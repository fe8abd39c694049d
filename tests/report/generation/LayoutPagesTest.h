#pragma once
// A fixture for tests that print a layout in text form over an in-memory
// pipeline "plRows" (owned by "Form1") and look at the pages the report
// publishes, command by command.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics/GuiSystem.h"
#include "platform/gui/Forms.h"
#include "report/generation/report/ppReport.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/pages/ppPage.h"
#include "tests/report/generation/DataReportTest.h"
#include "tests/report/generation/WholeEngineSupport.h"

class TLayoutPagesTest : public TDataReportTest {
 protected:
  void TearDown() override {
    if (device) device->Free();
    TDataReportTest::TearDown();
  }

  // The pages aLayout publishes over the pipeline of aColumns and aRows.
  const std::vector<TReceivedPage>& Generate(const std::string& aLayout, const std::vector<TDataColumn>& aColumns,
                                             const std::vector<std::vector<Variant>>& aRows) {
    rows = NewDataPipeline(owner, "plRows", aColumns, aRows);
    report = ReadLayoutWithPipelines(aLayout, {rows});
    device = new TWholeEngineDevice(nullptr);
    device->SetPublisher(report->GetPublisher());
    device->GetPageRequest()->SetPageSetting(psAll);
    report->PrintToDevices();
    return device->pages;
  }

  // The pages aLayout publishes over aPipelines (made by the test on owner).
  const std::vector<TReceivedPage>& GenerateWith(const std::string& aLayout,
                                                 const std::vector<TppDataPipeline*>& aPipelines) {
    report = ReadLayoutWithPipelines(aLayout, aPipelines);
    device = new TWholeEngineDevice(nullptr);
    device->SetPublisher(report->GetPublisher());
    device->GetPageRequest()->SetPageSetting(psAll);
    report->PrintToDevices();
    return device->pages;
  }

  // What aField of aName's commands holds, page by page.
  template <class F>
  static auto Each(const std::vector<TReceivedPage>& aPages, const std::string& aName, F aField) {
    std::vector<std::vector<decltype(aField(TCommand{}))>> values;
    for (const TReceivedPage& page : aPages) {
      values.emplace_back();
      for (const TCommand& c : page.Of(aName)) values.back().push_back(aField(c));
    }
    return values;
  }
  static std::vector<std::vector<Integer>> Tops(const std::vector<TReceivedPage>& aPages, const std::string& aName) {
    return Each(aPages, aName, [](const TCommand& c) { return c.top; });
  }
  static std::vector<std::vector<std::string>> Texts(const std::vector<TReceivedPage>& aPages,
                                                     const std::string& aName) {
    return Each(aPages, aName, [](const TCommand& c) { return c.text; });
  }

  TWholeEngineDevice* device = nullptr;
};
