/*
 * Formats printf-style arguments into a std::string: the first pass measures the length, the
 * second writes the text.
 */
#include "interpreter/message_format.h"

#include <cstdarg>
#include <cstdio>

std::string FormatPrintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  int size = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string out;
  if (size > 0) {
    // The extra byte holds the terminator vsnprintf writes; the resize after the write drops it.
    out.resize(static_cast<size_t>(size) + 1);
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<size_t>(size));
  }
  va_end(args);
  return out;
}
