#include "testplay/debug_window.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "catalogue/catalogue.h"
#include "data/text_convert.h"
#include "game_globals.h"
#include "platform/font.h"
#include "platform/gfx.h"
#include "platform/gfx_draw.h"
#include "platform/gfx_shapes.h"
#include "platform/gfx_surface.h"
#include "platform/sys.h"
#include "platform/win_debug.h"
#include "testplay/debug_log.h"
#include "testplay/debug_scroll_bar.h"

namespace {

constexpr int kLineHeight = 12;
constexpr int kFontSize = 12;
constexpr int kMinLabelFontSize = 8;
constexpr int kWheelLines = 3;  // lines scrolled back per wheel step
constexpr int kTextLeft = 3;    // the text's margin inside the field
// The view moves sideways in steps of an average character's width: an arrow click is one
// step, a tilt of the wheel three.
constexpr int kSideStep = 6;
constexpr int kSideWheelSteps = 3;

constexpr Win_Rect kTextArea = kDebugTextArea;
constexpr Win_Rect kVerticalBar = kDebugVerticalBar;
constexpr Win_Rect kHorizontalBar = kDebugHorizontalBar;
constexpr int kLogAreaHeight = kDebugLogFieldHeight;
constexpr int kRows = (kTextArea.bottom - kTextArea.top - 2) / kLineHeight;

// The footer: the label's sunken box runs from the left edge to the button, the button stands
// at the right edge, at least as wide as the Japanese one; texts keep a margin inside them.
constexpr int kLabelTop = 444, kLabelBottom = 472, kLabelMargin = 2;
constexpr int kButtonTop = 445, kButtonBottom = 474, kButtonRight = kDebugWindowWidth - 1;
constexpr int kMinButtonWidth = 56, kButtonMargin = 5;

enum class Grab { None, Vertical, Horizontal };

struct DebugWindowState {
  bool shown = false;    // the platform shows it (a window or the panel)
  int scrolledBack = 0;  // lines the author went back from the end; the log's refresh ends it
  // Pixels the author moved the view right. Kept as put while the log changes: only the
  // drawing clamps it to the shown text (ShownRight).
  int scrolledRight = 0;
  std::string face;  // the font's face, in the interface language of the opening
  std::array<int32_t, kFontSize + 1> fonts{};  // by size; 0 until made
  Game_DebugWindowFooter footer;
  // What the last drawing showed, for the scroll bars' answers to the pointer.
  int lineCount = 0;
  int contentWidth = 0;  // the widest line of the whole shown tail, with its margins
  Grab grab = Grab::None;
  int grabAt = 0;  // where along the thumb the pointer took it
};

DebugWindowState& State() {
  static DebugWindowState state;
  return state;
}

Game_ScrollBar VerticalBar() {
  return {kVerticalBar, true};
}
Game_ScrollBar HorizontalBar() {
  return {kHorizontalBar, false};
}
int ViewWidth() {
  return kTextArea.right - kTextArea.left;
}
// The first line in view, counted from the top of the shown tail.
int FirstLine(const DebugWindowState& s) {
  return std::max(0, s.lineCount - kRows - s.scrolledBack);
}
int MaxRight(const DebugWindowState& s) {
  return std::max(0, s.contentWidth - ViewWidth());
}
// How far right the view shows: the author's place, as far as the shown text reaches.
int ShownRight(const DebugWindowState& s) {
  return std::clamp(s.scrolledRight, 0, MaxRight(s));
}

int32_t FontOfSize(int size) {
  DebugWindowState& s = State();
  int32_t& font = s.fonts[static_cast<size_t>(size)];
  // The game's font cache deletes every font when it clears: make it again then.
  if (font <= 0 || Font_IsValid(font) == 0) font = Font_Create(s.face, size, 1, 2, -1, 0);
  return font;
}
int32_t WindowFont() {
  return FontOfSize(kFontSize);
}
int TextWidth(std::string_view text, int32_t font) {
  return font > 0 ? std::max(0, Font_GetTextWidthWith(text, -1, font)) : 0;
}

// Cuts whole characters off the end of `text` until it is at most `room` pixels wide;
// its width.
int CutToFit(std::string& text, int room, int32_t font) {
  int width = TextWidth(text, font);
  while (width > room && !text.empty()) {
    while (text.size() > 1 && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) {
      text.pop_back();
    }
    text.pop_back();
    width = TextWidth(text, font);
  }
  return width;
}

// Lays the footer out for the texts of the interface language, measured with the window's
// font: the button first, as wide as its text needs, then the label in the room left.
Game_DebugWindowFooter LayOutFooter() {
  Game_DebugWindowFooter f;
  f.label = LookupMessageUtf8(" F3:デバッグウィンドウ切換");
  f.button = LookupMessageUtf8("ログ保存");
  const int32_t font = WindowFont();
  const int buttonWidth = std::clamp(TextWidth(f.button, font) + 2 * kButtonMargin, kMinButtonWidth,
                                     kDebugWindowWidth / 2);
  f.saveButton = {kButtonRight - buttonWidth, kButtonTop, kButtonRight, kButtonBottom};
  const int buttonTextWidth = CutToFit(f.button, buttonWidth - 2 * kButtonMargin, font);
  const int bx = f.saveButton.left + (buttonWidth - buttonTextWidth) / 2;
  const int by = kButtonTop + (kButtonBottom - kButtonTop - kFontSize) / 2;
  f.buttonText = {bx, by, bx + buttonTextWidth, by + kFontSize};

  f.labelBox = {0, kLabelTop, f.saveButton.left, kLabelBottom};
  const int room = f.labelBox.right - 1 - kLabelMargin;  // inside the box's frame
  int size = kFontSize;
  while (size > kMinLabelFontSize && TextWidth(f.label, FontOfSize(size)) > room) --size;
  const int labelWidth = CutToFit(f.label, room, FontOfSize(size));
  f.labelFontSize = size;
  const int ly = kLabelTop + (kLabelBottom - kLabelTop - size) / 2;
  f.labelText = {kLabelMargin, ly, kLabelMargin + labelWidth, ly + size};
  return f;
}

// The log's shown tail as lines of UTF-8. A tail that begins inside a double-byte character
// converts that byte to one replacement character; the rest of the line stays.
std::vector<std::string> ShownLines(std::string_view utf8) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= utf8.size()) {
    size_t end = utf8.find('\n', start);
    if (end == std::string_view::npos) end = utf8.size();
    std::string_view line = utf8.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    start = end + 1;
  }
  if (lines.size() > 1 && lines.back().empty()) lines.pop_back();  // the last CR LF
  return lines;
}

