/*
 * Lets a user enter and check the values of search criteria and hands them back to the fields. The
 * notebook puts a panel for each field on a scroll box, or on one tab per group when there are
 * several groups, choosing the panel class by the field's search operator. A panel is loaded from
 * its field in CreateControls and leaves the field's expression alone until ValidateAll finds the
 * whole dialog valid and calls ApplyValues. Panel classes extend the one they derive from, so
 * their CreateControls and SetInputsEnabled run the inherited step first. Fields point at their
 * panels while the notebook lives.
 */
#include "report/preview/dialogs/ppASCtrl.h"

#include <algorithm>

#include "platform/core/Conversions.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/rtti/StringLists.h"
#include "report/model/types/ppUtils.h"
#include "report/model/types/ppUtilsStrings.h"
#include "report/preview/toolbars/ppPopupMenuBase.h"
#include "toolbar/themes/controls/ppVexaItems.h"

// Runtime classes: CreatePanel picks one of them by value, checks it with InheritsFrom and creates
// the panel through it.
FOLIAN_IMPLEMENT_CLASS(TppAutoSearchPanel, TPanel, nullptr)
FOLIAN_IMPLEMENT_CLASS(TppSimpleSearchPanel, TppAutoSearchPanel, nullptr)
FOLIAN_IMPLEMENT_CLASS(TppBetweenSearchPanel, TppSimpleSearchPanel, nullptr)
FOLIAN_IMPLEMENT_CLASS(TppInListSearchPanel, TppSimpleSearchPanel, nullptr)

namespace {

// ---- strings ------------------------------------------------------------------------------------
constexpr Integer kStrNotValidDate = 56;          // "is not a valid date."
constexpr Integer kStrNotValidTime = 57;          // "is not a valid time."
constexpr Integer kStrNotValidDateTime = 58;      // "is not a valid datetime."
constexpr Integer kStrNotValidNumber = 59;        // "is not a valid number."
constexpr Integer kStrTrueOrFalse = 60;           // "Value must be either True or False."
constexpr Integer kStrValueMustBeEntered = 61;    // "Search value must be entered."
constexpr Integer kStrAnd = 62;                   // "and"
constexpr Integer kStrAddToList = 63;             // "Add to list"
constexpr Integer kStrRemoveFromList = 64;        // "Remove from list"
constexpr Integer kStrMoveTabLeft = 1025;         // "Move Tab &Left"
constexpr Integer kStrMoveTabRight = 1026;        // "Move Tab &Right"
constexpr Integer kStrShowAllValuesOf = 1033;     // "Show all values of the <name> field."

// ---- geometry -----------------------------------------------------------------------------------
constexpr Integer kSentenceTop = 29;
constexpr Integer kEditTop = 26;
constexpr Integer kEditHeight = 21;
constexpr Integer kSimpleEditWidth = 273;
// Two of these stand where the simple panel has one edit of 273.
constexpr Integer kBetweenEditWidth = 150;
constexpr Integer kListEditWidth = 200;
constexpr Integer kListEditTop = 53;
constexpr Integer kListWidth = 200;
constexpr Integer kListHeight = 131;
constexpr Integer kListButtonWidth = 95;
constexpr Integer kListButtonHeight = 25;
// The Add button starts level with the list edit at 53 and ends at 78, which leaves 7 pixels
// between the buttons.
constexpr Integer kRemoveButtonTop = 85;
// Has to hold the edit and the check box below it: the edit ends at 26 + 21 = 47 and the box
// starts 5 lower, at 52, which leaves it 21 pixels.
constexpr Integer kSimplePanelHeight = 73;
// The same sum for the list: it ends at 26 + 131 = 157, the check box starts at 162, and 21 pixels
// remain.
constexpr Integer kListPanelHeight = 183;
constexpr Integer kErrorLabelTop = 8;
// Added to the height of a page's panels when there are tabs; kPageControlMargin then goes on top
// of both width and height.
constexpr Integer kPageControlExtra = 28;
constexpr Integer kPageControlMargin = 20;
constexpr Integer kFontHeight = -11;
constexpr TColor kErrorColor = 0x0000FF;
constexpr TColor kFieldColor = 0xFF0000;
// Index into the tab image list, whose first image is the error bullet; a tab without an error has
// index -1.
constexpr Integer kErrorImage = 0;

// The text with every thousands separator of the locale taken out.
std::string WithoutThousandSeparators(const std::string& aText) {
  // The separator is a string and may be longer than one byte, so the loop compares and skips its
  // whole length. With "," the text "1,234,567" becomes "1234567".
  const std::string separator = FormatSettings()->ThousandSeparator;
  if (separator.empty()) return aText;
  std::string result;
  for (size_t i = 0; i < aText.size();) {
    if (aText.compare(i, separator.size(), separator) == 0) {
      i += separator.size();
    } else {
      result += aText[i++];
    }
  }
  return result;
}

// "<text> <reason>".
std::string Refused(const std::string& aText, Integer aReason) { return aText + " " + ppLoadStr(aReason); }

}  // namespace

