// The desktop's mail client: the composer's command line, its exit codes, the
// MIME message sendmail reads (parsed back by a mail reader), and what is
// refused before any program runs: missing programs, missing attachments, a
// recipient that would be an option, line breaks in header values.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/mail/MailClient.h"
#include "tests/MailStubs.h"

namespace {

using TLines = std::vector<std::string>;

class MailClient : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "ppmailfiles-XXXXXX").string();
    ASSERT_TRUE(::mkdtemp(pattern.data()));
    dir = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
  std::string File(const std::string& aName, const std::string& aBytes) {
    const std::string path = dir + "/" + aName;
    std::ofstream(path, std::ios::binary) << aBytes;
    return path;
  }
  std::string dir;
};

TEST_F(MailClient, ComposerGetsTheMessageAsOptionsThenTheRecipientsInOrder) {
  TMailStubs stubs({"xdg-email"});
  const std::string pdf = File("Quote.pdf", "%PDF-1.4 quote");
  TMailMessage m;
  m.To = {"ann@example.com", " ", "bob@example.com"};
  m.Cc = {"carl@example.com"};
  m.Bcc = {"dora@example.com"};
  m.Subject = "Your quote";
  m.Body = "Dear customer,\r\nthe quote.";
  m.Attachments = {pdf};

  const TMailOutcome outcome = ComposeMail(m);

  EXPECT_EQ(outcome.Result, TMailResult::Success) << outcome.Message;
  EXPECT_EQ(stubs.Arguments("xdg-email"),
            (TLines{"--utf8", "--subject", "Your quote", "--cc", "carl@example.com", "--bcc", "dora@example.com",
                    "--body", "Dear customer,\r\nthe quote.", "--attach", pdf, "ann@example.com", "bob@example.com"}));
  EXPECT_EQ(TMailStubs::Read(stubs.AttachmentCopy(1)), "%PDF-1.4 quote");
  EXPECT_FALSE(stubs.Called("sendmail"));
}

// xdg-email's exit codes: 0 handed over, 1 bad command line, 2 a file that
// does not exist, 3 no tool to do it with, 4 the action failed.
TEST_F(MailClient, ComposerExitCodesMapOntoResults) {
  const struct {
    int exit;
    TMailResult result;
  } cases[] = {{0, TMailResult::Success},
               {1, TMailResult::Failed},
               {2, TMailResult::AttachmentNotFound},
               {3, TMailResult::NotSupported},
               {4, TMailResult::Failed},
               {9, TMailResult::Failed}};
  TMailMessage m;
  m.To = {"ann@example.com"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.exit);
    TMailStubs stubs({"xdg-email"}, c.exit);
    const TMailOutcome outcome = ComposeMail(m);
    EXPECT_EQ(outcome.Result, c.result);
    EXPECT_EQ(outcome.Message.empty(), c.exit == 0) << outcome.Message;
  }
}