void DrawContent(const std::vector<std::string>& lines) {
  DebugWindowState& s = State();
  const uint32_t face = Gfx_MakeColor(240, 240, 240);
  const uint32_t white = Gfx_MakeColor(255, 255, 255);
  const uint32_t black = Gfx_MakeColor(0, 0, 0);
  const uint32_t shade = Gfx_MakeColor(160, 160, 160);
  Gfx_SetBlendMode(0, 255);
  Gfx_SetBright(255, 255, 255);
  Gfx_DrawBox(0, 0, kDebugWindowWidth, kDebugWindowHeight, face, 1);
  Gfx_DrawBox(0, 0, kDebugWindowWidth, kLogAreaHeight, white, 1);
  const int32_t font = WindowFont();
  s.lineCount = static_cast<int>(lines.size());
  s.scrolledBack = std::clamp(s.scrolledBack, 0, std::max(0, s.lineCount - kRows));
  const int first = FirstLine(s);
  const int last = std::min(s.lineCount, first + kRows);
  // Lines do not wrap: the widest of the shown tail, in view or not, sets how far the view
  // can move right, so that the range stays while lines scroll through the view.
  s.contentWidth = 0;
  for (const std::string& line : lines) {
    s.contentWidth = std::max(s.contentWidth, TextWidth(line, font) + 2 * kTextLeft);
  }
  const int right = ShownRight(s);
  if (font > 0) {
    for (int i = first; i < last; ++i) {
      Font_DrawTextWith(kTextArea.left + kTextLeft - 1 - right,
                        kTextArea.top + 1 + (i - first) * kLineHeight,
                        lines[static_cast<size_t>(i)], black, font);
    }
  }
  // Drawn over the text's ends: the scroll bars, the corner between them and the frame.
  VerticalBar().Draw(s.lineCount, kRows, first);
  HorizontalBar().Draw(s.contentWidth, ViewWidth(), right);
  Gfx_DrawBox(kTextArea.right, kTextArea.bottom, kVerticalBar.right, kHorizontalBar.bottom, face,
              1);
  Gfx_DrawBox(0, 0, kDebugWindowWidth, kLogAreaHeight, shade, 0);
  // The status line (sunken) and the save button.
  Gfx_DrawBox(0, kLogAreaHeight, kDebugWindowWidth, kDebugWindowHeight, face, 1);
  const Game_DebugWindowFooter& f = s.footer;
  Gfx_DrawBox(f.labelBox.left, f.labelBox.top, f.labelBox.right, f.labelBox.bottom, shade, 0);
  const Win_Rect& b = f.saveButton;
  Gfx_DrawBox(b.left, b.top, b.right, b.bottom, Gfx_MakeColor(225, 225, 225), 1);
  Gfx_DrawBox(b.left, b.top, b.right, b.bottom, shade, 0);
  if (font > 0) {
    Font_DrawTextWith(f.labelText.left, f.labelText.top, f.label, black,
                      FontOfSize(f.labelFontSize));
    Font_DrawTextWith(f.buttonText.left, f.buttonText.top, f.button, black, font);
  }
}

