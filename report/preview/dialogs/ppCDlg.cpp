#include "report/preview/dialogs/ppCDlg.h"

#include "platform/graphics/Bitmaps.h"
#include "report/model/types/ppUtilsStrings.h"
#include "report/preview/dialogs/ppMessageDialogs.h"

FOLIAN_IMPLEMENT_CLASS(TppCancelDialog, TppCustomCancelDialog, nullptr)

namespace {

// Room around the Cancel button's text.
constexpr Integer kButtonTextMargin = 30;

// Lists the form in the dialog registry for the life of the program.
const TppFormRegistration cancelDialogRegistration(TppCustomCancelDialog::StaticClass(),
                                                   TppCancelDialog::StaticClass());

}  // namespace

TppCancelDialog::TppCancelDialog(TComponent* aOwner) : TppCustomCancelDialog(aOwner) {
  SetCaption("Printing");
  ppSetUpMessageDialog(this, 270, 133);
  memMessage_ = ppCreateMessageMemo(this, 42, 14, 187, 75, true);
  btnCancel_ = ppCreateDialogButton(this, "btnCancel", "Cancel", 98, 98, 75, 23);
  btnCancel_->SetCancel(true);
  btnCancel_->SetModalResult(mrCancel);
  btnCancel_->SetOnClick([this](TObject* aSender) { btnCancelClick(aSender); });
  SetOnClose([this](TObject* aSender, TCloseAction& aAction) { FormClose(aSender, aAction); });
  SetOnCreate([this](TObject* aSender) { FormCreate(aSender); });
  DoCreate();
}

void TppCancelDialog::FormCreate(TObject*) { memMessage_->Clear(); }

void TppCancelDialog::FormClose(TObject*, TCloseAction&) {}

void TppCancelDialog::Activate() {
  btnCancel_->SetEnabled(GetAllowCancel());
  TppCustomCancelDialog::Activate();
}

void TppCancelDialog::btnCancelClick(TObject*) {
  // A job whose start is still pending is never started.
  GetStartTimer()->SetEnabled(false);
  DoCancel();
  Close();
}

void TppCancelDialog::CloseFromWindow() {
  // A modal close only sets the modal result, which the loop reads once the
  // job it runs has ended: the job is cancelled here instead.
  if (GetAllowCancel()) btnCancelClick(this);
}

void TppCancelDialog::PrintProgressChanged() { memMessage_->SetText(GetPrintProgress()); }

void TppCancelDialog::LanguageChanged() {
  SetCaption(ppLoadStr(kStrPrinting));
  btnCancel_->SetCaption(ppLoadStr(kStrCancel));
  // The button's text is measured in the button's own font.
  TBitmap measure;
  measure.GetCanvas()->GetFont()->Assign(btnCancel_->GetFont());
  btnCancel_->SetWidth(measure.GetCanvas()->TextWidth(btnCancel_->GetCaption()) + kButtonTextMargin);
  btnCancel_->SetLeft((GetWidth() - btnCancel_->GetWidth()) / 2);
}

void ppRegisterCDlg() { ppRegisterFormOnce(TppCustomCancelDialog::StaticClass(), TppCancelDialog::StaticClass()); }
