/*
 * Carries out loading, saving and clearing for the template that a report owns. A load passes
 * through StartLoad, ComponentRead, CheckRead and EndLoad: the report's contents are parked in
 * savedReport_, the components read are collected in newReport_ and othersRead_, and EndLoad
 * transfers one of the two held reports back and frees what is left. Meanwhile the reader hooks
 * keep names unique in the form. TReportLink clears those pointers when something else frees a
 * held component, so a component is unlinked with Forget before the template frees it itself.
 */
#include "report/generation/core/ppReportTemplate.h"

#include <exception>

#include "platform/core/TextUtils.h"
#include "platform/rtti/Filer.h"
#include "report/generation/core/ppBands.h"
#include "report/generation/core/ppClassGroup.h"
#include "report/generation/core/ppCustomReport.h"
#include "report/model/ppDB.h"
#include "report/model/ppParameter.h"
#include "report/model/types/ppUtilsStringIds.h"
#include "report/model/types/ppUtilsStrings.h"

namespace {
// Designer notices of a template's work on its report.
constexpr Integer kDesignerSourceNameChanged = 1124;
constexpr Integer kDesignerLoadStart = 1146;
constexpr Integer kDesignerLoadEnd = 1147;
constexpr Integer kDesignerNewStart = 1154;
constexpr Integer kDesignerNewEnd = 1155;
constexpr Integer kDesignerSaveStart = 1156;

constexpr const char* kLoadWhilePrinting = "A template cannot be loaded while the report prints.";
}  // namespace

FOLIAN_IMPLEMENT_CLASS(TppReportTemplate, TppTemplate, nullptr)

namespace {
// Frees the report's groups (with their bands) and bands: a report leaves
// them to their owner, and the saved copy has none.
void FreeBandsAndGroups(TppCustomReport* aReport) {
  while (aReport->GetGroupCount() > 0) aReport->GetGroup(aReport->GetGroupCount() - 1)->Free();
  while (aReport->GetBandCount() > 0) aReport->GetBand(aReport->GetBandCount() - 1)->Free();
}

// Frees a report a load held, with what it still holds.
void FreeHeldReport(TppCustomReport* aReport) {
  FreeBandsAndGroups(aReport);
  aReport->Free();
}
}  // namespace

// Watch asks a component to announce its destruction, and Notification then drops the matching
// pointer, so that EndLoad and the destructor do not free it a second time.
class TppReportTemplate::TReportLink : public TComponent {
 public:
  explicit TReportLink(TppReportTemplate& aTemplate) : TComponent(nullptr), template_(aTemplate) {}
  void Watch(TComponent* aComponent) {
    if (aComponent) FreeNotification(aComponent);
  }
  void Forget(TComponent* aComponent) {
    if (aComponent) RemoveFreeNotification(aComponent);
  }

 protected:
  void Notification(TComponent* aComponent, TOperation aOperation) override {
    TComponent::Notification(aComponent, aOperation);
    if (aOperation != opRemove) return;
    // The pointers are only compared here, since aComponent is already being destroyed.
    if (aComponent == template_.newReport_) template_.newReport_ = nullptr;
    if (aComponent == template_.savedReport_) template_.savedReport_ = nullptr;
    std::erase(template_.othersRead_, aComponent);
  }

 private:
  TppReportTemplate& template_;
};

TppReportTemplate::TppReportTemplate(TComponent* aReport)
    : TppTemplate(aReport), link_(std::make_unique<TReportLink>(*this)) {
  SetFileExtension("rtm");
  SetFileFilter("Report file (*.rtm)|*.rtm");
}

TppReportTemplate::~TppReportTemplate() {
  // A template destroyed in the middle of a load still owns the saved copy. Forgetting it and
  // clearing the member first keeps Notification out of the way while it is freed.
  if (savedReport_) {
    TppCustomReport* saved = savedReport_;
    link_->Forget(saved);
    savedReport_ = nullptr;
    FreeHeldReport(saved);
  }
  if (newReport_) link_->Forget(newReport_);
  newReport_ = nullptr;
  FreeOthersRead();
}

void TppReportTemplate::FreeOthersRead() {
  // Each round takes the last entry and tests the list again, because freeing one component can
  // free others of the list, which Notification then erases. An iterator would not survive that.
  while (!othersRead_.empty()) {
    TComponent* other = othersRead_.back();
    othersRead_.pop_back();
    link_->Forget(other);
    if (auto* report = dynamic_cast<TppCustomReport*>(other))
      FreeHeldReport(report);
    else
      other->Free();
  }
}

