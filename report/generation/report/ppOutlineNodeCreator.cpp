/*
 * Builds the working tree of the report outline while pages are generated. Init subscribes a
 * creator to its participant's report or bands, so the participant must be linked first. Events
 * then lead, unless the page is already outlined, to a create method that makes a node, sets it
 * current, offers it to the node-create handler and registers it for a page node. PageEnded turns
 * the registered nodes into page nodes and registers an open node again. Creators hold bare
 * pointers to nodes of the outline's tree, and Notify and ForgetNode clear them when a node goes
 * away.
 */
#include "report/generation/report/ppOutlineNodeCreator.h"

#include <algorithm>

#include "platform/core/TextUtils.h"
#include "report/generation/core/ppBand.h"
#include "report/generation/core/ppClass.h"
#include "report/generation/core/ppCustomEngine.h"
#include "report/generation/core/ppCustomReport.h"
#include "report/generation/report/ppOutline.h"
#include "report/generation/report/ppReport.h"
#include "report/generation/report/ppSubRpt.h"
#include "report/model/types/ppUtilsStrings.h"
#include "report/output/pages/ppOutlineNode.h"

FOLIAN_IMPLEMENT_CLASS(TppOutlineNodeCreator, TppRelative, nullptr)
FOLIAN_IMPLEMENT_CLASS(TppOutlineReportNodeCreator, TppOutlineNodeCreator, nullptr)
FOLIAN_IMPLEMENT_CLASS(TppOutlineGroupNodeCreator, TppOutlineNodeCreator, nullptr)

// ---- TppOutlineNodeCreator ------------------------------------------------------------------------

TppOutlineNodeCreator::TppOutlineNodeCreator(TComponent* aOwner) : TppRelative(aOwner) {}

// A node's link is cleared only while it still points here, because another creator may have
// registered the same node since.
TppOutlineNodeCreator::~TppOutlineNodeCreator() {
  // The nodes stay in the outline's tree; none waits for this creator now.
  for (TppOutlineNode* node : pageNodeReceivers_)
    if (node->GetNodeCreator() == this) node->SetNodeCreator(nullptr);
  pageNodeReceivers_.clear();
}

TppCustomReport* TppOutlineNodeCreator::GetReport() const {
  return dynamic_cast<TppCustomReport*>(mainReport_);
}

void TppOutlineNodeCreator::SetNodeCreatorComponent(TComponent* aValue) {
  nodeCreatorComponent_ = aValue;
  // Only a communicator can announce its removal, so Notify can clear the link for that kind of
  // participant alone. A former participant stays subscribed, but its notice no longer matches
  // this link.
  if (auto* communicator = dynamic_cast<TppCommunicator*>(aValue)) AddNotify(communicator);
}

void TppOutlineNodeCreator::SetMainReport(TComponent* aValue) {
  mainReport_ = aValue;
  if (auto* communicator = dynamic_cast<TppCommunicator*>(aValue)) AddNotify(communicator);
}

void TppOutlineNodeCreator::SetOutline(TppOutline* aValue) {
  outline_ = aValue;
  if (aValue) AddNotify(aValue);
}

void TppOutlineNodeCreator::SetCurrentNode(TppOutlineNode* aValue) {
  currentNode_ = aValue;
  if (aValue) AddNotify(aValue);
}

TppOutlineNodeCreator* TppOutlineNodeCreator::GetParentCreator() const {
  return dynamic_cast<TppOutlineNodeCreator*>(GetParent());
}

TppOutlineNodeCreator* TppOutlineNodeCreator::GetCreator(Integer aIndex) const {
  return dynamic_cast<TppOutlineNodeCreator*>(GetChild(aIndex));
}

TppOutlineSettings* TppOutlineNodeCreator::GetOutlineSettings() const {
  auto* participant = dynamic_cast<IppOutlineParticipant*>(nodeCreatorComponent_);
  return participant ? participant->GetOutlineSettings() : nullptr;
}

TppOutlineReportSettings* TppOutlineNodeCreator::GetMainReportSettings() const {
  auto* participant = dynamic_cast<IppOutlineParticipant*>(mainReport_);
  return participant ? dynamic_cast<TppOutlineReportSettings*>(participant->GetOutlineSettings()) : nullptr;
}

