#pragma once
// The bodies of the image fuzz targets (bitmap, icon and JPEG files and the
// picture data of component streams), shared by the libFuzzer programs in
// this folder and by the replay test that runs every kept input under ctest.
//
// Each body loads untrusted bytes. An Exception-derived error is an accepted
// answer to bad input; any other exception escapes to the caller. What loads
// must draw, save and load again to the same image, and what saved once must
// save the very same bytes again. A body answers an empty string when all
// went well, or else a description of the fault it saw.
#include <memory>
#include <string>

#include "platform/graphics/Bitmaps.h"
#include "platform/graphics/Jpeg.h"
#include "tests/fuzz/FuzzBodies.h"

// A component with a picture, so picture data can be read as part of a
// component stream.
class TFuzzPictureHolder : public TComponent {
  FOLIAN_CLASS(TFuzzPictureHolder, TComponent)

 public:
  explicit TFuzzPictureHolder(TComponent* owner) : TComponent(owner), picture_(std::make_unique<TPicture>()) {}
  TPicture* GetPicture() const { return picture_.get(); }
  void SetPicture(TPicture* v) { picture_->Assign(v); }

 private:
  std::unique_ptr<TPicture> picture_;
};

// Defined here, in the one source of each program that includes this file.
inline FOLIAN_IMPLEMENT_CLASS(TFuzzPictureHolder, TComponent, [](TClassBuilder<TFuzzPictureHolder>& b) {
  b.Property("Picture", &TFuzzPictureHolder::GetPicture, &TFuzzPictureHolder::SetPicture);
})

