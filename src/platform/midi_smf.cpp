/*
 * Reads a standard MIDI file's bytes without copying them. Midi_ReadLayout walks the header and
 * chunk lengths into spans, one per track. ReadSong passes each span through ReadTrack, where a
 * Midi_TrackReader resolves delta times and running status, and one SongRead gathers counts, the
 * tempo map and the instruments across every track. Midi_SongWalk merges the track readers into
 * time order with a min-heap. The tick and millisecond conversions walk the sorted tempo map, and
 * Midi_PlayerMessage turns an event into the message the player would hand over.
 */
#include "platform/midi_smf.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <functional>

#include "platform/midi_message.h"

namespace {

// A cursor over a byte span that never reads past its end: a read beyond the end yields 0 and
// clears ok_, and Take and Skip clamp to the bytes left.
class SmfReader {
 public:
  SmfReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  // Written as a subtraction so that a huge n cannot overflow pos_ + n; pos_ never passes the
  // span's size.
  bool Has(size_t n) const { return n <= bytes_.size() - pos_; }
  size_t Left() const { return bytes_.size() - pos_; }
  // Big-endian, for example bytes 4D 54 68 64 give 0x4D546864.
  uint32_t Be(int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | Byte();
    return v;
  }
  uint8_t Byte() { return pos_ < bytes_.size() ? bytes_[pos_++] : (ok_ = false, 0); }
  // Seven bits a byte, at most four bytes (28 bits), for example 81 00 gives 128; a fourth byte
  // with its top bit set still ends the value.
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
  // Clamps without clearing ok_, so callers compare the size they got with the size they asked
  // for, and call Skip to mark the cut.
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

// What one read of a song carries from track to track.
struct SongRead {
  SongRead(Midi_SongInfo& read, bool keepAll, const Midi_GiveWay& askToGiveWay)
      : song(read), keep(keepAll), giveWay(askToGiveWay) {}
  Midi_SongInfo& song;
  bool keep;  // the tempo map and the instruments, besides the counts
  const Midi_GiveWay& giveWay;
  int64_t steps = 0;
  bool stopped = false;
  // Each instrument listed, by bank (128: percussion) and program: a song may choose
  // thousands of them millions of times.
  std::bitset<129 * 128> listed;

