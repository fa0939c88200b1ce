// The MIDI module over FluidSynth. The synthesizer is rendered inside the mixer (under its
// lock), so every player operation that FluidSynth does not allow during rendering (creating
// and deleting players above all) runs under the mixer lock too; opening the library,
// parsing the sound font and loading instrument samples, the slow steps, run on the game
// thread outside it.
#include "platform/midi.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "platform/midi_catch_up.h"
#include "platform/midi_fluid.h"
#include "platform/midi_message.h"
#include "platform/midi_pace.h"
#include "platform/midi_sf2.h"
#include "platform/midi_smf.h"
#include "platform/snd.h"
#include "platform/snd_mixer.h"

namespace {

constexpr const char* kSoundFonts[] = {
    "/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf2/default-GM.sf2",
    "/usr/share/soundfonts/default.sf2", "/usr/share/soundfonts/FluidR3_GM.sf2"};

// The synthesizer's gain where a sampled sound plays at its full gain. FluidSynth's own
// default (0.2) leaves room for dozens of voices, and General MIDI fonts are voiced softer
// than finished recordings: at this gain a full-volume song of a few voices plays about as
// loud as the same song recorded and played at full volume (within about 1 dB).
//
// The master volume scales the synthesizer's output, not its gain: FluidSynth ends a voice
// that starts, or plays on, while its gain is 0 (or as low as 1e-7), and never brings it
// back. A song starts at volume -127 and is raised by its fade: with the volume on the gain,
// every note of its first frame was lost, and any note held through a volume of 0.
constexpr double kFullGain = 1.7;
constexpr int kSilent = -127;
constexpr int kMaxBlock = 4096;
// A new master volume is reached over this many frames (1 ms, as the mixer ramps a sampled
// sound's gain), so that fades do not click.
constexpr int kGainRampFrames = 48;
// FluidSynth renders (and moves its player) in blocks of this many frames.
constexpr int kSynthBlock = 64;
// A looping song comes round again in the block after its end and hands all its events to
// the synthesizer once more: one that lasts less than this many blocks would do so so often
// that its events took the machine, so it plays once instead.
constexpr int kMinLoopBlocks = 16;
// FluidSynth's player takes a tempo change only from its next block, so after a very fast
// tempo it may reach the end of a song far sooner than the tempo map says: a song that comes
// round again sooner than this after its last start stops looping.
constexpr int kMinRestartBlocks = kMinLoopBlocks / 2;
// The most events a looping song may hand to the synthesizer in a second of sound, pass after
// pass, is the pace of midi_pace.h, each weighed by its cost (midi_message.h); a denser song
// plays once. A MIDI cable carries some 1,500 messages a second, so a song made for one stays
// far below. An event costs the synthesizer a few microseconds (some 6 where every voice is
// taken), so this bound keeps a looping song to a few per cent of a core, where one of 100,000
// events in 25 ms took the game down to 18 frames a second.
constexpr double kMaxLoopEventsPerSecond = kMidiMessagesPerSecond;
// Meta events (tempo, text) cost the synthesizer nothing, but the player's hand-over of them
// is counted as one message each.
constexpr int kMetaWeight = 1;
// FluidSynth's event type of a text meta event.
constexpr int kTextEventType = 0x01;

struct Song {
  std::vector<uint8_t> bytes;
  Midi_SongInfo info;
};

struct Module {
  Midi_Fluid fluid;  // valid while `hasFluid` is set
  bool hasFluid = false;
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  int soundFont = -1;
  std::string fontPath;                  // set while open, before the font is loaded too
  std::set<std::pair<int, int>> pinned;  // bank and program of each preset in memory
  fluid_player_t* player = nullptr;
  std::shared_ptr<const Song> song;  // the song in the player
  int id = 0;
  bool playing = false;
  bool settled = false;     // the song's first block is rendered
  int64_t songMs = 0;       // the song's length in file time when it may loop, else 0
  bool looping = false;     // the player starts the song again after its end
  int lastTick = 0;         // the player's tick at its last block
  int64_t sinceStart = 0;   // frames rendered since the song last started
  bool fromStart = false;   // the song last started at its tick 0 (not a seek): a whole pass
  int64_t costAtStart = 0;  // `cost` when it did
  int64_t events = 0;       // handed over by the player since Midi_Play
  int64_t cost = 0;         // their weight (midi_message.h)
  Midi_CatchUp catchUp;     // of a start position, in the song's first block
  Midi_Pace pace;           // of the messages handed on to the synthesizer
  int64_t handedOn = 0;     // messages handed on since Midi_Play
  fluid_midi_event_t* carriedEvent = nullptr;  // a carried message, handed on
  int64_t restarts = 0;                        // since Midi_Play
  bool toldDense = false;                      // the song is in `denseSongs` since Midi_Play
  std::vector<int> denseSongs;                 // stopped looping for their events, not yet taken
  int key = 0;
  int volume = 0;
  float gain = 0.0f;       // of the master volume, on the synthesizer's output
  float lastGain = -1.0f;  // where the last block ended (-1: no block yet)
  float tempo = 1.0f;
  std::map<int, std::shared_ptr<const Song>> list;
  std::vector<float> scratch = std::vector<float>(static_cast<size_t>(kMaxBlock) * 2);
  Midi_Problem problem;
};

Module& Midi() {
  static Module* module = new Module();  // lives as long as the mixer that renders it
  return *module;
}

std::unique_lock<std::mutex> MixerLock() {
  return std::unique_lock<std::mutex>(Snd_Mixer::Get().mutex);
}

// The song stops looping because it hands over more than the loop allows: said once a play.
void TellDense(Module& m) {
  if (m.toldDense) return;
  m.toldDense = true;
  m.denseSongs.push_back(m.id);
}

// The song loops while it lasts kMinLoopBlocks at the tempo in force and hands over no more
// than kMaxLoopEventsPerSecond a second of it; else it plays to its end once. Under the mixer
// lock.
void UpdateLoop(Module& m) {
  if (!m.player || !m.settled) return;
  const double seconds = static_cast<double>(m.songMs) / 1000.0 / m.tempo;
  const bool lasts = seconds * kSndOutputRate >= kMinLoopBlocks * kSynthBlock;
  const bool dense = static_cast<double>(m.song->info.cost) > seconds * kMaxLoopEventsPerSecond;
  const bool loop = lasts && !dense;
  if (lasts && dense) TellDense(m);
  if (loop == m.looping) return;
  m.fluid.playerSetLoop(m.player, loop ? -1 : 0);
  m.looping = loop;
}

void FinishCatchUp(Module& m);

// After the song's first block, once: its length in time comes from our reader's tempo map.
// FluidSynth's player would start a song it refuses, or finds of no length, again and again
// without end inside one block, so a song loops only when the player still plays after the
// first block (a refused song has ended by then) and counts ticks in it (one walk of the
// song; where its count is the lower, it holds). A song longer than the player's tick counter
// reaches plays once.
void SettleSong(Module& m) {
  if (m.catchUp.Active()) FinishCatchUp(m);
  m.settled = true;
  m.songMs = 0;
  const int64_t ticks = m.song->info.lengthTicks;
  if (ticks > 0 && ticks <= INT32_MAX &&
      m.fluid.playerGetStatus(m.player) == FLUID_PLAYER_PLAYING) {
    const int64_t counted = m.fluid.playerGetTotalTicks(m.player);
    if (counted > 0) m.songMs = Midi_TicksToMs(m.song->info, std::min(ticks, counted));
  }
  UpdateLoop(m);
}

// The player hands over its tick at each of its blocks where it moved, after the events up
// to it, and tick 0 again when it starts its song anew (after the events at tick 0). Past a
// tempo of 0 its tick counter overflows to about INT_MIN, so any tick before a 0 means a new
// start.
//
// A pass may take less time than the tempo map says (see kMinRestartBlocks), so each whole
// pass is judged again as it ends: one that came round too soon, or handed over more events
// than its time allows, ends the looping.
//
// The first tick after a start position ends its catch-up: every message before it has come.
int OnTick(void* data, int tick) {
  auto* m = static_cast<Module*>(data);
  if (m->catchUp.Active()) FinishCatchUp(*m);
  if (tick == 0 && m->lastTick != 0) {
    ++m->restarts;
    const int64_t handed = m->cost - m->costAtStart;
    const double seconds = static_cast<double>(m->sinceStart) / kSndOutputRate;
    const bool dense = static_cast<double>(handed) > seconds * kMaxLoopEventsPerSecond;
    if (m->fromStart && (m->sinceStart < kMinRestartBlocks * kSynthBlock || dense)) {
      if (dense) TellDense(*m);
      m->songMs = 0;
      UpdateLoop(*m);
    }
    m->sinceStart = 0;
  }
  if (tick == 0) {
    m->fromStart = true;
    m->costAtStart = m->cost;
  }
  m->lastTick = tick;
  return FLUID_OK;
}

// Hands one message to the synthesizer.
int HandOn(Module& m, const Midi_Message& c, Midi_Sysex sysex) {
  const Midi_Fluid& f = m.fluid;
  ++m.handedOn;
  if (c.type == kMidiSysexType) {
    return f.sysex(m.synth, reinterpret_cast<const char*>(sysex.data()),
                   static_cast<int>(sysex.size()), nullptr, nullptr, nullptr, 0);
  }
  if (c.type == 0x90) return f.noteOn(m.synth, c.channel, c.first, c.second);
  if (c.type == 0x80) return f.noteOff(m.synth, c.channel, c.first);
  if (!m.carriedEvent && !(m.carriedEvent = f.newEvent())) return FLUID_FAILED;
  f.eventSetType(m.carriedEvent, c.type);
  f.eventSetChannel(m.carriedEvent, c.channel);
  f.eventSetKey(m.carriedEvent, c.first);  // the first data value of every kind
  f.eventSetVelocity(m.carriedEvent, c.second);
  return f.handleMidiEvent(m.synth, m.carriedEvent);
}

// Called by the mixer under its lock.
void Render(float* mix, int frames) {
  Module& m = Midi();
  if (!m.synth) return;
  frames = std::min(frames, kMaxBlock);
  float* buffer = m.scratch.data();
  int done = 0;
  while (done < frames) {
    // A synthesizer block at a time while the song is new (by the end of its first block the
    // player has read it) or loops (so that the time from one start to the next is counted
    // to the block).
    // Carried messages are handed on block by block too, as the pace affords them.
    const bool carrying = m.pace.Carried() > 0;
    const bool watch = m.player && m.playing && (!m.settled || m.looping || carrying);
    const int n = watch ? std::min(frames - done, kSynthBlock) : frames - done;
    float* at = buffer + static_cast<ptrdiff_t>(done) * 2;
    m.pace.Advance(n, kSndOutputRate);
    if (carrying && m.playing) {
      m.pace.Drain([&](const Midi_Message& c, Midi_Sysex sysex) { HandOn(m, c, sysex); });
    }
    m.fluid.writeFloat(m.synth, n, at, 0, 2, at, 1, 2);
    done += n;
    if (m.player && m.playing) m.sinceStart += n;
    if (watch && !m.settled) SettleSong(m);
  }
  // The master volume, reached over the first kGainRampFrames from where the last block ended.
  float gain = m.lastGain < 0.0f ? m.gain : m.lastGain;
  const int ramp = gain == m.gain ? 0 : std::min(frames, kGainRampFrames);
  const float step = ramp > 0 ? (m.gain - gain) / static_cast<float>(ramp) : 0.0f;
  for (int f = 0; f < frames; ++f) {
    if (f < ramp) gain += step;
    if (f == ramp) gain = m.gain;
    mix[f * 2] += buffer[f * 2] * gain;
    mix[f * 2 + 1] += buffer[f * 2 + 1] * gain;
  }
  m.lastGain = m.gain;
}

// One message on its way to the synthesizer: at the pace's rate, carried with its bytes
// where a block does not afford it.
int Deliver(Module& m, const Midi_Message& message, Midi_Sysex sysex) {
  if (m.pace.Repeats(message, sysex)) return FLUID_OK;
  if (!m.pace.Take(message)) {
    m.pace.Carry(message, sysex);
    return FLUID_OK;
  }
  m.pace.Handed(message, sysex);
  return HandOn(m, message, sysex);
}

void FinishCatchUp(Module& m) {
  m.catchUp.Finish();
  m.catchUp.Deliver([&](const Midi_Message& c, Midi_Sysex sysex) { Deliver(m, c, sysex); });
}

// The bytes of a system exclusive message of the player. FluidSynth 2.3 has no getter for
// them, but keeps them where it keeps a text event's (fluid_midi_event_set_sysex and
// fluid_midi_event_set_text fill the same two fields), and its text getter reads those once
// the event says it is text: the player's event is shown as text for that call and set back.
// False where the library keeps them elsewhere.
bool SysexOf(const Module& m, fluid_midi_event_t* event, Midi_Sysex& sysex) {
  const Midi_Fluid& f = m.fluid;
  void* data = nullptr;
  int size = 0;
  f.eventSetType(event, kTextEventType);
  const int got = f.eventGetText(event, &data, &size);
  f.eventSetType(event, kMidiSysexType);
  // The song's own bytes hold every message the player read from it.
  if (got != FLUID_OK || data == nullptr || size < 0 ||
      static_cast<size_t>(size) > m.song->bytes.size()) {
    return false;
  }
  sysex = Midi_Sysex(static_cast<const uint8_t*>(data), static_cast<size_t>(size));
  return true;
}

// The player hands every event of the song here: notes move by the key shift, except on the
// percussion channel, whose keys are instruments. Channel and system exclusive messages go on
// to the synthesizer at the pace's rate, in their order; in the first block of a start
// position, through its catch-up. The meta events cost the synthesizer nothing.
int OnEvent(void* data, fluid_midi_event_t* event) {
  auto* m = static_cast<Module*>(data);
  const Midi_Fluid& f = m->fluid;
  ++m->events;
  const int type = f.eventGetType(event);
  Midi_Message message;
  message.type = static_cast<uint8_t>(type);
  Midi_Sysex sysex;
  if (type == kMidiSysexType) {
    if (!SysexOf(*m, event, sysex)) {
      m->cost += kMidiResetWeight;
      return f.handleMidiEvent(m->synth, event);
    }
    message.weight = static_cast<uint8_t>(Midi_SysexWeight(sysex));
  } else if (type < 0x80 || type > kMidiSysexType) {
    m->cost += kMetaWeight;
    return f.handleMidiEvent(m->synth, event);
  } else {
    message.channel = static_cast<uint8_t>(f.eventGetChannel(event));
    message.first = static_cast<int16_t>(f.eventGetKey(event));
    message.second = static_cast<int16_t>(f.eventGetVelocity(event));
    if (m->key != 0 && message.channel != 9 && (type == 0x90 || type == 0x80)) {
      const int key = message.first + m->key;
      if (key < 0 || key > 127) return FLUID_OK;
      message.first = static_cast<int16_t>(key);
    }
  }
  m->cost += message.weight;
  if (m->catchUp.Active()) {
    m->catchUp.Take(message, sysex);
    if (m->catchUp.Ready()) {
      m->catchUp.Deliver([&](const Midi_Message& c, Midi_Sysex s) { Deliver(*m, c, s); });
    }
    return FLUID_OK;
  }
  return Deliver(*m, message, sysex);
}

// Under the mixer lock.
void DropPlayer(Module& m) {
  if (m.player) {
    m.fluid.playerStop(m.player);
    m.fluid.deletePlayer(m.player);
    m.player = nullptr;
  }
  if (m.synth) m.fluid.allNotesOff(m.synth, -1);
  m.song.reset();
  m.id = 0;
  m.playing = false;
  m.settled = false;
  m.songMs = 0;
  m.looping = false;
  m.lastTick = 0;
  m.sinceStart = 0;
  m.fromStart = false;
  m.costAtStart = 0;
  m.events = 0;
  m.cost = 0;
  m.restarts = 0;
  m.handedOn = 0;
  m.toldDense = false;
  m.catchUp.Cancel();
  m.pace.Clear();
}

// The sound manager's volume percent that a master volume carries (see the header).
double PercentOf(int volume, int curve) {
  double m = volume;
  if (curve == 1) {
    m *= 2.0;
  } else if (m < -110.0) {
    m = -110.0 + 2.0 * (m + 110.0);
  }
  // The manager truncates toward zero: the value it meant lies up to one step lower.
  return std::max(0.0, (m - 0.5) / 1.27 + 110.0);
}

// Under the mixer lock: the gain on the synthesizer's output, that of a sampled sound of the
// same percent on the mixer's curve.
void ApplyGain(Module& m) {
  const Snd_Mixer& mixer = Snd_Mixer::Get();
  m.gain = 0.0f;
  if (m.volume > kSilent) {
    // The platform volume the manager gives a sampled sound of p percent: 2.5 p, or p under
    // the older curve (which itself scales by 2.55).
    const double percent = PercentOf(m.volume, mixer.curve);
    const double platform = percent * (mixer.curve == 1 ? 1.0 : 2.5);
    m.gain = mixer.Gain(static_cast<int>(std::lround(std::min(platform, 255.0))));
  }
}

// Loads the samples of the instruments a song uses, on the calling thread: a program change
// while the song plays then finds them in memory instead of reading the sound font during
// rendering.
void PinPresets(Module& m, const Song& song) {
  for (const Midi_Preset& p : song.info.presets) {
    if (!m.pinned.insert({p.bank, p.program}).second) continue;
    if (m.fluid.pinPreset(m.synth, m.soundFont, p.bank, p.program) != FLUID_OK && p.bank != 0 &&
        p.bank != 128) {
      m.fluid.pinPreset(m.synth, m.soundFont, 0, p.program);  // the synth falls back so
    }
  }
}

// Starts the synthesizer with the font; false with the reason in `error`.
bool StartSynth(Module& m, std::string& error) {
  const Midi_Fluid& f = m.fluid;
  // FluidSynth reports missing presets and the like on stderr; only its errors matter here.
  for (int level : {FLUID_WARN, FLUID_INFO, FLUID_DBG}) f.setLogFunction(level, nullptr, nullptr);
  fluid_settings_t* settings = f.newSettings();
  f.settingsSetNum(settings, "synth.sample-rate", kSndOutputRate);
  f.settingsSetInt(settings, "synth.dynamic-sample-loading", 1);
  f.settingsSetStr(settings, "player.timing-source", "sample");
  f.settingsSetInt(settings, "synth.cpu-cores", 1);
  fluid_synth_t* synth = settings ? f.newSynth(settings) : nullptr;
  const int font = synth ? f.sfload(synth, m.fontPath.c_str(), 1) : FLUID_FAILED;
  if (font == FLUID_FAILED) {
    error = "cannot load the sound font " + m.fontPath;
    if (synth) f.deleteSynth(synth);
    if (settings) f.deleteSettings(settings);
    return false;
  }
  f.setGain(synth, static_cast<float>(kFullGain));
  auto lock = MixerLock();
  m.settings = settings;
  m.synth = synth;
  m.soundFont = font;
  m.lastGain = -1.0f;
  Snd_Mixer::Get().extra = &Render;
  return true;
}

struct LibraryOpening {
  bool ok = false;
  Midi_Fluid fluid;
  std::string error;
};

LibraryOpening OpenLibrary() {
  LibraryOpening opening;
  opening.ok = Midi_OpenFluid(opening.fluid, opening.error);
  return opening;
}

// The opening begun on a thread; at exit its end is waited for.
std::future<LibraryOpening>& PendingOpening() {
  static std::future<LibraryOpening> pending;
  return pending;
}

}  // namespace

