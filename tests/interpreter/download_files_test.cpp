// What a download may write and what it keeps whole: names and folders that try to leave
// the game folder, bodies that break off, run long, trickle or announce too much, a read-only
// or unwritable destination, and a server that never answers.
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "download_fixture.h"
#include "support/failing_writes.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kInterrupted = "ファイル %s のダウンロードが途中中断されてしまいました";

std::string Interrupted(const std::string& name) {
  std::string line = kInterrupted;
  line.replace(line.find("%s"), 2, name);
  return line;
}

TEST_F(DownloadTest, ANameThatWouldLeaveTheFolderIsRefusedAndNothingIsWritten) {
  ASSERT_TRUE(server_.ok());
  const fs::path outside = fs::path(folder_.path()).parent_path() / "x";
  fs::remove(outside);
  const std::string url = server_.Url("/a\\..\\..\\x");
  RunFrame({Download(0, 0, {url, ""})});
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].line1, "URLにファイル名が指定されていません");
  EXPECT_EQ(boxes[0].line2, "URL : " + url);
  EXPECT_FALSE(fs::exists(outside));
  EXPECT_TRUE(server_.Requests().empty());
  Poll();
  EXPECT_EQ(SysVar(48), -1);

  // The same URL is harmless for a named file and for a fetch.
  RunFrame({Download(0, 0, {url, "named.txt"})});
  Finish();
  EXPECT_EQ(FileText("named.txt"), "ok");
  RunFrame({Download(kFetchOnly, S(1), {url, ""})});
  Finish();
  EXPECT_EQ(Str(1), "ok");
  EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(DownloadTest, TargetsOutsideTheFolderAreRefusedBeforeAnythingIsMade) {
  ASSERT_TRUE(server_.ok());
  for (const char* target : {"../up.txt", "/abs/x.txt", "C:/x.txt", "a/../../b.txt", "%TEMP%/x"}) {
    SCOPED_TRACE(target);
    boxes.clear();
    RunFrame({Download(0, 0, {server_.Url("/data/1"), target})});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].line1,
              "エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)");
    EXPECT_EQ(boxes[0].line2, target);
  }
  EXPECT_TRUE(GameFiles().empty());
  EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(DownloadTest, AFolderLinkThatLeadsOutIsNeitherFollowedNorWrittenThrough) {
  ASSERT_TRUE(server_.ok());
  Harness_TempFolder elsewhere("download_elsewhere");
  fs::create_symlink(elsewhere.path(), InGame("Out"));
  fs::create_directories(InGame("Inner"));
  fs::create_symlink(InGame("Inner"), InGame("In"));
  for (const char* target : {"Out/", "Out/sub/", "Out/file.bin"}) {
    SCOPED_TRACE(target);
    boxes.clear();
    RunFrame({Download(0, 0, {server_.Url("/data/9"), target})});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].line2, target);
  }
  EXPECT_TRUE(fs::is_empty(elsewhere.path()));
  EXPECT_TRUE(server_.Requests().empty());
  // A link that stays inside the game folder is an ordinary folder.
  boxes.clear();
  RunFrame({Download(0, 0, {server_.Url("/data/9"), "In/deeper/"})});
  Finish();
  EXPECT_EQ(Harness_ReadFileText(InGame("Inner/deeper/9")), ServerPattern(9));
  EXPECT_TRUE(boxes.empty());
}

TEST_F(DownloadTest, ALinkPutOnTheWayDuringTheTransferStopsTheWrite) {
  ASSERT_TRUE(server_.ok());
  Harness_TempFolder elsewhere("download_elsewhere");
  RunFrame({Download(0, 0, {server_.Url("/trickle/200"), "Late/f.bin"})});
  ASSERT_TRUE(fs::is_directory(InGame("Late")));
  fs::remove(InGame("Late"));
  fs::create_symlink(elsewhere.path(), InGame("Late"));
  Finish();
  EXPECT_TRUE(fs::is_empty(elsewhere.path()));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].line1,
            "[ダウンロード] ファイルがダウンロードできませんでした。以下のファイルが読み取り専用に"
            "なっていないかご確認下さい。");
  EXPECT_EQ(SysVar(48), -1);
}