// Answers whether aText can be read as aDataType, by trying the conversion and catching
// EConvertError. Empty text passes for every type, so a caller that needs a value has to test for
// that itself, as ValidateEdit does. Types without a case of their own accept any text. aMessage
// is meant to be read when the answer is false.
bool ppValidateSearchValue(const std::string& aText, TppDataType aDataType, std::string& aMessage) {
  if (aText.empty()) return true;
  try {
    switch (aDataType) {
      case dtBoolean: {
        // Only the first character decides, in either case: "yes", "True" and "0" pass, "maybe"
        // does not. The cast to unsigned char is needed because toupper is undefined for negative
        // values other than EOF.
        const char first = static_cast<char>(std::toupper(static_cast<unsigned char>(aText[0])));
        if (std::string_view("01FNTY").find(first) != std::string_view::npos) return true;
        aMessage = ppLoadStr(kStrTrueOrFalse);
        return false;
      }
      case dtDate:
        // The refusal is written before the conversion is tried, here and in the cases below, so
        // that it is already in place when the conversion throws. The line after the try block
        // clears it again on success.
        aMessage = Refused(aText, kStrNotValidDate);
        StrToDate(aText);
        break;
      case dtTime:
        aMessage = Refused(aText, kStrNotValidTime);
        StrToTime(aText);
        break;
      case dtDateTime:
        aMessage = Refused(aText, kStrNotValidDateTime);
        ppStrToDateTime(aText);
        break;
      case dtInteger: case dtLongint:
        aMessage = Refused(aText, kStrNotValidNumber);
        // The separators go first because the number conversion would otherwise refuse a value
        // typed the way the locale displays it.
        StrToInt(WithoutThousandSeparators(aText));
        break;
      case dtSingle: case dtDouble: case dtExtended: case dtCurrency:
        aMessage = Refused(aText, kStrNotValidNumber);
        StrToFloat(WithoutThousandSeparators(aText));
        break;
      default:
        break;
    }
  } catch (const EConvertError&) {
    return false;
  }
  // Reached when the conversion succeeded or the type has no check; drops the refusal prepared
  // above.
  aMessage.clear();
  return true;
}

// ---- TppAutoSearchPanel ---------------------------------------------------------------------------

TppAutoSearchPanel::TppAutoSearchPanel(TComponent* aOwner) : TPanel(aOwner) {}

void TppAutoSearchPanel::DisableInputs() { SetInputsEnabled(false); }

void TppAutoSearchPanel::EnableInputs() { SetInputsEnabled(true); }

// The check box is left out on purpose: it has to stay usable while the rest is grey, or the user
// could not untick it. Derived panels add their own value controls after calling this one.
void TppAutoSearchPanel::SetInputsEnabled(bool aEnabled) {
  lblLeadIn_->SetEnabled(aEnabled);
  lblField_->SetEnabled(aEnabled);
  lblOperator_->SetEnabled(aEnabled);
}

// This panel has no value control, so no click can hit one; derived panels test their edits and
// lists.
bool TppAutoSearchPanel::HitTest(Integer, Integer) { return false; }

void TppAutoSearchPanel::ShowAllClick() { UpdateEnabled(); }

Integer TppAutoSearchPanel::PanelHeight() { return GetHeight(); }

// The operator label is the rightmost control here; 20 pixels of margin follow. SizeToContents
// takes the widest answer on a page.
Integer TppAutoSearchPanel::RequiredWidth() { return RightOf(lblOperator_) + 20; }

// The visibility test matters for mandatory fields: their box is hidden, so a stored "show all"
// flag that ticks it has no effect and a value is still demanded.
bool TppAutoSearchPanel::ShowsAllValues() const { return chkShowAll_->GetVisible() && chkShowAll_->GetChecked(); }

// Needs the parent and the search field to be set already, because both are read here; AddPanel
// sees to that order. Derived panels place their controls relative to the labels made here.
void TppAutoSearchPanel::CreateControls() {
  TppAutoSearchField* field = autoSearchField_;
  SetParentFont(false);
  GetFont()->SetName("MS Sans Serif");
  GetFont()->SetHeight(kFontHeight);
  SetCaption("");

  chkShowAll_ = new TCheckBox(this);
  chkShowAll_->SetName("chkShowAll");
  chkShowAll_->SetParent(this);
  chkShowAll_->SetBounds(8, 5, GetWidth(), chkShowAll_->GetHeight());
  chkShowAll_->SetCaption(ppLoadStrFormat(kStrShowAllValuesOf, {field->GetFieldAlias()}));
  chkShowAll_->SetVisible(!field->GetMandatory());
  chkShowAll_->SetChecked(field->GetShowAllValues());
  // Attached after the box has got its state, since the handler ends in SetInputsEnabled, which
  // uses labels that do not exist yet at this point.
  chkShowAll_->SetOnClick(TNotifyEvent([this](TObject*) { ShowAllClick(); }));

  // The first panel in its container opens the sentence and later ones continue it, so the lead-in
  // differs. With tabs this holds per page: each tab's first panel counts as first.
  const bool first = GetParent() && GetParent()->ControlCount() > 0 && GetParent()->Controls(0) == this;
  field->SetIsFirstCriterion(first);
  auto newLabel = [this](const std::string& aName, Integer aLeft, const std::string& aCaption) {
    auto* label = new TLabel(this);
    label->SetName(aName);
    label->SetParent(this);
    label->SetTransparent(false);
    label->SetLeft(aLeft);
    label->SetTop(kSentenceTop);
    label->SetCaption(aCaption);
    return label;
  };
  // The sentence is laid out from left to right. A label takes its left edge from the right edge
  // of the one before, so a caption has to be set before the next label is placed.
  lblLeadIn_ = newLabel("lblLeadIn", 8, ppLoadStr(first ? kStrShowAllDataWhere : kStrAndThe));
  lblField_ = new TLabel(this);
  lblField_->SetName("lblField");
  lblField_->SetParent(this);
  lblField_->SetTransparent(false);
  lblField_->GetFont()->SetColor(kFieldColor);
  lblField_->SetBounds(RightOf(lblLeadIn_) + 5, kSentenceTop, 0, 0);
  lblField_->SetCaption(field->GetFieldAlias());
  lblOperator_ = newLabel("lblOperator", RightOf(lblField_) + 5, ppLoadStr(field->GetOperatorStringId()));

  shpError_ = NewBullet(kErrorColor);
  shpError_->SetName("shpError");
  shpError_->SetVisible(false);
  lblError_ = new TLabel(this);
  lblError_->SetName("lblError");
  lblError_->SetParent(this);
  lblError_->GetFont()->SetColor(kErrorColor);
  lblError_->SetVisible(false);
  shpMandatory_ = NewBullet(clBlack);
  shpMandatory_->SetName("shpMandatory");

  // The parent is the scroll box, so the grandparent tells whether the panel sits on a tab. On a
  // tab, panels are divided by a line at the bottom instead of a bevel; without tabs bvlBottom_
  // stays null, which HideBottomLine allows for.
  if (dynamic_cast<TTabSheet*>(GetParent() ? GetParent()->GetParent() : nullptr)) {
    SetBevelOuter(bvNone);
    bvlBottom_ = new TBevel(this);
    bvlBottom_->SetName("bvlBottom");
    bvlBottom_->SetParent(this);
    bvlBottom_->SetShape(bsBottomLine);
    bvlBottom_->SetHeight(2);
    bvlBottom_->SetAlign(alBottom);
  }
}

