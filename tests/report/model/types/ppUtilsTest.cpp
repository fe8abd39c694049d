// Text, page-list, version, system-variable, file, property and stream
// routines of ppUtils.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Conversions.h"
#include "platform/core/DateTime.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/Messages.h"
#include "report/model/types/ppUtils.h"
#include "tests/TestSupport.h"
#include "tests/report/model/ModelTestSupport.h"

namespace {

// Copies the list into a vector, so that one comparison checks count, order and texts and a
// failure prints both sides.
std::vector<std::string> Lines(const TStrings& list) {
  std::vector<std::string> out;
  for (Integer i = 0; i < list.GetCount(); ++i) out.push_back(list.Get(i));
  return out;
}

// ---- text routines ----------------------------------------------------------------------

TEST(ppUtilsText, PadText) {
  struct Case {
    std::string Text;
    Integer Length, Alignment;
    std::string Expected;
  };
  // The alignment matters only when the text is shorter than the length. "abc" at length 3 comes
  // back whole with the unknown alignment 9, while "ab" at length 5 with the unknown alignment 3
  // gives an empty text. For alignment 2, "ab" at length 5 has 3 blanks to place: 1 goes before
  // and 2 after.
  const std::vector<Case> cases = {
      {"ab", 5, 2, " ab  "},   // half the blanks (rounded down) before
      {"ab", 5, 0, "ab   "},
      {"ab", 5, 1, "   ab"},
      {"abcdef", 3, 0, "abc"},  // longer texts are cut, whatever the alignment
      {"abcdef", 3, 7, "abc"},
      {"abc", 3, 9, "abc"},
      {"ab", 5, 3, ""},         // unknown alignment on a short text
      {"ab", -1, 0, ""},
      {"", 2, 2, "  "},
      // Lengths count characters, not bytes, and a cut never splits one.
      {"\u010Ca\u010Dak", 3, 0, "\u010Ca\u010D"},
      {"\u017E\u017E", 4, 1, "  \u017E\u017E"},
      {"\u017E\u017E", 5, 2, " \u017E\u017E  "},
      {"\u20AC", 1, 0, "\u20AC"},
      {"a\U0001F600b", 2, 0, "a\U0001F600"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ppPadText(c.Text, c.Length, c.Alignment), c.Expected)
        << c.Text << " " << c.Length << " " << c.Alignment;
}

TEST(ppUtilsText, ParseCommaText) {
  struct Case {
    std::string Text;
    std::vector<std::string> Expected;
  };
  // Only commas separate items. Blanks stay part of the text, both inside "a b" and at the start
  // of " c".
  const std::vector<Case> cases = {
      {"a,b,c", {"a", "b", "c"}},
      {"a,,b", {"a", "", "b"}},  // an empty item between two commas counts
      {",a", {"", "a"}},
      {"a,", {"a"}},             // an empty rest is not added
      {"", {}},
      {"a b, c", {"a b", " c"}},
  };
  TStringList list;
  for (const Case& c : cases) {
    // The list is reused with a leftover entry, so each case also proves that the routine empties
    // the list first, even for an empty text.
    list.Add("old");
    ppParseCommaText(c.Text, &list);
    EXPECT_EQ(Lines(list), c.Expected) << c.Text;
  }
}

TEST(ppUtilsText, SmallRoutines) {
  EXPECT_EQ(ppStripChar('-', "1-2--3-"), "123");
  // Backslashes count as separators on this platform too, and the last one stays on the path.
  EXPECT_EQ(ppExtractPath("C:\\dir\\sub\\file.txt"), "C:\\dir\\sub\\");
  EXPECT_EQ(ppExtractPath("file.txt"), "");
  EXPECT_TRUE(ppEqualText("ppLabel", "PPLABEL"));
  EXPECT_FALSE(ppEqualText("ppLabel", "ppLabel1"));
  TppRegList object;
  // The class name is TppRegList. The first routine drops the "T", the second the whole "Tpp".
  EXPECT_EQ(ppClassNameWithoutT(&object), "ppRegList");
  EXPECT_EQ(ppClassNameWithoutPrefix(&object), "RegList");
}

TEST(ppUtilsText, LocalizeDecimalSeparatorsReplacesTheFirstPointOnly) {
  // The settings are copied by value before the change, so the later call can put back exactly
  // what was there. Other tests in the process read the same settings.
  const TFormatSettings saved = *FormatSettings();
  ChangeFormatSettings([](TFormatSettings& fs) { fs.DecimalSeparator = ","; });
  TStringList list;
  list.SetText("1.5\n2.5.5\n7\n");
  ppLocalizeDecimalSeparators(&list);
  SetFormatSettings(saved);
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"1,5", "2,5.5", "7"}));
}

