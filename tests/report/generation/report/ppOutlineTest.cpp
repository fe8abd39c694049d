// The report outline as a report without groups and subreports builds it:
// the report node and one page node per page, Completed on the last page,
// regenerated pages adding nothing, refused nodes (report nodes hidden, page
// nodes freed), the settings switches and the outline's error texts; groups
// and nested groups; and that each page's outline (a shared snapshot) is the
// cleaned copy of the working tree at its page end, built only where the tree
// changed. The engine's calls are played by the test: event 91 at the run
// start, then per page the page start (21), the page end (17) and the outline
// page.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics/GuiSystem.h"
#include "platform/gui/Forms.h"

#include "report/generation/core/ppBands.h"
#include "report/generation/core/ppCustomEngine.h"
#include "report/generation/core/ppCustomReport.h"
#include "report/generation/report/ppOutline.h"
#include "report/generation/report/ppOutlineNodeCreator.h"
#include "report/generation/report/ppReport.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/devices/ppDevice.h"
#include "report/output/devices/ppPublisher.h"
#include "report/output/pages/ppOutlineDrawCommand.h"
#include "report/output/pages/ppOutlineNode.h"
#include "report/output/pages/ppPage.h"
#include "tests/TestSupport.h"
#include "tests/report/output/OutlineTestSupport.h"

namespace {

// A report that takes part in the outline as the report component does.
class TOutlineTestReport : public TppCustomReport, public IppOutlineParticipant {
  FOLIAN_CLASS(TOutlineTestReport, TppCustomReport)

 public:
  explicit TOutlineTestReport(TComponent* aOwner) : TppCustomReport(aOwner), settings(this) {}

  void GetDescription(std::string& aText) const override { aText = description; }
  void GetOutlineChildren(std::vector<IppOutlineParticipant*>& aList) const override { aList = children; }
  TClass GetNodeCreatorClass() const override { return TppOutlineReportNodeCreator::StaticClass(); }
  TppOutlineSettings* GetOutlineSettings() const override {
    return const_cast<TppOutlineReportSettings*>(&settings);
  }
  void OutlineSettingsChanged() override {}

  TppOutlineReportSettings settings;
  std::string description;
  std::vector<IppOutlineParticipant*> children;
};

// A group as the group node creator sees it: its bands, break value and
// keep-together state are set by the test.
class TOutlineTestGroup : public TComponent, public IppOutlineParticipant, public IppOutlineGroup {
 public:
  explicit TOutlineTestGroup(TComponent* aOwner)
      : TComponent(aOwner), settings(this), header(new TppHeaderBand(aOwner)), footer(new TppFooterBand(aOwner)),
        detail(new TppDetailBand(aOwner)) {
    header->SetmmHeight(5000);
  }

  TClass GetNodeCreatorClass() const override { return TppOutlineGroupNodeCreator::StaticClass(); }
  void GetOutlineChildren(std::vector<IppOutlineParticipant*>& aList) const override { aList = children; }
  TppOutlineSettings* GetOutlineSettings() const override { return const_cast<TppOutlineSettings*>(&settings); }
  void OutlineSettingsChanged() override {}
  TppBand* GetOutlineHeaderBand() override { return header; }
  TppBand* GetOutlineFooterBand() override { return footer; }
  TppBand* GetOutlineDetailBand() override { return detail; }
  bool GetFooterOverFlow() override { return false; }
  std::string GetBreakValue() override { return breakValue; }
  bool GetKeepTogether() override { return keepTogether; }
  bool GetKeptTogether() override { return false; }

  // A band of this group starts (26) or ends (25) as the engine would say.
  static void Before(TppBand* aBand) { aBand->SendEventNotify(aBand, evBandBeforeGenerate, nullptr); }
  static void After(TppBand* aBand) { aBand->SendEventNotify(aBand, evBandAfterGenerate, nullptr); }
  void Run(const std::string& aValue) {
    breakValue = aValue;
    Before(header);
    Before(detail);
  }

