// Writes the seed inputs of the stream fuzz targets: a few valid binary
// streams (written from test forms, or put together tag by tag for what the
// writer never writes) into <dir>/binary and their text forms, plus a text
// that uses every construct of the text form, into <dir>/text. Then small
// valid images for the image targets: bitmaps of every pixel format and
// header kind into <dir>/bitmap, icons (with DIB and PNG entries) into
// <dir>/icon, JPEG files into <dir>/jpeg and picture data of every graphic
// class into <dir>/picture-data. (The progressive JPEG seed was written by
// cjpeg, the CMYK one is tests/data/graphics/cmyk.jpg, and the language
// module seeds are written by hand.)
//
//   fuzz_seeds tests/data/fuzz
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/core/DateTime.h"
#include "platform/graphics/Bitmaps.h"
#include "platform/graphics/Jpeg.h"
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

// ---- images ------------------------------------------------------------------------------

std::string Le16(uint32_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
std::string Le32(uint32_t v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }
std::string Be32(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>((v >> 16) & 0xFF), static_cast<char>((v >> 8) & 0xFF),
          static_cast<char>(v & 0xFF)};
}

// A bitmap file: the file header, then the info header (12 or 40 bytes),
// the palette (or masks) and the pixel bytes as given.
std::string BmpFile(bool os2, int32_t w, int32_t h, uint16_t bits, uint32_t compression, const std::string& tables,
                    const std::string& pixels, uint32_t colours = 0) {
  std::string info;
  if (os2) {
    info = Le32(12) + Le16(static_cast<uint32_t>(w)) + Le16(static_cast<uint32_t>(h)) + Le16(1) + Le16(bits);
  } else {
    info = Le32(40) + Le32(static_cast<uint32_t>(w)) + Le32(static_cast<uint32_t>(h)) + Le16(1) + Le16(bits) +
           Le32(compression) + Le32(static_cast<uint32_t>(pixels.size())) + Le32(3780) + Le32(3780) + Le32(colours) +
           Le32(0);
  }
  const auto off = static_cast<uint32_t>(14 + info.size() + tables.size());
  return "BM" + Le32(off + static_cast<uint32_t>(pixels.size())) + Le32(0) + Le32(off) + info + tables + pixels;
}

// A 6 x 4 bitmap in a pixel format, with a few colours drawn.
std::string SavedBitmap(TPixelFormat f) {
  TBitmap b;
  b.SetPixelFormat(f);
  b.SetSize(6, 4);
  TCanvas* c = b.GetCanvas();
  c->GetBrush()->SetColor(clRed);
  c->FillRect(TRect{0, 0, 3, 2});
  c->GetBrush()->SetColor(clBlue);
  c->FillRect(TRect{3, 2, 6, 4});
  c->GetPen()->SetColor(clLime);
  c->MoveTo(0, 3);
  c->LineTo(6, 0);
  TMemoryStream s;
  b.SaveToStream(s);
  return fuzz::StreamBytes(s);
}

