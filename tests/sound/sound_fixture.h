// The sound manager over the real sound family on the headless device: a system database
// with BGM, BGS and SE types laid out as the game's (item 0 the file name, 1 volume, 2 speed,
// 3 loop start or key shift; ten spare rows at the end of each), sound files made by sox,
// oggenc and opusenc in the data folder, a capture of everything mixed, and a recording
// of the platform calls for tests of call orders.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/data_report.h"
#include "game_globals.h"
#include "harness/file_text.h"
#include "platform/file.h"
#include "platform/gfx.h"
#include "platform/headless.h"
#include "platform/snd.h"
#include "platform/sys.h"
#include "shell/error_box.h"
#include "shell/shell_links.h"
#include "sound/game_sound_manager.h"
#include "sound/sound_platform.h"
#include "support/audio_support.h"
#include "writers/database_writer.h"

// Records every platform call as text ("Play 12 3 1") and passes it on to the real platform.
class RecordingSoundPlatform : public Game_SoundPlatform {
 public:
  RecordingSoundPlatform() : previous_(SetSoundPlatform(this)) {}
  ~RecordingSoundPlatform() override { SetSoundPlatform(previous_); }
  RecordingSoundPlatform(const RecordingSoundPlatform&) = delete;
  RecordingSoundPlatform& operator=(const RecordingSoundPlatform&) = delete;

  void SetLoadOption(int option) override {
    Log("SetLoadOption", {option});
    Game_SoundPlatform::SetLoadOption(option);
  }
  void SetLoadMode(int mode) override {
    Log("SetLoadMode", {mode});
    Game_SoundPlatform::SetLoadMode(mode);
  }
  int32_t LoadFromMem(std::span<const uint8_t> bytes) override {
    const int32_t h = Game_SoundPlatform::LoadFromMem(bytes);
    Log("LoadFromMem", {h});
    return h;
  }
  void Play(int32_t h, int type, int fromStart) override {
    Log("Play", {h, type, fromStart});
    Game_SoundPlatform::Play(h, type, fromStart);
  }
  void Stop(int32_t h) override {
    Log("Stop", {h});
    Game_SoundPlatform::Stop(h);
  }
  void SetVolume(int v, int32_t h) override {
    Log("SetVolume", {v, h});
    Game_SoundPlatform::SetVolume(v, h);
  }
  void SetFrequency(int64_t hz, int32_t h) override {
    Log("SetFrequency", {hz, h});
    Game_SoundPlatform::SetFrequency(hz, h);
  }
  void SetPositionMs(int64_t ms, int32_t h) override {
    Log("SetPositionMs", {ms, h});
    Game_SoundPlatform::SetPositionMs(ms, h);
  }
  int32_t Duplicate(int32_t h) override {
    const int32_t copy = Game_SoundPlatform::Duplicate(h);
    Log("Duplicate", {h, copy});
    return copy;
  }
  void DeleteHandle(int32_t h) override {
    Log("DeleteHandle", {h});
    Game_SoundPlatform::DeleteHandle(h);
  }
  void DeleteAll() override {
    Log("DeleteAll", {});
    Game_SoundPlatform::DeleteAll();
  }
  bool MidiReady() override { return midiReady; }
  // The file listed, by its size.
  void MidiAdd(const std::string& path, int id, const std::string& name) override {
    Log("MidiAdd", {File_GetSize(path), id});
  }
  void MidiDelete(int id) override { Log("MidiDelete", {id}); }
  void MidiClear() override { Log("MidiClear", {}); }
  void MidiPlay(int id, int64_t startMs, int key) override { Log("MidiPlay", {id, startMs, key}); }
  void MidiStop() override { Log("MidiStop", {}); }
  void MidiPause() override { Log("MidiPause", {}); }
  void MidiRestart() override { Log("MidiRestart", {}); }
  void MidiSetVolume(int m) override { Log("MidiSetVolume", {m}); }
  void MidiSetTempo(float f) override {
    Log("MidiSetTempo", {static_cast<int64_t>(f * 1000 + 0.5)});
  }
  std::vector<std::string> MidiTakeDenseSongs() override { return {}; }
  std::vector<std::string> MidiTakeRefusedSongs() override { return {}; }

