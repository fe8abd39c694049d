/*
 * Saves fixed-size state records per page into shared streams and brings them back, so that
 * generation can resume at an earlier page. The manager registers objects, gives each a place in
 * the stream of its record size, and binds stream, count and position to the object before it
 * calls on it. The object then works out its own byte offset and reads or writes there.
 * Registration, placing and binding must run in that order, since the offset depends on the final
 * number of objects sharing the stream. A failed write travels back to the manager as an event;
 * the manager moves the memory streams to temporary files and rebinds the objects, and the write
 * is tried again.
 */
#include "report/model/ppCache.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <new>

#include "platform/core/ByteOrder.h"
#include "platform/core/Conversions.h"
#include "platform/core/Messages.h"
#include "report/model/types/ppUtils.h"

// ---- TppCacheRecord ------------------------------------------------------------------

TppCacheRecord::TppCacheRecord(Integer aSize) : bytes_(static_cast<size_t>(aSize < 0 ? 0 : aSize)) {}

void TppCacheRecord::Clear() { std::fill(bytes_.begin(), bytes_.end(), Byte{0}); }

// The bound is tested as a subtraction, so a large offset cannot overflow the sum. In a 10-byte
// record a 4-byte read is accepted up to offset 6 and refused at 7; in a record shorter than
// aCount the right side is negative and no offset passes.
uint64_t TppCacheRecord::Get(Integer aOffset, Integer aCount) const {
  if (aOffset < 0 || aOffset > Size() - aCount) throw ERangeError(msg::RangeError);
  return LoadLE(bytes_.data() + aOffset, aCount);
}

// The range is tested before the store, so a refused write leaves the record as it was.
void TppCacheRecord::Set(Integer aOffset, Integer aCount, uint64_t aValue) {
  if (aOffset < 0 || aOffset > Size() - aCount) throw ERangeError(msg::RangeError);
  StoreLE(bytes_.data() + aOffset, aCount, aValue);
}

Byte TppCacheRecord::GetByte(Integer aOffset) const { return static_cast<Byte>(Get(aOffset, 1)); }
void TppCacheRecord::SetByte(Integer aOffset, Byte aValue) { Set(aOffset, 1, aValue); }
Word TppCacheRecord::GetWord(Integer aOffset) const { return static_cast<Word>(Get(aOffset, 2)); }
void TppCacheRecord::SetWord(Integer aOffset, Word aValue) { Set(aOffset, 2, aValue); }
Integer TppCacheRecord::GetInteger(Integer aOffset) const {
  // The low 32 bits are taken first and then read as signed, so stored bytes FF FF FF FF come back
  // as -1.
  return static_cast<Integer>(static_cast<uint32_t>(Get(aOffset, 4)));
}
void TppCacheRecord::SetInteger(Integer aOffset, Integer aValue) {
  // Going through uint32_t keeps the sign from spreading into the upper half of the 64-bit value:
  // -1 is passed on as 0x00000000FFFFFFFF.
  Set(aOffset, 4, static_cast<uint32_t>(aValue));
}
Int64 TppCacheRecord::GetInt64(Integer aOffset) const { return static_cast<Int64>(Get(aOffset, 8)); }
void TppCacheRecord::SetInt64(Integer aOffset, Int64 aValue) { Set(aOffset, 8, static_cast<uint64_t>(aValue)); }

// Floats are stored as the integer of their IEEE bits.
Single TppCacheRecord::GetSingle(Integer aOffset) const {
  return std::bit_cast<Single>(static_cast<uint32_t>(Get(aOffset, 4)));
}

void TppCacheRecord::SetSingle(Integer aOffset, Single aValue) { Set(aOffset, 4, std::bit_cast<uint32_t>(aValue)); }

Double TppCacheRecord::GetDouble(Integer aOffset) const { return std::bit_cast<Double>(Get(aOffset, 8)); }

void TppCacheRecord::SetDouble(Integer aOffset, Double aValue) { Set(aOffset, 8, std::bit_cast<uint64_t>(aValue)); }

// ---- TppCacheable ----------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TppCacheable, TppRelative, nullptr)

TppCacheable::TppCacheable(TComponent* aOwner) : TppRelative(aOwner) {}

// The defaults keep no state; a class with a record size above 0 has to override them to have
// anything saved.
void TppCacheable::ClearCache(Integer) {}
void TppCacheable::RestoreFromCache(Integer) {}
void TppCacheable::SaveToCache(Integer) {}

