/*
 * Drives a text search over a report shown in a viewer and keeps the highlights, the status bar
 * and the search toolbar in step with it. Toolbar requests enter through DoSearchAction, which
 * runs one Find method between a session start and FinishAction; the Find methods ask the engine
 * for a hit, move the viewer to its page and highlight it there. Page draws come back as events
 * and lead to PageDrawn, which searches and highlights the page just drawn. Two counters keep
 * these paths apart: one refuses new actions during a running one, the other stops the controller
 * reacting to draws it caused itself. A viewer and a status bar must be assigned before
 * BeforePreview, which creates the engine. Code that lets pending input run checks the cancelled
 * bit and the engine again afterwards.
 */
#include "report/preview/search/ppTextSearchCustomPreview.h"

#include "platform/core/ScopeGuard.h"
#include "platform/gui/Forms.h"
#include "report/model/scripting/ppRTTI.h"
#include "report/model/settings/ppTextSearchSettings.h"
#include "report/model/types/ppUtils.h"
#include "report/model/types/ppUtilsStringIds.h"
#include "report/model/types/ppUtilsStrings.h"
#include "report/output/devices/ppPublisher.h"
#include "report/output/pages/ppPage.h"
#include "report/preview/viewer/ppScreenDevice.h"
#include "report/preview/viewer/ppViewer.h"
#include "report/preview/search/ppTextSearchCustomEngine.h"
#include "report/preview/search/ppTextSearchErrors.h"

FOLIAN_IMPLEMENT_CLASS(TppCustomSearchPreview, TppSearchPreviewBase, nullptr)

namespace {

constexpr Integer kStatusPanelWidth = 275;
// Registry name tried when the controller's own EngineDescription finds no engine class.
constexpr const char* kFullSearch = "Full Search";

// Turns the reaction to page drawing off for the guard's life.
class THighlightingOff {
 public:
  // Guards may nest: the counter rests at 1 and counts as on while above 0, so one guard gives 0,
  // a second inside it gives -1, and the reaction returns only when the outermost guard ends.
  explicit THighlightingOff(Integer& aCounter) : counter_(aCounter) { --counter_; }
  ~THighlightingOff() { ++counter_; }
  THighlightingOff(const THighlightingOff&) = delete;
  THighlightingOff& operator=(const THighlightingOff&) = delete;

 private:
  Integer& counter_;
};

}  // namespace

// The settings object is created here and later only copied into, so the other methods use
// settings_ without a null check.
TppCustomSearchPreview::TppCustomSearchPreview(TComponent* aOwner)
    : TppSearchPreviewBase(aOwner), settings_(std::make_unique<TppTextSearchSettings>()) {
  SetEventSet(GetEventSet() + TppEventSet{evBeforeScreenPageDraw, evAfterScreenPageDraw, evViewerReset,
                                          evDeviceReceivePage, evTextSearchProgress});
}

TppCustomSearchPreview::~TppCustomSearchPreview() {
  // The order matters: ListenToViewer and ListenToEngine work through viewer_ and engine_, so
  // listening ends while both are still set, and the engine is destroyed only after that. A
  // controller destroyed while busy puts the saved cursor back.
  ListenToViewer(false);
  if (viewer_) viewer_->RemoveFreeNotification(this);
  if (panel_) panel_->RemoveFreeNotification(this);
  if (statusBar_) statusBar_->RemoveFreeNotification(this);
  ListenToEngine(false);
  engine_.reset();
  if (busy_ && Screen()) Screen()->SetCursor(savedCursor_);
}

// ---- links ---------------------------------------------------------------------------------------

TppScreenDevice* TppCustomSearchPreview::ViewerDevice() const {
  return viewer_ ? viewer_->GetScreenDevice() : nullptr;
}

void TppCustomSearchPreview::ListenToViewer(bool aListen) {
  if (!viewer_) return;
  if (aListen) {
    viewer_->GetEventCommunicator()->AddEventNotify(this);
    // The device is remembered because the viewer may have another one by the time listening ends;
    // the removal must go to the device that was registered with.
    viewerDevice_ = viewer_->GetScreenDevice();
    if (viewerDevice_) viewerDevice_->AddEventNotify(this);
  } else {
    viewer_->GetEventCommunicator()->RemoveEventNotify(this);
    if (viewerDevice_) viewerDevice_->RemoveEventNotify(this);
    viewerDevice_ = nullptr;
  }
}

