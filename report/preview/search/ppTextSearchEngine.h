#pragma once
// TppTextSearchEngine ("Standard Search"): searches the text commands
// (TppDrawText) of report pages line by line; a memo's wrapped lines one by
// one, so a match never spans two lines or two commands. The hits of one
// page become a TppTextSearchPage of the result list; the current hit moves
// through that list.
//
// A command whose class has a highlighter but is no text command raises
// inside the page's search, which drops the page's hits (the engine's own
// errors are swallowed there; others reach the caller). "Full Search"
// (TppTextSearchRichTextEngine) passes such commands over instead.
#include <memory>
#include <string>
#include <vector>

#include "report/preview/search/ppTextSearchCustomEngine.h"

class TppDrawText;
class TppTextSearchPage;
class TppTextSearchPageList;

// The hits of one command while they are collected.
using TppTextSearchOccurrenceList = std::vector<std::unique_ptr<TppTextSearchOccurrence>>;

class TppTextSearchEngine : public TppTextSearchCustomEngine {
  FOLIAN_CLASS(TppTextSearchEngine, TppTextSearchCustomEngine)

 public:
  explicit TppTextSearchEngine(TComponent* aOwner);
  ~TppTextSearchEngine() override;

  static std::string ClassDescription() { return "Standard Search"; }
  std::string Description() const override { return ClassDescription(); }

  Integer CurrentPageNo() const override;
  Integer FoundCount() const override;
  Integer CurrentOccurrenceNo() const override;
  Integer GetGotoPageNo() const override { return GotoPageNoField(); }
  bool FindFirst() override;
  bool FindLast() override;
  bool FindNext() override;
  bool FindPrior() override;
  bool GotoPage(Integer aPageNo) override;
  // Draws the highlights of aPage: all its hits with ShowAll, else the hit
  // to highlight.
  void HighlightCurrentDrawCommand(TppPage* aPage) override;
  void Reset() override;
  void SetCurrentOccurrenceNo(Integer aOccurrenceNo) override;
  // A new search: the results go, the pages are walked from StartPageNo and
  // the viewer shows the first page with a hit. True when there is one.
  bool Search(const std::string& aSearchString) override;
  // One page; True when it has hits or was searched before (a page in the
  // results is never searched again).
  bool Search(TppPage* aPage, const std::string& aSearchString) override;

  // ---- virtual operations of the engines -----------------------------------------------------
  virtual void DoBeforeCreateSingleHighlight(TppDrawCommand* /*aDrawCommand*/,
                                             TppTextSearchOccurrence* /*aOccurrence*/) {}
  virtual void DoBeforeMoveBackward() {}
  virtual void DoBeforeMoveForward() {}
  // The hits of one command, appended to aList.
  virtual void BuildSearchOccurrenceList(TppDrawCommand* aDrawCommand, Integer aDrawCommandIndex,
                                         TppTextSearchOccurrenceList& aList, const std::string& aSearchString);
  // The hits of one line (aLineText is used up as it goes; aLineStart: the
  // characters of the lines before it).
  virtual void BuildLineOccurrenceList(TppDrawText* aDrawText, Integer aDrawCommandIndex,
                                       TppTextSearchOccurrenceList& aList, Integer& aPosition, Integer aLineStart,
                                       Integer aLineNo, const std::string& aSearchString, std::string& aLineText);

  // ---- operations -----------------------------------------------------------------------------
  // The result page of aPage's hits; nullptr without hits, after a cancel,
  // or after an engine error inside.
  std::unique_ptr<TppTextSearchPage> CollectPageOccurrences(TppPage* aPage, const std::string& aSearchString);
  // The first hit of result page aPageNo becomes current.
  void SelectPage(Integer aPageNo);
  void CreateEntirePageHighlights(TppPage* aPage);
  TppTextSearchOccurrence* NextOrLastOccurrence();
  void CreateSingleHighlight(TppPage* aPage);

  TppTextSearchPageList* GetResults() const { return results_.get(); }
  TppTextSearchOccurrence* GetCurrentOccurrence() const { return currentOccurrence_; }
  TppTextSearchOccurrence* GetOccurrenceToHighlight() const { return occurrenceToHighlight_; }
  // The line height of the text command searched last (thousandths of mm).
  Integer GetLineHeight() const { return lineHeight_; }

 private:
  // Makes aOccurrence the current hit and the one to highlight.
  bool MoveTo(TppTextSearchOccurrence* aOccurrence);
  // The line height of aDrawText, measured at its first hit only.
  void MeasureLineHeight(TppDrawText* aDrawText);

  // The last command CreateSingleHighlight made (it belongs to the
  // highlight list; only remembered here).
  TppDrawCommand* cursorHighlight_ = nullptr;
  Integer lineHeight_ = 0;
  bool lineHeightMeasured_ = false;
  // Top and Left of the command being searched.
  Integer commandTop_ = 0;
  Integer commandLeft_ = 0;
  TppTextSearchOccurrence* occurrenceToHighlight_ = nullptr;
  TppTextSearchOccurrence* currentOccurrence_ = nullptr;
  std::unique_ptr<TppTextSearchPageList> results_;
};
