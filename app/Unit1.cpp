/*
 * Connects the stove quote form to its form resource and gives its numbered edit boxes common
 * behaviour. The class registration pairs each registered name with a member or handler, so the
 * resource reader can fill the control pointers and wire the events. Only after that does Loaded
 * run, because it builds the quote layout from those controls and takes accessible names from
 * their texts. Two parallel tables turn a catalogue row number into that row's quantity or price
 * box. Key presses in the typed number fields go through one shared filter, which may change the
 * key before the field takes it.
 */
#include "app/Unit1.h"

#include <cstddef>
#include <memory>
#include <string>
#include <utility>

#include "platform/core/Conversions.h"
#include "platform/gui/Dialogs.h"

// Null until the form has been created at start-up. The methods here work through their own object
// and not through this pointer, so they do not depend on when it is set.
TForm1* Form1 = nullptr;

// The # operator turns the member's identifier into the registered string: FIELD(kol1) becomes
// b.Field("kol1", &TForm1::kol1). Renaming a member therefore renames it for the resource reader
// too, and the form resource has to change with it.
#define FIELD(name) b.Field(#name, &TForm1::name)
// Works as FIELD does, for methods. The member pointer carries its own signature, so the same
// macro serves click handlers and key handlers.
#define HANDLER(name) b.Method(#name, &TForm1::name)

