/*
 * Checks that Game_System's save part matches, byte for byte, a layout written by a Python script
 * for eight format versions, and that reading those bytes restores the record. FixtureParts runs
 * the script, FixturePart picks the bytes of one version, FixtureRecord builds the record those
 * bytes describe, and Written serialises a record in a measuring pass followed by a writing pass.
 * The tests read the part of each format, cut or damage the bytes, push lists and texts past their
 * limits, and build records from a screen environment. Each test holds a ScopedGlobals, so globals
 * it changes, such as the interface language, stay inside that test.
 */
#include <gtest/gtest.h>

#include <string>

#include "game_globals.h"
#include "presentation/game_system.h"
#include "save/save_cursor.h"
#include "support/python_bytes.h"

namespace {

// The system part as the layout table gives it, written by Python for format `version`
// (items of newer formats left out, the four extra bytes of formats up to 96 put in).
const std::vector<int> kFixtureVersions = {96, 98, 100, 101, 126, 137, 138, 140};
// The script prints one hex line per format, in the order of its own version loop, which must stay
// equal to kFixtureVersions. An item tagged v of zero or more goes into every format from v on,
// and one tagged -v only into formats up to v. At 98 the item tagged -96 is left out and the one
// tagged 98 is put in; at 96 it is the other way round. t16 and t32 write a text as a 16- or
// 32-bit length that counts the closing NUL, then the bytes, then that NUL.
std::vector<std::vector<uint8_t>> FixtureParts() {
  return PythonByteLines(R"PY(
def t16(s):
    b = s.encode()
    return struct.pack('<h', len(b) + 1) + b + b'\0'
def t32(s):
    b = s.encode()
    return struct.pack('<i', len(b) + 1) + b + b'\0'
items = [
 (0, struct.pack('<BBii', 7, 8, 1234, 55) + struct.pack('<ii', 3, -3)
     + struct.pack('<f', 1.0) + struct.pack('<i', 0) + struct.pack('<i', 42)
     + struct.pack('<8i', 10, 20, 30, 40, 1, 2, 3, 4)
     + struct.pack('<16h', *range(1, 17))
     + struct.pack('<9i', 22, 5, 1, 2, 6, 3, 4, 1, 200)
     + struct.pack('<Bh', 1, 12) + struct.pack('<ii', 16, 5)
     + struct.pack('<4h', 320, 137, 150, 400) + struct.pack('<3i', 120, 1000000, 1)
     + struct.pack('<B', 1)),
 (-96, b'\xAA\xBB\xCC\xDD'),
 (0, struct.pack('<i', 1)),
 (98, struct.pack('<ii', 2, 1)),
 (100, struct.pack('<iiB', 3, 30, 1)
     + struct.pack('<i', 2) + t32('Alice') + t32('ボブ')
     + struct.pack('<i', 5) + struct.pack('<5i', -1, 4, -2, -1, 7)
     + struct.pack('<5i', 1, 2, 3, 4, 5)),
 (101, struct.pack('<6i', 65, 1, 66, 2, 67, 4)),
 (102, struct.pack('<h', 3)),
 (103, t16('A text') + t16('')),
 (104, struct.pack('<i', 999)),
 (106, struct.pack('<3i', 90, 80, 70)),
 (108, t16('bgm.ogg') + struct.pack('<3i', 100, 110, 5000) + t16('') + struct.pack('<3i', 0, 0, 0)),
 (109, t16('pano.png') + t16('fog.png') + struct.pack('<B', 0)),
 (110, struct.pack('<B', 1)),
 (119, t16('ra') + t16('rc') + t16('rb')),
 (121, struct.pack('<i', 4)), (122, struct.pack('<i', 2)), (124, struct.pack('<i', 1)),
 (126, struct.pack('<i', 9)), (128, struct.pack('<i', 1)), (129, struct.pack('<ii', 1, 6)),
 (130, struct.pack('<i', 0)), (131, struct.pack('<i', 1)),
 (132, struct.pack('<4i', 70, 80, -5, 6)),
 (134, struct.pack('<B', 1)), (136, struct.pack('<B', 0)),
 (137, struct.pack('<4i', 1, 1, 0, 1) + struct.pack('<12i', *range(100, 112))
     + struct.pack('<12i', *range(200, 212))),
 (138, struct.pack('<4i', 1, 14, 14, 1) + t32('rd')
     + struct.pack('<i', 5) + t32('Font A') + t32('') + t32('') + t32('') + t32('')),
]
for version in [96, 98, 100, 101, 126, 137, 138, 140]:
    out = b''
    for v, b in items:
        if (v < 0 and version <= -v) or (v >= 0 and version >= v):
            out += b
    print(out.hex())
)PY");
}

// Returns an empty part when the version is not listed or no line came back for it, which the
// first test takes to mean python3 was missing.
std::vector<uint8_t> FixturePart(int version) {
  // Static, so the script runs once per process and every test shares its output.
  static const std::vector<std::vector<uint8_t>> parts = FixtureParts();
  for (size_t i = 0; i < kFixtureVersions.size() && i < parts.size(); ++i) {
    if (kFixtureVersions[i] == version) return parts[i];
  }
  return {};
}

// The record the fixture describes (at format 140).
Game_System FixtureRecord() {
  Game_System s;
  // These four fill the leading '<BBii' group of the first item.
  s.reservedByte1 = 7, s.reservedByte2 = 8, s.secondsClock = 1234, s.reservedValue1 = 55;
  // The fixture holds -3 in this field, so writing with 30 rows turns row 25 into -3. A read gives
  // -3 back, which the round-trip test puts into its expected record.
  s.currentBgmRow = 3, s.currentBgsRow = 25;  // 25 is a spare row of a 30-row type
  s.systemVariable0 = 42;
  s.messageX = 10, s.messageY = 20, s.choiceX = 30, s.choiceY = 40;
  s.decideSe = 1, s.cursorSe = 2, s.cancelSe = 3, s.nextChoiceCursor = 4;
  int16_t n = 1;
  // Numbers the sixteen tone and flash fields 1 to 16 in this order, matching the '<16h' range(1,
  // 17) of the fixture.
  for (int16_t* f : {&s.toneR, &s.toneG, &s.toneB, &s.toneTargetR, &s.toneTargetG, &s.toneTargetB,
                     &s.toneStartR, &s.toneStartG, &s.toneStartB, &s.toneRemaining, &s.toneTotal,
                     &s.flashR, &s.flashG, &s.flashB, &s.flashRemaining, &s.flashTotal}) {
    *f = n++;
  }
  // Together with the next line, these are the nine ints 22, 5, 1, 2, 6, 3, 4, 1, 200 of the
  // fixture, in that order.
  s.messageFontSize = 22, s.panoramaNumber = 5, s.panoramaSpeedX = 1, s.panoramaSpeedY = 2;
  s.fogNumber = 6, s.fogSpeedX = 3, s.fogSpeedY = 4, s.fogBlendKind = 1, s.fogOpacity = 200;
  s.eventsMoveWhileBusy = 1, s.partyChipValue = 12;
  s.messageCursorX = 320, s.messageCursorOffsetY = 137, s.textInputX = 150, s.textInputY = 400;
  s.cameraFollowOff = 1, s.shadowOffset = 2, s.mouseEnabled = 1;
  s.transitionIndex = 3, s.transitionFrames = 30, s.transitionFlag = 1;
  // Written as a 4-byte count of 2 followed by two t32 texts. The second text is six UTF-8 bytes,
  // so its length field is 7.
  s.partyStrings = {"Alice", "ボブ"};
  s.followerChipValues = {-1, 4, -2, -1, 7};
  s.choiceCursorBlend = 1, s.panoramaParallax = 2, s.fogParallax = 3;
  s.keyInputConfirmMode = 4, s.keyInputCancelMode = 5;
  s.followerSpacing = 3;
  s.systemTextA = "A text";
  s.frameCounter = 999, s.bgmMasterVolume = 90, s.bgsMasterVolume = 80, s.seMasterVolume = 70;
  s.currentBgmFile = "bgm.ogg", s.bgmVolume = 100, s.bgmSpeed = 110, s.bgmLoopStart = 5000;
  s.panoramaFileName = "pano.png", s.fogFileName = "fog.png";
  s.mouseCursorShown = 0, s.followersEnabled = 1;
  // The fixture holds these in the order ra, rc, rb, so the writer puts C before B.
  s.reservedTextA = "ra", s.reservedTextB = "rb", s.reservedTextC = "rc";
  s.characterDrawOffset = 4, s.textInputStyle = 2, s.routeNoWait = 1, s.rubyFontSize = 9;
  // Written interleaved, each key code followed by its pad bits: 65, 1, 66, 2, 67, 4.
  s.keyCodes = {65, 66, 67}, s.padBits = {1, 2, 4};
  s.tileMode = 1, s.pictureNearestFilter = 1, s.fontThickness = 6, s.mapFloatDrawing = 0;
  s.saveWithoutTiles = 1, s.diagonalSpeedPercentX = 70, s.diagonalSpeedPercentY = 80;
  s.cameraOffsetX = -5, s.cameraOffsetY = 6;
  s.padPovEnabled = 1, s.padStickEnabled = 0;
  s.tileAreaRowHint = 1, s.effectsEnabled = 1, s.hueModeA = 0, s.hueModeB = 1;
  // With the next two lines these are the twelve ints 100 to 111 of the version-137 item, A's six
  // before B's. The two lines after hold the twelve from 200, in the same shape.
  s.hsbTargetA = {100, 101, 102}, s.blurTargetA = 103, s.hsbRemainingA = 104;
  s.blurRemainingA = 105, s.hsbTargetB = {106, 107, 108}, s.blurTargetB = 109;
  s.hsbRemainingB = 110, s.blurRemainingB = 111;
  s.hsbStartA = {200, 201, 202}, s.blurStartA = 203, s.hsbTotalA = 204, s.blurTotalA = 205;
  s.hsbStartB = {206, 207, 208}, s.blurStartB = 209, s.hsbTotalB = 210, s.blurTotalB = 211;
  // The last of these, 1, is what a read hands back as the language. The fontNames line that
  // follows gives the five names counted by the '<i', 5 after the 'rd' text.
  s.mapMasked = 1, s.choiceMargin = 14, s.choiceYAdjust = 14, s.languageOverride = 1;
  s.reservedTextD = "rd";
  s.fontNames = {"Font A", "", "", "", ""};
  return s;
}

// The measuring pass finds the size before the writing pass fills the buffer. Both passes must end
// at the same position, so an item visited by one pass and not the other fails the check. Both
// passes get the same two counts of 30, the row counts the comment on currentBgsRow refers to.
std::vector<uint8_t> Written(const Game_System& s) {
  Game_SaveCursor cursor;
  cursor.BeginMeasure();
  s.WriteSaveData(cursor, 30, 30);
  const size_t measured = cursor.position;
  cursor.BeginWrite();
  s.WriteSaveData(cursor, 30, 30);
  EXPECT_EQ(cursor.position, measured);
  return cursor.buffer;
}

}  // namespace

