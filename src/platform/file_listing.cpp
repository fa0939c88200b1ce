// Folder listings kept for the run: the case-insensitive lookup and the plain searches read
// a folder once and answer from memory while the folder is unchanged. A listing holds each
// name as on disk and, when that is not UTF-8, as the game sees it (decoded from the game's
// code page); its index is by the game's form, so a name the game gives finds its bytes on
// disk in one look. A name in UTF-8 whose bytes are a name of a multibyte code page too (ﾃｨ in
// 932 is C3 A8, è in UTF-8) has that second reading where no name reads so first: it is found
// and searched under both readings, and listed by the one the game knows it by.
//
// Whether a folder changed is told by its identity and times (device, inode, modification
// and change time, in nanoseconds), which every question reads: one stat, no listing. A
// name the player itself adds, replaces, removes or renames drops the listing of its folder
// at once (FileInternal_ForgetEntry, File_NoteChanged); another program's change moves the
// folder's times. One case is subtle: folder times are stamped from a coarse clock, so a
// change made in the same clock tick as the change a listing saw leaves the times as they
// were. A listing is therefore kept only when it was begun a whole tick after the folder's
// last change, judged on the clock the file system stamps with; until then every question
// reads the folder again, so a name another program adds is found at once.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/codepage.h"
#include "platform/file.h"
#include "platform/file_internal.h"
#include "platform/file_write.h"

namespace {

char FoldListingChar(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

std::string FoldListingName(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = FoldListingChar(c);
  return out;
}

// Case-insensitive name order of the searches (ASCII letters folded to upper case, then
// shorter first, then byte order so that the order is total).
bool LessFoldedName(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const char ca = FoldListingChar(a[i]);
    const char cb = FoldListingChar(b[i]);
    if (ca != cb) return static_cast<unsigned char>(ca) < static_cast<unsigned char>(cb);
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

int64_t Nanoseconds(const struct timespec& t) {
  return static_cast<int64_t>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// The longest a folder's clock tick can be: file systems that keep whole seconds, or two
// (FAT), stamp times with no fraction.
constexpr int64_t kLongestTickNs = 2000000000LL;

// An upper bound on the tick of the file system that stamped `t`: a time stamped in ticks
// of 10^k nanoseconds is a multiple of 10^k, so the largest power of ten that divides the
// fraction bounds the tick; a time with no fraction may come from a clock of whole seconds.
int64_t TickBoundNs(const struct timespec& t) {
  if (t.tv_nsec == 0) return kLongestTickNs;
  int64_t tick = 1;
  long fraction = t.tv_nsec;
  while (fraction % 10 == 0 && tick < 100000000) {
    fraction /= 10;
    tick *= 10;
  }
  return tick;
}

// The clock file systems stamp folder times with: the coarse real-time clock, which lags
// the precise one by up to a tick.
int64_t StampClockNs() {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME_COARSE, &now);
  return Nanoseconds(now);
}

struct FolderIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  int64_t modifiedNs = 0;
  int64_t changedNs = 0;
  bool operator==(const FolderIdentity&) const = default;
};

FolderIdentity IdentityOf(const struct stat& st) {
  return {st.st_dev, st.st_ino, Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim)};
}

constexpr uint32_t kNoName = UINT32_MAX;

// The names of a folder as on disk and as the game sees them (file.h): most folders hold UTF-8
// names alone, which pay for no second form. Kept only when read a whole tick after the
// folder's last change, so that no later change can leave the folder's times as they were.
struct FolderListing {
  FolderIdentity identity;
  std::vector<std::string> names;      // as on disk
  std::vector<std::string> gameForms;  // empty, or per name: "" when the name is UTF-8
  // Folded game form -> the first of the names with it, the others chained by nextSameFold.
  std::unordered_map<std::string, uint32_t> byFoldedName;
  std::vector<uint32_t> nextSameFold;  // empty while every folded game form is one name's
  std::vector<uint32_t> searchOrder;   // made when a search asks
  // Made when a search of the whole folder asks (ReadSecondReadings): each name costs
  // conversions, which a lookup never needs.
  bool secondsRead = false;
  std::vector<std::string> secondForms;  // empty, or per name: its second reading, or ""
  std::vector<bool> secondListed;        // empty, or per name: listed by its second reading

