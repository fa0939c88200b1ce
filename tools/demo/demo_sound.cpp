/*
 * Synthesizes the demo's audio and enters it in the system database. DemoThemeNotes is the one
 * note list: DemoThemeMidi turns it into MIDI events and ThemeSamples renders it into samples, so
 * the MIDI and Ogg songs carry the same notes and timing. WriteDemoSounds writes the MIDI file and
 * the three effect WAVs, then renders each Ogg file as a temporary WAV that oggenc encodes and
 * that is then removed. AddDemoSound, run on its own, fills the BGM, BGS and SE rows with the same
 * file names and points the map at the Ogg song and the lake.
 */
#include "demo/demo_sound.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <system_error>

#include "data/game_basic_data.h"
#include "writers/database_writer.h"
#include "writers/midi_file_writer.h"

namespace {

constexpr int kTicksPerBeat = 480;
constexpr double kSecondsPerBeat = 0.5;
constexpr double kSongBeats = 16;
// 22050 samples a second, so the whole song is 16 × 0.5 × 22050 = 176,400 samples.
constexpr int kRate = 22050;  // the synthesized files
// Rows added after each sound type's named rows; BGM, with 2 named rows, gets 12 in all.
constexpr int kSpareRows = 10;
// Item codes handed to AddDatabaseType: kString for the first item, then kNumber, kNumber + 1 and
// kNumber + 2.
constexpr int32_t kString = 2000;
constexpr int32_t kNumber = 1000;
constexpr uint8_t kFlute = 73;  // General MIDI programs
constexpr uint8_t kBass = 32;

// --- the synthesized files ---

void PutLittle(std::ofstream& out, uint32_t value, int bytes) {
  // Writes the `bytes` low-order bytes, least significant first, as RIFF requires: PutLittle(out,
  // 0x1234, 2) writes 0x34 then 0x12.
  for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Writes 16-bit mono PCM at kRate: a 44-byte header, then the samples. The parent folder is
// created first with its error ignored, so a folder that cannot be made shows up as a failed open;
// false when the open or any write fails.
bool WriteWav(const std::string& path, const std::vector<float>& samples) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  std::ofstream out(path, std::ios::binary);
  if (!out) return false;
  // Two bytes a sample; the RIFF size below adds the 36 header bytes that follow it, so 1,000
  // samples give 2,000 data bytes and a RIFF size of 2,036.
  const uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
  out.write("RIFF", 4);
  PutLittle(out, 36 + bytes, 4);
  out.write("WAVEfmt ", 8);
  PutLittle(out, 16, 4);
  PutLittle(out, 1, 2);  // PCM
  PutLittle(out, 1, 2);  // mono
  PutLittle(out, kRate, 4);
  // Byte rate and block align for one 16-bit channel: 2 bytes a frame.
  PutLittle(out, kRate * 2, 4);
  PutLittle(out, 2, 2);
  PutLittle(out, 16, 2);
  out.write("data", 4);
  PutLittle(out, bytes, 4);
  for (float s : samples) {
    // Clamping first keeps summed tones from wrapping around; 1.0 becomes 32767 and -1.0 becomes
    // -32767.
    const auto v = static_cast<int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
    PutLittle(out, static_cast<uint16_t>(v), 2);
  }
  return static_cast<bool>(out);
}

// A tone at `hz` with a soft second partial, a short attack and an exponential decay.
void AddTone(std::vector<float>& out, double startSeconds, double seconds, double hz,
             double level) {
  // Mixes by adding into `out`, so overlapping notes sum; samples past the buffer's end are
  // dropped rather than growing it.
  const auto first = static_cast<size_t>(startSeconds * kRate);
  const auto count = static_cast<size_t>(seconds * kRate);
  for (size_t i = 0; i < count && first + i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    // A 10 ms attack and a 30 ms fade before the note's end keep its edges from clicking; exp(-2t)
    // halves the level about every 0.35 s.
    const double attack = std::min(1.0, t / 0.01);
    const double release = std::min(1.0, (seconds - t) / 0.03);
    const double envelope = attack * release * std::exp(-2.0 * t);
    // The second partial, at twice the frequency, has 0.3 of the fundamental's amplitude.
    const double w = 2.0 * std::numbers::pi * hz * t;
    out[first + i] += static_cast<float>(level * envelope * (std::sin(w) + 0.3 * std::sin(2 * w)));
  }
}

std::vector<float> ThemeSamples() {
  // A note running past beat 16 is cut off here by AddTone's bounds check.
  std::vector<float> out(static_cast<size_t>(kSongBeats * kSecondsPerBeat * kRate), 0.0f);
  // The melody notes never overlap one another, nor do the bass notes, so a melody note at 0.35
  // and a bass note at 0.25 peak together below (0.35 + 0.25) × 1.3 = 0.78.
  for (const Demo_Note& n : DemoThemeNotes()) {
    AddTone(out, n.start * kSecondsPerBeat, n.length * kSecondsPerBeat, DemoNoteHz(n.key),
            n.channel == 0 ? 0.35 : 0.25);
  }
  return out;
}

// Water against the shore: white noise through two one-pole low-pass filters, swelling
// slowly; four seconds that loop without a seam (the swell has a whole number of periods).
std::vector<float> LakeSamples() {
  // 4 s × 22050 = 88,200 samples.
  std::vector<float> out(static_cast<size_t>(4 * kRate));
  // A fixed seed and a linear congruential step make the same noise on every build.
  uint32_t seed = 12345;
  double a = 0, b = 0;
  // One-pole coefficient for a 400 Hz cutoff; the two cascaded stages roll off more steeply than
  // one.
  const double k = 1.0 - std::exp(-2.0 * std::numbers::pi * 400.0 / kRate);
  for (size_t i = 0; i < out.size(); ++i) {
    seed = seed * 1664525u + 1013904223u;
    // The top 24 bits of the state, scaled to [-1, 1).
    const double noise = static_cast<double>(seed >> 8) / (1u << 24) * 2.0 - 1.0;
    a += k * (noise - a);
    b += k * (a - b);
    // A 0.5 Hz swell between 0.2 and 1.0: exactly two periods in 4 s, which is what lets the loop
    // meet itself without a seam.
    const double swell = 0.6 + 0.4 * std::sin(2.0 * std::numbers::pi * 0.5 * i / kRate);
    out[i] = static_cast<float>(b * swell * 1.5);
  }
  return out;
}

// Concatenates sine segments given as (Hz, seconds). Each segment restarts at phase 0 with a 2 ms
// attack and a 10 ms fade, so the joins do not click. The one extra sample keeps the truncated
// starts and counts inside the buffer: decide's 0.07 + 0.09 s gives 3,528 + 1 samples.
std::vector<float> Effect(std::initializer_list<std::pair<double, double>> parts) {
  double total = 0;
  for (const auto& [hz, seconds] : parts) total += seconds;
  std::vector<float> out(static_cast<size_t>(total * kRate) + 1, 0.0f);
  double at = 0;
  for (const auto& [hz, seconds] : parts) {
    const auto first = static_cast<size_t>(at * kRate);
    const auto count = static_cast<size_t>(seconds * kRate);
    for (size_t i = 0; i < count; ++i) {
      const double t = static_cast<double>(i) / kRate;
      const double envelope = std::min(1.0, (seconds - t) / 0.01) * std::min(1.0, t / 0.002);
      out[first + i] = static_cast<float>(0.5 * envelope * std::sin(2 * std::numbers::pi * hz * t));
    }
    at += seconds;
  }
  return out;
}

// File name into the row's first string cell, volume into its first number cell; the indexes are
// unchecked, so the type and row must already exist, as AddDemoSound's layout makes them.
void SetRow(Game_Database& db, int32_t type, int32_t row, const std::string& file, int32_t volume) {
  db.typeData[static_cast<size_t>(type)].rows[static_cast<size_t>(row)].stringCells[0] = file;
  db.typeData[static_cast<size_t>(type)].rows[static_cast<size_t>(row)].numberCells[0] = volume;
}

}  // namespace

