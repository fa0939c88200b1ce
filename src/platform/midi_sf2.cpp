#include "platform/midi_sf2.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <vector>

namespace {

using ReadFn = std::function<bool(uint64_t, std::span<uint8_t>)>;

constexpr uint32_t Id(const char (&name)[5]) {
  return static_cast<uint32_t>(static_cast<uint8_t>(name[0])) |
         static_cast<uint32_t>(static_cast<uint8_t>(name[1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(name[2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(name[3])) << 24;
}

// A sample header: a 20-byte name, start, end, loop start, loop end and rate (32 bits
// each), pitch, pitch correction, link and type; a terminal record closes the table.
constexpr uint64_t kHeaderBytes = 46;
// Instrument zones name their sample by a 16-bit index: more headers can serve nothing.
constexpr uint64_t kMaxHeaders = 65536 + 1;
constexpr uint64_t kHeadersPerRead = 1024;
// Compressed samples (SoundFont 3) give start and end in bytes of the sample chunk; ROM
// samples lie in a synthesizer's memory, not in the file, and are never read from it.
constexpr uint16_t kTypeCompressed = 0x10;
constexpr uint16_t kTypeRom = 0x8000;

uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

struct Chunk {
  uint32_t id = 0;
  uint64_t data = 0;  // offset of its data
  uint64_t size = 0;
  uint64_t Next() const { return data + size + (size & 1); }  // chunks are padded to even sizes
};

class FontReader {
 public:
  FontReader(uint64_t size, const ReadFn& read, Midi_SoundFontCheck& check)
      : size_(size), read_(read), check_(check) {}

  bool Read(uint64_t offset, std::span<uint8_t> out) {
    if (offset > size_ || out.size() > size_ - offset) return false;
    check_.bytesRead += out.size();
    return read_(offset, out);
  }
  // The chunk whose header stands at `at`; false when it cannot be read or its data runs
  // past `end`, the end of its parent.
  bool ChunkAt(uint64_t at, uint64_t end, Chunk& chunk) {
    std::array<uint8_t, 8> head{};
    if (!Read(at, head)) return false;
    chunk.id = Le32(head.data());
    chunk.data = at + 8;
    chunk.size = Le32(head.data() + 4);
    return chunk.data <= end && chunk.size <= end - chunk.data;
  }
  bool Id4(uint64_t at, uint32_t& id) {
    std::array<uint8_t, 4> b{};
    if (!Read(at, b)) return false;
    id = Le32(b.data());
    return true;
  }

 private:
  uint64_t size_;
  const ReadFn& read_;
  Midi_SoundFontCheck& check_;
};

struct FontParts {
  Chunk smpl, sm24, shdr;
  bool hasSmpl = false, hasSm24 = false, hasShdr = false;
};

// The sub-chunks of the sample-data and preset-data lists; false when a chunk is damaged.
bool FindParts(FontReader& r, uint64_t riffEnd, FontParts& parts) {
  for (uint64_t at = 12; at < riffEnd && riffEnd - at >= 8;) {
    Chunk list;
    if (!r.ChunkAt(at, riffEnd, list)) return false;
    uint32_t form = 0;
    if (list.id == Id("LIST") && list.size >= 4 && !r.Id4(list.data, form)) return false;
    if (list.id == Id("LIST") && (form == Id("sdta") || form == Id("pdta"))) {
      const uint64_t end = list.data + list.size;
      for (uint64_t sub = list.data + 4; sub < end && end - sub >= 8;) {
        Chunk c;
        if (!r.ChunkAt(sub, end, c)) return false;
        if (form == Id("sdta") && c.id == Id("smpl")) {
          parts.smpl = c;
          parts.hasSmpl = true;
        } else if (form == Id("sdta") && c.id == Id("sm24")) {
          parts.sm24 = c;
          parts.hasSm24 = true;
        } else if (form == Id("pdta") && c.id == Id("shdr")) {
          parts.shdr = c;
          parts.hasShdr = true;
        }
        sub = c.Next();
      }
    }
    at = list.Next();
  }
  return true;
}

Midi_SoundFontCheck Refuse(Midi_SoundFontCheck check, std::string problem) {
  check.ok = false;
  check.problem = std::move(problem);
  return check;
}

}  // namespace

Midi_SoundFontCheck Midi_CheckSoundFont(uint64_t size, const ReadFn& read) {
  Midi_SoundFontCheck check;
  FontReader r(size, read, check);
  std::array<uint8_t, 12> head{};
  if (!r.Read(0, head) || Le32(head.data()) != Id("RIFF") || Le32(head.data() + 8) != Id("sfbk")) {
    return Refuse(check, "it is no SoundFont 2 file");
  }
  const uint64_t riffEnd = 8 + uint64_t{Le32(head.data() + 4)};
  if (riffEnd > size) return Refuse(check, "its RIFF chunk runs past the end of the file");
  FontParts parts;
  if (!FindParts(r, riffEnd, parts)) return Refuse(check, "a chunk runs past the end of its list");
  if (!parts.hasSmpl) return Refuse(check, "it has no sample data");
  if (!parts.hasShdr) return Refuse(check, "it has no sample headers");
  const uint64_t limit = kMaxSoundFontSampleBytes;
  const uint64_t dataBytes = parts.smpl.size + (parts.hasSm24 ? parts.sm24.size : 0);
  if (dataBytes > limit) {
    return Refuse(check, "its sample data of " + std::to_string(dataBytes) +
                             " bytes exceeds the limit of " + std::to_string(limit));
  }
  const uint64_t headers = parts.shdr.size / kHeaderBytes;
  if (parts.shdr.size % kHeaderBytes != 0 || headers == 0 || headers > kMaxHeaders) {
    return Refuse(check, "its sample header table is damaged");
  }
  // 16-bit sample points, with a byte more each where the 24-bit chunk is there.
  const uint64_t points = parts.smpl.size / 2;
  const uint64_t bytesPerPoint = parts.hasSm24 ? 3 : 2;
  uint64_t named = 0;
  std::vector<uint8_t> block(kHeadersPerRead * kHeaderBytes);
  // The terminal record names no sample.
  for (uint64_t first = 0; first + 1 < headers; first += kHeadersPerRead) {
    const uint64_t count = std::min(kHeadersPerRead, headers - 1 - first);
    const std::span<uint8_t> bytes(block.data(), count * kHeaderBytes);
    if (!r.Read(parts.shdr.data + first * kHeaderBytes, bytes)) {
      return Refuse(check, "its sample headers cannot be read");
    }
    for (uint64_t i = 0; i < count; ++i) {
      const uint8_t* h = bytes.data() + i * kHeaderBytes;
      const uint16_t type = static_cast<uint16_t>(h[44] | h[45] << 8);
      if (type & kTypeRom) continue;
      const bool compressed = (type & kTypeCompressed) != 0;
      const uint64_t start = Le32(h + 20);
      const uint64_t end = Le32(h + 24);
      if (start > end || end > (compressed ? parts.smpl.size : points)) {
        return Refuse(check, "sample header " + std::to_string(first + i) +
                                 " points outside the sample data");
      }
      named += (end - start) * (compressed ? 1 : bytesPerPoint);
      if (named > limit) {
        return Refuse(
            check, "its samples together exceed the limit of " + std::to_string(limit) + " bytes");
      }
    }
  }
  check.ok = true;
  return check;
}

Midi_SoundFontCheck Midi_CheckSoundFontFile(const std::string& path) {
  struct Fd {
    int fd;
    ~Fd() {
      if (fd >= 0) ::close(fd);
    }
  } file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  struct stat st {};
  if (file.fd < 0 || ::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    Midi_SoundFontCheck check;
    check.problem = "it cannot be read";
    return check;
  }
  return Midi_CheckSoundFont(
      static_cast<uint64_t>(st.st_size), [&](uint64_t offset, std::span<uint8_t> out) {
        size_t done = 0;
        while (done < out.size()) {
          const ssize_t n = ::pread(file.fd, out.data() + done, out.size() - done,
                                    static_cast<off_t>(offset + done));
          if (n < 0 && errno == EINTR) continue;
          if (n <= 0) return false;
          done += static_cast<size_t>(n);
        }
        return true;
      });
}