TEST(GameSystemSave, WritesTheLayoutByteForByte) {
  ScopedGlobals globals;
  const std::vector<uint8_t> expected = FixturePart(140);
  ASSERT_FALSE(expected.empty()) << "python3 is needed for this fixture";
  EXPECT_EQ(Written(FixtureRecord()), expected);
}

TEST(GameSystemSave, ReadsTheFixtureAndRoundTrips) {
  ScopedGlobals globals;
  Game_SaveCursor cursor;
  // Reads as format 140, the newest format the fixture holds.
  cursor.BeginRead(FixturePart(140), 140, true);
  Game_System read;
  int language = 0;
  ASSERT_TRUE(read.ReadSaveData(cursor, language));
  // Every byte of the part is consumed, with none left over and none missing.
  EXPECT_EQ(cursor.position, cursor.buffer.size());
  EXPECT_FALSE(cursor.overrun);
  EXPECT_EQ(language, 1);
  EXPECT_EQ(read.currentBgsRow, -3);
  EXPECT_EQ(read.partyStrings, (std::vector<std::string>{"Alice", "ボブ"}));
  EXPECT_EQ(read.fontNames[0], "Font A");
  EXPECT_EQ(read.hsbStartB[2], 208);
  // Writing what was read gives the fixture again, so every saved field came through.
  Game_System expected = FixtureRecord();
  // Row 25 came back as -3, so the expected record takes the value the read gives. Every other
  // field must match the fixture record.
  expected.currentBgsRow = -3;
  EXPECT_EQ(Written(read), Written(expected));
}

