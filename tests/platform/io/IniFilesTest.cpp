// Settings files: typed values, damaged files, atomic writing, the keyed store.
#include "platform/io/IniFiles.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/DateTime.h"
#include "platform/testkit/WindowTestKit.h"
#include "tests/PermissionBits.h"
#include "tests/TestSupport.h"
#include "tests/platform/AllocationCount.h"

namespace fs = std::filesystem;

namespace {

class IniFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "ini-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder = pattern;
  }
  void TearDown() override { fs::remove_all(folder); }

  std::string Path(const std::string& name) const { return folder + "/" + name; }
  static void Put(const std::string& name, const std::string& text) {
    std::ofstream(name, std::ios::binary) << text;
  }
  static std::string Get(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The names in the folder, to see that no temporary file is left.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string folder;
};

TEST_F(IniFilesTest, EveryTypeRoundTripsThroughTheFileInTheClassLibrarysForms) {
  const std::string name = Path("a.ini");
  const TDateTime date = EncodeDate(2026, 3, 7);
  const TDateTime time = EncodeTime(13, 45, 30, 0);
  {
    TMemIniFile ini(name);
    ini.WriteString("Main", "Text", "hello = world");
    ini.WriteInteger("Main", "Count", -42);
    ini.WriteBool("Main", "On", true);
    ini.WriteBool("Main", "Off", false);
    ini.WriteFloat("Numbers", "Half", 2.5);
    ini.WriteDate("Numbers", "Day", date);
    ini.WriteDateTime("Numbers", "When", date + time);
    ini.WriteTime("Numbers", "At", time);
    EXPECT_FALSE(fs::exists(name)) << "nothing is written before UpdateFile";
    ini.UpdateFile();
  }
  EXPECT_EQ(Get(name),
            "[Main]\nText=hello = world\nCount=-42\nOn=1\nOff=0\n\n"
            "[Numbers]\nHalf=2.5\nDay=3/7/2026\nWhen=3/7/2026 1:45:30 PM\nAt=1:45:30 PM\n\n");
  TMemIniFile back(name);
  EXPECT_EQ(back.ReadString("Main", "Text", ""), "hello = world");
  EXPECT_EQ(back.ReadInteger("Main", "Count", 0), -42);
  EXPECT_TRUE(back.ReadBool("Main", "On", false));
  EXPECT_FALSE(back.ReadBool("Main", "Off", true));
  EXPECT_EQ(back.ReadFloat("Numbers", "Half", 0), 2.5);
  EXPECT_EQ(back.ReadDate("Numbers", "Day", 0), date);
  EXPECT_NEAR(back.ReadDateTime("Numbers", "When", 0), date + time, 1e-9);
  EXPECT_NEAR(back.ReadTime("Numbers", "At", 0), time, 1e-9);
  // Sections and names compare without case.
  EXPECT_EQ(back.ReadInteger("MAIN", "count", 0), -42);
  EXPECT_TRUE(back.SectionExists("numbers"));
  EXPECT_TRUE(back.ValueExists("Numbers", "HALF"));
  EXPECT_FALSE(back.ValueExists("Numbers", "Whole"));
}

