// The picture list: its paging and scroll bar, the lines of each kind of picture, and the
// keys that turn its pages and leave it.
#include "testplay/picture_list.h"

#include "list_fixture.h"
#include "platform/gfx_surface.h"
#include "presentation/game_picture_list.h"

namespace {

constexpr int kDown = 0xD0;

class PictureListTest : public ListTest {
 protected:
  // Pictures 1..count: files at rest. Add invalidates the records added before.
  void AddPictures(int count) {
    for (int n = 1; n <= count; ++n) Add(n);
  }
  Game_Picture& Add(int number) {
    Game_PictureList& list = globals_->PictureList;
    Game_Picture p;
    p.number = number;
    p.imageName = "pic" + std::to_string(number) + ".png";
    p.erased = false;
    p.hidden = false;
    p.opacity = p.opacityFrom = 255;
    p.cellWidth = 40;
    p.cellHeight = 20;
    p.drawnLeft = p.drawnTop = 0;
    p.drawnRight = 40;
    p.drawnBottom = 20;
    list.pictures.push_back(p);
    list.count = static_cast<int32_t>(list.pictures.size());
    return list.pictures.back();
  }
  const RecordedText* Footer() const {
    const RecordedText* last = nullptr;
    for (const RecordedText& t : text_.drawn) {
      if (t.text.starts_with("■■■■")) last = &t;
    }
    return last;
  }
  static uint32_t Pixel(int x, int y) { return Gfx_GetPixel(kGfxBackScreen, x, y); }
};

TEST(PictureListLayout, LineHeightAndEntriesPerPage) {
  struct Case {
    int height, tile, scale, line, perPage;
  };
  const Case cases[] = {
      {480, 32, 1, 10, 11}, {480, 16, 1, 9, 12}, {480, 16, 2, 10, 11},
      {720, 32, 1, 10, 17}, {30, 32, 1, 10, 1},  // too low for one entry: still one a page
  };
  for (const Case& c : cases) {
    const Game_PictureListLayout layout = PictureListLayout(c.height, c.tile, c.scale);
    EXPECT_EQ(layout.lineHeight, c.line) << c.height << " " << c.tile;
    EXPECT_EQ(layout.perPage, c.perPage) << c.height << " " << c.tile;
  }
}

TEST_F(PictureListTest, PagesOfElevenWithTheirFootersAndScrollThumbs) {
  AddPictures(25);
  // Pages 0 and 2 as drawn (the window closes at the list's first poll): the footer under
  // the entries, the thumb over the pictures shown, out of 470 pixels.
  struct Case {
    int page;
    const char* footer;
    int footerY, thumbTop, thumbEnd;
  };
  const Case cases[] = {{0, "■■■■  11 / 25 ■■■■", 20 + 11 * 40, 5, 211},
                        {2, "■■■■  25 / 25 ■■■■", 20 + 3 * 40, 418, 475}};
  for (const Case& c : cases) {
    Start({}, 640, 480, /*passLimit=*/1);
    Sys_BeginPass();
    globals_->PictureListPage = c.page;
    text_.drawn.clear();
    ShowPictureList();
    EXPECT_EQ(globals_->GameScreen.runState, -1);
    globals_->GameScreen.runState = 1;
    ASSERT_NE(Footer(), nullptr);
    EXPECT_EQ(Footer()->text, c.footer);
    EXPECT_EQ(Footer()->y, c.footerY);
    EXPECT_NE(Pixel(628, c.thumbTop - 1), Pixel(628, c.thumbTop)) << c.page;
    EXPECT_EQ(Pixel(628, c.thumbTop + 1), Pixel(628, c.thumbEnd - 2)) << c.page;
    EXPECT_NE(Pixel(628, c.thumbEnd - 1), Pixel(628, c.thumbEnd)) << c.page;
  }
  // Confirm turns to pages 1 and 2, then leaves; the next opening starts at the first page.
  Start({{2, {kListEnter}}, {4, {kListEnter}}, {6, {kListEnter}}});
  globals_->PictureListPage = 0;
  ShowPictureList();
  EXPECT_EQ(Headless_ChecksThisPass(), 6);
  EXPECT_EQ(globals_->PictureListPage, 0);
  EXPECT_EQ(globals_->GameScreen.runState, 1);
}

TEST_F(PictureListTest, EachKindOfPictureShowsItsLines) {
  Start({{1, {kListEnter}}}, 640, 480);
  globals_->GameMap.scrollX = 400;
  Game_Picture& file = Add(1);
  file.x = 0, file.xFrom = 100, file.moveFrames = 10, file.moveFramesLeft = 6;  // 60
  file.y = file.yFrom = 7;
  file.anchor = 1;
  file.shownAtMap = 2, file.shownAtEvent = 3, file.shownAtCommonEvent = -1, file.shownAtLine = 4;
  file.movedAtMap = 2, file.movedAtEvent = 5, file.movedAtCommonEvent = 9, file.movedAtLine = 1;
  Game_Picture& text = Add(2);
  text.isString = true;
  text.text.SourceText = "ab\ncd";
  text.anchor = 7;  // no name
  text.x = text.xFrom = 40;
  text.followsMap = true;  // 40 - 400 / 4
  text.shownAtEvent = -1, text.shownAtCommonEvent = 40, text.shownAtLine = 12;
  text.opacity = 100, text.opacityFrom = 200, text.moveFrames = 0, text.moveFramesLeft = 1;
  Game_Picture& window = Add(3);
  window.isSkinOrShape = true;
  window.imageName = "<SQUARE>";
  window.divisionsX = 320, window.divisionsY = 100;
  window.zoomX = window.zoomXFrom = 50, window.zoomY = window.zoomYFrom = 200;
  window.moveFramesLeft = -3;  // frames left below 0 show 0 and the target
  Game_Picture& corners = Add(4);
  corners.fourCorners = true;
  corners.imageName = "c.png";
  corners.cornerX = {10, 110, 10, 110}, corners.cornerXFrom = corners.cornerX;
  corners.cornerY = {20, 20, 80, 80}, corners.cornerYFrom = corners.cornerY;
  corners.delayedCommands = {{5, 2}, {0, 3}};
  Game_Picture& longText = Add(5);
  longText.isString = true;
  longText.text.SourceText = std::string(200, 'w');
  ShowPictureList();
  const std::string expected[] = {
      "■ID: 1 / X:60 Y:7 [中心] サイズ=X:40 Y:20 / ファイル:pic1.png",
      "　不透明度:255 / 角度:0 / 拡大率 横100％ 縦100％ /動作フレーム:残6(ディレイ:0)",
      "　最後に[表示]したEv 【 Map2 Ev3 / 4行 】 /  最後に[移動]したEv 【 Map2 MapEv5 コモン9 / "
      "1行 】",
      "■ID: 2 / X:-60 Y:0 [] サイズ=X:40 Y:20 / 文字列:ab\\ncd",
      "　不透明度:200 / 角度:0 / 拡大率 横100％ 縦100％ /動作フレーム:残1(ディレイ:0)",
      "　最後に[表示]したEv 【 コモン40 / 12行 】 /  最後に[移動]したEv 【】",
      "■ID: 3 / X:0 Y:0 [左上] サイズ=X:160 Y:200 / ウィンドウ:<SQUARE>",
      "　不透明度:255 / 角度:0 / 拡大率 横50％ 縦200％ /動作フレーム:残0(ディレイ:0)",
      "■ID: 4 / 左上[10,20] 右上[110,20] 左下[10,80] 右下[110,80] / 自由変形:c.png",
      "　不透明度:255 / 角度:0 / 拡大率 横100％ 縦100％ /動作フレーム:残0(ディレイ:5)",
      "■ID: 5 / X:0 Y:0 [左上] サイズ=X:40 Y:20 / 文字列:" + std::string(150, 'w'),
  };
  for (const std::string& line : expected) EXPECT_NE(Find(line), nullptr) << line;
}

TEST_F(PictureListTest, HeldKeysTurnAPageEveryThirteenPolls) {
  // 25 pictures, three pages. Confirm held from check 1: page 1 at once, page 2 thirteen
  // polls later, and thirteen more on the last page leave.
  Start(Held(1, 40, kListEnter));
  AddPictures(25);
  ShowPictureList();
  EXPECT_EQ(Headless_ChecksThisPass(), 1 + 13 + 13);
  EXPECT_EQ(globals_->PictureListPage, 0);
  // Down held does not leave the last page; cancel then leaves and keeps it.
  text_.drawn.clear();
  auto keys = Held(1, 40, kDown);
  keys.push_back({41, {kListEscape}});
  Start(keys);
  ShowPictureList();
  EXPECT_EQ(Headless_ChecksThisPass(), 41);
  EXPECT_EQ(globals_->PictureListPage, 2);
  EXPECT_EQ(Footer()->text, "■■■■  25 / 25 ■■■■");
  // Fewer pictures now: the next opening shows the last page there is.
  globals_->PictureList.pictures.resize(12);
  text_.drawn.clear();
  Start({{1, {kListEscape}}});
  ShowPictureList();
  EXPECT_EQ(Footer()->text, "■■■■  12 / 12 ■■■■");
  EXPECT_EQ(globals_->PictureListPage, 1);
}

TEST_F(PictureListTest, AnEmptyListShowsZeroOfZeroAndDownDoesNotLeave) {
  Start({{1, {kDown}}, {3, {kListEnter}}});
  const Game_Replay before = globals_->GameReplay;
  ShowPictureList();
  EXPECT_EQ(Headless_ChecksThisPass(), 3);
  EXPECT_EQ(Footer()->text, "■■■■  0 / 0 ■■■■");
  EXPECT_EQ(globals_->GameReplay.codes, before.codes);  // the keys were not recorded
}

}  // namespace

