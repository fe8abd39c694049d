/*
 * Runs the print dialog, from building its controls to storing what the user chose. The first
 * activation with a printer and a page request fills the controls, with loading_ set so that
 * change handlers do not take the loaded values for the user's edits. After that the handlers work
 * on the controls and on the dialog's own two file names. OK checks pages, file and printer in
 * that order and stores the choices only when all pass; a confirmed properties dialog is the
 * exception and reaches the printer setup at once. A language change sets the captions and lays
 * the form out again.
 */
#include "report/preview/dialogs/ppPDlg.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/core/TextUtils.h"
#include "platform/gui/Menus.h"
#include "report/model/types/ppUtils.h"
#include "report/model/types/ppUtilsStrings.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/devices/ppDevice.h"
#include "report/output/files/ppFilDev.h"
#include "report/output/files/ppFilDevArchive.h"
#include "report/output/files/ppFilDevReportText.h"
#include "report/output/pages/ppPage.h"
#include "report/output/pdf/ppPDFDevice.h"
#include "report/output/printers/ppPrinter.h"
#include "report/output/printers/ppPrinterList.h"
#include "report/output/printers/ppPrinterSetup.h"
#include "report/preview/dialogs/ppMetaBitmap.h"

FOLIAN_IMPLEMENT_CLASS(TppPrintDialog, TppCustomPrintDialog, nullptr)

namespace {

// ---- strings ----------------------------------------------------------------------------
// The project's wording where the string table has no text.
constexpr const char* kInvalidPrinterText =
    "The selected printer cannot be used. Choose another printer or print to a file.";
constexpr const char* kBadPageListText =
    "\"%s\" is not a valid page list. Enter page numbers from 1 and page ranges such as 5-12, "
    "separated by commas.";

// ---- geometry ---------------------------------------------------------------------------
constexpr Integer kClientWidth = 482;
constexpr Integer kPrintPanelHeight = 253;
constexpr Integer kPrintToFilePanelHeight = 95;
constexpr Integer kBottomPanelHeight = 40;
constexpr Integer kFontHeight = -11;
constexpr Integer kPropertiesWidth = 75;
constexpr Integer kCollateMinWidth = 60;
constexpr Integer kPrintWhatRight = 285;
// Space below the page range description: 2.381 mm.
constexpr Integer kDescriptionGapMicrons = 2381;
// These two go together: CopiesStep stops at the first, and the edit box takes no more digits than
// the second.
constexpr Integer kMaxCopies = 999;
constexpr Integer kMaxCopiesDigits = 3;
// The collation pictures' transparent colour (128: dark red, which they do not use).
constexpr TColor kCollationTransparent = 0x000080;

// Printer picture indexes.
constexpr Integer kLocalPrinter = 0;
constexpr Integer kNetworkPrinter = 1;

// ---- file device classes ----------------------------------------------------------------
// The kinds of file device the dialog offers: each kind's extension,
// save-dialog filter and description.
struct TFileTypeInfo {
  // The class is asked for through a function at look-up time, which a constexpr table can hold.
  TClass (*DeviceClass)();
  const char* DefaultExt;
  const char* Filter;
  Integer DescriptionNo;  // 0: the text below
  const char* Description;
};
// The order of the rows does not matter, since FileTypeOf compares for equality at one level of
// ancestry at a time. A new kind of file device needs a row here only when its ancestor's
// extension, filter and description do not suit it.
constexpr TFileTypeInfo kFileTypes[] = {
    {&TppTextFileDevice::StaticClass, "txt", "Text files|*.TXT|All files|*.*", 37, "Text File"},
    {&TppReportTextFileDevice::StaticClass, "txt", "Text files|*.TXT|All files|*.*", 12,
     "Report Emulation Text File"},
    {&TppArchiveDevice::StaticClass, "raf", "Archive files|*.RAF|All files|*.*", 34, "Archive File"},
    {&TppPDFDevice::StaticClass, "pdf", "PDF files|*.pdf", 0, "PDF File"},
};

// A null class descends from nothing, so callers may pass the result of a look-up without testing
// it first.
bool DescendsFrom(TClass aClass, TClass aAncestor) { return aClass && aClass->InheritsFrom(aAncestor); }

// The nearest kind aClass is or descends from; nullptr for an unknown kind.
const TFileTypeInfo* FileTypeOf(TClass aClass) {
  // The climb starts at the class itself, so the nearest row wins. A class derived directly from
  // TppPDFDevice and not listed finds nothing in the first round and the PDF row in the second. A
  // null class skips the loop.
  for (TClass c = aClass; c; c = c->ClassParent())
    for (const TFileTypeInfo& info : kFileTypes)
      if (c == info.DeviceClass()) return &info;
  return nullptr;
}

std::string FileTypeDescription(TClass aClass, const std::string& aDeviceName) {
  const TFileTypeInfo* info = FileTypeOf(aClass);
  if (!info) return aDeviceName;
  // Number 0 means that the string table is not asked, as for the PDF row; otherwise the row's own
  // text goes along as the fallback.
  return info->DescriptionNo ? ppLoadStrOr(info->DescriptionNo, info->Description) : info->Description;
}

std::string FileTypeExt(TClass aClass) {
  const TFileTypeInfo* info = FileTypeOf(aClass);
  return info ? info->DefaultExt : "";
}

std::string FileTypeFilter(TClass aClass) {
  const TFileTypeInfo* info = FileTypeOf(aClass);
  return info ? info->Filter : "All files|*.*";
}

// ---- text helpers -----------------------------------------------------------------------
// A positive page number of at most nine digits.
bool IsPageNumber(const std::string& aText, Int64& aValue) {
  // The length test has to come before stoll, which throws on a number too large for it. 999999999
  // passes and 1000000000 is refused here; 0 is converted and then refused by the last line.
  if (!AllDigits(aText) || aText.size() > 9) return false;
  aValue = std::stoll(aText);
  return aValue >= 1;
}

// Whether aText is a list of pages and ascending ranges separated by commas
// (blanks around the items, empty items allowed).
bool IsWellFormedPageList(const std::string& aText) {
  size_t start = 0;
  // Using <= lets the loop also see the empty item after a trailing comma. An empty text counts as
  // one empty item and is well formed; ReadPageList is the one that turns down a list without
  // pages.
  while (start <= aText.size()) {
    size_t comma = aText.find(',', start);
    if (comma == std::string::npos) comma = aText.size();
    const std::string item = Trimmed(aText.substr(start, comma - start));
    // Moved on before the empty item is skipped, or the loop would stay at the same comma for
    // ever.
    start = comma + 1;
    if (item.empty()) continue;
    // The first dash splits the item. "5-12" gives 5 and 12, "7-7" is accepted, "12-5" is refused
    // because it descends, and "1-2-3" fails as its second half "2-3" is not all digits.
    const size_t dash = item.find('-');
    Int64 first = 0;
    Int64 last = 0;
    if (dash == std::string::npos) {
      if (!IsPageNumber(item, first)) return false;
    } else if (!IsPageNumber(Trimmed(item.substr(0, dash)), first) ||
               !IsPageNumber(Trimmed(item.substr(dash + 1)), last) || last < first) {
      return false;
    }
  }
  return true;
}

// The file name with the type's extension when it has none or ends in a
// bare ".".
std::string WithExtension(const std::string& aName, const std::string& aExt) {
  if (aExt.empty() || aName.empty()) return aName;
  if (aName.back() == '.') return aName + aExt;
  const size_t slash = aName.find_last_of("/\\");
  const size_t dot = aName.rfind('.');
  // A dot before the last separator belongs to a directory. With "pdf", "out.old/report" becomes
  // "out.old/report.pdf", while "report.txt" stays as it is: an extension the user typed is kept
  // even when it is not the type's own.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return aName + "." + aExt;
  return aName;
}

// The directory part of a file name (up to and including the last separator).
std::string DirectoryOf(const std::string& aName) {
  // The path helper's answer is taken first. When it finds none, the last forward slash decides:
  // "out/a.txt" gives "out/", and a bare name gives an empty directory.
  const std::string path = ppExtractPath(aName);
  if (!path.empty()) return path;
  const size_t slash = aName.rfind('/');
  return slash == std::string::npos ? std::string() : aName.substr(0, slash + 1);
}

// The number of lines a borderless memo aWidth pixels wide wraps aText
// into: lines break after blanks, a word wider than the line breaks where
// it no longer fits; at least one line.
Integer WrappedLineCount(TCanvas* aCanvas, const std::string& aText, Integer aWidth) {
  // With 10 pixels a character and a width of 75, "aaa bbb ccc" takes two lines: "aaa bbb"
  // measures 70 and fits, and "ccc" would bring it to 110.
  Integer lines = 1;
  std::string line;
  size_t i = 0;
  while (i < aText.size()) {
    // The next word with the blanks that follow it.
    size_t end = aText.find(' ', i);
    // The blanks stay with the word before them, so the next word starts at a visible character.
    end = end == std::string::npos ? aText.size() : aText.find_first_not_of(' ', end);
    if (end == std::string::npos) end = aText.size();
    const std::string word = aText.substr(i, end - i);
    const std::string candidate = line + word;
    // Blanks at the end of a line are not measured; otherwise a word that just fits would be
    // pushed to the next line by the blank behind it.
    const size_t last = candidate.find_last_not_of(' ');
    const std::string visible = last == std::string::npos ? std::string() : candidate.substr(0, last + 1);
    // An empty line takes the word whatever its width; the loop below cuts it if need be.
    if (line.empty() || aCanvas->TextWidth(visible) <= aWidth) {
      line = candidate;
    } else {
      ++lines;
      line = word;
    }
    // A word wider than the line is cut where it stops fitting.
    while (line.size() > 1 && aCanvas->TextWidth(line.substr(0, line.find_last_not_of(' ') + 1)) > aWidth) {
      // At least one character goes to each cut line, even if it is wider than the line, so the
      // rest gets shorter each time and the loop ends.
      size_t fit = 1;
      while (fit < line.size() && aCanvas->TextWidth(line.substr(0, fit + 1)) <= aWidth) ++fit;
      line = line.substr(fit);
      ++lines;
    }
    i = end;
  }
  return lines;
}

// Lists the form in the dialog registry for the life of the program.
const TppFormRegistration printDialogRegistration(TppCustomPrintDialog::StaticClass(), TppPrintDialog::StaticClass());

// The owner and the parent differ on purpose: the form owns the control, while the parent panel
// shows it. The bounds are therefore in the panel's coordinates, not the form's.
template <class C>
C* Make(TComponent* aOwner, TWinControl* aParent, const char* aName, Integer aLeft, Integer aTop, Integer aWidth,
        Integer aHeight) {
  auto* control = new C(aOwner);
  control->SetName(aName);
  control->SetParent(aParent);
  control->SetBounds(aLeft, aTop, aWidth, aHeight);
  return control;
}

// Sets only the place, as a label takes its size from its caption; a label that needs fixed bounds
// turns AutoSize off afterwards.
TLabel* MakeLabel(TComponent* aOwner, TWinControl* aParent, const char* aName, const char* aCaption, Integer aLeft,
                  Integer aTop) {
  auto* label = new TLabel(aOwner);
  label->SetName(aName);
  label->SetParent(aParent);
  label->SetLeft(aLeft);
  label->SetTop(aTop);
  label->SetCaption(aCaption);
  return label;
}

// Draws the 16 x 16 printer pictures: a grey printer body with paper, and
// for the network printer a cable below it.
std::unique_ptr<TBitmap> PrinterPicture(bool aNetwork) {
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetSize(16, 16);
  TCanvas* c = bitmap->GetCanvas();
  auto fill = [c](Integer l, Integer t, Integer r, Integer b, TColor color) {
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(color);
    c->FillRect(Rect(l, t, r, b));
  };
  auto frame = [c](Integer l, Integer t, Integer r, Integer b, TColor color) {
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(color);
    c->FrameRect(Rect(l, t, r, b));
  };
  // No part of the picture may use this colour: the image list is given the same one as its mask,
  // and whatever has it becomes see-through.
  const TColor clear = clFuchsia;
  fill(0, 0, 16, 16, clear);
  // Paper coming in at the top.
  fill(4, 0, 12, 5, clWhite);
  frame(4, 0, 12, 5, clBlack);
  // The body.
  fill(1, 5, 15, aNetwork ? 11 : 13, clSilver);
  // The network printer's body ends at row 10 instead of row 12, which leaves rows 11 to 15 for
  // the cable.
  frame(1, 5, 15, aNetwork ? 11 : 13, clBlack);
  fill(11, 7, 13, 8, clLime);
  // The printed sheet coming out at the front.
  fill(4, 8, 12, 10, clWhite);
  frame(3, 8, 13, 10, clBlack);
  if (aNetwork) {
    // The cable to the network.
    fill(7, 11, 9, 14, clBlack);
    fill(2, 14, 14, 16, clNavy);
  }
  bitmap->SetTransparentColor(clear);
  return bitmap;
}

}  // namespace

