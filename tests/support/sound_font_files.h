// Sound fonts made at test time, byte by byte: a RIFF "sfbk" file with an INFO list, a
// sample chunk of any size and the preset-data list with its sample headers only. The
// sample chunk is a hole (the file is extended with ftruncate and the chunks after it
// written beyond), so a font of gigabytes takes no disk. Enough for the MIDI module's
// check of a font; FluidSynth refuses such a font, which has no presets.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

struct TestSampleHeader {
  uint32_t start = 0;
  uint32_t end = 0;
  uint16_t type = 1;  // mono; 0x10 compressed, 0x8000 in ROM
};

struct TestSoundFont {
  uint32_t sampleBytes = 200;             // the "smpl" chunk
  std::vector<TestSampleHeader> headers;  // the terminal record follows them
  int32_t riffSizeDelta = 0;              // added to the RIFF chunk's size
  int32_t headerSizeDelta = 0;            // added to the "shdr" chunk's size
};

namespace test_sound_font {

inline void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline void PutId(std::vector<uint8_t>& out, const char* id) {
  out.insert(out.end(), id, id + 4);
}

}  // namespace test_sound_font

// Writes `font` to `path`; false when the file cannot be written.
inline bool WriteTestSoundFont(const std::string& path, const TestSoundFont& font) {
  using namespace test_sound_font;
  std::vector<uint8_t> info;
  PutId(info, "LIST");
  Put32(info, 4 + 8 + 4);
  PutId(info, "INFO");
  PutId(info, "ifil");
  Put32(info, 4);
  Put32(info, 0x00010002);  // version 2.1
  std::vector<uint8_t> records;
  for (const TestSampleHeader& h : font.headers) {
    records.insert(records.end(), 20, 's');
    Put32(records, h.start);
    Put32(records, h.end);
    Put32(records, h.start);
    Put32(records, h.end);
    Put32(records, 22050);
    records.push_back(60);
    records.push_back(0);
    records.push_back(0);
    records.push_back(0);
    records.push_back(static_cast<uint8_t>(h.type));
    records.push_back(static_cast<uint8_t>(h.type >> 8));
  }
  records.insert(records.end(), 46, 0);  // "EOS"-style terminal record
  records[records.size() - 46] = 'E';
  std::vector<uint8_t> pdta;
  PutId(pdta, "LIST");
  Put32(pdta, static_cast<uint32_t>(4 + 8 + records.size()));
  PutId(pdta, "pdta");
  PutId(pdta, "shdr");
  Put32(pdta, static_cast<uint32_t>(records.size()) + font.headerSizeDelta);
  pdta.insert(pdta.end(), records.begin(), records.end());
  const uint64_t smplPadded = font.sampleBytes + (font.sampleBytes & 1);
  std::vector<uint8_t> head;
  PutId(head, "RIFF");
  Put32(head, static_cast<uint32_t>(4 + info.size() + 12 + 8 + smplPadded + pdta.size()) +
                  font.riffSizeDelta);
  PutId(head, "sfbk");
  head.insert(head.end(), info.begin(), info.end());
  PutId(head, "LIST");
  Put32(head, static_cast<uint32_t>(4 + 8 + smplPadded));
  PutId(head, "sdta");
  PutId(head, "smpl");
  Put32(head, font.sampleBytes);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const off_t after = static_cast<off_t>(head.size() + smplPadded);
  const bool ok =
      ::pwrite(fd, head.data(), head.size(), 0) == static_cast<ssize_t>(head.size()) &&
      ::ftruncate(fd, after) == 0 &&
      ::pwrite(fd, pdta.data(), pdta.size(), after) == static_cast<ssize_t>(pdta.size());
  return ::close(fd) == 0 && ok;
}
