// Mailing a report: each report exported as a PDF into the temporary folder,
// attached to one message that the stub mail programs receive; the file
// names; the report's own settings given back; every failure told to the user
// once and nothing left behind; the e-mail dialog.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics/GuiSystem.h"
#include "platform/gui/Forms.h"
#include "report/forms/ppForms.h"
#include "report/forms/ppWindowUserInterface.h"
#include "report/model/settings/ppEmailSettings.h"
#include "report/output/producer/ppProd.h"
#include "report/output/devices/ppPublisher.h"
#include "report/output/files/ppFilDev.h"
#include "report/output/producer/ppEmail.h"
#include "report/output/mail/ppSMTPCustom.h"
#include "report/output/mail/ppSMTPMapi.h"
#include "report/output/pages/ppDrwCmd.h"
#include "report/output/pages/ppPage.h"
#include "report/output/pdf/ppPDFDevice.h"
#include "report/output/printers/ppPrinterSetup.h"
#include "tests/MailStubs.h"
#include "tests/PresentFiles.h"
#include "tests/report/output/mail/RecordingTransport.h"
#include "tests/report/model/RecordingUserInterface.h"
#include "tests/report/output/FileDeviceTesting.h"

namespace fs = std::filesystem;

namespace {

using TLines = std::vector<std::string>;

// aText with the random part of each folder a send makes for its exports
// (".mail-" and six characters) shown as "?".
std::string Masked(const std::string& aText) {
  static const std::regex sendFolder(R"(\.mail-[A-Za-z0-9]{6})");
  return std::regex_replace(aText, sendFolder, ".mail-?");
}
TLines Masked(TLines aLines) {
  for (std::string& line : aLines) line = Masked(line);
  return aLines;
}

// A report stand-in that "generates" one page with a line of text.
class TOnePageReport : public TppProducer {
 public:
  explicit TOnePageReport(const std::string& aDocumentName) : TppProducer(nullptr) {
    GetPrinterSetup()->SetDocumentName(aDocumentName);
    SetShowPrintDialog(true);
    SetShowCancelDialog(true);
    SetTextFileName("before.txt");
    TppEmailSettings* mail = GetEmailSettings();
    mail->GetRecipients()->Add("ann@example.com");
    mail->GetRecipients()->Add("bob@example.com");
    mail->GetCarbonCopy()->Add("carl@example.com");
    mail->SetSubject("Your quote");
    mail->GetBody()->Add("Dear customer,");
  }
  void ProcessPageRequest(TObject* aPublisher, TppPageRequest* aRequest) override {
    TppProducer::ProcessPageRequest(aPublisher, aRequest);
    if (cancelOnPage) {
      // The user cancels the export.
      Cancel();
      return;
    }
    page->Clear();
    SetPageFacts(page.get(), 1, 1);
    AddDrawText(page.get(), "Quote for " + GetPrinterSetup()->GetDocumentName(), 10000, 10000);
    GetPublisher()->PublishPage(page.get());
  }
  TComponentPtr<TppPage> page{new TppPage(nullptr)};
  bool cancelOnPage = false;
};

// The preview's device, known by the name "Screen" as in the program.
class TFakeScreenDevice : public TppDevice {
  FOLIAN_CLASS(TFakeScreenDevice, TppDevice)

 public:
  using TppDevice::TppDevice;
};

// Records the messages and makes the dialogs of the form registry.
class TMailUserInterface : public TRecordingUserInterface {
 public:
  TComponent* CreateDialog(const std::string& aAbstractClass, TppDialogOwner aOwner, bool aRequired) override {
    return ppWindowUserInterface().CreateDialog(aAbstractClass, aOwner, aRequired);
  }
};

// The e-mail dialog as a test drives it: records what it was given and
// answers what the test chose.
struct TDialogLog {
  TLines calls;
  TModalResult result = mrOk;
  std::string subject;  // typed into the dialog
  bool failOnce = false;  // the first ShowModal raises
};
TDialogLog* dialogLog = nullptr;

class TFakeEmailDialog : public TppCustomEmailDialog {
  FOLIAN_CLASS(TFakeEmailDialog, TppCustomEmailDialog)

