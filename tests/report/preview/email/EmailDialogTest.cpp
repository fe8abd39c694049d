// The e-mail compose window: the rows the Options menu shows and hides and
// how the rows below and the body move with them, the settings copy filled
// into every control and written back by Send (with its two refusals), New,
// the attachment and file-name dialogs, the format list, and the login
// window reached through the Connection menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/graphics/GuiSystem.h"
#include "platform/gui/Dialogs.h"
#include "platform/core/Exceptions.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/testkit/WindowTestKit.h"
#include "report/forms/ppForms.h"
#include "report/model/ppUserInterface.h"
#include "report/output/files/ppFilDev.h"
#include "report/output/mail/ppSMTPCustom.h"
#include "report/output/pdf/ppPDFDevice.h"
#include "report/output/devices/ppPrnDev.h"
#include "report/preview/email/ppEmailDlg.h"
#include "report/preview/email/ppEmailLoginDlg.h"
#include "report/preview/viewer/ppScreenDevice.h"
#include "toolbar/themes/ppVexaNexus.h"

namespace {

// Copying the list into a vector lets one comparison check its order, its length and its text
// together.
std::vector<std::string> Lines(const TStrings* aList) {
  std::vector<std::string> lines;
  for (Integer i = 0; i < aList->GetCount(); ++i) lines.push_back(aList->Get(i));
  return lines;
}

// Whatever the list held is dropped first, so an empty aLines leaves an empty list rather than the
// old lines.
void SetLines(TStrings* aList, const std::vector<std::string>& aLines) {
  aList->Clear();
  for (const std::string& line : aLines) aList->Add(line);
}

// Answers the file dialogs while it lives: each Execute takes the next
// answer ("" for Cancel) and records the dialog's title.
class FileDialogAnswers {
 public:
  // The hook captures this object, so it must stay where it is until the destructor has put the
  // previous hook back. Objects that overlap must be destroyed in the reverse order of their
  // creation, or an older hook would be put back too early.
  explicit FileDialogAnswers(std::vector<std::string> aAnswers) : answers_(std::move(aAnswers)) {
    previous_ = TOpenDialog::SetHook([this](TOpenDialog& aDialog, bool /*aSave*/) {
      // The title is noted before an answer is looked up, so a cancelled dialog counts as well,
      // and so does one that finds no answer left.
      titles.push_back(aDialog.GetTitle());
      // When the answers run out, every further dialog is cancelled and next_ stays at the end of
      // the list.
      if (next_ >= answers_.size()) return std::string();
      return answers_[next_++];
    });
  }
  ~FileDialogAnswers() { TOpenDialog::SetHook(previous_); }
  std::vector<std::string> titles;

 private:
  std::vector<std::string> answers_;
  std::size_t next_ = 0;
  TOpenDialog::THook previous_;
};

// Gives each test a new compose window with the devices already registered, plus helpers that fill
// a settings object and read or type a row's text. The window starts without any settings from the
// test; a test that needs them calls FillSettings on an object of its own and hands that over with
// SetEmailSettings.
class EmailDialog : public ::testing::Test {
 protected:
  // The devices are registered before the window is made, because the format list test reads the
  // list straight afterwards with no other step in between.
  void SetUp() override {
    EnsureGuiSystem();
    ppVexaStartup();
    ppRegisterDevice<TppScreenDevice>();
    ppRegisterDevice<TppPrinterDevice>();
    ppPDFStartup();
    ppFileDevicesStartup();
    dialog.reset(new TppEmailDialog(nullptr));
  }

  // A settings object with a value in every field the window edits.
  void FillSettings(TppEmailSettings& aSettings) {
    aSettings.SetFromAddress("sales@example.com");
    // The second recipient contains blanks, so it has to be quoted when the list is joined into
    // one line of text.
    SetLines(aSettings.GetRecipients(), {"ann@example.com", "Bob Smith <bob@example.com>"});
    SetLines(aSettings.GetCarbonCopy(), {"carol@example.com"});
    SetLines(aSettings.GetBlindCarbonCopy(), {"dave@example.com", "eve@example.com"});
    aSettings.SetSubject("Your quote");
    // The second path has both a blank and a comma; without quotes the comma would split it into
    // two attachments.
    SetLines(aSettings.GetAttachments(), {"/tmp/terms.pdf", "/tmp/My Files/price list, 2026.csv"});
    aSettings.SetReplyTo("office@example.com");
    aSettings.SetFileName("/tmp/Quote.pdf");
    // The empty line in the middle checks that blank lines of the body survive the way into the
    // memo.
    SetLines(aSettings.GetBody(), {"Dear customer,", "", "please find the quote attached."});
    aSettings.SetDeleteFileAfterSend(true);
    aSettings.SetReportFormat("PDF");
    aSettings.SetPreviewInEmailClient(true);
  }

