#pragma once
// The editors of the auto-search dialog. Each criterion (TppAutoSearchField)
// gets a panel: TppSimpleSearchPanel for one value, TppBetweenSearchPanel for
// two, TppInListSearchPanel for a list. TppAutoSearchNotebook lays the panels
// out, one tab per criteria group when there are two groups or more, sizes
// them, and validates them all when the user presses OK.
//
// Validation and writing are two steps: Validate shows whether the values
// the panel holds are acceptable (with the message in red beside the value),
// ApplyValues writes them into the criterion. The notebook writes only once
// every panel is valid, so a dialog cancelled after a failed OK leaves every
// criterion as it was.
#include <string>
#include <vector>

#include "platform/gui/ComCtrls.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/StdCtrls.h"
#include "report/model/ppASField.h"

class TppAutoSearchPanel;
class TppPopupMenuBase;

// The dialog's hooks: the panel class for a criterion may be replaced before
// the panel is made, and the panel made is announced.
using TppGetPanelClassEvent = TEventOf<void(TppAutoSearchField* aField, TClass& aPanelClass)>;
using TppPanelCreatedEvent = TEventOf<void(TppAutoSearchField* aField, TppAutoSearchPanel* aPanel)>;

// Whether aText is a value of aDataType as the user's locale writes it; when
// not, aMessage says why. An empty text is valid. Only a conversion failure
// makes a value invalid (a number out of range is one); other errors pass on.
bool ppValidateSearchValue(const std::string& aText, TppDataType aDataType, std::string& aMessage);

// ---- panels -----------------------------------------------------------------------------------

// The editor of one criterion: the sentence "Show all data where the <alias>
// <operator>" (or "and the ..." below the first panel), the show-all box, a
// red error bullet and message, and the black bullet of a mandatory value.
// Descendants add the value controls. Every control is owned by the panel.
class TppAutoSearchPanel : public TPanel {
  FOLIAN_CLASS(TppAutoSearchPanel, TPanel)

 public:
  explicit TppAutoSearchPanel(TComponent* aOwner);

  // Grey out (or enable) the sentence and the value controls
  // (SetInputsEnabled).
  virtual void DisableInputs();
  virtual void EnableInputs();
  // Whether the point (panel coordinates) lies on a value control, its
  // border included.
  virtual bool HitTest(Integer aX, Integer aY);
  // The show-all box was clicked.
  virtual void ShowAllClick();
  virtual Integer PanelHeight();
  // The width the panel needs: the right edge of its last value control + 20.
  virtual Integer RequiredWidth();
  // Makes the controls; the panel must have its parent and criterion.
  virtual void CreateControls();
  // Inputs disabled while the visible show-all box is checked, else enabled.
  virtual void UpdateEnabled();
  // The show-all box becomes the last control in tab order.
  virtual void OrderTabs();
  // Whether the values the panel holds are acceptable; shows or hides the
  // error message. Writes nothing into the criterion.
  virtual bool Validate();
  // Writes the values into the criterion; called once Validate passed on
  // every panel of the dialog.
  virtual void ApplyValues();
  // Focuses the value the user types first (nothing here).
  virtual void FocusValue();

  TppAutoSearchField* GetAutoSearchField() const { return autoSearchField_; }
  void SetAutoSearchField(TppAutoSearchField* aValue) { autoSearchField_ = aValue; }
  // Whether the show-all box is visible and checked: the user asks for
  // every value.
  bool ShowsAllValues() const;
  // Hides the bevel line at the bottom of a panel on a tab (the last panel
  // of its tab has none).
  void HideBottomLine();

  TLabel* GetLeadInLabel() const { return lblLeadIn_; }
  TLabel* GetFieldLabel() const { return lblField_; }
  TLabel* GetOperatorLabel() const { return lblOperator_; }
  TShape* GetErrorBullet() const { return shpError_; }
  TLabel* GetErrorLabel() const { return lblError_; }
  TShape* GetMandatoryBullet() const { return shpMandatory_; }
  TCheckBox* GetShowAllCheckBox() const { return chkShowAll_; }
  TBevel* GetBottomLine() const { return bvlBottom_; }

