#include "writers/midi_file_writer.h"

#include <algorithm>

#include "platform/midi_smf.h"

namespace {

void PutBigEndian(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

std::vector<uint8_t> WriteMidiFile(int division, std::vector<std::vector<Writer_MidiEvent>> tracks,
                                   uint32_t endTick) {
  std::vector<uint8_t> out = {'M', 'T', 'h', 'd'};
  PutBigEndian(out, 6, 4);
  PutBigEndian(out, tracks.size() == 1 ? 0 : 1, 2);
  PutBigEndian(out, static_cast<uint32_t>(tracks.size()), 2);
  PutBigEndian(out, static_cast<uint32_t>(division), 2);
  for (std::vector<Writer_MidiEvent>& events : tracks) {
    std::stable_sort(
        events.begin(), events.end(),
        [](const Writer_MidiEvent& a, const Writer_MidiEvent& b) { return a.tick < b.tick; });
    std::vector<uint8_t> track;
    uint32_t tick = 0;
    for (const Writer_MidiEvent& e : events) {
      Midi_PutVarLen(track, e.tick - tick);
      track.insert(track.end(), e.bytes.begin(), e.bytes.end());
      tick = e.tick;
    }
    Midi_PutVarLen(track, std::max(endTick, tick) - tick);
    track.insert(track.end(), {0xFF, 0x2F, 0x00});
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    PutBigEndian(out, static_cast<uint32_t>(track.size()), 4);
    out.insert(out.end(), track.begin(), track.end());
  }
  return out;
}

std::vector<uint8_t> MidiSysexBytes(const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out = {0xF0};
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
