// Conversions of the text tokens made by ExpandTextCodes (0x01, L, code, L - 2 argument
// bytes): texts of old saves into the current token form, tokens back into escape spellings
// for texts that become file names, keys or file content, and literal-backslash tokens back
// into backslashes for the debug log. All three are pure and never read past the text,
// whatever raw or truncated 0x01 sequences it holds.
#pragma once

#include <string>

// Texts written before the length byte existed hold tokens of the form 0x01, code, arguments.
// Each known old code gains its length byte (the arguments stay in place); a 0x01 before an
// unknown code is left as it is. A text without 0x01 comes back unchanged.
std::string UpgradeTextTokens(std::string text);

// Argument-less tokens (0x01, 2, code) become their escape spelling again ("\E", "<C>",
// "\" for a literal backslash ...); every six-byte token (L = 5: font size, icon, pen
// moves ...) is removed; colour, letter-spacing, font-slot, line-spacing and speed tokens
// stay as they are.
std::string RestoreTextEscapes(std::string text);

// Every literal-backslash token (0x01, 2, 1) becomes one backslash; nothing else changes.
// Unlike the inline restoration of the save and party commands, "\\" stays "\\".
std::string RestoreBackslashes(std::string text);
