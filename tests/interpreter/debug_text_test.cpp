// Event command 106: the message box, the picture and value watches with their relative IDs,
// and the plain text logged with its location while the debug window is open.
#include <string>
#include <vector>

#include "data/text_convert.h"
#include "platform/headless.h"
#include "script_fixture.h"

namespace {

Game_EventCommand DebugText(const std::string& text) {
  return Cmd(106, {}, 0, {text});
}

class DebugTextTest : public ScriptFixture {
 protected:
  void Run(std::vector<Game_EventCommand> commands, int32_t eventId, int32_t commonEventId) {
    Start(std::move(commands));
    ctx.eventId = eventId;
    ctx.commonEventId = commonEventId;
    RunToEnd();
  }
  static std::string InCodePage(const std::string& utf8) {
    return Utf8ToCodePage(utf8, GameCodePageName());
  }
};

TEST_F(DebugTextTest, APlainTextIsLoggedWithItsLocationOnlyWhileTheWindowIsOpen) {
  // Line 12 of map event 3.
  std::vector<Game_EventCommand> list(12, Cmd(103, {}, 0, {"x"}));
  list.push_back(DebugText("first line\nsecond line"));
  Run(list, 3, -1);
  EXPECT_EQ(G().DebugLogText, "");
  G().DebugWindowOpen = 1;
  Run(list, 3, -1);
  EXPECT_EQ(G().DebugLogText, InCodePage("first line\r\nsecond line -->[MapEv3/12行]\r\n"));
  EXPECT_EQ(G().DebugLogChanged, 1);
  // Values are expanded and tokens left out; a common event names itself.
  G().DebugLogText.clear();
  SetVar(1, 7);
  Run({DebugText("v=\\v[1]\\c[2]!")}, -1, 4);
  EXPECT_EQ(G().DebugLogText, InCodePage("v=7! -->[ｺﾓﾝ4/0行]\r\n"));
}

TEST_F(DebugTextTest, TheMessageBoxShowsInEveryMode) {
  Headless_Start({});
  SetVar(1, 7);
  Run({DebugText("MessageBox:\\v[1]")}, 3, -1);
  const std::vector<std::string> log = Headless_MessageLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], "Message: 7");
  EXPECT_EQ(G().DebugLogText, "");
}

TEST_F(DebugTextTest, WatchesTakeTheirNumbersAndMakeRelativeIdsAbsolute) {
  G().DebugWindowOpen = 1;
  Run({DebugText("PictureWatch:ON=5"), DebugText("PictureWatch:ON=6"), DebugText("PictureWatch:5")},
      3, -1);
  EXPECT_EQ(G().PictureWatchSet, (std::set<int32_t>{6}));
  EXPECT_EQ(G().DebugLogText, InCodePage("# 開始 ﾋﾟｸﾁｬ番号監視 5\r\n# 開始 ﾋﾟｸﾁｬ番号監視 6\r\n"
                                         "# 終了 ﾋﾟｸﾁｬ番号監視 5\r\n"));

  SetVar(2, 2000009);
  Run({DebugText("ValWatch:ON=1600003"), DebugText("ValWatch:ON=\\v[2]"),
       DebugText("ValWatch:ON=9190004"), DebugText("ValWatch:OFF=2000009"),
       DebugText("ValWatch:ON=abc")},
      3, 12);
  EXPECT_EQ(G().ValueWatchSet, (std::set<int32_t>{0, 9100034, 15001203}));

  // A map event's self variable without a map event: reported, nothing watched.
  G().ValueWatchSet.clear();
  Run({DebugText("ValWatch:ON=1100002")}, -1, 12);
  EXPECT_TRUE(G().ValueWatchSet.empty());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].line1.find("=> 1100002"), std::string::npos);
  Run({DebugText("ValWatch:ON=1100002")}, 3, -1);
  EXPECT_EQ(G().ValueWatchSet, (std::set<int32_t>{1000032}));
}

}  // namespace
