// Data a symbology cannot carry never becomes a symbol that reads as other
// data: the component refuses it with its message and prints only the
// background; a draw command that gets it anyway (through an archive, or
// changed after the component made it) draws a symbol that reads as exactly
// its data or one that reads as nothing. Settings out of range (a bar width
// of 0, a ratio of 0 or below, an add-on that is not 2 or 5 digits) are
// refused by the component and do no harm on a draw command.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/GuiSystem.h"
#include "report/barcode/ppBarCod.h"
#include "report/barcode/ppBarCodDrwCmd.h"
#include "report/barcode/ppBarCodeTexts.h"
#include "report/model/ppUserInterface.h"
#include "tests/report/barcode/BarCodeTestSupport.h"
#include "tests/report/output/FileDeviceTesting.h"

namespace {

// Every picture read by ZXingReader (all formats), in parallel.
std::vector<std::vector<TDecoded>> ReadAll(const std::vector<std::string>& aFiles) {
  std::vector<TDecodeJob> jobs;
  for (const std::string& f : aFiles) jobs.push_back({f, TDecoder::ZXing, {}});
  return DecodeAll(jobs);
}

// What a symbol must read as: nothing (the symbol is refused and shows its
// background, or shows no symbol at all), or exactly one text, without an
// add-on, from every row that reads.
using TExpectedRead = std::optional<std::string>;
const TExpectedRead kNothingRead = std::nullopt;
TExpectedRead Reads(const std::string& aText) { return aText; }

void ExpectRead(const std::vector<TDecoded>& aRead, const TExpectedRead& aExpected) {
  if (!aExpected) {
    EXPECT_TRUE(aRead.empty()) << "refused, yet read:\n" << Describe(aRead);
    return;
  }
  ASSERT_FALSE(aRead.empty()) << "nothing read, expected \"" << Printable(*aExpected) << "\"";
  for (const TDecoded& symbol : aRead) {
    EXPECT_EQ(Printable(symbol.text), Printable(*aExpected)) << Describe(aRead);
    EXPECT_EQ(symbol.addOn, "") << Describe(aRead);
  }
}

struct TRefusedData {
  TppBarCodeType type;
  std::string data;
  Integer message;  // 0: refused without a message
  bool calcCheckDigit = true;
};

const std::vector<TRefusedData> kRefused = {
    {bcUPC_A, "0123456789A", kStrUPCANumeric},
    {bcUPC_A, "123", kStrUPCALength},
    {bcUPC_A, "0123456789012", kStrUPCALength},
    {bcUPC_A, "72527273070", kStrUPCACheckDigit, false},
    {bcUPC_A, "", 0},
    {bcUPC_E, "12345", kStrUPCELength},
    {bcUPC_E, "01234a", kStrUPCENumeric},
    {bcEAN_13, "12345678901234", kStrEAN13Length},
    {bcEAN_13, "40063813339X", kStrEAN13Numeric},
    {bcEAN_8, "12345", kStrEAN8Length},
    {bcEAN_8, "1234567", kStrEAN8CheckDigit, false},
    {bcInt2of5, "12A456", kStrInt2of5Numeric},
    {bcInt2of5, "12345", kStrInt2of5Even, false},
    {bcCode39, "AB#C", kStrCode39Chars},
    {bcCode39, "ab_c", kStrCode39Chars},
    {bcCodabar, "A12X4B", kStrCodabarChars},
    {bcCodabar, "1234", kStrCodabarStartStop},
    {bcCodabar, "A12B34B", kStrCodabarInner1},
    {bcCode39, "", 0},
};

TEST(ppBarCodeBadInput, TheComponentRefusesDataItsSymbologyCannotCarryAndPrintsOnlyTheBackground) {
  EnsureGuiSystem();
  TTempFolder temp;
  std::vector<std::string> files;
  for (size_t i = 0; i < kRefused.size(); ++i) {
    const TRefusedData& c = kRefused[i];
    SCOPED_TRACE("\"" + c.data + "\" as " + std::to_string(c.type));
    TRecordingUserInterface ui;
    TppUserInterfaceScope scope(ui);
    TComponentPtr<TppBarCode> barCode(new TppBarCode(nullptr));
    barCode->SetBarCodeType(c.type);
    barCode->SetCalcCheckDigit(c.calcCheckDigit);
    ui.Clear();
    barCode->SetData(c.data);
    EXPECT_FALSE(barCode->GetCodeOK());
    EXPECT_EQ(barCode->GetData(), c.data);
    if (c.message)
      EXPECT_EQ(ui.messages, std::vector<std::string>{ppBarCodeText(c.message)});
    else
      EXPECT_TRUE(ui.messages.empty());

    TComponentPtr<TppDrawBarCode> command(new TppDrawBarCode(nullptr));
    barCode->PropertiesToDrawCommand(command.get());
    EXPECT_FALSE(command->GetCodeOK());
    const TPixels picture = RenderBarCode(*command);
    // The background alone.
    EXPECT_FALSE(picture.HasInk());
    if (picture.width > 0) {
      files.push_back(temp.Path("refused" + std::to_string(i) + ".png"));
      ASSERT_TRUE(WritePng(picture, files.back()));
    }
  }
  for (const std::vector<TDecoded>& read : ReadAll(files)) ExpectRead(read, kNothingRead);
}

// Data that reached a draw command with CodeOK set, and what its symbol reads
// as.
struct TUncheckedData {
  TppBarCodeType type;
  std::string data;
  TExpectedRead read;
  std::function<void(TppDrawBarCode&)> setUp = nullptr;
};

TEST(ppBarCodeBadInput, ADrawCommandGivenDataItsSymbologyCannotCarryDrawsNothingThatReadsAsOtherData) {
  const std::vector<TUncheckedData> cases = {
      {bcUPC_A, "0123456789A", kNothingRead},
      {bcUPC_A, "123", kNothingRead},
      {bcUPC_A, "01234567890123", kNothingRead},
      {bcUPC_E, "12345", kNothingRead},
      {bcEAN_13, "12345678901234", kNothingRead},
      // The thirteenth digit is the check digit of the first twelve.
      {bcEAN_13, "40063813339310", kNothingRead},
      {bcEAN_8, "1234", kNothingRead},
      {bcEAN_8, "123456789", kNothingRead},
      {bcInt2of5, "12A456", kNothingRead},
      {bcInt2of5, "12345", kNothingRead, [](TppDrawBarCode& c) { c.SetCalcCheckDigit(false); }},
      {bcCode39, "AB#C", kNothingRead},
      {bcCode39, "AB\xC4" "C", kNothingRead},
      {bcCodabar, "A12X4B", kNothingRead},
      {bcCodabar, "A12;4B", kNothingRead},
      // Code 128's own errors: no start, a lower-case letter in set A, half
      // a pair of digits, a start inside.
      {bcCode128, "ABC", kNothingRead, [](TppDrawBarCode& c) { c.SetAutoEncode(false); }},
      {bcCode128, "\xD0" "AbC", kNothingRead, [](TppDrawBarCode& c) { c.SetAutoEncode(false); }},
      {bcCode128, "\xD2" "123", kNothingRead, [](TppDrawBarCode& c) { c.SetAutoEncode(false); }},
      {bcCode128, "\xD1" "AB\xD1" "C", kNothingRead, [](TppDrawBarCode& c) { c.SetAutoEncode(false); }},
      // A byte no code set holds (control characters travel as D3h-F2h):
      // the automatic encoding keeps it and the encoder refuses the symbol.
      {bcCode128, "A\x01" "B", kNothingRead},
  };
  TTempFolder temp;
  std::vector<std::string> files;
  for (size_t i = 0; i < cases.size(); ++i) {
    const TUncheckedData& c = cases[i];
    TRecordingUserInterface ui;
    TppUserInterfaceScope scope(ui);
    auto command = NewBarCodeCommand(c.type, c.data);
    if (c.setUp) c.setUp(*command);
    const TPixels picture = RenderBarCode(*command);
    files.push_back(temp.Path("unchecked" + std::to_string(i) + ".png"));
    if (!WritePng(picture, files.back())) files.back().clear();  // nothing measured: nothing to read
  }
  const std::vector<std::vector<TDecoded>> read = ReadAll(files);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE("\"" + Printable(cases[i].data) + "\" as " + std::to_string(cases[i].type));
    ExpectRead(read[i], cases[i].read);
  }
}

