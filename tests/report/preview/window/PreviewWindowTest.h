#pragma once
// The preview window over the real three-page report of
// ThreePageScreenLayout printed to "Screen": the fixture opens it and
// reaches its parts.
#include <gtest/gtest.h>

#include <string>

#include "platform/graphics/GuiSystem.h"
#include "platform/gui/Forms.h"
#include "report/generation/report/ppReport.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/preview/window/ppPreview.h"
#include "report/preview/window/ppPrvDlg.h"
#include "report/preview/toolbars/ppToolbarVexa.h"
#include "report/preview/viewer/ppViewer.h"
#include "tests/TestData.h"
#include "tests/TestSupport.h"
#include "tests/report/preview/viewer/PreviewTestSupport.h"
#include "tests/report/preview/toolbars/SettingsTestSupport.h"
#include "toolbar/themes/controls/ppVexaExtItems.h"
#include "toolbar/themes/controls/ppVexaItems.h"
#include "toolbar/themes/ppVexaNexus.h"

namespace previewtest {

class PreviewWindowTest : public settingstest::ConfigFolderTest {
 protected:
  void SetUp() override {
    ConfigFolderTest::SetUp();
    EnsureGuiSystem();
    ppVexaStartup();
    ppSetScreenResolutionProvider([] { return 96; });
    ppRegisterPrvDlg();
    ppRegisterPreview();
    report.reset(dynamic_cast<TppReport*>(ReadBinary(TextToBinary(ThreePageScreenLayout()), nullptr)));
    ASSERT_NE(report, nullptr);
    report->SetModalPreview(false);
  }
  void TearDown() override {
    report.reset();
    Application()->ProcessMessages();
    TppCustomPreview::SetGenerationCancelled(false);
    ppSetScreenResolutionProvider(nullptr);
    ConfigFolderTest::TearDown();
  }

  // Prints to the screen: the preview opens and shows page 1.
  void Open() {
    report->Print();
    form = dynamic_cast<TppPrintPreview*>(report->GetPreviewForm());
    ASSERT_NE(form, nullptr);
    preview = dynamic_cast<TppPreview*>(form->GetPlugIn());
    ASSERT_NE(preview, nullptr);
    viewer = preview->GetViewer();
    Application()->ProcessMessages();
  }

  // Enabled state of First, Prior, Next, Last as "1111".
  std::string Navigation() const {
    std::string s;
    for (TppVexaItem* b : {preview->GetFirstButton(), preview->GetPriorButton(), preview->GetNextButton(),
                           preview->GetLastButton()})
      s += b->GetEnabled() ? '1' : '0';
    return s;
  }

  // Types aText into an edit item and accepts it; answers what it shows.
  static std::string Accept(TppVexaEditItem* aBox, const std::string& aText) {
    std::string text = aText;
    bool accept = false;
    aBox->GetOnAcceptText()(aBox, text, accept);
    if (accept) aBox->SetText(text);
    return aBox->GetText();
  }

  TComponentPtr<TppReport> report;
  TppPrintPreview* form = nullptr;
  TppPreview* preview = nullptr;
  TppViewer* viewer = nullptr;
};

}  // namespace previewtest
