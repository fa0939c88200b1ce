// Game.ini text: any bytes parse without harm, the numbers agree with the C library's atoi
// wherever atoi is defined (values inside the int range), and a written file reads back.
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "shell/game_ini.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const Game_IniSettings settings = ParseGameIni(text);

  const std::string terminated = text.substr(0, text.find('\0'));
  errno = 0;
  const long reference = std::strtol(terminated.c_str(), nullptr, 10);
  if (errno == 0 && reference >= INT_MIN && reference <= INT_MAX &&
      IniAtoi(terminated) != std::atoi(terminated.c_str())) {
    std::abort();
  }

  // A text with a line break, a space or an "=" (which could read as another key) does not
  // survive as a value; the rest must round-trip.
  static const std::string kUnwritable("\r\n =\0", 5);
  if (settings.Proxy.find_first_of(kUnwritable) == std::string::npos &&
      settings.ProxyPort.find_first_of(kUnwritable) == std::string::npos &&
      ParseGameIni(FormatGameIni(settings)) != settings) {
    std::abort();
  }
  return 0;
}
