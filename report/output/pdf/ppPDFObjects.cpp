/*
 * Gives each PDF object a number, gets its text into the file and keeps the offset where that text
 * begins, which the cross-reference table needs. TppPDFXref::AddObject picks the route: straight
 * to the file, into the held_ queue behind a page's content, or onto the deferred list, with an
 * image's text moved to the spool. EndContent has a content deflated and lets WriteHeld empty the
 * queue from its front, so numbers and file order agree there. At the end WriteDeferredObjects and
 * the page tree's EndTree must come before WriteXref, because both still change offsets.
 */
#include "report/output/pdf/ppPDFObjects.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <system_error>

#include "platform/core/Conversions.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/io/Files.h"
#include "platform/io/Streams.h"
#include "report/output/pdf/ppPDFCompressor.h"
#include "report/output/pdf/ppPDFFont.h"
#include "report/output/pdf/ppPDFImage.h"
#include "report/output/pdf/ppPDFUtils.h"
#include "report/model/types/ppUtils.h"

namespace {
void Write(TStream& aStream, const std::string& aText) { TppPDFUtils::WriteText(aStream, aText); }

void AddLineTo(std::string& aText, const std::string& aLine) {
  aText += aLine;
  aText += ppPDFLineEnd;
}

// Writes a whole object at once: its "n 0 obj" line, aLines, "endobj".
void WriteWholeObject(TStream& aStream, Integer aObjectNumber, std::initializer_list<std::string> aLines) {
  std::string text;
  AddLineTo(text, TppPDFObject::ObjectLine(aObjectNumber));
  for (const std::string& line : aLines) AddLineTo(text, line);
  AddLineTo(text, "endobj");
  Write(aStream, text);
}
}  // namespace

// ---- TppPDFObject ---------------------------------------------------------------------

TppPDFObject::~TppPDFObject() = default;

// An override calls this before it writes anything, so that the offset is that of the first byte
// of its "n 0 obj" line. For a deferred object or the page tree the offset taken here is
// provisional and is replaced when the text reaches the file.
void TppPDFObject::WriteObject(TStream& aStream, Integer aObjectNumber) {
  stream_ = &aStream;
  offset_ = aStream.GetPosition();
  objectNumber_ = aObjectNumber;
}

void TppPDFObject::WriteDeferred(TStream& aFile) {
  stream_ = &aFile;
  offset_ = aFile.GetPosition();
  CompleteDeferredText();
  Write(aFile, deferredText_);
  deferredText_.clear();
  // Clearing alone keeps the capacity, and the object lives as long as the registry, so the memory
  // is asked back here.
  deferredText_.shrink_to_fit();
}

std::string TppPDFObject::FormatNumber(double aValue) { return TppPDFUtils::FormatNumber(aValue); }

std::string TppPDFObject::ObjectLine(Integer aObjectNumber) { return std::to_string(aObjectNumber) + " 0 obj"; }

std::string TppPDFObject::Reference(Integer aObjectNumber) { return std::to_string(aObjectNumber) + " 0 R"; }

void TppPDFObject::AddLine(std::string& aText, const std::string& aLine) { AddLineTo(aText, aLine); }

// ---- fixed objects ---------------------------------------------------------------------

void TppPDFProcSet::WriteObject(TStream& aStream, Integer aObjectNumber) {
  TppPDFObject::WriteObject(aStream, aObjectNumber);
  WriteWholeObject(aStream, aObjectNumber, {"[/PDF /Text /ImageB /ImageC]"});
}

void TppPDFGState::WriteObject(TStream& aStream, Integer aObjectNumber) {
  TppPDFObject::WriteObject(aStream, aObjectNumber);
  WriteWholeObject(aStream, aObjectNumber, {"<< /Type /ExtGState", "/SA true", ">>"});
}

void TppPDFInfo::WriteObject(TStream& aStream, Integer aObjectNumber) {
  TppPDFObject::WriteObject(aStream, aObjectNumber);
  const auto entry = [](const std::string& aValue) { return "(" + TppPDFUtils::TextString(aValue) + ")"; };
  WriteWholeObject(aStream, aObjectNumber,
                   {"<< /Creator (Folian)", "/CreationDate (D:" + FormatDateTime("yyyymmddhhnnss", Now()) + ")",
                    "/Title " + entry(Title), "/Author " + entry(Author), "/Producer (Folian)",
                    "/Keywords " + entry(Keywords), "/Subject " + entry(Subject) + " >>"});
}

