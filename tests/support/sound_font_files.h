// Sound fonts made at test time, byte by byte: a RIFF "sfbk" file with an INFO list, a
// sample list and the preset-data list with its nine chunks (presets of bank 0 that play
// sample 0 over all keys, and the sample headers). The sample chunk is a hole unless its
// bytes are given (the file is extended with ftruncate and the chunks after it written
// beyond), so a font of gigabytes takes no disk. Fonts of other shapes are put together
// from lists with WriteTestFontPieces, also from the lists of the installed General MIDI
// font (TestInstalledFont).
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct TestSampleHeader {
  uint32_t start = 0;
  uint32_t end = 0;
  uint16_t type = 1;       // mono; 0x10 compressed, 0x8000 in ROM
  uint32_t loopStart = 0;  // the loop, start to end when both are 0
  uint32_t loopEnd = 0;
  uint32_t rate = 22050;
  uint8_t pitch = 60;
};

struct TestSoundFont {
  uint32_t sampleBytes = 200;             // the "smpl" chunk, a hole
  std::vector<TestSampleHeader> headers;  // the terminal record follows them
  int32_t riffSizeDelta = 0;              // added to the RIFF chunk's size
  int32_t headerSizeDelta = 0;            // added to the "shdr" chunk's size
  std::vector<uint8_t> sampleData;        // the "smpl" chunk's bytes in place of the hole
  std::vector<uint8_t> programs;          // presets of bank 0 playing sample 0
  uint16_t major = 2;                     // the version in "ifil" (minor 1)
};

// Bytes, then `hole` bytes left unwritten (zeros) in the file.
struct TestFontPiece {
  std::vector<uint8_t> bytes;
  uint64_t hole = 0;
};

