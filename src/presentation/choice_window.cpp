/*
 * Runs the choice window one frame at a time. Update picks up the screen's pending choice text,
 * lays it out through Game_Text and places the window; later frames move the cursor by keys or
 * mouse, and Close writes the result to the waiting interpreter. Draw paints the nine-cell skin,
 * the animated cursor and the text. Shared state lives in G().GameScreen (count, cancel index,
 * options, owner, indent) and G().GameSystem (positions, margins, sounds, the next cursor).
 * LoadGraphics must run before Draw can show a skin or cursor, and data versions below 230 use
 * tile-size offsets for layout and hit rectangles.
 */
#include "presentation/choice_window.h"

#include <algorithm>
#include <cstdlib>

#include "catalogue/catalogue.h"
#include "data/data_report.h"
#include "game_globals.h"
#include "interpreter/interpreter.h"
#include "platform/gfx.h"
#include "platform/sys.h"
#include "presentation/graphic_cache.h"

namespace {

// Index into the older-version offset tables: 48 gives 3, 40 gives 2, 32 gives 1, and any other
// tile size gives 0.
int32_t TileClass(int32_t tileSize) {
  switch (tileSize) {
    case 48:
      return 3;
    case 40:
      return 2;
    case 32:
      return 1;
    default:
      return 0;
  }
}

}  // namespace

Game_ChoiceWindow::~Game_ChoiceWindow() {
  ReleaseGraphics();
}

void Game_ChoiceWindow::ReleaseGraphics() {
  if (cursorLoaded && cursorGraphic > 0) Sys_DeleteHandle(cursorGraphic);
  // Cleared after the delete, so a second call deletes nothing.
  cursorLoaded = false;
  cursorGraphic = -1;
  for (int32_t handle : skinHandles) {
    if (handle > 0) Sys_DeleteHandle(handle);
  }
  for (size_t i = 1; i < cursorHandles.size(); ++i) {
    if (cursorHandles[i] > 0) Sys_DeleteHandle(cursorHandles[i]);
  }
  skinHandles.clear();
  cursorHandles.clear();
  skinLoaded = false;
}

void Game_ChoiceWindow::LoadGraphics() {
  ReleaseGraphics();
  Game_Database& db = G().SystemDatabase;
  const std::string skin = db.GetString(10, 1, 0);
  const std::string cursorName = db.GetString(10, 2, 0);
  // At least one frame, even when the database holds 0 or a negative count.
  cursorFrames = std::max(1, db.GetNumber(10, 2, 1));
  // Draw reads skin cells 1 to 9, so a usable skin needs at least ten handles.
  const int32_t skinWhole = LoadDividedGraphic(3, 3, &skinHandles, false, skin);
  skinLoaded = skinWhole != -1 && skinHandles.size() >= 10;
  // The cursor sheet is 3 columns by 3 rows per frame, with frames stacked downwards: 2 frames
  // give 6 rows.
  cursorGraphic = LoadDividedGraphic(3, 3 * cursorFrames, &cursorHandles, false, cursorName);
  cursorLoaded = cursorGraphic != -1 && cursorHandles.size() >= 10;
  int32_t w = 0, h = 0;
  skinCellWidth = skinCellHeight = cursorCellWidth = cursorCellHeight = 0;
  if (skinLoaded && Gfx_GetSize(skinWhole, &w, &h) == 0) {
    skinCellWidth = w / 3;
    skinCellHeight = h / 3;
  }
  if (cursorLoaded && Gfx_GetSize(cursorGraphic, &w, &h) == 0) {
    cursorCellWidth = w / 3;
    // A 96x72 sheet with 2 frames gives 32x12 cells. A sheet shorter than 3*frames pixels gives 0,
    // which triggers the report below.
    cursorCellHeight = h / (3 * cursorFrames);
    if (cursorCellHeight == 0) {
      ReportErrorBox(
          true, LookupMessageUtf8("システムデータベース タイプ10「ウィンドウ画像」、データ2の"),
          LookupMessageUtf8("選択肢カーソル指定の「縦分割数」が[画像サイズ/3]を超えています！"),
          LookupMessageUtf8(
              "「縦分割数」を減らしてください。一部環境でゲームが強制終了する可能性があります。"));
    }
  }
}