  // Text and Type are used only for the rows before erAdvanced, the ones the tests treat as a
  // single line of text.
  std::string Text(TppEmailRow aRow) { return dialog->GetEdit(aRow)->GetText(); }
  void Type(TppEmailRow aRow, const std::string& aText) { dialog->GetEdit(aRow)->SetText(aText); }

  TComponentPtr<TppEmailDialog> dialog;
};

// Checks the link between the abstract dialog class and this window, then creates it by name as an
// engine would and works it through the interface.
TEST_F(EmailDialog, TheRegistryGivesItToTheEngineAndTheMailDriverCanHideTheConnectionMenu) {
  ppRegisterEmailDlg();
  EXPECT_EQ(ppGetFormClass(TppCustomEmailDialog::StaticClass()), TppEmailDialog::StaticClass());
  IppEmailDialog* engineSide =
      ppCreateDialog<IppEmailDialog>(ppEmailDialogClass, TppDialogOwner::None, true);
  ASSERT_NE(engineSide, nullptr);
  // The window was created without an owner, so this pointer takes it over and frees it when the
  // test ends.
  TComponentPtr<TComponent> form(engineSide->FormComponent());
  auto* window = dynamic_cast<TppEmailDialog*>(form.get());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->GetCaption(), "Folian Email");
  TppEmailConnectionMenu* connection = window->GetMenu()->GetConnectionMenu();
  EXPECT_TRUE(connection->GetVisible());
  // The menu is hidden and then shown again on the same window, so that a setter working in one
  // direction only would be caught.
  engineSide->SetConnectionMenuVisible(false);
  EXPECT_FALSE(connection->GetVisible());
  engineSide->SetConnectionMenuVisible(true);
  EXPECT_TRUE(connection->GetVisible());
}

// Fixes the starting layout on which the movement tests below build their numbers.
TEST_F(EmailDialog, ItStartsWithToCCAndSubjectAboveTheBody) {
  for (TppEmailRow row : {erTo, erCC, erSubject}) {
    EXPECT_TRUE(dialog->GetRowShown(row)) << row;
    EXPECT_TRUE(dialog->GetRowControl(row)->GetVisible()) << row;
    EXPECT_TRUE(dialog->GetRowCaption(row)->GetVisible()) << row;
  }
  for (TppEmailRow row : {erFrom, erBCC, erAttachments, erReplyTo, erFileName, erAdvanced}) {
    EXPECT_FALSE(dialog->GetRowShown(row)) << row;
    EXPECT_FALSE(dialog->GetRowControl(row)->GetVisible()) << row;
    EXPECT_FALSE(dialog->GetRowItem(row)->GetChecked()) << row;
  }
  // The shown rows are 25 apart: To at 55, CC at 80, Subject at 105. The body ends at 145 + 460 =
  // 605, and this lower edge stays put when rows appear: 170 + 435 and 195 + 410 also give 605.
  EXPECT_EQ(dialog->GetRowControl(erTo)->GetTop(), 55);
  EXPECT_EQ(dialog->GetRowControl(erCC)->GetTop(), 80);
  EXPECT_EQ(dialog->GetRowControl(erSubject)->GetTop(), 105);
  EXPECT_EQ(dialog->GetRowControl(erSubject)->GetLeft(), 85);
  EXPECT_EQ(dialog->GetRowControl(erSubject)->GetWidth(), 840);
  // A label sits 3 below the top of its edit, here 105 + 3 = 108; the pair must keep this distance
  // when it moves.
  EXPECT_EQ(dialog->GetRowCaption(erSubject)->GetTop(), 108);
  EXPECT_EQ(dynamic_cast<TLabel*>(dialog->GetRowCaption(erSubject))->GetCaption(), "Subject:");
  EXPECT_EQ(dialog->GetAttachButton()->GetCaption(), "Attach...");
  EXPECT_EQ(dialog->GetFileNameButton()->GetCaption(), "Report...");
  EXPECT_EQ(dialog->GetBody()->GetTop(), 145);
  EXPECT_EQ(dialog->GetBody()->GetHeight(), 460);
  TppVexaItem* send = dialog->GetToolbar()->GetSendButton();
  EXPECT_EQ(send->GetCaption(), "Send");
  EXPECT_GE(send->GetImageIndex(), 0);
}

