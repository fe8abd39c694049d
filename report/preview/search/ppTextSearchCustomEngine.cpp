/*
 * Runs a text search over the pages of the report a viewer shows, using a hidden screen device
 * that stands in for the viewer's on the publisher. SearchPages picks between walking the cached
 * pages and requesting pages one at a time; each page goes to the virtual Search, and hits become
 * highlight commands held in one list. Device events deliver requested pages, and removal notices
 * clear pointers to objects that go away. Input may run between pages, so the walks share stop
 * flags, read through Stopped(), that a cancel, a reset or a vanished page sets. Device switches
 * nest through a counter and must be balanced. A registry at the end finds engine classes by
 * description.
 */
#include "report/preview/search/ppTextSearchCustomEngine.h"

#include <algorithm>
#include <utility>

#include "platform/graphics/Bitmaps.h"
#include "report/generation/core/ppCustomEngine.h"
#include "report/generation/core/ppCustomReport.h"
#include "report/model/ppUserInterface.h"
#include "report/model/scripting/ppRTTIMembers.h"
#include "report/output/producer/ppProd.h"
#include "report/output/devices/ppPublisher.h"
#include "report/output/pages/ppDrawCommand.h"
#include "report/output/pages/ppPage.h"
#include "report/preview/viewer/ppScreenDevice.h"
#include "report/preview/viewer/ppViewer.h"
#include "report/preview/search/ppTextSearchDrawCommandHighlighter.h"
#include "report/preview/search/ppTextSearchErrors.h"
#include "report/preview/search/ppTextSearchOccurrence.h"

FOLIAN_IMPLEMENT_CLASS(TppTextSearchCustomEngine, TppCommunicator, nullptr)

namespace {

// The engine's off-screen device draws nothing: nobody sees its pages, and
// the search reads their commands, not a picture of them. It keeps a copy
// of the page it asked for only when the publisher keeps none. It is a
// screen device all the same, so that it and the viewer's take turns on the
// publisher.
class TOffScreenDevice : public TppScreenDevice {
 public:
  using TppScreenDevice::TppScreenDevice;

  void ReceivePage(TppPage* aPage) override {
    // Calls the raster base directly, so whatever TppScreenDevice does on receipt is skipped. The
    // copy made below is what RequestPage falls back on when the publisher has no cached page to
    // offer.
    TppRasterDevice::ReceivePage(aPage);
    if (GetPageIsRequested() && !GetPageIsPreliminary() && !(GetPublisher() && GetPublisher()->GetCachePages()))
      GetPage()->Assign(aPage);
  }
};

// The publisher's cached copy of page aPageNo; nullptr when it has none.
TppPage* CachedPage(const TppPublisher* aPublisher, Integer aPageNo) {
  if (!aPublisher || !aPublisher->GetCachePages()) return nullptr;
  // Page 7 is first tried at index 6, and its own number is checked because the cache need not
  // start at page 1. Only when that fails are all entries scanned.
  const Integer count = aPublisher->GetCachedPageCount();
  // The cache is in page order and mostly holds the pages from 1 on.
  if (aPageNo >= 1 && aPageNo <= count && aPublisher->GetCachedPage(aPageNo - 1)->GetAbsolutePageNo() == aPageNo)
    return aPublisher->GetCachedPage(aPageNo - 1);
  for (Integer i = 0; i < count; ++i)
    if (aPublisher->GetCachedPage(i)->GetAbsolutePageNo() == aPageNo) return aPublisher->GetCachedPage(i);
  return nullptr;
}

}  // namespace

TppTextSearchCustomEngine::TppTextSearchCustomEngine(TComponent* aOwner)
    : TppCommunicator(aOwner), offScreenDevice_(std::make_unique<TOffScreenDevice>(nullptr)) {
  SetEventSet(TppEventSet{evBeforeScreenPageDraw, evAfterScreenPageDraw, evDeviceReceivePage, evPagePublished});
  offScreenDevice_->AddEventNotify(this);
}

