/*
 * Shows the test-play picture list, a modal and paged overview of the game's pictures. Each entry
 * is four lines with a small map of where the picture lies. ShowPictureList chooses the pictures
 * once, only those whose property 8 is 1 when Shift or the middle button is held. It then builds a
 * PictureListView, which owns the backdrop for the whole list, and alternates between drawing a
 * page and polling until a key turns the page or leaves. The page is kept in PictureListPage for
 * the next opening.
 */
#include "testplay/picture_list.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "data/text_utils.h"
#include "game_globals.h"
#include "interpreter/message_format.h"
#include "interpreter/text_escapes.h"
#include "platform/gfx.h"
#include "platform/gfx_shapes.h"
#include "platform/gfx_surface.h"
#include "presentation/game_picture_list.h"
#include "testplay/list_page.h"

namespace {

constexpr int kHoldPolls = 12;      // a held key turns a page on the poll after this many
constexpr size_t kSourceCut = 150;  // bytes of a string picture's text shown

const char* const kAnchorNames[] = {"左上", "中心", "左下", "右上", "右下", "中央上", "中央下"};

std::string AnchorName(int32_t anchor) {
  // Seven names cover anchors 0 to 6; any other value shows as an empty name.
  if (anchor < 0 || anchor > 6) return "";
  return LookupMessageUtf8(kAnchorNames[anchor]);
}

// Where an event stands: " Map1 Ev3", " コモン40" and " / 12行 ", each part only when known.
std::string EventLocation(int32_t map, int32_t event, int32_t common, int32_t line,
                          const char* eventLabel) {
  std::string text;
  // -1 marks an unknown part; the map number is shown only together with the event.
  if (event != -1) {
    text += " Map" + std::to_string(map) + eventLabel + std::to_string(event);
  }
  if (common != -1) text += LookupMessageUtf8(" コモン") + std::to_string(common);
  if (line != -1) text += " / " + std::to_string(line) + LookupMessageUtf8("行 ");
  return text;
}

// A string picture's text on one line: codes removed, escapes back, the first 150 bytes,
// each line feed written as backslash and "n".
std::string StringSource(const std::string& source) {
  std::string text = RestoreTextEscapes(StripTextCodes(source));
  // The cut counts bytes, not characters, and comes before the line feeds are widened, so the
  // result can exceed 150 bytes.
  if (text.size() > kSourceCut) text.resize(kSourceCut);
  int32_t at = 0;
  while ((at = FindInCodedText(text, "\n", at)) >= 0) {
    text.replace(static_cast<size_t>(at), 1, "\\n");
    // The search resumes after the two inserted bytes, so the new pair is never searched again.
    at += 2;
  }
  return text;
}

int32_t Trunc(double v) {
  // The value is truncated toward zero and clamped to the int32 range before the cast. Example:
  // -3.7 gives -3, and 1e12 gives 2147483647.
  return static_cast<int32_t>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
}

class PictureListView {
 public:
  // backdrop_ is built with the view, so the screen is copied before the first page is drawn over
  // it.
  PictureListView(std::vector<Game_Picture*> pictures, const Game_PictureListLayout& layout)
      : pictures_(std::move(pictures)), h_(layout.lineHeight), perPage_(layout.perPage) {}

  int count() const { return static_cast<int>(pictures_.size()); }
  // Pages count from 0, and an empty list still has page 0. Example: 7 pictures at 3 per page give
  // last page 2.
  int lastPage() const { return count() > 0 ? (count() - 1) / perPage_ : 0; }
  // Example: on page 1, 7 pictures at 3 per page exceed 6, so page 2 follows.
  bool HasPageAfter(int page) const { return count() > (page + 1) * perPage_; }
  void DrawPage(int page);

 private:
  void DrawEntry(Game_Picture& p, int y);
  void DrawScreenMap(const Game_Picture& p, int y) const;
  void DrawCornerMap(const std::array<int32_t, 8>& corners, int y) const;
  void DrawScrollBar(int drawn, int end) const;

