/*
 * Game_SoundPlatform forwards each method to one Snd_, Midi_, Sys_ or Time_ function, some with
 * fixed extra arguments. SoundPlatform() returns the object installed by SetSoundPlatform when
 * there is one, otherwise a default instance built on first use. SetSoundPlatform returns the
 * object it replaces so a caller can put it back; passing nullptr returns to the default.
 */
#include "sound/sound_platform.h"

#include "platform/midi.h"
#include "platform/snd.h"
#include "platform/sys.h"
#include "platform/timer.h"

namespace {

// A function-local static, so the pointer is null before any caller can read it, whatever the
// order of static initialisation.
Game_SoundPlatform*& Installed() {
  static Game_SoundPlatform* installed = nullptr;
  return installed;
}

}  // namespace

Game_SoundPlatform& SoundPlatform() {
  // Built on the first call even when another object is installed, so the default is there
  // whenever the slot is cleared.
  static Game_SoundPlatform real;
  Game_SoundPlatform* p = Installed();
  return p ? *p : real;
}

Game_SoundPlatform* SetSoundPlatform(Game_SoundPlatform* platform) {
  Game_SoundPlatform* previous = Installed();
  Installed() = platform;
  return previous;
}

void Game_SoundPlatform::SetLoadOption(int option) {
  Snd_SetLoadOption(option);
}
void Game_SoundPlatform::SetLoadMode(int mode) {
  Snd_SetLoadMode(mode);
}
int32_t Game_SoundPlatform::LoadFromMem(std::span<const uint8_t> bytes) {
  return Snd_LoadFromMem(bytes, 3, -1);
}
int Game_SoundPlatform::GetFrequency(int32_t handle) {
  return Snd_GetFrequency(handle);
}
void Game_SoundPlatform::Play(int32_t handle, int type, int fromStart) {
  Snd_Play(handle, type, fromStart);
}
void Game_SoundPlatform::Stop(int32_t handle) {
  Snd_Stop(handle, 0);
}
int Game_SoundPlatform::IsPlaying(int32_t handle) {
  return Snd_IsPlaying(handle);
}
void Game_SoundPlatform::SetVolume(int volume, int32_t handle) {
  Snd_SetVolume(volume, handle);
}
void Game_SoundPlatform::SetFrequency(int64_t hz, int32_t handle) {
  // Takes 64 bits because callers pass base frequency times speed over 100, which can exceed the
  // int range.
  Snd_SetFrequency(hz, handle);
}
void Game_SoundPlatform::SetPositionMs(int64_t ms, int32_t handle) {
  Snd_SetPositionMs(ms, handle);
}
void Game_SoundPlatform::SetLoopStartMs(int64_t ms, int32_t handle) {
  Snd_SetLoopStartMs(ms, handle);
}
void Game_SoundPlatform::SetLoopStartSamples(int64_t samples, int32_t handle) {
  Snd_SetLoopStartSamples(samples, handle);
}
void Game_SoundPlatform::SetLoopEndSamples(int64_t samples, int32_t handle) {
  Snd_SetLoopEndSamples(samples, handle);
}
int32_t Game_SoundPlatform::Duplicate(int32_t handle) {
  return Snd_Duplicate(handle, 1);
}
void Game_SoundPlatform::DeleteHandle(int32_t handle) {
  Sys_DeleteHandle(handle);
}
void Game_SoundPlatform::DeleteAll() {
  Snd_DeleteAll(0);
}
void Game_SoundPlatform::Wait(int ms) {
  Time_Wait(ms);
}
int64_t Game_SoundPlatform::GetPositionMs(int32_t handle) {
  return Snd_GetPositionMs(handle);
}
int64_t Game_SoundPlatform::GetLengthMs(int32_t handle) {
  return Snd_GetLengthMs(handle);
}

// Callers check this before MidiStop, MidiAdd and MidiDelete.
bool Game_SoundPlatform::MidiReady() {
  return Midi_IsOpen();
}
bool Game_SoundPlatform::MidiLoad() {
  return Midi_Load();
}
// Callers pass the database row plus one as id, so row 0 is song 1; MidiDelete takes the same id.
void Game_SoundPlatform::MidiAdd(const std::string& path, int id, const std::string& name) {
  Midi_AddListFromFile(path, id, name);
}
void Game_SoundPlatform::MidiDelete(int id) {
  Midi_DeleteListItem(id);
}
void Game_SoundPlatform::MidiClear() {
  Midi_ClearList();
}
void Game_SoundPlatform::MidiPlay(int id, int64_t startMs, int key) {
  Midi_Play(id, startMs, key);
}
void Game_SoundPlatform::MidiStop() {
  Midi_Stop();
}
void Game_SoundPlatform::MidiPause() {
  Midi_Pause();
}
void Game_SoundPlatform::MidiRestart() {
  Midi_Restart();
}
void Game_SoundPlatform::MidiSetVolume(int m) {
  Midi_SetMasterVolume(m);
}
void Game_SoundPlatform::MidiSetTempo(float factor) {
  // A factor of 1.0 is speed 100: PlayFile passes speed times 0.01.
  Midi_SetMasterTempo(factor);
}
int64_t Game_SoundPlatform::MidiPositionMs() {
  return Midi_GetPositionMs();
}
int64_t Game_SoundPlatform::MidiLengthMs(int id) {
  return Midi_GetLengthMs(id);
}
// ReportMidiSongNotices calls this and MidiTakeRefusedSongs each frame and logs each name once.
std::vector<std::string> Game_SoundPlatform::MidiTakeDenseSongs() {
  return Midi_TakeDenseSongs();
}
std::vector<std::string> Game_SoundPlatform::MidiTakeRefusedSongs() {
  return Midi_TakeRefusedSongs();
}