namespace fuzz {

inline std::string Saved(TGraphic& g) {
  TMemoryStream s;
  g.SaveToStream(s);
  return StreamBytes(s);
}

// Draws the graphic stretched over a small bitmap, as it is and mirrored,
// and answers the bitmap's pixels.
inline std::string DrawnPixels(TGraphic& g, bool transparent) {
  TBitmap target;
  target.SetPixelFormat(pf24bit);
  target.SetSize(24, 20);
  g.SetTransparent(transparent);
  g.Draw(*target.GetCanvas(), TRect{0, 0, 24, 20});
  g.Draw(*target.GetCanvas(), TRect{20, 16, 3, 2});
  g.SetTransparent(false);
  std::string pixels;
  for (Integer y = 0; y < target.GetHeight(); ++y)
    pixels.append(static_cast<const char*>(target.ScanLine(y)), 24 * 3);
  return pixels;
}

inline std::string SizeText(Integer w, Integer h) { return std::to_string(w) + " x " + std::to_string(h); }

// Untrusted bytes as a bitmap file.
inline std::string FuzzBitmap(const uint8_t* data, size_t size) {
  TBitmap b;
  try {
    TMemoryStream s;
    Fill(s, data, size);
    b.LoadFromStream(s);
  } catch (const Exception&) {
    return {};
  }
  if (b.GetEmpty()) return "a loaded bitmap is empty";
  for (Integer y = 0; y < b.GetHeight(); ++y)
    if (!b.ScanLine(y)) return "a loaded bitmap has no scan line " + std::to_string(y);
  DrawnPixels(b, false);
  DrawnPixels(b, true);
  std::string saved[2];
  try {
    saved[0] = Saved(b);
  } catch (const Exception& e) {
    return "a loaded bitmap does not save: " + e.Message();
  }
  TBitmap again;
  try {
    TStringStream s(saved[0]);
    again.LoadFromStream(s);
    saved[1] = Saved(again);
  } catch (const Exception& e) {
    return "a saved bitmap does not load again: " + e.Message();
  }
  if (again.GetWidth() != b.GetWidth() || again.GetHeight() != b.GetHeight())
    return "a saved bitmap loads as " + SizeText(again.GetWidth(), again.GetHeight()) + ", not " +
           SizeText(b.GetWidth(), b.GetHeight());
  if (again.GetPixelFormat() != b.GetPixelFormat()) return "a saved bitmap loads in another pixel format";
  if (saved[1] != saved[0]) return "a saved bitmap saves differently once loaded again";
  return {};
}

// Untrusted bytes as an icon file.
inline std::string FuzzIcon(const uint8_t* data, size_t size) {
  TIcon icon;
  try {
    TMemoryStream s;
    Fill(s, data, size);
    icon.LoadFromStream(s);
  } catch (const Exception&) {
    return {};
  }
  if (icon.GetEmpty() || icon.GetWidth() <= 0 || icon.GetHeight() <= 0) return "a loaded icon is empty";
  const std::string pixels = DrawnPixels(icon, false);
  const std::string saved = Saved(icon);
  if (saved != std::string(reinterpret_cast<const char*>(data), size)) return "an icon saves other bytes than it loaded";
  TIcon again;
  try {
    TStringStream s(saved);
    again.LoadFromStream(s);
  } catch (const Exception& e) {
    return "a saved icon does not load again: " + e.Message();
  }
  if (again.GetWidth() != icon.GetWidth() || again.GetHeight() != icon.GetHeight())
    return "a saved icon loads in another size";
  if (DrawnPixels(again, false) != pixels) return "a saved icon draws differently";
  return {};
}

// Untrusted bytes as a JPEG file: decoded at full size, then at an eighth in
// gray; an image that decodes is encoded again (when it is small enough to
// keep a run short) and must decode to the same size.
inline std::string FuzzJpeg(const uint8_t* data, size_t size) {
  TJPEGImage j;
  try {
    TMemoryStream s;
    Fill(s, data, size);
    j.LoadFromStream(s);
  } catch (const Exception&) {
    return {};
  }
  TBitmap* b = j.GetBitmap();
  if (!b || b->GetEmpty()) return "a loaded JPEG image has no bitmap";
  if (b->GetWidth() != j.GetWidth() || b->GetHeight() != j.GetHeight())
    return "a JPEG image of " + SizeText(j.GetWidth(), j.GetHeight()) + " decodes to " +
           SizeText(b->GetWidth(), b->GetHeight());
  if (Saved(j) != std::string(reinterpret_cast<const char*>(data), size))
    return "a JPEG image saves other bytes than it loaded";
  const Integer width = j.GetWidth(), height = j.GetHeight();
  DrawnPixels(j, false);

  TJPEGImage small;
  small.SetScale(jsEighth);
  small.SetGrayscale(true);
  try {
    TMemoryStream s;
    Fill(s, data, size);
    small.LoadFromStream(s);
  } catch (const Exception& e) {
    return "a JPEG image that decodes at full size does not decode at an eighth: " + e.Message();
  }
  if (small.GetBitmap()->GetWidth() != (width + 7) / 8 || small.GetBitmap()->GetHeight() != (height + 7) / 8)
    return "a JPEG image decodes at an eighth to the wrong size";
  if (small.GetBitmap()->GetPixelFormat() != pf8bit) return "a JPEG image decoded in gray is not 8-bit";

  if (static_cast<Int64>(width) * height > 1 << 20) return {};
  TJPEGImage encoded;
  encoded.Assign(b);
  std::string again;
  try {
    again = Saved(encoded);
  } catch (const Exception& e) {
    return "a decoded JPEG image does not encode: " + e.Message();
  }
  TJPEGImage decoded;
  try {
    TStringStream s(again);
    decoded.LoadFromStream(s);
  } catch (const Exception& e) {
    return "an encoded JPEG image does not decode: " + e.Message();
  }
  if (decoded.GetWidth() != width || decoded.GetHeight() != height) return "an encoded JPEG image changes its size";
  return {};
}

inline std::string PictureData(TPicture& p) {
  TMemoryStream s;
  p.WriteData(s);
  return StreamBytes(s);
}

// A binary component stream of a picture holder whose picture's data are
// `bytes`.
inline std::string HolderStream(const std::string& bytes) {
  TMemoryStream s;
  {
    TWriter w(s);
    w.WriteSignature();
    w.WriteStr("TFuzzPictureHolder");
    w.WriteStr("Holder");
    w.WriteStr("Picture.Data");
    w.WriteBinary(bytes.data(), static_cast<Int64>(bytes.size()));
    w.WriteListEnd();
    w.WriteListEnd();
  }
  return StreamBytes(s);
}

// Untrusted bytes as the data of a picture ("Data" in component streams):
// read directly and as part of a component stream, which must agree; what
// reads must write and read again, and from the first copy on write the
// same bytes. The stream's text form must convert back to the same stream.
inline std::string FuzzPictureData(const uint8_t* data, size_t size) {
  RegisterClass(TFuzzPictureHolder::StaticClass());
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::string written;
  bool read = false;
  {
    TPicture p;
    try {
      TStringStream s(bytes);
      p.ReadData(s);
      read = true;
    } catch (const Exception&) {
    }
    if (read) {
      try {
        written = PictureData(p);
      } catch (const Exception& e) {
        return "a picture read from its data does not write: " + e.Message();
      }
      TPicture copy;
      try {
        TStringStream s(written);
        copy.ReadData(s);
      } catch (const Exception& e) {
        return "written picture data does not read again: " + e.Message();
      }
      if (copy.GetWidth() != p.GetWidth() || copy.GetHeight() != p.GetHeight())
        return "written picture data reads in another size";
      if (PictureData(copy) != written) return "written picture data writes differently once read again";
    }
  }

  const std::string stream = HolderStream(bytes);
  {
    TComponentPtr<TFuzzPictureHolder> holder(new TFuzzPictureHolder(nullptr));
    bool readInStream = false;
    try {
      TStringStream s(stream);
      ReadComponent(s, holder.get());
      readInStream = true;
    } catch (const Exception&) {
    }
    if (readInStream != read)
      return read ? "picture data that reads alone does not read in a component stream"
                  : "picture data that does not read alone reads in a component stream";
    if (read && PictureData(*holder->GetPicture()) != written)
      return "picture data read in a component stream writes differently";
  }
  std::string text;
  try {
    text = BinaryToText(stream);
  } catch (const Exception& e) {
    return "a stream of picture data does not convert to text: " + e.Message();
  }
  try {
    if (TextToBinary(text) != stream) return "a stream of picture data changes on a round trip through text";
  } catch (const Exception& e) {
    return "the text of a stream of picture data does not parse: " + e.Message();
  }
  return {};
}

}  // namespace fuzz