  TppOutlineSettings settings;
  TppBand* header;
  TppBand* footer;
  TppBand* detail;
  std::string breakValue;
  bool keepTogether = false;
  // Nested groups (their detail band is the outer group's).
  std::vector<IppOutlineParticipant*> children;
};

// What one page carried.
struct TCarried {
  std::string tree;
  bool completed = false;
};

class TOutlineFixture {
 public:
  TOutlineFixture() {
    owner = new TComponent(nullptr);
    report = new TOutlineTestReport(owner);
    engine = new TppCustomEngine(nullptr);
    report->SetEngine(engine);
    engine->SetReport(report);
    outline = new TppOutline(nullptr);
    outline->SetReport(report);
  }
  ~TOutlineFixture() {
    if (outline) outline->Free();
    report->Free();
    owner->Free();
  }
  TOutlineFixture(const TOutlineFixture&) = delete;
  TOutlineFixture& operator=(const TOutlineFixture&) = delete;

  // The run start as the engine makes it (the first page not yet begun).
  void StartRun(Integer aPage = 0) {
    engine->SetAbsolutePageNo(aPage);
    report->NotifyGenerationStart();
  }
  // One page: start, end (the last one with LastPageReached), the outline
  // command added; answers what the page carried.
  TCarried Page(Integer aPage, bool aLast = false) {
    Begin(aPage);
    return End(aLast);
  }
  // The two halves of a page, for band events in between.
  void Begin(Integer aPage) {
    engine->GetPage()->FreeDrawCommands();
    engine->SetAbsolutePageNo(aPage);
    report->DoOnStartPage();
  }
  // Every page's outline is also checked against the cleaned copy of the
  // working tree as it stands at the page end, and kept in snapshots.
  TCarried End(bool aLast = false) {
    if (aLast) engine->SetLastPageReached(true);
    report->DoOnEndPage();
    outline->AddOutlineToPage();
    auto* command = dynamic_cast<TppOutlineDrawCommand*>(engine->GetPage()->GetOutlineDrawCommand());
    if (!command) return {"<no command>", false};
    const TppOutlineSnapshot snapshot = command->GetSnapshot();
    EXPECT_TRUE(IsCleanedCopyOf(snapshot, outline->GetRootNode()));
    TCarried carried{Shape(command->GetTree()), command->GetCompleted()};
    snapshots.emplace_back(snapshot, carried.tree);
    return carried;
  }
  // Each page's outline is still what it was when the page ended.
  void ExpectEarlierPagesUnchanged() const {
    for (size_t i = 0; i < snapshots.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "page end " << i + 1);
      const auto& [snapshot, shape] = snapshots[i];
      ASSERT_NE(snapshot, nullptr);
      EXPECT_EQ(SnapshotShape(snapshot), shape);
    }
  }

  TComponent* owner = nullptr;
  TOutlineTestReport* report = nullptr;
  TppCustomEngine* engine = nullptr;
  TppOutline* outline = nullptr;
  std::vector<std::pair<TppOutlineSnapshot, std::string>> snapshots;
};

}  // namespace

FOLIAN_IMPLEMENT_CLASS(TOutlineTestReport, TppCustomReport, nullptr)

TEST(Outline, EachPageCarriesTheReportNodeWithAPageNodePerPageSoFar) {
  TOutlineFixture f;
  f.outline->Initialize();
  f.StartRun();
  const std::vector<TCarried> expected = {
      {"(Main(Page 1#1))", false},
      {"(Main(Page 1#1, Page 2#2))", false},
      {"(Main(Page 1#1, Page 2#2, Page 3#3))", true},
  };
  for (Integer page = 1; page <= 3; ++page) {
    SCOPED_TRACE(page);
    const TCarried carried = f.Page(page, page == 3);
    EXPECT_EQ(carried.tree, expected[page - 1].tree);
    EXPECT_EQ(carried.completed, expected[page - 1].completed);
    EXPECT_EQ(f.outline->GetHighPageNo(), page);
  }
  const TppOutlineNode* reportNode = f.outline->GetRootNode()->OutlineChild(0);
  EXPECT_EQ(reportNode->GetNodeType(), ntReport);
  EXPECT_EQ(reportNode->GetPageReference(), 1) << "a run starting before page 1 points at page 1";
  EXPECT_FALSE(reportNode->GetOpen()) << "closed on the last page";
  EXPECT_EQ(reportNode->GetNodeCreator(), nullptr) << "no longer waiting for page nodes";
  EXPECT_TRUE(f.outline->IsComplete());
}

