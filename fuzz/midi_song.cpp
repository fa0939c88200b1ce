// A MIDI song from arbitrary bytes: our reader's tempo map and length, then the MIDI player
// on it (FluidSynth with the General MIDI font), mixed for a few blocks from the start and
// from a position: no input may crash, read past its bytes or hang (a song the synthesizer
// restarts without end inside one mix).
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/headless.h"
#include "platform/midi.h"
#include "platform/midi_smf.h"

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
  Midi_AddListFromMemory(bytes, 1);
  Midi_Play(1, 0, static_cast<int>(size % 49) - 24);
  Headless_MixAudio(2048);
  Midi_Play(1, Midi_GetLengthMs(1) / 2, 0);
  Headless_MixAudio(1024);
  if (Midi_GetPositionMs() < 0) __builtin_trap();
  Midi_Stop();
  Midi_DeleteListItem(1);
  return 0;
}
