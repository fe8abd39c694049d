// TppOutlineViewer: the outline tree of the preview.
#include "report/preview/window/ppOutlineViewer.h"

#include <cassert>
#include <cstdint>

#include "platform/core/ScopeGuard.h"
#include "report/model/ppComm.h"
#include "report/model/scripting/ppRTTI.h"
#include "report/model/types/ppUtilsStrings.h"
#include "report/output/pages/ppOutlineDrawCommand.h"
#include "report/output/pages/ppOutlineNode.h"
#include "report/output/pages/ppPage.h"
#include "report/preview/toolbars/ppPopupMenuBase.h"
#include "report/preview/toolbars/ppToolResources.h"
#include "report/preview/viewer/ppViewer.h"
#include "toolbar/themes/controls/ppVexaItems.h"

namespace {

// The walkie talkie belongs to its tree, which frees it; it checks (in
// debug builds) that nobody else does.
class TppOutlineWalkieTalkie : public TppCommunicator {
 public:
  TppOutlineWalkieTalkie() : TppCommunicator(nullptr) {}
  ~TppOutlineWalkieTalkie() override {
    assert(Released && "TppOutlineViewer.Notification: Do not try to free the embedded walkie talkie.");
  }
  bool Released = false;
};

void* DataOfPage(Integer aPage) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(aPage)); }

}  // namespace

FOLIAN_IMPLEMENT_CLASS(TppOutlineViewer, TTreeView, nullptr)

TppOutlineViewer::TppOutlineViewer(TComponent* aOwner)
    : TTreeView(aOwner), walkieTalkie_(std::make_unique<TppOutlineWalkieTalkie>()) {
  SetBorderStyle(bsNone);
  SetHotTrack(true);
  SetReadOnly(true);
  SetShowRoot(false);
  SetTabStop(false);
  SetVisible(false);
  SetOnMouseDown([this](TObject* s, TMouseButton b, TShiftState sh, Integer x, Integer y) { NodeMouseDown(s, b, sh, x, y); });
  SetOnChange([this](TObject* s, TTreeNode* n) { NodeChange(s, n); });
}

TppOutlineViewer::~TppOutlineViewer() {
  // The viewer may outlive the tree: it must not keep a handler that
  // points here.
  if (viewer_) {
    if (popupMenu_) viewer_->SetOnContextPopup(TContextPopupEvent());
    viewer_->RemoveFreeNotification(this);
    viewer_ = nullptr;
  }
  static_cast<TppOutlineWalkieTalkie*>(walkieTalkie_.get())->Released = true;
  walkieTalkie_.reset();
}

Integer TppOutlineViewer::PageOfNode(const TTreeNode* aNode) {
  return aNode ? static_cast<Integer>(reinterpret_cast<std::intptr_t>(aNode->GetData())) : 0;
}

void TppOutlineViewer::SetViewer(TppViewer* aViewer) {
  if (viewer_) {
    // The viewer left behind may outlive the tree: it keeps no menu
    // handler that points here.
    if (popupMenu_) viewer_->SetOnContextPopup(TContextPopupEvent());
    viewer_->RemoveFreeNotification(this);
  }
  viewer_ = aViewer;
  if (viewer_) {
    viewer_->FreeNotification(this);
    viewer_->SetOnContextPopup(TContextPopupEvent());
  }
}

void TppOutlineViewer::Notification(TComponent* aComponent, TOperation aOperation) {
  TTreeView::Notification(aComponent, aOperation);
  if (aOperation != opRemove) return;
  if (aComponent == viewer_) viewer_ = nullptr;
  if (aComponent == popupMenu_) popupMenu_ = nullptr;
}

bool TppOutlineViewer::AcceptMousePress(TMouseButton aButton, TShiftState aShift) {
  if (aButton == mbRight) return false;
  return !(aButton == mbLeft && aShift.Contains(ssDouble));
}

// ---- showing and hiding -------------------------------------------------------------------

