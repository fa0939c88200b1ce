// The mask screen: stamps placed and recorded, the history kept since the last fill, the
// replay after a graphics reset, missing mask files, and pictures drawn through the plane.
#include <gtest/gtest.h>

#include "picture_fixture.h"
#include "platform/gfx.h"
#include "platform/mask.h"
#include "presentation/game_mask_screen.h"

namespace picturetest {
namespace mask_screen_test {

using Entry = std::array<int32_t, 3>;

class MaskScreenTest : public PictureTest {
 protected:
  MaskScreenTest() : PictureTest(160, 120) {}
  ~MaskScreenTest() override {
    Mask_DeleteScreen();
    Mask_DeleteAll();
  }
  Game_MaskScreen& Mask() { return globals_->MaskScreen; }
  static std::vector<uint8_t> Plane() {
    std::vector<uint8_t> bits;
    Mask_ReadPlane(bits, nullptr, nullptr);
    return bits;
  }
  static int Ones(const std::vector<uint8_t>& bits) {
    int n = 0;
    for (uint8_t b : bits) n += b;
    return n;
  }
};

TEST_F(MaskScreenTest, StampsArePlacedByScaleAndCentreAndRecorded) {
  WriteImage("m.png", 100, 60, {kWhite});
  const struct {
    int scale, x, y, centre;
    Entry recorded;
  } cases[] = {
      {1, 50, 40, 1, {0, 10, 1}},
      {2, 50, 40, 1, {50, 50, 1}},
      {1, -20000, 5, 0, {-9998, 5, 1}},  // never the fill marker
      {3, 2000000000, -2000000000, 0, {2147483647, -2147483647 - 1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scale);
    globals_->ScreenScale = c.scale;
    Mask().Fill(0);
    Mask().DrawMaskFile(c.x, c.y, 1, c.centre, "m.png");
    ASSERT_EQ(Mask().history.size(), 2u);
    EXPECT_EQ(Mask().history[1], c.recorded);
    EXPECT_EQ(Mask().historyNames[1], "m.png");
  }
  // The first case on the plane: 100 x 60 ones from (0, 10).
  globals_->ScreenScale = 1;
  Mask().Fill(0);
  Mask().DrawMaskFile(50, 40, 1, 1, "m.png");
  const std::vector<uint8_t> bits = Plane();
  EXPECT_EQ(Ones(bits), 100 * 60);
  EXPECT_EQ(bits[10 * 160 + 0], 1);
  EXPECT_EQ(bits[9 * 160 + 0], 0);
  EXPECT_EQ(bits[69 * 160 + 99], 1);
  EXPECT_EQ(bits[69 * 160 + 100], 0);
  // Another mode draws and records nothing; the file was loaded once for all stamps.
  Mask().DrawMaskFile(0, 0, 2, 0, "m.png");
  EXPECT_EQ(Mask().history.size(), 2u);
  EXPECT_EQ(Plane(), bits);
  EXPECT_EQ(Mask().maskHandles.size(), 1u);
  EXPECT_EQ(TakeError(), "");
}

TEST_F(MaskScreenTest, TheHistoryStartsAtTheLastFillAndRestoreRebuildsThePlane) {
  WriteImage("a.png", 20, 20, {kWhite});
  WriteImage("hole.png", 10, 10, {kBlack});
  Mask().Fill(1);
  Mask().DrawMaskFile(0, 0, 0, 0, "hole.png");
  Mask().DrawMaskFile(30, 30, 0, 0, "hole.png");
  Mask().Fill(0);
  Mask().DrawMaskFile(5, 7, 1, 0, "a.png");
  EXPECT_EQ(Mask().history, (std::vector<Entry>{{-9999, -1, 0}, {5, 7, 1}}));
  EXPECT_EQ(Mask().historyNames, (std::vector<std::string>{"", "a.png"}));
  const std::vector<uint8_t> before = Plane();
  EXPECT_EQ(Ones(before), 400);
  EXPECT_EQ(before[7 * 160 + 5], 1);

  // The device lost everything: the plane and the masks come back from the history alone.
  Mask_DeleteScreen();
  Mask_DeleteAll();
  Mask().Restore();
  EXPECT_EQ(Plane(), before);
  EXPECT_EQ(Mask().history.size(), 2u);  // the replay records nothing
  EXPECT_EQ(Mask().recording, 1);
  EXPECT_EQ(Mask().created, 1);

  // A picture reload after a graphics reset does the same.
  Mask_FillScreen(1);
  globals_->PictureList.Reload(1);
  EXPECT_EQ(Plane(), before);
}

TEST_F(MaskScreenTest, AMissingMaskIsReportedOnceAndAgainAfterAReset) {
  Mask().DrawMaskFile(0, 0, 1, 0, "gone.png");
  EXPECT_NE(TakeError().find("gone.png"), std::string::npos);
  EXPECT_EQ(Mask().maskHandles.at("gone.png"), -1);
  Mask().DrawMaskFile(4, 4, 1, 1, "gone.png");
  EXPECT_EQ(TakeError(), "");
  EXPECT_EQ(Ones(Plane()), 0);  // drawn as nothing
  Mask().Restore();
  EXPECT_NE(TakeError().find("gone.png"), std::string::npos);
}

TEST_F(MaskScreenTest, ClearBeforeAnyOperationMakesAndRecordsNothing) {
  Mask().Clear();
  EXPECT_EQ(Mask().created, 0);
  EXPECT_TRUE(Mask().history.empty());
  std::vector<uint8_t> bits;
  EXPECT_FALSE(Mask_ReadPlane(bits, nullptr, nullptr));
  // Once made, Clear empties the plane and the loaded masks but keeps the plane.
  WriteImage("m.png", 4, 4, {kWhite});
  Mask().DrawMaskFile(0, 0, 1, 0, "m.png");
  Mask().Clear();
  EXPECT_EQ(Mask().created, 1);
  EXPECT_TRUE(Mask().maskHandles.empty());
  EXPECT_EQ(Mask().history, (std::vector<Entry>{{-9999, -1, 0}}));
  EXPECT_EQ(Ones(Plane()), 0);
}

// Pixels: a marked picture is held back where the plane holds 1; an unmarked one, and
// anything after the layer, draws whole.
TEST_F(MaskScreenTest, MarkedPicturesDrawThroughThePlane) {
  WriteImage("bar.png", 160, 10, {kRed});
  WriteImage("left.png", 80, 120, {kWhite});
  ShowImage(1, "bar.png", At(0, 0));
  ShowImage(2, "bar.png", At(0, 20));
  globals_->PictureList.ApplyEffect(1, 1, 1001, 0, 0, 0, 0);
  ClearScreen();
  globals_->PictureList.DrawLayer(0);
  EXPECT_EQ(Pixel(10, 5), kRed);  // no plane yet: the flag does nothing
  Mask().Fill(0);
  Mask().DrawMaskFile(0, 0, 1, 0, "left.png");
  ClearScreen();
  globals_->PictureList.DrawLayer(0);
  EXPECT_EQ(Pixel(10, 5), kBlack);
  EXPECT_EQ(Pixel(79, 5), kBlack);
  EXPECT_EQ(Pixel(80, 5), kRed);
  EXPECT_EQ(Pixel(10, 25), kRed);
  EXPECT_FALSE(Mask_GetEnabled());  // the layer ends unmasked
  globals_->PictureList.ApplyEffect(-2147483647, 2147483646, 1002, 0, 0, 0, 0);
  ClearScreen();
  globals_->PictureList.DrawLayer(0);
  EXPECT_EQ(Pixel(10, 5), kRed);
}

}  // namespace mask_screen_test
}  // namespace picturetest
