// A report's template: a layout saved and loaded back into a report of a
// form gives the same layout byte for byte (binary and text); a load that
// fails leaves the report as it was; names the form already uses are
// renamed with the references to them; a save marks the report saved only
// when it succeeded; a report kept in its template reloads it when read;
// New empties the report.
#include <gtest/gtest.h>


#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "platform/core/FormatSettings.h"
#include "platform/core/ScopeGuard.h"
#include "platform/graphics/GuiSystem.h"
#include "platform/rtti/ObjectText.h"
#include "report/generation/core/ppBands.h"
#include "report/generation/core/ppCtrls.h"
#include "report/generation/core/ppReportTemplate.h"
#include "report/generation/printables/ppMemo.h"
#include "report/generation/report/ppReport.h"
#include "report/generation/report/ppSubRpt.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/printers/ppPrinterSetup.h"
#include "tests/TestSupport.h"
#include "tests/report/output/FileDeviceTesting.h"

namespace {

// A layout of two bands: a label and two memos, the second shifting
// relative to the first.
const char* const kLayout = R"(object ppReport1: TppReport
  PrinterSetup.DocumentName = 'Template'
  PrinterSetup.mmPaperHeight = 297000
  PrinterSetup.mmPaperWidth = 210000
  Units = utMillimeters
  Version = '10.09'
  object ppHeaderBand1: TppHeaderBand
    mmBottomOffset = 0
    mmHeight = 22000
    mmPrintPosition = 0
    object ppLabel1: TppLabel
      UserName = 'Label1'
      AutoSize = False
      Caption = 'Header'
      Font.Name = 'Arial'
      Font.Size = 10
      mmHeight = 5000
      mmLeft = 1500
      mmTop = 0
      mmWidth = 40000
    end
  end
  object ppDetailBand1: TppDetailBand
    mmBottomOffset = 0
    mmHeight = 30000
    mmPrintPosition = 0
    object ppMemo1: TppMemo
      UserName = 'Memo1'
      Lines.Strings = (
        'First')
      Stretch = True
      mmHeight = 5000
      mmLeft = 0
      mmTop = 0
      mmWidth = 60000
    end
    object ppMemo2: TppMemo
      UserName = 'Memo2'
      Lines.Strings = (
        'Second')
      ShiftRelativeTo = ppMemo1
      Stretch = True
      mmHeight = 5000
      mmLeft = 0
      mmTop = 6000
      mmWidth = 60000
    end
  end
end
)";

// Hears when the components it watches are freed.
class TFreeWatch : public TComponent {
 public:
  TFreeWatch() : TComponent(nullptr) {}
  void Watch(TComponent* aComponent) { FreeNotification(aComponent); }
  std::vector<TComponent*> freed;

 protected:
  void Notification(TComponent* aComponent, TOperation aOperation) override {
    TComponent::Notification(aComponent, aOperation);
    if (aOperation == opRemove) freed.push_back(aComponent);
  }
};

// kLayout with its report's name, inside a form (the report's owner).
std::string FormText(const std::string& aReportName = "ppReport1", const std::string& aReportExtra = "") {
  std::string layout = kLayout;
  layout.replace(layout.find("ppReport1"), 9, aReportName);
  if (!aReportExtra.empty()) layout.insert(layout.find("  Units"), aReportExtra);
  std::string text = "object Form1: TComponent\n";
  size_t start = 0;
  while (start < layout.size()) {
    const size_t end = layout.find('\n', start);
    text += "  " + layout.substr(start, end - start) + "\n";
    start = end + 1;
  }
  return text + "end\n";
}