  // Counts one step of the read (an event or a track); false once it is to give way.
  bool Step() {
    // Asks giveWay only when the low 16 bits wrap, that is every 65,536 steps; once stopped, the
    // read stays stopped.
    if ((++steps & 0xFFFF) == 0 && giveWay && giveWay()) stopped = true;
    return !stopped;
  }
  void Count(int64_t tick, int weight) {
    ++song.events;
    song.cost += weight;
    if (tick == 0) ++song.startEvents;
  }
  void CountData(size_t bytes) {
    ++song.dataMessages;
    song.dataBytes += static_cast<int64_t>(bytes);
  }
  // Channel 9, the tenth, always lists bank 128; the program keeps 7 bits. In counting mode
  // nothing is listed, so presets stays empty.
  void AddPreset(int channel, int bank, int program) {
    const Midi_Preset p{channel == 9 ? 128 : bank, program & 0x7F};
    const size_t index = static_cast<size_t>(p.bank) * 128 + static_cast<size_t>(p.program);
    if (!keep || listed[index]) return;
    listed[index] = true;
    song.presets.push_back(p);
  }
};

// The bank and whether a program was chosen are kept per channel and start afresh for each track.
void ReadTrack(std::span<const uint8_t> track, SongRead& read) {
  Midi_SongInfo& song = read.song;
  Midi_TrackReader reader(track);
  std::array<int, 16> bank{};
  std::array<bool, 16> programSet{};
  Midi_SmfEvent e;
  while (read.Step() && reader.Next(e)) {
    if (e.status == 0xFF) {
      const auto bytes = static_cast<int64_t>(e.data.size());
      song.longestMeta = std::max(song.longestMeta, bytes);
      // Text and lyric events count as player events and as copied data, but not as metaBytes.
      if (e.meta == 0x01 || e.meta == 0x05) {
        read.Count(e.tick, 1);
        read.CountData(e.data.size());
        continue;
      }
      song.metaBytes += bytes;
      if (e.meta == 0x51 && e.data.size() == 3) {
        // Three big-endian bytes, for example 07 A1 20 give 500,000 us a quarter note.
        const int64_t us = (int64_t{e.data[0]} << 16) | (e.data[1] << 8) | e.data[2];
        ++song.tempoChanges;
        if (read.keep) song.tempo.push_back({e.tick, us});
        read.Count(e.tick, 1);
      }
      continue;
    }
    Midi_Message m;
    Midi_Sysex sysex;
    if (!Midi_PlayerMessage(e, m, sysex)) continue;
    read.Count(e.tick, m.weight);
    if (m.type == kMidiSysexType) {
      read.CountData(sysex.size());
      if (Midi_IsReset(sysex)) {
        // Every channel takes the piano again (the drum kit on channel 10).
        read.AddPreset(0, 0, 0);
        read.AddPreset(9, 0, 0);
        bank.fill(0);
        programSet.fill(false);
      }
      continue;
    }
    const int channel = m.channel;
    // A note before any program change on its channel lists program 0 of bank 0, whatever bank was
    // selected.
    if (m.type == 0x90 && !programSet[channel]) read.AddPreset(channel, 0, 0);
    // Controller 0 selects the bank; it takes effect only at the next program change on that
    // channel.
    if (m.type == 0xB0 && m.first == 0) bank[channel] = m.second;
    if (m.type == 0xC0) {
      programSet[channel] = true;
      read.AddPreset(channel, bank[channel], m.first);
    }
  }
  // The song's length is the latest end of any track.
  song.lengthTicks = std::max(song.lengthTicks, reader.EndTick());
}

// Milliseconds per tick at a tempo (0 at a tempo of 0).
double MsPerTick(const Midi_SongInfo& song, int64_t microsPerQuarter) {
  // For SMPTE, division is already ticks per second and the tempo is ignored; otherwise at 500,000
  // us and a division of 480, a tick lasts about 1.0417 ms.
  if (song.smpte) return 1000.0 / song.division;
  return static_cast<double>(microsPerQuarter) / 1000.0 / song.division;
}

}  // namespace

Midi_SmfLayout Midi_ReadLayout(std::span<const uint8_t> bytes) {
  Midi_SmfLayout layout;
  SmfReader r(bytes);
  // 14 bytes: the chunk id and length, and the six bytes of format, track count and division.
  if (!r.Has(14) || r.Be(4) != 0x4D546864) return layout;  // "MThd"
  const uint32_t headerLength = r.Be(4);
  if (headerLength < 6 || !r.Has(headerLength)) return layout;
  r.Be(2);  // format
  layout.declaredTracks = r.Be(2);
  layout.division = r.Be(2);
  r.Skip(headerLength - 6);
  layout.headerEnd = bytes.size() - r.Left();
  layout.whole = true;
  uint32_t t = 0;
  // Stops at the declared count, or when too few bytes remain for a chunk header.
  for (; t < layout.declaredTracks && r.Has(8); ++t) {
    const uint32_t id = r.Be(4);
    const uint32_t length = r.Be(4);
    // A chunk longer than the bytes left is cut to them, so the loop ends after it.
    if (!r.Has(length)) layout.whole = false;
    std::span<const uint8_t> chunk = r.Take(length);
    if (id == 0x4D54726B) {  // "MTrk"; other chunks are skipped
      layout.tracks.push_back(chunk);
    } else {
      layout.whole = false;
    }
  }
  if (t < layout.declaredTracks) layout.whole = false;
  layout.valid = true;
  return layout;
}

namespace {

Midi_SongInfo ReadSong(std::span<const uint8_t> bytes, const Midi_GiveWay& giveWay, bool keep) {
  Midi_SongInfo song;
  const Midi_SmfLayout layout = Midi_ReadLayout(bytes);
  if (!layout.valid) return song;
  const uint32_t division = layout.division;
  // The high byte is a negative frame rate, for example 0xE728 gives 25 frames of 40 ticks, 1,000
  // ticks a second; -29 is counted as 30.
  if (division & 0x8000) {
    const int fps = -static_cast<int8_t>(division >> 8);
    const int perFrame = static_cast<int>(division & 0xFF);
    song.smpte = true;
    song.division = std::max(1, (fps == 29 ? 30 : fps) * perFrame);
  } else {
    song.division = std::max<int>(1, static_cast<int>(division));
  }
  // The tempo before the file sets one; pushed first, so the sort keeps it first among tick-0
  // entries.
  song.tempo.push_back({0, 500000});
  SongRead read(song, keep, giveWay);
  for (std::span<const uint8_t> track : layout.tracks) {
    ++song.tracks;
    if (!read.Step()) break;
    ReadTrack(track, read);
  }
  // A read that gave way returns a song whose valid is false.
  if (read.stopped) return {};
  // Stable, so equal ticks keep file order; the earlier of two entries at one tick spans no ticks,
  // so the later one rules.
  std::stable_sort(song.tempo.begin(), song.tempo.end(),
                   [](const auto& a, const auto& b) { return a.tick < b.tick; });
  song.tempo.shrink_to_fit();  // kept as long as the song: no room to grow
  song.valid = true;
  return song;
}

}  // namespace

Midi_SongInfo Midi_ReadSong(std::span<const uint8_t> bytes, const Midi_GiveWay& giveWay) {
  return ReadSong(bytes, giveWay, true);
}

Midi_SongInfo Midi_CountSong(std::span<const uint8_t> bytes, const Midi_GiveWay& giveWay) {
  return ReadSong(bytes, giveWay, false);
}

// Groups are collected lowest first and emitted in reverse, for example 200 gives 0x81 0x48; 32
// bits need at most five bytes.
void Midi_PutVarLen(std::vector<uint8_t>& out, uint32_t n) {
  uint8_t bytes[5];
  int count = 0;
  do {
    bytes[count++] = static_cast<uint8_t>(n & 0x7F);
    n >>= 7;
  } while (n != 0);
  while (count > 0) {
    --count;
    out.push_back(static_cast<uint8_t>(bytes[count] | (count > 0 ? 0x80 : 0)));
  }
}

// Sums each tempo segment up to `ticks`, rounding half up. With tempos {0, 500000} and {960,
// 250000} at division 480, 1,440 ticks give 1,000 + 250 = 1,250 ms.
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

// The inverse walk: whole segments are subtracted until the time falls in one. The last segment
// takes whatever is left, so 1,250 ms above gives 960 + 480 = 1,440.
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
      // The bound keeps the cast defined when a tick lasts almost no time.
      const double ticks = std::min(left / perTick + 0.5, 0x1p62);
      return song.tempo[i].tick + static_cast<int64_t>(ticks);
    }
    left -= span;
  }
  return 0;
}

