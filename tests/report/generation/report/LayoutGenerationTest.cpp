// A layout in text form, shaped like the quote (a dynamic detail band taller
// than a page holding an image, a centred stretching memo, labels, lines and
// a date, and a footer band), read into bands and components and generated
// page by page: every component where the layout puts it to the thousandth
// of a millimetre, the rest of the detail band continuing at the top of the
// next page, nothing drawn twice; and hostile layouts that must neither crash
// nor loop.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/graphics/Graphics.h"
#include "report/generation/core/ppBands.h"
#include "report/generation/core/ppCtrls.h"
#include "report/generation/data/ppVar.h"
#include "report/generation/printables/ppGraphics.h"
#include "report/generation/printables/ppMemo.h"
#include "report/output/pages/ppDrwCmd.h"
#include "report/output/pages/ppPage.h"
#include "report/output/text/ppPlainText.h"
#include "tests/TestSupport.h"
#include "tests/report/generation/GenerationTestSupport.h"

// The detail band with the common band engine.
class TLayoutDetailBand : public TppDetailBand {
  FOLIAN_CLASS(TLayoutDetailBand, TppDetailBand)

 public:
  explicit TLayoutDetailBand(TComponent* aOwner) : TppDetailBand(aOwner) { SetPrintCount(1); }

 protected:
  std::unique_ptr<IppBandEngine> CreateBandEngine(TppColumnTraversalType) override {
    return std::make_unique<TCommonBandEngine>(this);
  }
};

FOLIAN_IMPLEMENT_CLASS(TLayoutDetailBand, TppDetailBand, nullptr)

