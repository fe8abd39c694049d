/*
 * Checks the draw commands of a report page: streaming, comparison, copying, links to freed
 * components, page and look-ahead values, bitmaps made from pictures, and rotated text. The tests
 * are mostly tables whose rows run through one loop, with the row's name in the trace. FillText
 * and ExpectSameTextExtras belong together: the first sets a text's properties, the second
 * compares those that IsEqual passes over, so a new property needs a place in both unless IsEqual
 * covers it. TFaultyGraphic counts in static fields, which a test must set before it draws and
 * leave with no failures pending.
 */
#include "report/output/pages/ppDrwCmd.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/TestSupport.h"
#include "platform/core/ScopeGuard.h"
#include "platform/graphics/Jpeg.h"
#include "platform/rtti/Filer.h"
#include "report/model/scripting/ppRTTI.h"
#include "report/output/pages/ppPage.h"
#include "tests/TestData.h"

namespace {

// ---- streaming helpers ---------------------------------------------------------------

// The command of class T read from `aBinary` (null, and nothing kept, when
// the stream holds another class).
template <class T>
TComponentPtr<T> ReadBack(const std::string& aBinary) {
  TComponent* c = ReadBinary(aBinary, nullptr);
  // The pointer takes over the component only when the cast succeeds. Otherwise it stays null and
  // the component still belongs to this function, which frees it below.
  TComponentPtr<T> result(dynamic_cast<T*>(c));
  if (!result && c) c->Free();
  return result;
}

// ---- fixtures ---------------------------------------------------------------------------

void Place(TppDrawCommand* aCommand, Integer aLeft, Integer aTop, Integer aWidth, Integer aHeight) {
  aCommand->SetLeft(aLeft);
  aCommand->SetTop(aTop);
  aCommand->SetWidth(aWidth);
  aCommand->SetHeight(aHeight);
}

// A draw text with every published property away from its default.
void FillText(TppDrawText* t) {
  Place(t, 1000, 2000, 30000, 5000);
  // The angle must not be zero here: an unrotated text leaves its rotated origin out of the
  // stream, and the two values below would be lost on reading.
  t->SetAngle(90);
  t->SetRotatedOriginLeft(1234);
  t->SetRotatedOriginTop(5678);
  t->SetAutoSize(true);
  t->SetColor(clYellow);
  t->GetFont()->SetName("Arial");
  t->GetFont()->SetSize(14);
  t->GetFont()->SetStyle({fsBold, fsItalic});
  t->GetFont()->SetColor(clRed);
  t->SetForceJustifyLastLine(true);
  t->SetIsMemo(true);
  t->SetLeading(250);
  t->GetTabStopPositions()->SetText("12700\r\n25400\r\n");
  // A character outside ASCII and a line break, so the text form of the stream has to carry both
  // through unchanged.
  t->SetText("Total: 1.234,56 \xE2\x82\xAC\r\nzweite Zeile");
  // Full justification has no legacy counterpart, so the legacy alignment of this text reads
  // taLeftJustify.
  t->SetTextAlignment(taFullJustified);
  t->SetTransparent(true);
  t->SetWordWrap(true);
  t->GetWrappedText()->SetText("Total: 1.234,56\r\nzweite Zeile\r\n");
  t->SetBandSave(true);
  t->SetBandSaveNo(3);
  t->SetComponentSave(true);
  t->SetComponentSaveNo(7);
  t->SetSaveLength(20);
  // A border without positions is not streamed at all, so the weight set next survives a round
  // trip just because of these two sides.
  t->GetBorder()->SetBorderPositions({bpLeft, bpBottom});
  t->GetBorder()->SetWeight(1.5f);
  t->SetClickable(true);
}

// What IsEqual leaves out of a text, checked field by field.
void ExpectSameTextExtras(const TppDrawText* a, const TppDrawText* b) {
  // IsEqual answers true for texts that differ in angle or font colour, so a stream or an Assign
  // that dropped such a field would go unnoticed without these checks.
  EXPECT_EQ(a->GetAngle(), b->GetAngle());
  EXPECT_EQ(a->GetRotatedOriginLeft(), b->GetRotatedOriginLeft());
  EXPECT_EQ(a->GetRotatedOriginTop(), b->GetRotatedOriginTop());
  EXPECT_EQ(a->GetFont()->GetColor(), b->GetFont()->GetColor());
  EXPECT_EQ(a->GetBandSave(), b->GetBandSave());
  EXPECT_EQ(a->GetBandSaveNo(), b->GetBandSaveNo());
  EXPECT_EQ(a->GetComponentSave(), b->GetComponentSave());
  EXPECT_EQ(a->GetComponentSaveNo(), b->GetComponentSaveNo());
  EXPECT_EQ(a->GetClickable(), b->GetClickable());
  EXPECT_EQ(a->GetBorder()->GetBorderPositions(), b->GetBorder()->GetBorderPositions());
  EXPECT_EQ(a->GetBorder()->GetWeight(), b->GetBorder()->GetWeight());
}

// A bitmap of the given size filled with one colour.
std::unique_ptr<TBitmap> FilledBitmap(Integer aWidth, Integer aHeight, TColor aColor) {
  auto b = std::make_unique<TBitmap>();
  b->SetPixelFormat(pf24bit);
  b->SetSize(aWidth, aHeight);
  b->GetCanvas()->GetBrush()->SetColor(aColor);
  // Right and bottom are exclusive, so this rectangle reaches the last pixel: in a 5 by 3 bitmap
  // that is (4, 2), which the image test reads.
  b->GetCanvas()->FillRect(Rect(0, 0, aWidth, aHeight));
  return b;
}

// Binds the three look-ahead parameters to local variables and sends them.
void SendLookAhead(TppCommunicator* aSender, std::string aKey, Integer aSequenceNo, std::string aText) {
  TraParamList params;
  params.DeclareParam("aLookAheadKey", rkString);
  params.DeclareParam("aTraversalCount", rkInteger);
  params.DeclareParam("aText", rkString);
  // The index follows the order of the declarations above. The list holds addresses of this
  // function's own parameters, so a receiver has to take the values during the call; they are gone
  // when it returns.
  params.BindParam(0, &aKey);
  params.BindParam(1, &aSequenceNo);
  params.BindParam(2, &aText);
  aSender->SendEventNotify(aSender, evLookAheadValue, &params);
}

}  // namespace

// ---- a graphic whose drawing fails ------------------------------------------------------

// Stands for a damaged image: its first `failures` drawings raise.
class TFaultyGraphic : public TGraphic {
  FOLIAN_CLASS(TFaultyGraphic, TGraphic)

 public:
  // Static, so the counts hold whichever instance is drawn, be it the test's own or one held by a
  // picture. They also outlast a test, which is why tests reset them.
  static inline int failures = 0;
  static inline int draws = 0;

