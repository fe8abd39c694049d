#pragma once
// Graphics that pictures hold: the abstract TGraphic, TBitmap (Windows .bmp
// files), TIcon (.ico files), TMetafile (drawing recorded through a
// TMetafileCanvas and replayed when drawn) and TPicture, which holds any of
// them (and TJPEGImage, Jpeg.h), loads them by file extension and carries
// them in component streams.
//
// Picture stream data (the "Data" binary property of a TPicture): one length
// byte and the graphic's class name ("TBitmap", "TJPEGImage", ...), then the
// graphic's own data: a 4-byte little-endian byte count followed by that many
// bytes of the graphic's file form (the .bmp, .jpg or .ico file). An empty
// class name is an empty picture. An unknown class raises EInvalidGraphic
// "Unknown picture format (%s)"; damaged data raises EInvalidGraphic.
//
// Files and streams are untrusted: every header field is checked, nothing is
// read past the data, and images larger than MaxImageSide on a side or
// MaxImagePixels in all are refused before anything is allocated.
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Graphics.h"
#include "platform/io/Streams.h"

inline constexpr Integer MaxImageSide = 32768;
inline constexpr Int64 MaxImagePixels = Int64{1} << 27;

class TGraphic : public TPersistent {
  FOLIAN_CLASS(TGraphic, TPersistent)

 public:
  virtual bool GetEmpty() const = 0;
  virtual Integer GetWidth() const = 0;
  virtual void SetWidth(Integer v) = 0;
  virtual Integer GetHeight() const = 0;
  virtual void SetHeight(Integer v) = 0;
  virtual bool GetTransparent() const { return transparent_; }
  virtual void SetTransparent(bool v);

  // Draws the graphic stretched into r.
  virtual void Draw(TCanvas& canvas, const TRect& r) = 0;
  // The graphic's file form, read from the stream's position to its end /
  // written at the position.
  virtual void LoadFromStream(TStream& stream) = 0;
  virtual void SaveToStream(TStream& stream) = 0;
  void LoadFromFile(const std::string& fileName);
  void SaveToFile(const std::string& fileName);

  // The graphic's part of picture stream data (see above).
  virtual void ReadData(TStream& stream);
  virtual void WriteData(TStream& stream);

  const TNotifyEvent& GetOnChange() const { return onChange_; }
  void SetOnChange(const TNotifyEvent& e) { onChange_ = e; }

 protected:
  virtual void Changed();

 private:
  bool transparent_ = false;
  TNotifyEvent onChange_;
};

FOLIAN_ENUM(TPixelFormat, pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom)
// Bits per pixel of a format (16 for 15-bit, 32 for the device and custom formats).
int PixelFormatBits(TPixelFormat f);
FOLIAN_ENUM(TTransparentMode, tmAuto, tmFixed)

class TBitmapImpl;

// A bitmap of Width x Height pixels in a pixel format. New pixels are white.
// ScanLine(row) (row 0 is the top) points into the pixels laid out as the
// format lays them out, rows padded to 4 bytes: pf1bit one bit a pixel, most
// significant first; pf4bit two pixels a byte, high nibble first; pf8bit one
// palette index a byte; pf15bit/pf16bit 16-bit 5-5-5 / 5-6-5 words; pf24bit
// blue, green, red bytes; pf32bit and pfDevice blue, green, red, 255.
// Drawing through Canvas keeps the format (colours go to the nearest palette
// entry for the palette formats).
class TBitmap : public TGraphic {
  FOLIAN_CLASS(TBitmap, TGraphic)

 public:
  TBitmap();
  ~TBitmap() override;
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  void Assign(const TPersistent* source) override;
  bool GetEmpty() const override;
  Integer GetWidth() const override;
  void SetWidth(Integer v) override;
  Integer GetHeight() const override;
  void SetHeight(Integer v) override;
  // Keeps the pixels that stay inside; raises EInvalidGraphic for a size
  // beyond the limits above (or negative).
  void SetSize(Integer width, Integer height);
  TPixelFormat GetPixelFormat() const;
  void SetPixelFormat(TPixelFormat v);
  bool GetMonochrome() const { return GetPixelFormat() == pf1bit; }
  void SetMonochrome(bool v);
  TCanvas* GetCanvas();
  // Raises EInvalidGraphicOperation "Scan line index out of range" for a row
  // outside the bitmap.
  void* ScanLine(Integer row);