void TppCustomSearchPreview::ListenToEngine(bool aListen) {
  if (!engine_) return;
  if (aListen) {
    engine_->AddEventNotify(this);
    engine_->GetOffScreenDevice()->AddEventNotify(this);
  } else {
    engine_->RemoveEventNotify(this);
    engine_->GetOffScreenDevice()->RemoveEventNotify(this);
  }
}

void TppCustomSearchPreview::SetViewer(TppViewer* aViewer) {
  if (aViewer == viewer_) return;
  // Listening ends before viewer_ is overwritten, since ListenToViewer acts on the current viewer;
  // done later, the old viewer would keep notifying this controller.
  ListenToViewer(false);
  if (viewer_) viewer_->RemoveFreeNotification(this);
  viewer_ = aViewer;
  if (!viewer_) return;
  viewer_->FreeNotification(this);
  ListenToViewer(true);
}

void TppCustomSearchPreview::AssignStatusBar(TStatusBar* aStatusBar) {
  if (statusBar_) statusBar_->RemoveFreeNotification(this);
  statusBar_ = aStatusBar;
  if (statusBar_) statusBar_->FreeNotification(this);
}

void TppCustomSearchPreview::AssignSettings(TppTextSearchSettings* aSettings) {
  // Null leaves the present settings unchanged.
  if (aSettings) settings_->Assign(aSettings);
}

void TppCustomSearchPreview::Notification(TComponent* aComponent, TOperation aOperation) {
  TppSearchPreviewBase::Notification(aComponent, aOperation);
  if (aOperation != opRemove) return;
  // The viewer, the panel and the status bar belong to the preview window;
  // when one goes first it is only forgotten.
  // (The engine hears of the viewer's end through the viewer's event
  // communicator itself.)
  if (aComponent == viewer_) {
    viewer_ = nullptr;
    viewerDevice_ = nullptr;
  }
  if (aComponent == panel_) panel_ = nullptr;
  if (aComponent == statusBar_) statusBar_ = nullptr;
}

void TppCustomSearchPreview::Notify(TppCommunicator* aCommunicator, TppNotifyOperation aOperation) {
  TppSearchPreviewBase::Notify(aCommunicator, aOperation);
  // The device can go before its viewer does. Forgetting it keeps ListenToViewer from calling a
  // destroyed device, and BeforePreview then sees the mismatch and listens to the viewer's current
  // one.
  if (aOperation == noRemove && aCommunicator && aCommunicator == viewerDevice_) viewerDevice_ = nullptr;
}

// ---- session and state ---------------------------------------------------------------------------

void TppCustomSearchPreview::SetSearchState(unsigned char aBit, bool aOn) {
  // Changes one bit and keeps the others: from state 5 (searching and active), turning searching
  // (1) off leaves 4. The casts are there because the bit operators work on int.
  state_ = aOn ? static_cast<unsigned char>(state_ | aBit) : static_cast<unsigned char>(state_ & ~aBit);
}

void TppCustomSearchPreview::BeginSearchSession() {
  // A running session keeps its cancelled bit. After a cancel the active bit is off, so the next
  // action gets past this line and clears the cancelled bit.
  if (HasResults()) return;
  SetSearchState(kSearchActive, true);
  SetSearchState(kCancelled, false);
  if (panel_) panel_->SetColor(clBtnFace);
}

void TppCustomSearchPreview::EndSearchSession() { SetSearchState(kSearchActive, false); }

// Drops the search but not the settings or the options-changed flag. Since both the active and the
// cancelled bits go, HasResults and IsCancelled are false afterwards.
void TppCustomSearchPreview::ClearSearchState() {
  SetSearchState(kSearching, false);
  SetSearchState(kCancelled, false);
  EndSearchSession();
  currentOccurrenceNo_ = -1;
  searchString_.clear();
  startPageNo_ = 1;
  reSearchDue_ = false;
  if (engine_) engine_->Reset();
}

void TppCustomSearchPreview::ClearSearch() {
  UpdateStatus();
  // The state is cleared before the redraw because drawing can come back through PageDrawn, which
  // looks at the engine's hits.
  ClearSearchState();
  RedrawPage();
}

void TppCustomSearchPreview::HandleSearchError(const Exception& aError) {
  Application()->HandleException(aError);
  DoSearchAction(saCancel);
  // Needed when an action fails at depth 1: FinishAction has already taken the hourglass off, but
  // the cancel above runs at depth 2, puts it on again and leaves it to the outer action. At a
  // greater depth the outer action still takes it off.
  if (actionDepth_ <= 1) SetBusy(false);
}

