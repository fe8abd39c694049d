#pragma once
// TppTextSearchCustomEngine: what every text-search engine shares.
//
// An engine searches the pages of the report a viewer shows. It owns an
// off-screen screen device: while a search runs, that device takes the
// viewer's place on the publisher, so the pages the engine asks for (from
// the page cache, or generated) reach it and never the page on screen.
// SetScreenDeviceActive nests (a counter starting at 1); every switch
// detaches all screen devices from the publisher, then attaches the one
// whose turn it is. The switches are made through TppScreenDeviceSwitch, a
// scope guard, so an error inside a search never leaves the viewer's device
// off the publisher.
//
// Highlights: CreateHighlightDrawCommand asks the highlighter registered
// for a command's class for a highlight command; the engine keeps every
// such command in its highlight list, DrawHighlights appends them to the
// page shown (behind its own commands, so they are drawn last) and
// ClearHighlights takes them off that page again and frees them.
//
// Events: the engine listens to its off-screen device (98: a page arrived,
// which becomes CurrentPage) and to the publisher (99: a page published
// while the publisher caches pages). Engines send 104 when their results
// change.
//
// TppTextSearchEngineRegistry: the engine classes by their Description.
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Graphics.h"
#include "report/model/ppComm.h"
#include "report/model/ppMessagePump.h"
#include "report/model/types/ppTypes.h"

class TCanvas;
class TppDrawCommand;
class TppPage;
class TppProducer;
class TppPublisher;
class TppScreenDevice;
class TppTextSearchDrawCommandHighlighter;
class TppTextSearchOccurrence;
class TppTextSearchSettings;
class TppViewer;

class TppTextSearchCustomEngine : public TppCommunicator {
  FOLIAN_CLASS(TppTextSearchCustomEngine, TppCommunicator)

 public:
  explicit TppTextSearchCustomEngine(TComponent* aOwner);
  ~TppTextSearchCustomEngine() override;

  // ---- virtual operations --------------------------------------------------------------
  // Page number of the current result page; -1 when none.
  virtual Integer CurrentPageNo() const = 0;
  // Hits found so far.
  virtual Integer FoundCount() const = 0;
  // 0-based number of the current hit over all result pages.
  virtual Integer CurrentOccurrenceNo() const = 0;
  // The page to show after a search (-1: none).
  virtual Integer GetGotoPageNo() const = 0;
  // Without a highlight command of its own, the command itself is drawn
  // again on the viewer's screen device (the off-screen device without a
  // viewer), so that a change made inside it shows.
  virtual void DoAfterCreateHighlight(TppTextSearchDrawCommandHighlighter* aHighlighter,
                                      TppDrawCommand* aDrawCommand, TppDrawCommand* aHighlightCommand);
  virtual void DoBeforeCreateHighlight(TppTextSearchDrawCommandHighlighter* /*aHighlighter*/,
                                       TppTextSearchOccurrence* /*aOccurrence*/, TppDrawCommand* /*aDrawCommand*/) {}
  virtual void DoBeforeDrawHighlight(TppDrawCommand* /*aHighlightCommand*/) {}
  // A page the publisher published while it caches pages.
  virtual void DoPagePublished(TppPage* /*aPage*/) {}
  // The name the engine class is registered under.
  virtual std::string Description() const = 0;
  // Move the current hit; True when there is one afterwards.
  virtual bool FindFirst() = 0;
  virtual bool FindLast() = 0;
  virtual bool FindNext() = 0;
  virtual bool FindPrior() = 0;
  // The first hit of result page aPageNo becomes current.
  virtual bool GotoPage(Integer aPageNo) = 0;
  // Detaches every highlight command from its page and frees it.
  virtual void ClearHighlights();
  // Base: AssignCanvasScale.
  virtual void HighlightCurrentDrawCommand(TppPage* aPage);
  // Base: no canvas, scales 1.0, nothing searched, no highlights.
  virtual void Reset();
  virtual void SetCurrentOccurrenceNo(Integer aOccurrenceNo) = 0;
  // A new search of the report for aSearchString. Base: clears the cancel
  // flag, checks the viewer, sizes the off-screen bitmap, AssignCanvasScale;
  // True.
  virtual bool Search(const std::string& aSearchString);
  // One page. Base: AssignCanvasScale; HighestPageNoSearched grows to the
  // page's number; True.
  virtual bool Search(TppPage* aPage, const std::string& aSearchString);