class ReportTemplate : public TTempFolderTest {
 protected:
  void SetUp() override {
    TTempFolderTest::SetUp();
    EnsureGuiSystem();
    ppSetScreenResolutionProvider([] { return 96; });
    for (TClass c : {TppReport::StaticClass(), TppLabel::StaticClass(), TppMemo::StaticClass(),
                     TppDetailBand::StaticClass(), TppHeaderBand::StaticClass()})
      (void)c;
    form = NewForm();
    report = dynamic_cast<TppReport*>(form->FindComponent("ppReport1"));
    ASSERT_NE(report, nullptr);
  }
  void TearDown() override {
    form.reset();
    ppSetScreenResolutionProvider(nullptr);
    TTempFolderTest::TearDown();
  }

  static TComponentPtr<TComponent> NewForm(const std::string& aText = FormText()) {
    TComponentPtr<TComponent> f(new TComponent(nullptr));
    ReadBinary(TextToBinary(aText), f.get());
    return f;
  }
  // The report as its form writes it.
  static std::string Layout(TppCustomReport* aReport) { return BinaryInOwner(aReport); }
  static std::string Saved(TppCustomReport* aReport, TppFormatType aFormat) {
    TppReportTemplate* t = aReport->GetTemplate();
    const TppFormatType old = t->GetFormat();
    t->SetFormat(aFormat);
    TStringStream out;
    t->SaveToStream(&out);
    t->SetFormat(old);
    return out.GetDataString();
  }
  static void Load(TppCustomReport* aReport, const std::string& aBytes) {
    TStringStream in(aBytes);
    aReport->GetTemplate()->LoadFromStream(&in);
  }
  template <class T>
  T* Find(const std::string& aName) const {
    return dynamic_cast<T*>(form->FindComponent(aName));
  }

  TComponentPtr<TComponent> form;
  TppReport* report = nullptr;
};

// Saved, loaded into the report of another form and saved again: the same
// bytes, from the binary and from the text form; the text form converts to
// the binary one byte for byte.
TEST_F(ReportTemplate, RoundTripsByteForByteThroughBinaryAndText) {
  const std::string binary = Saved(report, ftBinary);
  const std::string text = BinaryToCrLfText(binary);
  ASSERT_EQ(text.rfind("object ppReport1: TppReport", 0), 0u);
  // A text save is that conversion of the layout (which then records its
  // own format).
  report->GetTemplate()->SetFormat(ftASCII);
  EXPECT_EQ(Saved(report, ftASCII), BinaryToCrLfText(Layout(report)));
  report->GetTemplate()->SetFormat(ftBinary);
  for (const std::string& stored : {binary, text}) {
    TComponentPtr<TComponent> other(new TComponent(nullptr));
    auto* fresh = new TppReport(other.get());
    fresh->SetName("ppReport1");
    Load(fresh, stored);
    EXPECT_EQ(Saved(fresh, ftBinary), binary);
    EXPECT_EQ(other->ComponentCount(), form->ComponentCount());
    EXPECT_FALSE(fresh->GetState() & pstLoadingTemplate);
    EXPECT_FALSE(fresh->GetModified());
  }
}

// Under a locale with "," for decimals the text form has no decimal comma
// in it and loads back to the same layout.
TEST_F(ReportTemplate, TextFormUnderAGermanLocaleKeepsDecimalPoints) {
  const TFormatSettings saved = *FormatSettings();
  const ScopeExit restore([&saved] { SetFormatSettings(saved); });
  ChangeFormatSettings([](TFormatSettings& fs) {
    fs.DecimalSeparator = ",";
    fs.ThousandSeparator = ".";
  });
  report->SetColumnWidth(12.5f);
  const std::string before = Layout(report);
  const std::string text = Saved(report, ftASCII);
  EXPECT_FALSE(std::regex_search(text, std::regex("[0-9],[0-9]"))) << text;
  TComponentPtr<TComponent> other(new TComponent(nullptr));
  auto* fresh = new TppReport(other.get());
  fresh->SetName("ppReport1");
  Load(fresh, text);
  EXPECT_EQ(Layout(fresh), before);
}

