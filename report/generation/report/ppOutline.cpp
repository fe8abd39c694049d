/*
 * Builds an outline of a report in step with page generation. Initialize discards the previous
 * tree, then either leaves one placeholder node or mirrors the report's participants in a tree of
 * node creators and starts listening. From then on each new page end reported by the report walks
 * the creator tree and raises highPageNo_, the mark that keeps a page generated again from being
 * handled twice. AddOutlineToPage can be called for a page at any point, since it works from a
 * snapshot of the node tree.
 */
#include "report/generation/report/ppOutline.h"

#include <memory>
#include <vector>

#include "report/generation/core/ppCustomEngine.h"
#include "report/generation/core/ppCustomReport.h"
#include "report/generation/report/ppReport.h"
#include "report/generation/report/ppSubRpt.h"
#include "report/output/pages/ppOutlineDrawCommand.h"

FOLIAN_IMPLEMENT_CLASS(TppOutline, TppCommunicator, nullptr)

namespace {

// The report events the outline listens to while it builds an outline; it
// acts on the page end only.
TppEventSet OutlineEvents() { return TppEventSet{evEndFirstPass, evEndPage, evStartPage}; }

// Calls PageEnded on aCreator and its descendants, parents first (a parent
// node's page node depends on whether its children still wait for theirs).
void FinishPage(TppOutlineNodeCreator* aCreator) {
  if (!aCreator) return;
  aCreator->PageEnded();
  for (Integer i = 0; i < aCreator->GetCreatorCount(); ++i) FinishPage(aCreator->GetCreator(i));
}

// Walks through creators of every kind, because group creators may sit below others, but acts on
// the group ones alone.
void DropMovedRuns(TppOutlineNodeCreator* aCreator) {
  if (!aCreator) return;
  if (auto* group = dynamic_cast<TppOutlineGroupNodeCreator*>(aCreator)) group->DropMovedRun();
  for (Integer i = 0; i < aCreator->GetCreatorCount(); ++i) DropMovedRuns(aCreator->GetCreator(i));
}

}  // namespace

TppOutline::TppOutline(TComponent* aOwner) : TppCommunicator(aOwner) {}

TppOutline::~TppOutline() {
  // Detaching first takes the outline off the report's listener list before the trees are freed.
  SetReport(nullptr);
  FreeTree();
}

void TppOutline::FreeTree() {
  // The creators go first: they listen to report and band events.
  if (TppOutlineNodeCreator* creators = nodeCreator_) {
    nodeCreator_ = nullptr;
    creators->Free();
  }
  // Only forgotten here, not freed: the node was parented to the root, which goes next.
  noOutlineNode_ = nullptr;
  if (TppOutlineNode* root = rootNode_) {
    rootNode_ = nullptr;
    root->Free();
  }
}

void TppOutline::SetReport(TppCustomReport* aReport) {
  // Setting the same report again must not register the outline a second time.
  if (aReport == report_) return;
  if (report_) {
    report_->RemoveEventNotify(this);
    RemoveNotify(report_);
  }
  report_ = aReport;
  if (report_) {
    report_->AddEventNotify(this);
    AddNotify(report_);
  }
}

void TppOutline::ListenToReport(bool aListen) {
  SetEventSet(aListen ? OutlineEvents() : TppEventSet());
}

void TppOutline::Initialize() {
  // Thrown before anything changes, so a failed call leaves the earlier outline intact.
  if (!report_) throw EOutlineError("TppOutline.Initialize: Report is nil.");
  highPageNo_ = 0;
  FreeTree();
  rootNode_ = new TppOutlineNode(nullptr);
  rootNode_->SetNodeType(ntRoot);
  rootNode_->SetCaption("");
  rootNode_->SetPageReference(-1);

  // In this branch nodeCreator_ stays nullptr after FreeTree, which the page-end walks accept.
  if (HasCollapsedDrillDown()) {
    complete_ = true;
    noOutlineNode_ = new TppOutlineNode(nullptr);
    noOutlineNode_->SetParent(rootNode_);
    noOutlineNode_->SetCaption("NoOutline: DrillDown not supported");
    noOutlineNode_->SetNodeType(ntNoOutline);
    noOutlineNode_->SetPageReference(-1);
    noOutlineNode_->SetOpen(true);
    noOutlineNode_->SetActive(true);
    ListenToReport(false);
    return;
  }
  complete_ = false;
  nodeCreator_ = CreateNodeCreator(report_, nullptr);
  ListenToReport(true);
}

