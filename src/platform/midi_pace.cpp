#include "platform/midi_pace.h"

#include <algorithm>

namespace {

bool IsResetMessage(const Midi_Message& m, Midi_Sysex sysex) {
  return m.type == kMidiSysexType && Midi_IsReset(sysex);
}

}  // namespace

void Midi_Pace::Advance(int frames, int rate) {
  if (frames <= 0 || rate <= 0) return;
  credit_ = std::min(kMidiBurstMessages,
                     credit_ + kMidiMessagesPerSecond * frames / static_cast<double>(rate));
}

bool Midi_Pace::Repeats(const Midi_Message& message, Midi_Sysex sysex) const {
  return lastIsReset_ && carried_.empty() && IsResetMessage(message, sysex) &&
         std::equal(sysex.begin(), sysex.end(), lastReset_.begin(), lastReset_.end());
}

bool Midi_Pace::Take(const Midi_Message& message) {
  if (!carried_.empty() || credit_ < message.weight) return false;
  credit_ -= message.weight;
  return true;
}

void Midi_Pace::NoteHanded(const Midi_Message& message) {
  if (Midi_IsNoteStart(message)) {
    sounding_[KeyOf(message)] = true;
  } else if (Midi_IsNoteEnd(message)) {
    sounding_[KeyOf(message)] = false;  // FluidSynth ends every voice of the key
  }
}

void Midi_Pace::Handed(const Midi_Message& message, Midi_Sysex sysex) {
  NoteHanded(message);
  lastIsReset_ = IsResetMessage(message, sysex);
  if (lastIsReset_) lastReset_.assign(sysex.begin(), sysex.end());
}

void Midi_Pace::Carry(const Midi_Message& message, Midi_Sysex sysex) {
  const bool reset = IsResetMessage(message, sysex);
  if (reset && lastIsReset_ && !carried_.empty()) {
    // The carried reset at the back is made good by this one.
    carried_.back() = message;
    sysex_.back().assign(sysex.begin(), sysex.end());
    lastReset_.assign(sysex.begin(), sysex.end());
    return;
  }
  lastIsReset_ = reset;
  if (reset) lastReset_.assign(sysex.begin(), sysex.end());
  const int64_t seq = frontSeq_ + static_cast<int64_t>(carried_.size());
  if (Midi_IsNoteStart(message)) {
    int64_t& waiting = waitingStart_[KeyOf(message)];
    // A start handed on before this one was carried (a number before the front) waits no more.
    waiting = waiting >= frontSeq_ || waiting == kSeveral ? kSeveral : seq;
  } else if (Midi_IsNoteEnd(message)) {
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
  if (message.type == kMidiSysexType) sysex_.emplace_back(sysex.begin(), sysex.end());
  ++live_;
}

void Midi_Pace::DropNotes() {
  for (Midi_Message& m : carried_) {
    if (m.type == 0x80 || m.type == 0x90) {
      m.type = 0;
      --live_;
    }
  }
  sounding_.fill(false);
  waitingStart_.fill(kNone);
}

void Midi_Pace::Clear() {
  carried_.clear();
  sysex_.clear();
  frontSeq_ = 0;
  live_ = 0;
  credit_ = kMidiBurstMessages;
  lastIsReset_ = false;
  lastReset_.clear();
  sounding_.fill(false);
  waitingStart_.fill(kNone);
}
