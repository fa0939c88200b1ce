#include "platform/midi_catch_up.h"

namespace {

constexpr int kBankSelect = 0;
constexpr int kBankSelectLsb = 32;
constexpr int kDataEntry = 6;
constexpr int kDataEntryLsb = 38;

// Selections and data entries: the order among them is what they set.
bool IsParameterController(int c) {
  return c == kDataEntry || c == kDataEntryLsb || (c >= 96 && c <= 101);
}

// Reset all controllers, and the mode messages: each acts on the channel as it stands.
bool IsModeController(int c) {
  return c == 121 || c >= 124;
}

}  // namespace

void Midi_CatchUp::Begin() {
  Cancel();
  active_ = true;
}

void Midi_CatchUp::Cancel() {
  active_ = false;
  for (Channel& c : channels_) Clear(c);
  out_.Clear();
}

void Midi_CatchUp::Clear(Channel& c) {
  c.any = false;
  c.controller.fill(kUnset);
  c.program = c.bankAtProgram = c.bankLsbAtProgram = kUnset;
  c.bend = c.pressure = kUnset;
  c.keyPressure.fill(kUnset);
  c.parameters.clear();
  c.runHasEntry = false;
  c.lsb = c.lastEntry = c.lsbAtLastEntry = kUnset;
}

void Midi_CatchUp::Put(uint8_t type, int channel, int first, int second) {
  Midi_Message m;
  m.type = type;
  m.channel = static_cast<uint8_t>(channel);
  m.first = static_cast<int16_t>(first);
  m.second = static_cast<int16_t>(second);
  out_.Push(m);
}

void Midi_CatchUp::Take(const Midi_Message& m, Midi_Sysex sysex) {
  if (m.type == kMidiSysexType) {
    if (Midi_IsReset(sysex)) {
      for (Channel& c : channels_) Clear(c);
    } else {
      FlushAll();
    }
    out_.Push(m, sysex);
    return;
  }
  const int channel = m.channel & 15;
  Channel& c = channels_[static_cast<size_t>(channel)];
  switch (m.type) {
    case 0x80:
    case 0x90:
      Flush(channel);
      out_.Push(m);
      return;
    case 0xA0:
      c.keyPressure[static_cast<size_t>(m.first & 127)] = m.second;
      break;
    case 0xB0: {
      const int controller = m.first & 127;
      if (IsModeController(controller)) {
        Flush(channel);
        out_.Push(m);
        return;
      }
      if (IsParameterController(controller)) {
        TakeParameter(c, m);
        if (c.parameters.size() >= kMaxParameterMessages) Flush(channel);
        break;
      }
      c.controller[static_cast<size_t>(controller)] = m.second;
      break;
    }
    case 0xC0:
      c.program = m.first;
      c.bankAtProgram = c.controller[kBankSelect];
      c.bankLsbAtProgram = c.controller[kBankSelectLsb];
      break;
    case 0xD0:
      c.pressure = m.first;
      break;
    case 0xE0:
      c.bend = m.first;
      break;
    default:
      return;
  }
  c.any = true;
}

void Midi_CatchUp::TakeParameter(Channel& c, const Midi_Message& m) {
  const int controller = m.first & 127;
  if (controller != kDataEntry && controller != kDataEntryLsb) {
    CloseRun(c);
    c.parameters.push_back(m);
    return;
  }
  if (!c.runHasEntry) {
    c.parameters.push_back(m);
    c.runHasEntry = controller == kDataEntry;
  } else if (controller == kDataEntryLsb) {
    c.lsb = m.second;
  } else {
    c.lastEntry = m.second;
    c.lsbAtLastEntry = c.lsb;
  }
}

// The data entries after the run's first go into the list as the last of them found them.
void Midi_CatchUp::CloseRun(Channel& c) {
  const auto put = [&](int controller, int16_t value) {
    if (value == kUnset) return;
    Midi_Message m;
    m.type = 0xB0;
    m.first = static_cast<int16_t>(controller);
    m.second = value;
    c.parameters.push_back(m);
  };
  if (c.lastEntry != kUnset) {
    put(kDataEntryLsb, c.lsbAtLastEntry);
    put(kDataEntry, c.lastEntry);
    if (c.lsb != c.lsbAtLastEntry) put(kDataEntryLsb, c.lsb);
  } else {
    put(kDataEntryLsb, c.lsb);
  }
  c.runHasEntry = false;
  c.lsb = c.lastEntry = c.lsbAtLastEntry = kUnset;
}

void Midi_CatchUp::Flush(int channel) {
  Channel& c = channels_[static_cast<size_t>(channel)];
  if (!c.any) return;
  if (c.program != kUnset) {
    if (c.bankAtProgram != kUnset) Put(0xB0, channel, kBankSelect, c.bankAtProgram);
    if (c.bankLsbAtProgram != kUnset) Put(0xB0, channel, kBankSelectLsb, c.bankLsbAtProgram);
    Put(0xC0, channel, c.program);
  }
  for (int i = 0; i < 128; ++i) {
    if (c.controller[static_cast<size_t>(i)] != kUnset) {
      Put(0xB0, channel, i, c.controller[static_cast<size_t>(i)]);
    }
  }
  if (c.bend != kUnset) Put(0xE0, channel, c.bend);
  if (c.pressure != kUnset) Put(0xD0, channel, c.pressure);
  for (int key = 0; key < 128; ++key) {
    if (c.keyPressure[static_cast<size_t>(key)] != kUnset) {
      Put(0xA0, channel, key, c.keyPressure[static_cast<size_t>(key)]);
    }
  }
  CloseRun(c);
  for (Midi_Message m : c.parameters) {
    m.channel = static_cast<uint8_t>(channel);
    out_.Push(m);
  }
  Clear(c);
}

void Midi_CatchUp::FlushAll() {
  for (int channel = 0; channel < 16; ++channel) Flush(channel);
}

void Midi_CatchUp::Finish() {
  FlushAll();
  active_ = false;
}
