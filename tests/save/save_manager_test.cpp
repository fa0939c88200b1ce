// The save manager on a running game built by our writers: saving and applying a save, the
// cache, single values, the checks a damaged or foreign file fails, and the atomic write.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "data/data_report.h"
#include "game_globals.h"
#include "harness/running_game.h"
#include "platform/file_write.h"
#include "platform/headless.h"
#include "presentation/game_picture_list.h"
#include "save/save_file.h"
#include "save/save_manager.h"
#include "shell/game_main.h"
#include "support/failing_writes.h"
#include "support/save_parts.h"
#include "writers/game_folder_writer.h"

namespace save_manager_test {

namespace fs = std::filesystem;

namespace {

constexpr int32_t kNormal0 = 2000000;       // normal variable 0
constexpr int32_t kString0 = 3000000;       // string variable 0
constexpr int32_t kSelf15 = 1000015;        // self variable 5 of map event 1 (current map)
constexpr int32_t kCommonText5 = 15000005;  // text slot 5 of common event 0
constexpr int32_t kSaveFlag = 9000024;      // system variable 24
constexpr int32_t kVarDbCell = 1100000000;  // variable database type 0, row 0, item 0

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

class SaveManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Writer_GameFolder::Minimal().Write(folder_.path()));
    game_ = std::make_unique<Harness_RunningGame>(folder_.path());
    ASSERT_TRUE(game_->Start()) << game_->error();
    for (int pass = 0; pass < 30 && G().GameMap.mapId != 0; ++pass) game_->Pass();
    ASSERT_EQ(G().GameMap.mapId, 0);
    // Reports go to stderr instead of waiting in a box for a key.
    G().GameScreen.runState = 0;
    SetDataTerminateHook([this](int code) { exitCode_ = code; });
    Game_Variables& v = G().GameVariables;
    v.variableSets.assign(10, std::vector<int32_t>(100, 0));
    v.stringVariables.assign(20, std::string());
  }
  void TearDown() override {
    SetDataTerminateHook({});
    File_FailWritesAfterForTests(-1);
  }

  Game_SaveManager& Manager() { return G().SaveManager; }
  std::string SlotPath(int slot) {
    return G().ProgramFolder + SaveRelativeName(slot, "Save/SaveData");
  }
  // The live values a round trip must keep.
  void SetLiveValues(int32_t n, const std::string& text) {
    Game_Globals& g = G();
    g.GameVariables.SetNumber(kNormal0, n);
    g.GameVariables.SetString(kString0, nullptr, text);
    g.GameVariables.SetNumber(kVarDbCell, n * 2);
    g.GamePlayer.x = 2 * (n % 10);
    // A string picture: the picture part goes with the save, with its place and text.
    g.PictureList.Clear(true);
    Game_PictureShowArgs show;
    show.x = 10 * n;
    g.PictureList.ShowString(n, n, "pic " + text, show, false);
  }
  void ExpectLiveValues(int32_t n, const std::string& text) {
    Game_Globals& g = G();
    EXPECT_EQ(g.GameVariables.GetNumber(kNormal0), n);
    EXPECT_EQ(g.GameVariables.GetString(kString0), text);
    EXPECT_EQ(g.GameVariables.GetNumber(kVarDbCell), n * 2);
    EXPECT_EQ(g.GamePlayer.x, 2 * (n % 10));
    ASSERT_EQ(g.PictureList.pictures.size(), 1u);
    const Game_Picture* picture = g.PictureList.Find(n);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->x, 10 * n);
    EXPECT_EQ(picture->text.SourceText, "pic " + text);
  }

  std::vector<SavePartStart> PartStarts(const std::string& key) {
    return SavePartStarts(Manager().snapshots[key],
                          G().BasicData.settingStrings[Game_BasicData::kStringTitle]);
  }

  Harness_TempFolder folder_{"save_manager"};
  std::unique_ptr<Harness_RunningGame> game_;
  int exitCode_ = -1;
};

TEST_F(SaveManagerTest, SaveThenApplyRestoresTheGameAndEmptiesTheCache) {
  SetLiveValues(7, "kept");
  G().GameSystem.lastSaveSlot = 4;
  G().GameSystem.partyChipValue = 0x1234;
  ASSERT_TRUE(Manager().Save(1, "Save/SaveData"));
  ASSERT_TRUE(fs::exists(SlotPath(1)));
  EXPECT_EQ(SlotPath(1), G().ProgramFolder + "Save/SaveData01.sav");
  // The snapshot keeps the slot of the save before; the live state the new one.
  EXPECT_EQ(Manager().snapshots[SlotPath(1)].system.lastSaveSlot, 4);
  EXPECT_EQ(G().GameSystem.lastSaveSlot, 1);

  SetLiveValues(3, "changed");
  ASSERT_TRUE(Manager().Load(1, true, false, "Save/SaveData"));
  ExpectLiveValues(7, "kept");
  EXPECT_EQ(G().GameSystem.lastSaveSlot, 1);
  // The party's overlay chip is the player's again.
  ASSERT_FALSE(G().GamePlayer.pageFlags.empty());
  EXPECT_EQ(G().GamePlayer.pageFlags[0], 0x34);
  EXPECT_TRUE(G().GameScreen.resetPending);
  EXPECT_TRUE(Manager().snapshots.empty());
  EXPECT_TRUE(Manager().cached.empty());
}

