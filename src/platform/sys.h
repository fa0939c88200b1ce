// System operations: initialisation, end, window messages, handle deletion, the archive
// lock, the current folder and process exit.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// From now on a write that would pass the process's file-size limit (ulimit -f) fails
// with EFBIG, as on a full disk, instead of ending the process (SIGXFSZ is ignored): the
// game goes on, and the write leaves the old file as it was. Start-up calls it first. The
// programs the player starts (the desktop's opener, the player started again) get the
// signal's default action back (platform/started_programs.h).
void Sys_IgnoreFileSizeSignal();

// Starts the device (the SDL2 window, or the headless device). True on success; on failure
// the reason is on stderr and nothing is left half made.
bool Sys_Init();
// Why the last Sys_Init failed, in the system's words ("cannot open the window: ..."); empty
// after a success or when the device gave no reason.
std::string Sys_InitFailure();
// Ends the device; harmless before Sys_Init and when called twice.
void Sys_End();

// Handles the window's pending messages (events). 0, or non-zero once the main window is
// gone (closed by the user, or the headless pass budget is spent). While the window is
// inactive and running in the background is off, the SDL2 device blocks here until the
// window is active again or closed.
int Sys_ProcessMessages();
// The frame loop's busy wait: processes the window's messages as Sys_ProcessMessages does
// while the microsecond clock reads less than `dueMicros`; 0, or non-zero as soon as the
// message processing reports the end. On a virtual clock (the headless device, a key script's
// run) a machine with a 60 Hz display waits, to the refresh due (see
// Device_ScriptedRun::BusyWaitEnd), so that the frame loop's passes are 1/60 s each.
int Sys_ProcessMessagesUntil(int64_t dueMicros);
// Marks the start of one frame-loop pass (counted by the headless device; its pass budget
// and scripted input follow it).
void Sys_BeginPass();

// Closes a file handle (or deletes a mask handle); 0, or -1 for a dead or unknown handle.
int Sys_CloseHandle(int32_t handle);
// Deletes a graphic, sound, font, movie or mask handle through its family; 0, or -1 for
// 0, -1, a dead or an unknown handle (nothing happens then).
int Sys_DeleteHandle(int32_t handle);

// The archive reader's one lock (recursive: a holder may take it again).
void Sys_Lock();
void Sys_Unlock();

// The current folder of the file layer (the program folder). The process's real current
// folder is never changed. Set: false when no such folder exists.
bool Sys_SetCurrentDir(std::string_view path);
std::string Sys_GetCurrentDir();

// Available physical memory in bytes (MemAvailable), or -1 when unknown. The headless
// device reports a fixed 4 GiB so that runs repeat.
int64_t Sys_GetAvailableMemory();

// The program's own resident memory in bytes (/proc/self/statm), or -1 when unknown. The
// headless device reports a fixed 256 MiB so that runs repeat.
int64_t Sys_GetProcessMemory();

// The English name of the user's language from the locale settings (LC_ALL, LC_MESSAGES,
// LANG in that order): "Japanese", "English", "Korean", "Chinese", ...; "English" for the
// "C" and "POSIX" locales and for unknown languages.
std::string Sys_GetLocaleLanguageName();

// Starts the program's own file again as a new process with the words of
// `commandLineText` as its arguments (split at spaces; "double quotes" keep spaces inside a
// word). The caller then ends this process. False when it cannot start; the headless device
// never starts one (it writes the request to stderr and returns false).
bool Sys_StartProgramAgain(std::string_view commandLineText);

// Replaces this process by a fresh run of the program's own file with `words` as its
// arguments (argv after the program's name, unchanged). Returns only when that cannot be
// done (false, the reason on stderr). The headless device starts nothing: it writes the
// request to stderr ("headless: restart requested:" and the words, each in quotes) and
// returns true, so that the caller ends the process as after a restart.
bool Sys_ExecProgramAgain(std::span<const std::string> words);

// Asks the desktop to open the file at `path` (absolute) with its program for that kind of
// file, through its URL handler, never a shell. False when it cannot; the headless device
// only records the path (Headless_OpenedFiles).
bool Sys_OpenWithDesktop(std::string_view path);

// Ends the process with `code` after the platform's own clean-up. The only way the game
// core leaves the process.
[[noreturn]] void Sys_ExitProcess(int code);
