// The stream and file devices (the file appears only when a job completes;
// failed, cancelled and abandoned jobs leave nothing, an existing file keeps
// its bytes and mode), their progress texts and registration, and the
// delimited text export byte for byte.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/report/output/DeviceTestSupport.h"
#include "tests/report/output/FileDeviceTesting.h"
#include "platform/core/Exceptions.h"
#include "platform/rtti/TypeInfo.h"
#include "report/forms/ppForms.h"
#include "report/output/files/ppFilDev.h"
#include "report/output/files/ppFilDevArchive.h"
#include "report/output/files/ppFilDevReportText.h"

namespace {

// One saved text of a page.
struct TField {
  std::string Text;
  // Texts that share this number form one record on their page, and a new number starts the next
  // record.
  Integer BandSaveNo = 1;
  // Orders the fields inside a record, lowest first; equal numbers fall back to the order in which
  // the texts were added to the page.
  Integer ComponentSaveNo = 0;
  // The field's width under ftFixedLength, where 0 yields no characters at all. The separated
  // formats ignore it, so the default does not cut their texts.
  Integer SaveLength = 0;
  // Matters under ftFixedLength, where it decides on which side the padding blanks go.
  TppTextAlignment Alignment = taLeftJustified;
  bool Saved = true;
};
using TPageFields = std::vector<TField>;

// Pages of a run, each holding its fields as draw texts.
std::vector<TComponentPtr<TppPage>> MakePages(const std::vector<TPageFields>& aPages) {
  std::vector<TComponentPtr<TppPage>> pages;
  for (size_t i = 0; i < aPages.size(); ++i) {
    pages.emplace_back(new TppPage(nullptr));
    TppPage* page = pages.back().get();
    // Page numbers start at 1 and the count is that of the whole run: two pages get (1, 2) and (2,
    // 2). The expected record ends depend on which page is the last one.
    SetPageFacts(page, static_cast<Integer>(i + 1), static_cast<Integer>(aPages.size()));
    for (const TField& f : aPages[i]) {
      // Texts are added in list order, so the position in aPages is the drawing order that decides
      // between equal save numbers.
      TppDrawText* text = AddSavedText(page, f.Text, f.BandSaveNo, f.ComponentSaveNo, f.SaveLength);
      text->SetTextAlignment(f.Alignment);
      text->SetComponentSave(f.Saved);
    }
  }
  // The returned vector owns the pages. A caller must keep it alive until the job has ended, since
  // the device is handed raw pointers.
  return pages;
}

// Runs a whole job of aPages through aDevice.
void RunJob(TppDevice& aDevice, const std::vector<TComponentPtr<TppPage>>& aPages) {
  aDevice.StartJob();
  for (const auto& page : aPages) aDevice.ReceivePage(page.get());
  aDevice.EndJob();
}

// The export of aPages into memory.
std::string Export(TppFileType aType, const std::vector<TPageFields>& aPages,
                   const TppSaveTextCallback& aCallback = nullptr) {
  TppTextFileDevice device(nullptr);
  TMemoryStream stream;
  device.SetTextFileType(aType);
  device.SetOnSaveText(aCallback);
  // With a stream set, the output goes to memory and no file name is needed.
  device.SetStream(&stream);
  // The pages are a temporary that lives until this whole statement is done, so they outlast
  // EndJob.
  RunJob(device, MakePages(aPages));
  return StreamBytes(stream);
}

TEST(ppTextFileDevice, DelimitedRecords) {
  struct Case {
    const char* Name;
    TppFileType Type;
    std::vector<TPageFields> Pages;
    std::string Expected;
  };
  // Three blanks go in front of the two characters to fill the width of 5, giving "   ab".
  const TField right5{"ab", 1, 0, 5, taRightJustified};
  // The braces nest as pages, fields of a page, one field. The fixed length case joins "   ab",
  // "abcde" (cut after 5), " ab  " (of three blanks one goes left, two right), "ab   " (full
  // justification pads like left) and nothing for width 0. In the last case band 1 is empty and
  // leaves no line, "z" gets its record end because a page follows, and page 2 adds nothing.
  const std::vector<Case> cases = {
      {"comma quotes a field with a comma", ftComma, {{{"a,b", 1, 0}, {"c", 1, 1}}}, "\"a,b\",c"},
      {"tab never quotes", ftTab, {{{"a,b", 1, 0}, {"c d", 1, 1}}}, "a,b\tc d"},
      {"comma quotes a blank", ftComma, {{{"x y"}}}, "\"x y\""},
      {"inner quotes stay as they are", ftComma, {{{"say \"hi\""}}}, "\"say \"hi\"\""},
      {"a tab is no reason to quote", ftComma, {{{"a\tb"}}}, "a\tb"},
      {"fixed length pads and cuts",
       ftFixedLength,
       {{right5,
         {"abcdefg", 1, 1, 5},
         {"ab", 1, 2, 5, taCentered},
         {"ab", 1, 3, 5, taFullJustified},
         {"ab", 1, 4, 0}}},
       "   ababcde ab  ab   "},
      {"a zero save length gives an empty record", ftFixedLength, {{{"abc", 1, 0, 0}}}, ""},
      {"records per band print, fields by save number, ties in drawing order",
       ftComma,
       {{{"c", 2, 0}, {"b", 1, 1}, {"a", 1, 0}, {"d", 2, 1}, {"x", 3, 0}, {"y", 3, 0}}},
       "a,b\r\nc,d\r\nx,y"},
      {"texts not saved are left out", ftTab, {{{"a", 1, 0}, {"no", 1, 1, 0, taLeftJustified, false}}}, "a"},
      {"record end after every page but the last", ftTab, {{{"a"}}, {{"b"}}}, "a\r\nb"},
      {"a last page without saved texts leaves the end", ftTab, {{{"a"}}, {}}, "a\r\n"},
      {"custom: no separator, no record end", ftCustom, {{{"a", 1, 0}, {"b", 1, 1}, {"c", 2, 0}}, {{"d"}}}, "abcd"},
      {"an empty record writes nothing, not even its end", ftTab, {{{"", 1}, {"z", 2}}, {{"", 1}}}, "z\r\n"},
  };
  // EXPECT lets the remaining cases run after a mismatch, and the name tells which row of the
  // table failed.
  for (const Case& c : cases) EXPECT_EQ(Export(c.Type, c.Pages), c.Expected) << c.Name;
}

TEST(ppTextFileDevice, EqualSaveNumbersKeepTheDrawingOrder) {
  // Enough equal entries that an unstable sort would mix them up.
  TPageFields fields;
  std::string expected;
  for (Integer i = 0; i < 40; ++i) {
    // Even numbers go to band 1 and odd ones to band 2, all with component number 0. The export
    // must therefore pull two interleaved groups of 20 apart without reordering either.
    fields.push_back({std::to_string(i), 1 + i % 2, 0});
    // Builds the first record, "0", tab, "2" and so on up to "38", with the tab placed before each
    // number but the first.
    if (i % 2 == 0) expected += (expected.empty() ? "" : "\t") + std::to_string(i);
  }
  expected += "\r\n";
  // The last odd number, 39, gets no tab, and no record end follows because the single page is
  // also the last.
  for (Integer i = 1; i < 40; i += 2) expected += std::to_string(i) + (i < 39 ? "\t" : "");
  EXPECT_EQ(Export(ftTab, {fields}), expected);
}

TEST(ppTextFileDevice, SaveCallbackSeesTheFinishedFieldAndMayChangeIt) {
  TComponent source(nullptr);
  std::vector<std::string> seen;
  // The text comes by reference, so whatever the callback leaves in aText is what the device
  // writes.
  auto callback = [&](TppDevice* aDevice, TComponent* aComponent, std::string& aText) {
    EXPECT_NE(dynamic_cast<TppTextFileDevice*>(aDevice), nullptr);
    seen.push_back(aText + (aComponent == &source ? " (source)" : ""));
    // The added line break and brackets must reach the output untouched; quoting is already over
    // when the callback runs.
    aText = "[" + aText + "];\n";
  };
  TppTextFileDevice device(nullptr);
  TMemoryStream stream;
  device.SetStream(&stream);
  device.SetTextFileType(ftComma);
  device.SetOnSaveText(callback);
  auto pages = MakePages({{{"a b", 1, 0}, {"c", 1, 1}}});
  // Marks the first text alone, so the test can tell that the callback gets the source of the text
  // at hand: "c" must arrive without the "(source)" note.
  static_cast<TppDrawText*>(pages[0]->DrawCommands(0))->SetSourceComponent(&source);
  RunJob(device, pages);
  EXPECT_EQ(seen, (std::vector<std::string>{"\"a b\" (source)", "c"}));
  // The comma between the fields is written by the device after the callback's text, which is why
  // it follows the callback's line break.
  EXPECT_EQ(StreamBytes(stream), "[\"a b\"];\n,[c];\n");

  // Under ftCustom the callback supplies the format's separators itself.
  EXPECT_EQ(Export(ftCustom, {{{"a", 1}, {"b", 2}}}, callback), "[a];\n[b];\n");
}

TEST(ppTextFileDevice, SettingsAreFixedWhileAJobRuns) {
  TppTextFileDevice device(nullptr);
  TMemoryStream stream;
  device.SetStream(&stream);
  device.SetFileName("first.txt");
  device.SetTextFileType(ftTab);
  device.StartJob();
  // Both setters must be ignored without an error while the job is open; the getters below still
  // return the values from before StartJob.
  device.SetTextFileType(ftComma);
  device.SetFileName("second.txt");
  EXPECT_EQ(device.GetTextFileType(), ftTab);
  EXPECT_EQ(device.GetFileName(), "first.txt");
  auto pages = MakePages({{{"a b", 1, 0}, {"c", 1, 1}}});
  device.ReceivePage(pages[0].get());
  device.EndJob();
  // Shows that the running job really kept the tab format: ftComma would have given "a b" in
  // quotes, followed by a comma. A file name is set as well, yet the output is in the stream.
  EXPECT_EQ(StreamBytes(stream), "a b\tc");
  // Once EndJob has returned, the same calls take effect again.
  device.SetTextFileType(ftComma);
  device.SetFileName("second.txt");
  EXPECT_EQ(device.GetTextFileType(), ftComma);
  EXPECT_EQ(device.GetFileName(), "second.txt");
}

TEST(ppTextFileDevice, PublishedForTheProducerAndRegistered) {
  TppTextFileDevice device(nullptr);
  // Goes through the property names instead of the setters, so renaming or unpublishing a property
  // breaks this test even if the C++ interface stays the same.
  SetOrdProp(&device, "TextFileType", static_cast<Int64>(ftFixedLength));
  SetStrProp(&device, "FileName", "out.txt");
  EXPECT_EQ(device.GetTextFileType(), ftFixedLength);
  EXPECT_EQ(device.GetFileName(), "out.txt");
  // A fresh device, because the format of the one above has already been changed; this checks the
  // default.
  EXPECT_EQ(TppTextFileDevice(nullptr).GetTextFileType(), ftComma);
  EXPECT_EQ(device.Description(), "Text File");

  const std::vector<std::pair<std::string, TClass>> kinds = {
      {"TextFile", TppTextFileDevice::StaticClass()},
      {"ReportTextFile", TppReportTextFileDevice::StaticClass()},
      {"ArchiveFile", TppArchiveDevice::StaticClass()}};
  for (const auto& [name, cls] : kinds) EXPECT_EQ(ppGetDeviceClass(name), cls) << name;
  // Starting up again lists nothing twice.
  ppFileDevicesStartup();
  TStringList list;
  ppGetDeviceClasses(list);
  for (const auto& [name, cls] : kinds) {
    Integer count = 0;
    // The comparison adds 1 for a match. Counting, rather than searching, is what reveals a class
    // listed twice.
    for (Integer i = 0; i < list.GetCount(); ++i) count += list.Get(i) == name;
    EXPECT_EQ(count, 1) << name;
  }
}

// ---- files -------------------------------------------------------------------------------

// A text-file device whose writes fail after `limit` bytes, as on a full disk.
class TFullDiskTextDevice : public TppTextFileDevice {
 public:
  using TppTextFileDevice::TppTextFileDevice;
  void Write(const void* aBuffer, Integer aCount) override {
    // Checks before passing anything on, so a write that would cross the limit leaves no part of
    // itself behind. Reaching the limit exactly is still allowed.
    if (written + aCount > limit) throw EWriteError("Stream write error");
    written += aCount;
    TppTextFileDevice::Write(aBuffer, aCount);
  }
  // Must be raised by the test before the job, since with 0 the first write of any bytes fails.
  Integer limit = 0;
  // Adds up over all writes of the device and is not reset between jobs.
  Integer written = 0;
};

// The tests below compare the complete list of names in the folder, so a forgotten hidden file
// fails them just as a wrong target would.
class ppFileDeviceFiles : public TTempFolderTest {
 protected:
  // Three pages with one record each: "1", "2", "3".
  std::vector<TComponentPtr<TppPage>> ThreePages() { return MakePages({{{"1"}}, {{"2"}}, {{"3"}}}); }
};

TEST_F(ppFileDeviceFiles, CommitsAtTheEndOnly) {
  const std::string target = Path("q.txt");
  WriteFileBytes(target, "old");
  ::chmod(target.c_str(), 0640);
  TppTextFileDevice device(nullptr);
  device.SetFileName(target);
  auto pages = ThreePages();
  device.StartJob();
  device.ReceivePage(pages[0].get());
  device.ReceivePage(pages[1].get());
  // Until the job ends the old file stays as it was, the new one is hidden.
  EXPECT_EQ(ReadFileBytes(target), "old");
  // ASSERT, because the next line indexes the list. The two names are the old target and the
  // hidden file, which lies in the same folder.
  ASSERT_EQ(FolderNames().size(), 2u);
  // The hidden name comes first since a dot sorts before "q". rfind with position 0 is a test for
  // the prefix, leaving the rest of the name open.
  EXPECT_EQ(FolderNames()[0].rfind(".q.txt", 0), 0u) << FolderNames()[0];
  device.ReceivePage(pages[2].get());
  device.EndJob();
  EXPECT_EQ(ReadFileBytes(target), "1\r\n2\r\n3");
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"q.txt"});
  // The mode set by chmod must carry over to the new file. Under the common umask 022 a newly
  // created file would have 0644, so a lost mode shows up here.
  EXPECT_EQ(std::filesystem::status(target).permissions(), std::filesystem::perms(0640));
}

