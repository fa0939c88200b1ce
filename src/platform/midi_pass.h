// One pass of a song through FluidSynth's player (internal to the platform). The player
// moves with the synthesizer it is created on, and reads (parses) the whole file in its first
// block: so it gets a synthesizer of its own that has no font and sounds nothing (the
// driver: a block of it costs well under a microsecond), whose first block is rendered where
// the module chooses, off the mix. Every event the player hands over goes to the callbacks
// given; FluidSynth's player also acts on its synthesizer directly (see midi_mix.cpp: the mix
// does that to the real synthesizer), never on any other.
//
// A pass is freed by its destructor, with the player's events (a big song holds a million),
// so the module frees passes on its worker.
#pragma once

#include <cstdint>
#include <deque>
#include <span>

#include "platform/midi_fluid.h"

// What the player handed over in a pass's first block, kept for the callbacks of the song
// when the pass begins: an event (valid while the pass lives), or a tick (event null).
struct Midi_PassItem {
  fluid_midi_event_t* event = nullptr;
  int tick = 0;
};

class Midi_Pass {
 public:
  explicit Midi_Pass(const Midi_Fluid& fluid) : fluid_(fluid) {}
  ~Midi_Pass();
  Midi_Pass(const Midi_Pass&) = delete;
  Midi_Pass& operator=(const Midi_Pass&) = delete;

  // Creates the driver and the player on the song's `bytes` at the tempo factor `tempo`,
  // with `onEvent` and `onTick` called with `data`. False when FluidSynth could not create
  // them.
  bool Open(std::span<const uint8_t> bytes, float tempo, handle_midi_event_func_t onEvent,
            handle_midi_tick_func_t onTick, void* data);
  // Starts the player and renders its first block, where it reads the file.
  void Play();
  // In place of Play: starts the player at `tick` (above 0) instead of the song's start. Its
  // first block reads the file and goes to `tick` handing over nothing (a seek hands over
  // every message before its tick but the notes, then what lies at it, notes included, a
  // format-1 song's tracks one after the other: the module takes both from the file itself,
  // in time order); the next block (Block) hands over what follows, and the song plays on
  // from there, timed from that first block as a play from the song's start is timed from its
  // own. False where the player does not play after that first block (a song it refuses).
  bool PlayFrom(int tick);
  // A whole pass from its start, its first block kept (KeepEvent and KeepTick with this pass
  // as their data) for later.
  bool StartKept(std::span<const uint8_t> bytes, float tempo);
  // The driver's next block: the player hands over what falls due in it.
  void Block();
  fluid_player_t* player() const { return player_; }
  const std::deque<Midi_PassItem>& kept() const { return kept_; }

 private:
  static int KeepEvent(void* data, fluid_midi_event_t* event);
  static int KeepTick(void* data, int tick);
  static int DropEvent(void* data, fluid_midi_event_t* event);
  static int DropTick(void* data, int tick);

  Midi_Fluid fluid_;
  fluid_settings_t* settings_ = nullptr;
  fluid_synth_t* driver_ = nullptr;
  fluid_player_t* player_ = nullptr;
  handle_midi_event_func_t onEvent_ = nullptr;
  handle_midi_tick_func_t onTick_ = nullptr;
  void* data_ = nullptr;
  // A first block may hold millions of events (those at tick 0): grown without a copy.
  std::deque<Midi_PassItem> kept_;
};
