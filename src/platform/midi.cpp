// The MIDI module over FluidSynth: the player's callbacks, the worker's jobs and the module's
// calls (the mix is midi_mix.cpp; who touches what, midi_module.h). The synthesizer is
// rendered inside the mixer (under its lock), so every player operation that FluidSynth does
// not allow during rendering runs under the mixer lock too. The slow steps run on the
// module's worker, never on the game thread or in the mix: opening the library, parsing the
// sound font, loading a song's instruments, reading a song (its player's first block, where
// FluidSynth parses the whole file) and freeing it.
#include "platform/midi.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/midi_module.h"
#include "platform/midi_sf2.h"
#include "platform/snd_mixer.h"

namespace midi_module {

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
// A looping song comes round again in the block after its end and hands all its events to
// the synthesizer once more: one that lasts less than this many blocks would do so so often
// that its events took the machine, so it plays once instead.
constexpr int kMinLoopBlocks = 16;
// FluidSynth's player takes a tempo change only from its next block, so after a very fast
// tempo it may reach the end of a song far sooner than the tempo map says: a song that comes
// round again sooner than this after its last start stops looping.
constexpr int kMinRestartBlocks = kMinLoopBlocks / 2;
// The most events a looping song may hand to the synthesizer in a second of sound, pass after
// pass, is the pace of midi_pace.h; a denser song plays once. A MIDI cable carries some 1,500
// messages a second, so a song made for one stays far below. An event costs the synthesizer
// a few microseconds (some 6 where every voice is taken), so this bound keeps a looping song
// to a few per cent of a core, where one of 100,000 events in 25 ms took the game down to 18
// frames a second.
constexpr double kMaxLoopEventsPerSecond = kMidiMessagesPerSecond;
// The instruments a channel has after a reset (the piano, and the drums on channel 10), which
// the synthesizer gives every channel before the first song: kept loaded, so that a reset
// never loads them in the mix.
constexpr Midi_Preset kChannelPresets[] = {{0, 0}, {128, 0}};

std::unique_lock<std::mutex> MixerLock() {
  return std::unique_lock<std::mutex>(Snd_Mixer::Get().mutex);
}

}  // namespace

Module& Midi() {
  static Module* module = new Module();  // lives as long as the mixer that renders it
  return *module;
}

// The song loops while it lasts kMinLoopBlocks at the tempo in force and hands over no more
// than kMaxLoopEventsPerSecond a second of it; else it plays to its end once. The mix starts
// each pass itself (midi_mix.cpp), since FluidSynth's player reads its file again at each of
// its own loops. Under the mixer lock, or on the worker before the mix has the song.
void UpdateLoop(SongPlay& m) {
  if (!m.pass || !m.settled) return;
  const double seconds = static_cast<double>(m.songMs) / 1000.0 / m.tempo;
  m.looping = seconds * kSndOutputRate >= kMinLoopBlocks * kSynthBlock &&
              static_cast<double>(m.song->info.events) <= seconds * kMaxLoopEventsPerSecond;
}

namespace {

// After the song's first block, once: its length in time comes from our reader's tempo map.
// FluidSynth's player would start a song it refuses, or finds of no length, again and again
// without end inside one block, so a song loops only when the player still plays after the
// first block (a refused song has ended by then) and counts ticks in it (one walk of the
// song; where its count is the lower, it holds). A song longer than the player's tick counter
// reaches plays once. On the worker.
void SettleSong(SongPlay& m) {
  m.settled = true;
  m.songMs = 0;
  const int64_t ticks = m.song->info.lengthTicks;
  if (m.fluid.playerGetStatus(m.pass->player()) == FLUID_PLAYER_PLAYING) {
    m.totalTicks = m.fluid.playerGetTotalTicks(m.pass->player());
    if (ticks > 0 && ticks <= INT32_MAX && m.totalTicks > 0) {
      m.songMs = Midi_TicksToMs(m.song->info, std::min(ticks, m.totalTicks));
    }
  }
  UpdateLoop(m);
}

}  // namespace

