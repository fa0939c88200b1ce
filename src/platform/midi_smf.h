// What the MIDI module needs to know of a standard MIDI file before it plays it: its tempo
// map (ticks to milliseconds and back), its length, and the instruments it uses (so that
// their samples can be loaded before the song plays). Internal to the platform.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

struct Midi_TempoChange {
  int64_t tick = 0;
  int64_t microsPerQuarter = 500000;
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
  std::vector<Midi_Preset> presets;     // each once
};

// Reads the chunks of a standard MIDI file; every length is checked against the bytes.
// `valid` false when the bytes are no MIDI file (the song then plays nothing).
Midi_SongInfo Midi_ReadSong(std::span<const uint8_t> bytes);

int64_t Midi_TicksToMs(const Midi_SongInfo& song, int64_t ticks);
int64_t Midi_MsToTicks(const Midi_SongInfo& song, int64_t ms);
