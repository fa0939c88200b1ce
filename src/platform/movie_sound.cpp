#include "platform/movie_sound.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <optional>

#include "platform/device.h"
#include "platform/movie_decoder.h"
#include "platform/snd.h"
#include "platform/timer.h"

namespace {

constexpr int64_t kDriftUs = 100000;          // sound further off the clock is realigned
constexpr int64_t kHeadlessWaitUs = 2000000;  // a bound, never reached by a working decoder
constexpr double kSlowest = 1.0 / 16, kFastest = 16.0;  // beyond these the sound is silent
constexpr int kChunk = 256;                             // frames read from the decoder at once
constexpr int kRampFrames = 48;                         // 1 ms from the old gain to the new one
constexpr int kResamplerQuality = 4;
constexpr int kMaxAligns = 64;

static_assert(kMovieAudioRate == kSndOutputRate, "the movie's sound is decoded at the mix rate");

int64_t FramesOf(int64_t us) {
  return us * kMovieAudioRate / 1000000;
}

}  // namespace

Movie_Sound::Movie_Sound(Movie_Decoder& decoder) : decoder_(decoder), waits_(Device_IsHeadless()) {
  Snd_Mixer::Get().AddStream(this);
}

Movie_Sound::~Movie_Sound() {
  Snd_Mixer::Get().RemoveStream(this);
  if (resampler_ != nullptr) speex_resampler_destroy(resampler_);
}

void Movie_Sound::SetClock(bool playing, int64_t positionUs, int64_t clockUs, double speed,
                           bool moved) {
  std::lock_guard<std::mutex> lock(Snd_Mixer::Get().mutex);
  playing_ = playing;
  positionUs_ = positionUs;
  clockUs_ = clockUs;
  if (speed != speed_) {
    // Resampled frames still waiting are a few milliseconds; the clock realigns the rest.
    pending_.clear();
    pendingOffset_ = 0;
    if (resampler_ != nullptr) speex_resampler_destroy(resampler_);
    resampler_ = nullptr;
  }
  speed_ = speed;
  if (moved) moved_ = true;
}

void Movie_Sound::SetVolume(int32_t volume) {
  const int32_t v = std::clamp(volume, 0, 10000);
  const float gain = v == 0 ? 0.0f : static_cast<float>(std::pow(10.0, (v - 10000) / 2000.0));
  std::lock_guard<std::mutex> lock(Snd_Mixer::Get().mutex);
  gain_ = gain;
}

int64_t Movie_Sound::ClockUs() const {
  if (!playing_) return positionUs_;
  const auto elapsed = static_cast<double>(Time_GetMicros() - clockUs_) * speed_;
  return std::clamp<int64_t>(positionUs_ + static_cast<int64_t>(elapsed), 0, decoder_.durationUs());
}

int Movie_Sound::Align(int64_t nowUs, int frames) {
  const int need = static_cast<int>(std::ceil(frames * speed_)) + kChunk;
  const int64_t wait = waits_ ? kHeadlessWaitUs : 0;
  decoder_.WantAudio(need, wait);
  for (int tries = 0; tries < kMaxAligns; ++tries) {
    const std::optional<int64_t> next = decoder_.AudioTimeUs();
    if (!next) return moved_ ? frames : 0;  // nothing decoded yet (or left): silence
    const size_t waiting = pending_.size() / 2 - pendingOffset_;
    const int64_t at = *next - static_cast<int64_t>(waiting) * 1000000 / kMovieAudioRate;
    const int64_t drift = FramesOf(at - nowUs);  // frames of sound ahead of the clock
    // Further off than the drift allows (the decoder fell behind, the clock jumped): the
    // sound meets the clock exactly again, as after a seek.
    if (std::abs(drift) > FramesOf(kDriftUs)) moved_ = true;
    if (!moved_ || drift == 0) {
      moved_ = false;
      return 0;
    }
    pending_.clear();
    pendingOffset_ = 0;
    if (resampler_ != nullptr) speex_resampler_reset_mem(resampler_);
    if (drift > 0) {
      // Silence until the sound is due; over as many blocks as that takes, each measuring
      // afresh from the clock, so the sound starts on time wherever its first packet lies.
      const auto silence = static_cast<int64_t>(std::ceil(static_cast<double>(drift) / speed_));
      if (silence >= frames) return frames;
      moved_ = false;
      return static_cast<int>(silence);
    }
    // The sound before the clock goes; what is left must still fill the block.
    const int64_t late = -drift;
    const int skipped = decoder_.SkipAudio(static_cast<int>(std::min<int64_t>(late, INT_MAX)));
    decoder_.WantAudio(static_cast<int>(std::min<int64_t>(late - skipped + need, INT_MAX)), wait);
  }
  return 0;
}