  std::vector<Game_Picture*> pictures_;
  Game_ListBackdrop backdrop_;
  const int h_, perPage_;
};

void PictureListView::DrawPage(int page) {
  backdrop_.DrawDimmed(true);
  const uint32_t yellow = Gfx_MakeColor(255, 255, 111);
  DrawListText(
      0, 0,
      LookupMessageUtf8(
          "■ピクチャ詳細一覧 (上下キー・ホイールでページ切り替え / キャンセル･Ctrlで抜ける）"),
      yellow);
  // Entries start two lines below the title and take four lines each.
  int y = 2 * h_;
  int drawn = 0, end = page * perPage_;
  for (int i = page * perPage_; i < count() && drawn < perPage_; ++i) {
    DrawEntry(*pictures_[static_cast<size_t>(i)], y);
    y += 4 * h_;
    ++drawn;
    end = i + 1;
  }
  // The counter shows the last entry this page reaches. Example: page 1 at 3 per page of 7 shows 6
  // / 7.
  DrawListText(
      0, y, FormatMessage("■■■■  %d / %d ■■■■", std::min((page + 1) * perPage_, count()), count()),
      yellow);
  DrawScrollBar(drawn, end);
  Gfx_SetBlendMode(0, 255);
  Gfx_Flip();
}

void PictureListView::DrawScrollBar(int drawn, int end) const {
  const Game_Globals& g = G();
  // total is at least 1, so an empty list never divides by zero, and the 64-bit type keeps end ×
  // length from overflowing.
  const int64_t total = std::max(1, count());
  const uint32_t frame = Gfx_MakeColor(225, 225, 255), thumb = Gfx_MakeColor(125, 125, 255);
  Gfx_SetBlendMode(1, 190);
  int left = 0, length = 0, bottom = 0;
  if (g.ScreenWidth <= 640) {
    left = 620, length = 470, bottom = 475;
  } else if (g.ScreenWidth >= 800) {
    left = 780, length = g.ScreenHeight - 10, bottom = g.ScreenHeight - 5;
  } else {
    return;  // no room for a bar between the two layouts
  }
  Gfx_DrawBox(left, 5, left + 16, bottom, frame, 0);
  // The thumb spans the entries drawn. Example: 7 pictures, end 6, drawn 3 and length 470 give
  // rows 5 + 201 to 5 + 402.
  Gfx_DrawBox(left, static_cast<int>((end - drawn) * length / total) + 5, left + 16,
              static_cast<int>(end * length / total) + 5, thumb, 1);
}

void PictureListView::DrawScreenMap(const Game_Picture& p, int y) const {
  const Game_Globals& g = G();
  // The map is 30 pixels high and as wide as the screen's aspect ratio. k shrinks screen pixels
  // into it: a 480-high screen at scale 1 gives k = 16.
  const int x0 = g.ScreenWidth > 800 ? 630 : 500;
  const int height = std::max(1, g.ScreenHeight);
  Gfx_DrawBox(x0 - 1, y - 1, x0 + 30 * g.ScreenWidth / height + 1, y + 31,
              Gfx_MakeColor(155, 155, 155), 0);
  const double k = std::max(1, g.ScreenHeight / 30 / std::max(1, g.ScreenScale));
  const double left = std::min(p.drawnLeft, p.drawnRight) / k;
  const double right = std::max(p.drawnLeft, p.drawnRight) / k;
  const double top = std::min(p.drawnTop, p.drawnBottom) / k;
  const double bottom = std::max(p.drawnTop, p.drawnBottom) / k;
  const int x1 = Trunc(x0 + left), y1 = Trunc(y + top);
  // The far edges get one extra pixel, so a picture of zero size still shows a box one map pixel
  // wide.
  const int x2 = Trunc(x0 + right + 1), y2 = Trunc(y + bottom + 1);
  // The box is filled translucently first, then outlined opaquely over the fill.
  Gfx_SetBlendMode(1, 120);
  Gfx_DrawBox(x1, y1, x2, y2, Gfx_MakeColor(205, 105, 105), 1);
  Gfx_SetBlendMode(0, 255);
  Gfx_DrawBox(x1, y1, x2, y2, Gfx_MakeColor(255, 105, 105), 0);
}

void PictureListView::DrawCornerMap(const std::array<int32_t, 8>& c, int y) const {
  const Game_Globals& g = G();
  Gfx_DrawBox(549, y - 1, 591, y + 31, Gfx_MakeColor(155, 155, 155), 0);
  // Same scale as the screen map, but each corner is divided as an integer.
  const int k = std::max(1, g.ScreenHeight / 30 / std::max(1, g.ScreenScale));
  int mx[4], my[4];
  for (int i = 0; i < 4; ++i) {
    mx[i] = c[static_cast<size_t>(2 * i)] / k + 550;
    my[i] = c[static_cast<size_t>(2 * i + 1)] / k + y;
  }
  const uint32_t fill = Gfx_MakeColor(105, 55, 55), line = Gfx_MakeColor(255, 105, 105);
  Gfx_SetBlendMode(1, 255);
  // The quad is filled as two triangles that share the diagonal from corner 1 to corner 2. The
  // outline then walks 0, 1, 3, 2 so it goes round the edge, not across it.
  Gfx_DrawTriangle(mx[0], my[0], mx[1], my[1], mx[2], my[2], fill, 1);
  Gfx_DrawTriangle(mx[3], my[3], mx[1], my[1], mx[2], my[2], fill, 1);
  Gfx_SetBlendMode(0, 255);
  for (auto [a, b] : {std::pair{0, 1}, {1, 3}, {3, 2}, {2, 0}}) {
    Gfx_DrawLine(mx[a], my[a], mx[b], my[b], line, 1);
  }
}

void PictureListView::DrawEntry(Game_Picture& p, int y) {
  const Game_Globals& g = G();
  if (p.fourCorners) {
    // Corners 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right, without the map
    // scroll and the extra offset.
    std::array<int32_t, 8> c{};
    for (size_t i = 0; i < 4; ++i) {
      c[2 * i] = Trunc(p.Shown(p.cornerX[i], p.cornerXFrom[i]));
      c[2 * i + 1] = Trunc(p.Shown(p.cornerY[i], p.cornerYFrom[i]));
    }
    DrawCornerMap(c, y);
    DrawListText(0, y,
                 FormatMessage("■ID: %d / 左上[%d,%d] 右上[%d,%d] 左下[%d,%d] 右下[%d,%d] / %s%s",
                               p.number, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7],
                               LookupMessageUtf8("自由変形:"), p.imageName.c_str()),
                 Gfx_MakeColor(255, 255, 255));
  } else {
    DrawScreenMap(p, y);
    const char* kind = p.isString        ? LookupMessageUtf8("文字列:")
                       : p.isSkinOrShape ? LookupMessageUtf8("ウィンドウ:")
                                         : LookupMessageUtf8("ファイル:");
    const std::string kindLabel = kind;
    const std::string source = p.isString ? StringSource(p.text.SourceText) : p.imageName;
    DrawListText(
        0, y,
        FormatMessage("■ID: %d / X:%d Y:%d [%s] サイズ=X:%d Y:%d / %s%s", p.number,
                      p.GetProperty(0), p.GetProperty(1), AnchorName(p.anchor).c_str(),
                      p.GetProperty(2), p.GetProperty(3), kindLabel.c_str(), source.c_str()),
        Gfx_MakeColor(255, 255, 255));
  }
  const uint32_t grey = Gfx_MakeColor(220, 220, 220);
  // The delay is the first value of the first delayed command, and only when at least two command
  // lists exist and the first is not empty; otherwise it is 0.
  const int32_t delay =
      p.delayedCommands.size() >= 2 && !p.delayedCommands[0].empty() ? p.delayedCommands[0][0] : 0;
  DrawListText(0, y + h_,
               FormatMessage(
                   "　不透明度:%d / 角度:%d / 拡大率 横%d％ 縦%d％ /動作フレーム:残%d(ディレイ:%d)",
                   p.GetProperty(5), p.GetProperty(6), p.GetProperty(11), p.GetProperty(12),
                   std::max(0, p.moveFramesLeft), delay),
               grey);
  const std::string shown =
      EventLocation(p.shownAtMap, p.shownAtEvent, p.shownAtCommonEvent, p.shownAtLine, " Ev");
  const std::string moved =
      EventLocation(p.movedAtMap, p.movedAtEvent, p.movedAtCommonEvent, p.movedAtLine, " MapEv");
  DrawListText(0, y + 2 * h_,
               FormatMessage("　最後に[表示]したEv 【%s】 /  最後に[移動]したEv 【%s】",
                             shown.c_str(), moved.c_str()),
               grey);
  const int lineY = y + 3 * h_ + 4;
  // The divider stops 30 pixels before the right edge and never goes past 770.
  Gfx_DrawLine(0, lineY, std::min(g.ScreenWidth - 30, 770), lineY, Gfx_MakeColor(127, 127, 255), 1);
}

}  // namespace

