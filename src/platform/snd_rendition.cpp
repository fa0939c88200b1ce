// Making renditions: the whole effect through one speexdsp resampler at the mixer's quality,
// the same filter that the mixer would run on it block by block, and its tail flushed with
// silence so that the last frames are heard too.
#include "platform/snd_rendition.h"

#include <speex/speex_resampler.h>

#include <algorithm>

#include "platform/snd_source.h"

namespace {

constexpr int kRenditionQuality = 4;   // speexdsp 0..10, as the mixer's streams
constexpr int kRenditionChunk = 4096;  // source frames converted to float at once

struct ResamplerDeleter {
  void operator()(SpeexResamplerState* state) const { speex_resampler_destroy(state); }
};

std::shared_ptr<const Snd_Rendition> MakeRendition(const Snd_Data& data, int frequency) {
  const int64_t frames = Snd_ToDeviceFrames(data.length, frequency);
  if (frames <= 0 || frames > kSndMaxRenditionFrames) return nullptr;
  const int channels = data.channels;
  if (channels < 1 || channels > 2 ||
      data.pcm.size() < static_cast<size_t>(data.length) * static_cast<size_t>(channels)) {
    return nullptr;
  }
  int error = 0;
  std::unique_ptr<SpeexResamplerState, ResamplerDeleter> resampler(speex_resampler_init(
      static_cast<spx_uint32_t>(channels), static_cast<spx_uint32_t>(frequency), kSndOutputRate,
      kRenditionQuality, &error));
  if (!resampler) return nullptr;
  speex_resampler_skip_zeros(resampler.get());

  auto rendition = std::make_shared<Snd_Rendition>();
  rendition->frequency = frequency;
  rendition->channels = channels;
  rendition->frames = frames;
  rendition->samples.resize(static_cast<size_t>(frames) * static_cast<size_t>(channels));
  std::vector<float> chunk(static_cast<size_t>(kRenditionChunk) * static_cast<size_t>(channels));
  int64_t read = 0;
  int64_t made = 0;
  while (made < frames) {
    // The source, then silence until the filter has given out the last frames.
    const int n = static_cast<int>(std::min<int64_t>(kRenditionChunk, data.length - read));
    const int given = n > 0 ? n : kRenditionChunk;
    if (n > 0) {
      const int16_t* from = data.pcm.data() + static_cast<size_t>(read) * channels;
      for (size_t i = 0; i < static_cast<size_t>(n) * channels; ++i) {
        chunk[i] = from[i] * (1.0f / 32768.0f);
      }
      read += n;
    } else {
      std::fill(chunk.begin(), chunk.end(), 0.0f);
    }
    int used = 0;
    while (used < given && made < frames) {
      auto in = static_cast<spx_uint32_t>(given - used);
      auto out = static_cast<spx_uint32_t>(frames - made);
      speex_resampler_process_interleaved_float(
          resampler.get(), chunk.data() + static_cast<size_t>(used) * channels, &in,
          rendition->samples.data() + static_cast<size_t>(made) * channels, &out);
      if (in == 0 && out == 0) return nullptr;  // cannot happen; never spin
      used += static_cast<int>(in);
      made += out;
    }
  }
  return rendition;
}

}  // namespace

std::shared_ptr<const Snd_Rendition> Snd_RenditionFor(const std::shared_ptr<const Snd_Data>& data,
                                                      int frequency) {
  if (!data || data->format != Snd_Format::Pcm || frequency <= 0 || frequency == kSndOutputRate) {
    return nullptr;
  }
  if (Snd_ToDeviceFrames(data->length, frequency) > kSndMaxRenditionFrames) return nullptr;
  std::lock_guard<std::mutex> lock(data->renditionLock);
  auto& kept = data->renditions;
  auto it = std::find_if(kept.begin(), kept.end(),
                         [&](const auto& r) { return r->frequency == frequency; });
  std::shared_ptr<const Snd_Rendition> found;
  if (it != kept.end()) {
    found = *it;
    kept.erase(it);
  } else {
    found = MakeRendition(*data, frequency);
    if (!found) return nullptr;
    // The one let go lives on in the voices that still play it.
    if (kept.size() >= kSndRenditionsKept) kept.pop_back();
  }
  kept.insert(kept.begin(), found);
  return found;
}
