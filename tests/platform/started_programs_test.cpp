// The player ignores SIGXFSZ; the programs it starts must not inherit that. Each start path
// of a real device is taken in a child process that ignores the signal as the player does:
// the desktop's opener behind "Save Log" (SDL runs "xdg-open", here a stand-in first in PATH
// that reports its own signal state), the player started beside this one and the player run
// again in place of this one (the test binary plays the player: the target below reports).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "harness/file_text.h"
#include "harness/running_game.h"
#include "platform/device_backend.h"
#include "platform/sys.h"
#include "xvfb_support.h"

namespace started_programs_test {

namespace {

constexpr int kTargetExitCode = 7;
constexpr const char* kTargetMark = "PLAYER_TEST_STARTED_TARGET";
constexpr const char* kReportVariable = "PLAYER_TEST_SIGNAL_REPORT";

// What the "SigIgn" and "SigBlk" masks of a /proc status text say of SIGXFSZ.
std::string FileSizeSignalState(const std::string& status) {
  const auto has = [&](const std::string& field) {
    const size_t at = status.find(field + ":");
    if (at == std::string::npos) return true;
    const unsigned long long mask =
        std::strtoull(status.c_str() + at + field.size() + 1, nullptr, 16);
    return ((mask >> (SIGXFSZ - 1)) & 1) != 0;
  };
  if (status.find("SigIgn:") == std::string::npos) return "unreported";
  return has("SigIgn") ? "ignored" : has("SigBlk") ? "blocked" : "default";
}

// The state the started program wrote into `report` (it renames the file into place whole).
std::string WaitForReport(const std::string& report) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!std::filesystem::exists(report) && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return FileSizeSignalState(Harness_ReadFileText(report));
}

// In the child of a death test: SIGXFSZ ignored as the player's start-up leaves it, reports
// wanted in `report`, a real device (the headless one starts nothing).
void BecomeThePlayer(const std::string& report) {
  ::setenv(kTargetMark, "1", 1);
  ::setenv(kReportVariable, report.c_str(), 1);
  Sys_IgnoreFileSizeSignal();
  Device_Install(Device_MakeSdl());
}

class StartedProgramsTest : public ::testing::Test {
 protected:
  Harness_TempFolder folder_{"started_programs"};
  const std::string report_ = folder_.path() + "/report";
};

}  // namespace

TEST(StartedPrograms, Target) {
  if (std::getenv(kTargetMark) == nullptr) GTEST_SKIP() << "run only by the starts below";
  const std::string status = Harness_ReadFileText("/proc/self/status");
  std::fprintf(stderr, "target: SIGXFSZ %s\n", FileSizeSignalState(status).c_str());
  if (const char* report = std::getenv(kReportVariable)) {
    const std::string part = std::string(report) + ".part";
    std::ofstream(part) << status;
    std::rename(part.c_str(), report);
  }
  std::fflush(stderr);
  std::_Exit(kTargetExitCode);
}

TEST_F(StartedProgramsTest, TheDesktopOpenerStartsWithTheSignalsDefault) {
  const std::string opener = folder_.path() + "/xdg-open";
  // The shell reads its own state with its builtins: while it waits for a program it runs
  // (grep, say), dash blocks every signal, and a program reading the shell's state then would
  // see SIGXFSZ blocked by the wait, not by the player.
  std::ofstream(opener) << "#!/bin/sh\n"
                           "while IFS= read -r line; do\n"
                           "  case \"$line\" in Sig*) printf '%s\\n' \"$line\";; esac\n"
                           "done < /proc/self/status > \"$"
                        << kReportVariable
                        << ".part\"\n"
                           "mv \"$"
                        << kReportVariable << ".part\" \"$" << kReportVariable << "\"\n";
  ASSERT_EQ(::chmod(opener.c_str(), 0755), 0);
  // SDL opens URLs once its video has started, which takes a display.
  if (!HaveProgram("Xvfb")) GTEST_SKIP() << "no Xvfb";
  XServer server;
  ASSERT_TRUE(server.Start()) << "Xvfb did not start";
  EXPECT_EXIT(
      {
        BecomeThePlayer(report_);
        ::setenv("DISPLAY", server.display().c_str(), 1);
        ::setenv("SDL_VIDEODRIVER", "x11", 1);
        const char* path = std::getenv("PATH");
        ::setenv("PATH", (folder_.path() + ":" + (path ? path : "/usr/bin:/bin")).c_str(), 1);
        if (!Sys_OpenWithDesktop(folder_.path() + "/DebugLog.txt")) {
          std::fprintf(stderr, "the desktop opener did not start\n");
          std::_Exit(2);
        }
        const std::string state = WaitForReport(report_);
        std::fprintf(stderr, "opener: SIGXFSZ %s\n", state.c_str());
        std::_Exit(state == "default" ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "opener: SIGXFSZ default");
}

TEST_F(StartedProgramsTest, ThePlayerStartedAgainBesideThisOneStartsWithTheSignalsDefault) {
  EXPECT_EXIT(
      {
        BecomeThePlayer(report_);
        if (!Sys_StartProgramAgain("--gtest_filter=StartedPrograms.Target")) std::_Exit(2);
        const std::string state = WaitForReport(report_);
        std::fprintf(stderr, "spawned: SIGXFSZ %s\n", state.c_str());
        std::_Exit(state == "default" ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "spawned: SIGXFSZ default");
}

TEST_F(StartedProgramsTest, ThePlayerRunAgainInPlaceOfThisOneStartsWithTheSignalsDefault) {
  const std::vector<std::string> words = {"--gtest_filter=StartedPrograms.Target"};
  EXPECT_EXIT(
      {
        BecomeThePlayer(report_);
        Sys_ExecProgramAgain(words);
        std::_Exit(1);  // only reached when the program could not run again
      },
      ::testing::ExitedWithCode(kTargetExitCode), "target: SIGXFSZ default");
}

}  // namespace started_programs_test
