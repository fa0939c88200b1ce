// Archives written by our writer, opened from memory and from files: every coding, keyed
// and unkeyed, nested folders, names in any case, and damaged archives.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "archive/archive_encoders.h"
#include "archive_fixture.h"
#include "data/archive_crc.h"
#include "data/archive_data.h"
#include "data/archive_format.h"

namespace {

using archive_test::SampleGameFiles;

struct Coding {
  const char* name;
  bool lz, huffman, noKey, compressTable;
  uint8_t huffmanKiB;
};

const Coding kCodings[] = {
    {"plain keyed", false, false, false, true, 255},
    {"plain unkeyed, plain table", false, false, true, false, 255},
    {"LZ", true, false, false, true, 255},
    {"Huffman whole", false, true, false, true, 255},
    {"Huffman partial 1 KiB", false, true, false, true, 1},
    {"Huffman partial 0 KiB", false, true, false, false, 0},
    {"LZ and Huffman partial", true, true, false, true, 2},
    {"LZ and Huffman unkeyed", true, true, true, true, 255},
};

std::vector<uint8_t> ReadWhole(DataArchive& archive, const std::string& path) {
  Game_ArchiveEntryRef ref;
  if (!archive.FindFileEntry(path, ref)) return {0xEE, 0xEE};
  std::vector<uint8_t> out;
  if (ref.entry.lzSize != kArchiveNone || ref.entry.huffmanSize != kArchiveNone) {
    if (!archive.DecodeFile(ref, out)) return {0xDD, 0xDD};
    return out;
  }
  out.resize(ref.entry.dataSize);
  if (!archive.ReadPlainBytes(ref, archive.FileKey(ref), nullptr, 0, out)) return {0xCC, 0xCC};
  return out;
}

TEST(ArchiveData, EveryCodingRoundTripsThroughTheWriter) {
  for (const Coding& c : kCodings) {
    SCOPED_TRACE(c.name);
    Game_ArchiveWriterOptions options;
    options.noKey = c.noKey;
    options.compressTable = c.compressTable;
    options.huffmanKiB = c.huffmanKiB;
    auto files = SampleGameFiles(c.lz, c.huffman);
    DataArchive archive;
    ASSERT_TRUE(archive.OpenFromImage(BuildArchive(files, options), "FixtureKey01"));
    for (const auto& f : files) EXPECT_EQ(ReadWhole(archive, f.path), f.data) << f.path;
  }
}

TEST(ArchiveData, PartialHuffmanIsWholeUpToTwiceNKiB) {
  Game_ArchiveWriterOptions options;
  options.huffmanKiB = 1;
  for (size_t size : {2047u, 2048u, 2049u, 5000u}) {
    Game_ArchiveWriterFile f{"F.BIN", archive_test::SampleBytes(size, 9, false), false, true};
    DataArchive archive;
    ASSERT_TRUE(archive.OpenFromImage(BuildArchive({f}, options), "FixtureKey01"));
    Game_ArchiveEntryRef ref;
    ASSERT_TRUE(archive.FindFileEntry("F.BIN", ref));
    bool whole = size <= 2048;
    uint64_t stored = ref.entry.huffmanSize + (whole ? 0 : size - 2048);
    EXPECT_EQ(archive.StoredLength(ref.entry), stored) << size;
    EXPECT_EQ(ReadWhole(archive, "F.BIN"), f.data) << size;
  }
}

TEST(ArchiveData, NamesMatchWithoutRegardToCaseAndFoldersNest) {
  auto files = SampleGameFiles(true, false);
  DataArchive archive;
  ASSERT_TRUE(archive.OpenFromImage(BuildArchive(files, {}), "FixtureKey01"));
  EXPECT_EQ(ReadWhole(archive, "README.TXT"), files[7].data);
  EXPECT_EQ(ReadWhole(archive, "sound\\bgm\\TOWN.ogg"), files[4].data);
  EXPECT_EQ(ReadWhole(archive, "/Sound/./BGM/../BGM/Town.ogg"), files[4].data);
  Game_ArchiveEntryRef ref;
  EXPECT_FALSE(archive.FindFileEntry("Sound/BGM", ref));  // a folder is no file
  EXPECT_FALSE(archive.FindFileEntry("Sound/", ref));
  EXPECT_FALSE(archive.FindFileEntry("Nowhere/Town.ogg", ref));
  EXPECT_FALSE(archive.FindFileEntry("readme.txt/x", ref));  // a file is no folder
  EXPECT_FALSE(archive.FindFileEntry("..", ref));
}

TEST(ArchiveData, SearchNamesAndFileKeysFollowTheFormat) {
  // A 4-byte name has 2 units: four name bytes and four zero bytes.
  Game_ArchiveSearchName four = MakeArchiveSearchName(65001, "abcd");
  EXPECT_EQ(four.units, 2);
  EXPECT_EQ(four.bytes, std::string("ABCD\0\0\0\0", 8));
  EXPECT_EQ(four.parity, 'A' + 'B' + 'C' + 'D');
  // A double-byte character whose second byte is a-z stays as it is.
  EXPECT_EQ(FoldArchiveName(932,
                            "\x83\x61"
                            "a"),
            "\x83\x61"
            "A");
  EXPECT_EQ(FoldArchiveName(65001,
                            "\x83"
                            "a"),
            "\x83"
            "A");
  EXPECT_EQ(FoldArchiveName(1200, std::string("a\0\x61\x30", 4)), std::string("A\0\x61\x30", 4));

  // A file's key text: key text, its name, then its folders from the innermost outwards.
  Game_ArchiveWriterFile f{"sound/bgm/title.ogg", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}};
  Game_ArchiveWriterOptions options;
  options.keyText = "KEYS";
  options.compressTable = false;
  std::vector<uint8_t> image = BuildArchive({f}, options);
  Game_ArchiveHeader header;
  ASSERT_TRUE(ParseArchiveHeader(image, header));
  Game_ArchiveKey key = MakeArchiveKey("KEYSTITLE.OGGBGMSOUND");
  // Data size 10: the first stored byte is XORed with key byte 3.
  EXPECT_EQ(image[header.dataStart], 1 ^ key[3]);
  EXPECT_EQ(image[header.dataStart + 9], 10 ^ key[5]);
}

