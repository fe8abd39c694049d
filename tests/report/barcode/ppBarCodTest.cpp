// The 1D barcode components: the setters' rules and their messages, the
// sample data and narrow width of every type, the data checks in their
// order, streaming (what is stored, and that a layout is read as written,
// silently), the draw command a barcode fills, automatic sizing, the data
// barcode over a pipeline and without one, and the script bridge.
//
// Messages are recorded through a user interface installed for the test.
// Sizes are measured on a bitmap at the screen's resolution.
#include "report/barcode/ppBarCod.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Bitmaps.h"
#include "report/barcode/ppBarCodeTexts.h"
#include "report/generation/core/ppBands.h"
#include "report/model/ppUserInterface.h"
#include "report/model/scripting/ppRTTI.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/pages/ppDrwCmd.h"
#include "report/output/printers/ppPrinter.h"
#include "report/output/text/ppPlainText.h"
#include "tests/TestSupport.h"
#include "tests/report/barcode/BarCodeTestSupport.h"
#include "tests/report/generation/DataLayoutSupport.h"
#include "tests/report/generation/GenerationTestSupport.h"

namespace {

// A barcode that counts the bounds it is given.
class TCountingBarCode : public TppBarCode {
 public:
  explicit TCountingBarCode(TComponent* aOwner) : TppBarCode(aOwner) {}
  // Counts the call and then forwards it, so the barcode still takes its new size and a test can
  // compare the count with the resulting width.
  void SetBounds(Integer aLeft, Integer aTop, Integer aWidth, Integer aHeight) override {
    ++boundsSet;
    TppBarCode::SetBounds(aLeft, aTop, aWidth, aHeight);
  }
  // Goes up while the barcode is built and placed as well, so a test sets it back to 0 before the
  // step it wants to measure.
  Integer boundsSet = 0;
};

// A data barcode that shows the Data it stores.
class TExposedDBBarCode : public TppDBBarCode {
 public:
  // The using declaration below makes StoredData callable from a test. GetData works the value out
  // from the field, so the stored copy has to be looked at separately.
  explicit TExposedDBBarCode(TComponent* aOwner) : TppDBBarCode(aOwner) {}
  using TppCustomBarCode::StoredData;
};

// Round half to even, as the symbol geometry rounds.
Integer RoundEven(double aValue) { return static_cast<Integer>(std::nearbyint(aValue)); }

// The resolution text is measured at without a printer canvas.
Integer BitmapResolution() {
  TBitmap bitmap;
  // LOGPIXELSX gives the horizontal pixels per inch of the bitmap's canvas. The expected widths
  // are worked out from it instead of a fixed 96, so they hold on screens with another scaling.
  return bitmap.GetCanvas()->GetDeviceCaps(LOGPIXELSX);
}

// Each test gets a fresh report with one detail band and an empty message list. The printer canvas
// provider is shared beyond the fixture, which is why SetUp takes it out and TearDown puts it
// back.
class ppBarCodTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Measure on a bitmap, whatever printer the machine has.
    ppSetPrinterCanvasProvider(nullptr);
  }
  // Runs after a failed ASSERT too, so tests that follow in the same process find the provider in
  // place whatever happened here.
  void TearDown() override { UsePrinterCanvases(); }

  // Text is measured on the printers' canvases again, as at start-up.
  static void UsePrinterCanvases() {
    // The provider is handed a plain TObject, so the class is checked by dynamic_cast. An object
    // that is not a printer, or a null pointer, gives a null canvas instead of a bad cast.
    ppSetPrinterCanvasProvider([](TObject* aPrinter) -> TCanvas* {
      auto* printer = dynamic_cast<TppCustomPrinter*>(aPrinter);
      return printer ? printer->GetCanvas() : nullptr;
    });
  }

  // Adds a new component of class C to the detail band and returns it. Tests do not free what they
  // get from here. The default argument makes a plain Make() give a TppBarCode.
  template <class C = TppBarCode>
  C* Make() {
    return f.AddComponent<C>(band);
  }

  // The message texts shown so far, and forgets them.
  std::vector<std::string> Shown() {
    // The list is copied before it is cleared. A call whose result is ignored therefore drops the
    // messages of the preparation, so that a later check sees just those of the step under test.
    std::vector<std::string> texts = ui.messages;
    ui.Clear();
    return texts;
  }

  // The order of these members matters: scope refers to ui and band is taken from f. Destruction
  // runs backwards, so the report and its components go while the recording interface is still
  // installed.
  TRecordingUserInterface ui;
  TppUserInterfaceScope scope{ui};
  TGenerationFixture f;
  TppDetailBand* band = f.AddBand<TppDetailBand>();
};

}  // namespace

// ---- construction and types ----------------------------------------------------------------

TEST_F(ppBarCodTest, ANewBarcodeStartsWithItsDocumentedValues) {
  TppBarCode* bar = Make();
  EXPECT_EQ(bar->GetBarCodeType(), bcCode39);
  EXPECT_EQ(bar->GetData(), "Barcode");
  // Lengths are held in thousandths of a millimetre, 25400 to the inch, so 254 is a narrow bar of
  // 0.01 inch.
  EXPECT_EQ(bar->GetmmBarWidth(), 254);
  // The ratio is stored as if it were a length in inches: 3.0 times 25400 gives 76200.
  // GetWideBarRatio divides it back.
  EXPECT_EQ(bar->GetmmWideBarRatio(), 76200);
  EXPECT_FLOAT_EQ(bar->GetWideBarRatio(), 3.0f);
  EXPECT_TRUE(bar->GetCodeOK());
  EXPECT_TRUE(bar->GetAutoSize());
  EXPECT_TRUE(bar->GetAutoSizeFont());
  EXPECT_TRUE(bar->GetCalcCheckDigit());
  EXPECT_TRUE(bar->GetPrintHumanReadable());
  EXPECT_FALSE(bar->GetAutoEncode());
  EXPECT_FALSE(bar->GetBearerBars());
  EXPECT_EQ(bar->GetBarColor(), clBlack);
  EXPECT_EQ(bar->GetFont()->GetColor(), clBlack);
  EXPECT_EQ(bar->GetFont()->GetName(), "Courier New");
  EXPECT_EQ(bar->GetColor(), TColor(0xFFFFFF));
  EXPECT_EQ(bar->GetmmWidth(), 38862);
  EXPECT_EQ(bar->GetmmHeight(), 12911);
  EXPECT_EQ(bar->GetDrawCommandClass(), TppDrawBarCode::StaticClass());
  EXPECT_EQ(bar->GetDefaultPropName(), "Data");
  EXPECT_EQ(bar->GetDefaultPropHint(), ppBarCodeText(kStrBarCodeHint));
  // Building the barcode and giving it its first data must not show anything to the user.
  EXPECT_TRUE(Shown().empty());
}

// Every type: its sample data (valid for it, without a message), its narrow
// width, and the settings it forces.
TEST_F(ppBarCodTest, ATypeChangeTakesTheTypesSampleWidthAndSettings) {
  // One row per type, with a second row where the sample depends on whether the check digit is
  // calculated. The narrow width is in thousandths of a millimetre.
  struct Case {
    TppBarCodeType type;
    bool calcCheckDigit;
    std::string sample;
    Integer narrow;
  };
  // START C and CODE B as text.
  const std::string code128 = "\xC3\x92" "1234" "\xC3\x8D" " abcd";
  // With a calculated check digit the UPC-A sample has 11 digits, without it 12. The last one
  // follows from the others: 3 * (0+2+4+6+8+0) + (1+3+5+7+9) = 85, and 5 more make 90. Widths
  // convert from inches, as 0.013 * 25400 = 330 and 0.015 * 25400 = 381. The Code 128 text is
  // split into several literals because a hex escape would otherwise swallow the digits that
  // follow it.
  const Case cases[] = {
      {bcUPC_A, true, "01234567890", 330},    {bcUPC_A, false, "012345678905", 330},
      {bcUPC_E, true, "012345", 330},         {bcUPC_E, false, "0123456", 330},
      {bcEAN_13, true, "0012345678905", 330}, {bcEAN_8, true, "20123451", 330},
      {bcInt2of5, true, "0123456789", 381},   {bcInt2of5, false, "01234567", 381},
      {bcCode128, true, code128, 254},        {bcCode39, true, "BarCode", 254},
      {bcPostnet, true, "012345678", 508},    {bcFIM, true, "A", 787},
      {bcCodabar, true, "A01234B", 254},      {bcMSI, true, "0139725", 254},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(GetEnumName(TypeInfoOf(&c.type), c.type) + (c.calcCheckDigit ? "" : " without check digit"));
    TppBarCode* bar = Make();
    // Set before the type, because the sample taken by the type change depends on it: UPC-A gives
    // 11 digits with it and 12 without.
    bar->SetCalcCheckDigit(c.calcCheckDigit);
    // From a type that differs from every case's.
    bar->SetBarCodeType(c.type == bcMSI ? bcCodabar : bcMSI);
    // A new barcode is Code 39 already, with the data \"Barcode\", while the type's sample is
    // \"BarCode\". Coming from another type makes this a real change for the Code 39 row too.
    bar->SetBarCodeType(c.type);
    // Messages of the preparation are dropped here, so the check for silence further down covers
    // the validation of the sample alone.
    Shown();
    EXPECT_EQ(bar->GetData(), c.sample);
    EXPECT_EQ(bar->GetDefaultData(), c.sample);
    EXPECT_EQ(bar->GetmmBarWidth(), c.narrow);
    EXPECT_TRUE(bar->GetCodeOK());
    EXPECT_TRUE(bar->ValidateData(c.sample));
    EXPECT_TRUE(Shown().empty());
    // These two types fix their size and print no readable text. The setter test below shows that
    // turning AutoSize off is refused for both.
    if (c.type == bcPostnet || c.type == bcFIM) {
      EXPECT_TRUE(bar->GetAutoSize());
      EXPECT_FALSE(bar->GetPrintHumanReadable());
    }
    // Turned on by the type itself. On Code 39 the same setting stays off even when it is asked
    // for.
    if (c.type == bcCode128) {
      EXPECT_TRUE(bar->GetAutoEncode());
    }
  }
  // The data barcode's Code 39 sample has its own name.
  TppDBBarCode* db = Make<TppDBBarCode>();
  EXPECT_EQ(db->GetDefaultData(), "DBBarCode");
}

