// The producer's script bridge: its events with their ids, the methods, the
// print options (read and written through the bridge) and the run state
// (read only), and the fall-through to the relative's members.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/model/settings/ppEmailSettings.h"
#include "report/model/settings/ppPreviewFormSettings.h"
#include "report/model/scripting/ppRTTI.h"
#include "report/model/settings/ppTextSearchSettings.h"
#include "report/output/printers/ppPrinterSetup.h"
#include "report/output/producer/ppProd.h"
#include "report/output/producer/ppProdRTTI.h"
#include "report/output/devices/ppPublisher.h"
#include "tests/MailStubs.h"
#include "tests/report/model/RecordingUserInterface.h"
#include "tests/report/output/FileDeviceTesting.h"

namespace {

using ProducerPtr = TComponentPtr<TppProducer>;

// Looks the producer's bridge up by class, the way a script would reach it, and checks that the
// registry hands out the one shared TraTppProducerRTTI instance. The check does not stop the test,
// and the result may be null, so each test asserts it before use. The first test then asks the
// bridge for descriptions by class alone; the others pass it a live producer to read, write or
// call.
const TraRTTI* Bridge() {
  const TraRTTI* w = TraRTTIClassRegistry::FindRTTIClass(TppProducer::StaticClass());
  EXPECT_EQ(w, ppRTTIInstance<TraTppProducerRTTI>());
  return w;
}

}  // namespace

TEST(ProducerBridge, DescribesEventsMethodsAndProperties) {
  const TraRTTI* w = Bridge();
  ASSERT_NE(w, nullptr);
  const TClass c = TppProducer::StaticClass();

  // The ids are not one run of numbers: 0 to 9 are followed by 105 and 140. They match the numbers
  // a listener on the producer is notified with, so a preview job reports 105 and then 5.
  const struct {
    const char* name;
    Integer id;
  } events[] = {{"AfterPrint", 0},           {"BeforePrint", 1},          {"OnCancel", 2},
                {"OnCancelDialogCreate", 3}, {"OnCancelDialogClose", 4},  {"OnPreviewFormCreate", 5},
                {"OnPreviewFormClose", 6},   {"OnPrintDialogCreate", 7},  {"OnPrintDialogClose", 8},
                {"OnSaveText", 9},           {"OnAssignPreviewFormSettings", 105}, {"OnPageRequest", 140}};
  TStringList eventNames;
  w->ListEventNames(c, &eventNames);
  for (const auto& e : events) {
    SCOPED_TRACE(e.name);
    // IndexOf gives -1 for a missing name. Neither the order of the list nor additional names
    // matter here.
    EXPECT_GE(eventNames.IndexOf(e.name), 0);
    // A fresh descriptor for each name keeps an id left by the previous one from passing the
    // check.
    TraMemberDescriptor d;
    ASSERT_TRUE(w->DescribeMember(c, e.name, d));
    EXPECT_EQ(d.EventId, e.id);
  }
  TraMemberDescriptor saveText;
  ASSERT_TRUE(w->DescribeMember(c, "OnSaveText", saveText));
  // These two checks stop the test before parameter 0 is read from a missing or empty list.
  ASSERT_NE(saveText.Params, nullptr);
  ASSERT_EQ(saveText.Params->GetCount(), 1);
  EXPECT_EQ(saveText.Params->GetParamDescriptor(0).Name, "Text");
  EXPECT_EQ(saveText.Params->GetParamDescriptor(0).DataType, rkString);
  // The text is passed by reference, which lets a handler change what is saved.
  EXPECT_TRUE(saveText.Params->GetParamDescriptor(0).IsVar);

  // Methods are described as read only too, so the flag is true for both kinds of member that
  // cannot be assigned.
  const struct {
    const char* name;
    TraRTTIKind kind;
    bool readOnly;
  } members[] = {
      {"Cancel", rkMethod, true},           {"SendMail", rkMethod, true},
      {"AllowPrintToArchive", rkBoolean, false}, {"ArchiveFileName", rkString, false},
      {"DeviceType", rkString, false},      {"Language", rkEnum, false},
      {"PreviewFormSettings", rkObject, false}, {"TextFileType", rkEnum, false},
      {"TextSearchSettings", rkObject, false}, {"CancelDialog", rkObject, true},
      {"CurrentPage", rkInteger, true},     {"Printer", rkObject, true},
      {"Printing", rkBoolean, true},        {"Publisher", rkObject, true},
      {"Version", rkString, true},          {"VersionNo", rkInteger, true},
      {"Tag", rkInteger, false},  // the relative's (component's) members follow
  };
  TStringList names;
  w->ListMemberNames(c, &names);
  for (const auto& m : members) {
    SCOPED_TRACE(m.name);
    EXPECT_GE(names.IndexOf(m.name), 0);
    TraMemberDescriptor d;
    ASSERT_TRUE(w->DescribeMember(c, m.name, d));
    EXPECT_EQ(d.DataType, m.kind);
    EXPECT_EQ(d.ReadOnly, m.readOnly);
  }
  TraMemberDescriptor d;
  // The lower-case name shows that lookup ignores case.
  ASSERT_TRUE(w->DescribeMember(c, "textfiletype", d));
  EXPECT_EQ(d.TypeName, "TppFileType");
  ASSERT_TRUE(w->DescribeMember(c, "Publisher", d));
  EXPECT_EQ(d.ClassType, TppPublisher::StaticClass());
}

