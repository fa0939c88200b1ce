// The frame queue between the decoder thread and the game thread: which frame is due, the
// copy of its pixels out, and the buffers handed back for the frames to come.
#include <algorithm>
#include <mutex>
#include <utility>

#include "platform/movie_decoder.h"

bool Movie_Decoder::VideoRoom() const {
  if (atEnd_ || queue_.size() >= kQueueFrames) return false;
  const auto ahead =
      std::count_if(queue_.begin(), queue_.end(), [](const Frame& f) { return !f.pixels.empty(); });
  return static_cast<size_t>(ahead) < aheadLimit_;
}

bool Movie_Decoder::CopyFrameDue(int64_t timeUs, uint32_t* out) {
  std::unique_lock<std::mutex> lock(mutex_);
  bool copied = false;
  for (;;) {
    bool dropped = false;
    while (queue_.size() >= 2 && queue_[1].timeUs <= timeUs) {
      Spare(std::move(queue_.front().pixels));
      queue_.pop_front();
      dropped = true;
    }
    if (dropped) changed_.notify_all();
    if (queue_.empty()) {
      if (atEnd_ || stop_) return copied;
      changed_.wait(lock);
      continue;
    }
    // The front is the frame due (or the earliest there is). It is copied out at once, and
    // its buffer goes back to the decoder, even where the next frame, not decoded yet, may
    // turn out to be due as well: a movie of huge pictures then holds one fewer.
    Frame& front = queue_.front();
    if (front.serial != shownSerial_) {
      CopyOut(front, out);
      shownSerial_ = front.serial;
      Spare(std::move(front.pixels));
      changed_.notify_all();  // room for one more ahead
      copied = true;
    }
    if (front.timeUs > timeUs || queue_.size() >= 2 || atEnd_ || stop_) return copied;
    // The next frame may be due as well: wait until the decoder has it or has ended.
    changed_.wait(lock);
  }
}

void Movie_Decoder::CopyOut(const Frame& frame, uint32_t* out) const {
  const auto width = static_cast<size_t>(width_);
  for (size_t y = 0; y < static_cast<size_t>(height_); ++y) {
    const uint32_t* row = frame.pixels.data() + y * static_cast<size_t>(stride_);
    uint32_t* to = out + y * width;
    if (frame.padded) {
      for (size_t x = 0; x < width; ++x) to[x] = row[x] | 0xFF000000u;
    } else {
      std::copy_n(row, width, to);
    }
  }
}

void Movie_Decoder::Spare(Movie_FramePixels&& pixels) {
  if (!pixels.empty()) spare_.push_back(std::move(pixels));
}
