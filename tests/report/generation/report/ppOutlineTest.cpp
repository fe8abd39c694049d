// The report outline as a report without groups and subreports builds it:
// the report node and one page node per page, Completed on the last page,
// regenerated pages adding nothing, refused nodes (report nodes hidden, page
// nodes freed), the settings switches and the outline's error texts. The
// engine's calls are played by the test: event 91 at the run start, then per
// page the page start (21), the page end (17) and the outline page.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/graphics/GuiSystem.h"
#include "platform/gui/Forms.h"

#include "report/generation/bands/ppBands.h"
#include "report/generation/report/ppCustomEngine.h"
#include "report/generation/report/ppCustomReport.h"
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
};

// "Caption(child, child ...)" with page nodes as "Caption#ref".
std::string Shape(const TppOutlineNode* aNode) {
  if (!aNode) return "<none>";
  std::string s = aNode->GetCaption();
  if (aNode->GetNodeType() == ntPage) s += "#" + std::to_string(aNode->GetPageReference());
  if (aNode->GetChildCount() == 0) return s;
  s += "(";
  for (Integer i = 0; i < aNode->GetChildCount(); ++i) s += (i ? ", " : "") + Shape(aNode->OutlineChild(i));
  return s + ")";
}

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
  TCarried End(bool aLast = false) {
    if (aLast) engine->SetLastPageReached(true);
    report->DoOnEndPage();
    outline->AddOutlineToPage();
    auto* command = dynamic_cast<TppOutlineDrawCommand*>(engine->GetPage()->GetOutlineDrawCommand());
    if (!command) return {"<no command>", false};
    return {Shape(command->GetTree()), command->GetCompleted()};
  }

  TComponent* owner = nullptr;
  TOutlineTestReport* report = nullptr;
  TppCustomEngine* engine = nullptr;
  TppOutline* outline = nullptr;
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