void TppAutoSearchPanel::HideBottomLine() {
  if (bvlBottom_) bvlBottom_->SetVisible(false);
}

void TppAutoSearchPanel::UpdateEnabled() {
  if (ShowsAllValues()) {
    DisableInputs();
  } else {
    EnableInputs();
  }
}

// The box is created first but should be reached last with the Tab key. The control count lies
// past the existing positions, so this has to run after CreateControls has added the value
// controls.
void TppAutoSearchPanel::OrderTabs() { chkShowAll_->SetTabOrder(ControlCount()); }

bool TppAutoSearchPanel::Validate() { return true; }

void TppAutoSearchPanel::ApplyValues() {}

void TppAutoSearchPanel::FocusValue() {}

// Disabled child controls do not take mouse clicks, so a click on a greyed edit arrives here with
// panel coordinates. HitTest then tells whether a value control lies under it; clicks elsewhere
// leave the box ticked.
void TppAutoSearchPanel::MouseDown(TMouseButton aButton, TShiftState aShift, Integer aX, Integer aY) {
  TPanel::MouseDown(aButton, aShift, aX, aY);
  // A click on a greyed value takes the user back to typing it.
  if (ShowsAllValues() && HitTest(aX, aY)) chkShowAll_->SetChecked(false);
}

// Checks one edit and shows or clears the panel's error to match. A missing mandatory value is
// tested first because ppValidateSearchValue accepts empty text: an empty edit fails on a
// mandatory field and passes on an optional one.
bool TppAutoSearchPanel::ValidateEdit(TEdit* aEdit) {
  std::string message;
  bool valid;
  if (autoSearchField_->GetMandatory() && aEdit->GetText().empty()) {
    message = ppLoadStr(kStrValueMustBeEntered);
    valid = false;
  } else {
    valid = ppValidateSearchValue(aEdit->GetText(), autoSearchField_->GetDataType(), message);
  }
  if (valid) {
    HideError();
  } else {
    ShowError(message, aEdit);
  }
  return valid;
}

// Moves the bullet beside the control but leaves the label where it is, so a panel with more than
// one value control has to place the label itself.
void TppAutoSearchPanel::ShowError(const std::string& aMessage, TControl* aBeside) {
  lblError_->SetCaption(aMessage);
  shpError_->SetBounds(RightOf(aBeside) + 3, aBeside->GetTop(), shpError_->GetWidth(), shpError_->GetHeight());
  lblError_->SetVisible(true);
  shpError_->SetVisible(true);
  // The mandatory bullet may sit in exactly this place, 3 pixels right of the edit and level with
  // its top; the error bullet has to cover it.
  shpError_->BringToFront();
}

void TppAutoSearchPanel::HideError() {
  lblError_->SetVisible(false);
  shpError_->SetVisible(false);
}

TEdit* TppAutoSearchPanel::NewEdit(const std::string& aName, Integer aLeft, Integer aTop, Integer aWidth) {
  auto* edit = new TEdit(this);
  edit->SetName(aName);
  edit->SetParent(this);
  edit->SetBounds(aLeft, aTop, aWidth, kEditHeight);
  edit->SetText("");
  return edit;
}

// The bullet starts in the corner of the panel; the caller moves it beside the control it marks.
TShape* TppAutoSearchPanel::NewBullet(TColor aColor) {
  auto* shape = new TShape(this);
  shape->SetParent(this);
  shape->SetShape(stCircle);
  shape->SetBounds(0, 0, 5, 7);
  shape->GetPen()->SetColor(aColor);
  shape->GetBrush()->SetColor(aColor);
  return shape;
}

// Ticks "show all" when the edit is emptied and unticks it when something is typed. Key-up is used
// because the text already holds the change by then. Tab is skipped since its key-up reaches the
// edit that has just got the focus, and merely tabbing into an empty edit would tick the box. A
// hidden box belongs to a mandatory field and is left alone.
void TppAutoSearchPanel::WatchEmptyEdit(TEdit* aEdit) {
  aEdit->SetOnKeyUp(TKeyEvent([this, aEdit](TObject*, Word& aKey, TShiftState) {
    if (aKey != VK_TAB && chkShowAll_->GetVisible()) chkShowAll_->SetChecked(aEdit->GetText().empty());
  }));
}

// The point is in panel coordinates, as are the positions of the panel's children. All four edges
// count as inside; a null or hidden control is never hit.
bool TppAutoSearchPanel::ContainsPoint(const TControl* aControl, Integer aX, Integer aY) {
  return aControl && aControl->GetVisible() && aX >= aControl->GetLeft() && aX <= RightOf(aControl) &&
         aY >= aControl->GetTop() && aY <= BottomOf(aControl);
}

// ---- TppSimpleSearchPanel -------------------------------------------------------------------------

void TppSimpleSearchPanel::SetInputsEnabled(bool aEnabled) {
  TppAutoSearchPanel::SetInputsEnabled(aEnabled);
  edtValue_->SetEnabled(aEnabled);
}

