// Shapes, lines and images: the shape's geometry in thousandths, the line's
// weight and pen width, pictures read from layout streams (a progressive
// JPEG included), image names across pages, and the data image's guarded
// picture loads.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/graphics/Jpeg.h"
#include "platform/io/Streams.h"
#include "platform/rtti/Filer.h"
#include "platform/rtti/ObjectText.h"
#include "report/generation/core/ppBands.h"
#include "report/generation/printables/ppGraphics.h"
#include "report/model/ppDB.h"
#include "report/model/scripting/ppRTTI.h"
#include "report/output/pages/ppDrwCmd.h"
#include "report/output/pages/ppPage.h"
#include "tests/TestData.h"
#include "tests/report/generation/GenerationTestSupport.h"
#include "tests/report/model/MemoryPipeline.h"

namespace {

// FOLIAN_TEST_DATA is a macro that must expand to a string, so the data directory is fixed when
// the tests are built; names are given relative to it with forward slashes.
std::string DataPath(const std::string& aName) { return std::string(FOLIAN_TEST_DATA) + "/" + aName; }

// Opened in binary mode because the results include JPEG bytes, which a text-mode read could alter
// on some platforms. A file that cannot be opened records a test failure and yields an empty
// string, so the calling test goes on with no data.
std::string ReadFileBytes(const std::string& aPath) {
  std::ifstream in(aPath, std::ios::binary);
  EXPECT_TRUE(in) << aPath;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The binary component stream of a layout in text form.
std::string TextToBinary(const std::string& aText) {
  // The text stream is fresh and so is read from its start. GetDataString returns the whole
  // content wherever the position stands, which is why the binary stream is not rewound after the
  // conversion.
  TStringStream text(aText);
  TStringStream binary;
  ObjectTextToBinary(text, binary);
  return binary.GetDataString();
}

// Reads a binary component stream into aComponent.
void ReadInto(const std::string& aBinary, TComponent* aComponent) {
  // The stream fills the component that the caller already holds instead of creating one, so tests
  // can go on checking through their own pointer, also after a read that threw.
  TStringStream stream(aBinary);
  ReadComponent(stream, aComponent);
}

// A pipeline whose BLOB fields hand out the bytes stored as their text.
class TBlobPipeline : public TMemoryPipeline {
 public:
  explicit TBlobPipeline(TComponent* aOwner) : TMemoryPipeline(aOwner) {}
  void GetFieldAsStream(const std::string& aFieldName, TStream* aStream) override {
    // The field's text serves as a byte container: the length comes from size(), so zero bytes
    // inside a picture do not end it early.
    const std::string bytes = GetFieldAsString(aFieldName);
    // An empty field writes nothing and leaves the stream as it was handed in.
    if (!bytes.empty()) aStream->WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
  }
};

}  // namespace

// ---- shapes ------------------------------------------------------------------------------

// The box is inset by half the pen; square kinds take a centred square of
// the shorter side; every corner converts from screen pixels on its own, so
// the circle's 18 x 18 pixels are 4763 by 4762 thousandths.
TEST(ppGraphicsTest, ShapeGeometryConvertsEachCornerOnItsOwn) {
  struct Case {
    TShapeType shape;
    Integer w, h, pen;
    // The kind the page command must carry. Circle, square and round square go out as ellipse,
    // rectangle and round rectangle, because their geometry has already been made square by then.
    TShapeType sent;
    // Expected values in thousandths of a millimetre; at 96 pixels per inch a pixel is 25400 / 96
    // = 264.58. The first case centres a 20 pixel square in 40 x 20 and insets it by 1, giving x
    // from 11 to 29: 2910 and 7673, so the width is 4763. Its y runs from 1 to 19: 265 and 5027,
    // so the height is 4762. Converting 18 pixels at once could not give both. The corner is a
    // quarter of the uninset shorter side in whole pixels: 20 gives 5, or 1323, and 50 gives 12,
    // or 3175.
    Integer left, top, width, height, corner;
  } cases[] = {
      {stCircle, 40, 20, 2, stEllipse, 2910, 265, 4763, 4762, 1323},
      {stSquare, 40, 20, 1, stRectangle, 2646, 0, 5292, 5292, 1323},
      {stRoundSquare, 20, 40, 1, stRoundRect, 0, 2646, 5292, 5292, 1323},
      {stRectangle, 40, 20, 3, stRectangle, 265, 265, 10054, 4762, 1323},
      {stRoundRect, 50, 50, 1, stRoundRect, 0, 0, 13229, 13229, 3175},
  };
  for (const Case& c : cases) {
    TGenerationFixture f;
    auto* shape = f.AddComponent<TppShape>(nullptr);
    shape->SetShape(c.shape);
    shape->SetspWidth(c.w);
    shape->SetspHeight(c.h);
    shape->GetPen()->SetWidth(c.pen);
    TppDrawShape command(nullptr);
    shape->PropertiesToDrawCommand(&command);
    EXPECT_EQ(command.GetShapeType(), c.sent) << c.shape;
    EXPECT_EQ(command.GetLeft(), c.left) << c.shape;
    EXPECT_EQ(command.GetTop(), c.top) << c.shape;
    EXPECT_EQ(command.GetWidth(), c.width) << c.shape;
    EXPECT_EQ(command.GetHeight(), c.height) << c.shape;
    EXPECT_EQ(command.GetXCornerRound(), c.corner) << c.shape;
    EXPECT_EQ(command.GetYCornerRound(), c.corner) << c.shape;
    // Unlike the geometry, the pen width stays in screen pixels in the command.
    EXPECT_EQ(command.GetPen()->GetWidth(), c.pen);
  }
}

// While printing the box is the print rectangle (in screen pixels), placed
// at the rectangle's top left.
TEST(ppGraphicsTest, ShapeWhilePrintingUsesThePrintRectangle) {
  TGenerationFixture f;
  auto* band = f.AddBand<TppDetailBand>();
  auto* shape = f.AddComponent<TppShape>(band);
  shape->SetShape(stCircle);
  shape->GetPen()->SetWidth(2);
  shape->SetspWidth(100);  // the design size does not count while printing
  f.report->SetPrinting(true);
  shape->SetPrintRect(TRect{30000, 50000, 30000 + 10583, 50000 + 5292});  // 40 x 20 pixels
  TppDrawShape command(nullptr);
  shape->PropertiesToDrawCommand(&command);
  // The offsets are those of the 40 x 20 circle in the geometry test. 30000 thousandths is no
  // whole number of pixels, yet it arrives unrounded, so only the offsets inside the box pass
  // through pixels and the origin is added afterwards.
  EXPECT_EQ(command.GetLeft(), 30000 + 2910);
  EXPECT_EQ(command.GetTop(), 50000 + 265);
  EXPECT_EQ(command.GetWidth(), 4763);
  EXPECT_EQ(command.GetHeight(), 4762);
  EXPECT_EQ(command.GetBand(), band);
}

TEST(ppGraphicsTest, ShapeTransparencyFollowsTheBrush) {
  TGenerationFixture f;
  auto* shape = f.AddComponent<TppShape>(nullptr);
  // A new shape is opaque, which makes the later change to transparent the work of the clear
  // brush.
  EXPECT_FALSE(shape->GetTransparent());
  TBrush clear;
  clear.SetStyle(bsClear);
  shape->SetBrush(&clear);
  EXPECT_TRUE(shape->GetTransparent());
  TColor color = 0;
  // Starts as the opposite of what is expected, so the true below has to come from GetBackground.
  bool transparent = false;
  shape->GetBackground(color, transparent);
  EXPECT_TRUE(transparent);
  // A colour makes the brush solid again, and the shape opaque.
  shape->SetBackground(clRed, false);
  EXPECT_EQ(shape->GetBrush()->GetStyle(), bsSolid);
  EXPECT_EQ(shape->GetBrush()->GetColor(), clRed);
  EXPECT_FALSE(shape->GetTransparent());
  // The pen stands for the font colour.
  shape->SetFontColor(clBlue, true);
  shape->GetFontColor(color, transparent);
  // A transparent font colour shows up as a clear pen, and GetFontColor reads the transparency
  // back from there. The brush has no part in it.
  EXPECT_EQ(shape->GetPen()->GetStyle(), psClear);
  EXPECT_TRUE(transparent);
}

// ---- lines --------------------------------------------------------------------------------

TEST(ppGraphicsTest, LineWeightAndPenWidthFollowEachOther) {
  TGenerationFixture f;  // 96 pixels per inch
  auto* line = f.AddComponent<TppLine>(nullptr);
  // The weight is in points and the pen in pixels: 0.75 x 96 / 72 = 1.
  EXPECT_FLOAT_EQ(line->GetWeight(), 0.75f);
  EXPECT_EQ(line->GetPen()->GetWidth(), 1);
  EXPECT_EQ(line->GetBrush()->GetStyle(), bsClear);
  // A line starts with a clear brush and so is transparent from the start, where a new shape is
  // opaque.
  EXPECT_TRUE(line->GetTransparent());
  struct Case {
    Single weight;
    Integer pen;
  } cases[] = {{1.4f, 2}, {1.5f, 2}, {3.0f, 4}, {0.75f, 1}, {1.3f, 2}, {2.25f, 3}};
  for (const Case& c : cases) {
    // Setting the weight also sets the pen, and a pen change in turn sets the weight. Without a
    // guard against that echo, 1.4 would come back as 2 x 72 / 96 = 1.5.
    line->SetWeight(c.weight);
    EXPECT_EQ(line->GetPen()->GetWidth(), c.pen) << c.weight;
    // The pen's change while the weight is written leaves the weight as given.
    EXPECT_FLOAT_EQ(line->GetWeight(), c.weight);
  }
  // In the other direction the pen is the source: 3 x 72 / 96 = 2.25 points. Changing the pen
  // object directly has to reach the line just as SetPenWidth does.
  line->GetPen()->SetWidth(3);
  EXPECT_FLOAT_EQ(line->GetWeight(), 2.25f);
  line->SetPenWidth(4);
  EXPECT_FLOAT_EQ(line->GetWeight(), 3.0f);
}

TEST(ppGraphicsTest, NewLineWeighsThreeQuartersOfAPointAtAnyResolution) {
  // The provider is set for the whole process, not for one object, so it has to be taken out again
  // before other tests rely on 96 pixels per inch.
  ppSetScreenResolutionProvider([] { return 120; });
  TComponent owner(nullptr);
  auto* line = new TppLine(&owner);
  // At 120 pixels per inch a one pixel pen would amount to 72 / 120 = 0.6 points, so this fails if
  // the starting weight is worked out from the pen.
  EXPECT_FLOAT_EQ(line->GetWeight(), 0.75f);
  line->SetWeight(1.5f);
  EXPECT_EQ(line->GetPen()->GetWidth(), 2);  // Round(1.5 x 120 / 72) = Round(2.5), ties to even
  // The checks above use EXPECT, which carries on after a failure. A failing ASSERT would return
  // early and leave 120 in force for later tests.
  ppSetScreenResolutionProvider(nullptr);
}

TEST(ppGraphicsTest, LineCommandCarriesPositionStyleAndWeight) {
  TGenerationFixture f;
  auto* line = f.AddComponent<TppLine>(nullptr);
  line->SetPosition(lpBottom);
  line->SetStyle(lsDouble);
  line->SetWeight(1.5f);
  // This test never calls SetPrinting, and the command still takes its place from this rectangle.
  // Width and height are differences of its edges: 51000 - 1000 and 6000 - 2000.
  line->SetPrintRect(TRect{1000, 2000, 51000, 6000});
  TppDrawLine command(nullptr);
  line->PropertiesToDrawCommand(&command);
  EXPECT_EQ(command.GetLinePosition(), lpBottom);
  EXPECT_EQ(command.GetLineStyle(), lsDouble);
  // The command carries both the weight as given and the pen derived from it, 1.5 x 96 / 72 = 2
  // pixels.
  EXPECT_FLOAT_EQ(command.GetWeight(), 1.5f);
  EXPECT_EQ(command.GetPen()->GetWidth(), 2);
  EXPECT_EQ(command.GetLeft(), 1000);
  EXPECT_EQ(command.GetTop(), 2000);
  EXPECT_EQ(command.GetWidth(), 50000);
  EXPECT_EQ(command.GetHeight(), 4000);
  EXPECT_FALSE(line->HasColor());
}

// Streams carry what differs from the defaults, and a line's weight always;
// read back, the weight and the pen agree as written.
TEST(ppGraphicsTest, ShapesAndLinesStreamTheirSettings) {
  TGenerationFixture f;
  auto* shape = f.AddComponent<TppShape>(nullptr);
  auto* line = f.AddComponent<TppLine>(nullptr);
  // Writes a component to the binary form and converts that to layout text, which can be searched
  // for property names.
  auto textOf = [](TComponent* aComponent) {
    TStringStream binary;
    WriteComponent(binary, aComponent);
    // Writing leaves the position at the end, and the conversion reads from the current position,
    // so without the rewind there would be nothing to convert.
    binary.SetPosition(0);
    TStringStream text;
    ObjectBinaryToText(binary, text);
    return text.GetDataString();
  };
  const std::string plainShape = textOf(shape), plainLine = textOf(line);
  // The line break and two spaces tie the match to a property of the component itself. A bare
  // "Style = " would also match inside a nested entry such as "Pen.Style = ".
  for (const char* absent : {"\n  Shape = ", "\n  Anchors = "})
    EXPECT_EQ(plainShape.find(absent), std::string::npos) << absent << plainShape;
  for (const char* absent : {"\n  Position = ", "\n  Style = "})
    EXPECT_EQ(plainLine.find(absent), std::string::npos) << absent << plainLine;
  EXPECT_NE(plainLine.find("\n  Weight = 0.75"), std::string::npos) << plainLine;

  shape->SetShape(stCircle);
  line->SetPosition(lpRight);
  line->SetStyle(lsDouble);
  // 1.4 is chosen because its pen of 2 would turn back into 1.5. Only a weight that really is
  // stored, and is not overwritten when the pen is read, returns as 1.4.
  line->SetWeight(1.4f);
  const std::string shapeText = textOf(shape), lineText = textOf(line);
  EXPECT_NE(shapeText.find("Shape = stCircle"), std::string::npos) << shapeText;
  // The originals go before anything is read back, so the copies can get their settings only from
  // the saved text.
  shape->Free();
  line->Free();

  auto* shapeCopy = f.AddComponent<TppShape>(nullptr);
  ReadInto(TextToBinary(shapeText), shapeCopy);
  EXPECT_EQ(shapeCopy->GetShape(), stCircle);
  auto* lineCopy = f.AddComponent<TppLine>(nullptr);
  ReadInto(TextToBinary(lineText), lineCopy);
  EXPECT_EQ(lineCopy->GetPosition(), lpRight);
  EXPECT_EQ(lineCopy->GetStyle(), lsDouble);
  EXPECT_FLOAT_EQ(lineCopy->GetWeight(), 1.4f);
  EXPECT_EQ(lineCopy->GetPen()->GetWidth(), 2);
}

TEST(ppGraphicsTest, OptionNamesListOneEntryPerChoice) {
  TGenerationFixture f;
  auto* shape = f.AddComponent<TppShape>(nullptr);
  auto* line = f.AddComponent<TppLine>(nullptr);
  TStringList names;
  // The exact counts below hold only if GetOptionNames empties the list before filling it: the
  // leftover entry would make 7, and the shape's 6 names would add to the line's 4.
  names.Add("stale");
  shape->GetOptionNames(&names);
  EXPECT_EQ(names.GetCount(), 6);
  line->GetOptionNames(&names);
  EXPECT_EQ(names.GetCount(), 4);
}

// ---- images ------------------------------------------------------------------------------

// The quote's logo kind: a progressive JPEG stored in the layout, stretched.
TEST(ppGraphicsTest, ImageReadsAProgressiveJpegFromALayoutStream) {
  TGenerationFixture f;
  auto* image = new TppImage(f.owner);
  ReadInto(TextToBinary(ReadFileBytes(DataPath("generation/image-progressive.txt"))), image);
  EXPECT_EQ(image->GetName(), "ppImage1");
  EXPECT_EQ(image->GetUserName(), "Logo");
  EXPECT_TRUE(image->GetStretch());
  EXPECT_FALSE(image->GetMaintainAspectRatio());
  EXPECT_TRUE(image->GetCenter());
  EXPECT_EQ(image->GetmmLeft(), 1000);
  EXPECT_EQ(image->GetmmWidth(), 15875);

  // The cast checks that the stream produced a JPEG graphic and not a picture converted to some
  // other class. The ASSERT is needed because the pointer is used straight away.
  auto* jpeg = dynamic_cast<TJPEGImage*>(image->GetPicture()->GetGraphic());
  ASSERT_NE(jpeg, nullptr);
  EXPECT_EQ(jpeg->GetWidth(), 24);
  EXPECT_EQ(jpeg->GetHeight(), 16);
  // Decoded through libjpeg as its own tool decodes it: (46, 10, 172) at (4, 0).
  TBitmap* pixels = jpeg->GetBitmap();
  ASSERT_NE(pixels, nullptr);
  const TColor c = pixels->GetCanvas()->GetPixels(4, 0);
  // JPEG decoders may differ by small rounding steps, so each channel is allowed to be off by 2.
  EXPECT_NEAR(GetRValue(c), 46, 2);
  EXPECT_NEAR(GetGValue(c), 10, 2);
  EXPECT_NEAR(GetBValue(c), 172, 2);

  // The page gets a copy of the picture with the image's settings.
  image->SetPrintRect(TRect{1000, 2000, 16875, 12583});
  TppDrawImage command(nullptr);
  image->PropertiesToDrawCommand(&command);
  EXPECT_EQ(command.GetLeft(), 1000);
  EXPECT_EQ(command.GetHeight(), 10583);
  EXPECT_TRUE(command.GetStretch());
  EXPECT_TRUE(command.GetCenter());
  EXPECT_FALSE(command.GetMaintainAspectRatio());
  EXPECT_FALSE(command.GetDirectDraw());
  ASSERT_NE(command.GetPicture()->GetGraphic(), nullptr);
  // Different pointers show that the command owns a separate graphic, so a later change to the
  // image's picture does not reach a page already made.
  EXPECT_NE(command.GetPicture()->GetGraphic(), image->GetPicture()->GetGraphic());
  EXPECT_EQ(command.GetPicture()->GetWidth(), 24);
  // The component name "ppImage1" followed by the render count 0, not a tenth image.
  EXPECT_EQ(command.GetImageName(), "ppImage10");

  // Written back, MaintainAspectRatio is always stored and the picture
  // keeps its JPEG data.
  TStringStream written;
  WriteComponent(written, image);
  written.SetPosition(0);
  TStringStream text;
  ObjectBinaryToText(written, text);
  const std::string layout = text.GetDataString();
  EXPECT_NE(layout.find("MaintainAspectRatio = False"), std::string::npos) << layout;
  EXPECT_NE(layout.find("Picture.Data"), std::string::npos);
  // The data keeps its class name, its length and the first JPEG bytes just as the layout held
  // them, so saving does not encode the picture anew.
  EXPECT_NE(layout.find("0A544A504547496D61676585020000FFD8"), std::string::npos);
}

// A "Data" block whose graphic claims more bytes than the block holds, or a
// block longer than the stream, gives the reader's error and no picture.
TEST(ppGraphicsTest, PictureDataLongerThanItsBlockIsRefused) {
  const std::string layout = ReadFileBytes(DataPath("generation/image-progressive.txt"));
  // The eight digits before FFD8 are the JPEG's length, lowest byte first: 85020000 is 0x0285 =
  // 645. Overwriting them with the same number of digits changes the claim to 0x0385 = 901 and
  // leaves the surrounding block's own size as it was.
  const size_t at = layout.find("85020000FFD8");
  ASSERT_NE(at, std::string::npos);
  std::string inner = layout;
  inner.replace(at, 8, "85030000");  // 901 bytes claimed, 645 there
  {
    TGenerationFixture f;
    auto* image = new TppImage(f.owner);
    // A try block instead of EXPECT_THROW, because the message is checked too: it has to name the
    // component and the property being read.
    try {
      ReadInto(TextToBinary(inner), image);
      ADD_FAILURE() << "read a picture longer than its data";
    } catch (const EReadError& e) {
      EXPECT_NE(e.Message().find("ppImage1.Picture.Data"), std::string::npos) << e.Message();
    }
    EXPECT_EQ(image->GetPictureObject()->GetGraphic(), nullptr);
  }
  // The binary block itself cut short: the stream ends inside it.
  std::string binary = TextToBinary(layout);
  const size_t jpegAt = binary.find("\xFF\xD8\xFF");
  ASSERT_NE(jpegAt, std::string::npos);
  // Keeps 100 of the JPEG's 645 bytes. The sizes written earlier in the stream still promise the
  // rest, so the read runs into the end of the stream.
  binary.resize(jpegAt + 100);
  {
    TGenerationFixture f;
    auto* image = new TppImage(f.owner);
    EXPECT_THROW(ReadInto(binary, image), EReadError);
    EXPECT_EQ(image->GetPictureObject()->GetGraphic(), nullptr);
  }
}

// Pages that show the same unchanged picture share the image name; a
// picture changed while a new page is generated gets a new one, a change
// while a page is regenerated from the cache does not count.
TEST(ppGraphicsTest, ImageNameStaysWhileThePictureStays) {
  TGenerationFixture f;
  auto* band = f.AddBand<TppDetailBand>();
  auto* image = f.AddComponent<TppImage>(band);
  image->GetPictureObject()->LoadFromFile(DataPath("generation/small-progressive.jpg"));
  // Taken after the picture is loaded, so the checks below count only the changes made from here
  // on.
  const Integer start = image->GetRenderCount();

  image->SetDrawComponent(true);
  // Prints onto a page of its own and returns the name as a copy, since page and command are gone
  // when the lambda ends. The count is tested again before the command is fetched, because EXPECT
  // does not stop and ASSERT cannot be used in a function that returns a value.
  auto nameOnPage = [&] {
    TppPage page(nullptr);
    image->PrintToPage(&page);
    EXPECT_EQ(page.DrawCommandCount(), 1);
    auto* command = page.DrawCommandCount() == 1 ? dynamic_cast<TppDrawImage*>(page.DrawCommands(0)) : nullptr;
    return command ? command->GetImageName() : std::string();
  };
  const std::string page1 = nameOnPage();
  EXPECT_EQ(nameOnPage(), page1);
  EXPECT_EQ(image->GetRenderCount(), start);

  TPicture other;
  other.LoadFromFile(DataPath("graphics/rgb24.bmp"));
  image->SetPicture(&other);
  // Replacing the picture raises the count by exactly one. Printing the same picture twice above
  // left it unchanged.
  EXPECT_EQ(image->GetRenderCount(), start + 1);
  const std::string page3 = nameOnPage();
  EXPECT_NE(page3, page1);
  EXPECT_EQ(page3, image->GetName() + std::to_string(start + 1));

  // From here on the engine counts as regenerating. Even clearing the picture then leaves the
  // count alone, so the page built again carries the same name as the third one.
  f.engine->firstGeneration = false;
  image->SetPicture(nullptr);
  EXPECT_EQ(image->GetRenderCount(), start + 1);
  EXPECT_EQ(nameOnPage(), page3);
}

TEST(ppGraphicsTest, ImageWithoutNameGetsAUniqueOne) {
  TGenerationFixture f;
  auto* image = f.AddComponent<TppImage>(nullptr);
  ASSERT_TRUE(image->GetName().empty());
  TppDrawImage command(nullptr);
  image->PropertiesToDrawCommand(&command);
  // Building the command has a lasting side effect: the nameless component itself is given a name,
  // which then forms the first part of the image name.
  EXPECT_EQ(image->GetName(), "ppImage1");
  EXPECT_EQ(command.GetImageName(), "ppImage1" + std::to_string(image->GetRenderCount()));
}

TEST(ppGraphicsTest, AutoSizedImageTakesThePicturesPixelSize) {
  TGenerationFixture f;
  auto* image = f.AddComponent<TppImage>(nullptr);
  image->SetAutoSize(true);
  // With no picture there is no size to take, so turning AutoSize on leaves the width at 50
  // pixels.
  EXPECT_EQ(image->GetspWidth(), 50);
  TPicture picture;
  picture.LoadFromFile(DataPath("generation/small-progressive.jpg"));
  image->SetPicture(&picture);
  EXPECT_EQ(image->GetspWidth(), 24);
  EXPECT_EQ(image->GetspHeight(), 16);
}

TEST(ppGraphicsTest, ImageSettingsReachThePage) {
  struct Case {
    const char* name;
    // Each case pairs an image setter with the command's getter for the same setting, so one loop
    // covers all five.
    void (TppCustomImage::*set)(bool);
    bool (TppDrawImage::*get)() const;
  } cases[] = {
      {"Stretch", &TppCustomImage::SetStretch, &TppDrawImage::GetStretch},
      {"Center", &TppCustomImage::SetCenter, &TppDrawImage::GetCenter},
      {"MaintainAspectRatio", &TppCustomImage::SetMaintainAspectRatio, &TppDrawImage::GetMaintainAspectRatio},
      {"DirectDraw", &TppCustomImage::SetDirectDraw, &TppDrawImage::GetDirectDraw},
      {"Transparent", &TppCustomImage::SetTransparent, &TppDrawImage::GetTransparent},
  };
  for (const Case& c : cases) {
    for (bool value : {true, false}) {
      TGenerationFixture f;
      auto* image = f.AddComponent<TppImage>(nullptr);
      (image->*c.set)(value);
      TppDrawImage command(nullptr);
      // The command starts with the opposite of the tested value in every setting, so the final
      // check passes only if PropertiesToDrawCommand really writes it, for true as well as for
      // false.
      command.SetStretch(!value);
      command.SetCenter(!value);
      command.SetMaintainAspectRatio(!value);
      command.SetDirectDraw(!value);
      command.SetTransparent(!value);
      image->PropertiesToDrawCommand(&command);
      EXPECT_EQ((command.*c.get)(), value) << c.name;
    }
  }
}

// Layouts before 3000 had no weight: it comes from the pen. Before 4201 an
// image drew directly exactly when its picture was a metafile.
TEST(ppGraphicsTest, OldLayoutsConvert) {
  TGenerationFixture f;
  auto* line = f.AddComponent<TppLine>(nullptr);
  line->SetWeight(4.0f);  // pen Round(5.33) = 5
  // 3000 itself is no longer an old layout, so the weight stays 4.0. The next call, with 2999,
  // takes it from the pen: 5 x 72 / 96 = 3.75.
  line->ConvertVersion(3000);
  EXPECT_FLOAT_EQ(line->GetWeight(), 4.0f);
  line->ConvertVersion(2999);
  EXPECT_FLOAT_EQ(line->GetWeight(), 3.75f);

  TMetafile drawing;
  {
    // The canvas lives in its own block because a metafile canvas hands its recording to the
    // metafile when it is destroyed. The drawing has to be complete before the cases use it.
    TMetafileCanvas canvas(&drawing, nullptr);
    canvas.Rectangle(0, 0, 20, 10);
  }
  // Must outlive the table below, which holds a bare pointer to this picture's graphic.
  TPicture jpeg;
  jpeg.LoadFromFile(DataPath("generation/small-progressive.jpg"));
  struct Case {
    TGraphic* graphic;
    Integer version;
    // The starting value is picked so that a wrong conversion shows. The metafile at 4201 starts
    // false and would become true if it were converted; the empty picture starts true and would
    // become false if it were treated like a bitmap.
    bool before, after;
  } cases[] = {
      {&drawing, 4200, false, true},
      {&drawing, 4201, false, false},
      {jpeg.GetGraphic(), 4200, true, false},
      {nullptr, 4200, true, true},  // an empty picture leaves it
  };
  for (const Case& c : cases) {
    auto* image = f.AddComponent<TppImage>(nullptr);
    image->GetPictureObject()->SetGraphic(c.graphic);
    image->SetDirectDraw(c.before);
    image->ConvertVersion(c.version);
    EXPECT_EQ(image->GetDirectDraw(), c.after) << c.version;
  }
}

TEST(ppGraphicsTest, ImageSettingsReachTheBridge) {
  TGenerationFixture f;
  auto* image = f.AddComponent<TppImage>(nullptr);
  const TraRTTI* bridge = TraRTTIClassRegistry::FindRTTIClass(TppImage::StaticClass());
  ASSERT_NE(bridge, nullptr);
  EXPECT_TRUE(bridge->WritePropertyValue(image, "MaintainAspectRatio", TraValue(true)));
  EXPECT_TRUE(image->GetMaintainAspectRatio());
  TraValue value;
  EXPECT_TRUE(bridge->ReadPropertyValue(image, "Center", value));
  EXPECT_EQ(std::get<bool>(value), true);

  auto* line = f.AddComponent<TppLine>(nullptr);
  const TraRTTI* lineBridge = TraRTTIClassRegistry::FindRTTIClass(TppLine::StaticClass());
  // Enumerated values cross the bridge as Integer. Writing "Position" and reading "LinePosition"
  // shows that both names lead to the same setting.
  EXPECT_TRUE(lineBridge->WritePropertyValue(line, "Position", TraValue(Integer{lpRight})));
  EXPECT_TRUE(lineBridge->ReadPropertyValue(line, "LinePosition", value));
  // The variable held a bool from the image check; std::get would throw if the read had not
  // replaced it with an Integer.
  EXPECT_EQ(std::get<Integer>(value), Integer{lpRight});
  // Being an Integer is not enough: 7 is no line style, and the bridge refuses it with an error
  // instead of storing it.
  EXPECT_THROW(lineBridge->WritePropertyValue(line, "Style", TraValue(Integer{7})), ERTTIError);
}

// ---- data images --------------------------------------------------------------------------

TEST(ppGraphicsTest, GraphicTypeTakesOnlyRegisteredNames) {
  TGenerationFixture f;
  auto* image = f.AddComponent<TppDBImage>(nullptr);
  EXPECT_EQ(image->GetGraphicType(), "Bitmap");
  // An unknown name is ignored without an error, and the previous type stays.
  image->SetGraphicType("PNG");
  EXPECT_EQ(image->GetGraphicType(), "Bitmap");
  image->SetGraphicType("MetaFile");
  EXPECT_EQ(image->GetGraphicType(), "MetaFile");
  // Choosing the type also sets DirectDraw: on for a metafile, off again for a JPEG.
  EXPECT_TRUE(image->GetDirectDraw());
  image->SetGraphicType("jpeg");
  // Names are matched without regard to case, but the property keeps the spelling it was given.
  EXPECT_EQ(image->GetGraphicType(), "jpeg");
  EXPECT_FALSE(image->GetDirectDraw());
  EXPECT_EQ(ppGetGraphicClass("JPEG"), TJPEGImage::StaticClass());
  EXPECT_EQ(ppGetGraphicClass("icon"), TIcon::StaticClass());
  EXPECT_EQ(ppGetGraphicClass("GIF"), nullptr);
}

namespace {

// A data image in a detail band, bound to field "Picture" of a one-row
// pipeline holding aValue in a column of aType.
struct TDataImageFixture {
  // The column is defined before the row that fills it, and the field and row are in place before
  // the pipeline opens. The image is bound last. Generation is not started here, so a test can
  // also check what happens outside it.
  TDataImageFixture(TppDataType aType, const std::string& aValue) {
    band = f.AddBand<TppDetailBand>();
    pipeline = new TBlobPipeline(f.owner);
    pipeline->AddColumn("Picture", aType);
    pipeline->AddRow({Variant(aValue)});
    auto* field = new TppField(f.owner);
    field->SetFieldName("Picture");
    field->SetParent(pipeline);
    pipeline->Open();
    image = f.AddComponent<TppDBImage>(band);
    image->SetDataPipeline(pipeline);
    image->SetDataField("Picture");
  }
  // Generating a page, as the engine does.
  void StartGenerating() {
    // Tests that skip this step get the behaviour outside generation, where a picture that cannot
    // be read is simply left empty.
    f.report->SetPrinting(true);
    f.engine->SetGenerating(true);
  }