TEST_F(ppBarCodTest, EAN8TakesItsSampleAndWidthAndResizesToTheSymbol) {
  TppBarCode* bar = Make();
  bar->SetBarCodeType(bcEAN_8);
  EXPECT_EQ(bar->GetData(), "20123451");
  // 330 / 25400 is 0.01299, yet the getter has to give the 0.013 that the type started from.
  EXPECT_FLOAT_EQ(bar->GetBarWidth(), 0.013f);  // the report's Units are inches
  EXPECT_EQ(bar->GetmmBarWidth(), 330);
  // 67 modules and two quiet zones of nine modules at the bitmap's
  // resolution, back in thousandths of a millimetre.
  const Integer r = BitmapResolution();
  const Single w = ppMMThousandthsToInches(330);
  // A module is a whole number of pixels. At 96 pixels per inch 0.013 * 96 = 1.25, which becomes
  // 1.
  const Integer m = RoundEven(static_cast<Single>(w * r));
  // The quiet zone is rounded as one length and not as nine rounded modules. At 96 pixels per inch
  // 0.013 * 9 * 96 = 11.2 gives 11, where nine modules of one pixel would give 9. The whole symbol
  // is then 67 + 2 * 11 = 89 pixels.
  const Integer q = RoundEven(static_cast<Single>(w * 9 * r));
  const Integer length = 67 * m + 2 * q;
  EXPECT_EQ(bar->GetmmWidth(), ppToMMThousandths(utScreenPixels, false, nullptr, static_cast<Single>(length)));
  ASSERT_NE(bar->GetMeasuringCommand(), nullptr);
  // The barcode keeps the command it measured with. Comparing in pixels shows whether a failure
  // lies in the measuring or in the conversion to thousandths of a millimetre.
  EXPECT_EQ(bar->GetMeasuringCommand()->GetSymbolLength(), length);
  EXPECT_GT(bar->GetmmHeight(), 0);
  // 12911 is the height of a new barcode, so another value shows that the height was measured as
  // well.
  EXPECT_NE(bar->GetmmHeight(), 12911);
  EXPECT_TRUE(Shown().empty());
}

// With a printer canvas the symbol is measured at the printer's resolution
// and converted back from printer pixels.
TEST_F(ppBarCodTest, AutoSizeMeasuresOnThePrintersCanvasWhenItHasOne) {
  // SetUp has removed the provider, so it is installed again before the barcode exists. Otherwise
  // the sizes would come from the bitmap.
  UsePrinterCanvases();
  TppPrinter* printer = f.report->GetPrinter();
  ASSERT_NE(printer, nullptr);
  ASSERT_NE(printer->GetCanvas(), nullptr) << "the report's printer gives no canvas";
  const TPoint ppi = printer->GetPixelsPerInch();
  TppBarCode* bar = Make();
  bar->SetBarCodeType(bcEAN_8);
  const Single w = ppMMThousandthsToInches(330);
  // At 600 pixels per inch, for example, 0.013 * 600 = 7.8 gives modules of 8 pixels. The quiet
  // zones are 70 pixels each, and the symbol is 67 * 8 + 2 * 70 = 676 pixels long.
  const Integer m = RoundEven(static_cast<Single>(w * ppi.X));
  const Integer q = RoundEven(static_cast<Single>(w * 9 * ppi.X));
  const Integer length = 67 * m + 2 * q;
  EXPECT_EQ(bar->GetMeasuringCommand()->GetSymbolLength(), length);
  // The flag tells the direction: false for a width, true for the height below. A printer can have
  // different resolutions across and down the page.
  EXPECT_EQ(bar->GetmmWidth(), ppToMMThousandths(utPrinterPixels, false, printer, static_cast<Single>(length)));
  EXPECT_EQ(bar->GetmmHeight(),
            ppToMMThousandths(utPrinterPixels, true, printer,
                              static_cast<Single>(bar->GetMeasuringCommand()->GetSymbolHeight())));
}

TEST_F(ppBarCodTest, ATypeChangeResizesOnceAndNotWithoutAutoSize) {
  auto* bar = Make<TCountingBarCode>();
  // Bounds set while the barcode was built and put into the band do not count.
  bar->boundsSet = 0;
  // Postnet turns several settings at once.
  bar->SetBarCodeType(bcPostnet);
  // The type brings new data, a new bar width and no readable text, and each of these would resize
  // the barcode if set alone. One call means the size is taken once, after all of them.
  EXPECT_EQ(bar->boundsSet, 1);

  auto* fixed = Make<TCountingBarCode>();
  fixed->SetAutoSize(false);
  // Reset only after AutoSize is off, so a resize caused by that setter is not counted.
  fixed->boundsSet = 0;
  const Integer width = fixed->GetmmWidth();
  fixed->SetBarCodeType(bcEAN_13);
  // EAN-13 changes the data and the bar width, but without AutoSize the bounds must not even be
  // set to the same values.
  EXPECT_EQ(fixed->boundsSet, 0);
  EXPECT_EQ(fixed->GetmmWidth(), width);
}

// ---- setters -------------------------------------------------------------------------------

