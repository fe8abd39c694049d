#pragma once
// TppTextSearchRichTextHighlighter marks a hit in a rich-text command
// (TppDrawRichText) inside the command's own rich text: the hit's characters
// take RichTextColor on RichBackColor, and the colours they had are kept in
// the hit (SavedTextColor, SavedBackColor) until EraseHighlight puts them
// back. CreateHighlight answers no command of its own: the engine draws the
// rich-text command again, which now carries the colours.
//
// Both operations load the command's rich text into a hidden rich edit of
// their own, select the hit (its 0-based position, as many characters as the
// search text has), recolour the selection and write the document back over
// the command's rich text. A highlight and its erasing leave a document equal
// to the one before; a hit spanning characters of several colours gets the
// colour of its first character back on all of them.
#include <string>

#include "report/preview/search/ppTextSearchDrawCommandHighlighter.h"

class TppDrawRichText;
class TppRichEdit;

class TppTextSearchRichTextHighlighter : public TppTextSearchDrawCommandHighlighter {
  FOLIAN_CLASS(TppTextSearchRichTextHighlighter, TppTextSearchDrawCommandHighlighter)

 public:
  // Cream letters on dark blue.
  static constexpr TColor RichBackColor = 0x6A240A;
  static constexpr TColor RichTextColor = 0xF0FBFF;

  TppTextSearchRichTextHighlighter() = default;

  // Recolours the hit; always nullptr.
  TppDrawCommand* CreateHighlight(TppDrawCommand* aDrawCommand, TppTextSearchOccurrence* aOccurrence,
                                  TCanvas* aCanvas, const std::string& aSearchString) override;
  // The hit's saved colours back; the hit counts as not highlighted
  // afterwards (SavedBackColor and SavedTextColor -1), and a hit that is not
  // highlighted is left alone, so a second erase changes nothing.
  void EraseHighlight(TppDrawCommand* aDrawCommand, TppTextSearchOccurrence* aOccurrence, TCanvas* aCanvas,
                      const std::string& aSearchString) override;

  // Loads the command's rich text into aRichEdit, gives the hit aTextColor
  // on aBackColor, saves the colours replaced in aOccurrence and writes the
  // document back over the command's rich text.
  virtual void ApplyRichTextColors(TppRichEdit* aRichEdit, TppDrawRichText* aDrawRichText, TColor aBackColor,
                                   TColor aTextColor, const std::string& aSearchString,
                                   TppTextSearchOccurrence* aOccurrence);
};
