// The settings storage: the ini file in the configuration folder, the keyed
// store, the list of storage classes.
#include "report/preview/toolbars/ppIniStorage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/core/Exceptions.h"
#include "tests/report/preview/toolbars/SettingsTestSupport.h"

namespace fs = std::filesystem;

namespace {

using settingstest::ConfigFolderTest;

// Checks when settings reach their file and what survives there. The ini storage holds written
// values in memory until it is saved or destroyed, so the tests end its life with a block or a
// reset before they read the file; the keyed store writes at once and is read while still alive.
// The fixture's configuration folder supplies the paths, and file contents are compared as whole
// texts, which pins the layout too. The list of storage classes is shared, so a test that adds to
// it must take the entry out again.
class IniStorageTest : public ConfigFolderTest {};

TEST_F(IniStorageTest, AValueWrittenAndFreedIsReadBackByTheNextStorage) {
  {
    auto storage = ppCreateIniStorage();
    storage->WriteString("ThemeInfo", "ThemeName", "Whidbey");
    storage->WriteInteger("ToolbarMain", "DockRow", 3);
    // Both values are still only in memory; the end of this block destroys the storage and thereby
    // writes them.
    EXPECT_FALSE(fs::exists(SettingsFile()));
  }
  EXPECT_EQ(Read(SettingsFile()), "[ThemeInfo]\nThemeName=Whidbey\n\n[ToolbarMain]\nDockRow=3\n\n");
  auto again = ppCreateIniStorage();
  EXPECT_EQ(again->ReadString("ThemeInfo", "ThemeName", ""), "Whidbey");
  EXPECT_EQ(again->ReadInteger("ToolbarMain", "DockRow", 0), 3);
}

TEST_F(IniStorageTest, ReadingAloneWritesNothing) {
  {
    auto storage = ppCreateIniStorage();
    EXPECT_EQ(storage->ReadString("ThemeInfo", "ThemeName", "none"), "none");
  }
  // The storage has been destroyed by now, and without a changed value that must not create a
  // file.
  EXPECT_FALSE(fs::exists(SettingsFile()));
}

TEST_F(IniStorageTest, AnIntegerThatIsNotANumberReadsAsTheDefault) {
  // One value is no number, one is empty and one is valid. The defaults asked for differ from the
  // stored texts, so each answer shows where it came from.
  Write(SettingsFile(), "[ToolbarMain]\nDockRow=two\nDockPos=\nFloatingPositionX=12\n");
  auto storage = ppCreateIniStorage();
  EXPECT_EQ(storage->ReadInteger("ToolbarMain", "DockRow", 5), 5);
  EXPECT_EQ(storage->ReadInteger("ToolbarMain", "DockPos", 6), 6);
  EXPECT_EQ(storage->ReadInteger("ToolbarMain", "FloatingPositionX", 0), 12);
}

TEST_F(IniStorageTest, TheFolderTokenIsExpandedInAnyCase) {
  const std::string dir = ConfigDir();
  struct Case {
    const char* name;
    std::string expected;
  };
  // The token is replaced wherever it stands and as often as it occurs. The separator behind it is
  // not repeated, and a later backslash becomes a slash: "($WinSys)/sub\\x.ini" ends in
  // "sub/x.ini". Without its closing parenthesis the token stays plain text.
  const Case cases[] = {
      {"($WINSYS)\\Folian.ini", dir + "Folian.ini"},
      {"($winsys)\\Folian.ini", dir + "Folian.ini"},
      {"($WinSys)/sub\\x.ini", dir + "sub/x.ini"},
      {"a($winsys)b($WINSYS)", "a" + dir + "b" + dir},
      {"/plain/name.ini", "/plain/name.ini"},
      {"($WINSYS", "($WINSYS"},
  };
  for (const auto& c : cases) EXPECT_EQ(TppIniFile::ExpandStorageName(c.name), c.expected) << c.name;

  {
    // The constructor must expand the name as well, or the file would not turn up in the
    // configuration folder. A true value is stored as 1.
    TppIniFile lower("($winsys)\\lower.ini");
    lower.WriteBool("S", "On", true);
    lower.Save();
  }
  EXPECT_EQ(Read(dir + "lower.ini"), "[S]\nOn=1\n\n");
}

// A folder that cannot be written: Save says why, the destructor stays quiet
// and the program goes on with what it had.
TEST_F(IniStorageTest, AnUnwritableFolderIsReportedBySaveAndNeverByTheDestructor) {
  // An ordinary file stands where a folder would be needed, so the configuration folder beneath it
  // cannot be created, whatever rights the user running the test has.
  Write(Folder() + "/file", "x");
  SetConfigHome(Folder() + "/file/config");
  auto storage = ppCreateIniStorage();
  storage->WriteString("ThemeInfo", "ThemeName", "Whidbey");
  EXPECT_THROW(storage->Save(), EFCreateError);
  EXPECT_EQ(storage->ReadString("ThemeInfo", "ThemeName", ""), "Whidbey");
  // The value is still unsaved here, so the destructor meets the same unwritable folder. An
  // exception that left a destructor would normally end the program.
  EXPECT_NO_THROW(storage.reset());
}

// A storage held open while another one saves the theme keeps that theme
// when it is saved itself.
TEST_F(IniStorageTest, TwoStoragesOpenAtOnceLoseNeitherValue) {
  // Opened before the theme is written, this storage has not seen it. Its own save must therefore
  // add its changes to what the file holds by then; writing back just what it knew would lose the
  // theme.
  auto positions = ppCreateIniStorage();
  {
    auto theme = ppCreateIniStorage();
    theme->WriteString("ThemeInfo", "ThemeName", "Whidbey");
  }
  positions->WriteInteger("ToolbarMain", "DockRow", 3);
  positions.reset();
  EXPECT_EQ(Read(SettingsFile()), "[ThemeInfo]\nThemeName=Whidbey\n\n[ToolbarMain]\nDockRow=3\n\n");
}

TEST_F(IniStorageTest, TheKeyedStoreKeepsTheKeyInItsFileAtOnce) {
  TppRegistry key(TppRegistry::DefaultStorageName());
  key.WriteString("ThemeInfo", "ThemeName", "OfficeXP");
  // The store is still alive, so the file shows that the write did not wait for its end. The
  // storage name goes in front of the section, joined by a backslash.
  EXPECT_EQ(Read(ConfigDir() + "Folian.registry.ini"), "[Folian\\ThemeInfo]\nThemeName=OfficeXP\n\n");
  EXPECT_EQ(TppRegistry("Folian").ReadString("ThemeInfo", "ThemeName", ""), "OfficeXP");
}

TEST_F(IniStorageTest, BothClassesAreRegisteredAndMayBeRegisteredTwice) {
  // A fatal check, since the entries 0 and 1 are read next.
  ASSERT_EQ(TppIniStoragePlugIns::Count(), 2);
  EXPECT_EQ(TppIniStoragePlugIns::Items(0), TppIniFile::StaticClass());
  EXPECT_EQ(TppIniStoragePlugIns::Items(1), TppRegistry::StaticClass());
  EXPECT_EQ(TppIniStoragePlugIns::Items(0)->StorageDescription(), "IniFile");
  EXPECT_EQ(TppIniStoragePlugIns::Items(1)->StorageDescription(), "Registry");
  EXPECT_EQ(TppIniStoragePlugIns::Items(0)->DefaultStorageName(), "($WINSYS)\\Folian.ini");
  EXPECT_EQ(TppIniStoragePlugIns::Items(1)->DefaultStorageName(), "Folian");

  // Registering a class again appends a second entry, and UnRegister removes just one, so the
  // class remains listed and the shared list is back at two.
  TppIniStoragePlugIns::Register(TppRegistry::StaticClass());
  EXPECT_EQ(TppIniStoragePlugIns::Count(), 3);
  TppIniStoragePlugIns::UnRegister(TppRegistry::StaticClass());
  ASSERT_EQ(TppIniStoragePlugIns::Count(), 2);
  EXPECT_EQ(TppIniStoragePlugIns::Items(1), TppRegistry::StaticClass());

  // A class made through the list is a working storage of that class.
  auto storage = TppIniStoragePlugIns::Items(1)->Create("Folian");
  storage->WriteInteger("S", "V", 4);
  EXPECT_EQ(TppRegistry("Folian").ReadInteger("S", "V", 0), 4);
}

}  // namespace