TppTextSearchCustomEngine::~TppTextSearchCustomEngine() {
  // Set first, so that removal notices arriving during the teardown are ignored by Notify instead
  // of touching half-dismantled state.
  destroying_ = true;
  TppTextSearchCustomEngine::ClearHighlights();
  // The device is unhooked from the engine and from the publisher before it is freed, so neither
  // is left with a link to it.
  offScreenDevice_->RemoveEventNotify(this);
  offScreenDevice_->SetPublisher(nullptr);
  offScreenDevice_.reset();
}

// ---- virtual operations ----------------------------------------------------------------

void TppTextSearchCustomEngine::DoAfterCreateHighlight(TppTextSearchDrawCommandHighlighter*,
                                                       TppDrawCommand* aDrawCommand,
                                                       TppDrawCommand* aHighlightCommand) {
  // A separate highlight command needs nothing here, as DrawHighlights renders it later.
  if (aHighlightCommand || !aDrawCommand) return;
  TppScreenDevice* device = viewer_ ? viewer_->GetScreenDevice() : offScreenDevice_.get();
  // Through the command: a kind that draws itself (rich text) is no
  // standard kind of the device.
  aDrawCommand->Draw(device);
}

void TppTextSearchCustomEngine::ClearHighlights() {
  // The list is emptied into a local one before anything is freed, so code that runs during the
  // frees sees no highlights and cannot reach a command that is half gone.
  std::vector<TppDrawCommand*> highlights;
  highlights.swap(highlights_);
  for (auto it = highlights.rbegin(); it != highlights.rend(); ++it) {
    TppDrawCommand* command = *it;
    // The link goes first, so freeing the command sends no removal notice back here; then the
    // command leaves its page, and only then is it freed.
    RemoveNotify(command);
    command->SetPage(nullptr);
    command->Free();
  }
}

void TppTextSearchCustomEngine::HighlightCurrentDrawCommand(TppPage*) { AssignCanvasScale(); }

void TppTextSearchCustomEngine::Reset() {
  // Raised only inside a walk, where it makes Stopped() true for every nested level until the
  // outermost TWalk ends. Raised while idle, it would stop the next search before its first page.
  // The search string, the start page and the goto page are left as they are.
  if (walkDepth_ > 0) resetMidWalk_ = true;
  canvas_ = nullptr;
  verticalScale_ = 1.0;
  horizontalScale_ = 1.0;
  pageOrigin_ = TPoint{};
  highestPageNoSearched_ = 0;
  ClearHighlights();
}

bool TppTextSearchCustomEngine::Search(const std::string&) {
  // A cancel left from an earlier search would otherwise make Stopped() true from the start.
  cancelled_ = false;
  if (!viewer_)
    throw ESearchEngineError(
        "TppTextSearchCustomEngine.Search: Must assign a non-nil viewer from the device in order to search.");
  offScreenDevice_->GetBitmap()->SetSize(viewer_->GetWidth(), viewer_->GetHeight());
  AssignCanvasScale();
  return true;
}

bool TppTextSearchCustomEngine::Search(TppPage* aPage, const std::string&) {
  AssignCanvasScale();
  // The number only grows: searching page 3 after page 8 leaves it at 8. A null page just
  // refreshes the canvas and scales.
  if (aPage) highestPageNoSearched_ = std::max(highestPageNoSearched_, aPage->GetAbsolutePageNo());
  return true;
}

// ---- viewer and settings ---------------------------------------------------------------------