// Showing a row moves the rows below it and the body down by its height + 6
// and shortens the body as much; hiding it puts everything back.
TEST_F(EmailDialog, ShowingARowMovesTheRowsBelowAndTheBody) {
  // The step is how far one row pushes what lies below it. For erAdvanced the body goes from 145
  // to 145 + 48 = 193 and its height from 460 to 460 - 48 = 412.
  struct Case {
    TppEmailRow row;
    Integer step;
  };
  const Case cases[] = {{erFrom, 25},       {erBCC, 25},      {erAttachments, 25},
                        {erReplyTo, 25},    {erFileName, 25}, {erAdvanced, 48}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    // Both vectors are read with the row's enum value as the index. This needs erFrom to be 0 and
    // the rows to follow one another without gaps, since the loop pushes one entry per row.
    std::vector<Integer> tops, captionTops;
    // The row's label or button in front of it (none: -1).
    const auto captionTop = [&](Integer r) {
      TControl* caption = dialog->GetRowCaption(TppEmailRow(r));
      return caption ? caption->GetTop() : -1;
    };
    // Hidden rows are measured too: they keep a position while invisible and must move along, so
    // that they appear in the right place later.
    for (Integer r = erFrom; r <= erAdvanced; ++r) {
      tops.push_back(dialog->GetRowControl(TppEmailRow(r))->GetTop());
      captionTops.push_back(captionTop(r));
    }
    const Integer bodyTop = dialog->GetBody()->GetTop();
    const Integer bodyHeight = dialog->GetBody()->GetHeight();

    dialog->GetRowItem(c.row)->Click();
    EXPECT_TRUE(dialog->GetRowShown(c.row));
    EXPECT_TRUE(dialog->GetRowItem(c.row)->GetChecked());
    EXPECT_TRUE(dialog->GetRowControl(c.row)->GetVisible());
    for (Integer r = erFrom; r <= erAdvanced; ++r) {
      // The enum order is the order on the screen, so only rows with a higher value move, and the
      // toggled row stays where it is. For erFrom all later rows move by 25; for erAdvanced no row
      // moves, only the body.
      const Integer moved = r > c.row ? c.step : 0;
      EXPECT_EQ(dialog->GetRowControl(TppEmailRow(r))->GetTop(), tops[r] + moved) << r;
      // A row without a label or button has -1 here, which must not be taken for a position and
      // shifted by the step.
      if (captionTops[r] >= 0) {
        EXPECT_EQ(captionTop(r), captionTops[r] + moved) << r;
      }
    }
    EXPECT_EQ(dialog->GetBody()->GetTop(), bodyTop + c.step);
    EXPECT_EQ(dialog->GetBody()->GetHeight(), bodyHeight - c.step);

    // The same menu item hides the row again. Because everything returns to its place, the next
    // case starts from the same layout although all cases share one window.
    dialog->GetRowItem(c.row)->Click();
    EXPECT_FALSE(dialog->GetRowShown(c.row));
    EXPECT_FALSE(dialog->GetRowItem(c.row)->GetChecked());
    EXPECT_FALSE(dialog->GetRowControl(c.row)->GetVisible());
    for (Integer r = erFrom; r <= erAdvanced; ++r) {
      EXPECT_EQ(dialog->GetRowControl(TppEmailRow(r))->GetTop(), tops[r]) << r;
      // No test for -1 is needed here, as a row without a caption gives -1 both times.
      EXPECT_EQ(captionTop(r), captionTops[r]) << r;
    }
    EXPECT_EQ(dialog->GetBody()->GetTop(), bodyTop);
    EXPECT_EQ(dialog->GetBody()->GetHeight(), bodyHeight);
  }
}

