// The system part of a save: always written in the newest layout, read with the version
// gates of older formats.
#include <algorithm>

#include "game_globals.h"
#include "platform/win.h"
#include "presentation/game_system.h"
#include "save/save_cursor.h"
#include "save/save_items.h"

using save_items::Get;
using save_items::GetAll;
using save_items::PutAll;

namespace {

// Rows of the ten spare rows at the end of a sound type hold sounds played by file name;
// a save stores them as -3 and keeps the file name instead.
int32_t SavedSoundRow(int32_t row, int32_t rowCount) {
  // A row in the last ten of its type is saved as -3: with 50 rows, rows 40..49 become -3 and row
  // 39 is kept. The threshold comes from the row count passed in, so the writer must be given the
  // current count of that sound type.
  return row >= rowCount - 10 ? -3 : row;
}

// Writes the count, then each text as text32; GetTextList32 reads exactly this layout back.
void PutTextList32(Game_SaveCursor& c, const std::vector<std::string>& list) {
  c.WriteInt32(static_cast<int32_t>(list.size()));
  for (const std::string& text : list) c.WriteText32(text);
}

// A counted list of text32 items; each item is at least its 4-byte count, so a count that
// cannot fit in the bytes left is refused before the list is sized.
bool GetTextList32(Game_SaveCursor& c, std::vector<std::string>& list) {
  int32_t count = 0;
  if (!c.ReadInt32(count) || !c.CheckCount(count, 4)) return false;
  // The list is read into a temporary, so on any failed read `list` keeps its old contents.
  std::vector<std::string> read(static_cast<size_t>(count));
  for (std::string& text : read) {
    if (!c.ReadText32(text)) {
      return false;
    }
  }
  list = std::move(read);
  return true;
}

}  // namespace

// Passes the row counts of system-database types 1 and 2 as the BGM and BGS counts that
// SavedSoundRow needs.
bool Game_System::WriteSaveData(Game_SaveCursor& cursor) const {
  Game_Database& db = G().SystemDatabase;
  return WriteSaveData(cursor, db.GetDataCount(1), db.GetDataCount(2));
}

// Writes every field in the newest layout and always returns true. ReadSaveData reads the same
// sequence, with later fields behind version gates, so a field added or moved here must be added
// at the same place there, behind a new format version.
bool Game_System::WriteSaveData(Game_SaveCursor& c, int32_t bgmRowCount,
                                int32_t bgsRowCount) const {
  // The two values after the sound rows (frameStep, frameSkipIndex) are written but are 8 bytes
  // the reader skips.
  PutAll(c, reservedByte1, reservedByte2, secondsClock, reservedValue1,
         SavedSoundRow(currentBgmRow, bgmRowCount), SavedSoundRow(currentBgsRow, bgsRowCount),
         frameStep, frameSkipIndex, systemVariable0);
  PutAll(c, messageX, messageY, choiceX, choiceY, decideSe, cursorSe, cancelSe, nextChoiceCursor);
  PutAll(c, toneR, toneG, toneB, toneTargetR, toneTargetG, toneTargetB, toneStartR, toneStartG,
         toneStartB, toneRemaining, toneTotal, flashR, flashG, flashB, flashRemaining, flashTotal);
  PutAll(c, messageFontSize, panoramaNumber, panoramaSpeedX, panoramaSpeedY, fogNumber, fogSpeedX,
         fogSpeedY, fogBlendKind, fogOpacity);
  PutAll(c, eventsMoveWhileBusy, partyChipValue, keyRepeatDelay, keyRepeatInterval);
  PutAll(c, messageCursorX, messageCursorOffsetY, textInputX, textInputY);
  PutAll(c, typingSpeed, defaultTextSpeed, messageOpenDelay, choiceWindowFade);
  PutAll(c, cameraFollowOff, shadowOffset, mouseEnabled, transitionIndex, transitionFrames,
         transitionFlag);
  PutTextList32(c, partyStrings);
  c.WriteInt32(static_cast<int32_t>(followerChipValues.size()));
  for (int32_t v : followerChipValues) c.WriteInt32(v);
  PutAll(c, choiceCursorBlend, panoramaParallax, fogParallax, keyInputConfirmMode,
         keyInputCancelMode);
  // Key codes and pad bits are interleaved, one pair per index, matching the read loop.
  for (size_t i = 0; i < keyCodes.size(); ++i) PutAll(c, keyCodes[i], padBits[i]);
  PutAll(c, followerSpacing);
  c.WriteText16(systemTextA);
  c.WriteText16(systemTextB);
  PutAll(c, frameCounter, bgmMasterVolume, bgsMasterVolume, seMasterVolume);
  c.WriteText16(currentBgmFile);
  PutAll(c, bgmVolume, bgmSpeed, bgmLoopStart);
  c.WriteText16(currentBgsFile);
  PutAll(c, bgsVolume, bgsSpeed, bgsLoopStart);
  c.WriteText16(panoramaFileName);
  c.WriteText16(fogFileName);
  PutAll(c, mouseCursorShown, followersEnabled);
  // The reserved texts are stored in the order A, C, B.
  c.WriteText16(reservedTextA);
  c.WriteText16(reservedTextC);
  c.WriteText16(reservedTextB);
  PutAll(c, characterDrawOffset, textInputStyle, routeNoWait, rubyFontSize, tileMode,
         pictureNearestFilter, fontThickness, mapFloatDrawing, saveWithoutTiles,
         diagonalSpeedPercentX, diagonalSpeedPercentY, cameraOffsetX, cameraOffsetY);
  PutAll(c, padPovEnabled, padStickEnabled, tileAreaRowHint, effectsEnabled, hueModeA, hueModeB);
  PutAll(c, hsbTargetA, blurTargetA, hsbRemainingA, blurRemainingA, hsbTargetB, blurTargetB,
         hsbRemainingB, blurRemainingB);
  PutAll(c, hsbStartA, blurStartA, hsbTotalA, blurTotalA, hsbStartB, blurStartB, hsbTotalB,
         blurTotalB);
  PutAll(c, mapMasked, choiceMargin, choiceYAdjust, languageOverride);
  // Unlike the single texts above, this one uses the text32 form.
  c.WriteText32(reservedTextD);
  PutTextList32(c, fontNames);
  return true;
}

