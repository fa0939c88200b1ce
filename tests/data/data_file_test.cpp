#include "data/data_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "catalogue/catalogue.h"
#include "data/data_writer.h"
#include "data_test_support.h"
#include "game_globals.h"
#include "platform/file.h"
#include "writers/data_file_writer.h"

namespace {

namespace fs = std::filesystem;

// A small body: a version byte, an int32, a string and a trailer.
std::vector<uint8_t> SampleBody() {
  Game_DataWriter w;
  w.WriteByte(0x90);
  w.WriteInt32(123456);
  w.WriteString("hello");
  w.WriteByte(0x90);
  return w.bytes;
}

struct Parsed {
  int32_t number = 0;
  std::string text;
  bool checksumOk = false;
  bool utf8 = false;
  bool plain = false;
};

Parsed ParseSample(std::vector<uint8_t> file, DataHeaderLayout layout, char type = 'C') {
  Game_DataCursor c(std::move(file));
  Game_DataFileHeader h;
  Parsed p;
  EXPECT_TRUE(OpenDataFileBody(c, type, layout, h));
  EXPECT_EQ(c.ReadByte(), 0x90);
  p.number = c.ReadInt32();
  p.text = c.ReadString();
  EXPECT_EQ(c.ReadByte(), 0x90);
  p.checksumOk = VerifyDataFileChecksum(c, h, "sample");
  p.utf8 = c.textsAreUtf8;
  p.plain = h.plain;
  return p;
}

TEST(DataFileHeader, PlainAndScrambledFilesReadIdentically) {
  RecordingHooks hooks;
  for (DataHeaderLayout layout : {DataHeaderLayout::kData10, DataHeaderLayout::kMap20}) {
    Writer_DataHeader h;
    h.layout = layout;
    h.typeLetter = 'C';
    h.seeds = {17, 0, 200};
    const auto plain = WrapDataFile(SampleBody(), h);
    h.scrambled = true;
    const auto scrambled = WrapDataFile(SampleBody(), h);
    ASSERT_NE(plain, scrambled);
    Parsed a = ParseSample(plain, layout);
    Parsed b = ParseSample(scrambled, layout);
    EXPECT_TRUE(a.plain);
    EXPECT_FALSE(b.plain);
    EXPECT_EQ(a.number, 123456);
    EXPECT_EQ(a.text, "hello");
    EXPECT_EQ(b.number, a.number);
    EXPECT_EQ(b.text, a.text);
    EXPECT_TRUE(a.checksumOk && b.checksumOk);
  }
  EXPECT_TRUE(hooks.reports.empty());
}

TEST(DataFileHeader, ClassifiesHeaders) {
  struct Case {
    const char* name;
    std::vector<uint8_t> header;
    char type;
    bool plain;
  };
  const Case cases[] = {
      {"plain M", {0, 'O', 0, 0, 'R', 'L', 0, 'E', 'M', 0}, 'M', true},
      {"plain C", {0, 'O', 0, 0, 'R', 'L', 'U', 'E', 'C', 0}, 'C', true},
      {"other type letter", {0, 'O', 0, 0, 'R', 'L', 0, 'E', 'M', 0}, 'C', false},
      {"letters out of place", {'O', 'R', 0, 0, 'L', 'E', 0, 0, 'M', 0}, 'M', false},
  };
  for (const Case& k : cases) {
    std::vector<uint8_t> file = k.header;
    file.push_back(0x55);
    Game_DataCursor c(file);
    Game_DataFileHeader h;
    ASSERT_TRUE(OpenDataFileBody(c, k.type, DataHeaderLayout::kData10, h)) << k.name;
    EXPECT_EQ(h.plain, k.plain) << k.name;
    EXPECT_EQ(c.position, 10u) << k.name;
  }
  // The UTF-8 marker of each layout.
  Game_DataCursor c10({0, 'O', 0, 0, 'R', 'L', 'U', 'E', 'C', 0});
  Game_DataFileHeader h;
  OpenDataFileBody(c10, 'C', DataHeaderLayout::kData10, h);
  EXPECT_TRUE(c10.textsAreUtf8);
  Game_DataCursor game({0, 'O', 0, 0, 'R', 'L', 'U', 'E', 'M', 'U'});
  OpenDataFileBody(game, 'M', DataHeaderLayout::kGameDat10, h);
  EXPECT_TRUE(game.textsAreUtf8);
  EXPECT_FALSE(h.hasChecksum);
  // Shorter than its header: damaged.
  Game_DataCursor shortFile({0, 'O', 0});
  EXPECT_FALSE(OpenDataFileBody(shortFile, 'C', DataHeaderLayout::kData10, h));
  EXPECT_TRUE(shortFile.overrun);
}

TEST(DataFileHeader, ZeroSeedsMeanNoScramblingAndNoChecksum) {
  RecordingHooks hooks;
  std::vector<uint8_t> file(10, 0);
  const auto body = SampleBody();
  file.insert(file.end(), body.begin(), body.end());
  file[2] = 0x77;  // a wrong checksum that nobody checks
  Parsed p = ParseSample(file, DataHeaderLayout::kData10);
  EXPECT_FALSE(p.plain);
  EXPECT_EQ(p.text, "hello");
  EXPECT_TRUE(p.checksumOk);
  EXPECT_TRUE(hooks.exitCodes.empty());
}

TEST(DataFileHeader, EverySeedPassRunsInOrderIncludingZeroSeeds) {
  // The Microsoft C run-time rand sequence as published, for seeds 1 and 0.
  MsRand one(1), zero(0);
  for (int value : {41, 18467, 6334, 26500, 19169}) EXPECT_EQ(one.Next(), value);
  for (int value : {38, 7719, 21238, 2437, 8855}) EXPECT_EQ(zero.Next(), value);
  // Seeds 0, 5, 0 over 64 zero bytes: every pass runs, the zero seeds too, each over its
  // stride. The bytes are those an implementation of the format written apart from this one
  // computes (strides 1, 3 and 7, each value shifted right by 4).
  std::vector<uint8_t> work(64, 0);
  const uint8_t seeds[3] = {0, 5, 0};
  DescrambleDataFile(work, 0, work.size(), 3, seeds, kScrambleRead, nullptr, {});
  const std::vector<uint8_t> first = {3,   226, 47,  153, 41,  225, 247, 3,
                                      141, 129, 109, 220, 135, 17,  44,  79};
  EXPECT_EQ(std::vector<uint8_t>(work.begin(), work.begin() + 16), first);
  // The same call undoes it.
  DescrambleDataFile(work, 0, work.size(), 3, seeds, kScrambleRead, nullptr, {});
  EXPECT_EQ(work, std::vector<uint8_t>(64, 0));
}

TEST(DataFileHeader, ScramblingMatchesDrawingOneByteAtATime) {
  // Every length around the groups the scrambling works in, every seed count, and the
  // generator the last pass leaves (the save files draw on from it).
  for (size_t length : {0, 1, 2, 7, 8, 9, 15, 16, 17, 23, 24, 25, 56, 57, 1001}) {
    for (int seedCount = 1; seedCount <= 3; ++seedCount) {
      std::vector<uint8_t> body(length);
      for (size_t i = 0; i < length; ++i) body[i] = static_cast<uint8_t>(i * 37 + 5);
      const uint8_t seeds[3] = {201, 7, 99};
      std::vector<uint8_t> expected = body;
      MsRand expectedRng;
      for (int k = 0; k < seedCount; ++k) {
        MsRand rng(seeds[k]);
        const size_t stride = ScrambleParams::kStrides[static_cast<size_t>(k)];
        for (size_t i = 0; i < length; i += stride) {
          expected[i] ^= static_cast<uint8_t>((rng.Next() >> ScrambleParams::kShift) & 0xFF);
        }
        expectedRng = rng;
      }
      MsRand rng;
      DescrambleDataFile(body, 0, body.size(), seedCount, seeds, kScrambleRead, nullptr, {}, &rng);
      EXPECT_EQ(body, expected) << length << " bytes, " << seedCount << " seeds";
      EXPECT_EQ(rng.Next(), expectedRng.Next()) << length << " bytes, " << seedCount << " seeds";
    }
  }
}

TEST(DataFileHeader, ChecksumCoversTheParsedBodyOnly) {
  RecordingHooks hooks;
  Writer_DataHeader h;
  h.typeLetter = 'C';
  h.seeds = {1, 2, 3};
  auto withTail = SampleBody();
  withTail.push_back(0);  // never parsed (0: the writer's sum of the whole body still fits)
  const auto file = WrapDataFile(withTail, h);

  auto changedTail = file;
  changedTail.back() ^= 0xFF;
  EXPECT_TRUE(ParseSample(changedTail, DataHeaderLayout::kData10).checksumOk);
  EXPECT_TRUE(hooks.exitCodes.empty());

  auto changedText = file;
  changedText[10 + 1 + 4 + 4] = 'j';  // "hello" -> "jello"
  Parsed p = ParseSample(changedText, DataHeaderLayout::kData10);
  EXPECT_FALSE(p.checksumOk);
  EXPECT_EQ(hooks.exitCodes, std::vector<int>{1});
}

TEST(BrokenFile, FlippedByteRenamesTheFileAndEndsThroughTheHook) {
  ScopedGlobals globals;
  globals->UiLanguage = 0;
  RecordingHooks hooks;
  TempFolder dir;
  Writer_DataHeader h;
  h.typeLetter = 'C';
  h.scrambled = true;
  h.seeds = {9, 8, 7};
  auto file = WrapDataFile(SampleBody(), h);
  file[12] ^= 0x01;
  const std::string path = dir.File("BasicData/Sample.dat");
  ASSERT_TRUE(WriteBytesToFile(path, file));
  // A ".broken" name that is taken already: the next try adds an "x".
  ASSERT_TRUE(WriteBytesToFile(path + ".broken", std::vector<uint8_t>{1}));

  Game_DataCursor c;
  ASSERT_TRUE(ReadWholeDataFile(path, c));
  Game_DataFileHeader header;
  ASSERT_TRUE(OpenDataFileBody(c, 'C', DataHeaderLayout::kData10, header));
  c.ReadByte();
  c.ReadInt32();
  c.ReadString();
  c.ReadByte();
  EXPECT_FALSE(VerifyDataFileChecksum(c, header, path));

  EXPECT_FALSE(fs::exists(path));
  EXPECT_TRUE(fs::exists(path + ".brokenx"));
  EXPECT_EQ(fs::file_size(path + ".broken"), 1u);
  EXPECT_EQ(hooks.exitCodes, std::vector<int>{1});
  ASSERT_EQ(hooks.reports.size(), 1u);
  EXPECT_EQ(hooks.reports[0].kind, Game_DataReport::Kind::ErrorBox);
  EXPECT_TRUE(hooks.reports[0].flushSaves);
  EXPECT_EQ(hooks.reports[0].lines[0],
            "ファイル " + path +
                " が改竄されたか、破損している可能性があります。\nファイル名を変更しました。");
}

TEST(BrokenFile, TheFileTheFileLayerFoundIsRenamedWhateverCaseAndSeparatorsTheGameUsed) {
  RecordingHooks hooks;
  TempFolder dir;
  const std::string saved = File_GetCurrentDir();
  ASSERT_TRUE(File_SetProgramFolder(dir.Path().string()));
  ASSERT_TRUE(WriteBytesToFile(dir.File("Data/MapData/Map000.mps"), std::vector<uint8_t>{1}));
  ASSERT_TRUE(WriteBytesToFile(dir.File("Data/BasicData/Game.dat"), std::vector<uint8_t>{2}));
  // As the game wrote it: another letter case and "\\", or relative to the program folder.
  RunBrokenFileProcedure(dir.Path().string() + "/data\\mapdata\\MAP000.MPS");
  RunBrokenFileProcedure("DATA/basicdata/game.DAT");
  File_SetCurrentDir(saved);
  EXPECT_FALSE(fs::exists(dir.File("Data/MapData/Map000.mps")));
  EXPECT_TRUE(fs::exists(dir.File("Data/MapData/Map000.mps.broken")));
  EXPECT_FALSE(fs::exists(dir.File("Data/BasicData/Game.dat")));
  EXPECT_TRUE(fs::exists(dir.File("Data/BasicData/Game.dat.broken")));
  EXPECT_EQ(hooks.exitCodes, (std::vector<int>{1, 1}));
}

// A game unpacked with its names in code-page-932 bytes: the damaged file 表示.dat in the
// folder 表 (each name with a "\" byte, 95 5C) is renamed aside under its own bytes.
TEST(BrokenFile, AFileNamedInCodePageBytesIsRenamedAside) {
  RecordingHooks hooks;
  TempFolder dir;
  const std::string saved = File_GetCurrentDir();
  ASSERT_TRUE(File_SetProgramFolder(dir.Path().string()));
  const std::string onDisk = dir.File("Data/\x95\x5c/\x95\x5c\x8e\xa6.dat");
  ASSERT_TRUE(WriteBytesToFile(onDisk, std::vector<uint8_t>{1}));
  RunBrokenFileProcedure("Data/表/表示.dat");
  File_SetCurrentDir(saved);
  EXPECT_FALSE(fs::exists(onDisk));
  EXPECT_TRUE(fs::exists(onDisk + ".broken"));
  ASSERT_EQ(hooks.reports.size(), 1u);
  EXPECT_EQ(hooks.reports[0].lines[0],
            FormatMessageText(LookupMessageUtf8("ファイル %s が改竄されたか、破損している可能性があ"
                                                "ります。\nファイル名を変更しました。"),
                              {"Data/表/表示.dat"}));
}

// A file that cannot be renamed (one read from an archive is not on disk) is said to stay
// under its name, and the program ends all the same.
TEST(BrokenFile, AFileThatCannotBeRenamedStillEndsTheProgram) {
  RecordingHooks hooks;
  RunBrokenFileProcedure("/nonexistent-folder/Game.dat");
  EXPECT_EQ(hooks.exitCodes, std::vector<int>{1});
  ASSERT_EQ(hooks.reports.size(), 1u);
  EXPECT_EQ(hooks.reports[0].lines[0],
            FormatMessageText(LookupMessageUtf8("ファイル %s が改竄されたか、破損している可能性があ"
                                                "ります。\nファイル名を変更できませんでした。"),
                              {"/nonexistent-folder/Game.dat"}));
}

TEST(BrokenFile, DefaultTerminateEndsTheProcessWithCodeOne) {
  SetDataReportSink([](const Game_DataReport&) {});
  EXPECT_EXIT(RunBrokenFileProcedure("/nonexistent-folder/x.dat"), testing::ExitedWithCode(1), "");
  SetDataReportSink({});
}

TEST(ReadWholeDataFile, MissingFileCannotBeOpened) {
  TempFolder dir;
  Game_DataCursor c;
  EXPECT_FALSE(ReadWholeDataFile(dir.File("missing.dat"), c));
  ASSERT_TRUE(WriteBytesToFile(dir.File("empty.dat"), std::vector<uint8_t>{}));
  EXPECT_TRUE(ReadWholeDataFile(dir.File("empty.dat"), c));
  EXPECT_EQ(c.Size(), 0u);
}

}  // namespace