TEST_F(SaveManagerTest, ASaveReadAndWrittenAgainIsByteIdentical) {
  SetLiveValues(5, "same");
  ASSERT_TRUE(Manager().Save(2, "Save/SaveData"));
  const std::vector<uint8_t> first = ReadFile(SlotPath(2));
  Manager().Clear();
  ASSERT_TRUE(Manager().Load(2, false, false, "Save/SaveData"));
  ASSERT_TRUE(Manager().WriteSaveFile(false, SlotPath(2)));
  EXPECT_EQ(ReadFile(SlotPath(2)), first);
  EXPECT_EQ(first[kSaveUtf8Offset], kSaveUtf8Mark);
  EXPECT_EQ(first[kSaveZeroOffset], 0);
}

TEST_F(SaveManagerTest, NamesFollowTheSlotPatternAndRefuseLeavingTheFolder) {
  EXPECT_EQ(SaveRelativeName(1, "Save/SaveData"), "Save/SaveData01.sav");
  EXPECT_EQ(SaveRelativeName(123, "Save/SaveData"), "Save/SaveData123.sav");
  EXPECT_EQ(SaveRelativeName(-1, "Save/SaveData"), "Save/SaveData-01.sav");
  EXPECT_EQ(SaveRelativeName(0, "Mine.sav"), "Mine.sav");
  EXPECT_EQ(SaveRelativeName(0, "../up.sav"), "");
  EXPECT_EQ(SaveRelativeName(0, "C:/x.sav"), "");
  EXPECT_EQ(SaveRelativeName(0, std::string(256, 'a')), "");
  EXPECT_FALSE(Manager().Save(0, "../outside.sav"));
  EXPECT_TRUE(Manager().snapshots.empty());
  EXPECT_FALSE(fs::exists(fs::path(folder_.path()).parent_path() / "outside.sav"));
}

TEST_F(SaveManagerTest, ThePeekCacheAnswersWithoutTheDisk) {
  // Missing: not read again, even once the file exists.
  EXPECT_FALSE(Manager().Load(5, false, false, "Save/SaveData"));
  EXPECT_TRUE(Manager().missing[SlotPath(5)]);
  ASSERT_TRUE(Manager().Save(1, "Save/SaveData"));
  fs::copy_file(SlotPath(1), SlotPath(5));
  EXPECT_FALSE(Manager().Load(5, false, false, "Save/SaveData"));
  // Cached: answered from the snapshot although the file is gone.
  fs::remove(SlotPath(1));
  EXPECT_TRUE(Manager().Load(1, false, false, "Save/SaveData"));
}

TEST_F(SaveManagerTest, SingleValuesGoThroughTheSnapshotAndTheFlush) {
  Game_SaveManager& m = Manager();
  m.WriteSaveVariable(3, kSelf15, 41, "Save/SaveData");
  // The placeholder exists at once, empty; the value is read back before any flush.
  ASSERT_TRUE(fs::exists(SlotPath(3)));
  EXPECT_EQ(fs::file_size(SlotPath(3)), 0u);
  EXPECT_EQ(m.ReadSaveVariable(3, kSelf15, "Save/SaveData"), 41);
  EXPECT_EQ(m.ReadSaveVariable(3, kSaveFlag, "Save/SaveData"), 0);
  EXPECT_EQ(m.pendingWrites[SlotPath(3)], 1);
  // Refused IDs change nothing.
  m.WriteSaveVariable(3, 1100005, 9, "Save/SaveData");
  m.WriteSaveVariable(3, 1600005, 9, "Save/SaveData");
  EXPECT_EQ(m.ReadSaveVariable(3, 1100005, "Save/SaveData"), 0);

  m.FlushPendingSaves();
  EXPECT_TRUE(m.pendingWrites.empty());
  EXPECT_GT(fs::file_size(SlotPath(3)), kSaveMinFileSize);
  m.Clear();
  EXPECT_EQ(m.ReadSaveVariable(3, kSelf15, "Save/SaveData"), 41);
  EXPECT_EQ(m.ReadSaveVariable(3, kSaveFlag, "Save/SaveData"), 1);
  // The live game never saw any of it.
  EXPECT_EQ(G().GameVariables.GetNumber(kSelf15), 0);

  m.WriteSaveString(3, kCommonText5, "text", "Save/SaveData");
  EXPECT_EQ(m.ReadSaveString(3, kCommonText5, "Save/SaveData"), "text");
  EXPECT_EQ(m.ReadSaveString(-1, kCommonText5, "Save/SaveData"),
            LookupMessageUtf8("ERROR -1番目以下のデータを読みに行っています"));
  EXPECT_EQ(m.ReadSaveVariable(-1, kSelf15, "Save/SaveData"), 0);
}