bool TppSimpleSearchPanel::HitTest(Integer aX, Integer aY) { return ContainsPoint(edtValue_, aX, aY); }

// The inherited call comes first because it sets the enabled state tested next: after unticking,
// the edit is enabled and gets the focus, after ticking it is disabled and does not.
void TppSimpleSearchPanel::ShowAllClick() {
  TppAutoSearchPanel::ShowAllClick();
  if (edtValue_->GetVisible() && edtValue_->GetEnabled()) FocusValue();
}

// Does nothing when the edit is hidden, disabled or cannot take the focus yet. Selecting the text
// lets the next key replace the old value.
void TppSimpleSearchPanel::FocusValue() {
  if (!edtValue_->GetVisible() || !edtValue_->GetEnabled() || !edtValue_->CanFocus()) return;
  edtValue_->SetFocus();
  edtValue_->SelectAll();
}

// With soBlank and soNotBlank the edit is hidden, so the sentence ends at the operator label and
// the width is measured from there.
Integer TppSimpleSearchPanel::RequiredWidth() {
  return RightOf(edtValue_->GetVisible() ? static_cast<TControl*>(edtValue_) : GetOperatorLabel()) + 20;
}

// Puts the edit after the operator label and the check box below the edit. The between and list
// panels call this and then move, resize or refill what it made, so a changed position here
// carries over to them.
void TppSimpleSearchPanel::CreateControls() {
  TppAutoSearchPanel::CreateControls();
  TppAutoSearchField* field = GetAutoSearchField();
  TLabel* op = GetOperatorLabel();
  edtValue_ = NewEdit("edtValue", RightOf(op) + 5, kEditTop, kSimpleEditWidth);
  edtValue_->SetText(field->GetSearchExpression());
  WatchEmptyEdit(edtValue_);
  GetErrorLabel()->SetLeft(edtValue_->GetLeft() + 4);
  GetErrorLabel()->SetTop(kErrorLabelTop);
  TCheckBox* box = GetShowAllCheckBox();
  box->SetBounds(edtValue_->GetLeft(), BottomOf(edtValue_) + 5, edtValue_->GetWidth(), box->GetHeight());
  const TppSearchOperatorType op2 = field->GetSearchOperator();
  // These operators compare with no value, so the edit goes and the sentence is closed with a full
  // stop.
  if (op2 == soBlank || op2 == soNotBlank) {
    edtValue_->SetVisible(false);
    op->SetCaption(op->GetCaption() + ".");
  }
  TShape* bullet = GetMandatoryBullet();
  bullet->SetVisible(field->GetMandatory());
  bullet->SetLeft(RightOf(edtValue_) + 3);
  bullet->SetTop(edtValue_->GetTop());
  SetHeight(kSimplePanelHeight);
  SetWidth(RightOf(edtValue_) + 5);
}

bool TppSimpleSearchPanel::Validate() { return ShowsAllValues() || ValidateEdit(edtValue_); }

// The text is stored even when all values are shown, unlike in the between panel, which then keeps
// the field's old expression.
void TppSimpleSearchPanel::ApplyValues() {
  TppAutoSearchField* field = GetAutoSearchField();
  field->SetSearchExpression(edtValue_->GetText());
  field->SetShowAllValues(ShowsAllValues());
}

// ---- TppBetweenSearchPanel ------------------------------------------------------------------------

void TppBetweenSearchPanel::SetInputsEnabled(bool aEnabled) {
  TppSimpleSearchPanel::SetInputsEnabled(aEnabled);
  lblAnd_->SetEnabled(aEnabled);
  edtSecond_->SetEnabled(aEnabled);
}

bool TppBetweenSearchPanel::HitTest(Integer aX, Integer aY) {
  return TppSimpleSearchPanel::HitTest(aX, aY) || ContainsPoint(edtSecond_, aX, aY);
}

Integer TppBetweenSearchPanel::RequiredWidth() { return RightOf(edtSecond_) + 20; }

void TppBetweenSearchPanel::CreateControls() {
  TppSimpleSearchPanel::CreateControls();
  TppAutoSearchField* field = GetAutoSearchField();
  TEdit* first = GetEdit();
  // Narrowing the first edit comes before the rest because the label, the second edit and the
  // bullets are placed from its right edge.
  first->SetWidth(kBetweenEditWidth);
  lblAnd_ = new TLabel(this);
  lblAnd_->SetName("lblAnd");
  lblAnd_->SetParent(this);
  lblAnd_->SetTransparent(false);
  lblAnd_->SetLeft(RightOf(first) + 10);
  lblAnd_->SetTop(kSentenceTop);
  lblAnd_->SetCaption(ppLoadStr(kStrAnd));
  edtSecond_ = NewEdit("edtSecond", RightOf(lblAnd_) + 10, kEditTop, kBetweenEditWidth);
  GetErrorLabel()->SetTop(kErrorLabelTop);

  TStringList values;
  // The expression holds both bounds as comma text, and the inherited step has put it whole into
  // the first edit. "10,20" is split into "10" and "20"; with a single entry the second edit stays
  // empty, and with none both do.
  values.SetCommaText(field->GetSearchExpression());
  first->SetText(values.GetCount() > 0 ? values.Get(0) : std::string());
  edtSecond_->SetText(values.GetCount() > 1 ? values.Get(1) : std::string());

  // Was placed for the wider edit; it now moves left by 273 - 150 = 123 pixels.
  GetMandatoryBullet()->SetLeft(RightOf(first) + 3);
  shpMandatory2_ = NewBullet(clBlack);
  shpMandatory2_->SetName("shpMandatory2");
  shpMandatory2_->SetLeft(RightOf(edtSecond_) + 3);
  shpMandatory2_->SetTop(edtSecond_->GetTop());
  shpMandatory2_->SetVisible(field->GetMandatory());
  GetErrorBullet()->SetLeft(RightOf(edtSecond_) + 5);
  SetHeight(kSimplePanelHeight);
  SetWidth(RightOf(edtSecond_) + 5);
}

