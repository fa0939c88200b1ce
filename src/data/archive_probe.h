// Start-up discovery of a game's data: the key file beside the program or in the data
// folder, the probe that classifies one archive by its 64-byte header, and the preload of
// archives into memory within a budget. None of this goes through the archive look-up:
// archive files are opened as plain files.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Probe results.
inline constexpr int kProbeNoData = -1;      // neither the file nor a folder/file without
                                             // its extension exists
inline constexpr int kProbePlainFolder = 0;  // no file, but a plain data folder exists
inline constexpr int kProbeNotArchive = -2;  // not "DX", or shorter than a header
inline constexpr int kProbeUnknownVariant = -3;
inline constexpr int kProbeOtherVersion = 9;  // "DX" with a format version other than 8
inline constexpr int kProbeVariant0 = 10;     // version 8, variant number 0
inline constexpr int kProbeVariant300 = 11;
inline constexpr int kProbeVariant314 = 12;

// Classifies the archive at `path` (UTF-8) by its header.
int ProbeDataArchive(std::string_view path);

// Looks for the key file under the 40 candidate names (Game, List, Data2, GameFile,
// BasicData2, each with .orle .data .pak .bin .assets .content .res .resource): mode -1 in
// the program folder, mode 0 in the data folder (and, when none is there but the data
// folder's own archive exists, as mode -1). The first that exists is read: it may set
// `archiveExtension` (with its dot) and yields the key material; "" when none exists or
// it is not understood. `folderText` is kept for the repeated run only.
std::string FindDataArchives(std::string_view folderText, int mode, std::string& archiveExtension);

// The archive key string for probe results 10, 11 and 12 built from the key material
// (the installed ArchiveKeyMaterial decides); "" for other results.
std::string BuildVariantKeyString(int probeResult, std::string_view material);

// 60% of the available memory, at most 3,145,728,000 bytes.
uint64_t ArchivePreloadBudget(uint64_t availableBytes);

// Preloads the game's archives: DataPath with its final "/" made the archive extension
// when that file exists, else every "*.orle" file of DataPath in listing order, each when
// its size is above 0, below 128 MiB and below the (remaining) budget. `afterEach` runs
// after each archive of the folder walk (the start-up processes window messages there).
// Returns the paths preloaded, for ReleaseArchive at exit.
std::vector<std::string> PreloadDataArchives(uint64_t budget,
                                             const std::function<void()>& afterEach = {});