std::vector<Demo_Note> DemoThemeNotes() {
  std::vector<Demo_Note> notes;
  // The melody: E G C' G | A G E - | F G A F | E D C -
  const int melody[][3] = {{64, 0, 1},  {67, 1, 1},  {72, 2, 1},  {67, 3, 1}, {69, 4, 1},
                           {67, 5, 1},  {64, 6, 2},  {65, 8, 1},  {67, 9, 1}, {69, 10, 1},
                           {65, 11, 1}, {64, 12, 1}, {62, 13, 1}, {60, 14, 2}};
  for (const auto& m : melody) notes.push_back({0, m[0], double(m[1]), double(m[2]) * 0.9});
  // The bass: C A, F, G C.
  const int bass[][3] = {{48, 0, 4}, {45, 4, 4}, {41, 8, 4}, {43, 12, 2}, {48, 14, 2}};
  for (const auto& m : bass) notes.push_back({1, m[0], double(m[1]), double(m[2]) * 0.95});
  return notes;
}

// Equal temperament from key 69: key 60 gives 440 × 2^(-9/12) ≈ 261.63 Hz.
double DemoNoteHz(int key) {
  return 440.0 * std::pow(2.0, (key - 69) / 12.0);
}

std::vector<uint8_t> DemoThemeMidi() {
  struct Event {
    // Sort key within a tick: setup events 0, note-offs 1, note-ons 2, so a note ending where
    // another starts is released before the new one sounds.
    int order;  // note-offs before note-ons at the same tick
    Writer_MidiEvent event;
  };
  std::vector<Event> events;
  events.push_back({0, {0, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}}});  // 500,000 us a beat
  // Program changes put channel 0 on the flute and channel 1 on the bass, matching the notes'
  // channel numbers.
  events.push_back({0, {0, {0xC0, kFlute}}});
  events.push_back({0, {0, {0xC1, kBass}}});
  for (const Demo_Note& n : DemoThemeNotes()) {
    // Ticks are truncated: the last bass note, at beat 14 lasting 2 × 0.95 = 1.9, gives on 6720
    // and off 7632.
    const auto on = static_cast<uint32_t>(n.start * kTicksPerBeat);
    const auto off = static_cast<uint32_t>((n.start + n.length) * kTicksPerBeat);
    const auto ch = static_cast<uint8_t>(n.channel);
    events.push_back({2, {on, {static_cast<uint8_t>(0x90 | ch), static_cast<uint8_t>(n.key), 96}}});
    events.push_back({1, {off, {static_cast<uint8_t>(0x80 | ch), static_cast<uint8_t>(n.key), 0}}});
  }
  // stable_sort keeps the push order among events with equal tick and order, so the tempo stays
  // ahead of the program changes at tick 0.
  std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
    return a.event.tick != b.event.tick ? a.event.tick < b.event.tick : a.order < b.order;
  });
  std::vector<Writer_MidiEvent> track;
  for (Event& e : events) track.push_back(std::move(e.event));
  // The end of the track falls on the end of the last bar, so the loop keeps the beat.
  return WriteMidiFile(kTicksPerBeat, {std::move(track)},
                       static_cast<uint32_t>(kSongBeats * kTicksPerBeat));
}

