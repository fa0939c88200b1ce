// The sound of one movie (internal to the movie family): a stream of the sound family's
// mixer that plays the decoder's sound at the movie's speed and volume, in step with the
// movie's clock. After a start or a seek, and whenever it drifts more than 100 ms off the
// clock, the sound meets the clock exactly: sound before the clock is dropped, and silence
// is given until sound that lies ahead of it is due.
//
// The game thread sets the clock and the volume; the mixer renders, under its lock, on the
// SDL2 device's audio thread or on the game thread under the headless device. The headless
// device waits for the decoder so that its runs repeat exactly; the audio thread never waits
// (sound that is not decoded yet is silence).
#pragma once

#include <speex/speex_resampler.h>

#include <cstdint>
#include <vector>

#include "platform/snd_mixer.h"

class Movie_Decoder;

class Movie_Sound final : public Snd_Stream {
 public:
  // Joins the mixer at once, silent until the clock plays.
  explicit Movie_Sound(Movie_Decoder& decoder);
  // Leaves the mixer; the decoder may be freed after.
  ~Movie_Sound() override;
  Movie_Sound(const Movie_Sound&) = delete;
  Movie_Sound& operator=(const Movie_Sound&) = delete;

  // The movie's clock: `positionUs` at platform time `clockUs`, advancing at `speed` while
  // `playing`, within 0..the decoder's length. `moved` says the position jumped (a seek, a
  // start): the sound then starts exactly there.
  void SetClock(bool playing, int64_t positionUs, int64_t clockUs, double speed, bool moved);
  // 0..10000: gain 10^((v - 10000) / 2000), 0 silent.
  void SetVolume(int32_t volume);

  void Render(float* mix, int frames) override;

 private:
  int64_t ClockUs() const;
  // Drops or holds back sound so that it meets the clock; the frames of silence to give
  // before the sound (0 when none, `frames` for a block of silence).
  int Align(int64_t nowUs, int frames);
  // Up to `frames` stereo frames at the output rate into `out`; the count.
  int Produce(float* out, int frames);

  Movie_Decoder& decoder_;
  const bool waits_;
  bool playing_ = false;
  bool moved_ = true;
  int64_t positionUs_ = 0;
  int64_t clockUs_ = 0;
  double speed_ = 1.0;
  float gain_ = 1.0f;
  float lastGain_ = -1.0f;

  SpeexResamplerState* resampler_ = nullptr;
  int resamplerRate_ = 0;
  std::vector<float> pending_;  // decoded frames not yet resampled
  size_t pendingOffset_ = 0;
  std::vector<float> buffer_;
};
