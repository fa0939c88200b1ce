// Sound: one 1024-frame block of the mixer at 48 kHz with 8 and 32 resampled voices (goal:
// 32 voices under 1 ms, 5 % of the block's 21 ms), and the first block of 32 effects just
// started at new speeds; what a fresh effect's new speed and play cost the game thread (goal:
// at most 0.3 ms, for a 1 s and a 10 s effect alike); decoding a 1 s Ogg effect, beside oggdec
// decoding the same file (goal: at most 1.2 times its time); opening a three-minute Ogg song
// for streaming (goal: under 5 ms), also with 16 MiB of junk after it; a block of dense General
// MIDI through FluidSynth, what each kind of MIDI message costs the synthesizer, the longest
// blocks of hostile MIDI songs (goal: under 10 ms), and the catch-up of a million controller
// changes before a start position (taken alone, and from the file). Fixtures are made by sox and
// oggenc, songs by our writer.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "data/game_basic_data.h"
#include "game_globals.h"
#include "harness/running_game.h"
#include "midi_catch_up_timing.h"
#include "mix_timing.h"
#include "platform/file.h"
#include "platform/headless.h"
#include "platform/midi.h"
#include "platform/midi_catch_up.h"
#include "platform/midi_smf.h"
#include "platform/snd.h"
#include "platform/sys.h"
#include "sound/game_sound_manager.h"
#include "writers/database_writer.h"
#include "writers/midi_file_writer.h"

