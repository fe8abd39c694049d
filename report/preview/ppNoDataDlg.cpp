/*
 * Shows a fixed message with one OK button and lists the form in the dialog registry. A static
 * object registers it before main and removes it at exit, while ppRegisterNoDataDlg fills the
 * entry only when it is empty. The texts start as literals and LanguageChanged replaces them from
 * the string table.
 */
#include "report/preview/ppNoDataDlg.h"

#include "report/model/types/ppUtilsStrings.h"
#include "report/preview/ppMessageDialogs.h"

FOLIAN_IMPLEMENT_CLASS(TppNoDataDialog, TppCustomNoDataDialog, nullptr)

namespace {

// String numbers of the dialog's texts.
constexpr Integer kCaptionNoDataFound = 1034;
constexpr Integer kMessageNoData = 1035;
constexpr Integer kCaptionOK = 17;

// Lists the form in the dialog registry for the life of the program.
struct TppNoDataDialogRegistration {
  TppNoDataDialogRegistration() {
    ppRegisterForm(TppCustomNoDataDialog::StaticClass(), TppNoDataDialog::StaticClass());
  }
  ~TppNoDataDialogRegistration() {
    // A form registered in its place since stays.
    if (ppGetFormClass(TppCustomNoDataDialog::StaticClass()) == TppNoDataDialog::StaticClass())
      ppUnRegisterForm(TppCustomNoDataDialog::StaticClass());
  }
} noDataDialogRegistration;

}  // namespace

TppNoDataDialog::TppNoDataDialog(TComponent* aOwner) : TppCustomNoDataDialog(aOwner) {
  SetCaption("No Data Found");
  ppSetUpMessageDialog(this, 270, 93);
  memMessage_ = ppCreateMessageMemo(this, 42, 14, 187, 41, false);
  memMessage_->SetText("No data found for this report.");
  // Centred in the 270-pixel client width: (270 - 75) / 2 gives 97.
  btnOK_ = ppCreateDialogButton(this, "btnOK", "OK", 97, 63, 75, 23);
  btnOK_->SetDefault(true);
  // Being both default and cancel button, it answers Enter and Escape alike, and both give mrOk.
  btnOK_->SetCancel(true);
  btnOK_->SetModalResult(mrOk);
}

void TppNoDataDialog::LanguageChanged() {
  SetCaption(ppLoadStr(kCaptionNoDataFound));
  memMessage_->SetText(ppLoadStr(kMessageNoData));
  btnOK_->SetCaption(ppLoadStr(kCaptionOK));
}

void ppRegisterNoDataDlg() {
  if (!ppGetFormClass(TppCustomNoDataDialog::StaticClass()))
    ppRegisterForm(TppCustomNoDataDialog::StaticClass(), TppNoDataDialog::StaticClass());
}
