#include "platform/midi_pace.h"

#include <algorithm>

namespace {

bool IsNoteStart(const Midi_ChannelMessage& m) {
  return m.type == 0x90 && m.second > 0;
}

// A note-on of velocity 0 ends a note as a note-off does.
bool IsNoteEnd(const Midi_ChannelMessage& m) {
  return m.type == 0x80 || (m.type == 0x90 && m.second == 0);
}

}  // namespace

void Midi_Pace::Advance(int frames, int rate) {
  if (frames <= 0 || rate <= 0) return;
  credit_ = std::min(kMidiBurstMessages,
                     credit_ + kMidiMessagesPerSecond * frames / static_cast<double>(rate));
}

bool Midi_Pace::Take() {
  if (!carried_.empty() || credit_ < 1.0) return false;
  credit_ -= 1.0;
  return true;
}

void Midi_Pace::Handed(const Midi_ChannelMessage& message) {
  if (IsNoteStart(message)) {
    sounding_[KeyOf(message)] = true;
  } else if (IsNoteEnd(message)) {
    sounding_[KeyOf(message)] = false;  // FluidSynth ends every voice of the key
  }
}

void Midi_Pace::Carry(const Midi_ChannelMessage& message) {
  const int64_t seq = frontSeq_ + static_cast<int64_t>(carried_.size());
  if (IsNoteStart(message)) {
    int64_t& waiting = waitingStart_[KeyOf(message)];
    // A start handed on before this one was carried (a number before the front) waits no more.
    waiting = waiting >= frontSeq_ || waiting == kSeveral ? kSeveral : seq;
  } else if (IsNoteEnd(message)) {
    int64_t& waiting = waitingStart_[KeyOf(message)];
    if (waiting >= frontSeq_ && !sounding_[KeyOf(message)]) {
      // The one start of the key waits, and nothing of the key sounds: the note is dropped.
      const auto at = static_cast<size_t>(waiting - frontSeq_);
      if (at + 1 == carried_.size()) {
        carried_.pop_back();
      } else {
        carried_[at].type = 0;
      }
      --live_;
      waiting = kNone;
      return;
    }
    waiting = kNone;  // this end, once handed on, ends every start carried before it
  }
  carried_.push_back(message);
  ++live_;
}

void Midi_Pace::Clear() {
  carried_.clear();
  frontSeq_ = 0;
  live_ = 0;
  credit_ = kMidiBurstMessages;
  sounding_.fill(false);
  waitingStart_.fill(kNone);
}
