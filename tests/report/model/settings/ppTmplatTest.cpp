// Layout templates without a report: a small component with a child stands
// for the layout. The framing of binary and text templates, where a load
// finds the template in a stream (offset header, first-four-bytes position,
// hostile offsets), files (missing, read-only, a save that fails), a
// database table (insert or edit, the order of the field write, unsuitable
// fields), the template-error dialog's answers and the template's own
// settings, which no load changes.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/FormatSettings.h"
#include "platform/core/ScopeGuard.h"
#include "platform/io/Streams.h"
#include "report/model/ppUserInterface.h"
#include "report/model/settings/ppTmplat.h"
#include "tests/TestSupport.h"
#include "tests/report/model/MemoryPipeline.h"
#include "tests/report/model/ModelTestSupport.h"

namespace {

// A stand-in layout: a number that the text form writes with a decimal
// point, a caption, and a child that refers to its sibling.
class TTmplThing : public TComponent {
  FOLIAN_CLASS(TTmplThing, TComponent)

 public:
  explicit TTmplThing(TComponent* aOwner) : TComponent(aOwner) {}
  Single GetRatio() const { return ratio_; }
  void SetRatio(Single aValue) { ratio_ = aValue; }
  std::string GetCaption() const { return caption_; }
  void SetCaption(const std::string& aValue) { caption_ = aValue; }
  TTmplThing* GetPartner() const { return partner_; }
  void SetPartner(TTmplThing* aValue) { partner_ = aValue; }

 private:
  Single ratio_ = 0;
  std::string caption_;
  TTmplThing* partner_ = nullptr;
};

// Records what a load reads and into which root.
class TTestTemplate : public TppTemplate {
 public:
  explicit TTestTemplate(TComponent* aOwner) : TppTemplate(aOwner) {}
  TComponent* GetRoot() const override { return loadRoot ? loadRoot : TppTemplate::GetRoot(); }
  TComponent* loadRoot = nullptr;
  std::vector<TComponent*> read;
  Integer offsetSeen = -1;
  TppFormatType formatSeen = ftBinary;
  std::vector<std::string> calls;

 protected:
  void ComponentRead(TComponent* aComponent) override {
    read.push_back(aComponent);
    offsetSeen = GetOffset();
    formatSeen = GetFormat();
  }
  void EndLoad(bool aSuccess) override {
    calls.push_back(aSuccess ? "EndLoad(ok)" : "EndLoad(failed)");
    TppTemplate::EndLoad(aSuccess);
  }
  bool StartSave() override {
    calls.push_back("StartSave");
    return true;
  }
  void EndSave(bool aSuccess) override { calls.push_back(aSuccess ? "EndSave(ok)" : "EndSave(failed)"); }
};

// The busy cursor's calls, and a template-error dialog that answers as told.
class TTemplateUserInterface : public TppUserInterface {
 public:
  void SetBusy(bool aBusy) override { busy.push_back(aBusy); }
  TComponent* CreateDialog(const std::string& aAbstractClass, TppDialogOwner aOwner, bool) override;
  std::vector<bool> busy;
  std::vector<TModalResult> answers;  // one per dialog, in order
  std::vector<std::string> shown;     // the messages the dialogs showed
  std::vector<TppDialogOwner> owners;
};

class TFakeErrorDialog : public TComponent, public IppTemplateErrorDialog {
 public:
  TFakeErrorDialog(TTemplateUserInterface& aUi, TModalResult aAnswer) : TComponent(nullptr), ui_(aUi), answer_(aAnswer) {}
  TComponent* FormComponent() override { return this; }
  TppProducer* GetReport() const override { return nullptr; }
  void SetReport(TppProducer*) override {}
  Integer GetLanguageIndex() const override { return 0; }
  void SetLanguageIndex(Integer) override {}
  void SetAfterActivate(const TNotifyEvent&) override {}
  void SetOnCancel(const TNotifyEvent&) override {}
  void SetOnClosing(const TNotifyEvent&) override {}
  void SetOnDestroying(const TNotifyEvent&) override {}
  void Show() override {}
  TModalResult ShowModal() override { return answer_; }
  void Close() override {}
  void Release() override {}
  bool IsModal() const override { return false; }
  void SetModalResult(TModalResult) override {}
  bool GetVisible() const override { return false; }
  void SetWindowState(TWindowState) override {}
  void SetPosition(TPosition) override {}
  void SetErrorMessage(const std::string& aMessage) override { ui_.shown.push_back(aMessage); }

