// The common controls: page control and tab sheets, status bar, tree view
// and up-down, read from text form resources and driven through Qt as the
// user drives them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTabBar>
#include <QToolButton>
#include <QTreeWidget>
#include <string>
#include <vector>

#include "platform/graphics/Bitmaps.h"
#include "platform/gui/ComCtrls.h"
#include "platform/rtti/Filer.h"
#include "platform/gui/Forms.h"
#include "platform/rtti/ObjectText.h"
#include "platform/gui/StdCtrls.h"
#include "platform/io/Streams.h"
#include "platform/internal/ControlImpl.h"
#include "tests/TestSupport.h"
#include "tests/TestData.h"

namespace {

// Turns the text into the binary form format and reads that into a fresh form. The stream must be
// rewound in between, because writing leaves its position at the end. The caller owns the returned
// form.
TComponentPtr<TForm> FormFromText(const std::string& text) {
  TStringStream in(text);
  TMemoryStream binary;
  ObjectTextToBinary(in, binary);
  binary.SetPosition(0);
  TComponentPtr<TForm> form(new TForm(nullptr));
  ReadComponent(binary, form.get());
  return form;
}

// The test form: a page control of five sheets (one control on each, only
// the first tab visible) and a status bar of two panels.
TComponentPtr<TForm> TestForm() {
  TFileStream file(std::string(FOLIAN_TEST_DATA) + "/comctrls/COMCTRLSTEST.dfm", fmOpenRead);
  // The string gets the file's full length first, so ReadBuffer can fill it in place.
  std::string text(static_cast<size_t>(file.GetSize()), '\0');
  file.ReadBuffer(text.data(), file.GetSize());
  return FormFromText(text);
}

// The reverse of FormFromText. Together they let a test save a form, load it again and compare the
// two texts.
std::string FormAsText(TComponent* form) {
  TMemoryStream binary;
  WriteComponent(binary, form);
  binary.SetPosition(0);
  TStringStream text;
  ObjectBinaryToText(binary, text);
  return text.GetDataString();
}

// An absent name and a component of another type both add a non-fatal failure and return null, so
// a test that cannot go on without the component has to assert on the result.
template <class T>
T* Find(TComponent* owner, const std::string& name) {
  auto* c = dynamic_cast<T*>(owner->FindComponent(name));
  if (!c) ADD_FAILURE() << "no " << name;
  return c;
}

QTabBar* TabBarOf(TPageControl* pc) { return pc->Impl()->Widget()->findChild<QTabBar*>(); }

// Asks Qt rather than the page control, so the result is what the user can read on the strip, from
// left to right.
std::vector<std::string> TabTexts(TPageControl* pc) {
  std::vector<std::string> texts;
  QTabBar* bar = TabBarOf(pc);
  for (int i = 0; i < bar->count(); ++i)
    if (bar->isTabVisible(i)) texts.push_back(bar->tabText(i).toStdString());
  return texts;
}

void SendMouse(QWidget* w, QEvent::Type type, QPoint at) {
  // Qt's mouse events carry the button that changed and, separately, the buttons held afterwards.
  // A release therefore names the left button but reports none held.
  QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton,
                type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
  // sendEvent delivers synchronously, so the handlers have run by the time this returns.
  QCoreApplication::sendEvent(w, &e);
}

void ClickAt(QWidget* w, QPoint at) {
  SendMouse(w, QEvent::MouseButtonPress, at);
  SendMouse(w, QEvent::MouseButtonRelease, at);
}

// `tab` is a position on the strip, which differs from the page index as soon as an earlier page
// has no tab.
void ClickTab(TPageControl* pc, int tab) {
  QTabBar* bar = TabBarOf(pc);
  ClickAt(bar, bar->tabRect(tab).center());
}

// Records the page control's events with the page active when each ran.
struct PageEvents {
  std::vector<std::string> Log;
  // Read each time OnChanging runs, so a test can change the answer between clicks.
  bool Allow = true;
  // The handlers hold `this`, so the object must stay in place while events can arrive. OnChanging
  // logs the page being left and OnChange the page arrived at, because the active page switches
  // between the two. Both need an active page to exist.
  void Attach(TPageControl* pc) {
    pc->SetOnChanging(TTabChangingEvent([this, pc](TObject*, bool& allow) {
      Log.push_back("changing " + pc->GetActivePage()->GetName());
      allow = Allow;
    }));
    pc->SetOnChange(TNotifyEvent([this, pc](TObject*) { Log.push_back("change " + pc->GetActivePage()->GetName()); }));
  }
};

// Makes `target` the active page the way the wizard steps: active page
// first, then every tab hidden except the target's.
void StepTo(TPageControl* pc, Integer target) {
  // The page becomes active before the tabs change. Hiding the tab of the active page would make
  // the control choose another page by itself.
  pc->SetActivePage(pc->Pages(target));
  for (Integer i = 0; i < pc->PageCount(); ++i) pc->Pages(i)->SetTabVisible(i == target);
}

}  // namespace

// ---- page control -----------------------------------------------------------------------

