// The rich-text draw command as pages keep it (archive streams, copies and
// comparisons, registration) and the rich-edit control behind it: its lines,
// default attributes, search and selection colours.
#include "report/output/richtext/ppRichTxDrwCmd.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/ByteOrder.h"
#include "platform/graphics/Bitmaps.h"
#include "platform/graphics/GuiSystem.h"
#include "platform/rtti/Filer.h"
#include "report/model/scripting/ppRTTI.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/pages/ppPage.h"
#include "report/output/pdf/ppPDFDevice.h"
#include "report/output/pdf/ppPDFGeneric.h"
#include "report/output/printers/ppPrinter.h"
#include "report/output/printers/ppPrinterSetup.h"
#include "tests/TestSupport.h"
#include "tests/report/output/DeviceTestSupport.h"
#include "tests/report/output/FileDeviceTesting.h"

namespace {

// An RTF document of exactly aSize bytes (at least 40): one paragraph of
// letters, padded.
std::string RtfOfSize(size_t aSize) {
  // The fixed head takes 48 bytes, so for aSize 300 the loop adds 251 letters and the closing
  // brace makes up the last byte.
  const std::string head = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ";
  std::string body;
  while (head.size() + body.size() + 1 < aSize) body += static_cast<char>('a' + body.size() % 26);
  return head + body + "}";
}

// Puts the command on aPage when there is one, and the page then owns it. With a null aPage the
// caller owns the result and has to wrap or hand it on. The positions 0 and 9 are fixed values
// that the archive test reads back.
TppDrawRichText* AddRichText(TppPage* aPage, const std::string& aRtf) {
  auto* command = new TppDrawRichText(nullptr);
  command->SetLeft(1000);
  command->SetTop(2000);
  command->SetWidth(50000);
  command->SetHeight(20000);
  command->SetStartCharPos(0);
  command->SetEndCharPos(9);
  command->SetRtf(aRtf);
  if (aPage) command->SetPage(aPage);
  return command;
}

// A control holding aRtf.
TComponentPtr<TppRichEdit> EditOf(const std::string& aRtf) {
  TComponentPtr<TppRichEdit> edit(ppCreateRichEdit(nullptr));
  TStringStream stream(aRtf);
  edit->GetLines()->LoadFromStream(stream);
  return edit;
}

// aCount paragraphs of Arial 10 pt, each aWords words long.
std::string Paragraphs(Integer aCount, Integer aWords) {
  std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ";
  // The paragraph mark goes before each paragraph but the first, so aCount paragraphs hold aCount
  // - 1 marks and no empty one trails. Each word carries its paragraph and word number, for
  // example "word2x5".
  for (Integer p = 0; p < aCount; ++p) {
    if (p) rtf += "\\par ";
    for (Integer w = 0; w < aWords; ++w) rtf += "word" + std::to_string(p) + "x" + std::to_string(w) + " ";
  }
  return rtf + "}";
}

// The page read back from its binary form.
TComponentPtr<TppPage> PageFrom(const std::string& aBinary) {
  TComponentPtr<TppPage> page(new TppPage(nullptr));
  ReadBinary(aBinary, page.get());
  return page;
}

// Answers the first rich-text command on the page, or null when there is none. The page keeps
// ownership.
TppDrawRichText* RichTextOf(TppPage* aPage) {
  for (Integer i = 0; i < aPage->DrawCommandCount(); ++i)
    if (auto* command = dynamic_cast<TppDrawRichText*>(aPage->DrawCommands(i))) return command;
  return nullptr;
}

// A control class registered in place of the standard one.
class TTestRichEdit : public TppRichEdit {
  FOLIAN_CLASS(TTestRichEdit, TppRichEdit)

 public:
  using TppRichEdit::TppRichEdit;
};

}  // namespace

// The macro stands outside the unnamed namespace, where the class is still visible because both
// are in the same translation unit.
FOLIAN_IMPLEMENT_CLASS(TTestRichEdit, TppRichEdit, nullptr)

// ---- archives -------------------------------------------------------------------------------

TEST(ppDrawRichText, ArchivedPagesKeepTheRtfByteForByteBehindALittleEndianCount) {
  // A size above 255 makes the count use two bytes, so a wrong byte order would show: 300 is 2C
  // 01, not 01 2C.
  const std::string rtf = RtfOfSize(300);
  ASSERT_EQ(rtf.size(), 300u);
  TComponentPtr<TppPage> page(new TppPage(nullptr));
  TppDrawRichText* original = AddRichText(page.get(), rtf);
  original->SetColor(clYellow);
  original->SetTransparent(true);

  const std::string binary = BinaryOf(page.get());
  // The block holds the count (300 = 2C 01 00 00) and then the RTF itself.
  EXPECT_NE(binary.find("RTFStream"), std::string::npos);
  // The explicit length 4 is needed because the literal holds zero bytes; without it the string
  // would end after 2C 01.
  EXPECT_NE(binary.find(std::string("\x2C\x01\x00\x00", 4) + rtf), std::string::npos);

  // The page is read both from its binary form and from that form turned into text with CR LF line
  // ends and back. Either way the RTF has to come out unchanged.
  for (const std::string& form : {binary, TextToBinary(BinaryToCrLfText(binary))}) {
    TComponentPtr<TppPage> back = PageFrom(form);
    TppDrawRichText* copy = RichTextOf(back.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetRtf(), rtf);
    EXPECT_TRUE(copy->IsEqual(original));
    EXPECT_EQ(copy->GetStartCharPos(), 0);
    EXPECT_EQ(copy->GetEndCharPos(), 9);
    // Writing the page that was read gives the same bytes again, so repeated loading and saving
    // does not drift.
    EXPECT_EQ(BinaryOf(back.get()), binary);
  }
}