void TppCustomSearchPreview::SetBusy(bool aBusy) {
  // Without this check a second call with True would save the hourglass itself as the cursor to
  // return to.
  if (aBusy == busy_) return;
  busy_ = aBusy;
  TScreen* screen = Screen();
  if (!screen) return;
  if (aBusy) {
    savedCursor_ = screen->GetCursor();
    screen->SetCursor(crHourGlass);
  } else {
    screen->SetCursor(savedCursor_);
  }
}

void TppCustomSearchPreview::ProcessMessages() { Application()->ProcessMessages(); }

// ---- toolbar -------------------------------------------------------------------------------------

void TppCustomSearchPreview::CreateControls(TWinControl* aPanel) {
  if (panel_) panel_->RemoveFreeNotification(this);
  panel_ = aPanel;
  if (!panel_) return;
  panel_->FreeNotification(this);
  panel_->SetVisible(toolbarVisible_);
}

void TppCustomSearchPreview::ApplyToolbarVisibility() {
  if (panel_) panel_->SetVisible(toolbarVisible_);
  // Sent even when there is no panel, so listeners learn of the flag either way.
  SendEventNotify(this, evSearchToolbarShow, nullptr);
}

void TppCustomSearchPreview::ShowToolbar() {
  ClearSearchState();
  toolbarVisible_ = true;
  // Undoes the disabling of the panel itself that BeforeAction does on paCancel.
  if (panel_) panel_->SetEnabled(true);
}

void TppCustomSearchPreview::ToggleToolbar() {
  {
    // The window is laid out once, whatever happens in between.
    TWinControl* locked = viewer_ ? viewer_->GetParent() : nullptr;
    TppViewer* suppressed = viewer_;
    if (locked) locked->LockUpdates();
    if (suppressed) suppressed->SetPaintingSuppressed(true);
    // The event sent by ApplyToolbarVisibility runs other code, which may replace or remove the
    // viewer. The remembered pointers are therefore used only if they still match the current
    // ones. Painting is allowed again before the parent's updates are unlocked.
    const auto resume = ScopeExit([this, locked, suppressed] {
      if (suppressed && suppressed == viewer_) suppressed->SetPaintingSuppressed(false);
      if (locked && locked == (viewer_ ? viewer_->GetParent() : nullptr)) locked->UnlockUpdates();
    });
    toolbarVisible_ = !toolbarVisible_;
    // Kept in the settings too, because BeforePreview takes the toolbar flag from there.
    settings_->SetVisible(toolbarVisible_);
    ApplyToolbarVisibility();
  }
  if (toolbarVisible_) {
    ClearSearchState();
  } else {
    // Hiding the toolbar during an active session cancels it, which leaves the cancelled bit set;
    // without a session the state is simply cleared.
    if (HasResults()) CancelSearchAction();
    else ClearSearchState();
    RedrawPage();
  }
  UpdateStatus();
  SendEventNotify(this, evSearchToggle, nullptr);
}

void TppCustomSearchPreview::CancelSilently() {
  // Restores the earlier value rather than False, so a call made while the event is already
  // suppressed does not switch it back on.
  const auto restore = RestoreOnExit(suppressToggleEvent_);
  suppressToggleEvent_ = true;
  DoSearchAction(saCancel);
}

// ---- status ----------------------------------------------------------------------------------------

void TppCustomSearchPreview::UpdateStatus() {
  // The tests run left to right: the panel count is checked before panel 0 is touched. A bar in
  // simple mode or without panels keeps its text.
  if (!statusBar_ || statusBar_->GetSimplePanel() || statusBar_->GetPanels()->Count() == 0 || !viewer_) return;
  TppPage* page = viewer_->CurrentPage();
  if (!page) return;
  TppScreenDevice* device = ViewerDevice();
  const bool complete = device && device->GetPublisher() && device->GetPublisher()->GetReportCompleted();
  statusBar_->GetPanels()->Items(0)->SetText(complete ? page->GetPageNoDesc() : page->GetPageCaption());
}

// A bar with one panel gets a second one; a bar with none gets none and is left as it is.
void TppCustomSearchPreview::StatusChange() {
  if (!statusBar_) return;
  if (statusBar_->GetSimplePanel())
    throw ESearchError(
        "TppCustomSearchPreview.StatusChange: Must have a non SimplePanel status bar to support text search.");
  TStatusPanels* panels = statusBar_->GetPanels();
  if (panels->Count() == 1) panels->Add();
  if (panels->Count() > 0) {
    panels->Items(0)->SetWidth(kStatusPanelWidth);
    panels->Items(0)->SetAlignment(taLeftJustify);
  }
}

