// The program's global objects, held by one owning object whose member order is their
// construction order (a member may read the members above it in its constructor). A reset
// assigns fresh defaults to the game-state members; it never rebuilds the whole set. Tests
// install a fresh set with ScopedGlobals.
//
// Every floor above data/ may read this hub. Its first part is the record of the settings
// and databases that data/ and catalogue/ read (data/data_settings.h): the live set makes
// that part the live record, so the lower floors see the running game without including
// anything above them.
//
// Each subsystem adds its objects here, at their place in the order, as they are built.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "data/common_event.h"
#include "data/data_settings.h"
#include "data/database.h"
#include "data/game_basic_data.h"
#include "interpreter/net_download.h"
#include "interpreter/variables.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "presentation/font_cache.h"
#include "presentation/game_mask_screen.h"
#include "presentation/game_picture_list.h"
#include "presentation/game_screen.h"
#include "presentation/game_system.h"
#include "presentation/graphic_cache.h"
#include "presentation/picture_images.h"
#include "save/game_replay.h"
#include "save/save_manager.h"
#include "shell/frame_rate.h"
#include "shell/game_input.h"
#include "shell/status_line.h"
#include "sound/game_sound_manager.h"

class Game_ChoiceWindow;
class Game_MessageWindow;

struct Game_Globals : Game_DataSettings {
  // Plain settings: static initialisation, before every object below.
  int TestPlayMode = 0;
  int WindowModeFlag = 1;
  int SEandBGM = 3;
  int TileSize = 32;
  int ScreenWidth = 640;
  int ScreenHeight = 480;
  int ScreenScale = 1;
  int FrameMultiplier = 1;
  int FrameSkipIndex = 0;     // 0..2: draw every pass, every second, every fourth (F5)
  int ScreenScaleFilter = 0;  // Game.dat byte 18
  int RunInBackground = 1;    // Game.dat byte 19
  int PosErrorStopFlag = 0;   // test play: "Game_PosErrorStop.txt" exists
  int MidiAvailable = 0;
  Game_FrameRateCounter FrameRate;
  // Location of the event command being run, read by every error report (-1: none).
  int32_t CurrentEventId = -1;
  int32_t CurrentCommonEventId = -1;
  int32_t CurrentLine = 0;
  int InterpreterAbort = 0;     // while set no interpreter runs
  int KeepSavedAppearance = 0;  // the frame restores a loaded save: pages keep its looks
  int DebugWindowOpen = 0;      // test play: the debug log window is open
  int DebugLogChanged = 0;      // the debug log window shows DebugLogText again and clears it
  int PictureListPage = 0;      // test play: the page the picture list opens at (F7)
  int VariableListOffset = 0;   // test play: x subtracted from the variable list's drawing
  int32_t TextInputResult = 0;  // last keyboard text input: 0 confirmed, -1 cancelled
  // Game.ini settings beyond the two above (Proxy and ProxyPort are objects, below).
  int SoftModeFlag = 0;
  int ScreenShotFlag = 1;
  int F12_Reset = 1;
  int Display_Number = 0;
  int Old_DirectX_Use = 0;
  int ClipBoard_Use = 1;
  int MainText_to_ClipBoard = 0;
  int SelectedText_to_ClipBoard_F2 = 0;
  bool GameIniRead = false;     // Game.ini was read in this process; exit writes it only then
  bool ReplayPlayback = false;  // the key recording is being played back
  bool ReplayFinished = false;  // ... and has reached its end
  // Game.ini was refused as too large: it is never written in this run, so the file stays.
  bool GameIniTooLarge = false;
  Game_Input GameInput;
  // How the game was last reset (0 none, 1 the reset key, 2 a command); outlives the reset.
  int32_t ResetHistory = 0;
  // The window and its keys, for the process.
  int WindowMaximized = 0;    // kept by the message hook: 1 after a maximise, 0 after a restore
  int WindowsKeyPending = 0;  // a Windows key went down: restore the graphics when back
  std::array<int32_t, 4> MonitorRect{};  // left, top, right, bottom: places the debug window
  bool GraphicsRestorePending = false;   // the frame loop reloads the graphics after the pass
  bool TestReloadPending = false;        // ... and the edited data (test play)
  Game_StatusLine StatusLine;
  // The scene's two windows, which the graphics restore reloads; null without a scene.
  Game_MessageWindow* ActiveMessageWindow = nullptr;
  Game_ChoiceWindow* ActiveChoiceWindow = nullptr;

  // Objects in their construction order (1, 2, 11, 12, 17, 18, 22 and 26 are in the first
  // part).
  std::vector<std::string> PrivateFontFiles;   // 3
  std::string CommandLineText;                 // 4
  std::vector<std::string> CommandLineWords;   // 4: argv after the program's name, for the restart
  std::set<int32_t> PictureWatchSet;           // 5: picture numbers whose changes are logged
  std::set<int32_t> ValueWatchSet;             // 6: variable IDs whose writes are logged
  std::string Proxy;                           // 7
  std::string ProxyPort;                       // 7
  std::vector<std::string> PreloadedArchives;  // 8: released at exit
  std::map<std::string, int32_t> CommonEventNameMap;      // 9: name -> index, later wins
  std::map<std::string, int32_t> ImportedCommonEventMap;  // 10
  std::string DebugLogText;                               // 13
  std::vector<std::string> TestPlayNotices;               // 13: shown one a pass by the frame loop
  Game_Replay GameReplay;                                 // 14: reads the random generator's seed
  Game_Variables GameVariables;                           // 15
  Game_GraphicCache GraphicCache;                         // 20: the loaded-graphics table
  Game_BasicData BasicData;                               // 21: the settings of Game.dat
  std::vector<Game_CommonEvent> CommonEvents = std::vector<Game_CommonEvent>(1);  // 23
  Game_Map GameMap;                                                               // 24
  Game_Player GamePlayer{BasicData};                                              // 25
  Game_System GameSystem;                                                         // 27
  Game_Screen GameScreen;                                                         // 28
  Game_SoundManager SoundManager;         // 29, 30: with its file-name cache
  Game_FontCache FontCache;               // 31: fonts and text icons
  Game_PictureImageTables PictureImages;  // 32, 33: shared picture images and name maps
  Game_MaskScreen MaskScreen;             // 34: the mask screen's record and history
  Game_PictureList PictureList;           // 35
  Game_NetDownload NetDownload;           // 36: idle; outlives resets by commands
  // Last, so that its snapshots (whose interpreters reach the screen when they go) are
  // destroyed before everything they may touch.
  Game_SaveManager SaveManager;  // 37
};

namespace globals_detail {
extern constinit Game_Globals* current;  // null until the first use
Game_Globals& MakeFirst();
}  // namespace globals_detail

// The one live set. Never null: a default set is built on first use, so objects
// constructed during static initialisation can reach it. Inline: every command reaches it.
inline Game_Globals& G() {
  if (Game_Globals* current = globals_detail::current) [[likely]]
    return *current;
  return globals_detail::MakeFirst();
}

// Installs a fresh default set for the lifetime of the object and restores the previous
// one afterwards; for tests, which must not share state.
class ScopedGlobals {
 public:
  ScopedGlobals();
  ~ScopedGlobals();
  ScopedGlobals(const ScopedGlobals&) = delete;
  ScopedGlobals& operator=(const ScopedGlobals&) = delete;
  Game_Globals& operator*() { return *fresh_; }
  Game_Globals* operator->() { return fresh_.get(); }

 private:
  std::unique_ptr<Game_Globals> fresh_;
  Game_Globals* previous_;
};