// The player hands over its tick at each of its blocks where it moved, after the events up
// to it, and tick 0 again when it starts its song anew (after the events at tick 0). Past a
// tempo of 0 its tick counter overflows to about INT_MIN, so any tick before a 0 means a new
// start.
//
// A pass may take less time than the tempo map says (see kMinRestartBlocks), so each whole
// pass is judged again as it ends: one that came round too soon, or handed over more events
// than its time allows, ends the looping.
int OnTick(void* data, int tick) {
  auto* m = static_cast<SongPlay*>(data);
  if (tick == 0 && m->lastTick != 0) {
    ++m->restarts;
    const int64_t handed = m->events - m->eventsAtStart;
    const double seconds = static_cast<double>(m->sinceStart) / kSndOutputRate;
    if (m->fromStart && (m->sinceStart < kMinRestartBlocks * kSynthBlock ||
                         static_cast<double>(handed) > seconds * kMaxLoopEventsPerSecond)) {
      m->songMs = 0;
      UpdateLoop(*m);
    }
    m->sinceStart = 0;
  }
  if (tick == 0) {
    m->fromStart = true;
    m->eventsAtStart = m->events;
  }
  m->lastTick = tick;
  return FLUID_OK;
}

// Hands one channel message to the synthesizer (keeps it while the song is prepared).
int HandOn(SongPlay& m, const Midi_ChannelMessage& c) {
  if (!m.synth) {
    m.firstBlock.push_back({c, nullptr});
    return FLUID_OK;
  }
  const Midi_Fluid& f = m.fluid;
  ++m.handedOn;
  if (c.type == 0x90) return f.noteOn(m.synth, c.channel, c.first, c.second);
  if (c.type == 0x80) return f.noteOff(m.synth, c.channel, c.first);
  if (!m.carriedEvent && !(m.carriedEvent = f.newEvent())) return FLUID_FAILED;
  f.eventSetType(m.carriedEvent, c.type);
  f.eventSetChannel(m.carriedEvent, c.channel);
  f.eventSetKey(m.carriedEvent, c.first);  // the first data value of every kind
  f.eventSetVelocity(m.carriedEvent, c.second);
  return f.handleMidiEvent(m.synth, m.carriedEvent);
}

namespace {

// Hands an event the synthesizer takes as it is to the synthesizer (keeps it while the song
// is prepared).
int HandOnEvent(SongPlay& m, fluid_midi_event_t* event) {
  if (!m.synth) {
    m.firstBlock.push_back({{}, event});
    return FLUID_OK;
  }
  return m.fluid.handleMidiEvent(m.synth, event);
}

}  // namespace

// The player hands every event of the song here: notes move by the key shift, except on the
// percussion channel, whose keys are instruments. Channel messages go on to the synthesizer
// at the pace's rate (carried where a block does not afford them); a system exclusive message,
// which cannot be copied out of the player's event, goes on when the pace affords it and is
// dropped otherwise; the meta events cost the synthesizer nothing.
int OnEvent(void* data, fluid_midi_event_t* event) {
  auto* m = static_cast<SongPlay*>(data);
  const Midi_Fluid& f = m->fluid;
  ++m->events;
  const int type = f.eventGetType(event);
  if (type < 0x80 || type >= 0xF0) {
    if (type == 0xF0 && !m->pace.Take()) return FLUID_OK;
    return HandOnEvent(*m, event);
  }
  Midi_ChannelMessage message;
  message.type = static_cast<uint8_t>(type);
  message.channel = static_cast<uint8_t>(f.eventGetChannel(event));
  message.first = static_cast<int16_t>(f.eventGetKey(event));
  message.second = static_cast<int16_t>(f.eventGetVelocity(event));
  if (m->key != 0 && message.channel != 9 && (type == 0x90 || type == 0x80)) {
    const int key = message.first + m->key;
    if (key < 0 || key > 127) return FLUID_OK;
    message.first = static_cast<int16_t>(key);
  }
  if (!m->pace.Take()) {
    m->pace.Carry(message);
    return FLUID_OK;
  }
  m->pace.Handed(message);
  return HandOn(*m, message);
}

