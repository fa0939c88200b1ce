// The command line: any words (split from the input at NUL bytes, as the system hands them
// over) give a data folder that ends with "/", and the joined text keeps every letter.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "shell/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> words(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      words.emplace_back();
    } else {
      words.back() += static_cast<char>(data[i]);
    }
  }
  const Game_CommandLine line = ParseCommandLine(words);
  if (line.dataFolder.empty() || line.dataFolder.back() != '/') std::abort();
  size_t letters = 0;
  for (const std::string& w : words) letters += w.size();
  const size_t joined = JoinCommandLine(words).size();
  if (joined < letters || joined > letters + words.size() - 1) std::abort();
  return 0;
}