void TppTextSearchCustomEngine::SetViewer(TppViewer* aViewer) {
  // The old links are dropped before the new viewer is looked at, so when the publisher check
  // below throws, the engine is left with no viewer at all rather than with a mixture of old and
  // new.
  if (viewerCommunicator_) RemoveNotify(viewerCommunicator_);
  if (publisher_) publisher_->RemoveEventNotify(this);
  viewer_ = nullptr;
  viewerCommunicator_ = nullptr;
  publisher_ = nullptr;
  if (!aViewer) return;
  // The publisher is read from the viewer's device, so that device must be attached at this
  // moment. While a TppScreenDeviceSwitch lives, the current viewer's device is detached and
  // setting the same viewer again throws.
  TppPublisher* publisher = aViewer->GetScreenDevice() ? aViewer->GetScreenDevice()->GetPublisher() : nullptr;
  if (!publisher) throw ESearchEngineError("TppTextSearchCustomEngine.SetViewer: Publisher cannot be nil");
  viewer_ = aViewer;
  viewerCommunicator_ = aViewer->GetEventCommunicator();
  AddNotify(viewerCommunicator_);
  publisher_ = publisher;
  publisher_->AddEventNotify(this);
  offScreenDevice_->SetPublisher(nullptr);
  offScreenDevice_->GetBitmap()->SetSize(aViewer->GetWidth(), aViewer->GetHeight());
}

void TppTextSearchCustomEngine::SetTextSearchSettings(TppTextSearchSettings* aSettings) {
  // The walkie-talkie is the communicator through which Notify learns that the settings are going,
  // so the link has to move whenever the settings change.
  if (settings_ && settings_->GetWalkieTalkie()) RemoveNotify(settings_->GetWalkieTalkie());
  settings_ = aSettings;
  if (settings_ && settings_->GetWalkieTalkie()) AddNotify(settings_->GetWalkieTalkie());
}

// Without settings all three options read as false.
bool TppTextSearchCustomEngine::GetCaseSensitive() const { return settings_ && settings_->GetCaseSensitive(); }
bool TppTextSearchCustomEngine::GetShowAll() const { return settings_ && settings_->GetShowAll(); }
bool TppTextSearchCustomEngine::GetWholeWord() const { return settings_ && settings_->GetWholeWord(); }

// ---- highlights ------------------------------------------------------------------------------

TppDrawCommand* TppTextSearchCustomEngine::CreateHighlightDrawCommand(TppDrawCommand* aDrawCommand,
                                                                      TppTextSearchOccurrence* aOccurrence) {
  const std::string className = aDrawCommand ? aDrawCommand->ClassName() : std::string("nil");
  if (!aDrawCommand || !TppTextSearchDrawCommandHighlightRegistry::IsRegistered(aDrawCommand->ClassType()))
    throw ESearchEngineError(
        "TppTextSearchCustomEngine.CreateHighlightDrawCommand: Highlighter class not registered for draw ommand "
        "class " +
        className + ".");
  TppTextSearchDrawCommandHighlighter* highlighter =
      TppTextSearchDrawCommandHighlightRegistry::HighlighterForDrawCommand(aDrawCommand);
  // The options and scales are written before each use. The scales, origin and canvas are those of
  // the last AssignCanvasScale; after a Reset the canvas is null until that has run again.
  highlighter->SetCaseSensitive(GetCaseSensitive());
  highlighter->SetWholeWord(GetWholeWord());
  highlighter->SetVerticalScale(verticalScale_);
  highlighter->SetHorizontalScale(horizontalScale_);
  highlighter->SetPageOrigin(pageOrigin_);
  DoBeforeCreateHighlight(highlighter, aOccurrence, aDrawCommand);
  TppDrawCommand* highlight = nullptr;
  // Only highlighter errors are turned into engine errors, with the command's class added to the
  // text; other exceptions pass through unchanged.
  try {
    highlight = highlighter->CreateHighlight(aDrawCommand, aOccurrence, canvas_, searchString_);
  } catch (const ESearchHighlightError& E) {
    throw ESearchEngineError(
        "TppTextSearchCustomEngine.CreateHighlightDrawCommand: Could not create highlight draw command for " +
        className + "." + "\r\n" + E.Message());
  }
  // The notify link lets Notify drop the command from the list if something else frees it. A null
  // result means there is nothing to keep, and DoAfterCreateHighlight then redraws the original
  // command.
  if (highlight) {
    AddNotify(highlight);
    highlights_.push_back(highlight);
  }
  DoAfterCreateHighlight(highlighter, aDrawCommand, highlight);
  return highlight;
}

