// The template dialogs: the name dialog's list of stored names, the names
// it accepts in open and save mode (and the questions and warnings that
// keep it open), its texts by mode; the error dialog's message and the
// results of its buttons. The names come from an in-memory template table.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/graphics/GuiSystem.h"
#include "platform/gui/Dialogs.h"
#include "platform/testkit/InputInjection.h"
#include "platform/testkit/WindowTestKit.h"
#include "report/forms/ppForms.h"
#include "report/model/ppUserInterface.h"
#include "report/model/types/ppUtilsStrings.h"
#include "report/preview/dialogs/ppTmDlg.h"
#include "report/preview/dialogs/ppTmEDlg.h"
#include "tests/report/model/MemoryPipeline.h"

namespace {

std::vector<std::string> Lines(const TStrings* aList) {
  std::vector<std::string> lines;
  for (Integer i = 0; i < aList->GetCount(); ++i) lines.push_back(aList->Get(i));
  return lines;
}

// A template table with three stored templates, and a dialog over it.
class TemplateDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiSystem();
    table->SetName("plTemplates");
    table->AddColumn("Name");
    table->AddColumn("Template", dtBLOB);
    for (const char* name : {"Quote", "Invoice", "Delivery note"}) table->AddRow({Variant(std::string(name)), Null()});
  }

  // A dialog in the mode asked for over the table (or none), the name
  // given, shown and activated as the window system activates it.
  TppTemplateDialog& Open(bool aSaveMode, const std::string& aName = "", bool aPipeline = true) {
    dialog.reset(new TppTemplateDialog(nullptr));
    dialog->SetSaveMode(aSaveMode);
    dialog->SetNameField("Name");
    if (aPipeline) dialog->SetDataPipeline(table.get());
    dialog->SetTemplateName(aName);
    dialog->SetLanguageIndex(0);
    dialog->Show();
    dialog->Activate();
    return *dialog;
  }
  // Types aName and asks the dialog to close with OK: whether it may.
  bool OKWith(const std::string& aName) {
    dialog->GetNameEdit()->SetText(aName);
    dialog->SetModalResult(mrOk);
    return dialog->CloseQuery();
  }

  TComponentPtr<TMemoryPipeline> table{new TMemoryPipeline(nullptr)};
  TComponentPtr<TppTemplateDialog> dialog;
};

TEST_F(TemplateDialog, TheRegistryGivesBothDialogsToTheEngine) {
  ppRegisterTmDlg();
  ppRegisterTmEDlg();
  EXPECT_EQ(ppGetFormClass(TppCustomTemplateDialog::StaticClass()), TppTemplateDialog::StaticClass());
  EXPECT_EQ(ppGetFormClass(TppCustomTemplateErrorDialog::StaticClass()), TppTemplateErrorDialog::StaticClass());
  // The template reader asks for its error dialog by the abstract class's name.
  IppTemplateErrorDialog* error =
      ppCreateDialog<IppTemplateErrorDialog>(ppTemplateErrorDialogClass, TppDialogOwner::Application, true);
  ASSERT_NE(error, nullptr);
  TComponentPtr<TComponent> form(error->FormComponent());
  error->SetErrorMessage("Bad value.\r\nIgnore the error and continue?");
  std::string shown;
  dynamic_cast<TppTemplateErrorDialog&>(*form).GetErrorMessage(shown);
  EXPECT_EQ(shown, "Bad value.\r\nIgnore the error and continue?");
  TComponentPtr<TComponent> names(ppUserInterface().CreateDialog(ppTemplateDialogClass, TppDialogOwner::None, true));
  EXPECT_NE(dynamic_cast<TppTemplateDialog*>(names.get()), nullptr);
}

