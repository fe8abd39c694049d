// The 1D symbols the engine draws, read back by decoders we did not write:
// every symbology they read, drawn at 300 dpi in the four orientations on a
// bitmap, gives exactly the data drawn (with the check digit the encoder
// computed where the symbology carries one), and nothing else.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "report/barcode/ppBarCodDrwCmd.h"
#include "tests/report/barcode/BarCodeTestSupport.h"
#include "tests/report/output/FileDeviceTesting.h"

namespace {

// A symbol to draw and what a decoder has to read of it.
struct TDecodeCase {
  TppBarCodeType type;
  std::string data;
  std::string expected;  // the data read
  std::string format;    // as the decoder names it
  std::string addOn = {};
  TDecoder decoder = TDecoder::ZXing;
  std::vector<std::string> options = {};
  std::function<void(TppDrawBarCode&)> setUp = nullptr;
};

constexpr TppBarCodeOrientation kOrientations[] = {orLeftToRight, orRightToLeft, orTopToBottom, orBottomToTop};

const char* OrientationName(TppBarCodeOrientation aOrientation) {
  switch (aOrientation) {
    case orLeftToRight:
      return "left to right";
    case orRightToLeft:
      return "right to left";
    case orTopToBottom:
      return "top to bottom";
    default:
      return "bottom to top";
  }
}

// Draws every case in the four orientations and reads each picture with the
// case's decoder: at least one symbol is read, and every symbol read is of
// the case's format and carries exactly its data and its add-on (a decoder
// may also report the main symbol alone, from rows the add-on does not
// reach).
void ExpectRead(const std::vector<TDecodeCase>& aCases) {
  TTempFolder temp;
  std::vector<TDecodeJob> jobs;
  std::vector<std::string> names;
  for (size_t i = 0; i < aCases.size(); ++i) {
    const TDecodeCase& c = aCases[i];
    for (TppBarCodeOrientation orientation : kOrientations) {
      auto command = NewBarCodeCommand(c.type, c.data, orientation);
      command->SetAddOnCode(c.addOn);
      if (c.setUp) c.setUp(*command);
      const std::string file = temp.Path("case" + std::to_string(i) + "-" + std::to_string(orientation) + ".png");
      names.push_back("\"" + Printable(c.data) + "\"" + (c.addOn.empty() ? "" : " + " + c.addOn) + ", " +
                      OrientationName(orientation));
      EXPECT_TRUE(WritePng(RenderBarCode(*command), file)) << names.back();
      jobs.push_back({file, c.decoder, c.options});
    }
  }
  const std::vector<std::vector<TDecoded>> read = DecodeAll(jobs);
  KeepPictures(temp);
  for (size_t j = 0; j < jobs.size(); ++j) {
    const TDecodeCase& c = aCases[j / std::size(kOrientations)];
    SCOPED_TRACE(names[j]);
    ASSERT_FALSE(read[j].empty()) << "nothing read";
    bool addOnRead = false;
    for (const TDecoded& symbol : read[j]) {
      EXPECT_EQ(symbol.format, c.format) << Describe(read[j]);
      EXPECT_EQ(Printable(symbol.text), Printable(c.expected)) << Describe(read[j]);
      if (!symbol.addOn.empty()) {
        EXPECT_EQ(symbol.addOn, c.addOn) << Describe(read[j]);
      }
      addOnRead = addOnRead || (!c.addOn.empty() && symbol.addOn == c.addOn);
    }
    if (!c.addOn.empty()) {
      EXPECT_TRUE(addOnRead) << "the add-on is not read\n" << Describe(read[j]);
    }
  }
}

void CheckDigitOff(TppDrawBarCode& aCommand) { aCommand.SetCalcCheckDigit(false); }
void AutoEncodeOff(TppDrawBarCode& aCommand) { aCommand.SetAutoEncode(false); }

// Code 128's special bytes.
const std::string StartA = "\xD0", StartB = "\xD1", StartC = "\xD2";
const std::string CodeA = "\xCE", CodeB = "\xCD", CodeC = "\xCC", Shift = "\xCB";
// The control character aCode (NUL..US) as set A's byte.
std::string Control(int aCode) { return std::string(1, static_cast<char>(0xD3 + aCode)); }

// ---- the UPC/EAN family -------------------------------------------------------------------------

TEST(ppBarCodeDecode, UPCAndEANSymbolsReadWithTheirCheckDigitsAndAddOns) {
  const std::vector<std::string> upcA = {"UPC-A"}, upcE = {"UPC-E"}, ean13 = {"EAN-13"}, ean8 = {"EAN-8"};
  std::vector<TDecodeCase> cases = {
      // The check digit is computed, and a wrong one given with the data is
      // computed again.
      {bcUPC_A, "01234567890", "012345678905", "UPC-A", {}, TDecoder::ZXing, upcA},
      {bcUPC_A, "72527273070", "725272730706", "UPC-A", {}, TDecoder::ZXing, upcA},
      {bcUPC_A, "012345678901", "012345678905", "UPC-A", {}, TDecoder::ZXing, upcA},
      {bcUPC_A, "036000291452", "036000291452", "UPC-A", {}, TDecoder::ZXing, upcA, CheckDigitOff},
      // UPC-E: read as the number system 0, the six digits and the check
      // digit of the expanded form, which chooses the parities; every rule
      // of the expansion.
      {bcUPC_E, "012345", "00123457", "UPC-E", {}, TDecoder::ZXing, upcE},
      {bcUPC_E, "123450", "01234505", "UPC-E", {}, TDecoder::ZXing, upcE},
      {bcUPC_E, "123451", "01234514", "UPC-E", {}, TDecoder::ZXing, upcE},
      {bcUPC_E, "123452", "01234523", "UPC-E", {}, TDecoder::ZXing, upcE},
      {bcUPC_E, "123453", "01234531", "UPC-E", {}, TDecoder::ZXing, upcE},
      {bcUPC_E, "123454", "01234543", "UPC-E", {}, TDecoder::ZXing, upcE},
      {bcUPC_E, "123455", "01234558", "UPC-E", {}, TDecoder::ZXing, upcE},
      {bcUPC_E, "1234596", "01234596", "UPC-E", {}, TDecoder::ZXing, upcE},
      {bcUPC_E, "654321", "06543217", "UPC-E", {}, TDecoder::ZXing, upcE},
      {bcUPC_E, "0123457", "00123457", "UPC-E", {}, TDecoder::ZXing, upcE, CheckDigitOff},
      // EAN-13: the leading digit chooses the parities of the left half.
      {bcEAN_13, "001234567890", "0012345678905", "EAN-13", {}, TDecoder::ZXing, ean13},
      {bcEAN_13, "400638133393", "4006381333931", "EAN-13", {}, TDecoder::ZXing, ean13},
      {bcEAN_13, "9780201379620", "9780201379624", "EAN-13", {}, TDecoder::ZXing, ean13},
      {bcEAN_13, "4006381333931", "4006381333931", "EAN-13", {}, TDecoder::ZXing, ean13, CheckDigitOff},
      // EAN-8.
      {bcEAN_8, "2012345", "20123451", "EAN-8", {}, TDecoder::ZXing, ean8},
      {bcEAN_8, "9638507", "96385074", "EAN-8", {}, TDecoder::ZXing, ean8},
      {bcEAN_8, "55123457", "55123457", "EAN-8", {}, TDecoder::ZXing, ean8, CheckDigitOff},
      // Add-ons of two digits (the four parities of the value modulo 4) and
      // of five (the parities of their check).
      {bcUPC_A, "01234567890", "012345678905", "UPC-A", "00", TDecoder::ZXing, upcA},
      {bcUPC_A, "01234567890", "012345678905", "UPC-A", "01", TDecoder::ZXing, upcA},
      {bcEAN_13, "001234567890", "0012345678905", "EAN-13", "02", TDecoder::ZXing, ean13},
      {bcUPC_E, "012345", "00123457", "UPC-E", "47", TDecoder::ZXing, upcE},
      {bcEAN_8, "2012345", "20123451", "EAN-8", "12345", TDecoder::ZXing, ean8},
      {bcEAN_13, "978020137962", "9780201379624", "EAN-13", "52495", TDecoder::ZXing, ean13},
      {bcUPC_A, "72527273070", "725272730706", "UPC-A", "90000", TDecoder::ZXing, upcA},
      // zbar as well, which reads an add-on as a symbol of its own.
      {bcEAN_13, "400638133393", "4006381333931", "EAN-13", "12", TDecoder::Zbar, {"ean2.enable"}},
      {bcUPC_A, "01234567890", "012345678905", "UPC-A", "54321", TDecoder::Zbar, {"upca.enable", "ean5.enable"}},
  };
  for (char lead = '0'; lead <= '9'; ++lead) {
    static const char kCheck[] = "2109876543";  // of lead + "12345678901"
    const std::string data = std::string(1, lead) + "12345678901";
    cases.push_back({bcEAN_13, data, data + kCheck[lead - '0'], "EAN-13", {}, TDecoder::ZXing, ean13});
  }
  ExpectRead(cases);
}

// ---- Interleaved 2 of 5 --------------------------------------------------------------------------

TEST(ppBarCodeDecode, Interleaved2of5ReadsWithTheCheckDigitOfAnOddLength) {
  ExpectRead({
      {bcInt2of5, "123456", "123456", "ITF"},
      {bcInt2of5, "0123456789", "0123456789", "ITF"},
      {bcInt2of5, "12345", "123457", "ITF"},
      {bcInt2of5, "1234567", "12345670", "ITF"},
      {bcInt2of5, "9876543", "98765430", "ITF"},
      {bcInt2of5, "00123457", "00123457", "ITF", {}, TDecoder::ZXing, {}, CheckDigitOff},
      {bcInt2of5, "0012345", "00123457", "I2/5", {}, TDecoder::Zbar},
      // A smaller ratio of wide to narrow bars.
      {bcInt2of5, "24680135", "24680135", "ITF", {}, TDecoder::ZXing, {},
       [](TppDrawBarCode& c) { c.SetWideBarRatio(2.5f); }},
  });
}

// ---- Code 128 ------------------------------------------------------------------------------------

TEST(ppBarCodeDecode, Code128ReadsAutomaticallyAndHandEncodedData) {
  ExpectRead({
      // Automatic encoding: pairs of digits, lower case, control characters
      // (in set A, through a shift or a switch), and mixes of them.
      {bcCode128, "1234 abcd", "1234 abcd", "Code128"},
      {bcCode128, "Hello World", "Hello World", "Code128"},
      {bcCode128, "0123456789012", "0123456789012", "Code128"},
      {bcCode128, "abc123456def7", "abc123456def7", "Code128"},
      {bcCode128, "AB" + Control('\r') + "CD", "AB\rCD", "Code128"},
      {bcCode128, "ab" + Control('\t') + "cd", "ab\tcd", "Code128"},
      {bcCode128, Control(0) + Control(1) + "X" + Control(0x1F), std::string("\0\1X\x1F", 4), "Code128"},
      {bcCode128, "x" + Control('\n') + Control('\r') + "yz 42", "x\n\ryz 42", "Code128"},
      {bcCode128, "Order 20261214-0042/ab", "Order 20261214-0042/ab", "Code128"},
      {bcCode128, "{|}~`", "{|}~`", "Code128"},
      // By hand: a start, switches, a shift.
      {bcCode128, StartB + "Code B", "Code B", "Code128", {}, TDecoder::ZXing, {}, AutoEncodeOff},
      {bcCode128, StartC + "123456", "123456", "Code128", {}, TDecoder::ZXing, {}, AutoEncodeOff},
      {bcCode128, StartA + "ABC" + Control('\r'), "ABC\r", "Code128", {}, TDecoder::ZXing, {}, AutoEncodeOff},
      {bcCode128, StartC + "1234" + CodeB + "ab" + CodeC + "56", "1234ab56", "Code128", {}, TDecoder::ZXing, {},
       AutoEncodeOff},
      {bcCode128, StartB + "ab" + Shift + Control('\r') + "cd", "ab\rcd", "Code128", {}, TDecoder::ZXing, {},
       AutoEncodeOff},
      {bcCode128, StartB + "a" + CodeA + Control('\t') + "B", "a\tB", "Code128", {}, TDecoder::ZXing, {},
       AutoEncodeOff},
      {bcCode128, "Zbar 128", "Zbar 128", "CODE-128", {}, TDecoder::Zbar},
  });
}

// ---- Code 39 -------------------------------------------------------------------------------------

TEST(ppBarCodeDecode, Code39ReadsInUpperCaseWithoutItsAsterisks) {
  ExpectRead({
      {bcCode39, "CODE39", "CODE39", "Code39"},
      {bcCode39, "*ABC-123*", "ABC-123", "Code39"},
      {bcCode39, "abc 12", "ABC 12", "Code39"},
      {bcCode39, "A$B%C+D-E.F/G H", "A$B%C+D-E.F/G H", "Code39"},
      {bcCode39, "0123456789", "0123456789", "Code39"},
      {bcCode39, "WIDE2", "WIDE2", "Code39", {}, TDecoder::ZXing, {},
       [](TppDrawBarCode& c) { c.SetWideBarRatio(2.2f); }},
      {bcCode39, "ZBAR-39", "ZBAR-39", "CODE-39", {}, TDecoder::Zbar},
  });
}

// ---- Codabar -------------------------------------------------------------------------------------

TEST(ppBarCodeDecode, CodabarReadsWithItsOwnStartAndStop) {
  ExpectRead({
      // ZXingReader leaves the start and stop characters out, zbar keeps them.
      {bcCodabar, "A01234B", "01234", "Codabar"},
      {bcCodabar, "B9876543210C", "9876543210", "Codabar"},
      {bcCodabar, "C-$:/.+D", "-$:/.+", "Codabar"},
      {bcCodabar, "A01234B", "A01234B", "Codabar", {}, TDecoder::Zbar},
      {bcCodabar, "d1234a", "D1234A", "Codabar", {}, TDecoder::Zbar},
      {bcCodabar, "C40156+9B", "C40156+9B", "Codabar", {}, TDecoder::Zbar},
  });
}

}  // namespace