// ---- creation -----------------------------------------------------------------------------------

TppPrintDialog::TppPrintDialog(TComponent* aOwner) : TppCustomPrintDialog(aOwner) {
  // The controls must exist before FormCreate runs, as it attaches the up-down to edtCopies_ and
  // reads cbxCollate_ to pick the collation picture.
  CreateControls();
  SetOnCreate([this](TObject* aSender) { FormCreate(aSender); });
  SetOnDestroy([this](TObject* aSender) { FormDestroy(aSender); });
  DoCreate();
}

TppPrintDialog::~TppPrintDialog() {
  NotifyDestroying();
  // The base form would run OnDestroy after this object's members are gone.
  SetOnDestroy(nullptr);
  // A second run after an earlier OnDestroy does no more work: it finds the pointers already
  // reset.
  FormDestroy(this);
}

// The panels come before the groups, because each group is given its panel as the parent.
void TppPrintDialog::CreateControls() {
  SetUpForm();
  CreatePanels();
  CreatePrinterGroup(pnlPrint_);
  CreatePageRangeGroup(pnlPrint_);
  CreateCopiesGroup(pnlPrint_);
  CreatePrintOptionsLine(pnlPrint_);
  CreatePrintToFileGroup(pnlPrintToFile_);
  CreateButtons(pnlBottom_);
  CreateSaveDialogAndImages();
}

void TppPrintDialog::SetUpForm() {
  SetName("ppPrintDialog");
  SetCaption("Print");
  SetBorderStyle(bsDialog);
  SetBorderIcons(TBorderIcons{biSystemMenu});
  SetClientWidth(kClientWidth);
  // The height counts the file panel's room although that panel starts hidden: 253 + 95 + 40 =
  // 388. LoadPrintToFile settles later whether the room stays.
  SetClientHeight(kPrintPanelHeight + kPrintToFilePanelHeight + kBottomPanelHeight);
  SetColor(clBtnFace);
  GetFont()->SetName("MS Sans Serif");
  GetFont()->SetHeight(kFontHeight);
  GetFont()->SetColor(clBlack);
  SetPosition(poScreenCenter);
}

// Top-aligned panels stack in the order they are made.
void TppPrintDialog::CreatePanels() {
  auto panel = [this](const char* aName, Integer aHeight) {
    auto* p = new TPanel(this);
    p->SetName(aName);
    p->SetParent(this);
    p->SetCaption("");
    p->SetBevelOuter(bvNone);
    p->SetAlign(alTop);
    p->SetHeight(aHeight);
    return p;
  };
  pnlPrint_ = panel("pnlPrint", kPrintPanelHeight);
  pnlPrintToFile_ = panel("pnlPrintToFile", kPrintToFilePanelHeight);
  pnlPrintToFile_->SetTop(kPrintPanelHeight);
  pnlPrintToFile_->SetVisible(false);
  pnlBottom_ = panel("pnlBottom", kBottomPanelHeight);
  // The tops are the running sums of the heights above: 253 for the file panel and 253 + 95 = 348
  // for this one.
  pnlBottom_->SetTop(kPrintPanelHeight + kPrintToFilePanelHeight);
}

