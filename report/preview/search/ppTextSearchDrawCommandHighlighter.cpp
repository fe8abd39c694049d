/*
 * Maps draw-command classes to highlighter classes and hands out one shared highlighter object for
 * each highlighter class. Registering fills a list of class pairs. A request for a command's
 * highlighter searches that list through the command's ancestry, then reuses the object already
 * made for the class found or creates it. Because the objects are shared, options set on one stay
 * in force for its next user. The base highlighter itself marks nothing and only validates
 * arguments.
 */
#include "report/preview/search/ppTextSearchDrawCommandHighlighter.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "report/output/pages/ppDrawCommand.h"
#include "report/preview/search/ppTextSearchErrors.h"
#include "report/preview/search/ppTextSearchOccurrence.h"

FOLIAN_IMPLEMENT_CLASS(TppTextSearchDrawCommandHighlighter, TPersistent, nullptr)

TppTextSearchDrawCommandHighlighter::TppTextSearchDrawCommandHighlighter() = default;

void TppTextSearchDrawCommandHighlighter::CheckArguments(TppDrawCommand* aDrawCommand,
                                                         TppTextSearchOccurrence* aOccurrence, TCanvas* aCanvas,
                                                         bool aCheckCanvas) const {
  if (!aDrawCommand)
    throw ESearchHighlightError(
        "TppTextSearchDrawCommandHighlighter.CreateHighlight: Must pass a non nil draw command object.");
  if (!aOccurrence)
    throw ESearchHighlightError(
        "TppTextSearchDrawCommandHighlighter.CreateHighlight: Must pass a non nil draw command search Artifact "
        "object.");
  // Only CreateHighlight needs a canvas; EraseHighlight passes false here, so it accepts a null
  // one.
  if (aCheckCanvas && !aCanvas)
    throw ESearchHighlightError(
        "TppTextSearchDrawCommandHighlighter.CreateHighlight: Must pass a non nil TCanvas object.");
}

TppDrawCommand* TppTextSearchDrawCommandHighlighter::CreateHighlight(TppDrawCommand* aDrawCommand,
                                                                     TppTextSearchOccurrence* aOccurrence,
                                                                     TCanvas* aCanvas,
                                                                     const std::string& /*aSearchString*/) {
  CheckArguments(aDrawCommand, aOccurrence, aCanvas, true);
  return nullptr;
}

void TppTextSearchDrawCommandHighlighter::EraseHighlight(TppDrawCommand* aDrawCommand,
                                                         TppTextSearchOccurrence* aOccurrence, TCanvas* aCanvas,
                                                         const std::string& /*aSearchString*/) {
  CheckArguments(aDrawCommand, aOccurrence, aCanvas, false);
}

// ---- TppTextSearchDrawCommandHighlightRegistry ----------------------------------------------------

namespace {

// Nothing checks on registration that highlighterClass really is a highlighter; that shows only
// when HighlighterForDrawCommand creates the object.
struct HighlightPair {
  TClass drawCommandClass;
  TClass highlighterClass;
};

// The pairs in registration order and the shared highlighters made so far;
// both live until the program ends.
struct HighlightRegistry {
  std::vector<HighlightPair> pairs;
  // Owned here, so callers must not delete what they are given. Growth of the vector moves the
  // unique_ptrs, not the highlighters, and pointers handed out earlier stay valid.
  std::vector<std::unique_ptr<TppTextSearchDrawCommandHighlighter>> instances;
};

// The registry is built on the first call, so classes may register from static initialisers in any
// order.
HighlightRegistry& Registry() {
  static HighlightRegistry registry;
  return registry;
}

}  // namespace

void TppTextSearchDrawCommandHighlightRegistry::Register(TClass aDrawCommandClass, TClass aHighlighterClass) {
  Registry().pairs.push_back({aDrawCommandClass, aHighlighterClass});
}

