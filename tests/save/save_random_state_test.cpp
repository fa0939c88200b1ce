// Random game states through a save: every saved part of a running game filled from a seeded
// generator (variables, strings, self variables, variable-database cells and rows, the map's
// scroll, tiles, flags and events, the party, pictures, the system state), saved, read back
// and compared field by field, then written again byte for byte. A second round applies the
// file to the running game and compares the live objects the same way.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "data/data_report.h"
#include "game_globals.h"
#include "harness/running_game.h"
#include "presentation/game_picture_list.h"
#include "save/save_manager.h"
#include "writers/database_writer.h"
#include "writers/game_folder_writer.h"

namespace save_random_state_test {

namespace {

constexpr int kMapEvents = 6;
constexpr int kCommonEvents = 3;
constexpr int32_t kStringItems = 2;
// Item kinds of a database type: 1000 + n numbers, 2000 + n strings.
constexpr int32_t kNumberKind = 1000;
constexpr int32_t kStringKind = 2000;

// Reads the whole file as bytes; binary mode keeps line endings untouched for the byte-for-byte
// checks, and a file that cannot be opened gives an empty vector.
std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every draw advances the one seeded generator, so the same seed and the same order of calls
// always rebuild the same state.
struct Random {
  std::mt19937 gen;
  // Casts all 32 bits of a draw, so negative and extreme values such as INT32_MIN come up as well
  // as small ones.
  int32_t Int() { return static_cast<int32_t>(gen()); }
  // Both bounds are inclusive: In(0, 9) picks one of ten values, which is why Text can index all
  // ten pieces.
  int32_t In(int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(gen); }
  // Keeps only the low 16 bits of a draw, so negative shorts occur too.
  int16_t Short() { return static_cast<int16_t>(gen()); }
  // Keeps only the low 8 bits, giving 0 to 255.
  uint8_t Byte() { return static_cast<uint8_t>(gen()); }
  // Texts of ASCII letters and kana, never a NUL or a backslash (a token in some texts).
  std::string Text(int maxChars = 12) {
    // The pieces mix one-byte characters with multi-byte ones, so a text's byte length can exceed
    // its character count.
    static const char* const kPieces[] = {"a", "Z", "7", " ", ".", "あ", "セ", "ー", "漢", "é"};
    std::string text;
    // n can be zero, so an empty text is one of the outcomes; with n = 3 the text is three pieces
    // long.
    for (int n = In(0, maxChars); n > 0; --n) text += kPieces[In(0, 9)];
    return text;
  }
  // The length is drawn in [lo, hi] and every value is full-range; Ints(0, 3) can return an empty
  // vector.
  std::vector<int32_t> Ints(int32_t lo, int32_t hi) {
    std::vector<int32_t> values(static_cast<size_t>(In(lo, hi)));
    for (int32_t& v : values) v = Int();
    return values;
  }
};

// The saved fields of a record type, by width: randomized and compared through one table.
template <typename T>
struct Fields {
  // Each entry pairs a label, which is appended to failure messages, with a member pointer of
  // exactly that width.
  std::vector<std::pair<const char*, int32_t T::*>> i32;
  std::vector<std::pair<const char*, int16_t T::*>> i16;
  std::vector<std::pair<const char*, uint8_t T::*>> u8;
  std::vector<std::pair<const char*, std::string T::*>> text;