 public:
  explicit TFakeEmailDialog(TComponent* aOwner) : TppCustomEmailDialog(aOwner) {}
  ~TFakeEmailDialog() override { dialogLog->calls.push_back("freed"); }
  void EmailSettingsChanged() override {}
  void SetConnectionMenuVisible(bool aValue) override {
    dialogLog->calls.push_back(std::string("connection menu ") + (aValue ? "shown" : "hidden"));
  }
  TModalResult ShowModal() override {
    if (std::exchange(dialogLog->failOnce, false)) {
      dialogLog->calls.push_back("failed");
      throw EFolianError("The window could not be shown.");
    }
    dialogLog->calls.push_back("shown with file " + GetEmailSettings()->GetFileName());
    if (!dialogLog->subject.empty()) GetEmailSettings()->SetSubject(dialogLog->subject);
    return dialogLog->result;
  }
};

}  // namespace

FOLIAN_IMPLEMENT_CLASS(TFakeEmailDialog, TppCustomEmailDialog, nullptr)
FOLIAN_IMPLEMENT_CLASS(TFakeScreenDevice, TppDevice, nullptr)

namespace {

class Email : public TTempFolderTest {
 protected:
  void SetUp() override {
    TTempFolderTest::SetUp();
    EnsureGuiSystem();
    ppRegisterDevice(TFakeScreenDevice::StaticClass(), "Screen");
    report = std::make_unique<TOnePageReport>("Quote");
  }
  void TearDown() override {
    second.reset();
    report.reset();
    ppUnRegisterDevice(TFakeScreenDevice::StaticClass());
    Application()->ProcessMessages();
    TTempFolderTest::TearDown();
  }

  bool Send(TppProducer* aReport) { return aReport->SendMail(); }

  // The report's own print settings are as they were before the send.
  void ExpectRestored(const TppProducer* aReport) {
    EXPECT_TRUE(aReport->GetShowPrintDialog());
    EXPECT_TRUE(aReport->GetShowCancelDialog());
    EXPECT_EQ(aReport->GetDeviceType(), "Screen");
    EXPECT_EQ(aReport->GetTextFileName(), "before.txt");
  }

  // qpdf's verdict on aFile.
  static std::string PdfCheck(const std::string& aFile) {
    std::string out;
    const int code = RunCommand("PATH=/usr/bin:/bin " + kPython + " '" + FOLIAN_TEST_DATA +
                                    "/../report/output/pdf/pdf_tools.py' check '" + aFile + "'",
                                out);
    return code == 0 ? "ok" : out;
  }