// Works in Int64 because pages times objects times size can exceed 32 bits. With record size 16,
// three objects and position 1, page 2 lies at 16 * (2 * 3 + 1) = 112. The result is meaningful
// only after binding, since an unbound object has a count of 0 and all its pages would fall on the
// same offset.
Int64 TppCacheable::CacheRecordOffset(Integer aPage) const {
  if (aPage < 0) return -1;
  return Int64{cacheRecordSize_} * (Int64{aPage} * cacheCount_ + cachePosition_);
}

// Objects share the stream and its position, so the position is set anew for each access. The
// number of bytes read is not reported: a caller that must tell a missing record from a saved one
// should fill the buffer with defaults beforehand.
void TppCacheable::ReadCacheRecord(Integer aPage, void* aBuffer, Integer aSize) {
  TStream* stream = cacheStream_;
  const Int64 offset = CacheRecordOffset(aPage);
  if (!stream || !aBuffer || offset < 0 || aSize <= 0) return;
  if (offset > stream->GetSize()) return;
  stream->SetPosition(offset);
  stream->Read(aBuffer, std::min(aSize, cacheRecordSize_));
}

// Expects a bound stream and a positive record size, which WriteCacheRecord checks. Writing the
// full record size each time leaves no stale bytes from an earlier, longer save of the same page.
void TppCacheable::WriteRecordAt(Int64 aOffset, const void* aBuffer, Integer aSize) {
  // The whole record in one piece: the caller's bytes, zeros after them.
  std::vector<Byte> record(static_cast<size_t>(cacheRecordSize_), Byte{0});
  // A buffer longer than the record is cut, so it cannot run into the record of the next object in
  // the stream.
  if (aBuffer && aSize > 0)
    std::memcpy(record.data(), aBuffer, static_cast<size_t>(std::min(aSize, cacheRecordSize_)));
  cacheStream_->SetPosition(aOffset);
  cacheStream_->WriteBuffer(record.data(), cacheRecordSize_);
}

// The page is checked before the stream, so a negative page raises even for an object that saves
// nothing. When the first try fails, the event runs the manager's switch to files before it
// returns; if that switch raises the cache error, the exception leaves from here and there is no
// second try.
void TppCacheable::WriteCacheRecord(Integer aPage, const void* aBuffer, Integer aSize) {
  if (aPage < 0) throw ERangeError(msg::RangeError);
  if (!cacheStream_ || cacheRecordSize_ <= 0) return;
  try {
    WriteRecordAt(CacheRecordOffset(aPage), aBuffer, aSize);
    return;
  } catch (const Exception&) {
  } catch (const std::bad_alloc&) {
  }
  // The manager moves the caches to files and rebinds this object.
  SendEventNotify(this, evCacheWriteFailed, nullptr);
  // The handlers may have changed the binding, so the stream is tested again and the offset below
  // is computed afresh.
  if (!cacheStream_) return;
  try {
    WriteRecordAt(CacheRecordOffset(aPage), aBuffer, aSize);
  } catch (...) {
    SendEventNotify(this, evCacheWriteFailedTwice, nullptr);
    throw;  // no manager raised the cache error: pass the write error on
  }
}

// ---- TppCacheManager ----------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TppCacheManager, TppCommunicator, nullptr)

TppCacheManager::TppCacheManager(TComponent* aOwner, IppCacheReport* aReport)
    : TppCommunicator(aOwner), cachePath_(ppGetTempPath()), report_(aReport) {
  // Adds the two write failures to the events this manager listens for; EventNotify depends on
  // them to start the switch to files.
  SetEventSet(GetEventSet() + TppEventSet{evCacheWriteFailed, evCacheWriteFailedTwice});
  if (report_) report_->AddCacheManager(this);
}

// Leaves the report first, so that the report no longer lists a manager that is being taken down.
// Exceptions from Clear are held back because one leaving a destructor would end the program.
TppCacheManager::~TppCacheManager() {
  if (report_) report_->RemoveCacheManager(this);
  destroying_ = true;
  try {
    Clear();
  } catch (...) {
    // A cacheable's ClearCache failed: the streams and files still go.
    cacheables_.clear();
    // The streams are closed before their files are deleted by name.
    caches_.clear();
    DeleteCacheFiles();
  }
}

TppCacheable* TppCacheManager::GetCacheable(Integer aIndex) const {
  if (aIndex < 0 || aIndex >= GetCacheableCount()) throw EListError(Format(msg::ListIndexError, {aIndex}));
  return cacheables_[static_cast<size_t>(aIndex)].Object;
}

