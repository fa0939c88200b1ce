// The MIDI module: standard MIDI files played by one FluidSynth synthesizer with a General
// MIDI sound font, rendered by our mixer (so the headless device captures it too); no
// FluidSynth audio driver. Songs follow the rendered samples, so runs repeat exactly.
//
// The module offers what the game expects of an outside MIDI player: a list of songs handed
// over from memory under ids, play one from a position with a key shift, stop, pause,
// restart, master volume and tempo, position and length. Every call does nothing (queries
// answer 0) while the module is not open.
//
// FluidSynth is opened, not linked: a game that selects MIDI loads it during start-up
// (Midi_BeginLoadingLibrary, Midi_LoadLibrary) on the module's worker thread, and opening the
// module checks the sound font and has the worker start the synthesizer and parse the font
// (without loading any instrument's samples). Nothing slow is done on the calling thread or in
// the mix after that: a song of the list is read and scanned (its file opened only then), the
// instruments it uses are loaded, and its passes read, on the worker when it is played; it
// starts as soon as they are in (on the SDL2 device some tenths of a second after the request
// for a first song, when the piano, the drums and its instruments load; at once for one whose
// instruments are in). The headless device's mix waits for that work instead, so that its runs
// repeat exactly. A song's memory is bounded (platform/midi_memory.h): a song too big for it
// is refused, and plays as silence.
//
// Volume: the master volume m is 0 or less, higher is louder; m <= -127 is silent. It carries
// the sound manager's volume percent p as m = (p - 110) x 1.27, halved below -110 (halved
// throughout under the older volume curve); the module plays p on the same loudness curve as
// a sampled sound of p percent, so MIDI and sampled music of one volume sound alike. The
// volume scales what the synthesizer renders, as a fader after it: a note that starts while
// the song is silent sounds as soon as the volume rises.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The library FluidSynth is opened from (a test may block the name with
// Sys_BlockSharedLibraryForTests).
inline constexpr const char* kMidiLibrary = "libfluidsynth.so.3";

// The sound font to use: $SOUND_FONT when set, else the first installed General MIDI font
// (Debian's fluid-soundfont-gm). Empty when there is none.
std::string Midi_FindSoundFont();

// Opens the module with the sound font after checking its chunks and sample headers
// (platform/midi_sf2.h: a font that would bring too much sample data is refused); nothing is
// loaded yet. True when open; a second call with the same font keeps the open one, another
// font replaces it. False (closed) with the reason in `error` when the font cannot be read or
// is refused.
bool Midi_Open(const std::string& soundFont, std::string& error);
bool Midi_IsOpen();
// Stops everything, ends the synthesizer and forgets the songs.
void Midi_Close();

// Begins opening FluidSynth on a thread of its own and returns at once, so that the library
// (tens of milliseconds to map and link, with everything it pulls in) is in by the time
// Midi_LoadLibrary asks for it. A call while an opening runs waits for that one first.
void Midi_BeginLoadingLibrary();
// Opens FluidSynth: takes the opening begun above (waiting for it when it has not finished),
// or opens it now. True when loaded; false, with the module closed and Midi_LastProblem
// naming the library, when it cannot be. The library stays loaded for the process.
bool Midi_LoadLibrary();

// Takes the synthesizer and the font the worker started at Midi_Open (waiting for it when it
// has not finished). Midi_Play does it itself; calling it first lets a caller hear of a
// failure before it changes anything. False only from the call at which loading fails: the
// module is then closed (as when Midi_Open fails) and Midi_LastProblem says why. True when
// loaded or closed.
bool Midi_Load();

// Why MIDI cannot play, from the last Midi_Open or Midi_Load that failed: what was looked
// for (the sound font's path, or FluidSynth's library name) and the loader's own reason.
struct Midi_Problem {
  bool library = false;  // FluidSynth could not be opened (else the sound font failed)
  std::string name;
  std::string reason;
};
Midi_Problem Midi_LastProblem();

// Keeps a copy of a MIDI file under `id` (replacing one kept under it), with the `name` the
// module's notices give it, for as long as it is listed. The worker scans it when it is first
// played (or its length asked), and then loads the samples of the instruments it uses. A file
// of more tracks than FluidSynth's player takes is kept rewritten so that it plays
// (platform/midi_track_merge.h).
void Midi_AddListFromMemory(std::span<const uint8_t> bytes, int id, std::string_view name = {});
// The same for the file at `path` (of the file layer), which is opened and read on the worker
// only when its song is played (or its length asked), and not for a play replaced before its
// turn; a file that cannot be read then plays as silence. What the songs of files read keep,
// but the one the last play asked for, stays within kMidiKeptSongBytes together: beyond it those
// wanted longest ago are let go, and read again when they are next wanted.
void Midi_AddListFromFile(std::string_view path, int id, std::string_view name = {});
inline constexpr int64_t kMidiKeptSongBytes = int64_t{64} << 20;
void Midi_DeleteListItem(int id);
void Midi_ClearList();

