#include "shell/command_line.h"

#include <algorithm>
#include <string_view>

#include "platform/codepage.h"

namespace {
constexpr size_t kMaxWords = 50;
constexpr size_t kExaminedWords = 40;

// True when `word` ends in a "\" that is a character of its own, not the second byte of a
// character of code page 932 (表 95 5C, ソ 83 5C), in which the shell may give a name the disk
// holds so. A word those bytes do not read as whole characters of 932 (あ\, E3 81 82 5C in
// UTF-8, would end in the undefined 82 5C) is no such name.
bool EndsInOwnBackslash(std::string_view word) {
  if (word.empty() || word.back() != '\\') return false;
  size_t i = 0;
  while (i + 1 < word.size()) {
    i += Char_IsLeadByte(kCodePageDefault, static_cast<unsigned char>(word[i])) ? 2 : 1;
  }
  if (i == word.size() - 1) return true;  // the scan reached it as a character
  return Char_ConvertCodePage(word, kCodePageDefault, kCodePageUtf8).find("\uFFFD") !=
         std::string::npos;
}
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
      // Tab completion gives "Folder/", a habit of Windows "Folder\": the folder ends in
      // exactly one "/" whatever it had.
      std::string folder = word(i + 1);
      while (!folder.empty() && (folder.back() == '/' || EndsInOwnBackslash(folder))) {
        folder.pop_back();
      }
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