  TMailUserInterface ui;
  TppUserInterfaceScope scope{ui};
  std::unique_ptr<TOnePageReport> report;
  std::unique_ptr<TOnePageReport> second;
};

// The seller's case: the quote, mailed as PDF, opens in the composer with the
// recipients in order, the subject and body, and Quote.pdf from a folder of
// the send's own in the temporary folder attached, a PDF qpdf finds sound.
// Afterwards the file stays for the composer and the report's settings are as
// before.
TEST_F(Email, QuoteGoesToTheComposerAsAPdfFromTheTemporaryFolder) {
  TMailStubs stubs({"xdg-email"});
  TLines status;
  report->GetEmail()->GetTransport()->SetOnStatusChange(
      [&](TObject* aSender) { status.push_back(static_cast<TppSMTPCustom*>(aSender)->GetStatus()); });
  // An open preview's device is taken off for the export and given back.
  TComponentPtr<TFakeScreenDevice> screen(new TFakeScreenDevice(nullptr));
  screen->SetPublisher(report->GetPublisher());
  Integer pagesOnScreen = 0;
  screen->SetOnPageReceive([&](TObject*, TppPage*) { ++pagesOnScreen; });

  EXPECT_TRUE(Send(report.get()));

  EXPECT_EQ(pagesOnScreen, 0);
  EXPECT_EQ(screen->GetPublisher(), report->GetPublisher());

  EXPECT_EQ(ui.messages, TLines{});
  EXPECT_EQ(Masked(stubs.Arguments("xdg-email")),
            (TLines{"--utf8", "--subject", "Your quote", "--cc", "carl@example.com", "--body", "Dear customer,\r\n",
                    "--attach", Path(".mail-?/Quote.pdf"), "ann@example.com", "bob@example.com"}));
  EXPECT_EQ(PdfCheck(stubs.AttachmentCopy(1)), "ok");
  EXPECT_EQ(status, (TLines{"Connected", "Success", "Disconnected"}));
  // The composer reads the attachment when the user sends the message, after
  // xdg-email returned: the file stays, in its folder.
  EXPECT_EQ(Masked(FolderNames()), TLines{".mail-?"});
  ExpectRestored(report.get());
  EXPECT_TRUE(report->GetEmail()->GetReports().empty());
}

// Without showing the message it goes through sendmail, the PDF's bytes in
// it; without sendmail the user hears that this is not supported.
TEST_F(Email, WithoutPreviewTheMessageGoesThroughSendmail) {
  report->GetEmailSettings()->SetPreviewInEmailClient(false);
  {
    TMailStubs stubs({"xdg-email", "sendmail"});
    EXPECT_TRUE(Send(report.get()));
    EXPECT_FALSE(stubs.Called("xdg-email"));
    const TLines parsed = stubs.ParsedMessage();
    EXPECT_NE(std::find(parsed.begin(), parsed.end(), "Attachment: Quote.pdf application/pdf unknown"), parsed.end())
        << ::testing::PrintToString(parsed);
    EXPECT_NE(stubs.Message().find("Subject: Your quote\n"), std::string::npos);
  }
  TMailStubs stubs({"xdg-email"});
  EXPECT_FALSE(Send(report.get()));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0], "Not Supported: The message cannot be sent without showing it: sendmail is not installed.");
  EXPECT_EQ(ui.kinds[0], mtError);
  EXPECT_EQ(FolderNames(), TLines{});
}

TEST_F(Email, TwoReportsMakeOneMessageWithTwoAttachmentsInOrder) {
  TMailStubs stubs({"xdg-email"});
  second = std::make_unique<TOnePageReport>("Invoice");
  report->GetEmail()->AddReport(report.get());
  report->GetEmail()->AddReport(second.get());
  EXPECT_TRUE(report->GetEmail()->Send());
  const TLines args = stubs.Arguments("xdg-email");
  TLines attached;
  for (size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == "--attach") attached.push_back(args[i + 1]);
  EXPECT_EQ(Masked(attached), (TLines{Path(".mail-?/Quote.pdf"), Path(".mail-?/Invoice.pdf")}));
  EXPECT_EQ(PdfCheck(stubs.AttachmentCopy(2)), "ok");
  EXPECT_EQ(Masked(FolderNames()), (TLines{".mail-?", ".mail-?"}));
  ExpectRestored(report.get());
  ExpectRestored(second.get());
}

TEST_F(Email, FileNamesGoIntoTheTemporaryFolderWithTheFormatsExtension) {
  const struct {
    const char* fileName;
    std::string expected;
  } cases[] = {{"", Path("Quote.pdf")},
               {"Out.txt", Path("Out.pdf")},
               {"Out.pdf", Path("Out.pdf")},
               {"Out", Path("Out.pdf")},
               {"Out.PDF", Path("Out.pdf")},
               {"my.txt.notes.txt", Path("my.txt.notes.pdf")},
               {"/srv/mail/offer", "/srv/mail/offer.pdf"},
               {"/srv/v1.2/offer", "/srv/v1.2/offer.pdf"},
               {"sub/offer.txt", "sub/offer.pdf"}};
  TComponentPtr<TppPDFDevice> device(new TppPDFDevice(nullptr));
  for (const auto& c : cases) {
    report->GetEmailSettings()->SetFileName(c.fileName);
    EXPECT_EQ(report->GetEmail()->BuildFileName(report.get(), device.get()), c.expected) << c.fileName;
  }
}

