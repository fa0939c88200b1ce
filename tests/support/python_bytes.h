// Byte fixtures made by Python (struct.pack), independently of the code under test: the
// script prints the bytes as one hex string on its standard output.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

// Runs `script` with python3 and returns the byte strings it printed, one hex line each;
// empty when python3 cannot run it.
inline std::vector<std::vector<uint8_t>> PythonByteLines(const std::string& script) {
  char path[] = "/tmp/python_bytes_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return {};
  close(fd);
  std::ofstream(path) << "import struct, sys\n" << script;
  std::vector<std::vector<uint8_t>> lines;
  if (FILE* pipe = popen(("python3 " + std::string(path)).c_str(), "r")) {
    std::string hex;
    char chunk[4096];
    size_t n = 0;
    while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0) hex.append(chunk, n);
    pclose(pipe);
    lines.emplace_back();
    for (size_t i = 0; i < hex.size();) {
      if (hex[i] == '\n') {
        if (i + 1 < hex.size()) lines.emplace_back();
        ++i;
        continue;
      }
      lines.back().push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
      i += 2;
    }
  }
  unlink(path);
  return lines;
}

// The first line of PythonByteLines.
inline std::vector<uint8_t> PythonBytes(const std::string& script) {
  auto lines = PythonByteLines(script);
  return lines.empty() ? std::vector<uint8_t>{} : lines.front();
}