// frameStep and frameSkipIndex are written as 0.25 and 2, yet the read record holds 1.0 and 0. A
// loaded save therefore does not take them from the bytes.
TEST(GameSystemSave, FrameStepAndSkipIndexKeepTheRunningValues) {
  ScopedGlobals globals;
  Game_System written = FixtureRecord();
  written.frameStep = 0.25f;
  written.frameSkipIndex = 2;
  Game_SaveCursor cursor;
  cursor.BeginRead(Written(written), 140, true);
  Game_System read;
  int language = 0;
  ASSERT_TRUE(read.ReadSaveData(cursor, language));
  EXPECT_EQ(read.frameStep, 1.0f);
  EXPECT_EQ(read.frameSkipIndex, 0);
}

TEST(GameSystemSave, OlderFormatsEndWhereTheirItemsEnd) {
  ScopedGlobals globals;
  struct Case {
    int version;
    bool hasShadow, hasTransition, hasKeys, hasRuby, hasEffects, hasFonts;
  };
  // Each flag turns on at the first format whose part holds its item: shadow at 98, transition and
  // key-input modes at 100, and key codes at 101. Ruby size follows at 126, diagonal speed and hue
  // effects at 137, and font names and language at 138.
  const Case cases[] = {
      {96, false, false, false, false, false, false}, {98, true, false, false, false, false, false},
      {100, true, true, false, false, false, false},  {101, true, true, true, false, false, false},
      {126, true, true, true, true, false, false},    {137, true, true, true, true, true, false},
      {138, true, true, true, true, true, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.version);
    Game_SaveCursor cursor;
    cursor.BeginRead(FixturePart(k.version), static_cast<int16_t>(k.version), true);
    Game_System read;
    // A default record supplies the value each field must keep when its format has no item for it.
    const Game_System fresh;
    // -7 marks a language the read did not touch; formats below 138 have no override to apply.
    int language = -7;
    ASSERT_TRUE(read.ReadSaveData(cursor, language));
    EXPECT_EQ(cursor.position, cursor.buffer.size());
    EXPECT_EQ(read.cameraFollowOff, 1);  // every format has it, after the version-96 bytes
    EXPECT_EQ(read.shadowOffset, k.hasShadow ? 2 : fresh.shadowOffset);
    EXPECT_EQ(read.transitionFrames, k.hasTransition ? 30 : fresh.transitionFrames);
    // The key-input modes sit in the version-100 item, so they follow the transition flag rather
    // than a key flag of their own.
    EXPECT_EQ(read.keyInputCancelMode, k.hasTransition ? 5 : fresh.keyInputCancelMode);
    EXPECT_EQ(read.keyCodes[1], k.hasKeys ? 66 : fresh.keyCodes[1]);
    EXPECT_EQ(read.padBits[2], k.hasKeys ? 4 : fresh.padBits[2]);
    EXPECT_EQ(read.rubyFontSize, k.hasRuby ? 9 : fresh.rubyFontSize);
    EXPECT_EQ(read.diagonalSpeedPercentX, k.hasEffects ? 70 : fresh.diagonalSpeedPercentX);
    EXPECT_EQ(read.hsbTotalB, k.hasEffects ? 210 : fresh.hsbTotalB);
    EXPECT_EQ(read.fontNames[0], k.hasFonts ? "Font A" : "");
    EXPECT_EQ(language, k.hasFonts ? 1 : -7);
  }
}