// "Screen" and unknown formats name no file device: nothing is exported or
// sent, the user is told why, and the report is as before.
TEST_F(Email, FormatsThatNameNoFileDeviceSendNothing) {
  const struct {
    const char* format;
    const char* message;
  } cases[] = {{"Screen", "Invalid Device"},
               {"Nonsense", "No file device found for ReportFormat, Nonsense"},
               {"Printer", "Invalid Device"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    ui.Clear();
    TMailStubs stubs({"xdg-email", "sendmail"});
    report->GetEmailSettings()->SetReportFormat(c.format);
    EXPECT_FALSE(Send(report.get()));
    EXPECT_EQ(ui.messages, TLines{c.message});
    EXPECT_FALSE(stubs.Called("xdg-email"));
    EXPECT_FALSE(stubs.Called("sendmail"));
    ExpectRestored(report.get());
    EXPECT_EQ(FolderNames(), TLines{});
  }
}

// Failures on the way are told to the user once, nothing is sent and no file
// is left in the temporary folder.
TEST_F(Email, FailuresAreToldOnceAndLeaveNothingBehind) {
  {
    SCOPED_TRACE("no mail client installed");
    TMailStubs stubs({});
    Integer errors = 0;
    report->GetEmail()->GetTransport()->SetOnEmailError([&](TObject*, const std::string&) { ++errors; });
    EXPECT_FALSE(Send(report.get()));
    EXPECT_EQ(ui.messages, TLines{"Not Supported: The mail client cannot be opened: xdg-email is not installed."});
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(FolderNames(), TLines{});
  }
  {
    SCOPED_TRACE("the attachment cannot be written");
    ui.Clear();
    TMailStubs stubs({"xdg-email"});
    report->GetEmailSettings()->SetFileName(folder + "/no such folder/Quote");
    EXPECT_FALSE(Send(report.get()));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].find("no such folder/Quote.pdf"), std::string::npos) << ui.messages[0];
    EXPECT_FALSE(stubs.Called("xdg-email"));
    ExpectRestored(report.get());
    report->GetEmailSettings()->SetFileName("");
  }
  {
    SCOPED_TRACE("a name the export cannot be written under");
    ui.Clear();
    TMailStubs stubs({"xdg-email"});
    // The user's name fits the file system; the export's working name beside
    // it does not.
    const std::string longName = std::string(250, 'q');
    report->GetEmailSettings()->SetFileName(longName);
    EXPECT_FALSE(Send(report.get()));
    EXPECT_EQ(ui.messages, TLines{"Unable to open file: " + Path(longName + ".pdf") + ". File name too long"});
    EXPECT_FALSE(stubs.Called("xdg-email"));
    EXPECT_EQ(FolderNames(), TLines{});
    report->GetEmailSettings()->SetFileName("");
  }
  {
    SCOPED_TRACE("an extra attachment is missing");
    ui.Clear();
    TMailStubs stubs({"xdg-email"});
    report->GetEmailSettings()->GetAttachments()->Add(folder + "/terms.pdf");
    EXPECT_FALSE(Send(report.get()));
    EXPECT_EQ(ui.messages,
              TLines{"Attachment Not Found: The attachment \"" + folder + "/terms.pdf\" does not exist."});
    EXPECT_FALSE(stubs.Called("xdg-email"));
    EXPECT_EQ(FolderNames(), TLines{});
    report->GetEmailSettings()->GetAttachments()->Clear();
  }
  {
    SCOPED_TRACE("no report");
    ui.Clear();
    EXPECT_FALSE(report->GetEmail()->Send());
    EXPECT_EQ(ui.messages, TLines{"Report Not Found"});
  }
}

// A cancelled export sends nothing and tells nothing, and an attachment an
// earlier send left in the temporary folder is not mailed in its place.
TEST_F(Email, ACancelledExportSendsNothing) {
  TMailStubs stubs({"xdg-email", "sendmail"});
  report->GetEmailSettings()->SetPreviewInEmailClient(false);
  WriteFileBytes(Path("Quote.pdf"), "an earlier quote");
  report->cancelOnPage = true;
  EXPECT_FALSE(Send(report.get()));
  EXPECT_EQ(ui.messages, TLines{});
  EXPECT_FALSE(stubs.Called("sendmail"));
  EXPECT_FALSE(stubs.Called("xdg-email"));
  EXPECT_EQ(ReadFileBytes(Path("Quote.pdf")), "an earlier quote");
  ExpectRestored(report.get());
  EXPECT_FALSE(report->GetOnCancel());
  report->cancelOnPage = false;
  report->GetEmailSettings()->SetPreviewInEmailClient(true);
  EXPECT_TRUE(Send(report.get()));
  EXPECT_EQ(PdfCheck(stubs.AttachmentCopy(1)), "ok");
}

