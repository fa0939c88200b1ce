// Game_Replay: the key recording. Every pass's eight game keys are kept as run-length
// entries together with seed markers of the random generator, so a save can carry a
// recording that plays the same game again when it is loaded.
//
// Entry codes: 1..240 a run of that many passes with the key bits in the value (bit 0 up,
// 1 down, 2 left, 3 right, 4 confirm, 5 cancel, 6 sub, 7 trigger); 250 seed marker (value:
// the seed when written); 251 seed check (value: the seed expected there); 0 a run used up
// by playback.
#pragma once

#include <cstdint>
#include <vector>

class Game_SaveCursor;

constexpr int kReplayMaxRun = 240;
constexpr uint8_t kReplaySeedMarker = 250;
constexpr uint8_t kReplaySeedCheck = 251;

struct Game_Replay {
  uint8_t runValue = 0;
  int32_t runLength = 0;  // 0: no run open
  uint8_t saveFlag = 0;   // kept with the record, restored with it
  std::vector<uint8_t> codes;
  std::vector<int32_t> values;  // parallel to codes
  int32_t readPosition = 0;
  int32_t passesPlayed = 0;

  // An empty recording that starts with a seed marker of the generator's current seed.
  Game_Replay();

  // Records one pass's key bits.
  void Record(uint8_t bits);

  // Closes the open run.
  void FlushRun();

  // The recorded key bits of one playback pass. Counts the run down in place, checks seed
  // checks from read position 10 on, and at the end reports it and sets ReplayFinished.
  uint8_t Play();

  // Reads the replay part of a save at the cursor: a present byte (1: a recording follows,
  // anything else: nothing follows and the record is left alone), a signed 32-bit count and
  // the entries (a code byte, then a signed 32-bit value for codes 250 and up, else one
  // byte). A read past the end, or a count the bytes left cannot hold, sets the cursor's
  // overrun and gives false; the record then keeps what was read so far.
  bool ReadSaveData(Game_SaveCursor& cursor);

 private:
  void Append(uint8_t code, int32_t value);
};
