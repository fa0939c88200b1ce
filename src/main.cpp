// The player's entry point. The game folder is the current folder, or the executable's
// own folder when that one holds the game's data.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/file.h"
#include "platform/msgbox.h"
#include "platform/sys.h"

namespace {

bool HasGameData(const std::filesystem::path& folder) {
  std::error_code ec;
  if (std::filesystem::is_directory(folder / "Data", ec)) return true;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (entry.path().extension() == ".orle") return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  std::error_code ec;
  std::filesystem::path folder = std::filesystem::current_path(ec);
  if (!HasGameData(folder)) {
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec && HasGameData(exe.parent_path())) folder = exe.parent_path();
  }
  if (!HasGameData(folder)) {
    MsgBox_Show("Error!",
                "No game data in " + folder.string() + " (no Data/ folder and no .orle archive).");
    Sys_ExitProcess(1);
  }
  File_SetProgramFolder(folder.string());
  std::fprintf(stderr, "Game data found in %s; the engine is not built yet.\n",
               folder.string().c_str());
  Sys_ExitProcess(0);
}
