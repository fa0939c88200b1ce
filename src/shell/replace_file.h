// Replacing a file the player cares about without ever leaving half of it: the bytes go to
// a temporary file beside it, which is renamed over the old one once it is complete.
#pragma once

#include <string_view>

// Which step of a replacement failed.
enum class ReplaceFailure {
  None,
  CreateTemporary,  // no temporary file could be made beside the target
  WriteOrRename,    // the temporary file could not be written, or not put in place
};

// Writes `bytes` as the whole file at `path`. False when the temporary file cannot be
// created or written or the rename fails; the old file is then left as it was. `failure`,
// when given, receives the step that failed (None on success).
bool WriteFileReplacing(std::string_view path, std::string_view bytes,
                        ReplaceFailure* failure = nullptr);