// ---- preview life --------------------------------------------------------------------------------

void TppCustomSearchPreview::CreateSearchEngine() {
  TClass engineClass = TppTextSearchEngineRegistry::GetEngineClass(EngineDescription());
  // An unknown description falls back to the full search; only when that is not registered either
  // does the preview fail.
  if (!engineClass) engineClass = TppTextSearchEngineRegistry::GetEngineClass(kFullSearch);
  if (!engineClass)
    throw ESearchError("TppCustomSearchPreview.CreateSearchEngine: Text search engine not found in registry: " +
                       EngineDescription());
  // An engine of the same class is kept from one preview to the next, so the listeners are not
  // registered twice.
  if (engine_ && engineClass == engineClass_) return;
  // The old engine must still exist here, because listening is ended on it and on its off-screen
  // device.
  ListenToEngine(false);
  engine_.reset();
  engineClass_ = nullptr;
  engine_.reset(ppCreateAs<TppTextSearchCustomEngine>(engineClass, nullptr));
  if (!engine_)
    throw ESearchError("TppCustomSearchPreview.CreateSearchEngine: Text search engine not found in registry: " +
                       EngineDescription());
  engineClass_ = engineClass;
  ListenToEngine(true);
}

void TppCustomSearchPreview::BeforePreview() {
  // The three checks come before the parent is locked, so a failed precondition leaves no lock
  // behind.
  if (!viewer_) throw ESearchError("TppCustomSearchPreview.BeforePreview: Must assign viewer first.");
  if (!viewer_->GetScreenDevice()) throw ESearchError("TppCustomSearchPreview.BeforePreview: Screen device is nil.");
  if (!statusBar_) throw ESearchError("TppCustomSearchPreview.BeforePreview: Must assign status bar first.");
  TWinControl* locked = viewer_->GetParent();
  if (locked) locked->LockUpdates();
  // Also runs when CreateSearchEngine raises. The parent is unlocked only if it is still the
  // viewer's parent.
  const auto unlock = ScopeExit([this, locked] {
    if (locked && viewer_ && locked == viewer_->GetParent()) locked->UnlockUpdates();
  });
  // The viewer may have changed its screen device since SetViewer; without listening afresh, the
  // page-draw events of the new device would not arrive.
  if (viewerDevice_ != viewer_->GetScreenDevice()) {
    ListenToViewer(false);
    ListenToViewer(true);
  }
  CreateSearchEngine();
  SetSearchState(kCancelled, false);
  optionsChanged_ = false;
  // Only notes the wish; the search itself starts in PageDrawn, once a page is on the screen.
  searchOnOpenPending_ = settings_->GetSearchOnPreview();
  // Both settings are required: a toolbar that is visible but not enabled stays hidden.
  toolbarVisible_ = settings_->GetEnabled() && settings_->GetVisible();
  ApplyToolbarVisibility();
  if (!toolbarVisible_) {
    if (HasResults()) CancelSearchAction();
    else ClearSearchState();
  }
  UpdateStatus();
}

// Unlike ClearSearchState, this leaves the active and cancelled bits alone and ends no session;
// BeforePreview clears the cancelled bit itself.
void TppCustomSearchPreview::AfterPreview() {
  SetSearchState(kSearching, false);
  optionsChanged_ = false;
  currentOccurrenceNo_ = -1;
  searchString_.clear();
  startPageNo_ = 1;
  reSearchDue_ = false;
  if (engine_) engine_->Reset();
}

// ---- the preview's actions -----------------------------------------------------------------------

void TppCustomSearchPreview::BeforeAction(Integer aAction) {
  // Refuses search actions other than cancel until AfterAction raises the counter again. The two
  // calls must come in pairs, or the counter never returns to 0 and finds stay ignored.
  --actionCount_;
  // HasResults tells that a session is active, not that something was found.
  if (HasResults()) {
    switch (aAction) {
      case paAutoSearch:
      case paCancel:
      case paClose:
        DoSearchAction(saCancel);
        if (aAction == paCancel) {
          if (panel_) {
            panel_->SetEnabled(false);
            for (Integer i = 0; i < panel_->ControlCount(); ++i) panel_->Controls(i)->SetEnabled(false);
          }
          UpdateStatus();
        }
        break;
      case paFirstPage:
      case paPriorPage:
      // Leaving the page by these actions makes the next find a new search instead of a return to
      // the first hit.
      case paNextPage: reSearchDue_ = true; break;
      case paLastPage:
        reSearchDue_ = true;
        // IsSearching holds only while FindText is running, so this branch is taken when the
        // preview action arrives in the middle of a find.
        if (IsSearching()) SearchToEnd();
        break;
      default: break;
    }
  } else if (IsCancelled()) {
    // No session is active but the last one was cancelled: this preview action ends the cancelled
    // state.
    state_ = 0;
  }
}