TStream* TppCacheManager::GetCacheStreamAt(Integer aIndex) const {
  if (aIndex < 0 || aIndex >= GetCacheStreamCount()) throw EListError(Format(msg::ListIndexError, {aIndex}));
  return caches_[static_cast<size_t>(aIndex)].Stream.get();
}

Integer TppCacheManager::GetCacheStreamRecordSize(Integer aIndex) const {
  // Called for its index check, which raises EListError; the returned stream is not needed.
  GetCacheStreamAt(aIndex);
  return caches_[static_cast<size_t>(aIndex)].RecordSize;
}

Integer TppCacheManager::GetCacheStreamObjectCount(Integer aIndex) const {
  GetCacheStreamAt(aIndex);
  return caches_[static_cast<size_t>(aIndex)].ObjectCount;
}

// Compares addresses as TppCommunicator pointers, so Notify and EventNotify can look up the sender
// they are given without a downcast.
Integer TppCacheManager::IndexOfCacheable(const TppCommunicator* aObject) const {
  for (size_t i = 0; i < cacheables_.size(); ++i)
    if (static_cast<const TppCommunicator*>(cacheables_[i].Object) == aObject) return static_cast<Integer>(i);
  return -1;
}

Integer TppCacheManager::IndexOfRecordSize(Integer aSize) const {
  for (size_t i = 0; i < caches_.size(); ++i)
    if (caches_[i].RecordSize == aSize) return static_cast<Integer>(i);
  return -1;
}

std::unique_ptr<TStream> TppCacheManager::NewMemoryStream() { return std::make_unique<TMemoryStream>(); }

std::unique_ptr<TTempFileStream> TppCacheManager::NewTempFile() {
  return std::make_unique<TTempFileStream>(cachePath_, "cch", ".tmp");
}

std::unique_ptr<TStream> TppCacheManager::NewFileStream() {
  // The file is used only on the descriptor its creation opened, never again
  // by name, and held exclusively: a lock that cannot be taken means another
  // process has the file, so it is not ours to use.
  std::unique_ptr<TTempFileStream> file = NewTempFile();
  // The name is kept apart because it is still needed for the deletion after the stream object is
  // gone.
  const std::string name = file->GetFileName();
  try {
    LockFileExclusive(*file, name);
    cacheFileNames_.push_back(name);
  } catch (...) {
    // Closes the file before deleting it. This path also covers a failure to record the name,
    // which would otherwise leave a file that DeleteCacheFiles does not know.
    file.reset();
    DeleteFile(name);
    throw;
  }
  return file;
}

// Places objects in registration order: of three objects with sizes 16, 8 and 16, the first opens
// a stream at position 0, the second opens another at 0, and the third joins the first stream at
// position 1, raising its count to 2. The count handed to the objects is settled only once all are
// placed, so BindAll has to follow.
void TppCacheManager::AllocateCache(Registration& aEntry) {
  TppCacheable* object = aEntry.Object;
  const Integer size = object->GetCacheRecordSize();
  if (size <= 0) {
    // Nothing to save: no stream.
    aEntry.Position = -1;
    object->SetCacheStream(nullptr);
    return;
  }
  Integer index = IndexOfRecordSize(size);
  if (index < 0) {
    std::unique_ptr<TStream> stream = cacheType_ == ctFiles ? NewFileStream() : NewMemoryStream();
    caches_.push_back(CacheEntry{size, 1, std::move(stream)});
    index = static_cast<Integer>(caches_.size()) - 1;
    aEntry.Position = 0;
  } else {
    CacheEntry& entry = caches_[static_cast<size_t>(index)];
    aEntry.Position = entry.ObjectCount;
    ++entry.ObjectCount;
  }
  object->SetCacheStream(caches_[static_cast<size_t>(index)].Stream.get());
}

void TppCacheManager::Bind(const Registration& aEntry) {
  TppCacheable* object = aEntry.Object;
  object->SetCachePageCount(cachePageCount_);
  // The stream is found again by record size, so an object must not change its size between
  // placing and clearing. One that was registered but not placed has position -1 and is bound to
  // nothing.
  const Integer index = aEntry.Position < 0 ? -1 : IndexOfRecordSize(object->GetCacheRecordSize());
  if (index < 0) {
    object->SetCacheStream(nullptr);
    object->SetCacheCount(0);
    object->SetCachePosition(0);
    return;
  }
  const CacheEntry& entry = caches_[static_cast<size_t>(index)];
  object->SetCacheStream(entry.Stream.get());
  object->SetCacheCount(entry.ObjectCount);
  // The place given at allocation: an object that leaves does not move the
  // records of the others.
  object->SetCachePosition(aEntry.Position);
}