namespace {

std::string ReadTextFile(const std::string& aName) { return TestDataText(aName); }

// The "Picture.Data = { ... }" block of the progressive JPEG fixture.
std::string PictureDataBlock() {
  const std::string image = ReadTextFile("generation/image-progressive.txt");
  const auto from = image.find("  Picture.Data = {");
  const auto to = image.find('}', from);
  if (from == std::string::npos || to == std::string::npos) return {};
  return image.substr(from, to + 1 - from) + "\n";
}

// Indents every line of aText by aDepth blanks.
std::string Indented(const std::string& aText, int aDepth) {
  std::string out, line;
  std::istringstream in(aText);
  while (std::getline(in, line)) out += std::string(aDepth, ' ') + line + "\n";
  return out;
}

// mm values of a component.
std::string Box(Integer aLeft, Integer aTop, Integer aWidth, Integer aHeight) {
  return "mmHeight = " + std::to_string(aHeight) + "\nmmLeft = " + std::to_string(aLeft) +
         "\nmmTop = " + std::to_string(aTop) + "\nmmWidth = " + std::to_string(aWidth) + "\n";
}

std::string Font(bool aBold = false) {
  return "Font.Charset = DEFAULT_CHARSET\nFont.Color = clBlack\nFont.Name = 'Arial'\nFont.Size = 10\n"
         "Font.Style = [" +
         std::string(aBold ? "fsBold" : "") + "]\n";
}

std::string Label(const std::string& aName, const std::string& aCaption, Integer aLeft, Integer aTop,
                  bool aBold = false) {
  return "object " + aName + ": TppLabel\nUserName = '" + aName.substr(2) + "'\nCaption = '" + aCaption + "'\n" +
         Font(aBold) + "Transparent = True\n" + Box(aLeft, aTop, 20000, 4233) + "end\n";
}

std::string Line(const std::string& aName, Integer aTop) {
  return "object " + aName + ": TppLine\nUserName = '" + aName.substr(2) + "'\nWeight = 0.75\n" +
         Box(5556, aTop, 184944, 3969) + "end\n";
}

const char* const kMemoLines[] = {"STOVES AND TILES, Owner", "", "11000 City, Street 1",
                                  "Tel: 011 111 111  Fax: 011 222 222", "Account: 160-0000000000000-00", "",
                                  "Tax no: 100000000", "Reg. no: 20000000", "Activity: 4332", "",
                                  "E-mail: office@example.com", "Web: www.example.com"};

// aDetailClass: the detail band's class (the test band generation, or the
// real detail band with its band engine).
std::string QuoteLikeLayout(const std::string& aDetailClass = "TLayoutDetailBand") {
  std::string memo = "object ppMemo1: TppMemo\nUserName = 'Memo1'\nCharWrap = False\n" + Font() +
                     "KeepTogether = True\nLines.Strings = (\n";
  for (const char* line : kMemoLines) memo += "  '" + std::string(line) + "'\n";
  memo += ")\nStretch = True\nTextAlignment = taCentered\nTransparent = True\n" +
          Box(82550, 2646, 94986, 52123) + "mmBottomOffset = 0\nmmOverFlowOffset = 0\nmmStopPosition = 0\n"
          "mmLeading = 0\nend\n";
  std::string image = "object ppImage1: TppImage\nUserName = 'Image1'\nMaintainAspectRatio = False\nStretch = True\n" +
                      PictureDataBlock() + Box(7938, 0, 55563, 51594) + "end\n";
  std::string date =
      "object ppSystemVariable1: TppSystemVariable\nUserName = 'SystemVariable1'\nDisplayFormat = 'd-mmm-yyyy'\n" +
      Font(true) + "Save = True\nSaveOrder = 0\nTransparent = True\n" + Box(27000, 55000, 20659, 4128) + "end\n";
  std::string detail = image + memo + Label("ppLabel1", "Racun od:", 8000, 55000) + date + Line("ppLine2", 64029) +
                       Label("ppLabel2", "NAZIV  PROIZVODA:", 7673, 65088, true) + Line("ppLine1", 69850) +
                       Label("ppLabel300", "Potpis", 150000, 495000);
  std::string footer = Label("ppLabel255", "Footer notice", 50000, 3000);
  return "object ppReport1: TppCustomReport\n"
         "  Version = '10.09'\n"
         "  Units = utMillimeters\n"
         "  object ppDetailBand1: " + aDetailClass + "\n"
         "    PrintHeight = phDynamic\n"
         "    Save = True\n"
         "    mmBottomOffset = 0\n"
         "    mmHeight = 504297\n"
         "    mmPrintPosition = 0\n" +
         Indented(detail, 4) +
         "  end\n"
         "  object ppFooterBand1: TppFooterBand\n"
         "    mmBottomOffset = 0\n"
         "    mmHeight = 13229\n"
         "    mmPrintPosition = 0\n" +
         Indented(footer, 4) +
         "  end\n"
         "end\n";
}

// What a page shows: each drawing component's user name with its box.
struct TDrawn {
  std::string kind;
  TRect box;  // left, top, right, bottom
};

class LayoutGeneration : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterClass(TLayoutDetailBand::StaticClass());
    ppSetPrinterCanvasProvider(nullptr);
    fx.SetPage(TTestPage{210000, 297000, 6350, 6350, 6350, 6350});
  }
  void TearDown() override { UnRegisterClass(TLayoutDetailBand::StaticClass()); }

  void Read(const std::string& aLayout) { ReadBinary(TextToBinary(aLayout), fx.report); }

  TppCustomBand* Band(const std::string& aName) {
    for (Integer i = 0; i < fx.report->GetBandCount(); ++i)
      if (fx.report->GetBand(i)->GetName() == aName) return dynamic_cast<TppCustomBand*>(fx.report->GetBand(i));
    return nullptr;
  }

  // Generates the detail band, then the footer, on a fresh page; answers the
  // page's draw commands by the user name of the component that made them.
  std::map<std::string, TDrawn> RunPage() {
    TppPage* page = fx.engine->GetPage();
    page->FreeDrawCommands();
    fx.engine->SetPrintPosition(6350, 6350, 203650, 6350);
    fx.engine->SetMaxBottom(0);
    fx.engine->IncludePrintState(bfDetail | bfFooter);
    // The page is delivered: every band puts its draw commands on it.
    for (Integer i = 0; i < fx.report->GetBandCount(); ++i) {
      fx.report->GetBand(i)->SetDrawPage(true);
      fx.report->GetBand(i)->NotifyPageStart();
    }
    Band("ppDetailBand1")->Generate();
    Band("ppFooterBand1")->Generate();
    std::map<std::string, TDrawn> drawn;
    for (Integer i = 0; i < page->DrawCommandCount(); ++i) {
      TppDrawCommand* command = page->DrawCommands(i);
      auto* component = dynamic_cast<TppComponent*>(command->GetClickComponent());
      const std::string name = component ? component->GetUserName() : command->ClassName();
      EXPECT_EQ(drawn.count(name), 0u) << name << " drawn twice on one page";
      drawn[name] = {command->ClassName(),
                     Rect(command->GetLeft(), command->GetTop(), command->GetLeft() + command->GetWidth(),
                          command->GetTop() + command->GetHeight())};
    }
    return drawn;
  }

  void StartRun() {
    for (Integer i = 0; i < fx.report->GetBandCount(); ++i) {
      fx.report->GetBand(i)->PrepareObjects();
      fx.report->GetBand(i)->ResetGenerationState();
    }
  }

  TGenerationFixture fx;
};

