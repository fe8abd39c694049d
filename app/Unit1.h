#pragma once
// Unit1: the stove quote wizard's main form. Five steps on one page control
// take the stove size, tile model and colour, installation, doors, firebrick,
// chimney pipe and other materials, and the closing step shows the totals.
// Every value lives as the text of an edit box: a handler reads the texts it
// needs, computes in extended precision, stores each result as a double and
// writes it back as text. The form and all its controls are read from the
// form resource TFORM1, which also wires the handlers below by name.
#include <memory>
#include <string>

#include "app/quote/QuoteLayout.h"
#include "platform/core/Types.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/StdCtrls.h"
#include "report/generation/core/ppBands.h"
#include "report/generation/core/ppCtrls.h"
#include "report/generation/data/ppVar.h"
#include "report/generation/printables/ppGraphics.h"
#include "report/generation/printables/ppMemo.h"
#include "report/generation/report/ppReport.h"
#include "report/model/ppParameter.h"

// Text to number with the locale's decimal separator; a text that is no
// number raises EConvertError "'<text>' is not a valid floating point value".
Extended ParseNumberText(const std::string& text);
// Number to text: general format with 15 significant digits.
std::string FormatNumberText(Extended value);

class TForm1 : public TForm {
  FOLIAN_CLASS(TForm1, TForm)

 public:
  explicit TForm1(TComponent* owner) : TForm(owner) {}

