// The text icons' list file "EncodedIconList.xxxxx": any bytes give names under the data
// folder's BasicData folder with their numbers, one for each line long enough.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "presentation/font_cache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto icons = ParseIconList(std::span<const uint8_t>(data, size));
  if (icons.size() > size / 5 + 1) std::abort();  // each holds five bytes and a line break
  for (const auto& [name, number] : icons) {
    if (name.rfind("BasicData/", 0) != 0 || name.size() <= 14) std::abort();
    if (number < -999999999 || number > 999999999) std::abort();
  }
  return 0;
}