  // The colour drawn as see-through when Transparent: in tmAuto the colour
  // of the bottom-left pixel, else the one set (setting one selects tmFixed,
  // clDefault goes back to tmAuto).
  TColor GetTransparentColor() const;
  void SetTransparentColor(TColor v);
  TTransparentMode GetTransparentMode() const { return transparentMode_; }
  void SetTransparentMode(TTransparentMode v);
  // Turns the bitmap into a monochrome mask: `transparentColor` becomes
  // white, every other colour black.
  void Mask(TColor transparentColor);

  void Draw(TCanvas& canvas, const TRect& r) override;
  // A Windows bitmap file: 1, 4, 8, 16, 24 or 32 bits a pixel, uncompressed,
  // RLE8, RLE4 or bit fields, bottom-up or top-down. A damaged or lying file
  // raises EInvalidGraphic "Bitmap image is not valid".
  void LoadFromStream(TStream& stream) override;
  // Writes a Windows bitmap file in the pixel format (pfDevice as 24 bits).
  void SaveToStream(TStream& stream) override;
  // An empty bitmap is 0 bytes of data.
  void ReadData(TStream& stream) override;
  void WriteData(TStream& stream) override;

  // Platform-internal.
  TBitmapImpl* Impl() const { return impl_.get(); }
  void NotifyChanged() { Changed(); }

 private:
  std::unique_ptr<TBitmapImpl> impl_;
  std::unique_ptr<TCanvas> canvas_;
  TColor transparentColor_ = clDefault;
  TTransparentMode transparentMode_ = tmAuto;
};

class TIconImpl;

// An icon from a .ico file: the largest image of the file (the deepest of
// those), with its transparency. Its size cannot be changed.
class TIcon : public TGraphic {
  FOLIAN_CLASS(TIcon, TGraphic)

 public:
  TIcon();
  ~TIcon() override;
  void Assign(const TPersistent* source) override;
  bool GetEmpty() const override;
  Integer GetWidth() const override;
  // Raises EInvalidGraphicOperation "Cannot change the size of an icon".
  void SetWidth(Integer v) override;
  Integer GetHeight() const override;
  void SetHeight(Integer v) override;
  void Draw(TCanvas& canvas, const TRect& r) override;
  // A damaged file raises EInvalidGraphic "Icon image is not valid".
  void LoadFromStream(TStream& stream) override;
  // Writes the .ico file as it was loaded.
  void SaveToStream(TStream& stream) override;

  TIconImpl* Impl() const { return impl_.get(); }

 private:
  std::unique_ptr<TIconImpl> impl_;
};

class TMetafileImpl;

// Drawing recorded by a TMetafileCanvas, replayed (scaled from the metafile's
// frame to the target rectangle) when drawn. Width and Height are screen
// pixels; MMWidth and MMHeight hundredths of a millimetre. Metafile files
// are not read: loading one raises EInvalidGraphic "Metafile is not valid";
// saving raises EInvalidGraphicOperation.
class TMetafile : public TGraphic {
  FOLIAN_CLASS(TMetafile, TGraphic)

