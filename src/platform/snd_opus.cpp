// Ogg Opus through opusfile, reading the file image from memory. Opus always decodes at
// 48,000 Hz.
#include <opusfile.h>

#include <algorithm>
#include <vector>

#include "platform/snd_source.h"

namespace {

// The read callback opusfile calls: copies up to `count` bytes from the image cursor and returns
// how many it copied, 0 at the image's end or for a count of 0 or less.
int OpusRead(void* stream, unsigned char* out, int count) {
  if (count <= 0) return 0;
  return static_cast<int>(
      static_cast<Snd_ImageCursor*>(stream)->Read(out, static_cast<size_t>(count)));
}

// opusfile takes 0 for a seek that succeeded and -1 for one that fails, here a target before the
// image's start or past its end.
int OpusSeek(void* stream, opus_int64 offset, int whence) {
  return static_cast<Snd_ImageCursor*>(stream)->Seek(offset, whence) ? 0 : -1;
}

opus_int64 OpusTell(void* stream) {
  return static_cast<Snd_ImageCursor*>(stream)->position;
}

// Owns `data_`, so the file image that `reader_` spans stays alive as long as opusfile may read
// it.
class OpusSource final : public Snd_Source {
 public:
  explicit OpusSource(std::shared_ptr<const Snd_Data> data) : data_(std::move(data)) {
    reader_.bytes = data_->fileImage;
  }
  ~OpusSource() override {
    if (file_) op_free(file_);
  }
  OpusSource(const OpusSource&) = delete;
  OpusSource& operator=(const OpusSource&) = delete;

  // On failure `file_` may already be open; the destructor frees it. The rate is always 48,000,
  // and the length is 0 when opusfile reports no total.
  bool Open(int& rate, int& channels, int64_t& length) {
    int error = 0;
    const OpusFileCallbacks callbacks{&OpusRead, &OpusSeek, &OpusTell, nullptr};
    file_ = op_open_callbacks(&reader_, &callbacks, nullptr, 0, &error);
    if (!file_) return false;
    const int native = op_channel_count(file_, -1);
    if (native <= 0) return false;
    channels_ = std::min(native, 2);
    channels = channels_;
    rate = 48000;
    const ogg_int64_t total = op_pcm_total(file_, -1);
    length = total > 0 ? total : 0;
    return true;
  }

  // `done` is the number of frames already in `out`; each call decodes at most the frames still
  // asked for and returns how many it gave.
  int Read(float* out, int frames) override {
    return Snd_ReadChunks(frames, OP_HOLE, [&](int done) {
      // Read as stereo whatever a link holds (opusfile downmixes wider links and doubles
      // mono ones), so a call never returns more frames than asked for.
      float* target = out + static_cast<size_t>(done) * 2;
      // A mono link is decoded as stereo into `scratch_` and only its left samples are kept:
      // asking for 100 frames fills 200 floats and copies back one float per frame.
      if (channels_ == 1) {
        scratch_.resize(static_cast<size_t>(frames - done) * 2);
        target = scratch_.data();
      }
      // The count is in floats, two per frame; the result is in frames.
      const int n = op_read_float_stereo(file_, target, (frames - done) * 2);
      if (n > 0 && channels_ == 1) {
        for (int f = 0; f < n; ++f) out[done + f] = scratch_[static_cast<size_t>(f) * 2];
      }
      return static_cast<long>(n);
    });
  }

  // Negative frames seek to the start; false when opusfile reports an error.
  bool Seek(int64_t frame) override { return op_pcm_seek(file_, std::max<int64_t>(frame, 0)) == 0; }

 private:
  std::shared_ptr<const Snd_Data> data_;
  Snd_ImageCursor reader_;
  OggOpusFile* file_ = nullptr;
  // 1 or 2: the channels `out` receives.
  int channels_ = 1;
  std::vector<float> scratch_;
};

}  // namespace

// Null when opusfile rejects the image; the outputs are set only on success.
std::unique_ptr<Snd_Source> Snd_OpenOpus(const std::shared_ptr<const Snd_Data>& data, int& rate,
                                         int& channels, int64_t& length) {
  auto source = std::make_unique<OpusSource>(data);
  if (!source->Open(rate, channels, length)) return nullptr;
  return source;
}
