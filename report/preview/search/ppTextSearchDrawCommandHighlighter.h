#pragma once
// Highlighters mark one search hit on the page shown in the preview.
//
// TppTextSearchDrawCommandHighlighter is the base of all of them; the engine
// sets the options (CaseSensitive, WholeWord), the screen device's scales
// and where its page starts in its bitmap on the shared instance before
// every CreateHighlight and EraseHighlight.
// A text highlighter answers a new draw command that the engine draws over
// the hit after the page (owned by the engine from then on); a highlighter
// that recolours the command itself answers nullptr and the engine draws
// the command again.
//
// TppTextSearchDrawCommandHighlightRegistry maps draw-command classes to
// highlighter classes and keeps one shared instance per highlighter class.
// A command's class is looked up with its ancestors; of the matching
// entries the most general class wins, and of equal classes the later
// entry.
#include <string>

#include "platform/graphics/Graphics.h"
#include "platform/rtti/Component.h"

class TppDrawCommand;
class TppTextSearchOccurrence;

class TppTextSearchDrawCommandHighlighter : public TPersistent {
  FOLIAN_CLASS(TppTextSearchDrawCommandHighlighter, TPersistent)

 public:
  TppTextSearchDrawCommandHighlighter();

  // The highlight for aOccurrence in aDrawCommand, or nullptr. Base: the
  // argument checks only (ESearchHighlightError for a missing command,
  // occurrence or canvas).
  virtual TppDrawCommand* CreateHighlight(TppDrawCommand* aDrawCommand, TppTextSearchOccurrence* aOccurrence,
                                          TCanvas* aCanvas, const std::string& aSearchString);
  // Undoes a highlight made inside the command. Base: the argument checks.
  virtual void EraseHighlight(TppDrawCommand* aDrawCommand, TppTextSearchOccurrence* aOccurrence, TCanvas* aCanvas,
                              const std::string& aSearchString);

  double GetVerticalScale() const { return verticalScale_; }
  void SetVerticalScale(double aValue) { verticalScale_ = aValue; }
  double GetHorizontalScale() const { return horizontalScale_; }
  void SetHorizontalScale(double aValue) { horizontalScale_ = aValue; }
  // The top left corner of the screen device's page in its bitmap (pixels).
  TPoint GetPageOrigin() const { return pageOrigin_; }
  void SetPageOrigin(const TPoint& aValue) { pageOrigin_ = aValue; }
  TColor GetColor() const { return color_; }
  void SetColor(TColor aValue) { color_ = aValue; }
  bool GetCaseSensitive() const { return caseSensitive_; }
  void SetCaseSensitive(bool aValue) { caseSensitive_ = aValue; }
  bool GetWholeWord() const { return wholeWord_; }
  void SetWholeWord(bool aValue) { wholeWord_ = aValue; }
  bool GetTransparent() const { return transparent_; }
  void SetTransparent(bool aValue) { transparent_ = aValue; }
  TColor GetTextColor() const { return textColor_; }
  void SetTextColor(TColor aValue) { textColor_ = aValue; }

 protected:
  // The checks every highlighter runs first (aCheckCanvas: CreateHighlight).
  void CheckArguments(TppDrawCommand* aDrawCommand, TppTextSearchOccurrence* aOccurrence, TCanvas* aCanvas,
                      bool aCheckCanvas) const;

 private:
  double verticalScale_ = 1.0;
  double horizontalScale_ = 1.0;
  TPoint pageOrigin_{};
  TColor color_ = clHighlight;
  bool caseSensitive_ = false;
  bool wholeWord_ = false;
  bool transparent_ = false;
  TColor textColor_ = clHighlightText;
};

class TppTextSearchDrawCommandHighlightRegistry {
 public:
  // Appends the pair (duplicates allowed).
  static void Register(TClass aDrawCommandClass, TClass aHighlighterClass);
  // Deletes the entry found for aDrawCommandClass when it names
  // aHighlighterClass; otherwise looks on from the next entry.
  static void UnRegister(TClass aDrawCommandClass, TClass aHighlighterClass);
  // The class itself or one of its ancestors is registered.
  static bool IsRegistered(TClass aDrawCommandClass);
  // The highlighter class for the command's class; ESearchError when none.
  static TClass GetHighlighterForDrawCommand(const TppDrawCommand* aDrawCommand);
  // The shared instance of that class (made on first demand, kept until the
  // program ends).
  static TppTextSearchDrawCommandHighlighter* HighlighterForDrawCommand(const TppDrawCommand* aDrawCommand);
  // The entry for aDrawCommandClass among the entries from aStart on; -1
  // when none.
  static Integer FindDrawCommandIndex(TClass aDrawCommandClass, Integer aStart);
};
