// Tree views under the mouse: where a point lies (hit test, node
// rectangles), presses a descendant drops, and context-menu requests that
// go to a control's OnContextPopup or on to its parent.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QTreeWidget>
#include <string>
#include <vector>

#include "platform/gui/ComCtrls.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"
#include "platform/internal/ControlImpl.h"

namespace {

// Drops right presses and left double clicks, as a read-only outline does.
class TPickyTree : public TTreeView {
 public:
  using TTreeView::TTreeView;

 protected:
  // A double click reaches this as a left press whose shift state holds ssDouble. So the first
  // press of a double click passes and the second is dropped, while a middle press always passes.
  bool AcceptMousePress(TMouseButton button, TShiftState shift) override {
    return button != mbRight && !(button == mbLeft && shift.Contains(ssDouble));
  }
};

void SendMouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button) {
  // The last two arguments are the buttons still held and the modifiers. A release holds none,
  // since the button that caused it is already up.
  QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button,
                type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
  // sendEvent delivers before it returns, so a test can check the outcome at once without running
  // the message loop.
  QCoreApplication::sendEvent(w, &e);
}

QPoint Center(const TRect& r) { return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2); }

// Each test gets its own form with a 200 by 150 tree at its origin, holding Parent (collapsed,
// with Child under it) and Leaf.
class TreeViewInput : public ::testing::Test {
 protected:
  void SetUp() override {
    form->SetBounds(0, 0, 300, 200);
    tree = new TPickyTree(form.get());
    tree->SetParent(form.get());
    // With no border, tree coordinates and the size set below agree: x 200 and y 150 are the first
    // points outside.
    tree->SetBorderStyle(bsNone);
    tree->SetBounds(0, 0, 200, 150);
    parentNode = tree->GetItems()->Add(nullptr, "Parent");
    child = tree->GetItems()->AddChild(parentNode, "Child");
    leaf = tree->GetItems()->Add(nullptr, "Leaf");
    form->Show();
    Application()->ProcessMessages();
  }
  // Qt delivers the mouse events of a scroll area to its viewport, so events sent to the outer
  // widget would not take the path of real ones. The cast relies on the tree being built on a
  // QTreeWidget.
  QWidget* Viewport() const { return static_cast<QTreeWidget*>(tree->Impl()->Widget())->viewport(); }

  TComponentPtr<TForm> form{new TForm(nullptr)};
  TPickyTree* tree = nullptr;
  TTreeNode* parentNode = nullptr;
  TTreeNode* child = nullptr;
  TTreeNode* leaf = nullptr;
};

}  // namespace

