#pragma once
// The print dialog: the form the dialog registry gives for
// TppCustomPrintDialog (registered at start-up, see ppRegisterPDlg).
//
// The producer fills the dialog's fields, shows it modally and, after OK,
// reads the page request, the printer's setup (printer name, copies,
// collation), the device type, the print-to-file results and file names,
// PrinterSetupChanged and the background settings' Active. The dialog fills
// its controls once, at its first activation. The user's choices stay in
// the controls until OK, which checks them (page list, file name, existing
// file, usable printer) and only then writes them all; Cancel changes
// nothing the producer reads.
#include <memory>
#include <string>

#include "platform/graphics/ImgList.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/StdCtrls.h"
#include "report/forms/ppForms.h"

class TppPageRequest;
class TppPrinter;
class TppPrinterSetup;
class TStringList;

class TppPrintDialog : public TppCustomPrintDialog {
  FOLIAN_CLASS(TppPrintDialog, TppCustomPrintDialog)

 public:
  explicit TppPrintDialog(TComponent* aOwner);
  ~TppPrintDialog() override;

  // ---- TppCustomPrintDialog
  // The dialog's own copy of the settings.
  TppBackgroundPrintSettings* GetBackgroundPrintSettings() override;
  void SetBackgroundPrintActive(bool aValue) override;
  // Copies aValue into the dialog's own settings.
  void SetBackgroundPrintSettings(TppBackgroundPrintSettings* aValue) override;
  // Nothing.
  void SettingsAssigned() override;
  // Every caption in the current language, then the layout that follows
  // from the texts' widths.
  void LanguageChanged() override;
  // The form's activation; the first one with a printer and a page request
  // fills the controls.
  void Activate() override;

  // Extension and save-dialog filter of the chosen file type.
  const std::string& GetDefaultFileExt() const { return defaultFileExt_; }
  const std::string& GetFileFilter() const { return fileFilter_; }
  // True once the controls were filled.
  bool GetInitialized() const { return initialized_; }
  // Whether the background-printing box is hidden (the report's owner is
  // being designed).
  bool GetHideBackgroundPrinting() const { return (GetDesignState() & ppdsDesigning) != 0; }

  // ---- the controls (owned by the form)
  TPanel* GetPrintPanel() const { return pnlPrint_; }
  TPanel* GetPrintToFilePanel() const { return pnlPrintToFile_; }
  TPanel* GetBottomPanel() const { return pnlBottom_; }
  TBevel* GetPrinterBevel() const { return bvlPrinter_; }
  TBevel* GetPageRangeBevel() const { return bvlPageRange_; }
  TBevel* GetCopiesBevel() const { return bvlCopies_; }
  TBevel* GetPrintToFileBevel() const { return bvlPrintToFile_; }
  TComboBox* GetPrinterCombo() const { return cbxPrinters_; }
  TLabel* GetNoPrintersLabel() const { return lblNoPrintersInstalled_; }
  TButton* GetPropertiesButton() const { return btnPrinterProperties_; }
  TLabel* GetPrinterTypeLabel() const { return lblPrinterTypeDesc_; }
  TLabel* GetPrinterWhereLabel() const { return lblPrinterWhereDesc_; }
  TRadioButton* GetAllButton() const { return rdbAll_; }
  TRadioButton* GetCurrentPageButton() const { return rdbCurrentPage_; }
  TRadioButton* GetPagesButton() const { return rdbPages_; }
  TEdit* GetPageRangeEdit() const { return edtPageRange_; }
  TLabel* GetPageRangeDescription() const { return lblPageRangeDescription_; }
  TEdit* GetCopiesEdit() const { return edtCopies_; }
  TppUpDown* GetCopiesUpDown() const { return udCopies_; }
  TImage* GetCollateImage() const { return imgCollate_; }
  TCheckBox* GetCollateBox() const { return cbxCollate_; }
  TLabel* GetCollateLabel() const { return lblCollate_; }
  TCheckBox* GetBackgroundPrintingBox() const { return cbxBackgroundPrinting_; }
  TLabel* GetPrintWhatLabel() const { return lblPrintWhat_; }
  TComboBox* GetPrintWhatCombo() const { return cbxPrintWhat_; }
  TCheckBox* GetPrintToFileBox() const { return cbxPrintToFile_; }
  TLabel* GetPrintToFileLabel() const { return lblPrintToFile_; }
  TComboBox* GetFileTypeCombo() const { return cbxPrintToFileTypes_; }
  TEdit* GetFileNameEdit() const { return edtPrintToFileName_; }
  TButton* GetBrowseButton() const { return spbPrintToFile_; }
  TButton* GetOKButton() const { return btnOK_; }
  TButton* GetCancelButton() const { return btnCancel_; }
  TSaveDialog* GetSaveDialog() const { return saveDialog_; }
  // The collated and the uncollated picture, 102 x 53.
  TImageList* GetCollationImages() const { return collationImages_.get(); }
  // The local (0) and the network (1) printer picture, 16 x 16.
  TImageList* GetPrinterImages() const { return printerImages_.get(); }

