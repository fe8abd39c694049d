#pragma once
// The objects of a PDF document and the registry that numbers them.
//
// TppPDFXref numbers every object in the order it is added (1, 2, 3 ...) and
// has it write itself: most objects go straight to the file; a page tree
// collects its text until the document ends; deferred objects (images and
// fonts) are written into their own buffers and reach the file only at the
// end, images first, then fonts, each in add order. An image's text waits
// in a spool file (an unnamed temporary file) rather than in memory, so that
// a document of many pictures holds none of them while it is written. A page's content object
// reaches the file once its operators are complete and deflated (on a
// worker thread, while the next page is laid out, when the registry has
// one); objects that go straight to the file wait behind it, so that the
// file holds them in add order all the same. The registry then writes the
// cross-reference table from the offsets the objects recorded. Every line
// written ends with CR LF.
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Types.h"
#include "report/model/types/ppTypes.h"

class TMemoryStream;
class TStream;
class TppPrinter;
class TppPDFCompressionJob;
class TppPDFCompressor;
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
  // The registry numbers an object that waits for its turn to be written,
  // and spools an image's text.
  friend class TppPDFXref;

  TStream* stream_ = nullptr;
  // Where a spooled object's text lies in the registry's spool (its size
  // -1 while not spooled).
  Int64 spoolAt_ = 0;
  Int64 spoolSize_ = -1;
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
// GetContentStream(); once they are complete (TppPDFXref::EndContent) they
// are deflated, and the object is written whole: its head with the length of
// the deflated data, the data, its end.
class TppPDFContent : public TppPDFObject {
 public:
  explicit TppPDFContent(TppCompressionLevel aLevel);
  ~TppPDFContent() override;

  // The operators so far; nullptr once they have been handed out.
  TMemoryStream* GetContentStream() const { return content_.get(); }
  TppCompressionLevel GetCompressionLevel() const { return level_; }

  // Hands the operators out for deflating.
  std::unique_ptr<TMemoryStream> TakeContent();
  // Writes the object at aFile's position, which becomes its offset, with
  // aDeflated as its data. A length of more than nine digits raises
  // EPrintError and writes nothing.
  void WriteContent(TStream& aFile, TMemoryStream& aDeflated);

 private:
  TppCompressionLevel level_;
  std::unique_ptr<TMemoryStream> content_;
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
  // The page's images and fonts; emptied once the page is written.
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
  // list. A content object, and an object for the file while an earlier
  // content object waits, is written when its turn comes (WriteHeld).
  // Answers the object.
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

  // A new page begins: it lists no images yet.
  void NextPage() {
    ++pageCount_;
    pageImages_.clear();
  }
  // The pages begun so far.
  Integer GetPageCount() const { return pageCount_; }

  // The document's fonts in creation order: every page lists them all.
  void AddFont(const std::string& aName, Integer aObjectNumber);
  const std::vector<TppPDFResource>& GetFonts() const { return fonts_; }
  // The images the current page names, in the order they were added.
  void AddPageImage(const std::string& aName, Integer aObjectNumber);
  const std::vector<TppPDFResource>& PageImages() const { return pageImages_; }

  // Image objects shared by their content: the object added before whose
  // text after its "n 0 obj" line equals aBody (aHash its hash), and the
  // name it was drawn by; nullptr when there is none.
  struct TSharedImage {
    Integer ObjectNumber = 0;
    std::string Name;
  };
  const TSharedImage* FindImageContent(const std::string& aBody, size_t aHash);
  // Remembers image object aObjectNumber (added and spooled) under aHash
  // of its content, and the name it is drawn by.
  void AddImageContent(size_t aHash, Integer aObjectNumber, const std::string& aName);

  // Deflates page contents on a worker thread from now on (started with the
  // first content), instead of at once; the file's bytes are the same.
  void SetBackgroundCompression(bool aValue) { backgroundCompression_ = aValue; }
  bool GetBackgroundCompression() const { return backgroundCompression_; }
  // aContent's operators are complete: they are deflated (on the worker, or
  // at once), and the objects whose turn has come are written.
  void EndContent(TppPDFContent* aContent);
  // Writes the waiting objects whose turn has come: those whose contents
  // are deflated, in add order, waiting for the worker only while more than
  // kMaxPendingContents contents are in its hands; with aAll, every waiting
  // object. An error deflating a content is raised here.
  void WriteHeld(bool aAll);
  // The contents the worker may hold before the engine waits for it.
  static constexpr size_t kMaxPendingContents = 4;

  // Writes the waiting objects, then the deferred objects at the file's
  // position: images, then fonts.
  void WriteDeferredObjects();
  // Writes the waiting objects, then the cross-reference table at the
  // file's position and answers that position.
  Int64 WriteXref();

  TStream* GetFile() const { return file_; }
  TppPrinter* GetPrinter() const { return printer_; }
  // The document's fonts and images: every renderer of the document shares
  // them, so a face or a picture becomes one object however it is reached.
  TppPDFFontManager& GetFontManager() { return *fontManager_; }
  TppPDFImageManager& GetImageManager() { return *imageManager_; }

 private:
  // An object waiting for its turn to be written. A content is ready once
  // ended and deflated: at once (Deflated) or by the worker (Job).
  struct THeldObject {
    TppPDFObject* Object = nullptr;
    TppPDFContent* Content = nullptr;
    bool Ended = false;
    std::shared_ptr<TppPDFCompressionJob> Job;
    std::unique_ptr<TMemoryStream> Deflated;
  };
  bool Ready(const THeldObject& aHeld) const;
  void WriteFirstHeld();
  // Moves a written image object's text to the spool (made on first use).
  void Spool(TppPDFObject& aObject);
  // Copies a spooled object's text to the file, where its offset becomes.
  void WriteSpooled(TppPDFObject& aObject);
  // Reads aSize bytes at aAt of the spool.
  std::string ReadSpool(Int64 aAt, Int64 aSize);

  TStream* file_;
  TppPrinter* printer_;
  std::vector<std::unique_ptr<TppPDFObject>> objects_;
  std::vector<TppPDFObject*> deferred_;
  std::vector<TppPDFResource> fonts_;
  std::vector<TppPDFResource> pageImages_;
  std::unordered_multimap<size_t, TSharedImage> imageContents_;
  // The image objects' text until the document's end (the file itself is
  // already gone from its folder).
  std::unique_ptr<TStream> spool_;
  Integer pageCount_ = 0;
  std::unique_ptr<TppPDFFontManager> fontManager_;
  std::unique_ptr<TppPDFImageManager> imageManager_;
  std::deque<THeldObject> held_;
  bool backgroundCompression_ = false;
  // Last: freed first, joining the worker before anything it could see goes.
  std::unique_ptr<TppPDFCompressor> compressor_;
};