void TppPrintDialog::CreatePrinterGroup(TPanel* p) {
  bvlPrinter_ = Make<TBevel>(this, p, "bvlPrinter", 7, 13, 471, 84);
  lblPrinter_ = MakeLabel(this, p, "lblPrinter", "Printer", 15, 6);
  lblPrinterName_ = MakeLabel(this, p, "lblPrinterName", "&Name:", 17, 29);
  cbxPrinters_ = Make<TComboBox>(this, p, "cbxPrinters", 84, 25, 300, 22);
  // The list is drawn by DrawPrinterItem, which puts a picture before each name; the item height
  // of 16 below is the height of those pictures.
  cbxPrinters_->SetStyle(csOwnerDrawFixed);
  cbxPrinters_->SetItemHeight(16);
  cbxPrinters_->SetOnDrawItem([this](TWinControl*, Integer aIndex, TRect aRect, TOwnerDrawState) {
    DrawPrinterItem(cbxPrinters_->GetCanvas(), aIndex, aRect);
  });
  cbxPrinters_->SetOnChange([this](TObject* s) { cbxPrintersChange(s); });
  lblPrinterName_->SetFocusControl(cbxPrinters_);
  // Stands at the left edge of the printer list, since LoadPrinters shows it in place of the list
  // when there are no printers.
  lblNoPrintersInstalled_ = MakeLabel(this, p, "lblNoPrintersInstalled", "", 84, 29);
  lblNoPrintersInstalled_->SetVisible(false);
  btnPrinterProperties_ = Make<TButton>(this, p, "btnPrinterProperties", 392, 25, kPropertiesWidth, 21);
  btnPrinterProperties_->SetCaption("&Properties");
  btnPrinterProperties_->SetOnClick([this](TObject* s) { btnPrinterPropertiesClick(s); });
  lblPrinterType_ = MakeLabel(this, p, "lblPrinterType", "Type:", 17, 54);
  lblPrinterTypeDesc_ = MakeLabel(this, p, "lblPrinterTypeDesc", "", 84, 54);
  lblPrinterWhere_ = MakeLabel(this, p, "lblPrinterWhere", "Where:", 17, 73);
  lblPrinterWhereDesc_ = MakeLabel(this, p, "lblPrinterWhereDesc", "", 84, 73);
}

void TppPrintDialog::CreatePageRangeGroup(TPanel* p) {
  bvlPageRange_ = Make<TBevel>(this, p, "bvlPageRange", 7, 105, 242, 110);
  lblPageRange_ = MakeLabel(this, p, "lblPageRange", "Page range", 15, 98);
  rdbAll_ = Make<TRadioButton>(this, p, "rdbAll", 17, 116, 150, 17);
  rdbAll_->SetCaption("&All");
  // Checked before the click handler is attached: rdbAllClick writes to edtPageRange_, which is
  // only made further down.
  rdbAll_->SetChecked(true);
  rdbAll_->SetOnClick([this](TObject* s) { rdbAllClick(s); });
  rdbCurrentPage_ = Make<TRadioButton>(this, p, "rdbCurrentPage", 17, 135, 150, 17);
  rdbCurrentPage_->SetCaption("Curre&nt page");
  rdbCurrentPage_->SetOnClick([this](TObject* s) { rdbCurrentPageClick(s); });
  rdbPages_ = Make<TRadioButton>(this, p, "rdbPages", 17, 156, 58, 17);
  rdbPages_->SetCaption("Pa&ges:");
  edtPageRange_ = Make<TEdit>(this, p, "edtPageRange", 78, 154, 159, 21);
  edtPageRange_->SetOnClick([this](TObject* s) { edtPagesClick(s); });
  edtPageRange_->SetOnKeyPress([this](TObject* s, char32_t& k) { edtPageRangeKeyPress(s, k); });
  NamePageRangeBox();
  lblPageRangeDescription_ = MakeLabel(this, p, "lblPageRangeDescription",
                                       "Enter page numbers and/or page ranges separated by commas.  For "
                                       "example, 1,3,5-12",
                                       17, 182);
  // The label keeps a fixed width of 222 so that its text wraps. LayoutForLanguage counts the
  // lines for that width and sets the height to match.
  lblPageRangeDescription_->SetAutoSize(false);
  lblPageRangeDescription_->SetWordWrap(true);
  lblPageRangeDescription_->SetBounds(17, 182, 222, 26);
}

// The page box has no label of its own: the radio button that chooses it,
// beside it, names it.
void TppPrintDialog::NamePageRangeBox() { edtPageRange_->SetAccessibleName(StripHotkey(rdbPages_->GetCaption())); }

void TppPrintDialog::CreateCopiesGroup(TPanel* p) {
  bvlCopies_ = Make<TBevel>(this, p, "bvlCopies", 259, 105, 220, 110);
  lblCopies_ = MakeLabel(this, p, "lblCopies", "Copies", 267, 98);
  lblNumberOfCopies_ = MakeLabel(this, p, "lblNumberOfCopies", "Number of &copies", 272, 120);
  edtCopies_ = Make<TEdit>(this, p, "edtCopies", 396, 116, 61, 21);
  edtCopies_->SetMaxLength(kMaxCopiesDigits);
  edtCopies_->SetText("1");
  edtCopies_->SetOnExit([this](TObject* s) { edtCopiesExit(s); });
  lblNumberOfCopies_->SetFocusControl(edtCopies_);
  imgCollate_ = Make<TImage>(this, p, "imgCollate", 272, 148, 103, 53);
  imgCollate_->SetTransparent(true);
  // The box is 15 pixels wide and has no caption; the text is a label of its own, and
  // lblCollateClick makes a click on that text toggle the box. The print-to-file box is built the
  // same way.
  cbxCollate_ = Make<TCheckBox>(this, p, "cbxCollate", 396, 152, 15, 17);
  cbxCollate_->SetOnClick([this](TObject* s) { cbxCollateClick(s); });
  lblCollate_ = MakeLabel(this, p, "lblCollate", "Colla&te", 414, 153);
  lblCollate_->SetFocusControl(cbxCollate_);
  lblCollate_->SetOnClick([this](TObject* s) { lblCollateClick(s); });
}

// The bottom line of the print panel: background printing and which pages.
void TppPrintDialog::CreatePrintOptionsLine(TPanel* p) {
  cbxBackgroundPrinting_ = Make<TCheckBox>(this, p, "cbxBackgroundPrinting", 16, 227, 200, 17);
  cbxBackgroundPrinting_->SetCaption("Background Printing");
  lblPrintWhat_ = MakeLabel(this, p, "lblPrintWhat", "P&rint:", 255, 229);
  // The entries are not added here but in LanguageChanged, so there is nothing to select before it
  // has run.
  cbxPrintWhat_ = Make<TComboBox>(this, p, "cbxPrintWhat", 292, 225, 187, 21);
  cbxPrintWhat_->SetStyle(csDropDownList);
  lblPrintWhat_->SetFocusControl(cbxPrintWhat_);
}

