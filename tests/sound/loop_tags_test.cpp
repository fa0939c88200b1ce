// Loop tags: byte strings of the Part's edge cases, tags written by oggenc, vorbiscomment,
// opusenc and sox (their offsets found by grep), and a tagged BGM that loops sample-exactly.
#include "sound_fixture.h"

#include <cstring>

namespace {

std::vector<uint8_t> Bytes(const std::string& s) {
  return {s.begin(), s.end()};
}

// Loop start and end read from `bytes` (0: none stored).
std::pair<int32_t, int32_t> Tags(const std::vector<uint8_t>& bytes) {
  Game_SoundManager m;
  m.ReadLoopTags(1, bytes);
  return {m.loopStartSamples.contains(1) ? m.loopStartSamples[1] : 0,
          m.loopEndSamples.contains(1) ? m.loopEndSamples[1] : 0};
}

TEST(LoopTags, ByteStrings) {
  const std::string pad999(999, 'x'), pad1000(1000, 'x');
  const struct {
    std::string bytes;
    int32_t start, end;
  } cases[] = {
      {"..LOOPSTART=500..LOOPLENGTH=250..", 500, 750},
      {"LOOPLENGTH=250", 0, 250},
      {"LOOPSTART=500;", 500, 0},
      {"LOOPSTART=0 LOOPLENGTH=9", 0, 9},
      {"LOOPSTART=x", 0, 0},
      {"LOOPSTART=500 LOOPSTART=0", 0, 0},  // the last one counts, even 0
      {"LOOPSTART=5 LOOPSTART=7", 7, 0},
      {pad999 + "LOOPSTART=321", 321, 0},
      {pad1000 + "LOOPSTART=321", 0, 0},
      {"loopstart=5 LOOPSTART =5 LOOPSTART= 5", 0, 0},
      {std::string("LOOPSTART=12") + '7' + "\x00", 127, 0},  // a digit byte is absorbed
      {"LOOPSTART=12", 12, 0},                               // cut by the end of the file
      {"LOOPSTAR", 0, 0},
      {"LOOPSTART=4294967297", 1, 0},  // modulo 2^32
      {"LOOPSTART=4294967295 LOOPLENGTH=2", -1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes.substr(0, 60));
    const auto [start, end] = Tags(Bytes(c.bytes));
    EXPECT_EQ(start, c.start);
    EXPECT_EQ(end, c.end);
  }
}

TEST_F(SoundTest, TagsWrittenByTheStandardTools) {
  const std::string w = G().DataPath;
  Make("t.wav", "sox -n -r 22050 -c 1 -b 16 {} synth 0.5 sine 300");
  const struct {
    const char* file;
    const char* command;
    int32_t start, end;
  } cases[] = {
      {"a.ogg", "oggenc -Q -c LOOPSTART=1000 -c LOOPLENGTH=2000 {w}t.wav -o {}", 1000, 3000},
      {"b.ogg", "oggenc -Q {w}t.wav -o {} && vorbiscomment -w -t LOOPLENGTH=44100 {}", 0, 44100},
      {"c.opus", "opusenc --quiet --comment LOOPSTART=48000 {w}t.wav {}", 48000, 0},
      {"d.flac", "sox {w}t.wav --comment LOOPSTART=7 --add-comment LOOPLENGTH=8 {}", 7, 15},
      // A 50-byte comment after the loop start: its length byte is '2', read as a digit.
      {"e.ogg",
       "oggenc -Q -c LOOPSTART=1000 -c X=123456789012345678901234567890123456789012345678 "
       "{w}t.wav -o {}",
       10002, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    std::string command = c.command;
    for (size_t at; (at = command.find("{w}")) != std::string::npos;) command.replace(at, 3, w);
    const std::string path = Make(c.file, command);
    // Where grep finds the tag: inside the window the tags are read from.
    const std::string offset = Audio_Output("grep -boa LOOP " + path + " | head -1");
    ASSERT_FALSE(offset.empty());
    EXPECT_LT(std::stoi(offset), 1000);
    const auto [start, end] = Tags(Audio_ReadFile(path));
    EXPECT_EQ(start, c.start);
    EXPECT_EQ(end, c.end);
  }
}

TEST_F(SoundTest, ATaggedBgmRepeatsItsLoopSampleExactly) {
  Make("saw.wav", "sox -n -r 48000 -c 1 -b 16 {} synth 0.1 sawtooth 130 vol 0.8");
  Make("saw.flac",
       "sox " + G().DataPath + "saw.wav --comment LOOPSTART=1000 --add-comment LOOPLENGTH=2000 {}");
  Make("saw.raw", "sox " + G().DataPath + "saw.wav -t raw -e signed -b 16 -L {}");
  const std::vector<uint8_t> raw = Audio_ReadFile(G().DataPath + "saw.raw");
  Row(0, 0, "saw.flac");
  manager().Play(0, 0, 0, 0, -1);
  const size_t first = Headless_AudioCapture().size() / 2;
  Frame(12);  // 9,600 frames: the loop of 2,000 plays four times
  const std::vector<float> out = Headless_AudioCapture();
  const double gain = (250.0 / 255) * (250.0 / 255);
  // The first update sets the volume (the new BGM starts silent, a 0-frame fade ends at the
  // second update): compare from the third frame on, where the volume is 250 throughout.
  for (size_t f = 1600 + 48; f < 9600; ++f) {
    const size_t source = f < 3000 ? f : 1000 + (f - 3000) % 2000;
    const auto v = static_cast<int16_t>(raw[source * 2] | (raw[source * 2 + 1] << 8));
    ASSERT_NEAR(out[(first + f) * 2], v / 32768.0 * gain, 1e-6) << "frame " << f;
  }
}

}  // namespace
