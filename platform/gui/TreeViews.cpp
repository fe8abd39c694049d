// Tree views: TTreeNode, TTreeNodes and TTreeView.
#include <QFrame>
#include <QMouseEvent>
#include <QStyle>
#include <QTreeWidget>
#include <algorithm>

#include "platform/core/Conversions.h"
#include "platform/core/Messages.h"
#include "platform/core/ScopeGuard.h"
#include "platform/gui/ComCtrls.h"
#include "platform/rtti/Filer.h"
#include "platform/internal/ControlImpl.h"
#include "platform/internal/QtText.h"

// ---- tree view -----------------------------------------------------------------------------

namespace {
// Item data role that holds the TTreeNode pointer: NewNode writes it, NodeOf reads it and
// ForgetNodes clears it. Roles from Qt::UserRole up are free for application data, so it cannot
// clash with Qt's own.
constexpr int kNodeRole = Qt::UserRole + 1;
enum { kMouseDown, kMouseMove, kMouseUp, kMouseDblClick };
}  // namespace

// The tree widget; mouse input arrives at its viewport and goes to the tree
// view after the widget has handled it (selection first, as on Windows).
class TTreeWidgetQt : public QTreeWidget {
 public:
  TTreeView* Owner = nullptr;

 protected:
  // Reports a mouse event to the tree view. Whatever is neither right nor middle counts as left,
  // including a move, whose button() is NoButton; ViewportMouse passes no button on for moves.
  void Forward(int kind, QMouseEvent* e) {
    if (!Owner) return;
    const TMouseButton b = e->button() == Qt::RightButton ? mbRight : e->button() == Qt::MiddleButton ? mbMiddle : mbLeft;
    const QPoint p = e->position().toPoint();
    Owner->ViewportMouse(kind, b, ShiftStateOf(e->modifiers(), e->buttons()), p.x(), p.y());
  }
  // False when the tree view drops the press (and the matching release
  // goes no further than the tree view's MouseUp).
  bool Accepts(QMouseEvent* e, bool dbl) {
    // With no owner (the tree view's destructor clears it) the press is handled as plain Qt input.
    if (!Owner) return true;
    const TMouseButton b = e->button() == Qt::RightButton ? mbRight : e->button() == Qt::MiddleButton ? mbMiddle : mbLeft;
    TShiftState shift = ShiftStateOf(e->modifiers(), e->buttons());
    if (dbl) shift.Include(ssDouble);
    return Owner->ViewportPressAccepted(b, shift);
  }
  // A dropped press never reaches QTreeWidget, so it changes neither the selection nor the current
  // item. Its button is remembered so that mouseReleaseEvent can hold back the release that
  // belongs to it.
  void mousePressEvent(QMouseEvent* e) override {
    if (!Accepts(e, false)) {
      droppedButton_ = e->button();
      e->accept();
      return;
    }
    droppedButton_ = Qt::NoButton;
    QTreeWidget::mousePressEvent(e);
    // Accepted again after the base class, since Qt passes an ignored mouse event on to the parent
    // widget.
    e->accept();
    Forward(kMouseDown, e);
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    QTreeWidget::mouseMoveEvent(e);
    e->accept();
    Forward(kMouseMove, e);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    // Only the release of the dropped button is held back. If a right press was dropped, a left
    // release still reaches QTreeWidget and the right one stays pending. The tree view hears of
    // the release in both cases.
    if (droppedButton_ != Qt::NoButton && e->button() == droppedButton_) droppedButton_ = Qt::NoButton;
    else QTreeWidget::mouseReleaseEvent(e);
    e->accept();
    Forward(kMouseUp, e);
  }
  // Qt sends the second press of a double click as this event instead of a press, so it has to ask
  // Accepts as well and keep droppedButton_ up to date.
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    if (!Accepts(e, true)) {
      droppedButton_ = e->button();
      e->accept();
      return;
    }
    droppedButton_ = Qt::NoButton;
    QTreeWidget::mouseDoubleClickEvent(e);
    e->accept();
    Forward(kMouseDblClick, e);
  }

 private:
  Qt::MouseButton droppedButton_ = Qt::NoButton;
};