TEST(ppBarCodeBadInput, Code128EncodingErrorsAreToldOnceAndNeverWhilePrinting) {
  EnsureGuiSystem();
  TRecordingUserInterface ui;
  TppUserInterfaceScope scope(ui);
  auto command = NewBarCodeCommand(bcCode128, "ABC");
  command->SetAutoEncode(false);
  RenderBarCode(*command);
  RenderBarCode(*command);
  EXPECT_FALSE(command->GetCodeOK());
  EXPECT_TRUE(command->GetModuleString().empty());
  EXPECT_EQ(ui.messages, std::vector<std::string>{ppBarCodeText(kStrCode128NoStart)});

  // While printing nothing is shown.
  ui.Clear();
  auto printed = NewBarCodeCommand(bcCode128, "\xD0" "ab");
  printed->SetAutoEncode(false);
  printed->SetPrinting(true);
  printed->BuildModuleString(300);
  EXPECT_FALSE(printed->GetCodeOK());
  EXPECT_TRUE(ui.messages.empty());
}

TEST(ppBarCodeBadInput, SettingsOutOfRangeAreRefusedAndDoNoHarmOnADrawCommand) {
  EnsureGuiSystem();
  TTempFolder temp;
  TRecordingUserInterface ui;
  TppUserInterfaceScope scope(ui);
  // The component keeps its values.
  TComponentPtr<TppBarCode> barCode(new TppBarCode(nullptr));
  barCode->SetBarCodeType(bcUPC_A);
  barCode->SetData("01234567890");
  const Integer width = barCode->GetmmBarWidth();
  const Single ratio = barCode->GetWideBarRatio();
  ui.Clear();
  barCode->SetBarWidth(0);
  EXPECT_EQ(barCode->GetmmBarWidth(), width);
  EXPECT_EQ(ui.messages.size(), 1u);
  for (Single bad : {0.0f, -1.0f}) {
    barCode->SetWideBarRatio(bad);
    EXPECT_EQ(barCode->GetWideBarRatio(), ratio);
  }
  ui.Clear();
  for (const char* addOn : {"1A", "123", "1"}) barCode->SetAddOnCode(addOn);
  EXPECT_EQ(barCode->GetAddOnCode(), "");
  EXPECT_EQ(ui.messages, std::vector<std::string>(3, ppBarCodeText(kStrBarCodeAddOnLength)));

  // A draw command given them anyway: a width of 0 builds no symbol, a
  // ratio of 0 or below drops the wide elements, so that nothing reads;
  // an add-on it cannot carry is left out and the main symbol reads alone.
  struct TCase {
    TppBarCodeType type;
    std::string data;
    TExpectedRead read;
    std::function<void(TppDrawBarCode&)> setUp;
  };
  const std::vector<TCase> cases = {
      {bcCode39, "WIDTH0", kNothingRead, [](TppDrawBarCode& c) { c.SetBarWidth(0); }},
      {bcUPC_A, "01234567890", kNothingRead, [](TppDrawBarCode& c) { c.SetBarWidth(0); }},
      {bcCode39, "RATIO", kNothingRead, [](TppDrawBarCode& c) { c.SetWideBarRatio(0); }},
      {bcCode39, "RATIO", kNothingRead, [](TppDrawBarCode& c) { c.SetWideBarRatio(-3); }},
      {bcInt2of5, "123456", kNothingRead, [](TppDrawBarCode& c) { c.SetWideBarRatio(-1); }},
      {bcCodabar, "A1234B", kNothingRead, [](TppDrawBarCode& c) { c.SetWideBarRatio(-2); }},
      {bcUPC_A, "01234567890", Reads("012345678905"), [](TppDrawBarCode& c) { c.SetAddOnCode("1A"); }},
      {bcEAN_13, "400638133393", Reads("4006381333931"), [](TppDrawBarCode& c) { c.SetAddOnCode("123"); }},
      {bcCode39, "ADDON", Reads("ADDON"), [](TppDrawBarCode& c) { c.SetAddOnCode("12"); }},
  };
  std::vector<std::string> files;
  for (size_t i = 0; i < cases.size(); ++i) {
    auto command = NewBarCodeCommand(cases[i].type, cases[i].data);
    cases[i].setUp(*command);
    files.push_back(temp.Path("setting" + std::to_string(i) + ".png"));
    if (!WritePng(RenderBarCode(*command), files.back())) files.back().clear();
    EXPECT_TRUE(command->GetAddOnModuleString().empty()) << i;
  }
  const std::vector<std::vector<TDecoded>> read = ReadAll(files);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].data);
    ExpectRead(read[i], cases[i].read);
  }
}

}  // namespace
