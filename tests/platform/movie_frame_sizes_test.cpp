// Movies of any size in every pixel format the four containers' codecs give: narrow, odd and
// one-pixel pictures decode whole, frame by frame, each the size of the picture and equal to
// ffmpeg's own decode. The scaler's vector code writes whole blocks of pixels past a row's
// end, so these sizes are the ones that would overrun a buffer cut to the picture.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/movie_decoder.h"
#include "support/movie_files.h"
#include "support/movie_suite.h"

namespace movie_frame_sizes_test {

namespace {

namespace fs = std::filesystem;

constexpr int kFrames = 4;  // at 25 frames per second

struct SizeCase {
  const char* file;
  const char* codecs;
  int width, height;
};
// Tiny pictures of an even height in the subsampled formats are the ones the scaler's block
// stores reach furthest past: 60 bytes past a picture of 8.
const SizeCase kSizes[] = {
    {"x264_376.mp4", "-c:v libx264 -pix_fmt yuv420p", 376, 6},
    {"x264_392.mp4", "-c:v libx264 -pix_fmt yuv420p", 392, 8},
    {"x264_2.mp4", "-c:v libx264 -pix_fmt yuv420p", 2, 2},
    {"x264_444_1.mp4", "-c:v libx264 -pix_fmt yuv444p", 1, 1},
    {"x264_444_65.mp4", "-c:v libx264 -pix_fmt yuv444p", 65, 3},
    {"mpeg4_1.mp4", "-c:v mpeg4", 1, 2},
    {"mpeg4_33.mp4", "-c:v mpeg4", 33, 17},
    {"mpeg1_1.mpg", "-c:v mpeg1video", 1, 2},
    {"mpeg1_3.mpg", "-c:v mpeg1video", 3, 4},
    {"mpeg1_65.mpg", "-c:v mpeg1video", 65, 65},
    {"mpeg2_7.mpg", "-c:v mpeg2video", 7, 2},
    // FFmpeg's Theora decoder takes no picture much smaller than its coded frame.
    {"theora_31.ogv", "-c:v libtheora -pix_fmt yuv420p", 31, 16},
    {"theora_422_63.ogv", "-c:v libtheora -pix_fmt yuv422p", 63, 35},
    {"theora_444_33.ogv", "-c:v libtheora -pix_fmt yuv444p", 33, 32},
    {"mjpeg_1.avi", "-c:v mjpeg -pix_fmt yuvj420p", 1, 2},
    {"mjpeg_5.avi", "-c:v mjpeg -pix_fmt yuvj420p", 5, 3},
    {"mjpeg_422_3.avi", "-c:v mjpeg -pix_fmt yuvj422p", 3, 4},
    {"mjpeg_444_1.avi", "-c:v mjpeg -pix_fmt yuvj444p", 1, 1},
    {"bgr24_65.avi", "-c:v rawvideo -pix_fmt bgr24", 65, 1},
    {"rgb24_1.avi", "-c:v png -pix_fmt rgb24", 1, 2},
    {"pal8_7.avi", "-c:v png -pix_fmt pal8", 7, 9},
    {"pal8_raw_3.avi", "-c:v rawvideo -pix_fmt pal8", 3, 65},
    {"rgb555_12.avi", "-c:v msvideo1", 12, 4},
    // Lossless RGB whose fourth byte is padding, not alpha.
    {"huffyuv_bgr0_5.avi", "-c:v huffyuv -pix_fmt bgr0", 5, 3},
    {"ffv1_bgr0_33.avi", "-c:v ffv1 -pix_fmt bgr0", 33, 17},
};

class MovieFrameSizesTest : public MovieSuiteTest<MovieFrameSizesTest> {
 protected:
  static void SetUpTestSuite() {
    if (!HaveFfmpeg()) return;
    MakeFolder("movie_sizes");
    for (const SizeCase& c : kSizes)
      movies_.push_back({(folder_ / c.file).string(), c.codecs, c.width, c.height});
    made_ = MakeSilentMovies(movies_, kFrames);
    if (made_) expected_ = FfmpegFramesOfEach(movies_);
  }

  static inline std::vector<SilentMovie> movies_;
  static inline std::vector<std::vector<std::vector<uint32_t>>> expected_;
};

TEST_F(MovieFrameSizesTest, EverySizeAndPixelFormatDecodesWholeAsFfmpegDoes) {
  for (size_t m = 0; m < movies_.size(); ++m) {
    const SilentMovie& c = movies_[m];
    SCOPED_TRACE(c.path);
    const auto& expected = expected_[m];
    ASSERT_EQ(expected.size(), static_cast<size_t>(kFrames));
    std::string error;
    auto movie = Movie_Decoder::Open(c.path, error);
    ASSERT_TRUE(movie) << error;
    ASSERT_EQ(movie->width(), c.width);
    ASSERT_EQ(movie->height(), c.height);
    // One pixel more than the picture on each side, to see that nothing is written there.
    const uint32_t guard = 0x5A5A5A5Au;
    const size_t pixels = static_cast<size_t>(c.width) * static_cast<size_t>(c.height);
    std::vector<uint32_t> frame(pixels + 2, guard);
    for (int i = 0; i < kFrames; ++i) {
      SCOPED_TRACE(i);
      const int64_t due = int64_t{i} * movie->frameTimeUs() + movie->frameTimeUs() / 2;
      EXPECT_TRUE(movie->CopyFrameDue(due, frame.data() + 1));
      const std::vector<uint32_t> shown(frame.begin() + 1, frame.end() - 1);
      EXPECT_EQ(shown, expected[static_cast<size_t>(i)]);  // alpha too
    }
    EXPECT_FALSE(movie->CopyFrameDue(movie->durationUs() + 1000000, frame.data() + 1));
    EXPECT_EQ(frame.front(), guard);
    EXPECT_EQ(frame.back(), guard);
  }
}

// Pictures of over 32 MB each in ARGB (lossless captures of 3000x2800 and up): one buffer
// holds the frame decoded ahead, beside the graphic, however the movie is played and sought,
// so no frame is held more than twice.
TEST_F(MovieFrameSizesTest, AMovieOfHugePicturesDecodesOneFrameAhead) {
  const SilentMovie huge{(folder_ / "huge.avi").string(), "-c:v huffyuv", 3000, 2800};
  ASSERT_TRUE(MakeSilentMovies({huge}, 2));
  std::string error;
  auto movie = Movie_Decoder::Open(huge.path, error);
  ASSERT_TRUE(movie) << error;
  std::vector<uint32_t> frame(static_cast<size_t>(huge.width) * huge.height);
  EXPECT_TRUE(movie->CopyFrameDue(0, frame.data()));
  movie->Seek(0);  // as every show does
  for (int64_t ms : {0, 40}) EXPECT_TRUE(movie->CopyFrameDue(ms * 1000, frame.data())) << ms;
  movie->Seek(20000);  // between the two frames
  for (int64_t ms : {20, 50}) EXPECT_TRUE(movie->CopyFrameDue(ms * 1000, frame.data())) << ms;
  EXPECT_EQ(movie->pictureBuffers(), 1);
}

}  // namespace

}  // namespace movie_frame_sizes_test
