// Saved games: save, load and replay (220), and one value read from (221) or written into
// (222) a save file. A save is named by a slot ("Save/SaveData" + two digits) or by a file
// name held in a string variable.
#include <string>

#include "catalogue/catalogue.h"
#include "data/file_utils.h"
#include "game_globals.h"
#include "interpreter/command_args.h"
#include "interpreter/event_location.h"
#include "interpreter/interpreter.h"
#include "interpreter/interpreter_services.h"
#include "presentation/screen_transition.h"
#include "save/save_manager.h"

namespace {

// args[1] of 220
constexpr int32_t kOpSave = 0;
constexpr int32_t kOpLoad = 1;
constexpr int32_t kOpReplay = 2;
// args[4] of 221 and 222: argument 3 is itself read as a variable.
constexpr int32_t kIdIsVariable = 1 << 0;

struct SaveName {
  int32_t slot = 0;
  std::string name{kSaveSlotPrefix};
};

// A typed backslash arrives as its text token; doubled backslashes count once.
std::string CleanSaveName(std::string name) {
  static const std::string kBackslashToken = "\x01\x02\x01";
  for (size_t at = name.find(kBackslashToken); at != std::string::npos;
       at = name.find(kBackslashToken, at + 1)) {
    name.replace(at, kBackslashToken.size(), 1, '\\');
  }
  for (size_t at = name.find("\\\\"); at != std::string::npos; at = name.find("\\\\", at + 1)) {
    name.erase(at, 1);
  }
  return name;
}

// False (reported) when the name leads out of the game folder.
bool CheckSaveName(const SaveName& save) {
  if (save.slot != 0 || IsSafeDataPath(save.name)) return true;
  InterpreterServices().showErrorBox(
      true,
      LookupMessageUtf8(
          "エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)"),
      save.name, FormatEventLocation());
  return false;
}

}  // namespace

bool Game_Interpreter::CmdSaveLoad() {
  const Game_EventCommand& command = *currentCommand();
  const int32_t operation = CommandArg(command, 1);
  const int32_t target = CommandArg(command, 2);
  SaveName save;
  std::string text = ReadString(target);
  if (text != "<<ERROR>>") {
    save.name = CleanSaveName(std::move(text));
  } else {
    save.slot = ReadNumber(target);
  }
  if (!CheckSaveName(save)) return true;
  const bool parallel = isParallel != 0;
  Game_Globals& g = G();
  g.SaveManager.FlushPendingSaves();
  if (operation == kOpSave) {
    g.SaveManager.Save(save.slot, save.name);
  } else if (operation == kOpLoad) {
    if (parallel) {
      InterpreterServices().showErrorBox(
          true,
          LookupMessageUtf8(
              "【エラー】クラッシュの危険があるため、並列実行イベント内でのロードはできません！"),
          FormatEventLocation(), std::string());
      return true;
    }
    // A load replaces this context with everything else: nothing of it is touched after.
    if (g.SaveManager.Load(save.slot, true, false, save.name)) {
      // The new main context lets go of what the old game left waiting (windows, a held
      // transition), so nothing refuses the load's own transition.
      g.GameSystem.MainInterpreter.AbandonRun();
      // The loaded game comes in through the transition chosen (and saved) for it.
      StartScreenTransition();
      g.InterpreterAbort = 1;
      g.GameSystem.MainInterpreter.DropCommands();
    }
  } else if (operation == kOpReplay) {
    if (g.SaveManager.Load(save.slot, false, true, save.name)) g.InterpreterAbort = 1;
  }
  return true;
}

namespace {

// The save named by argument 2 of 221 and 222.
SaveName ValueSaveName(Game_Interpreter& context, const Game_EventCommand& command,
                       Game_Variables& store) {
  SaveName save;
  const int32_t target = CommandArg(command, 2);
  if (store.IsNumberSlot(target)) {
    save.slot = context.ReadNumber(target);
  } else {
    save.name = CleanSaveName(context.ReadString(target));
  }
  return save;
}

int32_t ValueId(Game_Interpreter& context, const Game_EventCommand& command) {
  const int32_t id = CommandArg(command, 3);
  const bool indirect = command.args.size() >= 5 && (CommandArg(command, 4) & kIdIsVariable);
  return indirect ? context.ReadNumber(id) : id;
}

}  // namespace

bool Game_Interpreter::CmdReadSaveData() {
  const Game_EventCommand& command = *currentCommand();
  Game_Globals& g = G();
  const SaveName save = ValueSaveName(*this, command, g.GameVariables);
  if (!CheckSaveName(save)) return true;
  const int32_t into = CommandArg(command, 1);
  const int32_t id = ValueId(*this, command);
  if (g.GameVariables.IsNumberSlot(into)) {
    WriteNumber(into, g.SaveManager.ReadSaveVariable(save.slot, id, save.name));
  } else {
    WriteString(into, g.SaveManager.ReadSaveString(save.slot, id, save.name));
  }
  return true;
}

bool Game_Interpreter::CmdWriteSaveData() {
  const Game_EventCommand& command = *currentCommand();
  Game_Globals& g = G();
  const SaveName save = ValueSaveName(*this, command, g.GameVariables);
  if (!CheckSaveName(save)) return true;
  const int32_t from = CommandArg(command, 1);
  const int32_t id = ValueId(*this, command);
  if (g.GameVariables.IsNumberSlot(from)) {
    g.SaveManager.WriteSaveVariable(save.slot, id, ReadNumber(from), save.name);
  } else {
    g.SaveManager.WriteSaveString(save.slot, id, ReadString(from), save.name);
  }
  return true;
}
