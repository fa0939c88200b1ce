// The mixer's outputs: the SDL audio device, the wall clock when there is none, and the
// headless device's per-pass mixing with its capture.
#include "platform/snd_output.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <string>

#include "platform/headless.h"
#include "platform/log.h"
#include "platform/snd.h"
#include "platform/snd_mixer.h"

namespace {

// The frames per second one headless pass stands for, set through Snd_SetFrameRate (clamped to
// 1..1000).
std::atomic<int> gFrameRate{60};

// ---- SDL2 device ----

struct SdlOutput {
  // 0 while no device is open.
  SDL_AudioDeviceID device = 0;
  bool audioInit = false;
  bool wallClock = false;  // no device: mix the elapsed time into nothing
  // The point in time up to which the wall clock has mixed.
  std::chrono::steady_clock::time_point last;
  std::vector<float> discard;
};

SdlOutput& Sdl() {
  static SdlOutput* out = new SdlOutput();
  return *out;
}

// SDL asks in bytes; a stereo float frame is 8 bytes, so 4096 bytes is 512 frames.
void SDLCALL Callback(void*, Uint8* stream, int bytes) {
  const int frames = bytes / static_cast<int>(2 * sizeof(float));
  Snd_Mixer::Get().Mix(reinterpret_cast<float*>(stream), frames);
}

// ---- headless device ----

struct HeadlessOutput {
  std::mutex mutex;
  bool capture = false;
  std::vector<float> samples;
  std::string wavPath;
  std::FILE* wav = nullptr;
  int64_t wavFrames = 0;
  int64_t carry = 0;  // output frames x fps not yet mixed
  std::vector<float> block;
  std::vector<uint8_t> pcm;
  // Counts the starts, so that an end meant for an earlier start closes no file a later start
  // opened.
  int generation = 0;
};

HeadlessOutput& Headless() {
  static HeadlessOutput* out = new HeadlessOutput();
  return *out;
}

void PutLe(std::FILE* f, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) std::fputc(static_cast<int>((v >> (8 * i)) & 0xFF), f);
}

// Written with 0 frames at the start and again at close with the real count, over the same bytes.
// 16-bit stereo makes 4 bytes a frame (a byte rate of 192,000), and the data size is capped so
// that 36 plus it fits in 32 bits.
void WriteWavHeader(std::FILE* f, int64_t frames) {
  const uint32_t data = static_cast<uint32_t>(std::min<int64_t>(frames * 4, 0xFFFFFFF0u - 36));
  std::fseek(f, 0, SEEK_SET);
  std::fwrite("RIFF", 1, 4, f);
  PutLe(f, 36 + data, 4);
  std::fwrite("WAVEfmt ", 1, 8, f);
  PutLe(f, 16, 4);
  PutLe(f, 1, 2);  // PCM
  PutLe(f, 2, 2);
  PutLe(f, kSndOutputRate, 4);
  PutLe(f, kSndOutputRate * 4, 4);
  PutLe(f, 4, 2);
  PutLe(f, 16, 2);
  std::fwrite("data", 1, 4, f);
  PutLe(f, data, 4);
}

void CloseWav(HeadlessOutput& h) {
  if (!h.wav) return;
  WriteWavHeader(h.wav, h.wavFrames);
  std::fclose(h.wav);
  h.wav = nullptr;
}

}  // namespace

void Snd_SetFrameRate(int fps) {
  gFrameRate = std::clamp(fps, 1, 1000);
}

// A second start does nothing while a device is open or the wall clock stands in. When no device
// opens, the wall clock keeps the mixer moving, so sounds still end and loop.
void SndOut_SdlStart() {
  SdlOutput& s = Sdl();
  if (s.device != 0 || s.wallClock) return;
  {
    std::lock_guard<std::mutex> lock(Snd_Mixer::Get().mutex);
    Snd_Mixer::Get().repeatable = false;
  }
  s.last = std::chrono::steady_clock::now();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log_Error(std::string("sound: no audio device (") + SDL_GetError() +
              "); the game runs silently\n");
    s.wallClock = true;
    return;
  }
  s.audioInit = true;
  SDL_AudioSpec want{};
  want.freq = kSndOutputRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = &Callback;
  SDL_AudioSpec have{};
  // SDL converts to whatever the device takes (s16 included), so the mixer always makes float.
  s.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (s.device == 0) {
    Log_Error(std::string("sound: no audio device (") + SDL_GetError() +
              "); the game runs silently\n");
    s.wallClock = true;
    return;
  }
  // Unpausing starts the callbacks.
  SDL_PauseAudioDevice(s.device, 0);
}