void TppCacheManager::BindAll() {
  for (const Registration& r : cacheables_) Bind(r);
}

void TppCacheManager::Reset() {
  Clear();
  std::vector<TppCacheable*> list;
  if (report_) report_->GetCacheables(list);
  for (TppCacheable* object : list) AddCacheable(object);
  // Placing is finished for all objects before any is bound; binding within this loop would give
  // early objects too small a count and so wrong offsets for pages after the first.
  for (Registration& r : cacheables_) AllocateCache(r);
  BindAll();
}

void TppCacheManager::ResetForCacheables(const std::vector<TppCacheable*>& aList) {
  Clear();
  for (TppCacheable* object : aList) AddCacheable(object);
  for (Registration& r : cacheables_) AllocateCache(r);
  BindAll();
}

// Works from a snapshot, comparing old pointers by address before any use. With A, B and C
// registered, if A's call frees B, the second step finds C at index 1, looks for B in vain and
// skips it; the third step finds C by search.
void TppCacheManager::ForEachCacheable(const std::function<void(TppCacheable*)>& aAction) {
  // Over the objects registered now: one that leaves meanwhile (freed or
  // removed by another's call) is skipped, and none is skipped because
  // another left before it.
  std::vector<TppCacheable*> objects;
  objects.reserve(cacheables_.size());
  for (const Registration& r : cacheables_) objects.push_back(r.Object);
  for (size_t i = 0; i < objects.size(); ++i) {
    // Where nothing left, the object is still at its old index.
    Integer index = i < cacheables_.size() && cacheables_[i].Object == objects[i] ? static_cast<Integer>(i) : -1;
    if (index < 0) index = IndexOfCacheable(objects[i]);
    if (index < 0) continue;
    // A copy, since the action may change cacheables_ and a reference into the vector could then
    // dangle.
    const Registration r = cacheables_[static_cast<size_t>(index)];
    Bind(r);
    aAction(r.Object);
  }
}

void TppCacheManager::SaveToCache(Integer aPage) {
  ForEachCacheable([aPage](TppCacheable* object) { object->SaveToCache(aPage); });
  // Holds the highest page index, not a number of pages: after page 0 it is 0. Saving an earlier
  // page again does not lower it. It is raised after the loop, so objects see the previous value
  // while they save.
  if (aPage > cachePageCount_) cachePageCount_ = aPage;
}

void TppCacheManager::RestoreFromCache(Integer aPage) {
  ForEachCacheable([aPage](TppCacheable* object) { object->RestoreFromCache(aPage); });
}

void TppCacheManager::Truncate(Integer aPageCount) {
  if (cachePageCount_ == -1) return;
  if (aPageCount < 0) aPageCount = 0;
  if (dumpNotification_) {
    ForEachCacheable([aPageCount](TppCacheable* object) {
      object->ClearCache(aPageCount);
      // Bind has just given the object the old value, and the manager's own changes only at the
      // end, so the new one is set here.
      object->SetCachePageCount(aPageCount - 1);
    });
  }
  for (CacheEntry& entry : caches_) {
    // Keeps whole pages: with record size 16, two objects and three pages, the stream is cut to 96
    // bytes and the highest page becomes 2. A shorter stream is not extended.
    const Int64 size = Int64{entry.RecordSize} * entry.ObjectCount * aPageCount;
    if (entry.Stream->GetSize() > size) entry.Stream->SetSize(size);
  }
  cachePageCount_ = aPageCount - 1;
}

// Objects are told first, while still bound, whatever DumpNotification says; then they are
// unregistered, which takes their stream pointers away before the streams are freed. The files go
// last, when nothing holds them open.
void TppCacheManager::Clear() {
  ForEachCacheable([](TppCacheable* object) {
    object->ClearCache(0);
    object->SetCachePageCount(-1);
  });
  cachePageCount_ = -1;
  while (!cacheables_.empty()) RemoveCacheable(cacheables_.front().Object);
  while (!caches_.empty()) caches_.pop_back();  // last to first; closes the files
  DeleteCacheFiles();
}

void TppCacheManager::DeleteCacheFiles() {
  // A file already gone or not removable leaves nothing more to do.
  for (const std::string& name : cacheFileNames_) DeleteFile(name);
  cacheFileNames_.clear();
}