TEST(Outline, TheReportNodeIsCaptionedByTheDescriptionBeforeItsColon) {
  const struct {
    const char* description;
    const char* caption;
  } cases[] = {{"", "Main"}, {": none", "Main"}, {"Quote: items", "Quote"}, {"Plain", "Plain"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description);
    TOutlineFixture f;
    f.report->description = c.description;
    f.outline->Initialize();
    f.StartRun(2);
    EXPECT_EQ(f.Page(2).tree, std::string("(") + c.caption + "(Page 2#2))");
  }
}

TEST(Outline, RegeneratedPagesAddNothing) {
  TOutlineFixture f;
  f.outline->Initialize();
  f.StartRun();
  f.Page(1);
  f.Page(2, true);  // the report node is closed now
  const std::string before = Shape(f.outline->GetRootNode());
  ASSERT_EQ(before, "(Main(Page 1#1, Page 2#2))");

  // Page 1 again (as a page request served from the page-state cache would).
  f.engine->SetLastPageReached(false);
  f.StartRun(1);
  f.Page(1);
  EXPECT_EQ(Shape(f.outline->GetRootNode()), before);
  EXPECT_EQ(f.outline->GetHighPageNo(), 2);
  // A page beyond: outlined again (a closed report node opens a new one
  // only at a run start).
  f.Page(3);
  EXPECT_EQ(f.outline->GetHighPageNo(), 3);
}

