// The map screenshot and damaged saves in a running game made by our writers: a picture of
// the map screenshot shown before the first drawn frame or loaded from a save draws the map
// once a frame has taken it, and draws it again after its last picture went; a save whose
// picture part runs past the end of the file is refused by the load command and the game
// goes on as it was.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "platform/gfx.h"
#include "platform/gfx_image_io.h"
#include "presentation/game_picture_list.h"
#include "save/save_file.h"
#include "support/save_parts.h"
#include "world_fixture.h"

namespace map_screenshot_save_test {

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kRed = 0xFFFF0000u;
constexpr int32_t kConfirmKey = 0x1C;
constexpr int32_t kSave = 0;
constexpr int32_t kLoad = 1;
// A red square in the map pass (layer -1) at (0, 0), and the map screenshot at (200, 200):
// where the screenshot shows the square, the screen is red only through the screenshot.
constexpr int32_t kUnderPicture = -1;
constexpr int32_t kShotPicture = 5;
constexpr int kShotX = 200, kShotY = 200;

// Command 150 shows `name` on picture n at (x, y) at once, at full opacity.
Game_EventCommand ShowPicture(int32_t n, const std::string& name, int32_t x, int32_t y) {
  return WorldCmd(150, {0, n, 0, 1, 1, 1, 255, x, y, 100, 0, 0, 0x646464, 0, 0}, {name});
}
Game_EventCommand ErasePicture(int32_t n, int32_t frames) {
  return WorldCmd(150, {2, n, frames});
}

class MapScreenshotSaveTest : public WorldTest {
 protected:
  // An automatic common event runs once at the start (while variable 0 is 0): the square and
  // the screenshot, shown in the first frame, before any frame was drawn.
  void StartWithScreenshot(const Headless_Config& config = Headless_Config{}) {
    Game_CommonEvent event;
    event.trigger = 0x21;  // automatic, while the condition variable equals the value
    event.conditionVariable = 2000000;
    event.conditionValue = 0;
    event.commands = {ShowPicture(kUnderPicture, "red.png", 0, 0),
                      ShowPicture(kShotPicture, "<MAP_SCREENSHOT>", kShotX, kShotY),
                      WorldCmd(121, {2000000, 1, 0, 0xC}), WorldCmd(-1)};
    game.commonEvents = {event};
    const std::string data = folder() + "/" + game.dataFolder;
    fs::create_directories(data);
    const std::vector<uint32_t> red(64 * 64, kRed);
    ASSERT_TRUE(Gfx_WritePng(data + "red.png", red.data(), 64, 64, 64));
    Start(config);
  }
  // The screen as the last pass drew it, where the screenshot shows the square.
  static uint32_t ShotPixel() { return Gfx_GetPixel(kGfxBackScreen, kShotX + 10, kShotY + 10); }
  std::string SlotPath(int slot) const {
    return folder() + "/Save/SaveData0" + std::to_string(slot) + ".sav";
  }
};

TEST_F(MapScreenshotSaveTest, AShowBeforeTheFirstDrawnFrameDrawsTheMapByTheNextFrame) {
  StartWithScreenshot();
  ASSERT_EQ(Var(0), 1);
  Pass();
  EXPECT_EQ(ShotPixel(), kRed);
  EXPECT_FALSE(G().PictureList.Find(kShotPicture)->cellHandles.empty());
}

TEST_F(MapScreenshotSaveTest, TheScreenshotShowsAgainAfterItsLastPictureWent) {
  StartWithScreenshot();
  // Faded out: the image no picture shows any more is purged at the end of the fade.
  const auto fadeOut = [this](int32_t n) {
    Run({ErasePicture(n, 2)});
    Pass(4);
    ASSERT_EQ(G().PictureList.Find(n), nullptr);
  };
  fadeOut(kShotPicture);
  Run({ShowPicture(kShotPicture + 1, "<MAP_SCREENSHOT>", kShotX, kShotY)});
  Pass();
  ASSERT_EQ(ShotPixel(), kRed);
  fadeOut(kShotPicture + 1);
  G().GameScreen.lastErrorText.clear();
  Run({ShowPicture(kShotPicture + 2, "<MAP_SCREENSHOT>", kShotX, kShotY)});
  Pass();
  EXPECT_EQ(G().GameScreen.lastErrorText, "");
  EXPECT_EQ(ShotPixel(), kRed);
}

TEST_F(MapScreenshotSaveTest, ALoadedSaveHoldingTheScreenshotDrawsIt) {
  StartWithScreenshot();
  Run({WorldCmd(220, {kSave, 1})});
  Run({ErasePicture(kShotPicture, 0)});
  Pass();
  ASSERT_NE(ShotPixel(), kRed);
  Run({WorldCmd(220, {kLoad, 1})});
  Pass(30);  // past the load's transition from the screen before it
  EXPECT_EQ(ShotPixel(), kRed);
}

// The picture count says 1 where the save has none, and ten bytes more follow it: the
// picture runs past the end of the file while the parts behind it still read.
TEST_F(MapScreenshotSaveTest, ASaveWhosePictureRunsPastTheEndIsRefusedByTheLoadCommand) {
  // Confirm held: the damage report returns at once.
  Headless_Config config;
  for (int pass = 1; pass <= 400; ++pass) config.script[pass].keys = {kConfirmKey};
  StartWithScreenshot(config);
  G().PictureList.Clear(true);
  // Rows enough behind the pictures that the count alone does not give the damage away.
  auto& rows = G().VariableDatabase.typeData[0].rows;
  rows.resize(16, rows[0]);
  SetVar(1, 5);
  Run({WorldCmd(220, {kSave, 1})});
  const std::string key = G().ProgramFolder + "Save/SaveData01.sav";
  const size_t count =
      SavePartStarts(G().SaveManager.snapshots[key],
                     G().BasicData.settingStrings[Game_BasicData::kStringTitle])[kSavePicturePart]
          .at;
  std::vector<uint8_t> image;
  {
    std::ifstream in(SlotPath(1), std::ios::binary);
    image.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  OpenSaveImage(image);
  ASSERT_EQ(image[count], 0);
  image[count] = 1;
  image.insert(image.begin() + static_cast<std::ptrdiff_t>(count) + 2, 10, 0);
  for (size_t at : kSaveSeedOffsets) image[at] = 0;
  {
    std::ofstream out(SlotPath(1), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.data()),
              static_cast<std::streamsize>(image.size()));
  }

  SetVar(1, 9);
  boxes.clear();
  Run({WorldCmd(220, {kLoad, 1}), WorldCmd(121, {2000002, 7, 0, 0xC})});
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].line1,
            LookupMessageUtf8("セーブデータが破損しています、.brokenファイルに置き換えました"));
  EXPECT_EQ(boxes[0].line2, key);
  EXPECT_TRUE(fs::exists(SlotPath(1) + ".broken"));
  EXPECT_FALSE(fs::exists(SlotPath(1)));
  // Nothing of the file was applied, and the command list went on.
  EXPECT_EQ(Var(1), 9);
  EXPECT_EQ(Var(2), 7);
  EXPECT_TRUE(G().PictureList.pictures.empty());
}

}  // namespace

}  // namespace map_screenshot_save_test
