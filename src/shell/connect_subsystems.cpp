// Routes the reports and links of the subsystems to their owners in the running program.
#include <cstdio>
#include <string>

#include "data/data_report.h"
#include "game_globals.h"
#include "interpreter/interpreter_services.h"
#include "interpreter/system_values.h"
#include "platform/msgbox.h"
#include "presentation/font_shell_text.h"
#include "shell/error_box.h"
#include "shell/game_main.h"
#include "shell/shell_links.h"
#include "sound/sound_lifecycle.h"

void ConnectSubsystems() {
  SetDataReportSink([](const Game_DataReport& report) {
    const auto line = [&](size_t i) { return i < report.lines.size() ? report.lines[i] : ""; };
    if (report.kind == Game_DataReport::Kind::MessageBox) {
      std::string text;
      for (const std::string& l : report.lines) text += (text.empty() ? "" : "\r\n") + l;
      MsgBox_Show(report.caption, text);
    } else if (report.endsProgram && !ErrorBoxCanShow()) {
      // The program ends right after this, and the error box stays quiet now (before the
      // game runs, or during a reset): the player would see the window vanish unexplained.
      std::string text;
      for (const std::string& l : report.lines) {
        if (!l.empty()) text += (text.empty() ? "" : "\r\n") + l;
      }
      std::fprintf(stderr, "Error!: %s\n", text.c_str());
      MsgBox_Show("Error!", text);
    } else {
      ShowErrorBox(report.flushSaves, line(0), line(1), line(2));
    }
  });
  // A box is a modal wait: the key that answered it is held from before for the game.
  MsgBox_SetClosedHook([] {
    if (ShellLinks().PlatformUp()) G().GameInput.EndModalWait();
  });
  ConnectInterpreterToDatabases();
  InstallSystemValueLink();
  InstallFontShellText();
  InstallSoundPort();
}
