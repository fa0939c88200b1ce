// Writes data archives that the player's archive reader opens: tables, per-file keys,
// LZ and whole or partial Huffman coding, nested folders. Tests and the demo pack game
// folders with it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct Game_ArchiveWriterFile {
  std::string path;  // inside the archive, "/" or "\" between folders; a trailing "/" names
                     // an empty folder
  std::vector<uint8_t> data;
  bool lz = false;
  bool huffman = false;
  uint64_t creationTime = 0;  // Windows file times
  uint64_t writeTime = 0;
};

struct Game_ArchiveWriterOptions {
  std::string keyText = "FixtureKey01";  // the archive's key text (the reader's key string)
  bool noKey = false;                    // flag bit 0: nothing enciphered
  bool compressTable = true;             // flag bit 1 clear: table block LZ + Huffman coded
  uint8_t huffmanKiB = 255;              // N: 255 codes whole files, else N KiB at each end
  uint32_t codePage = 65001;             // names are given in UTF-8 and stored in this page
  uint16_t variant = 0;                  // flag bits 16-31
  uint16_t version = 8;
};

// The archive's bytes. Folders are created for every path component; entries of a folder
// are stored in the order their names were first given.
std::vector<uint8_t> BuildArchive(const std::vector<Game_ArchiveWriterFile>& files,
                                  const Game_ArchiveWriterOptions& options);

// Writes the archive to `path` (a file of the local file system); false on failure.
bool WriteArchiveFile(const std::string& path, const std::vector<Game_ArchiveWriterFile>& files,
                      const Game_ArchiveWriterOptions& options);

// Every file below `folder` (recursively, names sorted), with the given coding.
std::vector<Game_ArchiveWriterFile> CollectArchiveFolder(const std::string& folder, bool lz,
                                                         bool huffman);
