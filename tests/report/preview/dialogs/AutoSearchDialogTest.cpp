// The auto-search dialog: the values it accepts per data type in the user's
// locale, its three kinds of panel, show-all and mandatory criteria, its
// size, its tabs per criteria group with their error marks, and what OK and
// Cancel leave in the criteria.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/FormatSettings.h"
#include "platform/graphics/Bitmaps.h"
#include "platform/graphics/GuiSystem.h"
#include "platform/gui/Forms.h"
#include "platform/testkit/InputInjection.h"
#include "report/preview/dialogs/ppASCtrl.h"
#include "report/generation/report/ppReport.h"
#include "report/preview/dialogs/ppASDlg.h"
#include "report/preview/toolbars/ppPopupMenuBase.h"
#include "tests/report/model/SearchDataView.h"
#include "toolbar/items/ppTBItem.h"

namespace {

// A between panel the test clicks as the user does.
class TClickableBetweenPanel : public TppBetweenSearchPanel {
  FOLIAN_CLASS(TClickableBetweenPanel, TppBetweenSearchPanel)

 public:
  explicit TClickableBetweenPanel(TComponent* aOwner) : TppBetweenSearchPanel(aOwner) {}
  void ClickAt(TControl* aControl, Integer aX, Integer aY) {
    MouseDown(mbLeft, {}, aControl->GetLeft() + aX, aControl->GetTop() + aY);
  }
};

// A dialog whose hooks put clickable panels in place of between panels and
// log each panel made.
class THookedSearchDialog : public TppAutoSearchDialog {
 public:
  THookedSearchDialog() : TppAutoSearchDialog(nullptr) {}
  void DoGetPanelClass(TppAutoSearchField* aField, TClass& aPanelClass) override {
    if (aPanelClass == TppBetweenSearchPanel::StaticClass()) aPanelClass = TClickableBetweenPanel::StaticClass();
    if (aField->GetFieldAlias() == "Wrong") aPanelClass = TppAutoSearchDialog::StaticClass();
  }
  void DoPanelCreated(TppAutoSearchField* aField, TppAutoSearchPanel* aPanel) override {
    made.push_back(aField->GetFieldAlias() + ":" + aPanel->ClassName());
  }
  std::vector<std::string> made;
};

}  // namespace

FOLIAN_IMPLEMENT_CLASS(TClickableBetweenPanel, TppBetweenSearchPanel, nullptr)

namespace {

Integer RightOf(const TControl* c) { return c->GetLeft() + c->GetWidth(); }
Integer BottomOf(const TControl* c) { return c->GetTop() + c->GetHeight(); }

class AutoSearchDialog : public ::testing::Test {
 protected:
  void SetUp() override { EnsureGuiSystem(); }
  void TearDown() override {
    dialog.reset();
    owner.reset();
  }

  // A criterion owned by the test, in the group of aView when given.
  TppAutoSearchField* Field(const std::string& aAlias, TppDataType aType, TppSearchOperatorType aOperator,
                            const std::string& aExpression = "", bool aMandatory = false,
                            TSearchDataView* aView = nullptr) {
    auto* field = new TppAutoSearchField(owner.get());
    field->SetFieldAlias(aAlias);
    field->SetDataType(aType);
    field->SetSearchOperator(aOperator);
    field->SetSearchExpression(aExpression);
    field->SetMandatory(aMandatory);
    if (aView) field->SetDataView(aView);
    fields.push_back(field);
    return field;
  }
  TSearchDataView* View(const std::string& aDescription, Integer aTabOrder) {
    auto* view = new TSearchDataView(owner.get());
    view->description = aDescription;
    view->tabOrder = aTabOrder;
    return view;
  }

  // The dialog over the criteria made so far, set up as the report sets it up.
  TppAutoSearchDialog& Open(TppAutoSearchDialog* aDialog = nullptr, TppProducer* aReport = nullptr) {
    dialog.reset(aDialog ? aDialog : new TppAutoSearchDialog(nullptr));
    dialog->SetLanguageIndex(0);
    dialog->SetReport(aReport);
    TList list;
    for (TppAutoSearchField* f : fields) list.Add(f);
    dialog->SetAutoSearchFields(&list);
    dialog->Init();
    return *dialog;
  }
  std::vector<TppAutoSearchPanel*> Panels() const { return dialog->GetNotebook()->Panels(); }
  template <class P>
  P* PanelAt(size_t aIndex) const {
    auto* panel = dynamic_cast<P*>(Panels().at(aIndex));
    EXPECT_NE(panel, nullptr);
    return panel;
  }
  // OK pressed: answers whether the dialog would close.
  bool PressOK() {
    dialog->SetModalResult(mrNone);
    dialog->GetOKButton()->Click();
    return dialog->GetModalResult() == mrOk;
  }