TEST_F(IniFilesTest, TextThatIsNotOfTheTypeReadsAsTheDefault) {
  struct Case {
    const char* text;
    Integer integer;  // ReadInteger with default 7
    bool boolean;     // ReadBool with default true
    double number;    // ReadFloat with default -1
  };
  const Case cases[] = {
      {"12", 12, true, 12},       {"0x1F", 31, true, -1},      {"$10", 16, true, -1},
      {"0", 0, false, 0},         {"abc", 7, true, -1},        {"", 7, true, -1},
      {"12abc", 7, true, -1},     {"99999999999", 7, true, 99999999999.0},
      {"1.5", 7, true, 1.5},      {"true", 7, true, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Put(Path("n.ini"), std::string("[S]\nV=") + c.text + "\n");
    TMemIniFile ini(Path("n.ini"));
    EXPECT_EQ(ini.ReadInteger("S", "V", 7), c.integer);
    EXPECT_EQ(ini.ReadBool("S", "V", true), c.boolean);
    EXPECT_EQ(ini.ReadFloat("S", "V", -1), c.number);
    EXPECT_EQ(ini.ReadDate("S", "V", -5), -5) << "no date";
  }
  TMemIniFile ini(Path("n.ini"));
  EXPECT_EQ(ini.ReadInteger("S", "Missing", 3), 3);
  EXPECT_EQ(ini.ReadString("Missing", "V", "d"), "d");
}

TEST_F(IniFilesTest, ADamagedFileReadsWhatItCanAndWritesEveryLineBack) {
  const std::string name = Path("d.ini");
  Put(name,
      "\xEF\xBB\xBFstray line before any section\r\n"
      "  [ First ]  \r\n"
      "  Key =  spaced value  \r\n"
      "no equals sign here\n"
      "; a comment = not a value\n"
      "=no name\n"
      "key=second of the same name\n"
      "\n"
      "[Second]\n"
      "A=1\n"
      "[first]\n"
      "Later=yes\n"
      "[unterminated\n"
      "B=2\n");
  TMemIniFile ini(name);
  EXPECT_EQ(ini.GetLoadError(), "");
  EXPECT_EQ(ini.ReadString("First", "Key", ""), "spaced value");
  EXPECT_EQ(ini.ReadString("First", "Later", ""), "yes") << "a repeated header continues the section";
  EXPECT_EQ(ini.ReadString("First", "; a comment", "none"), "none");
  EXPECT_EQ(ini.ReadString("Second", "A", ""), "1");
  EXPECT_EQ(ini.ReadString("First", "[unterminated", "none"), "none");
  EXPECT_EQ(ini.ReadString("First", "B", ""), "2");
  ini.WriteString("Second", "A", "changed");
  ini.UpdateFile();
  EXPECT_EQ(Get(name),
            "stray line before any section\n\n"
            "[First]\nKey=spaced value\nno equals sign here\n; a comment = not a value\n=no name\n"
            "key=second of the same name\nLater=yes\n[unterminated\nB=2\n\n"
            "[Second]\nA=changed\n\n");
}

TEST_F(IniFilesTest, AMissingFileIsEmptyAndItsFoldersAreMadeOnUpdate) {
  const std::string name = Path("new/deeper/m.ini");
  TMemIniFile ini(name);
  EXPECT_EQ(ini.GetLoadError(), "");
  EXPECT_FALSE(ini.SectionExists("S"));
  ini.WriteString("S", "V", "x");
  ini.UpdateFile();
  EXPECT_EQ(Get(name), "[S]\nV=x\n\n");
}

TEST_F(IniFilesTest, WhatTheFileCannotHoldIsRefusedAndChangesNothing) {
  TMemIniFile ini(Path("r.ini"));
  ini.WriteString("S", "Keep", "1");
  const std::string before = ini.GetText();
  struct Case {
    const char* section;
    const char* name;
    const char* value;
  };
  const Case cases[] = {{"S", "a=b", "v"}, {"S", "", "v"},       {"S", "a\nb", "v"},   {"S", "[x", "v"},
                        {"S", ";x", "v"},  {"S", " x", "v"},    {"S\n", "x", "v"},    {"S", "x", "two\nlines"},
                        {"S", "x", "cr\r"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "|" + c.name + "|" + c.value);
    EXPECT_THROW(ini.WriteString(c.section, c.name, c.value), EIniFileException);
  }
  EXPECT_EQ(ini.GetText(), before);
}

// Every section, name and value is either refused by the writer or read back
// exactly as written; what is read back writes the same file again.
TEST_F(IniFilesTest, AwkwardTextReadsBackAsWrittenOrIsRefused) {
  const std::string bom = "\xEF\xBB\xBF";
  struct Case {
    std::string section, name, value;
    bool refused;
  };
  const Case cases[] = {
      {"S", "Lead", " value", true},          {"S", "Trail", "value ", true},
      {"S", "LeadTab", "\tvalue", true},      {"S", "TrailTab", "value\t", true},
      {"S", "Blank", " ", true},              {"S", "Tab", "\t", true},
      {"S", "Break", "a\nb", true},           {"S", "Return", "a\rb", true},
      {"S", "Nul", std::string("a\0b", 3), true},
      {"S", "Inside", "a  \t b", false},      {"S", "Empty", "", false},
      {"S", "Equals", "a=b", false},          {"S", "OnlyEquals", "=", false},
      {"S", "Semicolon", ";x", false},        {"S", "Bracket", "[x]", false},
      {"S", "Open", "[", false},              {"S", "Mark", bom, false},
      {"S", "MarkFirst", bom + "x", false},   {"S", "Quoted", "\"x\"", false},
      {"S", "Single", "'x y'", false},        {"S", "Backslash", "C:\\a\\b\\", false},
      {"S", "Accents", "Čevapčići ŠĐŽ ß", false},
      {"S", "Wide", "日本語 🙂", false},
      {"S", "Controls", "\v\fx\f\v", false},  {"S", "Invalid", "\xC3(\xFF", false},
      {"S", "a b", "name with a blank", false},
      {"S", "x;", "semicolon after", false},  {"S", "x[y]", "brackets inside", false},
      {"S", bom, "a mark for a name", false}, {"S", "Ž", "non-ASCII name", false},
      {"", "InEmpty", "section without a name", false},
      {"a]", "V", "bracket in a section", false},
      {"[x", "V", "bracket first", false},
      {"x=y", "V", "equals in a section", false},
      {";x", "V", "semicolon first", false},
      {bom, "V", "a mark for a section", false},
      {"Ш ж", "V", "non-ASCII section", false},
      {"S ", "V", "blank after a section", true},
      {"\tS", "V", "tab before a section", true},
  };
  const std::string first = Path("first.ini"), second = Path("second.ini");
  TMemIniFile ini(first);
  for (const auto& c : cases) {
    SCOPED_TRACE("[" + c.section + "] " + c.name + "=" + c.value);
    const std::string before = ini.GetText();
    if (c.refused) {
      EXPECT_THROW(ini.WriteString(c.section, c.name, c.value), EIniFileException);
      EXPECT_EQ(ini.GetText(), before);
    } else {
      EXPECT_NO_THROW(ini.WriteString(c.section, c.name, c.value));
    }
  }
  ini.UpdateFile();
  TMemIniFile back(first);
  TMemIniFile again(second);
  for (const auto& c : cases) {
    if (c.refused) continue;
    SCOPED_TRACE("[" + c.section + "] " + c.name + "=" + c.value);
    EXPECT_EQ(back.ReadString(c.section, c.name, "missing"), c.value);
    again.WriteString(c.section, c.name, back.ReadString(c.section, c.name, "missing"));
  }
  again.UpdateFile();
  EXPECT_EQ(Get(second), Get(first));
}

// A byte-order mark that does not open the file is text of the line it
// stands on, and stays so however often the file is saved.
TEST_F(IniFilesTest, AByteOrderMarkAfterTheFirstStaysTextOfItsLine) {
  const std::string bom = "\xEF\xBB\xBF";
  const std::string files[] = {
      bom + bom + "[S]\nA=1\n",
      "\n" + bom + "[S]\nA=1\n",
      "\r\n  \r\n" + bom + "[S]\r\nA=1\r\n",
      bom + "\n" + bom + "[S]\nA=1\n[T]\nB=2\n",
      bom + "stray" + "\n[S]\nA=1\n",
  };
  const std::string name = Path("bom.ini");
  for (const auto& file : files) {
    SCOPED_TRACE(file);
    Put(name, file);
    TMemIniFile read(name);
    const std::string value = read.ReadString("S", "A", "none");
    const std::string text = read.GetText();
    read.UpdateFile();
    const std::string saved = Get(name);
    TMemIniFile reread(name);
    EXPECT_EQ(reread.ReadString("S", "A", "none"), value);
    EXPECT_EQ(reread.GetText(), text);
    EXPECT_EQ(reread.SectionNames(), read.SectionNames());
    reread.UpdateFile();
    EXPECT_EQ(Get(name), saved);
  }
}

// A save that a crash cut short leaves its temporary file; the next save of
// the same file removes it, and nothing else: not another file's, not one
// another save is writing at the moment, not names of other forms.
TEST_F(IniFilesTest, TheNextSaveRemovesTheTemporaryFilesACrashLeft) {
  const std::string name = Path("t.ini");
  Put(name, "[S]\nV=1\n");
  Put(Path(".t.ini.1A2B.tmp"), "[S]\nV=half");
  Put(Path(".t.ini.FFFF.tmp"), "");
  const std::vector<std::string> others = {".t.ini.tmp",       ".t.ini.12345.tmp", ".t.ini.1a2b.tmp",
                                           ".t.ini.12G4.tmp",  "t.ini.1A2B.tmp",   ".u.ini.1A2B.tmp",
                                           ".t.ini.1A2B.tmpx", ".t.ini.1A2B.bak"};
  for (const auto& other : others) Put(Path(other), "not ours");
  fs::create_directory(Path(".t.ini.0001.tmp"));
  fs::create_symlink(Path("t.ini"), Path(".t.ini.0002.tmp"));
  // One a save in progress holds.
  Put(Path(".t.ini.BEEF.tmp"), "in progress");
  const int busy = ::open(Path(".t.ini.BEEF.tmp").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(busy, 0);
  ASSERT_EQ(::flock(busy, LOCK_EX | LOCK_NB), 0);

  TMemIniFile ini(name);
  ini.WriteString("S", "V", "2");
  ini.UpdateFile();
  ::close(busy);
  std::vector<std::string> expected = others;
  expected.insert(expected.end(), {".t.ini.0001.tmp", ".t.ini.0002.tmp", ".t.ini.BEEF.tmp", "t.ini"});
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Entries(), expected);
  EXPECT_EQ(Get(name), "[S]\nV=2\n\n");
  EXPECT_TRUE(fs::is_directory(Path(".t.ini.0001.tmp")));

  // The keyed store saves through the same writer.
  Put(Path(".store.ini.0C0C.tmp"), "half");
  TRegistryIniFile("Folian", Path("store.ini")).WriteString("S", "V", "x");
  EXPECT_FALSE(fs::exists(Path(".store.ini.0C0C.tmp")));
}

TEST_F(IniFilesTest, AFolderThatCannotBeWrittenGivesAClearErrorAndNoFile) {
  Put(Path("plain"), "not a folder");
  const std::string name = Path("plain/u.ini");
  TMemIniFile ini(name);
  ini.WriteString("S", "V", "x");
  const std::string message = MessageOf<EFCreateError>([&] { ini.UpdateFile(); });
  EXPECT_NE(message.find("Cannot create file \"" + name + "\""), std::string::npos) << message;
  EXPECT_EQ(Get(Path("plain")), "not a folder");
}

TEST_F(IniFilesTest, AReadOnlyFileIsNotReplaced) {
  const std::string name = Path("ro.ini");
  Put(name, "[S]\nV=1\n");
  fs::permissions(name, fs::perms::owner_read);
  // The superuser may write any file: under root an unprivileged user, who
  // owns the folder and the file, tries.
  const int refused = RunAsUnprivileged({folder, name}, [&] {
    TMemIniFile ini(name);
    ini.WriteString("S", "V", "2");
    try {
      ini.UpdateFile();
    } catch (const EFCreateError&) {
      return 0;
    } catch (...) {
      return 2;
    }
    return 1;
  });
  EXPECT_EQ(refused, 0) << "0: refused with EFCreateError, 1: written, 2: another error, -1: no child ran";
  EXPECT_EQ(Get(name), "[S]\nV=1\n");
  EXPECT_EQ(Entries(), std::vector<std::string>{"ro.ini"});
}

// A write that fails half-way (here: the file-size limit) leaves the old file
// as it was, and no temporary file behind.
TEST_F(IniFilesTest, AFailedWriteLeavesTheOldFileWholeAndNoTemporaryFile) {
  const std::string name = Path("w.ini");
  Put(name, "[Old]\nV=1\n");
  TMemIniFile ini(name);
  ini.WriteString("New", "Long", std::string(4000, 'x'));

  std::string message;
  {
    const TFileSizeLimit limit(1024);
    ASSERT_TRUE(limit.Set());
    try {
      ini.UpdateFile();
    } catch (const EFCreateError& e) {
      message = e.Message();
    }
  }

  EXPECT_NE(message.find("Cannot create file"), std::string::npos) << message;
  EXPECT_EQ(Get(name), "[Old]\nV=1\n");
  EXPECT_EQ(Entries(), std::vector<std::string>{"w.ini"});
  // Once the limit is gone the same object writes the whole file.
  ini.UpdateFile();
  EXPECT_EQ(TMemIniFile(name).ReadString("New", "Long", "").size(), 4000u);
  EXPECT_EQ(Entries(), std::vector<std::string>{"w.ini"});
}

// A file that exists but cannot be read gives the defaults and is never
// replaced.
TEST_F(IniFilesTest, AnUnreadableFileGivesDefaultsAndIsNotReplaced) {
  const std::string name = Path("dir.ini");
  fs::create_directory(name);
  Put(name + "/inside", "keep");
  TMemIniFile ini(name);
  EXPECT_NE(ini.GetLoadError(), "");
  EXPECT_EQ(ini.ReadString("S", "V", "default"), "default");
  ini.WriteString("S", "V", "x");
  EXPECT_THROW(ini.UpdateFile(), EFOpenError);
  EXPECT_EQ(Get(name + "/inside"), "keep");
  EXPECT_EQ(Entries(), std::vector<std::string>{"dir.ini"});
}

// What cannot be a settings file gives the defaults at once and is never
// replaced: a pipe (a plain open waits for a writer), a device, a file far
// larger than settings ever are, a loop of links.
TEST_F(IniFilesTest, WhatIsNotAPlainFileOfSettingsSizeGivesDefaultsAndIsKept) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
  };
  const Case cases[] = {
      {"pipe", [](const std::string& n) { ASSERT_EQ(::mkfifo(n.c_str(), 0600), 0); }},
      {"device", [](const std::string& n) { fs::create_symlink("/dev/null", n); }},
      {"oversized", [](const std::string& n) { Put(n, "[S]\nV=kept\n;" + std::string((1 << 20) + 1, 'x') + "\n"); }},
      {"link loop", [this](const std::string& n) {
         fs::create_symlink(Path("loop2"), n);
         fs::create_symlink(n, Path("loop2"));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(folder);
    fs::create_directory(folder);
    const std::string name = Path("s.ini");
    c.make(name);
    const auto entriesBefore = Entries();
    std::error_code ec;
    const auto sizeBefore = fs::is_regular_file(name, ec) ? fs::file_size(name) : 0;
    auto opening = std::async(std::launch::async, [&] { return std::make_unique<TMemIniFile>(name); });
    if (opening.wait_for(std::chrono::milliseconds(testkit::WaitLimitMs())) == std::future_status::timeout) {
      ADD_FAILURE() << "reading the file blocked for the wait limit (" << testkit::WaitLimitMs() << " ms)";
      const int fd = ::open(name.c_str(), O_WRONLY | O_NONBLOCK);  // lets the reader go
      if (fd >= 0) ::close(fd);
    }
    auto ini = opening.get();
    EXPECT_EQ(ini->ReadString("S", "V", "default"), "default");
    // Never let a write reach a device or a pipe.
    if (ini->GetLoadError().empty()) {
      ADD_FAILURE() << "taken for a settings file";
      continue;
    }
    ini->WriteString("S", "V", "x");
    EXPECT_THROW(ini->UpdateFile(), EFOpenError);
    EXPECT_EQ(Entries(), entriesBefore);
    if (sizeBefore) {
      EXPECT_EQ(fs::file_size(name), sizeBefore);
    }
  }
}

// A text too large to be read back is not written: the old file keeps the
// settings it has.
TEST_F(IniFilesTest, TextTooLargeToBeReadBackIsNotWritten) {
  const std::string name = Path("big.ini");
  Put(name, "[S]\nV=1\n");
  TMemIniFile ini(name);
  ini.WriteString("S", "Huge", std::string((1 << 20) + 1, 'x'));
  EXPECT_THROW(ini.UpdateFile(), EFCreateError);
  EXPECT_EQ(Get(name), "[S]\nV=1\n");
  EXPECT_EQ(Entries(), std::vector<std::string>{"big.ini"});
}

// A file of very many sections (damaged, or junk) is read in one pass: its
// sections are found by name, never searched for, so a file ten times as
// large takes about ten times the work (counted as what it allocates; a
// search that copies or lower-cases the names it passes would count the
// square).
// bench/IniFileBench compares the time with Qt's settings reader.
TEST_F(IniFilesTest, AFileOfManySectionsIsReadInLinearWork) {
  auto manySections = [](size_t size) {
    std::string text;
    for (int i = 0; text.size() < size; ++i)
      text += "[A section of junk " + std::to_string(i) + "]\nv=" + std::to_string(i) + "\n";
    return text + "[a SECTION of junk 1]\nw=again\n";
  };
  testalloc::TCount work[2];
  for (int k = 0; k < 2; ++k) {
    Put(Path("many.ini"), manySections(k == 0 ? 100000 : 1000000));
    std::unique_ptr<TMemIniFile> ini;
    work[k] = testalloc::During([&] { ini = std::make_unique<TMemIniFile>(Path("many.ini")); });
    EXPECT_EQ(ini->GetLoadError(), "");
    EXPECT_EQ(ini->ReadString("A section of junk 1", "v", ""), "1");
    EXPECT_EQ(ini->ReadString("a section of junk 1", "w", ""), "again") << "a repeated header continues the section";
  }
  EXPECT_TRUE(testalloc::TenfoldIsLinear(work[0], work[1])) << "reading 100 kB and 1 MB";
}

// Two objects on one file: each writes its own changes over what the file
// holds at that moment, so neither loses what the other saved.
TEST_F(IniFilesTest, TwoObjectsOnOneFileKeepEachOthersChanges) {
  const std::string name = Path("shared.ini");
  Put(name, "[Keep]\nK=1\n[Gone]\nG=1\n");
  TMemIniFile first(name);
  TMemIniFile second(name);
  second.WriteString("ThemeInfo", "ThemeName", "Whidbey");
  second.EraseSection("Gone");
  second.UpdateFile();
  first.WriteInteger("ToolbarMain", "DockRow", 2);
  first.WriteString("Keep", "K", "2");
  first.UpdateFile();
  EXPECT_EQ(Get(name), "[Keep]\nK=2\n\n[ThemeInfo]\nThemeName=Whidbey\n\n[ToolbarMain]\nDockRow=2\n\n");
  EXPECT_EQ(first.ReadString("ThemeInfo", "ThemeName", ""), "Whidbey");
  EXPECT_FALSE(first.SectionExists("Gone"));
}

TEST_F(IniFilesTest, ALinkStaysALinkAndTheFileItNamesIsUpdated) {
  fs::create_directory(Path("real"));
  Put(Path("real/t.ini"), "[S]\nV=1\n");
  fs::create_symlink(Path("real/t.ini"), Path("link.ini"));
  TMemIniFile ini(Path("link.ini"));
  ini.WriteString("S", "V", "2");
  ini.UpdateFile();
  EXPECT_TRUE(fs::is_symlink(Path("link.ini")));
  EXPECT_EQ(Get(Path("real/t.ini")), "[S]\nV=2\n\n");
}

TEST_F(IniFilesTest, TheKeyedStoreWritesEachChangeAtOnceUnderTheKeysPath) {
  const std::string store = Path("store.ini");
  Put(store, "[Other\\Key]\nX=1\n");
  TRegistryIniFile key("Folian", store);
  key.WriteString("ThemeInfo", "ThemeName", "Whidbey");
  key.WriteInteger("ToolbarMain", "DockRow", 2);
  EXPECT_EQ(Get(store),
            "[Other\\Key]\nX=1\n\n[Folian\\ThemeInfo]\nThemeName=Whidbey\n\n[Folian\\ToolbarMain]\nDockRow=2\n\n");
  // A second object on the same key sees the values and keeps them.
  TRegistryIniFile again("folian", store);
  EXPECT_EQ(again.ReadString("themeinfo", "ThemeName", ""), "Whidbey");
  again.WriteBool("ThemeInfo", "Flag", true);
  EXPECT_EQ(key.ReadInteger("ToolbarMain", "DockRow", 0), 2);
  EXPECT_TRUE(key.ReadBool("ThemeInfo", "Flag", false));
  // Erasing a section removes that subkey and those below it, nothing else.
  Put(store, Get(store) + "[Folian\\ThemeInfo\\Sub]\nY=1\n[Folian\\ThemeInfoX]\nZ=1\n");
  key.EraseSection("ThemeInfo");
  EXPECT_FALSE(key.SectionExists("ThemeInfo"));
  EXPECT_FALSE(key.SectionExists("ThemeInfo\\Sub"));
  EXPECT_TRUE(key.SectionExists("ThemeInfoX"));
  EXPECT_TRUE(TRegistryIniFile("Other", store).ValueExists("Key", "X"));
}

// A store of very many subkeys (damaged, or junk) has a key erased with all
// below it in one reading and one writing of the file: ten times as many
// subkeys take about ten times the work (counted as what it allocates).
// bench/IniFileBench compares the time with Qt's settings.
TEST_F(IniFilesTest, ErasingAKeyOfVeryManySubkeysTakesLinearWork) {
  const std::string store = Path("store.ini");
  testalloc::TCount work[2];
  for (int k = 0; k < 2; ++k) {
    std::string text = "[Other]\nX=1\n";
    for (int i = 0; text.size() < (k == 0 ? 40000u : 400000u); ++i)
      text += "[Folian\\A subkey of junk\\" + std::to_string(i) + "]\n";
    Put(store, text);
    work[k] = testalloc::During([&] {
      TRegistryIniFile key("Folian", store);
      key.EraseSection("A subkey of junk");
    });
    EXPECT_EQ(Get(store), "[Other]\nX=1\n\n");
  }
  EXPECT_TRUE(testalloc::TenfoldIsLinear(work[0], work[1])) << "erasing from 40 kB and 400 kB";
}

TEST_F(IniFilesTest, AnUnreadableStoreGivesDefaultsAndRefusesWrites) {
  fs::create_directory(Path("store.ini"));
  TRegistryIniFile key("Folian", Path("store.ini"));
  EXPECT_EQ(key.ReadString("S", "V", "default"), "default");
  EXPECT_THROW(key.WriteString("S", "V", "x"), EFOpenError);
  EXPECT_TRUE(fs::is_directory(Path("store.ini")));
}

}  // namespace
