// The sound in a running game made by our writers, frame by frame on the headless device:
// the maps' music and background sound across a transfer, the choice window's sounds, the
// reset, and the MIDI player: at start-up, with its first song (also from a SoundFont 3
// font), and without its library or a sound font it can use.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/catalogue.h"
#include "demo/demo_sound.h"
#include "harness/file_text.h"
#include "interpreter/message_format.h"
#include "platform/gfx_image_io.h"
#include "platform/midi.h"
#include "platform/midi_worker.h"
#include "platform/shared_library.h"
#include "platform/snd.h"
#include "shell/frame_fixture.h"
#include "sound/sound_platform.h"
#include "support/audio_support.h"
#include "support/midi_songs.h"
#include "support/sound_font_files.h"
#include "support/sound_font_made.h"
#include "writers/midi_file_writer.h"

namespace {

// Holds the MIDI worker in a job of its own until the hold ends, as a long job would (the
// sound font parsed, a big song read): what is posted meanwhile waits.
class WorkerHold {
 public:
  WorkerHold() {
    MidiWorker_Post([this] {
      std::unique_lock lock(mutex_);
      ended_.wait(lock, [&] { return released_; });
    });
  }
  ~WorkerHold() { Release(); }
  WorkerHold(const WorkerHold&) = delete;
  WorkerHold& operator=(const WorkerHold&) = delete;
  void Release() {
    {
      std::lock_guard lock(mutex_);
      released_ = true;
    }
    ended_.notify_all();
    MidiWorker_WaitIdle();
  }

 private:
  std::mutex mutex_;
  std::condition_variable ended_;
  bool released_ = false;
};

// Counts the reads of files as the kernel reports them (inotify's IN_ACCESS).
class FileReads {
 public:
  FileReads() : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
  ~FileReads() {
    if (fd_ >= 0) close(fd_);
  }
  FileReads(const FileReads&) = delete;
  FileReads& operator=(const FileReads&) = delete;
  bool Watch(const std::filesystem::path& file) {
    const int wd = inotify_add_watch(fd_, file.c_str(), IN_ACCESS);
    if (wd < 0) return false;
    files_[file.filename().string()] = wd;
    return true;
  }
  // The reads of a watched file (by its name) since the last call for it.
  int Take(const std::string& name) {
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = read(fd_, buffer, sizeof buffer)) > 0;) {
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        ++reads_[event->wd];
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return std::exchange(reads_[files_.at(name)], 0);
  }

 private:
  int fd_;
  std::map<std::string, int> files_;
  std::map<int, int> reads_;
};

