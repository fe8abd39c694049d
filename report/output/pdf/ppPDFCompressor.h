#pragma once
// Page contents deflated beside the engine. The PDF writer hands each
// finished page's content to one worker thread, which deflates it (the same
// level, the same zlib calls as at once, so the same bytes) while the engine
// lays out the next page; the writer takes the results in page order and
// appends them to the file. The worker starts with the compressor and is
// joined when it goes, whatever state the jobs are in: no thread outlives
// the document.
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include "report/model/types/ppTypes.h"

class TMemoryStream;

// A page's content deflated at aLevel into a new stream, as the writer does
// it at once: the whole content in one write, then the stream's end.
std::unique_ptr<TMemoryStream> ppDeflateContent(TMemoryStream& aContent, TppCompressionLevel aLevel);

class TppPDFCompressor;

// One content handed to the worker.
class TppPDFCompressionJob {
 public:
  // True once the worker has finished with it (deflated or failed).
  bool Done() const;

 private:
  friend class TppPDFCompressor;
  std::unique_ptr<TMemoryStream> content_;
  TppCompressionLevel level_ = TppCompressionLevel::clDefault;
  std::unique_ptr<TMemoryStream> deflated_;
  std::exception_ptr error_;
  const TppPDFCompressor* owner_ = nullptr;
  bool done_ = false;
};

class TppPDFCompressor {
 public:
  // Starts the worker.
  TppPDFCompressor();
  // Stops and joins the worker; queued contents are dropped.
  ~TppPDFCompressor();
  TppPDFCompressor(const TppPDFCompressor&) = delete;
  TppPDFCompressor& operator=(const TppPDFCompressor&) = delete;

  // Queues aContent for deflating at aLevel.
  std::shared_ptr<TppPDFCompressionJob> Submit(std::unique_ptr<TMemoryStream> aContent, TppCompressionLevel aLevel);
  // Waits until the worker has finished aJob; answers the deflated content
  // (taken from the job), or raises what deflating it raised.
  std::unique_ptr<TMemoryStream> Take(TppPDFCompressionJob& aJob);

 private:
  friend class TppPDFCompressionJob;
  void Run();

  mutable std::mutex lock_;
  std::condition_variable queued_;
  std::condition_variable finished_;
  std::deque<std::shared_ptr<TppPDFCompressionJob>> queue_;
  bool stopping_ = false;
  // Last, so that it starts once everything above is in place.
  std::thread worker_;
};
