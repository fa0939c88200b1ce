// The shared picture-image tables: every image, movie and screen capture that pictures show
// is loaded once per (name, divisions) and shared by every picture that shows it. Entry k of
// each table describes the k-th loaded image; an entry is removed from all tables at once,
// and the order of the others is kept. The tables own every graphic in them (the whole image
// and its cells) but the graphic of a screen capture, which stays the system state's;
// pictures only copy the numbers. One global instance, PictureImages.
//
// The two name maps list the image names pictures gave up since the last purge, for
// PurgeUnusedPictureImages: `releasedNames` (name -> 1) and `lastUser` (name -> the number
// of the picture that gave it up).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

struct Game_Picture;

// Bits of `kinds`.
inline constexpr int32_t kPictureImageMovie = 1;
inline constexpr int32_t kPictureImageLoops = 2;
// Limits of a show: cells per picture and live graphics in all.
inline constexpr int64_t kMaxPictureCells = 10000;
inline constexpr int64_t kMaxLiveGraphics = 32000;

struct Game_PictureImageTables {
  std::vector<std::string> names;  // as the caller gave it (a file name or a capture keyword)
  std::vector<int32_t> handles;
  std::vector<int32_t> divX, divY;  // as requested: with the name, the key of an entry
  std::vector<std::vector<int32_t>> cells;
  std::vector<int32_t> cellWidths, cellHeights;
  std::vector<int32_t> widths, heights;
  std::vector<int32_t> kinds;
  std::map<std::string, int32_t> releasedNames;
  std::map<std::string, int32_t> lastUser;

  // The entry of (name, divX, divY), or -1. Exact, case-sensitive names.
  int32_t Find(const std::string& name, int32_t dx, int32_t dy);
  // Appends an entry (without cells) and returns its position.
  int32_t Append(const std::string& name, int32_t handle, int32_t dx, int32_t dy, int32_t kind,
                 int32_t width, int32_t height);
  // Deletes the graphics of every entry whose name is doomed and removes those entries from
  // every table, keeping the order of the others.
  void RemoveIf(const std::function<bool(const std::string&)>& doomed);
  // Deletes every graphic and empties the tables (not the name maps).
  void Clear();
  size_t size() const { return names.size(); }

 private:
  // Deletes the cells of entry k and its whole image (unless that is a capture's).
  void DeleteEntryGraphics(size_t k);
  struct Key {
    std::string name;
    int32_t dx, dy;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& k) const;
  };
  // Position of every entry; rebuilt after a removal shifted them.
  std::unordered_map<Key, int32_t, KeyHash> byKey_;
  bool keysStale_ = false;
};

// Gives the picture the image `name` divided divX x divY, from the tables or newly loaded
// (a file of the data folder, a movie, or "<SCREENSHOT>" / "<MAP_SCREENSHOT>"). False when
// nothing could be loaded: a missing or undecodable file is reported (not for "" and
// "<<ERROR>>"); another name beginning with "<" fails silently.
bool LoadPictureImage(Game_Picture& picture, int32_t divX, int32_t divY, const std::string& name);
// Loads the image file again as the picture's own graphic and cells.
bool LoadOwnPictureImage(Game_Picture& picture, int32_t divX, int32_t divY,
                         const std::string& name);
// Forgets every entry of that name (case-insensitive) and loads it again into every picture
// of PictureList that shows it.
void ReloadImageByName(const std::string& name);
// Deletes the entries of released names that no picture of PictureList shows any more;
// empties both name maps.
void PurgeUnusedPictureImages();
// Marks a name given up by picture `number` for the next purge.
void ReleasePictureImageName(const std::string& name, int32_t number);
// Gives picture i of the list its image again by name when `load` (window skins and shapes
// in 3 x 3 cells, their box size kept) and, with `replayFilters`, replays its colour filters
// on a fresh work screen. False when the list lost the picture meanwhile (a load's error box
// runs the game).
bool GivePictureImageAgain(size_t i, bool load, bool replayFilters);