void TppOutlineNodeCreator::RegisterForPageNodes(TppOutlineNode* aNode) {
  if (!aNode) return;
  TppOutlineReportSettings* settings = GetMainReportSettings();
  if (!settings || !settings->GetCreatePageNodes()) return;
  // A node that is already waiting keeps its place in the order and is not listed twice, so it
  // gets one page node per page end.
  if (std::find(pageNodeReceivers_.begin(), pageNodeReceivers_.end(), aNode) == pageNodeReceivers_.end())
    pageNodeReceivers_.push_back(aNode);
  aNode->SetNodeCreator(this);
  AddNotify(aNode);
}

bool TppOutlineNodeCreator::AcceptNode(TppOutlineNode* aNode, bool* aFreed) {
  bool accept = true;
  if (aFreed) *aFreed = false;
  if (!outline_ || !aNode) return accept;
  // A handler may free the node it is offered: the link tells.
  AddNotify(aNode);
  // offered_ works as a marker: ForgetNode sets it to nullptr when the offered node is removed.
  // The outer value is kept and put back, also on an exception, because a handler may cause
  // another offer before it returns.
  TppOutlineNode* const outer = offered_;
  offered_ = aNode;
  try {
    outline_->DoNodeCreate(nodeCreatorComponent_, aNode, accept);
  } catch (...) {
    offered_ = outer;
    throw;
  }
  // From here on aNode may point at a destroyed object, so it is compared and not read. Callers
  // likewise have to look at aFreed before they touch the node.
  const bool freed = offered_ != aNode;
  offered_ = outer;
  if (aFreed) *aFreed = freed;
  return accept && !freed;
}

void TppOutlineNodeCreator::AddPageNodes() {
  TppOutlineReportSettings* settings = GetMainReportSettings();
  if (!settings || !settings->GetCreatePageNodes()) return;
  // Read once before the loop, so the page nodes made at this page end share one number.
  const Integer page = GetAbsolutePageNo();
  // A node-create handler may free nodes: each round takes the first node
  // still waiting, and a freed node has left the list already.
  while (!pageNodeReceivers_.empty()) {
    TppOutlineNode* node = pageNodeReceivers_.front();
    // (The node counts its children with a node creator: one look.)
    ++childrenLookedAt_;
    // A node with a child that still waits gets no page node, because the deeper one stands for
    // the page. With a report node over a group node still registered on page 3, the group node
    // gets the entry for page 3 and the report node gets none.
    const bool childWaiting = node->GetChildWaiting();
    if (!childWaiting) {
      auto* pageNode = new TppOutlineNode(nullptr);
      pageNode->SetParent(node);
      pageNode->SetOpen(false);
      pageNode->SetActive(true);
      pageNode->SetCaption(ppLoadStr(kStrPage) + " " + IntToStr(page));
      pageNode->SetNodeType(ntPage);
      pageNode->SetPageReference(page);
      bool freed = false;
      // A refused page node is already in the tree and has to be freed here, but not when the
      // handler freed it itself; that would be a second Free.
      if (!AcceptNode(pageNode, &freed) && !freed) pageNode->Free();
    }
    // If the handler freed the waiting node, ForgetNode has already taken it off the list. Erasing
    // the front without this test would cost the next node its page node.
    if (!pageNodeReceivers_.empty() && pageNodeReceivers_.front() == node) {
      pageNodeReceivers_.erase(pageNodeReceivers_.begin());
      if (node->GetNodeCreator() == this) node->SetNodeCreator(nullptr);
    }
  }
}

TppOutlineNode* TppOutlineNodeCreator::FindParentNode() const {
  // Creators without a current node are passed over, so a node is attached to the next level up.
  // An ancestor's current node is taken whether it is open or closed.
  for (const TppOutlineNodeCreator* c = GetParentCreator(); c; c = c->GetParentCreator())
    if (c->currentNode_) return c->currentNode_;
  return outline_ ? outline_->GetRootNode() : nullptr;
}

void TppOutlineNodeCreator::PageEnded() {
  // The waiting list is worked off before the open node registers again. In the other order the
  // loop would remove the new registration too, and the next page would get no page node.
  AddPageNodes();
  if (currentNode_ && currentNode_->GetOpen()) RegisterForPageNodes(currentNode_);
}

