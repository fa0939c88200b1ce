/*
 * Draws and measures the shell's text with one platform font that the object creates when first
 * needed and owns. SetDefaultFont records the face, size, type and thickness and drops the handle
 * when any of them changed. Handle makes the font again whenever the handle is unset or no longer
 * valid, and every TextWidth and DrawText call goes through it.
 */
#include "presentation/font_shell_text.h"

#include "platform/font.h"

Game_FontShellText::~Game_FontShellText() {
  if (handle_ > 0) Font_Delete(handle_);
}

void Game_FontShellText::SetDefaultFont(std::string_view face, int size, int type, int thickness) {
  if (face != face_ || size != size_ || type != type_ || thickness != thickness_) {
    if (handle_ > 0) Font_Delete(handle_);
    handle_ = -1;
  }
  face_ = std::string(face);
  size_ = size;
  type_ = type;
  thickness_ = thickness;
  Font_SetDefault(face_, 7);
  Font_SetDefaultSize(size_);
}

void Game_FontShellText::SetDefaultFontSize(int size) {
  SetDefaultFont(face_, size, type_, thickness_);
}

int32_t Game_FontShellText::Handle() {
  // The game's font cache deletes every font when it clears; make the font again then.
  if (handle_ <= 0 || Font_IsValid(handle_) == 0) {
    handle_ = Font_Create(face_, size_, thickness_, type_, 7, 0);
  }
  return handle_;
}

int Game_FontShellText::TextWidth(std::string_view text) {
  const int32_t handle = Handle();
  // Without a font, the width falls back to the base service's own measure.
  if (handle <= 0) return Game_ShellText::TextWidth(text);
  return Font_GetTextWidthWith(text, -1, handle);
}

void Game_FontShellText::DrawText(int x, int y, std::string_view text, uint32_t colour) {
  const int32_t handle = Handle();
  if (handle > 0) Font_DrawTextWith(x, y, text, colour, handle);
}

void InstallFontShellText() {
  static Game_FontShellText text;
  SetShellText(&text);
}