TEST_F(SaveManagerTest, PendingFilesAreWrittenInTheByteOrderOfTheirNames) {
  // Marked in another order; every write fails, so each leaves its line in the error log.
  for (const char* name : {"Save/a9.sav", "Save/a10.sav", "Save/B.sav"}) {
    Manager().WriteSaveVariable(0, kNormal0, 1, name);
  }
  File_FailWritesAfterForTests(0);
  Manager().FlushPendingSaves();
  File_FailWritesAfterForTests(-1);
  EXPECT_TRUE(Manager().pendingWrites.empty());
  const std::vector<uint8_t> log = ReadFile(G().ProgramFolder + "Game_ErrorLog.txt");
  const std::string text(log.begin(), log.end());
  const size_t upper = text.find("Save/B.sav");
  const size_t ten = text.find("Save/a10.sav");
  const size_t nine = text.find("Save/a9.sav");
  ASSERT_NE(nine, std::string::npos) << text;
  EXPECT_LT(upper, ten);
  EXPECT_LT(ten, nine);
}

TEST_F(SaveManagerTest, ALanguageInARefusedFileIsNeverTaken) {
  Game_Globals& g = G();
  g.GameSystem.languageOverride = 1;
  ASSERT_TRUE(Manager().Save(1, "Save/SaveData"));
  const std::vector<uint8_t> good = ReadFile(SlotPath(1));
  g.GameSystem.languageOverride = -1;
  g.UiLanguage = 0;
  // The language comes before the damage: the whole file is read before anything is taken.
  std::vector<uint8_t> damaged = good;
  OpenSaveImage(damaged);
  damaged.back() = 0x18;
  SealSaveImage(damaged, 77);
  WriteFile(SlotPath(1), damaged);
  EXPECT_FALSE(Manager().Load(1, true, false, "Save/SaveData"));
  EXPECT_EQ(g.UiLanguage, 0);
  EXPECT_EQ(g.GameSystem.languageOverride, -1);

  WriteFile(SlotPath(1), good);
  ASSERT_TRUE(Manager().Load(1, true, false, "Save/SaveData"));
  EXPECT_EQ(g.UiLanguage, 1);
  g.UiLanguage = 0;
}

TEST_F(SaveManagerTest, TheScreenAfterALoadIsTheScreenBeforeTheSave) {
  const auto frame = [this] {
    for (int pass = 0; pass < 3; ++pass) game_->Pass();
    std::vector<uint32_t> pixels;
    int width = 0;
    int height = 0;
    EXPECT_TRUE(Headless_LastFrame(pixels, width, height));
    return pixels;
  };
  SetLiveValues(4, "before");
  const std::vector<uint32_t> before = frame();
  ASSERT_TRUE(Manager().Save(1, "Save/SaveData"));
  SetLiveValues(9, "after the save");
  G().GameMap.scrollX += 64;
  ASSERT_NE(frame(), before);
  ASSERT_TRUE(Manager().Load(1, true, false, "Save/SaveData"));
  EXPECT_EQ(frame(), before);
}

TEST_F(SaveManagerTest, AReplayLoadResetsTheGameAndPlaysTheFilesRecording) {
  ASSERT_TRUE(Manager().Save(1, "Save/SaveData"));
  std::vector<uint8_t> image = ReadFile(SlotPath(1));
  OpenSaveImage(image);
  // Our files carry no recording: the byte before the end byte says so. In its place, a
  // recording as the format gives it: a seed marker, 60 passes of down, 60 of right.
  ASSERT_EQ(image[image.size() - 2], 0);
  const std::vector<uint8_t> recording = {1,    3,    0, 0,  0,    250, 0x39,
                                          0x30, 0x00, 0, 60, 0x02, 60,  0x08};
  image.erase(image.end() - 2);
  image.insert(image.end() - 1, recording.begin(), recording.end());
  SealSaveImage(image, 5);
  WriteFile(SlotPath(1), image);

  Game_Globals& g = G();
  g.GameVariables.SetNumber(kNormal0, 17);
  ASSERT_TRUE(Manager().Load(1, false, true, "Save/SaveData"));
  EXPECT_TRUE(g.ReplayPlayback);
  EXPECT_EQ(g.GameScreen.runState, 0);
  EXPECT_EQ(g.GameReplay.codes, (std::vector<uint8_t>{250, 60, 60}));
  EXPECT_EQ(g.GameReplay.values, (std::vector<int32_t>{12345, 2, 8}));
  // Nothing of the file reached the running game; the reset starts it afresh.
  EXPECT_EQ(g.GameVariables.GetNumber(kNormal0), 17);

  ASSERT_TRUE(ResetPass(game_->scene(), false));
  for (int pass = 0; pass < 150 && !g.ReplayFinished; ++pass) game_->Pass();
  // From the start (2, 3): down, then right.
  EXPECT_GT(g.GamePlayer.y / 2, 3);
  EXPECT_GT(g.GamePlayer.x / 2, 2);
  g.ReplayPlayback = false;
}