TEST(ComCtrlsPageControl, ReadsPagesInStreamOrderWithOnlyTheVisibleTabs) {
  auto form = TestForm();
  auto* pc = Find<TPageControl>(form.get(), "PageControl1");
  ASSERT_TRUE(pc);
  EXPECT_EQ(pc->GetStyle(), tsFlatButtons);
  EXPECT_TRUE(pc->GetMultiLine());
  ASSERT_EQ(pc->PageCount(), 5);
  // The one control expected on each sheet, in sheet order.
  const char* children[] = {"TreeView1", "UpDown1", "TreeView2", "StatusBar2", "UpDown2"};
  for (Integer i = 0; i < 5; ++i) {
    TTabSheet* sheet = pc->Pages(i);
    SCOPED_TRACE(sheet->GetName());
    EXPECT_EQ(sheet->GetName(), "TabSheet" + std::to_string(i + 1));
    EXPECT_EQ(sheet->GetPageIndex(), i);
    EXPECT_EQ(sheet->GetPageControl(), pc);
    EXPECT_EQ(sheet->GetParent(), pc);
    EXPECT_EQ(sheet->GetTabVisible(), i == 0);
    EXPECT_EQ(sheet->GetVisible(), i == 0);
    // Each sheet fills the display area; its child is placed in the sheet.
    EXPECT_EQ(sheet->BoundsRect(), pc->DisplayRect());
    ASSERT_EQ(sheet->ControlCount(), 1);
    TControl* child = sheet->Controls(0);
    EXPECT_EQ(child->GetName(), children[i]);
    // The Qt widgets must nest as the controls do. A child's Left and Top count from its sheet, so
    // they can be compared with the widget's position in its parent.
    EXPECT_EQ(child->Impl()->Widget()->parentWidget(), sheet->Impl()->Widget());
    EXPECT_EQ(child->Impl()->Widget()->pos(), QPoint(child->GetLeft(), child->GetTop()));
  }
  EXPECT_EQ(pc->GetActivePage(), Find<TTabSheet>(form.get(), "TabSheet1"));
  EXPECT_EQ(pc->GetActivePageIndex(), 0);
  EXPECT_EQ(TabTexts(pc), std::vector<std::string>{"Step 1"});
  // TabCount counts the tabs shown, here 1, while PageCount counts all 5 sheets.
  EXPECT_EQ(pc->TabCount(), 1);
  // Only the presence of a style sheet for the flat buttons is checked, not its content.
  EXPECT_FALSE(TabBarOf(pc)->styleSheet().isEmpty());
  // The children's own properties came with them.
  auto* tree = Find<TTreeView>(form.get(), "TreeView1");
  EXPECT_TRUE(tree->GetReadOnly());
  EXPECT_FALSE(tree->GetShowRoot());
  EXPECT_EQ(tree->GetIndent(), 10);
  EXPECT_FALSE(Find<TTreeView>(form.get(), "TreeView2")->GetHideSelection());
  auto* ud2 = Find<TUpDown>(form.get(), "UpDown2");
  EXPECT_EQ(ud2->GetMin(), -100);
  EXPECT_EQ(ud2->GetMax(), 100);
  EXPECT_EQ(ud2->GetOrientation(), udHorizontal);
  EXPECT_EQ(Find<TUpDown>(form.get(), "UpDown1")->GetPosition(), 7);
  auto* inner = Find<TStatusBar>(form.get(), "StatusBar2");
  EXPECT_TRUE(inner->GetSimplePanel());
  EXPECT_EQ(inner->GetSimpleText(), "Inner");
}

TEST(ComCtrlsPageControl, CodeStepsShowThePageWithoutHandlers) {
  auto form = TestForm();
  auto* pc = Find<TPageControl>(form.get(), "PageControl1");
  PageEvents events;
  events.Attach(pc);
  const char* captions[] = {"Step 1", "Step 2", "Step 3", "Step 4", "Price"};
  // Covers single steps forward, a step back from 4 to 3, a return to the start, and a jump from 0
  // to 4.
  for (Integer target : {1, 2, 3, 4, 3, 0, 4}) {
    SCOPED_TRACE(target);
    StepTo(pc, target);
    EXPECT_EQ(pc->GetActivePage(), pc->Pages(target));
    EXPECT_EQ(pc->GetActivePageIndex(), target);
    EXPECT_EQ(TabTexts(pc), std::vector<std::string>{captions[target]});
    // The strip holds a single tab, so its position there is 0 whichever page is the target.
    EXPECT_EQ(TabBarOf(pc)->currentIndex(), 0);
    for (Integer i = 0; i < 5; ++i) {
      EXPECT_EQ(pc->Pages(i)->GetVisible(), i == target);
      // The form is never shown in this test, so isVisible would be false throughout. isVisibleTo
      // asks whether the sheet would appear if the page control did.
      EXPECT_EQ(pc->Pages(i)->Impl()->Widget()->isVisibleTo(pc->Impl()->Widget()), i == target);
    }
  }
  EXPECT_TRUE(events.Log.empty());
  // Setting the active page while its tab is still hidden shows the page
  // at once; the strip keeps the tab it had.
  pc->SetActivePage(pc->Pages(2));
  EXPECT_TRUE(pc->Pages(2)->GetVisible());
  // The loop ended with a tab for page 4 only. Page 2 is now active without a tab, hence -1, while
  // the strip still reads Price.
  EXPECT_EQ(pc->GetTabIndex(), -1);
  EXPECT_EQ(TabTexts(pc), std::vector<std::string>{"Price"});
  EXPECT_TRUE(events.Log.empty());
}