namespace {
// The static_cast relies on the TTreeView constructor having attached a QTreeWidget. Callers test
// for null, which they get for a null view or one without a widget.
QTreeWidget* TreeWidgetOf(const TTreeView* tv) {
  return tv ? static_cast<QTreeWidget*>(tv->Impl()->Widget()) : nullptr;
}
}  // namespace

FOLIAN_IMPLEMENT_CLASS(TTreeNode, TPersistent, nullptr)

TTreeNode::TTreeNode(TTreeNodes* owner, QTreeWidgetItem* item) : owner_(owner), item_(item) {}

TTreeNode::~TTreeNode() {
  // Deleting a node that is still in its tree takes it out with its children.
  if (!item_) return;
  QTreeWidgetItem* item = item_;
  // Cleared before DeleteItem runs: ForgetNodes deletes each node that still has an item, and
  // would otherwise delete this one a second time from inside its own destructor.
  item_ = nullptr;
  owner_->DeleteItem(item);
}

TPersistent* TTreeNode::GetOwner() const { return owner_; }

TTreeView* TTreeNode::TreeView() const { return owner_->owner_; }

std::string TTreeNode::GetText() const { return item_->text(0).toStdString(); }

void TTreeNode::SetText(const std::string& v) { item_->setText(0, ToQt(v)); }

// Counts the ancestors: 0 for a top-level node, 1 for its children.
Integer TTreeNode::GetLevel() const {
  Integer level = 0;
  for (QTreeWidgetItem* p = item_->parent(); p; p = p->parent()) ++level;
  return level;
}

// A top-level item has no parent item, and NodeOf turns that null into a null node.
TTreeNode* TTreeNode::GetParent() const { return TTreeNodes::NodeOf(item_->parent()); }

Integer TTreeNode::Count() const { return item_->childCount(); }

TTreeNode* TTreeNode::Item(Integer index) const {
  if (index < 0 || index >= Count()) throw ETreeViewError(Format(msg::ListIndexError, {index}));
  return TTreeNodes::NodeOf(item_->child(index));
}

// Position among the siblings, not in the whole tree. Top-level items have no parent item to ask,
// so the widget is asked; without a widget the result is -1.
Integer TTreeNode::GetIndex() const {
  if (QTreeWidgetItem* p = item_->parent()) return p->indexOfChild(item_);
  QTreeWidget* tree = TreeWidgetOf(TreeView());
  return tree ? tree->indexOfTopLevelItem(item_) : -1;
}

// Position in the order of GetNext, found by counting the steps back to the first node. With
// top-level A (children a1, a2) and B, B steps through a2, a1 and A, which gives 3. The cost grows
// with the number of nodes before this one.
Integer TTreeNode::AbsoluteIndex() const {
  Integer index = 0;
  for (TTreeNode* n = GetPrev(); n; n = n->GetPrev()) ++index;
  return index;
}

bool TTreeNode::GetExpanded() const { return item_->isExpanded(); }

void TTreeNode::SetExpanded(bool v) { item_->setExpanded(v); }

void TTreeNode::Expand(bool recurse) {
  item_->setExpanded(true);
  if (recurse)
    for (Integer i = 0; i < Count(); ++i) Item(i)->Expand(true);
}

// With recurse the descendants are closed too, so opening the node again shows just its children.
// Without it they keep their state and reappear as they were.
void TTreeNode::Collapse(bool recurse) {
  item_->setExpanded(false);
  if (recurse)
    for (Integer i = 0; i < Count(); ++i) Item(i)->Collapse(true);
}

bool TTreeNode::GetSelected() const {
  return item_->isSelected();
}

void TTreeNode::SetSelected(bool v) {
  QTreeWidget* tree = TreeWidgetOf(TreeView());
  if (!tree) return;
  // In single selection mode, making the item current also selects it and deselects the previous
  // one. Deselecting leaves the item current, which is why TTreeView::GetSelected looks at the
  // selection and not at the current item.
  if (v) tree->setCurrentItem(item_);
  else item_->setSelected(false);
}