void TppTextSearchCustomEngine::DrawHighlights(TppPage* aPage) {
  TppScreenDevice* device = viewer_ ? viewer_->GetScreenDevice() : offScreenDevice_.get();
  // A copy: drawing may not change the list, but a highlight freed with its
  // page leaves it.
  const std::vector<TppDrawCommand*> highlights = highlights_;
  for (TppDrawCommand* highlight : highlights) {
    // The pointer is only compared, never followed, until it is known to be in the live list
    // still.
    if (std::find(highlights_.begin(), highlights_.end(), highlight) == highlights_.end()) continue;
    DoBeforeDrawHighlight(highlight);
    highlight->SetPage(aPage);
    device->RenderCommand(highlight);
  }
}

// ---- page walks ------------------------------------------------------------------------------

bool TppTextSearchCustomEngine::SearchPages() {
  // Held for the whole search, so the nested switches in RequestPage do not hand the publisher
  // back to the viewer between pages.
  const TppScreenDeviceSwitch offScreen(this);
  TppPublisher* publisher = offScreenDevice_->GetPublisher();
  // The switch above attaches the publisher only when there is both a viewer device and a
  // publisher, so this also catches an engine whose viewer has gone.
  if (!publisher)
    throw ESearchEngineError(
        "TppTextSearchEngine.Search: The publisher is nil because the off screen device has been deactivated.");
  // The cache counts as complete only when its last entry is flagged as the report's last page.
  // The Reset is the base version, so an override's own clearing does not run, and the canvas it
  // drops has to be assigned again afterwards.
  if (searchToLastPage_) {
    const Integer cached = publisher->GetCachedPageCount();
    if (cached == 0 || !publisher->GetCachedPage(cached - 1)->GetLastPage()) {
      // Search-on-open: every page is made first, then searched from the
      // cache. The results so far go; the search string stays.
      TppTextSearchCustomEngine::Reset();
      RequestAllPages();
      AssignCanvasScale();
    }
  }
  // Opened only after the Reset above. With this walk already open, that Reset would raise
  // resetMidWalk_ and the search would end before its first page.
  const TWalk walk(this);
  const Integer startPageNo = std::max<Integer>(1, startPageNo_);
  // With start page 3 and five cached pages of a longer report, pages 3 to 5 are searched in the
  // cache; if none has a hit, the start page becomes 6 and the rest is requested. With only two
  // cached pages, requesting begins at 3 straight away.
  if (publisher->GetCachePages() && publisher->GetCachedPageCount() >= startPageNo) {
    gotoPageNo_ = SearchCachedPages(publisher);
    if (gotoPageNo_ == -1 && !allPagesSearched_ && !Stopped() && publisher_) {
      startPageNo_ = publisher->GetCachedPageCount() + 1;
      gotoPageNo_ = SearchRequestedPages();
    }
  } else {
    gotoPageNo_ = SearchRequestedPages();
  }
  // A stopped search reports failure even if a hit was found, and points back at the page on
  // screen, or at -1 when the viewer has gone.
  if (Stopped()) {
    gotoPageNo_ = viewer_ ? viewer_->AbsolutePageNo() : -1;
    return false;
  }
  return gotoPageNo_ != -1;
}

Integer TppTextSearchCustomEngine::SearchCachedPages(TppPublisher* aPublisher) {
  const Integer cached = aPublisher->GetCachedPageCount();
  // Decided once, before the walk. With hits on pages 6 and 9 of a fully cached report, a walk
  // from page 4 searches to the end and returns 6; in an incomplete cache it stops at 6.
  const bool wholeReport = cached > 0 && aPublisher->GetCachedPage(cached - 1)->GetLastPage();
  const TWalk walk(this);
  Integer found = -1;
  for (Integer pageNo = std::max<Integer>(1, startPageNo_); !Stopped(); ++pageNo) {
    // The cache may have changed while input ran.
    if (!publisher_ || pageNo > aPublisher->GetCachedPageCount()) break;
    TppPage* page = aPublisher->GetCachedPage(pageNo - 1);
    // Read before ProcessMessages, because input may free the page and the pointer must not be
    // followed afterwards.
    const bool lastPage = page->GetLastPage();
    const bool hit = Search(page, searchString_);
    if (hit && found == -1) found = pageNo;
    ProcessMessages();
    // A report cached to its end is searched through in one go; otherwise
    // the walk stops at the first page with hits.
    if (lastPage || (hit && !wholeReport)) break;
  }
  // SearchPages reads this flag to know that there are no further pages to request.
  if (wholeReport && !Stopped()) allPagesSearched_ = true;
  return found;
}

