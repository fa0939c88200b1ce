/*
 * Holds every command row in ascending code order and answers look-ups by code. Codes -1 to 499 go
 * through an array of row pointers built on first use and indexed by code plus one. Other codes
 * are found by binary search over kTable, after every compiled arithmetic code is folded onto the
 * single 210000 row. Both paths return pointers into kTable itself, so subtracting
 * CommandTable().data() from a result gives its row number, which PrepareCommandList stores in
 * each plan. The search depends on kTable staying sorted by code, and a row placed out of order
 * can be missed. Codes without a row give null.
 */
#include "interpreter/command_table.h"

#include <algorithm>
#include <array>

namespace {

using O = Game_CommandOutcome;
using I = Game_Interpreter;

// Rows in code order. A null handler marks a command whose family is not built yet.
constexpr Game_CommandEntry kTable[] = {
    {-1, "EndOfCommands", &I::CmdEndOfCommands, 1, O::Yield},
    {101, "ShowMessage", &I::CmdShowMessage, 1, O::Result},
    {102, "ShowChoices", &I::CmdShowChoices, 2, O::Result},
    {103, "Comment", &I::CmdNothing, 1, O::Continue},
    {104, "ForceCloseChoices", &I::CmdForceCloseChoices, 1, O::Yield},
    {105, "ForceCloseMessage", &I::CmdForceCloseMessage, 1, O::Yield},
    {106, "DebugText", &I::CmdDebugText, 1, O::Continue},
    {107, "ClearDebugText", &I::CmdClearDebugText, 1, O::Continue},
    {111, "ConditionalBranchVariable", &I::CmdBranchVariable, 2, O::Continue},
    {112, "ConditionalBranchString", &I::CmdBranchString, 2, O::Continue},
    {121, "VariableOperation", &I::CmdVariableOperation, 5, O::Continue},
    {122, "StringOperation", &I::CmdStringOperation, 4, O::Result},
    {123, "KeyInput", &I::CmdKeyInput, 3, O::Result},
    {124, "VariableOperationPlus", &I::CmdVariableOperationPlus, 4, O::Continue},
    {125, "AutoKeyInput", &I::CmdAutoKeyInput, 3, O::Continue},
    {126, "KeyInputControl", &I::CmdKeyInputControl, 3, O::Continue},
    {130, "Transfer", &I::CmdTransfer, 5, O::Result},
    {140, "SoundControl", &I::CmdSoundControl, 3, O::Continue},
    {141, "SynthSpeech", &I::CmdSynthSpeech, 1, O::Continue},
    {150, "PictureControl", &I::CmdPictureControl, 3, O::Continue},
    {151, "ScreenColorTone", &I::CmdScreenColorTone, 3, O::Result},
    {160, "SetTransition", &I::CmdSetTransition, 3, O::Yield},
    {161, "PrepareTransition", &I::CmdPrepareTransition, 1, O::Result},
    {162, "ExecuteTransition", &I::CmdExecuteTransition, 2, O::Result},
    {170, "Loop", &I::CmdLoop, 1, O::Continue},
    {171, "BreakLoop", &I::CmdBreakLoop, 1, O::Continue},
    {172, "ExitEvent", &I::CmdEndOfCommands, 1, O::Yield},
    {173, "EraseEvent", &I::CmdEraseEvent, 4, O::Result},
    {174, "ReturnToTitle", &I::CmdReturnToTitle, 1, O::Yield},
    {175, "EndGame", &I::CmdEndGame, 1, O::Yield},
    {176, "ContinueLoop", &I::CmdContinueLoop, 1, O::Continue},
    {177, "FreezeScreen", &I::CmdFreezeScreen, 1, O::Yield},
    {178, "UnfreezeScreen", &I::CmdUnfreezeScreen, 1, O::Yield},
    {179, "LoopCount", &I::CmdLoopCount, 2, O::Continue},
    {180, "Wait", &I::CmdWait, 2, O::Yield},
    {201, "SpecifyMovement", &I::CmdSpecifyMovement, 3, O::Result},
    {202, "WaitForMovement", &I::CmdWaitForMovement, 1, O::Yield},
    {210, "CallEvent", &I::CmdCallEvent, 3, O::Result},
    {211, "ReserveEvent", &I::CmdReserveEvent, 3, O::Yield},
    {212, "Label", &I::CmdNothing, 1, O::Continue},
    {213, "JumpToLabel", &I::CmdJumpToLabel, 1, O::Continue},
    {220, "SaveLoad", &I::CmdSaveLoad, 3, O::Result},
    {221, "ReadSaveData", &I::CmdReadSaveData, 5, O::Result},
    {222, "WriteSaveData", &I::CmdWriteSaveData, 5, O::Result},
    {230, "AnimateDuringEventOn", &I::CmdAnimateDuringEventOn, 1, O::Yield},
    {231, "AnimateDuringEventOff", &I::CmdAnimateDuringEventOff, 1, O::Yield},
    {240, "SetTileFlags", &I::CmdSetTileFlags, 3, O::Yield},
    {241, "ChangeTileset", &I::CmdChangeTileset, 2, O::Yield},
    {242, "SetMapTiles", &I::CmdSetMapTiles, 5, O::Result},
    {250, "DatabaseOperation", &I::CmdDatabaseOperation, 6, O::Continue},
    {251, "DatabaseCsv", &I::CmdDatabaseCsv, 5, O::Continue},
    {252, "DatabaseInsertRemove", &I::CmdDatabaseInsertRemove, 4, O::Continue},
    {260, "Download", &I::CmdDownload, 2, O::Result},
    {270, "PartyOperation", &I::CmdPartyOperation, 3, O::Result},
    {280, "ShakeScreen", &I::CmdShakeScreen, 4, O::Yield},
    {281, "MapScroll", &I::CmdMapScroll, 4, O::Result},
    {290, "PictureEffect", &I::CmdPictureEffect, 4, O::Result},
    {300, "CallCommonEventByName", &I::CmdCallCommonEventByName, 3, O::Result},
    {401, "BranchCase", &I::CmdBranchCase, 2, O::Continue},
    {402, "ChoiceCase", &I::CmdChoiceCase, 2, O::Continue},
    {420, "BranchElse", &I::CmdBranchCase, 2, O::Continue},
    {421, "ChoiceCancelCase", &I::CmdChoiceCase, 2, O::Continue},
    {498, "LoopEnd", &I::CmdLoopEnd, 1, O::Continue},
    {499, "BranchEnd", &I::CmdBranchEnd, 1, O::Continue},
    {1000, "Nop1000", &I::CmdNothing, 1, O::Continue},
    {1001, "Nop1001", &I::CmdNothing, 1, O::Continue},
    {1002, "Yield1002", &I::CmdNothing, 1, O::Yield},
    {10001, "SystemOperation", &I::CmdSystemOperation, 3, O::Result},
    // Compiled opcodes; only the common-event compilation writes them into lists.
    {103000, "CompiledJump", &I::CmdCompiledJump, 1, O::Continue},
    {111000, "CompiledBranchGreater", &I::CmdCompiledBranch, 1, O::Continue},
    {111001, "CompiledBranchGreaterEqual", &I::CmdCompiledBranch, 1, O::Continue},
    {111002, "CompiledBranchEqual", &I::CmdCompiledBranch, 1, O::Continue},
    {111003, "CompiledBranchLessEqual", &I::CmdCompiledBranch, 1, O::Continue},
    {111004, "CompiledBranchLess", &I::CmdCompiledBranch, 1, O::Continue},
    {111005, "CompiledBranchNotEqual", &I::CmdCompiledBranch, 1, O::Continue},
    {111006, "CompiledBranchBits", &I::CmdCompiledBranch, 1, O::Continue},
    {171000, "CompiledBreakLoop", &I::CmdCompiledBreakLoop, 1, O::Continue},
    {176000, "CompiledContinueLoop", &I::CmdCompiledContinueLoop, 1, O::Continue},
    {179000, "CompiledSkipLoop", &I::CmdCompiledJump, 1, O::Continue},
    // The three-operand arithmetic (210000 + 10 x assignment + operator, assignments and
    // operators 0..15) shares one row.
    {210000, "CompiledCalc", &I::CmdCompiledCalc, 1, O::Continue},
    {250100, "CompiledDbWrite", &I::CmdCompiledDatabase, 1, O::Continue},
    {250101, "CompiledDbRead", &I::CmdCompiledDatabase, 1, O::Continue},
    {420000, "CompiledBranchCase", &I::CmdCompiledBranchCase, 2, O::Continue},
    {498000, "CompiledLoopEnd", &I::CmdCompiledLoopEnd, 1, O::Continue},
    {498001, "CompiledCountLoopEnd", &I::CmdCompiledCountLoopEnd, 1, O::Continue},
};

// The last compiled arithmetic code is assignment 15 with operator 15: 210000 + 150 + 15 = 210165.
// Any code in 210000..210165, such as 210123 (assignment 12, operator 3), looks up the 210000 row.
constexpr int32_t kCompiledCalcFirst = 210000;
constexpr int32_t kCompiledCalcLast = 210000 + 10 * 15 + 15;

// The codes served by the direct array are -1 to 499, which is 501 slots.
constexpr int32_t kDirectFirst = -1;
constexpr int32_t kDirectLast = 499;

struct DirectTable {
  // Value-initialised to null, so a code inside the range with no row, such as 108, reads null
  // just like a code missing from the table.
  std::array<const Game_CommandEntry*, kDirectLast - kDirectFirst + 1> rows{};
  // Walks every row but keeps only those inside the direct range; each slot points into kTable
  // rather than holding a copy.
  DirectTable() {
    for (const Game_CommandEntry& entry : kTable) {
      if (entry.code >= kDirectFirst && entry.code <= kDirectLast) {
        // The slot is code + 1: -1 lands in slot 0 and 499 in slot 500.
        rows[static_cast<size_t>(entry.code - kDirectFirst)] = &entry;
      }
    }
  }
};

// A function-local static: the array is built once, on the first look-up, from the constexpr rows.
const DirectTable& Direct() {
  static const DirectTable table;
  return table;
}

}  // namespace

const Game_CommandEntry* FindCommandEntry(int32_t code) {
  // Codes in the direct range take this path and never reach the search, even when their slot is
  // null.
  if (code >= kDirectFirst && code <= kDirectLast) {
    return Direct().rows[static_cast<size_t>(code - kDirectFirst)];
  }
  if (code >= kCompiledCalcFirst && code <= kCompiledCalcLast) code = kCompiledCalcFirst;
  const auto* end = std::end(kTable);
  // lower_bound finds the first row whose code is not less than the wanted one, which relies on
  // the code order of kTable.
  const auto* it =
      std::lower_bound(std::begin(kTable), end, code,
                       [](const Game_CommandEntry& e, int32_t c) { return e.code < c; });
  // The equality test rejects codes that fall between rows: 250102 stops at the 420000 row and
  // gives null. A code above 498001 stops at the end.
  return it != end && it->code == code ? it : nullptr;
}

// A view over the same static rows, so the pointers from FindCommandEntry index into it.
std::span<const Game_CommandEntry> CommandTable() {
  return kTable;
}
