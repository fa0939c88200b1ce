// The demo's sound, made by code at build time: a short song as a standard MIDI file (our
// own writer) and as Ogg Vorbis (synthesized from the same notes, encoded by oggenc), the
// lapping of the lake as filtered noise, and three short effects for the choice window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "writers/game_folder_writer.h"

inline constexpr const char* kDemoThemeOgg = "BGM/demo_theme.ogg";
inline constexpr const char* kDemoThemeMidi = "BGM/demo_theme.mid";
inline constexpr const char* kDemoLakeSound = "BGS/demo_lake.ogg";
inline constexpr const char* kDemoCursorSound = "SE/demo_cursor.wav";
inline constexpr const char* kDemoDecideSound = "SE/demo_decide.wav";
inline constexpr const char* kDemoCancelSound = "SE/demo_cancel.wav";

// Rows of the system database's sound types.
inline constexpr int32_t kDemoThemeOggRow = 0;   // BGM: the map's music
inline constexpr int32_t kDemoThemeMidiRow = 1;  // BGM: the same song through the MIDI player
inline constexpr int32_t kDemoLakeRow = 0;       // BGS
inline constexpr int32_t kDemoCursorSe = 0;
inline constexpr int32_t kDemoDecideSe = 1;
inline constexpr int32_t kDemoCancelSe = 2;

// Pitches of the effects (Hz), above every note of the song and its overtones.
inline constexpr double kDemoCursorHz = 2400.0;
inline constexpr double kDemoDecideHz = 1800.0;
inline constexpr double kDemoCancelHz = 1300.0;

// One note of the song: MIDI key, start and length in beats (120 beats a minute).
struct Demo_Note {
  int channel = 0;
  int key = 0;
  double start = 0;
  double length = 0;
};
// The song: a melody on channel 0 and a bass on channel 1, 16 beats (8 seconds), looped.
std::vector<Demo_Note> DemoThemeNotes();
// A note's frequency in Hz (key 69 is 440 Hz).
double DemoNoteHz(int key);

// The song as a format-0 standard MIDI file: 480 ticks a beat, 500,000 us a beat.
std::vector<uint8_t> DemoThemeMidi();

// Enters the sound rows into the game (Game.dat selects MIDI; BGM, BGS and SE types with
// ten spare rows each; the map plays the Ogg song and the lake).
void AddDemoSound(Writer_GameFolder& game);
// Writes the sound files under the data folder `data` (ending in '/'). False with a reason
// in `error` (oggenc missing, a file not written).
bool WriteDemoSounds(const std::string& data, std::string& error);
