// Pages and their draw commands: joining and leaving a page with its
// clickable and dependent lists, the one-outline rule, copying, clearing,
// captions, streaming (also of damaged streams), page requests with their
// merge rules, font substitution and the script bridges of both classes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/rtti/Filer.h"
#include "report/model/scripting/ppRTTI.h"
#include "report/output/devices/ppDevice.h"
#include "report/output/pages/ppDrawCommand.h"
#include "report/output/pages/ppOutlineDrawCommand.h"
#include "report/output/pages/ppPage.h"
#include "report/output/printers/ppPrinterSetup.h"
#include "tests/TestSupport.h"

namespace {

// A draw command whose dependence and recalculation answer are chosen by the
// test; counts the live instances and the recalculations.
class TPageTestCommand : public TppDrawCommand {
  // Puts the class into the library's class system; the matching FOLIAN_IMPLEMENT_CLASS below
  // names its parent again and adds the property that is streamed.
  FOLIAN_CLASS(TPageTestCommand, TppDrawCommand)

 public:
  // The constructor and the destructor keep the live count between them, so a test can tell a
  // freed command from a leaked one without touching the pointer.
  explicit TPageTestCommand(TComponent* aOwner) : TppDrawCommand(aOwner) { ++live; }
  ~TPageTestCommand() override { --live; }
  // The answer comes from a plain field. The page must hear it when the command joins, which is
  // why AddCommand sets the field before it calls SetPage.
  bool IsDependent() const override { return dependent; }
  // Counts the call even when the answer is false, so a test can tell "asked, nothing changed"
  // from "not asked at all".
  bool Recalculate() override {
    ++recalculated;
    return redraw;
  }
  bool GetDependent() const { return dependent; }
  // Changes the field and nothing else; a page that already holds the command is not told.
  void SetDependent(bool aValue) { dependent = aValue; }
  // The inherited copy runs first and raises EConvertError for a source it cannot take. A source
  // that is a draw command of another class passes it but leaves the two flags here as they are.
  // The recalculation count is not copied, so a copy starts its own count at 0.
  void Assign(const TPersistent* aSource) override {
    TppDrawCommand::Assign(aSource);
    if (auto* t = dynamic_cast<const TPageTestCommand*>(aSource)) {
      dependent = t->dependent;
      redraw = t->redraw;
    }
  }

  // Shared by all the tests in the program. Tests compare it with exact numbers such as 0 or 2, so
  // a test that leaks a command can make a later one fail.
  static inline int live = 0;
  bool dependent = false;
  // What Recalculate returns: true asks the page to have this command redrawn.
  bool redraw = false;
  int recalculated = 0;
};

class TPageDerivedOutlineCommand : public TppOutlineDrawCommand {
  // Adds no behaviour. It exists so that the one-outline rule can be tried with a descendant and
  // not just with TppOutlineDrawCommand itself.
  FOLIAN_CLASS(TPageDerivedOutlineCommand, TppOutlineDrawCommand)

 public:
  explicit TPageDerivedOutlineCommand(TComponent* aOwner) : TppOutlineDrawCommand(aOwner) {}
};

// Records what the page and the commands ask of a device.
class TPageRecordingDevice : public TppDevice {
  FOLIAN_CLASS(TPageRecordingDevice, TppDevice)

 public:
  explicit TPageRecordingDevice(TComponent* aOwner) : TppDevice(aOwner) {}
  // Replaces the inherited rendering altogether: it notes the pointer and reports success, so a
  // test sees which command arrived without any real output.
  bool RenderCommand(TppDrawCommand* aCommand) override {
    rendered.push_back(aCommand);
    return true;
  }
  void RedrawCommand(TppDrawCommand* aCommand) override { redrawn.push_back(aCommand); }

  // Both lists hold plain pointers in the order of the calls and own nothing; an entry is good
  // only as long as its command lives.
  std::vector<TppDrawCommand*> rendered;
  std::vector<TppDrawCommand*> redrawn;
};

}  // namespace

// Publishing the flag is what carries it through a stream. Without this property a dependent
// command would come back with the flag false, and the check for dependent commands after reading
// would fail.
FOLIAN_IMPLEMENT_CLASS(TPageTestCommand, TppDrawCommand, [](TClassBuilder<TPageTestCommand>& b) {
  b.Property("Dependent", &TPageTestCommand::GetDependent, &TPageTestCommand::SetDependent).Default(false);
})
FOLIAN_IMPLEMENT_CLASS(TPageDerivedOutlineCommand, TppOutlineDrawCommand, nullptr)
FOLIAN_IMPLEMENT_CLASS(TPageRecordingDevice, TppDevice, nullptr)

namespace {

// Registers the test classes for the life of the program, as a unit that
// defines them would.
struct TestClassRegistration {
  // Runs during static initialisation, before the first test. The streams name the class of each
  // nested object, and these two are the test's own classes that can appear there; the recording
  // device is not streamed and is left out.
  TestClassRegistration() {
    RegisterClasses({TPageTestCommand::StaticClass(), TPageDerivedOutlineCommand::StaticClass()});
  }
} testClassRegistration;

using PagePtr = TComponentPtr<TppPage>;

// Sets the flags before the command joins, so the page can sort it into the clickable and
// dependent lists at once. The page owns the result: a test that wants it gone calls Free, which
// also takes it off the page, or detaches it first and then frees it.
TPageTestCommand* AddCommand(TppPage* aPage, Integer aLeft, bool aClickable = false, bool aDependent = false) {
  auto* c = new TPageTestCommand(nullptr);
  c->SetLeft(aLeft);
  c->SetClickable(aClickable);
  c->dependent = aDependent;
  c->SetPage(aPage);
  return c;
}

// The property lines of the object that starts at `header` in a text form,
// trimmed, up to its first nested object or its end.
std::vector<std::string> PropertyNames(const std::string& text, const std::string& header) {
  // With a missing header the answer is an empty list, so a comparison with the expected names
  // fails instead of reading another object's lines.
  std::vector<std::string> names;
  size_t pos = text.find(header);
  if (pos == std::string::npos) return names;
  pos = text.find('\n', pos) + 1;
  while (pos < text.size()) {
    const size_t end = text.find('\n', pos);
    std::string line = text.substr(pos, end - pos);
    // For a line of blanks the search finds nothing, the whole line is erased, and it is then
    // passed over because it holds no " = ".
    line.erase(0, line.find_first_not_of(' '));
    // Nested objects follow the properties of the object around them, so the first one ends the
    // search as surely as the object's own "end" does. Otherwise a command's Left would be counted
    // as a property of its page.
    if (line.rfind("object ", 0) == 0 || line == "end") break;
    // Keeps the part before the equals sign: "Left = 5" gives "Left". Lines without one, such as
    // the further lines of a long value, add no name.
    const size_t eq = line.find(" = ");
    if (eq != std::string::npos) names.push_back(line.substr(0, eq));
    pos = end + 1;
  }
  return names;
}

}  // namespace

// ---- draw commands on a page ---------------------------------------------------------------------

TEST(DrawCommand, StartsEmpty) {
  // Uses the base class and not the test command, whose IsDependent and Recalculate are replaced
  // and would say nothing about the inherited answers.
  TComponentPtr<TppDrawCommand> c(new TppDrawCommand(nullptr));
  EXPECT_EQ(c->GetPage(), nullptr);
  EXPECT_EQ(c->GetDataType(), dtString);
  EXPECT_FALSE(c->GetClickable());
  EXPECT_FALSE(c->GetRedrawPage());
  EXPECT_FALSE(c->GetBorder()->GetVisible());
  EXPECT_FALSE(c->IsDependent());
  EXPECT_FALSE(c->Recalculate());
  EXPECT_EQ(c->GetDrawRect(), Rect(0, 0, 0, 0));
}

