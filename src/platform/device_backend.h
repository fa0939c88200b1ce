// The interface both devices implement; the platform families call it, nothing else does.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/msgbox.h"

// What the window operations asked for; the device applies it to its window (the headless
// device keeps it as its model).
struct Device_WindowState {
  std::string title;
  int iconId = 0;
  int styleMode = 7;  // 7 normal (caption, min/max boxes), 2 borderless
  double sizeRateX = 1.0;
  double sizeRateY = 1.0;
  int x = 0;
  int y = 0;
  bool positionSet = false;
  bool resizable = false;
  int displayIndex = -1;  // -1 the default display
  bool windowed = true;
  bool runInBackground = false;
  bool cursorShown = true;
  bool maximized = false;
  int screenWidth = 640;
  int screenHeight = 480;
  bool bilinear = false;
  bool softwareRenderer = false;
};

enum class Device_WindowChange {
  Title,
  Icon,
  Style,
  Size,
  Position,
  Resizable,
  Display,
  Mode,
  Cursor,
  Maximize,
  Restore
};

// A pad as the device reads it: raw values, before the dead zone.
struct Device_PadRaw {
  bool present = false;
  int axes[8] = {};                // X, Y, Z, Rx, Ry, Rz, slider 0, slider 1: -32768..32767
  int hats[4] = {-1, -1, -1, -1};  // centi-degrees clockwise from up, or -1 centred/absent
  uint8_t buttons[32] = {};
  bool hasX = false;     // the XInput-like state below could be read
  int triggers[2] = {};  // 0..255
  int thumbs[4] = {};    // left X, left Y, right X, right Y: -32768..32767
  uint8_t xButtons[16] = {};
};

struct Device_Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// What the author did in the debug log window since the last look.
struct Device_Point {
  int x = 0, y = 0;
};

struct Device_DebugEvents {
  bool closeClicked = false;
  bool saveClicked = false;
  int wheelSteps = 0;                 // away from the author positive, as the game's wheel
  int sideSteps = 0;                  // tilted, or turned with Shift: rightwards positive
  std::vector<Device_Point> presses;  // the left button went down here (window pixels)
  bool held = false;                  // ... and is still down, the pointer at `pointer`
  Device_Point pointer;
};

class Device_Backend {
 public:
  virtual ~Device_Backend() = default;

  virtual bool IsHeadless() const = 0;
  virtual bool Init() = 0;
  virtual void End() = 0;
  // 0, or non-zero once the main window is gone.
  virtual int ProcessMessages() = 0;
  // A busy wait until the clock reads `dueMicros` (Sys_ProcessMessagesUntil): where it ends
  // (a virtual clock's at a refresh of the display it models; asked once per wait), and one
  // check of it, which moves a virtual clock on no further than that end.
  virtual int64_t BusyWaitEnd(int64_t dueMicros) { return dueMicros; }
  virtual int ProcessMessagesToward(int64_t endMicros) { return ProcessMessages(); }
  virtual void BeginPass() {}
  virtual int64_t NowMicros() = 0;
  virtual void Wait(int ms) = 0;
  virtual void Present(const uint32_t* argb, int width, int height, int pitchPixels) = 0;

  virtual void ReadKeys(uint8_t keys[256]) = 0;
  virtual void MousePos(int& x, int& y) = 0;
  virtual void WarpMouse(int x, int y) = 0;  // logical screen pixels
  virtual int MouseButtons() = 0;            // 1 left, 2 right, 4 middle
  virtual int TakeWheel() = 0;               // steps since the last call
  virtual Device_PadRaw ReadPad(int pad) = 0;
  virtual int TouchCount() { return 0; }
  // Point `index` in logical screen pixels with its finger id; false without one.
  virtual bool TouchPoint(int index, int& x, int& y, int& id) { return false; }

  virtual bool IsActive() = 0;
  virtual bool IsEnding() = 0;
  virtual void WindowChanged(Device_WindowChange what) = 0;
  virtual void ReadWindowPosition(int& x, int& y) { x = window.x, y = window.y; }
  virtual int DisplayCount() { return 1; }
  virtual bool DisplayRect(int index, Device_Rect& out, bool usable);
  virtual int DesktopColorBits() { return 32; }
  virtual void CursorDesktopPos(int& x, int& y) { x = 960, y = 540; }

  // 1 OK/Yes, 2 Cancel/No; `buttons` 0 OK, 1 OK and Cancel, named by `labels`. 0 when nobody
  // answered because the program is ending (asked to end while the box waited, or before it
  // could be shown): the box waited for nothing.
  virtual int MessageBox(std::string_view caption, std::string_view text, int buttons,
                         const MsgBox_Labels& labels) = 0;
  virtual bool SetClipboardText(std::string_view utf8) = 0;

  // The debug log window beside the game window: placed in desktop pixels, showing the
  // pixels given to it (`text` is what they show, kept by the headless device), reporting
  // its close box, a click inside `saveButton` (window pixels), the left button's presses,
  // hold and place, and its wheel. Without a second window the device may show it as a
  // panel over the game image, which takes the pointer only over the button and the `hot`
  // rectangles (window pixels). Open replaces an open window; false when it can show
  // neither.
  virtual bool DebugWindowOpen(const Device_Rect& place, const Device_Rect& saveButton,
                               std::string_view title, const std::vector<Device_Rect>& hot) {
    return false;
  }
  virtual void DebugWindowPresent(const uint32_t* argb, int width, int height,
                                  std::string_view text) {}
  virtual void DebugWindowClose() {}
  virtual Device_DebugEvents DebugWindowTakeEvents() { return {}; }
  // The game window's outer rectangle on the desktop, its frame included, and its client
  // area's.
  virtual bool WindowOuterRect(Device_Rect& out) { return WindowClientRect(out); }
  virtual bool WindowClientRect(Device_Rect& out);
  // Opens a file with the desktop's program for it; never through a shell.
  virtual bool OpenWithDesktop(const std::string& absolutePath) { return false; }

  virtual void OnExit(int& code) {}  // the process is about to end with `code`
  // Worker threads' fixed pauses (Time_SleepCancellable) end at once.
  virtual bool SkipsWorkerPauses() const { return false; }
  // Whether typing reaches text-input fields from a script (the headless device's "text"
  // lines); a headless field without one finishes at once.
  virtual bool ScriptsTyping() const { return false; }
  // Where the open text-input field stands (logical screen pixels; `height` its line), so
  // that the input method's candidate window opens beside it.
  virtual void TextInputAt(int x, int y, int height) {}

  Device_WindowState window;
  bool initialised = false;  // between Sys_Init and Sys_End
  std::string initFailure;   // why the last Init failed, for the start-up box (Sys_InitFailure)
};

// The device of this process: created on first use from the environment.
Device_Backend& Device_Get();
// Replaces the device (tests; the headless device's start). The old one is ended.
void Device_Install(std::unique_ptr<Device_Backend> device);

// Created by the SDL2 device's file; null when SDL cannot serve.
std::unique_ptr<Device_Backend> Device_MakeSdl();
std::unique_ptr<Device_Backend> Device_MakeHeadlessFromEnvironment();

// Called by the devices on a graphics device reset.
void Device_CallRestoreCallback();
