// Start-up: the command line, the folders, the game's data, Game.dat, Game.ini with its
// start guard, the screen and the platform, then the databases.
#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "catalogue/catalogue.h"
#include "data/archive_keys.h"
#include "data/archive_probe.h"
#include "data/archive_reader.h"
#include "data/data_report.h"
#include "data/database.h"
#include "data/file_utils.h"
#include "game_globals.h"
#include "platform/chars.h"
#include "platform/file.h"
#include "platform/file_guard.h"
#include "platform/file_write.h"
#include "platform/font.h"
#include "platform/gfx_state.h"
#include "platform/gfx_surface.h"
#include "platform/inp.h"
#include "platform/log.h"
#include "platform/msgbox.h"
#include "platform/sys.h"
#include "platform/timer.h"
#include "platform/win.h"
#include "save/save_manager.h"
#include "shell/command_line.h"
#include "shell/game_ini.h"
#include "shell/game_main.h"
#include "shell/graphics_restore.h"
#include "shell/screen_setup.h"
#include "shell/shell_links.h"
#include "shell/status_line.h"
#include "sound/sound_lifecycle.h"

namespace {

void TestPlayLog(const char* key) {
  if (G().TestPlayMode) Log_Add(LookupMessageUtf8(key));
}

int Fail(const std::string& text) {
  MsgBox_Show("Error!", text);
  return -1;
}

std::string WithoutLastChar(const std::string& text) {
  return text.empty() ? text : text.substr(0, text.size() - 1);
}

bool IsVariant(int result) {
  return result >= 10 && result <= 1999;
}

// Probes every archive of the data folder, in name order (listing order is arbitrary on
// Linux); the result of the last one decides, so a file that is no archive there ends the
// start-up as an unreadable archive would. -1 after a failure shown in a message box; else
// the deciding result and the probe path.
int ScanDataFolder(int& result, std::string& probePath) {
  Game_Globals& g = G();
  std::vector<std::string> names;
  File_FindInfo info;
  const int32_t search = File_FindFirst(g.DataPath + "*" + g.ArchiveExtension, info);
  if (search != -1) {
    do {
      if (!info.isDirectory) names.push_back(info.name);
    } while (File_FindNext(search, info) == 0);
    File_FindClose(search);
  }
  // Byte order after ASCII case folding, so that every machine probes (and names) the
  // archives in the same order.
  const auto fold = [](char c) {
    return static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  };
  std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [&](char x, char y) { return fold(x) < fold(y); });
  });
  result = 0;
  int variant = 0;
  std::string variantName;
  for (const std::string& name : names) {
    const int r = ProbeDataArchive(g.DataPath + name);
    probePath = g.DataFolder + name;
    if (IsVariant(r)) {
      if (variant != 0 && variant != r) {
        std::string text = FormatMessageText(
            LookupMessageUtf8("以下の2つの暗号化データの種類が異なります。\r\n暗号化のバージョンが"
                              "統一されていなければデータを読み込むことはできません。\r\n起動を中断"
                              "します。\r\n\r\n %s\r\n\r\n %s"),
            {variantName, name});
        return Fail(text);
      }
      if (variant == 0) {
        variant = r;
        variantName = name;
      }
    } else if (r == kProbeUnknownVariant) {
      return Fail(
          FormatMessageText(LookupMessageUtf8("以下の暗号化データは、現在の Game.exe "
                                              "では\r\n動作させられない未知のバージョンのため読み込"
                                              "めません。\r\n起動を中断します。\r\n\r\n %s"),
                            {name}));
    } else if (r == kProbeOtherVersion) {
      return Fail(FormatMessageText(
          LookupMessageUtf8("以下の暗号化データは、古すぎるフォーマットのため\r\n読み込むことができ"
                            "ませんでした。\r\n起動を中断します。\r\n\r\n %s"),
          {name}));
    }
    result = r;
  }
  return 0;
}

// The data folder `dataPath` (ending in "/") and the archive of that name beside it: names
// the command line gave, as the disk holds them, so that a "\" in them (the second byte of
// many code-page-932 characters) is a byte of a name to the file layer, never a separator.
std::vector<std::string> DataFolderAndArchive(const std::string& dataPath) {
  return {dataPath, WithoutLastChar(dataPath) + G().ArchiveExtension};
}

// Game data may reach the program folder, and the data folder when the command line put it
// elsewhere ("-f ../Other", "-f /games/Other"), with the archive of that name beside it
// ("../Other.orle"); nothing beyond. Inside the program folder the two add no place, yet are
// named so that their names keep their bytes; the archive is left out only when the data
// folder is the program folder itself, beside which it would lie.
void SetGameFolders() {
  const Game_Globals& g = G();
  const auto asFolder = [](const std::string& path) {
    std::string full = File_GetFullPath(path);
    if (full.back() != '/') full += '/';
    return full;
  };
  std::vector<std::string> folders = DataFolderAndArchive(g.DataPath);
  if (asFolder(g.DataPath) == asFolder(g.ProgramFolder)) folders.pop_back();
  folders.insert(folders.begin(), g.ProgramFolder);
  File_SetGameFolders(folders);
}