  // Declared first and so built before the constructor body runs, which creates everything else
  // through it. The pointers below own nothing.
  TGenerationFixture f;
  TppDetailBand* band = nullptr;
  TBlobPipeline* pipeline = nullptr;
  TppDBImage* image = nullptr;
};

}  // namespace

TEST(ppGraphicsTest, DataImageLoadsThePictureAFieldNames) {
  // GraphicType is still "Bitmap" here, yet a JPEG is expected: for a text field the value is a
  // file name, and the file decides the graphic's class.
  TDataImageFixture d(dtString, DataPath("generation/small-progressive.jpg"));
  d.StartGenerating();
  auto* jpeg = dynamic_cast<TJPEGImage*>(d.image->GetPicture()->GetGraphic());
  ASSERT_NE(jpeg, nullptr);
  EXPECT_EQ(jpeg->GetWidth(), 24);
}

TEST(ppGraphicsTest, DataImageReadsABlobOfItsGraphicType) {
  TDataImageFixture d(dtBLOB, ReadFileBytes(DataPath("generation/small-progressive.jpg")));
  // A BLOB brings no file name, so the graphic's class has to come from this setting.
  d.image->SetGraphicType("JPEG");
  d.StartGenerating();
  auto* jpeg = dynamic_cast<TJPEGImage*>(d.image->GetPicture()->GetGraphic());
  ASSERT_NE(jpeg, nullptr);
  EXPECT_EQ(jpeg->GetHeight(), 16);
  // Every data image on a page is distinct.
  TppDrawImage first(nullptr), second(nullptr);
  d.image->PropertiesToDrawCommand(&first);
  d.image->PropertiesToDrawCommand(&second);
  EXPECT_EQ(first.GetImageName().rfind("ppImage", 0), 0u);
  // The prefix "ppImage" has 7 characters and is followed by 36 that differ with each command,
  // even for an unchanged picture. TppImage instead reuses its name while the picture stays.
  EXPECT_EQ(first.GetImageName().size(), 7u + 36u);
  EXPECT_NE(first.GetImageName(), second.GetImageName());
}

TEST(ppGraphicsTest, DataImageWithAMissingFilePrintsNothing) {
  TDataImageFixture d(dtString, DataPath("generation/no-such-picture.jpg"));
  d.StartGenerating();
  // A file that does not exist is no generation error, unlike one that exists but cannot be read:
  // even while generating, the picture just stays empty.
  EXPECT_NO_THROW(d.image->GetPicture());
  EXPECT_EQ(d.image->GetPicture()->GetGraphic(), nullptr);
}

// A damaged or unsupported picture named by the data, or held in it, never
// ends generation with an unrelated error (nor the process): while
// generating it becomes the report's generation error with a readable
// message, otherwise an empty picture.
TEST(ppGraphicsTest, DataImageThatCannotBeReadIsAGenerationError) {
  const std::string damaged = ReadFileBytes(DataPath("graphics/truncated.jpg"));
  struct Case {
    TppDataType type;
    std::string value;
    std::string graphicType;
  } cases[] = {
      {dtString, DataPath("graphics/truncated.jpg"), "Bitmap"},                // damaged file
      {dtString, DataPath("generation/image-progressive.txt"), "Bitmap"},      // no picture format
      {dtBLOB, damaged, "JPEG"},                                               // damaged data
      {dtGraphic, "not a bitmap", "Icon"},
  };
  for (const Case& c : cases) {
    {
      TDataImageFixture d(c.type, c.value);
      d.image->SetGraphicType(c.graphicType);
      // Outside generation the failure is swallowed. Only the first 60 characters go into the
      // message, because a value may be raw picture bytes.
      EXPECT_NO_THROW(d.image->GetPicture()) << c.value.substr(0, 60);
      EXPECT_EQ(d.image->GetPicture()->GetGraphic(), nullptr);
    }
    {
      TDataImageFixture d(c.type, c.value);
      d.image->SetGraphicType(c.graphicType);
      d.StartGenerating();
      try {
        // The same data is loaded here as part of positioning, and while generating the failure
        // surfaces as EPrintError with the report's own opening words.
        d.image->CalcPrintPosition();
        ADD_FAILURE() << "no error for " << c.value.substr(0, 60);
      } catch (const EPrintError& e) {
        EXPECT_NE(std::string(e.Message()).find("Error loading picture."), std::string::npos) << e.Message();
        EXPECT_EQ(std::string(e.Message()).rfind("Cannot generate report.", 0), 0u) << e.Message();
      }
      EXPECT_TRUE(d.f.engine->GetCancelled());
      // Looks at the stored picture through GetPictureObject, because GetPicture would try to load
      // it again.
      EXPECT_EQ(d.image->GetPictureObject()->GetGraphic(), nullptr);
    }
  }
}

TEST(ppGraphicsTest, DataImageTakesItsPictureFromTheHandler) {
  TDataImageFixture d(dtString, "");
  // With AutoDisplay off the field is not loaded, so before the handler is set the picture is
  // empty.
  d.image->SetAutoDisplay(false);
  EXPECT_EQ(d.image->GetPicture()->GetGraphic(), nullptr);
  Integer calls = 0;
  d.image->SetOnGetPicture(TppPictureEvent([&](TObject* aSender, TPicture* aPicture) {
    ++calls;
    EXPECT_EQ(aSender, d.image);
    aPicture->LoadFromFile(DataPath("graphics/rgb24.bmp"));
  }));
  // Every read loads again.
  EXPECT_NE(d.image->GetPicture()->GetGraphic(), nullptr);
  EXPECT_NE(d.image->GetPicture()->GetGraphic(), nullptr);
  EXPECT_EQ(calls, 2);
}

TEST(ppGraphicsTest, DataImageCaptionAndDescriptionNameTheField) {
  TDataImageFixture d(dtString, "");
  d.image->SetUserName("Photo");
  // The description joins user name and field name, while the caption shows the field name alone.
  // Once the field is cleared, both fall back to the user name.
  EXPECT_EQ(d.image->GetDescription(), "Photo: Picture");
  EXPECT_EQ(d.image->GetCaption(), "Picture");
  d.image->SetDataField("");
  EXPECT_EQ(d.image->GetDescription(), "Photo");
  EXPECT_EQ(d.image->GetCaption(), "Photo");
}

// A listener of event 69 fills the picture through the "aPicture"
// parameter, even with AutoDisplay off.
TEST(ppGraphicsTest, DataImageListenerFillsThePicture) {
  // The field names a damaged file on purpose: loading it while generating would raise an error,
  // so a clean result shows that the field was left alone.
  TDataImageFixture d(dtString, DataPath("graphics/truncated.jpg"));
  d.image->SetAutoDisplay(false);
  auto* listener = new TppCommunicator(d.f.owner);
  // The listener states which events it wants; this one asks only for the picture event.
  listener->SetEventSet(TppEventSet{evGetPicture});
  Integer calls = 0;
  listener->SetOnEventNotify(TppEventNotifyEvent(
      [&](TObject*, TppCommunicator* aSender, Integer aEventID, TraParamList* aParams) {
        ++calls;
        EXPECT_EQ(aSender, d.image);
        EXPECT_EQ(aEventID, evGetPicture);
        ASSERT_NE(aParams, nullptr);
        // The picture travels as a plain TObject pointer inside the parameter list. The listener
        // fills that object in place, so nothing has to be handed back.
        auto* picture = dynamic_cast<TPicture*>(std::get<TObject*>(aParams->FetchParamValue("aPicture")));
        ASSERT_NE(picture, nullptr);
        picture->LoadFromFile(DataPath("graphics/rgb24.bmp"));
      }));
  d.image->AddEventNotify(listener);
  d.StartGenerating();
  EXPECT_NE(dynamic_cast<TBitmap*>(d.image->GetPicture()->GetGraphic()), nullptr);
  // One read of the picture gives one notification. A second GetPicture in this test would raise
  // the count.
  EXPECT_EQ(calls, 1);

  const TraRTTI* bridge = TraRTTIClassRegistry::FindRTTIClass(TppDBImage::StaticClass());
  TraMemberDescriptor event;
  ASSERT_TRUE(bridge->DescribeMember(TppDBImage::StaticClass(), "OnGetPicture", event));
  EXPECT_EQ(event.EventId, evGetPicture);
  TStringList events;
  bridge->ListEventNames(TppDBImage::StaticClass(), &events);
  EXPECT_GE(events.IndexOf("OnGetPicture"), 0);
  // Both classes can be found by name, which a reader needs in order to create components from a
  // layout that holds only class names.
  EXPECT_EQ(GetClass("TppDBImage"), TppDBImage::StaticClass());
  EXPECT_EQ(GetClass("TppShape"), TppShape::StaticClass());
}
