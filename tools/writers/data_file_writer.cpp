/*
 * Builds the on-disk form of a data file by placing a header before a body, and writes byte
 * buffers to disk. WrapDataFile sets the header fields for the chosen layout. It then either
 * scrambles the body with the seeds or stores a plain byte sum as the checksum.
 */
#include "writers/data_file_writer.h"

#include <filesystem>
#include <fstream>
#include <string>

std::vector<uint8_t> WrapDataFile(std::span<const uint8_t> body, const Writer_DataHeader& h) {
  const size_t headerSize = DataHeaderSize(h.layout);
  std::vector<uint8_t> file(headerSize, 0);
  file.insert(file.end(), body.begin(), body.end());

  // These are the default positions for the 10-byte data layout. Game.dat moves the seeds and the
  // UTF-8 flag and has no checksum byte. The 20-byte map layout moves only the UTF-8 flag.
  size_t seedAt[3] = {0, 3, 9};
  size_t utf8At = 6;
  int checksumAt = 2;
  if (h.layout == DataHeaderLayout::kGameDat10) {
    seedAt[1] = 8;
    seedAt[2] = 6;
    utf8At = 9;
    checksumAt = -1;
  } else if (h.layout == DataHeaderLayout::kMap20) {
    utf8At = 16;
  }

  // The identifying letters are written only for plain files. A scrambled header leaves those
  // bytes zero.
  if (!h.scrambled) {
    if (h.layout == DataHeaderLayout::kMap20) {
      const char mark[] = "ORLEM";
      for (size_t i = 0; i < 5; ++i) file[10 + i] = static_cast<uint8_t>(mark[i]);
    } else {
      file[1] = 'O';
      file[4] = 'R';
      file[5] = 'L';
      file[7] = 'E';
      file[8] = static_cast<uint8_t>(h.typeLetter);
    }
  }
  for (size_t k = 0; k < 3; ++k) file[seedAt[k]] = h.seeds[k];
  if (h.utf8) file[utf8At] = 'U';

  uint8_t checksum = 0;
  if (h.scrambled) {
    // DescrambleDataFile in write mode scrambles the body in place from headerSize to the end and
    // reports the checksum through &checksum.
    DescrambleDataFile(file, headerSize, file.size(), 3, h.seeds, kScrambleWrite, &checksum, {});
  } else {
    unsigned sum = 0;
    // The plain checksum is the byte sum modulo 256. For example, a body of 0xFF, 0x02 gives 0x01.
    for (uint8_t b : body) sum += b;
    checksum = static_cast<uint8_t>(sum);
  }
  if (checksumAt >= 0) file[static_cast<size_t>(checksumAt)] = checksum;
  return file;
}

bool WriteBytesToFile(std::string_view path, std::span<const uint8_t> bytes) {
  const std::filesystem::path p{std::string(path)};
  std::error_code ec;
  // An error in creating the folders is ignored here. A missing folder then shows up as the open
  // failing.
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}