// Answers nullptr when the owner is missing or is not a report; the callers test for it.
TppCustomReport* TppReportTemplate::GetReport() const { return dynamic_cast<TppCustomReport*>(GetOwner()); }

TComponent* TppReportTemplate::GetRoot() const {
  TComponent* report = GetOwner();
  if (!report) return nullptr;
  return report->Owner() ? report->Owner() : report;
}

bool TppReportTemplate::StartLoad() {
  if (!TppTemplate::StartLoad()) return false;
  TppCustomReport* report = GetReport();
  if (!report) return false;
  // Not while the report generates pages: they use the bands a load
  // replaces.
  if (report->GetPrinting()) throw ETemplateLoadError(kLoadWhilePrinting);
  // An ownerless report of the same class takes the contents. Until EndLoad it is what a failed
  // load is restored from.
  auto* copy = dynamic_cast<TppCustomReport*>(report->ClassType()->Create(nullptr));
  if (!copy) return false;
  savedReport_ = copy;
  link_->Watch(copy);
  copy->AddState(pstLoadingTemplate);
  report->AddState(pstLoadingTemplate);
  // The argument of Transfer is the source, so the report's contents go into the copy. Both
  // reports already carry pstLoadingTemplate, so whatever the move triggers can see that a load is
  // running.
  copy->Transfer(report);
  report->NotifyDesigner(kDesignerLoadStart, report);
  return true;
}

// The first report read becomes the new layout. A second report, or a component that is no report,
// goes to othersRead_, and a list that is not empty makes CheckRead fail. With reports A and B in
// the stream, A lands in newReport_ and B in othersRead_.
void TppReportTemplate::ComponentRead(TComponent* aComponent) {
  auto* read = dynamic_cast<TppCustomReport*>(aComponent);
  if (!read || newReport_) {
    // Not a layout of one report: held to be freed when the load fails.
    if (aComponent) {
      othersRead_.push_back(aComponent);
      link_->Watch(aComponent);
    }
    return;
  }
  newReport_ = read;
  link_->Watch(read);
  read->AddState(pstLoadingTemplate);
  if (savedReport_) read->TakeTemplateNotification(savedReport_);
}

void TppReportTemplate::ReaderSetName(TReader& aReader, TComponent* aComponent, std::string& aName) {
  TppTemplate::ReaderSetName(aReader, aComponent, aName);
  TppCustomReport* report = GetReport();
  TComponent* form = report ? report->Owner() : nullptr;
  // Only a named component read straight into the report's form can clash with the form's names,
  // so the others keep the name they came with.
  if (!form || aComponent->Owner() != form || aReader.Root != form || aName.empty()) return;
  TComponent* existing = form->FindComponent(aName);
  if (!existing || existing == aComponent) return;
  // The form already has a component of that name: the read one takes a
  // free name, and references to the old name follow it.
  if (auto* communicator = dynamic_cast<TppCommunicator*>(aComponent)) communicator->AddState(pstRenameWhileLoading);
  const std::string newName = report->GetUniqueName(aComponent);
  // Both names are recorded before aName is overwritten, because ReaderReferenceName needs the
  // pair. If Label1 is taken and GetUniqueName answers Label7, a later reference to Label1 becomes
  // Label7.
  RenamedComponents().emplace_back(aName, newName);
  aName = newName;
}

void TppReportTemplate::ReaderReferenceName(TReader& /*aReader*/, std::string& aName) {
  for (const auto& [oldName, newName] : RenamedComponents())
    if (SameText(aName, oldName)) {
      aName = newName;
      return;
    }
}

// Has to run before EndLoad, which empties othersRead_ and clears newReport_.
void TppReportTemplate::CheckRead() {
  if (!newReport_ || !othersRead_.empty()) throw EInvalidTemplateError(ppLoadStr(kStrInvalidTemplateFormat));
}