// Each call parses from rest_ with a fresh SmfReader, so everything between events lives in tick_,
// running_ and rest_.
bool Midi_TrackReader::Next(Midi_SmfEvent& e) {
  if (ended_) return false;
  SmfReader r(rest_);
  const auto end = [&](bool damaged) {
    ended_ = true;
    damaged_ = damaged;
    return false;
  };
  if (r.AtEnd()) return end(false);
  // The delta is added before the status is known, so a track that ends damaged still counts it in
  // EndTick.
  tick_ += r.VarLen();
  const uint8_t b = r.Byte();
  e = {};
  e.tick = tick_;
  e.status = b;
  bool hasFirst = false;
  if (b < 0x80) {
    if (running_ == 0) return end(true);  // data without a status: the rest is damaged
    e.status = running_;
    e.first = b;
    hasFirst = true;
  }
  if (e.status == 0xFF) {
    e.meta = r.Byte();
    e.length = r.VarLen();
    // The end-of-track event is not handed out; it counts as damaged only when its own fields were
    // cut.
    if (e.meta == 0x2F) return end(!r.ok());
    e.data = r.Take(e.length);
    // Skipping more than is left clears ok, which ends the track as damaged below.
    if (e.data.size() < e.length) r.Skip(e.length);  // marks the track cut
  } else if (e.status == 0xF0 || e.status == 0xF7) {
    e.length = r.VarLen();
    e.data = r.Take(e.length);
    if (e.data.size() < e.length) r.Skip(e.length);
    running_ = 0;
  } else if (e.status > 0xF0) {
    // Bytes 0xF1 to 0xF6 clear the running status; real-time bytes 0xF8 and above do not. Neither
    // reads any data bytes.
    if (e.status < 0xF8) running_ = 0;  // real-time bytes leave the running status be
  } else {
    running_ = e.status;
    if (!hasFirst) e.first = r.Byte();
    const int type = e.status & 0xF0;
    if (type != 0xC0 && type != 0xD0) e.second = r.Byte();
  }
  // Advances past exactly the bytes this event used.
  rest_ = rest_.subspan(rest_.size() - r.Left());
  if (!r.ok()) {
    // The event was cut short: it is handed over as read, and the track ends after it.
    ended_ = true;
    damaged_ = true;
  }
  return true;
}

