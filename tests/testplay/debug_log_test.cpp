// The debug log's shown tail and the bytes of its saved file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "game_globals.h"
#include "harness/file_text.h"
#include "platform/headless.h"
#include "platform/sys.h"
#include "testplay/debug_log.h"

namespace {

const std::string kToken("\x01\x02\x01", 3);

TEST(DebugLog, TheWindowShowsTheLastTwoThousandBytes) {
  EXPECT_EQ(DebugLogShownText(""), "");
  const std::string shortLog = "a" + kToken + "b\r\n";
  EXPECT_EQ(DebugLogShownText(shortLog), "a\\b\r\n");
  // "あ" in CP932 (0x82 0xA0) straddles the cut: its second byte is the first one shown.
  const std::string head(10, 'x');
  const std::string rest = std::string(1996, 'y') + kToken;  // with "\xA0": 2,000 bytes
  const std::string log = head + "\x82" + "\xA0" + rest;
  const std::string_view tail = DebugLogTail(log);
  ASSERT_EQ(tail.size(), 2000u);
  EXPECT_EQ(tail.front(), '\xA0');
  EXPECT_EQ(tail.data(), log.data() + log.size() - 2000);  // a view, never a copy
  EXPECT_EQ(DebugLogShownText(log), "\xA0" + std::string(1996, 'y') + "\\");
  // Exactly 2,000 bytes: all of it.
  EXPECT_EQ(DebugLogTail(std::string(2000, 'z')).size(), 2000u);
}

TEST(DebugLog, TheSavedTextDropsTheCarriageReturnsBeforeEachLineFeed) {
  struct Case {
    std::string log, text;
  };
  const Case cases[] = {
      {"", ""},
      {"a\r\nb\r\r\nc", "a\nb\nc"},
      {"a\r\r\r\n\r\n", "a\n\n"},
      {"a\rb\r", "a\rb\r"},  // a CR before anything else stays
      {"x" + kToken + "y\r\n", "x\\y\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(DebugLogFileText(c.log), c.text) << c.log;
}

TEST(DebugLog, SaveWritesDebugLogTxtWithOneCrLfPerLine) {
  const std::filesystem::path folder =
      std::filesystem::path(::testing::TempDir()) / ("debuglog_" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  ScopedGlobals globals;
  Headless_Start({});
  G().ProgramFolder = folder.string() + "/";
  for (const auto& [log, bytes] :
       {std::pair<std::string, std::string>{"a\r\nb\r\r\nc", "a\r\nb\r\nc"}, {"", ""}}) {
    G().DebugLogText = log;
    ASSERT_TRUE(SaveDebugLogFile());
    EXPECT_EQ(Harness_ReadFileText(folder / "DebugLog.txt"), bytes);
  }
  Sys_End();
  std::filesystem::remove_all(folder);
}

}  // namespace