TEST_F(ppFileDeviceFiles, WritesThroughALink) {
  // The file a link names is replaced (also a file that does not exist yet,
  // through two links); the links stay links.
  std::filesystem::create_directory(Path("real"));
  WriteFileBytes(Path("real/q.txt"), "old");
  std::filesystem::create_symlink("real/q.txt", Path("q.txt"));
  // Relative link targets count from the folder of the link: real/link1 leads to link2 in the
  // parent folder, and that one to real/new.txt.
  std::filesystem::create_symlink("../link2", Path("real/link1"));
  // Points to nothing until the second job creates new.txt, so the device has to resolve a link
  // whose end is missing.
  std::filesystem::create_symlink(Path("real/new.txt"), Path("link2"));
  for (const char* link : {"q.txt", "real/link1"}) {
    TppTextFileDevice device(nullptr);
    device.SetFileName(Path(link));
    RunJob(device, ThreePages());
  }
  EXPECT_EQ(ReadFileBytes(Path("real/q.txt")), "1\r\n2\r\n3");
  EXPECT_EQ(ReadFileBytes(Path("real/new.txt")), "1\r\n2\r\n3");
  // If the device had put its finished file at the link's own path, that path would now be a
  // regular file.
  for (const char* link : {"q.txt", "real/link1", "link2"}) EXPECT_TRUE(std::filesystem::is_symlink(Path(link))) << link;
  EXPECT_EQ(FolderNames(), (std::vector<std::string>{"link2", "q.txt", "real"}));
  std::vector<std::string> inReal;
  // Looks into the real folder too, since a hidden file could have been left beside the resolved
  // target instead of beside the link.
  for (const auto& entry : std::filesystem::directory_iterator(Path("real"))) inReal.push_back(entry.path().filename());
  // directory_iterator promises no order, so the names are sorted before the comparison.
  std::sort(inReal.begin(), inReal.end());
  EXPECT_EQ(inReal, (std::vector<std::string>{"link1", "new.txt", "q.txt"}));
}