class SoundGameTest : public FrameTest {
 protected:
  // Two maps whose type has the file-name items of the music (5) and background sound (6);
  // BGM rows 0 (440 Hz) and 1 (660 Hz), SE rows 0..2 (1000, 1500 and 2000 Hz).
  static Writer_GameFolder Game() {
    Writer_GameFolder game = TwoMaps();
    Game_Database layout;
    AddDatabaseType(layout, "Maps", {2000, 1000, 1001, 1002, 1003, 2001, 2002, 2003}, 2);
    for (auto& row : layout.typeData[0].rows) {
      row.numberCells = {0, -3, 0, -1};  // items 1-4: music row 0, sound by name, no panorama
      row.stringCells = {"", "", "rain.ogg", ""};
    }
    Game_Database& db = game.systemDatabase;
    db.typeData[0] = layout.typeData[0];
    db.types[0] = layout.types[0];
    auto& bgm = db.typeData[1].rows;
    bgm.resize(2, bgm[0]);
    bgm[0].stringCells[0] = "a.ogg";
    bgm[1].stringCells[0] = "b.ogg";
    auto& se = db.typeData[3].rows;
    se.resize(3, se[0]);
    se[0].stringCells[0] = "cursor.wav";
    se[1].stringCells[0] = "decide.wav";
    se[2].stringCells[0] = "cancel.wav";
    return game;
  }
  void MakeSounds() {
    const std::string d = (folder_ / "Data").string() + "/";
    for (const auto& [name, hz] :
         std::vector<std::pair<std::string, int>>{{"a", 440}, {"b", 660}, {"rain", 300}}) {
      ASSERT_TRUE(Audio_Run("sox -n -r 48000 -c 1 -b 16 " + d + name + ".wav synth 4 sine " +
                            std::to_string(hz) + " vol 0.5"));
      ASSERT_TRUE(Audio_Run("oggenc -Q " + d + name + ".wav -o " + d + name + ".ogg"));
    }
    for (const auto& [name, hz] : std::vector<std::pair<std::string, int>>{
             {"cursor", 1000}, {"decide", 1500}, {"cancel", 2000}}) {
      ASSERT_TRUE(Audio_Run("sox -n -r 48000 -c 1 -b 16 " + d + name + ".wav synth 0.05 sine " +
                            std::to_string(hz) + " vol 0.5"));
    }
  }
  // Starts the game with its sounds; the capture keeps what is mixed.
  void StartWithSounds(std::map<int, Headless_PassInput> script = {}) {
    Headless_Config config;
    config.captureAudio = true;
    config.script = std::move(script);
    const Writer_GameFolder game = Game();
    ASSERT_TRUE(game.Write(folder_.string()));
    MakeSounds();
    Start(game, config);
  }
  // The same game selecting MIDI (unless `selectMidi` is false), with BGM rows 1, 2, ... the
  // MIDI songs `songs` (the demo's by our writer when none is given), started with SOUND_FONT
  // set to `soundFont` as a new process would be.
  void StartWithMidi(const std::string& soundFont,
                     const std::vector<std::vector<uint8_t>>& songs = {DemoThemeMidi()},
                     bool selectMidi = true) {
    Writer_GameFolder game = Game();
    game.gameDat.bytes[Game_BasicData::kByteMidi] = selectMidi ? 1 : 0;
    auto& bgm = game.systemDatabase.typeData[1].rows;
    bgm.resize(1 + songs.size(), bgm[0]);
    for (size_t i = 0; i < songs.size(); ++i) {
      bgm[1 + i].stringCells[0] = "song" + std::to_string(1 + i) + ".mid";
    }
    ASSERT_TRUE(game.Write(folder_.string()));
    MakeSounds();
    for (size_t i = 0; i < songs.size(); ++i) {
      std::ofstream((folder_ / "Data" / bgm[1 + i].stringCells[0]).string(), std::ios::binary)
          .write(reinterpret_cast<const char*>(songs[i].data()),
                 static_cast<std::streamsize>(songs[i].size()));
    }
    Headless_Config config;
    config.captureAudio = true;
    Midi_Close();
    ::setenv("SOUND_FONT", soundFont.c_str(), 1);
    Start(game, config);
    ::unsetenv("SOUND_FONT");
  }
  // The message boxes about MIDI so far.
  static std::vector<std::string> MidiBoxes() {
    std::vector<std::string> boxes;
    for (const std::string& m : Headless_MessageLog()) {
      if (m.find("MIDI") != std::string::npos) boxes.push_back(m);
    }
    return boxes;
  }
  // The MIDI song is asked for (at once, no fade), then the Ogg song of row 0, then the MIDI
  // song again: the game goes on with its sampled music, and MIDI requests are only noted.
  void PlayMidiAndGoOn() {
    Frame(5);
    G().SoundManager.Play(0, 1, 0, 0, -1);
    Frame(3);
    EXPECT_EQ(G().GameSystem.currentBgmRow, 1);
    G().SoundManager.Play(0, 0, 0, 0, -1);
    Frame(3);
    EXPECT_GT(At(Headless_Pass(), 440), 0.3);
    G().SoundManager.Play(0, 1, 0, 0, -1);
    Frame(3);
    EXPECT_EQ(G().GameSystem.currentBgmRow, 1);
  }
  static size_t Occurrences(const std::string& text, const std::string& part) {
    size_t times = 0;
    for (size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size()) {
      ++times;
    }
    return times;
  }
  // The amplitude at `hz` in the frame of pass `pass` (mixed at its start).
  static double At(int pass, double hz) {
    const std::vector<float> out = Headless_AudioCapture();
    return Audio_Goertzel(out, static_cast<size_t>(pass - 1) * 800, 800, hz);
  }
  // A font that would take all memory at the first MIDI song is refused at start-up, before
  // FluidSynth sees it, with the sound-font box; the game goes on without MIDI. The reason
  // logged holds `reason`.
  void ExpectRefusedAtStartUp(const std::string& font, const std::string& reason) {
    ::testing::internal::CaptureStderr();
    StartWithMidi(font);
    const bool refused = !Midi_IsOpen();
    if (refused) PlayMidiAndGoOn();  // a font let through would take all memory here
    const std::string log = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(refused) << font;
    EXPECT_EQ(G().MidiAvailable, 0);
    EXPECT_FALSE(Midi_Inspect().loaded);
    const std::vector<std::string> boxes = MidiBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(font), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find("SOUND_FONT"), std::string::npos) << boxes[0];
    EXPECT_NE(log.find(reason), std::string::npos) << log;
  }
  // The installed General MIDI font's lists, or false.
  static bool GeneralMidiFont(TestInstalledFont& gm) {
    const std::string path = Midi_FindSoundFont();
    return !path.empty() && ReadTestInstalledFont(path, gm);
  }
};