std::string Midi_FindSoundFont() {
  if (const char* env = std::getenv("SOUND_FONT"); env && *env) return env;
  for (const char* path : kSoundFonts) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) return path;
  }
  return {};
}

bool Midi_Open(const std::string& soundFont, std::string& error) {
  Module& m = Midi();
  if (!m.fontPath.empty() && m.fontPath == soundFont) return true;
  Midi_Close();
  std::error_code ec;
  if (soundFont.empty()) {
    error = "no General MIDI sound font is installed (set SOUND_FONT)";
  } else if (!std::filesystem::is_regular_file(soundFont, ec)) {
    error = "the sound font " + soundFont + " is not there";
  } else if (const Midi_SoundFontCheck check = Midi_CheckSoundFontFile(soundFont); !check.ok) {
    error = "the sound font " + soundFont + " is refused: " + check.problem;
  } else {
    m.fontPath = soundFont;
    m.volume = 0;
    m.tempo = 1.0f;
    auto lock = MixerLock();
    ApplyGain(m);
    return true;
  }
  m.problem = {false, soundFont.empty() ? kSoundFonts[0] : soundFont, error};
  return false;
}

bool Midi_IsOpen() {
  return !Midi().fontPath.empty();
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
    m.pinned.clear();
  }
  m.list.clear();
  if (synth) m.fluid.deleteSynth(synth);
  if (settings) m.fluid.deleteSettings(settings);
}