TEST(DrawCommand, SetPageMovesTheCommandAndThePageOwnsIt) {
  PagePtr a(new TppPage(nullptr)), b(new TppPage(nullptr));
  TComponentPtr<TComponent> owner(new TComponent(nullptr));
  // The command starts with a different owner, so that joining a page has something to undo. If
  // the old owner kept it, both the owner and the page would try to free it.
  auto* c = new TPageTestCommand(owner.get());
  c->SetPage(a.get());
  EXPECT_EQ(c->GetPage(), a.get());
  EXPECT_EQ(c->GetParent(), a.get());
  EXPECT_EQ(c->Owner(), nullptr) << "the former owner gave it up to the page";
  EXPECT_EQ(owner->ComponentCount(), 0);
  // Moving straight to a second page, without detaching first, must take the command off the first
  // one; a command left on both would be freed twice.
  c->SetPage(b.get());
  EXPECT_EQ(a->DrawCommandCount(), 0);
  ASSERT_EQ(b->DrawCommandCount(), 1);
  EXPECT_EQ(b->DrawCommands(0), c);
  // The command has no owner at this point, so its end can only come from the page that holds it
  // as a draw command.
  b.reset();
  EXPECT_EQ(TPageTestCommand::live, 0) << "freeing the page frees its commands";
}

TEST(DrawCommand, ACommandOwnedByThePageLeavesItsComponentList) {
  PagePtr page(new TppPage(nullptr));
  // Here the page is the owner before the command joins it, so the page knows the command in two
  // ways: as a component and as a draw command. Removing it has to undo both, or the page would
  // still free a command that the caller now holds.
  auto* c = new TPageTestCommand(page.get());
  c->SetPage(page.get());
  EXPECT_EQ(c->Owner(), page.get());
  page->RemoveDrawCommand(c);
  EXPECT_EQ(c->Owner(), nullptr);
  EXPECT_EQ(c->GetPage(), nullptr);
  EXPECT_EQ(page->ComponentCount(), 0);
  // Removal hands the command to the caller, so the test frees it itself.
  c->Free();
}

TEST(DrawCommand, FreeingACommandTakesItOffItsPage) {
  PagePtr page(new TppPage(nullptr));
  // Clickable and dependent at once, so this one command stands in all three of the page's lists
  // and its end must clear each of them. The plain command added next shows that the rest of the
  // page stays.
  TPageTestCommand* c = AddCommand(page.get(), 1, true, true);
  AddCommand(page.get(), 2);
  c->Free();
  EXPECT_EQ(page->DrawCommandCount(), 1);
  EXPECT_EQ(page->GetClickableCommandCount(), 0);
  EXPECT_FALSE(page->HasDependentCommands());
}

TEST(DrawCommand, SettingThePageAsParentGoesThroughThePage) {
  PagePtr page(new TppPage(nullptr));
  // Declared after the page and therefore freed before it. As freeing a command takes it off its
  // page, a test that stops early still frees it once.
  TComponentPtr<TPageTestCommand> c(new TPageTestCommand(nullptr));
  c->SetClickable(true);
  // SetParent is the general way to join any parent. It has to do the same bookkeeping as SetPage,
  // or the command would be on the page but missing from the clickable list.
  c->SetParent(page.get());
  EXPECT_EQ(c->GetPage(), page.get());
  EXPECT_EQ(page->GetClickableCommandCount(), 1);
  c->SetParent(nullptr);
  EXPECT_EQ(c->GetPage(), nullptr);
  EXPECT_EQ(page->GetClickableCommandCount(), 0);
}

TEST(DrawCommand, DrawAndClick) {
  TComponentPtr<TPageRecordingDevice> device(new TPageRecordingDevice(nullptr));
  TComponentPtr<TppDrawCommand> c(new TppDrawCommand(nullptr));
  // Draw does no drawing of its own here: it passes the command to the device's RenderCommand,
  // which is what the recording shows.
  c->Draw(device.get());
  ASSERT_EQ(device->rendered.size(), 1u);
  EXPECT_EQ(device->rendered[0], c.get());

  c->Click();  // no handler: nothing
  TObject* clicked = nullptr;
  TComponentPtr<TComponent> printable(new TComponent(nullptr));
  // Two separate things are stored: the handler and the component the click belongs to. The
  // handler gets the command as its sender, while the component is read through GetClickComponent.
  c->SetOnClick(TNotifyEvent([&](TObject* s) { clicked = s; }), printable.get());
  c->Click();
  EXPECT_EQ(clicked, c.get());
  EXPECT_EQ(c->GetClickComponent(), printable.get());
}

TEST(DrawCommand, IsEqualComparesThePosition) {
  struct Case {
    Integer left, top, width, height;
    bool equal;
  } cases[] = {
      {10, 20, 30, 40, true}, {11, 20, 30, 40, false}, {10, 21, 30, 40, false},
      {10, 20, 31, 40, false}, {10, 20, 30, 41, false},
  };
  // The first command stays at 10, 20, 30, 40. Each case but the first differs from it by 1 in a
  // single value, so a comparison that forgot one of the four would fail in exactly one case.
  TComponentPtr<TppDrawCommand> a(new TppDrawCommand(nullptr)), b(new TppDrawCommand(nullptr));
  a->SetLeft(10);
  a->SetTop(20);
  a->SetWidth(30);
  a->SetHeight(40);
  for (const Case& k : cases) {
    b->SetLeft(k.left);
    b->SetTop(k.top);
    b->SetWidth(k.width);
    b->SetHeight(k.height);
    b->SetClickable(!k.equal);  // not compared
    EXPECT_EQ(a->IsEqual(b.get()), k.equal) << k.left << "," << k.top << "," << k.width << "," << k.height;
  }
  // Null counts as unequal and raises nothing, so callers need not check beforehand.
  EXPECT_FALSE(a->IsEqual(nullptr));
}

TEST(DrawCommand, AssignCopiesAllButPagePrintableAreaAndRedrawPage) {
  PagePtr page(new TppPage(nullptr));
  TComponentPtr<TComponent> band(new TComponent(nullptr));
  // The source is a test command while the copy below is a plain TppDrawCommand. Assigning from a
  // descendant must work and copy what the two have in common.
  TppDrawCommand* src = AddCommand(page.get(), 5);
  src->SetBand(band.get());
  src->SetClickable(true);
  src->SetDataType(dtGraphic);
  src->SetDrawRect(Rect(1, 2, 3, 4));
  src->SetExpansionKey("key");
  src->SetHeight(6);
  src->SetTop(7);
  src->SetWidth(8);
  src->SetTag(9);
  src->GetBorder()->SetVisible(true);
  src->GetBorder()->SetWeight(2);
  // These two values differ from their starting values, so that the checks at the end can tell
  // "not copied" from "copied but happened to be the same".
  src->SetPagePrintableArea(Rect(10, 20, 30, 40));
  src->SetRedrawPage(true);
  int clicks = 0;
  src->SetOnClick(TNotifyEvent([&](TObject*) { ++clicks; }), band.get());

  TComponentPtr<TppDrawCommand> copy(new TppDrawCommand(nullptr));
  copy->Assign(src);
  EXPECT_EQ(copy->GetBand(), band.get());
  EXPECT_TRUE(copy->GetClickable());
  EXPECT_EQ(copy->GetDataType(), dtGraphic);
  EXPECT_EQ(copy->GetDrawRect(), Rect(1, 2, 3, 4));
  EXPECT_EQ(copy->GetExpansionKey(), "key");
  EXPECT_TRUE(copy->IsEqual(src));
  EXPECT_EQ(copy->GetTag(), 9);
  EXPECT_TRUE(copy->GetBorder()->GetVisible());
  EXPECT_EQ(copy->GetBorder()->GetWeight(), 2);
  EXPECT_NE(copy->GetBorder(), src->GetBorder()) << "the border is copied by value";
  EXPECT_EQ(copy->GetClickComponent(), band.get());
  // Clicking the copy raises the counter captured by the source's handler, which proves that the
  // handler itself was copied and not just the component stored with it.
  copy->Click();
  EXPECT_EQ(clicks, 1);
  // Not copied.
  EXPECT_EQ(copy->GetPagePrintableArea(), Rect(0, 0, 0, 0));
  EXPECT_FALSE(copy->GetRedrawPage());
  // The source is on a page and the copy is not. Copying must not make a command join a page; that
  // remains a step of its own.
  EXPECT_EQ(copy->GetPage(), nullptr);

  // A component that is not a draw command is refused with an error, and the message names the
  // classes of both sides.
  TComponentPtr<TComponent> other(new TComponent(nullptr));
  EXPECT_EQ(MessageOf<EConvertError>([&] { copy->Assign(other.get()); }),
            "Cannot assign a TComponent to a TppDrawCommand");
}

