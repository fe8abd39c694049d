// Localized strings: the program's table, tags, language modules and the
// module files' format, including damaged and hostile files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/Exceptions.h"
#include "report/model/types/ppUtilsStrings.h"

namespace fs = std::filesystem;

namespace {

// A module text must open with exactly this line. The newline belongs to the constant, so whatever
// a test appends starts on the second line.
const std::string cHeader = "FolianLanguageModule 1\n";

// The stream closes when the function returns, so the whole content is on disk before a caller
// loads the file. Binary mode keeps the bytes, such as CRLF line ends, as the test gave them.
void WriteFile(const fs::path& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
}

// The resource manager is shared by the whole process, so a test that registers a module or
// changes the language affects the tests after it. The fixture gives each test a folder of its own
// and notes the registered names, and TearDown undoes both the registrations and the language.
class LocalizedStringsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int counter = 0;
    // The process id separates test programs running at the same time, and the counter separates
    // tests within one process.
    dir = fs::temp_directory_path() /
          ("ppstrings_" + std::to_string(getpid()) + "_" + std::to_string(++counter));
    fs::create_directories(dir);
  }
  void TearDown() override {
    // Names that a test has already unregistered, or registered twice, may appear here again. That
    // does no harm, because unregistering an unknown name changes nothing.
    for (const std::string& name : registered) TppResourceManager::UnregisterModule(name);
    ppGetResourceManager()->SetLanguage(lgDefault);
    std::error_code ec;
    // The overload with an error code reports a failed removal through ec instead of throwing out
    // of TearDown.
    fs::remove_all(dir, ec);
  }

  // Writes the module file "<name>.<ext>" into the test folder and answers
  // the module name to register (with its folder).
  std::string Module(const std::string& name, const std::string& ext, const std::string& content) {
    WriteFile(dir / (name + "." + ext), content);
    // The extension is left off on purpose: the manager adds the one of the current language, so a
    // single registered name "m" can stand for both "m.deu" and "m.fra".
    return (dir / name).string();
  }
  // Tests register through this method so that TearDown knows the name. A direct call to
  // RegisterModule would leave the module registered for later tests.
  void Register(const std::string& name) {
    TppResourceManager::RegisterModule(name);
    registered.push_back(name);
  }
  TppResourceManager& Manager() { return *ppGetResourceManager(); }

  fs::path dir;
  std::vector<std::string> registered;
};

TEST_F(LocalizedStringsTest, ProgramTableAnswersWithoutModules) {
  struct TCase {
    Integer N;
    std::string Text;
  };
  const std::vector<TCase> cases = {
      {18, "Page"},
      {1, "100 %"},
      {4, "Calculating page <page> for report <documentname>"},
      {11, "Enter page numbers and/or page ranges separated by commas.  For example, 1,3,5-12."},
      {28, "Printing page <page> of <pagecount> for report <documentname> on the <printername>"},
      {73, "CrossTab: <name> references field '<name>'"},
      {100, "is after"},
      {1000, "is greater than"},
      {1020, "Windows cannot print due to a problem with the current printer setup."},
      {1069, "<FindText>"},
      {1093, "Email"},
      // numbers the table lacks
      {0, ""}, {21, ""}, {35, ""}, {36, ""}, {41, ""}, {48, ""}, {52, ""}, {101, ""}, {999, ""},
      {1037, ""}, {1067, ""}, {1094, ""}, {-43001, ""}, {-1, ""}, {INT_MAX, ""}, {INT_MIN, ""},
  };
  // With a module loaded, its texts would come before the program's table, and the cases below
  // would no longer test the table alone.
  ASSERT_EQ(Manager().GetLoadedCount(), 0);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.N);
    EXPECT_EQ(ppLoadStr(c.N), c.Text);
    // LoadString takes the full number, so 18 is asked for as 43018. The condition leaves out
    // numbers whose sum would be negative, such as -43001, and INT_MAX, where the addition would
    // overflow. ppLoadStr must still answer an empty text for those.
    if (c.N >= -ppStringBase && c.N < 30000) {
      EXPECT_EQ(Manager().LoadString(ppStringBase + c.N), c.Text);
    }
  }
}

