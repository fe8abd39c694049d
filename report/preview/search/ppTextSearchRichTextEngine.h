#pragma once
// TppTextSearchRichTextEngine ("Full Search"): the engine the preview uses.
// It searches the text commands as "Standard Search" does and the rich-text
// commands (TppDrawRichText) too; every other kind of command is passed
// over, so that a page's hits stand whatever else the page holds.
//
// A rich-text command is searched in the slice of its document that it shows
// (StartCharPos up to EndCharPos) with the rich edit's own search, loaded into
// one hidden rich edit the engine keeps for the purpose. Its hits carry
// LineNo 0, LineOccurrenceNo 0, 1, 2 ... and the 0-based position in the
// rich text; their SortTop values are spread evenly over the command's
// height, so they keep their text order within the command and fall in
// between the other commands of the page by height.
//
// A rich-text hit is highlighted inside the command's own rich text (the
// rich-text highlighter recolours it and remembers the colours it replaced
// in the hit), so the engine takes those colours back out before it moves
// away from the hit and when it clears the highlights of the page on screen.
#include <string>

#include "report/preview/search/ppTextSearchEngine.h"

class TppDrawRichText;
class TppRichEdit;

class TppTextSearchRichTextEngine : public TppTextSearchEngine {
  FOLIAN_CLASS(TppTextSearchRichTextEngine, TppTextSearchEngine)

 public:
  explicit TppTextSearchRichTextEngine(TComponent* aOwner) : TppTextSearchEngine(aOwner) {}

  static std::string ClassDescription() { return "Full Search"; }
  std::string Description() const override { return ClassDescription(); }

  // The highlight commands go; then the rich-text hits of the page on screen
  // get their own colours back (every highlighted hit of the page with Show
  // All, else the current hit).
  void ClearHighlights() override;
  void DoBeforeMoveBackward() override { EraseCurrentRichTextHighlight(); }
  void DoBeforeMoveForward() override { EraseCurrentRichTextHighlight(); }
  // Text commands as "Standard Search" reads them, rich-text commands in the
  // slice they show; nothing for any other kind.
  void BuildSearchOccurrenceList(TppDrawCommand* aDrawCommand, Integer aDrawCommandIndex,
                                 TppTextSearchOccurrenceList& aList, const std::string& aSearchString) override;
  // With two hits or more, hit i gets SortTop aTop + i * (aHeight div count).
  virtual void SpreadOccurrenceTops(TppTextSearchOccurrenceList& aList, Integer aTop, Integer aHeight);

  // The hits of one rich-text command, appended to aList. A document that
  // cannot be read raises ERichTextHighlightError.
  void BuildRichTextSearchOccurrenceList(TppDrawRichText* aDrawRichText, Integer aDrawCommandIndex,
                                         TppTextSearchOccurrenceList& aList, const std::string& aSearchString);
  // The current hit's colours back, unless Show All is on.
  void EraseCurrentRichTextHighlight();
  // The colours aOccurrence saved back into aDrawCommand's rich text, by the
  // highlighter registered for the command.
  void EraseRichTextHighlight(TppDrawCommand* aDrawCommand, TppTextSearchOccurrence* aOccurrence);
  // The hidden rich edit the search loads rich text into (made on first use,
  // owned by the engine).
  TppRichEdit* GetRichEdit();
  // The command's whole rich-text stream, read from its start.
  static std::string ReadRichTextAsString(const TppDrawRichText* aDrawRichText);

 private:
  // The page on screen when the current result page is that page and it
  // holds commands; nullptr otherwise.
  TppPage* HighlightedPageOnScreen() const;

  TppRichEdit* richEdit_ = nullptr;
};