TEST_F(ppFileDeviceFiles, NewFileGetsTheUsualMode) {
  // The usual 0666 for new files without the bits of 027 gives 0640. The umask belongs to the
  // whole process, so it is put back right after the job.
  const mode_t old = ::umask(027);
  TppTextFileDevice device(nullptr);
  device.SetFileName(Path("new.txt"));
  RunJob(device, ThreePages());
  ::umask(old);
  EXPECT_EQ(std::filesystem::status(Path("new.txt")).permissions(), std::filesystem::perms(0640));
}

TEST_F(ppFileDeviceFiles, UnableToCreate) {
  // A regular file used as a folder in the second path, which gives a different system error from
  // a missing folder.
  WriteFileBytes(Path("plain"), "x");
  for (const auto& [name, reason] : {std::pair{Path("no/such/q.txt"), "No such file or directory"},
                                      std::pair{Path("plain/q.txt"), "Not a directory"}}) {
    TppTextFileDevice device(nullptr);
    device.SetFileName(name);
    try {
      // The failure must surface here, before any page is made, and not at the first write.
      device.StartJob();
      ADD_FAILURE() << "no error for " << name;
    } catch (const EPrintError& e) {
      EXPECT_EQ(std::string(e.what()), "Unable to open file: " + name + ". " + reason);
    }
    EXPECT_FALSE(device.GetBusy());
    // A caller may still end a job that never started; this must neither throw nor create
    // anything.
    device.EndJob();
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"plain"});
  }
}

