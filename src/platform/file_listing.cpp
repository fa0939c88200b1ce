// Folder listings kept for the run: the case-insensitive lookup and the plain searches read
// a folder once and answer from memory while the folder is unchanged.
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

// Kept only when read a whole tick after the folder's last change, so that no later change
// can leave the folder's times as they were.
struct FolderListing {
  FolderIdentity identity;
  std::vector<std::string> names;                          // as on disk
  std::unordered_map<std::string, uint32_t> byFoldedName;  // folded -> index in names
  std::vector<uint32_t> searchOrder;                       // made when a search asks
  bool caseTwins = false;                                  // some names differ only in case
};

struct ListingTable {
  std::mutex lock;
  std::unordered_map<std::string, FolderListing> byFolder;  // native path, no trailing '/'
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

// Reads `folder` into `listing`, to be kept.
bool ReadFolder(const std::string& folder, const struct stat& st, FolderListing& listing) {
  listing = FolderListing();
  if (!ScanFolder(folder, [&](std::string_view name) { listing.names.emplace_back(name); })) {
    return false;
  }
  listing.identity = IdentityOf(st);
  listing.byFoldedName.reserve(listing.names.size());
  for (uint32_t i = 0; i < listing.names.size(); ++i) {
    // Of names that differ only in case, the first in byte order is the one found.
    auto [it, added] = listing.byFoldedName.emplace(FoldListingName(listing.names[i]), i);
    if (added) continue;
    listing.caseTwins = true;
    if (listing.names[i] < listing.names[it->second]) it->second = i;
  }
  return true;
}

// The kept listing of `folder`, read now when it is missing or the folder changed. When the
// folder changed within a tick of now, nothing is kept and the state is Fresh: the caller
// reads the folder itself for its one question (no index is worth building for one
// question). nullptr also when the folder is gone or unreadable. Lock held.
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
  if (!ReadFolder(folder, st, it->second)) {
    t.byFolder.erase(it);
    state = FolderState::Unreadable;
    return nullptr;
  }
  state = FolderState::Kept;
  return &it->second;
}

std::string JoinListingPath(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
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

}  // namespace

std::string FileInternal_RealName(const std::string& folder, const std::string& name) {
  ListingTable& t = Listings();
  std::lock_guard<std::mutex> guard(t.lock);
  const std::string folded = FoldListingName(name);
  FolderState state;
  if (const FolderListing* listing = CurrentListing(t, folder, state)) {
    auto found = listing->byFoldedName.find(folded);
    return found == listing->byFoldedName.end() ? std::string() : listing->names[found->second];
  }
  std::string real;
  if (state == FolderState::Fresh) {
    ScanFolder(folder, [&](std::string_view candidate) {
      if (candidate.size() != folded.size() || (!real.empty() && candidate >= real)) return;
      for (size_t i = 0; i < folded.size(); ++i) {
        if (FoldListingChar(candidate[i]) != folded[i]) return;
      }
      real = candidate;
    });
  }
  return real;
}

namespace {

// Equal but for the case of ASCII letters, in a multibyte code page: the byte after a lead
// byte ends its character whatever it is (the "a" in 0x83 0x61 is no letter).
bool SameNameInCodePage(std::string_view a, std::string_view b, int codePage) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Char_IsLeadByte(codePage, static_cast<unsigned char>(a[i]))) {
      if (a[i] != b[i] || (i + 1 < a.size() && a[i + 1] != b[i + 1])) return false;
      ++i;
    } else if (FoldListingChar(a[i]) != FoldListingChar(b[i])) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string FileInternal_RealNameInCodePage(const std::string& folder, const std::string& name,
                                            int codePage) {
  ListingTable& t = Listings();
  std::lock_guard<std::mutex> guard(t.lock);
  std::string real;
  bool exact = false;
  const auto consider = [&](std::string_view candidate) {
    if (exact) return;
    if (candidate == name) {
      real = candidate;
      exact = true;
    } else if (SameNameInCodePage(candidate, name, codePage) &&
               (real.empty() || candidate < real)) {
      real = candidate;
    }
  };
  FolderState state;
  if (const FolderListing* listing = CurrentListing(t, folder, state)) {
    // Names equal in the code page's sense are equal under the plain folding too: the one
    // name of those letters answers, unless some names differ only in case.
    auto found = listing->byFoldedName.find(FoldListingName(name));
    if (found == listing->byFoldedName.end()) return {};
    if (!listing->caseTwins) {
      consider(listing->names[found->second]);
    } else {
      for (const std::string& candidate : listing->names) consider(candidate);
    }
  } else if (state == FolderState::Fresh) {
    ScanFolder(folder, consider);
  }
  return real;
}

