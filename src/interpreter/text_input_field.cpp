/*
 * Draws any open text-input field over the frame. DrawTextInputFields walks every context that can
 * hold a field; DrawTextInputField descends each one to its innermost called context. It then sets
 * the input colours from system-database rows and the font type from the style, and draws at the
 * stored position scaled to screen pixels.
 */
#include "interpreter/text_input_field.h"

#include <algorithm>

#include "game_globals.h"
#include "interpreter/interpreter.h"
#include "platform/font.h"
#include "platform/gfx_surface.h"
#include "platform/inp.h"

namespace {

// Colour of a row of system-database type 12 from its cells 0..2; negative cells count 0.
// Game data without the row (drawn every frame, a report would never end) gives white.
uint32_t RowColour(int32_t row) {
  Game_Database& db = G().SystemDatabase;
  if (db.GetDataCount(12) <= row) return Gfx_MakeColor(255, 255, 255);
  const auto cell = [&](int32_t item) { return std::clamp(db.GetNumber(12, row, item), 0, 255); };
  return Gfx_MakeColor(cell(0), cell(1), cell(2));
}

}  // namespace

void DrawTextInputField(Game_Interpreter& context) {
  // Follows the first child at each level down to the deepest called context; only that context's
  // field is drawn.
  Game_Interpreter* innermost = &context;
  while (!innermost->children.empty()) innermost = &innermost->children.front();
  if (innermost->textInput == 0) return;
  Game_Globals& g = G();
  Inp_TextInputColors colors;
  colors.text = RowColour(10);
  colors.caret = RowColour(11);
  colors.conversion = RowColour(10);
  colors.conversionLine = RowColour(12);
  Inp_SetTextInputColors(colors);
  // Indexed by the style value 0..3; any other value leaves the current default font type as it
  // was.
  static constexpr int kFontTypes[4] = {0, 34, 1, 35};
  const int32_t quality = g.GameSystem.textInputStyle;
  if (quality >= 0 && quality <= 3) Font_SetDefaultType(kFontTypes[quality]);
  // A scale below 1 counts as 1, so a field at X 100 with scale 2 is drawn at screen X 200.
  const int32_t scale = std::max(g.ScreenScale, 1);
  Inp_DrawTextInput(g.GameSystem.textInputX * scale, g.GameSystem.textInputY * scale,
                    innermost->textInput, 1);
}

void DrawTextInputFields() {
  Game_Globals& g = G();
  if (g.GameScreen.textInputActive == 0) return;
  DrawTextInputField(g.GameSystem.MainInterpreter);
  for (Game_Event& event : g.GameMap.events) {
    for (Game_Interpreter& context : event.pageInterpreter) DrawTextInputField(context);
  }
  for (Game_CommonEventRunner& runner : g.GameMap.parallelCommonEvents) {
    for (Game_Interpreter& context : runner.contexts) DrawTextInputField(context);
  }
}