// A document name is a title: a slash in it is no folder, and a report
// without one is still mailed.
TEST_F(Email, DocumentNamesAreNoPaths) {
  TMailStubs stubs({"xdg-email"});
  for (const auto& [title, file] : {std::pair{"Q3/2024 Quote", "Q3_2024 Quote.pdf"}, std::pair{"", "Report.pdf"}}) {
    SCOPED_TRACE(title);
    report->GetPrinterSetup()->SetDocumentName(title);
    EXPECT_TRUE(Send(report.get()));
    EXPECT_EQ(ui.messages, TLines{});
    const TLines args = stubs.Arguments("xdg-email");
    const auto attach = std::find(args.begin(), args.end(), "--attach");
    ASSERT_NE(attach, args.end());
    EXPECT_EQ(Masked(*(attach + 1)), Path(std::string(".mail-?/") + file));
  }
}

// Only the file the send made is deleted (once sendmail has read it): a
// file of the settings' name in the current folder stays, and with the
// delete switch off the attachment stays too.
TEST_F(Email, OnlyTheGeneratedFileIsDeleted) {
  TMailStubs stubs({"xdg-email", "sendmail"});
  report->GetEmailSettings()->SetPreviewInEmailClient(false);
  const fs::path before = fs::current_path();
  const std::string work = stubs.WorkFolder();
  fs::current_path(work);
  WriteFileBytes(work + "/Out.txt", "the user's own file");
  report->GetEmailSettings()->SetFileName("Out.txt");
  EXPECT_TRUE(Send(report.get()));
  EXPECT_EQ(ReadFileBytes(work + "/Out.txt"), "the user's own file");
  EXPECT_EQ(FolderNames(), TLines{});

  report->GetEmailSettings()->SetDeleteFileAfterSend(false);
  EXPECT_TRUE(Send(report.get()));
  EXPECT_EQ(FolderNames(), TLines{"Out.pdf"});
  fs::current_path(before);
}

// The dialog gets the settings with the document name as file name and no
// connection menu; what the user typed is sent; Cancel sends nothing and
// tells nothing.
TEST_F(Email, TheDialogEditsWhatIsSent) {
  TDialogLog log;
  dialogLog = &log;
  ppRegisterForm(TppCustomEmailDialog::StaticClass(), TFakeEmailDialog::StaticClass());
  report->GetEmailSettings()->SetShowEmailDialog(true);
  {
    TMailStubs stubs({"xdg-email"});
    log.subject = "Edited";
    EXPECT_TRUE(Send(report.get()));
    EXPECT_EQ(log.calls, (TLines{"connection menu hidden", "shown with file Quote", "freed"}));
    const TLines args = stubs.Arguments("xdg-email");
    ASSERT_GE(args.size(), 3u);
    EXPECT_EQ(args[2], "Edited");
  }
  {
    log.calls.clear();
    log.result = mrCancel;
    TMailStubs stubs({"xdg-email"});
    EXPECT_FALSE(Send(report.get()));
    EXPECT_EQ(log.calls, (TLines{"connection menu hidden", "shown with file Quote", "freed"}));
    EXPECT_FALSE(stubs.Called("xdg-email"));
    EXPECT_EQ(ui.messages, TLines{});
  }
  {
    SCOPED_TRACE("a dialog that fails to show is shown once more");
    log.calls.clear();
    log.result = mrOk;
    log.failOnce = true;
    TMailStubs stubs({"xdg-email"});
    EXPECT_TRUE(Send(report.get()));
    EXPECT_EQ(log.calls, (TLines{"connection menu hidden", "failed", "shown with file Quote", "freed"}));
  }
  ppUnRegisterForm(TppCustomEmailDialog::StaticClass());
  // Without a dialog the settings go as they are.
  TMailStubs stubs({"xdg-email"});
  EXPECT_TRUE(Send(report.get()));
  EXPECT_EQ(stubs.Arguments("xdg-email")[2], "Your quote");
  dialogLog = nullptr;
}

}  // namespace

