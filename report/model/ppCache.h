#pragma once
// The page-state cache. Generation must be able to start again at any page,
// so every object whose generation state changes from page to page (engine,
// bands, groups, printable components, variables) is a TppCacheable that
// saves a fixed-size record of its state per page and restores it later.
// TppCacheManager owns the cache streams of one report (or region), assigns
// each object its place in them, keeps them in memory and moves them to
// temporary files ("cch" prefix, in the temporary-files folder) when a
// memory write fails.
//
// Cache format: one stream per distinct record size S, without a header. The
// record of the object at position k among the n objects sharing the stream,
// for page p (0 first), lies at byte offset S * (p * n + k): the records of
// all objects sharing a stream are interleaved page by page. A record's
// content is its class's own, little-endian (TppCacheRecord).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/io/Files.h"
#include "platform/io/Streams.h"
#include "report/model/ppRelatv.h"

class TppCacheManager;

// A page-state record of a fixed size whose fields are stored little-endian
// at fixed byte offsets. New records are all zeros. An access that does not
// lie wholly inside the record raises ERangeError "Range check error".
class TppCacheRecord {
 public:
  explicit TppCacheRecord(Integer aSize);
  Integer Size() const { return static_cast<Integer>(bytes_.size()); }
  Byte* Data() { return bytes_.data(); }
  const Byte* Data() const { return bytes_.data(); }
  void Clear();

  Byte GetByte(Integer aOffset) const;
  void SetByte(Integer aOffset, Byte aValue);
  bool GetBoolean(Integer aOffset) const { return GetByte(aOffset) != 0; }
  void SetBoolean(Integer aOffset, bool aValue) { SetByte(aOffset, aValue ? 1 : 0); }
  Word GetWord(Integer aOffset) const;
  void SetWord(Integer aOffset, Word aValue);
  Integer GetInteger(Integer aOffset) const;
  void SetInteger(Integer aOffset, Integer aValue);
  Int64 GetInt64(Integer aOffset) const;
  void SetInt64(Integer aOffset, Int64 aValue);
  Single GetSingle(Integer aOffset) const;
  void SetSingle(Integer aOffset, Single aValue);
  Double GetDouble(Integer aOffset) const;
  void SetDouble(Integer aOffset, Double aValue);

 private:
  uint64_t Get(Integer aOffset, Integer aCount) const;
  void Set(Integer aOffset, Integer aCount, uint64_t aValue);
  std::vector<Byte> bytes_;
};

// An object with per-page generation state. Each class sets its record size
// in its constructor (0 saves nothing) and overrides SaveToCache,
// RestoreFromCache and ClearCache; the manager fills in the stream and the
// record's place before each call.
class TppCacheable : public TppRelative {
  FOLIAN_CLASS(TppCacheable, TppRelative)

 public:
  explicit TppCacheable(TComponent* aOwner);

  // Caches are cut back to aPageCount pages (0: dropped).
  virtual void ClearCache(Integer aPageCount);
  virtual void RestoreFromCache(Integer aPage);
  virtual void SaveToCache(Integer aPage);

  // Reads this object's record of aPage into aBuffer (aSize bytes): up to
  // the record size, as far as the stream holds it. A page beyond the saved
  // data (or a negative one, or no stream) leaves aBuffer unchanged.
  void ReadCacheRecord(Integer aPage, void* aBuffer, Integer aSize);
  void ReadCacheRecord(Integer aPage, TppCacheRecord& aRecord) {
    ReadCacheRecord(aPage, aRecord.Data(), aRecord.Size());
  }
  // Writes this object's record of aPage at its offset, also past the
  // current end (a gap reads as zeros): the first aSize bytes of aBuffer,
  // zeros for the rest of the record size. A failing write sends
  // evCacheWriteFailed (the manager moves the caches to files) and is tried
  // once more; a second failure sends evCacheWriteFailedTwice (the manager
  // raises EPrintError). Without a stream nothing is written; a negative page
  // raises ERangeError.
  void WriteCacheRecord(Integer aPage, const void* aBuffer, Integer aSize);
  void WriteCacheRecord(Integer aPage, const TppCacheRecord& aRecord) {
    WriteCacheRecord(aPage, aRecord.Data(), aRecord.Size());
  }

  // How many objects share this object's stream.
  Integer GetCacheCount() const { return cacheCount_; }
  void SetCacheCount(Integer aValue) { cacheCount_ = aValue; }
  // The highest page saved so far (copied from the manager); -1 for none.
  Integer GetCachePageCount() const { return cachePageCount_; }
  void SetCachePageCount(Integer aValue) { cachePageCount_ = aValue; }
  // This object's index among the objects sharing the stream.
  Integer GetCachePosition() const { return cachePosition_; }
  void SetCachePosition(Integer aValue) { cachePosition_ = aValue; }
  // The size in bytes of this object's per-page record.
  Integer GetCacheRecordSize() const { return cacheRecordSize_; }
  // The stream the manager assigned; nullptr when not registered.
  TStream* GetCacheStream() const { return cacheStream_; }
  void SetCacheStream(TStream* aValue) { cacheStream_ = aValue; }

  // Byte offset of this object's record of aPage; -1 for a negative page.
  Int64 CacheRecordOffset(Integer aPage) const;

 protected:
  void SetCacheRecordSize(Integer aValue) { cacheRecordSize_ = aValue < 0 ? 0 : aValue; }

