/*
 * Moves search criteria and layout between a report and what a background job keeps of it:
 * detached field copies under a group, and a binary template in a memory stream. Each half is a
 * pair of calls, one filling the holder from a report and the other applying it to a report, so
 * the filling comes first. Reports arrive as plain TObject pointers; criteria are reached by a
 * cast to IppAutoSearchReport, the layout through the script bridge. An object that offers neither
 * is passed over without an error.
 */
#include "report/output/producer/ppBackgroundRTTI.h"

#include "platform/core/ScopeGuard.h"
#include "platform/io/Streams.h"
#include "report/model/ppASField.h"
#include "report/model/scripting/ppRTTI.h"
#include "report/model/settings/ppTmplat.h"
#include "report/output/producer/ppProd.h"

namespace {

IppAutoSearchReport* AutoSearchReport(TObject* aProducer) { return dynamic_cast<IppAutoSearchReport*>(aProducer); }

// The producer's published Template, found through the script bridge.
TppTemplate* ProducerTemplate(TObject* aProducer) {
  // A missing wrapper, an unreadable property and a value of another class all end as nullptr,
  // which both stream methods take as nothing to do.
  if (!aProducer) return nullptr;
  const TraRTTI* wrapper = TraRTTIClassRegistry::FindRTTIClass(aProducer->ClassType());
  TraValue value;
  if (!wrapper || !wrapper->ReadPropertyValue(aProducer, "Template", value)) return nullptr;
  const auto* object = std::get_if<TObject*>(&value);
  return object ? dynamic_cast<TppTemplate*>(*object) : nullptr;
}

// Runs aWork on the template as a plain binary template at the stream's
// start, without telling a browser of stored templates, and puts the
// template's settings back afterwards.
template <class Work>
void WithSnapshotSettings(TppTemplate* aTemplate, Work aWork) {
  // Locals go in reverse order, so offset and format are put back while NotifyExplorer is still
  // false, also when aWork throws.
  const auto notify = RestoreOnExit(aTemplate->NotifyExplorer);
  aTemplate->NotifyExplorer = false;
  const Integer offset = aTemplate->GetOffset();
  const TppFormatType format = aTemplate->GetFormat();
  const auto restore = ScopeExit([&] {
    aTemplate->SetOffset(offset);
    aTemplate->SetFormat(format);
  });
  aTemplate->SetOffset(0);
  aTemplate->SetFormat(ftBinary);
  aWork();
}

}  // namespace

// ---- criteria --------------------------------------------------------------------------------

bool TppAutoSearchRTTI::HasAutoSearchFields(TObject* aProducer) {
  IppAutoSearchReport* report = AutoSearchReport(aProducer);
  return report && report->GetAutoSearchFieldCount() > 0;
}

void TppAutoSearchRTTI::CopyAutoSearchField(const TppAutoSearchField* aSource, TppAutoSearchField* aTarget) {
  aTarget->Assign(aSource);
  aTarget->UpdateFrom(aSource);
  // Set last, so the name ends as the source's whatever the two calls above did to it.
  aTarget->SetDataPipelineName(aSource->GetDataPipelineName());
}

void TppAutoSearchRTTI::GetAutoSearchFields(TObject* aProducer, TppAutoSearchGroups* aGroups) {
  if (!aGroups) return;
  // Cleared before the producer is checked, so one without criteria leaves the groups empty
  // instead of holding an earlier job's fields.
  aGroups->FreeGroups();
  if (!HasAutoSearchFields(aProducer)) return;
  IppAutoSearchReport* report = AutoSearchReport(aProducer);
  // One group holds the copies as its children, so they go with the groups.
  auto* group = new TppAutoSearchGroup(nullptr);
  group->SetParent(aGroups);
  for (Integer i = 0; i < report->GetAutoSearchFieldCount(); ++i) {
    TppAutoSearchField* source = report->GetAutoSearchField(i);
    if (!source) continue;
    auto* copy = new TppAutoSearchField(nullptr);
    copy->SetParent(group);
    CopyAutoSearchField(source, copy);
  }
}

void TppAutoSearchRTTI::SetAutoSearchFields(TObject* aProducer, TppAutoSearchGroups* aGroups) {
  if (!aGroups) return;
  std::vector<TppAutoSearchField*> fields;
  aGroups->GetFields(fields);
  if (fields.empty() || !AutoSearchReport(aProducer)) return;
  // With two saved fields, a report that has two gets them overwritten, one that has none gets two
  // created, and one that has three raises an error.
  if (AutoSearchReport(aProducer)->GetAutoSearchFieldCount() > 0)
    CopyAutoSearchFields(aProducer, fields);
  else
    CreateAutoSearchFields(aProducer, fields);
}

void TppAutoSearchRTTI::CopyAutoSearchFields(TObject* aProducer, const std::vector<TppAutoSearchField*>& aFields) {
  IppAutoSearchReport* report = AutoSearchReport(aProducer);
  // Fields are paired by position, not by name, so the counts must agree; checking first leaves
  // the report unchanged on a mismatch.
  if (!report || report->GetAutoSearchFieldCount() != static_cast<Integer>(aFields.size()))
    throw EBackgroundPrintError(
        "TppAutoSearchRTTI.CopyAutoSearchFields: The report in the background thread has different autosearch "
        "fields than the request.");
  for (size_t i = 0; i < aFields.size(); ++i)
    CopyAutoSearchField(aFields[i], report->GetAutoSearchField(static_cast<Integer>(i)));
}

void TppAutoSearchRTTI::CreateAutoSearchFields(TObject* aProducer, const std::vector<TppAutoSearchField*>& aFields) {
  IppAutoSearchReport* report = AutoSearchReport(aProducer);
  if (!report) return;
  for (TppAutoSearchField* field : aFields) {
    TppAutoSearchField* created = report->CreateAutoSearchCriteria(
        field->GetTableName(), field->GetFieldName(), field->GetMandatory(), field->GetSearchExpression(),
        field->GetSearchOperator(), field->GetDataType(), field->GetFieldAlias());
    // Carries over what the creation arguments leave out, such as the pipeline name.
    CopyAutoSearchField(field, created);
  }
}

// ---- layout ------------------------------------------------------------------------------------

void TppReportTemplateRTTI::SaveToStream(TObject* aProducer, TMemoryStream* aStream) {
  TppTemplate* layout = ProducerTemplate(aProducer);
  if (!layout || !aStream) return;
  WithSnapshotSettings(layout, [&] {
    // Emptied first so that a shorter layout leaves no tail of older data behind it.
    aStream->SetSize(0);
    layout->SaveToStream(aStream);
    aStream->SetPosition(0);
  });
}

void TppReportTemplateRTTI::LoadFromStream(TObject* aProducer, TMemoryStream* aStream) {
  TppTemplate* layout = ProducerTemplate(aProducer);
  if (!layout || !aStream) return;
  WithSnapshotSettings(layout, [&] {
    // Rewound here too, so the load does not depend on where an earlier read left the stream.
    aStream->SetPosition(0);
    layout->LoadFromStream(aStream);
  });
}