// ---- the page's lists --------------------------------------------------------------------------------

TEST(PageLists, ClickableListLivesWhileItHoldsCommands) {
  PagePtr page(new TppPage(nullptr));
  EXPECT_EQ(page->GetClickableCommandCount(), 0);
  // With no clickable commands an index gives null, but once there is a list an index beyond its
  // end raises EListError, as the call with index 2 shows. Callers should go by the count and not
  // by the null.
  EXPECT_EQ(page->GetClickableCommand(0), nullptr) << "no list: nil";
  TPageTestCommand* plain = AddCommand(page.get(), 1);
  EXPECT_EQ(page->GetClickableCommandCount(), 0);
  TPageTestCommand* a = AddCommand(page.get(), 2, true);
  TPageTestCommand* b = AddCommand(page.get(), 3, true);
  ASSERT_EQ(page->GetClickableCommandCount(), 2);
  EXPECT_EQ(page->GetClickableCommand(0), a);
  EXPECT_EQ(page->GetClickableCommand(1), b);
  EXPECT_THROW(page->GetClickableCommand(2), EListError);
  // Covers both ways out of the list: the first command is detached and then freed by hand, as the
  // page no longer owns it; the second is freed while still on the page.
  a->SetPage(nullptr);
  a->Free();
  EXPECT_EQ(page->GetClickableCommandCount(), 1);
  b->Free();
  EXPECT_EQ(page->GetClickableCommandCount(), 0);
  EXPECT_EQ(page->GetClickableCommand(0), nullptr) << "the emptied list is gone";
  EXPECT_EQ(page->DrawCommandCount(), 1);
  EXPECT_EQ(page->DrawCommands(0), plain);
}

// A command whose flags change after it joined must still leave the lists,
// or they would keep a freed command.
TEST(PageLists, ACommandLeavesTheListsEvenWhenItsFlagsChanged) {
  PagePtr page(new TppPage(nullptr));
  TPageTestCommand* c = AddCommand(page.get(), 1, true, true);
  ASSERT_EQ(page->GetClickableCommandCount(), 1);
  ASSERT_TRUE(page->HasDependentCommands());
  // The command joined with both flags true. Going by the flags as they are now, the page would
  // skip both lists on removal, so it has to look for the command itself.
  c->SetClickable(false);
  c->dependent = false;
  c->Free();
  EXPECT_EQ(page->GetClickableCommandCount(), 0);
  EXPECT_FALSE(page->HasDependentCommands());
  page->RecalcDependentCommands(nullptr);  // would touch the freed command
}

TEST(PageLists, RecalcDependentCommandsAsksEachAndRedrawsWhatChanged) {
  PagePtr page(new TppPage(nullptr));
  EXPECT_FALSE(page->HasDependentCommands());
  // Three commands for the three outcomes: asked and unchanged, not asked because it is not
  // dependent, and asked and changed.
  TPageTestCommand* same = AddCommand(page.get(), 1, false, true);
  TPageTestCommand* independent = AddCommand(page.get(), 2);
  TPageTestCommand* changed = AddCommand(page.get(), 3, false, true);
  changed->redraw = true;
  EXPECT_TRUE(page->HasDependentCommands());

  // A null device is allowed: the commands are recalculated, but nothing can be redrawn.
  page->RecalcDependentCommands(nullptr);
  EXPECT_EQ(same->recalculated, 1);
  EXPECT_EQ(changed->recalculated, 1);
  EXPECT_EQ(independent->recalculated, 0);

  TComponentPtr<TPageRecordingDevice> device(new TPageRecordingDevice(nullptr));
  page->RecalcDependentCommands(device.get());
  EXPECT_EQ(same->recalculated, 2) << "recalculated whatever the answer";
  // Both dependent commands have now been asked twice, but just the one that answered true reaches
  // the device.
  EXPECT_EQ(device->redrawn, std::vector<TppDrawCommand*>{changed});

  same->Free();
  changed->Free();
  EXPECT_FALSE(page->HasDependentCommands()) << "the emptied list is gone";
}

TEST(PageLists, OnlyOneOutlineCommandPerPage) {
  PagePtr page(new TppPage(nullptr));
  EXPECT_EQ(page->GetOutlineDrawCommand(), nullptr);
  AddCommand(page.get(), 1);
  // A plain command is added first, so the page has to find the outline command by its class and
  // cannot simply take the first entry.
  auto* outline = new TPageDerivedOutlineCommand(nullptr);
  outline->SetPage(page.get());
  EXPECT_EQ(page->GetOutlineDrawCommand(), outline) << "descendants count";

  // Held by the test, since a refused command does not pass to the page and would otherwise leak.
  TComponentPtr<TppOutlineDrawCommand> second(new TppOutlineDrawCommand(nullptr));
  EXPECT_EQ(MessageOf<EOutlineError>([&] { second->SetPage(page.get()); }),
            "TppPage.AddDrawCommand: Cannot add more than one draw outline command per page.");
  // The rule is tried through the page as well as through the command, because either call can
  // start a join. Both give the same message, so the check sits where the two ways meet.
  EXPECT_EQ(MessageOf<EOutlineError>([&] { page->AddDrawCommand(second.get()); }),
            "TppPage.AddDrawCommand: Cannot add more than one draw outline command per page.");
  // The plain command and the first outline command. The refused one has neither a page nor a
  // parent, so the check must come before any of the links are made.
  EXPECT_EQ(page->DrawCommandCount(), 2);
  EXPECT_EQ(second->GetPage(), nullptr);
  EXPECT_EQ(second->GetParent(), nullptr);
  EXPECT_EQ(page->GetOutlineDrawCommand(), outline);

  // Freeing the first outline command makes room: the rule looks at what the page holds now and
  // not at what it once held.
  outline->Free();
  second->SetPage(page.get());
  EXPECT_EQ(page->GetOutlineDrawCommand(), second.get());
  // The page owns the command from here on, so the pointer gives it up and leaves the freeing to
  // the page.
  second.release();
}

// ---- copying, clearing, captions --------------------------------------------------------------------

