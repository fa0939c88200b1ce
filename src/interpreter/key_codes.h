// The key code space of event commands and system variables, key names, and the key
// assignment of the three assignable game keys.
//
// Keyboard key k (a DirectInput scan code, 0..255) is code 100 + k, so 100..355. Pad
// buttons are 301 and up: 301..317 stand for bit 0x10 << (code - 301) of the input
// record's pad bits, 318 for 0x400 (= 307), 319 for 0x2000 (= 310), 320 for 0x400000.
#pragma once

#include <cstdint>
#include <string>

struct Game_Input;
struct Game_System;

constexpr int kKeyboardCodeFirst = 100;
constexpr int kKeyboardCodeLast = 355;
constexpr int kPadCodeFirst = 301;
constexpr int kPadCodeLast = 320;

// Actions of the assignment.
enum Game_KeyAction : int { kActionConfirm = 0, kActionCancel = 1, kActionSub = 2 };

// The pad bit of a pad code 301..320; 0 for any other code.
uint32_t PadCodeToBit(int code);

// The pad code 301..315 of a single bit 0x10..0x40000; 0 for any other value.
int PadBitToCode(uint32_t bit);

// The display name of key number `key` (0..255), in the interface language; "???" for a
// key without a name.
std::string GetKeyName(int key);

// The display name of pad bit `bit` ("Button 1".. "Button 15" in the interface language),
// empty for any other value.
std::string GetPadButtonName(uint32_t bit);

// The assignment lives in the system state (keyCodes: three keyboard codes; padBits: three
// pad bits; indexed by Game_KeyAction; defaults 144, 145, 146 = Z, X, C and buttons 1, 2,
// 3). A loaded save may hold any value there; readers check. `system` null means
// G().GameSystem.

// Assigns `code` to `action`: a keyboard code 100..355 with `keyboard`, else a pad code
// 301..320 turned into its bit. An action that held the same value takes the changed
// action's previous one, so the three stay distinct. Out of range: nothing changes, and in
// test play the error box says so.
void SetKeyAssignment(int code, int action, bool keyboard, Game_System* system = nullptr);

// The action's keyboard code, or its pad bit as a code 301..315 (0 for another bit); 0 for
// an unknown action.
int GetKeyAssignment(int action, bool keyboard, const Game_System* system = nullptr);

// The display name of the key or pad button assigned to `action` in G().GameSystem; empty
// for an unknown action.
std::string GetKeyAssignmentName(int action, bool keyboard);

// Asks the keys of `input`: a code 100..355 asks for that key (the code while it is down,
// else 0); any other code asks for any key 2..146 except Enter, the Shift keys, Backspace,
// Space, Caps Lock and Kana. With `remember` or `newPress`, a key equal to `lastKey` or
// down in the previous pass is passed over; `lastKey` becomes the key found with
// `remember`, else 0.
int QueryKeyboardCode(const Game_Input& input, bool remember, bool newPress, int& lastKey,
                      int code);

// Asks the pad bits of `input`: a code 301..315 asks for that button, any other code for
// the first button down. The last code alone keeps a held button from being reported twice.
int QueryPadCode(const Game_Input& input, bool remember, bool newPress, int& lastCode, int code);
