// The preview's outline tree: built from the outline each page carries,
// following the pages (the "...more..." tail while pages are generated),
// collapsing, its popup menu with event 101, and clicks that show a node's
// page in the viewer of a three-page report; in the preview window, the
// nodes of a report's subreports.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/gui/Forms.h"
#include "platform/testkit/InputInjection.h"
#include "platform/window/MessageQueue.h"
#include "report/generation/data/ppCtrlsDB.h"
#include "report/generation/report/ppSubRpt.h"
#include "report/model/ppComm.h"
#include "report/model/scripting/ppRTTI.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/devices/ppPublisher.h"
#include "report/output/pages/ppOutlineDrawCommand.h"
#include "report/output/pages/ppOutlineNode.h"
#include "report/output/pages/ppPage.h"
#include "report/output/printers/ppPrinterSetup.h"
#include "report/preview/window/ppOutlineViewer.h"
#include "report/preview/toolbars/ppPopupMenuBase.h"
#include "report/preview/viewer/ppScreenDevice.h"
#include "report/preview/viewer/ppViewer.h"
#include "tests/report/generation/report/SubReportLayouts.h"
#include "tests/report/preview/viewer/PreviewTestSupport.h"
#include "tests/report/preview/window/PreviewWindowTest.h"
#include "toolbar/items/ppTBItem.h"
#include "toolbar/themes/controls/ppVexaItems.h"

