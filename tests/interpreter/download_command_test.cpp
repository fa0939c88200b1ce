// Event command 260 against a real server on 127.0.0.1: where files land, the text it
// stores, what goes out on the wire, the reports, the busy and wait rules, the progress
// figures and the abort through system variable 48.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "download_fixture.h"
#include "platform/shared_library.h"
#include "platform/timer.h"

namespace {

// One placement case: the path served by the local server, the command's target string, the
// expected file relative to the game folder, and that file's expected contents.
struct PlaceCase {
  const char* name;
  std::string path;    // on the server
  std::string target;  // string 1 of the command
  std::string stored;  // relative to the game folder
  std::string bytes;
};

// After each download, system variable 48 reads 1 and 51 reads the HTTP status 200. A URL naming a
// folder stores index.htm, and the query is left out of the name. A named target overrides the
// URL's name, backslashes in the target become folders, and an empty target means the game folder.
TEST_F(DownloadTest, TheFileLandsWhereTheTargetAndTheUrlSay) {
  ASSERT_TRUE(server_.ok());
  const std::vector<PlaceCase> cases = {
      {"a folder's URL", "/dir/", "Net/", "Net/index.htm", "ok"},
      {"the query is no part of the name", "/a/file.txt?x=1", "", "file.txt", "ok"},
      {"a named target ignores the URL's name", "/data/30", "Net/data.txt", "Net/data.txt",
       ServerPattern(30)},
      {"nested folders, backslashes", "/data/5", "One\\Two\\", "One/Two/5", ServerPattern(5)},
      {"an empty target is the game folder", "/data/12", "", "12", ServerPattern(12)},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    RunFrame({Download(0, 0, {server_.Url(c.path), c.target})});
    Finish();
    EXPECT_EQ(FileText(c.stored), c.bytes);
    EXPECT_EQ(SysVar(48), 1);
    EXPECT_EQ(SysVar(51), 200);
  }
  EXPECT_TRUE(boxes.empty());
  // No temporary file stays behind.
  for (const std::string& name : GameFiles()) EXPECT_EQ(name.find("tmp"), std::string::npos);
}

// A URL with only a host is named after the host, and a trailing slash gives index.htm. The query
// is dropped even when it contains a slash, and a string without a scheme yields no name. Usable
// names exclude empty, ".", "..", either slash and control characters, and they must be shorter
// than 2560 characters.
TEST(DownloadRules, TheNameOfAUrl) {
  EXPECT_EQ(DownloadFileName("http://host"), "host");
  EXPECT_EQ(DownloadFileName("http://host/dir/"), "index.htm");
  EXPECT_EQ(DownloadFileName("http://host/a/b.txt?x=1/2"), "b.txt");
  EXPECT_EQ(DownloadFileName("/abc"), std::nullopt);
  EXPECT_EQ(DownloadFileName("abc"), std::nullopt);
  for (const char* bad : {"", ".", "..", "a\\b", "a/b", "a\x1f"}) {
    EXPECT_FALSE(IsUsableDownloadName(bad)) << bad;
  }
  EXPECT_TRUE(IsUsableDownloadName("a%20b:1.txt"));  // "%" and ":" are ordinary in URLs
  EXPECT_TRUE(IsUsableDownloadName(std::string(2559, 'n')));
  EXPECT_FALSE(IsUsableDownloadName(std::string(2560, 'n')));
}

// With kFetchOnly the body goes only into S(3), with \v[1] expanded to 4321; no file is created
// under the target folder.
TEST_F(DownloadTest, FetchOnlyStoresTheTextWithItsCodesExpandedAndWritesNoFile) {
  ASSERT_TRUE(server_.ok());
  SetVar(1, 4321);
  // The server's text is CP932 "値は\v[1]です"; the game's code page is 932.
  RunFrame({Download(kFetchOnly, S(3), {server_.Url("/cp932"), "Net/"})});
  Finish();
  EXPECT_EQ(Str(3), "値は4321です");
  EXPECT_FALSE(Exists("Net/cp932"));
  EXPECT_EQ(SysVar(48), 1);
  EXPECT_TRUE(boxes.empty());
}

// In this code, option bit 8 together with isUtf8 = 1 lets the same body fill S(2) and also be
// written to the file.
TEST_F(DownloadTest, AStringVariableReceivesTheTextOfAFileDownloadToo) {
  ASSERT_TRUE(server_.ok());
  G().BasicData.isUtf8 = 1;
  // Option bit 8: the text is UTF-8 already.
  RunFrame({Download(0, S(2), {server_.Url("/dir/"), "got.txt"}, 1 << 8)});
  Finish();
  EXPECT_EQ(Str(2), "ok");
  EXPECT_EQ(FileText("got.txt"), "ok");
}

// A 404 sets 48 to -1, 51 to 404 and 43 to -1. It leaves S(3) as it was, writes no file and shows
// no box.
TEST_F(DownloadTest, ANotFoundPageFailsWithoutABoxAndLeavesTheVariable) {
  ASSERT_TRUE(server_.ok());
  SetStr(3, "before");
  RunFrame({Download(0, S(3), {server_.Url("/status/404"), "x.txt"})});
  Finish();
  Poll();
  EXPECT_EQ(SysVar(48), -1);
  EXPECT_EQ(SysVar(51), 404);
  EXPECT_EQ(SysVar(43), -1);
  EXPECT_EQ(Str(3), "before");
  EXPECT_FALSE(Exists("x.txt"));
  EXPECT_TRUE(boxes.empty());
}

// A result operand of -4 stops the command before any request: nothing is busy, no box appears,
// and the server sees nothing, even with an escaping target.
TEST_F(DownloadTest, MinusFourInTheResultDoesNothingAtAll) {
  ASSERT_TRUE(server_.ok());
  RunFrame({Download(0, -4, {server_.Url("/data/3"), "../outside.txt"})});
  EXPECT_FALSE(G().NetDownload.Busy());
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(server_.Requests().empty());
}

// The second command finds the first still busy, so it shows a box whose second line is the URL
// with \v[1] unexpanded. The first download then completes, and the second never writes a file.
TEST_F(DownloadTest, ASecondCommandWhileBusyShowsTheUrlAsWrittenAndTheFirstGoesOn) {
  ASSERT_TRUE(server_.ok());
  const std::string written = server_.Url("/data/\\v[1]");
  RunFrame({Download(0, 0, {server_.Url("/trickle/300"), "first.bin"}),
            Download(0, 0, {written, "second.bin"})});
  Frame();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].line1, "前のインターネット接続が未終了です、以下のURLに接続できませんでした");
  EXPECT_EQ(boxes[0].line2, written);
  Finish();
  EXPECT_EQ(FileText("first.bin"), ServerPattern(300));
  EXPECT_FALSE(Exists("second.bin"));
}

