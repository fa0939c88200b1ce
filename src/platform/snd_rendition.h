// Renditions (internal to the sound family): an effect decoded at load, resampled once to the
// output rate for the frequency it plays at, so that the mixer only adds its samples. Up to 32
// effects play at once, each at its own speed; resampled block by block they cost the audio
// thread some 4 ms of every 21 ms block, as plain adds well under a tenth of that. Streamed
// sounds (music, background sound), whose speed may change while they play, keep the mixer's
// own resampler.
//
// A rendition is made on the game thread, when a sound is given a frequency or played, and is
// shared by every voice of the same data at the same frequency; the data keeps the latest
// kSndRenditionsKept, so playing an effect again at a speed it had lately costs nothing.
// Effects whose rendition would be longer than kSndMaxRenditionFrames are not made into one:
// they play through the mixer's resampler as streams do, so that no single play stalls the
// game thread for long.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/snd.h"

struct Snd_Data;

struct Snd_Rendition {
  int frequency = 0;           // the playback rate (Hz of the sound's own samples) it serves
  int channels = 0;            // the data's: 1 or 2
  int64_t frames = 0;          // at kSndOutputRate: Snd_ToDeviceFrames(data length, frequency)
  std::vector<float> samples;  // interleaved, `channels` a frame
};

// Ten seconds at the output rate: some 60 ms of work for a stereo effect, once.
inline constexpr int64_t kSndMaxRenditionFrames = int64_t{kSndOutputRate} * 10;
// Renditions kept with their data (one per speed): an effect rarely plays at more.
inline constexpr size_t kSndRenditionsKept = 4;

// Output frames that `own` frames of a sound last at `frequency` Hz (rounded to the nearest),
// and the own frame that stands at output frame `device`. At kSndOutputRate both are the
// identity. `frequency` is 1 or more.
inline int64_t Snd_ToDeviceFrames(int64_t own, int frequency) {
  return (own * kSndOutputRate + frequency / 2) / frequency;
}
inline int64_t Snd_ToOwnFrames(int64_t device, int frequency) {
  return device * frequency / kSndOutputRate;
}

// The rendition of decoded (Pcm) data at `frequency`, made now or shared with the voices that
// hold it already. Null for streamed data, for kSndOutputRate (the samples play as they are),
// for an effect too long for a rendition, and when the resampler cannot be had.
std::shared_ptr<const Snd_Rendition> Snd_RenditionFor(const std::shared_ptr<const Snd_Data>& data,
                                                      int frequency);
