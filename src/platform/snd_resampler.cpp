// Halvings, then speexdsp. A halving's filter is a Kaiser-windowed sinc cut at a quarter of its
// input rate, its length the least that the Kaiser formula gives for 80 dB over the band
// between kSndHalvingPassHz and what folds onto it; its taps are worked out when the rate is
// set (a few dozen numbers).
#include "platform/snd_resampler.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <numbers>

#include "platform/snd.h"

namespace {

constexpr int kHalvingChunk = 512;  // source frames halved at once
constexpr double kStopDb = 80.0;    // what a halving stops of what would fold into the band
constexpr int kHalvingWindow =
    kHalvingChunk / 2 + 2 * Snd_Resampler::kMaxHalvingTaps + 2;  // a window's room, per phase

std::atomic<int64_t> gResampledFrames{0};

// The zeroth modified Bessel function of the first kind, by its power series.
double BesselI0(double x) {
  double sum = 1.0, term = 1.0;
  for (int k = 1; k < 50 && term > sum * 1e-12; ++k) {
    term *= (x / (2.0 * k)) * (x / (2.0 * k));
    sum += term;
  }
  return sum;
}

// The number of halvings that bring `rate` down to at most twice the output rate.
int HalvingsFor(int rate, int limit) {
  int n = 0;
  while (n < limit && rate > 2 * kSndOutputRate) {
    rate /= 2;
    ++n;
  }
  return n;
}

int QualityFor(int speexRate) {
  return speexRate > kSndOutputRate ? kSndLoweringQuality : kSndResamplerQuality;
}

}  // namespace

int64_t Snd_ResampledFrames() {
  return gResampledFrames.load(std::memory_order_relaxed);
}

Snd_Resampler::~Snd_Resampler() {
  if (speex_) speex_resampler_destroy(speex_);
}

bool Snd_Resampler::Start(int channels, int rate) {
  channels_ = std::clamp(channels, 1, 2);
  rate_ = std::max(rate, 1);
  halvings_ = HalvingsFor(rate_, static_cast<int>(halving_.size()));
  int error = 0;
  speex_ = speex_resampler_init(static_cast<spx_uint32_t>(channels_),
                                static_cast<spx_uint32_t>(SpeexRate()), kSndOutputRate,
                                QualityFor(SpeexRate()), &error);
  if (!speex_) return false;
  speex_resampler_skip_zeros(speex_);
  Arrange(rate_);
  ResetHalvings();
  return true;
}

void Snd_Resampler::Allocate() {
  // Each channel: the two phases of every halving's window, two rows between halvings and the
  // frames waiting for speexdsp. Nothing at all without halvings.
  const size_t perChannel =
      halvings_ == 0 ? 0 : static_cast<size_t>(halvings_) * 2 * kHalvingWindow + 3 * kHalvingChunk;
  if (storage_.size() >= perChannel * static_cast<size_t>(channels_)) return;
  storage_.assign(perChannel * static_cast<size_t>(channels_), 0.0f);
  for (int c = 0; c < channels_; ++c) {
    float* at = storage_.data() + perChannel * static_cast<size_t>(c);
    for (int s = 0; s < halvings_; ++s) {
      halving_[s].even[c] = at;
      halving_[s].odd[c] = at + kHalvingWindow;
      at += 2 * kHalvingWindow;
    }
    scratch_[0][c] = at;
    scratch_[1][c] = at + kHalvingChunk;
    work_[c] = at + 2 * kHalvingChunk;
  }
}

