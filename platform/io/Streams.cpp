/*
 * Implements byte streams over memory and POSIX descriptors behind one read, write and seek
 * interface. The exact transfers, whole-stream copy and default size query are built on those
 * virtual calls, so they work for each kind of stream. Memory streams share a position and a view
 * of the block, which the growing stream must renew whenever its allocation or size changes. File
 * streams add opening, locking and closing to the descriptor code, and a system error recorded by
 * a failed write ends up in the exception text.
 */
#include "platform/io/Streams.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/core/Conversions.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Messages.h"
#include "platform/io/Files.h"

namespace {

// Largest single read/write handed to the system at once.
constexpr Int64 kMaxTransfer = Int64(1) << 30;
// Memory streams grow in whole blocks of this size.
constexpr Int64 kMemoryDelta = 8192;
// Buffer size of CopyFrom.
constexpr Int64 kCopyBufferSize = 0xF000;

// Target of a seek, or -1 when it lies before the start or overflows.
Int64 SeekTarget(Int64 offset, TSeekOrigin origin, Int64 position, Int64 size) {
  Int64 base;
  switch (origin) {
    case soBeginning: base = 0; break;
    case soCurrent: base = position; break;
    case soEnd: base = size; break;
    default: return -1;
  }
  Int64 target;
  // Offsets may be negative: with size 100, soEnd and -10 give 90, while soBeginning and -1 give
  // -1.
  if (__builtin_add_overflow(base, offset, &target) || target < 0) return -1;
  return target;
}

// The system's text for a failure's error number; empty for none.
std::string ErrorReason(int err) { return err != 0 ? SysErrorMessage(err) : std::string(); }

[[noreturn]] void MemoryStreamError() { throw EStreamError(msg::MemoryStreamError); }

[[noreturn]] void CreateError(const std::string& fileName, const std::string& reason) {
  throw EFCreateError(Format(msg::FCreateError, {fileName, reason}), reason);
}

[[noreturn]] void OpenError(const std::string& fileName, const std::string& reason) {
  throw EFOpenError(Format(msg::FOpenError, {fileName, reason}), reason);
}

// Takes the advisory sharing lock; false when another stream holds a
// conflicting one. Systems without the lock let the open go ahead.
bool LockForSharing(int fd, Word mode) {
  // Only the share bits count here: 0x0010 asks for LOCK_EX, and each other value, including none,
  // for LOCK_SH. LOCK_NB makes a conflict return at once instead of waiting.
  const int op = ((mode & 0x00F0) == fmShareExclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
  int rc;
  do {
    rc = ::flock(fd, op);
  } while (rc != 0 && errno == EINTR);
  return rc == 0 || errno != EWOULDBLOCK;
}

}  // namespace

// ---- TStream -------------------------------------------------------------------

Int64 TStream::GetSize() {
  // Measures by seeking to the end and back, so the descriptor or memory position really moves in
  // between. A stream that cannot seek answers -1.
  const Int64 position = Seek(0, soCurrent);
  const Int64 size = Seek(0, soEnd);
  Seek(position, soBeginning);
  return size;
}

void TStream::SetSize(Int64) {}

void TStream::ReadBuffer(void* buffer, Int64 count) {
  // A zero count skips the virtual call, so a null buffer is fine then. A short read raises, but
  // the bytes already read stay consumed.
  if (count != 0 && Read(buffer, count) != count) throw EReadError(msg::ReadError);
}

void TStream::WriteBuffer(const void* buffer, Int64 count) {
  if (count != 0 && Write(buffer, count) != count) {
    const std::string reason = ErrorReason(GetLastOSError());
    throw EWriteError(MessageWithReason(msg::WriteError, reason), reason);
  }
}

Int64 TStream::CopyFrom(TStream& source, Int64 count) {
  if (count < 0) throw EReadError(msg::ReadError);
  if (count == 0) {
    source.SetPosition(0);
    count = source.GetSize();
    // A source without a size (a pipe) cannot be copied whole.
    if (count < 0) throw EReadError(msg::ReadError);
  }
  const Int64 result = count;
  // The buffer is no larger than the copy needs. For 100000 bytes the loop moves 61440, then
  // 38560. If a later block fails, the earlier ones remain written to this stream.
  std::vector<Byte> buffer(static_cast<std::size_t>(std::min(count, kCopyBufferSize)));
  while (count > 0) {
    const Int64 n = std::min(count, kCopyBufferSize);
    source.ReadBuffer(buffer.data(), n);
    WriteBuffer(buffer.data(), n);
    count -= n;
  }
  return result;
}

// ---- TCustomMemoryStream ---------------------------------------------------------

void TCustomMemoryStream::SetPointer(const void* memory, Int64 size) {
  memory_ = static_cast<const Byte*>(memory);
  size_ = size;
}

Int64 TCustomMemoryStream::Read(void* buffer, Int64 count) {
  // The position may lie beyond the end after a seek; this test keeps the subtraction below from
  // going negative.
  if (count <= 0 || buffer == nullptr || position_ >= size_) return 0;
  const Int64 n = std::min(count, size_ - position_);
  std::memmove(buffer, memory_ + position_, static_cast<std::size_t>(n));
  position_ += n;
  return n;
}

Int64 TCustomMemoryStream::Seek(Int64 offset, TSeekOrigin origin) {
  const Int64 target = SeekTarget(offset, origin, position_, size_);
  if (target >= 0) position_ = target;
  return target;
}

void TCustomMemoryStream::SaveToStream(TStream& stream) const {
  if (size_ != 0) stream.WriteBuffer(memory_, size_);
}

void TCustomMemoryStream::SaveToFile(const std::string& fileName) const {
  TFileStream stream(fileName, fmCreate);
  SaveToStream(stream);
}

// ---- TMemoryStream -----------------------------------------------------------------

TMemoryStream::~TMemoryStream() { std::free(data_); }

void TMemoryStream::Reserve(Int64 needed) {
  if (needed <= capacity_) return;
  // Leaves room for rounding up to a whole block without overflowing.
  constexpr Int64 kLimit = PTRDIFF_MAX - kMemoryDelta;
  if (needed > kLimit) MemoryStreamError();
  // Grow by half again at least, so that many small writes stay linear.
  Int64 wanted = std::max(needed, capacity_ <= kLimit / 2 ? capacity_ + capacity_ / 2 : needed);
  // With capacity 81920 and 81921 bytes needed, half again gives 122880, already 15 whole blocks.
  wanted = (wanted + kMemoryDelta - 1) / kMemoryDelta * kMemoryDelta;
  void* grown = std::realloc(data_, static_cast<std::size_t>(wanted));
  if (grown == nullptr && wanted > needed) {
    // Falls back to the smallest sufficient block count, 90112 in the same example. A failed
    // realloc leaves the old block intact, so data_ and capacity_ still match if this attempt
    // fails too.
    wanted = (needed + kMemoryDelta - 1) / kMemoryDelta * kMemoryDelta;
    grown = std::realloc(data_, static_cast<std::size_t>(wanted));
  }
  if (grown == nullptr) MemoryStreamError();
  data_ = static_cast<Byte*>(grown);
  capacity_ = wanted;
}

Int64 TMemoryStream::Write(const void* buffer, Int64 count) {
  if (count <= 0 || buffer == nullptr) return 0;
  Int64 end;
  if (__builtin_add_overflow(position_, count, &end)) MemoryStreamError();
  const Int64 size = GetSize();
  if (end > size) {
    Reserve(end);
    // With size 10 and position 20, writing 5 bytes zeroes offsets 10 to 19 and makes the size 25.
    if (position_ > size) std::memset(data_ + size, 0, static_cast<std::size_t>(position_ - size));
    // Reserve may have moved the block, so the base class needs the new address as well as the new
    // size.
    SetPointer(data_, end);
  }
  std::memmove(data_ + position_, buffer, static_cast<std::size_t>(count));
  position_ = end;
  return count;
}

void TMemoryStream::SetSize(Int64 size) {
  if (size < 0) throw EWriteError(msg::WriteError);
  const Int64 old = GetSize();
  if (size > old) {
    Reserve(size);
    std::memset(data_ + old, 0, static_cast<std::size_t>(size - old));
  }
  // Shrinking keeps the allocation and its capacity; only Clear and the destructor free it.
  SetPointer(data_, size);
  if (position_ > size) position_ = size;
}

void TMemoryStream::Clear() {
  std::free(data_);
  data_ = nullptr;
  capacity_ = 0;
  SetPointer(nullptr, 0);
  position_ = 0;
}

void TMemoryStream::LoadFromStream(TStream& stream) {
  if (&stream == this) return;
  stream.SetPosition(0);
  // A source that cannot tell its size counts as empty here, whereas CopyFrom raises for it.
  const Int64 count = std::max<Int64>(stream.GetSize(), 0);
  SetSize(count);
  if (count != 0) stream.ReadBuffer(data_, count);
}

void TMemoryStream::LoadFromFile(const std::string& fileName) {
  TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(stream);
}

// ---- TStringStream -----------------------------------------------------------------

TStringStream::TStringStream(const std::string& data) {
  WriteBuffer(data.data(), static_cast<Int64>(data.size()));
  // The write above left the position at the end of the text.
  position_ = 0;
}

std::string TStringStream::GetDataString() const {
  const void* memory = GetMemory();
  if (memory == nullptr) return std::string();
  return std::string(static_cast<const char*>(memory), static_cast<std::size_t>(MemorySize()));
}

// ---- THandleStream -----------------------------------------------------------------

Int64 THandleStream::Read(void* buffer, Int64 count) {
  if (count <= 0 || buffer == nullptr) return 0;
  auto* p = static_cast<Byte*>(buffer);
  Int64 total = 0;
  // A single read may deliver less than asked, as pipes do, so the loop goes on until the count is
  // met, the input ends or an error occurs. The last two both show up as a short total.
  while (total < count) {
    const ssize_t r = ::read(handle_, p + total, static_cast<std::size_t>(std::min(count - total, kMaxTransfer)));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    total += r;
  }
  return total;
}

Int64 THandleStream::Write(const void* buffer, Int64 count) {
  // Cleared before the early return, so a reason from an earlier call cannot be reported for this
  // one.
  lastError_ = 0;
  if (count <= 0 || buffer == nullptr) return 0;
  const auto* p = static_cast<const Byte*>(buffer);
  Int64 total = 0;
  while (total < count) {
    const ssize_t r = ::write(handle_, p + total, static_cast<std::size_t>(std::min(count - total, kMaxTransfer)));
    if (r < 0 && errno == EINTR) continue;
    // A full disk takes what fits and refuses the rest with its reason.
    if (r < 0) lastError_ = errno;
    if (r <= 0) break;
    total += r;
  }
  return total;
}

Int64 THandleStream::Seek(Int64 offset, TSeekOrigin origin) {
  int whence;
  switch (origin) {
    case soBeginning: whence = SEEK_SET; break;
    case soCurrent: whence = SEEK_CUR; break;
    case soEnd: whence = SEEK_END; break;
    default: return -1;
  }
  return static_cast<Int64>(::lseek(handle_, static_cast<off_t>(offset), whence));
}

Int64 THandleStream::GetSize() {
  struct stat st;
  // For a regular file the size comes from fstat, which leaves the file offset alone. Other
  // descriptors go through the seeking version.
  if (::fstat(handle_, &st) == 0 && S_ISREG(st.st_mode)) return static_cast<Int64>(st.st_size);
  return TStream::GetSize();
}

void THandleStream::SetSize(Int64 size) {
  lastError_ = 0;
  if (size < 0) throw EWriteError(msg::WriteError);
  if (::ftruncate(handle_, static_cast<off_t>(size)) != 0) {
    lastError_ = errno;
    const std::string reason = ErrorReason(lastError_);
    throw EWriteError(MessageWithReason(msg::WriteError, reason), reason);
  }
  // ftruncate does not move the offset; left beyond the new end, it would make the next write
  // leave a gap.
  if (Seek(0, soCurrent) > size) Seek(size, soBeginning);
}

// ---- TFileStream -------------------------------------------------------------------

TFileStream::TFileStream(const std::string& fileName, Word mode) : THandleStream(-1), fileName_(fileName) {
  // All eight high bits must be set, which leaves the share bits free: 0xFF10 creates the file and
  // locks it exclusively.
  if ((mode & fmCreate) == fmCreate) {
    // Open without truncating, so a file another stream holds exclusively
    // is left intact; truncate once the lock is ours.
    const int fd = ::open(fileName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) CreateError(fileName, SysErrorMessage(errno));
    // The destructor does not run when this constructor throws, so each failure path closes the
    // descriptor itself.
    if (!LockForSharing(fd, mode)) {
      ::close(fd);
      CreateError(fileName, msg::FileSharingViolation);
    }
    if (::ftruncate(fd, 0) != 0) {
      // Saved first because close may overwrite errno.
      const int err = errno;
      ::close(fd);
      CreateError(fileName, SysErrorMessage(err));
    }
    handle_ = fd;
    return;
  }
  int flags;
  // The low two bits pick the access: 0x0022 opens for reading and writing with a shared lock, and
  // 3 is refused with EINVAL.
  switch (mode & 0x0003) {
    case fmOpenRead: flags = O_RDONLY; break;
    case fmOpenWrite: flags = O_WRONLY; break;
    case fmOpenReadWrite: flags = O_RDWR; break;
    default: OpenError(fileName, SysErrorMessage(EINVAL));
  }
  const int fd = ::open(fileName.c_str(), flags | O_CLOEXEC);
  if (fd < 0) OpenError(fileName, SysErrorMessage(errno));
  struct stat st;
  // The system lets a directory be opened read-only, so it has to be turned away here.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    OpenError(fileName, SysErrorMessage(EISDIR));
  }
  if (!LockForSharing(fd, mode)) {
    ::close(fd);
    OpenError(fileName, msg::FileSharingViolation);
  }
  handle_ = fd;
}

TFileStream::~TFileStream() {
  // Closing also gives up the flock lock, unless a duplicate of the descriptor is still open.
  if (handle_ >= 0) ::close(handle_);
}
