#pragma once
// The fixture of data-driven report tests. Apart from the layout helpers in
// DataLayoutSupport.h, which the engine's fuzz targets share, because its
// tear-down handles the window layer's pending messages.
#include <gtest/gtest.h>

#include "platform/graphics/GuiSystem.h"
#include "platform/gui/Forms.h"
#include "report/generation/report/ppReport.h"
#include "report/model/types/ppUtilsUnits.h"
#include "tests/report/generation/DataLayoutSupport.h"

// A fixture for tests of data-driven reports: the form (owner, "Form1") the
// test's pipelines and report live on, screens of 96 dpi; at the end the
// report goes, pending messages are handled, the rows pipeline must have no
// bookmark out, and the form goes.
class TDataReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiSystem();
    ppSetScreenResolutionProvider([] { return 96; });
    owner = new TComponent(nullptr);
    owner->SetName("Form1");
  }
  void TearDown() override {
    if (report) report->Free();
    Application()->ProcessMessages();
    if (rows) {
      EXPECT_TRUE(NoBookmarkLeft({rows}));
    }
    owner->Free();
    ppSetScreenResolutionProvider(nullptr);
  }

  TComponent* owner = nullptr;
  TppReport* report = nullptr;
  TMemoryPipeline* rows = nullptr;
};
