// Loading: the order of LoadEntrySound's checks, the name tests of the scan, the error
// boxes as Game_ErrorLog.txt records them, and sounds by file name with their cache.
#include "sound_fixture.h"

#include "interpreter/event_location.h"

namespace {

// One box as the error log holds it.
std::string Box(const std::string& l1, const std::string& l2, const std::string& l3) {
  return l1 + "\r\n" + l2 + "\r\n" + l3 + "\r\n--------------------\r\n";
}

class SoundLoadTest : public SoundTest {
 protected:
  SoundLoadTest() {
    Tone("x.wav", 440, 0.2);
    Make("x.ogg", "oggenc -Q " + G().DataPath + "x.wav -o {}");
    for (const char* copy : {"theme.mid.ogg", "theme.Mid", "x.OGG", "x.Ogg", "x.png.ogg"}) {
      Make(copy, "cp " + G().DataPath + "x.ogg {}");
    }
  }
};

TEST_F(SoundLoadTest, ChecksInTheirOrder) {
  Row(0, 0, "x.ogg");
  Row(2, 0, "x.wav");
  for (int setting : {0, 1, 2}) {
    G().SEandBGM = setting;
    for (int kind : {0, 1, 2}) {
      EXPECT_TRUE(manager().LoadEntrySound(kind, -1));
      const bool allowed = kind == 2 ? setting == 1 : setting == 2;
      if (!allowed) {
        EXPECT_TRUE(manager().LoadEntrySound(kind, 0)) << setting << kind;
      }
    }
  }
  EXPECT_EQ(Snd_SoundCount(), 0);
  G().SEandBGM = 3;
  // A file-name row: true without reading anything.
  EXPECT_TRUE(manager().LoadEntrySound(0, kRows));
  // A BGM row marked MIDI is refused before that test.
  Game_SoundManager::TableSet(manager().midiState, kRows, 1);
  EXPECT_FALSE(manager().LoadEntrySound(0, kRows));
  // Loaded once; a second request loads nothing but sets the loading settings again.
  EXPECT_TRUE(manager().LoadEntrySound(0, 0));
  EXPECT_EQ(Snd_Inspect(manager().RowHandle(0, 0)).streamed, true);
  EXPECT_TRUE(manager().LoadEntrySound(2, 0));
  EXPECT_EQ(Snd_Inspect(manager().RowHandle(2, 0)).streamed, false);
  EXPECT_EQ(Snd_SoundCount(), 2);
  RecordingSoundPlatform platform;
  EXPECT_TRUE(manager().LoadEntrySound(0, 0));
  EXPECT_EQ(platform.Only({"SetLoadOption", "SetLoadMode", "LoadFromMem"}),
            (std::vector<std::string>{"SetLoadOption 0", "SetLoadMode 2"}));
  EXPECT_EQ(ErrorLog(), "");
}

TEST_F(SoundLoadTest, TheScanMarksOggNamesAndMidiFilesCaseBySuffix) {
  Row(0, 0, "x.ogg");
  Row(0, 1, "x.OGG");
  Row(0, 2, "x.Ogg");
  Row(0, 3, "theme.mid.ogg");
  Row(0, 4, "theme.Mid");
  Make("song.mid", "(printf MThd > {})");
  Row(0, 5, "song.mid");
  RecordingSoundPlatform platform;
  G().MidiAvailable = 1;
  manager().ScanSoundEntries();
  const auto& ogg = manager().oggRow[0];
  EXPECT_EQ(std::vector<int32_t>(ogg.begin(), ogg.begin() + 6),
            (std::vector<int32_t>{1, 1, 0, 1, 0, 0}));
  EXPECT_EQ(std::vector<int32_t>(manager().midiState.begin(), manager().midiState.begin() + 6),
            (std::vector<int32_t>{0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(platform.Only({"MidiAdd"}), (std::vector<std::string>{"MidiAdd 4 6"}));
  EXPECT_TRUE(manager().entriesScanned);
  // theme.mid.ogg and theme.Mid are played as sounds.
  EXPECT_TRUE(manager().LoadEntrySound(0, 3));
  EXPECT_TRUE(manager().LoadEntrySound(0, 4));
  EXPECT_FALSE(manager().LoadEntrySound(0, 5));
  EXPECT_EQ(ErrorLog(), "");
}

TEST_F(SoundLoadTest, ErrorBoxesSayWhatIsWrong) {
  const std::string location = FormatEventLocation();
  Row(0, 1, "");
  EXPECT_FALSE(manager().LoadEntrySound(0, 1));
  std::string expected = Box("音声ファイル読み込みエラー",
                             "ｼｽﾃﾑDBﾀｲﾌﾟ1-1 のファイル名を読み込もうとしましたが空欄です。"
                             "ファイル名を設定してください。",
                             location);
  Row(1, 2, "gone.ogg");
  EXPECT_FALSE(manager().LoadEntrySound(1, 2));
  expected += Box("音声ファイル読み込みエラー",
                  "ｼｽﾃﾑDBﾀｲﾌﾟ2-2:" + G().DataPath + "gone.ogg が見つかりません", location);
  Row(1, 3, "theme.mid.ogg");
  EXPECT_FALSE(manager().LoadEntrySound(1, 3));
  expected +=
      Box("音声ファイル読み込みエラー  BGSにMIDIが設定されています", "theme.mid.ogg", location);
  Row(2, 4, "theme.mid.ogg");
  EXPECT_FALSE(manager().LoadEntrySound(2, 4));
  expected +=
      Box("音声ファイル読み込みエラー　SEにMIDIが設定されています", "theme.mid.ogg", location);
  // A MIDI BGM missing at the scan: one box there, then not-found boxes at each request.
  Row(0, 5, "lost.mid");
  manager().ScanSoundEntries();
  expected +=
      Box("MIDI読み込みエラー", "[初期化]MIDIファイル Type1-5:lost.mid が見つかりません\n", "");
  EXPECT_EQ(manager().midiState[5], -1);
  EXPECT_FALSE(manager().LoadEntrySound(0, 5));
  expected += Box("音声ファイル読み込みエラー",
                  "ｼｽﾃﾑDBﾀｲﾌﾟ1-5:" + G().DataPath + "lost.mid が見つかりません", location);
  // By file name: an image name warns and loads on; a missing file has its own box.
  manager().LoadFileSound(0, kRows, "x.png.ogg");
  expected += Box("音声ファイル読み込みエラー　強制終了の可能性があります",
                  "ｻｳﾝﾄﾞ:ﾌｧｲﾙ「Data/x.png.ogg」は画像ファイルの可能性があります", location);
  EXPECT_NE(manager().fileSoundCache[0]["Data/x.png.ogg"], 0);
  manager().LoadFileSound(2, kRows, "none.wav");
  expected +=
      Box("音声ファイル読み込みエラー", "ｻｳﾝﾄﾞ:ﾌｧｲﾙ「Data/none.wav」が見つかりません\n", "");
  EXPECT_EQ(ErrorLog(), expected);
}

TEST_F(SoundLoadTest, BytesNoDecoderTakesPlayNothingAndShowNothing) {
  Make("bad.ogg", "head -c 3000 /dev/urandom > {}");
  Row(2, 0, "bad.ogg");
  EXPECT_FALSE(manager().LoadEntrySound(2, 0));
  manager().Play(2, 0, 0, 0, 0);
  Frame();
  EXPECT_EQ(Snd_SoundCount(), 0);
  EXPECT_EQ(ErrorLog(), "");
}

TEST_F(SoundLoadTest, TheFileCacheKeepsANameUntilItIsCleared) {
  // A failed load leaves an entry of 0 behind: neither retried nor reported again.
  EXPECT_EQ(manager().PlayFile(2, 0, 0, 100, 100, 0, "none.wav"), kRows);
  const std::string once = ErrorLog();
  EXPECT_NE(once, "");
  manager().PlayFile(2, 0, 0, 100, 100, 0, "none.wav");
  EXPECT_EQ(ErrorLog(), once);
  // Loading a sampled file into a row that held MIDI forgets the MIDI song.
  RecordingSoundPlatform platform;
  Game_SoundManager::TableSet(manager().midiState, kRows, 1);
  manager().LoadFileSound(0, kRows, "x.ogg");
  EXPECT_EQ(manager().midiState[kRows], 0);
  EXPECT_EQ(platform.Only({"MidiDelete"}),
            (std::vector<std::string>{"MidiDelete " + std::to_string(kRows + 1)}));
  EXPECT_EQ(manager().oggRow[0][kRows], 1);
  // A MIDI file by name goes to the MIDI player on every request, never into the cache.
  Make("song.mid", "(printf MThd > {})");
  manager().LoadFileSound(0, kRows + 1, "song.mid");
  manager().LoadFileSound(0, kRows + 1, "song.mid");
  EXPECT_EQ(platform.Only({"MidiAdd"}).size(), 2u);
  EXPECT_FALSE(manager().fileSoundCache[0].contains("Data/song.mid"));
  // A BGS by file name gets no loop points from its tags.
  Make("tag.ogg", "oggenc -Q -c LOOPSTART=100 " + G().DataPath + "x.wav -o {}");
  manager().LoadFileSound(1, kRows, "tag.ogg");
  EXPECT_FALSE(manager().loopStartSamples.contains(manager().fileSoundCache[0]["Data/tag.ogg"]));
}

}  // namespace
