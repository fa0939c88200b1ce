#include "platform/midi_sf2.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <map>
#include <string_view>
#include <utility>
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
// The chunks of the preset-data list, in the one order FluidSynth takes them.
constexpr std::array<uint32_t, 9> kPresetChunks = {Id("phdr"), Id("pbag"), Id("pmod"),
                                                   Id("pgen"), Id("inst"), Id("ibag"),
                                                   Id("imod"), Id("igen"), Id("shdr")};

uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

uint64_t Le64(const uint8_t* p) {
  return static_cast<uint64_t>(Le32(p)) | static_cast<uint64_t>(Le32(p + 4)) << 32;
}

struct Chunk {
  uint32_t id = 0;
  uint64_t data = 0;  // offset of its data
  uint64_t size = 0;
  uint64_t End() const { return data + size; }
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
    if (at > end || end - at < head.size() || !Read(at, head)) return false;
    chunk.id = Le32(head.data());
    chunk.data = at + 8;
    chunk.size = Le32(head.data() + 4);
    return chunk.size <= end - chunk.data;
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
  Chunk smpl, shdr;
  uint64_t sm24Size = 0;  // 0 without the 24-bit chunk
};

// FluidSynth reads a font as its first three lists, INFO, sdta and pdta in this order, and
// nothing after them; in sdta the sample chunk, which must come first, and a 24-bit chunk
// right after it; in pdta nine chunks in a fixed order, the sample headers last. Exactly
// those are read here, so a second list or chunk of a kind, which FluidSynth never looks
// at, cannot stand in for the one it takes. Like FluidSynth, the check steps from chunk to
// chunk by their sizes alone, without RIFF's pad byte after an odd size. Returns the
// problem, or an empty text.
std::string FindParts(FontReader& r, uint64_t riffEnd, FontParts& parts) {
  constexpr std::array<uint32_t, 3> kForms = {Id("INFO"), Id("sdta"), Id("pdta")};
  std::array<Chunk, 3> lists;
  uint64_t at = 12;
  for (size_t i = 0; i < lists.size(); ++i) {
    uint32_t form = 0;
    if (!r.ChunkAt(at, riffEnd, lists[i])) return "a chunk runs past the end of its list";
    if (lists[i].id != Id("LIST") || lists[i].size < 4 || !r.Id4(lists[i].data, form) ||
        form != kForms[i]) {
      return "its first lists are not INFO, sdta and pdta in this order";
    }
    at = lists[i].End();
  }
  const Chunk& sdta = lists[1];
  if (!r.ChunkAt(sdta.data + 4, sdta.End(), parts.smpl) || parts.smpl.id != Id("smpl")) {
    return "its sample list does not begin with its sample chunk";
  }
  // Whatever follows the sample chunk in its list counts as the 24-bit chunk it may be.
  if (sdta.End() - parts.smpl.End() >= 8) parts.sm24Size = sdta.End() - parts.smpl.End() - 8;
  // FluidSynth refuses a preset-data chunk that is no whole number of its records, all of
  // even size.
  const Chunk& pdta = lists[2];
  Chunk c;
  at = pdta.data + 4;
  for (const uint32_t id : kPresetChunks) {
    if (!r.ChunkAt(at, pdta.End(), c)) return "a chunk runs past the end of its list";
    if (c.id != id) return "its preset data does not hold its nine chunks in their order";
    if (c.size % 2 != 0) return "its preset data has a chunk of odd size";
    at = c.End();
  }
  parts.shdr = c;
  return {};
}

