// The headless device's key script: any text parses into passes with key numbers in range
// or typed text, or is refused with the line named.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "platform/headless.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::map<int, Headless_PassInput> script;
  std::string error;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!Headless_ParseKeyScript(text, script, error)) {
    if (error.rfind("line ", 0) != 0) std::abort();
    return 0;
  }
  for (const auto& [pass, input] : script) {
    if (pass < 0 || (input.keys.empty() && input.text.empty())) std::abort();
    for (int key : input.keys) {
      if (key < 0 || key > 255) std::abort();
    }
  }
  return 0;
}
