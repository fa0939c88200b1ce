// The sound family: sounds made from file images in memory, played by our own mixer.
//
// Handles. Sound handles come from the shared handle counter (platform/handles.h): positive,
// never reused in a run; -1 is failure. Every operation on 0, -1, a deleted or a non-sound
// handle does nothing (queries answer -1 or 0 as stated). Sys_DeleteHandle deletes a sound.
//
// Sounds. A sound is either decoded whole to 16-bit PCM at load (load mode 0, for short
// effects) or kept as its compressed bytes and decoded while it plays (load mode 2, for
// music). Formats: Ogg Vorbis, Ogg Opus (48,000 Hz), and everything libsndfile reads (WAV,
// FLAC, AIFF, MP3, ...). Positions are frames of the sound's own sample rate ("samples").
//
// Mixing. Every playing sound is resampled to the output rate (48,000 Hz stereo, float) at
// the frequency it was given, scaled by its volume through the volume curve and summed; MIDI
// music from the MIDI module is added to the same sum. The SDL2 device pulls the mix from its
// audio callback; the headless device mixes one game frame of sound per frame-loop pass (see
// headless.h), so sound ends and loops fall on exact passes.
//
// Volume. 0..255 (clamped); 255 plays the samples unchanged, 0 is silent, and the gain rises
// monotonically between. Curve 0: gain = (v / 255)^2 (40 dB per decade of v). Curve 1, for
// games made for the older curve, reaches full gain at 100: gain = curve0(min(255, v x 2.55)).
//
// Loops. A sound played with type 3 loops from its loop end (default: its end) back to its
// loop start (default: 0), sample-exactly in the sound's own samples. Loop points outside the
// sound, or an end at or before the start, are ignored.
#pragma once

#include <cstdint>
#include <span>

inline constexpr int kSndOutputRate = 48000;
// The largest sound file read whole: larger files are no sound anyone plays; reading them
// would only cost memory.
inline constexpr int64_t kSndMaxFileBytes = int64_t{512} << 20;

// The game's frame rate (60, or 30 for games that ask for it): the headless device mixes
// 1/fps of a second of sound per frame-loop pass. The SDL2 device plays in real time.
void Snd_SetFrameRate(int fps);
// Chooses the volume curve for every sound: 0 the standard one, 1 the older one (above).
void Snd_SetVolumeCurve(int curve);
// Settings for the following loads. The option is kept but changes nothing here; the mode is
// 0 decode at load, 2 stream while playing (any other value decodes).
void Snd_SetLoadOption(int option);
void Snd_SetLoadMode(int mode);
int Snd_GetLoadMode();
// A new sound from a whole file image (copied as needed; the caller may free it at once).
// `bufferCount` and `unused` are accepted for the callers' sake. -1 when the bytes are no
// sound that a decoder accepts.
int32_t Snd_LoadFromMem(std::span<const uint8_t> bytes, int bufferCount = 3, int unused = -1);
// A new handle that shares the sound's data and copies its volume, frequency and loop
// points; it plays on its own and outlives the source. -1 when `handle` is no sound.
int32_t Snd_Duplicate(int32_t handle, int bufferCount = 1);
// Deletes every sound. Harmless at any time, also before the device starts and after it ends.
void Snd_DeleteAll(int unused = 0);

// The sound's own sample rate in Hz; -1 for no sound.
int Snd_GetFrequency(int32_t handle);
// Starts playing: type 1 once, 3 looped (any other value plays once); fromStart 1 from the
// beginning, 0 from the current position (a sound that played to its end starts over).
void Snd_Play(int32_t handle, int type, int fromStart);
void Snd_Stop(int32_t handle, int unused = 0);
// 1 playing, 0 not playing, -1 no sound.
int Snd_IsPlaying(int32_t handle);
void Snd_SetVolume(int volume, int32_t handle);
// Plays at `hz` samples per second (pitch and speed together); 0 or less is the sound's own
// rate. Clamped to 1/16 .. 16 times the own rate.
void Snd_SetFrequency(int64_t hz, int32_t handle);
// The position the next continuing Snd_Play starts from (or, while playing, a jump).
void Snd_SetPositionMs(int64_t ms, int32_t handle);
void Snd_SetLoopStartMs(int64_t ms, int32_t handle);
void Snd_SetLoopStartSamples(int64_t samples, int32_t handle);
void Snd_SetLoopEndSamples(int64_t samples, int32_t handle);
// Position and length in milliseconds of the sound's own time; -1 for no sound.
int64_t Snd_GetPositionMs(int32_t handle);
int64_t Snd_GetLengthMs(int32_t handle);

// What a test can see of one sound; `exists` false for no sound.
struct Snd_VoiceInfo {
  bool exists = false;
  bool streamed = false;
  bool playing = false;
  bool looping = false;
  int volume = 255;
  int rate = 0;       // own sample rate
  int frequency = 0;  // current playback rate
  int channels = 0;
  int64_t position = 0;  // samples
  int64_t length = 0;    // samples
  int64_t loopStart = 0;
  int64_t loopEnd = -1;  // -1: the end of the sound
};
Snd_VoiceInfo Snd_Inspect(int32_t handle);
// The number of sounds that exist, and of those that play.
int Snd_SoundCount();
int Snd_PlayingCount();
// Output frames made by every resampler of the family since the process started: on which
// side of a call (the game's, or the mix's) resampling happens.
int64_t Snd_ResampledFrames();
// Bytes the decoders have read from file images since the process started.
int64_t Snd_ImageBytesRead();
