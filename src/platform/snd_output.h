// Where the mix goes (internal to the devices).
//
// SDL2 device: an SDL audio device (48,000 Hz, stereo float, 1,024-frame buffers) whose
// callback pulls the mixer. Without a usable device (no sound card, an unusable
// SDL_AUDIODRIVER) one line goes to stderr and each pass mixes the wall-clock time since the
// last one into nothing, so sounds still end on time.
//
// Headless device: each pass mixes one game frame of sound, 1/fps of a second (see
// Snd_SetFrameRate in snd.h), in whole output frames with the remainder carried. What was mixed can
// be kept for tests and is written as a 16-bit stereo WAV file when asked.
#pragma once

#include <string>
#include <vector>

void SndOut_SdlStart();
void SndOut_SdlEnd();
void SndOut_SdlPass();

// A fresh headless output: the capture is emptied; `capture` keeps every mixed sample for
// Headless_AudioCapture; `wavPath` (may be empty) receives the whole mix, complete once
// SndOut_HeadlessEnd is called with the returned generation (an older device's end, which
// may come after a newer device started, closes nothing).
int SndOut_HeadlessStart(bool capture, const std::string& wavPath);
void SndOut_HeadlessPass();
void SndOut_HeadlessMix(int frames);
void SndOut_HeadlessEnd(int generation);
std::vector<float> SndOut_HeadlessCapture();
