// A movie shown as a picture while the frame loop runs on the headless device: its passes
// are a 60 Hz machine's, so 600 of them are ten seconds of the game's clock, of the movie and
// of the mix, and the sound mixed in them stays in step with the frames the loop draws.
#include <vector>

#include "frame_fixture.h"
#include "presentation/game_picture_list.h"
#include "support/movie_files.h"
#include "support/movie_marks.h"

namespace movie_pass_clock_test {

namespace {

constexpr size_t kFramesPerPass = 800;  // 48,000 Hz at 60 passes a second

// What each pass leaves, seen after its frame (the debug window is served last in a pass).
struct PassSeen {
  int pass = 0;
  int32_t ms = 0;
  int32_t moviePosition = 0;
  bool markDrawn = false;  // the movie's white frame is on the back screen
};

class PassLog : public ScopedShellLinks {
 public:
  void ServeDebugWindow() override {
    const Game_Picture* movie = G().PictureList.Find(1);
    passes.push_back({Headless_Pass(), Time_GetMs(), movie ? movie->moviePosition : -1,
                      IsMarkFrame(static_cast<uint32_t>(Gfx_GetPixel(kGfxBackScreen, 16, 16)))});
  }
  std::vector<PassSeen> passes;
};

class MoviePassClockTest : public FrameTest {};

TEST_F(MoviePassClockTest, SixHundredPassesAreTenSecondsOfTheClockTheMovieAndTheMix) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "needs the ffmpeg command";
  Headless_Config config;
  config.captureAudio = true;
  config.passLimit = 640;
  Start(TwoMaps(), config);
  ASSERT_TRUE(MakeMarkedMovie(G().DataPath + "marks.avi", "-c:v mpeg4 -c:a pcm_s16le", 11, 0));
  PassLog log;
  Game_PictureShowArgs at;
  G().PictureList.Show(1, 1, "marks.avi", at, false, false);
  ASSERT_EQ(G().PictureList.Find(1)->isMovie, 1);
  scene().RunFrameLoop();
  ASSERT_EQ(log.passes.size(), 640u);

  // From pass 30 to pass 630 the game's millisecond clock and the movie move on 10 s.
  const PassSeen& from = log.passes[29];
  const PassSeen& to = log.passes[629];
  ASSERT_EQ(to.pass - from.pass, 600);
  EXPECT_EQ(to.ms - from.ms, 10000);
  EXPECT_EQ(to.moviePosition - from.moviePosition, 10000);

  // Each pass mixed 1/60 s, the last one's begin included.
  const std::vector<float> mix = Headless_AudioCapture();
  ASSERT_EQ(mix.size() / 2, 641 * kFramesPerPass);
  // A pass that draws a white frame shows the movie at a clock that reached its mark; the
  // mix of that pass's time ends where the next pass's begins, at pass x 800 frames.
  std::vector<size_t> drawnAt;
  for (size_t p = 1; p < log.passes.size(); ++p) {
    if (log.passes[p].markDrawn && !log.passes[p - 1].markDrawn) {
      drawnAt.push_back(static_cast<size_t>(log.passes[p].pass) * kFramesPerPass);
    }
  }
  const std::vector<size_t> heard = BurstStarts(mix);
  ASSERT_EQ(drawnAt.size(), 10u);
  ASSERT_EQ(heard.size(), 10u);
  for (size_t k = 0; k < heard.size(); ++k) {
    // Heard within the pass before the one that draws it: less than 1/60 s ahead.
    EXPECT_LE(heard[k], drawnAt[k]) << "mark " << k + 1;
    EXPECT_GT(heard[k] + kFramesPerPass, drawnAt[k]) << "mark " << k + 1;
    // One second apart, to the frame: the sound never jumps to meet the clock.
    if (k > 0) EXPECT_NEAR(heard[k] - heard[k - 1], 48000.0, 1.0) << "mark " << k + 1;
  }
}

}  // namespace

}  // namespace movie_pass_clock_test