  // Fills the fields in a fixed order: all 32-bit fields, then 16-bit, then 8-bit, then texts,
  // drawing once per field. Reordering a table changes every later value for a seed.
  void Randomize(T& record, Random& r) const {
    for (const auto& [name, field] : i32) record.*field = r.Int();
    for (const auto& [name, field] : i16) record.*field = r.Short();
    for (const auto& [name, field] : u8) record.*field = r.Byte();
    for (const auto& [name, field] : text) record.*field = r.Text();
  }
  // Failure messages read as the prefix plus the label, for example "system messageX".
  void ExpectSame(const T& want, const T& got, const std::string& where) const {
    for (const auto& [name, field] : i32) EXPECT_EQ(got.*field, want.*field) << where << name;
    for (const auto& [name, field] : i16) EXPECT_EQ(got.*field, want.*field) << where << name;
    for (const auto& [name, field] : u8) EXPECT_EQ(got.*field, want.*field) << where << name;
    for (const auto& [name, field] : text) EXPECT_EQ(got.*field, want.*field) << where << name;
  }
};

// Stringizes the member name and takes its address. A field listed under the wrong width fails to
// compile, because the member pointer type must match the vector it goes into.
#define F(type, name) \
  { #name, &type::name }

// One field or more of every run the system part stores; the ones a load takes from the
// running game (the frame-skip setting) or turns into others (sound rows) are left out.
const Fields<Game_System> kSystemFields = {
    {F(Game_System, secondsClock),
     F(Game_System, reservedValue1),
     F(Game_System, systemVariable0),
     F(Game_System, messageX),
     F(Game_System, choiceY),
     F(Game_System, decideSe),
     F(Game_System, nextChoiceCursor),
     F(Game_System, messageFontSize),
     F(Game_System, panoramaNumber),
     F(Game_System, fogSpeedY),
     F(Game_System, fogOpacity),
     F(Game_System, keyRepeatDelay),
     F(Game_System, keyRepeatInterval),
     F(Game_System, typingSpeed),
     F(Game_System, defaultTextSpeed),
     F(Game_System, messageOpenDelay),
     F(Game_System, cameraFollowOff),
     F(Game_System, shadowOffset),
     F(Game_System, mouseEnabled),
     F(Game_System, transitionFrames),
     F(Game_System, choiceCursorBlend),
     F(Game_System, fogParallax),
     F(Game_System, keyInputCancelMode),
     F(Game_System, frameCounter),
     F(Game_System, seMasterVolume),
     F(Game_System, bgmVolume),
     F(Game_System, bgsLoopStart),
     F(Game_System, characterDrawOffset),
     F(Game_System, textInputStyle),
     F(Game_System, routeNoWait),
     F(Game_System, rubyFontSize),
     F(Game_System, tileMode),
     F(Game_System, pictureNearestFilter),
     F(Game_System, fontThickness),
     F(Game_System, mapFloatDrawing),
     F(Game_System, diagonalSpeedPercentY),
     F(Game_System, cameraOffsetX),
     F(Game_System, tileAreaRowHint),
     F(Game_System, effectsEnabled),
     F(Game_System, hueModeB),
     F(Game_System, blurTargetA),
     F(Game_System, hsbRemainingB),
     F(Game_System, blurTotalB),
     F(Game_System, mapMasked),
     F(Game_System, choiceMargin),
     F(Game_System, choiceYAdjust)},
    {F(Game_System, toneR), F(Game_System, toneTargetB), F(Game_System, toneStartG),
     F(Game_System, toneRemaining), F(Game_System, flashB), F(Game_System, flashTotal),
     F(Game_System, partyChipValue), F(Game_System, messageCursorX),
     F(Game_System, messageCursorOffsetY), F(Game_System, textInputX), F(Game_System, textInputY),
     F(Game_System, followerSpacing)},
    {F(Game_System, reservedByte1), F(Game_System, reservedByte2),
     F(Game_System, eventsMoveWhileBusy), F(Game_System, choiceWindowFade),
     F(Game_System, transitionFlag), F(Game_System, mouseCursorShown),
     F(Game_System, followersEnabled), F(Game_System, padPovEnabled),
     F(Game_System, padStickEnabled)},
    {F(Game_System, systemTextA), F(Game_System, systemTextB), F(Game_System, currentBgmFile),
     F(Game_System, currentBgsFile), F(Game_System, panoramaFileName), F(Game_System, fogFileName),
     F(Game_System, reservedTextA), F(Game_System, reservedTextB), F(Game_System, reservedTextC),
     F(Game_System, reservedTextD)},
};

// The character record, but for the graphic names, which go through their setters.
const Fields<Game_Character> kCharacterFields = {
    {F(Game_Character, id), F(Game_Character, lift), F(Game_Character, tileGraphic),
     F(Game_Character, blinkColor), F(Game_Character, blinkPeriod), F(Game_Character, blinkCounter),
     F(Game_Character, blinkMode), F(Game_Character, stepSize), F(Game_Character, fadeTarget),
     F(Game_Character, fadeDuration), F(Game_Character, fadeRemaining),
     F(Game_Character, fixedCell), F(Game_Character, animateAsWalking)},
    {F(Game_Character, opacity), F(Game_Character, blendMode), F(Game_Character, direction),
     F(Game_Character, pattern), F(Game_Character, moveType), F(Game_Character, moveSpeed),
     F(Game_Character, moveFrequency), F(Game_Character, animSpeed), F(Game_Character, routeIndex),
     F(Game_Character, savedRouteIndex), F(Game_Character, standPattern),
     F(Game_Character, pageDirection)},
    {F(Game_Character, erased), F(Game_Character, tempRouteActive), F(Game_Character, through),
     F(Game_Character, directionFix), F(Game_Character, alwaysOnTop),
     F(Game_Character, facedPlayer), F(Game_Character, walkAnime), F(Game_Character, stepAnime),
     F(Game_Character, maskMode)},
    {},
};

// Covers the scroll and zoom numbers and the base tile image; the map has no 16-bit or 8-bit
// fields to compare.
const Fields<Game_Map> kMapFields = {
    {F(Game_Map, scrollX), F(Game_Map, scrollY), F(Game_Map, zoomTargetX), F(Game_Map, zoomStartX),
     F(Game_Map, zoomTargetY), F(Game_Map, zoomStartY), F(Game_Map, zoomTarget),
     F(Game_Map, zoomStart), F(Game_Map, zoomDuration), F(Game_Map, zoomRemaining),
     F(Game_Map, zoomCenterX), F(Game_Map, zoomCenterY), F(Game_Map, zoomPercent)},
    {},
    {},
    {F(Game_Map, baseTileImage)},
};

#undef F

// Every option byte is random, and 0 to 3 commands follow, each with a code from 0 to 58, up to
// three full-range args and a text of up to six pieces.
Game_MoveRoute RandomRoute(Random& r) {
  Game_MoveRoute route;
  for (uint8_t& option : route.options) option = r.Byte();
  for (int n = r.In(0, 3); n > 0; --n) {
    Game_MoveCommand command;
    command.code = static_cast<uint8_t>(r.In(0, 58));
    command.args = r.Ints(0, 3);
    command.text = r.Text(6);
    route.commands.push_back(command);
  }
  return route;
}

// The table fields come first; then come the position within a 20 by 15 grid, pixel offsets
// bounded by kMaxPixelOffset, both routes and the saved numbers.
void RandomizeCharacter(Game_Character& c, Random& r) {
  kCharacterFields.Randomize(c, r);
  c.x = r.In(0, 19);
  c.y = r.In(0, 14);
  c.pixelOffsetX = r.In(-kMaxPixelOffset, kMaxPixelOffset);
  c.pixelOffsetY = r.In(-kMaxPixelOffset, kMaxPixelOffset);
  // The graphic name is set through its setter, which is why the table leaves it out; the
  // comparison reads graphicName back.
  c.SetGraphic(r.Text());
  c.moveRoute = RandomRoute(r);
  c.savedRoute = RandomRoute(r);
  c.savedNumbers = r.Ints(0, 12);
  // Clears the list first so the overlays left by an earlier seed do not add up. With a draw of 3,
  // the slots filled are over3 in 3, over2 in 2 and over1 in 1.
  c.overlayGraphics.clear();
  // Overlay names are kept as stored: plain names of the game's files.
  for (int slot = r.In(0, 5); slot > 0; --slot)
    c.SetOverlayGraphic("over" + std::to_string(slot), slot);
}

// Checks the same fields RandomizeCharacter sets, labelling each failure with `where`.
void ExpectSameCharacter(const Game_Character& want, const Game_Character& got,
                         const std::string& where) {
  kCharacterFields.ExpectSame(want, got, where);
  EXPECT_EQ(got.x, want.x) << where;
  EXPECT_EQ(got.y, want.y) << where;
  EXPECT_EQ(got.pixelOffsetX, want.pixelOffsetX) << where;
  EXPECT_EQ(got.pixelOffsetY, want.pixelOffsetY) << where;
  EXPECT_EQ(got.graphicName, want.graphicName) << where;
  EXPECT_EQ(got.moveRoute, want.moveRoute) << where;
  EXPECT_EQ(got.savedRoute, want.savedRoute) << where;
  EXPECT_EQ(got.savedNumbers, want.savedNumbers) << where;
  EXPECT_EQ(got.overlayGraphics, want.overlayGraphics) << where;
}

class SaveRandomStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Starts from a minimal game, then adds the map events, common events and a database type that
    // Randomize later fills.
    Writer_GameFolder data = Writer_GameFolder::Minimal();
    Game_MapData& map = data.maps[0].map;
    for (int i = 0; i < kMapEvents; ++i) {
      Game_MapEventData event;
      event.id = i;
      event.x = i;
      event.y = 10;
      map.events.push_back(event);
    }
    data.commonEvents.resize(kCommonEvents);
    AddDatabaseType(data.variableDatabase, "Mixed",
                    {kNumberKind, kNumberKind + 1, kStringKind, kStringKind + 1}, 4);
    // An ASSERT in SetUp ends the test before the body runs, so a game that fails to write or
    // start is never randomized.
    ASSERT_TRUE(data.Write(folder_.path()));
    game_ = std::make_unique<Harness_RunningGame>(folder_.path());
    ASSERT_TRUE(game_->Start()) << game_->error();
    // Runs up to 30 frames until map 0 is active; after that the event count must match what was
    // written.
    for (int pass = 0; pass < 30 && G().GameMap.mapId != 0; ++pass) game_->Pass();
    ASSERT_EQ(G().GameMap.mapId, 0);
    ASSERT_EQ(G().GameMap.events.size(), static_cast<size_t>(kMapEvents));
    // Reports go to stderr instead of waiting in a box for a key.
    G().GameScreen.runState = 0;
  }

