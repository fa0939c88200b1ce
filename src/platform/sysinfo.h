// Facts about the running program that only the operating system knows.
#pragma once

#include <string>

// The absolute path of the program file (through /proc/self/exe); empty when the system
// cannot tell.
std::string Sys_GetProgramPath();
