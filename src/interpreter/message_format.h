// printf-style formatting of catalogue texts with the program's own arguments. The format
// is always a catalogue text (never data); data reach it only as "%s" arguments.
#pragma once

#include <string>

#include "catalogue/catalogue.h"

std::string FormatPrintf(const char* format, ...);

// Looks `key` up in the message catalogue and formats the result with the arguments, which
// must match the placeholders of the key.
template <typename... Args>
std::string FormatMessage(const char* key, Args... args) {
  std::string format = LookupMessageUtf8(key);
  return FormatPrintf(format.c_str(), args...);
}
