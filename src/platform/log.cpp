#include "platform/log.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "platform/file_safe.h"
#include "platform/file_write.h"

namespace {

struct LogState {
  std::mutex lock;
  bool enabled = false;
  bool started = false;  // the file of this run was created
};

LogState& Logs() {
  static auto* state = new LogState();  // outlives static destructors at exit
  return *state;
}

// Through the file layer's checked writes, like every file the player writes: inside the
// game folder only, and never through a link at the log's name. The run's first text
// replaces the file of the last run; the others are appended.
void AppendLocked(LogState& s, std::string_view text) {
  constexpr std::string_view kPath = "Log.txt";
  if (s.started) {
    File_Append(kPath, text);
  } else if (File_WriteAtomic(kPath, text)) {
    s.started = true;
  }
}

}  // namespace

void Log_SetEnabled(bool enabled) {
  LogState& s = Logs();
  std::lock_guard<std::mutex> guard(s.lock);
  if (enabled && !s.enabled) s.started = false;
  s.enabled = enabled;
}

bool Log_IsEnabled() {
  LogState& s = Logs();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.enabled;
}

void Log_Add(std::string_view text) {
  LogState& s = Logs();
  std::lock_guard<std::mutex> guard(s.lock);
  if (s.enabled) AppendLocked(s, text);
}

void Log_Error(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  if (text.empty() || text.back() != '\n') std::fputc('\n', stderr);
  Log_Add(text);
}
