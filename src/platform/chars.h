// The platform's string format and stepping through multibyte text. The format is always
// UTF-8 (code page 65001); conversions between code pages live in codepage.h.
#pragma once

#include <string_view>

// Accepts the string format; only 65001 (UTF-8) is kept, and it is the default.
void Char_SetStringFormat(int codePage);
int Char_GetStringFormat();

// The byte length of the UTF-8 character whose first byte is `leadByte`: 1 below 0x80,
// 2 for 110xxxxx, 3 for 1110xxxx, 4 for 11110xxx, 5 for 111110xx, 6 for 1111110x, and -1
// for a byte that starts no character (a continuation byte 10xxxxxx, 0xFE, 0xFF). Callers
// step one byte on -1. Other code pages are treated as UTF-8 as well.
int Char_GetCharBytes(unsigned char leadByte, int codePage);
// The same for the first byte of `text`; 0 for empty text.
int Char_GetCharBytes(std::string_view text, int codePage = 65001);
