// The picture commands as event data writes them: the option word's fields, the sources of a
// shown picture, zoom modes, colours, short commands, ranges, moves, erases, delay resets,
// the watch log (150); the character effects and the map zoom (290).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "data/text_convert.h"
#include "interpreter/picture_option_word.h"
#include "map/game_character.h"
#include "platform/gfx.h"
#include "platform/mask.h"
#include "presentation/game_picture_list.h"
#include "script_fixture.h"
#include "shell/shell_links.h"

namespace {

TEST(PictureOptionWord, BlendModeIsBits8To11AndAnchorBits12To15) {
  const Game_PictureOptionWord w = DecodePictureOptionWord((1 << 8) | (2 << 12));
  EXPECT_EQ(w.blendMode, 1);
  EXPECT_EQ(w.anchor, 2);
  EXPECT_EQ(w.ShowFlags(), 1);

  const Game_PictureOptionWord all =
      DecodePictureOptionWord(2 | (4 << 4) | (15 << 8) | (6 << 12) | (1 << 16) | (3 << 20) |
                              (1 << 24) | (1 << 25) | (1 << 26) | (1 << 27));
  EXPECT_EQ(all.operation, 2);
  EXPECT_EQ(all.source, 4);
  EXPECT_EQ(all.blendMode, 15);
  EXPECT_EQ(all.anchor, 6);
  EXPECT_TRUE(all.relative);
  EXPECT_EQ(all.zoomMode, 3);
  EXPECT_TRUE(all.range && all.followsMap && all.fourCorners && all.option200);
  EXPECT_EQ(all.ShowFlags(), 15 + 0x100 + 0x200);
}

// Command 150's option word from its fields.
int32_t Word(int32_t op, int32_t source = 0, int32_t blend = 0, int32_t anchor = 0,
             int32_t zoomMode = 0, int32_t extra = 0) {
  return op | (source << 4) | (blend << 8) | (anchor << 12) | (zoomMode << 20) | extra;
}
constexpr int32_t kRangeBit = 1 << 24;

class PictureCommandTest : public ScriptFixture {
 protected:
  PictureCommandTest() {
    folder_ = std::filesystem::path(::testing::TempDir()) /
              ("picture_cmd_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_ / "Data");
    G().ProgramFolder = folder_.string() + "/";
    G().DataPath = G().ProgramFolder + "Data/";
    Gfx_SetGraphMode(64, 64, 32, 60);
    const std::vector<uint32_t> pixels(20 * 10, 0xFFFF0000u);
    // Also under the two names a file name with a line feed can reach the list as (the file
    // layer reads a backslash as a folder separator).
    std::filesystem::create_directories(folder_ / "Data" / "line1");
    for (const char* name : {"a.png", "line1/nline2", "line1\nline2"}) {
      Gfx_WritePng((folder_ / "Data" / name).string(), pixels.data(), 20, 10, 20);
    }
  }
  ~PictureCommandTest() override {
    G().PictureList.Clear(true);
    std::filesystem::remove_all(folder_);
  }
  void Run(std::vector<Game_EventCommand> commands) {
    Start(std::move(commands));
    RunToEnd();
  }
  Game_Picture* P(int32_t n) { return G().PictureList.Find(n); }
  // A show of a.png on picture n with the given option word and arguments from args[3] on.
  static Game_EventCommand Show(int32_t word, int32_t n, std::initializer_list<int32_t> rest,
                                const std::string& name = "a.png") {
    Game_EventCommand c = Cmd(150, {word, n}, 0, {name});
    c.args.insert(c.args.end(), rest);
    return c;
  }

  struct NoPlatform : ScopedShellLinks {
    bool PlatformUp() override { return false; }  // error boxes go to the error stream
  } links_;
  std::filesystem::path folder_;
};

// frames, divX, divY, pattern, opacity, x, y, zoom, angle, string var, colour, delay, end
std::initializer_list<int32_t> kPlain = {0, 1, 1, 1, 255, 5, 6, 100, 0, 0, 0x646464, 0, 0};

TEST_F(PictureCommandTest, SourcesGiveImagesTextsAndSkins) {
  SetStr(3, "a.png");
  SetStr(4, "line1\nline2");
  Run({Show(Word(0, 0), 1, kPlain), Show(Word(0, 1), 2, {0, 1, 1, 1, 255, 0, 0, 100, 0, S(3)}),
       Show(Word(0, 2), 3, kPlain, "v=\\v[1]"), Show(Word(0, 3), 4, {0, 80, 40}, "<SQUARE>"),
       Show(Word(0, 1), 5, {0, 1, 1, 1, 255, 0, 0, 100, 0, S(4)}),
       Show(Word(0, 4), 6, {0, 1, 1, 1, 255, 0, 0, 100, 0, S(4)})});
  ASSERT_TRUE(P(1) && P(2) && P(3) && P(4) && P(5) && P(6));
  EXPECT_EQ(P(1)->imageName, "a.png");
  EXPECT_EQ(P(1)->x, 5.0);
  EXPECT_EQ(P(2)->imageName, "a.png");
  EXPECT_TRUE(P(3)->isString);
  EXPECT_EQ(P(3)->text.SourceText, "v=0");
  EXPECT_TRUE(P(4)->isSkinOrShape);
  EXPECT_EQ(P(4)->divisionsX, 80);
  // A file name from a string variable: its line feed becomes backslash-n, except for skins.
  EXPECT_EQ(GetPictureText(5), "line1\\nline2");
  EXPECT_EQ(GetPictureText(6), "line1\nline2");
}

TEST_F(PictureCommandTest, ZoomModes) {
  struct Case {
    int32_t mode, x, y;
  };
  const Case cases[] = {{0, 50, 50}, {1, 100, 50},  {2, 50, 100},
                        {3, 50, 70}, {4, 100, 100}, {7, 100, 100}};
  for (const Case& c : cases) {
    G().PictureList.Clear(false);
    Game_EventCommand show = Show(Word(0, 0, 0, 0, c.mode), 1,
                                  {0, 1, 1, 1, 255, 0, 0, 50, 0, 0, 0x646464, 0, 0, 0, 0, 0, 70});
    Run({show});
    ASSERT_NE(P(1), nullptr);
    EXPECT_EQ(P(1)->zoomX, c.x) << c.mode;
    EXPECT_EQ(P(1)->zoomY, c.y) << c.mode;
  }
}

TEST_F(PictureCommandTest, ColourFromPercentsBlendAnchorAndShortCommands) {
  Run({Show(Word(0, 0, 2, 4), 1,
            {0, 1, 1, 1, 255, 0, 0, 100, 0, 0, 0x2000000, 0, 0, 300, -5, 100})});
  ASSERT_NE(P(1), nullptr);
  // 200 %, 0 %, 100 %: trunc(+-100 x 2.55) is 254 in doubles.
  EXPECT_EQ(P(1)->tint, (std::array<int32_t, 3>{254, -254, 0}));
  EXPECT_EQ(P(1)->blendMode, 2);
  EXPECT_EQ(P(1)->anchor, 4);
  // Without args[13] the colour is 100/100/100, and without args[15] no range.
  Run({Show(Word(0, 0, 0, 0, 0, kRangeBit), 2, {0, 1, 1, 1, 255, 0, 0, 100, 0})});
  ASSERT_NE(P(2), nullptr);
  EXPECT_EQ(P(2)->tint, (std::array<int32_t, 3>{0, 0, 0}));
  EXPECT_EQ(P(3), nullptr);
}

TEST_F(PictureCommandTest, RangesMovesErasesAndDelayResets) {
  // A range given backwards; the move skips the missing number 12.
  Run({Show(Word(0, 0, 0, 0, 0, kRangeBit), 13,
            {0, 1, 1, 1, 255, 0, 0, 100, 0, 0, 0x646464, 0, 10})});
  ASSERT_NE(P(10), nullptr);
  ASSERT_NE(P(13), nullptr);
  G().PictureList.Find(12)->EraseNow();
  G().PictureList.Update();
  ASSERT_EQ(P(12), nullptr);
  Run({Cmd(150, {Word(1, 0, 15, 0, 4, kRangeBit), 10, 0, 0, 0, -1000000, -1000000, 40, 30, 100, 0,
                 0, 0x1000000, 0, 13})});
  for (int n : {10, 11, 13}) {
    ASSERT_NE(P(n), nullptr);
    EXPECT_EQ(P(n)->x, 40.0) << n;
    EXPECT_EQ(P(n)->movedAtLine, 0) << n;
  }
  // An erase with delay 10, then a delay reset over the range: nothing is erased.
  Run({Cmd(150, {Word(2, 0, 0, 0, 0, kRangeBit), 10, 0, 10, 0, 11}),
       Cmd(150, {Word(3, 0, 0, 0, 0, kRangeBit), 11, 10})});
  for (int i = 0; i < 12; ++i) G().PictureList.Update();
  ASSERT_NE(P(10), nullptr);
  EXPECT_FALSE(P(10)->erasing);
  EXPECT_TRUE(P(10)->delayedCommands.empty());
  Run({Cmd(150, {Word(2), 13, 0})});
  EXPECT_TRUE(P(13)->erased);
}

TEST_F(PictureCommandTest, WatchedPicturesAreLogged) {
  G().DebugWindowOpen = 1;
  G().PictureWatchSet = {5, 7};
  Run({Show(Word(0, 0, 0, 0, 0, kRangeBit), 4,
            {0, 1, 1, 1, 255, 0, 0, 100, 0, 0, 0x646464, 10, 6})});
  EXPECT_EQ(G().DebugLogText,
            Utf8ToCodePage("# PictureWatch=> 5 <New(D10)>\r\n     -->[0行]", GameCodePageName()) +
                "\r\n");
}

// A fake map that keeps real characters, so the effects can be read back.
class CharacterEffectTest : public PictureCommandTest {
 protected:
  struct Link : FakeMap {
    Game_Character hero;
    Game_Character* Character(const Game_CharacterRef& who) override {
      return who.kind == Game_CharacterRef::Kind::PartyMember && who.index == 0 ? &hero : nullptr;
    }
  } link_;
  CharacterEffectTest() { InterpreterServices().mapLink = &link_; }
  // Command 290 on the player (-2): code, frames, p1..p3.
  void Effect(int32_t code, int32_t frames, int32_t p1, int32_t p2 = 0, int32_t p3 = 0) {
    Run({Cmd(290, {1 | (code << 4), frames, -2, 0, p1, p2, p3})});
  }
};

TEST_F(CharacterEffectTest, CodesSetTheCharactersEffectFields) {
  Game_Character& c = link_.hero;
  SetVar(1, 150);
  Effect(0, 20, V(1), -30, 5);
  EXPECT_EQ(c.flashColor, 0x646464 + 100 * 65536 - 30 * 256 + 5);  // clamped to 100
  EXPECT_EQ(c.flashDuration, 20);
  EXPECT_EQ(c.flashRemaining, 20);
  Effect(1, 0, 6, 2, 100000);
  EXPECT_EQ(c.shakePowerX, 6);
  EXPECT_EQ(c.shakeCount, 100000);
  EXPECT_EQ(c.shakePeriod, 1);
  Effect(3, 12, 0, 0, -100);
  EXPECT_EQ(c.blinkMode, 1);
  EXPECT_EQ(c.blinkPeriod, 12);
  EXPECT_EQ(c.blinkColor, 0x646464 - 100);
  Effect(4, 10, -80);
  EXPECT_EQ(c.fadeStart, 0);
  EXPECT_EQ(c.fadeTarget, -80);
  EXPECT_EQ(c.fadeRemaining, 10);
  Effect(5, 0, 3);
  EXPECT_EQ(c.fixedCell, 3);
  Effect(6, 0, 12);
  EXPECT_EQ(c.lift, 12);
  Effect(8, 0, 7);
  EXPECT_EQ(c.animateAsWalking, 1);
  Effect(7, 0, 3, -2);
  EXPECT_EQ(link_.party[0].offsetX, 3);
}

// A shake's half swing read from a variable may be as long as an int32 holds: the swing and
// the offsets stay within it.
TEST_F(CharacterEffectTest, AShakeOfAnyLengthStaysWithinItsCounters) {
  Game_Character& c = link_.hero;
  SetVar(1, INT32_MAX);
  Effect(1, V(1), 1000000, -1000000, 3);
  EXPECT_EQ(c.shakePeriod, INT32_MAX);
  EXPECT_EQ(c.shakeRemaining, INT32_MAX);
  c.UpdateMovement();
  EXPECT_EQ(c.shakeOffsetX, 1000000);
  EXPECT_EQ(c.shakeOffsetY, -1000000);
  c.UpdateMovement();
  EXPECT_EQ(c.shakeOffsetX, 999999);
  c.shakeRemaining = 1;
  c.UpdateMovement();
  EXPECT_EQ(c.shakeCount, 2);
  EXPECT_EQ(c.shakeRemaining, INT32_MAX);
}

TEST_F(PictureCommandTest, MapZoomStartsFromTheShownZoom) {
  Run({Cmd(290, {2, 20, 0, 0, 160, 120, 0})});  // percent 0 becomes 1
  const Game_Map& map = G().GameMap;
  EXPECT_EQ(map.zoomTarget, 1);
  EXPECT_EQ(map.zoomStart, 100);
  EXPECT_EQ(map.zoomCenterX, 160);  // from 100 % the centre jumps at once
  EXPECT_EQ(map.zoomRemaining, 20);
}

// Command 290's mask sub-codes: picture flags over a range and over everything, fills,
// stamps (the name through its text codes, positions through variables), character flags
// by reference and the masked map layers.
TEST_F(CharacterEffectTest, MaskSubCodes) {
  const auto mask = [](int32_t sub) { return 3 | (sub << 4); };
  Game_Globals& g = G();
  const std::vector<uint32_t> white(4 * 2, 0xFFFFFFFFu);
  Gfx_WritePng((folder_ / "Data" / "m3.png").string(), white.data(), 4, 2, 4);
  for (int32_t n : {1, 2, 3, 9}) {
    Run({Show(Word(0), n, {0, 1, 1, 1, 255, 0, 0, 100, 0, 0, 0x646464, 0, 0})});
  }
  SetVar(1, 3);
  Run({Cmd(290, {mask(1), 0, V(1), 1}), Cmd(290, {mask(1), 0, 9, 9})});
  EXPECT_EQ(P(1)->masked + P(2)->masked + P(3)->masked + P(9)->masked, 4);
  Run({Cmd(290, {mask(2), 0, 2, 2})});
  EXPECT_EQ(P(2)->masked, 0);
  EXPECT_EQ(g.MaskScreen.created, 0);  // flags alone make no plane

  Run({Cmd(290, {mask(4), 0, 0, 0})});  // the plane made, then filled with 1
  EXPECT_EQ(g.MaskScreen.created, 1);
  ASSERT_EQ(g.MaskScreen.history.size(), 1u);
  EXPECT_EQ(g.MaskScreen.history[0], (std::array<int32_t, 3>{-9999, -1, 1}));
  SetVar(2, 10);
  Run({Cmd(290, {mask(5), 0, 0, 0, V(2), 20, 1}, 0, {"m\\v[1].png"})});  // centred AND
  ASSERT_EQ(g.MaskScreen.history.size(), 2u);
  EXPECT_EQ(g.MaskScreen.history[1], (std::array<int32_t, 3>{8, 19, 0}));
  EXPECT_EQ(g.MaskScreen.historyNames[1], "m3.png");
  Run({Cmd(290, {mask(6), 0, 0, 0, 0, 0, 0}, 0, {"m3.png"})});  // OR at the corner
  EXPECT_EQ(g.MaskScreen.history.size(), 3u);
  EXPECT_EQ(g.MaskScreen.maskHandles.size(), 1u);  // one load for the name

  // Sub-code 0 unmarks every picture and clears the plane, which stays made.
  Run({Cmd(290, {mask(0), 0, 0, 0})});
  EXPECT_EQ(P(1)->masked + P(3)->masked + P(9)->masked, 0);
  EXPECT_EQ(g.MaskScreen.history.size(), 1u);
  EXPECT_TRUE(g.MaskScreen.maskHandles.empty());
  EXPECT_EQ(g.MaskScreen.created, 1);

  // Characters: the player (-2) and the map events 2..3 of the range -2..3, in any order.
  g.GameMap.events.resize(4);
  for (int32_t i = 0; i < 4; ++i) g.GameMap.events[static_cast<size_t>(i)].id = i + 1;
  Run({Cmd(290, {mask(7), 0, 3, -2})});
  EXPECT_EQ(link_.hero.maskMode, 1);
  EXPECT_EQ(g.GameMap.events[0].maskMode, 1);
  EXPECT_EQ(g.GameMap.events[2].maskMode, 1);
  EXPECT_EQ(g.GameMap.events[3].maskMode, 0);
  Run({Cmd(290, {mask(8), 0, -7, -2})});
  EXPECT_EQ(link_.hero.maskMode, 0);
  EXPECT_EQ(g.GameMap.events[0].maskMode, 1);

  Run({Cmd(290, {mask(9), 0, 0, 0})});
  EXPECT_EQ(g.GameSystem.mapMasked, 1);
  Run({Cmd(290, {mask(10), 0, 0, 0}), Cmd(290, {mask(11), 0, 0, 0})});  // 11: nothing
  EXPECT_EQ(g.GameSystem.mapMasked, 0);
  Mask_DeleteScreen();
}

}  // namespace
