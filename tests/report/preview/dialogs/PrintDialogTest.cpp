// The print dialog: what it shows from the page request, the printer setup
// and the registered file devices, what OK writes (and Cancel does not),
// the page-list and file-name checks that keep it open, the copies steps
// and the collation pictures.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/graphics/Bitmaps.h"
#include "platform/graphics/GuiSystem.h"
#include "platform/gui/Dialogs.h"
#include "platform/testkit/WindowTestKit.h"
#include "report/forms/ppForms.h"
#include "report/model/types/ppUtilsStrings.h"
#include "report/output/devices/ppDevice.h"
#include "report/output/files/ppFilDev.h"
#include "report/output/pdf/ppPDFDevice.h"
#include "report/output/pages/ppPage.h"
#include "report/output/printers/ppPrinter.h"
#include "report/output/printers/ppPrinterList.h"
#include "report/output/printers/ppPrinterSetup.h"
#include "report/preview/dialogs/ppMetaBitmap.h"
#include "report/preview/dialogs/ppPDlg.h"

namespace {

namespace fs = std::filesystem;

// The dialog with a printer list of the test's own.
class TTestPrintDialog : public TppPrintDialog {
 public:
  // The names go in without an attached object. A test that needs printer details adds its own
  // entries to `names` with AddObject, before Activate.
  explicit TTestPrintDialog(const std::vector<std::string>& aNames) : TppPrintDialog(nullptr) {
    for (const std::string& name : aNames) names.Add(name);
  }
  // Built after the base class, so it can be used only once the base constructor has returned. The
  // tests fill it between construction and Activate, where the combo is loaded from it.
  TStringList names;
  using TppPrintDialog::LayoutForLanguage;