// A damaged or cut template raises and leaves the report as it was, with
// no component added to or lost from the form.
TEST_F(ReportTemplate, AFailedLoadLeavesTheReportAsItWas) {
  const std::string binary = Saved(report, ftBinary);
  const std::string text = Saved(report, ftASCII);
  report->SetColumnWidth(3);  // differs from the template
  const std::string before = Layout(report);
  const Integer components = form->ComponentCount();
  // A label alone, as a binary object (without "TPF0").
  TStringStream labelText("object ppLabel9: TppLabel\r\nend\r\n"), labelBinary("");
  ObjectTextToBinary(labelText, labelBinary);
  const std::string label = labelBinary.GetDataString().substr(4);
  const std::string reportObject = binary.substr(4, binary.size() - 5);
  const std::string cases[] = {
      binary.substr(0, binary.size() / 2),
      binary.substr(0, binary.size() - 2),
      text.substr(0, text.size() / 2),
      "TPF0" + std::string(40, '\xFF'),
      std::string("TPF0\0", 5),  // a well-formed template without a report
      "object ppLabel9: TppLabel\r\nend\r\n",  // a component, but no report
      "TPF0" + reportObject + reportObject + std::string(1, '\0'),  // two reports
      "TPF0" + reportObject + label + std::string(1, '\0'),         // a report and a stranger
      "TPF0" + label + reportObject + std::string(1, '\0'),
  };
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(bytes.size());
    EXPECT_THROW(Load(report, bytes), Exception);
    EXPECT_EQ(Layout(report), before);
    EXPECT_EQ(form->ComponentCount(), components);
    EXPECT_FALSE(report->GetState() & pstLoadingTemplate);
    ASSERT_NE(Find<TppMemo>("ppMemo2"), nullptr);
    EXPECT_EQ(Find<TppMemo>("ppMemo2")->GetShiftRelativeTo(), Find<TppMemo>("ppMemo1"));
  }
}

// The form already has a component named as one of the layout's: the read
// one is renamed, and the layout's reference to it follows the new name.
TEST_F(ReportTemplate, ClashingNamesAreRenamedAndReferencesFollow) {
  const std::string binary = Saved(report, ftBinary);
  // The report's own memo goes when the layout replaces it, with its band.
  TppMemo* old = Find<TppMemo>("ppMemo1");
  old->SetName("ppMemoOld");
  TFreeWatch watch;
  watch.Watch(old);
  watch.Watch(old->GetBand());
  auto* stranger = new TppMemo(form.get());
  stranger->SetName("ppMemo1");
  report->GetTemplate()->SetFileName(Path("kept.rtm"));
  report->GetTemplate()->SetFormat(ftASCII);
  Load(report, binary);
  // Renamed in reading order: the first memo takes "ppMemo2", so the second
  // clashes with it in turn.
  TppMemo* second = nullptr;
  for (Integer i = 0; i < form->ComponentCount(); ++i)
    if (auto* memo = dynamic_cast<TppMemo*>(form->Components(i)); memo && memo->GetUserName() == "Memo2") second = memo;
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetName(), "ppMemo3");
  EXPECT_EQ(Find<TppMemo>("ppMemoOld"), nullptr);
  EXPECT_EQ(watch.freed.size(), 2u);
  EXPECT_EQ(Find<TppMemo>("ppMemo1"), stranger);
  TppStretchable* first = second->GetShiftRelativeTo();
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first, stranger);
  EXPECT_EQ(first->GetBand(), second->GetBand());
  EXPECT_EQ(first->GetBand()->GetReport(), report);
  EXPECT_EQ(first->GetName(), "ppMemo2");
  EXPECT_EQ(first->GetUserName(), "Memo1");
  // The template's own settings stay.
  EXPECT_EQ(report->GetTemplate()->GetFileName(), Path("kept.rtm"));
  EXPECT_EQ(report->GetTemplate()->GetFormat(), ftASCII);
}

