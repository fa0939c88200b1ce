// The MIDI module's worker across a fork (a death test's child, as the player's tests make
// them, and children of the test's own): the fork waits for no job of the worker, and the
// child runs none, neither those that waited at the fork nor its own, and ends at once. And at
// the process's exit, which waits for no long work.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/headless.h"
#include "platform/midi.h"
#include "platform/midi_worker.h"
#include "platform/snd_mixer.h"
#include "support/python_bytes.h"
#include "writers/midi_file_writer.h"

namespace midi_worker_test {

std::atomic<int> gRan{0};
std::atomic<bool> gForkReturned{false};
std::atomic<bool> gJobSawTheFork{false};

// The job that runs at the fork goes on through it; the child runs neither the job that waited
// behind it nor one of its own, and waits for none.
TEST(MidiWorkerTest, AForkWaitsForNoJobAndTheChildRunsNone) {
  gRan = 0;
  gForkReturned = false;
  gJobSawTheFork = false;
  // One job runs until the fork has returned (or for 10 s); the next waits behind it.
  MidiWorker_Post([] {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!gForkReturned && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    gJobSawTheFork = gForkReturned.load();
  });
  MidiWorker_Post([] { ++gRan; });
  EXPECT_EXIT(
      {
        alarm(20);  // a child that waits for a worker at its exit fails instead of holding it
        MidiWorker_Post([] { ++gRan; });
        MidiWorker_WaitIdle();
        std::exit(gRan == 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  gForkReturned = true;
  MidiWorker_WaitIdle();
  EXPECT_TRUE(gJobSawTheFork);
  EXPECT_EQ(gRan, 1);
}

// Song p (1..100) plays an A4 with program p on channel 1: each loads an instrument that the
// ones before it did not.
std::vector<std::vector<uint8_t>> SongsOfNewInstruments() {
  return PythonByteLines(R"(
for program in range(1, 101):
    b = bytes([0, 0xC0, program, 0, 0x90, 69, 100, 0x83, 0x60, 0x80, 69, 0, 0, 0xFF, 0x2F, 0])
    song = b'MThd' + struct.pack('>IHHH', 6, 0, 1, 96) + b'MTrk' + struct.pack('>I', len(b)) + b
    sys.stdout.write(song.hex() + '\n')
)");
}

// 100 forks while a mix thread renders the synthesizer (as the SDL2 device's audio thread
// does) and the worker loads a song's instruments; each child works a moment and ends with
// exit(), as a child whose program could not be run does. Every one ends within 5 s of its
// fork: a bound that only a stuck child passes (a child of the sanitizer build takes up to
// most of a second to end on a loaded machine). One that is stuck is killed so that the test
// ends.
TEST(MidiWorkerTest, ForkedChildrenEndWhileTheMixRendersAndInstrumentsLoad) {
  const std::vector<std::vector<uint8_t>> songs = SongsOfNewInstruments();
  ASSERT_EQ(songs.size(), 100u);
  Midi_Close();  // no instrument loaded yet
  std::string error;
  ASSERT_TRUE(Midi_Open(Midi_FindSoundFont(), error)) << error;
  ASSERT_TRUE(Midi_Load());
  Headless_Start({});
  {
    std::lock_guard<std::mutex> lock(Snd_Mixer::Get().mutex);
    Snd_Mixer::Get().repeatable = false;  // the SDL2 device's mix, which never waits
  }
  for (size_t i = 0; i < songs.size(); ++i) {
    Midi_AddListFromMemory(songs[i], static_cast<int>(i) + 1);
  }

  struct Child {
    pid_t pid = 0;
    std::chrono::steady_clock::time_point forked;
  };
  std::vector<Child> children;
  std::atomic<bool> mixing{true};
  std::thread mix([&] {
    while (mixing) Headless_MixAudio(1024);
  });
  for (int song = 1; song <= 100; ++song) {
    Midi_Play(song, 0, 0);
    const pid_t pid = fork();
    if (pid == 0) {
      // A moment's work that allocates nothing: the sanitizers' allocator, unlike the C
      // library's, may be left locked by a thread of the parent.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      std::exit(0);
    }
    if (pid < 0) break;
    children.push_back({pid, std::chrono::steady_clock::now()});
  }
  mixing = false;
  mix.join();

  int stuck = 0;
  int failed = 0;  // ended, but not with exit(0)
  for (const Child& child : children) {
    int status = 0;
    bool ended = true;
    while (ended && waitpid(child.pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > child.forked + std::chrono::seconds(5)) {
        kill(child.pid, SIGKILL);
        waitpid(child.pid, &status, 0);
        ended = false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!ended) {
      ++stuck;
    } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      ++failed;
    }
  }
  EXPECT_EQ(children.size(), 100u);
  EXPECT_EQ(stuck, 0);
  EXPECT_EQ(failed, 0);
  // Closed, so that what the synthesizer still sounds (a release, the reverb's tail) is in no
  // later test's mix.
  Midi_Close();
  Headless_Start({});
}

// The process's exit waits for no long work of the worker. Each child is a process of its own
// (its worker starts there) and must end within 5 s: a legal song of 65,535 tracks (87 MB) is
// handed over and the exit comes while the worker takes it (its rewrite for FluidSynth's
// player alone would take seconds here); and a job that cannot give way, as FluidSynth's parse
// of a big song cannot (here one that sleeps 30 s), does not hold the exit either.
TEST(MidiWorkerTest, TheExitWaitsForNoLongWork) {
  if (Midi_FindSoundFont().empty()) GTEST_SKIP() << "no General MIDI sound font installed";
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process, whose worker is its own
  EXPECT_EXIT(
      {
        const std::vector<uint8_t> song = WriteMidiNotesSong(65535, 330, 7);
        std::string error;
        Headless_Start({});
        if (!Midi_Open(Midi_FindSoundFont(), error) || !Midi_Load()) std::exit(2);
        Midi_AddListFromMemory(song, 1, "tracks.mid");
        Midi_Play(1, 0, 0);  // a listed song is taken only when it is to play
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        alarm(5);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(
      {
        std::atomic<bool> began{false};
        MidiWorker_Post([&began] {
          began = true;
          std::this_thread::sleep_for(std::chrono::seconds(30));
        });
        while (!began) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        alarm(5);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace midi_worker_test