  // The graphic reports content and a fixed size of 6 by 4, with setters that do nothing, so a
  // test knows what size of bitmap to expect from it.
  bool GetEmpty() const override { return false; }
  Integer GetWidth() const override { return 6; }
  void SetWidth(Integer) override {}
  Integer GetHeight() const override { return 4; }
  void SetHeight(Integer) override {}
  void Draw(TCanvas& aCanvas, const TRect& aRect) override {
    // Counted before the failure check, so a drawing that raises counts too: with one failure
    // pending, two calls give draws = 2, the first raising and the second painting.
    ++draws;
    if (failures > 0) {
      --failures;
      throw EInvalidGraphic("Damaged image data");
    }
    // Fills the rectangle it is given, so a red pixel in the far corner proves that the drawing
    // covered the whole bitmap.
    aCanvas.GetBrush()->SetColor(clRed);
    aCanvas.FillRect(aRect);
  }
  void LoadFromStream(TStream&) override {}
  void SaveToStream(TStream&) override {}
  void Assign(const TPersistent* aSource) override {
    // Another faulty graphic has nothing to hand over, since the size is fixed and the counters
    // are shared. Other sources go to the base class.
    if (!dynamic_cast<const TFaultyGraphic*>(aSource)) TGraphic::Assign(aSource);
  }
};
// No builder is passed because the class publishes no properties, unlike the component below.
FOLIAN_IMPLEMENT_CLASS(TFaultyGraphic, TGraphic, nullptr)

// A text component with a display format, as the report's system variables have.
class TTestVarComponent : public TComponent {
  FOLIAN_CLASS(TTestVarComponent, TComponent)

 public:
  using TComponent::TComponent;
  // In the lifetime and copy tests this class serves as just some component; its format matters in
  // the page-dependent texts.
  const std::string& GetDisplayFormat() const { return displayFormat_; }
  void SetDisplayFormat(const std::string& aValue) { displayFormat_ = aValue; }

 private:
  std::string displayFormat_;
};
// Publishing the property is what makes the format reachable: a command holds its source as a
// plain TComponent and cannot know this test class.
FOLIAN_IMPLEMENT_CLASS(TTestVarComponent, TComponent, [](TClassBuilder<TTestVarComponent>& b) {
  b.Property("DisplayFormat", &TTestVarComponent::GetDisplayFormat, &TTestVarComponent::SetDisplayFormat);
})

// ---- streaming ------------------------------------------------------------------------------

struct StreamCase {
  const char* name;
  // Answers a new command without an owner; the test wraps it in a TComponentPtr, which frees it.
  std::function<TppDrawCommand*()> make;
  // Checks what IsEqual does not compare.
  std::function<void(const TppDrawCommand*, const TppDrawCommand*)> extra;
};

// Each command is written once, then read from the binary form and from the binary form rebuilt
// out of the text. Both copies must equal the original and write the very same bytes again, which
// also catches properties that neither IsEqual nor the extra check looks at.
TEST(ppDrwCmd, EveryKindReadsBackFromBinaryAndTextStreams) {
  const std::vector<StreamCase> cases = {
      {"TppDrawText",
       [] {
         auto* t = new TppDrawText(nullptr);
         FillText(t);
         return t;
       },
       [](const TppDrawCommand* a, const TppDrawCommand* b) {
         ExpectSameTextExtras(static_cast<const TppDrawText*>(a), static_cast<const TppDrawText*>(b));
       }},
      {"TppDrawVariable",
       [] {
         auto* t = new TppDrawVariable(nullptr);
         FillText(t);
         return t;
       },
       nullptr},
      {"TppDrawVar",
       [] {
         auto* t = new TppDrawVar(nullptr);
         FillText(t);
         // Set after FillText, since the kind is what this class adds to a draw text. It is
         // checked separately below on the copy.
         t->SetVarType(vtPageNoDesc);
         return t;
       },
       [](const TppDrawCommand* a, const TppDrawCommand* b) {
         EXPECT_EQ(static_cast<const TppDrawVar*>(b)->GetVarType(), vtPageNoDesc);
         ExpectSameTextExtras(static_cast<const TppDrawText*>(a), static_cast<const TppDrawText*>(b));
       }},
      {"TppDrawCalc",
       [] {
         auto* t = new TppDrawCalc(nullptr);
         FillText(t);
         t->SetCalcType(ctPageSetDesc);
         return t;
       },
       [](const TppDrawCommand*, const TppDrawCommand* b) {
         EXPECT_EQ(static_cast<const TppDrawCalc*>(b)->GetCalcType(), ctPageSetDesc);
       }},
      {"TppDrawLine",
       [] {
         auto* l = new TppDrawLine(nullptr);
         // A horizontal line has no height, so the zero has to come back as a valid extent.
         Place(l, 0, 4000, 190000, 0);
         l->SetLinePosition(lpBottom);
         l->SetLineStyle(lsDouble);
         l->GetPen()->SetColor(clNavy);
         l->GetPen()->SetStyle(psDash);
         l->GetPen()->SetWidth(3);
         l->SetWeight(0.75f);
         return l;
       },
       [](const TppDrawCommand*, const TppDrawCommand* b) {
         // IsEqual passes over the weight of a line, so it is compared here. The value 0.75 is
         // exact in binary, which lets a plain comparison work.
         EXPECT_EQ(static_cast<const TppDrawLine*>(b)->GetWeight(), 0.75f);
         // A line does not stream this data type because it is the default, so the copy must have
         // it from its constructor.
         EXPECT_EQ(b->GetDataType(), dtGraphic);
       }},
      {"TppDrawShape",
       [] {
         auto* s = new TppDrawShape(nullptr);
         Place(s, 500, 600, 7000, 8000);
         s->GetBrush()->SetColor(clSilver);
         s->GetBrush()->SetStyle(bsCross);
         s->GetPen()->SetColor(clGreen);
         s->GetPen()->SetWidth(2);
         s->SetShapeType(stRoundRect);
         s->SetXCornerRound(300);
         s->SetYCornerRound(400);
         return s;
       },
       nullptr},
      {"TppDrawImage",
       [] {
         auto* i = new TppDrawImage(nullptr);
         Place(i, 10, 20, 30, 40);
         // This bitmap is freed when the lambda returns, so the picture must hold its own copy of
         // the pixels.
         auto bitmap = FilledBitmap(5, 3, clBlue);
         i->GetPicture()->SetBitmap(bitmap.get());
         i->SetCenter(true);
         i->SetMaintainAspectRatio(true);
         i->SetScale(true);
         i->SetStretch(true);
         i->SetTransparent(true);
         i->SetDirectDraw(true);
         i->SetImageName("Logo");
         return i;
       },
       [](const TppDrawCommand*, const TppDrawCommand* b) {
         const auto* i = static_cast<const TppDrawImage*>(b);
         EXPECT_TRUE(i->GetCenter() && i->GetMaintainAspectRatio() && i->GetScale() && i->GetStretch() &&
                     i->GetTransparent() && i->GetDirectDraw());
         EXPECT_EQ(i->GetImageName(), "Logo");
         // A failed assertion here leaves just this lambda; it guards the picture calls below
         // against a graphic that was not read.
         ASSERT_NE(i->GetPicture()->GetGraphic(), nullptr);
         EXPECT_EQ(i->GetPicture()->GetWidth(), 5);
         // The last pixel of the 5 by 3 bitmap, so a picture cut short would show.
         EXPECT_EQ(i->GetPicture()->GetBitmap()->GetCanvas()->GetPixels(4, 2), clBlue);
       }},
  };
  for (const StreamCase& c : cases) {
    SCOPED_TRACE(c.name);
    TComponentPtr<TppDrawCommand> original(c.make());
    const std::string binary = BinaryOf(original.get());
    const std::string text = BinaryToCrLfText(binary);
    // The command has no name, so the class name directly follows the word object and the line
    // ends there.
    EXPECT_EQ(text.rfind(std::string("object ") + c.name + "\r\n", 0), 0u) << text;
    // The second form has gone through the text and back, so a value that the text writer or
    // parser changes makes this round fail while the first one passes.
    for (const std::string& form : {binary, TextToBinary(text)}) {
      auto copy = ReadBack<TppDrawCommand>(form);
      ASSERT_TRUE(copy);
      EXPECT_EQ(copy->ClassName(), c.name);
      // Asked in both directions, because each side runs its own comparison and one that ignores a
      // field of the other would answer differently.
      EXPECT_TRUE(original->IsEqual(copy.get()));
      EXPECT_TRUE(copy->IsEqual(original.get()));
      if (c.extra) c.extra(original.get(), copy.get());
      // Written again, the copy gives the same stream.
      EXPECT_EQ(BinaryOf(copy.get()), binary);
    }
  }
}