namespace {

// One outline node: its depth below the root (1 = top level), caption,
// page reference and type.
struct NodeSpec {
  // Depth must be at least 1 and at most one more than the depth of the entry before it.
  // OutlinePage uses it to find the parent, and a skipped level would leave a null parent there.
  Integer Depth;
  std::string Caption;
  Integer Page;
  // Entries that give only three values are groups, as {2, "A", 1} is.
  TppOutlineNodeType Type = ntGroup;
};

// A page carrying an outline command with the nodes given (depth first).
TComponentPtr<TppPage> OutlinePage(Integer aPageNo, const std::vector<NodeSpec>& aNodes, bool aCompleted) {
  // The caller holds the page through the returned pointer. The tree and its completed flag travel
  // in a draw command attached to that page, which is where SyncWithPage gets them.
  TComponentPtr<TppPage> page(new TppPage(nullptr));
  page->SetAbsolutePageNo(aPageNo);
  auto* root = new TppOutlineNode(nullptr);
  root->SetNodeType(ntRoot);
  // parents[d] is the latest node at depth d, with the root at index 0.
  std::vector<TppOutlineNode*> parents{root};
  for (const NodeSpec& spec : aNodes) {
    // Cutting the list to Depth entries leaves the new node's parent last. In kReportAB the list
    // is {root, Report, A} when B (depth 2) comes; cut to two entries it ends with Report, so B
    // becomes A's sibling and not its child.
    parents.resize(static_cast<size_t>(spec.Depth));
    auto* node = static_cast<TppOutlineNode*>(parents.back()->Add());
    node->SetCaption(spec.Caption);
    node->SetPageReference(spec.Page);
    node->SetNodeType(spec.Type);
    parents.push_back(node);
  }
  auto* command = new TppOutlineDrawCommand(nullptr);
  command->SetTree(root);
  command->SetCompleted(aCompleted);
  command->SetPage(page.get());
  return page;
}

// The tree in order: caption, ":" level, "+" when expanded.
std::string Walk(TTreeView* aTree) {
  std::string s;
  // GetNext goes depth first and also enters folded nodes, so a closed branch still lists its
  // children, as in "X:0 x1:1". Levels start at 0 here while NodeSpec depths start at 1. A node
  // with an empty caption prints as a bare ":0".
  for (TTreeNode* n = aTree->GetItems()->GetFirstNode(); n; n = n->GetNext())
    s += (s.empty() ? "" : " ") + n->GetText() + ":" + std::to_string(n->GetLevel()) +
         (n->GetExpanded() && n->Count() > 0 ? "+" : "");
  return s;
}

// Returns the first match in tree order, so a caption used twice finds the upper node. Without a
// match the test is marked failed but goes on with nullptr, which a caller such as ClickNode would
// then dereference.
TTreeNode* NodeByText(TTreeView* aTree, const std::string& aText) {
  for (TTreeNode* n = aTree->GetItems()->GetFirstNode(); n; n = n->GetNext())
    if (n->GetText() == aText) return n;
  ADD_FAILURE() << "no node " << aText;
  return nullptr;
}

// Three nodes, with B alone on page 2. The counts matter to the tests: a later outline replaces
// this one in the tree only if it has more nodes.
const std::vector<NodeSpec> kReportAB = {{1, "Report", 1, ntReport}, {2, "A", 1}, {2, "B", 2}};

// Puts the tree at the left of a form and a viewer on the three-page report in the rest. The tree
// is not fed by the viewer's pages in these tests but by Sync, which hands it outlines made by
// hand, so an outline need not match the report.
class OutlineViewer : public ::testing::Test, protected TThreePageReport {
 protected:
  void SetUp() override {
    // A fixed resolution keeps the layout independent of the machine's screen. The provider is
    // global, so TearDown has to take it back.
    ppSetScreenResolutionProvider([] { return 96; });
    SetUpThreePageReport();
    form->SetBorderStyle(bsNone);
    form->SetBounds(40, 40, 800, 500);
    tree = new TppOutlineViewer(form.get());
    tree->SetParent(form.get());
    tree->SetAlign(alLeft);
    tree->SetWidth(200);
    viewer = new TppViewer(form.get());
    viewer->SetParent(form.get());
    viewer->SetAlign(alClient);
    viewer->GetScreenDevice()->SetPublisher(publisher.get());
    tree->SetViewer(viewer);
    // The listener takes this one event only. Its handler turns each notification into text such
    // as "101 visible", which lets a test compare the whole sequence at once.
    listener->SetEventSet(TppEventSet{evOutlineViewerShow});
    listener->SetOnEventNotify([this](TObject*, TppCommunicator* aSender, Integer aEventID, TraParamList* aParams) {
      EXPECT_EQ(aSender, tree->GetWalkieTalkie());
      shown.push_back(std::to_string(aEventID) + " " +
                      (std::get<bool>(aParams->FetchParamValue("Visible")) ? "visible" : "hidden"));
    });
    tree->GetWalkieTalkie()->AddEventNotify(listener.get());
    // The form has to be on screen and its messages handled before node rectangles and injected
    // clicks mean anything.
    form->Show();
    Application()->ProcessMessages();
  }
  void TearDown() override {
    // Frees the form, and the tree and viewer it owns, while the listener and the shown list still
    // exist. Left to the destructor, shown would go first, as the last member declared, and a late
    // event would write into a dead vector.
    form.reset();
    ppSetScreenResolutionProvider(nullptr);
  }