 private:
  void WriteRecordAt(Int64 aOffset, const void* aBuffer, Integer aSize);

  Integer cacheCount_ = 0;
  Integer cachePageCount_ = -1;
  Integer cachePosition_ = 0;
  Integer cacheRecordSize_ = 0;
  TStream* cacheStream_ = nullptr;
};

// What a cache manager needs of the report (or region) that owns it.
class IppCacheReport {
 public:
  virtual ~IppCacheReport() = default;
  // The manager joins the report at construction and leaves at destruction.
  virtual void AddCacheManager(TppCacheManager* aManager) = 0;
  virtual void RemoveCacheManager(TppCacheManager* aManager) = 0;
  // The report's cacheables in registration order: the engine, every group,
  // every band, every object of every band, then those of child reports.
  virtual void GetCacheables(std::vector<TppCacheable*>& aList) = 0;
  // Whether the report's engine is generating, and telling it to cancel.
  virtual bool GetEngineGenerating() const = 0;
  virtual void CancelEngine() = 0;
};

enum TppCacheType { ctMemory, ctFiles };

class TppCacheManager : public TppCommunicator {
  FOLIAN_CLASS(TppCacheManager, TppCommunicator)

 public:
  // Joins aReport (when given). The cache starts in memory; the cache path
  // is the temporary-files folder at construction.
  TppCacheManager(TComponent* aOwner, IppCacheReport* aReport = nullptr);
  // Leaves the report, then Clear (streams freed, temporary files deleted).
  ~TppCacheManager() override;

  // Clear, then register, place and count the report's cacheables.
  void Reset();
  // Clear, then register, place and count the objects of aList.
  void ResetForCacheables(const std::vector<TppCacheable*>& aList);
  // Every registered object saves (restores) its state of aPage, in
  // registration order.
  void SaveToCache(Integer aPage);
  void RestoreFromCache(Integer aPage);
  // Cuts every stream back to aPageCount pages (nothing while no page was
  // saved); with DumpNotification the objects hear of it (ClearCache).
  void Truncate(Integer aPageCount);
  // Drops every object, frees the streams and deletes the temporary files
  // made so far. The cache type stays.
  void Clear();

  // nullptr and registered objects are ignored; the manager listens to the
  // object's cache events.
  void AddCacheable(TppCacheable* aObject);
  void RemoveCacheable(TppCacheable* aObject);

  // Moves every memory stream into a new temporary file; raises the cache
  // error when the caches are files already, or when a file cannot be made,
  // locked or filled (the memory streams are then kept).
  void SwitchToFiles();
  // Cancels a generating engine, then raises EPrintError with localized
  // string 284.
  [[noreturn]] void RaiseCacheError();

  Integer GetCachePageCount() const { return cachePageCount_; }
  TppCacheType GetCacheType() const { return cacheType_; }
  const std::string& GetCachePath() const { return cachePath_; }
  bool GetDumpNotification() const { return dumpNotification_; }
  void SetDumpNotification(bool aValue) { dumpNotification_ = aValue; }
  IppCacheReport* GetReport() const { return report_; }

  Integer GetCacheableCount() const { return static_cast<Integer>(cacheables_.size()); }
  TppCacheable* GetCacheable(Integer aIndex) const;
  Integer GetCacheStreamCount() const { return static_cast<Integer>(caches_.size()); }
  TStream* GetCacheStreamAt(Integer aIndex) const;
  // The record size of stream aIndex and how many objects share it.
  Integer GetCacheStreamRecordSize(Integer aIndex) const;
  Integer GetCacheStreamObjectCount(Integer aIndex) const;
  // The temporary files made so far (file mode).
  const std::vector<std::string>& GetCacheFileNames() const { return cacheFileNames_; }

  void Notify(TppCommunicator* aCommunicator, TppNotifyOperation aOperation) override;
  void EventNotify(TppCommunicator* aCommunicator, Integer aEventID, TraParamList* aParams) override;

 protected:
  // A new in-memory cache stream (tests replace it with one that fails).
  virtual std::unique_ptr<TStream> NewMemoryStream();
  // A new temporary file in the cache path (tests take its lock first).
  virtual std::unique_ptr<TTempFileStream> NewTempFile();

 private:
  struct CacheEntry {
    Integer RecordSize;
    Integer ObjectCount;
    std::unique_ptr<TStream> Stream;
  };
  struct Registration {
    TppCacheable* Object;
    Integer Position;  // among the objects of the same record size; -1 before placing
  };

  Integer IndexOfCacheable(const TppCommunicator* aObject) const;
  bool OwnsStream(const TStream* aStream) const;
  // Binds each registered object in turn and calls aAction on it.
  void ForEachCacheable(const std::function<void(TppCacheable*)>& aAction);
  Integer IndexOfRecordSize(Integer aSize) const;
  void AllocateCache(Registration& aEntry);
  void Bind(const Registration& aEntry);
  void BindAll();
  // A new temporary file, locked: one whose lock another open of it holds
  // is deleted and not used (the lock error is raised).
  std::unique_ptr<TStream> NewFileStream();
  void DeleteCacheFiles();

  std::vector<Registration> cacheables_;
  std::vector<std::string> cacheFileNames_;
  std::string cachePath_;
  std::vector<CacheEntry> caches_;
  TppCacheType cacheType_ = ctMemory;
  Integer cachePageCount_ = -1;
  bool dumpNotification_ = true;
  IppCacheReport* report_ = nullptr;
  bool destroying_ = false;
};
