// The check of a sound font before FluidSynth parses it: the installed General MIDI font
// passes from a few reads, and fonts made here byte by byte (sparse where they are huge) are
// taken or refused by their chunks and sample headers; a refused font leaves the MIDI module
// closed.
#include "platform/midi_sf2.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "harness/running_game.h"
#include "platform/midi.h"
#include "support/sound_font_files.h"

namespace {

TEST(MidiSoundFontCheckTest, TheInstalledGeneralMidiFontPassesFromItsChunkHeadersAlone) {
  const std::string font = Midi_FindSoundFont();
  if (font.empty()) GTEST_SKIP() << "no General MIDI sound font installed";
  const Midi_SoundFontCheck check = Midi_CheckSoundFontFile(font);
  EXPECT_TRUE(check.ok) << check.problem;
  // Its sample headers take 65 KB of its 140 MB; the sample data is never read.
  EXPECT_LT(check.bytesRead, 128u * 1024) << check.bytesRead;
}

TEST(MidiSoundFontCheckTest, MadeFontsAreTakenOrRefusedByTheirChunksAndSampleHeaders) {
  constexpr uint32_t kHuge = 3'800'000'000u;  // a sparse chunk of 3.8 GB
  constexpr uint32_t kBig = 600'000'000u;     // under the limit alone
  struct Case {
    const char* name;
    TestSoundFont font;
    const char* refusal;  // a part of the reason, or null when the font passes
  };
  const Case cases[] = {
      {"small", {200, {{0, 50}, {50, 100}}}, nullptr},
      {"huge chunk, every header spanning it",
       {kHuge, {{0, kHuge / 2}, {1, kHuge / 2}}},
       "exceeds the limit"},
      {"big chunk, two headers spanning it",
       {kBig, {{0, kBig / 2}, {1, kBig / 2}}},
       "together exceed the limit"},
      {"end past the samples", {200, {{0, 101}}}, "sample header 0 points outside"},
      {"start past the end", {200, {{0, 50}, {60, 40}}}, "sample header 1 points outside"},
      // Compressed samples count bytes, ROM samples are not in the file.
      {"compressed within the bytes", {200, {{0, 180, 0x11}}}, nullptr},
      {"compressed past the bytes", {200, {{0, 201, 0x11}}}, "points outside"},
      {"in ROM", {200, {{0, 4000000, 0x8001}}}, nullptr},
      {"RIFF past the file", {200, {{0, 50}}, 2}, "past the end of the file"},
      {"header table past its list", {200, {{0, 50}}, 0, 46}, "past the end of its list"},
      {"header table of odd size", {200, {{0, 50}}, 0, -10}, "damaged"},
  };
  Harness_TempFolder folder("midi_sf2");
  for (const Case& c : cases) {
    const std::string path = folder.path() + "/font.sf2";
    ASSERT_TRUE(WriteTestSoundFont(path, c.font)) << c.name;
    const Midi_SoundFontCheck check = Midi_CheckSoundFontFile(path);
    EXPECT_EQ(check.ok, c.refusal == nullptr) << c.name << ": " << check.problem;
    if (c.refusal) {
      EXPECT_NE(check.problem.find(c.refusal), std::string::npos) << check.problem;
    }
    EXPECT_LT(check.bytesRead, 4096u) << c.name;
  }
  const std::string text = folder.path() + "/text.sf2";
  std::ofstream(text) << "not a sound font";
  EXPECT_FALSE(Midi_CheckSoundFontFile(text).ok);
  EXPECT_FALSE(Midi_CheckSoundFontFile(folder.path()).ok);
}

TEST(MidiSoundFontCheckTest, AFontThatWouldTakeAllMemoryLeavesTheModuleClosed) {
  Harness_TempFolder folder("midi_sf2_open");
  const std::string path = folder.path() + "/huge.sf2";
  ASSERT_TRUE(WriteTestSoundFont(path, {3'800'000'000u, {{0, 1'900'000'000u}}}));
  std::string error;
  EXPECT_FALSE(Midi_Open(path, error));
  EXPECT_NE(error.find("exceeds the limit"), std::string::npos) << error;
  EXPECT_FALSE(Midi_IsOpen());
  EXPECT_EQ(Midi_LastProblem().name, path);
  EXPECT_FALSE(Midi_LastProblem().library);
}

}  // namespace
