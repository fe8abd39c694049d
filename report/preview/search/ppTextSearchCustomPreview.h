#pragma once
// TppCustomSearchPreview: the controller of the preview's find-text pane.
// It drives a search engine (made through the engine registry) from the
// pane's controls: the actions (find, first, prior, next, last, cancel,
// clear), the reaction to the viewer's page drawing and page navigation,
// and the status bar's texts. The controls themselves are a descendant's
// (TppTextSearchPreview).
//
// Actions run one at a time: an action counter (0: allowed) goes down for
// the length of an action, and of every preview action, so that an action
// started meanwhile (a click while pending input runs) is ignored; only
// the cancel action always runs. A second counter turns the reaction to
// page drawing off while the controller draws the page itself.
//
// State: searching (a find runs), cancelled, and search active (a search
// was started and not cleared). While busy the screen shows the hourglass.
//
// Events heard: 92/93 from the viewer's screen device (before and after a
// page is drawn: highlights are taken off, then put on the page shown), 97
// from the viewer (reset), 98 from the engine's off-screen device (a page
// arrived: its number goes into the status bar), 104 from the engine
// (results changed). Events sent: 102 (the toolbar was shown or hidden) and
// 103 (a search action finished).
#include <memory>
#include <string>

#include "report/preview/window/ppPreview.h"

class TppPage;
class TppScreenDevice;
class TppTextSearchCustomEngine;
class TppTextSearchSettings;
class TppViewer;

// The search actions.
inline constexpr Integer saFind = 0, saFirst = 1, saNext = 2, saPrior = 3, saLast = 4, saCancel = 6,
                         saClear = 7;

class TppCustomSearchPreview : public TppSearchPreviewBase {
  FOLIAN_CLASS(TppCustomSearchPreview, TppSearchPreviewBase)

 public:
  explicit TppCustomSearchPreview(TComponent* aOwner);
  ~TppCustomSearchPreview() override;

  // ---- virtual operations ----------------------------------------------------------------
  // Marks a search active (and not cancelled) when none is.
  virtual void BeginSearchSession();
  // Copies the controls into the settings and the search string.
  virtual void ReadOptions() = 0;
  virtual void EndSearchSession();
  // UpdateStatus, ClearSearchState, the page drawn again without highlights.
  virtual void ClearSearch();
  // The application shows the error; the search is cancelled.
  virtual void HandleSearchError(const Exception& aError);
  void ShowToolbar() override;
  // The registered engine this controller searches with.
  virtual std::string EngineDescription() const { return "Full Search"; }
  // A find must search anew (rather than go back to the first hit).
  virtual bool NeedsNewSearch();
  virtual void FindText();
  // The hourglass while busy; repeated calls with the same value do nothing.
  virtual void SetBusy(bool aBusy);
  void SetKeyDownHandler(const TKeyEvent& aHandler) override { keyDownHandler_ = aHandler; }
  // Shows or hides the pane as the toolbar flag says; sends 102.
  virtual void ApplyToolbarVisibility();
  // Status panel 0: the page shown (with the page count once the report is
  // complete).
  virtual void UpdateStatus();
  void AfterPreview() override;
  void AfterAction(Integer aAction) override;
  void BeforeAction(Integer aAction) override;
  void BeforePreview() override;
  void PageNoChanging(Integer aNewPageNo) override;
  // Remembers the panel and shows or hides it by the toolbar flag.
  void CreateControls(TWinControl* aPanel) override;
  // A status bar of at least two panels, panel 0 275 wide, left aligned.
  void StatusChange() override;

  // ---- operations ----------------------------------------------------------------------------
  void SetViewer(TppViewer* aViewer) override;
  TppViewer* GetViewer() const { return viewer_; }
  void AssignStatusBar(TStatusBar* aStatusBar) override;
  TStatusBar* GetStatusBar() const { return statusBar_; }
  void AssignSettings(TppTextSearchSettings* aSettings) override;
  // The controller's own copy of the report's settings.
  TppTextSearchSettings* GetSettings() const { return settings_.get(); }
  void ToggleToolbar() override;
  void CancelSilently() override;
  bool HasResults() const override { return (state_ & kSearchActive) != 0; }
  bool IsSearching() const override { return (state_ & kSearching) != 0; }
  bool IsCancelled() const { return (state_ & kCancelled) != 0; }
  bool GetToolbarVisible() const override { return toolbarVisible_; }
  Integer GetToolbarWidth() const override { return toolbarWidth_; }