TEST_F(SoundGameTest, TheMapsSoundsPlayAndTheSameFileNameBackgroundSoundSurvivesATransfer) {
  StartWithSounds();
  Frame(20);
  Game_SoundManager& sound = G().SoundManager;
  ASSERT_EQ(G().GameSystem.currentBgmRow, 0);
  const int32_t rain = sound.currentBgsHandle;
  ASSERT_EQ(Snd_IsPlaying(rain), 1);
  EXPECT_GT(At(Headless_Pass(), 440), 0.3);
  EXPECT_GT(At(Headless_Pass(), 300), 0.3);
  const int64_t before = Snd_Inspect(rain).position;
  Game_Screen& screen = G().GameScreen;
  screen.transferMap = 1;
  screen.transferX = 4;
  screen.transferY = 4;
  screen.transferPending = true;
  Frame(10);
  ASSERT_EQ(G().GameMap.mapId, 1);
  EXPECT_EQ(sound.currentBgsHandle, rain);
  EXPECT_GT(Snd_Inspect(rain).position, before);  // never restarted
  EXPECT_GT(At(Headless_Pass(), 300), 0.3);
  EXPECT_EQ(Snd_PlayingCount(), 2);
}

TEST_F(SoundGameTest, TheChoiceWindowPlaysItsSoundsAlsoTwoInOneFrame) {
  std::map<int, Headless_PassInput> keys;
  keys[40].keys = {0xD0};        // down: the cursor moves
  keys[45].keys = {0x1C, 0x01};  // Enter and Escape together: decide and cancel
  StartWithSounds(keys);
  Game_Globals& g = G();
  g.GameSystem.cursorSe = 0;
  g.GameSystem.decideSe = 1;
  g.GameSystem.cancelSe = 2;
  Game_Interpreter owner;
  g.GameScreen.pendingChoices = "Yes\nNo\n";
  g.GameScreen.choiceCount = 2;
  g.GameScreen.choiceCancelIndex = 1;
  g.GameScreen.choicesWithMessage = false;
  g.GameScreen.choiceIndent = 0;
  g.GameScreen.choiceOwner = &owner;
  Frame(48);
  ASSERT_FALSE(scene().choiceWindow.open);
  EXPECT_EQ(owner.branchStates[0], 3);  // the cursor's choice, taken by the first close
  // Each sound is heard in the frame after its key (the frame's update queues it; the next
  // pass mixes it), and not before (what remains there is the music's leakage).
  EXPECT_GT(At(41, 1000), 0.2);
  EXPECT_LT(At(40, 1000), 0.05);
  EXPECT_GT(At(46, 1500), 0.2);
  EXPECT_GT(At(46, 2000), 0.2);
  EXPECT_LT(At(45, 1500), 0.05);
  EXPECT_LT(At(45, 2000), 0.05);
}

TEST_F(SoundGameTest, AResetStopsAndDeletesEverySound) {
  StartWithSounds();
  Frame(5);
  G().SoundManager.PlayDbSe(0);
  Frame();
  ASSERT_GE(Snd_PlayingCount(), 3);
  ASSERT_TRUE(ResetPass(scene(), false));
  EXPECT_EQ(Snd_SoundCount(), 0);
  EXPECT_EQ(G().SoundManager.currentBgmHandle, 0);
  Frame(3);  // the start map's music begins again
  EXPECT_EQ(G().GameSystem.currentBgmRow, 0);
}

TEST_F(SoundGameTest, AGameThatSelectsMidiOpensTheMidiPlayerOrSaysOnceThatItCannot) {
  Writer_GameFolder game = Game();
  game.gameDat.bytes[Game_BasicData::kByteMidi] = 1;
  ASSERT_TRUE(game.Write(folder_.string()));
  Midi_Close();
  ::setenv("SOUND_FONT", "/nonexistent/font.sf2", 1);
  Start(game);
  ::unsetenv("SOUND_FONT");
  EXPECT_EQ(G().MidiAvailable, 0);
  EXPECT_FALSE(Midi_IsOpen());
  int boxes = 0;
  for (const std::string& m : Headless_MessageLog()) boxes += m.find("MIDI") != std::string::npos;
  EXPECT_EQ(boxes, 1);
}

