// Printer list, printer information and paper tables: the paper names and
// sizes by code, the "Screen" pseudo printer, the list built from the
// spooler, the look-ups by name, device and description, and the paper and
// bin lists made from what the spooler reports.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/printing/Spooler.h"
#include "report/output/printers/ppPrinterList.h"
#include "tests/report/model/ModelTestSupport.h"

namespace {

using Lines = std::vector<std::string>;

// Copies the list into a plain vector, so one EXPECT_EQ checks content, order and length together
// and prints both sides when they differ. An empty list gives an empty vector.
Lines LinesOf(const TStrings* aList) {
  Lines lines;
  for (Integer i = 0; i < aList->GetCount(); ++i) lines.push_back(aList->Get(i));
  return lines;
}

// The list's own entry of a name (GetPrinterInfo resolves "Default").
TppPrinterInfo* EntryOf(const TppPrinterList& aList, const std::string& aName) {
  // The printer names carry their information as the object beside each string, so the index of
  // the name finds it. The cast is unchecked and holds only while each object in that list is a
  // TppPrinterInfo. A name that is not listed gives null, with no fall-back to the default printer
  // as in GetPrinterInfo.
  const Integer index = aList.GetPrinterNames()->IndexOf(aName);
  return index < 0 ? nullptr : static_cast<TppPrinterInfo*>(aList.GetPrinterNames()->GetObject(index));
}

// Clears first, so the given lines replace whatever the list already holds and an empty aLines
// leaves it empty.
void SetLines(TStrings* aList, const Lines& aLines) {
  aList->Clear();
  for (const std::string& line : aLines) aList->Add(line);
}

// A spooler that answers from fixed lists and counts the capability queries.
class TFakeSpooler : public TSpooler {
 public:
  std::vector<TSpoolerPrinter> Printers() override { return printers; }
  std::string DefaultPrinter() override { return defaultPrinter; }
  bool Capabilities(const std::string& aPrinter, TSpoolerCapabilities& aCaps) override {
    // Counted before the look-up, so a query for a printer without an entry in caps counts as
    // well. UnanswerablePrintersStillOfferCustomAndDefault expects 1 for exactly such a failed
    // query.
    ++(*queries);
    const auto found = caps.find(aPrinter);
    // A printer without an entry in caps is one the spooler cannot answer for: false, with aCaps
    // left as the caller passed it.
    if (found == caps.end()) return false;
    aCaps = found->second;
    return true;
  }