// Plays song `id` in place of the one before, from `startMs` (file time), with every note
// moved by `key` semitones (-24..24; the percussion channel 10 is left alone). From a start
// position, the notes there sound at once, each channel set as a play from the song's start
// would have set it (platform/midi_catch_up.h). The song loops when it lasts at least 16
// synthesizer blocks (about 21 ms) at the tempo in force, its length in time taken from its
// tempo map, and hands the synthesizer at most 10,000 events a second of it, each weighed by
// what it costs there (a system reset as 12); a shorter or denser one plays once, and a song
// whose pass comes round again within 8 blocks, or with more events than its time allows, all
// the same stops looping (one that stops for its events is named by Midi_TakeDenseSongs). A
// song of no length in ticks, or one FluidSynth cannot read or finds to be of no length,
// plays as silence and is not looped; so does a song refused for its memory, which
// Midi_TakeRefusedSongs names.
void Midi_Play(int id, int64_t startMs, int key);
// Stops the song (its notes end with their release, and what waited for the pace is dropped).
void Midi_Stop();
// Holds the song where it is, its notes ended; Midi_Restart goes on from there, and what
// waited for the pace but notes (controllers, programs, system exclusive messages) still
// reaches the synthesizer in its order.
void Midi_Pause();
void Midi_Restart();
// The names (as added) of the songs played since the last call that stopped looping because
// they hand the synthesizer more than the loop allows, each once a play, in their order.
std::vector<std::string> Midi_TakeDenseSongs();
// The names of the songs played since the last call that were refused for the memory they
// would take, each once a play, in their order.
std::vector<std::string> Midi_TakeRefusedSongs();
void Midi_SetMasterVolume(int m);
// The song's tempo times `factor` (1.0 the file's own); factors at or below 0 play very slowly.
void Midi_SetMasterTempo(float factor);

// The playing song's position in file time, and a song's length; 0 when there is none. A song
// not read yet has its length read on the worker and waited for, and its position is where it
// was asked to start until it is read (the headless device waits for it).
int64_t Midi_GetPositionMs();
int64_t Midi_GetLengthMs(int id);

// For tests, once the work off the mix is done: whether the synthesizer and the font are
// taken into use (Midi_Load), the instruments loaded, the id of the song in the player (0
// none), whether it runs and loops, its tick, the work its song has made since it was played
// (events handed over, passes read, starts after its end), the channel and key of every note
// the synthesizer holds, and what each of its sixteen channels holds. A song read and not yet
// mixed shows what its first block holds.
struct Midi_Note {
  int channel = 0;
  int key = 0;
  bool operator==(const Midi_Note&) const = default;
};
struct Midi_Channel {
  int bank = 0;
  int program = 0;
  std::vector<int> controllers;  // 128
  int pitchBend = 0;
  int bendRange = 0;              // semitones (RPN 0)
  std::vector<float> generators;  // FluidSynth's channel offsets (RPN tunings, NRPNs)
  bool operator==(const Midi_Channel&) const = default;
};
struct Midi_State {
  bool loaded = false;
  int instruments = 0;  // presets whose samples are loaded
  int id = 0;
  bool playing = false;
  bool looping = false;
  int64_t tick = 0;
  int64_t events = 0;    // handed over by FluidSynth's player
  int64_t carried = 0;   // messages of them still waiting for the synthesizer
  int64_t handedOn = 0;  // messages handed on to it (channel and system exclusive)
  // The passes the player has read: the first before the song starts, each next one while
  // the pass before it plays.
  int64_t passesRead = 0;
  int64_t restarts = 0;
  // The bytes that the songs of the list read from files keep, but the one the last play asked
  // for (at most kMidiKeptSongBytes).
  int64_t keptBytes = 0;
  int key = 0;
  int volume = 0;
  float tempo = 1.0f;
  std::vector<Midi_Note> notes;
  std::vector<Midi_Channel> channels;  // while loaded
};
Midi_State Midi_Inspect();