// Each setter's rule: the message it shows (0: none) and the value it keeps.
TEST_F(ppBarCodTest, SettersRefuseWhatTheTypeCannotTakeWithTheirMessage) {
  // Each row prepares a fresh barcode with a type and units, calls one setter and tells what must
  // be seen afterwards.
  struct Case {
    const char* what;
    TppBarCodeType type;
    TppUnitType units;
    std::function<void(TppBarCode*)> set;
    Integer message;                     // 0: none
    // Filled for the bar width limits, whose messages name the limit in the barcode's current
    // units.
    std::string tag;                     // the value of the message's tag ("" for none)
    // Looks at the barcode after the call. A refused value must leave the old one in place, and
    // some values are refused without a message.
    std::function<bool(TppBarCode*)> holds;
  };
  using B = TppBarCode*;
  // The smallest bar is 0.004 inch. In millimetres that is 0.1016, told as 0.102, and at 96 screen
  // pixels per inch 0.004 * 96 = 0.384. The largest is 0.1 inch. Refused widths leave the 254 of
  // Code 39, and accepted ones are converted: 0.02 inch gives 508, 0.5 mm gives 500. A ratio of
  // zero or less is dropped silently, as is AutoEncode on a type other than Code 128 such as Code
  // 39.
  const Case cases[] = {
      {"add-on on Code 39", bcCode39, utInches, [](B b) { b->SetAddOnCode("12"); }, kStrBarCodeAddOnType, {},
       [](B b) { return b->GetAddOnCode().empty(); }},
      {"add-on of 2 on UPC-A", bcUPC_A, utInches, [](B b) { b->SetAddOnCode("12"); }, 0, "",
       [](B b) { return b->GetAddOnCode() == "12"; }},
      {"add-on of 5 on EAN-13", bcEAN_13, utInches, [](B b) { b->SetAddOnCode("12345"); }, 0, "",
       [](B b) { return b->GetAddOnCode() == "12345"; }},
      {"add-on of 3", bcUPC_A, utInches, [](B b) { b->SetAddOnCode("123"); }, kStrBarCodeAddOnLength, {},
       [](B b) { return b->GetAddOnCode().empty(); }},
      {"add-on with a letter", bcUPC_A, utInches, [](B b) { b->SetAddOnCode("1A"); }, kStrBarCodeAddOnLength, {},
       [](B b) { return b->GetAddOnCode().empty(); }},
      {"add-on removed", bcUPC_E, utInches,
       [](B b) {
         // The first call gives the barcode something to remove. The empty text is accepted
         // without the length message that other wrong lengths get.
         b->SetAddOnCode("12");
         b->SetAddOnCode("");
       },
       0, {}, [](B b) { return b->GetAddOnCode().empty(); }},
      {"AutoSize off on Postnet", bcPostnet, utInches, [](B b) { b->SetAutoSize(false); }, kStrBarCodeAutoSize, {},
       [](B b) { return b->GetAutoSize(); }},
      {"AutoSize off on FIM", bcFIM, utInches, [](B b) { b->SetAutoSize(false); }, kStrBarCodeAutoSize, {},
       [](B b) { return b->GetAutoSize(); }},
      {"AutoSize off on Code 39", bcCode39, utInches, [](B b) { b->SetAutoSize(false); }, 0, "",
       [](B b) { return !b->GetAutoSize(); }},
      {"AutoSizeFont off on EAN-8", bcEAN_8, utInches, [](B b) { b->SetAutoSizeFont(false); },
       kStrBarCodeAutoSizeFont, {}, [](B b) { return b->GetAutoSizeFont(); }},
      {"AutoSizeFont off on MSI", bcMSI, utInches, [](B b) { b->SetAutoSizeFont(false); }, 0, "",
       [](B b) { return !b->GetAutoSizeFont(); }},
      {"bearer bars on Code 128", bcCode128, utInches, [](B b) { b->SetBearerBars(true); }, kStrBarCodeBearerBars,
       {}, [](B b) { return !b->GetBearerBars(); }},
      {"bearer bars on Interleaved 2 of 5", bcInt2of5, utInches, [](B b) { b->SetBearerBars(true); }, 0, "",
       [](B b) { return b->GetBearerBars(); }},
      {"AutoEncode on Code 39", bcCode39, utInches, [](B b) { b->SetAutoEncode(true); }, 0, "",
       [](B b) { return !b->GetAutoEncode(); }},
      {"bar width 0.003 inch", bcCode39, utInches, [](B b) { b->SetBarWidth(0.003f); }, kStrBarCodeMinBarWidth,
       "0.004", [](B b) { return b->GetmmBarWidth() == 254; }},
      {"bar width 0.2 inch", bcCode39, utInches, [](B b) { b->SetBarWidth(0.2f); }, kStrBarCodeMaxBarWidth,
       "0.1", [](B b) { return b->GetmmBarWidth() == 254; }},
      {"bar width 0.05 mm", bcCode39, utMillimeters, [](B b) { b->SetBarWidth(0.05f); }, kStrBarCodeMinBarWidth,
       "0.102", [](B b) { return b->GetmmBarWidth() == 254; }},
      // A bar width is a fraction of a pixel: the limit is told unrounded.
      {"bar width 0.2 screen pixels", bcCode39, utScreenPixels, [](B b) { b->SetBarWidth(0.2f); },
       kStrBarCodeMinBarWidth, "0.384", [](B b) { return b->GetmmBarWidth() == 254; }},
      {"bar width 0.02 inch", bcCode39, utInches, [](B b) { b->SetBarWidth(0.02f); }, 0, "",
       [](B b) { return b->GetmmBarWidth() == 508 && std::fabs(b->GetBarWidth() - 0.02f) < 1e-6f; }},
      {"bar width 0.5 mm", bcCode39, utMillimeters, [](B b) { b->SetBarWidth(0.5f); }, 0, "",
       [](B b) { return b->GetmmBarWidth() == 500; }},
      {"wide bar ratio 0", bcCode39, utInches, [](B b) { b->SetWideBarRatio(0); }, 0, "",
       [](B b) { return b->GetmmWideBarRatio() == 76200; }},
      {"wide bar ratio -2", bcCode39, utInches, [](B b) { b->SetWideBarRatio(-2); }, 0, "",
       [](B b) { return b->GetmmWideBarRatio() == 76200; }},
      {"wide bar ratio 2.5", bcCode39, utInches, [](B b) { b->SetWideBarRatio(2.5f); }, 0, "",
       [](B b) { return b->GetmmWideBarRatio() == 63500 && b->GetWideBarRatio() == 2.5f; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TppBarCode* bar = Make();
    // The units come before the setter because SetBarWidth reads its argument in them: 0.2 is too
    // wide in inches but too narrow in screen pixels.
    bar->SetUnits(c.units);
    bar->SetBarCodeType(c.type);
    Shown();
    c.set(bar);
    const std::vector<std::string> shown = Shown();
    if (c.message == 0) {
      // The streamed front() is evaluated when the expectation fails, and then the list has at
      // least one entry.
      EXPECT_TRUE(shown.empty()) << shown.front();
    } else {
      const std::string expected =
          c.tag.empty() ? ppBarCodeText(c.message) : ppBarCodeTextFormat(c.message, {c.tag});
      // Stops before shown[0] is read from an empty list. It ends the whole test, so later rows
      // are not tried.
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0], expected);
      if (!c.tag.empty()) {
        // The expected text comes from the same formatting function, so an equal text alone would
        // not show that the limit is in it. This looks for the number itself.
        EXPECT_NE(shown[0].find(c.tag), std::string::npos) << shown[0];
      }
    }
    EXPECT_TRUE(c.holds(bar));
  }
}

TEST_F(ppBarCodTest, MessagesAreInformationAndSilentWhilePrinting) {
  TppBarCode* bar = Make();
  {
    // Installed over the fixture's interface for this block, and the fixture's one is in place
    // again when the scope ends. The message therefore does not turn up in Shown().
    TRecordingUserInterface inner;
    TppUserInterfaceScope scope(inner);
    bar->SetBearerBars(true);
    // Comparing the whole list checks the kind and also that there was exactly one message.
    EXPECT_EQ(inner.kinds, std::vector<TMsgDlgType>{mtInformation});
  }
  f.report->SetPrinting(true);
  bar->SetBearerBars(true);
  // An asterisk inside the data is not allowed in Code 39, so outside of printing this would show
  // a message.
  bar->SetData("lower*case");
  f.report->SetPrinting(false);
  EXPECT_TRUE(Shown().empty());
  // Silence does not mean acceptance: the bearer bars are still refused on Code 39.
  EXPECT_FALSE(bar->GetBearerBars());
  // A user interface that fails to show a message does not fail the setter.
  struct TFailing : TppUserInterface {
    void ShowMessage(const std::string&, TMsgDlgType) override { throw Exception("no screen"); }
  } failing;
  TppUserInterfaceScope inner(failing);
  // Code 39 takes no add-on, so the setter tries to show its message and the interface throws. The
  // refusal has to stand all the same.
  EXPECT_NO_THROW(bar->SetAddOnCode("12"));
  EXPECT_TRUE(bar->GetAddOnCode().empty());
}

TEST_F(ppBarCodTest, BarColorAndFontColourStayEqual) {
  TppBarCode* bar = Make();
  // The colour is kept in step both ways: setting it here reaches the font, and changing the font
  // directly further down reaches the barcode.
  bar->SetBarColor(clRed);
  EXPECT_EQ(bar->GetFont()->GetColor(), clRed);
  bar->GetFont()->SetColor(clBlue);
  EXPECT_EQ(bar->GetBarColor(), clBlue);
  TFont font;
  font.SetColor(clGreen);
  font.SetName("Arial");
  // The barcode takes over the font's values and not the object. Renaming the local font
  // afterwards leaves the barcode with Arial.
  bar->SetFont(&font);
  EXPECT_EQ(bar->GetBarColor(), clGreen);
  EXPECT_EQ(bar->GetFont()->GetName(), "Arial");
  // Locked, the font stays as it is.
  bar->AddState(pstBarCodeFontLocked);
  font.SetName("Courier New");
  font.SetColor(clYellow);
  bar->SetFont(&font);
  EXPECT_EQ(bar->GetFont()->GetName(), "Arial");
  EXPECT_EQ(bar->GetBarColor(), clGreen);
  bar->RemoveState(pstBarCodeFontLocked);
  // The same call that had no effect under the lock now takes the font, which shows that the state
  // was what held it back.
  bar->SetFont(&font);
  EXPECT_EQ(bar->GetBarColor(), clYellow);
}