// With libcurl blocked, only the first of two waiting downloads shows a box; both release their
// waits, so V(5) is set. No file is written and the server receives nothing.
TEST_F(DownloadTest, WithoutLibcurlTheFirstDownloadReportsOnceAndTheGameGoesOn) {
  ASSERT_TRUE(server_.ok());
  Sys_BlockSharedLibraryForTests("libcurl.so.4", true);
  Net_ReopenLibraryForTests();
  const std::string url = server_.Url("/data/5");
  Start({Download(kWait, 0, {url, "a.bin"}), Download(kWait, 0, {url, "b.bin"}),
         Calc(V(5), 1, 0, kLits)});
  Frame();
  Finish();
  Frame();
  Finish();
  RunToEnd();
  Poll();
  // The library is unblocked before the first ASSERT, so an early return cannot leave it blocked
  // for later tests.
  Sys_BlockSharedLibraryForTests("libcurl.so.4", false);
  Net_ReopenLibraryForTests();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].line1, "ファイル 5 のダウンロードに失敗しました");
  EXPECT_EQ(boxes[0].line2, url);
  EXPECT_EQ(SysVar(48), -1);
  EXPECT_EQ(Var(5), 1);
  EXPECT_TRUE(GameFiles().empty());
  EXPECT_TRUE(server_.Requests().empty());
}