  // The page lives only for this call, so whatever a test checks afterwards has to be held by the
  // tree itself. aPageNo is the number of the page synced with, not a page the nodes refer to.
  void Sync(const std::vector<NodeSpec>& aNodes, bool aCompleted, Integer aPageNo = 1) {
    auto outlinePage = OutlinePage(aPageNo, aNodes, aCompleted);
    tree->SyncWithPage(outlinePage.get());
  }
  // A real click at a point of the tree, and on the middle of a node's label.
  void ClickAt(TPoint aPoint, TMouseButton aButton = mbLeft) {
    // Injected input has no effect until it is delivered: it is flushed to the queue, the waiting
    // messages are dispatched, and then the application handles what they caused. Checks made
    // right after ClickAt rely on all of this being done.
    wm::inject::Click(tree->ClientToScreen(aPoint), aButton);
    wm::inject::Flush();
    TMsg m;
    while (wm::Peek(m, NoWindow, 0, 0, wm::PM_REMOVE)) wm::Dispatch(m);
    Application()->ProcessMessages();
  }
  void ClickNode(TTreeNode* aNode) {
    // The rectangle covers the label only, so the click misses the expand button and the indent.
    const TRect r = aNode->DisplayRect(true);
    ClickAt(TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
  }
  // Item 0 shows or hides, 1 expands and 2 collapses. The menu is null until the outline has been
  // made visible, so call this only after SetOutlineVisible(true).
  TppTBCustomItem* MenuItem(Integer aIndex) const { return tree->GetOutlinePopupMenu()->Items()->GetItem(aIndex); }

  std::unique_ptr<TppCommunicator> listener = std::make_unique<TppCommunicator>(nullptr);
  TComponentPtr<TForm> form{new TForm(nullptr)};
  // Both belong to the form. A test that deletes one early must clear or replace the pointer
  // before using it again.
  TppOutlineViewer* tree = nullptr;
  TppViewer* viewer = nullptr;
  std::vector<std::string> shown;
};

}  // namespace

TEST_F(OutlineViewer, FollowsThePagesAndEndsTheTreeWhenTheOutlineIsComplete) {
  EXPECT_FALSE(tree->GetOutlineVisible());
  struct Step {
    const char* what;
    std::vector<NodeSpec> nodes;
    bool completed;
    bool withCommand;
    std::string tree;
    Integer nodeCount;
  };
  const std::vector<NodeSpec> withC = {{1, "Report", 1, ntReport}, {2, "A", 1}, {2, "B", 2}, {2, "C", 3}};
  // The steps share one tree, so their order counts: each starts from what the one before left.
  // The node count leaves out the blank node and the "...more..." node, which is why five printed
  // nodes count as 3. Completion removes the tail's text but not the blank node, which goes only
  // when four nodes replace three.
  const Step steps[] = {
      {"first page, still generating", kReportAB, false, true, "Report:0+ A:1 B:1 :0 ...more...:0", 3},
      {"a page without outline", {}, false, false, "Report:0+ A:1 B:1 :0 ...more...:0", 3},
      {"same outline, now complete", kReportAB, true, true, "Report:0+ A:1 B:1 :0", 3},
      {"a larger outline is built again", withC, true, true, "Report:0+ A:1 B:1 C:1", 4},
      {"a smaller one is not", kReportAB, true, true, "Report:0+ A:1 B:1 C:1", 4},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.withCommand) {
      Sync(step.nodes, step.completed);
    } else {
      TComponentPtr<TppPage> plain(new TppPage(nullptr));
      tree->SyncWithPage(plain.get());
    }
    EXPECT_EQ(Walk(tree), step.tree);
    EXPECT_EQ(tree->GetNodeCount(), step.nodeCount);
    EXPECT_EQ(tree->GetCompleted(), step.completed);
  }
  // A selection of another page is dropped, one of the page is kept.
  tree->SetSelected(NodeByText(tree, "B"));
  Sync(withC, true, 2);
  EXPECT_EQ(tree->GetSelected(), NodeByText(tree, "B"));
  // B refers to page 2, so the sync with page 2 kept it. Page 3 is C's page, yet C is not selected
  // in its place.
  Sync(withC, true, 3);
  EXPECT_EQ(tree->GetSelected(), nullptr);

  // Clearing forgets everything, the menu too.
  tree->SetOutlineVisible(true);
  // Making the outline visible created the menu and hooked it to the viewer. ClearOutline has to
  // undo both, or the viewer would keep a handler for a menu that is gone.
  ASSERT_NE(tree->GetOutlinePopupMenu(), nullptr);
  EXPECT_TRUE(static_cast<bool>(viewer->GetOnContextPopup()));
  tree->ClearOutline();
  EXPECT_EQ(Walk(tree), "");
  EXPECT_EQ(tree->GetNodeCount(), 0);
  EXPECT_FALSE(tree->GetCompleted());
  EXPECT_EQ(tree->GetOutlinePopupMenu(), nullptr);
  EXPECT_FALSE(static_cast<bool>(viewer->GetOnContextPopup()));
  EXPECT_FALSE(static_cast<bool>(tree->GetOnContextPopup()));
}

