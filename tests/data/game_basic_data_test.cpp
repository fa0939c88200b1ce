/*
 * Tests the Game.dat basic-data loader by writing files into a temporary folder and reading them
 * back through Game_BasicData::Load or LoadFile. A byte-by-byte fixture and the Writer_GameDat
 * writer, built both plain and scrambled, must load to identical settings. Other cases start from
 * the writer's defaults and change single entries to check clamping, screen sizes from the tile
 * byte, the code page and language globals, the trailer byte, version warnings and damage reports.
 * Each fixture owns scoped globals, recording hooks and a temp folder, so the reports and globals
 * checked after a load come only from that test.
 */
#include "data/game_basic_data.h"

#include <gtest/gtest.h>

#include "catalogue/catalogue.h"
#include "data_test_support.h"
#include "game_globals.h"
#include "writers/game_dat_writer.h"

namespace game_basic_data_test {

namespace {

// Appends little-endian fields to a hand-built file.
struct Bytes {
  // The file being built, in write order; HandBuiltGameDat later patches bytes in it directly by
  // index.
  std::vector<uint8_t> v;
  Bytes& u8(uint8_t b) {
    v.push_back(b);
    return *this;
  }
  // Low byte first, then the high byte of the unsigned value, so -5 is stored as 0xFB then 0xFF.
  Bytes& i16(int16_t x) { return u8(uint8_t(x)).u8(uint8_t(uint16_t(x) >> 8)); }
  Bytes& i32(int32_t x) {
    // Shifts of 0, 8, 16 and 24 emit the bytes from low to high, so 300 is stored as 0x2C, 0x01,
    // 0x00, 0x00.
    for (int s = 0; s < 32; s += 8) u8(uint8_t(uint32_t(x) >> s));
    return *this;
  }
  Bytes& str(const std::string& s) {
    // The length prefix counts the terminating zero, so "Hand" is stored as 5, four characters and
    // a 0, and an empty string as 1 and a single 0.
    i32(int32_t(s.size() + 1));
    for (char c : s) u8(uint8_t(c));
    return u8(0);
  }
};

// Game.dat built straight from its byte table: a 16-pixel tile game with a fixed 800 x 600
// screen, English, title "Hand", string 2 "ok" from the piece tables.
std::vector<uint8_t> HandBuiltGameDat() {
  Bytes f;
  // The ten header bytes are written exactly as listed;
  // DamagedCountsAndOffsetsGiveTheDamagedMessage assumes the byte count starts right after them,
  // at offset 10.
  for (char b : {'\0', 'O', '\0', '\0', 'R', 'L', '\0', 'E', 'M', 'U'}) f.u8(uint8_t(b));
  // Byte count 35, followed by 35 one-byte settings; any entry not picked out below is 1.
  f.i32(35);
  for (int i = 0; i < 35; ++i) {
    int8_t value = 1;
    if (i == 0) value = 16;  // tile size
    if (i == 4) value = 30;  // frame rate
    if (i == 17) value = 1;  // code page index 1
    if (i == 20) value = 1;  // English
    if (i == 21) value = 1;  // fixed screen size
    f.u8(uint8_t(value));
  }
  // The string count sits at 10 + 4 + 35 = 49, the offset the damaged-count cases overwrite; the
  // title is string 0.
  f.i32(13).str("Hand");
  // String 2 is written empty here and is expected to come back as "ok", read through the piece
  // tables after the trailer offset.
  for (int i = 1; i < 13; ++i) f.str(i == 3 ? "Font" : "");
  // The trailer offset is only known once the piece tables are written, so its position is
  // remembered and four placeholder bytes are written now.
  const size_t trailerField = f.v.size();
  f.i32(0).i32(2);  // trailer offset (patched), piece count
  // Word count 22, then 22 little-endian 16-bit words, each 5 unless picked out below.
  f.i32(22);
  for (int i = 0; i < 22; ++i) {
    int16_t w = 5;
    // With this word and UTF-8 data, the load is expected to report GameDataVersion() 300.
    if (i == 15) w = 300;
    // Words 16 and 17 keep 800 x 600 because byte 21 is set; with byte 21 at 0,
    // OutOfRangeValuesClamp shows the screen being taken from the tile size instead.
    if (i == 16) w = 800;
    if (i == 17) w = 600;
    // 310 stays below the 320 that NewerEditorVersionWarnsAndLoads uses to draw a warning, so this
    // load reports nothing.
    if (i == 18) w = 310;
    f.i16(w);
  }
  // Table A starts just after the two 4-byte table offsets written next (hence + 8), B four bytes
  // later, and the text pool after B.
  const size_t tableA = f.v.size() + 8;
  const size_t tableB = tableA + 4;
  const size_t pool = tableB + 4;
  f.i32(int32_t(tableA)).i32(int32_t(tableB));
  f.i16(100).i16(-5);                                     // A
  // Entry 1 works out as -5 + (pool + 6) = pool + 1; every value has to fit in int16, so the
  // fixture must stay shorter than 32767 bytes before the pool.
  f.i16(int16_t(pool - 100)).i16(int16_t(pool + 1 + 5));  // B: A + B = pool, pool + 1
  f.u8('o').u8('k');
  // The trailer offset points at the byte just after the pool, which holds the trailer value that
  // TrailerByteIsChecked accepts.
  const size_t trailer = f.v.size();
  f.u8(0xC3);
  // Writes the trailer position little-endian into the placeholder bytes reserved at trailerField.
  for (int i = 0; i < 4; ++i) f.v[trailerField + i] = uint8_t(trailer >> (8 * i));
  return f.v;
}

// Mirrors the hand-built table field by field, except that string 2 is set to "ok" directly
// instead of going through piece tables.
Writer_GameDat WriterLikeHandBuilt() {
  Writer_GameDat w;
  w.bytes.assign(35, 1);
  w.bytes[0] = 16;
  w.bytes[4] = 30;
  w.bytes[17] = 1;
  w.bytes[20] = 1;
  w.bytes[21] = 1;
  w.strings.assign(13, "");
  w.strings[0] = "Hand";
  w.strings[2] = "ok";
  w.strings[3] = "Font";
  w.words.assign(22, 5);
  w.words[15] = 300;
  w.words[16] = 800;
  w.words[17] = 600;
  w.words[18] = 310;
  w.trailer = 0xC3;
  return w;
}

class GameDatTest : public testing::Test {
 protected:
  // Writes the bytes as Game.dat and expects Load to return expected, which is 1 for success and 0
  // for failure in these tests; EXPECT failures do not stop the test, so the returned data can be
  // checked even after a failed load.
  Game_BasicData LoadBytes(const std::vector<uint8_t>& file, int32_t expected = 1,
                           bool showErrors = false) {
    const std::string path = dir.File("Game.dat");
    EXPECT_TRUE(WriteBytesToFile(path, file));
    Game_BasicData data;
    EXPECT_EQ(data.Load(path, showErrors), expected);
    return data;
  }