TEST(ppUtilsText, StringsToStreamReplacesTheStreamContents) {
  TStringList list;
  list.Add("one");
  list.Add("two");
  // The old contents are longer than the 10 bytes written, so a routine that only overwrote the
  // start would leave a tail behind.
  TStringStream stream("previous contents that are longer");
  ppStringsToStream(&list, &stream);
  EXPECT_EQ(stream.GetDataString(), "one\r\ntwo\r\n");
  ppStringsToStream(nullptr, &stream);  // nothing happens without a list
  EXPECT_EQ(stream.GetDataString(), "one\r\ntwo\r\n");
}

// ---- page lists --------------------------------------------------------------------------

TEST(ppUtilsPageList, Parsing) {
  struct Case {
    std::string Text;
    std::vector<Integer> Pages;
  };
  // Numbers are collected into ranges, then sorted and freed of duplicates. In "5-7-9" the 7 ends
  // 5-7 and also starts 7-9, which gives 5 to 9 with 7 once. In "1-" the range is never closed, so
  // only its start counts. Characters other than digits and "-" merely end a number, as the ";" in
  // " 12 ; 14 " shows.
  const std::vector<Case> cases = {
      {"1,3,5-7", {1, 3, 5, 6, 7}},
      {"7-5", {5, 7}},              // a descending range gives only its ends
      {"3,3", {3}},
      {"10,9,1", {1, 9, 10}},       // sorted numerically
      {"5-7-9", {5, 6, 7, 8, 9}},   // the closing number opens the next range
      {"2- 4", {2, 3, 4}},          // the number after the "-" closes the range
      {"1-", {1}},
      {"0", {0}},
      {"", {}},
      {",,,", {}},
      {"abc", {}},
      {" 12 ; 14 ", {12, 14}},
      {"1-3,2-4", {1, 2, 3, 4}},
  };
  TStringList list;
  for (const Case& c : cases) {
    for (bool trim : {false, true}) {
      list.Add("old");
      ppTextToPageList(c.Text, &list, trim);
      std::vector<std::string> expected;
      // Without trimming, each number is right-aligned in eight places, so 5 becomes seven blanks
      // and "5". With trimming it is the bare number.
      for (Integer p : c.Pages) expected.push_back(trim ? IntToStr(p) : Format("%8d", {p}));
      EXPECT_EQ(Lines(list), expected) << c.Text << " trim " << trim;
    }
  }
}

TEST(ppUtilsPageList, HostileTextsRaiseWithoutExhaustingMemory) {
  struct Case {
    std::string Text;
    std::string Message;
  };
  const std::string tooLong = Format(msg::PageListTooLong, {ppMaxPageListCount});
  // The limit applies to the total and not to a single range: 1-600000 and 700000-1400000 would
  // each fit, but together they make 1300001 pages. Numbers too large for an Integer fail earlier,
  // with the message for an invalid integer that quotes the digits.
  const std::vector<Case> cases = {
      {"1-2000000000", tooLong},
      {"1-2147483647", tooLong},
      {"0-1000000", tooLong},  // one page more than allowed
      {"1-600000,700000-1400000", tooLong},
      {"0-499999,500000-1000000", tooLong},  // touching ranges merge to one page too many
      {"99999999999", Format(msg::InvalidInteger, {"99999999999"})},
      {"1-99999999999999999999", Format(msg::InvalidInteger, {"99999999999999999999"})},
  };
  TStringList list;
  for (const Case& c : cases) {
    list.Add("old");
    EXPECT_EQ(MessageOf<EConvertError>([&] { ppTextToPageList(c.Text, &list, true); }), c.Message)
        << c.Text;
    // The leftover entry is gone and no partial result has been added, so a caller that catches
    // the error finds an empty list.
    EXPECT_EQ(list.GetCount(), 0) << c.Text;
  }
}

