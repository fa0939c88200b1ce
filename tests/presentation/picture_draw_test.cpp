// Drawing pictures: the number layers, the layout box and its edges, the loop wrap of a
// map-following picture, four corners, rotation centres, colour passes and fading; golden
// images of scaled and rotated pictures in every blend mode, a cut image and a picture that
// follows the map.
#include <gtest/gtest.h>

#include "picture_fixture.h"
#include "platform/gfx.h"
#include "save/save_cursor.h"
#include "support/golden_image.h"

namespace picturetest {
namespace {

class PictureDrawTest : public PictureTest {
 protected:
  PictureDrawTest() : PictureTest(640, 480) {}
  // Whether Draw(true) got as far as the platform calls.
  static bool Drawn(Game_Picture& p) {
    p.drawnOpacity = -1;
    p.Draw(true);
    return p.drawnOpacity != -1;
  }
  void SetVersion(int v) {
    globals_->BasicData.settingWords[Game_BasicData::kWordVersion] = static_cast<int16_t>(v);
  }
};

TEST_F(PictureDrawTest, LayersByNumber) {
  WriteImage("a.png", 4, 4, {kRed});
  // The numbers sit on each side of the layer boundaries: layer -2 takes -100000 and below, layer
  // -1 takes -99999..-1, layer 0 takes 0..99999, and layer 1 takes 100000 and up.
  const int32_t numbers[] = {-100000, -99999, -1, 0, 99999, 100000};
  for (size_t i = 0; i < 6; ++i) ShowImage(numbers[i], "a.png", At(static_cast<int>(i) * 10, 0));
  const auto inked = [&](int layer) {
    ClearScreen();
    globals_->PictureList.DrawLayer(layer);
    std::vector<int32_t> drawn;
    for (size_t i = 0; i < 6; ++i) {
      if (Pixel(static_cast<int>(i) * 10 + 1, 1) == kRed) drawn.push_back(numbers[i]);
    }
    return drawn;
  };
  EXPECT_EQ(inked(-2), (std::vector<int32_t>{-100000}));
  EXPECT_EQ(inked(-1), (std::vector<int32_t>{-99999, -1}));
  EXPECT_EQ(inked(0), (std::vector<int32_t>{0, 99999}));
  EXPECT_EQ(inked(1), (std::vector<int32_t>{100000}));
  EXPECT_TRUE(inked(2).empty());
}

TEST_F(PictureDrawTest, LayoutBoxAndTheScreenEdges) {
  WriteImage("a.png", 100, 50, {kRed});
  Game_PictureShowArgs a = At(300, 200);
  // At zoom 200 the 100 x 50 image becomes 200 x 100, and anchor 4 puts (300, 200) at its
  // bottom-right corner, giving the box 100..300 by 100..200.
  a.anchor = 4;
  a.zoomX = a.zoomY = 200;
  Game_Picture& p = ShowImage(1, "a.png", a);
  p.Draw(false);
  EXPECT_EQ(p.drawnLeft, 100.0);
  EXPECT_EQ(p.drawnTop, 100.0);
  EXPECT_EQ(p.drawnRight, 300.0);
  EXPECT_EQ(p.drawnBottom, 200.0);

  WriteImage("b.png", 10, 10, {kRed});
  // A box wholly above the top is still drawn when its bottom ends a few pixels above the screen,
  // but one wholly left of it is not; these three cases pin the cut-offs.
  EXPECT_TRUE(Drawn(ShowImage(2, "b.png", At(0, -15))));   // bottom edge at -5
  EXPECT_FALSE(Drawn(ShowImage(3, "b.png", At(-11, 0))));  // right edge at -1
  EXPECT_FALSE(Drawn(ShowImage(4, "b.png", At(0, -21))));  // bottom edge at -11
}

TEST_F(PictureDrawTest, MeasuringMakesNoPlatformCall) {
  WriteImage("a.png", 10, 10, {kRed});
  Game_Picture& p = ShowImage(1, "a.png", At(5, 5));
  // An odd blend mode is set first so the test can see that measuring with Draw(false) leaves it
  // untouched.
  Gfx_SetBlendMode(3, 77);
  p.Draw(false);
  int mode = 0, param = 0;
  Gfx_GetBlendMode(&mode, &param);
  EXPECT_EQ(mode, 3);
  EXPECT_EQ(param, 77);
  EXPECT_EQ(p.drawnOpacity, -1);
  EXPECT_EQ(Pixel(6, 6), kBlack);
  EXPECT_EQ(p.drawnRight, 15.0);
}

TEST_F(PictureDrawTest, MapFollowingPictureWrapsOnALoopingMap) {
  WriteImage("a.png", 10, 10, {kRed});
  globals_->TileSize = 20;
  globals_->GameMap.mapData.mapInfo.width = 100;  // 2000 pixels
  globals_->GameMap.loopHorizontal = 1;
  // Tiles of 20 on a 100-wide map make a 2000-pixel loop, so x = -1500 is shifted by 2000 to 500,
  // while x = -10, near the screen, stays where it is with offset 0.
  Game_PictureShowArgs a = At(-1500, 0);
  a.flags = kPictureFlagFollowsMap;
  Game_Picture& far = ShowImage(1, "a.png", a);
  far.Draw(false);
  EXPECT_EQ(far.drawnLeft, 500.0);
  EXPECT_EQ(far.drawOffsetX, 2000);
  a.x = -10;
  Game_Picture& near = ShowImage(2, "a.png", a);
  near.Draw(false);
  EXPECT_EQ(near.drawnLeft, -10.0);  // moved right and back in the same round
  EXPECT_EQ(near.drawOffsetX, 0);
}

TEST_F(PictureDrawTest, FourCornersScaleAboutTheirMeanPoint) {
  WriteImage("a.png", 10, 10, {kRed});
  Game_PictureShowArgs a;
  // The corners form a 100 x 100 square with mean point (50, 50); zoomX 200 doubles the x
  // distances, so 0 becomes -50 and 100 becomes 150, and y is unchanged.
  a.corners = {0, 0, 100, 0, 0, 100, 100, 100};
  globals_->PictureList.ShowFourCorners(1, 1, "a.png", a, false);
  Game_Picture& p = Picture(1);
  p.zoomX = p.zoomXFrom = 200;
  p.Draw(false);
  // x of corners 1, 3, 2, 4, then y of corners 1, 2, 3, 4.
  EXPECT_EQ(p.drawnCorners, (std::array<double, 8>{-50, -50, 150, 150, 0, 0, 100, 100}));
}

TEST_F(PictureDrawTest, RotationCentreOfAnchorFiveByVersion) {
  WriteImage("a.png", 40, 20, {kRed});
  Game_PictureShowArgs a = At(200, 100);
  a.anchor = 5;
  a.angle = 1800;
  Game_Picture& p = ShowImage(1, "a.png", a);
  Gfx_SetDrawFilter(0);
  p.Draw(true);  // turned about (200, 110): covers 180..220 x 100..120
  EXPECT_EQ(Pixel(185, 115), kRed);
  EXPECT_EQ(Pixel(235, 95), kBlack);
  // Setting the version word to 229 moves the turning centre, so the same picture covers a
  // different area; each sample pixel falls in just one of the two areas.
  SetVersion(229);
  ClearScreen();
  p.Draw(true);  // about (220, 100): covers 200..240 x 90..110
  EXPECT_EQ(Pixel(185, 115), kBlack);
  EXPECT_EQ(Pixel(235, 95), kRed);
}

TEST_F(PictureDrawTest, ColourAboveHundredPercentAddsASecondPass) {
  WriteImage("grey.png", 8, 8, {0xFF808080u});
  Game_PictureShowArgs a = At(0, 0);
  // Strengths pack as red * 65536 + green * 256 + blue, here 150, 100, 100, so only red exceeds
  // 100 and gets the extra pass.
  a.colour = 150 * 65536 + 100 * 256 + 100;
  ShowImage(1, "grey.png", a).Draw(true);
  EXPECT_EQ(Pixel(2, 2), 0xFFC08080u);  // 128 + 128 * 127 / 255 in red only
}

TEST_F(PictureDrawTest, PicturesUnderTheMapTakeTheDarkeningToneFromVersion306) {
  WriteImage("white.png", 8, 8, {kWhite});
  // A red tone of -50 darkens a picture numbered below zero only from version 306: red 255 drops
  // to 205, 0xCD, while at 305 the picture stays white.
  globals_->GameSystem.toneR = -50;
  Game_Picture& p = ShowImage(-5, "white.png", At(0, 0));
  SetVersion(306);
  p.Draw(true);
  EXPECT_EQ(Pixel(1, 1), 0xFFCDFFFFu);  // red base 205
  SetVersion(305);
  p.Draw(true);
  EXPECT_EQ(Pixel(1, 1), kWhite);
}

// A blink phase is a counter a save keeps: any int32 it holds is drawn, in both blink modes.
TEST_F(PictureDrawTest, ABlinkPhaseReadFromASaveDrawsWhateverItHolds) {
  WriteImage("a.png", 4, 4, {kRed});
  Game_Picture& shown = ShowImage(1, "a.png", At(0, 0));
  for (const int32_t mode : {0, 1}) {
    shown.blinkColor = 0x646464;  // neutral: the picture keeps its colour
    shown.blinkPeriod = 5;
    shown.blinkMode = mode;
    shown.blinkPhase = INT32_MIN;
    // The same cursor runs over the data twice, first measuring and then writing into the buffer
    // that the reader is given.
    Game_SaveCursor out;
    out.BeginMeasure();
    shown.WriteSaveData(out);
    out.BeginWrite();
    shown.WriteSaveData(out);
    Game_SaveCursor in;
    in.BeginRead(out.buffer, kSaveFormatVersion, true);
    Game_Picture read;
    ASSERT_TRUE(read.ReadSaveData(in, true));
    ASSERT_EQ(read.blinkPhase, INT32_MIN);
    ClearScreen();
    read.Draw(true);
    EXPECT_EQ(Pixel(1, 1), kRed) << mode;
  }
}

// Values no show produces but a save can hold, part way through their changes: the drawing
// stays within its integers (the sanitizers would stop the test) and draws nothing it cannot.
TEST_F(PictureDrawTest, ExtremeSavedValuesDrawWithinTheirIntegers) {
  WriteImage("a.png", 4, 4, {kRed});
  // Each case writes fields straight into a shown picture, and the drawn opacity must then stay
  // between -1, meaning not drawn, and 255.
  struct Case {
    const char* what;
    void (*set)(Game_Picture&);
  };
  const Case cases[] = {
      {"zoom about a far point at a huge rate",
       [](Game_Picture& p) {
         p.zoomRate = INT32_MAX, p.zoomRateFrom = 100;
         p.zoomRateFramesLeft = INT32_MAX, p.zoomRateFrames = 1;
         p.zoomCenterX = INT32_MIN, p.zoomCenterXFrom = INT32_MAX;
       }},
      {"extra opacity and angle far beyond their frames",
       [](Game_Picture& p) {
         p.extraAngleActive = true;
         p.extraOpacity = p.extraAngle = INT32_MIN;
         p.extraOpacityFrom = p.extraAngleFrom = INT32_MAX;
         p.extraOpacityFramesLeft = p.extraAngleFramesLeft = INT32_MAX;
         p.extraOpacityFrames = p.extraAngleFrames = 1;
         p.moveFramesLeft = p.moveFrames = INT32_MAX;
       }},
      {"a zoom pulse far from its period",
       [](Game_Picture& p) {
         p.pulseZoomPeriod = INT32_MIN + 1, p.pulseZoomPhase = INT32_MAX;
         p.pulseZoomX = p.pulseZoomY = INT32_MAX;
       }},
      {"a tint far beyond its frames",
       [](Game_Picture& p) {
         p.tint = {255, 255, 255}, p.tintFrom = {-255, -255, -255};
         p.moveFramesLeft = INT32_MAX, p.moveFrames = 1;
       }},
      {"four corners far off the screen, turned",
       [](Game_Picture& p) {
         p.fourCorners = true;
         p.cornerX = {0.0, 4.0, 0.0, 4.0};
         p.cornerY = {-2147483648.0, -2147483648.0, 2147483647.0, 2147483647.0};
         p.cornerXFrom = p.cornerX, p.cornerYFrom = p.cornerY;
         p.angle = p.angleFrom = 450;
       }},
  };
  for (const Case& c : cases) {
    Game_Picture& p = ShowImage(1, "a.png", At(0, 0));
    c.set(p);
    ClearScreen();
    p.Draw(true);
    EXPECT_GE(p.drawnOpacity, -1) << c.what;
    EXPECT_LE(p.drawnOpacity, 255) << c.what;
  }
  // A text placed far off and zoomed beyond any screen.
  globals_->PictureList.ShowString(2, 2, "text", At(0, 0), false);
  Game_Picture& text = Picture(2);
  // The text is placed at the most negative int32 and zoomed by the largest one, then drawn at
  // angle 0 and again at 900; there is no assertion, so reaching the end is the pass.
  text.x = text.xFrom = -2147483648.0;
  text.zoomX = text.zoomXFrom = 2147483647.0;
  text.angle = text.angleFrom = 0;
  ClearScreen();
  text.Draw(true);
  text.angle = text.angleFrom = 900;
  text.Draw(true);
}

TEST_F(PictureDrawTest, ErasingPictureFadesFromItsOpacity) {
  WriteImage("a.png", 8, 8, {kRed});
  Game_PictureShowArgs a = At(0, 0);
  a.opacity = 200;
  Game_Picture& p = ShowImage(1, "a.png", a);
  // Ten updates into the fade started by Erase(20, ...), the opacity has gone half way, from 200
  // to 100.
  p.Erase(20, 0, kPictureKeepColourBit);
  Update(10);
  Picture(1).Draw(true);
  EXPECT_EQ(Picture(1).drawnOpacity, 100);
}

class PictureGoldenTest : public PictureTest {
 protected:
  PictureGoldenTest() : PictureTest(160, 64) {
    // A 16 x 16 image: four quadrants, one of them half transparent.
    std::vector<uint32_t> pixels(256);
    // The quadrant index is (y / 8) * 2 + x / 8, so the half-transparent colour fills the
    // bottom-right 8 x 8.
    const uint32_t quadrant[4] = {0xFFE02020u, 0xFF20C040u, 0xFF2040E0u, 0x80808000u};
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x)
        pixels[static_cast<size_t>(y * 16 + x)] = quadrant[(y / 8) * 2 + x / 8];
    }
    WriteImage("q.png", 16, 16, pixels);
    std::vector<uint32_t> ramp(160 * 64);
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 160; ++x) {
        // Red rises across the width and green falls, v = x * 255 / 159, which is 0 at x = 0 and
        // 255 at x = 159; blue is fixed at 96.
        const auto v = static_cast<uint32_t>(x * 255 / 159);
        ramp[static_cast<size_t>(y * 160 + x)] = 0xFF000000u | (v << 16) | ((255 - v) << 8) | 96u;
      }
    }
    WriteImage("ramp.png", 160, 64, ramp);
    Gfx_SetDrawFilter(0);
  }
};