  // Overwrites every part the save stores. It is called twice per seed, and the second call
  // continues the same generator, so it yields a different state from the first.
  void Randomize(Random& r) {
    Game_Globals& g = G();
    Game_Variables& v = g.GameVariables;
    // Each variable set gets 100 to 300 full-range values.
    for (std::vector<int32_t>& set : v.variableSets) {
      set.resize(static_cast<size_t>(r.In(100, 300)));
      for (int32_t& value : set) value = r.Int();
    }
    v.stringVariables.resize(static_cast<size_t>(r.In(5, 40)));
    for (std::string& text : v.stringVariables) text = r.Text(40);
    // Produces 1 to 4 maps, each with 0 to 5 events holding 0 to 10 values, so empty inner lists
    // occur.
    v.mapSelfVariables.resize(static_cast<size_t>(r.In(1, 4)));
    for (auto& map : v.mapSelfVariables) {
      map.resize(static_cast<size_t>(r.In(0, 5)));
      for (auto& event : map) event = r.Ints(0, 10);
    }
    // Common events keep their 100 numbers and 5 texts; more lists than events stay.
    v.commonSelfNumbers.resize(static_cast<size_t>(r.In(kCommonEvents, kCommonEvents + 2)));
    for (auto& list : v.commonSelfNumbers) {
      // Exactly 100 numbers and, below, 5 texts per list, whatever the list count.
      list.resize(100);
      for (int32_t& value : list) value = r.Int();
    }
    // Keeps as many text lists as number lists, so both stay indexed by the same common events.
    v.commonSelfStrings.resize(v.commonSelfNumbers.size());
    for (auto& list : v.commonSelfStrings) {
      list.resize(5);
      for (std::string& text : list) text = r.Text();
    }

    Game_Database& db = g.VariableDatabase;
    // Type 1 gets 1 to 30 rows. Items 0 and 1 get numbers and items 2 and 3 get texts, matching
    // the four kinds added in SetUp.
    db.SetDataCount(1, r.In(1, 30));
    for (int32_t row = 0; row < db.GetDataCount(1); ++row) {
      for (int32_t item = 0; item < 2; ++item) db.SetNumber(1, row, item, r.Int());
      for (int32_t item = 2; item < 2 + kStringItems; ++item) db.SetString(1, row, item, r.Text());
    }
    // Also sets a single cell in type 0, row 0, item 0.
    db.SetNumber(0, 0, 0, r.Int());

    Game_Map& map = g.GameMap;
    kMapFields.Randomize(map, r);
    for (std::vector<int32_t>& layer : map.mapData.layers) {
      // Each cell is drawn from 0 to 1 << 20, which is 1048576 and is included.
      for (int32_t& cell : layer) cell = r.In(0, 1 << 20);
    }
    for (std::string& name : map.autoTileImages) name = r.Text();
    map.tileFlags = r.Ints(0, 80);
    map.extraValues = r.Ints(0, 6);
    for (Game_Event& event : map.events) RandomizeCharacter(event, r);

    Game_Player& player = g.GamePlayer;
    RandomizeCharacter(player, r);
    // The followers already present are randomized one by one; their count is left unchanged.
    for (Game_Character& follower : player.followers) RandomizeCharacter(follower, r);
    player.partyMovesTogether = r.Byte();
    player.stepTaken = r.Byte();
    player.stepTrail = r.Ints(0, 20);
    player.pixelTrailX = r.Ints(0, 20);
    // Using the same value for both bounds fixes the length: if pixelTrailX has 7 entries,
    // pixelTrailY gets exactly 7.
    player.pixelTrailY = r.Ints(static_cast<int32_t>(player.pixelTrailX.size()),
                                static_cast<int32_t>(player.pixelTrailX.size()));

    Game_System& system = g.GameSystem;
    kSystemFields.Randomize(system, r);
    system.partyStrings.clear();
    for (int n = r.In(0, 6); n > 0; --n) system.partyStrings.push_back(r.Text());
    for (int32_t& chip : system.followerChipValues) chip = r.Int();
    // padBits is indexed with keyCodes' indices, so it needs at least as many entries as keyCodes.
    for (size_t i = 0; i < system.keyCodes.size(); ++i) {
      system.keyCodes[i] = r.Int();
      system.padBits[i] = r.Int();
    }
    for (std::string& name : system.fontNames) name = r.Text();
    // Tiles stay in the file; the transition and language are left to tests of their own.
    system.saveWithoutTiles = 0;
    system.transitionIndex = -1;
    system.languageOverride = -1;

    // Clears the pictures before showing 0 to 12 new ones, so pictures from an earlier call do not
    // carry over.
    g.PictureList.Clear(true);
    for (int n = r.In(0, 12); n > 0; --n) {
      Game_PictureShowArgs show;
      show.x = r.In(-500, 500);
      show.y = r.In(-500, 500);
      show.opacity = r.In(0, 255);
      // Zoom starts at 1, so a zero zoom never occurs.
      show.zoomX = r.In(1, 400);
      show.zoomY = r.In(1, 400);
      show.angle = r.In(0, 359);
      show.anchor = r.In(0, 1);
      const int32_t number = r.In(0, 200);
      g.PictureList.ShowString(number, number, r.Text(), show, false);
    }
  }