// The builder gets pointers to members, not controls, so registration needs no form object. A new
// control needs a line here as well as its declaration in the header, where its pointer starts as
// nullptr.
FOLIAN_IMPLEMENT_CLASS(TForm1, TForm, [](TClassBuilder<TForm1>& b) {
  FIELD(PageControl1); FIELD(TabSheet1); FIELD(TabSheet2); FIELD(TabSheet3); FIELD(TabSheet4);
  FIELD(TabSheet5); FIELD(Button1); FIELD(Button3); FIELD(Label52); FIELD(Label53); FIELD(Label54);
  FIELD(Label60); FIELD(XPManifest1); FIELD(dimenzije_peci); FIELD(Edit1); FIELD(RadioGroup1);
  FIELD(RadioGroup2); FIELD(Edit2); FIELD(Edit3); FIELD(Button2); FIELD(GroupBox2); FIELD(Edit37);
  FIELD(RadioGroup6); FIELD(Label36); FIELD(Label55); FIELD(Label37); FIELD(Label61);
  FIELD(Label1); FIELD(Label2); FIELD(Label6); FIELD(Label7); FIELD(Label3); FIELD(Label4);
  FIELD(Label5); FIELD(CheckBox1); FIELD(CheckBox2); FIELD(CheckBox3); FIELD(CheckBox4);
  FIELD(CheckBox5); FIELD(Edit4); FIELD(Edit5); FIELD(Edit6); FIELD(Edit7); FIELD(Edit8);
  FIELD(Edit9); FIELD(Edit10); FIELD(Edit11); FIELD(Edit12); FIELD(Edit13); FIELD(Edit14);
  FIELD(Label18); FIELD(Label19); FIELD(Label20); FIELD(Image1); FIELD(Label8); FIELD(Label13);
  FIELD(Image2); FIELD(Label9); FIELD(Label14); FIELD(Image3); FIELD(Label10); FIELD(Label15);
  FIELD(Image4); FIELD(Label11); FIELD(Label16); FIELD(Image5); FIELD(Label12); FIELD(Label17);
  FIELD(ScrollBox1); FIELD(Edit15); FIELD(Edit16); FIELD(cena1); FIELD(kol1); FIELD(Edit19);
  FIELD(Edit20); FIELD(cena2); FIELD(kol2); FIELD(Edit23); FIELD(Edit24); FIELD(cena3);
  FIELD(kol3); FIELD(Edit27); FIELD(Edit28); FIELD(cena4); FIELD(kol4); FIELD(Edit31);
  FIELD(Edit32); FIELD(cena5); FIELD(kol5); FIELD(Edit35); FIELD(Edit36); FIELD(cena6);
  FIELD(kol6); FIELD(Edit39); FIELD(Edit40); FIELD(cena7); FIELD(kol7); FIELD(Edit43);
  FIELD(Edit44); FIELD(cena8); FIELD(kol8); FIELD(Edit47); FIELD(Edit48); FIELD(Edit49);
  FIELD(Edit50); FIELD(Edit51); FIELD(Edit52); FIELD(Edit53); FIELD(Edit54); FIELD(Edit55);
  FIELD(Edit56); FIELD(Edit57); FIELD(Edit58); FIELD(Edit59); FIELD(Edit60); FIELD(Edit61);
  FIELD(Edit62); FIELD(Edit63); FIELD(Edit64); FIELD(Edit65); FIELD(Edit66); FIELD(Edit67);
  FIELD(Edit68); FIELD(Edit69); FIELD(Edit70); FIELD(Edit71); FIELD(Edit72); FIELD(Edit73);
  FIELD(Edit74); FIELD(Edit75); FIELD(Edit76); FIELD(Edit77); FIELD(Edit78); FIELD(Edit79);
  FIELD(Edit80); FIELD(Edit81); FIELD(Edit82); FIELD(Edit83); FIELD(Edit84); FIELD(cena9);
  FIELD(kol9); FIELD(Edit87); FIELD(cena10); FIELD(kol10); FIELD(Edit90); FIELD(cena11);
  FIELD(kol11); FIELD(Edit93); FIELD(cena12); FIELD(kol12); FIELD(Edit96); FIELD(cena13);
  FIELD(kol13); FIELD(Edit99); FIELD(cena14); FIELD(kol14); FIELD(Edit102); FIELD(cena15);
  FIELD(kol15); FIELD(Edit105); FIELD(cena16); FIELD(kol16); FIELD(Edit108); FIELD(cena17);
  FIELD(kol17); FIELD(Edit111); FIELD(cena18); FIELD(kol18); FIELD(Edit114); FIELD(cena19);
  FIELD(kol19); FIELD(Edit117); FIELD(cena20); FIELD(kol20); FIELD(Edit120); FIELD(cena21);
  FIELD(kol21); FIELD(Edit123); FIELD(cena22); FIELD(kol22); FIELD(Edit126); FIELD(cena23);
  FIELD(kol23); FIELD(Edit129); FIELD(cena24); FIELD(Edit131); FIELD(kol24); FIELD(cena25);
  FIELD(kol25); FIELD(Edit135); FIELD(cena26); FIELD(Edit137); FIELD(cena27); FIELD(kol26);
  FIELD(kol27); FIELD(Edit141); FIELD(cena28); FIELD(kol28); FIELD(Edit144); FIELD(cena29);
  FIELD(kol29); FIELD(Edit147); FIELD(cena30); FIELD(kol30); FIELD(Edit150); FIELD(cena31);
  FIELD(kol31); FIELD(Edit153); FIELD(cena32); FIELD(kol32); FIELD(Edit156); FIELD(cena33);
  FIELD(kol33); FIELD(Edit159); FIELD(cena34); FIELD(kol34); FIELD(Edit162); FIELD(cena35);
  FIELD(kol35); FIELD(Edit165); FIELD(cena36); FIELD(kol36); FIELD(Edit168); FIELD(cena37);
  FIELD(kol37); FIELD(Edit171); FIELD(cena38); FIELD(kol38); FIELD(Edit174); FIELD(cena39);
  FIELD(kol39); FIELD(Edit177); FIELD(cena40); FIELD(kol40); FIELD(Edit180); FIELD(cena41);
  FIELD(kol41); FIELD(Edit183); FIELD(cena42); FIELD(kol42); FIELD(Edit186); FIELD(cena43);
  FIELD(kol43); FIELD(Edit189); FIELD(cena44); FIELD(kol44); FIELD(Edit192); FIELD(cena45);
  FIELD(kol45); FIELD(Button4); FIELD(cena); FIELD(Button5); FIELD(Label25); FIELD(Label21);
  FIELD(Label22); FIELD(Label23); FIELD(Label24); FIELD(Label26); FIELD(Label27); FIELD(Label49);
  FIELD(Label50); FIELD(Label51); FIELD(RadioGroup3); FIELD(RadioGroup4); FIELD(RadioGroup5);
  FIELD(cenaDC); FIELD(GroupBox1); FIELD(Edit17); FIELD(Edit18); FIELD(Edit21); FIELD(Edit22);
  FIELD(Edit25); FIELD(Edit26); FIELD(Edit29); FIELD(Edit30); FIELD(Edit33); FIELD(Edit34);
  FIELD(cena46); FIELD(cena47); FIELD(cena48); FIELD(cena49); FIELD(cena50); FIELD(kol46);
  FIELD(kol47); FIELD(kol48); FIELD(kol49); FIELD(kol50); FIELD(Edit91); FIELD(Edit92);
  FIELD(cena51); FIELD(kol51); FIELD(Button6); FIELD(cena_2); FIELD(Button7); FIELD(Edit86);
  FIELD(Edit88); FIELD(cena52); FIELD(kol52); FIELD(Label29); FIELD(Label30); FIELD(Label31);
  FIELD(Label32); FIELD(Label33); FIELD(Label34); FIELD(Label28); FIELD(Label35); FIELD(dimenzija);
  FIELD(Edit38); FIELD(kaljevi); FIELD(Edit41); FIELD(vrata); FIELD(Edit42); FIELD(samot);
  FIELD(Edit45); FIELD(dimne_cevi); FIELD(Edit46); FIELD(materijal); FIELD(Edit85); FIELD(montaza);
  FIELD(Edit100); FIELD(Edit89); FIELD(Edit94); FIELD(stampaj); FIELD(Label44); FIELD(Label45);
  FIELD(Label38); FIELD(Label39); FIELD(Label40); FIELD(Label41); FIELD(Label42); FIELD(Label43);
  FIELD(Label46); FIELD(Label47); FIELD(Label48); FIELD(Label56); FIELD(Label57); FIELD(Label58);
  FIELD(Label62); FIELD(Label59);
  // The report's components are members of this same form and are read from the same resource, so
  // they are registered just like the visible controls.
  FIELD(ppReport1); FIELD(ppParameterList1); FIELD(ppDetailBand1); FIELD(ppFooterBand1);
  FIELD(ppImage1); FIELD(ppMemo1); FIELD(ppSystemVariable1); FIELD(ppLine1); FIELD(ppLine2);
  FIELD(ppLine3); FIELD(ppLine4);
  // The report labels live in one array, so the index is passed along with the member: n = 7 binds
  // the name "ppLabel7" to ppLabel[7]. Counting starts at 1 and includes kQuoteLabels, which is
  // why the array has one element more than there are labels.
  for (int n = 1; n <= TForm1::kQuoteLabels; ++n)
    b.Field("ppLabel" + std::to_string(n), &TForm1::ppLabel, static_cast<std::size_t>(n));

  // These strings must match the handler names in the form resource exactly, since the events are
  // wired by name.
  HANDLER(stampajClick);
  HANDLER(Button1Click);
  HANDLER(Button3Click);
  HANDLER(dimenzije_peciChange);
  HANDLER(RadioGroup1Click);
  HANDLER(RadioGroup2Click);
  HANDLER(RadioGroup6Click);
  HANDLER(Button2Click);
  HANDLER(CheckBox1Click);
  HANDLER(CheckBox2Click);
  HANDLER(CheckBox3Click);
  HANDLER(CheckBox4Click);
  HANDLER(CheckBox5Click);
  HANDLER(Button4Click);
  HANDLER(Button5Click);
  HANDLER(RadioGroup3Click);
  HANDLER(RadioGroup4Click);
  HANDLER(RadioGroup5Click);
  HANDLER(Button6Click);
  HANDLER(Button7Click);
  // Key handlers take the character by reference. That is how a replacement made by
  // FilterQuantityKey gets back to the control that raised the event.
  HANDLER(Edit37KeyPress);
  HANDLER(kol1KeyPress);
  HANDLER(kol2KeyPress);
  HANDLER(kol3KeyPress);
  HANDLER(kol4KeyPress);
  HANDLER(kol5KeyPress);
  HANDLER(kol6KeyPress);
  HANDLER(kol7KeyPress);
  HANDLER(kol8KeyPress);
  HANDLER(kol9KeyPress);
  HANDLER(kol10KeyPress);
  HANDLER(kol11KeyPress);
  HANDLER(kol12KeyPress);
  HANDLER(kol13KeyPress);
  HANDLER(kol14KeyPress);
  HANDLER(kol15KeyPress);
  HANDLER(kol16KeyPress);
  HANDLER(kol17KeyPress);
  HANDLER(kol18KeyPress);
  HANDLER(kol19KeyPress);
  HANDLER(kol20KeyPress);
  HANDLER(kol21KeyPress);
  HANDLER(kol22KeyPress);
  HANDLER(kol23KeyPress);
  HANDLER(kol24KeyPress);
  HANDLER(kol25KeyPress);
  HANDLER(kol26KeyPress);
  HANDLER(kol27KeyPress);
  HANDLER(kol28KeyPress);
  HANDLER(kol29KeyPress);
  HANDLER(kol30KeyPress);
  HANDLER(kol31KeyPress);
  HANDLER(kol32KeyPress);
  HANDLER(kol33KeyPress);
  HANDLER(kol34KeyPress);
  HANDLER(kol35KeyPress);
  HANDLER(kol36KeyPress);
  HANDLER(kol37KeyPress);
  HANDLER(kol38KeyPress);
  HANDLER(kol39KeyPress);
  HANDLER(kol40KeyPress);
  HANDLER(kol41KeyPress);
  HANDLER(kol42KeyPress);
  HANDLER(kol43KeyPress);
  HANDLER(kol44KeyPress);
  HANDLER(kol45KeyPress);
  HANDLER(kol46KeyPress);
  HANDLER(kol47KeyPress);
  HANDLER(kol48KeyPress);
  HANDLER(kol49KeyPress);
  HANDLER(kol50KeyPress);
  HANDLER(kol51KeyPress);
  HANDLER(kol52KeyPress);
})