// kWait sets waitDownload while the transfer runs; the calc stays unrun until the download
// finishes and clears it.
TEST_F(DownloadTest, TheWaitingContextRunsOnOnlyAfterTheDownload) {
  ASSERT_TRUE(server_.ok());
  Start({Download(kWait, 0, {server_.Url("/trickle/200"), "w.bin"}), Calc(V(5), 1, 0, kLits)});
  Frame();
  EXPECT_EQ(ctx.waitDownload, 1);
  Frame();
  EXPECT_EQ(Var(5), 0);
  Finish();
  EXPECT_EQ(ctx.waitDownload, 0);
  RunToEnd();
  EXPECT_EQ(Var(5), 1);
}

// The waiting context moves when the vector grows, and the finished download must clear
// waitDownload at its new address. A context destroyed mid-download must not be written to, but
// its file is still stored.
TEST_F(DownloadTest, TheWaitFollowsAMovedContextAndForgetsADestroyedOne) {
  ASSERT_TRUE(server_.ok());
  std::vector<Game_Interpreter> contexts(1);
  contexts[0].Reset(false);
  contexts[0].RunOwnCopy(Script({Download(kWait, 0, {server_.Url("/trickle/200"), "a.bin"})}));
  contexts[0].Update();
  ASSERT_EQ(contexts[0].waitDownload, 1);
  // The vector grows: the waiting context moves.
  contexts.resize(64);
  Finish();
  EXPECT_EQ(contexts[0].waitDownload, 0);

  {
    Game_Interpreter doomed;
    doomed.Reset(false);
    doomed.RunOwnCopy(Script({Download(kWait, 0, {server_.Url("/trickle/200"), "b.bin"})}));
    doomed.Update();
    ASSERT_EQ(doomed.waitDownload, 1);
  }
  // The download ends after its waiter is gone; AddressSanitizer watches the write.
  Finish();
  EXPECT_EQ(FileText("b.bin"), ServerPattern(200));
}

// Bit 4 sends a POST. A <<CONTENT>> header sets the Content-Type and leaves the rest as the body,
// and without one the type is form-urlencoded. Bit 6 encodes the body: a space becomes + and a
// slash becomes %2F. Every request carries the same User-Agent and no Expect header.
TEST_F(DownloadTest, PostTextsGoOutAsTheGameWroteThem) {
  ASSERT_TRUE(server_.ok());
  G().BasicData.isUtf8 = 0;
  const int32_t post = 1 << 4;
  RunFrame({Download(kFetchOnly, 0,
                     {server_.Url("/p1"), "", "<<CONTENT>>text/plain<<CONTENT_END>>a=1"}, post)});
  Finish();
  RunFrame({Download(kFetchOnly, 0, {server_.Url("/p2"), "", "name=あ&x=1"}, post)});
  Finish();
  // Bit 6 form-encodes the whole text.
  RunFrame({Download(kFetchOnly, 0, {server_.Url("/p3"), "", "a=1 2&b=x/y"}, post | 1 << 6)});
  Finish();
  const std::vector<RecordedRequest> seen = server_.Requests();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].line, "POST /p1 HTTP/1.1");
  EXPECT_EQ(seen[0].Header("Content-Type"), "text/plain");
  EXPECT_EQ(seen[0].body, "a=1");
  EXPECT_EQ(seen[1].Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(seen[1].body, "name=\x82\xA0&x=1");  // in the game's code page
  EXPECT_EQ(seen[2].body, "a=1+2&b=x%2Fy");
  for (const RecordedRequest& r : seen) {
    EXPECT_EQ(r.Header("User-Agent"), "ORLE RPG EDITOR");
    EXPECT_FALSE(r.HasHeader("Expect"));
  }
}