  // One action (sa*); see the source for the rules.
  void DoSearchAction(Integer aAction);

  TppTextSearchCustomEngine* GetEngine() const { return engine_.get(); }
  Integer GetCurrentOccurrenceNo() const { return currentOccurrenceNo_; }
  const std::string& GetSearchString() const { return searchString_; }
  Integer GetStartPageNo() const { return startPageNo_; }
  bool GetBusy() const override { return busy_; }
  bool GetOptionsChanged() const { return optionsChanged_; }
  bool GetReSearchDue() const { return reSearchDue_; }
  bool GetAutoNavigate() const { return autoNavigate_; }
  bool ActionsAllowed() const { return actionCount_ == 0; }
  bool HighlightingEnabled() const { return highlightCount_ > 0; }
  TWinControl* GetPanel() const { return panel_; }

  void EventNotify(TppCommunicator* aCommunicator, Integer aEventID, TraParamList* aParams) override;
  void Notify(TppCommunicator* aCommunicator, TppNotifyOperation aOperation) override;

 protected:
  void Notification(TComponent* aComponent, TOperation aOperation) override;

  // The actions.
  void FindFirst();
  void FindPrior();
  void FindNext();
  void FindLast();
  void CancelSearchAction();
  // Searching and cancelled off, no active search, no hit, no search
  // string, start on page 1, the engine reset.
  void ClearSearchState();
  // The viewer moves to aPageNo (-1: nowhere); True when it moved.
  bool ShowOccurrencePage(Integer aPageNo);
  // The current hit highlighted on the page shown.
  void HighlightPage();
  // The viewer's device draws its page again and the viewer repaints.
  void RedrawPage();
  // Searches on with NavigateForward to the report's end.
  void SearchToEnd();
  void SearchOnOpen();
  void CreateSearchEngine();
  // Lets pending input run; the user may cancel meanwhile.
  void ProcessMessages();

  void SetSearchString(const std::string& aValue) { searchString_ = aValue; }
  void SetOptionsChanged(bool aValue) { optionsChanged_ = aValue; }
  void SetToolbarWidth(Integer aValue) { toolbarWidth_ = aValue; }
  void SetAutoNavigate(bool aValue) { autoNavigate_ = aValue; }
  const TKeyEvent& GetKeyDownHandler() const { return keyDownHandler_; }
  // Raises (True) or lowers (False) the action counter by one, for the
  // length of a guarded call.
  void HoldActions(bool aHold) { actionCount_ += aHold ? 1 : -1; }

 private:
  static constexpr unsigned char kSearching = 1, kCancelled = 2, kSearchActive = 4;

  // What every action ends with, also when it raised.
  void FinishAction(Integer aAction);
  void RunAction(Integer aAction);
  // The reaction to the page shown being drawn (event 93). Apart from a
  // search on opening, it lets no pending input run.
  void PageDrawn();
  bool ShowAllPage(Integer aPageNo);
  // Searches page aPage (a page shown) when it lies beyond the pages searched.
  bool SearchShownPage(TppPage* aPage);
  void SetSearchState(unsigned char aBit, bool aOn);
  void ListenToViewer(bool aListen);
  void ListenToEngine(bool aListen);
  TppScreenDevice* ViewerDevice() const;

  bool busy_ = false;
  bool autoNavigate_ = true;
  TCursor savedCursor_ = 0;
  bool optionsChanged_ = false;
  Integer highlightCount_ = 1;
  Integer actionCount_ = 0;
  // Search actions on the stack (a cancel may run inside another action).
  Integer actionDepth_ = 0;
  bool toolbarVisible_ = false;
  bool searchOnOpenPending_ = false;
  Integer lastHighlightedPage_ = 0;
  bool reSearchDue_ = false;
  bool suppressToggleEvent_ = false;
  Integer currentOccurrenceNo_ = -1;
  std::string searchString_;
  Integer startPageNo_ = 1;
  std::unique_ptr<TppTextSearchCustomEngine> engine_;
  TClass engineClass_ = nullptr;
  TWinControl* panel_ = nullptr;       // not owned
  TStatusBar* statusBar_ = nullptr;    // not owned
  std::unique_ptr<TppTextSearchSettings> settings_;
  unsigned char state_ = 0;
  TppViewer* viewer_ = nullptr;        // not owned
  TppScreenDevice* viewerDevice_ = nullptr;  // the device listened to
  Integer toolbarWidth_ = 0;
  TKeyEvent keyDownHandler_;
};