  // ---- controls, set by the resource reader under their names ----
  // The frame: page control, navigation buttons, seller identity.
  TPageControl *PageControl1 = nullptr;
  TTabSheet *TabSheet1 = nullptr, *TabSheet2 = nullptr, *TabSheet3 = nullptr, *TabSheet4 = nullptr,
      *TabSheet5 = nullptr;
  TButton *Button1 = nullptr, *Button3 = nullptr;
  TLabel *Label52 = nullptr, *Label53 = nullptr, *Label54 = nullptr, *Label60 = nullptr;
  TXPManifest *XPManifest1 = nullptr;
  // step 1: stove size, tiles and installation
  TComboBox *dimenzije_peci = nullptr;
  TEdit *Edit1 = nullptr, *Edit2 = nullptr, *Edit3 = nullptr, *Edit37 = nullptr;
  TRadioGroup *RadioGroup1 = nullptr, *RadioGroup2 = nullptr, *RadioGroup6 = nullptr;
  TButton *Button2 = nullptr;
  TGroupBox *GroupBox2 = nullptr;
  TLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr,
      *Label5 = nullptr, *Label6 = nullptr, *Label7 = nullptr, *Label36 = nullptr,
      *Label37 = nullptr, *Label55 = nullptr, *Label61 = nullptr;
  // step 2: stove doors
  TCheckBox *CheckBox1 = nullptr, *CheckBox2 = nullptr, *CheckBox3 = nullptr, *CheckBox4 = nullptr,
      *CheckBox5 = nullptr;
  TEdit *Edit4 = nullptr, *Edit5 = nullptr, *Edit6 = nullptr, *Edit7 = nullptr, *Edit8 = nullptr,
      *Edit9 = nullptr, *Edit10 = nullptr, *Edit11 = nullptr, *Edit12 = nullptr, *Edit13 = nullptr,
      *Edit14 = nullptr;
  TLabel *Label8 = nullptr, *Label9 = nullptr, *Label10 = nullptr, *Label11 = nullptr,
      *Label12 = nullptr, *Label13 = nullptr, *Label14 = nullptr, *Label15 = nullptr,
      *Label16 = nullptr, *Label17 = nullptr, *Label18 = nullptr, *Label19 = nullptr,
      *Label20 = nullptr;
  TImage *Image1 = nullptr, *Image2 = nullptr, *Image3 = nullptr, *Image4 = nullptr,
      *Image5 = nullptr;
  // step 3: firebrick (the catalogue rows are in ScrollBox1)
  TScrollBox *ScrollBox1 = nullptr;
  TEdit *Edit15 = nullptr, *Edit16 = nullptr, *Edit19 = nullptr, *Edit20 = nullptr,
      *Edit23 = nullptr, *Edit24 = nullptr, *Edit27 = nullptr, *Edit28 = nullptr, *Edit31 = nullptr,
      *Edit32 = nullptr, *Edit35 = nullptr, *Edit36 = nullptr, *Edit39 = nullptr, *Edit40 = nullptr,
      *Edit43 = nullptr, *Edit44 = nullptr, *Edit47 = nullptr, *Edit48 = nullptr, *Edit49 = nullptr,
      *Edit50 = nullptr, *Edit51 = nullptr, *Edit52 = nullptr, *Edit53 = nullptr, *Edit54 = nullptr,
      *Edit55 = nullptr, *Edit56 = nullptr, *Edit57 = nullptr, *Edit58 = nullptr, *Edit59 = nullptr,
      *Edit60 = nullptr, *Edit61 = nullptr, *Edit62 = nullptr, *Edit63 = nullptr, *Edit64 = nullptr,
      *Edit65 = nullptr, *Edit66 = nullptr, *Edit67 = nullptr, *Edit68 = nullptr, *Edit69 = nullptr,
      *Edit70 = nullptr, *Edit71 = nullptr, *Edit72 = nullptr, *Edit73 = nullptr, *Edit74 = nullptr,
      *Edit75 = nullptr, *Edit76 = nullptr, *Edit77 = nullptr, *Edit78 = nullptr, *Edit79 = nullptr,
      *Edit80 = nullptr, *Edit81 = nullptr, *Edit82 = nullptr, *Edit83 = nullptr, *Edit84 = nullptr,
      *Edit87 = nullptr, *Edit90 = nullptr, *Edit93 = nullptr, *Edit96 = nullptr, *Edit99 = nullptr,
      *Edit102 = nullptr, *Edit105 = nullptr, *Edit108 = nullptr, *Edit111 = nullptr,
      *Edit114 = nullptr, *Edit117 = nullptr, *Edit120 = nullptr, *Edit123 = nullptr,
      *Edit126 = nullptr, *Edit129 = nullptr, *Edit131 = nullptr, *Edit135 = nullptr,
      *Edit137 = nullptr, *Edit141 = nullptr, *Edit144 = nullptr, *Edit147 = nullptr,
      *Edit150 = nullptr, *Edit153 = nullptr, *Edit156 = nullptr, *Edit159 = nullptr,
      *Edit162 = nullptr, *Edit165 = nullptr, *Edit168 = nullptr, *Edit171 = nullptr,
      *Edit174 = nullptr, *Edit177 = nullptr, *Edit180 = nullptr, *Edit183 = nullptr,
      *Edit186 = nullptr, *Edit189 = nullptr, *Edit192 = nullptr, *cena = nullptr, *cena1 = nullptr,
      *cena2 = nullptr, *cena3 = nullptr, *cena4 = nullptr, *cena5 = nullptr, *cena6 = nullptr,
      *cena7 = nullptr, *cena8 = nullptr, *cena9 = nullptr, *cena10 = nullptr, *cena11 = nullptr,
      *cena12 = nullptr, *cena13 = nullptr, *cena14 = nullptr, *cena15 = nullptr, *cena16 = nullptr,
      *cena17 = nullptr, *cena18 = nullptr, *cena19 = nullptr, *cena20 = nullptr, *cena21 = nullptr,
      *cena22 = nullptr, *cena23 = nullptr, *cena24 = nullptr, *cena25 = nullptr, *cena26 = nullptr,
      *cena27 = nullptr, *cena28 = nullptr, *cena29 = nullptr, *cena30 = nullptr, *cena31 = nullptr,
      *cena32 = nullptr, *cena33 = nullptr, *cena34 = nullptr, *cena35 = nullptr, *cena36 = nullptr,
      *cena37 = nullptr, *cena38 = nullptr, *cena39 = nullptr, *cena40 = nullptr, *cena41 = nullptr,
      *cena42 = nullptr, *cena43 = nullptr, *cena44 = nullptr, *cena45 = nullptr, *kol1 = nullptr,
      *kol2 = nullptr, *kol3 = nullptr, *kol4 = nullptr, *kol5 = nullptr, *kol6 = nullptr,
      *kol7 = nullptr, *kol8 = nullptr, *kol9 = nullptr, *kol10 = nullptr, *kol11 = nullptr,
      *kol12 = nullptr, *kol13 = nullptr, *kol14 = nullptr, *kol15 = nullptr, *kol16 = nullptr,
      *kol17 = nullptr, *kol18 = nullptr, *kol19 = nullptr, *kol20 = nullptr, *kol21 = nullptr,
      *kol22 = nullptr, *kol23 = nullptr, *kol24 = nullptr, *kol25 = nullptr, *kol26 = nullptr,
      *kol27 = nullptr, *kol28 = nullptr, *kol29 = nullptr, *kol30 = nullptr, *kol31 = nullptr,
      *kol32 = nullptr, *kol33 = nullptr, *kol34 = nullptr, *kol35 = nullptr, *kol36 = nullptr,
      *kol37 = nullptr, *kol38 = nullptr, *kol39 = nullptr, *kol40 = nullptr, *kol41 = nullptr,
      *kol42 = nullptr, *kol43 = nullptr, *kol44 = nullptr, *kol45 = nullptr;
  TButton *Button4 = nullptr, *Button5 = nullptr;
  TLabel *Label21 = nullptr, *Label22 = nullptr, *Label23 = nullptr, *Label24 = nullptr,
      *Label25 = nullptr, *Label26 = nullptr, *Label27 = nullptr, *Label49 = nullptr,
      *Label50 = nullptr, *Label51 = nullptr;
  // step 4: chimney pipe and other materials
  TRadioGroup *RadioGroup3 = nullptr, *RadioGroup4 = nullptr, *RadioGroup5 = nullptr;
  TEdit *Edit17 = nullptr, *Edit18 = nullptr, *Edit21 = nullptr, *Edit22 = nullptr,
      *Edit25 = nullptr, *Edit26 = nullptr, *Edit29 = nullptr, *Edit30 = nullptr, *Edit33 = nullptr,
      *Edit34 = nullptr, *Edit86 = nullptr, *Edit88 = nullptr, *Edit91 = nullptr, *Edit92 = nullptr,
      *cena46 = nullptr, *cena47 = nullptr, *cena48 = nullptr, *cena49 = nullptr, *cena50 = nullptr,
      *cena51 = nullptr, *cena52 = nullptr, *cenaDC = nullptr, *cena_2 = nullptr, *kol46 = nullptr,
      *kol47 = nullptr, *kol48 = nullptr, *kol49 = nullptr, *kol50 = nullptr, *kol51 = nullptr,
      *kol52 = nullptr;
  TGroupBox *GroupBox1 = nullptr;
  TButton *Button6 = nullptr, *Button7 = nullptr;
  TLabel *Label28 = nullptr, *Label29 = nullptr, *Label30 = nullptr, *Label31 = nullptr,
      *Label32 = nullptr, *Label33 = nullptr, *Label34 = nullptr, *Label35 = nullptr;
  // closing step: summary, VAT and grand total
  TEdit *Edit38 = nullptr, *Edit41 = nullptr, *Edit42 = nullptr, *Edit45 = nullptr,
      *Edit46 = nullptr, *Edit85 = nullptr, *Edit89 = nullptr, *Edit94 = nullptr, *Edit100 = nullptr,
      *dimenzija = nullptr, *dimne_cevi = nullptr, *kaljevi = nullptr, *materijal = nullptr,
      *montaza = nullptr, *samot = nullptr, *vrata = nullptr;
  TButton *stampaj = nullptr;
  TLabel *Label38 = nullptr, *Label39 = nullptr, *Label40 = nullptr, *Label41 = nullptr,
      *Label42 = nullptr, *Label43 = nullptr, *Label44 = nullptr, *Label45 = nullptr,
      *Label46 = nullptr, *Label47 = nullptr, *Label48 = nullptr, *Label56 = nullptr,
      *Label57 = nullptr, *Label58 = nullptr, *Label59 = nullptr, *Label62 = nullptr;