 private:
  TTemplateUserInterface& ui_;
  TModalResult answer_;
};

TComponent* TTemplateUserInterface::CreateDialog(const std::string& aAbstractClass, TppDialogOwner aOwner, bool) {
  if (aAbstractClass != ppTemplateErrorDialogClass || answers.empty()) return nullptr;
  owners.push_back(aOwner);
  const TModalResult answer = answers.front();
  answers.erase(answers.begin());
  return new TFakeErrorDialog(*this, answer);
}

}  // namespace

FOLIAN_IMPLEMENT_CLASS(TTmplThing, TComponent, [](TClassBuilder<TTmplThing>& b) {
  b.Property("Ratio", &TTmplThing::GetRatio, &TTmplThing::SetRatio);
  b.Property("Caption", &TTmplThing::GetCaption, &TTmplThing::SetCaption);
  b.Property("Partner", &TTmplThing::GetPartner, &TTmplThing::SetPartner);
})

namespace {

std::string ReadFileBytes(const std::string& aName) {
  std::ifstream in(aName, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& aName, const std::string& aBytes) {
  std::ofstream(aName, std::ios::binary) << aBytes;
}

std::string LE32(uint32_t v) {
  return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                     static_cast<char>(v >> 24)};
}

class Template : public TempFolderTest {
 protected:
  Template() : TempFolderTest("template") {}
  void SetUp() override {
    TempFolderTest::SetUp();
    static const bool registered = [] {
      RegisterClasses({TTmplThing::StaticClass(), TMemoryPipeline::StaticClass()});
      return true;
    }();
    (void)registered;
    form = TComponentPtr<TComponent>(new TComponent(nullptr));
    thing = new TTmplThing(form.get());
    thing->SetName("Thing1");
    thing->SetRatio(1.5f);
    thing->SetCaption("Quote");
    templ = std::make_unique<TTestTemplate>(thing);
    target = TComponentPtr<TComponent>(new TComponent(nullptr));
    templ->loadRoot = target.get();
  }
  void TearDown() override {
    templ.reset();
    form.reset();
    target.reset();
    TempFolderTest::TearDown();
  }

  std::string Saved(TppFormatType aFormat, Integer aOffset = 0) {
    templ->SetFormat(aFormat);
    templ->SetOffset(aOffset);
    TStringStream out;
    templ->SaveToStream(&out);
    templ->SetFormat(ftBinary);
    templ->SetOffset(0);
    return out.GetDataString();
  }
  // Loads aBytes into the target root; the thing read, or nullptr.
  TTmplThing* Load(const std::string& aBytes) {
    TStringStream in(aBytes);
    templ->LoadFromStream(&in);
    return templ->read.empty() ? nullptr : dynamic_cast<TTmplThing*>(templ->read.back());
  }
  std::string Path(const std::string& aName) const { return folder + "/" + aName; }

