// The variable list: its columns and pages, its entries, the wait between pages and the
// sparse system databases that gave its progress bar nothing to divide by.
#include "testplay/variable_list.h"

#include "list_fixture.h"

namespace {

class VariableListTest : public ListTest {
 protected:
  // 15 name types; type 14 (the normal variables) with `count` rows.
  void NormalVariables(int count, std::map<int, std::pair<int, std::string>> more = {}) {
    more[14] = {count, "n"};
    NameTypes(15, more);
    const int32_t rows[] = {count};
    globals_->GameVariables.Reset(1, rows);
  }
};

TEST_F(VariableListTest, ColumnsFillDownThenAPageWaitsForConfirm) {
  // 100 normal variables at 640 x 480: the title, the heading at 10, entries 20..450, a
  // second column 0..450, then a page break before the 91st entry.
  Start({{3, {kListEnter}}, {6, {kListEnter}}});
  NormalVariables(100);
  ShowVariableList(true);
  EXPECT_EQ(Headless_ChecksThisPass(), 6);  // each wait ended at its confirm
  ASSERT_FALSE(text_.drawn.empty());
  EXPECT_EQ(text_.drawn[0].text, "Ev-1 CommonEv-1 0行");
  EXPECT_EQ(text_.drawn[0].y, 0);
  EXPECT_EQ(text_.drawn[1].text, "■通常変数-----");
  EXPECT_EQ(text_.drawn[1].y, 10);
  const auto first = At(0), second = At(320);
  ASSERT_GE(first.size(), 46u);
  EXPECT_EQ(first[2]->text, "■V0-00:    0(n0)");
  EXPECT_EQ(first[2]->y, 20);
  EXPECT_EQ(first[45]->y, 450);  // the 44th entry
  ASSERT_EQ(second.size(), 46u);
  EXPECT_EQ(second[0]->text, "■V0-44:    0(n44)");
  EXPECT_EQ(second[0]->y, 0);
  EXPECT_EQ(second[45]->y, 450);
  // The new page: entry 90 at the top of the first column.
  const RecordedText* next = Find("■V0-90:    0(n90)");
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->x, 0);
  EXPECT_EQ(next->y, 0);
  EXPECT_EQ(text_.font, "Meiryo/11/2/5");
  EXPECT_EQ(text_.fontSize, globals_->GameSystem.messageFontSize);
}

TEST_F(VariableListTest, EntriesShowValuesAndNamesAndCutStrings) {
  Start({{2, {kListEnter}}}, 960, 480);
  NormalVariables(8, {{4, {2, "s"}}, {6, {1, "y"}}, {5, {1, "z"}}});
  Game_Variables& v = globals_->GameVariables;
  v.variableSets[0][5] = 42;
  v.stringVariables.resize(2);
  v.stringVariables[1] = std::string(40, 'q');
  ShowVariableList(true);
  EXPECT_EQ(Headless_ChecksThisPass(), 2);  // one page: only the end waits
  EXPECT_NE(Find("■V0-05:   42(n5)"), nullptr);
  EXPECT_NE(Find("●S01:" + std::string(32, 'q') + "(s1)"), nullptr);
  EXPECT_NE(Find("■文字列変数---"), nullptr);
  const RecordedText* sys = nullptr;
  for (const RecordedText& t : text_.drawn) {
    if (t.text.starts_with("★Sys00:")) sys = &t;
  }
  ASSERT_NE(sys, nullptr);
  EXPECT_TRUE(sys->text.ends_with("(y0)"));
  // Spare sets 1..9 have no name types here: no entries of theirs.
  for (const RecordedText& t : text_.drawn) EXPECT_FALSE(t.text.starts_with("■V1-")) << t.text;
}

TEST_F(VariableListTest, AHeadingPushedPastThePageDrawsThereAndItsEntryStartsTheNextPage) {
  // 90 entries fill both columns to 460; the string and system-variable headings (no rows)
  // take 460 and 470; the system-string heading goes to the next column at x 640 = W, and
  // its first entry breaks the page and stands at (0, 10).
  Start({{2, {kListEnter}}, {4, {kListEnter}}});
  NormalVariables(90, {{5, {1, "z"}}});
  ShowVariableList(true);
  EXPECT_EQ(Headless_ChecksThisPass(), 4);
  const RecordedText* heading = Find("■ｼｽﾃﾑ文字列(読み取り専用)---");
  ASSERT_NE(heading, nullptr);
  EXPECT_EQ(heading->x, 640);
  EXPECT_EQ(heading->y, 0);
  const RecordedText* entry = nullptr;
  for (const RecordedText& t : text_.drawn) {
    if (t.text.starts_with("※SysS00:")) entry = &t;
  }
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->x, 0);
  EXPECT_EQ(entry->y, 10);
}