// Data and CalcCheckDigit validate at once; the value is stored either way.
TEST_F(ppBarCodTest, DataIsStoredAndValidatedWhenSet) {
  TppBarCode* bar = Make();
  bar->SetBarCodeType(bcUPC_A);
  // Ten digits, one fewer than a UPC-A needs when its check digit is calculated.
  bar->SetData("0360002914");
  EXPECT_EQ(bar->GetData(), "0360002914");
  EXPECT_FALSE(bar->GetCodeOK());
  EXPECT_EQ(Shown(), std::vector<std::string>{ppBarCodeText(kStrUPCALength)});
  // The caption is another way to the same data, with the same validation.
  bar->SetCaption("03600029145");
  EXPECT_EQ(bar->GetCaption(), "03600029145");
  EXPECT_TRUE(bar->GetCodeOK());
  // Changes no data, but the rule is now another one: 11 digits lack the check digit that has to
  // be given, so stored data that was valid becomes invalid.
  bar->SetCalcCheckDigit(false);
  EXPECT_FALSE(bar->GetCodeOK());
  EXPECT_EQ(Shown(), std::vector<std::string>{ppBarCodeText(kStrUPCACheckDigit)});
  // Setting the same data again is no change: no message.
  bar->SetData("03600029145");
  // The data is still invalid at this point. Without the check for a change the user would be told
  // about it a second time.
  EXPECT_TRUE(Shown().empty());
}

// ---- validation ----------------------------------------------------------------------------

// One row per rule, in the order the rules are tried.
TEST_F(ppBarCodTest, ValidationTellsTheFirstRuleTheDataBreaks) {
  // The string is passed to ValidateData directly and never stored in the barcode, so each row is
  // independent of the data set before.
  struct Case {
    TppBarCodeType type;
    bool calcCheckDigit;
    std::string data;
    Integer message;  // 0: valid; -2: invalid without a message
  };
  // Rows with two faults fix the order of the checks: \"ABC\" is too short and not numeric, and
  // the length is told. Interleaved 2 of 5 encodes pairs, so \"123\" is valid when a calculated
  // check digit makes it four digits and refused when not. Code 39 accepts an asterisk at both
  // ends but not inside. Codabar needs a start and a stop letter and none in between.
  const Case cases[] = {
      {bcUPC_A, true, "0123456789", kStrUPCALength},
      {bcUPC_A, true, "ABC", kStrUPCALength},  // length before digits
      {bcUPC_A, false, "01234567890", kStrUPCACheckDigit},
      {bcUPC_A, true, "0123456789A", kStrUPCANumeric},
      {bcUPC_A, true, "01234567890", 0},
      {bcUPC_A, false, "012345678905", 0},
      {bcUPC_E, true, "01234", kStrUPCELength},
      {bcUPC_E, false, "012345", kStrUPCECheckDigit},
      {bcUPC_E, true, "01234A", kStrUPCENumeric},
      {bcEAN_13, true, "00123456789", kStrEAN13Length},
      {bcEAN_13, false, "001234567890", kStrEAN13CheckDigit},
      {bcEAN_13, true, "00123456789A", kStrEAN13Numeric},
      {bcEAN_8, true, "012345", kStrEAN8Length},
      {bcEAN_8, false, "2012345", kStrEAN8CheckDigit},
      {bcEAN_8, true, "201234A", kStrEAN8Numeric},
      {bcInt2of5, true, "12a4", kStrInt2of5Numeric},
      {bcInt2of5, false, "123", kStrInt2of5Even},
      {bcInt2of5, true, "123", 0},
      {bcInt2of5, false, "1234", 0},
      {bcCode128, true, "\x01 any bytes \xFF", 0},
      {bcCode39, true, "ABC-123 $%+./", 0},
      {bcCode39, true, "*abc*", 0},
      {bcCode39, true, "AB*C", kStrCode39Chars},
      {bcCode39, true, "AB#", kStrCode39Chars},
      {bcCode39, true, "#AB", kStrCode39Chars},
      {bcPostnet, true, "12345-6789", 0},
      {bcPostnet, true, "1234A", kStrPostnetNumeric},
      {bcFIM, true, "c", 0},
      {bcFIM, true, "D", kStrFIMChoice},
      {bcFIM, true, "AB", kStrFIMChoice},
      {bcCodabar, true, "a123d", 0},
      {bcCodabar, true, "A1-$:/.+2B", 0},
      {bcCodabar, true, "A1#2B", kStrCodabarChars},
      {bcCodabar, true, "A12", kStrCodabarStartStop},
      {bcCodabar, true, "A12B34B", kStrCodabarInner1},
      {bcMSI, true, "0139725", 0},
      {bcMSI, true, "12a", kStrMSINumeric},
      {bcMSI, true, "", -2},
      {bcCode128, true, "", -2},
  };
  // One barcode serves all rows, so the type and the check digit setting are both set again for
  // each row.
  TppBarCode* bar = Make();
  for (const Case& c : cases) {
    SCOPED_TRACE(GetEnumName(TypeInfoOf(&c.type), c.type) + " \"" + c.data + "\"");
    bar->SetBarCodeType(c.type);
    bar->SetCalcCheckDigit(c.calcCheckDigit);
    // Turning CalcCheckDigit off validates the stored sample at once and may show a message. That
    // one does not belong to the row.
    Shown();
    EXPECT_EQ(bar->ValidateData(c.data), c.message == 0);
    const std::vector<std::string> shown = Shown();
    // The MSI message is named besides the test on the sign, so its row is treated as one with a
    // message whatever number its id has.
    if (c.message > 0 || c.message == kStrMSINumeric) {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0], ppBarCodeText(c.message));
    } else {
      EXPECT_TRUE(shown.empty());
    }
  }
  // The texts as the user reads them without a language.
  EXPECT_EQ(ppBarCodeText(kStrMSINumeric), "MSI Barcodes must be numeric");
  EXPECT_EQ(ppBarCodeText(kStrCodabarInner1), "Codabar can only encode 0-9, A, B, C, D, -, $, :, /, .");
}

// ---- streaming -----------------------------------------------------------------------------

