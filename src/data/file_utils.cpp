/*
 * Handles file chores for the data layer: appending to an error log in the program folder, finding
 * the program folder, clipboard text, writing text files with CRLF line ends, and merging a
 * downloaded folder into the data folder. Paths go through SlashPath and PathOf, so relative names
 * resolve against the program folder and reach std::filesystem as UTF-8. A failed write is shown
 * in a message box, with a cause taken from the platform's write reason.
 */
#include "data/file_utils.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "catalogue/catalogue.h"
#include "data/data_report.h"
#include "data/data_settings.h"
#include "data/text_convert.h"
#include "platform/clipboard.h"
#include "platform/file.h"
#include "platform/file_guard.h"
#include "platform/file_move.h"
#include "platform/file_write.h"
#include "platform/log.h"
#include "platform/sysinfo.h"

namespace fs = std::filesystem;

namespace {

// The full path, "/" between its folders: a "\" of game data separates, while the program
// folder's own name keeps its bytes (a "\" there is part of a name the disk gave).
std::string SlashPath(std::string_view path) {
  return File_GetFullPath(path);
}

// Relative paths resolve against the program folder; existing components are matched
// without regard to letter case, as the file layer does for reads.
fs::path PathOf(std::string_view utf8) {
  std::string p = File_NativePath(SlashPath(utf8));
  // Built from a u8string so that std::filesystem reads the bytes as UTF-8.
  return fs::path(std::u8string(p.begin(), p.end()));
}

bool AppendLine(const fs::path& path, std::string_view text) {
  // Binary append, so the "\r\n" below is written unchanged; the file is opened and closed on each
  // call.
  std::ofstream out(path, std::ios::binary | std::ios::app);
  if (!out) return false;
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.write("\r\n", 2);
  return static_cast<bool>(out);
}

}  // namespace

void LogNotice(std::string_view area, std::string_view text) {
  Log_Error(std::string(area) + ": " + std::string(text) + "\n");
  AppendErrorLog(text);
}

bool AppendErrorLog(std::string_view text) {
  // Nothing is written when the log path falls outside the game folder.
  if (!File_IsInsideGameFolder(DataSettings().ProgramFolder + "Game_ErrorLog.txt")) return false;
  fs::path log = PathOf(DataSettings().ProgramFolder + "Game_ErrorLog.txt");
  std::error_code ec;
  const bool existed = fs::exists(log, ec);
  const bool appended = AppendLine(log, text);
  // A failed append removes the file, recreates it empty and tries once more; the return value
  // still reports the first attempt.
  if (!appended) {
    fs::remove(log, ec);
    { std::ofstream create(log, std::ios::binary | std::ios::trunc); }
    AppendLine(log, text);
  }
  // The platform layer is told only when the file is new or was recreated.
  if (!existed || !appended) File_NoteChanged(log.string());
  return appended;
}

std::string GetExeFolder() {
  std::string program = Sys_GetProgramPath();
  size_t slash = program.rfind('/');
  // Without a "/" the folder is empty; otherwise it keeps its trailing "/".
  if (slash == std::string::npos) return std::string();
  return program.substr(0, slash + 1);
}

std::u16string GetExeFolderWide() {
  return Utf8ToWide(GetExeFolder());
}

bool CopyTextToClipboard(std::string_view text) {
  // Empty text is refused without touching the clipboard.
  if (text.empty()) return false;
  return Clipboard_SetText(text);
}

std::string WithCrLfLineEnds(std::string_view text) {
  std::string body;
  body.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < text.size(); ++i) {
    // Only a bare "\n" gains a "\r", so converting twice adds nothing: "a\nb\r\n" → "a\r\nb\r\n".
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) body += '\r';
    body += text[i];
  }
  return body;
}

bool WriteTextFile(std::string_view text, std::string_view path) {
  File_WriteError error;
  if (File_WriteAtomic(SlashPath(path), WithCrLfLineEnds(text), &error)) return true;
  // The message names the path as given, not the resolved one, and adds a cause line when the
  // reason is a known one.
  ShowDataMessageBox(
      LookupMessageUtf8("書き込みエラー"),
      WithWriteFailureCause(
          FormatMessageText(
              LookupMessageUtf8("%sに書き込めませんでした。\r\nアクセス権限などをご確認下さい。"),
              {path}),
          error.reason));
  return false;
}

std::string WithWriteFailureCause(std::string_view message, File_WriteReason reason) {
  std::string cause;
  switch (reason) {
    case File_WriteReason::NoSpace:
      cause = LookupMessageUtf8("ディスクの空き容量が足りません。");
      break;
    case File_WriteReason::FileTooLarge:
      cause = LookupMessageUtf8("ファイルサイズの上限を超えました。");
      break;
    case File_WriteReason::NoPermission:
      cause = LookupMessageUtf8("書き込みの権限がありません。");
      break;
    default:
      // Any other reason leaves the message without a cause line.
      return std::string(message);
  }
  return std::string(message) + "\r\n" + cause;
}

bool MoveFolderContents(std::string_view source, std::string_view target,
                        std::vector<std::string>* unmoved) {
  std::vector<std::string> left;
  // Succeeds only when the platform move succeeds and leaves nothing behind; the list of unmoved
  // entries goes back when the caller asks for it.
  const bool whole = File_MoveFolderContents(source, target, left) && left.empty();
  if (unmoved) *unmoved = std::move(left);
  return whole;
}

std::vector<std::string> MergeNetDownloadFolder() {
  const std::string& data = DataSettings().DataPath;
  if (data.empty()) return {};
  std::string folder = SlashPath(data);
  // Forces a trailing "/" so the download folder's name joins cleanly; the move target below drops
  // it again.
  if (folder.back() != '/') folder += '/';
  const std::string net = folder + "_NetDownloadData";
  std::error_code ec;
  // A link in the folder's place is left alone: only a real folder is merged and removed.
  if (!fs::is_directory(fs::symlink_status(PathOf(net), ec))) return {};
  std::vector<std::string> unmoved;
  MoveFolderContents(net, folder.substr(0, folder.size() - 1), &unmoved);
  // std::filesystem::remove deletes only an empty folder, so when entries stay unmoved the
  // download folder stays as well and no change is noted.
  if (fs::remove(PathOf(net), ec)) File_NoteChanged(net);
  return unmoved;
}
