/*
 * Runs the auto-search dialog: a frame with OK, Cancel and a note on mandatory values, around a
 * notebook that holds the value editors. The dialog owns the criteria groups from construction on,
 * so they are filled first, through SetAutoSearchGroups or SetAutoSearchFields. BuildControls then
 * makes the notebook over those groups and fits the window to it; from that point both setters
 * throw. OK closes the dialog only when the notebook accepts the values, while Cancel closes it
 * without asking the notebook.
 */
#include "report/preview/dialogs/ppASDlg.h"

#include <algorithm>
#include <vector>

#include "report/model/types/ppTypes.h"
#include "report/model/types/ppUtilsStrings.h"
#include "report/output/producer/ppProd.h"

FOLIAN_IMPLEMENT_CLASS(TppAutoSearchDialog, TppCustomAutoSearchDialog, nullptr)

namespace {

constexpr Integer kStrSearch = 65;                 // "Search"
constexpr Integer kStrMandatoryNote = 66;          // "indicates that this search value must be entered."
constexpr Integer kButtonPanelHeight = 42;
constexpr Integer kMinClientWidth = 438;
constexpr Integer kMaxClientWidth = 1000;
constexpr Integer kFontHeight = -11;

// The panels hold the criteria they were built for.
void CheckNotBuilt(const void* aNotebook, const char* aOperation) {
  // The panels keep plain pointers to their criteria, so the check must come before the groups are
  // touched.
  if (aNotebook)
    throw EInvalidOperation(std::string("TppAutoSearchDialog.") + aOperation +
                            ": the criteria cannot change once the dialog's controls are built");
}

// Lists the form in the dialog registry for the life of the program.
const TppFormRegistration autoSearchDialogRegistration(TppCustomAutoSearchDialog::StaticClass(),
                                                       TppAutoSearchDialog::StaticClass());

// Used for both buttons of the 172-wide button panel: OK spans 5 to 80 and Cancel 87 to 162, which
// leaves a gap of 7 and a right margin of 10.
TButton* NewButton(TComponent* aOwner, TWinControl* aParent, const std::string& aName, const std::string& aCaption,
                   Integer aLeft) {
  auto* button = new TButton(aOwner);
  button->SetName(aName);
  button->SetParent(aParent);
  button->SetBounds(aLeft, 12, 75, 23);
  button->SetCaption(aCaption);
  return button;
}

}  // namespace

TppAutoSearchDialog::TppAutoSearchDialog(TComponent* aOwner)
    : TppCustomAutoSearchDialog(aOwner), autoSearchGroups_(new TppAutoSearchGroups(nullptr)) {
  SetName("ppAutoSearchDialog");
  SetCaption("Search");
  SetWidth(532);
  SetHeight(500);
  SetPosition(poScreenCenter);
  TFont* font = GetFont();
  font->SetName("MS Sans Serif");
  font->SetHeight(kFontHeight);

  pnlBottom_ = new TPanel(this);
  pnlBottom_->SetName("pnlBottom");
  pnlBottom_->SetParent(this);
  pnlBottom_->SetBevelOuter(bvNone);
  pnlBottom_->SetCaption("");
  pnlBottom_->SetHeight(kButtonPanelHeight);
  pnlBottom_->SetAlign(alBottom);

  shpMandatory_ = new TShape(this);
  shpMandatory_->SetName("shpMandatory");
  shpMandatory_->SetParent(pnlBottom_);
  shpMandatory_->SetShape(stCircle);
  shpMandatory_->SetBounds(12, 15, 5, 7);
  shpMandatory_->GetPen()->SetColor(clBlack);
  shpMandatory_->GetBrush()->SetColor(clBlack);
  lblMandatory_ = new TLabel(this);
  lblMandatory_->SetName("lblMandatory");
  lblMandatory_->SetParent(pnlBottom_);
  lblMandatory_->SetBounds(21, 15, 0, 0);
  lblMandatory_->SetCaption("indicates that this search value must be entered.");

  pnlButtons_ = new TPanel(this);
  pnlButtons_->SetName("pnlButtons");
  pnlButtons_->SetParent(pnlBottom_);
  pnlButtons_->SetBevelOuter(bvNone);
  pnlButtons_->SetCaption("");
  pnlButtons_->SetWidth(172);
  pnlButtons_->SetAlign(alRight);
  btnOK_ = NewButton(this, pnlButtons_, "btnOK", "OK", 5);
  btnOK_->SetDefault(true);
  btnOK_->SetTag(267);
  // OK gets no modal result of its own, because btnOKClick must be able to keep the dialog open.
  btnOK_->SetOnClick(TNotifyEvent([this](TObject* aSender) { btnOKClick(aSender); }));
  btnCancel_ = NewButton(this, pnlButtons_, "btnCancel", "Cancel", 87);
  btnCancel_->SetCancel(true);
  btnCancel_->SetModalResult(mrCancel);

  SetOnActivate(TNotifyEvent([this](TObject* aSender) { FormActivate(aSender); }));
}

