/*
 * Builds the controls for finding text in a previewed report, passes what the user does with them
 * to the inherited search controller, and writes the outcome to the status bar. Find, Enter, the
 * arrows and Done end in DoSearchAction; the overrides add this pane's own part to the
 * controller's steps. Options travel both ways: ReadOptions copies the menu and the text box into
 * the settings, BeforePreview copies the settings back into the controls. Until CreateControls has
 * run the control pointers are null, so the methods test them before use. Every refresh of the
 * status first writes the hits and then appends the options.
 */
#include "report/preview/search/ppTextSearchPreview.h"

#include <algorithm>

#include "platform/core/ScopeGuard.h"
#include "platform/graphics/Graphics.h"
#include "platform/gui/Forms.h"
#include "platform/gui/StdCtrls.h"
#include "report/model/settings/ppTextSearchSettings.h"
#include "report/model/types/ppUtilsStringIds.h"
#include "report/model/types/ppUtilsStrings.h"
#include "report/preview/toolbars/ppPopupMenuBase.h"
#include "report/preview/toolbars/ppToolResources.h"
#include "report/preview/search/ppTextSearchCustomEngine.h"
#include "toolbar/themes/controls/ppVexaDkPanels.h"
#include "toolbar/themes/controls/ppVexaItems.h"

FOLIAN_IMPLEMENT_CLASS(TppTextSearchPreview, TppCustomSearchPreview, nullptr)

namespace {

constexpr Integer kTextBoxWidth = 115;
constexpr Integer kArrowWidth = 23, kArrowHeight = 22;
constexpr Integer kButtonWidth = 55, kButtonHeight = 23;
// Added once to the measured caption width, not once per side.
constexpr Integer kCaptionMargin = 10;
constexpr Integer kStatusPanelWidth = 275;
// The blanks in front of each option's name in the status bar.
constexpr Integer kOptionGap = 10;
// The menu's items by position (3 is the separator).
constexpr Integer kShowAllItem = 0, kCaseSensitiveItem = 1, kWholeWordItem = 2, kFirstPageItem = 4,
                  kCurrentPageItem = 5;

// The first coordinate past the control, so a neighbour placed exactly there touches it without
// overlapping.
Integer Right(const TControl* aControl) { return aControl->GetLeft() + aControl->GetWidth(); }
Integer Bottom(const TControl* aControl) { return aControl->GetTop() + aControl->GetHeight(); }

// The width of a button's caption in the button's own font.
Integer CaptionWidth(TControl* aButton) {
  // Nothing is drawn on the bitmap; it only lends a canvas on which text can be measured.
  TBitmap measure;
  measure.GetCanvas()->GetFont()->Assign(aButton->GetFont());
  return measure.GetCanvas()->TextWidth(aButton->GetCaption());
}

}  // namespace

TppTextSearchPreview::TppTextSearchPreview(TComponent* aOwner) : TppCustomSearchPreview(aOwner) {}

// The context-menu handler from CreateControls captures this. It is replaced by an empty event
// here, or a right-click on a surviving panel would call into a destroyed pane.
TppTextSearchPreview::~TppTextSearchPreview() {
  // The controls are this pane's own and go with it; their parent is the
  // window's panel, which may outlive the pane.
  if (TWinControl* panel = GetPanel()) panel->SetOnContextPopup(TContextPopupEvent());
}

// Forgets a control that is being removed, so that the null tests elsewhere see it as gone. The
// pointers are only compared here, so it does not matter how far the component's destruction has
// got.
void TppTextSearchPreview::Notification(TComponent* aComponent, TOperation aOperation) {
  TppCustomSearchPreview::Notification(aComponent, aOperation);
  if (aOperation != opRemove) return;
  if (aComponent == edtText_) edtText_ = nullptr;
  if (aComponent == btnFirst_) btnFirst_ = nullptr;
  if (aComponent == btnPrior_) btnPrior_ = nullptr;
  if (aComponent == btnNext_) btnNext_ = nullptr;
  if (aComponent == btnLast_) btnLast_ = nullptr;
  if (aComponent == btnFind_) btnFind_ = nullptr;
  if (aComponent == btnDone_) btnDone_ = nullptr;
  if (aComponent == menu_) menu_ = nullptr;
}

// ---- controls -----------------------------------------------------------------------------------

