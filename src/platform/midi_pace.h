// The pace at which the MIDI module hands a song's messages to the synthesizer (internal to
// the platform). FluidSynth's player hands over every event that falls due in a block at once,
// and each costs the synthesizer up to some 6 us (every voice is looked at where all are
// taken), a system reset far more: a song of 100,000 notes at one instant held one mix block
// for 0.6 s. What a block does not afford is carried, in order and with a system exclusive
// message's bytes, to the blocks after it; a song made for a MIDI cable (some 1,500 messages
// a second) never waits. Messages are counted by their weight (midi_message.h).
//
// A note whose start and end both wait would sound for no time once they are handed on, yet
// take a voice for its whole release: such a pair is dropped while it waits (not where a
// note of that key already sounds, or several of its starts wait, since its end would end
// them too). Only a song far beyond the pace has one. A system reset right after a reset does
// nothing the later one does not: a carried reset is replaced by the one after it, and one
// that repeats the reset just handed on is dropped.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "platform/midi_message.h"

// The messages a second of sound affords, after the first kMidiBurstMessages; a looping song
// must keep within it too, or its carried messages would grow pass after pass.
inline constexpr double kMidiMessagesPerSecond = 10000.0;
// What may be handed over at one instant: a song's set-up of all sixteen channels with its
// first chords stays well inside it, and at the cost above it leaves most of a mix block's
// budget (half its 21.3 ms) to the voices.
inline constexpr double kMidiBurstMessages = 500.0;

class Midi_Pace {
 public:
  Midi_Pace() { Clear(); }
  // `frames` of sound at `rate` frames a second go by: their share of messages is afforded.
  void Advance(int frames, int rate);
  // Whether `message` would change nothing the synthesizer does: a system reset identical to
  // the reset handed on last, with nothing after it. The caller drops it.
  bool Repeats(const Midi_Message& message, Midi_Sysex sysex) const;
  // `message` may be handed over now: nothing is carried and the pace affords its weight (it
  // is then counted); otherwise the caller carries it.
  bool Take(const Midi_Message& message);
  // The caller handed `message` on to the synthesizer itself (after Take).
  void Handed(const Midi_Message& message, Midi_Sysex sysex = {});
  void Carry(const Midi_Message& message, Midi_Sysex sysex = {});
  // Hands carried messages to `hand(message, sysex)` in their order while the pace affords
  // them.
  template <typename Hand>
  void Drain(Hand&& hand) {
    while (!carried_.empty() &&
           (carried_.front().type == 0 || credit_ >= carried_.front().weight)) {
      const Midi_Message message = carried_.front();
      carried_.pop_front();
      ++frontSeq_;
      if (message.type == 0) continue;  // a dropped note
      credit_ -= message.weight;
      --live_;
      if (message.type == kMidiSysexType) {
        drained_ = std::move(sysex_.front());
        sysex_.pop_front();
      }
      const Midi_Sysex sysex = message.type == kMidiSysexType ? Midi_Sysex(drained_) : Midi_Sysex();
      NoteHanded(message);
      hand(message, sysex);
    }
  }
  size_t Carried() const { return live_; }
  // The song's notes were ended (a pause): the carried note messages go, since they would
  // sound after their time, and every other message stays to be handed on in its order.
  void DropNotes();
  // The song is gone, its notes ended: what it carried is dropped, and the next one starts
  // with a full burst.
  void Clear();

 private:
  static constexpr int64_t kNone = -1;
  static constexpr int64_t kSeveral = -2;
  static size_t KeyOf(const Midi_Message& m) { return (m.channel & 15u) * 128u + (m.first & 127u); }
  void NoteHanded(const Midi_Message& message);

  double credit_ = kMidiBurstMessages;
  std::deque<Midi_Message> carried_;        // type 0: a note dropped while it waited
  std::deque<std::vector<uint8_t>> sysex_;  // the bytes of each carried sysex, in order
  std::vector<uint8_t> drained_;            // of the sysex handed on last by Drain
  int64_t frontSeq_ = 0;                    // the sequence number of carried_.front()
  size_t live_ = 0;                         // carried messages not dropped
  // The song's last message that went on or was carried (the newest carried one while any
  // is) is a system reset, and these are its bytes.
  bool lastIsReset_ = false;
  std::vector<uint8_t> lastReset_;
  // By channel and key: a note handed on and not ended, and the sequence number of the one
  // carried start that waits (kNone, or kSeveral).
  std::array<bool, 16 * 128> sounding_{};
  std::array<int64_t, 16 * 128> waitingStart_{};
};