  // Every field the random state set, `got` against `want`.
  void ExpectSameState(const Game_SaveState& want, const Game_SaveState& got) {
    EXPECT_EQ(got.variables.variableSets, want.variables.variableSets);
    EXPECT_EQ(got.variables.stringVariables, want.variables.stringVariables);
    EXPECT_EQ(got.variables.mapSelfVariables, want.variables.mapSelfVariables);
    EXPECT_EQ(got.variables.commonSelfNumbers, want.variables.commonSelfNumbers);
    EXPECT_EQ(got.variables.commonSelfStrings, want.variables.commonSelfStrings);
    EXPECT_EQ(got.variableDatabase.typeData, want.variableDatabase.typeData);

    kMapFields.ExpectSame(want.map, got.map, "map ");
    EXPECT_EQ(got.map.mapId, want.map.mapId);
    EXPECT_EQ(got.map.GetWidth(), want.map.GetWidth());
    EXPECT_EQ(got.map.GetHeight(), want.map.GetHeight());
    EXPECT_EQ(got.map.mapData.layers, want.map.mapData.layers);
    EXPECT_EQ(got.map.autoTileImages, want.map.autoTileImages);
    EXPECT_EQ(got.map.tileFlags, want.map.tileFlags);
    EXPECT_EQ(got.map.extraValues, want.map.extraValues);
    // An ASSERT in this void helper returns on a size mismatch, before the loop indexes past the
    // shorter list.
    ASSERT_EQ(got.map.events.size(), want.map.events.size());
    for (size_t i = 0; i < want.map.events.size(); ++i) {
      ExpectSameCharacter(want.map.events[i], got.map.events[i],
                          "event " + std::to_string(i) + " ");
    }

    ExpectSameCharacter(want.player, got.player, "player ");
    ASSERT_EQ(got.player.followers.size(), want.player.followers.size());
    for (size_t i = 0; i < want.player.followers.size(); ++i) {
      ExpectSameCharacter(want.player.followers[i], got.player.followers[i],
                          "follower " + std::to_string(i) + " ");
    }
    EXPECT_EQ(got.player.partyMovesTogether, want.player.partyMovesTogether);
    EXPECT_EQ(got.player.stepTaken, want.player.stepTaken);
    EXPECT_EQ(got.player.stepTrail, want.player.stepTrail);
    EXPECT_EQ(got.player.pixelTrailX, want.player.pixelTrailX);
    EXPECT_EQ(got.player.pixelTrailY, want.player.pixelTrailY);

    kSystemFields.ExpectSame(want.system, got.system, "system ");
    EXPECT_EQ(got.system.partyStrings, want.system.partyStrings);
    EXPECT_EQ(got.system.followerChipValues, want.system.followerChipValues);
    EXPECT_EQ(got.system.keyCodes, want.system.keyCodes);
    EXPECT_EQ(got.system.padBits, want.system.padBits);
    EXPECT_EQ(got.system.fontNames, want.system.fontNames);

    // Same guard for pictures; they are compared in list order, entry by entry.
    ASSERT_EQ(got.pictures.pictures.size(), want.pictures.pictures.size());
    for (size_t i = 0; i < want.pictures.pictures.size(); ++i) {
      const Game_Picture& a = want.pictures.pictures[i];
      const Game_Picture& b = got.pictures.pictures[i];
      EXPECT_EQ(b.number, a.number) << i;
      EXPECT_EQ(b.x, a.x) << i;
      EXPECT_EQ(b.y, a.y) << i;
      EXPECT_EQ(b.opacity, a.opacity) << i;
      EXPECT_EQ(b.zoomX, a.zoomX) << i;
      EXPECT_EQ(b.zoomY, a.zoomY) << i;
      EXPECT_EQ(b.angle, a.angle) << i;
      EXPECT_EQ(b.anchor, a.anchor) << i;
      EXPECT_EQ(b.isString, a.isString) << i;
      // For string pictures, only the source text is compared.
      EXPECT_EQ(b.text.SourceText, a.text.SourceText) << i;
    }
  }