TEST_F(ppFileDeviceFiles, UnableToReplaceTheTarget) {
  // A folder of that name cannot be replaced by the finished file.
  const std::string target = Path("q.txt");
  // The inner folder makes the target a folder with content, and at the end it proves that the
  // target was not touched.
  std::filesystem::create_directories(target + "/inside");
  TppTextFileDevice device(nullptr);
  device.SetFileName(target);
  auto pages = ThreePages();
  // Starting succeeds although a folder has the target's name, because the pages go to the hidden
  // file; the clash shows when EndJob puts it in place.
  device.StartJob();
  device.ReceivePage(pages[0].get());
  try {
    device.EndJob();
    ADD_FAILURE() << "no error";
  } catch (const EPrintError& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to open file: " + target + ". Is a directory");
  }
  // Even when the commit fails, the job is over and the hidden file is gone, so the device does
  // not stay busy.
  EXPECT_FALSE(device.GetBusy());
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"q.txt"});
  EXPECT_TRUE(std::filesystem::is_directory(target + "/inside"));
}

TEST_F(ppFileDeviceFiles, CancelledJobLeavesNothing) {
  // Cancelled while page 2 arrives (as the publisher does), with and without
  // an earlier file of that name.
  for (bool existing : {false, true}) {
    const std::string target = Path("q.txt");
    // Each pass starts without the target; removing a file that does not exist is no error here.
    std::filesystem::remove(target);
    if (existing) WriteFileBytes(target, "old");
    TppPublisher publisher(nullptr);
    TFakeProducer producer(&publisher, 3);
    // Gives each page its own number as text, so there is something to write before the cancel.
    producer.onPage = [](TppPage* aPage) { AddSavedText(aPage, std::to_string(aPage->GetAbsolutePageNo()), 1, 0); };
    TppTextFileDevice device(nullptr);
    device.SetFileName(target);
    device.SetPublisher(&publisher);
    // Runs inside RequestPages while the pages are being delivered, so the job is cancelled from
    // within its own delivery.
    device.SetOnPageReceive([&](TObject*, TppPage* aPage) {
      if (aPage->GetAbsolutePageNo() == 2) device.CancelJob();
    });
    device.RequestPages();
    // Ending a cancelled job must not turn into a commit of what page 1 has written.
    device.EndJob();
    EXPECT_TRUE(device.GetCancelled());
    EXPECT_EQ(FolderNames(), existing ? std::vector<std::string>{"q.txt"} : std::vector<std::string>{});
    if (existing) {
      EXPECT_EQ(ReadFileBytes(target), "old");
    }
    device.SetPublisher(nullptr);
  }
}

