// The frame loop's timing on the headless device's virtual clock: which passes draw, how
// long passes take in the two modes, and the switch between the modes. A pass here is the
// timing step followed by a frame that costs a given number of milliseconds and draws
// when the timing allows it, as the frame update does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "game_globals.h"
#include "platform/headless.h"
#include "platform/sys.h"
#include "platform/timer.h"
#include "shell/frame_rate.h"
#include "shell/frame_timing.h"
#include "shell/game_scene.h"

namespace {

class FrameTimingTest : public ::testing::Test {
 protected:
  FrameTimingTest() { Headless_Start(Headless_Config{}); }
  ~FrameTimingTest() override { Sys_End(); }

  // Runs `passes` passes; `workMs(p)` is the cost of the frame of pass p (0-based). Returns
  // the draw decisions, "D" for a pass that draws and "." for one that does not.
  std::string Run(int passes, const std::function<int(int)>& workMs, bool countRate = false) {
    Game_Scene scene;
    StartFrameTiming(scene, timing_);
    std::string draws;
    starts_.clear();
    rates_.clear();
    for (int p = 0; p < passes; ++p) {
      rates_.push_back(g_->GameScreen.measuredFps);
      WaitForNextPass(scene, timing_);
      starts_.push_back(scene.lastPassStartMicros);
      draws += scene.drawThisPass ? 'D' : '.';
      if (countRate) CountFrameRate(true);
      Time_Wait(workMs(p));
      scene.drewLastPass = scene.drawThisPass;
      if (scene.drawThisPass) scene.drawAccumulator = 0.0f;
    }
    return draws;
  }
  void SetRates(int fps, int multiplier, float frameStep) {
    g_->GameScreen.measuredFps = fps;
    g_->FrameMultiplier = multiplier;
    g_->GameSystem.frameStep = frameStep;
  }
  int64_t Interval(size_t pass) const { return starts_[pass] - starts_[pass - 1]; }

  ScopedGlobals g_;
  Game_FrameTiming timing_;
  std::vector<int64_t> starts_;  // µs at which each pass's timing ended
  std::vector<int> rates_;       // the measured rate each pass's timing went by
};

}  // namespace

TEST_F(FrameTimingTest, DrawCadenceFollowsTheFrameStepInBothModes) {
  struct Case {
    int fps;  // 60: precise mode, 0: catch-up mode (nothing measured yet)
    float step;
    int workMs;
    std::string draws;
  };
  const std::vector<Case> cases = {
      {60, 1.0f, 2, "DDDDDDDDDDDD"},
      {60, 0.5f, 2, ".D.D.D.D.D.D"},
      {60, 0.25f, 2, "...D...D...D"},
      {0, 1.0f, 5, "DDDDDDDDDDDD"},
      {0, 0.5f, 5, ".D.D.D.D.D.D"},
      {0, 0.25f, 5, "...D...D...D"},
      // The precise mode never skips: a slow machine just runs slower.
      {60, 1.0f, 30, "DDDDDDDDDDDD"},
      // Catch-up mode always late: at most one pass in two goes undrawn.
      {0, 1.0f, 30, "DD.D.D.D.D.D"},
  };
  for (const Case& c : cases) {
    SetRates(c.fps, 1, c.step);
    EXPECT_EQ(Run(12, [&](int) { return c.workMs; }), c.draws)
        << "fps " << c.fps << " step " << c.step << " work " << c.workMs;
  }
}

TEST_F(FrameTimingTest, PreciseModePassesLastJustOver16650Microseconds) {
  SetRates(60, 1, 1.0f);
  Run(20, [](int) { return 3; });
  for (size_t p = 1; p < starts_.size(); ++p) {
    EXPECT_GT(Interval(p), kPrecisePassMicros) << p;
    EXPECT_LE(Interval(p), 17000) << p;  // a refresh of the virtual clock's 60 Hz display
  }
  EXPECT_EQ(g_->GameScreen.frameTimeCarry, 0);
}

// The gaps between shown frames (each pass's timing ends just before it shows the frame of
// the pass before), in microseconds, and how far the 90th percentile of them lies from
// `periodMicros`.
int64_t Percentile90Deviation(const std::vector<int64_t>& starts, size_t from,
                              int64_t periodMicros) {
  std::vector<int64_t> deviations;
  for (size_t p = from + 1; p < starts.size(); ++p) {
    deviations.push_back(std::abs(starts[p] - starts[p - 1] - periodMicros));
  }
  std::sort(deviations.begin(), deviations.end());
  return deviations[deviations.size() * 9 / 10];
}

TEST_F(FrameTimingTest, CatchUpModeShowsFramesEvenlyAFrameApart) {
  struct Case {
    int multiplier;
    const char* work;
    std::function<int(int)> workMs;
  };
  const Case cases[] = {
      {1, "2 ms", [](int) { return 2; }},
      {1, "1 to 14 ms", [](int p) { return (p * 7) % 14 + 1; }},
      {2, "2 ms", [](int) { return 2; }},
      {2, "1 to 30 ms", [](int p) { return (p * 13) % 30 + 1; }},
  };
  for (const Case& c : cases) {
    SetRates(0, c.multiplier, 1.0f);
    const int passes = 60 / c.multiplier * 2;
    const std::string draws = Run(passes, c.workMs);
    EXPECT_EQ(draws, std::string(static_cast<size_t>(passes), 'D')) << c.work;
    const int64_t period = c.multiplier * 50000 / 3;  // three frames to threeFrameMs
    EXPECT_LE(Percentile90Deviation(starts_, 1, period), 2000)
        << "multiplier " << c.multiplier << ", frames of " << c.work;
    // Still the rate of the frame lengths: two seconds' worth of passes take two seconds.
    EXPECT_NEAR((starts_.back() - starts_[1]) / 1000.0, (passes - 2) * period / 1000.0, 20)
        << "multiplier " << c.multiplier << ", frames of " << c.work;
  }
}

