// The mix on a thread of its own, as the SDL2 device's audio callback runs it, while the game
// side loads, starts, re-speeds, places, stops, duplicates, deletes and purges effects and
// songs, the effects at new speeds up to the x16 clamp (so that the mix makes renditions and
// runs resamplers with halvings while the game side sets them up and lets them go). Whatever
// the two threads share must pass through the mixer's lock. scripts/test.sh also builds this
// test with the sound family alone under ThreadSanitizer (tests/sound_race/), which reports
// any access that does not; under the AddressSanitizer of the other tests it finds a voice,
// rendition or resampler freed while the mix still reads it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/handles.h"
#include "platform/snd.h"
#include "platform/snd_mixer.h"
#include "support/audio_support.h"

namespace snd_race_test {

namespace {

TEST(SndRaceTest, TheGameSideChangesSoundsWhileTheMixRunsOnItsOwnThread) {
  Snd_DeleteAll();
  Snd_SetVolumeCurve(0);
  Audio_TempDir dir("snd_race");
  const std::string mono = dir / "mono.wav", stereo = dir / "stereo.wav";
  ASSERT_TRUE(Audio_Run("sox -n -r 22050 -c 1 -b 16 " + mono + " synth 0.5 sine 700"));
  ASSERT_TRUE(Audio_Run("sox -n -r 44100 -c 2 -b 16 " + stereo + " synth 1 sine 440 sine 660"));
  const std::vector<uint8_t> files[2] = {Audio_ReadFile(mono), Audio_ReadFile(stereo)};

  // Relaxed, so that the counter orders nothing between the threads: only the lock does.
  std::atomic<bool> done{false};
  std::atomic<int> blocks{0};
  float loudest = 0.0f;  // the mix thread's until it is joined
  std::thread mix([&] {
    std::vector<float> out(size_t{1024} * 2);
    while (!done.load(std::memory_order_relaxed)) {
      Snd_Mixer::Get().Mix(out.data(), 1024);
      for (float v : out) loudest = std::max(loudest, std::abs(v));
      blocks.fetch_add(1, std::memory_order_relaxed);
      // A moment between blocks, as a device leaves: the lock is no one's then.
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
  });

  std::mt19937 random(51);
  std::vector<int32_t> sounds;
  auto pick = [&]() { return sounds.empty() ? -1 : sounds[random() % sounds.size()]; };
  for (int step = 0; step < 600; ++step) {
    // One call that changes a sound a step (queries only before it).
    const int32_t h = pick();
    switch (random() % 14) {
      case 0:
      case 1:
        if (sounds.size() < 24) {
          Snd_SetLoadMode(random() % 4 == 0 ? 2 : 0);  // a song streams, an effect decodes
          sounds.push_back(Snd_LoadFromMem(files[random() % 2]));
        }
        break;
      case 2:
        if (sounds.size() < 24) sounds.push_back(Snd_Duplicate(h));
        break;
      case 3:
      case 4:
        Snd_Play(h, random() % 3 == 0 ? 3 : 1, static_cast<int>(random() % 2));
        break;
      case 5:
      case 6:  // 1 to 1,600 % of the sound's own rate
        Snd_SetFrequency(int64_t{Snd_GetFrequency(h)} * (1 + random() % 1600) / 100, h);
        break;
      case 7:
        Snd_SetPositionMs(random() % 1000, h);
        break;
      case 8:
        Snd_SetVolume(static_cast<int>(random() % 256), h);
        break;
      case 9:
        Snd_SetLoopStartSamples(random() % 2000, h);
        break;
      case 10:
        Snd_SetLoopEndSamples(random() % 20000, h);
        break;
      case 11:
        Snd_Stop(h);
        break;
      case 12:
        Handle_Delete(h);
        std::erase(sounds, h);
        break;
      default:
        if (random() % 20 == 0) {
          Snd_DeleteAll();
          sounds.clear();
        } else {
          EXPECT_EQ(Snd_Inspect(h).exists, h > 0);
          EXPECT_GE(Snd_GetPositionMs(h), -1);
          EXPECT_GE(Snd_IsPlaying(h), -1);
        }
        break;
    }
    // A block of the mix between two steps: what a step changed meets the mix's next reads,
    // and what the mix changed the next step's, with nothing but the lock between them.
    for (const int seen = blocks.load(std::memory_order_relaxed);
         blocks.load(std::memory_order_relaxed) == seen;) {
      std::this_thread::yield();
    }
  }
  done.store(true, std::memory_order_relaxed);
  mix.join();
  EXPECT_GE(blocks.load(), 600);
  EXPECT_GT(loudest, 0.1f);
  Snd_DeleteAll();
  EXPECT_EQ(Snd_SoundCount(), 0);
}

}  // namespace

}  // namespace snd_race_test
