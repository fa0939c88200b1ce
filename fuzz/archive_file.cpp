// An archive read from disk, as start-up reads one too large to preload: the bytes are
// written to a file and opened in streaming mode with a key taken from the input's tail,
// every folder listed and every file decoded.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "archive_walk.h"
#include "writers/data_file_writer.h"

namespace {

const std::string& ArchivePath() {
  static const std::string path = "/tmp/fuzz_archive_file_" + std::to_string(getpid()) + ".orle";
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!WriteBytesToFile(ArchivePath(), std::span<const uint8_t>(data, size))) return 0;
  {
    DataArchive archive;
    if (archive.OpenFromFile(ArchivePath(), FuzzKeyFromTail(data, size))) {
      FuzzWalkArchive(archive, 0, "", 0);
    }
  }
  std::remove(ArchivePath().c_str());
  return 0;
}
