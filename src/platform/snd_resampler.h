// The resampler of the sound family (internal): a sound's frames at any rate to the output
// rate, for the renditions of effects (snd_rendition.h) and the voices that resample as they
// play (snd_mixer.h). speexdsp makes every output frame; above twice the output rate, halving
// filters first bring the rate down to between one and two times the output rate.
//
// Why the halvings: when speexdsp lowers a rate its filter grows with the ratio, so that each
// source frame costs its whole base length (64 taps at quality 4) however far the rate falls.
// A sound at the x16 clamp then costs sixteen times one at the output rate; 32 effects started
// at such speeds took twice a block's time. A halfband filter costs a few taps per source frame
// (half its taps are zero, the others come in equal pairs, and while the rate is high its pass
// and stop bands lie far apart), and speexdsp then works at ratios below two: some seven times
// less work at the clamp.
//
// speexdsp's quality (0..10) is 4, its "default", where it raises a rate (or keeps it): flat to
// 19 kHz, -1 dB at 20 kHz for a sound at 44,100 Hz. Where it lowers one it is 3: flat to
// 19.5 kHz and -0.4 dB at 20 kHz, about what 4 gives a 44,100 Hz sound, and 80 dB and more
// against what folds into the band, as at 4 (the same window); it costs three quarters of 4.
//
// What is heard: each halving keeps 0..kSndHalvingPassHz flat and stops by 80 dB what would
// fold into that band; what folds above it lands where speexdsp's filter passes only part of
// what it gets anyway. The output is aligned as speexdsp's alone is with its start delay
// skipped: output frame k stands at source frame k x rate / kSndOutputRate, and the last
// frames need silence after the source to come out.
#pragma once

#include <speex/speex_resampler.h>

#include <array>
#include <cstdint>
#include <vector>

inline constexpr int kSndResamplerQuality = 4;
inline constexpr int kSndLoweringQuality = 3;
inline constexpr int kSndHalvingPassHz = 20000;

class Snd_Resampler {
 public:
  // A halving's pairs of taps at most: enough for 80 dB down to 48,000 Hz out.
  static constexpr int kMaxHalvingTaps = 16;

  Snd_Resampler() = default;
  ~Snd_Resampler();
  Snd_Resampler(const Snd_Resampler&) = delete;
  Snd_Resampler& operator=(const Snd_Resampler&) = delete;

  // Sets up for `channels` (1 or 2) interleaved channels at `rate` Hz (1 or more). False when
  // speexdsp cannot be had. Allocates.
  bool Start(int channels, int rate);
  int Rate() const { return rate_; }
  // Goes on at `rate`. speexdsp keeps its state through the change; so do the halvings while
  // their number stays, else the frames in them are dropped (a glitch of well under a
  // millisecond, at a speed change that crosses a power of two above twice the output rate)
  // and room for more halvings is allocated.
  void SetRate(int rate);
  // Forgets every frame given: the next output frame is the next source frame, as at the start.
  void Reset();
  // Takes up to `*inFrames` frames from `in` and makes up to `*outFrames` into `out`, both
  // interleaved; sets both to the frames taken and made. Counts what it makes for
  // Snd_ResampledFrames. Never allocates.
  void Process(const float* in, spx_uint32_t* inFrames, float* out, spx_uint32_t* outFrames);
  // Source frames taken and still waiting between the halvings and speexdsp.
  int64_t Held() const;

 private:
  // One halving: a halfband filter of 4 x taps - 1 taps, of which the centre (1/2) and `taps`
  // equal pairs are not zero. Each channel keeps the window of the next output: its even and
  // odd source frames apart, so that every pair of taps runs over contiguous samples.
  struct Halving {
    int taps = 0;
    std::array<float, kMaxHalvingTaps> coef{};
    int evenLen = 0;
    int oddLen = 0;
    float* even[2] = {};
    float* odd[2] = {};
  };

  void Allocate();
  void Tune();
  int SpeexRate() const;
  void Arrange(int rate);
  void ResetHalvings();
  int Halve(const float* in, int frames);

  SpeexResamplerState* speex_ = nullptr;
  int channels_ = 0;
  int rate_ = 0;
  int halvings_ = 0;
  std::array<Halving, 8> halving_;  // to 24.6 MHz; speexdsp takes the rest of a rate above
  std::vector<float> storage_;      // the halvings' windows and the frames between them
  float* scratch_[2][2] = {};       // a halving's input and output, per channel
  float* work_[2] = {};             // the last halving's output, waiting for speexdsp
  int workLen_ = 0;
  int workUsed_ = 0;
};