 protected:
  // Hands out the member itself, which stays owned by this object and must not be deleted by the
  // caller.
  TStrings* PrinterNameSource() override { return &names; }
};

// Copies the list into a vector so that one EXPECT_EQ compares count, order and text together and
// prints both sides on a mismatch.
std::vector<std::string> Lines(const TStrings* aList) {
  std::vector<std::string> lines;
  for (Integer i = 0; i < aList->GetCount(); ++i) lines.push_back(aList->Get(i));
  return lines;
}

// A test sets the fields below, calls Open, works the controls and then reads the dialog, the
// printer setup or `messages`. The fields are inputs read by Open, so changing one afterwards
// affects the next dialog and not the current one; `answer` is the exception, being read when a
// message box is asked for.
class PrintDialog : public ::testing::Test {
 protected:
  // Runs before each test, so the two startup calls are repeated within one process; the exact
  // lists of file types checked below hold only if repeating them adds no second entry. The PDF
  // device is started last, which is why "PDF File" ends those lists.
  void SetUp() override {
    EnsureGuiSystem();
    ppFileDevicesStartup();
    ppPDFStartup();
    // Message boxes are recorded and answered here, so no test waits for a user. The hook captures
    // this fixture, hence the previous one is kept and put back in TearDown.
    previousHook = SetMessageBoxHook([this](const TMessageBoxRequest& r) {
      messages.push_back(r.Text);
      return answer;
    });
    // mkdtemp replaces the X's in place, so the pattern has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/pdlgXXXXXX";
    dir = mkdtemp(pattern);
  }
  // The dialog goes first, while the printer, the background settings and the hook it may use
  // still exist. The error_code form of remove_all reports a failed clean-up through `ec` instead
  // of throwing out of the test.
  void TearDown() override {
    dialog.reset();
    SetMessageBoxHook(previousHook);
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  // A dialog over `printer` with one printer "Office" (or the names given),
  // set up as the producer sets it up, then activated.
  TTestPrintDialog& Open(std::vector<std::string> aNames = {"Office"}, bool aArchive = false,
                         bool aFile = false) {
    // Replaces the dialog of an earlier call, so loops can open a new one for each case.
    // References and control pointers taken from the old one are dead after this line, while
    // `printer` and `background` carry their state over.
    dialog = std::make_unique<TTestPrintDialog>(aNames);
    dialog->SetPrinter(&printer);
    dialog->SetAllowPrintToArchive(aArchive);
    dialog->SetAllowPrintToFile(aFile);
    dialog->SetDeviceType(deviceType);
    dialog->SetTextFileName(textFileName);
    dialog->SetLanguageIndex(0);
    dialog->SetBackgroundPrintSettings(&background);
    // Has to come before Activate, which reads the page request into the controls and does not
    // fill them a second time.
    if (prepare) prepare(*dialog->GetPageRequest());
    dialog->Activate();
    return *dialog;
  }
  // Clicks OK and answers the modal result.
  TModalResult OK() {
    // Calls the click directly, with no modal loop running. The modal result then tells what would
    // have happened: mrOk closes the dialog, mrNone keeps it open.
    dialog->GetOKButton()->Click();
    return dialog->GetModalResult();
  }
  // Chooses the file type whose entry reads aDescription.
  void ChooseFileType(const std::string& aDescription) {
    // The description must be among the entries, otherwise IndexOf gives -1 and nothing is
    // selected. "Archive File" needs a dialog opened with aArchive, the text and PDF types need
    // aFile.
    TComboBox* types = dialog->GetFileTypeCombo();
    types->SetItemIndex(types->GetItems()->IndexOf(aDescription));
    types->UserChoseItem();
  }
  // Sets the name just as typed; a missing extension is added when OK is clicked.
  void TypeFileName(const std::string& aName) { dialog->GetFileNameEdit()->SetText(aName); }

  // Members are destroyed in reverse order, so the printer and the background settings, declared
  // before `dialog`, outlive the dialog that holds their addresses.
  TppPrinter printer;
  TppBackgroundPrintSettings background;
  // With "Printer" the dialog opens with the print-to-file box unchecked; the name of a file
  // device makes it open with the box checked and that type selected.
  std::string deviceType = "Printer";
  std::string textFileName;
  std::function<void(TppPageRequest&)> prepare;
  std::unique_ptr<TTestPrintDialog> dialog;
  std::vector<std::string> messages;
  // The hook reads this each time a box is shown, so a test can change the reply between two
  // dialogs.
  TModalResult answer = mrOk;
  TMessageBoxHook previousHook;
  std::string dir;
};

// The lookup is made with the custom base class and answers the concrete form, so a caller can get
// the dialog without naming TppPrintDialog.
TEST_F(PrintDialog, TheRegistryGivesThePrintDialog) {
  ppRegisterPDlg();
  EXPECT_EQ(ppGetFormClass(TppCustomPrintDialog::StaticClass()), TppPrintDialog::StaticClass());
}

// The printer list draws its own entries (picture and name), 16 high.
TEST_F(PrintDialog, ThePrinterListIsOwnerDrawn) {
  Open({"Office", "Remote"});
  TComboBox* printers = dialog->GetPrinterCombo();
  EXPECT_EQ(printers->GetStyle(), csOwnerDrawFixed);
  EXPECT_EQ(printers->GetItemHeight(), 16);
  EXPECT_TRUE(static_cast<bool>(printers->GetOnDrawItem()));
}

// Accepted text becomes one entry per page, ascending and without duplicates: "5-12" gives the
// eight pages 5 to 12, and " 4 , 2,2 " loses its blanks and the second 2 and comes out as 2, 4.
// Commas alone count as no pages at all, while page 0, an open end and a backward range count as a
// bad list.
TEST_F(PrintDialog, TypedPagesAreParsedOrKeepTheDialogOpen) {
  const std::string bad = "is not a valid page list";
  const std::string none = ppLoadStr(kStrNoPagesEntered);
  struct Case {
    const char* text;
    std::vector<std::string> pages;  // empty: the dialog stays open
    std::string message;             // part of the message shown
  } cases[] = {
      {"1,3,5-12", {"1", "3", "5", "6", "7", "8", "9", "10", "11", "12"}, ""},
      {"2-3", {"2", "3"}, ""},
      {" 4 , 2,2 ", {"2", "4"}, ""},
      {",,,", {}, none},
      {"", {}, none},
      {"1-", {}, bad},
      {"a", {}, bad},
      {"0", {}, bad},
      {"5-3", {}, bad},
      {"1-2-3", {}, bad},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    messages.clear();
    // A new dialog for each case brings a new page request, so a page list accepted in one case
    // cannot be mistaken for the result of the next.
    Open();
    dialog->GetPageRangeEdit()->SetText(c.text);
    dialog->GetPagesButton()->SetChecked(true);
    const TModalResult result = OK();
    TppPageRequest* request = dialog->GetPageRequest();
    if (c.pages.empty()) {
      EXPECT_EQ(result, mrNone);
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_NE(messages[0].find(c.message), std::string::npos) << messages[0];
      // The Pages button was checked, yet the request still says psAll: a refused list must leave
      // the request untouched.
      EXPECT_EQ(request->GetPageSetting(), psAll);
    } else {
      EXPECT_EQ(result, mrOk);
      EXPECT_TRUE(messages.empty());
      EXPECT_EQ(request->GetPageSetting(), psPageList);
      EXPECT_EQ(Lines(request->GetPageList()), c.pages);
    }
  }
}

// A range is shown with a hyphen and a list with commas. psLastPage has no button of its own and
// is shown as All.
TEST_F(PrintDialog, ThePageRequestIsShown) {
  struct Case {
    TppPageSettingType setting;
    std::vector<std::string> list;
    // A pointer to the getter rather than to a button, because each case opens its own dialog and
    // the button does not exist until then.
    TRadioButton* (TppPrintDialog::*button)() const;
    const char* text;
  } cases[] = {
      {psPageRange, {"3", "7"}, &TppPrintDialog::GetPagesButton, "3-7"},
      {psPageList, {"1", "4", "6"}, &TppPrintDialog::GetPagesButton, "1,4,6"},
      {psSinglePage, {}, &TppPrintDialog::GetCurrentPageButton, ""},
      {psLastPage, {}, &TppPrintDialog::GetAllButton, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Holds `c` by reference, which works because Open calls it within the same pass of the loop.
    prepare = [&c](TppPageRequest& r) {
      TStringList list;
      for (const std::string& page : c.list) list.Add(page);
      r.SetPageList(&list);
      r.SetPageSetting(c.setting);
      r.SetPageRange(prEvenPages);
    };
    Open();
    EXPECT_TRUE((dialog.get()->*c.button)()->GetChecked());
    EXPECT_EQ(dialog->GetPageRangeEdit()->GetText(), c.text);
    // Index 2 is "Even pages", after "All pages in range" and "Odd pages", which matches the
    // prEvenPages set above.
    EXPECT_EQ(dialog->GetPrintWhatCombo()->GetItemIndex(), 2);
  }
}

// The link runs both ways: typing in or clicking the edit checks the Pages button, and checking
// another button empties the edit, so a page list never stays on show beside a choice that ignores
// it.
TEST_F(PrintDialog, ThePagesEditAndTheRadioButtonsGoTogether) {
  Open();
  TEdit* edit = dialog->GetPageRangeEdit();
  char32_t key = '\r';  // Enter is OK, not typing
  edit->GetOnKeyPress()(edit, key);
  EXPECT_TRUE(dialog->GetAllButton()->GetChecked());
  key = '4';
  edit->GetOnKeyPress()(edit, key);
  EXPECT_TRUE(dialog->GetPagesButton()->GetChecked());
  // Calling the key handler does not put the character into the edit, so the text is set here to
  // give the next button something to clear.
  edit->SetText("4");
  dialog->GetCurrentPageButton()->SetChecked(true);
  EXPECT_EQ(edit->GetText(), "");
  edit->Click();
  EXPECT_TRUE(dialog->GetPagesButton()->GetChecked());
  edit->SetText("2-5");
  dialog->GetAllButton()->SetChecked(true);
  EXPECT_EQ(edit->GetText(), "");
}

TEST_F(PrintDialog, TheSaveDialogChoosesTheFile) {
  const std::string chosen = dir + "/chosen.pdf";
  std::string initialDir, filter;
  // Stands in for the file dialog: it notes the folder and filter the dialog was given and returns
  // the chosen path as if the user had picked it.
  const auto previous = TOpenDialog::SetHook([&](TOpenDialog& d, bool) {
    initialDir = d.GetInitialDir();
    filter = d.GetFilter();
    return chosen;
  });
  // The browse folder comes from this name: dir + "/old.txt" has to give dir + "/", with the
  // trailing slash kept.
  textFileName = dir + "/old.txt";
  Open({"Office"}, false, true);
  EXPECT_EQ(dialog->GetFileNameEdit()->GetText(), textFileName);
  dialog->GetPrintToFileLabel()->Click();  // toggles the box
  EXPECT_TRUE(dialog->GetPrintToFileBox()->GetChecked());
  ChooseFileType("PDF File");
  dialog->GetBrowseButton()->Click();
  // Put back before the checks, since the hook refers to local variables and a failing ASSERT
  // would leave the test early.
  TOpenDialog::SetHook(previous);
  EXPECT_EQ(filter, "PDF files|*.pdf");
  EXPECT_EQ(initialDir, dir + "/");
  EXPECT_EQ(dialog->GetFileNameEdit()->GetText(), chosen);
  EXPECT_EQ(dialog->GetSaveDialog()->GetInitialDir(), dir + "/");
  ASSERT_EQ(OK(), mrOk);
  // The name already ends in .pdf and no such file exists, so OK stores it unchanged and has no
  // reason to ask about replacing.
  EXPECT_EQ(dialog->GetTextFileName(), chosen);
}

TEST_F(PrintDialog, FileTypesFollowTheAllowedKindsInRegistrationOrder) {
  struct Case {
    bool archive, file;
    std::vector<std::string> types;
  } cases[] = {
      {true, false, {"Archive File"}},
      {false, true, {"Text File", "Report Emulation Text File", "PDF File"}},
      {true, true, {"Archive File", "Text File", "Report Emulation Text File", "PDF File"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.types.size());
    Open({"Office"}, c.archive, c.file);
    EXPECT_TRUE(dialog->GetPrintToFilePanel()->GetVisible());
    EXPECT_EQ(Lines(dialog->GetFileTypeCombo()->GetItems()), c.types);
    EXPECT_EQ(dialog->GetFileTypeCombo()->GetItemIndex(), 0);
    EXPECT_FALSE(dialog->GetPrintToFileBox()->GetChecked());
    EXPECT_FALSE(dialog->GetFileNameEdit()->GetEnabled());
    // 95 is the room of the file panel: with neither kind allowed, the height checked below is the
    // same sum without it, and the remaining 40 belongs to the form in both cases.
    EXPECT_EQ(dialog->GetClientHeight(), dialog->GetPrintPanel()->GetHeight() + 95 + 40);
  }
  // Neither kind: no panel, and the form loses its room.
  Open({"Office"}, false, false);
  EXPECT_FALSE(dialog->GetPrintToFilePanel()->GetVisible());
  EXPECT_EQ(dialog->GetClientHeight(), dialog->GetPrintPanel()->GetHeight() + 40);
}

TEST_F(PrintDialog, AFileDeviceTypeIsChosenOnEntry) {
  // Lower case on purpose: the device calls itself "PDF", so the match must ignore case.
  deviceType = "pdf";
  Open({"Office"}, true, true);
  EXPECT_EQ(dialog->GetFileTypeCombo()->GetText(), "PDF File");
  EXPECT_TRUE(dialog->GetPrintToFileBox()->GetChecked());
  EXPECT_TRUE(dialog->GetFileNameEdit()->GetEnabled());
  EXPECT_EQ(dialog->GetDefaultFileExt(), "pdf");
  EXPECT_EQ(dialog->GetFileFilter(), "PDF files|*.pdf");
  EXPECT_EQ(dialog->GetSaveDialog()->GetDefaultExt(), "pdf");
}

// The dialog's own table of file types agrees with what each file device
// says of itself.
TEST_F(PrintDialog, FileTypeAnswersAreTheDevicesOwn) {
  // These are device type names, not the texts of the combo; each device's Description leads from
  // one to the other. A file type added to the dialog's table should be added here as well.
  for (const char* name : {"TextFile", "ReportTextFile", "ArchiveFile", "PDF"}) {
    SCOPED_TRACE(name);
    // Created without an owner, so the TComponentPtr is what frees the device at the end of the
    // pass.
    TComponentPtr<TppFileDevice> device(ppCreateAs<TppFileDevice>(ppGetDeviceClass(name), nullptr));
    ASSERT_NE(device, nullptr);
    Open({"Office"}, true, true);
    // Checked before choosing, because an entry that is not there would leave the combo without a
    // selection and make the answers below meaningless.
    ASSERT_GE(dialog->GetFileTypeCombo()->GetItems()->IndexOf(device->Description()), 0) << device->Description();
    ChooseFileType(device->Description());
    EXPECT_EQ(dialog->GetDefaultFileExt(), device->DefaultExt());
    EXPECT_EQ(dialog->GetFileFilter(), device->FileFilter());
  }
}

// An extension is added when the last part of the path has none. "report." gets just "pdf" after
// its dot, "report.txt" keeps its own extension although the type is PDF, and the dot in the
// folder "v1.2" does not count. That folder is never created, so OK must not insist that it
// exists.
TEST_F(PrintDialog, OKGivesTheFileTheTypesExtension) {
  struct Case {
    const char* type;
    std::string typed, stored;
    bool archive;
    const char* device;
  } cases[] = {
      {"PDF File", "report", "report.pdf", false, "PDF"},
      {"PDF File", "report.", "report.pdf", false, "PDF"},
      {"PDF File", "report.txt", "report.txt", false, "PDF"},
      {"PDF File", "v1.2/report", "v1.2/report.pdf", false, "PDF"},
      {"Text File", "out", "out.txt", false, "TextFile"},
      {"Archive File", "pages", "pages.raf", true, "ArchiveFile"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Open({"Office"}, true, true);
    dialog->GetPrintToFileBox()->SetChecked(true);
    ChooseFileType(c.type);
    TypeFileName(dir + "/" + c.typed);
    ASSERT_EQ(OK(), mrOk) << (messages.empty() ? "" : messages.back());
    // An archive name is stored apart from the names of the other file types, so which getter to
    // read depends on the type chosen.
    EXPECT_EQ(c.archive ? dialog->GetArchiveFileName() : dialog->GetTextFileName(), dir + "/" + c.stored);
    EXPECT_EQ(dialog->GetDeviceType(), c.device);
    EXPECT_EQ(dialog->GetPrintToArchive(), c.archive);
    EXPECT_EQ(dialog->GetPrintToFile(), !c.archive);
  }
}

TEST_F(PrintDialog, AnExistingFileIsReplacedOnlyWhenTheUserSaysYes) {
  // The temporary stream is closed at the end of this statement, so the file is on disk before a
  // dialog looks for it.
  std::ofstream(dir + "/old.pdf") << "keep me";
  // With pages typed as well as without: the file is checked either way.
  for (bool pages : {false, true}) {
    for (TModalResult reply : {mrNo, mrYes}) {
      SCOPED_TRACE(std::to_string(pages) + " " + std::to_string(reply));
      messages.clear();
      answer = reply;
      Open({"Office"}, false, true);
      if (pages) {
        dialog->GetPageRangeEdit()->SetText("1-2");
        dialog->GetPagesButton()->SetChecked(true);
      }
      dialog->GetPrintToFileBox()->SetChecked(true);
      ChooseFileType("PDF File");
      // Typed without an extension although the file on disk is old.pdf. The question appears only
      // if the extension is added before the check for an existing file, and the message must show
      // the completed name.
      TypeFileName(dir + "/old");
      EXPECT_EQ(OK(), reply == mrYes ? mrOk : mrNone);
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_EQ(messages[0], dir + "/old.pdf already exists.\r\nDo you want to replace it?");
      // Answering No must leave the dialog open and also leave the print-to-file result unset.
      EXPECT_EQ(dialog->GetPrintToFile(), reply == mrYes);
    }
  }
}

// An empty name is refused as it is, with or without typed pages, instead of being completed to a
// bare extension. Comparing the whole vector also proves that a single message was shown.
TEST_F(PrintDialog, AnEmptyFileNameKeepsTheDialogOpen) {
  for (bool pages : {false, true}) {
    SCOPED_TRACE(pages);
    messages.clear();
    Open({"Office"}, false, true);
    if (pages) {
      dialog->GetPageRangeEdit()->SetText("2");
      dialog->GetPagesButton()->SetChecked(true);
    }
    dialog->GetPrintToFileBox()->SetChecked(true);
    TypeFileName("");
    EXPECT_EQ(OK(), mrNone);
    EXPECT_EQ(messages, std::vector<std::string>{ppLoadStr(kStrNoFileName)});
    EXPECT_FALSE(dialog->GetPrintToFile());
  }
}

// Text that is not a number counts as 1 before the step is taken, so "x" goes to 2 upwards and
// stays at 1 downwards. At 1 and 999 a step outwards changes nothing and does not wrap round.
TEST_F(PrintDialog, CopiesStepBetweenOneAnd999) {
  struct Case {
    const char* text;
    TUDBtnType button;
    const char* after;
  } cases[] = {
      {"998", btNext, "999"}, {"999", btNext, "999"}, {"2", btPrev, "1"},
      {"1", btPrev, "1"},     {"x", btNext, "2"},     {"x", btPrev, "1"},
  };
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + (c.button == btNext ? " up" : " down"));
    dialog->GetCopiesEdit()->SetText(c.text);
    dialog->GetCopiesUpDown()->ArrowClicked(c.button);
    EXPECT_EQ(dialog->GetCopiesEdit()->GetText(), c.after);
  }
  // Leaving the box rewrites its text as a whole number.
  for (auto [typed, shown] : {std::pair{"abc", "1"}, {"007", "7"}}) {
    dialog->GetCopiesEdit()->SetText(typed);
    // The handler is called directly because no focus moves in this test. It applies the same rule
    // as the arrows, turning "abc" into 1, and drops leading zeros.
    dialog->GetCopiesEdit()->GetOnExit()(dialog->GetCopiesEdit());
    EXPECT_EQ(dialog->GetCopiesEdit()->GetText(), shown);
  }
}

TEST_F(PrintDialog, WithoutPrintersTheComboGivesWayToTheNotice) {
  // "Screen" and "Default" are entries of the printer list that are not real printers, so a list
  // holding just these two counts as empty.
  Open({"Screen", "Default"});
  EXPECT_FALSE(dialog->GetPrinterCombo()->GetVisible());
  EXPECT_FALSE(dialog->GetPropertiesButton()->GetVisible());
  EXPECT_TRUE(dialog->GetNoPrintersLabel()->GetVisible());
  EXPECT_EQ(dialog->GetNoPrintersLabel()->GetCaption(), "There are no printers connected to your computer.");
  // Printing to the printer is refused; the dialog stays open.
  EXPECT_EQ(OK(), mrNone);
  // The text of the notice serves as the message too, and it is shown once.
  EXPECT_EQ(messages, std::vector<std::string>{"There are no printers connected to your computer."});
}

TEST_F(PrintDialog, PrintersAreSortedWithTheirPictures) {
  // The first printer has a type, "Laser"; the second has none, and its type label then shows
  // "zeta" instead of staying blank.
  TppPrinterInfo local("Alpha", true, "Laser", "Alpha", "usb://alpha");
  TppPrinterInfo remote("zeta", false, std::nullopt, "zeta", "ipp://host/zeta");
  // Built by hand and not with Open, because the entries need their printer objects before
  // Activate loads the combo.
  dialog = std::make_unique<TTestPrintDialog>(std::vector<std::string>{});
  dialog->names.AddObject("zeta", &remote);
  dialog->names.AddObject("Screen", nullptr);
  dialog->names.AddObject("Alpha", &local);
  dialog->names.AddObject("Default", nullptr);
  dialog->names.AddObject("beta", nullptr);
  dialog->SetPrinter(&printer);
  dialog->Activate();
  TComboBox* combo = dialog->GetPrinterCombo();
  EXPECT_EQ(Lines(combo->GetItems()), (std::vector<std::string>{"Alpha", "beta", "zeta"}));
  // The index is the row in the sorted combo, not the position in `names`: "zeta" was added first
  // but is row 2. Picture 0 is the local printer and 1 the network one.
  EXPECT_EQ(dialog->PrinterPictureIndex(0), 0);
  EXPECT_EQ(dialog->PrinterPictureIndex(1), 0);  // unknown to the list: local
  EXPECT_EQ(dialog->PrinterPictureIndex(2), 1);
  // The setup's printer is not among them: the first is chosen.
  EXPECT_EQ(combo->GetItemIndex(), 0);
  EXPECT_EQ(dialog->GetPrinterTypeLabel()->GetCaption(), "Laser");
  EXPECT_EQ(dialog->GetPrinterWhereLabel()->GetCaption(), "usb://alpha");
  // Both steps are needed to act as a user: the selection is set, then reported as chosen, which
  // renews the type and location labels.
  combo->SetItemIndex(2);
  combo->UserChoseItem();
  EXPECT_EQ(dialog->GetPrinterTypeLabel()->GetCaption(), "zeta");
  EXPECT_EQ(dialog->GetPrinterWhereLabel()->GetCaption(), "ipp://host/zeta");
}

// An entry of the printer list: the rect filled, the local or network
// picture at (left + 1, top), the name from (left + 21, top + 2).
TEST_F(PrintDialog, APrinterEntryIsDrawnWithItsPictureAndName) {
  TppPrinterInfo local("Alpha", true);
  TppPrinterInfo remote("Beta", false);
  dialog = std::make_unique<TTestPrintDialog>(std::vector<std::string>{});
  dialog->names.AddObject("Alpha", &local);
  dialog->names.AddObject("Beta", &remote);
  dialog->SetPrinter(&printer);
  dialog->Activate();
  const TColor back = ColorToRGB(clWhite);
  for (Integer index : {0, 1}) {
    SCOPED_TRACE(index);
    TBitmap item;
    // Larger than the rect drawn into, which spans (10, 2) to (120, 18), so a red margin at the
    // left, top and bottom shows whether the drawing spills over.
    item.SetSize(120, 20);
    TCanvas* c = item.GetCanvas();
    c->GetBrush()->SetColor(clRed);
    c->FillRect(Rect(0, 0, 120, 20));
    // The item is filled with the brush the canvas already has, so white is set here, after the
    // red ground, and is the background expected below.
    c->GetBrush()->SetColor(clWhite);
    c->GetFont()->SetColor(clBlack);
    dialog->DrawPrinterItem(c, index, Rect(10, 2, 120, 18));
    EXPECT_EQ(c->GetPixels(9, 10), ColorToRGB(clRed));  // outside the rect
    EXPECT_EQ(c->GetPixels(10, 2), back);               // the rect is filled
    // The paper's black top edge at (left + 1 + 4, top); the network
    // picture's cable ends in a navy bar at the picture's bottom.
    EXPECT_EQ(c->GetPixels(15, 2), ColorToRGB(clBlack));
    // x is 10 + 1 + 8, and y is the last of the 16 rows starting at 2. The same point stays white
    // for the local printer, which tells the two pictures apart.
    EXPECT_EQ(c->GetPixels(19, 2 + 15), index == 1 ? ColorToRGB(clNavy) : back);
    // Ink of the name only right of left + 21 and below top + 2.
    bool inkBefore = false, ink = false;
    // Starts at 27, which is 16 pixels past the picture's left edge at 11, so the picture's own
    // dark pixels are not taken for text. The name may begin at x = 10 + 21 = 31 and y = 2 + 2 =
    // 4; ink in the strip before or above that is an error.
    for (Integer x = 27; x < 120; ++x)
      for (Integer y = 2; y < 18; ++y) {
        const bool dark = c->GetPixels(x, y) != back;
        if (x < 31 || y < 4) inkBefore = inkBefore || dark;
        else ink = ink || dark;
      }
    EXPECT_FALSE(inkBefore);
    EXPECT_TRUE(ink);
  }
}

TEST_F(PrintDialog, OKWritesTheRequestTheSetupAndBackgroundPrinting) {
  // Set before Open, since the background box is shown or hidden when the controls are filled.
  background.SetEnabled(true);
  printer.GetPrinterSetup()->SetCopies(1);
  printer.GetPrinterSetup()->SetCollation(true);
  Open();
  ASSERT_TRUE(dialog->GetBackgroundPrintingBox()->GetVisible());
  dialog->GetCurrentPageButton()->SetChecked(true);
  dialog->GetPrintWhatCombo()->SetItemIndex(1);
  dialog->GetCopiesEdit()->SetText("3");
  // Collation started as true, so one click must end in false; a label that did not act on the box
  // would leave the true written above.
  dialog->GetCollateLabel()->Click();  // toggles the box
  dialog->GetBackgroundPrintingBox()->SetChecked(true);
  ASSERT_EQ(OK(), mrOk) << (messages.empty() ? "" : messages.back());
  TppPageRequest* request = dialog->GetPageRequest();
  EXPECT_EQ(request->GetPageSetting(), psSinglePage);
  EXPECT_EQ(request->GetPageRange(), prOddPages);
  EXPECT_EQ(printer.GetPrinterSetup()->GetCopies(), 3);
  EXPECT_FALSE(printer.GetPrinterSetup()->GetCollation());
  EXPECT_TRUE(dialog->GetBackgroundPrintSettings()->GetActive());
  EXPECT_FALSE(background.GetActive());  // the producer's own settings: read by the producer
  EXPECT_FALSE(dialog->GetPrintToFile());
  EXPECT_FALSE(dialog->GetPrintToArchive());
}

// Each control is changed first, and the ones with a reaction to a choice are also told that the
// user chose. None of those reactions may write to the request, the setup or the dialog's results
// before OK.
TEST_F(PrintDialog, CancelChangesNothing) {
  background.SetEnabled(true);
  printer.GetPrinterSetup()->SetCopies(2);
  printer.GetPrinterSetup()->SetCollation(true);
  // A name that is not empty, so that an unchanged value can be told from a cleared one.
  textFileName = "keep.txt";
  Open({"Office"}, true, true);
  dialog->GetPageRangeEdit()->SetText("4-5");
  dialog->GetPagesButton()->SetChecked(true);
  dialog->GetPrintWhatCombo()->SetItemIndex(2);
  dialog->GetPrintWhatCombo()->UserChoseItem();
  dialog->GetCopiesEdit()->SetText("9");
  dialog->GetCollateBox()->SetChecked(false);
  dialog->GetBackgroundPrintingBox()->SetChecked(true);
  dialog->GetPrintToFileBox()->SetChecked(true);
  ChooseFileType("PDF File");
  TypeFileName(dir + "/other");
  dialog->GetCancelButton()->Click();
  EXPECT_EQ(dialog->GetModalResult(), mrCancel);
  TppPageRequest* request = dialog->GetPageRequest();
  EXPECT_EQ(request->GetPageSetting(), psAll);
  EXPECT_EQ(request->GetPageRange(), prAll);
  EXPECT_EQ(request->GetPageList()->GetCount(), 0);
  EXPECT_EQ(printer.GetPrinterSetup()->GetCopies(), 2);
  EXPECT_TRUE(printer.GetPrinterSetup()->GetCollation());
  EXPECT_FALSE(dialog->GetBackgroundPrintSettings()->GetActive());
  EXPECT_EQ(dialog->GetTextFileName(), "keep.txt");
  EXPECT_EQ(dialog->GetDeviceType(), "Printer");
  EXPECT_FALSE(dialog->GetPrintToFile());
}

// The properties dialog is about the chosen printer; when it is not
// confirmed (this program has none, it never is) the setup keeps its
// printer, and Cancel afterwards leaves the setup as it was.
TEST_F(PrintDialog, UnconfirmedPropertiesLeaveTheSetupsPrinter) {
  {
    // Choosing "Remote" does change a setup's printer name.
    TppPrinter scratch;
    // A separate printer, so that this trial leaves the setup of the fixture's printer as it was.
    scratch.GetPrinterSetup()->SetPrinterName("Remote");
    ASSERT_NE(scratch.GetPrinterSetup()->GetPrinterName(), printer.GetPrinterSetup()->GetPrinterName());
  }
  const std::string before = printer.GetPrinterSetup()->GetPrinterName();
  Open({"Office", "Remote"});
  TComboBox* combo = dialog->GetPrinterCombo();
  combo->SetItemIndex(combo->GetItems()->IndexOf("Remote"));
  combo->UserChoseItem();
  dialog->GetPropertiesButton()->Click();
  EXPECT_FALSE(dialog->GetPrinterSetupChanged());
  // Checked both before and after Cancel, so that a name changed by the Properties click and put
  // back only on Cancel would still be noticed.
  EXPECT_EQ(printer.GetPrinterSetup()->GetPrinterName(), before);
  dialog->GetCancelButton()->Click();
  EXPECT_EQ(printer.GetPrinterSetup()->GetPrinterName(), before);
}

TEST_F(PrintDialog, BackgroundPrintingFollowsTheSettingsAndTheDesignState) {
  struct Case {
    bool enabled, active, designing, visible;
  } cases[] = {
      {true, true, false, true},
      {false, false, false, false},
      {true, false, true, false},
  };
  // `background` is shared by the cases, so both flags are set in each pass. The dialog is built
  // by hand because the design state must be known before Activate.
  for (const Case& c : cases) {
    background.SetEnabled(c.enabled);
    background.SetActive(c.active);
    dialog = std::make_unique<TTestPrintDialog>(std::vector<std::string>{"Office"});
    dialog->SetDesignState(c.designing ? ppdsDesigning : 0);
    dialog->SetPrinter(&printer);
    dialog->SetBackgroundPrintSettings(&background);
    dialog->Activate();
    EXPECT_EQ(dialog->GetBackgroundPrintingBox()->GetVisible(), c.visible);
    if (c.visible) {
      // The state of the box is compared only where the user can see it.
      EXPECT_EQ(dialog->GetBackgroundPrintingBox()->GetChecked(), c.active);
    }
  }
}

TEST_F(PrintDialog, ShownModallyItIsFilledAndOKClosesIt) {
  dialog = std::make_unique<TTestPrintDialog>(std::vector<std::string>{"Office"});
  dialog->SetPrinter(&printer);
  bool filled = false;
  bool pressed = false;
  // The dialog fills its controls when it is activated, which follows its
  // showing: a busy machine may run the first tick before that. OK is
  // pressed once the dialog is filled (or the wait's limit has passed, and
  // the test fails on it); a dialog that OK leaves open is cancelled, so
  // that the test fails instead of waiting for ever.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(testkit::WaitLimitMs());
  // Declared after the variables its handler refers to, so it is destroyed before them and cannot
  // tick on dead ones.
  TTimer timer(nullptr);
  timer.SetInterval(20);
  timer.SetOnTimer([&](TObject*) {
    // A tick after the click means that OK did not close the dialog. Setting mrCancel ends
    // ShowModal, and the mrOk expected from it then fails.
    if (pressed) {
      timer.SetEnabled(false);
      dialog->SetModalResult(mrCancel);
      return;
    }
    if (!dialog->GetInitialized() && std::chrono::steady_clock::now() < limit) return;
    pressed = true;
    // Noted before the click, so that a press made only because the time ran out is reported as an
    // unfilled dialog.
    filled = dialog->GetInitialized();
    dialog->GetCopiesEdit()->SetText("4");
    dialog->GetOKButton()->Click();
  });
  EXPECT_EQ(dialog->ShowModal(), mrOk);
  EXPECT_TRUE(filled);
  EXPECT_EQ(printer.GetPrinterSetup()->GetCopies(), 4);
}

// Activation without a printer must not count as the one filling, or a printer set later would
// never be shown.
TEST_F(PrintDialog, TheControlsAreFilledOnceAndOnlyWithAPrinter) {
  dialog = std::make_unique<TTestPrintDialog>(std::vector<std::string>{"Office"});
  dialog->Activate();
  EXPECT_FALSE(dialog->GetInitialized());
  dialog->SetPrinter(&printer);
  dialog->Activate();
  EXPECT_TRUE(dialog->GetInitialized());
  // The typed 5 stands for the user's work: if a later activation filled the controls again, the
  // copies from the setup would overwrite it.
  dialog->GetCopiesEdit()->SetText("5");
  dialog->Activate();
  EXPECT_EQ(dialog->GetCopiesEdit()->GetText(), "5");
}

TEST_F(PrintDialog, CaptionsAndLayoutFollowTheLanguage) {
  Open();
  EXPECT_EQ(dialog->GetCaption(), "Print");
  EXPECT_EQ(dialog->GetPropertiesButton()->GetCaption(), "&Properties");
  EXPECT_EQ(dialog->GetCurrentPageButton()->GetCaption(), "Curr&ent Page");
  EXPECT_EQ(Lines(dialog->GetPrintWhatCombo()->GetItems()),
            (std::vector<std::string>{"All pages in range", "Odd pages", "Even pages"}));
  EXPECT_EQ(dialog->GetBackgroundPrintingBox()->GetCaption(), "Print in Background");
  // The page-range and copies frames end 2.381 mm (9 pixels at 96 dpi) or so
  // below the description, the print line and the panel move with them.
  TLabel* description = dialog->GetPageRangeDescription();
  TBevel* pages = dialog->GetPageRangeBevel();
  const Integer below = pages->GetTop() + pages->GetHeight() - (description->GetTop() + description->GetHeight());
  EXPECT_GE(below, 8);
  EXPECT_LE(below, 10);
  EXPECT_EQ(dialog->GetCopiesBevel()->GetHeight(), pages->GetHeight());
  // The frame was designed 110 high. Whatever the description's text adds to that must be added
  // once to the panel (253) and to the top of the combo (225).
  const Integer gained = pages->GetHeight() - 110;
  EXPECT_EQ(dialog->GetPrintPanel()->GetHeight(), 253 + gained);
  EXPECT_EQ(dialog->GetPrintWhatCombo()->GetTop(), 225 + gained);
  TLabel* printWhat = dialog->GetPrintWhatLabel();
  // The label is held by its right edge at 285, so a longer caption grows to the left and not into
  // the combo.
  EXPECT_EQ(printWhat->GetLeft() + printWhat->GetWidth(), 285);
  // A second language change lays out from the same ground.
  dialog->SetLanguageIndex(0);
  // Had the layout started from the current sizes instead of the designed ones, the frame would
  // now be 110 + 2 * gained.
  EXPECT_EQ(pages->GetHeight(), 110 + gained);
  EXPECT_EQ(dialog->GetPrintPanel()->GetHeight(), 253 + gained);
}

TEST_F(PrintDialog, LongCaptionsWidenTheFramesAndTheForm) {
  Open();
  const Integer clientWidth = dialog->GetClientWidth();
  const Integer clientHeight = dialog->GetClientHeight();
  TBitmap measure;
  // Measures with the control's own font on a separate bitmap. The texts passed in leave out the
  // "&", which marks the access key and takes no width.
  auto width = [&measure](TControl* aControl, const std::string& aText) {
    measure.GetCanvas()->GetFont()->Assign(aControl->GetFont());
    return measure.GetCanvas()->TextWidth(aText);
  };
  TButton* properties = dialog->GetPropertiesButton();
  // Hides the fixture's `printer` for the rest of this test: here the name means the frame round
  // the printer controls.
  TBevel* printer = dialog->GetPrinterBevel();
  TBevel* copies = dialog->GetCopiesBevel();
  TLabel* collate = dialog->GetCollateLabel();
  properties->SetCaption("&Properties of this printer");
  collate->SetCaption("Colla&te the printed copies");
  const Integer p = width(properties, "Properties of this printer");
  const Integer c = width(collate, "Collate the printed copies");
  // 75 is the button's designed width, so the caption has to exceed it for the test to show any
  // widening.
  ASSERT_GT(p, 75);
  dialog->LayoutForLanguage();
  EXPECT_EQ(properties->GetWidth(), p + 15);
  // The copies frame reaches past the collate caption; the printer frame
  // and the form grow by as much again when it sticks out.
  const Integer copiesRight = collate->GetLeft() + c;
  // The button is p + 15 wide instead of 75, a gain of p - 60, which moves the frame's designed
  // right edge from 478. With p = 100 the edge is 518; if the collate caption ends at 530, the
  // frame reaches 530 and the form grows by 40 + 12 = 52.
  EXPECT_EQ(copies->GetLeft() + copies->GetWidth(), std::max(copiesRight, 478 + p - 60));
  EXPECT_EQ(printer->GetLeft() + printer->GetWidth(), copies->GetLeft() + copies->GetWidth());
  EXPECT_EQ(dialog->GetClientWidth(), clientWidth + p - 60 + std::max(0, copiesRight - (478 + p - 60)));
  EXPECT_EQ(dialog->GetClientHeight(), clientHeight);
  // Back to short captions: the designed widths again.
  properties->SetCaption("&Go");
  collate->SetCaption("&Both");
  dialog->LayoutForLanguage();
  EXPECT_EQ(properties->GetWidth(), 75);
  EXPECT_EQ(printer->GetWidth(), 471);
  EXPECT_EQ(copies->GetWidth(), 220);
  EXPECT_EQ(dialog->GetClientWidth(), clientWidth);
}

// ---- the collation pictures -------------------------------------------------------------------------

struct TSheet {
  // All four are pixels on the outline itself: a sheet with right at 24 is black in column 24 and
  // has ended by column 25.
  Integer left, top, right, bottom;
};

// The sheet's outline is black and its inside (away from any digit) the
// window colour, as far as later sheets leave it visible: checked at the
// corners only.
void ExpectSheetCorners(TBitmap& aBitmap, const TSheet& s) {
  TCanvas* c = aBitmap.GetCanvas();
  EXPECT_EQ(c->GetPixels(s.left, s.bottom), ColorToRGB(clBlack)) << s.left << "," << s.bottom;
  EXPECT_EQ(c->GetPixels(s.right, s.bottom), ColorToRGB(clBlack)) << s.right << "," << s.bottom;
  EXPECT_EQ(c->GetPixels(s.left + 1, s.bottom - 1), ColorToRGB(clWindow)) << s.left + 1 << "," << s.bottom - 1;
}

TEST(CollationPictures, SheetsStandWhereTheTableSays) {
  EnsureGuiSystem();
  TBitmap collated;
  TppMetaBitmap::RenderBitmap<TppCollationBitmap>(&collated);
  ASSERT_EQ(collated.GetWidth(), 102);
  ASSERT_EQ(collated.GetHeight(), 53);
  TCanvas* c = collated.GetCanvas();
  EXPECT_EQ(c->GetPixels(0, 0), ColorToRGB(clBtnFace));
  EXPECT_EQ(c->GetPixels(101, 52), ColorToRGB(clBtnFace));
  // Two sets of three sheets, 57 apart. Each sheet behind stands 7 further right and 13 higher
  // than the one before it, so the right edges are at 24, 31 and 38 and the tops at 26, 13 and 0.
  for (Integer dx : {0, 57}) {
    // The front sheet, whole; the top right corners of the ones behind.
    ExpectSheetCorners(collated, {dx + 4, 26, dx + 24, 51});
    EXPECT_EQ(c->GetPixels(dx + 4, 26), ColorToRGB(clBlack));
    EXPECT_EQ(c->GetPixels(dx + 31, 13), ColorToRGB(clBlack));
    EXPECT_EQ(c->GetPixels(dx + 38, 0), ColorToRGB(clBlack));
    EXPECT_EQ(c->GetPixels(dx + 39, 0), ColorToRGB(clBtnFace));
    EXPECT_EQ(c->GetPixels(dx + 25, 51), ColorToRGB(clBtnFace));
  }
  TBitmap uncollated;
  TppMetaBitmap::RenderBitmap<TppNonCollationBitmap>(&uncollated);
  c = uncollated.GetCanvas();
  // Three pairs, 36 apart, with the same step of 7 and 13: a front sheet at (1, 20) puts the one
  // behind at (8, 7) and its right edge at 28.
  for (Integer a : {0, 36, 72}) {
    ExpectSheetCorners(uncollated, {a + 1, 20, a + 21, 45});
    EXPECT_EQ(c->GetPixels(a + 28, 7), ColorToRGB(clBlack));
    EXPECT_EQ(c->GetPixels(a + 8, 7), ColorToRGB(clBlack));
    EXPECT_EQ(c->GetPixels(a + 29, 7), ColorToRGB(clBtnFace));
  }
  // Digits are drawn (smoothed, so any dark ink) inside each front sheet,
  // away from its frame.
  for (Integer a : {0, 36, 72}) {
    bool ink = false;
    // Stays two pixels inside the frame, which runs from a + 1 to a + 21 and from 20 to 45, so its
    // black lines are not counted as a digit.
    for (Integer x = a + 3; x <= a + 19; ++x)
      for (Integer y = 22; y <= 43; ++y) ink = ink || c->GetPixels(x, y) != ColorToRGB(clWindow);
    EXPECT_TRUE(ink) << a;
  }
}

TEST_F(PrintDialog, TheCollationPictureFollowsTheBox) {
  Open();
  TImageList* images = dialog->GetCollationImages();
  ASSERT_EQ(images->GetCount(), 2);
  EXPECT_EQ(images->GetWidth(), 102);
  EXPECT_EQ(images->GetHeight(), 53);
  // Looks at the picture on show at each call and answers its index in the image list, 0 for
  // collated and 1 for not. The point is the top left corner of the rearmost sheet, 4 + 2 * 7 =
  // 18.
  auto shown = [this] {
    TBitmap* b = dialog->GetCollateImage()->GetPicture()->GetBitmap();
    // Only the collated picture has a sheet frame at (18, 0).
    return b->GetCanvas()->GetPixels(18, 0) == ColorToRGB(clBlack) ? 0 : 1;
  };
  dialog->GetCollateBox()->SetChecked(true);
  EXPECT_EQ(shown(), 0);
  dialog->GetCollateBox()->SetChecked(false);
  EXPECT_EQ(shown(), 1);
}

}  // namespace