TEST(ComCtrlsPageControl, UserTabClicksAskOnChangingAndRunOnChange) {
  auto form = TestForm();
  auto* pc = Find<TPageControl>(form.get(), "PageControl1");
  // The form has to be on screen for the tabs to be laid out for clicking and for isVisible to
  // hold below.
  form->Show();
  for (Integer i = 1; i < 3; ++i) pc->Pages(i)->SetTabVisible(true);
  ASSERT_EQ(TabTexts(pc), (std::vector<std::string>{"Step 1", "Step 2", "Step 3"}));
  PageEvents events;
  events.Attach(pc);

  struct Case {
    int Tab;
    bool Allow;
    const char* Active;
    std::vector<std::string> Log;
  };
  // The cases run in turn on one form, so each starts from the page the last one left. The refused
  // click on tab 2 leaves TabSheet2 active, which is why the fourth case logs "changing
  // TabSheet2".
  const Case cases[] = {
      {1, true, "TabSheet2", {"changing TabSheet1", "change TabSheet2"}},
      {1, true, "TabSheet2", {}},  // the current tab: nothing
      {2, false, "TabSheet2", {"changing TabSheet2"}},
      {0, true, "TabSheet1", {"changing TabSheet2", "change TabSheet1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Tab);
    events.Log.clear();
    events.Allow = c.Allow;
    ClickTab(pc, c.Tab);
    EXPECT_EQ(events.Log, c.Log);
    EXPECT_EQ(pc->GetActivePage()->GetName(), c.Active);
    // After a refusal the strip must also be back on the old tab, or it would disagree with the
    // page shown.
    EXPECT_EQ(TabBarOf(pc)->currentIndex(), pc->GetTabIndex());
    EXPECT_TRUE(pc->GetActivePage()->Impl()->Widget()->isVisible());
  }
  form->Hide();
}

// A tab shows the picture at its sheet's ImageIndex in the page control's
// image list, with the list's transparent colour left out; an index outside
// the list, or no list (also once the list is freed), shows none. TabRect
// answers where a tab lies, in the page control's coordinates.
TEST(ComCtrlsPageControl, TabsShowTheirImagesAndTellWhereTheyLie) {
  auto form = TestForm();
  auto* pc = Find<TPageControl>(form.get(), "PageControl1");
  for (Integer i = 1; i < 3; ++i) pc->Pages(i)->SetTabVisible(true);
  form->Show();
  // The list has no owner, so the test frees it itself, and uses that to check that the page
  // control forgets a freed list.
  auto* images = new TImageList(nullptr);
  images->SetWidth(5);
  images->SetHeight(5);
  TBitmap dot;
  dot.SetSize(5, 5);  // white
  // One red pixel on white. With white masked out, the icon must be transparent at (0, 0) and
  // opaque red at (2, 2).
  dot.GetCanvas()->SetPixels(2, 2, clRed);
  images->AddMasked(&dot, clWhite);
  pc->SetImages(images);
  QTabBar* bar = TabBarOf(pc);
  EXPECT_EQ(bar->iconSize(), QSize(5, 5));
  // A sheet's ImageIndex is 0 until set.
  EXPECT_FALSE(bar->tabIcon(0).isNull());
  pc->Pages(0)->SetImageIndex(-1);
  pc->Pages(1)->SetImageIndex(0);
  // The list holds one image, so 0 is the only valid index; 3 lies past the end and -1 before the
  // start.
  pc->Pages(2)->SetImageIndex(3);
  EXPECT_TRUE(bar->tabIcon(0).isNull());
  ASSERT_FALSE(bar->tabIcon(1).isNull());
  EXPECT_TRUE(bar->tabIcon(2).isNull());
  const QImage icon = bar->tabIcon(1).pixmap(5, 5).toImage().convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);
  EXPECT_EQ(icon.pixel(2, 2), qRgba(255, 0, 0, 255));
  pc->Pages(1)->SetImageIndex(-1);
  EXPECT_TRUE(bar->tabIcon(1).isNull());
  // The picture is put back before the list goes, since otherwise the last icon check would hold
  // even if freeing the list changed nothing.
  pc->Pages(1)->SetImageIndex(0);
  images->Free();
  EXPECT_EQ(pc->GetImages(), nullptr);
  EXPECT_TRUE(bar->tabIcon(1).isNull());

  for (int i = 0; i < 3; ++i) {
    const TRect r = pc->TabRect(i);
    // Qt gives the tab's rectangle relative to the bar; the shift by the bar's origin makes it
    // relative to the page control, as TabRect is.
    const QRect q = bar->tabRect(i).translated(bar->mapTo(pc->Impl()->Widget(), QPoint(0, 0)));
    EXPECT_EQ(r.Left, q.left());
    EXPECT_EQ(r.Top, q.top());
    // QRect::right() is the last column inside, while TRect's Right is one past it. A tab 40 wide
    // starting at 0 has right() 39 and Right 40; the bottom edge works the same way.
    EXPECT_EQ(r.Right, q.right() + 1);
    EXPECT_EQ(r.Bottom, q.bottom() + 1);
    EXPECT_GT(r.Right, r.Left);
  }
  // Three tabs are on the strip, so 3 is the first position past the end. Like -1 it gives an
  // empty answer and no exception.
  EXPECT_EQ(pc->TabRect(3).Right, 0);
  EXPECT_EQ(pc->TabRect(-1).Right, 0);
  form->Hide();
}

TEST(ComCtrlsPageControl, ActivePageFromTheStreamMayHaveAHiddenTab) {
  // ActivePage names B before B has been read, so the reference can only be resolved after the
  // sheets exist. The hidden tab must not make the control fall back to A.
  auto form = FormFromText(
      "object F: TForm\n"
      "  object PC: TPageControl\n"
      "    ActivePage = B\n"
      "    object A: TTabSheet\n      Caption = 'A'\n    end\n"
      "    object B: TTabSheet\n      Caption = 'B'\n      TabVisible = False\n    end\n"
      "  end\n"
      "end\n");
  auto* pc = Find<TPageControl>(form.get(), "PC");
  EXPECT_EQ(pc->GetActivePage()->GetName(), "B");
  EXPECT_TRUE(pc->GetActivePage()->GetVisible());
  EXPECT_FALSE(pc->Pages(0)->GetVisible());
  EXPECT_EQ(TabTexts(pc), std::vector<std::string>{"A"});
  // Written again, the pages and the reference come back the same.
  const std::string text = FormAsText(form.get());
  EXPECT_NE(text.find("ActivePage = B"), std::string::npos) << text;
  EXPECT_NE(text.find("TabVisible = False"), std::string::npos) << text;
  // The order of the sheets in the text carries their positions, so no PageIndex is written;
  // reading the text again below still finds A first.
  EXPECT_EQ(text.find("PageIndex"), std::string::npos) << text;
  auto again = FormFromText(text);
  auto* pc2 = Find<TPageControl>(again.get(), "PC");
  EXPECT_EQ(pc2->GetActivePage()->GetName(), "B");
  EXPECT_EQ(pc2->Pages(0)->GetName(), "A");
}

TEST(ComCtrlsPageControl, PagesReorderMoveAndGo) {
  auto form = TestForm();
  auto* pc = Find<TPageControl>(form.get(), "PageControl1");
  // Every sheet but TabSheet4 gets a tab.
  for (Integer i = 0; i < 5; ++i) pc->Pages(i)->SetTabVisible(i != 3);
  auto* s3 = Find<TTabSheet>(form.get(), "TabSheet3");
  // Moving TabSheet3 to the front shifts the others along: the pages are now 3, 1, 2, 4, 5.
  s3->SetPageIndex(0);
  s3->SetPageIndex(17);  // out of range: ignored
  EXPECT_EQ(s3->GetPageIndex(), 0);
  EXPECT_EQ(TabTexts(pc), (std::vector<std::string>{"Step 3", "Step 1", "Step 2", "Price"}));
  const std::string text = FormAsText(form.get());
  // The first "object TabSheet" in the text belongs to the first sheet written. Skipping the 7
  // characters of "object " lands on its name, so equality means TabSheet3 is written first.
  EXPECT_EQ(text.find("TabSheet3: TTabSheet"), text.find("object TabSheet") + 7) << text;
  EXPECT_EQ(MessageOf<EListError>([&] { pc->Pages(5); }), "List index out of bounds (5)");

  PageEvents events;
  events.Attach(pc);
  // Forward from TabSheet1 skips the hidden TabSheet4 and wraps round.
  pc->SelectNextPage(true);
  EXPECT_EQ(pc->GetActivePage()->GetName(), "TabSheet2");
  pc->SelectNextPage(true);
  EXPECT_EQ(pc->GetActivePage()->GetName(), "TabSheet5");
  pc->SelectNextPage(true);
  EXPECT_EQ(pc->GetActivePage()->GetName(), "TabSheet3");
  // Three steps log one "changing" and one "change" each. SelectNextPage runs the handlers, unlike
  // setting the active page in code, and the count is still 6 at the end of the test.
  EXPECT_EQ(events.Log.size(), 6u);

  // A sheet of another page control is no page of this one.
  auto* stranger = new TTabSheet(form.get());
  pc->SetActivePage(stranger);
  EXPECT_EQ(pc->GetActivePage()->GetName(), "TabSheet3");
  // An index out of range clears the active page, where a foreign sheet is ignored. Index 1 then
  // means TabSheet1, because TabSheet3 was moved in front of it.
  pc->SetActivePageIndex(9);
  EXPECT_EQ(pc->GetActivePage(), nullptr);
  pc->SetActivePageIndex(1);
  EXPECT_EQ(pc->GetActivePage()->GetName(), "TabSheet1");

  // Hiding the active tab moves to the tab in its place; freeing the active
  // page moves to the next visible one.
  pc->GetActivePage()->SetTabVisible(false);
  EXPECT_EQ(pc->GetActivePage()->GetName(), "TabSheet2");
  // The next page in order is TabSheet4, but it has no tab, so the choice falls on TabSheet5.
  // Pages 3, 1, 4 and 5 remain, of which only 3 and 5 have tabs.
  Find<TTabSheet>(form.get(), "TabSheet2")->Free();
  EXPECT_EQ(pc->GetActivePage()->GetName(), "TabSheet5");
  EXPECT_EQ(pc->PageCount(), 4);
  EXPECT_EQ(TabTexts(pc), (std::vector<std::string>{"Step 3", "Price"}));
  // A sheet given to no page control leaves the strip.
  Find<TTabSheet>(form.get(), "TabSheet5")->SetPageControl(nullptr);
  EXPECT_EQ(TabTexts(pc), std::vector<std::string>{"Step 3"});
  // TabSheet5 was the last page, so with nothing after it the choice goes back to the remaining
  // tab.
  EXPECT_EQ(pc->GetActivePage()->GetName(), "TabSheet3");
  EXPECT_EQ(events.Log.size(), 6u);
}

// ---- status bar ------------------------------------------------------------------------

TEST(ComCtrlsStatusBar, PanelsReadWriteAndReadBack) {
  auto form = TestForm();
  auto* bar = Find<TStatusBar>(form.get(), "StatusBar1");
  EXPECT_EQ(bar->GetAlign(), alBottom);
  EXPECT_EQ(bar->GetHeight(), 19);
  EXPECT_FALSE(bar->GetSizeGrip());

  struct PanelCase {
    const char* Text;
    Integer Width;
    TAlignment Alignment;
    TStatusPanelBevel Bevel;
  };
  const PanelCase expected[] = {{"Ready", 120, taLeftJustify, pbLowered}, {"Page 1", 80, taCenter, pbRaised}};
  // Shared by the first form and the one read back. The fatal check on the count leaves only this
  // lambda, not the whole test, but it keeps the loop from indexing missing panels.
  auto check = [&](TStatusBar* b) {
    ASSERT_EQ(b->GetPanels()->Count(), 2);
    for (Integer i = 0; i < 2; ++i) {
      TStatusPanel* p = b->GetPanels()->Items(i);
      EXPECT_EQ(p->GetText(), expected[i].Text);
      EXPECT_EQ(p->GetWidth(), expected[i].Width);
      EXPECT_EQ(p->GetAlignment(), expected[i].Alignment);
      EXPECT_EQ(p->GetBevel(), expected[i].Bevel);
      EXPECT_EQ(p->GetStyle(), psText);
    }
  };
  check(bar);
  // The first panel ends at its width, the last reaches the right edge.
  EXPECT_EQ(bar->PanelRect(0), Rect(0, 2, 120, 19));
  // The second panel starts 2 pixels after the first one's edge: 120 + 2 = 122. Being last, it
  // ignores its own width of 80 and runs to the bar's 640.
  EXPECT_EQ(bar->PanelRect(1), Rect(122, 2, 640, 19));
  // An index past the last panel gives an empty rectangle here, while Items raises for one.
  EXPECT_EQ(bar->PanelRect(2), TRect{});

  const std::string text = FormAsText(form.get());
  // Values equal to the defaults are left out: the first panel is left-justified and lowered, so
  // neither property appears for it, yet reading back restores both.
  const std::string block =
      "  object StatusBar1: TStatusBar\r\n"
      "    Left = 0\r\n"
      "    Top = 401\r\n"
      "    Width = 640\r\n"
      "    Height = 19\r\n"
      "    Panels = <\r\n"
      "      item\r\n"
      "        Text = 'Ready'\r\n"
      "        Width = 120\r\n"
      "      end\r\n"
      "      item\r\n"
      "        Alignment = taCenter\r\n"
      "        Bevel = pbRaised\r\n"
      "        Text = 'Page 1'\r\n"
      "        Width = 80\r\n"
      "      end>\r\n"
      "    SizeGrip = False\r\n"
      "  end\r\n";
  EXPECT_NE(text.find(block), std::string::npos) << text;
  auto again = FormFromText(text);
  check(Find<TStatusBar>(again.get(), "StatusBar1"));
  // Saving the form that was read back must give the same text, so a load and save loses nothing
  // that the first text held.
  EXPECT_EQ(FormAsText(again.get()), text);
}

TEST(ComCtrlsStatusBar, OwnerDrawnPanelsPaintThroughOnDrawPanel) {
  auto form = TestForm();
  auto* bar = Find<TStatusBar>(form.get(), "StatusBar1");
  bar->GetPanels()->Items(1)->SetStyle(psOwnerDraw);
  std::vector<TRect> drawn;
  bar->SetOnDrawPanel(TDrawPanelEvent([&](TStatusBar* sb, TStatusPanel* panel, const TRect& r) {
    EXPECT_EQ(sb, bar);
    EXPECT_EQ(panel->GetIndex(), 1);
    sb->GetCanvas()->FillRect(r);
    drawn.push_back(r);
  }));
  // grab() renders the widget at once, so the handler runs without the form being shown.
  bar->Impl()->Widget()->grab();
  // One entry, because only panel 1 is owner-drawn; the first panel must not reach the handler.
  ASSERT_EQ(drawn.size(), 1u);
  // The handler gets the panel's inside in the bar's coordinates.
  const TRect outer = bar->PanelRect(1);
  // The exact bevel size is left open: the inside may start from 0 to 3 pixels after the panel's
  // left edge, and the right edge has the same slack.
  EXPECT_GT(drawn[0].Left, outer.Left - 1);
  EXPECT_LT(drawn[0].Left, outer.Left + 4);
  EXPECT_LE(drawn[0].Right, outer.Right);
  EXPECT_GT(drawn[0].Right, outer.Right - 4);

  // Panels added and removed in code show at once; a simple bar hides them.
  bar->GetPanels()->Add()->SetText("Third");
  // No longer last, the second panel now keeps its own width and ends at 120 + 80 = 200.
  EXPECT_EQ(bar->PanelRect(1), Rect(122, 2, 200, 19));
  bar->SetSimplePanel(true);
  EXPECT_EQ(bar->PanelRect(0), TRect{});
  // The simple bar hides the three panels without deleting them, so 3 is still the first bad
  // index.
  EXPECT_EQ(MessageOf<EListError>([&] { bar->GetPanels()->Items(3); }), "List index out of bounds (3)");
}

// ---- tree view -------------------------------------------------------------------------

namespace {

// Writes the tree in GetNext order, each node before its children, as text and level: "A:0 A0:1"
// is a root A with a child A0. Collapsed nodes are walked too.
std::string Walk(TTreeView* tv) {
  std::string s;
  for (TTreeNode* n = tv->GetItems()->GetFirstNode(); n; n = n->GetNext())
    s += (s.empty() ? "" : " ") + n->GetText() + ":" + std::to_string(n->GetLevel());
  return s;
}

}  // namespace

TEST(ComCtrlsTreeView, NodesAddInsertNavigateAndDelete) {
  auto form = TestForm();
  auto* tv = Find<TTreeView>(form.get(), "TreeView1");
  TTreeNodes* items = tv->GetItems();
  // Only the addresses matter, as distinct marks to recognise the nodes' data by; the values are
  // never used.
  int data[3] = {};
  items->BeginUpdate();
  TTreeNode* a = items->Add(nullptr, "A");
  // Add puts the new node at the end of the given node's level, AddChild at the end of its
  // children, and Insert directly before it. So AB lands between A and B although B was there
  // first.
  TTreeNode* b = items->Add(a, "B");
  TTreeNode* a1 = items->AddChild(a, "A1");
  TTreeNode* a2 = items->AddChildObject(a, "A2", &data[0]);
  TTreeNode* a2x = items->AddChildObject(a2, "A2x", &data[1]);
  TTreeNode* ab = items->Insert(b, "AB");
  TTreeNode* a0 = items->Insert(a1, "A0");
  items->EndUpdate();

  EXPECT_EQ(Walk(tv), "A:0 A0:1 A1:1 A2:1 A2x:2 AB:0 B:0");
  EXPECT_EQ(items->Count(), 7);
  struct NodeCase {
    TTreeNode* Node;
    Integer Absolute, Index, Count;
    TTreeNode* Parent;
    bool HasChildren;
  };
  // After the node come its place in the whole tree, its place among its siblings and its number
  // of direct children. A has 3 children, because A2x counts for A2 only.
  const NodeCase cases[] = {
      {a, 0, 0, 3, nullptr, true},  {a0, 1, 0, 0, a, false}, {a1, 2, 1, 0, a, false}, {a2, 3, 2, 1, a, true},
      {a2x, 4, 0, 0, a2, false},    {ab, 5, 1, 0, nullptr, false}, {b, 6, 2, 0, nullptr, false},
  };
  for (const NodeCase& c : cases) {
    SCOPED_TRACE(c.Node->GetText());
    EXPECT_EQ(c.Node->AbsoluteIndex(), c.Absolute);
    EXPECT_EQ(items->Item(c.Absolute), c.Node);
    EXPECT_EQ(c.Node->GetIndex(), c.Index);
    EXPECT_EQ(c.Node->Count(), c.Count);
    EXPECT_EQ(c.Node->GetParent(), c.Parent);
    EXPECT_EQ(c.Node->GetHasChildren(), c.HasChildren);
    EXPECT_EQ(c.Node->TreeView(), tv);
  }
  EXPECT_EQ(a->GetFirstChild(), a0);
  EXPECT_EQ(a->GetLastChild(), a2);
  EXPECT_EQ(a->Item(1), a1);
  EXPECT_EQ(a1->GetPrevSibling(), a0);
  EXPECT_EQ(a2->GetNextSibling(), nullptr);
  EXPECT_EQ(ab->GetPrev(), a2x);
  EXPECT_EQ(a2->GetData(), &data[0]);
  EXPECT_EQ(a2x->GetData(), &data[1]);
  // The flag can be set on a node that has no children.
  b->SetHasChildren(true);
  EXPECT_TRUE(b->GetHasChildren());

  // Expanding and collapsing.
  EXPECT_FALSE(a->GetExpanded());
  EXPECT_FALSE(a2x->IsVisible());
  tv->FullExpand();
  EXPECT_TRUE(a->GetExpanded() && a2->GetExpanded());
  tv->FullCollapse();
  EXPECT_FALSE(a->GetExpanded() || a2->GetExpanded());
  // Every ancestor has to open for the node to show, so both A and A2 expand.
  a2x->MakeVisible();
  EXPECT_TRUE(a->GetExpanded() && a2->GetExpanded() && a2x->IsVisible());

  // Bad indexes and nodes of another tree raise.
  EXPECT_EQ(MessageOf<ETreeViewError>([&] { items->Item(7); }), "List index out of bounds (7)");
  EXPECT_EQ(MessageOf<ETreeViewError>([&] { items->Item(-1); }), "List index out of bounds (-1)");
  EXPECT_EQ(MessageOf<ETreeViewError>([&] { a2->Item(1); }), "List index out of bounds (1)");
  auto* other = Find<TTreeView>(form.get(), "TreeView2");
  TTreeNode* foreign = other->GetItems()->Add(nullptr, "X");
  EXPECT_EQ(MessageOf<ETreeViewError>([&] { items->AddChild(foreign, "Y"); }),
            "Tree node belongs to another tree view");
  EXPECT_EQ(MessageOf<ETreeViewError>([&] { tv->SetSelected(foreign); }), "Tree node belongs to another tree view");

  // Deleting takes the children too.
  a2->Delete();
  EXPECT_EQ(Walk(tv), "A:0 A0:1 A1:1 AB:0 B:0");
  EXPECT_EQ(items->Count(), 5);
  items->Delete(a0);
  a->DeleteChildren();
  EXPECT_EQ(Walk(tv), "A:0 AB:0 B:0");
  EXPECT_FALSE(a->GetHasChildren());
  // Items copy from another tree.
  other->GetItems()->AddChild(foreign, "Z");
  // Assign replaces what the tree held: A, AB and B are gone afterwards and are not joined by X.
  items->Assign(other->GetItems());
  EXPECT_EQ(Walk(tv), "X:0 Z:1");
  items->Clear();
  EXPECT_EQ(items->Count(), 0);
  EXPECT_EQ(items->GetFirstNode(), nullptr);
}

TEST(ComCtrlsTreeView, SelectionChangesRunOnChange) {
  auto form = TestForm();
  auto* tv = Find<TTreeView>(form.get(), "TreeView1");
  form->Show();
  // TreeView1 sits on TabSheet1, which has to be the visible page for the click below to find the
  // nodes laid out.
  StepTo(Find<TPageControl>(form.get(), "PageControl1"), 0);
  TTreeNodes* items = tv->GetItems();
  TTreeNode* a = items->Add(nullptr, "A");
  TTreeNode* b = items->Add(nullptr, "B");
  TTreeNode* c = items->Add(nullptr, "C");
  std::vector<std::string> log;
  tv->SetOnChange(TTVChangedEvent([&](TObject*, TTreeNode* n) { log.push_back(n ? n->GetText() : "nil"); }));
  tv->SetOnClick(TNotifyEvent([&](TObject*) { log.push_back("click"); }));

  tv->SetSelected(b);
  EXPECT_EQ(tv->GetSelected(), b);
  EXPECT_TRUE(b->GetSelected());
  tv->SetSelected(b);  // the same node: nothing
  c->SetSelected(true);
  // Three calls changed nothing or something, but only two entries appear: selecting B again is
  // silent, and selecting in code runs no OnClick.
  EXPECT_EQ(log, (std::vector<std::string>{"B", "C"}));

  // The user's click on a node selects it, then clicks.
  log.clear();
  auto* tree = static_cast<QTreeWidget*>(tv->Impl()->Widget());
  // A QTreeWidget takes mouse input on its viewport, and visualItemRect answers in viewport
  // coordinates, so the click goes there and not to the tree widget itself.
  ClickAt(tree->viewport(), tree->visualItemRect(tree->topLevelItem(0)).center());
  EXPECT_EQ(tv->GetSelected(), a);
  EXPECT_EQ(log, (std::vector<std::string>{"A", "click"}));
  EXPECT_EQ(tv->GetNodeAt(tree->visualItemRect(tree->topLevelItem(1)).center().x(),
                          tree->visualItemRect(tree->topLevelItem(1)).center().y()),
            b);

  // Freeing the selected node leaves no selection behind that points at it.
  log.clear();
  a->Delete();
  // `a` is only compared as an address here, since the node is gone.
  EXPECT_NE(tv->GetSelected(), a);
  // Deleting the selected node reports one change. Which node is selected next is left open.
  EXPECT_EQ(log.size(), 1u);
  tv->SetSelected(nullptr);
  items->Clear();
  EXPECT_EQ(tv->GetSelected(), nullptr);
  form->Hide();
}

TEST(ComCtrlsTreeView, NodeDataOfOtherProgramsIsReadAndDropped) {
  // The Items.Data block must not stop the form from loading, and the tree's other properties must
  // still arrive.
  auto form = FormFromText(
      "object F: TForm\n"
      "  object T: TTreeView\n"
      "    Left = 1\n    Top = 2\n    Width = 50\n    Height = 60\n"
      "    ShowButtons = False\n    ShowLines = False\n"
      "    Items.Data = {\n      0100000001000000FFFFFFFF}\n"
      "  end\n"
      "end\n");
  auto* tv = Find<TTreeView>(form.get(), "T");
  EXPECT_EQ(tv->GetItems()->Count(), 0);
  EXPECT_FALSE(tv->GetShowButtons());
  EXPECT_FALSE(tv->GetShowLines());
  // The rectangle comes from position and size: 1 + 50 = 51 and 2 + 60 = 62.
  EXPECT_EQ(tv->BoundsRect(), Rect(1, 2, 51, 62));
  const std::string text = FormAsText(form.get());
  // The tree is empty, so saving writes no Items; a load and save does not keep the block.
  EXPECT_EQ(text.find("Items"), std::string::npos) << text;
}

// ---- up-down ---------------------------------------------------------------------------

namespace {

struct UpDownFixture {
  TComponentPtr<TForm> Form{new TForm(nullptr)};
  // Both controls are owned by Form, so these are plain pointers that the fixture never frees.
  TEdit* Edit;
  TUpDown* Up;
  std::vector<std::string> Log;
  bool Allow = true;
  UpDownFixture() {
    Edit = new TEdit(Form.get());
    Edit->SetName("Edit1");
    Edit->SetParent(Form.get());
    // The right edge is at 10 + 121 = 131, which is where the up-down has to end once associated.
    Edit->SetBounds(10, 10, 121, 21);
    Edit->SetText("Edit1");
    Up = new TUpDown(Form.get());
    Up->SetName("UpDown1");
    Up->SetParent(Form.get());
    Up->SetOnChanging(TUDChangingEvent([this](TObject*, bool& allow) {
      Log.push_back("changing");
      allow = Allow;
    }));
    Up->SetOnClick(TUDClickEvent([this](TObject*, TUDBtnType b) {
      // The edit's text is read at the moment OnClick runs, so "next 6" also proves that the edit
      // was updated before the handler.
      Log.push_back(b == btNext ? "next " + Edit->GetText() : "prev " + Edit->GetText());
    }));
  }
};

}  // namespace

TEST(ComCtrlsUpDown, AssociateSitsAtTheEditsRightEdgeAndShowsPosition) {
  UpDownFixture f;
  EXPECT_EQ(f.Up->GetMax(), 100);
  EXPECT_EQ(f.Up->GetIncrement(), 1);
  EXPECT_TRUE(f.Up->GetThousands());
  f.Up->SetAssociate(f.Edit);
  // The edit gives up 17 pixels on its right: 131 - 17 = 114, where the up-down begins.
  EXPECT_EQ(f.Edit->BoundsRect(), Rect(10, 10, 114, 31));
  EXPECT_EQ(f.Up->BoundsRect(), Rect(114, 10, 131, 31));
  // Associating replaces the edit's text "Edit1" with the current position.
  EXPECT_EQ(f.Edit->GetText(), "0");

  struct Case {
    Integer Max, Position;
    bool Thousands;
    const char* Text;
    Integer Stored;
  };
  // The cases share one up-down, and Max is set before Position so that the new range applies.
  // With Max at 100, 250 is stored as 100 and -3 as 0. 999 has too few digits for a separator.
  const Case cases[] = {
      {5000, 1500, true, "1,500", 1500},   {5000, 1500, false, "1500", 1500}, {100000, 99999, true, "99,999", 99999},
      {100, 250, true, "100", 100},        {100, -3, true, "0", 0},           {5000, 999, true, "999", 999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Position);
    f.Up->SetMax(c.Max);
    f.Up->SetThousands(c.Thousands);
    f.Up->SetPosition(c.Position);
    EXPECT_EQ(f.Edit->GetText(), c.Text);
    EXPECT_EQ(f.Up->GetPosition(), c.Stored);
  }
  // Moving the position in code runs neither OnChanging nor OnClick.
  EXPECT_TRUE(f.Log.empty());

  // One edit serves one up-down.
  auto* second = new TUpDown(f.Form.get());
  second->SetName("UpDown2");
  second->SetParent(f.Form.get());
  EXPECT_EQ(MessageOf<EInvalidOperation>([&] { second->SetAssociate(f.Edit); }),
            "Edit1 is already associated with UpDown1");
  // The refused call must leave the second up-down without an associate.
  EXPECT_EQ(second->GetAssociate(), nullptr);
  // A freed associate is forgotten.
  f.Edit->Free();
  EXPECT_EQ(f.Up->GetAssociate(), nullptr);
  f.Up->SetPosition(3);
  EXPECT_EQ(f.Up->GetPosition(), 3);
}

TEST(ComCtrlsUpDown, ArrowsStepWithinTheRange) {
  struct Case {
    Integer Min, Max, Increment;
    bool Wrap;
    std::string Typed;
    TUDBtnType Button;
    bool Allow;
    std::string Text;
    std::vector<std::string> Log;
  };
  // A step past the end stops there: 80 + 30 gives 100, not 110. With Wrap it goes round to the
  // other end. A refused step keeps the text but still runs OnClick, while a step that cannot move
  // skips OnChanging.
  const Case cases[] = {
      {0, 100, 1, false, "5", btNext, true, "6", {"changing", "next 6"}},
      {0, 100, 1, false, "5", btPrev, true, "4", {"changing", "prev 4"}},
      {0, 100, 1, false, "100", btNext, true, "100", {"next 100"}},  // at the end: OnClick only
      {0, 100, 1, true, "100", btNext, true, "0", {"changing", "next 0"}},
      {0, 100, 1, true, "0", btPrev, true, "100", {"changing", "prev 100"}},
      {0, 100, 30, false, "80", btNext, true, "100", {"changing", "next 100"}},
      {0, 2000, 5, false, "1,000", btNext, true, "1,005", {"changing", "next 1,005"}},
      {0, 100, 1, false, "5", btNext, false, "5", {"changing", "next 5"}},
      {-100, 100, 1, false, "-100", btPrev, true, "-100", {"prev -100"}},
      {10, 0, 1, false, "5", btNext, true, "4", {"changing", "next 4"}},  // reversed range
      {0, 100, 1, false, "abc", btNext, true, "43", {"changing", "next 43"}},  // not a number: the last position
      {0, 100, 1, false, "999", btNext, true, "43", {"changing", "next 43"}},  // out of range: likewise
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Typed + (c.Button == btNext ? " next" : " prev"));
    UpDownFixture f;
    f.Up->SetMin(c.Min);
    f.Up->SetMax(c.Max);
    f.Up->SetIncrement(c.Increment);
    f.Up->SetWrap(c.Wrap);
    // The position goes in first, associating copies it into the edit, and the typed text then
    // replaces it there only. So "abc" and "999" fall back to the stored 42, and one step makes
    // 43.
    f.Up->SetPosition(42);
    f.Up->SetAssociate(f.Edit);
    f.Edit->SetText(c.Typed);
    f.Allow = c.Allow;
    auto buttons = f.Up->Impl()->Widget()->findChildren<QToolButton*>();
    ASSERT_EQ(buttons.size(), 2);
    // Qt's order of the two buttons is not relied on; the arrow tells them apart, up being btNext.
    QToolButton* button = buttons[0]->arrowType() == (c.Button == btNext ? Qt::UpArrow : Qt::DownArrow)
                              ? buttons[0]
                              : buttons[1];
    button->click();
    EXPECT_EQ(f.Edit->GetText(), c.Text);
    EXPECT_EQ(f.Log, c.Log);
  }
}

