/*
 * Builds the frame and the controls of the small dialogs in code. A dialog's constructor calls a
 * set-up function first and the control makers after it, because the message memo copies the
 * form's font as it stands at that moment. Controls come back as plain pointers whose owner is the
 * form passed in.
 */
#include "report/preview/dialogs/ppMessageDialogs.h"

namespace {
// The height of the dialogs' font: 8 points at 96 pixels per inch.
constexpr Integer kFontHeight = -11;
}  // namespace

void ppSetUpDialog(TForm* aForm, Integer aClientWidth, Integer aClientHeight) {
  aForm->SetBorderIcons(TBorderIcons{biSystemMenu});
  aForm->SetBorderStyle(bsDialog);
  aForm->SetClientWidth(aClientWidth);
  aForm->SetClientHeight(aClientHeight);
  aForm->SetColor(clBtnFace);
  TFont* font = aForm->GetFont();
  font->SetName("MS Sans Serif");
  font->SetHeight(kFontHeight);
  font->SetColor(clBlack);
  aForm->SetPosition(poScreenCenter);
}

void ppSetUpMessageDialog(TForm* aForm, Integer aClientWidth, Integer aClientHeight) {
  ppSetUpDialog(aForm, aClientWidth, aClientHeight);
  // Has to follow ppSetUpDialog, which puts the system menu in the frame.
  aForm->SetBorderIcons(TBorderIcons{});
  aForm->GetFont()->SetStyle(TFontStyles{fsBold});
  aForm->SetCursor(crHourGlass);
}

TMemo* ppCreateMessageMemo(TForm* aForm, Integer aLeft, Integer aTop, Integer aWidth, Integer aHeight,
                           bool aRegular) {
  auto* memo = new TMemo(aForm);
  memo->SetName("memMessage");
  memo->SetParent(aForm);
  memo->SetBounds(aLeft, aTop, aWidth, aHeight);
  memo->SetAlignment(taCenter);
  memo->SetBorderStyle(bsNone);
  memo->SetColor(clBtnFace);
  memo->SetCursor(crHourGlass);
  memo->SetReadOnly(true);
  if (aRegular) {
    // The whole font is copied before the style is cleared; the other way round the form's bold
    // would come back.
    memo->GetFont()->Assign(aForm->GetFont());
    memo->GetFont()->SetStyle(TFontStyles{});
  }
  return memo;
}

TButton* ppCreateDialogButton(TForm* aForm, const std::string& aName, const std::string& aCaption,
                              Integer aLeft, Integer aTop, Integer aWidth, Integer aHeight) {
  auto* button = new TButton(aForm);
  button->SetName(aName);
  button->SetParent(aForm);
  button->SetBounds(aLeft, aTop, aWidth, aHeight);
  button->SetCaption(aCaption);
  return button;
}