  std::vector<TSpoolerPrinter> printers;
  std::string defaultPrinter;
  std::map<std::string, TSpoolerCapabilities> caps;
  // Held through a shared pointer because the spooler is moved to the heap and then handed over in
  // Install; the test keeps its own share and can read the count without reaching the spooler.
  // Copies of one fake count into the same integer.
  std::shared_ptr<int> queries = std::make_shared<int>(0);
};

// Each test installs its own fake spooler (a 96 dpi screen from the base) and
// puts the real one back afterwards.
class PrinterListTest : public ResolutionTest {
 protected:
  void TearDown() override {
    // The spooler goes back before the base takes down its own set-up, the reverse of the order in
    // which the two were put in place.
    SetSpooler(nullptr);
    ResolutionTest::TearDown();
  }
  // Installs the spooler; answers its query counter.
  std::shared_ptr<int> Install(TFakeSpooler aSpooler) {
    auto spooler = std::make_unique<TFakeSpooler>(std::move(aSpooler));
    // The counter has to be taken before the next line, since the unique pointer is empty once
    // SetSpooler has it.
    auto queries = spooler->queries;
    SetSpooler(std::move(spooler));
    return queries;
  }
  // Two printers: a local one with a port and a shared one without.
  static TFakeSpooler TwoPrinters() {
    TFakeSpooler spooler;
    // The entries differ where the tests need it. "PDF" has a port and so a description, "Office"
    // has an empty port and none, and the name "Room on floor 2" itself contains " on ", the text
    // that also separates device and port in a description.
    spooler.printers = {{"PDF", "PDF", "cups-pdf:/", true},
                        {"Office", "Office", "", false},
                        {"Room on floor 2", "Room on floor 2", "lpd://host/q", true}};
    // The default is neither the first nor the last printer, so a look-up that falls back to the
    // default cannot be mistaken for one that takes an end of the list.
    spooler.defaultPrinter = "Office";
    return spooler;
  }
};

// ---- paper tables -------------------------------------------------------------------------------

TEST(PaperTables, NamesAreExactByteForByte) {
  // The spellings, the double blanks and the blank that opens code 29 are compared as they stand.
  // Codes 48 and 49 are gaps inside the table, and 69, 117, 119, 255 and 257 sit right beside its
  // ends and its two single entries 118 and 256, so a range check that is off by one shows up
  // here.
  const std::map<Integer, std::string> expected = {
      {1, "Letter 8 1/2 x 11 in"},
      {2, "Letter 8 1/2 x 11 in"},
      {3, "Tabloid 11 x 17 in"},
      {4, "Ledger 17 x 11 in"},
      {5, "Legal 8 1/2 x 14 in"},
      {6, "Statement 5 1/2 x 8 12 in"},
      {7, "Executive 7 14 x 10 1/2 in"},
      {8, "A3 297 x 420 mm"},
      {9, "A4 210 x 297 mm"},
      {10, "A4 Small 210 x 297 mm"},
      {11, "A5 148 x 210 mm"},
      {12, "B4 (JIS) 250 x 354"},
      {13, "B5 (JIS) 182 x 257 mm"},
      {14, "Folio 8 1/2 x 13 in"},
      {15, "Quarto 215 x 275 mm"},
      {16, "10 x 14 in"},
      {17, "11 x 17 in"},
      {18, "Note 8 1/2 x 11 in"},
      {19, "Envelope #9 3 7/8 x 8 7/8"},
      {20, "Envelope #10 4 18 x 9 1/2"},
      {21, "Envelope #11 4 12 x 10 3/8"},
      {22, "Envelope #12 4 276 x 11"},
      {23, "Envelope #14 5 x 11 1/2"},
      {24, "C size sheet"},
      {25, "D size sheet"},
      {26, "E size sheet"},
      {27, "Envelope DL 110 x 220mm"},
      {28, "Envelope C5 162 x 229 mm"},
      {29, " Envelope C3  324 x 458 mm"},
      {30, "Envelope C4  229 x 324 mm"},
      {31, "Envelope C6  114 x 162 mm"},
      {32, "Envelope C65 114 x 229 mm"},
      {33, "Envelope B4  250 x 353 mm"},
      {34, "Envelope B5  176 x 250 mm"},
      {35, "Envelope B6  176 x 125 mm"},
      {36, "Envelope 110 x 230 mm"},
      {37, "Envelope Monarch 3.875 x 7.5 in"},
      {38, "6 34 Envelope 3 5/8 x 6 1/2 in"},
      {39, "US Std Fanfold 14 7/8 x 11 in"},
      {40, "German Std Fanfold 8 1/2 x 12 in"},
      {41, "German Legal Fanfold 8 1/2 x 13 in"},
      {42, "B4 (ISO) 250 x 353 mm"},
      {43, "Japanese Postcard 100 x 148 mm"},
      {44, "9 x 11 in"},
      {45, "10 x 11 in"},
      {46, "15 x 11 in"},
      {47, "Envelope Invite 220 x 220 mm"},
      {48, "Unknown"},
      {49, "Unknown"},
      {50, "Letter Extra 9 \\275 x 12 in"},
      {51, "Legal Extra 9 \\275 x 15 in"},
      {52, "Tabloid Extra 11.69 x 18 in"},
      {53, "A4 Extra 9.27 x 12.69 in"},
      {54, "Letter Transverse 8 \\275 x 11 in"},
      {55, "A4 Transverse 210 x 297 mm"},
      {56, "Letter Extra Transverse 9\\275 x 12 in"},
      {57, "SuperASuperAA4 227 x 356 mm"},
      {58, "SuperBSuperBA3 305 x 487 mm"},
      {59, "Letter Plus 8.5 x 12.69 in"},
      {60, "A4 Plus 210 x 330 mm"},
      {61, "A5 Transverse 148 x 210 mm"},
      {62, "B5 (JIS) Transverse 182 x 257 mm"},
      {63, "A3 Extra 322 x 445 mm"},
      {64, "A5 Extra 174 x 235 mm"},
      {65, "B5 (ISO) Extra 201 x 276 mm"},
      {66, "A2 420 x 594 mm"},
      {67, "A3 Transverse 297 x 420 mm"},
      {68, "A3 Extra Transverse 322 x 445 mm"},
      {118, "DMPAPER_A3_EXTRA_TRANSVERSE"},
      {256, "Custom"},
      {-1, "Unknown"},
      {0, "Unknown"},
      {69, "Unknown"},
      {117, "Unknown"},
      {119, "Unknown"},
      {255, "Unknown"},
      {257, "Unknown"},
  };
  for (const auto& [code, name] : expected) EXPECT_EQ(ppPaperNameOf(code), name) << "code " << code;
  // A literal backslash (0x5C) and the three digits, not the character 0xBD.
  const std::string letterExtra = ppPaperNameOf(50);
  // "Letter Extra 9 " is 15 characters long, so the backslash is at index 15. The literal is split
  // in two because a hex escape takes every hex digit that follows, and "\x5C275" would be read as
  // one oversized character.
  EXPECT_EQ(letterExtra.substr(15, 4), std::string("\x5C" "275"));
}

// Sizes in tenths of a millimetre as documented for the paper codes (the
// DMPAPER paper-code list of the printer API's device-mode documentation; C,
// D and E sheets as 17 x 22, 22 x 34 and 34 x 44 in from the same vendor's
// paper-kind documentation). Millimetre sizes are exact; inch sizes went
// through whole pixels of a 96 dpi screen: 8.5 in -> 816 px -> 215900 um ->
// 2159, 11 in -> 1056 px -> 279401 um -> 2794, 11.69 in -> 1122 px -> 2968,
// 9.27 in -> 890 px -> 2354, 12.69 in -> 1218 px -> 3222.
TEST_F(PrinterListTest, SizesOfEveryCode) {
  // Needs the fixture, as the inch sizes depend on its 96 dpi screen. The last step cuts and does
  // not round: 7 1/4 in is 696 px, 184150 um and then 1841. Code 35 is wider than it is high,
  // which the matching of spooler papers has to allow for. Code 118 has a name but no size, and
  // 256 is 0 x 0 because a custom paper has no size of its own.
  const std::map<Integer, std::pair<Integer, Integer>> expected = {
      {1, {2159, 2794}},  {2, {2159, 2794}},  {3, {2794, 4318}},  {4, {4318, 2794}},
      {5, {2159, 3556}},  {6, {1397, 2159}},  {7, {1841, 2667}},  {8, {2970, 4200}},
      {9, {2100, 2970}},  {10, {2100, 2970}}, {11, {1480, 2100}}, {12, {2500, 3540}},
      {13, {1820, 2570}}, {14, {2159, 3302}}, {15, {2150, 2750}}, {16, {2540, 3556}},
      {17, {2794, 4318}}, {18, {2159, 2794}}, {19, {984, 2254}},  {20, {1047, 2413}},
      {21, {1143, 2635}}, {22, {1206, 2794}}, {23, {1270, 2921}}, {24, {4318, 5588}},
      {25, {5588, 8636}}, {26, {8636, 11176}}, {27, {1100, 2200}}, {28, {1620, 2290}},
      {29, {3240, 4580}}, {30, {2290, 3240}}, {31, {1140, 1620}}, {32, {1140, 2290}},
      {33, {2500, 3530}}, {34, {1760, 2500}}, {35, {1760, 1250}}, {36, {1100, 2300}},
      {37, {984, 1905}},  {38, {920, 1651}},  {39, {3778, 2794}}, {40, {2159, 3048}},
      {41, {2159, 3302}}, {42, {2500, 3530}}, {43, {1000, 1480}}, {44, {2286, 2794}},
      {45, {2540, 2794}}, {46, {3810, 2794}}, {47, {2200, 2200}}, {48, {0, 0}},
      {49, {0, 0}},       {50, {2413, 3048}}, {51, {2413, 3810}}, {52, {2968, 4572}},
      {53, {2354, 3222}}, {54, {2159, 2794}}, {55, {2100, 2970}}, {56, {2413, 3048}},
      {57, {2270, 3560}}, {58, {3050, 4870}}, {59, {2159, 3222}}, {60, {2100, 3300}},
      {61, {1480, 2100}}, {62, {1820, 2570}}, {63, {3220, 4450}}, {64, {1740, 2350}},
      {65, {2010, 2760}}, {66, {4200, 5940}}, {67, {2970, 4200}}, {68, {3220, 4450}},
      {-1, {0, 0}},       {0, {0, 0}},        {69, {0, 0}},       {118, {0, 0}},
      {256, {0, 0}},
  };
  for (const auto& [code, size] : expected) {
    // Starting at -1 proves that ppPaperSizeOf writes both values even for a code it does not
    // know; outputs left untouched would not equal the expected 0 x 0.
    Integer width = -1;
    Integer height = -1;
    ppPaperSizeOf(code, width, height);
    EXPECT_EQ(std::make_pair(width, height), size) << "code " << code;
  }
}

// Sizes are in tenths of a millimetre and lose their last digit in the text: 2159 gives 215 where
// rounding would give 216, and 9 gives 0.
TEST(PaperTables, SizeTextCutsToWholeMillimetres) {
  const struct {
    Integer width, height;
    const char* text;
  } cases[] = {
      {2100, 2970, "210 x 297 mm"},
      {2159, 2794, "215 x 279 mm"},
      {9, 19, "0 x 1 mm"},
  };
  for (const auto& c : cases) EXPECT_EQ(ppPaperSizeText(c.width, c.height), c.text);
}

// ---- the "Screen" pseudo printer ----------------------------------------------------------------

TEST_F(PrinterListTest, ScreenOffersItsFixedPapersWithCustomFirst) {
  Install(TFakeSpooler{});
  TppScreenPrinterInfo screen;
  EXPECT_EQ(screen.GetPrinterName(), "Screen");
  EXPECT_TRUE(screen.GetLocal());
  EXPECT_EQ(screen.GetDevice(), std::optional<std::string>("Screen"));
  EXPECT_FALSE(screen.GetDriver().has_value());
  EXPECT_FALSE(screen.GetPort().has_value());
  // A description is made of device and port, so without a port it stays empty although the device
  // is known.
  EXPECT_EQ(screen.GetDescription(), "");

  TppPrinterCapabilities* caps = screen.GetCapabilities();
  // The four paper lists run in parallel, and one index describes one paper in all of them: index
  // 0 is Custom with code 256 and 0 x 0, index 8 is code 19 with 984 x 2254. Custom stands first
  // here, while the lists made from a spooler's answer end with it, so code must not rely on one
  // fixed place for it.
  EXPECT_EQ(LinesOf(caps->GetPaperCodes()),
            (Lines{"256", "1", "5", "8", "9", "17", "39", "40", "19", "20", "21", "22", "23"}));
  EXPECT_EQ(LinesOf(caps->GetPaperNames()),
            (Lines{"Custom", "Letter 8 1/2 x 11 in", "Legal 8 1/2 x 14 in", "A3 297 x 420 mm",
                   "A4 210 x 297 mm", "11 x 17 in", "US Std Fanfold 14 7/8 x 11 in",
                   "German Std Fanfold 8 1/2 x 12 in", "Envelope #9 3 7/8 x 8 7/8",
                   "Envelope #10 4 18 x 9 1/2", "Envelope #11 4 12 x 10 3/8",
                   "Envelope #12 4 276 x 11", "Envelope #14 5 x 11 1/2"}));
  EXPECT_EQ(LinesOf(caps->GetPaperWidths()),
            (Lines{"0", "2159", "2159", "2970", "2100", "2794", "3778", "2159", "984", "1047", "1143",
                   "1206", "1270"}));
  EXPECT_EQ(LinesOf(caps->GetPaperHeights()),
            (Lines{"0", "2794", "3556", "4200", "2970", "4318", "2794", "3048", "2254", "2413", "2635",
                   "2794", "2921"}));
  EXPECT_EQ(LinesOf(caps->GetBinNames()), (Lines{"Default"}));
  EXPECT_EQ(LinesOf(caps->GetBinCodes()), (Lines{"7"}));
  EXPECT_FALSE(caps->GetCopies());
  EXPECT_EQ(caps->GetPrinterName(), "Screen");
  // The same pointer comes back on the second call: the information keeps its capabilities and
  // does not build them anew, so callers may hold on to the pointer.
  EXPECT_EQ(screen.GetCapabilities(), caps);
}

// ---- the list -----------------------------------------------------------------------------------

TEST_F(PrinterListTest, ListsDefaultScreenThenTheSpoolersPrintersInOrder) {
  Install(TwoPrinters());
  TppPrinterList list;
  EXPECT_EQ(LinesOf(list.GetPrinterNames()), (Lines{"Default", "Screen", "PDF", "Office", "Room on floor 2"}));

  TppPrinterInfo* pdf = EntryOf(list, "PDF");
  EXPECT_EQ(pdf->GetPrinterName(), "PDF");
  EXPECT_EQ(pdf->GetDevice(), std::optional<std::string>("PDF"));
  EXPECT_EQ(pdf->GetPort(), std::optional<std::string>("cups-pdf:/"));
  EXPECT_TRUE(pdf->GetLocal());
  EXPECT_TRUE(pdf->GetIsValid());
  // The description is the device, " on " and the port. "Office" below has an empty port and
  // therefore an empty description, just like "Default", which has no device at all.
  EXPECT_EQ(pdf->GetDescription(), "PDF on cups-pdf:/");

  TppPrinterInfo* office = EntryOf(list, "Office");
  EXPECT_FALSE(office->GetLocal());
  EXPECT_EQ(office->GetDescription(), "");

  TppPrinterInfo* def = EntryOf(list, "Default");
  EXPECT_EQ(def->GetPrinterName(), "Default");
  EXPECT_FALSE(def->GetDevice().has_value());
  EXPECT_EQ(def->GetDescription(), "");
}

// Refresh lists what the spooler has now: a printer still there keeps its
// information (tried again if it had failed), a new one is added in the
// spooler's order, and one that went is found by no name while whoever holds
// its information can still read it.
TEST_F(PrinterListTest, RefreshListsThePrintersTheSpoolerHasNow) {
  Install(TwoPrinters());
  TppPrinterList list;
  // The pointers are taken before the refresh, so the checks after it can tell an entry that was
  // kept from a new one with the same name.
  TppPrinterInfo* screen = EntryOf(list, "Screen");
  TppPrinterInfo* pdf = EntryOf(list, "PDF");
  TppPrinterInfo* office = EntryOf(list, "Office");
  // Marks the entry as failed by hand, since only then does the later check show that Refresh
  // makes a listed printer valid again and clears the cause.
  pdf->Invalidate("PDF: the printer cannot be asked");
  EXPECT_EQ(pdf->GetInvalidCause(), "PDF: the printer cannot be asked");

  TFakeSpooler changed;
  // Against the first spooler "New" is added ahead of "PDF", "PDF" is unchanged, "Room on floor 2"
  // keeps its name but has another port, and "Office" is gone.
  changed.printers = {{"New", "New", "usb://new", true}, {"PDF", "PDF", "cups-pdf:/", true},
                      {"Room on floor 2", "Room on floor 2", "lpd://host/other", true}};
  changed.defaultPrinter = "New";
  Install(std::move(changed));
  list.Refresh();
  EXPECT_EQ(LinesOf(list.GetPrinterNames()), (Lines{"Default", "Screen", "New", "PDF", "Room on floor 2"}));
  EXPECT_EQ(EntryOf(list, "Screen"), screen);
  EXPECT_EQ(EntryOf(list, "PDF"), pdf);
  EXPECT_TRUE(pdf->GetIsValid());
  EXPECT_EQ(pdf->GetInvalidCause(), "");
  // A printer whose queue now goes elsewhere is a printer of its own.
  EXPECT_EQ(EntryOf(list, "Room on floor 2")->GetPort(), std::optional<std::string>("lpd://host/other"));
  // Asking for the default name also stores it for later look-ups, so the unknown name "Office" in
  // the next line falls back to "New".
  EXPECT_EQ(list.GetDefaultPrinterName(), "New");
  EXPECT_EQ(list.GetPrinterInfo("Office")->GetPrinterName(), "New");
  // Reads through the pointer taken before the refresh. If Refresh deleted the entries it drops,
  // this pointer would dangle.
  EXPECT_EQ(office->GetPrinterName(), "Office");
  // The device look-up answers an empty string for a device that is gone, unlike GetPrinterInfo,
  // which falls back to the default printer.
  EXPECT_EQ(list.DeviceToPrinterName("Office"), "");
}

TEST_F(PrinterListTest, WithoutPrintersDefaultIsTheScreen) {
  Install(TFakeSpooler{});
  TppPrinterList list;
  EXPECT_EQ(LinesOf(list.GetPrinterNames()), (Lines{"Default", "Screen"}));
  EXPECT_EQ(list.GetDefaultPrinterName(), "Screen");
  TppPrinterInfo* info = list.GetPrinterInfo("Default");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->GetPrinterName(), "Screen");
  // The name alone would also fit an ordinary entry called "Screen"; the cast shows that the
  // default resolves to the pseudo printer's own class, with its fixed papers.
  EXPECT_NE(dynamic_cast<TppScreenPrinterInfo*>(info), nullptr);
  EXPECT_EQ(list.GetPrinterInfo("Anything")->GetPrinterName(), "Screen");
}