void TppPrintDialog::CreatePrintToFileGroup(TPanel* f) {
  bvlPrintToFile_ = Make<TBevel>(this, f, "bvlPrintToFile", 7, 8, 471, 80);
  cbxPrintToFile_ = Make<TCheckBox>(this, f, "cbxPrintToFile", 15, 0, 15, 17);
  cbxPrintToFile_->SetOnClick([this](TObject* s) { cbxPrintToFileClick(s); });
  lblPrintToFile_ = MakeLabel(this, f, "lblPrintToFile", "Print to fi&le", 32, 2);
  lblPrintToFile_->SetFocusControl(cbxPrintToFile_);
  lblPrintToFile_->SetOnClick([this](TObject* s) { lblPrintToFileClick(s); });
  lblPrintToFileType_ = MakeLabel(this, f, "lblPrintToFileType", "Type:", 17, 28);
  cbxPrintToFileTypes_ = Make<TComboBox>(this, f, "cbxPrintToFileTypes", 75, 24, 200, 21);
  cbxPrintToFileTypes_->SetStyle(csDropDownList);
  cbxPrintToFileTypes_->SetOnChange([this](TObject* s) { cbxPrintToFileTypesChange(s); });
  lblPrintToFileType_->SetFocusControl(cbxPrintToFileTypes_);
  lblPrintToFileWhere_ = MakeLabel(this, f, "lblPrintToFileWhere", "Where:", 17, 54);
  edtPrintToFileName_ = Make<TEdit>(this, f, "edtPrintToFileName", 75, 50, 370, 21);
  edtPrintToFileName_->SetOnChange([this](TObject* s) { edtPrintToFileNameChange(s); });
  lblPrintToFileWhere_->SetFocusControl(edtPrintToFileName_);
  spbPrintToFile_ = Make<TButton>(this, f, "spbPrintToFile", 450, 50, 22, 21);
  spbPrintToFile_->SetCaption("...");
  spbPrintToFile_->SetOnClick([this](TObject* s) { btnPrintToFileClick(s); });
}

void TppPrintDialog::CreateButtons(TPanel* b) {
  btnOK_ = Make<TButton>(this, b, "btnOK", 318, 8, 75, 23);
  btnOK_->SetCaption("OK");
  btnOK_->SetDefault(true);
  btnOK_->SetAnchors(TAnchors{akTop, akRight});
  // Unlike Cancel, this button gets no modal result here: btnOKClick decides whether the dialog
  // may close.
  btnOK_->SetOnClick([this](TObject* s) { btnOKClick(s); });
  btnCancel_ = Make<TButton>(this, b, "btnCancel", 401, 8, 75, 23);
  btnCancel_->SetCaption("Cancel");
  btnCancel_->SetCancel(true);
  btnCancel_->SetModalResult(mrCancel);
  btnCancel_->SetAnchors(TAnchors{akTop, akRight});
}

// The file dialog of print to file, and the pictures of local and network
// printers in the printer list.
void TppPrintDialog::CreateSaveDialogAndImages() {
  saveDialog_ = new TSaveDialog(this);
  saveDialog_->SetName("SaveDialog1");
  // A starting value only: UpdatePrintToFilePanel replaces the extension and the filter with those
  // of the selected file type.
  saveDialog_->SetDefaultExt("txt");
  saveDialog_->SetFilter("Text files|*.TXT|All files|*.*");
  saveDialog_->SetOptions(TOpenOptions{ofHideReadOnly, ofPathMustExist, ofShareAware});

  printerImages_ = std::make_unique<TImageList>(nullptr);
  printerImages_->SetWidth(16);
  printerImages_->SetHeight(16);
  // The order of the two calls gives the indexes, so the local picture must go in first to match
  // kLocalPrinter and kNetworkPrinter.
  printerImages_->AddMasked(PrinterPicture(false).get(), clFuchsia);
  printerImages_->AddMasked(PrinterPicture(true).get(), clFuchsia);
}

void TppPrintDialog::FormCreate(TObject*) {
  collationImages_ = std::make_unique<TImageList>(nullptr);
  // The list's image size has to equal the size that TppCollationPicture gives its pictures, 102 x
  // 53.
  collationImages_->SetWidth(102);
  collationImages_->SetHeight(53);
  TBitmap picture;
  // The collated picture becomes image 0 and the uncollated one image 1, the indexes
  // ShowCollationPicture asks for. One bitmap serves both, since Render fills the whole of it
  // anew.
  TppMetaBitmap::RenderBitmap<TppCollationBitmap>(&picture);
  collationImages_->AddMasked(&picture, kCollationTransparent);
  TppMetaBitmap::RenderBitmap<TppNonCollationBitmap>(&picture);
  collationImages_->AddMasked(&picture, kCollationTransparent);
  ShowCollationPicture();

  udCopies_ = new TppUpDown(edtCopies_);
  udCopies_->SetName("udCopies");
  udCopies_->SetOnClick([this](TObject* s, TUDBtnType b) { CopiesStep(s, b); });

  // The dialog starts with a request of its own, so there is one to fill even if the caller sets
  // none. The base form only gets a pointer; ownPageRequest_ keeps the ownership.
  ownPageRequest_ = std::make_unique<TppPageRequest>();
  SetPageRequest(ownPageRequest_.get());
  backgroundSettings_ = std::make_unique<TppBackgroundPrintSettings>();

  // The group captions cover their frames.
  for (TLabel* label : {lblPrinter_, lblPageRange_, lblPrintToFile_, lblCopies_}) label->SetTransparent(false);
}

void TppPrintDialog::FormDestroy(TObject*) {
  collationImages_.reset();
  backgroundSettings_.reset();
  // The base form must not go on pointing at the request freed on the next line. A request set
  // from outside is not the dialog's to remove and stays.
  if (GetPageRequest() == ownPageRequest_.get()) TppCustomPrintDialog::SetPageRequest(nullptr);
  ownPageRequest_.reset();
}

// ---- the shared settings ------------------------------------------------------------------------

TppBackgroundPrintSettings* TppPrintDialog::GetBackgroundPrintSettings() { return backgroundSettings_.get(); }

void TppPrintDialog::SetBackgroundPrintActive(bool aValue) {
  // The settings exist only between FormCreate and FormDestroy; outside that span the call does
  // nothing.
  if (backgroundSettings_) backgroundSettings_->SetActive(aValue);
}

void TppPrintDialog::SetBackgroundPrintSettings(TppBackgroundPrintSettings* aValue) {
  // The values go into the dialog's own object, so the caller keeps its own; a null value leaves
  // the settings unchanged.
  if (backgroundSettings_ && aValue) backgroundSettings_->Assign(aValue);
}

void TppPrintDialog::SettingsAssigned() {}

TStrings* TppPrintDialog::PrinterNameSource() {
  TppPrinter* printer = GetPrinter();
  // LoadPrinters treats a null result like an empty list and shows the text for no printers.
  if (!printer) return nullptr;
  // The printers the spooler has now, not those of the program's start.
  ppGetPrinterList()->Refresh();
  return printer->GetPrinterSetup()->GetPrinterNames();
}

// ---- activation ---------------------------------------------------------------------------------

void TppPrintDialog::Activate() {
  TppCustomPrintDialog::Activate();
  // Filling happens once, so that coming back to the window does not undo what the user has
  // chosen. While the printer or the page request is missing, initialized_ stays false and the
  // next activation tries again.
  if (initialized_ || !GetPrinter() || !GetPageRequest()) return;
  Initialize();
}

void TppPrintDialog::Initialize() {
  loading_ = true;
  // Clears loading_ on every way out, an exception included. Were it left set, edits of the file
  // name would be ignored from then on.
  struct LoadingEnds {
    bool& flag;
    ~LoadingEnds() { flag = false; }
  } loadingEnds{loading_};
  LoadPrinters();
  LoadPageRequest();
  LoadPrintToFile();
  // Background printing.
  if (GetHideBackgroundPrinting()) {
    cbxBackgroundPrinting_->SetVisible(false);
  } else {
    cbxBackgroundPrinting_->SetVisible(backgroundSettings_->GetEnabled());
    cbxBackgroundPrinting_->SetChecked(backgroundSettings_->GetActive());
  }
  // Set last, so a load that was broken off by an exception is repeated at the next activation.
  initialized_ = true;
}