// Shows two rows at once, so their steps must add up: the body top goes from 145 to 170 and then
// 195, its height from 460 to 435 and then 410.
TEST_F(EmailDialog, ShowingBCCPutsItUnderCCAndTheSubjectBelowIt) {
  dialog->ToggleRow(erBCC);
  EXPECT_EQ(dialog->GetRowControl(erBCC)->GetTop(), 105);
  EXPECT_EQ(dialog->GetRowControl(erSubject)->GetTop(), 130);
  EXPECT_EQ(dialog->GetRowCaption(erSubject)->GetTop(), 133);
  EXPECT_EQ(dialog->GetBody()->GetTop(), 170);
  EXPECT_EQ(dialog->GetBody()->GetHeight(), 435);
  // From sits above To: showing it moves every row, the labels with them.
  dialog->ToggleRow(erFrom);
  EXPECT_EQ(dialog->GetRowControl(erFrom)->GetTop(), 55);
  EXPECT_EQ(dialog->GetRowControl(erTo)->GetTop(), 80);
  EXPECT_EQ(dialog->GetRowCaption(erTo)->GetTop(), 83);
  EXPECT_EQ(dialog->GetRowControl(erCC)->GetTop(), 105);
  EXPECT_EQ(dialog->GetRowControl(erBCC)->GetTop(), 130);
  EXPECT_EQ(dialog->GetRowControl(erSubject)->GetTop(), 155);
  EXPECT_EQ(dialog->GetBody()->GetTop(), 195);
  EXPECT_EQ(dialog->GetBody()->GetHeight(), 410);
}

TEST_F(EmailDialog, TheFormatListOffersEveryFileDeviceButNeverTheScreenOrThePrinter) {
  const std::vector<std::string> formats = Lines(dialog->GetFileTypeBox()->GetItems());
  TStringList devices;
  ppGetDeviceClasses(devices);
  // Both devices must be registered, or taking 2 off the count below would expect the wrong number
  // of formats.
  ASSERT_GE(devices.IndexOf("Screen"), 0);
  ASSERT_GE(devices.IndexOf("Printer"), 0);
  EXPECT_EQ(static_cast<Integer>(formats.size()), devices.GetCount() - 2);
  for (const std::string& format : formats) {
    EXPECT_NE(format, "Screen");
    EXPECT_NE(format, "Printer");
  }
  EXPECT_NE(std::find(formats.begin(), formats.end(), "PDF"), formats.end());
}

// Covers the way from the settings into the controls. Lists are joined with commas, and an entry
// that contains a blank or a comma is put in quotes.
TEST_F(EmailDialog, SetEmailSettingsFillsEveryControlFromItsCopy) {
  TppEmailSettings settings;
  FillSettings(settings);
  dialog->SetEmailSettings(&settings);
  // The window must work on an object of its own; the check on the caller's settings at the end of
  // the test depends on it.
  EXPECT_NE(dialog->GetEmailSettings(), &settings);
  EXPECT_EQ(Text(erFrom), "sales@example.com");
  EXPECT_EQ(Text(erTo), "ann@example.com,\"Bob Smith <bob@example.com>\"");
  EXPECT_EQ(Text(erCC), "carol@example.com");
  EXPECT_EQ(Text(erBCC), "dave@example.com,eve@example.com");
  EXPECT_EQ(Text(erSubject), "Your quote");
  // A path with a blank or a comma is quoted, so it comes back whole.
  EXPECT_EQ(Text(erAttachments), "/tmp/terms.pdf,\"/tmp/My Files/price list, 2026.csv\"");
  EXPECT_EQ(Text(erReplyTo), "office@example.com");
  EXPECT_EQ(Text(erFileName), "/tmp/Quote.pdf");
  EXPECT_EQ(Lines(dialog->GetBody()->GetLines()),
            (std::vector<std::string>{"Dear customer,", "", "please find the quote attached."}));
  EXPECT_TRUE(dialog->GetDeleteFileBox()->GetChecked());
  EXPECT_EQ(dialog->GetFileTypeBox()->GetText(), "PDF");
  EXPECT_TRUE(dialog->GetMenu()->GetOptionsMenu()->GetPreviewItem()->GetChecked());

  // Preview switches the copy's PreviewInEmailClient and its check mark.
  dialog->GetMenu()->GetOptionsMenu()->GetPreviewItem()->Click();
  EXPECT_FALSE(dialog->GetEmailSettings()->GetPreviewInEmailClient());
  EXPECT_FALSE(dialog->GetMenu()->GetOptionsMenu()->GetPreviewItem()->GetChecked());
  // The click changed the copy only, so the caller's object still has the value FillSettings gave
  // it.
  EXPECT_TRUE(settings.GetPreviewInEmailClient());
}

