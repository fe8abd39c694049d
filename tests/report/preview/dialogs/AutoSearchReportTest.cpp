// A report that asks for its search criteria, end to end: Print shows the
// auto-search dialog from the dialog registry; OK hands the values to the
// report's OnGetAutoSearchValues, whose query leaves only the matching rows
// on the pages; Cancel prints nothing and changes no criterion.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics/GuiSystem.h"
#include "platform/gui/Forms.h"
#include "report/forms/ppForms.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/devices/ppDevice.h"
#include "report/output/pages/ppDrwCmd.h"
#include "report/output/pages/ppPage.h"
#include "report/preview/dialogs/ppASDlg.h"
#include "tests/report/preview/dialogs/AutoSearchReport.h"

namespace {

// The preview: shown modally it runs the job at once and closes.
class TSearchTestPreview : public TppCustomPreviewer {
  FOLIAN_CLASS(TSearchTestPreview, TppCustomPreviewer)

 public:
  explicit TSearchTestPreview(TComponent* aOwner) : TppCustomPreviewer(aOwner) {}
  TModalResult ShowModal() override {
    ++shown;
    if (GetAfterActivate()) GetAfterActivate()(this);
    CloseQuery();
    Release();
    return mrOk;
  }
  static inline int shown = 0;
};

// The texts of the pages the device receives, one list per page.
class TTextCollectingDevice : public TppDevice {
  FOLIAN_CLASS(TTextCollectingDevice, TppDevice)

 public:
  explicit TTextCollectingDevice(TComponent* aOwner) : TppDevice(aOwner) {}
  void ReceivePage(TppPage* aPage) override {
    TppDevice::ReceivePage(aPage);
    if (!GetPageIsRequested() || GetPageIsPreliminary()) return;
    std::vector<std::string> texts;
    for (Integer i = 0; i < aPage->DrawCommandCount(); ++i)
      if (auto* text = dynamic_cast<TppDrawText*>(aPage->DrawCommands(i))) texts.push_back(text->GetText());
    pages.push_back(texts);
  }
  std::vector<std::vector<std::string>> pages;
};

}  // namespace

FOLIAN_IMPLEMENT_CLASS(TSearchTestPreview, TppCustomPreviewer, nullptr)
FOLIAN_IMPLEMENT_CLASS(TTextCollectingDevice, TppDevice, nullptr)

namespace {

class AutoSearchReport : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiSystem();
    ppSetScreenResolutionProvider([] { return 96; });
    previousPreview = ppGetFormClass(TppCustomPreviewer::StaticClass());
    ppRegisterForm(TppCustomPreviewer::StaticClass(), TSearchTestPreview::StaticClass());
    ppRegisterASDlg();
    TSearchTestPreview::shown = 0;
    owner->SetName("Form1");
    report = NewAutoSearchReport(owner.get(), rows);
    device = new TTextCollectingDevice(nullptr);
    device->SetPublisher(report->GetPublisher());
    device->GetPageRequest()->SetPageSetting(psAll);
    report->SetOnAutoSearchDialogClose(TNotifyEvent([this](TObject*) { ++dialogClosed; }));
    // The user's part: once the dialog is on screen, aUser acts in it.
    report->SetAfterAutoSearchDialogCreate(TNotifyEvent([this](TObject*) {
      auto* dialog = dynamic_cast<TppAutoSearchDialog*>(report->GetAutoSearchDialog()->FormComponent());
      ASSERT_NE(dialog, nullptr);
      dialog->SetAfterActivate(TNotifyEvent([this, dialog](TObject*) { user(*dialog); }));
    }));
  }
  void TearDown() override {
    device->Free();
    report->Free();
    owner.reset();
    Application()->ProcessMessages();
    if (previousPreview) ppRegisterForm(TppCustomPreviewer::StaticClass(), previousPreview);
    else ppUnRegisterForm(TppCustomPreviewer::StaticClass());
    ppSetScreenResolutionProvider(nullptr);
  }

  // The names printed, page by page in order.
  std::vector<std::string> PrintedNames() const {
    std::vector<std::string> names;
    for (const std::vector<std::string>& page : device->pages)
      for (const std::string& text : page)
        if (text.rfind("Item ", 0) == 0) names.push_back(text);
    return names;
  }
  static TEdit* EditOf(TppAutoSearchDialog& aDialog, size_t aPanel, bool aSecond = false) {
    TppAutoSearchPanel* panel = aDialog.GetNotebook()->Panels().at(aPanel);
    if (aSecond) return dynamic_cast<TppBetweenSearchPanel*>(panel)->GetSecondEdit();
    return dynamic_cast<TppSimpleSearchPanel*>(panel)->GetEdit();
  }

  TComponentPtr<TComponent> owner{new TComponent(nullptr)};
  TMemoryPipeline* rows = nullptr;
  TppReport* report = nullptr;
  TTextCollectingDevice* device = nullptr;
  TClass previousPreview = nullptr;
  int dialogClosed = 0;
  std::function<void(TppAutoSearchDialog&)> user;
};

