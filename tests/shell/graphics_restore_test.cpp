// The graphics restore after a device reset or a change of screen mode, the maximise hook,
// and the monitor rectangle chosen at start-up.
#include "shell/graphics_restore.h"
#include "platform/gfx.h"
#include "platform/win.h"
#include "presentation/game_picture_list.h"
#include "presentation/graphic_cache.h"
#include "running_game_fixture.h"
#include "shell/hot_keys.h"

namespace {

TEST(TrackMaximizeHook, OnlyExactSystemCommandsChangeTheFlag) {
  ScopedGlobals globals;
  struct Case {
    uint32_t message;
    uintptr_t word;
    int before, after;
  };
  const Case cases[] = {
      {0x0112, 0xF030, 0, 1}, {0x0112, 0xF120, 1, 0}, {0x0112, 0xF121, 1, 1},
      {0x0112, 0xF031, 0, 0}, {0x0112, 0xF032, 0, 0}, {0x0111, 0xF030, 0, 0},
  };
  for (const Case& c : cases) {
    globals->WindowMaximized = c.before;
    EXPECT_EQ(TrackMaximizeHook(1, c.message, c.word, 0), 0);
    EXPECT_EQ(globals->WindowMaximized, c.after) << std::hex << c.message << " " << c.word;
  }
}

TEST(CollectMonitorRect, KeepsTheFirstThirtyTwo) {
  Game_MonitorList list;
  for (int i = 0; i < 33; ++i) EXPECT_EQ(CollectMonitorRect({i, 0, i + 1, 1}, list), 1);
  ASSERT_EQ(list.rects.size(), 32u);
  EXPECT_EQ(list.rects.back()[0], 31);
}

TEST(MonitorRect, TheConfiguredDisplayOrTheOneUnderTheCursor) {
  // The headless window model: one display of 1920 x 1080, the cursor in its middle.
  for (int number : {0, 1, 4}) {
    ScopedGlobals globals;
    Headless_Start({});
    globals->Display_Number = number;
    ChooseDisplayAndMonitorRect();
    EXPECT_EQ(globals->MonitorRect, (std::array<int32_t, 4>{0, 0, 1920, 1080})) << number;
  }
  Headless_Start({});
  EXPECT_EQ(Win_GetNearestDisplay(-5000, 99999), 0);
}

class RestoreTest : public RunningGameTest {
 protected:
  // Records, when the pictures are reloaded, the mode and what the restore had done so far.
  struct RecordingLinks : ScopedShellLinks {
    void ReloadPictures(int mode) override {
      ScopedShellLinks::ReloadPictures(mode);
      tilesChangedThen = G().GameScreen.tilesChanged;
      pixelThen = Gfx_GetPixel(G().GraphicCache.Handle(0, 0), 0, 0);
    }
    bool tilesChangedThen = true;
    uint32_t pixelThen = 0;
  };
};

TEST_F(RestoreTest, ReloadsInPlaceInItsOrderWithTheFlagOfItsPath) {
  Start(Game());
  Pass();
  RecordingLinks links;
  std::vector<uint32_t> red(4 * 4, 0xFFFF0000u);
  ASSERT_TRUE(Gfx_WritePng(Path("Data/probe.png"), red.data(), 4, 4, 4));
  ClearGraphicCache();
  ASSERT_TRUE(LoadGraphic(1, 1, 0, "probe.png"));
  const int32_t handle = G().GraphicCache.Handle(0, 0);
  std::vector<uint32_t> blue(4 * 4, 0xFF0000FFu);
  ASSERT_TRUE(Gfx_WritePng(Path("Data/probe.png"), blue.data(), 4, 4, 4));

  G().GameScreen.tilesChanged = false;
  Gfx_RunRestoreCallback();  // as the device does after it lost its renderer
  EXPECT_EQ(links.pictureReloads, std::vector<int>{0});
  EXPECT_EQ(links.pixelThen, 0xFF0000FFu);  // the graphics were read again before the pictures
  EXPECT_FALSE(links.tilesChangedThen);     // the flag comes last
  EXPECT_TRUE(G().GameScreen.tilesChanged);
  EXPECT_EQ(G().GraphicCache.Handle(0, 0), handle);  // in place: holders stay valid

  RestoreGraphics();
  EXPECT_EQ(links.pictureReloads, (std::vector<int>{0, 1}));
  Pass();  // the next frame reloads the map's tiles
  EXPECT_FALSE(G().GameScreen.tilesChanged);
}

TEST_F(RestoreTest, PicturesShowTheirFileAsItIsAfterEitherPath) {
  Start(Game());
  Pass();
  Game_Globals& g = G();
  std::vector<uint32_t> red(4 * 4, 0xFFFF0000u);
  ASSERT_TRUE(Gfx_WritePng(Path("Data/leaf.png"), red.data(), 4, 4, 4));
  g.PictureList.Show(3, 3, "leaf.png", Game_PictureShowArgs{}, false, false);
  const Game_Picture* picture = g.PictureList.Find(3);
  ASSERT_NE(picture, nullptr);
  const int32_t first = picture->handle;
  ASSERT_EQ(Gfx_GetPixel(first, 1, 1), 0xFFFF0000u);

  std::vector<uint32_t> blue(4 * 4, 0xFF0000FFu);
  ASSERT_TRUE(Gfx_WritePng(Path("Data/leaf.png"), blue.data(), 4, 4, 4));
  Gfx_RunRestoreCallback();  // in place: the picture keeps its handle
  EXPECT_EQ(picture->handle, first);
  EXPECT_EQ(Gfx_GetPixel(first, 1, 1), 0xFF0000FFu);

  std::vector<uint32_t> green(4 * 4, 0xFF00FF00u);
  ASSERT_TRUE(Gfx_WritePng(Path("Data/leaf.png"), green.data(), 4, 4, 4));
  RestoreGraphics();  // made anew: a new graphic and cells for every picture
  picture = g.PictureList.Find(3);
  ASSERT_NE(picture, nullptr);
  ASSERT_FALSE(picture->cellHandles.empty());
  EXPECT_EQ(Gfx_GetPixel(picture->handle, 1, 1), 0xFF00FF00u);
  EXPECT_EQ(Gfx_GetPixel(picture->cellHandles[0], 1, 1), 0xFF00FF00u);
}

TEST_F(RestoreTest, AReservationAndTheFrozenScreenSurviveBothPaths) {
  Start(Game());
  Pass();
  Game_Screen& screen = G().GameScreen;
  const int32_t frozen = screen.workScreen2;
  const int32_t capture = screen.captureScreen;
  Gfx_SetDrawScreen(frozen);
  Gfx_DrawBox(0, 0, 8, 8, Gfx_MakeColor(10, 200, 30), 1);
  Gfx_SetDrawScreen(kGfxBackScreen);
  screen.reservedCommonEvent = 5;
  for (void (*restore)() : {&RestoreGraphics, &RestoreGraphicsCallback}) {
    restore();
    EXPECT_EQ(screen.reservedCommonEvent, 5);
    EXPECT_EQ(screen.workScreen2, frozen);
    EXPECT_EQ(screen.captureScreen, capture);
    EXPECT_EQ(Gfx_GetPixel(frozen, 3, 3), Gfx_MakeColor(10, 200, 30));
  }
}

TEST_F(RestoreTest, ARestoreAskedForInsideABoxWaitsForTheEndOfThePass) {
  Start(Game());
  Pass();
  Game_Globals& g = G();
  g.WindowModeFlag = 0;
  g.GameScreen.tilesChanged = false;
  g.GameInput.f11Pressed = true;
  HandleHotKeys(/*nested=*/true);  // as the error box calls it
  EXPECT_EQ(g.WindowModeFlag, 1);
  EXPECT_FALSE(g.GameScreen.tilesChanged);
  EXPECT_TRUE(g.GraphicsRestorePending);
  Pass();
  EXPECT_FALSE(g.GraphicsRestorePending);
  EXPECT_EQ(links_.pictureReloads, std::vector<int>{1});
}

}  // namespace
