// A movie's length and end are what its video stream holds: MPEG program streams, whose
// length libavformat only estimates from the few timestamps they carry (far too short where
// many small frames share one), with and without sound, at a few lengths and both MPEG
// versions, and an MP4 and an OGV, whose containers state it. Each is counted as many frames
// as ffmpeg's own decode of it gives, plays to its last frame and its sound's end, and a seek
// near or past its end lands there.
#include <gtest/gtest.h>

#include <memory>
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

constexpr int kSide = 32;
constexpr int kAudioRate = 48000;

struct Form {
  const char* file;
  const char* codecs;
  int rate;
  int seconds;
  bool sound;
};
const Form kForms[] = {
    {"mpeg2_sound_1s.mpg", "-c:v mpeg2video -c:a mp2 -f mpeg", 30, 1, true},
    {"mpeg2_sound_3s.mpg", "-c:v mpeg2video -c:a mp2 -f mpeg", 30, 3, true},
    {"mpeg2_sound_6s.mpg", "-c:v mpeg2video -c:a mp2 -f mpeg", 30, 6, true},
    {"mpeg2_2s.mpg", "-c:v mpeg2video -f mpeg", 30, 2, false},
    {"mpeg2_3s.mpg", "-c:v mpeg2video -f mpeg", 30, 3, false},
    {"mpeg1_sound_3s.mpg", "-c:v mpeg1video -c:a mp2 -f mpeg", 25, 3, true},
    {"mpeg1_1s.mpg", "-c:v mpeg1video -f mpeg", 25, 1, false},
    {"mpeg1_6s.mpg", "-c:v mpeg1video -f mpeg", 25, 6, false},
    // B-frames: pictures are decoded out of the order they are shown in.
    {"vob_3s.mpg", "-c:v mpeg2video -g 15 -bf 2 -c:a mp2 -f vob", 25, 3, true},
    {"m.mp4", "-c:v libx264 -pix_fmt yuv420p -c:a aac", 30, 3, true},
    {"m.ogv", "-c:v libtheora -q:v 7 -c:a libvorbis", 30, 3, true},
};

bool ShowsLastFrame(int32_t graph) {
  return IsMarkFrame(static_cast<uint32_t>(Gfx_GetPixel(graph, kSide / 2, kSide / 2)));
}

class MovieLengthTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!HaveFfmpeg()) return;
    dir_ = std::make_unique<Audio_TempDir>("movie_length");
    std::vector<EndMarkedMovie> movies;
    std::vector<SilentMovie> decoded;  // what ffmpeg's decode reads of each: the pictures
    for (const Form& f : kForms) {
      movies.push_back({*dir_ / f.file, f.codecs, f.rate, f.seconds, f.sound});
      decoded.push_back({*dir_ / f.file, "", kSide, kSide});
    }
    made_ = MakeEndMarkedMovies(movies);
    if (made_) frames_ = FfmpegFramesOfEach(decoded);
  }
  static void TearDownTestSuite() { dir_.reset(); }
  void SetUp() override {
    if (!HaveFfmpeg()) GTEST_SKIP() << "needs the ffmpeg command";
    ASSERT_TRUE(made_) << "ffmpeg could not make the fixtures";
    Headless_Config config;
    config.captureAudio = true;
    Headless_Start(config);
  }
  void TearDown() override { Gfx_DeleteAllGraphs(0); }

  static inline std::unique_ptr<Audio_TempDir> dir_;
  static inline bool made_ = false;
  static inline std::vector<std::vector<std::vector<uint32_t>>> frames_;  // ffmpeg's, per form
};

TEST_F(MovieLengthTest, EveryFormPlaysToItsLastFrameAndItsLengthIsItsFrames) {
  for (size_t i = 0; i < std::size(kForms); ++i) {
    const Form& f = kForms[i];
    SCOPED_TRACE(f.file);
    const std::string path = *dir_ / f.file;
    // ffmpeg's own decode of the whole file, a frame for each frame time from the first to
    // the last frame's end (where the times skip one, as a program stream's may, the frame
    // before shows twice).
    const auto& frames = frames_[i];
    const auto count = static_cast<int32_t>(frames.size());
    ASSERT_GE(count, f.rate * f.seconds);
    ASSERT_TRUE(IsMarkFrame(frames.back()[frames.back().size() / 2]));
    const int32_t lengthMs = count * 1000 / f.rate;

    const int32_t graph = Gfx_Load(path, 0);
    ASSERT_GT(graph, 0);
    EXPECT_EQ(Movie_GetTotalFrames(graph), count);
    EXPECT_EQ(Movie_GetFrameTime(graph), 1000000 / f.rate);

    // Played as the frame loop does, the sound of each pass mixed after it, until it ends.
    const size_t heardBefore = Headless_AudioCapture().size();
    ASSERT_EQ(Movie_Play(graph, 1, 0), 0);
    int elapsed = 0;
    int32_t lastPlaying = -1;  // the position of the last pass that found it playing
    for (int pass = 0; Movie_IsPlaying(graph) == 1 && elapsed < lengthMs + 1000; ++pass) {
      lastPlaying = Movie_GetPosition(graph);
      const int step = pass % 3 == 2 ? 16 : 17;
      Gfx_GetPixel(graph, 0, 0);
      Headless_MixAudio(step * kAudioRate / 1000);
      Time_Wait(step);
      elapsed += step;
    }
    EXPECT_GT(lastPlaying, lengthMs - 20);
    EXPECT_EQ(Movie_GetPosition(graph), lengthMs);
    EXPECT_TRUE(ShowsLastFrame(graph));
    if (f.sound) {
      const std::vector<float> all = Headless_AudioCapture();
      const std::vector<float> heard(all.begin() + static_cast<std::ptrdiff_t>(heardBefore),
                                     all.end());
      // The tone is heard up to its last tenth of a second.
      const auto from = static_cast<size_t>(lengthMs - 400) * kAudioRate / 1000;
      EXPECT_GT(Audio_Rms(heard, from, kAudioRate * 3 / 10), 0.03);
    }

    // A seek near the end goes there; one past the end lands at the end, on the last frame.
    ASSERT_EQ(Movie_Seek(graph, lengthMs - 10), 0);
    EXPECT_EQ(Movie_GetPosition(graph), lengthMs - 10);
    Movie_Seek(graph, lengthMs + 2000);
    EXPECT_EQ(Movie_GetPosition(graph), lengthMs);
    EXPECT_TRUE(ShowsLastFrame(graph));
    Gfx_DeleteGraph(graph);
  }
}

}  // namespace