// Clears every state, so the next start tries the device again.
void SndOut_SdlEnd() {
  SdlOutput& s = Sdl();
  if (s.device != 0) SDL_CloseAudioDevice(s.device);
  s.device = 0;
  if (s.audioInit) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  s.audioInit = false;
  s.wallClock = false;
}

// At 20,000 µs since `last`, 960 frames are mixed and `last` moves by exactly 20,000 µs; at 10 µs
// no frame is due and `last` stays put, so short passes add up. After a stall over 1 s, 48,000
// frames are mixed and the rest of the time is dropped.
void SndOut_SdlPass() {
  SdlOutput& s = Sdl();
  if (!s.wallClock) return;
  const auto now = std::chrono::steady_clock::now();
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(now - s.last).count();
  // Whole frames only, the rest stays for the next pass; a long stall mixes at most 1 s.
  const int64_t frames = std::min<int64_t>(us * kSndOutputRate / 1000000, kSndOutputRate);
  if (frames <= 0) return;
  s.last += std::chrono::microseconds(frames * 1000000 / kSndOutputRate);
  if (us > 1000000) s.last = now;
  s.discard.resize(static_cast<size_t>(frames) * 2);
  Snd_Mixer::Get().Mix(s.discard.data(), static_cast<int>(frames));
}

// Closes the previous file first and returns the new generation for SndOut_HeadlessEnd. A file
// that cannot be opened is logged, and mixing goes on without one.
int SndOut_HeadlessStart(bool capture, const std::string& wavPath) {
  {
    std::lock_guard<std::mutex> lock(Snd_Mixer::Get().mutex);
    Snd_Mixer::Get().repeatable = true;
  }
  HeadlessOutput& h = Headless();
  std::lock_guard<std::mutex> lock(h.mutex);
  CloseWav(h);
  ++h.generation;
  h.capture = capture;
  h.samples.clear();
  h.carry = 0;
  h.wavFrames = 0;
  h.wavPath = wavPath;
  if (!wavPath.empty()) {
    h.wav = std::fopen(wavPath.c_str(), "wb");
    if (!h.wav) {
      Log_Error("headless: cannot write the sound to " + wavPath + "\n");
    } else {
      WriteWavHeader(h.wav, 0);
    }
  }
  return h.generation;
}

// The lock keeps the capture and the file in mix order. Each float is clamped, scaled by 32767 and
// rounded to a signed 16-bit sample.
void SndOut_HeadlessMix(int frames) {
  if (frames <= 0) return;
  HeadlessOutput& h = Headless();
  std::lock_guard<std::mutex> lock(h.mutex);
  h.block.resize(static_cast<size_t>(frames) * 2);
  Snd_Mixer::Get().Mix(h.block.data(), frames);
  if (h.capture) h.samples.insert(h.samples.end(), h.block.begin(), h.block.end());
  if (h.wav) {
    // Little-endian 16-bit samples, as the header says.
    h.pcm.resize(h.block.size() * 2);
    for (size_t i = 0; i < h.block.size(); ++i) {
      const auto v = static_cast<uint16_t>(
          static_cast<int16_t>(std::lrint(std::clamp(h.block[i], -1.0f, 1.0f) * 32767.0f)));
      h.pcm[i * 2] = static_cast<uint8_t>(v & 0xFF);
      h.pcm[i * 2 + 1] = static_cast<uint8_t>(v >> 8);
    }
    std::fwrite(h.pcm.data(), 1, h.pcm.size(), h.wav);
    h.wavFrames += frames;
  }
}

// The remainder carries: at 60 fps each pass mixes 800 frames; at 7 fps a pass mixes 6857 and
// keeps 1, so 7 passes mix exactly 48,000.
void SndOut_HeadlessPass() {
  const int fps = gFrameRate;
  int64_t frames = 0;
  {
    HeadlessOutput& h = Headless();
    std::lock_guard<std::mutex> lock(h.mutex);
    h.carry += kSndOutputRate;
    frames = h.carry / fps;
    h.carry -= frames * fps;
  }
  SndOut_HeadlessMix(static_cast<int>(frames));
}

// Only the generation of the latest start closes the file.
void SndOut_HeadlessEnd(int generation) {
  HeadlessOutput& h = Headless();
  std::lock_guard<std::mutex> lock(h.mutex);
  if (generation == h.generation) CloseWav(h);
}

// A copy of every frame captured since the latest start.
std::vector<float> SndOut_HeadlessCapture() {
  HeadlessOutput& h = Headless();
  std::lock_guard<std::mutex> lock(h.mutex);
  return h.samples;
}