// UiLanguage is passed by reference, so only a save with a language override (format 138 and
// later) changes it; the value is stored back even when reading failed part way.
bool Game_System::ReadSaveData(Game_SaveCursor& cursor) {
  int language = G().UiLanguage;
  const bool ok = ReadSaveData(cursor, language);
  G().UiLanguage = language;
  // Cursor visibility reaches the platform only from format 109, the first format that stores
  // mouseCursorShown; older saves leave the platform cursor as it is.
  if (cursor.formatVersion >= 109) Win_SetMouseCursorShown(mouseCursorShown);
  return ok;
}

// Reads the fields in the order WriteSaveData writes them. Each `if (v < N) return true` ends an
// older format, and the fields after it keep their current values. A failed read returns false,
// and fields read before it keep their new values.
bool Game_System::ReadSaveData(Game_SaveCursor& c, int& uiLanguage) {
  const int v = c.formatVersion;
  // frameStep and frameSkipIndex are skipped: the running values stay.
  if (!GetAll(c, reservedByte1, reservedByte2, secondsClock, reservedValue1, currentBgmRow,
              currentBgsRow) ||
      !c.Skip(8) || !GetAll(c, systemVariable0)) {
    return false;
  }
  if (!GetAll(c, messageX, messageY, choiceX, choiceY, decideSe, cursorSe, cancelSe,
              nextChoiceCursor) ||
      !GetAll(c, toneR, toneG, toneB, toneTargetR, toneTargetG, toneTargetB, toneStartR, toneStartG,
              toneStartB, toneRemaining, toneTotal, flashR, flashG, flashB, flashRemaining,
              flashTotal) ||
      !GetAll(c, messageFontSize, panoramaNumber, panoramaSpeedX, panoramaSpeedY, fogNumber,
              fogSpeedX, fogSpeedY, fogBlendKind, fogOpacity) ||
      !GetAll(c, eventsMoveWhileBusy, partyChipValue, keyRepeatDelay, keyRepeatInterval) ||
      !GetAll(c, messageCursorX, messageCursorOffsetY, textInputX, textInputY) ||
      !GetAll(c, typingSpeed, defaultTextSpeed, messageOpenDelay, choiceWindowFade)) {
    return false;
  }
  // Formats up to 96 have four extra bytes before cameraFollowOff, which the writer never
  // produces.
  if (v <= 96 && !c.Skip(4)) return false;
  if (!GetAll(c, cameraFollowOff)) return false;
  if (v < 98) return true;
  if (!GetAll(c, shadowOffset, mouseEnabled)) return false;
  if (v < 100) return true;
  if (!GetAll(c, transitionIndex, transitionFrames, transitionFlag)) return false;
  if (!GetTextList32(c, partyStrings)) return false;
  int32_t chipCount = 0;
  // CheckCount refuses a count that cannot fit at 4 bytes each in what is left, before any value
  // is read.
  if (!c.ReadInt32(chipCount) || !c.CheckCount(chipCount, 4)) return false;
  // Every follower keeps exactly one value: extra values are read and dropped, missing
  // ones take the party's value (-1).
  std::vector<int32_t> chips(kFollowerChipCount, -1);
  // A save with 3 values fills slots 0..2 and leaves the rest at -1. A save with more values than
  // slots still consumes all of them, so the cursor stays aligned.
  for (int32_t i = 0; i < chipCount; ++i) {
    int32_t value = 0;
    if (!c.ReadInt32(value)) return false;
    if (static_cast<size_t>(i) < chips.size()) chips[static_cast<size_t>(i)] = value;
  }
  followerChipValues = std::move(chips);
  if (!GetAll(c, choiceCursorBlend, panoramaParallax, fogParallax, keyInputConfirmMode,
              keyInputCancelMode)) {
    return false;
  }
  if (v < 101) return true;
  // Reads as many pairs as keyCodes holds; the save carries no count, so the array size must equal
  // the writer's.
  for (size_t i = 0; i < keyCodes.size(); ++i) {
    if (!GetAll(c, keyCodes[i], padBits[i])) return false;
  }
  if (v < 102) return true;
  if (!GetAll(c, followerSpacing)) return false;
  if (v < 103) return true;
  if (!c.ReadText16(systemTextA) || !c.ReadText16(systemTextB)) return false;
  if (v < 104) return true;
  if (!GetAll(c, frameCounter)) return false;
  if (v < 106) return true;
  if (!GetAll(c, bgmMasterVolume, bgsMasterVolume, seMasterVolume)) return false;
  if (v < 108) return true;
  if (!c.ReadText16(currentBgmFile) || !GetAll(c, bgmVolume, bgmSpeed, bgmLoopStart) ||
      !c.ReadText16(currentBgsFile) || !GetAll(c, bgsVolume, bgsSpeed, bgsLoopStart)) {
    return false;
  }
  if (v < 109) return true;
  // The panorama, fog and reserved texts can carry text tokens.
  if (!c.ReadTokenText16(panoramaFileName) || !c.ReadTokenText16(fogFileName) ||
      !GetAll(c, mouseCursorShown)) {
    return false;
  }
  if (v < 110) return true;
  if (!GetAll(c, followersEnabled)) return false;
  if (v < 119) return true;
  if (!c.ReadTokenText16(reservedTextA) || !c.ReadTokenText16(reservedTextC) ||
      !c.ReadTokenText16(reservedTextB)) {
    return false;
  }
  // One int32 each, added one format at a time.
  const std::pair<int, int32_t*> laterValues[] = {{121, &characterDrawOffset},
                                                  {122, &textInputStyle},
                                                  {124, &routeNoWait},
                                                  {126, &rubyFontSize},
                                                  {128, &tileMode},
                                                  {129, &pictureNearestFilter},
                                                  {129, &fontThickness},
                                                  {130, &mapFloatDrawing},
                                                  {131, &saveWithoutTiles},
                                                  {132, &diagonalSpeedPercentX},
                                                  {132, &diagonalSpeedPercentY},
                                                  {132, &cameraOffsetX},
                                                  {132, &cameraOffsetY}};
  for (const auto& [from, field] : laterValues) {
    if (v < from) return true;
    if (!c.ReadInt32(*field)) return false;
  }
  if (v < 134) return true;
  if (!GetAll(c, padPovEnabled)) return false;
  if (v < 136) return true;
  if (!GetAll(c, padStickEnabled)) return false;
  if (v < 137) return true;
  if (!GetAll(c, tileAreaRowHint, effectsEnabled, hueModeA, hueModeB) ||
      !GetAll(c, hsbTargetA, blurTargetA, hsbRemainingA, blurRemainingA, hsbTargetB, blurTargetB,
              hsbRemainingB, blurRemainingB) ||
      !GetAll(c, hsbStartA, blurStartA, hsbTotalA, blurTotalA, hsbStartB, blurStartB, hsbTotalB,
              blurTotalB)) {
    return false;
  }
  if (v < 138) return true;
  if (!GetAll(c, mapMasked, choiceMargin, choiceYAdjust, languageOverride)) return false;
  // -1 keeps the current language; 0 or below selects language 0 and anything above selects 1, so
  // 2 maps to 1 and -5 to 0.
  if (languageOverride != -1) uiLanguage = languageOverride <= 0 ? 0 : 1;
  if (!c.ReadText32(reservedTextD)) return false;
  std::vector<std::string> names;
  if (!GetTextList32(c, names)) return false;
  // Font slots 0..4 only.
  names.resize(kFontSlotCount);
  fontNames = std::move(names);
  return true;
}