// True for the flag or for real children, so clearing the flag on a node with children does not
// make this false.
bool TTreeNode::GetHasChildren() const { return hasChildren_ || item_->childCount() > 0; }

void TTreeNode::SetHasChildren(bool v) {
  hasChildren_ = v;
  // ShowIndicator gives the item an expand button even while it has no children.
  item_->setChildIndicatorPolicy(v ? QTreeWidgetItem::ShowIndicator
                                   : QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

TTreeNode* TTreeNode::GetFirstChild() const { return Count() > 0 ? TTreeNodes::NodeOf(item_->child(0)) : nullptr; }

TTreeNode* TTreeNode::GetLastChild() const {
  return Count() > 0 ? TTreeNodes::NodeOf(item_->child(Count() - 1)) : nullptr;
}

// The index after the last sibling needs no check: Qt returns a null item for it, which NodeOf
// maps to null.
TTreeNode* TTreeNode::GetNextSibling() const {
  const Integer i = GetIndex();
  if (QTreeWidgetItem* p = item_->parent()) return TTreeNodes::NodeOf(p->child(i + 1));
  QTreeWidget* tree = TreeWidgetOf(TreeView());
  return tree ? TTreeNodes::NodeOf(tree->topLevelItem(i + 1)) : nullptr;
}

TTreeNode* TTreeNode::GetPrevSibling() const {
  const Integer i = GetIndex();
  // Covers the first sibling (0) as well as an item whose position was not found (-1).
  if (i <= 0) return nullptr;
  if (QTreeWidgetItem* p = item_->parent()) return TTreeNodes::NodeOf(p->child(i - 1));
  QTreeWidget* tree = TreeWidgetOf(TreeView());
  return tree ? TTreeNodes::NodeOf(tree->topLevelItem(i - 1)) : nullptr;
}

// Next node from top to bottom, whether or not branches are expanded: the first child, else the
// next sibling of the node or of its nearest ancestor that has one. With A (children a1, a2) and
// B, a2 has neither child nor sibling, so the loop climbs to A and returns B.
TTreeNode* TTreeNode::GetNext() const {
  if (TTreeNode* child = GetFirstChild()) return child;
  for (const TTreeNode* n = this; n; n = n->GetParent())
    if (TTreeNode* sibling = n->GetNextSibling()) return sibling;
  return nullptr;
}

// The exact reverse of GetNext: the last, deepest descendant of the previous sibling, or the
// parent when there is no previous sibling.
TTreeNode* TTreeNode::GetPrev() const {
  TTreeNode* n = GetPrevSibling();
  if (!n) return GetParent();
  while (TTreeNode* last = n->GetLastChild()) n = last;
  return n;
}

// Opens the ancestors but not the node itself, then scrolls to it.
void TTreeNode::MakeVisible() {
  for (QTreeWidgetItem* p = item_->parent(); p; p = p->parent()) p->setExpanded(true);
  if (QTreeWidget* tree = TreeWidgetOf(TreeView())) tree->scrollToItem(item_);
}

// Visible means that all ancestors are expanded; a node scrolled out of view still counts.
bool TTreeNode::IsVisible() const {
  for (QTreeWidgetItem* p = item_->parent(); p; p = p->parent())
    if (!p->isExpanded()) return false;
  return true;
}

namespace {
// The right end of an item's label: its text with the style's margins.
int LabelRight(const QTreeWidget* tree, const QTreeWidgetItem* item, const QRect& cell) {
  // The margin applies on both sides of the text. With a cell starting at 40, a text 50 wide and a
  // style margin of 2, the margin is 3 and the label ends at 40 + 50 + 6 = 96.
  const int margin = tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1;
  return cell.left() + tree->fontMetrics().horizontalAdvance(item->text(0)) + 2 * margin;
}
}  // namespace

// With textOnly the rectangle spans the label; otherwise it spans the whole row from 0 to the
// viewport's width, indent included. A node under a collapsed ancestor gets a default TRect.
TRect TTreeNode::DisplayRect(bool textOnly) const {
  QTreeWidget* tree = TreeWidgetOf(TreeView());
  if (!tree || !IsVisible()) return {};
  const QRect cell = tree->visualItemRect(item_);
  if (cell.isEmpty()) return {};
  const int right = textOnly ? LabelRight(tree, item_, cell) : tree->viewport()->width();
  const int left = textOnly ? cell.left() : 0;
  // QRect::bottom() is the last row of pixels inside, while the result's bottom lies just past it:
  // a cell at 20 with height 16 has bottom() 35 and gives 36.
  return Rect(left, cell.top(), right, cell.bottom() + 1);
}

// The destructor does the work, taking the item and all descendants out of the tree. Pointers to
// this node or to any node below it are invalid afterwards.
void TTreeNode::Delete() { delete this; }

// Works from the last child and reads Count again each time, because each Delete shortens the
// list.
void TTreeNode::DeleteChildren() {
  while (Count() > 0) Item(Count() - 1)->Delete();
}

// ---- TTreeNodes -------------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TTreeNodes, TPersistent, nullptr)

TTreeNodes::TTreeNodes(TTreeView* owner) : owner_(owner) {}

// Frees no nodes itself; TTreeView's destructor calls Clear beforehand.
TTreeNodes::~TTreeNodes() = default;

TPersistent* TTreeNodes::GetOwner() const { return owner_; }

// Gives null for a null item and also for an item whose role has been cleared, since an empty
// QVariant converts to a null pointer.
TTreeNode* TTreeNodes::NodeOf(const QTreeWidgetItem* item) {
  return item ? static_cast<TTreeNode*>(item->data(0, kNodeRole).value<void*>()) : nullptr;
}

// The index runs over all levels, unlike TTreeNode::Item. The node is found by walking from the
// first one, so a loop over all indexes takes quadratic time; GetNext is cheaper there.
TTreeNode* TTreeNodes::Item(Integer index) const {
  if (index < 0 || index >= count_) throw ETreeViewError(Format(msg::ListIndexError, {index}));
  TTreeNode* n = GetFirstNode();
  for (Integer i = 0; i < index && n; ++i) n = n->GetNext();
  if (!n) throw ETreeViewError(Format(msg::ListIndexError, {index}));
  return n;
}

TTreeNode* TTreeNodes::GetFirstNode() const {
  QTreeWidget* tree = TreeWidgetOf(owner_);
  return tree ? NodeOf(tree->topLevelItem(0)) : nullptr;
}

// Null passes, because callers use it for the top level or for no node.
void TTreeNodes::CheckOwnNode(const TTreeNode* node) const {
  if (node && node->owner_ != this) throw ETreeViewError(msg::TreeNodeOfOtherTree);
}

// Creates item and node, links them both ways and inserts the item. The index is clamped to the
// valid range, so INT32_MAX appends: with 3 children it becomes 3. The parent must already have
// been checked with CheckOwnNode.
TTreeNode* TTreeNodes::NewNode(TTreeNode* parent, Integer index, const std::string& s, void* data) {
  QTreeWidget* tree = TreeWidgetOf(owner_);
  auto* item = new QTreeWidgetItem();
  item->setText(0, ToQt(s));
  // Items are not editable by default, and without this flag the edit triggers set in ApplyLook
  // would have no effect.
  item->setFlags(item->flags() | Qt::ItemIsEditable);
  auto* node = new TTreeNode(this, item);
  node->data_ = data;
  // Stored before the insertion, so NodeOf can find the node from the moment the item is in the
  // tree.
  item->setData(0, kNodeRole, QVariant::fromValue(static_cast<void*>(node)));
  if (parent) {
    parent->item_->insertChild(std::clamp<Integer>(index, 0, parent->item_->childCount()), item);
  } else {
    tree->insertTopLevelItem(std::clamp<Integer>(index, 0, tree->topLevelItemCount()), item);
  }
  ++count_;
  return node;
}

TTreeNode* TTreeNodes::Add(TTreeNode* sibling, const std::string& s) { return AddObject(sibling, s, nullptr); }

// The sibling only selects the level: the new node goes to the end of it, not next to the sibling.
// Null means the top level.
TTreeNode* TTreeNodes::AddObject(TTreeNode* sibling, const std::string& s, void* data) {
  CheckOwnNode(sibling);
  return NewNode(sibling ? sibling->GetParent() : nullptr, INT32_MAX, s, data);
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* parent, const std::string& s) { return AddChildObject(parent, s, nullptr); }

TTreeNode* TTreeNodes::AddChildObject(TTreeNode* parent, const std::string& s, void* data) {
  CheckOwnNode(parent);
  return NewNode(parent, INT32_MAX, s, data);
}

TTreeNode* TTreeNodes::Insert(TTreeNode* sibling, const std::string& s) { return InsertObject(sibling, s, nullptr); }

// Unlike AddObject, this puts the new node directly before the sibling by taking over its index.
// Without a sibling it appends at the top level.
TTreeNode* TTreeNodes::InsertObject(TTreeNode* sibling, const std::string& s, void* data) {
  CheckOwnNode(sibling);
  if (!sibling) return NewNode(nullptr, INT32_MAX, s, data);
  return NewNode(sibling->GetParent(), sibling->GetIndex(), s, data);
}

void TTreeNodes::Delete(TTreeNode* node) {
  if (!node) return;
  CheckOwnNode(node);
  node->Delete();
}

// Frees the nodes of an item and its descendants, children first, and leaves the items to the
// caller. As no item is removed here, the child indexes stay valid during the loop.
void TTreeNodes::ForgetNodes(QTreeWidgetItem* item) {
  for (int i = 0; i < item->childCount(); ++i) ForgetNodes(item->child(i));
  if (TTreeNode* node = NodeOf(item)) {
    item->setData(0, kNodeRole, QVariant());
    if (owner_->lastSelected_ == node) {
      owner_->lastSelected_ = nullptr;
      // With lastSelected_ now null, a tree left without a selection would look unchanged to
      // SelectionChanged. The flag makes it report the loss anyway.
      owner_->selectionLost_ = true;
    }
    --count_;
    // The node being deleted has let go of its item already.
    if (node->item_) {
      // Without an item the destructor returns at once instead of calling DeleteItem again for an
      // item already being taken down.
      node->item_ = nullptr;
      delete node;
    }
  }
}

void TTreeNodes::DeleteItem(QTreeWidgetItem* item) {
  const bool wasQuiet = owner_->quiet_;
  // Qt may signal selection changes while the item is removed. Quiet holds them back until nodes
  // and items agree again; then a single SelectionChanged compares the outcome. The old value is
  // restored so that an outer quiet section stays quiet.
  owner_->quiet_ = true;
  ForgetNodes(item);
  delete item;
  owner_->quiet_ = wasQuiet;
  if (!wasQuiet) owner_->SelectionChanged();
}

void TTreeNodes::Clear() {
  QTreeWidget* tree = TreeWidgetOf(owner_);
  if (!tree) return;
  const bool wasQuiet = owner_->quiet_;
  owner_->quiet_ = true;
  // The nodes go first, because they are reached through the items that clear() destroys.
  for (int i = 0; i < tree->topLevelItemCount(); ++i) ForgetNodes(tree->topLevelItem(i));
  tree->clear();
  owner_->quiet_ = wasQuiet;
  if (!wasQuiet) owner_->SelectionChanged();
}

// Calls may nest; only the outermost pair switches the widget's painting off and on.
void TTreeNodes::BeginUpdate() {
  if (updateCount_++ == 0)
    if (QTreeWidget* tree = TreeWidgetOf(owner_)) tree->setUpdatesEnabled(false);
}

void TTreeNodes::EndUpdate() {
  // A surplus EndUpdate is ignored, so the count never falls below zero.
  if (updateCount_ == 0) return;
  if (--updateCount_ == 0)
    if (QTreeWidget* tree = TreeWidgetOf(owner_)) tree->setUpdatesEnabled(true);
}

void TTreeNodes::Assign(const TPersistent* source) {
  auto* other = dynamic_cast<const TTreeNodes*>(source);
  if (!other) {
    TPersistent::Assign(source);
    return;
  }
  // Clear would otherwise empty the source before it is copied.
  if (other == this) return;
  BeginUpdate();
  // Ends the update on every way out, including an exception during the copy.
  const ScopeExit endUpdate([this] { EndUpdate(); });
  Clear();
  std::function<void(const TTreeNode*, TTreeNode*)> copy = [&](const TTreeNode* from, TTreeNode* parent) {
    // The data pointer is copied as it is, so nodes of both trees then refer to the same object.
    TTreeNode* to = AddChildObject(parent, from->GetText(), from->GetData());
    // Copies the flag itself and not GetHasChildren, which is also true for a node that merely has
    // children.
    to->SetHasChildren(from->hasChildren_);
    for (Integer i = 0; i < from->Count(); ++i) copy(from->Item(i), to);
  };
  for (TTreeNode* n = other->GetFirstNode(); n; n = n->GetNextSibling()) copy(n, nullptr);
}

void TTreeNodes::DefineProperties(TFiler& filer) {
  filer.DefineBinaryProperty("Data", [](TStream&) {}, nullptr, false);
}

// ---- TTreeView -------------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TTreeView, TWinControl, [](TClassBuilder<TTreeView>& b) {
  b.Property("BorderStyle", &TTreeView::GetBorderStyle, &TTreeView::SetBorderStyle).Default(bsSingle);
  b.Property("Color", &TControl::GetColor, &TControl::SetColor).Type(ColorTypeInfo()).Default(clWindow);
  b.Property("HideSelection", &TTreeView::GetHideSelection, &TTreeView::SetHideSelection).Default(1);
  b.Property("HotTrack", &TTreeView::GetHotTrack, &TTreeView::SetHotTrack).Default(0);
  b.Property("Indent", &TTreeView::GetIndent, &TTreeView::SetIndent).Default(19);
  b.Property("Items", &TTreeView::GetItems, &TTreeView::SetItems);
  b.Property("ReadOnly", &TTreeView::GetReadOnly, &TTreeView::SetReadOnly).Default(0);
  b.Property("ShowButtons", &TTreeView::GetShowButtons, &TTreeView::SetShowButtons).Default(1);
  b.Property("ShowLines", &TTreeView::GetShowLines, &TTreeView::SetShowLines).Default(1);
  b.Property("ShowRoot", &TTreeView::GetShowRoot, &TTreeView::SetShowRoot).Default(1);
  // Agrees with SetTabStop(true) in the constructor.
  b.Property("TabStop", &TWinControl::GetTabStop, &TWinControl::SetTabStop).Default(1);
  b.Property("OnChange", &TTreeView::GetOnChange, &TTreeView::SetOnChange);
})