TEST_F(LocalizedStringsTest, FallbackOnlyWhenTheLanguageHasNoText) {
  EXPECT_EQ(ppLoadStrOr(18, "fallback"), "Page");
  EXPECT_EQ(ppLoadStrOr(21, "fallback"), "fallback");
  EXPECT_EQ(ppLoadStrOr(-1, ""), "");
}

TEST_F(LocalizedStringsTest, TagsBecomeFormatArguments) {
  struct TCase {
    std::string Text;
    std::string Expected;
  };
  // Replacement works on whole known tags and leaves everything around them. In "<<page>>" only
  // the inner "<page>" turns into "%s", so the outer brackets remain and the result is "<%s>".
  const std::vector<TCase> cases = {
      {"<page>|<pagecount>|<documentname>|<printername>|<columnno>", "%s|%s|%s|%s|%s"},
      {"<filename>|<minbarwidth>|<maxbarwidth>|<character>|<identifier>", "%s|%s|%s|%s|%s"},
      {"<name>|<count>|<message>|<length>|<no>", "%s|%s|%s|%s|%s"},
      {"<name> and <name> again", "%s and %s again"},
      {"<page><page>", "%s%s"},
      {"<Page> <PAGE> <page ><pag>", "<Page> <PAGE> <page ><pag>"},  // case-sensitive, whole tags
      {"<FindText>", "<FindText>"},
      {"<<page>>", "<%s>"},
      {"", ""},
  };
  for (const TCase& c : cases) EXPECT_EQ(ppTagsToFormat(c.Text), c.Expected) << c.Text;
}

TEST_F(LocalizedStringsTest, LoadStrFormatFillsPlaceholdersInTextOrder) {
  EXPECT_EQ(ppLoadStrFormat(27, {"5", "Quote", "PDF"}), "Printing page 5 for report Quote on the PDF");
  EXPECT_EQ(ppLoadStrFormat(10, {"2", "7", "Quote"}), "Drawing page 2 of 7 for report Quote");
  // Arguments go by position and not by tag name. Both tags of text 73 are "<name>", so it becomes
  // "CrossTab: %s references field '%s'"; "XT1" fills the first and "Amount" the second.
  EXPECT_EQ(ppLoadStrFormat(73, {"XT1", "Amount"}), "CrossTab: XT1 references field 'Amount'");
  EXPECT_EQ(ppLoadStrFormat(78, {"3", "4"}),
            "Formatting CrossTab Values: Compute cell heights and widths. Column: 3 Row: 4");
  EXPECT_EQ(ppLoadStrFormat(18, {}), "Page");
  // Text 27 has three placeholders, so a single argument must raise instead of leaving gaps in the
  // text.
  EXPECT_THROW(ppLoadStrFormat(27, {"5"}), EConvertError);
}

TEST_F(LocalizedStringsTest, LanguageExtensions) {
  // The languages are held as plain numbers so that 14 and 255, which have no extension, can stand
  // in the same table. They must give an empty text.
  const std::vector<std::pair<int, std::string>> cases = {
      {lgDefault, "dft"}, {lgDanish, "dan"}, {lgDutch, "nld"}, {lgEnglish, "eng"},
      {lgFrench, "fra"}, {lgGerman, "deu"}, {lgItalian, "ita"}, {lgPortugueseBrazil, "ptb"},
      {lgPortuguese, "ptg"}, {lgSpanish, "esp"}, {lgSpanishMexico, "esm"}, {lgSwedish, "sve"},
      {lgNorwegian, "nor"}, {lgCustom, "cst"}, {14, ""}, {255, ""},
  };
  for (const auto& [language, extension] : cases)
    EXPECT_EQ(ppGetLanguageExtension(static_cast<TppLanguageType>(language)), extension) << language;
}

