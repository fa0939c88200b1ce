// The test-play debug overlay, drawn over the game screen while F8 is held: counts of
// pictures, graphics and sounds, the running parallel common events, the chain of running
// event contexts, the loaded picture, sound and graphic files, and the picture numbers.
#include <algorithm>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "game_globals.h"
#include "interpreter/interpreter.h"
#include "interpreter/message_format.h"
#include "platform/gfx.h"
#include "presentation/game_picture.h"
#include "presentation/shell_text.h"

namespace {

constexpr int kLine = 12;  // pixels between two text lines

// What the overlay lists of the pictures and the sounds.
struct OverlayFacts {
  std::vector<int32_t> pictureNumbers;    // in list order
  std::vector<std::string> pictureFiles;  // the shared picture-image table
  int32_t soundCount = 0;                 // rows of sound types 1..3 holding a sound
  std::vector<std::string> soundFiles;    // those rows' files, then the file-name caches
};

uint32_t White() {
  return Gfx_MakeColor(255, 255, 255);
}
uint32_t Heading() {
  return Gfx_MakeColor(255, 120, 120);
}

// "<Ev3 ｺﾓﾝ5 12行>": a context's event, common event and line.
std::string ContextEntry(const Game_Interpreter& context) {
  const bool event = context.eventId != -1;
  const bool common = context.commonEventId != -1;
  const std::string eventId = event ? std::to_string(context.eventId) : "";
  const std::string commonId = common ? std::to_string(context.commonEventId) : "";
  const int32_t line = context.pc - (context.children.empty() ? 0 : 1);
  return FormatMessage("<%s%s%s%s %d行>", event ? "Ev" : "", eventId.c_str(),
                       common ? LookupMessageUtf8(" ｺﾓﾝ") : "", commonId.c_str(), line);
}

}  // namespace

void DrawDebugOverlay() {
  Game_Globals& g = G();
  Game_ShellText& text = ShellText();
  OverlayFacts facts;
  for (const Game_Picture& picture : g.PictureList.pictures) {
    facts.pictureNumbers.push_back(picture.number);
  }
  facts.pictureFiles = g.PictureImages.names;
  facts.soundCount = g.SoundManager.LoadedSoundCount();
  facts.soundFiles = g.SoundManager.LoadedSoundFiles();

  Gfx_SetBright(255, 255, 255);
  Gfx_SetBlendMode(1, 180);
  Gfx_DrawBox(0, 0, g.ScreenWidth, g.ScreenHeight, Gfx_MakeColor(0, 0, 0), 1);
  Gfx_SetBlendMode(0, 255);
  text.SetDefaultFont(LookupMessageUtf8("Meiryo"), 11, 2, 5);

  text.DrawText(0, 0,
                FormatMessage("[デバッグデータ]　　[ピクチャ %d(画像数%d)] ｽﾌﾟﾗｲﾄ数 %d / [音声数 "
                              "%d]/ 現在マップ %d",
                              static_cast<int>(facts.pictureNumbers.size()),
                              static_cast<int>(facts.pictureFiles.size()),
                              Gfx_GetGraphHandleCount(), facts.soundCount, g.GameMap.mapId),
                White());

  int y = 22;
  text.DrawText(0, y, LookupMessageUtf8("[実行中並列コモン]"), Heading());
  int x = 120;
  for (const Game_CommonEventRunner& runner : g.GameMap.parallelCommonEvents) {
    if (!runner.contexts.empty()) {
      text.DrawText(x, y,
                    FormatPrintf("%d(%d),", runner.commonEventIndex, runner.contexts.front().pc),
                    White());
      x += 60;
    }
    if (x > g.ScreenWidth - 50) {
      x = 0;
      y += kLine;
    }
  }

  y += 15;
  text.DrawText(0, y, LookupMessageUtf8("[実行中イベント]"), Heading());
  const Game_Interpreter* context = &g.GameSystem.MainInterpreter;
  if (context->commands() != nullptr) {
    std::string line;
    int onLine = 0;
    x = 120;
    for (; context != nullptr;
         context = context->children.empty() ? nullptr : &context->children.front()) {
      if (onLine == 4) {
        text.DrawText(x, y, line, White());
        line.clear();
        onLine = 0;
        x = 10;
        y += kLine;
      }
      if (onLine > 0) line += " -> ";
      line += ContextEntry(*context);
      ++onLine;
    }
    text.DrawText(x, y, line, White());
  }

  y += 22;
  text.DrawText(0, y, LookupMessageUtf8("[読込ピクチャ]"), Heading());
  for (const std::string& name : facts.pictureFiles) text.DrawText(0, y += kLine, name, White());
  y += kLine;
  text.DrawText(0, y, LookupMessageUtf8("[読込サウンド]"), Heading());
  for (const std::string& name : facts.soundFiles) text.DrawText(0, y += kLine, name, White());

  text.DrawText(320, 62, LookupMessageUtf8("[読込スプライト]"), Heading());
  // In the order they were loaded.
  std::vector<const std::string*> names(g.GraphicCache.handleLists.size(), nullptr);
  for (const auto& [name, slot] : g.GraphicCache.nameIndex) {
    if (slot >= 0 && static_cast<size_t>(slot) < names.size()) names[slot] = &name;
  }
  y = 76;
  for (const std::string* name : names) {
    if (name == nullptr) continue;
    text.DrawText(320, y, *name, White());
    y += kLine;
  }

  Gfx_SetBlendMode(1, 120);
  Gfx_DrawBox(0, 300, g.ScreenWidth, g.ScreenHeight, Gfx_MakeColor(0, 0, 0), 1);
  Gfx_SetBlendMode(0, 255);
  x = 0;
  y = 322;
  for (size_t i = 0; i < facts.pictureNumbers.size(); ++i) {
    text.DrawText(x, y, FormatPrintf("%d,", facts.pictureNumbers[i]), White());
    x += 60;
    if (i > 0 && i % 10 == 0) {
      x = 0;
      y += kLine;
    }
  }
  text.SetDefaultFontSize(g.GameSystem.messageFontSize);
}
