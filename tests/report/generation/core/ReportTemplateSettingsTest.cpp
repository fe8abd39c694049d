// The template settings a report carries in its layout: read from a layout's
// text, written back (only what differs from the defaults), copied by the
// property's write and by a report's transfer.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Exceptions.h"
#include "platform/graphics/GuiSystem.h"
#include "report/generation/core/ppReportTemplate.h"
#include "report/generation/report/ppReport.h"
#include "report/model/ppDB.h"
#include "tests/TestSupport.h"

namespace {

class ReportTemplateSettings : public ::testing::Test {
 protected:
  void SetUp() override { EnsureGuiSystem(); }
  void TearDown() override {
    for (TppReport* r : reports_) r->Free();
  }
  TppReport* Make() {
    reports_.push_back(new TppReport(nullptr));
    return reports_.back();
  }
  TppReport* Read(const std::string& aText) {
    auto* r = dynamic_cast<TppReport*>(ReadBinary(TextToBinary(aText), nullptr));
    if (r) reports_.push_back(r);
    return r;
  }
  std::vector<TppReport*> reports_;
};

TEST_F(ReportTemplateSettings, FreshReportOwnsTemplateWithDefaults) {
  TppReport* r = Make();
  TppReportTemplate* t = r->GetTemplate();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->GetReport(), r);
  EXPECT_EQ(t->GetFileName(), "");
  EXPECT_EQ(t->GetOffset(), 0);
  EXPECT_EQ(t->GetSaveTo(), stFile);
  EXPECT_TRUE(t->GetShowBusyCursor());
  EXPECT_EQ(t->GetFormat(), ftBinary);
  // Nothing of the template is written while all is at its default.
  EXPECT_EQ(BinaryToText(BinaryOf(r)).find("Template"), std::string::npos);
}

// A layout's stored template settings read into the report and are written
// back as they were.
TEST_F(ReportTemplateSettings, LayoutSettingsReadAndWriteBack) {
  TppReport* r = Read(
      "object ppReport1: TppReport\n"
      "  Template.DatabaseSettings.NameField = 'Name'\n"
      "  Template.DatabaseSettings.TemplateField = 'Layout'\n"
      "  Template.FileName = 'ponuda.rtm'\n"
      "  Template.Offset = 8\n"
      "  Template.SaveTo = stDatabase\n"
      "  Template.ShowBusyCursor = False\n"
      "  Template.Format = ftASCII\n"
      "end\n");
  ASSERT_NE(r, nullptr);
  const TppReportTemplate* t = r->GetTemplate();
  EXPECT_EQ(t->GetDatabaseSettings()->GetNameField(), "Name");
  EXPECT_EQ(t->GetDatabaseSettings()->GetTemplateField(), "Layout");
  EXPECT_EQ(t->GetFileName(), "ponuda.rtm");
  EXPECT_EQ(t->GetOffset(), 8);
  EXPECT_EQ(t->GetSaveTo(), stDatabase);
  EXPECT_FALSE(t->GetShowBusyCursor());
  EXPECT_EQ(t->GetFormat(), ftASCII);

  const std::string text = BinaryToText(BinaryOf(r));
  for (const char* line : {"Template.DatabaseSettings.NameField = 'Name'", "Template.FileName = 'ponuda.rtm'",
                           "Template.Offset = 8", "Template.SaveTo = stDatabase",
                           "Template.ShowBusyCursor = False", "Template.Format = ftASCII"})
    EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
  TppReport* again = Read(text);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetTemplate()->GetFileName(), "ponuda.rtm");
  EXPECT_EQ(again->GetTemplate()->GetFormat(), ftASCII);
}