namespace {

// A transport class registered after the e-mail object was made takes over
// at its next send, with the connection settings and the connection menu.
TEST_F(Email, ANewlyRegisteredTransportTakesOverAtTheNextSend) {
  TLines transports;
  TRecordingTransport::log = &transports;
  TDialogLog dialogs;
  dialogLog = &dialogs;
  ppRegisterForm(TppCustomEmailDialog::StaticClass(), TFakeEmailDialog::StaticClass());
  TppSMTPPlugIn::RegisterClass(TRecordingTransport::StaticSMTPClass());
  TppEmailSettings* mail = report->GetEmailSettings();
  mail->SetHostAddress("smtp.example.com");
  mail->SetUserName("seller");
  mail->SetShowEmailDialog(true);

  EXPECT_TRUE(Send(report.get()));

  TppSMTPPlugIn::RegisterClass(TppSMTPMapi::StaticSMTPClass());
  ppUnRegisterForm(TppCustomEmailDialog::StaticClass());
  EXPECT_EQ(transports, (TLines{"send smtp.example.com seller preview Quote.pdf", "disconnect"}));
  EXPECT_EQ(dialogs.calls.front(), "connection menu shown");
  EXPECT_EQ(FolderNames(), TLines{});
  TRecordingTransport::log = nullptr;
  dialogLog = nullptr;
}

}  // namespace

