#include "platform/midi_catch_up.h"

#include <algorithm>
#include <utility>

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

constexpr uint8_t kRoland = 0x41;
constexpr uint8_t kRolandDataSet = 0x12;
constexpr uint8_t kRolandGs = 0x42;
constexpr uint8_t kYamaha = 0x43;
constexpr uint8_t kYamahaXg = 0x4C;
constexpr int kNoPart = -1;

// The channel a GS part's block (the address's middle byte's low four bits) answers on: part
// 10 (block 0) is the rhythm part on channel 10, parts 1 to 9 channels 1 to 9, the rest their
// own.
int GsPartChannel(int block) {
  return block == 0 ? 9 : block <= 9 ? block - 1 : block;
}

// Whether `s` is a GS or XG data set, with its key (maker, device, model, address and length
// of its data) and the channel of the part it sets (kNoPart for none): a Roland data set of a
// one-byte model (F0 41 dd mm 12 aa aa aa data.. sum) whose checksum holds, or an XG
// parameter change (F0 43 1n 4C aa aa aa data..). A data set with a wrong checksum is
// ignored by the synthesizer, so it takes no value's place.
bool DataSetKey(Midi_Sysex s, uint64_t& key, int& channel) {
  size_t address = 0;
  channel = kNoPart;
  if (s.size() >= 9 && s[0] == kRoland && s[2] != 0 && s[3] == kRolandDataSet) {
    int sum = 0;
    for (size_t i = 4; i < s.size(); ++i) sum += s[i];
    if (sum % 128 != 0) return false;
    address = 4;
    const int block = s[5] & 0x0F;
    const int area = s[5] & 0xF0;
    if (s[2] == kRolandGs && s[4] == 0x40 && (area == 0x10 || area == 0x20 || area == 0x40)) {
      channel = GsPartChannel(block);
    }
  } else if (s.size() >= 7 && s[0] == kYamaha && (s[1] & 0xF0) == 0x10 && s[2] == kYamahaXg) {
    address = 3;
    if (s[3] == 0x08 && s[4] < 16) channel = s[4];
  } else {
    return false;
  }
  const size_t length = s.size() - address - 3 - (s[0] == kRoland ? 1 : 0);
  if (length > 0xFFFF) return false;
  key = uint64_t{s[0]} << 56 | uint64_t{s[1]} << 48 | uint64_t{s[2]} << 40 |
        uint64_t{s[address]} << 32 | uint64_t{s[address + 1]} << 24 |
        uint64_t{s[address + 2]} << 16 | length;
  return true;
}

}  // namespace

void Midi_CatchUp::Begin() {
  Cancel();
  active_ = true;
}

void Midi_CatchUp::Cancel() {
  active_ = false;
  taken_ = 0;
  for (Channel& c : channels_) Clear(c);
  system_.clear();
  out_.Clear();
}

void Midi_CatchUp::Clear(Channel& c) {
  c.any = false;
  c.controller.fill(kUnset);
  c.program = c.bankAtProgram = c.bankLsbAtProgram = kUnset;
  c.programOrder = 0;
  c.bend = c.pressure = kUnset;
  c.keyPressure.fill(kUnset);
  c.parameters.clear();
  c.runHasEntry = false;
  c.lsb = c.lastEntry = c.lsbAtLastEntry = kUnset;
  c.parts.clear();
}

void Midi_CatchUp::Put(uint8_t type, int channel, int first, int second) {
  Midi_Message m;
  m.type = type;
  m.channel = static_cast<uint8_t>(channel);
  m.first = static_cast<int16_t>(first);
  m.second = static_cast<int16_t>(second);
  out_.Push(m);
}

void Midi_CatchUp::Keep(DataSets& sets, uint64_t key, Midi_Sysex sysex) {
  DataSet& set = sets[key];
  set.order = taken_;
  set.bytes.assign(sysex.begin(), sysex.end());
}

void Midi_CatchUp::PutDataSets(DataSets& sets, int64_t order) {
  std::vector<std::pair<int64_t, const DataSet*>> due;
  for (const auto& [key, set] : sets) {
    if (set.order < order) due.emplace_back(set.order, &set);
  }
  std::sort(due.begin(), due.end());
  Midi_Message m;
  m.type = kMidiSysexType;
  for (const auto& [setOrder, set] : due) {
    m.weight = static_cast<uint8_t>(Midi_SysexWeight(set->bytes));
    out_.Push(m, set->bytes);
  }
  std::erase_if(sets, [&](const auto& entry) { return entry.second.order < order; });
}

void Midi_CatchUp::Take(const Midi_Message& m, Midi_Sysex sysex) {
  ++taken_;
  if (m.type == kMidiSysexType) {
    uint64_t key = 0;
    int part = kNoPart;
    if (Midi_IsReset(sysex)) {
      for (Channel& c : channels_) Clear(c);
      system_.clear();
    } else if (DataSetKey(sysex, key, part)) {
      if (part == kNoPart) {
        Keep(system_, key, sysex);
      } else {
        Channel& c = channels_[static_cast<size_t>(part)];
        Keep(c.parts, key, sysex);
        c.any = true;
      }
      return;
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
      c.programOrder = taken_;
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
    PutDataSets(c.parts, c.programOrder);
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
  PutDataSets(c.parts, INT64_MAX);
  Clear(c);
}

void Midi_CatchUp::FlushAll() {
  PutDataSets(system_, INT64_MAX);
  for (int channel = 0; channel < 16; ++channel) Flush(channel);
}

void Midi_CatchUp::Finish() {
  FlushAll();
  active_ = false;
}