TEST_F(ppFileDeviceFiles, FailedJobCommitsNothing) {
  // A write fails on page 2; the job still ends (as the producer ends it
  // after a failure), and the file must not appear.
  for (bool existing : {false, true}) {
    const std::string target = Path("q.txt");
    std::filesystem::remove(target);
    if (existing) WriteFileBytes(target, "old");
    TFullDiskTextDevice device(nullptr);
    // Page 1 takes three bytes, "1" and its record end. Page 2 needs three more, and 6 is over 4,
    // so the failure falls in page 2 with data already written.
    device.limit = 4;
    device.SetFileName(target);
    auto pages = ThreePages();
    device.StartJob();
    device.ReceivePage(pages[0].get());
    // The error must reach the caller of ReceivePage rather than be swallowed by the device.
    EXPECT_THROW(device.ReceivePage(pages[1].get()), EWriteError);
    // No exception is expected here, yet the device has to remember the failed write and drop the
    // file instead of committing page 1.
    device.EndJob();
    EXPECT_FALSE(device.GetBusy());
    EXPECT_EQ(FolderNames(), existing ? std::vector<std::string>{"q.txt"} : std::vector<std::string>{});
    if (existing) {
      EXPECT_EQ(ReadFileBytes(target), "old");
    }
  }
}

