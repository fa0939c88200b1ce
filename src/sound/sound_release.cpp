// Releasing sounds: one handle the manager no longer needs, one row's sound on request, or
// every idle (or every) sound. Each keeps the row table, the base frequencies and the
// file-name cache in step.
#include <algorithm>
#include <vector>

#include "sound/game_sound_manager.h"
#include "sound/sound_common.h"
#include "sound/sound_platform.h"

using namespace sound_detail;

namespace {

int32_t RowCount(int32_t kind) {
  // The loops below skip any row that lies outside this count for the kind's database type.
  return G().SystemDatabase.GetDataCount(TypeOf(kind));
}

}  // namespace

void Game_SoundManager::ReleaseHandle(int32_t kind, int32_t handle) {
  if (!ValidKind(kind) || handle == 0) return;
  // The playing BGM or BGS is never released here. Update releases it only after it has become the
  // fading handle.
  if (kind == 0 && handle == currentBgmHandle) return;
  if (kind == 1 && handle == currentBgsHandle) return;
  const int32_t rows = RowCount(kind);
  auto& table = rowHandles[static_cast<size_t>(kind)];
  // Only the first in-range row holding the handle is cleared.
  for (auto& [row, h] : table) {
    if (row < 0 || row >= rows || h != handle) continue;
    baseFrequency[handle] = 0;
    h = 0;
    SoundPlatform().Stop(handle);
    SoundPlatform().DeleteHandle(handle);
    break;
  }
  // Kinds 0 and 1 share cache 0 and kind 2 uses cache 1. Because of this, releasing a BGM's handle
  // also drops a BGS row's cache entry for the same sound.
  auto& cache = fileSoundCache[static_cast<size_t>(kind / 2)];
  auto it =
      std::find_if(cache.begin(), cache.end(), [&](const auto& e) { return e.second == handle; });
  // The cache entry goes even when no row held the handle, which is the case for a sound loaded by
  // file name.
  if (it != cache.end()) cache.erase(it);
}

bool Game_SoundManager::UnloadEntrySound(int32_t kind, int32_t row) {
  if (!ValidKind(kind) || row < 0) return false;
  const int32_t h = RowHandle(kind, row);
  // Returns false for a row with no sound and for the playing BGM or BGS.
  if (h == 0 || h == currentBgmHandle || h == currentBgsHandle) return false;
  Game_SoundPlatform& p = SoundPlatform();
  p.Stop(h);
  p.DeleteHandle(h);
  baseFrequency[h] = 0;
  rowHandles[static_cast<size_t>(kind)][row] = 0;
  Game_Globals& g = G();
  // Rows from the first spare row on are file-name rows, so their cache entry is dropped too, and
  // a different handle stored there is deleted as well.
  if (row >= g.GameScreen.soundRowCount[static_cast<size_t>(kind)]) {
    auto& cache = fileSoundCache[static_cast<size_t>(kind / 2)];
    auto it = cache.find(g.DataFolder + FileName(kind, row));
    if (it != cache.end()) {
      if (it->second != h) {
        p.Stop(it->second);
        p.DeleteHandle(it->second);
      }
      cache.erase(it);
    }
  }
  return true;
}

bool Game_SoundManager::ReleaseSounds(bool all) {
  Game_SoundPlatform& p = SoundPlatform();
  for (int32_t kind = 0; kind < kSoundKinds; ++kind) {
    const int32_t rows = RowCount(kind);
    auto& cache = fileSoundCache[static_cast<size_t>(kind / 2)];
    for (auto& [row, h] : rowHandles[static_cast<size_t>(kind)]) {
      if (row < 0 || row >= rows || h == 0) continue;
      const int32_t handle = h;
      if (!all) {
        // Any nonzero result skips the sound. Idle SE rows are also kept while a queued entry
        // still holds their handle.
        if (p.IsPlaying(handle) != 0) continue;  // playing, or no sound any more
        if (kind == 2 && std::any_of(seQueue.begin(), seQueue.end(),
                                     [&](const Game_SeEntry& e) { return e.handle == handle; })) {
          continue;
        }
      }
      p.DeleteHandle(handle);
      baseFrequency[handle] = 0;
      h = 0;
      std::erase_if(cache, [&](const auto& e) { return e.second == handle; });
    }
  }
  // DeleteAll also covers cached handles that no row holds, so both caches are emptied afterwards.
  if (all) {
    p.DeleteAll();
    for (auto& cache : fileSoundCache) cache.clear();
  }
  return true;
}
