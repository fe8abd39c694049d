#pragma once
// The objects of a PDF document and the registry that numbers them.
//
// TppPDFXref numbers every object in the order it is added (1, 2, 3 ...) and
// has it write itself at once: most objects go straight to the file; a page
// tree collects its text until the document ends; deferred objects (images
// and fonts) are written into their own buffers and reach the file only at
// the end, images first, then fonts, each in add order. The registry then
// writes the cross-reference table from the offsets the objects recorded.
// Every line written ends with CR LF.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Types.h"
#include "report/model/types/ppTypes.h"

class TMemoryStream;
class TStream;
class TppPrinter;
class TppPDFFontManager;
class TppPDFImageManager;

class TppPDFObject {
 public:
  // Where an object reaches the file: at once, or at the document's end with
  // the images or with the fonts.
  enum class TDeferral { None, Image, Font };

  TppPDFObject() = default;
  virtual ~TppPDFObject();
  TppPDFObject(const TppPDFObject&) = delete;
  TppPDFObject& operator=(const TppPDFObject&) = delete;

  // Stores the stream and the number and takes the stream's position as the
  // offset; each kind then writes its text.
  virtual void WriteObject(TStream& aStream, Integer aObjectNumber);
  virtual TDeferral GetDeferral() const { return TDeferral::None; }
  // For a deferred object: the offset becomes aFile's position and the
  // object's buffered text (completed by CompleteDeferredText) is copied
  // there.
  void WriteDeferred(TStream& aFile);

  Int64 GetOffset() const { return offset_; }
  void SetOffset(Int64 aValue) { offset_ = aValue; }
  Integer GetObjectNumber() const { return objectNumber_; }
  TStream* GetStream() const { return stream_; }
  // The device's measuring printer (not owned).
  TppPrinter* GetPrinter() const { return printer_; }
  void SetPrinter(TppPrinter* aPrinter) { printer_ = aPrinter; }

  static std::string FormatNumber(double aValue);
  // "n 0 obj" and "n 0 R".
  static std::string ObjectLine(Integer aObjectNumber);
  static std::string Reference(Integer aObjectNumber);

 protected:
  // Appends aLine and CR LF to aText.
  static void AddLine(std::string& aText, const std::string& aLine);
  // Called just before a deferred object's text is written: the place for
  // an object whose content grows while the document is written (nothing
  // by default).
  virtual void CompleteDeferredText() {}
  // The text a deferred object keeps until the document's end.
  std::string& DeferredText() { return deferredText_; }

 private:
  TStream* stream_ = nullptr;
  Int64 offset_ = 0;
  Integer objectNumber_ = 0;
  TppPrinter* printer_ = nullptr;
  std::string deferredText_;
};

// The procedure sets every page names.
class TppPDFProcSet : public TppPDFObject {
 public:
  void WriteObject(TStream& aStream, Integer aObjectNumber) override;
};

// The graphics state every page refers to as /GS1.
class TppPDFGState : public TppPDFObject {
 public:
  void WriteObject(TStream& aStream, Integer aObjectNumber) override;
};

// The document information; the creation date is the local time of writing.
class TppPDFInfo : public TppPDFObject {
 public:
  void WriteObject(TStream& aStream, Integer aObjectNumber) override;

  std::string Author;
  std::string Keywords;
  std::string Subject;
  std::string Title;
};

// The catalog; the page tree is always the next object.
class TppPDFCatalog : public TppPDFObject {
 public:
  void WriteObject(TStream& aStream, Integer aObjectNumber) override;
};

// The page tree: its number is taken when it is added, its text is collected
// while pages arrive and written when the document ends.
class TppPDFPageTree : public TppPDFObject {
 public:
  // Takes the number; BeginTree starts the text.
  void WriteObject(TStream& aStream, Integer aObjectNumber) override;
  void BeginTree();
  void AddKid(Integer aObjectNumber);
  // Closes the text, takes aFile's position as the offset and writes it there.
  void EndTree(TStream& aFile);
  Integer GetKidCount() const { return kidCount_; }

 private:
  std::string text_;
  Integer kidCount_ = 0;
};