namespace {

// ---- The worker's jobs ----

// Loads the samples of the instruments a song uses, and before the first song gives every
// channel its instrument (the piano, the drums): a program change or a reset while the song
// plays then finds them in memory instead of reading the sound font during rendering. Each
// load holds `synthCalls` (FluidSynth holds its own lock while it reads), so the mix waits
// for none.
void LoadInstruments(Module& m, const Midi_Fluid& f, const Midi_Synth& s, const Song& song,
                     int64_t generation) {
  auto pin = [&](Midi_Preset p) {
    if (!m.pinned.insert({p.bank, p.program}).second) return;
    std::lock_guard calls(m.synthCalls);
    if (f.pinPreset(s.synth, s.font, p.bank, p.program) != FLUID_OK && p.bank != 0 &&
        p.bank != 128) {
      f.pinPreset(s.synth, s.font, 0, p.program);  // the synth falls back so
    }
  };
  if (!m.channelsSet) {
    for (Midi_Preset p : kChannelPresets) pin(p);
    std::lock_guard calls(m.synthCalls);
    f.programReset(s.synth);
    m.channelsSet = true;
  }
  for (const Midi_Preset& p : song.info.presets) {
    if (m.generation != generation) return;  // another song is wanted now
    pin(p);
  }
}

// Hands the mix what the worker finished for generation `generation` (null: nothing).
void Finish(Module& m, int64_t generation, std::unique_ptr<SongPlay> song) {
  std::unique_ptr<SongPlay> stale;
  {
    std::lock_guard lock(m.handoff.mutex);
    stale = std::move(m.handoff.prepared);
    if (generation == m.handoff.asked) m.handoff.prepared = std::move(song);
    m.handoff.done = std::max(m.handoff.done, generation);
  }
  m.handoff.ready.notify_all();
}

// Loads the song's instruments and renders its player's first block, where FluidSynth reads
// the whole file; what the callbacks hand on is kept for the mix.
void Prepare(std::unique_ptr<SongPlay> s, Midi_Synth synth) {
  Module& m = Midi();
  const int64_t generation = s->generation;
  if (generation == m.generation) LoadInstruments(m, s->fluid, synth, *s->song, generation);
  if (generation != m.generation) {
    Finish(m, generation, nullptr);
    return;
  }
  auto pass = std::make_unique<Midi_Pass>(s->fluid);
  SongPlay* context = s.get();
  s->pass = std::move(pass);
  if (!s->pass->Start(s->song->bytes, s->tempo, static_cast<int>(s->startTick), &OnEvent, &OnTick,
                      context)) {
    s->pass.reset();
  } else {
    s->passesRead = 1;
    SettleSong(*s);
  }
  Finish(m, generation, std::move(s));
}

}  // namespace

// Reads a looping song's next pass while the one before it plays: its first block kept.
void ReadNextPass(int64_t generation, const Midi_Fluid& fluid, std::shared_ptr<const Song> song,
                  float tempo) {
  Module& m = Midi();
  std::unique_ptr<Midi_Pass> pass;
  if (generation == m.generation) {
    pass = std::make_unique<Midi_Pass>(fluid);
    if (!pass->StartKept(song->bytes, tempo)) pass.reset();
  }
  std::unique_ptr<Midi_Pass> stale;
  {
    std::lock_guard lock(m.handoff.mutex);
    if (pass) {
      stale = std::move(m.handoff.next);
      m.handoff.next = std::move(pass);
      m.handoff.nextFor = generation;
    }
    ++m.handoff.nextDone;
  }
  m.handoff.ready.notify_all();
}

namespace {

LibraryOpening OpenLibrary() {
  LibraryOpening opening;
  opening.asked = true;
  opening.ok = Midi_OpenFluid(opening.fluid, opening.error);
  return opening;
}

// ---- Under the mixer lock ----

// The notes of the synthesizer end with their release; while the worker loads instruments
// the mix ends them as soon as it can.
void EndNotes(Module& m) {
  if (!m.synth.synth) return;
  std::unique_lock calls(m.synthCalls, std::try_to_lock);
  if (calls.owns_lock()) {
    m.fluid.allNotesOff(m.synth.synth, -1);
  } else {
    m.notesOffPending = true;
  }
}

// The song in the mix, and any the worker prepared, go; what they hold is freed on the worker.
void DropSong(Module& m) {
  FreeOnWorker(std::move(m.song));
  m.wanted = {};
  std::unique_ptr<SongPlay> prepared;
  std::unique_ptr<Midi_Pass> next;
  {
    std::lock_guard lock(m.handoff.mutex);
    prepared = std::move(m.handoff.prepared);
    next = std::move(m.handoff.next);
  }
  FreeOnWorker(std::move(prepared));
  FreeOnWorker(std::move(next));
  EndNotes(m);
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

// The gain on the synthesizer's output, that of a sampled sound of the same percent on the
// mixer's curve.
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

}  // namespace

}  // namespace midi_module

std::string Midi_FindSoundFont() {
  using namespace midi_module;
  if (const char* env = std::getenv("SOUND_FONT"); env && *env) return env;
  for (const char* path : kSoundFonts) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) return path;
  }
  return {};
}

bool Midi_Open(const std::string& soundFont, std::string& error) {
  using namespace midi_module;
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
    {
      auto lock = MixerLock();
      ApplyGain(m);
    }
    // The synthesizer and the font start on the worker (the library opened there first, when
    // it was begun): Midi_Load takes them.
    m.synthStart = {};
    m.synthStart.asked = true;
    MidiWorker_Post([&m, font = soundFont] {
      SynthStart& start = m.synthStart;
      if (!Midi_OpenFluid(start.fluid, start.error)) {
        start.library = true;
      } else if (!Midi_StartSynth(start.fluid, font, kFullGain, start.synth, start.error)) {
        start.library = false;
      }
    });
    return true;
  }
  m.problem = {false, soundFont.empty() ? kSoundFonts[0] : soundFont, error};
  return false;
}