TEST_F(SaveManagerTest, AnExistingFileIsNeverEmptiedByASingleWrite) {
  // A file that exists but does not load (here: too short to hold a game).
  fs::create_directories(fs::path(SlotPath(4)).parent_path());
  WriteFile(SlotPath(4), {1, 2, 3});
  Manager().WriteSaveVariable(4, kNormal0, 5, "Save/SaveData");
  EXPECT_EQ(ReadFile(SlotPath(4)), (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(SaveManagerTest, AFailedWriteLeavesTheOldFileWhole) {
  SetLiveValues(4, "kept");
  ASSERT_TRUE(Manager().Save(1, "Save/SaveData"));
  const std::vector<uint8_t> before = ReadFile(SlotPath(1));
  SetLiveValues(9, "lost");
  File_FailWritesAfterForTests(10);
  EXPECT_FALSE(Manager().Save(1, "Save/SaveData"));
  File_FailWritesAfterForTests(-1);
  EXPECT_EQ(ReadFile(SlotPath(1)), before);
  // A value read back is the file's, not the one that could not be written: a game that
  // checks its save this way learns that it failed.
  EXPECT_EQ(Manager().ReadSaveVariable(1, kNormal0, "Save/SaveData"), 4);
  EXPECT_EQ(Manager().ReadSaveString(1, kString0, "Save/SaveData"), "kept");
  // Nothing beside it either.
  int files = 0;
  for (const auto& entry : fs::directory_iterator(fs::path(SlotPath(1)).parent_path())) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 1);
}

// A write that the system refuses is told by its cause: a disk that fills while the file is
// written by the free-space box (as when too little space is seen before), the file-size limit
// by its own line, a folder that may not be written by the access box. The old file stays.
TEST_F(SaveManagerTest, AWriteTheSystemRefusesIsToldByItsCause) {
  struct Case {
    const char* name;
    std::function<std::shared_ptr<void>(const std::string& folder)> refuse;
    const char* message;
  };
  const Case cases[] = {
      {"disk full",
       [](const std::string&) {
         File_FailWritesAfterForTests(10);
         return std::shared_ptr<void>(nullptr, [](void*) { File_FailWritesAfterForTests(-1); });
       },
       "セーブ処理エラー：ハードディスク容量が足りませんでした"},
      {"file-size limit", [](const std::string&) { return std::make_shared<FileSizeLimit>(64); },
       "ファイルサイズの上限を超えました。"},
      {"folder not writable",
       [](const std::string& folder) { return std::make_shared<ReadOnlyFolder>(folder); },
       "エラー：セーブデータが保存できませんでした、ファイルのアクセス権限を確認してください"},
  };
  SetLiveValues(4, "kept");
  ASSERT_TRUE(Manager().Save(1, "Save/SaveData"));
  const std::vector<uint8_t> before = ReadFile(SlotPath(1));
  const std::string folder = fs::path(SlotPath(1)).parent_path().string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::vector<std::string>> reports;
    SetDataReportSink([&](const Game_DataReport& r) { reports.push_back(r.lines); });
    {
      const std::shared_ptr<void> refusal = c.refuse(folder);
      EXPECT_FALSE(Manager().Save(1, "Save/SaveData"));
    }
    SetDataReportSink({});
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports[0][0], LookupMessageUtf8(c.message));
    EXPECT_EQ(ReadFile(SlotPath(1)), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
  }
}

// A file of the round trip, opened: the descrambled image.
struct DamageCase {
  const char* name;
  std::function<void(std::vector<uint8_t>& plain)> change;  // on the descrambled image
  bool reseal;         // the check byte and scrambling made again after the change
  const char* suffix;  // the new name's ending; null: not renamed
  int exitCode;        // -1: the program goes on
};

TEST_F(SaveManagerTest, DamagedAndForeignFilesAreRefusedWithoutTouchingTheGame) {
  const std::vector<DamageCase> cases = {
      {"short", [](auto& b) { b.resize(kSaveMinFileSize - 1); }, false, nullptr, -1},
      {"flag byte", [](auto& b) { b[kSaveHeaderSize] = 0x18; }, true, ".broken", -1},
      {"end byte", [](auto& b) { b.back() = 0x18; }, true, ".broken", -1},
      // Cut off in the title header or just before the end byte (perhaps still being
      // written): refused without a rename.
      {"title cut", [](auto& b) { b.resize(kSaveHeaderSize + 4); }, true, nullptr, -1},
      {"end byte cut", [](auto& b) { b.pop_back(); }, true, nullptr, -1},
      {"cut in a part", [](auto& b) { b.resize(b.size() / 2); }, true, ".broken", -1},
      {"200 bytes of tail", [](auto& b) { b.insert(b.end(), 200, 0); }, true, ".broken", -1},
      {"newer format",
       [](auto& b) {
         const size_t at = kSaveHeaderSize + 1 + 2 + b[kSaveHeaderSize + 1];
         b[at] = 141;
       },
       true, ".anotherGame", -1},
      {"another game", [](auto& b) { b[kSaveHeaderSize + 3] ^= 0x01; }, true, ".anotherGame", -1},
      // Inside the tile layers: every part still reads, only the check byte tells.
      {"bit flip in the body", [](auto& b) { b[kSaveHeaderSize + 300] ^= 0x10; }, false, ".broken",
       1},
      {"check byte", [](auto& b) { b[kSaveCheckOffset] ^= 0x01; }, false, ".broken", 1},
  };
  SetLiveValues(6, "saved");
  ASSERT_TRUE(Manager().Save(1, "Save/SaveData"));
  const std::vector<uint8_t> good = ReadFile(SlotPath(1));
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> image = good;
    if (c.reseal) OpenSaveImage(image);
    c.change(image);
    if (c.reseal) SealSaveImage(image, 1234);
    WriteFile(SlotPath(1), image);
    // A name taken by an earlier broken file is never replaced.
    WriteFile(SlotPath(1) + ".broken", {42});
    SetLiveValues(2, "live");
    exitCode_ = -1;
    Manager().Clear();
    EXPECT_FALSE(Manager().Load(1, true, false, "Save/SaveData"));
    ExpectLiveValues(2, "live");
    EXPECT_FALSE(Manager().cached[SlotPath(1)]);
    EXPECT_EQ(exitCode_, c.exitCode);
    EXPECT_EQ(ReadFile(SlotPath(1) + ".broken"), std::vector<uint8_t>{42});
    if (c.suffix) {
      const std::string renamed =
          SlotPath(1) + c.suffix + (std::string(c.suffix) == ".broken" ? "x" : "");
      EXPECT_FALSE(fs::exists(SlotPath(1)));
      EXPECT_EQ(ReadFile(renamed), image);
      fs::remove(renamed);
    } else {
      EXPECT_EQ(ReadFile(SlotPath(1)), image);
    }
    fs::remove(SlotPath(1) + ".broken");
  }
}