// OK with a city and a quantity range: the criteria hold the values when
// the report asks for them, and only Split's rows of 20 to 60 print.
TEST_F(AutoSearchReport, OKPrintsOnlyTheRowsMatchingTheEnteredCriteria) {
  std::vector<std::string> valuesSeen;
  const TNotifyEvent query = report->GetOnGetAutoSearchValues();
  report->SetOnGetAutoSearchValues(TNotifyEvent([&](TObject* aSender) {
    for (Integer i = 0; i < report->GetAutoSearchFieldCount(); ++i)
      valuesSeen.push_back(report->GetAutoSearchField(i)->GetSearchExpression());
    query(aSender);
  }));
  user = [](TppAutoSearchDialog& aDialog) {
    EXPECT_EQ(aDialog.GetNotebook()->Panels().size(), 2u);
    EditOf(aDialog, 0)->SetText("Split");
    EditOf(aDialog, 1)->SetText("20");
    EditOf(aDialog, 1, true)->SetText("60");
    aDialog.GetOKButton()->Click();
  };
  report->Print();
  EXPECT_EQ(valuesSeen, (std::vector<std::string>{"Split", "20,60"}));
  EXPECT_EQ(TSearchTestPreview::shown, 1);
  EXPECT_EQ(dialogClosed, 1);
  EXPECT_EQ(PrintedNames(), (std::vector<std::string>{"Item 6", "Item 10"}));
  ASSERT_FALSE(device->pages.empty());
  EXPECT_EQ(device->pages[0], (std::vector<std::string>{"Item 6", "Split", "30", "Item 10", "Split", "50"}));
  EXPECT_EQ(report->GetAutoSearchDialog(), nullptr);

  // Show all values of the quantity the second time: every row of Split.
  user = [](TppAutoSearchDialog& aDialog) {
    EXPECT_EQ(EditOf(aDialog, 0)->GetText(), "Split");
    aDialog.GetNotebook()->Panels().at(1)->GetShowAllCheckBox()->SetChecked(true);
    aDialog.GetOKButton()->Click();
  };
  device->pages.clear();
  valuesSeen.clear();
  report->Print();
  EXPECT_EQ(PrintedNames(), (std::vector<std::string>{"Item 2", "Item 6", "Item 10", "Item 14", "Item 18"}));
  EXPECT_TRUE(report->GetAutoSearchField(1)->GetShowAllValues());
}

// Cancel, also after an OK that failed on an invalid quantity: nothing
// prints, the query is not run and no criterion changes.
TEST_F(AutoSearchReport, CancelPrintsNothingAndChangesNoCriterion) {
  int queries = 0;
  report->SetOnGetAutoSearchValues(TNotifyEvent([&](TObject*) { ++queries; }));
  user = [](TppAutoSearchDialog& aDialog) {
    EditOf(aDialog, 0)->SetText("Osijek");
    EditOf(aDialog, 1)->SetText("lots");
    aDialog.GetOKButton()->Click();
    EXPECT_EQ(aDialog.GetModalResult(), mrNone);
    aDialog.GetCancelButton()->Click();
  };
  report->Print();
  EXPECT_EQ(queries, 0);
  EXPECT_EQ(TSearchTestPreview::shown, 0);
  EXPECT_TRUE(device->pages.empty());
  EXPECT_EQ(report->GetAutoSearchField(0)->GetSearchExpression(), "");
  EXPECT_EQ(report->GetAutoSearchField(1)->GetSearchExpression(), "");
  EXPECT_EQ(report->GetAutoSearchDialog(), nullptr);
  EXPECT_EQ(report->GetAutoSearchField(0)->GetAutoSearchPanel(), nullptr);
}

}  // namespace
