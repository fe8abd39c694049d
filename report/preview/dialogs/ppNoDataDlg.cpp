/*
 * Builds the no-data message in code: a memo with the text and one button that ends the dialog
 * with mrOk. The constructor puts in English texts, which LanguageChanged replaces from the string
 * table.
 */
#include "report/preview/dialogs/ppNoDataDlg.h"

#include "report/model/types/ppUtilsStrings.h"
#include "report/preview/dialogs/ppMessageDialogs.h"

FOLIAN_IMPLEMENT_CLASS(TppNoDataDialog, TppCustomNoDataDialog, nullptr)

namespace {

// Lists the form in the dialog registry for the life of the program.
const TppFormRegistration noDataDialogRegistration(TppCustomNoDataDialog::StaticClass(),
                                                   TppNoDataDialog::StaticClass());

}  // namespace

TppNoDataDialog::TppNoDataDialog(TComponent* aOwner) : TppCustomNoDataDialog(aOwner) {
  SetCaption("No Data Found");
  ppSetUpMessageDialog(this, 270, 93);
  // The false keeps the form's bold font in the memo, unlike the cancel dialog's.
  memMessage_ = ppCreateMessageMemo(this, 42, 14, 187, 41, false);
  memMessage_->SetText("No data found for this report.");
  btnOK_ = ppCreateDialogButton(this, "btnOK", "OK", 97, 63, 75, 23);
  btnOK_->SetDefault(true);
  // One button answers both keys: Default gives it Enter, Cancel gives it Esc.
  btnOK_->SetCancel(true);
  btnOK_->SetModalResult(mrOk);
}

void TppNoDataDialog::LanguageChanged() {
  SetCaption(ppLoadStr(kStrNoDataFound));
  memMessage_->SetText(ppLoadStr(kStrNoDataForReport));
  btnOK_->SetCaption(ppLoadStr(kStrOK));
}

void ppRegisterNoDataDlg() {
  ppRegisterFormOnce(TppCustomNoDataDialog::StaticClass(), TppNoDataDialog::StaticClass());
}