// Finds the game's data and hands the archive settings to the file layer. -1 after a
// failure shown in a message box. `unmerged` receives what the merge of downloaded files
// could not move.
int FindGameData(std::vector<std::string>& unmerged) {
  Game_Globals& g = G();
  EnableArchiveLookup(1);
  unmerged = MergeNetDownloadFolder();
  std::string material = FindDataArchives(g.DataFolder, -1, g.ArchiveExtension);
  SetGameFolders();  // the key file may have named another archive extension
  std::string key;
  // Once handed to the archive reader, the key leaves no copy here, on every way out.
  struct WipeKeys {
    std::string& material;
    std::string& key;
    ~WipeKeys() {
      WipeArchiveKeyText(material);
      WipeArchiveKeyText(key);
    }
  } wipe{material, key};
  std::string probePath = WithoutLastChar(g.DataPath) + g.ArchiveExtension;
  int result = ProbeDataArchive(probePath);
  if (result == kProbePlainFolder) {
    std::string discarded = FindDataArchives(g.DataFolder, 0, g.ArchiveExtension);
    WipeArchiveKeyText(discarded);
    if (ScanDataFolder(result, probePath) != 0) return -1;
  }
  switch (result) {
    case kProbeNoData:
      return Fail(FormatMessageText(
          LookupMessageUtf8(
              "以下のゲームデータのフォルダが見つかりませんでした、起動を中止します。\r\n\r\n %s"),
          {g.DataPath}));
    case kProbeUnknownVariant:
      return Fail(FormatMessageText(
          LookupMessageUtf8(
              "以下のゲームデータの読み込みに失敗しました。起動を中止します。\r\n\r\n %s"),
          {probePath}));
    case kProbeNotArchive:
    case kProbeOtherVersion:
      return Fail(FormatMessageText(
          LookupMessageUtf8("以下のゲームデータが古すぎるバージョンで読み込めないか、\r\nゲームデー"
                            "タと認識できませんでした。起動を中止します。\r\n\r\n %s"),
          {probePath}));
    default:
      break;
  }
  key = result == kProbeVariant0 || result == kProbeVariant300 || result == kProbeVariant314
            ? BuildVariantKeyString(result, material)
            : material;
  const std::string& ext = g.ArchiveExtension;
  SetArchiveExtension(ext.starts_with(".") ? std::string_view(ext).substr(1) : ext);
  if (key.empty()) {
    SetArchiveKeyString(std::nullopt);
  } else {
    SetArchiveKeyString(key);
  }
  SetArchivePlainFirst(0);
  return 0;
}

void ChooseScreenFromGameDat() {
  Game_Globals& g = G();
  const auto& bytes = g.BasicData.settingBytes;
  const auto& words = g.BasicData.settingWords;
  const Game_ScreenChoice screen = ChooseScreen(
      bytes[Game_BasicData::kByteTileSize], words[Game_BasicData::kWordScreenWidth],
      words[Game_BasicData::kWordScreenHeight], bytes[Game_BasicData::kByteScreenSize], g.TileSize);
  g.TileSize = screen.tileSize;
  g.ScreenWidth = screen.width;
  g.ScreenHeight = screen.height;
  g.ScreenScale = screen.scale;
}

// Each entry of the download folder that the merge could not move, told of once the run's
// error log is begun (start-up removes the last run's after the merge).
void LogUnmergedDownloads(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    LogNotice("start-up",
              FormatMessageText(
                  LookupMessageUtf8("ダウンロードしたファイル・フォルダ「 %s 」をデータフォルダへ"
                                    "移せませんでした。_NetDownloadData に残します。"),
                  {name}));
  }
}

// The game's own font files, in the program folder and then the data folder, are
// registered for this process only; the list keeps them relative to the program folder, as
// the game names them. Each is taken by the native path its folder's listing gives (the very
// entry, in the disk's bytes), checked where it really lies (its links resolved), and that
// very location is registered, so that no other form of its name (a "\" byte of a code-page
// name split as a separator) can lead elsewhere.
void RegisterPrivateFonts() {
  Game_Globals& g = G();
  g.PrivateFontFiles.clear();
  for (const auto& [path, listed] :
       {std::pair<std::string, std::string>{g.ProgramFolder, ""},
        std::pair<std::string, std::string>{g.DataPath, g.DataFolder}}) {
    std::vector<std::string> names;
    std::vector<std::string> natives;
    File_ListPlainFolder(path, names, &natives);
    for (const char* pattern : {"*.ttf", "*.ttc"}) {
      for (size_t i = 0; i < names.size(); ++i) {
        if (!File_MatchWildcard(names[i], pattern)) continue;
        const std::string real = File_RealLocationInsideGameFolder(natives[i]);
        if (!real.empty() && Font_AddPrivateFile(real)) {
          g.PrivateFontFiles.push_back(listed + names[i]);
        }
      }
    }
  }
}