  TComponentPtr<TComponent> form;
  TTmplThing* thing = nullptr;
  std::unique_ptr<TTestTemplate> templ;
  TComponentPtr<TComponent> target;
};

// ---- framing ------------------------------------------------------------------------------------------

// A binary template is the component stream and one more list end; its text
// form converts back to the same bytes, and loads as the same layout.
TEST_F(Template, BinaryAndTextFormsFrameTheSameComponentStream) {
  const std::string binary = Saved(ftBinary);
  TStringStream alone;
  {
    TWriter writer(alone);
    writer.Root = form.get();
    writer.WriteSignature();
    writer.WriteComponent(thing);
  }
  EXPECT_EQ(binary, alone.GetDataString() + std::string(1, '\0'));
  const std::string text = Saved(ftASCII);
  ASSERT_EQ(text.rfind("object Thing1: TTmplThing", 0), 0u) << text;
  EXPECT_EQ(TextToBinary(text) + std::string(1, '\0'), binary);

  for (const auto& [stored, format] : {std::pair{binary, ftBinary}, std::pair{text, ftASCII}}) {
    templ->read.clear();
    TComponentPtr<TComponent> root(new TComponent(nullptr));
    templ->loadRoot = root.get();
    TTmplThing* loaded = Load(stored);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->Owner(), root.get());
    EXPECT_EQ(loaded->GetRatio(), 1.5f);
    EXPECT_EQ(loaded->GetCaption(), "Quote");
    EXPECT_EQ(templ->formatSeen, format);
  }
}

// The text form keeps "." under a locale whose decimal separator is ",", and
// reads back under it to the same value.
TEST_F(Template, TextFormIgnoresTheUsersDecimalSeparator) {
  const TFormatSettings saved = *FormatSettings();
  const ScopeExit restore([&saved] { SetFormatSettings(saved); });
  ChangeFormatSettings([](TFormatSettings& fs) {
    fs.DecimalSeparator = ",";
    fs.ThousandSeparator = ".";
  });
  thing->SetRatio(2.25f);
  const std::string text = Saved(ftASCII);
  EXPECT_NE(text.find("Ratio = 2.25"), std::string::npos) << text;
  EXPECT_EQ(text.find(','), std::string::npos) << text;
  TTmplThing* loaded = Load(text);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetRatio(), 2.25f);
}

// ---- where the template is found ------------------------------------------------------------------------

TEST_F(Template, FindsTheTemplateAtTheOffsetAtZeroOrWhereTheFirstFourBytesSay) {
  const std::string binary = Saved(ftBinary);
  const std::string text = Saved(ftASCII);
  const std::string header16 = LE32(16) + std::string(12, 'h');
  const std::string junk16(16, 'j');
  struct Case {
    const char* name;
    std::string bytes;
    Integer offset;         // the template's setting
    Integer foundAt;        // -1: "Invalid Template Format"
    TppFormatType format;
  };
  const Case cases[] = {
      {"binary at 0", binary, 0, 0, ftBinary},
      {"text at 0", text, 0, 0, ftASCII},
      {"position in the first four bytes", header16 + binary, 0, 16, ftBinary},
      {"text after such a header", header16 + text, 0, 16, ftASCII},
      {"the offset set", junk16 + binary, 16, 16, ftBinary},
      {"an offset pointing nowhere", binary + junk16, 7, 0, ftBinary},
      {"an offset past the end", binary, 0x7FFFFFFF, 0, ftBinary},
      {"a negative offset", binary, -5, 0, ftBinary},
      {"no signature anywhere", junk16 + junk16, 0, -1, ftBinary},
      {"an empty stream", "", 0, -1, ftBinary},
      {"a cut signature", "TPF", 0, -1, ftBinary},
      {"a cut text signature", "objec", 0, -1, ftBinary},
      {"a position past the end", LE32(0x7FFFFFF0) + junk16, 0, -1, ftBinary},
      {"a position where the signature does not fit", LE32(18) + std::string(12, 'h') + "TPF0", 0, -1, ftBinary},
      {"a negative position", LE32(0xFFFFFFF0) + junk16, 0, -1, ftBinary},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    templ->read.clear();
    TComponentPtr<TComponent> root(new TComponent(nullptr));
    templ->loadRoot = root.get();
    templ->SetOffset(c.offset);
    templ->SetFormat(ftBinary);
    if (c.foundAt < 0) {
      EXPECT_EQ(MessageOf<EInvalidTemplateError>([&] { Load(c.bytes); }), "Invalid Template Format");
      EXPECT_TRUE(templ->read.empty());
    } else {
      TTmplThing* loaded = Load(c.bytes);
      ASSERT_NE(loaded, nullptr);
      EXPECT_EQ(loaded->GetCaption(), "Quote");
      EXPECT_EQ(templ->offsetSeen, c.foundAt);
      EXPECT_EQ(templ->formatSeen, c.format);
    }
    // The template's own settings are back.
    EXPECT_EQ(templ->GetOffset(), c.offset);
    EXPECT_EQ(templ->GetFormat(), ftBinary);
  }
}

