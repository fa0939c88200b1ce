// The MIDI module over FluidSynth: the worker's jobs and the module's calls (the player's
// callbacks are midi_song_play.cpp, the mix midi_mix.cpp; who touches what, midi_module.h). The
// synthesizer is rendered inside the mixer (under its lock), so every player operation that
// FluidSynth does not allow during rendering runs under the mixer lock too. The slow steps run on
// the module's worker, never on the game thread or in the mix: opening the library, parsing the
// sound font, reading a song when it is played (its file, our scan of it), loading a song's
// instruments, reading a pass of it (its player's first block, where FluidSynth parses the whole
// file) and freeing it.
#include "platform/midi.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/file.h"
#include "platform/midi_memory.h"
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

namespace {

// Where a song asked to start at `startMs` starts, in ticks: a start past the end plays from
// the beginning, as the looping song would reach it.
int64_t StartTick(const Midi_SongInfo& info, int64_t startMs) {
  const int64_t tick = Midi_MsToTicks(info, startMs);
  return tick > 0 && tick < std::min<int64_t>(info.lengthTicks, INT32_MAX) ? tick : 0;
}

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

// A play replaced before its turn reads nothing. Else reads the song of the list (unless it is
// kept read). One that cannot be read, or is refused, gives the mix nothing (a refused one is
// named); one of no events in time gives it silence, with no player to restart. Else loads the
// song's instruments and renders its player's first block, where FluidSynth reads the whole file
// (from a start position, after that position's catch-up); what the callbacks hand on is kept
// for the mix.
void Prepare(std::unique_ptr<SongPlay> s, const std::shared_ptr<ListedSong>& listed,
             Midi_Synth synth) {
  Module& m = Midi();
  const int64_t generation = s->generation;
  if (generation != m.generation) {
    Finish(m, generation, nullptr);
    return;
  }
  s->song = KeepSong(listed);
  const Song& song = *s->song;
  if (!song.info.valid) {
    if (song.refused && generation == m.generation) {
      std::lock_guard lock(m.handoff.mutex);
      m.handoff.refused.push_back(song.name);
    }
    Finish(m, generation, nullptr);
    return;
  }
  if (song.info.lengthTicks <= 0) {
    Finish(m, generation, std::move(s));
    return;
  }
  s->startTick = StartTick(song.info, s->startMs);
  if (generation == m.generation) LoadInstruments(m, s->fluid, synth, song, generation);
  if (generation != m.generation) {
    Finish(m, generation, nullptr);
    return;
  }
  s->pass = std::make_unique<Midi_Pass>(s->fluid);
  if (!s->pass->Open(s->song->bytes, s->tempo, &OnEvent, &OnTick, s.get())) {
    s->pass.reset();
  } else {
    PlayFirstBlock(*s);
    s->passesRead = 1;
    SettleSong(*s);
  }
  Finish(m, generation, std::move(s));
}

}  // namespace

// Reads a song of the list: its file, opened only now, or the bytes handed over (taken: they are
// read once). Judges what it would hold from its counts, and rewrites one of more tracks than
// the player takes and scans it (midi_memory.h): a song too big is refused, its bytes freed.
// The reading gives way when the process exits.
std::shared_ptr<Song> ReadSong(ListedSong& listed) {
  auto song = std::make_shared<Song>();
  song->name = listed.name;
  bool tooLarge = listed.givenTooLarge;
  if (!listed.path.empty()) {
    const File_ReadResult read =
        File_ReadWhole(listed.path, kMidiMaxSongFileBytes, song->bytes, &MidiWorker_Exiting);
    tooLarge = read == File_ReadResult::TooLarge;
  } else {
    song->bytes = std::move(listed.given);
  }
  if (!tooLarge) {
    Midi_TakenSong taken = Midi_TakeSong(song->bytes, &MidiWorker_Exiting);
    song->info = std::move(taken.info);
    song->passes = taken.passes;
    tooLarge = taken.refused;
  }
  if (tooLarge) {
    song->refused = true;
    song->info = {};
    song->bytes = std::vector<uint8_t>();  // its memory too
  }
  return song;
}