TEST_F(OutlineViewer, AnOutlineWithoutStructureShowsNoHotTracking) {
  struct Case {
    const char* what;
    std::vector<NodeSpec> nodes;
    bool completed;
    bool hotTrack;
  } cases[] = {
      {"a single no-outline node", {{1, "Report", 1, ntNoOutline}}, true, false},
      {"a single report node", {{1, "Report", 1, ntReport}}, true, false},
      {"a root without children", {}, true, false},
      {"a single node still generating", {{1, "Report", 1, ntReport}}, false, true},
      {"report and groups", kReportAB, true, true},
  };
  // Hot tracking is switched on before each Sync, so a false result can come only from that Sync.
  // A single node turns it off only once the outline is complete: while pages are still being
  // made, more nodes may follow.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tree->ClearOutline();
    tree->SetHotTrack(true);
    Sync(c.nodes, c.completed);
    EXPECT_EQ(tree->GetHotTrack(), c.hotTrack);
  }
  // The no-outline node is still shown.
  tree->ClearOutline();
  Sync({{1, "Report", 1, ntNoOutline}}, true);
  EXPECT_EQ(Walk(tree), "Report:0");
  EXPECT_FALSE(tree->GetHotTrack() || tree->GetShowHint());
  // Cleared for the next report, whose outline has structure: tracking is
  // back.
  tree->ClearOutline();
  // Unlike in the loop, nothing here sets hot tracking by hand, so the viewer has to restore it by
  // itself.
  Sync(kReportAB, true);
  EXPECT_TRUE(tree->GetHotTrack());
}

TEST_F(OutlineViewer, CollapseKeepsALoneReportNodeOpen) {
  struct Case {
    const char* what;
    std::vector<NodeSpec> nodes;
    bool completed;
    std::string collapsed;
  } cases[] = {
      {"report node alone", {{1, "R", 1, ntReport}, {2, "A", 1}, {3, "a1", 1}, {2, "B", 2}, {3, "b1", 2}}, true,
       "R:0+ A:1 a1:2 B:1 b1:2"},
      {"report node with the generating tail",
       {{1, "R", 1, ntReport}, {2, "A", 1}, {3, "a1", 1}},
       false,
       "R:0+ A:1 a1:2 :0 ...more...:0"},
      {"two top-level nodes", {{1, "X", 1}, {2, "x1", 1}, {1, "Y", 2}, {2, "y1", 2}}, true, "X:0 x1:1 Y:0 y1:1"},
  };
  // A lone report node stays open and only the levels below it fold: A loses its "+" while R keeps
  // it. The generating tail adds two more nodes at level 0, but R still counts as alone. With X
  // and Y both at the top, both fold.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tree->ClearOutline();
    Sync(c.nodes, c.completed);
    tree->CollapseOutline();
    EXPECT_EQ(Walk(tree), c.collapsed);
    tree->ExpandOutline();
    for (TTreeNode* n = tree->GetItems()->GetFirstNode(); n; n = n->GetNext())
      EXPECT_TRUE(n->Count() == 0 || n->GetExpanded()) << n->GetText();
  }
}

