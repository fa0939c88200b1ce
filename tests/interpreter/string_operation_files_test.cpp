// Event command 122 on the files of a running game: writes and reads with their line ends,
// byte-order marks and code pages, Base64, folder listings, the sound-length and existence
// queries, the map queries, every refused path, and a failed write that keeps what was there.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "interpreter/text_codes.h"
#include "platform/codepage.h"
#include "platform/snd.h"
#include "support/audio_support.h"
#include "world_fixture.h"

namespace {

constexpr int32_t kString = 3000000;
constexpr int32_t kFromVariable = 1;
constexpr int32_t kRead = 0x500, kWrite = 0x600, kList = 0x700, kBase64 = 0xE00;

Game_EventCommand StringOp(int32_t target, int32_t option, std::vector<std::string> strings,
                           std::vector<int32_t> extra = {}) {
  std::vector<int32_t> args = {target, option, 0};
  args.insert(args.end(), extra.begin(), extra.end());
  return WorldCmd(122, args, std::move(strings));
}

class StringFilesTest : public WorldTest {
 protected:
  std::string Str(int32_t n) { return G().GameVariables.GetString(kString + n); }
  void SetStr(int32_t n, const std::string& text) {
    G().GameVariables.SetString(kString + n, nullptr, text);
  }
  std::string InGame(const std::string& relative) { return folder() + "/" + relative; }
  void Put(const std::string& relative, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(InGame(relative)).parent_path());
    std::ofstream(InGame(relative), std::ios::binary) << bytes;
  }
  std::string Bytes(const std::string& relative) {
    std::ifstream in(InGame(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The string command alone; what it left in string variable 1.
  std::string Answer(int32_t option, const std::string& text, std::vector<int32_t> extra = {}) {
    SetStr(1, "unchanged");
    Run({StringOp(kString + 1, option, {text}, std::move(extra))});
    return Str(1);
  }
};

TEST_F(StringFilesTest, WrittenTextHoldsCrLfAndReadsBackWithLineFeeds) {
  Start();
  SetStr(1, "first\nsecond\r\nthird");
  Run({StringOp(kString + 1, kWrite, {"Notes/out.txt"})});
  EXPECT_EQ(Bytes("Notes/out.txt"), "first\r\nsecond\r\nthird");
  EXPECT_EQ(Str(1), "first\nsecond\r\nthird");  // the write leaves the target alone
  Run({StringOp(kString + 2, kRead, {"Notes/out.txt"})});
  EXPECT_EQ(Str(2), "first\nsecond\nthird");

  // Argument 4 = 1 puts a byte-order mark in front; a read takes it off again.
  SetStr(1, "あ");
  Run({StringOp(kString + 1, kWrite, {"Notes/bom.txt"}, {1})});
  EXPECT_EQ(Bytes("Notes/bom.txt"),
            "\xEF\xBB\xBF"
            "あ");
  EXPECT_EQ(Answer(kRead, "Notes/bom.txt"), "あ");
  EXPECT_TRUE(boxes.empty());
}

TEST_F(StringFilesTest, CodePageFilesAreConvertedAsIconvDoes) {
  Start();
  const std::string text = "日本語のテキスト";
  std::filesystem::create_directories(InGame("Text"));
  ASSERT_TRUE(Audio_Run("printf '%s' '" + text + "' | iconv -f UTF-8 -t CP932 -o " +
                        InGame("Text/sjis.txt")));
  ASSERT_NE(Bytes("Text/sjis.txt"), text);
  // Not valid UTF-8, so taken as the game's code page; argument 2 says so outright.
  EXPECT_EQ(Answer(kRead, "Text/sjis.txt"), text);
  EXPECT_EQ(Answer(kRead, "Text/sjis.txt", {2}), text);
  // Forced UTF-8 keeps the bytes; a NUL ends the text.
  Put("Text/nul.txt", std::string("ab\0cd", 5));
  EXPECT_EQ(Answer(kRead, "Text/nul.txt", {1}), "ab");
  EXPECT_EQ(Answer(kRead, "Text/missing.txt"), "<NoFile>");
  EXPECT_EQ(Answer(kRead, "<<OTHER>>"), "<NoFile>");
}

// A file that only claims to be huge (sparse, no disk) is answered as one that cannot be
// read, from its size alone; a small file of codes that would expand to 20 MB stops at the
// expansion's bound with one report.
TEST_F(StringFilesTest, HugeFilesAndRunawayCodesStayBounded) {
  Start();
  Put("Big/huge.txt", "text");
  std::filesystem::resize_file(InGame("Big/huge.txt"), int64_t{40} << 30);
  EXPECT_EQ(Answer(kRead, "Big/huge.txt"), "<NoFile>");
  EXPECT_EQ(Answer(kBase64, "Big/huge.txt"), "<NoFile>");
  EXPECT_TRUE(boxes.empty());

  SetStr(2, std::string(100 * 1024, 'a'));
  std::string codes;
  for (int i = 0; i < 200; ++i) codes += "\\s[2]";
  Put("Big/codes.txt", codes);
  EXPECT_LE(Answer(kRead, "Big/codes.txt").size(), kMaxExpandedTextBytes);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].line1, "エラー：文字列が長すぎるため、制御文字の展開を途中で打ち切りました");
}

TEST_F(StringFilesTest, Base64MatchesTheBase64Tool) {
  Start();
  std::string bytes;
  for (int i = 0; i < 150; ++i) bytes += static_cast<char>((i * 37) % 256);
  Put("Bin/data.bin", bytes);
  const std::string expected = Audio_Output("base64 -w0 " + InGame("Bin/data.bin"));
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(Answer(kBase64, "Bin/data.bin"), expected);
  Put("Bin/foobar", "foobar");
  EXPECT_EQ(Answer(kBase64, "Bin/foobar"), "Zm9vYmFy");
  EXPECT_EQ(Answer(kBase64, "Bin/none"), "<NoFile>");
}

TEST_F(StringFilesTest, FolderListingsInNameOrder) {
  Start();
  Put("List/b.txt", "b");
  Put("List/A.txt", "a");
  Put("List/c/inner.txt", "c");
  std::filesystem::create_directories(InGame("Empty"));
  EXPECT_EQ(Answer(kList, "List"), "A.txt\nb.txt\nc");
  EXPECT_EQ(Answer(kList, "Empty"), "");
  EXPECT_EQ(Answer(kList, "List/b.txt"), "<<ERROR>>");
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(Answer(kList, "Nowhere"), "unchanged");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].line1, "【文字列操作】指定されたフォルダが存在しません。");
  EXPECT_EQ(boxes[0].line2, "Nowhere");
}