void TppCacheManager::AddCacheable(TppCacheable* aObject) {
  if (!aObject || IndexOfCacheable(aObject) >= 0) return;
  // Position -1 marks the object as not yet placed; until AllocateCache runs, Bind leaves it
  // without a stream.
  cacheables_.push_back(Registration{aObject, -1});
  aObject->AddEventNotify(this);
}

// The stream's object count and the other positions stay as they are, because the offsets of
// records already saved depend on them.
void TppCacheManager::RemoveCacheable(TppCacheable* aObject) {
  const Integer index = IndexOfCacheable(aObject);
  if (index < 0) return;
  aObject->SetCacheStream(nullptr);
  cacheables_.erase(cacheables_.begin() + index);
  aObject->RemoveEventNotify(this);
}

void TppCacheManager::SwitchToFiles() {
  // With the caches already in files there is nowhere further to move them, so a failed write ends
  // in the cache error.
  if (cacheType_ == ctFiles) RaiseCacheError();
  // Every file is made and filled before any memory stream goes: when one
  // cannot be, the memory cache stays as it was and the cache error is raised.
  const size_t namesBefore = cacheFileNames_.size();
  // New streams are collected in the order of caches_, so that files[k] replaces the stream of
  // caches_[k] with its contents, and thus all offsets, unchanged.
  std::vector<std::unique_ptr<TStream>> files;
  bool failed = false;
  try {
    files.reserve(caches_.size());
    for (CacheEntry& entry : caches_) {
      std::unique_ptr<TStream> file = NewFileStream();
      if (entry.Stream->GetSize() > 0) {
        entry.Stream->SetPosition(0);
        file->CopyFrom(*entry.Stream, 0);
      }
      file->Seek(0, soEnd);
      files.push_back(std::move(file));
    }
  } catch (const Exception&) {
    failed = true;
  } catch (const std::bad_alloc&) {
    failed = true;
  }
  if (failed) {
    files.clear();
    // Names before namesBefore were recorded before this call and are kept; those after it belong
    // to the abandoned attempt. Their streams were closed just above.
    for (size_t k = namesBefore; k < cacheFileNames_.size(); ++k) DeleteFile(cacheFileNames_[k]);
    cacheFileNames_.resize(namesBefore);
    RaiseCacheError();
  }
  cacheType_ = ctFiles;
  for (size_t k = 0; k < caches_.size(); ++k) caches_[k].Stream = std::move(files[k]);
  // The assignments above freed the memory streams the objects still pointed to, so all must be
  // rebound before the failed write is tried again.
  BindAll();
}

void TppCacheManager::RaiseCacheError() {
  // Cancelling comes before the throw, so the engine is already told to stop when the exception
  // passes through it.
  if (report_ && report_->GetEngineGenerating()) report_->CancelEngine();
  throw EPrintError(ppLoadStr(kStrCacheError));
}

void TppCacheManager::Notify(TppCommunicator* aCommunicator, TppNotifyOperation aOperation) {
  if (aOperation == noRemove) {
    // The object is being freed (its own parts are gone already): it only
    // leaves the list.
    const Integer index = IndexOfCacheable(aCommunicator);
    // RemoveCacheable is not used here, since it would call methods on an object that is being
    // destroyed.
    if (index >= 0) cacheables_.erase(cacheables_.begin() + index);
    // A report freed before its manager: the manager must not reach back.
    if (report_ && dynamic_cast<IppCacheReport*>(aCommunicator) == report_) report_ = nullptr;
  }
  TppCommunicator::Notify(aCommunicator, aOperation);
}

bool TppCacheManager::OwnsStream(const TStream* aStream) const {
  return aStream && std::any_of(caches_.begin(), caches_.end(),
                                [aStream](const CacheEntry& e) { return e.Stream.get() == aStream; });
}

void TppCacheManager::EventNotify(TppCommunicator* aCommunicator, Integer aEventID, TraParamList* aParams) {
  // An object may be registered with several managers (report, group,
  // region); only the one whose stream failed acts on the failure.
  const Integer index = IndexOfCacheable(aCommunicator);
  if (index >= 0 && OwnsStream(cacheables_[static_cast<size_t>(index)].Object->GetCacheStream())) {
    // A normal return means the object is bound to its file, and WriteCacheRecord goes on to its
    // second try.
    if (aEventID == evCacheWriteFailed) SwitchToFiles();
    else if (aEventID == evCacheWriteFailedTwice) RaiseCacheError();
  }
  TppCommunicator::EventNotify(aCommunicator, aEventID, aParams);
}
