// The report toolbars: the saved theme restored by the first toolbar and
// saved on every switch (also when the settings cannot be read or written),
// the toolbar's defaults, one-call items, submenus and toolbar positions.
#include "report/preview/toolbars/ppToolbarVexa.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/gui/Forms.h"
#include "report/preview/toolbars/ppIniStorage.h"
#include "report/preview/toolbars/ppToolResources.h"
#include "tests/report/preview/toolbars/SettingsTestSupport.h"
#include "toolbar/themes/ppVexaNexus.h"

namespace fs = std::filesystem;

namespace {

class ToolbarVexaTest : public settingstest::ConfigFolderTest {
 protected:
  // The base fixture goes first so that the settings path is already the temporary one. The theme
  // and its loaded flag outlive a test, so both are reset here; with the flag clear, the next
  // toolbar made reads the settings.
  void SetUp() override {
    ConfigFolderTest::SetUp();
    ppVexaStartup();
    ppSetCurrentTheme("Office2003");
    TppThemeManager::SetThemeLoaded(false);
    form.reset(new TForm(nullptr));
    form->SetName("Form");
  }
  // The form goes first, with the toolbars it owns, and the temporary folder last, so the theme
  // reset still runs against this test's settings.
  void TearDown() override {
    form.reset();
    ppSetCurrentTheme("Office2003");
    TppThemeManager::SetThemeLoaded(false);
    ConfigFolderTest::TearDown();
  }
  // The form owns the toolbar, so a test need not free it. Tests that keep several toolbars alive
  // give each its own name.
  TppToolbar* NewToolbar(const std::string& name = "Main") {
    auto* tb = new TppToolbar(form.get());
    tb->SetName(name);
    return tb;
  }
  // Replaces the whole file and ends it with a single line break. The settings storage adds a
  // blank line after a section when it saves, so a file ending in two line breaks has been
  // rewritten and one ending in a single break has not.
  void StoreTheme(const std::string& name) { Write(SettingsFile(), "[ThemeInfo]\nThemeName=" + name + "\n"); }