TEST_F(LocalizedStringsTest, ModuleTextsParse) {
  // With 1022 characters in front, exactly one more fits below the limit of 1023. That shows
  // whether the cut counts characters or bytes: a two-byte or four-byte character in the last
  // place must survive whole.
  const std::string x1022(1022, 'x');
  struct TCase {
    std::string Text;
    Integer Ident;
    std::string Expected;
  };
  // Escapes are read from left to right, so a doubled backslash followed by "n" gives a backslash
  // and an "n", not a line break. Only the first "=" separates number and text. The cut comes
  // after unescaping: in the last case the two-byte escape counts as one character, which leaves
  // room for 1022 x. Some literals are split because a hex escape would otherwise take in a
  // following "e".
  const std::vector<TCase> cases = {
      {cHeader + "43018=Seite\n", 43018, "Seite"},
      {"\xEF\xBB\xBF" "FolianLanguageModule 1\r\n43018=Seite\r\n", 43018, "Seite"},
      {cHeader + "43018=Seite", 43018, "Seite"},
      {cHeader + "\n# a comment\n\n43018=Seite\n#43019=x\n", 43019, ""},
      {cHeader + "43018=a\\nb\\tc\\\\d\\\\n", 43018, "a\nb\tc\\d\\n"},
      {cHeader + "43018=a=b <page>", 43018, "a=b <page>"},
      {cHeader + "43018=", 43018, ""},
      {cHeader + "0=zero\n65535=last\n", 65535, "last"},
      {cHeader + "00018=leading zeros\n", 18, "leading zeros"},
      {cHeader + "5=~\xC2\xA0\xC2\xBF\n", 5, "~\xC2\xA0\xC2\xBF"},  // next to DEL and the C1 controls
      {cHeader + "5=Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x98\x80\n", 5, "Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x98\x80"},
      // texts are cut to 1023 whole characters
      {cHeader + "5=" + std::string(2000, 'x'), 5, std::string(1023, 'x')},
      {cHeader + "5=" + x1022 + "y", 5, x1022 + "y"},
      {cHeader + "5=" + x1022 + "\xC3\xA9\xC3\xA9", 5, x1022 + "\xC3\xA9"},
      {cHeader + "5=" + x1022 + "\xF0\x9F\x98\x80z", 5, x1022 + "\xF0\x9F\x98\x80"},
      {cHeader + "5=" + std::string(1030, 'x').replace(0, 2, "\\n"), 5, "\n" + std::string(1022, 'x')},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text.substr(0, 80));
    std::unique_ptr<TppLanguageModule> module;
    // A fatal check is needed here: if Parse threw, module would stay null and the next line would
    // dereference it.
    ASSERT_NO_THROW(module = TppLanguageModule::Parse(c.Text));
    EXPECT_EQ(module->GetString(c.Ident), c.Expected);
  }
}

