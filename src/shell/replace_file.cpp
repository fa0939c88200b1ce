/*
 * Writes a whole file through a sibling "<target>.tmp" that is written, flushed, closed and then
 * renamed over the target; if any step fails, the temporary file is removed and the failing step
 * is reported.
 */
#include "shell/replace_file.h"

#include <cstdio>
#include <string>

#include "platform/file.h"

bool WriteFileReplacing(std::string_view path, std::string_view bytes, ReplaceFailure* failure) {
  ReplaceFailure ignored;
  ReplaceFailure& step = failure ? *failure : ignored;
  step = ReplaceFailure::None;
  const std::string target = File_NativePath(path);
  const std::string temporary = target + ".tmp";
  std::FILE* f = std::fopen(temporary.c_str(), "wb");
  if (f == nullptr) {
    step = ReplaceFailure::CreateTemporary;
    return false;
  }
  // When bytes is empty, fwrite is skipped, but the flush and close still run, so their errors
  // still count.
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = std::fflush(f) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  if (ok && std::rename(temporary.c_str(), target.c_str()) == 0) return true;
  std::remove(temporary.c_str());
  step = ReplaceFailure::WriteOrRename;
  return false;
}
