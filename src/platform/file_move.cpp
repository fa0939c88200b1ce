#include "platform/file_move.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <span>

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
  // source removed.
  if (!FileInternal_CopyReplacing(source, target)) return false;
  unlink(source.c_str());
  FileInternal_ForgetEntry(source);
  return true;
}

// Moves the entries of the folder `from` into the folder `to` (both native, existing and no
// links); `below` is their path below the walk's source as the game sees it ("" at its top,
// else ending in "/"). False when `from` cannot be listed.
bool MoveEntries(const std::string& from, const std::string& to, const std::string& below,
                 std::vector<std::string>& unmoved) {
  std::vector<FileInternal_Name> listed;
  if (FileInternal_ListFolder(std::span(&from, 1), {}, listed) != 2) return false;
  for (const FileInternal_Name& entry : listed) {
    const std::string& name = entry.onDisk;
    if (name.front() == '.') continue;
    const std::string source = FileInternal_JoinNative(from, name);
    const std::string target = FileInternal_JoinNative(to, name);
    struct stat st;
    // A link stays where it is, unfollowed; an entry gone since the listing is no concern.
    if (lstat(source.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) continue;
    bool moved;
    if (S_ISDIR(st.st_mode)) {
      moved =
          PrepareTarget(target) && MoveEntries(source, target, below + entry.game + "/", unmoved);
      // Stays when it still holds dot files, links or what could not be moved.
      if (moved && rmdir(source.c_str()) == 0) FileInternal_ForgetEntry(source);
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