TEST(ppDrawRichText, StreamsWriteWhatDiffersFromAFreshCommand) {
  TComponentPtr<TppDrawRichText> fresh(new TppDrawRichText(nullptr));
  EXPECT_EQ(fresh->GetStartCharPos(), -1);
  EXPECT_EQ(fresh->GetEndCharPos(), -1);
  EXPECT_FALSE(fresh->GetTransparent());
  EXPECT_EQ(fresh->GetDataType(), dtBLOB);
  EXPECT_EQ(fresh->GetColor(), clWhite);
  const std::string text = BinaryToText(BinaryOf(fresh.get()));
  // The positions have no default of their own and are always written.
  for (const char* present : {"StartCharPos = -1", "EndCharPos = -1"}) EXPECT_NE(text.find(present), std::string::npos) << text;
  // Properties at their default values leave no trace in the stream, and neither does an empty
  // RTF. Changing one of these defaults would alter how existing streams without the property are
  // read.
  for (const char* absent : {"Color", "Transparent", "DataType", "RTFStream"})
    EXPECT_EQ(text.find(absent), std::string::npos) << absent << "\n" << text;

  TComponentPtr<TppDrawRichText> set(new TppDrawRichText(nullptr));
  set->SetColor(clRed);
  set->SetTransparent(true);
  set->SetDataType(dtString);
  const std::string changed = BinaryToText(BinaryOf(set.get()));
  for (const char* present : {"Color = clRed", "Transparent = True", "DataType = dtString"})
    EXPECT_NE(changed.find(present), std::string::npos) << present << "\n" << changed;
}

TEST(ppDrawRichText, ReadingAppendsToTheBytesTheCommandHolds) {
  TComponentPtr<TppDrawRichText> source(AddRichText(nullptr, "{\\rtf1 b}"));
  TComponentPtr<TppDrawRichText> target(AddRichText(nullptr, "abc"));
  // Reading does not clear the target first: the three bytes "abc" stay and the archived RTF
  // follows them. To get only the archived bytes, read into a command that holds no RTF.
  ReadBinary(BinaryOf(source.get()), target.get());
  EXPECT_EQ(target->GetRtf(), "abc{\\rtf1 b}");
}

TEST(ppDrawRichText, ADamagedCountIsAStreamErrorNotACrash) {
  const std::string rtf = RtfOfSize(300);
  TComponentPtr<TppDrawRichText> command(AddRichText(nullptr, rtf));
  const std::string binary = BinaryOf(command.get());
  // Searching for the count together with the RTF behind it gives the offset of the count itself,
  // not of four equal bytes elsewhere.
  const size_t count = binary.find(std::string("\x2C\x01\x00\x00", 4) + rtf);
  ASSERT_NE(count, std::string::npos);
  struct Case {
    const char* name;
    uint32_t count;
  };
  // Read as signed 32-bit numbers, the first two are -1 and -2147483648, and the last is the
  // largest positive value. 301 is the closest case, asking for a single byte more than the 300
  // that were stored.
  for (const Case& c : {Case{"negative", 0xFFFFFFFFu}, Case{"most negative", 0x80000000u},
                        Case{"one past the end", 301u}, Case{"far past the end", 0x7FFFFFFFu}}) {
    SCOPED_TRACE(c.name);
    std::string damaged = binary;
    // The count is overwritten in place, so the stream keeps its length and just the number
    // disagrees with the data.
    StoreLE32(damaged.data() + count, c.count);
    TComponentPtr<TppDrawRichText> target(new TppDrawRichText(nullptr));
    EXPECT_THROW(ReadBinary(damaged, target.get()), EStreamError);
    // A failed read leaves no partial RTF in the command.
    EXPECT_TRUE(target->GetRtf().empty());
  }
  // A block too short for its count.
  std::string shortBlock = binary;
  // The four bytes before the count hold the length of the block. A length of 2 cannot even
  // contain the four-byte count.
  const size_t block = count - 4;
  StoreLE32(shortBlock.data() + block, 2);
  EXPECT_THROW(ReadBinary(shortBlock, nullptr), EStreamError);
}

// ---- copies and comparisons -----------------------------------------------------------------