// The property's write copies into the report's own template; a transfer
// takes the source's settings along.
TEST_F(ReportTemplateSettings, WriteAndTransferCopyTheSettings) {
  TppReport* source = Make();
  TppReportTemplate own(nullptr);
  own.SetFileName("a.rtm");
  own.SetFormat(ftASCII);
  own.GetDatabaseSettings()->SetName("quote");
  source->SetTemplate(&own);
  EXPECT_NE(source->GetTemplate(), &own);
  own.SetFileName("changed.rtm");
  EXPECT_EQ(source->GetTemplate()->GetFileName(), "a.rtm");
  EXPECT_EQ(source->GetTemplate()->GetDatabaseSettings()->GetName(), "quote");
  EXPECT_EQ(source->GetTemplate()->GetReport(), source);

  TppReport* target = Make();
  target->Transfer(source);
  EXPECT_EQ(target->GetTemplate()->GetFileName(), "a.rtm");
  EXPECT_EQ(target->GetTemplate()->GetFormat(), ftASCII);
  EXPECT_EQ(target->GetTemplate()->GetReport(), target);
}

// The record's pipeline is a pipeline of the form, named in the layout: it
// is read and written by name, copied by Assign with the folder and the
// fields, and a pipeline that is freed leaves every template that named it.
TEST_F(ReportTemplateSettings, DatabasePipelineIsAFormsPipelineNotOwned) {
  TComponentPtr<TComponent> form(new TComponent(nullptr));
  auto* pipeline = new TppDataPipeline(form.get());
  pipeline->SetName("plTemplates");
  ReadBinary(TextToBinary("object Form1: TComponent\n"
                          "  object ppReport1: TppReport\n"
                          "    Template.DatabaseSettings.DataPipeline = plTemplates\n"
                          "    Template.DatabaseSettings.Name = 'quote'\n"
                          "    Template.SaveTo = stDatabase\n"
                          "    Version = '10.09'\n"
                          "  end\n"
                          "end\n"),
             form.get());
  auto* report = dynamic_cast<TppReport*>(form->FindComponent("ppReport1"));
  ASSERT_NE(report, nullptr);
  TppTemplateDBSettings* db = report->GetTemplate()->GetDatabaseSettings();
  EXPECT_EQ(db->GetDataPipeline(), pipeline);
  EXPECT_EQ(db->GetName(), "quote");
  const std::string text = BinaryToText(BinaryOf(report));
  EXPECT_NE(text.find("Template.DatabaseSettings.DataPipeline = "), std::string::npos) << text;
  EXPECT_NE(text.find("plTemplates"), std::string::npos) << text;

  db->SetNameField("Name");
  db->SetTemplateField("Layout");
  db->SetFolderID(7);
  TppReportTemplate copy(nullptr);
  copy.Assign(report->GetTemplate());
  const TppTemplateDBSettings* copied = copy.GetDatabaseSettings();
  EXPECT_EQ(copied->GetDataPipeline(), pipeline);
  EXPECT_EQ(copied->GetName(), "quote");
  EXPECT_EQ(copied->GetNameField(), "Name");
  EXPECT_EQ(copied->GetTemplateField(), "Layout");
  EXPECT_EQ(copied->GetFolderID(), 7);

  pipeline->Free();
  EXPECT_EQ(db->GetDataPipeline(), nullptr);
  EXPECT_EQ(copied->GetDataPipeline(), nullptr);
  EXPECT_EQ(BinaryToText(BinaryOf(report)).find("DataPipeline"), std::string::npos);
}

// The description is the file name or the database name, by where the
// template is kept; assigning anything but a template raises.
TEST_F(ReportTemplateSettings, DescriptionFollowsSaveToAndForeignAssignRaises) {
  TppReportTemplate t(nullptr);
  t.SetDescription("x.rtm");
  EXPECT_EQ(t.GetFileName(), "x.rtm");
  t.SetSaveTo(stDatabase);
  t.SetDescription("Quote");
  EXPECT_EQ(t.GetDatabaseSettings()->GetName(), "Quote");
  EXPECT_EQ(t.GetFileName(), "x.rtm");
  EXPECT_EQ(t.GetDescription(), "Quote");
  TppTemplateDBSettings settings;
  EXPECT_THROW(t.Assign(&settings), EConvertError);
}

}  // namespace
