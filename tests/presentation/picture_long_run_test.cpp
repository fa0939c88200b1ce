// A long session of pictures: 100,000 shows and erases, cut and whole, drawn every time,
// leave the live graphic handles where they were (the images stay cached once each).
#include <gtest/gtest.h>

#include "picture_fixture.h"
#include "platform/gfx.h"

namespace picturetest {
namespace {

class PictureLongRunTest : public PictureTest {
 protected:
  PictureLongRunTest() : PictureTest(64, 64) {}
};

TEST_F(PictureLongRunTest, HundredThousandShowsAndErasesLeaveTheHandleCount) {
  WriteImage("a.png", 16, 16, {kRed});
  ShowImage(1, "a.png");  // keeps the image cached all along
  Picture(1).Draw(true);
  const int live = Gfx_GetGraphHandleCount();
  for (int i = 0; i < 100000; ++i) {
    const int32_t number = 2 + i % 50;
    const bool cut = i % 2 == 0;
    Game_Picture& p = ShowImage(number, cut ? "<CUT/X2-10/Y2-10>a.png" : "a.png", At(i % 40, 8));
    p.Draw(true);
    p.Erase(i % 3 == 0 ? 1 : 0, 0, kPictureKeepColourBit);  // faded or at once
    Update();
    if (globals_->PictureList.Find(number) != nullptr) Update();
    ASSERT_EQ(globals_->PictureList.pictures.size(), 1u) << i;
  }
  EXPECT_EQ(Gfx_GetGraphHandleCount(), live);
  EXPECT_EQ(globals_->PictureImages.size(), 1u);
}

}  // namespace
}  // namespace picturetest