TTreeView::TTreeView(TComponent* owner) : TWinControl(owner), items_(std::make_unique<TTreeNodes>(this)) {
  auto* tree = new TTreeWidgetQt();
  tree->setColumnCount(1);
  tree->setHeaderHidden(true);
  tree->setSelectionMode(QAbstractItemView::SingleSelection);
  tree->setUniformRowHeights(true);
  tree->Owner = this;
  Impl()->Attach(tree);
  // Both signals are needed: deselecting an item, for example, changes the selection but not the
  // current item. When one action raises both, SelectionChanged reports it once, since the second
  // call finds the same node.
  QObject::connect(tree, &QTreeWidget::currentItemChanged, tree, [this] { SelectionChanged(); });
  QObject::connect(tree, &QTreeWidget::itemSelectionChanged, tree, [this] { SelectionChanged(); });
  SetBounds(0, 0, 121, 97);
  SetTabStop(true);
  ApplyLook();
}

TTreeView::~TTreeView() {
  // Order matters: quiet first, so that clearing the nodes runs no OnChange; then the widget is
  // cut off from this object, as its mouse events and connected lambdas would still call it; then
  // the nodes are freed.
  quiet_ = true;
  if (auto* tree = static_cast<TTreeWidgetQt*>(TreeWidgetOf(this))) {
    tree->Owner = nullptr;
    QObject::disconnect(tree, nullptr, tree, nullptr);
  }
  items_->Clear();
}