  const std::string& GameName(uint32_t i) const {
    return gameForms.empty() || gameForms[i].empty() ? names[i] : gameForms[i];
  }
  // The reading a search or listing gives, once ReadSecondReadings has run.
  const std::string& ListedName(uint32_t i) const {
    return !secondListed.empty() && secondListed[i] ? secondForms[i] : GameName(i);
  }
  // The first name whose folded game form is `folded`, kNoName when none; NextSameFold gives
  // the others.
  uint32_t FirstWithFold(const std::string& folded) const {
    auto found = byFoldedName.find(folded);
    return found == byFoldedName.end() ? kNoName : found->second;
  }
  uint32_t NextSameFold(uint32_t i) const {
    return nextSameFold.empty() ? kNoName : nextSameFold[i];
  }
};

struct ListingTable {
  std::mutex lock;
  std::unordered_map<std::string, FolderListing> byFolder;  // native path, no trailing '/'
  int nameCodePage = 932;  // the game's, in which names not in UTF-8 are decoded
  std::atomic<int64_t> readings{0};
};

ListingTable& Listings() {
  static ListingTable* table = new ListingTable();  // outlives static destructors at exit
  return *table;
}

enum class FolderState { Gone, Unreadable, Kept, Fresh };

// Calls `each` with every name in `folder` but "." and ".."; false when it cannot be read.
template <typename Each>
bool ScanFolder(const std::string& folder, Each&& each) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return false;
  Listings().readings.fetch_add(1, std::memory_order_relaxed);
  while (const struct dirent* entry = readdir(dir)) {
    const char* name = entry->d_name;
    if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
    each(std::string_view(name));
  }
  closedir(dir);
  return true;
}

// The game form of the name on disk `onDisk` (file.h): empty when it is UTF-8 (and so its
// own), else its decoding in `codePage`; a code page without decoding leaves the bytes.
std::string DecodedName(std::string_view onDisk, int codePage) {
  if (FileInternal_IsAscii(onDisk) || Char_IsValidUtf8(onDisk) || codePage == kCodePageUtf8 ||
      codePage == kCodePageUtf16) {
    return {};
  }
  return Char_ConvertCodePage(onDisk, codePage, kCodePageUtf8);
}

// The bytes of the UTF-8 name `name` in `codePage` when it holds every character of it; else
// empty. A character the code page lacks comes back as "?", a byte that ends no two-byte
// character in the multibyte code pages: such bytes would name another file.
std::string CodePageBytes(std::string_view name, int codePage) {
  std::string bytes = Char_ConvertCodePage(name, kCodePageUtf8, codePage);
  if (std::count(bytes.begin(), bytes.end(), '?') != std::count(name.begin(), name.end(), '?')) {
    return {};
  }
  return bytes;
}

// The bytes of `name`, a name the game gives in UTF-8 beyond ASCII, in the multibyte code
// page `codePage`, when they are valid UTF-8 as well; else empty: the bytes of the name on
// disk whose second reading `name` is (표 is C7 A5 in code page 949, which reads as U+01E5).
std::string CodePageBytesListedAsUtf8(std::string_view name, int codePage) {
  // 0x81 leads a two-byte character in every multibyte code page and in no other.
  if (FileInternal_IsAscii(name) || !Char_IsLeadByte(codePage, 0x81) || !Char_IsValidUtf8(name)) {
    return {};
  }
  std::string bytes = CodePageBytes(name, codePage);
  return Char_IsValidUtf8(bytes) ? bytes : std::string();
}

// The second reading of the name on disk `onDisk`: the game's name whose bytes in the
// multibyte code page `codePage` are exactly these, where they are UTF-8 beyond ASCII too (ﾃｨ
// for C3 A8 in 932); else empty.
std::string SecondReading(std::string_view onDisk, int codePage) {
  if (FileInternal_IsAscii(onDisk) || !Char_IsLeadByte(codePage, 0x81) ||
      !Char_IsValidUtf8(onDisk)) {
    return {};
  }
  std::string game = Char_ConvertCodePage(onDisk, codePage, kCodePageUtf8);
  return CodePageBytesListedAsUtf8(game, codePage) == onDisk ? game : std::string();
}