void TppPDFCatalog::WriteObject(TStream& aStream, Integer aObjectNumber) {
  TppPDFObject::WriteObject(aStream, aObjectNumber);
  // The reference is made before the page tree exists, so the tree must be added directly after
  // the catalog: a catalog numbered 1 writes "/Pages 2 0 R".
  WriteWholeObject(aStream, aObjectNumber, {"<< /Type /Catalog", "/Pages " + Reference(aObjectNumber + 1), ">>"});
}

// ---- TppPDFPageTree --------------------------------------------------------------------

void TppPDFPageTree::WriteObject(TStream& aStream, Integer aObjectNumber) {
  // Writes no text: adding the tree only fixes its number, so that pages can name it as their
  // parent long before EndTree writes it.
  TppPDFObject::WriteObject(aStream, aObjectNumber);
}

// The tree must have been added to the registry first, since its number goes into the opening
// line.
void TppPDFPageTree::BeginTree() {
  text_.clear();
  kidCount_ = 0;
  AddLine(text_, ObjectLine(GetObjectNumber()));
  AddLine(text_, "<< /Type /Pages");
  AddLine(text_, "/Kids[");
}

// The count ends up as /Count, which in PDF is the number of pages below the node. It is right as
// long as each kid is a page and not another tree node.
void TppPDFPageTree::AddKid(Integer aObjectNumber) {
  AddLine(text_, Reference(aObjectNumber));
  ++kidCount_;
}

void TppPDFPageTree::EndTree(TStream& aFile) {
  AddLine(text_, "]");
  AddLine(text_, "/Count " + std::to_string(kidCount_));
  AddLine(text_, ">>");
  AddLine(text_, "endobj");
  SetOffset(aFile.GetPosition());
  Write(aFile, text_);
  text_.clear();
}

// ---- TppPDFContent ---------------------------------------------------------------------

TppPDFContent::TppPDFContent(TppCompressionLevel aLevel)
    : level_(aLevel), content_(std::make_unique<TMemoryStream>()) {}

TppPDFContent::~TppPDFContent() = default;

std::unique_ptr<TMemoryStream> TppPDFContent::TakeContent() { return std::move(content_); }

void TppPDFContent::WriteContent(TStream& aFile, TMemoryStream& aDeflated) {
  const Int64 size = aDeflated.GetSize();
  std::string length = std::to_string(size);
  // Checked before anything is written: 999999999 bytes still pass, while 1000000000 has ten
  // digits and raises with the file untouched.
  if (length.size() > 9) throw EPrintError("A page of the PDF file is too large: " + length + " bytes.");
  // The length field is nine characters wide, the number at its start.
  length.resize(9, ' ');
  // A length of 12345 is now followed by four spaces, which a PDF reader skips as white space.
  std::string text;
  AddLine(text, ObjectLine(GetObjectNumber()));
  AddLine(text, "<< /Length " + length);
  AddLine(text, "/Filter /FlateDecode");
  AddLine(text, ">>");
  AddLine(text, "stream");
  SetOffset(aFile.GetPosition());
  Write(aFile, text);
  if (size > 0) aFile.WriteBuffer(aDeflated.GetMemory(), size);
  text.clear();
  // The empty line adds just CR LF, so that "endstream" starts on a line of its own. These two
  // bytes are not part of the /Length written above.
  AddLine(text, "");
  AddLine(text, "endstream");
  AddLine(text, "endobj");
  Write(aFile, text);
}

// ---- TppPDFPage ------------------------------------------------------------------------