TEST_F(LocalizedStringsTest, DamagedModuleTextsRaise) {
  // The cases go through the rules in turn: an exact header on the very first line, numbers made
  // of digits only and from 0 to 65535, no number twice, no unknown or unfinished escape, no
  // control characters, and valid UTF-8. The case with a zero byte passes its length of 6
  // explicitly, since the literal would otherwise end at that byte.
  const std::vector<std::string> cases = {
      "",
      "\n43018=Seite\n",
      "43018=Seite\n",
      "FolianLanguageModule 2\n43018=Seite\n",
      "folianlanguagemodule 1\n",
      "FolianLanguageModule 1 \n",
      cHeader + "43018 Seite\n",
      cHeader + "=Seite\n",
      cHeader + "-1=x\n",
      cHeader + "+5=x\n",
      cHeader + " 5=x\n",
      cHeader + "5 =x\n",
      cHeader + "4a=x\n",
      cHeader + "65536=x\n",
      cHeader + "999999=x\n",
      cHeader + "99999999999999999999=x\n",
      cHeader + "5=a\n5=b\n",
      cHeader + "5=a\\x\n",
      cHeader + "5=a\\\n",
      cHeader + "5=a\x01" "b\n",
      cHeader + "5=a\x7F" "b\n",
      cHeader + "5=a\xC2\x80" "b\n",
      cHeader + "5=a\xC2\x85" "b\n",
      cHeader + "5=a\xC2\x9F" "b\n",
      cHeader + "5=a\rb\n",
      cHeader + std::string("5=a\0b\n", 6),
      cHeader + "5=\xC3(\n",
      cHeader + "5=\xC0\xAF\n",
      cHeader + "5=\xED\xA0\x80\n",
      cHeader + "5=\x80\n",
      cHeader + "5=\xF0\x9F\x98\n",
      cHeader + "5=" + std::string(1500, 'x') + "\xFF\n",  // damage past the cut still counts
  };
  for (const std::string& text : cases) {
    // PrintToString shows control and non-ASCII bytes as escapes, so a failing case stays readable
    // in the output.
    SCOPED_TRACE(::testing::PrintToString(text.substr(0, 60)));
    EXPECT_THROW(TppLanguageModule::Parse(text), EFolianError);
  }
}

TEST_F(LocalizedStringsTest, ModuleFilesAreBoundedAndRegular) {
  // A file exactly at the size limit loads; one byte more does not.
  const Int64 limit = TppLanguageModule::MaxFileSize;
  // The text ends in "#", so the bytes that resize appends form one long comment line. The file
  // reaches the limit and is still well formed, and only its size can decide the result.
  std::string atLimit = cHeader + "5=x\n#";
  atLimit.resize(static_cast<size_t>(limit), 'c');
  WriteFile(dir / "limit.deu", atLimit);
  WriteFile(dir / "over.deu", atLimit + "c");
  EXPECT_EQ(TppLanguageModule::LoadFromFile((dir / "limit.deu").string())->GetString(5), "x");
  EXPECT_THROW(TppLanguageModule::LoadFromFile((dir / "over.deu").string()), EFolianError);

  // Neither a folder nor a pipe is read (a pipe would block forever).
  fs::create_directory(dir / "folder.deu");
  // If the pipe could not be made, its case below would still pass, but only as a missing file.
  // The fatal check prevents that.
  ASSERT_EQ(mkfifo((dir / "pipe.deu").c_str(), 0600), 0);
  for (const char* name : {"folder.deu", "pipe.deu", "missing.deu"})
    EXPECT_THROW(TppLanguageModule::LoadFromFile((dir / name).string()), EFolianError) << name;
}

