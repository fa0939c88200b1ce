// Sounds by file name: the name text, the ring of ten spare rows, in-place changes of the
// playing BGM, reloads for a start position, "INITIALIZE", and kinds without spare rows.
#include "sound_fixture.h"

namespace {

// 9, 1 and 7 fill volume, speed and item3 when their lines are absent. Numbers take a leading
// space and sign and stop at the first letter ("-5abc" gives -5); letters alone read 0 and
// 99999999999 gives INT32_MAX. Lines after the fourth are ignored. A trailing CR leaves the file
// name, and an empty third line after "80\r\n" reads 0, not the default 1; "x\n" and "\nx" are
// rejected.
TEST(SoundNameText, ParsesLinesAsTheCLibraryReadsNumbers) {
  const struct {
    const char* text;
    bool valid;
    const char* file;
    int32_t volume, speed, item3;
    bool volumeRead;
  } cases[] = {
      {"a.ogg\n80\n150", true, "a.ogg", 80, 150, 7, true},
      {"a.ogg\n80", true, "a.ogg", 80, 1, 7, true},
      {"a.ogg\n80\n150\n-300\nignored", true, "a.ogg", 80, 150, -300, true},
      {"x\n", false, "", 9, 1, 7, false},
      {"\nx", false, "", 9, 1, 7, false},
      {"x", true, "x", 9, 1, 7, false},
      {"", false, "", 9, 1, 7, false},
      {"INITIALIZE\r", true, "INITIALIZE", 9, 1, 7, false},
      {"a.ogg\r\n80\r\n", true, "a.ogg", 80, 0, 7, true},
      {"s.ogg\n -5abc", true, "s.ogg", -5, 1, 7, true},
      {"s.ogg\nabc\n99999999999", true, "s.ogg", 0, INT32_MAX, 7, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Game_SoundNameText t = Game_SoundManager::ParseNameText(c.text, 9, 1, 7);
    EXPECT_EQ(t.valid, c.valid);
    if (!t.valid) continue;
    EXPECT_EQ(t.file, c.file);
    EXPECT_EQ(t.volume, c.volume);
    EXPECT_EQ(t.speed, c.speed);
    EXPECT_EQ(t.item3, c.item3);
    EXPECT_EQ(t.volumeRead, c.volumeRead);
  }
}

class SoundFileTest : public SoundTest {
 protected:
  SoundFileTest() {
    Tone("song.ogg", 440, 2.0);
    Tone("se.wav", 880, 0.3);
  }
  // The kind is not used: in these tests spare rows follow the kRows regular rows at the same
  // indices for every kind.
  int32_t Spare(int kind, int i) { return kRows + i; }
};

// Volume 80 and speed 150 land in columns 1 and 2 of database 1, and ring slot 0 moves to 1. Speed
// 150 sets the frequency to 48000 * 150 / 100 = 72000. The same effect named twice takes two rows
// sharing one handle.
TEST_F(SoundFileTest, ANameTextFillsTheNextSpareRow) {
  const int32_t row = manager().PlayFile(0, 5, 0, 100, 100, 0, "song.ogg\n80\n150");
  EXPECT_EQ(row, Spare(0, 0));
  Game_Database& db = G().SystemDatabase;
  EXPECT_EQ(db.GetString(1, row, 0), "song.ogg");
  EXPECT_EQ(db.GetNumber(1, row, 1), 80);
  EXPECT_EQ(db.GetNumber(1, row, 2), 150);
  EXPECT_EQ(G().GameScreen.fileSoundVolume, 80);
  EXPECT_EQ(G().GameScreen.fileSoundRing[0], 1);
  manager().Play(0, row, 0, 0, -1);
  EXPECT_EQ(manager().bgmSpeed, 150);
  EXPECT_EQ(Snd_Inspect(manager().currentBgmHandle).frequency, 48000 * 150 / 100);
  // The same file again reuses the loaded sound.
  const int32_t again = manager().PlayFile(2, 0, 0, 100, 100, 0, "se.wav");
  EXPECT_EQ(manager().PlayFile(2, 0, 0, 100, 100, 0, "se.wav"), again + 1);
  EXPECT_EQ(manager().RowHandle(2, again), manager().RowHandle(2, again + 1));
}

// Each new row clears the name of the previous spare row; the eleventh wraps to kRows and clears
// kRows + 9.
TEST_F(SoundFileTest, TheEleventhEffectReusesTheFirstSpareRow) {
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(manager().PlayFile(2, 0, 0, 100, 100, 0, "se.wav"), Spare(2, i));
  }
  Game_Database& db = G().SystemDatabase;
  EXPECT_EQ(db.GetString(3, Spare(2, 9), 0), "se.wav");
  EXPECT_EQ(db.GetString(3, Spare(2, 8), 0), "");  // only the newest keeps its name
  EXPECT_EQ(manager().PlayFile(2, 0, 0, 100, 100, 0, "se.wav"), Spare(2, 0));
  EXPECT_EQ(db.GetString(3, Spare(2, 9), 0), "");
  EXPECT_EQ(db.GetString(3, Spare(2, 0), 0), "se.wav");
}

// Naming the playing BGM returns kNothingToPlay, plays, stops and seeks nothing, and sets a fade
// of 21 toward volume 50; the counter runs 21 down to 0, then -1, so 22 updates.
TEST_F(SoundFileTest, ThePlayingBgmNamedAgainChangesInPlace) {
  manager().Play(0, manager().PlayFile(0, 0, 0, 100, 100, 0, "song.ogg"), 0, 0, -1);
  Frame(10);
  const int32_t h = manager().currentBgmHandle;
  const int64_t position = Snd_Inspect(h).position;
  RecordingSoundPlatform platform;
  EXPECT_EQ(manager().PlayFile(0, 20, 0, 50, 100, 0, "song.ogg"), kNothingToPlay);
  EXPECT_EQ(platform.Only({"Play", "Stop", "SetPositionMs"}), std::vector<std::string>{});
  EXPECT_EQ(G().GameScreen.fileSoundRing[0], 1);  // no row taken
  EXPECT_EQ(manager().bgmFadeLength, 21);
  int updates = 0;
  for (; manager().bgmFadeCounter != -1 && updates < 100; ++updates) Frame();
  EXPECT_EQ(updates, 22);  // counters 21 down to 0
  EXPECT_EQ(Snd_Inspect(h).volume, 125);
  EXPECT_GT(Snd_Inspect(h).position, position);  // never restarted
  EXPECT_EQ(G().GameSystem.bgmVolume, 50);
}

// A nonzero start position stops the earlier handle and caches a new one under "Data/se.wav".
TEST_F(SoundFileTest, AStartPositionLoadsTheFileAgain) {
  const int32_t row = manager().PlayFile(2, 0, 0, 100, 100, 0, "se.wav");
  const int32_t first = manager().RowHandle(2, row);
  manager().PlayFile(2, 0, 0, 100, 100, 1000, "se.wav");
  EXPECT_EQ(Snd_IsPlaying(first), -1);
  EXPECT_NE(manager().fileSoundCache[1].at("Data/se.wav"), first);
}

TEST_F(SoundFileTest, InitializeStopsEverythingAndEmptiesTheManager) {
  RecordingSoundPlatform platform;
  Row(0, 0, "song.ogg");
  manager().Play(0, 0, 0, 0, -1);
  manager().PlayFile(2, 0, 0, 100, 100, 0, "se.wav");
  Frame();
  EXPECT_EQ(manager().PlayFile(0, 0, 0, 100, 100, 0, "INITIALIZE"), kNothingToPlay);
  EXPECT_EQ(G().GameSystem.currentBgmRow, -1);
  EXPECT_EQ(manager().bgmFadeCounter, -1);
  EXPECT_TRUE(manager().fileSoundCache[1].empty());
  EXPECT_EQ(Snd_SoundCount(), 0);
  // A MIDI BGM would play on: the MIDI player is stopped as well.
  EXPECT_EQ(platform.Only({"MidiStop"}).size(), 1u);
  // With a CR it is an ordinary (missing) file name.
  EXPECT_EQ(manager().PlayFile(2, 0, 0, 100, 100, 0, "INITIALIZE\r"), Spare(2, 1));
}

// A negative row count for kind 2 leaves its ring slot at 0 and the cache empty.
TEST_F(SoundFileTest, AKindWithoutItsTypeRegistersNothing) {
  G().GameScreen.soundRowCount[2] = -11;
  EXPECT_EQ(manager().PlayFile(2, 0, 0, 100, 100, 0, "se.wav"), kNothingToPlay);
  EXPECT_EQ(G().GameScreen.fileSoundRing[2], 0);
  EXPECT_TRUE(manager().fileSoundCache[1].empty());
}

// The se.wav rows were only loaded, never played, so reusing them keeps nothing; other.wav, one
// second long and still playing, is replaced when the ring comes round to its row again.
TEST_F(SoundFileTest, AStillPlayingEffectWhoseRowIsReusedIsStoppedByStopSe) {
  // Only playing sounds are kept for StopSe, each once.
  for (int i = 0; i < 10; ++i) manager().PlayFile(2, 0, 0, 100, 100, 0, "se.wav");
  EXPECT_TRUE(manager().replacedSeHandles.empty());
  Tone("other.wav", 500, 1.0);
  const int32_t row = manager().PlayFile(2, 0, 0, 100, 100, 0, "other.wav");
  manager().Play(2, row, 0, 0, 0);
  Frame();
  for (int i = 0; i < 10; ++i) manager().PlayFile(2, 0, 0, 100, 100, 0, "se.wav");
  ASSERT_EQ(manager().replacedSeHandles.size(), 1u);
  manager().StopSe(0);
  EXPECT_EQ(Snd_PlayingCount(), 0);
  EXPECT_TRUE(manager().replacedSeHandles.empty());
}

}  // namespace