bool Midi_IsOpen() {
  using namespace midi_module;
  return !Midi().fontPath.empty();
}

void Midi_Close() {
  using namespace midi_module;
  Module& m = Midi();
  // What the worker does for the module ends: a font being read stops at its next read.
  Midi_CancelFontReads();
  ++m.generation;
  MidiWorker_WaitIdle();
  Midi_Synth synth;
  {
    auto lock = MixerLock();
    DropSong(m);
    Snd_Mixer::Get().extra = nullptr;
    synth = m.synth;
    m.synth = {};
    m.notesOffPending = false;
    m.fontPath.clear();
  }
  MidiWorker_WaitIdle();  // the songs dropped are freed; nothing of the module runs there now
  m.pinned.clear();
  m.channelsSet = false;
  m.list.clear();
  if (synth.synth) Midi_EndSynth(m.fluid, synth);
  if (m.synthStart.synth.synth) Midi_EndSynth(m.synthStart.fluid, m.synthStart.synth);
  m.synthStart = {};
}

void Midi_BeginLoadingLibrary() {
  using namespace midi_module;
  Module& m = Midi();
  MidiWorker_WaitIdle();  // an opening begun before ends first
  m.opening = {};
  MidiWorker_Post([&m] { m.opening = OpenLibrary(); });
}

bool Midi_LoadLibrary() {
  using namespace midi_module;
  Module& m = Midi();
  MidiWorker_WaitIdle();
  const LibraryOpening opening = m.opening.asked ? m.opening : OpenLibrary();
  m.opening = {};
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
  using namespace midi_module;
  Module& m = Midi();
  if (m.synth.synth || m.fontPath.empty()) return true;
  MidiWorker_WaitIdle();  // the start begun by Midi_Open
  SynthStart start = m.synthStart;
  m.synthStart = {};
  if (!start.synth.synth) {
    const std::string font = m.fontPath;
    Midi_Close();
    if (start.library) {
      auto lock = MixerLock();
      m.hasFluid = false;
    }
    m.problem = {start.library, start.library ? kMidiLibrary : font,
                 start.error.empty() ? "cannot load the sound font " + font : start.error};
    return false;
  }
  auto lock = MixerLock();
  m.fluid = start.fluid;
  m.hasFluid = true;
  m.synth = start.synth;
  m.lastGain = -1.0f;
  m.phase = 0;
  Snd_Mixer::Get().extra = &Render;
  return true;
}

Midi_Problem Midi_LastProblem() {
  using namespace midi_module;
  return Midi().problem;
}

void Midi_AddListFromMemory(std::span<const uint8_t> bytes, int id) {
  using namespace midi_module;
  Module& m = Midi();
  if (m.fontPath.empty()) return;
  auto song = std::make_shared<Song>();
  song->bytes.assign(bytes.begin(), bytes.end());
  song->info = Midi_ReadSong(bytes);
  m.list[id] = std::move(song);
}

void Midi_DeleteListItem(int id) {
  using namespace midi_module;
  Midi().list.erase(id);
}

void Midi_ClearList() {
  using namespace midi_module;
  Midi().list.clear();
}

void Midi_Play(int id, int64_t startMs, int key) {
  using namespace midi_module;
  Module& m = Midi();
  if (!Midi_Load() || !m.synth.synth) return;
  auto it = m.list.find(id);
  auto lock = MixerLock();
  DropSong(m);
  const int64_t generation = ++m.generation;
  if (it == m.list.end() || !it->second->info.valid) return;
  auto s = std::make_unique<SongPlay>(m.fluid);
  s->generation = generation;
  s->song = it->second;
  s->id = id;
  s->key = std::clamp(key, -24, 24);
  s->tempo = m.tempo;
  s->playing = true;
  s->synth = m.synth.synth;
  // No events in time: silence, with no player to restart it.
  if (s->song->info.lengthTicks <= 0) {
    m.song = std::move(s);
    return;
  }
  // A start past the end plays from the beginning, as the looping song would reach it.
  const int64_t tick = Midi_MsToTicks(s->song->info, startMs);
  if (tick > 0 && tick < std::min<int64_t>(s->song->info.lengthTicks, INT32_MAX)) {
    s->startTick = tick;
  }
  // The worker reads the song, its callbacks keeping what they hand on; the game sees the
  // song as wanted meanwhile.
  s->synth = nullptr;
  m.wanted = {s->song, id, s->key, s->startTick, true};
  {
    std::lock_guard handoff(m.handoff.mutex);
    m.handoff.asked = generation;
  }
  MidiWorker_Post([s = std::make_shared<std::unique_ptr<SongPlay>>(std::move(s)), synth = m.synth] {
    Prepare(std::move(*s), synth);
  });
}