TEST(ArchiveData, UnicodeCodePagesStoreAndFindNames) {
  for (uint32_t cp : {1200u, 1201u, 32766u, 32767u, 65001u}) {
    Game_ArchiveWriterOptions options;
    options.codePage = cp;
    Game_ArchiveWriterFile f{"フォルダ/Märchen.txt", {'o', 'k'}, true, false};
    DataArchive archive;
    ASSERT_TRUE(archive.OpenFromImage(BuildArchive({f}, options), "FixtureKey01")) << cp;
    EXPECT_EQ(ReadWhole(archive, ArchiveTextFromUtf8(cp, "フォルダ/MÄRCHEN.TXT")),
              (std::vector<uint8_t>{0xEE, 0xEE}))
        << "only a-z fold, cp " << cp;
    EXPECT_EQ(ReadWhole(archive, ArchiveTextFromUtf8(cp, "フォルダ/mäRCHEN.txt")), f.data) << cp;
  }
}

TEST(ArchiveData, WrongMagicVersionOrKeyDoNotOpen) {
  std::vector<uint8_t> image = BuildArchive(SampleGameFiles(true, true), {});
  DataArchive archive;
  std::vector<uint8_t> bad = image;
  bad[0] = 'X';
  EXPECT_FALSE(archive.OpenFromImage(bad, "FixtureKey01"));
  for (uint16_t version : {7, 9}) {
    bad = image;
    bad[2] = static_cast<uint8_t>(version);
    EXPECT_FALSE(archive.OpenFromImage(bad, "FixtureKey01")) << version;
  }
  EXPECT_FALSE(archive.OpenFromImage(image, "WrongKey"));
  EXPECT_FALSE(archive.IsOpen());
  EXPECT_TRUE(archive.OpenFromImage(image, "FixtureKey01"));
  // An unknown code page reads as 932.
  Game_ArchiveWriterOptions options;
  options.codePage = 32765;
  ASSERT_TRUE(
      archive.OpenFromImage(BuildArchive(SampleGameFiles(false, false), options), "FixtureKey01"));
  EXPECT_EQ(archive.CodePage(), 932u);
}

// Every prefix of an archive, and archives with bytes changed, fail cleanly: they do not
// open, or they open and every read either fails or returns some bytes.
TEST(ArchiveData, TruncatedAndCorruptArchivesFailCleanly) {
  for (bool compressTable : {false, true}) {
    Game_ArchiveWriterOptions options;
    options.compressTable = compressTable;
    auto files = SampleGameFiles(true, true);
    files.erase(files.begin() + 1);  // keep the sample small: every trial decodes it all
    for (auto& f : files) f.data.resize(std::min<size_t>(f.data.size(), 1500));
    files[1].lz = false;
    files[2].huffman = false;
    std::vector<uint8_t> image = BuildArchive(files, options);
    for (size_t n = 0; n < image.size(); n += (n < 200 ? 1 : 97)) {
      std::vector<uint8_t> cut(image.begin(), image.begin() + n);
      DataArchive archive;
      EXPECT_FALSE(archive.OpenFromImage(cut, "FixtureKey01")) << n;
    }
    std::mt19937 rng(compressTable ? 5 : 6);
    for (int trial = 0; trial < 400; ++trial) {
      std::vector<uint8_t> bad = image;
      for (int k = 0; k < 3; ++k) bad[rng() % bad.size()] ^= static_cast<uint8_t>(1 + rng() % 255);
      DataArchive archive;
      if (!archive.OpenFromImage(bad, "FixtureKey01")) continue;
      for (const auto& f : files) ReadWhole(archive, f.path);
    }
  }
}

// A root directory that names a parent (itself here) would send every walk towards the
// root round for ever: such an archive does not open.
TEST(ArchiveData, RootWithAParentDoesNotOpen) {
  Game_ArchiveWriterOptions options;
  options.noKey = true;
  options.compressTable = false;
  std::vector<uint8_t> image = BuildArchive(SampleGameFiles(true, true), options);
  Game_ArchiveHeader header;
  ASSERT_TRUE(ParseArchiveHeader(image, header));
  const size_t parent = header.nameTableStart + header.directoryTableAddress + 8;
  ASSERT_LE(parent + 8, image.size());
  {
    DataArchive archive;
    EXPECT_TRUE(archive.OpenFromImage(image, options.keyText));
  }
  std::fill_n(image.begin() + static_cast<std::ptrdiff_t>(parent), 8, uint8_t{0});
  DataArchive archive;
  EXPECT_FALSE(archive.OpenFromImage(image, options.keyText));
}

}  // namespace