TEST(Page, AssignCopiesFactsSetupAndCommandsOfTheSameClasses) {
  PagePtr src(new TppPage(nullptr));
  TComponentPtr<TComponent> report(new TComponent(nullptr));
  src->SetAbsolutePageNo(3);
  src->SetAbsolutePageCount(12);
  src->SetCalculation(true);
  src->SetColor(0x00FF00);
  src->SetControlGroupBreakNo(2);
  src->SetDocumentName("Quote");
  src->SetFinal(true);
  src->SetFirstPage(true);
  src->SetLanguageIndex(4);
  src->SetLastPage(true);
  src->SetPassSetting(psTwoPass);
  src->SetPageCount(5);
  src->SetPageNo(6);
  src->SetPrintDateTime(45000.5);
  src->SetReport(report.get());
  src->GetPrinterSetup()->SetCopies(3);
  src->GetPrinterSetup()->SetDocumentName("Setup");
  // The four commands cover what the copy must rebuild, by index: 0 is clickable, 1 dependent, 2 a
  // plain command with a Top of 77, and 3 the outline command. Index 2 is used again after the
  // source is gone.
  TPageTestCommand* clickable = AddCommand(src.get(), 1, true);
  AddCommand(src.get(), 2, false, true);
  auto* plain = new TppDrawCommand(nullptr);
  plain->SetTop(77);
  plain->SetPage(src.get());
  auto* outline = new TppOutlineDrawCommand(nullptr);
  outline->SetPage(src.get());

  PagePtr copy(new TppPage(nullptr));
  // Assign replaces the commands of the target instead of adding to them. With this one kept, the
  // count below would be 5 and not 4.
  AddCommand(copy.get(), 99);  // replaced
  copy->Assign(src.get());
  EXPECT_EQ(copy->GetAbsolutePageNo(), 3);
  EXPECT_EQ(copy->GetAbsolutePageCount(), 12);
  EXPECT_TRUE(copy->GetCalculation());
  EXPECT_EQ(copy->GetColor(), 0x00FF00);
  EXPECT_EQ(copy->GetControlGroupBreakNo(), 2);
  EXPECT_EQ(copy->GetDocumentName(), "Quote");
  EXPECT_TRUE(copy->GetFinal());
  EXPECT_TRUE(copy->GetFirstPage());
  EXPECT_EQ(copy->GetLanguageIndex(), 4);
  EXPECT_TRUE(copy->GetLastPage());
  EXPECT_EQ(copy->GetPassSetting(), psTwoPass);
  EXPECT_EQ(copy->GetPageCount(), 5);
  EXPECT_EQ(copy->GetPageNo(), 6);
  EXPECT_EQ(copy->GetPrintDateTime(), 45000.5);
  // The report is a plain reference shared by both pages, whereas the printer setup is copied into
  // the object that the target already has.
  EXPECT_EQ(copy->GetReport(), report.get());
  EXPECT_EQ(copy->GetPrinterSetup()->GetCopies(), 3);
  EXPECT_EQ(copy->GetPrinterSetup()->GetDocumentName(), "Setup");
  EXPECT_NE(copy->GetPrinterSetup(), src->GetPrinterSetup());

  ASSERT_EQ(copy->DrawCommandCount(), 4);
  for (Integer i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // Each command must be a new object of the same class as its source, not merely a
    // TppDrawCommand; otherwise the overrides of the test class would be lost in the copy.
    EXPECT_NE(copy->DrawCommands(i), src->DrawCommands(i));
    EXPECT_EQ(copy->DrawCommands(i)->ClassType(), src->DrawCommands(i)->ClassType());
    EXPECT_TRUE(copy->DrawCommands(i)->IsEqual(src->DrawCommands(i)));
    EXPECT_EQ(copy->DrawCommands(i)->GetPage(), copy.get());
  }
  // The lists of the copy must point to its own commands. If they pointed to those of the source,
  // they would dangle as soon as the source is freed.
  EXPECT_EQ(copy->GetClickableCommandCount(), 1);
  EXPECT_NE(copy->GetClickableCommand(0), clickable);
  EXPECT_TRUE(copy->HasDependentCommands());
  EXPECT_EQ(copy->GetOutlineDrawCommand(), copy->DrawCommands(3));

  // Traced by the live count: two test commands in the source and one to be replaced make 3; the
  // copy frees that one and creates two, giving 4; freeing the source leaves 2, and freeing the
  // copy leaves 0. The plain and outline commands are of other classes and are not counted.
  src.reset();
  ASSERT_EQ(copy->DrawCommandCount(), 4) << "freeing the source leaves the copy alone";
  EXPECT_EQ(copy->DrawCommands(2)->GetTop(), 77);
  EXPECT_EQ(TPageTestCommand::live, 2);
  copy.reset();
  EXPECT_EQ(TPageTestCommand::live, 0);
}

TEST(Page, AssignRefusesOtherSources) {
  PagePtr page(new TppPage(nullptr));
  TComponentPtr<TppDrawCommand> c(new TppDrawCommand(nullptr));
  EXPECT_EQ(MessageOf<EConvertError>([&] { page->Assign(c.get()); }), "Cannot assign a TppDrawCommand to a TppPage");
  AddCommand(page.get(), 1);
  // Since Assign replaces the commands of the target, it must notice that source and target are
  // the same page before it clears anything, or the page would empty itself.
  page->Assign(page.get());
  EXPECT_EQ(page->DrawCommandCount(), 1) << "assigning a page to itself keeps its commands";
}

TEST(Page, ClearResetsTheNumberingAndKeepsTheRest) {
  PagePtr page(new TppPage(nullptr));
  // Everything is set to a value other than its starting one, the kept facts included, so each
  // check below can tell a reset from a value that was left alone.
  page->SetAbsolutePageNo(3);
  page->SetAbsolutePageCount(12);
  page->SetControlGroupBreakNo(2);
  page->SetLanguageIndex(4);
  page->SetPageNo(6);
  page->SetPageCount(5);
  page->SetCalculation(true);
  page->SetFinal(true);
  page->SetLastPage(true);
  page->SetDocumentName("Quote");
  page->SetFirstPage(true);
  page->SetPassSetting(psTwoPass);
  page->SetPrintDateTime(45000.5);
  page->SetColor(0x0000FF);
  page->GetPrinterSetup()->SetCopies(4);
  // Clickable and dependent, so that clearing has to empty the two side lists along with the
  // commands; an entry left there would point to a freed command.
  AddCommand(page.get(), 1, true, true);

  page->Clear();
  EXPECT_EQ(page->DrawCommandCount(), 0);
  EXPECT_EQ(TPageTestCommand::live, 0);
  EXPECT_EQ(page->GetClickableCommandCount(), 0);
  EXPECT_FALSE(page->HasDependentCommands());
  // The six numbers all return to 0, also the language index and the group break number, which are
  // not page numbers.
  for (Integer v : {page->GetAbsolutePageNo(), page->GetAbsolutePageCount(), page->GetControlGroupBreakNo(),
                    page->GetLanguageIndex(), page->GetPageNo(), page->GetPageCount()})
    EXPECT_EQ(v, 0);
  EXPECT_FALSE(page->GetCalculation());
  EXPECT_FALSE(page->GetFinal());
  EXPECT_FALSE(page->GetLastPage());
  EXPECT_EQ(page->GetDocumentName(), "");
  // Kept.
  EXPECT_TRUE(page->GetFirstPage());
  EXPECT_EQ(page->GetPassSetting(), psTwoPass);
  EXPECT_EQ(page->GetPrintDateTime(), 45000.5);
  EXPECT_EQ(page->GetColor(), 0x0000FF);
  EXPECT_EQ(page->GetPrinterSetup()->GetCopies(), 4);
}

TEST(Page, StartsWhiteWithItsOwnSetup) {
  PagePtr page(new TppPage(nullptr));
  EXPECT_EQ(page->GetColor(), 0xFFFFFF);
  ASSERT_NE(page->GetPrinterSetup(), nullptr);
  EXPECT_EQ(page->GetPrinterSetup()->GetOwnerRelative(), page.get());
  // The page definition belongs to the printer setup and the page merely passes it on, so a change
  // to one is a change to the other.
  EXPECT_EQ(page->GetPageDef(), page->GetPrinterSetup()->GetPageDef());

  // A local object that ends with the test. The page must copy its values, as a kept pointer would
  // dangle.
  TppPrinterSetup other;
  other.SetCopies(7);
  page->SetPrinterSetup(&other);
  EXPECT_EQ(page->GetPrinterSetup()->GetCopies(), 7) << "writing the setup copies it";
  EXPECT_NE(page->GetPrinterSetup(), &other);
  // Null is ignored: the page still has a setup afterwards, with the 7 copies it had before.
  page->SetPrinterSetup(nullptr);
  EXPECT_EQ(page->GetPrinterSetup()->GetCopies(), 7);
}

