// The platform's own log file: "Log.txt" in the program folder, written only while enabled
// (test play turns it on). Texts are UTF-8 and written as given (callers end lines).
#pragma once

#include <string_view>

// Turning it on starts a fresh file at the next text.
void Log_SetEnabled(bool enabled);
bool Log_IsEnabled();
// Appends `text` to the log file while enabled; nothing otherwise.
void Log_Add(std::string_view text);
// For errors that must be seen whatever the setting (for example before the window exists):
// stderr always, and the log file while enabled.
void Log_Error(std::string_view text);
