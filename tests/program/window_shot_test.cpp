// The player in a real window. One writer-made game runs twice as separate processes of the
// real executable: once on the headless device, which writes its last frame as a PNG, and
// once with the SDL2 device in an X server of its own (xvfb-run), where ImageMagick's
// `import` takes a screenshot of the window. The screenshot must not be blank and must show
// the headless frame. Skipped where xvfb-run or import is missing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "data/game_basic_data.h"
#include "platform/gfx_image_io.h"
#include "writers/game_folder_writer.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kTitle = "Window Shot Check";
constexpr int kTile = 32;
constexpr int kRunInBackgroundByte = 19;  // no window manager gives the window focus

bool HaveTool(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) {
  return 0xFF000000u | r << 16 | g << 8 | b;
}

// Chip c: its own colour with a darker diagonal, so a shifted or mirrored tile shows.
uint32_t ChipPixel(int c, int x, int y) {
  const uint32_t r = (40 + 53 * c) & 0xFF, g = (90 + 31 * c) & 0xFF, b = (160 + 71 * c) & 0xFF;
  return x == y ? Rgb(r / 2, g / 2, b / 2) : Rgb(r, g, b);
}

bool WritePng(const fs::path& path, int w, int h, uint32_t (*pixel)(int, int)) {
  std::vector<uint32_t> p(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) p[static_cast<size_t>(y) * w + x] = pixel(x, y);
  }
  fs::create_directories(path.parent_path());
  return Gfx_WritePng(path.string(), p.data(), w, h, w);
}

bool ReadPng(const fs::path& path, Gfx_Image& image) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  std::string error;
  return !bytes.empty() && Gfx_DecodeImage(bytes.data(), bytes.size(), image, error);
}

// A 30 x 20 map of 16 different chips, a row of over-character chips and one standing
// event drawn from a sheet; nothing moves or animates, so every frame is the same.
bool WriteGame(const fs::path& folder) {
  const fs::path data = folder / "Data";
  if (!WritePng(data / "MapChip/shot_tiles.png", 8 * kTile, 2 * kTile, [](int x, int y) {
        return ChipPixel(y / kTile * 8 + x / kTile, x % kTile, y % kTile);
      })) {
    return false;
  }
  // A 6 x 4 sheet of 32 x 64 cells: an opaque figure on a transparent ground.
  if (!WritePng(data / "CharaChip/shot_sheet.png", 6 * kTile, 4 * 2 * kTile, [](int x, int y) {
        const int cx = x % kTile, cy = y % (2 * kTile);
        const bool body = cx >= 8 && cx < 24 && cy >= 16;
        return body ? Rgb(250, 240, 40 + 30 * (x / kTile)) : 0u;
      })) {
    return false;
  }
  Writer_GameFolder game = Writer_GameFolder::Minimal();
  game.gameDat.strings[Game_BasicData::kStringTitle] = kTitle;
  game.gameDat.bytes[kRunInBackgroundByte] = 1;
  Game_TileSet& tiles = game.tileSets[0];
  tiles.imageNames[0] = "MapChip/shot_tiles.png";
  tiles.flagWords.assign(32 + 16, 0);
  tiles.flagWords[32 + 15] = 0x10;  // chip 15: over the characters
  Game_MapData& map = game.maps[0].map;
  map.mapInfo.width = 30;
  map.mapInfo.height = 20;
  map.AllocateLayers();
  for (int x = 0; x < 30; ++x) {
    for (int y = 0; y < 20; ++y) map.Cell(0, x, y) = (x + 3 * y) % 15;
    map.Cell(1, x, 6) = 15;
  }
  Game_MapEventData figure;
  figure.id = 0;
  figure.name = "Figure";
  figure.x = 6;
  figure.y = 6;
  figure.pages[0].graphicName = "CharaChip/shot_sheet.png";
  figure.pages[0].options[0] = 0xFF;         // no base chip
  figure.pages[0].moveRoute.options[4] = 0;  // no stepping in place
  map.events.push_back(figure);
  return game.Write(folder.string());
}

