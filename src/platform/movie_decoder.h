// The decoding side of the movie family (internal): one movie file opened with FFmpeg's
// libraries, read through the file layer, its video decoded ahead on a thread of its own
// into a short queue of frames (32-bit ARGB of the video's size) and its sound converted to
// float stereo for the mixer.
//
// Times are microseconds from the start of the video stream. The game thread asks for the
// frame due at a time; the decoder thread only ever decodes forward from the last seek.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

inline constexpr int kMovieAudioRate = 48000;

class Movie_Decoder {
 public:
  // Opens, probes the container (whatever the extension says), opens the decoders and
  // decodes the first frame; null with the reason in `error` when any of that fails.
  static std::unique_ptr<Movie_Decoder> Open(std::string_view path, std::string& error);
  // The same over bytes in memory (the fuzz target's way in).
  static std::unique_ptr<Movie_Decoder> OpenBytes(std::vector<uint8_t> bytes, std::string& error);
  ~Movie_Decoder();
  Movie_Decoder(const Movie_Decoder&) = delete;
  Movie_Decoder& operator=(const Movie_Decoder&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  int64_t durationUs() const { return durationUs_; }
  int64_t frameTimeUs() const { return frameTimeUs_; }
  int64_t totalFrames() const { return totalFrames_; }
  bool hasAudio() const { return audioStream_ >= 0; }

  // Copies the frame due at `timeUs` (the last one whose time is at or before it) into
  // `out` (width x height pixels) when it is not the one copied last; true when `out`
  // changed. Waits for the decoder thread while it has not decoded that far.
  bool CopyFrameDue(int64_t timeUs, uint32_t* out);
  // Starts decoding again from `timeUs`: the keyframe at or before it, then forward.
  void Seek(int64_t timeUs);
  // Up to `frames` stereo frames of sound (interleaved floats at kMovieAudioRate) in the
  // order they were decoded; the count given.
  int ReadAudio(float* out, int frames);

 private:
  Movie_Decoder() = default;
  struct Frame {
    int64_t timeUs = 0;
    uint64_t serial = 0;
    std::vector<uint32_t> pixels;
  };
  struct Libs;  // the FFmpeg objects

  static std::unique_ptr<Movie_Decoder> OpenSource(std::unique_ptr<Libs> libs, std::string& error);
  void Run();
  // Decodes until one video frame was queued (or the end); false at the end of the file.
  bool DecodeOne(Libs& libs, uint64_t generation);

  std::unique_ptr<Libs> libs_;
  int width_ = 0, height_ = 0;
  int audioStream_ = -1;
  int64_t durationUs_ = 0, frameTimeUs_ = 0, totalFrames_ = 0;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Frame> queue_;                   // in time order; the front may be the frame shown
  std::vector<std::vector<uint32_t>> spare_;  // pixel buffers to reuse
  uint64_t generation_ = 0;                   // raised by each seek; older frames are dropped
  uint64_t nextSerial_ = 1;
  uint64_t shownSerial_ = 0;
  int64_t seekUs_ = -1;  // a seek the thread has yet to carry out
  bool atEnd_ = false;
  bool stop_ = false;
  std::deque<float> audio_;  // stereo samples
  std::thread thread_;
};
