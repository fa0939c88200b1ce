// Event command 122 on texts alone: each operation's result in the target and in the
// source variable, the two expansions, number targets, the cutting loops that must end on
// any bytes, the queries that need no files, and the text-input field's one-at-a-time rule.
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/inp.h"
#include "platform/sys.h"
#include "script_fixture.h"

namespace string_operation_test {

constexpr int32_t kFromVariable = 1, kFromVariableIndirect = 2, kTyped = 3;
constexpr int32_t kIndirect = 0x10;

Game_EventCommand StringOp(int32_t target, int32_t option, int32_t source = 0,
                           std::vector<std::string> strings = {}) {
  return Cmd(122, {target, option, source}, 0, std::move(strings));
}

class StringOperationTest : public ScriptFixture {
 protected:
  void Run(std::vector<Game_EventCommand> commands) {
    Start(std::move(commands));
    RunToEnd();
  }
};

struct TextCase {
  const char* what;
  int32_t option;
  std::string targetBefore;
  std::string sourceText;  // string 0, or string variable 2 for the variable sources
  std::string targetAfter;
  std::string sourceAfter;  // string variable 2 afterwards (kind 1 only)
  std::string replacement = {};
};

TEST_F(StringOperationTest, EachOperationOnTextsAndTheSourceItCutsFrom) {
  const std::string colour = "\x01\x06\x02\x0e\x0e\x10\x01";  // the token of \c[2]
  const std::vector<TextCase> cases = {
      {"set", 0x000, "old", "new", "new", "new"},
      {"append", 0x100, "ab", "cd", "abcd", "cd"},
      {"an unknown operation sets", 0xC00, "ab", "cd", "cd", "cd"},
      {"0xF00 appends", 0xF00, "ab", "cd", "abcd", "cd"},
      {"first line", 0x200, "x", "one\r\ntwo", "one", "one\r\ntwo"},
      {"cut first line", 0x300, "x", "one\r\ntwo\nthree", "one", "two\nthree"},
      {"cut first line without a break", 0x300, "x", "single", "single", ""},
      {"cut first character", 0x400, "", "あいう", "あ", "いう"},
      {"a leading token is one character", 0x400, "", colour + "ab", colour, "ab"},
      {"cut last character", 0x40100, "", "abc", "c", "ab"},
      {"cut last of nothing", 0x40100, "", "", "", ""},
      {"strip tokens", 0x40000, "x", "a" + colour + "b", "ab", "a" + colour + "b"},
      {"remove all, also what a removal forms", 0x800, "aabbab", "ab", "", "ab"},
      {"replace goes on after the replacement", 0x900, "aaa", "a", "aaaaaa", "a", "aa"},
      {"replacing an empty text changes nothing", 0x900, "abc", "", "abc", "", "z"},
      {"before", 0xA00, "key=value", "=", "key", "="},
      {"after", 0xB00, "key=value", "=", "value", "="},
      {"before, not found", 0xA00, "key=value", "#", "<<NotFound>>", "#"},
      {"after, not found", 0xB00, "key=value", "#", "<<NotFound>>", "#"},
      {"after an empty text", 0xB00, "key", "", "<<NotFound>>", ""},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.what);
    SetStr(1, c.targetBefore);
    SetStr(2, c.sourceText);
    Run({StringOp(S(1), c.option | kFromVariable, S(2), {"", c.replacement})});
    EXPECT_EQ(Str(1), c.targetAfter);
    EXPECT_EQ(Str(2), c.sourceAfter);
  }
  EXPECT_TRUE(boxes.empty());
}

TEST_F(StringOperationTest, TextsAreExpandedTwiceFromTheCommandAndOnceFromAVariable) {
  SetVar(1, 7);
  SetStr(3, "\\v[1]");
  Run({StringOp(S(1), 0, 0, {"\\v[1]"}), StringOp(S(2), kFromVariable, S(3))});
  EXPECT_EQ(Str(1), "7");
  EXPECT_EQ(Str(2), "7");
  // A variable holding "\v[1]" as text: string 0 expands to it, the final step to 7.
  SetStr(4, "\\v[1]");
  Run({StringOp(S(5), 0, 0, {"\\s[4]"})});
  EXPECT_EQ(Str(5), "7");
}

TEST_F(StringOperationTest, NumberTargetsTakeTheLeadingNumber) {
  SetVar(3, 55);
  Run({StringOp(V(1), 0, 0, {"12abc"}),
       // A number variable's text reads "<<ERROR>>", so an append stores 0.
       StringOp(V(3), 0x100, 0, {"5"})});
  EXPECT_EQ(Var(1), 12);
  EXPECT_EQ(Var(3), 0);
}

TEST_F(StringOperationTest, IndirectTargetsAndSources) {
  SetVar(1, S(4));  // the target's ID
  SetVar(2, S(6));  // the source's ID
  SetStr(6, "first\nrest");
  Run({StringOp(V(1), kIndirect | 0x300 | kFromVariableIndirect, V(2))});
  EXPECT_EQ(Str(4), "first");
  EXPECT_EQ(Str(6), "rest");  // handed back to the variable the number names
}

