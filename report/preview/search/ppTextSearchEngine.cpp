/*
 * Searches the text commands of report pages, keeps the hits in a result list, moves a current hit
 * through that list and creates the highlights for a page. A page's hits are gathered command by
 * command and line by line, then join the list as one result page; highlighting works only on
 * pages already in it. The current hit and the hit to highlight are plain pointers to occurrences
 * the list provides, so they are dropped before the list is cleared. Input is processed between
 * steps, so the loops ask Stopped() before they touch the page again.
 */
#include "report/preview/search/ppTextSearchEngine.h"

#include <algorithm>
#include <utility>

#include "platform/core/TextCodec.h"
#include "platform/rtti/StringLists.h"
#include "report/output/pages/ppDrwCmd.h"
#include "report/output/pages/ppPage.h"
#include "report/preview/viewer/ppViewer.h"
#include "report/preview/search/ppTextSearchDrawCommandHighlighter.h"
#include "report/preview/search/ppTextSearchErrors.h"
#include "report/preview/search/ppTextSearchOccurrence.h"
#include "report/preview/search/ppTextSearchPage.h"
#include "report/preview/search/ppTextSearchPageList.h"
#include "report/preview/search/ppTextSearchToolbox.h"

FOLIAN_IMPLEMENT_CLASS(TppTextSearchEngine, TppTextSearchCustomEngine, nullptr)

namespace {

// The number of characters (code points) of a UTF-8 text.
Integer CharLength(std::string_view aText) { return static_cast<Integer>(Utf8ToCodePoints(aText).size()); }

}  // namespace

// results_ is made here and never replaced, so the methods use it without a null check.
TppTextSearchEngine::TppTextSearchEngine(TComponent* aOwner)
    : TppTextSearchCustomEngine(aOwner), results_(std::make_unique<TppTextSearchPageList>(nullptr)) {}

// Defined here because the header only forward-declares TppTextSearchPageList, and unique_ptr
// needs the complete type to delete it.
TppTextSearchEngine::~TppTextSearchEngine() = default;

// ---- state -----------------------------------------------------------------------------------

Integer TppTextSearchEngine::CurrentPageNo() const { return results_->CurrentPageNo(); }
Integer TppTextSearchEngine::FoundCount() const { return results_->OccurrenceCount(); }
Integer TppTextSearchEngine::CurrentOccurrenceNo() const { return results_->CurrentOccurrenceNo(); }

void TppTextSearchEngine::Reset() {
  TppTextSearchCustomEngine::Reset();
  // Dropped before Clear, so that no pointer is left to an occurrence the list has let go.
  currentOccurrence_ = nullptr;
  occurrenceToHighlight_ = nullptr;
  cursorHighlight_ = nullptr;
  results_->Clear();
  SetAllPagesSearched(false);
  SetSearchString({});
  SetGotoPageNo(-1);
  lineHeight_ = 0;
  lineHeightMeasured_ = false;
}

// ---- moves -----------------------------------------------------------------------------------

bool TppTextSearchEngine::MoveTo(TppTextSearchOccurrence* aOccurrence) {
  // Both pointers move together here, while SelectPage moves only the first. A move that finds
  // nothing sets both to null, and CreateSingleHighlight then raises until another move succeeds.
  currentOccurrence_ = aOccurrence;
  occurrenceToHighlight_ = aOccurrence;
  return aOccurrence != nullptr;
}

// The hook runs before the list moves, so an override still sees the old position; the same holds
// for the other moves.
bool TppTextSearchEngine::FindFirst() {
  DoBeforeMoveBackward();
  return MoveTo(results_->FirstOccurrence());
}

bool TppTextSearchEngine::FindLast() {
  DoBeforeMoveForward();
  // Without results there is no last hit to go to.
  if (results_->PageCount() == 0) return MoveTo(nullptr);
  return MoveTo(results_->LastOccurrence());
}

bool TppTextSearchEngine::FindNext() {
  DoBeforeMoveForward();
  return MoveTo(results_->NextOccurrence());
}

bool TppTextSearchEngine::FindPrior() {
  DoBeforeMoveBackward();
  return MoveTo(results_->PriorOccurrence());
}

// The target page is compared with the current one to choose the hook: from page 4, page 7 is a
// forward move, while 2 and also 4 itself count as backward.
bool TppTextSearchEngine::GotoPage(Integer aPageNo) {
  if (results_->CurrentPageNo() < aPageNo)
    DoBeforeMoveForward();
  else
    DoBeforeMoveBackward();
  results_->GotoPage(aPageNo);
  return MoveTo(results_->CurrentOccurrence());
}

