// The pace at which the MIDI module hands a song's channel messages to the synthesizer
// (internal to the platform). FluidSynth's player hands over every event that falls due in a
// block at once, and each costs the synthesizer up to some 6 us (every voice is looked at
// where all are taken): a song of 100,000 notes at one instant held one mix block for 0.6 s.
// What a block does not afford is carried, in order, to the blocks after it; a song made for
// a MIDI cable (some 1,500 messages a second) never waits.
//
// A note whose start and end both wait would sound for no time once they are handed on, yet
// take a voice for its whole release: such a pair is dropped while it waits (not where a
// note of that key already sounds, or several of its starts wait, since its end would end
// them too). Only a song far beyond the pace has one.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>

// The messages a second of sound affords, after the first kMidiBurstMessages; a looping song
// must keep within it too, or its carried messages would grow pass after pass.
inline constexpr double kMidiMessagesPerSecond = 10000.0;
// What may be handed over at one instant: a song's set-up of all sixteen channels with its
// first chords stays well inside it, and at the cost above it leaves most of a mix block's
// budget (half its 21.3 ms) to the voices.
inline constexpr double kMidiBurstMessages = 500.0;

// One channel message (note, key or channel pressure, controller, program, pitch bend): its
// status type (0x80..0xE0), channel and two data values as FluidSynth's events hold them
// (a pitch bend's 14 bits in the first).
struct Midi_ChannelMessage {
  uint8_t type = 0;
  uint8_t channel = 0;
  int16_t first = 0;
  int16_t second = 0;
};

class Midi_Pace {
 public:
  Midi_Pace() { Clear(); }
  // `frames` of sound at `rate` frames a second go by: their share of messages is afforded.
  void Advance(int frames, int rate);
  // One message may be handed over now: nothing is carried and the pace affords it (it is
  // then counted); otherwise the caller carries it or, when it cannot be carried, drops it.
  bool Take();
  // The caller handed `message` on to the synthesizer itself (after Take).
  void Handed(const Midi_ChannelMessage& message);
  void Carry(const Midi_ChannelMessage& message);
  // Hands carried messages to `hand` in their order while the pace affords them.
  template <typename Hand>
  void Drain(Hand&& hand) {
    while (!carried_.empty() && (credit_ >= 1.0 || carried_.front().type == 0)) {
      const Midi_ChannelMessage message = carried_.front();
      carried_.pop_front();
      ++frontSeq_;
      if (message.type == 0) continue;  // a dropped note
      credit_ -= 1.0;
      --live_;
      Handed(message);
      hand(message);
    }
  }
  size_t Carried() const { return live_; }
  // The song is gone, its notes ended: what it carried is dropped, and the next one starts
  // with a full burst.
  void Clear();

 private:
  static constexpr int64_t kNone = -1;
  static constexpr int64_t kSeveral = -2;
  static size_t KeyOf(const Midi_ChannelMessage& m) {
    return (m.channel & 15u) * 128u + (m.first & 127u);
  }

  double credit_ = kMidiBurstMessages;
  std::deque<Midi_ChannelMessage> carried_;  // type 0: a note dropped while it waited
  int64_t frontSeq_ = 0;                     // the sequence number of carried_.front()
  size_t live_ = 0;                          // carried messages not dropped
  // By channel and key: a note handed on and not ended, and the sequence number of the one
  // carried start that waits (kNone, or kSeveral).
  std::array<bool, 16 * 128> sounding_{};
  std::array<int64_t, 16 * 128> waitingStart_{};
};
