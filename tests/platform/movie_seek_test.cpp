// Seeks in MPEG program streams, which carry no index: the forms VCD, SVCD and DVD tools write
// (MPEG-1 and MPEG-2, groups of 12 and 15 pictures with B-frames), made by the ffmpeg command,
// and streams of small flat frames, as still title cards are, that share one timestamp by the
// dozen. After every seek, and from the start, the frame shown is the one ffmpeg's own decode
// of the whole file has at that time: never a later keyframe held until the clock reaches it,
// nor a frame timed from the wrong timestamp.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/gfx.h"
#include "platform/headless.h"
#include "platform/movie.h"
#include "platform/movie_decoder.h"
#include "platform/timer.h"
#include "support/movie_files.h"
#include "support/movie_marks.h"
#include "support/movie_suite.h"

namespace movie_seek_test {

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 96, kHeight = 64, kSeconds = 3;

struct Form {
  const char* file;
  const char* codecs;
  int rate;
};
const Form kForms[] = {
    {"vcd.mpg", "-c:v mpeg1video -g 15 -bf 2 -c:a mp2 -f vcd", 25},
    {"svcd.mpg", "-c:v mpeg2video -g 12 -bf 2 -c:a mp2 -f svcd", 30},
    {"dvd.mpg", "-c:v mpeg2video -g 15 -bf 2 -c:a ac3 -f dvd", 25},
    {"mpeg1.mpg", "-c:v mpeg1video -g 12 -bf 2 -c:a mp2 -f mpeg", 30},
    {"vob.mpg", "-c:v mpeg2video -g 15 -bf 2 -c:a mp2 -f vob", 30},
};

// 32x32 flat frames of a grey of their own, a few bytes each: only the first frame of each of
// the file's packets has a timestamp, and after a seek libavformat's parser times the others
// from the wrong one.
constexpr int kSmallSide = 32;
const EndMarkedMovie kSmallForms[] = {
    {"", "-c:v mpeg2video -f mpeg", 30, 3, false},
    {"", "-c:v mpeg2video -c:a mp2 -f mpeg", 30, 6, true},
    // B-frames: pictures are decoded out of the order they are shown in.
    {"", "-c:v mpeg2video -g 15 -bf 2 -c:a mp2 -f vob", 25, 3, true},
};

// Seeks `movie` forwards and back to each of `targets` (in ms) within its `frames` (ffmpeg's,
// `rate` a second): the frame due is the last of them at or before the target, and the frame
// after it follows.
void ExpectEverySeekShowsTheFrameDue(Movie_Decoder& movie,
                                     const std::vector<std::vector<uint32_t>>& frames, int rate,
                                     std::initializer_list<int64_t> targets) {
  std::vector<uint32_t> shown(static_cast<size_t>(movie.width()) * movie.height());
  for (int64_t ms : targets) {
    SCOPED_TRACE(ms);
    movie.Seek(ms * 1000);
    ASSERT_TRUE(movie.CopyFrameDue(ms * 1000, shown.data()));
    const auto due = static_cast<size_t>(ms * rate / 1000);
    ASSERT_LT(due, frames.size());
    EXPECT_EQ(ColourDistance(shown, frames[due]), 0);
    const int64_t next = (static_cast<int64_t>(due) + 1) * 1000000 / rate + 1;
    if (due + 1 < frames.size() && movie.CopyFrameDue(next, shown.data())) {
      EXPECT_EQ(ColourDistance(shown, frames[due + 1]), 0);
    }
  }
}

class MovieSeekTest : public MovieSuiteTest<MovieSeekTest> {
 protected:
  static void SetUpTestSuite() {
    if (!HaveFfmpeg()) return;
    MakeFolder("movie_seek");
    made_ = true;
    for (const Form& f : kForms) {
      const std::string path = (folder_ / f.file).string();
      made_ = MakeTestMovie(path, f.codecs, "96x64", f.rate, kSeconds) && made_;
      frames_.push_back(FfmpegFrames(path, kWidth, kHeight));
    }
    std::vector<EndMarkedMovie> small(std::begin(kSmallForms), std::end(kSmallForms));
    std::vector<SilentMovie> decoded;
    for (size_t i = 0; i < small.size(); ++i) {
      small[i].path = (folder_ / ("small" + std::to_string(i) + ".mpg")).string();
      decoded.push_back({small[i].path, "", kSmallSide, kSmallSide});
    }
    made_ = MakeEndMarkedMovies(small) && made_;
    if (made_) smallFrames_ = FfmpegFramesOfEach(decoded);
  }
  static inline std::vector<std::vector<std::vector<uint32_t>>> frames_;       // ffmpeg's, per form
  static inline std::vector<std::vector<std::vector<uint32_t>>> smallFrames_;  // of kSmallForms
};

// Seeks forwards and back, onto frame times and between them, into the first group and past
// the last keyframe: the frame due is the last of ffmpeg's frames at or before the target.
TEST_F(MovieSeekTest, EverySeekShowsTheFrameDueAtItsTarget) {
  for (size_t i = 0; i < std::size(kForms); ++i) {
    const Form& f = kForms[i];
    SCOPED_TRACE(f.file);
    const auto& frames = frames_[i];
    ASSERT_EQ(frames.size(), static_cast<size_t>(kSeconds * f.rate));
    std::string error;
    auto movie = Movie_Decoder::Open((folder_ / f.file).string(), error);
    ASSERT_TRUE(movie) << error;
    ExpectEverySeekShowsTheFrameDue(*movie, frames, f.rate,
                                    {0, 120, 1000, 1250, 520, 2010, 0, 2960, 1500, 90, 1234, 2900});
  }
}

// The same where small frames share a timestamp by the dozen: the seek lands in the middle of
// a frame begun before it, whose end the parser hands the timestamp of the frame after it. The
// frame shown must not lie half a frame or a frame late, nor 2.5 frames early (B-frames: at
// 2860 ms the last frame, due at 2960 ms).
TEST_F(MovieSeekTest, EverySeekShowsTheFrameDueWhereSmallFramesShareATimestamp) {
  for (size_t i = 0; i < std::size(kSmallForms); ++i) {
    const EndMarkedMovie& f = kSmallForms[i];
    SCOPED_TRACE(f.codecs);
    const auto& frames = smallFrames_[i];
    ASSERT_GE(frames.size(), static_cast<size_t>(f.rate * f.seconds));
    std::string error;
    auto movie =
        Movie_Decoder::Open((folder_ / ("small" + std::to_string(i) + ".mpg")).string(), error);
    ASSERT_TRUE(movie) << error;
    ExpectEverySeekShowsTheFrameDue(*movie, frames, f.rate, {2860, 1000, 2210, 520, 1500, 90});
    if (f.seconds >= 6) ExpectEverySeekShowsTheFrameDue(*movie, frames, f.rate, {4500, 5910, 3020});
  }
}

// A movie shown as a picture is sought to 0 and played: its first frame shows first, and
// every frame after it comes when its time does.
TEST_F(MovieSeekTest, AMovieShownFromItsStartShowsItsFirstFrameFirst) {
  for (size_t i = 0; i < std::size(kForms); ++i) {
    const Form& f = kForms[i];
    SCOPED_TRACE(f.file);
    const auto& frames = frames_[i];
    ASSERT_EQ(frames.size(), static_cast<size_t>(kSeconds * f.rate));
    const int32_t graph = Gfx_Load((folder_ / f.file).string(), 0);
    ASSERT_GT(graph, 0);
    ASSERT_EQ(Movie_Seek(graph, 0), 0);
    ASSERT_EQ(Movie_Play(graph, 1, 0), 0);
    for (int pass = 0; pass < 60; ++pass) {
      if (pass > 0) Time_Wait(pass % 3 == 0 ? 16 : 17);
      const int32_t ms = Movie_GetPosition(graph);
      const int64_t phase = int64_t{ms} * f.rate % 1000;
      if (phase > 1000 - f.rate) continue;  // within a millisecond of the next frame
      std::vector<uint32_t> pixels;
      int w = 0, h = 0;
      ASSERT_TRUE(Gfx_ReadPixels(graph, pixels, &w, &h));
      const auto due = static_cast<size_t>(int64_t{ms} * f.rate / 1000);
      ASSERT_EQ(ColourDistance(pixels, frames[due]), 0) << "pass " << pass << " at " << ms << " ms";
    }
    Gfx_DeleteGraph(graph);
  }
}

}  // namespace

}  // namespace movie_seek_test
