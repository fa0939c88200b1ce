// A MIDI song from arbitrary bytes: our reader's tempo map and length, then the MIDI player
// on it (FluidSynth with the General MIDI font), mixed for a few blocks from the start and
// from a position: no input may crash, read past its bytes or hang (a song the synthesizer
// restarts without end inside one mix), and no mix may take long (a song started again in
// every block, handing over all its events each time).
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "platform/headless.h"
#include "platform/midi.h"
#include "platform/midi_smf.h"

namespace {

// Under the sanitizers mixing 2048 frames (43 ms of sound, 32 synthesizer blocks) takes a few
// milliseconds, plus some 60 ms for a song of 20,000 events handed over once; a song handed
// over again in every block takes thirty times that.
constexpr double kMaxMixSeconds = 0.5;

void Mix(int frames) {
  const auto start = std::chrono::steady_clock::now();
  Headless_MixAudio(frames);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (seconds > kMaxMixSeconds) {
    std::fprintf(stderr, "mixing %d frames took %.2f s\n", frames, seconds);
    __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Without a sound font only the reader runs.
  static const bool open = [] {
    Headless_Start({});
    std::string error;
    return Midi_Open(Midi_FindSoundFont(), error) && Midi_Load();
  }();
  const std::span<const uint8_t> bytes(data, size);
  const Midi_SongInfo song = Midi_ReadSong(bytes);
  if (Midi_MsToTicks(song, Midi_TicksToMs(song, song.lengthTicks)) < 0) __builtin_trap();
  if (!open) return 0;
  // The first block of each play is not timed: FluidSynth reads the song in it, and a song
  // that claims an event of a few hundred megabytes has it allocate them, which only the
  // sanitizers make slow.
  Midi_AddListFromMemory(bytes, 1);
  Midi_Play(1, 0, static_cast<int>(size % 49) - 24);
  Headless_MixAudio(64);
  Mix(2048);
  Midi_Play(1, Midi_GetLengthMs(1) / 2, 0);
  Headless_MixAudio(64);
  Mix(1024);
  if (Midi_GetPositionMs() < 0) __builtin_trap();
  Midi_Stop();
  Midi_DeleteListItem(1);
  return 0;
}
