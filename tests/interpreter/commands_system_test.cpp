// The system operation (10001): image-tile settings, file copies, folders, the screen as
// JPEG and the restart, run in a game made by our writers.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "data/text_convert.h"
#include "harness/file_text.h"
#include "platform/file_write.h"
#include "platform/gfx_image_io.h"
#include "platform/gfx_shapes.h"
#include "platform/gfx_surface.h"
#include "platform/midi_worker.h"
#include "shell/game_main.h"
#include "world_fixture.h"

namespace {

namespace fs = std::filesystem;

// Builds command 10001 with the operation number as its only number argument and the operand as
// its string.
Game_EventCommand SystemOperation(int32_t operation, std::string operand) {
  return WorldCmd(10001, {operation}, {std::move(operand)});
}

// Operation numbers passed in args[0]. The folder test also passes 15 and 19 directly; there,
// neither makes a folder nor shows an error box.
constexpr int32_t kRestart = 14;
constexpr int32_t kMakeFolder = 16;
constexpr int32_t kSaveJpeg = 17;
constexpr int32_t kCopy = 18;
constexpr int32_t kMapSettings = 20;

class SystemOperationTest : public WorldTest {
 protected:
  // Resolves a name against the fixture's game folder, where the operations' relative paths also
  // point.
  fs::path At(const std::string& name) const { return fs::path(folder()) / name; }
  void WriteBytes(const std::string& name, const std::string& bytes) const {
    std::ofstream(At(name), std::ios::binary) << bytes;
  }
  std::string ReadBytes(const std::string& name) const {
    std::ifstream in(At(name), std::ios::binary);
    // Reads the whole file as bytes; a missing file gives an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(SystemOperationTest, MapSettingsFillTheImageTileEntries) {
  Start();
  const Game_System& system = G().GameSystem;
  // A single setting already marks the tiles changed within the same frame.
  Begin({SystemOperation(kMapSettings, "Grass=>3")});
  Pass();
  EXPECT_TRUE(G().GameScreen.tilesChanged);
  // The number before the first comma places the entry one slot higher: Water=>1 lands at 2,
  // Far=>0 at 1, and Grass=>3 at 4, which makes five entries. 200000, a number past 32 bits and -3
  // add no entry and show no box.
  Run({SystemOperation(kMapSettings, "Water=>1,2,3/4,5"),
       SystemOperation(kMapSettings, "Far=>0,9,9/9,9"),
       SystemOperation(kMapSettings, "Huge=>200000,1"),
       SystemOperation(kMapSettings, "Huger=>99999999999999,1"),
       SystemOperation(kMapSettings, "Below=>-3,1")});
  ASSERT_EQ(system.imageTileNames.size(), 5u);
  for (const auto* list : {&system.imageTileOffsetX, &system.imageTileOffsetY,
                           &system.imageTileFrameCounts, &system.imageTileFrameDurations}) {
    ASSERT_EQ(list->size(), 5u);
  }
  struct Entry {
    size_t k;
    const char* name;
    int32_t b, c, d, e;
  } const entries[] = {{4, "Grass", 0, 0, 1, 1}, {2, "Water", 2, 3, 4, 5}};
  for (const Entry& entry : entries) {
    SCOPED_TRACE(entry.name);
    EXPECT_EQ(system.imageTileNames[entry.k], entry.name);
    EXPECT_EQ(system.imageTileOffsetX[entry.k], entry.b);
    EXPECT_EQ(system.imageTileOffsetY[entry.k], entry.c);
    EXPECT_EQ(system.imageTileFrameCounts[entry.k], entry.d);
    EXPECT_EQ(system.imageTileFrameDurations[entry.k], entry.e);
  }
  EXPECT_TRUE(boxes.empty());

  // Without "=>", one error box appears and the lists keep their five entries.
  Run({SystemOperation(kMapSettings, "No separator")});
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].line1, "[MapSetting Error] Not found \"=>\"");
  EXPECT_EQ(system.imageTileNames.size(), 5u);