Integer TppTextSearchCustomEngine::SearchRequestedPages() {
  // A viewer that shows no page yet gives no result, not an error.
  if (!viewer_ || viewer_->AbsolutePageNo() <= 0) return -1;
  if (searchToLastPage_) StopInternalReportPrinting(viewer_->GetReport());
  const TWalk walk(this);
  Integer found = -1;
  for (Integer pageNo = std::max<Integer>(1, startPageNo_); !Stopped() && viewer_; ++pageNo) {
    TppPage* page = nullptr;
    // The page on screen is taken from the viewer itself, which spares a request.
    if (pageNo == viewer_->AbsolutePageNo()) {
      page = viewer_->CurrentPage();
    } else {
      RequestPage(pageNo);
      // Tested before the null check below, so a cancel during the request ends the walk quietly
      // instead of being reported as a nil page.
      if (Stopped()) break;
      page = currentPage_;
    }
    if (!page)
      throw ESearchEngineError("TppTextSearchCustomEngine.SearchRequestedPages: Requested page is nil.");
    const bool lastPage = page->GetLastPage();
    const bool hit = Search(page, searchString_);
    ProcessMessages();
    if (hit && found == -1) found = pageNo;
    // With searchToLastPage_ set, the walk goes on past hits so that later pages are searched too,
    // yet the result stays the first page that had one.
    if (lastPage || (hit && !searchToLastPage_)) break;
  }
  return found;
}

Integer TppTextSearchCustomEngine::NavigateForward(const std::string& aSearchString, bool aStopAtFirstHit) {
  if (!viewer_)
    throw ESearchEngineError(
        "TppTextSearchCustomEngine.NavigateForward: Cannot request pages when the viewer is nil.");
  const TWalk walk(this);
  // Kept in a local because the viewer may be gone by the time a cancelled walk has to return it.
  // The viewer must be showing a page, as CurrentPage is followed without a check.
  const Integer startPageNo = viewer_->AbsolutePageNo();
  Integer pageNo = startPageNo;
  bool lastPage = viewer_->CurrentPage()->GetLastPage();
  Integer found = 0;
  while (!lastPage && !Stopped() && viewer_ && !(aStopAtFirstHit && found != 0)) {
    RequestPage(pageNo + 1);
    if (Stopped()) break;
    TppPage* page = currentPage_;
    // The report ended before a page said it was the last.
    if (!page) break;
    pageNo = page->GetAbsolutePageNo();
    lastPage = page->GetLastPage();
    // Later hits overwrite earlier ones. From page 3, with hits on 5 and 7, the result is 5 when
    // stopping at the first hit and 7 otherwise.
    if (Search(page, aSearchString)) found = pageNo;
    ProcessMessages();
  }
  if (Stopped()) return startPageNo;
  // At the end the off-screen device holds the page on screen again.
  if (lastPage && !(aStopAtFirstHit && found != 0) && viewer_) RequestPage(viewer_->AbsolutePageNo());
  return found;
}

