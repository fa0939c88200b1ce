// Starting a screen transition: the transition commands, the save-and-load command and the
// transfer start one here; Game_Screen::DrawTransition draws and ends it.
#pragma once

// Copies the whole screen into GameScreen.captureScreen and sets screenCaptured, so that
// the frame stops drawing and the captured picture stays on screen.
void CaptureTransitionScreen();

// Starts the transition from what captureScreen holds, with the chosen rule graphic, fade
// and frames. False (nothing changes) while a transition runs.
bool StartCapturedTransition();

// Captures the screen first unless it is captured already or a message is showing (a
// message keeps the last capture), then starts the transition. False while a transition
// runs: the caller tries again next frame.
bool StartScreenTransition();
