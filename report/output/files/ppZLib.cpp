/*
 * Compresses data with zlib on its way to another stream, and can replace a memory stream's
 * content by its compressed form. Write feeds the deflater and passes output on one full buffer at
 * a time; the rest waits in the buffer until Finish flushes it, so the result is complete only
 * after Finish. The destination may be moved by others between calls, so destPosition_ remembers
 * where the last full block ended.
 */
#include "report/output/files/ppZLib.h"

#include "platform/io/Deflate.h"

namespace {

const char* const kZlibError = "error";
const char* const kInvalidOperation = "Invalid stream operation";

// The report's compression levels as zlib levels.
int ZlibLevel(TppCompressionLevel aLevel) {
  switch (aLevel) {
    case TppCompressionLevel::clNone: return 0;
    case TppCompressionLevel::clFastest: return 1;
    case TppCompressionLevel::clDefault: return TDeflater::DefaultLevel;
    case TppCompressionLevel::clMax: return 9;
  }
  // Reached by a value outside the enumeration, such as one cast from an integer.
  throw ECompressionError(kZlibError);
}

// One deflate step, zlib's failures reported as the stream's own error.
bool DeflateStep(TDeflater& aZStream, bool aFinish) {
  try {
    return aZStream.Deflate(aFinish);
  } catch (const EDeflateError&) {
    throw ECompressionError(kZlibError);
  }
}

}  // namespace

// ---- TppCustomZlibStream -----------------------------------------------------------

TppCustomZlibStream::TppCustomZlibStream(TStream& aDest)
    : dest_(aDest), destPosition_(aDest.GetPosition()) {}

TppCustomZlibStream::~TppCustomZlibStream() = default;

void TppCustomZlibStream::Progress() {
  if (onProgress_) onProgress_(this);
}

// ---- TppCompressionStream ----------------------------------------------------------

TppCompressionStream::TppCompressionStream(TppCompressionLevel aLevel, TStream& aDest)
    : TppCustomZlibStream(aDest) {
  const int level = ZlibLevel(aLevel);
  try {
    zstream_ = std::make_unique<TDeflater>(level);
  } catch (const EDeflateError&) {
    throw ECompressionError(kZlibError);
  }
  zstream_->SetOutput(buffer_.data(), BufferSize);
}

// A failure here is lost, so a caller that must know of it calls Finish first.
TppCompressionStream::~TppCompressionStream() {
  try {
    Finish();
  } catch (...) {
    // A destructor must not raise; Finish() has released zlib's state.
  }
}

Int64 TppCompressionStream::Read(void*, Int64) { throw ECompressionError(kInvalidOperation); }

Int64 TppCompressionStream::Seek(Int64 offset, TSeekOrigin origin) {
  // Only asking for the current position is allowed. The answer counts uncompressed bytes taken
  // in, and totalIn_ keeps it after Finish.
  if (offset != 0 || origin != soCurrent) throw ECompressionError(kInvalidOperation);
  return zstream_ ? zstream_->TotalIn() : totalIn_;
}

void TppCompressionStream::WriteBlock(Int64 count) { dest_.WriteBuffer(buffer_.data(), count); }

Int64 TppCompressionStream::Write(const void* buffer, Int64 count) {
  if (finished_) throw ECompressionError(kInvalidOperation);
  if (count <= 0 || !buffer) return 0;
  if (dest_.GetPosition() != destPosition_) dest_.SetPosition(destPosition_);
  zstream_->SetInput(buffer, static_cast<std::size_t>(count));
  while (zstream_->InputLeft() > 0) {
    DeflateStep(*zstream_, false);
    // A partly filled buffer is kept for the next Write or for Finish, so small writes may not
    // reach the destination at once.
    if (zstream_->OutputLeft() == 0) {
      WriteBlock(BufferSize);
      zstream_->SetOutput(buffer_.data(), BufferSize);
      destPosition_ = dest_.GetPosition();
      Progress();
    }
  }
  return count;
}

void TppCompressionStream::Finish() {
  if (finished_) return;
  // Set before anything can throw, so that the destructor does not repeat a failed Finish with the
  // deflater already released.
  finished_ = true;
  // zlib's state goes whatever happens below.
  struct Release {
    TppCompressionStream& stream;
    ~Release() {
      stream.totalIn_ = stream.zstream_->TotalIn();
      stream.zstream_.reset();
    }
  } release{*this};
  if (dest_.GetPosition() != destPosition_) dest_.SetPosition(destPosition_);
  zstream_->SetInput(nullptr, 0);
  for (;;) {
    const bool end = DeflateStep(*zstream_, true);
    const bool full = zstream_->OutputLeft() == 0;
    if (full) {
      WriteBlock(BufferSize);
      zstream_->SetOutput(buffer_.data(), BufferSize);
      destPosition_ = dest_.GetPosition();
    }
    // Room left in the buffer means that no output is waiting; a full buffer without the end needs
    // another step.
    if (end || !full) break;
  }
  // When the data ends exactly at the buffer's end, the loop has written it and reset the output,
  // so filled is 0.
  const Int64 filled = BufferSize - static_cast<Int64>(zstream_->OutputLeft());
  if (filled > 0) WriteBlock(filled);
}

// ---- CompressStream ----------------------------------------------------------------

void CompressStream(TMemoryStream& aStream, TppCompressionLevel aLevel) {
  TMemoryStream scratch;
  scratch.LoadFromStream(aStream);
  // Must come before zstream is built, because its constructor records the destination's position
  // as the place to write.
  aStream.Clear();
  try {
    TppCompressionStream zstream(aLevel, aStream);
    zstream.WriteBuffer(scratch.GetMemory(), scratch.GetSize());
    // Called here so that a failure reaches the handler; the destructor would swallow it. On an
    // exception zstream is destroyed before the handler runs, so it cannot write over the restored
    // content.
    zstream.Finish();
  } catch (...) {
    // A failed compression leaves the content as it was.
    aStream.LoadFromStream(scratch);
    throw;
  }
}
