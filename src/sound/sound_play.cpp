// Play, StopSe and PlayDbSe: BGM and BGS requests switch the kind's sound with a cross-fade
// that Update carries out; SE requests join the queue with their delay.
#include <algorithm>

#include "sound/game_sound_manager.h"
#include "sound/sound_common.h"
#include "sound/sound_lifecycle.h"
#include "sound/sound_platform.h"

using namespace sound_detail;

namespace {

// A fade of `frames` frames runs frames + 1 updates; a negative count counts as 0.
int32_t FadeLength(int32_t frames) {
  // Negative counts become 0 before the one is added, so for example 20 frames gives a length of
  // 21 and -5 frames gives 1.
  return std::max(frames, 0) + 1;
}

bool SeMatches(const Game_SeEntry& e, int32_t tag) {
  // A tag of -1 matches every entry. Any other tag, 0 included, matches only entries carrying
  // exactly that tag.
  return tag == -1 || e.tag == tag;
}

}  // namespace

// The kind picks the branch: 0 goes to PlayBgm, 1 to PlayBgs and 2 to PlaySe. Any other kind is
// dropped by ValidKind before anything is recorded.
void Game_SoundManager::Play(int32_t kind, int32_t row, int32_t frames, int32_t startMs,
                             int32_t tag) {
  Game_Globals& g = G();
  if (!ValidKind(kind)) return;
  if (!KindAllowed(kind)) {
    // Music and background sound switched off: the row is only recorded as current.
    if (kind == 0 && row > -2) g.GameSystem.currentBgmRow = row;
    if (kind == 1 && row > -2) g.GameSystem.currentBgsRow = row;
    return;
  }
  // A row of 65535 is handled like -1, the stop request, by all three kinds.
  if (row == 65535) row = -1;
  // The scan runs once, on the first allowed play, before PlayBgm reads the MIDI state table that
  // the scan's results feed.
  if (!entriesScanned) ScanSoundEntries();
  if (kind == 0) PlayBgm(row, frames, startMs);
  if (kind == 1) PlayBgs(row, frames, startMs);
  if (kind == 2) PlaySe(row, frames, tag);
}