TEST(ProducerBridge, WritesTheOptionsAndReadsTheState) {
  const TraRTTI* w = Bridge();
  ASSERT_NE(w, nullptr);
  ProducerPtr p(new TppProducer(nullptr));

  const struct {
    const char* name;
    TraValue value;
  } writable[] = {
      {"AllowPrintToArchive", true}, {"AllowPrintToFile", true},
      {"ArchiveFileName", std::string("out.raf")}, {"ModalCancelDialog", false},
      {"ModalPreview", false}, {"SavePrinterSetup", true}, {"ShowAutoSearchDialog", true},
      {"ShowCancelDialog", true}, {"ShowPrintDialog", false}, {"TextFileName", std::string("out.txt")},
      {"TextFileType", Integer{ftTab}},
  };
  // Each value goes in and comes back through the bridge. The producer is not printing, which
  // matters because its setters ignore changes during a run.
  for (const auto& e : writable) {
    SCOPED_TRACE(e.name);
    ASSERT_TRUE(w->WritePropertyValue(p.get(), e.name, e.value));
    TraValue back;
    ASSERT_TRUE(w->ReadPropertyValue(p.get(), e.name, back));
    EXPECT_EQ(back, e.value);
  }
  // The producer's own getters confirm that the writes reached the object itself.
  EXPECT_TRUE(p->GetAllowPrintToArchive());
  EXPECT_EQ(p->GetArchiveFileName(), "out.raf");
  EXPECT_EQ(p->GetTextFileType(), ftTab);

  // Settings objects are copied, not taken over.
  TppTextSearchSettings search;
  // Starting from the opposite of the producer's value makes the later equality prove a copy;
  // equal values would pass even if nothing was written.
  search.SetEnabled(!p->GetTextSearchSettings()->GetEnabled());
  ASSERT_TRUE(w->WritePropertyValue(p.get(), "TextSearchSettings", TraValue(static_cast<TObject*>(&search))));
  EXPECT_NE(p->GetTextSearchSettings(), &search);
  EXPECT_EQ(p->GetTextSearchSettings()->GetEnabled(), search.GetEnabled());
  // An object of the wrong settings class raises an error.
  EXPECT_THROW(w->WritePropertyValue(p.get(), "PreviewFormSettings", TraValue(static_cast<TObject*>(&search))),
               ERTTIError);
  // An integer is not converted to a Boolean, not even 1.
  EXPECT_THROW(w->WritePropertyValue(p.get(), "ShowPrintDialog", TraValue(Integer{1})), ERTTIError);
  // The type is right here, but 99 is no value of the enumeration.
  EXPECT_THROW(w->WritePropertyValue(p.get(), "TextFileType", TraValue(Integer{99})), ERTTIError);

  // The run state is read only.
  p->SetCurrentPage(4);
  const struct {
    const char* name;
    TraValue value;
  } readOnly[] = {
      {"CurrentPage", Integer{4}},
      {"Printing", false},
      {"Publisher", static_cast<TObject*>(p->GetPublisher())},
      {"PrinterSetup", static_cast<TObject*>(p->GetPrinterSetup())},
      {"VersionNo", p->GetVersionNo()},
  };
  for (const auto& e : readOnly) {
    SCOPED_TRACE(e.name);
    TraValue back;
    ASSERT_TRUE(w->ReadPropertyValue(p.get(), e.name, back));
    EXPECT_EQ(back, e.value);
    // Writing a read-only member returns false and does not throw, even when the value offered is
    // the current one.
    EXPECT_FALSE(w->WritePropertyValue(p.get(), e.name, e.value));
  }
}

// SendMail mails the producer: here, with no mail client on the PATH, the
// user is told so.
TEST(ProducerBridge, CancelCancelsAndSendMailMailsTheProducer) {
  const TraRTTI* w = Bridge();
  ASSERT_NE(w, nullptr);
  ProducerPtr p(new TppProducer(nullptr));
  ASSERT_TRUE(w->InvokeMethod(p.get(), "cancel", nullptr));
  EXPECT_TRUE(p->GetCancelled());
  TTempFolder temp;
  // The mail's file is placed in the temporary folder so that anything left behind shows up in its
  // entries.
  p->GetEmailSettings()->SetFileName(temp.Path("mail"));
  TRecordingUserInterface ui;
  TppUserInterfaceScope scope(ui);
  TMailStubs stubs({});
  // True means the method was found and called, not that mail was sent; the failure reaches the
  // user as a message.
  EXPECT_TRUE(w->InvokeMethod(p.get(), "SendMail", nullptr));
  EXPECT_EQ(ui.messages, std::vector<std::string>{"Not Supported: The mail client cannot be opened: xdg-email is not installed."});
  EXPECT_EQ(temp.Entries(), std::vector<std::string>{});
}