// Replaces database types 1 to 3 whole. Each is built as type 0 of a scratch database by
// AddDatabaseType, then its data and its definition are copied across, and only then are rows
// filled. The indexes are unchecked, so the system database must already hold types 0 to 3 and a
// row 0 in type 0.
void AddDemoSound(Writer_GameFolder& game) {
  game.gameDat.bytes[Game_BasicData::kByteMidi] = 1;  // BGM rows may be MIDI songs
  Game_Database& db = game.systemDatabase;
  // Types 1..3 (BGM, BGS, SE): file, volume, speed, loop start (or a MIDI song's key shift);
  // the ten spare rows at the end take sounds played by file name.
  const struct {
    const char* name;
    int32_t rows;
  } kinds[] = {{"BGM", 2}, {"BGS", 1}, {"SE", 3}};
  for (int k = 0; k < 3; ++k) {
    Game_Database layout;
    AddDatabaseType(layout, kinds[k].name, {kString, kNumber, kNumber + 1, kNumber + 2},
                    kinds[k].rows + kSpareRows);
    db.typeData[static_cast<size_t>(k + 1)] = layout.typeData[0];
    db.types[static_cast<size_t>(k + 1)] = layout.types[0];
  }
  // BGM has 2 + 10 = 12 rows, BGS 11 and SE 13, so every row used here lies in the named part,
  // before the spares.
  SetRow(db, 1, kDemoThemeOggRow, kDemoThemeOgg, 80);
  SetRow(db, 1, kDemoThemeMidiRow, kDemoThemeMidi, 100);
  SetRow(db, 2, kDemoLakeRow, kDemoLakeSound, 75);  // about 6 dB under the song
  SetRow(db, 3, kDemoCursorSe, kDemoCursorSound, 70);
  SetRow(db, 3, kDemoDecideSe, kDemoDecideSound, 80);
  SetRow(db, 3, kDemoCancelSe, kDemoCancelSound, 80);
  // The map plays the Ogg song and the lake (its number items 1 and 2).
  auto& mapNumbers = db.typeData[0].rows[0].numberCells;
  mapNumbers[1] = kDemoThemeOggRow;
  mapNumbers[2] = kDemoLakeRow;
}