TEST_F(TreeViewInput, HitTestTellsLabelButtonIndentAndEmptyParts) {
  // Child must be showing to have a rectangle; under a collapsed parent it is empty, as the last
  // check here confirms.
  parentNode->Expand(false);
  Application()->ProcessMessages();
  const TRect row = child->DisplayRect(false);
  const TRect label = child->DisplayRect(true);
  // The points below are computed from these rectangles, so an empty one ends the test here.
  ASSERT_FALSE(row == TRect{});
  ASSERT_FALSE(label == TRect{});
  // The label lies inside the row, after the indent.
  EXPECT_GT(label.Left, row.Left);
  // This leaves space in the row for the point 2 pixels right of the label.
  EXPECT_LT(label.Right, row.Right);
  EXPECT_EQ(label.Top, row.Top);
  const Integer y = (row.Top + row.Bottom) / 2;
  const TRect parentLabel = parentNode->DisplayRect(true);
  const Integer py = (parentLabel.Top + parentLabel.Bottom) / 2;
  struct Case {
    const char* where;
    Integer x, y;
    THitTests expected;
  } cases[] = {
      {"on the label", (label.Left + label.Right) / 2, y, {htOnItem, htOnLabel}},
      {"first label pixel", label.Left, y, {htOnItem, htOnLabel}},
      {"right of the label", label.Right + 2, y, {htOnRight}},
      {"indent of the child", 1, y, {htOnIndent}},
      {"button of the parent", parentLabel.Left - 3, py, {htOnButton}},
      {"below the last node", 10, 140, {htNowhere}},
      {"left of the tree", -1, y, {htToLeft}},
      {"below the tree", 10, 150, {htBelow}},
      {"above and right", 200, -1, {htAbove, htToRight}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    // Comparing the whole set also catches a surplus flag: (200, -1) must give htAbove and
    // htToRight and nothing else.
    EXPECT_EQ(tree->GetHitTestInfoAt(c.x, c.y).Bits(), c.expected.Bits());
  }
  // A collapsed parent hides its child's rectangle.
  parentNode->Collapse(false);
  EXPECT_TRUE(child->DisplayRect(false) == TRect{});
}

TEST_F(TreeViewInput, DroppedPressesNeitherSelectNorToggleNorReport) {
  std::vector<std::string> log;
  tree->SetOnMouseDown([&](TObject*, TMouseButton b, TShiftState, Integer, Integer) {
    log.push_back(b == mbRight ? "right down" : "left down");
  });
  tree->SetOnChange([&](TObject*, TTreeNode* n) { log.push_back(n ? n->GetText() : "nil"); });
  const QPoint onLeaf = Center(leaf->DisplayRect(true));
  const QPoint onParent = Center(parentNode->DisplayRect(true));

  // The right button selects nothing and reports nothing.
  SendMouse(Viewport(), QEvent::MouseButtonPress, onLeaf, Qt::RightButton);
  SendMouse(Viewport(), QEvent::MouseButtonRelease, onLeaf, Qt::RightButton);
  EXPECT_EQ(tree->GetSelected(), nullptr);
  EXPECT_TRUE(log.empty());

  // A left press selects; the double click that follows toggles nothing.
  SendMouse(Viewport(), QEvent::MouseButtonPress, onParent, Qt::LeftButton);
  SendMouse(Viewport(), QEvent::MouseButtonRelease, onParent, Qt::LeftButton);
  // Qt reports a double click as press, release, double click, release; the third event stands in
  // for a second press.
  SendMouse(Viewport(), QEvent::MouseButtonDblClick, onParent, Qt::LeftButton);
  SendMouse(Viewport(), QEvent::MouseButtonRelease, onParent, Qt::LeftButton);
  EXPECT_EQ(tree->GetSelected(), parentNode);
  EXPECT_FALSE(parentNode->GetExpanded());
  // The change is logged before the mouse-down handler runs, and the single "left down" shows that
  // the double click was not reported.
  EXPECT_EQ(log, (std::vector<std::string>{"Parent", "left down"}));
}

TEST_F(TreeViewInput, ContextRequestsGoToTheNearestControlThatTakesThem) {
  auto* panel = new TPanel(form.get());
  panel->SetParent(form.get());
  panel->SetBounds(200, 0, 100, 100);
  auto* inner = new TPanel(form.get());
  inner->SetParent(panel);
  // The offset (10, 10) turns the point (5, 6) of the inner panel into (15, 16) in its parent.
  inner->SetBounds(10, 10, 50, 50);
  Application()->ProcessMessages();
  std::vector<std::string> log;
  // The handler reads this by reference at each call, so changing it later changes the answer
  // without setting the handler again.
  bool take = true;
  panel->SetOnContextPopup([&](TObject* sender, TPoint p, bool& handled) {
    // A request passed up from the inner panel must name the panel as sender, not the control
    // where it began.
    log.push_back(static_cast<TControl*>(sender) == panel ? "panel " + std::to_string(p.X) + "," + std::to_string(p.Y)
                                                          : "other");
    handled = take;
  });
  auto request = [](TControl* c, QPoint at, QContextMenuEvent::Reason reason) {
    QWidget* w = c->Impl()->Widget();
    QContextMenuEvent e(reason, at, w->mapToGlobal(at));
    QApplication::sendEvent(w, &e);
    return e.isAccepted();
  };
  // From the inner panel (which takes none) on to its parent, in the
  // parent's coordinates; the keyboard gives (-1, -1).
  EXPECT_TRUE(request(inner, QPoint(5, 6), QContextMenuEvent::Mouse));
  // The point (1, 2) sent with a keyboard request must not reach the handler.
  EXPECT_TRUE(request(panel, QPoint(1, 2), QContextMenuEvent::Keyboard));
  EXPECT_EQ(log, (std::vector<std::string>{"panel 15,16", "panel -1,-1"}));
  // A handler that leaves Handled unset lets the request go on.
  take = false;
  log.clear();
  // The handler is still asked once, but with nobody taking the request the event comes back
  // unaccepted.
  EXPECT_FALSE(request(panel, QPoint(3, 3), QContextMenuEvent::Mouse));
  EXPECT_EQ(log, (std::vector<std::string>{"panel 3,3"}));
  // The tree's viewport passes requests to the tree.
  bool treeAsked = false;
  tree->SetOnContextPopup([&](TObject*, TPoint, bool& handled) {
    treeAsked = true;
    handled = true;
  });
  QWidget* vp = Viewport();
  QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(4, 4), vp->mapToGlobal(QPoint(4, 4)));
  QApplication::sendEvent(vp, &e);
  EXPECT_TRUE(treeAsked);
}