// The checks are plain substring searches, so a short entry covers a lot: an absent "Color" rules
// out the font's and the border's colour as well, and an absent "Alignment" includes
// TextAlignment. The angle, the four position values and the font size are written even for a
// fresh text, the zeros included.
TEST(ppDrwCmd, StreamsCarryOnlyValuesThatDifferFromTheDefaults) {
  struct Case {
    const char* name;
    std::function<TppDrawCommand*()> make;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  const std::vector<Case> cases = {
      {"fresh text", [] { return new TppDrawText(nullptr); },
       {"Angle = 0", "Left = 0", "Height = 0", "Top = 0", "Width = 0", "Font.Size = 8"},
       {"AutoSize", "Color", "Transparent", "WordWrap", "IsMemo", "TextAlignment", "BandSave", "SaveLength",
        "Border", "DataType", "Clickable", "RotatedOrigin", "Alignment"}},
      {"rotated text",
       [] {
         auto* t = new TppDrawText(nullptr);
         // With an angle other than zero both origin values are written; the next case sets an
         // origin without an angle and expects neither.
         t->SetAngle(90);
         t->SetRotatedOriginLeft(11);
         t->SetRotatedOriginTop(22);
         return t;
       },
       {"Angle = 90", "RotatedOriginLeft = 11", "RotatedOriginTop = 22"},
       {}},
      {"unrotated text keeps its origin out",
       [] {
         auto* t = new TppDrawText(nullptr);
         t->SetRotatedOriginLeft(11);
         t->SetRotatedOriginTop(22);
         return t;
       },
       {}, {"RotatedOrigin"}},
      {"invisible border",
       [] {
         auto* t = new TppDrawText(nullptr);
         // Weight and colour alone do not make a border visible, so nothing of it is written and
         // these two settings do not survive a round trip.
         t->GetBorder()->SetWeight(2);
         t->GetBorder()->SetColor(clRed);
         return t;
       },
       {}, {"Border"}},
      {"visible border",
       [] {
         auto* t = new TppDrawText(nullptr);
         // Setting a position is enough to make the border visible; the test does not set Visible
         // itself.
         t->GetBorder()->SetBorderPositions({bpTop});
         return t;
       },
       {"Border.Visible = True"}, {}},
      {"fresh line", [] { return new TppDrawLine(nullptr); }, {}, {"DataType", "LinePosition", "LineStyle", "Pen"}},
      {"line of another data type",
       [] {
         auto* l = new TppDrawLine(nullptr);
         // The default belongs to the class: a line starts as dtGraphic, so dtString differs and
         // must be written.
         l->SetDataType(dtString);
         return l;
       },
       {"DataType = dtString"}, {}},
      {"fresh shape", [] { return new TppDrawShape(nullptr); }, {}, {"DataType", "ShapeType", "CornerRound"}},
      {"fresh image", [] { return new TppDrawImage(nullptr); }, {}, {"DataType", "Center", "ImageName", "Stretch"}},
      {"fresh variable", [] { return new TppDrawVar(nullptr); }, {}, {"VarType"}},
      {"fresh calculation", [] { return new TppDrawCalc(nullptr); }, {}, {"CalcType"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TComponentPtr<TppDrawCommand> command(c.make());
    // The text form of the command as a page archive would hold it.
    const std::string text = BinaryToCrLfText(BinaryOf(command.get()));
    for (const std::string& p : c.present) EXPECT_NE(text.find(p), std::string::npos) << p << "\n" << text;
    for (const std::string& a : c.absent) EXPECT_EQ(text.find(a), std::string::npos) << a << "\n" << text;
  }
}

// Streams can name the alignment by its legacy identifier. Reading it has to set both properties,
// so taCenter gives taCentered on one side and taCenter on the other.
TEST(ppDrwCmd, LegacyAlignmentIdentifierSetsTextAlignment) {
  struct Case {
    const char* ident;
    TppTextAlignment textAlignment;
    TAlignment alignment;
  };
  const Case cases[] = {
      {"taCenter", taCentered, taCenter},
      {"taRightJustify", taRightJustified, taRightJustify},
      {"taLeftJustify", taLeftJustified, taLeftJustify},
      // Not an alignment: ignored.
      {"taJustify", taLeftJustified, taLeftJustify},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ident);
    // Written by hand, since the command itself writes TextAlignment and its own output would not
    // contain this line.
    const std::string text = std::string("object TppDrawText\r\n  Alignment = ") + c.ident +
                             "\r\n  Left = 0\r\n  Height = 0\r\n  Top = 0\r\n  Width = 0\r\nend\r\n";
    auto t = ReadBack<TppDrawText>(TextToBinary(text));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->GetTextAlignment(), c.textAlignment);
    EXPECT_EQ(t->GetAlignment(), c.alignment);
  }
}

// A text holds its alignment in two properties, and setting one must bring the other along. Full
// justification has no counterpart on the legacy side and reads there as left.
TEST(ppDrwCmd, AlignmentsStayInStep) {
  struct Case {
    TAlignment start;
    TppTextAlignment set;
    TAlignment alignment;
  };
  const Case viaTextAlignment[] = {
      {taCenter, taFullJustified, taLeftJustify},
      {taLeftJustify, taRightJustified, taRightJustify},
      {taLeftJustify, taCentered, taCenter},
      {taRightJustify, taLeftJustified, taLeftJustify},
  };
  for (const Case& c : viaTextAlignment) {
    TComponentPtr<TppDrawText> t(new TppDrawText(nullptr));
    // The start differs from the expected result in the legacy property, so a setter that left
    // that side alone would fail: from taCenter, full justification has to bring taLeftJustify.
    t->SetAlignment(c.start);
    t->SetTextAlignment(c.set);
    EXPECT_EQ(t->GetAlignment(), c.alignment) << c.set;
    EXPECT_EQ(t->GetTextAlignment(), c.set);
  }
  // Setting a value that does not change leaves the other side alone: full
  // justification stays although the legacy side reads left.
  TComponentPtr<TppDrawText> t(new TppDrawText(nullptr));
  t->SetTextAlignment(taFullJustified);
  // The legacy side already reads left, so this is no change. Were it carried over regardless, the
  // text would lose its full justification.
  t->SetAlignment(taLeftJustify);
  EXPECT_EQ(t->GetTextAlignment(), taFullJustified);
  // A real change does cross over and replaces the full justification.
  t->SetAlignment(taCenter);
  EXPECT_EQ(t->GetTextAlignment(), taCentered);
}

TEST(ppDrwCmd, DamagedStreamsRaiseReadError) {
  TComponentPtr<TppDrawText> t(new TppDrawText(nullptr));
  FillText(t.get());
  const std::string binary = BinaryOf(t.get());
  // Cuts at a third, at half and two bytes before the end. Even the last, where nearly the whole
  // command has been read, must raise instead of handing out a command as if it were complete.
  for (size_t cut : {binary.size() / 3, binary.size() / 2, binary.size() - 2}) {
    SCOPED_TRACE(cut);
    EXPECT_THROW(ReadBack<TppDrawText>(binary.substr(0, cut)), EReadError);
  }
  // The legacy alignment must be an identifier, the rotated origin a number.
  for (const char* line : {"Alignment = 2", "RotatedOriginLeft = 'x'", "Alignment = 'taCenter'"}) {
    // A value of the wrong type raises, unlike an unknown identifier such as taJustify, which is
    // passed over. The quoted 'taCenter' is a string and therefore fails although its letters are
    // right.
    SCOPED_TRACE(line);
    const std::string text = std::string("object TppDrawText\r\n  ") + line + "\r\nend\r\n";
    EXPECT_THROW(ReadBack<TppDrawText>(TextToBinary(text)), EReadError);
  }
}

// ---- comparison and copying ----------------------------------------------------------------

TEST(ppDrwCmd, DrawTextComparesWhatDevicesShow) {
  // Rows marked equal name the fields IsEqual passes over, such as the angle and the font colour.
  // Whoever adds a field to the comparison has to move its row.
  struct Case {
    const char* name;
    std::function<void(TppDrawText*)> change;
    bool equal;
  };
  const std::vector<Case> cases = {
      {"nothing", [](TppDrawText*) {}, true},
      {"angle", [](TppDrawText* t) { t->SetAngle(45); }, true},
      {"font colour", [](TppDrawText* t) { t->GetFont()->SetColor(clBlue); }, true},
      {"save settings", [](TppDrawText* t) { t->SetBandSaveNo(9); t->SetComponentSave(false); }, true},
      {"text", [](TppDrawText* t) { t->SetText("other"); }, false},
      {"font size", [](TppDrawText* t) { t->GetFont()->SetSize(15); }, false},
      {"font name", [](TppDrawText* t) { t->GetFont()->SetName("Courier New"); }, false},
      {"font style", [](TppDrawText* t) { t->GetFont()->SetStyle({fsBold}); }, false},
      {"text alignment", [](TppDrawText* t) { t->SetTextAlignment(taCentered); }, false},
      {"colour", [](TppDrawText* t) { t->SetColor(clWhite); }, false},
      {"save length", [](TppDrawText* t) { t->SetSaveLength(1); }, false},
      {"tab stops", [](TppDrawText* t) { t->GetTabStopPositions()->Add("1"); }, false},
      {"wrapped text", [](TppDrawText* t) { t->GetWrappedText()->Clear(); }, false},
      {"leading", [](TppDrawText* t) { t->SetLeading(0); }, false},
      {"position", [](TppDrawText* t) { t->SetTop(2001); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TComponentPtr<TppDrawText> a(new TppDrawText(nullptr));
    TComponentPtr<TppDrawText> b(new TppDrawText(nullptr));
    // Both texts start from the same filled state, so a change has to differ from what FillText
    // set to mean something: size 15 against 14, top 2001 against 2000, leading 0 against 250.
    FillText(a.get());
    FillText(b.get());
    c.change(b.get());
    EXPECT_EQ(a->IsEqual(b.get()), c.equal);
  }
  TComponentPtr<TppDrawText> text(new TppDrawText(nullptr));
  TComponentPtr<TppDrawLine> line(new TppDrawLine(nullptr));
  // Another kind of command and a null are answered with false; neither raises.
  EXPECT_FALSE(text->IsEqual(line.get()));
  EXPECT_FALSE(text->IsEqual(nullptr));
}

// Two date or time variables are equal whatever their text, type or place: "12.12.2024" equals
// "17:40" elsewhere on the page. Other variables must agree in type and text, so page number 3
// differs from page count 3. A date and a page number differ even with the same text, whichever
// side asks.
TEST(ppDrwCmd, DrawVarEqualityOfDatesAndPages) {
  struct Case {
    TppVarType a;
    const char* textA;
    TppVarType b;
    const char* textB;
    bool otherPlace;
    bool equal;
  };
  const Case cases[] = {
      {vtDate, "12.12.2024", vtTime, "17:40", true, true},
      {vtPrintDateTime, "x", vtDateTime, "y", true, true},
      {vtPageNo, "3", vtPageCount, "3", false, false},
      {vtPageNo, "3", vtPageNo, "3", false, true},
      {vtPageNo, "3", vtPageNo, "4", false, false},
      {vtDate, "12.12.2024", vtPageNo, "12.12.2024", false, false},
      {vtPageNo, "3", vtDate, "3", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.textA) + " / " + c.textB);
    TComponentPtr<TppDrawVar> a(new TppDrawVar(nullptr));
    TComponentPtr<TppDrawVar> b(new TppDrawVar(nullptr));
    a->SetVarType(c.a);
    a->SetText(c.textA);
    b->SetVarType(c.b);
    b->SetText(c.textB);
    // Moves and resizes the second variable, which would make two ordinary texts unequal.
    if (c.otherPlace) Place(b.get(), 5000, 6000, 7000, 8000);
    EXPECT_EQ(a->IsEqual(b.get()), c.equal);
  }
  // A date is only ever equal to another date or time variable.
  TComponentPtr<TppDrawVar> date(new TppDrawVar(nullptr));
  TComponentPtr<TppDrawText> plain(new TppDrawText(nullptr));
  // The comparison must look at the other command's class before it reads a variable type, which a
  // plain text does not have.
  EXPECT_FALSE(date->IsEqual(plain.get()));
}

TEST(ppDrwCmd, GraphicKindsCompareTheirPensBrushesAndShapes) {
  struct Case {
    const char* name;
    // Gets both commands, so one row can change a line and a shape alike. Where it touches just
    // one of them, the other must stay equal.
    std::function<void(TppDrawLine*, TppDrawShape*)> change;
    bool lineEqual;
    bool shapeEqual;
  };
  const std::vector<Case> cases = {
      {"nothing", [](TppDrawLine*, TppDrawShape*) {}, true, true},
      {"weight", [](TppDrawLine* l, TppDrawShape*) { l->SetWeight(3); }, true, true},
      {"pen colour", [](TppDrawLine* l, TppDrawShape* s) { l->GetPen()->SetColor(clRed); s->GetPen()->SetColor(clRed); }, false, false},
      {"pen width", [](TppDrawLine* l, TppDrawShape* s) { l->GetPen()->SetWidth(4); s->GetPen()->SetWidth(4); }, false, false},
      {"pen style", [](TppDrawLine* l, TppDrawShape* s) { l->GetPen()->SetStyle(psDot); s->GetPen()->SetStyle(psDot); }, false, false},
      {"line position", [](TppDrawLine* l, TppDrawShape*) { l->SetLinePosition(lpLeft); }, false, true},
      {"line style", [](TppDrawLine* l, TppDrawShape*) { l->SetLineStyle(lsDouble); }, false, true},
      {"brush colour", [](TppDrawLine*, TppDrawShape* s) { s->GetBrush()->SetColor(clAqua); }, true, false},
      {"brush style", [](TppDrawLine*, TppDrawShape* s) { s->GetBrush()->SetStyle(bsClear); }, true, false},
      {"shape", [](TppDrawLine*, TppDrawShape* s) { s->SetShapeType(stEllipse); }, true, false},
      {"corner", [](TppDrawLine*, TppDrawShape* s) { s->SetYCornerRound(1); }, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TComponentPtr<TppDrawLine> l1(new TppDrawLine(nullptr)), l2(new TppDrawLine(nullptr));
    TComponentPtr<TppDrawShape> s1(new TppDrawShape(nullptr)), s2(new TppDrawShape(nullptr));
    // The first line and the first shape stay as constructed, so each row compares a default
    // command with a changed one.
    c.change(l2.get(), s2.get());
    EXPECT_EQ(l1->IsEqual(l2.get()), c.lineEqual);
    EXPECT_EQ(s1->IsEqual(s2.get()), c.shapeEqual);
  }
}

TEST(ppDrwCmd, AssignCopiesWhatBothKindsShare) {
  TComponentPtr<TppDrawText> text(new TppDrawText(nullptr));
  FillText(text.get());
  TComponentPtr<TComponent> source(new TTestVarComponent(nullptr));
  // Set here because FillText leaves it out, and the copy has to receive this link too.
  text->SetSourceComponent(source.get());

  // Into another text: everything, the source component included.
  TComponentPtr<TppDrawText> copy(new TppDrawText(nullptr));
  copy->Assign(text.get());
  EXPECT_TRUE(copy->IsEqual(text.get()));
  ExpectSameTextExtras(text.get(), copy.get());
  EXPECT_EQ(copy->GetSourceComponent(), source.get());
  // Follows from the full justification in FillText: the legacy side of the copy must read left as
  // well.
  EXPECT_EQ(copy->GetAlignment(), taLeftJustify);

  // Into a line: only what every command has.
  TComponentPtr<TppDrawLine> line(new TppDrawLine(nullptr));
  // Set to values of its own beforehand, so the checks below show that assigning a text leaves the
  // line's own properties alone.
  line->SetLinePosition(lpRight);
  line->GetPen()->SetColor(clRed);
  line->Assign(text.get());
  EXPECT_EQ(line->GetLeft(), 1000);
  EXPECT_EQ(line->GetTop(), 2000);
  EXPECT_EQ(line->GetWidth(), 30000);
  EXPECT_EQ(line->GetHeight(), 5000);
  EXPECT_TRUE(line->GetClickable());
  EXPECT_EQ(line->GetBorder()->GetBorderPositions(), (TppBorderPositionSet{bpLeft, bpBottom}));
  EXPECT_EQ(line->GetLinePosition(), lpRight);
  EXPECT_EQ(line->GetPen()->GetColor(), clRed);

  // Not a command at all: the assignment error.
  TStringList strings;
  // The message names the class of the source first and that of the target second, so both have to
  // come from the actual objects.
  EXPECT_EQ(MessageOf<EConvertError>([&] { line->Assign(&strings); }),
            "Cannot assign a TStringList to a TppDrawLine");

  // A freed source component is forgotten by every text that named it.
  source.reset();
  // The copy received its link through Assign and not through the setter, so Assign must ask for
  // the free notification as well. Otherwise the copy would keep a pointer to freed memory.
  EXPECT_EQ(text->GetSourceComponent(), nullptr);
  EXPECT_EQ(copy->GetSourceComponent(), nullptr);
}

// Pages outlive the bands and components that made them (the publisher
// keeps copies): a freed band or click component must leave no dangling
// link behind, also where one component fills several of a command's links.
TEST(ppDrwCmd, FreedBandAndClickComponentAreForgotten) {
  TComponentPtr<TComponent> band(new TTestVarComponent(nullptr));
  TComponentPtr<TComponent> component(new TTestVarComponent(nullptr));
  TComponentPtr<TComponent> other(new TTestVarComponent(nullptr));
  TComponentPtr<TppDrawText> text(new TppDrawText(nullptr));
  // Three links on two components: the band on its own, and one component as both click and source
  // component.
  text->SetBand(band.get());
  text->SetOnClick([](TObject*) {}, component.get());
  text->SetSourceComponent(component.get());
  TComponentPtr<TppDrawText> copy(new TppDrawText(nullptr));
  // The copy takes over the band, the click link and the source while all three are alive, and
  // must hear of their end on its own.
  copy->Assign(text.get());
  // The source moves on; the click link to the same component stays heard.
  text->SetSourceComponent(other.get());

  band.reset();
  // The band goes first and by itself, so its link is cleared without help from the other
  // notification.
  EXPECT_EQ(text->GetBand(), nullptr);
  EXPECT_EQ(copy->GetBand(), nullptr);
  // The text still names this component through the click link alone, the copy through click and
  // source. Dropping the source link earlier must not have ended the notification that the click
  // link needs.
  component.reset();
  for (TppDrawText* command : {text.get(), copy.get()}) {
    EXPECT_EQ(command->GetClickComponent(), nullptr);
    // The handler goes together with its component, so a later click cannot call into something
    // already freed.
    EXPECT_FALSE(command->GetOnClick());
  }
  // The two differ here: the copy still had the freed component as its source, while the text had
  // moved on to another one that is alive and must stay.
  EXPECT_EQ(copy->GetSourceComponent(), nullptr);
  EXPECT_EQ(text->GetSourceComponent(), other.get());
}

// Each number is padded with blanks to eight characters, so 3 and 12 give a key of sixteen.
// Compared as strings, such keys put nonnegative numbers of up to eight digits in numeric order:
// band 3 comes before band 12 because a blank sorts below the digit 1.
TEST(ppDrwCmd, SaveOrderKeyIsTwoRightAlignedNumbers) {
  struct Case {
    Integer band, component;
    const char* key;
  };
  const Case cases[] = {
      {0, 0, "       0       0"},
      {3, 12, "       3      12"},
      {12345678, 1, "12345678       1"},
      {-5, 40, "      -5      40"},
  };
  for (const Case& c : cases) {
    TComponentPtr<TppDrawText> t(new TppDrawText(nullptr));
    t->SetBandSaveNo(c.band);
    t->SetComponentSaveNo(c.component);
    EXPECT_EQ(t->GetSaveOrderKey(), c.key);
    // Checks the fixed width by itself, since the second number has to start at the same place in
    // every key.
    EXPECT_EQ(t->GetSaveOrderKey().size(), 16u);
  }
}

// ---- page-dependent texts ---------------------------------------------------------------------

TEST(ppDrwCmd, PageDependentTextsTakeTheirValuesFromThePage) {
  TComponentPtr<TppPage> page(new TppPage(nullptr));
  page->SetPageNo(3);
  page->SetPageCount(12);
  TComponentPtr<TComponent> formatted(new TTestVarComponent(nullptr));
  // This format pads to three digits, so page 3 becomes "003" and the count 12 becomes "012". The
  // component below keeps an empty format, which must give the plain number.
  static_cast<TTestVarComponent*>(formatted.get())->SetDisplayFormat("000");
  TComponentPtr<TComponent> unformatted(new TTestVarComponent(nullptr));

  struct Case {
    const char* name;
    std::function<TppDrawText*()> make;
    TComponent* source;
    // Being dependent and being recalculated are separate answers. A calculation of kind ctDate is
    // dependent, yet Recalculate answers false and leaves its text alone.
    bool dependent;
    bool recalculated;
    const char* text;
  };
  // Answers a factory that holds the type, so the command is created when its row runs and not
  // while the table is built.
  auto var = [](TppVarType aType) {
    return [aType]() -> TppDrawText* {
      auto* v = new TppDrawVar(nullptr);
      v->SetVarType(aType);
      v->SetText("old");
      return v;
    };
  };
  // Calculations count as dependent in each of these rows, whereas a variable does so just for the
  // page kinds. A ctPageNo calculation is not recalculated, although a vtPageNo variable is.
  auto calc = [](TppCalcType aType) {
    return [aType]() -> TppDrawText* {
      auto* c = new TppDrawCalc(nullptr);
      c->SetCalcType(aType);
      c->SetText("old");
      return c;
    };
  };
  const std::vector<Case> cases = {
      {"page number", var(vtPageNo), nullptr, true, true, "3"},
      {"page count", var(vtPageCount), nullptr, true, true, "12"},
      {"formatted page number", var(vtPageNo), formatted.get(), true, true, "003"},
      {"formatted page count", var(vtPageCount), formatted.get(), true, true, "012"},
      {"page number, empty format", var(vtPageNo), unformatted.get(), true, true, "3"},
      {"page description", var(vtPageNoDesc), formatted.get(), true, true, "Page 3"},
      {"page set", var(vtPageSet), nullptr, true, true, "3 of 12"},
      {"page set description", var(vtPageSetDesc), nullptr, true, true, "Page 3 of 12"},
      {"date", var(vtDate), nullptr, false, false, "old"},
      {"document name", var(vtDocumentName), nullptr, false, false, "old"},
      {"time", var(vtTime), formatted.get(), false, false, "old"},
      {"calc page count", calc(ctPageCount), nullptr, true, true, "12"},
      {"calc page set", calc(ctPageSet), nullptr, true, true, "3 of 12"},
      {"calc page set description", calc(ctPageSetDesc), nullptr, true, true, "Page 3 of 12"},
      {"calc page number", calc(ctPageNo), nullptr, true, false, "old"},
      {"calc date", calc(ctDate), nullptr, true, false, "old"},
      {"calc custom", calc(ctCustom), nullptr, true, false, "old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TppDrawText* command = c.make();
    command->SetSourceComponent(c.source);
    // Without a page there are no numbers to take, so the call must answer false and keep the old
    // text instead of reading through a null page.
    EXPECT_FALSE(command->Recalculate());  // no page yet
    EXPECT_EQ(command->GetText(), "old");
    command->SetPage(page.get());
    EXPECT_EQ(command->IsDependent(), c.dependent);
    // The answer tells whether a new text was set. A description ignores the source's format: page
    // 3 with the format "000" still reads "Page 3".
    EXPECT_EQ(command->Recalculate(), c.recalculated);
    EXPECT_EQ(command->GetText(), c.text);
  }
}

// ---- look-ahead values ----------------------------------------------------------------------

TEST(ppDrwCmd, LookAheadValuesFollowKeyAndSequenceRules) {
  struct Step {
    const char* key;
    Integer sequenceNo;
    const char* value;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    const char* text;
    // What Recalculate answers once the steps are through: true while the variable still waits for
    // values.
    bool listening;
  };
  const std::vector<Case> cases = {
      {"a value for this key", {{"Total", 1, "100"}}, "100", true},
      {"a higher number replaces", {{"Total", 3, "300"}, {"Total", 4, "400"}}, "400", true},
      {"a lower number does not", {{"Total", 3, "300"}, {"Total", 2, "200"}}, "300", true},
      {"the same number does not", {{"Total", 3, "300"}, {"Total", 3, "333"}}, "300", true},
      {"another key ends the listening", {{"Other", 5, "500"}}, "waiting", false},
      {"nothing after another key", {{"Other", 5, "500"}, {"Total", 6, "600"}}, "waiting", false},
      {"keys compare exactly", {{"TOTAL", 5, "500"}}, "waiting", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TComponentPtr<TppCommunicator> sender(new TppCommunicator(nullptr));
    TComponentPtr<TppDrawVariable> v(new TppDrawVariable(nullptr));
    v->SetText("waiting");
    v->SetLookAheadKey("Total");
    // The key alone changes nothing; the variable becomes dependent when look-ahead is switched
    // on.
    EXPECT_FALSE(v->IsDependent());
    EXPECT_FALSE(v->Recalculate());
    v->SetLookAhead(true);
    // The communicator is created by SetLookAhead, so it must exist before it can be added to the
    // sender below.
    ASSERT_NE(v->GetCommunicator(), nullptr);
    // The variable owns its communicator, so the two are freed together.
    EXPECT_EQ(v->GetCommunicator()->Owner(), v.get());
    EXPECT_TRUE(v->IsDependent());
    sender->AddEventNotify(v->GetCommunicator());
    for (const Step& s : c.steps) SendLookAhead(sender.get(), s.key, s.sequenceNo, s.value);
    EXPECT_EQ(v->GetText(), c.text);
    EXPECT_EQ(v->Recalculate(), c.listening);
  }
}

TEST(ppDrwCmd, CopiesOfAWaitingVariableReceiveTheSameValues) {
  TComponentPtr<TppCommunicator> sender(new TppCommunicator(nullptr));
  TComponentPtr<TppDrawVariable> original(new TppDrawVariable(nullptr));
  original->SetLookAheadKey("Sum");
  original->SetLookAhead(true);
  sender->AddEventNotify(original->GetCommunicator());
  // Sent before the copy is made, so the copy can have this value and its sequence number through
  // Assign alone.
  SendLookAhead(sender.get(), "Sum", 3, "30");

  TComponentPtr<TppDrawVariable> copy(new TppDrawVariable(nullptr));
  copy->Assign(original.get());
  EXPECT_TRUE(copy->GetLookAhead());
  EXPECT_EQ(copy->GetLookAheadKey(), "Sum");
  EXPECT_EQ(copy->GetText(), "30");
  ASSERT_NE(copy->GetCommunicator(), nullptr);
  // The copy needs a communicator of its own, because sharing the original's would tie its
  // listening to the original's lifetime.
  EXPECT_NE(copy->GetCommunicator(), original->GetCommunicator());
  // Assign also joins the original's sender; the test does not add the copy itself.
  EXPECT_EQ(sender->GetEventListenerCount(), 2);

  // An older value changes neither; a newer one reaches both.
  SendLookAhead(sender.get(), "Sum", 2, "20");
  // Proves that the sequence number was copied along with the text. A copy that had lost the 3
  // would accept number 2 and show "20".
  EXPECT_EQ(copy->GetText(), "30");
  SendLookAhead(sender.get(), "Sum", 4, "40");
  EXPECT_EQ(original->GetText(), "40");
  EXPECT_EQ(copy->GetText(), "40");
  EXPECT_TRUE(copy->IsEqual(original.get()));

  // Freed, the copy leaves the sender's listeners.
  copy.reset();
  EXPECT_EQ(sender->GetEventListenerCount(), 1);
  // Switching look-ahead off removes the communicator and with it the last listener, so the sender
  // keeps no pointer to it.
  original->SetLookAhead(false);
  EXPECT_EQ(original->GetCommunicator(), nullptr);
  EXPECT_EQ(sender->GetEventListenerCount(), 0);
  EXPECT_FALSE(original->Recalculate());
}

// ---- images ---------------------------------------------------------------------------------

TEST(ppDrwCmd, DrawBitmapOfEachKindOfGraphic) {
  TComponentPtr<TppDrawImage> image(new TppDrawImage(nullptr));
  EXPECT_EQ(image->GetDrawBitmap(), nullptr);  // empty picture

  // A bitmap is drawn as it is.
  auto bitmap = FilledBitmap(3, 2, clLime);
  image->GetPicture()->SetBitmap(bitmap.get());
  // The very same object, not a copy, so whoever gets this bitmap must not free it or draw into
  // it.
  EXPECT_EQ(image->GetDrawBitmap(), image->GetPicture()->GetGraphic());

  // A JPEG is drawn once into a bitmap of its size, which is kept.
  TJPEGImage jpeg;
  jpeg.LoadFromFile(std::string(FOLIAN_TEST_DATA) + "/graphics/gray.jpg");
  TPicture picture;
  picture.SetGraphic(&jpeg);
  image->SetPicture(&picture);
  TBitmap* drawn = image->GetDrawBitmap();
  ASSERT_NE(drawn, nullptr);
  // Here the answer is a separate bitmap, because the picture holds a JPEG and stays as it is.
  EXPECT_NE(static_cast<TGraphic*>(drawn), image->GetPicture()->GetGraphic());
  EXPECT_EQ(drawn->GetWidth(), jpeg.GetWidth());
  EXPECT_EQ(drawn->GetHeight(), jpeg.GetHeight());
  // Compares the middle pixel with the JPEG's own decoded bitmap, which shows that the image was
  // really drawn and the bitmap is not merely of the right size.
  const Integer cx = jpeg.GetWidth() / 2, cy = jpeg.GetHeight() / 2;
  EXPECT_EQ(drawn->GetCanvas()->GetPixels(cx, cy), jpeg.GetBitmap()->GetCanvas()->GetPixels(cx, cy));
  // The same pointer on the second call shows that the bitmap is kept and not made again for each
  // drawing.
  EXPECT_EQ(image->GetDrawBitmap(), drawn);

  // Another graphic put into the picture itself is drawn anew, not the old
  // one's bitmap.
  TFaultyGraphic::failures = 0;
  TFaultyGraphic other;
  // This goes past the image's own SetPicture, so a kept bitmap dropped just in that setter would
  // still show the JPEG here.
  image->GetPicture()->SetGraphic(&other);
  TBitmap* redrawn = image->GetDrawBitmap();
  ASSERT_NE(redrawn, nullptr);
  EXPECT_EQ(redrawn->GetWidth(), 6);
  EXPECT_EQ(redrawn->GetHeight(), 4);
  EXPECT_EQ(redrawn->GetCanvas()->GetPixels(0, 0), clRed);

  // A metafile is drawn as a metafile.
  TMetafile metafile;
  // Given a size so that it is not mistaken for an empty picture: the null below comes from the
  // kind of graphic. A caller therefore cannot take a null bitmap to mean that there is nothing to
  // draw.
  metafile.SetWidth(10);
  metafile.SetHeight(10);
  picture.SetGraphic(&metafile);
  image->SetPicture(&picture);
  EXPECT_EQ(image->GetDrawBitmap(), nullptr);
}

// A drawing that raises is tried once more, stretched, and a second failure gives null. The
// exception does not reach the caller, and there is no third attempt.
TEST(ppDrwCmd, DrawBitmapOfADamagedGraphic) {
  struct Case {
    const char* name;
    int failures;
    bool bitmap;
    int draws;
  };
  const Case cases[] = {
      {"draws", 0, true, 1},
      {"fails once: drawn stretched", 1, true, 2},
      {"fails twice: no bitmap", 2, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFaultyGraphic graphic;
    TPicture picture;
    picture.SetGraphic(&graphic);
    TComponentPtr<TppDrawImage> image(new TppDrawImage(nullptr));
    image->SetPicture(&picture);
    // Set after the picture is in place, right before the call, so the failures and the count
    // belong to GetDrawBitmap alone.
    TFaultyGraphic::failures = c.failures;
    TFaultyGraphic::draws = 0;
    TBitmap* drawn = image->GetDrawBitmap();
    EXPECT_EQ(drawn != nullptr, c.bitmap);
    EXPECT_EQ(TFaultyGraphic::draws, c.draws);
    if (drawn) {
      EXPECT_EQ(drawn->GetWidth(), 6);
      EXPECT_EQ(drawn->GetHeight(), 4);
      // The far corner of the 6 by 4 bitmap, so the second attempt too must have filled the whole
      // of it.
      EXPECT_EQ(drawn->GetCanvas()->GetPixels(5, 3), clRed);
    }
    // The counter is static, so a failure left over would make the drawing of a later test raise.
    TFaultyGraphic::failures = 0;
  }
}

// ---- drawing routines -------------------------------------------------------------------------

TEST(ppDrwCmd, MMThousandthsToInches) {
  // The result is rounded to four decimals: 1000 / 25400 is 0.03937 and gives 0.0394, and 279401 /
  // 25400 is 11.00004 and gives 11.
  const std::pair<Integer, Single> cases[] = {
      {0, 0.0f}, {25400, 1.0f}, {1000, 0.0394f}, {279401, 11.0f}, {-2540, -0.1f}};
  for (const auto& [microns, inches] : cases) EXPECT_FLOAT_EQ(ppMMThousandthsToInches(microns), inches) << microns;
}

TEST(ppDrwCmd, RotatedFontFromAFont) {
  struct Case {
    Integer size, dpi;
    TFontStyles style;
    Integer angle;
    // The height is the size in pixels, rounded and negative: 10 points at 96 dpi are 13.33 and
    // give -13, 8 points at 600 dpi are 66.67 and give -67. The weight is 700 for bold and
    // otherwise 0.
    Integer height, weight;
    bool italic, underline, strikeOut;
  };
  const Case cases[] = {
      {10, 96, {}, 90, -13, 0, false, false, false},
      {8, 600, {fsBold}, 270, -67, 700, false, false, false},
      {9, 96, {fsItalic, fsUnderline, fsStrikeOut}, 180, -12, 0, true, true, true},
      {12, 300, {fsBold, fsItalic}, -45, -50, 700, true, false, false},
  };
  for (const Case& c : cases) {
    TFont font;
    font.SetName("Arial");
    // Set before the size, so that the points are converted at this resolution.
    font.SetPixelsPerInch(c.dpi);
    font.SetSize(c.size);
    font.SetStyle(c.style);
    font.SetCharset(EASTEUROPE_CHARSET);
    const TppRotatedFont r = ppCreateRotatedFont(&font, c.angle);
    SCOPED_TRACE(c.angle);
    EXPECT_EQ(r.FaceName, "Arial");
    EXPECT_EQ(r.Height, c.height);
    EXPECT_EQ(r.Width, 0);
    // Both angles are in tenths of a degree and keep their sign, so -45 becomes -450.
    EXPECT_EQ(r.Escapement, c.angle * 10);
    EXPECT_EQ(r.Orientation, c.angle * 10);
    EXPECT_EQ(r.Weight, c.weight);
    EXPECT_EQ(r.Italic, c.italic);
    EXPECT_EQ(r.Underline, c.underline);
    EXPECT_EQ(r.StrikeOut, c.strikeOut);
    // The font was given another character set above, so this shows that it is not carried over.
    EXPECT_EQ(r.CharSet, DEFAULT_CHARSET);
  }
}

namespace {

// The box around every pixel of the bitmap that is not white; empty when none.
TRect InkBox(TBitmap& aBitmap) {
  // Starts inside out, so the first inked pixel sets all four sides. With no ink in a 300 pixel
  // bitmap it stays at left 300 and right -1, which the caller recognises by left not being less
  // than right.
  TRect box{aBitmap.GetWidth(), aBitmap.GetHeight(), -1, -1};
  for (Integer y = 0; y < aBitmap.GetHeight(); ++y)
    for (Integer x = 0; x < aBitmap.GetWidth(); ++x)
      if (aBitmap.GetCanvas()->GetPixels(x, y) != clWhite) {
        box.Left = std::min(box.Left, x);
        box.Top = std::min(box.Top, y);
        // Right and bottom lie one past the last inked pixel, so the width is simply right minus
        // left.
        box.Right = std::max(box.Right, x + 1);
        box.Bottom = std::max(box.Bottom, y + 1);
      }
  return box;
}

}  // namespace

// Angles turn counterclockwise around the anchor, which is the top left corner of the upright
// text. At 90 the text runs upwards and lies right of the anchor, at 180 it runs left and lies
// above it, and at 270 it runs down and lies to the left; -90 gives the same as 270.
TEST(ppDrwCmd, RotatedTextRunsFromItsAnchorInTheTurnedDirection) {
  TFont font;
  font.SetName("Arial");
  font.SetSize(12);
  struct Case {
    Integer angle;
    bool tall;                // the ink box is taller than wide
    bool leftOf, above;       // the ink lies left of / above the anchor
    bool rightOf, below;      // the ink lies right of / below the anchor
  };
  const Case cases[] = {
      {0, false, false, false, true, true},
      {90, true, false, true, true, false},
      {180, false, true, true, false, false},
      {270, true, true, false, false, true},
      {-90, true, true, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    // With the anchor at 150 in both directions, the text has the same room on each side whichever
    // way it turns.
    auto canvasBitmap = FilledBitmap(300, 300, clWhite);
    TCanvas* canvas = canvasBitmap->GetCanvas();
    canvas->GetFont()->SetColor(clBlack);
    canvas->GetBrush()->SetColor(clRed);
    ppDrawRotatedText(canvas, &font, 150, "Quote 2024", c.angle, 150);
    const TRect box = InkBox(*canvasBitmap);
    // Stops here when nothing was drawn, because the comparisons below would say nothing about an
    // empty box.
    ASSERT_LT(box.Left, box.Right);
    // Drawn with a clear brush: nothing of the canvas's red brush shows.
    Integer red = 0;
    for (Integer y = 0; y < 300; ++y)
      for (Integer x = 0; x < 300; ++x) red += canvas->GetPixels(x, y) == clRed;
    EXPECT_EQ(red, 0);
    EXPECT_EQ(box.Height() > box.Width(), c.tall);
    // Two pixels of slack around 150, since a glyph may reach slightly over its origin. A false
    // flag means the side is not checked, not that ink is forbidden there.
    if (c.rightOf) { EXPECT_GE(box.Left, 148); }
    if (c.leftOf) { EXPECT_LE(box.Right, 152); }
    if (c.below) { EXPECT_GE(box.Top, 148); }
    if (c.above) { EXPECT_LE(box.Bottom, 152); }
  }
}

// The routine changes the caller's canvas while it draws, so it has to put the font and brush back
// on both ways out, the normal return and the exception.
TEST(ppDrwCmd, RotatedTextGivesBackTheCanvasFontAndBrush) {
  TFont font;
  // Differs from the canvas font below in name, size and style, so a canvas left with this font
  // would show in the checks.
  font.SetName("Courier New");
  font.SetSize(20);
  font.SetStyle({fsBold});
  struct Case {
    const char* name;
    bool device;
    Integer angle;
  };
  const Case cases[] = {
      {"drawn upright", true, 0},
      {"drawn turned", true, 90},
      {"drawing raises", false, 0},
      {"turned drawing raises", false, 270},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto bitmap = FilledBitmap(100, 100, clWhite);
    // A canvas without a bitmap behind it, on which drawing raises. That is how the two failing
    // rows reach the exception path.
    TCanvas bare;
    TCanvas* canvas = c.device ? bitmap->GetCanvas() : &bare;
    canvas->GetFont()->SetName("Times New Roman");
    canvas->GetFont()->SetHeight(-17);
    canvas->GetFont()->SetStyle({fsItalic});
    canvas->GetFont()->SetColor(clMaroon);
    canvas->GetBrush()->SetColor(clYellow);
    canvas->GetBrush()->SetStyle(bsDiagCross);
    if (c.device) {
      ppDrawRotatedText(canvas, &font, 10, "Abc", c.angle, 50);
    } else {
      EXPECT_THROW(ppDrawRotatedText(canvas, &font, 10, "Abc", c.angle, 50), Exception);
    }
    EXPECT_EQ(canvas->GetFont()->GetName(), "Times New Roman");
    EXPECT_EQ(canvas->GetFont()->GetHeight(), -17);
    EXPECT_EQ(canvas->GetFont()->GetStyle(), TFontStyles{fsItalic});
    EXPECT_EQ(canvas->GetFont()->GetColor(), clMaroon);
    // Text is drawn with a clear brush, so the style has to be brought back as well as the colour.
    EXPECT_EQ(canvas->GetBrush()->GetStyle(), bsDiagCross);
    EXPECT_EQ(canvas->GetBrush()->GetColor(), clYellow);
  }
}

// ---- registration ----------------------------------------------------------------------------

TEST(ppDrwCmd, KindsAndBridgeAreRegistered) {
  // A stream names its commands by class, so a kind that is not registered could be written but
  // not read back.
  for (const char* name : {"TppDrawText", "TppDrawVar", "TppDrawCalc", "TppDrawShape", "TppDrawLine",
                           "TppDrawImage", "TppDrawVariable"})
    EXPECT_NE(GetClass(name), nullptr) << name;
  EXPECT_EQ(TraRTTIClassRegistry::FindRTTIClass(TppDrawText::StaticClass()), ppRTTIInstance<TraTppDrawTextRTTI>());
  // The variable has no wrapper of its own here and gets that of its ancestor, the draw text.
  EXPECT_EQ(TraRTTIClassRegistry::FindRTTIClass(TppDrawVar::StaticClass()), ppRTTIInstance<TraTppDrawTextRTTI>());
  // The text's wrapper has the draw command's members.
  TStringList names;
  // Members are listed by the text's wrapper, yet these names belong to the draw command, so the
  // listing has to include what is inherited. IndexOf answers -1 for a name that is not in the
  // list.
  ppRTTIInstance<TraTppDrawTextRTTI>()->ListMemberNames(TppDrawText::StaticClass(), &names);
  for (const char* member : {"Clickable", "Page", "RedrawPage", "Parent"})
    EXPECT_GE(names.IndexOf(member), 0) << member;
}