// With SOUND_FONT pointing nowhere the box names the font looked for and SOUND_FONT, in the
// start-up box's caption; standard error keeps the loader's own reason.
TEST_F(SoundGameTest, TheMissingSoundFontBoxNamesTheFontAndSoundFont) {
  ::testing::internal::CaptureStderr();
  StartWithMidi("/nonexistent/font.sf2");
  const std::string log = ::testing::internal::GetCapturedStderr();
  const std::vector<std::string> boxes = MidiBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].rfind(std::string(LookupMessageUtf8("初期化失敗")) + ": ", 0), 0u) << boxes[0];
  EXPECT_NE(boxes[0].find("/nonexistent/font.sf2"), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[0].find("SOUND_FONT"), std::string::npos) << boxes[0];
  EXPECT_EQ(boxes[0].find(".dll"), std::string::npos) << boxes[0];
  EXPECT_NE(log.find("/nonexistent/font.sf2 is not there"), std::string::npos) << log;
}

// Start-up has the font parsed off the game thread and loads no instrument; the first MIDI
// song takes the font into use, has its instruments loaded (the headless mix waits for them)
// and is heard as soon as its zero-frame fade is done, as with a font loaded long before.
TEST_F(SoundGameTest, TheFirstMidiSongLoadsTheFontAndIsHeardFromItsFrame) {
  if (Midi_FindSoundFont().empty()) GTEST_SKIP() << "no General MIDI sound font installed";
  StartWithMidi(Midi_FindSoundFont());
  Frame(5);
  EXPECT_TRUE(Midi_IsOpen());
  EXPECT_FALSE(Midi_Inspect().loaded);
  G().SoundManager.Play(0, 1, 0, 0, -1);
  EXPECT_TRUE(Midi_Inspect().loaded);
  EXPECT_TRUE(G().SoundManager.bgmIsMidi);
  Frame(2);  // the fade's two updates: the song at full volume from the next pass
  const int pass = Headless_Pass() + 1;
  Frame();
  EXPECT_GT(At(pass, DemoNoteHz(64)), 0.01);  // the melody's first note, E4
  EXPECT_TRUE(MidiBoxes().empty());
}

// A MIDI song with more events a second than a looping song may have (600 in 50 ms) plays
// once and says so, once however often it plays: on standard error and in Game_ErrorLog.txt,
// with its file's name. A song that loops says nothing.
TEST_F(SoundGameTest, AMidiSongTooDenseToLoopSaysOnceThatItPlaysOnce) {
  if (Midi_FindSoundFont().empty()) GTEST_SKIP() << "no General MIDI sound font installed";
  StartWithMidi(Midi_FindSoundFont(), {MidiBurstSong(299, 4800), DemoThemeMidi()});
  Frame(5);
  ::testing::internal::CaptureStderr();
  Game_SoundManager& sound = G().SoundManager;
  for (int row : {1, 2, 1}) {
    sound.Play(0, row, 0, 0, -1);
    Frame(10);
  }
  const std::string stderrText = ::testing::internal::GetCapturedStderr();
  const std::string told = FormatMessage(
      "MIDIファイル「 %s "
      "」は1秒あたりのイベントがループ再生の上限（10,000）を超えるため、ループせず一度"
      "だけ再生します。",
      "song1.mid");
  const std::string errorLog = Harness_ReadFileText(folder_ / "Game_ErrorLog.txt");
  EXPECT_EQ(errorLog, told + "\r\n");
  EXPECT_EQ(Occurrences(stderrText, told), 1u) << stderrText;
}

// The notice names the file the song was read from, though the game changes its row's file
// name before the song is judged (the database is the game's to write).
TEST_F(SoundGameTest, ADenseSongIsNamedByTheFileItCameFrom) {
  if (Midi_FindSoundFont().empty()) GTEST_SKIP() << "no General MIDI sound font installed";
  StartWithMidi(Midi_FindSoundFont(), {DemoThemeMidi(), MidiBurstSong(299, 4800)});
  Frame(5);
  G().SoundManager.Play(0, 2, 0, 0, -1);
  ASSERT_TRUE(G().SystemDatabase.SetString(1, 2, 0, "renamed.mid"));
  Frame(10);
  const std::string errorLog = Harness_ReadFileText(folder_ / "Game_ErrorLog.txt");
  EXPECT_NE(errorLog.find("song2.mid"), std::string::npos) << errorLog;
  EXPECT_EQ(errorLog.find("renamed.mid"), std::string::npos) << errorLog;
}

