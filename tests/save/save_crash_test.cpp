// A save killed at any moment: a child process saves again and again and is killed with
// SIGKILL after a random time; the save file is always a whole save, the old one or a new
// one, and loads cleanly.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <random>
#include <string>

#include "game_globals.h"
#include "harness/running_game.h"
#include "save/save_manager.h"
#include "writers/game_folder_writer.h"

namespace {

constexpr int32_t kSelf15 = 1000015;  // self variable 5 of map event 1 (current map)

TEST(SaveCrashTest, AKilledSaveLeavesTheOldFileOrTheNewOne) {
  Harness_TempFolder folder("save_crash");
  ASSERT_TRUE(Writer_GameFolder::Minimal().Write(folder.path()));
  Harness_RunningGame game(folder.path());
  ASSERT_TRUE(game.Start()) << game.error();
  for (int pass = 0; pass < 30 && G().GameMap.mapId != 0; ++pass) game.Pass();
  Game_Globals& g = G();
  g.GameScreen.runState = 0;
  // Long strings make each write take a while, so kills land inside it.
  g.GameVariables.stringVariables.assign(50, std::string(20000, 'w'));
  ASSERT_TRUE(g.SaveManager.Save(1, "Save/SaveData"));

  std::mt19937 random(20261212);
  for (int round = 0; round < 25; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int32_t n = 1;; ++n) {
        G().GameVariables.SetNumber(kSelf15, n);
        G().SaveManager.Save(1, "Save/SaveData");
      }
    }
    usleep(std::uniform_int_distribution<useconds_t>(0, 30000)(random));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    g.SaveManager.Clear();
    ASSERT_TRUE(g.SaveManager.Load(1, false, false, "Save/SaveData")) << "round " << round;
    EXPECT_GE(g.SaveManager.ReadSaveVariable(1, kSelf15, "Save/SaveData"), 0);
  }
}

}  // namespace
