/*
 * Lays out and paints a message box into an ARGB pixel buffer. Text is split into lines that fit a
 * width limit, measured with the font layer. The box is sized from the widest line and the button
 * row, then the lines and a right-aligned row of one or two buttons are drawn. A font is made for
 * each drawing and deleted when it ends. The rectangles of the buttons and the top-left of each
 * line are kept in the view.
 */
#include "platform/msgbox_view.h"

#include <algorithm>
#include <string>

#include "platform/font.h"

namespace {

constexpr int kMargin = 16;
constexpr int kMaxTextWidth = 720;
constexpr int kMinTextWidth = 200;
constexpr int kMinWidth = 240;
constexpr int kButtonHeight = 28;
constexpr int kButtonMinWidth = 88;
constexpr int kButtonGap = 10;
constexpr uint32_t kButtonFace = 0xFFE1E1E1u;
constexpr uint32_t kButtonPressedFace = 0xFFCCE4F7u;
constexpr uint32_t kButtonBorder = 0xFFADADADu;
constexpr uint32_t kFocusBorder = 0xFF0078D7u;

// The font for one drawing, deleted with it.
class BoxFont {
 public:
  BoxFont() : handle_(Font_Create(kMsgBoxFace, kMsgBoxFontSize, 5, 2, -1, 0)) {}
  ~BoxFont() {
    if (handle_ > 0) Font_Delete(handle_);
  }
  BoxFont(const BoxFont&) = delete;
  BoxFont& operator=(const BoxFont&) = delete;
  int32_t handle() const { return handle_; }

 private:
  int32_t handle_;
};

// Steps past the current byte and any UTF-8 continuation bytes (10xxxxxx), so a break never splits
// a character; at the end it gives text.size().
size_t NextCharacter(std::string_view text, size_t at) {
  ++at;
  while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  return at;
}

// The text's lines, each broken where it would grow wider than `limit`: after the last
// blank that keeps it within (when that keeps most of the line), else after the last
// character that does.
std::vector<std::string_view> LayOutLines(std::string_view text, int32_t font, int limit) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  // Running while start <= size lets a text that ends in a line break still give a last, empty
  // line; the loop ends once a line reaches the text's end.
  while (start <= text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    while (Font_GetTextWidthWith(line, -1, font) > limit) {
      size_t fits = 0, blank = 0;
      for (size_t at = NextCharacter(line, 0); at <= line.size(); at = NextCharacter(line, at)) {
        if (Font_GetTextWidthWith(line, static_cast<int>(at), font) > limit) break;
        fits = at;
        if (line[at - 1] == ' ') blank = at;
        if (at == line.size()) break;
      }
      if (fits == 0) fits = NextCharacter(line, 0);  // one character wider than the box
      // A blank far back (a Latin word inside Japanese text) would leave a short line.
      const size_t cut = blank > 0 && blank >= fits * 2 / 3 ? blank : fits;
      lines.push_back(line.substr(0, cut));
      line.remove_prefix(cut);
    }
    lines.push_back(line);
    if (end == text.size()) break;
    // A CR LF pair is skipped as one break; a lone CR or LF is skipped as one byte.
    start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return lines;
}

// Rows and columns are clipped to the view, so only the part of a rectangle inside it is painted.
void Fill(MsgBox_View& v, const MsgBox_Rect& r, uint32_t colour) {
  for (int y = std::max(r.top, 0); y < std::min(r.bottom, v.height); ++y) {
    std::fill(v.argb.begin() + static_cast<ptrdiff_t>(y) * v.width + std::max(r.left, 0),
              v.argb.begin() + static_cast<ptrdiff_t>(y) * v.width + std::min(r.right, v.width),
              colour);
  }
}

// Four strips of `thickness` pixels along the inside of the rectangle's edges.
void Frame(MsgBox_View& v, const MsgBox_Rect& r, uint32_t colour, int thickness) {
  Fill(v, {r.left, r.top, r.right, r.top + thickness}, colour);
  Fill(v, {r.left, r.bottom - thickness, r.right, r.bottom}, colour);
  Fill(v, {r.left, r.top, r.left + thickness, r.bottom}, colour);
  Fill(v, {r.right - thickness, r.top, r.right, r.bottom}, colour);
}

}  // namespace

