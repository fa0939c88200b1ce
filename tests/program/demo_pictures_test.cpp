// The demo's pictures in its headless run: the title card fades in and out at the start,
// the leaf drifts over the lake, and the panel lies behind the gardener's words while he
// talks (and goes when he is done).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include "demo/demo_game.h"
#include "demo/demo_pictures.h"
#include "demo_keys.h"
#include "game_globals.h"
#include "harness/running_game.h"
#include "platform/headless.h"

namespace demo_pictures_test {

namespace {

using demo_keys::kEnter;
using demo_keys::kToTheGardener;
using demo_keys::ScriptKeys;
// After the walk to the gardener and the talk: the first answer, whose message closes with
// Enter.
const std::map<int, int> kAnswer = {{400, kEnter}, {460, kEnter}};

// Leaf-green pixels (green well above red and blue) within 20 pixels of the leaf picture's
// place on the screen: over the lake only the leaf is green.
int LeafPixels() {
  Game_Picture* leaf = G().PictureList.Find(kDemoLeafPicture);
  std::vector<uint32_t> frame;
  int w = 0, h = 0;
  if (leaf == nullptr || !Headless_LastFrame(frame, w, h)) return -1;
  const int cx = leaf->GetProperty(0), cy = leaf->GetProperty(1);
  int n = 0;
  for (int y = std::max(cy - 20, 0); y < std::min(cy + 20, h); ++y) {
    for (int x = std::max(cx - 20, 0); x < std::min(cx + 20, w); ++x) {
      const uint32_t p = frame[static_cast<size_t>(y) * w + x];
      const int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
      n += g > r + 30 && g > b + 40 ? 1 : 0;
    }
  }
  return n;
}

int Count(uint32_t argb) {
  std::vector<uint32_t> frame;
  int w = 0, h = 0;
  if (!Headless_LastFrame(frame, w, h)) return -1;
  int n = 0;
  for (uint32_t p : frame) n += p == argb ? 1 : 0;
  return n;
}

class DemoPicturesTest : public ::testing::Test {
 protected:
  void Start() {
    std::string error;
    ASSERT_TRUE(BuildDemoGame(folder_.path(), error)) << error;
    Headless_Config config;
    ScriptKeys(config, kToTheGardener);
    ScriptKeys(config, kAnswer);
    ASSERT_TRUE(game_.Start(config)) << game_.error();
  }
  Harness_TempFolder folder_{"demo_pictures"};
  Harness_RunningGame game_{folder_.path()};
};

TEST_F(DemoPicturesTest, TitleLeafAndPanelAppearWhenTheyShould) {
  Start();
  const uint32_t cardFrame = 0xFFECE0C4u;  // the title card's cream frame (236, 224, 196)
  const uint32_t panelEdge = 0xFF96AAD2u;  // the panel's pale edge (150, 170, 210)

  game_.RunTo(kDemoTitleFade + 20);  // faded in
  EXPECT_GT(Count(cardFrame), 1000);
  EXPECT_GT(LeafPixels(), 40);
  game_.RunTo(2 * kDemoTitleFade + kDemoTitleHold + 10);  // faded out and erased
  EXPECT_EQ(Count(cardFrame), 0);
  EXPECT_EQ(G().PictureList.Find(kDemoTitlePicture), nullptr);
  EXPECT_EQ(Count(panelEdge), 0);

  game_.RunTo(260);  // the gardener talks
  EXPECT_GT(Count(panelEdge), 1000);
  game_.RunTo(520);  // he is done: the panel went with his last word
  EXPECT_EQ(Count(panelEdge), 0);
  EXPECT_EQ(G().PictureList.Find(kDemoPanelPicture), nullptr);
  EXPECT_GT(LeafPixels(), 40);
  EXPECT_TRUE(Headless_MessageLog().empty());
}

}  // namespace

}  // namespace demo_pictures_test
