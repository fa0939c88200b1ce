// What the map, the frame and the system variables ask of the manager beyond playing: the
// map's volume bookkeeping, the music restored after a reset or a load, volume and speed
// changes of the playing sounds, and the BGM's position and length.
#include <algorithm>

#include "sound/game_sound_manager.h"
#include "sound/sound_common.h"
#include "sound/sound_platform.h"

using namespace sound_detail;

namespace {

// Rows of the sound kinds after a reset or load has taken them over: nothing is playing.
constexpr int32_t kTakenOverRow = -100;
// A row value meaning the sound was played by file name, not from an author's row.
constexpr int32_t kPlayedByFileName = -3;
constexpr int32_t kRestoreFadeFrames = 20;
constexpr int32_t kVolumeFadeFrames = 3;

}  // namespace

// With a counter of 0 and a length of 1, ComingVolume gives the full target and GoingVolume gives
// 0 at the next update.
void Game_SoundManager::SetMapVolume(int32_t kind, int32_t target) {
  // A fade that ends at the next update: the coming sound at `target`, the going one gone.
  if (kind == 0) {
    bgmFadeInFrom = bgmTarget;
    bgmFadeCounter = 0;
    bgmFadeLength = 1;
    bgmTarget = target;
  } else if (kind == 1) {
    bgsFadeInFrom = bgsTarget;
    bgsFadeCounter = 0;
    bgsFadeLength = 1;
    bgsTarget = target;
  }
}

int32_t Game_SoundManager::RegisterAgain(int32_t kind, int32_t row, const std::string& file,
                                         int32_t volume, int32_t speed, int32_t item3) {
  Game_Globals& g = G();
  Game_Screen& screen = g.GameScreen;
  const size_t k = static_cast<size_t>(kind);
  const int32_t firstSpare = screen.soundRowCount[k];
  // A file-name play is marked either by -3 or by a row at or beyond the first spare row.
  const bool byName = row == kPlayedByFileName || (firstSpare >= 0 && row >= firstSpare);
  if (!byName) return row;
  // -1 is returned here, and Play treats it as a stop.
  if (file.empty() || firstSpare < 0) return -1;
  Game_Database& db = g.SystemDatabase;
  const int32_t type = TypeOf(kind);
  // The sound is always written into the first spare row of the kind's type, which then stands in
  // for the file.
  db.SetString(type, firstSpare, 0, file);
  db.SetNumber(type, firstSpare, 1, volume);
  db.SetNumber(type, firstSpare, 2, speed);
  db.SetNumber(type, firstSpare, 3, item3);
  LoadFileSound(kind, firstSpare, file);
  // The row takes the handle that was cached under the data folder joined to the file name.
  rowHandles[k][firstSpare] = fileSoundCache[k / 2][g.DataFolder + file];
  // The ring stays 0..9 as PlayFile keeps it.
  screen.fileSoundRing[k] = (screen.fileSoundRing[k] + 1) % 10;
  return firstSpare;
}

void Game_SoundManager::RestoreAfterResetOrLoad() {
  Game_System& system = G().GameSystem;
  const int32_t music = system.currentBgmRow;
  const int32_t background = system.currentBgsRow;
  // Neither Play call below can match these rows, so both always switch, fading in over 20 frames.
  system.currentBgmRow = system.currentBgsRow = kTakenOverRow;
  // Copies: playing changes the names in GameSystem.
  const std::string bgmFile = system.currentBgmFile;
  const std::string bgsFile = system.currentBgsFile;
  const int32_t m =
      RegisterAgain(0, music, bgmFile, system.bgmVolume, system.bgmSpeed, system.bgmLoopStart);
  const int32_t b =
      RegisterAgain(1, background, bgsFile, system.bgsVolume, system.bgsSpeed, system.bgsLoopStart);
  Play(0, m, kRestoreFadeFrames, 0, -1);
  Play(1, b, kRestoreFadeFrames, 0, -1);
}

void Game_SoundManager::SetVolumePercent(int32_t kind, int32_t percent) {
  Game_Globals& g = G();
  if (kind == 0) {
    g.GameSystem.bgmVolume = percent;
    g.GameScreen.mapBgmVolume = percent;
    // A counter of -1 means no fade is running, so a 3-frame fade starts from the present level.
    // During a fade only the target moves.
    if (bgmFadeCounter == -1) {
      bgmFadeInFrom = bgmFadeOutFrom = bgmTarget;
      bgmFadeCounter = bgmFadeLength = kVolumeFadeFrames;
    }
    bgmTarget = Scale(percent, g.GameSystem.bgmMasterVolume);
  } else if (kind == 1) {
    g.GameSystem.bgsVolume = percent;
    g.GameScreen.mapBgsVolume = percent;
    if (bgsFadeCounter == -1) {
      bgsFadeInFrom = bgsFadeOutFrom = bgsTarget;
      bgsFadeCounter = bgsFadeLength = kVolumeFadeFrames;
    }
    bgsTarget = Scale(percent, g.GameSystem.bgsMasterVolume);
  }
}