// A MIDI song too big for the memory a song may take (64 tracks of 65,536 events: 16 MB, whose
// one pass alone FluidSynth would hold in some 230 MB) is refused once read and scanned: it
// plays as silence, the game goes on and plays the next song, and the refusal is said once,
// naming the file, on standard error and in Game_ErrorLog.txt, however often it is asked for.
TEST_F(SoundGameTest, AMidiSongTooBigForTheMemoryASongMayTakeIsRefusedAndTheGameGoesOn) {
  if (Midi_FindSoundFont().empty()) GTEST_SKIP() << "no General MIDI sound font installed";
  StartWithMidi(Midi_FindSoundFont(), {WriteMidiNotesSong(64, 65536, 7), DemoThemeMidi()});
  Frame(5);
  ::testing::internal::CaptureStderr();
  Game_SoundManager& sound = G().SoundManager;
  sound.Play(0, 1, 0, 0, -1);
  Frame(10);
  const Midi_State refused = Midi_Inspect();
  EXPECT_EQ(refused.id, 0);
  EXPECT_TRUE(refused.notes.empty());
  EXPECT_EQ(G().GameSystem.currentBgmRow, 1);
  sound.Play(0, 2, 0, 0, -1);
  Frame(2);
  const int pass = Headless_Pass() + 1;
  Frame();
  EXPECT_GT(At(pass, DemoNoteHz(64)), 0.01);  // the theme's first note, E4
  sound.Play(0, 1, 0, 0, -1);
  Frame(5);
  const std::string stderrText = ::testing::internal::GetCapturedStderr();
  const std::string told = FormatMessage(
      "MIDIファイル「 %s 」は再生に必要なメモリが1曲の上限（192MB）を超えるため、再生しません。",
      "song1.mid");
  EXPECT_EQ(Harness_ReadFileText(folder_ / "Game_ErrorLog.txt"), told + "\r\n");
  EXPECT_EQ(Occurrences(stderrText, told), 1u) << stderrText;
  EXPECT_TRUE(MidiBoxes().empty());
}

// Every MIDI row is listed at the first play, but a file is opened only when its song is to be
// read: 300 rows scanned while the MIDI worker is busy hold no file open, and under a limit of
// open files that leaves room for 100 the game's images still load. (Each row's file was held
// open until the worker read it: the limit was reached, rows and images were "not found".)
TEST_F(SoundGameTest, ListedMidiSongsHoldNoFileOpenAndTheGamesImagesStillLoad) {
  if (Midi_FindSoundFont().empty()) GTEST_SKIP() << "no General MIDI sound font installed";
  StartWithMidi(Midi_FindSoundFont(), std::vector<std::vector<uint8_t>>(300, DemoThemeMidi()));
  std::filesystem::create_directories(folder_ / "Data" / "Picture");
  const uint32_t red = 0xFFFF0000u;
  ASSERT_TRUE(Gfx_WritePng((folder_ / "Data" / "Picture" / "pixel.png").string(), &red, 1, 1, 1));
  const auto openFiles = [] {
    const std::filesystem::directory_iterator fds("/proc/self/fd");
    return std::distance(begin(fds), end(fds));
  };
  const auto before = openFiles();
  {
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    struct Restore {
      rlimit limit;
      ~Restore() { setrlimit(RLIMIT_NOFILE, &limit); }
    } restore{limit};
    rlimit lowered = limit;
    lowered.rlim_cur = static_cast<rlim_t>(before + 100);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
    WorkerHold busy;
    Frame(5);  // the map's music is the first play: every row is scanned
    EXPECT_LE(openFiles(), before + 2);
    EXPECT_GT(Gfx_Load(G().DataPath + "Picture/pixel.png", 0), 0);
  }
  EXPECT_TRUE(MidiBoxes().empty());
  EXPECT_EQ(G().SoundManager.midiState[300], 1);
  G().SoundManager.Play(0, 300, 0, 0, -1);
  Frame(2);
  const int pass = Headless_Pass() + 1;
  Frame();
  EXPECT_GT(At(pass, DemoNoteHz(64)), 0.01);  // the theme's first note, E4
}

// A song replaced before the worker came to it is never read; the one that replaced it is.
TEST_F(SoundGameTest, AMidiSongReplacedAtOnceIsNeverRead) {
  if (Midi_FindSoundFont().empty()) GTEST_SKIP() << "no General MIDI sound font installed";
  StartWithMidi(Midi_FindSoundFont(), {DemoThemeMidi(), MidiFluteSong(69, 0)});
  FileReads reads;
  ASSERT_TRUE(reads.Watch(folder_ / "Data" / "song1.mid"));
  ASSERT_TRUE(reads.Watch(folder_ / "Data" / "song2.mid"));
  {
    WorkerHold busy;
    Frame(5);  // the map's music is the first play: every row is scanned
    G().SoundManager.Play(0, 1, 0, 0, -1);
    G().SoundManager.Play(0, 2, 0, 0, -1);
  }
  Frame(3);
  EXPECT_EQ(reads.Take("song1.mid"), 0);
  EXPECT_GT(reads.Take("song2.mid"), 0);
  EXPECT_EQ(Midi_Inspect().id, 3);
}

