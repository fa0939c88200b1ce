/*
 * Front end of the platform layer: most calls pass straight to the device from Device_Get, to the
 * file layer or to the handle table, and this code adds only the order of steps around them.
 * Sys_Init and Sys_End share the device's initialised flag, so a second init or end does nothing.
 * Sys_ExitProcess runs the device's exit hook, ends the device and flushes output before exit.
 * Memory and locale queries read /proc and the environment, with fixed answers on the headless
 * device. The two restart paths build an argv from the program path, then spawn it or exec it with
 * SIGXFSZ back at its default.
 */
#include "platform/sys.h"

#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

#include "platform/device_backend.h"
#include "platform/file.h"
#include "platform/handles.h"
#include "platform/inp_internal.h"
#include "platform/started_programs.h"
#include "platform/sysinfo.h"

namespace {

std::recursive_mutex& ArchiveLock() {
  static auto* lock = new std::recursive_mutex();  // outlives static destructors at exit
  return *lock;
}

}  // namespace

bool Sys_Init() {
  Device_Backend& d = Device_Get();
  if (!d.initialised) {
    // Cleared before each attempt, so Sys_InitFailure reports only the latest failure.
    d.initFailure.clear();
    d.initialised = d.Init();
  }
  return d.initialised;
}

std::string Sys_InitFailure() {
  return Device_Get().initFailure;
}

void Sys_End() {
  Device_Backend& d = Device_Get();
  if (!d.initialised) return;
  // Cleared before End runs, so a Sys_End reached again from inside End returns at once.
  d.initialised = false;
  d.End();
}

int Sys_ProcessMessages() {
  // The input generation advances once per message pass, before the device handles its events.
  InpInternal_NextGeneration();
  return Device_Get().ProcessMessages();
}

int Sys_ProcessMessagesUntil(int64_t dueMicros) {
  Device_Backend& d = Device_Get();
  // The device may move the end past dueMicros (a virtual clock waits to the display refresh), so
  // the loop runs to that end rather than to the due time.
  const int64_t end = d.BusyWaitEnd(dueMicros);
  while (d.NowMicros() < end) {
    InpInternal_NextGeneration();
    // A non-zero result ends the wait at once and is passed to the caller.
    if (const int ending = d.ProcessMessagesToward(end); ending != 0) return ending;
  }
  return 0;
}

void Sys_BeginPass() {
  Device_Get().BeginPass();
}

int Sys_CloseHandle(int32_t handle) {
  HandleKind kind = Handle_KindOf(handle);
  if (kind == HandleKind::File) return File_Close(handle);
  if (kind == HandleKind::Search) return File_FindClose(handle);
  // Mask handles have no close of their own, so deleting one is its close.
  if (kind == HandleKind::Mask) return Handle_Delete(handle) ? 0 : -1;
  return -1;
}

int Sys_DeleteHandle(int32_t handle) {
  HandleKind kind = Handle_KindOf(handle);
  if (kind == HandleKind::None) return -1;
  // Files and searches go through their own close; every other live kind goes through
  // Handle_Delete.
  if (kind == HandleKind::File || kind == HandleKind::Search) return Sys_CloseHandle(handle);
  return Handle_Delete(handle) ? 0 : -1;
}

void Sys_Lock() {
  ArchiveLock().lock();
}
void Sys_Unlock() {
  ArchiveLock().unlock();
}

bool Sys_SetCurrentDir(std::string_view path) {
  return File_SetCurrentDir(path);
}
std::string Sys_GetCurrentDir() {
  return File_GetCurrentDir();
}

int64_t Sys_GetAvailableMemory() {
  if (Device_Get().IsHeadless()) return int64_t{4} << 30;
  std::ifstream meminfo("/proc/meminfo");
  std::string line;
  while (std::getline(meminfo, line)) {
    long long kib = 0;
    // Lines are scanned in order until the MemAvailable line matches; 2048 kB gives 2,097,152
    // bytes.
    if (std::sscanf(line.c_str(), "MemAvailable: %lld kB", &kib) == 1) return kib * 1024;
  }
  return -1;
}