TEST(GameSystemSave, LanguageOverrideSwitchesTheInterfaceLanguage) {
  ScopedGlobals globals;
  // Any positive override gives 1, and zero or a negative one gives 0. The exception is -1, which
  // leaves the caller's value alone: 5 gives 1, -4 gives 0, and -1 keeps -7.
  for (const auto& [stored, expected] : {std::pair{5, 1}, {1, 1}, {0, 0}, {-4, 0}, {-1, -7}}) {
    Game_System written = FixtureRecord();
    written.languageOverride = stored;
    Game_SaveCursor cursor;
    cursor.BeginRead(Written(written), 140, true);
    Game_System read;
    int language = -7;
    ASSERT_TRUE(read.ReadSaveData(cursor, language));
    EXPECT_EQ(language, expected) << stored;
  }
  // Without a language argument, the read applies the override to the global UiLanguage instead;
  // here 1 becomes 0.
  globals->UiLanguage = 1;
  Game_System written = FixtureRecord();
  written.languageOverride = 0;
  Game_SaveCursor cursor;
  cursor.BeginRead(Written(written), 140, true);
  Game_System read;
  ASSERT_TRUE(read.ReadSaveData(cursor));
  EXPECT_EQ(globals->UiLanguage, 0);
}

TEST(GameSystemSave, TruncatedPartSetsOverrunAndKeepsWhatWasRead) {
  ScopedGlobals globals;
  const std::vector<uint8_t> whole = FixturePart(140);
  // Cut inside the message positions: the ints before the cut are read, the rest stays.
  std::vector<uint8_t> cut(whole.begin(), whole.begin() + 30 + 4 * 3 + 2);
  Game_SaveCursor cursor;
  cursor.BeginRead(cut, 140, true);
  Game_System read;
  int language = 0;
  EXPECT_FALSE(read.ReadSaveData(cursor, language));
  EXPECT_TRUE(cursor.overrun);
  EXPECT_EQ(read.systemVariable0, 42);
  EXPECT_EQ(read.choiceX, 30);
  // The half-read int is not stored: choiceY keeps -1, and so does toneTotal further on.
  EXPECT_EQ(read.choiceY, -1);
  EXPECT_EQ(read.toneTotal, -1);

  // Every shorter prefix fails cleanly.
  for (size_t n = 0; n < whole.size(); n += 7) {
    Game_SaveCursor c;
    c.BeginRead(std::vector<uint8_t>(whole.begin(), whole.begin() + n), 140, true);
    Game_System s;
    EXPECT_FALSE(s.ReadSaveData(c, language)) << n;
    EXPECT_TRUE(c.overrun);
  }
}

