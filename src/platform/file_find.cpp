// Folder searches of the file layer: archives through the provider, plain folders from
// their kept listings (file_listing.cpp) in a stable case-insensitive order.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>
#include <unordered_map>

#include "platform/file.h"
#include "platform/file_archive.h"
#include "platform/file_guard.h"
#include "platform/file_internal.h"
#include "platform/handles.h"

namespace fs = std::filesystem;

namespace {

// Holds every match worked out in advance and hands them out in order, each as a copy; once they
// run out, every later call returns false.
class PlainSearch final : public File_Search {
 public:
  explicit PlainSearch(std::vector<File_FindInfo> results) : results_(std::move(results)) {}
  bool Next(File_FindInfo& out) override {
    if (next_ >= results_.size()) return false;
    out = results_[next_++];
    return true;
  }

 private:
  std::vector<File_FindInfo> results_;
  size_t next_ = 0;
};

// Maps each live search handle to its search; `lock` guards the map and also the calls to Next
// made through it.
struct SearchTable {
  std::mutex lock;
  std::unordered_map<int32_t, std::unique_ptr<File_Search>> open;
};

SearchTable& Searches() {
  static SearchTable* table = new SearchTable();  // outlives static destructors at exit
  return *table;
}

// The native folders a search of the folder `path` lists (FileInternal_NativeFolders), as the
// listings name them (no trailing '/'): the first always, each twin only inside the game
// folder.
std::vector<std::string> SearchedFolders(std::string_view path) {
  // Trailing '/' is trimmed so the names match the listings: "/g/Data/" becomes "/g/Data", while
  // "/" stays as it is.
  std::vector<std::string> folders = FileInternal_NativeFolders(path);
  for (std::string& folder : folders) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  }
  // Removal starts at begin() + 1, so the first folder is always kept; File_FindFirst has already
  // checked it against the game folder.
  if (folders.size() > 1) {
    folders.erase(std::remove_if(folders.begin() + 1, folders.end(),
                                 [](const std::string& folder) {
                                   return File_RealLocationInsideGameFolder(folder).empty();
                                 }),
                  folders.end());
  }
  return folders;
}

std::vector<File_FindInfo> PlainMatches(std::string_view pattern) {
  std::string full = File_GetFullPath(pattern);
  if (full.back() == '/') return {};  // a folder name with nothing to match inside it
  size_t cut = full.rfind('/');
  const std::vector<std::string> folders = SearchedFolders(full.substr(0, cut + 1));
  const std::string namePattern = full.substr(cut + 1);
  std::vector<FileInternal_Name> names;
  // Only a path that is no folder ends here; an unreadable folder (1) goes on, with at most "."
  // and "..".
  if (FileInternal_ListFolder(folders, namePattern, names) == 0) return {};
  std::vector<File_FindInfo> results;
  File_FindInfo info;
  if (folders.front() != "/") {
    // The dot entries come first and only when the pattern matches them ("*.png" skips them, "*.*"
    // keeps them); their times come from the first folder.
    for (const char* dot : {".", ".."}) {
      if (!File_MatchWildcard(dot, namePattern) ||
          !FileInternal_StatInfo(FileInternal_JoinNative(folders.front(), dot), info)) {
        continue;
      }
      info.name = dot;
      info.size = 0;
      results.push_back(info);
    }
  }
  for (FileInternal_Name& name : names) {
    const std::string native = FileInternal_JoinNative(folders[name.folder], name.onDisk);
    // An entry that is gone since the listing, or a link leading out of the game folder or
    // nowhere, is skipped.
    if (!FileInternal_StatInfo(native, info)) continue;
    info.name = std::move(name.game);
    results.push_back(info);
  }
  return results;
}

}  // namespace

