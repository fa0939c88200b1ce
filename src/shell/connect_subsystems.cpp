// Routes the reports and links of the subsystems to their owners in the running program.
#include "catalogue/catalogue.h"
#include "data/data_report.h"
#include "data/file_utils.h"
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
  SetDataReportSink(ShowReport);
  // A box is a modal wait: the key that answered it is held from before for the game.
  // The buttons' words, looked up for every box: a loaded save may change the language. A
  // word the catalogue has not (a language without rows) stays the box's own English one, so
  // that the buttons still say which is which.
  MsgBox_SetLabelsHook([] {
    MsgBox_Labels labels;
    if (const char* ok = LookupMessageUtf8("OK"); !IsMissingMessage(ok)) labels.ok = ok;
    if (const char* cancel = LookupMessageUtf8("キャンセル"); !IsMissingMessage(cancel)) {
      labels.cancel = cancel;
    }
    return labels;
  });
  MsgBox_SetClosedHook([] {
    if (ShellLinks().PlatformUp()) G().GameInput.EndModalWait();
  });
  // A box that nobody could answer, the program being asked to end, is kept in the error
  // log as the error box keeps its reports.
  MsgBox_SetUnansweredHook([](std::string_view caption, std::string_view text) {
    AppendErrorLog(caption);
    AppendErrorLog(text);
    AppendErrorLog("--------------------");
  });
  ConnectInterpreterToDatabases();
  InterpreterServices().restartProgram = RestartProgram;
  InstallSystemValueLink();
  InstallFontShellText();
  InstallSoundPort();
}
