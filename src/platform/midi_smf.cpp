#include "platform/midi_smf.h"

#include <algorithm>
#include <array>

#include "platform/midi_message.h"

namespace {

class SmfReader {
 public:
  SmfReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  bool Has(size_t n) const { return n <= bytes_.size() - pos_; }
  size_t Left() const { return bytes_.size() - pos_; }
  uint32_t Be(int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | Byte();
    return v;
  }
  uint8_t Byte() { return pos_ < bytes_.size() ? bytes_[pos_++] : (ok_ = false, 0); }
  uint32_t VarLen() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      const uint8_t b = Byte();
      v = (v << 7) | (b & 0x7F);
      if ((b & 0x80) == 0) return v;
    }
    return v;
  }
  void Skip(size_t n) {
    if (!Has(n)) {
      ok_ = false;
      pos_ = bytes_.size();
    } else {
      pos_ += n;
    }
  }
  std::span<const uint8_t> Take(size_t n) {
    if (!Has(n)) n = Left();
    auto s = bytes_.subspan(pos_, n);
    pos_ += n;
    return s;
  }
  bool ok() const { return ok_; }
  bool AtEnd() const { return pos_ >= bytes_.size(); }

 private:
  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
  bool ok_ = true;
};

void Count(Midi_SongInfo& song, int weight) {
  ++song.events;
  song.cost += weight;
}

void CountData(Midi_SongInfo& song, size_t bytes) {
  ++song.dataMessages;
  song.dataBytes += static_cast<int64_t>(bytes);
}

void AddPreset(Midi_SongInfo& song, int channel, int bank, int program) {
  const Midi_Preset p{channel == 9 ? 128 : bank, program & 0x7F};
  if (std::find(song.presets.begin(), song.presets.end(), p) == song.presets.end()) {
    song.presets.push_back(p);
  }
}

void ReadTrack(std::span<const uint8_t> track, Midi_SongInfo& song) {
  SmfReader r(track);
  int64_t tick = 0;
  uint8_t running = 0;
  std::array<int, 16> bank{};
  std::array<bool, 16> programSet{};
  while (!r.AtEnd() && r.ok()) {
    tick += r.VarLen();
    const uint8_t b = r.Byte();
    uint8_t status = b;
    int first = -1;
    if (b < 0x80) {
      if (running == 0) break;  // data without a status: the rest of the track is damaged
      status = running;
      first = b;
    }
    if (status == 0xFF) {
      const uint8_t type = r.Byte();
      const uint32_t length = r.VarLen();
      if (type == 0x2F) break;
      std::span<const uint8_t> data = r.Take(length);
      if (type == 0x01 || type == 0x05) {
        Count(song, 1);
        CountData(song, data.size());
      }
      if (type == 0x51 && data.size() == 3) {
        const int64_t us = (int64_t{data[0]} << 16) | (data[1] << 8) | data[2];
        song.tempo.push_back({tick, us});
        Count(song, 1);
      }
      continue;
    }
    if (status == 0xF0 || status == 0xF7) {
      const uint32_t length = r.VarLen();
      std::span<const uint8_t> data = r.Take(length);
      // An empty message is dropped; FluidSynth refuses any file that holds an escape (F7).
      // It hands a message over without its closing F7.
      if (status == 0xF0 && length > 0) {
        if (!data.empty() && data.back() == 0xF7) data = data.first(data.size() - 1);
        Count(song, Midi_SysexWeight(data));
        CountData(song, data.size());
        if (Midi_IsReset(data)) {
          // Every channel takes the piano again (the drum kit on channel 10).
          AddPreset(song, 0, 0, 0);
          AddPreset(song, 9, 0, 0);
          bank.fill(0);
          programSet.fill(false);
        }
      }
      running = 0;
      continue;
    }
    if (status >= 0xF8) continue;  // real-time bytes carry no data
    if (status > 0xF0) {
      running = 0;  // other system messages do not belong in a file
      continue;
    }
    running = status;
    Count(song, 1);
    const int channel = status & 0x0F;
    const uint8_t a = first >= 0 ? static_cast<uint8_t>(first) : r.Byte();
    switch (status & 0xF0) {
      case 0x90:
        r.Byte();
        if (!programSet[channel]) AddPreset(song, channel, 0, 0);
        break;
      case 0xB0: {
        const uint8_t value = r.Byte();
        if (a == 0) bank[channel] = value;
        break;
      }
      case 0xC0:
        programSet[channel] = true;
        AddPreset(song, channel, bank[channel], a);
        break;
      case 0xD0:
        break;
      default:
        r.Byte();
    }
  }
  song.lengthTicks = std::max(song.lengthTicks, tick);
}