#undef FIELD
#undef HANDLER

Extended ParseNumberText(const std::string& text) { return StrToFloat(text); }

// Counterpart of ParseNumberText, but only to 15 significant digits: 2.5 survives the trip through
// an edit box unchanged, while one third comes back as 0.333333333333333. A value kept as text
// between steps is thus the rounded one.
std::string FormatNumberText(Extended value) { return FloatToStr(value); }

// ---- catalogue rows ----------------------------------------------------------------------

namespace {

// Rows are numbered from 1 to 52 and the tables below are indexed from 0 to 51. If this count
// grows without new entries in both tables, the code still compiles, and the unfilled places hold
// null member pointers.
constexpr int kCatalogueRows = 52;

// Position is what links an entry to its row: index 0 is row 1 and index 51 is row 52. Being
// pointers to members, the entries stay valid whatever controls the resource later puts in the
// form.
TEdit* TForm1::* const kKol[kCatalogueRows] = {
    &TForm1::kol1, &TForm1::kol2, &TForm1::kol3, &TForm1::kol4, &TForm1::kol5, &TForm1::kol6,
    &TForm1::kol7, &TForm1::kol8, &TForm1::kol9, &TForm1::kol10, &TForm1::kol11, &TForm1::kol12,
    &TForm1::kol13, &TForm1::kol14, &TForm1::kol15, &TForm1::kol16, &TForm1::kol17,
    &TForm1::kol18, &TForm1::kol19, &TForm1::kol20, &TForm1::kol21, &TForm1::kol22,
    &TForm1::kol23, &TForm1::kol24, &TForm1::kol25, &TForm1::kol26, &TForm1::kol27,
    &TForm1::kol28, &TForm1::kol29, &TForm1::kol30, &TForm1::kol31, &TForm1::kol32,
    &TForm1::kol33, &TForm1::kol34, &TForm1::kol35, &TForm1::kol36, &TForm1::kol37,
    &TForm1::kol38, &TForm1::kol39, &TForm1::kol40, &TForm1::kol41, &TForm1::kol42,
    &TForm1::kol43, &TForm1::kol44, &TForm1::kol45, &TForm1::kol46, &TForm1::kol47,
    &TForm1::kol48, &TForm1::kol49, &TForm1::kol50, &TForm1::kol51, &TForm1::kol52
};

// Must keep the same order as kKol, because a row's quantity and price are matched by row number
// alone. cena, cenaDC and cena_2 are not catalogue rows and so do not belong here.
TEdit* TForm1::* const kCena[kCatalogueRows] = {
    &TForm1::cena1, &TForm1::cena2, &TForm1::cena3, &TForm1::cena4, &TForm1::cena5,
    &TForm1::cena6, &TForm1::cena7, &TForm1::cena8, &TForm1::cena9, &TForm1::cena10,
    &TForm1::cena11, &TForm1::cena12, &TForm1::cena13, &TForm1::cena14, &TForm1::cena15,
    &TForm1::cena16, &TForm1::cena17, &TForm1::cena18, &TForm1::cena19, &TForm1::cena20,
    &TForm1::cena21, &TForm1::cena22, &TForm1::cena23, &TForm1::cena24, &TForm1::cena25,
    &TForm1::cena26, &TForm1::cena27, &TForm1::cena28, &TForm1::cena29, &TForm1::cena30,
    &TForm1::cena31, &TForm1::cena32, &TForm1::cena33, &TForm1::cena34, &TForm1::cena35,
    &TForm1::cena36, &TForm1::cena37, &TForm1::cena38, &TForm1::cena39, &TForm1::cena40,
    &TForm1::cena41, &TForm1::cena42, &TForm1::cena43, &TForm1::cena44, &TForm1::cena45,
    &TForm1::cena46, &TForm1::cena47, &TForm1::cena48, &TForm1::cena49, &TForm1::cena50,
    &TForm1::cena51, &TForm1::cena52
};

}  // namespace