void TppOutlineNodeCreator::Notify(TppCommunicator* aCommunicator, TppNotifyOperation aOperation) {
  if (aOperation == noRemove && aCommunicator) {
    if (aCommunicator == nodeCreatorComponent_) nodeCreatorComponent_ = nullptr;
    if (aCommunicator == mainReport_) mainReport_ = nullptr;
    if (aCommunicator == outline_) outline_ = nullptr;
    // Called for each removed communicator, node or not, since the address comparison sorts it
    // out. The call is virtual, so a group creator drops its first and previous nodes here as
    // well.
    ForgetNode(aCommunicator);
  }
  TppRelative::Notify(aCommunicator, aOperation);
}

void TppOutlineNodeCreator::ForgetNode(const TppCommunicator* aNode) {
  // Compared by address only: the node may be past its own destructor.
  if (aNode == currentNode_) currentNode_ = nullptr;
  if (aNode == offered_) offered_ = nullptr;
  pageNodeReceivers_.erase(std::remove_if(pageNodeReceivers_.begin(), pageNodeReceivers_.end(),
                                          [aNode](const TppOutlineNode* n) { return n == aNode; }),
                           pageNodeReceivers_.end());
}

TppCustomEngine* TppOutlineNodeCreator::GetEngine() const {
  TppCustomReport* report = GetReport();
  return report ? report->GetEngine() : nullptr;
}

Integer TppOutlineNodeCreator::GetAbsolutePageNo() const {
  // Nodes point at pages of the document, which the main report numbers: a
  // child report's engine counts the pages of its own run.
  TppCustomEngine* engine = nullptr;
  if (auto* main = dynamic_cast<TppCustomReport*>(mainReport_)) engine = main->GetEngine();
  if (!engine) engine = GetEngine();
  return engine ? engine->GetAbsolutePageNo() : 0;
}

bool TppOutlineNodeCreator::IsRegenerating() const {
  const Integer page = GetAbsolutePageNo();
  // With a highest outlined page of 5, pages 1 to 5 count as regenerated and page 6 is new. Page
  // 0, the answer without an engine, does not count as regenerated.
  return outline_ && page >= 1 && page <= outline_->GetHighPageNo();
}

TppOutlineNode* TppOutlineNodeCreator::NewNode(TppOutlineNode* aParent) const {
  if (!aParent) aParent = FindParentNode();
  auto* node = new TppOutlineNode(nullptr);
  if (aParent) node->SetParent(aParent);
  return node;
}

// ---- TppOutlineReportNodeCreator --------------------------------------------------------------------

TppOutlineReportNodeCreator::TppOutlineReportNodeCreator(TComponent* aOwner) : TppOutlineNodeCreator(aOwner) {
  TppEventSet events = GetEventSet();
  events.Include(evGenerationStart);
  SetEventSet(events);
}

TppCustomReport* TppOutlineReportNodeCreator::GetReport() const {
  TComponent* participant = GetNodeCreatorComponent();
  // The base GetEngine goes through this override, so PageEnded asks the child report's engine for
  // its last page, while page numbers still come from the main report's engine.
  if (auto* subReport = dynamic_cast<TppSubReport*>(participant)) return subReport->GetReport();
  return dynamic_cast<TppCustomReport*>(participant);
}

void TppOutlineReportNodeCreator::Init() {
  if (TppCustomReport* report = GetReport()) report->AddEventNotify(this);
}

void TppOutlineReportNodeCreator::EventNotify(TppCommunicator* aCommunicator, Integer aEventID,
                                              TraParamList* aParams) {
  if (aEventID == evGenerationStart) {
    if (!GetOutline()) throw EOutlineError("TppOutlineReportNodeCreator.EventNotify: Outline is nil");
    if (!GetNodeCreatorComponent())
      throw EOutlineError("TppOutlineReportNodeCreator.EventNotify: NodeCreatorComponent is nil");
    // The links are checked even for a regenerated page; only the node is left out then, or the
    // outline would show the same run twice.
    if (!IsRegenerating()) CreateReportNode();
  }
  TppOutlineNodeCreator::EventNotify(aCommunicator, aEventID, aParams);
}

