/*
 * Implements the runtime class support of TRowsPipeline, with TppDataPipeline as its base.
 */
#include "RowsPipeline.h"

FOLIAN_IMPLEMENT_CLASS(TRowsPipeline, TppDataPipeline, nullptr)