bool FileInternal_StatInfo(const std::string& nativePath, File_FindInfo& out) {
  struct statx sx;
  const unsigned int wanted = STATX_BASIC_STATS | STATX_BTIME;
  // AT_SYMLINK_NOFOLLOW lets a link be seen as a link before its target is trusted.
  if (statx(AT_FDCWD, nativePath.c_str(), AT_SYMLINK_NOFOLLOW, wanted, &sx) != 0) return false;
  // A link is what it leads to, and is not there where it leads out of the game folder:
  // opening it is refused.
  if (S_ISLNK(sx.stx_mode) && (File_RealLocationInsideGameFolder(nativePath).empty() ||
                               statx(AT_FDCWD, nativePath.c_str(), 0, wanted, &sx) != 0)) {
    return false;
  }
  out.isDirectory = S_ISDIR(sx.stx_mode);
  out.size = out.isDirectory ? 0 : static_cast<int64_t>(sx.stx_size);
  // Nanoseconds become milliseconds: 1 999 000 000 ns gives 1999 ms.
  out.lastWrite = File_TimeToLocalDate(sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec / 1000000);
  // Only when the file system reported a birth time is it used; otherwise creation repeats
  // lastWrite.
  out.creation = (sx.stx_mask & STATX_BTIME)
                     ? File_TimeToLocalDate(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec / 1000000)
                     : out.lastWrite;
  return true;
}

int32_t File_FindFirst(std::string_view pattern, File_FindInfo& out) {
  if (pattern.empty()) return -1;
  // The folder searched must lie inside the game folder; its entries are names only.
  const std::string full = File_GetFullPath(pattern);
  if (!File_IsInsideGameFolder(full.substr(0, full.rfind('/') + 1))) return -1;
  std::unique_ptr<File_Search> search;
  File_FindInfo first;
  File_ArchiveFind found = File_ArchiveFind::NoArchive;
  if (File_ArchiveProvider* provider = File_GetArchiveProvider()) {
    found = provider->FindFirst(File_GetFullPath(pattern), first, search);
  }
  // An archive that covers the folder but matches nothing ends the search; the plain folder is not
  // consulted.
  if (found == File_ArchiveFind::NoMatch) return -1;
  if (found == File_ArchiveFind::NoArchive) {
    std::vector<File_FindInfo> results = PlainMatches(pattern);
    if (results.empty()) return -1;
    first = results.front();
    results.erase(results.begin());
    search = std::make_unique<PlainSearch>(std::move(results));
  }
  // A provider that reports Found without a search gets an empty one, so File_FindNext just
  // returns -1.
  if (!search) search = std::make_unique<PlainSearch>(std::vector<File_FindInfo>{});
  int32_t handle = Handle_Allocate(HandleKind::Search);
  // When no handle can be had, the search is destroyed and `out` is left untouched.
  if (handle <= 0) return -1;
  SearchTable& t = Searches();
  std::lock_guard<std::mutex> guard(t.lock);
  t.open.emplace(handle, std::move(search));
  out = std::move(first);
  return handle;
}

int File_PlainKind(std::string_view path) {
  if (!File_IsInsideGameFolder(path)) return 0;
  std::error_code ec;
  const fs::file_status status = fs::status(File_NativePath(path), ec);
  if (ec) return 0;
  // fs::status follows links; any existing entry that is not a folder counts as a file.
  return fs::is_directory(status) ? 2 : fs::exists(status) ? 1 : 0;
}

bool File_ListPlainFolder(std::string_view path, std::vector<std::string>& names,
                          std::vector<std::string>* nativePaths) {
  names.clear();
  if (nativePaths) nativePaths->clear();
  if (File_PlainKind(path) != 2) return false;
  const std::vector<std::string> folders = SearchedFolders(path);
  std::vector<FileInternal_Name> listed;
  // An unreadable folder (1) fails here, although File_PlainKind called it a folder.
  if (FileInternal_ListFolder(folders, {}, listed) != 2) return false;
  for (FileInternal_Name& name : listed) {
    if (nativePaths) {
      // `nativePaths` stays parallel to `names`, index for index.
      nativePaths->push_back(FileInternal_JoinNative(folders[name.folder], name.onDisk));
    }
    names.push_back(std::move(name.game));
  }
  return true;
}

int File_FindNext(int32_t handle, File_FindInfo& out) {
  SearchTable& t = Searches();
  std::lock_guard<std::mutex> guard(t.lock);
  auto it = t.open.find(handle);
  if (it == t.open.end()) return -1;
  // Next runs under the table lock, so searches on different handles take turns.
  return it->second->Next(out) ? 0 : -1;
}

int File_FindClose(int32_t handle) {
  std::unique_ptr<File_Search> search;
  {
    SearchTable& t = Searches();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.open.find(handle);
    if (it == t.open.end()) return -1;
    // The search is moved out so its destructor runs after the lock is released, at the end of the
    // function.
    search = std::move(it->second);
    t.open.erase(it);
  }
  Handle_Release(handle);
  return 0;
}
