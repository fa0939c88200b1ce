// The MIDI module in the mix (midi_module.h): the synthesizer rendered under the mixer lock,
// and the song's player driven in step with it.
//
// FluidSynth's player ran on the synthesizer itself: at each of the synthesizer's blocks it
// handed over what fell due, and those events sounded from the next block. Its player now
// runs on a driver of its own (midi_pass.h), driven here one block right after each block of
// the synthesizer, so its events fall on the same blocks. What that player did to its own
// synthesizer is done to the synthesizer here: a reset between passes, and at the end of a
// song that plays once the release of the pedals and a reset once its notes have died away;
// these go through the pace like the song's messages (a reset weighed as one), so they come
// after what it carries, in their order.
// Each pass is a player of its own, read ahead on the worker, so that the block where a song
// comes round does not read the file again; a song too big to hold two passes (midi_memory.h)
// has its next one read once the pass playing has ended and is freed, and comes round when it
// is in.
//
// On the headless device (Snd_Mixer::repeatable) the mix waits for the worker wherever the
// song needs it, so that runs repeat exactly; on the SDL2 device it never waits: a song starts,
// or comes round, at the first block after the worker is done.
#include <algorithm>
#include <mutex>
#include <utility>

#include "platform/midi_module.h"
#include "platform/snd_mixer.h"

