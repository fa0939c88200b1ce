// The save commands in a running game: a load from a called common event and from a map
// event replaces the running game and runs nothing more of the old one (under the address
// sanitizer, a use of a freed context would show), a load from a parallel common event is
// refused, and a value written into a save is read back in the same frame.
#include <filesystem>
#include <string>
#include <vector>

#include "world_fixture.h"

namespace commands_save_test {

namespace fs = std::filesystem;

namespace {

constexpr int32_t kSave = 0;
constexpr int32_t kLoad = 1;
constexpr int32_t kCallCommon = 500000;
constexpr int32_t kNormal = 2000000;  // normal variable 0

class CommandsSaveTest : public WorldTest {
 protected:
  std::string SavePath(int slot) const {
    return folder() + "/Save/SaveData0" + std::to_string(slot) + ".sav";
  }
  static Game_CommonEvent Common(std::vector<Game_EventCommand> commands, uint8_t trigger) {
    Game_CommonEvent event;
    event.trigger = trigger;
    commands.push_back(WorldCmd(-1));
    event.commands = std::move(commands);
    return event;
  }
};

TEST_F(CommandsSaveTest, ALoadReplacesTheGameAndNothingOfTheOldRunGoesOn) {
  // Common event 0 loads slot 1 and would then save slot 2.
  game.commonEvents = {Common({WorldCmd(220, {kLoad, 1}), WorldCmd(220, {kSave, 2})}, 0x20)};
  Start();
  SetVar(0, 5);
  Run({WorldCmd(220, {kSave, 1})});
  ASSERT_TRUE(fs::exists(SavePath(1)));

  struct Case {
    const char* how;
    std::vector<Game_EventCommand> commands;
  };
  const std::vector<Case> cases = {
      {"from a called common event",
       {WorldCmd(210, {kCallCommon + 0, 0}), WorldCmd(220, {kSave, 3})}},
      {"from the map event", {WorldCmd(220, {kLoad, 1}), WorldCmd(220, {kSave, 3})}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    SetVar(0, 9);
    Run(c.commands);
    EXPECT_EQ(Var(0), 5);
    EXPECT_EQ(G().GameSystem.lastSaveSlot, 1);
    Pass(3);
    EXPECT_FALSE(fs::exists(SavePath(2)));
    EXPECT_FALSE(fs::exists(SavePath(3)));
  }
  EXPECT_TRUE(boxes.empty());
}

TEST_F(CommandsSaveTest, ALoadFromAParallelCommonEventIsRefused) {
  game.commonEvents = {Common({WorldCmd(220, {kLoad, 1})}, 0x03)};
  Start();
  SetVar(0, 9);
  G().SaveManager.Save(1, "Save/SaveData");
  Pass(3);
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes[0].line1,
            "【エラー】クラッシュの危険があるため、並列実行イベント内でのロードはできません！");
  EXPECT_EQ(Var(0), 9);
}

TEST_F(CommandsSaveTest, AWrittenValueIsReadBackInTheSameFrameAndWrittenByTheFrame) {
  Start();
  // 222: the value 41 into normal variable 5 of slot 3; 221: it back into variable 7.
  Begin({WorldCmd(222, {41, 3, kNormal + 5}), WorldCmd(221, {kNormal + 7, 3, kNormal + 5})});
  Pass();
  EXPECT_EQ(Var(7), 41);
  EXPECT_EQ(Var(5), 0);
  // The pending file was written before the frame ended.
  EXPECT_TRUE(G().SaveManager.pendingWrites.empty());
  ASSERT_TRUE(fs::exists(SavePath(3)));
  EXPECT_GT(fs::file_size(SavePath(3)), 21u);
  G().SaveManager.Clear();
  EXPECT_EQ(G().SaveManager.ReadSaveVariable(3, kNormal + 5, "Save/SaveData"), 41);
}

}  // namespace

}  // namespace commands_save_test
