#include <filesystem>
#include <system_error>

#include "data/archive_probe.h"
#include "data/file_utils.h"
#include "game_globals.h"
#include "platform/file.h"
#include "shell/game_main.h"

namespace {

std::string WithSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

bool HoldsGameData(const std::string& folder, const std::string& dataFolder) {
  // Made the current folder, its name is taken as the disk gives it: a "\" in it (a byte of
  // a code-page-932 name) separates nothing. So are the data folder's and its archive's,
  // which the command line gave.
  if (!File_SetCurrentDir(folder)) return false;
  std::string data = dataFolder;
  if (!data.empty() && data.back() == '/') data.pop_back();
  const std::string archive = folder + data + G().ArchiveExtension;
  const std::string named[] = {folder + data, archive};
  File_SetDiskNamedFolders(named);
  if (ProbeDataArchive(archive) != kProbeNoData) return true;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(File_NativePath(folder), ec)) {
    if (entry.path().extension() == G().ArchiveExtension) return true;
  }
  return false;
}

}  // namespace

std::string ChooseProgramFolder(const std::string& dataFolder) {
  // Linux users run the player inside the folder of a downloaded game; the player may also
  // sit in the game's folder and be started from anywhere.
  std::error_code ec;
  const std::string current = WithSlash(std::filesystem::current_path(ec).string());
  if (HoldsGameData(current, dataFolder)) return current;
  const std::string exe = WithSlash(GetExeFolder());
  if (!exe.empty() && exe != "/" && HoldsGameData(exe, dataFolder)) return exe;
  return current;
}
