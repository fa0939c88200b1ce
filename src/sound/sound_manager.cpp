// Construction, destruction, copy, table sizing and reset of the sound manager.
#include "sound/game_sound_manager.h"

#include <algorithm>

#include "game_globals.h"
#include "sound/sound_platform.h"

namespace {

// Rows of a system-database sound type as loaded (spare rows included); -1 without it.
int32_t TypeRows(int32_t type) {
  return G().SystemDatabase.GetDataCount(type);
}

void Refill(std::vector<int32_t>& table, int32_t rows) {
  table.assign(static_cast<size_t>(std::clamp(rows + 20, 0, kMaxSoundRows)), 0);
}

}  // namespace

Game_SoundManager::Game_SoundManager() = default;

Game_SoundManager::~Game_SoundManager() {
  // Every platform sound, also those other objects hold: a manager's end (the replaced one
  // at a reset included) leaves no sound behind.
  SoundPlatform().DeleteAll();
}

Game_SoundManager& Game_SoundManager::operator=(const Game_SoundManager& other) {
  if (this == &other) return *this;
  rowHandles = other.rowHandles;
  baseFrequency = other.baseFrequency;
  loopStartSamples = other.loopStartSamples;
  loopEndSamples = other.loopEndSamples;
  fadingBgmHandle = other.fadingBgmHandle;
  currentBgmHandle = other.currentBgmHandle;
  fadingBgsHandle = other.fadingBgsHandle;
  currentBgsHandle = other.currentBgsHandle;
  bgmFadeCounter = other.bgmFadeCounter;
  bgsFadeCounter = other.bgsFadeCounter;
  bgmFadeLength = other.bgmFadeLength;
  bgsFadeLength = other.bgsFadeLength;
  bgmTarget = other.bgmTarget;
  bgsTarget = other.bgsTarget;
  bgmSpeed = other.bgmSpeed;
  bgsSpeed = other.bgsSpeed;
  bgmFadeOutFrom = other.bgmFadeOutFrom;
  bgsFadeOutFrom = other.bgsFadeOutFrom;
  bgmFadeInFrom = other.bgmFadeInFrom;
  bgsFadeInFrom = other.bgsFadeInFrom;
  seQueue = other.seQueue;
  midiState = other.midiState;
  bgmIsMidi = other.bgmIsMidi;
  fadingBgmIsMidi = other.fadingBgmIsMidi;
  entriesScanned = other.entriesScanned;
  midiId = other.midiId;
  oggRow = other.oggRow;
  replacedSeHandles = other.replacedSeHandles;
  volumeScale = other.volumeScale;
  // The file-name cache is the whole program's: whoever replaces the manager has deleted
  // its sounds, so it starts empty.
  for (auto& cache : fileSoundCache) cache.clear();
  return *this;
}

int32_t Game_SoundManager::TableGet(const std::vector<int32_t>& table, int32_t row) {
  return row >= 0 && static_cast<size_t>(row) < table.size() ? table[static_cast<size_t>(row)] : 0;
}

void Game_SoundManager::TableSet(std::vector<int32_t>& table, int32_t row, int32_t value) {
  // A negative row (a kind without a type gives spare rows from -11 on) has no entry; a row
  // past the table (rows added since it was sized) grows it.
  if (row < 0 || row >= kMaxSoundRows) return;
  if (static_cast<size_t>(row) >= table.size()) table.resize(static_cast<size_t>(row) + 1, 0);
  table[static_cast<size_t>(row)] = value;
}

int32_t Game_SoundManager::RowHandle(int32_t kind, int32_t row) const {
  if (kind < 0 || kind >= kSoundKinds) return 0;
  const auto& rows = rowHandles[static_cast<size_t>(kind)];
  auto it = rows.find(row);
  return it == rows.end() ? 0 : it->second;
}

int Game_SoundManager::SizeTables() {
  Refill(midiState, TypeRows(1));
  Refill(oggRow[0], TypeRows(1));
  Refill(oggRow[1], TypeRows(2));
  volumeScale = 2.5;
  return 1;
}

int Game_SoundManager::Reset() {
  Refill(midiState, TypeRows(1));
  Refill(oggRow[0], TypeRows(1));
  Refill(oggRow[1], TypeRows(2));
  ReleaseSounds(true);
  fadingBgmHandle = currentBgmHandle = fadingBgsHandle = currentBgsHandle = 0;
  bgmFadeCounter = bgsFadeCounter = bgmFadeLength = bgsFadeLength = -1;
  bgmTarget = bgsTarget = bgmSpeed = bgsSpeed = 100;
  entriesScanned = false;
  bgmIsMidi = false;
  for (auto& cache : fileSoundCache) cache.clear();
  seQueue.clear();
  replacedSeHandles.clear();
  return 1;
}