  // The device class of file-type entry aIndex (nullptr out of range).
  TClass FileTypeClass(Integer aIndex) const;
  // Draws printer entry aIndex as the combo box's list shows it: the rect
  // filled, the entry's picture at (left + 1, top), the name at
  // (left + 21, top + 2).
  void DrawPrinterItem(TCanvas* aCanvas, Integer aIndex, const TRect& aRect);
  // The picture index of printer entry aIndex: 0 local, 1 network.
  Integer PrinterPictureIndex(Integer aIndex) const;

 protected:
  // The printer names offered (before "Screen" and "Default" are dropped);
  // each line's object, when set, is the printer's TppPrinterInfo. The
  // printer setup's names here.
  virtual TStrings* PrinterNameSource();
  // Lays the form out for the captions its controls hold: wider Properties
  // and Collate captions widen their frames and the form, the description's
  // wrapped lines set the height of the frames below the printer frame.
  void LayoutForLanguage();

 private:
  // Makes the controls, group by group.
  void CreateControls();
  void SetUpForm();
  void CreatePanels();
  void CreatePrinterGroup(TPanel* p);
  void CreatePageRangeGroup(TPanel* p);
  void NamePageRangeBox();
  void CreateCopiesGroup(TPanel* p);
  void CreatePrintOptionsLine(TPanel* p);
  void CreatePrintToFileGroup(TPanel* f);
  void CreateButtons(TPanel* b);
  void CreateSaveDialogAndImages();
  void FormCreate(TObject* aSender);
  void FormDestroy(TObject* aSender);
  void Initialize();

  // Printers.
  void LoadPrinters();
  void UpdatePrinterInfo();
  void cbxPrintersChange(TObject* aSender);
  void btnPrinterPropertiesClick(TObject* aSender);
  // Pages and copies.
  void LoadPageRequest();
  void rdbAllClick(TObject* aSender);
  void rdbCurrentPageClick(TObject* aSender);
  void edtPagesClick(TObject* aSender);
  void edtPageRangeKeyPress(TObject* aSender, char32_t& aKey);
  void CopiesStep(TObject* aSender, TUDBtnType aButton);
  void edtCopiesExit(TObject* aSender);
  void ShowCollationPicture();
  void cbxCollateClick(TObject* aSender);
  void lblCollateClick(TObject* aSender);
  // Print to file.
  void LoadPrintToFile();
  void UpdatePrintToFilePanel();
  TClass SelectedFileClass() const;
  bool SelectedIsArchive() const;
  void StoreFileName(const std::string& aName);
  void cbxPrintToFileClick(TObject* aSender);
  void lblPrintToFileClick(TObject* aSender);
  void cbxPrintToFileTypesChange(TObject* aSender);
  void edtPrintToFileNameChange(TObject* aSender);
  void btnPrintToFileClick(TObject* aSender);
  // OK.
  void btnOKClick(TObject* aSender);
  // The steps of OK; each false keeps the dialog open after telling the
  // user why. The typed pages into aPages.
  bool ReadPageList(TStringList& aPages);
  // The chosen printer into aSetup when it can print.
  bool ChoosePrinter(TppPrinter* aPrinter, TppPrinterSetup* aSetup);
  // Pages, range, copies, collation and background printing.
  void StoreChoices(TppPageRequest* aRequest, TppPrinterSetup* aSetup, TStringList& aPages);
  // The file's name and the device type that writes it.
  void StoreFileChoice(TClass aFileClass, const std::string& aFileName);
  bool CheckFileName();

