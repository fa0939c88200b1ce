// The rows of the message catalogue, fixed data of the program.
#pragma once

#include <span>

// One row: the Japanese key and its English text, in UTF-8 and as wide texts. Rows whose
// English is the key itself hold the key twice.
struct Game_MessageRow {
  const char* key;
  const char* english;
  const wchar_t* wideKey;
  const wchar_t* wideEnglish;
};

// Every row, each key once.
std::span<const Game_MessageRow> MessageRows();