// Bit 2 encodes the query after the first question mark, in the game's code page.
TEST_F(DownloadTest, TheQueryIsEncodedOnlyWhenAskedAndOnlyAfterTheFirstQuestionMark) {
  ASSERT_TRUE(server_.ok());
  G().BasicData.isUtf8 = 0;
  const std::string query = "a b&c=d~e/f*g-h.i_j!kあ";
  RunFrame({Download(kFetchOnly, 0, {server_.Url("/q?" + query), ""}, 1 << 2)});
  Finish();
  RunFrame({Download(kFetchOnly, 0, {server_.Url("/r?x y"), ""})});
  Finish();
  const std::vector<RecordedRequest> seen = server_.Requests();
  ASSERT_EQ(seen.size(), 2u);
  // Python's urllib.parse.quote_plus(bytes, safe="&*=") of the CP932 bytes, with "~" also
  // encoded.
  EXPECT_EQ(seen[0].line, "GET /q?a+b&c=d%7Ee%2Ff*g-h.i_j%21k%82%A0 HTTP/1.1");
  // Unasked, a raw space still cannot go out raw.
  EXPECT_EQ(seen[1].line, "GET /r?x%20y HTTP/1.1");
  EXPECT_EQ(seen[1].Header("Accept"), "*/*");
}

// The proxy is given by Proxy and ProxyPort. An empty Proxy falls back to the environment, while
// "NO" bypasses it.
TEST_F(DownloadTest, TheProxyOfGameIniRoutesTheRequest) {
  LoopbackServer proxy;
  ASSERT_TRUE(server_.ok() && proxy.ok());
  // A named proxy: the target's name is never looked up here, the proxy gets it whole.
  G().Proxy = "127.0.0.1";
  G().ProxyPort = std::to_string(proxy.port());
  RunFrame({Download(kFetchOnly, S(1), {"http://example.invalid/x", ""})});
  Finish();
  EXPECT_EQ(Str(1), "ok");
  // "NO" goes direct even when the environment names a proxy.
  ::setenv("http_proxy", ("http://127.0.0.1:" + std::to_string(proxy.port())).c_str(), 1);
  G().Proxy = "NO";
  RunFrame({Download(kFetchOnly, 0, {server_.Url("/direct"), ""})});
  Finish();
  // Empty: the system's settings, here the environment's proxy.
  G().Proxy = "";
  RunFrame({Download(kFetchOnly, 0, {server_.Url("/via"), ""})});
  Finish();
  const std::vector<RecordedRequest> viaProxy = proxy.Requests();
  ASSERT_EQ(viaProxy.size(), 2u);
  // The proxy receives the absolute URL in the request line.
  EXPECT_EQ(viaProxy[0].line, "GET http://example.invalid/x HTTP/1.1");
  EXPECT_EQ(viaProxy[1].line, "GET " + server_.Url("/via") + " HTTP/1.1");
  const std::vector<RecordedRequest> direct = server_.Requests();
  ASSERT_EQ(direct.size(), 1u);
  EXPECT_EQ(direct[0].line, "GET /direct HTTP/1.1");
}

