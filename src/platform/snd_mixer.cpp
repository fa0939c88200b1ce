// The mixer: loops in the sound's own samples, speexdsp resampling to the output rate, the
// volume curve with a short ramp so that fades do not click, and the sum of every voice.
//
// Mix is the hot path of the audio thread: it never allocates once its buffers exist
// (blocks are cut to kBlock frames). Decoded effects are only added: they play as they are
// at the output rate, else from their rendition (snd_rendition.h), read in place without a
// copy; a block first makes the part of a rendition it plays that no block has made yet.
// Streams run through their own resampler (a voice at the output rate skips it), and a mono
// sound is resampled as one channel (half the work) and spread to both sides last.
#include "platform/snd_mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/handles.h"
#include "platform/snd.h"

namespace {

constexpr int kBlock = 1024;         // frames mixed at once
constexpr int kMixRampFrames = 48;   // 1 ms from the old gain to the new one
constexpr int kPendingFrames = 256;  // source frames read ahead for the resampler

}  // namespace

void Snd_Voice::SeekTo(int64_t to) {
  const int64_t length = data ? data->length : 0;
  position = std::clamp<int64_t>(to, 0, std::max<int64_t>(length, 0));
  frame = frequency > 0 ? Snd_ToDeviceFrames(position, frequency) : position;
  ownResampling = rendition && frame > rendition->made + kSndCatchUpFrames;
  if (source) source->Seek(position);
  pending.clear();
  pendingOffset = 0;
  sourceDone = false;
  finished = false;
  if (resampler && frequency == kSndOutputRate) {
    resampler.reset();  // back at the output rate: the exact path again
  } else if (resampler) {
    resampler->Reset();
  }
}

int64_t Snd_Voice::HeardPosition() const {
  if (Plain()) return position;
  const int64_t ahead = static_cast<int64_t>(pending.size() / static_cast<size_t>(Channels())) -
                        static_cast<int64_t>(pendingOffset) + (resampler ? resampler->Held() : 0);
  return std::max<int64_t>(position - ahead, 0);
}

std::shared_ptr<Snd_Rendition> Snd_Voice::Retune(int hz, std::shared_ptr<Snd_Rendition> r) {
  if (!data || data->format != Snd_Format::Pcm) {
    frequency = hz;  // a stream changes its rate in the mixer, without a break
    return nullptr;
  }
  if (hz == frequency && r == rendition) return nullptr;
  const int64_t heard = HeardPosition();
  const bool ended = finished;
  frequency = hz;
  std::swap(rendition, r);
  SeekTo(heard);
  finished = ended;
  return r;
}

Snd_Mixer& Snd_Mixer::Get() {
  // Never destroyed: sounds may be deleted by static destructors after every other object.
  static Snd_Mixer* mixer = new Snd_Mixer();
  return *mixer;
}

Snd_Mixer::Snd_Mixer()
    : voiceBuffer_(static_cast<size_t>(kBlock) * 2), readBuffer_(static_cast<size_t>(kBlock) * 2) {}

float Snd_Mixer::Gain(int volume) const {
  if (volume <= 0) return 0.0f;
  double v = std::min(volume, 255);
  if (curve == 1) v = std::min(255.0, v * 2.55);
  const double g = v / 255.0;
  return static_cast<float>(g * g);
}

void Snd_Mixer::AddStream(Snd_Stream* stream) {
  std::lock_guard<std::mutex> lock(mutex);
  streams_.push_back(stream);
}

void Snd_Mixer::RemoveStream(Snd_Stream* stream) {
  std::lock_guard<std::mutex> lock(mutex);
  std::erase(streams_, stream);
}

void Snd_Mixer::Mix(float* out, int frames) {
  while (frames > 0) {
    const int n = std::min(frames, kBlock);
    {
      // Block by block, so that a long request does not keep the game thread out for longer.
      std::lock_guard<std::mutex> lock(mutex);
      MixBlock(out, n);
    }
    out += static_cast<ptrdiff_t>(n) * 2;
    frames -= n;
  }
}

