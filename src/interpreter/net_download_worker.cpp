// The download worker: one transfer into a growing buffer, the received text, and the
// file put in place whole. Runs on its own thread and touches nothing of the game.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "data/text_convert.h"
#include "interpreter/net_download_job.h"
#include "platform/file_guard.h"
#include "platform/file_safe.h"
#include "platform/file_write.h"

namespace {

// Receives the body for the job, renewing the shared figures block by block.
class BodySink final : public Net_Sink {
 public:
  explicit BodySink(Game_DownloadJob& job) : job_(job) {}

  bool OnResponse(int64_t length) override {
    if (length > kDownloadMaxAnnouncedBytes) {
      job_.failure = Game_DownloadFailure::Broken;
      return false;
    }
    limit_ = length >= 0 ? length : kDownloadUnknownLength;
    {
      std::lock_guard<std::mutex> guard(job_.shared->lock);
      Game_DownloadFigures& f = job_.shared->figures;
      f.receivedBytes = 0;
      f.totalBytes = length >= 0 ? static_cast<int32_t>(length) : kDownloadUnknownLength;
      f.status = 0;
      job_.shared->httpStatus = 200;
    }
    if (length > 0 && !Grow(static_cast<size_t>(length))) return false;
    return Time_SleepCancellable(job_.readPauseMs, job_.cancel);
  }

  bool OnBlock(std::span<const uint8_t> block) override {
    if (static_cast<int64_t>(body_.size() + block.size()) > limit_) {
      // A body without a length past its cap; never cut silently.
      job_.failure = Game_DownloadFailure::Broken;
      return false;
    }
    if (body_.size() + block.size() > body_.capacity() &&
        !Grow(std::max(body_.capacity() * 2, body_.size() + block.size()))) {
      return false;
    }
    body_.insert(body_.end(), block.begin(), block.end());
    // A 64-bit difference of the wrapping millisecond clock.
    const int64_t elapsed = static_cast<uint32_t>(Time_GetMs() - job_.startTimeMs);
    std::lock_guard<std::mutex> guard(job_.shared->lock);
    AddDownloadBlock(job_.shared->figures, static_cast<int64_t>(block.size()), elapsed);
    return !job_.cancel.IsCancelled();
  }

  std::vector<uint8_t>& body() { return body_; }

 private:
  bool Grow(size_t capacity) {
    try {
      body_.reserve(capacity);
      return true;
    } catch (const std::bad_alloc&) {
      job_.failure = Game_DownloadFailure::Broken;
      return false;
    }
  }

  Game_DownloadJob& job_;
  std::vector<uint8_t> body_;
  int64_t limit_ = kDownloadUnknownLength;
};

// The failure a transfer's outcome means; `fromSink` is what the sink found, if anything.
Game_DownloadFailure FailureOf(const Net_Result& result, size_t received,
                               Game_DownloadFailure fromSink) {
  switch (result.outcome) {
    case Net_Outcome::Ok:
      return Game_DownloadFailure::None;
    case Net_Outcome::NoClient:
      return Game_DownloadFailure::NoClient;
    case Net_Outcome::NoLibrary:
      // Without libcurl the first download reports it, as one that cannot set up its client
      // does; later ones fail quietly, and the game goes on.
      return result.firstMiss ? Game_DownloadFailure::NoClient : Game_DownloadFailure::Silent;
    case Net_Outcome::ReadBroken:
      return Game_DownloadFailure::Broken;
    case Net_Outcome::TimedOut:
      // A stall after data is a broken read; a server that never sent any is like one
      // that could not be reached.
      return received > 0 ? Game_DownloadFailure::Broken : Game_DownloadFailure::Silent;
    case Net_Outcome::Stopped:
      return fromSink != Game_DownloadFailure::None ? fromSink : Game_DownloadFailure::Silent;
    default:
      return Game_DownloadFailure::Silent;
  }
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Puts the body in place as the destination file; the failure to report, or None.
Game_DownloadFailure WriteDestination(Game_DownloadJob& job, const std::vector<uint8_t>& body) {
  const std::string folder = FolderOf(job.destination);
  // Checked again just before the rename: a link put on the way since Start leads nowhere.
  if (!File_IsInsideFolder(folder, job.programFolder) || File_IsWriteProtected(job.destination)) {
    job.failedPath = job.destination;
    return Game_DownloadFailure::Copy;
  }
  File_WriteFailure step = File_WriteFailure::None;
  if (File_WriteAtomic(job.destination, body, &step)) return Game_DownloadFailure::None;
  if (step == File_WriteFailure::Temporary) {
    job.failedPath = folder;
    return Game_DownloadFailure::Temporary;
  }
  job.failedPath = job.destination;
  return Game_DownloadFailure::Copy;
}

void Finish(Game_DownloadJob& job, bool done) {
  {
    std::lock_guard<std::mutex> guard(job.shared->lock);
    job.shared->figures.status = done ? 1 : -1;
  }
  {
    std::lock_guard<std::mutex> guard(job.endLock);
    job.finished.store(true, std::memory_order_release);
  }
  job.ended.notify_all();
}

}  // namespace

void RunDownloadJob(Game_DownloadJob& job) {
  BodySink sink(job);
  const Net_Result result = Net_Perform(job.request, sink, job.cancel);
  {
    std::lock_guard<std::mutex> guard(job.shared->lock);
    job.shared->httpStatus = result.status;
  }
  std::vector<uint8_t>& body = sink.body();
  job.failure = FailureOf(result, body.size(), job.failure);
  if (job.failure == Game_DownloadFailure::None &&
      !Time_SleepCancellable(job.closingPauseMs, job.cancel)) {
    job.failure = Game_DownloadFailure::Silent;
  }
  if (job.failure == Game_DownloadFailure::None && job.wantText) {
    // The text ends at its first zero byte.
    const auto end = std::find(body.begin(), body.end(), uint8_t{0});
    std::string text(body.begin(), end);
    job.resultText = job.convertText ? CodePageToUtf8(text, job.codePage) : std::move(text);
  }
  if (job.failure == Game_DownloadFailure::None && !job.noFile) {
    job.failure =
        job.cancel.IsCancelled() ? Game_DownloadFailure::Silent : WriteDestination(job, body);
  }
  std::vector<uint8_t>().swap(body);
  Finish(job, job.failure == Game_DownloadFailure::None);
}
