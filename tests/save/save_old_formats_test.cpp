// Saves of older formats, made by Python from the format tables (not by our writers): map
// parts of formats 104, 120 and 137, a party part of 137, and a whole plain save of format
// 124 whose texts are in the game's code page and carry text tokens in their old form.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "game_globals.h"
#include "harness/running_game.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "save/save_cursor.h"
#include "save/save_manager.h"
#include "support/python_bytes.h"
#include "writers/database_writer.h"
#include "writers/game_folder_writer.h"

namespace save_old_formats_test {

namespace fs = std::filesystem;

namespace {

// The same title goes into the game data in SetUp and into the text field right after the first
// byte of the format-124 save body.
constexpr const char* kTitle = "古いセーブ";

// Line 0: the whole save of format 124; lines 1-3: map parts of 104, 120, 137 (one event
// each); line 4: a party part of 137. Texts in code page 932.
const std::vector<std::vector<uint8_t>>& Fixtures() {
  // The script runs only once per process, since the vector is a function-local static. Each
  // printed hex line becomes one entry, in print order: the save, then the maps of 104, 120 and
  // 137, then the party. Every sequence of texts is written as an i32 count followed by the items.
  // So i32(2, 77, -77) yields the two values 77 and -77.
  static const std::vector<std::vector<uint8_t>> lines = PythonByteLines(R"PY(
def i32(*v): return struct.pack('<%di' % len(v), *v)
def i16(*v): return struct.pack('<%dh' % len(v), *v)
def u8(*v): return bytes(v)
def enc(s): return s if isinstance(s, bytes) else s.encode('cp932')
def t16(s): b = enc(s); return i16(len(b) + 1) + b + b'\0'
def t32(s): b = enc(s); return i32(len(b) + 1) + b + b'\0'
def route(): return bytes([3, 3, 3, 0, 3, 2]) + i32(0)
def character(v, name, x, y):
    out = i32(7, x, y, 0) + u8(0) + i32(-1)
    b = enc(name); out += struct.pack('<H', len(b) + 1) + b + b'\0'
    out += i16(255, 0, 6, 1) + u8(0, 0) + route() + route()
    out += i16(0, 3, 6, 2, 0, 0) + u8(0, 0, 0) + i32(1) + i32(42)
    if v >= 112: out += u8(1, 0)
    if v >= 115: out += i32(0x112233, 30, 4, 1)
    if v >= 120: out += i32(2)
    if v >= 133: out += i32(-40, 10, 5)
    return out
def map_part(v, w, h, cells, events):
    out = i32(0, 5, -6)
    if v >= 105: out += i32(w, h) + i32(*cells)
    out += t32('基本.png')
    autos = 7 if v < 115 else 15 if v < 138 else 31
    out += b''.join(t32('自動%d' % i) for i in range(autos))
    out += i32(48) + i32(*range(1, 49))
    out += i32(len(events)) + b''.join(events)
    if v >= 114: out += i32(*range(20, 31))
    return out + i32(2, 77, -77)
def system_124():
    out = u8(3, 4) + i32(11, 12, -1, -1) + struct.pack('<f', 1.0) + i32(0, 99)
    out += i32(*range(1, 9)) + i16(*range(-8, 8))
    out += i32(22, -1, 0, 0, -1, 0, 0, 0, 255)
    out += u8(1) + i16(5) + i32(16, 5) + i16(10, 4, 4, 12)
    out += i32(120, 1000000, 1) + u8(1)
    out += i32(0, 0, 0, -1, 20) + u8(0)
    out += i32(2) + t32('仲間') + t32('b')
    out += i32(5) + i32(-1, -1, -1, -1, -1) + i32(0, 0, 0, 0, 0)
    out += i32(144, 16, 145, 32, 146, 64) + i16(2)
    out += t16('システム') + t16('B')
    out += i32(1234, 90, 80, 70)
    out += t16('曲.ogg') + i32(100, 100, 0) + t16('') + i32(0, 0, 0)
    out += t16('パノラマ') + t16('霧') + u8(1, 1)
    out += t16(b'A\x01\x02abcZ') + t16('C') + t16('B')
    return out + i32(3, 1, 1)
def variables_124():
    out = i32(12345)
    out += i32(1) + i32(2) + u8(2) + i32(5, 6) + u8(0)
    out += i32(10) + i32(3) + i32(7, 8, 9) + i32(*[0] * 9)
    out += i32(2) + t32('日本語') + t32(b'A\x01\x02abcZ')
    return out + i32(0, 0)
def save_124():
    body = u8(0x19) + t16('古いセーブ') + i16(124)
    body += map_part(124, 20, 15, [0] * 900, [])
    body += system_124() + variables_124()
    body += character(124, '勇者.png', 3, 4) + i32(0) + u8(0, 1) + i32(1, 8)
    block = i32(-2, 0, 2, 1000, 2000, 1, 41) + t32(enc('データ') + b'\x01\x02abc')
    body += i16(0) + u8(0x6F) + i32(1) + block + u8(0) + u8(0x19)
    header = bytearray(range(100, 120))
    header[0] = header[3] = header[9] = 0
    header[6] = 0
    return bytes(header) + body
cells = [layer * 100 + x * 10 + y for layer in range(3) for x in range(4) for y in range(3)]
print(save_124().hex())
for v in (104, 120, 137):
    print(map_part(v, 4, 3, cells, [character(v, 'キャラ.png', 3, 4)]).hex())
party = character(137, '勇者.png', 1, 2) + i32(5)
party += b''.join(character(137, 'f%d' % k, k, 9) for k in range(5))
print((party + u8(1, 0) + i32(2, 6, 4)).hex())
)PY");
  return lines;
}

// An index past the end gives an empty vector rather than undefined access. This matters when
// python3 is missing and the list is shorter than expected; the size assertion in each test then
// reports the real cause.
std::vector<uint8_t> Fixture(size_t line) {
  return line < Fixtures().size() ? Fixtures()[line] : std::vector<uint8_t>{};
}

// Every fixture holds cp932 texts, and all readers here build their cursor through this one place
// with the final flag false. The bytes are moved in, so the caller's copy is consumed.
Game_SaveCursor CodePageCursor(std::vector<uint8_t> bytes, int16_t version) {
  Game_SaveCursor cursor;
  cursor.BeginRead(std::move(bytes), version, false);
  return cursor;
}

// One loop runs the same map reader over three formats. The table records which optional blocks
// each version writes, so each expectation follows the gates in map_part.
TEST(SaveOldFormatsTest, MapPartsOfOlderFormatsKeepTheirGates) {
  ScopedGlobals globals;
  // Without python3 the list is empty, and the loop would otherwise fail at an unclear place.
  ASSERT_EQ(Fixtures().size(), 5u) << "python3 is needed for these fixtures";
  struct Case {
    int16_t version;
    size_t line;
    size_t autoTileNames;
    bool layers;
    bool zoom;
  };
  for (const Case& k : {Case{104, 1, 7, false, false}, Case{120, 2, 15, true, true},
                        Case{137, 3, 15, true, true}}) {
    SCOPED_TRACE(k.version);
    Game_SaveCursor c = CodePageCursor(Fixture(k.line), k.version);
    Game_Map map;
    // The second argument is false for every case here.
    ASSERT_TRUE(map.ReadSaveData(c, false));
    // Zero leftover bytes shows the reader took exactly the fields its version gates allow. A gate
    // read on the wrong side of its version would leave bytes behind or run short.
    EXPECT_EQ(c.Remaining(), 0u);
    EXPECT_EQ(map.scrollX, 5);
    EXPECT_EQ(map.scrollY, -6);
    EXPECT_EQ(map.baseTileImage, "基本.png");
    // map_part writes 7 names below 115 and 15 up to 137. The remaining slots must stay empty, so
    // format 104 checks that slots 7 to 14 are "".
    for (size_t i = 0; i < 15; ++i) {
      EXPECT_EQ(map.autoTileImages[i], i < k.autoTileNames ? "自動" + std::to_string(i) : "") << i;
    }
    if (k.layers) {
      EXPECT_EQ(map.GetWidth(), 4);
      EXPECT_EQ(map.GetHeight(), 3);
      // Column by column: cell (x, y) of layer l holds l * 100 + x * 10 + y.
      EXPECT_EQ(map.mapData.layers[2][3 * 3 + 1], 231);
      EXPECT_EQ(map.mapData.layers[0][1 * 3 + 2], 12);
    } else {
      // Format 104 writes no size or cells, so the layers must equal those of a freshly built map.
      EXPECT_EQ(map.mapData.layers, Game_Map().mapData.layers);
    }
    if (k.version < 115) {
      // The saved flags give way to those of the current tileset.
      const auto number = static_cast<size_t>(map.mapData.mapInfo.tileSetNumber);
      ASSERT_LT(number, map.tileSets.size());
      const Game_TileSet& tiles = map.tileSets[number];
      EXPECT_EQ(map.tileFlags, tiles.flagWords);
    } else {
      // 48 entries of the 16-autotile layout: the chips move up by 16.
      ASSERT_EQ(map.tileFlags.size(), 64u);
      EXPECT_EQ(map.tileFlags[15], 16);
      EXPECT_EQ(map.tileFlags[16], 0);
      EXPECT_EQ(map.tileFlags[31], 0);
      EXPECT_EQ(map.tileFlags[32], 17);
      EXPECT_EQ(map.tileFlags[63], 48);
    }
    // The eleven values 20 to 30 exist only from 114 on. The test reads the first as zoomTargetX
    // and the last as zoomPercent; 104 keeps the defaults 0 and 100.
    EXPECT_EQ(map.zoomTargetX, k.zoom ? 20 : 0);
    EXPECT_EQ(map.zoomPercent, k.zoom ? 30 : 100);
    // The map tail is i32(2, 77, -77): a count of two, then the values.
    EXPECT_EQ(map.extraValues, (std::vector<int32_t>{77, -77}));
    ASSERT_EQ(map.events.size(), 1u);
    EXPECT_EQ(map.events[0].x, 3);
    EXPECT_EQ(map.events[0].graphicName, "キャラ.png");
    // The event's i32(1) + i32(42) is a count of one followed by 42.
    EXPECT_EQ(map.events[0].savedNumbers, (std::vector<int32_t>{42}));
    // The character writes i32(2) only from 120 on, so 104 falls back to 1.
    EXPECT_EQ(map.events[0].stepSize, k.version >= 120 ? 2 : 1);
  }
}

// The party part is the player character, a follower count of 5, five followers named f0 to f4 at
// x = k, then the bytes u8(1, 0) and i32(2, 6, 4).
TEST(SaveOldFormatsTest, APartyPartOf137KeepsThePixelTrails) {
  ScopedGlobals globals;
  ASSERT_EQ(Fixtures().size(), 5u) << "python3 is needed for these fixtures";
  Game_SaveCursor c = CodePageCursor(Fixture(4), 137);
  Game_Player player;
  // The trails are preset before reading. Format 137 carries no pixel trail, so these values must
  // survive untouched.
  player.pixelTrailX = {9};
  player.pixelTrailY = {-9};
  ASSERT_TRUE(player.ReadPartySaveData(c));
  EXPECT_EQ(c.Remaining(), 0u);
  EXPECT_EQ(player.graphicName, "勇者.png");
  // -40 is the first of the three values a character gets from format 133 on.
  EXPECT_EQ(player.fadeTarget, -40);
  ASSERT_EQ(player.followers.size(), 5u);
  EXPECT_EQ(player.followers[4].graphicName, "f4");
  EXPECT_EQ(player.followers[4].x, 4);
  EXPECT_EQ(player.partyMovesTogether, 1);
  // i32(2, 6, 4) is a count of two followed by the steps 6 and 4.
  EXPECT_EQ(player.stepTrail, (std::vector<int32_t>{6, 4}));
  EXPECT_EQ(player.pixelTrailX, std::vector<int32_t>{9});
  EXPECT_EQ(player.pixelTrailY, std::vector<int32_t>{-9});
}

// Each test starts a real game from a minimal folder and drops the format-124 fixture into its
// Save folder before any load runs.
class SaveOldFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Fixtures().size(), 5u) << "python3 is needed for these fixtures";
    Writer_GameFolder data = Writer_GameFolder::Minimal();
    data.gameDat.strings[0] = kTitle;
    // Types 14 to 23 size the ten variable sets: the normal variables have 50 now.
    for (int type = 13; type < 24; ++type) {
      // The loop starts at 13, so eleven types are added. Only type 14 gets 50 entries; every
      // other type gets 1.
      AddDatabaseType(data.systemDatabase, "Type" + std::to_string(type), {1000},
                      type == 14 ? 50 : 1);
    }
    ASSERT_TRUE(data.Write(folder_.path()));
    game_ = std::make_unique<Harness_RunningGame>(folder_.path());
    ASSERT_TRUE(game_->Start()) << game_->error();
    // The game gets up to 30 passes to reach map 0. The assertion after the loop fails if it never
    // gets there.
    for (int pass = 0; pass < 30 && G().GameMap.mapId != 0; ++pass) game_->Pass();
    ASSERT_EQ(G().GameMap.mapId, 0);
    // runState is cleared before loading.
    G().GameScreen.runState = 0;
    fs::create_directories(fs::path(folder_.path()) / "Save");
    // The file name must match what Load(1, …, "Save/SaveData") builds from slot 1, and Path() is
    // the key the snapshots map is read with.
    const std::vector<uint8_t> file = Fixture(0);
    std::ofstream(Path(), std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
  }
  std::string Path() const { return folder_.path() + "/Save/SaveData01.sav"; }