TEST_F(LayoutGeneration, EveryComponentReadsWithItsStoredProperties) {
  ASSERT_FALSE(PictureDataBlock().empty());
  Read(QuoteLikeLayout());
  ASSERT_EQ(fx.report->GetBandCount(), 2);
  auto* detail = Band("ppDetailBand1");
  auto* footer = Band("ppFooterBand1");
  ASSERT_TRUE(detail && footer);
  EXPECT_EQ(detail->GetmmHeight(), 504297);
  EXPECT_EQ(detail->GetPrintHeight(), phDynamic);
  EXPECT_EQ(detail->GetObjectCount(), 8);

  EXPECT_EQ(footer->GetObjectCount(), 1);
  EXPECT_EQ(fx.report->GetUnits(), utMillimeters);

  auto* image = dynamic_cast<TppImage*>(detail->GetObject(0));
  ASSERT_NE(image, nullptr);
  EXPECT_TRUE(image->GetStretch());
  EXPECT_FALSE(image->GetMaintainAspectRatio());
  EXPECT_EQ(image->GetPicture()->GetWidth(), 24);
  EXPECT_EQ(image->GetPicture()->GetHeight(), 16);
  EXPECT_FLOAT_EQ(image->GetLeft(), 7.938f);

  auto* memo = dynamic_cast<TppMemo*>(detail->GetObject(1));
  ASSERT_NE(memo, nullptr);
  EXPECT_EQ(memo->GetLines()->GetCount(), 12);
  EXPECT_EQ(memo->GetLines()->Get(3), kMemoLines[3]);
  EXPECT_TRUE(memo->GetStretch());
  EXPECT_TRUE(memo->GetKeepTogether());
  EXPECT_EQ(memo->GetTextAlignment(), taCentered);
  EXPECT_EQ(memo->GetmmTop(), 2646);

  auto* date = dynamic_cast<TppSystemVariable*>(detail->GetObject(3));
  ASSERT_NE(date, nullptr);
  EXPECT_EQ(date->GetVarType(), vtDate);
  EXPECT_EQ(date->GetDisplayFormat(), "d-mmm-yyyy");
  EXPECT_TRUE(date->GetFont()->GetStyle().Contains(fsBold));
  ASSERT_GE(detail->GetSaveCount(), 1);
  EXPECT_EQ(detail->GetSaveText(0), date);

  auto* line = dynamic_cast<TppLine*>(detail->GetObject(4));
  ASSERT_NE(line, nullptr);
  EXPECT_FLOAT_EQ(line->GetWeight(), 0.75f);
  EXPECT_EQ(line->GetmmTop(), 64029);

  auto* heading = dynamic_cast<TppLabel*>(detail->GetObject(5));
  ASSERT_NE(heading, nullptr);
  EXPECT_EQ(heading->GetCaption(), "NAZIV  PROIZVODA:");
  EXPECT_TRUE(heading->GetAutoSize());
  EXPECT_FLOAT_EQ(heading->GetTop(), 65.088f);

  // Written back and read again, the layout reads the same.
  const std::string text = BinaryToText(BinaryOf(fx.report));
  TGenerationFixture again;
  ReadBinary(TextToBinary(text), again.report);
  EXPECT_EQ(BinaryToText(BinaryOf(again.report)), text);
}

