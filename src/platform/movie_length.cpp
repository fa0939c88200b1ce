#include "platform/movie_length.h"

#include <algorithm>

namespace {

// The file's end is read from its last 256 KB, then four times as much at each try up to
// 16 MB: a video stream whose last packet lies further back than that keeps libavformat's
// estimate, until the decoder finds its last frame.
constexpr int64_t kFirstTailBytes = int64_t{256} << 10;
constexpr int64_t kLastTailBytes = int64_t{16} << 20;
// How many pictures decoding may run ahead of showing, at most (H.264's bound).
constexpr int kMaxReorder = 16;
// Times and lengths beyond these are damage, not a movie.
constexpr int64_t kMaxTicks = int64_t{1} << 60;
constexpr int64_t kMaxFrameTicks = int64_t{1} << 31;

}  // namespace

std::optional<int64_t> MovieInternal_VideoEnd(const Movie_Ffmpeg& ff, AVFormatContext* format,
                                              int stream, int64_t fileSize, int64_t frameTicks) {
  // Decoding order runs up to `reorder` pictures ahead of showing order, so the last picture
  // shown comes that many after the last decoding time; where a packet has its showing time
  // (pts) too, that one counts.
  const int64_t reorder =
      std::clamp(format->streams[stream]->codecpar->video_delay, 0, kMaxReorder);
  const int64_t fallback = std::clamp<int64_t>(frameTicks, 1, kMaxFrameTicks);
  AVPacket* packet = ff.avPacketAlloc();
  if (packet == nullptr) return std::nullopt;
  std::optional<int64_t> end;
  const auto consider = [&](int64_t time, int64_t frames, int64_t duration) {
    if (time == AV_NOPTS_VALUE || time < -kMaxTicks || time > kMaxTicks) return;
    end = std::max(end.value_or(INT64_MIN), time + frames * duration);
  };
  for (int64_t window = kFirstTailBytes; !end; window *= 4) {
    const int64_t from = std::max<int64_t>(fileSize - window, 0);
    if (ff.avSeekFrame(format, -1, from, AVSEEK_FLAG_BYTE) < 0) break;
    while (ff.avReadFrame(format, packet) >= 0) {
      if (packet->stream_index == stream) {
        const int64_t duration = packet->duration > 0 && packet->duration <= kMaxFrameTicks
                                     ? packet->duration
                                     : fallback;
        consider(packet->pts, 1, duration);
        consider(packet->dts, reorder + 1, duration);
      }
      ff.avPacketUnref(packet);
    }
    if (from == 0 || window >= kLastTailBytes) break;
  }
  ff.avPacketFree(&packet);
  return end;
}
