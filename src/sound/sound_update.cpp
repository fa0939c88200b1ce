// The per-frame update: fades of BGM and BGS (sampled sounds through their platform volume,
// a MIDI BGM through the MIDI module's master volume), then the SE queue, and what the MIDI
// player has to say of the songs it plays.
#include <algorithm>
#include <cmath>

#include "sound/game_sound_manager.h"
#include "sound/sound_common.h"
#include "sound/sound_lifecycle.h"
#include "sound/sound_platform.h"

using namespace sound_detail;

namespace {

struct Fade {
  int32_t c;  // frames left
  int32_t l;  // length, at least 1
};

int Trunc(double v) {
  return static_cast<int>(std::clamp(v, -1e9, 1e9));
}

// MIDI master volume values pass the version's adjustment: up to version 210 a value of 0
// or less is halved; from 211 the part below -110 is halved.
int AdjustMidi(int m, int version) {
  if (version <= 210) return m <= 0 ? m / 2 : m;
  return m < -110 ? m - (m + 110) / 2 : m;
}

int GoingMidi(Fade f, int32_t from) {
  return Trunc((from - 110) * 1.27 - (f.l - f.c) * 127.0 / f.l);
}

int ComingMidi(Fade f, int32_t target, int32_t fadeIn) {
  const double part = static_cast<double>(f.l - f.c) / f.l * target +
                      static_cast<double>(int64_t{fadeIn} * f.c / f.l);
  return Trunc((part - 110.0) * 1.27);
}

int32_t StepCounter(int32_t c, int32_t multiplier) {
  return c <= 0 ? -1 : std::max(0, c - multiplier);
}

}  // namespace

int Game_SoundManager::GoingVolume(int32_t c, int32_t l, int32_t from) const {
  const double v = Trunc(static_cast<double>(c) / l * from);
  return Trunc(v * volumeScale);
}

int Game_SoundManager::ComingVolume(int32_t c, int32_t l, int32_t target, int32_t fadeIn) const {
  const double v =
      Trunc(static_cast<double>(l - c) / l * target) + static_cast<double>(int64_t{fadeIn} * c / l);
  return Trunc(v * volumeScale);
}

void Game_SoundManager::Update() {
  Game_Globals& g = G();
  const int version = g.BasicData.GameDataVersion();
  volumeScale = version > 210 ? 2.5 : 1.0;
  const int32_t multiplier = std::max(1, g.FrameMultiplier);
  Game_SoundPlatform& p = SoundPlatform();
  Game_Screen& screen = g.GameScreen;

  if (bgmFadeCounter != -1) {
    const Fade f{bgmFadeCounter, std::max(1, bgmFadeLength)};
    if (g.GameSystem.currentBgmRow == -1) {
      if (fadingBgmIsMidi) {
        p.MidiSetVolume(AdjustMidi(GoingMidi(f, bgmFadeOutFrom), version));
        if (f.c == 0) p.MidiStop();
      } else if (fadingBgmHandle != 0) {
        p.SetVolume(GoingVolume(f.c, f.l, bgmFadeOutFrom), fadingBgmHandle);
        if (f.c == 0) p.Stop(fadingBgmHandle);
      }
    } else {
      if (fadingBgmIsMidi && !bgmIsMidi) {
        p.MidiSetVolume(AdjustMidi(GoingMidi(f, bgmFadeOutFrom), version));
        if (f.c == 0) p.MidiStop();
      } else if (!fadingBgmIsMidi) {
        if (fadingBgmHandle == currentBgmHandle) fadingBgmHandle = 0;
        if (fadingBgmHandle != 0) {
          p.SetVolume(GoingVolume(f.c, f.l, bgmFadeOutFrom), fadingBgmHandle);
        }
      }
      if (bgmIsMidi) {
        if (f.c == 0 && (bgmTarget == 0 || g.GameSystem.bgmMasterVolume == 0)) {
          if (!screen.midiPaused) p.MidiPause();
          screen.midiPaused = true;
        } else {
          if (screen.midiPaused && bgmTarget != 0) {
            screen.midiPaused = false;
            p.MidiRestart();
          }
          p.MidiSetVolume(AdjustMidi(ComingMidi(f, bgmTarget, bgmFadeInFrom), version));
        }
      } else if (currentBgmHandle != 0) {
        p.SetVolume(ComingVolume(f.c, f.l, bgmTarget, bgmFadeInFrom), currentBgmHandle);
      }
    }
    if (fadingBgmHandle != 0 && f.c == 0) {
      ReleaseHandle(0, fadingBgmHandle);
      fadingBgmHandle = 0;
    }
    bgmFadeCounter = StepCounter(f.c, multiplier);
  }

  if (bgsFadeCounter != -1) {
    const Fade f{bgsFadeCounter, std::max(1, bgsFadeLength)};
    if (fadingBgsHandle == currentBgsHandle) fadingBgsHandle = 0;
    if (fadingBgsHandle != 0) p.SetVolume(GoingVolume(f.c, f.l, bgsFadeOutFrom), fadingBgsHandle);
    if (currentBgsHandle != 0) {
      p.SetVolume(ComingVolume(f.c, f.l, bgsTarget, bgsFadeInFrom), currentBgsHandle);
    }
    if (f.c == 0) {
      ReleaseHandle(1, fadingBgsHandle);
      fadingBgsHandle = 0;
    }
    bgsFadeCounter = StepCounter(f.c, multiplier);
  }

  // Starting pass: due entries play; a due stop entry stops its tag, and the due entries
  // behind it still start in this update.
  for (size_t i = 0; i < seQueue.size();) {
    const Game_SeEntry e = seQueue[i];
    if (e.delay != 0) {
      ++i;
      continue;
    }
    if (e.handle == -1) {
      const auto before =
          std::count_if(seQueue.begin(), seQueue.begin() + static_cast<ptrdiff_t>(i),
                        [&](const Game_SeEntry& x) { return e.tag == -1 || x.tag == e.tag; });
      StopSe(e.tag);  // removes this entry and every entry of its tag
      i -= static_cast<size_t>(before);
      continue;
    }
    p.Play(e.handle, 1, 1);
    ++i;
  }

  // Counting pass: finished entries go (a copy is deleted; a row's own sound is released
  // unless another entry still holds it), the others count down.
  for (size_t i = 0; i < seQueue.size();) {
    Game_SeEntry& e = seQueue[i];
    if (e.delay == -1 && p.IsPlaying(e.handle) <= 0) {
      const int32_t h = e.handle;
      const int32_t tag = e.tag;
      seQueue.erase(seQueue.begin() + static_cast<ptrdiff_t>(i));
      const bool heldElsewhere =
          tag == 0 && std::any_of(seQueue.begin(), seQueue.end(),
                                  [&](const Game_SeEntry& x) { return x.handle == h; });
      if (!heldElsewhere) ReleaseHandle(2, h);
      if (tag != 0) p.DeleteHandle(h);
      continue;
    }
    e.delay = e.delay > 0 ? std::max(0, e.delay - multiplier) : -1;
    ++i;
  }

  if (p.MidiReady()) ReportMidiSongNotices();
}