// Finishes a load that succeeded or failed. Without savedReport_ there is nothing to give back, so
// no contents are transferred.
void TppReportTemplate::EndLoad(bool aSuccess) {
  TppCustomReport* report = GetReport();
  std::exception_ptr failure;
  FreeOthersRead();
  if (report && savedReport_) {
    try {
      if (aSuccess && newReport_) {
        report->Transfer(newReport_);
        // A report that is not its own main report binds its pipelines here, once the new contents
        // have arrived.
        if (report->GetMainReport() != report) report->ResolveDataPipelines();
      } else {
        report->Transfer(savedReport_);
      }
    } catch (...) {
      // Taking the new layout failed: the report gets its own back, and the
      // load fails once everything is tidied up.
      failure = std::current_exception();
      if (aSuccess && newReport_) report->Transfer(savedReport_);
    }
  }
  // Frees both held reports with whatever the transfer left in them.
  for (TppCustomReport** held : {&savedReport_, &newReport_}) {
    TppCustomReport* r = *held;
    if (!r) continue;
    link_->Forget(r);
    *held = nullptr;
    FreeHeldReport(r);
  }
  if (report) {
    report->RemoveState(pstLoadingTemplate);
    report->NotifyDesigner(kDesignerLoadEnd, report);
  }
  TppTemplate::EndLoad(aSuccess);
  if (report) {
    report->Reset();
    report->SetModified(false);
  }
  // Rethrown only now, so that the held reports, the state flag, the designer notice and the base
  // class are settled after a failure too.
  if (failure) std::rethrow_exception(failure);
}

bool TppReportTemplate::StartSave() {
  TppCustomReport* report = GetReport();
  if (report) {
    report->AddState(pstSavingTemplate);
    report->NotifyDesigner(kDesignerSaveStart, report);
  }
  return true;
}

// The modified flag is cleared only after a successful save; the saving state goes either way.
void TppReportTemplate::EndSave(bool aSuccess) {
  TppCustomReport* report = GetReport();
  if (!report) return;
  if (aSuccess) report->SetModified(false);
  report->RemoveState(pstSavingTemplate);
}

void TppReportTemplate::SourceNameChanged() {
  if (TppCustomReport* report = GetReport()) report->NotifyDesigner(kDesignerSourceNameChanged, report);
}

void TppReportTemplate::DataPipelineChanged(TppDataPipeline* aPipeline) {
  TppCustomReport* report = GetReport();
  if (!report) return;
  // The previous pipeline is read from the database settings, so this relies on being called
  // before they take aPipeline. Its notification link stays when the report itself is bound to the
  // same pipeline.
  TppDataPipeline* old = GetDatabaseSettings()->GetDataPipeline();
  if (old && old != report->GetDataPipeline()) report->RemoveNotify(old);
  if (aPipeline) report->AddNotify(aPipeline);
}

void TppReportTemplate::New() {
  TppCustomReport* report = GetReport();
  if (!report) {
    TppTemplate::New();
    return;
  }
  report->NotifyDesigner(kDesignerNewStart, report);
  report->NotifyClearing();
  TppDetailBand* detail = report->GetTemplateDetailBand();
  // Remembered before the bands are freed, and only when it differs from the report's own
  // pipeline; nullptr means there is nothing to put back.
  TppDataPipeline* detailPipeline =
      detail && detail->GetDataPipeline() != report->GetDataPipeline() ? detail->GetDataPipeline() : nullptr;
  FreeBandsAndGroups(report);
  report->CreateDefaultBands();
  report->FreeTemplateParameters();
  if (detailPipeline) report->GetTemplateDetailBand()->SetDataPipeline(detailPipeline);
  SetDescription(std::string());
  TppTemplate::New();
  report->NotifyDesigner(kDesignerNewEnd, report);
}

// ---- script bridge ---------------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TraTppReportTemplateRTTI, TraTppTemplateRTTI, nullptr)

const TraMemberTable& TraTppReportTemplateRTTI::Members() {
  using T = TppReportTemplate;
  static const TraMemberTable table =
      TraMembersOf<T>().Property("Report", [](T& t) { return t.GetReport(); }).Listed().Table();
  return table;
}

namespace {
// Registers the class during static initialisation and takes it out again at program end.
struct TppReportTemplateRegistration {
  TppReportTemplateRegistration() { RegisterClass(TppReportTemplate::StaticClass()); }
  ~TppReportTemplateRegistration() { UnRegisterClass(TppReportTemplate::StaticClass()); }
} reportTemplateRegistration;
const TraRegistration<TraTppReportTemplateRTTI> reportTemplateRTTIRegistration;
}  // namespace