void TppTextSearchCustomEngine::RequestPage(Integer aPageNo) {
  const TppScreenDeviceSwitch offScreen(this);
  // Both fields are cleared first, because EventNotify fills them while RequestPages runs and a
  // stale value would look like an answer. If only preliminary pages arrive, or none, the page
  // ends up null: SearchRequestedPages throws on that, while NavigateForward takes it as the
  // report's end.
  currentPage_ = nullptr;
  requestedPageArrived_ = false;
  offScreenDevice_->GetPageRequest()->SetPageSetting(psSinglePage);
  offScreenDevice_->GetPageRequest()->SetPageRequested(aPageNo);
  offScreenDevice_->RequestPages();
  // The publisher's cached copy, else the device's own: the page the
  // publisher lent goes on being used by the report.
  if (!requestedPageArrived_)
    currentPage_ = nullptr;
  else if (TppPage* cached = CachedPage(offScreenDevice_->GetPublisher(), aPageNo))
    currentPage_ = cached;
  else
    currentPage_ = offScreenDevice_->GetPage();
}

void TppTextSearchCustomEngine::RequestAllPages() {
  const TppScreenDeviceSwitch offScreen(this);
  // As the search wants every page, a generation already running for the viewer's report is told
  // to stop before the full request goes out.
  if (searchToLastPage_ && viewer_) StopInternalReportPrinting(viewer_->GetReport());
  offScreenDevice_->GetPageRequest()->SetPageSetting(psAll);
  offScreenDevice_->RequestPages();
}

void TppTextSearchCustomEngine::StopInternalReportPrinting(TppProducer* aReport) {
  if (!aReport)
    throw ESearchEngineError(
        "TppTextSearchCustomEngine.StopInternalReportPrinting: Report cannot be nil on the viewer.");
  // Other producers generate nothing of their own.
  auto* report = dynamic_cast<TppCustomReport*>(aReport);
  // Only an engine that is generating is cancelled; an idle one is left untouched.
  if (report && report->GetEngine() && report->GetEngine()->GetGenerating()) report->GetEngine()->SetCancelled(true);
}

// ---- screen devices --------------------------------------------------------------------------

void TppTextSearchCustomEngine::SetScreenDeviceActive(bool aActive) {
  // The counter changes even when there is no device or publisher to switch, so paired calls stay
  // balanced. It goes from 1 to 0 in SearchPages and to -1 in a nested RequestPage; coming back to
  // 0 is still not active, so the off-screen device stays attached until the outer switch ends.
  activationCount_ += aActive ? 1 : -1;
  TppScreenDevice* viewerDevice = viewer_ ? viewer_->GetScreenDevice() : nullptr;
  if (!viewerDevice || !publisher_) return;
  // Detaching shortens the list, hence the walk from the end and the second bounds check, in case
  // one detach removes several entries. Devices that are not screen devices stay attached.
  for (Integer i = publisher_->GetDeviceCount() - 1; i >= 0; --i) {
    if (i >= publisher_->GetDeviceCount()) continue;
    if (auto* device = dynamic_cast<TppScreenDevice*>(publisher_->GetDevice(i))) device->SetPublisher(nullptr);
  }
  if (IsScreenDeviceActive()) {
    offScreenDevice_->SetPublisher(nullptr);
    viewerDevice->SetPublisher(publisher_);
  } else {
    viewerDevice->SetPublisher(nullptr);
    offScreenDevice_->SetPublisher(publisher_);
    AssignCanvasScale();
  }
}

void TppTextSearchCustomEngine::AssignCanvasScale() {
  TppScreenDevice* device = viewer_ ? viewer_->GetScreenDevice() : offScreenDevice_.get();
  // Checked before any field is written, so a failure leaves the earlier canvas and scales in
  // place.
  if (!device->GetCanvas())
    throw ESearchEngineError("TppTextSearchCustomEngine.AssignCanvasScale: Must have a non nil canvas.");
  canvas_ = device->GetCanvas();
  verticalScale_ = device->GetVScale();
  horizontalScale_ = device->GetHScale();
  pageOrigin_ = TPoint{device->GetOffsetX(), device->GetOffsetY()};
}

