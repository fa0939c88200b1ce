// Standard MIDI files for the MIDI tests, written by Python's struct module from a list of
// timed events, independently of our reader; and the songs that once held the game: one of
// 100,000 events in 25 ms and one with a tempo of 0.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/python_bytes.h"

// A file of `division` ticks a quarter note whose tracks hold `tracks`, a Python expression
// of a list of tracks, each a list of (tick, bytes) (the bytes of each event after its delta
// time), ordered by tick (the order of events at one tick is kept), and then its end: format 0
// for one track, else format 1. Empty when python3 cannot run.
inline std::vector<uint8_t> MidiTestSongOfTracks(int division, const std::string& tracks) {
  return PythonBytes("division = " + std::to_string(division) + "\ntracks = (" + tracks + R"()
def vlq(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.insert(0, 0x80 | (n & 0x7F))
        n >>= 7
    return bytes(out)
def track(events):
    events.sort(key=lambda e: e[0])
    parts = []
    tick = 0
    for t, e in events:
        parts += [vlq(t - tick), e]
        tick = t
    data = b''.join(parts) + b'\x00\xff\x2f\x00'
    return b'MTrk' + struct.pack('>I', len(data)) + data
head = struct.pack('>IHHH', 6, 0 if len(tracks) == 1 else 1, len(tracks), division)
out = b'MThd' + head + b''.join(track(t) for t in tracks)
sys.stdout.write(out.hex() + '\n')
)");
}

// A format-0 file of one track of `events` (as for MidiTestSongOfTracks).
inline std::vector<uint8_t> MidiTestSong(int division, const std::string& events) {
  return MidiTestSongOfTracks(division, "[" + events + "]");
}

// 1 ms a quarter note, 96 ticks a quarter, `pairs` notes begun and ended at tick 0 and one
// more at `lastTick`: with 50,000 pairs and tick 2,400, 100,002 events in 25 ms.
inline std::vector<uint8_t> MidiBurstSong(int pairs, int lastTick) {
  return MidiTestSong(96,
                      "[(0, b'\\xff\\x51\\x03\\x00\\x03\\xe8')] + [(0, b'\\x90\\x3c\\x40'), "
                      "(0, b'\\x80\\x3c\\x40')] * " +
                          std::to_string(pairs) + " + [(" + std::to_string(lastTick) +
                          ", b'\\x90\\x3c\\x40')]");
}

// A tempo of 0 at tick 0, then 5,000 notes 96 ticks apart (96 ticks a quarter): FluidSynth
// plays it all at once; at the default tempo it would last 40 minutes.
inline std::vector<uint8_t> MidiZeroTempoSong() {
  return MidiTestSong(96,
                      "[(0, b'\\xff\\x51\\x03\\x00\\x00\\x00')] + [e for i in range(5000) for e in "
                      "((96 * i, b'\\x90\\x3c\\x40'), (96 * i + 48, b'\\x80\\x3c\\x40'))]");
}

// 500,000 us a quarter note, 96 ticks a quarter: a flute (program 73) plays `key` from `tick`
// for 960 ticks (5 s).
inline std::vector<uint8_t> MidiFluteSong(int key, int tick) {
  const std::string on = std::to_string(tick), off = std::to_string(tick + 960);
  const std::string k = std::to_string(key);
  return MidiTestSong(96, "[(0, b'\\xff\\x51\\x03\\x07\\xa1\\x20'), (0, b'\\xc0\\x49'), (" + on +
                              ", bytes([0x90, " + k + ", 100])), (" + off + ", bytes([0x80, " + k +
                              ", 0]))]");
}
