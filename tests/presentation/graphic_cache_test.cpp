/*
 * Exercises the graphic cache, which loads an image, cuts it into cells, and keeps the whole image
 * plus its cells as one slot looked up by file name. The tests check division by cell size or
 * count, decoded pixels against ImageMagick, and single reports of missing or undecodable files
 * until the next clear. They also check that a clear deletes every handle and changes the
 * generation, that LoadDividedGraphic works outside the table, and that ReLoadGraphic refreshes a
 * slot in place or rebuilds every slot. Images come from the MapDrawTest helpers, whose Swatch
 * colours identify each cell.
 */
#include <cstdio>
#include <fstream>

#include "presentation/graphic_cache.h"
#include "support/map_draw_fixture.h"

namespace {

using GraphicCacheTest = MapDrawTest;

// Width and height of a graphic handle, read through Gfx_GetSize.
int SizeW(int32_t h) {
  int w = 0, ht = 0;
  Gfx_GetSize(h, &w, &ht);
  return w;
}
int SizeH(int32_t h) {
  int w = 0, ht = 0;
  Gfx_GetSize(h, &w, &ht);
  return ht;
}

TEST_F(GraphicCacheTest, DividesByCellSizeOrCountAndKeepsTheFirstDivision) {
  WriteGrid("a.png", 1, 1, 100, 70, 0);
  // Mode 1 divides by cell size: for the 100 × 70 image, 100 / 32 gives 3 columns and 70 / 32
  // gives 2 rows. The cells then come out as 100 / 3 = 33 by 70 / 2 = 35.
  ASSERT_TRUE(LoadGraphic(32, 32, 1, "a.png"));
  const Game_GraphicCache& cache = g().GraphicCache;
  const int32_t slot = cache.SlotOf("a.png");
  ASSERT_EQ(slot, 0);
  ASSERT_EQ(cache.Handles(slot)->size(), 7u);  // 3 x 2 cells of 33 x 35
  EXPECT_EQ(cache.divX[0], 3);
  EXPECT_EQ(cache.divY[0], 2);
  EXPECT_EQ(SizeW(cache.Handle(slot, 6)), 33);
  EXPECT_EQ(SizeH(cache.Handle(slot, 6)), 35);

  WriteGrid("b.png", 4, 4, 8, 8, 10);
  ASSERT_TRUE(LoadGraphic(4, 4, 0, "b.png"));
  // The second load asks for 3 × 4 on the same file, but the slot keeps its first 4 × 4 division:
  // sixteen cells and the whole image.
  ASSERT_TRUE(LoadGraphic(3, 4, 0, "b.png"));
  const int32_t b = cache.SlotOf("b.png");
  EXPECT_EQ(b, 1);
  EXPECT_EQ(cache.Handles(b)->size(), 17u);
  // Cell 6 is column 1 of row 1: its pixels are the image's.
  EXPECT_EQ(Gfx_GetPixel(cache.Handle(b, 6), 0, 0), Swatch(10 + 5));

  // An empty name succeeds without adding a slot, and LoadDividedGraphic answers it with -1.
  EXPECT_TRUE(LoadGraphic(1, 1, 0, ""));
  EXPECT_EQ(cache.handleLists.size(), 2u);
  EXPECT_EQ(LoadDividedGraphic(1, 1, nullptr, false, ""), -1);
}

TEST_F(GraphicCacheTest, DecodedPixelsMatchImageMagick) {
  WriteImage("m.png", 5, 3, [](int x, int y) { return Swatch(x * 7 + y); });
  const std::string raw = Path("m.rgba");
  const std::string cmd = "convert " + Path("m.png") + " rgba:" + raw + " 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "ImageMagick convert not available";
  std::ifstream in(raw, std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
  ASSERT_EQ(bytes.size(), 5u * 3u * 4u);
  ASSERT_TRUE(LoadGraphic(1, 1, 0, "m.png"));
  const int32_t whole = g().GraphicCache.Handle(0, 0);
  for (int i = 0; i < 15; ++i) {
    // The dump holds R, G, B, A bytes per pixel; this packs them as ARGB to compare with
    // Gfx_GetPixel.
    const uint32_t expected = uint32_t{bytes[i * 4 + 3]} << 24 | uint32_t{bytes[i * 4]} << 16 |
                              uint32_t{bytes[i * 4 + 1]} << 8 | bytes[i * 4 + 2];
    EXPECT_EQ(Gfx_GetPixel(whole, i % 5, i / 5), expected) << i;
  }
}

TEST_F(GraphicCacheTest, MissingAndUndecodableFilesAreReportedOncePerClear) {
  testing::internal::CaptureStderr();
  EXPECT_FALSE(LoadGraphic(1, 1, 0, "none.png"));
  // The second request for the same missing file prints nothing more.
  EXPECT_FALSE(LoadGraphic(1, 1, 0, "none.png"));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("■LoadGraphic error:以下のファイルが見つかりません"), std::string::npos);
  EXPECT_NE(err.find("■エラー:「" + Path("none.png") + "」が見つかりません"), std::string::npos);
  const std::string head = "■LoadGraphic error:以下の";
  EXPECT_EQ(err.find(head, err.find(head) + 1), std::string::npos) << "reported twice: " << err;
  EXPECT_TRUE(g().GraphicCache.handleLists.empty());

  std::ofstream(Path("clip.ogv")) << "not an image";
  std::ofstream(Path("junk.png")) << "not an image";
  testing::internal::CaptureStderr();
  // A video file gets its own message, and a file that does not decode gets the access error.
  EXPECT_FALSE(LoadGraphic(1, 1, 0, "clip.ogv"));
  EXPECT_FALSE(LoadGraphic(1, 1, 0, "junk.png"));
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("■LoadGraphic error:動画ファイルは読み込めません\nclip.ogv"),
            std::string::npos);
  EXPECT_NE(err.find("【アクセスエラー】ファイルにアクセスできませんでした。 "), std::string::npos);

