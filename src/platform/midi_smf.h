// What the MIDI module needs to know of a standard MIDI file before it plays it: its tempo
// map (ticks to milliseconds and back), its length, the events FluidSynth's player hands to
// the synthesizer in one pass (so that a song too dense to loop is known before it plays),
// and the instruments it uses (so that their samples can be loaded before the song plays).
// Internal to the platform.
//
// The reading is FluidSynth's: a tempo of 0 us a quarter note stands, and the ticks after it
// take no time (the player runs through the rest of the song at once).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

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
  // Each once: every program chosen, program 0 where a note sounds before one is, and the
  // piano and the standard drum kit that a system reset chooses.
  std::vector<Midi_Preset> presets;
};

// Reads the chunks of a standard MIDI file; every length is checked against the bytes.
// `valid` false when the bytes are no MIDI file (the song then plays nothing).
Midi_SongInfo Midi_ReadSong(std::span<const uint8_t> bytes);

int64_t Midi_TicksToMs(const Midi_SongInfo& song, int64_t ticks);
int64_t Midi_MsToTicks(const Midi_SongInfo& song, int64_t ms);
