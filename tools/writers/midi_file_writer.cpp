/*
 * Builds Standard MIDI files and common event byte strings for tests. WriteMidiFile sorts each
 * track's events by tick and writes them as delta times, ending each track with an end-of-track
 * event. The helpers below it produce the raw bytes of SysEx, tempo and GS data-set messages that
 * callers place in Writer_MidiEvent entries.
 */
#include "writers/midi_file_writer.h"

#include <algorithm>

#include "platform/midi_smf.h"

namespace {

// Writes the low `bytes` bytes, most significant first. For example, 6 with 4 bytes gives 00 00 00
// 06.
void PutBigEndian(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

std::vector<uint8_t> WriteMidiFile(int division, std::vector<std::vector<Writer_MidiEvent>> tracks,
                                   uint32_t endTick) {
  std::vector<uint8_t> out = {'M', 'T', 'h', 'd'};
  PutBigEndian(out, 6, 4);
  // The file is format 0 for exactly one track and format 1 otherwise.
  PutBigEndian(out, tracks.size() == 1 ? 0 : 1, 2);
  PutBigEndian(out, static_cast<uint32_t>(tracks.size()), 2);
  PutBigEndian(out, static_cast<uint32_t>(division), 2);
  for (std::vector<Writer_MidiEvent>& events : tracks) {
    // The sort is stable, so events at the same tick keep the order the caller gave them.
    std::stable_sort(
        events.begin(), events.end(),
        [](const Writer_MidiEvent& a, const Writer_MidiEvent& b) { return a.tick < b.tick; });
    std::vector<uint8_t> track;
    uint32_t tick = 0;
    for (const Writer_MidiEvent& e : events) {
      // Delta times are taken from the previous event's tick, which is why the events must be
      // sorted first.
      Midi_PutVarLen(track, e.tick - tick);
      track.insert(track.end(), e.bytes.begin(), e.bytes.end());
      tick = e.tick;
    }
    // The end of track falls at endTick or at the last event, whichever is later. For example,
    // endTick 100 with a last event at 480 gives a delta of 0.
    Midi_PutVarLen(track, std::max(endTick, tick) - tick);
    track.insert(track.end(), {0xFF, 0x2F, 0x00});
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    PutBigEndian(out, static_cast<uint32_t>(track.size()), 4);
    out.insert(out.end(), track.begin(), track.end());
  }
  return out;
}

std::vector<uint8_t> WriteMidiNotesSong(int tracks, int events, int spacing) {
  std::vector<Writer_MidiEvent> track;
  track.reserve(static_cast<size_t>(events));
  for (int i = 0; i < events; ++i) {
    // Even events are note-ons and odd events are the matching note-offs. Keys step every two
    // events and wrap after 24. For example, events 0 and 1 use key 48, and events 2 and 3 use key
    // 49.
    const auto key = static_cast<uint8_t>(48 + (i / 2) % 24);
    track.push_back({static_cast<uint32_t>(i * spacing),
                     {static_cast<uint8_t>(i % 2 == 0 ? 0x90 : 0x80), key, 64}});
  }
  const std::vector<uint8_t> one = WriteMidiFile(480, {std::move(track)});
  if (tracks <= 1) return one;
  // The header, then its one track as often as asked.
  constexpr size_t kHeader = 14;
  std::vector<uint8_t> out(one.begin(), one.begin() + kHeader);
  out[9] = 1;  // format 1
  out[10] = static_cast<uint8_t>(tracks >> 8);
  out[11] = static_cast<uint8_t>(tracks);
  out.reserve(kHeader + (one.size() - kHeader) * static_cast<size_t>(tracks));
  for (int t = 0; t < tracks; ++t) out.insert(out.end(), one.begin() + kHeader, one.end());
  return out;
}

std::vector<uint8_t> MidiSysexBytes(const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out = {0xF0};
  // The length counts the data plus the closing 0xF7.
  Midi_PutVarLen(out, static_cast<uint32_t>(data.size() + 1));
  out.insert(out.end(), data.begin(), data.end());
  out.push_back(0xF7);
  return out;
}

std::vector<uint8_t> MidiTempoBytes(uint32_t microsPerQuarter) {
  return {0xFF,
          0x51,
          0x03,
          static_cast<uint8_t>(microsPerQuarter >> 16),
          static_cast<uint8_t>(microsPerQuarter >> 8),
          static_cast<uint8_t>(microsPerQuarter)};
}

std::vector<uint8_t> MidiGsDataSetBytes(uint32_t address, const std::vector<uint8_t>& data,
                                        uint8_t device) {
  std::vector<uint8_t> body = {0x41,
                               device,
                               0x42,
                               0x12,
                               static_cast<uint8_t>((address >> 16) & 0x7F),
                               static_cast<uint8_t>((address >> 8) & 0x7F),
                               static_cast<uint8_t>(address & 0x7F)};
  body.insert(body.end(), data.begin(), data.end());
  // The checksum runs over the address and data bytes, so that sum + checksum is a multiple of
  // 128. For example, address 0x40007F with data {0x00} sums to 191, giving 65.
  int sum = 0;
  for (size_t i = 4; i < body.size(); ++i) sum += body[i];
  body.push_back(static_cast<uint8_t>((128 - sum % 128) % 128));
  return MidiSysexBytes(body);
}
