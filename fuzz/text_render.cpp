// The text renderer's walk over any bytes: tokens with any length and code, cut characters
// and tokens at the end, measure and draw passes at several typing counts, plain, zoomed and
// turned. Nothing may read past the text or crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game_globals.h"
#include "platform/gfx.h"
#include "presentation/game_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    Gfx_SetGraphMode(320, 240, 32, 60);
    Game_FontCache& cache = G().FontCache;
    cache.DefaultFontName = "DejaVu Sans";
    cache.FontNames = {"DejaVu Sans", "IPAGothic", "DejaVu Sans", "DejaVu Sans"};
    cache.CharSets = {7, 7, 7, 7};
    cache.Clear();
    G().BasicData.settingWords[Game_BasicData::kWordVersion] = 320;
    return true;
  }();
  (void)ready;
  Game_Text text;
  text.Colors = {Gfx_MakeColor(255, 255, 255)};
  text.ColorListDirty = false;
  text.SourceText.assign(reinterpret_cast<const char*>(data), size);
  text.Render(false, 0.0, 1.0, 1.0);
  for (double shown : {0.0, 3.0, 1000000.0}) {
    text.ShownCount = shown;
    text.KeyWait = false;
    text.WaitCounter = 0;
    text.Render(true, 0.0, 1.0, 1.0);
  }
  // Zoomed and turned: each character through a kept text graphic, twice so the second pass
  // draws from them.
  for (int pass = 0; pass < 2; ++pass) text.Render(true, 0.4, 1.5, 0.75);
  return 0;
}