// The two edits share one error label, which is moved to the edit that failed. Checking stops at
// the first failure, because a valid second edit would call HideError and wipe out the error of
// the first.
bool TppBetweenSearchPanel::Validate() {
  if (ShowsAllValues()) return true;
  if (!ValidateEdit(GetEdit())) {
    GetErrorLabel()->SetLeft(GetEdit()->GetLeft() + 4);
    return false;
  }
  if (!ValidateEdit(edtSecond_)) {
    GetErrorLabel()->SetLeft(edtSecond_->GetLeft() + 4);
    return false;
  }
  return true;
}

void TppBetweenSearchPanel::ApplyValues() {
  TppAutoSearchField* field = GetAutoSearchField();
  const bool showAll = ShowsAllValues();
  field->SetShowAllValues(showAll);
  // The field keeps its old expression while all values are shown, so the bounds are still there
  // if the box is unticked in a later dialog.
  if (showAll) return;
  const std::string low = GetEdit()->GetText();
  const std::string high = edtSecond_->GetText();
  // One bound alone is no range: the expression stays empty.
  std::string expression;
  if (!low.empty() && !high.empty()) {
    TStringList values;
    values.Add(low);
    values.Add(high);
    // Comma text quotes an entry that contains a comma, so a bound such as 1,5 comes back as one
    // entry when CreateControls splits the expression.
    expression = values.GetCommaText();
  }
  field->SetSearchExpression(expression);
}

// ---- TppInListSearchPanel -------------------------------------------------------------------------

void TppInListSearchPanel::SetInputsEnabled(bool aEnabled) {
  TppSimpleSearchPanel::SetInputsEnabled(aEnabled);
  lstValues_->SetEnabled(aEnabled);
  btnAdd_->SetEnabled(aEnabled);
  btnRemove_->SetEnabled(aEnabled);
}

bool TppInListSearchPanel::HitTest(Integer aX, Integer aY) {
  return TppSimpleSearchPanel::HitTest(aX, aY) || ContainsPoint(lstValues_, aX, aY);
}

Integer TppInListSearchPanel::RequiredWidth() { return RightOf(lstValues_) + 20; }

// Here the inherited edit is an entry line for new values, so it moves below the sentence and is
// emptied; the search expression fills the list instead.
void TppInListSearchPanel::CreateControls() {
  TppSimpleSearchPanel::CreateControls();
  TppAutoSearchField* field = GetAutoSearchField();
  TEdit* edit = GetEdit();
  edit->SetBounds(GetLeadInLabel()->GetLeft(), kListEditTop, kListEditWidth, kEditHeight);
  edit->SetText("");
  GetErrorLabel()->SetLeft(edit->GetLeft() + 4);
  GetErrorLabel()->SetTop(BottomOf(edit) + 4);
  GetErrorBullet()->SetLeft(RightOf(edit) + 5);
  TLabel* op = GetOperatorLabel();
  op->SetCaption(op->GetCaption() + ":");

  auto newButton = [this](const std::string& aName, Integer aLeft, Integer aTop, const std::string& aCaption) {
    auto* button = new TButton(this);
    button->SetName(aName);
    button->SetParent(this);
    button->SetBounds(aLeft, aTop, kListButtonWidth, kListButtonHeight);
    button->SetCaption(aCaption);
    return button;
  };
  btnAdd_ = newButton("btnAdd", RightOf(edit) + 15, kListEditTop, ppLoadStr(kStrAddToList));
  btnAdd_->SetOnClick(TNotifyEvent([this](TObject*) { AddToList(); }));
  btnRemove_ = newButton("btnRemove", RightOf(edit) + 15, kRemoveButtonTop, ppLoadStr(kStrRemoveFromList));
  btnRemove_->SetOnClick(TNotifyEvent([this](TObject*) { RemoveFromList(); }));

  lstValues_ = new TListBox(this);
  lstValues_->SetName("lstValues");
  lstValues_->SetParent(this);
  // Clears both the buttons and a long sentence. With the edit at 8, the button runs from 223 to
  // 318 and the list starts at 328, or further right when the operator label ends beyond 318.
  lstValues_->SetBounds(std::max(RightOf(btnAdd_) + 10, RightOf(op) + 10), kEditTop, kListWidth, kListHeight);
  lstValues_->GetItems()->SetCommaText(field->GetSearchExpression());

  TCheckBox* box = GetShowAllCheckBox();
  // The check box still has the width of the simple panel's edit, 273 against 200 for the list, so
  // the list normally grows to 273 and both end at the same edge.
  const Integer width = std::max(box->GetWidth(), lstValues_->GetWidth());
  box->SetBounds(lstValues_->GetLeft(), BottomOf(lstValues_) + 5, width, box->GetHeight());
  lstValues_->SetWidth(width);
  // Beside the list at its final width.
  TShape* bullet = GetMandatoryBullet();
  bullet->SetLeft(RightOf(lstValues_) + 3);
  bullet->SetTop(lstValues_->GetTop());
  SetHeight(kListPanelHeight);
  SetWidth(RightOf(lstValues_) + 5);
}

// Adds the typed value once and selects it; a value that differs from a listed one only in case
// counts as listed. The edit is emptied whether or not the value was accepted, ready for the next
// one.
void TppInListSearchPanel::AddToList() {
  TEdit* edit = GetEdit();
  const std::string text = edit->GetText();
  // Validation alone is not enough, since empty text is valid on an optional field and would be
  // added as an empty entry.
  if (ValidateEdit(edit) && !text.empty()) {
    TStrings* items = lstValues_->GetItems();
    bool listed = false;
    for (Integer i = 0; i < items->GetCount() && !listed; ++i) listed = SameText(items->Get(i), text);
    if (!listed) lstValues_->SetItemIndex(items->Add(text));
  }
  edit->SetText("");
  if (edit->CanFocus()) edit->SetFocus();
}

