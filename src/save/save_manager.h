// Game_SaveManager: the saved games of the running game. It keeps one snapshot per save file
// the game has touched (keyed by the whole file name, ProgramFolder + the relative name,
// compared byte by byte), knows which files were read or written (`cached`), found absent
// (`missing`) or wait to be written (`pendingWrites`), and carries out the save, the load
// and the single-value reads and writes of the event commands.
//
// A file is written whole through the atomic write (a temporary file beside it, flushed and
// renamed over it), so a crash or a full disk leaves the old save or the new one, never a
// mix. A file is checked whole before anything of it reaches the running game; a damaged one
// is renamed aside (never over an earlier one) and reported.
//
// One instance, G().SaveManager, the last of the globals; a reset replaces it with a fresh
// one (pending writes are flushed before). The game thread alone uses it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "save/save_state.h"

class Game_SaveCursor;

// The relative name of a save file: "%s%.2i.sav" of the prefix and the slot for any slot
// but 0, the prefix itself for slot 0. Empty when the name is refused: a ':' or ".."
// anywhere (for slot 0), or longer than kSaveNameMaxBytes.
inline constexpr size_t kSaveNameMaxBytes = 255;
std::string SaveRelativeName(int32_t slot, std::string_view prefix);

// The save slots: the prefix event command 220 gives the slot's number to ("Save/SaveData01.sav"
// for slot 1), and their folder, both relative to the program folder.
inline constexpr std::string_view kSaveSlotPrefix = "Save/SaveData";
inline constexpr std::string_view kSaveSlotFolder = "Save/";
static_assert(kSaveSlotPrefix.starts_with(kSaveSlotFolder));

class Game_SaveManager {
 public:
  Game_SaveManager() = default;
  Game_SaveManager(const Game_SaveManager&) = delete;
  Game_SaveManager& operator=(const Game_SaveManager&) = delete;
  // The target's snapshots, flags and pending writes are dropped (nothing is written) and it
  // takes the source's.
  Game_SaveManager& operator=(Game_SaveManager&& other) noexcept;

  // Drops every snapshot and the cached and missing flags; pending writes stay.
  void Clear();

  // Copies the live game into the file's snapshot and writes it. True when written, and
  // during key-recording playback (nothing happens then); false for a refused name or a
  // failed write (reported).
  bool Save(int32_t slot, std::string_view name);
  // Writes the key's snapshot to its file. With `showErrors` a failure is shown in the error
  // box, else it goes to the error log only.
  bool WriteSaveFile(bool showErrors, const std::string& key);
  // Writes every file marked by a single-value write, in byte order of the keys; the marks
  // are dropped whatever the writes gave. Always true.
  bool FlushPendingSaves();

  // Reads a save file. Peek (neither flag): into the key's snapshot (a cached key answers
  // at once, a key found missing fails at once). Apply: the file becomes the running game.
  // Replay: into the snapshot, then the game resets and plays the file's key recording.
  // The whole file is checked before anything is applied; a refused or damaged file is
  // reported and renamed aside, and the running game stays as it was.
  bool Load(int32_t slot, bool apply, bool replay, std::string_view name);

  // Single values in a save file, through its snapshot (see the event commands 221/222).
  int32_t ReadSaveVariable(int32_t slot, int32_t id, std::string_view prefix);
  std::string ReadSaveString(int32_t slot, int32_t id, std::string_view prefix);
  void WriteSaveVariable(int32_t slot, int32_t id, int32_t value, std::string_view prefix);
  void WriteSaveString(int32_t slot, int32_t id, std::string_view value, std::string_view prefix);

  std::map<std::string, Game_SaveState> snapshots;
  std::map<std::string, bool> cached;
  std::map<std::string, bool> missing;
  std::string loadingFile;
  std::map<std::string, int32_t> pendingWrites;

 private:
  // The key of a slot and prefix; nullopt when the name is refused.
  static std::optional<std::string> KeyOf(int32_t slot, std::string_view prefix);
  // Makes the key's snapshot fresh for a single write when the key is not cached.
  void StartAfresh(const std::string& key);
  // Checks a read image whole into the key's snapshot; see save_load.cpp.
  enum class Verdict;
  Verdict CheckImage(Game_SaveCursor& cursor, const std::string& key, std::string& title);
  void ApplyImage(Game_SaveCursor& cursor, int32_t slot);
};
