// Our writer of standard MIDI files, for the benchmarks' songs: tracks of timed events, each
// event's bytes as they follow its delta time (a status byte and its data, a meta event from
// its FF, a system exclusive message from its F0 with its length), and the end of each track
// after its last event. Format 0 for one track, else format 1.
#pragma once

#include <cstdint>
#include <vector>

struct Writer_MidiEvent {
  uint32_t tick = 0;
  std::vector<uint8_t> bytes;
};

// A track's events need not be in order of tick: they are sorted, those of one tick kept in
// the order given. Each track ends at its last event, or at `endTick` when that is later (a
// song that loops on the end of its last bar).
std::vector<uint8_t> WriteMidiFile(int division, std::vector<std::vector<Writer_MidiEvent>> tracks,
                                   uint32_t endTick = 0);
// A big song of `tracks` tracks alike (format 0 for one, else 1), each of `events` notes begun
// and ended in turn on channel 1, one every `spacing` ticks at 480 ticks a quarter note and
// 500,000 us a quarter (960 ticks a second): 4 bytes an event while `spacing` is below 128.
// Written without a copy of the events for every track.
std::vector<uint8_t> WriteMidiNotesSong(int tracks, int events, int spacing);

// Event bytes: a system exclusive message of `data` (after its F0, with its closing F7), and
// a tempo in microseconds a quarter note.
std::vector<uint8_t> MidiSysexBytes(const std::vector<uint8_t>& data);
std::vector<uint8_t> MidiTempoBytes(uint32_t microsPerQuarter);

// A GS data set (Roland DT1, model GS) to `device` (0x10 the common one, 0x7F every device) of
// `data` at `address` (its three bytes as the GS documents write them: 0x40007F, the GS
// reset), with its checksum: the bytes of a system exclusive event.
std::vector<uint8_t> MidiGsDataSetBytes(uint32_t address, const std::vector<uint8_t>& data,
                                        uint8_t device = 0x10);