  // What the file holds, in the variables, the system state, the map and the party.
  static void ExpectFileContent(const Game_SaveState& s) {
    // 7, 8 and 9 are the three values the variables part writes after the count i32(3).
    const std::vector<int32_t>& normal = s.variables.variableSets.at(0);
    ASSERT_GE(normal.size(), 3u);
    EXPECT_EQ(std::vector<int32_t>(normal.begin(), normal.begin() + 3),
              (std::vector<int32_t>{7, 8, 9}));
    // The self variables come from i32(5, 6) in the variables part.
    EXPECT_EQ(s.variables.mapSelfVariables.at(0).at(0), (std::vector<int32_t>{5, 6}));
    EXPECT_EQ(s.variables.stringVariables.at(0), "日本語");
    // The old colour token gains its length byte.
    EXPECT_EQ(s.variables.stringVariables.at(1),
              "A\x01\x06\x02"
              "abcZ");
    EXPECT_EQ(s.system.reservedTextA,
              "A\x01\x06\x02"
              "abcZ");
    EXPECT_EQ(s.system.systemTextA, "システム");
    EXPECT_EQ(s.system.partyStrings, (std::vector<std::string>{"仲間", "b"}));
    EXPECT_EQ(s.system.currentBgmFile, "曲.ogg");
    EXPECT_EQ(s.system.fogFileName, "霧");
    EXPECT_EQ(s.system.routeNoWait, 1);
    EXPECT_EQ(s.map.baseTileImage, "基本.png");
    EXPECT_EQ(s.map.zoomPercent, 30);
    EXPECT_EQ(s.player.graphicName, "勇者.png");
    EXPECT_EQ(s.player.x, 3);
    // The trailing i32(1, 8) after the player is a one-entry step trail.
    EXPECT_EQ(s.player.stepTrail, std::vector<int32_t>{8});
    ASSERT_FALSE(s.variableDatabase.typeData.empty());
    // The database block holds the number 41 and a text. In that text the same old token follows
    // "データ" and gains its length byte on reading.
    const Game_DbData& row = s.variableDatabase.typeData[0].rows.at(0);
    EXPECT_EQ(row.numberCells.at(0), 41);
    EXPECT_EQ(row.stringCells.at(0),
              "データ\x01\x06\x02"
              "abc");
  }

