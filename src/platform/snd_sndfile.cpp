// WAV, FLAC, AIFF, MP3 and the other formats libsndfile reads, through its virtual I/O on
// the file image in memory.
#include <sndfile.h>

#include <algorithm>
#include <vector>

#include "platform/snd_source.h"

namespace {

// libsndfile's virtual I/O callbacks, each given the cursor over the file image as `user`; the
// file's length is the image's size in bytes.
sf_count_t IoLength(void* user) {
  return static_cast<sf_count_t>(static_cast<Snd_ImageCursor*>(user)->bytes.size());
}

sf_count_t IoSeek(sf_count_t offset, int whence, void* user) {
  auto* cursor = static_cast<Snd_ImageCursor*>(user);
  // libsndfile takes -1 as a failed seek, so a seek the cursor refuses reports -1 rather than the
  // position.
  return cursor->Seek(offset, whence) ? cursor->position : -1;
}

sf_count_t IoRead(void* out, sf_count_t count, void* user) {
  // A zero or negative count reads nothing and never reaches the size_t cast.
  if (count <= 0) return 0;
  return static_cast<sf_count_t>(
      static_cast<Snd_ImageCursor*>(user)->Read(out, static_cast<size_t>(count)));
}

// The file is opened for reading only, so a write takes no bytes.
sf_count_t IoWrite(const void*, sf_count_t, void*) {
  return 0;
}

sf_count_t IoTell(void* user) {
  return static_cast<Snd_ImageCursor*>(user)->position;
}

class SndfileSource final : public Snd_Source {
 public:
  // Holding `data_` keeps the Snd_Data alive for as long as this source reads it.
  explicit SndfileSource(std::shared_ptr<const Snd_Data> data) : data_(std::move(data)) {
    memory_.bytes = data_->fileImage;
  }
  ~SndfileSource() override {
    if (file_) sf_close(file_);
  }
  SndfileSource(const SndfileSource&) = delete;
  SndfileSource& operator=(const SndfileSource&) = delete;

  // Fills `rate`, `channels` and `length` only when every check passes; on false they are
  // untouched and the destructor still closes any `file_` that was opened.
  bool Open(int& rate, int& channels, int64_t& length) {
    SF_VIRTUAL_IO io{&IoLength, &IoSeek, &IoRead, &IoWrite, &IoTell};
    SF_INFO info{};
    file_ = sf_open_virtual(&io, SFM_READ, &info, &memory_);
    if (!file_ || info.channels <= 0 || info.samplerate <= 0) return false;
    // A header may claim any channel count; refuse what no sound file really holds.
    if (info.channels > 64) return false;
    native_ = info.channels;
    // More than two channels come out as two. A 6-channel file is read 6 floats a frame into
    // `scratch_` and copied down to 2 by Snd_CopyChannels.
    channels_ = std::min(native_, 2);
    channels = channels_;
    rate = std::min(info.samplerate, kSndMaxRate + 1);
    length = std::max<sf_count_t>(info.frames, 0);
    // Float reads of integer files come out in -1..1.
    sf_command(file_, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
    return true;
  }

  int Read(float* out, int frames) override {
    if (native_ == channels_) {
      const sf_count_t n = sf_readf_float(file_, out, frames);
      // The clamp keeps the count in 0..frames whatever libsndfile returns.
      return static_cast<int>(std::clamp<sf_count_t>(n, 0, frames));
    }
    scratch_.resize(static_cast<size_t>(frames) * native_);
    const sf_count_t n =
        std::clamp<sf_count_t>(sf_readf_float(file_, scratch_.data(), frames), 0, frames);
    Snd_CopyChannels(scratch_.data(), native_, out, channels_, static_cast<int>(n));
    return static_cast<int>(n);
  }

  bool Seek(int64_t frame) override {
    // A negative frame seeks to the start.
    return sf_seek(file_, std::max<int64_t>(frame, 0), SEEK_SET) >= 0;
  }

 private:
  std::shared_ptr<const Snd_Data> data_;
  Snd_ImageCursor memory_;
  SNDFILE* file_ = nullptr;
  int native_ = 1;
  int channels_ = 1;
  std::vector<float> scratch_;
};

}  // namespace

std::unique_ptr<Snd_Source> Snd_OpenSndfile(const std::shared_ptr<const Snd_Data>& data, int& rate,
                                            int& channels, int64_t& length) {
  auto source = std::make_unique<SndfileSource>(data);
  // Null when libsndfile cannot open the image or its header is refused.
  if (!source->Open(rate, channels, length)) return nullptr;
  return source;
}
