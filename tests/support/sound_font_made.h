// Sound fonts made at test time from the installed General MIDI font (its lists copied, its
// sample headers changed) and from streams that oggenc encodes: fonts that would take all
// memory at the first MIDI song, and a small honest SoundFont 3 font of the font's own
// samples.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/audio_support.h"
#include "support/sound_font_files.h"

// A sample chunk of 900,000,000 bytes: a hole in the file.
inline constexpr uint32_t kHugeSampleBytes = 900'000'000;

namespace sound_font_made {

// Every sample header of `pdta` spans the whole sample chunk of kHugeSampleBytes.
inline std::vector<uint8_t> SpanningAll(std::vector<uint8_t> pdta) {
  using test_sound_font::Set32;
  ForEachTestSampleHeader(pdta, [](uint32_t, uint8_t* h) {
    Set32(h + 20, 0);
    Set32(h + 24, kHugeSampleBytes / 2);
    Set32(h + 28, 8);
    Set32(h + 32, kHugeSampleBytes / 2 - 8);
  });
  return pdta;
}

inline TestFontPiece HugeSampleList() {
  return TestFontSampleList(kHugeSampleBytes, {});
}

}  // namespace sound_font_made

// The font rewritten as its INFO list, a sample list of kHugeSampleBytes, a first
// preset-data list whose every sample header spans all of it, then its own preset data.
inline bool WriteFontWithHostilePresetListFirst(const std::string& path,
                                                const TestInstalledFont& gm) {
  using namespace sound_font_made;
  return WriteTestFontPieces(path,
                             {{gm.info}, HugeSampleList(), {SpanningAll(gm.pdta)}, {gm.pdta}});
}

// The same with one preset-data list holding two sample-header tables: first the spanning
// one, then its own.
inline bool WriteFontWithHostileHeaderTableFirst(const std::string& path,
                                                 const TestInstalledFont& gm) {
  using namespace sound_font_made;
  std::vector<uint8_t> pdta = SpanningAll(gm.pdta);
  TestFontAppend(pdta, TestFontLastChunk(gm.pdta));
  return WriteTestFontPieces(path, {{gm.info}, HugeSampleList(), {pdta}});
}

// The font as SoundFont 3.1 whose sample chunk is `copies` copies of `stream`, every sample
// header naming one of them as a compressed mono sample.
inline bool WriteFontOfCopiedStreams(const std::string& path, const TestInstalledFont& gm,
                                     const std::vector<uint8_t>& stream, uint32_t copies) {
  using test_sound_font::Set32;
  std::vector<uint8_t> info = gm.info;
  const size_t ifil =
      std::string_view(reinterpret_cast<const char*>(info.data()), info.size()).find("ifil");
  if (ifil == std::string_view::npos) return false;
  info[ifil + 8] = 3;
  info[ifil + 10] = 1;
  std::vector<uint8_t> samples;
  for (uint32_t i = 0; i < copies; ++i) samples.insert(samples.end(), stream.begin(), stream.end());
  std::vector<uint8_t> pdta = gm.pdta;
  const auto bytes = static_cast<uint32_t>(stream.size());
  ForEachTestSampleHeader(pdta, [&](uint32_t i, uint8_t* h) {
    Set32(h + 20, i % copies * bytes);
    Set32(h + 24, i % copies * bytes + bytes);
    Set32(h + 28, 0);
    Set32(h + 32, 1000);
    h[44] = 0x11;
    h[45] = 0;
  });
  return WriteTestFontPieces(path, {{info}, TestFontSampleList(0, samples), {pdta}});
}

// A small honest SoundFont 3 font: the installed font's sample named `name` and the next
// (the left and right of a stereo pair), each encoded by oggenc into a mono stream of its
// own with its loop and pitch, and presets for `programs` playing the first. False when the
// font has no such samples or oggenc fails; `work` is a folder for the encoder's files.
inline bool WriteHonestSoundFont3(const std::string& path, const std::string& gmPath,
                                  const TestInstalledFont& gm, std::string_view name,
                                  std::vector<uint8_t> programs, const std::string& work) {
  using test_sound_font::Get32;
  TestSoundFont font;
  font.major = 3;
  font.programs = std::move(programs);
  std::vector<uint8_t> pdta = gm.pdta;
  int found = -1;
  ForEachTestSampleHeader(pdta, [&](uint32_t i, uint8_t* h) {
    if (found < 0 && std::string_view(reinterpret_cast<const char*>(h)) == name) found = int(i);
  });
  const int fd = ::open(gmPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (found < 0 || fd < 0) return false;
  bool ok = true;
  ForEachTestSampleHeader(pdta, [&](uint32_t i, uint8_t* h) {
    if (!ok || (int(i) != found && int(i) != found + 1)) return;
    const uint32_t start = Get32(h + 20), end = Get32(h + 24), rate = Get32(h + 36);
    std::vector<uint8_t> pcm((end - start) * 2);
    ok = ::pread(fd, pcm.data(), pcm.size(), static_cast<off_t>(gm.sampleData + start * 2)) ==
         static_cast<ssize_t>(pcm.size());
    const std::string raw = work + "/sample.raw", ogg = work + "/sample.ogg";
    ok = ok && static_cast<bool>(std::ofstream(raw, std::ios::binary)
                                     .write(reinterpret_cast<const char*>(pcm.data()),
                                            static_cast<std::streamsize>(pcm.size())));
    ok = ok &&
         Audio_Run("oggenc -Q -r -B 16 -C 1 -R " + std::to_string(rate) + " " + raw + " -o " + ogg);
    const std::vector<uint8_t> stream = ok ? Audio_ReadFile(ogg) : std::vector<uint8_t>{};
    ok = ok && !stream.empty();
    TestSampleHeader header;
    header.start = static_cast<uint32_t>(font.sampleData.size());
    header.end = header.start + static_cast<uint32_t>(stream.size());
    header.type = 0x11;  // mono, compressed
    // A compressed sample's loop counts from its own first point.
    header.loopStart = Get32(h + 28) - start;
    header.loopEnd = Get32(h + 32) - start;
    header.rate = rate;
    header.pitch = h[40];
    font.sampleData.insert(font.sampleData.end(), stream.begin(), stream.end());
    font.headers.push_back(header);
  });
  ::close(fd);
  return ok && font.headers.size() == 2 && WriteTestSoundFont(path, font);
}
