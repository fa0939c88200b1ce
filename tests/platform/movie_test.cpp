// Movies as graphics: the four forms a game may use, made by the ffmpeg command at test time,
// play on the headless device's virtual clock; their frames are compared with ffmpeg's own
// decode of the same file. Seeking, pausing, speed and the end, files FFmpeg refuses, FFmpeg's
// own messages, the scaler made once per stream, and FFmpeg's libraries missing.
#include "platform/movie.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/file.h"
#include "platform/gfx.h"
#include "platform/headless.h"
#include "platform/log.h"
#include "platform/movie_decoder.h"
#include "platform/timer.h"
#include "support/movie_files.h"
#include "support/movie_suite.h"

namespace movie_test {

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 96, kHeight = 64, kRate = 30;

struct Form {
  const char* file;
  const char* codecs;
};
const Form kForms[] = {
    {"m.ogv", "-c:v libtheora -q:v 7 -c:a libvorbis"},
    {"m.mp4", "-c:v libx264 -pix_fmt yuv420p -c:a aac"},
    {"m.mpg", "-c:v mpeg1video -q:v 2 -c:a mp2"},
    {"m.avi", "-c:v mjpeg -q:v 3 -c:a pcm_s16le"},
};

class MovieTest : public MovieSuiteTest<MovieTest> {
 protected:
  static void SetUpTestSuite() {
    if (!HaveFfmpeg()) return;
    MakeFolder("movie_test");
    made_ = true;
    for (const Form& f : kForms)
      made_ = MakeTestMovie((folder_ / f.file).string(), f.codecs) && made_;
  }
  static std::string Path(const char* file) { return (folder_ / file).string(); }

