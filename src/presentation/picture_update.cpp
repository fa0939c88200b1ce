// The per-frame update of one picture: its queued commands, the typing of a string picture,
// the effect counters, the movie and the counter of the running change; and the queue in
// which delayed commands wait.
#include <algorithm>
#include <cstdint>

#include "data/text_convert.h"
#include "game_globals.h"
#include "platform/movie.h"
#include "presentation/picture_internal.h"

namespace {

// A shake count at or above this never ends.
constexpr int32_t kEndlessShake = 100000;

// Lengths of the queued entries: delay, kind, the arguments, the relative flag.
constexpr size_t kShowEntry = 16;
// A four-corner show is 4 + 8 corners + 10 tail = 22, a show is 6 + 10 = 16 and a string 4 + 10 =
// 14. RunQueuedPictureCommand drops an entry of any other length.
constexpr size_t kShowFourCornersEntry = 22;
constexpr size_t kShowStringEntry = 14;
// A move is 4 + 9 = 13, and a four-corner move is 2 + 8 + 9 = 19.
constexpr size_t kMoveEntry = 13;
constexpr size_t kMoveFourCornersEntry = 19;
constexpr size_t kEraseEntry = 4;

// The order must match ReadShowTail. The relative flag comes last, where RunQueuedPictureCommand
// reads it with back().
void AppendShowTail(std::vector<int32_t>& e, const Game_PictureShowArgs& a, bool relative) {
  e.insert(e.end(), {a.pattern, a.opacity, a.flags, a.frames, a.zoomX, a.zoomY, a.angle, a.anchor,
                     a.colour, relative ? 1 : 0});
}

// A move tail has the blend in place of the flags and no anchor.
void AppendMoveTail(std::vector<int32_t>& e, const Game_PictureMoveArgs& a, bool relative) {
  e.insert(e.end(), {a.pattern, a.opacity, a.blend, a.frames, a.zoomX, a.zoomY, a.angle, a.colour,
                     relative ? 1 : 0});
}

// Reads the common tail of a show entry from position `at`.
void ReadShowTail(const std::vector<int32_t>& e, size_t at, Game_PictureShowArgs& a) {
  // Nine values are read here; the relative flag after them is read separately.
  a.pattern = e[at], a.opacity = e[at + 1], a.flags = e[at + 2], a.frames = e[at + 3];
  a.zoomX = e[at + 4], a.zoomY = e[at + 5], a.angle = e[at + 6], a.anchor = e[at + 7];
  a.colour = e[at + 8];
}

void ReadMoveTail(const std::vector<int32_t>& e, size_t at, Game_PictureMoveArgs& a) {
  a.pattern = e[at], a.opacity = e[at + 1], a.blend = e[at + 2], a.frames = e[at + 3];
  a.zoomX = e[at + 4], a.zoomY = e[at + 5], a.angle = e[at + 6], a.colour = e[at + 7];
}

// Counters and periods can come from a save with any value: the steps saturate instead of
// overflowing.
int32_t SaturatedCount(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

int32_t Decrement(int32_t v) {
  return SaturatedCount(int64_t{v} - 1);
}

int32_t Twice(int32_t v) {
  return SaturatedCount(2 * int64_t{v});
}

void StepCellAnimation(Game_Picture& p) {
  // s is the step direction: 1 when last is above first, -1 when below and 0 when they are equal.
  const int32_t s = p.animLast == p.animFirst ? 0 : (p.animLast > p.animFirst ? 1 : -1);
  switch (p.animMode) {
    // Mode 0 plays once. On reaching last it sets the interval to 0, which stops StepEffects from
    // calling here again. Only this mode copies the cell into pattern.
    case 0:
      if (p.animPattern == p.animLast) {
        p.animInterval = 0;
      } else {
        p.animCountdown = p.animInterval;
        p.animPattern = SaturatedCount(int64_t{p.animPattern} + s);
        p.pattern = p.animPattern;
      }
      break;
    // Mode 1 wraps from last back to first.
    case 1:
      p.animCountdown = p.animInterval;
      p.animPattern =
          p.animPattern == p.animLast ? p.animFirst : SaturatedCount(int64_t{p.animPattern} + s);
      break;
    // Modes 2 and -2 go back and forth: first 1 and last 3 give 1, 2, 3, 2, 1, 2.
    case 2:
      p.animCountdown = p.animInterval;
      if (p.animPattern == p.animLast) {
        p.animMode = -2;
        p.animPattern = SaturatedCount(int64_t{p.animPattern} - s);
      } else {
        p.animPattern = SaturatedCount(int64_t{p.animPattern} + s);
      }
      break;
    case -2:
      p.animCountdown = p.animInterval;
      if (p.animPattern == p.animFirst) {
        p.animMode = 2;
        p.animPattern = SaturatedCount(int64_t{p.animPattern} + s);
      } else {
        p.animPattern = SaturatedCount(int64_t{p.animPattern} - s);
      }
      break;
    default:
      break;
  }
}

// Effect counters count single frames, whatever the frame step.
void StepEffects(Game_Picture& p) {
  // These four counters fall by one per call, not by the frame step.
  for (int32_t* left :
       {&p.flashFramesLeft, &p.pulseFramesLeft, &p.effectColorFramesLeft, &p.shiftFramesLeft}) {
    if (*left > 0) --*left;
  }
  // The phase counts down. Each time it reaches 0 or less, one shake count is used and the phase
  // restarts at twice the half period.
  if (p.shakeCount > 0 && (p.shakePhase = Decrement(p.shakePhase)) <= 0) {
    // An endless shake swings between two counts.
    if (p.shakeCount >= kEndlessShake && p.shakeCount % 2 == 0) {
      // An even endless count gains 2 and then loses 1, so 100000 becomes 100001 and then 100000
      // again.
      p.shakeCount = SaturatedCount(int64_t{p.shakeCount} + 2);
    }
    --p.shakeCount;
    p.shakePhase = Twice(p.shakeHalfPeriod);
  }
  // When the zoom rate change ends, its start becomes the destination.
  if (p.zoomRateFramesLeft > 0 && --p.zoomRateFramesLeft == 0) p.zoomRateFrom = p.zoomRate;
  if (p.blinkPeriod > 0 && (p.blinkMode == 0 || p.blinkMode == 1)) {
    // Mode 0 cycles the phase over twice the period and mode 1 over the period, so period 4 gives
    // 0 to 7 and 0 to 3.
    const int64_t cycle = p.blinkMode == 0 ? 2 * int64_t{p.blinkPeriod} : p.blinkPeriod;
    p.blinkPhase = static_cast<int32_t>((int64_t{p.blinkPhase} + 1) % cycle);
  }
  // The pulse phase counts down past zero by the pause, then restarts at twice the period: period
  // 5 with pause 3 runs from 10 down to -3 and back to 10.
  if (p.pulseZoomPeriod > 0 &&
      (p.pulseZoomPhase = Decrement(p.pulseZoomPhase)) <= -int64_t{p.pulseZoomPause}) {
    p.pulseZoomPhase = Twice(p.pulseZoomPeriod);
  }
  // The cell step fires when the countdown reaches exactly 0.
  if (p.animInterval > 0 && (p.animCountdown = Decrement(p.animCountdown)) == 0) {
    StepCellAnimation(p);
  }

  // The pivot stays active while its change runs or while its point is not 0,0. When the change
  // ends, the start becomes the destination.
  p.pivotActive = true;
  if (p.pivotFramesLeft > 0) {
    if (--p.pivotFramesLeft <= 0) {
      p.pivotXFrom = p.pivotX;
      p.pivotYFrom = p.pivotY;
    }
  } else if (p.pivotX == 0 && p.pivotY == 0) {
    p.pivotActive = false;
  }
  // Extra zoom goes inactive only at 100 by 100 with no change running.
  p.extraZoomActive = true;
  if (p.extraZoomFramesLeft > 0) {
    if (--p.extraZoomFramesLeft <= 0) {
      p.extraZoomXFrom = p.extraZoomX;
      p.extraZoomYFrom = p.extraZoomY;
    }
  } else if (p.extraZoomX == 100 && p.extraZoomY == 100) {
    p.extraZoomActive = false;
  }
  p.extraAngleActive = true;
  if (p.extraAngleFramesLeft > 0 && --p.extraAngleFramesLeft <= 0) p.extraAngleFrom = p.extraAngle;
  if (p.extraOpacityFramesLeft > 0 && --p.extraOpacityFramesLeft <= 0) {
    p.extraOpacityFrom = p.extraOpacity;
  }
  // Angle and opacity share one flag, which is cleared only when both changes are done and both
  // values are 0.
  if (p.extraAngleFramesLeft == 0 && p.extraOpacityFramesLeft == 0 && p.extraAngle == 0 &&
      p.extraOpacity == 0) {
    p.extraAngleActive = false;
  }
}

int32_t MovieVolume(int64_t percent) {
  // d is how far the percent is below 100, and the volume falls with its cube. 100 gives 10000, 50
  // gives 8750, 0 gives 0, and anything above 100 is clamped to 10000.
  const int64_t d = 100 - std::clamp<int64_t>(percent, -100000, 100000);
  return static_cast<int32_t>(std::clamp<int64_t>(10000 - d * d * d / 100, 0, 10000));
}

void UpdateMovie(Game_Picture& p) {
  // A pending restore seeks the saved position, sets the speed from a percent and scales the
  // volume by the master music volume. It then resumes or pauses as saved.
  if (p.movieRestorePending == 1) {
    p.movieRestorePending = 0;
    Movie_Seek(p.handle, p.moviePosition);
    Movie_SetSpeed(p.handle, p.movieSpeed * 0.01);
    Movie_SetVolume(MovieVolume(int64_t{p.movieVolume} * G().GameSystem.bgmMasterVolume / 100),
                    p.handle);
    if (p.moviePlaying == 1) {
      Movie_Play(p.handle, 1, 0);
    } else {
      Movie_Pause(p.handle, 0);
    }
  }
  // Pictures that are not movies stop here.
  if (!p.isMovie) return;
  p.moviePosition = Movie_GetPosition(p.handle);
  const int32_t wasPlaying = p.moviePlaying;
  p.moviePlaying = Movie_IsPlaying(p.handle);
  // A looping movie that was playing on the last update and has stopped is rewound and played
  // again.
  if (p.movieLoops == 1 && wasPlaying == 1 && p.moviePlaying == 0) {
    Movie_Seek(p.handle, 0);
    p.moviePosition = 0;
    Movie_Play(p.handle, 1, 0);
    p.moviePlaying = 1;
  }
}

}  // namespace

std::vector<int32_t> QueuedShow(const Game_PictureShowArgs& a, int32_t kind, bool relative) {
  // The layout is delay, kind, divisions and position, then the tail.
  std::vector<int32_t> e{a.delay, kind, a.divisionsX, a.divisionsY, a.x, a.y};
  AppendShowTail(e, a, relative);
  return e;
}

std::vector<int32_t> QueuedShowFourCorners(const Game_PictureShowArgs& a, bool relative) {
  std::vector<int32_t> e{a.delay, kQueueShowFourCorners, a.divisionsX, a.divisionsY};
  e.insert(e.end(), a.corners.begin(), a.corners.end());
  AppendShowTail(e, a, relative);
  return e;
}

std::vector<int32_t> QueuedShowString(const Game_PictureShowArgs& a, bool relative) {
  std::vector<int32_t> e{a.delay, kQueueShowString, a.x, a.y};
  AppendShowTail(e, a, relative);
  return e;
}

std::vector<int32_t> QueuedMove(const Game_PictureMoveArgs& a, bool relative) {
  std::vector<int32_t> e{a.delay, kQueueMove, a.x, a.y};
  AppendMoveTail(e, a, relative);
  return e;
}

std::vector<int32_t> QueuedMoveFourCorners(const Game_PictureMoveArgs& a, bool relative) {
  std::vector<int32_t> e{a.delay, kQueueMoveFourCorners};
  e.insert(e.end(), a.corners.begin(), a.corners.end());
  AppendMoveTail(e, a, relative);
  return e;
}

// Commands and their strings go into two lists at the same index. The first string is the name or
// text; a second one, a watch report, is added only in test play with the debug window open, and
// Update logs it when the command runs.
void QueuePictureCommand(Game_Picture& p, std::vector<int32_t> entry, const std::string& text,
                         int32_t watchKind) {
  const Game_Globals& g = G();
  std::vector<std::string> strings{text};
  if (g.TestPlayMode && g.DebugWindowOpen >= 1) strings.push_back(p.ReportWatch(watchKind));
  p.delayedCommands.push_back(std::move(entry));
  p.delayedStrings.push_back(std::move(strings));
}

void RunQueuedPictureCommand(Game_Picture& p, const std::vector<int32_t>& e,
                             const std::string& text) {
  // Entries that are too short, or of the wrong length for their kind, are ignored.
  if (e.size() < 2) return;
  const int32_t kind = e[1];
  const bool relative = e.back() != 0;
  Game_PictureShowArgs show;
  Game_PictureMoveArgs move;
  switch (kind) {
    case kQueueShow:
    case kQueueShowSkinOrShape:
      if (e.size() != kShowEntry) return;
      show.divisionsX = e[2], show.divisionsY = e[3], show.x = e[4], show.y = e[5];
      ReadShowTail(e, 6, show);
      p.Show(show, relative, kind, text);
      return;
    case kQueueShowString:
      if (e.size() != kShowStringEntry) return;
      show.x = e[2], show.y = e[3];
      ReadShowTail(e, 4, show);
      p.ShowString(show, relative, text);
      return;
    case kQueueShowFourCorners:
      if (e.size() != kShowFourCornersEntry) return;
      show.divisionsX = e[2], show.divisionsY = e[3];
      std::copy(e.begin() + 4, e.begin() + 12, show.corners.begin());
      ReadShowTail(e, 12, show);
      p.ShowFourCorners(show, relative, text);
      return;
    case kQueueMove:
      if (e.size() != kMoveEntry) return;
      move.x = e[2], move.y = e[3];
      ReadMoveTail(e, 4, move);
      p.Move(move, relative);
      return;
    case kQueueMoveFourCorners:
      if (e.size() != kMoveFourCornersEntry) return;
      std::copy(e.begin() + 2, e.begin() + 10, move.corners.begin());
      ReadMoveTail(e, 10, move);
      p.MoveFourCorners(move, relative);
      return;
    case kQueueErase:
      if (e.size() != kEraseEntry) return;
      // Erase gets e[2], 0 and e[3].
      p.Erase(e[2], 0, e[3]);
      return;
    default:
      return;
  }
}

void Game_Picture::Update() {
  Game_Globals& g = G();
  const int32_t step = g.FrameMultiplier;
  // The queue is walked by position with its length read again at every step: a command
  // run from it may queue more. What a run needs is copied out first.
  for (size_t i = 0; i < delayedCommands.size();) {
    // A waiting entry loses one frame step per update and runs on the first update that finds it
    // at 0 or below. A delay of 3 with step 2 goes 3, 1, -1 and runs on the third update. Empty
    // entries are kept and skipped.
    if (delayedCommands[i].empty() || delayedCommands[i][0] > 0) {
      if (!delayedCommands[i].empty()) delayedCommands[i][0] -= step;
      ++i;
      continue;
    }
    // The entry and its strings are copied because the run may add to the queue and move its
    // elements.
    const std::vector<int32_t> entry = delayedCommands[i];
    const std::vector<std::string> strings =
        i < delayedStrings.size() ? delayedStrings[i] : std::vector<std::string>{};
    RunQueuedPictureCommand(*this, entry, strings.empty() ? std::string() : strings[0]);
    // The watch report is appended to the debug log in the game's code page.
    if (g.TestPlayMode && g.DebugWindowOpen >= 1 && strings.size() >= 2 && !strings[1].empty()) {
      g.DebugLogText += Utf8ToCodePage(strings[1], GameCodePageName()) + "\r\n";
      g.DebugLogChanged = 1;
    }
    // The entry that ran is removed at i without advancing i, because the next entry moves into
    // its place.
    if (i < delayedCommands.size()) delayedCommands.erase(delayedCommands.begin() + i);
    if (i < delayedStrings.size()) delayedStrings.erase(delayedStrings.begin() + i);
  }

  if (isString && !text.KeyWait && text.WaitCounter <= 0) {
    // The shown count grows by step times speed over 30 per update, so speed 30 at step 1 adds one
    // per frame. It is capped at 50000000.
    text.ShownCount = std::min(text.ShownCount + step * text.TypingSpeed / 30.0, 50000000.0);
  }
  // A wait counter pauses the typing and counts down by the step.
  if (isString && text.WaitCounter >= 1) text.WaitCounter -= step;

  StepEffects(*this);
  UpdateMovie(*this);

  // The change counter falls by the step and saturates. An erasing picture is erased once the
  // counter reaches 0; any other picture stops at -1.
  const int32_t c = SaturatedCount(int64_t{moveFramesLeft} - step);
  if (erasing) {
    moveFramesLeft = c;
    if (c <= 0) EraseNow();
  } else {
    moveFramesLeft = std::max(c, -1);
  }
}