  TComponentPtr<TForm> form;
};

TEST_F(ToolbarVexaTest, TheFirstToolbarRestoresTheSavedThemeAndLaterOnesDoNotReadAgain) {
  StoreTheme("Whidbey");
  NewToolbar("One");
  EXPECT_TRUE(TppThemeManager::GetThemeLoaded());
  EXPECT_EQ(ppGetCurrentThemeName(), "Whidbey");
  EXPECT_EQ(Read(SettingsFile()), "[ThemeInfo]\nThemeName=Whidbey\n\n") << "the same name, written back";

  StoreTheme("Aluminum");
  NewToolbar("Two");
  EXPECT_EQ(ppGetCurrentThemeName(), "Whidbey");
}

// What the first toolbar finds in the settings, what theme it leaves and what
// the file holds afterwards.
TEST_F(ToolbarVexaTest, TheStoredNameDecidesTheThemeAndWhatIsWrittenBack) {
  struct Case {
    const char* stored;  // nullptr: no file
    const char* theme;
    const char* file;    // nullptr: no file
  };
  // An empty name, or the name already in force, leaves the file untouched (one line break at the
  // end). Names match without regard to case and are written back as registered: "aluminum"
  // becomes "Aluminum". An unknown name keeps Office2003 and is overwritten with it.
  const Case cases[] = {
      {nullptr, "Office2003", nullptr},
      {"", "Office2003", "[ThemeInfo]\nThemeName=\n"},
      {"Office2003", "Office2003", "[ThemeInfo]\nThemeName=Office2003\n"},
      {"OfficeXP", "OfficeXP", "[ThemeInfo]\nThemeName=OfficeXP\n\n"},
      {"aluminum", "Aluminum", "[ThemeInfo]\nThemeName=Aluminum\n\n"},
      {"Nonesuch", "Office2003", "[ThemeInfo]\nThemeName=Office2003\n\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "(no file)");
    // Each round starts from the same state, as the previous row may have left a file, another
    // theme and the loaded flag set. Removing a file that does not exist is no error.
    fs::remove(SettingsFile());
    ppSetCurrentTheme("Office2003");
    TppThemeManager::SetThemeLoaded(false);
    if (c.stored) StoreTheme(c.stored);
    NewToolbar("T")->Free();
    EXPECT_EQ(ppGetCurrentThemeName(), c.theme);
    if (c.file) EXPECT_EQ(Read(SettingsFile()), c.file);
    else EXPECT_FALSE(fs::exists(SettingsFile()));
  }
}

TEST_F(ToolbarVexaTest, EverySwitchIsSavedAndTheSameNameIsNotWrittenAgain) {
  TppThemeManager::SetTheme("Whidbey");
  EXPECT_EQ(TppThemeManager::GetThemeName(), "Whidbey");
  EXPECT_EQ(ppCreateIniStorage()->ReadString("ThemeInfo", "ThemeName", ""), "Whidbey");
  // With the file gone, a second save of the same name would show by creating it again.
  fs::remove(SettingsFile());
  TppThemeManager::SetTheme("Whidbey");
  EXPECT_FALSE(fs::exists(SettingsFile()));
}

// Settings that cannot be written or read never stop a switch or a toolbar.
TEST_F(ToolbarVexaTest, SettingsThatCannotBeWrittenOrReadLeaveTheProgramRunning) {
  // A plain file stands where a parent folder is needed, so the configuration folder cannot be
  // created, whatever rights the test runs with.
  Write(Folder() + "/file", "x");
  SetConfigHome(Folder() + "/file/config");
  EXPECT_FALSE(TppThemeManager::SaveTheme());
  EXPECT_NO_THROW(TppThemeManager::SetTheme("OfficeXP"));
  EXPECT_EQ(ppGetCurrentThemeName(), "OfficeXP");
  EXPECT_NO_THROW(NewToolbar());

  SetConfigHome(Folder() + "/config");
  // Now a folder stands at the settings file's own path. The file inside keeps it from being
  // empty, and its unchanged text at the end shows that the failed save did not clear it away.
  fs::create_directories(SettingsFile());
  Write(SettingsFile() + "/keep", "k");
  TppThemeManager::SetThemeLoaded(false);
  EXPECT_NO_THROW(NewToolbar("Other"));
  EXPECT_EQ(ppGetCurrentThemeName(), "OfficeXP");
  EXPECT_FALSE(TppThemeManager::SaveTheme());
  EXPECT_EQ(Read(SettingsFile() + "/keep"), "k");
}

// A saved theme that cannot be made (the theme layer falls back to
// "Default" and raises) still lets the toolbar be made, and the saved choice
// stays for the next run.
TEST_F(ToolbarVexaTest, ASavedThemeThatCannotBeMadeLeavesTheToolbarWorking) {
  const std::string broken = "UnbuildableForToolbarTest";
  // The theme registry outlasts the test, so a repeated run in one process finds the name already
  // registered.
  if (!ppIsThemeRegistered(broken))
    ppRegisterTheme(broken, [](const std::string&) -> TppVexaTheme* { throw Exception("out of resources"); });
  StoreTheme(broken);
  EXPECT_NO_THROW(NewToolbar());
  EXPECT_EQ(ppGetCurrentThemeName(), "Default");
  // The single line break at the end shows that the fallback to "Default" was not saved over the
  // stored choice.
  EXPECT_EQ(Read(SettingsFile()), "[ThemeInfo]\nThemeName=" + broken + "\n");
  EXPECT_NO_THROW(TppThemeManager::SetTheme(broken));
  EXPECT_EQ(ppGetCurrentThemeName(), "Default");
}

// Binary junk in the settings file: the theme in force stays, the junk name
// is replaced by the current one and every other byte is kept.
TEST_F(ToolbarVexaTest, JunkInTheSettingsFileKeepsTheThemeAndLosesNothing) {
  // The length is given because the text holds zero bytes, at which a plain C string would end; 9
  // takes in the literal's closing zero as well.
  const std::string junk("\x01\xFF\x00\xC3(\x7F=\x00", 9);
  Write(SettingsFile(), junk + "\n[ThemeInfo]\nThemeName=" + junk + "\n[" + junk + "]\n" + junk + "\n");
  EXPECT_NO_THROW(NewToolbar());
  EXPECT_EQ(ppGetCurrentThemeName(), "Office2003");
  // Besides the theme name, only the blank lines differ: one after the leading junk and one after
  // each section.
  EXPECT_EQ(Read(SettingsFile()),
            junk + "\n\n[ThemeInfo]\nThemeName=Office2003\n\n[" + junk + "]\n" + junk + "\n\n");
}

TEST_F(ToolbarVexaTest, AToolbarTakesTheReportLibrarysDefaults) {
  TppToolbar* tb = NewToolbar();
  EXPECT_EQ(tb->GetImages(), ppGetToolImageList());
  EXPECT_TRUE(tb->GetShowHint());
  EXPECT_EQ(tb->GetChevronPriorityForNewItems(), tbcpLowest);
  EXPECT_FALSE(tb->GetUpdateActions());
}

TEST_F(ToolbarVexaTest, ItemsAreMadeInOneCallAndBelongToTheToolbar) {
  TppToolbar* tb = NewToolbar();
  TppVexaItem* button = tb->AddButton();
  TppVexaEditItem* edit = tb->AddEdit();
  TppVexaItem* spacer = tb->AddSpacer();
  TppVexaItem* wide = tb->AddSpacerWidth(40);
  const std::vector<TppTBCustomItem*> expected{button, edit, spacer, wide};
  ASSERT_EQ(tb->Items()->Count(), 4);
  for (Integer i = 0; i < 4; ++i) {
    EXPECT_EQ(tb->Items()->GetItem(i), expected[i]);
    // The toolbar holds the items through its item list, not as their component owner.
    EXPECT_EQ(expected[i]->GetOwner(), nullptr);
  }
  EXPECT_TRUE(button->GetEnabled());
  // A spacer is a disabled item whose minimum width makes the gap: 16 by default, or the width
  // passed in.
  EXPECT_FALSE(spacer->GetEnabled());
  EXPECT_EQ(spacer->GetMinWidth(), 16);
  EXPECT_FALSE(wide->GetEnabled());
  EXPECT_EQ(wide->GetMinWidth(), 40);
}

// Notes the parent at the moment CreateItems runs, which shows that the parent is set before the
// items are built.
class RecordingToolbar : public TppToolbar {
 public:
  using TppToolbar::TppToolbar;
  void CreateItems() override {
    parentAtCreate = GetParent();
    AddButton();
  }
  TWinControl* parentAtCreate = nullptr;
};

TEST_F(ToolbarVexaTest, SettingTheToolbarParentBuildsTheItemsAfterwards) {
  auto* tb = new RecordingToolbar(form.get());
  // Construction leaves the toolbar empty: a virtual call from the base constructor would not
  // reach the override in RecordingToolbar.
  EXPECT_EQ(tb->Items()->Count(), 0);
  tb->SetToolbarParent(form.get());
  EXPECT_EQ(tb->parentAtCreate, form.get());
  EXPECT_EQ(tb->Items()->Count(), 1);
}

class FileMenu : public TppSubMenuItem {
 public:
  using TppSubMenuItem::TppSubMenuItem;
  void CreateItems() override {
    AddItem()->SetCaption("New");
    AddSeparator();
    AddItem()->SetCaption("Close");
  }
};

TEST_F(ToolbarVexaTest, ASubmenuMadeThroughCreateBuildsItsItems) {
  TppToolbar* tb = NewToolbar();
  // Create can run CreateItems once the FileMenu object is complete, which the base constructor
  // could not do for an override.
  auto* menu = TppSubMenuItem::Create<FileMenu>(nullptr);
  tb->Items()->Add(menu);
  ASSERT_EQ(menu->Count(), 3);
  EXPECT_EQ(menu->GetItem(0)->GetCaption(), "New");
  EXPECT_NE(dynamic_cast<TppVexaSeparatorItem*>(menu->GetItem(1)), nullptr);
  EXPECT_EQ(menu->GetItem(2)->GetCaption(), "Close");
  EXPECT_EQ(menu->GetItem(2)->GetOwner(), nullptr);
}

TEST_F(ToolbarVexaTest, PositionsAreSavedUnderTheToolbarsNameAndReadBack) {
  TppToolbar* tb = NewToolbar("Standard");
  tb->SetFloatingPosition(TPoint{120, 80});
  tb->SetDockPos(33);
  tb->SetDockRow(2);
  {
    auto storage = ppCreateIniStorage();
    tb->SavePositions(*storage);
    storage->Save();
  }
  // The section is "Toolbar" followed by the toolbar's name, so a later toolbar named "Standard"
  // finds the same values.
  EXPECT_EQ(Read(SettingsFile()),
            "[ToolbarStandard]\nFloatingPositionX=120\nFloatingPositionY=80\nDockPos=33\nDockRow=2\n\n");

  tb->Free();
  TppToolbar* other = NewToolbar("Standard");
  auto storage = ppCreateIniStorage();
  other->LoadPositions(*storage);
  EXPECT_EQ(other->GetFloatingPosition().X, 120);
  EXPECT_EQ(other->GetFloatingPosition().Y, 80);
  EXPECT_EQ(other->GetDockPos(), 33);
  EXPECT_EQ(other->GetDockRow(), 2);

  // Values that are missing or not numbers keep what the toolbar has.
  Write(SettingsFile(), "[ToolbarStandard]\nDockPos=far\n");
  auto damaged = ppCreateIniStorage();
  // 7 differs from both the 33 saved earlier and a 0 that a failed conversion might give, so it
  // can only survive if "far" is ignored. The row 2 and the X of 120 remain from the load before,
  // as their keys are now missing.
  other->SetDockPos(7);
  other->LoadPositions(*damaged);
  EXPECT_EQ(other->GetDockPos(), 7);
  EXPECT_EQ(other->GetDockRow(), 2);
  EXPECT_EQ(other->GetFloatingPosition().X, 120);
}

}  // namespace