  TComponentPtr<TComponent> owner{new TComponent(nullptr)};
  std::vector<TppAutoSearchField*> fields;
  TComponentPtr<TppAutoSearchDialog> dialog;
};

// ---- validation ----------------------------------------------------------------------------------

struct TValueCase {
  const char* text;
  TppDataType type;
  const char* message;  // "" when valid
};

void ExpectValidation(const std::vector<TValueCase>& aCases) {
  for (const TValueCase& c : aCases) {
    SCOPED_TRACE(std::string(c.text) + " as type " + std::to_string(c.type));
    std::string message = "untouched";
    const bool valid = ppValidateSearchValue(c.text, c.type, message);
    EXPECT_EQ(valid, std::string(c.message).empty());
    if (!valid) {
      EXPECT_EQ(message, c.message);
    }
  }
}

// Under the English locale: the Boolean words by their first letter, dates
// and times as the short formats read them, numbers with thousands
// separators, and an integer beyond 32 bits refused as a number, not raised.
TEST_F(AutoSearchDialog, ValuesAreValidatedByDataTypeInTheUsersLocale) {
  ExpectValidation({
      {"", dtInteger, ""},
      {"", dtBoolean, ""},
      {"yes", dtBoolean, ""},
      {"No", dtBoolean, ""},
      {"1", dtBoolean, ""},
      {"t", dtBoolean, ""},
      {"0", dtBoolean, ""},
      {"False", dtBoolean, ""},
      {"x", dtBoolean, "Value must be either True or False."},
      {"2", dtBoolean, "Value must be either True or False."},
      {"12/31/2020", dtDate, ""},
      {"31/12/2020", dtDate, "31/12/2020 is not a valid date."},
      {"10:30", dtTime, ""},
      {"25:61", dtTime, "25:61 is not a valid time."},
      {"12/31/2020 10:30", dtDateTime, ""},
      {"soon", dtDateTime, "soon is not a valid datetime."},
      {"1,234", dtInteger, ""},
      {"-17", dtLongint, ""},
      {"12a", dtInteger, "12a is not a valid number."},
      {"99999999999", dtInteger, "99999999999 is not a valid number."},
      {"1,234.5", dtDouble, ""},
      {"1.5", dtSingle, ""},
      {"1.2.3", dtExtended, "1.2.3 is not a valid number."},
      {"12.50", dtCurrency, ""},
      {"ten", dtCurrency, "ten is not a valid number."},
      {"99999999999999999999/1/2020", dtDate, "99999999999999999999/1/2020 is not a valid date."},
      {"1/1/2020 99999999999:00", dtDateTime, "1/1/2020 99999999999:00 is not a valid datetime."},
      {"99999999999:00", dtTime, "99999999999:00 is not a valid time."},
      {"1e99999", dtDouble, "1e99999 is not a valid number."},
      {"$FFFFFFFFFF", dtInteger, "$FFFFFFFFFF is not a valid number."},
      {",,,", dtInteger, ",,, is not a valid number."},
      {"anything at all", dtString, ""},
      {"x", dtMemo, ""},
  });
}

// Under a German locale the point groups thousands and the comma is the
// decimal separator.
TEST_F(AutoSearchDialog, NumbersFollowTheLocalesSeparators) {
  const TFormatSettings saved = *FormatSettings();
  TFormatSettings german = saved;
  german.ThousandSeparator = ".";
  german.DecimalSeparator = ",";
  SetFormatSettings(german);
  ExpectValidation({
      {"1.234", dtInteger, ""},
      {"1,5", dtDouble, ""},
      {"1.234,5", dtCurrency, ""},
      {"1,234", dtInteger, "1,234 is not a valid number."},
  });
  SetFormatSettings(saved);
}

// The panel shows the message in red beside a red bullet, and hides both
// once the value is valid; a mandatory criterion refuses an empty value.
TEST_F(AutoSearchDialog, AnInvalidValueShowsItsMessageBesideTheEdit) {
  Field("Quantity", dtInteger, soEqual, "12a");
  Field("Customer", dtString, soEqual, "", true);
  Open();
  auto* quantity = PanelAt<TppSimpleSearchPanel>(0);
  auto* customer = PanelAt<TppSimpleSearchPanel>(1);
  EXPECT_FALSE(PressOK());
  EXPECT_TRUE(quantity->GetErrorLabel()->GetVisible());
  EXPECT_EQ(quantity->GetErrorLabel()->GetCaption(), "12a is not a valid number.");
  EXPECT_EQ(quantity->GetErrorLabel()->GetFont()->GetColor(), TColor(0x0000FF));
  EXPECT_TRUE(quantity->GetErrorBullet()->GetVisible());
  EXPECT_EQ(quantity->GetErrorBullet()->GetLeft(), RightOf(quantity->GetEdit()) + 3);
  EXPECT_EQ(quantity->GetErrorBullet()->GetTop(), quantity->GetEdit()->GetTop());
  EXPECT_EQ(customer->GetErrorLabel()->GetCaption(), "Search value must be entered.");
  EXPECT_TRUE(customer->GetErrorLabel()->GetVisible());

  quantity->GetEdit()->SetText("1,200");
  customer->GetEdit()->SetText("Alpha");
  EXPECT_TRUE(PressOK());
  EXPECT_FALSE(quantity->GetErrorLabel()->GetVisible());
  EXPECT_FALSE(quantity->GetErrorBullet()->GetVisible());
  EXPECT_EQ(fields[0]->GetSearchExpression(), "1,200");
  EXPECT_EQ(fields[1]->GetSearchExpression(), "Alpha");
}

// ---- panels --------------------------------------------------------------------------------------

// Each operator gets its kind of panel, laid out from its sentence.
TEST_F(AutoSearchDialog, OperatorsGetTheirPanelsLaidOutFromTheSentence) {
  Field("City", dtString, soEqual, "Zagreb");
  Field("Amount", dtDouble, soBetween, "10,20");
  Field("Region", dtString, soInList, "North,South");
  Field("Note", dtString, soBlank);
  Field("Code", dtString, soNotInList);
  Field("Day", dtDate, soNotBetween);
  Open();
  const std::vector<TppAutoSearchPanel*> panels = Panels();
  ASSERT_EQ(panels.size(), 6u);
  const char* kinds[] = {"TppSimpleSearchPanel", "TppBetweenSearchPanel", "TppInListSearchPanel",
                         "TppSimpleSearchPanel", "TppInListSearchPanel",  "TppBetweenSearchPanel"};
  for (size_t i = 0; i < panels.size(); ++i) {
    EXPECT_EQ(panels[i]->ClassName(), kinds[i]);
    EXPECT_EQ(fields[i]->GetAutoSearchPanel(), panels[i]);
    EXPECT_EQ(fields[i]->GetPanelContainer(), dialog->GetNotebook()->GetScrollBox());
    EXPECT_EQ(panels[i]->GetParent(), dialog->GetNotebook()->GetScrollBox());
    EXPECT_EQ(panels[i]->GetAlign(), alTop);
  }
  // The sentence: only the first panel opens it.
  EXPECT_EQ(panels[0]->GetLeadInLabel()->GetCaption(), "Show all data where the");
  EXPECT_TRUE(fields[0]->GetIsFirstCriterion());
  EXPECT_EQ(panels[1]->GetLeadInLabel()->GetCaption(), "and the");
  EXPECT_FALSE(fields[1]->GetIsFirstCriterion());
  EXPECT_EQ(panels[0]->GetLeadInLabel()->GetLeft(), 8);
  EXPECT_EQ(panels[0]->GetLeadInLabel()->GetTop(), 29);
  EXPECT_EQ(panels[0]->GetFieldLabel()->GetCaption(), "City");
  EXPECT_EQ(panels[0]->GetFieldLabel()->GetFont()->GetColor(), TColor(0xFF0000));
  EXPECT_EQ(panels[0]->GetFieldLabel()->GetLeft(), RightOf(panels[0]->GetLeadInLabel()) + 5);
  EXPECT_EQ(panels[0]->GetOperatorLabel()->GetCaption(), "is equal to");
  EXPECT_EQ(panels[0]->GetOperatorLabel()->GetLeft(), RightOf(panels[0]->GetFieldLabel()) + 5);
  EXPECT_EQ(panels[0]->GetShowAllCheckBox()->GetCaption(), "Show all values of the City field.");

  // Simple: one edit of 273 right of the operator, the box below it.
  auto* simple = PanelAt<TppSimpleSearchPanel>(0);
  TEdit* edit = simple->GetEdit();
  EXPECT_EQ(edit->GetText(), "Zagreb");
  EXPECT_EQ(edit->GetLeft(), RightOf(simple->GetOperatorLabel()) + 5);
  EXPECT_EQ(edit->GetTop(), 26);
  EXPECT_EQ(edit->GetWidth(), 273);
  EXPECT_EQ(simple->GetShowAllCheckBox()->GetLeft(), edit->GetLeft());
  EXPECT_EQ(simple->GetShowAllCheckBox()->GetTop(), BottomOf(edit) + 5);
  EXPECT_EQ(simple->GetHeight(), 73);
  EXPECT_EQ(simple->RequiredWidth(), RightOf(edit) + 20);

  // Between: two edits of 150 around "and", filled from the comma text.
  auto* between = PanelAt<TppBetweenSearchPanel>(1);
  EXPECT_EQ(between->GetEdit()->GetText(), "10");
  EXPECT_EQ(between->GetSecondEdit()->GetText(), "20");
  EXPECT_EQ(between->GetEdit()->GetWidth(), 150);
  EXPECT_EQ(between->GetAndLabel()->GetCaption(), "and");
  EXPECT_EQ(between->GetAndLabel()->GetLeft(), RightOf(between->GetEdit()) + 10);
  EXPECT_EQ(between->GetSecondEdit()->GetLeft(), RightOf(between->GetAndLabel()) + 10);
  EXPECT_EQ(between->GetSecondEdit()->GetWidth(), 150);
  EXPECT_EQ(between->GetHeight(), 73);
  EXPECT_EQ(between->RequiredWidth(), RightOf(between->GetSecondEdit()) + 20);

  // In list: the edit and the buttons under the sentence, the list right of them.
  auto* list = PanelAt<TppInListSearchPanel>(2);
  EXPECT_EQ(list->GetOperatorLabel()->GetCaption(), "matches one of the values in this list:");
  EXPECT_EQ(list->GetEdit()->GetText(), "");
  EXPECT_EQ(list->GetEdit()->GetLeft(), 8);
  EXPECT_EQ(list->GetEdit()->GetTop(), 53);
  EXPECT_EQ(list->GetEdit()->GetWidth(), 200);
  EXPECT_EQ(list->GetAddButton()->GetCaption(), "Add to list");
  EXPECT_EQ(list->GetRemoveButton()->GetCaption(), "Remove from list");
  EXPECT_EQ(list->GetAddButton()->GetLeft(), RightOf(list->GetEdit()) + 15);
  EXPECT_EQ(list->GetAddButton()->GetTop(), 53);
  EXPECT_EQ(list->GetRemoveButton()->GetTop(), 85);
  EXPECT_EQ(list->GetAddButton()->GetWidth(), 95);
  EXPECT_EQ(list->GetAddButton()->GetHeight(), 25);
  TListBox* box = list->GetListBox();
  EXPECT_EQ(box->GetTop(), 26);
  EXPECT_EQ(box->GetHeight(), 131);
  EXPECT_EQ(box->GetLeft(),
            std::max(RightOf(list->GetAddButton()) + 10, RightOf(list->GetOperatorLabel()) + 10));
  EXPECT_EQ(box->GetItems()->GetCommaText(), "North,South");
  EXPECT_EQ(list->GetShowAllCheckBox()->GetTop(), BottomOf(box) + 5);
  EXPECT_EQ(list->GetShowAllCheckBox()->GetWidth(), box->GetWidth());
  EXPECT_EQ(list->GetHeight(), 183);
  EXPECT_EQ(list->RequiredWidth(), RightOf(box) + 20);

  // Blank: no value at all.
  auto* blank = PanelAt<TppSimpleSearchPanel>(3);
  EXPECT_FALSE(blank->GetEdit()->GetVisible());
  EXPECT_EQ(blank->GetOperatorLabel()->GetCaption(), "is blank.");
  EXPECT_EQ(blank->RequiredWidth(), RightOf(blank->GetOperatorLabel()) + 20);

  // Each panel below the one before.
  for (size_t i = 1; i < panels.size(); ++i) EXPECT_EQ(panels[i]->GetTop(), BottomOf(panels[i - 1]));
}

// A mandatory criterion has no show-all box but black bullets beside its
// values; the dialog explains the bullet only when some criterion has one.
TEST_F(AutoSearchDialog, MandatoryCriteriaHaveBulletsAndNoShowAllBox) {
  Field("City", dtString, soEqual, "", true);
  Field("Amount", dtInteger, soBetween, "", true);
  Field("Note", dtString, soEqual);
  Open();
  auto* city = PanelAt<TppSimpleSearchPanel>(0);
  auto* amount = PanelAt<TppBetweenSearchPanel>(1);
  auto* note = PanelAt<TppSimpleSearchPanel>(2);
  EXPECT_FALSE(city->GetShowAllCheckBox()->GetVisible());
  EXPECT_TRUE(city->GetMandatoryBullet()->GetVisible());
  EXPECT_EQ(city->GetMandatoryBullet()->GetLeft(), RightOf(city->GetEdit()) + 3);
  EXPECT_EQ(city->GetMandatoryBullet()->GetBrush()->GetColor(), clBlack);
  EXPECT_TRUE(amount->GetMandatoryBullet()->GetVisible());
  EXPECT_TRUE(amount->GetSecondMandatoryBullet()->GetVisible());
  EXPECT_EQ(amount->GetSecondMandatoryBullet()->GetLeft(), RightOf(amount->GetSecondEdit()) + 3);
  EXPECT_TRUE(note->GetShowAllCheckBox()->GetVisible());
  EXPECT_FALSE(note->GetMandatoryBullet()->GetVisible());
  EXPECT_TRUE(dialog->GetMandatoryShape()->GetVisible());
  EXPECT_EQ(dialog->GetMandatoryLabel()->GetCaption(), "indicates that this search value must be entered.");

  // Empty mandatory values are refused, the first between edit first.
  EXPECT_FALSE(PressOK());
  EXPECT_EQ(city->GetErrorLabel()->GetCaption(), "Search value must be entered.");
  EXPECT_EQ(amount->GetErrorLabel()->GetCaption(), "Search value must be entered.");
  EXPECT_EQ(amount->GetErrorLabel()->GetLeft(), amount->GetEdit()->GetLeft() + 4);
  amount->GetEdit()->SetText("5");
  EXPECT_FALSE(PressOK());
  EXPECT_EQ(amount->GetErrorLabel()->GetLeft(), amount->GetSecondEdit()->GetLeft() + 4);
  EXPECT_FALSE(note->GetErrorLabel()->GetVisible());

  fields.clear();
  Field("Note", dtString, soEqual);
  Open();
  EXPECT_FALSE(dialog->GetMandatoryShape()->GetVisible());
  EXPECT_FALSE(dialog->GetMandatoryLabel()->GetVisible());
}

// Show all greys the sentence and the values out; the criterion then keeps
// no value check. Clearing the box enables them again, and so does a click
// on a greyed value; emptying the edit by keys checks the box.
TEST_F(AutoSearchDialog, ShowAllDisablesTheInputsAndAClickOnThemEnablesThemAgain) {
  Field("City", dtString, soEqual, "Zagreb");
  Field("Amount", dtInteger, soBetween, "x,y");
  Field("Region", dtString, soInList, "North");
  auto* hooked = new THookedSearchDialog;
  Open(hooked);
  EXPECT_EQ(hooked->made, (std::vector<std::string>{"City:TppSimpleSearchPanel", "Amount:TClickableBetweenPanel",
                                                    "Region:TppInListSearchPanel"}));
  auto* city = PanelAt<TppSimpleSearchPanel>(0);
  auto* amount = PanelAt<TClickableBetweenPanel>(1);
  auto* region = PanelAt<TppInListSearchPanel>(2);
  for (TppAutoSearchPanel* panel : Panels()) panel->GetShowAllCheckBox()->SetChecked(true);
  EXPECT_FALSE(city->GetEdit()->GetEnabled());
  EXPECT_FALSE(city->GetOperatorLabel()->GetEnabled());
  EXPECT_FALSE(amount->GetSecondEdit()->GetEnabled());
  EXPECT_FALSE(amount->GetAndLabel()->GetEnabled());
  EXPECT_FALSE(region->GetListBox()->GetEnabled());
  EXPECT_FALSE(region->GetAddButton()->GetEnabled());
  // The invalid between values are not checked while all values are shown.
  EXPECT_TRUE(PressOK());
  for (TppAutoSearchField* f : fields) EXPECT_TRUE(f->GetShowAllValues());

  city->GetShowAllCheckBox()->SetChecked(false);
  EXPECT_TRUE(city->GetEdit()->GetEnabled());
  EXPECT_TRUE(city->GetLeadInLabel()->GetEnabled());

  // A click beside the values leaves the box alone; one on a greyed value
  // (its border included) clears it.
  amount->ClickAt(amount->GetAndLabel(), 1, 1);
  EXPECT_TRUE(amount->GetShowAllCheckBox()->GetChecked());
  TEdit* second = amount->GetSecondEdit();
  amount->ClickAt(second, second->GetWidth(), second->GetHeight());
  EXPECT_FALSE(amount->GetShowAllCheckBox()->GetChecked());
  EXPECT_TRUE(second->GetEnabled());
  EXPECT_TRUE(amount->GetAndLabel()->GetEnabled());
  // The same with the pointer: the greyed edit hands its click to the panel.
  city->GetShowAllCheckBox()->SetChecked(true);
  dialog->Show();
  Application()->ProcessMessages();
  TEdit* cityEdit = city->GetEdit();
  wm::inject::Click(cityEdit->ClientToScreen(TPoint{5, 5}));
  wm::inject::Flush();
  Application()->ProcessMessages();
  EXPECT_FALSE(city->GetShowAllCheckBox()->GetChecked());
  EXPECT_TRUE(cityEdit->GetEnabled());
  dialog->Hide();
  EXPECT_TRUE(region->GetShowAllCheckBox()->GetChecked());
  EXPECT_FALSE(region->HitTest(2, 2));
  EXPECT_TRUE(region->HitTest(region->GetListBox()->GetLeft(), region->GetListBox()->GetTop()));
  EXPECT_TRUE(region->HitTest(RightOf(region->GetListBox()), BottomOf(region->GetListBox())));

  // Keys that leave the edit empty check the box; Tab does not.
  TEdit* edit = city->GetEdit();
  edit->SetText("");
  Word tab = VK_TAB;
  edit->GetOnKeyUp()(edit, tab, TShiftState{});
  EXPECT_FALSE(city->GetShowAllCheckBox()->GetChecked());
  Word back = VK_BACK;
  edit->GetOnKeyUp()(edit, back, TShiftState{});
  EXPECT_TRUE(city->GetShowAllCheckBox()->GetChecked());
}

// A between criterion with one value alone stores no range; with both the
// comma text of the two.
TEST_F(AutoSearchDialog, BetweenWithOneValueStoresAnEmptyExpression) {
  struct TCase {
    const char* low;
    const char* high;
    const char* stored;
  };
  for (const TCase& c : {TCase{"10", "", ""}, TCase{"", "20", ""}, TCase{"10", "20", "10,20"},
                         TCase{"a b", "c", "\"a b\",c"}}) {
    SCOPED_TRACE(std::string(c.low) + "|" + c.high);
    fields.clear();
    Field("Amount", dtString, soBetween, "1,2");
    Open();
    auto* panel = PanelAt<TppBetweenSearchPanel>(0);
    panel->GetEdit()->SetText(c.low);
    panel->GetSecondEdit()->SetText(c.high);
    EXPECT_TRUE(PressOK());
    EXPECT_EQ(fields[0]->GetSearchExpression(), c.stored);
  }
}

// Add joins the edit's valid text to the list once (ignoring case) and
// selects it; Remove drops the selected item and selects its neighbour.
TEST_F(AutoSearchDialog, InListAddsValidValuesOnceAndRemovesTheSelectedOne) {
  Field("Quantity", dtInteger, soInList, "1");
  Open();
  auto* panel = PanelAt<TppInListSearchPanel>(0);
  TEdit* edit = panel->GetEdit();
  TListBox* list = panel->GetListBox();
  auto add = [&](const std::string& aText) {
    edit->SetText(aText);
    panel->GetAddButton()->Click();
  };
  add("2");
  add("1,000");
  EXPECT_EQ(list->GetItems()->GetCommaText(), "1,2,\"1,000\"");
  EXPECT_EQ(list->GetItemIndex(), 2);
  EXPECT_EQ(edit->GetText(), "");
  add("x");  // not a number: shown, not added
  EXPECT_EQ(list->GetItems()->GetCount(), 3);
  EXPECT_EQ(panel->GetErrorLabel()->GetCaption(), "x is not a valid number.");
  EXPECT_TRUE(panel->GetErrorLabel()->GetVisible());
  add("");
  EXPECT_EQ(list->GetItems()->GetCount(), 3);
  EXPECT_FALSE(panel->GetErrorLabel()->GetVisible());

  list->SetItemIndex(1);
  panel->GetRemoveButton()->Click();
  EXPECT_EQ(list->GetItems()->GetCommaText(), "1,\"1,000\"");
  EXPECT_EQ(list->GetItemIndex(), 1);
  panel->GetRemoveButton()->Click();  // the last one: the one before it is selected
  EXPECT_EQ(list->GetItems()->GetCommaText(), "1");
  EXPECT_EQ(list->GetItemIndex(), 0);
  list->SetItemIndex(-1);
  panel->GetRemoveButton()->Click();  // no selection: nothing
  EXPECT_EQ(list->GetItems()->GetCount(), 1);

  // Text values: a second spelling of a listed value is not added again.
  fields.clear();
  Field("City", dtString, soInList, "Zagreb");
  Open();
  auto* cities = PanelAt<TppInListSearchPanel>(0);
  cities->GetEdit()->SetText("ZAGREB");
  cities->AddToList();
  cities->GetEdit()->SetText("Split");
  cities->AddToList();
  EXPECT_EQ(cities->GetListBox()->GetItems()->GetCommaText(), "Zagreb,Split");
  EXPECT_TRUE(PressOK());
  EXPECT_EQ(fields[0]->GetSearchExpression(), "Zagreb,Split");
  EXPECT_FALSE(fields[0]->GetShowAllValues());
}

// A mandatory list needs a value: the message sits below the list.
TEST_F(AutoSearchDialog, AMandatoryListNeedsAValue) {
  Field("City", dtString, soInList, "", true);
  Open();
  auto* panel = PanelAt<TppInListSearchPanel>(0);
  // The black bullet beside the list, at its final width.
  EXPECT_TRUE(panel->GetMandatoryBullet()->GetVisible());
  EXPECT_EQ(panel->GetMandatoryBullet()->GetLeft(), RightOf(panel->GetListBox()) + 3);
  EXPECT_EQ(panel->GetMandatoryBullet()->GetTop(), panel->GetListBox()->GetTop());
  EXPECT_FALSE(PressOK());
  EXPECT_EQ(panel->GetErrorLabel()->GetCaption(), "Search value must be entered.");
  EXPECT_EQ(panel->GetErrorLabel()->GetLeft(), panel->GetListBox()->GetLeft());
  EXPECT_EQ(panel->GetErrorLabel()->GetTop(), BottomOf(panel->GetListBox()) + 4);
  EXPECT_EQ(panel->GetErrorBullet()->GetLeft(), RightOf(panel->GetListBox()) + 3);
  panel->GetEdit()->SetText("Split");
  panel->AddToList();
  EXPECT_TRUE(PressOK());
  EXPECT_EQ(fields[0]->GetSearchExpression(), "Split");
}

// ---- the dialog ------------------------------------------------------------------------------------

// The form as built, with its texts.
TEST_F(AutoSearchDialog, TheFormHasItsTextsAndButtons) {
  Field("City", dtString, soEqual);
  Open();
  EXPECT_EQ(dialog->GetCaption(), "Search");
  EXPECT_EQ(dialog->GetPosition(), poScreenCenter);
  EXPECT_EQ(dialog->GetOKButton()->GetCaption(), "OK");
  EXPECT_TRUE(dialog->GetOKButton()->GetDefault());
  EXPECT_EQ(dialog->GetOKButton()->GetTag(), 267);
  EXPECT_EQ(dialog->GetCancelButton()->GetCaption(), "Cancel");
  EXPECT_TRUE(dialog->GetCancelButton()->GetCancel());
  EXPECT_EQ(dialog->GetCancelButton()->GetModalResult(), mrCancel);
  EXPECT_EQ(dialog->GetBottomPanel()->GetHeight(), 42);
  EXPECT_EQ(dialog->GetButtonPanel()->GetWidth(), 172);
  EXPECT_EQ(dialog->GetOKButton()->GetLeft(), 5);
  EXPECT_EQ(dialog->GetCancelButton()->GetLeft(), 87);
  // Without a form registered in its place the dialog is the registry's.
  ppRegisterASDlg();
  EXPECT_NE(ppGetFormClass(TppCustomAutoSearchDialog::StaticClass()), nullptr);
}

// The dialog shrinks to short content and never grows for tall content; it
// is at least 438 wide, as wide as wider content, at most 1000.
TEST_F(AutoSearchDialog, TheDialogSizesToItsContent) {
  Field("N", dtString, soBlank);
  Open();
  const Integer initialClientHeight = [] {
    TppAutoSearchDialog bare(nullptr);
    return bare.GetClientHeight();
  }();
  EXPECT_EQ(dialog->GetClientWidth(), 438);
  EXPECT_EQ(dialog->GetClientHeight(), 42 + 73);
  EXPECT_EQ(dialog->GetNotebook()->GetContentHeight(), 73);

  fields.clear();
  Field("Amount", dtDouble, soBetween);
  Open();
  const Integer content = dialog->GetNotebook()->GetContentWidth();
  EXPECT_GT(content, 438);
  EXPECT_LT(content, 1000);
  EXPECT_EQ(dialog->GetClientWidth(), content);

  fields.clear();
  Field(std::string(150, 'W'), dtString, soEqual);
  for (int i = 0; i < 8; ++i) Field("More", dtString, soEqual);
  Open();
  EXPECT_GT(dialog->GetNotebook()->GetContentWidth(), 1000);
  EXPECT_EQ(dialog->GetClientWidth(), 1000);
  EXPECT_EQ(dialog->GetNotebook()->GetContentHeight(), 9 * 73);
  EXPECT_EQ(dialog->GetClientHeight(), initialClientHeight);
  // A second build only measures again.
  dialog->BuildControls();
  EXPECT_EQ(Panels().size(), 9u);
}

// One group: one scroll box and no tabs. Several: a tab per group, ordered
// by TabOrder as numbers (negative ones first, equal ones as they came),
// renumbered from 0; each criterion's panel on its group's tab.
TEST_F(AutoSearchDialog, GroupsBecomeTabsOrderedByTabOrder) {
  TSearchDataView* single = View("Orders", 5);
  Field("City", dtString, soEqual, "", false, single);
  Field("Amount", dtInteger, soEqual, "", false, single);
  Open();
  EXPECT_EQ(dialog->GetNotebook()->GetPageControl(), nullptr);
  EXPECT_NE(dialog->GetNotebook()->GetScrollBox(), nullptr);
  EXPECT_EQ(dialog->GetNotebook()->GetScrollBox()->GetAlign(), alClient);

  fields.clear();
  TSearchDataView* orders = View("Orders", 10);
  TSearchDataView* customers = View("Customers", -1);
  TSearchDataView* items = View("Items", 2);
  TSearchDataView* parts = View("Parts", 2);
  Field("Order No", dtInteger, soEqual, "", false, orders);
  Field("Name", dtString, soEqual, "", false, customers);
  Field("Item", dtString, soEqual, "", false, items);
  Field("Part", dtString, soEqual, "", false, parts);
  Field("City", dtString, soEqual, "", false, customers);
  Open();
  TPageControl* pages = dialog->GetNotebook()->GetPageControl();
  ASSERT_NE(pages, nullptr);
  EXPECT_EQ(dialog->GetNotebook()->GetScrollBox(), nullptr);
  ASSERT_EQ(pages->PageCount(), 4);
  const char* captions[] = {"Customers", "Items", "Parts", "Orders"};
  const std::vector<TppAutoSearchGroup*>& groups = dialog->GetNotebook()->GetSortedGroups();
  for (Integer i = 0; i < 4; ++i) {
    EXPECT_EQ(pages->Pages(i)->GetCaption(), captions[i]);
    EXPECT_EQ(pages->Pages(i)->GetImageIndex(), -1);
    EXPECT_EQ(groups[static_cast<size_t>(i)]->GetDescription(), captions[i]);
    EXPECT_EQ(groups[static_cast<size_t>(i)]->GetTabOrder(), i);
  }
  // Customers' two criteria on the first tab, the second below the first,
  // the line between them and none below the last.
  TWinControl* first = static_cast<TWinControl*>(pages->Pages(0)->Controls(0));
  EXPECT_EQ(fields[1]->GetPanelContainer(), first);
  EXPECT_EQ(fields[4]->GetPanelContainer(), first);
  auto* name = dynamic_cast<TppAutoSearchPanel*>(fields[1]->GetAutoSearchPanel());
  auto* city = dynamic_cast<TppAutoSearchPanel*>(fields[4]->GetAutoSearchPanel());
  ASSERT_TRUE(name && city);
  EXPECT_EQ(name->GetLeadInLabel()->GetCaption(), "Show all data where the");
  EXPECT_EQ(city->GetLeadInLabel()->GetCaption(), "and the");
  EXPECT_EQ(name->GetBevelOuter(), bvNone);
  ASSERT_NE(name->GetBottomLine(), nullptr);
  EXPECT_TRUE(name->GetBottomLine()->GetVisible());
  EXPECT_FALSE(city->GetBottomLine()->GetVisible());
  EXPECT_EQ(fields[0]->GetPanelContainer(), pages->Pages(3)->Controls(0));
  // The content is the page control: the tallest tab with the tab strip,
  // and a margin for the frame.
  EXPECT_EQ(dialog->GetNotebook()->GetContentHeight(), 2 * 73 + 28 + 20);
  EXPECT_EQ(dialog->GetClientHeight(), 42 + 2 * 73 + 28 + 20);
}

// A failed OK marks every tab with an error and clears the marks of tabs
// without; the active tab is the last one whose panels validated so far
// were all valid.
TEST_F(AutoSearchDialog, AFailedOKMarksTheTabsWithErrors) {
  TSearchDataView* customers = View("Customers", 0);
  TSearchDataView* orders = View("Orders", 1);
  TSearchDataView* items = View("Items", 2);
  Field("Name", dtString, soEqual, "", false, customers);
  Field("Count", dtInteger, soEqual, "many", false, customers);
  Field("Order No", dtInteger, soEqual, "7", false, orders);
  Field("Item", dtInteger, soEqual, "x", false, items);
  Open();
  TPageControl* pages = dialog->GetNotebook()->GetPageControl();
  ASSERT_NE(pages, nullptr);
  EXPECT_EQ(dialog->GetNotebook()->GetTabImages()->GetCount(), 1);
  EXPECT_EQ(dialog->GetNotebook()->GetTabImages()->GetWidth(), 5);
  {
    // The mark: a red dot; its white corners are left out.
    TBitmap image, mask;
    dialog->GetNotebook()->GetTabImages()->GetBitmap(0, &image);
    dialog->GetNotebook()->GetTabImages()->GetMask(0, &mask);
    EXPECT_EQ(image.GetCanvas()->GetPixels(2, 2), clRed);
    EXPECT_EQ(mask.GetCanvas()->GetPixels(2, 2), clBlack);
    EXPECT_EQ(mask.GetCanvas()->GetPixels(0, 0), clWhite);
  }
  EXPECT_EQ(pages->GetImages(), dialog->GetNotebook()->GetTabImages());

  EXPECT_FALSE(PressOK());
  EXPECT_EQ(pages->Pages(0)->GetImageIndex(), 0);
  EXPECT_EQ(pages->Pages(1)->GetImageIndex(), -1);
  EXPECT_EQ(pages->Pages(2)->GetImageIndex(), 0);
  // Customers' first panel was valid (its tab active then), Orders' too;
  // Items' only panel failed.
  EXPECT_EQ(pages->GetActivePageIndex(), 1);

  auto* count = dynamic_cast<TppSimpleSearchPanel*>(fields[1]->GetAutoSearchPanel());
  count->GetEdit()->SetText("3");
  EXPECT_FALSE(PressOK());
  EXPECT_EQ(pages->Pages(0)->GetImageIndex(), -1);
  EXPECT_EQ(pages->Pages(2)->GetImageIndex(), 0);

  auto* item = dynamic_cast<TppSimpleSearchPanel*>(fields[3]->GetAutoSearchPanel());
  item->GetEdit()->SetText("4");
  EXPECT_TRUE(PressOK());
  for (Integer i = 0; i < 3; ++i) EXPECT_EQ(pages->Pages(i)->GetImageIndex(), -1);
  EXPECT_EQ(pages->GetActivePageIndex(), 2);
}

// Cancel after a failed OK: no criterion changed, not even those whose
// panels were valid. OK once all are valid writes them all.
TEST_F(AutoSearchDialog, CancelAfterAFailedOKLeavesEveryCriterionUnchanged) {
  Field("City", dtString, soEqual, "Zagreb");
  Field("Amount", dtDouble, soBetween, "1,2");
  Field("Region", dtString, soInList, "North");
  Field("Count", dtInteger, soEqual, "3");
  Open();
  PanelAt<TppSimpleSearchPanel>(0)->GetEdit()->SetText("Split");
  PanelAt<TppBetweenSearchPanel>(1)->GetSecondEdit()->SetText("9");
  auto* region = PanelAt<TppInListSearchPanel>(2);
  region->GetEdit()->SetText("South");
  region->AddToList();
  region->GetShowAllCheckBox()->SetChecked(true);
  auto* count = PanelAt<TppSimpleSearchPanel>(3);
  count->GetEdit()->SetText("three");
  EXPECT_FALSE(PressOK());
  dialog->GetCancelButton()->Click();
  EXPECT_EQ(dialog->GetModalResult(), mrCancel);
  EXPECT_EQ(fields[0]->GetSearchExpression(), "Zagreb");
  EXPECT_EQ(fields[1]->GetSearchExpression(), "1,2");
  EXPECT_EQ(fields[2]->GetSearchExpression(), "North");
  EXPECT_FALSE(fields[2]->GetShowAllValues());
  EXPECT_EQ(fields[3]->GetSearchExpression(), "3");

  count->GetEdit()->SetText("4");
  EXPECT_TRUE(PressOK());
  EXPECT_EQ(fields[0]->GetSearchExpression(), "Split");
  EXPECT_EQ(fields[1]->GetSearchExpression(), "1,9");
  EXPECT_EQ(fields[2]->GetSearchExpression(), "North,South");
  EXPECT_TRUE(fields[2]->GetShowAllValues());
  EXPECT_EQ(fields[3]->GetSearchExpression(), "4");
}

// Shown modally: the first panel's edit has the focus with its text
// selected; Enter presses OK, which closes the dialog once the values are
// valid. The criteria lose their links to the panels with the dialog.
TEST_F(AutoSearchDialog, ShownModallyTheFirstValueHasTheFocusAndEnterPressesOK) {
  Field("City", dtString, soEqual, "Zagreb");
  Open();
  auto* city = PanelAt<TppSimpleSearchPanel>(0);
  bool focused = false;
  std::string selected;
  dialog->SetAfterActivate(TNotifyEvent([&](TObject*) {
    focused = city->GetEdit()->Focused();
    selected = city->GetEdit()->GetSelText();
    wm::inject::Key('S', {}, U's');
    wm::inject::Key(VK_RETURN);
  }));
  EXPECT_EQ(dialog->ShowModal(), mrOk);
  EXPECT_TRUE(focused);
  EXPECT_EQ(selected, "Zagreb");
  EXPECT_EQ(fields[0]->GetSearchExpression(), "s");
  dialog.reset();
  EXPECT_EQ(fields[0]->GetAutoSearchPanel(), nullptr);
  EXPECT_EQ(fields[0]->GetPanelContainer(), nullptr);
}

}  // namespace

