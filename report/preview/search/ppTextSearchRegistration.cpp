/*
 * Adds the text search's classes to the preview's registries and takes them out again. Both
 * functions go by one shared flag, so a repeated call of either does nothing and the two can
 * alternate. The two lists of calls mirror each other: a class added to one belongs in the other
 * too.
 */
#include "report/preview/search/ppTextSearchRegistration.h"

#include "report/output/pages/ppDrwCmd.h"
#include "report/output/richtext/ppRichTxDrwCmd.h"
#include "report/preview/window/ppPreview.h"
#include "report/preview/search/ppTextSearchCustomEngine.h"
#include "report/preview/search/ppTextSearchDrawCommandHighlighter.h"
#include "report/preview/search/ppTextSearchHighlighter.h"
#include "report/preview/search/ppTextSearchPreview.h"
#include "report/preview/search/ppTextSearchRichTextEngine.h"
#include "report/preview/search/ppTextSearchRichTextHighlighter.h"
#include "report/preview/search/ppTextSearchToolbox.h"

namespace {

// A plain bool needs no destructor, so the flag can still be read when the object below
// unregisters at the program's end.
bool& Registered() {
  static bool registered = false;
  return registered;
}

// Takes the registrations out when the program ends. Made after the
// registries' own lists, so it goes before them.
struct TppTextSearchUnRegistration {
  ~TppTextSearchUnRegistration() { ppUnRegisterTextSearch(); }
};

}  // namespace

void ppRegisterTextSearch() {
  if (Registered()) return;
  Registered() = true;
  TppPreviewPlugIn::RegisterSearchPreview(TppTextSearchPreview::StaticClass());
  TppTextSearchEngineRegistry::Register(TppTextSearchRichTextEngine::StaticClass());
  TppTextSearchDrawCommandHighlightRegistry::Register(TppDrawText::StaticClass(),
                                                      TppTextSearchSelectionHighlighter::StaticClass());
  TppTextSearchDrawCommandHighlightRegistry::Register(TppDrawRichText::StaticClass(),
                                                      TppTextSearchRichTextHighlighter::StaticClass());
  TppTextSearchToolboxRegistry::Register(TppTextSearchToolbox::StaticClass());
  // Built when control first gets here, and only once even if the search is registered again
  // later. If the search was already taken out by hand, the flag turns its call at the end into a
  // no-op.
  static TppTextSearchUnRegistration unRegistration;
}

void ppUnRegisterTextSearch() {
  if (!Registered()) return;
  Registered() = false;
  // Another class may have been registered as the search pane since; it is then left in place.
  if (TppPreviewPlugIn::GetSearchPreviewClass() == TppTextSearchPreview::StaticClass())
    TppPreviewPlugIn::UnRegisterSearchPreview();
  TppTextSearchEngineRegistry::UnRegister(TppTextSearchRichTextEngine::StaticClass());
  TppTextSearchDrawCommandHighlightRegistry::UnRegister(TppDrawText::StaticClass(),
                                                        TppTextSearchSelectionHighlighter::StaticClass());
  TppTextSearchDrawCommandHighlightRegistry::UnRegister(TppDrawRichText::StaticClass(),
                                                        TppTextSearchRichTextHighlighter::StaticClass());
  TppTextSearchToolboxRegistry::UnRegister();
}
