// Movie pictures: looping by name, the position and length codes, what an erase does to
// the movie, and a file FFmpeg refuses. The movies are made by the ffmpeg command.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "picture_fixture.h"
#include "platform/movie.h"
#include "platform/snd_mixer.h"
#include "platform/timer.h"
#include "support/audio_support.h"
#include "support/movie_files.h"
#include "support/movie_marks.h"

namespace picturetest {
namespace {

namespace fs = std::filesystem;

class PictureMovieTest : public PictureTest {
 protected:
  void SetUp() override {
    if (!HaveFfmpeg()) GTEST_SKIP() << "needs the ffmpeg command";
    // Five seconds at 10 frames per second: 50 frames of 100 ms.
    ASSERT_TRUE(MakeTestMovie((folder_ / "Data" / "m.mp4").string(), "-c:v mpeg4 -c:a aac", "16x16",
                              10, 5));
  }
  // The movie's sound over the next `ms` of the clock, mixed in steps as the device
  // would: the RMS of the left side.
  static double Heard(int ms) {
    std::vector<float> all;
    std::vector<float> block(960 * 2);
    for (int t = 0; t < ms; t += 20) {
      Time_Wait(20);
      Snd_Mixer::Get().Mix(block.data(), 960);
      all.insert(all.end(), block.begin(), block.end());
    }
    return Audio_Rms(all, 0, all.size() / 2);
  }
  void CopyMovie(const std::string& name) {
    fs::copy_file(folder_ / "Data" / "m.mp4", folder_ / "Data" / name,
                  fs::copy_options::overwrite_existing);
  }
};

TEST_F(PictureMovieTest, LoopingIsMarkedByTheNameInOneOfTwoSpellings) {
  const struct {
    const char* name;
    int32_t loops;
  } cases[] = {{"a_loop.mp4", 1}, {"b_LOOP.mp4", 1}, {"c_Loop.mp4", 0}, {"dloop.mp4", 0}};
  int32_t number = 1;
  for (const auto& c : cases) {
    CopyMovie(c.name);
    const Game_Picture& p = ShowImage(number++, c.name);
    EXPECT_EQ(p.isMovie, 1) << c.name;
    EXPECT_EQ(p.movieLoops, c.loops) << c.name;
    EXPECT_EQ(p.moviePlaying, 1) << c.name;
  }
}

TEST_F(PictureMovieTest, LoopingMovieStartsAgainWhenItStops) {
  CopyMovie("m_loop.mp4");
  ShowImage(1, "m_loop.mp4");
  ShowImage(2, "m.mp4");
  Time_Wait(5200);
  Update();
  EXPECT_EQ(Picture(1).moviePlaying, 1);
  EXPECT_EQ(Picture(1).moviePosition, 0);
  EXPECT_EQ(Movie_IsPlaying(Picture(1).handle), 1);
  EXPECT_EQ(Picture(2).moviePlaying, 0);
  EXPECT_EQ(Picture(2).GetProperty(21), 5000);
}

// An MPEG program stream of small frames, whose length libavformat estimates well short of
// its 90 frames: it is as long as they are, shows the last one, and starts again only then.
TEST_F(PictureMovieTest, LoopingProgramStreamStartsAgainAtItsTrueEnd) {
  const std::string path = (folder_ / "Data" / "p_loop.mpg").string();
  ASSERT_TRUE(MakeEndMarkedMovies({{path, "-c:v mpeg2video -c:a mp2 -f mpeg", 30, 3, true}}));
  ShowImage(1, "p_loop.mpg");
  EXPECT_EQ(Picture(1).GetProperty(22), 90 * 33333 / 1000);
  int elapsed = 0;
  bool lastShown = false;  // the last frame, white, was shown in the pass before
  for (int pass = 0; elapsed < 4000; ++pass) {
    const int step = pass % 3 == 2 ? 16 : 17;
    Time_Wait(step);
    elapsed += step;
    const bool white = IsMarkFrame(static_cast<uint32_t>(Gfx_GetPixel(Picture(1).handle, 16, 16)));
    Update();
    if (Picture(1).moviePosition == 0) break;
    lastShown = white;
  }
  EXPECT_EQ(elapsed, 3000);
  EXPECT_TRUE(lastShown);
  EXPECT_EQ(Picture(1).moviePlaying, 1);
  EXPECT_EQ(Movie_IsPlaying(Picture(1).handle), 1);
}

TEST_F(PictureMovieTest, PositionNearTheEndOfAStoppedMovieReadsAsItsEnd) {
  Game_Picture& p = ShowImage(1, "m.mp4");
  EXPECT_EQ(p.GetProperty(22), 5000);
  Movie_Seek(p.handle, 4990);
  Movie_Pause(p.handle, 0);
  Update();
  EXPECT_EQ(Picture(1).GetProperty(21), 5000);
  Movie_Seek(Picture(1).handle, 4900);
  EXPECT_EQ(Picture(1).GetProperty(21), 4900);
  Movie_Play(Picture(1).handle, 1, 0);
  Update();
  EXPECT_EQ(Picture(1).GetProperty(21), 4900);  // playing: its real position
}

TEST_F(PictureMovieTest, InstantEraseStopsAMovieNoOtherPictureShows) {
  ShowImage(1, "m.mp4");
  ShowImage(2, "m.mp4");
  const int32_t movie = Picture(1).handle;
  ASSERT_EQ(Picture(2).handle, movie);
  EXPECT_GT(Heard(200), 0.02);
  Picture(1).Erase(0, 0, kPictureKeepColourBit);
  EXPECT_EQ(Movie_IsPlaying(movie), 1);
  Picture(2).Erase(0, 0, kPictureKeepColourBit);
  EXPECT_EQ(Movie_IsPlaying(movie), 0);
  EXPECT_LT(Heard(200), 0.001);  // its sound stops with it
  // The entry stays cached; a new show starts it from the beginning.
  Time_Wait(700);
  ShowImage(3, "m.mp4");
  EXPECT_EQ(Movie_IsPlaying(movie), 1);
  EXPECT_EQ(Movie_GetPosition(movie), 0);
}

TEST_F(PictureMovieTest, FileThatIsNoMovieGetsTheMovieMessage) {
  std::ofstream(folder_ / "Data" / "fake.mp4") << "no movie here";
  EXPECT_TRUE(ShowImage(1, "fake.mp4").erased);
  const std::string error = TakeError();
  EXPECT_TRUE(error.starts_with("■LoadGraphic error:動画ファイルは読み込めません\n")) << error;
  EXPECT_NE(error.find("Data/fake.mp4"), std::string::npos);
}

// Without FFmpeg's libraries the first movie gives the movie message, later ones nothing, and
// every other picture shows as before.
TEST_F(PictureMovieTest, WithoutFfmpegsLibrariesOnlyTheFirstMovieIsReported) {
  WriteImage("red.png", 4, 4, {kRed});
  Movie_BlockLibrariesForTests(true);
  EXPECT_TRUE(ShowImage(1, "m.mp4").erased);
  EXPECT_TRUE(TakeError().starts_with("■LoadGraphic error:動画ファイルは読み込めません\n"));
  CopyMovie("n.mp4");
  EXPECT_TRUE(ShowImage(2, "n.mp4").erased);
  EXPECT_TRUE(ShowImage(3, "m.mp4").erased);
  EXPECT_EQ(TakeError(), "");
  EXPECT_FALSE(ShowImage(4, "red.png").erased);
  Movie_BlockLibrariesForTests(false);
  EXPECT_FALSE(ShowImage(5, "m.mp4").erased);
  EXPECT_EQ(Picture(5).isMovie, 1);
}

}  // namespace
}  // namespace picturetest