// Covers the way back, from the controls into the settings copy. Each field gets a value that
// differs from the one loaded, so a field that Send left out would show its old value.
TEST_F(EmailDialog, SendWritesEveryFieldBackAndCloses) {
  TppEmailSettings settings;
  FillSettings(settings);
  dialog->SetEmailSettings(&settings);
  Type(erFrom, "me@example.com");
  // The quotes keep the comma inside the first entry from splitting it, and the blank after the
  // separating comma does not become part of the second address.
  Type(erTo, "\"Smith, Bob <bob@example.com>\", ann@example.com,");
  // An empty text must give an empty list, not a list with one empty address.
  Type(erCC, "");
  Type(erBCC, "zoe@example.com");
  Type(erSubject, "Quote 17");
  Type(erAttachments, "\"/tmp/a b.pdf\"");
  Type(erReplyTo, "");
  Type(erFileName, "/tmp/Out.txt");
  SetLines(dialog->GetBody()->GetLines(), {"Hello", "Bye"});
  dialog->GetDeleteFileBox()->SetChecked(false);
  dialog->GetFileTypeBox()->SetItemIndex(dialog->GetFileTypeBox()->GetItems()->IndexOf("TextFile"));
  // Stops the test if the format is not in the list, since the checks after Send would then say
  // nothing about the format.
  ASSERT_EQ(dialog->GetFileTypeBox()->GetText(), "TextFile");

  // The recorder must exist before the click: it collects the message boxes, and an empty record
  // shows that neither refusal was raised.
  testkit::MessageBoxRecorder boxes;
  dialog->GetToolbar()->GetSendButton()->Click();
  EXPECT_TRUE(boxes.Shown().empty());
  EXPECT_EQ(dialog->GetModalResult(), mrOk);
  // The results are read from the window's own copy, because that is the object Send writes to.
  const TppEmailSettings* sent = dialog->GetEmailSettings();
  EXPECT_EQ(sent->GetFromAddress(), "me@example.com");
  // The stray comma at the end adds no empty recipient.
  EXPECT_EQ(Lines(sent->GetRecipients()),
            (std::vector<std::string>{"Smith, Bob <bob@example.com>", "ann@example.com"}));
  EXPECT_TRUE(Lines(sent->GetCarbonCopy()).empty());
  EXPECT_EQ(Lines(sent->GetBlindCarbonCopy()), (std::vector<std::string>{"zoe@example.com"}));
  EXPECT_EQ(sent->GetSubject(), "Quote 17");
  EXPECT_EQ(Lines(sent->GetAttachments()), (std::vector<std::string>{"/tmp/a b.pdf"}));
  EXPECT_EQ(sent->GetReplyTo(), "");
  EXPECT_EQ(sent->GetFileName(), "/tmp/Out.txt");
  EXPECT_EQ(Lines(sent->GetBody()), (std::vector<std::string>{"Hello", "Bye"}));
  EXPECT_FALSE(sent->GetDeleteFileAfterSend());
  EXPECT_EQ(sent->GetReportFormat(), "TextFile");
}

// The recipient is checked before the file name: the case with both missing gets the recipient
// message alone. A text of blanks and commas such as " , " holds no recipient and is refused like
// an empty one.
TEST_F(EmailDialog, SendRefusesWithoutARecipientOrAFileName) {
  struct Case {
    std::string to, fileName, message;
  };
  const Case cases[] = {
      {"", "/tmp/Quote.pdf", "At least one recipient required."},
      {" , ", "/tmp/Quote.pdf", "At least one recipient required."},
      {"", "", "At least one recipient required."},
      {"ann@example.com", "", "Please choose a file name."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to + "|" + c.fileName);
    // All cases share one window, so the result is cleared first; mrNone at the end then shows
    // that this very call did not close it.
    dialog->SetModalResult(mrNone);
    Type(erTo, c.to);
    Type(erFileName, c.fileName);
    testkit::MessageBoxRecorder boxes;
    dialog->ehSendClick(nullptr);
    // Exactly one box is required before the first one is read, as the index would otherwise run
    // past an empty record.
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].Text, c.message);
    EXPECT_EQ(boxes.Shown()[0].Caption, "Email Error");
    EXPECT_EQ(boxes.Shown()[0].Buttons, (std::vector<TModalResult>{mrOk}));
    EXPECT_EQ(dialog->GetModalResult(), mrNone);
  }
}

