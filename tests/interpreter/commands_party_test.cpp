// The party operation (270): members by number and by name, and the party-wide operations.
#include <array>
#include <string>

#include "map/game_player.h"
#include "world_fixture.h"

namespace commands_party_test {

namespace {

constexpr int32_t V(int32_t n) {
  return 2000000 + n;
}
constexpr int32_t S(int32_t n) {
  return 3000000 + n;
}

const std::array<std::string, 7> kSheets = {"CharaChip/a.png", "CharaChip/b.png", "CharaChip/c.png",
                                            "CharaChip/d.png", "CharaChip/e.png", "CharaChip/f.png",
                                            "CharaChip/g.png"};

Game_EventCommand Party(int32_t option, int32_t member = 0, std::string name = {},
                        int32_t variable = 0) {
  return WorldCmd(270, {option, member, variable}, {std::move(name)});
}

class PartyTest : public WorldTest {
 protected:
  PartyTest() { images.assign(kSheets.begin(), kSheets.end()); }

  // The six members' sheets, "" for an empty place.
  std::array<std::string, 6> Members() {
    const Game_Player& p = G().GamePlayer;
    std::array<std::string, 6> out;
    out[0] = p.graphicName;
    for (size_t k = 0; k < 5 && k < p.followers.size(); ++k)
      out[k + 1] = p.followers[k].graphicName;
    return out;
  }
  // A full party: a to f.
  void FillParty() {
    std::vector<Game_EventCommand> list;
    for (int k = 1; k <= 6; ++k) list.push_back(Party(2, k, kSheets[static_cast<size_t>(k - 1)]));
    Run(list);
  }
};

using Six = std::array<std::string, 6>;

TEST_F(PartyTest, InsertRemovePackAndRemoveByName) {
  Start();
  const std::string &a = kSheets[0], &b = kSheets[1], &c = kSheets[2], &d = kSheets[3],
                    &e = kSheets[4], &f = kSheets[5], &g = kSheets[6];
  FillParty();
  EXPECT_EQ(Members(), (Six{a, b, c, d, e, f}));
  // Inserting at member 2 of a full party drops member 6.
  Run({Party(1, 2, g)});
  EXPECT_EQ(Members(), (Six{a, g, b, c, d, e}));
  // Removing member 3 leaves a gap; packing closes it.
  Run({Party(0, 3)});
  EXPECT_EQ(Members(), (Six{a, g, "", c, d, e}));
  Run({Party(4 | 0x00)});
  EXPECT_EQ(Members(), (Six{a, g, c, d, e, ""}));
  // Remove by name takes every member of that sheet.
  Run({Party(2, 5, a), Party(3, 0, a)});
  EXPECT_EQ(Members(), (Six{"", g, c, d, "", ""}));
  EXPECT_TRUE(boxes.empty());
}

TEST_F(PartyTest, RememberRestoreAndClear) {
  Start();
  Game_Globals& g = G();
  // Restoring without a remembered list empties all six.
  FillParty();
  Run({Party(4 | 0x80)});
  EXPECT_EQ(Members(), Six{});
  FillParty();
  Run({Party(4 | 0x70), Party(4 | 0x10)});
  EXPECT_EQ(Members(), Six{});
  EXPECT_EQ(g.GameSystem.partyStrings.size(), 6u);
  Run({Party(4 | 0x80)});
  EXPECT_EQ(Members(),
            (Six{kSheets[0], kSheets[1], kSheets[2], kSheets[3], kSheets[4], kSheets[5]}));
}

TEST_F(PartyTest, MemberNumbersOutsideOneToSixAreReported) {
  Start();
  FillParty();
  Run({Party(0, 0), Party(2, 7, kSheets[6]), Party(1, -5, kSheets[6])});
  EXPECT_EQ(Members()[0], kSheets[0]);
  EXPECT_EQ(Members()[5], kSheets[5]);
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].line1, "キャラ操作エラー：「0」人目以下の値が指定されました");
  EXPECT_EQ(boxes[0].line2, "この指定は「1」人目以上でなければなりません");
  EXPECT_EQ(boxes[1].line1, "キャラ操作エラー：「7」人目以上の値が指定されました");
  EXPECT_EQ(boxes[1].line2, "この指定は「6」人目以下でなければなりません");
  EXPECT_EQ(boxes[2].line1, boxes[0].line1);
  EXPECT_NE(boxes[0].line3.find("処理地点"), std::string::npos);
}

TEST_F(PartyTest, NameFromAStringVariableLosesItsBackslashEscapes) {
  Start();
  Game_Globals& g = G();
  // A typed backslash arrives as its text token; a doubled one becomes one.
  g.GameVariables.SetString(S(1), nullptr,
                            "CharaChip\x01\x02\x01"
                            "a.png");
  g.GameVariables.SetString(S(2), nullptr, "CharaChip\\\\b.png");
  // Argument 3 that is not a string variable names one through its value.
  SetVar(3, S(2));
  Run({Party(2 | 0x100, 1, "", S(1)), Party(2 | 0x100, 2, "", V(3))});
  EXPECT_EQ(Members()[0], "CharaChip\\a.png");
  EXPECT_EQ(Members()[1], "CharaChip\\b.png");
  EXPECT_TRUE(boxes.empty());
}

TEST_F(PartyTest, PartyWideSwitches) {
  Start();
  Game_Globals& g = G();
  Game_Player& player = g.GamePlayer;
  g.GameSystem.partyChipValue = 9;
  Run({Party(4 | 0x50)});
  EXPECT_EQ(player.opacity, 0);
  EXPECT_EQ(player.followers[4].opacity, 0);
  // Every call gives the followers the player's base chip to load again.
  EXPECT_EQ(player.followers[0].pageFlags[0], 9);
  Run({Party(4 | 0x60), Party(4 | 0xA0)});
  EXPECT_EQ(player.followers[2].opacity, 255);
  EXPECT_EQ(g.GameSystem.followersEnabled, 0);
  Run({Party(4 | 0x90)});
  EXPECT_EQ(g.GameSystem.followersEnabled, 1);
  // Gather: every follower on the player.
  player.followers[3].MoveTo(9, 9, 0);
  Run({Party(4 | 0x20)});
  EXPECT_EQ(player.followers[3].x, player.x);
  EXPECT_EQ(player.followers[3].y, player.y);
}

TEST_F(PartyTest, StopFollowingMakesTheFollowersStepWithThePlayer) {
  Start();
  Game_Player& player = G().GamePlayer;
  FillParty();
  Run({Party(4 | 0x20), Party(4 | 0x30)});
  EXPECT_EQ(player.partyMovesTogether, 1);
  const int32_t startX = player.followers[0].x;
  player.StepRight(true);
  player.UpdateFollowers();
  // In lockstep: every follower takes the player's newest step at once.
  EXPECT_EQ(player.partyStepDirection, 6);
  for (const Game_Character& f : player.followers) EXPECT_EQ(f.x, startX + player.stepSize);
  Run({Party(4 | 0x40)});
  EXPECT_EQ(player.partyMovesTogether, 0);
  EXPECT_EQ(player.partyStepDirection, 0);
}

}  // namespace

}  // namespace commands_party_test
