// A MIDI song from arbitrary bytes: our reader's tempo map and length, its counts alone as it
// counts the whole song, a file of more tracks than FluidSynth takes rewritten with the same
// events and at most a byte more an event, then the MIDI player on it (FluidSynth with the
// General MIDI font), mixed from the start for long enough that a song that just loops comes
// round some twenty times, and for a few blocks from a position: no input may crash, read past
// its bytes or hang (a song the synthesizer restarts without end inside one mix), and no mix
// may take long (a song started again and again, handing over all its events each time, where
// handing them over once is all a looping song may cost beyond its bound).
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/midi.h"
#include "platform/midi_smf.h"
#include "platform/midi_track_merge.h"

namespace {

// Half a second of sound: twenty passes of a song that just loops (16 synthesizer blocks) or
// of one of 25 ms. Under the sanitizers it takes some 50 ms, and a song of 100,000 events
// that loops every 25 ms some 13 s (one handed over in every block, more).
constexpr int kTimedFrames = 24000;
// What a mix may take: rendering, and the song's events handed over once (some 10 us each
// under the sanitizers where every voice is taken), for a song whose first pass falls in it;
// a looping song hands over at most 10,000 events a second besides, a few milliseconds here.
constexpr double kMaxMixSeconds = 1.0;
constexpr double kMaxSecondsPerEvent = 20e-6;

void Mix(int frames, const Midi_SongInfo& song) {
  const double allowed = kMaxMixSeconds + kMaxSecondsPerEvent * static_cast<double>(song.events);
  const auto start = std::chrono::steady_clock::now();
  Headless_MixAudio(frames);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (seconds > allowed) {
    std::fprintf(stderr, "mixing %d frames took %.2f s (%.2f s allowed)\n", frames, seconds,
                 allowed);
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
  // A song is judged by its counts alone before it is read whole: they must agree.
  const Midi_SongInfo counted = Midi_CountSong(bytes);
  if (counted.valid != song.valid || counted.events != song.events || counted.cost != song.cost ||
      counted.metaBytes != song.metaBytes || counted.longestMeta != song.longestMeta ||
      counted.startEvents != song.startEvents || counted.dataBytes != song.dataBytes ||
      (song.valid && counted.tempoChanges + 1 != std::ssize(song.tempo))) {
    __builtin_trap();
  }
  std::vector<uint8_t> merged(bytes.begin(), bytes.end());
  if (Midi_MergeTracksForPlayer(merged)) {
    const Midi_SongInfo after = Midi_ReadSong(merged);
    if (after.events != song.events || after.cost != song.cost ||
        after.lengthTicks != song.lengthTicks) {
      __builtin_trap();
    }
    // The judgement before the rewrite takes a byte at most for each event more.
    if (std::ssize(merged) > std::ssize(bytes) + song.events) __builtin_trap();
  }
  if (!open) return 0;
  // The first block of each play is not timed: FluidSynth reads the song in it, and a song
  // that claims an event of a few hundred megabytes has it allocate them, which only the
  // sanitizers make slow.
  Midi_AddListFromMemory(bytes, 1);
  Midi_Play(1, 0, static_cast<int>(size % 49) - 24);
  Headless_MixAudio(64);
  Mix(kTimedFrames, song);
  Midi_Play(1, Midi_GetLengthMs(1) / 2, 0);
  Headless_MixAudio(64);
  Mix(1024, song);
  if (Midi_GetPositionMs() < 0) __builtin_trap();
  Midi_Stop();
  Midi_DeleteListItem(1);
  return 0;
}
