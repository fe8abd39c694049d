#pragma once
// The text search's errors. ESearchError (the family, declared with the
// search settings) covers misuse of the search objects; its kinds name the
// part that raised: the search pane, an engine, a highlighter. Every message
// begins with the class and operation that raised it and a colon.
#include "report/model/settings/ppTextSearchSettings.h"

FOLIAN_DECLARE_EXCEPTION(ESearchPreviewError, ESearchError)
FOLIAN_DECLARE_EXCEPTION(ESearchEngineError, ESearchError)
FOLIAN_DECLARE_EXCEPTION(ESearchHighlightError, ESearchError)
FOLIAN_DECLARE_EXCEPTION(ERichTextHighlightError, ESearchError)
