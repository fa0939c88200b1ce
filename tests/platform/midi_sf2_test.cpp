// The check of a sound font before FluidSynth parses it: the installed General MIDI font
// passes from a few reads, and fonts made here byte by byte (sparse where they are huge) are
// taken or refused by the lists and chunks FluidSynth reads, their sample headers and, for
// compressed samples, by the length their streams decode to; a refused font leaves the MIDI
// module closed.
#include "platform/midi_sf2.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "harness/running_game.h"
#include "platform/midi.h"
#include "support/sound_font_files.h"
#include "support/sound_font_made.h"

namespace midi_sf2_test {

// Expects the font at `path` to pass (`refusal` null) or to be refused for a reason that
// holds `refusal`.
void ExpectVerdict(const std::string& path, const char* refusal, const std::string& name) {
  const Midi_SoundFontCheck check = Midi_CheckSoundFontFile(path);
  EXPECT_EQ(check.ok, refusal == nullptr) << name << ": " << check.problem;
  if (refusal) {
    EXPECT_NE(check.problem.find(refusal), std::string::npos) << name << ": " << check.problem;
  }
}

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
      {"compressed, no stream", {200, {{0, 180, 0x11}}}, "no Ogg Vorbis stream"},
      {"compressed past the bytes", {200, {{0, 201, 0x11}}}, "points outside"},
      {"compressed, empty", {200, {{100, 100, 0x11}}}, nullptr},
      {"in ROM", {200, {{0, 4000000, 0x8001}}}, nullptr},
      {"RIFF past the file", {200, {{0, 50}}, 2}, "past the end of the file"},
      {"header table past its list", {200, {{0, 50}}, 0, 46}, "past the end of its list"},
      {"header table of odd size", {200, {{0, 50}}, 0, -10}, "damaged"},
  };
  Harness_TempFolder folder("midi_sf2");
  for (const Case& c : cases) {
    const std::string path = folder.path() + "/font.sf2";
    ASSERT_TRUE(WriteTestSoundFont(path, c.font)) << c.name;
    ExpectVerdict(path, c.refusal, c.name);
    EXPECT_LT(Midi_CheckSoundFontFile(path).bytesRead, 4096u) << c.name;
  }
  const std::string text = folder.path() + "/text.sf2";
  std::ofstream(text) << "not a sound font";
  EXPECT_FALSE(Midi_CheckSoundFontFile(text).ok);
  EXPECT_FALSE(Midi_CheckSoundFontFile(folder.path()).ok);
}

// FluidSynth (2.3, by experiment) reads the first three lists, which must be INFO, sdta and
// pdta, ignores anything after them, takes the ninth chunk of pdta as the sample headers and
// steps over an odd-sized chunk without a pad byte. A hostile table where it looks is
// refused; one where it never looks is not.
TEST(MidiSoundFontCheckTest, OnlyTheListsAndChunksFluidSynthReadsCount) {
  constexpr uint32_t kBig = 600'000'000u;  // two headers spanning it exceed the limit
  TestSoundFont honest{kBig, {{0, 50}}};
  TestSoundFont hostile{kBig, {{0, kBig / 2}, {1, kBig / 2}}};
  const std::vector<uint8_t> info = TestFontInfoList();
  const TestFontPiece samples = TestFontSampleList(kBig, {});
  const std::vector<uint8_t> honestList = TestFontPresetList(honest);
  const std::vector<uint8_t> hostileList = TestFontPresetList(hostile);
  std::vector<uint8_t> hostileTableFirst = hostileList;
  TestFontAppend(hostileTableFirst, TestFontLastChunk(honestList));
  std::vector<uint8_t> hostileTableAfter = honestList;
  TestFontAppend(hostileTableAfter, TestFontLastChunk(hostileList));
  std::vector<uint8_t> headersOnly = TestFontList("pdta", TestFontLastChunk(honestList));
  // A sample chunk of odd size with the preset data right after it, no pad byte between.
  TestFontPiece oddSamples = TestFontSampleList(0, std::vector<uint8_t>(201, 0));
  oddSamples.hole = 0;
  test_sound_font::Set32(oddSamples.bytes.data() + 4, 4 + 8 + 201);
  struct Case {
    const char* name;
    std::vector<TestFontPiece> pieces;
    const char* refusal;
  };
  const Case cases[] = {
      {"a second preset list, the first hostile",
       {{info}, samples, {hostileList}, {honestList}},
       "together exceed"},
      {"a second preset list, the second hostile",
       {{info}, samples, {honestList}, {hostileList}},
       nullptr},
      {"a second header table, the first hostile",
       {{info}, samples, {hostileTableFirst}},
       "together exceed"},
      {"a second header table, the second hostile",
       {{info}, samples, {hostileTableAfter}},
       nullptr},
      {"the sample list first", {samples, {info}, {honestList}}, "not INFO, sdta and pdta"},
      {"a list between INFO and sdta",
       {{info}, {TestFontList("JUNK", {})}, samples, {honestList}},
       "not INFO, sdta and pdta"},
      {"the header table alone", {{info}, samples, {headersOnly}}, "nine chunks"},
      {"an odd sample chunk", {{info}, oddSamples, {honestList}}, nullptr},
  };
  Harness_TempFolder folder("midi_sf2_lists");
  for (const Case& c : cases) {
    const std::string path = folder.path() + "/font.sf2";
    ASSERT_TRUE(WriteTestFontPieces(path, c.pieces)) << c.name;
    ExpectVerdict(path, c.refusal, c.name);
  }
}