int64_t Sys_GetProcessMemory() {
  if (Device_Get().IsHeadless()) return int64_t{256} << 20;
  std::ifstream statm("/proc/self/statm");
  long long total = 0, resident = 0;
  // The first two fields of statm are the total and resident sizes in pages; 1000 resident pages
  // of 4096 bytes give 4,096,000.
  if (!(statm >> total >> resident)) return -1;
  const long page = sysconf(_SC_PAGESIZE);
  return page > 0 ? resident * page : -1;
}

std::string Sys_GetLocaleLanguageName() {
  const char* locale = nullptr;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    // An empty variable is skipped, so LC_ALL="" falls through to LC_MESSAGES.
    if (value && *value) {
      locale = value;
      break;
    }
  }
  // Only the first two characters count: "ja_JP.UTF-8" gives "ja", while "C" gives "C", which
  // matches no entry and ends as English.
  std::string code = locale ? std::string(locale).substr(0, 2) : std::string();
  static const std::pair<const char*, const char*> kNames[] = {
      {"ja", "Japanese"},   {"en", "English"}, {"ko", "Korean"},  {"zh", "Chinese"},
      {"de", "German"},     {"fr", "French"},  {"es", "Spanish"}, {"it", "Italian"},
      {"pt", "Portuguese"}, {"ru", "Russian"},
  };
  for (const auto& [prefix, name] : kNames) {
    if (code == prefix) return name;
  }
  return "English";
}

bool Sys_StartProgramAgain(std::string_view commandLineText) {
  if (Device_Get().IsHeadless()) {
    std::fprintf(stderr, "headless: restart requested with \"%.*s\"; not started\n",
                 static_cast<int>(commandLineText.size()), commandLineText.data());
    return false;
  }
  std::vector<std::string> words;
  std::string word;
  bool quoted = false, inWord = false;
  // Quotes toggle the quoted state and are dropped, yet they mark a word, so "" alone yields an
  // empty argument; a "b c" d splits into a, b c and d.
  for (char c : commandLineText) {
    if (c == '"') {
      quoted = !quoted;
      inWord = true;
    } else if (c == ' ' && !quoted) {
      if (inWord) words.push_back(std::move(word));
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(std::move(word));
  std::string program = Sys_GetProgramPath();
  if (program.empty()) return false;
  // argv points into program and words, so both must live until posix_spawn returns.
  std::vector<char*> argv{program.data()};
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // The attributes live to the end of the function, so the pointer that get() returns stays valid
  // through posix_spawn.
  const StartedProgram_SpawnAttributes attributes;
  return posix_spawn(&pid, program.c_str(), nullptr, attributes.get(), argv.data(), environ) == 0;
}

bool Sys_ExecProgramAgain(std::span<const std::string> words) {
  if (Device_Get().IsHeadless()) {
    std::string line = "headless: restart requested:";
    for (const std::string& w : words) line += " \"" + w + "\"";
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    return true;
  }
  // argv[0] names the program as before; /proc/self/exe still finds it after a rename.
  std::string program = Sys_GetProgramPath();
  std::vector<std::string> args(words.begin(), words.end());
  std::vector<char*> argv{program.data()};
  for (std::string& w : args) argv.push_back(w.data());
  argv.push_back(nullptr);
  // Flushes every stdio stream, so text still buffered is not lost when exec replaces the process.
  std::fflush(nullptr);
  const sigset_t mask = StartedProgram_BeforeExec();
  execv("/proc/self/exe", argv.data());
  // errno is saved because the mask and signal restores may overwrite it before perror reads it.
  const int why = errno;
  StartedProgram_AfterFailedExec(mask);
  errno = why;
  std::perror("restart: cannot run the program again");
  return false;
}

void Sys_ExitProcess(int code) {
  Device_Get().OnExit(code);
  // The device's exit hook sees the code before the device is ended.
  Sys_End();
  std::fflush(nullptr);
  std::exit(code);
}
