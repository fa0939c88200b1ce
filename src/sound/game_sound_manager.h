// Game_SoundManager: the one object that plays the game's background music (BGM, kind 0),
// background sound (BGS, kind 1) and sound effects (SE, kind 2). Sounds are named by rows of
// system-database types 1, 2 and 3 (item 0 the file name relative to the data folder, 1 the
// volume percent, 2 the speed percent, 3 the loop start in milliseconds or a MIDI BGM's key
// shift), or by file name through the ten spare rows at the end of each type.
//
// One instance, G().SoundManager. A game reset replaces it with a fresh one (copy assignment
// of a temporary, whose destruction deletes every platform sound); "INITIALIZE" and the
// test-play reload empty it in place (Reset).
//
// Units: volumes are percent (100 = the row's own volume at master volume 100); `bgmTarget`
// and `bgsTarget` are already scaled by the master volume. A percent becomes a platform
// volume 0..255 by `volumeScale` (2.5, or 1.0 for game data of version 210 or below).
// Fades count frames and fall by the frame multiplier (1 at 60 fps, 2 at 30) per Update.
// Sample rates are Hz, positions milliseconds, loop points samples. Handles are the sound
// family's (0 none); a MIDI BGM has no handle and plays through the MIDI module.
//
// Every operation returns at once for a kind outside 0..2. The per-row tables read 0 outside
// their size; a write grows them (never past kMaxSoundRows) and a write to a negative row is
// dropped.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

// One queued sound-effect request.
struct Game_SeEntry {
  int32_t handle = 0;  // the row's own sound (tag 0), a copy of it (other tags), -1 a stop
  int32_t delay = 0;   // frames still to wait; 0 due; -1 started
  int32_t tag = 0;     // 0 untagged; -1 also means "every tag" to StopSe
  bool operator==(const Game_SeEntry&) const = default;
};

// A sound's name text as PlayFile reads it: "file\nvolume\nspeed\nitem3" (CRs removed).
struct Game_SoundNameText {
  bool valid = false;       // false: empty, or a first line shorter than two characters
  bool volumeRead = false;  // the text had a volume line
  std::string file;
  int32_t volume = 0;
  int32_t speed = 0;
  int32_t item3 = 0;
};

inline constexpr int32_t kSoundKinds = 3;
// Rows of a sound type as the database keeps them (10,000) plus the tables' margin of 20.
inline constexpr int32_t kMaxSoundRows = 10020;
// PlayFile's result when nothing is left to play.
inline constexpr int32_t kNothingToPlay = -10;

class Game_SoundManager {
 public:
  Game_SoundManager();
  // Deletes every platform sound (also those held elsewhere) and empties the file cache.
  ~Game_SoundManager();
  Game_SoundManager(const Game_SoundManager&) = delete;
  // Copies every field but the file-name cache, which is emptied (it belongs to the sounds
  // that the replaced manager's copy source deleted).
  Game_SoundManager& operator=(const Game_SoundManager& other);

  // --- set-up (sound_manager.cpp) ---
  // Sizes midiState and oggRow to the row counts of types 1 and 2 plus 20; volumeScale 2.5.
  int SizeTables();
  // Empties the manager in place: every sound released, fades and queue cleared. Keeps
  // volumeScale, fadingBgmIsMidi, the fade-from volumes and midiId.
  int Reset();

  // --- playing (sound_play.cpp) ---
  // Starts, switches or stops the kind's sound: row -1 (or 65535) stops; frames is the
  // fade for BGM and BGS, the delay for an SE; startMs the start position; tag the SE's tag.
  void Play(int32_t kind, int32_t row, int32_t frames, int32_t startMs, int32_t tag);
  // Stops and removes queued SEs of the tag (-1 every tag); with 0 or -1 also every SE row
  // and every replaced file-name SE.
  void StopSe(int32_t tag);
  // Plays SE row `row` at once with tag -1 when its file name is not empty.
  void PlayDbSe(int32_t row);

  // --- the frame (sound_update.cpp) ---
  // Runs the fades one frame and starts or retires queued SEs; names the MIDI songs that
  // stopped looping or were refused (ReportMidiSongNotices).
  void Update();

  // --- sounds by file name (sound_file.cpp) ---
  // Registers the file a name text names ("file\nvolume\nspeed\nitem3") in the kind's next
  // spare row and returns the row; -10 when nothing is left to play (the name "INITIALIZE",
  // an in-place change of the playing BGM or BGS, or a kind without spare rows); -1 for an
  // empty name or a first line shorter than two characters.
  int32_t PlayFile(int32_t kind, int32_t frames, int32_t item3, int32_t volume, int32_t speed,
                   int32_t startMs, std::string name);

