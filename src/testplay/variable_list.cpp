/*
 * Draws the test-play variable list over the dimmed game screen and pages through it. Run adds up
 * the system database's row counts into total_, prints where the main interpreter stands, then
 * writes four sections, each a Heading followed by one Entry per named row. Heading and Entry
 * share the cursor x_, y_: a full column moves it 320 pixels right. When Entry finds x_ at width_,
 * it draws the progress bar, waits for the author, redraws the backdrop and starts again at the
 * left. A false from the wait means the window closed, and Run ends at once.
 */
#include "testplay/variable_list.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "game_globals.h"
#include "interpreter/message_format.h"
#include "platform/gfx.h"
#include "platform/gfx_shapes.h"
#include "platform/gfx_surface.h"
#include "testplay/list_page.h"

namespace {

constexpr int kColumnWidth = 320;
constexpr int kListLineHeight = 10;
constexpr int kConfirmHoldPolls = 30;  // a held confirm goes on after this many polls
constexpr int kStringCut = 32;         // bytes of a string value shown

enum class Section { Numbers, Strings, SystemNumbers, SystemStrings };

class VariableList {
 public:
  // width_ counts whole columns with 20 pixels of grace: a 620- or 640-wide screen gives (640 or
  // 660)/320*320 = 640, two columns, and any screen under 300 still gets one column of 320.
  explicit VariableList(const Game_Globals& g)
      : offset_(g.VariableListOffset),
        screenWidth_(g.ScreenWidth),
        screenHeight_(g.ScreenHeight),
        width_(std::max(kColumnWidth, (g.ScreenWidth + 20) / kColumnWidth * kColumnWidth)) {}

  // False when the window closed while the list waited.
  bool Run();

 private:
  void Heading(const char* key);
  // False when the window closed at the page break the entry brought.
  bool Entry(Section section, const std::string& text);
  void ProgressBar();
  bool WaitForAuthor();