TEST_F(VariableListTest, HoldingConfirmCarriesOverAndCancelDoesNotLeave) {
  // 200 entries: pages of 90, 90 and 20. Confirm held from before the list: the first wait
  // ends after 31 polls, the next two at their first.
  {
    Start(Held(1, 40, kListEnter));
    NormalVariables(200);
    Sys_ProcessMessages();  // check 1: the frame's own update sees confirm held already
    globals_->GameInput.UpdateModal();
    ShowVariableList(true);
    EXPECT_EQ(Headless_ChecksThisPass(), 1 + 31 + 1 + 1);
  }
  // Escape does nothing; confirm ends the one-page list.
  text_.drawn.clear();
  Start({{2, {kListEscape}}, {5, {kListEnter}}});
  NormalVariables(3);
  ShowVariableList(true);
  EXPECT_EQ(Headless_ChecksThisPass(), 5);
  EXPECT_EQ(globals_->GameScreen.runState, 1);
}

TEST_F(VariableListTest, EmptyOrMissingNameTypesEndWithoutDividingByZero) {
  // Types 4, 5, 6 and 14 exist but are empty; then none exists at all.
  for (int types : {15, 0}) {
    Start({{1, {kListEnter}}});
    globals_->GameInput = Game_Input{};  // confirm released since the last list
    NameTypes(types, {});
    globals_->GameVariables.Reset(1, std::span<const int32_t>{});
    ShowVariableList(true);
    EXPECT_EQ(Headless_ChecksThisPass(), 1);
    EXPECT_NE(Find("■ｼｽﾃﾑ文字列(読み取り専用)---"), nullptr);
  }
}

TEST_F(VariableListTest, AClosingWindowEndsTheListAndTheGame) {
  Start({}, 640, 480, /*passLimit=*/1);
  NormalVariables(3);
  Sys_BeginPass();  // past the budget: the window reports itself closing
  ShowVariableList(true);
  EXPECT_EQ(globals_->GameScreen.runState, -1);
  EXPECT_EQ(Headless_ChecksThisPass(), 1);
}

TEST_F(VariableListTest, OutsideTestPlayNothingShowsAndTheReplayIsLeftAlone) {
  Start({{1, {kListEnter}}});
  NormalVariables(3);
  globals_->TestPlayMode = 0;
  ShowVariableList(true);
  EXPECT_TRUE(text_.drawn.empty());
  // In test play the list polls the keys without recording them.
  globals_->TestPlayMode = 1;
  const Game_Replay before = globals_->GameReplay;
  ShowVariableList(true);
  EXPECT_FALSE(text_.drawn.empty());
  EXPECT_EQ(globals_->GameReplay.codes, before.codes);
  EXPECT_EQ(globals_->GameReplay.values, before.values);
}

}  // namespace

#include "testplay_fixture.h"

namespace {

class VariableListGameTest : public TestPlayGame {};

TEST_F(VariableListGameTest, F9OpensTheListInTheFrameAndConfirmsInsideThePassPageThrough) {
  // F9 in pass 2; the list polls inside that pass, where Enter comes at every other check.
  std::map<std::pair<int, int>, Headless_PassInput> checks;
  for (int c = 3; c < 200; c += 2) checks[{2, c}].keys = {kKeyEnter};
  Start({"Test_Of_Main"}, Keys({{2, {kKeyF9}}}), true, Game(), checks);
  Pass(2);
  EXPECT_GE(Headless_ChecksThisPass(), 3);  // the list waited at least once
  EXPECT_FALSE(Headless_IsStuck());
  EXPECT_EQ(G().GameScreen.runState, 1);
  const int listChecks = Headless_ChecksThisPass();
  Pass();  // the game goes on
  EXPECT_EQ(Headless_Pass(), 3);
  EXPECT_LT(Headless_ChecksThisPass(), listChecks);
}

}  // namespace