void Midi_BeginLoadingLibrary() {
  std::future<LibraryOpening>& pending = PendingOpening();
  if (pending.valid()) pending.wait();
  pending = std::async(std::launch::async, &OpenLibrary);
}

bool Midi_LoadLibrary() {
  std::future<LibraryOpening>& pending = PendingOpening();
  const LibraryOpening opening = pending.valid() ? pending.get() : OpenLibrary();
  Module& m = Midi();
  if (!opening.ok) {
    Midi_Close();
    {
      auto lock = MixerLock();
      m.hasFluid = false;
    }
    m.problem = {true, kMidiLibrary, opening.error};
    return false;
  }
  auto lock = MixerLock();
  m.fluid = opening.fluid;
  m.hasFluid = true;
  return true;
}

bool Midi_Load() {
  Module& m = Midi();
  if (m.synth || m.fontPath.empty()) return true;
  if (!m.hasFluid && !Midi_LoadLibrary()) return false;
  std::string error;
  if (!StartSynth(m, error)) {
    m.problem = {false, m.fontPath, error};
    Midi_Close();
    return false;
  }
  for (const auto& [id, song] : m.list) PinPresets(m, *song);
  return true;
}

Midi_Problem Midi_LastProblem() {
  return Midi().problem;
}

void Midi_AddListFromMemory(std::span<const uint8_t> bytes, int id) {
  Module& m = Midi();
  if (m.fontPath.empty()) return;
  auto song = std::make_shared<Song>();
  song->bytes.assign(bytes.begin(), bytes.end());
  song->info = Midi_ReadSong(bytes);
  if (m.synth) PinPresets(m, *song);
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
  if (!Midi_Load() || !m.synth) return;
  const Midi_Fluid& f = m.fluid;
  auto it = m.list.find(id);
  auto lock = MixerLock();
  DropPlayer(m);
  if (it == m.list.end() || !it->second->info.valid) return;
  m.song = it->second;
  m.id = id;
  m.key = std::clamp(key, -24, 24);
  // No events in time: silence, with no player to restart it.
  if (m.song->info.lengthTicks <= 0) return;
  m.player = f.newPlayer(m.synth);
  if (!m.player) return;
  f.playerSetCallback(m.player, &OnEvent, &m);
  f.playerSetTickCallback(m.player, &OnTick, &m);
  f.playerAddMem(m.player, m.song->bytes.data(), m.song->bytes.size());
  f.playerSetTempo(m.player, FLUID_PLAYER_TEMPO_INTERNAL, m.tempo);
  // A seek is taken only before the player starts: until its first rendered block it has
  // not read the file, and a playing player refuses ticks past the (still empty) song. A
  // start past the end plays from the beginning, as the looping song would reach it.
  const int64_t tick = Midi_MsToTicks(m.song->info, startMs);
  if (tick > 0 && tick < std::min<int64_t>(m.song->info.lengthTicks, INT32_MAX)) {
    if (f.playerSeek(m.player, static_cast<int>(tick)) == FLUID_OK) m.catchUp.Begin();
  }
  f.playerPlay(m.player);
  m.playing = true;
}

