// Shared pieces of the archive tests: sample files, a temporary game folder, and a scope
// that leaves the archive reader as it found it.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "archive/archive_writer.h"
#include "data/archive_reader.h"
#include "platform/file_archive.h"

namespace archive_test {

// The same seed always gives the same bytes. Text mode joins random words and keeps the first n
// bytes; otherwise every byte is random.
inline std::vector<uint8_t> SampleBytes(size_t n, uint32_t seed, bool text) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> out(n);
  const char* words[] = {"Hero ", "slime ", "potion ", "\\C[3]", "村 ", "\r\n"};
  if (text) {
    std::string s;
    while (s.size() < n) s += words[rng() % 6];
    std::copy_n(s.begin(), n, out.begin());
  } else {
    for (auto& b : out) b = static_cast<uint8_t>(rng());
  }
  return out;
}

// A small game tree: files at the root and in nested folders, of assorted sizes.
inline std::vector<Game_ArchiveWriterFile> SampleGameFiles(bool lz, bool huffman) {
  struct Spec {
    const char* path;
    size_t size;
    bool text;
  } specs[] = {
      {"BasicData/Game.dat", 3000, true},
      {"BasicData/CommonEvent.dat", 70000, true},
      {"MapData/Map000.mps", 12000, false},
      {"Picture/title.png", 5000, false},
      {"Sound/BGM/Town.ogg", 9000, false},
      {"Sound/SE/Cursor.wav", 10, false},
      {"Empty.txt", 0, true},
      {"readme.txt", 40, true},
  };
  std::vector<Game_ArchiveWriterFile> files;
  // The seed rises once per file, so no two files have the same contents.
  uint32_t seed = 1;
  for (const Spec& s : specs) {
    Game_ArchiveWriterFile f;
    f.path = s.path;
    f.data = SampleBytes(s.size, seed++, s.text);
    f.lz = lz;
    f.huffman = huffman;
    // The seed has already been incremented here, so the first file gets base + 2 for creation and
    // base + 4 for write; every file gets distinct times.
    f.creationTime = 133000000000000000ull + seed;
    f.writeTime = 133000000000000000ull + 2 * seed;
    files.push_back(std::move(f));
  }
  return files;
}

class TempFolder {
 public:
  TempFolder() {
    static int counter = 0;
    // The process id plus a per-process counter keeps the folders of concurrent test runs and of
    // several TempFolders apart.
    path_ = std::filesystem::temp_directory_path() /
            ("archive_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    // Clears any leftover folder with the same name before creating a fresh one.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    // The error_code overload keeps the destructor from throwing if removal fails.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  // An empty relative path gives the folder itself, with no trailing separator.
  std::string Path(const std::string& relative = {}) const {
    return relative.empty() ? path_.string() : (path_ / relative).string();
  }
  // Creates any missing parent folders, then replaces the file's contents.
  void Write(const std::string& relative, const std::vector<uint8_t>& data) const {
    std::filesystem::path p = path_ / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()),
              static_cast<std::streamsize>(data.size()));
  }

 private:
  std::filesystem::path path_;
};

// Resets the reader's settings and table before and after a test.
class ScopedArchiveReader {
 public:
  ScopedArchiveReader(const std::string& extension = "orle",
                      std::optional<std::string> key = std::string("FixtureKey01")) {
    // Resetting first means settings left by an earlier test cannot leak into this one. Lookup is
    // enabled only after the extension and key are set.
    Reset();
    SetArchiveExtension(extension);
    SetArchiveKeyString(key ? std::optional<std::string_view>(*key) : std::nullopt);
    EnableArchiveLookup(1);
  }
  ~ScopedArchiveReader() { Reset(); }

 private:
  // Lookup is switched off before archives are closed, then every setting returns to empty or
  // zero.
  static void Reset() {
    EnableArchiveLookup(0);
    CloseUnusedArchives(true);
    SetArchiveExtension("");
    SetArchiveKeyString(std::nullopt);
    SetArchivePlainFirst(0);
  }
};

}  // namespace archive_test