namespace midi_module {

namespace {

// At the end of a song that plays once, FluidSynth's player lets go of the sustain and
// sostenuto pedals where notes still sound, and resets its synthesizer this long after the
// last of them has ended.
constexpr int64_t kEndResetFrames = 2 * kSndOutputRate;
constexpr int kSustain = 64;
constexpr int kSostenuto = 66;
constexpr int kChannels = 16;
// A new master volume is reached over this many frames (1 ms, as the mixer ramps a sampled
// sound's gain), so that fades do not click.
constexpr int kGainRampFrames = 48;

// The messages of the song's first block, kept on the worker (where the pace let them
// through), go to the synthesizer.
void HandOnFirstBlock(SongPlay& s) {
  s.firstBlock.ForEach([&](const Midi_Message& c, Midi_Sysex sysex) { HandOn(s, c, sysex); });
  s.firstBlock.Clear();
}

// What FluidSynth's player did to its own synthesizer: a reset, which goes in its order after
// the messages the pace carries.
void ResetSynth(SongPlay& s) {
  Midi_Message reset;
  reset.type = kMidiSystemResetType;
  reset.weight = kMidiResetWeight;
  Deliver(s, reset);
}

// The pass playing has reached the end of its tracks: FluidSynth's player then either starts
// again (looping) or waits for the synthesizer's notes to end, still playing.
bool AtEnd(SongPlay& s) {
  fluid_player_t* player = s.pass->player();
  if (s.fluid.playerGetStatus(player) != FLUID_PLAYER_PLAYING) return false;
  // Past a tempo of 0 the tick counter overflows to about INT_MIN: past every end.
  const int tick = s.fluid.playerGetCurrentTick(player);
  return static_cast<uint32_t>(tick) >= static_cast<uint64_t>(std::max<int64_t>(s.totalTicks, 0));
}

// A looping song's next pass is read by the worker while the pass before it plays; that of a
// song that holds one pass once the pass playing has ended, which the worker frees first.
void AskNextPass(Module& m, SongPlay& s) {
  if (!s.looping || s.next || s.nextAsked || !s.pass) return;
  const bool onePass = s.song->passes < 2;
  if (onePass && !s.passEnded) return;
  s.nextAsked = true;
  {
    std::lock_guard lock(m.handoff.mutex);
    ++m.handoff.nextAsked;
  }
  std::shared_ptr<Midi_Pass> ended;
  if (onePass) ended = std::move(s.pass);
  MidiWorker_Post([ended = std::move(ended), generation = s.generation, fluid = s.fluid,
                   song = s.song, tempo = s.tempo]() mutable {
    ended.reset();
    ReadNextPass(generation, fluid, song, tempo);
  });
}

// The song comes round: FluidSynth's player resets its synthesizer between passes, then the
// next pass hands over what its first block holds, in the same block.
void BeginNextPass(Module& m, SongPlay& s) {
  AskNextPass(m, s);
  if (!s.next) TakeNextPass(m, s, Snd_Mixer::Get().repeatable);
  if (!s.next) return;  // read too late: the song comes round at a later block
  ResetSynth(s);
  FreeOnWorker(std::move(s.pass));
  s.pass = std::move(s.next);
  s.nextAsked = false;
  s.passEnded = false;
  ++s.passesRead;
  fluid_player_t* player = s.pass->player();
  s.fluid.playerSetCallback(player, &OnEvent, &s);
  s.fluid.playerSetTickCallback(player, &OnTick, &s);
  s.fluid.playerSetTempo(player, FLUID_PLAYER_TEMPO_INTERNAL, s.tempo);
  for (const Midi_PassItem& item : s.pass->kept()) {
    if (item.event) {
      OnEvent(&s, item.event);
    } else {
      OnTick(&s, item.tick);
    }
  }
  AskNextPass(m, s);
}

// The end of a song that plays once, block by block, as its player waited at it.
void EndSong(SongPlay& s) {
  if (s.endReset) return;
  if (s.fluid.activeVoiceCount(s.synth) > 0) {
    if (!s.pedalsReleased) {
      for (int channel = 0; channel < kChannels; ++channel) {
        for (int pedal : {kSustain, kSostenuto}) {
          Midi_Message off;
          off.type = 0xB0;
          off.channel = static_cast<uint8_t>(channel);
          off.first = static_cast<int16_t>(pedal);
          Deliver(s, off);
        }
      }
      s.pedalsReleased = true;
    }
  } else {
    if (s.resetAtFrames < 0) s.resetAtFrames = s.endFrames + kEndResetFrames;
    if (s.endFrames >= s.resetAtFrames) {
      ResetSynth(s);
      s.endReset = true;
    }
  }
  s.endFrames += kSynthBlock;
}

// The song's next block, after the synthesizer rendered one: the first block kept by the
// worker, or the player's next block; then what its end asks for.
void StepSong(Module& m, SongPlay& s) {
  if (!s.started) {
    HandOnFirstBlock(s);
    s.started = true;
    AskNextPass(m, s);
  } else if (s.pass) {
    s.pass->Block();
  }
  if (!s.passEnded && AtEnd(s)) s.passEnded = true;
  if (!s.passEnded || !s.playing) return;
  if (s.looping) {
    BeginNextPass(m, s);
  } else {
    EndSong(s);
  }
}

}  // namespace

void TakePrepared(Module& m, bool wait) {
  std::unique_ptr<SongPlay> s;
  bool finished = false;
  {
    std::unique_lock lock(m.handoff.mutex);
    if (wait) {
      m.handoff.ready.wait(lock, [&] { return m.handoff.done >= m.handoff.asked; });
    }
    s = std::move(m.handoff.prepared);
    finished = m.handoff.done >= m.handoff.asked;
  }
  if (!s) {
    // The worker finished the song asked for last and gave nothing: it plays nothing.
    if (finished) m.wanted = {};
    return;
  }
  if (s->generation != m.generation || !m.wanted.song) {
    FreeOnWorker(std::move(s));
    return;
  }
  // What the game asked while the worker had it.
  s->playing = m.wanted.playing;
  if (s->tempo != m.tempo && s->pass) {
    s->tempo = m.tempo;
    m.fluid.playerSetTempo(s->pass->player(), FLUID_PLAYER_TEMPO_INTERNAL, s->tempo);
    UpdateLoop(*s);
  }
  s->synth = m.synth.synth;
  m.song = std::move(s);
  m.wanted = {};
}

void TakeNextPass(Module& m, SongPlay& s, bool wait) {
  std::unique_ptr<Midi_Pass> next;
  {
    std::unique_lock lock(m.handoff.mutex);
    if (wait) {
      m.handoff.ready.wait(lock, [&] { return m.handoff.nextDone >= m.handoff.nextAsked; });
    }
    if (!m.handoff.next) return;
    next = std::move(m.handoff.next);
    if (m.handoff.nextFor != s.generation) next.reset();
  }
  if (!next) return;
  s.next = std::move(next);
}

void Render(float* mix, int frames) {
  Module& m = Midi();
  if (!m.synth.synth) return;
  const Midi_Fluid& f = m.fluid;
  const bool repeatable = Snd_Mixer::Get().repeatable;
  // A song asked for is waited for before the synthesizer is taken, since its preparation
  // loads instruments under `synthCalls`.
  if (repeatable) TakePrepared(m, true);
  std::unique_lock calls(m.synthCalls, std::defer_lock);
  if (repeatable) {
    calls.lock();
  } else {
    calls.try_lock();  // fails only while the worker loads a new song's instruments
  }
  const bool canCall = calls.owns_lock();
  if (canCall) {
    TakePrepared(m, false);
    if (m.notesOffPending) f.allNotesOff(m.synth.synth, -1);
    m.notesOffPending = false;
  }
  SongPlay* s = m.song.get();
  if (canCall && s && s->started) AskNextPass(m, *s);  // the song may loop from now
  frames = std::min(frames, kMaxBlock);
  float* buffer = m.scratch.data();
  int done = 0;
  while (done < frames) {
    // While the song's player runs (or is to start, or its next pass is awaited), the
    // synthesizer goes a block at a time, the player's block after each.
    const bool inStep = canCall && s && (s->pass || s->nextAsked) && (s->started || s->playing);
    const int n = inStep ? std::min(frames - done, kSynthBlock - m.phase) : frames - done;
    float* at = buffer + static_cast<ptrdiff_t>(done) * 2;
    if (s && s->started) {
      // Carried messages are handed on block by block, as the pace affords them. (Until the
      // song starts its pace is full: its first block took from a full burst.)
      s->pace.Advance(n, kSndOutputRate);
      if (canCall && s->playing && s->pace.Carried() > 0) {
        s->pace.Drain([&](const Midi_Message& c, Midi_Sysex sysex) { HandOn(*s, c, sysex); });
      }
    }
    f.writeFloat(m.synth.synth, n, at, 0, 2, at, 1, 2);
    const bool newBlock = m.phase == 0;
    m.phase = (m.phase + n) % kSynthBlock;
    done += n;
    if (s && s->pass && s->playing) s->sinceStart += n;
    if (inStep && newBlock) StepSong(m, *s);
  }
  // The master volume, reached over the first kGainRampFrames from where the last block ended.
  float gain = m.lastGain < 0.0f ? m.gain : m.lastGain;
  const int ramp = gain == m.gain ? 0 : std::min(frames, kGainRampFrames);
  const float step = ramp > 0 ? (m.gain - gain) / static_cast<float>(ramp) : 0.0f;
  for (int i = 0; i < frames; ++i) {
    if (i < ramp) gain += step;
    if (i == ramp) gain = m.gain;
    mix[i * 2] += buffer[i * 2] * gain;
    mix[i * 2 + 1] += buffer[i * 2 + 1] * gain;
  }
  m.lastGain = m.gain;
}

}  // namespace midi_module