// Each track is primed with its first event, and one with none is recorded at once. With
// std::greater the smallest (tick, track) sits on top, so at one tick the lower track index wins.
Midi_SongWalk::Midi_SongWalk(std::span<const std::span<const uint8_t>> tracks) {
  tracks_.reserve(tracks.size());
  for (std::span<const uint8_t> bytes : tracks) {
    Track& t = tracks_.emplace_back(Track{Midi_TrackReader(bytes), {}});
    if (t.reader.Next(t.next)) {
      heap_.push_back({t.next.tick, static_cast<uint32_t>(tracks_.size() - 1)});
    } else {
      Ended(t);
    }
  }
  std::make_heap(heap_.begin(), heap_.end(), std::greater<>());
}

// The track whose event was handed out last stays out of the heap while its next event still
// comes first (a track's events of one tick, a song of one track), so most events cost no
// step of the heap.
const Midi_SmfEvent* Midi_SongWalk::Next() {
  if (current_ != kNone) {
    Track& t = tracks_[current_];
    if (!t.reader.Next(t.next)) {
      Ended(t);
      current_ = kNone;
    } else if (const Due due{t.next.tick, current_}; !heap_.empty() && heap_.front() < due) {
      heap_.push_back(due);
      std::push_heap(heap_.begin(), heap_.end(), std::greater<>());
      current_ = kNone;
    }
  }
  if (current_ == kNone) {
    if (heap_.empty()) return nullptr;
    std::pop_heap(heap_.begin(), heap_.end(), std::greater<>());
    current_ = heap_.back().track;
    heap_.pop_back();
  }
  // Points into tracks_, so the next call overwrites it.
  return &tracks_[current_].next;
}

void Midi_SongWalk::Ended(const Track& track) {
  endTick_ = std::max(endTick_, track.reader.EndTick());
  damaged_ = damaged_ || track.reader.Damaged();
}

bool Midi_PlayerMessage(const Midi_SmfEvent& e, Midi_Message& message, Midi_Sysex& sysex) {
  message = {};
  sysex = {};
  // Only 0xF0 is handed over; 0xF7 falls to the refusal below.
  if (e.status == 0xF0) {
    // An empty message is dropped; FluidSynth refuses any file that holds an escape (F7).
    // It hands a message over without its closing F7.
    if (e.length == 0) return false;
    sysex = e.data;
    if (!sysex.empty() && sysex.back() == 0xF7) sysex = sysex.first(sysex.size() - 1);
    message.type = kMidiSysexType;
    message.weight = static_cast<uint8_t>(Midi_SysexWeight(sysex));
    return true;
  }
  if (e.status < 0x80 || e.status >= 0xF0) return false;
  message.type = static_cast<uint8_t>(e.status & 0xF0);
  message.channel = static_cast<uint8_t>(e.status & 0x0F);
  message.first = e.first;
  message.second = e.second;
  if (message.type == 0xE0) {
    // Pitch bend, least significant bits first: first 0x00 and second 0x40 give 8,192, the centre.
    message.first = static_cast<int16_t>(((e.second & 0x7F) << 7) | (e.first & 0x7F));
    message.second = 0;
  }
  return true;
}

bool Midi_PlayerKeepsMeta(const Midi_SmfEvent& e) {
  // The same tempo rule of three bytes that ReadTrack uses to count events.
  return e.status == 0xFF &&
         (e.meta == 0x01 || e.meta == 0x05 || (e.meta == 0x51 && e.data.size() == 3));
}
