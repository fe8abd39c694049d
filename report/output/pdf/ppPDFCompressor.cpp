/*
 * Deflates page contents on one worker thread and hands the results back to the caller. Submit
 * queues a job, Run takes jobs off in order and deflates them outside the lock, and Take blocks
 * until its job is marked done. One mutex covers the queue, the stop flag and the job results; one
 * condition variable wakes the worker, the other wakes callers waiting in Take.
 */
#include "report/output/pdf/ppPDFCompressor.h"

#include "platform/io/Streams.h"
#include "report/output/files/ppZLib.h"

std::unique_ptr<TMemoryStream> ppDeflateContent(TMemoryStream& aContent, TppCompressionLevel aLevel) {
  auto deflated = std::make_unique<TMemoryStream>();
  TppCompressionStream zstream(aLevel, *deflated);
  zstream.WriteBuffer(aContent.GetMemory(), aContent.GetSize());
  zstream.Finish();
  return deflated;
}

// Locks the compressor's mutex, so it may be called only while the compressor exists.
bool TppPDFCompressionJob::Done() const {
  std::lock_guard<std::mutex> guard(owner_->lock_);
  return done_;
}

TppPDFCompressor::TppPDFCompressor() : worker_([this] { Run(); }) {}

TppPDFCompressor::~TppPDFCompressor() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    stopping_ = true;
    queue_.clear();
  }
  queued_.notify_all();
  // A content already being deflated is finished before the join returns.
  worker_.join();
}

std::shared_ptr<TppPDFCompressionJob> TppPDFCompressor::Submit(std::unique_ptr<TMemoryStream> aContent,
                                                                 TppCompressionLevel aLevel) {
  auto job = std::make_shared<TppPDFCompressionJob>();
  job->content_ = std::move(aContent);
  job->level_ = aLevel;
  job->owner_ = this;
  {
    std::lock_guard<std::mutex> guard(lock_);
    queue_.push_back(job);
  }
  queued_.notify_one();
  return job;
}

// The result can be taken once: a second call gets a null stream, while a failed job raises its
// error each time.
std::unique_ptr<TMemoryStream> TppPDFCompressor::Take(TppPDFCompressionJob& aJob) {
  std::unique_lock<std::mutex> guard(lock_);
  finished_.wait(guard, [&aJob] { return aJob.done_; });
  if (aJob.error_) std::rethrow_exception(aJob.error_);
  return std::move(aJob.deflated_);
}

void TppPDFCompressor::Run() {
  for (;;) {
    std::shared_ptr<TppPDFCompressionJob> job;
    {
      std::unique_lock<std::mutex> guard(lock_);
      queued_.wait(guard, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    std::unique_ptr<TMemoryStream> deflated;
    std::exception_ptr error;
    try {
      deflated = ppDeflateContent(*job->content_, job->level_);
    } catch (...) {
      error = std::current_exception();
    }
    // Frees the input before the result is published, so a finished job does not hold both copies.
    job->content_.reset();
    {
      std::lock_guard<std::mutex> guard(lock_);
      job->deflated_ = std::move(deflated);
      job->error_ = error;
      job->done_ = true;
    }
    finished_.notify_all();
  }
}
