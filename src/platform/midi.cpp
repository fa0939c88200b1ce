// The MIDI module over FluidSynth. The synthesizer is rendered inside the mixer (under its
// lock), so every player operation that FluidSynth does not allow during rendering (creating
// and deleting players above all) runs under the mixer lock too; loading instrument samples
// from the sound font, the one slow step, runs on the game thread outside it.
#include "platform/midi.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/midi_smf.h"
#include "platform/snd.h"
#include "platform/snd_mixer.h"

namespace {

// The synthesizer's gain at master volume 0; the volume steps are 0.5 dB.
constexpr double kFullGain = 0.6;
constexpr double kDecibelsPerStep = 0.5;
constexpr int kSilent = -127;
constexpr int kMaxBlock = 4096;

struct Song {
  std::vector<uint8_t> bytes;
  Midi_SongInfo info;
};

struct Module {
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  int soundFont = -1;
  std::string fontPath;
  fluid_player_t* player = nullptr;
  std::shared_ptr<const Song> song;  // the song in the player
  int id = 0;
  bool playing = false;
  int key = 0;
  int volume = 0;
  float tempo = 1.0f;
  std::map<int, std::shared_ptr<const Song>> list;
  std::vector<float> scratch = std::vector<float>(static_cast<size_t>(kMaxBlock) * 2);
};

Module& Midi() {
  static Module* module = new Module();  // lives as long as the mixer that renders it
  return *module;
}

std::unique_lock<std::mutex> MixerLock() {
  return std::unique_lock<std::mutex>(Snd_Mixer::Get().mutex);
}

// Called by the mixer under its lock.
void Render(float* mix, int frames) {
  Module& m = Midi();
  if (!m.synth) return;
  frames = std::min(frames, kMaxBlock);
  float* buffer = m.scratch.data();
  fluid_synth_write_float(m.synth, frames, buffer, 0, 2, buffer, 1, 2);
  for (int i = 0; i < frames * 2; ++i) mix[i] += buffer[i];
}

// The player hands every event of the song here: notes move by the key shift, except on the
// percussion channel, whose keys are instruments.
int OnEvent(void* data, fluid_midi_event_t* event) {
  auto* m = static_cast<Module*>(data);
  const int type = fluid_midi_event_get_type(event);
  const int channel = fluid_midi_event_get_channel(event);
  if (m->key != 0 && channel != 9 && (type == 0x90 || type == 0x80)) {
    const int key = fluid_midi_event_get_key(event) + m->key;
    if (key < 0 || key > 127) return FLUID_OK;
    if (type == 0x90) {
      return fluid_synth_noteon(m->synth, channel, key, fluid_midi_event_get_velocity(event));
    }
    return fluid_synth_noteoff(m->synth, channel, key);
  }
  return fluid_synth_handle_midi_event(m->synth, event);
}

// Under the mixer lock.
void DropPlayer(Module& m) {
  if (m.player) {
    fluid_player_stop(m.player);
    delete_fluid_player(m.player);
    m.player = nullptr;
  }
  if (m.synth) fluid_synth_all_notes_off(m.synth, -1);
  m.song.reset();
  m.id = 0;
  m.playing = false;
}

void ApplyGain(Module& m) {
  if (!m.synth) return;
  const double gain =
      m.volume <= kSilent ? 0.0 : kFullGain * std::pow(10.0, m.volume * kDecibelsPerStep / 20.0);
  fluid_synth_set_gain(m.synth, static_cast<float>(gain));
}

void Quiet() {
  // FluidSynth reports missing presets and the like on stderr; only its errors matter here.
  for (int level : {FLUID_WARN, FLUID_INFO, FLUID_DBG})
    fluid_set_log_function(level, nullptr, nullptr);
}

}  // namespace

std::string Midi_FindSoundFont() {
  if (const char* env = std::getenv("SOUND_FONT"); env && *env) return env;
  for (const char* path :
       {"/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf2/default-GM.sf2",
        "/usr/share/soundfonts/default.sf2", "/usr/share/soundfonts/FluidR3_GM.sf2"}) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) return path;
  }
  return {};
}

bool Midi_Open(const std::string& soundFont, std::string& error) {
  Module& m = Midi();
  if (m.synth && m.fontPath == soundFont) return true;
  Midi_Close();
  Quiet();
  if (soundFont.empty()) {
    error = "no General MIDI sound font is installed (set SOUND_FONT)";
    return false;
  }
  fluid_settings_t* settings = new_fluid_settings();
  fluid_settings_setnum(settings, "synth.sample-rate", kSndOutputRate);
  fluid_settings_setint(settings, "synth.dynamic-sample-loading", 1);
  fluid_settings_setstr(settings, "player.timing-source", "sample");
  fluid_settings_setint(settings, "synth.cpu-cores", 1);
  fluid_synth_t* synth = new_fluid_synth(settings);
  const int font = synth ? fluid_synth_sfload(synth, soundFont.c_str(), 1) : FLUID_FAILED;
  if (font == FLUID_FAILED) {
    error = "cannot load the sound font " + soundFont;
    if (synth) delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    return false;
  }
  {
    auto lock = MixerLock();
    m.settings = settings;
    m.synth = synth;
    m.soundFont = font;
    m.fontPath = soundFont;
    m.volume = 0;
    m.tempo = 1.0f;
    ApplyGain(m);
    Snd_Mixer::Get().extra = &Render;
  }
  return true;
}

