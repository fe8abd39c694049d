// Writes the seed inputs of the stream fuzz targets: a few valid binary
// streams (written from test forms, or put together tag by tag for what the
// writer never writes) into <dir>/binary and their text forms, plus a text
// that uses every construct of the text form, into <dir>/text.
//
//   fuzz_seeds tests/data/fuzz
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/core/DateTime.h"
#include "tests/fuzz/FuzzBodies.h"

namespace {

namespace fs = std::filesystem;

void Save(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  std::printf("%s (%zu bytes)\n", file.string().c_str(), bytes.size());
}

// A form with things of every property kind, a child thing, forward and
// backward references and a handler.
std::string FullForm() { return fuzz::WriteForm(MakeFullTestForm().get()); }

// Variant values of every kind, a long caption and things nested three deep.
std::string VariantsForm() {
  TComponentPtr<TTestForm> form(new TTestForm(nullptr));
  form->SetName("F");
  const Variant values[] = {Variant("text"), Variant(std::string(300, 'L')), Variant("\xC3\xA9t\xC3\xA9"),
                            Variant(1LL << 40), Variant(2.5), Variant(Currency::FromScaled(-5)),
                            VarFromDateTime(45000.25), Variant(true), Variant(-129)};
  TTestThing* parent = nullptr;
  int n = 0;
  for (const Variant& v : values) {
    auto* t = new TTestThing(form.get());
    t->SetName("V" + std::to_string(++n));
    t->SetValue(v);
    if (n <= 3) {
      t->SetParentComponent(parent);
      parent = t;
    }
  }
  return fuzz::WriteForm(form.get());
}

// Put together tag by tag: what the writer itself never writes (the three
// object flags, wide and 8-bit long strings, a 16-bit integer for a small
// value and a collection item with an order).
std::string HandMade() {
  TMemoryStream s;
  TWriter w(s);
  w.WriteSignature();
  w.WriteStr("TTestForm");
  w.WriteStr("Form1");
  w.WriteListEnd();
  // an object with a child position
  w.WritePrefix(ffChildPos, 1);
  w.WriteStr("TTestThing");
  w.WriteStr("A");
  w.WriteStr("Caption");
  w.WriteValue(vaWString);
  const uint32_t wlen = 3;
  s.WriteBuffer(&wlen, 4);
  s.WriteBuffer(u"\u00e9x\u20ac", 6);
  w.WriteStr("Count");
  w.WriteValue(vaInt16);
  const int16_t small = 7;
  s.WriteBuffer(&small, 2);
  w.WriteStr("Items");
  w.WriteValue(vaCollection);
  w.WriteInteger(3);
  w.WriteListBegin();
  w.WriteStr("Caption");
  w.WriteValue(vaLString);
  const uint32_t llen = 4;
  s.WriteBuffer(&llen, 4);
  s.WriteBuffer("a\x80\x9F\xFF", 4);
  w.WriteListEnd();
  w.WriteListEnd();
  w.WriteListEnd();
  w.WriteListEnd();
  // inline object with a child
  w.WritePrefix(ffInline, 0);
  w.WriteStr("TTestThing");
  w.WriteStr("B");
  w.WriteListEnd();
  w.WriteStr("TTestThing");
  w.WriteStr("C");
  w.WriteListEnd();
  w.WriteListEnd();
  w.WriteListEnd();
  // inherited: the one read above again
  w.WritePrefix(ffInherited, 0);
  w.WriteStr("TTestThing");
  w.WriteStr("A");
  w.WriteStr("Enabled");
  w.WriteBoolean(false);
  w.WriteListEnd();
  w.WriteListEnd();
  w.WriteListEnd();
  return fuzz::StreamBytes(s);
}

// Every construct of the text form.
const char kAllText[] =
    "object Form1: TTestForm\r\n"
    "  object Thing1: TTestThing [0]\r\n"
    "    Count = $7FFF\r\n"
    "    Big = -9223372036854775808\r\n"
    "    Precise = 1.5E-3\r\n"
    "    Ratio = 2.5S\r\n"
    "    Price = 12.3456C\r\n"
    "    When = 46000.5D\r\n"
    "    Caption = 'it''s'#13#10'two' +\r\n"
    "      ' lines'#8364\r\n"
    "    Modes = [tmNone, tmSolid]\r\n"
    "    Font.Style = []\r\n"
    "    Value = Null\r\n"
    "    Blob = {\r\n"
    "      00FF10}\r\n"
    "    Items = <\r\n"
    "      item [2]\r\n"
    "        Caption = 'a'\r\n"
    "      end\r\n"
    "      item\r\n"
    "      end>\r\n"
    "    Buddy = Form1.Thing1\r\n"
    "    OnPing = PingHandler\r\n"
    "    inline Inner: TTestThing\r\n"
    "    end\r\n"
    "  end\r\n"
    "  inherited Thing1: TTestThing\r\n"
    "    Mode = tmSolid\r\n"
    "  end\r\n"
    "end\r\n";

// Values no property takes (skipped by a reader that skips errors) and a
// defined property.
const char kListText[] =
    "object F: TTestForm\r\n"
    "  object T: TTestThing\r\n"
    "    Unknown = (\r\n"
    "      1\r\n"
    "      'x'\r\n"
    "      (True nil)\r\n"
    "      <\r\n"
    "        item\r\n"
    "        end>)\r\n"
    "    Legacy = 5\r\n"
    "  end\r\n"
    "end\r\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  RegisterTestComponents();
  const fs::path root = argv[1];
  fs::create_directories(root / "binary");
  fs::create_directories(root / "text");

  TComponentPtr<TTestForm> empty(new TTestForm(nullptr));
  empty->SetName("Empty");
  const std::pair<const char*, std::string> binaries[] = {
      {"full-form", FullForm()},
      {"variants", VariantsForm()},
      {"hand-made", HandMade()},
      {"empty-form", fuzz::WriteForm(empty.get())},
  };
  for (const auto& [name, bytes] : binaries) {
    Save(root / "binary" / (std::string("seed-") + name), bytes);
    Save(root / "text" / (std::string("seed-") + name), fuzz::BinaryToText(bytes));
  }
  Save(root / "text" / "seed-all-constructs", kAllText);
  Save(root / "binary" / "seed-all-constructs", fuzz::TextToBinary(kAllText));
  Save(root / "text" / "seed-list-values", kListText);
  Save(root / "binary" / "seed-list-values", fuzz::TextToBinary(kListText));

  // The binary form in a resource entry, for the resource converter.
  TMemoryStream text, res;
  fuzz::Fill(text, kAllText, sizeof kAllText - 1);
  ObjectTextToResource(text, res);
  Save(root / "binary" / "seed-resource", fuzz::StreamBytes(res));
  return 0;
}
