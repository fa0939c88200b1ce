// Boxes, lines, ovals and triangles against the fill rules of gfx.h, as pictures.
#include "gfx_fixture.h"

namespace gfxtest {
namespace {

// Picture maps only this exact value to '#', so the opaque black the back screen starts with, and
// any other colour, prints as '.'.
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// Picture reads a fixed row width of 8 and indexes y * 8 + x, so it assumes the 8-pixel-wide back
// screen the other tests also expect.
class GfxShapes : public GfxTest {
 protected:
  // The back screen as rows of '#' (white) and '.' (anything else).
  static std::vector<std::string> Picture(int rows = 8) {
    // Picture reads up to p[63] for eight rows, so the back screen must hold at least 64 pixels.
    std::vector<uint32_t> p = Pixels();
    std::vector<std::string> out;
    for (int y = 0; y < rows; ++y) {
      std::string row;
      // Pixel (x, y) comes from index y * 8 + x; for example, row 2, column 3 reads p[19].
      for (int x = 0; x < 8; ++x) row += p[y * 8 + x] == kWhite ? '#' : '.';
      out.push_back(row);
    }
    return out;
  }
  using Rows = std::vector<std::string>;
};

TEST_F(GfxShapes, BoxesExcludeTheirRightAndBottomEdge) {
  // Once the corners are sorted, the box covers [1, 4) by [1, 3): columns 1 to 3 of rows 1 and 2,
  // as the picture shows.
  Gfx_DrawBox(4, 3, 1, 1, kWhite, 1);  // corners in any order
  // A fill flag of 0 draws only the edge of [1, 6) by [4, 8), so rows 5 and 6 keep just columns 1
  // and 5.
  Gfx_DrawBox(1, 4, 6, 8, kWhite, 0);
  Gfx_DrawBox(7, 0, 7, 5, kWhite, 1);     // empty
  EXPECT_EQ(Picture(), (Rows{"........",  //
                             ".###....",  //
                             ".###....",  //
                             "........",  //
                             ".#####..",  //
                             ".#...#..",  //
                             ".#...#..",  //
                             ".#####.."}));
}

TEST_F(GfxShapes, LinesStopBeforeTheirEnd) {
  // Only (0,0), (1,1), (2,1) and (3,2) are set; the end pixel (4,2) stays clear.
  Gfx_DrawLine(0, 0, 4, 2, kWhite);
  Gfx_DrawLine(0, 4, 4, 4, kWhite);
  Gfx_DrawLine(7, 7, 7, 7, kWhite);  // a point-length line draws nothing
  // The width of 3 about row 6 covers rows 5 to 7, and x still stops before 6.
  Gfx_DrawLine(1, 6, 6, 6, kWhite, 3);
  EXPECT_EQ(Picture(), (Rows{"#.......",  //
                             ".##.....",  //
                             "...#....",  //
                             "........",  //
                             "####....",  //
                             ".#####..",  //
                             ".#####..",  //
                             ".#####.."}));
}

TEST_F(GfxShapes, OvalsByRowHalfWidths) {
  Gfx_DrawOval(3, 3, 3, 3, kWhite, 0, 1);
  // Only seven rows are compared because radius 3 about row 3 spans rows 0 to 6.
  EXPECT_EQ(Picture(7), (Rows{"...#....",  //
                              ".##.##..",  //
                              ".#...#..",  //
                              "#.....#.",  //
                              ".#...#..",  //
                              ".##.##..",  //
                              "...#...."}));
  // Clearing here keeps the first oval out of the second picture.
  Gfx_ClearScreen();
  // The top and bottom rows get half-width 0 (column 3 only), and the middle row gets half-width 2
  // (columns 1 to 5).
  Gfx_DrawOval(3, 1, 2, 1, kWhite, 1);
  Gfx_DrawOval(5, 5, 0, 2, kWhite, 1);     // zero radius: one column
  // With thickness 5 the outline closes over the centre, so the result equals the filled radius-1
  // oval: columns 0 to 2 on row 5.
  Gfx_DrawOval(1, 5, 1, 1, kWhite, 0, 5);  // thick outline fills it
  EXPECT_EQ(Picture(), (Rows{"...#....",   //
                             ".#####..",   //
                             "...#....",   //
                             ".....#..",   //
                             ".#...#..",   //
                             "###..#..",   //
                             ".#...#..",   //
                             ".....#.."}));
}

TEST_F(GfxShapes, TrianglesByPixelCentres) {
  // A pixel is in when its centre satisfies x + y < 4: in row 0, centre (2.5, 0.5) gives 3 and is
  // in, while (3.5, 0.5) gives 4, lies on the edge and is out. Row 3 stays empty because (0.5,
  // 3.5) also gives 4.
  Gfx_DrawTriangle(0, 0, 4, 0, 0, 4, kWhite, 1);
  Gfx_DrawTriangle(7, 4, 3, 4, 3, 8, kWhite, 0);
  EXPECT_EQ(Picture(), (Rows{"###.....",  //
                             "##......",  //
                             "#.......",  //
                             "........",  //
                             "...#####",  //
                             "...#..#.",  //
                             "...#.#..",  //
                             "...##..."}));
}

TEST_F(GfxShapes, ShapesClipToTheTarget) {
  // The box's edges all lie off the target, so none of its pixels land in row 3.
  Gfx_DrawBox(-100, -100, 100, 100, kWhite, 0);
  Gfx_DrawLine(-50, 3, 50, 3, kWhite);
  Gfx_DrawOval(4, 4, 1 << 30, 1 << 30, kWhite, 0, 3);
  Gfx_DrawTriangle(-1000000, 0, 1000000, 0, 0, 1000000, kWhite, 1);
  EXPECT_EQ(Picture()[3], "########");
  // Coordinates at the ends of int: clipped, neither overflowing nor walking for ever.
  const int lo = INT32_MIN, hi = INT32_MAX;
  // These calls only have to return; row 0 is filled by the horizontal line that follows.
  Gfx_DrawLine(lo, lo, hi, hi, kWhite);
  Gfx_DrawLine(lo, 0, hi, 0, kWhite);
  EXPECT_EQ(Picture()[0], "########");
  Gfx_DrawOval(hi, lo, hi, hi, kWhite, 0, hi);
  Gfx_DrawOval(lo, hi, 5, 5, kWhite, 1);
  Gfx_DrawTriangle(lo, lo, hi, 0, 0, hi, kWhite, 0);
  // g is a 2x2 screen used as a source rectangle with extreme coordinates; nothing is checked for
  // the calls up to 110 except that they return.
  int32_t g = Gfx_MakeScreen(2, 2, 0);
  Gfx_DrawRect(lo, lo, hi, hi, hi, hi, g, 1);
  Gfx_DrawRect(hi, hi, lo, lo, hi, hi, g, 1, 1, 1);
  Gfx_DrawRect(0, 0, lo, lo, hi, hi, g, 1, 1, 0);
  const uint8_t one = 255;
  Gfx_DrawCoverage(lo, hi, &one, 1, 1, 1, kWhite);
  int32_t screen = Gfx_MakeScreen(3, 3, 0);
  // The box is now clipped to this 3x3 target rather than to the back screen.
  Gfx_SetDrawScreen(screen);
  // x from -1 to 9 clips to columns 0 to 2, and y from 1 to 2 covers only row 1, so the middle row
  // turns white while the rest keeps the opaque black fill.
  Gfx_DrawBox(-1, 1, 9, 2, kWhite, 1);
  EXPECT_EQ(Pixels(screen),
            (std::vector<uint32_t>{0xFF000000u, 0xFF000000u, 0xFF000000u, kWhite, kWhite, kWhite,
                                   0xFF000000u, 0xFF000000u, 0xFF000000u}));
}

}  // namespace
}  // namespace gfxtest