// A refused file whose every name aside is taken stays where it is, and the message says
// that it was not renamed.
TEST_F(SaveManagerTest, ARefusedFileThatCannotBeRenamedIsSaidToStay) {
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>& plain)> change;
    const char* suffix;
    size_t line;          // the line of the report that tells
    const char* message;  // its key; a "%s" takes the title the file holds
  };
  const std::vector<Case> cases = {
      {"end byte", [](auto& b) { b.back() = 0x18; }, ".broken", 0,
       "セーブデータが破損しています、.brokenファイルに置き換えられませんでした"},
      {"newer format",
       [](auto& b) {
         const size_t at = kSaveHeaderSize + 1 + 2 + b[kSaveHeaderSize + 1];
         b[at] = 141;
       },
       ".anotherGame", 1,
       "新しい実行ファイルで生成されたセーブデータをロードしようとしました。\n読み込めず、セーブ"
       "ファイル名も変更できませんでした。"},
      {"another game", [](auto& b) { b[kSaveHeaderSize + 3] ^= 0x01; }, ".anotherGame", 1,
       "異なるゲーム「%s」のセーブデータをロードしようとしました。セーブファイル名を変更できませ"
       "んでした"},
  };
  ASSERT_TRUE(Manager().Save(1, "Save/SaveData"));
  const std::vector<uint8_t> good = ReadFile(SlotPath(1));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> image = good;
    OpenSaveImage(image);
    c.change(image);
    const auto title = image.begin() + kSaveHeaderSize + 3;
    const std::string held(title, title + image[kSaveHeaderSize + 1] - 1);
    SealSaveImage(image, 1234);
    WriteFile(SlotPath(1), image);
    std::vector<std::string> taken{SlotPath(1) + c.suffix};
    while (taken.size() < 100) taken.push_back(taken.back() + "x");
    for (const std::string& name : taken) WriteFile(name, {42});
    std::vector<std::vector<std::string>> reports;
    SetDataReportSink([&](const Game_DataReport& r) { reports.push_back(r.lines); });
    Manager().Clear();
    EXPECT_FALSE(Manager().Load(1, true, false, "Save/SaveData"));
    SetDataReportSink({});
    EXPECT_EQ(ReadFile(SlotPath(1)), image);
    ASSERT_EQ(reports.size(), 1u);
    ASSERT_GT(reports[0].size(), c.line);
    EXPECT_EQ(reports[0][c.line], FormatMessageText(LookupMessageUtf8(c.message), {held}));
    for (const std::string& name : taken) fs::remove(name);
  }
}