// A page's content stream. The renderers write the page's operators into
// GetContentStream(); EndContent compresses them into the file and writes
// the length into the placeholder BeginContent left.
class TppPDFContent : public TppPDFObject {
 public:
  explicit TppPDFContent(TppCompressionLevel aLevel);
  ~TppPDFContent() override;

  // Writes the object's head with a nine-space length placeholder.
  void BeginContent();
  // Compresses the content, writes it, closes the object, writes the data
  // length over the placeholder and returns to the end of the file. The
  // content stream is freed.
  void EndContent();

  TMemoryStream* GetContentStream() const { return content_.get(); }
  TppCompressionLevel GetCompressionLevel() const { return level_; }

 private:
  TppCompressionLevel level_;
  std::unique_ptr<TMemoryStream> content_;
  Int64 lengthPosition_ = 0;
  Int64 dataStart_ = 0;
  Int64 dataEnd_ = 0;
};

// One named resource a page refers to ("/name n 0 R").
struct TppPDFResource {
  std::string Name;
  Integer ObjectNumber = 0;
};

class TppPDFPage : public TppPDFObject {
 public:
  void WriteObject(TStream& aStream, Integer aObjectNumber) override;

  Integer ParentNumber = 0;
  Integer ProcSetNumber = 0;
  Integer GStateNumber = 0;
  Integer ContentsNumber = 0;
  // Points; the width is written rounded to an integer.
  double MediaWidth = 0;
  double MediaHeight = 0;
  std::vector<TppPDFResource> XObjects;
  std::vector<TppPDFResource> Fonts;
};

// The document's object registry. Owns every object added (freed last
// first). Objects write to aFile, which it does not own.
class TppPDFXref {
 public:
  TppPDFXref(TStream* aFile, TppPrinter* aPrinter);
  ~TppPDFXref();
  TppPDFXref(const TppPDFXref&) = delete;
  TppPDFXref& operator=(const TppPDFXref&) = delete;

  // Numbers the object (the count so far + 1), hands it the printer, has it
  // write itself and keeps it; a deferred object also joins the deferred
  // list. Answers the object.
  template <class T>
  T* Add(std::unique_ptr<T> aObject) {
    T* object = aObject.get();
    AddObject(std::move(aObject));
    return object;
  }
  void AddObject(std::unique_ptr<TppPDFObject> aObject);
  Integer ObjectCount() const { return static_cast<Integer>(objects_.size()); }
  // The object numbered aObjectNumber (1-based).
  TppPDFObject* Objects(Integer aObjectNumber) const;

  void NextPage() { ++pageCount_; }
  // The pages begun so far.
  Integer GetPageCount() const { return pageCount_; }

  // The document's fonts in creation order: every page lists them all.
  void AddFont(const std::string& aName, Integer aObjectNumber);
  const std::vector<TppPDFResource>& GetFonts() const { return fonts_; }
  // The images drawn on the current page, in drawing order (one entry per
  // draw, a re-used image too).
  void AddPageImage(const std::string& aName, Integer aObjectNumber);
  std::vector<TppPDFResource> PageImages(Integer aPageNo) const;

  // Writes the deferred objects at the file's position: images, then fonts.
  void WriteDeferredObjects();
  // Writes the cross-reference table at the file's position and answers
  // that position.
  Int64 WriteXref();

  TStream* GetFile() const { return file_; }
  TppPrinter* GetPrinter() const { return printer_; }
  // The document's fonts and images: every renderer of the document shares
  // them, so a face or a picture becomes one object however it is reached.
  TppPDFFontManager& GetFontManager() { return *fontManager_; }
  TppPDFImageManager& GetImageManager() { return *imageManager_; }

 private:
  struct TImageRecord {
    TppPDFResource Resource;
    Integer PageNo = 0;
  };

  TStream* file_;
  TppPrinter* printer_;
  std::vector<std::unique_ptr<TppPDFObject>> objects_;
  std::vector<TppPDFObject*> deferred_;
  std::vector<TppPDFResource> fonts_;
  std::vector<TImageRecord> images_;
  Integer pageCount_ = 0;
  std::unique_ptr<TppPDFFontManager> fontManager_;
  std::unique_ptr<TppPDFImageManager> imageManager_;
};