TEST(ComCtrlsUpDown, ArrowKeysOfTheAssociateStep) {
  for (bool arrowKeys : {true, false}) {
    SCOPED_TRACE(arrowKeys);
    UpDownFixture f;
    f.Up->SetArrowKeys(arrowKeys);
    f.Up->SetPosition(10);
    f.Up->SetAssociate(f.Edit);
    QWidget* edit = f.Edit->Impl()->Widget();
    // With the keys enabled, 10 goes to 11, 12, 11 and 12; without them the same keys leave 10.
    for (int key : {Qt::Key_Up, Qt::Key_Up, Qt::Key_Down, Qt::Key_Up}) {
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
      // The event goes straight to the edit's widget, so neither focus nor a shown form is needed.
      QCoreApplication::sendEvent(edit, &press);
    }
    EXPECT_EQ(f.Edit->GetText(), arrowKeys ? "12" : "10");
  }
}

TEST(ComCtrlsUpDown, StreamedAssociateKeepsTheStoredLayout) {
  // The stored edit is already narrowed to 104. If loading the association placed the pair again,
  // the edit would lose another 17 pixels and end up 87 wide.
  auto form = FormFromText(
      "object F: TForm\n"
      "  object E: TEdit\n    Left = 10\n    Top = 10\n    Width = 104\n    Height = 21\n"
      "    Text = '12'\n  end\n"
      "  object U: TUpDown\n    Left = 114\n    Top = 10\n    Width = 17\n    Height = 21\n"
      "    Associate = E\n    Position = 12\n  end\n"
      "end\n");
  auto* e = Find<TEdit>(form.get(), "E");
  auto* u = Find<TUpDown>(form.get(), "U");
  EXPECT_EQ(u->GetAssociate(), e);
  EXPECT_EQ(e->BoundsRect(), Rect(10, 10, 114, 31));
  EXPECT_EQ(u->BoundsRect(), Rect(114, 10, 131, 31));
  EXPECT_EQ(u->GetPosition(), 12);
  const std::string text = FormAsText(form.get());
  // The reference is saved by the edit's name, so the pair stays associated on the next load.
  EXPECT_NE(text.find("Associate = E"), std::string::npos) << text;
}