void Snd_Resampler::Arrange(int rate) {
  Allocate();
  double in = rate;
  for (int s = 0; s < halvings_; ++s) {
    Halving& h = halving_[s];
    // The band that folds onto 0..pass lies above out - pass: the filter goes from pass to there.
    const double out = in / 2.0;
    const double width = (out - 2.0 * kSndHalvingPassHz) / in;
    const double length = (kStopDb - 7.95) / (2.285 * 2.0 * std::numbers::pi * width) + 1.0;
    const int taps =
        std::clamp(static_cast<int>(std::ceil((length + 1.0) / 4.0)), 1, kMaxHalvingTaps);
    if (h.taps != 0 && taps != h.taps) {
      // Keep the window centred on the next output: drop the oldest frames, or take silence
      // for those it never had.
      const int d = taps - h.taps;
      for (int c = 0; c < channels_; ++c) {
        for (auto [row, len] : {std::pair{h.even[c], h.evenLen}, std::pair{h.odd[c], h.oddLen}}) {
          if (d < 0) {
            std::memmove(row, row - d, sizeof(float) * static_cast<size_t>(len + d));
          } else {
            std::memmove(row + d, row, sizeof(float) * static_cast<size_t>(len));
            std::fill(row, row + d, 0.0f);
          }
        }
      }
      h.evenLen += d;
      h.oddLen += d;
    }
    h.taps = taps;
    const double beta = 0.1102 * (kStopDb - 8.7);
    const double half = 2.0 * taps - 1.0;  // the outermost tap
    double sum = 0.0;
    for (int j = 1; j <= taps; ++j) {
      const double n = 2.0 * j - 1.0;
      const double window = BesselI0(beta * std::sqrt(1.0 - (n / half) * (n / half)));
      const double sinc = (j % 2 == 1 ? 1.0 : -1.0) / (std::numbers::pi * n);
      h.coef[j - 1] = static_cast<float>(sinc * window);
      sum += sinc * window;
    }
    // Exactly 1 at 0 Hz: the pairs make the other half of the centre's 1/2.
    for (int j = 0; j < taps; ++j) h.coef[j] = static_cast<float>(h.coef[j] * 0.25 / sum);
    in = out;
  }
}

void Snd_Resampler::ResetHalvings() {
  // A window that ends just before the first source frame, in silence: output frame 0 is
  // centred on source frame 0.
  for (int s = 0; s < halvings_; ++s) {
    Halving& h = halving_[s];
    for (int c = 0; c < channels_; ++c) {
      std::fill(h.even[c], h.even[c] + kHalvingWindow, 0.0f);
      std::fill(h.odd[c], h.odd[c] + kHalvingWindow, 0.0f);
    }
    h.evenLen = h.taps;
    h.oddLen = h.taps - 1;
  }
  workLen_ = 0;
  workUsed_ = 0;
}

void Snd_Resampler::SetRate(int rate) {
  rate = std::max(rate, 1);
  if (!speex_ || rate == rate_) return;
  const int halvings = HalvingsFor(rate, static_cast<int>(halving_.size()));
  rate_ = rate;
  if (halvings != halvings_) {
    halvings_ = halvings;
    for (Halving& h : halving_) h.taps = 0;
    Arrange(rate);
    ResetHalvings();
    speex_resampler_reset_mem(speex_);
    speex_resampler_skip_zeros(speex_);
  } else {
    Arrange(rate);
  }
  Tune();
}

void Snd_Resampler::Tune() {
  speex_resampler_set_quality(speex_, QualityFor(SpeexRate()));
  speex_resampler_set_rate(speex_, static_cast<spx_uint32_t>(SpeexRate()), kSndOutputRate);
}

int Snd_Resampler::SpeexRate() const {
  // Whole hertz (off by 1/48,000 at most): speexdsp changes its ratio safely only while the
  // ratio's denominator stays below 48,000 or so (a larger one overflows in
  // speex_resampler_set_rate_frac, which then keeps its filter for the old ratio and reads
  // before its table), as it does for a ratio of whole rates to kSndOutputRate.
  return (rate_ + (1 << halvings_) / 2) >> halvings_;
}

void Snd_Resampler::Reset() {
  if (!speex_) return;
  speex_resampler_reset_mem(speex_);
  speex_resampler_skip_zeros(speex_);
  ResetHalvings();
}

int64_t Snd_Resampler::Held() const {
  return static_cast<int64_t>(workLen_ - workUsed_) << halvings_;
}

namespace {

// Appends `n` frames, `step` floats apart, to a window kept as its even and odd frames; the
// next frame goes to the odd ones while they are one behind. A constant step lets the pairs
// go by vector shuffles.
template <int step>
void SplitInto(const float* from, int n, float* even, int& evenLen, float* odd, int& oddLen) {
  int i = 0;
  if (evenLen > oddLen && n > 0) odd[oddLen++] = from[step * i++];
  const int pairs = (n - i) / 2;
  float* e = even + evenLen;
  float* o = odd + oddLen;
  const float* f = from + step * i;
  for (int p = 0; p < pairs; ++p) {
    e[p] = f[step * 2 * p];
    o[p] = f[step * (2 * p + 1)];
  }
  evenLen += pairs;
  oddLen += pairs;
  if (i + 2 * pairs < n) even[evenLen++] = from[step * (n - 1)];
}

}  // namespace

