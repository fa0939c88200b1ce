// The check of a sound font's chunks and sample headers on arbitrary bytes: no input may
// crash or ask for bytes past its end, and every answer is a pass or a refusal with a reason.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "platform/midi_sf2.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Midi_SoundFontCheck check =
      Midi_CheckSoundFont(size, [&](uint64_t offset, std::span<uint8_t> out) {
        if (offset > size || out.size() > size - offset) __builtin_trap();
        std::memcpy(out.data(), data + offset, out.size());
        return true;
      });
  if (check.ok != check.problem.empty()) __builtin_trap();
  return 0;
}