TTreeNode* TTreeView::GetSelected() const {
  QTreeWidget* tree = TreeWidgetOf(this);
  if (!tree) return nullptr;
  // The selected item; the current item alone (as the focus may leave it)
  // is no selection.
  const QList<QTreeWidgetItem*> selected = tree->selectedItems();
  // Single selection mode allows one item at most, so the first is the selection.
  return selected.isEmpty() ? nullptr : TTreeNodes::NodeOf(selected.first());
}

void TTreeView::SetSelected(TTreeNode* v) {
  items_->CheckOwnNode(v);
  QTreeWidget* tree = TreeWidgetOf(this);
  if (!tree) return;
  if (v) tree->setCurrentItem(v->item_);
  else tree->setCurrentItem(nullptr);
}

TTreeNode* TTreeView::GetTopItem() const {
  QTreeWidget* tree = TreeWidgetOf(this);
  // itemAt picks the row by height, so a point near the left edge finds the top row even when it
  // falls in the indent.
  return tree ? TTreeNodes::NodeOf(tree->itemAt(1, 1)) : nullptr;
}

void TTreeView::SetTopItem(TTreeNode* v) {
  items_->CheckOwnNode(v);
  QTreeWidget* tree = TreeWidgetOf(this);
  if (tree && v) tree->scrollToItem(v->item_, QAbstractItemView::PositionAtTop);
}