TEST(Page, Captions) {
  PagePtr page(new TppPage(nullptr));
  page->SetAbsolutePageNo(3);
  page->SetAbsolutePageCount(12);
  // Both captions are built from the absolute numbers, 3 and 12. PageNo and PageCount are not set
  // here, so a caption that used them would not match.
  EXPECT_EQ(page->GetPageNoDesc(), "Page 3 of 12");
  EXPECT_EQ(page->GetPageCaption(), "Page 3");
}

// ---- streaming --------------------------------------------------------------------------------------

TEST(PageStream, WritesThePublishedPropertiesInOrder) {
  PagePtr page(new TppPage(nullptr));
  page->SetName("Page1");
  page->SetAbsolutePageNo(2);
  // This command keeps its starting values, while the next one changes its border, its clickable
  // flag and its data type. Comparing the two shows which properties are left out of a stream at
  // their defaults.
  auto* c = new TppDrawCommand(nullptr);
  c->SetName("Cmd1");
  c->SetPage(page.get());
  auto* bordered = new TppDrawCommand(nullptr);
  bordered->SetName("Cmd2");
  bordered->SetClickable(true);
  bordered->SetDataType(dtGraphic);
  bordered->GetBorder()->SetVisible(true);
  bordered->SetPage(page.get());

  const std::string text = BinaryToText(BinaryOf(page.get()));
  // Nested objects' properties ("PageDef.mmHeight") count once, by their object.
  std::vector<std::string> pageProps;
  // Cuts "PageDef.mmHeight" to "PageDef" and skips a name equal to the one before it. That is
  // enough because the lines of one nested object stand together; the same name turning up again
  // later would be listed twice and fail the comparison.
  for (std::string name : PropertyNames(text, "object Page1: TppPage")) {
    name = name.substr(0, name.find('.'));
    if (pageProps.empty() || pageProps.back() != name) pageProps.push_back(name);
  }
  // Apart from the absolute page number these were left untouched, and they are written all the
  // same. DocumentName and PrintDateTime are not set on this page and do not appear; the next test
  // sets both and finds them again after reading.
  EXPECT_EQ(pageProps, (std::vector<std::string>{"AbsolutePageNo", "AbsolutePageCount", "Calculation", "Color",
                                                 "ControlGroupBreakNo", "FirstPage", "Final", "LanguageIndex",
                                                 "LastPage", "PageDef", "PageNo", "PageCount", "PassSetting",
                                                 "PrinterSetup"}))
      << text;
  // 16777215 is 0xFFFFFF, the white that a new page starts with.
  EXPECT_NE(text.find("Color = 16777215"), std::string::npos) << "the colour is always written\n" << text;

  // Clickable and DataType are at their defaults and are left out, while the four position values
  // are written although the test did not set them.
  EXPECT_EQ(PropertyNames(text, "object Cmd1: TppDrawCommand"),
            (std::vector<std::string>{"Left", "Height", "Top", "Width"}));
  const std::vector<std::string> cmd2 = PropertyNames(text, "object Cmd2: TppDrawCommand");
  // At least one border line and the six others. The assertion has to stop the test here, because
  // front() and the step back of 6 from the end need that many entries.
  ASSERT_GE(cmd2.size(), 7u) << text;
  EXPECT_EQ(cmd2.front().rfind("Border.", 0), 0u) << "a visible border comes first";
  // Compared from the end, so the test does not depend on how many lines the border takes.
  EXPECT_EQ(std::vector<std::string>(cmd2.end() - 6, cmd2.end()),
            (std::vector<std::string>{"Clickable", "DataType", "Left", "Height", "Top", "Width"}));
}

TEST(PageStream, ReadsBackEqualWithItsLists) {
  PagePtr page(new TppPage(nullptr));
  page->SetAbsolutePageNo(3);
  page->SetAbsolutePageCount(12);
  page->SetCalculation(true);
  page->SetColor(0xFFFFFF);
  page->SetDocumentName("Quote");
  page->SetFirstPage(true);
  page->SetLastPage(true);
  page->SetPageNo(1);
  page->SetPageCount(2);
  page->SetPassSetting(psTwoPass);
  // A quarter of a day has an exact binary form, as has the border weight of 1.5, so both can be
  // compared for equality after reading without a tolerance.
  page->SetPrintDateTime(45000.25);
  page->GetPrinterSetup()->SetCopies(2);
  page->GetPrinterSetup()->SetDocumentName("Doc");
  // The three commands differ in kind: clickable with a border, dependent, and a plain one of the
  // base class with another data type. After reading, each must be back at its place with its own
  // class.
  TPageTestCommand* a = AddCommand(page.get(), 100, true);
  a->SetTop(200);
  a->SetWidth(300);
  a->SetHeight(400);
  a->GetBorder()->SetVisible(true);
  a->GetBorder()->SetWeight(1.5f);
  AddCommand(page.get(), 500, false, true);
  auto* plain = new TppDrawCommand(nullptr);
  plain->SetDataType(dtGraphic);
  plain->SetPage(page.get());

  PagePtr back(new TppPage(nullptr));
  // Goes through the binary form into a fresh page, so whatever is found below was carried by the
  // stream.
  ReadBinary(BinaryOf(page.get()), back.get());
  EXPECT_EQ(back->GetAbsolutePageNo(), 3);
  EXPECT_EQ(back->GetAbsolutePageCount(), 12);
  EXPECT_TRUE(back->GetCalculation());
  EXPECT_EQ(back->GetColor(), 0xFFFFFF);
  EXPECT_EQ(back->GetDocumentName(), "Quote");
  EXPECT_TRUE(back->GetFirstPage());
  EXPECT_TRUE(back->GetLastPage());
  EXPECT_EQ(back->GetPageNo(), 1);
  EXPECT_EQ(back->GetPageCount(), 2);
  EXPECT_EQ(back->GetPassSetting(), psTwoPass);
  EXPECT_EQ(back->GetPrintDateTime(), 45000.25);
  EXPECT_EQ(back->GetPrinterSetup()->GetCopies(), 2);
  EXPECT_EQ(back->GetPrinterSetup()->GetDocumentName(), "Doc");
  ASSERT_EQ(back->DrawCommandCount(), 3);
  for (Integer i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // The class must survive as well: the reader has to create the test class for the first two
    // entries and the base class for the third.
    EXPECT_EQ(back->DrawCommands(i)->ClassType(), page->DrawCommands(i)->ClassType());
    EXPECT_TRUE(back->DrawCommands(i)->IsEqual(page->DrawCommands(i)));
    EXPECT_EQ(back->DrawCommands(i)->GetPage(), back.get());
    EXPECT_EQ(back->DrawCommands(i)->GetClickable(), page->DrawCommands(i)->GetClickable());
    EXPECT_EQ(back->DrawCommands(i)->GetDataType(), page->DrawCommands(i)->GetDataType());
  }
  EXPECT_TRUE(back->DrawCommands(0)->GetBorder()->GetVisible());
  EXPECT_EQ(back->DrawCommands(0)->GetBorder()->GetWeight(), 1.5f);
  // The lists know the commands although their flags arrived after they joined.
  ASSERT_EQ(back->GetClickableCommandCount(), 1);
  EXPECT_EQ(back->GetClickableCommand(0), back->DrawCommands(0));
  // This flag is the test class's own published property. It reaches the command by way of
  // SetDependent, which tells the page nothing, so the page has to catch up by itself once reading
  // is done.
  EXPECT_TRUE(back->HasDependentCommands());
}

