// The catch-up of a song started at a position (internal to the platform). A play from the
// song's start hands the synthesizer every message before the position: 23,000 for a minute
// of a song of 384 controller changes a second, all of which the pace (midi_pace.h) would
// hand on at 10,000 a second while the notes at the position waited behind them. The
// catch-up takes those messages, the notes aside, from the module's own walk of the file in
// time order (at one tick the earlier track's first, as the player hands them over; its seek
// hands them over a format-1 song's tracks one after the other), and hands on what they leave
// on each channel, so the notes at the position, which the module takes from the same walk
// after that, sound at once on channels that hold what a play from the song's start would
// hold there:
//
// - per channel, the last value of each controller, the program (after the bank select it was
//   chosen under), the pitch bend, the channel pressure and each key's pressure;
// - per channel, the parameter selections and data entries (controllers 6, 38, 96 to 101) in
//   their order, a run of data entries with nothing else between them cut to its first and
//   its last (the last sets what the others set; the first may be the only one a selection
//   reached) with the data entry LSB each found; and the mode messages (controllers 121 and
//   124 to 127, which set controllers back or change how notes sound) in their order after
//   what came before them;
// - GS and XG data sets (Roland data sets of one-byte models whose checksum holds, Yamaha XG
//   parameter changes): the last of each device, address and length, in the order of those
//   last ones; a part's (GS 40 1p, 40 2p and 40 4p, XG 08 pp of the first sixteen parts) with
//   its channel's state, before the program where it came before the last program change (a
//   GS rhythm part takes program 0, so their order is what they leave), else after the rest;
//   the others before every channel's state;
// - other system exclusive messages in their order, each after everything collected before
//   it; a system reset sets every channel and every address back, so what was collected
//   before it goes.
//
// A note goes on after its channel's state. What is handed on goes through the pace like any
// message, so however much comes before the position, the catch-up costs the mix what the
// state it leaves costs: a few dozen messages in a common song, which go on at once, and at
// most some 300 a channel (every controller, every key's pressure and a list of selections)
// and one for each address data sets wrote, which the pace spreads. Only a song of many
// thousand selections, mode messages or system exclusive messages that are neither resets
// nor data sets before the position has its notes wait behind them. Taking a message costs
// some 3 ns, and reading it from the file in time order some 9 more (12 ms for a million,
// bench/sound_bench.cpp); a data set some 35 with its reading (1.3 ms for 40,000,
// bench/midi_catch_up_bench.cpp). It runs on the MIDI worker, where FluidSynth reads the song
// too.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "platform/midi_message.h"
#include "platform/midi_smf.h"

class Midi_CatchUp {
 public:
  // A catch-up begins.
  void Begin();
  bool Active() const { return active_; }
  // Takes one message of the catch-up (before Finish).
  void Take(const Midi_Message& message, Midi_Sysex sysex);
  // Takes every message of the standard MIDI file `song` before `tick` as the player would
  // hand it over, the notes aside, in time order (at one tick the earlier track's first),
  // handing what is ready on to `out(message, sysex)` as it goes.
  template <typename Out>
  void TakeSong(std::span<const uint8_t> song, int64_t tick, Out&& out) {
    const Midi_SmfLayout layout = Midi_ReadLayout(song);
    Midi_SongWalk walk(layout.tracks);
    TakeWalk(walk, tick, out);
  }
  // The same from `walk`, whose events before `tick` are taken: returns the first event at or
  // after `tick` (null when there is none), the walk's next event.
  template <typename Out>
  const Midi_SmfEvent* TakeWalk(Midi_SongWalk& walk, int64_t tick, Out&& out) {
    Midi_Message message;
    Midi_Sysex sysex;
    const Midi_SmfEvent* event = walk.Next();
    for (; event && event->tick < tick; event = walk.Next()) {
      if (!Midi_PlayerMessage(*event, message, sysex)) continue;
      if (message.type == 0x90 || message.type == 0x80) continue;
      Take(message, sysex);
      if (Ready()) Deliver(out);
    }
    return event;
  }
  // Everything before the position is taken: what is collected goes on.
  void Finish();
  // The song is gone: nothing collected goes on.
  void Cancel();
  // Hands what is ready to go on to `out(message, sysex)`, in its order.
  template <typename Out>
  void Deliver(Out&& out) {
    out_.ForEach(out);
    out_.Clear();
  }
  bool Ready() const { return !out_.Empty(); }

 private:
  static constexpr int16_t kUnset = -1;
  // Parameter messages kept per channel before its state goes on without them.
  static constexpr size_t kMaxParameterMessages = 64;

  // A GS or XG data set kept: the last of its device, address and length, and where it came
  // among the messages taken.
  struct DataSet {
    int64_t order = 0;
    std::vector<uint8_t> bytes;
  };
  using DataSets = std::unordered_map<uint64_t, DataSet>;

  struct Channel {
    bool any = false;
    std::array<int16_t, 128> controller;
    int16_t program = kUnset;
    int16_t bankAtProgram = kUnset;  // controllers 0 and 32 when the program was chosen
    int16_t bankLsbAtProgram = kUnset;
    int64_t programOrder = 0;  // where the program was chosen among the messages taken
    int16_t bend = kUnset;
    int16_t pressure = kUnset;
    std::array<int16_t, 128> keyPressure;
    // Selections and data entries in order; within the run of data entries at their end,
    // the first entry is kept there and the later ones in the three values below.
    std::vector<Midi_Message> parameters;
    bool runHasEntry = false;
    int16_t lsb = kUnset;        // the last data entry LSB after the run's first entry
    int16_t lastEntry = kUnset;  // the last data entry after the run's first entry
    int16_t lsbAtLastEntry = kUnset;
    DataSets parts;  // the data sets of the channel's part
  };
  void Clear(Channel& c);
  void TakeParameter(Channel& c, const Midi_Message& m);
  void CloseRun(Channel& c);
  void Flush(int channel);
  void FlushAll();
  void Put(uint8_t type, int channel, int first, int second = 0);
  void Keep(DataSets& sets, uint64_t key, Midi_Sysex sysex);
  // Hands on the data sets of `sets` that came before `order`, in their order, and forgets them.
  void PutDataSets(DataSets& sets, int64_t order);

  bool active_ = false;
  int64_t taken_ = 0;  // messages taken
  std::array<Channel, 16> channels_;
  DataSets system_;  // data sets of no part
  Midi_MessageList out_;
};
