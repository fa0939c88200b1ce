/*
 * Drives Game_Map::Update frame by frame on a 20 × 15 map and checks each timed effect it
 * advances: the scroll started by StartScroll with its per-axis steps, clamping and wrapping, the
 * shake swing and its countdown, the linear zoom, the event updates and the frame counter.
 * PlayMapSound is checked both with a recording sound port installed, where calls and volumes are
 * compared, and without one, where the requests are left on the map.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "map/game_map.h"
#include "map_fixture.h"

namespace {

class MapUpdate : public ::testing::Test {
 protected:
  // 20 × 15 tiles at 32 pixels make 640 × 480, which the clamps below show to be the view size, so
  // a non-looping map starts with no room to scroll.
  MapUpdate() {
    map().mapId = 1;
    map().mapData = MapFixture::MakeMap(20, 15);
  }
  Game_Map& map() { return f_.map(); }
  Game_Globals& globals() { return f_.globals(); }

 private:
  MapFixture f_;
};

}  // namespace

TEST_F(MapUpdate, ScrollStepsBySpeed) {
  struct Case {
    int32_t speed, step;
  };
  // A purely horizontal move: the speed picks the step on the moving axis, the other axis gets
  // step 1, and the direction codes come out as 6 for a rightward x and 8 for a zero y.
  for (const Case& k : {Case{0, 2}, Case{1, 4}, Case{7, 256}, Case{9, 512}, Case{15, 32768}}) {
    map().StartScroll(100000, 0, k.speed);
    EXPECT_EQ(map().scrollStepX, k.step) << k.speed;
    EXPECT_EQ(map().scrollStepY, 1);
    EXPECT_EQ(map().scrollDirX, 6);
    EXPECT_EQ(map().scrollDirY, 8);
  }
  // The diagonal shares: floor(b * |d| / length) on each axis.
  map().StartScroll(-300, 400, 4);
  // A leftward x gives direction 4 and a downward y gives 2; at speed 4 the base step is 32.
  EXPECT_EQ(map().scrollDirX, 4);
  EXPECT_EQ(map().scrollDirY, 2);
  EXPECT_EQ(map().scrollStepX, 19);  // 32 * 300 / 500 = 19.2
  EXPECT_EQ(map().scrollStepY, 25);  // 32 * 400 / 500 = 25.6
  // The remaining distance is the absolute x distance, 300.
  EXPECT_EQ(map().scrollRemainX, 300);
  // A zero vector: steps 1, nothing to go.
  map().StartScroll(0, 0, 5);
  EXPECT_EQ(map().scrollStepX, 1);
  EXPECT_EQ(map().scrollStepY, 1);
  EXPECT_EQ(map().scrollRemainX, 0);
  // With nothing to go, Update leaves the view where it was.
  map().Update();
  EXPECT_EQ(map().scrollX, 0);
  EXPECT_EQ(map().scrollY, 0);
}

TEST_F(MapUpdate, SpeedEightFinishesInOneUpdate) {
  map().loopHorizontal = map().loopVertical = 1;  // no view limit
  for (int32_t t : {16, 32, 40, 48}) {
    globals().TileSize = t;
    map().scrollX = map().scrollY = 0;
    // Three tiles right and two down at four units per pixel; speed 8 covers the whole distance in
    // one update, whatever the tile size.
    map().StartScroll(4 * 3 * t, 4 * 2 * t, 8);
    map().Update();
    EXPECT_EQ(map().scrollRemainX, 0) << t;
    EXPECT_EQ(map().scrollRemainY, 0) << t;
    EXPECT_EQ(map().scrollX, 4 * 3 * t) << t;
    EXPECT_EQ(map().scrollY, 4 * 2 * t) << t;
  }
}

TEST_F(MapUpdate, ScrollClampsOrWraps) {
  // Non-looping, left from 10 by 100 at 2 per frame: pinned at 0, the distance still runs.
  map().scrollX = 10;
  map().StartScroll(-100, 0, 0);
  std::vector<int32_t> xs, remains;
  for (int i = 0; i < 6; ++i) {
    map().Update();
    xs.push_back(map().scrollX);
    remains.push_back(map().scrollRemainX);
  }
  // Speed 0 moves 2 a frame: 10 reaches 0 after five frames and stays pinned there, while the
  // remainder keeps dropping by 2.
  EXPECT_EQ(xs, (std::vector<int32_t>{8, 6, 4, 2, 0, 0}));
  EXPECT_EQ(remains, (std::vector<int32_t>{98, 96, 94, 92, 90, 88}));

  // Non-looping right: at most 4 * (W * T - view width); a 20-tile map fits the view.
  map().StartScroll(500, 0, 7);
  map().Update();
  EXPECT_EQ(map().scrollX, 0);
  // A 30-tile map is 960 pixels wide, so the right limit becomes 4 × (960 − 640) = 1280 and the
  // move from 1200 by 500 stops there.
  map().mapData = MapFixture::MakeMap(30, 15);
  map().scrollX = 1200;
  map().StartScroll(500, 0, 7);
  map().Update();
  EXPECT_EQ(map().scrollX, 1280);  // 4 * (960 - 640)

  // Looping: right grows beyond the map's width, left wraps into it.
  map().loopHorizontal = 1;
  map().scrollX = 3800;
  map().StartScroll(200, 0, 7);
  map().Update();
  EXPECT_EQ(map().scrollX, 4000);  // past 4 * 30 * 32 = 3840
  map().scrollX = 50;
  map().StartScroll(-200, 0, 7);
  map().Update();
  EXPECT_EQ(map().scrollX, 3690);  // (3840 - 200 + 50) mod 3840

  // Vertical: down limited by the view's height, up wraps on a looping map.
  map().scrollY = 0;
  map().StartScroll(0, 10000, 8);
  map().Update();
  // 15 tiles × 32 = 480 equals the view height, so the limit is 0 and the view stays put.
  EXPECT_EQ(map().scrollY, 4 * (15 * 32 - 480));
  map().loopVertical = 1;
  map().StartScroll(0, -64, 8);
  map().Update();
  // Looping vertically, a move of 64 up from 0 wraps to 64 above the bottom of the 1920-unit map
  // height.
  EXPECT_EQ(map().scrollY, 4 * 15 * 32 - 64);
}

TEST_F(MapUpdate, ShakeSwingsAndStops) {
  Game_Map& m = map();
  m.shakeAmplitudeX = 1, m.shakeSpeedX = 10, m.shakeDirectionX = 1, m.shakeDurationX = 50;
  std::vector<int32_t> positions;
  for (int i = 0; i < 7; ++i) {
    m.Update();
    positions.push_back(m.shakePositionX);
  }
  // Step 1 * 10 * 64 / 10 = 64; the turn comes after passing 128.
  EXPECT_EQ(positions, (std::vector<int32_t>{64, 128, 192, 128, 64, 0, -64}));
  // Seven updates counted off a duration of 50.
  EXPECT_EQ(m.shakeDurationX, 43);
  // The offset scales the position by 32 / 2048: -64 gives -1.
  EXPECT_EQ(m.shakeOffsetX, 32 * -64 / 2048);

  // At 30 frames per second the step is half.
  globals().FrameMultiplier = 2;
  m.shakePositionX = 0, m.shakeAmplitudeY = 3, m.shakeSpeedY = 5, m.shakeDirectionY = 1;
  m.shakeDurationY = 10;
  m.Update();
  EXPECT_EQ(m.shakePositionY, 48);  // 3 * 5 * 64 / 2 / 10
  globals().FrameMultiplier = 1;

  // The last frame: moves while it keeps its sign, then snaps to 0 and stops.
  m.shakePositionX = 100, m.shakeDirectionX = -1, m.shakeDurationX = 1;
  m.Update();
  // From 100 the position steps 64 toward 0, to 36, and the countdown reaches 0; the next step
  // would cross zero, so the position snaps to 0 and stays there.
  EXPECT_EQ(m.shakePositionX, 36);
  EXPECT_EQ(m.shakeDurationX, 0);
  m.Update();
  EXPECT_EQ(m.shakePositionX, 0);
  m.Update();
  EXPECT_EQ(m.shakePositionX, 0);

  // 100000 frames and more never count down.
  m.shakeDurationX = 100000, m.shakeDirectionX = 1;
  for (int i = 0; i < 500; ++i) m.Update();
  EXPECT_EQ(m.shakeDurationX, 100000);
  // The swing stays within the turn point plus one step.
  EXPECT_LE(std::abs(m.shakePositionX), 128 + 64);
}

TEST_F(MapUpdate, ZoomMovesLinearlyToItsTargets) {
  Game_Map& m = map();
  m.zoomTargetX = 100, m.zoomStartX = 0, m.zoomTargetY = -50, m.zoomStartY = 50;
  m.zoomTarget = 200, m.zoomStart = 100, m.zoomDuration = 10, m.zoomRemaining = 10;
  std::vector<int32_t> percents, centers;
  for (int i = 0; i < 10; ++i) {
    m.Update();
    percents.push_back(m.zoomPercent);
    centers.push_back(m.zoomCenterY);
  }
  // Each of the 10 frames moves a tenth of the way from start to target: the percent is 100 + 100
  // × k / 10 and the centre Y is 50 − 100 × k / 10.
  EXPECT_EQ(percents, (std::vector<int32_t>{110, 120, 130, 140, 150, 160, 170, 180, 190, 200}));
  EXPECT_EQ(centers, (std::vector<int32_t>{40, 30, 20, 10, 0, -10, -20, -30, -40, -50}));
  EXPECT_EQ(m.zoomCenterX, 100);
  // Once the zoom is done, the start takes the target, ready for the next zoom.
  EXPECT_EQ(m.zoomStart, 200);
  m.zoomTarget = 80;
  m.Update();  // nothing running: the current values take the targets
  EXPECT_EQ(m.zoomPercent, 80);
}

TEST_F(MapUpdate, AbortStopsTheEventsAndTheFrameCount) {
  Game_Map& m = map();
  m.events.resize(3);
  for (Game_Event& e : m.events) e.flashRemaining = 5;
  // One update lowers every event's flash countdown and counts the frame.
  m.Update();
  EXPECT_EQ(m.frameCount, 1);
  EXPECT_EQ(m.events[2].flashRemaining, 4);
  // With the abort flag set, only the first event is updated (events[1] stays at 4) and the frame
  // counter does not advance.
  globals().InterpreterAbort = 1;
  m.Update();
  EXPECT_EQ(m.events[0].flashRemaining, 3);
  EXPECT_EQ(m.events[1].flashRemaining, 4);
  EXPECT_EQ(m.frameCount, 1);
  globals().InterpreterAbort = 0;
  // The counter wraps to 0 on reaching kMapFrameCountWrap, and the update clears the screen's
  // per-frame command count.
  m.frameCount = kMapFrameCountWrap - 1;
  globals().GameScreen.commandsThisFrame = 77;
  m.Update();
  EXPECT_EQ(m.frameCount, 0);
  EXPECT_EQ(globals().GameScreen.commandsThisFrame, 0);
}

namespace {

// Records every sound-port call as a line of text and installs itself as the global MapSoundPort
// for its lifetime, clearing it again on destruction.
class RecordingSound : public Game_MapSoundPort {
 public:
  explicit RecordingSound(Game_Screen& screen) : screen_(screen) { MapSoundPort() = this; }
  ~RecordingSound() override { MapSoundPort() = nullptr; }
  void Play(int32_t kind, int32_t row, int32_t frames, int32_t ms, int32_t tag) override {
    calls.push_back("Play " + std::to_string(kind) + " " + std::to_string(row) + " " +
                    std::to_string(frames) + " " + std::to_string(ms) + " " + std::to_string(tag));
  }
  int32_t PlayFile(int32_t kind, int32_t frames, int32_t ms, int32_t volume, int32_t speed,
                   int32_t position, const std::string& text) override {
    calls.push_back("PlayFile " + std::to_string(kind) + " " + std::to_string(frames) + " " +
                    std::to_string(ms) + " " + std::to_string(volume) + " " +
                    std::to_string(speed) + " " + std::to_string(position) + " " + text);
    // Sets the screen's file volume, which the map then takes as the music or sound volume of a
    // played file.
    screen_.fileSoundVolume = 70;
    // Returns -10 for "INITIALIZE" and otherwise a row number that differs per kind.
    return text == "INITIALIZE" ? -10 : 33 + kind;
  }
  void SetMapVolume(int32_t kind, int32_t volume) override {
    calls.push_back("Volume " + std::to_string(kind) + " " + std::to_string(volume));
  }
  std::vector<std::string> calls;

 private:
  Game_Screen& screen_;
};

}  // namespace

TEST(GameMapSound, RowsFilesAndVolumes) {
  struct Case {
    MapRow row;
    int items;
    int32_t currentBgsRow;
    std::vector<std::string> calls;
    int32_t bgmVolume, bgsVolume;
  };
  // Row fields are file, music, sound, loop, panorama, music file text and sound file text. A row
  // number is played as Play(kind, row, 5, 0, -1), and each kind's volume is the map volume times
  // the master volume over 100: 90 × 50 / 100 = 45 and 40 × 60 / 100 = 24. Item -3 plays the file
  // at volume 100, speed 100 and position 0, then plays the returned row, and takes the port's
  // file volume 70 as the map volume: 70 × 50 / 100 = 35. Items -2 and -7 play nothing but still
  // set both volumes.
  const Case cases[] = {
      {{"a", 4, -1},
       8,
       -1,
       {"Play 0 4 5 0 -1", "Volume 0 45", "Play 1 -1 5 0 -1", "Volume 1 24"},
       90,
       40},
      {{"a", -3, -3, 0, -2, "m.ogg", "s.ogg"},
       8,
       -1,
       {"PlayFile 0 5 0 100 100 0 m.ogg", "Play 0 33 5 0 -1", "Volume 0 35",
        "PlayFile 1 5 0 100 100 0 s.ogg", "Play 1 34 5 0 -1", "Volume 1 42"},
       70,
       70},
      // -10 ("INITIALIZE", or the playing sound named again) is never played, whatever the
      // current rows are.
      {{"a", -3, -3, 0, -2, "INITIALIZE", "INITIALIZE"},
       8,
       -3,
       {"PlayFile 0 5 0 100 100 0 INITIALIZE", "Volume 0 35", "PlayFile 1 5 0 100 100 0 INITIALIZE",
        "Volume 1 42"},
       70,
       70},
      {{"a", -3, -3, 0, -2, "INITIALIZE", "INITIALIZE"},
       8,
       5,
       {"PlayFile 0 5 0 100 100 0 INITIALIZE", "Volume 0 35", "PlayFile 1 5 0 100 100 0 INITIALIZE",
        "Volume 1 42"},
       70,
       70},
      // Too few items for the background sound's file: it keeps playing.
      {{"a", -3, -3, 0, -2, "m.ogg"},
       6,
       -1,
       {"PlayFile 0 5 0 100 100 0 m.ogg", "Play 0 33 5 0 -1", "Volume 0 35", "Volume 1 24"},
       70,
       40},
      {{"a", -2, -7}, 8, -1, {"Volume 0 45", "Volume 1 24"}, 90, 40},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.calls.front());
    MapFixture f;
    f.SetMapRows({k.row}, k.items);
    f.map().mapId = 0;
    Game_Globals& g = f.globals();
    // Map volumes 90 and 40 with master volumes 50 and 60 give the volumes listed in the cases.
    g.GameScreen.mapBgmVolume = 90;
    g.GameScreen.mapBgsVolume = 40;
    g.GameSystem.bgmMasterVolume = 50;
    g.GameSystem.bgsMasterVolume = 60;
    g.GameSystem.currentBgsRow = k.currentBgsRow;
    // Built after the fixture, so the port is installed for PlayMapSound and removed before the
    // fixture is destroyed.
    RecordingSound sound(g.GameScreen);
    f.map().PlayMapSound();
    EXPECT_EQ(sound.calls, k.calls);
    EXPECT_EQ(g.GameSystem.bgmVolume, k.bgmVolume);
    EXPECT_EQ(g.GameSystem.bgsVolume, k.bgsVolume);
    // With a port installed, nothing is queued on the map.
    EXPECT_TRUE(f.map().soundRequests.empty());
  }
}

TEST(GameMapSound, WithoutASoundManagerTheRequestsStayOnTheMap) {
  MapFixture f;
  f.SetMapRows({{"a", 4, -3, 0, -2, "", "s.ogg"}});
  f.map().mapId = 0;
  f.globals().GameScreen.mapBgmVolume = 90;
  f.globals().GameScreen.mapBgsVolume = 40;
  f.map().PlayMapSound();
  // Without a port, each kind becomes a request of kind, row, file text and the map volume as
  // given, 90 and 40; bgmVolume is still set to the map volume 90.
  EXPECT_EQ(f.map().soundRequests,
            (std::vector<Game_MapSoundRequest>{{0, 4, "", 90}, {1, -3, "s.ogg", 40}}));
  EXPECT_EQ(f.globals().GameSystem.bgmVolume, 90);
}
