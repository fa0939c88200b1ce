#include "platform/midi_memory.h"

namespace {

// The measured figures of the header, with some room for the allocator's ways.
constexpr int64_t kEventBytes = 56;
constexpr int64_t kTrackBytes = 4096;
constexpr int64_t kDataMessageBytes = 40;
constexpr int64_t kPlayerBytes = 512 * 1024;

}  // namespace

int64_t Midi_PassBytes(const Midi_SongInfo& song, int64_t fileBytes) {
  // The end of each track is an event of the player's too.
  return fileBytes + kEventBytes * (song.events + song.tracks) + kTrackBytes * song.tracks +
         kDataMessageBytes * song.dataMessages + song.dataBytes + kPlayerBytes;
}

int Midi_PassesHeld(const Midi_SongInfo& song, int64_t fileBytes) {
  const int64_t pass = Midi_PassBytes(song, fileBytes);
  if (fileBytes + 2 * pass <= kMidiSongMemoryBytes) return 2;
  if (fileBytes + pass <= kMidiSongMemoryBytes) return 1;
  return 0;
}