TEST_F(PrinterListTest, TheDefaultPrinterIsTheOneTheSpoolerNames) {
  // The answer is the name as listed, not as the spooler spelled it, so "office" gives "Office".
  // An empty default and one that is not in the list both end at "Screen", so a look-up of
  // "Default" has an entry to return in each case.
  const struct {
    const char* spoolerDefault;
    const char* expected;
  } cases[] = {
      {"Office", "Office"},
      {"office", "Office"},  // device names compare without regard to case
      {"PDF", "PDF"},
      {"", "Screen"},        // the spooler has no default
      {"Gone", "Screen"},    // a default that is not listed
  };
  for (const auto& c : cases) {
    TFakeSpooler spooler = TwoPrinters();
    spooler.defaultPrinter = c.spoolerDefault;
    // The spooler has to be in place before the list is made, because the list takes its printers
    // from the spooler installed at that moment. Each case gets a list of its own, since a list
    // keeps the default name it has read.
    Install(std::move(spooler));
    TppPrinterList list;
    EXPECT_EQ(list.GetDefaultPrinterName(), c.expected) << c.spoolerDefault;
    EXPECT_EQ(list.GetPrinterInfo("Default")->GetPrinterName(), c.expected) << c.spoolerDefault;
  }
}

TEST_F(PrinterListTest, DefaultNameIsReadAgainOnRequest) {
  Install(TwoPrinters());
  TppPrinterList list;
  EXPECT_EQ(list.GetPrinterInfo("Default")->GetPrinterName(), "Office");
  TFakeSpooler changed = TwoPrinters();
  changed.defaultPrinter = "PDF";
  Install(std::move(changed));
  // The look-up keeps the stored name until it is read again.
  EXPECT_EQ(list.GetPrinterInfo("Default")->GetPrinterName(), "Office");
  // This call is the one that asks the spooler again and stores the answer. With this line and the
  // next one swapped, the look-up would still give "Office".
  EXPECT_EQ(list.GetDefaultPrinterName(), "PDF");
  EXPECT_EQ(list.GetPrinterInfo("Default")->GetPrinterName(), "PDF");
}

