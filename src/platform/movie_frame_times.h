// The showing time of each picture a movie's video decoder gives (internal to platform/).
//
// Most containers time every packet themselves. In an MPEG program or transport stream the
// demuxer's parser cuts the pictures out of the file's packets, and only a picture that starts
// in a packet with a timestamp has one of the file's own: where small pictures share a packet
// by the dozen, libavformat times the rest from the ones before them. After a seek the first
// piece the parser gives is often the end of a picture begun before the landing point, and it
// takes the timestamp of the first picture that starts after it; every picture up to the next
// timestamp is then timed from the wrong one (half a frame to several frames off).
//
// Such a stream is timed from the file's own timestamps alone: a picture that has one takes it,
// each one after it comes a frame time later, in showing order (which is how the decoder gives
// them), and after a seek the pictures before the first timestamp of the file's own have no
// time. Times are microseconds from the start of the video stream.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/movie_ffmpeg.h"

class MovieInternal_FrameTimes {
 public:
  explicit MovieInternal_FrameTimes(const Movie_Ffmpeg& ff) : ff_(ff) {}

  // The stream `stream` (kept, not owned) starts at `startPts` of its time base and shows
  // `rate` frames a second; decoding starts at the file's start.
  void Open(const AVStream* stream, int64_t startPts, AVRational rate);
  // Decoding starts again after a seek; `fromStart`: at the file's start, where the first
  // picture is at 0 unless it has a time of its own.
  void Restart(bool fromStart);
  // Every video packet read from the demuxer passes here before it is decoded or kept: in a
  // stream the parser cuts, a timestamp that is not the file's own, or that the first packet
  // after a seek holds, is taken off it.
  void Screen(AVPacket& packet);
  // The time of `frame`, the next picture the decoder gave, or none while it cannot be known
  // yet (such a picture is decoded for those after it, never shown).
  std::optional<int64_t> Time(const AVFrame& frame);
  // The time of the last picture timed since the last restart; -1 for none.
  int64_t lastUs() const { return lastUs_; }

 private:
  static constexpr AVRational kMicros = {1, 1000000};

  const Movie_Ffmpeg& ff_;
  const AVStream* stream_ = nullptr;
  int64_t startPts_ = 0;
  AVRational rate_{30, 1};
  int64_t frameUs_ = 1;
  bool cut_ = false;          // the parser cuts the pictures out of the file's packets
  bool firstPacket_ = false;  // the next packet is the first since a seek
  // The last picture with a time of the file's own (or the start), and the pictures since.
  std::optional<int64_t> anchorUs_;
  int64_t sinceAnchor_ = 0;
  int64_t lastUs_ = -1;
  // Where a picture without a time of its own goes (a frame after the last one): none after
  // a seek until a picture has one.
  std::optional<int64_t> nextUs_;
};
