// Handles, surfaces, views, the draw target, captures and plain blits.
#include <cstdio>
#include <string>
#include <vector>

#include "gfx_fixture.h"
#include "platform/gfx_image_io.h"
#include "platform/headless.h"
#include "platform/sys.h"

namespace gfxtest {
namespace {

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kBlue = 0xFF0000FFu;

using GfxSurface = GfxTest;

TEST_F(GfxSurface, HandlesAreNeverReusedAndCounted) {
  int base = Gfx_GetGraphHandleCount();
  int32_t a = Gfx_MakeScreen(4, 4, 0);
  int32_t b = Gfx_CreateSubGraph(1, 1, 2, 2, a);
  ASSERT_GT(a, 0);
  ASSERT_GT(b, a);
  EXPECT_EQ(Gfx_GetGraphHandleCount(), base + 2);
  EXPECT_EQ(Gfx_DeleteGraph(a), 0);
  EXPECT_EQ(Gfx_DeleteGraph(a), -1);  // already gone
  int32_t c = Gfx_MakeScreen(4, 4, 0);
  EXPECT_GT(c, b);  // a fresh number, never a reused one
  EXPECT_EQ(Gfx_GetGraphHandleCount(), base + 2);
  // The view keeps its pixels after its parent is deleted.
  int w = 0, h = 0;
  EXPECT_EQ(Gfx_GetSize(b, &w, &h), 0);
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(Gfx_GetPixel(b, 0, 0), kBlack);
  // Calls on 0, -1 or deleted handles do nothing.
  EXPECT_EQ(Gfx_GetSize(a, &w, &h), -1);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(Gfx_Draw(0, 0, a, 1), -1);
  EXPECT_EQ(Gfx_Draw(0, 0, 0, 1), -1);
  EXPECT_EQ(Gfx_Draw(0, 0, -1, 1), -1);
  EXPECT_EQ(Gfx_CreateSubGraph(0, 0, 1, 1, a), -1);
  // Sys_DeleteHandle routes graphics and soft images here.
  int32_t soft = Gfx_MakeSoftImage(2, 2);
  EXPECT_EQ(Sys_DeleteHandle(c), 0);
  EXPECT_EQ(Gfx_GetSize(c, &w, &h), -1);
  EXPECT_EQ(Sys_DeleteHandle(soft), 0);
  EXPECT_EQ(Gfx_CreateFromSoftImage(soft), -1);
  EXPECT_EQ(Sys_DeleteHandle(c), -1);
  Gfx_DeleteAllGraphs(0);
  EXPECT_EQ(Gfx_GetGraphHandleCount(), 0);
}

TEST_F(GfxSurface, ScreensStartBlackOrClear) {
  int32_t opaque = Gfx_MakeScreen(2, 2, 0);
  int32_t clear = Gfx_MakeScreen(2, 2, 1);
  EXPECT_EQ(Gfx_GetPixel(opaque, 1, 1), kBlack);
  EXPECT_EQ(Gfx_GetPixel(clear, 1, 1), 0u);
  EXPECT_EQ(Gfx_MakeScreen(0, 2, 0), -1);
  EXPECT_EQ(Gfx_MakeScreen(2, -1, 0), -1);
  EXPECT_EQ(Gfx_SetGraphMode(0, 10, 32, 60), -1);
  int w, h;
  Gfx_GetScreenSize(&w, &h);
  EXPECT_EQ(w, 8);  // the old back screen stays
  EXPECT_EQ(Gfx_GetSize(kGfxBackScreen, &w, &h), 0);
  EXPECT_EQ(h, 8);
}

// A made screen takes memory only when first used; until then it reads, draws and clears as
// its fill, and an image loaded into it replaces the fill.
TEST_F(GfxSurface, AMadeScreenIsItsFillUntilUsedAndTakesAnImageLoadedIntoIt) {
  const int32_t screen = Gfx_MakeScreen(2, 2, 0);
  const int32_t view = Gfx_CreateSubGraph(1, 0, 1, 2, screen);
  ASSERT_EQ(Gfx_SetDrawScreen(screen), 0);
  Gfx_ClearScreen();
  ASSERT_EQ(Gfx_SetDrawScreen(kGfxBackScreen), 0);
  Gfx_Draw(0, 0, Fill(4, 4, kRed), 1);
  Gfx_Draw(0, 0, screen, 0);
  EXPECT_EQ(Gfx_GetPixel(kGfxBackScreen, 1, 1), kBlack);
  EXPECT_EQ(Gfx_GetPixel(kGfxBackScreen, 2, 2), kRed);
  EXPECT_EQ(Gfx_GetPixel(view, 0, 1), kBlack);
  EXPECT_EQ(Gfx_GetPixel(Gfx_MakeScreen(3, 3, 1), 2, 2), 0u);

  const std::string png = ::testing::TempDir() + "made_screen_green.png";
  const std::vector<uint32_t> green(4, kGreen);
  ASSERT_TRUE(Gfx_WritePng(png, green.data(), 2, 2, 2));
  const int32_t unused = Gfx_MakeGraph(2, 2, 0);
  ASSERT_EQ(Gfx_Reload(png, unused, 0), 0);
  EXPECT_EQ(Gfx_GetPixel(unused, 1, 1), kGreen);
  std::remove(png.c_str());
}

TEST_F(GfxSurface, MakeColorPacksAndClamps) {
  EXPECT_EQ(Gfx_MakeColor(1, 2, 3), 0xFF010203u);
  EXPECT_EQ(Gfx_MakeColor(-5, 300, 255), 0xFF00FFFFu);
}

TEST_F(GfxSurface, SubGraphSharesPixelsWithItsParent) {
  int32_t screen = Gfx_MakeScreen(4, 4, 0);
  int32_t view = Gfx_CreateSubGraph(2, 1, 2, 2, screen);
  int32_t clipped = Gfx_CreateSubGraph(3, 3, 5, 5, screen);
  int w, h;
  Gfx_GetSize(clipped, &w, &h);
  EXPECT_EQ(w, 1);
  EXPECT_EQ(h, 1);
  EXPECT_EQ(Gfx_CreateSubGraph(4, 0, 1, 1, screen), -1);  // outside: empty
  // Drawing into the parent is seen through the view ...
  ASSERT_EQ(Gfx_SetDrawScreen(screen), 0);
  int32_t red = Fill(1, 1, kRed);
  Gfx_Draw(3, 2, red, 1);
  EXPECT_EQ(Gfx_GetPixel(view, 1, 1), kRed);
  // ... and drawing into a view lands in the parent, clipped to the view.
  ASSERT_EQ(Gfx_SetDrawScreen(view), 0);
  int32_t green = Fill(3, 3, kGreen);
  Gfx_Draw(-1, -1, green, 1);
  EXPECT_EQ(Gfx_GetPixel(screen, 2, 1), kGreen);
  EXPECT_EQ(Gfx_GetPixel(screen, 3, 1), kGreen);
  EXPECT_EQ(Gfx_GetPixel(screen, 1, 1), kBlack);
  EXPECT_EQ(Gfx_GetPixel(screen, 2, 3), kBlack);
  // A view of a view is offset twice.
  int32_t inner = Gfx_CreateSubGraph(1, 1, 1, 1, view);
  EXPECT_EQ(Gfx_GetPixel(inner, 0, 0), kGreen);  // screen (3, 2)
}

TEST_F(GfxSurface, DrawTargetRules) {
  EXPECT_EQ(Gfx_GetDrawScreen(), kGfxBackScreen);
  int32_t image = Fill(2, 2, kRed);
  EXPECT_EQ(Gfx_SetDrawScreen(image), -1);  // a loaded graphic is no target
  EXPECT_EQ(Gfx_SetDrawScreen(12345678), -1);
  EXPECT_EQ(Gfx_GetDrawScreen(), kGfxBackScreen);
  int32_t screen = Gfx_MakeScreen(2, 2, 1);
  ASSERT_EQ(Gfx_SetDrawScreen(screen), 0);
  EXPECT_EQ(Gfx_GetDrawScreen(), screen);
  Gfx_Draw(0, 0, image, 1);
  EXPECT_EQ(Gfx_GetPixel(screen, 0, 0), kRed);
  EXPECT_EQ(Gfx_GetPixel(kGfxBackScreen, 0, 0), kBlack);
  Gfx_ClearScreen();  // a screen with alpha clears to transparent black
  EXPECT_EQ(Gfx_GetPixel(screen, 0, 0), 0u);
  Gfx_DeleteGraph(screen);
  EXPECT_EQ(Gfx_GetDrawScreen(), kGfxBackScreen);
  Gfx_Draw(0, 0, image, 1);
  EXPECT_EQ(Gfx_GetPixel(kGfxBackScreen, 1, 1), kRed);
  Gfx_ClearScreen();
  EXPECT_EQ(Gfx_GetPixel(kGfxBackScreen, 1, 1), kBlack);
}

TEST_F(GfxSurface, PlainBlitsClipAtEveryEdge) {
  // 3x3 with distinct pixels: value (y * 3 + x + 1) in blue.
  std::vector<uint32_t> p;
  for (uint32_t i = 1; i <= 9; ++i) p.push_back(0xFF000000u | i);
  int32_t g = Make(3, 3, p);
  Gfx_Draw(-1, -2, g, 1);
  EXPECT_EQ(Gfx_GetPixel(kGfxBackScreen, 0, 0), 0xFF000008u);  // source (1, 2)
  EXPECT_EQ(Gfx_GetPixel(kGfxBackScreen, 1, 0), 0xFF000009u);
  EXPECT_EQ(Gfx_GetPixel(kGfxBackScreen, 0, 1), kBlack);
  Gfx_Draw(6, 7, g, 1);
  EXPECT_EQ(Gfx_GetPixel(kGfxBackScreen, 6, 7), 0xFF000001u);
  EXPECT_EQ(Gfx_GetPixel(kGfxBackScreen, 7, 7), 0xFF000002u);
  Gfx_Draw(100, -100, g, 1);  // far outside: nothing, no crash
  // Part blits: the source rectangle is clipped to the graphic too.
  Gfx_DrawRect(3, 3, 1, 1, 5, 5, g, 1);
  EXPECT_EQ(Gfx_GetPixel(kGfxBackScreen, 3, 3), 0xFF000005u);
  EXPECT_EQ(Gfx_GetPixel(kGfxBackScreen, 4, 4), 0xFF000009u);
  EXPECT_EQ(Gfx_GetPixel(kGfxBackScreen, 5, 5), kBlack);
  Gfx_DrawRect(0, 4, -1, 0, 2, 1, g, 1);  // a source x of -1 shifts the pixel right
  EXPECT_EQ(Gfx_GetPixel(kGfxBackScreen, 0, 4), kBlack);
  EXPECT_EQ(Gfx_GetPixel(kGfxBackScreen, 1, 4), 0xFF000001u);
  // Mirrored part blit.
  Gfx_DrawRect(0, 6, 0, 0, 3, 2, g, 1, 1, 1);
  EXPECT_EQ(Gfx_GetPixel(kGfxBackScreen, 0, 6), 0xFF000006u);
  EXPECT_EQ(Gfx_GetPixel(kGfxBackScreen, 2, 7), 0xFF000001u);
}

TEST_F(GfxSurface, TransparentFlagZeroDrawsAlphaAsOpaque) {
  int32_t half = Fill(1, 1, 0x80400000u);  // red 0x80 at alpha 0x80, premultiplied 0x40
  Gfx_Draw(0, 0, half, 0);
  EXPECT_EQ(Gfx_GetPixel(kGfxBackScreen, 0, 0), 0xFF400000u);
  int32_t clear = Fill(1, 1, 0u);
  Gfx_Draw(0, 0, clear, 1);
  EXPECT_EQ(Gfx_GetPixel(kGfxBackScreen, 0, 0), 0xFF400000u);
  Gfx_Draw(0, 0, clear, 0);
  EXPECT_EQ(Gfx_GetPixel(kGfxBackScreen, 0, 0), kBlack);
}

TEST_F(GfxSurface, DrawingAGraphicOntoItselfReadsTheOldPixels) {
  int32_t screen = Gfx_MakeScreen(3, 1, 0);
  Gfx_SetDrawScreen(screen);
  std::vector<uint32_t> row = {kRed, kGreen, kBlue};
  Gfx_WritePixels(screen, row.data(), 3, 1, 3);
  Gfx_Draw(1, 0, screen, 0);
  EXPECT_EQ(Pixels(screen), (std::vector<uint32_t>{kRed, kRed, kGreen}));
}

TEST_F(GfxSurface, ScreenCopiesAndSoftImages) {
  int32_t red = Fill(2, 2, kRed);
  Gfx_Draw(1, 1, red, 1);
  int32_t copy = Gfx_MakeGraph(4, 4, 0);
  EXPECT_EQ(Gfx_CopyScreenToGraph(0, 0, 3, 3, copy), 0);
  EXPECT_EQ(Gfx_GetPixel(copy, 0, 0), kBlack);
  EXPECT_EQ(Gfx_GetPixel(copy, 2, 2), kRed);
  EXPECT_EQ(Gfx_GetPixel(copy, 3, 3), kBlack);  // outside the copied rectangle
  EXPECT_EQ(Gfx_CopyScreenToGraph(0, 0, 3, 3, -1), -1);

  int before = Gfx_GetGraphHandleCount();
  int32_t soft = Gfx_MakeSoftImage(8, 8);
  EXPECT_EQ(Gfx_GetGraphHandleCount(), before);  // soft images are no graphics
  EXPECT_EQ(Gfx_CopyScreenToSoftImage(0, 0, 8, 8, soft), 0);
  Gfx_ClearScreen();
  int32_t back = Gfx_CreateFromSoftImage(soft);
  ASSERT_GT(back, 0);
  EXPECT_EQ(Gfx_GetPixel(back, 1, 1), kRed);
  EXPECT_EQ(Gfx_GetPixel(back, 0, 0), kBlack);
  Gfx_DeleteAllGraphs(0);  // soft images survive the graphics
  EXPECT_GT(Gfx_CreateFromSoftImage(soft), 0);
  EXPECT_EQ(Gfx_DeleteSoftImage(soft), 0);
  EXPECT_EQ(Gfx_CreateFromSoftImage(soft), -1);
}

TEST_F(GfxSurface, ClearAndSolidSourcesFollowChangedPixels) {
  // Clear and opaque source rectangles are remembered; a change of the pixels must show.
  int32_t clear = Fill(8, 8, 0u);
  Gfx_Draw(0, 0, clear, 1);
  EXPECT_EQ(Gfx_GetPixel(kGfxBackScreen, 3, 3), kBlack);
  std::vector<uint32_t> red(64, kRed);
  Gfx_WritePixels(clear, red.data(), 8, 8, 8);
  Gfx_Draw(0, 0, clear, 1);
  EXPECT_EQ(Gfx_GetPixel(kGfxBackScreen, 3, 3), kRed);
  Gfx_ApplyFilter(clear, kGfxFilterInvert);  // red becomes cyan
  Gfx_Draw(0, 0, clear, 1);
  EXPECT_EQ(Gfx_GetPixel(kGfxBackScreen, 3, 3), 0xFF00FFFFu);
  // A screen used as a source is read afresh every time.
  int32_t screen = Gfx_MakeScreen(8, 8, 1);
  Gfx_Draw(0, 0, screen, 1);
  Gfx_SetDrawScreen(screen);
  int32_t green = Fill(8, 8, kGreen);
  Gfx_Draw(0, 0, green, 1);
  Gfx_SetDrawScreen(kGfxBackScreen);
  Gfx_Draw(0, 0, screen, 1);
  EXPECT_EQ(Gfx_GetPixel(kGfxBackScreen, 3, 3), kGreen);
  // Solid sources with brightness or another mode take the blend path.
  Gfx_SetBright(0, 0, 255);
  Gfx_Draw(0, 0, green, 1);
  EXPECT_EQ(Gfx_GetPixel(kGfxBackScreen, 3, 3), kBlack);
}

TEST_F(GfxSurface, FlipHandsTheBackScreenToTheDeviceAndKeepsIt) {
  Headless_Start(Headless_Config{});
  ASSERT_EQ(Gfx_SetGraphMode(3, 2, 32, 60), 0);
  int32_t red = Fill(1, 1, kRed);
  int32_t screen = Gfx_MakeScreen(3, 2, 0);
  Gfx_SetDrawScreen(screen);
  Gfx_Draw(0, 0, red, 1);  // a work screen is not what the flip shows
  Gfx_SetDrawScreen(kGfxBackScreen);
  Gfx_Draw(2, 1, red, 1);
  Gfx_Flip();
  std::vector<uint32_t> frame;
  int w = 0, h = 0;
  ASSERT_TRUE(Headless_LastFrame(frame, w, h));
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(frame, (std::vector<uint32_t>{kBlack, kBlack, kBlack, kBlack, kBlack, kRed}));
  EXPECT_EQ(Gfx_GetPixel(kGfxBackScreen, 2, 1), kRed);  // the back screen keeps its content
}

}  // namespace
}  // namespace gfxtest