TppAutoSearchDialog::~TppAutoSearchDialog() {
  // The notebook has to go while the groups still exist, since its destructor clears links stored
  // in the criteria.
  NotifyDestroying();
  FormDestroy(this);
}

void TppAutoSearchDialog::FormDestroy(TObject*) { notebook_.reset(); }

TppAutoSearchGroups* TppAutoSearchDialog::GetAutoSearchGroups() { return autoSearchGroups_.get(); }

void TppAutoSearchDialog::SetAutoSearchGroups(TppAutoSearchGroups* aValue) {
  CheckNotBuilt(notebook_.get(), "SetAutoSearchGroups");
  autoSearchGroups_->Assign(aValue);
}

void TppAutoSearchDialog::SetAutoSearchFields(TList* aValue) {
  CheckNotBuilt(notebook_.get(), "SetAutoSearchFields");
  std::vector<TppAutoSearchField*> fields;
  // The cast is unchecked, so every entry must be a TppAutoSearchField. A null list counts as an
  // empty one.
  if (aValue)
    for (Integer i = 0; i < aValue->GetCount(); ++i) fields.push_back(static_cast<TppAutoSearchField*>(aValue->Get(i)));
  autoSearchGroups_->BuildFromFields(fields);
}

// The first call builds the controls; later calls keep them and only measure again.
void TppAutoSearchDialog::BuildControls() {
  if (!notebook_) {
    notebook_ = std::make_unique<TppAutoSearchNotebook>(this, autoSearchGroups_.get());
    // Both hooks and the designer flag must be in place before Build, which already makes the
    // panels.
    notebook_->SetOnGetPanelClass(TppGetPanelClassEvent(
        [this](TppAutoSearchField* aField, TClass& aClass) { DoGetPanelClass(aField, aClass); }));
    notebook_->SetOnPanelCreated(TppPanelCreatedEvent(
        [this](TppAutoSearchField* aField, TppAutoSearchPanel* aPanel) { DoPanelCreated(aField, aPanel); }));
    if (TppProducer* report = GetReport()) notebook_->SetDesigner((report->GetState() & pstDesigning) != 0);
    notebook_->Build();
    shpMandatory_->SetVisible(notebook_->GetHasMandatory());
    lblMandatory_->SetVisible(notebook_->GetHasMandatory());
  } else {
    notebook_->SizeToContents();
  }
  // The dialog shrinks to its content, never grows: higher content scrolls.
  const Integer contentHeight = notebook_->GetContentHeight();
  // With a client height of 470, content of 300 gives 342, while content of 428 or more leaves the
  // height alone. A later call can shrink the window further but not enlarge it.
  if (contentHeight < GetClientHeight() - kButtonPanelHeight) SetClientHeight(kButtonPanelHeight + contentHeight);
  // Starting from the maximum each time lets the width grow again on a later call. Content of 300
  // ends at 438, 700 at 700, and 1200 leaves the width at its maximum.
  SetClientWidth(kMaxClientWidth);
  const Integer contentWidth = notebook_->GetContentWidth();
  if (contentWidth < GetClientWidth()) SetClientWidth(std::max(contentWidth, kMinClientWidth));
}

// Replaces the English captions set in the constructor; the panels' texts are not touched here.
void TppAutoSearchDialog::LanguageChanged() {
  SetCaption(ppLoadStr(kStrSearch));
  lblMandatory_->SetCaption(ppLoadStr(kStrMandatoryNote));
  btnOK_->SetCaption(ppLoadStr(kStrOK));
  btnCancel_->SetCaption(ppLoadStr(kStrCancel));
}

void TppAutoSearchDialog::btnOKClick(TObject*) {
  // A successful ValidateAll has also written the values into the criteria, so they are current
  // when the modal result is set. Without a notebook there is nothing to check and OK closes at
  // once.
  if (notebook_ && !notebook_->ValidateAll()) return;
  SetModalResult(mrOk);
}

void TppAutoSearchDialog::FormActivate(TObject*) {
  if (notebook_) notebook_->FocusFirstPanel();
}

void ppRegisterASDlg() {
  // Names the same pair of classes as autoSearchDialogRegistration, so a change to one belongs in
  // the other.
  ppRegisterFormOnce(TppCustomAutoSearchDialog::StaticClass(), TppAutoSearchDialog::StaticClass());
}
