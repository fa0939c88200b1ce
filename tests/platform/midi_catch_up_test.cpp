// The catch-up before a start position, message by message and without a synthesizer: what
// it hands on for a channel's controllers, program and bank, bend and pressures, its
// selections and data entries, system exclusive messages and the notes at the position, and
// that a million controller changes leave one message a channel and controller.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/midi_catch_up.h"
#include "support/midi_songs.h"
#include "writers/midi_file_writer.h"

namespace midi_catch_up_test {

Midi_Message Channel(uint8_t type, int channel, int first, int second = 0) {
  Midi_Message m;
  m.type = type;
  m.channel = static_cast<uint8_t>(channel);
  m.first = static_cast<int16_t>(first);
  m.second = static_cast<int16_t>(second);
  return m;
}
Midi_Message Cc(int channel, int controller, int value) {
  return Channel(0xB0, channel, controller, value);
}

// What the catch-up hands on, as text: "B0 0 7 100" (type, channel, data) or "F0 7E 7F 09 01".
class CatchUp {
 public:
  CatchUp() { catchUp_.Begin(); }
  void Take(const Midi_Message& m, std::vector<uint8_t> sysex = {}) {
    catchUp_.Take(m, sysex);
    Deliver();
  }
  void Sysex(std::vector<uint8_t> bytes) {
    Midi_Message m;
    m.type = kMidiSysexType;
    m.weight = static_cast<uint8_t>(Midi_SysexWeight(bytes));
    Take(m, bytes);
  }
  void TakeSong(const std::vector<uint8_t>& song, int64_t tick) {
    catchUp_.TakeSong(song, tick, [&](const Midi_Message& m, Midi_Sysex sysex) { Put(m, sysex); });
  }
  std::vector<std::string> Finish() {
    catchUp_.Finish();
    Deliver();
    EXPECT_FALSE(catchUp_.Active());
    return out;
  }
  std::vector<std::string> out;