// Reads a looping song's next pass while the one before it plays: its first block kept.
void ReadNextPass(int64_t generation, const Midi_Fluid& fluid, std::shared_ptr<const Song> song,
                  float tempo) {
  Module& m = Midi();
  std::unique_ptr<Midi_Pass> pass;
  if (generation == m.generation) {
    pass = std::make_unique<Midi_Pass>(fluid);
    if (!pass->StartKept(song->bytes, tempo)) pass.reset();
  }
  // A song that went while its pass was read leaves nothing behind for the next one to hold.
  if (generation != m.generation) pass.reset();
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
  if (m.song) TakeDense(m, *m.song);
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

// The song holds where it is, its notes ended. What waited for the pace is dropped (a stop),
// or keeps but for its notes, which would sound after their time (a pause). A song not yet
// started starts from its first block when it is restarted.
void Halt(Module& m, bool pause) {
  m.wanted.playing = false;
  SongPlay* s = m.song.get();
  if (!s) return;
  if (s->started) {
    if (s->pass) m.fluid.playerStop(s->pass->player());
    if (pause) {
      s->pace.DropNotes();
    } else {
      s->pace.Clear();
    }
  }
  EndNotes(m);
  s->playing = false;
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
      {
        std::lock_guard lock(m.workMutex);
        start.done = true;
      }
      m.workDone.notify_all();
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
  // What the worker does for the module ends: a font being read stops at its next read, and a
  // song no longer listed is not read.
  Midi_CancelFontReads();
  ++m.generation;
  m.list.clear();
  MidiWorker_WaitIdle();
  ForgetKeptSongs(m);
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
  {
    // The start begun by Midi_Open (not the songs listed after it).
    std::unique_lock lock(m.workMutex);
    m.workDone.wait(lock, [&] { return m.synthStart.done; });
  }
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

void Midi_AddListFromMemory(std::span<const uint8_t> bytes, int id, std::string_view name) {
  using namespace midi_module;
  if (Midi().fontPath.empty()) return;
  auto song = std::make_shared<ListedSong>();
  song->name = name;
  song->givenTooLarge = std::ssize(bytes) > kMidiMaxSongFileBytes;
  if (!song->givenTooLarge) song->given.assign(bytes.begin(), bytes.end());
  Midi().list[id] = std::move(song);
}

void Midi_AddListFromFile(std::string_view path, int id, std::string_view name) {
  using namespace midi_module;
  if (Midi().fontPath.empty()) return;
  auto song = std::make_shared<ListedSong>();
  song->name = name;
  song->path = path;
  Midi().list[id] = std::move(song);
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
  std::shared_ptr<ListedSong> listed = it == m.list.end() ? nullptr : it->second;
  PlayListedSong(m, listed);
  auto lock = MixerLock();
  DropSong(m);
  const int64_t generation = ++m.generation;
  if (!listed) return;
  auto s = std::make_unique<SongPlay>(m.fluid);
  s->generation = generation;
  s->id = id;
  s->key = std::clamp(key, -24, 24);
  s->tempo = m.tempo;
  s->playing = true;
  s->startMs = startMs;
  // The worker prepares the song (once it is read), its callbacks keeping what they hand on;
  // the game sees the song as wanted meanwhile.
  m.wanted = {listed, id, s->key, startMs, true};
  {
    std::lock_guard handoff(m.handoff.mutex);
    m.handoff.asked = generation;
  }
  MidiWorker_Post([s = std::make_shared<std::unique_ptr<SongPlay>>(std::move(s)),
                   listed = std::move(listed),
                   synth = m.synth] { Prepare(std::move(*s), listed, synth); });
}

void Midi_Stop() {
  using namespace midi_module;
  auto lock = MixerLock();
  Halt(Midi(), false);
}

void Midi_Pause() {
  using namespace midi_module;
  auto lock = MixerLock();
  Halt(Midi(), true);
}

void Midi_Restart() {
  using namespace midi_module;
  Module& m = Midi();
  auto lock = MixerLock();
  if (m.wanted.song) m.wanted.playing = true;
  SongPlay* s = m.song.get();
  // A song between two passes (its next being read) goes on too.
  if (!s || s->playing || (!s->pass && !s->nextAsked)) return;
  if (s->started && s->pass) m.fluid.playerPlay(s->pass->player());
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

std::vector<std::string> Midi_TakeRefusedSongs() {
  using namespace midi_module;
  Module& m = Midi();
  std::vector<std::string> names;
  std::lock_guard lock(m.handoff.mutex);
  names.swap(m.handoff.refused);
  return names;
}

std::vector<std::string> Midi_TakeDenseSongs() {
  using namespace midi_module;
  Module& m = Midi();
  auto lock = MixerLock();
  if (m.song) TakeDense(m, *m.song);
  std::vector<std::string> names;
  names.swap(m.denseSongs);
  return names;
}

int64_t Midi_GetPositionMs() {
  using namespace midi_module;
  Module& m = Midi();
  auto lock = MixerLock();
  // A song being prepared is where it is to start: as asked while it is read, on the SDL2
  // device (the headless device waits for it, so that runs repeat).
  if (m.wanted.song) {
    const std::shared_ptr<const Song> song =
        Snd_Mixer::Get().repeatable ? WaitForSong(m.wanted.song) : KeptSong(*m.wanted.song);
    if (!song) return std::max<int64_t>(m.wanted.startMs, 0);
    return Midi_TicksToMs(song->info, StartTick(song->info, m.wanted.startMs));
  }
  const SongPlay* s = m.song.get();
  if (!s) return 0;
  if (!s->pass) return s->nextAsked ? s->songMs : 0;  // at the end of a pass
  const int tick = m.fluid.playerGetCurrentTick(s->pass->player());
  return Midi_TicksToMs(s->song->info, std::max(0, tick));
}

int64_t Midi_GetLengthMs(int id) {
  using namespace midi_module;
  Module& m = Midi();
  auto it = m.list.find(id);
  if (it == m.list.end()) return 0;
  const std::shared_ptr<const Song> song = WaitForSong(it->second);
  return Midi_TicksToMs(song->info, song->info.lengthTicks);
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
    if (const auto song = KeptSong(*m.wanted.song)) {
      s.tick = StartTick(song->info, m.wanted.startMs);
    }
    s.key = m.wanted.key;
  }
  InspectKeptSongs(m, s);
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
    const Midi_Fluid& f = m.fluid;
    fluid_synth_t* synth = m.synth.synth;
    for (int c = 0; c < 16; ++c) {
      Midi_Channel& channel = s.channels.emplace_back();
      int font = 0;
      f.getProgram(synth, c, &font, &channel.bank, &channel.program);
      channel.controllers.resize(128);
      for (int i = 0; i < 128; ++i) {
        f.getCc(synth, c, i, &channel.controllers[static_cast<size_t>(i)]);
      }
      f.getPitchBend(synth, c, &channel.pitchBend);
      f.getPitchWheelSens(synth, c, &channel.bendRange);
      for (int g = 0; g < GEN_LAST; ++g) channel.generators.push_back(f.getGen(synth, c, g));
    }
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