 protected:
  // Enables or greys out the sentence; descendants add their value controls.
  virtual void SetInputsEnabled(bool aEnabled);
  void MouseDown(TMouseButton aButton, TShiftState aShift, Integer aX, Integer aY) override;
  // Checks the edit's text (a mandatory criterion needs one) and shows the
  // error beside it, or hides the error.
  bool ValidateEdit(TEdit* aEdit);
  // The message in red, with the red bullet at the control's top, right of it.
  void ShowError(const std::string& aMessage, TControl* aBeside);
  void HideError();
  // A value edit on the panel.
  TEdit* NewEdit(const std::string& aName, Integer aLeft, Integer aTop, Integer aWidth);
  TShape* NewBullet(TColor aColor);
  // The edit's Tab-less key-ups check the show-all box exactly while it is empty.
  void WatchEmptyEdit(TEdit* aEdit);
  static bool ContainsPoint(const TControl* aControl, Integer aX, Integer aY);
  static Integer RightOf(const TControl* aControl) { return aControl->GetLeft() + aControl->GetWidth(); }
  static Integer BottomOf(const TControl* aControl) { return aControl->GetTop() + aControl->GetHeight(); }

 private:
  TppAutoSearchField* autoSearchField_ = nullptr;  // not owned
  TLabel* lblLeadIn_ = nullptr;
  TLabel* lblField_ = nullptr;
  TLabel* lblOperator_ = nullptr;
  TShape* shpError_ = nullptr;
  TLabel* lblError_ = nullptr;
  TShape* shpMandatory_ = nullptr;
  TCheckBox* chkShowAll_ = nullptr;
  TBevel* bvlBottom_ = nullptr;
};

// One value in an edit; for the blank operators no value at all.
class TppSimpleSearchPanel : public TppAutoSearchPanel {
  FOLIAN_CLASS(TppSimpleSearchPanel, TppAutoSearchPanel)

 public:
  explicit TppSimpleSearchPanel(TComponent* aOwner) : TppAutoSearchPanel(aOwner) {}

  bool HitTest(Integer aX, Integer aY) override;
  void ShowAllClick() override;
  Integer RequiredWidth() override;
  void CreateControls() override;
  bool Validate() override;
  void ApplyValues() override;
  void FocusValue() override;

  TEdit* GetEdit() const { return edtValue_; }

 protected:
  void SetInputsEnabled(bool aEnabled) override;

 private:
  TEdit* edtValue_ = nullptr;
};

// Two values, "<first> and <second>", stored as comma text.
class TppBetweenSearchPanel : public TppSimpleSearchPanel {
  FOLIAN_CLASS(TppBetweenSearchPanel, TppSimpleSearchPanel)

 public:
  explicit TppBetweenSearchPanel(TComponent* aOwner) : TppSimpleSearchPanel(aOwner) {}

  bool HitTest(Integer aX, Integer aY) override;
  Integer RequiredWidth() override;
  void CreateControls() override;
  bool Validate() override;
  void ApplyValues() override;

  TLabel* GetAndLabel() const { return lblAnd_; }
  TEdit* GetSecondEdit() const { return edtSecond_; }
  TShape* GetSecondMandatoryBullet() const { return shpMandatory2_; }

 protected:
  void SetInputsEnabled(bool aEnabled) override;

 private:
  TLabel* lblAnd_ = nullptr;
  TEdit* edtSecond_ = nullptr;
  TShape* shpMandatory2_ = nullptr;
};

// A list of values the user adds to from an edit and removes from.
class TppInListSearchPanel : public TppSimpleSearchPanel {
  FOLIAN_CLASS(TppInListSearchPanel, TppSimpleSearchPanel)

 public:
  explicit TppInListSearchPanel(TComponent* aOwner) : TppSimpleSearchPanel(aOwner) {}

  bool HitTest(Integer aX, Integer aY) override;
  Integer RequiredWidth() override;
  void CreateControls() override;
  bool Validate() override;
  void ApplyValues() override;

  // The buttons' actions: the edit's valid, non-empty text joins the list
  // unless it is there already (ignoring case); the selected item leaves it.
  void AddToList();
  void RemoveFromList();

  TListBox* GetListBox() const { return lstValues_; }
  TButton* GetAddButton() const { return btnAdd_; }
  TButton* GetRemoveButton() const { return btnRemove_; }

