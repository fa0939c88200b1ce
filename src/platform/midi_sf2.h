// What the MIDI module checks of a sound font before FluidSynth parses it (internal to the
// platform). FluidSynth loads the samples of every instrument a song uses, each the stretch
// of the font's sample data that its sample header names: a font whose headers span a huge
// (even sparse) sample chunk makes the first song take all memory, and so does one whose
// compressed samples (SoundFont 3, Ogg Vorbis) decode to far more than their bytes. The
// check reads the chunks FluidSynth reads, in its order, and of the sample data only the
// compressed streams, never decoding them, so a General MIDI font of 140 MB is checked in a
// few reads.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

// The sample data a font may bring: the sample chunk, and the samples its headers name
// together (FluidSynth keeps each named stretch in memory once an instrument uses it, a
// compressed one decoded).
// Seven times the largest General MIDI font a distribution installs (fluid-soundfont-gm,
// 140 MB), and far less than the memory a game can claim.
inline constexpr uint64_t kMaxSoundFontSampleBytes = uint64_t{1} << 30;

struct Midi_SoundFontCheck {
  bool ok = false;
  std::string problem;     // why the font is refused (empty when ok)
  uint64_t bytesRead = 0;  // of the file, for the tests: chunk and sample headers, streams
};

// Reads `size` bytes' worth of sound font through `read` (fills the span from the offset;
// false when it cannot). Every chunk is checked against its parent and the file; the font is
// refused when it is no RIFF "sfbk" file, its lists or preset-data chunks are not those
// FluidSynth reads in its order, it lacks its sample chunk or sample headers, brings more
// than kMaxSoundFontSampleBytes, or has a sample header that points outside its sample
// data or names a compressed sample that is no Ogg Vorbis stream.
Midi_SoundFontCheck Midi_CheckSoundFont(
    uint64_t size, const std::function<bool(uint64_t offset, std::span<uint8_t> out)>& read);
// The same for a file.
Midi_SoundFontCheck Midi_CheckSoundFontFile(const std::string& path);