// A template saved with an offset leaves the header to the caller, who sees
// the whole stream in AfterSave; it loads with that offset set.
TEST_F(Template, AnOffsetLeavesAHeaderTheAfterSaveHandlerFills) {
  templ->AfterSave = [](TObject*, TStream* aStream) {
    aStream->SetPosition(0);
    aStream->WriteBuffer("HEAD", 4);
  };
  const std::string stored = Saved(ftBinary, 8);
  ASSERT_EQ(stored.substr(0, 12), std::string("HEAD") + std::string(4, '\0') + "TPF0");
  templ->AfterSave = nullptr;
  templ->SetOffset(8);
  TTmplThing* loaded = Load(stored);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(templ->offsetSeen, 8);
  // A header the target holds already stays.
  TStringStream target(std::string("PREFIXED"));
  target.SetPosition(0);
  templ->SaveToStream(&target);
  EXPECT_EQ(target.GetDataString(), "PREFIXED" + stored.substr(8));
}

// ---- the template's own settings ----------------------------------------------------------------------------

// Whatever a load finds or fails with, the template's settings are the ones
// it had; the events see the stream and the owner.
TEST_F(Template, LoadsNeverChangeTheTemplatesOwnSettings) {
  templ->SetFileName(Path("own.rtm"));
  templ->SetSaveTo(stDatabase);
  templ->SetShowBusyCursor(false);
  templ->GetDatabaseSettings()->SetName("own");
  std::vector<std::string> events;
  templ->BeforeLoad = [&](TObject* aSender, TStream* aStream) {
    events.push_back(aSender == templ.get() && aStream ? "BeforeLoad" : "BeforeLoad?");
  };
  templ->AfterLoad = [&](TObject* aSender) { events.push_back(aSender == thing ? "AfterLoad" : "AfterLoad?"); };
  const std::string text = Saved(ftASCII);
  for (const std::string& bytes : {LE32(16) + std::string(12, 'h') + text, std::string("garbage"),
                                   text.substr(0, text.size() / 2)}) {
    templ->read.clear();
    TComponentPtr<TComponent> root(new TComponent(nullptr));
    templ->loadRoot = root.get();
    events.clear();
    try {
      Load(bytes);
    } catch (const Exception&) {
    }
    EXPECT_EQ(events, (std::vector<std::string>{"BeforeLoad", "AfterLoad"}));
    EXPECT_EQ(templ->GetFileName(), Path("own.rtm"));
    EXPECT_EQ(templ->GetOffset(), 0);
    EXPECT_EQ(templ->GetSaveTo(), stDatabase);
    EXPECT_EQ(templ->GetFormat(), ftBinary);
    EXPECT_FALSE(templ->GetShowBusyCursor());
    EXPECT_EQ(templ->GetDatabaseSettings()->GetName(), "own");
  }
}

// ---- files ------------------------------------------------------------------------------------------------

TEST_F(Template, FilesRoundTripAndAMissingFileIsNamed) {
  templ->SetFileName(Path("layout.rtm"));
  templ->SaveToFile();
  EXPECT_EQ(ReadFileBytes(Path("layout.rtm")), Saved(ftBinary));
  templ->LoadFromFile();
  auto* loaded = dynamic_cast<TTmplThing*>(templ->read.back());
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetCaption(), "Quote");
  // Nothing but the file is left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
  templ->SetFileName(Path("missing.rtm"));
  EXPECT_EQ(MessageOf<ETemplateLoadError>([&] { templ->Load(); }), "File not found: " + Path("missing.rtm"));
}