// A save of no pictures whose count says 1, with ten bytes more in the picture part: the
// picture's fixed fields take the ten bytes, its name runs past the end of the file, and the
// parts behind it still read. Refused as damaged, and nothing of it reaches the game.
TEST_F(SaveManagerTest, APictureThatRunsPastTheEndRefusesTheFile) {
  G().PictureList.Clear(true);
  // Rows enough behind the pictures that the count alone does not give the damage away.
  auto& rows = G().VariableDatabase.typeData[0].rows;
  rows.resize(16, rows[0]);
  ASSERT_TRUE(Manager().Save(1, "Save/SaveData"));
  const size_t count = PartStarts(SlotPath(1))[kSavePicturePart].at;
  std::vector<uint8_t> image = ReadFile(SlotPath(1));
  OpenSaveImage(image);
  ASSERT_EQ(image[count], 0);
  ASSERT_EQ(image[count + 1], 0);
  image[count] = 1;
  image.insert(image.begin() + static_cast<std::ptrdiff_t>(count) + 2, 10, 0);
  for (size_t at : kSaveSeedOffsets) image[at] = 0;  // stored plain: no check byte
  WriteFile(SlotPath(1), image);
  const size_t behindName = count + 2 + 12;  // the picture's name length is read there
  ASSERT_GE(image.size() - count - 2, 84u);  // the fewest bytes a picture takes
  ASSERT_GT(image[behindName - 2] | image[behindName - 1] << 8, image.size() - behindName);
  SetLiveValues(2, "live");
  Manager().Clear();
  EXPECT_FALSE(Manager().Load(1, true, false, "Save/SaveData"));
  ExpectLiveValues(2, "live");
  EXPECT_FALSE(G().GameScreen.resetPending);
  EXPECT_FALSE(fs::exists(SlotPath(1)));
  EXPECT_EQ(ReadFile(SlotPath(1) + ".broken"), image);
  // The snapshot is fresh again: nothing of the half-read picture stays in it.
  EXPECT_TRUE(Manager().snapshots[SlotPath(1)].pictures.pictures.empty());
}

// A file that ends inside any one of its parts is refused as damaged in every mode.
TEST_F(SaveManagerTest, AFileEndingInsideAnyPartIsRefusedAsDamaged) {
  SetLiveValues(6, "saved");
  ASSERT_TRUE(Manager().Save(1, "Save/SaveData"));
  const std::vector<SavePartStart> starts = PartStarts(SlotPath(1));
  std::vector<uint8_t> good = ReadFile(SlotPath(1));
  OpenSaveImage(good);
  ASSERT_EQ(starts.back().at + 1, good.size());
  for (size_t i = 0; i + 1 < starts.size(); ++i) {
    SCOPED_TRACE(starts[i].part);
    std::vector<uint8_t> image(
        good.begin(),
        good.begin() + static_cast<std::ptrdiff_t>((starts[i].at + starts[i + 1].at) / 2));
    SealSaveImage(image, 40 + static_cast<int64_t>(i));
    for (const bool apply : {false, true}) {
      WriteFile(SlotPath(1), image);
      SetLiveValues(2, "live");
      Manager().Clear();
      EXPECT_FALSE(Manager().Load(1, apply, false, "Save/SaveData"));
      ExpectLiveValues(2, "live");
      EXPECT_FALSE(fs::exists(SlotPath(1)));
      EXPECT_EQ(ReadFile(SlotPath(1) + ".broken"), image);
      fs::remove(SlotPath(1) + ".broken");
    }
  }
}