TEST(PageStream, DamagedStreamsRaiseReadErrors) {
  PagePtr page(new TppPage(nullptr));
  page->SetAbsolutePageNo(3);
  AddCommand(page.get(), 1, true, true);
  AddCommand(page.get(), 2);
  const std::string binary = BinaryOf(page.get());
  // The two commands of the source page, which stays alive throughout. Anything above this number
  // after a failed read was created by the reader and left behind.
  const int before = TPageTestCommand::live;
  // Cuts near the start, inside the stream and just before its end. Even a single missing byte
  // must raise an error and not pass for a complete page.
  for (size_t cut : {size_t{4}, size_t{10}, binary.size() / 3, binary.size() / 2, binary.size() - 5,
                     binary.size() - 1}) {
    SCOPED_TRACE(cut);
    PagePtr back(new TppPage(nullptr));
    EXPECT_THROW(ReadBinary(binary.substr(0, cut), back.get()), EReadError);
    // Checked while the target page still exists, so the page itself must no longer hold a command
    // from the failed read; its later destruction cannot hide one.
    EXPECT_EQ(TPageTestCommand::live, before) << "nothing half-read stays";
    EXPECT_EQ(back->GetClickableCommandCount(), 0);
  }
  // A property of the wrong kind.
  PagePtr back(new TppPage(nullptr));
  // A string where a whole number belongs, and then a fraction for the colour: both are reported
  // as read errors like a cut stream, so a caller has one kind of error to handle. The second read
  // uses the same page after the first has failed.
  EXPECT_THROW(ReadBinary(TextToBinary("object P: TppPage\n  AbsolutePageNo = 'x'\nend\n"), back.get()), EReadError);
  EXPECT_THROW(ReadBinary(TextToBinary("object P: TppPage\n  Color = 1.5\nend\n"), back.get()), EReadError);
}

TEST(PageStream, ASecondOutlineCommandInAStreamIsRefused) {
  const std::string text =
      "object P: TppPage\n"
      "  object O1: TppOutlineDrawCommand\n  end\n"
      "  object O2: TppOutlineDrawCommand\n  end\n"
      "end\n";
  PagePtr back(new TppPage(nullptr));
  // The rule of the page holds while reading too, and its own error comes through instead of a
  // general read error.
  EXPECT_THROW(ReadBinary(TextToBinary(text), back.get()), EOutlineError);
  // The first outline command may have joined before the second was refused, so one command or
  // none is accepted, but not two.
  EXPECT_LE(back->DrawCommandCount(), 1);
}

// Devices, copies and archives walk a page's children as draw commands: a
// stream that nests anything else in a page is refused, and so is adding it.
TEST(PageStream, OnlyDrawCommandsJoinAPage) {
  const std::string text =
      "object P: TppPage\n"
      "  object C: TppDrawCommand\n  end\n"
      "  object Q: TppPage\n  end\n"
      "end\n";
  PagePtr back(new TppPage(nullptr));
  // The stream starts with a command that may join, so the refusal of the nested page comes in the
  // middle of reading.
  EXPECT_EQ(MessageOf<EFolianError>([&] { ReadBinary(TextToBinary(text), back.get()); }),
            "Cannot add a TppPage to a page: a page holds draw commands only.");
  for (Integer i = 0; i < back->DrawCommandCount(); ++i) EXPECT_NE(back->DrawCommands(i), nullptr);

  PagePtr page(new TppPage(nullptr)), other(new TppPage(nullptr));
  // Both ways to add a child are tried, since each could get round the check by itself. The
  // refused page must not be left with a parent that does not list it.
  EXPECT_THROW(page->AddChild(other.get()), EFolianError);
  EXPECT_THROW(page->InsertChild(0, other.get()), EFolianError);
  EXPECT_EQ(page->DrawCommandCount(), 0);
  EXPECT_EQ(other->GetParent(), nullptr);
}

// ---- page requests -----------------------------------------------------------------------------------

namespace {

// The lines of a list as "2,4" and back.
std::string Joined(const TStrings* aList) {
  std::string s;
  // The comma goes before each line but the first: "2" and "4" give "2,4", one line gives no
  // comma, and an empty list gives an empty string.
  for (Integer i = 0; i < aList->GetCount(); ++i) s += (i ? "," : "") + aList->Get(i);
  return s;
}

void SetLines(TStrings* aList, const std::string& aJoined) {
  aList->Clear();
  size_t start = 0;
  while (start < aJoined.size()) {
    // With no further comma the search result is lowered to the length, which takes the last piece
    // and ends the loop. For "2,4" the pieces start at 0 and 2; the next start is 4, beyond the
    // length of 3. An empty string never enters the loop and leaves the list empty.
    const size_t comma = std::min(aJoined.find(',', start), aJoined.size());
    aList->Add(aJoined.substr(start, comma - start));
    start = comma + 1;
  }
}

// The facts of a page that the request tests vary. The tables fill them by position, so the order
// of the fields matters: {5, 5, false, true} is page 5 of 5, not the first but the last.
struct PageFacts {
  Integer absNo;
  Integer absCount;
  bool first;
  bool last;
};

// The number and the first and last flags are set independently; nothing here makes them agree, so
// a table can also describe a page with both flags set.
PagePtr MakePage(const PageFacts& f) {
  PagePtr p(new TppPage(nullptr));
  p->SetAbsolutePageNo(f.absNo);
  p->SetAbsolutePageCount(f.absCount);
  p->SetFirstPage(f.first);
  p->SetLastPage(f.last);
  return p;
}

}  // namespace

TEST(PageRequest, StartsAtAllPagesAndResets) {
  TppPageRequest r;
  EXPECT_EQ(r.GetPageSetting(), psAll);
  EXPECT_EQ(r.GetPageRange(), prAll);
  EXPECT_EQ(r.GetPageRequested(), 1);
  EXPECT_EQ(r.GetPageList()->GetCount(), 0);
  r.SetPageSetting(psPageList);
  r.SetPageRange(prOddPages);
  r.SetPageRequested(5);
  r.GetPageList()->Add("5");
  // Four changed values are copied, the list by its lines. Each request then goes its own way: the
  // reset below is done on the first one.
  TppPageRequest copy;
  copy.Assign(&r);
  EXPECT_EQ(copy.GetPageSetting(), psPageList);
  EXPECT_EQ(copy.GetPageRange(), prOddPages);
  EXPECT_EQ(copy.GetPageRequested(), 5);
  EXPECT_EQ(Joined(copy.GetPageList()), "5");
  // Unlike pages and draw commands, a request raises no error for a source of another class; it
  // stays as it was.
  TppPrinterSetup other;
  copy.Assign(&other);  // ignored
  EXPECT_EQ(copy.GetPageSetting(), psPageList);
  r.Reset();
  EXPECT_EQ(r.GetPageSetting(), psAll);
  EXPECT_EQ(r.GetPageRange(), prAll);
  EXPECT_EQ(r.GetPageRequested(), 1);
  EXPECT_EQ(r.GetPageList()->GetCount(), 0);
}

