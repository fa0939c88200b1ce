/*
 * Converts between keyboard codes, key numbers and pad bits, names keys and pad buttons, keeps the
 * three action assignments distinct, and polls an input record for a given key or any key.
 * Keyboard codes are key numbers plus 100, so readers subtract 100 before naming a key or indexing
 * the input record. Pad codes reach the stored bits through PadCodeToBit and come back through
 * PadBitToCode. Both query functions keep a last-found value that the caller owns and must pass
 * back on every call so that a held key or button is not reported again.
 */
#include "interpreter/key_codes.h"

#include <array>

#include "catalogue/catalogue.h"
#include "data/data_report.h"
#include "game_globals.h"

namespace {

struct KeyName {
  int key;
  const char* name;
  // When set, GetKeyName passes the name through LookupMessageUtf8 as a catalogue key; otherwise
  // the text is returned as it stands.
  bool catalogued;  // shown in the interface language
};

// Keys whose name is not formed from a range (the digits and F1..F10 are).
constexpr KeyName kKeyNames[] = {
    {1, "ESC", false},     {11, "0", false},      {12, "-", false},       {14, "BS", false},
    {15, "TAB", false},    {16, "Q", false},      {17, "W", false},       {18, "E", false},
    {19, "R", false},      {20, "T", false},      {21, "Y", false},       {22, "U", false},
    {23, "I", false},      {24, "O", false},      {25, "P", false},       {26, "[", false},
    {27, "]", false},      {28, "Enter", false},  {29, "左Ctrl", true},   {30, "A", false},
    {31, "S", false},      {32, "D", false},      {33, "F", false},       {34, "G", false},
    {35, "H", false},      {36, "J", false},      {37, "K", false},       {38, "L", false},
    {39, ";", true},       {42, "左Shift", true}, {43, "\\", false},      {44, "Z", false},
    {45, "X", false},      {46, "C", false},      {47, "V", false},       {48, "B", false},
    {49, "N", false},      {50, "M", false},      {51, ",", true},        {52, ".", false},
    {53, "/", false},      {54, "右Shift", true}, {55, "Num *", false},   {56, "左Alt", true},
    {57, "SPACE", false},  {58, "Caps", false},   {69, "NumLock", false}, {70, "Scroll", false},
    {71, "Num 7", false},  {72, "Num 8", false},  {73, "Num 9", false},   {74, "Num -", false},
    {75, "Num 4", false},  {76, "Num 5", false},  {77, "Num 6", false},   {78, "Num +", false},
    {79, "Num 1", false},  {80, "Num 2", false},  {81, "Num 3", false},   {82, "Num 0", false},
    {83, "Num .", false},  {87, "F11", false},    {88, "F12", false},     {125, "\\", false},
    {144, "^", false},     {145, "@", false},     {146, ":", true},       {156, "Num Enter", false},
    {157, "右Ctrl", true}, {181, "Num /", false}, {184, "右Alt", true},   {197, "Pause", false},
    {199, "HOME", false},  {200, "↑", true},      {201, "PageUp", false}, {203, "←", true},
    {205, "→", true},      {207, "END", false},   {208, "↓", true},       {209, "PageDown", false},
    {211, "DEL", false},
};

// Indexed by pad code minus 301, so only codes 301..315 have an entry, which is exactly the range
// PadBitToCode can return besides 0.
constexpr const char* kPadButtonNames[] = {
    "ボタン1", "ボタン2",  "ボタン3",  "ボタン4",  "ボタン5",  "ボタン6",  "ボタン7",  "ボタン8",
    "ボタン9", "ボタン10", "ボタン11", "ボタン12", "ボタン13", "ボタン14", "ボタン15",
};

// Keys the any-key query never reports: Enter, both Shifts, Backspace, Space, Caps Lock,
// Kana.
bool IsSkippedByAnyKeyQuery(int key) {
  switch (key) {
    case 0x1C:
    case 0x2A:
    case 0x36:
    case 0x0E:
    case 0x39:
    case 0x3A:
    case 0x70:
      return true;
    default:
      return false;
  }
}

void ReportOutOfRange(bool keyboard) {
  // Outside test play, an out-of-range value is dropped without any message.
  if (G().TestPlayMode == 0) return;
  ReportErrorBox(
      false,
      LookupMessageUtf8(keyboard ? "ERROR:キー設定(キーボード)で範囲外(100～355外)の値を与えました"
                                 : "ERROR:キー設定(パッド)で範囲外(301～308外)の値を与えました"));
}

}  // namespace

uint32_t PadCodeToBit(int code) {
  // Example: code 305 gives 0x10 << 4 = 0x100, and code 317 gives 0x10 << 16 = 0x100000.
  if (code >= 301 && code <= 317) return 0x10u << (code - 301);
  if (code == 318) return 0x400;
  if (code == 319) return 0x2000;
  if (code == 320) return 0x400000;
  return 0;
}

