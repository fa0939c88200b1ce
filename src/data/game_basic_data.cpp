#include "data/game_basic_data.h"

#include <algorithm>
#include <cstdio>

#include "catalogue/catalogue.h"
#include "data/data_cursor.h"
#include "data/data_file.h"
#include "data/data_report.h"
#include "data/data_settings.h"
#include "data/text_convert.h"
#include "platform/file.h"

namespace {

constexpr char kTitleKey[] = "新規ゲーム名";
constexpr int kNewestEditorVersion = 319;
constexpr int16_t kOldDataVersion = 229;

template <typename T>
void GrowTo(std::vector<T>& list, size_t n) {
  if (list.size() < n) list.resize(n);
}

std::string DamagedText() {
  return LookupMessageUtf8(
      "基本情報データ Game.dat が破損しているか、この実行ファイルが古くて読み込めません");
}

void ShowDamaged() {
  ShowDataErrorBox(DamagedText(), true);
}

std::string VersionText(int version) {
  char text[32];
  std::snprintf(text, sizeof text, "%d.%02d", version / 100, version % 100);
  return text;
}

}  // namespace

// Built with the global objects, while the interface is still English.
Game_BasicData::Game_BasicData() {
  FillDefaults(LookupEnglishMessage(kTitleKey));
}

void Game_BasicData::SetDefaults() {
  FillDefaults(LookupMessageUtf8(kTitleKey));
}

void Game_BasicData::FillDefaults(std::string title) {
  // Bytes 22 to 33 are switches that default to on.
  settingBytes = {32, 8, 8, 1, 60, 1, 0, 3, 0, 0, 0, 6, 6, 0, 0, 4, 4, 1,
                  0,  1, 0, 0, 1,  1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0};
  settingStrings.assign(kDefaultStringCount, std::string());
  settingStrings[kStringTitle] = std::move(title);
  settingWords = {0, 1, 1, 2, 2, 4, 4, 8, 8, 16, 16, 32, 32, 64, 64, 10000, 640, 480, 319, 0, 0, 0};
  isUtf8 = -1;
}

int32_t Game_BasicData::Load(std::string_view path, bool showErrors) {
  return LoadFile(path, showErrors) == Game_BasicDataLoad::Loaded ? 1 : 0;
}

Game_BasicDataLoad Game_BasicData::LoadFile(std::string_view path, bool showErrors) {
  Game_DataCursor cursor;
  Game_BasicDataLoad result = Game_BasicDataLoad::Loaded;
  if (!ReadWholeDataFile(path, cursor)) {
    // A file that is there but cannot be read whole (too large, unreadable) is no missing one.
    result = File_GetSize(path) >= 0 ? Game_BasicDataLoad::Damaged : Game_BasicDataLoad::NotFound;
  } else if (!ReadBody(cursor, showErrors)) {
    result = Game_BasicDataLoad::Damaged;
  }
  if (result == Game_BasicDataLoad::NotFound && showErrors) {
    const char* format = LookupMessageUtf8(
        "基本情報データ %s が見つかりません。\r\n\r\n以下のどちらかの理由が考えられます。"
        "\r\n\r\n・ファイルが存在しない。\r\n・暗号化ファイルとGame.exeのバージョンが異なる。");
    ShowDataMessageBox(LookupMessageUtf8("読み込みエラー"), FormatMessageText(format, {path}));
  } else if (result == Game_BasicDataLoad::Damaged && showErrors) {
    // Start-up reads Game.dat before the game runs, when the error box stays quiet: the
    // player is told in a box, which names the file.
    ShowDataMessageBox(LookupMessageUtf8("読み込みエラー"),
                       DamagedText() + "\r\n\r\n " + std::string(path));
  } else if (result == Game_BasicDataLoad::Damaged) {
    ShowDamaged();
  }
  return result;
}

int32_t Game_BasicData::Read(Game_DataCursor& cursor, bool showErrors) {
  if (ReadBody(cursor, showErrors)) return 1;
  ShowDamaged();
  return 0;
}