TEST_F(ppBarCodTest, ALayoutKeepsEveryBarcodeSetting) {
  // The pipeline is named because the layout stores a reference to it, which is resolved again by
  // that name in the other form.
  TMemoryPipeline* rows = NewDataPipeline(f.owner, "plRows", {{"Code"}}, {{Variant("01234567890")}});
  auto* report = new TppReport(f.owner);
  report->SetName("rpCodes");
  auto* detail = new TppDetailBand(f.owner);
  detail->SetName("ppDetail");
  detail->SetReport(report);

  auto* plain = new TppBarCode(f.owner);
  plain->SetName("bcPlain");
  plain->SetBand(detail);

  auto* bar = new TppBarCode(f.owner);
  bar->SetName("bcFull");
  bar->SetBand(detail);
  bar->SetBarCodeType(bcUPC_A);
  // All twelve digits are given while the check digit is still calculated. That is accepted too,
  // as the check for silence before writing shows.
  bar->SetData("036000291452");
  bar->SetAddOnCode("12345");
  bar->SetBarColor(clRed);
  bar->SetBarWidth(0.02f);
  bar->SetWideBarRatio(2.5f);
  bar->SetOrientation(orBottomToTop);
  bar->SetPrintHumanReadable(false);
  bar->SetCalcCheckDigit(false);
  bar->SetAlignment(taCenter);
  bar->SetColor(clYellow);
  bar->SetTransparent(true);
  bar->SetUserName("Full");

  auto* code128 = new TppBarCode(f.owner);
  code128->SetName("bcCode128");
  code128->SetBand(detail);
  code128->SetBarCodeType(bcCode128);
  // Has to follow the type, since choosing Code 128 turns AutoEncode on.
  code128->SetAutoEncode(false);
  code128->SetAutoSize(false);
  code128->SetAutoSizeFont(false);

  auto* bearer = new TppBarCode(f.owner);
  bearer->SetName("bcBearer");
  bearer->SetBand(detail);
  bearer->SetBarCodeType(bcInt2of5);
  bearer->SetBearerBars(true);

  auto* db = new TppDBBarCode(f.owner);
  db->SetName("bcData");
  db->SetBand(detail);
  db->SetDataPipeline(rows);
  db->SetDataField("Code");
  db->SetBarCodeType(bcUPC_A);
  // Every setting so far must have been accepted. A refused one would make the comparison after
  // reading meaningless.
  ASSERT_TRUE(Shown().empty());

  const std::string text = BinaryToText(BinaryOf(report));
  // The plain barcode stores its widths as lengths, and what is always stored.
  const size_t plainAt = text.find("object bcPlain: TppBarCode");
  ASSERT_NE(plainAt, std::string::npos) << text;
  // The text of the component runs to the next object. If there is none, npos is kept and the rest
  // of the text is taken.
  const size_t plainEnd = text.find("object ", plainAt + 1);
  const std::string plainText = text.substr(plainAt, plainEnd == std::string::npos ? plainEnd : plainEnd - plainAt);
  for (const char* stored : {"BarCodeType = bcCode39", "BarColor = clBlack", "Data = 'Barcode'",
                             "mmBarWidth = 254", "mmWideBarRatio = 76200"})
    EXPECT_NE(plainText.find(stored), std::string::npos) << stored << "\n" << plainText;
  // Settings at their default values are left out of the layout. The search puts a blank before
  // the name, so \"mmBarWidth = \" is not mistaken for BarWidth, and the \" = \" after it keeps
  // AutoSize apart from AutoSizeFont.
  for (const char* absent : {"BarWidth", "WideBarRatio", "AutoSize", "AutoSizeFont", "AutoEncode", "Orientation",
                             "PrintHumanReadable", "CalcCheckDigit", "BearerBars", "AddOnCode", "Alignment"})
    EXPECT_EQ(plainText.find(std::string(" ") + absent + " = "), std::string::npos) << absent << "\n" << plainText;
  // 0.02 inch and the ratio 2.5 of bcFull, both times 25400. The 330 below can come from the data
  // barcode alone, as bcFull has the other width.
  EXPECT_NE(text.find("mmBarWidth = 508"), std::string::npos) << text;
  EXPECT_NE(text.find("mmWideBarRatio = 63500"), std::string::npos) << text;
  EXPECT_NE(text.find("mmBarWidth = 330"), std::string::npos) << text;

  // Read back into another form: every setting as it was, silently.
  auto* other = new TComponent(nullptr);
  // A separate owner allows the same component names to exist again without a clash with the
  // originals.
  other->SetName("Other");
  TMemoryPipeline* otherRows = NewDataPipeline(other, "plRows", {{"Code"}}, {{Variant("01234567890")}});
  TppReport* copy = ReadLayoutWithPipelines(text, {otherRows});
  EXPECT_TRUE(Shown().empty());
  // Gives null both for a missing name and for a component that is no barcode, which the
  // assertions catch before it is used.
  auto find = [&](const char* aName) { return dynamic_cast<TppCustomBarCode*>(other->FindComponent(aName)); };
  TppCustomBarCode* full = find("bcFull");
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(full->GetBarCodeType(), bcUPC_A);
  EXPECT_EQ(full->GetData(), "036000291452");
  EXPECT_EQ(full->GetAddOnCode(), "12345");
  EXPECT_EQ(full->GetBarColor(), clRed);
  // The font has to follow the bar colour after reading too, not just when the setter is called.
  EXPECT_EQ(full->GetFont()->GetColor(), clRed);
  EXPECT_EQ(full->GetmmBarWidth(), 508);
  EXPECT_FLOAT_EQ(full->GetWideBarRatio(), 2.5f);
  EXPECT_EQ(full->GetOrientation(), orBottomToTop);
  EXPECT_FALSE(full->GetPrintHumanReadable());
  EXPECT_FALSE(full->GetCalcCheckDigit());
  EXPECT_EQ(full->GetAlignment(), taCenter);
  EXPECT_EQ(full->GetColor(), clYellow);
  EXPECT_TRUE(full->GetTransparent());
  EXPECT_EQ(full->GetUserName(), "Full");
  EXPECT_EQ(full->GetmmWidth(), bar->GetmmWidth());
  EXPECT_EQ(full->GetmmHeight(), bar->GetmmHeight());
  TppCustomBarCode* c128 = find("bcCode128");
  ASSERT_NE(c128, nullptr);
  EXPECT_EQ(c128->GetBarCodeType(), bcCode128);
  EXPECT_EQ(c128->GetData(), code128->GetData());
  EXPECT_FALSE(c128->GetAutoEncode());
  EXPECT_FALSE(c128->GetAutoSize());
  EXPECT_FALSE(c128->GetAutoSizeFont());
  ASSERT_NE(find("bcBearer"), nullptr);
  EXPECT_TRUE(find("bcBearer")->GetBearerBars());
  auto* dbCopy = dynamic_cast<TppDBBarCode*>(find("bcData"));
  ASSERT_NE(dbCopy, nullptr);
  // The reference must lead to the pipeline of the form that is read into, not to the original one
  // that still exists under the same name.
  EXPECT_EQ(dbCopy->GetDataPipeline(), otherRows);
  EXPECT_EQ(dbCopy->GetDataField(), "Code");
  EXPECT_EQ(dbCopy->GetBarCodeType(), bcUPC_A);
  // The copied report goes first, while the component that owns its barcodes still exists.
  copy->Free();
  other->Free();
}

// Data cleared in the designer stays cleared when read back, rather than
// taking the initial data again.
TEST_F(ppBarCodTest, AnEmptyDataIsReadBackEmpty) {
  TppBarCode* bar = Make();
  bar->SetName("bcEmpty");
  bar->SetData("");
  const std::string binary = BinaryOf(bar);
  // The empty text has to be written out. Left out, the reader would keep the \"Barcode\" that a
  // new component starts with.
  EXPECT_NE(BinaryToText(binary).find("Data = ''"), std::string::npos) << BinaryToText(binary);
  auto* elsewhere = new TComponent(nullptr);
  auto* copy = new TppBarCode(elsewhere);
  // The target starts with its own initial data, so an empty result can only come from the stored
  // value.
  ReadBinary(binary, copy);
  EXPECT_EQ(copy->GetData(), "");
  elsewhere->Free();
  // A data barcode stores no Data.
  TppDBBarCode* db = Make<TppDBBarCode>();
  db->SetData("");
  // Its data comes from the field, so not even an explicitly emptied value is written.
  EXPECT_EQ(BinaryToText(BinaryOf(db)).find("Data = "), std::string::npos);
}

// A layout is read as it was written: nothing is checked, corrected,
// resized or told, also where the setters would refuse.
TEST_F(ppBarCodTest, ReadingStoresWithoutValidationOrMessages) {
  // Nearly each line is something a setter refuses: an add-on that comes before the type while the
  // barcode is still Code 39, AutoSize off and bearer bars on Postnet, letters as its data, and a
  // bar of 50 where 102 is about the minimum. The ratio 50800 is 2.0 * 25400.
  const std::string layout =
      "object bcOdd: TppBarCode\n"
      "  AddOnCode = '12'\n"
      "  AutoSizeFont = False\n"
      "  BarCodeType = bcPostnet\n"
      "  BarColor = clBlack\n"
      "  BearerBars = True\n"
      "  Data = 'not digits'\n"
      "  AutoSize = False\n"
      "  mmBarWidth = 50\n"
      "  mmWideBarRatio = 50800\n"
      "  mmHeight = 20000\n"
      "  mmLeft = 0\n"
      "  mmTop = 0\n"
      "  mmWidth = 30000\n"
      "end\n";
  auto* bar = Make();
  // Read into an existing barcode, so every value checked below replaces one it already had.
  ReadBinary(TextToBinary(layout), bar);
  EXPECT_TRUE(Shown().empty());
  EXPECT_EQ(bar->GetAddOnCode(), "12");
  EXPECT_FALSE(bar->GetAutoSizeFont());
  EXPECT_EQ(bar->GetBarCodeType(), bcPostnet);
  EXPECT_TRUE(bar->GetBearerBars());
  EXPECT_EQ(bar->GetData(), "not digits");
  EXPECT_FALSE(bar->GetAutoSize());
  EXPECT_EQ(bar->GetmmBarWidth(), 50);
  EXPECT_FLOAT_EQ(bar->GetWideBarRatio(), 2.0f);
  // The stored size stays. Measuring the symbol while reading would replace it.
  EXPECT_EQ(bar->GetmmWidth(), 30000);
  EXPECT_EQ(bar->GetmmHeight(), 20000);
  // Not validated while read: the draw command finds out.
  EXPECT_TRUE(bar->GetCodeOK());
  TppDrawBarCode command(nullptr);
  // Filling the command validates the data. While printing this is silent, so the result is seen
  // in CodeOK alone.
  f.report->SetPrinting(true);
  bar->PropertiesToDrawCommand(&command);
  f.report->SetPrinting(false);
  EXPECT_FALSE(command.GetCodeOK());
  EXPECT_TRUE(Shown().empty());
}

// ---- draw commands -------------------------------------------------------------------------