  Game_ListBackdrop backdrop_;
  const int offset_, screenWidth_, screenHeight_, width_;
  int x_ = 0, y_ = kListLineHeight;
  // done_ counts entries drawn and shown_ the count already on the bar, so each ProgressBar fills
  // only the stretch drawn since the last one.
  int total_ = 0, done_ = 0, shown_ = 0;
  int held_ = 0;  // carries over from one wait to the next
};

void VariableList::Heading(const char* key) {
  // Headings break the column 8 pixels above the bottom and entries 28 above, keeping entries
  // clear of the bar that covers the bottom 10 pixels.
  if (y_ >= screenHeight_ - 8) {
    x_ += kColumnWidth;
    y_ = 0;
  }
  DrawListText(x_ - offset_, y_, LookupMessageUtf8(key), Gfx_MakeColor(255, 255, 111));
  y_ += kListLineHeight;
}

bool VariableList::Entry(Section section, const std::string& text) {
  if (y_ >= screenHeight_ - 28) {
    x_ += kColumnWidth;
    y_ = 0;
  }
  // x_ only grows at a column break, so y_ is already 0 here. With width_ 640 the columns at x 0
  // and 320 fill, and the break to 640 turns the page.
  if (x_ >= width_) {
    ProgressBar();
    if (!WaitForAuthor()) return false;
    // The normal variables' pages dim the page before; the others start from the game.
    backdrop_.DrawDimmed(section != Section::Numbers);
    x_ = 0;
  }
  DrawListText(x_ - offset_, y_, text, Gfx_MakeColor(255, 255, 255));
  ++done_;
  y_ += kListLineHeight;
  return true;
}

void VariableList::ProgressBar() {
  // A system database without name rows gives no total: the bar then stays empty rather
  // than dividing by it.
  const int64_t total = std::max(1, total_);
  // at maps a count onto 5 to screenWidth-5 in 64 bits: on a 640-wide screen with 200 rows, 100
  // done lands at 630*100/200+5 = 320.
  const int64_t span = screenWidth_ - 10;
  const auto at = [&](int count) {
    return static_cast<int>(std::clamp<int64_t>(span * count / total, 0, span)) + 5;
  };
  Gfx_SetBlendMode(1, 190);
  Gfx_DrawBox(5, screenHeight_ - 10, screenWidth_ - 5, screenHeight_, Gfx_MakeColor(225, 225, 255),
              0);
  Gfx_DrawBox(at(shown_), screenHeight_ - 10, at(done_), screenHeight_,
              Gfx_MakeColor(125, 125, 255), 1);
  Gfx_SetBlendMode(1, 255);
  shown_ = done_;
  Gfx_Flip();
}

bool VariableList::WaitForAuthor() {
  const Game_Input& input = G().GameInput;
  for (;;) {
    if (!PollListInput()) return false;
    if (input.confirmPressed || input.mouseLeftPressed) return true;
    if (input.confirmHeld || input.mouseLeftHeld) {
      // held_ is not cleared on return, so after 31 held polls every later wait returns on its
      // first poll while the button stays down, running through pages until it is let go.
      if (++held_ > kConfirmHoldPolls) return true;
    } else {
      held_ = 0;
    }
    WaitForNextListPoll();
  }
}

bool VariableList::Run() {
  Game_Globals& g = G();
  Game_Database& names = g.SystemDatabase;
  Game_Variables& variables = g.GameVariables;
  const int32_t sets = static_cast<int32_t>(variables.variableSets.size());
  constexpr int32_t kStringType = 4, kSystemNumberType = 6, kSystemStringType = 5;
  // The total counts the name rows of each variable set (types 14 up) and of the three other
  // sections, the same rows Run draws, so the last bar reaches the right end.
  for (int32_t n = 0; n < sets; ++n) total_ += names.GetDataCount(14 + n);
  for (int32_t type : {kStringType, kSystemNumberType, kSystemStringType}) {
    total_ += names.GetDataCount(type);
  }

  backdrop_.DrawDimmed(false);
  const Game_Interpreter& main = g.GameSystem.MainInterpreter;
  DrawListText(-offset_, 0,
               FormatMessage("Ev%d CommonEv%d %d行", main.eventId, main.commonEventId, main.pc),
               Gfx_MakeColor(255, 255, 255));
  // Cuts by bytes, keeping the first 32.
  const auto cut = [](std::string value) {
    if (value.size() > kStringCut) value.resize(kStringCut);
    return value;
  };

  Heading("■通常変数-----");
  for (int32_t n = 0; n < sets; ++n) {
    for (int32_t i = 0, rows = names.GetDataCount(14 + n); i < rows; ++i) {
      // Normal variables are addressed 2000000 plus 100000 per set plus the row: set 1, row 5
      // reads 2100005.
      const int32_t value = variables.GetNumber(2000000 + 100000 * n + i);
      const std::string text =
          FormatMessage("■V%d-%.2i:%5d(%s)", n, i, value, names.GetDataName(14 + n, i).c_str());
      if (!Entry(Section::Numbers, text)) return false;
    }
  }
  Heading("■文字列変数---");
  for (int32_t i = 0, rows = names.GetDataCount(kStringType); i < rows; ++i) {
    const std::string text =
        FormatMessage("●S%.2i:%s(%s)", i, cut(variables.GetString(3000000 + i)).c_str(),
                      names.GetDataName(kStringType, i).c_str());
    if (!Entry(Section::Strings, text)) return false;
  }
  Heading("■ｼｽﾃﾑ変数-----");
  for (int32_t i = 0, rows = names.GetDataCount(kSystemNumberType); i < rows; ++i) {
    const std::string text = FormatMessage("★Sys%.2i:%5d(%s)", i, variables.GetNumber(9000000 + i),
                                           names.GetDataName(kSystemNumberType, i).c_str());
    if (!Entry(Section::SystemNumbers, text)) return false;
  }
  Heading("■ｼｽﾃﾑ文字列(読み取り専用)---");
  for (int32_t i = 0, rows = names.GetDataCount(kSystemStringType); i < rows; ++i) {
    const std::string text =
        FormatMessage("※SysS%.2i:%s(%s)", i, cut(variables.GetString(9900000 + i)).c_str(),
                      names.GetDataName(kSystemStringType, i).c_str());
    if (!Entry(Section::SystemStrings, text)) return false;
  }
  // After the last entry the bar is drawn once more, and one more confirm ends the list.
  ProgressBar();
  return WaitForAuthor();
}

}  // namespace

void ShowVariableList(bool fromStart) {
  Game_Globals& g = G();
  if (!g.TestPlayMode) return;
  if (fromStart) g.VariableListOffset = 0;
  const Game_ModalInputWait wait(g.GameInput);
  VariableList list(g);
  list.Run();
}