// Does nothing without a selection.
void TppInListSearchPanel::RemoveFromList() {
  const Integer index = lstValues_->GetItemIndex();
  if (index < 0) return;
  TStrings* items = lstValues_->GetItems();
  items->Delete(index);
  // Keeps the selection in place so that Remove can be pressed repeatedly: removing entry 0 of 3
  // selects the new entry 0, removing entry 2 of 3 selects entry 1, now the last.
  if (items->GetCount() > 0) lstValues_->SetItemIndex(std::min(index, items->GetCount() - 1));
  if (lstValues_->CanFocus()) lstValues_->SetFocus();
}

// Typed values were checked on their way into the list, so the one failure left is an empty list
// on a mandatory field. Text still in the edit does not count, as ApplyValues stores the list
// alone.
bool TppInListSearchPanel::ValidateList() {
  if (GetAutoSearchField()->GetMandatory() && lstValues_->GetItems()->GetCount() == 0) {
    TLabel* label = GetErrorLabel();
    label->SetCaption(ppLoadStr(kStrValueMustBeEntered));
    label->SetLeft(lstValues_->GetLeft());
    label->SetTop(BottomOf(lstValues_) + 4);
    TShape* bullet = GetErrorBullet();
    bullet->SetLeft(RightOf(lstValues_) + 3);
    bullet->SetTop(lstValues_->GetTop());
    label->SetVisible(true);
    bullet->SetVisible(true);
    bullet->BringToFront();
    return false;
  }
  HideError();
  return true;
}

// "Show all" need not be asked: only a mandatory field can fail here, and its check box is hidden.
bool TppInListSearchPanel::Validate() { return ValidateList(); }

void TppInListSearchPanel::ApplyValues() {
  TppAutoSearchField* field = GetAutoSearchField();
  field->SetSearchExpression(lstValues_->GetItems()->GetCommaText());
  field->SetShowAllValues(ShowsAllValues());
}

// ---- TppAutoSearchNotebook ------------------------------------------------------------------------

TppAutoSearchNotebook::TppAutoSearchNotebook(TForm* aDialog, TppAutoSearchGroups* aGroups)
    : groups_(aGroups), dialog_(aDialog) {}

// The fields belong to the groups and would otherwise keep pointers to panels and containers of
// this dialog. The groups must therefore still exist when the notebook is destroyed.
TppAutoSearchNotebook::~TppAutoSearchNotebook() {
  for (TppAutoSearchGroup* group : sortedGroups_)
    for (Integer i = 0; i < group->GetFieldCount(); ++i) {
      group->GetField(i)->SetAutoSearchPanel(nullptr);
      group->GetField(i)->SetPanelContainer(nullptr);
    }
}

// The pages come first because the size is measured from the finished panels.
void TppAutoSearchNotebook::Build() {
  CreatePages();
  SizeToContents();
}

TScrollBox* TppAutoSearchNotebook::NewScrollBox(TWinControl* aParent) {
  auto* box = new TScrollBox(dialog_);
  box->SetParent(aParent);
  box->SetBorderStyle(bsNone);
  box->SetAlign(alClient);
  return box;
}

// Fills sortedGroups_ and groupTabs_ as parallel lists: entry i of one belongs to entry i of the
// other. The groups are therefore sorted before CreateGroupPanels adds the tabs in the same order.
void TppAutoSearchNotebook::CreatePages() {
  sortedGroups_.clear();
  groupTabs_.clear();
  for (Integer i = 0; i < groups_->GetGroupCount(); ++i) sortedGroups_.push_back(groups_->GetGroups(i));
  // With one group, or none, tabs would offer no choice, so a single scroll box takes the panels.
  if (sortedGroups_.size() < 2) {
    scrollBox_ = NewScrollBox(dialog_);
    scrollBox_->SetName("scbCriteria");
  } else {
    pageControl_ = new TPageControl(dialog_);
    pageControl_->SetName("pgcCriteria");
    pageControl_->SetParent(dialog_);
    pageControl_->SetAlign(alClient);
    tabImages_ = new TImageList(dialog_);
    tabImages_->SetWidth(5);
    tabImages_->SetHeight(5);
    if (std::unique_ptr<TBitmap> bullet = ppLoadBitmap("PPERRORBULLET"))
      tabImages_->AddMasked(bullet.get(), clWhite);
    pageControl_->SetImages(tabImages_);
    if (designer_) CreateTabMenu();
    // By TabOrder as numbers; groups of equal TabOrder keep their order.
    std::stable_sort(sortedGroups_.begin(), sortedGroups_.end(),
                     [](const TppAutoSearchGroup* a, const TppAutoSearchGroup* b) {
                       return a->GetTabOrder() < b->GetTabOrder();
                     });
    // Renumbers the groups from 0 without gaps, so TabOrder equals the page index: 2, 5, 5 becomes
    // 0, 1, 2. MoveTab relies on that match. The groups are changed here at once, not on
    // acceptance.
    Integer order = 0;
    for (TppAutoSearchGroup* group : sortedGroups_) {
      group->SetTabOrder(order++);
      auto* tab = new TTabSheet(dialog_);
      tab->SetPageControl(pageControl_);
      tab->SetCaption(group->GetDescription());
      tab->SetImageIndex(-1);
      // Must stay the first control of the tab; CreateGroupPanels, SizeToContents and
      // FocusFirstPanel take Controls(0) as the page's container.
      NewScrollBox(tab);
    }
    if (pageControl_->PageCount() > 0) pageControl_->SetActivePageIndex(0);
  }
  for (TppAutoSearchGroup* group : sortedGroups_) CreateGroupPanels(group);
}