int32_t Game_ChoiceWindow::LineHeight(int32_t i) const {
  if (i < 0 || i >= static_cast<int32_t>(text.LineHeights.size())) return 0;
  return text.LineHeights[static_cast<size_t>(i)];
}

void Game_ChoiceWindow::Open() {
  Game_Globals& g = G();
  Game_Screen& screen = g.GameScreen;
  const int32_t count = screen.choiceCount;
  cursor = g.GameSystem.nextChoiceCursor;
  g.GameSystem.nextChoiceCursor = 0;
  // The carried-over cursor is used once and reset, then clamped to 0..count-1, or to 0 when count
  // is 0.
  cursor = std::clamp(cursor, 0, std::max(0, count - 1));
  // The message's open delay replaces Update's delay only when the choices come with a message.
  if (screen.choicesWithMessage) openDelay = g.GameSystem.messageOpenDelay;
  if (!screen.pendingChoices.empty()) {
    text.ShownSource.clear();
    text.SourceText = screen.pendingChoices;
  }
  const bool showAtOnce = text.ShowAtOnce;
  // Forces a full render so that line widths, tops and heights exist for sizing; the text's own
  // setting is restored on both paths.
  text.ShowAtOnce = true;
  text.Render(false, 0.0, 1.0, 1.0);
  // With nothing laid out or no choices, the window closes at once and reports the cancel index as
  // the choice.
  if (text.LineWidths.empty() || count < 1) {
    text.ShowAtOnce = showAtOnce;
    cursor = screen.choiceCancelIndex;
    Close();
    screen.choiceCursorShown = cursor;
    return;
  }
  text.ShowAtOnce = showAtOnce;
  // A zero-height line is a hidden choice. The cursor moves forward, wrapping, to the first
  // visible one, and stays put if all are hidden.
  if (LineHeight(cursor) == 0) {
    for (int32_t tries = 0, c = cursor; tries < count; ++tries) {
      c = (c + 1) % count;
      if (LineHeight(c) != 0) {
        cursor = c;
        break;
      }
    }
  }
  // Width is the widest line and height runs to the bottom of the last line. LineWidths was
  // checked non-empty above.
  windowWidth = *std::max_element(text.LineWidths.begin(), text.LineWidths.end());
  windowHeight = text.LineTops.empty() ? 0 : text.LineTops.back() + text.LineHeights.back();
  if (g.BasicData.GameDataVersion() < 230) {
    // Versions below 230 add 26 to each size, for the older skin frame.
    windowWidth += 26;
    windowHeight += 26;
  }
}

void Game_ChoiceWindow::Close() {
  Game_Screen& screen = G().GameScreen;
  text.SourceText.clear();
  open = false;
  visible = 0;
  alpha = 0;
  if (screen.choiceIndent != -1 && screen.choiceOwner != nullptr) {
    auto& states = screen.choiceOwner->branchStates;
    if (screen.choiceIndent >= 0 && screen.choiceIndent < static_cast<int32_t>(states.size())) {
      // Branch state is cursor + 2: choice 0 writes 2, and the special results 98, 99 and 100
      // write 100, 101 and 102.
      states[static_cast<size_t>(screen.choiceIndent)] = cursor + 2;
    }
    // Lets the waiting interpreter run on.
    screen.choiceOwner->waitMessage = false;
  }
  screen.pendingChoices.clear();
  screen.choiceIndent = -1;
  screen.choiceOwner = nullptr;
  screen.messageShowing = false;
  screen.closeChoicesRequest = false;
  screen.closeMessageRequest = false;
  // Asks for the message to close as well when these choices came with one.
  screen.closeMessageWithChoices = screen.choicesWithMessage;
}

