#include "platform/sys.h"

#include <cstdlib>

void Sys_ExitProcess(int code) { std::exit(code); }
