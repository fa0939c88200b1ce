/*
 * Keeps the process's string format, which only ever holds 65001, and measures a UTF-8 character
 * from its lead byte; the code page argument is taken but never consulted.
 */
#include "platform/chars.h"

namespace {
int g_stringFormat = 65001;
}

void Char_SetStringFormat(int codePage) {
  if (codePage == 65001) g_stringFormat = codePage;
}

int Char_GetStringFormat() {
  return g_stringFormat;
}

// Every code page is measured as UTF-8, so 0xE3 gives 3 whatever `codePage` says.
int Char_GetCharBytes(unsigned char b, int codePage) {
  if (b < 0x80) return 1;
  if ((b & 0xE0) == 0xC0) return 2;
  if ((b & 0xF0) == 0xE0) return 3;
  if ((b & 0xF8) == 0xF0) return 4;
  if ((b & 0xFC) == 0xF8) return 5;
  if ((b & 0xFE) == 0xFC) return 6;
  return -1;
}

int Char_GetCharBytes(std::string_view text, int codePage) {
  return text.empty() ? 0 : Char_GetCharBytes(static_cast<unsigned char>(text[0]), codePage);
}
