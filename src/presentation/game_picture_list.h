// Game_PictureList: every picture of the running game, in ascending order of number, with a
// small index of sampled numbers that shortens the search for a number. One global instance,
// PictureList; a save snapshot holds another. Copies are member-wise.
//
// Layers by number: -2 holds -100000 and below (under the tiles), -1 -99999..-1 (under the
// characters), 0 0..99999 (under the windows), 1 100000 and above (over the windows).
//
// Operations that can open the error box (the shows, the update's queued commands) may see
// the list cleared under them by the reset key; they walk by position and check the size
// and the number again after each such call.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "presentation/game_picture.h"

class Game_SaveCursor;

// A range show covers at most this many numbers (about 100 MB of records); more are cut
// with a log line after the range warning.
inline constexpr int64_t kMaxPictureRange = 100000;
// Ranges of this many numbers or more (|last - first|) give the range warning first.
inline constexpr int64_t kPictureRangeWarning = 10000;

struct Game_PictureList {
  std::vector<Game_Picture> pictures;
  int32_t count = 0;
  std::array<int32_t, 32> index{};  // entry i: number at position count * (i + 1) / 32
  int32_t lastFound = 0;

  // Destroys every record (releasing their work screens and cut views) and zeroes the
  // index; with `releaseImages` also deletes every picture image of the shared tables.
  void Clear(bool releaseImages);
  // The position of the first record whose number is `number` or more (the size when none).
  int32_t FindIndex(int32_t number) const;
  // The record of `number`, or null.
  Game_Picture* Find(int32_t number);
  void RebuildIndex();

  // The show command over the numbers first..last (none when last < first): each number
  // gets a record (inserted where missing) and the show, and is stamped with the place of
  // the command. Picture kind 4 when `skinOrShape`, else 0.
  void Show(int64_t first, int64_t last, const std::string& name, const Game_PictureShowArgs& a,
            bool relative, bool skinOrShape);
  void ShowFourCorners(int64_t first, int64_t last, const std::string& name,
                       const Game_PictureShowArgs& a, bool relative);
  void ShowString(int64_t first, int64_t last, const std::string& text,
                  const Game_PictureShowArgs& a, bool relative);

  // The picture effect of `code` on every picture of first..last (15 and 16 copy the picture
  // numbered p1 onto the range; 1001 and 1002 set and clear the mask flag).
  void ApplyEffect(int32_t first, int32_t last, int32_t code, int32_t p1, int32_t p2, int32_t p3,
                   int32_t frames);

  // Copies picture `source` onto the numbers first, first + 1, ... (|last - first| + 1 of
  // them, at most kMaxPictureRange), erasing pictures that had those numbers; with `move`
  // the source is erased too.
  void CopyPicture(int32_t first, int32_t last, int32_t source, bool move);

  // After a graphics restore: mode 0 reads every image file again in place (handles and
  // cells stay); mode 1 loads them anew and gives every picture its new image, its filters
  // replayed. Both remake the screen captures from their soft images.
  void Reload(int32_t mode);

  // One frame: every picture's update, the removal of erased pictures with nothing queued,
  // the index and the purge of images no picture shows any more.
  void Update();
  // Draws the pictures of one layer (-2, -1, 0 or 1) in number order.
  void DrawLayer(int32_t layer);

  // Reads the picture part of a save into this (emptied) list; false when the count is
  // negative or the part ends early.
  bool ReadSaveData(Game_SaveCursor& cursor, bool loadImages);
  // Writes the count (the size truncated to 16 bits) and the pictures it covers.
  void WriteSaveData(Game_SaveCursor& cursor) const;
};

// Whether `number` belongs to picture layer `layer`.
bool PictureInLayer(int32_t number, int32_t layer);

// The text of a string picture or the image name of another picture of PictureList with
// that number; "<<NotFound>>" when none has it.
std::string GetPictureText(int32_t number);
// The text of the string picture last in list order that the mouse is over and that was last
// drawn visible (opacity 1 or more); false when there is none.
bool TextOfPictureUnderMouse(std::string& text);
