// Game.ini: the player's start-up and display options, in the program folder. A missing
// file or key keeps the built-in default; the file is rewritten whole at start-up, at exit
// and at the restart.
#pragma once

#include <string>
#include <string_view>

// The fourteen settings of the "[DEFAULT]" section, in file order, with their defaults.
struct Game_IniSettings {
  int Start = 0;
  int SoftModeFlag = 0;
  int WindowModeFlag = 1;
  int SEandBGM = 3;
  int FrameSkip = 0;
  std::string Proxy;
  std::string ProxyPort;
  int ScreenShotFlag = 1;
  int F12_Reset = 1;
  int Display_Number = 0;
  int Old_DirectX_Use = 0;
  int ClipBoard_Use = 1;
  int MainText_to_ClipBoard = 0;
  int SelectedText_to_ClipBoard_F2 = 0;

  bool operator==(const Game_IniSettings&) const = default;
};

// C atoi over `text`: leading white space (line breaks too), an optional sign, decimal
// digits; anything else ends the number, no digits give 0. Saturates at the int range.
int IniAtoi(std::string_view text);

// The settings found in a file's text; keys not present keep their defaults. Spaces are
// removed from the whole text first; each key is its name and "=" at its first
// occurrence anywhere.
Game_IniSettings ParseGameIni(std::string_view text);

// The file's bytes for `settings`: the catalogue's template with one CR LF per line.
std::string FormatGameIni(const Game_IniSettings& settings);

// Reads ProgramFolder + "Game.ini". The first five settings go to the places given, the
// other nine to their globals. Marks the file as read (GameIniRead). A file larger than any
// settings file is refused: every setting takes its default, the file is marked never to be
// written (GameIniTooLarge), so the player's own file stays as it is, and standard error
// says so.
void ReadGameIni(int& start, int& softModeFlag, int& windowModeFlag, int& seAndBgm, int& frameSkip);

// Notes a Game.ini refused as too large in the error log; start-up calls it once it has
// begun the run's log.
void LogRefusedGameIni();

// Writes the whole file from the globals, with `start` and `frameSkip` from the arguments,
// through a temporary file renamed into place. 1 written; 0 failed, after a message box that
// names the cause when the system gave one (no free space, the file-size limit, no
// permission); 0 without a box when the file was refused as too large (nothing is written).
int WriteGameIni(int start, int frameSkip);