// A whole file in which one part, in turn, runs past its own end: the part's count claims an
// entry more than the part holds, and the file goes on with the next parts as written, which
// the reader of that part takes for its entry. Each is refused as damaged in every mode, and
// nothing of it reaches the game or the snapshot. The picture list reads every picture it was
// promised, whatever each one's reader answered: there the part holds the head of the claimed
// picture, whose name is then read from the next part and runs past the end of the file, and
// every part behind it reads as written; only the overrun tells.
TEST_F(SaveManagerTest, APartRunningPastItsEndInsideAWholeFileIsRefusedAsDamaged) {
  SetLiveValues(6, "saved");
  ASSERT_TRUE(Manager().Save(1, "Save/SaveData"));
  const std::vector<SavePartStart> starts = PartStarts(SlotPath(1));
  const Game_SaveState& saved = Manager().snapshots[SlotPath(1)];
  std::vector<uint8_t> good = ReadFile(SlotPath(1));
  OpenSaveImage(good);
  ASSERT_EQ(starts.back().at + 1, good.size());
  const auto partEnd = [&](size_t part) { return starts[part + 1].at; };
  const auto text32Bytes = [](const std::vector<std::string>& texts) {
    size_t n = 0;
    for (const std::string& text : texts) n += 4 + text.size() + 1;
    return n;
  };
  size_t commonTexts = 0;
  for (const auto& list : saved.variables.commonSelfStrings) {
    commonTexts += 1 + text32Bytes(std::vector<std::string>(
                           list.begin(), list.begin() + std::min<size_t>(list.size(), 255)));
  }
  const size_t pixelSteps =
      std::min(saved.player.pixelTrailX.size(), saved.player.pixelTrailY.size());
  // A picture's fields before its name: its number, two flags, its anchor, two flags.
  constexpr size_t kPictureHead = 4 + 1 + 1 + 2 + 1 + 1;
  // Each part's count: the last list of the part, whose entries end it, or the count that
  // opens the part; how wide it is, how many entries the part holds, and how many bytes of
  // the claimed entry the part holds at its end.
  struct CountField {
    const char* part;
    size_t at;
    int width;
    size_t held;
    size_t head;
  };
  const CountField fields[] = {
      {"map: extra values", partEnd(0) - 4 - 4 * saved.map.extraValues.size(), 4,
       saved.map.extraValues.size(), 0},
      {"system: font names", partEnd(1) - 4 - text32Bytes(saved.system.fontNames), 4,
       saved.system.fontNames.size(), 0},
      {"variables: common events' texts", partEnd(2) - 4 - commonTexts, 4,
       saved.variables.commonSelfStrings.size(), 0},
      {"party: pixel trail", partEnd(3) - 4 - 8 * pixelSteps, 4, pixelSteps, 0},
      {"pictures", starts[4].at, 2, saved.pictures.pictures.size(), kPictureHead},
      {"variable database: types", starts[5].at + 1, 4, saved.variableDatabase.typeData.size(), 0},
      // The flag byte 1 claims a recording; the part holds none.
      {"replay", starts[6].at, 1, 0, 0},
  };
  ASSERT_EQ(std::size(fields) + 1, starts.size());
  for (size_t part = 0; part < std::size(fields); ++part) {
    const CountField& field = fields[part];
    SCOPED_TRACE(field.part);
    std::vector<uint8_t> image = good;
    uint32_t count = 0;
    std::memcpy(&count, image.data() + field.at, static_cast<size_t>(field.width));
    ASSERT_EQ(count, field.held);
    ++count;
    std::memcpy(image.data() + field.at, &count, static_cast<size_t>(field.width));
    image.insert(image.begin() + static_cast<std::ptrdiff_t>(partEnd(part)), field.head, 0);
    if (field.head > 0) {
      // The claimed picture's name: its length, read from the next part, asks for more
      // bytes than the file has left.
      const size_t next = partEnd(part) + field.head;
      ASSERT_GT(size_t{image[next]} | size_t{image[next + 1]} << 8, image.size() - next - 2);
    }
    SealSaveImage(image, 60);
    for (const bool apply : {false, true}) {
      WriteFile(SlotPath(1), image);
      SetLiveValues(2, "live");
      Manager().Clear();
      exitCode_ = -1;
      G().GameScreen.resetPending = false;
      EXPECT_FALSE(Manager().Load(1, apply, false, "Save/SaveData"));
      ExpectLiveValues(2, "live");
      EXPECT_FALSE(G().GameScreen.resetPending);
      EXPECT_EQ(exitCode_, -1);
      EXPECT_FALSE(Manager().cached[SlotPath(1)]);
      EXPECT_TRUE(Manager().snapshots[SlotPath(1)].pictures.pictures.empty());
      EXPECT_FALSE(fs::exists(SlotPath(1)));
      EXPECT_EQ(ReadFile(SlotPath(1) + ".broken"), image);
      fs::remove(SlotPath(1) + ".broken");
    }
  }
}