// The second reading of name `i` of `listing` where it counts (no name reads so first), else
// empty; the listing's own once it has read them.
std::string SecondReadingOf(const FolderListing& listing, uint32_t i, int codePage) {
  if (listing.secondsRead) return listing.secondForms.empty() ? "" : listing.secondForms[i];
  if (!listing.gameForms.empty() && !listing.gameForms[i].empty()) return {};  // no UTF-8
  std::string second = SecondReading(listing.names[i], codePage);
  if (second.empty() || listing.FirstWithFold(FoldListingName(second)) != kNoName) return {};
  return second;
}

// True when name `i` of `listing`, whose second reading is `second`, is listed by it: where
// the name as UTF-8 holds a character the game's code page has not (è in 932), the game knows
// the file by its second reading.
bool ListedBySecond(const FolderListing& listing, uint32_t i, const std::string& second,
                    int codePage) {
  return !second.empty() && CodePageBytes(listing.names[i], codePage).empty();
}

// Gives `listing` the second readings of all its names and which are listed by them, once.
void ReadSecondReadings(FolderListing& listing, int codePage) {
  if (listing.secondsRead) return;
  for (uint32_t i = 0; i < listing.names.size(); ++i) {
    std::string second = SecondReadingOf(listing, i, codePage);
    if (second.empty()) continue;
    if (listing.secondForms.empty()) listing.secondForms.resize(listing.names.size());
    if (ListedBySecond(listing, i, second, codePage)) {
      if (listing.secondListed.empty()) listing.secondListed.resize(listing.names.size());
      listing.secondListed[i] = true;
    }
    listing.secondForms[i] = std::move(second);
  }
  listing.secondsRead = true;
}

// Calls `each` (index, second reading) with the names of `listing` whose second reading is
// `asked` (a name of the game, which no name reads so first) without regard to the case of
// ASCII letters. Their bytes are those of `asked` in the code page, but for the case of
// standalone ASCII letters: the index by first readings finds them.
template <typename Each>
void ForEachSecondReading(const FolderListing& listing, std::string_view asked, int codePage,
                          Each&& each) {
  const std::string bytes = CodePageBytesListedAsUtf8(asked, codePage);
  if (bytes.empty()) return;
  const std::string folded = FoldListingName(asked);
  for (uint32_t i = listing.FirstWithFold(FoldListingName(bytes)); i != kNoName;
       i = listing.NextSameFold(i)) {
    std::string second = SecondReadingOf(listing, i, codePage);
    if (!second.empty() && FoldListingName(second) == folded) each(i, std::move(second));
  }
}

// Reads `folder` into `listing`.
bool ReadFolder(const std::string& folder, int codePage, FolderListing& listing) {
  listing = FolderListing();
  if (!ScanFolder(folder, [&](std::string_view name) { listing.names.emplace_back(name); })) {
    return false;
  }
  listing.byFoldedName.reserve(listing.names.size());
  for (uint32_t i = 0; i < listing.names.size(); ++i) {
    if (std::string game = DecodedName(listing.names[i], codePage); !game.empty()) {
      if (listing.gameForms.empty()) listing.gameForms.resize(listing.names.size());
      listing.gameForms[i] = std::move(game);
    }
    auto [it, added] = listing.byFoldedName.emplace(FoldListingName(listing.GameName(i)), i);
    if (added) continue;
    if (listing.nextSameFold.empty()) listing.nextSameFold.assign(listing.names.size(), kNoName);
    listing.nextSameFold[i] = it->second;
    it->second = i;
  }
  return true;
}

