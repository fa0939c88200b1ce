// The common-event compilation: common events run far more often than map events, so after
// every load of them their lists are rewritten in place. Runs of comments become one jump,
// loops, breaks, continues and branch markers learn their partners, label jumps their
// target and the loop-stack changes on the way, and the most frequent number commands
// (branches on numbers, the variable operation, database cell reads and writes) become
// opcodes whose operands are slots found once (resolved again at each use). Map-event pages
// are never compiled. Compiling is idempotent: every list is first set back to its plain
// form, so a list compiled before (or compiled under other variable sizes) comes out as if
// compiled fresh.
#pragma once

#include <cstdint>
#include <vector>

#include "data/event_command.h"

class Game_Variables;

// Every compiled code back to its plain command, every jump link and slot gone, and the
// list's plan out of date (the dispatcher prepares it again when it first runs it).
void ResetCompiledList(std::vector<Game_EventCommand>& list);

// True when the list holds a debug text that starts a value watch ("ValWatch:"), which in
// test play needs every common event plain.
bool HasValueWatch(const std::vector<Game_EventCommand>& list);

// Compiles `list`, the list of common event `commonEvent`, whose slots `variables` gives;
// `testPlay` keeps the debug texts. The list must be plain (ResetCompiledList), which also
// leaves its plan to be prepared again.
void CompileCommandList(std::vector<Game_EventCommand>& list, int32_t commonEvent,
                        const Game_Variables& variables, bool testPlay);
