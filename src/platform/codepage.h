// Text conversion between the code pages that game data may use. Code pages carry their
// Windows numbers: 932 Japanese, 949 Korean, 950 traditional Chinese, 936 simplified
// Chinese, 1252 Western, 65001 UTF-8, 1200 UTF-16 (little-endian bytes). 0 is the default
// code page, which here is 932. Other numbers are tried by the name "CP<number>".
#pragma once

#include <string>
#include <string_view>

inline constexpr int kCodePageDefault = 0;
inline constexpr int kCodePageUtf8 = 65001;
inline constexpr int kCodePageUtf16 = 1200;

// Converts `text` from one code page to another. Bytes that are not valid in the source
// code page become one replacement each (U+FFFD in UTF-8 and UTF-16, "?" in the others),
// except the bytes a code page leaves undefined, which become characters of their own and
// back, as Windows converts them: in 1252 0x81, 0x8D, 0x8F, 0x90 and 0x9D the control
// characters of the same number; in 932 0x80 U+0080, and 0xA0, 0xFD, 0xFE and 0xFF U+F8F0 to
// U+F8F3. Characters the target cannot hold become "?". An unknown code page gives an empty
// result. One converter per pair of code pages is kept per thread.
std::string Char_ConvertCodePage(std::string_view text, int fromCodePage, int toCodePage);

// Walks up to the first NUL (or the end of the view): true when every sequence has a lead
// byte 0x00-0x7F, 0xC0-0xDF, 0xE0-0xEF or 0xF0-0xF7 followed by its 0x80-0xBF bytes.
// Overlong forms and surrogates pass.
bool Char_IsValidUtf8(std::string_view text);

// True when `byte` starts a two-byte character in the multibyte code page `codePage` (932,
// 936, 949, 950; 0 the default, 932); false in every other code page.
bool Char_IsLeadByte(int codePage, unsigned char byte);