void TppCustomSearchPreview::AfterAction(Integer /*aAction*/) { ++actionCount_; }

void TppCustomSearchPreview::SearchToEnd() {
  if (!engine_ || !viewer_) return;
  // Goes on only from the edge of what was searched: with page 3 shown and pages up to 10 searched
  // there is nothing to do here.
  if (viewer_->AbsolutePageNo() < engine_->GetHighestPageNoSearched()) return;
  engine_->ClearHighlights();
  engine_->NavigateForward(searchString_, false);
  if (IsCancelled() || engine_->GetCancelled()) {
    // A cancel during the search also stops the report being generated for the viewer.
    if (TppScreenDevice* device = ViewerDevice()) device->CancelReport();
    UpdateStatus();
  } else if (currentOccurrenceNo_ >= 0 && currentOccurrenceNo_ < engine_->FoundCount()) {
    engine_->SetCurrentOccurrenceNo(currentOccurrenceNo_);
  }
}

void TppCustomSearchPreview::PageNoChanging(Integer aNewPageNo) {
  if (!HasResults() || !engine_ || !viewer_) return;
  reSearchDue_ = true;
  const Integer highest = engine_->GetHighestPageNoSearched();
  const Integer shown = viewer_->AbsolutePageNo();
  // Nothing is searched ahead when the page shown lies before the highest page searched, or when
  // the new page has been searched already. With 3 shown, 3 the highest and 7 requested, the loop
  // takes pages 4, 5 and 6.
  if (shown < highest || highest >= aNewPageNo) return;
  engine_->ClearHighlights();
  // The pages between the page shown and the new one are searched once
  // each; the new page itself is searched when it is drawn.
  for (Integer pageNo = shown + 1; pageNo < aNewPageNo; ++pageNo) {
    if (IsCancelled() || engine_->GetCancelled()) break;
    // The highest page searched can grow during the loop; pages it has passed are not searched
    // twice, which would risk counting their hits again.
    if (pageNo <= engine_->GetHighestPageNoSearched()) continue;
    engine_->RequestPage(pageNo);
    TppPage* page = engine_->GetCurrentPage();
    // The request may end without delivering this page, for instance when the report is shorter;
    // the loop stops rather than search a different page.
    if (!page || page->GetAbsolutePageNo() != pageNo) break;
    const bool last = page->GetLastPage();
    engine_->Search(page, searchString_);
    if (last) break;
    // Lets a click on cancel through between two pages; the test at the top of the loop then sees
    // it.
    ProcessMessages();
    if (!engine_) return;
  }
  if (currentOccurrenceNo_ >= 0 && currentOccurrenceNo_ < engine_->FoundCount())
    engine_->SetCurrentOccurrenceNo(currentOccurrenceNo_);
}

// ---- search actions ------------------------------------------------------------------------------

void TppCustomSearchPreview::DoSearchAction(Integer aAction) {
  const bool cancel = aAction == saCancel;
  // An ignored action leaves no trace: no session, no hourglass and no event.
  if (!cancel && actionCount_ != 0) return;
  // During a find the counter stands at -1, so a click on next is dropped, while a cancel enters
  // at depth 2 without touching the counter. FinishAction raises it again.
  if (!cancel) --actionCount_;
  ++actionDepth_;
  // Runs after the catch blocks below, so HandleSearchError still sees this action counted in the
  // depth.
  const auto unwind = ScopeExit([this] { --actionDepth_; });
  if (engine_) {
    try {
      BeginSearchSession();
      SetBusy(true);
      try {
        RunAction(aAction);
      } catch (...) {
        // The counter and the hourglass are settled before the error is handled. Exceptions other
        // than ESearchError get the same treatment, then pass on to the caller.
        FinishAction(aAction);
        throw;
      }
      FinishAction(aAction);
    } catch (const ESearchError& e) {
      // A cancel that fails is only shown: handling it would cancel again.
      if (cancel) Application()->HandleException(e);
      else HandleSearchError(e);
    }
  } else if (!cancel) {
    // Without an engine FinishAction does not run, so the counter is raised here instead.
    ++actionCount_;
  }
  if (!suppressToggleEvent_) SendEventNotify(this, evSearchToggle, nullptr);
}