bool Game_ChoiceWindow::ChoiceRect(int32_t i, int32_t& x1, int32_t& y1, int32_t& x2,
                                   int32_t& y2) const {
  if (i < 0 || i >= static_cast<int32_t>(text.LineTops.size()) ||
      i >= static_cast<int32_t>(text.LineHeights.size())) {
    return false;
  }
  const Game_Globals& g = G();
  const int32_t top = text.LineTops[static_cast<size_t>(i)];
  const int32_t height = text.LineHeights[static_cast<size_t>(i)];
  // From version 230 the rectangle spans the window width plus a margin capped at 4; margin and
  // overhang are divided by the scale. Margin 6 at scale 2 gives m = 2 and d = 1.
  if (g.BasicData.GameDataVersion() >= 230) {
    const int32_t scale = std::max(1, g.ScreenScale);
    const int32_t m = std::min(g.GameSystem.choiceMargin, 4) / scale;
    const int32_t d = 3 / scale;
    const int32_t adjust = g.GameSystem.choiceYAdjust;
    x1 = windowX - m;
    x2 = windowX + m + windowWidth;
    y1 = windowY - d + top + adjust;
    y2 = windowY + top + height + d + adjust;
    return true;
  }
  const int32_t k = TileClass(g.TileSize);
  const int32_t t2 = 2 * g.TileSize / 10, t4 = 4 * g.TileSize / 10;
  static constexpr int32_t kRight[4] = {-9, 3, 13, 21};
  // Older data uses tile offsets. TileSize 32 (k 1) gives t2 = 6 and t4 = 12, so x1 = windowX - 9
  // + 6 + 12 + 0 + 1 = windowX + 10 and x2 = windowX + windowWidth - 12 + 3.
  x1 = windowX - 9 + t2 + t4 + (k == 0 ? 5 : 0) + (k < 3 ? 1 : -4);
  x2 = windowX + windowWidth - t4 + kRight[k];
  y1 = windowY + top + t4 + (k == 0 ? 1 : 0);
  y2 = windowY + top + height + t4 + 3;
  return true;
}

void Game_ChoiceWindow::Step(int32_t direction) {
  const int32_t count = G().GameScreen.choiceCount;
  if (count < 1) return;
  // The double modulo keeps negative steps in range: cursor 0, direction -1 and count 3 give ((-1
  // % 3) + 3) % 3 = 2.
  cursor = ((cursor + direction) % count + count) % count;
  // Skips hidden choices. At most count tries, so a set with every choice hidden still ends.
  for (int32_t tries = 0; tries < count && LineHeight(cursor) == 0; ++tries) {
    cursor = ((cursor + direction) % count + count) % count;
  }
}

