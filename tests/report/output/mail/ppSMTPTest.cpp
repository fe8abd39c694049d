// The mail transport: its result texts, the transport registry, and the
// desktop's mail client behind it (composer or sendmail, the result codes,
// status and error notifications).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/output/mail/ppSMTPCustom.h"
#include "report/output/mail/ppSMTPMapi.h"
#include "tests/MailStubs.h"
#include "tests/report/output/mail/RecordingTransport.h"

namespace {

using TLines = std::vector<std::string>;

// Texts are compared letter for letter, their spelling included, because OnEmailError reports are
// built on them. A code without a text gives an empty string: 7 and 27 lie between known codes,
// and -1 lies below the range.
TEST(MailResultText, EveryCodeHasItsText) {
  const struct {
    Integer code;
    const char* text;
  } cases[] = {{0, "Success"},           {1, "User Abort"},          {2, "Undefined Falure"},
               {3, "Login Failure"},     {6, "Access Denied"},       {7, ""},
               {8, "Too Many Sessions"}, {11, "Attachment Not Found"}, {18, "Text To Large"},
               {25, "Invalid Recipient(s)"}, {26, "Not Supported"},  {27, ""},
               {-1, ""}};
  for (const auto& c : cases) EXPECT_EQ(ppMailResultText(c.code), c.text) << c.code;
}

// The registry is state of the whole process, so this test changes what later tests would see and
// has to put it back at the end.
TEST(SMTPPlugIn, HoldsOneTransportClassTheDesktopClientByDefault) {
  EXPECT_EQ(TppSMTPPlugIn::GetClass(), TppSMTPMapi::StaticSMTPClass());
  auto transport = ppCreateDefaultMailTransport();
  ASSERT_NE(transport, nullptr);
  EXPECT_EQ(transport->SMTPClass(), TppSMTPMapi::StaticSMTPClass());
  EXPECT_FALSE(transport->ShowConnectionMenu());

  // Registering replaces the class held so far; the desktop client needs no unregistering first.
  TppSMTPPlugIn::RegisterClass(TRecordingTransport::StaticSMTPClass());
  EXPECT_EQ(ppCreateDefaultMailTransport()->SMTPClass(), TRecordingTransport::StaticSMTPClass());
  // Unregistering leaves the registry empty rather than going back to the desktop client, so the
  // default transport is then null and callers must expect that.
  TppSMTPPlugIn::UnRegisterClass(TRecordingTransport::StaticSMTPClass());
  EXPECT_EQ(ppCreateDefaultMailTransport(), nullptr);
  // Restores the starting state; without it a later test asking for the default transport would
  // get null.
  TppSMTPPlugIn::RegisterClass(TppSMTPMapi::StaticSMTPClass());
}

// Both handlers write into one list, so a test can check the order of status changes and errors
// together. The googletest fixture is built anew for each test, but loops inside a test share the
// transport and must clear the events themselves.
class SMTPMapi : public ::testing::Test {
 protected:
  void SetUp() override {
    transport.SetOnStatusChange([this](TObject*) { events.push_back("status " + transport.GetStatus()); });
    transport.SetOnEmailError([this](TObject*, const std::string& aText) { events.push_back("error " + aText); });
    message.GetRecipients()->Add("ann@example.com");
    message.GetRecipients()->Add("bob@example.com");
    message.GetCarbonCopy()->Add("carl@example.com");
    message.Subject = "Quote";
  }
  TppSMTPMapi transport;
  TppEmailMessage message;
  TLines events;
};

// PreviewEmail lets the user review the message in the composer; without
// it the message goes through sendmail. Recipients keep their order: to,
// to, cc.
TEST_F(SMTPMapi, PreviewEmailChoosesTheComposerElseSendmail) {
  for (const bool preview : {true, false}) {
    SCOPED_TRACE(preview);
    events.clear();
    // New stubs for each round: the second round expects xdg-email not to have been called
    // although the first round called it.
    TMailStubs stubs({"xdg-email", "sendmail"});
    transport.SetPreviewEmail(preview);
    EXPECT_TRUE(transport.SendMail(&message));
    EXPECT_TRUE(transport.Disconnect());
    // The test calls no Connect, so the send has to connect by itself. Disconnected comes from the
    // explicit Disconnect, not from the end of the send.
    EXPECT_EQ(events, (TLines{"status Connected", "status Success", "status Disconnected"}));
    EXPECT_EQ(stubs.Called("xdg-email"), preview);
    EXPECT_EQ(stubs.Called("sendmail"), !preview);
    // The composer gets the cc address as an option and the main recipients as bare arguments at
    // the end. Sendmail gets headers instead, where the second recipient stands on a continuation
    // line that begins with a space.
    if (preview)
      EXPECT_EQ(stubs.Arguments("xdg-email"),
                (TLines{"--utf8", "--subject", "Quote", "--cc", "carl@example.com", "ann@example.com", "bob@example.com"}));
    else
      EXPECT_NE(stubs.Message().find("To: ann@example.com,\n bob@example.com\nCc: carl@example.com\n"),
                std::string::npos)
          << stubs.Message();
  }
}

// What goes wrong is told once through OnEmailError as the code's text and
// what the client said; the send answers False.
TEST_F(SMTPMapi, FailuresAreToldWithTheirCodesText) {
  // Each row gives the programs that can be found, the exit code they end with, and the result
  // expected. A program that is not there gives 26 and is named; composer exit codes 2, 3 and 4
  // become 11, 26 and 2.
  const struct {
    const char* what;
    std::vector<std::string> programs;
    bool preview;
    int exit;
    Integer code;
    std::string named;
  } cases[] = {{"no composer", {"sendmail"}, true, 0, 26, "xdg-email"},
               {"no sendmail", {"xdg-email"}, false, 0, 26, "sendmail"},
               {"composer: file missing", {"xdg-email"}, true, 2, 11, "exit code 2"},
               {"composer: no client", {"xdg-email"}, true, 3, 26, "no mail client"},
               {"composer failed", {"xdg-email"}, true, 4, 2, "exit code 4"},
               {"sendmail failed", {"sendmail"}, false, 1, 2, "sendmail"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    events.clear();
    TMailStubs stubs(c.programs, c.exit);
    transport.SetPreviewEmail(c.preview);
    EXPECT_FALSE(transport.SendMail(&message));
    EXPECT_EQ(transport.GetLastResult(), c.code);
    const std::string error = transport.GetEmailError();
    // Searching backwards from position 0 can match just at the start, so this tests a prefix.
    // Exit code 2, for example, gives a text that starts with "Attachment Not Found: " and holds
    // "exit code 2".
    EXPECT_EQ(error.rfind(ppMailResultText(c.code) + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(c.named), std::string::npos) << error;
    // The list also holds status lines, so the exact error line is counted instead of comparing
    // the whole list.
    EXPECT_EQ(std::count(events.begin(), events.end(), "error " + error), 1);
  }
}

// A missing attachment stops the send, naming the file: the client never
// gets a message with attachments left out.
TEST_F(SMTPMapi, MissingAttachmentStopsTheSend) {
  // Both programs are present, so the absent file is the one thing that can stop the send.
  TMailStubs stubs({"xdg-email", "sendmail"});
  message.GetAttachments()->Add(stubs.folder + "/missing.pdf");
  for (const bool preview : {true, false}) {
    transport.SetPreviewEmail(preview);
    EXPECT_FALSE(transport.SendMail(&message));
    EXPECT_EQ(transport.GetEmailError(), "Attachment Not Found: The attachment \"" + stubs.folder +
                                             "/missing.pdf\" does not exist.");
  }
  // Asked after both rounds, so this covers the composer and the sendmail path together.
  EXPECT_FALSE(stubs.Called("xdg-email"));
  EXPECT_FALSE(stubs.Called("sendmail"));
}

// A message that cannot be prepared is not sent half-made.
TEST_F(SMTPMapi, AMessageThatCannotBePreparedIsNotSent) {
  TMailStubs stubs({"xdg-email", "sendmail"});
  transport.SetPreviewEmail(true);
  // A null message has to end as an ordinary failure with a result and a text, not as an exception
  // or a crash.
  EXPECT_FALSE(transport.SendMail(nullptr));
  EXPECT_EQ(transport.GetLastResult(), ppMailFailure);
  EXPECT_EQ(transport.GetEmailError().rfind("Undefined Falure: ", 0), 0u) << transport.GetEmailError();
  EXPECT_FALSE(stubs.Called("xdg-email"));
}

}  // namespace
