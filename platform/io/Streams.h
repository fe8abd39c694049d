#pragma once
// Byte streams: the abstract TStream, memory-backed streams, file and handle
// streams over POSIX descriptors, and a stream over a string.
//
// Sizes, positions and counts are Int64. A negative count transfers nothing
// (so ReadBuffer/WriteBuffer raise); a seek to a position before the start
// fails: the position stays and Seek answers -1.
#include <cstddef>
#include <string>

#include "platform/core/Types.h"

enum TSeekOrigin { soBeginning, soCurrent, soEnd };

// File stream modes: one access mode (or fmCreate) combined with one share mode.
inline constexpr Word fmCreate = 0xFF00;
inline constexpr Word fmOpenRead = 0x0000;
inline constexpr Word fmOpenWrite = 0x0001;
inline constexpr Word fmOpenReadWrite = 0x0002;
inline constexpr Word fmShareCompat = 0x0000;
inline constexpr Word fmShareExclusive = 0x0010;
inline constexpr Word fmShareDenyWrite = 0x0020;
inline constexpr Word fmShareDenyRead = 0x0030;
inline constexpr Word fmShareDenyNone = 0x0040;

class TStream {
 public:
  TStream() = default;
  TStream(const TStream&) = delete;
  TStream& operator=(const TStream&) = delete;
  virtual ~TStream() = default;

  // Transfer up to `count` bytes at the position and advance it; answer the
  // number of bytes transferred.
  virtual Int64 Read(void* buffer, Int64 count) = 0;
  virtual Int64 Write(const void* buffer, Int64 count) = 0;
  // Answers the new position, or -1 when the target is invalid.
  virtual Int64 Seek(Int64 offset, TSeekOrigin origin) = 0;

  Int64 GetPosition() { return Seek(0, soCurrent); }
  void SetPosition(Int64 position) { Seek(position, soBeginning); }
  virtual Int64 GetSize();
  // The position stays unless it lies beyond the new end, then it moves there.
  virtual void SetSize(Int64 size);

  // Transfer exactly `count` bytes or raise EReadError "Stream read error" /
  // EWriteError "Stream write error"; a write error is followed by the
  // system's reason when the stream knows one ("Stream write error. No space
  // left on device").
  void ReadBuffer(void* buffer, Int64 count);
  void WriteBuffer(const void* buffer, Int64 count);
  // Copies `count` bytes from the source's position; a count of 0 copies the
  // whole source from its start. Answers the bytes copied. A short source or
  // a negative count raises EReadError.
  Int64 CopyFrom(TStream& source, Int64 count);

  // The system's error number (errno) of the last write or resize that
  // failed, 0 when it succeeded or the stream has no system behind it.
  virtual int GetLastOSError() const { return 0; }
};

// ---- memory streams ---------------------------------------------------------------
// Reads and seeks over a block of memory it does not manage itself.
class TCustomMemoryStream : public TStream {
 public:
  Int64 Read(void* buffer, Int64 count) override;
  // Seeking beyond the end is allowed.
  Int64 Seek(Int64 offset, TSeekOrigin origin) override;
  Int64 GetSize() override { return size_; }
  const void* GetMemory() const { return memory_; }

  void SaveToStream(TStream& stream) const;
  void SaveToFile(const std::string& fileName) const;

 protected:
  void SetPointer(const void* memory, Int64 size);
  Int64 MemorySize() const { return size_; }
  Int64 position_ = 0;

 private:
  const Byte* memory_ = nullptr;
  Int64 size_ = 0;
};

// A growable block of memory. Writing past the end grows it; a gap left by
// seeking beyond the end reads as zeros once a write has grown the stream
// over it. Failing to grow raises EStreamError
// "Out of memory while expanding memory stream".
class TMemoryStream : public TCustomMemoryStream {
 public:
  TMemoryStream() = default;
  ~TMemoryStream() override;

  Int64 Write(const void* buffer, Int64 count) override;
  // New bytes are zero. A negative size raises EWriteError.
  void SetSize(Int64 size) override;
  void Clear();
  void* GetMemory() { return data_; }
  const void* GetMemory() const { return data_; }

  // Replaces the contents by the whole of the stream (read from its start).
  void LoadFromStream(TStream& stream);
  void LoadFromFile(const std::string& fileName);

 private:
  void Reserve(Int64 capacity);
  Byte* data_ = nullptr;
  Int64 capacity_ = 0;
};

// A memory stream over a string, which it starts with (position 0).
class TStringStream : public TMemoryStream {
 public:
  explicit TStringStream(const std::string& data = std::string());
  std::string GetDataString() const;
};

// ---- handle and file streams ----------------------------------------------------
// A stream over an open POSIX file descriptor, which it does not close.
class THandleStream : public TStream {
 public:
  explicit THandleStream(int handle) : handle_(handle) {}

  Int64 Read(void* buffer, Int64 count) override;
  Int64 Write(const void* buffer, Int64 count) override;
  Int64 Seek(Int64 offset, TSeekOrigin origin) override;
  Int64 GetSize() override;
  // Raises EWriteError when the size cannot be set.
  void SetSize(Int64 size) override;
  int GetHandle() const { return handle_; }
  int GetLastOSError() const override { return lastError_; }

 protected:
  int handle_;

 private:
  int lastError_ = 0;
};

// A file opened (or created) by name and closed when the stream goes.
// Sharing is an advisory lock that only file streams observe: an
// fmShareExclusive stream holds it exclusively, any other holds it shared, so
// an exclusive open conflicts with every other open of the file.
// Failures raise EFCreateError "Cannot create file \"%s\". %s" or EFOpenError
// "Cannot open file \"%s\". %s" with the system's reason.
class TFileStream : public THandleStream {
 public:
  TFileStream(const std::string& fileName, Word mode);
  ~TFileStream() override;
  const std::string& GetFileName() const { return fileName_; }

 private:
  std::string fileName_;
};
