// How every subsystem tells the player about a problem, and how the broken-file procedure
// leaves the process. This is the one report seam of the program: every floor above it
// reports here, and only the shell, at the top, turns a report into its error box or a
// message box by installing the sink (tests install recorders and stay alive). Both hooks
// are replaceable, so no floor below the shell needs to know it.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

struct Game_DataReport {
  enum class Kind {
    MessageBox,  // a plain system message box (start-up and load failures)
    ErrorBox,    // the game's error box
  };
  Kind kind = Kind::ErrorBox;
  std::string caption;             // message boxes only; already looked up in the catalogue
  std::vector<std::string> lines;  // first line the message, then detail lines (may be empty)
  bool flushSaves = false;         // error box: write pending saves before showing it
  bool endsProgram = false;        // the program ends right after it (a damaged file)
  bool okCancel = false;           // message boxes: OK and Cancel (the answer is not used)
};

using DataReportSink = std::function<void(const Game_DataReport&)>;
using DataTerminateHook = std::function<void(int exitCode)>;

// Installs the sink for reports; an empty function restores the default, which writes the
// report to stderr.
void SetDataReportSink(DataReportSink sink);
void ReportDataProblem(const Game_DataReport& report);

// Installs what ends the program after a damaged file was found; an empty function restores
// the default, Sys_ExitProcess. A hook that returns lets the loader fail normally.
void SetDataTerminateHook(DataTerminateHook hook);
void TerminateForDamagedData(int exitCode);

// Replaces each "%s" of a catalogue format text by the next argument, in order ("%%" gives
// "%"); a missing argument gives an empty text. No printf conversion ever sees file data.
std::string FormatMessageText(std::string_view format,
                              std::initializer_list<std::string_view> args);

// Shortcuts for the two kinds; the texts are final (already looked up where they should be).
void ShowDataMessageBox(const std::string& caption, const std::string& text, bool okCancel = false);
void ShowDataErrorBox(const std::string& text, bool flushSaves, bool endsProgram = false);

// The error box of a run-time problem in the game's data or an event command: three lines
// (UTF-8; an empty text is an empty line), with `flushSaves` the pending save writes carried
// out first. The caller goes on afterwards, as a rule with a clamped or default value.
void ReportErrorBox(bool flushSaves, std::string line1, std::string line2 = {},
                    std::string line3 = {});

// The location suffix of the debug log: " -->[MapEv%d/ｺﾓﾝ%d/%d行]" with -1 ids left out.
std::string FormatErrorLocation(int eventId, int commonEventId, int line);

// The three lines with the program folder taken out: line 1 loses everything up to the end
// of the folder's first occurrence, lines 2 and 3 only a folder at their very start.
void TrimProgramFolder(std::string_view folder, std::string& line1, std::string& line2,
                       std::string& line3);
