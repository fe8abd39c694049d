#pragma once
// TppTextSearchRichTextEngine ("Full Search"): the engine the preview uses.
// It searches the text commands as "Standard Search" does and passes every
// other kind of command over, so that a page's text hits stand whatever
// else the page holds.
#include <string>

#include "report/preview/search/ppTextSearchEngine.h"

class TppTextSearchRichTextEngine : public TppTextSearchEngine {
  FOLIAN_CLASS(TppTextSearchRichTextEngine, TppTextSearchEngine)

 public:
  explicit TppTextSearchRichTextEngine(TComponent* aOwner) : TppTextSearchEngine(aOwner) {}

  static std::string ClassDescription() { return "Full Search"; }
  std::string Description() const override { return ClassDescription(); }

  void BuildSearchOccurrenceList(TppDrawCommand* aDrawCommand, Integer aDrawCommandIndex,
                                 TppTextSearchOccurrenceList& aList, const std::string& aSearchString) override;
};