void TppTextSearchDrawCommandHighlightRegistry::UnRegister(TClass aDrawCommandClass, TClass aHighlighterClass) {
  std::vector<HighlightPair>& pairs = Registry().pairs;
  Integer index = FindDrawCommandIndex(aDrawCommandClass, 0);
  while (index != -1) {
    if (pairs[static_cast<size_t>(index)].highlighterClass == aHighlighterClass) {
      // Erasing shifts the later entries and makes index stale, hence the immediate return: one
      // call removes at most one pair. A highlighter object already made stays in instances.
      pairs.erase(pairs.begin() + index);
      return;
    }
    index = FindDrawCommandIndex(aDrawCommandClass, index + 1);
  }
}

bool TppTextSearchDrawCommandHighlightRegistry::IsRegistered(TClass aDrawCommandClass) {
  return FindDrawCommandIndex(aDrawCommandClass, 0) != -1;
}

// Every match is an ancestor of the same class, so two matches can always be ranked. With the
// entries Derived, Base, Base and a Derived command, found goes 0, 1, 2; with Base, Derived it
// stays 0, because Base does not inherit from Derived.
Integer TppTextSearchDrawCommandHighlightRegistry::FindDrawCommandIndex(TClass aDrawCommandClass, Integer aStart) {
  if (!aDrawCommandClass) return -1;
  const std::vector<HighlightPair>& pairs = Registry().pairs;
  Integer found = -1;
  // A negative start counts as 0, and a start past the end gives -1, so UnRegister can pass index
  // + 1 unchecked.
  for (Integer i = std::max<Integer>(aStart, 0); i < static_cast<Integer>(pairs.size()); ++i) {
    const TClass entry = pairs[static_cast<size_t>(i)].drawCommandClass;
    if (!entry || !aDrawCommandClass->InheritsFrom(entry)) continue;
    // The most general class wins; of equal classes the later entry.
    if (found == -1 || pairs[static_cast<size_t>(found)].drawCommandClass->InheritsFrom(entry)) found = i;
  }
  return found;
}

TClass TppTextSearchDrawCommandHighlightRegistry::GetHighlighterForDrawCommand(const TppDrawCommand* aDrawCommand) {
  const Integer index = aDrawCommand ? FindDrawCommandIndex(aDrawCommand->ClassType(), 0) : -1;
  if (index == -1)
    throw ESearchError(
        "TppTextSearchHighlightRegistry.GetHighlighterForDrawCommand: Unable to find highlighter class for: " +
        (aDrawCommand ? aDrawCommand->ClassName() : std::string("nil")) + ".");
  return Registry().pairs[static_cast<size_t>(index)].highlighterClass;
}

TppTextSearchDrawCommandHighlighter* TppTextSearchDrawCommandHighlightRegistry::HighlighterForDrawCommand(
    const TppDrawCommand* aDrawCommand) {
  const TClass highlighterClass = GetHighlighterForDrawCommand(aDrawCommand);
  std::vector<std::unique_ptr<TppTextSearchDrawCommandHighlighter>>& instances = Registry().instances;
  // One instance of each class, of exactly that class.
  for (const auto& instance : instances)
    if (instance->ClassType() == highlighterClass) return instance.get();
  // Held as a TPersistent until the cast below proves its type; if the cast fails, the throw frees
  // the object. A null class ends in the same error.
  std::unique_ptr<TPersistent> made(highlighterClass ? highlighterClass->Create(nullptr) : nullptr);
  auto* highlighter = dynamic_cast<TppTextSearchDrawCommandHighlighter*>(made.get());
  if (!highlighter)
    throw ESearchError("TppTextSearchHighlightRegistry.HighlighterForDrawCommand: " +
                       (highlighterClass ? highlighterClass->ClassName() : std::string("nil")) +
                       " is not a highlighter.");
  // Without this, made would delete the object on return while instances still holds it.
  made.release();
  instances.emplace_back(highlighter);
  return highlighter;
}