 protected:
  void SetInputsEnabled(bool aEnabled) override;

 private:
  // A mandatory criterion needs at least one value.
  bool ValidateList();

  TListBox* lstValues_ = nullptr;
  TButton* btnAdd_ = nullptr;
  TButton* btnRemove_ = nullptr;
};

// ---- the notebook -------------------------------------------------------------------------------

// The panels of every criterion, in one scroll box for a single group or on
// one tab per group (ordered by TabOrder) for more. The controls it makes
// are owned by the dialog; the notebook keeps only pointers to them.
class TppAutoSearchNotebook {
 public:
  TppAutoSearchNotebook(TForm* aDialog, TppAutoSearchGroups* aGroups);
  // Clears the criteria's links to their panels and containers.
  ~TppAutoSearchNotebook();
  TppAutoSearchNotebook(const TppAutoSearchNotebook&) = delete;
  TppAutoSearchNotebook& operator=(const TppAutoSearchNotebook&) = delete;

  void SetDesigner(bool aValue) { designer_ = aValue; }
  bool GetDesigner() const { return designer_; }
  void SetOnGetPanelClass(const TppGetPanelClassEvent& aValue) { onGetPanelClass_ = aValue; }
  void SetOnPanelCreated(const TppPanelCreatedEvent& aValue) { onPanelCreated_ = aValue; }

  // Makes the containers and the panels, then measures them.
  void Build();
  void CreatePages();
  void SizeToContents();
  // Validates every panel (so every error shows, and with tabs every tab
  // with an error is marked); only when all are valid are the values
  // written into the criteria. Answers whether all were valid.
  bool ValidateAll();
  // Focuses the first panel of the first tab (when that tab is showing).
  void FocusFirstPanel();
  // The designer's tab moves: the active tab changes place with its
  // neighbour, and both groups take their new positions as TabOrder.
  bool CanMoveTabLeft() const;
  bool CanMoveTabRight() const;
  void MoveTabLeft();
  void MoveTabRight();

  Integer GetContentWidth() const { return contentWidth_; }
  Integer GetContentHeight() const { return contentHeight_; }
  bool GetHasMandatory() const { return hasMandatory_; }
  TPageControl* GetPageControl() const { return pageControl_; }
  TScrollBox* GetScrollBox() const { return scrollBox_; }
  TImageList* GetTabImages() const { return tabImages_; }
  TppPopupMenuBase* GetTabMenu() const { return tabMenu_; }
  // The groups in tab order.
  const std::vector<TppAutoSearchGroup*>& GetSortedGroups() const { return sortedGroups_; }
  // Every panel, group by group in tab order.
  std::vector<TppAutoSearchPanel*> Panels() const;
  // The tab of a group, nullptr without tabs.
  TTabSheet* TabOf(const TppAutoSearchGroup* aGroup) const;

 private:
  TScrollBox* NewScrollBox(TWinControl* aParent);
  void CreateTabMenu();
  void CreateGroupPanels(TppAutoSearchGroup* aGroup);
  TppAutoSearchPanel* CreatePanel(TppAutoSearchField* aField);
  void AddPanel(TWinControl* aContainer, TppAutoSearchField* aField, TppAutoSearchPanel* aPanel);
  void MoveTab(Integer aStep);
  // The panels on a container, top to bottom.
  static std::vector<TppAutoSearchPanel*> PanelsOn(const TWinControl* aContainer);

  TppAutoSearchGroups* groups_;  // not owned
  bool designer_ = false;
  Integer contentHeight_ = 0;
  bool hasMandatory_ = false;
  TppPanelCreatedEvent onPanelCreated_;
  TppGetPanelClassEvent onGetPanelClass_;
  TPageControl* pageControl_ = nullptr;  // owned by the dialog
  TForm* dialog_;
  TScrollBox* scrollBox_ = nullptr;      // owned by the dialog
  Integer contentWidth_ = 0;
  TImageList* tabImages_ = nullptr;      // owned by the dialog
  TppPopupMenuBase* tabMenu_ = nullptr;  // owned by the dialog
  std::vector<TppAutoSearchGroup*> sortedGroups_;
  // The tab of each group in sortedGroups_.
  std::vector<TTabSheet*> groupTabs_;
};