TEST(GameSystemSave, DamagedCountsAreRefusedBeforeAnythingIsSized) {
  ScopedGlobals globals;
  std::vector<uint8_t> bytes = FixturePart(140);
  // The party-string count sits right after the transition flag (offset 183).
  for (int32_t count : {-1, 1000000000}) {
    // Stores the count little-endian: -1 as FF FF FF FF, and 1000000000 as 00 CA 9A 3B.
    for (int i = 0; i < 4; ++i) bytes[183 + i] = static_cast<uint8_t>(uint32_t(count) >> (8 * i));
    Game_SaveCursor cursor;
    cursor.BeginRead(bytes, 140, true);
    Game_System read;
    int language = 0;
    EXPECT_FALSE(read.ReadSaveData(cursor, language));
    EXPECT_TRUE(cursor.overrun);
    // The list is still empty, so the count was refused before any string was sized or read.
    EXPECT_TRUE(read.partyStrings.empty());
  }
}

TEST(GameSystemSave, FollowerValuesStayFiveAndFontNamesAtMostFive) {
  ScopedGlobals globals;
  Game_System written = FixtureRecord();
  // Seven of each go in; the read keeps the first five followers and the first five font names, in
  // order.
  written.followerChipValues = {9, 8, 7, 6, 5, 4, 3};
  written.fontNames = {"a", "b", "c", "d", "e", "f", "g"};
  Game_SaveCursor cursor;
  cursor.BeginRead(Written(written), 140, true);
  Game_System read;
  int language = 0;
  ASSERT_TRUE(read.ReadSaveData(cursor, language));
  EXPECT_EQ(read.followerChipValues, (std::vector<int32_t>{9, 8, 7, 6, 5}));
  EXPECT_EQ(read.fontNames, (std::vector<std::string>{"a", "b", "c", "d", "e"}));

  // Reuses the cursor and the record. BeginRead starts over on the new bytes, and the read
  // replaces both lists instead of adding to them. One follower is padded with -1 to five, and one
  // font name still gives five entries.
  written.followerChipValues = {9};
  written.fontNames = {"a"};
  cursor.BeginRead(Written(written), 140, true);
  ASSERT_TRUE(read.ReadSaveData(cursor, language));
  EXPECT_EQ(read.followerChipValues, (std::vector<int32_t>{9, -1, -1, -1, -1}));
  EXPECT_EQ(read.fontNames.size(), 5u);
}

