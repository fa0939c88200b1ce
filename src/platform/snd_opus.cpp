// Ogg Opus through opusfile, reading the file image from memory. Opus always decodes at
// 48,000 Hz.
#include <opusfile.h>

#include <algorithm>
#include <vector>

#include "platform/snd_source.h"

namespace {

class OpusSource final : public Snd_Source {
 public:
  explicit OpusSource(std::shared_ptr<const Snd_Data> data) : data_(std::move(data)) {}
  ~OpusSource() override {
    if (file_) op_free(file_);
  }
  OpusSource(const OpusSource&) = delete;
  OpusSource& operator=(const OpusSource&) = delete;

  bool Open(int& rate, int& channels, int64_t& length) {
    int error = 0;
    file_ = op_open_memory(data_->fileImage.data(), data_->fileImage.size(), &error);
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

  int Read(float* out, int frames) override {
    return Snd_ReadChunks(frames, OP_HOLE, [&](int done) {
      // Read as stereo whatever a link holds (opusfile downmixes wider links and doubles
      // mono ones), so a call never returns more frames than asked for.
      float* target = out + static_cast<size_t>(done) * 2;
      if (channels_ == 1) {
        scratch_.resize(static_cast<size_t>(frames - done) * 2);
        target = scratch_.data();
      }
      const int n = op_read_float_stereo(file_, target, (frames - done) * 2);
      if (n > 0 && channels_ == 1) {
        for (int f = 0; f < n; ++f) out[done + f] = scratch_[static_cast<size_t>(f) * 2];
      }
      return static_cast<long>(n);
    });
  }

  bool Seek(int64_t frame) override { return op_pcm_seek(file_, std::max<int64_t>(frame, 0)) == 0; }

 private:
  std::shared_ptr<const Snd_Data> data_;
  OggOpusFile* file_ = nullptr;
  int channels_ = 1;
  std::vector<float> scratch_;
};

}  // namespace

std::unique_ptr<Snd_Source> Snd_OpenOpus(const std::shared_ptr<const Snd_Data>& data, int& rate,
                                         int& channels, int64_t& length) {
  auto source = std::make_unique<OpusSource>(data);
  if (!source->Open(rate, channels, length)) return nullptr;
  return source;
}
