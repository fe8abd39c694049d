// The preview's e-mail button: a report that enables e-mail shows it, and a
// click mails the report the preview shows as a PDF to the composer, while
// the preview stays usable on its pages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/model/settings/ppEmailSettings.h"
#include "tests/MailStubs.h"
#include "tests/report/output/FileDeviceTesting.h"
#include "tests/report/preview/window/PreviewWindowTest.h"

namespace {

using TLines = std::vector<std::string>;

class PreviewEmail : public previewtest::PreviewWindowTest {};

TEST_F(PreviewEmail, TheButtonMailsTheReportAsAPdfAndThePreviewStaysUsable) {
  TppEmailSettings* mail = report->GetEmailSettings();
  mail->SetEnabled(true);
  mail->GetRecipients()->Add("customer@example.com");
  mail->SetSubject("Quote");
  Open();
  ASSERT_TRUE(preview->GetEmailButton()->GetVisible());
  ASSERT_TRUE(preview->GetEmailButton()->GetEnabled());
  TMailStubs stubs({"xdg-email"});

  preview->GetEmailButton()->Click();
  Application()->ProcessMessages();

  const TLines args = stubs.Arguments("xdg-email");
  ASSERT_EQ(args.size(), 6u) << ::testing::PrintToString(args);
  EXPECT_EQ(args[3], "--attach");
  EXPECT_EQ(args[4].substr(args[4].rfind('/') + 1), "Whole engine print.pdf");
  EXPECT_EQ(args[5], "customer@example.com");
  std::string out;
  EXPECT_EQ(RunCommand("PATH=/usr/bin:/bin " + kPython + " '" + FOLIAN_TEST_DATA +
                           "/../report/output/pdf/pdf_tools.py' info '" + stubs.AttachmentCopy(1) + "'",
                       out),
            0);
  EXPECT_NE(out.find("Pages:           3\n"), std::string::npos) << out;
  // The composer reads the attachment when the user sends the message.
  EXPECT_TRUE(std::filesystem::exists(args[4])) << "the attachment the composer holds is kept";
  std::filesystem::remove(args[4]);

  // The preview still shows the report and turns its pages.
  EXPECT_EQ(report->GetDeviceType(), "Screen");
  EXPECT_TRUE(report->GetProducing());
  EXPECT_TRUE(form->GetVisible());
  preview->GetNextButton()->Click();
  Application()->ProcessMessages();
  EXPECT_EQ(viewer->AbsolutePageNo(), 2);
}

}  // namespace
