// The sound's part in the program's life: start-up, the reset's fresh manager, the end of
// the frame loop, exit, and the port through which the map asks for its sounds.
#pragma once

#include <string>

// Start-up, before any sound plays: the volume curve of the game-data version (the older
// one up to version 210) and the game's frame rate for the headless device's mixing.
void StartUpSound(int gameDataVersion, int frameMultiplier);
// Start-up, as soon as Game.dat says the game selects MIDI: begins loading the MIDI player's
// library (FluidSynth) on a thread of its own, beside the rest of the start-up, for
// OpenMidiPlayer to take.
void BeginLoadingMidiPlayer();
// Start-up, for a game whose Game.dat selects MIDI: opens the MIDI player: its library
// (loaded since BeginLoadingMidiPlayer, waited for if still loading), then the General MIDI
// sound font, whose chunks are checked; the player parses it with the first MIDI song. False
// when the library cannot be loaded or the font is missing, unreadable or refused.
bool OpenMidiPlayer();
// The first MIDI song: loads what the MIDI player needs (the synthesizer and the font). False
// when that fails, after ReportMidiUnavailable.
bool LoadMidiPlayer();
// Says why MIDI cannot play, once per failure: the loader's reason on stderr and a box that
// names what was looked for (the sound font and SOUND_FONT, or the library); the game goes
// on without MIDI (MidiAvailable 0).
void ReportMidiUnavailable();
// Each frame: names, on stderr and in Game_ErrorLog.txt, each MIDI song that the MIDI player
// stopped looping since the last frame because it has more events a second than a looping
// song may, and each it refused because it would take more memory than a song may (it plays
// as silence); a song once in the process's life for each.
void ReportMidiSongNotices();
// The reset: the sounds stop, every sound is deleted and SoundManager becomes a fresh
// manager with its tables sized.
void ReplaceSoundManager();
// The end of the frame loop before a reset or the end: MIDI stopped, effects stopped,
// every sound released.
void StopSoundsAtLoopEnd();
// Exit: every sound deleted and, when MIDI is available, the MIDI list cleared.
void EndSound();
// Connects the map's sound requests (Game_MapSoundPort) to SoundManager.
void InstallSoundPort();
