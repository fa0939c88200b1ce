// Routes the reports and links of the subsystems to their owners in the running program.
#include "data/data_report.h"
#include "interpreter/interpreter_services.h"
#include "interpreter/system_values.h"
#include "presentation/font_shell_text.h"
#include "shell/error_box.h"
#include "shell/game_main.h"
#include "sound/sound_lifecycle.h"

void ConnectSubsystems() {
  SetDataReportSink(ShowReport);
  ConnectInterpreterToDatabases();
  InterpreterServices().restartProgram = RestartProgram;
  InstallSystemValueLink();
  InstallFontShellText();
  InstallSoundPort();
}
