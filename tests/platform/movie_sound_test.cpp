// A movie's sound through the mixer, on the headless device: the four forms heard as loud
// as ffmpeg's own decode of them, the volume curve, pause, speed, a seek near the end,
// silence once the movie's graphic is deleted, and the sound in step with the pictures
// whenever its first packet comes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/gfx.h"
#include "platform/headless.h"
#include "platform/movie.h"
#include "platform/timer.h"
#include "support/audio_support.h"
#include "support/movie_files.h"
#include "support/movie_marks.h"

namespace {

constexpr size_t kRate = 48000;

class MovieSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveFfmpeg()) GTEST_SKIP() << "needs the ffmpeg command";
    Headless_Config config;
    config.captureAudio = true;
    Headless_Start(config);
  }
  void TearDown() override { Gfx_DeleteAllGraphs(0); }

  std::string Make(const std::string& name, const std::string& codecs) {
    const std::string path = dir_ / name;
    EXPECT_TRUE(MakeTestMovie(path, codecs, "32x32", 30, 2)) << name;
    return path;
  }
  // `ms` of game time in passes of 16 or 17 ms, as the frame loop waits, the sound of each
  // pass mixed after it; the sound of those passes.
  static std::vector<float> Play(int ms) {
    const size_t before = Headless_AudioCapture().size();
    for (int pass = 0; ms > 0; ++pass) {
      const int step = std::min(ms, pass % 3 == 2 ? 16 : 17);
      Time_Wait(step);
      Headless_MixAudio(step * static_cast<int>(kRate) / 1000);
      ms -= step;
    }
    std::vector<float> all = Headless_AudioCapture();
    return {all.begin() + static_cast<std::ptrdiff_t>(before), all.end()};
  }
  // The loudest sample after the first 2 ms (a change of volume glides over 1 ms).
  static float Peak(const std::vector<float>& samples) {
    float peak = 0.0f;
    for (size_t i = std::min(samples.size(), kRate / 500 * 2); i < samples.size(); ++i) {
      peak = std::max(peak, std::abs(samples[i]));
    }
    return peak;
  }

  // Plays `ms` of the movie from where it is, as the frame loop does: each pass shows the
  // frame due and then mixes its 16 or 17 ms. Three passes make 50 ms, so a mark at a whole
  // 50 ms of play is shown in the pass that reaches it. How far (ms) the first burst lies
  // after the first pass that shows a white frame.
  static double MarkSoundAfterPicture(int32_t movie, int ms) {
    const size_t before = Headless_AudioCapture().size();
    int shownAt = -1;
    for (int at = 0, pass = 0; at < ms; ++pass) {
      const int step = pass % 3 == 2 ? 16 : 17;
      if (shownAt < 0 && IsMarkFrame(static_cast<uint32_t>(Gfx_GetPixel(movie, 16, 16)))) {
        shownAt = at;
      }
      Headless_MixAudio(step * static_cast<int>(kRate) / 1000);
      Time_Wait(step);
      at += step;
    }
    const std::vector<float> all = Headless_AudioCapture();
    const std::vector<size_t> bursts =
        BurstStarts({all.begin() + static_cast<std::ptrdiff_t>(before), all.end()});
    if (shownAt < 0 || bursts.empty()) return 1e9;
    return static_cast<double>(bursts[0]) * 1000.0 / kRate - shownAt;
  }

  Audio_TempDir dir_{"movie_sound"};
};

TEST_F(MovieSoundTest, EveryFormIsHeardAsLoudAsFfmpegDecodesIt) {
  const struct {
    const char* file;
    const char* codecs;
  } forms[] = {
      {"m.ogv", "-c:v libtheora -c:a libvorbis"},
      {"m.mp4", "-c:v libx264 -pix_fmt yuv420p -c:a aac"},
      {"m.mpg", "-c:v mpeg1video -c:a mp2"},
      {"m.avi", "-c:v mjpeg -c:a pcm_s16le"},
  };
  for (const auto& form : forms) {
    SCOPED_TRACE(form.file);
    const std::string path = Make(form.file, form.codecs);
    const std::vector<float> reference = FfmpegSound(path);
    ASSERT_GT(reference.size(), kRate * 2);
    const int32_t movie = Gfx_Load(path, 0);
    ASSERT_GT(movie, 0);
    Movie_Play(movie, 1, 0);
    const std::vector<float> heard = Play(1500);
    // 0.2 s to 1.2 s: clear of the encoders' first and last frames.
    const double ours = Audio_Rms(heard, kRate / 5, kRate);
    const double theirs = Audio_Rms(reference, kRate / 5, kRate);
    ASSERT_GT(theirs, 0.01);
    EXPECT_NEAR(Audio_Db(ours / theirs), 0.0, 1.0);
    EXPECT_EQ(Audio_Loudest(heard, kRate / 5, kRate, {220.0, 440.0, 880.0}), 440.0);
    Gfx_DeleteGraph(movie);
  }
}