// ---- printers -----------------------------------------------------------------------------------

void TppPrintDialog::LoadPrinters() {
  cbxPrinters_->GetItems()->Clear();
  TStrings* source = PrinterNameSource();
  std::vector<std::pair<std::string, void*>> entries;
  if (source)
    for (Integer i = 0; i < source->GetCount(); ++i) {
      const std::string name = source->Get(i);
      // These two names stand for no printer of their own and are kept out of the user's list;
      // "Default" is resolved to a real name below.
      if (name == "Screen" || name == "Default") continue;
      entries.emplace_back(name, source->GetObject(i));
    }
  if (entries.empty()) {
    cbxPrinters_->SetVisible(false);
    btnPrinterProperties_->SetVisible(false);
    lblNoPrintersInstalled_->SetCaption(ppLoadStr(kStrNoPrinters));
    lblNoPrintersInstalled_->SetVisible(true);
    // With nothing selected this empties the type and place texts.
    UpdatePrinterInfo();
    return;
  }
  // Sorted without regard to case, with the name and its info object moving as a pair, since the
  // other methods read the object at the same index. Names that compare equal keep their order.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const auto& a, const auto& b) { return CompareText(a.first, b.first) < 0; });
  for (const auto& [name, info] : entries) cbxPrinters_->GetItems()->AddObject(name, info);

  // The setup's printer; "Default" stands for the default printer's name.
  TppPrinterSetup* setup = GetPrinter()->GetPrinterSetup();
  std::string wanted = setup->GetPrinterName();
  if (wanted == "Default") wanted = setup->GetPrinterDescription();
  Integer index = -1;
  for (Integer i = 0; i < cbxPrinters_->GetItems()->GetCount(); ++i)
    if (cbxPrinters_->GetItems()->Get(i) == wanted) {
      index = i;
      break;
    }
  // A printer that is no longer listed gives way to the first one. Only the list shows that; the
  // setup keeps its name until OK or the properties button writes the selected one.
  cbxPrinters_->SetItemIndex(index >= 0 ? index : 0);
  UpdatePrinterInfo();
}

Integer TppPrintDialog::PrinterPictureIndex(Integer aIndex) const {
  TStrings* items = cbxPrinters_->GetItems();
  // An index outside the list gets the network picture, whereas an entry without an info object
  // counts as a local printer.
  if (aIndex < 0 || aIndex >= items->GetCount()) return kNetworkPrinter;
  auto* info = static_cast<TppPrinterInfo*>(items->GetObject(aIndex));
  return !info || info->GetLocal() ? kLocalPrinter : kNetworkPrinter;
}

void TppPrintDialog::DrawPrinterItem(TCanvas* aCanvas, Integer aIndex, const TRect& aRect) {
  // Clears the row with the brush the canvas already has, before picture and name are drawn. The
  // picture covers 16 pixels from offset 1, and the name starts at 21, which leaves a gap of 4.
  aCanvas->FillRect(aRect);
  const bool empty = cbxPrinters_->GetItems()->GetCount() == 0;
  printerImages_->Draw(aCanvas, aRect.Left + 1, aRect.Top, empty ? kNetworkPrinter : PrinterPictureIndex(aIndex));
  if (!empty && aIndex >= 0 && aIndex < cbxPrinters_->GetItems()->GetCount())
    aCanvas->TextOut(aRect.Left + 21, aRect.Top + 2, cbxPrinters_->GetItems()->Get(aIndex));
}

void TppPrintDialog::UpdatePrinterInfo() {
  const Integer index = cbxPrinters_->GetItemIndex();
  TppPrinterInfo* info = nullptr;
  if (index >= 0) info = static_cast<TppPrinterInfo*>(cbxPrinters_->GetItems()->GetObject(index));
  if (info) {
    // The driver's name is shown if there is one, else the device's name, else nothing.
    lblPrinterTypeDesc_->SetCaption(info->GetDriver().value_or(info->GetDevice().value_or("")));
    lblPrinterWhereDesc_->SetCaption(info->GetPort().value_or(""));
  } else {
    lblPrinterTypeDesc_->SetCaption("");
    lblPrinterWhereDesc_->SetCaption("");
  }
  // A queue without settings of its own (a raw queue) has nothing to show.
  btnPrinterProperties_->SetEnabled(info && info->GetCapabilities()->GetHasSettings());
}

void TppPrintDialog::cbxPrintersChange(TObject*) { UpdatePrinterInfo(); }

void TppPrintDialog::btnPrinterPropertiesClick(TObject*) {
  TppPrinter* printer = GetPrinter();
  const Integer index = cbxPrinters_->GetItemIndex();
  if (!printer || index < 0) return;
  // The properties dialog is about the chosen printer; unless it is
  // confirmed the setup keeps its printer, so that Cancel leaves it as it was.
  TppPrinterSetup* setup = printer->GetPrinterSetup();
  const std::string previous = setup->GetPrinterName();
  // Has to be set before the dialog opens, because the dialog shows the printer that the setup
  // names.
  setup->SetPrinterName(cbxPrinters_->GetItems()->Get(index));
  if (printer->ShowPropertiesDialog()) {
    UpdatePrinterInfo();
    SetPrinterSetupChanged(true);
  } else {
    setup->SetPrinterName(previous);
  }
}

// ---- pages and copies ---------------------------------------------------------------------------

void TppPrintDialog::LoadPageRequest() {
  TppPageRequest* request = GetPageRequest();
  const TStringList* list = request->GetPageList();
  // The request holds its pages as separate strings, and the separator depends on the setting: 1,
  // 3 and 5 in a page list show as "1,3,5", while 5 and 12 in a range show as "5-12".
  auto joined = [list](const char* aSeparator) {
    std::string text;
    for (Integer i = 0; i < list->GetCount(); ++i) {
      if (i > 0) text += aSeparator;
      text += Trimmed(list->Get(i));
    }
    return text;
  };
  switch (request->GetPageSetting()) {
    case psPageList:
      rdbPages_->SetChecked(true);
      edtPageRange_->SetText(joined(","));
      break;
    case psSinglePage:
      rdbCurrentPage_->SetChecked(true);
      break;
    case psPageRange:
      rdbPages_->SetChecked(true);
      edtPageRange_->SetText(joined("-"));
      break;
    default:
      rdbAll_->SetChecked(true);
      break;
  }
  // The combo box index is the number of the enumeration value, and StoreChoices casts it back in
  // the same way.
  cbxPrintWhat_->SetItemIndex(static_cast<Integer>(request->GetPageRange()));
  TppPrinterSetup* setup = GetPrinter()->GetPrinterSetup();
  edtCopies_->SetText(IntToStr(setup->GetCopies()));
  cbxCollate_->SetChecked(setup->GetCollation());
  // Called outright, as setting the box to the state it already has need not raise a click.
  ShowCollationPicture();
}

void TppPrintDialog::rdbAllClick(TObject*) {
  // The text box belongs to the Pages choice and is emptied when another is chosen. While loading,
  // a button is checked by code and the text is left alone.
  if (!loading_) edtPageRange_->SetText("");
}

void TppPrintDialog::rdbCurrentPageClick(TObject*) {
  if (!loading_) edtPageRange_->SetText("");
}

void TppPrintDialog::edtPagesClick(TObject*) { rdbPages_->SetChecked(true); }

void TppPrintDialog::edtPageRangeKeyPress(TObject*, char32_t& aKey) {
  // Typing checks Pages; Enter and Escape (OK and Cancel) do not.
  if (aKey != '\r' && aKey != '\n' && aKey != '\x1b') rdbPages_->SetChecked(true);
}