void Game_SoundManager::SetSpeedPercent(int32_t kind, int32_t percent) {
  Game_Globals& g = G();
  Game_SoundPlatform& p = SoundPlatform();
  if (kind == 0) {
    g.GameSystem.bgmSpeed = percent;
    bgmSpeed = percent;
    if (bgmIsMidi) {
      if (p.MidiReady()) p.MidiSetTempo(static_cast<float>(percent * 0.01));
    } else {
      // A MIDI BGM changes tempo instead, so 80 percent gives 0.8. The BGS path has no MIDI case.
      p.SetFrequency(Frequency(MapGet(baseFrequency, currentBgmHandle), percent), currentBgmHandle);
    }
  } else if (kind == 1) {
    g.GameSystem.bgsSpeed = percent;
    bgsSpeed = percent;
    p.SetFrequency(Frequency(MapGet(baseFrequency, currentBgsHandle), percent), currentBgsHandle);
  }
}

void Game_SoundManager::SetMasterVolume(int32_t kind, int32_t percent) {
  Game_Globals& g = G();
  // A negative percent is stored as 0.
  percent = std::max(0, percent);
  if (kind == 0) {
    g.GameSystem.bgmMasterVolume = percent;
    if (bgmFadeCounter == -1) {
      bgmFadeInFrom = bgmFadeOutFrom = bgmTarget;
      // A 1-frame fade is used, against 3 frames for a percent change.
      bgmFadeCounter = bgmFadeLength = 1;
    }
    // The new target is the map volume scaled by the new master volume.
    bgmTarget = Scale(g.GameScreen.mapBgmVolume, percent);
  } else if (kind == 1) {
    g.GameSystem.bgsMasterVolume = percent;
    if (bgsFadeCounter == -1) {
      bgsFadeInFrom = bgsFadeOutFrom = bgsTarget;
      bgsFadeCounter = bgsFadeLength = 1;
    }
    bgsTarget = Scale(g.GameScreen.mapBgsVolume, percent);
  } else if (kind == 2) {
    // The SE master volume is only stored here; PlaySe reads it on each play.
    g.GameSystem.seMasterVolume = percent;
  }
}

int64_t Game_SoundManager::BgmPositionMs() const {
  Game_SoundPlatform& p = SoundPlatform();
  if (bgmIsMidi) return p.MidiReady() ? p.MidiPositionMs() : 0;
  // A negative platform position is reported as 0, and so is the case with no handle.
  return currentBgmHandle != 0 ? std::max<int64_t>(0, p.GetPositionMs(currentBgmHandle)) : 0;
}

int64_t Game_SoundManager::BgmLengthMs() const {
  Game_SoundPlatform& p = SoundPlatform();
  if (bgmIsMidi) return p.MidiReady() ? p.MidiLengthMs(midiId) : 0;
  return currentBgmHandle != 0 ? std::max<int64_t>(0, p.GetLengthMs(currentBgmHandle)) : 0;
}

int32_t Game_SoundManager::LoadedSoundCount() const {
  const Game_Database& db = G().SystemDatabase;
  int32_t count = 0;
  for (int32_t kind = 0; kind < kSoundKinds; ++kind) {
    const int32_t rows = db.GetDataCount(TypeOf(kind));
    for (const auto& [row, h] : rowHandles[static_cast<size_t>(kind)]) {
      // Sounds held only by the file caches are not counted.
      if (row >= 0 && row < rows && h != 0) ++count;
    }
  }
  return count;
}

std::vector<std::string> Game_SoundManager::LoadedSoundFiles() const {
  const Game_Screen& screen = G().GameScreen;
  std::vector<std::string> files;
  for (int32_t kind = 0; kind < kSoundKinds; ++kind) {
    const int32_t firstSpare = screen.soundRowCount[static_cast<size_t>(kind)];
    for (const auto& [row, h] : rowHandles[static_cast<size_t>(kind)]) {
      // Only author rows, those below the first spare row, are listed by name. Sounds played by
      // file name come from the caches below, keyed by the data folder joined to the file name.
      if (row >= 0 && row < firstSpare && h != 0) files.push_back(FileName(kind, row));
    }
  }
  for (const auto& cache : fileSoundCache) {
    for (const auto& [name, h] : cache) {
      if (h != 0) files.push_back(name);  // 0: a name whose file did not load
    }
  }
  return files;
}