TEST_F(ppBarCodTest, TheDrawCommandCarriesEverySetting) {
  TppBarCode* bar = Make();
  bar->SetBarCodeType(bcUPC_E);
  // UPC-E takes seven digits when the check digit is part of the data. It is set before the
  // calculation is turned off, and both steps pass without a message.
  bar->SetData("0123456");
  bar->SetCalcCheckDigit(false);
  bar->SetAddOnCode("12");
  bar->SetAlignment(taRightJustify);
  bar->SetAutoSize(false);
  bar->SetBarColor(clNavy);
  // 0.015 * 25400 = 381, which differs from the 330 of the type, so a command with the type's
  // width would be noticed.
  bar->SetBarWidth(0.015f);
  bar->SetColor(clYellow);
  bar->SetOrientation(orRightToLeft);
  bar->SetPrintHumanReadable(false);
  bar->SetTransparent(true);
  bar->SetWideBarRatio(2.25f);
  // 40000 wide and 15000 high, away from the origin, so that left and top can be told from a
  // command that was never filled.
  bar->SetPrintRect(TRect{1000, 2000, 41000, 17000});
  ASSERT_TRUE(Shown().empty());
  TppDrawBarCode command(nullptr);
  bar->PropertiesToDrawCommand(&command);
  EXPECT_EQ(command.GetAlignment(), taRightJustify);
  EXPECT_EQ(command.GetAddOnCode(), "12");
  EXPECT_FALSE(command.GetAutoEncode());
  EXPECT_FALSE(command.GetAutoSize());
  EXPECT_TRUE(command.GetAutoSizeFont());
  EXPECT_EQ(command.GetBarCodeType(), bcUPC_E);
  EXPECT_EQ(command.GetBarColor(), clNavy);
  // The command holds the width in thousandths of a millimetre, not in the report's units. The
  // number on the next line guards against both sides being wrong alike.
  EXPECT_EQ(command.GetBarWidth(), bar->GetmmBarWidth());
  EXPECT_EQ(command.GetBarWidth(), 381);
  EXPECT_FALSE(command.GetBearerBars());
  EXPECT_FALSE(command.GetCalcCheckDigit());
  EXPECT_EQ(command.GetColor(), clYellow);
  EXPECT_TRUE(command.GetCodeOK());
  EXPECT_EQ(command.GetFont()->GetColor(), clNavy);
  EXPECT_EQ(command.GetFont()->GetName(), "Courier New");
  EXPECT_EQ(command.GetOrientation(), orRightToLeft);
  EXPECT_FALSE(command.GetPrintHumanReadable());
  EXPECT_TRUE(command.GetTransparent());
  EXPECT_FLOAT_EQ(command.GetWideBarRatio(), 2.25f);
  EXPECT_EQ(command.GetLeft(), 1000);
  EXPECT_EQ(command.GetTop(), 2000);
  EXPECT_FALSE(command.GetPrinting());
  // Measured on the report's printer: a symbol's size, not the print rectangle's.
  EXPECT_GT(command.GetWidth(), 0);
  EXPECT_GT(command.GetHeight(), 0);
  EXPECT_TRUE(Shown().empty());

  // Code 128 and Interleaved 2 of 5 carry their own settings.
  TppBarCode* other = Make();
  other->SetBarCodeType(bcInt2of5);
  other->SetBearerBars(true);
  TppDrawBarCode second(nullptr);
  other->PropertiesToDrawCommand(&second);
  EXPECT_TRUE(second.GetBearerBars());
  // The same command is filled a second time, so what the first filling left behind has to be
  // overwritten.
  other->SetBarCodeType(bcCode128);
  other->PropertiesToDrawCommand(&second);
  EXPECT_TRUE(second.GetAutoEncode());
}

// CodeOK is worked out for every command from the data it carries: a data
// barcode's records each get their own, silently while the report prints.
TEST_F(ppBarCodTest, EveryDrawCommandValidatesItsOwnData) {
  // Eleven digits without a check digit, text that is not valid, and twelve digits with one. The
  // invalid record stands in the middle to show that it does not spoil the next.
  TMemoryPipeline* rows = NewDataPipeline(f.owner, "plRows", {{"Code"}},
                                          {{Variant("01234567890")}, {Variant("ABC")}, {Variant("036000291452")}});
  rows->Open();
  auto* db = Make<TppDBBarCode>();
  db->SetBarCodeType(bcUPC_A);
  db->SetDataPipeline(rows);
  db->SetDataField("Code");
  // Messages of setting up the type and the field are not the subject here.
  Shown();
  f.report->SetPrinting(true);
  std::vector<bool> ok;
  std::vector<std::string> data;
  rows->First();
  for (Integer i = 0; i < 3; ++i) {
    TppDrawBarCode command(nullptr);
    db->PropertiesToDrawCommand(&command);
    // The command takes over the report's printing state at the moment it is filled.
    EXPECT_TRUE(command.GetPrinting());
    ok.push_back(command.GetCodeOK());
    data.push_back(command.GetData());
    rows->Next();
  }
  f.report->SetPrinting(false);
  // One result per record. A CodeOK remembered by the component would repeat the first or the last
  // one.
  EXPECT_EQ(ok, (std::vector<bool>{true, false, true}));
  // The encoder completes a UPC-A with its check digit.
  EXPECT_EQ(data[0], "012345678905");
  // Refused data is carried on unchanged, without a check digit added to it.
  EXPECT_EQ(data[1], "ABC");
  EXPECT_TRUE(Shown().empty());
  rows->Close();
}

// Data is text; the encoders get the code page's bytes of it.
TEST_F(ppBarCodTest, DataReachesTheEncodersAsCodePageBytes) {
  struct Case {
    std::string text;
    std::string bytes;
  };
  // The text is UTF-8 and the result has one byte per character. U+00D2 becomes D2, the euro sign
  // becomes 80 as in Windows-1252, and a character outside of the code page becomes a question
  // mark. D1 followed by a letter is no valid UTF-8, so the last row passes through as it is.
  const Case cases[] = {
      {"0123 ABC", "0123 ABC"},
      {"\xC3\x92" "1234" "\xC3\x8D" " abcd", "\xD2" "1234" "\xCD" " abcd"},  // START C, CODE B
      {"\xC3\x8F" "12", "\xCF" "12"},                                         // FNC1
      {"A\xE2\x82\xAC", "A\x80"},                                           // the euro sign has a byte
      {"A\xE4\xB8\xAD", "A?"},                                               // no byte for this one
      {"\xD1" "ab", "\xD1" "ab"},                                             // bytes already
  };
  for (const Case& c : cases) EXPECT_EQ(ppBarCodeDataBytes(c.text), c.bytes) << c.text;

  TppBarCode* bar = Make();
  bar->SetBarCodeType(bcCode128);
  // Without automatic encoding the data has to bring its own start character, which makes the
  // converted byte visible in the command.
  bar->SetAutoEncode(false);
  bar->SetData("\xC3\x91" "Code 128");  // START B
  TppDrawBarCode command(nullptr);
  bar->PropertiesToDrawCommand(&command);
  EXPECT_EQ(command.GetData(), "\xD1" "Code 128");
  EXPECT_TRUE(command.GetCodeOK());
  // Modules are there only if the encoder recognised the start character, so the byte reached it
  // in the right form.
  EXPECT_FALSE(command.GetModuleString().empty());
}

// Data the encoder refuses (Code 128 without a start character) is told
// once in the designer, and never while the report prints.
TEST_F(ppBarCodTest, AnEncodingErrorIsToldOnceAndNotWhilePrinting) {
  TppBarCode* bar = Make();
  bar->SetBarCodeType(bcCode128);
  bar->SetAutoEncode(false);
  Shown();
  // The validation accepts any bytes for Code 128. The missing start character is found when the
  // symbol is encoded for measuring.
  bar->SetData("no start");
  // Another change measures the symbol again and meets the same error, which must not be told a
  // second time.
  bar->SetOrientation(orRightToLeft);
  EXPECT_EQ(Shown(), std::vector<std::string>{ppBarCodeText(kStrCode128NoStart)});
  f.report->SetPrinting(true);
  // Two commands, as for two pages, since a message per page would hold up the printing.
  for (Integer page = 0; page < 2; ++page) {
    TppDrawBarCode command(nullptr);
    bar->PropertiesToDrawCommand(&command);
    EXPECT_FALSE(command.GetCodeOK());
  }
  f.report->SetPrinting(false);
  EXPECT_TRUE(Shown().empty());
}

// ---- automatic size ------------------------------------------------------------------------

