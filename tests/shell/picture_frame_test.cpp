// Pictures in the frame: updated once per frame, layer 0 under the message window and layer
// 1 over it, and nothing of them left after a reset.
#include "frame_fixture.h"
#include "platform/gfx_image_io.h"
#include "presentation/game_picture_list.h"

namespace {

class PictureFrameTest : public FrameTest {
 protected:
  void SetUp() override {
    Start(TwoMaps());
    const std::vector<uint32_t> blue(640 * 480, 0xFF0000C0u);
    ASSERT_TRUE(Gfx_WritePng(G().DataPath + "blue.png", blue.data(), 640, 480, 640));
    Frame();
  }
  void Show(int32_t number, int32_t frames = 0) {
    Game_PictureShowArgs a;
    a.x = a.y = 0;
    a.frames = frames;
    G().PictureList.Show(number, number, "blue.png", a, false, false);
  }
  // Pixels of the message text's rows that are not the picture's blue.
  static int TextPixels() {
    int n = 0;
    for (int y = 304; y < 340; ++y)
      for (int x = 16; x < 320; ++x) n += Pixel(x, y) != 0xFF0000C0u ? 1 : 0;
    return n;
  }
};

TEST_F(PictureFrameTest, LayerZeroGoesUnderTheWindowsAndLayerOneOverThem) {
  G().GameScreen.pendingMessage = "Over or under";
  G().GameSystem.messageOpenDelay = 0;
  G().GameScreen.pendingMessageDelay = 0;
  Show(5);
  Frame(15);
  EXPECT_GT(TextPixels(), 20);
  G().PictureList.Clear(false);
  Show(100000);
  Frame();
  EXPECT_EQ(TextPixels(), 0);
}

TEST_F(PictureFrameTest, TheFrameUpdatesPicturesAndAResetLeavesNoneOfThem) {
  Show(1, 10);
  Frame(4);
  EXPECT_EQ(G().PictureList.Find(1)->moveFramesLeft, 6);
  const int32_t handle = G().PictureList.Find(1)->handle;
  int w = 0, h = 0;
  ASSERT_EQ(Gfx_GetSize(handle, &w, &h), 0);
  ASSERT_TRUE(ResetPass(scene(), false));
  EXPECT_TRUE(G().PictureList.pictures.empty());
  EXPECT_EQ(G().PictureImages.size(), 0u);
  EXPECT_EQ(Gfx_GetSize(handle, &w, &h), -1);  // the image is gone with the reset
}

}  // namespace
