// The SDL2 device's sound output when there is no usable audio device: the game keeps
// running silently (sounds load and play on the wall clock) and says so once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/snd.h"
#include "platform/snd_output.h"
#include "support/audio_support.h"

namespace snd_output_test {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    ::setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (had_) {
      ::setenv(name_, old_.c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  bool had_ = false;
  std::string old_;
};

TEST(SndOutputTest, AnUnusableAudioDriverLeavesTheGameSilentWithOneLogLine) {
  Audio_TempDir dir("snd_output");
  const std::string tone = dir / "tone.wav";
  ASSERT_TRUE(Audio_Run("sox -n -r 22050 -c 1 -b 16 " + tone + " synth 0.5 sine 1000"));

  ScopedEnv driver("SDL_AUDIODRIVER", "no_such_audio_driver");
  ::testing::internal::CaptureStderr();
  SndOut_SdlStart();
  SndOut_SdlStart();  // a second start finds the silent output already chosen
  Snd_SetLoadMode(0);
  const int32_t h = Snd_LoadFromMem(Audio_ReadFile(tone));
  ASSERT_GT(h, 0);
  Snd_Play(h, 3, 1);
  SndOut_SdlPass();  // mixes whatever time went by into nothing
  EXPECT_EQ(Snd_IsPlaying(h), 1);
  SndOut_SdlEnd();
  const std::string log = ::testing::internal::GetCapturedStderr();
  Snd_DeleteAll();

  const std::string line = "sound: no audio device";
  ASSERT_NE(log.find(line), std::string::npos) << log;
  EXPECT_EQ(log.find(line, log.find(line) + 1), std::string::npos) << log;
  EXPECT_NE(log.find("the game runs silently"), std::string::npos) << log;
}

}  // namespace snd_output_test