void Midi_Stop() {
  Module& m = Midi();
  auto lock = MixerLock();
  if (m.player) m.fluid.playerStop(m.player);
  if (m.synth) m.fluid.allNotesOff(m.synth, -1);
  m.pace.Clear();  // its notes are ended: none that waited may sound after them
  m.playing = false;
}

void Midi_Pause() {
  Module& m = Midi();
  auto lock = MixerLock();
  if (m.player) m.fluid.playerStop(m.player);
  if (m.synth) m.fluid.allNotesOff(m.synth, -1);
  m.pace.DropNotes();  // the notes that waited would sound after the ones of their time ended
  m.playing = false;
}

void Midi_Restart() {
  Module& m = Midi();
  auto lock = MixerLock();
  if (!m.player || m.playing) return;
  m.fluid.playerPlay(m.player);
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
  if (m.player) m.fluid.playerSetTempo(m.player, FLUID_PLAYER_TEMPO_INTERNAL, m.tempo);
  UpdateLoop(m);
}

std::vector<int> Midi_TakeDenseSongs() {
  Module& m = Midi();
  auto lock = MixerLock();
  std::vector<int> ids;
  ids.swap(m.denseSongs);
  return ids;
}

int64_t Midi_GetPositionMs() {
  Module& m = Midi();
  auto lock = MixerLock();
  if (!m.player || !m.song) return 0;
  const int tick = m.fluid.playerGetCurrentTick(m.player);
  return Midi_TicksToMs(m.song->info, std::max(0, tick));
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
  s.loaded = m.synth != nullptr;
  s.id = m.id;
  s.playing = m.playing;
  s.tick = m.player ? m.fluid.playerGetCurrentTick(m.player) : 0;
  s.key = m.key;
  s.volume = m.volume;
  s.tempo = m.tempo;
  s.looping = m.looping;
  s.events = m.events;
  s.carried = static_cast<int64_t>(m.pace.Carried());
  s.handedOn = m.handedOn;
  s.restarts = m.restarts;
  if (m.synth) {
    const Midi_Fluid& f = m.fluid;
    for (int c = 0; c < 16; ++c) {
      Midi_Channel& channel = s.channels.emplace_back();
      int font = 0;
      f.getProgram(m.synth, c, &font, &channel.bank, &channel.program);
      channel.controllers.resize(128);
      for (int i = 0; i < 128; ++i) {
        f.getCc(m.synth, c, i, &channel.controllers[static_cast<size_t>(i)]);
      }
      f.getPitchBend(m.synth, c, &channel.pitchBend);
      f.getPitchWheelSens(m.synth, c, &channel.bendRange);
      for (int g = 0; g < GEN_LAST; ++g) channel.generators.push_back(f.getGen(m.synth, c, g));
    }
    fluid_voice_t* voices[256];
    m.fluid.getVoiceList(m.synth, voices, 256, -1);
    for (fluid_voice_t* v : voices) {
      if (!v) break;
      if (m.fluid.voiceIsOn(v)) {
        s.notes.push_back({m.fluid.voiceGetChannel(v), m.fluid.voiceGetKey(v)});
      }
    }
  }
  return s;
}
