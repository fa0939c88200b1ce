// Renditions (internal to the sound family): an effect decoded at load, resampled to the
// output rate for the frequency it plays at, so that the mixer only adds its samples. Up to 32
// effects play at once, each at its own speed; resampled block by block on every play they
// cost the audio thread some 4 ms of every 21 ms block, as plain adds well under a tenth of
// that. Streamed sounds (music, background sound), whose speed may change while they play,
// keep the mixer's own resampler.
//
// A rendition is made as it is first heard: the game thread only sets it up (the resampler
// and room for its samples, a cost that does not grow with the effect), and the mixer
// resamples the part each block plays, ahead of the first voice that reaches it. What has been
// made stays, so every later play of the effect at that speed only adds samples. The samples
// are those of one whole-buffer resample, however the blocks cut it. A block makes no more of
// renditions than its voices play in it and kSndCatchUpFrames besides: a voice placed farther
// beyond what has been made plays through a resampler of its own from its place (Snd_Voice).
//
// A rendition is shared by every voice of the same data at the same frequency; the data keeps
// the latest kSndRenditionsKept. Effects whose rendition would be longer than
// kSndMaxRenditionFrames are not made into one: they play through the mixer's resampler as
// streams do, so that no effect holds more than a few megabytes of samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/snd.h"
#include "platform/snd_resampler.h"

struct Snd_Data;

struct Snd_Rendition {
  int frequency = 0;   // the playback rate (Hz of the sound's own samples) it serves
  int channels = 0;    // the data's: 1 or 2
  int64_t frames = 0;  // at kSndOutputRate: Snd_ToDeviceFrames(data length, frequency)
  // Room for every frame, interleaved, `channels` a frame; the first `made` frames are filled.
  // Changed only under the mixer lock, by Snd_RenditionFill.
  std::unique_ptr<float[]> samples;
  int64_t made = 0;
  int64_t read = 0;  // source frames given to the resampler
  Snd_Resampler resampler;
  std::vector<float> chunk;  // source frames converted to float
};

// Ten seconds at the output rate: 3.8 MB of stereo samples.
inline constexpr int64_t kSndMaxRenditionFrames = int64_t{kSndOutputRate} * 10;
// Renditions kept with their data (one per speed): an effect rarely plays at more.
inline constexpr size_t kSndRenditionsKept = 4;
// The frames a block makes of renditions beyond what it plays, for voices placed beyond what
// their rendition has made (a jump, a speed change mid-play) so that they play on from it:
// about 85 ms of sound, some 0.4 ms of work at the output rate and 1 ms at the x16 clamp,
// beside the 21 ms of the block.
inline constexpr int64_t kSndCatchUpFrames = 4096;

// Output frames that `own` frames of a sound last at `frequency` Hz (rounded to the nearest),
// and the own frame that stands at output frame `device`. At kSndOutputRate both are the
// identity. `frequency` is 1 or more.
inline int64_t Snd_ToDeviceFrames(int64_t own, int frequency) {
  return (own * kSndOutputRate + frequency / 2) / frequency;
}
inline int64_t Snd_ToOwnFrames(int64_t device, int frequency) {
  return device * frequency / kSndOutputRate;
}

// The rendition of decoded (Pcm) data at `frequency`, set up now or shared with the voices
// that hold it already; nothing is resampled here. Null for streamed data, for
// kSndOutputRate (the samples play as they are), for an effect too long for a rendition, and
// when the resampler cannot be had.
std::shared_ptr<Snd_Rendition> Snd_RenditionFor(const std::shared_ptr<const Snd_Data>& data,
                                                int frequency);
// Resamples `data` into `r` until its first `upTo` frames (at most all of them) are made.
// Called under the mixer lock; never allocates.
void Snd_RenditionFill(Snd_Rendition& r, const Snd_Data& data, int64_t upTo);