// Compressed samples count what their streams decode to, for every header that names one:
// an honest SoundFont 3 font of the installed font's samples (by oggenc) passes; headers
// naming streams that decode to more than the limit together, and streams that libsndfile
// would open as something else than Ogg Vorbis (and FluidSynth decode all the same), are
// refused. The streams are read, never decoded.
TEST(MidiSoundFontCheckTest, CompressedSamplesCountTheLengthTheirStreamsDecodeTo) {
  const std::string gmPath = Midi_FindSoundFont();
  TestInstalledFont gm;
  if (gmPath.empty() || !ReadTestInstalledFont(gmPath, gm)) GTEST_SKIP() << "no GM font";
  Audio_TempDir work("midi_sf2_sf3");
  const std::string honest = work / "honest.sf3";
  ASSERT_TRUE(WriteHonestSoundFont3(honest, gmPath, gm, "Flute E4(L)", {73}, work.path()));
  const Midi_SoundFontCheck check = Midi_CheckSoundFontFile(honest);
  EXPECT_TRUE(check.ok) << check.problem;
  EXPECT_GT(check.bytesRead, std::filesystem::file_size(honest) / 2);
  // Ten seconds of silence: 441,000 points, 882,000 bytes decoded, some 10 KB as a stream.
  ASSERT_TRUE(Audio_Run("sox -n -r 44100 -c 1 -b 16 " + (work / "quiet.wav") + " trim 0 10"));
  struct Case {
    const char* name;
    std::string command;  // makes work/stream from work/quiet.wav
    uint32_t headers;     // each naming the stream
    const char* refusal;
  };
  const Case cases[] = {
      {"Vorbis, 1,100 headers", "oggenc -Q {w}/quiet.wav -o {w}/stream", 1100, nullptr},
      {"Vorbis, 1,250 headers", "oggenc -Q {w}/quiet.wav -o {w}/stream", 1250, "together exceed"},
      {"Opus", "opusenc --quiet {w}/quiet.wav {w}/stream", 1, "no Ogg Vorbis stream"},
      {"RF64", "ffmpeg -v error -y -i {w}/quiet.wav -rf64 always -f wav {w}/stream", 1,
       "no Ogg Vorbis stream"},
  };
  for (const Case& c : cases) {
    std::string command = c.command;
    for (size_t at; (at = command.find("{w}")) != std::string::npos;) {
      command.replace(at, 3, work.path().string());
    }
    ASSERT_TRUE(Audio_Run(command)) << command;
    const std::vector<uint8_t> stream = Audio_ReadFile(work / "stream");
    TestSoundFont font{0, {}, 0, 0, stream, {}, 3};
    font.headers.assign(c.headers, {0, static_cast<uint32_t>(stream.size()), 0x11});
    const std::string path = work / "font.sf3";
    ASSERT_TRUE(WriteTestSoundFont(path, font)) << c.name;
    ExpectVerdict(path, c.refusal, c.name);
    // Each stream is read once, however many headers name it.
    EXPECT_LT(Midi_CheckSoundFontFile(path).bytesRead, stream.size() + 64 * 1024) << c.name;
  }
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

}  // namespace midi_sf2_test