void Game_SoundManager::PlayBgm(int32_t row, int32_t frames, int32_t startMs) {
  Game_Globals& g = G();
  Game_System& system = g.GameSystem;
  Game_Screen& screen = g.GameScreen;
  Game_SoundPlatform& p = SoundPlatform();
  const int32_t length = FadeLength(frames);

  // Asking for the row that is already current restarts nothing unless a start position is given,
  // so a running fade and the song's place are left alone.
  if (row == system.currentBgmRow) {
    if (row < 0) return;
    if (startMs != 0) {
      if (bgmIsMidi) {
        p.MidiStop();
        p.MidiPlay(midiId, startMs, 0);
      } else {
        p.Stop(currentBgmHandle);
        p.SetPositionMs(startMs, currentBgmHandle);
        p.Play(currentBgmHandle, 3, 0);
      }
      // Only the map volume is reset here; bgmTarget and any running fade keep their values.
      screen.mapBgmVolume = VolumePercent(0, row);
    }
    return;
  }
  // When the new row's own sound is the one still fading out, it is kept, and the checks against
  // fadingBgmHandle further down leave it playing at its current volume.
  if (fadingBgmHandle != 0 && fadingBgmHandle != RowHandle(0, row)) {
    // A second change during a fade: the first old BGM goes at once.
    p.SetVolume(0, fadingBgmHandle);
    ReleaseHandle(0, fadingBgmHandle);
  }
  // A MIDI song was still fading out under a sampled BGM. Its fading slot is about to be
  // overwritten, so the player is stopped now.
  if (fadingBgmIsMidi && !bgmIsMidi) {
    p.MidiStop();
    p.Wait(1);
  }
  // The current sound becomes the going one, which Update fades from bgmFadeOutFrom down to
  // silence.
  fadingBgmIsMidi = bgmIsMidi;
  fadingBgmHandle = currentBgmHandle;

  if (row == -1) {
    bgmFadeOutFrom = bgmTarget;
    bgmIsMidi = false;
    bgmTarget = 0;
    // With no fade frames the row's sound is dropped at once instead of after Update's fade.
    if (frames == 0) {
      const int32_t current = system.currentBgmRow;
      const int32_t h = RowHandle(0, current);
      // An author's row loses its sound now; a file-name row's stays in the file cache.
      if (current < screen.soundRowCount[0]) p.DeleteHandle(h);
      // This guard also covers a current row of -1, when nothing was playing.
      if (current >= 0) rowHandles[0][current] = 0;
      if (h != 0) baseFrequency[h] = 0;
    }
    system.currentBgmRow = -1;
    currentBgmHandle = 0;
    // The counter and the length start equal so that Update's fade begins at its first step.
    bgmFadeCounter = bgmFadeLength = length;
    bgmFadeInFrom = 0;
    system.currentBgmFile.clear();
    return;
  }
  system.currentBgmRow = row;
  // Rows below -1 are recorded as current but start nothing.
  if (row < 0) return;

  // State 1 takes the MIDI path and state 0 the sampled path. Any other state returns further
  // down.
  const int32_t state = TableGet(midiState, row);
  if (state == 1) {
    // With MIDI unavailable, the row stays recorded as current while the previous BGM goes on
    // fading out.
    if (g.MidiAvailable == 0) return;
    // The first MIDI song loads the player; when it cannot, the game goes on without MIDI.
    if (!LoadMidiPlayer()) return;
    bgmIsMidi = true;
    bgmFadeOutFrom = bgmTarget;
    currentBgmHandle = 0;
    // The song starts at the lowest master volume, and Update's MIDI fade raises it toward
    // bgmTarget.
    p.MidiSetVolume(-127);
    const int32_t speed = Item(0, row, 2);
    // Item 2 is a speed percent, and 0 means 100. For example, 150 gives a tempo factor of 1.5.
    bgmSpeed = speed == 0 ? 100 : speed;
    p.MidiSetTempo(static_cast<float>(bgmSpeed * 0.01));
    const int32_t percent = VolumePercent(0, row);
    bgmTarget = Scale(percent, system.bgmMasterVolume);
    screen.mapBgmVolume = percent;
    bgmFadeInFrom = 0;
    bgmFadeCounter = bgmFadeLength = length;
    // Item 3 is used as the key shift here, clamped to plus or minus 24, so 30 becomes 24.
    const int32_t key = std::clamp(Item(0, row, 3), -24, 24);
    // The song id is the row plus one, so row 0 plays as id 1. BgmLengthMs reads the length under
    // the same id.
    midiId = row + 1;
    p.MidiPlay(row + 1, startMs, key);
    // At a target of 0 the song is paused at once. Update's MIDI branch restarts it when a later
    // target is nonzero.
    if (bgmTarget == 0) {
      p.MidiPause();
      screen.midiPaused = true;
    } else {
      screen.midiPaused = false;
    }
    system.currentBgmFile = FileName(0, row);
    system.bgmVolume = percent;
    system.bgmSpeed = bgmSpeed;
    system.bgmLoopStart = 0;
    return;
  }
  if (state != 0) return;  // a MIDI file that was missing at the scan

  bgmIsMidi = false;
  // Drops the going BGM's file-cache entry (and a BGS row's copy of the same sound); its
  // own release as a BGM comes when its fade ends.
  if (fadingBgmHandle != 0) ReleaseHandle(1, fadingBgmHandle);
  if (!LoadEntrySound(0, row)) {
    // The previous BGM plays on, fading toward the row's stored volume.
    const int32_t stored = Item(0, row, 1);
    bgmFadeCounter = bgmFadeLength = length;
    bgmTarget = stored;
    system.bgmVolume = stored;
    system.bgmSpeed = bgmSpeed;
    system.bgmLoopStart = Item(0, row, 3);
    return;
  }
  // The row loaded but has no handle, so it is handled like a stop: the old BGM fades out and the
  // current row becomes -1.
  const int32_t h = RowHandle(0, row);
  if (h == 0) {
    system.currentBgmRow = -1;
    bgmFadeOutFrom = bgmTarget;
    bgmTarget = 0;
    currentBgmHandle = 0;
    bgmFadeInFrom = 0;
    bgmFadeCounter = bgmFadeLength = length;
    screen.mapBgmVolume = 0;
    system.currentBgmFile.clear();
    return;
  }
  currentBgmHandle = h;
  bgmFadeOutFrom = bgmTarget;
  const int32_t percent = VolumePercent(0, row);
  bgmTarget = Scale(percent, system.bgmMasterVolume);
  screen.mapBgmVolume = percent;
  bgmFadeInFrom = 0;
  bgmFadeCounter = bgmFadeLength = length;

  // A loop start in milliseconds from item 3 wins. Otherwise the sample loop points are used, and
  // the start is reset to 0 when none is stored, so a value left on the handle from earlier does
  // not stay.
  const int32_t loopMs = Item(0, row, 3);
  if (loopMs != 0) {
    p.SetLoopStartMs(loopMs, h);
  } else {
    const int32_t start = MapGet(loopStartSamples, h);
    if (start != 0) {
      p.SetLoopStartSamples(start, h);
    } else {
      p.SetLoopStartMs(0, h);
    }
    const int32_t end = MapGet(loopEndSamples, h);
    if (end != 0) p.SetLoopEndSamples(end, h);
  }
  const int32_t speed = Item(0, row, 2);
  // Only a positive speed changes the frequency; otherwise -1 is sent and the speed is recorded as
  // 100.
  int64_t frequency = -1;
  bgmSpeed = 100;
  if (speed > 0) {
    bgmSpeed = speed;
    frequency = Frequency(MapGet(baseFrequency, h), bgmSpeed);
  }
  p.SetFrequency(frequency, h);
  // A new handle starts silent so the fade raises it. A handle that is still fading keeps its
  // volume and keeps playing, so it is not restarted from the beginning.
  if (h != fadingBgmHandle) p.SetVolume(0, h);
  if (startMs >= 1) {
    p.SetPositionMs(startMs, h);
    p.Play(h, 3, 0);
  } else if (h != fadingBgmHandle) {
    p.Play(h, 3, 1);
  }
  // These fields are what RestoreAfterResetOrLoad later replays.
  system.currentBgmFile = FileName(0, row);
  system.bgmVolume = percent;
  system.bgmSpeed = bgmSpeed;
  system.bgmLoopStart = loopMs;
}

