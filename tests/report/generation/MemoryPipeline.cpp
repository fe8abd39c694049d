// The class object of the in-memory test pipeline for the generation and
// barcode tests (the model tests define their own).
#include "tests/report/model/MemoryPipeline.h"

FOLIAN_IMPLEMENT_CLASS(TMemoryPipeline, TppDataPipeline, [](TClassBuilder<TMemoryPipeline>& b) {
  b.Property("UserName", &TMemoryPipeline::GetUserName, &TMemoryPipeline::SetUserName);
  b.Property("Visible", &TMemoryPipeline::GetVisible, &TMemoryPipeline::SetVisible).Default(true);
})