void TppOutlineViewer::SetOutlineVisible(bool aValue) {
  if (updating_ > 0) return;
  // The viewer's column changes width: its parent repaints once, after the
  // change, and the viewer does not render the page in between.
  TWinControl* lockedParent = viewer_ ? viewer_->GetParent() : nullptr;
  TppViewer* suppressed = viewer_;
  if (lockedParent) lockedParent->LockUpdates();
  if (suppressed) suppressed->SetPaintingSuppressed(true);
  const ScopeExit restore([&] {
    if (suppressed && suppressed == viewer_) suppressed->SetPaintingSuppressed(false);
    if (lockedParent) lockedParent->UnlockUpdates();
  });
  {
    ++updating_;
    const ScopeExit countDown([this] {
      if (updating_ > 0) --updating_;
    });
    SetVisible(aValue);
  }
  if (aValue) AttachPopupMenu();
  UpdateMenuItems();
  if (popupMenu_) {
    popupMenu_->Items()->GetItem(1)->SetEnabled(aValue);
    popupMenu_->Items()->GetItem(2)->SetEnabled(aValue);
  }
  bool visible = aValue;
  TraParamList params;
  params.BindParam(params.DeclareParam("Visible", rkBoolean), &visible);
  walkieTalkie_->SendEventNotify(walkieTalkie_.get(), evOutlineViewerShow, &params);
}

void TppOutlineViewer::ToggleOutline() { SetOutlineVisible(!GetOutlineVisible()); }

void TppOutlineViewer::AttachPopupMenu() {
  if (!popupMenu_) {
    popupMenu_ = new TppPopupMenuBase(this);
    TppToolImageList* glyphs = ppGetToolImageList();
    popupMenu_->SetImages(glyphs);
    TppVexaItem* hide = popupMenu_->AddItem();
    hide->SetOnClick(TNotifyEvent([this](TObject*) { ToggleOutline(); }));
    TppVexaItem* expand = popupMenu_->AddItem();
    expand->SetImageIndex(glyphs->GetImageIndex("PPEXPANDOUTLINE"));
    expand->SetOnClick(TNotifyEvent([this](TObject*) { ExpandOutline(); }));
    TppVexaItem* collapse = popupMenu_->AddItem();
    collapse->SetImageIndex(glyphs->GetImageIndex("PPCOLLAPSEOUTLINE"));
    collapse->SetOnClick(TNotifyEvent([this](TObject*) { CollapseOutline(); }));
    UpdateMenuItems();
  }
  const TContextPopupEvent popup([this](TObject* s, TPoint p, bool& h) { PopupAt(s, p, h); });
  if (viewer_) viewer_->SetOnContextPopup(popup);
  SetOnContextPopup(popup);
}

void TppOutlineViewer::UpdateMenuItems() {
  if (!popupMenu_) return;
  TppTBCustomItem* root = popupMenu_->Items();
  root->GetItem(0)->SetCaption(ppLoadStr(GetOutlineVisible() ? kStrHideOutline : kStrShowOutline));
  root->GetItem(1)->SetCaption(ppLoadStr(kStrExpandOutline));
  root->GetItem(2)->SetCaption(ppLoadStr(kStrCollapseOutline));
}

void TppOutlineViewer::PopupAt(TObject* aSender, TPoint aMousePos, bool& aHandled) {
  auto* control = dynamic_cast<TControl*>(aSender);
  if (!popupMenu_ || !control) return;
  aHandled = true;
  // From the keyboard the menu opens at the control's top-left corner.
  if (aMousePos.X < 0 && aMousePos.Y < 0) aMousePos = TPoint{0, 0};
  const TPoint screen = control->ClientToScreen(aMousePos);
  popupMenu_->Popup(screen.X, screen.Y);
}

void TppOutlineViewer::LanguageChanged(TppOutlineDrawCommand*) {
  // The outline's own captions are written in the report's language when
  // the pages are generated; only the menu follows the language here.
  UpdateMenuItems();
}

// ---- expanding and collapsing -------------------------------------------------------------------

void TppOutlineViewer::ExpandOutline() {
  GetItems()->BeginUpdate();
  const ScopeExit endUpdate([this] { GetItems()->EndUpdate(); });
  FullExpand();
}

void TppOutlineViewer::CollapseOutline() {
  GetItems()->BeginUpdate();
  const ScopeExit endUpdate([this] { GetItems()->EndUpdate(); });
  TTreeNode* first = GetItems()->GetFirstNode();
  if (!first) return;
  // A lone report node (the empty spacer and "...more..." below it have no
  // text worth keeping open) stays open; its children collapse.
  TTreeNode* second = first->GetNextSibling();
  TTreeNode* start = second && !second->GetText().empty() ? first : first->GetFirstChild();
  for (TTreeNode* node = start; node; node = node->GetNextSibling()) node->Collapse(true);
}

// ---- following the pages ----------------------------------------------------------------------

