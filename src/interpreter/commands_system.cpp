// The system operation (10001): restarting the program, making a folder, saving the screen
// as a JPEG file, copying a file and filling the image-tile settings of the map. Every path
// stays inside the game folder, and a copy replaces its destination only once the whole
// source has been read.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/catalogue.h"
#include "data/file_utils.h"
#include "data/text_convert.h"
#include "data/text_utils.h"
#include "game_globals.h"
#include "interpreter/command_args.h"
#include "interpreter/event_location.h"
#include "interpreter/interpreter.h"
#include "interpreter/interpreter_hooks.h"
#include "interpreter/interpreter_services.h"
#include "platform/file.h"
#include "platform/file_guard.h"
#include "platform/file_safe.h"
#include "platform/file_write.h"
#include "platform/gfx_image_io.h"
#include "platform/log.h"

namespace {

enum SystemOperation : int32_t {
  kRestart = 14,
  kMakeFolder = 16,
  kSaveScreenJpeg = 17,
  kCopyFile = 18,
  kMapSettings = 20,
};

constexpr int kJpegQuality = 95;
constexpr int kJpegTwoByOneSampling = 1;

// Image-tile settings: entry a + 1 is written for an index a; a tile value draws entries up
// to 100,032 at most, so a larger index would only grow the lists.
constexpr int32_t kLargestTileSettingIndex = 100031;

// A line for the author in test play (the platform log, and the debug log while its window
// is open); players see nothing. The debug log holds the game's code page, like every other
// line in it.
void NoteForAuthor(const std::string& line) {
  Game_Globals& g = G();
  if (!g.TestPlayMode) return;
  Log_Add(line + "\r\n");
  if (!g.DebugWindowOpen) return;
  g.DebugLogText += Utf8ToCodePage(line, GameCodePageName()) + "\r\n";
  g.DebugLogChanged = 1;
}

// The standard refusal of a path that leaves the game folder; true when refused.
bool RefuseUnsafePath(const std::string& path) {
  if (IsSafeDataPath(path)) return false;
  ReportError(LookupMessageUtf8(
                  "エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)"),
              path, FormatEventLocation());
  return true;
}

void ReportMissingSeparator(const char* prefix, std::string_view separator) {
  ReportError(std::string(prefix) + "\"" + std::string(separator) + "\"", FormatEventLocation(),
              std::string());
}

void MakeFolder(const std::string& path) {
  if (RefuseUnsafePath(path)) return;
  if (!File_MakeFolder(path)) NoteForAuthor("SystemOperation: folder not made: " + path);
}

void SaveScreenJpeg(const std::string& path) {
  if (RefuseUnsafePath(path)) return;
  const Game_Globals& g = G();
  // The encoder opens the name as it is given: hand it the game folder's own location.
  if (!File_IsInsideGameFolder(path) ||
      Gfx_SaveScreenJpeg(0, 0, g.ScreenWidth, g.ScreenHeight, File_NativePath(path), kJpegQuality,
                         kJpegTwoByOneSampling) != 0) {
    NoteForAuthor("SystemOperation: screen not saved: " + path);
  }
}

void CopyFile(const std::string& operand) {
  static constexpr std::string_view kSeparator = ">>";
  const size_t cut = operand.find(kSeparator);
  if (cut == std::string::npos) {
    ReportMissingSeparator("[Copy Error] Not found ", kSeparator);
    return;
  }
  const std::string source = operand.substr(0, cut);
  const std::string destination = operand.substr(cut + kSeparator.size());
  if (RefuseUnsafePath(source) || RefuseUnsafePath(destination)) return;
  if (source == destination) return;
  if (!File_CopyReplacing(source, destination)) {
    NoteForAuthor("SystemOperation: file not copied: " + operand);
  }
}

// The text up to the first `separator` of `rest`; `rest` keeps what follows it (nothing when
// there is no separator).
std::string_view TakeUpTo(std::string_view& rest, char separator) {
  const size_t at = rest.find(separator);
  const std::string_view part = rest.substr(0, at);
  rest = at == std::string_view::npos ? std::string_view() : rest.substr(at + 1);
  return part;
}

// "RESET" empties the image-tile settings; "name=>a,b,c/d,e" fills entry a + 1.
void SetMapSettings(const std::string& text) {
  Game_Globals& g = G();
  Game_System& system = g.GameSystem;
  if (text == "RESET") {
    system.imageTileNames.clear();
    system.imageTileOffsetX.clear();
    system.imageTileOffsetY.clear();
    system.imageTileSizes.clear();
    system.imageTileFrameCounts.clear();
    system.imageTileFrameDurations.clear();
    return;
  }
  static constexpr std::string_view kSeparator = "=>";
  const size_t cut = text.find(kSeparator);
  if (cut == std::string::npos) {
    ReportMissingSeparator("[MapSetting Error] Not found ", kSeparator);
    return;
  }
  std::string_view rest = std::string_view(text).substr(cut + kSeparator.size());
  const int32_t a = ParseLeadingInt(TakeUpTo(rest, ','));
  const int32_t b = ParseLeadingInt(TakeUpTo(rest, ','));
  const int32_t c = ParseLeadingInt(TakeUpTo(rest, '/'));
  // Without a "/" the rest was all c's: d and e stay empty.
  const int32_t d = ParseLeadingInt(TakeUpTo(rest, ','));
  const int32_t e = ParseLeadingInt(TakeUpTo(rest, ','));
  if (a < 1) return;
  if (a > kLargestTileSettingIndex) {
    NoteForAuthor("SystemOperation: map setting index too large: " + std::to_string(a));
    return;
  }
  const size_t k = static_cast<size_t>(a) + 1;
  // The lists of a save may differ in length: each is made long enough on its own.
  if (system.imageTileNames.size() <= k) system.imageTileNames.resize(k + 1);
  for (std::vector<int32_t>* list :
       {&system.imageTileOffsetX, &system.imageTileOffsetY, &system.imageTileSizes,
        &system.imageTileFrameCounts, &system.imageTileFrameDurations}) {
    if (list->size() <= k) list->resize(k + 1, 0);
  }
  system.imageTileNames[k] = text.substr(0, cut);
  system.imageTileOffsetX[k] = b;
  system.imageTileOffsetY[k] = c;
  system.imageTileFrameCounts[k] = d > 0 ? d : 1;
  system.imageTileFrameDurations[k] = e > 0 ? e : 1;
  g.GameScreen.tilesChanged = true;
}

}  // namespace

bool Game_Interpreter::CmdSystemOperation() {
  const Game_EventCommand& command = *currentCommand();
  const std::string& operand = CommandString(command, 0);
  switch (CommandArg(command, 1)) {
    case kRestart:
      if (const auto& restart = InterpreterServices().restartProgram) restart();
      break;
    case kMakeFolder:
      // The folder's name is taken as written: control codes in it stay unexpanded.
      MakeFolder(operand);
      break;
    case kSaveScreenJpeg:
      SaveScreenJpeg(ExpandCommandText(*this, operand));
      break;
    case kCopyFile:
      CopyFile(ExpandCommandText(*this, operand));
      break;
    case kMapSettings:
      SetMapSettings(ExpandCommandText(*this, operand));
      break;
    default:
      break;
  }
  return true;
}