// New must clear the login values in the copy as well as the visible fields. They are given
// non-empty values first, so that an empty result can only come from New.
TEST_F(EmailDialog, NewEmptiesTheFieldsAndForgetsTheLogin) {
  TppEmailSettings settings;
  FillSettings(settings);
  settings.SetHostAddress("mail.example.com");
  settings.SetUserName("sales");
  settings.SetPassword("secret");
  dialog->SetEmailSettings(&settings);
  dialog->GetMenu()->GetFileMenu()->GetNewItem()->Click();
  // The loop ends before erAdvanced, whose controls are not a line of text.
  for (Integer r = erFrom; r < erAdvanced; ++r) EXPECT_EQ(Text(TppEmailRow(r)), "") << r;
  EXPECT_EQ(dialog->GetBody()->GetLines()->GetCount(), 0);
  EXPECT_EQ(dialog->GetEmailSettings()->GetHostAddress(), "");
  EXPECT_EQ(dialog->GetEmailSettings()->GetUserName(), "");
  EXPECT_EQ(dialog->GetEmailSettings()->GetPassword(), "");
}

TEST_F(EmailDialog, AttachingTwiceAccumulatesTheFilesAndReportPicksTheFileName) {
  // One answer stands for one dialog. The first returns two files separated by a line break, the
  // second cancels, the third adds one file, and the last goes to the Report button.
  FileDialogAnswers answers({"/home/ann/terms.pdf\n/home/ann/My Files/prices.csv", "", "/home/ann/logo.png",
                             "/home/ann/out/Quote.pdf"});
  dialog->GetAttachButton()->Click();
  EXPECT_EQ(Text(erAttachments), "/home/ann/terms.pdf,\"/home/ann/My Files/prices.csv\"");
  // A cancelled dialog must leave the attachments already listed untouched.
  dialog->GetAttachButton()->Click();  // cancelled
  EXPECT_EQ(Text(erAttachments), "/home/ann/terms.pdf,\"/home/ann/My Files/prices.csv\"");
  dialog->GetAttachButton()->Click();
  EXPECT_EQ(Text(erAttachments), "/home/ann/terms.pdf,\"/home/ann/My Files/prices.csv\",/home/ann/logo.png");
  dialog->GetFileNameButton()->Click();
  EXPECT_EQ(Text(erFileName), "/home/ann/out/Quote.pdf");
  // Four titles for four clicks show that the cancelled dialog was opened too.
  EXPECT_EQ(answers.titles,
            (std::vector<std::string>{"Insert Attachment", "Insert Attachment", "Insert Attachment", "File Name"}));

  // Send refuses without a recipient, so one is typed here; the file name it also needs was set by
  // the Report button above. The attachments can then be checked as separate entries, with the
  // quotes gone.
  Type(erTo, "ann@example.com");
  testkit::MessageBoxRecorder boxes;
  dialog->ehSendClick(nullptr);
  EXPECT_EQ(Lines(dialog->GetEmailSettings()->GetAttachments()),
            (std::vector<std::string>{"/home/ann/terms.pdf", "/home/ann/My Files/prices.csv", "/home/ann/logo.png"}));
}

// Runs aAction on the login window once the Connection menu's Login has
// shown it modally.
void WithLoginWindow(TppEmailDialog& aDialog, const std::function<void(TppEmailLoginDialog&)>& aAction) {
  // The click at the end does not return while the login window is modal, so the action has to run
  // from a timer that ticks inside the modal loop. aAction must close the window, or the click
  // would never come back.
  TTimer timer(nullptr);
  timer.SetInterval(20);
  timer.SetOnTimer([&](TObject*) {
    for (Integer i = 0; i < Screen()->FormCount(); ++i) {
      auto* login = dynamic_cast<TppEmailLoginDialog*>(Screen()->Forms(i));
      // A tick that finds no modal login window does nothing, and the next one looks again 20 ms
      // later.
      if (login && login->IsModal()) {
        // The timer is stopped before the action, so that a tick arriving while the action runs
        // cannot start it a second time.
        timer.SetEnabled(false);
        aAction(*login);
        return;
      }
    }
  });
  aDialog.GetMenu()->GetConnectionMenu()->GetLoginItem()->Click();
}

