#pragma once
// TppOutlineViewer: the report outline (report, groups, pages) as a tree
// beside the preview's page. It follows the pages a TppViewer shows, taking
// the outline tree each page carries in its TppOutlineDrawCommand, and turns
// a click on a node into a request for the node's page. Its popup menu
// hides the outline and expands or collapses it. Shown or hidden, it tells
// its listeners through its walkie talkie (event 101 with the Boolean
// parameter "Visible").
#include <memory>

#include "platform/gui/ComCtrls.h"
#include "report/model/types/ppTypes.h"

class TppCommunicator;
class TppOutlineDrawCommand;
class TppOutlineNode;
class TppPage;
class TppPopupMenuBase;
class TppViewer;

class TppOutlineViewer : public TTreeView {
  FOLIAN_CLASS(TppOutlineViewer, TTreeView)

 public:
  explicit TppOutlineViewer(TComponent* aOwner);
  ~TppOutlineViewer() override;

  // The viewer whose pages the tree follows (not owned; forgotten when it
  // is freed). Setting one clears its context menu.
  TppViewer* GetViewer() const { return viewer_; }
  void SetViewer(TppViewer* aViewer);

  // The tree's visibility; setting it attaches the popup menu (created on
  // first show) to the viewer and the tree, updates the menu and sends
  // event 101. Ignored while a change is under way.
  bool GetOutlineVisible() const { return GetVisible(); }
  void SetOutlineVisible(bool aValue);
  void ToggleOutline();
  // Every node expanded.
  void ExpandOutline();
  // Collapses the top-level nodes with their descendants; a tree whose
  // only top-level node is the report node keeps that node open and
  // collapses its children.
  void CollapseOutline();

  // Follows the page the viewer shows: drops a selection of another page
  // and rebuilds the tree when the page's outline holds more nodes; a
  // complete outline loses its "...more..." node.
  void SyncWithPage(TppPage* aPage);
  // Without a selection, scrolls the first node of the page to the top.
  void SelectPageNode(Integer aPageNo);
  // No nodes, no selection, no popup menu.
  void ClearOutline();
  // Menu captions in the current language; then the command's own.
  void LanguageChanged(TppOutlineDrawCommand* aOutlineCommand);

  // The communicator that sends event 101. Owned by the tree for its whole
  // life: add and remove listeners, never free it.
  TppCommunicator* GetWalkieTalkie() const { return walkieTalkie_.get(); }
  // Outline nodes shown (the nodes of the page's tree, without the root
  // and without the "...more..." pair).
  Integer GetNodeCount() const { return nodeCount_; }
  // Whether the outline shown is complete.
  bool GetCompleted() const { return completed_; }
  // nullptr until the tree was first shown and after ClearOutline.
  TppPopupMenuBase* GetOutlinePopupMenu() const { return popupMenu_; }

  // The page number a tree node stands for (its data).
  static Integer PageOfNode(const TTreeNode* aNode);

 protected:
  void Notification(TComponent* aComponent, TOperation aOperation) override;
  // Drops right-button presses and left double clicks: nodes are neither
  // selected by the right button nor toggled by a double click.
  bool AcceptMousePress(TMouseButton aButton, TShiftState aShift) override;

 private:
  void BuildTree(TppOutlineDrawCommand* aCommand);
  void AttachPopupMenu();
  void DetachPopupMenu();
  void UpdateMenuItems();
  void ShowNodePage(TTreeNode* aNode);
  void NodeMouseDown(TObject* aSender, TMouseButton aButton, TShiftState aShift, Integer aX, Integer aY);
  void NodeChange(TObject* aSender, TTreeNode* aNode);
  void PopupAt(TObject* aSender, TPoint aMousePos, bool& aHandled);

  TppViewer* viewer_ = nullptr;
  std::unique_ptr<TppCommunicator> walkieTalkie_;
  Integer nodeCount_ = 0;
  bool completed_ = false;
  TppPopupMenuBase* popupMenu_ = nullptr;  // owned by the tree
  Integer updating_ = 0;
};