Game_PictureListLayout PictureListLayout(int screenHeight, int tileSize, int screenScale) {
  Game_PictureListLayout layout;
  // Example: tileSize 16 at scale 1 gives height 9, and a 480-high screen then holds (480 - 28) /
  // 36 = 12 entries per page.
  layout.lineHeight = tileSize == 16 && screenScale == 1 ? 9 : 10;
  // A screen too low for one entry still pages one picture at a time.
  layout.perPage = std::max(1, (screenHeight - 28) / (4 * layout.lineHeight));
  return layout;
}

void ShowPictureList() {
  Game_Globals& g = G();
  if (!g.TestPlayMode) return;
  // wait lives for the whole function, across every return below.
  const Game_ModalInputWait wait(g.GameInput);
  const Game_Input& in = g.GameInput;
  // The filter and the mouse position are those of the opening: the pictures under the
  // mouse are chosen once.
  const bool underMouse = in.shiftHeld || in.mouseMiddleHeld;
  std::vector<Game_Picture*> pictures;
  for (Game_Picture& p : g.PictureList.pictures) {
    if (!underMouse || p.GetProperty(8) == 1) pictures.push_back(&p);
  }
  PictureListView view(std::move(pictures),
                       PictureListLayout(g.ScreenHeight, g.TileSize, g.ScreenScale));
  // A page kept from an earlier opening may lie beyond this list's last page, so it is clamped.
  int page = std::min(g.PictureListPage, view.lastPage());
  for (;;) {
    view.DrawPage(page);
    // The hold counters restart on every page drawn. A key held from the start turns a page only
    // after more than kHoldPolls polls.
    int forwardHeld = 0, backHeld = 0;
    for (;;) {
      // A closed window ends the list at once, and the page is not stored.
      if (!PollListInput()) return;
      const bool next = in.downPressed || in.wheel < 0;
      if (in.confirmPressed || in.mouseLeftPressed || next) {
        if (view.HasPageAfter(page)) {
          ++page;
          break;
        }
        // On the last page, confirm or a left click closes the list and resets the kept page to 0,
        // while Down or the wheel just stays.
        if (!next) {
          g.PictureListPage = 0;
          return;
        }
      }
      if (in.confirmHeld || in.mouseLeftHeld || in.downHeld) {
        if (++forwardHeld > kHoldPolls) {
          if (view.HasPageAfter(page)) {
            ++page;
            break;
          }
          // The same rule for held keys: a held confirm or left button past the last page closes
          // the list, and a held Down stays.
          if (!in.downHeld) {
            g.PictureListPage = 0;
            return;
          }
        }
      } else {
        forwardHeld = 0;
      }
      if (in.upPressed || in.wheel > 0) {
        // Up on the first page breaks out of the wait and draws page 0 again.
        page = std::max(0, page - 1);
        break;
      }
      if (in.upHeld) {
        if (++backHeld > kHoldPolls) {
          page = std::max(0, page - 1);
          break;
        }
      } else {
        backHeld = 0;
      }
      if (in.ctrlPressed || in.cancelHeld || in.mouseRightHeld) {
        // Leaving by Ctrl, a held cancel or the right button keeps the page for the next opening.
        g.PictureListPage = page;
        return;
      }
      WaitForNextListPoll();
    }
  }
}