void TppTextSearchEngine::SetCurrentOccurrenceNo(Integer aOccurrenceNo) {
  // A negative number leaves the current hit as it is.
  if (aOccurrenceNo < 0) return;
  results_->ResetSearchIndex(aOccurrenceNo);
  MoveTo(results_->CurrentOccurrence());
}

// Leaves occurrenceToHighlight_ alone, so highlighting a whole page does not lose the hit last
// moved to.
void TppTextSearchEngine::SelectPage(Integer aPageNo) {
  results_->GotoPage(aPageNo);
  currentOccurrence_ = results_->CurrentOccurrence();
}

// Past the last hit this answers the last one again instead of null, so a loop over it needs its
// own count to end.
TppTextSearchOccurrence* TppTextSearchEngine::NextOrLastOccurrence() {
  TppTextSearchOccurrence* next = results_->NextOccurrence();
  return next ? next : results_->LastOccurrence();
}

// ---- searching -------------------------------------------------------------------------------

bool TppTextSearchEngine::Search(const std::string& aSearchString) {
  bool found = false;
  {
    // The inner block ends offScreen's life before the viewer is asked to change pages below.
    const TppScreenDeviceSwitch offScreen(this);
    // When the base refuses the search, the previous results, search string and current hit all
    // stay.
    if (TppTextSearchCustomEngine::Search(aSearchString)) {
      SetSearchString(aSearchString);
      currentOccurrence_ = nullptr;
      occurrenceToHighlight_ = nullptr;
      results_->Clear();
      found = SearchPages();
    }
  }
  TppViewer* viewer = GetViewer();
  if (found && viewer && viewer->AbsolutePageNo() != GetGotoPageNo()) viewer->GotoPage(GetGotoPageNo());
  return found;
}

bool TppTextSearchEngine::Search(TppPage* aPage, const std::string& aSearchString) {
  SetSearchString(aSearchString);
  TppTextSearchCustomEngine::Search(aPage, aSearchString);
  if (!aPage)
    throw ESearchEngineError("TppSearchEngine.Search: Must pass a non-nil page object from page cache.");
  // Only pages with hits enter the results, so a page without any is searched again each time it
  // is passed in.
  if (results_->IndexOfPage(aPage->GetAbsolutePageNo()) != -1) return true;
  // Set before the hits are collected, so a last page without hits is recorded too.
  SetAllPagesSearched(aPage->GetLastPage());
  std::unique_ptr<TppTextSearchPage> found = CollectPageOccurrences(aPage, aSearchString);
  if (!found) return false;
  results_->AddPage(std::move(found));
  SendEventNotify(this, evTextSearchProgress, nullptr);
  return true;
}

std::unique_ptr<TppTextSearchPage> TppTextSearchEngine::CollectPageOccurrences(TppPage* aPage,
                                                                                const std::string& aSearchString) {
  // Must live until the function returns, as it covers every ProcessMessages call below.
  const TWalk walk(this, aPage);
  std::unique_ptr<TppTextSearchPage> found;
  try {
    TppTextSearchOccurrenceList hits;
    // The page is read again after input ran: Stopped() says whether it is
    // still there.
    for (Integer i = 0; !Stopped() && i < aPage->DrawCommandCount(); ++i) {
      TppDrawCommand* command = aPage->DrawCommands(i);
      // Commands whose class has no highlighter are skipped, since a hit in them could not be
      // marked.
      if (TppTextSearchDrawCommandHighlightRegistry::IsRegistered(command->ClassType())) {
        BuildSearchOccurrenceList(command, i, hits, aSearchString);
        if (!hits.empty() && !Stopped()) {
          // The result page is made at the first hit, so a null found after the loop means the
          // page has none.
          if (!found) {
            found = std::make_unique<TppTextSearchPage>(nullptr);
            SendEventNotify(this, evTextSearchProgress, nullptr);
          }
          for (auto& hit : hits) {
            found->AddOccurrence(std::move(hit));
            SendEventNotify(this, evTextSearchProgress, nullptr);
            ProcessMessages();
            if (Stopped()) break;
          }
        }
        // The entries were moved from and are now null; left in place, they would be added again
        // with the next command's hits.
        hits.clear();
      }
      ProcessMessages();
    }
  } catch (const ESearchEngineError&) {
    // The page counts as one without hits.
    return nullptr;
  }
  // Stopped() is asked first because aPage is read again just below.
  if (Stopped() || !found) return nullptr;
  found->SetPageNo(aPage->GetAbsolutePageNo());
  found->SortOccurrences();
  return found;
}