TEST(GameSystemSave, LongTextsAreCutAtACharacterBoundary) {
  ScopedGlobals globals;
  Game_System written = FixtureRecord();
  // 10923 three-byte characters: 32769 bytes; the cut keeps 10922 of them (32766 bytes).
  std::string text;
  for (int i = 0; i < 10923; ++i) text += "あ";
  written.systemTextA = text;
  Game_SaveCursor cursor;
  cursor.BeginRead(Written(written), 140, true);
  Game_System read;
  int language = 0;
  ASSERT_TRUE(read.ReadSaveData(cursor, language));
  // 32766 bytes plus the NUL counted by the 16-bit length make 32767, the largest int16. One more
  // whole character would not fit, and part of one is not kept.
  EXPECT_EQ(read.systemTextA.size(), 32766u);
  EXPECT_EQ(read.systemTextA, text.substr(0, 32766));
  // The cut does not run into the next text, which still reads empty.
  EXPECT_EQ(read.systemTextB, "");
}

TEST(GameSystem, DefaultsFollowTheScreen) {
  struct Case {
    int width, scale, tile, version;
    int font, ruby, margin;
  };
  // Font size, ruby size and both choice margins come from width, scale, tile and data version.
  // The version-229 case gives -999 to both margins.
  for (const Case& k : {Case{640, 2, 32, 10000, 12, 5, 7}, Case{800, 1, 32, 10000, 28, 10, 14},
                        Case{640, 1, 16, 229, 22, 10, -999}}) {
    Game_SystemEnvironment env;
    env.screenWidth = k.width;
    env.screenScale = k.scale;
    env.tileSize = k.tile;
    env.gameDataVersion = k.version;
    // A skip index of 7 is stored as 2, with a step of 0.25, in each case.
    env.frameSkipIndex = 7;
    Game_System s(env);
    EXPECT_EQ(s.messageFontSize, k.font);
    EXPECT_EQ(s.rubyFontSize, k.ruby);
    EXPECT_EQ(s.choiceMargin, k.margin);
    EXPECT_EQ(s.choiceYAdjust, k.margin);
    // Ten tiles across: 320 for 32-pixel tiles, 160 for 16-pixel ones.
    EXPECT_EQ(s.messageCursorX, 10 * k.tile);
    EXPECT_EQ(s.frameSkipIndex, 2);
    EXPECT_EQ(s.frameStep, 0.25f);
  }
  Game_SystemEnvironment env;
  env.tileSize = 48;
  Game_System s(env);
  EXPECT_EQ(s.messageCursorOffsetY, 206);  // 4.3 x 48 = 206.4
  EXPECT_EQ(s.textInputX, 225);            // 4.7 x 48 = 225.6
  EXPECT_EQ(s.textInputY, 600);
  EXPECT_EQ(s.toneRemaining, -1);
  EXPECT_EQ(s.followerChipValues, std::vector<int32_t>(5, -1));
  EXPECT_EQ(s.keyCodes, (std::array<int32_t, 3>{144, 145, 146}));
  EXPECT_TRUE(s.MainInterpreter.isMain);
}

TEST(GameSystem, EnvironmentFromTheGlobals) {
  ScopedGlobals globals;
  globals->ScreenWidth = 1600;
  globals->ScreenScale = 2;
  globals->TileSize = 16;
  Game_SystemEnvironment env = Game_SystemEnvironment::FromGlobals();
  env.frameSkipIndex = 1;  // the running frame-skip setting, given by the caller
  Game_System s(env);
  // A 1600-wide screen at scale 2 gets the font size of the 800-wide scale-1 case, while its
  // choice margin is 7 rather than 14.
  EXPECT_EQ(s.messageFontSize, 28);
  EXPECT_EQ(s.messageCursorX, 160);
  // A skip index of 1 gives a step of 0.5.
  EXPECT_EQ(s.frameStep, 0.5f);
  EXPECT_EQ(s.choiceMargin, 7);
}