// Runs once the resource has been read. The same work in the constructor would find every control
// pointer still null.
void TForm1::Loaded() {
  TForm::Loaded();
  // Has to happen before a print moves any component, as the positions found now count as the
  // design positions. The form owns the layout object and frees it with itself.
  quote_ = std::make_unique<TQuoteLayout>(*this);
  NameUnlabelledBoxes();
}

// The labels beside the value boxes name them (FocusControl). The rest are
// named as a table's cells are read: a catalogue row's name, size and price
// by their column's heading, its quantity by the row's name; a summary
// line's caption by the heading over the list, its amount by the caption;
// the size box by the prompt it shows at the start.
void TForm1::NameUnlabelledBoxes() {
  // Taken once, at load, while the box still shows its prompt. Run after the user has picked a
  // size, this would make the chosen size the name.
  dimenzije_peci->SetAccessibleName(dimenzije_peci->GetText());
  for (int row = 1; row <= kCatalogueRows; ++row) {
    // Rows 1 to 45 stand under the headings Label21 to Label23, rows 46 to 52 under Label29 to
    // Label31. Row 45 thus takes its name heading from Label21 and row 46 from Label29. The limit
    // has to move if rows are added to the first list.
    const bool firebrick = row <= 45;
    ItemName(row)->SetAccessibleName((firebrick ? Label21 : Label29)->GetCaption());
    ItemSize(row)->SetAccessibleName((firebrick ? Label22 : Label30)->GetCaption());
    Cena(row)->SetAccessibleName((firebrick ? Label23 : Label31)->GetCaption());
    // Uses the text of the name box, not its accessible name, which is only the column heading and
    // would be the same for every quantity in the list.
    Kol(row)->SetAccessibleName(ItemName(row)->GetText());
  }
  // Each pair holds a line's caption box and its amount box. The captions are edit boxes too, so
  // both halves need a name, and a wrong pairing would announce an amount under another line's
  // caption.
  const std::pair<TEdit*, TEdit*> summary[] = {{Edit38, kaljevi}, {Edit41, vrata},      {Edit42, samot},
                                               {Edit45, dimne_cevi}, {Edit46, materijal}, {Edit85, montaza}};
  for (const auto& [caption, amount] : summary) {
    caption->SetAccessibleName(Label45->GetCaption());
    amount->SetAccessibleName(caption->GetText());
  }
}

