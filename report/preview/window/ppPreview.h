#pragma once
// Preview plug-ins: the objects that build a preview window's content (page
// viewer, toolbar, outline, search pane) and carry its commands.
//
// TppPreviewPlugIn is the process-wide registry of the plug-in class (and of
// the optional text-search pane class); TppCustomPreview is the plug-in base
// with the numbered preview actions and the preview keys; TppPreview is the
// standard plug-in with a docked toolbar kept in step with the viewer, the
// outline column and an invisible key edit that takes the keyboard so that
// the preview keys work wherever the focus was.
#include <array>
#include <string>

#include "platform/gui/ComCtrls.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/StdCtrls.h"
#include "report/model/ppComm.h"
#include "report/model/types/ppTypes.h"

class TppDock;
class TppOutlineViewer;
class TppProducer;
class TppTextSearchSettings;
class TppToolbar;
class TppVexaEditItem;
class TppVexaItem;
class TppViewer;

// The preview actions; the standard plug-in keeps them in its buttons' tags.
inline constexpr Integer paPrint = 0, paEmail = 1, paAutoSearch = 2, paTextSearch = 3,
                         paWholePage = 4, paPageWidth = 5, pa100Percent = 6, paFirstPage = 7,
                         paPriorPage = 8, paNextPage = 9, paLastPage = 10, paCancel = 11,
                         paClose = 12;

// The text-search pane a plug-in may hold, as the plug-in sees it. The
// hooks do nothing here; the text search's pane (report/preview/search/)
// overrides them.
class TppSearchPreviewBase : public TppCommunicator {
  FOLIAN_CLASS(TppSearchPreviewBase, TppCommunicator)

 public:
  explicit TppSearchPreviewBase(TComponent* aOwner) : TppCommunicator(aOwner) {}

  virtual void SetViewer(TppViewer* /*aViewer*/) {}
  virtual void AssignStatusBar(TStatusBar* /*aStatusBar*/) {}
  // The pane works on its own copy of the report's settings.
  virtual void AssignSettings(TppTextSearchSettings* /*aSettings*/) {}
  virtual void BeforePreview() {}
  virtual void AfterPreview() {}
  // Around every preview action (pa*).
  virtual void BeforeAction(Integer /*aAction*/) {}
  virtual void AfterAction(Integer /*aAction*/) {}
  // Before the page-number box moves the viewer to aNewPageNo.
  virtual void PageNoChanging(Integer /*aNewPageNo*/) {}
  virtual void LanguageChanged() {}
  virtual void StatusChange() {}
  // The preview's text-search command: shows or hides the pane's toolbar.
  virtual void ToggleToolbar() {}
  // Cancels a running search without telling the plug-in (no event 103).
  virtual void CancelSilently() {}
  virtual void ShowToolbar() {}
  // A search has been started and not cleared.
  virtual bool HasResults() const { return false; }
  virtual bool IsSearching() const { return false; }
  // A search action runs (it lets pending input run meanwhile).
  virtual bool GetBusy() const { return false; }
  virtual bool GetToolbarVisible() const { return false; }
  // Builds the pane's controls into aParent; lays them out in three rows or
  // in one; the width the laid-out controls take.
  virtual void CreateControls(TWinControl* /*aParent*/) {}
  virtual void LayoutVertical() {}
  virtual void LayoutHorizontal() {}
  virtual Integer GetToolbarWidth() const { return 0; }
  // The keys typed into the pane's text box that it does not handle itself
  // go on to aHandler.
  virtual void SetKeyDownHandler(const TKeyEvent& /*aHandler*/) {}
};

// The plug-in base. Created with the control it builds into (the preview
// form) as owner; the viewer it creates fills that control.
class TppCustomPreview : public TppCommunicator {
  FOLIAN_CLASS(TppCustomPreview, TppCommunicator)

 public:
  explicit TppCustomPreview(TComponent* aParent);
  ~TppCustomPreview() override;

