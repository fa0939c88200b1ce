// A stage for event command 260: the script stage (fresh globals, recording error box,
// headless device), the live system values, a game folder of its own, and a real HTTP
// server on 127.0.0.1. The worker's fixed pauses are off (the headless default), so a
// download takes only the time its transfer needs.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "harness/file_text.h"
#include "harness/running_game.h"
#include "interpreter/net_download.h"
#include "interpreter/system_values.h"
#include "platform/net.h"
#include "script_fixture.h"
#include "harness/loopback_server.h"

constexpr int32_t kSysVar = 9000000;
// args[1] of command 260.
constexpr int32_t kFetchOnly = 1;
constexpr int32_t kWait = 2;

// The bytes the server's data endpoints send: byte i is i % 251.
inline std::string ServerPattern(size_t count) {
  std::string bytes(count, '\0');
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>(i % 251);
  return bytes;
}

class DownloadTest : public ScriptFixture {
 protected:
  DownloadTest() : folder_("download_game") {
    InstallSystemValueLink();
    G().ProgramFolder = folder_.path() + "/";
    for (const char* name :
         {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
      ::unsetenv(name);
    }
    Net_SetOptions(Net_Options{});
  }
  ~DownloadTest() override {
    Net_SetOptions(Net_Options{});
    ::unsetenv("http_proxy");
  }

  // Command 260 with args[1] `flags`, args[2] `result` and, when given, the options of
  // args[3]; strings URL, target and (when given) the POST text.
  static Game_EventCommand Download(int32_t flags, int32_t result, std::vector<std::string> strings,
                                    std::optional<int32_t> options = std::nullopt) {
    Game_EventCommand command = options ? Cmd(260, {flags, result, *options}, 0, strings)
                                        : Cmd(260, {flags, result}, 0, strings);
    return command;
  }
  // Runs the commands in the context for one frame.
  void RunFrame(std::vector<Game_EventCommand> commands) {
    Start(std::move(commands));
    Frame();
  }
  // Waits for the worker's end (real time: the transfer's own), then the frame's poll.
  void Finish() {
    ASSERT_TRUE(G().NetDownload.WaitForWorker(60000));
    G().NetDownload.Poll();
  }
  void Poll() { G().NetDownload.Poll(); }
  int32_t SysVar(int32_t n) { return G().GameVariables.GetNumber(kSysVar + n); }
  void SetSysVar(int32_t n, int32_t v) { G().GameVariables.SetNumber(kSysVar + n, v); }

  std::filesystem::path InGame(const std::string& relative) const {
    return std::filesystem::path(folder_.path()) / relative;
  }
  std::string FileText(const std::string& relative) const {
    return Harness_ReadFileText(InGame(relative));
  }
  bool Exists(const std::string& relative) const {
    return std::filesystem::exists(InGame(relative));
  }
  void WriteFile(const std::string& relative, const std::string& bytes) const {
    std::filesystem::create_directories(InGame(relative).parent_path());
    std::ofstream(InGame(relative), std::ios::binary) << bytes;
  }
  // Every name in the game folder, recursively, relative to it and sorted.
  std::vector<std::string> GameFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_.path())) {
      names.push_back(std::filesystem::relative(entry.path(), folder_.path()).string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  Harness_TempFolder folder_;
  LoopbackServer server_;
};