void TppCustomSearchPreview::FinishAction(Integer aAction) {
  const bool cancel = aAction == saCancel;
  // A scope exit, so the counter comes back even if clearing or redrawing below raises.
  const auto done = ScopeExit([this, cancel] {
    if (!cancel) ++actionCount_;
    // A cancel inside a running action leaves the hourglass to that action.
    if (actionDepth_ <= 1) SetBusy(false);
  });
  if (!cancel && IsCancelled()) {
    // The results go; the status keeps saying that the search was
    // cancelled until the next find, toggle or preview action.
    ClearSearch();
    // ClearSearch has just cleared this bit along with the rest of the state, so it is set again.
    SetSearchState(kCancelled, true);
    UpdateStatus();
  }
  UpdateStatus();
}

void TppCustomSearchPreview::RunAction(Integer aAction) {
  switch (aAction) {
    case saFind: FindText(); break;
    case saFirst: FindFirst(); break;
    case saNext: FindNext(); break;
    case saPrior: FindPrior(); break;
    case saLast: FindLast(); break;
    case saCancel: CancelSearchAction(); break;
    case saClear: ClearSearch(); break;
    default: break;
  }
}

// Decides between a new search and a return to the first hit. An earlier search counts only if it
// found something, nothing has changed since, and it covered all pages whenever the engine is to
// search to the last page.
bool TppCustomSearchPreview::NeedsNewSearch() {
  if (optionsChanged_ || reSearchDue_ || searchOnOpenPending_) return true;
  if (!engine_ || engine_->FoundCount() == 0) return true;
  return !engine_->GetAllPagesSearched() && engine_->GetSearchToLastPage();
}

void TppCustomSearchPreview::FindText() {
  if (!engine_ || !viewer_) return;
  bool found = false;
  if (NeedsNewSearch()) {
    SetSearchState(kSearching, true);
    const auto searched = ScopeExit([this] { SetSearchState(kSearching, false); });
    // Must come first: it fills the settings and the search string that the engine is given below.
    ReadOptions();
    engine_->Reset();
    reSearchDue_ = false;
    engine_->SetTextSearchSettings(settings_.get());
    engine_->SetViewer(viewer_);
    currentOccurrenceNo_ = -1;
    startPageNo_ = settings_->GetSearchFromCurrentPage() ? viewer_->AbsolutePageNo() : 1;
    engine_->SetStartPageNo(startPageNo_);
    {
      // The search may cause pages to be drawn; with the reaction off, PageDrawn does not search
      // or highlight them meanwhile.
      THighlightingOff off(highlightCount_);
      UpdateStatus();
      found = engine_->Search(searchString_);
      // Cleared only after the search has returned, so one that raises leaves the flag set and the
      // next find searches anew.
      optionsChanged_ = false;
    }
  } else if (engine_->FoundCount() > 0) {
    FindFirst();
  }
  if (IsCancelled()) return;
  if (found && autoNavigate_) FindFirst();
  // found also stays False on the way back to the first hit of an earlier search, so this redraw
  // runs then too. With the reaction off, it neither removes highlights nor searches.
  if (!found) {
    THighlightingOff off(highlightCount_);
    RedrawPage();
  }
}

void TppCustomSearchPreview::FindFirst() {
  if (IsCancelled() || !engine_) return;
  engine_->FindFirst();
  ProcessMessages();
  // Pending input may have cancelled the search, so the state is tested again after each
  // ProcessMessages before the viewer is moved or the page marked.
  if (IsCancelled() || !engine_) return;
  ShowOccurrencePage(engine_->CurrentPageNo());
  ProcessMessages();
  if (IsCancelled() || !engine_) return;
  HighlightPage();
  currentOccurrenceNo_ = 0;
}

void TppCustomSearchPreview::FindPrior() {
  // Stops both at the first hit (0) and when no hit has been chosen (-1).
  if (IsCancelled() || !engine_ || currentOccurrenceNo_ <= 0) return;
  engine_->FindPrior();
  ShowOccurrencePage(engine_->CurrentPageNo());
  HighlightPage();
  --currentOccurrenceNo_;
}

