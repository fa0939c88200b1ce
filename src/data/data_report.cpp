/*
 * Sends every problem report through one replaceable sink and every damaged-file exit through one
 * replaceable hook. Each is held in a function-local static, so it exists on first use whatever
 * the order of static initialisation. Without a sink, reports go to stderr as a bracketed caption
 * and then one line per entry; without a hook, the process exits. The box helpers only fill a
 * Game_DataReport and pass it to ReportDataProblem.
 */
#include "data/data_report.h"

#include <cstdio>
#include <utility>

#include "catalogue/catalogue.h"
#include "platform/sys.h"

namespace {

DataReportSink& Sink() {
  static DataReportSink sink;
  return sink;
}

DataTerminateHook& Terminate() {
  static DataTerminateHook hook;
  return hook;
}

}  // namespace

void SetDataReportSink(DataReportSink sink) {
  Sink() = std::move(sink);
}

void ReportDataProblem(const Game_DataReport& report) {
  // An installed sink alone receives the report; nothing is written to stderr then.
  if (Sink()) {
    Sink()(report);
    return;
  }
  if (!report.caption.empty()) std::fprintf(stderr, "[%s]\n", report.caption.c_str());
  for (const std::string& line : report.lines) std::fprintf(stderr, "%s\n", line.c_str());
}

void SetDataTerminateHook(DataTerminateHook hook) {
  Terminate() = std::move(hook);
}

void TerminateForDamagedData(int exitCode) {
  // A hook that returns makes this function return too, so the caller carries on.
  if (Terminate()) {
    Terminate()(exitCode);
    return;
  }
  Sys_ExitProcess(exitCode);
}

std::string FormatMessageText(std::string_view format,
                              std::initializer_list<std::string_view> args) {
  std::string out;
  auto next = args.begin();
  for (size_t i = 0; i < format.size(); ++i) {
    // A '%' at the very end, or before any letter but 's' or '%', is copied as it is: "a%sb%" with
    // {"X"} gives "aXb%".
    if (format[i] == '%' && i + 1 < format.size()) {
      if (format[i + 1] == 's') {
        if (next != args.end()) out += *next++;
        ++i;
        continue;
      }
      if (format[i + 1] == '%') {
        out += '%';
        ++i;
        continue;
      }
    }
    out += format[i];
  }
  return out;
}

void ShowDataMessageBox(const std::string& caption, const std::string& text, bool okCancel) {
  Game_DataReport report;
  report.kind = Game_DataReport::Kind::MessageBox;
  report.caption = caption;
  report.lines = {text};
  report.okCancel = okCancel;
  ReportDataProblem(report);
}

void ShowDataErrorBox(const std::string& text, bool flushSaves, bool endsProgram) {
  Game_DataReport report;
  report.kind = Game_DataReport::Kind::ErrorBox;
  // The message and then two empty detail lines, the same three-line shape that ReportErrorBox
  // gives.
  report.lines = {text, "", ""};
  report.flushSaves = flushSaves;
  report.endsProgram = endsProgram;
  ReportDataProblem(report);
}

void ReportErrorBox(bool flushSaves, std::string line1, std::string line2, std::string line3) {
  Game_DataReport report;
  report.kind = Game_DataReport::Kind::ErrorBox;
  report.lines = {std::move(line1), std::move(line2), std::move(line3)};
  report.flushSaves = flushSaves;
  ReportDataProblem(report);
}

std::string FormatErrorLocation(int eventId, int commonEventId, int line) {
  std::string text = " -->[";
  // snprintf cuts a part at 63 bytes instead of writing past the buffer.
  char part[64];
  if (eventId != -1) {
    std::snprintf(part, sizeof part, "MapEv%d/", eventId);
    text += part;
  }
  if (commonEventId != -1) {
    std::snprintf(part, sizeof part, LookupMessageUtf8("ｺﾓﾝ%d/"), commonEventId);
    text += part;
  }
  std::snprintf(part, sizeof part, LookupMessageUtf8("%d行]"), line);
  return text + part;
}

void TrimProgramFolder(std::string_view folder, std::string& line1, std::string& line2,
                       std::string& line3) {
  if (folder.empty()) return;
  const size_t at = line1.find(folder);
  // Everything through the end of the first match is erased: folder "/g/" turns "Error in
  // /g/Data/a.dat" into "Data/a.dat".
  if (at != std::string::npos) line1.erase(0, at + folder.size());
  for (std::string* line : {&line2, &line3}) {
    if (std::string_view(*line).starts_with(folder)) line->erase(0, folder.size());
  }
}