// The row must be 1 to 52: Kol(1) reads kKol[0] and Kol(52) reads kKol[51], while 0 would index in
// front of the table. The subscript binds tighter than ->*, so the member pointer is fetched first
// and then applied to this form. Although the method is const, the caller may change the box it
// gets.
TEdit* TForm1::Kol(int row) const { return this->*kKol[row - 1]; }

// Same range and same shift by one as Kol, so one row number gives the quantity and the price that
// belong together.
TEdit* TForm1::Cena(int row) const { return this->*kCena[row - 1]; }

// ---- the digit filter ------------------------------------------------------------------------

// Digits and backspace pass. Any other character selects the field's whole
// text and is replaced by "0", which the field then takes as typed, so a
// wrong key leaves "0"; the beep tells the user.
void TForm1::FilterQuantityKey(TEdit* field, char32_t& key) {
  // The value 8 is backspace. Signs and decimal separators count as wrong keys, so typing yields
  // whole numbers from zero up. Backspace can still leave the field empty, which is the case
  // FillEmptyQuantities deals with before the totals.
  if (key == 8 || (key >= '0' && key <= '9')) return;
  // Must come before the new character is inserted, so that it overwrites the selection. With "12"
  // in the field and the caret at its end, a typed x gives "0"; without the selection it would
  // give "120".
  field->SelectAll();
  key = '0';
  MessageBeep(MB_OK);
}

