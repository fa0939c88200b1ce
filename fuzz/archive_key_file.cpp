// The key file a game may carry beside its archives, as start-up finds and reads it: any
// bytes parse into an extension and key material or are refused; the material then builds
// the key strings of the three archive variants and their archive keys.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "data/archive_keys.h"
#include "data/archive_probe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string extension, material;
  if (!CurrentArchiveKeyMaterial().ParseKeyFile(std::span<const uint8_t>(data, size), extension,
                                                material)) {
    return 0;
  }
  if (!extension.empty() && extension[0] != '.') std::abort();
  for (int variant : {kProbeVariant0, kProbeVariant300, kProbeVariant314}) {
    MakeArchiveKey(BuildVariantKeyString(variant, material));
  }
  return 0;
}