TppVexaButton* TppTextSearchPreview::NewArrowButton(TWinControl* aPanel, Integer aTag, const std::string& aGlyph) {
  auto* button = new TppVexaButton(this);
  button->SetParent(aPanel);
  button->SetButtonStyle(bsFlat);
  button->SetTag(aTag);
  button->SetImages(ppGetToolImageList());
  button->SetImageIndex(ppGetToolImageList()->GetImageIndex(aGlyph));
  button->SetAutoSize(false);
  // Only the size counts here; the layout methods keep it and set the position.
  button->SetBounds(0, 0, kArrowWidth, kArrowHeight);
  button->SetShowHint(true);
  // There is no hit to move to yet. UpdateButtons switches the arrows on once the results allow
  // it.
  button->SetEnabled(false);
  return button;
}

void TppTextSearchPreview::CreateControls(TWinControl* aPanel) {
  TppCustomSearchPreview::CreateControls(aPanel);
  // The text box is made first and stands for the whole set, so a second call does not create the
  // controls twice.
  if (!aPanel || edtText_) return;
  edtText_ = new TEdit(this);
  edtText_->SetParent(aPanel);
  edtText_->SetWidth(kTextBoxWidth);
  edtText_->SetTag(101);
  edtText_->SetText(GetSettings()->GetDefaultString());
  edtText_->SetAutoSelect(true);
  edtText_->SetTabStop(false);
  edtText_->SetShowHint(true);
  edtText_->SetOnKeyPress([this](TObject* s, char32_t& k) { TextBoxKeyPress(s, k); });
  edtText_->SetOnKeyDown([this](TObject* s, Word& k, TShiftState sh) { TextBoxKeyDown(s, k, sh); });

  btnFirst_ = NewArrowButton(aPanel, 102, "PPFIRSTPAGE");
  btnFirst_->SetOnClick([this](TObject*) { DoSearchAction(saFirst); });
  btnPrior_ = NewArrowButton(aPanel, 103, "PPPRIORPAGE");
  btnPrior_->SetOnClick([this](TObject*) { DoSearchAction(saPrior); });
  btnNext_ = NewArrowButton(aPanel, 104, "PPNEXTPAGE");
  btnNext_->SetOnClick([this](TObject*) { DoSearchAction(saNext); });
  btnLast_ = NewArrowButton(aPanel, 105, "PPLASTPAGE");
  btnLast_->SetOnClick([this](TObject*) { DoSearchAction(saLast); });

  // The loop runs over the addresses of the two members, so each new button is stored in the field
  // itself and not in a copy of the pointer.
  for (TButton** button : {&btnFind_, &btnDone_}) {
    *button = new TButton(this);
    (*button)->SetParent(aPanel);
    (*button)->SetBounds(0, 0, kButtonWidth, kButtonHeight);
    (*button)->SetTabStop(false);
    (*button)->SetShowHint(true);
  }
  btnFind_->SetTag(106);
  btnFind_->SetOnClick([this](TObject* s) { FindButtonClick(s); });
  btnDone_->SetTag(107);
  btnDone_->SetEnabled(false);
  btnDone_->SetOnClick([this](TObject* s) { DoneButtonClick(s); });

  // The menu must be in menu_ before LanguageChanged runs below, because its items are created
  // without captions.
  menu_ = CreateOptionsMenu(this);
  aPanel->SetOnContextPopup([this](TObject* aSender, TPoint aMousePos, bool& aHandled) {
    auto* control = dynamic_cast<TControl*>(aSender);
    // Leaving here keeps aHandled as it came, so the platform's own handling of the click goes on.
    if (!menu_ || !control) return;
    aHandled = true;
    // A context menu asked for from the keyboard comes with the position (-1, -1); it then opens
    // at the control's top left corner.
    const TPoint screen = control->ClientToScreen(aMousePos.X < 0 && aMousePos.Y < 0 ? TPoint{0, 0} : aMousePos);
    menu_->Popup(screen.X, screen.Y);
  });
  // Comes last because it fills in captions and hints and refreshes the status, for which the
  // controls and the menu must exist.
  LanguageChanged();
}

