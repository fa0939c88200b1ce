// The picture record's defaults and copies, and the picture list: the sampled lookup, range
// shows with their warning and cap, the removal of erased pictures and the picture text.
#include "presentation/game_picture_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "picture_fixture.h"
#include "platform/gfx.h"

namespace picturetest {
namespace {

TEST(PictureRecord, NewRecordIsHiddenWithItsDefaults) {
  Game_Picture p;
  EXPECT_EQ(p.number, -1);
  EXPECT_EQ(p.pattern, 1);
  EXPECT_EQ(p.zoomX, 100.0);
  EXPECT_EQ(p.zoomY, 100.0);
  EXPECT_EQ(p.divisionsX, 1);
  EXPECT_EQ(p.divisionsY, 1);
  EXPECT_EQ(p.effectColor, 6579300);
  EXPECT_EQ(p.shapeKind, -1);
  EXPECT_EQ(p.workScreen, -1);
  EXPECT_EQ(p.drawnLeft, -100.0);
  EXPECT_TRUE(p.hidden);
  EXPECT_EQ(p.previousHandle, 0);
  EXPECT_EQ(p.movieVolume, 100);
  EXPECT_EQ(p.movieSpeed, 100);
}

TEST(PictureRecord, ChangeThatRanOutShowsTheDestinations) {
  Game_Picture p;
  p.x = 40.0;
  p.xFrom = -500.0;
  p.opacity = 200;
  p.opacityFrom = 3;
  p.moveFrames = 10;
  p.moveFramesLeft = 0;
  EXPECT_EQ(p.Shown(p.x, p.xFrom), 40.0);
  EXPECT_EQ(p.Shown(p.opacity, p.opacityFrom), 200);
  p.moveFramesLeft = 5;
  EXPECT_EQ(p.Shown(p.opacity, p.opacityFrom), 102);  // 200 - trunc(197 * 5 / 10)
  p.moveFrames = 0;  // damaged: frames left beyond the length count as the start
  EXPECT_EQ(p.Shown(p.opacity, p.opacityFrom), 3);
}

class PictureListTest : public PictureTest {};

TEST_F(PictureListTest, CopiesShareHandlesAndDestroyingEitherDeletesNothing) {
  WriteImage("a.png", 4, 4, {kRed});
  ShowImage(1, "a.png");
  const int live = Gfx_GetGraphHandleCount();
  {
    Game_PictureList copy = globals_->PictureList;
    EXPECT_EQ(copy.pictures[0].handle, Picture(1).handle);
    EXPECT_EQ(copy.pictures[0].cellHandles, Picture(1).cellHandles);
  }
  EXPECT_EQ(Gfx_GetGraphHandleCount(), live);
  globals_->PictureList = Game_PictureList();
  EXPECT_EQ(Gfx_GetGraphHandleCount(), live);  // the tables still own the image
}

// The sampled lookup agrees with a plain binary search over random inserts and removals,
// whether the index was rebuilt or not (removals always rebuild it).
TEST(PictureListLookup, AgreesWithLowerBound) {
  ScopedGlobals globals;
  Game_PictureList list;
  std::mt19937 random(7);
  std::vector<int32_t> numbers;
  const auto check = [&] {
    for (int k = 0; k < 200; ++k) {
      const int32_t n = static_cast<int32_t>(random() % 3000) - 1500;
      const auto expected = std::lower_bound(numbers.begin(), numbers.end(), n) - numbers.begin();
      ASSERT_EQ(list.FindIndex(n), expected) << n;
    }
  };
  check();  // count 0
  for (int round = 0; round < 20; ++round) {
    for (int k = 0; k < 40; ++k) {
      const int32_t n = static_cast<int32_t>(random() % 3000) - 1500;
      const auto at = std::lower_bound(numbers.begin(), numbers.end(), n);
      if (at != numbers.end() && *at == n) continue;
      const auto pos = at - numbers.begin();
      numbers.insert(at, n);
      Game_Picture p;
      p.number = n;
      list.pictures.insert(list.pictures.begin() + pos, p);
      list.count = static_cast<int32_t>(list.pictures.size());  // as a range show stores it
    }
    check();  // stale samples after inserts only
    for (int k = 0; k < 15 && !numbers.empty(); ++k) {
      const size_t at = random() % numbers.size();
      numbers.erase(numbers.begin() + static_cast<std::ptrdiff_t>(at));
      list.pictures.erase(list.pictures.begin() + static_cast<std::ptrdiff_t>(at));
    }
    list.RebuildIndex();
    check();
  }
}

TEST_F(PictureListTest, RangeShowInsertsInOrderAndReusesRecords) {
  WriteImage("a.png", 2, 2, {kRed});
  Game_PictureList& list = globals_->PictureList;
  list.Show(5, 7, "a.png", At(0, 0), false, false);
  ASSERT_EQ(list.pictures.size(), 3u);
  EXPECT_EQ(list.pictures[0].number, 5);
  EXPECT_EQ(list.pictures[2].number, 7);
  list.pictures[1].x = 123;
  list.Show(6, 6, "a.png", At(9, 0), false, false);
  ASSERT_EQ(list.pictures.size(), 3u);
  EXPECT_EQ(list.pictures[1].x, 9.0);
  list.Show(9, 8, "a.png", At(0, 0), false, false);  // last below first: nothing
  EXPECT_EQ(list.pictures.size(), 3u);
  EXPECT_EQ(TakeError(), "");
  EXPECT_EQ(GetPictureText(6), "a.png");
  EXPECT_EQ(GetPictureText(8), "<<NotFound>>");
}

TEST_F(PictureListTest, RangeOfTenThousandOrMoreNumbersWarnsFirst) {
  // Shows of an empty name fail quietly, so only the range warning can report.
  Game_PictureList& list = globals_->PictureList;
  list.Show(1, 10000, "", At(0, 0), false, false);
  EXPECT_EQ(TakeError(), "");
  EXPECT_EQ(list.pictures.size(), 10000u);
  list.Show(1, 10001, "", At(0, 0), false, false);
  EXPECT_NE(TakeError().find("10000"), std::string::npos);
  EXPECT_EQ(list.pictures.size(), 10001u);
  list.Update();  // every failed show left its picture erased
  EXPECT_TRUE(list.pictures.empty());
}

TEST_F(PictureListTest, HugeRangeIsCutToTheFirstHundredThousand) {
  Game_PictureList& list = globals_->PictureList;
  list.Show(1, 2000000000, "", At(0, 0), false, false);
  EXPECT_NE(TakeError().find("1 - 2000000000"), std::string::npos);
  ASSERT_EQ(list.pictures.size(), static_cast<size_t>(kMaxPictureRange));
  EXPECT_EQ(list.pictures.back().number, kMaxPictureRange);
}

TEST_F(PictureListTest, RunsOfErasedPicturesGoAndTheNextIsUpdatedOnce) {
  WriteImage("a.png", 2, 2, {kRed});
  Game_PictureList& list = globals_->PictureList;
  list.Show(1, 5, "a.png", At(0, 0), false, false);
  for (int n : {2, 3, 4}) list.Find(n)->Erase(0, 0, kPictureKeepColourBit);
  Game_PictureMoveArgs queued;
  queued.delay = 2;
  list.Find(5)->Move(queued, false);
  list.Update();
  ASSERT_EQ(list.pictures.size(), 2u);
  EXPECT_EQ(list.pictures[1].number, 5);
  EXPECT_EQ(list.pictures[1].delayedCommands[0][0], 1);  // counted down once, not twice
  EXPECT_EQ(list.FindIndex(5), 1);
}

TEST_F(PictureListTest, StringPictureTextAndClearWithImages) {
  WriteImage("a.png", 2, 2, {kRed});
  Game_PictureList& list = globals_->PictureList;
  list.ShowString(3, 3, "hello", At(0, 0), false);
  ShowImage(4, "a.png");
  EXPECT_EQ(GetPictureText(3), "hello");
  const int before = Gfx_GetGraphHandleCount();
  list.Clear(false);
  EXPECT_EQ(Gfx_GetGraphHandleCount(), before);
  EXPECT_EQ(globals_->PictureImages.size(), 1u);
  ShowImage(4, "a.png");
  globals_->PictureImages.releasedNames["a.png"] = 1;
  list.Clear(true);
  EXPECT_EQ(Gfx_GetGraphHandleCount(), before - 2);  // the image and its one cell
  EXPECT_EQ(globals_->PictureImages.size(), 0u);
  EXPECT_EQ(globals_->PictureImages.releasedNames.size(), 1u);  // the name maps stay
}

}  // namespace
}  // namespace picturetest