namespace {

TEST_F(PictureListTest, ShiftAtTheOpeningListsOnlyThePicturesUnderTheMouseThen) {
  // Two squares; the mouse over the first when F7 comes with Shift held. The list then
  // counts one picture, whatever the mouse does later.
  Start({{2, {kListEnter}}});
  Game_PictureShowArgs a;
  a.divisionsX = a.divisionsY = 100;
  globals_->PictureList.Show(1, 1, "<SQUARE>", a, false, true);
  a.x = a.y = 300;
  globals_->PictureList.Show(2, 2, "<SQUARE>", a, false, true);
  globals_->PictureList.Update();
  Game_Input& in = globals_->GameInput;
  in.mouseX = in.mouseY = 10;
  in.shiftHeld = true;
  ShowPictureList();
  ASSERT_NE(Footer(), nullptr);
  EXPECT_EQ(Footer()->text, "■■■■  1 / 1 ■■■■");
  EXPECT_NE(Find("■ID: 1 / X:0 Y:0 [左上] サイズ=X:100 Y:100 / ウィンドウ:<SQUARE>"), nullptr);
  // Without Shift both are listed.
  text_.drawn.clear();
  Start({{2, {kListEnter}}});
  in.shiftHeld = false;
  ShowPictureList();
  EXPECT_EQ(Footer()->text, "■■■■  2 / 2 ■■■■");
}

}  // namespace
