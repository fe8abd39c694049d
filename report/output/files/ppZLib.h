#pragma once
// A write-only stream that deflates what is written to it into another
// stream, in the zlib format. The PDF writer compresses page contents and
// image data with it. There is no decompressing counterpart.
//
// Compressed bytes leave in 65536-byte blocks as the output buffer fills; the
// rest, and the zlib trailer, when the stream is finished. Finish() ends the
// zlib stream and reports its errors; a stream freed without Finish()
// finishes itself but, as a destructor must not raise, drops any error: an
// owner that must know whether the whole stream arrived calls Finish().
#include <array>
#include <memory>

#include "platform/core/Exceptions.h"
#include "platform/io/Streams.h"
#include "platform/rtti/TypeInfo.h"
#include "report/model/types/ppTypes.h"

class TDeflater;
class TMemoryStream;

FOLIAN_DECLARE_EXCEPTION(EZlibError, Exception)
FOLIAN_DECLARE_EXCEPTION(ECompressionError, EZlibError)

class TppCustomZlibStream;
using TppZlibProgressEvent = TEventOf<void(TppCustomZlibStream* Sender)>;

class TppCustomZlibStream : public TStream {
 public:
  ~TppCustomZlibStream() override;

  // Fired each time a full output block has gone to the destination.
  const TppZlibProgressEvent& GetOnProgress() const { return onProgress_; }
  void SetOnProgress(TppZlibProgressEvent aValue) { onProgress_ = std::move(aValue); }

  static constexpr Integer BufferSize = 65536;

 protected:
  // Remembers the destination (not owned) and its current position.
  explicit TppCustomZlibStream(TStream& aDest);
  virtual void Progress();

  TStream& dest_;
  // Where the next compressed byte goes; the destination is moved back here
  // when someone else moved it between writes.
  Int64 destPosition_ = 0;
  std::unique_ptr<TDeflater> zstream_;
  std::array<Byte, BufferSize> buffer_{};

 private:
  TppZlibProgressEvent onProgress_;
};

class TppCompressionStream : public TppCustomZlibStream {
 public:
  // Starts deflating at aLevel into aDest from its current position; zlib
  // failing to start raises ECompressionError "error".
  TppCompressionStream(TppCompressionLevel aLevel, TStream& aDest);
  // Finishes the zlib stream when Finish() was not called, dropping errors.
  ~TppCompressionStream() override;

  // Raises ECompressionError "Invalid stream operation".
  Int64 Read(void* buffer, Int64 count) override;
  // Takes all `count` bytes and answers count. A zlib failure raises
  // ECompressionError "error"; a failing destination raises its own error.
  // Writing after Finish() raises ECompressionError "Invalid stream operation".
  Int64 Write(const void* buffer, Int64 count) override;
  // Only Seek(0, soCurrent) is allowed: it answers the number of bytes
  // written so far. Anything else raises ECompressionError
  // "Invalid stream operation".
  Int64 Seek(Int64 offset, TSeekOrigin origin) override;

  // Ends the zlib stream: the remaining compressed bytes and the trailer go
  // to the destination, and zlib's state is released (also when an error is
  // raised). Later calls do nothing.
  void Finish();

 private:
  void WriteBlock(Int64 count);
  bool finished_ = false;
  // Bytes taken in, kept when zlib's state has been released.
  Int64 totalIn_ = 0;
};

// Replaces the memory stream's content by that content deflated at aLevel
// (clNone still gives a zlib stream, of stored blocks). The position ends at
// the end of the compressed data.
void CompressStream(TMemoryStream& aStream, TppCompressionLevel aLevel);