void TppTextSearchEngine::BuildSearchOccurrenceList(TppDrawCommand* aDrawCommand, Integer aDrawCommandIndex,
                                                    TppTextSearchOccurrenceList& aList,
                                                    const std::string& aSearchString) {
  auto* text = dynamic_cast<TppDrawText*>(aDrawCommand);
  if (!text)
    throw ESearchEngineError("TppDrawTextSearchEngine.BuildSearchOccurrenceList: The draw command is a " +
                             aDrawCommand->ClassName() + " not a TppDrawText.");
  // What is needed of the command is taken now: input runs after each hit,
  // and the command is not read again after that.
  commandTop_ = text->GetTop();
  commandLeft_ = text->GetLeft();
  // Makes the first hit in this command measure again; until then lineHeight_ keeps the value of
  // an earlier command.
  lineHeightMeasured_ = false;
  // Copies of the lines, so the loop below does not go back to the command after input ran. A memo
  // without wrapped text gives no lines, and any other text is a single line.
  std::vector<std::string> lines;
  if (text->GetIsMemo()) {
    const TStrings* wrapped = text->GetWrappedText();
    for (Integer i = 0; wrapped && i < wrapped->GetCount(); ++i) lines.push_back(wrapped->Get(i));
  } else {
    lines.push_back(text->GetText());
  }
  Integer lineStart = 0;
  for (size_t i = 0; i < lines.size() && !Stopped(); ++i) {
    // BuildLineOccurrenceList cuts this copy down as it goes; lines[i] stays whole for the length
    // added below.
    std::string lineText = lines[i];
    Integer position = 0;
    BuildLineOccurrenceList(text, aDrawCommandIndex, aList, position, lineStart, static_cast<Integer>(i) + 1,
                            aSearchString, lineText);
    // Counts characters, not bytes, and nothing for the line break: after the lines "abc" and "de"
    // the next one starts at 5.
    lineStart += CharLength(lines[i]);
  }
}

void TppTextSearchEngine::MeasureLineHeight(TppDrawText* aDrawText) {
  // Also keeps aDrawText from being read at later hits, when input has already run.
  if (lineHeightMeasured_) return;
  lineHeight_ = TppTextSearchToolboxRegistry::GetToolbox().CalculateLineHeight(aDrawText, GetCanvas(),
                                                                               GetVerticalScale());
  lineHeightMeasured_ = true;
}

// After each hit the line is cut behind the match and searched again, with consumed turning
// positions in the rest into positions in the line. Searching "abcabc" for "bc" finds 2, cuts 3
// characters, then finds 2 in "abc", which is recorded as 3 + 2 = 5. Positions count from 1, and 0
// ends the loop. Matches never overlap: "aaa" holds "aa" once.
void TppTextSearchEngine::BuildLineOccurrenceList(TppDrawText* aDrawText, Integer aDrawCommandIndex,
                                                  TppTextSearchOccurrenceList& aList, Integer& aPosition,
                                                  Integer aLineStart, Integer aLineNo,
                                                  const std::string& aSearchString, std::string& aLineText) {
  const TppTextSearchToolbox& toolbox = TppTextSearchToolboxRegistry::GetToolbox();
  const bool caseSensitive = GetCaseSensitive();
  const bool wholeWord = GetWholeWord();
  const Integer searchLength = CharLength(aSearchString);
  toolbox.FindPosition(aLineText, aSearchString, caseSensitive, wholeWord, aPosition);
  // The characters of the line cut off in front of aLineText.
  Integer consumed = 0;
  Integer lineOccurrenceNo = 0;
  while (aPosition > 0 && !Stopped()) {
    // Measured at the command's first hit, before input ran: most commands
    // have none and are never measured.
    MeasureLineHeight(aDrawText);
    ++lineOccurrenceNo;
    auto hit = std::make_unique<TppTextSearchOccurrence>(nullptr);
    hit->SetDrawCommandIndex(aDrawCommandIndex);
    hit->SetLineOccurrenceNo(lineOccurrenceNo);
    hit->SetLineNo(aLineNo);
    hit->SetTextPosition(aLineStart + consumed + aPosition);
    hit->SetSortTop(commandTop_ + (aLineNo - 1) * lineHeight_);
    // The hit's number in its line is added only to keep hits of one line apart and in order; it
    // is no measured offset.
    hit->SetSortLeft(commandLeft_ + lineOccurrenceNo);
    aList.push_back(std::move(hit));
    const Integer cut = aPosition - 1 + searchLength;
    const std::u32string rest = Utf8ToCodePoints(aLineText);
    // The cut is limited to the text's length because substr throws when it starts beyond the end.
    aLineText = CodePointsToUtf8(std::u32string_view(rest).substr(std::min<size_t>(rest.size(), cut)));
    consumed += cut;
    toolbox.FindPosition(aLineText, aSearchString, caseSensitive, wholeWord, aPosition);
    ProcessMessages();
  }
}