int PadBitToCode(uint32_t bit) {
  // Only the fifteen single bits 0x10..0x40000 map back. A bit from code 316, 317 or 320 reads as
  // 0, and the bits of 318 and 319 read as 307 and 310.
  for (int code = 301; code <= 315; ++code) {
    if (bit == (0x10u << (code - 301))) return code;
  }
  return 0;
}

std::string GetKeyName(int key) {
  // Keys 2..10 are the digits: key 2 plus 47 is 49, the character '1'.
  if (key >= 2 && key <= 10) return std::string(1, static_cast<char>(key + 47));
  // Keys 59..68 are F1..F10, so key 59 gives "F1".
  if (key >= 59 && key <= 68) return "F" + std::to_string(key - 58);
  for (const KeyName& entry : kKeyNames) {
    if (entry.key == key) return entry.catalogued ? LookupMessageUtf8(entry.name) : entry.name;
  }
  return "???";
}

std::string GetPadButtonName(uint32_t bit) {
  int code = PadBitToCode(bit);
  // Code 0 would index before the start of the table, hence the early empty return.
  if (code == 0) return {};
  return LookupMessageUtf8(kPadButtonNames[code - 301]);
}

void SetKeyAssignment(int code, int action, bool keyboard, Game_System* system) {
  int32_t value = 0;
  if (keyboard) {
    // A rejected code leaves every slot untouched. The code is checked before the action, so a bad
    // code is reported even when the action is also bad.
    if (code < kKeyboardCodeFirst || code > kKeyboardCodeLast) return ReportOutOfRange(true);
    value = code;
  } else {
    if (code < kPadCodeFirst || code > kPadCodeLast) return ReportOutOfRange(false);
    value = static_cast<int32_t>(PadCodeToBit(code));
  }
  if (action < 0 || action > 2) return;
  Game_System& s = system != nullptr ? *system : G().GameSystem;
  std::array<int32_t, 3>& slots = keyboard ? s.keyCodes : s.padBits;
  // The old values are copied first so the swap reads the slots as they were, not as already
  // rewritten.
  const int32_t before[3] = {slots[0], slots[1], slots[2]};
  // Whoever holds the new value takes the changed action's old one.
  for (int other = 0; other < 3; ++other) {
    // Example: with slots {144,145,146}, assigning 145 to action 0 makes slot 1 take 144, then
    // slot 0 becomes 145, giving {145,144,146}.
    if (other != action && before[other] == value) slots[other] = before[action];
  }
  slots[action] = value;
}

int GetKeyAssignment(int action, bool keyboard, const Game_System* system) {
  if (action < 0 || action > 2) return 0;
  const Game_System& s = system != nullptr ? *system : G().GameSystem;
  if (keyboard) return s.keyCodes[action];
  return PadBitToCode(static_cast<uint32_t>(s.padBits[action]));
}

std::string GetKeyAssignmentName(int action, bool keyboard) {
  if (action < 0 || action > 2) return {};
  const Game_System& s = G().GameSystem;
  if (keyboard) return GetKeyName(s.keyCodes[action] - 100);
  return GetPadButtonName(static_cast<uint32_t>(s.padBits[action]));
}

int QueryKeyboardCode(const Game_Input& input, bool remember, bool newPress, int& lastKey,
                      int code) {
  if (remember) lastKey = 0;
  if (code >= kKeyboardCodeFirst && code <= kKeyboardCodeLast) {
    // This branch ignores remember, newPress and lastKey, and it reports a key that is held down
    // on every call.
    return input.keys[code - 100] ? code : 0;
  }
  // Keys are scanned in ascending order, so the lowest-numbered qualifying key wins.
  for (int key = 2; key <= 146; ++key) {
    if (!input.keys[key] || IsSkippedByAnyKeyQuery(key)) continue;
    // Without either flag, the first held key is returned at once, and the repeat checks below are
    // not applied.
    if (!remember && !newPress) return key + 100;
    if (key == lastKey || input.prevKeys[key]) continue;
    lastKey = remember ? key : 0;
    return key + 100;
  }
  // When nothing qualifies, the memory is cleared so the next press is reported.
  lastKey = 0;
  return 0;
}

int QueryPadCode(const Game_Input& input, bool remember, bool newPress, int& lastCode, int code) {
  if (!remember && !newPress) lastCode = 0;
  auto report = [&](int found) {
    // A button equal to the remembered one yields 0. Without remember the memory is reset to 0, so
    // the same button is reported again on the next call.
    if (found == lastCode) return 0;
    lastCode = remember ? found : 0;
    return found;
  };
  // Codes 300 and 316..320 enter this branch but never match, so they return 0; only 301..315 are
  // tested.
  if (code >= 300 && code <= kPadCodeLast) {
    if (code >= 301 && code <= 315 && (input.padBits & PadCodeToBit(code)) != 0) {
      return report(code);
    }
  } else {
    for (int found = 301; found <= 315; ++found) {
      if (input.padBits & PadCodeToBit(found)) return report(found);
    }
  }
  lastCode = 0;
  return 0;
}