// Opens the login window twice with the same edits: Cancel must leave the copy as it was, and OK
// must write all three values into it.
TEST_F(EmailDialog, LoginEditsTheHostAndCredentialsOfTheCopy) {
  TppEmailSettings settings;
  settings.SetHostAddress("mail.example.com");
  settings.SetUserName("sales");
  settings.SetPassword("secret");
  dialog->SetEmailSettings(&settings);

  std::vector<std::string> shown;
  WithLoginWindow(*dialog, [&](TppEmailLoginDialog& aLogin) {
    // The texts are copied out while the window is open and compared after it has closed.
    shown = {aLogin.GetCaption(), aLogin.GetHostEdit()->GetText(), aLogin.GetUserEdit()->GetText(),
             aLogin.GetPasswordEdit()->GetText()};
    aLogin.GetHostEdit()->SetText("smtp.example.org");
    aLogin.GetUserEdit()->SetText("ann");
    aLogin.GetPasswordEdit()->SetText("pw");
    aLogin.GetCancelButton()->Click();
  });
  EXPECT_EQ(shown, (std::vector<std::string>{"Login", "mail.example.com", "sales", "secret"}));
  EXPECT_EQ(dialog->GetEmailSettings()->GetHostAddress(), "mail.example.com");
  EXPECT_EQ(dialog->GetEmailSettings()->GetUserName(), "sales");
  EXPECT_EQ(dialog->GetEmailSettings()->GetPassword(), "secret");

  WithLoginWindow(*dialog, [&](TppEmailLoginDialog& aLogin) {
    EXPECT_EQ(aLogin.GetPasswordEdit()->GetPasswordChar(), '*');
    aLogin.GetHostEdit()->SetText("smtp.example.org");
    aLogin.GetUserEdit()->SetText("ann");
    aLogin.GetPasswordEdit()->SetText("pw");
    aLogin.GetOKButton()->Click();
  });
  EXPECT_EQ(dialog->GetEmailSettings()->GetHostAddress(), "smtp.example.org");
  EXPECT_EQ(dialog->GetEmailSettings()->GetUserName(), "ann");
  EXPECT_EQ(dialog->GetEmailSettings()->GetPassword(), "pw");
}

// A transport that records what the connection test asks of it; its
// log-on answers Accept, or raises when Raise is set.
class FakeTransport : public TppSMTPCustom {
 public:
  // These members are static because the test never holds the transport, which is made by the
  // factory in Info. They also outlive each instance, so the destructor can still record that it
  // was freed. Being shared, they must be reset before each use.
  static inline bool Accept = true;
  static inline bool Raise = false;
  static inline std::vector<std::string> Calls;
  static const TppSMTPClassInfo Info;

  ~FakeTransport() override { Calls.push_back("freed"); }
  TppSMTPClass SMTPClass() const override { return &Info; }
  bool IsConnected() const override { return false; }
  bool ShowConnectionMenu() const override { return true; }
  bool Connect() override {
    // The call is recorded before the raise, so a log-on that fails still leaves its entry with
    // the values it was given.
    Calls.push_back("connect " + GetHost() + " " + GetUserID() + " " + GetPassword());
    if (Raise) throw EFolianError("The mail host does not answer.");
    return Accept;
  }
  bool Disconnect() override {
    Calls.push_back("disconnect");
    return true;
  }
  bool SendMail(TppEmailMessage*) override { return false; }
};

// The factory makes a new transport on each call and hands it over as a unique_ptr, so whoever
// asked for it frees it; that is where the "freed" entry comes from.
const TppSMTPClassInfo FakeTransport::Info{"FakeTransport", [] {
  return std::unique_ptr<TppSMTPCustom>(new FakeTransport);
}};