TTreeNode* TTreeView::GetNodeAt(Integer x, Integer y) const {
  QTreeWidget* tree = TreeWidgetOf(this);
  return tree ? TTreeNodes::NodeOf(tree->itemAt(x, y)) : nullptr;
}

// Outside the client area the sides combine: (-1, -1) gives htToLeft and htAbove. Inside, the
// answer depends on where x falls in the row under the point.
THitTests TTreeView::GetHitTestInfoAt(Integer x, Integer y) const {
  THitTests result;
  if (x < 0) result.Include(htToLeft);
  if (x >= GetClientWidth()) result.Include(htToRight);
  if (y < 0) result.Include(htAbove);
  if (y >= GetClientHeight()) result.Include(htBelow);
  if (!result.Empty()) return result;
  QTreeWidget* tree = TreeWidgetOf(this);
  QTreeWidgetItem* item = tree ? tree->itemAt(x, y) : nullptr;
  if (!item) return {htNowhere};
  // The cell starts after the indent and the expand button; the label is
  // the text with the style's margins on both sides.
  const QRect cell = tree->visualItemRect(item);
  const int labelRight = LabelRight(tree, item, cell);
  // With a cell from 40, a label ending at 96 and an indentation of 19, x from 40 to 95 is the
  // label and from 96 on the right. From 21 to 39 it is the button, if there is one and buttons
  // are shown; anything else is the indent.
  if (x >= cell.left() && x < labelRight) return {htOnItem, htOnLabel};
  if (x >= labelRight) return {htOnRight};
  const bool hasButton = item->childCount() > 0 || item->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator;
  if (hasButton && showButtons_ && x >= cell.left() - tree->indentation()) return {htOnButton};
  return {htOnIndent};
}