namespace {

bool HoldsCollapsedDrillDown(const TppCustomReport& aReport) {
  std::vector<TppSubReport*> subReports;
  aReport.GetSubReports(subReports);
  for (TppSubReport* subReport : subReports) {
    // An expanded drill-down does not end the search: its child report is still searched for a
    // collapsed one at any depth.
    if (subReport->IsDrillDown() && !subReport->GetExpandAll()) return true;
    if (TppCustomReport* child = subReport->GetReport(); child && HoldsCollapsedDrillDown(*child)) return true;
  }
  return false;
}

}  // namespace

bool TppOutline::HasCollapsedDrillDown() const { return report_ && HoldsCollapsedDrillDown(*report_); }

TppCustomEngine* TppOutline::GetEngine() const { return report_ ? report_->GetEngine() : nullptr; }

bool TppOutline::IsComplete() {
  if (complete_) return true;
  if (TppCustomEngine* engine = GetEngine())
    if (engine->GetLastPageReached() || engine->GetSecondPass()) complete_ = true;
  return complete_;
}

bool TppOutline::IsRegenerating() const {
  TppCustomEngine* engine = GetEngine();
  if (!engine) return false;
  const Integer page = engine->GetAbsolutePageNo();
  // With highPageNo_ at 3, pages 1 to 3 count as regenerated and page 4 as new; at 0, after
  // Initialize, no page matches.
  return page >= 1 && page <= highPageNo_;
}

void TppOutline::AddOutlineToPage() {
  TppCustomEngine* engine = GetEngine();
  if (!engine || !engine->GetPage()) return;
  TComponentPtr<TppOutlineDrawCommand> command(new TppOutlineDrawCommand(nullptr));
  command->SetSnapshot(rootNode_ ? rootNode_->TakeSnapshot() : nullptr);
  command->SetCompleted(IsComplete());
  command->SetPage(engine->GetPage());
  // The pointer gives up the command only once the page has it; an exception before that still
  // frees it.
  command.release();
}

void TppOutline::DoNodeCreate(TComponent* aParticipant, TppOutlineNode* aNode, bool& aAccept) {
  if (onNodeCreate_) onNodeCreate_(aParticipant, aNode, aAccept);
}

TppOutlineNodeCreator* TppOutline::CreateNodeCreator(TComponent* aParticipant,
                                                     TppOutlineNodeCreator* aParentCreator) {
  auto* participant = dynamic_cast<IppOutlineParticipant*>(aParticipant);
  TClass creatorClass = participant ? participant->GetNodeCreatorClass() : nullptr;
  if (!creatorClass || !creatorClass->InheritsFrom(TppOutlineNodeCreator::StaticClass()))
    throw EOutlineError(
        "TppOutline.CreateNodeCreator: The outline participant does not support the IppOutlineParticipant "
        "interface.");
  TComponentPtr<TppOutlineNodeCreator> creator(dynamic_cast<TppOutlineNodeCreator*>(creatorClass->Create(nullptr)));
  // The topmost creator takes its own participant as main report, and all creators below inherit
  // that one.
  creator->SetMainReport(aParentCreator ? aParentCreator->GetMainReport() : aParticipant);
  creator->SetNodeCreatorComponent(aParticipant);
  creator->SetOutline(this);
  creator->SetParent(aParentCreator);
  // Init runs once participant, outline and parent are set, and before any child creator exists.
  creator->Init();

  std::vector<IppOutlineParticipant*> children;
  participant->GetOutlineChildren(children);
  for (IppOutlineParticipant* child : children)
    CreateNodeCreator(dynamic_cast<TComponent*>(child), creator.get());
  return creator.release();
}

void TppOutline::EventNotify(TppCommunicator* aCommunicator, Integer aEventID, TraParamList* aParams) {
  // The test must precede PageEnded, which raises highPageNo_ to the current page: after page 4
  // ends, a second end of page 4 is skipped.
  if (aEventID == evEndPage && aCommunicator == report_ && !IsRegenerating()) PageEnded();
  TppCommunicator::EventNotify(aCommunicator, aEventID, aParams);
}

void TppOutline::PageEnded() {
  // Runs over the whole tree before any creator finishes the page, so no PageEnded call sees a run
  // that is still to be dropped.
  DropMovedRuns(nodeCreator_);
  FinishPage(nodeCreator_);
  if (TppCustomEngine* engine = GetEngine()) highPageNo_ = engine->GetAbsolutePageNo();
}

void TppOutline::Notify(TppCommunicator* aCommunicator, TppNotifyOperation aOperation) {
  // Only the pointer is cleared; unregistering through SetReport would call into a report that is
  // being removed.
  if (aOperation == noRemove && aCommunicator && aCommunicator == report_) report_ = nullptr;
  TppCommunicator::Notify(aCommunicator, aOperation);
}
