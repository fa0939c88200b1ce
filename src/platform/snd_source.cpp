// Sniffing a file image, decoding it whole or keeping it for streaming, and the PCM source.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/snd_source.h"

namespace {

class PcmSource final : public Snd_Source {
 public:
  explicit PcmSource(std::shared_ptr<const Snd_Data> data) : data_(std::move(data)) {}

  int Read(float* out, int frames) override {
    const int64_t left = data_->length - position_;
    const int n = static_cast<int>(std::clamp<int64_t>(left, 0, frames));
    const int ch = data_->channels;
    const int16_t* src = data_->pcm.data() + position_ * ch;
    for (int i = 0; i < n * ch; ++i) out[i] = src[i] * (1.0f / 32768.0f);
    position_ += n;
    return n;
  }

  bool Seek(int64_t frame) override {
    position_ = std::clamp<int64_t>(frame, 0, data_->length);
    return true;
  }

 private:
  std::shared_ptr<const Snd_Data> data_;
  int64_t position_ = 0;
};

bool IsOgg(std::span<const uint8_t> bytes) {
  return bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0;
}

// Ogg Opus streams begin with a page whose packet starts "OpusHead"; it lies within the
// first page, so the first few hundred bytes tell.
bool IsOpus(std::span<const uint8_t> bytes) {
  const size_t n = std::min<size_t>(bytes.size(), 512);
  static constexpr char kHead[] = "OpusHead";
  for (size_t i = 0; i + 8 <= n; ++i) {
    if (std::memcmp(bytes.data() + i, kHead, 8) == 0) return true;
  }
  return false;
}

bool IsMidi(std::span<const uint8_t> bytes) {
  return bytes.size() >= 4 && std::memcmp(bytes.data(), "MThd", 4) == 0;
}

using Opener = std::unique_ptr<Snd_Source> (*)(const std::shared_ptr<const Snd_Data>&, int&, int&,
                                               int64_t&);

Opener OpenerFor(Snd_Format format) {
  switch (format) {
    case Snd_Format::Vorbis:
      return &Snd_OpenVorbis;
    case Snd_Format::Opus:
      return &Snd_OpenOpus;
    case Snd_Format::Sndfile:
      return &Snd_OpenSndfile;
    case Snd_Format::Pcm:
      break;
  }
  return nullptr;
}

// Decodes the whole source into 16-bit PCM, never past kSndMaxDecodedFrames. `expected`
// (the length the decoder announced) sizes the buffer once, so that it does not grow and
// move while it fills; a length no file of `imageBytes` bytes could hold reserves nothing
// beyond what such a file plausibly decodes to, and the buffer then grows as it fills.
void DecodeWhole(Snd_Source& source, Snd_Data& out, int64_t expected, size_t imageBytes) {
  constexpr int kChunk = 4096;
  constexpr int64_t kMostFramesPerByte = 16;
  const auto channels = static_cast<size_t>(out.channels);
  const int64_t guess = std::min(
      {expected, kSndMaxDecodedFrames, static_cast<int64_t>(imageBytes) * kMostFramesPerByte});
  if (guess > 0) out.pcm.reserve(static_cast<size_t>(guess) * channels);
  std::vector<float> chunk(kChunk * channels);
  for (;;) {
    const int64_t room = kSndMaxDecodedFrames - static_cast<int64_t>(out.pcm.size() / channels);
    if (room <= 0) break;
    const int n = source.Read(chunk.data(), static_cast<int>(std::min<int64_t>(kChunk, room)));
    if (n <= 0) break;
    const size_t base = out.pcm.size();
    const size_t count = static_cast<size_t>(n) * channels;
    out.pcm.resize(base + count);
    int16_t* dst = out.pcm.data() + base;
    for (size_t i = 0; i < count; ++i) {
      // Rounded half away from zero: inline, where lrint is a library call per sample. The
      // comparison also sends a NaN from a damaged stream to the floor.
      const float scaled = chunk[i] * 32768.0f;
      const float v = scaled >= -32768.0f ? std::min(scaled, 32767.0f) : -32768.0f;
      dst[i] = static_cast<int16_t>(v < 0.0f ? v - 0.5f : v + 0.5f);
    }
  }
  out.length = static_cast<int64_t>(out.pcm.size() / channels);
  if (out.pcm.capacity() > out.pcm.size() + out.pcm.size() / 8) out.pcm.shrink_to_fit();
}

}  // namespace

void Snd_CopyChannels(const float* src, int srcChannels, float* dst, int dstChannels, int frames) {
  if (srcChannels == dstChannels) {
    std::copy(src, src + static_cast<size_t>(frames) * srcChannels, dst);
    return;
  }
  for (int f = 0; f < frames; ++f) {
    const float* s = src + static_cast<size_t>(f) * srcChannels;
    float* d = dst + static_cast<size_t>(f) * dstChannels;
    d[0] = s[0];
    if (dstChannels > 1) d[1] = srcChannels > 1 ? s[1] : s[0];
  }
}

std::unique_ptr<Snd_Source> Snd_OpenSource(const std::shared_ptr<const Snd_Data>& data) {
  if (!data) return nullptr;
  if (data->format == Snd_Format::Pcm) return std::make_unique<PcmSource>(data);
  Opener open = OpenerFor(data->format);
  int rate = 0, channels = 0;
  int64_t length = 0;
  return open ? open(data, rate, channels, length) : nullptr;
}

std::shared_ptr<const Snd_Data> Snd_MakeData(std::span<const uint8_t> bytes, bool stream,
                                             std::unique_ptr<Snd_Source>* first) {
  if (bytes.empty() || IsMidi(bytes)) return nullptr;
  if (IsOgg(bytes)) {
    // Only the pages go to the decoders (and are kept): whatever follows them is not searched.
    const size_t end = Snd_OggEnd(bytes);
    if (end == 0) return nullptr;
    bytes = bytes.first(end);
  }
  auto data = std::make_shared<Snd_Data>();
  data->fileImage.assign(bytes.begin(), bytes.end());
  // Ogg goes to its own decoders only: libsndfile's Ogg reader keeps memory of some
  // streams it refuses.
  data->format = !IsOgg(bytes)   ? Snd_Format::Sndfile
                 : IsOpus(bytes) ? Snd_Format::Opus
                                 : Snd_Format::Vorbis;
  int rate = 0, channels = 0;
  int64_t length = 0;
  std::unique_ptr<Snd_Source> source = OpenerFor(data->format)(data, rate, channels, length);
  if (!source || rate <= 0 || rate > kSndMaxRate || channels <= 0) return nullptr;
  data->rate = rate;
  data->channels = std::min(channels, 2);
  data->length = std::clamp<int64_t>(length, 0, kSndMaxLength);
  if (stream) {
    // The decoder that measured the sound stands at its start: the first voice takes it.
    if (first) *first = std::move(source);
    return data;
  }

  // The decoders read the image through `data`; the decoded copy is a record of its own.
  auto pcm = std::make_shared<Snd_Data>();
  pcm->format = Snd_Format::Pcm;
  pcm->rate = data->rate;
  pcm->channels = data->channels;
  DecodeWhole(*source, *pcm, data->length, bytes.size());
  if (first) *first = std::make_unique<PcmSource>(pcm);
  return pcm;
}