// MIDI music plays through the MIDI player with a General MIDI sound font. Without its library
// or a font it can use the game starts without MIDI, after one box that says so.
void StartMidi() {
  if (!OpenMidiPlayer()) ReportMidiUnavailable();
}

}  // namespace

int StartUp(std::span<const std::string> words) {
  Game_Globals& g = G();
  Sys_IgnoreFileSizeSignal();
  ConnectSubsystems();
  const Game_CommandLine line = ParseCommandLine(words);
  g.CommandLineText = JoinCommandLine(words);
  g.CommandLineWords.assign(words.begin(), words.end());
  g.TestPlayMode = line.testPlay ? 1 : 0;
  g.DataFolder = line.dataFolder;

  Log_SetEnabled(g.TestPlayMode != 0);
  Char_SetStringFormat(65001);
  g.UiLanguage = Sys_GetLocaleLanguageName() == "Japanese" ? 0 : 1;
  const int desktopBits = Win_GetDesktopColorBits();
  // A folder set before start-up (an embedding test) is kept. It is the current folder of
  // every relative path before the log's first line, so that the whole log goes there even
  // when the player was started from another folder.
  if (g.ProgramFolder.empty()) g.ProgramFolder = ChooseProgramFolder(g.DataFolder);
  File_SetProgramFolder(g.ProgramFolder);
  TestPlayLog("Main 初期化開始\n");
  Inp_SetUseDirectInput(1);
  Win_SetIconId(100);
  Gfx_SetUseHardware(1);

  // "." and ".." resolved, so that every path built on it names the folder plainly; named as
  // the disk gives it first, so that its own bytes stay as they are.
  const std::string dataFolder = JoinDataFolder(g.ProgramFolder, g.DataFolder);
  File_SetDiskNamedFolders(DataFolderAndArchive(dataFolder));
  g.DataPath = File_GetFullPath(dataFolder);
  if (g.DataPath.back() != '/') g.DataPath += '/';
  SetGameFolders();
  if (g.TestPlayMode && File_GetSize(g.ProgramFolder + "Game_PosErrorStop.txt") >= 0) {
    g.PosErrorStopFlag = 1;
  }
  std::vector<std::string> unmerged;
  if (FindGameData(unmerged) != 0) {
    LogUnmergedDownloads(unmerged);
    return -1;
  }
  // Temporary files of writes that a crash cut short, once the folder is known to hold a
  // game: in it and in the folder of the save slots, where a save cut short leaves one that
  // would otherwise stay until the next save there. In the other folders the first write of
  // the run removes them.
  File_RemoveStaleTemporaries(g.ProgramFolder);
  File_RemoveStaleTemporaries(g.ProgramFolder + std::string(kSaveSlotFolder));

  g.BasicData.Load(g.DataPath + "BasicData/Game.dat", true);
  // The MIDI player's library takes longer to load than the rest of the start-up takes to
  // reach StartMidi: it loads beside it from here, where the game is known to select MIDI. A
  // game without MIDI never loads it. (Begun at the first step, for every game, it brought the
  // first frame no sooner.)
  if (g.BasicData.settingBytes[Game_BasicData::kByteMidi] == 1) BeginLoadingMidiPlayer();
  TestPlayLog("ゲーム基本情報ファイル読み込み完了\n");
  Gfx_SetNewGraphOption1(0);
  Win_SetRunInBackground(1);
  g.MidiAvailable = 1;
  auto& bytes = g.BasicData.settingBytes;
  for (size_t i : {size_t{15}, size_t{16}}) {
    if (bytes[i] < 4) bytes[i] = 4;
  }

  ChooseScreenFromGameDat();
  const int colourDepth = desktopBits == 16 ? 16 : 32;
  if (Gfx_SetGraphMode(g.ScreenWidth, g.ScreenHeight, colourDepth, 60) != 0) {
    // Game.ini is not read yet: nothing is written, so the player's settings stay as they are.
    // The box names the screen mode that could not be set (the game data was read well).
    MsgBox_Show(LookupMessageUtf8("初期化失敗"),
                LookupMessageUtf8("画面モード調整") + std::string(": ") +
                    std::to_string(g.ScreenWidth) + " x " + std::to_string(g.ScreenHeight) + ", " +
                    std::to_string(colourDepth) + " bit");
    return -1;
  }
  Win_SetSizeChangeEnabled(1, 1);
  Gfx_SetScreenScaleFilter(bytes[18] == 1 ? 0 : 1);
  g.FrameMultiplier = FrameMultiplierFor(bytes[Game_BasicData::kByteFrameRate]);
  StartUpSound(g.BasicData.GameDataVersion(), g.FrameMultiplier);
  Game_SystemEnvironment env = Game_SystemEnvironment::FromGlobals();
  env.frameSkipIndex = g.FrameSkipIndex;
  g.FrameSkipIndex = g.GameSystem.SetDefaults(env);

  int start = 0;
  int frameSkip = 0;
  ReadGameIni(start, g.SoftModeFlag, g.WindowModeFlag, g.SEandBGM, frameSkip);
  g.FrameSkipIndex = frameSkip;
  if (desktopBits == 24 && g.WindowModeFlag == 1) {
    g.WindowModeFlag = 0;
    MsgBox_Show(LookupMessageUtf8("画面モード調整"),
                LookupMessageUtf8("24ビットカラーの画面モードでは、\r\nウィンドウモードでの起動がで"
                                  "きません。\r\n強制的に全画面で起動します。"));
  }
  ChooseDisplayAndMonitorRect();
  Win_ChangeWindowMode(g.WindowModeFlag == 1 ? 1 : 0);
  if (g.Old_DirectX_Use == 1) Gfx_SelectDirect3DVersion(1);
  if (start == 1) {
    g.WindowModeFlag = 1;
    Win_ChangeWindowMode(1);
    MsgBox_Show(
        LookupMessageUtf8("起動中です、初期化処理を行っています"),
        LookupMessageUtf8(
            "前回の起動失敗を検知しました。\r\nこのあと起動に失敗した場合は、【ゲームを閉じた後】、"
            "以下のどちらかをお試しください。\r\n\r\n-"
            "「Config」を起動し「グラフィック表示モード」を「ソフトウェアモード」にする。\r\n\r\n- "
            "または「Game.ini」を開き「SoftModeFlag」の行を「SoftModeFlag=1」に書き替える。"));
  }
  // A crash while the platform starts leaves Start=1 behind, so the next start can hint at
  // software drawing; software drawing itself needs no such guard.
  if (g.SoftModeFlag == 1) {
    Gfx_SetUseHardware(0);
    Gfx_SetUseDirect3D11(0);
    Gfx_SetNewGraphOption2(0);
  } else {
    WriteGameIni(1, 0);
  }

  Win_SetStyleMode(7);
  ShowStartupTitle(-1);
  Win_SetSizeRate(1.0, -1.0);
  if (!Sys_Init()) {
    // The box's own text guesses at a second running copy; the system's reason follows it,
    // so that the box says what really failed (no display, no video device, ...).
    std::string text = LookupMessageUtf8(
        "起動に失敗しました。\r\nすでにGame."
        "exeが実行されている可能性があります。\r\n\r\n※タスクバー上にもGameを確認できない場合は"
        "、\r\n　Ctrl+Alt+Delの「タスクマネージャ」からGameプロセスを切ってください。");
    if (const std::string reason = Sys_InitFailure(); !reason.empty()) {
      text += "\r\n\r\n" + reason;
    }
    MsgBox_Show(LookupMessageUtf8("エラー"), text);
    WriteGameIni(0, 0);
    return -1;
  }
  ShowStartupTitle(0);
  for (int i = 0; i < 11; ++i) Time_Wait(16);
  RegisterPrivateFonts();

  g.PreloadedArchives = PreloadDataArchives(
      ArchivePreloadBudget(static_cast<uint64_t>(std::max<int64_t>(0, Sys_GetAvailableMemory()))),
      [] { Sys_ProcessMessages(); });
  Gfx_SetImageLoadOption(0);
  Win_SetMessageHook(TrackMaximizeHook);
  Win_SetHookResultUsed(0);
  std::error_code ignored;
  if (std::filesystem::remove(File_NativePath(g.ProgramFolder + "Game_ErrorLog.txt"), ignored)) {
    File_NoteChanged(g.ProgramFolder + "Game_ErrorLog.txt");
  }
  LogRefusedGameIni();
  LogUnmergedDownloads(unmerged);
  ShowStartupTitle(1);
  if (line.useDebugWindow && g.WindowModeFlag != 0) ShellLinks().OpenDebugWindow();
  if (bytes[Game_BasicData::kByteMidi] == 1) StartMidi();
  WriteGameIni(0, 0);
  LoadDatabases(false);
  BuildDatabaseNameMaps();
  TestPlayLog("タイトル処理開始\n");
  return 0;
}
