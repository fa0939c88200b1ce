// Archives under the file layer: a game folder packed by our writer reads through File_
// exactly like the same files loose, archives beside folders win, missing entries fall
// back, seeks clamp, searches list archive folders, and preloads share the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "archive_fixture.h"
#include "data/archive_find.h"
#include "platform/file.h"

namespace archive_reader_test {

namespace fs = std::filesystem;

namespace {

using archive_test::SampleGameFiles;
using archive_test::ScopedArchiveReader;
using archive_test::TempFolder;

// Reads a whole file through the file layer, capped at 1 << 20 = 1,048,576 bytes. A failed read
// returns the single byte 0xEE, so a failure never equals an empty file, and tests expect {0xEE}
// where a path must not resolve.
std::vector<uint8_t> Read(const std::string& path) {
  std::vector<uint8_t> out;
  if (!File_ReadAll(path, out, 1 << 20)) return {0xEE};
  return out;
}

std::vector<uint8_t> Bytes(std::string_view s) {
  return {s.begin(), s.end()};
}

// Collects every name a search yields, with folders marked by a trailing "/". A first handle of -1
// means nothing matched and gives an empty list; otherwise names are taken until File_FindNext
// returns nonzero, and the handle is closed.
std::vector<std::string> FindAll(const std::string& pattern) {
  std::vector<std::string> names;
  File_FindInfo info;
  int32_t h = File_FindFirst(pattern, info);
  if (h == -1) return names;
  do names.push_back(info.name + (info.isDirectory ? "/" : ""));
  while (File_FindNext(h, info) == 0);
  EXPECT_EQ(File_FindClose(h), 0);
  return names;
}

// Each case packs the same sample files with a different coding mix: plain, LZ, Huffman with a
// size of 255 or 1, or both codings with no key. The loose copies sit under Loose/, so a path
// under Data/ can only resolve through Data.orle.
TEST(ArchiveReader, PackedGameReadsLikeTheLooseFiles) {
  struct Case {
    const char* name;
    bool lz, huffman, noKey;
    uint8_t kib;
  } cases[] = {{"plain", false, false, false, 255},
               {"LZ", true, false, false, 255},
               {"Huffman whole", false, true, false, 255},
               {"Huffman partial", false, true, false, 1},
               {"both, unkeyed", true, true, true, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder game;
    auto files = SampleGameFiles(c.lz, c.huffman);
    for (const auto& f : files) game.Write("Loose/" + f.path, f.data);
    Game_ArchiveWriterOptions options;
    options.noKey = c.noKey;
    options.huffmanKiB = c.kib;
    ASSERT_TRUE(WriteArchiveFile(game.Path("Data.orle"),
                                 CollectArchiveFolder(game.Path("Loose"), c.lz, c.huffman),
                                 options));
    ScopedArchiveReader reader;
    for (const auto& f : files) {
      std::string path = game.Path("Data/" + f.path);
      EXPECT_EQ(Read(path), Read(game.Path("Loose/" + f.path))) << f.path;
      // The size must be the original length of the file, whatever coding the entry uses.
      EXPECT_EQ(File_GetSize(path), static_cast<int64_t>(f.data.size())) << f.path;
      int32_t h = File_OpenRead(path);
      // A handle of 0 marks a failed open.
      ASSERT_NE(h, 0) << f.path;
      EXPECT_EQ(File_IsArchived(h), 1);
      EXPECT_EQ(File_Close(h), 0);
    }
  }
}

TEST(ArchiveReader, ArchiveBesideItsFolderWinsAndMissingEntriesFallBack) {
  TempFolder game;
  game.Write("Data/BasicData/Game.dat", Bytes("loose"));
  game.Write("Data/BasicData/OnlyLoose.dat", Bytes("only loose"));
  ASSERT_TRUE(WriteArchiveFile(game.Path("Data.orle"),
                               {{"BasicData/Game.dat", Bytes("packed"), true, true}}, {}));
  ScopedArchiveReader reader;
  const std::string path = game.Path("Data/BasicData/Game.dat");
  // Both a loose and a packed Game.dat exist, and by default the packed copy is served.
  EXPECT_EQ(Read(path), Bytes("packed"));
  // Any case, either separator.
  EXPECT_EQ(Read(game.Path("data\\basicdata\\GAME.DAT")), Bytes("packed"));
  // A name absent from the archive falls back to the loose file.
  EXPECT_EQ(Read(game.Path("Data/BasicData/OnlyLoose.dat")), Bytes("only loose"));
  // With every read's handle closed the count is 0, yet the archive stays in the table; a closed
  // archive reports -1.
  EXPECT_EQ(InspectArchiveTable(game.Path("Data.orle")).references, 0);  // still open
  EXPECT_EQ(File_OpenRead(game.Path("Data/BasicData/Nothing.dat")), 0);

  // With plain-first set, the loose file wins; it is set back to 0 so the rest of the test sees
  // the default order.
  SetArchivePlainFirst(1);
  EXPECT_EQ(Read(path), Bytes("loose"));
  SetArchivePlainFirst(0);

  // Archives without references are closed first, so the reads after each rename look for the
  // archive file again.
  CloseUnusedArchives(false);
  fs::rename(game.Path("Data.orle"), game.Path("Data.old"));
  EXPECT_EQ(Read(path), Bytes("loose"));
  fs::rename(game.Path("Data.old"), game.Path("data.ORLE"));  // found in any case
  EXPECT_EQ(Read(path), Bytes("packed"));
}

TEST(ArchiveReader, ShortestPrefixWinsAndTheFileNameIsNeverACandidate) {
  TempFolder game;
  // Data.orle holds Sub/A.txt and Data/Sub.orle holds A.txt; for Data/Sub/A.txt the shorter prefix
  // Data wins, so "outer" is read.
  ASSERT_TRUE(WriteArchiveFile(game.Path("Data.orle"), {{"Sub/A.txt", Bytes("outer")}}, {}));
  ASSERT_TRUE(WriteArchiveFile(game.Path("Data/Sub.orle"), {{"A.txt", Bytes("inner")}}, {}));
  ASSERT_TRUE(WriteArchiveFile(game.Path("Other.orle"), {{"A.txt", Bytes("other")}}, {}));
  // Data/B.txt.orle must not serve Data/B.txt: the file name itself is not tried as an archive,
  // and Data.orle has no B.txt, so that read fails.
  ASSERT_TRUE(WriteArchiveFile(game.Path("Data/B.txt.orle"), {{"x", Bytes("no")}}, {}));
  ScopedArchiveReader reader;
  // Alternating between archives exercises the last-archive memory both ways.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Read(game.Path("Data/Sub/A.txt")), Bytes("outer"));
    EXPECT_EQ(Read(game.Path("Other/A.txt")), Bytes("other"));
  }
  EXPECT_EQ(Read(game.Path("Data/B.txt")), std::vector<uint8_t>{0xEE});
  // A path ending in a separator names no file and fails.
  EXPECT_EQ(Read(game.Path("Data/Sub/")), std::vector<uint8_t>{0xEE});
}

TEST(ArchiveReader, DamagedArchiveIsPassedOver) {
  TempFolder game;
  game.Write("Data/A.txt", Bytes("loose"));
  std::vector<uint8_t> image = BuildArchive({{"A.txt", Bytes("packed")}}, {});
  // Dropping the last 5 bytes damages the archive: it is skipped, the loose copy is read and no
  // archive stays open.
  image.resize(image.size() - 5);
  game.Write("Data.orle", image);
  ScopedArchiveReader reader;
  EXPECT_EQ(Read(game.Path("Data/A.txt")), Bytes("loose"));
  EXPECT_EQ(InspectArchiveTable().open, 0);
}

// Japanese names stored in code page 932: asked for and listed in UTF-8. The second
// bytes of 表 and ソ are "\\" and must not split the path.
TEST(ArchiveReader, ShiftJisNamesReadAndListInUtf8) {
  TempFolder game;
  Game_ArchiveWriterOptions options;
  options.codePage = 932;
  ASSERT_TRUE(WriteArchiveFile(game.Path("Data.orle"),
                               {{"表/ソ.txt", Bytes("sjis")}, {"表/b.txt", Bytes("b")}}, options));
  options.noKey = true;
  options.compressTable = false;
  // A second image, unkeyed and with an uncompressed table, exposes the stored names so the raw
  // code-page bytes of 表 can be found in it.
  std::vector<uint8_t> image = BuildArchive({{"表/ソ.txt", Bytes("sjis")}}, options);
  const std::vector<uint8_t> stored{0x95, 0x5C};  // 表 in code page 932
  EXPECT_NE(std::search(image.begin(), image.end(), stored.begin(), stored.end()), image.end());
  ScopedArchiveReader reader;
  EXPECT_EQ(Read(game.Path("Data/表/ソ.txt")), Bytes("sjis"));
  // Backslashes and an upper-case extension in a UTF-8 query still find the entry.
  EXPECT_EQ(Read(game.Path("Data\\表\\ソ.TXT")), Bytes("sjis"));
  EXPECT_EQ(FindAll(game.Path("Data/表/*.txt")), (std::vector<std::string>{"ソ.txt", "b.txt"}));
  // "?" matches ソ and b alike as one character each, and the upper-case pattern still matches
  // .txt.
  EXPECT_EQ(FindAll(game.Path("Data/表/?.TXT")), (std::vector<std::string>{"ソ.txt", "b.txt"}));
}

TEST(ArchiveReader, KeyStringDefaultsAndExtensions) {
  TempFolder game;
  Game_ArchiveWriterOptions options;
  options.keyText = "";  // no key string: the default key text
  ASSERT_TRUE(WriteArchiveFile(game.Path("Data.DXA"), {{"A.txt", Bytes("default")}}, options));
  {
    // With an empty first argument and no key, the reader finds Data.DXA written with the default
    // key text.
    ScopedArchiveReader reader("", std::nullopt);
    EXPECT_EQ(Read(game.Path("Data/A.txt")), Bytes("default"));
  }
  {
    ScopedArchiveReader reader("", std::string("SomethingElse"));
    EXPECT_EQ(Read(game.Path("Data/A.txt")), std::vector<uint8_t>{0xEE});  // wrong key
  }
  {
    ScopedArchiveReader reader("orle", std::nullopt);
    EXPECT_EQ(Read(game.Path("Data/A.txt")), std::vector<uint8_t>{0xEE});  // other extension
  }
}

TEST(ArchiveReader, SeekClampsAndTheAtEndFlag) {
  TempFolder game;
  for (bool coded : {false, true}) {
    SCOPED_TRACE(coded);
    ASSERT_TRUE(WriteArchiveFile(game.Path("Data.orle"),
                                 {{"A.bin", Bytes("0123456789"), coded, coded}}, {}));
    ScopedArchiveReader reader;
    int32_t h = File_OpenRead(game.Path("Data/A.bin"));
    ASSERT_NE(h, 0);
    char buf[16] = {};
    // Origin 0 counts from the start, 1 from the current position and 2 from the end. Seeking to
    // 100 in the 10-byte entry clamps to 10 and still returns 0.
    EXPECT_EQ(File_Seek(h, 100, 0), 0);
    EXPECT_EQ(File_Tell(h), 10);
    // From 10, -100 would reach -90, which clamps to 0.
    EXPECT_EQ(File_Seek(h, -100, 1), 0);
    EXPECT_EQ(File_Tell(h), 0);
    // -3 from the end lands on 7, so a 16-byte read returns only the 3 bytes "789".
    EXPECT_EQ(File_Seek(h, -3, 2), 0);
    EXPECT_EQ(File_Read(buf, 16, h), 3);
    EXPECT_EQ(std::string(buf, 3), "789");
    // Reading exactly up to the end leaves the flag clear; only the next read, which returns 0
    // bytes, sets it to -1.
    EXPECT_EQ(File_Eof(h), 0);
    EXPECT_EQ(File_Read(buf, 16, h), 0);
    EXPECT_EQ(File_Eof(h), -1);
    // A seek clears the end flag.
    EXPECT_EQ(File_Seek(h, 4, 0), 0);
    EXPECT_EQ(File_Eof(h), 0);
    EXPECT_EQ(File_Read(buf, 2, h), 2);
    EXPECT_EQ(std::string(buf, 2), "45");
    EXPECT_EQ(File_Close(h), 0);
    // Unused archives are closed so the next pass opens its rewritten Data.orle afresh.
    CloseUnusedArchives(true);
  }
}

TEST(ArchiveReader, SearchesListArchiveFolders) {
  TempFolder game;
  ASSERT_TRUE(WriteArchiveFile(game.Path("Data.orle"),
                               {{"A.PNG", Bytes("a")},
                                {"A.B.PNG", Bytes("ab")},
                                {"b.png", Bytes("b")},
                                {"Picture/c.png", Bytes("c")}},
                               {}));
  ScopedArchiveReader reader;
  // The archive's top folder lists entries in stored order, the subfolder as "Picture/", then "./"
  // with no "../"; the subfolder listing below adds "../".
  EXPECT_EQ(FindAll(game.Path("Data/*")),
            (std::vector<std::string>{"A.PNG", "A.B.PNG", "b.png", "Picture/", "./"}));
  // A.B.PNG is left out because "*" stops at the first "." (see the wildcard cases), and matching
  // ignores letter case.
  EXPECT_EQ(FindAll(game.Path("Data/*.png")), (std::vector<std::string>{"A.PNG", "b.png"}));
  EXPECT_EQ(FindAll(game.Path("data/picture/*")), (std::vector<std::string>{"c.png", "./", "../"}));
  // An absent folder and a pattern matching nothing both give empty lists.
  EXPECT_EQ(FindAll(game.Path("Data/Nowhere/*")), std::vector<std::string>{});
  EXPECT_EQ(FindAll(game.Path("Data/*.txt")), std::vector<std::string>{});
  File_FindInfo info;
  // A search for one exact name reports its size, 2 bytes for "ab", and that it is a file.
  int32_t h = File_FindFirst(game.Path("Data/A.B.PNG"), info);
  ASSERT_NE(h, -1);
  EXPECT_EQ(info.size, 2);
  EXPECT_FALSE(info.isDirectory);
  EXPECT_EQ(File_FindClose(h), 0);
  // Every search released its reference.
  EXPECT_EQ(InspectArchiveTable(game.Path("Data.orle")).references, 0);
}

// The cases show that "*" skips name characters up to the first one equal to the pattern's next
// character and never tries a later one, so "A.B.PNG" fails "*.PNG", and "*?C" needs a literal "?"
// in the name.
TEST(ArchiveReader, WildcardsMatchWithoutBacktracking) {
  struct Case {
    const char* name;
    const char* pattern;
    bool match;
  } cases[] = {
      {"A.PNG", "*.PNG", true}, {"A.B.PNG", "*.PNG", false}, {"A.PNG", "*", true},
      {"", "*", true},          {"ABC", "A?C", true},        {"AC", "A?C", false},
      {"ABC", "A*", true},      {"ABC", "ABC**", true},      {"ABC", "AB", false},
      {"A?C", "*?C", true},     {"ABC", "*?C", false},       {"MAP001.MPS", "MAP*.MPS", true},
  };
  for (const Case& c : cases) {
    // 65001 selects UTF-8 and 932 the Japanese code page; the code page decides how many bytes one
    // "?" consumes.
    EXPECT_EQ(MatchArchiveWildcard(65001, c.name, c.pattern), c.match)
        << c.name << " ~ " << c.pattern;
  }
  // One character of the code page, not one byte.
  EXPECT_TRUE(MatchArchiveWildcard(932, "\x83\x41.TXT", "?.TXT"));
  EXPECT_TRUE(MatchArchiveWildcard(65001, "村.TXT", "?.TXT"));
}

TEST(ArchiveReader, PreloadSharesTheTableAndReleaseCloses) {
  TempFolder game;
  auto files = SampleGameFiles(true, true);
  // Every second file is stored without coding, so both archives mix plain and coded entries.
  for (size_t i = 0; i < files.size(); i += 2) files[i].lz = files[i].huffman = false;
  ASSERT_TRUE(WriteArchiveFile(game.Path("Data.orle"), files, {}));
  ASSERT_TRUE(WriteArchiveFile(game.Path("Other.orle"), files, {}));
  ScopedArchiveReader reader;
  const std::string data = game.Path("Data.orle");
  const std::string other = game.Path("Other.orle");

  // Preloading an archive a lookup opened keeps it in file mode and adds a reference.
  int32_t h = File_OpenRead(game.Path("Data/readme.txt"));
  ASSERT_NE(h, 0);
  // The open handle holds the one reference that the lookup made.
  EXPECT_EQ(InspectArchiveTable(data).references, 1);
  EXPECT_EQ(PreloadArchive(data), 0);
  EXPECT_EQ(InspectArchiveTable(data).references, 2);
  EXPECT_FALSE(InspectArchiveTable(data).memory);
  // Closing the handle drops the lookup's reference, leaving only the preload's reference for
  // ReleaseArchive to drop.
  File_Close(h);
  EXPECT_EQ(ReleaseArchive(data), 0);
  EXPECT_EQ(InspectArchiveTable(data).references, -1);  // closed with its last reference

  // A fresh preload reads the archive into memory; files read the same from it.
  EXPECT_EQ(PreloadArchive(other), 0);
  EXPECT_TRUE(InspectArchiveTable(other).memory);
  EXPECT_EQ(InspectArchiveTable(other).references, 1);
  for (const auto& f : files) EXPECT_EQ(Read(game.Path("Other/" + f.path)), f.data) << f.path;
  // Each Read opens and closes its own handle, so the count is back at 1.
  EXPECT_EQ(InspectArchiveTable(other).references, 1);
  EXPECT_EQ(ReleaseArchive(game.Path("OTHER.orle")), 0);  // the key ignores letter case
  EXPECT_EQ(InspectArchiveTable().open, 0);
  EXPECT_EQ(ReleaseArchive(other), 0);  // nothing open: still 0

  // A missing archive file cannot be preloaded and gives -1.
  EXPECT_EQ(PreloadArchive(game.Path("Missing.orle")), -1);
}

}  // namespace

}  // namespace archive_reader_test