// While saving the report carries the saving flag; a save that succeeded
// clears Modified, one that failed keeps it and raises.
TEST_F(ReportTemplate, OnlyASuccessfulSaveMarksTheReportSaved) {
  TppReportTemplate* t = report->GetTemplate();
  t->SetFileName(Path("report.rtm"));
  bool flagged = false;
  t->BeforeSave = [&](TObject* aOwner) {
    flagged = aOwner == report && (report->GetState() & pstSavingTemplate) != 0;
  };
  report->SetColumnWidth(2);
  ASSERT_TRUE(report->GetModified());
  t->AfterSave = [](TObject*, TStream*) { throw EWriteError("disk full"); };
  EXPECT_EQ(MessageOf<EWriteError>([&] { t->Save(); }), "disk full");
  EXPECT_TRUE(flagged);
  EXPECT_TRUE(report->GetModified());
  EXPECT_FALSE(report->GetState() & pstSavingTemplate);
  EXPECT_EQ(FolderNames(), std::vector<std::string>{});
  t->AfterSave = nullptr;
  // A BeforeSave handler that fails fails the save as well.
  t->BeforeSave = [](TObject*) { throw EWriteError("not now"); };
  EXPECT_EQ(MessageOf<EWriteError>([&] { t->Save(); }), "not now");
  EXPECT_TRUE(report->GetModified());
  EXPECT_FALSE(report->GetState() & pstSavingTemplate);
  t->BeforeSave = nullptr;
  t->Save();
  EXPECT_FALSE(report->GetModified());
  EXPECT_FALSE(report->GetState() & pstSavingTemplate);
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"report.rtm"});
}

// The file itself cannot take the new template (it may grow only to a few
// bytes, as on a full disk): the old template stays whole, no partial file
// is left beside it, and the report stays modified.
TEST_F(ReportTemplate, AWriteThatFailsKeepsTheOldFile) {
  TppReportTemplate* t = report->GetTemplate();
  t->SetFileName(Path("report.rtm"));
  t->Save();
  const std::string old = ReadFileBytes(Path("report.rtm"));
  ASSERT_GT(old.size(), 256u);
  report->SetColumnWidth(2);
  ASSERT_TRUE(report->GetModified());
  {
    const TFileSizeLimit limit(64);
    ASSERT_TRUE(limit.Set());
    EXPECT_THROW(t->Save(), Exception);
  }
  EXPECT_EQ(ReadFileBytes(Path("report.rtm")), old);
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"report.rtm"});
  EXPECT_TRUE(report->GetModified());
  EXPECT_FALSE(report->GetState() & pstSavingTemplate);
}