void TppPrintDialog::CopiesStep(TObject*, TUDBtnType aButton) {
  const std::string text = edtCopies_->GetText();
  Integer copies = 1;
  // Text that is no number counts as 1, so a step up from an empty box gives 2 and a step down
  // gives 1.
  if (!TryStrToInt(Trimmed(text), copies)) copies = 1;
  if (aButton == btNext) {
    // Nothing is written at the limits. Otherwise 12 steps up to 13 or down to 11, and 998 steps
    // up to 999; the min and max keep a step from passing 999 upwards or 1 downwards.
    if (text != IntToStr(kMaxCopies)) edtCopies_->SetText(IntToStr(std::min(copies + 1, kMaxCopies)));
  } else if (text != "1") {
    edtCopies_->SetText(IntToStr(std::max(copies - 1, 1)));
  }
}

void TppPrintDialog::edtCopiesExit(TObject*) {
  Integer copies = 1;
  // Leaving the box tidies its text: "007" becomes "7", and text that is no number becomes "1".
  if (!TryStrToInt(Trimmed(edtCopies_->GetText()), copies)) copies = 1;
  edtCopies_->SetText(IntToStr(copies));
}

void TppPrintDialog::ShowCollationPicture() {
  // The check box can change while there are no images, before FormCreate makes them or after
  // FormDestroy frees them.
  if (!collationImages_) return;
  TBitmap picture;
  collationImages_->GetBitmap(cbxCollate_->GetChecked() ? 0 : 1, &picture);
  imgCollate_->GetPicture()->SetBitmap(&picture);
}

void TppPrintDialog::cbxCollateClick(TObject*) { ShowCollationPicture(); }

void TppPrintDialog::lblCollateClick(TObject*) { cbxCollate_->SetChecked(!cbxCollate_->GetChecked()); }

// ---- print to file ------------------------------------------------------------------------------

void TppPrintDialog::LoadPrintToFile() {
  // The form keeps the panel's room only when the panel shows.
  const bool show = GetAllowPrintToFile() || GetAllowPrintToArchive();
  pnlPrintToFile_->SetVisible(show);
  // fileRoom_ remembers whether the height includes the panel, so the 95 pixels are added or taken
  // away only when that changes. A form 388 high without the panel becomes 293.
  if (fileRoom_ != show) {
    fileRoom_ = show;
    SetClientHeight(GetClientHeight() + (show ? 1 : -1) * kPrintToFilePanelHeight);
  }
  // The list stays unfilled then; btnOKClick looks at the panel's visibility and takes the job as
  // one for the printer.
  if (!show) return;
  TStringList classes;
  ppGetDeviceClasses(classes);
  TStrings* items = cbxPrintToFileTypes_->GetItems();
  items->Clear();
  // One pass adds the archive classes or all other file devices. Archives are left out of the
  // second group, so that a class appears once and only if its own permission is given. Each entry
  // carries its class, which FileTypeClass reads back.
  auto add = [&](bool aArchive) {
    for (Integer i = 0; i < classes.GetCount(); ++i) {
      TClass c = static_cast<TClass>(classes.GetObject(i));
      const bool archive = DescendsFrom(c, TppArchiveDevice::StaticClass());
      if (aArchive ? archive : (!archive && DescendsFrom(c, TppFileDevice::StaticClass())))
        items->AddObject(FileTypeDescription(c, classes.Get(i)), c);
    }
  };
  if (GetAllowPrintToArchive()) add(true);
  if (GetAllowPrintToFile()) add(false);

  // Without a match below the first type is selected but the box stays as it was; -1 stands for an
  // empty list.
  Integer selected = items->GetCount() > 0 ? 0 : -1;
  TClass deviceClass = ppGetDeviceClass(GetDeviceType());
  // An unknown device type is treated as the printer, which keeps print to file from being
  // switched on for it.
  if (!deviceClass) deviceClass = ppGetDeviceClass("Printer");
  if (DescendsFrom(deviceClass, TppFileDevice::StaticClass()))
    for (Integer i = 0; i < items->GetCount(); ++i)
      if (FileTypeClass(i) == deviceClass) {
        selected = i;
        cbxPrintToFile_->SetChecked(true);
        break;
      }
  cbxPrintToFileTypes_->SetItemIndex(selected);
  archiveFileName_ = GetArchiveFileName();
  textFileName_ = GetTextFileName();
  // Comes last because it reads the selected type and both file names; an earlier run, set off by
  // checking the box above, would have worked with the old names.
  UpdatePrintToFilePanel();
}

TClass TppPrintDialog::FileTypeClass(Integer aIndex) const {
  TStrings* items = cbxPrintToFileTypes_->GetItems();
  // No selection arrives here as index -1 and gives null, which the callers take as no file type.
  if (aIndex < 0 || aIndex >= items->GetCount()) return nullptr;
  return static_cast<TClass>(items->GetObject(aIndex));
}

TClass TppPrintDialog::SelectedFileClass() const { return FileTypeClass(cbxPrintToFileTypes_->GetItemIndex()); }

bool TppPrintDialog::SelectedIsArchive() const {
  return DescendsFrom(SelectedFileClass(), TppArchiveDevice::StaticClass());
}

// Two names are kept, one for archives and one shared by all other types. Going from an archive to
// a PDF and back brings the archive's name up again, while text and PDF files show the same name.
void TppPrintDialog::StoreFileName(const std::string& aName) {
  (SelectedIsArchive() ? archiveFileName_ : textFileName_) = aName;
}

void TppPrintDialog::UpdatePrintToFilePanel() {
  const bool toFile = cbxPrintToFile_->GetChecked();
  spbPrintToFile_->SetEnabled(toFile);
  cbxPrintToFileTypes_->SetEnabled(toFile);
  edtPrintToFileName_->SetEnabled(toFile);
  TClass c = SelectedFileClass();
  if (c) {
    // The save dialog's file name is the working copy: the edit box is filled from it, and
    // btnOKClick and CheckFileName read it. Without a selected type it keeps its last value.
    saveDialog_->SetFileName(SelectedIsArchive() ? archiveFileName_ : textFileName_);
    defaultFileExt_ = FileTypeExt(c);
    fileFilter_ = FileTypeFilter(c);
    saveDialog_->SetDefaultExt(defaultFileExt_);
    saveDialog_->SetFilter(fileFilter_);
  }
  saveDialog_->SetInitialDir(DirectoryOf(saveDialog_->GetFileName()));
  // Showing the name is no edit of it.
  const bool wasLoading = loading_;
  // Keeps edtPrintToFileNameChange from storing the text and calling this method again. The old
  // value is restored rather than cleared, as LoadPrintToFile gets here while Initialize still has
  // loading_ set.
  loading_ = true;
  if (edtPrintToFileName_->GetText() != saveDialog_->GetFileName())
    edtPrintToFileName_->SetText(saveDialog_->GetFileName());
  loading_ = wasLoading;
}

void TppPrintDialog::cbxPrintToFileClick(TObject*) { UpdatePrintToFilePanel(); }

void TppPrintDialog::lblPrintToFileClick(TObject*) { cbxPrintToFile_->SetChecked(!cbxPrintToFile_->GetChecked()); }

void TppPrintDialog::cbxPrintToFileTypesChange(TObject*) { UpdatePrintToFilePanel(); }

void TppPrintDialog::edtPrintToFileNameChange(TObject*) {
  if (loading_) return;
  // Stored first, since the update that follows copies the name from the stored one and would
  // otherwise put the old text back.
  StoreFileName(edtPrintToFileName_->GetText());
  UpdatePrintToFilePanel();
}

void TppPrintDialog::btnPrintToFileClick(TObject*) {
  // Cancelling the save dialog leaves the stored name and the panel as they were.
  if (!saveDialog_->Execute()) return;
  StoreFileName(saveDialog_->GetFileName());
  UpdatePrintToFilePanel();
}

// ---- OK -----------------------------------------------------------------------------------------