namespace {
// Marks the top-left pixel and the centre after the arrows are painted.
class TMarkedUpDown : public TUpDown {
 public:
  using TUpDown::TUpDown;
  int paints = 0;

 protected:
  // Draws a red line along the top row across the full width, leaving the rows below to the
  // arrows.
  void PaintOver() override {
    ++paints;
    GetCanvas()->GetPen()->SetColor(clRed);
    GetCanvas()->MoveTo(0, 0);
    GetCanvas()->LineTo(GetWidth(), 0);
  }
};
}  // namespace

TEST(ComCtrlsUpDown, PaintOverDrawsOnTopOfTheArrowsAndLetsClicksThrough) {
  UpDownFixture f;
  auto* marked = new TMarkedUpDown(f.Form.get());
  marked->SetParent(f.Form.get());
  marked->SetBounds(200, 10, 17, 25);
  // Showing the form gives the buttons their layout and makes them visible, which the child lookup
  // below depends on.
  f.Form->Show();
  QImage shot = marked->Impl()->Widget()->grab().toImage();
  EXPECT_GE(marked->paints, 1);
  EXPECT_EQ(shot.pixelColor(5, 0), QColor(Qt::red));
  // Three rows down is clear of the line, so the painted layer must not cover the arrows there.
  EXPECT_NE(shot.pixelColor(5, 3), QColor(Qt::red));
  // The layer over the buttons takes no mouse input.
  QWidget* under = marked->Impl()->Widget()->childAt(8, 5);
  EXPECT_TRUE(qobject_cast<QToolButton*>(under) != nullptr);
}