// Each handler names its own field and ignores the sender. Wired to a different box, it would
// change that box's key but select the text of this one.
void TForm1::Edit37KeyPress(TObject*, char32_t& Key) { FilterQuantityKey(Edit37, Key); }
// A new catalogue row needs a handler like these, its declaration, its HANDLER line and its
// entries in kKol and kCena.
void TForm1::kol1KeyPress(TObject*, char32_t& Key) { FilterQuantityKey(kol1, Key); }
void TForm1::kol2KeyPress(TObject*, char32_t& Key) { FilterQuantityKey(kol2, Key); }
void TForm1::kol3KeyPress(TObject*, char32_t& Key) { FilterQuantityKey(kol3, Key); }
void TForm1::kol4KeyPress(TObject*, char32_t& Key) { FilterQuantityKey(kol4, Key); }
void TForm1::kol5KeyPress(TObject*, char32_t& Key) { FilterQuantityKey(kol5, Key); }
void TForm1::kol6KeyPress(TObject*, char32_t& Key) { FilterQuantityKey(kol6, Key); }
void TForm1::kol7KeyPress(TObject*, char32_t& Key) { FilterQuantityKey(kol7, Key); }
void TForm1::kol8KeyPress(TObject*, char32_t& Key) { FilterQuantityKey(kol8, Key); }
void TForm1::kol9KeyPress(TObject*, char32_t& Key) { FilterQuantityKey(kol9, Key); }
void TForm1::kol10KeyPress(TObject*, char32_t& Key) { FilterQuantityKey(kol10, Key); }
void TForm1::kol11KeyPress(TObject*, char32_t& Key) { FilterQuantityKey(kol11, Key); }
void TForm1::kol12KeyPress(TObject*, char32_t& Key) { FilterQuantityKey(kol12, Key); }
void TForm1::kol13KeyPress(TObject*, char32_t& Key) { FilterQuantityKey(kol13, Key); }
void TForm1::kol14KeyPress(TObject*, char32_t& Key) { FilterQuantityKey(kol14, Key); }
void TForm1::kol15KeyPress(TObject*, char32_t& Key) { FilterQuantityKey(kol15, Key); }
void TForm1::kol16KeyPress(TObject*, char32_t& Key) { FilterQuantityKey(kol16, Key); }
void TForm1::kol17KeyPress(TObject*, char32_t& Key) { FilterQuantityKey(kol17, Key); }
void TForm1::kol18KeyPress(TObject*, char32_t& Key) { FilterQuantityKey(kol18, Key); }
void TForm1::kol19KeyPress(TObject*, char32_t& Key) { FilterQuantityKey(kol19, Key); }
void TForm1::kol20KeyPress(TObject*, char32_t& Key) { FilterQuantityKey(kol20, Key); }
void TForm1::kol21KeyPress(TObject*, char32_t& Key) { FilterQuantityKey(kol21, Key); }
void TForm1::kol22KeyPress(TObject*, char32_t& Key) { FilterQuantityKey(kol22, Key); }
void TForm1::kol23KeyPress(TObject*, char32_t& Key) { FilterQuantityKey(kol23, Key); }
void TForm1::kol24KeyPress(TObject*, char32_t& Key) { FilterQuantityKey(kol24, Key); }
void TForm1::kol25KeyPress(TObject*, char32_t& Key) { FilterQuantityKey(kol25, Key); }
void TForm1::kol26KeyPress(TObject*, char32_t& Key) { FilterQuantityKey(kol26, Key); }
void TForm1::kol27KeyPress(TObject*, char32_t& Key) { FilterQuantityKey(kol27, Key); }
void TForm1::kol28KeyPress(TObject*, char32_t& Key) { FilterQuantityKey(kol28, Key); }
void TForm1::kol29KeyPress(TObject*, char32_t& Key) { FilterQuantityKey(kol29, Key); }
void TForm1::kol30KeyPress(TObject*, char32_t& Key) { FilterQuantityKey(kol30, Key); }
void TForm1::kol31KeyPress(TObject*, char32_t& Key) { FilterQuantityKey(kol31, Key); }
void TForm1::kol32KeyPress(TObject*, char32_t& Key) { FilterQuantityKey(kol32, Key); }
void TForm1::kol33KeyPress(TObject*, char32_t& Key) { FilterQuantityKey(kol33, Key); }
void TForm1::kol34KeyPress(TObject*, char32_t& Key) { FilterQuantityKey(kol34, Key); }
void TForm1::kol35KeyPress(TObject*, char32_t& Key) { FilterQuantityKey(kol35, Key); }
void TForm1::kol36KeyPress(TObject*, char32_t& Key) { FilterQuantityKey(kol36, Key); }
void TForm1::kol37KeyPress(TObject*, char32_t& Key) { FilterQuantityKey(kol37, Key); }
void TForm1::kol38KeyPress(TObject*, char32_t& Key) { FilterQuantityKey(kol38, Key); }
void TForm1::kol39KeyPress(TObject*, char32_t& Key) { FilterQuantityKey(kol39, Key); }
void TForm1::kol40KeyPress(TObject*, char32_t& Key) { FilterQuantityKey(kol40, Key); }
void TForm1::kol41KeyPress(TObject*, char32_t& Key) { FilterQuantityKey(kol41, Key); }
void TForm1::kol42KeyPress(TObject*, char32_t& Key) { FilterQuantityKey(kol42, Key); }
void TForm1::kol43KeyPress(TObject*, char32_t& Key) { FilterQuantityKey(kol43, Key); }
void TForm1::kol44KeyPress(TObject*, char32_t& Key) { FilterQuantityKey(kol44, Key); }
void TForm1::kol45KeyPress(TObject*, char32_t& Key) { FilterQuantityKey(kol45, Key); }
// From row 46 on the boxes belong to the other materials. Their quantities follow the same rule as
// the firebrick rows, so here too only whole numbers can be typed.
void TForm1::kol46KeyPress(TObject*, char32_t& Key) { FilterQuantityKey(kol46, Key); }
void TForm1::kol47KeyPress(TObject*, char32_t& Key) { FilterQuantityKey(kol47, Key); }
void TForm1::kol48KeyPress(TObject*, char32_t& Key) { FilterQuantityKey(kol48, Key); }
void TForm1::kol49KeyPress(TObject*, char32_t& Key) { FilterQuantityKey(kol49, Key); }
void TForm1::kol50KeyPress(TObject*, char32_t& Key) { FilterQuantityKey(kol50, Key); }
void TForm1::kol51KeyPress(TObject*, char32_t& Key) { FilterQuantityKey(kol51, Key); }
void TForm1::kol52KeyPress(TObject*, char32_t& Key) { FilterQuantityKey(kol52, Key); }