TEST_F(MovieSoundTest, VolumeSpeedPauseSeekAndDeletion) {
  // 440 Hz for the first second, 880 Hz for the second; one keyframe, at the start, so a
  // seek decodes from 0 and must drop the sound before its target.
  const std::string path = dir_ / "tones.mp4";
  ASSERT_TRUE(MakeTestMovie(path, "-c:v mpeg4 -g 60 -c:a aac", "32x32", 30, 2,
                            "'aevalsrc=0.25*sin(2*PI*if(lt(t\\,1)\\,440\\,880)*t):s=48000:d=2'"));
  const int32_t movie = Gfx_Load(path, 0);
  ASSERT_GT(movie, 0);
  const std::vector<double> tones = {440.0, 880.0, 1760.0};
  const auto loudest = [&](const std::vector<float>& s) {
    return Audio_Loudest(s, kRate / 100, s.size() / 2 - kRate / 100, tones);
  };
  const auto db = [&](const std::vector<float>& s, double full) {
    return Audio_Db(Audio_Rms(s, kRate / 50, s.size() / 2 - kRate / 50) / full);
  };
  Movie_Play(movie, 1, 0);
  const std::vector<float> first = Play(300);  // the movie at 0..300 ms
  const double full = Audio_Rms(first, kRate / 10, kRate / 10);
  ASSERT_GT(full, 0.1);
  EXPECT_EQ(loudest(first), 440.0);

  Movie_SetSpeed(movie, 2.0);  // 300..500 ms, an octave up
  EXPECT_EQ(loudest(Play(100)), 880.0);
  Movie_SetSpeed(movie, 1.0);

  Movie_SetVolume(8750, movie);  // a picture's 50 %: -12.5 dB
  EXPECT_NEAR(db(Play(200), full), -12.5, 1.0);
  Movie_SetVolume(0, movie);
  EXPECT_EQ(Peak(Play(100)), 0.0f);
  Movie_SetVolume(10000, movie);

  Movie_Pause(movie, 0);
  EXPECT_EQ(Peak(Play(200)), 0.0f);
  Movie_Play(movie, 1, 0);  // on from 800 ms
  EXPECT_NEAR(db(Play(100), full), 0.0, 1.0);

  Movie_Seek(movie, 1500);
  EXPECT_EQ(loudest(Play(200)), 880.0);
  Movie_Seek(movie, 300);  // backwards
  EXPECT_EQ(loudest(Play(200)), 440.0);

  // From 1.8 s the sound lasts the 0.2 s left, then the movie has ended.
  Movie_Seek(movie, 1800);
  const std::vector<float> end = Play(500);
  EXPECT_NEAR(Audio_Db(Audio_Rms(end, kRate / 50, kRate / 10) / full), 0.0, 1.0);
  EXPECT_EQ(Peak(std::vector<float>(end.begin() + kRate / 4 * 2, end.end())), 0.0f);

  Movie_Seek(movie, 0);
  Movie_Play(movie, 1, 0);
  EXPECT_NEAR(db(Play(200), full), 0.0, 1.0);
  Gfx_DeleteGraph(movie);  // erasing the movie stops its sound
  EXPECT_EQ(Peak(Play(200)), 0.0f);
}

// A sound whose first packet comes after the first picture (or before it) starts where the
// clock is, from the first block: an MPEG-2 program stream as DVD tools write it, with the
// sound 0, 40 and 100 ms late and 100 ms early, played from the start and after seeks. The
// marks lie together to a hundredth of a millisecond in ffmpeg's own decode; here the burst
// comes with its white frame but for the few samples of its rise.
TEST_F(MovieSoundTest, TheSoundKeepsInStepWithThePicturesWhereverItsFirstPacketLies) {
  for (const int offsetMs : {0, 40, 100, -100}) {
    SCOPED_TRACE("sound offset " + std::to_string(offsetMs) + " ms");
    const std::string path = dir_ / ("marks" + std::to_string(offsetMs) + ".mpg");
    ASSERT_TRUE(MakeMarkedMovie(path, "-c:v mpeg2video -c:a mp2", 4, offsetMs));
    const int32_t movie = Gfx_Load(path, 0);
    ASSERT_GT(movie, 0);
    Movie_Play(movie, 1, 0);
    EXPECT_NEAR(MarkSoundAfterPicture(movie, 1200), 0.0, 1.0);
    for (const int to : {300, 1200}) {
      Movie_Seek(movie, to);
      EXPECT_NEAR(MarkSoundAfterPicture(movie, 1200 - to % 1000), 0.0, 1.0)
          << "after a seek to " << to;
    }
    Gfx_DeleteGraph(movie);
  }
}

}  // namespace