// The MIDI file is written first and checked only at the end, by its existence. The effects
// follow, then the Ogg files. Returns at the first failure and leaves the files already written in
// place.
bool WriteDemoSounds(const std::string& data, std::string& error) {
  namespace fs = std::filesystem;
  const std::vector<uint8_t> midi = DemoThemeMidi();
  const std::string midiPath = data + kDemoThemeMidi;
  std::error_code ec;
  fs::create_directories(fs::path(midiPath).parent_path(), ec);
  std::ofstream(midiPath, std::ios::binary)
      .write(reinterpret_cast<const char*>(midi.data()), static_cast<std::streamsize>(midi.size()));

  const std::pair<const char*, std::vector<float>> effects[] = {
      {kDemoCursorSound, Effect({{kDemoCursorHz, 0.06}})},
      {kDemoDecideSound, Effect({{kDemoDecideHz, 0.07}, {kDemoDecideHz * 1.5, 0.09}})},
      {kDemoCancelSound, Effect({{kDemoCancelHz, 0.07}, {kDemoCancelHz * 0.75, 0.09}})},
  };
  for (const auto& [name, samples] : effects) {
    if (!WriteWav(data + name, samples)) {
      error = "cannot write the sound " + data + name;
      return false;
    }
  }
  // The Ogg files: a WAV beside them, encoded by oggenc and removed.
  const std::pair<const char*, std::vector<float>> songs[] = {
      {kDemoThemeOgg, ThemeSamples()},
      {kDemoLakeSound, LakeSamples()},
  };
  for (const auto& [name, samples] : songs) {
    const std::string ogg = data + name;
    const std::string wav = ogg + ".wav";
    if (!WriteWav(wav, samples)) {
      error = "cannot write the sound " + wav;
      return false;
    }
    // -Q runs quietly and -q 3 sets the quality. system's raw status is compared with 0, so a
    // missing program or any failed encode counts as failure.
    const std::string command = "oggenc -Q -q 3 -o '" + ogg + "' '" + wav + "'";
    const int status = std::system(command.c_str());
    // The WAV is removed before the status check, so a failed encode leaves no WAV behind either.
    fs::remove(wav, ec);
    if (status != 0) {
      error = "oggenc could not encode " + ogg + " (is vorbis-tools installed?)";
      return false;
    }
  }
  if (!fs::exists(midiPath)) {
    error = "cannot write the song " + midiPath;
    return false;
  }
  return true;
}
