// Code pages of game data and conversions between the game's code page, UTF-8 (every text
// inside the program) and UTF-16 ("wide", for byte-order-mark handling and file formats that
// store it). Every function returns its own result by value; nothing is kept between calls.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// Locale names indexed by CodePageIndex; the code page is the number after the first ".".
// Entries 7 to 9 are empty and select the default code page (932).
inline constexpr std::array<const char*, 10> Game_CodePageTable = {"jpn_jpn.932",
                                                                   "jpn_jpn.932",
                                                                   "KOR_KOR.949",
                                                                   "cht_hkg.950",
                                                                   "chs_chn.936",
                                                                   "ENU_USA.1252",
                                                                   "DEU_DEU.1252",
                                                                   "",
                                                                   "",
                                                                   ""};

// The number after the first "." of a locale name (the whole name when it has none), read
// like atoi: "ENU_USA.1252" -> 1252, "" -> 0 (the default code page).
int CodePageOfLocale(std::string_view localeName);

// The locale name of the game's code page, entry DataSettings().CodePageIndex of the table; an
// index outside the table gives "" (the default code page).
const char* GameCodePageName();

// Code page -> UTF-8. An empty text gives an empty result; `length` (when given) receives
// the result's length in bytes.
std::string CodePageToUtf8(std::string_view text, std::string_view localeName,
                           int32_t* length = nullptr);
// UTF-8 -> code page.
std::string Utf8ToCodePage(std::string_view text, std::string_view localeName);
// UTF-16 -> code page; a text of two or more characters loses a leading byte-order mark
// (0xFEFF or 0xFFFE).
std::string WideToCodePage(std::u16string_view text, std::string_view localeName);
std::u16string Utf8ToWide(std::string_view text);
std::string WideToUtf8(std::u16string_view text);

// Code-page text that may hold text tokens (0x01, length byte L, L - 1 further bytes): the
// plain runs are converted and the tokens pass unchanged. A token with L of 16 or more
// means the text holds no tokens at all, and it is converted whole.
std::string CodedTextToUtf8(std::string_view text, std::string_view localeName);

// Walks up to the first NUL (or the end of the view): true when every sequence has a lead
// byte 0x00-0x7F, 0xC0-0xDF, 0xE0-0xEF or 0xF0-0xF7 followed by its 0x80-0xBF bytes.
// Overlong forms and surrogates pass. A null pointer is not valid.
bool IsValidUtf8(const char* text);
bool IsValidUtf8(std::string_view text);

// Decimal text with a leading "-" for negatives.
std::string IntToText(int32_t value);
