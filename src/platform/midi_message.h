// One message of a song on its way to the synthesizer (internal to the platform), and what it
// costs there, counted in channel messages: the pace (midi_pace.h), the catch-up before a
// start position (midi_catch_up.h) and the loop bound (midi_song_play.cpp, midi_smf.h) all
// weigh a message so.
//
// A channel message costs FluidSynth up to a few microseconds: a note's start or end some 3.5
// on an idle synthesizer and 7 where every voice is taken, a controller, program or bend
// 0.7 to 3. A system reset (General MIDI or GM2 system on, a GS reset, an XG system on) ends
// every voice and sets every channel, the reverb and the chorus back: some 25 us on an idle
// synthesizer and 70 to 80 where every voice is taken, eleven notes' worth, so it counts as
// kMidiResetWeight messages. Any other system exclusive message is read by its first bytes and
// ignored, or sets a tuning or a part's parameter, at the cost of a channel message or less.
// The figures come from bench/sound_bench.cpp's BM_MidiMessageCost.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// A system exclusive message as FluidSynth hands it over: its bytes after the F0 and without
// the closing F7 of the file.
using Midi_Sysex = std::span<const uint8_t>;

inline constexpr int kMidiResetWeight = 12;

// A message handed over by FluidSynth's player: a channel message (note, key or channel
// pressure, controller, program, pitch bend) by its status type (0x80..0xE0), channel and two
// data values as FluidSynth's events hold them (a pitch bend's 14 bits in the first); or a
// system exclusive message (type 0xF0, its bytes kept beside it); or the synthesizer's own
// reset (type 0xFF, kMidiSystemResetType). `weight` is its cost in channel messages.
struct Midi_Message {
  uint8_t type = 0;
  uint8_t channel = 0;
  uint8_t weight = 1;
  int16_t first = 0;
  int16_t second = 0;
};

inline constexpr uint8_t kMidiSysexType = 0xF0;
// What FluidSynth's player did to its own synthesizer between the passes of a looping song and
// after the end of one that plays once: a reset of the synthesizer, which, unlike a General
// MIDI system on, leaves how it takes bank selects as it was. No song holds it; it weighs as a
// reset.
inline constexpr uint8_t kMidiSystemResetType = 0xFF;

// Whether a system exclusive message asks for a system reset: General MIDI (or GM2) system
// on, a GS reset or an XG system on, of any device number. The synthesizer sets every channel
// back at one and ignores it when the device number is not its own; either way, a reset right
// after another does nothing the second did not.
bool Midi_IsReset(Midi_Sysex sysex);

// The cost of a system exclusive message, in channel messages.
inline int Midi_SysexWeight(Midi_Sysex sysex) {
  return Midi_IsReset(sysex) ? kMidiResetWeight : 1;
}

inline bool Midi_IsNoteStart(const Midi_Message& m) {
  return m.type == 0x90 && m.second > 0;
}

// A note-on of velocity 0 ends a note as a note-off does.
inline bool Midi_IsNoteEnd(const Midi_Message& m) {
  return m.type == 0x80 || (m.type == 0x90 && m.second == 0);
}

// Messages in their order, each system exclusive one with its bytes (copied in).
class Midi_MessageList {
 public:
  void Push(const Midi_Message& message, Midi_Sysex sysex = {});
  // Hands each message to `out(message, sysex)` in its order.
  template <typename Out>
  void ForEach(Out&& out) const {
    size_t sysexAt = 0;
    for (const Midi_Message& m : messages_) {
      if (m.type == kMidiSysexType) {
        const Bytes& b = sysex_[sysexAt++];
        out(m, Midi_Sysex(bytes_.data() + b.offset, b.size));
      } else {
        out(m, Midi_Sysex());
      }
    }
  }
  bool Empty() const { return messages_.empty(); }
  void Clear();

 private:
  struct Bytes {
    size_t offset = 0;
    size_t size = 0;
  };
  std::vector<Midi_Message> messages_;
  std::vector<Bytes> sysex_;
  std::vector<uint8_t> bytes_;
};
