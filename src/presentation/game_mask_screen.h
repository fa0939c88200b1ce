// The game's side of the mask screen: whether the plane has been made, each mask image
// loaded once per file name, and the operations done to the plane since it was last
// cleared, so that the plane can be built again exactly after the graphics were lost.
// Nothing saves it: a loaded game starts with the plane as it is.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct Game_MaskScreen {
  // The x of a history entry that is a fill: {kFillMarker, -1, value}. A stamp never has it.
  static constexpr int32_t kFillMarker = -9999;

  int32_t created = 0;                          // 1 once the plane has been made here
  std::map<std::string, int32_t> maskHandles;   // file name as given -> mask, -1 failed
  std::vector<std::array<int32_t, 3>> history;  // fills {-9999, -1, v}, stamps {x, y, mode}
  std::vector<std::string> historyNames;        // parallel: a stamp's file, "" for a fill
  int32_t recording = 1;                        // 0 while the history is replayed

  // op -1: the history becomes one fill of c; op 1: a stamp {a, b, c} of `name` is added.
  // Nothing while not recording, or for another op.
  void RecordOperation(int32_t op, int32_t a, int32_t b, int32_t c, const std::string& name);
  // Forgets the loaded masks and, once the plane exists, clears it (recorded as a fill of 0).
  void Clear();
  // Fills the plane with 0 or 1, making it first when it is missing (the fill command).
  void Fill(int32_t value);
  // Stamps the mask file `name` at game position (x, y), centred on it when `centre` is 1;
  // mode 0 ANDs, 1 ORs, any other mode does nothing.
  void DrawMaskFile(int32_t x, int32_t y, int32_t mode, int32_t centre, const std::string& name);
  // Makes the plane again and replays the history into it.
  void Restore();
  // While the plane exists: `flag` 1 switches masking on, 0 or -1 off; other values leave
  // it (the flags of pictures, characters and map layers).
  void SwitchMasking(int32_t flag) const;

 private:
  void MakePlane();
  int32_t MaskOf(const std::string& name);
};
