// Facts about the running program that only the operating system knows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The absolute path of the program file (through /proc/self/exe); empty when the system
// cannot tell.
std::string Sys_GetProgramPath();

// Bytes free for this process on the file system that holds `folder` (statvfs: available
// blocks times the fragment size); -1 when the system cannot tell. The headless device
// reports 1 TiB, or the figure a test set.
int64_t Sys_GetDiskFreeBytes(std::string_view folder);
// Tests: the figure Sys_GetDiskFreeBytes reports from now on, whatever the device; a
// negative figure returns to the device's own answer.
void Sys_SetDiskFreeBytesForTests(int64_t bytes);