  Harness_TempFolder folder_{"save_old"};
  std::unique_ptr<Harness_RunningGame> game_;
};

TEST_F(SaveOldFileTest, ACodePageSaveOfFormat124ReadsAndApplies) {
  Game_SaveManager& m = G().SaveManager;
  // With the second argument false, the file is only parsed into snapshots under its path, which
  // lets the snapshot be checked before anything reaches the live game.
  ASSERT_TRUE(m.Load(1, false, false, "Save/SaveData"));
  ExpectFileContent(m.snapshots[Path()]);
  EXPECT_EQ(m.snapshots[Path()].system.saveFlag, 1);

  // With the second argument true, the save is applied to the live game. CopyFromLive then reads
  // it back out, so one check covers both routes.
  ASSERT_TRUE(m.Load(1, true, false, "Save/SaveData"));
  Game_SaveState live;
  live.CopyFromLive();
  ExpectFileContent(live);
  // The set keeps the size the game gives it; the values the save lacks are 0.
  ASSERT_EQ(G().GameVariables.variableSets.at(0).size(), 50u);
  EXPECT_EQ(G().GameVariables.variableSets[0][49], 0);
  // Loading must leave the save file in place.
  EXPECT_TRUE(fs::exists(Path()));
  // The loaded game runs on.
  for (int pass = 0; pass < 5; ++pass) game_->Pass();
  EXPECT_EQ(G().GameMap.mapId, 0);
  EXPECT_EQ(G().GameVariables.stringVariables.at(0), "日本語");
}

}  // namespace

}  // namespace save_old_formats_test
