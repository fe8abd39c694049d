#pragma once
// A deflate session producing the zlib format (RFC 1950) through the system's
// zlib, for the layers above that must not see zlib itself.
//
// The caller points the session at its input and at an output window, calls
// Deflate until the input is used up (or, when finishing, until it answers
// true), and drains the window whenever it is full. The session never calls
// zlib with a full output window, so a full window is never an error.
#include <cstddef>
#include <memory>

#include "platform/core/Exceptions.h"
#include "platform/core/Types.h"

// zlib refused to start or failed while compressing; the message says why.
FOLIAN_DECLARE_EXCEPTION(EDeflateError, EStreamError)

class TDeflater {
 public:
  // zlib's own default level (6).
  static constexpr int DefaultLevel = -1;

  // Starts a session at `level` (DefaultLevel or 0..9); any other level, or
  // zlib failing to start, raises EDeflateError.
  explicit TDeflater(int level);
  // Releases zlib's state in every case.
  ~TDeflater();
  TDeflater(const TDeflater&) = delete;
  TDeflater& operator=(const TDeflater&) = delete;

  // The bytes to compress next; they must stay valid while Deflate consumes them.
  void SetInput(const void* data, std::size_t count);
  std::size_t InputLeft() const;
  // The window compressed bytes go to, filled from its start.
  void SetOutput(void* buffer, std::size_t size);
  std::size_t OutputLeft() const;

  // Compresses as much input as fits in the output window. Without `finish`
  // answers false; with `finish` answers true once the whole zlib stream
  // (trailer included) has been written to the window. A zlib failure raises
  // EDeflateError. With a full window (OutputLeft() == 0) nothing happens.
  bool Deflate(bool finish);

  // Input bytes consumed and compressed bytes produced so far.
  Int64 TotalIn() const;
  Int64 TotalOut() const;
  // True once Deflate(true) has answered true.
  bool Finished() const { return finished_; }

 struct State;

 private:
  std::unique_ptr<State> state_;
  int level_ = DefaultLevel;
  bool finished_ = false;
};