TEST_F(ppBarCodTest, AutoSizeTakesTheSymbolsSizeTurnedForVerticalOrientations) {
  TppBarCode* bar = Make();
  // A position other than zero, so that the end of the test can tell whether resizing moves the
  // barcode.
  bar->SetmmLeft(5000);
  bar->SetmmTop(3000);
  bar->SetBarCodeType(bcCode39);
  bar->SetData("CODE39");
  const Integer width = bar->GetmmWidth(), height = bar->GetmmHeight();
  EXPECT_GT(width, height);
  // Both orientations stand upright, so width and height change places. Going from one to the
  // other must not turn the size back.
  for (TppBarCodeOrientation o : {orTopToBottom, orBottomToTop}) {
    bar->SetOrientation(o);
    EXPECT_EQ(bar->GetmmWidth(), height);
    EXPECT_EQ(bar->GetmmHeight(), width);
  }
  // Upside down is still horizontal: the first size has to come back exactly, without drift from
  // the turns in between.
  bar->SetOrientation(orRightToLeft);
  EXPECT_EQ(bar->GetmmWidth(), width);
  EXPECT_EQ(bar->GetmmHeight(), height);
  EXPECT_EQ(bar->GetmmLeft(), 5000);
  EXPECT_EQ(bar->GetmmTop(), 3000);
  // Longer data, a longer symbol.
  bar->SetData("CODE39CODE39");
  EXPECT_GT(bar->GetmmWidth(), width);
  // Invalid data leaves the size as it was.
  const Integer before = bar->GetmmWidth();
  // Lower case letters are accepted for Code 39, the number sign is not. With no valid symbol to
  // measure, the last good size is kept.
  bar->SetData("lower#");
  EXPECT_EQ(bar->GetmmWidth(), before);
  // One message for the invalid data: the size check does not tell again.
  EXPECT_EQ(Shown(), std::vector<std::string>{ppBarCodeText(kStrCode39Chars)});
}

// ---- data barcode --------------------------------------------------------------------------

TEST_F(ppBarCodTest, ADataBarcodeShowsItsFieldFormatted) {
  // A text, an integer and a null field. The integer has to arrive as its digits and the null as
  // empty text, not as an error.
  TMemoryPipeline* rows = NewDataPipeline(f.owner, "plRows", {{"Text"}, {"Number", dtInteger}, {"Empty"}},
                                          {{Variant("01234567890"), Variant(Integer{4711}), Null()}});
  rows->Open();
  struct Case {
    const char* field;
    std::string data;
  };
  const Case cases[] = {{"Text", "01234567890"}, {"Number", "4711"}, {"Empty", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    auto* db = Make<TppDBBarCode>();
    db->SetDataPipeline(rows);
    db->SetDataField(c.field);
    EXPECT_EQ(db->GetData(), c.data);
    // The caption gives the field's text as well, not the stored data.
    EXPECT_EQ(db->GetCaption(), c.data);
  }
  rows->Close();
}

TEST_F(ppBarCodTest, ADataBarcodeWithoutDataShowsTheSampleAndPrintsOnlyItsBackground) {
  auto* db = Make<TppDBBarCode>();
  // The sample is shown in design mode only, so the state is set before the data is asked for. The
  // field has a name but no pipeline behind it.
  db->AddState(pstDesigning);
  db->SetDataField("Code");
  // In the designer: the type's sample.
  EXPECT_EQ(db->GetData(), "DBBarCode");
  // The sample follows the type, also for a data barcode: here it is the EAN-13 one in place of
  // \"DBBarCode\".
  db->SetBarCodeType(bcEAN_13);
  EXPECT_EQ(db->GetData(), "0012345678905");
  EXPECT_TRUE(db->GetCodeOK());
  // Printed: no data, so no valid symbol and nothing to encode.
  f.report->SetPrinting(true);
  // Printing wins over designing. A sample on a printed page would look like real data.
  EXPECT_EQ(db->GetData(), "");
  TppDrawBarCode command(nullptr);
  db->PropertiesToDrawCommand(&command);
  f.report->SetPrinting(false);
  EXPECT_EQ(command.GetData(), "");
  EXPECT_FALSE(command.GetCodeOK());
  // Empty data never reaches an encoder, so there are no bars to draw.
  EXPECT_TRUE(command.GetModuleString().empty());
  EXPECT_TRUE(Shown().empty());
}

// A field that cannot be read or converted prints as no data; another
// failure is not swallowed.
TEST_F(ppBarCodTest, AFieldThatFailsGivesNoData) {
  // Replaces the reading of a field with an exception chosen by the test, so each kind of failure
  // can be tried on the same open pipeline.
  class TFailingPipeline : public TMemoryPipeline {
   public:
    explicit TFailingPipeline(TComponent* aOwner) : TMemoryPipeline(aOwner) {}
    void GetFieldValue(const std::string&, Variant&) override {
      switch (failure) {
        case 0: throw EDataError("field read failed");
        case 1: throw EConvertError("not a number");
        case 2: throw EVariantError("not a value");
        // A kind of failure that has nothing to do with reading or converting the value, so it
        // must reach the caller.
        default: throw EFolianError("elsewhere");
      }
    }
    Integer failure = 0;
  };
  auto* failing = new TFailingPipeline(f.owner);
  failing->SetName("plFailing");
  failing->AddColumn("Code");
  // One row makes sure that there is a record to read, so the empty result comes from the
  // exception and not from an empty pipeline.
  failing->AddRow({Variant("1")});
  failing->CreateFields();
  failing->Open();
  auto* db = Make<TppDBBarCode>();
  db->SetDataPipeline(failing);
  db->SetDataField("Code");
  for (Integer failure : {0, 1, 2}) {
    failing->failure = failure;
    EXPECT_EQ(db->GetData(), "") << failure;
  }
  failing->failure = 3;
  // Treating this as no data would hide a real error behind an empty barcode.
  EXPECT_THROW(db->GetData(), EFolianError);
  failing->Close();
}

TEST_F(ppBarCodTest, TheDesignerSeesTheFieldsValueAsData) {
  TMemoryPipeline* rows = NewDataPipeline(f.owner, "plRows", {{"Code"}}, {{Variant("CODE-1")}, {Variant("CODE-2")}});
  rows->Open();
  band->AddState(pstDesigning);
  auto* db = Make<TExposedDBBarCode>();
  // The data barcode and its band are both in design mode, and the barcode counts as attached to
  // the report, before the pipeline is connected.
  db->AddState(pstDesigning | pstReportAttached);
  db->SetDataPipeline(rows);
  db->SetDataField("Code");
  EXPECT_EQ(db->GetData(), "CODE-1");
  // The stored Data follows the field once told.
  db->SetCaption("ignored");
  // The text given as caption is lost: the stored data is taken from the field again.
  EXPECT_EQ(db->StoredData(), "CODE-1");
  rows->Next();
  // The pipeline's notification is sent by hand after the step to the second record, and the
  // stored data is refreshed by it.
  db->Notify(rows, noDataChange);
  EXPECT_EQ(db->StoredData(), "CODE-2");
  rows->Close();
}

// ---- printed symbols read back ------------------------------------------------------------

// What a barcode puts on a printed page reads back as its data: the
// settings, the data (Code 128's text among it) and the check digits reach
// the symbol as the component holds them.
TEST_F(ppBarCodTest, APrintedBarcodeReadsBackAsItsData) {
  // An outside barcode reader is needed. Without it the test fails here instead of passing without
  // having read anything.
  ASSERT_TRUE(OracleInstalled("ZXingReader"));
  TMemoryPipeline* rows = NewDataPipeline(f.owner, "plRows", {{"Code"}}, {{Variant("036000291452")}});
  rows->Open();
  // The barcode is made by a function, so it is built inside its own row and a message of that
  // step is reported for the right one.
  struct Case {
    const char* what;
    std::function<TppCustomBarCode*()> make;
    const char* format;
    std::string read;
    // Empty for symbols without an add-on. The reader must then find none either.
    std::string addOn = "";
  };
  // Returns a function that makes the barcode later. The type and the data are captured by value,
  // since the arguments are gone by then.
  const auto typed = [this](TppBarCodeType aType, const std::string& aData = {}) {
    return [this, aType, aData]() -> TppCustomBarCode* {
      TppBarCode* bar = Make();
      bar->SetBarCodeType(aType);
      // Without given data the sample that the type has just brought stays in place.
      if (!aData.empty()) bar->SetData(aData);
      return bar;
    };
  };
  // The expected text is what the symbol encodes, which can differ from the data. UPC-A gains its
  // check digit, and Codabar's start and stop letters are not part of the text. For 1234567 the
  // check digit is 0, as 3 * (7+5+3+1) + (6+4+2) = 60.
  const Case cases[] = {
      {"UPC-A sample", typed(bcUPC_A), "UPC-A", "012345678905"},
      {"EAN-13 sample", typed(bcEAN_13), "EAN-13", "0012345678905"},
      {"EAN-8 sample", typed(bcEAN_8), "EAN-8", "20123451"},
      {"Code 128 sample", typed(bcCode128), "Code128", "1234 abcd"},
      {"Code 128 typed without AutoEncode",
       [this]() -> TppCustomBarCode* {
         TppBarCode* bar = Make();
         bar->SetBarCodeType(bcCode128);
         bar->SetAutoEncode(false);
         bar->SetData("\xC3\x91Typed B");  // START B as text
         return bar;
       },
       "Code128", "Typed B"},
      {"Code 39", typed(bcCode39, "CODE 39-A"), "Code39", "CODE 39-A"},
      {"Interleaved 2 of 5 with its check digit", typed(bcInt2of5, "1234567"), "ITF", "12345670"},
      {"Codabar sample", typed(bcCodabar), "Codabar", "01234"},
      {"UPC-A with an add-on",
       [this]() -> TppCustomBarCode* {
         TppBarCode* bar = Make();
         bar->SetBarCodeType(bcUPC_A);
         bar->SetAddOnCode("53");
         return bar;
       },
       "UPC-A", "012345678905", "53"},
      {"a data barcode's field",
       [this, rows]() -> TppCustomBarCode* {
         auto* db = Make<TppDBBarCode>();
         db->SetBarCodeType(bcUPC_A);
         db->SetDataPipeline(rows);
         db->SetDataField("Code");
         return db;
       },
       "UPC-A", "036000291452"},
  };
  TTempFolder folder;
  // Numbers the pictures, so no row can read the file of the one before it.
  Integer n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TppCustomBarCode* bar = c.make();
    ASSERT_TRUE(Shown().empty());
    f.report->SetPrinting(true);
    TppDrawBarCode command(nullptr);
    bar->PropertiesToDrawCommand(&command);
    // Turned off before the next assertion, which may leave the test early.
    f.report->SetPrinting(false);
    ASSERT_TRUE(command.GetCodeOK());
    // On a white page at 300 dpi with room around it.
    const std::string path = folder.Path("printed" + std::to_string(n++) + ".png");
    ASSERT_TRUE(WritePng(RenderBarCode(command, 300, 40), path));
    const std::vector<TDecoded> read = ReadZXing(path, c.format);
    ASSERT_FALSE(read.empty()) << "nothing read";
    // The rows above an add-on's bars (its digits stand there) read without
    // it, the rows through them with it.
    bool withAddOn = false;
    for (const TDecoded& symbol : read) {
      EXPECT_EQ(symbol.text, c.read) << Describe(read);
      // For a row without an add-on the second part compares with empty text, so any add-on the
      // reader reports is an error.
      EXPECT_TRUE(symbol.addOn.empty() || symbol.addOn == c.addOn) << Describe(read);
      withAddOn = withAddOn || symbol.addOn == c.addOn;
    }
    // At least one reading has to include the add-on. Rows without one meet this with any reading.
    EXPECT_TRUE(withAddOn) << Describe(read);
  }
  EXPECT_TRUE(Shown().empty());
  rows->Close();
}

