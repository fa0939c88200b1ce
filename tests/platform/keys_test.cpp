// The scancode table against the Linux evdev key numbers, which equal the PC/AT set-1
// codes (DirectInput key numbers) for the main block, plus the extended keys.
#include <gtest/gtest.h>

#include <SDL2/SDL_scancode.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include "platform/chars.h"
#include "platform/inp.h"

namespace {

// Maps each KEY_ name of the kernel's input header to its number; when the header is absent the
// stream fails at once and the map comes back empty, which the caller turns into a skip.
std::map<std::string, int> EvdevKeys() {
  std::map<std::string, int> keys;
  std::ifstream in("/usr/include/linux/input-event-codes.h");
  std::string line;
  while (std::getline(in, line)) {
    // The %63s below leaves the 64th byte for the terminator.
    char name[64];
    int number = 0;
    char after = 0;
    // "#define KEY_NAME <decimal>" lines only; aliases ("KEY_X KEY_Y") and hex are skipped.
    int got = std::sscanf(line.c_str(), "#define KEY_%63s %d%c", name, &number, &after);
    // got is 2 when the line ends right after the number and 3 when a blank follows it. An alias
    // fails at %d (got 1), and a hex value reads as 0 followed by 'x', so it is dropped on both
    // counts. E.g. "#define KEY_ESC\t\t\t1" gives got 2 and KEY_ESC -> 1.
    if (got >= 2 && (got == 2 || after == ' ' || after == '\t') &&
        line.find("0x") == std::string::npos) {
      // %s stopped at the first blank, so name holds only the part after KEY_, and the prefix is
      // put back.
      keys[std::string("KEY_") + name] = number;
    }
  }
  return keys;
}

TEST(KeyTable, MainBlockEqualsEvdevNumbers) {
  std::map<std::string, int> evdev = EvdevKeys();
  if (evdev.empty()) GTEST_SKIP() << "no linux/input-event-codes.h";
  // The SDL scancode of each evdev key of the main block (numbers 1..88).
  const std::pair<SDL_Scancode, const char*> kPairs[] = {
      {SDL_SCANCODE_ESCAPE, "KEY_ESC"},
      {SDL_SCANCODE_1, "KEY_1"},
      {SDL_SCANCODE_2, "KEY_2"},
      {SDL_SCANCODE_3, "KEY_3"},
      {SDL_SCANCODE_4, "KEY_4"},
      {SDL_SCANCODE_5, "KEY_5"},
      {SDL_SCANCODE_6, "KEY_6"},
      {SDL_SCANCODE_7, "KEY_7"},
      {SDL_SCANCODE_8, "KEY_8"},
      {SDL_SCANCODE_9, "KEY_9"},
      {SDL_SCANCODE_0, "KEY_0"},
      {SDL_SCANCODE_MINUS, "KEY_MINUS"},
      {SDL_SCANCODE_EQUALS, "KEY_EQUAL"},
      {SDL_SCANCODE_BACKSPACE, "KEY_BACKSPACE"},
      {SDL_SCANCODE_TAB, "KEY_TAB"},
      {SDL_SCANCODE_Q, "KEY_Q"},
      {SDL_SCANCODE_W, "KEY_W"},
      {SDL_SCANCODE_E, "KEY_E"},
      {SDL_SCANCODE_R, "KEY_R"},
      {SDL_SCANCODE_T, "KEY_T"},
      {SDL_SCANCODE_Y, "KEY_Y"},
      {SDL_SCANCODE_U, "KEY_U"},
      {SDL_SCANCODE_I, "KEY_I"},
      {SDL_SCANCODE_O, "KEY_O"},
      {SDL_SCANCODE_P, "KEY_P"},
      {SDL_SCANCODE_LEFTBRACKET, "KEY_LEFTBRACE"},
      {SDL_SCANCODE_RIGHTBRACKET, "KEY_RIGHTBRACE"},
      {SDL_SCANCODE_RETURN, "KEY_ENTER"},
      {SDL_SCANCODE_LCTRL, "KEY_LEFTCTRL"},
      {SDL_SCANCODE_A, "KEY_A"},
      {SDL_SCANCODE_S, "KEY_S"},
      {SDL_SCANCODE_D, "KEY_D"},
      {SDL_SCANCODE_F, "KEY_F"},
      {SDL_SCANCODE_G, "KEY_G"},
      {SDL_SCANCODE_H, "KEY_H"},
      {SDL_SCANCODE_J, "KEY_J"},
      {SDL_SCANCODE_K, "KEY_K"},
      {SDL_SCANCODE_L, "KEY_L"},
      {SDL_SCANCODE_SEMICOLON, "KEY_SEMICOLON"},
      {SDL_SCANCODE_APOSTROPHE, "KEY_APOSTROPHE"},
      {SDL_SCANCODE_GRAVE, "KEY_GRAVE"},
      {SDL_SCANCODE_LSHIFT, "KEY_LEFTSHIFT"},
      {SDL_SCANCODE_BACKSLASH, "KEY_BACKSLASH"},
      {SDL_SCANCODE_Z, "KEY_Z"},
      {SDL_SCANCODE_X, "KEY_X"},
      {SDL_SCANCODE_C, "KEY_C"},
      {SDL_SCANCODE_V, "KEY_V"},
      {SDL_SCANCODE_B, "KEY_B"},
      {SDL_SCANCODE_N, "KEY_N"},
      {SDL_SCANCODE_M, "KEY_M"},
      {SDL_SCANCODE_COMMA, "KEY_COMMA"},
      {SDL_SCANCODE_PERIOD, "KEY_DOT"},
      {SDL_SCANCODE_SLASH, "KEY_SLASH"},
      {SDL_SCANCODE_RSHIFT, "KEY_RIGHTSHIFT"},
      {SDL_SCANCODE_KP_MULTIPLY, "KEY_KPASTERISK"},
      {SDL_SCANCODE_LALT, "KEY_LEFTALT"},
      {SDL_SCANCODE_SPACE, "KEY_SPACE"},
      {SDL_SCANCODE_CAPSLOCK, "KEY_CAPSLOCK"},
      {SDL_SCANCODE_F1, "KEY_F1"},
      {SDL_SCANCODE_F2, "KEY_F2"},
      {SDL_SCANCODE_F3, "KEY_F3"},
      {SDL_SCANCODE_F4, "KEY_F4"},
      {SDL_SCANCODE_F5, "KEY_F5"},
      {SDL_SCANCODE_F6, "KEY_F6"},
      {SDL_SCANCODE_F7, "KEY_F7"},
      {SDL_SCANCODE_F8, "KEY_F8"},
      {SDL_SCANCODE_F9, "KEY_F9"},
      {SDL_SCANCODE_F10, "KEY_F10"},
      {SDL_SCANCODE_NUMLOCKCLEAR, "KEY_NUMLOCK"},
      {SDL_SCANCODE_SCROLLLOCK, "KEY_SCROLLLOCK"},
      {SDL_SCANCODE_KP_7, "KEY_KP7"},
      {SDL_SCANCODE_KP_8, "KEY_KP8"},
      {SDL_SCANCODE_KP_9, "KEY_KP9"},
      {SDL_SCANCODE_KP_MINUS, "KEY_KPMINUS"},
      {SDL_SCANCODE_KP_4, "KEY_KP4"},
      {SDL_SCANCODE_KP_5, "KEY_KP5"},
      {SDL_SCANCODE_KP_6, "KEY_KP6"},
      {SDL_SCANCODE_KP_PLUS, "KEY_KPPLUS"},
      {SDL_SCANCODE_KP_1, "KEY_KP1"},
      {SDL_SCANCODE_KP_2, "KEY_KP2"},
      {SDL_SCANCODE_KP_3, "KEY_KP3"},
      {SDL_SCANCODE_KP_0, "KEY_KP0"},
      {SDL_SCANCODE_KP_PERIOD, "KEY_KPDOT"},
      {SDL_SCANCODE_NONUSBACKSLASH, "KEY_102ND"},
      {SDL_SCANCODE_F11, "KEY_F11"},
      {SDL_SCANCODE_F12, "KEY_F12"},
  };
  // Counting rather than marking lets the loop at the end catch a number checked twice as well as
  // one left out.
  std::map<int, int> covered;  // evdev number -> times checked
  for (const auto& [scancode, name] : kPairs) {
    // A name missing from the header stops the test here, since evdev[name] would otherwise insert
    // it with the value 0.
    ASSERT_TRUE(evdev.count(name)) << name;
    int number = evdev[name];
    EXPECT_EQ(Inp_KeyNumberOfScancode(scancode), number) << name;
    ++covered[number];
  }
  // Every evdev number 1..88 is covered, except the two the PC/AT main block leaves out:
  // 84 (none) and 85 (Zenkaku/Hankaku, which has its own number).
  for (int n = 1; n <= 88; ++n) {
    if (n == 84 || n == 85) continue;
    // operator[] yields 0 for a number never checked.
    EXPECT_EQ(covered[n], 1) << "evdev key " << n;
  }
}

TEST(KeyTable, ExtendedAndJapaneseKeys) {
  // The extended keys expect the main-block number of their plain twin with 0x80 added: Enter is
  // 0x1C and keypad Enter 0x9C, left Alt 0x38 and right Alt 0xB8, keypad 7 0x47 and Home 0xC7,
  // keypad dot 0x53 and Delete 0xD3. The keys from INTERNATIONAL2 on have numbers of their own
  // that follow no such rule, and UNKNOWN maps to 0.
  const std::pair<SDL_Scancode, int> kCases[] = {
      {SDL_SCANCODE_KP_ENTER, 0x9C},
      {SDL_SCANCODE_RCTRL, 0x9D},
      {SDL_SCANCODE_KP_DIVIDE, 0xB5},
      {SDL_SCANCODE_PRINTSCREEN, 0xB7},
      {SDL_SCANCODE_RALT, 0xB8},
      {SDL_SCANCODE_PAUSE, 0xC5},
      {SDL_SCANCODE_HOME, 0xC7},
      {SDL_SCANCODE_UP, 0xC8},
      {SDL_SCANCODE_PAGEUP, 0xC9},
      {SDL_SCANCODE_LEFT, 0xCB},
      {SDL_SCANCODE_RIGHT, 0xCD},
      {SDL_SCANCODE_END, 0xCF},
      {SDL_SCANCODE_DOWN, 0xD0},
      {SDL_SCANCODE_PAGEDOWN, 0xD1},
      {SDL_SCANCODE_INSERT, 0xD2},
      {SDL_SCANCODE_DELETE, 0xD3},
      {SDL_SCANCODE_LGUI, 0xDB},
      {SDL_SCANCODE_RGUI, 0xDC},
      {SDL_SCANCODE_APPLICATION, 0xDD},
      {SDL_SCANCODE_INTERNATIONAL2, 0x70},
      {SDL_SCANCODE_INTERNATIONAL3, 0x7D},
      {SDL_SCANCODE_LANG5, 0x94},
      {SDL_SCANCODE_INTERNATIONAL4, 0x79},
      {SDL_SCANCODE_INTERNATIONAL5, 0x7B},
      {SDL_SCANCODE_F13, 0x64},
      {SDL_SCANCODE_UNKNOWN, 0},
  };
  for (const auto& [scancode, key] : kCases) {
    EXPECT_EQ(Inp_KeyNumberOfScancode(scancode), key) << int{scancode};
  }
  // Scancodes outside SDL's range, below 0 or at SDL_NUM_SCANCODES, give 0 just as an unknown key
  // does.
  EXPECT_EQ(Inp_KeyNumberOfScancode(-1), 0);
  EXPECT_EQ(Inp_KeyNumberOfScancode(SDL_NUM_SCANCODES), 0);
}

TEST(CharBytes, LeadByteTable) {
  // 65001 is the Windows code page number of UTF-8. Bytes 0x80..0xBF can only continue a
  // character, so they give -1, as do 0xFE and 0xFF; 0xF8..0xFB give 5 and 0xFC..0xFD give 6.
  const std::pair<unsigned char, int> kCases[] = {
      {0x00, 1}, {0x41, 1}, {0x7F, 1}, {0x80, -1}, {0xBF, -1}, {0xC2, 2},
      {0xDF, 2}, {0xE3, 3}, {0xEF, 3}, {0xF0, 4},  {0xF7, 4},  {0xF8, 5},
      {0xFB, 5}, {0xFC, 6}, {0xFD, 6}, {0xFE, -1}, {0xFF, -1},
  };
  for (const auto& [byte, length] : kCases) {
    EXPECT_EQ(Char_GetCharBytes(byte, 65001), length) << int{byte};
  }
  // The string form measures the first character: "あ" takes three bytes in UTF-8, and an empty
  // view gives 0.
  EXPECT_EQ(Char_GetCharBytes(std::string_view("あ")), 3);
  EXPECT_EQ(Char_GetCharBytes(std::string_view()), 0);
}

}  // namespace