TEST_F(StringFilesTest, SoundLengthAndExistenceQueries) {
  Start();
  std::filesystem::create_directories(InGame("Sound"));
  const std::string wav = InGame("Sound/beep.wav");
  ASSERT_TRUE(Audio_Run("sox -n -r 8000 -c 1 -b 16 " + wav + " synth 1.25 sine 440"));
  const double seconds = std::stod(Audio_Output("soxi -D " + wav));
  EXPECT_EQ(Answer(kRead, "<<GET_SOUNDTIME>>Sound/beep.wav"),
            std::to_string(std::llround(seconds * 1000)));
  EXPECT_EQ(Answer(kRead, "<<GET_SOUNDTIME>>Sound/none.wav"), "");
  EXPECT_EQ(Answer(kRead, "<<GET_FILE_EXIST>>Sound/beep.wav"), "1");
  EXPECT_EQ(Answer(kRead, "<<GET_FILE_EXIST>>Sound/none.wav"), "0");
  EXPECT_EQ(Snd_SoundCount(), 0);  // the query's sound is released
}

// A game unpacked without converting names keeps them in code-page-932 bytes (表 95 5C,
// 木 96 D8, 十 8F 5C, ﾃｨ C3 A8, which reads as è in UTF-8). The existence query, with or without
// wildcards, answers for the names the game loads them by, and the listing gives those names:
// usable as a picture's name and written as the game's text.
TEST_F(StringFilesTest, NamesStoredInCodePageBytesAreFoundAndListedAsTheGameNamesThem) {
  images = {"Pic/hyouji.png", "Wood/ki.png", "Kana/te.png"};
  Start();
  const auto sjis = [](const std::string& utf8) {
    return Char_ConvertCodePage(utf8, kCodePageUtf8, 932);
  };
  const std::filesystem::path data = InGame(game.dataFolder);
  std::filesystem::rename(data / "Pic/hyouji.png", data / "Pic" / sjis("表示.png"));
  std::filesystem::rename(data / "Wood/ki.png", data / "Wood" / sjis("木.png"));
  std::filesystem::rename(data / "Kana/te.png", data / "Kana" / sjis("ﾃｨ.png"));
  Put(sjis("十") + "/" + sjis("木.txt"), "x");
  for (const char* name : {"Pic/表示.png", "Wood/木.png", "Wood/*.png", "Wood/?.png", "Pic/表示.*",
                           "Kana/ﾃｨ.png", "Kana/ﾃ?.png"}) {
    EXPECT_EQ(Answer(kRead, "<<GET_FILE_EXIST>>" + game.dataFolder + name), "1") << name;
  }
  EXPECT_EQ(Answer(kRead, "<<GET_FILE_EXIST>>十/木.txt"), "1");
  EXPECT_EQ(Answer(kRead, "<<GET_FILE_EXIST>>十/*.txt"), "1");
  EXPECT_EQ(Answer(kRead, "<<GET_FILE_EXIST>>Wood/表示.png"), "0");

  EXPECT_EQ(Answer(kList, game.dataFolder + "Pic"), "表示.png");
  EXPECT_EQ(Answer(kList, game.dataFolder + "Kana"), "ﾃｨ.png");
  EXPECT_EQ(Answer(kList, "十"), "木.txt");
  const std::string listed = Answer(kList, game.dataFolder + "Wood");
  EXPECT_EQ(listed, "木.png");
  Run({StringOp(kString + 1, kWrite, {"Out/list.txt"})});
  EXPECT_EQ(Bytes("Out/list.txt"), G().BasicData.isUtf8 == 0 ? sjis(listed) : listed);
  G().PictureList.Show(1, 1, "Wood/" + listed, Game_PictureShowArgs{}, false, false);
  const Game_Picture* picture = G().PictureList.Find(1);
  ASSERT_NE(picture, nullptr);
  EXPECT_FALSE(picture->erased);
  Pass(2);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(StringFilesTest, MapQueriesReadTheCurrentMap) {
  images = {"CharaChip/a.png", "b.png", "c.png"};
  Start();
  Game_Event& a = EventOf(kEventA);
  a.graphicName = "CharaChip/a.png";
  a.overlayGraphics = {"b.png", "c.png"};
  G().GameMap.tileSet.imageNames[3] = "MapChip/three.png";
  EXPECT_EQ(Answer(kRead, "<<GET_MAPEVENT_ID_FROM_NAME>>Event7"), "7");
  EXPECT_EQ(Answer(kRead, "<<GET_MAPEVENT_NAME_FROM_ID>>3"), "Event3");
  EXPECT_EQ(Answer(kRead, "<<GET_MAPEV_FILENAME>>3"), "CharaChip/a.png\nb.png\nc.png");
  EXPECT_EQ(Answer(kRead, "<<GET_TILE_FILENAME>>3"), "MapChip/three.png");
}

struct RefusedPath {
  const char* what;
  int32_t operation;
  std::string name;
  bool boxInTestPlay;
  bool boxAlways;
};

TEST_F(StringFilesTest, PathsOutsideTheGameFolderAreRefusedForReadsAndWrites) {
  Start();
  Put("Notes/kept.txt", "kept");
  const std::vector<RefusedPath> cases = {
      {"a drive", kRead, "C:/x.txt", true, false},
      {"a climb", kRead, "../world_secret.txt", true, false},
      {"from the root", kRead, "/etc/passwd", false, false},
      {"from the root, backslash", kRead, "\\etc\\passwd", false, false},
      {"Base64 from the root", kBase64, "/etc/passwd", false, false},
      {"Base64 climb", kBase64, "Notes/../../x", true, false},
      {"write, a climb", kWrite, "../x.txt", true, false},
      {"write, absolute", kWrite, "/tmp/x.txt", false, true},
      {"write, a dot step", kWrite, "./x.txt", false, true},
      {"write into BasicData", kWrite, "BasicData/x.dat", false, true},
      {"list, a climb", kList, "..", true, false},
  };
  for (int testPlay : {0, 1}) {
    G().TestPlayMode = testPlay;
    for (const RefusedPath& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (testPlay ? " in test play" : ""));
      boxes.clear();
      EXPECT_EQ(Answer(c.operation, c.name), "unchanged");
      const bool box = c.boxAlways || (testPlay && c.boxInTestPlay);
      EXPECT_EQ(boxes.size(), box ? 1u : 0u);
    }
  }
  EXPECT_FALSE(std::filesystem::exists(InGame("BasicData/x.dat")));
  EXPECT_FALSE(std::filesystem::exists(InGame("x.txt")));
  // The queries answer as for a missing file, for a link that leads out too (it is not
  // read); a link that stays inside is the file it leads to.
  EXPECT_EQ(Answer(kRead, "<<GET_FILE_EXIST>>/etc/passwd"), "0");
  EXPECT_EQ(Answer(kRead, "<<GET_FILE_EXIST>>../world_secret.txt"), "0");
  Harness_TempFolder elsewhere("string_files_elsewhere");
  std::ofstream(elsewhere.path() + "/secret.txt") << "secret";
  std::filesystem::create_symlink(elsewhere.path() + "/secret.txt", InGame("Notes/out.txt"));
  std::filesystem::create_symlink(InGame("Notes/kept.txt"), InGame("Notes/in.txt"));
  const std::pair<std::string, std::string> links[] = {
      {"Notes/out.txt", "0"}, {"Notes/o*.txt", "0"}, {"Notes/in.txt", "1"}, {"Notes/i*.txt", "1"}};
  for (const auto& [name, exists] : links) {
    EXPECT_EQ(Answer(kRead, "<<GET_FILE_EXIST>>" + name), exists) << name;
  }
  EXPECT_EQ(Answer(kRead, "Notes/out.txt"), "<NoFile>");
  EXPECT_EQ(Answer(kRead, "<<GET_SOUNDTIME>>/etc/passwd"), "");
  EXPECT_EQ(Bytes("Notes/kept.txt"), "kept");
}

TEST_F(StringFilesTest, AFailedWriteIsReportedAndKeepsWhatWasThere) {
  Start();
  Put("Out/inner.txt", "old");  // "Out" is a folder: no file can take its place
  SetStr(1, "new");
  Run({StringOp(kString + 1, kWrite, {"Out"})});
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].line1, "【テキスト出力】 ファイルを出力できませんでした。");
  EXPECT_EQ(boxes[0].line3, "Out");
  EXPECT_EQ(Bytes("Out/inner.txt"), "old");
  for (const auto& entry : std::filesystem::directory_iterator(folder())) {
    EXPECT_EQ(entry.path().filename().string().find(".Out"), std::string::npos);
  }
  // An empty name is reported in test play.
  G().TestPlayMode = 1;
  boxes.clear();
  Run({StringOp(kString + 1, kWrite, {""})});
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].line1.find("書き込み先が空欄です"), std::string::npos);
}

}  // namespace
