// The restart on a real device replaces the process by the program's own file with the same
// words. The test binary plays the program: it runs itself again with a filter that selects
// the target below, which reports the words it was given and ends with a code of its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/device_backend.h"
#include "platform/sys.h"

namespace {

constexpr int kTargetExitCode = 7;
constexpr const char* kTargetMark = "PLAYER_TEST_RESTART_TARGET";

// argv after the program's name, as the kernel holds it.
std::vector<std::string> OwnWords() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> words;
  size_t start = 0;
  for (size_t end; (end = all.find('\0', start)) != std::string::npos; start = end + 1) {
    words.push_back(all.substr(start, end - start));
  }
  if (!words.empty()) words.erase(words.begin());
  return words;
}

}  // namespace

TEST(RestartExec, Target) {
  if (std::getenv(kTargetMark) == nullptr) GTEST_SKIP() << "run only by the restart below";
  std::string line = "words:";
  for (const std::string& w : OwnWords()) line += " [" + w + "]";
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
  std::_Exit(kTargetExitCode);
}

TEST(RestartExec, ReplacesTheProcessWithTheSameWords) {
  const std::vector<std::string> words = {"--gtest_filter=RestartExec.Target", "My Data/"};
  EXPECT_EXIT(
      {
        ::setenv(kTargetMark, "1", 1);
        Device_Install(Device_MakeSdl());  // a real device: the headless one runs nothing
        Sys_ExecProgramAgain(words);
        std::_Exit(1);  // only reached when the program could not run again
      },
      ::testing::ExitedWithCode(kTargetExitCode),
      "words: \\[--gtest_filter=RestartExec.Target\\] \\[My Data/\\]");
}
