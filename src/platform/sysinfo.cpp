/*
 * Answers from the operating system: the program path, read from the /proc/self/exe link, and the
 * free disk space, from statvfs. The disk figure has a test override held in an atomic, checked
 * before the headless figure and the real query.
 */
#include "platform/sysinfo.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <vector>

#include "platform/device_backend.h"

std::string Sys_GetProgramPath() {
  // The link's length is not known in advance; grow the buffer until it fits.
  std::vector<char> buffer(1024);
  // readlink adds no terminating NUL and may cut the path short. A result as long as the buffer
  // may be cut, so the buffer grows fourfold for up to 8 attempts, from 1 KiB to 16 MiB.
  for (int attempt = 0; attempt < 8; ++attempt) {
    ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return std::string();
    if (static_cast<size_t>(n) < buffer.size()) return std::string(buffer.data(), n);
    buffer.resize(buffer.size() * 4);
  }
  return std::string();
}

namespace {

constexpr int64_t kHeadlessDiskFreeBytes = int64_t{1} << 40;
// -1 means no override; a figure of 0 or more replaces every other answer.
std::atomic<int64_t> diskFreeOverride{-1};

}  // namespace

int64_t Sys_GetDiskFreeBytes(std::string_view folder) {
  const int64_t forced = diskFreeOverride.load();
  if (forced >= 0) return forced;
  if (Device_Get().IsHeadless()) return kHeadlessDiskFreeBytes;
  struct statvfs info {};
  if (statvfs(std::string(folder).c_str(), &info) != 0) return -1;
  // 1000 free blocks with a 4096-byte fragment size give 4,096,000 bytes.
  return static_cast<int64_t>(info.f_bavail) * static_cast<int64_t>(info.f_frsize);
}

void Sys_SetDiskFreeBytesForTests(int64_t bytes) {
  // Any negative figure becomes -1, which turns the override off.
  diskFreeOverride.store(bytes < 0 ? -1 : bytes);
}