void Snd_Mixer::MixBlock(float* out, int frames) {
  std::fill(out, out + static_cast<size_t>(frames) * 2, 0.0f);
  catchUpLeft_ = kSndCatchUpFrames;
  for (auto& [handle, voice] : voices) {
    if (voice->playing && voice->source) MixVoice(*voice, out, frames);
  }
  for (Snd_Stream* stream : streams_) stream->Render(out, frames);
  if (extra) extra(out, frames);
  for (int i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

// Reads up to `frames` frames of the sound (in the voice's channels), applying its loop.
// Returns fewer only when a sound that does not loop has ended (or its decoder fails).
int Snd_Mixer::Pull(Snd_Voice& v, float* into, int frames) {
  const Snd_Data& d = *v.data;
  const int64_t length = d.length > 0 ? d.length : INT64_MAX;
  // Loop points that lie outside the sound, or an end at or before the start, are ignored.
  const int64_t start = v.loopStart >= 0 && v.loopStart < length ? v.loopStart : 0;
  const int64_t end = v.loopEnd > start && v.loopEnd <= length ? v.loopEnd : length;
  int got = 0;
  int emptyWraps = 0;
  while (got < frames) {
    int64_t want = frames - got;
    if (v.looping) {
      if (v.position >= end) {
        v.source->Seek(start);
        v.position = start;
      }
      want = std::min(want, end - v.position);
    }
    const int n = v.source->Read(readBuffer_.data(), static_cast<int>(want));
    if (n <= 0) {
      // The decoder ended before the length it announced: loop from there, or stop.
      if (!v.looping || v.position == start || ++emptyWraps > 1) break;
      v.source->Seek(start);
      v.position = start;
      continue;
    }
    emptyWraps = 0;
    const int c = v.Channels();
    Snd_CopyChannels(readBuffer_.data(), d.channels, into + static_cast<size_t>(got) * c, c, n);
    v.position += n;
    got += n;
  }
  return got;
}

namespace {

// The gain of each frame of a block: a ramp of `ramp` frames from the gain the last block
// ended with, then the target. Kept as a running sum, frame by frame, across a voice's runs.
struct Snd_BlockGain {
  float gain;
  float step;
  float target;
  int ramp;
  int frame = 0;  // of the block
};

// Adds `n` frames of `src` (1 or 2 channels, scaled by `scale`) to the stereo `out`.
template <typename T>
void AddFrames(const T* src, int channels, float scale, float* out, int n, Snd_BlockGain& g) {
  int i = 0;
  for (; i < n && g.frame < g.ramp; ++i, ++g.frame) {
    g.gain += g.step;
    const float left = static_cast<float>(src[i * channels]) * scale;
    const float right = static_cast<float>(src[i * channels + channels - 1]) * scale;
    out[i * 2] += left * g.gain;
    out[i * 2 + 1] += right * g.gain;
  }
  if (i == n) return;
  g.gain = g.target;
  g.frame += n - i;
  const float k = scale * g.target;
  if (channels == 2) {
    for (int j = i * 2; j < n * 2; ++j) out[j] += static_cast<float>(src[j]) * k;
  } else {
    for (; i < n; ++i) {
      const float v = static_cast<float>(src[i]) * k;
      out[i * 2] += v;
      out[i * 2 + 1] += v;
    }
  }
}

}  // namespace

void Snd_Mixer::MixPlain(Snd_Voice& v, float* out, int frames) {
  const Snd_Data& d = *v.data;
  Snd_Rendition* r = v.frequency == kSndOutputRate ? nullptr : v.rendition.get();
  const int c = d.channels == 1 ? 1 : 2;
  const int64_t length = r ? r->frames : d.length;
  if (length <= 0 || (r ? r->channels : d.channels) != c) {
    v.playing = false;
    v.finished = true;
    return;
  }
  // The loop as the streams take it (Pull), in output frames.
  const int64_t ownStart = v.loopStart >= 0 && v.loopStart < d.length ? v.loopStart : 0;
  const int64_t ownEnd = v.loopEnd > ownStart && v.loopEnd <= d.length ? v.loopEnd : d.length;
  const int64_t start = std::min(Snd_ToDeviceFrames(ownStart, v.frequency), length - 1);
  const int64_t end =
      std::clamp(Snd_ToDeviceFrames(ownEnd, v.frequency), start + 1, std::max(length, start + 1));

  const int produced =
      v.looping ? frames : static_cast<int>(std::clamp<int64_t>(length - v.frame, 0, frames));
  const float target = Gain(v.volume);
  const float first = v.gain < 0.0f ? target : v.gain;
  const int ramp = first == target ? 0 : std::min(produced, kMixRampFrames);
  Snd_BlockGain gain{first, ramp > 0 ? (target - first) / static_cast<float>(ramp) : 0.0f, target,
                     ramp};
  int done = 0;
  while (done < produced) {
    if (v.looping && v.frame >= end) v.frame = start;
    const int64_t until = v.looping ? end : length;
    const int n = static_cast<int>(std::min<int64_t>(produced - done, until - v.frame));
    if (n <= 0) break;  // cannot happen; never spin
    float* into = out + static_cast<ptrdiff_t>(done) * 2;
    const size_t at = static_cast<size_t>(v.frame) * static_cast<size_t>(c);
    if (r) {
      Snd_RenditionFill(*r, d, v.frame + n);
      AddFrames(r->samples.get() + at, c, 1.0f, into, n, gain);
    } else {
      AddFrames(d.pcm.data() + at, c, 1.0f / 32768.0f, into, n, gain);
    }
    v.frame += n;
    done += n;
  }
  v.gain = target;
  const bool ended = !v.looping && v.frame >= length;
  v.position = ended ? d.length : std::min(Snd_ToOwnFrames(v.frame, v.frequency), d.length);
  if (ended) {
    v.playing = false;
    v.finished = true;
  }
}

void Snd_Mixer::MixVoice(Snd_Voice& v, float* out, int frames) {
  if (v.Plain() && v.rendition && v.frequency != kSndOutputRate) {
    // The frames before its place that its rendition has not made: made now while the block's
    // share lasts, else the voice plays on through its own resampler.
    const int64_t behind = v.frame - v.rendition->made;
    if (behind > catchUpLeft_) {
      v.ownResampling = true;
    } else if (behind > 0) {
      catchUpLeft_ -= behind;
    }
  }
  if (v.Plain()) {
    MixPlain(v, out, frames);
    return;
  }
  float* buffer = voiceBuffer_.data();
  const int c = v.Channels();
  const auto channels = static_cast<size_t>(c);
  int produced = 0;
  bool ended = false;
  if (v.frequency == kSndOutputRate && !v.resampler) {
    produced = Pull(v, buffer, frames);
    // A sound that does not loop ends with its last frame, not one block later: effects
    // end on the exact pass.
    ended = produced < frames || (!v.looping && v.data->length > 0 && v.position >= v.data->length);
  } else {
    if (!v.resampler) {
      v.resampler = std::make_unique<Snd_Resampler>();
      if (!v.resampler->Start(c, v.frequency)) {
        v.resampler.reset();
        v.playing = false;
        return;
      }
    } else if (v.resampler->Rate() != v.frequency) {
      v.resampler->SetRate(v.frequency);
    }
    if (v.pending.capacity() < static_cast<size_t>(kPendingFrames) * 2) {
      v.pending.reserve(static_cast<size_t>(kPendingFrames) * 2);
    }
    while (produced < frames) {
      size_t available = v.pending.size() / channels - v.pendingOffset;
      if (available == 0) {
        if (v.sourceDone) {
          ended = true;
          break;
        }
        v.pending.resize(static_cast<size_t>(kPendingFrames) * channels);
        const int n = Pull(v, v.pending.data(), kPendingFrames);
        v.pending.resize(static_cast<size_t>(n) * channels);
        v.pendingOffset = 0;
        if (n < kPendingFrames ||
            (!v.looping && v.data->length > 0 && v.position >= v.data->length)) {
          v.sourceDone = true;
        }
        available = static_cast<size_t>(n);
        if (available == 0) continue;
      }
      spx_uint32_t inLength = static_cast<spx_uint32_t>(available);
      spx_uint32_t outLength = static_cast<spx_uint32_t>(frames - produced);
      v.resampler->Process(v.pending.data() + v.pendingOffset * channels, &inLength,
                           buffer + produced * channels, &outLength);
      v.pendingOffset += inLength;
      produced += static_cast<int>(outLength);
      if (inLength == 0 && outLength == 0) break;  // cannot happen; never spin
    }
  }

  const float target = Gain(v.volume);
  float gain = v.gain < 0.0f ? target : v.gain;
  const int ramp = gain == target ? 0 : std::min(produced, kMixRampFrames);
  const float step = ramp > 0 ? (target - gain) / static_cast<float>(ramp) : 0.0f;
  for (int f = 0; f < produced; ++f) {
    if (f < ramp) gain += step;
    if (f == ramp) gain = target;
    const float left = buffer[f * c];
    const float right = buffer[f * c + c - 1];  // the same sample for a mono sound
    out[f * 2] += left * gain;
    out[f * 2 + 1] += right * gain;
  }
  v.gain = target;
  if (ended) {
    v.playing = false;
    v.finished = true;
  }
}
