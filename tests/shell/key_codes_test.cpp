/*
 * Tests the choice of keys for the three actions confirm, cancel and sub, on the keyboard as codes
 * and on the pad as bits, the names shown for keys and pad buttons, and the reading of a keyboard
 * or pad code from an input record. Assigning a key that another action already holds swaps the
 * two actions' keys. An out-of-range value changes nothing and is reported only in test play. The
 * query tests follow one `last` variable through a sequence of calls, so each expectation depends
 * on the calls before it.
 */
#include "interpreter/key_codes.h"

#include <gtest/gtest.h>

#include <map>

#include "game_globals.h"
#include "shell/game_input.h"
#include "shell/shell_links.h"
#include "shell_fixture.h"

namespace {

using Codes = std::array<int32_t, 3>;

TEST(KeyAssignment, KeyboardSwapKeepsTheThreeDistinct) {
  ScopedGlobals globals;
  Game_System& s = globals->GameSystem;
  // 145 is held by cancel, so cancel takes confirm's old 144: {144,145,146} becomes {145,144,146}.
  SetKeyAssignment(145, kActionConfirm, true);
  EXPECT_EQ(s.keyCodes, (Codes{145, 144, 146}));
  SetKeyAssignment(144, kActionSub, true);  // held by cancel: cancel takes sub's 146
  EXPECT_EQ(s.keyCodes, (Codes{145, 146, 144}));
  SetKeyAssignment(200, kActionCancel, true);  // a free key: no swap
  EXPECT_EQ(s.keyCodes, (Codes{145, 200, 144}));

  Game_System other;  // an explicit record leaves the running one alone
  // In the fresh record {144,145,146}, sub holds 146, so sub takes confirm's 144.
  SetKeyAssignment(146, kActionConfirm, true, &other);
  EXPECT_EQ(other.keyCodes, (Codes{146, 145, 144}));
  EXPECT_EQ(s.keyCodes, (Codes{145, 200, 144}));
  EXPECT_EQ(GetKeyAssignment(kActionConfirm, true, &other), 146);
}

TEST(KeyAssignment, PadCodesAreStoredAsBits) {
  ScopedGlobals globals;
  Game_System& s = globals->GameSystem;
  // Pad buttons are stored as bits: bit 0x10 << (n - 1) is button n, and its code is 300 + n. Here
  // 0x400 is button 7, which reads back as 307.
  SetKeyAssignment(318, kActionConfirm, false);
  EXPECT_EQ(s.padBits[kActionConfirm], 0x400);
  EXPECT_EQ(GetKeyAssignment(kActionConfirm, false), 307);
  SetKeyAssignment(302, kActionConfirm, false);  // cancel's bit 0x20: swap
  // Confirm takes 0x20, and cancel takes confirm's 0x400.
  EXPECT_EQ(s.padBits, (Codes{0x20, 0x400, 0x40}));
  SetKeyAssignment(320, kActionSub, false);
  EXPECT_EQ(s.padBits[kActionSub], 0x400000);
  EXPECT_EQ(GetKeyAssignment(kActionSub, false), 0);  // beyond button 15
  EXPECT_EQ(GetKeyAssignment(kActionCancel, true), 145);
  // Only the three actions exist, so action 3 reads as 0.
  EXPECT_EQ(GetKeyAssignment(3, true), 0);
}

class KeyAssignmentReportTest : public ShellTest {
 protected:
  // Pass 1 of the script holds Enter, so each report that the test-play calls raise can close.
  KeyAssignmentReportTest() { Start(Keys({{1, {0x1C}}})); }  // Enter closes the reports
};

TEST_F(KeyAssignmentReportTest, OutOfRangeChangesNothingAndIsReportedInTestPlay) {
  Game_System& s = globals_->GameSystem;
  // Every value here is out of range for its device, so the defaults below stay unchanged, and
  // outside test play no text is set.
  for (int code : {99, 0, 356}) SetKeyAssignment(code, kActionConfirm, true);
  for (int code : {300, 321, 0}) SetKeyAssignment(code, kActionCancel, false);
  // Action 3 is ignored in the same way.
  SetKeyAssignment(150, 3, true);
  EXPECT_EQ(s.keyCodes, (Codes{144, 145, 146}));
  EXPECT_EQ(s.padBits, (Codes{0x10, 0x20, 0x40}));
  EXPECT_EQ(globals_->GameScreen.lastErrorText, "");

  globals_->TestPlayMode = 1;
  SetKeyAssignment(356, kActionConfirm, true);
  EXPECT_EQ(globals_->GameScreen.lastErrorText,
            "ERROR:キー設定(キーボード)で範囲外(100～355外)の値を与えました\n\n");
  SetKeyAssignment(321, kActionConfirm, false);
  EXPECT_EQ(globals_->GameScreen.lastErrorText,
            "ERROR:キー設定(パッド)で範囲外(301～308外)の値を与えました\n\n");
  EXPECT_EQ(s.keyCodes, (Codes{144, 145, 146}));
}

TEST(KeyNames, WholeTable) {
  // Every named key; the rest must read "???". Names marked with * pass through the
  // catalogue, which shows Japanese texts unchanged in the Japanese interface.
  const std::map<int, std::string> named = {
      {1, "ESC"},      {2, "1"},           {3, "2"},        {4, "3"},          {5, "4"},
      {6, "5"},        {7, "6"},           {8, "7"},        {9, "8"},          {10, "9"},
      {11, "0"},       {12, "-"},          {14, "BS"},      {15, "TAB"},       {16, "Q"},
      {17, "W"},       {18, "E"},          {19, "R"},       {20, "T"},         {21, "Y"},
      {22, "U"},       {23, "I"},          {24, "O"},       {25, "P"},         {26, "["},
      {27, "]"},       {28, "Enter"},      {29, "左Ctrl"},  {30, "A"},         {31, "S"},
      {32, "D"},       {33, "F"},          {34, "G"},       {35, "H"},         {36, "J"},
      {37, "K"},       {38, "L"},          {39, ";"},       {42, "左Shift"},   {43, "\\"},
      {44, "Z"},       {45, "X"},          {46, "C"},       {47, "V"},         {48, "B"},
      {49, "N"},       {50, "M"},          {51, ","},       {52, "."},         {53, "/"},
      {54, "右Shift"}, {55, "Num *"},      {56, "左Alt"},   {57, "SPACE"},     {58, "Caps"},
      {59, "F1"},      {60, "F2"},         {61, "F3"},      {62, "F4"},        {63, "F5"},
      {64, "F6"},      {65, "F7"},         {66, "F8"},      {67, "F9"},        {68, "F10"},
      {69, "NumLock"}, {70, "Scroll"},     {71, "Num 7"},   {72, "Num 8"},     {73, "Num 9"},
      {74, "Num -"},   {75, "Num 4"},      {76, "Num 5"},   {77, "Num 6"},     {78, "Num +"},
      {79, "Num 1"},   {80, "Num 2"},      {81, "Num 3"},   {82, "Num 0"},     {83, "Num ."},
      {87, "F11"},     {88, "F12"},        {125, "\\"},     {144, "^"},        {145, "@"},
      {146, ":"},      {156, "Num Enter"}, {157, "右Ctrl"}, {181, "Num /"},    {184, "右Alt"},
      {197, "Pause"},  {199, "HOME"},      {200, "↑"},      {201, "PageUp"},   {203, "←"},
      {205, "→"},      {207, "END"},       {208, "↓"},      {209, "PageDown"}, {211, "DEL"},
  };
  ScopedGlobals japanese;
  japanese->UiLanguage = 0;
  for (int key = -1; key <= 256; ++key) {
    auto it = named.find(key);
    EXPECT_EQ(GetKeyName(key), it == named.end() ? "???" : it->second) << key;
  }
}

TEST(KeyNames, AssignedKeysAndPadButtons) {
  ScopedGlobals japanese;
  japanese->UiLanguage = 0;
  Game_System& s = japanese->GameSystem;
  EXPECT_EQ(GetKeyAssignmentName(kActionConfirm, true), "Z");
  // The default sub bit 0x40 is button 3. 0x40000 is button 15, the last button with a name.
  EXPECT_EQ(GetKeyAssignmentName(kActionSub, false), "ボタン3");
  s.padBits[kActionCancel] = 0x40000;
  EXPECT_EQ(GetKeyAssignmentName(kActionCancel, false), "ボタン15");
  s.padBits[kActionCancel] = 0x80000;
  EXPECT_EQ(GetKeyAssignmentName(kActionCancel, false), "");
  s.keyCodes[kActionCancel] = 5000;  // a damaged save
  EXPECT_EQ(GetKeyAssignmentName(kActionCancel, true), "???");
  EXPECT_EQ(GetKeyAssignmentName(7, true), "");
  // With UiLanguage 1 the marked names come out in English, while the arrows stay as they are.
  japanese->UiLanguage = 1;
  EXPECT_EQ(GetKeyName(29), "Left Ctrl");
  EXPECT_EQ(GetKeyName(200), "↑");
  EXPECT_EQ(GetPadButtonName(0x20), "Button 2");
}

// Builds an input record with `down` held in this pass and `before` held in the previous pass, for
// the new-press checks.
Game_Input WithKeys(std::initializer_list<int> down, std::initializer_list<int> before = {}) {
  Game_Input input;
  for (int k : down) input.keys[k] = true;
  for (int k : before) input.prevKeys[k] = true;
  return input;
}

TEST(QueryKeyboard, SpecificAndAnyKey) {
  int last = 7;
  Game_Input input = WithKeys({0x1C, 0x1E});                        // Enter and A
  // Keyboard codes are the scan code plus 100, so A (0x1E) reads as 130. No flag is set, so `last`
  // stays 7.
  EXPECT_EQ(QueryKeyboardCode(input, false, false, last, 0), 130);  // Enter never reported
  EXPECT_EQ(last, 7);
  EXPECT_EQ(QueryKeyboardCode(input, false, false, last, 128), 128);  // asked for by code
  // 131 is scan code 0x1F, which is not down, so the result is 0.
  EXPECT_EQ(QueryKeyboardCode(input, false, false, last, 131), 0);

  Game_Input skipped = WithKeys({0x2A, 0x36, 0x0E, 0x39, 0x3A, 0x70, 0x01});
  // Every key down here is one the any-key query passes over. With nothing found, `last` is
  // cleared to 0 even though neither flag is set.
  EXPECT_EQ(QueryKeyboardCode(skipped, false, false, last, -1), 0);
  EXPECT_EQ(last, 0);
}

TEST(QueryKeyboard, NewPressPassesOverHeldAndLastKeys) {
  int last = 0;
  Game_Input input = WithKeys({0x1E, 0x30}, {0x1E});  // A held since the last pass, B new
  // With the first flag set, A is passed over because it was already down in the previous pass. B
  // (0x30, code 148) is reported and kept in `last`.
  EXPECT_EQ(QueryKeyboardCode(input, true, false, last, 0), 148);
  EXPECT_EQ(last, 0x30);
  // With the second flag set, B matches `last` and is passed over. Nothing is found, so `last`
  // drops to 0, and the next call reports B again.
  EXPECT_EQ(QueryKeyboardCode(input, false, true, last, 0), 0);  // B is the last key
  EXPECT_EQ(last, 0);
  EXPECT_EQ(QueryKeyboardCode(input, false, true, last, 0), 148);
  EXPECT_EQ(last, 0);  // without remember the last key is not kept
}

TEST(QueryPad, ButtonsAndTheLastCode) {
  Game_Input input;
  input.padBits = 0x4000 | 0x20;  // the left trigger reads as button 11; button 2
  int last = 0;
  // Both buttons are down, and button 2's code 302 comes back.
  EXPECT_EQ(QueryPadCode(input, false, false, last, 0), 302);
  input.padBits = 0x4000;
  EXPECT_EQ(QueryPadCode(input, false, false, last, 0), 311);
  // With the first flag set, 311 is reported and stored, so the next identical call sees the
  // button as still held and gives 0.
  EXPECT_EQ(QueryPadCode(input, true, false, last, 0), 311);
  EXPECT_EQ(last, 311);
  EXPECT_EQ(QueryPadCode(input, true, false, last, 0), 0);  // still held
  EXPECT_EQ(QueryPadCode(input, true, false, last, 311), 0);
  // Here, unlike the keyboard query, finding nothing with the second flag keeps `last` at 311.
  EXPECT_EQ(QueryPadCode(input, false, true, last, 311), 0);
  EXPECT_EQ(last, 311);
  input.padBits = 0;
  // The button is released, so nothing is reported and `last` is cleared.
  EXPECT_EQ(QueryPadCode(input, true, false, last, 0), 0);
  EXPECT_EQ(last, 0);
  input.padBits = 0x400;
  EXPECT_EQ(QueryPadCode(input, false, false, last, 307), 307);
  EXPECT_EQ(QueryPadCode(input, false, false, last, 318), 0);  // 316..320 are never reported
  EXPECT_EQ(QueryPadCode(input, false, false, last, 300), 0);
}

}  // namespace