// A subreport's child report with a paper of its own (Letter turned, to
// the thousandth of a millimetre, not the parent's A4) comes back from the
// template with exactly that paper, in the binary and the text form, and
// saves again to the same bytes.
TEST_F(ReportTemplate, AChildReportsOwnPaperComesBackExactly) {
  // The child's units against its parent's: the default unit (inches) is not
  // written, and a unit change normally re-measures a named paper.
  for (TClass c : {TppSubReport::StaticClass(), TppChildReport::StaticClass()}) (void)c;
  const TppUnitType allUnits[] = {utInches, utMillimeters, utMMThousandths, utScreenPixels, utPrinterPixels};
  for (const TppUnitType parentUnits : allUnits) {
    for (const TppUnitType childUnits : allUnits) {
      SCOPED_TRACE("parent " + std::to_string(parentUnits) + ", child " + std::to_string(childUnits));
      form = NewForm();
      report = Find<TppReport>("ppReport1");
      report->SetUnits(parentUnits);
      auto* subReport = new TppSubReport(form.get());
      subReport->SetName("ppSubReport1");
      subReport->SetBand(report->GetDetailBand());
      subReport->CreateReport(report);
      TppChildReport* child = subReport->GetReport();
      ASSERT_NE(child, nullptr);
      subReport->SetParentPrinterSetup(false);
      child->SetUnits(childUnits);
      child->GetPrinterSetup()->SetOrientation(poLandscape);
      child->GetPrinterSetup()->GetPageDef()->SetmmWidth(279401);
      child->GetPrinterSetup()->GetPageDef()->SetmmHeight(215900);
      const std::string binary = Saved(report, ftBinary);
      for (const std::string& stored : {binary, BinaryToCrLfText(binary)}) {
        TComponentPtr<TComponent> other(new TComponent(nullptr));
        auto* fresh = new TppReport(other.get());
        fresh->SetName("ppReport1");
        Load(fresh, stored);
        auto* loaded = dynamic_cast<TppSubReport*>(other->FindComponent("ppSubReport1"));
        ASSERT_NE(loaded, nullptr);
        ASSERT_NE(loaded->GetReport(), nullptr);
        EXPECT_EQ(fresh->GetUnits(), parentUnits);
        EXPECT_EQ(loaded->GetReport()->GetUnits(), childUnits);
        TppPrinterSetup* setup = loaded->GetReport()->GetPrinterSetup();
        EXPECT_EQ(setup->GetUnits(), childUnits);
        EXPECT_EQ(setup->GetPageDef()->GetmmWidth(), 279401);
        EXPECT_EQ(setup->GetPageDef()->GetmmHeight(), 215900);
        EXPECT_EQ(setup->GetOrientation(), poLandscape);
        EXPECT_FALSE(loaded->GetParentPrinterSetup());
        EXPECT_EQ(Saved(fresh, ftBinary), binary);
      }
    }
  }
}

// A report that generates pages keeps its layout: a load then is refused
// with an error, not skipped as if it had loaded.
TEST_F(ReportTemplate, ALoadWhileTheReportPrintsIsRefused) {
  const std::string binary = Saved(report, ftBinary);
  report->SetColumnWidth(3);
  const std::string before = Layout(report);
  report->SetPrinting(true);
  EXPECT_THROW(Load(report, binary), ETemplateLoadError);
  report->SetPrinting(false);
  EXPECT_EQ(Layout(report), before);
  EXPECT_FALSE(report->GetState() & pstLoadingTemplate);
}

// A report kept in its template loads the template's layout when it is read.
TEST_F(ReportTemplate, AReportKeptInItsTemplateLoadsItWhenRead) {
  Find<TppLabel>("ppLabel1")->SetCaption("From the file");
  report->SetSaveAsTemplate(true);
  report->GetTemplate()->SetFileName(Path("kept.rtm"));
  report->GetTemplate()->SaveToFile();
  const std::string extra = "  SaveAsTemplate = True\n  Template.FileName = '" + Path("kept.rtm") + "'\n";
  TComponentPtr<TComponent> other = NewForm(FormText("ppReport1", extra));
  auto* label = dynamic_cast<TppLabel*>(other->FindComponent("ppLabel1"));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->GetCaption(), "From the file");
  auto* kept = dynamic_cast<TppReport*>(other->FindComponent("ppReport1"));
  ASSERT_NE(kept, nullptr);
  EXPECT_TRUE(kept->GetSaveAsTemplate());
  EXPECT_EQ(kept->GetTemplate()->GetFileName(), Path("kept.rtm"));
}

// New leaves the default bands and nothing in them, and no description.
TEST_F(ReportTemplate, NewEmptiesTheReport) {
  report->GetTemplate()->SetFileName(Path("gone.rtm"));
  bool told = false;
  report->GetTemplate()->OnNewTemplate = [&](TObject*) { told = true; };
  report->GetTemplate()->New();
  EXPECT_TRUE(told);
  EXPECT_EQ(report->GetTemplate()->GetFileName(), "");
  EXPECT_EQ(Find<TppLabel>("ppLabel1"), nullptr);
  EXPECT_EQ(Find<TppMemo>("ppMemo1"), nullptr);
  EXPECT_EQ(report->GetBandCount(), 3);
  EXPECT_NE(report->GetDetailBand(), nullptr);
}

}  // namespace