  // The largest difference of one colour channel between the graphic and a frame.
  static int Distance(int32_t graph, const std::vector<uint32_t>& frame) {
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    if (!Gfx_ReadPixels(graph, pixels, &w, &h) || pixels.size() != frame.size()) return 1000;
    return ColourDistance(pixels, frame);
  }
};

TEST_F(MovieTest, EveryFormPlaysItsFramesInOrder) {
  for (const Form& f : kForms) {
    SCOPED_TRACE(f.file);
    const auto frames = FfmpegFrames(Path(f.file), kWidth, kHeight);
    ASSERT_EQ(frames.size(), 60u);
    const int32_t graph = Gfx_Load(Path(f.file), 0);
    ASSERT_GT(graph, 0);
    int w = 0, h = 0;
    Gfx_GetSize(graph, &w, &h);
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
    EXPECT_EQ(Movie_GetTotalFrames(graph), 60);
    EXPECT_EQ(Movie_GetFrameTime(graph), 33333);
    ASSERT_EQ(Movie_Play(graph, 1, 0), 0);
    // Passes of 16 or 17 ms (16.67 on average), as the frame loop waits.
    for (int pass = 1; pass <= 110; ++pass) {
      Time_Wait(pass % 3 == 0 ? 16 : 17);
      const int32_t ms = Movie_GetPosition(graph);
      const int64_t phase = (int64_t{ms} * kRate) % 1000;
      if (phase < 40 || phase > 960) continue;  // too near a frame boundary to name it
      const auto frame = static_cast<size_t>(int64_t{ms} * kRate / 1000);
      ASSERT_LE(Distance(graph, frames[std::min<size_t>(frame, 59)]), 3)
          << "pass " << pass << " at " << ms << " ms";
    }
    Gfx_DeleteGraph(graph);
  }
}

TEST_F(MovieTest, SeekPauseSpeedAndTheEnd) {
  const auto frames = FfmpegFrames(Path("m.mp4"), kWidth, kHeight);
  ASSERT_EQ(frames.size(), 60u);
  const int32_t graph = Gfx_Load(Path("m.mp4"), 0);
  ASSERT_GT(graph, 0);
  EXPECT_EQ(Movie_IsPlaying(graph), 0);  // opened paused on its first frame
  EXPECT_LE(Distance(graph, frames[0]), 3);

  ASSERT_EQ(Movie_Seek(graph, 1000), 0);
  EXPECT_EQ(Movie_GetPosition(graph), 1000);
  EXPECT_LE(Distance(graph, frames[30]), 3);
  Time_Wait(200);  // paused: the clock and the frame hold
  EXPECT_EQ(Movie_GetPosition(graph), 1000);
  EXPECT_LE(Distance(graph, frames[30]), 3);

  Movie_SetSpeed(graph, 2.0);
  Movie_Play(graph, 1, 0);
  Time_Wait(260);
  EXPECT_EQ(Movie_GetPosition(graph), 1520);
  EXPECT_LE(Distance(graph, frames[45]), 3);
  Movie_Pause(graph, 0);
  Movie_Seek(graph, 110);  // backwards
  EXPECT_LE(Distance(graph, frames[3]), 3);

  Movie_Play(graph, 1, 0);
  Time_Wait(5000);
  EXPECT_EQ(Movie_IsPlaying(graph), 0);  // ended, and stays ended
  EXPECT_EQ(Movie_GetPosition(graph), 2000);
  EXPECT_LE(Distance(graph, frames[59]), 3);
  Movie_Play(graph, 1, 0);
  EXPECT_EQ(Movie_IsPlaying(graph), 0);
  Movie_Seek(graph, 0);
  Movie_Play(graph, 1, 0);
  EXPECT_EQ(Movie_IsPlaying(graph), 1);

  EXPECT_EQ(Movie_SetSpeed(graph, 0.0), -1);
  const int32_t image = Gfx_MakeScreen(4, 4, 0);
  for (int result : {Movie_Play(image, 1, 0), Movie_Seek(image, 0), Movie_GetPosition(image),
                     Movie_IsPlaying(image), Movie_GetTotalFrames(image)}) {
    EXPECT_EQ(result, -1);
  }
  Gfx_DeleteGraph(graph);
  EXPECT_EQ(Movie_GetPosition(graph), -1);  // deleted with its graphic
}

TEST_F(MovieTest, FilesFfmpegRefusesGiveNoGraphic) {
  const std::string truncated = Path("cut.mp4");
  {
    std::ifstream in(Path("m.mp4"), std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    bytes.resize(bytes.size() / 3);
    std::ofstream(truncated, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  const std::string foreign = Path("text.mp4");
  std::ofstream(foreign) << "this is no movie at all, only a little text";
  EXPECT_EQ(Gfx_Load(foreign, 0), -1);
  EXPECT_EQ(Gfx_Load(Path("missing.avi"), 0), -1);
  // A movie under another movie extension plays: the probe picks the container.
  fs::copy_file(Path("m.ogv"), Path("ogg_named.avi"), fs::copy_options::overwrite_existing);
  const int32_t renamed = Gfx_Load(Path("ogg_named.avi"), 0);
  EXPECT_GT(renamed, 0);
  // The truncated file has its header but lost two thirds of its data; the moov atom of
  // an mp4 written by ffmpeg sits at the end, so nothing of it can be read.
  EXPECT_EQ(Gfx_Load(truncated, 0), -1);
}

// An MJPEG movie is full-range YUV, a pixel format FFmpeg's scaler warns about whenever one is
// made for it; its frames here are damaged as well, so the decoder complains of each.
TEST_F(MovieTest, FfmpegsMessagesGoToTheLogOncePerKindAndNotToStandardError) {
  std::ifstream in(Path("m.avi"), std::ios::binary);
  std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
  for (size_t at = bytes.size() / 10; at < bytes.size() * 9 / 10; at += 997) bytes[at] ^= 0x5A;
  const std::string damaged = Path("damaged.avi");
  std::ofstream(damaged, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  Movie_BlockLibrariesForTests(false);  // as at start: FFmpeg opened afresh, nothing logged yet
  const fs::path logFolder = folder_ / "log";
  fs::create_directories(logFolder);
  const std::string saved = File_GetCurrentDir();
  ASSERT_TRUE(File_SetProgramFolder(logFolder.string()));
  Log_SetEnabled(true);

  ::testing::internal::CaptureStderr();
  for (const std::string& movie : {Path("m.avi"), damaged}) {
    const int32_t graph = Gfx_Load(movie, 0);
    ASSERT_GT(graph, 0);
    Movie_Play(graph, 1, 0);
    for (int pass = 0; pass < 130; ++pass) {
      Time_Wait(17);
      int w = 0, h = 0;
      std::vector<uint32_t> pixels;
      Gfx_ReadPixels(graph, pixels, &w, &h);
    }
    Gfx_DeleteGraph(graph);
  }
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  Log_SetEnabled(false);
  File_SetCurrentDir(saved);

  std::ifstream logFile(logFolder / "Log.txt");
  const std::string log{std::istreambuf_iterator<char>(logFile), {}};
  std::istringstream lines(log);
  std::set<std::string> senders;
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count) {
    ASSERT_TRUE(line.starts_with("movie: ")) << line;
    senders.insert(line.substr(0, line.find(':', 7)));
  }
  EXPECT_NE(senders.count("movie: swscaler"), 0u) << log;
  EXPECT_NE(senders.count("movie: mjpeg"), 0u) << log;
  EXPECT_LT(count, 12) << "120 frames, 60 of them damaged:\n" << log;
}

TEST_F(MovieTest, TheScalerIsMadeOncePerStream) {
  for (const Form& f : kForms) {
    SCOPED_TRACE(f.file);
    std::string error;
    auto decoder = Movie_Decoder::Open(Path(f.file), error);
    ASSERT_TRUE(decoder) << error;
    std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
    for (int64_t us = 0; us <= 2000000; us += 16667) decoder->CopyFrameDue(us, pixels.data());
    EXPECT_EQ(decoder->scalerBuilds(), 1);
  }
}

// Without FFmpeg's libraries no movie opens; the reason is written once and the caller is
// told to report the first failed movie only. Once they are there again, movies play.
TEST_F(MovieTest, WithoutFfmpegsLibrariesMoviesFailAndTheReasonIsGivenOnce) {
  Movie_BlockLibrariesForTests(true);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(Gfx_Load(Path("m.mp4"), 0), -1);
  EXPECT_TRUE(Movie_ShouldReportFailure());
  EXPECT_EQ(Gfx_Load(Path("m.ogv"), 0), -1);
  EXPECT_FALSE(Movie_ShouldReportFailure());
  const std::string errors = ::testing::internal::GetCapturedStderr();
  Movie_BlockLibrariesForTests(false);
  std::istringstream lines(errors);
  int count = 0;
  for (std::string line; std::getline(lines, line);) ++count;
  EXPECT_EQ(count, 1) << errors;
  EXPECT_NE(errors.find("blocked for a test"), std::string::npos) << errors;

  const int32_t graph = Gfx_Load(Path("m.mp4"), 0);
  EXPECT_GT(graph, 0);
  EXPECT_EQ(Movie_Play(graph, 1, 0), 0);
  EXPECT_EQ(Gfx_Load(Path("missing.mp4"), 0), -1);
  EXPECT_TRUE(Movie_ShouldReportFailure());
}

}  // namespace

}  // namespace movie_test