// The kept listing of `folder`, read now when it is missing or the folder changed. When the
// folder changed within a tick of now, nothing is kept and the state is Fresh: the caller
// reads the folder itself for its one question. nullptr also when the folder is gone or
// unreadable. Lock held.
FolderListing* CurrentListing(ListingTable& t, const std::string& folder, FolderState& state) {
  // The stamp clock is read before the folder's times, and those before the reading: a
  // change during the reading then shows as a change of times at the next question.
  const int64_t startNs = StampClockNs();
  struct stat st;
  if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    t.byFolder.erase(folder);
    state = FolderState::Gone;
    return nullptr;
  }
  auto it = t.byFolder.find(folder);
  if (it != t.byFolder.end() && it->second.identity == IdentityOf(st)) {
    state = FolderState::Kept;
    return &it->second;
  }
  if (startNs < Nanoseconds(st.st_mtim) + TickBoundNs(st.st_mtim)) {
    // A change in this tick could come and leave the times as they are now.
    if (it != t.byFolder.end()) t.byFolder.erase(it);
    state = FolderState::Fresh;
    return nullptr;
  }
  if (it == t.byFolder.end()) it = t.byFolder.emplace(folder, FolderListing()).first;
  if (!ReadFolder(folder, t.nameCodePage, it->second)) {
    t.byFolder.erase(it);
    state = FolderState::Unreadable;
    return nullptr;
  }
  it->second.identity = IdentityOf(st);
  state = FolderState::Kept;
  return &it->second;
}

// Drops the listing of `folder` and of every folder below it, in whatever case their names
// were given (dropping a listing too many only costs a reading). Lock held.
void ForgetFolderLocked(ListingTable& t, const std::string& folder) {
  const std::string folded = FoldListingName(folder);
  const std::string below = folded == "/" ? folded : folded + "/";
  for (auto it = t.byFolder.begin(); it != t.byFolder.end();) {
    const std::string key = FoldListingName(it->first);
    if (key == folded || key.starts_with(below)) {
      it = t.byFolder.erase(it);
    } else {
      ++it;
    }
  }
}

// True when `form` folded is `folded`.
bool FoldsTo(std::string_view form, const std::string& folded) {
  if (form.size() != folded.size()) return false;
  for (size_t i = 0; i < folded.size(); ++i) {
    if (FoldListingChar(form[i]) != folded[i]) return false;
  }
  return true;
}

// One name on disk that a name asked for may stand for, and how well it answers.
struct NameCandidate {
  std::string_view onDisk;
  std::string_view game;
  bool decoded = false;
  int rank = 0;  // lower is better: not the bytes asked, decoded, not the game form asked
};

// Orders the names that the name `asked` (game form `askedGame`) may stand for, as
// FileInternal_NamesFor says.
void OrderCandidates(std::vector<NameCandidate>& found, std::string_view asked,
                     std::string_view askedGame) {
  for (NameCandidate& c : found) {
    c.rank = (c.onDisk != asked ? 4 : 0) + (c.decoded ? 2 : 0) + (c.game != askedGame ? 1 : 0);
  }
  std::sort(found.begin(), found.end(), [](const NameCandidate& a, const NameCandidate& b) {
    return a.rank != b.rank ? a.rank < b.rank : a.onDisk < b.onDisk;
  });
}

}  // namespace

int FileInternal_NamesFor(const std::string& folder, std::string_view name, bool keptOnly,
                          std::vector<std::string>& onDisk) {
  onDisk.clear();
  ListingTable& t = Listings();
  std::lock_guard<std::mutex> guard(t.lock);
  if (keptOnly && !t.byFolder.contains(folder)) return -1;
  // The name asked for is matched as a name on disk would be: by its game form.
  const std::string decoded = DecodedName(name, t.nameCodePage);
  const std::string_view askedGame = decoded.empty() ? name : std::string_view(decoded);
  const std::string folded = FoldListingName(askedGame);
  std::vector<NameCandidate> found;
  FolderState state;
  // On disk, and the reading that matched when it is not the name itself.
  std::vector<std::pair<std::string, std::string>> matches;
  if (const FolderListing* listing = CurrentListing(t, folder, state)) {
    const uint32_t first = listing->FirstWithFold(folded);
    if (first != kNoName && listing->NextSameFold(first) == kNoName) {
      onDisk.push_back(listing->names[first]);  // the one name of these letters
      return 1;
    }
    for (uint32_t i = first; i != kNoName; i = listing->NextSameFold(i)) {
      const std::string& game = listing->GameName(i);
      found.push_back({listing->names[i], game, &game != &listing->names[i]});
    }
    if (found.empty()) {
      ForEachSecondReading(*listing, askedGame, t.nameCodePage,
                           [&](uint32_t i, std::string second) {
                             matches.emplace_back(listing->names[i], std::move(second));
                           });
    }
  } else {
    if (keptOnly) return -1;
    if (state != FolderState::Fresh) return 0;
    // Read for this one question: no index is worth building for it. A name whose second
    // reading matches has the bytes of the name asked in the code page, and so their length.
    const size_t secondSize = CodePageBytesListedAsUtf8(askedGame, t.nameCodePage).size();
    std::vector<std::pair<std::string, std::string>> secondMatches;
    ScanFolder(folder, [&](std::string_view candidate) {
      std::string game = DecodedName(candidate, t.nameCodePage);
      if (FoldsTo(game.empty() ? candidate : std::string_view(game), folded)) {
        matches.emplace_back(candidate, std::move(game));
      } else if (secondSize != 0 && candidate.size() == secondSize) {
        std::string second = SecondReading(candidate, t.nameCodePage);
        if (FoldsTo(second, folded)) secondMatches.emplace_back(candidate, std::move(second));
      }
    });
    // A second reading counts where no name reads so first.
    if (matches.empty()) matches = std::move(secondMatches);
  }
  for (const auto& [disk, game] : matches) {
    found.push_back({disk, game.empty() ? disk : game, !game.empty()});
  }
  if (found.empty()) return 0;
  OrderCandidates(found, name, askedGame);
  for (const NameCandidate& c : found) onDisk.emplace_back(c.onDisk);
  return static_cast<int>(onDisk.size());
}

