// The demo with a movie in place of its title card: MP4s whose widths the scaler's vector code
// does not fill in whole blocks (360 pixels, and a tiny one whose frame buffer is smaller than
// one such block) play where the card was, on the headless device, and the frames of the wide
// one are what the screen shows there.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "demo/demo_game.h"
#include "demo/demo_pictures.h"
#include "game_globals.h"
#include "harness/running_game.h"
#include "platform/headless.h"
#include "support/movie_files.h"

namespace demo_title_movie_test {

namespace {

constexpr const char* kTitleMovie = "Picture/demo_title.mp4";
constexpr int kMovieFrames = 10;

// The share of the movie's place on the screen (centred on the title's point, 320, 180) whose
// pixels equal those of the frame of the movie that matches best.
double ShareOfMoviePixels(const std::vector<std::vector<uint32_t>>& frames, int movieWidth,
                          int movieHeight) {
  std::vector<uint32_t> screen;
  int w = 0, h = 0;
  if (!Headless_LastFrame(screen, w, h) || w < 500 || h < 240) return 0;
  const int left = 320 - movieWidth / 2, top = 180 - movieHeight / 2;
  size_t best = 0;
  for (const std::vector<uint32_t>& frame : frames) {
    size_t same = 0;
    for (int y = 0; y < movieHeight; ++y) {
      for (int x = 0; x < movieWidth; ++x) {
        const uint32_t a = screen[static_cast<size_t>(top + y) * w + left + x];
        const uint32_t b = frame[static_cast<size_t>(y) * movieWidth + x];
        same += ColourDistance(a, b) <= 3 ? 1 : 0;
      }
    }
    best = std::max(best, same);
  }
  return static_cast<double>(best) / (movieWidth * movieHeight);
}

struct MovieSize {
  int width, height;
};

TEST(DemoTitleMovieTest, MoviesOfOddBlockWidthsPlayInTheTitlesPlace) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "needs the ffmpeg command";
  for (const MovieSize size : {MovieSize{360, 120}, MovieSize{2, 2}}) {
    SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
    Harness_TempFolder folder("demo_title_movie");
    std::string error;
    ASSERT_TRUE(BuildDemoGame(folder.path(), error)) << error;
    // The title event names the movie instead of the card.
    Writer_GameFolder game = DemoGameData();
    int renamed = 0;
    for (Writer_GameMap& map : game.maps) {
      for (Game_MapEventData& e : map.map.events) {
        for (Game_EventPage& page : e.pages) {
          for (Game_EventCommand& c : page.commands) {
            if (c.strings.empty() || c.strings[0] != kDemoTitleImage) continue;
            c.strings[0] = kTitleMovie;
            ++renamed;
          }
        }
      }
    }
    ASSERT_EQ(renamed, 1);
    ASSERT_TRUE(game.Write(folder.path()));
    const std::string movie = folder.path() + "/Data/" + kTitleMovie;
    ASSERT_TRUE(MakeSilentMovies(
        {{movie, "-c:v libx264 -pix_fmt yuv420p", size.width, size.height}}, kMovieFrames));
    const auto frames = FfmpegFrames(movie, size.width, size.height);
    ASSERT_EQ(frames.size(), static_cast<size_t>(kMovieFrames));

    Harness_RunningGame running(folder.path());
    ASSERT_TRUE(running.Start()) << running.error();
    running.RunTo(kDemoTitleFade + 20);  // faded in
    const Game_Picture* title = G().PictureList.Find(kDemoTitlePicture);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->isMovie, 1);
    // The title's text lies over the middle of the movie (and over the whole of a tiny one).
    if (size.width > 100) {
      EXPECT_GT(ShareOfMoviePixels(frames, size.width, size.height), 0.9);
    }
    EXPECT_TRUE(Headless_MessageLog().empty());
  }
}

}  // namespace

}  // namespace demo_title_movie_test