// ---- script bridge -------------------------------------------------------------------------

TEST_F(ppBarCodTest, TheBridgeReadsAndWritesThroughTheAccessors) {
  TppBarCode* bar = Make();
  const TraRTTI* rtti = TraRTTIClassRegistry::FindRTTIClass(bar->ClassType());
  ASSERT_NE(rtti, nullptr);
  EXPECT_EQ(rtti->ClassType(), TraTppBarCodeRTTI::StaticClass());
  // Interleaved 2 of 5 is the type the first rows need, since bearer bars are refused on others
  // such as Code 39.
  bar->SetBarCodeType(bcInt2of5);
  Shown();
  struct Case {
    const char* name;
    TraValue value;
    std::function<bool(TppBarCode*)> holds;
  };
  // The rows build on each other and must stay in this order. Bearer bars need the type set above,
  // the add-on needs the UPC-A chosen just before it, and AutoEncode can be turned off visibly
  // only after Code 128 has turned it on.
  const Case cases[] = {
      {"BarWidth", TraValue(Single{0.02f}), [](TppBarCode* b) { return b->GetmmBarWidth() == 508; }},
      {"BearerBars", TraValue(true), [](TppBarCode* b) { return b->GetBearerBars(); }},
      {"CalcCheckDigit", TraValue(false), [](TppBarCode* b) { return !b->GetCalcCheckDigit(); }},
      {"Data", TraValue(std::string("1234")), [](TppBarCode* b) { return b->GetData() == "1234"; }},
      {"PrintHumanReadable", TraValue(false), [](TppBarCode* b) { return !b->GetPrintHumanReadable(); }},
      {"WideBarRatio", TraValue(Single{2.5f}), [](TppBarCode* b) { return b->GetmmWideBarRatio() == 63500; }},
      {"AutoSizeFont", TraValue(false), [](TppBarCode* b) { return !b->GetAutoSizeFont(); }},
      {"BarColor", TraValue(Integer{clRed}), [](TppBarCode* b) { return b->GetBarColor() == clRed; }},
      {"BarCodeType", TraValue(Integer{bcUPC_A}), [](TppBarCode* b) { return b->GetBarCodeType() == bcUPC_A; }},
      {"AddOnCode", TraValue(std::string("12")), [](TppBarCode* b) { return b->GetAddOnCode() == "12"; }},
      {"BarCodeType", TraValue(Integer{bcCode128}), [](TppBarCode* b) { return b->GetBarCodeType() == bcCode128; }},
      {"AutoEncode", TraValue(false), [](TppBarCode* b) { return !b->GetAutoEncode(); }},
      {"Orientation", TraValue(Integer{orTopToBottom}), [](TppBarCode* b) { return b->GetOrientation() == orTopToBottom; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(rtti->WritePropertyValue(bar, c.name, c.value));
    EXPECT_TRUE(c.holds(bar));
    TraValue back;
    ASSERT_TRUE(rtti->ReadPropertyValue(bar, c.name, back));
    // Reading back must give the same kind of value as was written, an integer for an enumeration
    // and a Single for a measure.
    EXPECT_EQ(back, c.value);
  }
  EXPECT_TRUE(Shown().empty());
  // A write goes through the setter's rules.
  EXPECT_TRUE(rtti->WritePropertyValue(bar, "AddOnCode", TraValue(std::string("123"))));
  // The write reports success although the setter refused the value, and the earlier add-on stays.
  // \"123\" also has a wrong length, but the type is now Code 128, and the message tells the type
  // because that rule is tried first.
  EXPECT_EQ(bar->GetAddOnCode(), "12");
  EXPECT_EQ(Shown(), std::vector<std::string>{ppBarCodeText(kStrBarCodeAddOnType)});
  // Other names are the component's.
  TraValue visible;
  ASSERT_TRUE(rtti->ReadPropertyValue(bar, "Visible", visible));
  EXPECT_EQ(visible, TraValue(true));
  TraValue bandValue;
  ASSERT_TRUE(rtti->ReadPropertyValue(bar, "Band", bandValue));
  // The value is compared as a TObject pointer, the form in which the bridge hands out components.
  EXPECT_EQ(bandValue, TraValue(static_cast<TObject*>(band)));
}

TEST_F(ppBarCodTest, TheBridgeDescribesTheBarcodeMembers) {
  struct Case {
    const char* name;
    TraRTTIKind kind;
    // Filled for enumerations and the colour. The simple kinds have an empty type name.
    const char* typeName;
  };
  const Case cases[] = {
      {"AddOnCode", rkString, ""},          {"Data", rkString, ""},
      {"AutoEncode", rkBoolean, ""},        {"AutoSizeFont", rkBoolean, ""},
      {"BearerBars", rkBoolean, ""},        {"CalcCheckDigit", rkBoolean, ""},
      {"PrintHumanReadable", rkBoolean, ""}, {"BarCodeType", rkEnum, "TppBarCodeType"},
      {"BarColor", rkEnum, "TColor"},       {"Orientation", rkEnum, "TppBarCodeOrientation"},
      {"BarWidth", rkSingle, ""},           {"WideBarRatio", rkSingle, ""},
  };
  // Looked up by the class alone: describing members needs no barcode object.
  const TraRTTI* rtti = TraRTTIClassRegistry::FindRTTIClass(TppBarCode::StaticClass());
  ASSERT_NE(rtti, nullptr);
  TStringList names;
  // The list is collected once, and each described member must also appear in it, so that a name
  // cannot be usable but unlisted.
  rtti->ListMemberNames(TppBarCode::StaticClass(), &names);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TraMemberDescriptor desc;
    ASSERT_TRUE(rtti->DescribeMember(TppBarCode::StaticClass(), c.name, desc));
    EXPECT_EQ(desc.DataType, c.kind);
    EXPECT_EQ(desc.TypeName, c.typeName);
    // All of these can be written from a script, which matches the writes made through the bridge
    // in the test above.
    EXPECT_FALSE(desc.ReadOnly);
    EXPECT_GE(names.IndexOf(c.name), 0);
  }
}