void TppOutlineReportNodeCreator::CreateReportNode() {
  // A report itself, or a subreport printing its child as sections (whose
  // report is its child report).
  TppCustomReport* report = GetReport();
  if (!report) return;
  TComponent* participant = GetNodeCreatorComponent();
  const bool mainReport = participant == report;
  // GetReport gave a report that is not the participant itself, so the participant is a
  // TppSubReport and the static cast holds.
  if (!mainReport && static_cast<TppSubReport*>(participant)->GetPrintBehavior() != pbSection) return;
  if (GetCurrentNode() && GetCurrentNode()->GetOpen()) return;

  std::string description;
  report->GetDescription(description);
  // A description "Sales: Orders" gives the caption "Sales". Without a colon the whole text is
  // kept, and an empty text or one that starts with a colon falls back to the kStrMain string.
  std::string caption = description.substr(0, description.find(':'));
  if (caption.empty()) caption = ppLoadStr(kStrMain);

  TppOutlineNode* node = NewNode(nullptr);
  node->SetOpen(true);
  TppOutlineSettings* settings = GetOutlineSettings();
  node->SetActive(settings ? settings->GetCreateNode() : true);
  node->SetCaption(caption);
  node->SetNodeType(mainReport ? ntReport : ntSubReport);
  // Pages are the document's: a section's pages are numbered by the main report.
  TppCustomReport* main = report->GetMainReport();
  TppCustomEngine* engine = main ? main->GetEngine() : nullptr;
  // A run may start before a page is counted; the lower bound turns page 0 into 1, so the node
  // refers to a page of the document.
  node->SetPageReference(std::max(engine ? engine->GetAbsolutePageNo() : GetAbsolutePageNo(), 1));
  // Set before the offer, so that the node is already watched and ForgetNode clears the current
  // node if the handler frees it.
  SetCurrentNode(node);
  if (node->GetActive()) {
    bool freed = false;
    const bool accepted = AcceptNode(node, &freed);
    if (freed) return;  // the handler's doing: no node for this run
    // A refused node stays in the tree, inactive but still open, so deeper creators find it as
    // their parent. A refused page node is freed instead.
    node->SetActive(accepted);
  }
  RegisterForPageNodes(node);
}

void TppOutlineReportNodeCreator::PageEnded() {
  TppCustomEngine* engine = GetEngine();
  // Closed ahead of the base page end: the node still gets its page node for this last page but
  // does not register for another, and the next run can open a new node.
  if (GetCurrentNode() && engine && engine->GetLastPageReached()) GetCurrentNode()->SetOpen(false);
  TppOutlineNodeCreator::PageEnded();
}

// ---- TppOutlineGroupNodeCreator ---------------------------------------------------------------------

TppOutlineGroupNodeCreator::TppOutlineGroupNodeCreator(TComponent* aOwner) : TppOutlineNodeCreator(aOwner) {
  TppEventSet events = GetEventSet();
  events.Include(evBandAfterGenerate);
  events.Include(evBandBeforeGenerate);
  SetEventSet(events);
}

IppOutlineGroup* TppOutlineGroupNodeCreator::GetGroup() const {
  return dynamic_cast<IppOutlineGroup*>(GetNodeCreatorComponent());
}

void TppOutlineGroupNodeCreator::Listen(TppBand* aBand) {
  if (!aBand) return;
  aBand->AddEventNotify(this);
}

void TppOutlineGroupNodeCreator::Init() {
  IppOutlineGroup* group = GetGroup();
  if (!group) return;
  Listen(group->GetOutlineHeaderBand());
  Listen(group->GetOutlineFooterBand());
  Listen(group->GetOutlineDetailBand());
}

