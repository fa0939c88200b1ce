// Start-up discovery: the header probe over 64-byte headers written here, the key-file
// search order, and the archive preload within its budget.
#include <gtest/gtest.h>

#include "archive_fixture.h"
#include "data/archive_keys.h"
#include "data/archive_probe.h"
#include "game_globals.h"

namespace archive_probe_test {

namespace {

using archive_test::ScopedArchiveReader;
using archive_test::TempFolder;

std::vector<uint8_t> Header(uint16_t magic, uint16_t version, uint32_t flags, size_t size = 64) {
  std::vector<uint8_t> h(size, 0);
  auto put = [&](size_t at, uint32_t v, int n) {
    for (int i = 0; i < n && at + i < h.size(); ++i) h[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  put(0, magic, 2);
  put(2, version, 2);
  put(44, flags, 4);
  return h;
}

TEST(ArchiveProbe, ClassifiesHeaders) {
  TempFolder game;
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int result;
  } cases[] = {
      {"variant 0", Header(0x5844, 8, 0), 10},
      {"variant 0, low flags set", Header(0x5844, 8, 0x3), 10},
      {"variant 300", Header(0x5844, 8, 300u << 16), 11},
      {"variant 314", Header(0x5844, 8, 314u << 16 | 1), 12},
      {"other variant", Header(0x5844, 8, 5u << 16), -3},
      {"version 7", Header(0x5844, 7, 0), 9},
      {"version 9", Header(0x5844, 9, 0), 9},
      {"no DX", Header(0x4B50, 8, 0), -2},
      {"shorter than a header", Header(0x5844, 8, 0, 63), -2},
      {"empty", {}, -2},
  };
  for (const Case& c : cases) {
    game.Write("Data.orle", c.bytes);
    EXPECT_EQ(ProbeDataArchive(game.Path("Data.orle")), c.result) << c.what;
  }
}

TEST(ArchiveProbe, MissingFileTellsAPlainFolderFromNoData) {
  TempFolder game;
  EXPECT_EQ(ProbeDataArchive(game.Path("Data.orle")), -1);
  std::filesystem::create_directories(game.Path("Data"));
  EXPECT_EQ(ProbeDataArchive(game.Path("Data.orle")), 0);
  game.Write("Data.orle", Header(0x5844, 8, 300u << 16));
  EXPECT_EQ(ProbeDataArchive(game.Path("Data.orle")), 11);  // the archive beside the folder
  // Only the last dot cuts the path.
  std::filesystem::create_directories(game.Path("my.game/Data"));
  EXPECT_EQ(ProbeDataArchive(game.Path("my.game/Data.orle")), 0);
  EXPECT_EQ(ProbeDataArchive(game.Path("my.game/Other.orle")), -1);
  // An archive from our writer probes as variant 10.
  game.Write("Ours.orle", BuildArchive({{"a.txt", {'a'}}}, {}));
  EXPECT_EQ(ProbeDataArchive(game.Path("Ours.orle")), 10);
}

TEST(ArchiveProbe, KeyFileSearchOrderAndModes) {
  TempFolder game;
  ScopedGlobals globals;
  globals->ProgramFolder = game.Path() + "/";
  globals->DataFolder = "Data/";
  globals->DataPath = globals->ProgramFolder + "Data/";
  std::string ext = ".orle";
  EXPECT_EQ(FindDataArchives("x", -1, ext), "");
  EXPECT_EQ(ext, ".orle");

  // Base names come before extensions: Game.data before List.orle.
  game.Write("List.orle", FormatArchiveKeyFile(".bin", "FromList"));
  game.Write("Game.data", FormatArchiveKeyFile(".pak", "FromGame"));
  EXPECT_EQ(FindDataArchives("x", -1, ext), "FromGame");
  EXPECT_EQ(ext, ".pak");
  EXPECT_EQ(FindDataArchives("x", 7, ext), "");

  // Mode 0 looks in the data folder; with none there but Data.pak beside it, mode -1 runs.
  ext = ".pak";
  EXPECT_EQ(FindDataArchives("x", 0, ext), "");
  game.Write("Data.pak", {1});
  EXPECT_EQ(FindDataArchives("x", 0, ext), "FromGame");
  game.Write("Data/BasicData2.res", FormatArchiveKeyFile(".res", "FromData"));
  EXPECT_EQ(FindDataArchives("x", 0, ext), "FromData");
  EXPECT_EQ(ext, ".res");

  // A key file we do not understand gives no material and keeps the extension.
  game.Write("Data/BasicData2.res", {'?', '\n'});
  EXPECT_EQ(FindDataArchives("x", 0, ext), "");
  EXPECT_EQ(ext, ".res");

  EXPECT_EQ(BuildVariantKeyString(12, "FromGame"), "FromGame");
  EXPECT_EQ(BuildVariantKeyString(0, "FromGame"), "");
}

TEST(ArchivePreload, KeepsWithinTheBudget) {
  EXPECT_EQ(ArchivePreloadBudget(1000), 600u);
  EXPECT_EQ(ArchivePreloadBudget(100000000000ull), 3145728000ull);

  TempFolder game;
  ScopedGlobals globals;
  globals->ProgramFolder = game.Path() + "/";
  globals->DataFolder = "Data/";
  globals->DataPath = globals->ProgramFolder + "Data/";
  ScopedArchiveReader reader;
  const auto files = archive_test::SampleGameFiles(false, false);

  // Archives inside the data folder, taken in listing order while the budget lasts.
  ASSERT_TRUE(WriteArchiveFile(game.Path("Data/A.orle"), files, {}));
  ASSERT_TRUE(WriteArchiveFile(game.Path("Data/B.orle"), files, {}));
  ASSERT_TRUE(WriteArchiveFile(game.Path("Data/C.orle"), {{"x.txt", {'x'}}}, {}));
  game.Write("Data/D.orle", {});  // empty: never preloaded
  const uint64_t big = std::filesystem::file_size(game.Path("Data/A.orle"));
  int walked = 0;
  const uint64_t small = std::filesystem::file_size(game.Path("Data/C.orle"));
  std::vector<std::string> loaded = PreloadDataArchives(big + small + 1, [&] { ++walked; });
  EXPECT_EQ(loaded, (std::vector<std::string>{game.Path("Data/A.orle"), game.Path("Data/C.orle")}));
  EXPECT_EQ(walked, 2);
  EXPECT_TRUE(InspectArchiveTable(game.Path("Data/A.orle")).memory);
  for (const std::string& path : loaded) EXPECT_EQ(ReleaseArchive(path), 0);
  EXPECT_EQ(InspectArchiveTable().open, 0);

  // The single archive beside the data folder wins over the folder walk.
  ASSERT_TRUE(WriteArchiveFile(game.Path("Data.orle"), files, {}));
  EXPECT_EQ(PreloadDataArchives(big - 1), std::vector<std::string>{});  // over the budget
  EXPECT_EQ(PreloadDataArchives(big + 1), std::vector<std::string>{game.Path("Data.orle")});
  EXPECT_EQ(InspectArchiveTable(game.Path("Data.orle")).references, 1);
  ReleaseArchive(game.Path("Data.orle"));

  // A nested data folder ("-f Games/Two") preloads the archive the probe found beside it,
  // "Games/Two.orle", and the game's own archive extension is honoured.
  globals->DataFolder = "Games/Two/";
  globals->DataPath = globals->ProgramFolder + "Games/Two/";
  globals->ArchiveExtension = ".pak";
  ASSERT_TRUE(WriteArchiveFile(game.Path("Games/Two.pak"), files, {}));
  EXPECT_EQ(PreloadDataArchives(big + 1), std::vector<std::string>{game.Path("Games/Two.pak")});
  ReleaseArchive(game.Path("Games/Two.pak"));
}

}  // namespace

}  // namespace archive_probe_test
