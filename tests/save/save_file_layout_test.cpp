// The bytes of a save file, read by a small reader of our own written from the format's
// table (not the project's reader): the header's seeds and marks, the framing of the body,
// the title header, the map part's size and tile layers, and the check byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "game_globals.h"
#include "harness/running_game.h"
#include "platform/timer.h"
#include "save/save_file.h"
#include "save/save_manager.h"
#include "writers/game_folder_writer.h"

namespace {

// The C run-time generator the seeds come from.
struct MsvcRand {
  uint32_t state;
  int Next() {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFF);
  }
};

struct Reader {
  const std::vector<uint8_t>& bytes;
  size_t at;
  int32_t I32() {
    int32_t v = static_cast<int32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                     static_cast<uint32_t>(bytes[at + 3]) << 24);
    at += 4;
    return v;
  }
  int16_t I16() {
    int16_t v = static_cast<int16_t>(bytes[at] | bytes[at + 1] << 8);
    at += 2;
    return v;
  }
};

TEST(SaveFileLayoutTest, TheGeneratorGivesTheKnownSequence) {
  MsvcRand r{1};
  EXPECT_EQ(r.Next(), 41);
  EXPECT_EQ(r.Next(), 18467);
  EXPECT_EQ(r.Next(), 6334);
  EXPECT_EQ(r.Next(), 26500);
  EXPECT_EQ(r.Next(), 19169);
}

TEST(SaveFileLayoutTest, AWrittenSaveHasTheFormatsBytes) {
  Harness_TempFolder folder("save_layout");
  ASSERT_TRUE(Writer_GameFolder::Minimal().Write(folder.path()));
  Harness_RunningGame game(folder.path());
  ASSERT_TRUE(game.Start()) << game.error();
  for (int pass = 0; pass < 30 && G().GameMap.mapId != 0; ++pass) game.Pass();
  Game_Globals& g = G();
  g.GameScreen.runState = 0;
  ASSERT_EQ(g.GameMap.mapId, 0);
  const int64_t when = Time_GetUnixSeconds();
  ASSERT_TRUE(g.SaveManager.Save(1, "Save/SaveData"));
  std::ifstream in(g.ProgramFolder + "Save/SaveData01.sav", std::ios::binary);
  std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), {}};
  ASSERT_GT(file.size(), 100u);

  // Seeds 1, 2 and 3 at offsets 0, 3 and 9: the middle bits of the first three draws.
  MsvcRand r{static_cast<uint32_t>(when)};
  for (size_t offset : {0u, 3u, 9u}) EXPECT_EQ(file[offset], (r.Next() >> 4) & 0xFF) << offset;
  EXPECT_EQ(file[6], 'U');
  EXPECT_EQ(file[8], 0);

  std::vector<uint8_t> body = file;
  OpenSaveImage(body);
  unsigned sum = 0;
  for (size_t i = 20; i < body.size(); ++i) sum += body[i];
  EXPECT_EQ(file[2], sum & 0xFF);
  EXPECT_EQ(body[20], 0x19);
  EXPECT_EQ(body.back(), 0x19);

  Reader read{body, 21};
  const std::string& title = g.BasicData.settingStrings[0];
  ASSERT_EQ(read.I16(), static_cast<int16_t>(title.size() + 1));
  EXPECT_EQ(std::string(body.begin() + 23, body.begin() + 23 + title.size()), title);
  read.at += title.size() + 1;
  EXPECT_EQ(read.I16(), 140);
  // The map part: ID, scroll, size, then three layers column by column.
  EXPECT_EQ(read.I32(), 0);
  EXPECT_EQ(read.I32(), g.GameMap.scrollX);
  EXPECT_EQ(read.I32(), g.GameMap.scrollY);
  const int32_t w = read.I32();
  const int32_t h = read.I32();
  ASSERT_EQ(w, g.GameMap.GetWidth());
  ASSERT_EQ(h, g.GameMap.GetHeight());
  const size_t layers = read.at;
  for (int layer = 0; layer < 3; ++layer) {
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{w - 1, 0}, std::pair{3, h - 2}}) {
      read.at = layers + 4 * (static_cast<size_t>(layer) * w * h + static_cast<size_t>(x) * h + y);
      // The stored cell, not the decoded tile ID: the save keeps the layers as they are.
      const auto& cells = g.GameMap.mapData.layers[static_cast<size_t>(layer)];
      EXPECT_EQ(read.I32(), cells[static_cast<size_t>(x) * h + static_cast<size_t>(y)])
          << layer << " " << x << " " << y;
    }
  }
  // The text that follows the layers: the base tile image's name.
  read.at = layers + 12 * static_cast<size_t>(w) * h;
  const int32_t nameBytes = read.I32();
  EXPECT_EQ(nameBytes, static_cast<int32_t>(g.GameMap.baseTileImage.size() + 1));
}

}  // namespace
