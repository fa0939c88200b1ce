// The shell's text service (the error box's rows) over the font family: the platform's
// default font drawn anti-aliased. InstallFontShellText makes it the installed service.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "presentation/shell_text.h"

class Game_FontShellText : public Game_ShellText {
 public:
  ~Game_FontShellText() override;
  void SetDefaultFont(std::string_view face, int size, int type, int thickness) override;
  void SetDefaultFontSize(int size) override;
  int TextWidth(std::string_view text) override;
  void DrawText(int x, int y, std::string_view text, uint32_t colour) override;

 private:
  int32_t Handle();
  std::string face_ = "MS Gothic";
  int size_ = 16, type_ = 2, thickness_ = 5;
  int32_t handle_ = -1;
};

// Installs the one font-backed service (idempotent).
void InstallFontShellText();
