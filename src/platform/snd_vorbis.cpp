// Ogg Vorbis through vorbisfile, reading the file image from memory.
#include <vorbis/vorbisfile.h>

#include <algorithm>

#include "platform/snd_source.h"

namespace {

// vorbisfile reads whole items of `size` bytes; it asks for bytes (size 1).
size_t VorbisRead(void* out, size_t size, size_t count, void* source) {
  // A zero item size would divide by zero below; returning 0 reports that no items were read.
  if (size == 0) return 0;
  auto* cursor = static_cast<Snd_ImageCursor*>(source);
  // The bytes between the cursor and the image's end. Only whole items are asked for: with size 4
  // and 10 bytes left, at most 8 bytes are copied, and the byte count divided by 4 gives 2 items.
  const auto left =
      static_cast<size_t>(static_cast<int64_t>(cursor->bytes.size()) - cursor->position);
  return cursor->Read(out, std::min(count, left / size) * size) / size;
}

// vorbisfile expects 0 on success and -1 on failure; a refused place leaves the cursor where it
// was.
int VorbisSeek(void* source, ogg_int64_t offset, int whence) {
  return static_cast<Snd_ImageCursor*>(source)->Seek(offset, whence) ? 0 : -1;
}

long VorbisTell(void* source) {
  return static_cast<long>(static_cast<Snd_ImageCursor*>(source)->position);
}

// data_ keeps the Snd_Data alive, and with it the file image that reader_ spans, for as long as
// the decoder reads it.
class VorbisSource final : public Snd_Source {
 public:
  explicit VorbisSource(std::shared_ptr<const Snd_Data> data) : data_(std::move(data)) {
    // The cursor views fileImage without copying it; the span stays valid while data_ holds the
    // data.
    reader_.bytes = data_->fileImage;
  }
  // Also after a failed open: vorbisfile keeps header memory of some refused streams.
  ~VorbisSource() override { ov_clear(&file_); }
  // file_ reaches reader_ through the callbacks' source pointer, so a copy would read through
  // another object's cursor and clear the same decoder state twice.
  VorbisSource(const VorbisSource&) = delete;
  VorbisSource& operator=(const VorbisSource&) = delete;

  bool Open(int& rate, int& channels, int64_t& length) {
    // The close callback is null because the image belongs to the shared data and there is nothing
    // to close.
    const ov_callbacks callbacks{&VorbisRead, &VorbisSeek, nullptr, &VorbisTell};
    if (ov_open_callbacks(&reader_, &file_, nullptr, 0, callbacks) != 0) return false;
    const vorbis_info* info = ov_info(&file_, -1);
    if (!info || info->channels <= 0 || info->rate <= 0) return false;
    // Rates above kSndMaxRate become kSndMaxRate + 1: the int cast cannot overflow, and
    // Snd_MakeData still sees the rate as too high and refuses it.
    rate = static_cast<int>(std::min<long>(info->rate, kSndMaxRate + 1));
    // At most two channels are kept; Read copies only the first two channels of each link.
    channels_ = std::min(info->channels, 2);
    channels = channels_;
    const ogg_int64_t total = ov_pcm_total(&file_, -1);
    // A negative total, which is an error code, gives length 0.
    length = total > 0 ? total : 0;
    return true;
  }

  int Read(float* out, int frames) override {
    // OV_HOLE marks a gap in the data, which Snd_ReadChunks passes over up to its limit.
    return Snd_ReadChunks(frames, OV_HOLE, [&](int done) {
      float** pcm = nullptr;
      int link = 0;
      // Returns up to frames - done frames as one array per channel; link names the chained stream
      // those frames came from.
      const long n = ov_read_float(&file_, &pcm, frames - done, &link);
      if (n <= 0) return n;
      const vorbis_info* info = ov_info(&file_, link);
      // Each link may have its own channel count. With channels_ 2 and a mono link, both dst[2f]
      // and dst[2f+1] take pcm[0][f].
      const int linkChannels = info ? info->channels : 1;
      float* dst = out + static_cast<size_t>(done) * channels_;
      for (long f = 0; f < n; ++f) {
        dst[f * channels_] = pcm[0][f];
        if (channels_ > 1) dst[f * channels_ + 1] = pcm[linkChannels > 1 ? 1 : 0][f];
      }
      return n;
    });
  }

  bool Seek(int64_t frame) override {
    // Negative frames are clamped to 0; ov_pcm_seek returns 0 on success.
    return ov_pcm_seek(&file_, std::max<int64_t>(frame, 0)) == 0;
  }

 private:
  std::shared_ptr<const Snd_Data> data_;
  Snd_ImageCursor reader_;
  OggVorbis_File file_{};
  int channels_ = 1;
};

}  // namespace

std::unique_ptr<Snd_Source> Snd_OpenVorbis(const std::shared_ptr<const Snd_Data>& data, int& rate,
                                           int& channels, int64_t& length) {
  // The source is made before Open, so its destructor runs ov_clear after a failed open too.
  auto source = std::make_unique<VorbisSource>(data);
  if (!source->Open(rate, channels, length)) return nullptr;
  return source;
}