// The author's pointer on the scroll bars; true when the view moved.
bool ServeScrollBars(const Win_DebugWindowEvents& events) {
  DebugWindowState& s = State();
  const int backBefore = s.scrolledBack, rightBefore = ShownRight(s);
  s.scrolledBack = std::max(0, s.scrolledBack + events.wheelSteps * kWheelLines);
  // The author moves the view sideways from where it shows; only then does the kept place
  // change.
  int right = rightBefore + events.sideSteps * kSideWheelSteps * kSideStep;
  bool sideways = events.sideSteps != 0;
  const Game_ScrollBar vertical = VerticalBar(), horizontal = HorizontalBar();
  using Part = Game_ScrollBar::Part;
  for (const Win_Point& p : events.presses) {
    const int first = FirstLine(s);
    switch (vertical.Hit(p.x, p.y, s.lineCount, kRows, first)) {
      case Part::Back:
        ++s.scrolledBack;
        break;
      case Part::Forward:
        s.scrolledBack = std::max(0, s.scrolledBack - 1);
        break;
      case Part::PageBack:
        s.scrolledBack += kRows;
        break;
      case Part::PageForward:
        s.scrolledBack = std::max(0, s.scrolledBack - kRows);
        break;
      case Part::Thumb:
        s.grab = Grab::Vertical;
        s.grabAt = p.y - vertical.Thumb(s.lineCount, kRows, first).top;
        break;
      case Part::None:
        break;
    }
    const int shown = std::clamp(right, 0, MaxRight(s));
    const Part part = horizontal.Hit(p.x, p.y, s.contentWidth, ViewWidth(), shown);
    sideways = sideways || part != Part::None;
    switch (part) {
      case Part::Back:
        right = shown - kSideStep;
        break;
      case Part::Forward:
        right = shown + kSideStep;
        break;
      case Part::PageBack:
        right = shown - ViewWidth();
        break;
      case Part::PageForward:
        right = shown + ViewWidth();
        break;
      case Part::Thumb:
        s.grab = Grab::Horizontal;
        s.grabAt = p.x - horizontal.Thumb(s.contentWidth, ViewWidth(), shown).left;
        break;
      case Part::None:
        break;
    }
  }
  if (!events.held) {
    s.grab = Grab::None;
  } else if (s.grab == Grab::Vertical) {
    const int first = vertical.OffsetForThumbAt(events.pointer.y - s.grabAt, s.lineCount, kRows);
    s.scrolledBack = std::max(0, s.lineCount - kRows - first);
  } else if (s.grab == Grab::Horizontal) {
    right = horizontal.OffsetForThumbAt(events.pointer.x - s.grabAt, s.contentWidth, ViewWidth());
    sideways = true;
  }
  if (sideways) s.scrolledRight = std::clamp(right, 0, MaxRight(s));
  return s.scrolledBack != backBefore || ShownRight(s) != rightBefore;
}

