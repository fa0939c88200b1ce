/*
 * Discovers the game's data at start-up by opening files plainly. ProbeDataArchive classifies one
 * archive by its header. FindDataArchives reads the first key file found and hands it to the
 * installed ArchiveKeyMaterial, and BuildVariantKeyString turns a probe result and that material
 * into a key string. PreloadDataArchives loads archives into memory through PreloadArchive within
 * a budget from ArchivePreloadBudget, each holding a reference until ReleaseArchive.
 */
#include "data/archive_probe.h"

#include "data/archive_format.h"
#include "data/archive_keys.h"
#include "data/archive_reader.h"
#include "data/data_settings.h"
#include "platform/file.h"
#include "platform/file_archive.h"

namespace {

constexpr std::string_view kBaseNames[] = {"Game", "List", "Data2", "GameFile", "BasicData2"};
constexpr std::string_view kProbedExtensions[] = {".orle",   ".data",    ".pak", ".bin",
                                                  ".assets", ".content", ".res", ".resource"};
constexpr int64_t kPreloadLimit = 134217728;  // 128 MiB: larger archives stay on disk

// A file or a folder of that name (any letter case). The plain look comes first: the search
// lists the folder above, which lies outside the game folders for a data folder given by
// the command line (such as "../Other").
bool PathExists(const std::string& path) {
  if (File_OpenPlain(path) || File_PlainKind(path) != 0) return true;
  File_FindInfo info;
  int32_t search = File_FindFirst(path, info);
  if (search == -1) return false;
  File_FindClose(search);
  return true;
}

std::string WithoutLastChar(std::string_view text) {
  // Drops the trailing "/" of a folder path, so "data/" gives "data"; empty text stays empty.
  return std::string(text.empty() ? text : text.substr(0, text.size() - 1));
}

}  // namespace

int ProbeDataArchive(std::string_view path) {
  std::unique_ptr<File_Stream> file = File_OpenPlain(path);
  if (!file) {
    // With no file, the path minus its last extension is checked instead, so "Data.orle" looks for
    // "Data".
    size_t dot = path.rfind('.');
    std::string stem(dot == std::string_view::npos ? path : path.substr(0, dot));
    return PathExists(stem) ? kProbePlainFolder : kProbeNoData;
  }
  uint8_t header[kArchiveHeaderSize];
  // A file shorter than a header is no archive; nothing past what was read is looked at.
  if (file->Read(header, sizeof header) != static_cast<int64_t>(sizeof header)) {
    return kProbeNotArchive;
  }
  if (ArchiveLoad16(header) != kArchiveMagic) return kProbeNotArchive;
  if (ArchiveLoad16(header + 2) != kArchiveVersion) return kProbeOtherVersion;
  // The variant number is the high 16 bits of the 32-bit value at offset 44.
  switch (ArchiveLoad32(header + 44) >> 16) {
    case 0:
      return kProbeVariant0;
    case 300:
      return kProbeVariant300;
    case 314:
      return kProbeVariant314;
    default:
      return kProbeUnknownVariant;
  }
}

std::string FindDataArchives(std::string_view folderText, int mode, std::string& archiveExtension) {
  if (mode != -1 && mode != 0) return {};
  const Game_DataSettings& g = DataSettings();
  std::string folder = mode == 0 ? g.DataPath : g.ProgramFolder;
  for (std::string_view base : kBaseNames) {
    for (std::string_view ext : kProbedExtensions) {
      // Candidates are tried base by base, each through all extensions, so "Game.orle" comes
      // before "Game.data" and both before "List.orle".
      std::string candidate = folder + std::string(base) + std::string(ext);
      if (!PathExists(candidate)) continue;
      std::unique_ptr<File_Stream> file = File_OpenPlain(candidate);
      std::vector<uint8_t> content;
      int64_t size = file ? file->Seek(0, 2) : -1;
      // The first existing candidate decides. One that does not open as a file, exceeds 1 MiB,
      // reads short or fails to parse returns "" without trying the rest.
      if (size < 0 || size > (int64_t{1} << 20)) return {};
      content.resize(static_cast<size_t>(size));
      file->Seek(0, 0);
      if (file->Read(content.data(), size) != size) return {};
      std::string extension, material;
      if (!CurrentArchiveKeyMaterial().ParseKeyFile(content, extension, material)) return {};
      archiveExtension = extension;
      return material;
    }
  }
  // Only mode 0 repeats, so the recursion is one level deep, and the repeated run searches the
  // program folder.
  if (mode == 0 && PathExists(WithoutLastChar(g.DataPath) + archiveExtension)) {
    return FindDataArchives(folderText.substr(0, 50), -1, archiveExtension);
  }
  return {};
}

std::string BuildVariantKeyString(int probeResult, std::string_view material) {
  if (probeResult < kProbeVariant0 || probeResult > kProbeVariant314) return {};
  return CurrentArchiveKeyMaterial().VariantKeyString(probeResult, material);
}

uint64_t ArchivePreloadBudget(uint64_t availableBytes) {
  // Dividing first cannot overflow. For example, 8,000,000,000 bytes gives 4,800,000,000, which is
  // capped to 3,145,728,000, and 15 gives 6.
  uint64_t budget = availableBytes / 10 * 6;
  return budget < 3145728000ull ? budget : 3145728000ull;
}

std::vector<std::string> PreloadDataArchives(uint64_t budget,
                                             const std::function<void()>& afterEach) {
  const Game_DataSettings& g = DataSettings();
  std::vector<std::string> preloaded;
  // The same path the start-up probe opened: the data folder's path without its final "/"
  // plus the archive extension (a nested "-f a/b" folder keeps its inner "/").
  std::string single = WithoutLastChar(g.DataPath) + g.ArchiveExtension;
  auto fits = [&](int64_t size, uint64_t left) {
    // A size of 0 or below never fits.
    return size > 0 && size < kPreloadLimit && static_cast<uint64_t>(size) < left;
  };
  // When the single archive exists it is the only candidate, even when it does not fit, and
  // `afterEach` does not run.
  if (File_OpenPlain(single)) {
    if (fits(File_GetSize(single), budget) && PreloadArchive(single) == 0) {
      preloaded.push_back(single);
    }
    return preloaded;
  }
  std::vector<std::string> names;
  File_FindInfo info;
  int32_t search = File_FindFirst(g.DataPath + "*.orle", info);
  if (search != -1) {
    do {
      // Names are gathered first and preloaded only after the search is closed; folders are
      // skipped.
      if (!info.isDirectory) names.push_back(info.name);
    } while (File_FindNext(search, info) == 0);
    File_FindClose(search);
  }
  for (const std::string& name : names) {
    std::string path = g.DataPath + name;
    int64_t size = File_GetSize(path);
    if (!fits(size, budget)) continue;
    // The budget is charged before the preload, whether or not the preload succeeds.
    budget -= static_cast<uint64_t>(size);
    if (PreloadArchive(path) == 0) preloaded.push_back(path);
    if (afterEach) afterEach();
  }
  return preloaded;
}