  // RESET empties all five lists.
  Run({SystemOperation(kMapSettings, "RESET")});
  EXPECT_TRUE(system.imageTileNames.empty());
  EXPECT_TRUE(system.imageTileFrameDurations.empty());
}

TEST_F(SystemOperationTest, CopyReplacesTheDestinationOnlyWithAWholeSource) {
  Start();
  std::mt19937 random(7);
  // 300000 seeded random bytes, so a copy that drops or reorders a block would differ.
  std::string source(300000, '\0');  // several copy blocks
  for (char& c : source) c = static_cast<char>(random());
  WriteBytes("source.bin", source);
  WriteBytes("target.bin", "old");
  Run({SystemOperation(kCopy, "source.bin>>target.bin")});
  EXPECT_EQ(ReadBytes("target.bin"), source);
  // cmp -s gives a second, byte-for-byte check outside the game's own file code.
  EXPECT_EQ(
      std::system(("cmp -s '" + At("source.bin").string() + "' '" + At("target.bin").string() + "'")
                      .c_str()),
      0);

  WriteBytes("target.bin", "kept");
  // A missing source and a copy onto itself both leave the target's "kept" untouched and show no
  // box.
  Run({SystemOperation(kCopy, "missing.bin>>target.bin"),
       SystemOperation(kCopy, "target.bin>>target.bin")});
  EXPECT_EQ(ReadBytes("target.bin"), "kept");
  EXPECT_TRUE(boxes.empty());
  for (const fs::directory_entry& entry : fs::directory_iterator(folder())) {
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos)
        << entry.path();  // no temporary file left behind
  }

  Run({SystemOperation(kCopy, "source.bin to target.bin")});
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].line1, "[Copy Error] Not found \">>\"");
}

TEST_F(SystemOperationTest, PathsOutsideTheGameFolderAreRefused) {
  Start();
  WriteBytes("inside.bin", "x");
  // Each case pairs an operand with the single path the box must name. For a copy, that is only
  // the side that leaves the folder.
  const struct {
    int32_t operation;
    const char* operand;
    const char* refused;
  } cases[] = {
      {kMakeFolder, "../escaped", "../escaped"},
      {kSaveJpeg, "/tmp/escaped.jpg", "/tmp/escaped.jpg"},
      {kCopy, "inside.bin>>../escaped.bin", "../escaped.bin"},
      {kCopy, "/etc/hostname>>stolen.bin", "/etc/hostname"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.operand);
    // Cleared per case, so the size check counts only this case's box.
    boxes.clear();
    Run({SystemOperation(c.operation, c.operand)});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].line1.find("ゲームフォルダ外部"), std::string::npos);
    EXPECT_EQ(boxes[0].line2, c.refused);
  }
  // Besides the boxes, nothing may have been made outside the folder or read into it.
  EXPECT_FALSE(fs::exists(fs::path(folder()).parent_path() / "escaped"));
  EXPECT_FALSE(fs::exists("/tmp/escaped.jpg"));
  EXPECT_FALSE(fs::exists(At("stolen.bin")));
}

TEST_F(SystemOperationTest, FoldersAreMadeOneLevelAtATime) {
  Start();
  // A backslash works as a separator, but "Missing/Inner" makes nothing because its parent does
  // not exist.
  Run({SystemOperation(kMakeFolder, "Made"), SystemOperation(kMakeFolder, "Made\\Inner"),
       SystemOperation(kMakeFolder, "Missing/Inner"), SystemOperation(15, "Nothing"),
       SystemOperation(19, "Nothing")});
  EXPECT_TRUE(fs::is_directory(At("Made/Inner")));
  EXPECT_FALSE(fs::exists(At("Missing")));
  EXPECT_FALSE(fs::exists(At("Nothing")));
  EXPECT_TRUE(boxes.empty());
}

