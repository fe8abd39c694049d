#pragma once
// The e-mail login window: the mail host's address and the credentials to
// log on to it, with a connection test through the default mail transport.
// OK copies the three boxes into HostAddress, UserName and Password.
#include <string>

#include "platform/gui/StdCtrls.h"
#include "report/forms/ppForms.h"

class TppEmailLoginDialog : public TppForm {
  FOLIAN_CLASS(TppEmailLoginDialog, TppForm)

 public:
  explicit TppEmailLoginDialog(TComponent* aOwner);
  ~TppEmailLoginDialog() override;

  // Setting a value also fills its edit box.
  const std::string& GetHostAddress() const { return hostAddress_; }
  void SetHostAddress(const std::string& aValue);
  const std::string& GetUserName() const { return userName_; }
  void SetUserName(const std::string& aValue);
  const std::string& GetPassword() const { return password_; }
  void SetPassword(const std::string& aValue);

  // ---- the form's handlers
  // Copies the edit boxes into the three values.
  void btnOkClick(TObject* aSender);
  // Logs on with the edit boxes' values through the default mail transport
  // and says "Test Successful" when that worked; the transport logs off and
  // goes in any case. Without a transport there is nothing to test.
  void btnTestClick(TObject* aSender);

  TGroupBox* GetHostGroup() const { return gbxHost_; }
  TGroupBox* GetUserGroup() const { return gbxUser_; }
  TEdit* GetHostEdit() const { return edtHostAddr_; }
  TEdit* GetUserEdit() const { return edtUserName_; }
  TEdit* GetPasswordEdit() const { return edtPass_; }
  TButton* GetOKButton() const { return btnOk_; }
  TButton* GetCancelButton() const { return btnCancel_; }
  TButton* GetTestButton() const { return btnTest_; }

 private:
  TGroupBox* gbxHost_ = nullptr;     // owned by the form
  TGroupBox* gbxUser_ = nullptr;     // owned by the form
  TEdit* edtHostAddr_ = nullptr;     // owned by the form
  TEdit* edtUserName_ = nullptr;     // owned by the form
  TEdit* edtPass_ = nullptr;         // owned by the form
  TButton* btnOk_ = nullptr;         // owned by the form
  TButton* btnCancel_ = nullptr;     // owned by the form
  TButton* btnTest_ = nullptr;       // owned by the form
  std::string hostAddress_;
  std::string userName_;
  std::string password_;
};