TEST_F(DownloadTest, ABodyThatBreaksOffKeepsTheOldFileWhole) {
  ASSERT_TRUE(server_.ok());
  WriteFile("keep.bin", "the old file");
  SetStr(2, "before");
  RunFrame({Download(kWait, S(2), {server_.Url("/short/1000/100"), "keep.bin"})});
  Finish();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].line1, Interrupted("100"));
  EXPECT_EQ(FileText("keep.bin"), "the old file");
  EXPECT_EQ(Str(2), "before");
  EXPECT_EQ(ctx.waitDownload, 0);
  EXPECT_EQ(GameFiles(), std::vector<std::string>{"keep.bin"});
}

TEST_F(DownloadTest, LengthsAreBoundedAndNeverCutSilently) {
  ASSERT_TRUE(server_.ok());
  // An announced 300,000,000 bytes is refused at once.
  RunFrame({Download(0, 0, {server_.Url("/short/300000000/100"), "huge.bin"})});
  Finish();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].line1, Interrupted("100"));
  EXPECT_FALSE(Exists("huge.bin"));
  // A negative length is a failed download.
  RunFrame({Download(0, 0, {server_.Url("/negative"), "neg.bin"})});
  Finish();
  Poll();
  EXPECT_EQ(SysVar(48), -1);
  EXPECT_FALSE(Exists("neg.bin"));
  // A body longer than announced: the announced bytes only.
  RunFrame({Download(0, 0, {server_.Url("/overlong"), "long.bin"})});
  Finish();
  EXPECT_EQ(FileText("long.bin"), "0123456789");
}

TEST_F(DownloadTest, ABodyWithoutALengthEndsAtOneHundredMillionBytes) {
  ASSERT_TRUE(server_.ok());
  RunFrame({Download(0, 0, {server_.Url("/nolength/100000001"), "cap.bin"})});
  Finish();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].line1, Interrupted("100000001"));
  EXPECT_FALSE(Exists("cap.bin"));
  Poll();
  EXPECT_EQ(SysVar(48), -1);
}

TEST_F(DownloadTest, AReadOnlyDestinationGetsTheCopyReportAndStaysAsItWas) {
  ASSERT_TRUE(server_.ok());
  WriteFile("ro.bin", "protected");
  fs::permissions(InGame("ro.bin"), fs::perms::owner_read | fs::perms::group_read);
  RunFrame({Download(0, 0, {server_.Url("/data/50"), "ro.bin"})});
  Finish();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].line1,
            "[ダウンロード] ファイルがダウンロードできませんでした。以下のファイルが読み取り専用に"
            "なっていないかご確認下さい。");
  EXPECT_EQ(boxes[0].line2, InGame("ro.bin").string());
  EXPECT_EQ(FileText("ro.bin"), "protected");
  EXPECT_EQ(GameFiles(), std::vector<std::string>{"ro.bin"});
}

TEST_F(DownloadTest, AWriteThatFailsLeavesTheDestinationUntouched) {
  ASSERT_TRUE(server_.ok());
  WriteFile("full.bin", "the old file");
  {
    // The file-size limit makes the write fail part way, as a full disk would.
    const FileSizeLimit limit(5000);
    RunFrame({Download(0, 0, {server_.Url("/data/20000"), "full.bin"})});
    Finish();
  }
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].line2, InGame("full.bin").string());
  EXPECT_EQ(FileText("full.bin"), "the old file");
  EXPECT_EQ(GameFiles(), std::vector<std::string>{"full.bin"});
  EXPECT_EQ(SysVar(48), -1);
}