std::map<std::string, std::string> Bitmaps() {
  std::map<std::string, std::string> out;
  const std::pair<const char*, TPixelFormat> formats[] = {{"1bit", pf1bit},   {"4bit", pf4bit},   {"8bit", pf8bit},
                                                          {"15bit", pf15bit}, {"16bit", pf16bit}, {"24bit", pf24bit},
                                                          {"32bit", pf32bit}};
  for (const auto& [name, f] : formats) out[std::string("seed-") + name] = SavedBitmap(f);
  const std::string pal2 = Le32(0x000000) + Le32(0xFFFFFF);
  const std::string pal4 = Le32(0x0000FF) + Le32(0x00FF00) + Le32(0xFF0000) + Le32(0x808080);
  // 3 x 2, 24 bits, the short header of OS/2 files
  out["seed-os2-header"] = BmpFile(true, 3, 2, 24, 0, "", std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\0\0\0"
                                                                    "\x0A\x0B\x0C\x0D\x0E\x0F\x10\x11\x12\0\0\0", 24));
  // 4 x 2 palette indexes, top row first (negative height)
  out["seed-top-down"] = BmpFile(false, 4, -2, 8, 0, pal4, std::string("\0\x01\x02\x03\x03\x02\x01\0", 8), 4);
  // run-length coded: a run, end of line, an absolute run, a delta and the end
  out["seed-rle8"] = BmpFile(false, 5, 3, 8, 1, pal4,
                             std::string("\x05\x01\0\0\0\x03\x02\x03\x01\0\0\x02\x01\x01\x02\x02\0\x01", 18), 4);
  out["seed-rle4"] = BmpFile(false, 5, 3, 4, 2, pal4,
                             std::string("\x05\x12\0\0\0\x03\x23\x10\0\x02\x01\x01\x02\x31\0\x01", 16), 4);
  // 32 bits with masks after the header, 1-bit with a palette of two
  out["seed-bitfields32"] = BmpFile(false, 2, 2, 32, 3, Le32(0x0000FF00) + Le32(0x00FF0000) + Le32(0xFF000000),
                                    Le32(0x11223344) + Le32(0x55667788) + Le32(0x99AABBCC) + Le32(0xDDEEFF00));
  out["seed-mono-palette"] = BmpFile(false, 9, 2, 1, 0, pal2, std::string("\xA5\x80\0\0\x5A\0\0\0", 8), 2);
  return out;
}

uint32_t Crc32(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : bytes) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

std::string PngChunk(const std::string& type, const std::string& data) {
  return Be32(static_cast<uint32_t>(data.size())) + type + data + Be32(Crc32(type + data));
}