  // ---- the quote layout, read from the same resource ----
  TppReport *ppReport1 = nullptr;
  TppParameterList *ppParameterList1 = nullptr;
  TppDetailBand *ppDetailBand1 = nullptr;
  TppFooterBand *ppFooterBand1 = nullptr;
  TppImage *ppImage1 = nullptr;
  TppMemo *ppMemo1 = nullptr;
  TppSystemVariable *ppSystemVariable1 = nullptr;
  TppLine *ppLine1 = nullptr, *ppLine2 = nullptr, *ppLine3 = nullptr, *ppLine4 = nullptr;
  // ppLabel[n] is the layout's label "ppLabel<n>", n = 1..323; element 0 is unused.
  static constexpr int kQuoteLabels = 323;
  TppLabel *ppLabel[kQuoteLabels + 1] = {};

  // ---- event handlers, wired by name in the form resource ----
  // Navigation: next (restart on the closing step) and back.
  void Button1Click(TObject* Sender);
  void Button3Click(TObject* Sender);
  // Step 1.
  void dimenzije_peciChange(TObject* Sender);
  void RadioGroup1Click(TObject* Sender);
  void RadioGroup2Click(TObject* Sender);
  void RadioGroup6Click(TObject* Sender);
  void Button2Click(TObject* Sender);
  // Step 2: one handler per door.
  void CheckBox1Click(TObject* Sender);
  void CheckBox2Click(TObject* Sender);
  void CheckBox3Click(TObject* Sender);
  void CheckBox4Click(TObject* Sender);
  void CheckBox5Click(TObject* Sender);
  // Step 3: firebrick total and reset.
  void Button4Click(TObject* Sender);
  void Button5Click(TObject* Sender);
  // Step 4: chimney pipe kind and length, materials total and reset.
  void RadioGroup3Click(TObject* Sender);
  void RadioGroup4Click(TObject* Sender);
  void RadioGroup5Click(TObject* Sender);
  void Button6Click(TObject* Sender);
  void Button7Click(TObject* Sender);
  // The digit filter of the typed number fields, one handler per field.
  void Edit37KeyPress(TObject* Sender, char32_t& Key);
  void kol1KeyPress(TObject* Sender, char32_t& Key);
  void kol2KeyPress(TObject* Sender, char32_t& Key);
  void kol3KeyPress(TObject* Sender, char32_t& Key);
  void kol4KeyPress(TObject* Sender, char32_t& Key);
  void kol5KeyPress(TObject* Sender, char32_t& Key);
  void kol6KeyPress(TObject* Sender, char32_t& Key);
  void kol7KeyPress(TObject* Sender, char32_t& Key);
  void kol8KeyPress(TObject* Sender, char32_t& Key);
  void kol9KeyPress(TObject* Sender, char32_t& Key);
  void kol10KeyPress(TObject* Sender, char32_t& Key);
  void kol11KeyPress(TObject* Sender, char32_t& Key);
  void kol12KeyPress(TObject* Sender, char32_t& Key);
  void kol13KeyPress(TObject* Sender, char32_t& Key);
  void kol14KeyPress(TObject* Sender, char32_t& Key);
  void kol15KeyPress(TObject* Sender, char32_t& Key);
  void kol16KeyPress(TObject* Sender, char32_t& Key);
  void kol17KeyPress(TObject* Sender, char32_t& Key);
  void kol18KeyPress(TObject* Sender, char32_t& Key);
  void kol19KeyPress(TObject* Sender, char32_t& Key);
  void kol20KeyPress(TObject* Sender, char32_t& Key);
  void kol21KeyPress(TObject* Sender, char32_t& Key);
  void kol22KeyPress(TObject* Sender, char32_t& Key);
  void kol23KeyPress(TObject* Sender, char32_t& Key);
  void kol24KeyPress(TObject* Sender, char32_t& Key);
  void kol25KeyPress(TObject* Sender, char32_t& Key);
  void kol26KeyPress(TObject* Sender, char32_t& Key);
  void kol27KeyPress(TObject* Sender, char32_t& Key);
  void kol28KeyPress(TObject* Sender, char32_t& Key);
  void kol29KeyPress(TObject* Sender, char32_t& Key);
  void kol30KeyPress(TObject* Sender, char32_t& Key);
  void kol31KeyPress(TObject* Sender, char32_t& Key);
  void kol32KeyPress(TObject* Sender, char32_t& Key);
  void kol33KeyPress(TObject* Sender, char32_t& Key);
  void kol34KeyPress(TObject* Sender, char32_t& Key);
  void kol35KeyPress(TObject* Sender, char32_t& Key);
  void kol36KeyPress(TObject* Sender, char32_t& Key);
  void kol37KeyPress(TObject* Sender, char32_t& Key);
  void kol38KeyPress(TObject* Sender, char32_t& Key);
  void kol39KeyPress(TObject* Sender, char32_t& Key);
  void kol40KeyPress(TObject* Sender, char32_t& Key);
  void kol41KeyPress(TObject* Sender, char32_t& Key);
  void kol42KeyPress(TObject* Sender, char32_t& Key);
  void kol43KeyPress(TObject* Sender, char32_t& Key);
  void kol44KeyPress(TObject* Sender, char32_t& Key);
  void kol45KeyPress(TObject* Sender, char32_t& Key);
  void kol46KeyPress(TObject* Sender, char32_t& Key);
  void kol47KeyPress(TObject* Sender, char32_t& Key);
  void kol48KeyPress(TObject* Sender, char32_t& Key);
  void kol49KeyPress(TObject* Sender, char32_t& Key);
  void kol50KeyPress(TObject* Sender, char32_t& Key);
  void kol51KeyPress(TObject* Sender, char32_t& Key);
  void kol52KeyPress(TObject* Sender, char32_t& Key);
  // The print step on the closing page: the quote in the preview window.
  void stampajClick(TObject* Sender);

