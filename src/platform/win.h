// The game window: mode, style, size rate, position, title, icon, cursor, activity, close
// request, display choice and the message hook. Settings made before
// Sys_Init are kept and applied when the window is made. Under the headless device the
// window is a model: always active, one 1920x1080 display, titles kept in a log.
#pragma once

#include <cstdint>
#include <string_view>

// True while the window has the keyboard focus (always under the headless device).
bool Win_IsActive();
// True once the main window is closing (closed by the user, or the pass budget is spent).
bool Win_IsEnding();

void Win_SetTitle(std::string_view utf8);
// The program's icon; every id shows the one built-in icon.
void Win_SetIconId(int id);
// 7 normal window with caption and minimise and maximise boxes; 2 borderless.
void Win_SetStyleMode(int mode);

// The window size is the logical screen size times the rate; y -1 means "same as x".
// Rates below 0.1 are raised to 0.1.
void Win_SetSizeRate(double x, double y = -1.0);
// The horizontal rate; after the user resized the window, its width over the screen width.
double Win_GetSizeRate();

void Win_GetPosition(int& x, int& y);
void Win_SetPosition(int x, int y);
// Lets the user resize the window (kept aspect when presenting either way).
void Win_SetSizeChangeEnabled(int enabled, int fitScreen = 1);

// 1 windowed, 0 full screen (the desktop resolution, the frame letterboxed). 0 on success.
int Win_ChangeWindowMode(int windowed);
bool Win_IsWindowed();

// The display the window opens on: an index from 0, or -1 for the default one.
void Win_SetDisplayIndex(int index);
int Win_GetDisplayCount();
struct Win_Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
};
// The desktop rectangle of display `index`; `usable` leaves out task bars. False for an
// unknown index.
bool Win_GetDisplayRect(int index, Win_Rect& out, bool usable = false);
// The game window's outer rectangle on the desktop (its frame included), and its client
// area's (the game's picture, without the frame). False before the window exists.
bool Win_GetWindowRect(Win_Rect& out);
bool Win_GetClientRect(Win_Rect& out);
// The display that holds the desktop point (x, y), or -1 when none does.
int Win_GetDisplayAtPoint(int x, int y);
// The display nearest to the desktop point (x, y): the one that holds it, else the one whose
// rectangle lies closest; 0 when no display reports a rectangle.
int Win_GetNearestDisplay(int x, int y);
// The mouse cursor in desktop coordinates (the headless device: the middle of its display).
void Win_GetCursorDesktopPos(int& x, int& y);
// Bits per pixel of the desktop (32 headless).
int Win_GetDesktopColorBits();

// 1 keeps the game running while the window is inactive; 0 blocks Sys_ProcessMessages then.
void Win_SetRunInBackground(int flag);
void Win_SetMouseCursorShown(int shown);
bool Win_IsMouseCursorShown();

// Maximise, restore, and whether the window is maximised now. The message hook hears of
// the program's own maximise and restore at once, inside the call.
void Win_Maximize();
void Win_Restore();
bool Win_IsMaximized();

// A hook told of system commands on the window: message 0x0112 with the word parameter
// 0xF030 after the window was maximised and 0xF120 after it was restored (by the program or
// by the user). Its result is used only while Win_SetHookResultUsed(1).
using Win_MessageHook = int (*)(intptr_t window, uint32_t message, uintptr_t wordParam,
                                intptr_t longParam);
void Win_SetMessageHook(Win_MessageHook hook);
void Win_SetHookResultUsed(int used);
// Sends a message to the hook as the device does (used by the devices).
void Win_CallMessageHook(uint32_t message, uintptr_t wordParam);

// An opaque non-zero value that stands for the main window.
intptr_t Win_GetMainWindow();