// Eight songs of 12 MB each played in turn, then a small one: what the songs not playing keep
// stays within the bound (they kept 96 MB), the song played longest ago is read again when it is
// played again, and one played lately is not.
TEST_F(SoundGameTest, WhatListedSongsKeepStaysWithinItsBoundAndSongsLetGoAreReadAgain) {
  if (Midi_FindSoundFont().empty()) GTEST_SKIP() << "no General MIDI sound font installed";
  constexpr int kBig = 8;
  constexpr uintmax_t kBigBytes = 12u << 20;
  std::vector<std::vector<uint8_t>> songs(kBig, WriteMidiNotesSong(1, 2, 1));
  songs.push_back(DemoThemeMidi());
  StartWithMidi(Midi_FindSoundFont(), songs);
  FileReads reads;
  for (int row = 1; row <= kBig; ++row) {
    // A chunk that no reader takes pads the song out (a hole in the file: no disk is used).
    const std::filesystem::path path = folder_ / "Data" / ("song" + std::to_string(row) + ".mid");
    const uintmax_t size = std::filesystem::file_size(path);
    {
      std::ofstream out(path, std::ios::binary | std::ios::app);
      const uint32_t junk = static_cast<uint32_t>(kBigBytes - size - 8);
      out << "JUNK" << static_cast<char>(junk >> 24) << static_cast<char>(junk >> 16)
          << static_cast<char>(junk >> 8) << static_cast<char>(junk);
    }
    std::filesystem::resize_file(path, kBigBytes);
    ASSERT_TRUE(reads.Watch(path));
  }
  Frame(5);
  Game_SoundManager& sound = G().SoundManager;
  for (int row = 1; row <= kBig + 1; ++row) {
    sound.Play(0, row, 0, 0, -1);
    Frame();  // its mix waits for the song read
  }
  const Midi_State kept = Midi_Inspect();
  EXPECT_EQ(kept.id, kBig + 2);
  EXPECT_GT(kept.keptBytes, static_cast<int64_t>(4 * kBigBytes));
  EXPECT_LE(kept.keptBytes, kMidiKeptSongBytes);
  for (int row = 1; row <= kBig; ++row) {
    EXPECT_GT(reads.Take("song" + std::to_string(row) + ".mid"), 0) << row;
  }
  sound.Play(0, 1, 0, 0, -1);
  Frame();
  EXPECT_GT(reads.Take("song1.mid"), 0);
  sound.Play(0, kBig, 0, 0, -1);
  Frame();
  EXPECT_EQ(reads.Take("song" + std::to_string(kBig) + ".mid"), 0);
  EXPECT_EQ(Midi_Inspect().id, kBig + 1);
  EXPECT_LE(Midi_Inspect().keptBytes, kMidiKeptSongBytes);
}

// A song's first notes, played as the sound command plays it: a flute's A4 held from tick 0
// or from tick 4 (8 ms), both in the song's first frame, at once or with a fade of 60 frames.
// The song starts silent and the fade's updates raise it: at once, its first notes are heard
// at full volume from the third pass after the request; with the fade, they rise to that
// level. (FluidSynth ended each note that began while the song was silent, and they were
// first heard when the song looped, 5 s on.)
TEST_F(SoundGameTest, AMidiSongsFirstNotesAreHeardAtOnceOrRiseWithItsFade) {
  if (Midi_FindSoundFont().empty()) GTEST_SKIP() << "no General MIDI sound font installed";
  StartWithMidi(Midi_FindSoundFont(), {MidiFluteSong(69, 0), MidiFluteSong(69, 4)});
  Frame(5);
  Game_SoundManager& sound = G().SoundManager;
  sound.Play(1, -1, 0, 0, -1);
  // The song's A4 over ten passes from `pass` after the request (the flute's tremolo
  // averages out).
  int first = 0;
  auto a4 = [&](int pass) {
    return Audio_Goertzel(Headless_AudioCapture(), static_cast<size_t>(first + pass - 1) * 800,
                          8000, 440);
  };
  auto play = [&](int row, int frames) {
    sound.Play(0, -1, 0, 0, -1);
    Frame(40);  // the last note dies away
    sound.Play(0, row, frames, 0, -1);
    first = Headless_Pass() + 1;  // mixes the song's first frame
    Frame(85);
  };
  play(1, 0);
  const double full = a4(14);
  const double later = a4(75);
  EXPECT_GT(full, 0.05);
  EXPECT_NEAR(Audio_Db(a4(2) / full), 0.0, 2.0) << "tick 0, at once";
  play(2, 0);
  EXPECT_NEAR(Audio_Db(a4(2) / full), 0.0, 2.0) << "tick 4, at once";
  play(1, 60);
  EXPECT_GT(a4(10), full / 100) << "tick 0, fading in";
  EXPECT_GT(a4(30), 2 * a4(10)) << "tick 0, fading in";
  EXPECT_GT(a4(50), 1.5 * a4(30)) << "tick 0, fading in";
  EXPECT_NEAR(Audio_Db(a4(75) / later), 0.0, 1.0) << "tick 0, fading in";
}

