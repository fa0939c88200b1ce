/*
 * Checks that a character's save part is written and read exactly as the byte rows produced by an
 * embedded Python script, one row set per format version. FixtureCharacter builds the in-memory
 * character whose fields match those rows, and Written serializes it. The tests compare a write
 * with the version-140 bytes and read those bytes back. They also read each older format, check
 * code-page name handling, feed truncated and damaged input, and check that out-of-range positions
 * are clamped on read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "map/game_character.h"
#include "map_fixture.h"
#include "save/save_cursor.h"
#include "support/python_bytes.h"

namespace {

// The order must match the order of the script's print lines, because Fixture pairs versions and
// lines by position. Each version gets every row whose start version is at or below it, so 114
// carries rows 0 and 112 but not 115.
const std::vector<int> kVersions = {111, 114, 119, 132, 137, 138, 139, 140};

// The character part as its row table gives it, from Python, one line per format of
// kVersions, then the same at 140 with the names in code page 932.
const std::vector<std::vector<uint8_t>>& Fixtures() {
  // The vector is static, so the script runs only once per test binary. Names are a 16-bit length
  // that counts the trailing zero, then the bytes and the zero. The route options are emitted in
  // the order 1, 2, 3, 0, 4, 5, so options {1,3,4,5,2,1} are stored as 3,4,5,1,2,1.
  static const std::vector<std::vector<uint8_t>> lines = PythonByteLines(R"PY(
def name(s, cp):
    b = s.encode('cp932' if cp else 'utf-8')
    return struct.pack('<H', len(b) + 1) + b + b'\0'
def route(options, commands):
    out = bytes([options[i] for i in (1, 2, 3, 0, 4, 5)]) + struct.pack('<i', len(commands))
    for code, args, text in commands:
        t = text.encode()
        out += struct.pack('<BB', code, len(args)) + struct.pack('<%di' % len(args), *args)
        out += struct.pack('<B', len(t) + 1) + t + b'\0'
    return out
def part(version, cp):
    items = [
     (0, struct.pack('<iiiiBi', 5, 3, 4, 2, 1, -1) + name('キャラ.png', cp)
         + struct.pack('<4h', 200, 1, 4, 2) + struct.pack('<BB', 1, 0)
         + route([1, 3, 4, 5, 2, 1], [(12, [7, -1], 'go'), (0, [], '')])
         + route([0, 3, 3, 3, 3, 2], [])
         + struct.pack('<6h', 1, 4, 5, 3, 1, 0) + struct.pack('<BBB', 1, 0, 1)
         + struct.pack('<i', 2) + struct.pack('<2i', 10, -20)),
     (112, struct.pack('<BB', 0, 1)),
     (115, struct.pack('<4i', 6579300, 30, 7, 1)),
     (120, struct.pack('<i', 2)),
     (133, struct.pack('<3i', -50, 20, 9)),
     (138, struct.pack('<h', 2) + name('', cp) + name('影.png', cp)
         + struct.pack('<iBii', 17, 2, 3, -4)),
     (139, struct.pack('<i', 1)),
     (140, struct.pack('<i', (3 << 16) | 4)),
    ]
    return b''.join(b for v, b in items if version >= v)
for v in [111, 114, 119, 132, 137, 138, 139, 140]:
    print(part(v, False).hex())
print(part(140, True).hex())
)PY");
  return lines;
}

// Gives an empty vector for a version not in kVersions, or when the script printed fewer lines
// than expected. The tests use that empty result to detect a missing python3.
std::vector<uint8_t> Fixture(int version) {
  const auto& lines = Fixtures();
  for (size_t i = 0; i < kVersions.size() && i < lines.size(); ++i) {
    if (kVersions[i] == version) return lines[i];
  }
  return {};
}

// Each value here matches a packed field of the script's rows, in the same order. A change on
// either side breaks the byte-for-byte comparison.
Game_Character FixtureCharacter() {
  Game_Character c;
  c.id = 5, c.x = 3, c.y = 4, c.lift = 2, c.erased = 1, c.tileGraphic = -1;
  c.SetGraphic("キャラ.png");
  c.opacity = 200, c.blendMode = 1, c.direction = 4, c.pattern = 2;
  c.tempRouteActive = 1, c.through = 0;
  c.moveRoute.options = {1, 3, 4, 5, 2, 1};
  Game_MoveCommand step;
  step.code = 12, step.args = {7, -1}, step.text = "go";
  c.moveRoute.commands = {step, Game_MoveCommand{}};
  c.moveType = 1, c.moveSpeed = 4, c.moveFrequency = 5, c.animSpeed = 3;
  c.routeIndex = 1, c.savedRouteIndex = 0;
  c.directionFix = 1, c.alwaysOnTop = 0, c.facedPlayer = 1;
  c.savedNumbers = {10, -20};
  c.walkAnime = 0, c.stepAnime = 1;
  c.blinkColor = 6579300, c.blinkPeriod = 30, c.blinkCounter = 7, c.blinkMode = 1;
  c.stepSize = 2;
  c.fadeTarget = -50, c.fadeDuration = 20, c.fadeRemaining = 9;
  c.SetOverlayGraphic("影.png", 2);
  c.fixedCell = 17, c.maskMode = 2, c.pixelOffsetX = 3, c.pixelOffsetY = -4;
  c.animateAsWalking = 1;
  c.standPattern = 4, c.pageDirection = 3;
  return c;
}

// The measure pass only advances the position, and the write pass then fills the buffer. The check
// requires both passes to cover the same length.
std::vector<uint8_t> Written(const Game_Character& c) {
  Game_SaveCursor cursor;
  cursor.BeginMeasure();
  c.WriteSaveData(cursor);
  const size_t measured = cursor.position;
  cursor.BeginWrite();
  c.WriteSaveData(cursor);
  EXPECT_EQ(cursor.position, measured);
  return cursor.buffer;
}

}  // namespace

TEST(CharacterSave, WritesTheRowsByteForByte) {
  ScopedGlobals globals;
  ASSERT_FALSE(Fixture(140).empty()) << "python3 is needed for this fixture";
  EXPECT_EQ(Written(FixtureCharacter()), Fixture(140));
}

TEST(CharacterSave, ReadsBackWhatWasWritten) {
  ScopedGlobals globals;
  Game_SaveCursor cursor;
  cursor.BeginRead(Fixture(140), 140, true);
  Game_Character c;
  ASSERT_TRUE(c.ReadSaveData(cursor));
  EXPECT_EQ(cursor.position, cursor.buffer.size());
  const Game_Character expected = FixtureCharacter();
  EXPECT_EQ(c.graphicName, expected.graphicName);
  EXPECT_EQ(c.moveRoute, expected.moveRoute);
  EXPECT_EQ(c.savedRoute, expected.savedRoute);
  EXPECT_EQ(c.overlayGraphics, expected.overlayGraphics);
  EXPECT_EQ(c.standPattern, 4);
  EXPECT_EQ(c.pageDirection, 3);
  // The fine position follows the cell and the pixel offsets.
  EXPECT_EQ(c.realX, 64 * 3 + 12);
  EXPECT_EQ(c.realY, 64 * 4 - 16);
  EXPECT_EQ(Written(c), Fixture(140));
}

TEST(CharacterSave, OlderFormatsStopWhereTheirRowsStop) {
  ScopedGlobals globals;
  for (int version : kVersions) {
    SCOPED_TRACE(version);
    Game_SaveCursor cursor;
    cursor.BeginRead(Fixture(version), static_cast<int16_t>(version), true);
    Game_Character c;
    const Game_Character fresh;
    ASSERT_TRUE(c.ReadSaveData(cursor));
    EXPECT_EQ(cursor.position, cursor.buffer.size());
    EXPECT_EQ(c.savedNumbers, (std::vector<int32_t>{10, -20}));
    EXPECT_EQ(c.stepAnime, version >= 112 ? 1 : fresh.stepAnime);
    EXPECT_EQ(c.walkAnime, version >= 112 ? 0 : fresh.walkAnime);
    EXPECT_EQ(c.blinkPeriod, version >= 115 ? 30 : fresh.blinkPeriod);
    EXPECT_EQ(c.stepSize, version >= 120 ? 2 : fresh.stepSize);
    EXPECT_EQ(c.fadeDuration, version >= 133 ? 20 : fresh.fadeDuration);
    EXPECT_EQ(c.overlayGraphics.size(), version >= 138 ? 2u : 0u);
    // Formats before 138 have no pixel offsets, so realX comes only from the cell.
    EXPECT_EQ(c.realX, version >= 138 ? 64 * 3 + 12 : 64 * 3);
    EXPECT_EQ(c.animateAsWalking, version >= 139 ? 1 : 0);
    EXPECT_EQ(c.standPattern, version >= 140 ? 4 : fresh.standPattern);
  }
}

TEST(CharacterSave, CodePageNamesAreConvertedButOverlayNamesAreNot) {
  ScopedGlobals globals;
  globals->CodePageIndex = 1;  // code page 932
  const auto& lines = Fixtures();
  ASSERT_EQ(lines.size(), kVersions.size() + 1);
  Game_SaveCursor cursor;
  cursor.BeginRead(lines.back(), 140, false);
  Game_Character c;
  ASSERT_TRUE(c.ReadSaveData(cursor));
  // With CodePageIndex 1 the main graphic name is converted to UTF-8 on read, but overlay names
  // keep the bytes as read.
  EXPECT_EQ(c.graphicName, "キャラ.png");
  ASSERT_EQ(c.overlayGraphics.size(), 2u);
  EXPECT_EQ(c.overlayGraphics[1], "\x89\x65.png");  // the code-page bytes of "影", as stored
}

TEST(CharacterSave, DamagedPartsAreRefusedBeforeAnythingIsSized) {
  ScopedGlobals globals;
  const std::vector<uint8_t> whole = Fixture(140);
  // Every fifth prefix length, starting at 0 and stopping short of the full part, must be refused
  // and must set overrun.
  for (size_t n = 0; n < whole.size(); n += 5) {
    Game_SaveCursor cursor;
    cursor.BeginRead(std::vector<uint8_t>(whole.begin(), whole.begin() + n), 140, true);
    Game_Character c;
    EXPECT_FALSE(c.ReadSaveData(cursor)) << n;
    EXPECT_TRUE(cursor.overrun);
  }
  // The saved-number count: negative, or more than the bytes left.
  Game_Character plain;
  std::vector<uint8_t> bytes = Written(plain);
  // After the count: 2 + 16 + 4 + 12 + 2 + 4 + 1 + 8 + 4 + 4 = 57 bytes.
  const size_t countAt = bytes.size() - 57 - 4;
  // Written little-endian, 0xFFFFFFFF reads as -1, and 0x10000000 asks for far more numbers than
  // bytes remain. Both must fail while savedNumbers is still empty.
  for (uint32_t count : {0xFFFFFFFFu, 0x10000000u}) {
    for (int i = 0; i < 4; ++i) bytes[countAt + i] = static_cast<uint8_t>(count >> (8 * i));
    Game_SaveCursor cursor;
    cursor.BeginRead(bytes, 140, true);
    Game_Character c;
    EXPECT_FALSE(c.ReadSaveData(cursor));
    EXPECT_TRUE(cursor.overrun);
    EXPECT_TRUE(c.savedNumbers.empty());
  }
}

TEST(CharacterSave, PositionsFarOutsideAnyMapAreClamped) {
  ScopedGlobals globals;
  // At tile size 48 a cell is 96 quarter pixels. The expected realX is 96 times the clamped cell
  // plus 4 times the clamped pixel offset.
  globals->TileSize = 48;
  Game_Character far;
  far.x = 2000000000;
  far.y = -2000000000;
  far.pixelOffsetX = 1 << 30;
  Game_SaveCursor cursor;
  cursor.BeginRead(Written(far), 140, true);
  Game_Character c;
  ASSERT_TRUE(c.ReadSaveData(cursor));
  EXPECT_EQ(c.x, kMaxCharacterCell);
  EXPECT_EQ(c.y, -kMaxCharacterCell);
  EXPECT_EQ(c.pixelOffsetX, kMaxPixelOffset);
  EXPECT_EQ(c.realX, 96 * kMaxCharacterCell + 4 * kMaxPixelOffset);
  // The real position is derived from the clamped cell and offset, so the read character has no
  // distance left to travel.
  EXPECT_FALSE(c.IsMoving());
}