 public:
  TMetafile();
  ~TMetafile() override;
  void Assign(const TPersistent* source) override;
  bool GetEmpty() const override;
  Integer GetWidth() const override;
  void SetWidth(Integer v) override;
  Integer GetHeight() const override;
  void SetHeight(Integer v) override;
  Integer GetMMWidth() const;
  void SetMMWidth(Integer v);
  Integer GetMMHeight() const;
  void SetMMHeight(Integer v);
  bool GetEnhanced() const { return enhanced_; }
  void SetEnhanced(bool v) { enhanced_ = v; }
  // The frame as aWidth x aHeight pixels of a recording at aPixelsPerInch
  // (vertical), exactly: a picture laid out in a device's pixels keeps that
  // size when it is recorded at the device's resolution.
  void SetFrame(Integer aWidth, Integer aHeight, Integer aPixelsPerInch);
  void Clear();
  void Draw(TCanvas& canvas, const TRect& r) override;
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;

  TMetafileImpl* Impl() const { return impl_.get(); }

 private:
  std::unique_ptr<TMetafileImpl> impl_;
  bool enhanced_ = true;
};

// A canvas that records into a metafile. It measures and selects fonts at the
// reference canvas's resolution (the screen's without one) or at the
// resolution given; the metafile starts with what it held and receives the
// recording when the canvas is destroyed. A metafile without a size set gets
// the extent of the drawing.
class TMetafileCanvas : public TCanvas {
  FOLIAN_CLASS(TMetafileCanvas, TCanvas)

 public:
  TMetafileCanvas(TMetafile* metafile, TCanvas* reference);
  TMetafileCanvas(TMetafile* metafile, Integer pixelsPerInchX, Integer pixelsPerInchY);
  ~TMetafileCanvas() override;

 private:
  void Start(Integer dpiX, Integer dpiY, Integer width, Integer height);
  class Recorder;
  TMetafile* metafile_;
  std::shared_ptr<Recorder> recorder_;
};

// Holds one graphic of any registered class.
class TPicture : public TPersistent {
  FOLIAN_CLASS(TPicture, TPersistent)

 public:
  TPicture();
  ~TPicture() override;
  TPicture(const TPicture&) = delete;
  TPicture& operator=(const TPicture&) = delete;

  TGraphic* GetGraphic() const { return graphic_.get(); }
  // Holds a copy of `graphic` (nullptr empties the picture).
  void SetGraphic(TGraphic* graphic);
  // The graphic as a bitmap / icon / metafile: a graphic of another class is
  // replaced by a new empty one of the class asked for.
  TBitmap* GetBitmap();
  void SetBitmap(TBitmap* v) { SetGraphic(v); }
  TIcon* GetIcon();
  void SetIcon(TIcon* v) { SetGraphic(v); }
  TMetafile* GetMetafile();
  void SetMetafile(TMetafile* v) { SetGraphic(v); }
  Integer GetWidth() const;
  Integer GetHeight() const;

  // By the file's extension (registered formats); an unknown extension
  // raises EInvalidGraphic "Unknown picture file extension (.xyz)".
  void LoadFromFile(const std::string& fileName);
  void SaveToFile(const std::string& fileName);

  // A picture, a graphic (copied) or nullptr (empties it).
  void Assign(const TPersistent* source) override;
  void DefineProperties(TFiler& filer) override;
  // The "Data" property's content (see the top of this file).
  void ReadData(TStream& stream);
  void WriteData(TStream& stream);

  const TNotifyEvent& GetOnChange() const { return onChange_; }
  void SetOnChange(const TNotifyEvent& e) { onChange_ = e; }

  // The registry of graphic classes: by file extension (without the dot,
  // any case) for LoadFromFile, and by class name for stream data. bmp, ico,
  // jpg, jpeg, wmf and emf are registered from the start.
  static void RegisterFileFormat(const std::string& extension, const std::string& description,
                                 TClass graphicClass);
  static void UnregisterGraphicClass(TClass graphicClass);
  // The registered class for an extension or a class name; nullptr if none.
  static TClass GraphicClassOfExtension(const std::string& extension);
  static TClass GraphicClassNamed(const std::string& className);

 protected:
  void AssignTo(TPersistent* dest) const override;

 private:
  void TakeGraphic(std::unique_ptr<TGraphic> g);
  void Changed();

  std::unique_ptr<TGraphic> graphic_;
  TNotifyEvent onChange_;
};
