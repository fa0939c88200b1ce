// What a MIDI song holds in memory, and how much of it the module lets it hold (internal to the
// platform). A song keeps its file's bytes, and FluidSynth's player holds each pass it reads
// parsed: a copy of the file and a record of every event (the whole song, at once, in its first
// block), measured on FluidSynth 2.3 with glibc by BM_MidiPassMemory (bench/): 48 to 55 bytes
// an event, some 3 KB a track, 32 bytes and the bytes themselves for each system exclusive,
// text or lyric message, the bytes of a track's name, one byte for each byte of the file, 320
// KB for the player and its driver; and from the read of a pass on, a long meta event once more
// (it reads one into a buffer of its own first: with the file's copy, a 16 MB copyright notice
// takes 2 bytes a byte, a track's name 3). Parsing takes 0.3-0.9 us of CPU an event there,
// freeing some 0.03. The module keeps its own as long as a song plays: the tempo map, and the
// messages the pace carries (midi_pace.h: as many as a pass hands over at once, each system
// exclusive one with a copy of its bytes); and with each pass read ahead, what the player
// handed over in its first block (the events at tick 0).
//
// A looping song reads each next pass ahead while the one before it plays, so it holds two: a
// song whose bytes, two passes and what the module keeps fit kMidiSongMemoryBytes does so (up
// to some 1.5 million events of 4 bytes: 174 MB measured for 64 tracks of 23,500 by
// BM_MidiPeakMemoryOfALoopingSong). A bigger one holds one pass at a time: its next pass is
// read once the pass playing has ended and been freed, so that it comes round late by the
// time of that read (on the SDL2 device silence at the loop, 2.4 s measured for 3.07 million
// events; the headless device's mix waits for it). One whose bytes and one pass do not fit
// (beyond some 2.8 million events of 4 bytes) is refused: it plays as silence, as a song that
// cannot be read, and is named by Midi_TakeRefusedSongs.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/midi_smf.h"

// The memory a song may hold: its bytes and the passes it holds. A game with the General MIDI
// font parsed (some 20 MB) and every one of its instruments loaded (some 140 MB) stays under
// 400 MB with a song of this.
inline constexpr int64_t kMidiSongMemoryBytes = int64_t{192} << 20;
// No song of a bigger file fits: its bytes, and their copy in a pass.
inline constexpr int64_t kMidiMaxSongFileBytes = kMidiSongMemoryBytes / 2;

// What one pass of a song of `fileBytes` bytes read as `song` holds parsed, with what the module
// keeps of its first block (a bound above the measured figures).
int64_t Midi_PassBytes(const Midi_SongInfo& song, int64_t fileBytes);
// What the song holds with `passes` passes at once: its bytes, the passes, the moment a pass is
// read, and what the module keeps while it plays.
int64_t Midi_SongBytes(const Midi_SongInfo& song, int64_t fileBytes, int passes);
// The passes of the song that may be held at once: 2 (the next read ahead), 1, or 0 (refused).
int Midi_PassesHeld(const Midi_SongInfo& song, int64_t fileBytes);

// A song handed over, as the module takes it before it is played.
struct Midi_TakenSong {
  Midi_SongInfo info;  // not valid: no MIDI file, refused, or the read gave way
  int passes = 0;      // held at once
  bool refused = false;
};
// Judges `bytes` by the memory the song would hold from its counts alone, before anything is
// rewritten or kept of it (a song of more tracks than the player takes as its rewrite would
// be, midi_track_merge.h); a song that fits is then rewritten where it must be (in `bytes`)
// and read whole. The reading and the rewrite give way when `giveWay` says so.
Midi_TakenSong Midi_TakeSong(std::vector<uint8_t>& bytes, const Midi_GiveWay& giveWay = {});