namespace {

// A hook that names a class that is no search panel gets a clear error, not
// a crash.
TEST_F(AutoSearchDialog, APanelClassThatIsNoPanelIsRefused) {
  Field("Wrong", dtString, soEqual);
  try {
    Open(new THookedSearchDialog);
    FAIL() << "no error";
  } catch (const EInvalidOperation& e) {
    EXPECT_EQ(e.Message(), "TppAutoSearchNotebook.CreatePanel: TppAutoSearchDialog is not a search panel class.");
  }
  EXPECT_EQ(fields[0]->GetAutoSearchPanel(), nullptr);
}

// The panels hold the criteria they were built for: once built, the dialog
// takes no others (the panels would be left on freed groups).
TEST_F(AutoSearchDialog, CriteriaCannotChangeOnceBuilt) {
  Field("City", dtString, soEqual);
  Open();
  TList none;
  EXPECT_THROW(dialog->SetAutoSearchFields(&none), EInvalidOperation);
  EXPECT_THROW(dialog->SetAutoSearchGroups(dialog->GetAutoSearchGroups()), EInvalidOperation);
  ASSERT_EQ(Panels().size(), 1u);
  PanelAt<TppSimpleSearchPanel>(0)->GetEdit()->SetText("Split");
  EXPECT_TRUE(PressOK());
  EXPECT_EQ(fields[0]->GetSearchExpression(), "Split");
}

}  // namespace