void TppPrintDialog::btnOKClick(TObject*) {
  // Each early return below thereby keeps the dialog open; mrOk is set only at the very end.
  SetModalResult(mrNone);
  TppPrinter* printer = GetPrinter();
  TppPageRequest* request = GetPageRequest();
  if (!printer || !request) return;

  // The pages are read into a local list, so a refusal by a later check leaves the page request
  // untouched.
  TStringList pages;
  if (rdbPages_->GetChecked() && !ReadPageList(pages)) return;

  // The file is checked whatever pages are chosen.
  TClass fileClass = cbxPrintToFile_->GetChecked() && pnlPrintToFile_->GetVisible() ? SelectedFileClass() : nullptr;
  // CheckFileName builds the name in the same way, so the file the user is asked about is the file
  // that is stored.
  const std::string fileName = fileClass ? WithExtension(saveDialog_->GetFileName(), defaultFileExt_) : "";
  if (fileClass && !CheckFileName()) return;

  TppPrinterSetup* setup = printer->GetPrinterSetup();
  // Only a job for the printer needs a usable one. A job for a file still takes the selected
  // printer into the setup, without the test, and can go ahead with no printers at all.
  if (!fileClass) {
    if (!ChoosePrinter(printer, setup)) return;
  } else if (cbxPrinters_->GetItemIndex() >= 0) {
    setup->SetPrinterName(cbxPrinters_->GetItems()->Get(cbxPrinters_->GetItemIndex()));
  }
  // From here on nothing can refuse the choices; any new check belongs above this line.
  StoreChoices(request, setup, pages);
  if (fileClass) StoreFileChoice(fileClass, fileName);
  const bool archive = DescendsFrom(fileClass, TppArchiveDevice::StaticClass());
  // At most one of the two flags is set. A job for the printer has a null class and clears both,
  // so nothing is left over from an earlier run.
  SetPrintToArchive(fileClass && archive);
  SetPrintToFile(fileClass && !archive);
  SetModalResult(mrOk);
}

bool TppPrintDialog::ReadPageList(TStringList& aPages) {
  // A malformed list or one without pages keeps the dialog open.
  const std::string text = edtPageRange_->GetText();
  std::string problem;
  // The form of the text is tested first, with a message that quotes it. The conversion may still
  // raise an error of its own, which is shown in the same way instead of leaving the method.
  if (!IsWellFormedPageList(text)) {
    problem = Format(kBadPageListText, {Trimmed(text)});
  } else {
    try {
      ppTextToPageList(text, &aPages, true);
    } catch (const EConvertError& e) {
      problem = e.Message();
    }
    // Catches an empty box or a text of commas only, both of which pass the test of form.
    if (problem.empty() && aPages.GetCount() == 0) problem = ppLoadStr(kStrNoPagesEntered);
  }
  if (problem.empty()) return true;
  MessageDlg(problem, mtWarning, TMsgDlgButtons{mbOK});
  SetActiveControl(edtPageRange_);
  return false;
}

bool TppPrintDialog::ChoosePrinter(TppPrinter* aPrinter, TppPrinterSetup* aSetup) {
  // The job goes to the chosen printer, which must be usable.
  if (cbxPrinters_->GetItems()->GetCount() == 0) {
    MessageDlg(ppLoadStr(kStrNoPrinters), mtWarning, TMsgDlgButtons{mbOK});
    return false;
  }
  // Remembered because the printer can only be tested by making it the setup's printer first.
  const std::string previous = aSetup->GetPrinterName();
  const Integer index = cbxPrinters_->GetItemIndex();
  TppPrinterInfo* chosen = nullptr;
  // Without a selection the setup's present printer is the one tested, and chosen stays null.
  if (index >= 0) {
    aSetup->SetPrinterName(cbxPrinters_->GetItems()->Get(index));
    chosen = static_cast<TppPrinterInfo*>(cbxPrinters_->GetItems()->GetObject(index));
  }
  // A printer whose context cannot be made gives way to "Screen", which
  // cannot print: the user hears why, and chooses again.
  if (aPrinter->GetDeviceContext() && (!chosen || chosen->GetIsValid())) return true;
  // The setup goes back to its former printer, so a refused choice leaves no trace if the user
  // then cancels.
  aSetup->SetPrinterName(previous);
  std::string text = ppLoadStrOr(kStrInvalidPrinter, kInvalidPrinterText);
  // The printer's own reason follows as a separate paragraph when it has one.
  if (chosen && !chosen->GetInvalidCause().empty()) text += "\n\n" + chosen->GetInvalidCause();
  MessageDlg(text, mtWarning, TMsgDlgButtons{mbOK});
  return false;
}

void TppPrintDialog::StoreChoices(TppPageRequest* aRequest, TppPrinterSetup* aSetup, TStringList& aPages) {
  // Everything chosen goes to the objects the producer reads.
  if (rdbPages_->GetChecked()) {
    aRequest->SetPageList(&aPages);
    // What the user typed is stored as a list even if it was a single range: a request that came
    // in as psPageRange leaves as psPageList.
    aRequest->SetPageSetting(psPageList);
  } else if (rdbCurrentPage_->GetChecked()) {
    aRequest->SetPageSetting(psSinglePage);
  } else {
    aRequest->SetPageSetting(psAll);
  }
  if (cbxPrintWhat_->GetItemIndex() >= 0)
    aRequest->SetPageRange(static_cast<TppPageRangeType>(cbxPrintWhat_->GetItemIndex()));
  Integer copies = 0;
  // Read again here because Enter presses OK without leaving the box, so edtCopiesExit need not
  // have run. A text that is no number leaves the setup's copies as they are.
  if (TryStrToInt(Trimmed(edtCopies_->GetText()), copies)) aSetup->SetCopies(copies);
  aSetup->SetCollation(cbxCollate_->GetChecked());
  // A hidden box was not offered to the user, so its state must not replace the setting.
  if (cbxBackgroundPrinting_->GetVisible()) backgroundSettings_->SetActive(cbxBackgroundPrinting_->GetChecked());
}

void TppPrintDialog::StoreFileChoice(TClass aFileClass, const std::string& aFileName) {
  // Puts the name, now with its extension, into the slot of the selected type; both slots are then
  // handed to the dialog's properties, so an edit made under the other type is kept too.
  StoreFileName(aFileName);
  SetArchiveFileName(archiveFileName_);
  SetTextFileName(textFileName_);
  // The list on the form shows descriptions, so the device type's name is found again through the
  // class. If two names share one class, the last of them is taken.
  TStringList classes;
  ppGetDeviceClasses(classes);
  for (Integer i = 0; i < classes.GetCount(); ++i)
    if (static_cast<TClass>(classes.GetObject(i)) == aFileClass) SetDeviceType(classes.Get(i));
}

bool TppPrintDialog::CheckFileName() {
  // An empty name is refused before the extension is considered, as WithExtension leaves an empty
  // name empty.
  if (saveDialog_->GetFileName().empty()) {
    MessageDlg(ppLoadStr(kStrNoFileName), mtWarning, TMsgDlgButtons{mbOK});
    SetActiveControl(edtPrintToFileName_);
    return false;
  }
  // The file that would be written: the name with the type's extension.
  const std::string name = WithExtension(saveDialog_->GetFileName(), defaultFileExt_);
  std::error_code error;
  // This form of exists reports trouble through the error code and returns false, so a path that
  // cannot be examined passes without a question and without an exception.
  if (!std::filesystem::exists(name, error)) return true;
  MessageBeep(MB_OK);
  // Any answer but Yes keeps the dialog open with nothing stored.
  return MessageDlg(name + " already exists.\r\nDo you want to replace it?", mtWarning,
                    TMsgDlgButtons{mbYes, mbNo}) == mrYes;
}

// ---- language -----------------------------------------------------------------------------------