void Game_SoundManager::PlayBgs(int32_t row, int32_t frames, int32_t startMs) {
  Game_Globals& g = G();
  Game_System& system = g.GameSystem;
  Game_Screen& screen = g.GameScreen;
  Game_SoundPlatform& p = SoundPlatform();
  const int32_t length = FadeLength(frames);

  // Unlike the BGM, the same row returns even when a start position is given.
  if (row == system.currentBgsRow) return;
  if (fadingBgsHandle != 0 && fadingBgsHandle != RowHandle(1, row)) {
    p.SetVolume(0, fadingBgsHandle);
    ReleaseHandle(1, fadingBgsHandle);
  }
  fadingBgsHandle = currentBgsHandle;

  if (row == -1) {
    bgsFadeOutFrom = bgsTarget;
    bgsTarget = 0;
    if (frames == 0) {
      const int32_t current = system.currentBgsRow;
      // As with the BGM, an author's row loses its sound now, while a file-name row keeps its
      // cached sound.
      if (current < screen.soundRowCount[1]) p.DeleteHandle(RowHandle(1, current));
      if (current >= 0) rowHandles[1][current] = 0;
    }
    system.currentBgsRow = -1;
    currentBgsHandle = 0;
    bgsFadeCounter = bgsFadeLength = length;
    bgsFadeInFrom = 0;
    system.currentBgsFile.clear();
    return;
  }
  // Rows below -1 skip loading and go straight to the fade-out path.
  bool noSound = row < -1;
  if (!noSound) {
    if (!LoadEntrySound(1, row)) {
      const int32_t stored = Item(1, row, 1);
      bgsFadeCounter = bgsFadeLength = length;
      bgsTarget = stored;
      system.bgsVolume = stored;
      system.bgsSpeed = bgsSpeed;
      system.bgsLoopStart = Item(1, row, 3);
      return;
    }
    // A row that loaded but holds no handle fades out like a missing sound.
    noSound = RowHandle(1, row) == 0;
  }
  if (noSound) {
    system.currentBgsRow = -1;
    bgsFadeOutFrom = bgsTarget;
    bgsTarget = 0;
    currentBgsHandle = 0;
    bgsFadeCounter = bgsFadeLength = length;
    bgsFadeInFrom = 0;
    // The map volume is left at the stored percent rather than being set to 0.
    screen.mapBgsVolume = system.bgsVolume;
    system.currentBgsFile.clear();
    return;
  }
  const int32_t h = RowHandle(1, row);
  system.currentBgsRow = row;
  currentBgsHandle = h;
  bgsFadeOutFrom = bgsTarget;
  const int32_t percent = VolumePercent(1, row);
  bgsFadeInFrom = 0;
  // A background sound never fades in to nothing, even at master volume 0.
  bgsTarget = std::max(1, Scale(percent, system.bgsMasterVolume));
  bgsFadeCounter = bgsFadeLength = length;
  screen.mapBgsVolume = percent;

  const int32_t loopMs = Item(1, row, 3);
  if (loopMs != 0) {
    p.SetLoopStartMs(loopMs, h);
  } else if (const int32_t start = MapGet(loopStartSamples, h); start != 0) {
    p.SetLoopStartSamples(start, h);
  } else {
    p.SetLoopStartMs(0, h);
  }
  const int32_t speed = Item(1, row, 2);
  int64_t frequency = -1;
  bgsSpeed = 100;
  // Any nonzero speed changes the frequency, negative ones included, whereas the BGM path takes
  // only positive speeds.
  if (speed != 0) {
    bgsSpeed = speed;
    frequency = Frequency(MapGet(baseFrequency, h), speed);
  }
  p.SetFrequency(frequency, h);
  if (startMs >= 1) {
    p.SetPositionMs(startMs, h);
    p.Play(h, 3, 0);
  } else {
    p.Play(h, 3, 1);
  }
  // The volume is zeroed after Play is called, and Update's fade raises it from there.
  p.SetVolume(0, h);
  system.currentBgsFile = FileName(1, row);
  // The percent recorded here is item 1 as stored, not VolumePercent's value.
  system.bgsVolume = Item(1, row, 1);
  system.bgsSpeed = bgsSpeed;
  system.bgsLoopStart = loopMs;
}

