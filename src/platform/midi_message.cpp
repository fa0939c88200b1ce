/*
 * Tells the system exclusive resets apart by their leading bytes, skipping the device byte, and
 * packs a list's system exclusive bytes into one buffer, each located by offset and size.
 */
#include "platform/midi_message.h"

bool Midi_IsReset(Midi_Sysex s) {
  // [manufacturer or universal id, device, ...]
  if (s.size() >= 4 && s[0] == 0x7E && s[2] == 0x09) return s[3] == 0x01 || s[3] == 0x03;
  if (s.size() >= 7 && s[0] == 0x41 && s[2] == 0x42 && s[3] == 0x12) {
    return s[4] == 0x40 && s[5] == 0x00 && s[6] == 0x7F;  // address 40 00 7F
  }
  if (s.size() >= 6 && s[0] == 0x43 && s[2] == 0x4C) {
    return s[3] == 0x00 && s[4] == 0x00 && s[5] == 0x7E;  // address 00 00 7E
  }
  return false;
}

void Midi_MessageList::Push(const Midi_Message& message, Midi_Sysex sysex) {
  if (message.type == kMidiSysexType) {
    // The offset is taken before the insert, so ForEach can slice each message's bytes back out in
    // push order.
    sysex_.push_back({bytes_.size(), sysex.size()});
    bytes_.insert(bytes_.end(), sysex.begin(), sysex.end());
  }
  messages_.push_back(message);
}

void Midi_MessageList::Clear() {
  messages_.clear();
  sysex_.clear();
  bytes_.clear();
}