namespace {

bool LessGameName(const FileInternal_Name& a, const FileInternal_Name& b) {
  return LessFoldedName(a.game, b.game);
}

// Appends the listing of `folder` as FileInternal_ListFolder gives it, temporaries included.
// Lock held.
int ListFolderLocked(ListingTable& t, const std::string& folder, std::string_view pattern,
                     std::vector<FileInternal_Name>& names) {
  const bool everything = pattern.empty() || pattern == "*" || pattern == "*.*";
  FolderState state;
  FolderListing* listing = CurrentListing(t, folder, state);
  FolderListing fresh;  // a folder changed within the tick, read for this one search
  if (!listing) {
    if (state != FolderState::Fresh) return state == FolderState::Gone ? 0 : 1;
    if (!ReadFolder(folder, t.nameCodePage, fresh)) return 1;
    listing = &fresh;
  }
  if (pattern.find_first_of("*?") == std::string_view::npos && !everything) {
    // A plain name matches the names of the same letters, found through the index, or where
    // none reads so, those whose second reading it is; each is listed as ListedName would.
    std::vector<FileInternal_Name> matches;
    for (uint32_t i = listing->FirstWithFold(FoldListingName(pattern)); i != kNoName;
         i = listing->NextSameFold(i)) {
      const std::string second = SecondReadingOf(*listing, i, t.nameCodePage);
      const bool bySecond = ListedBySecond(*listing, i, second, t.nameCodePage);
      matches.push_back({listing->names[i], bySecond ? second : listing->GameName(i)});
    }
    if (matches.empty()) {
      ForEachSecondReading(*listing, pattern, t.nameCodePage, [&](uint32_t i, std::string second) {
        const bool bySecond = ListedBySecond(*listing, i, second, t.nameCodePage);
        matches.push_back({listing->names[i], bySecond ? std::move(second) : listing->GameName(i)});
      });
    }
    std::sort(matches.begin(), matches.end(), LessGameName);
    names.insert(names.end(), matches.begin(), matches.end());
    return 2;
  }
  // Every name is matched or listed: each gets its second reading, once for the listing.
  ReadSecondReadings(*listing, t.nameCodePage);
  auto less = [&](uint32_t a, uint32_t b) {
    return LessFoldedName(listing->ListedName(a), listing->ListedName(b));
  };
  std::vector<uint32_t> matches;
  const std::vector<uint32_t>* order = &matches;
  if (everything) {
    // The whole folder: its order is worked out once for the listing.
    if (listing->searchOrder.size() != listing->names.size()) {
      listing->searchOrder.resize(listing->names.size());
      for (uint32_t i = 0; i < listing->searchOrder.size(); ++i) listing->searchOrder[i] = i;
      std::sort(listing->searchOrder.begin(), listing->searchOrder.end(), less);
    }
    order = &listing->searchOrder;
  } else {
    // Most folders hold UTF-8 names alone: their names are matched as they are.
    const std::vector<std::string>& forms =
        listing->gameForms.empty() ? listing->names : listing->gameForms;
    for (uint32_t i = 0; i < forms.size(); ++i) {
      const std::string& game = forms[i].empty() ? listing->names[i] : forms[i];
      if (File_MatchWildcard(game, pattern)) matches.push_back(i);
    }
    // Second readings, which few names have, apart: the loop above stays as short as it was.
    const std::vector<std::string>& seconds = listing->secondForms;
    for (uint32_t i = 0; i < seconds.size(); ++i) {
      if (!seconds[i].empty() && File_MatchWildcard(seconds[i], pattern) &&
          !File_MatchWildcard(listing->GameName(i), pattern)) {
        matches.push_back(i);
      }
    }
    std::sort(matches.begin(), matches.end(), less);
  }
  names.reserve(names.size() + order->size());
  for (uint32_t i : *order) names.push_back({listing->names[i], listing->ListedName(i)});
  return 2;
}

}  // namespace