// A w x h RGBA PNG file; its zlib stream holds one stored block.
std::string Png(uint32_t w, uint32_t h) {
  std::string raw;
  for (uint32_t y = 0; y < h; ++y) {
    raw += '\0';  // no filter
    for (uint32_t x = 0; x < w; ++x)
      raw += {static_cast<char>(x * 80), static_cast<char>(y * 80), '\x40', static_cast<char>(x == y ? 0x80 : 0xFF)};
  }
  uint32_t a = 1, b = 0;
  for (unsigned char c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  const auto n = static_cast<uint32_t>(raw.size());
  const std::string zlib = std::string("\x78\x01\x01", 3) + Le16(n) + Le16(~n & 0xFFFF) + raw + Be32((b << 16) | a);
  const std::string ihdr = Be32(w) + Be32(h) + std::string("\x08\x06\0\0\0", 5);
  return "\x89PNG\r\n\x1A\n" + PngChunk("IHDR", ihdr) + PngChunk("IDAT", zlib) + PngChunk("IEND", "");
}

// An icon image in DIB form: the header (twice the height), the palette,
// the colour pixels and the AND mask (set bits see-through).
std::string IconDib(int w, int h, uint16_t bits, const std::string& palette, const std::string& pixels,
                    const std::string& mask) {
  return Le32(40) + Le32(static_cast<uint32_t>(w)) + Le32(static_cast<uint32_t>(2 * h)) + Le16(1) + Le16(bits) +
         Le32(0) + Le32(0) + Le32(0) + Le32(0) + Le32(0) + Le32(0) + palette + pixels + mask;
}

struct IconEntry {
  int w, h, bits;
  std::string image;
};

std::string IcoFile(const std::vector<IconEntry>& entries) {
  std::string head = Le16(0) + Le16(1) + Le16(static_cast<uint32_t>(entries.size()));
  std::string images;
  uint32_t offset = static_cast<uint32_t>(6 + 16 * entries.size());
  for (const IconEntry& e : entries) {
    head += {static_cast<char>(e.w & 0xFF), static_cast<char>(e.h & 0xFF), '\0', '\0'};
    head += Le16(1) + Le16(static_cast<uint32_t>(e.bits)) + Le32(static_cast<uint32_t>(e.image.size())) + Le32(offset);
    offset += static_cast<uint32_t>(e.image.size());
    images += e.image;
  }
  return head + images;
}

std::map<std::string, std::string> Icons() {
  // 4 x 4, 4 bits a pixel: two colours, the top-right corner see-through
  const std::string pal16 = Le32(0x000000) + Le32(0xFF0000) + std::string(14 * 4, '\0');
  const std::string px4 = std::string("\x11\0\0\0\x10\x01\0\0\x01\x10\0\0\x11\x11\0\0", 16);
  const std::string mask4 = std::string("\0\0\0\0\0\0\0\0\0\0\0\0\x30\0\0\0", 16);
  const std::string dib4 = IconDib(4, 4, 4, pal16, px4, mask4);
  // 2 x 2, 32 bits with alpha, and its mask
  const std::string px32 = Le32(0xFF0000FF) + Le32(0x8000FF00) + Le32(0x00FF0000) + Le32(0xFFFFFFFF);
  const std::string dib32 = IconDib(2, 2, 32, "", px32, std::string(8, '\0'));
  std::map<std::string, std::string> out;
  out["seed-4bit-mask"] = IcoFile({{4, 4, 4, dib4}});
  out["seed-32bit-alpha"] = IcoFile({{2, 2, 32, dib32}});
  out["seed-png"] = IcoFile({{3, 2, 32, Png(3, 2)}});
  out["seed-several"] = IcoFile({{2, 2, 32, dib32}, {4, 4, 4, dib4}, {3, 2, 32, Png(3, 2)}});
  return out;
}

std::string EncodedJpeg(TPixelFormat f, bool gray, Integer quality) {
  TBitmap b;
  TStringStream in(SavedBitmap(f));
  b.LoadFromStream(in);
  TJPEGImage j;
  j.SetGrayscale(gray);
  j.SetCompressionQuality(quality);
  j.Assign(&b);
  TMemoryStream s;
  j.SaveToStream(s);
  return fuzz::StreamBytes(s);
}

std::string PictureDataOf(TGraphic* g) {
  TPicture p;
  p.SetGraphic(g);
  TMemoryStream s;
  p.WriteData(s);
  return fuzz::StreamBytes(s);
}

template <class G>
std::string PictureDataLoaded(const std::string& file) {
  G g;
  TStringStream in(file);
  g.LoadFromStream(in);
  return PictureDataOf(&g);
}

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

  for (const char* folder : {"bitmap", "icon", "jpeg", "picture-data"}) fs::create_directories(root / folder);
  const auto bitmaps = Bitmaps();
  for (const auto& [name, bytes] : bitmaps) Save(root / "bitmap" / name, bytes);
  const auto icons = Icons();
  for (const auto& [name, bytes] : icons) Save(root / "icon" / name, bytes);
  const std::string colourJpeg = EncodedJpeg(pf24bit, false, 90), grayJpeg = EncodedJpeg(pf8bit, true, 50);
  Save(root / "jpeg" / "seed-baseline-colour", colourJpeg);
  Save(root / "jpeg" / "seed-baseline-gray", grayJpeg);

  const std::pair<const char*, std::string> pictures[] = {
      {"empty", PictureDataOf(nullptr)},
      {"bitmap", PictureDataLoaded<TBitmap>(bitmaps.at("seed-4bit"))},
      {"bitmap-rle8", "\x07TBitmap" + Le32(static_cast<uint32_t>(bitmaps.at("seed-rle8").size())) +
                          bitmaps.at("seed-rle8")},
      {"icon", PictureDataLoaded<TIcon>(icons.at("seed-several"))},
      {"jpeg", PictureDataLoaded<TJPEGImage>(grayJpeg)},
      {"metafile", "\x09TMetafile" + Le32(4) + std::string("\x01\0\0\0", 4)},
  };
  for (const auto& [name, bytes] : pictures) Save(root / "picture-data" / (std::string("seed-") + name), bytes);
  return 0;
}