TEST(Outline, RefusedNodes) {
  struct Case {
    const char* what;
    std::function<bool(TppOutlineNode*)> accept;
    const char* tree;
    const char* working;
  };
  const std::vector<Case> cases = {
      {"all accepted", [](TppOutlineNode*) { return true; }, "(Main(Page 1#1, Page 2#2))",
       "(Main(Page 1#1, Page 2#2))"},
      {"page nodes refused are freed", [](TppOutlineNode* n) { return n->GetNodeType() != ntPage; }, "(Main)",
       "(Main)"},
      {"a refused report node stays hidden, its page nodes move up",
       [](TppOutlineNode* n) { return n->GetNodeType() != ntReport; }, "(Page 1#1, Page 2#2)",
       "(Main(Page 1#1, Page 2#2))"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TOutlineFixture f;
    std::vector<TComponent*> participants;
    f.outline->SetOnNodeCreate([&](TComponent* aParticipant, TppOutlineNode* aNode, bool& aAccept) {
      participants.push_back(aParticipant);
      aAccept = c.accept(aNode);
    });
    f.outline->Initialize();
    f.StartRun();
    f.Page(1);
    EXPECT_EQ(f.Page(2, true).tree, c.tree);
    EXPECT_EQ(Shape(f.outline->GetRootNode()), c.working);
    EXPECT_EQ(participants, std::vector<TComponent*>(3, f.report)) << "the report node and two page nodes";
  }
}

TEST(Outline, SettingsSwitches) {
  {
    TOutlineFixture f;
    f.report->settings.SetCreatePageNodes(false);
    f.outline->Initialize();
    f.StartRun();
    f.Page(1);
    EXPECT_EQ(f.Page(2).tree, "(Main)");
  }
  {
    TOutlineFixture f;
    f.report->settings.SetCreateNode(false);
    bool asked = false;
    f.outline->SetOnNodeCreate([&](TComponent*, TppOutlineNode* aNode, bool&) {
      if (aNode->GetNodeType() == ntReport) asked = true;
    });
    f.outline->Initialize();
    f.StartRun();
    EXPECT_EQ(f.Page(1).tree, "(Page 1#1)");
    EXPECT_FALSE(asked) << "an inactive report node is not offered";
  }
}

TEST(Outline, CompleteInTheSecondPassAndStaysComplete) {
  TOutlineFixture f;
  f.outline->Initialize();
  EXPECT_FALSE(f.outline->IsComplete());
  f.engine->IncludeEngineState(esSecondPass);
  EXPECT_TRUE(f.outline->IsComplete());
  f.engine->ExcludeEngineState(esSecondPass);
  EXPECT_TRUE(f.outline->IsComplete());
  f.outline->Initialize();
  EXPECT_FALSE(f.outline->IsComplete()) << "a new outline starts incomplete";
}

TEST(Outline, ListensToTheReportWhileBuilding) {
  TOutlineFixture f;
  f.outline->Initialize();
  for (Integer id : {evEndFirstPass, evEndPage, evStartPage}) EXPECT_TRUE(f.outline->GetEventSet().Contains(id));
  EXPECT_NE(f.outline->GetNodeCreator(), nullptr);
  EXPECT_EQ(f.outline->GetNodeCreator()->GetNodeCreatorComponent(), f.report);
  EXPECT_EQ(f.outline->GetNodeCreator()->GetMainReport(), f.report);
  EXPECT_EQ(f.outline->GetRootNode()->GetNodeType(), ntRoot);
  EXPECT_EQ(f.outline->GetRootNode()->GetPageReference(), -1);

  // A freed report is forgotten.
  f.report->Free();
  f.report = new TOutlineTestReport(f.owner);
  EXPECT_EQ(f.outline->GetReport(), nullptr);
}

TEST(Outline, ErrorTexts) {
  TOutlineFixture f;
  TComponentPtr<TppOutline> alone(new TppOutline(nullptr));
  EXPECT_EQ(MessageOf<EOutlineError>([&] { alone->Initialize(); }), "TppOutline.Initialize: Report is nil.");

  TComponentPtr<TComponent> stranger(new TComponent(nullptr));
  EXPECT_EQ(MessageOf<EOutlineError>([&] { f.outline->CreateNodeCreator(stranger.get(), nullptr); }),
            "TppOutline.CreateNodeCreator: The outline participant does not support the IppOutlineParticipant "
            "interface.");

  TComponentPtr<TppOutlineReportNodeCreator> creator(new TppOutlineReportNodeCreator(nullptr));
  EXPECT_EQ(MessageOf<EOutlineError>([&] { creator->EventNotify(f.report, evGenerationStart, nullptr); }),
            "TppOutlineReportNodeCreator.EventNotify: Outline is nil");
  creator->SetOutline(f.outline);
  EXPECT_EQ(MessageOf<EOutlineError>([&] { creator->EventNotify(f.report, evGenerationStart, nullptr); }),
            "TppOutlineReportNodeCreator.EventNotify: NodeCreatorComponent is nil");
}

namespace {
// An outline whose report holds a drill-down subreport that is not expanded.
class TCollapsedDrillDownOutline : public TppOutline {
 public:
  using TppOutline::TppOutline;
  bool collapsed = true;

 protected:
  bool HasCollapsedDrillDown() const override { return collapsed; }
};
}  // namespace

TEST(Outline, ACollapsedDrillDownGivesTheSingleNoOutlineNodeOnEveryPage) {
  TOutlineFixture f;
  f.outline->Free();
  auto* outline = new TCollapsedDrillDownOutline(nullptr);
  f.outline = outline;
  outline->SetReport(f.report);
  outline->Initialize();
  for (Integer id : {evEndFirstPass, evEndPage, evStartPage}) EXPECT_FALSE(outline->GetEventSet().Contains(id));
  EXPECT_EQ(outline->GetNodeCreator(), nullptr);
  ASSERT_NE(outline->GetNoOutlineNode(), nullptr);
  EXPECT_EQ(outline->GetNoOutlineNode()->GetNodeType(), ntNoOutline);
  EXPECT_EQ(outline->GetNoOutlineNode()->GetPageReference(), -1);
  f.StartRun();
  for (Integer page = 1; page <= 2; ++page) {
    SCOPED_TRACE(page);
    const TCarried carried = f.Page(page);
    EXPECT_EQ(carried.tree, "(NoOutline: DrillDown not supported)");
    EXPECT_TRUE(carried.completed);
  }
  // Without the drill-down the next outline is built as usual.
  outline->collapsed = false;
  outline->Initialize();
  EXPECT_EQ(outline->GetNoOutlineNode(), nullptr);
  EXPECT_FALSE(outline->IsComplete());
  f.StartRun();
  EXPECT_EQ(f.Page(1).tree, "(Main(Page 1#1))");
}

// ---- group nodes -------------------------------------------------------------------------------------

TEST(OutlineGroups, ARunSpanningPagesGetsAPageNodePerPage) {
  TOutlineFixture f;
  auto* group = new TOutlineTestGroup(f.owner);
  f.report->children = {group};
  f.outline->Initialize();
  f.StartRun();
  f.Begin(1);
  group->Run("A");
  TOutlineTestGroup::After(group->footer);
  f.End();
  f.Begin(2);
  group->Run("B");
  f.End();
  f.Begin(3);
  group->Before(group->detail);  // B's rows go on
  f.End();
  f.Begin(4);
  TOutlineTestGroup::After(group->footer);
  const TCarried last = f.End(true);
  EXPECT_EQ(last.tree, "(Main(A(Page 1#1), B(Page 2#2, Page 3#3, Page 4#4)))");
  EXPECT_TRUE(last.completed);
  EXPECT_EQ(f.outline->GetRootNode()->OutlineChild(0)->OutlineChild(1)->GetNodeType(), ntGroup);
}

TEST(OutlineGroups, AGroupWithoutAVisibleHeaderGetsItsNodeWhenTheDetailStarts) {
  const struct {
    const char* what;
    Integer height;
    bool visible;
  } cases[] = {{"height 0", 0, true}, {"invisible", 5000, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TOutlineFixture f;
    auto* group = new TOutlineTestGroup(f.owner);
    group->header->SetmmHeight(c.height);
    group->header->SetVisible(c.visible);
    f.report->children = {group};
    f.outline->Initialize();
    f.StartRun();
    group->breakValue = "A";
    TOutlineTestGroup::Before(group->header);
    EXPECT_EQ(Shape(f.outline->GetRootNode()), "(Main)") << "no node at the header";
    TOutlineTestGroup::Before(group->detail);
    EXPECT_EQ(Shape(f.outline->GetRootNode()), "(Main(A))");
    TOutlineTestGroup::Before(group->detail);
    EXPECT_EQ(Shape(f.outline->GetRootNode()), "(Main(A))") << "one node per run";
  }
}

TEST(OutlineGroups, AKeepTogetherRunMovedToTheNextPageLeavesNoNodeBehind) {
  for (bool keepTogether : {false, true}) {
    SCOPED_TRACE(keepTogether);
    TOutlineFixture f;
    auto* group = new TOutlineTestGroup(f.owner);
    group->keepTogether = keepTogether;
    f.report->children = {group};
    f.outline->Initialize();
    f.StartRun();
    f.Begin(1);
    group->Run("A");
    TOutlineTestGroup::After(group->footer);
    group->Run("B");  // does not fit: the run moves to page 2
    const TCarried first = f.End();
    f.Begin(2);
    if (keepTogether) group->Run("B");  // the whole run again; else B's rest
    TOutlineTestGroup::After(group->footer);
    const TCarried second = f.End(true);
    if (keepTogether) {
      EXPECT_EQ(first.tree, "(Main(A(Page 1#1)))");
      EXPECT_EQ(second.tree, "(Main(A(Page 1#1), B(Page 2#2)))");
    } else {
      EXPECT_EQ(first.tree, "(Main(A(Page 1#1), B(Page 1#1)))");
      EXPECT_EQ(second.tree, "(Main(A(Page 1#1), B(Page 1#1, Page 2#2)))");
    }
  }
}

// A node-create handler (a script's, say) that frees the node it is offered
// leaves the outline without that node; nothing uses it afterwards.
TEST(OutlineGroups, ANodeFreedByTheNodeCreateHandlerIsGone) {
  const struct {
    TppOutlineNodeType freed;
    const char* tree;
  } cases[] = {
      {ntPage, "(Main(A))"},
      {ntGroup, "(Main(Page 1#1, Page 2#2))"},
      {ntReport, "(A(Page 1#1, Page 2#2))"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.freed));
    TOutlineFixture f;
    auto* group = new TOutlineTestGroup(f.owner);
    f.report->children = {group};
    f.outline->SetOnNodeCreate([&](TComponent*, TppOutlineNode* aNode, bool& aAccept) {
      if (aNode->GetNodeType() != c.freed) return;
      aNode->Free();
      aAccept = true;
    });
    f.outline->Initialize();
    f.StartRun();
    f.Begin(1);
    group->Run("A");
    f.End();
    f.Begin(2);
    TOutlineTestGroup::After(group->footer);
    EXPECT_EQ(f.End(true).tree, c.tree);
  }
  // The creator knows the offered node is gone (and counts it refused).
  TOutlineFixture f;
  f.outline->SetOnNodeCreate([](TComponent*, TppOutlineNode* aNode, bool&) { aNode->Free(); });
  TComponentPtr<TppOutlineReportNodeCreator> creator(new TppOutlineReportNodeCreator(nullptr));
  creator->SetOutline(f.outline);
  bool freed = false;
  EXPECT_FALSE(creator->AcceptNode(new TppOutlineNode(nullptr), &freed));
  EXPECT_TRUE(freed);
}

TEST(OutlineGroups, ARefusedGroupNodeKeepsItsPageNodesUnderTheParent) {
  TOutlineFixture f;
  auto* group = new TOutlineTestGroup(f.owner);
  f.report->children = {group};
  f.outline->SetOnNodeCreate([](TComponent*, TppOutlineNode* aNode, bool& aAccept) {
    aAccept = aNode->GetNodeType() != ntGroup;
  });
  f.outline->Initialize();
  f.StartRun();
  f.Begin(1);
  group->Run("A");
  f.End();
  f.Begin(2);
  TOutlineTestGroup::After(group->footer);
  EXPECT_EQ(f.End(true).tree, "(Main(Page 1#1, Page 2#2))");
}

// ---- through the report component -----------------------------------------------------------------------

namespace {

// Keeps the outline every requested final page carries.
class TOutlineCollectingDevice : public TppDevice {
  FOLIAN_CLASS(TOutlineCollectingDevice, TppDevice)

 public:
  explicit TOutlineCollectingDevice(TComponent* aOwner) : TppDevice(aOwner) {}
  void ReceivePage(TppPage* aPage) override {
    TppDevice::ReceivePage(aPage);
    if (!GetPageIsRequested() || GetPageIsPreliminary()) return;
    auto* command = dynamic_cast<TppOutlineDrawCommand*>(aPage->GetOutlineDrawCommand());
    pages.push_back(command ? TCarried{Shape(command->GetTree()), command->GetCompleted()}
                            : TCarried{"<no command>", false});
  }
  std::vector<TCarried> pages;
};

}  // namespace

FOLIAN_IMPLEMENT_CLASS(TOutlineCollectingDevice, TppDevice, nullptr)

// A three-page layout without groups and subreports: the report's engine,
// page end and outline page together.
TEST(OutlineReport, AThreePageLayoutCarriesTheGrowingOutline) {
  EnsureGuiSystem();
  ppSetScreenResolutionProvider([] { return 96; });
  TComponentPtr<TComponent> read(ReadBinary(TextToBinary(TestDataText("generation/three-page-print.txt")), nullptr));
  auto* report = dynamic_cast<TppReport*>(read.get());
  ASSERT_NE(report, nullptr);
  TComponentPtr<TOutlineCollectingDevice> device(new TOutlineCollectingDevice(nullptr));
  device->SetPublisher(report->GetPublisher());
  report->PrintToDevices();

  const std::vector<TCarried> expected = {
      {"(Main(Page 1#1))", false},
      {"(Main(Page 1#1, Page 2#2))", false},
      {"(Main(Page 1#1, Page 2#2, Page 3#3))", true},
  };
  ASSERT_EQ(device->pages.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(device->pages[i].tree, expected[i].tree);
    EXPECT_EQ(device->pages[i].completed, expected[i].completed);
  }
  // Pages asked for again carry the whole outline, nothing added twice.
  for (Integer page : {2, 1, 3}) {
    SCOPED_TRACE(testing::Message() << "again " << page);
    device->pages.clear();
    device->GetPageRequest()->SetPageSetting(psSinglePage);
    device->GetPageRequest()->SetPageRequested(page);
    report->PrintToDevices();
    ASSERT_EQ(device->pages.size(), 1u);
    EXPECT_EQ(device->pages[0].tree, expected[2].tree);
    EXPECT_TRUE(device->pages[0].completed);
  }
  device.reset();
  read.reset();
  Application()->ProcessMessages();
  ppSetScreenResolutionProvider(nullptr);
}

// ---- the pages' snapshots ---------------------------------------------------------------------------

namespace {

// Two nested groups over rows the test makes up: outer runs of 12 rows,
// inner runs of 4, 7 rows a page; the bands' events as the engine sends
// them. A KeepTogether inner run that began on a page and is still open at
// its end starts again on the next page (as the engine moves it).
struct TNestedRun {
  TOutlineFixture f;
  TOutlineTestGroup* outer;
  TOutlineTestGroup* inner;

  TNestedRun() : outer(new TOutlineTestGroup(f.owner)), inner(new TOutlineTestGroup(f.owner)) {
    inner->detail = outer->detail;
    outer->children = {inner};
    f.report->children = {outer};
  }

  void Pages(Integer aPages, bool aNodesAdded = true) {
    const Integer rowsPerPage = 7;
    f.StartRun();
    std::string movedRun;
    for (Integer page = 1; page <= aPages; ++page) {
      f.Begin(page);
      if (!movedRun.empty()) inner->Run(movedRun);
      movedRun.clear();
      Integer lastInnerStart = 0;
      for (Integer r = 0; r < rowsPerPage; ++r) {
        const Integer row = (page - 1) * rowsPerPage + r;
        const bool outerStarts = row % 12 == 0, innerStarts = row % 4 == 0 || outerStarts;
        if (innerStarts && row > 0) TOutlineTestGroup::After(inner->footer);
        if (outerStarts && row > 0) TOutlineTestGroup::After(outer->footer);
        if (outerStarts) {
          outer->breakValue = "O" + std::to_string(row / 12);
          TOutlineTestGroup::Before(outer->header);
        }
        if (innerStarts) {
          inner->breakValue = "I" + std::to_string(row / 4);
          TOutlineTestGroup::Before(inner->header);
          lastInnerStart = r;
        }
        TOutlineTestGroup::Before(outer->detail);
      }
      const bool innerOpen = (page * rowsPerPage) % 4 != 0;
      if (inner->keepTogether && innerOpen && lastInnerStart > 0) movedRun = inner->breakValue;
      if (page == aPages) {
        TOutlineTestGroup::After(inner->footer);
        TOutlineTestGroup::After(outer->footer);
      }
      const size_t before = f.snapshots.size();
      f.End(page == aPages);
      if (!aNodesAdded && page > 1) {
        const auto& previous = f.snapshots[before - 1].first;
        EXPECT_EQ(f.snapshots[before].first, previous) << "nothing added: the same snapshot";
      }
    }
  }
};

// Nodes of aSnapshot that are not shared with aPrevious (built anew).
size_t NodesBuilt(const TppOutlineSnapshot& aSnapshot, const TppOutlineSnapshot& aPrevious) {
  std::set<const TppOutlineSnapshotNode*> old;
  std::vector<const TppOutlineSnapshotNode*> pending{aPrevious.get()};
  while (!pending.empty()) {
    const TppOutlineSnapshotNode* node = pending.back();
    pending.pop_back();
    old.insert(node);
    for (const TppOutlineSnapshot& child : node->children) pending.push_back(child.get());
  }
  size_t built = 0;
  pending = {aSnapshot.get()};
  while (!pending.empty()) {
    const TppOutlineSnapshotNode* node = pending.back();
    pending.pop_back();
    if (old.count(node)) continue;
    ++built;
    for (const TppOutlineSnapshot& child : node->children) pending.push_back(child.get());
  }
  return built;
}

size_t NodeCount(const TppOutlineSnapshotNode& aNode) {
  size_t count = 1;
  for (const TppOutlineSnapshot& child : aNode.children) count += NodeCount(*child);
  return count;
}

}  // namespace

// At every page end (checked by the fixture) the page's outline is the
// cleaned copy of the working tree, whatever the settings and node-create
// handlers do to the nodes, also to nodes earlier pages carry; and no page's
// outline changes afterwards. Each case runs two passes and a new outline.
TEST(OutlinePageSnapshots, EveryPageCarriesTheCleanedCopyOfItsEnd) {
  using THandler = std::function<void(TppOutlineNode*, bool&)>;
  struct Case {
    const char* what;
    bool pageNodes = true;
    bool outerNode = true;
    bool innerNode = true;
    bool keepTogether = false;
    THandler handler;
  };
  auto pageOf = [](const TppOutlineNode* aNode) { return aNode->GetPageReference(); };
  const std::vector<Case> cases = {
      {"plain", true, true, true, false, nullptr},
      {"no page nodes", false, true, true, false, nullptr},
      {"inner groups without nodes", true, true, false, false, nullptr},
      {"outer groups without nodes", true, false, true, false, nullptr},
      {"no group nodes, no page nodes", false, false, false, false, nullptr},
      {"moved runs of kept-together groups", true, true, true, true, nullptr},
      {"renamed nodes", true, true, true, false,
       [](TppOutlineNode* n, bool&) { n->SetCaption(n->GetCaption() + "*"); }},
      {"every other inner group refused", true, true, true, false,
       [](TppOutlineNode* n, bool& aAccept) {
         aAccept = !(n->GetNodeType() == ntGroup && n->GetCaption()[0] == 'I' && n->GetCaption().back() % 2);
       }},
      {"page nodes of even pages refused", true, true, true, true,
       [pageOf](TppOutlineNode* n, bool& aAccept) { aAccept = !(n->GetNodeType() == ntPage && pageOf(n) % 2 == 0); }},
      {"page nodes of every third page freed", true, true, true, false,
       [pageOf](TppOutlineNode* n, bool&) {
         if (n->GetNodeType() == ntPage && pageOf(n) % 3 == 0) n->Free();
       }},
      {"some group nodes freed", true, true, true, true,
       [](TppOutlineNode* n, bool&) {
         if (n->GetNodeType() == ntGroup && n->GetCaption() == "I5") n->Free();
       }},
      {"earlier nodes renamed, hidden and shown again", true, true, true, false,
       [pageOf](TppOutlineNode* n, bool&) {
         // A page node's parent has been on earlier pages' outlines.
         if (n->GetNodeType() != ntPage) return;
         TppOutlineNode* parent = n->GetParentOutlineNode();
         parent->SetCaption(parent->GetCaption() + "'");
         parent->SetActive(pageOf(n) % 4 != 0);
         if (TppOutlineNode* grand = parent->GetParentOutlineNode(); grand && grand->GetNodeType() == ntGroup)
           grand->SetActive(pageOf(n) % 5 != 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TNestedRun run;
    run.f.report->settings.SetCreatePageNodes(c.pageNodes);
    run.outer->settings.SetCreateNode(c.outerNode);
    run.inner->settings.SetCreateNode(c.innerNode);
    run.inner->keepTogether = c.keepTogether;
    if (c.handler)
      run.f.outline->SetOnNodeCreate(
          [&c](TComponent*, TppOutlineNode* aNode, bool& aAccept) { c.handler(aNode, aAccept); });
    run.f.outline->Initialize();
    run.Pages(9);
    ASSERT_GT(run.f.outline->GetRootNode()->AbsoluteChildNodeCount(), 0);
    // The second pass regenerates the pages already outlined.
    run.f.engine->IncludeEngineState(esSecondPass);
    run.f.engine->SetLastPageReached(false);
    run.Pages(9, false);
    run.f.engine->ExcludeEngineState(esSecondPass);
    run.f.engine->SetLastPageReached(false);
    run.f.outline->Initialize();
    run.Pages(5);
    run.f.ExpectEarlierPagesUnchanged();
    if (testing::Test::HasFailure()) return;
  }
}

// A page end builds only the nodes that changed since the last page (the
// path to the new nodes and the new nodes), however long the outline is:
// no copy of the whole tree per page.
TEST(OutlinePageSnapshots, APageEndBuildsOnlyWhatChanged) {
  TNestedRun run;
  run.f.outline->Initialize();
  run.Pages(250);
  const auto& snapshots = run.f.snapshots;
  ASSERT_EQ(snapshots.size(), 250u);
  EXPECT_GT(NodeCount(*snapshots.back().first), 800u) << "a long outline";
  size_t most = 0;
  for (size_t i = 1; i < snapshots.size(); ++i)
    most = std::max(most, NodesBuilt(snapshots[i].first, snapshots[i - 1].first));
  // Root, report, outer and inner group, and at most two new inner runs and
  // a new outer run with their page nodes.
  EXPECT_LE(most, 12u);
  run.f.ExpectEarlierPagesUnchanged();
}