void TppPDFPage::WriteObject(TStream& aStream, Integer aObjectNumber) {
  // The page's fields must be filled before it is added: with no content waiting, AddObject writes
  // it at once.
  TppPDFObject::WriteObject(aStream, aObjectNumber);
  // A resource named Im1 with object number 7 becomes the line "/Im1 7 0 R".
  const auto list = [](std::string& aText, const std::vector<TppPDFResource>& aResources) {
    for (const TppPDFResource& resource : aResources) {
      AddLine(aText, "/" + resource.Name + " " + Reference(resource.ObjectNumber));
    }
  };
  std::string text;
  AddLine(text, ObjectLine(aObjectNumber));
  AddLine(text, "<< /Type /Page");
  AddLine(text, "/Parent " + Reference(ParentNumber));
  // A width of 595.28 is written as 595, while the height keeps whatever decimals FormatNumber
  // gives it.
  AddLine(text, "/MediaBox [0 0 " + std::to_string(Round(MediaWidth)) + " " + FormatNumber(MediaHeight) + "]");
  AddLine(text, "/Resources <<");
  AddLine(text, "/XObject <<");
  list(text, XObjects);
  AddLine(text, ">>");
  AddLine(text, "/Font <<");
  list(text, Fonts);
  AddLine(text, ">>");
  AddLine(text, "/ProcSet " + Reference(ProcSetNumber));
  AddLine(text, "/ExtGState << /GS1 " + Reference(GStateNumber) + " >>");
  AddLine(text, ">>");
  AddLine(text, "/Contents " + Reference(ContentsNumber));
  AddLine(text, ">>");
  AddLine(text, "endobj");
  Write(aStream, text);
  // Written: the lists are not needed any more (the registry keeps the
  // page object to the document's end).
  XObjects = {};
  Fonts = {};
}

// ---- TppPDFXref ------------------------------------------------------------------------

TppPDFXref::TppPDFXref(TStream* aFile, TppPrinter* aPrinter)
    : file_(aFile),
      printer_(aPrinter),
      fontManager_(std::make_unique<TppPDFFontManager>()),
      imageManager_(std::make_unique<TppPDFImageManager>()) {}

// The objects are popped one by one because a vector does not promise the order in which it
// destroys its elements.
TppPDFXref::~TppPDFXref() {
  // The worker goes first: nothing is left to deflate.
  compressor_.reset();
  while (!objects_.empty()) objects_.pop_back();
}

void TppPDFXref::AddObject(std::unique_ptr<TppPDFObject> aObject) {
  TppPDFObject* object = aObject.get();
  objects_.push_back(std::move(aObject));
  object->SetPrinter(printer_);
  // The object is already in the list, so the count is its own number: the first one added gets 1
  // and sits at index 0.
  const Integer number = ObjectCount();
  // A deferred object does not queue behind a waiting content, since its text goes to its own
  // buffer and leaves the file's order alone.
  if (object->GetDeferral() != TppPDFObject::TDeferral::None) {
    object->WriteObject(*file_, number);
    // An image's text must be complete when its WriteObject returns: the spooled copy is written
    // as it stands, without a call to CompleteDeferredText.
    if (object->GetDeferral() == TppPDFObject::TDeferral::Image) Spool(*object);
    deferred_.push_back(object);
    return;
  }
  auto* content = dynamic_cast<TppPDFContent*>(object);
  // A content always queues, as its operators are yet to come. If content 5 is waiting, page 6
  // queues behind it and is written after it.
  if (!content && held_.empty()) {
    object->WriteObject(*file_, number);
    return;
  }
  // Written when its turn comes; its number is known now.
  object->objectNumber_ = number;
  THeldObject held;
  held.Object = object;
  held.Content = content;
  held_.push_back(std::move(held));
}

void TppPDFXref::EndContent(TppPDFContent* aContent) {
  const auto found = std::find_if(held_.begin(), held_.end(),
                                  [aContent](const THeldObject& aHeld) { return aHeld.Content == aContent; });
  // A content already written has left the queue, and one still waiting is marked as ended, so a
  // repeated call does nothing.
  if (found == held_.end() || found->Ended) return;
  if (backgroundCompression_ && !compressor_) {
    // A system that cannot start another thread still gets its file: the
    // contents are then deflated here, as they come.
    try {
      compressor_ = std::make_unique<TppPDFCompressor>();
    } catch (const std::system_error&) {
      // Clearing the flag also keeps later contents from trying to start the thread again.
      backgroundCompression_ = false;
    }
  }
  // From here on the content has no stream, so nothing more may be drawn on that page.
  std::unique_ptr<TMemoryStream> content = aContent->TakeContent();
  if (backgroundCompression_) {
    found->Job = compressor_->Submit(std::move(content), aContent->GetCompressionLevel());
  } else {
    found->Deflated = ppDeflateContent(*content, aContent->GetCompressionLevel());
  }
  found->Ended = true;
  WriteHeld(false);
}