  // --- loading (sound_load.cpp) ---
  bool LoadEntrySound(int32_t kind, int32_t row);
  void ScanSoundEntries();
  void LoadFileSound(int32_t kind, int32_t row, const std::string& name);
  // Reads LOOPSTART= and LOOPLENGTH= from the first 1000 bytes of a sound file.
  void ReadLoopTags(int32_t handle, std::span<const uint8_t> bytes);

  // --- releasing (sound_release.cpp) ---
  void ReleaseHandle(int32_t kind, int32_t handle);
  bool UnloadEntrySound(int32_t kind, int32_t row);
  bool ReleaseSounds(bool all);

  // --- what others ask of it (sound_requests.cpp) ---
  // The map's sound bookkeeping after it played its music or background sound: the kind's
  // sound goes to `target` (percent after the master volume) at the next Update.
  void SetMapVolume(int32_t kind, int32_t target);
  // After a reset or the load of a saved game: plays the music and background sound that
  // GameSystem names again, a sound played by file name from the kind's first spare row,
  // each with a 20-frame fade.
  void RestoreAfterResetOrLoad();
  // The system variables of the sound: the volume percent of the playing BGM (kind 0) or
  // BGS (kind 1), starting a 3-frame fade when none runs; its speed percent (MIDI tempo or
  // frequency); and its master volume, applied with a 1-frame fade when none runs.
  void SetVolumePercent(int32_t kind, int32_t percent);
  void SetSpeedPercent(int32_t kind, int32_t percent);
  void SetMasterVolume(int32_t kind, int32_t percent);
  // The loaded sounds as the test-play overlay lists them: the rows of the three kinds that
  // hold a sound (spare rows included), and the files of the author's rows that hold one
  // followed by the names in the file-name caches.
  int32_t LoadedSoundCount() const;
  std::vector<std::string> LoadedSoundFiles() const;
  // Position and length of the playing BGM in milliseconds (MIDI in file time); 0 none.
  int64_t BgmPositionMs() const;
  int64_t BgmLengthMs() const;

  // Splits a name text; values the text does not give keep the arguments.
  static Game_SoundNameText ParseNameText(std::string name, int32_t volume, int32_t speed,
                                          int32_t item3);

  // The per-row tables: 0 outside, writes grow them, negative rows dropped.
  static int32_t TableGet(const std::vector<int32_t>& table, int32_t row);
  static void TableSet(std::vector<int32_t>& table, int32_t row, int32_t value);
  int32_t RowHandle(int32_t kind, int32_t row) const;

  std::array<std::map<int32_t, int32_t>, kSoundKinds> rowHandles;
  std::map<int32_t, int32_t> baseFrequency;
  std::map<int32_t, int32_t> loopStartSamples;
  std::map<int32_t, int32_t> loopEndSamples;
  int32_t fadingBgmHandle = 0;
  int32_t currentBgmHandle = 0;
  int32_t fadingBgsHandle = 0;
  int32_t currentBgsHandle = 0;
  int32_t bgmFadeCounter = -1;
  int32_t bgsFadeCounter = -1;
  int32_t bgmFadeLength = -1;
  int32_t bgsFadeLength = -1;
  int32_t bgmTarget = 100;
  int32_t bgsTarget = 100;
  int32_t bgmSpeed = 100;
  int32_t bgsSpeed = 100;
  int32_t bgmFadeOutFrom = 0;
  int32_t bgsFadeOutFrom = 0;
  int32_t bgmFadeInFrom = 0;
  int32_t bgsFadeInFrom = 0;
  std::vector<Game_SeEntry> seQueue;
  std::vector<int32_t> midiState;  // per BGM row: 1 MIDI registered, -1 MIDI missing, 0 not
  bool bgmIsMidi = false;
  bool fadingBgmIsMidi = false;
  bool entriesScanned = false;
  int32_t midiId = 0;
  std::array<std::vector<int32_t>, 2> oggRow;  // per BGM and BGS row: 1 an Ogg file name
  std::vector<int32_t> replacedSeHandles;
  double volumeScale = 2.5;
  // DataFolder + file name -> handle; [0] BGM and BGS, [1] SE (index kind / 2).
  std::array<std::map<std::string, int32_t>, 2> fileSoundCache;

 private:
  void PlayBgm(int32_t row, int32_t frames, int32_t startMs);
  void PlayBgs(int32_t row, int32_t frames, int32_t startMs);
  void PlaySe(int32_t row, int32_t frames, int32_t tag);
  // A percent volume as the platform's 0..255 (truncated; the platform clamps).
  int PlatformVolume(double percent) const;
  int GoingVolume(int32_t c, int32_t l, int32_t from) const;
  int ComingVolume(int32_t c, int32_t l, int32_t target, int32_t fadeIn) const;
  // Enters a sound that was played by file name into the kind's first spare row again and
  // returns the row to play (-1 for an empty name); other rows come back unchanged.
  int32_t RegisterAgain(int32_t kind, int32_t row, const std::string& file, int32_t volume,
                        int32_t speed, int32_t item3);
};