int Movie_Sound::Produce(float* out, int frames) {
  if (speed_ == 1.0 && resampler_ == nullptr && pending_.empty()) {
    return decoder_.ReadAudio(out, frames);
  }
  const int rate = static_cast<int>(std::lround(kMovieAudioRate * speed_));
  if (resampler_ == nullptr) {
    int error = 0;
    resampler_ = speex_resampler_init(2, static_cast<spx_uint32_t>(rate), kSndOutputRate,
                                      kResamplerQuality, &error);
    if (resampler_ == nullptr) return 0;
    resamplerRate_ = rate;
    speex_resampler_skip_zeros(resampler_);
  } else if (resamplerRate_ != rate) {
    speex_resampler_set_rate(resampler_, static_cast<spx_uint32_t>(rate), kSndOutputRate);
    resamplerRate_ = rate;
  }
  int produced = 0;
  while (produced < frames) {
    size_t available = pending_.size() / 2 - pendingOffset_;
    if (available == 0) {
      pending_.resize(static_cast<size_t>(kChunk) * 2);
      const int n = decoder_.ReadAudio(pending_.data(), kChunk);
      pending_.resize(static_cast<size_t>(n) * 2);
      pendingOffset_ = 0;
      if (n == 0) break;
      available = static_cast<size_t>(n);
    }
    auto in = static_cast<spx_uint32_t>(available);
    auto made = static_cast<spx_uint32_t>(frames - produced);
    speex_resampler_process_interleaved_float(resampler_, pending_.data() + pendingOffset_ * 2, &in,
                                              out + static_cast<ptrdiff_t>(produced) * 2, &made);
    pendingOffset_ += in;
    produced += static_cast<int>(made);
    if (in == 0 && made == 0) break;
  }
  return produced;
}

void Movie_Sound::Render(float* mix, int frames) {
  if (!playing_) return;
  const int64_t now = ClockUs();
  if (now >= decoder_.durationUs()) return;  // the movie ended
  if (speed_ < kSlowest || speed_ > kFastest) {
    moved_ = true;  // silent at such speeds; the sound meets the clock again when it slows
    return;
  }
  const int silence = Align(now, frames);
  if (silence >= frames) return;
  if (buffer_.size() < static_cast<size_t>(frames) * 2)
    buffer_.resize(static_cast<size_t>(frames) * 2);
  const int n = Produce(buffer_.data(), frames - silence);
  float* out = mix + static_cast<ptrdiff_t>(silence) * 2;
  float gain = lastGain_ < 0.0f ? gain_ : lastGain_;
  const int ramp = gain == gain_ ? 0 : std::min(n, kRampFrames);
  const float step = ramp > 0 ? (gain_ - gain) / static_cast<float>(ramp) : 0.0f;
  for (int f = 0; f < n; ++f) {
    if (f < ramp) gain += step;
    if (f == ramp) gain = gain_;
    out[f * 2] += buffer_[f * 2] * gain;
    out[f * 2 + 1] += buffer_[f * 2 + 1] * gain;
  }
  lastGain_ = gain_;
}
