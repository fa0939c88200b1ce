// Text and path helpers shared by the interpreter, the shell and the saves. Texts may hold
// text tokens: byte 0x01, length byte L, then L - 1 further bytes (the first the token's
// code); a token occupies L + 1 bytes. A broken token never steps past the text's end and
// always steps at least one byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Bytes the token starting at `i` (a 0x01 byte) occupies: L + 1 by its length byte, at least
// 1, cut at the text's end.
size_t TextTokenSize(std::string_view text, size_t i);

// Position of the first match of `needle` at or after `start`, or -1. Needles of one to three
// bytes skip tokens (unless the needle starts with 0x01); longer ones match plain bytes, inside
// tokens too. An empty needle gives -1.
int32_t FindInCodedText(std::string_view text, std::string_view needle, int32_t start);

// The text without its tokens: code 1 becomes "\", code 9 keeps the text up to the next ","
// and drops from there to the next "]", codes 23 and 34 drop everything up to the next "]".
std::string StripTextCodes(std::string_view text);

// Every occurrence of `search` replaced; the replacement is never searched again. An empty
// search text leaves the text as it is.
std::string ReplaceAll(std::string_view text, std::string_view search,
                       std::string_view replacement);

// The leading decimal number of a text as the C library's atoi reads it (spaces, a sign,
// digits; 0 when none), saturated at the 32-bit limits instead of overflowing.
int32_t ParseLeadingInt(std::string_view text);

// Width of a UTF-8 text (up to its first NUL) in half-width units: ASCII 1, the half-width
// forms U+FF66..U+FFDF 1, other characters 2; bytes that start no character count 0.
int32_t TextDisplayWidth(std::string_view text);

// Creates the folders of the relative `path` ("/" or "\" separated, ".." removed) below
// `baseFolder` (absolute, ending in "/") and returns the path's last component. The process's
// current folder is never changed; a folder that cannot be made is left to the caller's write
// to report.
std::string NormalizePath(std::string_view path, std::string_view baseFolder);
