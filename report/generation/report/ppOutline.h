#pragma once
// TppOutline: builds the report outline while the report generates. It owns
// the working tree of outline nodes and a tree of node creators that mirrors
// the report's outline participants (IppOutlineParticipant, declared with the
// outline settings); the creators listen to report and band events and add
// nodes, and at each page the current tree is copied, cleaned, into an
// outline draw command placed on the page.
//
// Pages regenerated at or before HighPageNo (already outlined) add nothing.
#include <functional>
#include <string>

#include "report/generation/report/ppOutlineNodeCreator.h"
#include "report/model/ppComm.h"
#include "report/model/settings/ppOutlineReportSettings.h"
#include "report/output/pages/ppOutlineNode.h"
#include "report/output/pages/ppPage.h"  // EOutlineError

class TppCustomEngine;
class TppCustomReport;

// The node-create callback: (participant, node, var accept).
using TppOutlineNodeCreateCallback =
    std::function<void(TComponent* aParticipant, TppOutlineNode* aNode, bool& aAccept)>;

class TppOutline : public TppCommunicator {
  FOLIAN_CLASS(TppOutline, TppCommunicator)

 public:
  explicit TppOutline(TComponent* aOwner);
  // Frees the creator tree, then the root node.
  ~TppOutline() override;

  TppCustomReport* GetReport() const { return report_; }
  // Leaves the old report's listener list and joins the new one (the two
  // are linked both ways: a freed report is forgotten).
  void SetReport(TppCustomReport* aReport);

  // Starts a new outline: HighPageNo 0, the old root and creator tree freed,
  // a new root. A report with a drill-down subreport that is not expanded
  // gets the single node "NoOutline: DrillDown not supported", Complete
  // True, and the outline stops listening to its report; otherwise Complete
  // False, the creator tree is built from the report and the outline listens
  // to events 16, 17 and 21. EOutlineError "TppOutline.Initialize: Report is
  // nil." without a report.
  void Initialize();
  // Once True stays True; otherwise True when the engine reached the last
  // page or the report is in its second pass.
  bool IsComplete();
  // A TppOutlineDrawCommand with the cleaned copy of the tree (a snapshot)
  // and Completed := IsComplete, added to the engine's page.
  void AddOutlineToPage();
  // Calls the node-create callback when one is set.
  void DoNodeCreate(TComponent* aParticipant, TppOutlineNode* aNode, bool& aAccept);
  // A node creator of aParticipant's creator class (no owner) under
  // aParentCreator, initialised, with one child creator per child
  // participant, recursively. EOutlineError when aParticipant does not
  // support IppOutlineParticipant.
  TppOutlineNodeCreator* CreateNodeCreator(TComponent* aParticipant, TppOutlineNodeCreator* aParentCreator);

  // Event 17 (the report's page end) finishes the page's outline.
  void EventNotify(TppCommunicator* aCommunicator, Integer aEventID, TraParamList* aParams) override;
  // Forgets a freed report.
  void Notify(TppCommunicator* aCommunicator, TppNotifyOperation aOperation) override;

  // The engine of the report, nullptr without one.
  TppCustomEngine* GetEngine() const;
  // True while the engine regenerates a page already outlined (1 <= the
  // engine's absolute page <= HighPageNo).
  bool IsRegenerating() const;

  TppOutlineNode* GetRootNode() const { return rootNode_; }
  // The single node of an outline that cannot be built; nullptr otherwise.
  TppOutlineNode* GetNoOutlineNode() const { return noOutlineNode_; }
  TppOutlineNodeCreator* GetNodeCreator() const { return nodeCreator_; }
  bool GetComplete() const { return complete_; }
  Integer GetHighPageNo() const { return highPageNo_; }
  const TppOutlineNodeCreateCallback& GetOnNodeCreate() const { return onNodeCreate_; }
  void SetOnNodeCreate(const TppOutlineNodeCreateCallback& aValue) { onNodeCreate_ = aValue; }

 protected:
  // Whether the report holds a drill-down subreport without ExpandAll,
  // searched through every band and the subreports' child reports.
  virtual bool HasCollapsedDrillDown() const;

 private:
  // The page-end handling: moved keep-together runs dropped, every creator
  // finishes the page, HighPageNo := the engine's absolute page.
  void PageEnded();
  void FreeTree();
  void ListenToReport(bool aListen);

  TppCustomReport* report_ = nullptr;
  TppOutlineNode* rootNode_ = nullptr;
  TppOutlineNode* noOutlineNode_ = nullptr;
  TppOutlineNodeCreator* nodeCreator_ = nullptr;
  bool complete_ = false;
  Integer highPageNo_ = 0;
  TppOutlineNodeCreateCallback onNodeCreate_;
};