  TPanel* pnlPrint_ = nullptr;
  TBevel* bvlPrinter_ = nullptr;
  TLabel* lblPrinter_ = nullptr;
  TLabel* lblPrinterName_ = nullptr;
  TComboBox* cbxPrinters_ = nullptr;
  TLabel* lblNoPrintersInstalled_ = nullptr;
  TButton* btnPrinterProperties_ = nullptr;
  TLabel* lblPrinterType_ = nullptr;
  TLabel* lblPrinterTypeDesc_ = nullptr;
  TLabel* lblPrinterWhere_ = nullptr;
  TLabel* lblPrinterWhereDesc_ = nullptr;
  TBevel* bvlPageRange_ = nullptr;
  TLabel* lblPageRange_ = nullptr;
  TRadioButton* rdbAll_ = nullptr;
  TRadioButton* rdbCurrentPage_ = nullptr;
  TRadioButton* rdbPages_ = nullptr;
  TEdit* edtPageRange_ = nullptr;
  TLabel* lblPageRangeDescription_ = nullptr;
  TBevel* bvlCopies_ = nullptr;
  TLabel* lblCopies_ = nullptr;
  TLabel* lblNumberOfCopies_ = nullptr;
  TEdit* edtCopies_ = nullptr;
  TppUpDown* udCopies_ = nullptr;
  TImage* imgCollate_ = nullptr;
  TCheckBox* cbxCollate_ = nullptr;
  TLabel* lblCollate_ = nullptr;
  TCheckBox* cbxBackgroundPrinting_ = nullptr;
  TLabel* lblPrintWhat_ = nullptr;
  TComboBox* cbxPrintWhat_ = nullptr;
  TPanel* pnlPrintToFile_ = nullptr;
  TBevel* bvlPrintToFile_ = nullptr;
  TCheckBox* cbxPrintToFile_ = nullptr;
  TLabel* lblPrintToFile_ = nullptr;
  TLabel* lblPrintToFileType_ = nullptr;
  TComboBox* cbxPrintToFileTypes_ = nullptr;
  TLabel* lblPrintToFileWhere_ = nullptr;
  TEdit* edtPrintToFileName_ = nullptr;
  TButton* spbPrintToFile_ = nullptr;
  TPanel* pnlBottom_ = nullptr;
  TButton* btnOK_ = nullptr;
  TButton* btnCancel_ = nullptr;
  TSaveDialog* saveDialog_ = nullptr;

  std::unique_ptr<TImageList> collationImages_;
  std::unique_ptr<TImageList> printerImages_;
  std::unique_ptr<TppPageRequest> ownPageRequest_;
  std::unique_ptr<TppBackgroundPrintSettings> backgroundSettings_;
  // The file names as the user edits them; the fields take them at OK.
  std::string archiveFileName_;
  std::string textFileName_;
  std::string defaultFileExt_;
  std::string fileFilter_;
  // The form's height holds the print-to-file panel (as designed, until
  // the first activation decides).
  bool fileRoom_ = true;
  bool loading_ = false;
  bool initialized_ = false;
};

// Lists TppPrintDialog in the dialog registry unless a form is registered
// there already. The program calls it at start-up, which also keeps this
// unit in the program.
void ppRegisterPDlg();
