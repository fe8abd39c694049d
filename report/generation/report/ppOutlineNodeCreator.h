#pragma once
// The node creators of the report outline: one per outline participant,
// forming a tree (through the relative's parent and children) that mirrors
// the participants. A creator listens to the events of its participant's
// report or bands, adds nodes to the outline's working tree, and at each page
// end adds page nodes under the nodes that wait for one.
#include <string>
#include <vector>

#include "report/generation/core/ppOutlineGroup.h"
#include "report/model/ppRelatv.h"
#include "report/model/settings/ppOutlineReportSettings.h"

class TppBand;
class TppCustomEngine;
class TppCustomReport;
class TppOutline;
class TppOutlineNode;

class TppOutlineNodeCreator : public TppRelative {
  FOLIAN_CLASS(TppOutlineNodeCreator, TppRelative)

 public:
  explicit TppOutlineNodeCreator(TComponent* aOwner);
  // Forgets every node (they stay in the outline's tree).
  ~TppOutlineNodeCreator() override;

  // ---- virtual operations -------------------------------------------------------------
  // Starts listening to the events this creator builds nodes from; nothing
  // here.
  virtual void Init() {}
  // The report whose engine paces this creator: the main report here.
  virtual TppCustomReport* GetReport() const;
  // Finishes the page: AddPageNodes, then an open CurrentNode registers again
  // for the next page's page node.
  virtual void PageEnded();

  // ---- links ---------------------------------------------------------------------------
  // The participant this creator serves (linked both ways).
  TComponent* GetNodeCreatorComponent() const { return nodeCreatorComponent_; }
  void SetNodeCreatorComponent(TComponent* aValue);
  // The main report (the top participant).
  TComponent* GetMainReport() const { return mainReport_; }
  void SetMainReport(TComponent* aValue);
  TppOutline* GetOutline() const { return outline_; }
  void SetOutline(TppOutline* aValue);
  // The node currently open for the participant (linked both ways).
  TppOutlineNode* GetCurrentNode() const { return currentNode_; }
  void SetCurrentNode(TppOutlineNode* aValue);
  // Nodes that get a page node at the next page end, in order.
  const std::vector<TppOutlineNode*>& GetNodesReceivingPageNodes() const { return pageNodeReceivers_; }
  // The looks at the receivers' children, since the creator was made, to
  // learn whether one still waits for its own page node.
  Int64 GetChildrenLookedAt() const { return childrenLookedAt_; }

  TppOutlineNodeCreator* GetParentCreator() const;
  Integer GetCreatorCount() const { return GetChildCount(); }
  TppOutlineNodeCreator* GetCreator(Integer aIndex) const;

  // ---- node operations ------------------------------------------------------------------
  // The participant's outline settings (nullptr without a participant).
  TppOutlineSettings* GetOutlineSettings() const;
  // The main report's settings (nullptr when they are not report settings).
  TppOutlineReportSettings* GetMainReportSettings() const;
  // With page nodes enabled on the main report: aNode waits for a page node
  // from this creator.
  void RegisterForPageNodes(TppOutlineNode* aNode);
  // The outline's node-create callback with accept initially True. A node
  // the callback frees counts as refused; aFreed (when given) tells so.
  bool AcceptNode(TppOutlineNode* aNode, bool* aFreed = nullptr);
  // With page nodes enabled: each waiting node, in order, gets a page node
  // ("Page" and the absolute page number) unless one of its children still
  // waits itself; a page node refused by AcceptNode is freed. Then the node
  // stops waiting.
  void AddPageNodes();
  // The CurrentNode of the nearest ancestor creator that has one, else the
  // outline's root node.
  TppOutlineNode* FindParentNode() const;

  // Forgets freed nodes and a freed participant.
  void Notify(TppCommunicator* aCommunicator, TppNotifyOperation aOperation) override;

 protected:
  TppCustomEngine* GetEngine() const;
  // The engine's absolute page (0 without an engine).
  Integer GetAbsolutePageNo() const;
  // True while the engine regenerates a page already outlined.
  bool IsRegenerating() const;
  // A new node under aParent (nullptr: the parent-node lookup).
  TppOutlineNode* NewNode(TppOutlineNode* aParent) const;
  // A freed node leaves every reference this creator holds.
  virtual void ForgetNode(const TppCommunicator* aNode);

 private:
  TComponent* nodeCreatorComponent_ = nullptr;
  TComponent* mainReport_ = nullptr;
  TppOutline* outline_ = nullptr;
  Int64 childrenLookedAt_ = 0;
  TppOutlineNode* currentNode_ = nullptr;
  std::vector<TppOutlineNode*> pageNodeReceivers_;
  // The node offered to the node-create callback right now (cleared when
  // the callback frees it).
  TppOutlineNode* offered_ = nullptr;
};

// The creator of report nodes: listens to its report (a subreport's: the
// child report) for event 91 (a generation run begins) and opens a report
// node when none is open; a subreport gets one only when it prints its
// child as sections.
class TppOutlineReportNodeCreator : public TppOutlineNodeCreator {
  FOLIAN_CLASS(TppOutlineReportNodeCreator, TppOutlineNodeCreator)

 public:
  explicit TppOutlineReportNodeCreator(TComponent* aOwner);

  // Listens to its report.
  void Init() override;
  // The participant when it is a report; a subreport's child report.
  TppCustomReport* GetReport() const override;
  // Closes the CurrentNode when the report's engine reached its last page,
  // then the base page end.
  void PageEnded() override;
  // Event 91: the report node. EOutlineError when the outline or the
  // participant is missing.
  void EventNotify(TppCommunicator* aCommunicator, Integer aEventID, TraParamList* aParams) override;

 private:
  void CreateReportNode();
};

// The creator of group nodes: one node per group run, opened when the run's
// header (or, with an invisible header, the detail band) starts and closed
// when its footer ends.
class TppOutlineGroupNodeCreator : public TppOutlineNodeCreator {
  FOLIAN_CLASS(TppOutlineGroupNodeCreator, TppOutlineNodeCreator)

 public:
  explicit TppOutlineGroupNodeCreator(TComponent* aOwner);

  // Listens to the group's header and footer bands and the detail band
  // for events 25 and 26.
  void Init() override;
  // The base page end; an open CurrentNode becomes the next page's
  // FirstNodeOnPage.
  void PageEnded() override;
  // Events 25 and 26 of the bands (ignored while regenerating).
  void EventNotify(TppCommunicator* aCommunicator, Integer aEventID, TraParamList* aParams) override;

  // A run that moved to the next page (an open CurrentNode that is not the
  // page's first, of a KeepTogether group, while no deeper group is kept
  // together) loses its node; PreviousNode becomes current again.
  void DropMovedRun();
  // The group this creator serves; nullptr when the participant does not
  // implement IppOutlineGroup.
  IppOutlineGroup* GetGroup() const;

  TppOutlineNode* GetFirstNodeOnPage() const { return firstNodeOnPage_; }
  TppOutlineNode* GetPreviousNode() const { return previousNode_; }
  bool GetIsHeaderVisible() const { return isHeaderVisible_; }

 protected:
  void ForgetNode(const TppCommunicator* aNode) override;

 private:
  void CreateGroupNode();
  // A deeper group's creator has a group kept together.
  bool DeeperGroupKeptTogether() const;
  void Listen(TppBand* aBand);

  TppOutlineNode* firstNodeOnPage_ = nullptr;
  TppOutlineNode* previousNode_ = nullptr;
  bool isHeaderVisible_ = false;
};
