// The words of the command line. Linux hands them over already split (argv), so a data
// folder name may hold spaces; the words after the program's own name are given here.
#pragma once

#include <span>
#include <string>
#include <vector>

struct Game_CommandLine {
  bool testPlay = false;             // "Test_Of_Main"
  std::string dataFolder = "Data/";  // "-f" and the next word (its bytes), ending in one "/"
  bool useDebugWindow = false;       // "Use_Debug_Window"
};

// At most 50 words are kept and the first 40 examined, stopping at the first empty word;
// matching is exact and case-sensitive. A "-f" as the last word takes the empty word after
// it, so the data folder becomes "/".
Game_CommandLine ParseCommandLine(std::span<const std::string> words);

// The data folder's path: an absolute data folder as it is, a relative one (".." included)
// after the program folder, and one that is only "/" (an empty "-f" word) the program
// folder itself. Both end in "/".
std::string JoinDataFolder(const std::string& programFolder, const std::string& dataFolder);

// The words joined with single spaces, kept as the command-line text of the globals.
std::string JoinCommandLine(std::span<const std::string> words);