// Milliseconds per tick at a tempo (0 at a tempo of 0).
double MsPerTick(const Midi_SongInfo& song, int64_t microsPerQuarter) {
  if (song.smpte) return 1000.0 / song.division;
  return static_cast<double>(microsPerQuarter) / 1000.0 / song.division;
}

}  // namespace

Midi_SongInfo Midi_ReadSong(std::span<const uint8_t> bytes) {
  Midi_SongInfo song;
  SmfReader r(bytes);
  if (!r.Has(14) || r.Be(4) != 0x4D546864) return song;  // "MThd"
  const uint32_t headerLength = r.Be(4);
  if (headerLength < 6 || !r.Has(headerLength)) return song;
  r.Be(2);  // format
  const uint32_t tracks = r.Be(2);
  const uint32_t division = r.Be(2);
  r.Skip(headerLength - 6);
  if (division & 0x8000) {
    const int fps = -static_cast<int8_t>(division >> 8);
    const int perFrame = static_cast<int>(division & 0xFF);
    song.smpte = true;
    song.division = std::max(1, (fps == 29 ? 30 : fps) * perFrame);
  } else {
    song.division = std::max<int>(1, static_cast<int>(division));
  }
  song.tempo.push_back({0, 500000});
  for (uint32_t t = 0; t < tracks && r.Has(8); ++t) {
    const uint32_t id = r.Be(4);
    const uint32_t length = r.Be(4);
    std::span<const uint8_t> chunk = r.Take(length);
    if (id == 0x4D54726B) {  // "MTrk"; other chunks are skipped
      ++song.tracks;
      ReadTrack(chunk, song);
    }
  }
  std::stable_sort(song.tempo.begin(), song.tempo.end(),
                   [](const auto& a, const auto& b) { return a.tick < b.tick; });
  song.valid = true;
  return song;
}

int64_t Midi_TicksToMs(const Midi_SongInfo& song, int64_t ticks) {
  if (song.tempo.empty()) return 0;
  double ms = 0.0;
  for (size_t i = 0; i < song.tempo.size(); ++i) {
    const int64_t from = song.tempo[i].tick;
    if (from >= ticks) break;
    const int64_t to = i + 1 < song.tempo.size() ? std::min(song.tempo[i + 1].tick, ticks) : ticks;
    ms += static_cast<double>(to - from) * MsPerTick(song, song.tempo[i].microsPerQuarter);
  }
  return static_cast<int64_t>(ms + 0.5);
}

int64_t Midi_MsToTicks(const Midi_SongInfo& song, int64_t ms) {
  if (song.tempo.empty() || ms <= 0) return 0;
  double left = static_cast<double>(ms);
  for (size_t i = 0; i < song.tempo.size(); ++i) {
    const double perTick = MsPerTick(song, song.tempo[i].microsPerQuarter);
    const bool last = i + 1 == song.tempo.size();
    const double span =
        last ? left : static_cast<double>(song.tempo[i + 1].tick - song.tempo[i].tick) * perTick;
    if (last || left <= span) {
      // A time past a tempo of 0 falls on its tick: the rest of the song takes no time.
      if (perTick <= 0.0) return song.tempo[i].tick;
      const double ticks = std::min(left / perTick + 0.5, 0x1p62);
      return song.tempo[i].tick + static_cast<int64_t>(ticks);
    }
    left -= span;
  }
  return 0;
}