int MsgBox_TextWidthLimit(int displayWidth) {
  // Five eighths of the display, as system boxes keep to.
  return std::clamp(displayWidth * 5 / 8 - 2 * kMargin, kMinTextWidth, kMaxTextWidth);
}

bool MsgBox_Draw(std::string_view text, int buttons, const MsgBox_Labels& labels, int focused,
                 int pressed, int textWidthLimit, MsgBox_View& view) {
  const std::string_view words[2] = {labels.ok, labels.cancel};
  const BoxFont font;
  // Without a font nothing is measured or drawn, and the view is left as it was.
  if (font.handle() <= 0) return false;
  const int32_t h = font.handle();
  const int lineHeight = Font_GetLineHeight(h) + 2;

  // Any value of `buttons` other than 1 gives the single OK button.
  view.buttonCount = buttons == 1 ? 2 : 1;
  view.lines = LayOutLines(text, h, std::max(textWidthLimit, kMinTextWidth));
  int textWidth = 0;
  for (std::string_view line : view.lines) {
    textWidth = std::max(textWidth, Font_GetTextWidthWith(line, -1, h));
  }
  int buttonWidth = kButtonMinWidth;
  for (int i = 0; i < view.buttonCount; ++i) {
    // Twelve pixels of padding on each side of the word; e.g. a 100-pixel word makes every button
    // 124 wide.
    buttonWidth = std::max(buttonWidth, Font_GetTextWidthWith(words[i], -1, h) + 24);
  }
  const int buttonsWidth = view.buttonCount * buttonWidth + (view.buttonCount - 1) * kButtonGap;
  // The box is as wide as the largest of its minimum, the text and the button row, each with
  // margins.
  view.width = std::max({kMinWidth, textWidth + 2 * kMargin, buttonsWidth + 2 * kMargin});
  const int textHeight = static_cast<int>(view.lines.size()) * lineHeight;
  const int buttonTop = kMargin + textHeight + kMargin;
  view.height = buttonTop + kButtonHeight + kMargin;

  // The whole buffer is refilled with the ground colour on each drawing, so a redraw with another
  // button pressed or focused starts from a blank box.
  view.argb.assign(static_cast<size_t>(view.width) * view.height, kMsgBoxGround);
  view.lineAt.clear();
  for (size_t i = 0; i < view.lines.size(); ++i) {
    const int y = kMargin + static_cast<int>(i) * lineHeight;
    view.lineAt.push_back({kMargin, y});
    Font_DrawTextInto(view.argb, view.width, view.height, kMargin, y, view.lines[i], kMsgBoxInk, h);
  }
  // The buttons in a row at the right, as a system box sets them.
  int left = view.width - kMargin - buttonsWidth;
  for (int i = 0; i < view.buttonCount; ++i) {
    const MsgBox_Rect r{left, buttonTop, left + buttonWidth, buttonTop + kButtonHeight};
    view.buttons[static_cast<size_t>(i)] = r;
    Fill(view, r, i == pressed ? kButtonPressedFace : kButtonFace);
    Frame(view, r, i == focused ? kFocusBorder : kButtonBorder, i == focused ? 2 : 1);
    const int labelWidth = Font_GetTextWidthWith(words[i], -1, h);
    Font_DrawTextInto(view.argb, view.width, view.height, r.left + (buttonWidth - labelWidth) / 2,
                      r.top + (kButtonHeight - Font_GetLineHeight(h)) / 2, words[i], kMsgBoxInk, h);
    left += buttonWidth + kButtonGap;
  }
  return true;
}