void TppAutoSearchNotebook::CreateGroupPanels(TppAutoSearchGroup* aGroup) {
  TWinControl* container = scrollBox_;
  TTabSheet* groupTab = nullptr;
  if (pageControl_) {
    for (Integer i = 0; i < pageControl_->PageCount() && !groupTab; ++i)
      if (SameText(pageControl_->Pages(i)->GetCaption(), aGroup->GetDescription())) groupTab = pageControl_->Pages(i);
    container = groupTab ? static_cast<TWinControl*>(groupTab->Controls(0)) : nullptr;
  }
  // Added even when it is null, and before the early return, to keep the list in step with
  // sortedGroups_.
  groupTabs_.push_back(groupTab);
  if (!container) return;
  for (Integer i = 0; i < aGroup->GetFieldCount(); ++i) {
    TppAutoSearchField* field = aGroup->GetField(i);
    field->SetPanelContainer(container);
    AddPanel(container, field, CreatePanel(field));
    if (field->GetMandatory()) hasMandatory_ = true;
  }
  if (pageControl_) {
    const std::vector<TppAutoSearchPanel*> panels = PanelsOn(container);
    // The line divides a panel from the one below, and the last panel on a page has none below it.
    if (!panels.empty()) panels.back()->HideBottomLine();
  }
}

// The operator suggests the class and onGetPanelClass_ may replace it. The dialog owns the new
// panel. onPanelCreated_ runs before AddPanel, so the panel it receives has no parent, search
// field or child controls yet.
TppAutoSearchPanel* TppAutoSearchNotebook::CreatePanel(TppAutoSearchField* aField) {
  TClass panelClass;
  switch (aField->GetSearchOperator()) {
    case soBetween: case soNotBetween: panelClass = TppBetweenSearchPanel::StaticClass(); break;
    case soInList: case soNotInList: panelClass = TppInListSearchPanel::StaticClass(); break;
    default: panelClass = TppSimpleSearchPanel::StaticClass(); break;
  }
  if (onGetPanelClass_) onGetPanelClass_(aField, panelClass);
  // The static_cast below relies on this test, since the handler may have set any class or none.
  if (!panelClass || !panelClass->InheritsFrom(TppAutoSearchPanel::StaticClass()))
    throw EInvalidOperation("TppAutoSearchNotebook.CreatePanel: " +
                            (panelClass ? panelClass->ClassName() : std::string("nil")) +
                            " is not a search panel class.");
  auto* panel = static_cast<TppAutoSearchPanel*>(panelClass->Create(dialog_));
  aField->SetAutoSearchPanel(panel);
  if (onPanelCreated_) onPanelCreated_(aField, panel);
  return panel;
}

// The order of the calls matters: CreateControls reads the parent and the field, OrderTabs counts
// the controls made by it, and UpdateEnabled switches those controls on or off.
void TppAutoSearchNotebook::AddPanel(TWinControl* aContainer, TppAutoSearchField* aField,
                                     TppAutoSearchPanel* aPanel) {
  // Looked up before SetParent; afterwards the last control would be the new panel itself.
  TControl* previous = aContainer->ControlCount() > 0 ? aContainer->Controls(aContainer->ControlCount() - 1) : nullptr;
  aPanel->SetParent(aContainer);
  aPanel->SetAutoSearchField(aField);
  aPanel->CreateControls();
  aPanel->OrderTabs();
  aPanel->UpdateEnabled();
  if (previous) {
    aPanel->SetLeft(0);
    // Controls aligned to the top are stacked by their current top edge, so the panel is moved
    // below the previous one before it is aligned. After a panel at 73 with height 73, the new one
    // goes to 146.
    aPanel->SetTop(previous->GetTop() + previous->GetHeight());
  }
  aPanel->SetAlign(alTop);
}

std::vector<TppAutoSearchPanel*> TppAutoSearchNotebook::PanelsOn(const TWinControl* aContainer) {
  std::vector<TppAutoSearchPanel*> panels;
  for (Integer i = 0; i < aContainer->ControlCount(); ++i)
    if (auto* panel = dynamic_cast<TppAutoSearchPanel*>(aContainer->Controls(i))) panels.push_back(panel);
  return panels;
}

// Goes through the fields, not the containers, so the panels come in the order of the groups as
// sorted and of the fields within them.
std::vector<TppAutoSearchPanel*> TppAutoSearchNotebook::Panels() const {
  std::vector<TppAutoSearchPanel*> panels;
  for (TppAutoSearchGroup* group : sortedGroups_)
    for (Integer i = 0; i < group->GetFieldCount(); ++i)
      if (auto* panel = dynamic_cast<TppAutoSearchPanel*>(group->GetField(i)->GetAutoSearchPanel()))
        panels.push_back(panel);
  return panels;
}

// Null for an unknown group, and also without tabs, where a null was recorded for each group;
// callers have to test for it.
TTabSheet* TppAutoSearchNotebook::TabOf(const TppAutoSearchGroup* aGroup) const {
  for (size_t i = 0; i < sortedGroups_.size() && i < groupTabs_.size(); ++i)
    if (sortedGroups_[i] == aGroup) return groupTabs_[i];
  return nullptr;
}