// ---- highlights ------------------------------------------------------------------------------

void TppTextSearchEngine::HighlightCurrentDrawCommand(TppPage* aPage) {
  TppTextSearchCustomEngine::HighlightCurrentDrawCommand(aPage);
  if (!aPage)
    throw ESearchHighlightError(
        "TppSearchPreview.HighlightCurrentDrawCommand: Must have a non nil page object to search within");
  const Integer pageNo = aPage->GetAbsolutePageNo();
  // A page without recorded hits returns here, before any highlight is made, cleared or drawn.
  if (results_->IndexOfPage(pageNo) == -1) return;
  const TWalk walk(this, aPage);
  // Creating the highlights processes input and can end in a cancel, so each step asks Stopped()
  // anew.
  if (GetShowAll()) {
    if (!Stopped() && results_->CurrentPageNo() != pageNo) results_->GotoPage(pageNo);
    if (!Stopped()) SelectPage(pageNo);
    if (!Stopped()) CreateEntirePageHighlights(aPage);
    // The first hit of the page is the current one afterwards.
    if (!Stopped()) SelectPage(pageNo);
  } else {
    CreateSingleHighlight(aPage);
  }
  // After a cancel the highlights made so far are discarded, not drawn as a partial set.
  if (Stopped())
    ClearHighlights();
  else
    DrawHighlights(aPage);
}

void TppTextSearchEngine::CreateEntirePageHighlights(TppPage* aPage) {
  const TppTextSearchPage* current = results_->GetCurrentSearchPage();
  const Integer count = current ? current->DrawCommandCount() : 0;
  // The count ends the loop, as NextOrLastOccurrence repeats the last hit. currentOccurrence_ is
  // tested each round because a Reset while input is processed sets it to null.
  for (Integer n = 0; n < count && !Stopped() && currentOccurrence_; ++n) {
    const Integer index = currentOccurrence_->GetDrawCommandIndex();
    // The index was stored when the page was searched, so it is checked against the commands the
    // page has now.
    if (index < 0 || index >= aPage->DrawCommandCount())
      throw ESearchEngineError(
          "TppTextSearchEngine.CreateEntirePageHighlights: The draw command info list is out of sync with the "
          "current viewer's page.");
    CreateHighlightDrawCommand(aPage->DrawCommands(index), currentOccurrence_);
    currentOccurrence_ = NextOrLastOccurrence();
    ProcessMessages();
  }
}

void TppTextSearchEngine::CreateSingleHighlight(TppPage* aPage) {
  if (!aPage) throw ESearchEngineError("TppTextSearchEngine.CreateSingleHighlight: aPage parameter is nil.");
  if (!occurrenceToHighlight_)
    throw ESearchEngineError(
        std::string("TppTextSearchEngine.CreateSingleHighlight: ") +
        "Current draw command info is nil.  The search engine is trying to highlight a draw command which should "
        "not in the highlight draw command list." +
        "The list needs to be reset for this page and the page needs to be researched and highlighted");
  // Forgotten before the checks below, so an error leaves no pointer to an earlier highlight.
  cursorHighlight_ = nullptr;
  const Integer index = occurrenceToHighlight_->GetDrawCommandIndex();
  if (index == -1)
    throw ESearchEngineError(
        "TppTextSearchEngine.CreateSingleHighlight: SearchOccurrence.DrawCommandIndex is not assigned.");
  TppDrawCommand* command = aPage->DrawCommands(index);
  // Runs before the highlight exists, so an override can prepare for the command; here it does
  // nothing.
  DoBeforeCreateSingleHighlight(command, occurrenceToHighlight_);
  cursorHighlight_ = CreateHighlightDrawCommand(command, occurrenceToHighlight_);
}