TEST(PageRequest, IsRequestedAndIsLastRequested) {
  // The fields are the request first, then the page, then the two answers. The number in
  // "requested" matters just for the single-page setting, and "list" just for the page list.
  struct Case {
    const char* what;
    TppPageSettingType setting;
    TppPageRangeType range;
    Integer requested;
    const char* list;
    PageFacts page;
    bool isRequested;
    bool isLast;
  } cases[] = {
      {"all, middle", psAll, prAll, 1, "", {2, 5, false, false}, true, false},
      {"all, last", psAll, prAll, 1, "", {5, 5, false, true}, true, true},
      {"all, even pages, 3", psAll, prEvenPages, 1, "", {3, 5, false, false}, false, false},
      {"all, even pages, 4", psAll, prEvenPages, 1, "", {4, 5, false, false}, true, false},
      {"all, odd pages, 3", psAll, prOddPages, 1, "", {3, 5, false, false}, true, false},
      {"all, odd pages, 4", psAll, prOddPages, 1, "", {4, 5, false, false}, false, false},
      {"list, listed", psPageList, prAll, 1, "2,4", {2, 5, false, false}, true, false},
      {"list, listed last", psPageList, prAll, 1, "2,4", {4, 5, false, false}, true, true},
      {"list, not listed", psPageList, prAll, 1, "2,4", {3, 5, false, false}, false, false},
      {"single, hit", psSinglePage, prAll, 3, "", {3, 5, false, false}, true, true},
      {"single, miss", psSinglePage, prAll, 3, "", {2, 5, false, false}, false, false},
      {"first, first", psFirstPage, prAll, 1, "", {1, 5, true, false}, true, true},
      {"first, other", psFirstPage, prAll, 1, "", {2, 5, false, false}, false, false},
      {"last, last", psLastPage, prAll, 1, "", {5, 5, false, true}, true, true},
      {"last, other", psLastPage, prAll, 1, "", {4, 5, false, false}, false, false},
      {"range", psPageRange, prAll, 1, "", {1, 5, true, true}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TppPageRequest r;
    r.SetPageSetting(c.setting);
    // The odd or even choice narrows the setting: with all pages and even pages chosen, page 3 is
    // refused and page 4 accepted.
    r.SetPageRange(c.range);
    r.SetPageRequested(c.requested);
    SetLines(r.GetPageList(), c.list);
    PagePtr page = MakePage(c.page);
    // With the list 2,4 page 2 is requested but is not the last one, while page 4 is both. A
    // single page and the first page are the last requested page as soon as they match. The page
    // range setting refuses even a page with both flags set.
    EXPECT_EQ(r.IsRequested(page.get()), c.isRequested);
    EXPECT_EQ(r.IsLastRequested(page.get()), c.isLast);
  }
}

TEST(PageRequest, ASinglePageBeyondTheRunIsLoweredToItsLastPage) {
  TppPageRequest r;
  r.SetPageSetting(psSinglePage);
  // Page 7 of a run of 5. Page 4 does not match and leaves the request at 7; page 5 is the last,
  // so the request is lowered to 5 and matches.
  r.SetPageRequested(7);
  PagePtr four = MakePage({4, 5, false, false});
  EXPECT_FALSE(r.IsRequested(four.get()));
  EXPECT_EQ(r.GetPageRequested(), 7);
  PagePtr five = MakePage({5, 5, false, true});
  // Asking can change the request: the lowered number stays in it. So the order of the calls
  // matters, and the question about the last requested page that follows already works with 5.
  EXPECT_TRUE(r.IsRequested(five.get()));
  EXPECT_EQ(r.GetPageRequested(), 5);
  EXPECT_TRUE(r.IsLastRequested(five.get()));

  // A request below 1 stands for the first page.
  r.SetPageRequested(0);
  PagePtr one = MakePage({1, 5, true, false});
  EXPECT_TRUE(r.IsRequested(one.get()));
  EXPECT_EQ(r.GetPageRequested(), 1);
  // Without a page there is nothing to match, and the answer is false instead of an error.
  EXPECT_FALSE(r.IsRequested(nullptr));
}

TEST(PageRequest, Merge) {
  // One side of a merge. The number counts for a single page and the list for a page list, so the
  // other one holds a filler such as 1 or an empty string.
  struct Req {
    TppPageSettingType setting;
    Integer requested;
    const char* list;
  };
  // "setting" and "list" are what the first request must hold after taking in the second.
  struct Case {
    const char* what;
    Req self, other;
    TppPageSettingType setting;
    const char* list;
  } cases[] = {
      {"single 2 + single 4", {psSinglePage, 2, ""}, {psSinglePage, 4, ""}, psPageList, "2,4"},
      {"single 2 + single 2", {psSinglePage, 2, ""}, {psSinglePage, 2, ""}, psSinglePage, ""},
      {"list + the same page", {psPageList, 1, "2,4"}, {psSinglePage, 4, ""}, psPageList, "2,4"},
      {"list + a new page", {psPageList, 1, "2,4"}, {psSinglePage, 6, ""}, psPageList, "2,4,6"},
      {"single + all", {psSinglePage, 2, ""}, {psAll, 1, ""}, psAll, ""},
      {"single + list widens", {psSinglePage, 2, ""}, {psPageList, 1, "3"}, psAll, ""},
      {"list + list widens", {psPageList, 1, "2"}, {psPageList, 1, "3"}, psAll, "2"},
      {"single + last", {psSinglePage, 2, ""}, {psLastPage, 1, ""}, psAll, ""},
      {"first + single 3", {psFirstPage, 1, ""}, {psSinglePage, 3, ""}, psPageList, "1,3"},
      {"first + single 1", {psFirstPage, 1, ""}, {psSinglePage, 1, ""}, psFirstPage, ""},
      {"first + first", {psFirstPage, 1, ""}, {psFirstPage, 1, ""}, psFirstPage, ""},
      {"single 2 + first", {psSinglePage, 2, ""}, {psFirstPage, 1, ""}, psPageList, "2,1"},
      {"all + single", {psAll, 1, ""}, {psSinglePage, 4, ""}, psAll, ""},
      {"last + single", {psLastPage, 1, ""}, {psSinglePage, 4, ""}, psLastPage, ""},
      {"range + first", {psPageRange, 1, ""}, {psFirstPage, 1, ""}, psPageRange, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TppPageRequest self, other;
    self.SetPageSetting(c.self.setting);
    self.SetPageRequested(c.self.requested);
    SetLines(self.GetPageList(), c.self.list);
    other.SetPageSetting(c.other.setting);
    other.SetPageRequested(c.other.requested);
    SetLines(other.GetPageList(), c.other.list);
    // Pages that can be named are collected: single 2 with single 4 gives the list 2,4, and the
    // first page counts as page 1, so first with single 3 gives 1,3. New pages go to the end
    // unsorted, as in 2,1. A single page or a list merged with something that is neither a single
    // page nor the first page widens to all pages.
    self.Merge(&other);
    EXPECT_EQ(self.GetPageSetting(), c.setting);
    // The list is checked even where the setting no longer uses it: two lists widen to all pages,
    // and the first one keeps its line "2" unchanged.
    EXPECT_EQ(Joined(self.GetPageList()), c.list);
  }
}

TEST(PageRequest, MergingTheSamePageTwiceAddsNothing) {
  TppPageRequest self, four;
  self.SetPageSetting(psSinglePage);
  self.SetPageRequested(2);
  four.SetPageSetting(psSinglePage);
  four.SetPageRequested(4);
  // The first merge turns the single page into the list 2,4. The second finds 4 already in it and
  // adds nothing, so repeated merging cannot make a page appear twice.
  self.Merge(&four);
  self.Merge(&four);
  EXPECT_EQ(self.GetPageSetting(), psPageList);
  EXPECT_EQ(Joined(self.GetPageList()), "2,4");
  // Null is ignored and leaves the request as it is.
  self.Merge(nullptr);
  EXPECT_EQ(Joined(self.GetPageList()), "2,4");
}

// ---- font substitution ------------------------------------------------------------------------------

TEST(DeviceSubstitutions, SubstituteFontName) {
  const std::pair<const char*, const char*> cases[] = {
      {"Courier", "Courier New"}, {"MS Serif", "Courier New"}, {"Fixedsys", "Arial"},
      {"Modern", "Arial"},        {"MS Sans Serif", "Arial"},  {"Small Fonts", "Arial"},
      {"System", "Arial"},        {"Terminal", "Arial"},       {"courier", "courier"},
      {"Arial", "Arial"},         {"Courier New", "Courier New"}, {"", ""},
  };
  // The match is exact and sensitive to case: "Courier" is replaced, "courier" is not. A name
  // without a substitute comes back unchanged, and so does an empty one.
  for (const auto& [from, to] : cases) EXPECT_EQ(TppDeviceSubstitutions::SubstituteFontName(from), to) << from;
}

// ---- script bridges -----------------------------------------------------------------------------------

TEST(PageBridge, DescribesItsMembers) {
  const TraRTTI* w = TraRTTIClassRegistry::FindRTTIClass(TppPage::StaticClass());
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->ClassName(), "TraTppPageRTTI");
  TStringList names;
  // The list includes inherited members: Tag and Owner are looked for next to the page's own
  // three.
  w->ListMemberNames(TppPage::StaticClass(), &names);
  for (const char* n : {"DrawCommandCount", "DrawCommands", "RemoveDrawCommand", "Tag", "Owner"})
    EXPECT_GE(names.IndexOf(n), 0) << n;

  TraMemberDescriptor d;
  // The name is given in lower case on purpose: scripts may write a member in any case, and the
  // lookup must still find it.
  ASSERT_TRUE(w->DescribeMember(TppPage::StaticClass(), "drawcommandcount", d));
  EXPECT_EQ(d.DataType, rkInteger);
  EXPECT_TRUE(d.ReadOnly);
  ASSERT_TRUE(w->DescribeMember(TppPage::StaticClass(), "DrawCommands", d));
  EXPECT_TRUE(d.IsArrayProperty);
  // Stops the test before the parameter list is used, since a null pointer would crash the whole
  // program instead of failing one test.
  ASSERT_NE(d.Params, nullptr);
  // An array property is described like a function: the index is the first parameter and the
  // result takes a place of its own as the last.
  ASSERT_EQ(d.Params->GetCount(), 2);
  EXPECT_EQ(d.Params->GetParamDescriptor(0).Name, "Index");
  EXPECT_EQ(d.Params->GetParamDescriptor(1).Name, "Result");
  EXPECT_EQ(d.ClassType, TppDrawCommand::StaticClass());
  ASSERT_TRUE(w->DescribeMember(TppPage::StaticClass(), "RemoveDrawCommand", d));
  ASSERT_NE(d.Params, nullptr);
  ASSERT_EQ(d.Params->GetCount(), 1);
  EXPECT_EQ(d.Params->GetParamDescriptor(0).Name, "aDrawCommand");
}

TEST(PageBridge, ReadsCountsAndReachesCommands) {
  const TraRTTI* w = TraRTTIClassRegistry::FindRTTIClass(TppPage::StaticClass());
  ASSERT_NE(w, nullptr);
  PagePtr page(new TppPage(nullptr));
  AddCommand(page.get(), 1);
  TPageTestCommand* second = AddCommand(page.get(), 2);

  TraValue v;
  ASSERT_TRUE(w->ReadPropertyValue(page.get(), "DrawCommandCount", v));
  // The value holds one of several types, and std::get throws unless it is exactly an Integer, so
  // this checks the type as well as the number.
  EXPECT_EQ(std::get<Integer>(v), 2);

  auto params = w->CreateParamList("DrawCommands");
  Integer index = 1;
  TppDrawCommand* result = nullptr;
  // The list stores addresses, not values: the call reads the index and writes the result through
  // them. The bound variables must therefore outlive the call.
  params->BindParam(0, &index);
  params->BindParam(1, &result);
  ASSERT_TRUE(w->InvokeMethod(page.get(), "DrawCommands", params.get()));
  EXPECT_EQ(result, second);
  // Changing the variable is enough for the next call to see it, with no new binding. Index 2 is
  // one past the end of the two commands, and the page's own error comes out of the bridge.
  index = 2;
  EXPECT_THROW(w->InvokeMethod(page.get(), "DrawCommands", params.get()), EListError);

  auto remove = w->CreateParamList("RemoveDrawCommand");
  TppDrawCommand* which = second;
  remove->BindParam(0, &which);
  ASSERT_TRUE(w->InvokeMethod(page.get(), "RemoveDrawCommand", remove.get()));
  EXPECT_EQ(page->DrawCommandCount(), 1);
  EXPECT_EQ(second->GetPage(), nullptr);
  // Removal through the bridge hands over the command as the direct call does, so the test has to
  // free it.
  second->Free();
}

TEST(DrawCommandBridge, PageClickableAndRedrawPage) {
  // Looked up for the test class, which has no bridge of its own; the search climbs to the nearest
  // ancestor that has one, as the name below shows.
  const TraRTTI* w = TraRTTIClassRegistry::FindRTTIClass(TPageTestCommand::StaticClass());
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->ClassName(), "TraTppDrawCommandRTTI");
  TStringList names;
  w->ListMemberNames(TppDrawCommand::StaticClass(), &names);
  for (const char* n : {"Clickable", "Page", "RedrawPage", "Parent", "ChildCount"})
    EXPECT_GE(names.IndexOf(n), 0) << n;
  struct Described {
    const char* name;
    TraRTTIKind kind;
    bool readOnly;
  } table[] = {{"Clickable", rkBoolean, true}, {"Page", rkObject, false}, {"RedrawPage", rkBoolean, false}};
  for (const Described& e : table) {
    TraMemberDescriptor d;
    ASSERT_TRUE(w->DescribeMember(TppDrawCommand::StaticClass(), e.name, d)) << e.name;
    EXPECT_EQ(d.DataType, e.kind) << e.name;
    EXPECT_EQ(d.ReadOnly, e.readOnly) << e.name;
  }

  PagePtr page(new TppPage(nullptr));
  TComponentPtr<TPageTestCommand> c(new TPageTestCommand(nullptr));
  c->SetClickable(true);
  // Objects travel in a value as TObject pointers, hence the cast. The write must go through the
  // normal way of joining a page, which the clickable count confirms.
  ASSERT_TRUE(w->WritePropertyValue(c.get(), "Page", TraValue(static_cast<TObject*>(page.get()))));
  EXPECT_EQ(c->GetPage(), page.get());
  EXPECT_EQ(page->GetClickableCommandCount(), 1);
  TraValue v;
  ASSERT_TRUE(w->ReadPropertyValue(c.get(), "Page", v));
  EXPECT_EQ(std::get<TObject*>(v), page.get());
  ASSERT_TRUE(w->ReadPropertyValue(c.get(), "Clickable", v));
  EXPECT_TRUE(std::get<bool>(v));
  // Writing a read-only member answers false and raises nothing, and the flag keeps its value.
  EXPECT_FALSE(w->WritePropertyValue(c.get(), "Clickable", TraValue(false)));
  EXPECT_TRUE(c->GetClickable());
  ASSERT_TRUE(w->WritePropertyValue(c.get(), "RedrawPage", TraValue(true)));
  EXPECT_TRUE(c->GetRedrawPage());
  ASSERT_TRUE(w->ReadPropertyValue(c.get(), "RedrawPage", v));
  EXPECT_TRUE(std::get<bool>(v));
  // A draw command is an object but not a page. The bridge checks the class before it hands the
  // pointer on, as the value itself knows it just as a TObject.
  EXPECT_THROW(w->WritePropertyValue(c.get(), "Page", TraValue(static_cast<TObject*>(c.get()))), ERTTIError);
  // Null is a valid value here and takes the command off its page, which leaves it to the test's
  // own pointer to free.
  ASSERT_TRUE(w->WritePropertyValue(c.get(), "Page", TraValue(static_cast<TObject*>(nullptr))));
  EXPECT_EQ(c->GetPage(), nullptr);
  EXPECT_EQ(page->GetClickableCommandCount(), 0);
}
