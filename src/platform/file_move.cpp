#include "platform/file_move.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <span>
#include <unordered_map>

#include "platform/file.h"
#include "platform/file_guard.h"
#include "platform/file_internal.h"

namespace {

std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string FoldedPath(std::string path) {
  for (char& c : path) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return path;
}

bool IsRealFolder(const std::string& native) {
  struct stat st;
  return lstat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The folder to move into, made when missing: never a link, and inside the game folder.
bool PrepareTarget(const std::string& target) {
  if (File_RealLocationInsideGameFolder(target).empty()) return false;
  if (mkdir(target.c_str(), 0777) == 0) {
    FileInternal_ForgetEntry(target);
    return true;
  }
  return errno == EEXIST && IsRealFolder(target);
}

// Moves the file (or other entry that is no folder) `source` to `target`. A rename replaces
// whatever stands there, a link included, without writing through it; yet a link there that
// leads out of the game folder is left alone, as the player never writes where one leads.
bool MoveEntry(const std::string& source, const std::string& target) {
  if (File_RealLocationInsideGameFolder(target).empty()) return false;
  if (std::rename(source.c_str(), target.c_str()) == 0) {
    FileInternal_ForgetEntry(source);
    FileInternal_ForgetEntry(target);
    return true;
  }
  if (errno != EXDEV) return false;
  // Across file systems: copied block by block (a regular file only) into place, then the
  // source removed. A source that cannot be removed stays, to be copied again at every start:
  // it counts as not moved.
  if (!FileInternal_CopyReplacing(source, target)) return false;
  const bool removed = unlink(source.c_str()) == 0;
  FileInternal_ForgetEntry(source);
  return removed;
}

// The native paths in the folder `to` that `entries` move to, in their order: the entry that
// the game's lookup reads under each one's game name (the name of those very bytes first,
// else the first that FileInternal_NamesFor gives), so that a file replaces what the game
// reads and a folder merges into what it reads from; where the game reads nothing, the
// entry's own bytes, one name for all entries of one game name. All are found before anything
// moves: a move drops the folder's kept listing, which a large folder would otherwise read
// again for every entry.
std::vector<std::string> TargetsIn(const std::string& to,
                                   const std::vector<FileInternal_Name>& entries) {
  std::vector<std::string> targets;
  targets.reserve(entries.size());
  std::unordered_map<std::string, std::string> made;  // folded game name -> name made
  std::vector<std::string> found;
  for (const FileInternal_Name& entry : entries) {
    std::string target = FileInternal_JoinNative(to, entry.game);
    struct stat st;
    if (lstat(target.c_str(), &st) != 0) {
      if (FileInternal_NamesFor(to, entry.game, false, found) > 0) {
        target = FileInternal_JoinNative(to, found.front());
      } else {
        target = FileInternal_JoinNative(
            to, made.try_emplace(FoldedPath(entry.game), entry.onDisk).first->second);
      }
    }
    targets.push_back(std::move(target));
  }
  return targets;
}

// Moves the entries of the folder `from` into the folder `to` (both native, existing and no
// links); `below` is their path below the walk's source as the game sees it ("" at its top,
// else ending in "/"). False when `from` cannot be listed.
bool MoveEntries(const std::string& from, const std::string& to, const std::string& below,
                 std::vector<std::string>& unmoved) {
  std::vector<FileInternal_Name> listed;
  if (FileInternal_ListFolder(std::span(&from, 1), {}, listed) != 2) return false;
  std::erase_if(listed, [](const FileInternal_Name& entry) { return entry.onDisk[0] == '.'; });
  const std::vector<std::string> targets = TargetsIn(to, listed);
  for (size_t i = 0; i < listed.size(); ++i) {
    const FileInternal_Name& entry = listed[i];
    const std::string source = FileInternal_JoinNative(from, entry.onDisk);
    const std::string& target = targets[i];
    struct stat st;
    if (lstat(source.c_str(), &st) != 0) continue;  // gone since the listing: no concern
    bool moved = false;
    if (S_ISLNK(st.st_mode)) {
      // A link stays where it is, unfollowed, and is named like anything else that stays.
    } else if (S_ISDIR(st.st_mode)) {
      moved =
          PrepareTarget(target) && MoveEntries(source, target, below + entry.game + "/", unmoved);
      // Stays when it still holds dot files or what could not be moved (named already).
      if (moved && rmdir(source.c_str()) == 0) {
        FileInternal_ForgetEntry(source);
      } else if (moved && errno != ENOTEMPTY && errno != EEXIST) {
        moved = false;
      }
    } else {
      moved = MoveEntry(source, target);
    }
    if (!moved) unmoved.push_back(below + entry.game);
  }
  return true;
}

}  // namespace

bool File_MoveFolderContents(std::string_view source, std::string_view target,
                             std::vector<std::string>& unmoved) {
  unmoved.clear();
  if (source.empty() || target.empty()) return false;
  const std::string from = WithoutTrailingSlash(File_NativePath(source));
  const std::string to = WithoutTrailingSlash(File_NativePath(target));
  if (!IsRealFolder(from) || FoldedPath(from) == FoldedPath(to)) return false;
  // Neither side may lie outside the game folder: a game folder must not be able to empty or
  // fill a folder elsewhere.
  if (File_RealLocationInsideGameFolder(from).empty() || !PrepareTarget(to)) return false;
  return MoveEntries(from, to, "", unmoved);
}