  // ---- operations -------------------------------------------------------------------------
  // Links to the viewer's event communicator and listens to its publisher;
  // nullptr forgets both.
  void SetViewer(TppViewer* aViewer);
  TppViewer* GetViewer() const { return viewer_; }
  void SetTextSearchSettings(TppTextSearchSettings* aSettings);
  TppTextSearchSettings* GetTextSearchSettings() const { return settings_; }
  bool GetCaseSensitive() const;
  bool GetShowAll() const;
  bool GetWholeWord() const;

  // The highlight command for aOccurrence in aDrawCommand (nullptr when the
  // highlighter changed the command itself); kept in the highlight list.
  TppDrawCommand* CreateHighlightDrawCommand(TppDrawCommand* aDrawCommand, TppTextSearchOccurrence* aOccurrence);
  // Appends the highlight commands to aPage and draws them.
  void DrawHighlights(TppPage* aPage);

  // The page walk of a search from StartPageNo; True when a page with a hit
  // was found (GotoPageNo is that page).
  bool SearchPages();
  // Cached pages from StartPageNo on; the first page number with a hit, -1.
  Integer SearchCachedPages(TppPublisher* aPublisher);
  // Pages from StartPageNo on, asked of the publisher one by one.
  Integer SearchRequestedPages();
  // The pages after the page on screen, to the first page with a hit
  // (aStopAtFirstHit) or to the report's end; the last page with a hit, 0
  // when none, the page on screen when cancelled.
  Integer NavigateForward(const std::string& aSearchString, bool aStopAtFirstHit);
  // Page aPageNo through the off-screen device; it arrives as CurrentPage.
  void RequestPage(Integer aPageNo);
  void RequestAllPages();
  // Ends the page loop of a generation that runs for aReport.
  void StopInternalReportPrinting(TppProducer* aReport);
  void SetScreenDeviceActive(bool aActive);
  bool IsScreenDeviceActive() const { return activationCount_ > 0; }
  // 1 while idle; 0 or less while pages go to the off-screen device.
  Integer GetActivationCount() const { return activationCount_; }
  // Canvas, scales and page origin from the viewer's screen device (the
  // off-screen one without a viewer).
  void AssignCanvasScale();
  // Stops the search: the publisher's jobs are cancelled, the viewer's
  // report is cancelled, the engine is reset.
  void CancelSearch();

  // While one lives, the engine lets no pending input run (ProcessMessages
  // does nothing): the work done meanwhile runs inside the caller's own
  // handling of input, whose further messages that caller takes itself.
  class TInputHold {
   public:
    explicit TInputHold(TppTextSearchCustomEngine& aEngine) : engine_(aEngine) { ++engine_.inputHolds_; }
    ~TInputHold() { --engine_.inputHolds_; }
    TInputHold(const TInputHold&) = delete;
    TInputHold& operator=(const TInputHold&) = delete;

   private:
    TppTextSearchCustomEngine& engine_;
  };

  // ---- state --------------------------------------------------------------------------------
  bool GetCancelled() const { return cancelled_; }
  bool GetAllPagesSearched() const { return allPagesSearched_; }
  TppScreenDevice* GetOffScreenDevice() const { return offScreenDevice_.get(); }
  TppPublisher* GetPublisher() const { return publisher_; }
  Integer GetStartPageNo() const { return startPageNo_; }
  void SetStartPageNo(Integer aValue) { startPageNo_ = aValue; }
  bool GetSearchToLastPage() const { return searchToLastPage_; }
  void SetSearchToLastPage(bool aValue) { searchToLastPage_ = aValue; }
  TppPage* GetCurrentPage() const { return currentPage_; }
  Integer GetHighestPageNoSearched() const { return highestPageNoSearched_; }
  double GetVerticalScale() const { return verticalScale_; }
  double GetHorizontalScale() const { return horizontalScale_; }
  // Where the screen device's page starts in its bitmap.
  TPoint GetPageOrigin() const { return pageOrigin_; }
  const std::string& GetSearchString() const { return searchString_; }
  TCanvas* GetCanvas() const { return canvas_; }
  Integer GetHighlightCount() const { return static_cast<Integer>(highlights_.size()); }
  TppDrawCommand* GetHighlight(Integer aIndex) const { return highlights_.at(static_cast<size_t>(aIndex)); }