namespace sound_bench {

namespace {

// The fixtures' folder, made at the first use and removed when the program ends.
std::string Folder() {
  static const Harness_TempFolder folder("sound_bench");
  return folder.path() + "/";
}

// A file made once by a shell command ({} stands for its path); empty when the tool failed.
std::vector<uint8_t> Fixture(const std::string& name, const std::string& command) {
  const std::string path = Folder() + name;
  if (!std::filesystem::exists(path)) {
    std::string c = command;
    for (size_t at; (at = c.find("{}")) != std::string::npos;) c.replace(at, 2, path);
    if (std::system((c + " >/dev/null 2>&1").c_str()) != 0) return {};
  }
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const std::vector<uint8_t>& EffectOgg() {
  static const std::vector<uint8_t> bytes = Fixture(
      "effect.ogg", "sox -n -r 44100 -c 2 -b 16 {}.wav synth 1 sine 880 && oggenc -Q {}.wav -o {}");
  return bytes;
}

void StartDevice() {
  Headless_Start({});
  Snd_SetVolumeCurve(0);
}

// Args: the voices, and the channels of their sound (stereo, and mono as most effects are).
void BM_MixBlock(benchmark::State& state) {
  StartDevice();
  const std::string channels = std::to_string(state.range(1));
  const std::vector<uint8_t> tone = Fixture(
      "tone" + channels + ".wav", "sox -n -r 44100 -c " + channels + " -b 16 {} synth 2 sine 440");
  if (tone.empty()) {
    state.SkipWithError("sox failed");
    return;
  }
  Snd_SetLoadMode(0);
  const int32_t source = Snd_LoadFromMem(tone);
  std::vector<int32_t> voices;
  for (int64_t i = 0; i < state.range(0); ++i) {
    const int32_t h = Snd_Duplicate(source);
    Snd_SetFrequency(44100 + 317 * i, h);  // every voice at a speed of its own
    Snd_SetVolume(200, h);
    Snd_Play(h, 3, 1);
    voices.push_back(h);
  }
  Headless_MixAudio(48000 * 2 + 1024);  // once through the sound: every speed heard whole
  for (auto _ : state) Headless_MixAudio(1024);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 1024);
  state.counters["goal_us"] = 1000;
  Snd_DeleteAll();
}
BENCHMARK(BM_MixBlock)
    ->Args({8, 2})
    ->Args({32, 2})
    ->Args({8, 1})
    ->Args({32, 1})
    ->Unit(benchmark::kMicrosecond);

// The first block of BM_MixBlock/32/2 when its 32 effects (2 s, 44,100 Hz, stereo, each
// freshly loaded) have just started at speeds they have not played at.
void BM_MixBlockOfFreshEffects(benchmark::State& state) {
  StartDevice();
  const std::vector<uint8_t> tone =
      Fixture("tone2.wav", "sox -n -r 44100 -c 2 -b 16 {} synth 2 sine 440");
  if (tone.empty()) {
    state.SkipWithError("sox failed");
    return;
  }
  Snd_SetLoadMode(0);
  for (auto _ : state) {
    state.PauseTiming();
    Snd_DeleteAll();
    for (int i = 0; i < 32; ++i) {
      const int32_t h = Snd_LoadFromMem(tone);
      Snd_SetFrequency(44100 + 317 * i, h);
      Snd_SetVolume(200, h);
      Snd_Play(h, 3, 1);
    }
    state.ResumeTiming();
    Headless_MixAudio(1024);
  }
  Snd_DeleteAll();
}
// Fixed iterations: loading and starting 32 effects is not timed, and costs far more.
BENCHMARK(BM_MixBlockOfFreshEffects)->Iterations(40)->Unit(benchmark::kMicrosecond);

// 32 fresh effects (2 s, 44,100 Hz, stereo, each freshly loaded) started in one frame at
// speeds they have not played at. Arg 0: speeds of 100 to 122 % from their start; 1: speeds of
// 800 to 1,600 % (the x16 clamp at the top); 2: the speeds of 0, placed 880 ms in. Each call
// that changes a sound runs through `call`.
template <typename Call>
bool StartFreshEffects(benchmark::State& state, Call&& call) {
  const std::vector<uint8_t> tone =
      Fixture("tone2.wav", "sox -n -r 44100 -c 2 -b 16 {} synth 2 sine 440");
  if (tone.empty()) {
    state.SkipWithError("sox failed");
    return false;
  }
  Snd_SetLoadMode(0);
  for (int i = 0; i < 32; ++i) {
    const int32_t h = Snd_LoadFromMem(tone);
    const int hz = state.range(0) == 1 ? 44100 * 8 + 44100 * 8 * i / 31 : 44100 + 317 * i;
    call([&] { Snd_SetFrequency(hz, h); });
    call([&] { Snd_SetVolume(200, h); });
    if (state.range(0) == 2) {
      call([&] { Snd_SetPositionMs(880, h); });
      call([&] { Snd_Play(h, 1, 0); });
    } else {
      call([&] { Snd_Play(h, 1, 1); });
    }
  }
  return true;
}

// The slowest block of a whole run of StartFreshEffects, mixed block by block until the last
// has ended (goal: every block under 10 ms, half its 21.3 ms). The counter `worst_block_ms` is
// the slowest block of all iterations; the time shown is each iteration's slowest. Times are
// the CPU time of the mixing thread, so that what else runs on a shared machine counts less.
void BM_MixWorstBlockOfFreshEffects(benchmark::State& state) {
  StartDevice();
  double worst = 0;
  for (auto _ : state) {
    Snd_DeleteAll();
    if (!StartFreshEffects(state, [](auto&& f) { f(); })) return;
    double slowest = 0;
    for (int block = 0; block < 200 && Snd_PlayingCount() > 0; ++block) {
      const double t0 = ThreadCpuSeconds();
      Headless_MixAudio(1024);
      slowest = std::max(slowest, ThreadCpuSeconds() - t0);
    }
    state.SetIterationTime(slowest);
    worst = std::max(worst, slowest);
  }
  state.counters["worst_block_ms"] = worst * 1e3;
  state.counters["goal_ms"] = 10;
  Snd_DeleteAll();
}
BENCHMARK(BM_MixWorstBlockOfFreshEffects)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The longest the game thread waits in a sound call while the mix runs on a thread of its own,
// a block every 21.3 ms as an audio device asks for them: the game starts StartFreshEffects,
// then asks every millisecond how many still play, until all have ended. Counter
// `worst_wait_ms` (goal: under 10 ms); wall time, so run it on two cores.
void BM_GameWaitOnTheMixOfFreshEffects(benchmark::State& state) {
  StartDevice();
  double worst = 0;
  for (auto _ : state) {
    Snd_DeleteAll();
    Bench_LongestCall call;
    bool started = false;
    {
      Bench_MixThread mixer;
      started = StartFreshEffects(state, call);
      for (int polls = 0; started && polls < 5000; ++polls) {
        int playing = 0;
        call([&] { playing = Snd_PlayingCount(); });
        if (playing == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    if (!started) return;
    state.SetIterationTime(call.seconds);
    worst = std::max(worst, call.seconds);
  }
  state.counters["worst_wait_ms"] = worst * 1e3;
  state.counters["goal_ms"] = 10;
  Snd_DeleteAll();
}
BENCHMARK(BM_GameWaitOnTheMixOfFreshEffects)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// What a voice of BM_MixBlock costs the game thread when its effect (44,100 Hz, stereo,
// freshly loaded, as the sound manager loads an effect's row again at every play) is given a
// speed it has not played at and played. Arg: the effect's seconds.
void BM_EffectAtANewSpeed(benchmark::State& state) {
  StartDevice();
  const std::string seconds = std::to_string(state.range(0));
  const std::vector<uint8_t> tone = Fixture(
      "second" + seconds + ".wav", "sox -n -r 44100 -c 2 -b 16 {} synth " + seconds + " sine 440");
  if (tone.empty()) {
    state.SkipWithError("sox failed");
    return;
  }
  Snd_SetLoadMode(0);
  for (auto _ : state) {
    state.PauseTiming();
    const int32_t h = Snd_LoadFromMem(tone);
    state.ResumeTiming();
    Snd_SetFrequency(44100 * 3 / 2, h);
    Snd_Play(h, 1, 1);
    state.PauseTiming();
    Sys_DeleteHandle(h);
    state.ResumeTiming();
  }
  state.counters["goal_ms"] = 0.3;
}
BENCHMARK(BM_EffectAtANewSpeed)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_DecodeOggEffect(benchmark::State& state) {
  StartDevice();
  const std::vector<uint8_t>& bytes = EffectOgg();
  if (bytes.empty()) {
    state.SkipWithError("oggenc failed");
    return;
  }
  Snd_SetLoadMode(0);
  for (auto _ : state) {
    const int32_t h = Snd_LoadFromMem(bytes);
    benchmark::DoNotOptimize(h);
    Sys_DeleteHandle(h);
  }
}
BENCHMARK(BM_DecodeOggEffect)->Unit(benchmark::kMillisecond);

// The same decode beside oggdec on the same file, in one run so that both see the same
// machine: oggdec's CPU time (user + system, from getrusage of the child) less that of
// oggdec on a 20 ms file (starting the process), against ours (this thread's CPU time).
// The counter `ratio_to_oggdec` is the goal's figure (1.2 or less).
double ChildCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_CHILDREN, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// Arg: the seconds of the file (1, the effect of the goal; 20, where oggdec's start-up is
// small beside its decoding, so the ratio is steadier).
void BM_DecodeOggEffectAgainstOggdec(benchmark::State& state) {
  StartDevice();
  const std::string seconds = std::to_string(state.range(0));
  const std::string name = "effect" + seconds + ".ogg";
  const std::vector<uint8_t> bytes =
      Fixture(name, "sox -n -r 44100 -c 2 -b 16 {}.wav synth " + seconds +
                        " sine 880 && oggenc -Q {}.wav -o {}");
  const std::vector<uint8_t> blip =
      Fixture("blip.ogg",
              "sox -n -r 44100 -c 2 -b 16 {}.wav synth 0.02 sine 880 && oggenc -Q {}.wav -o {}");
  if (bytes.empty() || blip.empty()) {
    state.SkipWithError("oggenc failed");
    return;
  }
  const std::string effect = "oggdec -Q -o /dev/null " + Folder() + name;
  const std::string start = "oggdec -Q -o /dev/null " + Folder() + "blip.ogg";
  Snd_SetLoadMode(0);
  double ours = 0, theirs = 0, starting = 0;
  for (auto _ : state) {
    const double t0 = ThreadCpuSeconds();
    const int32_t h = Snd_LoadFromMem(bytes);
    benchmark::DoNotOptimize(h);
    Sys_DeleteHandle(h);
    ours += ThreadCpuSeconds() - t0;
    const double c0 = ChildCpuSeconds();
    benchmark::DoNotOptimize(std::system(effect.c_str()));
    const double c1 = ChildCpuSeconds();
    benchmark::DoNotOptimize(std::system(start.c_str()));
    theirs += c1 - c0;
    starting += ChildCpuSeconds() - c1;
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["ours_ms"] = ours / n * 1e3;
  state.counters["oggdec_ms"] = (theirs - starting) / n * 1e3;
  state.counters["oggdec_start_ms"] = starting / n * 1e3;
  state.counters["ratio_to_oggdec"] = theirs > starting ? ours / (theirs - starting) : 0;
}
BENCHMARK(BM_DecodeOggEffectAgainstOggdec)
    ->Arg(1)
    ->Arg(20)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

void BM_OpenOggSongForStreaming(benchmark::State& state) {
  StartDevice();
  const std::vector<uint8_t> bytes =
      Fixture("song.ogg",
              "sox -n -r 44100 -c 2 -b 16 {}.wav synth 180 pinknoise vol 0.3 && "
              "oggenc -Q -q 2 {}.wav -o {}");
  if (bytes.empty()) {
    state.SkipWithError("oggenc failed");
    return;
  }
  Snd_SetLoadMode(2);
  for (auto _ : state) {
    const int32_t h = Snd_LoadFromMem(bytes);
    benchmark::DoNotOptimize(Snd_GetLengthMs(h));
    Sys_DeleteHandle(h);
  }
}
BENCHMARK(BM_OpenOggSongForStreaming)->Unit(benchmark::kMillisecond);

// The same song followed by 16 MiB of zero bytes, as a file padded by a tool leaves it.
void BM_OpenPaddedOggSongForStreaming(benchmark::State& state) {
  StartDevice();
  std::vector<uint8_t> bytes =
      Fixture("song.ogg",
              "sox -n -r 44100 -c 2 -b 16 {}.wav synth 180 pinknoise vol 0.3 && "
              "oggenc -Q -q 2 {}.wav -o {}");
  if (bytes.empty()) {
    state.SkipWithError("oggenc failed");
    return;
  }
  bytes.resize(bytes.size() + (size_t{16} << 20));
  Snd_SetLoadMode(2);
  for (auto _ : state) {
    const int32_t h = Snd_LoadFromMem(bytes);
    benchmark::DoNotOptimize(Snd_GetLengthMs(h));
    Sys_DeleteHandle(h);
  }
}
BENCHMARK(BM_OpenPaddedOggSongForStreaming)->Iterations(4)->Unit(benchmark::kMillisecond);

// The frame's sound update with 64 queued effects: 32 playing (each asked whether it still
// plays) and 32 waiting out their delays, one of which starts. Only that update is timed.
void BM_UpdateWithQueuedEffects(benchmark::State& state) {
  ScopedGlobals globals;
  Game_Globals& g = G();
  g.ProgramFolder = Folder();
  g.DataFolder = "Data/";
  g.DataPath = g.ProgramFolder + g.DataFolder;
  g.GameScreen.runState = 1;
  g.BasicData.settingWords[Game_BasicData::kWordVersion] = 250;
  std::filesystem::create_directories(g.DataPath);
  File_SetProgramFolder(g.ProgramFolder);
  if (Fixture("Data/se.wav", "sox -n -r 44100 -c 1 -b 16 {} synth 5 sine 660").empty()) {
    state.SkipWithError("sox failed");
    return;
  }
  AddDatabaseType(g.SystemDatabase, "Maps", {2000}, 1);
  for (const char* name : {"BGM", "BGS", "SE"}) {
    AddDatabaseType(g.SystemDatabase, name, {2000, 1000, 1001, 1002}, 11);
  }
  for (int32_t& rows : g.GameScreen.soundRowCount) rows = 1;
  g.SystemDatabase.SetString(3, 0, 0, "se.wav");
  StartDevice();
  Game_SoundManager& manager = g.SoundManager;
  manager.SizeTables();
  for (auto _ : state) {
    state.PauseTiming();
    manager.StopSe(-1);
    for (int k = 0; k < 64; ++k) manager.Play(2, 0, k < 32 ? 0 : k - 31, 0, -1);
    manager.Update();  // the first 32 start
    state.ResumeTiming();
    manager.Update();
  }
  manager.StopSe(-1);
  Snd_DeleteAll();
}
BENCHMARK(BM_UpdateWithQueuedEffects)->Unit(benchmark::kMicrosecond);

// A format-0 file in which fifteen melodic channels, each with its own instrument, hold
// four-note chords that change every beat: 60 notes sound at once.
std::vector<uint8_t> DenseMidi() {
  std::vector<uint8_t> track = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20};
  for (uint8_t ch = 0; ch < 16; ++ch) {
    if (ch == 9) continue;
    track.insert(track.end(),
                 {0x00, static_cast<uint8_t>(0xC0 | ch), static_cast<uint8_t>(ch * 8)});
  }
  for (int beat = 0; beat < 64; ++beat) {
    for (int pass = 0; pass < 2; ++pass) {  // notes off of the last beat, then on
      if (pass == 0 && beat == 0) continue;
      for (uint8_t ch = 0; ch < 16; ++ch) {
        if (ch == 9) continue;
        for (int n = 0; n < 4; ++n) {
          const int chordBeat = pass == 0 ? beat - 1 : beat;
          const auto key = static_cast<uint8_t>(36 + ch * 3 + n * 4 + chordBeat % 5);
          track.insert(track.end(), {0x00, static_cast<uint8_t>((pass == 0 ? 0x80 : 0x90) | ch),
                                     key, static_cast<uint8_t>(pass == 0 ? 0 : 80)});
        }
      }
    }
    track.insert(track.end(), {0x83, 0x60, 0xFF, 0x01, 0x00});  // 480 ticks to the next beat
  }
  track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
  std::vector<uint8_t> out = {'M', 'T', 'h', 'd',  0,    0,   0,   6,   0,
                              0,   0,   1,   0x01, 0xE0, 'M', 'T', 'r', 'k'};
  for (int i = 3; i >= 0; --i) out.push_back(static_cast<uint8_t>(track.size() >> (8 * i)));
  out.insert(out.end(), track.begin(), track.end());
  return out;
}

void BM_MidiBlock(benchmark::State& state) {
  StartDevice();
  std::string error;
  if (!Midi_Open(Midi_FindSoundFont(), error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  Midi_AddListFromMemory(DenseMidi(), 1);
  Midi_Play(1, 0, 0);
  Headless_MixAudio(48000);  // into the song
  for (auto _ : state) Headless_MixAudio(1024);
  Midi_Stop();
  Midi_ClearList();
}
BENCHMARK(BM_MidiBlock)->Unit(benchmark::kMicrosecond);

// --- what a MIDI message costs the synthesizer, and the longest blocks of hostile songs ---

std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<uint8_t> out;
  for (int v : values) out.push_back(static_cast<uint8_t>(v));
  return out;
}

const std::vector<uint8_t> kGmReset = {0x7E, 0x7F, 0x09, 0x01};
const std::vector<uint8_t> kGsReset = {0x41, 0x7F, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41};

// Batch `i` (of K at one instant) of the kinds of BM_MidiMessageCost.
std::vector<std::vector<uint8_t>> Batch(int kind, int k) {
  std::vector<std::vector<uint8_t>> out;
  for (int i = 0; i < k; ++i) {
    const int ch = i % 16;
    switch (kind) {
      case 0:  // a note begun and ended
        out.push_back(Bytes({0x90, 40 + i % 48, 100}));
        out.push_back(Bytes({0x80, 40 + i % 48, 0}));
        break;
      case 1:
        out.push_back(Bytes({0xB0 | ch, 11, i % 128}));
        break;
      case 2:
        out.push_back(Bytes({0xC0, i % 2 ? 73 : 0}));
        break;
      case 3:
        out.push_back(Bytes({0xE0 | ch, i % 128, 64 + i % 32}));
        break;
      case 4:  // resets of two kinds in turn, so that none repeats the one before
        out.push_back(MidiSysexBytes(i % 2 ? kGsReset : kGmReset));
        break;
      default:  // a message the synthesizer reads by its first bytes and ignores
        out.push_back(MidiSysexBytes({0x43, 0x10, 0x27, 0x30, 0x00}));
    }
  }
  return out;
}

// A song of 20 rounds half a second apart: at the start of each (with arg 1) 120 notes on
// fifteen channels, every voice of the synthesizer taken, and a quarter of a second later a
// batch of one kind of message at one instant.
std::vector<uint8_t> CostSong(int kind, bool voices, int batch) {
  std::vector<Writer_MidiEvent> events = {{0, MidiTempoBytes(500000)}};
  for (int ch = 0; ch < 16; ++ch) {
    if (ch != 9) events.push_back({0, Bytes({0xC0 | ch, ch * 8})});
  }
  for (uint32_t round = 0; round < 20; ++round) {
    const uint32_t at = round * 480;
    for (int ch = 0; ch < 16 && voices; ++ch) {
      for (int n = 0; n < 8 && ch != 9; ++n) {
        if (round > 0) events.push_back({at, Bytes({0x80 | ch, 36 + ch * 3 + n * 5, 0})});
        events.push_back({at, Bytes({0x90 | ch, 36 + ch * 3 + n * 5, 90})});
      }
    }
    for (std::vector<uint8_t>& m : Batch(kind, batch)) events.push_back({at + 240, std::move(m)});
  }
  events.push_back({20 * 480 + 240, Bytes({0xB0, 7, 100})});
  return WriteMidiFile(480, {std::move(events)});
}

// What one message of a kind costs the mix where the synthesizer is idle (arg 1: 0) and where
// every voice is taken (1): kinds 0 a note begun and ended (per message), 1 a controller, 2 a
// program change, 3 a pitch bend, 4 a system reset (General MIDI and GS in turn; one at a time
// where voices sound, since the first ends them), 5 a system exclusive message the synthesizer
// ignores. The synthesizer block (64 frames) that takes a batch is timed against the one after
// it, which renders what it left (the CPU time of the mixing thread). Counter
// `us_per_message`; midi_message.h weighs a message by it.
void BM_MidiMessageCost(benchmark::State& state) {
  StartDevice();
  std::string error;
  if (!Midi_Open(Midi_FindSoundFont(), error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  const int kind = static_cast<int>(state.range(0));
  const bool voices = state.range(1) != 0;
  const int batch = kind == 4 ? (voices ? 1 : 20) : (kind == 0 ? 100 : 200);
  const int64_t messages = kind == 0 ? 2 * batch : batch;
  Midi_AddListFromMemory(CostSong(kind, voices, batch), 1);
  double extra = 0;
  int64_t counted = 0;
  for (auto _ : state) {
    Midi_Play(1, 0, 0);
    int mixed = 0;
    for (int round = 0; round < 20; ++round) {
      // Up to 10 synthesizer blocks before the batch, half a second apart from a quarter on.
      for (const int to = 24000 * round + 12000 - 640; mixed < to;) {
        const int n = std::min(1024, to - mixed);
        Headless_MixAudio(n);
        mixed += n;
      }
      std::vector<double> seconds;
      std::vector<int64_t> handed;
      for (int block = 0; block < 20; ++block, mixed += 64) {
        const int64_t before = Midi_Inspect().handedOn;
        const double t0 = ThreadCpuSeconds();
        Headless_MixAudio(64);
        seconds.push_back(ThreadCpuSeconds() - t0);
        handed.push_back(Midi_Inspect().handedOn - before);
      }
      for (size_t i = 0; i + 1 < seconds.size(); ++i) {
        if (handed[i] != messages || handed[i + 1] != 0) continue;
        extra += seconds[i] - seconds[i + 1];
        counted += messages;
      }
    }
  }
  Midi_Stop();
  Midi_ClearList();
  state.counters["us_per_message"] = counted > 0 ? extra / static_cast<double>(counted) * 1e6 : 0;
  state.counters["messages"] = static_cast<double>(counted);
}
BENCHMARK(BM_MidiMessageCost)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {0, 1}})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

// 96 ticks a quarter at the default tempo (192 a second): at each of 2,000 ticks 45 General
// MIDI resets and a note (8,832 events a second).
std::vector<uint8_t> ResetEveryTickSong() {
  std::vector<Writer_MidiEvent> events;
  for (uint32_t t = 0; t < 2000; ++t) {
    for (int r = 0; r < 45; ++r) events.push_back({t, MidiSysexBytes(kGmReset)});
    events.push_back({t, Bytes({0x90, 60 + static_cast<int>(t % 12), 100})});
  }
  return WriteMidiFile(96, {std::move(events)});
}

// 50,000 General MIDI resets at one instant, and a note after them.
std::vector<uint8_t> ResetBurstSong() {
  std::vector<Writer_MidiEvent> events(50000, {0, MidiSysexBytes(kGmReset)});
  events.push_back({96, Bytes({0x90, 60, 100})});
  return WriteMidiFile(96, {std::move(events)});
}

// 480 ticks a second: `perChannel` expression changes 10 ticks apart on each of channels 1 to
// 8, and an A4 on channel 0 at every whole second. With 4,320 changes a channel, the song of
// the start-position test (90 s, 23,000 changes before 60 s); with 125,000, a million changes.
std::vector<uint8_t> ExpressionSong(uint32_t perChannel) {
  std::vector<Writer_MidiEvent> events = {{0, MidiTempoBytes(1000000)}, {0, Bytes({0xC0, 73})}};
  for (uint32_t i = 0; i < perChannel; ++i) {
    for (int ch = 1; ch < 9; ++ch) {
      events.push_back({i * 10, Bytes({0xB0 | ch, 11, static_cast<int>((i + ch) % 128)})});
    }
  }
  for (uint32_t s = 0; s * 480 < perChannel * 10; ++s) {
    events.push_back({s * 480, Bytes({0x90, 69, 100})});
    events.push_back({s * 480 + 240, Bytes({0x80, 69, 0})});
  }
  return WriteMidiFile(480, {std::move(events)});
}

// The longest 1024-frame block (the mixing thread's CPU time) of a hostile song's first
// `seconds` of sound after its first, and its first block, which hands on what the song's
// first block gave (a start position's catch-up among it): 0 the song of 45 resets a tick
// (12 s: it plays once), 1 50,000 resets at one instant, 2 the 90 s song of expression changes
// from 60 s, 3 a million expression changes from the last second. Goal: every block under
// 10 ms. FluidSynth reads the song, and the catch-up takes what comes before the position, on
// the MIDI worker, which the headless mix waits for: `first_block_wall_ms`, the first block's
// wall time (the least of the iterations; the first also loads the song's instruments), is
// how much later than its request the song starts on the SDL2 device.
void BM_MidiWorstBlock(benchmark::State& state) {
  StartDevice();
  std::string error;
  if (!Midi_Open(Midi_FindSoundFont(), error) || !Midi_Load()) {
    state.SkipWithError(error.c_str());
    return;
  }
  const int song = static_cast<int>(state.range(0));
  const std::vector<uint8_t> bytes = song == 0   ? ResetEveryTickSong()
                                     : song == 1 ? ResetBurstSong()
                                     : song == 2 ? ExpressionSong(4320)
                                                 : ExpressionSong(125000);
  Midi_AddListFromMemory(bytes, 1);
  const int64_t startMs = song == 2 ? 60000 : song == 3 ? Midi_GetLengthMs(1) - 1000 : 0;
  const int blocks = song == 0 ? 563 : 94;
  double worst = 0, first = 0, firstWall = 1e9;
  for (auto _ : state) {
    Midi_Play(1, startMs, 0);
    double slowest = 0;
    for (int block = 0; block < blocks; ++block) {
      const auto wall = std::chrono::steady_clock::now();
      const double t0 = ThreadCpuSeconds();
      Headless_MixAudio(1024);
      const double took = ThreadCpuSeconds() - t0;
      if (block == 0) {
        first = std::max(first, took);
        firstWall = std::min(
            firstWall,
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count());
      } else {
        slowest = std::max(slowest, took);
      }
    }
    state.SetIterationTime(slowest);
    worst = std::max(worst, slowest);
    Midi_Stop();
  }
  Midi_ClearList();
  state.counters["worst_block_ms"] = worst * 1e3;
  state.counters["first_block_ms"] = first * 1e3;
  state.counters["first_block_wall_ms"] = firstWall * 1e3;
  state.counters["goal_ms"] = 10;
}
BENCHMARK(BM_MidiWorstBlock)
    ->DenseRange(0, 3)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The 90 s song of expression changes (BM_MidiWorstBlock/2) played from 60 s: how long after
// the request the synthesizer first holds a note of it (the A4 at 60 s). Counter
// `first_note_ms`, to the end of the 1024-frame block (21.3 ms) in which it first does.
void BM_MidiFirstNoteFromAPosition(benchmark::State& state) {
  StartDevice();
  std::string error;
  if (!Midi_Open(Midi_FindSoundFont(), error) || !Midi_Load()) {
    state.SkipWithError(error.c_str());
    return;
  }
  Midi_AddListFromMemory(ExpressionSong(4320), 1);
  int blocks = 0;
  for (auto _ : state) {
    Midi_Play(1, 60000, 0);
    for (blocks = 1; blocks <= 300; ++blocks) {
      Headless_MixAudio(1024);
      if (!Midi_Inspect().notes.empty()) break;
    }
    Midi_Stop();
  }
  Midi_ClearList();
  state.counters["first_note_ms"] = blocks * 1024 * 1000.0 / kSndOutputRate;
}
BENCHMARK(BM_MidiFirstNoteFromAPosition)->Iterations(1)->Unit(benchmark::kMillisecond);

// The catch-up's own work for a million controller changes before a start position (eight
// channels, one controller each): taken, collected and handed on, without reading them.
void BM_MidiCatchUpOfAMillionChanges(benchmark::State& state) {
  Midi_CatchUp catchUp;
  int64_t handed = 0;
  for (auto _ : state) {
    catchUp.Begin();
    Midi_Message m;
    m.type = 0xB0;
    m.first = 11;
    for (int i = 0; i < 1000000; ++i) {
      m.channel = static_cast<uint8_t>(1 + i % 8);
      m.second = static_cast<int16_t>(i % 128);
      catchUp.Take(m, {});
    }
    catchUp.Finish();
    catchUp.Deliver([&](const Midi_Message&, Midi_Sysex) { ++handed; });
  }
  state.counters["handed_on"] =
      static_cast<double>(handed) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_MidiCatchUpOfAMillionChanges)->Unit(benchmark::kMillisecond);

// The catch-up as the MIDI worker collects it from the file before a start position: our walk
// of the song of a million expression changes (BM_MidiWorstBlock/3) to its last second, in
// time order, every message taken and what they leave handed on.
void BM_MidiCatchUpFromAFileOfAMillionChanges(benchmark::State& state) {
  const std::vector<uint8_t> song = ExpressionSong(125000);
  const Midi_SongInfo info = Midi_ReadSong(song);
  Bench_CatchUpFromFile(state, song,
                        Midi_MsToTicks(info, Midi_TicksToMs(info, info.lengthTicks) - 1000));
}
BENCHMARK(BM_MidiCatchUpFromAFileOfAMillionChanges)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace sound_bench