TEST_F(PictureGoldenTest, ScaledAndRotatedInEveryBlendMode) {
  ShowImage(0, "ramp.png", At(0, 0));
  // Five pictures 32 pixels apart, each with flags set to its mode number from 0 to 4 and angles
  // from 300 to 900 in steps of 150.
  for (int mode = 0; mode < 5; ++mode) {
    Game_PictureShowArgs a = At(16 + mode * 32, 32);
    a.anchor = 1;
    a.flags = mode;
    a.zoomX = 150;
    a.zoomY = 120;
    a.angle = 300 + mode * 150;
    a.opacity = 220;
    ShowImage(1 + mode, "q.png", a);
  }
  globals_->PictureList.DrawLayer(0);
  EXPECT_TRUE(MatchesGolden("presentation", "picture_blend_modes", 160, 64));
}

TEST_F(PictureGoldenTest, CutImage) {
  ShowImage(0, "ramp.png", At(0, 0));
  Game_PictureShowArgs a = At(20, 10);
  a.zoomX = a.zoomY = 300;
  // The tag in front of the file name cuts out part of q.png, and that part is drawn at 300
  // percent.
  ShowImage(1, "<CUT/X4-12/Y4-12>q.png", a);
  globals_->PictureList.DrawLayer(0);
  EXPECT_TRUE(MatchesGolden("presentation", "picture_cut", 160, 64));
}

TEST_F(PictureGoldenTest, FollowingTheMap) {
  globals_->TileSize = 16;
  globals_->GameMap.mapData.mapInfo.width = 40;
  globals_->GameMap.mapData.mapInfo.height = 20;
  Game_PictureShowArgs a = At(100, 30);
  a.flags = kPictureFlagFollowsMap;
  a.angle = 450;
  ShowImage(1, "q.png", a);
  a.flags = 0;
  // The second picture matches the first but has no follow flag, so the golden image holds both,
  // one shifted by the scroll and one not.
  ShowImage(2, "q.png", a);
  globals_->GameMap.scrollX = 4 * 37;  // quarter pixels: the first moves 37 left, 5 up
  globals_->GameMap.scrollY = 4 * 5;
  globals_->PictureList.DrawLayer(0);
  EXPECT_TRUE(MatchesGolden("presentation", "picture_follows_map", 160, 64));
}

}  // namespace
}  // namespace picturetest