void TppTextSearchCustomEngine::RefreshCanvas() {
  // After a Reset the canvas stays null. A device that has no canvas at this moment is skipped,
  // where AssignCanvasScale would throw.
  if (!canvas_) return;
  TppScreenDevice* device = viewer_ ? viewer_->GetScreenDevice() : offScreenDevice_.get();
  if (device->GetCanvas()) AssignCanvasScale();
}

void TppTextSearchCustomEngine::CancelSearch() {
  // Set before the publisher check, so a walk under way stops even when this call throws. It stays
  // set until the next Search for a string clears it.
  cancelled_ = true;
  if (!publisher_)
    throw ESearchEngineError(
        "TppTextSearchCustomEngine.CancelSearch: Publisher is nil and cannot cancel the search cleanly.");
  {
    // The inner scope ends the switch before the viewer's report is cancelled, so the viewer's
    // device has had its turn on the publisher restored by then.
    const TppScreenDeviceSwitch offScreen(this);
    publisher_->CancelJobs();
  }
  if (viewer_) viewer_->GetScreenDevice()->CancelReport();
  Reset();
}

void TppTextSearchCustomEngine::ProcessMessages() {
  if (inputHolds_ > 0) return;
  // Running input may have redrawn the viewer, so the canvas and scales held here could be out of
  // date once the pump reports that it ran.
  if (messagePump_.Pump()) RefreshCanvas();
}

// ---- notices ---------------------------------------------------------------------------------

void TppTextSearchCustomEngine::Notify(TppCommunicator* aCommunicator, TppNotifyOperation aOperation) {
  TppCommunicator::Notify(aCommunicator, aOperation);
  // The sender is on its way out, so below it is only compared by address and never used as a
  // viewer, page or command.
  if (aOperation != noRemove || destroying_ || !aCommunicator) return;
  if (settings_ && aCommunicator == settings_->GetWalkieTalkie()) settings_ = nullptr;
  if (aCommunicator == viewerCommunicator_) {
    viewer_ = nullptr;
    viewerCommunicator_ = nullptr;
    publisher_ = nullptr;
  }
  if (aCommunicator == publisher_) publisher_ = nullptr;
  // Losing the watched page makes Stopped() true, which is how the search of that page learns that
  // it must not read it again.
  if (aCommunicator == watchedPage_) {
    watchedPage_ = nullptr;
    pageGone_ = true;
  }
  if (aCommunicator == currentPage_) currentPage_ = nullptr;
  highlights_.erase(std::remove(highlights_.begin(), highlights_.end(), aCommunicator), highlights_.end());
}

void TppTextSearchCustomEngine::EventNotify(TppCommunicator* aCommunicator, Integer aEventID,
                                            TraParamList* aParams) {
  TppCommunicator::EventNotify(aCommunicator, aEventID, aParams);
  if (!aParams || !aCommunicator) return;
  if (aEventID == evPagePublished && aCommunicator == publisher_ && publisher_->GetCachePages()) {
    DoPagePublished(TraParamObject<TppPage>(*aParams, "Page"));
  } else if (aEventID == evDeviceReceivePage && aCommunicator == offScreenDevice_.get()) {
    // This is the page the publisher lends. RequestPage replaces it with a cached or copied page
    // before its callers see it. A preliminary page is recorded here too but does not count as the
    // requested one.
    currentPage_ = TraParamObject<TppPage>(*aParams, "Page");
    if (offScreenDevice_->GetPageIsRequested() && !offScreenDevice_->GetPageIsPreliminary())
      requestedPageArrived_ = true;
  }
}

// ---- walks ---------------------------------------------------------------------------------

TppTextSearchCustomEngine::TWalk::TWalk(TppTextSearchCustomEngine* aEngine, TppPage* aPage)
    : engine_(aEngine), page_(aPage), previous_(aEngine->watchedPage_), previousGone_(aEngine->pageGone_) {
  // Walks without a page count as well, since the depth is what tells Reset that a walk is
  // running.
  ++engine_->walkDepth_;
  if (!page_) return;
  engine_->watchedPage_ = page_;
  engine_->pageGone_ = false;
  // When an outer walk already watches the same page its link is reused, and the destructor
  // likewise leaves that link for the outer walk to remove.
  if (page_ != previous_) engine_->AddNotify(page_);
}

