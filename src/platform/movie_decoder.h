// The decoding side of the movie family (internal): one movie file opened with FFmpeg's
// libraries, read through the file layer, its video decoded ahead on a thread of its own
// into a short queue of frames (32-bit ARGB of the video's size, in the scaler's padded
// layout) and its sound converted to float stereo for the mixer.
//
// Times are microseconds from the start of the video stream. The game thread asks for the
// frame due at a time; the decoder thread only ever decodes forward from the last seek.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

struct AVFrame;

inline constexpr int kMovieAudioRate = 48000;

// The layout the scaler writes a picture in. Its vector code stores whole blocks of up to 16
// pixels, past a row's end where the width is not a multiple of them, and loads and stores
// aligned blocks: a row of the buffer is the width rounded up to kMovieRowPixels, the buffer
// starts on a kMovieRowAlign boundary, and kMovieRowPixels pixels more follow its last row
// (as FFmpeg pads its own frames).
inline constexpr int kMovieRowPixels = 16;
inline constexpr std::size_t kMovieRowAlign = 64;

template <typename T>
struct Movie_RowAllocator {
  using value_type = T;
  Movie_RowAllocator() = default;
  template <typename U>
  explicit Movie_RowAllocator(const Movie_RowAllocator<U>&) {}
  // Pixels are left uninitialised: the scaler writes each before it is read, and clearing
  // a huge picture first costs as much as converting it.
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  T* allocate(std::size_t n) {
    return static_cast<T*>(::operator new (n * sizeof(T), std::align_val_t{kMovieRowAlign}));
  }
  void deallocate(T* p, std::size_t) { ::operator delete (p, std::align_val_t{kMovieRowAlign}); }
  friend bool operator==(const Movie_RowAllocator&, const Movie_RowAllocator&) { return true; }
};
using Movie_FramePixels = std::vector<uint32_t, Movie_RowAllocator<uint32_t>>;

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
  // The length, to the end of the last frame: the container's where it states one; else read
  // from the timestamps at the file's end, moved on by any frame decoded past it, and where
  // the last frame ends once decoding from the file's start has reached it. Read from any
  // thread.
  int64_t durationUs() const { return durationUs_.load(); }
  // True once the length can change no more: the container stated it, or decoding from the
  // start reached the last frame.
  bool lengthKnown() const { return lengthKnown_.load(); }
  int64_t frameTimeUs() const { return frameTimeUs_; }
  // The container's count of frames where it has one, else the length x the frame rate.
  int64_t totalFrames() const;
  bool hasAudio() const { return audioStream_ >= 0; }
  // How many times the converter of the pictures to ARGB was built (a test seam: once per
  // stream, unless the frames change size, pixel format or colour tags).
  int scalerBuilds() const;
  // How many buffers were made for the pictures decoded ahead (a test seam: they are reused,
  // never more than the frames the queue may hold ahead of the one shown).
  int pictureBuffers() const { return pictureBuffers_; }

  // Copies the frame due at `timeUs` (the last one whose time is at or before it) into
  // `out` (width x height pixels) when it is not the one copied last; true when `out`
  // changed. Waits for the decoder thread while it has not decoded that far.
  bool CopyFrameDue(int64_t timeUs, uint32_t* out);
  // Starts decoding again from a keyframe at or before `timeUs`; the first frame queued is
  // the one due at `timeUs`, none before it.
  void Seek(int64_t timeUs);
  // Up to `frames` stereo frames of sound (interleaved floats at kMovieAudioRate) in the
  // order they were decoded; the count given.
  int ReadAudio(float* out, int frames);
  // Drops up to `frames` stereo frames of sound; the count dropped.
  int SkipAudio(int frames);
  // The movie time of the next frame of sound ReadAudio gives (negative for sound before the
  // first picture), or none while none is buffered.
  std::optional<int64_t> AudioTimeUs();
  // Asks the decoder thread to keep at least `frames` stereo frames of sound buffered (at
  // most a second), reading the video's packets ahead without decoding them while the
  // pictures are not yet due. With `waitUs` above 0, waits up to that long until it has
  // them or can give no more. The frames buffered.
  int WantAudio(int frames, int64_t waitUs);

 private:
  // The queue: the frame shown and those decoded ahead of it, at most three, but always one
  // (which tells when the one shown stops being due).
  static constexpr size_t kQueueFrames = 4;

  Movie_Decoder() = default;
  struct Frame {
    int64_t timeUs = 0;
    uint64_t serial = 0;
    bool padded = false;       // the alpha byte is padding, made opaque when copied out
    Movie_FramePixels pixels;  // rows stride_ pixels apart; empty once shown
  };
  struct Libs;  // the FFmpeg objects

  // FFmpeg's libraries (opened by the first movie) and a place for the objects; null with
  // the reason in `error` when the libraries are missing.
  static std::unique_ptr<Libs> NewLibs(std::string& error);
  static std::unique_ptr<Movie_Decoder> OpenSource(std::unique_ptr<Libs> libs, std::string& error);
  // The pixels of a frame in the scaler's layout.
  size_t FramePixelCount() const {
    return static_cast<size_t>(stride_) * static_cast<size_t>(height_) + kMovieRowPixels;
  }
  // True while the thread should decode a frame more (under mutex_).
  bool VideoRoom() const;
  // Keeps a frame's buffer for the next one (under mutex_).
  void Spare(Movie_FramePixels&& pixels);
  // Copies a frame's pixels into `out` (width x height), a padded one's fourth byte as opaque
  // alpha.
  void CopyOut(const Frame& frame, uint32_t* out) const;
  void Run();
  // Seeks so that decoding starts at or before `targetUs` and no frame before it is queued;
  // false when a newer seek replaced it or the decoder is stopping.
  bool SeekVideo(Libs& libs, int64_t targetUs, uint64_t generation);
  // Seeks to the keyframe the demuxer finds at or before `fromUs` (from the file's start for
  // 0 and less) and starts decoding afresh there.
  void SeekFrom(Libs& libs, int64_t fromUs, uint64_t generation);
  // Decodes until a video frame is in the libraries' frame, its time set; false at the end.
  bool ReceiveVideo(Libs& libs, uint64_t generation);
  // Converts `frame` (then unreferenced) into the queue; false when no scaler can take it.
  bool QueueFrame(Libs& libs, AVFrame& frame, int64_t timeUs, uint64_t generation);
  // Decodes until one video frame was queued (or the end); false at the end of the file.
  bool DecodeOne(Libs& libs, uint64_t generation);
  // The next packet: a video packet read ahead for the sound first, then the file's. False
  // at the end of the file.
  bool NextPacket(Libs& libs, uint64_t generation);
  // Reads one packet for the sound: the sound's is decoded, a video packet is kept for
  // DecodeOne.
  void ReadForAudio(Libs& libs, uint64_t generation);
  void DecodeAudio(Libs& libs, uint64_t generation);
  // True while the thread should read on for the sound (under mutex_).
  bool AudioWanted() const;

  std::unique_ptr<Libs> libs_;
  int width_ = 0, height_ = 0;
  int stride_ = 0;  // pixels from one row of a frame to the next: the width rounded up
  size_t aheadLimit_ = 1;  // frames the queue may hold decoded and not shown yet
  int audioStream_ = -1;
  int64_t frameTimeUs_ = 0, frameCount_ = 0;
  int rateNum_ = 30, rateDen_ = 1;  // the average frame rate
  std::atomic<int64_t> durationUs_{0};
  std::atomic<bool> lengthKnown_{true};

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Frame> queue_;               // in time order; the front may be the frame shown
  std::vector<Movie_FramePixels> spare_;  // pixel buffers to reuse
  std::atomic<int> pictureBuffers_{0};
  uint64_t generation_ = 0;               // raised by each seek; older frames are dropped
  uint64_t nextSerial_ = 1;
  uint64_t shownSerial_ = 0;
  int64_t seekUs_ = -1;  // a seek the thread has yet to carry out
  bool atEnd_ = false;
  bool stop_ = false;
  std::deque<float> audio_;  // stereo samples
  // The movie time of audio_'s first frame, in frames at kMovieAudioRate (while it holds any).
  int64_t audioFront_ = 0;
  size_t audioWant_ = 0;    // stereo frames the sound asks to have buffered
  bool fileEnd_ = false;    // every packet was read
  bool stashFull_ = false;  // no more video packets may be read ahead
  std::thread thread_;
};