  // ---- the quote ----
  // Every component that a print can move back at its design place.
  void RestoreQuoteLayout();
  // Shows the chosen item rows with their texts; hides and closes up the rest.
  void FillItemRows();
  // Hides item row 1..58 and moves everything below it up one row pitch.
  void CloseUpItemRow(int row);

 protected:
  // Checks the quote layout once the resource has been read and takes its
  // design positions.
  void Loaded() override;

 private:
  // Catalogue row 1..52: its name, size, unit price and quantity edits.
  TEdit* ItemName(int row) const;
  TEdit* ItemSize(int row) const;
  TEdit* Cena(int row) const;
  TEdit* Kol(int row) const;
  // Names for assistive technology the boxes that no label beside them names.
  void NameUnlabelledBoxes();
  // The step shown: 0..4, the active page's place among the pages.
  int StepIndex() const;
  // Makes the tab of `page` the only one in the tab strip.
  void ShowOnlyTabOf(TTabSheet* page);

  void RecomputeTilesTotal();
  void ChooseTilePrice();
  void ResetStep1();
  void DoorClicked(TCheckBox* box, TEdit* price, TEdit* chosen);
  // Writes "0" into the empty quantity edits of rows first..last.
  void FillEmptyQuantities(int first, int last);
  // Sum of quantity x unit price over rows first..last, as a double.
  double CatalogueTotal(int first, int last) const;
  void ResetFirebrick();
  void ResetMaterials();
  void ComputeInstallation();
  void EnterClosingStep();
  void Restart();
  void FilterQuantityKey(TEdit* field, char32_t& key);
  // Quote: the totals of the 52 catalogue rows into their quote labels.
  void FillRowTotals();

  // The quote layout's rows, design positions and close-up sets.
  std::unique_ptr<TQuoteLayout> quote_;
  // Set while the print step runs, so that a click arriving while the quote
  // generates does not start a second print inside the first.
  bool printing_ = false;
};

// The main form, created at start-up.
extern TForm1* Form1;
