// The movie family: movie files shown as pictures. Gfx_Load of a file named ".mp4", ".ogv",
// ".mpg" or ".avi" (any letter case) opens it as a movie: the result is an ordinary graphic
// of the video's size (sub-graphics and every draw call work on it) whose pixels show the
// frame due at the movie's clock whenever the graphic is drawn or read. Decoding runs ahead
// on the movie module's own thread; the sound plays through the mixer. Deleting the graphic
// (Gfx_DeleteGraph, Sys_DeleteHandle, Gfx_DeleteAllGraphs) stops the movie and frees it.
//
// The clock: milliseconds of the movie, advancing with the platform's clock (the headless
// device's virtual clock) times the speed while playing; it stays within 0 .. the length, and
// a movie that reached its end stays there (not playing) until a seek.
//
// Every call returns -1 for a handle that is not a movie graphic.
//
// FFmpeg's libraries are opened by the first movie, not at start-up. Where they cannot be
// opened every movie fails to open (Gfx_Load gives -1); the reason goes to the error log.
#pragma once

#include <cstdint>

// Runs the clock (and the sound) from the current position. `playType` and `resumeOnly` are
// accepted as the callers pass them (1, 0). 0, or -1.
int Movie_Play(int32_t graph, int playType, int resumeOnly);
// Stops the clock and the sound; the frame shown stays. 0, or -1.
int Movie_Pause(int32_t graph, int unused);
// Moves to `ms` (clamped to 0 .. the length); the next drawing shows the frame due there.
// A movie that had ended can play again. 0, or -1.
int Movie_Seek(int32_t graph, int32_t ms);
// Clock rate: 1.0 normal; values at or below 0 are refused (-1).
int Movie_SetSpeed(int32_t graph, double factor);
// Volume 0..10000 (clamped): gain 10^((v - 10000) / 2000), 0 silent. 0, or -1.
int Movie_SetVolume(int32_t volume, int32_t graph);
// The clock in milliseconds, or -1.
int32_t Movie_GetPosition(int32_t graph);
// 1 while playing, 0 when paused or at the end, -1 for no movie.
int Movie_IsPlaying(int32_t graph);
// Frames of the video stream (the container's count where it has one, else duration x frame
// rate), or -1.
int32_t Movie_GetTotalFrames(int32_t graph);
// Microseconds per frame (10^6 / average frame rate), or -1.
int32_t Movie_GetFrameTime(int32_t graph);

// After a movie failed to open: whether the caller should report it. False only when
// FFmpeg's libraries are missing and a movie was already reported for that, so the missing
// feature is reported once and the game goes on without movies.
bool Movie_ShouldReportFailure();
// Test seam: blocks (or unblocks) FFmpeg's libraries and forgets whether they were opened,
// so that the next movie opens them again as at start-up, with or without them. Movies open
// now keep playing.
void Movie_BlockLibrariesForTests(bool blocked);