bool Game_BasicData::ReadBody(Game_DataCursor& cursor, bool showErrors) {
  Game_DataFileHeader header;
  if (!OpenDataFileBody(cursor, 'M', DataHeaderLayout::kGameDat10, header)) return false;
  isUtf8 = cursor.textsAreUtf8 ? 1 : 0;

  const int32_t byteCount = cursor.ReadInt32();
  if (!cursor.CheckCount(byteCount, 1)) {
    return false;
  }
  GrowTo(settingBytes, static_cast<size_t>(byteCount));
  for (int32_t i = 0; i < byteCount; ++i) settingBytes[i] = cursor.ReadSignedByte();

  // The strings that follow are already in the game's own code page.
  const int code = settingBytes[kByteCodePage];
  if (code >= 2) {
    DataSettings().CodePageIndex = code % 100;
    DataSettings().UiLanguage = 1;
  } else {
    DataSettings().CodePageIndex = 1;
    DataSettings().UiLanguage = std::clamp<int>(settingBytes[kByteLanguage], 0, 1);
  }
  // The game's files may be stored under names in its code page (unpacked without converting).
  File_SetNameCodePage(CodePageOfLocale(GameCodePageName()));

  const int32_t stringCount = cursor.ReadInt32();
  if (!cursor.CheckCount(stringCount, 4)) {
    return false;
  }
  GrowTo(settingStrings, static_cast<size_t>(stringCount));
  for (int32_t i = 0; i < stringCount; ++i) settingStrings[i] = cursor.ReadString();

  const int32_t trailerOffset = cursor.ReadInt32();
  const int32_t pieceCount = cursor.ReadInt32();
  // Each piece needs an int16 in both tables somewhere in the file.
  if (cursor.overrun || pieceCount < 0 || static_cast<uint64_t>(pieceCount) * 4 > cursor.Size()) {
    return false;
  }
  settingStrings[2].assign(static_cast<size_t>(pieceCount), '\0');

  const int32_t wordCount = cursor.ReadInt32();
  if (!cursor.CheckCount(wordCount, 2)) {
    return false;
  }
  GrowTo(settingWords, static_cast<size_t>(wordCount));
  for (int32_t i = 0; i < wordCount; ++i) settingWords[i] = cursor.ReadInt16();

  const int editorVersion = settingWords[kWordEditorVersion];
  if (showErrors && editorVersion > kNewestEditorVersion) {
    const char* format = LookupMessageUtf8(
        "編集されたゲームデータのバージョンよりGame.exeのバージョンの方が\r\n古いため、クラッシュ"
        "する可能性があります。\r\nその場合は新しいGame.exeを使用してください。\r\n\r\nゲームデー"
        "タのバージョン:%s\r\nGame.exeのバージョン:%s");
    ShowDataMessageBox(
        LookupMessageUtf8("エラー"),
        FormatMessageText(format, {VersionText(editorVersion), VersionText(kNewestEditorVersion)}));
  }

  const int32_t tableA = cursor.ReadInt32();
  const int32_t tableB = cursor.ReadInt32();
  if (pieceCount >= 1) {
    std::vector<int16_t> a(static_cast<size_t>(pieceCount));
    std::vector<int16_t> b(a.size());
    cursor.Seek(tableA);
    for (int16_t& v : a) v = cursor.ReadInt16();
    cursor.Seek(tableB);
    for (int16_t& v : b) v = cursor.ReadInt16();
    for (size_t i = 0; i < a.size(); ++i) {
      const auto offset = static_cast<uint16_t>(a[i] + b[i]);
      // A piece that points outside the file contributes a NUL.
      settingStrings[2][i] = offset < cursor.Size() ? static_cast<char>(cursor.buffer[offset]) : 0;
    }
  }
  if (cursor.overrun) {
    return false;
  }

  const bool trailerOk = trailerOffset >= 0 && static_cast<size_t>(trailerOffset) < cursor.Size() &&
                         (cursor.buffer[static_cast<size_t>(trailerOffset)] == 0xC2 ||
                          cursor.buffer[static_cast<size_t>(trailerOffset)] == 0xC3);
  cursor.Release();
  if (!trailerOk) {
    return false;
  }
  PutInRange();
  return true;
}

void Game_BasicData::PutInRange() {
  for (size_t i = 1; i <= 14; ++i) settingWords[i] = std::max<int16_t>(settingWords[i], 1);
  auto& width = settingWords[kWordScreenWidth];
  auto& height = settingWords[kWordScreenHeight];
  width = std::clamp<int16_t>(width, 100, 1920);
  height = std::clamp<int16_t>(height, 100, 1440);
  if (settingBytes[kByteScreenSize] == 0) {
    // The screen follows the tile size (20 x 15 tiles). A byte that is no tile size leaves
    // the tile size at 32 at start-up, so the screen is that of 32-pixel tiles.
    const int tile = settingBytes[kByteTileSize];
    const bool tileSize = tile == 16 || tile == 32 || tile == 40 || tile == 48;
    width = static_cast<int16_t>(tileSize ? tile * 20 : 640);
    height = static_cast<int16_t>(tileSize ? tile * 15 : 480);
  }
  if (isUtf8 != 1 && settingWords[kWordVersion] >= 10000)
    settingWords[kWordVersion] = kOldDataVersion;
}