TEST_F(OutlineViewer, AClickOnANodeShowsItsPage) {
  viewer->GetScreenDevice()->RequestPages();
  ASSERT_EQ(viewer->AbsolutePageNo(), 1);
  // The viewer must already be on page 1 here, as asserted above. Page references 0 and -1 name no
  // page, so clicking those nodes selects them but must not move the viewer.
  Sync({{1, "Report", 1, ntReport},
        {2, "Two", 2},
        {2, "Zero", 0},
        {2, "Negative", -1},
        {2, "Three", 3}},
       true);
  tree->SetOutlineVisible(true);
  Application()->ProcessMessages();
  struct Step {
    const char* node;
    Integer shown;
  } steps[] = {{"Two", 2}, {"Zero", 2}, {"Negative", 2}, {"Three", 3}, {"Report", 1}};
  // The steps build on each other: "Zero" and "Negative" expect page 2 because "Two" was clicked
  // before them.
  for (const Step& step : steps) {
    SCOPED_TRACE(step.node);
    ClickNode(NodeByText(tree, step.node));
    EXPECT_EQ(tree->GetSelected(), NodeByText(tree, step.node));
    EXPECT_EQ(viewer->AbsolutePageNo(), step.shown);
  }
  // The right button neither selects nor shows a page.
  const TRect two = NodeByText(tree, "Two")->DisplayRect(true);
  ClickAt(TPoint{two.Left + 2, (two.Top + two.Bottom) / 2}, mbRight);
  // The last step left Report selected and page 1 shown, so a right click on Two that did anything
  // would change one of the two.
  EXPECT_EQ(tree->GetSelected(), NodeByText(tree, "Report"));
  EXPECT_EQ(viewer->AbsolutePageNo(), 1);
  // A double click does not fold the node.
  const TRect report = NodeByText(tree, "Report")->DisplayRect(true);
  const TPoint at = tree->ClientToScreen(TPoint{report.Left + 2, (report.Top + report.Bottom) / 2});
  wm::inject::Click(at);
  // The double click stands for the second press and needs its own release. The point used
  // afterwards lies outside the tree, so that click cannot disturb the result.
  wm::inject::Mouse(wm::inject::maDoubleClick, at);
  wm::inject::Mouse(wm::inject::maRelease, at);
  ClickAt(TPoint{-100, -100});  // runs the queue
  EXPECT_TRUE(NodeByText(tree, "Report")->GetExpanded());
}

TEST_F(OutlineViewer, PopupMenuHidesExpandsAndCollapsesAndTellsListeners) {
  Sync(kReportAB, true);
  EXPECT_EQ(tree->GetOutlinePopupMenu(), nullptr);
  tree->SetOutlineVisible(true);
  EXPECT_TRUE(tree->GetOutlineVisible());
  // One change of visibility gives exactly one event.
  EXPECT_EQ(shown, (std::vector<std::string>{"101 visible"}));
  ASSERT_NE(tree->GetOutlinePopupMenu(), nullptr);
  ASSERT_EQ(tree->GetOutlinePopupMenu()->Items()->Count(), 3);
  EXPECT_EQ(MenuItem(0)->GetCaption(), "Hide Outline");
  EXPECT_EQ(MenuItem(1)->GetCaption(), "Expand Outline");
  EXPECT_EQ(MenuItem(2)->GetCaption(), "Collapse Outline");
  EXPECT_GE(MenuItem(1)->GetImageIndex(), 0);
  EXPECT_GE(MenuItem(2)->GetImageIndex(), 0);
  EXPECT_NE(MenuItem(1)->GetImageIndex(), MenuItem(2)->GetImageIndex());
  EXPECT_TRUE(MenuItem(1)->GetEnabled() && MenuItem(2)->GetEnabled());

  MenuItem(2)->Click();
  EXPECT_EQ(Walk(tree), "Report:0+ A:1 B:1");
  tree->SetOutlineVisible(true);  // shown again: the same menu
  // Drops the events so far, so that the check after "Hide Outline" sees that one alone.
  shown.clear();
  // The tree is not cleared first; four nodes replace the three already there because the outline
  // is larger.
  Sync({{1, "X", 1}, {2, "x1", 1}, {1, "Y", 2}, {2, "y1", 2}}, true);
  MenuItem(2)->Click();
  EXPECT_EQ(Walk(tree), "X:0 x1:1 Y:0 y1:1");
  MenuItem(1)->Click();
  EXPECT_EQ(Walk(tree), "X:0+ x1:1 Y:0+ y1:1");

  MenuItem(0)->Click();
  EXPECT_FALSE(tree->GetOutlineVisible());
  EXPECT_EQ(shown, (std::vector<std::string>{"101 hidden"}));
  EXPECT_EQ(MenuItem(0)->GetCaption(), "Show Outline");
  EXPECT_FALSE(MenuItem(1)->GetEnabled() || MenuItem(2)->GetEnabled());
  // Item 0 is a toggle: the same item shows the outline again, and its caption names what the next
  // click will do.
  MenuItem(0)->Click();
  EXPECT_TRUE(tree->GetOutlineVisible());
  EXPECT_EQ(MenuItem(0)->GetCaption(), "Hide Outline");
  // The menu is the context menu of the viewer and of the tree.
  EXPECT_TRUE(static_cast<bool>(viewer->GetOnContextPopup()));
  EXPECT_TRUE(static_cast<bool>(tree->GetOnContextPopup()));
}

