/*
 * Extends the text engine to rich text, both for finding hits and for erasing their highlights. A
 * search hands each draw command to BuildSearchOccurrenceList, which leaves plain text to the base
 * class and collects rich-text hits itself, with sort positions that order them on the page.
 * Erasing goes through the highlighter registered for the command, and only while the page of the
 * current results is the one in the viewer. Input is processed between hits, so the search holds
 * its document by shared ownership and checks for a stop each time round.
 */
#include "report/preview/search/ppTextSearchRichTextEngine.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <memory>
#include <utility>

#include "report/output/pages/ppDrwCmd.h"
#include "report/output/pages/ppPage.h"
#include "report/output/richtext/ppRichTxDrwCmd.h"
#include "report/preview/viewer/ppViewer.h"
#include "report/preview/search/ppTextSearchDrawCommandHighlighter.h"
#include "report/preview/search/ppTextSearchErrors.h"
#include "report/preview/search/ppTextSearchOccurrence.h"
#include "report/preview/search/ppTextSearchPage.h"
#include "report/preview/search/ppTextSearchPageList.h"
#include "report/preview/search/ppTextSearchToolbox.h"

FOLIAN_IMPLEMENT_CLASS(TppTextSearchRichTextEngine, TppTextSearchEngine, nullptr)

// ---- searching -------------------------------------------------------------------------------

void TppTextSearchRichTextEngine::BuildSearchOccurrenceList(TppDrawCommand* aDrawCommand,
                                                            Integer aDrawCommandIndex,
                                                            TppTextSearchOccurrenceList& aList,
                                                            const std::string& aSearchString) {
  // A command that is neither plain nor rich text adds no hits.
  if (dynamic_cast<TppDrawText*>(aDrawCommand))
    TppTextSearchEngine::BuildSearchOccurrenceList(aDrawCommand, aDrawCommandIndex, aList, aSearchString);
  else if (auto* richText = dynamic_cast<TppDrawRichText*>(aDrawCommand))
    BuildRichTextSearchOccurrenceList(richText, aDrawCommandIndex, aList, aSearchString);
}

// Made on first use and kept for later calls.
TppRichEdit* TppTextSearchRichTextEngine::GetRichEdit() {
  if (!richEdit_) richEdit_ = ppCreateHiddenRichEdit(this);
  return richEdit_;
}

std::string TppTextSearchRichTextEngine::ReadRichTextAsString(const TppDrawRichText* aDrawRichText) {
  return aDrawRichText ? aDrawRichText->GetRtf() : std::string();
}

void TppTextSearchRichTextEngine::BuildRichTextSearchOccurrenceList(TppDrawRichText* aDrawRichText,
                                                                    Integer aDrawCommandIndex,
                                                                    TppTextSearchOccurrenceList& aList,
                                                                    const std::string& aSearchString) {
  // What is needed of the command is taken now: input runs after each hit,
  // and the command is not read again after that.
  Integer startCharPos = aDrawRichText->GetStartCharPos();
  Integer endCharPos = aDrawRichText->GetEndCharPos();
  // The subtraction is done in 64 bits, as extreme positions could overflow an Integer. A range of
  // one character or less, such as 10 to 11, is skipped.
  if (Int64{endCharPos} - startCharPos <= 1 || aSearchString.empty()) return;
  const Integer top = aDrawRichText->GetTop();
  const Integer left = aDrawRichText->GetLeft();
  const Integer height = aDrawRichText->GetHeight();
  // The document the command shares with the other pages of its rich text,
  // read once for all of them, and kept here while input runs (which may
  // drop the page); used under the rich-text lock, a call at a time. A
  // command without RTF has nothing to find.
  const std::shared_ptr<const TppRichTextContent> content = aDrawRichText->GetContent();
  if (!content) return;
  std::shared_ptr<TppRichEdit> edit;
  Integer length = 0;
  {
    std::lock_guard<std::recursive_mutex> guard(TppRTFEngine::Lock());
    try {
      edit = content->Edit();
    } catch (const Exception& E) {
      throw ERichTextHighlightError("TppTextSearchRichTextEngine.BuildRichTextSearchOccurrenceList \r\n" +
                                    E.Message());
    }
    length = edit->GetDocument().GetTextLength();
  }
  // A range reaching outside the document (a damaged archive) is searched
  // where it overlaps it.
  startCharPos = std::max(0, startCharPos);
  // A range of -5 to 120 in a document of 100 characters becomes 0 to 100. One that lies wholly
  // outside ends up empty and is dropped by the next line.
  endCharPos = std::min(endCharPos, length);
  if (endCharPos <= startCharPos) return;
  TRichFindOptions options;
  options.WholeWord = GetWholeWord();
  options.MatchCase = GetCaseSensitive();
  // Measured by the document class and not by the string's size, because it is added to positions
  // in the document.
  const Integer searchLength = TRichTextDocument::TextLength(aSearchString);
  const TppTextSearchToolbox& toolbox = TppTextSearchToolboxRegistry::GetToolbox();
  // The lock covers a single call and is free again before ProcessMessages runs. The result is a
  // position in the document, or -1 when nothing is left.
  const auto find = [&](Integer aLength, Integer aStart) {
    std::lock_guard<std::recursive_mutex> guard(TppRTFEngine::Lock());
    return toolbox.FindRichText(edit.get(), aSearchString, options, aLength, aStart);
  };
  // The command's own hits first, so that only they are spread.
  TppTextSearchOccurrenceList hits;
  // The first argument is the length of the stretch to search, not its end.
  Integer position = find(endCharPos - startCharPos, startCharPos);
  while (position != -1 && !Stopped()) {
    const auto number = static_cast<Integer>(hits.size());
    auto hit = std::make_unique<TppTextSearchOccurrence>(nullptr);
    hit->SetDrawCommandIndex(aDrawCommandIndex);
    hit->SetLineNo(0);
    hit->SetLineOccurrenceNo(number);
    hit->SetTextPosition(position);
    hit->SetSortTop(top);
    // Grows by one with each hit, so hits with the same top keep their order in the text: with
    // left at 50 they get 51, 52 and 53.
    hit->SetSortLeft(left + number + 1);
    hits.push_back(std::move(hit));
    // Goes on behind the hit, so hits do not overlap. In a range of 0 to 20, a hit at 4 with
    // length 3 continues at 7 with 13 characters left.
    const Integer next = position + searchLength;
    position = find(endCharPos - next, next);
    SendEventNotify(this, evTextSearchProgress, nullptr);
    // Lets pending input in, such as a click on Cancel; the loop's condition then sees the stop
    // before another hit is recorded.
    ProcessMessages();
  }
  SendEventNotify(this, evTextSearchProgress, nullptr);
  SpreadOccurrenceTops(hits, top, height);
  // Moves the ownership of the hits to the caller's list, behind those already there. After a
  // stop, the hits found so far are still handed over.
  aList.insert(aList.end(), std::make_move_iterator(hits.begin()), std::make_move_iterator(hits.end()));
}