  ScopedGlobals globals;
  RecordingHooks hooks;
  TempFolder dir;
};

// Compares only the three setting tables and isUtf8, so a scrambled build and a plain build of the
// same content compare equal.
void ExpectSameSettings(const Game_BasicData& a, const Game_BasicData& b) {
  EXPECT_EQ(a.settingBytes, b.settingBytes);
  EXPECT_EQ(a.settingStrings, b.settingStrings);
  EXPECT_EQ(a.settingWords, b.settingWords);
  EXPECT_EQ(a.isUtf8, b.isUtf8);
}

TEST_F(GameDatTest, WriterAndHandBuiltFileLoadToTheSameSettings) {
  Game_BasicData hand = LoadBytes(HandBuiltGameDat());
  EXPECT_EQ(hand.settingBytes[0], 16);
  EXPECT_EQ(hand.settingStrings[0], "Hand");
  EXPECT_EQ(hand.settingStrings[2], "ok");
  EXPECT_EQ(hand.settingStrings[3], "Font");
  EXPECT_EQ(hand.settingWords[16], 800);
  EXPECT_EQ(hand.settingWords[17], 600);
  EXPECT_EQ(hand.GameDataVersion(), 300);
  EXPECT_EQ(hand.isUtf8, 1);
  EXPECT_EQ(globals->UiLanguage, 1);
  EXPECT_EQ(globals->CodePageIndex, 1);

  Writer_GameDat w = WriterLikeHandBuilt();
  ExpectSameSettings(LoadBytes(w.Build()), hand);
  w.scrambled = true;
  // A scrambled build with these seeds must still decode to exactly the settings of the plain
  // file.
  w.seeds = {3, 0, 250};
  ExpectSameSettings(LoadBytes(w.Build()), hand);
  EXPECT_TRUE(hooks.reports.empty());
}

TEST(GameBasicDataDefaults, TheTitleIsEnglishWhateverTheLanguageLater) {
  // The title comes from construction; the second check reads the global copy after UiLanguage is
  // set to 0 and expects the same English title.
  EXPECT_EQ(Game_BasicData().settingStrings[Game_BasicData::kStringTitle], "New Game Name");
  ScopedGlobals globals;
  globals->UiLanguage = 0;
  EXPECT_EQ(G().BasicData.settingStrings[Game_BasicData::kStringTitle], "New Game Name");
}

TEST_F(GameDatTest, OutOfRangeValuesClamp) {
  Writer_GameDat w = Writer_GameDat::FromDefaults();
  w.bytes[21] = 1;
  w.words[16] = 50;
  w.words[17] = 2000;
  w.words[3] = -3;
  Game_BasicData d = LoadBytes(w.Build());
  // Word 16 at 50 rises to 100, word 17 at 2000 falls to 1440, and word 3 at -3 rises to 1.
  EXPECT_EQ(d.settingWords[16], 100);
  EXPECT_EQ(d.settingWords[17], 1440);
  EXPECT_EQ(d.settingWords[3], 1);

  // Screen from the tile size: 48 -> 960 x 720 whatever the words say; a byte that is no
  // tile size gives the screen of 32-pixel tiles.
  struct Case {
    int8_t tile;
    int16_t width, height;
  };
  // Tile sizes 48, 40, 32 and 16 give a 20 x 15 tile screen, for example 16 x 20 = 320 and 16 x 15
  // = 240; any other byte gives 640 x 480, and the 1000 in word 16 is always overridden because
  // byte 21 is 0.
  for (Case k : {Case{48, 960, 720}, Case{40, 800, 600}, Case{32, 640, 480}, Case{16, 320, 240},
                 Case{0, 640, 480}, Case{7, 640, 480}, Case{127, 640, 480}, Case{-4, 640, 480}}) {
    w = Writer_GameDat::FromDefaults();
    w.bytes[0] = k.tile;
    w.bytes[21] = 0;
    w.words[16] = 1000;
    d = LoadBytes(w.Build());
    EXPECT_EQ(d.settingWords[16], k.width) << int(k.tile);
    EXPECT_EQ(d.settingWords[17], k.height) << int(k.tile);
  }
}

TEST_F(GameDatTest, CodePageAndLanguageFromBytes17And20) {
  struct Case {
    int8_t byte17, byte20;
    int codePage, language;
  };
  // Across the table, byte 17 values 1, 2 and 5 are kept, 104 gives 4, and 0 or -3 give 1; the
  // language is 1 whenever byte 20 is positive, and also whenever the code page index is not 1,
  // even with byte 20 at 0.
  const Case cases[] = {{0, 0, 1, 0},  {-3, 1, 1, 1}, {1, 1, 1, 1}, {1, 7, 1, 1},
                        {1, -2, 1, 0}, {5, 0, 5, 1},  {2, 0, 2, 1}, {104, 0, 4, 1}};
  for (const Case& k : cases) {
    Writer_GameDat w = Writer_GameDat::FromDefaults();
    w.bytes[17] = k.byte17;
    w.bytes[20] = k.byte20;
    LoadBytes(w.Build());
    EXPECT_EQ(globals->CodePageIndex, k.codePage) << int(k.byte17);
    EXPECT_EQ(globals->UiLanguage, k.language) << int(k.byte17) << " " << int(k.byte20);
  }
}

TEST_F(GameDatTest, StringsAreReadInTheGamesCodePage) {
  Writer_GameDat w = Writer_GameDat::FromDefaults();
  // Non-UTF-8 strings are decoded in the code page selected by byte 17, and isUtf8 comes back as
  // 0.
  w.utf8 = false;
  w.bytes[17] = 1;
  w.strings[0] = "\x93\xFA\x96\x7B";  // 日本 in code page 932
  Game_BasicData d = LoadBytes(w.Build());
  EXPECT_EQ(d.settingStrings[0], "日本");
  EXPECT_EQ(d.isUtf8, 0);
  // Older data without UTF-8 and with the default version word: 229.
  EXPECT_EQ(d.GameDataVersion(), 229);
}

TEST_F(GameDatTest, FewerEntriesKeepTheEarlierValues) {
  Writer_GameDat w = Writer_GameDat::FromDefaults();
  // Short tables leave the later entries at their defaults, so settingWords stays 22 long and word
  // 16 keeps 640; with no version word, the version is 10000 for UTF-8 data and 229 without.
  w.words.resize(15);
  w.strings.resize(2);
  w.bytes.resize(20);
  w.utf8 = true;
  Game_BasicData d = LoadBytes(w.Build());
  EXPECT_EQ(d.settingWords.size(), 22u);
  EXPECT_EQ(d.GameDataVersion(), 10000);
  EXPECT_EQ(d.settingWords[16], 640);
  EXPECT_EQ(d.settingBytes[34], 0);
  EXPECT_EQ(d.settingStrings[2], "");  // piece count 0 reads no table
  w.utf8 = false;
  EXPECT_EQ(LoadBytes(w.Build()).GameDataVersion(), 229);
  // More entries than the defaults are all kept.
  w = Writer_GameDat::FromDefaults();
  // Padding the bytes to 40 with 9s checks that entries past the default count are stored, not
  // dropped.
  w.bytes.resize(40, 9);
  EXPECT_EQ(LoadBytes(w.Build()).settingBytes.size(), 40u);
}

TEST_F(GameDatTest, TrailerByteIsChecked) {
  for (uint8_t trailer : {0xC2, 0xC3}) {
    Writer_GameDat w = Writer_GameDat::FromDefaults();
    w.trailer = trailer;
    LoadBytes(w.Build(), 1);
  }
  Writer_GameDat w = Writer_GameDat::FromDefaults();
  // A trailer of 0xC4 makes Load return 0, yet strings read before the check stay loaded; with
  // showErrors false, the one report is an ErrorBox.
  w.trailer = 0xC4;
  w.strings[0] = "Kept";
  Game_BasicData d = LoadBytes(w.Build(), 0);
  EXPECT_EQ(d.settingStrings[0], "Kept");
  ASSERT_EQ(hooks.reports.size(), 1u);
  EXPECT_EQ(hooks.reports[0].kind, Game_DataReport::Kind::ErrorBox);
  EXPECT_EQ(hooks.reports[0].lines[0],
            "基本情報データ Game.dat が破損しているか、この実行ファイルが古くて読み込めません");
}

TEST_F(GameDatTest, NewerEditorVersionWarnsAndLoads) {
  Writer_GameDat w = Writer_GameDat::FromDefaults();
  w.words[18] = 320;
  // The same newer file stays silent without showErrors, and with it gives one MessageBox naming
  // both versions; both loads still return 1.
  LoadBytes(w.Build(), 1, false);
  EXPECT_TRUE(hooks.reports.empty());
  LoadBytes(w.Build(), 1, true);
  ASSERT_EQ(hooks.reports.size(), 1u);
  EXPECT_EQ(hooks.reports[0].kind, Game_DataReport::Kind::MessageBox);
  EXPECT_NE(
      hooks.reports[0].lines[0].find("ゲームデータのバージョン:3.20\r\nGame.exeのバージョン:3.19"),
      std::string::npos);
}

TEST_F(GameDatTest, MissingFileReportsOnlyWhenAsked) {
  Game_BasicData d;
  EXPECT_EQ(d.Load(dir.File("none/Game.dat"), false), 0);
  EXPECT_TRUE(hooks.reports.empty());
  // A missing file returns 0 either way but is reported only with showErrors, and isUtf8 stays at
  // -1.
  EXPECT_EQ(d.Load(dir.File("none/Game.dat"), true), 0);
  ASSERT_EQ(hooks.reports.size(), 1u);
  EXPECT_EQ(hooks.reports[0].caption, LookupMessageUtf8("読み込みエラー"));
  EXPECT_EQ(d.isUtf8, -1);
}

// A file that is there but cannot be read as basic data is named and called damaged (in a
// box when errors are shown, else in the error box); "not found" is for no file at all.
TEST_F(GameDatTest, ADamagedFileIsNamedAndNeverNotFound) {
  std::vector<uint8_t> cut = Writer_GameDat::FromDefaults().Build();
  // Cutting the build at 100 bytes yields Damaged rather than NotFound; the message box text is
  // the damage message, a blank line and the full path.
  cut.resize(100);
  const std::string path = dir.File("Game.dat");
  ASSERT_TRUE(WriteBytesToFile(path, cut));
  Game_BasicData d;
  EXPECT_EQ(d.LoadFile(path, true), Game_BasicDataLoad::Damaged);
  ASSERT_EQ(hooks.reports.size(), 1u);
  EXPECT_EQ(hooks.reports[0].kind, Game_DataReport::Kind::MessageBox);
  EXPECT_EQ(hooks.reports[0].caption, LookupMessageUtf8("読み込みエラー"));
  EXPECT_EQ(hooks.reports[0].lines[0],
            std::string(LookupMessageUtf8("基本情報データ Game.dat が破損しているか、この実行"
                                          "ファイルが古くて読み込めません")) +
                "\r\n\r\n " + path);
  hooks.reports.clear();
  EXPECT_EQ(d.LoadFile(path, false), Game_BasicDataLoad::Damaged);
  ASSERT_EQ(hooks.reports.size(), 1u);
  EXPECT_EQ(hooks.reports[0].kind, Game_DataReport::Kind::ErrorBox);
  hooks.reports.clear();
  EXPECT_EQ(d.LoadFile(dir.File("none/Game.dat"), false), Game_BasicDataLoad::NotFound);
  EXPECT_TRUE(hooks.reports.empty());
}

TEST_F(GameDatTest, DamagedCountsAndOffsetsGiveTheDamagedMessage) {
  const std::vector<uint8_t> good = HandBuiltGameDat();
  // Offsets of the counts in the hand-built file.
  const size_t byteCount = 10, stringCount = 10 + 4 + 35;
  struct Case {
    const char* name;
    size_t offset;
    int32_t value;
  };
  const Case cases[] = {
      {"negative byte count", byteCount, -1},
      {"byte count beyond the file", byteCount, 1 << 30},
      {"negative string count", stringCount, -7},
      {"string count beyond the file", stringCount, 100000},
  };
  for (const Case& k : cases) {
    std::vector<uint8_t> f = good;
    // Overwrites the four count bytes little-endian; 1 << 30 and 100000 both exceed the file's
    // size.
    for (int i = 0; i < 4; ++i) f[k.offset + i] = uint8_t(uint32_t(k.value) >> (8 * i));
    hooks.reports.clear();
    LoadBytes(f, 0);
    ASSERT_EQ(hooks.reports.size(), 1u) << k.name;
    // In the interface language the bytes read so far chose.
    EXPECT_STREQ(hooks.Messages()[0].c_str(),
                 LookupMessageUtf8("基本情報データ Game.dat が破損しているか、この実行ファイルが"
                                   "古くて読み込めません"));
  }
  // Cut short anywhere: never a crash, always the message.
  for (size_t n = 0; n < good.size() - 1; n += 7) {
    hooks.reports.clear();
    LoadBytes(std::vector<uint8_t>(good.begin(), good.begin() + n), 0);
    EXPECT_EQ(hooks.reports.size(), 1u) << n;
  }
}

}  // namespace

}  // namespace game_basic_data_test