bool TppPDFXref::Ready(const THeldObject& aHeld) const {
  if (!aHeld.Content) return true;
  return aHeld.Ended && (!aHeld.Job || aHeld.Job->Done());
}

void TppPDFXref::WriteFirstHeld() {
  THeldObject& first = held_.front();
  if (first.Content) {
    // The job may still be running here, when WriteHeld was told to write everything or too many
    // contents are pending. An error raised by it leaves the entry at the front, since it is
    // popped last.
    if (first.Job) first.Deflated = compressor_->Take(*first.Job);
    first.Content->WriteContent(*file_, *first.Deflated);
  } else {
    // The number was given in AddObject; this call records the real offset.
    first.Object->WriteObject(*file_, first.Object->GetObjectNumber());
  }
  held_.pop_front();
}

// The check for an unended content applies with aAll too, so each content must have gone through
// EndContent before the document is closed.
void TppPDFXref::WriteHeld(bool aAll) {
  // Counts each entry that has a job, finished or not, until it is written and popped.
  const auto pending = [this] {
    return static_cast<size_t>(std::count_if(held_.begin(), held_.end(),
                                             [](const THeldObject& aHeld) { return aHeld.Job != nullptr; }));
  };
  while (!held_.empty()) {
    const THeldObject& first = held_.front();
    // A content not yet ended holds everything behind it.
    if (first.Content && !first.Ended) break;
    // With four jobs queued and the first unfinished, the loop stops here. A fifth makes the count
    // 5, above the limit of 4, so the first is written even if that means waiting; the count is
    // then 4 again.
    if (!aAll && !Ready(first) && pending() <= kMaxPendingContents) break;
    WriteFirstHeld();
  }
}

TppPDFObject* TppPDFXref::Objects(Integer aObjectNumber) const {
  if (aObjectNumber < 1 || aObjectNumber > ObjectCount()) {
    throw EListError("List index out of bounds (" + std::to_string(aObjectNumber) + ")");
  }
  return objects_[static_cast<size_t>(aObjectNumber - 1)].get();
}

void TppPDFXref::AddFont(const std::string& aName, Integer aObjectNumber) {
  fonts_.push_back({aName, aObjectNumber});
}

void TppPDFXref::AddPageImage(const std::string& aName, Integer aObjectNumber) {
  pageImages_.push_back({aName, aObjectNumber});
}

void TppPDFXref::Spool(TppPDFObject& aObject) {
  // The spool file is the writer's own: a failure is told as a failure to
  // write the user's document (the device names its file), with the cause
  // and where it lies.
  const auto failed = [](const EStreamError& aError) {
    // A folder "/tmp/" is shown as "/tmp", while the root "/" stays as it is.
    std::string folder = ppGetTempPath();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    const std::string reason =
        (aError.Reason().empty() ? aError.Message() : aError.Reason()) + " (in the temporary folder " + folder + ")";
    return EWriteError(reason, reason);
  };
  if (!spool_) {
    // Unnamed at once: nothing of it stays behind however the job ends.
    std::unique_ptr<TTempFileStream> spool;
    try {
      spool = std::make_unique<TTempFileStream>(ppGetTempPath(), "pdf", ".tmp");
    } catch (const EStreamError& e) {
      throw failed(e);
    }
    // On a POSIX system an open file keeps its data after its name is removed, and the space is
    // given back when the stream closes.
    DeleteFile(spool->GetFileName());
    spool_ = std::move(spool);
  }
  std::string& text = aObject.deferredText_;
  // Texts are appended, so the position must be at the spool's end here; ReadSpool puts it back
  // there after each read.
  const Int64 at = spool_->GetPosition();
  try {
    spool_->WriteBuffer(text.data(), static_cast<Int64>(text.size()));
  } catch (const EStreamError& e) {
    throw failed(e);
  }
  // Set only once the write has succeeded: a size of 0 or more is what marks the object as
  // spooled.
  aObject.spoolAt_ = at;
  aObject.spoolSize_ = static_cast<Int64>(text.size());
  text.clear();
  text.shrink_to_fit();
}