TppTextSearchCustomEngine::TWalk::~TWalk() {
  if (page_) {
    // A page that went has left the links already.
    if (engine_->watchedPage_ == page_ && page_ != previous_) engine_->RemoveNotify(page_);
    engine_->watchedPage_ = previous_;
    engine_->pageGone_ = previousGone_;
  }
  // Going from depth 2 to 1 keeps the reset flag, so the outer walk stops as well; only reaching 0
  // clears it for the next search.
  if (--engine_->walkDepth_ == 0) engine_->resetMidWalk_ = false;
}

// ---- device switch ---------------------------------------------------------------------------

TppScreenDeviceSwitch::TppScreenDeviceSwitch(TppTextSearchCustomEngine* aEngine) : engine_(aEngine) {
  engine_->SetScreenDeviceActive(false);
}

TppScreenDeviceSwitch::~TppScreenDeviceSwitch() {
  try {
    engine_->SetScreenDeviceActive(true);
  } catch (const Exception&) {
    // Nothing may leave a destructor; the counter went back up regardless.
  }
}

// ---- registry --------------------------------------------------------------------------------

namespace {

// One registered engine class, with the description it is looked up by.
struct TEngineEntry {
  TClass engineClass;
  // Empty until known: a class registered by its class object alone is
  // asked on the first look-up (an instance made then, when the windows
  // exist, rather than while the program starts).
  std::string description;
  bool described;
};

std::vector<TEngineEntry>& EngineList() {
  // A local static is built on the first call, so classes can register during program start
  // whatever the order in which source files are initialised.
  static std::vector<TEngineEntry> list;
  return list;
}

void AddEngine(TClass aEngineClass, const std::string& aDescription, bool aDescribed) {
  if (!aEngineClass) throw ESearchError("TppTextSearchEngineRegistry.Register: Cannot register a nil class");
  std::vector<TEngineEntry>& list = EngineList();
  // The first registration wins: registering a class again, even with another description, changes
  // nothing.
  for (const TEngineEntry& entry : list)
    if (entry.engineClass == aEngineClass) return;
  list.push_back({aEngineClass, aDescription, aDescribed});
}

const std::string& DescriptionOf(TEngineEntry& aEntry) {
  if (!aEntry.described) {
    std::unique_ptr<TPersistent> instance(aEntry.engineClass->Create(nullptr));
    if (auto* engine = dynamic_cast<TppTextSearchCustomEngine*>(instance.get()))
      aEntry.description = engine->Description();
    // Set even when the instance is no search engine, so its description stays empty and the class
    // is not instantiated again on each look-up.
    aEntry.described = true;
  }
  return aEntry.description;
}

}  // namespace

void TppTextSearchEngineRegistry::Register(TClass aEngineClass) { AddEngine(aEngineClass, {}, false); }

void TppTextSearchEngineRegistry::Register(TClass aEngineClass, const std::string& aDescription) {
  AddEngine(aEngineClass, aDescription, true);
}

void TppTextSearchEngineRegistry::UnRegister(TClass aEngineClass) {
  if (!aEngineClass)
    throw ESearchError("TppTextSearchEngineRegistry.UnRegister: Cannot unregister a nil class");
  std::vector<TEngineEntry>& list = EngineList();
  // Removing a class that was never registered has no effect.
  list.erase(std::remove_if(list.begin(), list.end(),
                            [aEngineClass](const TEngineEntry& e) { return e.engineClass == aEngineClass; }),
             list.end());
}

TClass TppTextSearchEngineRegistry::GetEngineClass(const std::string& aDescription) {
  TClass found = nullptr;
  // The loop does not stop at a match, so the latest registration wins. It also means that the
  // first look-up creates an instance of every class registered without a description.
  for (TEngineEntry& entry : EngineList())
    if (DescriptionOf(entry) == aDescription) found = entry.engineClass;
  return found;
}
