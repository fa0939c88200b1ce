// A MIDI song of no length through the real executable: the demo with its MIDI song replaced
// by a legal empty one (written by Python's struct module), the gardener's first answer
// asking for it. The song plays as silence and the run ends as with the real song; before,
// the synthesizer restarted the empty song without end inside one mix and the game froze.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "demo/demo_game.h"
#include "demo/demo_sound.h"
#include "harness/file_text.h"
#include "harness/running_game.h"
#include "support/python_bytes.h"

namespace empty_midi_song_test {

namespace fs = std::filesystem;

TEST(EmptyMidiSongTest, TheDemoWithAnEmptyMidiSongPlaysOnAndEnds) {
  Harness_TempFolder root("empty_midi_song");
  const fs::path game = fs::path(root.path()) / "demo";
  std::string error;
  ASSERT_TRUE(BuildDemoGame(game.string(), error)) << error;
  const std::vector<std::vector<uint8_t>> song = PythonByteLines(
      "song = b'MThd' + struct.pack('>IHHH', 6, 0, 1, 96) + b'MTrk' + struct.pack('>I', 4) + "
      "b'\\x00\\xff\\x2f\\x00'\nsys.stdout.write(song.hex() + '\\n')\n");
  ASSERT_EQ(song.size(), 1u);
  ASSERT_EQ(song[0].size(), 26u);
  std::ofstream((game / "Data" / kDemoThemeMidi).string(), std::ios::binary)
      .write(reinterpret_cast<const char*>(song[0].data()),
             static_cast<std::streamsize>(song[0].size()));
  // Right to the gardener, talk, and take the first answer (the MIDI song); then on.
  std::ofstream(game / "keys.txt") << "40 0xCD\n70 0x1C\n175 0x1C\n260 0x1C\n";

  const std::string command = "cd '" + game.string() +
                              "' && PLAYER_DEVICE=headless PLAYER_HEADLESS_PASSES=400 "
                              "PLAYER_HEADLESS_KEYS=keys.txt timeout 120 '" +
                              std::string(PLAYER_BINARY_DIR) + "/player' >run.log 2>&1";
  const int status = std::system(command.c_str());
  EXPECT_EQ(status, 0) << command << "\n" << Harness_ReadFileText(game / "run.log");
  const std::string errors = Harness_ReadFileText(game / "Game_ErrorLog.txt");
  EXPECT_TRUE(errors.empty()) << errors;
}

}  // namespace empty_midi_song_test
