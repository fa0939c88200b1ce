// What the sound manager asks of the platform: the sound family (platform/snd.h), handle
// deletion, a short wait, and the MIDI player module (platform/midi.h), whose calls do
// nothing while it is not open (a game that does not select MIDI, or a missing sound font).
//
// The installed object forwards to the real platform; tests install a subclass that
// records the calls in order (and may still forward them).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class Game_SoundPlatform {
 public:
  virtual ~Game_SoundPlatform() = default;

  virtual void SetLoadOption(int option);
  virtual void SetLoadMode(int mode);
  virtual int32_t LoadFromMem(std::span<const uint8_t> bytes);
  virtual int GetFrequency(int32_t handle);
  virtual void Play(int32_t handle, int type, int fromStart);
  virtual void Stop(int32_t handle);
  virtual int IsPlaying(int32_t handle);
  virtual void SetVolume(int volume, int32_t handle);
  virtual void SetFrequency(int64_t hz, int32_t handle);
  virtual void SetPositionMs(int64_t ms, int32_t handle);
  virtual void SetLoopStartMs(int64_t ms, int32_t handle);
  virtual void SetLoopStartSamples(int64_t samples, int32_t handle);
  virtual void SetLoopEndSamples(int64_t samples, int32_t handle);
  virtual int32_t Duplicate(int32_t handle);
  virtual void DeleteHandle(int32_t handle);
  virtual void DeleteAll();
  virtual void Wait(int ms);
  virtual int64_t GetPositionMs(int32_t handle);
  virtual int64_t GetLengthMs(int32_t handle);

  // The MIDI player. MidiReady: its operations do something (the module is open).
  // MidiLoad: loads what playing needs on first use; false only when that fails now (the
  // player is then closed).
  virtual bool MidiReady();
  virtual bool MidiLoad();
  // Lists the file at `path` (of the file layer), which the player reads when it plays it.
  virtual void MidiAdd(const std::string& path, int id, const std::string& name);
  virtual void MidiDelete(int id);
  virtual void MidiClear();
  virtual void MidiPlay(int id, int64_t startMs, int key);
  virtual void MidiStop();
  virtual void MidiPause();
  virtual void MidiRestart();
  virtual void MidiSetVolume(int m);
  virtual void MidiSetTempo(float factor);
  virtual int64_t MidiPositionMs();
  virtual int64_t MidiLengthMs(int id);
  // The names of the songs that stopped looping for their events, and of those refused for
  // the memory they would take, since the last call.
  virtual std::vector<std::string> MidiTakeDenseSongs();
  virtual std::vector<std::string> MidiTakeRefusedSongs();
};

// The installed platform; the real one until a test installs another.
Game_SoundPlatform& SoundPlatform();
// Installs `platform` (not owned; null restores the real one) and returns the previous one.
Game_SoundPlatform* SetSoundPlatform(Game_SoundPlatform* platform);
