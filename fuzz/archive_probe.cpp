// The start-up probe of an archive's 64-byte header, read from a file on disk as start-up
// reads it: any bytes give one of the probe results, never a read past the file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "data/archive_probe.h"
#include "writers/data_file_writer.h"

namespace {

const std::string& ArchivePath() {
  static const std::string path = "/tmp/fuzz_archive_probe_" + std::to_string(getpid()) + ".orle";
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!WriteBytesToFile(ArchivePath(), std::span<const uint8_t>(data, size))) return 0;
  const int result = ProbeDataArchive(ArchivePath());
  std::remove(ArchivePath().c_str());
  const bool known = result == kProbeNotArchive || result == kProbeUnknownVariant ||
                     result == kProbeOtherVersion || result == kProbeVariant0 ||
                     result == kProbeVariant300 || result == kProbeVariant314;
  if (!known) std::abort();
  return 0;
}