namespace {

// Scripts reach the template's settings, its report and root, and its load,
// save and New methods through the bridges, which describe what they may
// write.
TEST_F(ReportTemplate, ScriptBridgesDescribeReadWriteAndCall) {
  TppReportTemplate* t = report->GetTemplate();
  const TraRTTI* w = TraRTTIClassRegistry::FindRTTIClass(TppReportTemplate::StaticClass());
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->ClassName(), "TraTppReportTemplateRTTI");
  const TraRTTI* db = TraRTTIClassRegistry::FindRTTIClass(TppTemplateDBSettings::StaticClass());
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(db->ClassName(), "TraTppTemplateDBSettingsRTTI");
  TStringList names;
  w->ListMemberNames(TppReportTemplate::StaticClass(), &names);
  for (const char* n : {"Report", "Root", "ReadOnly", "FileExtension", "FileFilter", "LoadFromFile", "SaveToFile",
                        "LoadFromDatabase", "SaveToDatabase", "New", "DatabaseSettings", "Description", "FileName",
                        "Format", "Offset", "Owner", "SaveTo"})
    EXPECT_GE(names.IndexOf(n), 0) << n;
  const struct {
    const char* name;
    TraRTTIKind kind;
    bool readOnly;
  } members[] = {
      {"Report", rkObject, true},       {"Root", rkObject, true},        {"ReadOnly", rkBoolean, true},
      {"Description", rkString, true},  {"FileName", rkString, false},   {"Offset", rkInteger, false},
      {"Format", rkEnum, false},        {"SaveTo", rkEnum, false},       {"DatabaseSettings", rkObject, true},
      {"FileExtension", rkString, false}, {"Owner", rkObject, true},
  };
  for (const auto& m : members) {
    TraMemberDescriptor d;
    ASSERT_TRUE(w->DescribeMember(TppReportTemplate::StaticClass(), m.name, d)) << m.name;
    EXPECT_EQ(d.DataType, m.kind) << m.name;
    EXPECT_EQ(d.ReadOnly, m.readOnly) << m.name;
  }
  TraValue v;
  ASSERT_TRUE(w->ReadPropertyValue(t, "Report", v));
  EXPECT_EQ(std::get<TObject*>(v), report);
  ASSERT_TRUE(w->ReadPropertyValue(t, "Root", v));
  EXPECT_EQ(std::get<TObject*>(v), form.get());
  ASSERT_TRUE(w->ReadPropertyValue(t, "FileExtension", v));
  EXPECT_EQ(std::get<std::string>(v), "rtm");
  ASSERT_TRUE(w->WritePropertyValue(t, "FileFilter", TraValue(std::in_place_type<std::string>, "Layouts|*.lay")));
  EXPECT_EQ(t->GetFileFilter(), "Layouts|*.lay");
  ASSERT_TRUE(w->WritePropertyValue(t, "FileName", TraValue(std::in_place_type<std::string>, Path("s.rtm"))));
  EXPECT_EQ(t->GetFileName(), Path("s.rtm"));
  ASSERT_TRUE(w->ReadPropertyValue(t, "Description", v));
  EXPECT_EQ(std::get<std::string>(v), Path("s.rtm"));
  ASSERT_TRUE(w->InvokeMethod(t, "SaveToFile", nullptr));
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"s.rtm"});
  ASSERT_TRUE(w->InvokeMethod(t, "New", nullptr));
  EXPECT_EQ(Find<TppLabel>("ppLabel1"), nullptr);
  EXPECT_EQ(t->GetFileName(), "");
  ASSERT_TRUE(db->WritePropertyValue(t->GetDatabaseSettings(), "Name", TraValue(std::in_place_type<std::string>, "x")));
  EXPECT_EQ(t->GetDatabaseSettings()->GetName(), "x");
}

}  // namespace
