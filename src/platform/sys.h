// System operations: initialisation, end, window messages, handle deletion, process exit.
#pragma once

// Ends the process with `code` after the platform's own clean-up. The only way the game
// core leaves the process.
[[noreturn]] void Sys_ExitProcess(int code);
