// The mixer of the sound family (internal): every sound handle's voice, the volume curve,
// and the one Mix that both devices call (the SDL2 audio callback on its own thread, the
// headless device once per pass). One lock guards the voices: the game thread holds it only
// to change a voice's settings or to add or take out a voice; decoding for a load and the
// destruction of voices happen outside it. The mix holds it for one block at a time, and a
// block's work is bounded for every voice, whatever its speed and place: so the game thread
// never waits for longer than one block's fill.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/snd_rendition.h"
#include "platform/snd_resampler.h"
#include "platform/snd_source.h"

struct Snd_Voice {
  std::shared_ptr<const Snd_Data> data;
  std::unique_ptr<Snd_Source> source;
  bool playing = false;
  bool looping = false;
  bool finished = false;  // played to its end: a continuing play starts over
  int volume = 255;
  int frequency = 0;     // playback rate in Hz
  int64_t position = 0;  // the next frame the source gives (own samples)
  int64_t loopStart = 0;
  int64_t loopEnd = -1;  // -1: the end of the sound
  float gain = -1.0f;    // the gain the last block ended with; -1 before the first block

  // Decoded effects play as they are at the output rate, else from their rendition at
  // `frequency` when they have one (snd_rendition.h): the mixer then only adds samples (making
  // those not yet made), and `frame` (output frames into those samples) leads, `position`
  // following it. A voice placed beyond what its rendition has made (a jump, a speed change
  // mid-play) has the frames between made first only while they fit in the block's share for
  // that (kSndCatchUpFrames); else it plays through its own resampler (`ownResampling`) from
  // its place until it is placed again, and the frames between are never made for it.
  std::shared_ptr<Snd_Rendition> rendition;
  int64_t frame = 0;
  bool ownResampling = false;
  bool Plain() const {
    return data && data->format == Snd_Format::Pcm &&
           (frequency == kSndOutputRate ||
            (rendition && rendition->frequency == frequency && !ownResampling));
  }

  // The channels the voice works in: one for a mono sound, two for everything else (the
  // decoders give at most two); the mixer spreads a mono voice to both sides last.
  int Channels() const { return data && data->channels == 1 ? 1 : 2; }

  // Resampling state: frames (in Channels()) read from the source and not yet resampled.
  std::unique_ptr<Snd_Resampler> resampler;
  std::vector<float> pending;  // interleaved frames of Channels() samples
  size_t pendingOffset = 0;    // frames of `pending` already used
  bool sourceDone = false;     // the source gave its last frame into `pending`

  // Moves the source to own frame `to` and forgets what was read ahead.
  void SeekTo(int64_t to);
  // The own frame being heard: the position less what the resampler has read ahead.
  int64_t HeardPosition() const;
  // Plays on at `hz` from the frame being heard, from `r` when it is the rendition for `hz`.
  // Returns the rendition it lets go, for the caller to free outside the mixer lock.
  std::shared_ptr<Snd_Rendition> Retune(int hz, std::shared_ptr<Snd_Rendition> r);
};

// Renders `frames` stereo frames and adds them into `mix`; called under the mixer lock.
using Snd_Renderer = void (*)(float* mix, int frames);

// A sound that another family feeds while it plays (a movie's sound track): the mixer adds
// what it renders after the voices. Render is called under the mixer lock, on the audio
// thread under the SDL2 device.
class Snd_Stream {
 public:
  virtual ~Snd_Stream() = default;
  virtual void Render(float* mix, int frames) = 0;
};

class Snd_Mixer {
 public:
  static Snd_Mixer& Get();  // lives for the whole process (never destroyed)

  // Fills `out` with `frames` interleaved stereo frames at kSndOutputRate (clamped to -1..1).
  void Mix(float* out, int frames);

  // The gain of a volume 0..255 under the current curve.
  float Gain(int volume) const;

  std::mutex mutex;
  std::map<int32_t, std::unique_ptr<Snd_Voice>> voices;  // by handle
  int curve = 0;
  int loadMode = 0;
  int loadOption = 0;
  Snd_Renderer extra = nullptr;  // the MIDI module
  // The mix must come out the same at every run (the headless device): work the MIDI module
  // does off the mix (reading a song, loading its instruments) is waited for, where the SDL2
  // device's mix goes on without it and the song starts a block later.
  bool repeatable = false;

  // Streams join and leave under the lock; one that left is never rendered again, so its
  // owner may then free what Render reads.
  void AddStream(Snd_Stream* stream);
  void RemoveStream(Snd_Stream* stream);

 private:
  Snd_Mixer();
  void MixBlock(float* out, int frames);
  void MixVoice(Snd_Voice& v, float* out, int frames);
  void MixPlain(Snd_Voice& v, float* out, int frames);
  int Pull(Snd_Voice& v, float* stereo, int frames);

  std::vector<Snd_Stream*> streams_;
  int64_t catchUpLeft_ = 0;  // of this block's kSndCatchUpFrames
  std::vector<float> voiceBuffer_;
  std::vector<float> readBuffer_;
};
