// The MIDI module's state (internal to midi.cpp, which holds the worker's jobs and the
// module's calls, midi_song_play.cpp, which holds the player's callbacks and the way each
// message goes on to the synthesizer, midi_mix.cpp, which renders it in the mix, and
// midi_list.cpp, which keeps the songs of the list read).
//
// Who touches what: the worker (midi_worker.h) reads and scans the songs of the list, prepares
// a song (loads its instruments, renders its player's first block) and reads its next passes,
// and never takes the mixer lock; the mix takes what the worker hands over (Handoff) and plays
// the song under the mixer lock, where the game thread's calls change it. The synthesizer is
// called outside rendering only with `synthCalls` held: the worker takes it to load instruments
// (FluidSynth then holds its own lock for as long as a load reads), the mix and the game thread
// only when they can at once.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/midi.h"
#include "platform/midi_fluid.h"
#include "platform/midi_message.h"
#include "platform/midi_pace.h"
#include "platform/midi_pass.h"
#include "platform/midi_smf.h"
#include "platform/midi_synth.h"
#include "platform/midi_worker.h"
#include "platform/snd.h"

namespace midi_module {

// FluidSynth renders (and moves its player) in blocks of this many frames.
inline constexpr int kSynthBlock = 64;
inline constexpr int kMaxBlock = 4096;

// A song as read, scanned and judged by its memory on the worker (ReadSong, midi.cpp); not
// changed once read.
struct Song {
  std::string name;  // the file's, for the module's notices
  std::vector<uint8_t> bytes;
  Midi_SongInfo info;  // not valid: unreadable or refused, played as silence
  int passes = 0;      // held at once (midi_memory.h)
  bool refused = false;
};

// A song of the list as it was handed over: a file of the file layer, opened only when the song
// is to be read (a game lists every MIDI file it names, and may name a thousand), or bytes,
// kept while it is listed (there is nowhere to read them again from).
struct ListedSong {
  std::string name;
  std::string path;            // empty: the bytes handed over
  std::vector<uint8_t> given;  // until the worker takes them into the song
  bool givenTooLarge = false;  // handed over bigger than any song may be (none kept)
  // Under Module::workMutex: the song read, null until it is read or once it is let go (never
  // a song of bytes handed over), and when a play or a length last wanted it.
  std::shared_ptr<const Song> kept;
  int64_t lastWanted = 0;
};

// A song played, from Midi_Play until another replaces it: the context of its player's
// callbacks. The worker has it until its first block is rendered, the mix (under the mixer
// lock) from then on.
struct SongPlay {
  explicit SongPlay(const Midi_Fluid& f) : fluid(f) {}
  ~SongPlay() {
    if (carriedEvent) fluid.deleteEvent(carriedEvent);
  }
  SongPlay(const SongPlay&) = delete;
  SongPlay& operator=(const SongPlay&) = delete;