TEST_F(TemplateDialog, TheControlsSitWhereTheFormPlacesThem) {
  TppTemplateDialog& d = Open(false);
  EXPECT_EQ(d.GetClientWidth(), 419);
  EXPECT_EQ(d.GetClientHeight(), 265);
  EXPECT_EQ(d.GetBorderStyle(), bsDialog);
  EXPECT_EQ(d.GetPosition(), poScreenCenter);
  struct Case {
    TControl* control;
    TRect bounds;
  } cases[] = {{d.GetHeader(), Bounds(6, 5, 406, 18)},         {d.GetTemplateList(), Bounds(6, 22, 406, 167)},
               {d.GetOKButton(), Bounds(337, 203, 75, 23)},    {d.GetCancelButton(), Bounds(337, 233, 75, 23)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control->GetName());
    EXPECT_EQ(c.control->BoundsRect(), c.bounds);
  }
  EXPECT_EQ(d.GetNameEdit()->GetLeft(), 48);
  EXPECT_EQ(d.GetNameEdit()->GetTop(), 204);
  EXPECT_EQ(d.GetNameEdit()->GetWidth(), 265);
  EXPECT_EQ(d.GetNameLabel()->GetLeft(), 9);
  EXPECT_EQ(d.GetNameLabel()->GetTop(), 207);
  // One header section, 124 wide, over the list.
  EXPECT_EQ(Lines(d.GetHeader()->GetSections()), std::vector<std::string>{"Name"});
  EXPECT_EQ(d.GetHeader()->SectionRect(0), Rect(0, 0, 124, 18));
  EXPECT_EQ(d.GetHeader()->SectionRect(1), Rect(124, 0, 406, 18));
  EXPECT_TRUE(d.GetOKButton()->GetDefault());
  EXPECT_TRUE(d.GetCancelButton()->GetCancel());
  EXPECT_EQ(d.GetOKButton()->GetModalResult(), mrOk);
  EXPECT_EQ(d.GetCancelButton()->GetModalResult(), mrCancel);
}