void TppOutlineViewer::SyncWithPage(TppPage* aPage) {
  if (!aPage) return;
  TTreeNode* selected = GetSelected();
  if (selected && PageOfNode(selected) != aPage->GetAbsolutePageNo()) SetSelected(nullptr);
  auto* command = dynamic_cast<TppOutlineDrawCommand*>(aPage->GetOutlineDrawCommand());
  if (!command) return;
  completed_ = command->GetCompleted();
  TppOutlineNode* root = command->GetTree();
  const Integer count = root ? root->AbsoluteChildNodeCount() : 0;
  if (count > nodeCount_) {
    BuildTree(command);
    return;
  }
  if (!completed_) return;
  TppOutlineNode* firstChild = root && root->ChildNodeCount() > 0 ? root->OutlineChild(0) : nullptr;
  if (!root || root->ChildNodeCount() == 0 || (firstChild && firstChild->GetNodeType() == ntNoOutline)) {
    SetHotTrack(false);
    SetShowHint(false);
  }
  TTreeNode* last = GetItems()->GetFirstNode();
  while (last && last->GetNextSibling()) last = last->GetNextSibling();
  if (last && last->GetText() == ppLoadStr(kStrMoreNodes)) last->Delete();
}

void TppOutlineViewer::BuildTree(TppOutlineDrawCommand* aCommand) {
  TTreeNodes* items = GetItems();
  items->BeginUpdate();
  const ScopeExit endUpdate([items] { items->EndUpdate(); });
  items->Clear();
  TppOutlineNode* root = aCommand->GetTree();
  // Depth first; a child that is no outline node is skipped and its
  // children go under its nearest added ancestor.
  auto addChildren = [items](auto& self, const TppTreeNode* aFrom, TTreeNode* aUnder) -> void {
    for (Integer i = 0; i < aFrom->ChildNodeCount(); ++i) {
      TppTreeNode* child = aFrom->ChildNodes(i);
      if (!child) continue;
      TTreeNode* added = aUnder;
      if (auto* node = dynamic_cast<TppOutlineNode*>(child))
        added = items->AddChildObject(aUnder, node->GetCaption(), DataOfPage(node->GetPageReference()));
      self(self, child, added);
    }
  };
  if (root) addChildren(addChildren, root, nullptr);
  FullExpand();
  nodeCount_ = root ? root->AbsoluteChildNodeCount() : 0;
  if (nodeCount_ > 0 && !completed_) {
    // The outline grows while pages are generated.
    items->Add(nullptr, "");
    items->Add(nullptr, ppLoadStr(kStrMoreNodes));
  }
  if (nodeCount_ == 1 && completed_) {
    SetHotTrack(false);
    SetShowHint(false);
  }
}

void TppOutlineViewer::SelectPageNode(Integer aPageNo) {
  if (GetSelected()) return;
  for (TTreeNode* node = GetItems()->GetFirstNode(); node; node = node->GetNext())
    if (PageOfNode(node) == aPageNo) {
      SetTopItem(node);
      return;
    }
}

void TppOutlineViewer::ClearOutline() {
  {
    TTreeNodes* items = GetItems();
    items->BeginUpdate();
    const ScopeExit endUpdate([items] { items->EndUpdate(); });
    items->Clear();
    SetSelected(nullptr);
  }
  nodeCount_ = 0;
  completed_ = false;
  // The next report's outline starts as a new tree does: a single-node
  // outline shown before must not leave tracking off.
  SetHotTrack(true);
  DetachPopupMenu();
}

void TppOutlineViewer::DetachPopupMenu() {
  if (popupMenu_) {
    TppPopupMenuBase* menu = popupMenu_;
    popupMenu_ = nullptr;
    delete menu;
  }
  if (viewer_) viewer_->SetOnContextPopup(TContextPopupEvent());
  SetOnContextPopup(TContextPopupEvent());
}

// ---- going to a node's page --------------------------------------------------------------------

void TppOutlineViewer::ShowNodePage(TTreeNode* aNode) {
  const Integer page = PageOfNode(aNode);
  if (page > 0 && viewer_) viewer_->GotoPage(page);
}

void TppOutlineViewer::NodeMouseDown(TObject*, TMouseButton, TShiftState, Integer aX, Integer aY) {
  if (!GetHitTestInfoAt(aX, aY).Contains(htOnItem)) return;
  ShowNodePage(GetNodeAt(aX, aY));
}

void TppOutlineViewer::NodeChange(TObject*, TTreeNode* aNode) { ShowNodePage(aNode); }
