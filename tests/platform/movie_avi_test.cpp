// AVIs with B-frames, as old games' intros are: MPEG-4 part 2 (DivX, and Xvid with its B-frames
// packed into the chunk of the frame before them) and MPEG-2, made by the ffmpeg command, with
// one without B-frames beside them. AVI gives decoding times only, so a picture's time is the
// one FFmpeg's decoder makes of them; from the start and after every seek, the frame shown is
// the one ffmpeg's own decode has at that time by the times it gives its frames.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/movie_decoder.h"
#include "support/movie_files.h"
#include "support/movie_suite.h"

namespace movie_avi_test {

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 96, kHeight = 64, kRate = 25, kSeconds = 3;

struct Form {
  const char* file;
  const char* codecs;
};
// Groups of 15 end the file on a keyframe decoded before the B-frames shown ahead of it: the
// last picture comes only as the decoder drains, with no time of its own.
const Form kForms[] = {
    {"divx.avi", "-c:v mpeg4 -bf 2 -g 15 -vtag DX50 -c:a pcm_s16le"},
    {"xvid_packed.avi", "-c:v libxvid -bf 2 -g 15 -c:a libmp3lame"},
    {"mpeg2.avi", "-c:v mpeg2video -bf 2 -g 15 -an"},
    {"no_b_frames.avi", "-c:v mpeg4 -bf 0 -g 12 -vtag XVID -c:a pcm_s16le"},
};

class MovieAviTest : public MovieSuiteTest<MovieAviTest> {
 protected:
  static void SetUpTestSuite() {
    if (!HaveFfmpeg()) return;
    MakeFolder("movie_avi");
    // One ffmpeg run: each output but the last takes its options and path here.
    std::string outputs;
    for (const Form& f : kForms) {
      if (!paths_.empty()) outputs += " '" + paths_.back() + "' ";
      outputs += f.codecs;
      paths_.push_back((folder_ / f.file).string());
    }
    made_ = MakeTestMovie(paths_.back(), outputs, "96x64", kRate, kSeconds);
    // Xvid's packed B-frames taken apart, as ffmpeg's advice for such files has it: the copy's
    // index calls a B-frame after each keyframe a keyframe too.
    const std::string unpack = "ffmpeg -nostdin -v error -y -i '" +
                               (folder_ / "xvid_packed.avi").string() +
                               "' -c copy -bsf:v mpeg4_unpack_bframes '" +
                               (folder_ / "xvid_unpacked.avi").string() + "' >/dev/null 2>&1";
    paths_.push_back((folder_ / "xvid_unpacked.avi").string());
    made_ = made_ && std::system(unpack.c_str()) == 0;
    if (made_) decoded_ = FfmpegTimedFramesOfEach(paths_, kWidth, kHeight);
  }

  static inline std::vector<std::string> paths_;    // kForms' and the unpacked copy
  static inline std::vector<TimedFrames> decoded_;  // ffmpeg's, per path
};

// Just before and just after each of ffmpeg's frame times, from the first frame to the last.
TEST_F(MovieAviTest, APlayFromTheStartShowsTheFrameDueAtEachTime) {
  for (size_t i = 0; i < paths_.size(); ++i) {
    SCOPED_TRACE(paths_[i]);
    const TimedFrames& ffmpeg = decoded_[i];
    ASSERT_GE(ffmpeg.frames.size(), static_cast<size_t>(kSeconds * kRate) - 2);
    std::string error;
    auto movie = Movie_Decoder::Open(paths_[i], error);
    ASSERT_TRUE(movie) << error;
    std::vector<uint32_t> shown(static_cast<size_t>(kWidth) * kHeight);
    for (int64_t at : ffmpeg.timesUs) {
      for (int64_t t : {at - 1, at + 1}) {
        movie->CopyFrameDue(t, shown.data());
        ASSERT_EQ(ColourDistance(shown, ffmpeg.frames[ffmpeg.DueAt(t)]), 0) << "at " << t << " us";
      }
    }
  }
}

// Forwards and back, into the first group, between frame times and into the last group, whose
// keyframe is the file's last packet but one: the frame due, then the one after it.
TEST_F(MovieAviTest, EverySeekShowsTheFrameDue) {
  for (size_t i = 0; i < paths_.size(); ++i) {
    SCOPED_TRACE(paths_[i]);
    const TimedFrames& ffmpeg = decoded_[i];
    std::string error;
    auto movie = Movie_Decoder::Open(paths_[i], error);
    ASSERT_TRUE(movie) << error;
    std::vector<uint32_t> shown(static_cast<size_t>(kWidth) * kHeight);
    for (int64_t ms : {1000, 2960, 120, 1250, 2990, 520, 0, 2010, 2945, 1500, 90}) {
      SCOPED_TRACE(ms);
      movie->Seek(ms * 1000);
      movie->CopyFrameDue(ms * 1000, shown.data());
      const size_t due = ffmpeg.DueAt(ms * 1000);
      EXPECT_EQ(ColourDistance(shown, ffmpeg.frames[due]), 0);
      if (due + 1 < ffmpeg.frames.size()) {
        movie->CopyFrameDue(ffmpeg.timesUs[due + 1], shown.data());
        EXPECT_EQ(ColourDistance(shown, ffmpeg.frames[due + 1]), 0);
      }
    }
  }
}

}  // namespace

}  // namespace movie_avi_test
