#include "platform/movie_frame_times.h"

#include <algorithm>
#include <utility>

void MovieInternal_FrameTimes::Open(const AVStream* stream, int64_t startPts, AVRational rate) {
  stream_ = stream;
  startPts_ = startPts;
  rate_ = rate;
  frameUs_ = std::max<int64_t>(1, ff_.avRescale(1000000, rate.den, rate.num));
  Restart(true);
}

void MovieInternal_FrameTimes::Restart(bool fromStart) {
  firstPacket_ = !fromStart;
  // From the start the count begins a frame before 0, so that a first picture without a time
  // of its own is at 0.
  anchorUs_.reset();
  if (fromStart) anchorUs_ = 0;
  sinceAnchor_ = -1;
  lastUs_ = -1;
  nextUs_.reset();
  if (fromStart) nextUs_ = 0;
}

void MovieInternal_FrameTimes::Screen(AVPacket& packet) {
  if (!cut_) {
    // The parser is made with the first packet read after each seek; whether it cuts the
    // pictures or only reads their headers stays for the stream.
    const AVCodecParserContext* parser = ff_.avStreamGetParser(stream_);
    cut_ = parser != nullptr && (parser->flags & PARSER_FLAG_COMPLETE_FRAMES) == 0;
  }
  const bool first = std::exchange(firstPacket_, false);
  if (!cut_) return;
  // The parser gives a piece the position of the file's packet whose timestamp it took and
  // -1 where it took none, and libavformat fills the times of the latter in. The first piece
  // after a seek may be the end of a picture with the timestamp of the one after it.
  if (first || packet.pos < 0) packet.pts = packet.dts = AV_NOPTS_VALUE;
}

std::optional<int64_t> MovieInternal_FrameTimes::Time(const AVFrame& frame) {
  if (!cut_) {
    // The container's time, or a frame after the last one's where it gives none. In an AVI
    // with B-frames the last picture, which comes only as the decoder drains, has neither a
    // showing nor a decoding time: after a seek onto the keyframe it is decoded from, no
    // picture before it tells where it goes.
    const int64_t pts = frame.best_effort_timestamp;
    if (pts != AV_NOPTS_VALUE) {
      lastUs_ = ff_.avRescaleQ(pts - startPts_, stream_->time_base, kMicros);
    } else if (nextUs_) {
      lastUs_ = *nextUs_;
    } else {
      return std::nullopt;
    }
    nextUs_ = lastUs_ + frameUs_;
    return lastUs_;
  }
  if (frame.pts != AV_NOPTS_VALUE) {
    anchorUs_ = ff_.avRescaleQ(frame.pts - startPts_, stream_->time_base, kMicros);
    sinceAnchor_ = 0;
  } else if (anchorUs_) {
    ++sinceAnchor_;
  } else {
    return std::nullopt;
  }
  // Whole frames from the anchor, so that the frame time's rounding does not add up.
  lastUs_ = *anchorUs_ + ff_.avRescale(sinceAnchor_, int64_t{1000000} * rate_.den, rate_.num);
  return lastUs_;
}