// The order of creation must match the position constants at the top: three items take 0 to 2, the
// separator takes 3 and the last two items take 4 and 5. An item added in between shifts those
// behind it, and the constants have to follow.
TppPopupMenuBase* TppTextSearchPreview::CreateOptionsMenu(TComponent* aOwner) {
  auto* menu = new TppPopupMenuBase(aOwner);
  menu->SetMenuAnimation(TMenuAnimations{maTopToBottom});
  for (Integer i = 0; i < 3; ++i) menu->AddItem()->SetOnClick([this](TObject* s) { OptionClick(s); });
  menu->AddSeparator();
  for (Integer i = 0; i < 2; ++i) menu->AddItem()->SetOnClick([this](TObject* s) { OptionClick(s); });
  // The menu is passed along because menu_ is not set until CreateControls gets the result back;
  // the item getters would still return nullptr here.
  ApplyOptionsToMenu(menu);
  return menu;
}

void TppTextSearchPreview::ApplyOptionsToMenu(TppPopupMenuBase* aMenu) {
  if (!aMenu) return;
  TppTBCustomItem* items = aMenu->Items();
  const TppTextSearchSettings* settings = GetSettings();
  items->GetItem(kShowAllItem)->SetChecked(settings->GetShowAll());
  items->GetItem(kCaseSensitiveItem)->SetChecked(settings->GetCaseSensitive());
  items->GetItem(kWholeWordItem)->SetChecked(settings->GetWholeWord());
  // One setting drives both start items with opposite values, so exactly one of them carries the
  // mark.
  items->GetItem(kFirstPageItem)->SetChecked(!settings->GetSearchFromCurrentPage());
  items->GetItem(kCurrentPageItem)->SetChecked(settings->GetSearchFromCurrentPage());
}

TppTBCustomItem* TppTextSearchPreview::GetShowAllItem() const {
  return menu_ ? menu_->Items()->GetItem(kShowAllItem) : nullptr;
}
TppTBCustomItem* TppTextSearchPreview::GetCaseSensitiveItem() const {
  return menu_ ? menu_->Items()->GetItem(kCaseSensitiveItem) : nullptr;
}
TppTBCustomItem* TppTextSearchPreview::GetWholeWordItem() const {
  return menu_ ? menu_->Items()->GetItem(kWholeWordItem) : nullptr;
}
TppTBCustomItem* TppTextSearchPreview::GetFirstPageItem() const {
  return menu_ ? menu_->Items()->GetItem(kFirstPageItem) : nullptr;
}
TppTBCustomItem* TppTextSearchPreview::GetCurrentPageItem() const {
  return menu_ ? menu_->Items()->GetItem(kCurrentPageItem) : nullptr;
}

void TppTextSearchPreview::LanguageChanged() {
  if (edtText_) edtText_->SetHint(ppLoadStr(kStrEnterFindText));
  // The tables are filled from the members at each call, so a control that is gone shows up as a
  // null entry and is skipped.
  struct Hint {
    TControl* control;
    Integer id;
  } hints[] = {{btnFirst_, kStrFindFirst}, {btnPrior_, kStrFindPrior}, {btnNext_, kStrFindNext},
               {btnLast_, kStrFindLast}, {btnFind_, kStrFindTextHint}};
  for (const Hint& h : hints)
    if (h.control) h.control->SetHint(ppLoadStr(h.id));
  if (btnFind_) btnFind_->SetCaption(ppLoadStr(kStrFindText));
  SetDoneCaption();
  if (menu_) {
    struct Caption {
      TppTBCustomItem* item;
      Integer id;
    } captions[] = {{GetShowAllItem(), kStrShowAll},
                    {GetCaseSensitiveItem(), kStrCaseSensitive},
                    {GetWholeWordItem(), kStrWholeWord},
                    {GetFirstPageItem(), kStrStartOnFirstPage},
                    {GetCurrentPageItem(), kStrStartOnCurrentPage}};
    // No null test is needed for the items: their getters return nullptr for a missing menu, and
    // menu_ was tested above.
    for (const Caption& c : captions) c.item->SetCaption(ppLoadStr(c.id));
  }
  // The status text is put together from loaded strings, so it has to be built again in the new
  // language.
  UpdateStatus();
}

// The button has two roles. DoneButtonClick decides by the same GetBusy(), so the caption names
// what a click will do.
void TppTextSearchPreview::SetDoneCaption() {
  if (!btnDone_) return;
  if (GetBusy()) {
    btnDone_->SetCaption(ppLoadStr(kStrCancel));
    btnDone_->SetHint(ppLoadStr(kStrCancel));
  } else {
    btnDone_->SetCaption(ppLoadStr(kStrDone));
    btnDone_->SetHint(ppLoadStr(kStrClearSearch));
  }
}

// ---- layouts ---------------------------------------------------------------------------------------

