// What the shell needs of services that other subsystems own and that do not exist yet:
// pending saves, the debug window and the test-play lists, the pictures, the
// sound manager and the download; and whether the platform is up.
//
// The base class is a stand-in that keeps its own values (and counts the calls), so the
// shell runs and is tested on its own; each owner's start-up installs a subclass
// (SetShellLinks) that forwards to the real record or service. The test-play tools exist:
// the base reaches them, and the tests' ScopedShellLinks keeps stand-ins for them unless
// asked for the real ones.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Game_ShellLinks {
 public:
  virtual ~Game_ShellLinks() = default;

  // Writes every save file marked for writing (the save manager's flush; counted).
  virtual void FlushPendingSaves();

  // The debug window shows the new tail of the debug log.
  virtual void RefreshDebugWindow();
  // Opens the debug log window: the log starts empty, the window counts as open and its
  // text as changed. Closing clears the open flag.
  virtual void OpenDebugWindow();
  virtual void CloseDebugWindow();
  // After each pass: the debug window's buttons, and a queued notice shown.
  virtual void ServeDebugWindow();

  // Test play: the picture list (F7) and the variable list (F9, `page` 1).
  virtual void ShowPictureList();
  virtual void ShowVariableList(int page);

  // The pictures: every image reloaded after a graphics restore (`mode` 0 the platform's
  // callback, 1 a screen-mode change; recorded, then done).
  virtual void ReloadPictures(int mode);

  // True once the platform can draw and read input: the back screen exists.
  virtual bool PlatformUp();

  int flushCount = 0;
  int debugRefreshCount = 0;
  int pictureListCount = 0;
  int variableListCount = 0;
  std::vector<int> pictureReloads;
};

// The installed links; a default stand-in until one is installed.
Game_ShellLinks& ShellLinks();

// Installs `links` (not owned; null restores the stand-in) and returns the previous ones.
Game_ShellLinks* SetShellLinks(Game_ShellLinks* links);

// Installs a fresh stand-in for the lifetime of the object; for tests. The test-play tools
// are stand-ins too (the debug window keeps only its flags, the lists and refreshes are
// counted) unless `realTestPlayTools`.
class ScopedShellLinks : public Game_ShellLinks {
 public:
  explicit ScopedShellLinks(bool realTestPlayTools = false)
      : real_(realTestPlayTools), previous_(SetShellLinks(this)) {}
  ~ScopedShellLinks() override { SetShellLinks(previous_); }
  ScopedShellLinks(const ScopedShellLinks&) = delete;
  ScopedShellLinks& operator=(const ScopedShellLinks&) = delete;

  void RefreshDebugWindow() override;
  void OpenDebugWindow() override;
  void CloseDebugWindow() override;
  void ServeDebugWindow() override;
  void ShowPictureList() override;
  void ShowVariableList(int page) override;

 private:
  bool real_;
  Game_ShellLinks* previous_;
};