TEST_F(TemplateDialog, TextsFollowTheMode) {
  struct Case {
    bool save;
    std::string name, caption, ok;
  } cases[] = {{false, "Quote", "Open", "&Open"},
               {true, "Quote", "Save Quote As", "&Save"},
               {true, "", "Save As", "&Save"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    TppTemplateDialog& d = Open(c.save, c.name);
    EXPECT_EQ(d.GetCaption(), c.caption);
    EXPECT_EQ(d.GetOKButton()->GetCaption(), c.ok);
    EXPECT_EQ(d.GetCancelButton()->GetCaption(), "Cancel");
    EXPECT_EQ(d.GetNameLabel()->GetCaption(), "Name");
    EXPECT_EQ(d.GetHeader()->GetSections()->Get(0), "Name");
    // The name is ready to be typed over.
    EXPECT_EQ(d.GetActiveControl(), d.GetNameEdit());
    EXPECT_EQ(d.GetNameEdit()->GetSelLength(), static_cast<Integer>(c.name.size()));
  }
  // The save caption keeps the template's own name while another is typed.
  Open(true, "Quote");
  dialog->GetNameEdit()->SetText("Quote 2");
  dialog->Activate();
  EXPECT_EQ(dialog->GetCaption(), "Save Quote As");
}

// Each activation lists the stored names once, sorted, after the names
// the dialog was given; a table closed before is opened.
TEST_F(TemplateDialog, EveryActivationListsTheNamesOnce) {
  TStringList given;
  given.Add("Archive copy");
  Open(false);
  dialog->SetTemplateNames(&given);
  for (int activation = 0; activation < 3; ++activation) dialog->Activate();
  EXPECT_TRUE(table->Active());
  EXPECT_EQ(Lines(dialog->GetTemplateNames()),
            (std::vector<std::string>{"Archive copy", "Delivery note", "Invoice", "Quote"}));
  // Without a table only the given names are listed.
  Open(false, "", false);
  dialog->SetTemplateNames(&given);
  dialog->Activate();
  EXPECT_EQ(Lines(dialog->GetTemplateNames()), std::vector<std::string>{"Archive copy"});
}

TEST_F(TemplateDialog, AFailingTableRaisesToTheCaller) {
  table->FailOpen("The database is offline");
  dialog.reset(new TppTemplateDialog(nullptr));
  dialog->SetNameField("Name");
  dialog->SetDataPipeline(table.get());
  EXPECT_THROW(dialog->Activate(), Exception);
}

// What OK does with a name, by mode: whether the dialog closes and what
// it told the user on the way.
TEST_F(TemplateDialog, OKClosesOnlyOnANameTheModeAccepts) {
  const std::string noName = "Please enter a template name.";
  struct Case {
    const char* what;
    bool save;
    bool pipeline;
    std::string name;
    TModalResult answer;  // to the replace question
    bool closes;
    std::vector<std::string> messages;
  } cases[] = {
      {"open, stored", false, true, "Invoice", mrNone, true, {}},
      {"open, stored in other letters", false, true, "INVOICE", mrNone, true, {}},
      {"open, not stored", false, true, "Invoce", mrNone, false, {"Record not found: Invoce"}},
      {"open, empty", false, true, "", mrNone, false, {noName}},
      {"open, no table", false, false, "Invoice", mrNone, false, {"Record not found: Invoice"}},
      {"save, new", true, true, "Invoice 2", mrNone, true, {}},
      {"save, stored, Yes", true, true, "invoice", mrYes, true,
       {"invoice already exists.\r\n\r\nDo you want to replace it?"}},
      {"save, stored, No", true, true, "Invoice", mrNo, false,
       {"Invoice already exists.\r\n\r\nDo you want to replace it?"}},
      {"save, empty, even with Yes", true, true, "", mrYes, false, {noName}},
      {"save, no table", true, false, "Invoice", mrNone, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testkit::MessageBoxRecorder boxes([&c](const TMessageBoxRequest&) { return c.answer == mrNone ? mrOk : c.answer; });
    Open(c.save, "", c.pipeline);
    dialog->SetActiveControl(dialog->GetOKButton());
    EXPECT_EQ(OKWith(c.name), c.closes);
    std::vector<std::string> shown;
    for (const TMessageBoxRequest& r : boxes.Shown()) shown.push_back(r.Text);
    EXPECT_EQ(shown, c.messages);
    for (const TMessageBoxRequest& r : boxes.Shown()) {
      EXPECT_EQ(r.Icon, miWarning);
      const bool question = c.save && !c.name.empty();
      EXPECT_EQ(r.Buttons, question ? (std::vector<TModalResult>{mrYes, mrNo}) : std::vector<TModalResult>{mrOk});
    }
    // A refused name leaves the focus in the edit, to be corrected.
    if (!c.closes) {
      EXPECT_EQ(dialog->GetActiveControl(), dialog->GetNameEdit());
    }
  }
}

TEST_F(TemplateDialog, CancelClosesWithoutAsking) {
  testkit::MessageBoxRecorder boxes;
  for (bool save : {false, true}) {
    Open(save);
    dialog->GetNameEdit()->SetText(save ? "Quote" : "");
    dialog->SetModalResult(mrCancel);
    EXPECT_TRUE(dialog->CloseQuery());
  }
  EXPECT_TRUE(boxes.Shown().empty());
}

// A click on a name copies it into the edit; a double click also presses
// OK, which closes the shown dialog with that name.
TEST_F(TemplateDialog, ADoubleClickOnANameOpensIt) {
  Open(false);
  TListBox* list = dialog->GetTemplateList();
  list->SetItemIndex(list->GetItems()->IndexOf("Quote"));
  dialog->lbxTemplatesClick(list);
  EXPECT_EQ(dialog->GetNameEdit()->GetText(), "Quote");
  list->SetItemIndex(-1);
  dialog->lbxTemplatesClick(list);
  EXPECT_EQ(dialog->GetNameEdit()->GetText(), "Quote") << "no selection copies nothing";

  dialog.reset(new TppTemplateDialog(nullptr));
  dialog->SetNameField("Name");
  dialog->SetDataPipeline(table.get());
  dialog->SetOnShow([this](TObject*) {
    TListBox* names = dialog->GetTemplateList();
    dialog->Activate();
    names->SetItemIndex(names->GetItems()->IndexOf("Invoice"));
    dialog->lbxTemplatesDblClick(names);
  });
  EXPECT_EQ(dialog->ShowModal(), mrOk);
  std::string name;
  dialog->GetTemplateName(name);
  EXPECT_EQ(name, "Invoice");
}

TEST_F(TemplateDialog, AFreedTableIsForgotten) {
  Open(true);
  table.reset();
  testkit::MessageBoxRecorder boxes;
  dialog->Activate();
  EXPECT_EQ(dialog->GetDataPipeline(), nullptr);
  EXPECT_TRUE(OKWith("Quote")) << "without a table every name is new";
}

// ---- the error dialog --------------------------------------------------------------------------------

TEST(TemplateErrorDialog, ShowsItsMessageAndTexts) {
  EnsureGuiSystem();
  TComponentPtr<TppTemplateErrorDialog> d(new TppTemplateErrorDialog(nullptr));
  d->SetLanguageIndex(0);
  EXPECT_EQ(d->GetCaption(), "Error Reading Template");
  EXPECT_EQ(d->GetClientWidth(), 307);
  EXPECT_EQ(d->GetClientHeight(), 121);
  EXPECT_EQ(d->GetBevel()->BoundsRect(), Bounds(7, 8, 295, 77));
  EXPECT_EQ(d->GetMessageLabel()->BoundsRect(), Bounds(14, 13, 280, 66));
  struct Case {
    TButton* button;
    std::string caption;
    TRect bounds;
  } cases[] = {{d->GetIgnoreButton(), "&Ignore", Bounds(37, 94, 75, 23)},
               {d->GetCancelButton(), "Cancel", Bounds(118, 94, 75, 23)},
               {d->GetIgnoreAllButton(), "Ignore &All", Bounds(199, 94, 75, 23)}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.button->GetCaption(), c.caption);
    EXPECT_EQ(c.button->BoundsRect(), c.bounds);
  }
  // A long message wraps inside the label, which keeps its size; an "&" in
  // it is shown as it is.
  const std::string message =
      "Error reading ppLabel1.Caption: Property Caption & Co does not exist.\r\nIgnore the error and continue?";
  d->SetErrorMessage(message);
  std::string shown;
  d->GetErrorMessage(shown);
  EXPECT_EQ(shown, message);
  EXPECT_TRUE(d->GetMessageLabel()->GetWordWrap());
  EXPECT_FALSE(d->GetMessageLabel()->GetAutoSize());
  EXPECT_FALSE(d->GetMessageLabel()->GetShowAccelChar());
  EXPECT_EQ(d->GetMessageLabel()->BoundsRect(), Bounds(14, 13, 280, 66));
}

// Each way out of the shown dialog ends it with the result the template
// reader acts on.
TEST(TemplateErrorDialog, EachButtonEndsWithItsResult) {
  EnsureGuiSystem();
  struct Case {
    const char* what;
    std::function<void(TppTemplateErrorDialog&)> act;
    TModalResult result;
  } cases[] = {
      {"Ignore", [](TppTemplateErrorDialog& d) { testkit::Click(d.GetIgnoreButton()); }, mrIgnore},
      {"Cancel", [](TppTemplateErrorDialog& d) { testkit::Click(d.GetCancelButton()); }, mrCancel},
      {"Ignore All", [](TppTemplateErrorDialog& d) { testkit::Click(d.GetIgnoreAllButton()); }, mrAll},
      {"Enter", [](TppTemplateErrorDialog&) { wm::inject::Key(VK_RETURN); }, mrIgnore},
      {"Esc", [](TppTemplateErrorDialog&) { wm::inject::Key(VK_ESCAPE); }, mrCancel},
      {"closed from its frame", [](TppTemplateErrorDialog& d) { d.CloseFromWindow(); }, mrCancel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TComponentPtr<TppTemplateErrorDialog> d(new TppTemplateErrorDialog(nullptr));
    d->SetLanguageIndex(0);
    d->SetErrorMessage("Invalid property value.");
    bool acted = false;
    d->SetOnActivate([&](TObject*) {
      if (!acted) c.act(*d);
      acted = true;
    });
    EXPECT_EQ(d->ShowModal(), c.result);
  }
}

}  // namespace