  void Notify(TppCommunicator* aCommunicator, TppNotifyOperation aOperation) override;
  void EventNotify(TppCommunicator* aCommunicator, Integer aEventID, TraParamList* aParams) override;

 protected:
  void SetCancelled(bool aValue) { cancelled_ = aValue; }
  void SetAllPagesSearched(bool aValue) { allPagesSearched_ = aValue; }
  void SetSearchString(const std::string& aValue) { searchString_ = aValue; }
  void SetGotoPageNo(Integer aValue) { gotoPageNo_ = aValue; }
  Integer GotoPageNoField() const { return gotoPageNo_; }
  // Lets pending input run through the thread's user interface, at the
  // rate of a job's message pump (TppMessagePump), unless a TInputHold
  // lives. The user may cancel meanwhile, or a handler may free the page
  // searched: every caller checks Stopped() afterwards and holds no pointer
  // into the results across it.
  void ProcessMessages();
  // The walk under way ends: the search was cancelled, the engine was reset
  // while input ran, or the page a TWalk watches has gone.
  bool Stopped() const { return cancelled_ || pageGone_ || resetMidWalk_; }

  // One walk over pages, or the search of one page (aPage, watched for the
  // time of the walk: a page freed meanwhile, by a cache reset or with the
  // viewer, stops the search instead of being read). Walks nest; a Reset
  // during any of them stops them all.
  class TWalk {
   public:
    TWalk(TppTextSearchCustomEngine* aEngine, TppPage* aPage = nullptr);
    ~TWalk();
    TWalk(const TWalk&) = delete;
    TWalk& operator=(const TWalk&) = delete;

   private:
    TppTextSearchCustomEngine* engine_;
    TppPage* page_;
    TppPage* previous_;
    bool previousGone_;
  };

 private:
  // Canvas and scales again after input ran (the viewer may have drawn its
  // page into a new bitmap meanwhile).
  void RefreshCanvas();

  bool cancelled_ = false;
  bool allPagesSearched_ = false;
  TppViewer* viewer_ = nullptr;
  // The viewer's event communicator: its removal notice says that the viewer
  // goes (the viewer no longer answers for it by then).
  TppCommunicator* viewerCommunicator_ = nullptr;
  std::unique_ptr<TppScreenDevice> offScreenDevice_;
  Integer activationCount_ = 1;
  TppPublisher* publisher_ = nullptr;
  std::vector<TppDrawCommand*> highlights_;  // owned
  Integer startPageNo_ = 0;
  bool searchToLastPage_ = false;
  TppPage* currentPage_ = nullptr;
  // The page a request asked for reached the off-screen device.
  bool requestedPageArrived_ = false;
  TppPage* watchedPage_ = nullptr;
  bool pageGone_ = false;
  Integer walkDepth_ = 0;
  bool resetMidWalk_ = false;
  TppMessagePump messagePump_;
  Integer inputHolds_ = 0;
  Integer highestPageNoSearched_ = 0;
  double verticalScale_ = 1.0;
  double horizontalScale_ = 1.0;
  TPoint pageOrigin_{};
  std::string searchString_;
  TCanvas* canvas_ = nullptr;
  TppTextSearchSettings* settings_ = nullptr;
  Integer gotoPageNo_ = -1;
  bool destroying_ = false;
};

// SetScreenDeviceActive(False) for the guard's life, True again on every
// way out.
class TppScreenDeviceSwitch {
 public:
  explicit TppScreenDeviceSwitch(TppTextSearchCustomEngine* aEngine);
  ~TppScreenDeviceSwitch();
  TppScreenDeviceSwitch(const TppScreenDeviceSwitch&) = delete;
  TppScreenDeviceSwitch& operator=(const TppScreenDeviceSwitch&) = delete;

 private:
  TppTextSearchCustomEngine* engine_;
};

class TppTextSearchEngineRegistry {
 public:
  // ESearchError for nullptr; a class already registered is not added again.
  // The class's Description is asked of an instance made on the first
  // look-up.
  static void Register(TClass aEngineClass);
  // The same with the description given (E::ClassDescription()).
  static void Register(TClass aEngineClass, const std::string& aDescription);
  template <class E>
  static void Register() {
    Register(E::StaticClass(), E::ClassDescription());
  }
  static void UnRegister(TClass aEngineClass);
  // The last registered class whose Description is exactly aDescription;
  // nullptr when none.
  static TClass GetEngineClass(const std::string& aDescription);
};