TEST(ppDrawRichText, AssignCopiesAndIsEqualComparesEveryPropertyAndTheRtfLines) {
  const std::string rtf = "{\\rtf1 First line\\par\r\nSecond line}";
  TComponentPtr<TppDrawRichText> original(AddRichText(nullptr, rtf));
  original->SetColor(clAqua);
  original->SetTransparent(true);
  original->SetStartCharPos(3);
  original->SetEndCharPos(17);

  TComponentPtr<TppDrawRichText> copy(new TppDrawRichText(nullptr));
  copy->Assign(original.get());
  EXPECT_EQ(copy->GetRtf(), rtf);
  EXPECT_EQ(copy->GetLeft(), original->GetLeft());
  EXPECT_TRUE(copy->IsEqual(original.get()));
  // The comparison has to give the same answer from both sides.
  EXPECT_TRUE(original->IsEqual(copy.get()));
  // Assigning again replaces the bytes rather than adding to them.
  copy->Assign(original.get());
  // This is where Assign differs from reading a stream, which appends to the RTF the command
  // already holds.
  EXPECT_EQ(copy->GetRtf(), rtf);

  struct Case {
    const char* name;
    std::function<void(TppDrawRichText*)> change;
  };
  const auto setRtf = [](const std::string& aRtf) {
    // The string is captured by value because the returned function runs later, when the argument
    // it was made from may be gone.
    return [aRtf](TppDrawRichText* c) {
      c->SetRtf(aRtf);
    };
  };
  // Each entry changes one thing, on a fresh copy that equals the original, so an inequality can
  // come from nothing else. The entry for a letter's case shows that the RTF is compared
  // case-sensitively.
  const std::vector<Case> cases = {
      {"Color", [](TppDrawRichText* c) { c->SetColor(clWhite); }},
      {"Transparent", [](TppDrawRichText* c) { c->SetTransparent(false); }},
      {"StartCharPos", [](TppDrawRichText* c) { c->SetStartCharPos(4); }},
      {"EndCharPos", [](TppDrawRichText* c) { c->SetEndCharPos(-1); }},
      {"Width", [](TppDrawRichText* c) { c->SetWidth(1); }},
      {"a letter's case", setRtf("{\\rtf1 first line\\par\r\nSecond line}")},
      {"a longer text", setRtf(rtf + " ")},
      // Same size, same letters, the line break elsewhere.
      {"the line breaks", setRtf("{\\rtf1 First line\\par\r\nSecond\r\n line}")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TComponentPtr<TppDrawRichText> changed(new TppDrawRichText(nullptr));
    changed->Assign(original.get());
    c.change(changed.get());
    EXPECT_FALSE(changed->IsEqual(original.get()));
  }
}

// ---- registration ---------------------------------------------------------------------------

TEST(ppDrawRichText, ClassBridgeAndControlClassAreRegistered) {
  // The class is found by its name and the scripting bridge by the class. The bridge then has to
  // list, write and read members without the caller knowing the command's type.
  EXPECT_EQ(GetClass("TppDrawRichText"), TppDrawRichText::StaticClass());
  EXPECT_EQ(TraRTTIClassRegistry::FindRTTIClass(TppDrawRichText::StaticClass()),
            ppRTTIInstance<TraTppDrawRichTextRTTI>());
  TStringList names;
  ppRTTIInstance<TraTppDrawRichTextRTTI>()->ListMemberNames(TppDrawRichText::StaticClass(), &names);
  for (const char* member : {"Color", "Page", "RedrawPage"}) EXPECT_GE(names.IndexOf(member), 0) << member;

  TComponentPtr<TppDrawRichText> command(new TppDrawRichText(nullptr));
  TraValue value;
  ASSERT_TRUE(ppRTTIInstance<TraTppDrawRichTextRTTI>()->WritePropertyValue(command.get(), "Color", TraValue{Integer{clLime}}));
  EXPECT_EQ(command->GetColor(), clLime);
  ASSERT_TRUE(ppRTTIInstance<TraTppDrawRichTextRTTI>()->ReadPropertyValue(command.get(), "Color", value));
  EXPECT_EQ(std::get<Integer>(value), clLime);

  // The controls come from the registered class, a descendant of the
  // control; anything else leaves the control's own class.
  const auto restore = ScopeExit([] { ppSetRichEditClass(nullptr); });
  TComponentPtr<TComponent> owner(new TComponent(nullptr));
  // The registered class is shared by all callers of the create functions. The guard above resets
  // it when the test ends, even after a failed ASSERT, so later tests get the standard control.
  ppSetRichEditClass(TTestRichEdit::StaticClass());
  // The owner passed in frees this control, which is why it is held by a plain pointer, unlike the
  // one below that is created without an owner.
  TppRichEdit* edit = ppCreateHiddenRichEdit(owner.get());
  EXPECT_EQ(edit->ClassType(), TTestRichEdit::StaticClass());
  EXPECT_EQ(edit->GetOwner(), owner.get());
  // This class is registered but does not descend from the control, so creation falls back to
  // TppRichEdit.
  ppSetRichEditClass(TppDrawRichText::StaticClass());
  TComponentPtr<TppRichEdit> plain(ppCreateRichEdit(nullptr));
  EXPECT_EQ(plain->ClassType(), TppRichEdit::StaticClass());
  EXPECT_EQ(ppGetRichEditLines(plain.get()), plain->GetLines());
}

// ---- the control ----------------------------------------------------------------------------

TEST(ppRichEdit, LinesAreTheParagraphsAndStreamsCarryTheRtf) {
  TComponentPtr<TppRichEdit> edit(ppCreateRichEdit(nullptr));
  TStrings* lines = edit->GetLines();
  // An empty control has no lines at all, rather than one empty line.
  EXPECT_EQ(lines->GetCount(), 0);

  TStringStream rtf("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 ab\\par {\\b cd}\\par ef}");
  lines->LoadFromStream(rtf);
  // A paragraph break counts as one character, a carriage return, so the length is 2 + 1 + 2 + 1 +
  // 2 = 8. The space after a \par ends the control word and is not text.
  EXPECT_EQ(edit->GetText(), "ab\rcd\ref");
  EXPECT_EQ(edit->GetTextLength(), 8);
  ASSERT_EQ(lines->GetCount(), 3);
  EXPECT_EQ(lines->Get(1), "cd");
  // Indexes run from 0 to 2, so 3 is the first one out of range.
  EXPECT_THROW(lines->Get(3), EStringListError);

  // Another control's lines bring the formats along.
  TComponentPtr<TppRichEdit> other(ppCreateRichEdit(nullptr));
  other->GetLines()->Assign(lines);
  EXPECT_EQ(other->GetText(), "ab\rcd\ref");
  // Character 3 is the "c" of the bold "cd", after "a", "b" and the break.
  EXPECT_TRUE(other->GetDocument().GetCharFormat(3).Bold);
  TStringStream saved;
  other->GetLines()->SaveToStream(saved);
  EXPECT_EQ(saved.GetDataString().rfind("{\\rtf", 0), 0u);
  TComponentPtr<TppRichEdit> reread(ppCreateRichEdit(nullptr));
  // Saving leaves the stream at its end, so it has to be rewound before it can be read.
  saved.SetPosition(0);
  reread->GetLines()->LoadFromStream(saved);
  // Comparing the models covers the formats as well as the text, which a comparison of GetText
  // would miss.
  EXPECT_EQ(reread->GetDocument().Model(), edit->GetDocument().Model());

  // Edited as a list of plain lines.
  lines->Delete(0);
  // Deleting a line takes its break along, so no empty line stays behind.
  EXPECT_EQ(edit->GetText(), "cd\ref");
  // A string that contains a line break becomes two lines, which is why the count reaches 5 after
  // the next Add: cd, x, y, ef, z.
  lines->Insert(1, "x\r\ny");
  EXPECT_EQ(edit->GetText(), "cd\rx\ry\ref");
  lines->Add("z");
  EXPECT_EQ(lines->GetCount(), 5);
  EXPECT_EQ(lines->Get(4), "z");
  TStringList plain;
  // The line end after "two" closes that line and does not start a third.
  plain.SetText("one\r\ntwo\r\n");
  lines->Assign(&plain);
  EXPECT_EQ(lines->GetCount(), 2);
  EXPECT_EQ(lines->Get(1), "two");
  lines->Clear();
  EXPECT_EQ(edit->GetTextLength(), 0);
  EXPECT_EQ(lines->GetCount(), 0);
}

TEST(ppRichEdit, DefaultAttributesComeFromAFont) {
  TComponentPtr<TppRichEdit> edit(ppCreateRichEdit(nullptr));
  TFont font;
  font.SetName("Times New Roman");
  font.SetSize(14);
  font.SetStyle({fsBold, fsUnderline});
  font.SetColor(clRed);
  edit->SetDefAttributes(&font);
  TRichCharFormat format = edit->GetDocument().GetDefaultFormat();
  EXPECT_EQ(format.FontName, "Times New Roman");
  // The format counts in half points, so 14 points become 28.
  EXPECT_EQ(format.HalfPoints, 28);
  EXPECT_TRUE(format.Bold && format.Underline);
  EXPECT_FALSE(format.Italic || format.StrikeOut);
  EXPECT_EQ(format.TextColor, clRed);
  // Plain text takes them.
  TStringStream text("plain");
  // The stream holds no RTF header, so it is taken as plain text and every character gets the
  // default format set above.
  edit->GetLines()->LoadFromStream(text);
  EXPECT_EQ(edit->GetDocument().GetCharFormat(0).HalfPoints, 28);

  // The system colour for window text is turned into the automatic colour rather than into a fixed
  // RGB value.
  font.SetColor(clWindowText);
  edit->SetDefAttributes(&font);
  EXPECT_EQ(edit->GetDocument().GetDefaultFormat().TextColor, RichAutoColor);
}

TEST(ppRichEdit, FindTextSearchesTheGivenCharactersForwards) {
  TComponentPtr<TppRichEdit> edit(ppCreateRichEdit(nullptr));
  TStringStream rtf("{\\rtf1 one two\\par one two}");
  edit->GetLines()->LoadFromStream(rtf);
  struct Case {
    const char* search;
    Integer start, length;
    Integer found;
  };
  // The text is "one two", a break and "one two", with the second "two" at 12 to 14. From 5, a
  // length of 10 reaches character 14 and finds it, while 9 stops at 13 and does not. A length of
  // -1 searches to the end, and a length beyond the end is accepted.
  for (const Case& c : {Case{"two", 0, 20, 4}, Case{"two", 5, 20, 12}, Case{"two", 5, 10, 12}, Case{"two", 5, 9, -1},
                        Case{"one", 1, -1, 8}, Case{"TWO", 0, 7, 4}, Case{"x", 0, 20, -1}}) {
    SCOPED_TRACE(std::string(c.search) + " " + std::to_string(c.start) + " " + std::to_string(c.length));
    // Empty options ignore the case, so "TWO" matches "two" here. With the second option set, as
    // in the call after the loop, it does not.
    EXPECT_EQ(edit->FindText(c.search, c.start, c.length, {}), c.found);
  }
  EXPECT_EQ(edit->FindText("TWO", 0, 20, TRichFindOptions{false, true}), -1);

  edit->SetSelStart(4);
  edit->SetSelLength(3);
  EXPECT_EQ(edit->GetSelText(), "two");
  // Moving the start drops the selection that was there, so the length has to be set after the
  // start.
  edit->SetSelStart(2);
  EXPECT_EQ(edit->GetSelLength(), 0);
}

TEST(ppRTFEngine, SelectionBackColorAnswersTheColourItReplaced) {
  struct Case {
    const char* name;
    const char* rtf;
    TColor replaced;
    bool isDefault;
  };
  // With no background of its own, the selection answers white, or black when the text is white.
  // The flag is true just for automatic text without a background; white or red text makes it
  // false even though no background was set.
  const std::vector<Case> cases = {
      {"automatic text, no background", "{\\rtf1 word}", clWhite, true},
      {"white text", "{\\rtf1{\\colortbl;\\red255\\green255\\blue255;}\\cf1 word}", clBlack, false},
      {"red text", "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}\\cf1 word}", clWhite, false},
      {"a yellow background", "{\\rtf1{\\colortbl;\\red255\\green255\\blue0;}\\highlight1 word}", clYellow, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TComponentPtr<TppRichEdit> edit(ppCreateRichEdit(nullptr));
    TStringStream rtf(c.rtf);
    edit->GetLines()->LoadFromStream(rtf);
    edit->GetDocument().SetSelection(0, 4);
    // The flag starts as the opposite of the expected value, so the check fails if the call leaves
    // it untouched.
    bool isDefault = !c.isDefault;
    EXPECT_EQ(TppRTFEngine::SetSelectionBackColor(edit.get(), clLime, isDefault), c.replaced);
    EXPECT_EQ(isDefault, c.isDefault);
    EXPECT_EQ(edit->GetDocument().GetSelBackColor(), clLime);
    // A colour without an RGB value keeps the one there is.
    TppRTFEngine::SetSelectionBackColor(edit.get(), clNone, isDefault);
    EXPECT_EQ(edit->GetDocument().GetSelBackColor(), clLime);
  }
}

// ---- measuring ------------------------------------------------------------------------------

namespace {

// A canvas of a 600 dpi device, for measuring.
struct TPrinterLikeCanvas {
  // The metafile is declared before the canvas because the canvas is built on its address and has
  // to be destroyed first.
  TMetafile metafile;
  TMetafileCanvas canvas{&metafile, 600, 600};
};

// The descent of Arial at aPoints on the shared measuring printer.
Integer PrinterDescent(Integer aPoints) {
  // This canvas is shared with the code under test, so its font is saved here and put back before
  // returning.
  TCanvas* canvas = ppGetPrinter()->GetCanvas();
  TFont saved;
  saved.Assign(canvas->GetFont());
  canvas->GetFont()->SetName("Arial");
  canvas->GetFont()->SetSize(aPoints);
  // The style is cleared as well, because a bold or italic font left on the canvas could have
  // another descent.
  canvas->GetFont()->SetStyle({});
  TTextMetric tm;
  canvas->GetTextMetrics(tm);
  canvas->GetFont()->Assign(&saved);
  return tm.tmDescent;
}

// FormatRange answers the first character that found no room, so the range fits when that lies
// past its last character: for {0, 9} the answer has to be 10 or more. A negative Last means up to
// the end of the text.
bool Fits(TppRichEdit* aEdit, TCanvas* aDC, const TppCharRange& aRange, const TRect& aRect) {
  const Integer last = aRange.Last < 0 ? aEdit->GetTextLength() - 1 : aRange.Last;
  return TppRTFEngine::FormatRange(aEdit, aDC, false, aRange, aRect, aDC) > last;
}

}  // namespace

TEST(ppRTFEngine, ConsecutiveFittedRangesCoverEveryCharacterOnce) {
  TPrinterLikeCanvas dc;
  TComponentPtr<TppRichEdit> edit = EditOf(Paragraphs(12, 14));
  const Integer length = edit->GetTextLength();
  // Two inches by one at 600 dpi.
  const TRect rect = Rect(0, 0, 1200, 600);
  Integer start = 0;
  Integer pages = 0;
  for (;;) {
    // The limit ends the test if a range ever fails to move on, instead of looping forever.
    ASSERT_LT(++pages, 100);
    Integer height = 0, last = 0;
    const TppCharRange range{start, length - 1};
    // The meaning of last depends on the result. On true it is the first character past the range;
    // on false it is the last character that fitted, and height is the full height of the
    // rectangle.
    if (TppRTFEngine::FitRange(edit.get(), &dc.canvas, height, last, rect, range)) {
      // The rest fits: its height, the first character past it.
      EXPECT_EQ(last, length);
      EXPECT_GT(height, 0);
      // The height may exceed the rectangle by the printer's descent, which is added after the
      // fitting height has been found.
      EXPECT_LE(height, 600 + PrinterDescent(10));
      break;
    }
    SCOPED_TRACE(start);
    EXPECT_EQ(height, 600);
    // At least one character has to fit, otherwise the next start would not advance.
    ASSERT_GE(last, start);
    // Exactly what fits: one more character would not.
    EXPECT_TRUE(Fits(edit.get(), &dc.canvas, TppCharRange{start, last}, rect));
    EXPECT_FALSE(Fits(edit.get(), &dc.canvas, TppCharRange{start, last + 1}, rect));
    // Positions in a range are inclusive, so the next one starts a character later, with neither a
    // gap nor an overlap.
    start = last + 1;
  }
  // This makes sure the text was long enough for the loop to test real breaks, not just the final
  // branch.
  EXPECT_GE(pages, 3);

  // Nothing fits a rectangle lower than a line.
  Integer height = 0, last = 0;
  // The rectangle is 10 pixels high, far less than a line. The answer is then -1, not the
  // character before the start, which would be 4.
  EXPECT_FALSE(TppRTFEngine::FitRange(edit.get(), &dc.canvas, height, last, Rect(0, 0, 1200, 10), {5, length - 1}));
  EXPECT_EQ(last, -1);
}

TEST(ppRTFEngine, ALoneLineBreakLeftOverCountsAsFitting) {
  TPrinterLikeCanvas dc;
  // One line of 10 pt is about 96 pixels at 600 dpi: room for one, not two.
  const TRect rect = Rect(0, 0, 2400, 150);
  struct Case {
    const char* name;
    const char* rtf;
    const char* text;
    bool fits;
  };
  // The first line takes characters 0 to 3, "abc" and its break. A single break left at character
  // 4 counts as fitting, but a second break or a letter does not.
  const std::vector<Case> cases = {
      {"paragraph mark", "{\\rtf1\\fs20 abc\\par\\par}", "abc\r\r", true},
      {"line break", "{\\rtf1\\fs20 abc\\line\\line}", "abc\v\v", true},
      {"two marks", "{\\rtf1\\fs20 abc\\par\\par\\par}", "abc\r\r\r", false},
      {"a letter", "{\\rtf1\\fs20 abc\\par x}", "abc\rx", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TComponentPtr<TppRichEdit> edit = EditOf(c.rtf);
    ASSERT_EQ(edit->GetText(), c.text);
    Integer height = 0, last = 0;
    EXPECT_EQ(TppRTFEngine::FitRange(edit.get(), &dc.canvas, height, last, rect, {0, edit->GetTextLength() - 1}),
              c.fits);
    // Even where the result is true, last stays at the last character that really fitted and the
    // height is that of the rectangle. This differs from a range that fits completely, where last
    // is the first character past it.
    EXPECT_EQ(last, 3);
    EXPECT_EQ(height, 150);
  }
}

TEST(ppRTFEngine, RangeHeightIsTheBisectedHeightPlusThePrintersDescent) {
  TPrinterLikeCanvas dc;
  TComponentPtr<TppRichEdit> edit = EditOf(Paragraphs(3, 20));
  const TRect rect = Rect(100, 200, 1300, 5000);
  // The step is the font size in pixels: 10 × 600 / 72 = 83.3, rounded to 83.
  const Integer lineStep = 83;  // 10 pt at 600 dpi
  const Integer descent = PrinterDescent(10);
  // The ranges are the whole text, a stretch from the middle, and a few characters that take a
  // single line.
  for (const TppCharRange range : {TppCharRange{0, -1}, TppCharRange{40, 200}, TppCharRange{0, 3}}) {
    SCOPED_TRACE(range.First);
    // Taking the descent off again leaves the height found by bisection, which the two probes
    // below check from both sides.
    const Integer height = TppRTFEngine::GetRangeHeight(edit.get(), &dc.canvas, rect, range) - descent;
    // The second probe is one step lower, so the height has to exceed a step for that rectangle to
    // keep a positive height.
    ASSERT_GT(height, lineStep);
    // Enough for the range, and within one line step of the least that is.
    TRect probe = rect;
    probe.Bottom = rect.Top + height;
    EXPECT_TRUE(Fits(edit.get(), &dc.canvas, range, probe));
    probe.Bottom = rect.Top + height - lineStep;
    EXPECT_FALSE(Fits(edit.get(), &dc.canvas, range, probe));
  }

  // The line height takes the largest font of the range.
  TComponentPtr<TppRichEdit> mixed = EditOf("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 small {\\fs40 large} small}");
  EXPECT_EQ(TppRTFEngine::GetLineHeight(mixed.get(), &dc.canvas, rect, {0, 4}), lineStep + descent);
  // The word at \fs40 is 20 points high, and 20 × 600 / 72 = 166.7 rounds to 167. The range above
  // covers just the first "small" and so stays at 83.
  EXPECT_EQ(TppRTFEngine::GetLineHeight(mixed.get(), &dc.canvas, rect, {0, -1}), 167 + PrinterDescent(20));
}

// ---- drawing --------------------------------------------------------------------------------

namespace {

// The bounding box of the pixels in aArea that aIsInk picks (empty: none).
TRect InkBox(TCanvas* aCanvas, const TRect& aArea, const std::function<bool(TColor)>& aIsInk) {
  // Right and Bottom lie one past the last pixel found: a single pixel at (7, 3) gives (7, 3, 8,
  // 4).
  TRect box = Rect(0, 0, 0, 0);
  bool any = false;
  for (Integer y = aArea.Top; y < aArea.Bottom; ++y)
    for (Integer x = aArea.Left; x < aArea.Right; ++x) {
      // The mask drops the top byte, so the predicates see only the three colour channels.
      if (!aIsInk(aCanvas->GetPixels(x, y) & 0xFFFFFF)) continue;
      // The first hit replaces the empty box. Without this the minimum with 0 would hold Left and
      // Top at the bitmap's edge.
      if (!any) box = Rect(x, y, x + 1, y + 1);
      box.Left = std::min(box.Left, x);
      box.Top = std::min(box.Top, y);
      box.Right = std::max(box.Right, x + 1);
      box.Bottom = std::max(box.Bottom, y + 1);
      any = true;
    }
  return box;
}

// All three channels have to be low, so black text counts while red, yellow and white do not. The
// faint edges of smoothed letters are left out too.
bool Dark(TColor aColor) {
  return (aColor & 0xFF) < 100 && ((aColor >> 8) & 0xFF) < 100 && ((aColor >> 16) & 0xFF) < 100;
}

bool Empty(const TRect& aBox) { return aBox.Right <= aBox.Left; }

// Fills the caller's bitmap and answers it again, so that a call can go straight on to GetCanvas.
// The caller keeps ownership.
TBitmap* WhiteBitmap(TBitmap& aBitmap, Integer aWidth, Integer aHeight, TColor aColor = clWhite) {
  aBitmap.SetPixelFormat(pf24bit);
  aBitmap.SetSize(aWidth, aHeight);
  aBitmap.GetCanvas()->GetBrush()->SetStyle(bsSolid);
  aBitmap.GetCanvas()->GetBrush()->SetColor(aColor);
  aBitmap.GetCanvas()->FillRect(Rect(0, 0, aWidth, aHeight));
  return &aBitmap;
}

}  // namespace

TEST(ppRTFEngine, ARangeDrawsOnlyItsOwnLines) {
  EnsureGuiSystem();
  // Ten paragraphs of nine letters: 100 characters with the breaks.
  std::string rtf = "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ";
  for (int i = 0; i < 10; ++i) rtf += std::string(i ? "\\par " : "") + "HHHHHHHHH";
  // The closing \par gives the last paragraph a break too, so each takes 9 + 1 characters and line
  // n starts at character 10n.
  TComponentPtr<TppRichEdit> edit = EditOf(rtf + "\\par}");
  ASSERT_EQ(edit->GetTextLength(), 100);
  struct Case {
    TppCharRange range;
    Integer lines;
  };
  // Both ends are inclusive, so {0, 9} is one line and {0, 29} three. {20, 29} is the third line
  // alone, which still has to appear at the top of the rectangle and not where it stands in the
  // document.
  for (const Case& c : {Case{{0, 9}, 1}, Case{{0, 29}, 3}, Case{{20, 29}, 1}, Case{{0, 99}, 10}}) {
    SCOPED_TRACE(c.range.Last);
    TBitmap bitmap;
    TCanvas* canvas = WhiteBitmap(bitmap, 300, 300)->GetCanvas();
    TppRTFEngine::DrawRange(edit.get(), canvas, c.range, Rect(10, 10, 290, 290), canvas);
    // The whole bitmap is searched, so ink outside the drawing rectangle would be noticed.
    const TRect ink = InkBox(canvas, Rect(0, 0, 300, 300), Dark);
    ASSERT_FALSE(Empty(ink));
    // A line of Arial 10 pt is 14.9 pixels at 96 dpi (1.117 em), its
    // capitals 9.5 high.
    EXPECT_GE(ink.Top, 10);
    EXPECT_LT(ink.Top, 16);
    EXPECT_NEAR(ink.Bottom - ink.Top, 14.9 * (c.lines - 1) + 9.5, 3);
  }
}

TEST(ppRTFEngine, EveryRangeStartsFortyFiveTwipsRightOfItsRectangle) {
  EnsureGuiSystem();
  // At 1440 dpi a twip is a pixel: the range's ink against the same letter
  // drawn at the rectangle's left edge.
  TComponentPtr<TppRichEdit> edit = EditOf("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 H}");
  TMetafile metafile;
  metafile.SetFrame(800, 600, 1440);
  {
    // The canvas lives in its own block so that the recording is finished before the metafile is
    // played below.
    TMetafileCanvas canvas(&metafile, 1440, 1440);
    TppRTFEngine::DrawRange(edit.get(), &canvas, {0, -1}, Rect(100, 20, 700, 280), &canvas);
    canvas.GetFont()->SetName("Arial");
    canvas.GetFont()->SetSize(10);
    canvas.GetFont()->SetColor(clBlack);
    canvas.GetBrush()->SetStyle(bsClear);
    // The plain letter has the same left edge, 100, but stands in the lower half, so each half of
    // the picture can be measured separately.
    canvas.TextOut(100, 320, "H");
  }
  TBitmap bitmap;
  TCanvas* canvas = WhiteBitmap(bitmap, 800, 600)->GetCanvas();
  // The target has the size of the frame, so a recorded pixel stays a pixel and distances can be
  // read as twips.
  canvas->StretchDraw(Rect(0, 0, 800, 600), &metafile);
  const TRect range = InkBox(canvas, Rect(0, 0, 800, 300), Dark);
  const TRect plain = InkBox(canvas, Rect(0, 300, 800, 600), Dark);
  ASSERT_FALSE(Empty(range));
  ASSERT_FALSE(Empty(plain));
  // Both letters have the same blank space at their left, which cancels out in the difference.
  // What remains is the indent of 45 twips.
  EXPECT_NEAR(range.Left - plain.Left, 45, 2);
}

namespace {

// The low byte of a colour is red, so this is full red without green or blue.
constexpr TColor kBorderRed = 0x0000FF;

bool Red(TColor aColor) { return (aColor & 0xFF) > 180 && ((aColor >> 8) & 0xFF) < 80 && ((aColor >> 16) & 0xFF) < 80; }

// Where a command's drawing is checked: on the printer (a bitmap standing in
// for its canvas) or on a surface that shows pages as the screen does.
enum class TDevicePath { Printer, Screen };

// A page of aBackground with aCommand (which the page takes) drawn on it
// through aPath; answers the bitmap and the command's rectangle on it.
struct TDrawnPage {
  TBitmap bitmap;
  TRect rect;
};

// Takes over aCommand on both paths: the page frees it on the screen path and the source pointer
// on the printer path. Callers must not use the command afterwards, so everything they need comes
// back in aPage.
void DrawOnPage(TDevicePath aPath, TppDrawRichText* aCommand, TColor aBackground, TDrawnPage& aPage) {
  // A fixed resolution of 96 makes the expected pixel positions independent of the machine. The
  // guard removes the provider again on either return.
  ppSetScreenResolutionProvider([] { return 96; });
  const auto restore = ScopeExit([] { ppSetScreenResolutionProvider(nullptr); });
  if (aPath == TDevicePath::Screen) {
    TComponentPtr<TppPage> page(new TppPage(nullptr));
    aCommand->SetPage(page.get());
    TComponentPtr<TppRasterSurface> surface(new TppRasterSurface(nullptr));
    // 127000 thousandths of a millimetre are 5 inches, or 480 pixels at 96 dpi.
    surface->NewPage(127000, 127000, aBackground);
    aCommand->Draw(surface.get());
    // The bounds and the picture are copied out here because the surface is destroyed at the end
    // of the block.
    aPage.rect = surface->CalcDrawCommandBounds(aCommand);
    aPage.bitmap.Assign(surface->GetBitmap());
    return;
  }
  std::vector<std::string> log;
  TComponentPtr<TppPublisher> publisher(new TppPublisher(nullptr));
  TComponentPtr<TLoggingPrinterDevice> device(new TLoggingPrinterDevice(nullptr, &log));
  WhiteBitmap(device->bitmap, 500, 500, aBackground);
  device->SetPublisher(publisher.get());
  device->GetPageRequest()->SetPageSetting(psAll);
  TFakeProducer producer(publisher.get(), 1);
  TComponentPtr<TppDrawRichText> source(aCommand);
  // A page takes ownership of what is put on it, so it gets a copy and the source stays available
  // for the rectangle below. Capturing by reference works because RequestPages runs while the
  // locals are alive.
  producer.onPage = [&](TppPage* aPage) {
    auto* copy = new TppDrawRichText(nullptr);
    copy->Assign(source.get());
    copy->SetPage(aPage);
  };
  device->RequestPages();
  // The log shows that one page was printed in one document, so the bitmap holds nothing drawn
  // twice.
  EXPECT_EQ(log, (std::vector<std::string>{"doc", "print 1", "enddoc"}));
  aPage.rect = device->CalcDrawRect(source.get());
  aPage.bitmap.Assign(&device->bitmap);
  device->SetPublisher(nullptr);
}

// A command an inch from the page's left and top, 2 by 1 inches, showing
// the whole document.
TppDrawRichText* CommandOf(const std::string& aRtf) {
  TppDrawRichText* command = AddRichText(nullptr, aRtf);
  // These values replace the box that AddRichText set. 25400 units are an inch, which puts the box
  // at (96, 96) to (288, 192) at 96 dpi.
  command->SetLeft(25400);
  command->SetTop(25400);
  command->SetWidth(50800);
  command->SetHeight(25400);
  // The end position counts characters of text, not bytes of RTF, so the RTF is parsed once to get
  // the length. The range is inclusive, hence the - 1.
  TRichTextDocument document;
  document.LoadFromBytes(aRtf);
  command->SetStartCharPos(0);
  command->SetEndCharPos(document.GetTextLength() - 1);
  return command;
}

}  // namespace

// Each test of this fixture runs once for the printer and once for the screen, and both have to
// meet the same expectations.
class RichTextDrawing : public ::testing::TestWithParam<TDevicePath> {
 protected:
  void SetUp() override { EnsureGuiSystem(); }
};

TEST_P(RichTextDrawing, ATransparentCommandLetsTheBackgroundShowThrough) {
  for (const bool transparent : {false, true}) {
    SCOPED_TRACE(transparent);
    TppDrawRichText* command = CommandOf(Paragraphs(1, 3));
    command->SetColor(clWhite);
    command->SetTransparent(transparent);
    TDrawnPage page;
    DrawOnPage(GetParam(), command, clYellow, page);
    TCanvas* canvas = page.bitmap.GetCanvas();
    // Two inches at 96 dpi are 192 pixels, which confirms the scale before single pixels are
    // checked.
    ASSERT_EQ(page.rect.Right - page.rect.Left, 192);
    const TRect ink = InkBox(canvas, page.rect, Dark);
    EXPECT_FALSE(Empty(ink));
    // Below the one line of text, inside the box, and outside the box.
    EXPECT_EQ(canvas->GetPixels(page.rect.Left + 50, page.rect.Bottom - 10) & 0xFFFFFF,
              transparent ? clYellow : clWhite);
    // Outside the box the page colour has to remain in both cases, so an opaque command fills no
    // more than its own box.
    EXPECT_EQ(canvas->GetPixels(page.rect.Left - 5, page.rect.Top + 5) & 0xFFFFFF, clYellow);
  }
}

TEST_P(RichTextDrawing, ABorderOnEverySideKeepsTheTextInside) {
  // Six paragraphs of six words give the text enough length to press against the sides of the box.
  TppDrawRichText* command = CommandOf(Paragraphs(6, 6));
  command->GetBorder()->SetBorderPositions({bpLeft, bpTop, bpRight, bpBottom});
  command->GetBorder()->SetWeight(3);
  command->GetBorder()->SetColor(kBorderRed);
  command->GetBorder()->SetVisible(true);
  TDrawnPage page;
  DrawOnPage(GetParam(), command, clWhite, page);
  TCanvas* canvas = page.bitmap.GetCanvas();
  const TRect r = page.rect;
  // 3 points at 96 dpi.
  const Integer border = 4;
  // The points lie on the outermost row or column of each side. Right and Bottom are exclusive,
  // hence the - 1.
  for (const TPoint p : {TPoint{r.Left, r.Top + 40}, TPoint{r.Right - 1, r.Top + 40}, TPoint{r.Left + 40, r.Top},
                         TPoint{r.Left + 40, r.Bottom - 1}})
    EXPECT_TRUE(Red(canvas->GetPixels(p.X, p.Y) & 0xFFFFFF)) << p.X << "," << p.Y;
  // The search reaches 10 pixels past the box to catch text that spills over. The red border does
  // not disturb it, because its red channel is too high to count as dark.
  const TRect ink = InkBox(canvas, Rect(r.Left - 10, r.Top - 10, r.Right + 10, r.Bottom + 10), Dark);
  ASSERT_FALSE(Empty(ink));
  // Inside the border, and 45 twips (3 pixels) right of it.
  EXPECT_GE(ink.Left, r.Left + border + 3);
  EXPECT_GE(ink.Top, r.Top + border);
  EXPECT_LE(ink.Right, r.Right - border);
  EXPECT_LE(ink.Bottom, r.Bottom - border);
}

INSTANTIATE_TEST_SUITE_P(Paths, RichTextDrawing, ::testing::Values(TDevicePath::Printer, TDevicePath::Screen),
                         [](const ::testing::TestParamInfo<TDevicePath>& aInfo) {
                           return aInfo.param == TDevicePath::Printer ? std::string("Printer") : std::string("Screen");
                         });

// A page on which no character fitted holds a command without a range: it
// shows none of the text. A first line forced into a box too short for it
// is cut at the box's bottom.
TEST_P(RichTextDrawing, ACommandShowsOnlyItsRangeWithinItsBox) {
  // The ranges are {0, -1} and {5, 4}. The first matters most: the text engine takes a Last of -1
  // as the end of the text, so the command itself has to recognise the empty range and draw
  // nothing.
  for (const Integer start : {0, 5}) {
    SCOPED_TRACE(start);
    TppDrawRichText* command = CommandOf(Paragraphs(2, 3));
    command->SetStartCharPos(start);
    command->SetEndCharPos(start - 1);
    TDrawnPage page;
    DrawOnPage(GetParam(), command, clWhite, page);
    EXPECT_TRUE(Empty(InkBox(page.bitmap.GetCanvas(), Rect(0, 0, 500, 500), Dark)));
  }
  // \fs144 is 72 points, or 96 pixels at 96 dpi, while the height of 5000 set next is only about
  // 19 pixels.
  TppDrawRichText* command = CommandOf("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs144 Tall}");
  command->SetHeight(5000);
  TDrawnPage page;
  DrawOnPage(GetParam(), command, clWhite, page);
  const TRect ink = InkBox(page.bitmap.GetCanvas(), Rect(0, 0, 500, 500), Dark);
  // Some of the letters must still show: a line that is too tall is cut, not left out.
  ASSERT_FALSE(Empty(ink));
  EXPECT_LE(ink.Bottom, page.rect.Bottom);
}

TEST(ppDrawRichText, OtherDevicesDrawNothing) {
  TComponentPtr<TppDrawRichText> command(CommandOf(Paragraphs(1, 3)));
  TRecordingDevice device("A", nullptr);
  command->Draw(&device);
  EXPECT_TRUE(device.rendered.empty());
  // The draw rectangle stays empty as well, so a device the command does not draw on leaves no
  // position behind.
  EXPECT_EQ(command->GetDrawRect(), Rect(0, 0, 0, 0));
}

// ---- the PDF --------------------------------------------------------------------------------

TEST(ppDrawRichText, ThePdfShowsTheTextAndItsColoursInTheCommandsBox) {
  EnsureGuiSystem();
  TTempFolder folder;
  const std::string path = folder.path + "/rich.pdf";
  TComponentPtr<TppPublisher> publisher(new TppPublisher(nullptr));
  TComponentPtr<TppPDFDevice> device(new TppPDFDevice(nullptr));
  device->SetPublisher(publisher.get());
  device->SetFileName(path);
  {
    // The producer lives in this block, so it is gone before the device is detached and the
    // finished file is examined.
    TFakeProducer producer(publisher.get(), 1);
    producer.onPage = [](TppPage* aPage) {
      TppPrinterSetup* setup = aPage->GetPrinterSetup();
      // The unit is set before the sizes so that 210 and 297 are taken as millimetres.
      setup->SetUnits(utMillimeters);
      setup->SetOrientation(poPortrait);
      setup->SetPaperWidth(210);
      setup->SetPaperHeight(297);
      TppDrawRichText* command = CommandOf(
          "{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}\\f0\\fs40 Black {\\cf1 RED}}");
      command->SetPage(aPage);
    };
    device->RequestPages();
  }
  device->SetPublisher(nullptr);
  std::string out;
  ASSERT_EQ(RunPdfTool("check '" + path + "'", out), 0) << out;
  // The page at 96 dpi: the box is (96, 96) to (288, 192).
  ASSERT_EQ(RunCommand("pdftoppm -r 96 -x 0 -y 0 -W 400 -H 300 '" + path + "'", out), 0);
  // The picture arrives as a binary PPM, whose header gives the size and the largest channel
  // value. The check makes sure that the fixed size used below is right.
  ASSERT_EQ(out.rfind("P6\n400 300\n255\n", 0), 0u) << out.substr(0, 20);
  // The pixels are the last 400 × 300 × 3 = 360000 bytes, so the header does not have to be
  // parsed.
  const std::string rgb = out.substr(out.size() - 400 * 300 * 3);
  TBitmap bitmap;
  TCanvas* canvas = WhiteBitmap(bitmap, 400, 300)->GetCanvas();
  for (Integer y = 0; y < 300; ++y)
    for (Integer x = 0; x < 400; ++x) {
      // Rows follow each other from the top, three bytes to a pixel: x 2 in row 1 starts at (400 +
      // 2) × 3 = 1206.
      const size_t i = (static_cast<size_t>(y) * 400 + x) * 3;
      // PPM gives red first, and red goes into the low byte of a canvas colour. The cast to Byte
      // is needed because a char above 127 may be negative and would then spill into the other
      // channels.
      canvas->SetPixels(x, y, static_cast<Byte>(rgb[i]) | static_cast<Byte>(rgb[i + 1]) << 8 |
                                  static_cast<Byte>(rgb[i + 2]) << 16);
    }
  const TRect box = Rect(96, 96, 288, 192);
  const TRect black = InkBox(canvas, Rect(0, 0, 400, 300), Dark);
  const TRect red = InkBox(canvas, Rect(0, 0, 400, 300), Red);
  ASSERT_FALSE(Empty(black));
  ASSERT_FALSE(Empty(red));
  // Both colours are checked separately, as black text inside the box would say nothing about the
  // red word.
  for (const TRect& ink : {black, red}) {
    EXPECT_GE(ink.Left, box.Left);
    EXPECT_GE(ink.Top, box.Top);
    EXPECT_LE(ink.Right, box.Right);
    EXPECT_LE(ink.Bottom, box.Bottom);
  }
  // "RED" follows "Black" on the same line.
  EXPECT_GT(red.Left, black.Left + 20);
  // The tops may differ slightly, because the tall small letters of "Black" need not end at the
  // height of the capitals in "RED".
  EXPECT_NEAR(red.Top, black.Top, 3);
}