void TppTextSearchPreview::LayoutHorizontal() {
  // This one test covers all the controls: the buttons below are used without a test of their own,
  // so they must exist whenever the text box does.
  if (!edtText_) return;
  constexpr Integer kTop = 2, kGap = 5;
  edtText_->SetBounds(2, kTop, edtText_->GetWidth(), edtText_->GetHeight());
  TControl* previous = edtText_;
  // Each control starts one gap after the right edge of the one before it. With the text box at 2
  // and 115 wide, the first arrow starts at 2 + 115 + 5 = 122 and the second at 122 + 23 + 5 =
  // 150.
  for (TControl* control : std::initializer_list<TControl*>{btnFirst_, btnPrior_, btnNext_, btnLast_, btnFind_,
                                                            btnDone_}) {
    control->SetBounds(Right(previous) + kGap, kTop, control->GetWidth(), control->GetHeight());
    previous = control;
  }
  if (TWinControl* panel = GetPanel()) panel->SetWidth(Right(btnDone_));
  SetToolbarWidth(Right(btnDone_));
}

void TppTextSearchPreview::LayoutVertical() {
  if (!edtText_) return;
  constexpr Integer kArrowGap = 2;
  edtText_->SetBounds(5, 5, edtText_->GetWidth(), edtText_->GetHeight());
  const Integer arrowTop = Bottom(edtText_) + kArrowGap;
  // With arrows 23 wide and a gap of 2, the four start at 11, 36, 61 and 86.
  Integer left = 11;
  for (TControl* arrow : std::initializer_list<TControl*>{btnFirst_, btnPrior_, btnNext_, btnLast_}) {
    arrow->SetBounds(left, arrowTop, arrow->GetWidth(), arrow->GetHeight());
    left = Right(arrow) + kArrowGap;
  }
  const Integer buttonTop = Bottom(btnLast_) + kArrowGap;
  // The button grows with its caption but never falls below the standard width: a caption of 40
  // gives 50 and stays at 55, one of 60 gives 70. The captions must therefore be set before the
  // layout runs.
  const Integer findWidth = std::max(kButtonWidth, CaptionWidth(btnFind_) + kCaptionMargin);
  const Integer doneWidth = std::max(findWidth, CaptionWidth(btnDone_) + kCaptionMargin);
  btnFind_->SetBounds(5, buttonTop, findWidth, btnFind_->GetHeight());
  // Reads the right edge of the Find button, so that button must have its new bounds already. At
  // the standard width it ends at 60, this one spans 66 to 121 and the toolbar becomes 126 wide.
  btnDone_->SetBounds(Right(btnFind_) + 6, buttonTop, doneWidth, btnDone_->GetHeight());
  SetToolbarWidth(Right(btnDone_) + 5);
}

// ---- handlers ----------------------------------------------------------------------------------------

void TppTextSearchPreview::TextBoxKeyPress(TObject*, char32_t& aKey) {
  if (aKey != '\r') return;
  // A zeroed key tells the text box that Enter has been dealt with.
  aKey = 0;
  // The same text again goes back to the first hit; another one searches.
  const std::string text = edtText_ ? edtText_->GetText() : std::string();
  // Must be compared before SetSearchString below, which makes the two texts equal.
  if (text != GetSearchString()) SetOptionsChanged(true);
  SetSearchString(text);
  FindFromControls();
}

void TppTextSearchPreview::TextBoxKeyDown(TObject* aSender, Word& aKey, TShiftState aShift) {
  // Enter belongs to TextBoxKeyPress. Passing it on as well would let the outer handler act on the
  // same stroke.
  if (aKey == VK_RETURN) return;
  if (const TKeyEvent& handler = GetKeyDownHandler()) handler(aSender, aKey, aShift);
}

void TppTextSearchPreview::FindButtonClick(TObject*) { FindFromControls(); }

// The common way in for Enter and the Find button, so that both report errors alike.
void TppTextSearchPreview::FindFromControls() {
  try {
    DoSearchAction(saFind);
  } catch (const Exception& e) {
    // A failing page (the report's own error) ends the search as a search
    // error does.
    HandleSearchError(e);
  }
}

void TppTextSearchPreview::DoneButtonClick(TObject*) {
  if (GetBusy()) {
    // No other action may start while the search unwinds.
    HoldActions(true);
    // Released by the scope's end, so the actions are freed again even when the cancel throws.
    const auto release = ScopeExit([this] { HoldActions(false); });
    DoSearchAction(saCancel);
  } else {
    DoSearchAction(saClear);
  }
}