// A font whose sample data would take all memory at the first song is refused at start-up,
// before FluidSynth sees it, with the sound-font box; the game goes on without MIDI.
TEST_F(SoundGameTest, AFontThatWouldTakeAllMemoryIsRefusedAtStartUpWithTheSoundFontBox) {
  const std::string font = (folder_ / "huge.sf2").string();
  std::filesystem::create_directories(folder_);
  ASSERT_TRUE(
      WriteTestSoundFont(font, {3'800'000'000u, {{0, 1'900'000'000u}, {1, 1'900'000'000u}}}));
  ExpectRefusedAtStartUp(font, "exceeds the limit");
}

// The General MIDI font with a sparse sample chunk of 900 MB and, before its own preset data,
// a preset-data list (or in it a sample-header table) whose every header spans it all:
// FluidSynth takes the first, and so does the check.
TEST_F(SoundGameTest, AHostilePresetListBeforeTheFontsOwnIsRefusedAtStartUp) {
  TestInstalledFont gm;
  if (!GeneralMidiFont(gm)) GTEST_SKIP() << "no General MIDI sound font installed";
  const std::string font = (folder_ / "two_lists.sf2").string();
  std::filesystem::create_directories(folder_);
  ASSERT_TRUE(WriteFontWithHostilePresetListFirst(font, gm));
  ExpectRefusedAtStartUp(font, "together exceed the limit");
}

TEST_F(SoundGameTest, AHostileSampleHeaderTableBeforeTheFontsOwnIsRefusedAtStartUp) {
  TestInstalledFont gm;
  if (!GeneralMidiFont(gm)) GTEST_SKIP() << "no General MIDI sound font installed";
  const std::string font = (folder_ / "two_tables.sf2").string();
  std::filesystem::create_directories(folder_);
  ASSERT_TRUE(WriteFontWithHostileHeaderTableFirst(font, gm));
  ExpectRefusedAtStartUp(font, "together exceed the limit");
}

// The General MIDI font as SoundFont 3, its sample chunk 20 copies of ten seconds of silence
// by oggenc (about 10 KB each), every sample header naming one: each decodes to 882 KB, and
// its 1,418 headers together to more than the limit.
TEST_F(SoundGameTest, ASoundFont3WhoseStreamsDecodeToMoreThanTheLimitIsRefusedAtStartUp) {
  TestInstalledFont gm;
  if (!GeneralMidiFont(gm)) GTEST_SKIP() << "no General MIDI sound font installed";
  Audio_TempDir work("sound_game_sf3");
  ASSERT_TRUE(Audio_Run("sox -n -r 44100 -c 1 -b 16 " + (work / "quiet.wav") + " trim 0 10"));
  ASSERT_TRUE(Audio_Run("oggenc -Q " + (work / "quiet.wav") + " -o " + (work / "quiet.ogg")));
  const std::string font = (folder_ / "copies.sf3").string();
  std::filesystem::create_directories(folder_);
  ASSERT_TRUE(WriteFontOfCopiedStreams(font, gm, Audio_ReadFile(work / "quiet.ogg"), 20));
  ExpectRefusedAtStartUp(font, "together exceed the limit");
}

// A small honest SoundFont 3 font made of the General MIDI font's flute samples passes, and
// the first MIDI song plays from it: its melody's first note is heard.
TEST_F(SoundGameTest, AnHonestSoundFont3FontPassesAndPlaysTheFirstMidiSong) {
  TestInstalledFont gm;
  if (!GeneralMidiFont(gm)) GTEST_SKIP() << "no General MIDI sound font installed";
  Audio_TempDir work("sound_game_honest");
  const std::string font = (folder_ / "flute.sf3").string();
  std::filesystem::create_directories(folder_);
  ASSERT_TRUE(WriteHonestSoundFont3(font, Midi_FindSoundFont(), gm, "Flute E4(L)", {32, 73},
                                    work.path().string()));
  StartWithMidi(font);
  Frame(5);
  EXPECT_TRUE(Midi_IsOpen());
  EXPECT_TRUE(MidiBoxes().empty());
  G().SoundManager.Play(0, 1, 0, 0, -1);
  EXPECT_TRUE(Midi_Inspect().loaded);
  Frame(2);
  const int pass = Headless_Pass() + 1;
  Frame();
  EXPECT_GT(At(pass, DemoNoteHz(64)), 0.01);  // the melody's first note, E4
  EXPECT_TRUE(MidiBoxes().empty());
}

// A font that passes the check but that FluidSynth cannot parse (this one has a chunk in its
// INFO list that FluidSynth does not know) is found out by the first MIDI song, and one box
// says so.
TEST_F(SoundGameTest, AFontFluidSynthCannotParseIsFoundOutByTheFirstMidiSong) {
  const std::string font = (folder_ / "unknown_info.sf2").string();
  std::filesystem::create_directories(folder_);
  std::vector<uint8_t> info = TestFontInfoList();
  TestFontAppend(info, TestFontChunk("JUNK", {0, 0}));
  const TestSoundFont made{200, {{0, 100}}};
  ASSERT_TRUE(WriteTestFontPieces(
      font, {{info}, TestFontSampleList(made.sampleBytes, {}), {TestFontPresetList(made)}}));
  ::testing::internal::CaptureStderr();
  StartWithMidi(font);
  EXPECT_TRUE(MidiBoxes().empty());
  EXPECT_EQ(G().MidiAvailable, 1);
  PlayMidiAndGoOn();
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(G().MidiAvailable, 0);
  EXPECT_FALSE(Midi_IsOpen());
  const std::vector<std::string> boxes = MidiBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find(font), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[0].find("SOUND_FONT"), std::string::npos) << boxes[0];
  EXPECT_NE(log.find("cannot load the sound font"), std::string::npos) << log;
}

// Without FluidSynth's library (its name blocked) start-up says so in one box that names it,
// before the first frame of the game, and the game goes on without MIDI.
TEST_F(SoundGameTest, WithoutTheMidiLibraryStartUpSaysSoOnceBeforeTheFirstFrame) {
  if (Midi_FindSoundFont().empty()) GTEST_SKIP() << "no General MIDI sound font installed";
  struct Unblock {
    ~Unblock() { Sys_BlockSharedLibraryForTests(kMidiLibrary, false); }
  } unblock;
  Sys_BlockSharedLibraryForTests(kMidiLibrary, true);
  ::testing::internal::CaptureStderr();
  StartWithMidi(Midi_FindSoundFont());
  EXPECT_EQ(Headless_Pass(), 0);
  const std::vector<std::string> boxes = MidiBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find(kMidiLibrary), std::string::npos) << boxes[0];
  EXPECT_EQ(G().MidiAvailable, 0);
  EXPECT_FALSE(Midi_IsOpen());
  PlayMidiAndGoOn();
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(Midi_Inspect().loaded);
  EXPECT_EQ(MidiBoxes().size(), 1u);
  EXPECT_NE(log.find("blocked for a test"), std::string::npos) << log;
}

// In a suite of its own, which ctest runs in a process of its own: no test before it has
// loaded FluidSynth, which stays for the life of a process once loaded.
class NoMidiGameTest : public SoundGameTest {
 protected:
  // Whether the process has the MIDI library in memory, by its own map.
  static bool MidiLibraryMapped() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
      if (line.find("libfluidsynth") != std::string::npos) return true;
    }
    return false;
  }
};

// A game whose Game.dat does not select MIDI never loads the MIDI library, not at start-up and
// not when it plays a MIDI row (whose request is only noted).
TEST_F(NoMidiGameTest, AGameThatDoesNotSelectMidiNeverMapsTheMidiLibrary) {
  if (MidiLibraryMapped()) GTEST_SKIP() << "an earlier test of this process loaded FluidSynth";
  StartWithMidi(Midi_FindSoundFont(), {DemoThemeMidi()}, false);
  PlayMidiAndGoOn();
  EXPECT_FALSE(Midi_IsOpen());
  EXPECT_FALSE(MidiLibraryMapped());
}

}  // namespace
