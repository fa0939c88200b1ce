// Lookup semantics of the message catalogue: languages, the result ring, misses and
// language switches.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "catalogue/catalogue.h"
#include "game_globals.h"

namespace {

struct KnownRow {
  const char* key;
  const char* english;
};

// Rows of different kinds: given English, English that is the key itself, texts whose
// key ends in a blank, holds a backslash, CR LF line breaks or half-width katakana.
constexpr KnownRow kKnownRows[] = {
    {"エラー", "Error"},
    {"←", "←"},
    {"New", "New"},
    {"マップEv %d ", "MapEv %d "},
    {"行 ", "index "},
    {"ｺﾓﾝ%d/", "Common%d/"},
    {"エラー：\\v[の「]」が見つかりません", "ERROR: Cannot find ] of \\v["},
    {"24ビットカラーの画面モードでは、\r\nウィンドウモードでの起動ができません。\r\n強制的に全画面"
     "で起動"
     "します。",
     "Window mode is unavailable\r\nin 24bit Color mode. \r\nSwitching to full-screen."},
    {"DB読込 ERROR7：変数を格納すべき場所に文字列を代入しようとしました (タイプ名を%dに)",
     "DB読込 ERROR7：変数を格納すべき場所に文字列を代入しようとしました (タイプ名を%dに)"},
    {"FPS[描画%d=%lld.%lldms<%s>/内部%d]ﾏｳｽX%d Y%d/ｽﾌﾟﾗｲﾄ%d枚 [(%d.%dk)Ev処理]=%s",
     "FPS[Screen%d=%lld.%lldms<%s>/Inner%d]MouseX%d Y%d/Sprite%d [(%d.%dk)Ev time]=%s"},
};

TEST(CatalogueLookup, KnownKeysInBothLanguages) {
  ScopedGlobals globals;
  for (const KnownRow& row : kKnownRows) {
    globals->UiLanguage = 0;
    EXPECT_STREQ(LookupMessageUtf8(row.key), row.key);
    EXPECT_EQ(LookupMessageCopy(row.key), row.key);
    globals->UiLanguage = 1;
    EXPECT_STREQ(LookupMessageUtf8(row.key), row.english);
    EXPECT_EQ(LookupMessageCopy(row.key), row.english);
  }
}

TEST(CatalogueLookup, WideLookupGivesTheSameRows) {
  ScopedGlobals globals;
  globals->UiLanguage = 1;
  EXPECT_STREQ(LookupMessageWide(L"エラー"), L"Error");
  EXPECT_STREQ(LookupMessageWide(L"読み込み失敗"), L"Read Failure");
  EXPECT_STREQ(LookupMessageWide(L"no such key"), L"<ERROR STRING>");
  EXPECT_STREQ(LookupMessageWide(nullptr), L"<ERROR STRING>");
  globals->UiLanguage = 0;
  EXPECT_STREQ(LookupMessageWide(L"エラー"), L"エラー");
}

TEST(CatalogueLookup, KeysDifferInWidthLineBreaksAndBlanks) {
  ScopedGlobals globals;
  globals->UiLanguage = 1;
  const char* misses[] = {
      "マップEv %d",                                         // trailing blank dropped
      "ｴﾗｰ",                                                 // half-width for full-width
      "コモン%d/",                                           // full-width for half-width
      "DB操作：CSV読み書き データベース指定がおかしいです",  // ASCII for ideographic space
      "起動に失敗しました。\nすでにGame.exeが実行されている可能性があります。",
      "エラー：\v[の「]」が見つかりません",  // a single backslash typed as "\v"
      "Error",                               // an English text is no key
      "",
      nullptr,
  };
  for (const char* key : misses) {
    EXPECT_STREQ(LookupMessageUtf8(key), "<ERROR STRING>") << (key ? key : "(null)");
    EXPECT_EQ(LookupMessageCopy(key), "<ERROR STRING>");
  }
}

TEST(CatalogueLookup, FoundTextSurvivesTwentyNineFoundLookupsAndMissesUseNoSlot) {
  ScopedGlobals globals;
  globals->UiLanguage = 1;
  const char* first = LookupMessageUtf8("エラー");
  for (int i = 0; i < 29; ++i) {
    ASSERT_STREQ(LookupMessageUtf8("ボタン1"), "Button 1");
    ASSERT_STREQ(LookupMessageUtf8("no such key"), "<ERROR STRING>");
    LookupMessageCopy("読み込み失敗");
    LookupMessageWide(L"読み込み失敗");
  }
  EXPECT_STREQ(first, "Error");
  const char* thirtieth = LookupMessageUtf8("読み込み失敗");
  EXPECT_STREQ(thirtieth, "Read Failure");
  EXPECT_STREQ(first, "Read Failure");  // the 30th found key took its slot
}

TEST(CatalogueLookup, LanguageSwitchKeepsEarlierResults) {
  ScopedGlobals globals;
  globals->UiLanguage = 0;
  const char* japanese = LookupMessageUtf8("エラー");
  globals->UiLanguage = 1;
  const char* english = LookupMessageUtf8("エラー");
  EXPECT_STREQ(japanese, "エラー");
  EXPECT_STREQ(english, "Error");
}

TEST(CatalogueLookup, UnknownLanguageFindsNothingUntilItIsBack) {
  ScopedGlobals globals;
  globals->UiLanguage = 2;
  EXPECT_STREQ(LookupMessageUtf8("エラー"), "<ERROR STRING>");
  EXPECT_EQ(LookupMessageCopy("エラー"), "<ERROR STRING>");
  EXPECT_STREQ(LookupMessageWide(L"エラー"), L"<ERROR STRING>");
  globals->UiLanguage = -1;
  EXPECT_STREQ(LookupMessageUtf8("エラー"), "<ERROR STRING>");
  globals->UiLanguage = 1;
  EXPECT_STREQ(LookupMessageUtf8("エラー"), "Error");
  EXPECT_STREQ(LookupMessageWide(L"エラー"), L"Error");
}

TEST(CatalogueLookup, WideTableFollowsTheLanguageOnItsOwnCalls) {
  ScopedGlobals globals;
  globals->UiLanguage = 0;
  const wchar_t* before = LookupMessageWide(L"エラー");
  globals->UiLanguage = 1;
  EXPECT_STREQ(LookupMessageUtf8("エラー"), "Error");
  EXPECT_STREQ(before, L"エラー");  // static text: a rebuild never invalidates it
  EXPECT_STREQ(LookupMessageWide(L"エラー"), L"Error");
}

// The download worker copies its texts while the game thread keeps looking up; neither
// may ever see a text torn by the other (run under the sanitizers).
TEST(CatalogueLookup, WorkerCopiesWhileTheGameThreadLooksUp) {
  ScopedGlobals globals;
  globals->UiLanguage = 1;
  std::vector<std::string> copies;
  std::thread worker([&] {
    for (int i = 0; i < 2000; ++i) {
      copies.push_back(LookupMessageCopy("ファイル %s のダウンロードに失敗しました"));
    }
  });
  for (int i = 0; i < 2000; ++i) {
    ASSERT_STREQ(LookupMessageUtf8("ボタン15"), "Button 15");
  }
  worker.join();
  for (const std::string& text : copies) ASSERT_EQ(text, "Failed to download file %s");
}

}  // namespace