TEST_F(LocalizedStringsTest, DamagedModuleFilesDoNotLoad) {
  struct TCase {
    std::string Name;
    std::string Content;
  };
  // The "truncated" case ends in the first half of a two-byte character. The "duplicate" case
  // shows that a repeated number is refused even when both texts are the same.
  const std::vector<TCase> cases = {
      {"binary", std::string("\x4D\x5A\x90\x00\x03\x00\x00\x00\xFF\xFF", 10)},
      {"truncated", cHeader + "43018=Sei\xC3"},
      {"noheader", "43018=Seite\n"},
      {"empty", ""},
      {"duplicate", cHeader + "43018=Seite\n43018=Seite\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string name = Module(c.Name, "deu", c.Content);
    // Registering a damaged module must not throw. The names stay registered until TearDown, so
    // each later case also makes the manager try the earlier damaged files again.
    Register(name);
    EXPECT_EQ(Manager().GetLoadedCount(), 0);
    EXPECT_FALSE(Manager().SetLanguage(lgGerman));
    EXPECT_EQ(Manager().GetLanguage(), lgDefault);
    EXPECT_EQ(ppLoadStr(18), "Page");
  }
  // A folder and a pipe in a module's place are ignored as well.
  fs::create_directory(dir / "folder.deu");
  ASSERT_EQ(mkfifo((dir / "pipe.deu").c_str(), 0600), 0);
  Register((dir / "folder").string());
  Register((dir / "pipe").string());
  EXPECT_FALSE(Manager().SetLanguage(lgGerman));
  EXPECT_EQ(ppLoadStr(18), "Page");
}

TEST_F(LocalizedStringsTest, SetLanguageAnswersWhetherAModuleLoaded) {
  // No German module: False, the language stays; lgDefault always answers True.
  EXPECT_FALSE(Manager().SetLanguage(lgGerman));
  EXPECT_EQ(Manager().GetLanguage(), lgDefault);
  EXPECT_TRUE(Manager().SetLanguage(lgDefault));
  EXPECT_FALSE(Manager().SetLanguage(static_cast<TppLanguageType>(200)));
  EXPECT_EQ(Manager().GetLanguage(), lgDefault);

  // One name with two files: it is registered once below, and the language chosen decides which of
  // them is loaded.
  const std::string m = Module("m", "deu", cHeader + "43018=Seite\n");
  Module("m", "fra", cHeader + "43005=Annuler\n");
  Register(m);
  EXPECT_EQ(Manager().GetLoadedCount(), 0);  // no "m.dft"
  EXPECT_TRUE(Manager().SetLanguage(lgDefault));

  EXPECT_TRUE(Manager().SetLanguage(lgGerman));
  EXPECT_EQ(Manager().GetLanguage(), lgGerman);
  EXPECT_EQ(ppLoadStr(18), "Seite");
  EXPECT_EQ(ppLoadStr(5), "Cancel");  // the program's table fills the gaps

  EXPECT_TRUE(Manager().SetLanguage(lgFrench));
  EXPECT_EQ(ppLoadStr(18), "Page");
  EXPECT_EQ(ppLoadStr(5), "Annuler");

  // A failed switch keeps French, and French texts with it.
  EXPECT_FALSE(Manager().SetLanguage(lgSwedish));
  EXPECT_EQ(Manager().GetLanguage(), lgFrench);
  EXPECT_EQ(ppLoadStr(5), "Annuler");
  EXPECT_EQ(Manager().GetLoadedCount(), 1);

  EXPECT_TRUE(Manager().SetLanguage(lgDefault));
  EXPECT_EQ(ppLoadStr(5), "Cancel");
}

TEST_F(LocalizedStringsTest, ModulesAnswerInRegistrationOrder) {
  // The empty text for 43017 counts as no text. The search therefore goes on to the second module,
  // and 17 answers "D'accord".
  const std::string first = Module("first", "fra", cHeader + "43005=Annuler\n43017=\n");
  const std::string second =
      Module("second", "fra", cHeader + "43005=Other\n43006=Fermer\n43017=D'accord\n");
  Register(first);
  ASSERT_TRUE(Manager().SetLanguage(lgFrench));
  EXPECT_EQ(Manager().GetLoadedCount(), 1);
  Register(second);  // loaded at once for the current language
  EXPECT_EQ(Manager().GetLoadedCount(), 2);

  // The cases show the whole chain: 5 is in both modules and the first wins, 6 is only in the
  // second, 7 comes from the program's table, and 21 is nowhere.
  const std::vector<std::pair<Integer, std::string>> cases = {
      {5, "Annuler"}, {6, "Fermer"}, {17, "D'accord"}, {7, "Copies"}, {21, ""}};
  for (const auto& [n, text] : cases) EXPECT_EQ(ppLoadStr(n), text) << n;

  // Unregistering takes effect at once, without another SetLanguage: 5 now comes from the second
  // module, and after that one goes, from the program's table.
  TppResourceManager::UnregisterModule(first);
  EXPECT_EQ(Manager().GetLoadedCount(), 1);
  EXPECT_EQ(ppLoadStr(5), "Other");
  TppResourceManager::UnregisterModule(second);
  EXPECT_EQ(Manager().GetLoadedCount(), 0);
  EXPECT_EQ(ppLoadStr(5), "Cancel");
}

TEST_F(LocalizedStringsTest, RegisteringANameTwiceKeepsOneEntry) {
  // Counts are compared with this starting value, so the test does not depend on how many modules
  // are registered already.
  const Integer before = Manager().GetModuleCount();
  Register("ppStringsTestDup");
  Register("ppStringsTestDup");
  Register("PPSTRINGSTESTDUP");
  EXPECT_EQ(Manager().GetModuleCount(), before + 1);
  TppResourceManager::UnregisterModule("ppStringsTestUnknown");
  EXPECT_EQ(Manager().GetModuleCount(), before + 1);
  // Registrations are not counted. One call removes the entry although Register ran three times,
  // once in other letter case.
  TppResourceManager::UnregisterModule("ppStringsTestDup");
  EXPECT_EQ(Manager().GetModuleCount(), before);
}

TEST_F(LocalizedStringsTest, LongTranslationsAreCutTo1023Characters) {
  Register(Module("long", "deu", cHeader + "43018=" + std::string(5000, 'S') + "\n"));
  ASSERT_TRUE(Manager().SetLanguage(lgGerman));
  EXPECT_EQ(ppLoadStr(18), std::string(1023, 'S'));
}

TEST_F(LocalizedStringsTest, HostileFormatTextsRaiseCleanly) {
  // Once "<page>" has become "%s", the text asks for six arguments, the first of them a number,
  // while the call passes three strings. A module file can hold such a text, so formatting must
  // raise rather than read past the arguments.
  Register(Module("fmt", "deu", cHeader + "43027=%d %s %s %s %s <page>\n"));
  ASSERT_TRUE(Manager().SetLanguage(lgGerman));
  EXPECT_THROW(ppLoadStrFormat(27, {"5", "Quote", "PDF"}), EConvertError);
}

// A module name without a folder is looked for beside the program first,
// then in the current folder.
TEST_F(LocalizedStringsTest, ModulesAreFoundBesideTheProgramFirst) {
  const fs::path exeDir = fs::read_symlink("/proc/self/exe").parent_path();
  // The program's folder is shared by every run of this test program, so the process id keeps
  // parallel runs from using the same file.
  const std::string name = "ppStringsSearch" + std::to_string(getpid());
  const fs::path beside = exeDir / (name + ".deu");
  const fs::path savedCwd = fs::current_path();
  // The current folder belongs to the whole process. It is set back further down, before TearDown
  // removes dir.
  fs::current_path(dir);
  WriteFile(dir / (name + ".deu"), cHeader + "43018=current folder\n");
  WriteFile(beside, cHeader + "43018=program folder\n");

  EXPECT_EQ(ppFindLanguageModule(name + ".deu"), beside.string());
  Register(name);
  EXPECT_TRUE(Manager().SetLanguage(lgGerman));
  EXPECT_EQ(ppLoadStr(18), "program folder");

  // The file beside the program is outside dir, so the test has to remove it itself. Going to
  // lgDefault and back then makes the manager search again, and it finds the other file.
  fs::remove(beside);
  EXPECT_TRUE(Manager().SetLanguage(lgDefault));
  EXPECT_TRUE(Manager().SetLanguage(lgGerman));
  EXPECT_EQ(ppLoadStr(18), "current folder");

  // A folder of that name beside the program is no module: the search goes on.
  fs::create_directory(beside);
  // The expected path is built from current_path and not from dir, because the system answers the
  // current folder with links resolved, which can differ from dir.
  EXPECT_EQ(ppFindLanguageModule(name + ".deu"), (fs::current_path() / (name + ".deu")).string());
  fs::remove(beside);

  EXPECT_TRUE(Manager().SetLanguage(lgDefault));
  fs::current_path(savedCwd);
  // Nothing is left to find: the entry beside the program is removed and the current folder is no
  // longer dir.
  EXPECT_EQ(ppFindLanguageModule(name + ".deu"), "");
  EXPECT_EQ(ppFindLanguageModule(""), "");
}

}  // namespace