void Game_ChoiceWindow::Update() {
  Game_Globals& g = G();
  Game_Screen& screen = g.GameScreen;
  const Game_Input& input = g.GameInput;
  // pulsePhase steps by 3 over 0..139, and pulse = |phase - 70| + 185 swings between 185 and 255.
  pulsePhase = (pulsePhase + 3) % 140;
  pulse = std::abs(pulsePhase - 70) + 185;
  // The cursor frame advances every 5 updates; Draw divides by 5.
  cursorAnim = (cursorAnim + 1) % (5 * std::max(1, cursorFrames));
  // Proceeds only while choicesWithMessage equals messageComplete, so choices attached to a
  // message wait until it is typed out.
  if (screen.choicesWithMessage != screen.messageComplete) {
    screen.choiceCursorShown = -1;
    return;
  }
  if (openDelay > 0) {
    --openDelay;
    return;
  }
  // Typing advances by the frame multiplier, at least 1 step.
  text.AdvanceTyping(std::max(1, g.FrameMultiplier));
  if (visible != 0 && fadeIn != 0) {
    // Fades in by 64 per update (64, 128, 192, 255) and out by 60, both clamped.
    alpha = std::min(alpha + 64, 255);
  } else {
    alpha = std::max(alpha - 60, 0);
  }
  if (open) {
    if (!text.FullyShown()) return;
    if (screen.closeChoicesRequest) {
      // Option bit 4 makes a requested close report 100 as the choice.
      if ((screen.choiceOptions & 4) != 0) cursor = 100;
      Close();
      return;
    }
    // Every step whose key came plays its sound, also after an earlier step closed the
    // window (confirm and cancel in one frame: both sounds).
    Game_SoundManager& sound = g.SoundManager;
    const Game_System& system = g.GameSystem;
    // A repeated vertical direction of 8 steps the cursor back, and 2 steps it forward.
    if (input.dirVerticalRepeat == 8) {
      Step(-1);
      sound.PlayDbSe(system.cursorSe);
    }
    if (input.dirVerticalRepeat == 2) {
      Step(1);
      sound.PlayDbSe(system.cursorSe);
    }
    if (input.confirmPressed) {
      Close();
      sound.PlayDbSe(system.decideSe);
    }
    if (screen.choiceCancelIndex != -1 && input.cancelPressed) {
      // The cancel index is reported only while an interpreter waits on an indent; otherwise the
      // cursor keeps its value.
      if (screen.choiceIndent != -1) cursor = screen.choiceCancelIndex;
      Close();
      sound.PlayDbSe(system.cancelSe);
    }
    // Option bits 1 and 2 let left and right close the window, reporting 98 and 99.
    if ((screen.choiceOptions & 1) != 0 && input.leftPressed) {
      if (screen.choiceIndent != -1) cursor = 98;
      Close();
      sound.PlayDbSe(system.cancelSe);
    }
    if ((screen.choiceOptions & 2) != 0 && input.rightPressed) {
      if (screen.choiceIndent != -1) cursor = 99;
      Close();
      sound.PlayDbSe(system.cancelSe);
    }
    if (g.GameSystem.mouseEnabled == 1) {
      const int32_t scale = std::max(1, g.ScreenScale);
      // The mouse is in screen pixels; dividing by the scale matches it to ChoiceRect's logical
      // rectangles. All four bounds are exclusive.
      const int32_t mx = input.mouseX / scale, my = input.mouseY / scale;
      for (int32_t i = 0; i < screen.choiceCount; ++i) {
        int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        if (LineHeight(i) == 0 || !ChoiceRect(i, x1, y1, x2, y2)) continue;
        if (mx > x1 && mx < x2 && my > y1 && my < y2) {
          // After an earlier close in this frame, hovering no longer moves the cursor.
          if (open) cursor = i;
          break;
        }
      }
      // A left click confirms the current cursor, even when the pointer is outside every choice.
      if (input.mouseLeftPressed) {
        Close();
        sound.PlayDbSe(system.decideSe);
      }
      if (input.mouseRightPressed && screen.choiceCancelIndex != -1) {
        if (screen.choiceIndent != -1) cursor = screen.choiceCancelIndex;
        Close();
        sound.PlayDbSe(system.cancelSe);
      }
    }
    // Publishes the cursor; after a close in this frame it holds the reported value.
    screen.choiceCursorShown = cursor;
    return;
  }
  if (!screen.pendingChoices.empty()) {
    // open is set before Open because Open may call Close, which clears it. The check below then
    // stops on a set that could not open.
    open = true;
    screen.messageShowing = true;
    visible = 1;
    // A 4-update delay before input, which Open replaces with the message's delay for attached
    // choices.
    openDelay = 4;
    Open();
    if (!open) return;
    // Setting 0 keeps alpha at 0, so the skin stays hidden while Draw's fadeIn check still lets
    // the cursor show. Values other than 0 and 1 keep the previous fadeIn.
    if (g.GameSystem.choiceWindowFade == 0) {
      fadeIn = 0;
      alpha = 0;
    } else if (g.GameSystem.choiceWindowFade == 1) {
      fadeIn = 1;
    }
    const int32_t scale = std::max(1, g.ScreenScale);
    // Centred on choiceX, or on 10 tiles when it is -1: TileSize 32 and width 200 give 320 - 100 =
    // 220.
    windowX =
        (g.GameSystem.choiceX == -1 ? 10 * g.TileSize : g.GameSystem.choiceX) - windowWidth / 2;
    // A given choiceY is used as the top edge; -1 centres the window on 170/scale.
    windowY = g.GameSystem.choiceY != -1 ? g.GameSystem.choiceY : 170 / scale - windowHeight / 2;
    if (g.BasicData.GameDataVersion() >= 230) {
      // The text origin is in screen pixels, so logical positions are multiplied by the scale.
      text.OriginX = static_cast<float>(windowX * scale);
      text.OriginY = static_cast<float>((g.GameSystem.choiceYAdjust + windowY) * scale);
    } else {
      const int32_t t4 = 4 * g.TileSize / 10;
      text.OriginX = static_cast<float>((t4 + 2 + windowX) * scale);
      text.OriginY = static_cast<float>((t4 + 2 + windowY) * scale);
    }
    return;
  }
  if (visible != 0) {
    // Hidden once the choices are closed and nothing is pending; this runs only on the first such
    // update.
    visible = 0;
    screen.messageShowing = false;
  }
  screen.choiceCursorShown = -1;
}