namespace {

// A report in the designer gives the tabs a menu that moves the active tab
// past its neighbour; both groups take their new places as TabOrder.
TEST_F(AutoSearchDialog, InTheDesignerTheTabsMoveByTheirMenu) {
  Field("One", dtString, soEqual, "", false, View("A", 0));
  Field("Two", dtString, soEqual, "", false, View("B", 1));
  Open();
  EXPECT_EQ(dialog->GetNotebook()->GetTabMenu(), nullptr);  // no report in the designer

  TComponentPtr<TppReport> report(new TppReport(nullptr));
  report->AddState(pstDesigning);
  Open(nullptr, report.get());
  TppAutoSearchNotebook* notebook = dialog->GetNotebook();
  TppPopupMenuBase* menu = notebook->GetTabMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->Items()->Count(), 2);
  TppTBCustomItem* left = menu->Items()->GetItem(0);
  TppTBCustomItem* right = menu->Items()->GetItem(1);
  EXPECT_EQ(left->GetCaption(), "Move Tab &Left");
  EXPECT_EQ(right->GetCaption(), "Move Tab &Right");
  TPageControl* pages = notebook->GetPageControl();
  pages->SetActivePageIndex(0);
  EXPECT_FALSE(notebook->CanMoveTabLeft());
  EXPECT_TRUE(notebook->CanMoveTabRight());
  right->Click();
  EXPECT_EQ(pages->Pages(0)->GetCaption(), "B");
  EXPECT_EQ(pages->Pages(1)->GetCaption(), "A");
  EXPECT_EQ(pages->GetActivePageIndex(), 1);
  EXPECT_EQ(notebook->GetSortedGroups()[0]->GetDescription(), "A");
  EXPECT_EQ(notebook->GetSortedGroups()[0]->GetTabOrder(), 1);
  EXPECT_EQ(notebook->GetSortedGroups()[1]->GetTabOrder(), 0);
  EXPECT_FALSE(notebook->CanMoveTabRight());
  notebook->MoveTabRight();  // the last tab: nothing
  EXPECT_EQ(pages->Pages(1)->GetCaption(), "A");
  left->Click();
  EXPECT_EQ(pages->Pages(0)->GetCaption(), "A");
  EXPECT_EQ(notebook->GetSortedGroups()[0]->GetTabOrder(), 0);
  dialog.reset();
}

}  // namespace