int FileInternal_ListFolder(std::span<const std::string> folders, std::string_view pattern,
                            std::vector<FileInternal_Name>& names) {
  names.clear();
  ListingTable& t = Listings();
  std::lock_guard<std::mutex> guard(t.lock);
  int first = 0;
  std::unordered_set<std::string> taken;  // folded game forms of the earlier twins
  for (size_t f = 0; f < folders.size(); ++f) {
    const size_t from = names.size();
    const int state = ListFolderLocked(t, folders[f], pattern, names);
    if (f == 0) first = state;
    // The temporary files of writes never reach a caller: a load menu built from a listing
    // would show a crashed save's leftover (or one being written) as a save.
    const auto dropped = [&](const FileInternal_Name& name) {
      return File_IsWriteTemporaryName(name.onDisk) ||
             (f > 0 && taken.contains(FoldListingName(name.game)));
    };
    names.erase(std::remove_if(names.begin() + static_cast<ptrdiff_t>(from), names.end(), dropped),
                names.end());
    if (folders.size() == 1) break;
    for (size_t i = from; i < names.size(); ++i) {
      names[i].folder = f;
      taken.insert(FoldListingName(names[i].game));
    }
  }
  if (folders.size() > 1) std::stable_sort(names.begin(), names.end(), LessGameName);
  return first;
}

namespace {

// Drops the listing of the folder that holds the native `entry` and those of it and below.
// Lock held.
void ForgetEntryLocked(ListingTable& t, std::string entry) {
  while (entry.size() > 1 && entry.back() == '/') entry.pop_back();
  const size_t slash = entry.rfind('/');
  if (slash == std::string::npos) return;
  t.byFolder.erase(slash == 0 ? std::string("/") : entry.substr(0, slash));
  // A folder removed or renamed takes the listings below it along.
  if (entry != "/") ForgetFolderLocked(t, entry);
}

}  // namespace

void FileInternal_ForgetEntry(std::string_view nativePath) {
  ListingTable& t = Listings();
  std::lock_guard<std::mutex> guard(t.lock);
  ForgetEntryLocked(t, std::string(nativePath));
}

void File_NoteChanged(std::string_view path) {
  if (path.empty()) return;
  std::string full = File_GetFullPath(path);
  while (full.size() > 1 && full.back() == '/') full.pop_back();
  if (full == "/") return;
  // The entry as it stands on disk; one that is gone keeps the name it was given.
  const std::string entry = File_NativePath(full);
  ListingTable& t = Listings();
  std::lock_guard<std::mutex> guard(t.lock);
  ForgetEntryLocked(t, entry);
  // A native path taken from the disk may hold a "\" byte in a name, which the game's form
  // takes for a separator: that path's listings go too.
  if (path.starts_with('/')) ForgetEntryLocked(t, std::string(path));
}

void File_SetNameCodePage(int codePage) {
  if (codePage == kCodePageDefault) codePage = 932;
  ListingTable& t = Listings();
  std::lock_guard<std::mutex> guard(t.lock);
  if (t.nameCodePage == codePage) return;
  // Every name not in UTF-8 has another game form now.
  t.nameCodePage = codePage;
  t.byFolder.clear();
}

int64_t File_FolderReadingsForTests() {
  return Listings().readings.load(std::memory_order_relaxed);
}
