#pragma once
// TppTextSearchPreview: the preview's find-text pane, the controls of the
// search controller: a text box (Enter finds), four arrow buttons (first,
// prior, next and last hit), "Find Text", "Done" (reads "Cancel" while a
// search runs) and the options menu on the panel (Show All, Case
// Sensitive, Whole Word; start on the first or on the current page).
//
// Status panel 1 shows the hits ("Found 2 of 5", "...more..." while pages
// are left to search, "Text Search Cancelled") and the options in force.
// Two layouts: one row (LayoutHorizontal) or three rows (LayoutVertical).
#include <string>

#include "report/preview/search/ppTextSearchCustomPreview.h"

class TButton;
class TEdit;
class TppPopupMenuBase;
class TppTBCustomItem;
class TppVexaButton;

class TppTextSearchPreview : public TppCustomSearchPreview {
  FOLIAN_CLASS(TppTextSearchPreview, TppCustomSearchPreview)

 public:
  explicit TppTextSearchPreview(TComponent* aOwner);
  ~TppTextSearchPreview() override;

  // ---- overrides ----------------------------------------------------------------------------
  void ReadOptions() override;
  void HandleSearchError(const Exception& aError) override;
  void ShowToolbar() override;
  // Also when the search string is not the text box's text.
  bool NeedsNewSearch() override;
  // Enables "Done" first; an empty text box finds nothing and says so.
  void FindText() override;
  void SetBusy(bool aBusy) override;
  void UpdateStatus() override;
  void AfterPreview() override;
  void BeforePreview() override;
  void CreateControls(TWinControl* aPanel) override;
  void StatusChange() override;
  void LanguageChanged() override;
  void LayoutVertical() override;
  void LayoutHorizontal() override;
  void ToggleToolbar() override;
  void ClearSearch() override;

  // ---- own virtual operations -------------------------------------------------------------------
  // The status text of the hits, before it is shown.
  virtual void DoStatusText(std::string& /*aText*/) {}
  // Check marks from the settings.
  virtual void ApplyOptionsToMenu(TppPopupMenuBase* aMenu);
  virtual TppPopupMenuBase* CreateOptionsMenu(TComponent* aOwner);

  // ---- controls -------------------------------------------------------------------------------
  TEdit* GetTextBox() const { return edtText_; }
  TppVexaButton* GetFirstButton() const { return btnFirst_; }
  TppVexaButton* GetPriorButton() const { return btnPrior_; }
  TppVexaButton* GetNextButton() const { return btnNext_; }
  TppVexaButton* GetLastButton() const { return btnLast_; }
  TButton* GetFindButton() const { return btnFind_; }
  TButton* GetDoneButton() const { return btnDone_; }
  TppPopupMenuBase* GetOptionsMenu() const { return menu_; }
  // The menu's items: Show All, Case Sensitive, Whole Word, (separator),
  // start on the first page, start on the current page.
  TppTBCustomItem* GetShowAllItem() const;
  TppTBCustomItem* GetCaseSensitiveItem() const;
  TppTBCustomItem* GetWholeWordItem() const;
  TppTBCustomItem* GetFirstPageItem() const;
  TppTBCustomItem* GetCurrentPageItem() const;

  // The handlers of the controls.
  void TextBoxKeyPress(TObject* aSender, char32_t& aKey);
  void TextBoxKeyDown(TObject* aSender, Word& aKey, TShiftState aShift);
  void FindButtonClick(TObject* aSender);
  void DoneButtonClick(TObject* aSender);
  void OptionClick(TObject* aSender);

 protected:
  void Notification(TComponent* aComponent, TOperation aOperation) override;

 private:
  // Arrow buttons and "Done" as the search's state allows.
  void UpdateButtons();
  void ShowFoundStatus();
  void ShowOptionsStatus();
  // The status bar's panel 1, made when missing; nullptr without a bar.
  TStatusPanel* FoundPanel();
  void SetDoneCaption();
  // A find from the controls; any error is shown and ends the search.
  void FindFromControls();
  TppVexaButton* NewArrowButton(TWinControl* aPanel, Integer aTag, const std::string& aGlyph);

  TEdit* edtText_ = nullptr;
  TppVexaButton *btnFirst_ = nullptr, *btnPrior_ = nullptr, *btnNext_ = nullptr, *btnLast_ = nullptr;
  TButton *btnFind_ = nullptr, *btnDone_ = nullptr;
  TppPopupMenuBase* menu_ = nullptr;
  // The last find had no text to look for.
  bool nothingToFind_ = false;
};