void TppTextSearchRichTextEngine::SpreadOccurrenceTops(TppTextSearchOccurrenceList& aList, Integer aTop,
                                                       Integer aHeight) {
  const auto count = static_cast<Integer>(aList.size());
  if (count < 2 || Stopped()) return;
  // Places the hits evenly down the command's height as an estimate of where they stand: top 100,
  // height 90 and three hits give 100, 130 and 160. With more hits than units of height the step
  // is 0, and the left sort value alone orders them.
  const Integer step = aHeight / count;
  for (Integer i = 0; i < count; ++i) {
    // Worked out in 64 bits and clamped, so extreme coordinates cannot wrap round and upset the
    // order.
    const Int64 sortTop = Int64{aTop} + Int64{i} * step;
    aList[static_cast<size_t>(i)]->SetSortTop(static_cast<Integer>(
        std::clamp<Int64>(sortTop, std::numeric_limits<Integer>::min(), std::numeric_limits<Integer>::max())));
  }
}

// ---- highlights ------------------------------------------------------------------------------

TppPage* TppTextSearchRichTextEngine::HighlightedPageOnScreen() const {
  TppViewer* viewer = GetViewer();
  const TppTextSearchPage* current = GetResults()->GetCurrentSearchPage();
  // The hits refer to commands by index, which only means something on the page they were found
  // on, so the page numbers must agree.
  if (!viewer || !current || current->GetPageNo() != viewer->AbsolutePageNo()) return nullptr;
  TppPage* page = viewer->CurrentPage();
  return page && page->DrawCommandCount() > 0 ? page : nullptr;
}

void TppTextSearchRichTextEngine::ClearHighlights() {
  TppTextSearchEngine::ClearHighlights();
  TppPage* page = HighlightedPageOnScreen();
  if (!page) return;
  // Without Show All only the current hit needs erasing here.
  if (!GetShowAll()) {
    EraseCurrentRichTextHighlight();
    return;
  }
  const TppTextSearchPage* current = GetResults()->GetCurrentSearchPage();
  for (Integer i = 0; i < current->DrawCommandCount(); ++i) {
    TppTextSearchOccurrence* hit = current->GetDrawCommandForIndex(i);
    const Integer index = hit->GetDrawCommandIndex();
    // The saved index is checked against the page as it is now. A saved colour of -1 means there
    // is none to put back, so the hit is passed over.
    if (index < 0 || index >= page->DrawCommandCount() || hit->GetSavedBackColor() == -1) continue;
    TppDrawCommand* command = page->DrawCommands(index);
    if (dynamic_cast<TppDrawRichText*>(command)) EraseRichTextHighlight(command, hit);
  }
}

void TppTextSearchRichTextEngine::EraseCurrentRichTextHighlight() {
  TppTextSearchOccurrence* hit = GetCurrentOccurrence();
  // With Show All, ClearHighlights goes through all hits of the page itself.
  if (GetShowAll() || !hit) return;
  // Only on the page the hit belongs to: the same index on another page is
  // another command.
  TppPage* page = HighlightedPageOnScreen();
  if (!page) return;
  const Integer index = hit->GetDrawCommandIndex();
  if (index < 0 || index >= page->DrawCommandCount()) return;
  TppDrawCommand* command = page->DrawCommands(index);
  if (dynamic_cast<TppDrawRichText*>(command) && hit->GetSavedBackColor() != -1)
    EraseRichTextHighlight(command, hit);
}

void TppTextSearchRichTextEngine::EraseRichTextHighlight(TppDrawCommand* aDrawCommand,
                                                         TppTextSearchOccurrence* aOccurrence) {
  TppTextSearchDrawCommandHighlighter* highlighter =
      TppTextSearchDrawCommandHighlightRegistry::HighlighterForDrawCommand(aDrawCommand);
  // The highlighter comes from a registry and not from this engine, so the search options, scales
  // and page origin in force are handed over before each erase.
  highlighter->SetCaseSensitive(GetCaseSensitive());
  highlighter->SetWholeWord(GetWholeWord());
  highlighter->SetVerticalScale(GetVerticalScale());
  highlighter->SetHorizontalScale(GetHorizontalScale());
  highlighter->SetPageOrigin(GetPageOrigin());
  highlighter->EraseHighlight(aDrawCommand, aOccurrence, GetCanvas(), GetSearchString());
}
