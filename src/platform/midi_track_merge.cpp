#include "platform/midi_track_merge.h"

#include <span>

#include "platform/midi_smf.h"

namespace {

void PutBigEndian(std::vector<uint8_t>& out, size_t at, uint32_t value) {
  for (size_t i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

void PutTrackHead(std::vector<uint8_t>& out, uint32_t length) {
  out.insert(out.end(), {'M', 'T', 'r', 'k', 0, 0, 0, 0});
  PutBigEndian(out, out.size() - 4, length);
}

void PutEvent(std::vector<uint8_t>& out, const Midi_SmfEvent& e) {
  out.push_back(e.status);
  if (e.status == 0xFF) {
    out.push_back(e.meta);
    Midi_PutVarLen(out, e.length);
    out.insert(out.end(), e.data.begin(), e.data.end());
  } else if (e.status == 0xF0 || e.status == 0xF7) {
    Midi_PutVarLen(out, e.length);
    out.insert(out.end(), e.data.begin(), e.data.end());
  } else if (e.status < 0xF0) {
    out.push_back(e.first);
    const int type = e.status & 0xF0;
    if (type != 0xC0 && type != 0xD0) out.push_back(e.second);
  }
}

}  // namespace

bool Midi_MergeTracksForPlayer(std::vector<uint8_t>& bytes, const Midi_GiveWay& giveWay) {
  const Midi_SmfLayout layout = Midi_ReadLayout(bytes);
  if (!layout.valid || !layout.whole || layout.tracks.size() <= kMidiPlayerTracks) return false;
  const size_t kept = kMidiPlayerTracks - 1;
  size_t mergedBytes = 0;
  for (size_t t = kept; t < layout.tracks.size(); ++t) mergedBytes += layout.tracks[t].size();
  std::vector<uint8_t> out(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(layout.headerEnd));
  // Room for the most the rewrite may write, so that it grows into it without a copy (what it
  // does not write is never touched): a channel message of a merged track gains a status byte
  // at most, and takes two bytes there at least (its delta and a data byte).
  out.reserve(bytes.size() + mergedBytes / 2);
  out[10] = 0;  // the header's count of tracks
  out[11] = static_cast<uint8_t>(kMidiPlayerTracks);
  for (size_t t = 0; t < kept; ++t) {
    PutTrackHead(out, static_cast<uint32_t>(layout.tracks[t].size()));
    out.insert(out.end(), layout.tracks[t].begin(), layout.tracks[t].end());
  }
  const size_t head = out.size();
  PutTrackHead(out, 0);
  // A delta between two events of the merged track is at most the delta before the later one
  // in its own track, so it fits in the four bytes of a delta as every delta read did.
  Midi_SongWalk walk(std::span(layout.tracks).subspan(kept));
  int64_t tick = 0;
  uint32_t steps = 0;
  while (const Midi_SmfEvent* e = walk.Next()) {
    if ((++steps & 0xFFFF) == 0 && giveWay && giveWay()) return false;
    Midi_PutVarLen(out, static_cast<uint32_t>(e->tick - tick));
    tick = e->tick;
    PutEvent(out, *e);
  }
  if (walk.Damaged()) return false;
  Midi_PutVarLen(out, static_cast<uint32_t>(walk.EndTick() - tick));
  out.insert(out.end(), {0xFF, 0x2F, 0x00});
  const size_t length = out.size() - head - 8;
  if (length > UINT32_MAX) return false;
  PutBigEndian(out, head + 4, static_cast<uint32_t>(length));
  bytes.swap(out);
  return true;
}
