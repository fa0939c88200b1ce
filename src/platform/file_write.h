// Replacing a whole file safely: the one way the player writes a file it cares about
// (Game.ini, saves, logs written whole, files written by event commands, downloads).
//
// File_WriteAtomic(path, bytes):
// 1. refuses a path outside the game folder (file_guard.h);
// 2. creates a temporary file beside the target, in the same folder, exclusively
//    (O_CREAT | O_EXCL, never through an existing name or link) under a fresh random name
//    of the player's own form: ".<target's name>.rpg_player-<16 hex digits>.tmp";
// 3. writes every byte, then fsyncs and closes it, checking each step;
// 4. gives it the target's permission bits when the target is a regular file already, else
//    the usual ones (0666 less the umask);
// 5. renames it over the target (a link in the target's place is replaced, not followed)
//    and fsyncs the folder, so that the new name survives a power loss.
// Any failure removes the temporary file and leaves the old target as it was. Neither a
// crash nor a power loss leaves half a file under the target's name.
//
// A crash does leave the temporary file. Each write holds a lock on its temporary file
// until it is renamed or removed, so a temporary name that nobody holds is a leftover of a
// run that died: the first write into a folder in a run removes those (File_Remove-
// StaleTemporaries), and the file layer's searches and listings never show such names.
// Only names with the player's own mark count: a user's ".draft.md.0123456789abcdef.tmp"
// (the form of older builds, which other programs' files share) is never touched or hidden.
//
// The path may be relative (to the program folder) and use "\" or "/"; existing folders are
// matched without regard to letter case, as for reads. The folder must exist already.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

// Which step of a write failed, for callers that report the two apart.
enum class File_WriteFailure {
  None,
  Temporary,  // no temporary file could be made beside the target (or it lies outside)
  Write,      // the temporary file could not be written or put in place
};

// Why a write failed, as the system told it, for a message that names the cause.
enum class File_WriteReason {
  None,
  NoSpace,       // the disk, or the user's quota, is full (ENOSPC, EDQUOT)
  FileTooLarge,  // the file would pass the process's file-size limit (EFBIG)
  NoPermission,  // the folder or file may not be written (EACCES, EPERM, EROFS)
  Other,         // any other cause, a target outside the game folder among them
};

struct File_WriteError {
  File_WriteFailure step = File_WriteFailure::None;
  File_WriteReason reason = File_WriteReason::None;
};

// The reason for a system error number (errno).
File_WriteReason File_WriteReasonOf(int error);

// True when the whole of `bytes` is the target's content now. `error`, when given, receives
// the step that failed and why (both None on success).
bool File_WriteAtomic(std::string_view path, std::span<const uint8_t> bytes,
                      File_WriteError* error = nullptr);

// True when the bare file name has the form of the temporary files made here: "." then
// (the start of) the target's name, ".rpg_player-", 16 lower-case hexadecimal digits and
// ".tmp".
bool File_IsWriteTemporaryName(std::string_view name);

// Removes from the plain folder `folder` (inside the game folder) the temporary files that
// writes of an earlier run left: names of that form only, regular files only, and only those
// that no live writer holds, in this process or another. Once per folder in a run; writes
// call it for their own folder, start-up for the program folder and the save slots' folder
// once the game's data is found (a folder that holds no game is never swept at start-up).
void File_RemoveStaleTemporaries(std::string_view folder);

// Tests: from now on every File_WriteAtomic stores at most `bytes` bytes into its temporary
// file and then fails as a full disk would (the temporary file is removed, the target left
// as it was); a negative figure ends this.
void File_FailWritesAfterForTests(int64_t bytes);

inline bool File_WriteAtomic(std::string_view path, std::string_view text,
                             File_WriteError* error = nullptr) {
  return File_WriteAtomic(
      path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
      error);
}

// Copies the plain file `source` (never an archive member) over `destination` the same way:
// block by block into a temporary file beside the destination, then renamed into place. A
// source that cannot be read leaves the destination as it was; the source is never changed.
// Both paths must lie inside the game folder.
bool File_CopyReplacing(std::string_view source, std::string_view destination);

// A file replaced the same way while its bytes arrive piece by piece (a download): Open makes
// the temporary file beside the target (steps 1 and 2 above), Write appends to it, Commit
// syncs it and renames it into place (steps 3 to 5). The kernel is asked to start writing
// each piece out as it comes, so that the sync at the end finds little left to do. Dropped
// without a successful Commit, the writer removes its temporary file and the target stays as
// it was.
class File_AtomicWriter {
 public:
  File_AtomicWriter();
  ~File_AtomicWriter();
  File_AtomicWriter(const File_AtomicWriter&) = delete;
  File_AtomicWriter& operator=(const File_AtomicWriter&) = delete;

  // False when no temporary file could be made (File_WriteFailure::Temporary).
  bool Open(std::string_view path);
  // False when the bytes could not be written; the writer is then spent.
  bool Write(std::span<const uint8_t> bytes);
  // True when every byte written is the target's content now.
  bool Commit();

 private:
  struct State;
  std::unique_ptr<State> state_;
};
