// The window title is the program's status line: the game's title, a progress gauge while
// the program starts, a frame-rate report (every fifth drawn frame in test play, only on a
// change of its values otherwise), and a countdown notice after a change of the window
// size. In test play, while F8 is held, a debug overlay is drawn over the game screen.
//
// Every title goes through SetStatusTitle: cut to kMaxTitleBytes at a character boundary and
// handed to the window only when its text changed. The state kept between calls
// (Game_StatusLine, one in the globals) lives for the process; a game reset leaves it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr size_t kMaxTitleBytes = 1000;

struct Game_StatusLine {
  int32_t lastMode = 0;  // the status-line mode last shown; -1 forces the next refresh
  int32_t lastDrawnFps = -1;
  int32_t lastInternalFps = -1;
  int32_t lastSkipIndex = -1;
  double lastSizeRate = 1.0;
  int64_t noticeDeadlineMs = 0;
  int32_t noticeSeconds = 0;  // -1 none, 0 done
  bool secondStarted = false;
  int64_t secondStartMs = 0;
  int32_t framesThisSecond = 0;
  int32_t drawnFps = 0;                   // drawn frames counted in the last full second
  std::array<int32_t, 5> commandLoads{};  // the last five per-frame command counts
  int32_t commandLoadIndex = 0;
  std::string title;  // the title last handed to the window
};

// Step -1: the game's title (with an empty software mark); steps 0 to 4: the start-up gauge
// (n full boxes of four) with the software mark, after which window messages are processed.
void ShowStartupTitle(int step);

// Once per drawn frame, after the screen transition: the notice, the second's count, the
// replay clock, the title by the status-line mode, the debug overlay (test play, F8 held),
// and GameSystem.frameRateValue.
void DrawStatusLine();

// Sets the window title to `text` cut to kMaxTitleBytes at a UTF-8 character boundary; does
// nothing when the title already reads so.
void SetStatusTitle(std::string text);

// The game's title line of status-line mode 0: Game.dat strings 0 and 8 and the software mark.
std::string GameTitleLine();

// The pass-time part of the test-play report: the time (microseconds) as "12.3ms" followed
// by a bar of at most 21 signs: "|" for each of the first ten milliseconds, "■" for each
// millisecond 10..25 that is a multiple of 3, "★" for each from 26 on that is a multiple of 5.
std::string PassTimeText(int64_t micros);

// The played time of a replay of `passes` passes at 60 a second, as "hh:mm:ss".
std::string ReplayClockText(int32_t passes);