void TppCustomSearchPreview::FindNext() {
  if (!engine_) return;
  // Hits are numbered from 0: with 3 found and number 2 current, 3 equals 2 + 1. With none found
  // and -1 current, 0 equals 0, so an empty result also counts as the end, and the search forward
  // needs its own test for hits.
  auto atLastHit = [this] { return engine_->FoundCount() == currentOccurrenceNo_ + 1; };
  if (engine_->FoundCount() > 0 && atLastHit() && !engine_->GetAllPagesSearched()) {
    engine_->NavigateForward(searchString_, true);
    ProcessMessages();
  }
  // If the search forward raised the count from 3 to 4, number 2 is no longer the last and the
  // move goes ahead; if it found nothing more, the current hit stays. The engine is tested before
  // the lambda, which uses it.
  if (IsCancelled() || !engine_ || atLastHit()) return;
  engine_->FindNext();
  ShowOccurrencePage(engine_->CurrentPageNo());
  HighlightPage();
  ++currentOccurrenceNo_;
}

void TppCustomSearchPreview::FindLast() {
  if (!engine_) return;
  // The last hit is known only once every page has been searched, so the rest of the report is
  // searched first.
  if (!engine_->GetAllPagesSearched()) {
    engine_->NavigateForward(searchString_, false);
    ProcessMessages();
  }
  if (IsCancelled() || !engine_) return;
  engine_->FindLast();
  ShowOccurrencePage(engine_->CurrentPageNo());
  HighlightPage();
  // Gives -1, no hit, when nothing was found.
  currentOccurrenceNo_ = engine_->FoundCount() - 1;
}

void TppCustomSearchPreview::CancelSearchAction() {
  // Set first, so that a Find method or page loop interrupted by this cancel stops at its next
  // IsCancelled test. The search string stays; when another action was running, its FinishAction
  // clears it.
  SetSearchState(kCancelled, true);
  EndSearchSession();
  if (engine_) engine_->CancelSearch();
  UpdateStatus();
  RedrawPage();
}

bool TppCustomSearchPreview::ShowOccurrencePage(Integer aPageNo) {
  THighlightingOff off(highlightCount_);
  if (aPageNo == -1 || IsCancelled() || !viewer_ || aPageNo == viewer_->AbsolutePageNo()) return false;
  // The draw caused by GotoPage passes with the reaction off, so the old highlights are not
  // removed by the draw event and must go here.
  if (engine_) engine_->ClearHighlights();
  viewer_->GotoPage(aPageNo);
  return true;
}

void TppCustomSearchPreview::HighlightPage() {
  if (!engine_ || !viewer_ || engine_->FoundCount() == 0) return;
  // Keeps the redraw at the end from coming back into PageDrawn and highlighting again.
  THighlightingOff off(highlightCount_);
  engine_->ClearHighlights();
  try {
    engine_->HighlightCurrentDrawCommand(viewer_->CurrentPage());
  } catch (const ESearchEngineError& e) {
    throw ESearchPreviewError("TppCustomSearchPreview.HighlightPage: Cannot highlight page.\r\n" + e.Message());
  }
  // PageDrawn compares with this number to know, on a later redraw such as a zoom, that the page
  // carries the current hit.
  lastHighlightedPage_ = viewer_->AbsolutePageNo();
  if (!IsCancelled()) RedrawPage();
}

void TppCustomSearchPreview::RedrawPage() {
  TppScreenDevice* device = ViewerDevice();
  // ViewerDevice gives null without a viewer, so this test covers the use of viewer_ below as
  // well.
  if (!device) return;
  device->RenderPage();
  viewer_->PaintPage();
}

// ---- the page drawn ------------------------------------------------------------------------------

void TppCustomSearchPreview::EventNotify(TppCommunicator* aCommunicator, Integer aEventID, TraParamList* aParams) {
  TppSearchPreviewBase::EventNotify(aCommunicator, aEventID, aParams);
  if (!aCommunicator) return;
  if (aCommunicator == viewerDevice_) {
    if (aEventID == evBeforeScreenPageDraw) {
      // Skipped while the controller draws the page itself, or the highlights it has just set
      // would be taken off before they are seen.
      if (HighlightingEnabled() && engine_) engine_->ClearHighlights();
    } else if (aEventID == evAfterScreenPageDraw) {
      try {
        PageDrawn();
      } catch (const ESearchError& e) {
        HandleSearchError(e);
      }
    }
  } else if (viewer_ && aCommunicator == viewer_->GetEventCommunicator()) {
    if (aEventID == evViewerReset) ClearSearchState();
  } else if (engine_ && aCommunicator == engine_->GetOffScreenDevice()) {
    if (aEventID != evDeviceReceivePage || !aParams || !statusBar_ || statusBar_->GetSimplePanel() ||
        statusBar_->GetPanels()->Count() == 0)
      return;
    const TraValue value = aParams->FetchParamValue("Page");
    // The parameter may hold another type or another object; without a page the status text stays
    // as it is.
    TObject* const* object = std::get_if<TObject*>(&value);
    auto* page = object ? dynamic_cast<TppPage*>(*object) : nullptr;
    if (!page) return;
    statusBar_->GetPanels()->Items(0)->SetText(
        ppLoadStrFormat(kStrCalculatingPage, {std::to_string(page->GetAbsolutePageNo()), page->GetDocumentName()}));
  } else if (engine_ && aCommunicator == engine_.get()) {
    if (aEventID == evTextSearchProgress) StatusChange();
  }
}