TEST(ppUtilsPageList, ManyOverlappingRangesStayWithinTheLimit) {
  struct Case {
    std::string Range;
    int Repeats;
    Integer Count;
    std::string First, Last;
  };
  // Long lists of large ranges are merged, not expanded one by one.
  const std::vector<Case> cases = {
      {"1-100000,", 50, 100000, "1", "100000"},
      {"1-999999,", 1000, 999999, "1", "999999"},
      {"0-499999,500000-999999,", 400, 1000000, "0", "999999"},  // touching ranges, exactly the limit
      {"2147483000-2147483647,", 500, 648, "2147483000", "2147483647"},  // up to the largest page
  };
  TStringList list;
  for (const Case& c : cases) {
    std::string text;
    for (int i = 0; i < c.Repeats; ++i) text += c.Range;
    ppTextToPageList(text, &list, true);
    // A fatal check, because the lines below read the first and last entries by index.
    ASSERT_EQ(list.GetCount(), c.Count) << c.Range;
    EXPECT_EQ(list.Get(0), c.First) << c.Range;
    EXPECT_EQ(list.Get(c.Count - 1), c.Last) << c.Range;
  }
}

// ---- versions -------------------------------------------------------------------------------

TEST(ppUtilsVersion, VersionToInteger) {
  struct Case {
    std::string Text;
    Integer Expected;
  };
  // The digits after the point are filled up with zeros to three and joined to those before it:
  // "4.21" gives 4 and 210, so 4210. Longer fractions are not cut, so "10.0912" gives 100912.
  // Reading stops at the first other character, which is why "Version 9" gives 0.
  const std::vector<Case> cases = {
      {"10.09", 10090},
      {"4.0", 4000},
      {"1.0", 1000},
      {"4.21", 4210},
      {"10.09 Beta Build 7", 10090},
      {"10.0912", 100912},
      {"7.03b", 7030},
      {"4", 40},   // without a point the digits are padded to two
      {"", 0},
      {".5", 500},
      {"Version 9", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ppVersionToInteger(c.Text), c.Expected) << c.Text;
}

TEST(ppUtilsVersion, TextsBeyondAnIntegerRaise) {
  for (const std::string text : {"12345678901", "1.2.3", "99999999999999999999999"}) {
    // Only the fact that something was raised is checked; the wording of the message is left open.
    // "1.2.3" has few digits, but its second point must raise too.
    EXPECT_NE(MessageOf<EConvertError>([&] { ppVersionToInteger(text); }), "<nothing raised>") << text;
  }
}

// ---- system variables ----------------------------------------------------------------------

TEST(ppUtilsSystemVariables, Texts) {
  struct Case {
    TppVarType Type;
    bool Known;
    std::string Expected;
  };
  // The flag tells whether the page numbers are known. When it is false, the page 2 and count 5
  // passed below are ignored and 1 is shown in their place.
  const std::vector<Case> cases = {
      {vtPageSetDesc, true, "Page 2 of 5"},
      {vtPageSetDesc, false, "Page 1 of 1"},
      {vtPageSet, true, "2 of 5"},
      {vtPageNo, true, "2"},
      {vtPageNoDesc, true, "Page 2"},
      {vtPageNoDesc, false, "Page 1"},
      {vtPageCount, true, "5"},
      {vtPageCount, false, "1"},
      {vtDocumentName, true, "Quote"},  // the text stays as it is
  };
  for (const Case& c : cases) {
    // The text goes in and out: it enters as the document name, and every type here but
    // vtDocumentName replaces it.
    std::string text = "Quote";
    ppFormatSystemVariable(c.Type, 2, 5, text, c.Known, 3, 0);
    EXPECT_EQ(text, c.Expected) << GetEnumName(TypeInfoOf(static_cast<TppVarType*>(nullptr)), c.Type);
    std::string same = "Quote";
    // The second routine must give the same text as the first for the same arguments, so a change
    // to one has to hold for the other.
    ppGetSystemVariableText(c.Type, 2, 5, same, c.Known, 3, 0);
    EXPECT_EQ(same, text);
  }
}

TEST(ppUtilsSystemVariables, DatesAndTimes) {
  // A TDateTime counts days, with the time as a fraction of a day, so a date and a time can simply
  // be added.
  const TDateTime printed = EncodeDate(2021, 3, 4) + EncodeTime(13, 30, 5, 0);
  std::string text;
  ppFormatSystemVariable(vtPrintDateTime, 1, 1, text, true, 0, printed);
  EXPECT_EQ(text, DateTimeToStr(printed));

  // Without a known print time the current one is used.
  ppFormatSystemVariable(vtPrintDateTime, 1, 1, text, false, 0, printed);
  TDateTime shown = 0;
  // The exact moment used is unknown to the test, so the text is parsed back and compared with the
  // clock. The tolerance of 2.0 / 86400 days is two seconds.
  ASSERT_TRUE(TryStrToDateTime(text, shown)) << text;
  EXPECT_NEAR(shown, Now(), 2.0 / 86400);

  ppFormatSystemVariable(vtDate, 1, 1, text, true, 0, printed);
  // The passed print time plays no part here, although the flag says it is known: vtDate shows the
  // current day.
  EXPECT_EQ(text, DateTimeToStr(Date()));
  ppFormatSystemVariable(vtTime, 1, 1, text, true, 0, printed);
  ASSERT_TRUE(TryStrToTime(text, shown)) << text;
}

TEST(ppUtilsMappings, CalcTypeToVarType) {
  // The upper bits are masked off before the lookup, so 128 + ctPageNo counts as ctPageNo. For -1
  // the low seven bits are all set, which gives 127. That matches no type and ends at vtDate, the
  // same answer as for ctCustom.
  const std::vector<std::pair<Integer, TppVarType>> cases = {
      {ctDate, vtDate},           {ctDateTime, vtDateTime},   {ctPrintDateTime, vtPrintDateTime},
      {ctPageCount, vtPageCount}, {ctPageSet, vtPageSet},     {ctPageSetDesc, vtPageSetDesc},
      {ctPageNo, vtPageNo},       {ctPageNoDesc, vtPageNoDesc}, {ctTime, vtTime},
      {ctCustom, vtDate},         {128 + ctPageNo, vtPageNo},  // only the low seven bits count
      {-1, vtDate},
  };
  for (const auto& [calc, var] : cases) EXPECT_EQ(ppConvertCalcTypeToVarType(calc), var) << calc;
}

TEST(ppUtilsMappings, VarEventToEventID) {
  // Events from 0 to 11 have an entry; 12 lies past them and gets 35, the answer for event 0. The
  // value 130 has 2 in its low seven bits and gives 21.
  const std::vector<std::pair<Integer, Integer>> cases = {
      {0, 35}, {1, 39}, {2, 21}, {3, 17}, {4, 19}, {5, 15}, {6, 13},
      {7, 14}, {8, 28}, {9, 27}, {10, 29}, {11, 30}, {12, 35}, {128 + 2, 21},
  };
  for (const auto& [event, id] : cases) EXPECT_EQ(ppVarEventToEventID(event), id) << event;
}

// ---- files and folders ----------------------------------------------------------------------

class ppUtilsFiles : public TempFolderTest {
 protected:
  ppUtilsFiles() : TempFolderTest("pputils") {}
};

TEST_F(ppUtilsFiles, TempPathFollowsAnExistingAbsoluteTmpDir) {
  struct Case {
    std::string TmpDir;
    std::string Expected;
  };
  // TMPDIR is used only if it is an absolute path to an existing folder, otherwise the answer is
  // "/tmp/". The result ends in a single slash, whether or not the variable already had one.
  const std::vector<Case> cases = {
      {folder, folder + "/"},
      {folder + "/", folder + "/"},
      {folder + "/missing", "/tmp/"},
      {"relative/dir", "/tmp/"},
      {"", "/tmp/"},
  };
  for (const Case& c : cases) {
    // The last argument makes setenv replace the value of the previous case. The final case sets
    // the variable to an empty text, which is not the same as removing it.
    setenv("TMPDIR", c.TmpDir.c_str(), 1);
    EXPECT_EQ(ppGetTempPath(), c.Expected) << c.TmpDir;
  }
}

TEST_F(ppUtilsFiles, TempFilesAreNewPrivateAndUnique) {
  std::set<std::string> names;
  for (int i = 0; i < 20; ++i) {
    // The prefix has six characters, but only the first three, "cch", go into the name.
    const std::string name = ppGetTempFileName(folder, "cchXYZ");
    ASSERT_FALSE(name.empty());
    EXPECT_TRUE(names.insert(name).second) << name;
    const std::string base = std::filesystem::path(name).filename();
    EXPECT_EQ(base.substr(0, 3), "cch");
    EXPECT_EQ(base.size(), 3u + 4u + 4u) << base;  // prefix, four hex digits, ".tmp"
    EXPECT_EQ(std::filesystem::path(name).parent_path(), folder);
    struct stat st {};
    // lstat does not follow links, so a symbolic link in place of the file would fail the next
    // check.
    ASSERT_EQ(lstat(name.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    // The routine creates the file and does not merely propose a name. Making it at once, empty
    // and open to its owner only, keeps another process from taking the name first.
    EXPECT_EQ(st.st_size, 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }
}

TEST_F(ppUtilsFiles, TempFileNamesStayInTheFolder) {
  const std::string name = ppGetTempFileName(folder, "../x");
  ASSERT_FALSE(name.empty());
  // A prefix with "../" must not lead out of the folder: the parent of the new file is still the
  // folder passed.
  EXPECT_EQ(std::filesystem::path(name).parent_path(), folder);
  EXPECT_EQ(ppGetTempFileName(folder + "/missing", "cch"), "");
}

TEST_F(ppUtilsFiles, ExistingNamesAreNeverReused) {
  // Thousands of names among 65535 collide with earlier ones many times over;
  // every call still makes a new file of its own.
  std::set<std::string> names;
  for (int i = 0; i < 3000; ++i) {
    const std::string name = ppGetTempFileName(folder, "arc");
    ASSERT_FALSE(name.empty());
    ASSERT_TRUE(names.insert(name).second) << name;
  }
  Integer files = 0;
  // The fixture's folder starts out empty, so exactly 3000 regular files means that each call made
  // one and left nothing else behind.
  for (const auto& e : std::filesystem::directory_iterator(folder)) files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 3000);
}

TEST(ppUtilsFolders, SystemDirIsTheConfigFolder) {
  const char* old = std::getenv("XDG_CONFIG_HOME");
  // The value is copied because a later setenv may invalidate the pointer from getenv. After this,
  // old serves only to tell whether the variable was set.
  const std::string saved = old ? old : "";
  setenv("XDG_CONFIG_HOME", "/some/config", 1);
  EXPECT_EQ(ppGetSystemDir(), "/some/config/");
  // A relative value is ignored, and the folder falls back to ".config/" under HOME. That part is
  // checked only if HOME itself is an absolute path.
  setenv("XDG_CONFIG_HOME", "relative", 1);
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') {
    std::string expected = home;
    if (expected.back() != '/') expected += '/';
    EXPECT_EQ(ppGetSystemDir(), expected + ".config/");
  }
  // A variable that was not set before has to be removed again, since an empty value is not the
  // same as none.
  if (old) setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else unsetenv("XDG_CONFIG_HOME");
}

// ---- published properties ---------------------------------------------------------------------

TEST(ppUtilsProperties, ByName) {
  TppBorder border;
  border.SetStyle(psDot);
  EXPECT_TRUE(ppHasPublishedProp(&border, "Weight"));
  EXPECT_TRUE(ppHasPublishedProp(&border, "style"));
  EXPECT_FALSE(ppHasPublishedProp(&border, "Caption"));
  EXPECT_FALSE(ppHasPublishedProp(nullptr, "Weight"));

  EXPECT_EQ(ppGetOrdPropValue(&border, "Style"), psDot);
  // A missing property, one that is not an ordinal and a null object all answer 0. That is also a
  // possible ordinal value, so a caller who must tell them apart asks ppHasPublishedProp first.
  EXPECT_EQ(ppGetOrdPropValue(&border, "Caption"), 0);
  EXPECT_EQ(ppGetOrdPropValue(&border, "Weight"), 0);  // not an ordinal
  EXPECT_EQ(ppGetOrdPropValue(nullptr, "Style"), 0);
  EXPECT_EQ(ppGetStrPropValue(&border, "Caption"), "");

  ppSetOrdPropValue(&border, "Style", psDash);
  EXPECT_EQ(border.GetStyle(), psDash);
  ppSetOrdPropValue(&border, "Caption", 5);  // nothing happens
  ppSetOrdPropValue(nullptr, "Style", 5);
  // Setting a method property the object lacks must pass without an exception, like the two
  // ordinal calls above.
  ppSetMethodPropValue(&border, "OnMissing", TMethod{});

  EXPECT_EQ(ppGetEnumName(TypeInfoOf(static_cast<TPenStyle*>(nullptr)), psDashDot), "psDashDot");
  // A null object gives a method with a null Code pointer instead of raising.
  EXPECT_EQ(ppGetMethodByName(nullptr, "Anything").Code, nullptr);
}

// ---- streams -----------------------------------------------------------------------------------

// A property list as a component stream holds it: name, value, ..., end.
struct TPropertyList {
  TMemoryStream stream;
  TPropertyList() {
    TWriter w(stream);
    w.WriteStr("Left");
    w.WriteFloat(12.9L);
    w.WriteStr("DataPipeline");
    w.WriteIdent("Form1.plCustomer");
    w.WriteStr("Caption");
    w.WriteString("text");
    w.WriteStr("Top");
    w.WriteInteger(-7);
    w.WriteStr("Plain");
    w.WriteIdent("plOrders");
    w.WriteListEnd();
    stream.SetPosition(0);
  }
};

TEST(ppUtilsReader, PeekIdentPropertyAlwaysRestoresThePosition) {
  struct Case {
    std::string Name;
    std::string Ident;
  };
  const std::vector<Case> cases = {
      {"DataPipeline", "plCustomer"},  // the owner's name is dropped
      {"Plain", "plOrders"},
      {"datapipeline", ""},            // names are compared case-sensitively
      {"Caption", ""},                 // not an identifier
      {"Missing", ""},
  };
  TPropertyList props;
  // One reader serves all cases. That works only because each call puts the position back to the
  // start of the list; otherwise the second search would begin in the middle.
  TReader reader(props.stream);
  for (const Case& c : cases) {
    // The variable starts with a wrong value to show that a failed search empties it rather than
    // leaving it alone.
    std::string ident = "stale";
    EXPECT_EQ(TppHReaderUtils::PeekIdentProperty(reader, c.Name, ident), !c.Ident.empty()) << c.Name;
    EXPECT_EQ(ident, c.Ident) << c.Name;
    EXPECT_EQ(props.stream.GetPosition(), 0) << c.Name;
  }
}

TEST(ppUtilsReader, PeekOnADamagedStreamRaisesAndRestoresThePosition) {
  TPropertyList props;
  TMemoryStream cut;
  // Without its last 12 bytes the stream has no list end, and its last property is damaged. The
  // search for "Missing" therefore runs out of data instead of ending normally.
  cut.WriteBuffer(props.stream.GetMemory(), props.stream.GetSize() - 12);
  cut.SetPosition(0);
  TReader reader(cut);
  std::string ident;
  EXPECT_THROW(TppHReaderUtils::PeekIdentProperty(reader, "Missing", ident), EReadError);
  // The position must also be restored when the exception leaves the routine, not only on a normal
  // return.
  EXPECT_EQ(cut.GetPosition(), 0);
}

TEST(ppUtilsReader, SkipToPropertyAndIntegerValues) {
  TPropertyList props;
  TReader reader(props.stream);
  // A successful skip leaves the reader in front of the value, so ppReadIntegerValue has to follow
  // before the next skip. On the way from "Left" to "Top" the values of DataPipeline and Caption
  // are passed over.
  ASSERT_TRUE(TppHReaderUtils::SkipToProperty(reader, "Left"));
  EXPECT_EQ(ppReadIntegerValue(reader), 12);  // a float is truncated
  ASSERT_TRUE(TppHReaderUtils::SkipToProperty(reader, "Top"));
  EXPECT_EQ(ppReadIntegerValue(reader), -7);
  EXPECT_FALSE(TppHReaderUtils::SkipToProperty(reader, "Left"));  // only forwards, to the end
}

TEST(ppUtilsReader, IntegerValuesOutsideTheRangeRaise) {
  // The third value, 2147483648, is the first one above the largest 32-bit integer; the other two
  // are far outside on either side.
  for (const Extended value : {1e20L, -3e9L, 2147483648.0L}) {
    TMemoryStream stream;
    {
      TWriter w(stream);
      w.WriteFloat(value);
    }
    stream.SetPosition(0);
    TReader reader(stream);
    EXPECT_THROW(ppReadIntegerValue(reader), EReadError) << static_cast<double>(value);
  }
  TMemoryStream stream;
  {
    TWriter w(stream);
    // The fraction is cut off before the range counts: -2147483648.9 becomes -2147483648, the
    // smallest 32-bit integer, and is accepted. A check on the raw float would refuse it.
    w.WriteFloat(-2147483648.9L);
  }
  stream.SetPosition(0);
  TReader reader(stream);
  EXPECT_EQ(ppReadIntegerValue(reader), INT32_MIN);
}

// ---- registration list -----------------------------------------------------------------------

TEST(ppUtilsRegList, ObserversHearOfAddsAndDeletesAfterTheListsOwnNotice) {
  struct TRecorder : IppRegListObserver {
    std::vector<std::string>* log;
    std::string name;
    void RegListChanged(TppRegList* list) override {
      // The count is taken at the moment of the call, so the log shows that the list has already
      // changed when observers hear of it.
      log->push_back(name + ":" + IntToStr(list->GetCount()));
    }
  };
  std::vector<std::string> log;
  // The list keeps plain pointers to its observers. They are declared before it and so are
  // destroyed after it, which keeps the pointers valid for as long as the list lives.
  TRecorder first, second;
  first.log = second.log = &log;
  first.name = "first";
  second.name = "second";
  TppRegList list;
  list.SetOnChange([&](TStringList& l) { log.push_back("change:" + IntToStr(l.GetCount())); });
  list.AddObserver(&first);
  list.AddObserver(&second);
  list.AddObserver(&first);  // once only
  list.AddObject("TppLabel", nullptr);
  list.Delete(0);
  list.RemoveObserver(&first);
  list.AddObject("TppMemo", nullptr);
  // Each change logs the list's own notice first and then the observers in the order they were
  // added. The second AddObserver of first has no effect, and after its removal only second
  // follows "change:1".
  EXPECT_EQ(log, (std::vector<std::string>{"change:1", "first:1", "second:1", "change:0",
                                           "first:0", "second:0", "change:1", "second:1"}));
}

// ---- process-wide flags --------------------------------------------------------------------

TEST(ppUtilsFlags, BackgroundPrintCountAndSharedContext) {
  // The count is shared by the whole process, so the test needs it to start at 0; a print left
  // over from elsewhere would change every answer below.
  ASSERT_EQ(ppGetBackgroundPrintCount(), 0);
  ppDecBackgroundPrintCount();  // never below 0
  EXPECT_EQ(ppGetBackgroundPrintCount(), 0);
  EXPECT_TRUE(ppIsSharedContext());  // the main thread

  // The variable starts as true, so the false result below can come only from the thread. join
  // ends the thread before the value is read, so no lock is needed.
  bool worker = true;
  std::thread([&] { worker = ppIsSharedContext(); }).join();
  EXPECT_FALSE(worker);

  ppIncBackgroundPrintCount();
  // While a background print is counted, threads other than the main one answer true as well;
  // before the increment the same call gave false.
  std::thread([&] { worker = ppIsSharedContext(); }).join();
  EXPECT_TRUE(worker);
  // Each increment needs its decrement, or later tests would still see a print running.
  ppDecBackgroundPrintCount();
  EXPECT_EQ(ppGetBackgroundPrintCount(), 0);
  EXPECT_FALSE(ppIsWindowsXP());
}

}  // namespace