TEST_F(OutlineViewer, SelectPageNodeScrollsOnlyWithoutASelection) {
  std::vector<NodeSpec> many = {{1, "Report", 1, ntReport}};
  // With 200 nodes the tree is far taller than the 500-high form, so page 40 can be scrolled to
  // the very top.
  for (Integer i = 1; i <= 200; ++i) many.push_back({2, "Page " + std::to_string(i), i, ntPage});
  Sync(many, true);
  tree->SetOutlineVisible(true);
  Application()->ProcessMessages();
  tree->SelectPageNode(40);
  EXPECT_EQ(tree->GetTopItem(), NodeByText(tree, "Page 40"));
  EXPECT_EQ(tree->GetSelected(), nullptr);
  tree->SelectPageNode(999);  // no such page
  EXPECT_EQ(tree->GetTopItem(), NodeByText(tree, "Page 40"));
  tree->SetSelected(NodeByText(tree, "Page 41"));
  // Read after the selection, which may scroll the tree by itself. Only a move made by
  // SelectPageNode(120) can then fail the check.
  TTreeNode* top = tree->GetTopItem();
  tree->SelectPageNode(120);
  EXPECT_EQ(tree->GetTopItem(), top);
}

TEST_F(OutlineViewer, AFreedViewerIsForgottenAndAFreedTreeLeavesTheViewerClean) {
  Sync(kReportAB, true);
  tree->SetOutlineVisible(true);
  ASSERT_TRUE(static_cast<bool>(viewer->GetOnContextPopup()));
  // The form is still alive, so this is the tree going before its owner and before the viewer that
  // holds its popup handler.
  delete tree;
  EXPECT_FALSE(static_cast<bool>(viewer->GetOnContextPopup()));
  // The listener heard the walkie talkie go.
  EXPECT_EQ(listener->GetNotifyLinkCount(), 0);

  tree = new TppOutlineViewer(form.get());
  tree->SetViewer(viewer);
  // The tree has to drop its pointer when the viewer goes. The call to SetOutlineVisible below
  // would otherwise reach a freed object.
  delete viewer;
  viewer = nullptr;
  EXPECT_EQ(tree->GetViewer(), nullptr);
  tree->SetOutlineVisible(true);  // without a viewer
  EXPECT_TRUE(tree->GetOutlineVisible());
}

TEST_F(OutlineViewer, AViewerLeftBehindKeepsNoMenuOfTheTree) {
  Sync(kReportAB, true);
  tree->SetOutlineVisible(true);
  ASSERT_TRUE(static_cast<bool>(viewer->GetOnContextPopup()));
  // Moving to another viewer unhooks the menu from the first. The new one gets no handler from
  // SetViewer, although the outline is visible.
  auto* other = new TppViewer(form.get());
  tree->SetViewer(other);
  EXPECT_FALSE(static_cast<bool>(other->GetOnContextPopup()));
  // The first viewer outlives the tree: its right button must not reach it.
  EXPECT_FALSE(static_cast<bool>(viewer->GetOnContextPopup()));
  delete tree;
  tree = nullptr;
  bool handled = false;
  // With the handler gone nothing is called and handled stays false. A handler left behind would
  // run here against the deleted tree.
  if (viewer->GetOnContextPopup()) viewer->GetOnContextPopup()(viewer, TPoint{1, 1}, handled);
  EXPECT_FALSE(handled);
}

namespace {

// Fills the menu through the virtual CreateItems. A base class constructor cannot reach this
// override, so the items have to be made once the object is complete, which the test below expects
// of Create.
class OptionsMenu : public TppPopupMenuBase {
 public:
  using TppPopupMenuBase::TppPopupMenuBase;