// The display that holds the game window: the one recorded at start-up when it does, else
// the nearest one.
Win_Rect DisplayOfGameWindow(const Win_Rect& game) {
  const auto& m = G().MonitorRect;
  const int cx = game.left + (game.right - game.left) / 2;
  const int cy = game.top + (game.bottom - game.top) / 2;
  if (m[2] > m[0] && m[3] > m[1] && cx >= m[0] && cx < m[2] && cy >= m[1] && cy < m[3]) {
    return {m[0], m[1], m[2], m[3]};
  }
  Win_Rect display;
  if (!Win_GetDisplayRect(Win_GetNearestDisplay(cx, cy), display)) display = game;
  return display;
}

}  // namespace

Win_Rect DebugWindowPlace(const Win_Rect& game, const Win_Rect& display) {
  const int left = std::min(game.right + 2, display.right - 200);
  return {left, game.top, left + kDebugWindowWidth, game.top + kDebugWindowHeight};
}

void OpenDebugWindow() {
  Game_Globals& g = G();
  DebugWindowState& s = State();
  if (s.shown) Win_DebugWindowClose();
  // The window speaks the interface language of its opening, in its font.
  const std::string face = LookupMessageUtf8("Meiryo");
  if (face != s.face) {
    for (int32_t& font : s.fonts) {
      if (font > 0) Font_Delete(font);
      font = 0;
    }
    s.face = face;
  }
  s.footer = LayOutFooter();
  Win_Rect game;
  const Win_Rect bars[] = {kVerticalBar, kHorizontalBar};
  s.shown = Win_GetWindowRect(game) &&
            Win_DebugWindowOpen(DebugWindowPlace(game, DisplayOfGameWindow(game)),
                                s.footer.saveButton, LookupMessageUtf8("デバッグウィンドウ"), bars);
  s.scrolledBack = 0;
  s.scrolledRight = 0;
  s.grab = Grab::None;
  g.DebugLogText.clear();
  g.DebugLogChanged = 1;
  g.DebugWindowOpen = 1;
}

void CloseDebugWindow() {
  G().DebugWindowOpen = 0;
  DebugWindowState& s = State();
  if (s.shown) Win_DebugWindowClose();
  s.shown = false;
}

const Game_DebugWindowFooter& DebugWindowFooter() {
  return State().footer;
}

std::string DebugWindowShownText() {
  return CodePageToUtf8(DebugLogShownText(G().DebugLogText), GameCodePageName());
}

namespace {

// Draws the window's picture anew and hands it to the platform.
void Redraw() {
  const std::string text = DebugWindowShownText();
  const int32_t screen = Gfx_MakeScreen(kDebugWindowWidth, kDebugWindowHeight, 0);
  if (screen <= 0) return;
  const int32_t drawScreen = Gfx_GetDrawScreen();
  Gfx_SetDrawScreen(screen);
  DrawContent(ShownLines(text));
  Gfx_SetDrawScreen(drawScreen);
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
  if (Gfx_ReadPixels(screen, pixels, &width, &height)) {
    Win_DebugWindowPresent(pixels, width, height, text);
  }
  Sys_DeleteHandle(screen);
}

}  // namespace

void RefreshDebugWindow() {
  Game_Globals& g = G();
  g.DebugLogChanged = 0;
  DebugWindowState& s = State();
  if (!g.DebugWindowOpen || !s.shown) return;
  // The new text shows its end: the last line comes into view, and the view keeps its
  // sideways place in whole steps.
  s.scrolledBack = 0;
  s.scrolledRight -= s.scrolledRight % kSideStep;
  Redraw();
}

void ServeDebugWindow() {
  Game_Globals& g = G();
  DebugWindowState& s = State();
  if (g.DebugWindowOpen && s.shown) {
    const Win_DebugWindowEvents events = Win_DebugWindowTakeEvents();
    if (events.closeClicked) {
      CloseDebugWindow();
    } else {
      if (ServeScrollBars(events)) Redraw();
      if (events.saveClicked && SaveDebugLogFile()) {
        // The desktop opens the file beside the game; the notice waits for the frame loop.
        Sys_OpenWithDesktop(g.ProgramFolder + "DebugLog.txt");
        g.TestPlayNotices.push_back(
            LookupMessageUtf8("デバッグウィンドウの内容をDebugLog.txtにセーブしました"));
      }
    }
  }
}
