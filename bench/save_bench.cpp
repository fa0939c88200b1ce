// Saved games of a large game: 10,000 normal variables, 1,000 strings, a 200 x 200 map with
// 200 events, 100 pictures. Figures: the snapshot copy, the whole save (copy, measure, write,
// scramble, the atomic write with its fsync), a peek load of the file, a cached single-value
// read, and one write(2) of the same number of bytes for comparison.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "game_globals.h"
#include "harness/running_game.h"
#include "platform/file.h"
#include "presentation/game_picture_list.h"
#include "save/save_file.h"
#include "save/save_manager.h"
#include "writers/game_folder_writer.h"

namespace save_bench {

namespace {

constexpr int kSide = 200;
constexpr int kEvents = 200;
constexpr int kPictures = 100;

struct LargeGame {
  Harness_TempFolder folder{"save_bench"};
  std::unique_ptr<Harness_RunningGame> game;

  LargeGame() {
    Writer_GameFolder data = Writer_GameFolder::Minimal();
    Game_MapData& map = data.maps[0].map;
    map.mapInfo.width = kSide;
    map.mapInfo.height = kSide;
    map.AllocateLayers();
    for (int i = 0; i < kEvents; ++i) {
      Game_MapEventData event;
      event.id = i;
      event.x = i % kSide;
      event.y = 1 + i / kSide;
      map.events.push_back(event);
    }
    data.Write(folder.path());
    game = std::make_unique<Harness_RunningGame>(folder.path());
    game->Start();
    for (int pass = 0; pass < 30 && G().GameMap.mapId != 0; ++pass) game->Pass();
    Game_Globals& g = G();
    g.GameScreen.runState = 0;
    g.GameVariables.variableSets.assign(10, {});
    g.GameVariables.variableSets[0].assign(10000, 7);
    g.GameVariables.stringVariables.assign(1000, std::string(40, 's'));
    for (int32_t number = 1; number <= kPictures; ++number) {
      Game_PictureShowArgs show;
      show.x = number;
      g.PictureList.ShowString(number, number, "picture " + std::to_string(number), show, false);
    }
  }
};

LargeGame& Game() {
  static LargeGame game;
  return game;
}

std::string SlotPath() {
  return G().ProgramFolder + "Save/SaveData01.sav";
}

void BM_SaveSnapshotCopy(benchmark::State& state) {
  Game();
  Game_SaveState snapshot;
  for (auto _ : state) snapshot.CopyFromLive();
}
BENCHMARK(BM_SaveSnapshotCopy)->Unit(benchmark::kMillisecond);

void BM_SaveWhole(benchmark::State& state) {
  Game();
  for (auto _ : state) benchmark::DoNotOptimize(G().SaveManager.Save(1, "Save/SaveData"));
}
BENCHMARK(BM_SaveWhole)->Unit(benchmark::kMillisecond);

void BM_SavePeekLoad(benchmark::State& state) {
  Game();
  G().SaveManager.Save(1, "Save/SaveData");
  for (auto _ : state) {
    G().SaveManager.Clear();
    benchmark::DoNotOptimize(G().SaveManager.Load(1, false, false, "Save/SaveData"));
  }
}
BENCHMARK(BM_SavePeekLoad)->Unit(benchmark::kMillisecond);

void BM_SaveCachedValueRead(benchmark::State& state) {
  Game();
  G().SaveManager.Save(1, "Save/SaveData");
  for (auto _ : state) {
    benchmark::DoNotOptimize(G().SaveManager.ReadSaveVariable(1, 2000000 + 5, "Save/SaveData"));
  }
}
BENCHMARK(BM_SaveCachedValueRead)->Unit(benchmark::kMicrosecond);

// The floor the whole save is compared with: the file's bytes in one write and an fsync.
void BM_SaveSameBytesOneWrite(benchmark::State& state) {
  Game();
  G().SaveManager.Save(1, "Save/SaveData");
  std::vector<uint8_t> bytes;
  File_ReadAll(SlotPath(), bytes, kSaveMaxFileBytes);
  const std::string path = SlotPath() + ".plain";
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    benchmark::DoNotOptimize(::write(fd, bytes.data(), bytes.size()));
    ::fsync(fd);
    ::close(fd);
  }
  state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_SaveSameBytesOneWrite)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace save_bench