void TppOutlineGroupNodeCreator::EventNotify(TppCommunicator* aCommunicator, Integer aEventID,
                                             TraParamList* aParams) {
  IppOutlineGroup* group = GetGroup();
  if (group && (aEventID == evBandBeforeGenerate || aEventID == evBandAfterGenerate) && !IsRegenerating()) {
    TppBand* header = group->GetOutlineHeaderBand();
    TppBand* footer = group->GetOutlineFooterBand();
    TppBand* detail = group->GetOutlineDetailBand();
    if (aEventID == evBandBeforeGenerate && header && aCommunicator == header) {
      // Remembered until the detail band's event: a hidden header or one of zero height leaves it
      // to the detail band to open the node.
      isHeaderVisible_ = header->GetmmHeight() > 0 && header->GetVisible();
      if (isHeaderVisible_) CreateGroupNode();
    } else if (aEventID == evBandBeforeGenerate && detail && aCommunicator == detail) {
      // This comes for each detail band, but CreateGroupNode returns while the current node is
      // open, so a run gets its node from the first one.
      if (!isHeaderVisible_) CreateGroupNode();
    } else if (aEventID == evBandAfterGenerate && footer && aCommunicator == footer) {
      // A footer that overflows goes on over the next page, so the run has not ended and its node
      // stays open.
      if (!group->GetFooterOverFlow() && GetCurrentNode()) GetCurrentNode()->SetOpen(false);
    }
  }
  TppOutlineNodeCreator::EventNotify(aCommunicator, aEventID, aParams);
}

void TppOutlineGroupNodeCreator::CreateGroupNode() {
  IppOutlineGroup* group = GetGroup();
  if (!group) return;
  if (GetCurrentNode() && GetCurrentNode()->GetOpen()) return;
  TppOutlineNode* node = NewNode(nullptr);
  node->SetOpen(true);
  TppOutlineSettings* settings = GetOutlineSettings();
  node->SetActive(settings ? settings->GetCreateNode() : true);
  node->SetCaption(group->GetBreakValue());
  node->SetNodeType(ntGroup);
  node->SetPageReference(GetAbsolutePageNo());
  // Kept for DropMovedRun, which goes back to this node when the new one is dropped. It was closed
  // or absent at this point, as an open one ends the method above.
  previousNode_ = GetCurrentNode();
  if (previousNode_) AddNotify(previousNode_);
  SetCurrentNode(node);
  if (node->GetActive()) {
    bool freed = false;
    const bool accepted = AcceptNode(node, &freed);
    if (freed) return;  // the handler's doing: no node for this run
    node->SetActive(accepted);
  }
  if (!firstNodeOnPage_) firstNodeOnPage_ = node;
  RegisterForPageNodes(node);
}

bool TppOutlineGroupNodeCreator::DeeperGroupKeptTogether() const {
  for (Integer i = 0; i < GetCreatorCount(); ++i) {
    auto* child = dynamic_cast<TppOutlineGroupNodeCreator*>(GetCreator(i));
    // A child that is no group creator is skipped together with everything below it.
    if (!child) continue;
    if (IppOutlineGroup* group = child->GetGroup(); group && group->GetKeptTogether()) return true;
    if (child->DeeperGroupKeptTogether()) return true;
  }
  return false;
}

void TppOutlineGroupNodeCreator::DropMovedRun() {
  TppOutlineNode* current = GetCurrentNode();
  IppOutlineGroup* group = GetGroup();
  // The page's first node stays: its run either came over from the page before or began ahead of
  // the other runs on this page.
  if (!current || !group || !current->GetOpen() || current == firstNodeOnPage_) return;
  if (!group->GetKeepTogether() || DeeperGroupKeptTogether()) return;
  TppOutlineNode* previous = previousNode_;
  current->Free();  // ForgetNode clears the references to it
  // The previous node is a closed one or nullptr, so when the run starts again on its new page,
  // CreateGroupNode can open a fresh node there.
  SetCurrentNode(previous);
}

void TppOutlineGroupNodeCreator::PageEnded() {
  TppOutlineNodeCreator::PageEnded();
  firstNodeOnPage_ = nullptr;
  // Read after the base page end, whose handler calls may have freed the node. A run that goes on
  // from page 2 to page 3 makes its node the first of page 3; otherwise the next new node takes
  // that place.
  TppOutlineNode* current = GetCurrentNode();
  if (current && current->GetOpen()) {
    firstNodeOnPage_ = current;
  }
}

void TppOutlineGroupNodeCreator::ForgetNode(const TppCommunicator* aNode) {
  TppOutlineNodeCreator::ForgetNode(aNode);
  if (aNode == firstNodeOnPage_) firstNodeOnPage_ = nullptr;
  if (aNode == previousNode_) previousNode_ = nullptr;
}

TClass ppOutlineGroupNodeCreatorClass() { return TppOutlineGroupNodeCreator::StaticClass(); }
