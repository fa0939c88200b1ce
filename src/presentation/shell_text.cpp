/*
 * Keeps the installed text service behind a function-local static pointer that starts at a static
 * Game_ShellText; ShellText reads it and SetShellText swaps it.
 */
#include "presentation/shell_text.h"

namespace {

Game_ShellText* TextStandIn() {
  static Game_ShellText standIn;
  return &standIn;
}

Game_ShellText*& InstalledText() {
  static Game_ShellText* installed = TextStandIn();
  return installed;
}

}  // namespace

void Game_ShellText::SetDefaultFont(std::string_view, int, int, int) {}

void Game_ShellText::SetDefaultFontSize(int) {}

int Game_ShellText::TextWidth(std::string_view text) {
  int width = 0;
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // A stray continuation byte counts as one byte of width 8; for example "aé" measures 8 + 16 =
    // 24.
    size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    width += length == 1 ? 8 : 16;
    i += length;
  }
  return width;
}

void Game_ShellText::DrawText(int, int, std::string_view, uint32_t) {}

Game_ShellText& ShellText() {
  return *InstalledText();
}

Game_ShellText* SetShellText(Game_ShellText* text) {
  Game_ShellText* previous = InstalledText();
  // Null puts the built-in object back, so ShellText always has an object to return.
  InstalledText() = text != nullptr ? text : TextStandIn();
  return previous;
}