void TppPrintDialog::LanguageChanged() {
  SetCaption(ppLoadStr(kStrPrint));
  lblPrinter_->SetCaption(ppLoadStr(kStrPrinter));
  lblPrinterName_->SetCaption(ppLoadStr(kStrName) + ":");
  lblPrinterType_->SetCaption(ppLoadStr(kStrType) + ":");
  lblPrinterWhere_->SetCaption(ppLoadStr(kStrWhere) + ":");
  btnPrinterProperties_->SetCaption(ppLoadStr(kStrProperties));
  lblCollate_->SetCaption(ppLoadStr(kStrCollate));
  lblPageRange_->SetCaption(ppLoadStr(kStrPageRange));
  rdbAll_->SetCaption(ppLoadStr(kStrAll));
  rdbCurrentPage_->SetCaption(ppLoadStr(kStrCurrentPage));
  rdbPages_->SetCaption(ppLoadStr(kStrPages));
  // Has to follow the new caption of rdbPages_, from which the name is taken.
  NamePageRangeBox();
  lblPageRangeDescription_->SetCaption(ppLoadStr(kStrPageRangeHelp));
  lblCopies_->SetCaption(ppLoadStr(kStrCopies));
  lblNumberOfCopies_->SetCaption(ppLoadStr(kStrNumberOfCopies) + ":");
  lblPrintWhat_->SetCaption(ppLoadStr(kStrPrintWhat));
  // Clearing the list loses the selection, so the index is kept and set again. When nothing was
  // selected the first entry is taken.
  const Integer printWhat = cbxPrintWhat_->GetItemIndex();
  TStrings* items = cbxPrintWhat_->GetItems();
  items->Clear();
  // The order must follow the values of TppPageRangeType, because the index is cast to that type
  // when the choices are stored.
  items->Add(ppLoadStr(kStrAllPagesInRange));
  items->Add(ppLoadStr(kStrOddPages));
  items->Add(ppLoadStr(kStrEvenPages));
  cbxPrintWhat_->SetItemIndex(printWhat >= 0 ? printWhat : 0);
  lblPrintToFile_->SetCaption(ppLoadStr(kStrPrintToFile));
  lblPrintToFileType_->SetCaption(ppLoadStr(kStrType) + ":");
  lblPrintToFileWhere_->SetCaption(ppLoadStr(kStrWhere) + ":");
  btnOK_->SetCaption(ppLoadStr(kStrOK));
  btnCancel_->SetCaption(ppLoadStr(kStrCancel));
  cbxBackgroundPrinting_->SetCaption(ppLoadStr(kStrBackground));
  // Last, because it measures the captions set above.
  LayoutForLanguage();
}

// Works in three steps that move the frames and add to width and printHeight; the panel and the
// form get the results once, at the end.
void TppPrintDialog::LayoutForLanguage() {
  // Start again from the designed places, so that every language change
  // lays the form out from the same ground.
  btnPrinterProperties_->SetBounds(392, 25, kPropertiesWidth, 21);
  bvlPrinter_->SetBounds(7, 13, 471, 84);
  bvlPageRange_->SetBounds(7, 105, 242, 110);
  bvlCopies_->SetBounds(259, 105, 220, 110);
  cbxBackgroundPrinting_->SetTop(227);
  cbxPrintWhat_->SetTop(225);
  Integer width = kClientWidth;
  Integer printHeight = kPrintPanelHeight;

  TBitmap measure;
  TCanvas* canvas = measure.GetCanvas();
  auto textWidth = [canvas](TControl* aControl, const std::string& aText) {
    // One canvas measures for several controls, so the font is set anew each time. The & is taken
    // out because it marks the hot key and is not drawn.
    canvas->GetFont()->Assign(aControl->GetFont());
    return canvas->TextWidth(ppStripChar('&', aText));
  };

  // 1. A wider Properties caption widens the button and the printer frame.
  const Integer propertiesText = textWidth(btnPrinterProperties_, btnPrinterProperties_->GetCaption());
  // The button gets 15 pixels of room round its text, and 60 is the old width of 75 less that
  // room. A caption of 100 pixels makes the button 115 wide and adds 40 to the frame and the form,
  // so the gap of 11 at the button's right stays.
  if (propertiesText > kPropertiesWidth) {
    btnPrinterProperties_->SetWidth(propertiesText + 15);
    bvlPrinter_->SetWidth(bvlPrinter_->GetWidth() + propertiesText - 60);
    width += propertiesText - 60;
  }
  // 2. A long Collate caption widens the copies frame; the printer frame
  //    keeps the same right edge.
  const Integer collateText = textWidth(lblCollate_, lblCollate_->GetCaption());
  // The label starts at 414. A text of 62 ends at 476, short of the printer frame's 478, so the
  // copies frame is stretched to 478. A text of 80 ends at 494, and then the printer frame, its
  // button and the form's width all gain 16.
  if (collateText >= kCollateMinWidth) {
    bvlCopies_->SetWidth(lblCollate_->GetLeft() + collateText - bvlCopies_->GetLeft());
    const Integer copiesRight = bvlCopies_->GetLeft() + bvlCopies_->GetWidth();
    const Integer printerRight = bvlPrinter_->GetLeft() + bvlPrinter_->GetWidth();
    if (copiesRight < printerRight) {
      bvlCopies_->SetWidth(printerRight - bvlCopies_->GetLeft());
    } else {
      const Integer more = copiesRight - printerRight;
      btnPrinterProperties_->SetLeft(btnPrinterProperties_->GetLeft() + more);
      bvlPrinter_->SetWidth(bvlPrinter_->GetWidth() + more);
      width += more;
    }
  }
  // 3. The description takes the lines its text wraps into; the frames
  //    below reach 2.381 mm past it and the line under them moves down.
  canvas->GetFont()->Assign(lblPageRangeDescription_->GetFont());
  const std::string description = lblPageRangeDescription_->GetCaption();
  // An empty description is measured as "X", so the label still gets the height of one line.
  const Integer lineHeight = canvas->TextHeight(description.empty() ? std::string("X") : description);
  const Integer lines = WrappedLineCount(canvas, description, lblPageRangeDescription_->GetWidth());
  lblPageRangeDescription_->SetHeight(lineHeight * lines);
  const Integer printWhatText = textWidth(lblPrintWhat_, lblPrintWhat_->GetCaption());
  lblPrintWhat_->SetWidth(printWhatText);
  // The label ends at 285 whatever its length, 7 pixels before the combo box at 292; a text of 30
  // pixels starts at 255.
  lblPrintWhat_->SetLeft(kPrintWhatRight - printWhatText);
  // At 96 pixels per inch this is about 9 pixels.
  const Integer gap = static_cast<Integer>(ppFromMMThousandths(kDescriptionGapMicrons, utScreenPixels, true, nullptr));
  const Integer frameHeight = lblPageRangeDescription_->GetTop() + lblPageRangeDescription_->GetHeight() -
                              bvlPageRange_->GetTop() + gap;
  // With two lines of 13 pixels and a gap of 9 the frames become 182 + 26 - 105 + 9 = 112 high, so
  // the line below moves down by 2. With a single line the result is negative and the line moves
  // up.
  const Integer gained = frameHeight - bvlPageRange_->GetHeight();
  bvlPageRange_->SetHeight(frameHeight);
  bvlCopies_->SetHeight(frameHeight);
  lblPrintWhat_->SetTop(229 + gained);
  cbxPrintWhat_->SetTop(225 + gained);
  cbxBackgroundPrinting_->SetTop(227 + gained);
  printHeight += gained;

  pnlPrint_->SetHeight(printHeight);
  SetClientWidth(width);
  // fileRoom_ decides here as it does in LoadPrintToFile, so both agree on the height whichever of
  // them runs first.
  SetClientHeight(printHeight + (fileRoom_ ? kPrintToFilePanelHeight : 0) + kBottomPanelHeight);
}

// A form that is already registered stays, be it this one through printDialogRegistration or
// another.
void ppRegisterPDlg() { ppRegisterFormOnce(TppCustomPrintDialog::StaticClass(), TppPrintDialog::StaticClass()); }