std::string TppPDFXref::ReadSpool(Int64 aAt, Int64 aSize) {
  std::string bytes(static_cast<size_t>(aSize), '\0');
  const Int64 end = spool_->GetPosition();
  spool_->SetPosition(aAt);
  spool_->ReadBuffer(bytes.data(), aSize);
  spool_->SetPosition(end);
  return bytes;
}

void TppPDFXref::WriteSpooled(TppPDFObject& aObject) {
  aObject.stream_ = file_;
  aObject.offset_ = file_->GetPosition();
  if (aObject.spoolSize_ == 0) return;  // (a count of 0 would copy the whole spool)
  // Unlike ReadSpool, this does not return to the spool's end, so no image may be added once
  // deferred objects are being written.
  spool_->SetPosition(aObject.spoolAt_);
  file_->CopyFrom(*spool_, aObject.spoolSize_);
}

// The hash only narrows the search; equal bytes decide. The result points into imageContents_,
// whose elements stay in place when more are added.
const TppPDFXref::TSharedImage* TppPDFXref::FindImageContent(const std::string& aBody, size_t aHash) {
  const auto [first, last] = imageContents_.equal_range(aHash);
  for (auto it = first; it != last; ++it) {
    const TppPDFObject& object = *Objects(it->second.ObjectNumber);
    // The first line holds the object's own number and would differ between equal images, so it is
    // left out. For object 12 it is "12 0 obj" and CR LF, 10 bytes, so a spooled size of 5010 is
    // compared with a body of 5000.
    const Int64 line = static_cast<Int64>(TppPDFObject::ObjectLine(object.GetObjectNumber()).size() +
                                          std::string(ppPDFLineEnd).size());
    // Comparing sizes first avoids reading the spool for a candidate that cannot match.
    if (object.spoolSize_ - line != static_cast<Int64>(aBody.size())) continue;
    if (ReadSpool(object.spoolAt_ + line, object.spoolSize_ - line) == aBody) return &it->second;
  }
  return nullptr;
}

void TppPDFXref::AddImageContent(size_t aHash, Integer aObjectNumber, const std::string& aName) {
  imageContents_.emplace(aHash, TSharedImage{aObjectNumber, aName});
}

void TppPDFXref::WriteDeferredObjects() {
  WriteHeld(true);
  // One pass over the list for each group keeps add order within the group.
  for (const auto group : {TppPDFObject::TDeferral::Image, TppPDFObject::TDeferral::Font}) {
    for (TppPDFObject* object : deferred_) {
      if (object->GetDeferral() != group) continue;
      if (object->spoolSize_ >= 0) {
        WriteSpooled(*object);
      } else {
        object->WriteDeferred(*file_);
      }
    }
  }
}

Int64 TppPDFXref::WriteXref() {
  WriteHeld(true);
  // Taken after the waiting objects are written, as they move the position. It is the value that
  // startxref in a PDF trailer has to give.
  const Int64 position = file_->GetPosition();
  std::string text;
  text.reserve(64 + objects_.size() * 20);
  AddLineTo(text, "xref");
  AddLineTo(text, "0 " + std::to_string(ObjectCount() + 1));
  // Entry 0 heads the list of free objects, as PDF requires, so the count above is one more than
  // the objects: three objects give "0 4".
  AddLineTo(text, "0000000000 65535 f");
  char entry[32];
  for (const auto& object : objects_) {
    // PDF wants entries of exactly 20 bytes: 18 characters here and CR LF. Offset 1234 gives
    // "0000001234 00000 n". The list is in number order, so each entry lands on its object's
    // number.
    std::snprintf(entry, sizeof entry, "%010lld 00000 n", static_cast<long long>(object->GetOffset()));
    AddLineTo(text, entry);
  }
  TppPDFUtils::WriteText(*file_, text);
  return position;
}