// A4 with 6.35 mm margins: the footer (13.229 mm) starts at 277421, which is
// the detail band's page bottom. The signature label at 495 mm does not fit
// on page 1; on page 2 it starts at the top of the band, moved up by its own
// mmTop; nothing of page 1 is drawn again.
TEST_F(LayoutGeneration, DetailTallerThanThePageContinuesWithTheComponentsLeft) {
  Read(QuoteLikeLayout());
  StartRun();

  const auto page1 = RunPage();
  EXPECT_TRUE(Band("ppDetailBand1")->GetOutOfSpace());
  EXPECT_TRUE(Band("ppDetailBand1")->GetPartialGeneration());
  const struct {
    const char* name;
    Integer left, top;
  } expected[] = {
      {"Image1", 7938 + 6350, 6350},       {"Memo1", 82550 + 6350, 2646 + 6350},
      {"Label1", 8000 + 6350, 55000 + 6350}, {"SystemVariable1", 27000 + 6350, 55000 + 6350},
      {"Line2", 5556 + 6350, 64029 + 6350},  {"Label2", 7673 + 6350, 65088 + 6350},
      {"Line1", 5556 + 6350, 69850 + 6350},  {"Label255", 50000 + 6350, 277421 + 3000},
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(e.name);
    ASSERT_EQ(page1.count(e.name), 1u);
    EXPECT_EQ(page1.at(e.name).box.Left, e.left);
    EXPECT_EQ(page1.at(e.name).box.Top, e.top);
  }
  EXPECT_EQ(page1.count("Label300"), 0u) << "the signature does not fit on page 1";
  EXPECT_EQ(page1.at("Image1").box.Right - page1.at("Image1").box.Left, 55563);
  // The memo's twelve lines all fit on page 1 (it keeps together).
  EXPECT_GT(page1.at("Memo1").box.Bottom, page1.at("Memo1").box.Top);

  const auto page2 = RunPage();
  EXPECT_FALSE(Band("ppDetailBand1")->GetOutOfSpace());
  ASSERT_EQ(page2.count("Label300"), 1u);
  EXPECT_EQ(page2.at("Label300").box.Left, 150000 + 6350);
  EXPECT_EQ(page2.at("Label300").box.Top, 6350);
  EXPECT_EQ(page2.count("Label255"), 1u) << "the footer prints on every page";
  for (const char* name : {"Image1", "Memo1", "Label1", "SystemVariable1", "Line1", "Line2", "Label2"})
    EXPECT_EQ(page2.count(name), 0u) << name << " drawn again on page 2";
}

// The real detail band, generating through its band engine, places the quote
// exactly as the common band generation does, page by page; the report has no
// pipeline, so the band completes after its one instance.
TEST_F(LayoutGeneration, TheBandEngineGivesTheSamePagesAsTheCommonGeneration) {
  Read(QuoteLikeLayout());
  StartRun();
  const auto common1 = RunPage();
  const auto common2 = RunPage();

  TGenerationFixture real;
  real.SetPage(TTestPage{210000, 297000, 6350, 6350, 6350, 6350});
  std::swap(fx.report, real.report);
  std::swap(fx.engine, real.engine);
  Read(QuoteLikeLayout("TppDetailBand"));
  auto* detail = dynamic_cast<TppDetailBand*>(Band("ppDetailBand1"));
  ASSERT_NE(detail, nullptr);
  StartRun();
  ASSERT_NE(detail->GetBandEngine(), nullptr);
  const auto engine1 = RunPage();
  EXPECT_TRUE(detail->GetPartialGeneration());
  const auto engine2 = RunPage();
  EXPECT_TRUE(detail->GetGenerationComplete());
  std::swap(fx.report, real.report);
  std::swap(fx.engine, real.engine);

  for (const auto& [common, engine] : {std::pair{&common1, &engine1}, std::pair{&common2, &engine2}}) {
    ASSERT_EQ(engine->size(), common->size());
    for (const auto& [name, drawn] : *common) {
      SCOPED_TRACE(name);
      ASSERT_EQ(engine->count(name), 1u);
      EXPECT_EQ(engine->at(name).kind, drawn.kind);
      EXPECT_EQ(engine->at(name).box, drawn.box);
    }
  }
}

