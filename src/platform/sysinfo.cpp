#include "platform/sysinfo.h"

#include <unistd.h>

#include <vector>

std::string Sys_GetProgramPath() {
  // The link's length is not known in advance; grow the buffer until it fits.
  std::vector<char> buffer(1024);
  for (int attempt = 0; attempt < 8; ++attempt) {
    ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return std::string();
    if (static_cast<size_t>(n) < buffer.size()) return std::string(buffer.data(), n);
    buffer.resize(buffer.size() * 4);
  }
  return std::string();
}