// Puts the fake transport in place of the registered one for the length of a test and restores the
// earlier state afterwards, so other tests do not log on through the fake.
class EmailLoginDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiSystem();
    // The earlier class must be read before the fake is registered, or the fake itself would be
    // remembered and put back.
    previous_ = TppSMTPPlugIn::GetClass();
    TppSMTPPlugIn::RegisterClass(&FakeTransport::Info);
    FakeTransport::Calls.clear();
    FakeTransport::Accept = true;
    FakeTransport::Raise = false;
    login.reset(new TppEmailLoginDialog(nullptr));
  }
  void TearDown() override {
    // If no transport was registered before the test, there is nothing to put back and the fake is
    // removed instead.
    if (previous_) TppSMTPPlugIn::RegisterClass(previous_);
    else TppSMTPPlugIn::UnRegisterClass(&FakeTransport::Info);
  }

  TComponentPtr<TppEmailLoginDialog> login;

 private:
  TppSMTPClass previous_ = nullptr;
};

// A setter fills both the value and its box, but typing changes the box alone: the host still
// reads mail.example.com until btnOkClick takes over all three boxes.
TEST_F(EmailLoginDialog, SettingAValueFillsItsBoxAndOKTakesTheBoxesBack) {
  login->SetHostAddress("mail.example.com");
  login->SetUserName("sales");
  login->SetPassword("secret");
  EXPECT_EQ(login->GetHostEdit()->GetText(), "mail.example.com");
  EXPECT_EQ(login->GetUserEdit()->GetText(), "sales");
  EXPECT_EQ(login->GetPasswordEdit()->GetText(), "secret");
  login->GetHostEdit()->SetText("smtp.example.org");
  login->GetUserEdit()->SetText("ann");
  login->GetPasswordEdit()->SetText("pw");
  EXPECT_EQ(login->GetHostAddress(), "mail.example.com");
  login->btnOkClick(nullptr);
  EXPECT_EQ(login->GetHostAddress(), "smtp.example.org");
  EXPECT_EQ(login->GetUserName(), "ann");
  EXPECT_EQ(login->GetPassword(), "pw");
}

// Test logs on with what the boxes hold, says so only when that worked,
// and logs off and frees the transport in every case.
TEST_F(EmailLoginDialog, TestLogsOnWithTheBoxesAndAlwaysLogsOff) {
  // The last case sets both accept and raise: Connect raises before it gets to its answer, so no
  // success message may appear.
  struct Case {
    bool accept, raise;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {true, false, {"Test Successful"}},
      {false, false, {}},
      {true, true, {}},
  };
  // The host comes from its setter, while user and password are typed into the boxes only. Finding
  // "ann pw" in the recorded call therefore shows that the test reads the boxes, not values stored
  // by OK.
  login->SetHostAddress("mail.example.com");
  login->GetUserEdit()->SetText("ann");
  login->GetPasswordEdit()->SetText("pw");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.accept) + std::to_string(c.raise));
    FakeTransport::Calls.clear();
    FakeTransport::Accept = c.accept;
    FakeTransport::Raise = c.raise;
    testkit::MessageBoxRecorder boxes;
    if (c.raise) {
      // The error must reach the caller of the click, and the transport must still be logged off
      // and freed on the way out.
      EXPECT_THROW(login->GetTestButton()->Click(), EFolianError);
    } else {
      login->GetTestButton()->Click();
    }
    std::vector<std::string> shown;
    for (const TMessageBoxRequest& box : boxes.Shown()) shown.push_back(box.Text);
    EXPECT_EQ(shown, c.shown);
    // The same three entries in this order are expected for success, refusal and error. The
    // log-off is expected although IsConnected of the fake always answers false.
    EXPECT_EQ(FakeTransport::Calls,
              (std::vector<std::string>{"connect mail.example.com ann pw", "disconnect", "freed"}));
  }
  // Without a transport there is nothing to test.
  TppSMTPPlugIn::UnRegisterClass(&FakeTransport::Info);
  // The last case left its three entries behind; they are cleared so that an empty list proves
  // that no transport was used.
  FakeTransport::Calls.clear();
  testkit::MessageBoxRecorder boxes;
  login->GetTestButton()->Click();
  EXPECT_TRUE(boxes.Shown().empty());
  EXPECT_TRUE(FakeTransport::Calls.empty());
}

}  // namespace
