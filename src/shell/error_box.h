// The error box: the one report of run-time problems in the game's data and event
// commands. It logs the report, draws up to three lines over the game picture and waits
// until the player confirms; then the caller goes on, as a rule with a clamped value.
#pragma once

#include <string>
#include <string_view>

struct Game_DataReport;

// Reports three lines (UTF-8; an empty text is an empty line). With `flushSaves` the
// pending save writes are carried out first. Silent while a reset is pending; before the
// game runs (or the platform is up) the lines go to the standard error stream instead.
// When the window closes while the box waits, the run state becomes -1 (quit). The debug log
// gets the three lines, the last followed by the place of the event command run last, when
// one has run.
void ShowErrorBox(bool flushSaves, std::string line1, std::string line2 = {},
                  std::string line3 = {});

// Whether ShowErrorBox would show a box now: no reset pending, the game running, the
// platform up.
bool ErrorBoxCanShow();

// The sink of the report seam (data/data_report.h) that the program installs at start-up:
// message boxes as system message boxes, error boxes in ShowErrorBox; a report that ends the
// program while the box stays quiet becomes a message box, so the player sees why.
void ShowReport(const Game_DataReport& report);

// The oldest notice that the test-play tools queued (TestPlayNotices) in the box, when the
// box can show now; the frame loop calls it after each pass. The debug log gets it without
// the place of an event command: the tools are no event.
void ShowQueuedNotice();

// Where a line of `bytes` drawn as two rows is cut: the last code-point boundary at or
// before half its length, so a character is never cut in two.
size_t SplitPointOfLongLine(std::string_view bytes);
