// What a MIDI song holds in memory, and how much of it the module lets it hold (internal to the
// platform). A song keeps its file's bytes, and FluidSynth's player holds each pass it reads
// parsed: a copy of the file and a record of every event (the whole song, at once, in its first
// block), measured on FluidSynth 2.3 with glibc by BM_MidiPassMemory (bench/): 48 bytes an
// event, some 3 KB a track, 32 bytes and the bytes themselves for each system exclusive, text
// or lyric message, one byte for each byte of the file, 320 KB for the player and its driver.
// Parsing takes 0.3-0.9 us of CPU an event there, freeing some 0.03.
//
// A looping song reads each next pass ahead while the one before it plays, so it holds two: a
// song whose bytes and two passes fit kMidiSongMemoryBytes does so (up to some 1.6 million
// events of 4 bytes: 184 MB measured for 64 tracks of 25,000 by
// BM_MidiPeakMemoryOfALoopingSong). A bigger one holds one pass at a time: its next pass is read
// once the pass playing has ended and been freed, so that it comes round late by the time of
// that read (on the SDL2 device silence at the loop: 2.4 s measured for 3.07 million events;
// the headless device's mix waits for it). One whose bytes and one pass do not fit (beyond some
// 3.1 million events of 4 bytes) is refused: it plays as silence, as a song that cannot be read,
// and is named by Midi_TakeRefusedSongs.
#pragma once

#include <cstdint>

#include "platform/midi_smf.h"

// The memory a song may hold: its bytes and the passes it holds. A game with the General MIDI
// font parsed (some 20 MB) and every one of its instruments loaded (some 140 MB) stays under
// 400 MB with a song of this.
inline constexpr int64_t kMidiSongMemoryBytes = int64_t{192} << 20;
// No song of a bigger file fits: its bytes, and their copy in a pass.
inline constexpr int64_t kMidiMaxSongFileBytes = kMidiSongMemoryBytes / 2;

// What one pass of a song of `fileBytes` bytes read as `song` holds parsed (a bound above the
// measured figures).
int64_t Midi_PassBytes(const Midi_SongInfo& song, int64_t fileBytes);
// The passes of the song that may be held at once: 2 (the next read ahead), 1, or 0 (refused).
int Midi_PassesHeld(const Midi_SongInfo& song, int64_t fileBytes);