 private:
  void Deliver() {
    catchUp_.Deliver([&](const Midi_Message& m, Midi_Sysex sysex) { Put(m, sysex); });
  }
  void Put(const Midi_Message& m, Midi_Sysex sysex) {
    char text[32];
    if (m.type == kMidiSysexType) {
      std::string s = "F0";
      for (uint8_t b : sysex) {
        std::snprintf(text, sizeof text, " %02X", b);
        s += text;
      }
      out.push_back(s);
    } else {
      std::snprintf(text, sizeof text, "%02X %d %d %d", m.type, m.channel, m.first, m.second);
      out.push_back(text);
    }
  }
  Midi_CatchUp catchUp_;
};

using Out = std::vector<std::string>;

// Each controller's last value, the program after the bank select it was chosen under (and
// the bank select as it stands after it), the bend, the channel and key pressures: one
// message each, whatever came before.
TEST(MidiCatchUpTest, AChannelGetsTheLastValueOfEachOfItsSettings) {
  CatchUp c;
  c.Take(Cc(2, 0, 1));  // bank 1 for the program
  c.Take(Cc(2, 32, 3));
  c.Take(Channel(0xC0, 2, 40));
  c.Take(Cc(2, 0, 0));  // a bank select no program follows
  for (int v = 0; v < 100; ++v) c.Take(Cc(2, 11, v));
  c.Take(Cc(2, 7, 90));
  c.Take(Channel(0xE0, 2, 9000));
  c.Take(Channel(0xE0, 2, 8000));
  c.Take(Channel(0xD0, 2, 30));
  c.Take(Channel(0xA0, 2, 60, 20));
  c.Take(Channel(0xA0, 2, 60, 25));
  c.Take(Cc(5, 10, 64));
  EXPECT_TRUE(c.out.empty());
  EXPECT_EQ(c.Finish(),
            (Out{"B0 2 0 1", "B0 2 32 3", "C0 2 40 0", "B0 2 0 0", "B0 2 7 90", "B0 2 11 99",
                 "B0 2 32 3", "E0 2 8000 0", "D0 2 30 0", "A0 2 60 25", "B0 5 10 64"}));
}

// Selections and data entries keep their order; a run of entries keeps its first and its
// last with the LSB each found, and the LSB it leaves. FluidSynth starts an NRPN's selection
// over after each entry, so the first of a run may set another parameter than the rest.
TEST(MidiCatchUpTest, SelectionsAndDataEntriesKeepTheirOrderAndARunKeepsItsEnds) {
  CatchUp c;
  c.Take(Cc(0, 101, 0));
  c.Take(Cc(0, 100, 0));
  c.Take(Cc(0, 6, 2));
  for (int v = 3; v < 1000; ++v) c.Take(Cc(0, 6, v % 24));
  c.Take(Cc(0, 38, 50));
  c.Take(Cc(0, 6, 12));
  c.Take(Cc(0, 38, 51));
  c.Take(Cc(0, 100, 1));
  c.Take(Cc(0, 38, 5));
  c.Take(Cc(0, 6, 70));
  c.Take(Cc(0, 6, 71));
  c.Take(Cc(0, 101, 127));
  c.Take(Cc(1, 38, 9));
  EXPECT_EQ(c.Finish(), (Out{"B0 0 101 0", "B0 0 100 0", "B0 0 6 2", "B0 0 38 50", "B0 0 6 12",
                             "B0 0 38 51", "B0 0 100 1", "B0 0 38 5", "B0 0 6 70", "B0 0 6 71",
                             "B0 0 101 127", "B0 1 38 9"}));
}

// A system exclusive message goes on after every channel's state before it; a reset sets
// every channel back, so what came before it goes, and a reset right after it is handed on
// too (the pace drops it). A note (only those at the position come) goes on after its
// channel's state, and a mode message after what came before it.
TEST(MidiCatchUpTest, SysexNotesAndModeMessagesGoOnAfterWhatCameBeforeThem) {
  CatchUp c;
  c.Take(Cc(0, 7, 10));
  c.Take(Channel(0xC0, 1, 5));
  c.Sysex({0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41});  // a GS reset
  EXPECT_EQ(c.out, (Out{"F0 41 10 42 12 40 00 7F 00 41"}));
  c.Take(Cc(0, 7, 20));
  c.Take(Cc(3, 91, 40));
  c.Sysex({0x43, 0x10, 0x27, 0x30, 0x00});  // no reset
  c.Take(Cc(0, 7, 30));
  c.Take(Cc(0, 121, 0));
  c.Take(Cc(0, 11, 90));
  c.Take(Cc(4, 64, 127));
  c.Take(Channel(0x90, 4, 60, 100));
  c.Take(Cc(4, 10, 0));  // a later track's setting at the position
  EXPECT_EQ(c.Finish(), (Out{"F0 41 10 42 12 40 00 7F 00 41", "B0 0 7 20", "B0 3 91 40",
                             "F0 43 10 27 30 00", "B0 0 7 30", "B0 0 121 0", "B0 4 64 127",
                             "90 4 60 100", "B0 0 11 90", "B0 4 10 0"}));
}

// A GS data set to `device` of `data` at `address`, as a system exclusive message holds it.
std::vector<uint8_t> Gs(uint32_t address, const std::vector<uint8_t>& data, uint8_t device = 0x10) {
  const std::vector<uint8_t> event = MidiGsDataSetBytes(address, data, device);
  return {event.begin() + 2, event.end() - 1};  // after F0 and its length, before F7
}

// GS and XG data sets leave the last of each device, address and length, in the order of
// those last ones, before every channel's state; a part's (GS rhythm part, XG part mode) goes
// with its channel, before its program where it came before the program; a data set whose
// checksum fails stays in its place like any other system exclusive message, and a reset
// clears what came before it.
TEST(MidiCatchUpTest, DataSetsLeaveTheLastValueOfEachAddress) {
  CatchUp c;
  c.Sysex(Gs(0x400130, {2}));  // a reverb macro, cleared by the reset
  c.Sysex({0x7E, 0x7F, 0x09, 0x01});
  for (int v = 0; v < 1000; ++v) {
    c.Sysex(Gs(0x400133, {static_cast<uint8_t>(v % 128)}));  // the reverb level
    c.Sysex(Gs(0x400133, {static_cast<uint8_t>(v % 100)}, 0x7F));
    c.Sysex({0x43, 0x10, 0x4C, 0x02, 0x01, 0x0C, static_cast<uint8_t>(v % 64)});  // XG
    c.Sysex(Gs(0x401315, {static_cast<uint8_t>(v % 2)}));  // part 3 (channel 2) a rhythm part
    c.Take(Channel(0xC0, 2, v % 50));
    c.Take(Channel(0xC0, 3, v % 40));
    c.Sysex(Gs(0x401415, {static_cast<uint8_t>(v % 3)}));  // part 4 (channel 3)
  }
  c.Sysex(Gs(0x400133, {1, 2}));                        // two addresses
  c.Sysex({0x43, 0x10, 0x4C, 0x08, 0x05, 0x07, 0x01});  // XG part 5 (channel 5) a drum part
  c.Take(Channel(0xC0, 5, 8));
  EXPECT_EQ(c.out, (Out{"F0 7E 7F 09 01"}));
  std::vector<uint8_t> wrong = Gs(0x400134, {9});
  wrong.back() ^= 1;
  c.Sysex(wrong);
  c.Sysex(Gs(0x400133, {5}));
  EXPECT_EQ(c.Finish(),
            (Out{"F0 7E 7F 09 01", "F0 41 10 42 12 40 01 33 67 25", "F0 41 7F 42 12 40 01 33 63 29",
                 "F0 43 10 4C 02 01 0C 27", "F0 41 10 42 12 40 01 33 01 02 09",
                 "F0 41 10 42 12 40 13 15 01 17", "C0 2 49 0", "C0 3 39 0",
                 "F0 41 10 42 12 40 14 15 00 17", "F0 43 10 4C 08 05 07 01", "C0 5 8 0",
                 "F0 41 10 42 12 40 01 34 09 03", "F0 41 10 42 12 40 01 33 05 07"}));
}

// From a file: every message before the position but the notes, in time order, those of one
// tick in the order of their tracks, as the player hands them over (a running status read, a
// bend's two bytes one value, a system exclusive message without its closing byte): a reset
// in the second track at tick 0 comes before the first track's settings at tick 10, and the
// second track's volume at tick 10 after the first's.
TEST(MidiCatchUpTest, ASongsMessagesBeforeThePositionAreTakenInTimeOrder) {
  const std::vector<uint8_t> song = MidiTestSongOfTracks(96, R"([
      [(10, b'\xc0\x28'), (10, b'\xb0\x0b\x10'), (10, b'\x07\x50'), (20, b'\x90\x3c\x40'),
       (30, b'\xe0\x68\x47'), (40, b'\xb0\x07\x11'), (40, b'\x90\x3e\x40')],
      [(0, b'\xf0\x05\x7e\x7f\x09\x01\xf7'), (10, b'\xb0\x07\x60')],
      [(5, b'\xb1\x07\x22')]])");
  ASSERT_FALSE(song.empty());
  CatchUp c;
  c.TakeSong(song, 40);
  EXPECT_EQ(c.Finish(), (Out{"F0 7E 7F 09 01", "C0 0 40 0", "B0 0 7 96", "B0 0 11 16",
                             "E0 0 9192 0", "B0 1 7 34"}));
}

// However much comes before the position, what goes on is one message a channel and
// controller; a channel whose selections never end hands them on in parts as they come.
TEST(MidiCatchUpTest, AMillionControllerChangesLeaveOneMessageAChannelAndController) {
  CatchUp c;
  for (int i = 0; i < 1000000; ++i) c.Take(Cc(i % 16, 7 + (i / 16) % 31, i % 128));  // 7..37
  EXPECT_TRUE(c.out.empty());
  EXPECT_EQ(c.Finish().size(), 16u * 31u);
  CatchUp selections;
  for (int i = 0; i < 10000; ++i) {
    selections.Take(Cc(0, 100, i % 2));
    selections.Take(Cc(0, 6, i % 100));
  }
  EXPECT_LT(selections.out.size(), 20000u);
  EXPECT_EQ(selections.Finish().size(), 20000u);
}

}  // namespace midi_catch_up_test
