// Whole save files through the loader in peek mode: the header, the descrambling, every part,
// the tail, the end byte and the check byte, without touching the running game. The input is
// the file; a refused one is renamed aside and removed again.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "data/data_report.h"
#include "game_globals.h"
#include "save/save_manager.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fs::path folder = [] {
    SetDataReportSink([](const Game_DataReport&) {});
    SetDataTerminateHook([](int) {});
    const fs::path made = fs::temp_directory_path() / ("fuzz_save_" + std::to_string(getpid()));
    fs::create_directories(made / "Save");
    Game_Globals& g = G();
    g.ProgramFolder = made.string() + "/";
    g.DataPath = g.ProgramFolder + "Data/";
    // The seeds are saves of a game of this title.
    g.BasicData.settingStrings.assign(1, "Fuzz");
    return made;
  }();
  const fs::path file = folder / "Save" / "SaveData01.sav";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  Game_SaveManager manager;
  manager.Load(1, false, false, "Save/SaveData");
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder / "Save", ec))
    fs::remove(entry.path(), ec);
  return 0;
}