  Harness_TempFolder folder_{"save_random"};
  std::unique_ptr<Harness_RunningGame> game_;
};

TEST_F(SaveRandomStateTest, RandomStatesSurviveASaveFieldByFieldAndByteForByte) {
  Game_Globals& g = G();
  Game_SaveManager& m = g.SaveManager;
  // The test expects slot 1 with the prefix "Save/SaveData" to be written at this path; the same
  // string keys the peeked snapshot.
  const std::string key = g.ProgramFolder + "Save/SaveData01.sav";
  // Runs six fixed seeds, and SCOPED_TRACE tags each failure with the seed that produced it.
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Random r{std::mt19937(seed)};
    Randomize(r);
    ASSERT_TRUE(m.Save(1, "Save/SaveData"));
    // These bytes are the reference for both rewrites below.
    const std::vector<uint8_t> written = ReadFile(key);
    Game_SaveState live;
    // The live state is captured after the save, so both rounds compare against exactly what was
    // written.
    live.CopyFromLive();

    // Peek: the file into a fresh snapshot, compared with the live game, written again.
    m = Game_SaveManager{};
    // With the second argument false, the result is read from snapshots[key], and the live game is
    // not checked here.
    ASSERT_TRUE(m.Load(1, false, false, "Save/SaveData"));
    ExpectSameState(live, m.snapshots[key]);
    // Writes the peeked snapshot back to the same path, which must reproduce the original bytes
    // exactly.
    ASSERT_TRUE(m.WriteSaveFile(false, key));
    EXPECT_EQ(ReadFile(key), written);

    // Apply: the file becomes the running game, which saves the same bytes again.
    Randomize(r);
    // With the second argument true, the loaded file is applied to the running game, which is then
    // captured as applied.
    ASSERT_TRUE(m.Load(1, true, false, "Save/SaveData"));
    Game_SaveState applied;
    applied.CopyFromLive();
    // Compares against the state captured before the first load, not against the second random
    // state.
    ExpectSameState(live, applied);
    ASSERT_TRUE(m.Save(1, "Save/SaveData"));
    EXPECT_EQ(ReadFile(key), written);
    // Stops after the first failing seed so that its failures are not buried under those of later
    // seeds.
    if (HasFailure()) break;
  }
}

}  // namespace

}  // namespace save_random_state_test