// Trace: with 10000 bytes in total, 4096 bytes at 2000 ms give 2 seconds, 2048 bytes per second
// and 5904 / 2048 = 2 seconds left, truncated. The next 4096 at 2500 ms give 8192 bytes, still 2
// seconds, 4096 per second and 1808 / 4096 = 0 seconds left. With an unknown length, the remaining
// figure is left as it was.
TEST(DownloadRules, ProgressFiguresFromWorkedNumbers) {
  // received, elapsed seconds, speed, remaining seconds, status
  const auto figures = [](const Game_DownloadFigures& f) {
    return std::array<int32_t, 5>{f.receivedBytes, f.elapsedSeconds, f.bytesPerSecond,
                                  f.remainingSeconds, f.status};
  };
  Game_DownloadFigures f;
  f.totalBytes = 10000;
  AddDownloadBlock(f, 4096, 2000);
  EXPECT_EQ(figures(f), (std::array<int32_t, 5>{4096, 2, 2048, 2, 0}));
  AddDownloadBlock(f, 4096, 2500);
  EXPECT_EQ(figures(f), (std::array<int32_t, 5>{8192, 2, 4096, 0, 0}));

  Game_DownloadFigures early;
  early.totalBytes = 10000;
  AddDownloadBlock(early, 300, 500);  // elapsed 0 counts as 1
  EXPECT_EQ(early.bytesPerSecond, 300);

  Game_DownloadFigures unknown;
  unknown.totalBytes = kDownloadUnknownLength;
  unknown.remainingSeconds = 77;
  AddDownloadBlock(unknown, 1000, 3000);
  EXPECT_EQ(unknown.remainingSeconds, 77);
  // A clock difference past the int32 range stays whole.
  AddDownloadBlock(unknown, 1000, 5'000'000'000LL);
  EXPECT_EQ(unknown.elapsedSeconds, 5'000'000);
}

// When idle, 43 to 47 read 0, 48 reads -1 and 51 reads 0. During a 1000-byte trickle, 48 stays 0,
// 43 never falls or passes 1000, and 44 reads the total once bytes arrive.
TEST_F(DownloadTest, FiguresRiseDuringATrickleAndStartFromTheirIdleValues) {
  ASSERT_TRUE(server_.ok());
  Poll();
  EXPECT_EQ((std::array<int32_t, 6>{SysVar(43), SysVar(44), SysVar(45), SysVar(46), SysVar(47),
                                    SysVar(48)}),
            (std::array<int32_t, 6>{0, 0, 0, 0, 0, -1}));
  EXPECT_EQ(SysVar(51), 0);
  RunFrame({Download(0, 0, {server_.Url("/trickle/1000"), "t.bin"})});
  int32_t last = 0;
  int frames = 0;
  // The cap on iterations keeps a stuck worker from hanging the test.
  while (G().NetDownload.Busy() && frames < 100000) {
    G().NetDownload.WaitForWorker(20);
    Poll();
    ++frames;
    // Once the last poll finds the download done, the loop stops before the checks that hold only
    // while busy.
    if (!G().NetDownload.Busy()) break;
    EXPECT_EQ(SysVar(48), 0);
    EXPECT_GE(SysVar(43), last);
    last = SysVar(43);
    if (last > 0) {
      EXPECT_EQ(SysVar(44), 1000);
    }
    EXPECT_LE(SysVar(43), 1000);
  }
  EXPECT_GT(last, 0);
  EXPECT_EQ(SysVar(48), 1);
  EXPECT_EQ(SysVar(43), 1000);

  // A body without a length reads 44 as -1.
  RunFrame({Download(0, 0, {server_.Url("/chunked/100"), "c.bin"})});
  Finish();
  EXPECT_EQ(SysVar(44), -1);
  EXPECT_EQ(SysVar(43), 100);
}

// Writing -1 into 48 aborts at once and releases the waiter without a box. The earlier t.bin keeps
// its old text, and no other file remains.
TEST_F(DownloadTest, MinusOneInto48AbortsAndReleasesTheWaiterWithoutABox) {
  ASSERT_TRUE(server_.ok());
  WriteFile("t.bin", "old");
  Start({Download(kWait, 0, {server_.Url("/trickle/100000"), "t.bin"}), Calc(V(5), 1, 0, kLits)});
  Frame();
  SetSysVar(48, 5);  // any other value does nothing
  EXPECT_TRUE(G().NetDownload.Busy());
  SetSysVar(48, -1);
  EXPECT_FALSE(G().NetDownload.Busy());
  EXPECT_EQ(SysVar(48), -1);
  Poll();
  EXPECT_EQ(SysVar(48), -1);
  EXPECT_EQ(ctx.waitDownload, 0);
  RunToEnd();
  EXPECT_EQ(Var(5), 1);
  EXPECT_EQ(FileText("t.bin"), "old");
  EXPECT_EQ(GameFiles(), std::vector<std::string>{"t.bin"});
  EXPECT_TRUE(boxes.empty());
  // Idle: another abort changes nothing, and a new download runs.
  SetSysVar(48, -1);
  RunFrame({Download(0, 0, {server_.Url("/data/4"), "t.bin"})});
  Finish();
  EXPECT_EQ(FileText("t.bin"), ServerPattern(4));
}

// A refused host is matched as host:port, and its box shows the URL. A target starting with ".."
// makes no request and creates no folder; it shows a box only in test play.
TEST_F(DownloadTest, RefusedHostsAndTestPlayTargetsAreReported) {
  ASSERT_TRUE(server_.ok());
  G().NetDownload.refusedHosts = {"localhost:" + std::to_string(server_.port())};
  RunFrame({Download(0, 0, {server_.Url("/data/1"), "x"})});
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].line1, "公式サイトのURLには接続できません");
  EXPECT_EQ(boxes[0].line2, "URL : " + server_.Url("/data/1"));
  G().NetDownload.refusedHosts.clear();

  // ".." that the command's own check lets through is stopped by the download: silently,
  // and with the test-play report in test play.
  RunFrame({Download(0, 0, {server_.Url("/data/1"), "..x/y"})});
  EXPECT_EQ(boxes.size(), 1u);
  G().TestPlayMode = 1;
  RunFrame({Download(0, 0, {server_.Url("/data/1"), "..x/y"})});
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].line1,
            "[ダウンロード] ﾃｽﾄ専用ｴﾗｰ:絶対ｱﾄﾞﾚｽ指定か上位ﾌｫﾙﾀﾞ指定(..)が行われています。");
  EXPECT_TRUE(server_.Requests().empty());
  EXPECT_FALSE(Exists("..x"));
  Poll();
  EXPECT_EQ(SysVar(48), -1);
}

