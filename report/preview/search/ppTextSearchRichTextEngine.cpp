#include "report/preview/search/ppTextSearchRichTextEngine.h"

#include "report/output/pages/ppDrwCmd.h"

FOLIAN_IMPLEMENT_CLASS(TppTextSearchRichTextEngine, TppTextSearchEngine, nullptr)

void TppTextSearchRichTextEngine::BuildSearchOccurrenceList(TppDrawCommand* aDrawCommand, Integer aDrawCommandIndex,
                                                            TppTextSearchOccurrenceList& aList,
                                                            const std::string& aSearchString) {
  if (dynamic_cast<TppDrawText*>(aDrawCommand))
    TppTextSearchEngine::BuildSearchOccurrenceList(aDrawCommand, aDrawCommandIndex, aList, aSearchString);
}