void TppTextSearchPreview::OptionClick(TObject* aSender) {
  auto* item = dynamic_cast<TppTBCustomItem*>(aSender);
  if (!item) return;
  // Of the two start items, a click on either one flips both: clicking the marked first-page item
  // clears it and marks the current-page item, so there is always one starting point.
  item->SetChecked(!item->GetChecked());
  // The two start items are exclusive.
  if (item == GetFirstPageItem()) GetCurrentPageItem()->SetChecked(!item->GetChecked());
  else if (item == GetCurrentPageItem()) GetFirstPageItem()->SetChecked(!item->GetChecked());
  // The settings are not touched here. The flag only records the change; ReadOptions later takes
  // the marks over.
  SetOptionsChanged(true);
  if (btnFind_) btnFind_->SetEnabled(true);
}

// ---- the controller's hooks ---------------------------------------------------------------------

void TppTextSearchPreview::ReadOptions() {
  TppTextSearchSettings* settings = GetSettings();
  if (menu_) {
    settings->SetShowAll(GetShowAllItem()->GetChecked());
    settings->SetCaseSensitive(GetCaseSensitiveItem()->GetChecked());
    settings->SetWholeWord(GetWholeWordItem()->GetChecked());
    // The first-page item is not read, being the opposite of this one.
    settings->SetSearchFromCurrentPage(GetCurrentPageItem()->GetChecked());
  }
  if (edtText_) {
    // The text goes to two places: the settings, from which BeforePreview fills the box again, and
    // the search string, which NeedsNewSearch compares with the box.
    settings->SetDefaultString(edtText_->GetText());
    SetSearchString(edtText_->GetText());
  }
}

void TppTextSearchPreview::HandleSearchError(const Exception& aError) {
  TppCustomSearchPreview::HandleSearchError(aError);
  // Puts the box back in step with the search string, so an edit that was not searched for does
  // not remain on show after the error.
  if (edtText_) edtText_->SetText(GetSearchString());
}

void TppTextSearchPreview::ShowToolbar() {
  TppCustomSearchPreview::ShowToolbar();
  if (edtText_) edtText_->SetEnabled(true);
  if (btnFind_) btnFind_->SetEnabled(true);
}

bool TppTextSearchPreview::NeedsNewSearch() {
  if (TppCustomSearchPreview::NeedsNewSearch()) return true;
  // Catches a text that was edited without pressing Enter.
  return edtText_ && GetSearchString() != edtText_->GetText();
}

void TppTextSearchPreview::FindText() {
  // Done has to be usable while the search runs, since it is then the way to cancel.
  if (btnDone_) btnDone_->SetEnabled(true);
  if (edtText_ && edtText_->GetText().empty()) {
    // Nothing to look for: no search, and the status bar asks for a text.
    ClearSearchState();
    nothingToFind_ = true;
    RedrawPage();
    return;
  }
  // Reset before the search starts: ShowFoundStatus tests this flag ahead of the results, so a
  // refresh during the search would still ask for a text.
  nothingToFind_ = false;
  TppCustomSearchPreview::FindText();
}

void TppTextSearchPreview::ClearSearch() {
  nothingToFind_ = false;
  TppCustomSearchPreview::ClearSearch();
  if (btnDone_) btnDone_->SetEnabled(false);
}

void TppTextSearchPreview::ToggleToolbar() {
  nothingToFind_ = false;
  TppCustomSearchPreview::ToggleToolbar();
}

void TppTextSearchPreview::SetBusy(bool aBusy) {
  // The base goes first because SetDoneCaption reads GetBusy().
  TppCustomSearchPreview::SetBusy(aBusy);
  SetDoneCaption();
}

void TppTextSearchPreview::BeforePreview() {
  nothingToFind_ = false;
  TppCustomSearchPreview::BeforePreview();
  // The reverse of ReadOptions: the controls start from what the settings hold.
  if (edtText_) edtText_->SetText(GetSettings()->GetDefaultString());
  ApplyOptionsToMenu(menu_);
}

void TppTextSearchPreview::AfterPreview() {
  TppCustomSearchPreview::AfterPreview();
  nothingToFind_ = false;
  if (btnDone_) btnDone_->SetEnabled(false);
  // Keeps the text and the marks in the settings, where the next BeforePreview finds them.
  ReadOptions();
  UpdateStatus();
}

// ---- status ---------------------------------------------------------------------------------------

