// What the error box needs of services that other subsystems own and that do not exist
// yet: the mask screen, pending saves, the debug window and the hot keys; and whether the
// platform is up.
//
// The base class is a stand-in that keeps its own values, so the shell runs and is tested
// on its own; each owner's start-up installs a subclass (SetShellLinks) that forwards to
// the real record or service.
#pragma once

class Game_ShellLinks {
 public:
  virtual ~Game_ShellLinks() = default;

  // The mask screen: whether it is on, and switching it off.
  virtual bool MaskActive() { return maskActive; }
  virtual void DisableMask() { maskActive = false; }

  // Writes every save file marked for writing (the save manager's flush; counted).
  virtual void FlushPendingSaves();

  // The debug window shows the new tail of the debug log.
  virtual void RefreshDebugWindow() { ++debugRefreshCount; }
  // Opens the debug log window: the log starts empty, the window counts as open and its
  // text as changed. Closing clears the open flag. The stand-ins keep only these flags.
  virtual void OpenDebugWindow();
  virtual void CloseDebugWindow();

  // Serves the hot keys once (F11, F12 and the others).
  virtual void HandleHotKeys() { ++hotKeyCount; }

  // True once the platform can draw and read input: the back screen exists.
  virtual bool PlatformUp();

  bool maskActive = false;
  int flushCount = 0;
  int debugRefreshCount = 0;
  int hotKeyCount = 0;
};

// The installed links; a default stand-in until one is installed.
Game_ShellLinks& ShellLinks();

// Installs `links` (not owned; null restores the stand-in) and returns the previous ones.
Game_ShellLinks* SetShellLinks(Game_ShellLinks* links);

// Installs a fresh stand-in for the lifetime of the object; for tests.
class ScopedShellLinks : public Game_ShellLinks {
 public:
  ScopedShellLinks() : previous_(SetShellLinks(this)) {}
  ~ScopedShellLinks() override { SetShellLinks(previous_); }
  ScopedShellLinks(const ScopedShellLinks&) = delete;
  ScopedShellLinks& operator=(const ScopedShellLinks&) = delete;

 private:
  Game_ShellLinks* previous_;
};
