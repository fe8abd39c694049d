#pragma once
// TppTextSearchToolbox: the text matcher and the measuring the search
// engines and highlighters share. The engines and highlighters reach it
// through TppTextSearchToolboxRegistry::GetToolbox, so a registered
// descendant replaces any of its operations for the whole process.
//
// Texts are UTF-8; every position and length here counts characters (code
// points), not bytes.
//
// Whole-word matching does not use a regular expression's word boundary:
// a word ends only at one of the 30 delimiters (blank " . ' , ? ; : ( ) ! @
// # $ % ^ & * - + = { } [ ] / ~ ` | \) or at the end of the text. Letters,
// digits, tab, "_" and every character above 127 belong to words. A search
// text that is one delimiter (a hyphen) is matched plainly in either mode; a
// longer one, delimiters only or a phrase, is tested at its outer ends. Without case, both sides are compared
// in upper case as the user's language writes it, character for character.
#include <string>

#include "platform/richtext/RichText.h"
#include "platform/rtti/Component.h"
#include "report/model/types/ppTypes.h"

class TCanvas;
class TStrings;
class TppDrawText;
class TppRichEdit;

class TppTextSearchToolbox : public TPersistent {
  FOLIAN_CLASS(TppTextSearchToolbox, TPersistent)

 public:
  TppTextSearchToolbox() = default;

  // Clears aList and adds the 30 delimiters in their fixed order, each a
  // one-character string (the blank first).
  virtual void FillDelimiters(TStrings* aList) const;
  // The height of one line of aDrawText on the screen, in thousandths of mm
  // (aScale: the screen device's vertical scale). The canvas keeps the
  // command's font at screen size afterwards. ESearchError without a canvas.
  virtual Integer CalculateLineHeight(const TppDrawText* aDrawText, TCanvas* aCanvas, double aScale) const;
  // Pixel width of aText on aCanvas, tabs expanded at the default tab stops.
  virtual Integer TextWidth(const std::string& aText, TCanvas* aCanvas) const;
  // The 1-based character position of the first match of aSearchString in
  // aText, 0 when none (also for an empty search string). Also answered in
  // aPosition.
  virtual Integer FindPosition(const std::string& aText, const std::string& aSearchString, bool aCaseSensitive,
                               bool aWholeWord, Integer& aPosition) const;
  // The rich edit's own search: the 0-based position of the first match of
  // aSearchString lying wholly in the aLength characters from aStart (0-based,
  // characters as the rich text counts them), -1 when none (also for an
  // empty search string).
  virtual Integer FindRichText(const TppRichEdit* aRichEdit, const std::string& aSearchString,
                               TRichFindOptions aOptions, Integer aLength, Integer aStart) const;
  // StringReplace with the caller's replace-all and ignore-case flags.
  virtual void ReplaceText(const std::string& aText, const std::string& aOldPattern, const std::string& aNewPattern,
                           bool aReplaceAll, bool aIgnoreCase, std::string& aResult) const;

  // True when aChar (one character, UTF-8) is one of the delimiters.
  static bool IsDelimiter(const std::string& aChar);
};

// The toolbox class in use (TppTextSearchToolbox when none is registered),
// and its one shared instance.
class TppTextSearchToolboxRegistry {
 public:
  // A class that is not a TppTextSearchToolbox raises ESearchError.
  static void Register(TClass aToolboxClass);
  static void UnRegister();
  static TClass GetToolboxClass();
  // The shared instance of the class in use (made again after the class
  // changed).
  static const TppTextSearchToolbox& GetToolbox();
};
