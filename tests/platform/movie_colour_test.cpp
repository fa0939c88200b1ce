// Colours as the stream tags them: a movie tagged BT.709 (as HD cameras and phones write
// them), in limited or full range, turns into the same RGB as ffmpeg's own conversion of it,
// bit for bit; untagged movies keep BT.601 limited range (full range for the JPEG formats).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/movie_decoder.h"
#include "support/movie_files.h"

namespace movie_colour_test {

namespace {

namespace fs = std::filesystem;

constexpr int kFrames = 3;  // at 25 frames per second
constexpr int kWidth = 64, kHeight = 48;

#define BT709 " -colorspace bt709 -color_primaries bt709 -color_trc bt709"
const char* const kForms[][2] = {
    {"bt709.mp4", "-c:v libx264 -pix_fmt yuv420p" BT709},
    {"bt709_full.mp4", "-c:v libx264 -pix_fmt yuv420p -color_range pc" BT709},
    {"bt709.mpg", "-c:v mpeg2video" BT709},
    {"bt709_444.mkv", "-c:v ffv1 -pix_fmt yuv444p" BT709},
    {"bt709_full.mkv", "-c:v ffv1 -pix_fmt yuv420p -color_range pc" BT709},
    {"bt601_full.mkv", "-c:v ffv1 -pix_fmt yuv420p -color_range pc"},
    {"bt601_full.mp4", "-c:v libx264 -pix_fmt yuv420p -color_range pc"},
    // Untagged: BT.601 as before.
    {"plain.mp4", "-c:v libx264 -pix_fmt yuv420p"},
    {"plain.mpg", "-c:v mpeg1video"},
    {"plain.ogv", "-c:v libtheora"},
    {"jpeg.avi", "-c:v mjpeg -pix_fmt yuvj420p"},
};
#undef BT709

TEST(MovieColourTest, EveryFrameConvertsAsFfmpegConvertsIt) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "needs the ffmpeg command";
  Headless_Start(Headless_Config{});
  const fs::path folder =
      fs::temp_directory_path() / ("movie_colour_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  std::vector<SilentMovie> movies;
  for (const auto& [file, codecs] : kForms)
    movies.push_back({(folder / file).string(), codecs, kWidth, kHeight});
  ASSERT_TRUE(MakeSilentMovies(movies, kFrames)) << "ffmpeg could not make the fixtures";
  const auto expected = FfmpegFramesOfEach(movies);
  for (size_t m = 0; m < movies.size(); ++m) {
    SCOPED_TRACE(movies[m].path);
    ASSERT_EQ(expected[m].size(), static_cast<size_t>(kFrames));
    std::string error;
    auto movie = Movie_Decoder::Open(movies[m].path, error);
    ASSERT_TRUE(movie) << error;
    std::vector<uint32_t> shown(static_cast<size_t>(kWidth) * kHeight);
    for (int i = 0; i < kFrames; ++i) {
      SCOPED_TRACE(i);
      ASSERT_TRUE(movie->CopyFrameDue(int64_t{i} * movie->frameTimeUs(), shown.data()));
      EXPECT_EQ(ColourDistance(shown, expected[m][static_cast<size_t>(i)]), 0);
    }
  }
  fs::remove_all(folder);
}

}  // namespace

}  // namespace movie_colour_test