void Midi_Stop() {
  using namespace midi_module;
  Module& m = Midi();
  auto lock = MixerLock();
  m.wanted.playing = false;
  SongPlay* s = m.song.get();
  if (!s) return;
  if (s->started) {
    if (s->pass) m.fluid.playerStop(s->pass->player());
    s->pace.Clear();  // its notes are ended: none that waited may sound after them
  }
  EndNotes(m);
  s->playing = false;
}

void Midi_Pause() {
  using namespace midi_module;
  Midi_Stop();
}

void Midi_Restart() {
  using namespace midi_module;
  Module& m = Midi();
  auto lock = MixerLock();
  if (m.wanted.song) m.wanted.playing = true;
  SongPlay* s = m.song.get();
  if (!s || !s->pass || s->playing) return;
  if (s->started) m.fluid.playerPlay(s->pass->player());
  s->playing = true;
}

void Midi_SetMasterVolume(int volume) {
  using namespace midi_module;
  Module& m = Midi();
  auto lock = MixerLock();
  m.volume = std::min(volume, 0);
  ApplyGain(m);
}

void Midi_SetMasterTempo(float factor) {
  using namespace midi_module;
  Module& m = Midi();
  auto lock = MixerLock();
  m.tempo = std::isfinite(factor) ? std::clamp(factor, 0.001f, 1000.0f) : 1.0f;
  SongPlay* s = m.song.get();
  if (!s) return;
  s->tempo = m.tempo;
  if (s->pass) m.fluid.playerSetTempo(s->pass->player(), FLUID_PLAYER_TEMPO_INTERNAL, m.tempo);
  UpdateLoop(*s);
}

int64_t Midi_GetPositionMs() {
  using namespace midi_module;
  Module& m = Midi();
  auto lock = MixerLock();
  // A song being prepared is where it is to start.
  if (m.wanted.song) return Midi_TicksToMs(m.wanted.song->info, m.wanted.startTick);
  const SongPlay* s = m.song.get();
  if (!s || !s->pass) return 0;
  const int tick = m.fluid.playerGetCurrentTick(s->pass->player());
  return Midi_TicksToMs(s->song->info, std::max(0, tick));
}

int64_t Midi_GetLengthMs(int id) {
  using namespace midi_module;
  Module& m = Midi();
  auto it = m.list.find(id);
  if (it == m.list.end()) return 0;
  return Midi_TicksToMs(it->second->info, it->second->info.lengthTicks);
}

Midi_State Midi_Inspect() {
  using namespace midi_module;
  Module& m = Midi();
  MidiWorker_WaitIdle();
  auto lock = MixerLock();
  TakePrepared(m, false);
  Midi_State s;
  s.loaded = m.synth.synth != nullptr;
  s.instruments = static_cast<int>(m.pinned.size());
  s.volume = m.volume;
  s.tempo = m.tempo;
  if (m.wanted.song) {
    s.id = m.wanted.id;
    s.playing = m.wanted.playing;
    s.tick = m.wanted.startTick;
    s.key = m.wanted.key;
  }
  if (const SongPlay* p = m.song.get()) {
    if (p->looping) TakeNextPass(m, *m.song, false);
    s.id = p->id;
    s.playing = p->playing;
    s.tick = p->pass ? m.fluid.playerGetCurrentTick(p->pass->player()) : 0;
    s.key = p->key;
    s.looping = p->looping;
    s.events = p->events;
    s.carried = static_cast<int64_t>(p->pace.Carried());
    s.handedOn = p->handedOn;
    s.passesRead = p->passesRead + (p->next ? 1 : 0);
    s.restarts = p->restarts;
  }
  if (m.synth.synth) {
    std::lock_guard calls(m.synthCalls);  // the worker is idle: free at once
    fluid_voice_t* voices[256];
    m.fluid.getVoiceList(m.synth.synth, voices, 256, -1);
    for (fluid_voice_t* v : voices) {
      if (!v) break;
      if (m.fluid.voiceIsOn(v)) {
        s.notes.push_back({m.fluid.voiceGetChannel(v), m.fluid.voiceGetKey(v)});
      }
    }
  }
  return s;
}