  // The calls whose name is one of `names`, in order.
  std::vector<std::string> Only(std::initializer_list<std::string> names) const {
    std::vector<std::string> out;
    for (const std::string& c : calls) {
      for (const std::string& n : names) {
        if (c == n || c.rfind(n + " ", 0) == 0) out.push_back(c);
      }
    }
    return out;
  }

  std::vector<std::string> calls;
  bool midiReady = true;  // the fake MIDI player stands in for an open module

 private:
  void Log(const std::string& name, std::initializer_list<int64_t> args) {
    std::string text = name;
    for (int64_t a : args) text += " " + std::to_string(a);
    calls.push_back(text);
  }
  Game_SoundPlatform* previous_;
};

class SoundTest : public ::testing::Test {
 protected:
  static constexpr int kRows = 6;  // author rows per kind; the ten spare rows follow

  SoundTest() : dir_("sound") {
    Game_Globals& g = *globals_;
    g.ProgramFolder = dir_.path().string() + "/";
    g.DataFolder = "Data/";
    g.DataPath = g.ProgramFolder + g.DataFolder;
    g.UiLanguage = 0;
    g.GameScreen.runState = 1;
    g.BasicData.settingWords[Game_BasicData::kWordVersion] = 250;
    std::filesystem::create_directories(g.DataPath);
    File_SetProgramFolder(g.ProgramFolder);
    AddDatabaseType(g.SystemDatabase, "Maps", {2000}, 1);
    for (const char* name : {"BGM", "BGS", "SE"}) {
      AddDatabaseType(g.SystemDatabase, name, {2000, 1000, 1001, 1002}, kRows + 10);
    }
    for (int k = 0; k < 3; ++k) g.GameScreen.soundRowCount[static_cast<size_t>(k)] = kRows;
    Headless_Config config;
    config.captureAudio = true;
    Headless_PassInput enter;  // error boxes are confirmed by Enter held in pass 1
    enter.keys = {0x1C};
    config.script[1] = enter;
    Headless_Start(config);
    Sys_BeginPass();
    Gfx_SetGraphMode(640, 480, 32, 60);
    Gfx_SetDrawScreen(-2);
    Snd_SetVolumeCurve(0);
    Snd_SetFrameRate(60);
    SetDataReportSink(ShowReport);  // reports reach the error box, as in the program
  }
  ~SoundTest() override {
    Snd_DeleteAll();
    SetDataReportSink(nullptr);
  }

  Game_SoundManager& manager() { return G().SoundManager; }

  // A file in the data folder made by a command ({} stands for its path).
  std::string Make(const std::string& name, const std::string& command) {
    const std::string path = G().DataPath + name;
    std::string c = command;
    for (size_t at; (at = c.find("{}")) != std::string::npos;) c.replace(at, 2, path);
    EXPECT_TRUE(Audio_Run(c)) << c;
    return path;
  }
  // A sine made by sox: `seconds` long at `rate` Hz.
  void Tone(const std::string& name, double hz, double seconds = 1.0, int rate = 48000) {
    const std::string wav = name.ends_with(".wav") ? name : name + ".tmp.wav";
    Make(wav, "sox -n -r " + std::to_string(rate) + " -c 1 -b 16 {} synth " +
                  std::to_string(seconds) + " sine " + std::to_string(hz));
    if (name.ends_with(".ogg")) Make(name, "oggenc -Q " + G().DataPath + wav + " -o {}");
    if (name.ends_with(".opus")) Make(name, "opusenc --quiet " + G().DataPath + wav + " {}");
  }
  void Row(int kind, int row, const std::string& file, int volume = 0, int speed = 0,
           int item3 = 0) {
    Game_Database& db = G().SystemDatabase;
    db.SetString(kind + 1, row, 0, file);
    db.SetNumber(kind + 1, row, 1, volume);
    db.SetNumber(kind + 1, row, 2, speed);
    db.SetNumber(kind + 1, row, 3, item3);
  }
  // One game frame: the manager's update, then the frame's sound mixed.
  void Frame(int count = 1) {
    for (int i = 0; i < count; ++i) {
      manager().Update();
      Headless_MixAudio(800 * std::max(1, G().FrameMultiplier));
    }
  }
  std::string ErrorLog() const { return Harness_ReadFileText(dir_.path() / "Game_ErrorLog.txt"); }

  Audio_TempDir dir_;
  ScopedGlobals globals_;
  ScopedShellLinks links_;
};