namespace test_sound_font {

inline void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline void PutId(std::vector<uint8_t>& out, const char* id) {
  out.insert(out.end(), id, id + 4);
}
inline void PutName(std::vector<uint8_t>& out, const char* name) {
  const size_t at = out.size();
  out.resize(at + 20, 0);
  for (size_t i = 0; i < 19 && name[i]; ++i) out[at + i] = static_cast<uint8_t>(name[i]);
}
inline uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
inline void Set32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace test_sound_font

// A chunk of `body`, and a list of `form` holding `chunks` (their bytes one after another).
inline std::vector<uint8_t> TestFontChunk(const char* id, const std::vector<uint8_t>& body) {
  using namespace test_sound_font;
  std::vector<uint8_t> out;
  PutId(out, id);
  Put32(out, static_cast<uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}
inline std::vector<uint8_t> TestFontList(const char* form, const std::vector<uint8_t>& chunks) {
  std::vector<uint8_t> body;
  test_sound_font::PutId(body, form);
  body.insert(body.end(), chunks.begin(), chunks.end());
  return TestFontChunk("LIST", body);
}

// The body of a "shdr" chunk: the headers and the terminal record.
inline std::vector<uint8_t> TestFontSampleHeaders(const std::vector<TestSampleHeader>& headers) {
  using namespace test_sound_font;
  std::vector<uint8_t> records;
  for (const TestSampleHeader& h : headers) {
    const bool noLoop = h.loopStart == 0 && h.loopEnd == 0;
    PutName(records, "sample");
    Put32(records, h.start);
    Put32(records, h.end);
    Put32(records, noLoop ? h.start : h.loopStart);
    Put32(records, noLoop ? h.end : h.loopEnd);
    Put32(records, h.rate);
    records.push_back(h.pitch);
    records.push_back(0);
    Put16(records, 0);
    Put16(records, h.type);
  }
  PutName(records, "EOS");
  records.resize(records.size() + 26, 0);
  return records;
}

// The preset-data list: `programs` each a preset of bank 0 whose one zone plays instrument 0,
// whose one zone plays sample 0 over all keys, looped; then the sample headers, the "shdr"
// chunk's size changed by `headerSizeDelta`.
inline std::vector<uint8_t> TestFontPresetList(const TestSoundFont& font) {
  using namespace test_sound_font;
  const auto presets = static_cast<uint32_t>(font.programs.size());
  std::vector<uint8_t> phdr, pbag, pgen, inst, ibag, igen;
  for (uint32_t i = 0; i < presets; ++i) {
    PutName(phdr, "preset");
    Put16(phdr, font.programs[i]);
    Put16(phdr, 0);  // bank
    Put16(phdr, i);  // first zone
    Put32(phdr, 0);
    Put32(phdr, 0);
    Put32(phdr, 0);
    Put16(pbag, i);  // first generator
    Put16(pbag, 0);
    Put16(pgen, 41);  // instrument 0
    Put16(pgen, 0);
  }
  PutName(phdr, "EOP");
  phdr.resize(phdr.size() + 4, 0);
  Put16(phdr, presets);
  phdr.resize(phdr.size() + 12, 0);
  Put16(pbag, presets);
  Put16(pbag, 0);
  pgen.resize(pgen.size() + 4, 0);
  PutName(inst, "instrument");
  Put16(inst, 0);
  PutName(inst, "EOI");
  Put16(inst, 1);
  for (const uint32_t bag : {0u, 2u}) {
    Put16(ibag, bag);
    Put16(ibag, 0);
  }
  for (const uint32_t gen : {54u, 1u, 53u, 0u}) Put16(igen, gen);  // looped, sample 0
  igen.resize(igen.size() + 4, 0);
  std::vector<uint8_t> shdr = TestFontChunk("shdr", TestFontSampleHeaders(font.headers));
  Set32(shdr.data() + 4, Get32(shdr.data() + 4) + font.headerSizeDelta);
  std::vector<uint8_t> chunks;
  for (const auto& c :
       {TestFontChunk("phdr", phdr), TestFontChunk("pbag", pbag),
        TestFontChunk("pmod", std::vector<uint8_t>(10, 0)), TestFontChunk("pgen", pgen),
        TestFontChunk("inst", inst), TestFontChunk("ibag", ibag),
        TestFontChunk("imod", std::vector<uint8_t>(10, 0)), TestFontChunk("igen", igen), shdr}) {
    chunks.insert(chunks.end(), c.begin(), c.end());
  }
  return TestFontList("pdta", chunks);
}

inline std::vector<uint8_t> TestFontInfoList(uint16_t major = 2) {
  std::vector<uint8_t> version;
  test_sound_font::Put16(version, major);
  test_sound_font::Put16(version, 1);
  return TestFontList("INFO", TestFontChunk("ifil", version));
}

// The sample list: a "smpl" chunk of `data`, or of a hole of `holeBytes` when it is empty.
inline TestFontPiece TestFontSampleList(uint32_t holeBytes, const std::vector<uint8_t>& data) {
  using namespace test_sound_font;
  const uint64_t bytes = data.empty() ? holeBytes : data.size();
  const uint64_t padded = bytes + (bytes & 1);
  TestFontPiece piece;
  PutId(piece.bytes, "LIST");
  Put32(piece.bytes, static_cast<uint32_t>(4 + 8 + padded));
  PutId(piece.bytes, "sdta");
  PutId(piece.bytes, "smpl");
  Put32(piece.bytes, static_cast<uint32_t>(bytes));
  piece.bytes.insert(piece.bytes.end(), data.begin(), data.end());
  piece.hole = data.empty() ? padded : padded - bytes;
  return piece;
}

// Writes a RIFF "sfbk" file of `pieces` to `path`, its size changed by `riffSizeDelta`;
// false when the file cannot be written.
inline bool WriteTestFontPieces(const std::string& path, const std::vector<TestFontPiece>& pieces,
                                int32_t riffSizeDelta = 0) {
  using namespace test_sound_font;
  uint64_t size = 4;
  for (const TestFontPiece& p : pieces) size += p.bytes.size() + p.hole;
  std::vector<uint8_t> head;
  PutId(head, "RIFF");
  Put32(head, static_cast<uint32_t>(size) + riffSizeDelta);
  PutId(head, "sfbk");
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = ::pwrite(fd, head.data(), head.size(), 0) == static_cast<ssize_t>(head.size());
  off_t at = static_cast<off_t>(head.size());
  for (const TestFontPiece& p : pieces) {
    ok = ok &&
         ::pwrite(fd, p.bytes.data(), p.bytes.size(), at) == static_cast<ssize_t>(p.bytes.size());
    at += static_cast<off_t>(p.bytes.size() + p.hole);
  }
  ok = ok && ::ftruncate(fd, at) == 0;
  return ::close(fd) == 0 && ok;
}

// Writes `font` to `path`; false when the file cannot be written.
inline bool WriteTestSoundFont(const std::string& path, const TestSoundFont& font) {
  return WriteTestFontPieces(path,
                             {{TestFontInfoList(font.major)},
                              TestFontSampleList(font.sampleBytes, font.sampleData),
                              {TestFontPresetList(font)}},
                             font.riffSizeDelta);
}

// The lists of an installed sound font (whole, with their headers), and where its sample
// chunk's data lies in the file.
struct TestInstalledFont {
  std::vector<uint8_t> info, pdta;
  uint64_t sampleData = 0;
  uint64_t sampleBytes = 0;
};

// Reads the lists of a font laid out as INFO, sdta (beginning with its sample chunk) and
// pdta; false when it is not.
inline bool ReadTestInstalledFont(const std::string& path, TestInstalledFont& font) {
  using test_sound_font::Get32;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  auto read = [&](uint64_t at, std::vector<uint8_t>& out, uint64_t n) {
    out.resize(n);
    return ::pread(fd, out.data(), n, static_cast<off_t>(at)) == static_cast<ssize_t>(n);
  };
  std::vector<uint8_t> head, sdta;
  bool ok = read(12, head, 8) && read(12, font.info, 8 + Get32(head.data() + 4));
  const uint64_t sdtaAt = 12 + font.info.size();
  ok = ok && read(sdtaAt, sdta, 20);
  const uint64_t pdtaAt = ok ? sdtaAt + 8 + Get32(sdta.data() + 4) : 0;
  ok = ok && read(pdtaAt, head, 8) && read(pdtaAt, font.pdta, 8 + Get32(head.data() + 4));
  ::close(fd);
  if (!ok) return false;
  font.sampleData = sdtaAt + 20;
  font.sampleBytes = Get32(sdta.data() + 16);
  return std::string(font.info.begin() + 8, font.info.begin() + 12) == "INFO" &&
         std::string(sdta.begin() + 8, sdta.begin() + 16) == "sdtasmpl" &&
         std::string(font.pdta.begin() + 8, font.pdta.begin() + 12) == "pdta";
}

// Calls `visit` with each sample header of a preset-data list (the terminal record left
// out), given as its index and its 46 bytes, which it may change.
inline void ForEachTestSampleHeader(std::vector<uint8_t>& pdta,
                                    const std::function<void(uint32_t, uint8_t*)>& visit) {
  using test_sound_font::Get32;
  for (size_t at = 12; at + 8 <= pdta.size(); at += 8 + Get32(pdta.data() + at + 4)) {
    if (std::string(pdta.begin() + at, pdta.begin() + at + 4) != "shdr") continue;
    const uint32_t records = Get32(pdta.data() + at + 4) / 46;
    for (uint32_t i = 0; i + 1 < records; ++i) visit(i, pdta.data() + at + 8 + i * 46);
    return;
  }
}

// The last chunk of a list, whole.
inline std::vector<uint8_t> TestFontLastChunk(const std::vector<uint8_t>& list) {
  using test_sound_font::Get32;
  size_t last = 12;
  for (size_t at = 12; at + 8 <= list.size(); at += 8 + Get32(list.data() + at + 4)) last = at;
  return {list.begin() + static_cast<std::ptrdiff_t>(last), list.end()};
}

// Adds `chunk` at the end of `list`.
inline void TestFontAppend(std::vector<uint8_t>& list, const std::vector<uint8_t>& chunk) {
  list.insert(list.end(), chunk.begin(), chunk.end());
  test_sound_font::Set32(list.data() + 4, static_cast<uint32_t>(list.size() - 8));
}
