// Decoders of the sound family (internal): a source reads frames of float samples from a
// sound's data, seeks to a frame and knows its length. Sources read, seek and measure only;
// loops and resampling are the mixer's (snd_mixer.cpp).
//
// Sound data is shared between a sound and its duplicates: decoded PCM, or the file image
// that each playing copy decodes on its own.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

struct Snd_Rendition;

enum class Snd_Format : uint8_t { Pcm, Vorbis, Opus, Sndfile };

// The data behind one or more sound handles. Immutable once made, but for the renditions of
// Pcm data at other rates (snd_rendition.h): set up on demand, the latest few kept with the
// data, so that an effect played again and again through fresh duplicates is resampled once.
struct Snd_Data {
  Snd_Format format = Snd_Format::Pcm;
  int rate = 0;                    // samples per second, 1..kSndMaxRate
  int channels = 0;                // 1 or 2 (wider sources keep their first two channels)
  int64_t length = 0;              // frames
  std::vector<int16_t> pcm;        // Pcm: interleaved frames
  std::vector<uint8_t> fileImage;  // the others: the whole file, decoded while playing

  mutable std::mutex renditionLock;
  mutable std::vector<std::shared_ptr<Snd_Rendition>> renditions;  // latest used first
};

inline constexpr int kSndMaxRate = 384000;
// The longest length a header may claim (about 265 days at 48,000 Hz), so that positions in
// milliseconds never overflow.
inline constexpr int64_t kSndMaxLength = int64_t{1} << 40;
// The longest sound decoded at load: ten minutes at 48,000 Hz. Longer effects are cut; a
// file image that claims more never makes a larger buffer than its decoded samples.
inline constexpr int64_t kSndMaxDecodedFrames = int64_t{48000} * 600;

class Snd_Source {
 public:
  virtual ~Snd_Source() = default;
  // Reads up to `frames` frames, interleaved with `channels` of the data, into `out`.
  // Returns the frames read; 0 only at the end of the sound (or on a decoding error).
  virtual int Read(float* out, int frames) = 0;
  // Moves to `frame` (clamped to the sound); false when the decoder cannot.
  virtual bool Seek(int64_t frame) = 0;
};

// The read loop the Ogg decoders share: `chunk(done)` decodes the next piece into the frames
// from `done` on and returns its frame count, `hole` for a gap in the data (passed over, at
// most eight times a call), 0 or below at the end or on an error.
template <typename Chunk>
int Snd_ReadChunks(int frames, int hole, Chunk chunk) {
  int done = 0;
  int holes = 0;
  while (done < frames) {
    const long n = chunk(done);
    if (n == hole && ++holes < 8) continue;
    if (n <= 0) break;
    done += static_cast<int>(n);
  }
  return done;
}

// A read position in a file image, behind the decoders' I/O callbacks. Every byte read is
// counted for Snd_ImageBytesRead.
struct Snd_ImageCursor {
  std::span<const uint8_t> bytes;
  int64_t position = 0;

  // Copies up to `count` bytes from the position on into `out`; returns the bytes copied.
  size_t Read(void* out, size_t count);
  // Moves to `offset` from the start, the position or the end (SEEK_SET, SEEK_CUR, SEEK_END);
  // false, without moving, for a place outside the image.
  bool Seek(int64_t offset, int whence);
};

// The end of the Ogg pages of a file image that begins with one: the offset right after the
// last page whose header, segment table and body lie inside the image and whose checksum
// holds. Bytes after it are no part of any stream, and a decoder that searches them for a
// last page takes time that grows with the square of their size. The search runs back from
// the end, checksumming at most about the image's size in candidate pages; 0 when no page is
// found within that.
size_t Snd_OggEnd(std::span<const uint8_t> bytes);

// A fresh source over the data, at frame 0; null when its decoder refuses the data.
std::unique_ptr<Snd_Source> Snd_OpenSource(const std::shared_ptr<const Snd_Data>& data);

// Data from a file image: sniffed (Ogg with an "OpusHead" packet is Opus, other Ogg is
// Vorbis, anything else goes to libsndfile), then decoded whole to PCM (`stream` false) or
// kept with its length measured (`stream` true). Null when no decoder accepts it. With
// `first`, a source at frame 0 over the result is handed back too (saves opening it again).
std::shared_ptr<const Snd_Data> Snd_MakeData(std::span<const uint8_t> bytes, bool stream,
                                             std::unique_ptr<Snd_Source>* first = nullptr);

// The decoders; each returns null when it refuses the file image.
std::unique_ptr<Snd_Source> Snd_OpenVorbis(const std::shared_ptr<const Snd_Data>& data, int& rate,
                                           int& channels, int64_t& length);
std::unique_ptr<Snd_Source> Snd_OpenOpus(const std::shared_ptr<const Snd_Data>& data, int& rate,
                                         int& channels, int64_t& length);
std::unique_ptr<Snd_Source> Snd_OpenSndfile(const std::shared_ptr<const Snd_Data>& data, int& rate,
                                            int& channels, int64_t& length);

// Copies `frames` frames of `srcChannels` interleaved floats into `dst` with `dstChannels`
// (1 or 2): a mono source fills both, a wider one gives its first two.
void Snd_CopyChannels(const float* src, int srcChannels, float* dst, int dstChannels, int frames);