void TppTextSearchPreview::UpdateStatus() {
  TppCustomSearchPreview::UpdateStatus();
  UpdateButtons();
  // The order is fixed: ShowFoundStatus replaces the panel's text and ShowOptionsStatus appends to
  // it. The second one alone would add the options again at each refresh.
  ShowFoundStatus();
  ShowOptionsStatus();
}

void TppTextSearchPreview::StatusChange() {
  TppCustomSearchPreview::StatusChange();
  if (!GetToolbarVisible()) return;
  ShowFoundStatus();
  ShowOptionsStatus();
}

void TppTextSearchPreview::UpdateButtons() {
  if (!btnFirst_) return;
  const TppTextSearchCustomEngine* engine = GetEngine();
  const Integer found = engine ? engine->FoundCount() : 0;
  bool prior = false, next = false, done = false;
  // With Show All there is no single current hit to step from, so the arrows stay off and Done
  // depends on the results alone.
  if (GetSettings()->GetShowAll() || !HasResults()) {
    done = HasResults();
  } else if (found > 0 || IsSearching()) {
    // Occurrence numbers count from 0, so the first hit has nothing before it.
    prior = GetCurrentOccurrenceNo() > 0;
    // With 5 hits, number 3 still has a next one (3 + 1 < 5) and number 4 does not. While pages
    // are left to search, Next and Last stay on even at the last known hit.
    next = (engine && !engine->GetAllPagesSearched()) || GetCurrentOccurrenceNo() + 1 < found;
    done = true;
  }
  btnPrior_->SetEnabled(prior);
  btnFirst_->SetEnabled(prior);
  btnNext_->SetEnabled(next);
  btnLast_->SetEnabled(next);
  btnDone_->SetEnabled(done);
}

TStatusPanel* TppTextSearchPreview::FoundPanel() {
  TStatusBar* bar = GetStatusBar();
  // A bar in simple mode shows one text in place of its panels, so there is no panel to write to.
  if (!bar || bar->GetSimplePanel()) return nullptr;
  TStatusPanels* panels = bar->GetPanels();
  // A bar with one panel gets a second, a bar without panels is left as it is and yields nullptr,
  // and one with two or more is used as found.
  if (panels->Count() == 1) panels->Add();
  if (panels->Count() < 2) return nullptr;
  panels->Items(0)->SetWidth(kStatusPanelWidth);
  return panels->Items(1);
}

void TppTextSearchPreview::ShowFoundStatus() {
  TStatusPanel* panel = FoundPanel();
  if (!panel) return;
  std::string text;
  // The first case that applies wins: a cancelled search hides the hits found so far, and a
  // missing text hides older results. If none applies, the empty text wipes the panel.
  if (IsCancelled()) {
    text = ppLoadStr(kStrSearchCancelled);
  } else if (nothingToFind_) {
    text = ppLoadStr(kStrEnterFindText);
  } else if (HasResults()) {
    const TppTextSearchCustomEngine* engine = GetEngine();
    const Integer found = engine ? engine->FoundCount() : 0;
    // Show All gives only the total. Otherwise the number counting from 0 is shown from 1, so
    // occurrence 1 of 5 reads as 2 of 5.
    text = ppLoadStr(kStrFound) + " ";
    if (GetSettings()->GetShowAll())
      text += std::to_string(found);
    else
      text += std::to_string(GetCurrentOccurrenceNo() + 1) + " " + ppLoadStr(kStrOf) + " " + std::to_string(found);
    if (engine && !engine->GetAllPagesSearched()) text += ppLoadStr(kStrMoreNodes);
  }
  // Handed over by reference before it is shown, so an override can change the text.
  DoStatusText(text);
  panel->SetText(text);
}

void TppTextSearchPreview::ShowOptionsStatus() {
  TStatusPanel* panel = FoundPanel();
  // Options are listed only behind a hit count, not behind the cancelled message or the request
  // for a text.
  if (!panel || !HasResults() || IsCancelled()) return;
  const TppTextSearchSettings* settings = GetSettings();
  std::string text = panel->GetText();
  const std::string gap(kOptionGap, ' ');
  if (settings->GetShowAll()) text += gap + ppLoadStr(kStrShowAll);
  if (settings->GetCaseSensitive()) text += gap + ppLoadStr(kStrCaseSensitive);
  if (settings->GetWholeWord()) text += gap + ppLoadStr(kStrWholeWord);
  panel->SetText(text);
}
