// The loaded sounds as the test-play overlay lists them: rows that hold a sound (spare rows
// included) counted, the author's rows' files, then the names in the file-name caches.
#include "sound_fixture.h"

namespace {

TEST_F(SoundTest, TheOverlayListsRowsWithASoundThenTheFileNameCache) {
  Tone("a.wav", 440, 0.5);
  Tone("b.wav", 660, 0.5);
  Row(0, 0, "a.wav");
  Row(2, 3, "b.wav");
  manager().Play(0, 0, 0, 0, -1);
  manager().Play(2, 3, 0, 0, 0);
  const int32_t row = manager().PlayFile(1, 0, 0, 100, 100, 0, "b.wav");
  manager().Play(1, row, 0, 0, -1);
  manager().PlayFile(2, 0, 0, 100, 100, 0, "missing.wav");  // shows its box, holds nothing
  EXPECT_EQ(manager().LoadedSoundCount(), 3);               // BGM 0, SE 3, BGS's first spare row
  EXPECT_EQ(manager().LoadedSoundFiles(),
            (std::vector<std::string>{"a.wav", "b.wav", "Data/b.wav"}));
}

}  // namespace