// A caption written before generating is what the page shows; an auto-sized
// label takes the width of its new text.
TEST_F(LayoutGeneration, CaptionWrittenBeforeGeneratingIsPrinted) {
  Read(QuoteLikeLayout());
  TppComponent* found = nullptr;
  Integer b = 0, o = 0;
  ASSERT_TRUE(fx.report->LocateObject("ppLabel1", b, o));
  found = fx.report->GetBand(b)->GetObject(o);
  auto* label = dynamic_cast<TppLabel*>(found);
  ASSERT_NE(label, nullptr);
  const Integer before = label->GetmmWidth();
  label->SetCaption("Racun od: 12.12.2026, a much longer caption");
  EXPECT_GT(label->GetmmWidth(), before);
  StartRun();
  RunPage();
  TppPage* page = fx.engine->GetPage();
  bool seen = false;
  for (Integer i = 0; i < page->DrawCommandCount(); ++i)
    if (auto* text = dynamic_cast<TppDrawText*>(page->DrawCommands(i)))
      if (text->GetText() == "Racun od: 12.12.2026, a much longer caption") seen = true;
  EXPECT_TRUE(seen);
}

// Hostile layouts give the reader's error or generate in bounded time.
TEST_F(LayoutGeneration, HostileLayoutsNeitherCrashNorLoop) {
  struct Case {
    const char* what;
    std::string layout;
    bool readError;
  };
  const std::string head = "object ppReport1: TppCustomReport\n  Version = '10.09'\n  Units = utMillimeters\n";
  const Case cases[] = {
      {"unknown component class",
       head + "  object ppDetailBand1: TLayoutDetailBand\n    object ppX: TNoSuchThing\n    end\n  end\nend\n", true},
      {"a negative band height",
       head + "  object ppDetailBand1: TLayoutDetailBand\n    mmHeight = -5000\n  end\nend\n", true},
      {"a negative component width",
       head + "  object ppDetailBand1: TLayoutDetailBand\n" +
           Indented("object ppLabel1: TppLabel\nCaption = 'x'\nmmWidth = -1000\nend\n", 4) + "  end\nend\n",
       true},
      {"a negative legacy component height",
       head + "  object ppDetailBand1: TLayoutDetailBand\n" +
           Indented("object ppLabel1: TppLabel\nCaption = 'x'\nHeight = -7\nend\n", 4) + "  end\nend\n",
       true},
      {"a zero-height band printed two billion times",
       head + "  object ppDetailBand1: TLayoutDetailBand\n    mmHeight = 0\n    PrintCount = 2147483647\n  end\nend\n",
       false},
      {"a length beyond the integer range",
       head + "  object ppDetailBand1: TLayoutDetailBand\n    mmHeight = 1E30\n  end\nend\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TGenerationFixture f;
    f.SetPage(TTestPage{210000, 297000, 6350, 6350, 6350, 6350});
    bool failed = false;
    try {
      ReadBinary(TextToBinary(c.layout), f.report);
    } catch (const Exception& e) {
      failed = true;
      EXPECT_FALSE(e.Message().empty());
    }
    EXPECT_EQ(failed, c.readError);
    if (failed) continue;
    for (Integer i = 0; i < f.report->GetBandCount(); ++i) {
      TppBand* band = f.report->GetBand(i);
      EXPECT_GE(band->GetmmHeight(), 0);
      for (Integer k = 0; k < band->GetObjectCount(); ++k) {
        EXPECT_GE(band->GetObject(k)->GetmmWidth(), 0);
      }
      band->ResetGenerationState();
    }
    f.engine->SetPrintPosition(6350, 6350, 203650, 6350);
    f.engine->IncludePrintState(bfDetail);
    for (Integer i = 0; i < f.report->GetBandCount(); ++i)
      if (auto* band = dynamic_cast<TppCustomBand*>(f.report->GetBand(i))) band->Generate();
  }
}

}  // namespace