  // A clear forgets the failures: the next request looks for the file again.
  ClearGraphicCache();
  WriteGrid("none.png", 1, 1, 4, 4, 0);
  EXPECT_TRUE(LoadGraphic(1, 1, 0, "none.png"));
}

TEST_F(GraphicCacheTest, ClearDeletesEveryHandle) {
  const int before = Gfx_GetGraphHandleCount();
  WriteGrid("a.png", 2, 2, 4, 4, 0);
  ASSERT_TRUE(LoadGraphic(2, 2, 0, "a.png"));
  // The whole image and its four cells make five handles.
  EXPECT_EQ(Gfx_GetGraphHandleCount(), before + 5);
  const uint32_t generation = g().GraphicCache.generation;
  EXPECT_TRUE(ClearGraphicCache());
  EXPECT_EQ(Gfx_GetGraphHandleCount(), before);
  EXPECT_TRUE(g().GraphicCache.nameIndex.empty());
  EXPECT_NE(g().GraphicCache.generation, generation);
  EXPECT_TRUE(ClearGraphicCache());  // an empty table: nothing happens
}

TEST_F(GraphicCacheTest, LoadDividedGraphicFillsTheListOnlyWhenDivided) {
  WriteGrid("w.png", 3, 3, 4, 4, 0);
  std::vector<int32_t> list = {42};
  const int32_t one = LoadDividedGraphic(1, 1, &list, false, "w.png");
  EXPECT_GT(one, 0);
  // Undivided, the single handle is returned and the list is left as it was.
  EXPECT_EQ(list, std::vector<int32_t>{42});
  const int32_t whole = LoadDividedGraphic(3, 3, &list, false, "w.png");
  // A 3 × 3 division replaces the list with the whole image followed by nine cells, the last
  // carrying swatch 8.
  ASSERT_EQ(list.size(), 10u);
  EXPECT_EQ(list[0], whole);
  EXPECT_EQ(Gfx_GetPixel(list[9], 0, 0), Swatch(8));
  EXPECT_TRUE(g().GraphicCache.handleLists.empty());  // outside the table

  testing::internal::CaptureStderr();
  // With true, a missing file gives -1 without a message; with false, the report names the
  // division.
  EXPECT_EQ(LoadDividedGraphic(1, 1, nullptr, true, "gone.png"), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  testing::internal::CaptureStderr();
  EXPECT_EQ(LoadDividedGraphic(2, 3, nullptr, false, "gone.png"), -1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("(分割 2,3)が見つかりません"),
            std::string::npos);
}

TEST_F(GraphicCacheTest, ReloadInPlaceOrRebuiltAfterDeviceLoss) {
  WriteGrid("a.png", 2, 1, 4, 4, 0);
  WriteGrid("b.png", 2, 1, 4, 4, 0);
  ASSERT_TRUE(LoadGraphic(2, 1, 0, "a.png"));
  ASSERT_TRUE(LoadGraphic(2, 1, 0, "b.png"));
  const Game_GraphicCache& cache = g().GraphicCache;
  const std::vector<int32_t> before = *cache.Handles(0);

  WriteGrid("a.png", 2, 1, 4, 4, 20);
  EXPECT_TRUE(ReLoadGraphic(0));
  // Reloading slot 0 keeps its handles and refreshes their pixels, so its second cell now shows
  // swatch 21.
  EXPECT_EQ(*cache.Handles(0), before);  // same handles, new pixels seen by the cells
  EXPECT_EQ(Gfx_GetPixel(cache.Handle(0, 2), 0, 0), Swatch(21));

  WriteGrid("b.png", 2, 1, 4, 4, 30);
  // ReLoadGraphic(1) rebuilds every slot: slot 0 gets new handles, and slot 1 shows its new
  // pixels.
  EXPECT_TRUE(ReLoadGraphic(1));
  ASSERT_EQ(cache.Handles(0)->size(), 3u);
  EXPECT_NE((*cache.Handles(0))[0], before[0]);
  EXPECT_EQ(Gfx_GetPixel(cache.Handle(1, 1), 0, 0), Swatch(30));

  // A file gone since: reported, its slot's handles dropped, later slots still rebuilt.
  std::filesystem::remove(Path("a.png"));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(ReLoadGraphic(1));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("■ReLoadGraphic error:ファイル " +
                                                        Path("a.png") + " が見つかりません\na.png"),
            std::string::npos);
  // Slot 0 keeps three entries, all -1, while slot 1 is still rebuilt: its second cell shows
  // swatch 31.
  EXPECT_EQ(*cache.Handles(0), std::vector<int32_t>(3, -1));
  EXPECT_EQ(Gfx_GetPixel(cache.Handle(1, 2), 0, 0), Swatch(31));
}

}  // namespace