TEST_F(DownloadTest, ALargeBodyIsWrittenAsItArrivesAndAFailureThenStillKeepsTheOldFile) {
  ASSERT_TRUE(server_.ok());
  WriteFile("big.bin", "the old file");
  {
    // Three megabytes: the temporary file is begun during the transfer. The size limit
    // stops its second megabyte.
    const FileSizeLimit limit(1500000);
    RunFrame({Download(0, 0, {server_.Url("/data/3000000"), "big.bin"})});
    Finish();
  }
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].line2, InGame("big.bin").string());
  EXPECT_EQ(FileText("big.bin"), "the old file");
  EXPECT_EQ(GameFiles(), std::vector<std::string>{"big.bin"});
  // Without the limit the same body replaces it whole.
  RunFrame({Download(0, 0, {server_.Url("/data/3000000"), "big.bin"})});
  Finish();
  EXPECT_EQ(FileText("big.bin"), ServerPattern(3000000));
  EXPECT_EQ(GameFiles(), std::vector<std::string>{"big.bin"});
  EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(DownloadTest, ADestinationBesideWhichNoFileCanBeMadeGetsTheTemporaryFileReport) {
  ASSERT_TRUE(server_.ok());
  // A path just short of the system's limit: the file itself may be made, but no temporary
  // name beside it (always longer) can, whoever runs the test (permission bits would not
  // stop root).
  const size_t length = 4080;  // of the whole path
  const std::string name = "file.bin";
  std::string target;
  while (folder_.path().size() + 1 + target.size() + 200 + name.size() < length) {
    target += std::string(200, 'd') + "/";
  }
  target += std::string(length - folder_.path().size() - 2 - target.size() - name.size(), 'e');
  target += "/" + name;
  ASSERT_EQ(InGame(target).string().size(), length);
  RunFrame({Download(0, 0, {server_.Url("/data/5"), target})});
  Finish();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].line1, "ネット接続エラー：一時ファイルが作成できませんでした");
  EXPECT_EQ(boxes[0].line3, "アクセス制限などの設定をご確認ください");
  EXPECT_FALSE(Exists(target));
  for (const std::string& name : GameFiles()) EXPECT_EQ(name.find("tmp"), std::string::npos);
}

TEST_F(DownloadTest, AServerThatTricklesFailsAtTheLowSpeedLimitAndKeepsTheOldFileWhole) {
  ASSERT_TRUE(server_.ok());
  WriteFile("drip.bin", "the old file");
  // Two bytes a second, under the low speed for the whole (shortened) stall limit: the eight
  // seconds the body would take never run out.
  Net_Options options;
  options.stallSeconds = 2;
  Net_SetOptions(options);
  Start({Download(kWait, 0, {server_.Url("/drip/16"), "drip.bin"}), Calc(V(5), 1, 0, kLits)});
  Frame();
  Finish();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].line1, Interrupted("16"));
  EXPECT_EQ(SysVar(48), -1);
  EXPECT_EQ(FileText("drip.bin"), "the old file");
  EXPECT_EQ(GameFiles(), std::vector<std::string>{"drip.bin"});
  RunToEnd();
  EXPECT_EQ(Var(5), 1);
}

TEST_F(DownloadTest, ASilentServerFailsAtTheStallLimitAndTheWaiterGoesOn) {
  ASSERT_TRUE(server_.ok());
  Net_Options options;
  options.stallSeconds = 1;
  Net_SetOptions(options);
  Start({Download(kWait, 0, {server_.Url("/silent"), "s.bin"}), Calc(V(5), 1, 0, kLits)});
  Frame();
  Finish();
  Poll();
  EXPECT_EQ(SysVar(48), -1);
  EXPECT_TRUE(boxes.empty());  // nothing had arrived: silent, like a failed connection
  RunToEnd();
  EXPECT_EQ(Var(5), 1);
  EXPECT_FALSE(Exists("s.bin"));
}

}  // namespace
