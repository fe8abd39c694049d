#include "platform/io/Deflate.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

// zlib's working memory comes zeroed from the process heap.
voidpf ZeroedAlloc(voidpf, uInt items, uInt size) { return std::calloc(items, size); }
void ZeroedFree(voidpf, voidpf address) { std::free(address); }

[[noreturn]] void RaiseDeflate(const char* what, int code, const z_stream& strm) {
  std::string reason = strm.msg ? strm.msg : zError(code);
  throw EDeflateError(std::string(what) + ": " + reason + " (zlib " + std::to_string(code) + ")");
}

}  // namespace

// zlib counts in 32 bits per call; the session keeps the full sizes and hands
// zlib at most UINT_MAX bytes at a time.
struct TDeflater::State {
  z_stream strm{};
  const Bytef* in = nullptr;
  std::size_t inLeft = 0;
  Bytef* out = nullptr;
  std::size_t outLeft = 0;
};

namespace {

// Sessions of a thread kept for the next one of the same level: starting
// zlib afresh allocates and clears a few hundred KiB, which a document of
// many small streams (one a page) would otherwise pay for every page.
// zlib's reset gives the same output as a new session.
struct TIdleSessions {
  static constexpr std::size_t Kept = 2;
  std::vector<std::pair<int, std::unique_ptr<TDeflater::State>>> idle;
  ~TIdleSessions();
};

thread_local TIdleSessions tIdle;

}  // namespace

TIdleSessions::~TIdleSessions() {
  for (auto& entry : idle) deflateEnd(&entry.second->strm);
}

TDeflater::TDeflater(int level) {
  if (level != DefaultLevel && (level < 0 || level > 9))
    throw EDeflateError("Invalid compression level " + std::to_string(level) +
                        " (expected -1 or 0 to 9)");
  level_ = level;
  auto& idle = tIdle.idle;
  for (auto it = idle.begin(); it != idle.end(); ++it) {
    if (it->first != level) continue;
    state_ = std::move(it->second);
    idle.erase(it);
    if (deflateReset(&state_->strm) == Z_OK) return;
    deflateEnd(&state_->strm);
    state_.reset();
    break;
  }
  state_ = std::make_unique<State>();
  z_stream& strm = state_->strm;
  strm.zalloc = ZeroedAlloc;
  strm.zfree = ZeroedFree;
  strm.opaque = nullptr;
  const int rc = deflateInit(&strm, level);
  if (rc != Z_OK) RaiseDeflate("Cannot start compression", rc, strm);
}

TDeflater::~TDeflater() {
  if (!state_) return;
  auto& idle = tIdle.idle;
  if (idle.size() < TIdleSessions::Kept) {
    state_->in = nullptr;
    state_->inLeft = 0;
    state_->out = nullptr;
    state_->outLeft = 0;
    idle.emplace_back(level_, std::move(state_));
    return;
  }
  deflateEnd(&state_->strm);
}

void TDeflater::SetInput(const void* data, std::size_t count) {
  state_->in = static_cast<const Bytef*>(data);
  state_->inLeft = data ? count : 0;
}

std::size_t TDeflater::InputLeft() const { return state_->inLeft; }

void TDeflater::SetOutput(void* buffer, std::size_t size) {
  state_->out = static_cast<Bytef*>(buffer);
  state_->outLeft = buffer ? size : 0;
}

std::size_t TDeflater::OutputLeft() const { return state_->outLeft; }

bool TDeflater::Deflate(bool finish) {
  if (finished_) return true;
  State& s = *state_;
  // zlib reports a call that can make no progress as an error; such a call
  // has nothing to do here.
  if (s.outLeft == 0 || (!finish && s.inLeft == 0)) return false;
  z_stream& strm = s.strm;
  const uInt inChunk = static_cast<uInt>(std::min<std::size_t>(s.inLeft, UINT_MAX));
  const uInt outChunk = static_cast<uInt>(std::min<std::size_t>(s.outLeft, UINT_MAX));
  strm.next_in = const_cast<Bytef*>(s.in);
  strm.avail_in = inChunk;
  strm.next_out = s.out;
  strm.avail_out = outChunk;
  // Finishing only once the last input chunk is in zlib's hands.
  const bool last = finish && s.inLeft == inChunk;
  const int rc = deflate(&strm, last ? Z_FINISH : Z_NO_FLUSH);
  const std::size_t used = inChunk - strm.avail_in;
  const std::size_t made = outChunk - strm.avail_out;
  s.in += used;
  s.inLeft -= used;
  s.out += made;
  s.outLeft -= made;
  if (rc < 0) RaiseDeflate("Compression failed", rc, strm);
  if (rc == Z_STREAM_END) finished_ = true;
  return finished_;
}

Int64 TDeflater::TotalIn() const { return static_cast<Int64>(state_->strm.total_in); }

Int64 TDeflater::TotalOut() const { return static_cast<Int64>(state_->strm.total_out); }