int FileInternal_KeptName(const std::string& folder, const std::string& name, std::string& real) {
  ListingTable& t = Listings();
  std::lock_guard<std::mutex> guard(t.lock);
  if (!t.byFolder.contains(folder)) return -1;
  FolderState state;
  const FolderListing* listing = CurrentListing(t, folder, state);
  if (!listing) return -1;
  auto found = listing->byFoldedName.find(FoldListingName(name));
  if (found == listing->byFoldedName.end()) return 0;
  const std::string& first = listing->names[found->second];
  // With names that differ only in case, the exact one may be another than the first.
  if (first != name && listing->caseTwins) return -1;
  real = first;
  return 1;
}

namespace {

// The temporary files of writes never reach a caller: a load menu built from a listing
// would show a crashed save's leftover (or one being written) as a save.
int WithoutWriteTemporaries(int listed, std::vector<std::string>& names) {
  std::erase_if(names, [](const std::string& name) { return File_IsWriteTemporaryName(name); });
  return listed;
}

// The listing of `folder` as FileInternal_ListFolder gives it, temporaries included. Lock held.
int ListFolderLocked(ListingTable& t, const std::string& folder, std::string_view pattern,
                     std::vector<std::string>& names) {
  const bool everything = pattern.empty() || pattern == "*" || pattern == "*.*";
  FolderState state;
  FolderListing* listing = CurrentListing(t, folder, state);
  if (!listing) {
    if (state != FolderState::Fresh) return state == FolderState::Gone ? 0 : 1;
    if (!ScanFolder(folder, [&](std::string_view name) {
          if (everything || File_MatchWildcard(name, pattern)) names.emplace_back(name);
        })) {
      return 1;
    }
    std::sort(names.begin(), names.end(), LessFoldedName);
    return 2;
  }
  auto less = [&](uint32_t a, uint32_t b) {
    return LessFoldedName(listing->names[a], listing->names[b]);
  };
  if (everything) {
    // The whole folder: its order is worked out once for the listing.
    if (listing->searchOrder.size() != listing->names.size()) {
      listing->searchOrder.resize(listing->names.size());
      for (uint32_t i = 0; i < listing->searchOrder.size(); ++i) listing->searchOrder[i] = i;
      std::sort(listing->searchOrder.begin(), listing->searchOrder.end(), less);
    }
    for (uint32_t i : listing->searchOrder) names.push_back(listing->names[i]);
    return 2;
  }
  std::vector<uint32_t> matches;
  if (pattern.find_first_of("*?") == std::string_view::npos && !listing->caseTwins) {
    // A plain name matches the one name of the same letters, if any.
    auto found = listing->byFoldedName.find(FoldListingName(pattern));
    if (found != listing->byFoldedName.end()) matches.push_back(found->second);
  } else {
    for (uint32_t i = 0; i < listing->names.size(); ++i) {
      if (File_MatchWildcard(listing->names[i], pattern)) matches.push_back(i);
    }
    std::sort(matches.begin(), matches.end(), less);
  }
  for (uint32_t i : matches) names.push_back(listing->names[i]);
  return 2;
}

}  // namespace

int FileInternal_ListFolder(const std::string& folder, std::string_view pattern,
                            std::vector<std::string>& names) {
  names.clear();
  ListingTable& t = Listings();
  std::lock_guard<std::mutex> guard(t.lock);
  return WithoutWriteTemporaries(ListFolderLocked(t, folder, pattern, names), names);
}

void FileInternal_ForgetEntry(std::string_view nativePath) {
  std::string entry(nativePath);
  while (entry.size() > 1 && entry.back() == '/') entry.pop_back();
  const size_t slash = entry.rfind('/');
  if (slash == std::string::npos) return;
  ListingTable& t = Listings();
  std::lock_guard<std::mutex> guard(t.lock);
  t.byFolder.erase(slash == 0 ? std::string("/") : entry.substr(0, slash));
  // A folder removed or renamed takes the listings below it along.
  if (entry != "/") ForgetFolderLocked(t, entry);
}

void File_NoteChanged(std::string_view path) {
  if (path.empty()) return;
  std::string full = File_GetFullPath(path);
  while (full.size() > 1 && full.back() == '/') full.pop_back();
  if (full == "/") return;
  const size_t slash = full.rfind('/');
  std::string folder = File_NativePath(full.substr(0, slash == 0 ? 1 : slash));
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  const std::string leaf = full.substr(slash + 1);
  ListingTable& t = Listings();
  std::lock_guard<std::mutex> guard(t.lock);
  t.byFolder.erase(folder);
  // The entry's own listings, in whatever case its folders were named.
  ForgetFolderLocked(t, JoinListingPath(folder, leaf));
}

int64_t File_FolderReadingsForTests() {
  return Listings().readings.load(std::memory_order_relaxed);
}