  // ---- virtual operations
  // The search pane, made when there is none yet and a pane class is
  // registered; nullptr otherwise.
  virtual TppSearchPreviewBase* CreateSearchPreview();
  virtual void SearchToolbarChanged() {}
  virtual bool GetOutlineVisible() const { return false; }
  // Event 94: the page-change hook when assigned.
  virtual void PageChange();
  virtual void PrintStateChange() {}
  virtual void SetOutlineVisible(bool /*aValue*/) {}
  virtual void SearchActionDone() {}
  // Event 96: the viewer's status text in panel 0 while busy.
  virtual void StatusChange();
  virtual void ViewerReset() {}
  virtual void ViewerMouseDown() {}
  virtual void TextSearch();
  // Disables the screen device and forgets the report.
  virtual void AfterPreview();
  // Clears the generation-cancelled flag, takes the viewer's report,
  // enables the screen device and makes the search pane when the report
  // enables text search.
  virtual void BeforePreview();
  virtual void CloseSearch();
  // While the report generates pages: cancels them and sets the
  // process-wide generation-cancelled flag.
  virtual void CancelGeneration();
  virtual void LanguageChanged();
  // One of the actions pa*; unknown numbers do nothing.
  virtual void PerformAction(Integer aAction);
  virtual void Print();
  virtual void ApplyZoomSetting(TppZoomSettingType aValue);
  // Ctrl+PgUp/PgDn/Home/End navigate; Esc closes; PgUp/PgDn/Up/Down/Left/
  // Right scroll one screen. The key is not consumed.
  virtual void PreviewKeyDown(Word& aKey, TShiftState aShift);
  virtual void SendEmail();

  // ---- the rest
  void SetStatusBar(TStatusBar* aStatusBar);
  TStatusBar* GetStatusBar() const { return statusBar_; }
  void GotoPage(Integer aPageNo);
  // The viewer's percentage (clamped by it), then PageChange.
  void ApplyZoomPercentage(Integer aValue);

  TWinControl* GetParent() const { return parent_; }
  TppViewer* GetViewer() const { return viewer_; }
  TppProducer* GetReport() const { return report_; }
  TppSearchPreviewBase* GetSearchPreview() const { return searchPreview_; }
  const TNotifyEvent& GetOnClose() const { return onClose_; }
  void SetOnClose(const TNotifyEvent& aValue) { onClose_ = aValue; }
  const TNotifyEvent& GetOnPageChange() const { return onPageChange_; }
  void SetOnPageChange(const TNotifyEvent& aValue) { onPageChange_ = aValue; }

  // The process-wide flag that the user cancelled a generation.
  static bool GetGenerationCancelled();
  static void SetGenerationCancelled(bool aValue);

  void EventNotify(TppCommunicator* aCommunicator, Integer aEventID, TraParamList* aParams) override;
  void Notify(TppCommunicator* aCommunicator, TppNotifyOperation aOperation) override;

 protected:
  void Notification(TComponent* aComponent, TOperation aOperation) override;

 private:
  TWinControl* parent_ = nullptr;                   // not owned
  TppViewer* viewer_ = nullptr;                     // owned by the parent
  TppProducer* report_ = nullptr;                   // not owned
  TStatusBar* statusBar_ = nullptr;                 // owned by the form
  TppSearchPreviewBase* searchPreview_ = nullptr; // owned by the plug-in
  TNotifyEvent onClose_;
  TNotifyEvent onPageChange_;
};

// The process-wide registry of the plug-in and search-pane classes.
class TppPreviewPlugIn {
 public:
  // The last registration wins.
  static void Register(TClass aClass);
  static void UnRegister();
  static TClass GetPreviewClass();
  // A new plug-in with aParent as owner; TppPreview is registered first when
  // no class is.
  static TppCustomPreview* CreatePreview(TWinControl* aParent);
  static void RegisterSearchPreview(TClass aClass);
  static void UnRegisterSearchPreview();
  static TClass GetSearchPreviewClass();
  // nullptr when no pane class is registered.
  static TppSearchPreviewBase* CreateSearchPreview(TppCustomPreview* aPreview);
};

// The preview's keyboard target: a plain single-line edit.
class TppEdit : public TEdit {
  FOLIAN_CLASS(TppEdit, TEdit)

 public:
  explicit TppEdit(TComponent* aOwner) : TEdit(aOwner) {}
};

// The standard plug-in.
class TppPreview : public TppCustomPreview {
  FOLIAN_CLASS(TppPreview, TppCustomPreview)

 public:
  explicit TppPreview(TComponent* aParent);
  ~TppPreview() override;

  // ---- overrides
  void EventNotify(TppCommunicator* aCommunicator, Integer aEventID, TraParamList* aParams) override;
  void SearchToolbarChanged() override;
  bool GetOutlineVisible() const override;
  void PageChange() override;
  void PrintStateChange() override;
  void SetOutlineVisible(bool aValue) override;
  void SearchActionDone() override;
  void ViewerReset() override;
  void ViewerMouseDown() override;
  void TextSearch() override;
  void BeforePreview() override;
  void LanguageChanged() override;
  void ApplyZoomSetting(TppZoomSettingType aValue) override;