// Measures the size the dialog's content needs: the widest panel by the sum of the panel heights.
// With tabs, the widest and the highest page count, which may be two different pages. Two panels
// of height 73 on the highest page give 146 + 28 + 20 = 194.
void TppAutoSearchNotebook::SizeToContents() {
  auto measure = [this](const TWinControl* aContainer, Integer& aWidth, Integer& aHeight) {
    aWidth = 0;
    aHeight = 0;
    for (TppAutoSearchPanel* panel : PanelsOn(aContainer)) {
      aWidth = std::max(aWidth, panel->RequiredWidth());
      aHeight += panel->PanelHeight();
    }
    if (pageControl_) aHeight += kPageControlExtra;
  };
  if (pageControl_) {
    Integer width = 0, height = 0;
    for (Integer i = 0; i < pageControl_->PageCount(); ++i) {
      TTabSheet* tab = pageControl_->Pages(i);
      // An empty tab has no scroll box to measure.
      if (tab->ControlCount() == 0) continue;
      Integer w, h;
      measure(static_cast<TWinControl*>(tab->Controls(0)), w, h);
      width = std::max(width, w);
      height = std::max(height, h);
    }
    // The content is the page control with its frame and tab strip.
    pageControl_->SetWidth(width + kPageControlMargin);
    pageControl_->SetHeight(height + kPageControlMargin);
    contentWidth_ = width + kPageControlMargin;
    contentHeight_ = height + kPageControlMargin;
  } else if (scrollBox_) {
    measure(scrollBox_, contentWidth_, contentHeight_);
  }
}

// Goes on after a failure so that every panel with a wrong value shows its own error. Values are
// applied in a second pass, once the result for the whole dialog is known.
bool TppAutoSearchNotebook::ValidateAll() {
  bool allValid = true;
  for (TppAutoSearchGroup* group : sortedGroups_) {
    TTabSheet* tab = TabOf(group);
    // Removes the error bullet of an earlier attempt before the group is checked again.
    if (tab) tab->SetImageIndex(-1);
    bool groupValid = true;
    for (Integer i = 0; i < group->GetFieldCount(); ++i) {
      auto* panel = dynamic_cast<TppAutoSearchPanel*>(group->GetField(i)->GetAutoSearchPanel());
      if (!panel) continue;
      if (!panel->Validate()) {
        groupValid = false;
        allValid = false;
        if (tab) tab->SetImageIndex(kErrorImage);
      } else if (tab && groupValid) {
        pageControl_->SetActivePage(tab);
      }
    }
  }
  // Only a dialog that is accepted as a whole changes the criteria.
  if (allValid)
    for (TppAutoSearchPanel* panel : Panels()) panel->ApplyValues();
  return allValid;
}

void TppAutoSearchNotebook::FocusFirstPanel() {
  TWinControl* container = scrollBox_;
  if (pageControl_ && pageControl_->PageCount() > 0) {
    TTabSheet* first = pageControl_->Pages(0);
    container = first->ControlCount() > 0 ? static_cast<TWinControl*>(first->Controls(0)) : nullptr;
  }
  if (!container) return;
  const std::vector<TppAutoSearchPanel*> panels = PanelsOn(container);
  if (panels.empty()) return;
  // The panel itself takes the focus first; FocusValue then moves it into the edit, or leaves it
  // on the panel when the edit is hidden or disabled.
  if (panels.front()->CanFocus()) panels.front()->SetFocus();
  panels.front()->FocusValue();
}

// ---- the designer's tab menu ------------------------------------------------------------------------

void TppAutoSearchNotebook::CreateTabMenu() {
  tabMenu_ = new TppPopupMenuBase(dialog_);
  TppVexaItem* left = tabMenu_->AddItem();
  left->SetCaption(ppLoadStr(kStrMoveTabLeft));
  left->SetOnClick(TNotifyEvent([this](TObject*) { MoveTabLeft(); }));
  TppVexaItem* right = tabMenu_->AddItem();
  right->SetCaption(ppLoadStr(kStrMoveTabRight));
  right->SetOnClick(TNotifyEvent([this](TObject*) { MoveTabRight(); }));
  // The items are enabled each time the menu opens, because the active tab may have changed since.
  // The handler uses this notebook, which has to outlive any use of the menu.
  pageControl_->SetOnContextPopup(TContextPopupEvent([this, left, right](TObject*, TPoint aPos, bool& aHandled) {
    aHandled = true;
    left->SetEnabled(CanMoveTabLeft());
    right->SetEnabled(CanMoveTabRight());
    // A context menu opened from the keyboard arrives with negative coordinates, so it opens at
    // the corner of the page control.
    if (aPos.X < 0 && aPos.Y < 0) aPos = TPoint{0, 0};
    const TPoint screen = pageControl_->ClientToScreen(aPos);
    tabMenu_->Popup(screen.X, screen.Y);
  }));
}

bool TppAutoSearchNotebook::CanMoveTabLeft() const {
  return pageControl_ && pageControl_->GetActivePageIndex() > 0;
}

// With 3 pages, index 1 may move and index 2 may not. The test for 0 rules out an index of -1,
// when no page is active.
bool TppAutoSearchNotebook::CanMoveTabRight() const {
  return pageControl_ && pageControl_->GetActivePageIndex() >= 0 &&
         pageControl_->GetActivePageIndex() < pageControl_->PageCount() - 1;
}

void TppAutoSearchNotebook::MoveTabLeft() {
  if (CanMoveTabLeft()) MoveTab(-1);
}

void TppAutoSearchNotebook::MoveTabRight() {
  if (CanMoveTabRight()) MoveTab(1);
}

// Swaps the active tab with its neighbour, aStep being -1 or 1. The caller has to make sure that
// the neighbour exists, as MoveTabLeft and MoveTabRight do.
void TppAutoSearchNotebook::MoveTab(Integer aStep) {
  TTabSheet* active = pageControl_->GetActivePage();
  // Fetched before the move, because afterwards the same index would give the active tab.
  TTabSheet* neighbour = pageControl_->Pages(active->GetPageIndex() + aStep);
  active->SetPageIndex(active->GetPageIndex() + aStep);
  // A swap of neighbours changes two page indexes, so two groups get a new TabOrder: moving tab 2
  // left gives it 1 and its neighbour 2. The lists themselves keep their order, so their entries
  // still match.
  for (size_t i = 0; i < groupTabs_.size(); ++i)
    if (groupTabs_[i] == active || groupTabs_[i] == neighbour)
      sortedGroups_[i]->SetTabOrder(groupTabs_[i]->GetPageIndex());
}