void TTreeView::FullExpand() {
  for (TTreeNode* n = items_->GetFirstNode(); n; n = n->GetNextSibling()) n->Expand(true);
}

void TTreeView::FullCollapse() {
  for (TTreeNode* n = items_->GetFirstNode(); n; n = n->GetNextSibling()) n->Collapse(true);
}

// The single gate for selection events: Qt's signals and the deletions in TTreeNodes end up here,
// and Change runs only if the selected node differs from the last one reported or that one was
// deleted.
void TTreeView::SelectionChanged() {
  if (quiet_) return;
  TTreeNode* node = GetSelected();
  if (node == lastSelected_ && !selectionLost_) return;
  // Updated before the handler runs, so a selection change made inside the handler is compared
  // with the new node.
  lastSelected_ = node;
  selectionLost_ = false;
  RunHandler([&] { Change(node); });
}

void TTreeView::Change(TTreeNode* node) {
  if (onChange_) onChange_(this, node);
}

void TTreeView::ViewportMouse(int kind, TMouseButton button, TShiftState shift, Integer x, Integer y) {
  switch (kind) {
    case kMouseDown:
      // Only an accepted left press arms a click. After a dropped press, the release therefore
      // runs MouseUp but no Click.
      viewportPressed_ = button == mbLeft;
      RunHandler([&] { MouseDown(button, shift, x, y); });
      break;
    case kMouseMove:
      RunHandler([&] { MouseMove(shift, x, y); });
      break;
    case kMouseUp: {
      // Decided before MouseUp runs, because that handler could resize the control. The pointer
      // must still be inside: with a client width of 100, x may be 0 to 99.
      const bool click = viewportPressed_ && button == mbLeft && x >= 0 && y >= 0 &&
                         x < GetClientWidth() && y < GetClientHeight();
      viewportPressed_ = false;
      RunHandler([&] { MouseUp(button, shift, x, y); });
      if (click) RunHandler([&] { Click(); });
      break;
    }
    case kMouseDblClick:
      // Does not arm a click, so the release after a double click runs MouseUp without a second
      // Click.
      RunHandler([&] { DblClick(); });
      break;
    default:
      break;
  }
}

