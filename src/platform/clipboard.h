// The system clipboard (text only). The headless device keeps the text in memory.
#pragma once

#include <string_view>

// Puts UTF-8 text on the clipboard; false when the clipboard cannot be used.
bool Clipboard_SetText(std::string_view utf8);