void Game_SoundManager::PlaySe(int32_t row, int32_t frames, int32_t tag) {
  Game_Globals& g = G();
  const int32_t master = g.GameSystem.seMasterVolume;
  Game_SoundPlatform& p = SoundPlatform();
  // With a master volume of 0 or less, even stop requests are dropped.
  if (master <= 0) return;
  if (row >= 0) LoadEntrySound(2, row);
  if (row == -1) {
    if (frames == 0) {
      StopSe(tag);
    } else {
      // A delayed stop is queued with handle -1. Update's starting pass turns it into StopSe once
      // its delay reaches 0.
      seQueue.push_back({-1, frames, tag});
    }
    return;
  }
  const int32_t own = RowHandle(2, row);
  int32_t h = own;
  // A tagged play queues its own copy of the row's sound, so overlapping plays can be stopped by
  // tag. StopSe and Update delete the copies.
  if (tag != 0) {
    h = p.Duplicate(own);
    // A tagged play of a row without a sound: no copy, so nothing to queue (a handle of
    // -1 would be taken for a stop of every SE of the tag).
    if (h <= 0) return;
  }
  seQueue.push_back({h, frames, tag});
  const int32_t percent = Item(2, row, 1);
  // Item 1 at 0 means the master volume as it is. Any other value is scaled by the master and kept
  // at 1 or more.
  const int32_t volume = percent != 0 ? std::max(1, Scale(percent, master)) : master;
  p.SetVolume(PlatformVolume(volume), h);
  const int32_t speed = Item(2, row, 2);
  // The base frequency is read from the row's own handle, because the tables are keyed by that
  // handle rather than by the copy.
  p.SetFrequency(speed != 0 ? Frequency(MapGet(baseFrequency, own), speed) : -1, h);
}

int Game_SoundManager::PlatformVolume(double percent) const {
  // For example, 100 percent at a volumeScale of 2.5 (versions above 210) gives 250, and 500 would
  // give 1250, clamped to 1000.
  return static_cast<int>(std::clamp(percent * volumeScale, -1.0, 1000.0));
}

void Game_SoundManager::StopSe(int32_t tag) {
  Game_SoundPlatform& p = SoundPlatform();
  // The index advances only past entries that do not match, because erasing shifts the next entry
  // into place.
  for (size_t i = 0; i < seQueue.size();) {
    const Game_SeEntry e = seQueue[i];
    if (!SeMatches(e, tag)) {
      ++i;
      continue;
    }
    p.Stop(e.handle);
    if (e.tag != 0) p.DeleteHandle(e.handle);  // a copy
    seQueue.erase(seQueue.begin() + static_cast<ptrdiff_t>(i));
  }
  // Tag 0 and tag -1 also stop every row's own SE sound and the replaced handles. Other tags stop
  // only their queued entries.
  if (tag != 0 && tag != -1) return;
  const int32_t rows = G().SystemDatabase.GetDataCount(3);
  for (const auto& [row, h] : rowHandles[2]) {
    // Rows outside the database's count are skipped.
    if (row >= 0 && row < rows) p.Stop(h);
  }
  for (int32_t h : replacedSeHandles) {
    if (p.IsPlaying(h) == 1) p.Stop(h);
  }
  // The list is emptied whether or not each handle was still playing.
  replacedSeHandles.clear();
}

void Game_SoundManager::PlayDbSe(int32_t row) {
  if (row < 0) return;
  // Rows with no file name are ignored. Tag -1 takes the copying path in PlaySe, so each call
  // plays its own copy with no delay.
  if (!FileName(2, row).empty()) Play(2, row, 0, 0, -1);
}
