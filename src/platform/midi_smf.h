// What the MIDI module needs to know of a standard MIDI file before it plays it: its tempo
// map (ticks to milliseconds and back), its length, the events FluidSynth's player hands to
// the synthesizer in one pass (so that a song too dense to loop is known before it plays),
// and the instruments it uses (so that their samples can be loaded before the song plays);
// and its events one by one, a track's or all of them in time order (the catch-up before a
// start position takes them so). Internal to the platform.
//
// The reading is FluidSynth's: a tempo of 0 us a quarter note stands, and the ticks after it
// take no time (the player runs through the rest of the song at once).
#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "platform/midi_message.h"

struct Midi_TempoChange {
  int64_t tick = 0;
  int64_t microsPerQuarter = 500000;  // 0..16,777,215
};

struct Midi_Preset {
  int bank = 0;     // 128: percussion (channel 10)
  int program = 0;  // 0..127
  bool operator==(const Midi_Preset&) const = default;
};

struct Midi_SongInfo {
  bool valid = false;
  int division = 480;  // ticks per quarter note; for SMPTE time, ticks per second
  bool smpte = false;
  std::vector<Midi_TempoChange> tempo;  // by tick, the first at tick 0
  int64_t lengthTicks = 0;              // the last event of any track
  // Events of one pass as the player hands them over: every channel message, every system
  // exclusive message that carries data, and the text, lyric and tempo meta events (the
  // other meta events it keeps to itself); and their cost in channel messages (a system
  // reset weighs kMidiResetWeight, midi_message.h).
  int64_t events = 0;
  int64_t cost = 0;
  // What the player keeps besides its events: the tracks it reads, and the system exclusive,
  // text and lyric messages whose bytes it copies (their count and bytes).
  int64_t tracks = 0;
  int64_t dataMessages = 0;
  int64_t dataBytes = 0;
  // The bytes of the other meta events (the player keeps a track's name, and reads a long
  // meta event into a buffer of its own first), and the longest meta event.
  int64_t metaBytes = 0;
  int64_t longestMeta = 0;
  // The events at tick 0, which the player hands over in a pass's first block.
  int64_t startEvents = 0;
  // The tempo changes of the file (`tempo` holds them too, after the first entry, unless the
  // song was only counted).
  int64_t tempoChanges = 0;
  // Each once: every program chosen, program 0 where a note sounds before one is, and the
  // piano and the standard drum kit that a system reset chooses.
  std::vector<Midi_Preset> presets;
};

// Asked now and then during a long piece of work: true ends it at once (the process exits).
using Midi_GiveWay = std::function<bool()>;

// Reads the chunks of a standard MIDI file; every length is checked against the bytes.
// `valid` false when the bytes are no MIDI file (the song then plays nothing), or when
// `giveWay` ended the read (asked every 65,536 events and tracks).
Midi_SongInfo Midi_ReadSong(std::span<const uint8_t> bytes, const Midi_GiveWay& giveWay = {});
// The counts alone, in memory that does not grow with the song: its tempo map holds only the
// first entry, and no instrument is listed. The song's cost is judged so before anything of
// it is kept.
Midi_SongInfo Midi_CountSong(std::span<const uint8_t> bytes, const Midi_GiveWay& giveWay = {});

// The chunks of a standard MIDI file as our reader takes them: the first `declaredTracks`
// chunks after the header, each cut to the bytes there are, those that are tracks kept.
struct Midi_SmfLayout {
  bool valid = false;
  size_t headerEnd = 0;                          // the header chunk's end in the file
  uint32_t declaredTracks = 0;                   // as the header says
  uint32_t division = 0;                         // the header's field
  std::vector<std::span<const uint8_t>> tracks;  // the track chunks' bytes, after their length
  // Every chunk declared is there, whole, and a track.
  bool whole = false;
};
Midi_SmfLayout Midi_ReadLayout(std::span<const uint8_t> bytes);

// One event of a track, its running status resolved.
struct Midi_SmfEvent {
  int64_t tick = 0;
  // A channel message's status byte; 0xF0 or 0xF7, a system exclusive message (or an escape);
  // 0xFF, a meta event (never the end of the track); or another system byte, which carries no
  // data for our reader (FluidSynth refuses a file that holds one).
  uint8_t status = 0;
  uint8_t meta = 0;               // a meta event's type
  uint8_t first = 0;              // a channel message's data; `second` is 0 for a program or a
  uint8_t second = 0;             // channel pressure, which have one data byte
  uint32_t length = 0;            // a system exclusive message's or meta event's, as written
  std::span<const uint8_t> data;  // ... and its bytes (fewer where the track is cut)
};

// Reads the events of one track chunk in their order; every read is bounded by the chunk.
class Midi_TrackReader {
 public:
  explicit Midi_TrackReader(std::span<const uint8_t> track) : rest_(track) {}
  // The next event; false at the end of the track: its end-of-track event, the end of its
  // bytes, or a data byte with no status before it (the rest of the track is damaged).
  bool Next(Midi_SmfEvent& event);
  // Once Next is false: the tick at which the track ends.
  int64_t EndTick() const { return tick_; }
  // The track ended at a damaged place (a data byte with no status, or an event cut short).
  bool Damaged() const { return damaged_; }

 private:
  std::span<const uint8_t> rest_;
  int64_t tick_ = 0;
  uint8_t running_ = 0;
  bool ended_ = false;
  bool damaged_ = false;
};

// The events of several tracks in time order, those of one tick in the tracks' order (the
// earlier track's first, each track's in its own order), as FluidSynth's player hands over
// the events that fall due at one tick. The track bytes must outlive the walk.
class Midi_SongWalk {
 public:
  explicit Midi_SongWalk(std::span<const std::span<const uint8_t>> tracks);
  // The next event (valid until the next call), or null after the last.
  const Midi_SmfEvent* Next();
  // The latest end of the tracks walked through, and whether any of them was damaged.
  int64_t EndTick() const { return endTick_; }
  bool Damaged() const { return damaged_; }

 private:
  struct Track {
    Midi_TrackReader reader;
    Midi_SmfEvent next;
  };
  // A track's next event: the earlier first, at one tick the earlier track.
  struct Due {
    int64_t tick = 0;
    uint32_t track = 0;
    auto operator<=>(const Due&) const = default;
  };
  static constexpr uint32_t kNone = UINT32_MAX;
  void Ended(const Track& track);
  std::vector<Track> tracks_;
  uint32_t current_ = kNone;  // the track of the event handed out last
  std::vector<Due> heap_;     // the other tracks with an event to come, the earliest on top
  int64_t endTick_ = 0;
  bool damaged_ = false;
};

// The message FluidSynth's player hands over for an event: a channel message (a pitch bend's
// 14 bits in `first`) or a system exclusive message (`sysex` its bytes without the closing
// F7, weighed by its cost). False for the other events: meta events, empty system exclusive
// messages and other system bytes.
bool Midi_PlayerMessage(const Midi_SmfEvent& event, Midi_Message& message, Midi_Sysex& sysex);

// Whether FluidSynth's player hands over a meta event: text, lyric and a tempo (of three
// bytes); it keeps the others to itself.
bool Midi_PlayerKeepsMeta(const Midi_SmfEvent& event);

// Appends a delta time or a length as a standard MIDI file holds it: seven bits a byte, the
// highest first, every byte but the last with its top bit set.
void Midi_PutVarLen(std::vector<uint8_t>& out, uint32_t n);

int64_t Midi_TicksToMs(const Midi_SongInfo& song, int64_t ticks);
int64_t Midi_MsToTicks(const Midi_SongInfo& song, int64_t ms);
