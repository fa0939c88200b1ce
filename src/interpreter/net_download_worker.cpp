// The download worker: one transfer, its body written to the destination's temporary file as
// it arrives (and kept in memory when a variable takes the text), and the file put in place
// whole. Runs on its own thread and touches nothing of the game.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "data/text_convert.h"
#include "interpreter/net_download_job.h"
#include "platform/file_guard.h"
#include "platform/file_safe.h"
#include "platform/file_write.h"

namespace {

// The body is gathered into writes of this size: few enough calls for a fast transfer, little
// enough memory for any. A body that ends before the first write makes its file only then.
constexpr size_t kWriteBytes = size_t{1} << 20;

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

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
    if (job_.wantText && length > 0 && !Grow(static_cast<size_t>(length))) return false;
    return Time_SleepCancellable(job_.readPauseMs, job_.cancel);
  }

  bool OnBlock(std::span<const uint8_t> block) override {
    if (received_ + static_cast<int64_t>(block.size()) > limit_) {
      // A body without a length past its cap; never cut silently.
      job_.failure = Game_DownloadFailure::Broken;
      return false;
    }
    received_ += static_cast<int64_t>(block.size());
    if (job_.wantText) {
      if (text_.size() + block.size() > text_.capacity() &&
          !Grow(std::max(text_.capacity() * 2, text_.size() + block.size()))) {
        return false;
      }
      text_.insert(text_.end(), block.begin(), block.end());
    }
    if (!job_.noFile) {
      if (pending_.size() + block.size() > kWriteBytes && !WritePending()) return false;
      if (pending_.capacity() < kWriteBytes) pending_.reserve(kWriteBytes);
      pending_.insert(pending_.end(), block.begin(), block.end());
    }
    // A 64-bit difference of the wrapping millisecond clock.
    const int64_t elapsed = static_cast<uint32_t>(Time_GetMs() - job_.startTimeMs);
    std::lock_guard<std::mutex> guard(job_.shared->lock);
    AddDownloadBlock(job_.shared->figures, static_cast<int64_t>(block.size()), elapsed);
    return !job_.cancel.IsCancelled();
  }

  int64_t received() const { return received_; }
  std::vector<uint8_t>& text() { return text_; }

  // Puts the whole body in place as the destination file; the failure to report, or None.
  Game_DownloadFailure PutInPlace() {
    if (!WritePending()) return job_.failure;
    // Checked again just before the rename: a link put on the way since the file was begun
    // leads nowhere.
    if (!DestinationIsSafe()) return CopyFailed();
    return writer_->Commit() ? Game_DownloadFailure::None : CopyFailed();
  }

  // Lets go of the memory and of a temporary file not put in place (which goes with it).
  void Release() {
    writer_.reset();
    std::vector<uint8_t>().swap(text_);
    std::vector<uint8_t>().swap(pending_);
  }

 private:
  bool Grow(size_t capacity) {
    try {
      text_.reserve(capacity);
      return true;
    } catch (const std::bad_alloc&) {
      job_.failure = Game_DownloadFailure::Broken;
      return false;
    }
  }

  bool DestinationIsSafe() const {
    return File_IsInsideFolder(FolderOf(job_.destination), job_.programFolder) &&
           !File_IsWriteProtected(job_.destination);
  }

  Game_DownloadFailure CopyFailed() {
    job_.failedPath = job_.destination;
    job_.failure = Game_DownloadFailure::Copy;
    return job_.failure;
  }

  // Writes what has gathered, making the temporary file first; false (with the failure set)
  // when that cannot be done.
  bool WritePending() {
    if (!writer_) {
      if (!DestinationIsSafe()) {
        CopyFailed();
        return false;
      }
      writer_ = std::make_unique<File_AtomicWriter>();
      if (!writer_->Open(job_.destination)) {
        job_.failedPath = FolderOf(job_.destination);
        job_.failure = Game_DownloadFailure::Temporary;
        return false;
      }
    }
    if (!writer_->Write(pending_)) {
      CopyFailed();
      return false;
    }
    pending_.clear();
    return true;
  }

  Game_DownloadJob& job_;
  int64_t limit_ = kDownloadUnknownLength;
  int64_t received_ = 0;
  std::vector<uint8_t> text_;                  // the whole body, when a variable takes it
  std::vector<uint8_t> pending_;               // bytes not yet written to the file
  std::unique_ptr<File_AtomicWriter> writer_;  // from the first write on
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
  job.failure = FailureOf(result, static_cast<size_t>(sink.received()), job.failure);
  if (job.failure == Game_DownloadFailure::None &&
      !Time_SleepCancellable(job.closingPauseMs, job.cancel)) {
    job.failure = Game_DownloadFailure::Silent;
  }
  if (job.failure == Game_DownloadFailure::None && job.wantText) {
    // The text ends at its first zero byte.
    std::vector<uint8_t>& body = sink.text();
    const auto end = std::find(body.begin(), body.end(), uint8_t{0});
    std::string text(body.begin(), end);
    std::vector<uint8_t>().swap(body);
    job.resultText = job.convertText ? CodePageToUtf8(text, job.codePage) : std::move(text);
  }
  if (job.failure == Game_DownloadFailure::None && !job.noFile) {
    job.failure = job.cancel.IsCancelled() ? Game_DownloadFailure::Silent : sink.PutInPlace();
  }
  // Before the game thread may look: a temporary file left behind is gone by then.
  sink.Release();
  Finish(job, job.failure == Game_DownloadFailure::None);
}