// Runs `frames` interleaved source frames through every halving into work_; returns the
// frames that came out of the last. The first halving reads the interleaved frames as they
// are, the others the rows the one before wrote.
int Snd_Resampler::Halve(const float* in, int frames) {
  int n = frames;
  for (int s = 0; s < halvings_; ++s) {
    Halving& h = halving_[s];
    const int taps = h.taps;
    int made = 0;
    for (int c = 0; c < channels_; ++c) {
      float* even = h.even[c];
      float* odd = h.odd[c];
      int evenLen = h.evenLen, oddLen = h.oddLen;
      if (s > 0 || channels_ == 1) {
        SplitInto<1>(s == 0 ? in : scratch_[s % 2][c], n, even, evenLen, odd, oddLen);
      } else {
        SplitInto<2>(in + c, n, even, evenLen, odd, oddLen);
      }
      // Output m: 1/2 odd[m + taps - 1] + sum of coef[j - 1] (even[m + taps - j] +
      // even[m + taps + j - 1]); the loops over m run over contiguous samples.
      made = std::max(0, std::min(evenLen - 2 * taps + 1, oddLen - taps + 1));
      float* to = s + 1 == halvings_ ? work_[c] : scratch_[(s + 1) % 2][c];
      const float* centre = odd + taps - 1;
      for (int m = 0; m < made; ++m) to[m] = 0.5f * centre[m];
      for (int j = 1; j <= taps; ++j) {
        const float k = h.coef[j - 1];
        const float* before = even + taps - j;
        const float* after = even + taps + j - 1;
        for (int m = 0; m < made; ++m) to[m] += k * (before[m] + after[m]);
      }
      std::memmove(even, even + made, sizeof(float) * static_cast<size_t>(evenLen - made));
      std::memmove(odd, odd + made, sizeof(float) * static_cast<size_t>(oddLen - made));
      if (c + 1 == channels_) {
        h.evenLen = evenLen - made;
        h.oddLen = oddLen - made;
      }
    }
    n = made;
  }
  return n;
}

void Snd_Resampler::Process(const float* in, spx_uint32_t* inFrames, float* out,
                            spx_uint32_t* outFrames) {
  if (halvings_ == 0) {
    speex_resampler_process_interleaved_float(speex_, in, inFrames, out, outFrames);
    gResampledFrames.fetch_add(*outFrames, std::memory_order_relaxed);
    return;
  }
  spx_uint32_t taken = 0, made = 0;
  while (made < *outFrames) {
    if (workUsed_ == workLen_) {
      if (taken == *inFrames) break;
      const auto n = static_cast<int>(std::min<spx_uint32_t>(kHalvingChunk, *inFrames - taken));
      workLen_ = Halve(in + static_cast<size_t>(taken) * static_cast<size_t>(channels_), n);
      workUsed_ = 0;
      taken += static_cast<spx_uint32_t>(n);
      continue;
    }
    // Each channel from its own row into its place among the interleaved output frames.
    speex_resampler_set_input_stride(speex_, 1);
    speex_resampler_set_output_stride(speex_, static_cast<spx_uint32_t>(channels_));
    spx_uint32_t given = 0, got = 0;
    for (int c = 0; c < channels_; ++c) {
      given = static_cast<spx_uint32_t>(workLen_ - workUsed_);
      got = *outFrames - made;
      speex_resampler_process_float(speex_, static_cast<spx_uint32_t>(c), work_[c] + workUsed_,
                                    &given, out + static_cast<size_t>(made) * channels_ + c, &got);
    }
    workUsed_ += static_cast<int>(given);
    made += got;
    if (given == 0 && got == 0) break;  // cannot happen; never spin
  }
  *inFrames = taken;
  *outFrames = made;
  gResampledFrames.fetch_add(made, std::memory_order_relaxed);
}