TEST_F(FrameTimingTest, TheLoopStartsWithEveryTimingFieldAfresh) {
  Game_Scene scene;
  scene.drawThisPass = true;
  scene.drewLastPass = true;
  scene.drawAccumulator = 3.0f;
  timing_.skipRun = 2;
  timing_.lateMs = 40;
  StartFrameTiming(scene, timing_);
  EXPECT_FALSE(scene.drawThisPass);
  EXPECT_FALSE(scene.drewLastPass);
  EXPECT_EQ(scene.drawAccumulator, 0.0f);
  EXPECT_EQ(timing_.skipRun, 0);
  EXPECT_EQ(timing_.lateMs, 0);
}

TEST_F(FrameTimingTest, CatchUpModeKeepsThreeDrawnFramesToThreeFrameLengths) {
  struct Case {
    int multiplier;
    int passes;
    int64_t totalMs;  // the frame rate's worth of passes takes about one second
  };
  for (const Case& c : {Case{1, 60, 1000}, Case{2, 30, 1000}}) {
    SetRates(0, c.multiplier, 1.0f);
    const std::string draws = Run(c.passes + 2, [](int) { return 4; });
    EXPECT_EQ(draws, std::string(static_cast<size_t>(c.passes) + 2, 'D'));
    // From the second pass on: the first one measures from the loop's entry.
    const int64_t total = (starts_.back() - starts_[1]) / 1000;
    EXPECT_NEAR(total, c.totalMs, 20) << "multiplier " << c.multiplier;
    for (size_t p = 3; p < starts_.size(); ++p) {
      // Three frames to threeFrameMs, each pass starting within the millisecond its clock
      // check takes.
      const int64_t three = starts_[p] - starts_[p - 3];
      EXPECT_GE(three, (c.multiplier == 1 ? 50 : 100) * 1000 - 1000) << p;
    }
    EXPECT_LT(g_->GameScreen.frameTimeCarry, 0);  // the waits ran ahead
  }
}

TEST_F(FrameTimingTest, LatenessIsMeasuredAfreshAfterAPassThatDidNotDraw) {
  SetRates(0, 1, 1.0f);
  // Pass 2's frame takes 100 ms: pass 3 is late and skips; pass 4 measures anew (5 - 17).
  const std::string draws = Run(5, [](int p) { return p == 2 ? 100 : 5; });
  EXPECT_EQ(draws, "DDD.D");
  EXPECT_EQ(timing_.lateMs, 5 - 17);
  EXPECT_EQ(timing_.skipRun, 0);
}

TEST_F(FrameTimingTest, MeasuredRateSwitchesToThePreciseModeAndBack) {
  SetRates(0, 1, 1.0f);
  g_->FrameRate = Game_FrameRateCounter();
  // Light frames: catch-up mode paces about 60 passes a second, the count reaches 54 after
  // two half-second windows and the precise mode takes over.
  Run(
      90, [](int) { return 2; }, true);
  EXPECT_GE(g_->GameScreen.measuredFps, kPreciseModeFps);
  for (size_t p = 0; p < 30; ++p) EXPECT_LT(rates_[p], kPreciseModeFps) << p;
  for (size_t p = 80; p < starts_.size(); ++p) {
    EXPECT_GE(rates_[p], kPreciseModeFps) << p;
    EXPECT_GT(Interval(p), kPrecisePassMicros) << p;
  }

  // Frames of 40 ms drop the count below 54 again: back in catch-up mode, passes skip.
  const std::string draws = Run(
      60, [](int) { return 40; }, true);
  EXPECT_LT(g_->GameScreen.measuredFps, kPreciseModeFps);
  EXPECT_NE(draws.substr(40).find('.'), std::string::npos) << draws;
}

// The virtual clock is a machine's with a 60 Hz display, whose refreshes end the waits of both
// modes: whatever a frame costs below a pass, from the second pass on (the first waits from
// the loop's entry) pass p starts (p - 1)/60 s after it to the microsecond, the millisecond
// clock to the millisecond, as the mix of those passes lasts. The rate counted, the loop
// starts in catch-up mode and goes on in the precise mode.
TEST_F(FrameTimingTest, OnTheVirtualClockEveryPassIsASixtiethOfASecond) {
  struct Case {
    int fps;
    bool countRate;
    const char* work;
    std::function<int(int)> workMs;
  };
  const Case cases[] = {
      {60, false, "3 ms", [](int) { return 3; }},
      {0, false, "1 to 14 ms", [](int p) { return (p * 7) % 14 + 1; }},
      {0, true, "2 ms", [](int) { return 2; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("measured ") + std::to_string(c.fps) + ", frames of " + c.work);
    SetRates(c.fps, 1, 1.0f);
    g_->FrameRate = Game_FrameRateCounter();
    const std::string draws = Run(602, c.workMs, c.countRate);
    EXPECT_EQ(draws, std::string(602, 'D'));
    for (size_t p = 2; p < starts_.size(); ++p) {
      ASSERT_NEAR(static_cast<double>(starts_[p] - starts_[1]), (p - 1) * 1e6 / 60, 1.0) << p;
    }
    EXPECT_EQ(starts_[601] - starts_[1], 10'000'000);
    EXPECT_EQ(starts_[601] / 1000 - starts_[1] / 1000, 10'000);
  }
  EXPECT_GE(g_->GameScreen.measuredFps, kPreciseModeFps);
}
