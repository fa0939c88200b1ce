// The picture part of a save, against blobs that Python's struct module builds from the
// layout: each format reads exactly its rows; damaged parts end cleanly.
#include <gtest/gtest.h>

#include "picture_fixture.h"
#include "save/save_cursor.h"
#include "support/python_bytes.h"

namespace picturetest {
namespace {

// pic(fmt, ...) builds one picture of save format fmt; part(fmt, pics) the list part.
const char* kLayout = R"(
def pic(fmt, number=7, name=b"a.png", erased=0, mfl=0, mf=0, divx=1, divy=1, filters=None,
        capture=0, string=0):
    b = struct.pack('<iBBhBBh', number, 0, erased, 4, string, 0, len(name) + 1) + name + b'\0'
    b += struct.pack('<12i', 11, 12, divx, divy, 1, 200, 2, mfl, mf, 150, 50, 900)
    b += struct.pack('<6i', 1, 2, 3, 4, 5, 6)
    if fmt >= 105: b += struct.pack('<18i', *range(105, 123))
    if fmt >= 107: b += b'\x01'
    if fmt >= 114: b += struct.pack('<BB8i', 1, 0, *range(114, 122))
    if fmt >= 115: b += struct.pack('<4i', 115, 3, 1, 0)
    if fmt >= 116: b += struct.pack('<5i', *range(116, 121))
    if fmt >= 117: b += struct.pack('<6i', *range(117, 123))
    if fmt >= 115: b += struct.pack('<6i', 31, 32, 33, 34, 35, 36)
    if fmt >= 118: b += struct.pack('<3i', 2, 5, 0)
    if fmt >= 129: b += struct.pack('<21i', *range(129, 150))
    if fmt >= 135: b += struct.pack('<5i', 1350, 0, 1, 80, 150)
    if fmt >= 137:
        filters = filters or []
        b += struct.pack('<i', len(filters))
        for f in filters: b += struct.pack('<i%di' % len(f), len(f), *f)
        b += struct.pack('<7i', 1, capture, 0, 0, 0, 0, 0)
    return b
def part(pics): return struct.pack('<h', len(pics)) + b''.join(pics)
def out(b): print(b.hex())
)";

// The list is cleared before each read so pictures from an earlier call are not kept, which lets
// one list and cursor serve several reads in turn.
bool ReadPart(Game_PictureList& list, const std::vector<uint8_t>& bytes, int16_t format,
              Game_SaveCursor& cursor, bool loadImages = false) {
  cursor.BeginRead(bytes, format, true);
  list.Clear(false);
  return list.ReadSaveData(cursor, loadImages);
}

class PictureSaveTest : public PictureTest {};

// Each blob holds two pictures, numbered 7 and 9, in one of eight formats, and each expected value
// is the first or last number of the row that format adds, or the default when the row is absent.
TEST_F(PictureSaveTest, EachFormatReadsExactlyItsRows) {
  const auto blobs = PythonByteLines(
      std::string(kLayout) +
      "for f in (104, 105, 114, 115, 129, 135, 137, 140): out(part([pic(f), pic(f, 9)]))\n");
  // PythonByteLines gives one byte vector for each hex line the script prints.
  ASSERT_EQ(blobs.size(), 8u);
  const int16_t formats[] = {104, 105, 114, 115, 129, 135, 137, 140};
  for (size_t i = 0; i < 8; ++i) {
    const int16_t f = formats[i];
    Game_PictureList list;
    Game_SaveCursor cursor;
    ASSERT_TRUE(ReadPart(list, blobs[i], f, cursor)) << f;
    EXPECT_FALSE(cursor.overrun) << f;
    // A position equal to the blob size shows the format read neither more nor fewer bytes than
    // its rows.
    EXPECT_EQ(cursor.position, blobs[i].size()) << f;
    ASSERT_EQ(list.pictures.size(), 2u) << f;
    const Game_Picture& p = list.pictures[0];
    EXPECT_EQ(p.imageName, "a.png");
    EXPECT_EQ(p.x, 11.0);
    EXPECT_EQ(p.zoomY, 50.0);
    EXPECT_EQ(p.tintFrom[2], 6);
    EXPECT_EQ(p.effectColor, f >= 105 ? 105 : kPictureNeutralColour) << f;
    // The single byte added at 107 is the only source of followsMap, so format 105 reads false and
    // 114 reads true.
    EXPECT_EQ(p.followsMap, f >= 107) << f;
    EXPECT_EQ(p.cornerY[3], f >= 114 ? 121.0 : 0.0) << f;
    EXPECT_EQ(p.blinkColor, f >= 115 ? 115 : 0) << f;
    EXPECT_EQ(p.shownAtEvent, f >= 115 ? 31 : -1) << f;
    EXPECT_EQ(p.pulseZoomX, f >= 116 ? 116 : 0) << f;
    EXPECT_EQ(p.extraOpacityFramesLeft, f >= 129 ? 149 : 0) << f;
    EXPECT_EQ(p.movieSpeed, f >= 135 ? 150 : 100) << f;
    EXPECT_EQ(p.movieRestorePending, f >= 135 ? 1 : 0) << f;
    EXPECT_EQ(p.masked, f >= 137 ? 1 : 0) << f;
    // shownAtMap reads -1 in all eight formats.
    EXPECT_EQ(p.shownAtMap, -1);
    EXPECT_EQ(list.pictures[1].number, 9);
  }
}

// The move runs from x 10 to 130 over 60 frames; 20 updates leave 40 frames before the save.
TEST_F(PictureSaveTest, RoundTripKeepsTheFiltersAndTheChange) {
  WriteImage("a.png", 8, 8, {kRed});
  Game_PictureShowArgs a = At(10, 20);
  a.frames = 60;
  ShowImage(3, "a.png", a);
  Game_PictureMoveArgs m;
  m.x = 130;
  m.frames = 60;
  Picture(3).Move(m, false);
  Update(20);
  Picture(3).colorFilters = {{0, 30, 10, -5, 1}, {2, 5, 0, 0, 1}};
  Game_SaveCursor cursor;
  // WriteSaveData runs once under BeginMeasure and again under BeginWrite, and the bytes are taken
  // from cursor.buffer after the second pass.
  cursor.BeginMeasure();
  globals_->PictureList.WriteSaveData(cursor);
  cursor.BeginWrite();
  globals_->PictureList.WriteSaveData(cursor);
  const std::vector<uint8_t> bytes = cursor.buffer;

  Game_PictureList list;
  Game_SaveCursor in;
  // Read back at the current format, the whole buffer must be consumed.
  ASSERT_TRUE(ReadPart(list, bytes, kSaveFormatVersion, in));
  EXPECT_EQ(in.position, bytes.size());
  ASSERT_EQ(list.pictures.size(), 1u);
  const Game_Picture& p = list.pictures[0];
  EXPECT_EQ(p.colorFilters, Picture(3).colorFilters);
  EXPECT_EQ(p.moveFramesLeft, 40);
  EXPECT_EQ(p.moveFrames, 60);
  // The change runs on toward the saved destination from a new record's start (x 0).
  EXPECT_NEAR(p.Shown(p.x, p.xFrom), 130.0 * 20 / 60, 1e-9);
}

// Picture 1 is a capture and picture 2 has an empty name; after reading, only picture 3 remains.
TEST_F(PictureSaveTest, CapturesAndNamelessPicturesAreDropped) {
  const auto blob = PythonBytes(std::string(kLayout) +
                                "out(part([pic(137, 1, b'<SCREENSHOT>', capture=2), "
                                "pic(137, 2, b''), pic(137, 3)]))\n");
  Game_PictureList list;
  Game_SaveCursor cursor;
  ASSERT_TRUE(ReadPart(list, blob, 137, cursor));
  ASSERT_EQ(list.pictures.size(), 1u);
  EXPECT_EQ(list.pictures[0].number, 3);
}

TEST_F(PictureSaveTest, DamagedPartsEndCleanly) {
  WriteImage("a.png", 8, 8, {kRed});
  const auto blobs = PythonByteLines(std::string(kLayout) +
                                     "full = part([pic(140), pic(140, 8)])\n"
                                     "out(full[:len(full) - 30])\n"  // ends inside picture 8
                                     "out(part([pic(140, mfl=40, mf=0, divx=0, divy=5000)]))\n"
                                     "out(part([pic(140, divx=5000, divy=5000)]))\n"
                                     "out(part([pic(140)])[:-32] + struct.pack('<i', 10**9))\n"
                                     "out(part([pic(140, filters=[[3, 1]])]))\n"
                                     "out(struct.pack('<h', 30000))\n");
  ASSERT_EQ(blobs.size(), 6u);
  Game_PictureList list;
  Game_SaveCursor cursor;
  // The cut ends inside the second picture: the read still returns true but marks the overrun.
  EXPECT_TRUE(ReadPart(list, blobs[0], 140, cursor));
  EXPECT_TRUE(cursor.overrun);

  // Loading images makes cell handles from the 8 × 8 a.png; the 0 division is raised to 1, and 1 ×
  // 5000 cells cannot fit, which is reported.
  ASSERT_TRUE(ReadPart(list, blobs[1], 140, cursor, true));
  ASSERT_EQ(list.pictures.size(), 1u);
  Game_Picture& odd = list.pictures[0];
  EXPECT_EQ(odd.divisionsX, 1);           // raised from 0
  EXPECT_EQ(odd.cellHandles.size(), 1u);  // 1 x 5000 does not fit an 8 x 8 image
  EXPECT_FALSE(TakeError().empty());
  // The picture has 40 frames left but a total of 0; drawing raises the total to 1.
  odd.Draw(true);  // frames 0 with frames left: never divides by 0
  EXPECT_EQ(odd.moveFrames, 1);

  // 5000 × 5000 divisions give the error checked below, and a single cell handle is kept.
  ASSERT_TRUE(ReadPart(list, blobs[2], 140, cursor, true));
  EXPECT_NE(TakeError().find("10000個以上"), std::string::npos);
  EXPECT_EQ(list.pictures[0].cellHandles.size(), 1u);

  // Format 137 and later end with a filter count (4 bytes) and seven ints (28 bytes); cutting 32
  // bytes and writing a count of 10^9 makes the read run out of data, with true still returned.
  EXPECT_TRUE(ReadPart(list, blobs[3], 140, cursor));  // a filter count of 10^9
  EXPECT_TRUE(cursor.overrun);

  // A filter given with two values is padded with zeros to five.
  ASSERT_TRUE(ReadPart(list, blobs[4], 140, cursor));
  EXPECT_EQ(list.pictures[0].colorFilters, (std::vector<std::vector<int32_t>>{{3, 1, 0, 0, 0}}));

  // A count of 30000 with no picture bodies fails outright and leaves the list empty.
  EXPECT_FALSE(ReadPart(list, blobs[5], 140, cursor));  // 30000 pictures in two bytes
  EXPECT_TRUE(cursor.overrun);
  EXPECT_TRUE(list.pictures.empty());
}

}  // namespace
}  // namespace picturetest