// Nothing runs when a program is missing, an attachment is, or a recipient
// would be read as an option; the message names what is wrong.
TEST_F(MailClient, RefusesBeforeRunningAnything) {
  const std::string missing = dir + "/gone.pdf";
  TMailMessage good;
  good.To = {"ann@example.com"};
  TMailMessage noFile = good;
  noFile.Attachments = {File("a.pdf", "a"), missing};
  TMailMessage option = good;
  option.To = {"--attach", "/home/user/.ssh/id_rsa"};
  const struct {
    const char* what;
    std::vector<std::string> programs;
    const TMailMessage* message;
    bool compose;
    TMailResult result;
    std::string named;
  } cases[] = {{"no xdg-email", {"sendmail"}, &good, true, TMailResult::NotSupported, "xdg-email"},
               {"no sendmail", {"xdg-email"}, &good, false, TMailResult::NotSupported, "sendmail"},
               {"missing attachment, composer", {"xdg-email"}, &noFile, true, TMailResult::AttachmentNotFound, missing},
               {"missing attachment, sendmail", {"sendmail"}, &noFile, false, TMailResult::AttachmentNotFound, missing},
               {"option as recipient", {"xdg-email"}, &option, true, TMailResult::InvalidRecipient, "--attach"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TMailStubs stubs(c.programs);
    const TMailOutcome outcome = c.compose ? ComposeMail(*c.message) : SendMailDirect(*c.message);
    EXPECT_EQ(outcome.Result, c.result);
    EXPECT_NE(outcome.Message.find(c.named), std::string::npos) << outcome.Message;
    EXPECT_FALSE(stubs.Called("xdg-email"));
    EXPECT_FALSE(stubs.Called("sendmail"));
  }
}

// sendmail -t reads a message a mail reader takes apart again: names that
// are not ASCII or hold commas and quotes, a subject that tries to add a
// header, the body and the attachments' bytes and names.
TEST_F(MailClient, SendmailGetsAMimeMessageAMailReaderReadsBack) {
  TMailStubs stubs({"sendmail"});
  std::string binary;
  for (int i = 0; i < 256; ++i) binary += static_cast<char>(i);
  const std::string pdf = File("Quote 7.pdf", "%PDF-1.4\n" + binary);
  const std::string notes = File("Notizen \xC3\xBC" "ber \"alles\".txt", "line 1\nline 2\n");
  TMailMessage m;
  m.FromName = "Sales, North";
  m.FromAddress = "sales@example.com";
  m.ReplyTo = "Office <office@example.com>";
  m.To = {"J\xC3\xBCrgen M\xC3\xBCller <jm@example.com>", "\"Doe, Jane\" <jd@example.com>", "plain@example.com"};
  m.Cc = {"Say \"Hi\" <hi@example.com>"};
  m.Bcc = {"hidden@example.com"};
  m.Subject = "Angebot f\xC3\xBCr Sie\nBcc: evil@example.com";
  m.Body = "Gr\xC3\xBC\xC3\x9F" "e,\r\nthe quote.\n";
  m.Attachments = {pdf, notes};

  const TMailOutcome outcome = SendMailDirect(m);

  ASSERT_EQ(outcome.Result, TMailResult::Success) << outcome.Message;
  EXPECT_EQ(stubs.Arguments("sendmail"), (TLines{"-t", "-i"}));
  EXPECT_EQ(stubs.ParsedMessage({pdf, notes}),
            (TLines{"From: Sales, North|sales@example.com",
                    "Reply-To: Office|office@example.com",
                    "To: J\xC3\xBCrgen M\xC3\xBCller|jm@example.com",
                    "To: Doe, Jane|jd@example.com",
                    "To: |plain@example.com",
                    "Cc: Say \"Hi\"|hi@example.com",
                    "Bcc: |hidden@example.com",
                    "Subject: Angebot f\xC3\xBCr Sie Bcc: evil@example.com",
                    "Date: True",
                    "Message-ID: True",
                    "Body: 'Gr\xC3\xBC\xC3\x9F" "e,\\r\\nthe quote.\\r\\n'",  // lines end in CR LF
                    "Attachment: Quote 7.pdf application/pdf same",
                    "Attachment: Notizen \xC3\xBC" "ber \"alles\".txt text/plain same",
                    "Defects: 0"}));
}

// A long subject of characters outside ASCII is cut into encoded words
// between characters, never inside one.
TEST_F(MailClient, LongSubjectsOutsideAsciiReadBackWhole) {
  std::string subject;
  for (int i = 0; i < 40; ++i) subject += "\xE2\x82\xAC\xC3\xA4";  // euro sign, a umlaut
  TMailMessage m;
  m.To = {"ann@example.com"};
  m.Subject = subject;
  const TMimeMessage mime = BuildMimeMessage(m, "<id@example.com>", "Tue, 15 Dec 2026 01:47:23 +0000");
  ASSERT_EQ(mime.Outcome.Result, TMailResult::Success);
  for (size_t from = 0, to; from < mime.Text.size(); from = to + 1) {
    to = mime.Text.find('\n', from);
    if (to == std::string::npos) to = mime.Text.size();
    EXPECT_LE(to - from, 78u) << mime.Text.substr(from, to - from);
  }
  TMailStubs stubs({});
  std::ofstream(stubs.MessageFile(), std::ios::binary) << mime.Text;
  const TLines parsed = stubs.ParsedMessage();
  EXPECT_NE(std::find(parsed.begin(), parsed.end(), "Subject: " + subject), parsed.end());
  EXPECT_NE(std::find(parsed.begin(), parsed.end(), "Defects: 0"), parsed.end());
}

TEST_F(MailClient, SendmailThatRefusesTheMessageIsAFailure) {
  TMailStubs stubs({"sendmail"}, 75);
  TMailMessage m;
  m.To = {"ann@example.com"};
  const TMailOutcome outcome = SendMailDirect(m);
  EXPECT_EQ(outcome.Result, TMailResult::Failed);
  EXPECT_NE(outcome.Message.find("75"), std::string::npos) << outcome.Message;
}

}  // namespace