// A refused file leaves the key's cached mark as it was (the peek then answers from the
// snapshot, set back), and the parts of an accepted header forget the running context.
TEST_F(SaveManagerTest, ALoadLeavesTheCachedMarkAndForgetsTheRunningContext) {
  Game_Screen& screen = G().GameScreen;
  ASSERT_TRUE(Manager().Save(1, "Save/SaveData"));
  Manager().Clear();
  screen.runningInterpreter = &G().GameSystem.MainInterpreter;
  ASSERT_TRUE(Manager().Load(1, false, false, "Save/SaveData"));
  EXPECT_EQ(screen.runningInterpreter, nullptr);

  std::vector<uint8_t> image = ReadFile(SlotPath(1));
  OpenSaveImage(image);
  image.back() = 0x18;
  SealSaveImage(image, 3);
  WriteFile(SlotPath(1), image);
  ASSERT_TRUE(Manager().cached[SlotPath(1)]);
  EXPECT_FALSE(Manager().Load(1, true, false, "Save/SaveData"));
  EXPECT_TRUE(Manager().cached[SlotPath(1)]);
  EXPECT_TRUE(Manager().Load(1, false, false, "Save/SaveData"));
  EXPECT_EQ(Manager().ReadSaveVariable(1, kSaveFlag, "Save/SaveData"), 0);
  fs::remove(SlotPath(1) + ".broken");
  // Absent now: the mark stays too.
  EXPECT_FALSE(Manager().Load(1, true, false, "Save/SaveData"));
  EXPECT_TRUE(Manager().cached[SlotPath(1)]);
  EXPECT_TRUE(Manager().missing[SlotPath(1)]);
}

// A file that only claims to be huge (sparse, no disk) is damaged by its size alone: nothing
// is allocated for it, and it is renamed and reported as a damaged save is.
TEST_F(SaveManagerTest, AFileLargerThanAnySaveIsDamagedWithoutBeingRead) {
  SetLiveValues(6, "saved");
  ASSERT_TRUE(Manager().Save(1, "Save/SaveData"));
  fs::resize_file(SlotPath(1), int64_t{40} << 30);
  SetLiveValues(2, "live");
  Manager().Clear();
  EXPECT_FALSE(Manager().Load(1, true, false, "Save/SaveData"));
  ExpectLiveValues(2, "live");
  EXPECT_FALSE(Manager().cached[SlotPath(1)]);
  EXPECT_FALSE(fs::exists(SlotPath(1)));
  EXPECT_EQ(fs::file_size(SlotPath(1) + ".broken"), uint64_t{40} << 30);
}

TEST_F(SaveManagerTest, UpTo199BytesBehindTheEndByteLoad) {
  ASSERT_TRUE(Manager().Save(1, "Save/SaveData"));
  std::vector<uint8_t> image = ReadFile(SlotPath(1));
  OpenSaveImage(image);
  // Bytes behind the end byte are not summed by the reader: zeros keep the check byte.
  image.insert(image.end(), 199, 0);
  SealSaveImage(image, 99);
  WriteFile(SlotPath(1), image);
  Manager().Clear();
  EXPECT_TRUE(Manager().Load(1, false, false, "Save/SaveData"));
}

TEST_F(SaveManagerTest, EveryCutOfASaveIsRefused) {
  ASSERT_TRUE(Manager().Save(1, "Save/SaveData"));
  const std::vector<uint8_t> good = ReadFile(SlotPath(1));
  for (size_t n = 0; n < good.size(); ++n) {
    WriteFile(SlotPath(1), std::vector<uint8_t>(good.begin(), good.begin() + n));
    Manager().Clear();
    ASSERT_FALSE(Manager().Load(1, false, false, "Save/SaveData")) << n;
    std::error_code ec;
    fs::remove(SlotPath(1) + ".broken", ec);
  }
}

// A save the loader would refuse for its size (huge string variables) is never written: the
// writer holds to the loader's limit, keeps the old file whole and says why, naming the file.
TEST_F(SaveManagerTest, ASaveTooLargeToLoadIsRefusedAndTheOldOneKept) {
  SetLiveValues(4, "kept");
  ASSERT_TRUE(Manager().Save(1, "Save/SaveData"));
  const std::vector<uint8_t> before = ReadFile(SlotPath(1));
  std::vector<std::vector<std::string>> reports;
  SetDataReportSink([&](const Game_DataReport& r) { reports.push_back(r.lines); });
  G().GameVariables.stringVariables[1] = std::string(kSaveMaxFileBytes, 'x');
  EXPECT_FALSE(Manager().Save(1, "Save/SaveData"));
  G().GameVariables.stringVariables[1] = std::string();
  SetDataReportSink({});
  ASSERT_EQ(reports.size(), 1u);
  ASSERT_GE(reports[0].size(), 2u);
  EXPECT_EQ(
      reports[0][0],
      LookupMessageUtf8("セーブ処理エラー：セーブデータが大きすぎるため保存できませんでした"));
  EXPECT_EQ(reports[0][1], SlotPath(1));
  EXPECT_EQ(ReadFile(SlotPath(1)), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(SlotPath(1)).parent_path()),
                          fs::directory_iterator()),
            1);
  // The old save is the one a load finds.
  ASSERT_TRUE(Manager().Load(1, true, false, "Save/SaveData"));
  ExpectLiveValues(4, "kept");
}

}  // namespace

}  // namespace save_manager_test