TEST_F(ppFileDeviceFiles, DeviceFreedDuringAJobLeavesNothing) {
  // Declared outside the inner block so that the pages outlive the device.
  auto pages = ThreePages();
  {
    TppTextFileDevice device(nullptr);
    device.SetFileName(Path("q.txt"));
    device.StartJob();
    // The block ends with the job still open: neither EndJob nor CancelJob is called, so the
    // destructor has to remove the hidden file.
    device.ReceivePage(pages[0].get());
  }
  EXPECT_EQ(FolderNames(), std::vector<std::string>{});
}

TEST_F(ppFileDeviceFiles, DelimitedFilesReadBackAsCsv) {
  // Two pages, two records; no field holds a quote, so csv must agree.
  const std::vector<TPageFields> fields = {{{"a,b", 1, 0}, {"c d", 1, 1}, {"e", 1, 2}}, {{"f", 2, 0}, {"", 2, 1}}};
  const std::string script = Path("read.py");
  WriteFileBytes(script,
                 "import csv, json, sys\n"
                 "tab = sys.argv[2] == 'tab'\n"
                 "with open(sys.argv[1], newline='') as f:\n"
                 "    rows = csv.reader(f, delimiter='\\t', quoting=csv.QUOTE_NONE) if tab else csv.reader(f)\n"
                 "    print(json.dumps(list(rows)))\n");
  // Both formats must give the same rows. In the tab file "a,b" stands bare, so the script reads
  // it without quote handling; in the comma file the quotes protect it.
  for (const auto& [type, kind] : {std::pair{ftTab, "tab"}, std::pair{ftComma, "comma"}}) {
    TppTextFileDevice device(nullptr);
    device.SetTextFileType(type);
    device.SetFileName(Path("out.txt"));
    RunJob(device, MakePages(fields));
    const std::string command =
        kPython + " " + script + " " + Path("out.txt") + " " + kind + " > " + Path("rows.json");
    // ASSERT, because after a failed script rows.json could be missing or still hold the rows of
    // the previous pass.
    ASSERT_EQ(std::system(command.c_str()), 0) << kind;
    EXPECT_EQ(ReadFileBytes(Path("rows.json")), "[[\"a,b\", \"c d\", \"e\"], [\"f\", \"\"]]\n") << kind;
  }
}

TEST(ppStreamDevice, ShortWriteRaises) {
  TppTextFileDevice device(nullptr);
  // The three bytes of "abc" do not fit the 2 given here; the device must notice the short count
  // and raise.
  TShortWriteStream stream(2);
  device.SetStream(&stream);
  auto pages = MakePages({{{"abc"}}});
  device.StartJob();
  try {
    device.ReceivePage(pages[0].get());
    ADD_FAILURE() << "no error";
  } catch (const EWriteError& e) {
    EXPECT_STREQ(e.what(), "Stream write error");
  }
  // The job is still closed after the error, and closing it must not raise a second one.
  device.EndJob();
}

