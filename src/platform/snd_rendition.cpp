// Making renditions: the whole effect through one resampler of the family (snd_resampler.h),
// the same filter that the mixer would run on it block by block, its tail flushed with silence
// so that the last frames are heard too. The resampler keeps its state between the pieces, so
// a rendition made piece by piece holds the same samples as one made at once.
#include "platform/snd_rendition.h"

#include <algorithm>

#include "platform/snd_source.h"

namespace {

constexpr int kRenditionChunk = 1024;  // source frames converted to float at once

std::shared_ptr<Snd_Rendition> MakeRendition(const Snd_Data& data, int frequency) {
  const int64_t frames = Snd_ToDeviceFrames(data.length, frequency);
  if (frames <= 0 || frames > kSndMaxRenditionFrames) return nullptr;
  const int channels = data.channels;
  if (channels < 1 || channels > 2 ||
      data.pcm.size() < static_cast<size_t>(data.length) * static_cast<size_t>(channels)) {
    return nullptr;
  }
  auto rendition = std::make_shared<Snd_Rendition>();
  if (!rendition->resampler.Start(channels, frequency)) return nullptr;
  rendition->frequency = frequency;
  rendition->channels = channels;
  rendition->frames = frames;
  // Left unfilled: the pages are touched by the mixer as it makes them, so that setting up a
  // long effect costs no more than a short one.
  rendition->samples = std::make_unique_for_overwrite<float[]>(static_cast<size_t>(frames) *
                                                               static_cast<size_t>(channels));
  rendition->chunk.resize(static_cast<size_t>(kRenditionChunk) * static_cast<size_t>(channels));
  return rendition;
}

}  // namespace

void Snd_RenditionFill(Snd_Rendition& r, const Snd_Data& data, int64_t upTo) {
  upTo = std::min(upTo, r.frames);
  const auto channels = static_cast<size_t>(r.channels);
  while (r.made < upTo) {
    // The source, then silence until the filter has given out the last frames.
    const int n = static_cast<int>(std::min<int64_t>(kRenditionChunk, data.length - r.read));
    const int given = n > 0 ? n : kRenditionChunk;
    if (n > 0) {
      const int16_t* from = data.pcm.data() + static_cast<size_t>(r.read) * channels;
      for (size_t i = 0; i < static_cast<size_t>(n) * channels; ++i) {
        r.chunk[i] = from[i] * (1.0f / 32768.0f);
      }
    } else {
      std::fill(r.chunk.begin(), r.chunk.end(), 0.0f);
    }
    auto in = static_cast<spx_uint32_t>(given);
    auto out = static_cast<spx_uint32_t>(upTo - r.made);
    r.resampler.Process(r.chunk.data(), &in, r.samples.get() + r.made * r.channels, &out);
    if (in == 0 && out == 0) {
      // Cannot happen; never spin: what is left stays silent.
      std::fill(r.samples.get() + r.made * r.channels, r.samples.get() + r.frames * r.channels,
                0.0f);
      r.made = r.frames;
      return;
    }
    // The resampler may take fewer source frames than it was given, when the frames asked for
    // were made first: the rest is given again, from where it stopped, by the next piece.
    if (n > 0) r.read += in;
    r.made += out;
  }
}

std::shared_ptr<Snd_Rendition> Snd_RenditionFor(const std::shared_ptr<const Snd_Data>& data,
                                                int frequency) {
  if (!data || data->format != Snd_Format::Pcm || frequency <= 0 || frequency == kSndOutputRate) {
    return nullptr;
  }
  if (Snd_ToDeviceFrames(data->length, frequency) > kSndMaxRenditionFrames) return nullptr;
  std::lock_guard<std::mutex> lock(data->renditionLock);
  auto& kept = data->renditions;
  auto it = std::find_if(kept.begin(), kept.end(),
                         [&](const auto& r) { return r->frequency == frequency; });
  std::shared_ptr<Snd_Rendition> found;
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