TEST_F(StringOperationTest, CuttingCharactersEndsOnAnyBytes) {
  // A token whose length byte reads as -1, and a byte that starts no character: each loop
  // takes at least one byte per command, so "cut until empty" ends.
  for (const std::string& bytes : {std::string("\x01\xFF", 2), std::string("\x01\x01"),
                                   std::string("\x80\x80z"), std::string("\xE3\x81")}) {
    for (int32_t operation : {0x400, 0x40100}) {
      SCOPED_TRACE(operation);
      SetStr(2, bytes);
      int turns = 0;
      while (!Str(2).empty() && turns < 10) {
        Run({StringOp(S(1), operation | kFromVariable, S(2))});
        ++turns;
      }
      EXPECT_TRUE(Str(2).empty());
      EXPECT_LE(turns, 3);
    }
  }
  // The first-character cut reports a byte that starts no character, and takes it.
  boxes.clear();
  SetStr(2, "\x80z");
  Run({StringOp(S(1), 0x400 | kFromVariable, S(2))});
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].line1.find("【文字列操作】処理に失敗しました"), std::string::npos);
  EXPECT_EQ(Str(1), "\x80");
  EXPECT_EQ(Str(2), "z");
}

TEST_F(StringOperationTest, QueriesWithoutFiles) {
  struct Query {
    std::string text, answer;
    bool fromCommand;  // string 0, expanded first; else a variable's text, as it is
  };
  const std::vector<Query> queries = {
      {"<<GET_STRING_WIDTH_COUNT>>あa", "3", true},
      // The colour code is a token by the time the query reads it.
      {"<<GET_STRING_WIDTH_COUNT>>\\c[2]ab", "2", true},
      // Backslashes count one each; line breaks not at all.
      {"<<GET_STRING_WIDTH_COUNT>>a\\b\r\nc", "4", false},
      {"<<GET_TILE_FILENAME>>32", "<<NotFound>>", true},
      {"<<GET_TILE_FILENAME>>-1", "<<NotFound>>", true},
      {"<<GET_MAPEVENT_ID_FROM_NAME>>nobody", "-1", true},
      {"<<GET_MAPEVENT_NAME_FROM_ID>>5", "<<NotFound>>", true},
      {"<<GET_COMMONEVENT_ID_FROM_NAME>>Door", "12", true},
      {"<<GET_COMMONEVENT_ID_FROM_NAME>>Gate", "-1", true},
      {"<<GET_MAPEV_FILENAME>>1", "<<NotFound>>", true},
      {"<<GET_FILENAME_FROM_PICTURE>>1", "<<NotFound>>", true},
  };
  G().CommonEventNameMap["Door"] = 12;
  for (const Query& q : queries) {
    SCOPED_TRACE(q.text);
    SetStr(2, q.text);
    Run({q.fromCommand ? StringOp(S(1), 0x500, 0, {q.text})
                       : StringOp(S(1), 0x500 | kFromVariable, S(2))});
    EXPECT_EQ(Str(1), q.answer);
  }
}

TEST_F(StringOperationTest, TheTextInputKeepsThePrefixAndOpensOneFieldAtATime) {
  // Another field is open: the command waits, and runs once that field has closed.
  G().GameScreen.textInputActive = 1;
  SetStr(1, "Sir ");
  Start({StringOp(S(1), 0x100 | kTyped | 0x1000, 8), Calc(V(9), 1, 0, kLits)});
  Frame();
  Frame();
  EXPECT_EQ(Var(9), 0);
  EXPECT_EQ(ctx.textInput, 0);
  EXPECT_EQ(Str(1), "Sir ");
  G().GameScreen.textInputActive = 0;
  // The append keeps the target's text in front of what is typed. (The headless field with
  // nothing typed is confirmed at its first poll, in the same frame.)
  Frame();
  EXPECT_EQ(Var(9), 1);
  EXPECT_EQ(Str(1), "Sir ");
  EXPECT_EQ(G().GameScreen.textInputActive, 0);
  EXPECT_EQ(G().TextInputResult, 0);
  // A set replaces it: the field starts from nothing.
  Start({StringOp(S(1), kTyped, 8)});
  Frame();
  EXPECT_EQ(Str(1), "");
}

TEST_F(StringOperationTest, TypedTextIsStoredAfterThePrefixWithItsBackslashesKept) {
  Headless_Config config;
  config.script[2].text = "a\\b";
  config.script[3].keys = {0x1C};
  config.script[5].text = "abcdef";
  config.script[6].keys = {0x1C};
  Headless_Start(config);
  const auto pass = [&] {
    Sys_BeginPass();
    Frame();
  };
  SetStr(1, "pre");
  Start({StringOp(S(1), 0x100 | kTyped, 8)});
  pass();
  pass();
  EXPECT_EQ(G().GameScreen.textInputActive, 1);  // typed, not yet confirmed
  pass();
  EXPECT_EQ(G().GameScreen.textInputActive, 0);
  EXPECT_EQ(Str(1),
            "prea\x01\x02\x01"
            "b");  // the backslash cannot start a code
  // A limit of 2 allows 4 characters in a UTF-8 game of version 230 or later.
  G().BasicData.isUtf8 = 1;
  Start({StringOp(S(1), kTyped, 2)});
  pass();
  pass();
  pass();
  EXPECT_EQ(Str(1), "abcd");
}

}  // namespace string_operation_test