// ---- progress ------------------------------------------------------------------------------

// Records every progress text it is given; optionally cancels the job when
// a text arrives, as a click on Cancel would while messages are processed.
class TRecordingCancelDialog : public TppCustomCancelDialog {
 public:
  TRecordingCancelDialog() : TppCustomCancelDialog(nullptr) {}
  void PrintProgressChanged() override {
    texts.push_back(GetPrintProgress());
    // Counted after the push, so cancelAt is 1 for the first text. The default 0 never matches, as
    // the list holds at least one entry by now. CancelJob is called while the device is still in
    // the middle of showing its progress.
    if (cancelAt == static_cast<Integer>(texts.size()) && device) device->CancelJob();
  }
  std::vector<std::string> texts;
  Integer cancelAt = 0;
  // Not owned; a test that wants the cancel sets it together with cancelAt.
  TppDevice* device = nullptr;
};

TEST(ppFileDeviceProgress, TextNamesThePagesReportAndTheFile) {
  // When the page count is named is the devices' common rule (ppDeviceTest);
  // here: the file device's text goes to the dialog with the page's report
  // name and the file name.
  TRecordingCancelDialog dialog;
  TppTextFileDevice device(nullptr);
  TMemoryStream stream;
  device.SetStream(&stream);
  device.SetFileName("q.txt");
  device.SetCancelDialog(&dialog);
  TComponentPtr<TppPage> page(new TppPage(nullptr));
  SetPageFacts(page.get(), 2, 3);
  page->SetDocumentName("Quote");
  device.StartJob();
  device.ReceivePage(page.get());
  device.EndJob();
  const std::string expected = "Printing page 2 of 3 for report Quote on the q.txt";
  // The first text comes from StartJob, the second from ReceivePage; EndJob adds none.
  EXPECT_EQ(dialog.texts, (std::vector<std::string>{"Accessing data...", expected}));
  EXPECT_EQ(device.GetStatus(), expected);
  device.SetCancelDialog(nullptr);
}

TEST(ppFileDeviceProgress, PreliminaryPageKeepsTheText) {
  TRecordingCancelDialog dialog;
  TppPublisher publisher(nullptr);  // the report is not complete yet
  TppTextFileDevice device(nullptr);
  TMemoryStream stream;
  device.SetStream(&stream);
  device.SetPublisher(&publisher);
  device.SetCancelDialog(&dialog);
  auto pages = MakePages({{{"a"}}});
  // A page that is not final must be passed over: no new progress text and no bytes in the stream.
  pages[0]->SetFinal(false);
  device.StartJob();
  device.ReceivePage(pages[0].get());
  EXPECT_EQ(dialog.texts, std::vector<std::string>{"Accessing data..."});
  EXPECT_EQ(device.GetStatus(), "Accessing data...");
  EXPECT_EQ(StreamBytes(stream), "");
  // Closes the open job without a commit, before the dialog and the publisher are detached.
  device.CancelJob();
  device.SetCancelDialog(nullptr);
  device.SetPublisher(nullptr);
}

TEST(ppFileDeviceProgress, CancelWhileShowingProgressStopsAtOnce) {
  // Cancel is clicked while page 2's text is shown: page 2 is not written.
  TRecordingCancelDialog dialog;
  TppTextFileDevice device(nullptr);
  TMemoryStream stream;
  device.SetStream(&stream);
  device.SetCancelDialog(&dialog);
  dialog.device = &device;
  dialog.cancelAt = 3;  // start, page 1, page 2
  auto pages = MakePages({{{"a"}}, {{"b"}}, {{"c"}}});
  device.StartJob();
  device.ReceivePage(pages[0].get());
  // The dialog cancels inside this call, between the progress text and the writing of "b".
  device.ReceivePage(pages[1].get());
  EXPECT_TRUE(device.GetCancelled());
  // Page 1 is complete with its record end, since more pages were to follow, and nothing of page 2
  // was added.
  EXPECT_EQ(StreamBytes(stream), "a\r\n");
  device.SetCancelDialog(nullptr);
}

}  // namespace