// The most sample memory a compressed sample at [start, end) of the file can take once
// FluidSynth decodes it: it hands the stretch to libsndfile and keeps a 16-bit point for
// every frame libsndfile's length names (in every channel here, though it refuses more than
// one). libsndfile opens an Ogg stream as Vorbis by its first packet and takes the length
// from the granule position of a page near the end (passing over pages that name none or
// belong to another stream); no page can name more than the largest granule position of
// any page in the stretch, so every capture pattern in it is looked at, and nothing is
// decoded. False when the stretch is no Ogg Vorbis stream: libsndfile would open it as
// whatever it is (an RF64 file or an MP3 stream of any length), and FluidSynth decode that.
bool DecodedBytes(FontReader& r, uint64_t start, uint64_t end, uint64_t& bytes) {
  bytes = 0;
  if (start == end) return true;  // nothing to open
  // The first page's header, its segment table and the first bytes of its first packet,
  // the identification header ("\x01vorbis", version, channels).
  std::array<uint8_t, 27 + 255 + 12> first{};
  const uint64_t firstBytes = std::min<uint64_t>(first.size(), end - start);
  if (firstBytes < 27 + 12 || !r.Read(start, std::span(first).first(firstBytes))) return false;
  const uint64_t packet = 27 + uint64_t{first[26]};
  constexpr std::string_view kVorbis("\x01vorbis", 7);
  if (std::string_view(reinterpret_cast<const char*>(first.data()), 4) != "OggS" ||
      packet + 12 > firstBytes ||
      std::string_view(reinterpret_cast<const char*>(first.data() + packet), 7) != kVorbis) {
    return false;
  }
  const uint64_t channels = std::max<uint64_t>(1, first[packet + 11]);
  // A page's granule position stands 6 bytes after its capture pattern, 8 bytes long: a
  // block is read with the 13 bytes after it, so a pattern near its end is whole.
  constexpr uint64_t kBlock = 256 * 1024;
  constexpr uint64_t kTail = 13;
  constexpr uint64_t kNoGranule = ~uint64_t{0};  // a page where no packet ends
  std::vector<uint8_t> block(kBlock + kTail);
  uint64_t most = 0;
  for (uint64_t at = start; at < end; at += kBlock) {
    const uint64_t n = std::min(kBlock + kTail, end - at);
    if (!r.Read(at, std::span(block).first(n))) return false;
    const std::string_view text(reinterpret_cast<const char*>(block.data()), n);
    for (size_t p = text.find("OggS"); p != std::string_view::npos && p < kBlock;
         p = text.find("OggS", p + 1)) {
      if (p + 14 > n) break;
      const uint64_t granule = Le64(block.data() + p + 6);
      if (granule != kNoGranule) most = std::max(most, granule);
    }
  }
  const uint64_t perPoint = 2 * channels;
  bytes =
      most > kMaxSoundFontSampleBytes / perPoint ? kMaxSoundFontSampleBytes + 1 : most * perPoint;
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
  if (std::string problem = FindParts(r, riffEnd, parts); !problem.empty()) {
    return Refuse(check, std::move(problem));
  }
  const uint64_t limit = kMaxSoundFontSampleBytes;
  const uint64_t dataBytes = parts.smpl.size + parts.sm24Size;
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
  const uint64_t bytesPerPoint = parts.sm24Size > 0 ? 3 : 2;
  // A compressed sample counts its stream, which is read here, and what it decodes to,
  // which FluidSynth keeps: for each header that names it, as each could name its own.
  std::map<std::pair<uint64_t, uint64_t>, uint64_t> decoded;  // by stream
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
      const auto which = [&] { return "sample header " + std::to_string(first + i); };
      if (start > end || end > (compressed ? parts.smpl.size : points)) {
        return Refuse(check, which() + " points outside the sample data");
      }
      named += (end - start) * (compressed ? 1 : bytesPerPoint);
      if (compressed && named <= limit) {
        auto [it, isNew] = decoded.try_emplace({start, end}, 0);
        if (isNew && !DecodedBytes(r, parts.smpl.data + start, parts.smpl.data + end, it->second)) {
          return Refuse(check, which() + " names a compressed sample that is no Ogg Vorbis stream");
        }
        named += it->second;
      }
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