 protected:
  void CreateItems() override {
    AddItem()->SetCaption("Show All");
    AddSeparator();
    AddItem()->SetCaption("Whole Word");
  }
};

}  // namespace

TEST(PopupMenuBase, AMenuMadeThroughCreateBuildsItsItems) {
  TComponentPtr<TComponent> owner(new TComponent(nullptr));
  auto* menu = TppPopupMenuBase::Create<OptionsMenu>(owner.get());
  TppTBCustomItem* items = menu->Items();
  ASSERT_EQ(items->Count(), 3);
  EXPECT_EQ(items->GetItem(0)->GetCaption(), "Show All");
  EXPECT_NE(dynamic_cast<TppVexaItem*>(items->GetItem(0)), nullptr);
  // The items have no owner component, while the menu itself belongs to the owner given to Create.
  // The separator counts as an item, hence three.
  EXPECT_EQ(items->GetItem(0)->GetOwner(), nullptr);
  EXPECT_NE(dynamic_cast<TppVexaSeparatorItem*>(items->GetItem(1)), nullptr);
  EXPECT_EQ(items->GetItem(1)->GetTag(), -1);
  EXPECT_EQ(items->GetItem(2)->GetCaption(), "Whole Word");
  EXPECT_EQ(menu->GetOwner(), owner.get());
}

// ---- a report with subreports in the preview window ---------------------------------------------

namespace {

using namespace subreportlayouts;

// The preview window over a report of three customers with 3, 25 and 1
// lines, and subreports printing them.
class SubReportOutlinePreview : public previewtest::PreviewWindowTest {
 protected:
  void SetUp() override {
    PreviewWindowTest::SetUp();
    (void)TppSubReport::StaticClass();
    (void)TppDBText::StaticClass();
    owner = new TComponent(nullptr);
    owner->SetName("Form1");
  }
  void TearDown() override {
    // The base goes first, while the owner and the customer data made under it still exist,
    // because the report reads from that data.
    PreviewWindowTest::TearDown();
    owner->Free();
  }
  void OpenOn(const std::string& aLayout) {
    const TCustomerData data = MakeCustomerData(owner, 3, {3, 25, 1});
    // Replaces the fixture's report. A failed ASSERT leaves only this helper, not the test that
    // called it.
    report.reset(ReadLayoutWithPipelines(aLayout, {data.customers, data.lines}));
    ASSERT_NE(report, nullptr);
    // A modal preview would hold Open until it was closed, and the test could not look at it.
    report->SetModalPreview(false);
    Open();
  }
  TComponent* owner = nullptr;
};

const std::string kOutlineOn =
    "DeviceType = 'Screen'\nPassSetting = psTwoPass\nOutlineSettings.CreateNode = True\n"
    "OutlineSettings.CreatePageNodes = True\nOutlineSettings.Enabled = True\nOutlineSettings.Visible = True\n";

}  // namespace

TEST_F(SubReportOutlinePreview, TheTreeShowsEachSectionWithItsPages) {
  OpenOn(SectionsLayout(kOutlineOn));
  TppOutlineViewer* tree = preview->GetOutlineViewer();
  ASSERT_NE(tree, nullptr);
  EXPECT_TRUE(tree->GetCompleted());
  // Page numbers run on across the sections: the customer with 25 lines takes pages 2 and 3, the
  // other two one page each.
  EXPECT_EQ(Walk(tree), "Main:0+ Section:1+ Page 1:2 Section:1+ Page 2:2 Page 3:2 Section:1+ Page 4:2");
  // A section's page node shows its page.
  tree->SetSelected(NodeByText(tree, "Page 3"));
  Application()->ProcessMessages();
  EXPECT_EQ(viewer->AbsolutePageNo(), 3);
}

TEST_F(SubReportOutlinePreview, ACollapsedDrillDownShowsTheNoticeAlone) {
  OpenOn(DrillDownLayout("", kOutlineOn));
  // The colon after "NoOutline" is part of the caption; only the last ":0" is the level.
  EXPECT_EQ(Walk(preview->GetOutlineViewer()), "NoOutline: DrillDown not supported:0");
}
