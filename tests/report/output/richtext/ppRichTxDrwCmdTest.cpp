// The rich-text draw command as pages keep it (archive streams, copies and
// comparisons, registration) and the rich-edit control behind it: its lines,
// default attributes, search and selection colours.
#include "report/output/richtext/ppRichTxDrwCmd.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/ByteOrder.h"
#include "platform/rtti/Filer.h"
#include "report/model/scripting/ppRTTI.h"
#include "report/output/pages/ppPage.h"
#include "tests/TestSupport.h"

namespace {

// An RTF document of exactly aSize bytes (at least 40): one paragraph of
// letters, padded.
std::string RtfOfSize(size_t aSize) {
  const std::string head = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ";
  std::string body;
  while (head.size() + body.size() + 1 < aSize) body += static_cast<char>('a' + body.size() % 26);
  return head + body + "}";
}

TppDrawRichText* AddRichText(TppPage* aPage, const std::string& aRtf) {
  auto* command = new TppDrawRichText(nullptr);
  command->SetLeft(1000);
  command->SetTop(2000);
  command->SetWidth(50000);
  command->SetHeight(20000);
  command->SetStartCharPos(0);
  command->SetEndCharPos(9);
  command->GetRichTextStream()->WriteBuffer(aRtf.data(), static_cast<Int64>(aRtf.size()));
  if (aPage) command->SetPage(aPage);
  return command;
}

std::string BytesOf(TMemoryStream* aStream) {
  return std::string(static_cast<const char*>(aStream->GetMemory()), static_cast<size_t>(aStream->GetSize()));
}

// The page read back from its binary form.
TComponentPtr<TppPage> PageFrom(const std::string& aBinary) {
  TComponentPtr<TppPage> page(new TppPage(nullptr));
  ReadBinary(aBinary, page.get());
  return page;
}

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

FOLIAN_IMPLEMENT_CLASS(TTestRichEdit, TppRichEdit, nullptr)

// ---- archives -------------------------------------------------------------------------------

TEST(ppDrawRichText, ArchivedPagesKeepTheRtfByteForByteBehindALittleEndianCount) {
  const std::string rtf = RtfOfSize(300);
  ASSERT_EQ(rtf.size(), 300u);
  TComponentPtr<TppPage> page(new TppPage(nullptr));
  TppDrawRichText* original = AddRichText(page.get(), rtf);
  original->SetColor(clYellow);
  original->SetTransparent(true);

  const std::string binary = BinaryOf(page.get());
  // The block holds the count (300 = 2C 01 00 00) and then the RTF itself.
  EXPECT_NE(binary.find("RTFStream"), std::string::npos);
  EXPECT_NE(binary.find(std::string("\x2C\x01\x00\x00", 4) + rtf), std::string::npos);

  for (const std::string& form : {binary, TextToBinary(BinaryToCrLfText(binary))}) {
    TComponentPtr<TppPage> back = PageFrom(form);
    TppDrawRichText* copy = RichTextOf(back.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(BytesOf(copy->GetRichTextStream()), rtf);
    EXPECT_TRUE(copy->IsEqual(original));
    EXPECT_EQ(copy->GetStartCharPos(), 0);
    EXPECT_EQ(copy->GetEndCharPos(), 9);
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
  ReadBinary(BinaryOf(source.get()), target.get());
  EXPECT_EQ(BytesOf(target->GetRichTextStream()), "abc{\\rtf1 b}");
}

TEST(ppDrawRichText, ADamagedCountIsAStreamErrorNotACrash) {
  const std::string rtf = RtfOfSize(300);
  TComponentPtr<TppDrawRichText> command(AddRichText(nullptr, rtf));
  const std::string binary = BinaryOf(command.get());
  const size_t count = binary.find(std::string("\x2C\x01\x00\x00", 4) + rtf);
  ASSERT_NE(count, std::string::npos);
  struct Case {
    const char* name;
    uint32_t count;
  };
  for (const Case& c : {Case{"negative", 0xFFFFFFFFu}, Case{"most negative", 0x80000000u},
                        Case{"one past the end", 301u}, Case{"far past the end", 0x7FFFFFFFu}}) {
    SCOPED_TRACE(c.name);
    std::string damaged = binary;
    StoreLE32(damaged.data() + count, c.count);
    TComponentPtr<TppDrawRichText> target(new TppDrawRichText(nullptr));
    EXPECT_THROW(ReadBinary(damaged, target.get()), EStreamError);
    EXPECT_LE(target->GetRichTextStream()->GetSize(), 0);
  }
  // A block too short for its count.
  std::string shortBlock = binary;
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
  EXPECT_EQ(BytesOf(copy->GetRichTextStream()), rtf);
  EXPECT_EQ(copy->GetLeft(), original->GetLeft());
  EXPECT_TRUE(copy->IsEqual(original.get()));
  EXPECT_TRUE(original->IsEqual(copy.get()));
  // Assigning again replaces the bytes rather than adding to them.
  copy->Assign(original.get());
  EXPECT_EQ(BytesOf(copy->GetRichTextStream()), rtf);

  struct Case {
    const char* name;
    std::function<void(TppDrawRichText*)> change;
  };
  const auto setRtf = [](const std::string& aRtf) {
    return [aRtf](TppDrawRichText* c) {
      c->GetRichTextStream()->Clear();
      c->GetRichTextStream()->WriteBuffer(aRtf.data(), static_cast<Int64>(aRtf.size()));
    };
  };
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
  ppSetRichEditClass(TTestRichEdit::StaticClass());
  TppRichEdit* edit = ppCreateHiddenRichEdit(owner.get());
  EXPECT_EQ(edit->ClassType(), TTestRichEdit::StaticClass());
  EXPECT_EQ(edit->GetOwner(), owner.get());
  ppSetRichEditClass(TppDrawRichText::StaticClass());
  TComponentPtr<TppRichEdit> plain(ppCreateRichEdit(nullptr));
  EXPECT_EQ(plain->ClassType(), TppRichEdit::StaticClass());
  EXPECT_EQ(ppGetRichEditLines(plain.get()), plain->GetLines());
}

// ---- the control ----------------------------------------------------------------------------

TEST(ppRichEdit, LinesAreTheParagraphsAndStreamsCarryTheRtf) {
  TComponentPtr<TppRichEdit> edit(ppCreateRichEdit(nullptr));
  TStrings* lines = edit->GetLines();
  EXPECT_EQ(lines->GetCount(), 0);

  TStringStream rtf("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 ab\\par {\\b cd}\\par ef}");
  lines->LoadFromStream(rtf);
  EXPECT_EQ(edit->GetText(), "ab\rcd\ref");
  EXPECT_EQ(edit->GetTextLength(), 8);
  ASSERT_EQ(lines->GetCount(), 3);
  EXPECT_EQ(lines->Get(1), "cd");
  EXPECT_THROW(lines->Get(3), EStringListError);

  // Another control's lines bring the formats along.
  TComponentPtr<TppRichEdit> other(ppCreateRichEdit(nullptr));
  other->GetLines()->Assign(lines);
  EXPECT_EQ(other->GetText(), "ab\rcd\ref");
  EXPECT_TRUE(other->GetDocument().GetCharFormat(3).Bold);
  TStringStream saved;
  other->GetLines()->SaveToStream(saved);
  EXPECT_EQ(saved.GetDataString().rfind("{\\rtf", 0), 0u);
  TComponentPtr<TppRichEdit> reread(ppCreateRichEdit(nullptr));
  saved.SetPosition(0);
  reread->GetLines()->LoadFromStream(saved);
  EXPECT_EQ(reread->GetDocument().Model(), edit->GetDocument().Model());

  // Edited as a list of plain lines.
  lines->Delete(0);
  EXPECT_EQ(edit->GetText(), "cd\ref");
  lines->Insert(1, "x\r\ny");
  EXPECT_EQ(edit->GetText(), "cd\rx\ry\ref");
  lines->Add("z");
  EXPECT_EQ(lines->GetCount(), 5);
  EXPECT_EQ(lines->Get(4), "z");
  TStringList plain;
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
  EXPECT_EQ(format.HalfPoints, 28);
  EXPECT_TRUE(format.Bold && format.Underline);
  EXPECT_FALSE(format.Italic || format.StrikeOut);
  EXPECT_EQ(format.TextColor, clRed);
  // Plain text takes them.
  TStringStream text("plain");
  edit->GetLines()->LoadFromStream(text);
  EXPECT_EQ(edit->GetDocument().GetCharFormat(0).HalfPoints, 28);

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
  for (const Case& c : {Case{"two", 0, 20, 4}, Case{"two", 5, 20, 12}, Case{"two", 5, 10, 12}, Case{"two", 5, 9, -1},
                        Case{"one", 1, -1, 8}, Case{"TWO", 0, 7, 4}, Case{"x", 0, 20, -1}}) {
    SCOPED_TRACE(std::string(c.search) + " " + std::to_string(c.start) + " " + std::to_string(c.length));
    EXPECT_EQ(edit->FindText(c.search, c.start, c.length, {}), c.found);
  }
  EXPECT_EQ(edit->FindText("TWO", 0, 20, TRichFindOptions{false, true}), -1);

  edit->SetSelStart(4);
  edit->SetSelLength(3);
  EXPECT_EQ(edit->GetSelText(), "two");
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
    bool isDefault = !c.isDefault;
    EXPECT_EQ(TppRTFEngine::SetSelectionBackColor(edit.get(), clLime, isDefault), c.replaced);
    EXPECT_EQ(isDefault, c.isDefault);
    EXPECT_EQ(edit->GetDocument().GetSelBackColor(), clLime);
    // A colour without an RGB value keeps the one there is.
    TppRTFEngine::SetSelectionBackColor(edit.get(), clNone, isDefault);
    EXPECT_EQ(edit->GetDocument().GetSelBackColor(), clLime);
  }
}