// Brings the widget in line with the stored look fields. It sets everything anew, so it can be
// called after any change and in any order of setters.
void TTreeView::ApplyLook() {
  QTreeWidget* tree = TreeWidgetOf(this);
  if (!tree) return;
  tree->setFrameShape(borderStyle_ == bsNone ? QFrame::NoFrame : QFrame::StyledPanel);
  tree->setRootIsDecorated(showRoot_);
  // A negative indent is applied as 0, while the field keeps the value it was given.
  tree->setIndentation(std::max<Integer>(0, indent_));
  tree->setEditTriggers(readOnly_ ? QAbstractItemView::NoEditTriggers
                                  : QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
  tree->setStyleSheet(showButtons_ ? QString() : QString("QTreeView::branch { image: none; border-image: none; }"));
  tree->setMouseTracking(hotTrack_);
  tree->setAttribute(Qt::WA_Hover, hotTrack_);
  // Without the focus, a hidden selection looks like any other row.
  QPalette pal = tree->palette();
  // Fresh colours come from the style, as the widget's own palette may still hold the
  // hidden-selection colours of an earlier call.
  const QPalette active = tree->style()->standardPalette();
  if (hideSelection_) {
    // The selection itself stays; its row is only painted in the normal background and text
    // colours while the tree is inactive.
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Base));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText, pal.color(QPalette::Active, QPalette::Text));
  } else {
    pal.setColor(QPalette::Inactive, QPalette::Highlight, active.color(QPalette::Inactive, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 active.color(QPalette::Inactive, QPalette::HighlightedText));
  }
  tree->setPalette(pal);
}

// As in the other setters that call ApplyLook, the field has to be stored first, because ApplyLook
// reads it.
void TTreeView::SetBorderStyle(TBorderStyle v) {
  borderStyle_ = v;
  ApplyLook();
}

void TTreeView::SetReadOnly(bool v) {
  readOnly_ = v;
  ApplyLook();
}

void TTreeView::SetShowRoot(bool v) {
  showRoot_ = v;
  ApplyLook();
}

void TTreeView::SetShowLines(bool v) { showLines_ = v; }

void TTreeView::SetShowButtons(bool v) {
  showButtons_ = v;
  ApplyLook();
}

void TTreeView::SetHideSelection(bool v) {
  hideSelection_ = v;
  ApplyLook();
}

void TTreeView::SetHotTrack(bool v) {
  hotTrack_ = v;
  ApplyLook();
}

void TTreeView::SetIndent(Integer v) {
  indent_ = v;
  ApplyLook();
}

void TTreeView::ColorChanged() {
  TWinControl::ColorChanged();
  // A hidden selection is painted in a copy of the background colour, so the copy is taken again
  // after the base class has handled the new colour.
  ApplyLook();
}