class WindowShotTest : public ::testing::Test {
 protected:
  WindowShotTest() {
    folder_ = fs::path(::testing::TempDir()) / ("window_" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  ~WindowShotTest() override {
    if (HasFailure()) {  // the two pictures and the logs stay for a look
      std::fprintf(stderr, "kept %s\n", folder_.string().c_str());
      return;
    }
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  fs::path folder_;
};

TEST_F(WindowShotTest, TheWindowShowsTheHeadlessFrame) {
  for (const char* tool : {"xvfb-run", "xauth", "import"}) {
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  const std::string player = std::string(PLAYER_BINARY_DIR) + "/player";
  ASSERT_TRUE(fs::exists(player)) << player;
  const fs::path game = folder_ / "game";
  ASSERT_TRUE(WriteGame(game));

  // The headless run: two seconds of frames (the event settles on its standing pattern),
  // then its last frame as a PNG.
  const fs::path reference = folder_ / "headless.png";
  const std::string headless = "cd '" + game.string() +
                               "' && ASAN_OPTIONS=detect_leaks=0 PLAYER_DEVICE=headless "
                               "PLAYER_HEADLESS_PASSES=120 PLAYER_HEADLESS_SHOT='" +
                               reference.string() + "' '" + player + "' >'" +
                               (folder_ / "headless.log").string() + "' 2>&1";
  ASSERT_EQ(std::system(headless.c_str()), 0) << headless;

  // The windowed run: wait for the window, then shoot it once a second until two shots in a
  // row are the same and not blank (a loaded machine can take many seconds to draw the first
  // frames), and end the player.
  const fs::path shot = folder_ / "window.png";
  const fs::path script = folder_ / "shoot.sh";
  // A waiting `import` grabs the X server and starves the starting player, so the window is
  // awaited with xwininfo where it is installed, else for a fixed three seconds.
  std::ofstream(script)
      << "cd \"$1\" || exit 2\n"
         "unset PLAYER_DEVICE\n"
         "SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 "
         "\"$2\" >../window.log 2>&1 &\n"
         "pid=$!\n"
         "if command -v xwininfo >/dev/null 2>&1; then\n"
         "  i=0\n"
         "  until xwininfo -name \"$3\" >/dev/null 2>&1; do\n"
         "    i=$((i + 1)); [ $i -ge 600 ] && break; sleep 0.1\n"
         "  done\n"
         "else\n"
         "  sleep 3\n"
         "fi\n"
         "rc=1; previous=''; n=0\n"
         "while [ $n -lt 60 ]; do\n"
         "  sleep 1; n=$((n + 1)); next=\"$4.$n.png\"\n"
         "  timeout 10 import -window \"$3\" \"$next\" || continue\n"
         "  if [ -n \"$previous\" ] && [ \"$(identify -format %k \"$next\")\" -ge 16 ] &&\n"
         "     compare -metric AE \"$previous\" \"$next\" null: 2>/dev/null; then\n"
         "    cp \"$next\" \"$4\"; rc=0; break\n"
         "  fi\n"
         "  previous=$next\n"
         "done\n"
         "kill $pid; wait $pid 2>/dev/null\n"
         "exit $rc\n";
  const std::string windowed = "timeout 180 xvfb-run -a -s '-screen 0 800x600x24' sh '" +
                               script.string() + "' '" + game.string() + "' '" + player + "' '" +
                               kTitle + "' '" + shot.string() + "'";
  ASSERT_EQ(std::system(windowed.c_str()), 0) << windowed;

  Gfx_Image expected, actual;
  ASSERT_TRUE(ReadPng(reference, expected));
  ASSERT_TRUE(ReadPng(shot, actual));
  ASSERT_EQ(actual.width, expected.width);
  ASSERT_EQ(actual.height, expected.height);

  // Not blank: the tiles' colours are there.
  std::set<uint32_t> colours;
  for (uint32_t p : actual.argb) colours.insert(p & 0xFFFFFF);
  EXPECT_GE(colours.size(), 16u);

  // The same picture: every pixel within a small colour distance, allowing a sliver of
  // pixels (0.1 %) for a presentation that rounds differently.
  const auto near = [](uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8) {
      const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
      if (std::abs(d) > 8) return false;
    }
    return true;
  };
  size_t differing = 0;
  for (size_t i = 0; i < actual.argb.size(); ++i) {
    if (!near(actual.argb[i], expected.argb[i])) ++differing;
  }
  EXPECT_LE(differing, actual.argb.size() / 1000) << differing << " pixels differ";
}

}  // namespace