namespace {

// Where the attachment's name points: into the temporary folder (the
// settings name no folder) or into the folder the settings' FileName names.
enum class TMailPlace { TemporaryFolder, NamedFolder };
// How the send ends.
enum class TMailEnd {
  Composed,          // in the user's composer, which still reads the file
  SentDirectly,      // through sendmail
  TransportFailed,   // the mail client answers an error
  Cancelled,         // the user cancels the export
  Kept,              // the file stays after the send, where a file of its name is
};
struct TMailCase {
  TMailPlace place;
  TMailEnd end;
};

std::string CaseName(const TMailCase& aCase) {
  static const char* const places[] = {"TemporaryFolder", "NamedFolder"};
  static const char* const ends[] = {"Composed", "SentDirectly", "TransportFailed", "Cancelled", "Kept"};
  return std::string(places[static_cast<int>(aCase.place)]) + "_" + ends[static_cast<int>(aCase.end)];
}
void PrintTo(const TMailCase& aCase, std::ostream* aOut) { *aOut << CaseName(aCase); }

// The paths below aFolder (folders end in "/"), sorted, the folders a send
// makes masked; the GUI system's runtime folder left out.
TLines Tree(const std::string& aFolder) {
  TLines paths;
  for (const auto& entry : fs::recursive_directory_iterator(aFolder)) {
    const std::string path = fs::relative(entry.path(), aFolder).string();
    if (path.rfind("runtime-", 0) == 0) continue;
    paths.push_back(Masked(path) + (entry.is_directory() ? "/" : ""));
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

class EmailOverAUsersFile : public TPresentFilesTest<Email, TMailCase> {
 protected:
  // The folder the settings' FileName names, outside the temporary folder.
  TTempFolder namedFolder;
  const std::string named = namedFolder.path;
};

// A user's file of the attachment's name, in the temporary folder and in the
// folder the settings name, is byte for byte as it was however the send
// ends; the attachment keeps the name, and nothing of the send stays behind
// but the file the user's composer still reads. A file the user keeps after
// the send replaces one of its name as an export to that name would (and
// keeps its permission bits), however often the report is mailed; the
// user's file of that name in the other folder stays as it was.
TEST_P(EmailOverAUsersFile, StaysAsItWasAndTheSendLeavesNothingBehind) {
  const auto [place, end] = GetParam();
  TMailStubs stubs({end == TMailEnd::SentDirectly ? "sendmail" : "xdg-email"},
                   end == TMailEnd::TransportFailed ? 1 : 0);
  const std::string target = place == TMailPlace::NamedFolder ? named : folder;
  const std::string other = place == TMailPlace::NamedFolder ? folder : named;
  const bool kept = end == TMailEnd::Kept;
  presentFiles.Place(other + "/Quote.pdf");
  if (kept) {
    WriteFileBytes(target + "/Quote.pdf", "a quote the user kept from an earlier send");
    fs::permissions(target + "/Quote.pdf", fs::perms(0640));
  } else {
    presentFiles.Place(target + "/Quote.pdf");
  }
  if (place == TMailPlace::NamedFolder) report->GetEmailSettings()->SetFileName(named + "/Quote.txt");
  report->GetEmailSettings()->SetPreviewInEmailClient(end != TMailEnd::SentDirectly);
  report->cancelOnPage = end == TMailEnd::Cancelled;
  report->GetEmailSettings()->SetDeleteFileAfterSend(!kept);

  const bool sent = Send(report.get());

  EXPECT_EQ(sent, end == TMailEnd::Composed || end == TMailEnd::SentDirectly || kept);
  TLines told;
  if (end == TMailEnd::TransportFailed) told = {"Undefined Falure: xdg-email could not hand the message to the mail client (exit code 1)."};
  EXPECT_EQ(ui.messages, told);
  if (kept) {
    // Mailed twice: the second send replaces the first one's file.
    for (int send = 1; send <= 2; ++send) {
      SCOPED_TRACE(send == 1 ? "first send" : "second send");
      if (send == 2) {
        EXPECT_TRUE(Send(report.get()));
      }
      EXPECT_EQ(ui.messages, TLines{});
      const TLines args = stubs.Arguments("xdg-email");
      const auto attach = std::find(args.begin(), args.end(), "--attach");
      ASSERT_NE(attach, args.end());
      EXPECT_EQ(*(attach + 1), target + "/Quote.pdf");
      EXPECT_EQ(PdfCheck(target + "/Quote.pdf"), "ok");
      EXPECT_EQ(fs::status(target + "/Quote.pdf").permissions(), fs::perms(0640));
      EXPECT_EQ(Tree(target), TLines{"Quote.pdf"});
    }
  }
  TLines leftInTarget{"Quote.pdf"};
  if (end == TMailEnd::Composed) {
    // The composer reads the file when the user sends the message.
    const TLines args = stubs.Arguments("xdg-email");
    const auto attach = std::find(args.begin(), args.end(), "--attach");
    ASSERT_NE(attach, args.end());
    EXPECT_EQ(Masked(*(attach + 1)), target + "/.mail-?/Quote.pdf");
    EXPECT_EQ(PdfCheck(*(attach + 1)), "ok");
    leftInTarget = {".mail-?/", ".mail-?/Quote.pdf", "Quote.pdf"};
  }
  if (end == TMailEnd::SentDirectly) {
    const TLines parsed = stubs.ParsedMessage();
    EXPECT_NE(std::find(parsed.begin(), parsed.end(), "Attachment: Quote.pdf application/pdf unknown"), parsed.end())
        << ::testing::PrintToString(parsed);
  }
  if (end == TMailEnd::Cancelled) {
    EXPECT_FALSE(stubs.Called("xdg-email"));
  }
  EXPECT_EQ(Tree(target), leftInTarget);
  EXPECT_EQ(Tree(place == TMailPlace::NamedFolder ? folder : named), TLines{"Quote.pdf"});
  ExpectRestored(report.get());
}

std::vector<TMailCase> AllMailCases() {
  std::vector<TMailCase> cases;
  for (TMailPlace place : {TMailPlace::TemporaryFolder, TMailPlace::NamedFolder})
    for (TMailEnd end : {TMailEnd::Composed, TMailEnd::SentDirectly, TMailEnd::TransportFailed, TMailEnd::Cancelled,
                         TMailEnd::Kept})
      cases.push_back({place, end});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Ends, EmailOverAUsersFile, ::testing::ValuesIn(AllMailCases()),
                         [](const auto& aInfo) { return CaseName(aInfo.param); });

}  // namespace