TEST_F(SystemOperationTest, AuthorNotesReachTheDebugLogInTheGamesCodePageWhileItsWindowIsOpen) {
  Start();
  G().TestPlayMode = 1;
  // Nothing to copy: the note names the operand, Japanese included.
  const std::string note = "SystemOperation: file not copied: 無い.bin>>写し.bin\r\n";
  Run({SystemOperation(kCopy, "無い.bin>>写し.bin")});
  // The debug window is still closed, so the note is not logged.
  EXPECT_EQ(G().DebugLogText.find("not copied"), std::string::npos);
  G().DebugWindowOpen = 1;
  Run({SystemOperation(kCopy, "無い.bin>>写し.bin")});
  EXPECT_NE(std::string(GameCodePageName()), "");  // a code page that is not UTF-8
  EXPECT_NE(G().DebugLogText.find(Utf8ToCodePage(note, GameCodePageName())), std::string::npos)
      << G().DebugLogText;
  // The note's UTF-8 bytes must be absent, so only the converted form was logged.
  EXPECT_EQ(G().DebugLogText.find(note), std::string::npos);
}

TEST_F(SystemOperationTest, ScreenIsSavedAsJpegOfTheLastDrawnFrame) {
  Start();
  Run({SystemOperation(kSaveJpeg, "shot.jpg")});
  ASSERT_TRUE(fs::exists(At("shot.jpg")));
  const Game_Globals& g = G();
  // When the identify tool is present, it checks chroma sampled 2x1, quality 95 and the full
  // screen size.
  if (std::system("command -v identify >/dev/null 2>&1") == 0) {
    const std::string command =
        "identify -format '%[jpeg:sampling-factor] %Q %wx%h' '" + At("shot.jpg").string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[128] = {};
    const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    pclose(pipe);
    ASSERT_TRUE(read);
    EXPECT_EQ(std::string(line), "2x1,1x1,1x1 95 " + std::to_string(g.ScreenWidth) + "x" +
                                     std::to_string(g.ScreenHeight));
  }
  std::vector<uint32_t> frame;
  int width = 0;
  int height = 0;
  ASSERT_TRUE(Headless_LastFrame(frame, width, height));
  const int32_t shot = Gfx_Load(At("shot.jpg").string(), 0);
  ASSERT_GT(shot, 0);
  int64_t difference = 0;
  int64_t samples = 0;
  // Compares R, G and B on a 16-pixel grid starting at (8, 8). A mean difference under 6 allows
  // for JPEG loss.
  for (int y = 8; y < height; y += 16) {
    for (int x = 8; x < width; x += 16) {
      const uint32_t a = frame[static_cast<size_t>(y) * static_cast<size_t>(width) + x];
      const uint32_t b = Gfx_GetPixel(shot, x, y);
      for (int shift : {0, 8, 16}) {
        difference +=
            std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
        ++samples;
      }
    }
  }
  Gfx_DeleteGraph(shot);
  EXPECT_LT(difference / samples, 6);

  // A write that fails part way, as on a full disk, leaves the picture saved before (the
  // screen has changed since, so a written file would differ).
  const std::string before = ReadBytes("shot.jpg");
  // The red box makes any newly written file differ from before. Writes are set to fail after a
  // count of 100, and -1 turns the failure off again.
  Gfx_DrawBox(0, 0, g.ScreenWidth, g.ScreenHeight, Gfx_MakeColor(255, 0, 0), 1);
  File_FailWritesAfterForTests(100);
  Run({SystemOperation(kSaveJpeg, "shot.jpg")});
  File_FailWritesAfterForTests(-1);
  EXPECT_EQ(ReadBytes("shot.jpg"), before);
}

TEST_F(SystemOperationTest, RestartEndsTheRunWithTheRestartRequest) {
  Start();
  // The fork comes once the MIDI worker has read the sound font: the sanitizers' allocator,
  // unlike the C library's, may be left locked in the child by a thread of the parent that
  // allocated at the fork.
  MidiWorker_WaitIdle();
  // EXPECT_EXIT runs the restart in a forked child; the child must exit with code 0 and print a
  // message matching "headless: restart requested:".
  EXPECT_EXIT(Run({SystemOperation(kRestart, "")}), ::testing::ExitedWithCode(0),
              "headless: restart requested:");
}

}  // namespace
