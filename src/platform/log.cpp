#include "platform/log.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "platform/file.h"
#include "platform/file_internal.h"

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

void AppendLocked(LogState& s, std::string_view text) {
  std::string path = File_NativePath("Log.txt");
  std::FILE* f = std::fopen(path.c_str(), s.started ? "ab" : "wb");
  if (!f) return;
  if (!s.started) FileInternal_ForgetEntry(path);  // made or emptied now
  s.started = true;
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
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
