#include "shell/command_line.h"

#include <algorithm>

namespace {
constexpr size_t kMaxWords = 50;
constexpr size_t kExaminedWords = 40;
}  // namespace

Game_CommandLine ParseCommandLine(std::span<const std::string> words) {
  Game_CommandLine line;
  const size_t kept = std::min(words.size(), kMaxWords);
  auto word = [&](size_t i) -> std::string { return i < kept ? words[i] : std::string(); };
  for (size_t i = 0; i < kExaminedWords && i < kMaxWords; ++i) {
    const std::string w = word(i);
    if (w.empty()) break;
    if (w == "Test_Of_Main") {
      line.testPlay = true;
    } else if (w == "-f") {
      // Tab completion gives "Folder/": the folder ends in exactly one "/" whatever it had. A
      // "\" is a byte of the name the shell gave (the last of 表 or ソ in code page 932).
      std::string folder = word(i + 1);
      while (!folder.empty() && folder.back() == '/') folder.pop_back();
      line.dataFolder = folder + "/";
      ++i;
    } else if (w == "Use_Debug_Window") {
      line.useDebugWindow = true;
    }
  }
  return line;
}

std::string JoinDataFolder(const std::string& programFolder, const std::string& dataFolder) {
  if (dataFolder.find_first_not_of('/') == std::string::npos) return programFolder;
  if (dataFolder.front() == '/') return dataFolder;
  return programFolder + dataFolder;
}

std::string JoinCommandLine(std::span<const std::string> words) {
  std::string text;
  for (const std::string& w : words) {
    if (!text.empty()) text += ' ';
    text += w;
  }
  return text;
}