void TppCustomSearchPreview::PageDrawn() {
  if (!viewer_ || viewer_->AbsolutePageNo() == 0) return;
  if (searchOnOpenPending_) {
    // Cleared before the search starts, because the search moves and redraws pages and would
    // otherwise start itself again from here.
    searchOnOpenPending_ = false;
    const auto restore = RestoreOnExit(autoNavigate_);
    // Keeps FindText from jumping to the first hit; SearchOnOpen goes there itself after ending
    // the device's job.
    autoNavigate_ = false;
    SearchOnOpen();
    return;
  }
  if (!HighlightingEnabled() || !engine_) return;
  THighlightingOff off(highlightCount_);
  // The page is drawn inside whatever changed it, often the toolbar's input
  // loop (a zoom typed into its box, a button pressed): the page's hits are
  // found and highlighted without letting pending input run, which is that
  // loop's own. Taken here, the release of the click on the zoom box would
  // never start its editing, and the keys typed next would go astray.
  const TppTextSearchCustomEngine::TInputHold hold(*engine_);
  if (engine_->FoundCount() > 0) {
    TppPage* page = viewer_->CurrentPage();
    const Integer pageNo = viewer_->AbsolutePageNo();
    bool show;
    if (settings_->GetShowAll()) {
      show = ShowAllPage(pageNo);
    } else {
      // Without the show-all setting only the page of the current hit is marked. Another page is
      // still searched when it lies beyond the pages covered, so its hits join the count.
      show = pageNo == lastHighlightedPage_;
      SearchShownPage(page);
    }
    if (show && page && page->DrawCommandCount() > 0) {
      engine_->HighlightCurrentDrawCommand(page);
      StatusChange();
      // The page had already been drawn when this event came, so the highlights need a second draw
      // to appear; the guard above keeps that draw from leading back here.
      RedrawPage();
      lastHighlightedPage_ = pageNo;
    }
  }
  UpdateStatus();
}

bool TppCustomSearchPreview::SearchShownPage(TppPage* aPage) {
  // With pages up to 6 searched, page 5 returns True at once and page 7 is searched. A null page
  // also gives True, so the caller tests the page itself. The engine must exist.
  if (!aPage || aPage->GetAbsolutePageNo() <= engine_->GetHighestPageNoSearched()) return true;
  return engine_->Search(aPage, searchString_);
}

bool TppCustomSearchPreview::ShowAllPage(Integer aPageNo) {
  if (aPageNo == lastHighlightedPage_) return true;
  // Pages before the starting page were not part of the search, so they get no highlights.
  if (settings_->GetSearchFromCurrentPage() && aPageNo < startPageNo_) return false;
  const bool searched = SearchShownPage(viewer_->CurrentPage());
  if (searched && engine_->FoundCount() > 0) engine_->GotoPage(aPageNo);
  return searched && engine_->FoundCount() > 0;
}

void TppCustomSearchPreview::SearchOnOpen() {
  if (!engine_ || !viewer_) return;
  engine_->SetSearchToLastPage(true);
  // This find is ignored if another action is running; what follows therefore relies on the
  // engine's count, not on the find having run.
  DoSearchAction(saFind);
  if (engine_ && engine_->FoundCount() > 0 && !IsCancelled()) {
    // Moving to the first hit draws pages, which must not set off the reaction while this method
    // places the highlight itself.
    THighlightingOff off(highlightCount_);
    engine_->ClearHighlights();
    engine_->FindFirst();
    TppScreenDevice* device = ViewerDevice();
    if (device && device->GetPublisher()) device->EndJob();
    ShowOccurrencePage(engine_->CurrentPageNo());
    engine_->HighlightCurrentDrawCommand(viewer_->CurrentPage());
    lastHighlightedPage_ = viewer_->AbsolutePageNo();
    currentOccurrenceNo_ = 0;
  }
  UpdateStatus();
}
