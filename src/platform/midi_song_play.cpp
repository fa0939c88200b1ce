// A song as it plays (SongPlay, midi_module.h): the player's callbacks, the way each message
// goes on to the synthesizer (a start position's catch-up, the pace), and whether the song
// loops. The callbacks run on the worker for a song's first block, before the mix has the
// song (what goes on is kept in SongPlay::firstBlock), and in the mix under the mixer lock
// from then on.
#include <algorithm>
#include <cstdint>

#include "platform/midi_catch_up.h"
#include "platform/midi_module.h"

namespace midi_module {

namespace {

// A looping song comes round again in the block after its end and hands all its events to
// the synthesizer once more: one that lasts less than this many blocks would do so so often
// that its events took the machine, so it plays once instead.
constexpr int kMinLoopBlocks = 16;
// FluidSynth's player takes a tempo change only from its next block, so after a very fast
// tempo it may reach the end of a song far sooner than the tempo map says: a song that comes
// round again sooner than this after its last start stops looping.
constexpr int kMinRestartBlocks = kMinLoopBlocks / 2;
// The most events a looping song may hand to the synthesizer in a second of sound, pass after
// pass, is the pace of midi_pace.h, each weighed by its cost (midi_message.h); a denser song
// plays once. A MIDI cable carries some 1,500 messages a second, so a song made for one stays
// far below. An event costs the synthesizer a few microseconds (some 6 where every voice is
// taken), so this bound keeps a looping song to a few per cent of a core, where one of 100,000
// events in 25 ms took the game down to 18 frames a second.
constexpr double kMaxLoopEventsPerSecond = kMidiMessagesPerSecond;
// Meta events (tempo, text) cost the synthesizer nothing (it takes none of them), but the
// player's hand-over of them is counted as one message each.
constexpr int kMetaWeight = 1;
// FluidSynth's event type of a text meta event.
constexpr int kTextEventType = 0x01;

// The song stops looping because it hands over more than the loop allows: said once a play.
void TellDense(SongPlay& m) {
  if (m.dense) return;
  m.dense = true;
  m.denseUntold = true;
}

// A message of the song on its way to the synthesizer: notes move by the key shift, except
// on the percussion channel, whose keys are instruments. Channel and system exclusive
// messages go on at the pace's rate, in their order.
int TakeMessage(SongPlay& m, Midi_Message message, Midi_Sysex sysex) {
  if (m.key != 0 && message.channel != 9 && (message.type == 0x90 || message.type == 0x80)) {
    const int key = message.first + m.key;
    if (key < 0 || key > 127) return FLUID_OK;
    message.first = static_cast<int16_t>(key);
  }
  m.cost += message.weight;
  return Deliver(m, message, sysex);
}

// What the player hands over for an event of the file at a start position: a channel or
// system exclusive message, or one of the meta events it keeps (text, lyric, a tempo), which
// only count.
void TakeFileEvent(SongPlay& m, const Midi_SmfEvent& event) {
  Midi_Message message;
  Midi_Sysex sysex;
  if (Midi_PlayerMessage(event, message, sysex)) {
    ++m.events;
    TakeMessage(m, message, sysex);
  } else if (Midi_PlayerKeepsMeta(event)) {
    ++m.events;
    m.cost += kMetaWeight;
  }
}

// From a start position, our own walk of the file: what the messages before it leave on each
// channel (midi_catch_up.h), then what lies at it, in the order the player hands it over.
void StartAtPosition(SongPlay& m) {
  const Midi_SmfLayout layout = Midi_ReadLayout(m.song->bytes);
  Midi_SongWalk walk(layout.tracks);
  Midi_CatchUp catchUp;
  catchUp.Begin();
  const auto deliver = [&](const Midi_Message& c, Midi_Sysex sysex) { Deliver(m, c, sysex); };
  const Midi_SmfEvent* event = catchUp.TakeWalk(walk, m.startTick, deliver);
  catchUp.Finish();
  catchUp.Deliver(deliver);
  for (; event && event->tick == m.startTick; event = walk.Next()) TakeFileEvent(m, *event);
}

// The bytes of a system exclusive message of the player. FluidSynth 2.3 has no getter for
// them, but keeps them where it keeps a text event's (fluid_midi_event_set_sysex and
// fluid_midi_event_set_text fill the same two fields), and its text getter reads those once
// the event says it is text: the player's event is shown as text for that call and set back.
// False where the library keeps them elsewhere.
bool SysexOf(const SongPlay& m, fluid_midi_event_t* event, Midi_Sysex& sysex) {
  const Midi_Fluid& f = m.fluid;
  void* data = nullptr;
  int size = 0;
  f.eventSetType(event, kTextEventType);
  const int got = f.eventGetText(event, &data, &size);
  f.eventSetType(event, kMidiSysexType);
  // The song's own bytes hold every message the player read from it.
  if (got != FLUID_OK || data == nullptr || size < 0 ||
      static_cast<size_t>(size) > m.song->bytes.size()) {
    return false;
  }
  sysex = Midi_Sysex(static_cast<const uint8_t*>(data), static_cast<size_t>(size));
  return true;
}

}  // namespace

// From a start position, the player's first block goes there handing over nothing, and the
// module takes what comes before it and what lies at it from the file.
void PlayFirstBlock(SongPlay& m) {
  if (m.startTick <= 0) {
    m.pass->Play();
    return;
  }
  if (m.pass->PlayFrom(static_cast<int>(m.startTick))) StartAtPosition(m);
}

// The song loops while it lasts kMinLoopBlocks at the tempo in force and hands over no more
// than kMaxLoopEventsPerSecond a second of it, by weight; else it plays to its end once. The
// mix starts each pass itself (midi_mix.cpp), since FluidSynth's player reads its file again
// at each of its own loops. Under the mixer lock, or on the worker before the mix has the song.
void UpdateLoop(SongPlay& m) {
  if (!m.settled) return;
  const double seconds = static_cast<double>(m.songMs) / 1000.0 / m.tempo;
  const bool lasts = seconds * kSndOutputRate >= kMinLoopBlocks * kSynthBlock;
  const bool dense = static_cast<double>(m.song->info.cost) > seconds * kMaxLoopEventsPerSecond;
  if (lasts && dense) TellDense(m);
  m.looping = lasts && !dense;
}

// Its length in time comes from our reader's tempo map. FluidSynth's player would start a
// song it refuses, or finds of no length, again and again without end inside one block, so a
// song loops only when the player still plays after the first block (a refused song has ended
// by then) and counts ticks in it (one walk of the song; where its count is the lower, it
// holds). A song longer than the player's tick counter reaches plays once.
void SettleSong(SongPlay& m) {
  m.settled = true;
  m.songMs = 0;
  const int64_t ticks = m.song->info.lengthTicks;
  if (m.fluid.playerGetStatus(m.pass->player()) == FLUID_PLAYER_PLAYING) {
    m.totalTicks = m.fluid.playerGetTotalTicks(m.pass->player());
    if (ticks > 0 && ticks <= INT32_MAX && m.totalTicks > 0) {
      m.songMs = Midi_TicksToMs(m.song->info, std::min(ticks, m.totalTicks));
    }
  }
  UpdateLoop(m);
}

void TakeDense(Module& m, SongPlay& s) {
  if (!s.denseUntold) return;
  s.denseUntold = false;
  m.denseSongs.push_back(s.song->name);
}

// The player hands over its tick at each of its blocks where it moved, after the events up
// to it, and tick 0 when a pass starts (after the events at tick 0; each pass is a player of
// its own, see midi_mix.cpp). Past a tempo of 0 its tick counter overflows to about INT_MIN,
// so any tick before a 0 means a new start.
//
// A pass may take less time than the tempo map says (see kMinRestartBlocks), so each whole
// pass is judged again as it ends: one that came round too soon, or handed over more events
// (by weight) than its time allows, ends the looping.
int OnTick(void* data, int tick) {
  auto* m = static_cast<SongPlay*>(data);
  if (tick == 0 && m->lastTick != 0) {
    ++m->restarts;
    const int64_t handed = m->cost - m->costAtStart;
    const double seconds = static_cast<double>(m->sinceStart) / kSndOutputRate;
    const bool dense = static_cast<double>(handed) > seconds * kMaxLoopEventsPerSecond;
    if (m->fromStart && (m->sinceStart < kMinRestartBlocks * kSynthBlock || dense)) {
      if (dense) TellDense(*m);
      m->songMs = 0;
      UpdateLoop(*m);
    }
    m->sinceStart = 0;
  }
  if (tick == 0) {
    m->fromStart = true;
    m->costAtStart = m->cost;
  }
  m->lastTick = tick;
  return FLUID_OK;
}

int HandOn(SongPlay& m, const Midi_Message& c, Midi_Sysex sysex) {
  if (!m.synth) {
    m.firstBlock.Push(c, sysex);
    return FLUID_OK;
  }
  const Midi_Fluid& f = m.fluid;
  if (c.type == kMidiSystemResetType) return f.systemReset(m.synth);
  ++m.handedOn;
  if (c.type == kMidiSysexType) {
    return f.sysex(m.synth, reinterpret_cast<const char*>(sysex.data()),
                   static_cast<int>(sysex.size()), nullptr, nullptr, nullptr, 0);
  }
  if (c.type == 0x90) return f.noteOn(m.synth, c.channel, c.first, c.second);
  if (c.type == 0x80) return f.noteOff(m.synth, c.channel, c.first);
  if (!m.carriedEvent && !(m.carriedEvent = f.newEvent())) return FLUID_FAILED;
  f.eventSetType(m.carriedEvent, c.type);
  f.eventSetChannel(m.carriedEvent, c.channel);
  f.eventSetKey(m.carriedEvent, c.first);  // the first data value of every kind
  f.eventSetVelocity(m.carriedEvent, c.second);
  return f.handleMidiEvent(m.synth, m.carriedEvent);
}

// At the pace's rate, carried with its bytes where a block does not afford it.
int Deliver(SongPlay& m, const Midi_Message& message, Midi_Sysex sysex) {
  if (m.pace.Repeats(message, sysex)) return FLUID_OK;
  if (!m.pace.Take(message)) {
    m.pace.Carry(message, sysex);
    return FLUID_OK;
  }
  m.pace.Handed(message, sysex);
  return HandOn(m, message, sysex);
}

// The player hands every event of the song here. The meta events only count.
int OnEvent(void* data, fluid_midi_event_t* event) {
  auto* m = static_cast<SongPlay*>(data);
  const Midi_Fluid& f = m->fluid;
  ++m->events;
  const int type = f.eventGetType(event);
  Midi_Message message;
  message.type = static_cast<uint8_t>(type);
  Midi_Sysex sysex;
  if (type == kMidiSysexType) {
    if (!SysexOf(*m, event, sysex)) {
      // Handed on as it is where the synthesizer is there; in a first block read off the mix
      // it cannot be kept (it lives in the player) and goes.
      m->cost += kMidiResetWeight;
      return m->synth ? f.handleMidiEvent(m->synth, event) : FLUID_OK;
    }
    message.weight = static_cast<uint8_t>(Midi_SysexWeight(sysex));
  } else if (type < 0x80 || type > kMidiSysexType) {
    m->cost += kMetaWeight;
    return FLUID_OK;
  } else {
    message.channel = static_cast<uint8_t>(f.eventGetChannel(event));
    message.first = static_cast<int16_t>(f.eventGetKey(event));
    message.second = static_cast<int16_t>(f.eventGetVelocity(event));
  }
  return TakeMessage(*m, message, sysex);
}

}  // namespace midi_module