// Each row gives the seconds counter, the expected start wait and the expected closing pause, in
// ms. Waits grow through a burst from 100 to 106: 0, 200, 400, 400, 1400, 2400, 2400. After a long
// gap, the counter at 200 gets 0 and 900 again.
TEST(DownloadRules, PacingSlowsBurstsToOtherHosts) {
  // Stamps of the seconds counter, newest first; -100 unused.
  std::array<int32_t, 7> stamps;
  stamps.fill(-100);
  const std::vector<std::array<int32_t, 3>> requests = {
      // now, start wait, closing pause
      {100, 0, 900},     {101, 200, 1000},  {102, 400, 1100},  {103, 400, 1100},
      {104, 1400, 1400}, {105, 2400, 1800}, {106, 2400, 1800}, {200, 0, 900},
  };
  for (const auto& [now, start, closing] : requests) {
    SCOPED_TRACE(now);
    const Game_DownloadPacing pacing = PaceDownload(stamps, now);
    EXPECT_EQ(pacing.startWaitMs, start);
    EXPECT_EQ(pacing.closingPauseMs, closing);
  }
  EXPECT_EQ(stamps[6], -100);  // the seventh slot never takes a stamp
}

TEST_F(DownloadTest, TheThirdRequestWithinHalfAMinuteWaitsOnTheGameThreadButLocalhostNever) {
  ASSERT_TRUE(server_.ok());
  const auto startWait = [&](const std::string& host) {
    const int64_t before = Time_GetMicros();
    RunFrame({Download(0, 0, {server_.Url("/data/1", host), "p.bin"})});
    // Microseconds are turned into milliseconds, and the wait is measured before Finish.
    const int64_t waited = (Time_GetMicros() - before) / 1000;
    Finish();
    EXPECT_EQ(SysVar(48), 1);
    return waited;
  };
  EXPECT_LT(startWait("localhost"), 100);
  EXPECT_LT(startWait("localhost"), 100);
  EXPECT_LT(startWait("localhost"), 100);
  EXPECT_LT(startWait("127.0.0.1"), 100);
  EXPECT_GE(startWait("127.0.0.1"), 200);
  const int64_t third = startWait("127.0.0.1");
  EXPECT_GE(third, 400);
  EXPECT_LT(third, 500);
}

}  // namespace