void Game_ChoiceWindow::DrawNine(const std::vector<int32_t>& cells, size_t first, int32_t cw,
                                 int32_t ch, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
  // Needs nine cells from `first`; a shorter list draws nothing.
  if (cells.size() < first + 9) return;
  const int32_t s = std::max(1, G().ScreenScale);
  auto put = [&](size_t cell, int32_t ax, int32_t ay, int32_t bx, int32_t by) {
    // Logical coordinates are scaled to screen pixels.
    Gfx_DrawStretched(ax * s, ay * s, bx * s, by * s, cells[first + cell], 1);
  };
  // Corners keep the cell size, edges stretch along one axis, and cell 4 fills the middle.
  put(0, x1, y1, x1 + cw, y1 + ch);
  put(1, x1 + cw, y1, x2 - cw, y1 + ch);
  put(2, x2 - cw, y1, x2, y1 + ch);
  put(3, x1, y1 + ch, x1 + cw, y2 - ch);
  put(4, x1 + cw, y1 + ch, x2 - cw, y2 - ch);
  put(5, x2 - cw, y1 + ch, x2, y2 - ch);
  put(6, x1, y2 - ch, x1 + cw, y2);
  put(7, x1 + cw, y2 - ch, x2 - cw, y2);
  put(8, x2 - cw, y2 - ch, x2, y2);
}

void Game_ChoiceWindow::Draw() {
  if (visible == 0) return;
  const Game_Globals& g = G();
  const int32_t version = g.BasicData.GameDataVersion();
  const int32_t k = TileClass(g.TileSize);
  if (alpha != 0 && skinLoaded) {
    // Full alpha uses blend mode 0; any lower alpha uses mode 1 at that alpha.
    if (alpha == 255) {
      Gfx_SetBlendMode(0, 255);
    } else {
      Gfx_SetBlendMode(1, alpha);
    }
    int32_t x1 = windowX, y1 = windowY, x2 = 0, y2 = 0;
    if (version >= 230) {
      x1 = windowX - g.GameSystem.choiceMargin;
      x2 = windowX + g.GameSystem.choiceMargin + windowWidth;
      y2 = windowY + 2 * g.GameSystem.choiceYAdjust + windowHeight;
    } else {
      static constexpr int32_t kB[4] = {-8, 3, 13, 16};
      static constexpr int32_t kCNew[4] = {-10, 2, 8, 12};
      static constexpr int32_t kCOld[4] = {-10, 2, 2, 12};
      x1 = k == 0 ? windowX - 1 : windowX;
      x2 = windowX + windowWidth + kB[k];
      // Right and bottom extras come from the tile-class tables, with a different bottom table
      // from version 228 on.
      y2 = windowY + windowHeight + (version >= 228 ? kCNew[k] : kCOld[k]);
    }
    DrawNine(skinHandles, 1, skinCellWidth, skinCellHeight, x1, y1, x2, y2);
  }
  // The cursor shows at once when fadeIn is 0; otherwise it waits for full alpha.
  if ((fadeIn == 0 || alpha == 255) && cursor >= 0 && cursorLoaded) {
    // The blend mode is the system setting + 1, and pulse (185 to 255) is its value.
    Gfx_SetBlendMode(g.GameSystem.choiceCursorBlend + 1, pulse);
    // The frame index is clamped to the last frame: with 3 frames, cursorAnim runs 0 to 14 and f
    // runs 0 to 2.
    const int32_t f = std::min(std::max(1, cursorFrames) - 1, cursorAnim / 5);
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (ChoiceRect(cursor, x1, y1, x2, y2)) {
      // Frame f's nine cells start at handle 1 + 9f, so frame 1 uses handles 10 to 18.
      DrawNine(cursorHandles, 1 + 9 * static_cast<size_t>(f), cursorCellWidth, cursorCellHeight, x1,
               y1, x2, y2);
    }
  }
  Gfx_SetBlendMode(0, 255);
  // The text is drawn only after the open delay has run out.
  if (openDelay <= 0) text.Render(true, 0.0, 1.0, 1.0);
}