TEST_F(PrinterListTest, LooksUpByNameDeviceAndDescription) {
  Install(TwoPrinters());
  TppPrinterList list;
  const struct {
    const char* name;
    const char* expected;
  } cases[] = {
      {"PDF", "PDF"},
      {"pdf", "PDF"},
      {"Screen", "Screen"},
      {"Default", "Office"},
      {"PDF on cups-pdf:/", "PDF"},                        // device before " on"
      {"office on somewhere", "Office"},                   // any port, device ignoring case
      {"Room on floor 2 on lpd://host/q", "Room on floor 2"},  // the whole description
      {"Room on floor 3 on lpd://host/q", "Office"},       // no such description: the default
      {"Nobody", "Office"},                                 // unknown: the default printer
      {"", "Office"},
  };
  for (const auto& c : cases) {
    TppPrinterInfo* info = list.GetPrinterInfo(c.name);
    ASSERT_NE(info, nullptr) << c.name;
    EXPECT_EQ(info->GetPrinterName(), c.expected) << c.name;
  }
}

TEST_F(PrinterListTest, DeviceToPrinterName) {
  Install(TwoPrinters());
  TppPrinterList list;
  // Devices are compared whole and without regard to case, and the answer is the printer's listed
  // name. A port is not a device, and an empty device must not match the "Default" entry just
  // because that entry has none.
  const struct {
    const char* device;
    const char* expected;
  } cases[] = {
      {"PDF", "PDF"}, {"OFFICE", "Office"}, {"screen", "Screen"},
      {"Default", ""},  // the "Default" entry has no device
      {"", ""},         {"cups-pdf:/", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(list.DeviceToPrinterName(c.device), c.expected) << c.device;
}

// ---- capabilities from the spooler --------------------------------------------------------------

TEST_F(PrinterListTest, MediaGetTableCodesBySizeAndTraysGetBinCodes) {
  TFakeSpooler spooler = TwoPrinters();
  TSpoolerCapabilities caps;
  // A paper takes the first table code whose width and height are each within 10 tenths, upright
  // or turned. "Near A4" is 10 off both ways and becomes 9; "Off A4" is 11 off in width and does
  // not. "B6 Envelope" at 1250 x 1760 fits code 35, 1760 x 1250, only when turned.
  caps.Papers = {
      {"iso_a4_210x297mm", "A4", 2100, 2970},
      {"na_letter_8.5x11in", "US Letter", 2159, 2794},  // codes 1, 2 and 18: the first
      {"odd_1", "Odd", 1000, 1000},                     // no table paper: own code
      {"near_a4", "Near A4", 2110, 2980},               // 1 mm off both ways: still A4
      {"off_a4", "Off A4", 2111, 2970},                 // more than 1 mm off: own code
      {"iso_b6_envelope", "B6 Envelope", 1250, 1760},   // matches code 35 turned upright
      {"na_ledger_11x17in", "Ledger", 2794, 4318},      // code 3 comes before 4 and 17
  };
  // Known trays share codes: top and upper are 1, bottom and lower 2, middle 3, manual 4 and auto
  // 7. Other trays are numbered from 256 in their order, so "tray-1" gets 256 and "tray-2" gets
  // 257.
  caps.Bins = {{"Automatic", "auto"},    {"Manual", "manual"}, {"Top", "top"},
               {"Upper", "upper"},       {"Bottom", "bottom"}, {"Lower", "lower"},
               {"Middle", "middle"},     {"Tray 1", "tray-1"}, {"Tray 2", "tray-2"}};
  caps.MaxCopies = 999;
  spooler.caps["PDF"] = caps;
  Install(std::move(spooler));
  TppPrinterList list;
  TppPrinterCapabilities* result = list.GetPrinterInfo("PDF")->GetCapabilities();

  EXPECT_EQ(LinesOf(result->GetPaperNames()),
            (Lines{"A4", "US Letter", "Odd", "Near A4", "Off A4", "B6 Envelope", "Ledger", "Custom"}));
  // Papers without a table code are numbered from 257, since 256 belongs to Custom: "Odd" gets 257
  // and "Off A4" 258. Codes need not be unique, as 9 appears twice here, so a code alone does not
  // identify a row.
  EXPECT_EQ(LinesOf(result->GetPaperCodes()), (Lines{"9", "1", "257", "9", "258", "35", "3", "256"}));
  // The sizes stay as the spooler reported them, even where a table code was found: "Near A4"
  // keeps 2110 and the turned "B6 Envelope" keeps 1250.
  EXPECT_EQ(LinesOf(result->GetPaperWidths()),
            (Lines{"2100", "2159", "1000", "2110", "2111", "1250", "2794", "0"}));
  EXPECT_EQ(LinesOf(result->GetPaperHeights()),
            (Lines{"2970", "2794", "1000", "2980", "2970", "1760", "4318", "0"}));
  EXPECT_EQ(LinesOf(result->GetBinNames()), (Lines{"Default", "Automatic", "Manual", "Top", "Upper", "Bottom",
                                                   "Lower", "Middle", "Tray 1", "Tray 2"}));
  // "Default" is put in front with code 7, the same code as the automatic tray, so 7 appears
  // twice.
  EXPECT_EQ(LinesOf(result->GetBinCodes()), (Lines{"7", "7", "4", "1", "1", "2", "2", "3", "256", "257"}));
  EXPECT_TRUE(result->GetCopies());
  EXPECT_EQ(result->GetPrinterName(), "PDF");
}

TEST_F(PrinterListTest, CopiesFlagNeedsMoreThanTwoCopies) {
  const struct {
    Integer maxCopies;
    bool copies;
  } cases[] = {{1, false}, {2, false}, {3, true}};
  for (const auto& c : cases) {
    TFakeSpooler spooler = TwoPrinters();
    // The index operator creates the entry, so "PDF" can be answered for, with its other
    // capabilities left at their defaults.
    spooler.caps["PDF"].MaxCopies = c.maxCopies;
    Install(std::move(spooler));
    TppPrinterList list;
    EXPECT_EQ(list.GetPrinterInfo("PDF")->GetCapabilities()->GetCopies(), c.copies) << c.maxCopies;
  }
}

TEST_F(PrinterListTest, UnanswerablePrintersStillOfferCustomAndDefault) {
  TFakeSpooler spooler = TwoPrinters();
  spooler.caps["PDF"].MaxCopies = 5;  // only PDF answers
  auto queries = Install(std::move(spooler));
  TppPrinterList list;
  // "Office" is listed but the spooler cannot answer for it; "Default" has no
  // device to ask about.
  for (const char* name : {"Office", "Default"}) {
    // Taken from the list directly, because GetPrinterInfo("Default") would answer the information
    // of "Office" and the entry without a device would never be tested.
    TppPrinterInfo* info = EntryOf(list, name);
    ASSERT_NE(info, nullptr) << name;
    TppPrinterCapabilities* caps = info->GetCapabilities();
    EXPECT_EQ(LinesOf(caps->GetPaperNames()), (Lines{"Custom"})) << name;
    EXPECT_EQ(LinesOf(caps->GetPaperCodes()), (Lines{"256"})) << name;
    EXPECT_EQ(LinesOf(caps->GetPaperWidths()), (Lines{"0"})) << name;
    EXPECT_EQ(LinesOf(caps->GetPaperHeights()), (Lines{"0"})) << name;
    EXPECT_EQ(LinesOf(caps->GetBinNames()), (Lines{"Default"})) << name;
    EXPECT_EQ(LinesOf(caps->GetBinCodes()), (Lines{"7"})) << name;
    EXPECT_FALSE(caps->GetCopies()) << name;
  }
  EXPECT_EQ(*queries, 1);  // only "Office" has a device to ask about
}

TEST_F(PrinterListTest, CapabilitiesAreBuiltOnce) {
  TFakeSpooler spooler = TwoPrinters();
  spooler.caps["PDF"].Papers = {{"iso_a4_210x297mm", "A4", 2100, 2970}};
  auto queries = Install(std::move(spooler));
  TppPrinterList list;
  TppPrinterInfo* pdf = list.GetPrinterInfo("PDF");
  TppPrinterCapabilities* first = pdf->GetCapabilities();
  EXPECT_EQ(pdf->GetCapabilities(), first);
  // A count of 1 covers more than the second call: making the list and looking up the printer must
  // not query capabilities either, so listing many printers costs no query for each.
  EXPECT_EQ(*queries, 1);
}

// ---- clean-up of reported lists -----------------------------------------------------------------

struct TRawCaps {
  // One index across names, codes, widths and heights is one paper, and one index across binNames
  // and binCodes is one bin. The lists may differ in length before the clean-up. Numbers are held
  // as text, as in the string lists they fill.
  Lines names, codes, widths, heights, binNames, binCodes;
};

TEST_F(PrinterListTest, CleanUpMakesTheListsConsistent) {
  // For papers the codes set the count: surplus names are dropped, missing names and sizes come
  // from the paper table, or the name from the size, so 1500 x 2000 becomes "150 x 200 mm". For
  // bins the shorter list sets the count. The custom paper is found by code 256 or by its name, is
  // renamed "Custom" and goes last with its own code and size; code 300 alone does not make a
  // paper custom. It may stay at 0 x 0, while other papers without a full size are removed.
  const struct {
    const char* what;
    TRawCaps given;
    TRawCaps expected;
  } cases[] = {
      {"10 codes and 12 names keep the first 10 names",
       {{"n1", "n2", "n3", "n4", "n5", "n6", "n7", "n8", "n9", "n10", "n11", "n12"},
        {"1", "5", "8", "9", "11", "13", "17", "27", "28", "43"},
        {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"},
        {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"},
        {"Default"},
        {"7"}},
       {{"n1", "n2", "n3", "n4", "n5", "n6", "n7", "n8", "n9", "n10", "Custom"},
        {"1", "5", "8", "9", "11", "13", "17", "27", "28", "43", "256"},
        {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "0"},
        {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "0"},
        {"Default"},
        {"7"}}},
      {"code 9 without a size gets the table's",
       {{"Letter", "A4"}, {"1", "9"}, {"2159"}, {"2794"}, {"Default"}, {"7"}},
       {{"Letter", "A4", "Custom"},
        {"1", "9", "256"},
        {"2159", "2100", "0"},
        {"2794", "2970", "0"},
        {"Default"},
        {"7"}}},
      {"a user size is the custom paper and goes last",
       {{"User defined", "A4"}, {"300", "9"}, {"500", "2100"}, {"600", "2970"}, {"Default"}, {"7"}},
       {{"A4", "Custom"}, {"9", "300"}, {"2100", "500"}, {"2970", "600"}, {"Default"}, {"7"}}},
      {"a name with 'custom' in any case is the custom paper",
       {{"A4", "my custom size"}, {"9", "301"}, {"2100", "0"}, {"2970", "0"}, {}, {}},
       {{"A4", "Custom"}, {"9", "301"}, {"2100", "0"}, {"2970", "0"}, {"Default"}, {"7"}}},
      {"code 256 is the custom paper whatever its name",
       {{"Free", "A4", "User"}, {"256", "9", "5"}, {"0", "2100", "2159"}, {"0", "2970", "3556"}, {}, {}},
       {{"A4", "User", "Custom"}, {"9", "5", "256"}, {"2100", "2159", "0"}, {"2970", "3556", "0"},
        {"Default"}, {"7"}}},
      {"missing names come from the codes",
       {{}, {"9", "300"}, {"2100", "1500"}, {"2970", "2000"}, {}, {}},
       {{"A4 210 x 297 mm", "150 x 200 mm", "Custom"},
        {"9", "300", "256"},
        {"2100", "1500", "0"},
        {"2970", "2000", "0"},
        {"Default"},
        {"7"}}},
      {"papers without a size go",
       {{"A4", "Zero wide", "Zero high", "Unsized"},
        {"9", "257", "258", "48"},
        {"2100", "0", "1000"},
        {"2970", "1000", "0"},
        {},
        {}},
       {{"A4", "Custom"}, {"9", "256"}, {"2100", "0"}, {"2970", "0"}, {"Default"}, {"7"}}},
      {"surplus bin names go; a bin named Default stays where it is",
       {{}, {}, {}, {}, {"Upper", "default", "Lower"}, {"1", "15"}},
       {{"Custom"}, {"256"}, {"0"}, {"0"}, {"Upper", "default"}, {"1", "15"}}},
      {"surplus bin codes go; Default comes first",
       {{}, {}, {}, {}, {"Upper"}, {"1", "2", "3"}},
       {{"Custom"}, {"256"}, {"0"}, {"0"}, {"Default", "Upper"}, {"7", "1"}}},
  };
  for (const auto& c : cases) {
    TppPrinterCapabilities caps;
    SetLines(caps.GetPaperNames(), c.given.names);
    SetLines(caps.GetPaperCodes(), c.given.codes);
    SetLines(caps.GetPaperWidths(), c.given.widths);
    SetLines(caps.GetPaperHeights(), c.given.heights);
    SetLines(caps.GetBinNames(), c.given.binNames);
    SetLines(caps.GetBinCodes(), c.given.binCodes);
    // Runs once all six lists are filled, because the rows can only be matched up when the codes,
    // names and sizes are all there.
    caps.CleanUp();
    EXPECT_EQ(LinesOf(caps.GetPaperNames()), c.expected.names) << c.what;
    EXPECT_EQ(LinesOf(caps.GetPaperCodes()), c.expected.codes) << c.what;
    EXPECT_EQ(LinesOf(caps.GetPaperWidths()), c.expected.widths) << c.what;
    EXPECT_EQ(LinesOf(caps.GetPaperHeights()), c.expected.heights) << c.what;
    EXPECT_EQ(LinesOf(caps.GetBinNames()), c.expected.binNames) << c.what;
    EXPECT_EQ(LinesOf(caps.GetBinCodes()), c.expected.binCodes) << c.what;
  }
}

// ---- process-wide objects -----------------------------------------------------------------------

TEST_F(PrinterListTest, SharedListAndNoPrinterInfoAreMadeOnce) {
  Install(TwoPrinters());
  TppPrinterList* list = ppGetPrinterList();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(ppGetPrinterList(), list);
  // Only the first two rows are checked. The shared list lives as long as the process and may have
  // been made earlier under another spooler, so the printers after them need not be those
  // installed here.
  EXPECT_EQ(list->GetPrinterNames()->Get(0), "Default");
  EXPECT_EQ(list->GetPrinterNames()->Get(1), "Screen");

  TppPrinterInfo* none = ppGetNoPrinterInfo();
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(ppGetNoPrinterInfo(), none);
  EXPECT_EQ(none->GetPrinterName(), "No Printer Installed");
  EXPECT_TRUE(none->GetLocal());
  EXPECT_EQ(none->GetDriver(), std::optional<std::string>("None"));
  EXPECT_EQ(none->GetDevice(), std::optional<std::string>("None"));
  // The port is present but empty, unlike that of the "Screen" entry, which has no value at all;
  // code that tests has_value() sees the two differently.
  EXPECT_EQ(none->GetPort(), std::optional<std::string>(""));
  // Even without a printer the capabilities hold one paper and one bin, so a caller that takes the
  // first row of either list finds one.
  EXPECT_EQ(LinesOf(none->GetCapabilities()->GetPaperNames()), (Lines{"Custom"}));
  EXPECT_EQ(LinesOf(none->GetCapabilities()->GetBinNames()), (Lines{"Default"}));
}

}  // namespace