// A read-only file (by its mode bits, whoever runs the test) is refused and
// stays as it was; the save ends unsuccessfully and the busy cursor goes.
TEST_F(Template, AReadOnlyFileIsRefusedAndKept) {
  TTemplateUserInterface ui;
  TppUserInterfaceScope scope(ui);
  const std::string file = Path("locked.rtm");
  WriteFileBytes(file, "old contents");
  std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
  templ->SetFileName(file);
  EXPECT_TRUE(templ->IsReadOnly());
  EXPECT_EQ(MessageOf<ETemplateSaveError>([&] { templ->Save(); }), "File is read-only.");
  EXPECT_EQ(ReadFileBytes(file), "old contents");
  EXPECT_EQ(templ->calls, (std::vector<std::string>{"StartSave", "EndSave(failed)"}));
  EXPECT_EQ(ui.busy, (std::vector<bool>{true, false}));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
  std::filesystem::permissions(file, std::filesystem::perms::owner_all);
  EXPECT_FALSE(templ->IsReadOnly());
}

// A save that fails after the template is written (here the AfterSave
// handler) leaves the old file whole and no temporary file beside it, and
// does not count as a save.
TEST_F(Template, AFailedSaveKeepsTheOldFileAndSaysSo) {
  const std::string file = Path("layout.rtm");
  WriteFileBytes(file, "old contents");
  templ->SetFileName(file);
  templ->AfterSave = [](TObject*, TStream*) { throw EWriteError("disk full"); };
  EXPECT_EQ(MessageOf<EWriteError>([&] { templ->SaveToFile(); }), "disk full");
  EXPECT_EQ(ReadFileBytes(file), "old contents");
  EXPECT_EQ(templ->calls, (std::vector<std::string>{"StartSave", "EndSave(failed)"}));
  templ->calls.clear();
  EXPECT_EQ(MessageOf<EWriteError>([&] {
              TStringStream out;
              templ->SaveToStream(&out);
            }),
            "disk full");
  EXPECT_EQ(templ->calls, (std::vector<std::string>{"StartSave", "EndSave(failed)"}));
  // A folder that does not exist, or a file where the folder should be:
  // nothing is made, and the message names the file asked for (not the
  // hidden one the template is first written to) and the reason.
  templ->AfterSave = nullptr;
  WriteFileBytes(Path("plain"), "plain");
  const struct {
    std::string file;
    const char* reason;
  } refused[] = {{Path("missing/layout.rtm"), "No such file or directory"},
                 {Path("plain/layout.rtm"), "Not a directory"}};
  for (const auto& c : refused) {
    templ->calls.clear();
    templ->SetFileName(c.file);
    EXPECT_EQ(MessageOf<EFCreateError>([&] { templ->SaveToFile(); }),
              "Cannot create file \"" + c.file + "\". " + c.reason);
    EXPECT_EQ(templ->calls, (std::vector<std::string>{"StartSave", "EndSave(failed)"}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 2);
    EXPECT_EQ(ReadFileBytes(file), "old contents");
  }
}

// ---- a database table --------------------------------------------------------------------------------------------

class TemplateTable : public Template {
 protected:
  void SetUp() override {
    Template::SetUp();
    table = new TMemoryPipeline(form.get());
    table->SetName("Templates");
    table->AddColumn("Name", dtString);
    table->AddColumn("Layout", dtBLOB);
    table->AddColumn("Path", dtString);
    table->AddColumn("Count", dtInteger);
    table->AddRow({Variant("Other"), Variant(std::string("x")), Variant(std::string()), Variant(1)});
    TppTemplateDBSettings* db = templ->GetDatabaseSettings();
    db->SetDataPipeline(table);
    db->SetNameField("Name");
    db->SetTemplateField("Layout");
    db->SetName("quote");
    templ->SetSaveTo(stDatabase);
  }
  TMemoryPipeline* table = nullptr;
};

// A new name inserts a row, a known one (any case) edits it; the AfterSave
// handler runs before the field is written, the row is posted after.
TEST_F(TemplateTable, SavesByInsertOrEditAndLoadsBack) {
  const std::string first = Saved(ftBinary);
  templ->calls.clear();
  std::vector<std::string> seen;
  templ->AfterSave = [&](TObject*, TStream*) {
    seen.push_back(table->Editing() ? VarToStr(table->RowValue(table->CurrentRow(), "Layout")) : "<not editing>");
  };
  templ->Save();
  ASSERT_EQ(table->RowCount(), 2);
  EXPECT_EQ(table->insertCalls, 1);
  EXPECT_EQ(table->editCalls, 0);
  EXPECT_EQ(table->postCalls, 1);
  EXPECT_EQ(VarToStr(table->RowValue(1, "Name")), "quote");
  EXPECT_EQ(VarToStr(table->RowValue(1, "Layout")), first);
  EXPECT_EQ(seen, std::vector<std::string>{""});

  thing->SetCaption("Changed");
  templ->GetDatabaseSettings()->SetName("QUOTE");
  templ->Save();
  EXPECT_EQ(table->RowCount(), 2);
  EXPECT_EQ(table->insertCalls, 1);
  EXPECT_EQ(table->editCalls, 1);
  EXPECT_EQ(table->postCalls, 2);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_NE(seen[1].find("Quote"), std::string::npos);
  EXPECT_EQ(templ->calls, (std::vector<std::string>{"StartSave", "EndSave(ok)", "StartSave", "EndSave(ok)"}));

  templ->Load();
  ASSERT_EQ(templ->read.size(), 1u);
  EXPECT_EQ(dynamic_cast<TTmplThing*>(templ->read[0])->GetCaption(), "Changed");
}

// A finder handler answers in place of the table's own search.
TEST_F(TemplateTable, AFindRecordHandlerDecides) {
  templ->Save();
  std::vector<std::string> asked;
  templ->OnFindRecord = [&](TObject*, const std::string& aName) {
    asked.push_back(aName);
    return false;
  };
  templ->Save();
  EXPECT_EQ(asked, std::vector<std::string>{"quote"});
  EXPECT_EQ(table->insertCalls, 2);
  EXPECT_EQ(MessageOf<ETemplateLoadError>([&] { templ->Load(); }), "Record not found: quote");
}

// What cannot be loaded or stored says why and changes nothing.
TEST_F(TemplateTable, MissingRecordsAndUnsuitableFieldsAreRefused) {
  TppTemplateDBSettings* db = templ->GetDatabaseSettings();
  EXPECT_EQ(MessageOf<ETemplateLoadError>([&] { templ->Load(); }), "Record not found: quote");
  db->SetTemplateField("Count");
  EXPECT_EQ(MessageOf<ETemplateSaveError>([&] { templ->Save(); }), "Cannot store a template to a field of this type.");
  EXPECT_EQ(MessageOf<ETemplateSaveError>([&] { templ->Load(); }), "Cannot store a template to a field of this type.");
  db->SetTemplateField("");
  templ->Save();  // incomplete settings: nothing at all
  db->SetTemplateField("Layout");
  db->SetNameField("");
  templ->Save();
  EXPECT_EQ(table->insertCalls + table->editCalls + table->postCalls, 0);
  EXPECT_TRUE(templ->calls.empty());
  db->SetNameField("Name");
  db->SetDataPipeline(nullptr);
  EXPECT_EQ(MessageOf<ETemplateLoadError>([&] { templ->Load(); }), "Record not found: quote");
  EXPECT_EQ(table->RowCount(), 1);
}

// A field that cannot be read is the database's error, said as such.
TEST_F(TemplateTable, AFieldThatCannotBeReadIsADatabaseError) {
  class TFailingTable : public TMemoryPipeline {
   public:
    using TMemoryPipeline::TMemoryPipeline;
    void GetFieldAsStream(const std::string&, TStream*) override { throw EDataError("connection lost"); }
  };
  auto* failing = new TFailingTable(form.get());
  failing->AddColumn("Name", dtString);
  failing->AddColumn("Layout", dtBLOB);
  failing->AddRow({Variant("quote"), Variant(std::string("TPF0"))});
  templ->GetDatabaseSettings()->SetDataPipeline(failing);
  EXPECT_EQ(MessageOf<ETemplateLoadError>([&] { templ->Load(); }), "Error reading template from database.");
  EXPECT_TRUE(templ->read.empty());
}

// A text field may name a template file instead of holding one.
TEST_F(TemplateTable, ATextFieldMayNameTheTemplateFile) {
  WriteFileBytes(Path("stored.rtm"), Saved(ftASCII));
  table->AddRow({Variant("quote"), Variant(std::string()), Variant(Path("stored.rtm")), Variant(0)});
  templ->GetDatabaseSettings()->SetTemplateField("Path");
  templ->Load();
  ASSERT_EQ(templ->read.size(), 1u);
  EXPECT_EQ(templ->formatSeen, ftASCII);
}

// ---- read errors --------------------------------------------------------------------------------------------------

// A layout with two properties this program does not know: each error asks
// the user (Ignore goes on, All stops asking, Cancel ends the load); without
// a dialog the first error ends it.
TEST_F(Template, ReadErrorsAskTheUserThroughTheErrorDialog) {
  std::string text = Saved(ftASCII);
  const size_t at = text.find("  Caption");
  ASSERT_NE(at, std::string::npos);
  text.insert(at, "  Colour = 3\r\n  Shade = 4\r\n");
  struct Case {
    const char* name;
    std::vector<TModalResult> answers;
    bool loads;
    size_t asked;
  };
  for (const Case& c : {Case{"ignore each", {mrIgnore, mrIgnore}, true, 2}, Case{"ignore all", {mrAll}, true, 1},
                        Case{"cancel", {mrCancel}, false, 1}, Case{"no dialog", {}, false, 0}}) {
    SCOPED_TRACE(c.name);
    TTemplateUserInterface ui;
    ui.answers = c.answers;
    TppUserInterfaceScope scope(ui);
    templ->read.clear();
    TComponentPtr<TComponent> root(new TComponent(nullptr));
    templ->loadRoot = root.get();
    if (c.loads) {
      TTmplThing* loaded = Load(text);
      ASSERT_NE(loaded, nullptr);
      EXPECT_EQ(loaded->GetCaption(), "Quote");
    } else {
      EXPECT_THROW(Load(text), Exception);
      EXPECT_EQ(root->ComponentCount(), 0);
    }
    ASSERT_EQ(ui.shown.size(), c.asked);
    for (const std::string& shown : ui.shown) {
      EXPECT_NE(shown.find("does not exist"), std::string::npos) << shown;
      EXPECT_NE(shown.find("\nIgnore the error and continue?"), std::string::npos) << shown;
    }
    for (TppDialogOwner owner : ui.owners) EXPECT_EQ(owner, TppDialogOwner::Application);
    // The busy cursor came and went, whatever the outcome.
    EXPECT_EQ(ui.busy, (std::vector<bool>{true, false}));
  }
}

// On another thread (a background print) nobody is asked: the first read
// error ends the load, even with a user interface that would answer.
TEST_F(Template, AWorkerThreadsReadErrorsEndTheLoadUnasked) {
  std::string text = Saved(ftASCII);
  text.insert(text.find("  Caption"), "  Colour = 3\r\n");
  std::string error;
  TTemplateUserInterface ui;
  ui.answers = {mrIgnore};
  std::thread worker([&] {
    TppUserInterfaceScope scope(ui);
    error = MessageOf<Exception>([&] { Load(text); });
  });
  worker.join();
  EXPECT_NE(error.find("does not exist"), std::string::npos) << error;
  EXPECT_TRUE(ui.shown.empty());
  EXPECT_TRUE(templ->read.empty());
  EXPECT_EQ(target->ComponentCount(), 0);
}

}  // namespace