  // ---- own operations
  virtual void DisableToolbar();
  virtual void EditKeyDown(TObject* aSender, Word& aKey, TShiftState aShift);
  virtual void EditKeyPress(TObject* aSender, char32_t& aKey);
  virtual void EditMouseWheel(Integer aWheelDelta);
  virtual void ToolbarButtonClickAndFocus(TObject* aSender);
  virtual void LayoutSearchPanel();
  // The page box's and zoom box's accept handlers (the text shown after).
  virtual void PageNoAccept(std::string& aText);
  virtual void ZoomAccept(std::string& aText);
  // The item's tag is the action; Cancel becomes Close when nothing runs.
  virtual void ToolbarButtonClick(TObject* aSender);

  // ---- parts
  TppDock* GetDock() const { return dock_; }
  TppToolbar* GetToolbar() const { return toolbar_; }
  TPanel* GetLeftColumn() const { return pnlLeft_; }
  TPanel* GetSearchPanel() const { return pnlSearch_; }
  // The 2-pixel bar between the left column and the page; dragging it
  // sizes the column, never below SplitterMinSize.
  TSplitter* GetSplitter() const { return splitter_; }
  Integer GetSplitterMinSize() const { return splitter_->GetMinSize(); }
  TPanel* GetViewerFrame() const { return pnlViewer_; }
  TppOutlineViewer* GetOutlineViewer() const { return outline_; }
  TppEdit* GetKeyEdit() const { return keyEdit_; }
  TppVexaItem* GetPrintButton() const { return btnPrint_; }
  TppVexaItem* GetEmailButton() const { return btnEmail_; }
  TppVexaItem* GetAutoSearchButton() const { return btnAutoSearch_; }
  TppVexaItem* GetTextSearchButton() const { return btnTextSearch_; }
  TppVexaItem* GetWholePageButton() const { return btnWholePage_; }
  TppVexaItem* GetPageWidthButton() const { return btnPageWidth_; }
  TppVexaItem* GetZoom100Button() const { return btn100Percent_; }
  TppVexaEditItem* GetZoomBox() const { return edtZoom_; }
  TppVexaItem* GetFirstButton() const { return btnFirst_; }
  TppVexaItem* GetPriorButton() const { return btnPrior_; }
  TppVexaEditItem* GetPageBox() const { return edtPageNo_; }
  TppVexaItem* GetNextButton() const { return btnNext_; }
  TppVexaItem* GetLastButton() const { return btnLast_; }
  TppVexaItem* GetCancelButton() const { return btnCancel_; }

 protected:
  void Notification(TComponent* aComponent, TOperation aOperation) override;
  virtual void CreateOutlineViewer();
  virtual void CreateToolbar();
  virtual void CreateToolbarItems();

 private:
  void UpdateSearchButtons();
  // Enabled, and checked as CheckZoomButtons does.
  void UpdateZoomButtons();
  // The zoom button of the viewer's zoom setting alone is checked (none for
  // a percentage).
  void CheckZoomButtons();
  void ReapplyZoom();
  void FocusKeyEdit();
  void RefreshMouseCursor();
  TppVexaItem* AddButton(const std::string& aGlyph, Integer aAction);

  TppDock* dock_ = nullptr;
  TppToolbar* toolbar_ = nullptr;
  TPanel* pnlLeft_ = nullptr;
  TPanel* pnlSearch_ = nullptr;
  TSplitter* splitter_ = nullptr;
  TPanel* pnlViewer_ = nullptr;
  TppOutlineViewer* outline_ = nullptr;
  TppEdit* keyEdit_ = nullptr;
  TppVexaItem *btnPrint_ = nullptr, *btnEmail_ = nullptr, *btnAutoSearch_ = nullptr,
              *btnTextSearch_ = nullptr, *btnWholePage_ = nullptr, *btnPageWidth_ = nullptr,
              *btn100Percent_ = nullptr, *btnFirst_ = nullptr, *btnPrior_ = nullptr,
              *btnNext_ = nullptr, *btnLast_ = nullptr, *btnCancel_ = nullptr;
  TppVexaEditItem *edtZoom_ = nullptr, *edtPageNo_ = nullptr;
  // The toolbar's twelve buttons, in toolbar order.
  std::array<TppVexaItem*, 12> Buttons() const;
  bool building_ = false;
  bool autoShowOutline_ = true;
  bool measureColumn_ = true;
};

// Registers TppPreview as the plug-in class unless one is registered. The
// program calls it at start-up, which also keeps this unit in the program.
void ppRegisterPreview();