bool Midi_IsOpen() {
  return Midi().synth != nullptr;
}

void Midi_Close() {
  Module& m = Midi();
  fluid_synth_t* synth = nullptr;
  fluid_settings_t* settings = nullptr;
  {
    auto lock = MixerLock();
    DropPlayer(m);
    Snd_Mixer::Get().extra = nullptr;
    synth = m.synth;
    settings = m.settings;
    m.synth = nullptr;
    m.settings = nullptr;
    m.fontPath.clear();
  }
  m.list.clear();
  if (synth) delete_fluid_synth(synth);
  if (settings) delete_fluid_settings(settings);
}

void Midi_AddListFromMemory(std::span<const uint8_t> bytes, int id) {
  Module& m = Midi();
  if (!m.synth) return;
  auto song = std::make_shared<Song>();
  song->bytes.assign(bytes.begin(), bytes.end());
  song->info = Midi_ReadSong(bytes);
  // Load the instruments' samples now, on the game thread: a program change while the song
  // plays then finds them in memory instead of reading the sound font during rendering.
  for (const Midi_Preset& p : song->info.presets) {
    if (fluid_synth_pin_preset(m.synth, m.soundFont, p.bank, p.program) != FLUID_OK &&
        p.bank != 0 && p.bank != 128) {
      fluid_synth_pin_preset(m.synth, m.soundFont, 0, p.program);  // the synth falls back so
    }
  }
  m.list[id] = std::move(song);
}

void Midi_DeleteListItem(int id) {
  Midi().list.erase(id);
}

void Midi_ClearList() {
  Midi().list.clear();
}

void Midi_Play(int id, int64_t startMs, int key) {
  Module& m = Midi();
  if (!m.synth) return;
  auto it = m.list.find(id);
  auto lock = MixerLock();
  DropPlayer(m);
  if (it == m.list.end() || !it->second->info.valid) return;
  m.song = it->second;
  m.player = new_fluid_player(m.synth);
  if (!m.player) return;
  fluid_player_set_playback_callback(m.player, &OnEvent, &m);
  fluid_player_add_mem(m.player, m.song->bytes.data(), m.song->bytes.size());
  fluid_player_set_loop(m.player, -1);
  fluid_player_set_tempo(m.player, FLUID_PLAYER_TEMPO_INTERNAL, m.tempo);
  m.key = std::clamp(key, -24, 24);
  m.id = id;
  // A seek is taken only before the player starts: until its first rendered block it has
  // not read the file, and a playing player refuses ticks past the (still empty) song.
  const int64_t tick = Midi_MsToTicks(m.song->info, startMs);
  if (tick > 0) fluid_player_seek(m.player, static_cast<int>(std::min<int64_t>(tick, INT32_MAX)));
  fluid_player_play(m.player);
  m.playing = true;
}

void Midi_Stop() {
  Module& m = Midi();
  auto lock = MixerLock();
  if (m.player) fluid_player_stop(m.player);
  if (m.synth) fluid_synth_all_notes_off(m.synth, -1);
  m.playing = false;
}

void Midi_Pause() {
  Midi_Stop();
}

void Midi_Restart() {
  Module& m = Midi();
  auto lock = MixerLock();
  if (!m.player || m.playing) return;
  fluid_player_play(m.player);
  m.playing = true;
}

void Midi_SetMasterVolume(int volume) {
  Module& m = Midi();
  auto lock = MixerLock();
  m.volume = std::min(volume, 0);
  ApplyGain(m);
}

void Midi_SetMasterTempo(float factor) {
  Module& m = Midi();
  auto lock = MixerLock();
  m.tempo = std::isfinite(factor) ? std::clamp(factor, 0.001f, 1000.0f) : 1.0f;
  if (m.player) fluid_player_set_tempo(m.player, FLUID_PLAYER_TEMPO_INTERNAL, m.tempo);
}

int64_t Midi_GetPositionMs() {
  Module& m = Midi();
  auto lock = MixerLock();
  if (!m.player || !m.song) return 0;
  return Midi_TicksToMs(m.song->info, std::max(0, fluid_player_get_current_tick(m.player)));
}

int64_t Midi_GetLengthMs(int id) {
  Module& m = Midi();
  auto it = m.list.find(id);
  if (it == m.list.end()) return 0;
  return Midi_TicksToMs(it->second->info, it->second->info.lengthTicks);
}

Midi_State Midi_Inspect() {
  Module& m = Midi();
  auto lock = MixerLock();
  Midi_State s;
  s.id = m.id;
  s.playing = m.playing;
  s.tick = m.player ? fluid_player_get_current_tick(m.player) : 0;
  s.key = m.key;
  s.volume = m.volume;
  s.tempo = m.tempo;
  if (m.synth) {
    fluid_voice_t* voices[256];
    fluid_synth_get_voicelist(m.synth, voices, 256, -1);
    for (fluid_voice_t* v : voices) {
      if (!v) break;
      if (fluid_voice_is_on(v))
        s.notes.push_back({fluid_voice_get_channel(v), fluid_voice_get_key(v)});
    }
  }
  return s;
}