  const Midi_Fluid fluid;
  int64_t generation = 0;  // of the Midi_Play that asked for it
  // The synthesizer, set when the mix takes the song: until then what the callbacks hand on
  // is kept in `firstBlock`.
  fluid_synth_t* synth = nullptr;
  // The messages of the song's first block as the pace let them through (a start position's
  // through its catch-up first), handed on by the mix after the synthesizer's first block
  // once it has the song. Copies: the player's events die with the pass.
  Midi_MessageList firstBlock;
  std::shared_ptr<const Song> song;
  int id = 0;
  int64_t startMs = 0;  // as asked
  int64_t startTick = 0;
  // The pass playing, and the one after it, read ahead. A song that holds one pass has none
  // between the end of a pass and the next: the one that ended is freed before the next is
  // read.
  std::unique_ptr<Midi_Pass> pass;
  std::unique_ptr<Midi_Pass> next;
  bool nextAsked = false;  // the worker reads the next pass
  int64_t passesRead = 0;
  int64_t totalTicks = 0;  // the end of a pass, as FluidSynth's player counts it
  bool passEnded = false;  // the pass playing has reached its end
  bool started = false;    // the first block is handed on
  bool playing = false;
  bool settled = false;     // the song's first block is rendered
  int64_t songMs = 0;       // the song's length in file time when it may loop, else 0
  bool looping = false;     // the mix starts the song again after its end
  int lastTick = 0;         // the player's tick at its last block
  int64_t sinceStart = 0;   // frames rendered since the song last started
  bool fromStart = false;   // the song last started at its tick 0 (not a seek): a whole pass
  int64_t costAtStart = 0;  // `cost` when it did
  int64_t events = 0;       // handed over by the player since Midi_Play
  int64_t cost = 0;         // their weight (midi_message.h)
  Midi_Pace pace;           // of the messages handed on to the synthesizer
  int64_t handedOn = 0;     // messages handed on since Midi_Play
  fluid_midi_event_t* carriedEvent = nullptr;  // a carried message, handed on
  int64_t restarts = 0;                        // since Midi_Play
  // The song stopped looping for its events (once a play), and the module has not yet been
  // told (it learns it under the mixer lock: the song may be judged on the worker).
  bool dense = false;
  bool denseUntold = false;
  int key = 0;
  float tempo = 1.0f;
  // The end of a song that plays once, as FluidSynth's player ends it (midi_mix.cpp), in
  // frames played since the end.
  bool pedalsReleased = false;
  bool endReset = false;
  int64_t endFrames = 0;
  int64_t resetAtFrames = -1;
};

// The song the game asked for last, as the game sees it while the worker prepares it.
struct Wanted {
  std::shared_ptr<ListedSong> song;  // null: none is being prepared
  int id = 0;
  int key = 0;
  int64_t startMs = 0;
  bool playing = false;
};

// What the worker hands to the mix: a song prepared, and a song's next pass.
struct Handoff {
  std::mutex mutex;
  std::condition_variable ready;
  int64_t asked = 0;  // the generation of the last song sent to be prepared
  int64_t done = 0;   // the generation the worker last finished with
  std::unique_ptr<SongPlay> prepared;
  std::unique_ptr<Midi_Pass> next;
  int64_t nextFor = 0;               // the generation whose song `next` belongs to
  int64_t nextAsked = 0;             // next passes sent to be read
  int64_t nextDone = 0;              // ... and read (or dropped, their song gone)
  std::vector<std::string> refused;  // songs refused when played, not yet taken
};

// A result of the worker, read by the game thread once the worker is idle.
struct SynthStart {
  bool asked = false;
  bool done = false;     // under Module::workMutex
  bool library = false;  // FluidSynth could not be opened (else the font failed)
  Midi_Fluid fluid;
  Midi_Synth synth;
  std::string error;
};

struct LibraryOpening {
  bool asked = false;
  bool ok = false;
  Midi_Fluid fluid;
  std::string error;
};

struct Module {
  Midi_Fluid fluid;  // valid while `hasFluid` is set
  bool hasFluid = false;
  Midi_Synth synth;      // in use once the game thread took it (Midi_Load)
  std::string fontPath;  // set while open, before the font is loaded too
  SynthStart synthStart;
  LibraryOpening opening;
  // The worker's: the presets whose samples are in memory, and whether every channel was
  // given its instrument.
  std::set<std::pair<int, int>> pinned;
  bool channelsSet = false;
  std::mutex synthCalls;
  // What the game thread waits for on the worker: the synthesizer started, a song read.
  std::mutex workMutex;
  std::condition_variable workDone;
  // Under workMutex: the listed songs that keep a song read, the one the last Midi_Play asked
  // for (not let go while it is the one), and the stamp of the last want.
  std::vector<std::weak_ptr<ListedSong>> keptSongs;
  std::shared_ptr<ListedSong> current;
  int64_t wants = 0;
  std::atomic<int64_t> generation{0};  // of the last Midi_Play
  Handoff handoff;
  // Under the mixer lock:
  std::unique_ptr<SongPlay> song;  // the song in the mix
  Wanted wanted;
  std::vector<std::string> denseSongs;  // stopped looping for their events, not yet taken
  bool notesOffPending = false;         // the game ended the notes while the worker held the synth
  int phase = 0;                        // frames into the synthesizer's block
  int volume = 0;
  float gain = 0.0f;       // of the master volume, on the synthesizer's output
  float lastGain = -1.0f;  // where the last block ended (-1: no block yet)
  float tempo = 1.0f;
  std::vector<float> scratch = std::vector<float>(static_cast<size_t>(kMaxBlock) * 2);
  // The game thread's:
  std::map<int, std::shared_ptr<ListedSong>> list;
  Midi_Problem problem;
};

Module& Midi();

// Frees on the worker what may hold a big song's events.
template <typename T>
void FreeOnWorker(std::unique_ptr<T> p) {
  if (!p) return;
  MidiWorker_Post([p = std::shared_ptr<T>(std::move(p))]() mutable { p.reset(); });
}

// The player's callbacks (midi_song_play.cpp), with a SongPlay as their data.
int OnEvent(void* data, fluid_midi_event_t* event);
int OnTick(void* data, int tick);
// One message on its way to the synthesizer, through the pace (midi_song_play.cpp).
int Deliver(SongPlay& m, const Midi_Message& message, Midi_Sysex sysex = {});
// Hands one message to the synthesizer, or keeps it while the song is prepared.
int HandOn(SongPlay& m, const Midi_Message& c, Midi_Sysex sysex);

// On the worker (midi_song_play.cpp): the song's first block, from its start position with
// that position's catch-up; then, once, the song's length and whether it loops are settled.
void PlayFirstBlock(SongPlay& m);
void SettleSong(SongPlay& m);
// The song loops while it lasts a few blocks and is not too dense (midi_song_play.cpp).
void UpdateLoop(SongPlay& m);
// Under the mixer lock: the module learns that the song stopped looping for its events.
void TakeDense(Module& m, SongPlay& s);
// On the worker: reads a song of the list, its file opened only now (midi.cpp).
std::shared_ptr<Song> ReadSong(ListedSong& listed);
// The songs of the list as read and kept (midi_list.cpp). On the worker: the song, read unless
// it is kept, and kept within the bound for the plays after.
std::shared_ptr<const Song> KeepSong(const std::shared_ptr<ListedSong>& listed);
// On the game thread: the song as read, waiting for it: the song of the last play is read by its
// preparation, another on the worker now. KeptSong: as kept now (null when it is not).
std::shared_ptr<const Song> WaitForSong(const std::shared_ptr<ListedSong>& listed);
std::shared_ptr<const Song> KeptSong(const ListedSong& listed);
// At a play of `listed` (null: of none): the song played before counts among those kept from
// now, and those beyond the bound are let go (freed on the worker).
void PlayListedSong(Module& m, std::shared_ptr<ListedSong> listed);
// When the module closes: nothing is kept or counted any more.
void ForgetKeptSongs(Module& m);
// What the songs kept but the last play's hold.
void InspectKeptSongs(Module& m, Midi_State& state);

// On the worker: reads the next pass of the song of `generation` for the mix (midi.cpp).
void ReadNextPass(int64_t generation, const Midi_Fluid& fluid, std::shared_ptr<const Song> song,
                  float tempo);

// The mix (midi_mix.cpp): renders the synthesizer into `mix` (the mixer's renderer).
void Render(float* mix, int frames);
// Under the mixer lock: takes the song the worker prepared for the last Midi_Play, if it is
// there (waiting for it with `wait`), with what the game asked since.
void TakePrepared(Module& m, bool wait);
// Under the mixer lock: the song's next pass, if the worker has read it (waiting with `wait`).
void TakeNextPass(Module& m, SongPlay& s, bool wait);

}  // namespace midi_module
